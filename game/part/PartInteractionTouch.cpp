// Touch input: the pan/zoom view's touches, the finger-sized drop square, edge scrolling while an item is dragged,
// the tutorial's gesture steps and bringing hinted points into view.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/app/PanZoomView.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"

#include <algorithm>

using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;

namespace {

// The left and top edges belong to the rectangle, the right and bottom ones do not, so a point on
// the border of two adjoining rectangles is in just one. An empty or inverted rectangle contains
// no point.
bool Contains(const CRect& rect, const CVector2& point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// The comparisons are strict, so rectangles that merely touch do not intersect: spans 0 to 10 and
// 10 to 20 give false.
bool Intersects(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The rectangle less a margin of 5 % of its width on every side.
CRect InsetByWidth(const CRect& rect)
{
    // The vertical margin comes from the width too: 1000 by 600 loses 50 on every side and leaves
    // 900 by 500.
    const float fMargin = (rect.right - rect.left) * 0.05f;
    return {rect.left + fMargin, rect.top + fMargin, rect.right - fMargin, rect.bottom - fMargin};
}

CRect CentredRect(const CVector2& centre, float fWidth, float fHeight)
{
    return {centre.x - fWidth / 2.0f, centre.y - fHeight / 2.0f, centre.x + fWidth / 2.0f, centre.y + fHeight / 2.0f};
}

}  // namespace

bool CPartInteraction::OnTouchDown(const CVector2& point)
{
    // The mark is set before the test for touch input; UpdateTutorialGestures takes it when the
    // button comes up.
    m_game.GetInput().MarkTouchDown();
    if (!m_game.IsTouchInput())
        return false;
    // This test must come before the area test: with an item selected, IsPointInInventoryArea is
    // true for every point and the answer would be false.
    if (m_game.GetWindows().GetInventory() && m_game.GetWindows().GetInventory()->SelectedItemLocks())
        return true;
    return !IsPointInInventoryArea(point);
}

void CPartInteraction::OnTouchUp(const CVector2& /*point*/)
{
    // This mark is what later tells a drag from a tap in UpdateTutorialGestures. The item's own
    // drag starts below only if the selection locks and its drag has already begun; the point
    // plays no part.
    m_game.GetInput().MarkTouchDragged();
    if (m_game.GetWindows().GetInventory() && m_game.GetWindows().GetInventory()->SelectedItemLocks() &&
        m_game.GetWindows().GetInventory()->IsDragStarted()) {
        m_game.GetWindows().GetInventory()->StartItemDrag();
    }
}

bool CPartInteraction::IsPointInInventoryArea(const CVector2& point) const
{
    if (!m_game.GetWindows().GetInventory())
        return false;
    // While an item is selected the whole screen counts as the inventory's area; the layout's
    // rectangle decides only when nothing is selected.
    return m_game.GetWindows().GetInventory()->GetSelected() != nullptr ||
           Contains(m_game.GetHudLayout().GetInventoryInnerOnScreen(), point);
}

CRect CPartInteraction::GetTouchSquare(const CVector2& point) const
{
    // The half is a whole number, so an odd size loses a pixel: 45 gives 22 and a square 44 wide.
    const int32_t h = m_game.GetInput().GetTouchSize() / 2;
    // Only two opposite corners are transformed, which gives the full square as long as the window
    // transform scales and shifts without rotating.
    const CVector2 a = m_game.GetSpaces().GetWindow().TransformPoint(CVector2{point.x - h, point.y - h});
    const CVector2 b = m_game.GetSpaces().GetWindow().TransformPoint(CVector2{point.x + h, point.y + h});
    return {a.x, a.y, b.x, b.y};
}

void CPartInteraction::ClearTouchHover()
{
    if (!m_game.GetInput().TakeTouchHover())
        return;
    for (CQuestObject* pObject : m_game.GetChapter().GetQuestObjects()) {
        pObject->ClearTouchHover();
    }
}

void CPartInteraction::UpdateEdgeScroll(const CVector2& point, double fGameStep)
{
    // Scrolling needs an item that is both selected and being dragged. The null tests stand before
    // the calls that rely on them, so their order matters.
    if (!m_game.IsTouchInput() || !m_game.GetGameApplication()->IsDeviceSmall() ||
        !m_game.GetWindows().GetPanZoomView() || !m_game.GetWindows().GetInventory() ||
        m_game.GetWindows().GetInventory()->GetSelected() == nullptr ||
        !m_game.GetWindows().GetInventory()->IsItemDragged())
        return;
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    // The speed grows with the zoom: a setting of 100 at scale 2 with a step of 0.02 moves the
    // offset by 4.
    const float fSpeed = m_game.GetGameApplication()->GetGameSettings().GetFloat("iphone_bounds_scroll_speed") *
                         m_game.GetWindows().GetPanZoomView()->m_scale;
    const float fBandX = static_cast<float>(W) * 0.1f;
    const float fBandY = static_cast<float>(H) * 0.1f;
    // The dragged item's design rectangle on screen.
    const SStepInput& in = m_game.GetInput().GetStep();
    // Without a drop rectangle the corners below are still computed, but only the pointer is
    // tested against the bands.
    const bool bItem = in.bHasDropRect;
    const CVector2 a = m_game.GetSpaces().GetView().TransformPoint(CVector2{in.dropRect.left, in.dropRect.top});
    const CVector2 b = m_game.GetSpaces().GetView().TransformPoint(CVector2{in.dropRect.right, in.dropRect.bottom});
    const CRect item{a.x, a.y, b.x, b.y};
    const float fMove = fSpeed * static_cast<float>(fGameStep);
    // Each band is a tenth of the screen along one edge and pushes the offset away from that edge,
    // which brings the content beyond it into view. The bands overlap in the corners: on a 1000 by
    // 600 screen the point (50, 30) lies in the left and the top band, and the view moves
    // diagonally. An item wide enough to reach both side bands gets two opposite pushes that
    // cancel.
    const struct {
        CRect band;
        float dx;
        float dy;
    } bands[] = {{{0.0f, 0.0f, fBandX, static_cast<float>(H)}, fMove, 0.0f},
                 {{static_cast<float>(W) - fBandX, 0.0f, static_cast<float>(W), static_cast<float>(H)}, -fMove, 0.0f},
                 {{0.0f, 0.0f, static_cast<float>(W), fBandY}, 0.0f, fMove},
                 {{0.0f, static_cast<float>(H) - fBandY, static_cast<float>(W), static_cast<float>(H)}, 0.0f, -fMove}};
    bool bMoved = false;
    for (const auto& band : bands) {
        if (Contains(band.band, point) || (bItem && Intersects(band.band, item))) {
            m_game.GetWindows().GetPanZoomView()->m_offsetX += band.dx;
            m_game.GetWindows().GetPanZoomView()->m_offsetY += band.dy;
            bMoved = true;
        }
    }
    // Clamping waits until all bands have added their share, so the limits apply to the sum and
    // not to a partial move.
    if (bMoved)
        m_game.GetWindows().GetPanZoomView()->Clamp();
}

void CPartInteraction::UpdateTutorialGestures()
{
    if (!m_game.IsTouchInput() || !m_game.GetGameApplication()->IsDeviceSmall() ||
        !m_game.GetWindows().GetPanZoomView())
        return;
    Engine::CPanZoomView& view = *m_game.GetWindows().GetPanZoomView();
    Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial();
    const bool bTutorial = pTutorial && pTutorial->GetRefCount() > 0 && !pTutorial->IsFinished();
    // A step that waits for a gesture allows only that gesture: a zoom (0) while it waits for the view to be zoomed
    // in or out, a pan (1) while it waits for the view to be dragged; any gesture (-1) otherwise.
    const CQuestTutorialStep* pStep = bTutorial && pTutorial->IsViewStep() ? pTutorial->GetStep() : nullptr;
    int32_t nGesture = -1;
    if (pStep != nullptr && (pStep->WaitsForZoomIn() || pStep->WaitsForZoomOut()))
        nGesture = 0;
    else if (pStep != nullptr && pStep->WaitsForMove())
        nGesture = 1;
    // The flags are written before the return for a missing or finished tutorial. That gives all
    // gestures back once no step restricts them; returning earlier would leave the last
    // restriction in force.
    view.m_bDragPanAllowed = nGesture == -1 || nGesture == 1;
    view.m_bWheelZoomInAllowed = view.m_bWheelZoomOutAllowed = nGesture == -1 || nGesture == 0;
    // Both waiting kinds of step, 0 and 1, fail this test, so a double tap works only while no
    // gesture is being waited for.
    view.m_bDoubleTapAllowed = nGesture == -1 || nGesture == 2;
    if (!bTutorial)
        return;
    // Reported on every update while the scale is within 0.2 of the maximum, for instance from 1.8
    // up when the maximum is 2, and not just at the moment it gets there.
    if (view.m_scale >= view.m_maxScale - 0.2f)
        pTutorial->OnZoomedIn();
    // A touch that went down and came up again has dragged the view when it passed the view's drag threshold; a
    // tap moves nothing.
    Engine::CInput* pInput = m_game.GetGameApplication()->GetInput();
    // True only in the update where the button changes from down to up; without an input object
    // there is no release.
    const bool bReleased = pInput != nullptr && !pInput->GetMouse().m_buttons[0] && pInput->GetMouse().m_prevButtons[0];
    // The drag mark is taken before the step's value is compared, so it is taken on such a release
    // whichever step is showing.
    if (bReleased && m_game.GetInput().TakeTouchDown()) {
        if (m_game.GetInput().TakeTouchDrag() && pTutorial->GetStepValue() == 1.0f)
            pTutorial->OnMoved();
    }
    if (view.m_scale <= 1.2f)
        pTutorial->OnZoomedOut();
}

void CPartInteraction::ResetView(bool bAnimated)
{
    // A window location keeps its view as it is; having no current location does not prevent the
    // reset.
    if (!m_game.IsTouchInput() || !m_game.GetWindows().GetPanZoomView() ||
        (m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->IsWindowLocation()))
        return;
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    const CRect screen{0.0f, 0.0f, static_cast<float>(W), static_cast<float>(H)};
    // The content and the fitted rectangle are both the whole back buffer, so a content rectangle
    // set earlier does not carry over.
    m_game.GetWindows().GetPanZoomView()->m_content = screen;
    m_game.GetWindows().GetPanZoomView()->FitRect(screen, bAnimated);
}

bool CPartInteraction::GetFocusRect(CRect& visible, CRect& inner) const
{
    // On false neither rectangle is written, so callers must test the result before they read
    // them.
    if (!m_game.IsTouchInput() || !m_game.GetWindows().GetPanZoomView() ||
        (m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->IsWindowLocation()))
        return false;
    visible = GetViewVisibleRect(m_game.GetWindows().GetPanZoomView());
    // The visible rectangle stays in the view's space while the inner one goes through the window
    // transform; a point may be compared only with the inner one.
    const CVector2 a = m_game.GetSpaces().GetWindow().TransformPoint(CVector2{visible.left, visible.top});
    const CVector2 b = m_game.GetSpaces().GetWindow().TransformPoint(CVector2{visible.right, visible.bottom});
    inner = InsetByWidth(CRect{a.x, a.y, b.x, b.y});
    return true;
}

void CPartInteraction::FocusViewIfOutside(const CVector2& point)
{
    CRect visible;
    CRect inner;
    // A point in the outer margin counts as outside, so the view resets even though the point is
    // still just visible.
    if (GetFocusRect(visible, inner) && !Contains(inner, point))
        ResetView(true);
}

void CPartInteraction::FocusViewOnObject(const CVector2& point)
{
    CRect visible;
    CRect inner;
    if (!GetFocusRect(visible, inner) || Contains(inner, point))
        return;
    // The test above uses the point as given, but the view needs it through the location matrix.
    // The new rectangle has the size of the visible one, so the view pans to the point and keeps
    // its zoom, unlike FocusViewIfOutside.
    const CVector2 centre = m_game.GetTransition().GetLocationMatrix().TransformPoint(point);
    m_game.GetNavigation().FitViewToRect(
        CentredRect(centre, visible.right - visible.left, visible.bottom - visible.top), true);
}

void CPartInteraction::ZoomViewTo(const CVector2& point)
{
    if (!m_game.IsTouchInput() || !m_game.GetWindows().GetPanZoomView() ||
        (m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->IsWindowLocation()))
        return;
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    m_game.GetWindows().GetPanZoomView()->m_content = {0.0f, 0.0f, static_cast<float>(W), static_cast<float>(H)};
    const CVector2 centre = m_game.GetTransition().GetLocationMatrix().TransformPoint(point);
    // Half the screen in each direction is fitted around the point, 500 by 300 on a 1000 by 600
    // screen, whether or not the point was already visible.
    m_game.GetWindows().GetPanZoomView()->FitRect(CentredRect(centre, W / 2.0f, H / 2.0f), true);
}

void CPartInteraction::UpdateTouchDrag(bool bLastStep)
{
    // Taken by reference: presses and releases changed here are what the rest of the step sees.
    SStepInput& in = m_game.GetInput().GetStep();
    // The dragged item's second pass fades in over what it can be used on (the routing's pass sets the direction).
    m_game.GetInput().AdvanceDragFade(in.fGameStep, bLastStep);
    if (!m_game.GetWindows().GetInventory() || m_game.GetWindows().GetInventory()->GetSelected() == nullptr)
        return;
    CInventoryPanel& inventory = *m_game.GetWindows().GetInventory();
    if (!in.bOverHud && !in.bOverUi) {
        // Over the scene, letting go of a selected item becomes a press, so a drop takes the same
        // path as a click with the item.
        if (in.bRelease) {
            in.bRelease = false;
            in.bPress = true;
        }
        const bool bAutomatic = m_game.GetEnvironment().IsAutoPlayActive() || m_game.GetHints().IsAutoHintNow();
        // An item selected during this very step does not act yet, and of several steps only the
        // last one lets it act. Automatic play and automatic hints switch it off.
        in.bDragAct = bLastStep && in.bSelectedAtStart && inventory.IsItemDragged() && !bAutomatic;
        return;
    }
    // From here on the pointer is over the HUD or UI. A press and a release in the same step are
    // both used up here, so neither goes on to the code behind.
    if (in.bPress && inventory.IsDragStarted()) {
        in.bPress = false;
        in.bRelease = false;
        // The press puts the dragged item down: on its own cell it does not take it up again.
        const CQuestObject* pPutDown = inventory.GetSelected();
        inventory.CancelSelection(false);
        // Over other UI there is no cell under the pointer to update, so the selection is only
        // cancelled.
        if (in.bOverHud) {
            const Engine::Geometry::CPoint at = inventory.ScreenToPanel(in.hud);
            inventory.UpdateSelection(0, at.x, at.y, pPutDown, in.fGameTime, in.fGameStep);
        }
    } else if (in.bRelease && inventory.IsItemDragged()) {
        in.bRelease = false;
        inventory.CancelSelection(true);
    }
}
