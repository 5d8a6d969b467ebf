// Play mode's interaction of one update step: which quest object a press uses, what a press on nothing does, the
// streak of hidden-object items found in a row, the way out of a hidden-object scene, the inventory's input, the HUD
// buttons' state, the misclicks of a hidden-object scene and their cursor crash, and the automatic save.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/app/KeyCodes.h"
#include "engine/app/SocialHooks.h"
#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Timer.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/scene/Scene.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/ChapterMap.h"
#include "game/dialogs/Notebook.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/StrategyGuide.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/screens/SceneFader.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/dialogs/screens/ScreenDialogs.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/logic/QuestHintList.h"
#include "game/mainmenu/TrophyRoom.h"
#include "game/part/HudControlIds.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestLogicObject.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceSprFileList.h"
#include "sdk/place/PlaceSpriteFiles.h"

#include <algorithm>
#include <cmath>
#include <span>

using Engine::CRefPtr;
using Engine::CString;
namespace Controls = Engine::Controls;
using Engine::Controls::CBaseControl;
using Engine::Geometry::CIntRect;
using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;

namespace {

constexpr uint32_t kHudStateBlocked = Engine::Controls::STYLE_INPUT_BLOCKED;
constexpr uint32_t kHudStateVisible = Engine::Controls::STYLE_VISIBLE;

// Left and top inclusive, right and bottom exclusive.
bool Inside(const CIntRect& rect, const CVector2& point)
{
    return point.x >= static_cast<float>(rect.left) && point.x < static_cast<float>(rect.right) &&
           point.y >= static_cast<float>(rect.top) && point.y < static_cast<float>(rect.bottom);
}

// A missing dialog answers null just as a missing child does, so callers pass dialogs in untested
// and check only the result. The pointer is borrowed and holds no reference of its own.
CBaseControl* Child(Engine::Controls::CBaseControl* pDialog, int32_t nId)
{
    return pDialog != nullptr ? pDialog->FindChild(nId).Get() : nullptr;
}

// Measured from the first find of the streak, not from one find to the next.
constexpr double kStreakSeconds = 60.0;

// A tutorial balloon pointing at an item of the inventory stands this far above the item's cell.
constexpr int32_t kBalloonAboveCell = 25;

// The same half-open rule as Inside, for float rectangles: a point on the shared edge of two
// neighbours belongs to one of them only.
bool Contains(const CRect& rect, float x, float y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// An object without a block gives a shared empty string, so the returned reference stays valid and
// callers compare names without a null test. They have to rule out an empty name themselves,
// because it would match every object that has no block.
const Engine::CString& BlockName(const CQuestObject* pObject)
{
    static const Engine::CString kNone;
    return pObject->GetObjectBlock() != nullptr ? pObject->GetObjectBlock()->m_sName : kNone;
}

// The crash picture lives in the game part's common place (the application keeps no cursor place of its own).
constexpr const char* kCrashScene = "default_cursor_crash";

// The comparison is strict: a fade that started at 10 and lasts 2 has not expired at exactly 12,
// only after it. A missing fade never counts as expired.
bool HasExpired(const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& pFade)
{
    return CPartGame::IsLive(pFade.Get()) && pFade->m_dStartTime + pFade->m_dDuration < pFade->m_dCurrentTime;
}

}  // namespace

// --- Pan and zoom ---

void CPartInteraction::OnTap(const Engine::Geometry::CVector2& point)
{
    // The tap is only stored here and becomes a press when ApplyTap hands it to a frame's last
    // step. There is room for one: a second tap before that replaces the first one's point.
    if (!m_game.IsTouchInput())
        return;
    m_game.GetInput().QueueTap(point);
}

// The hint, menu and guide buttons are tested by their rectangles against the given point in HUD
// space. The back and combine buttons are matched against the control the desktop reports as
// hovered, so for them the answer does not depend on the argument.
bool CPartInteraction::IsOverHudButtons(const CVector2& hud) const
{
    CBaseControl* pHint = Child(m_game.GetHud().GetHudDialog().Get(), HudIds::kHintButton);
    CBaseControl* pMenu = Child(m_game.GetHud().GetMenuButtonDialog().Get(), HudIds::kPauseButton);
    if (pHint != nullptr) {
        CIntRect rect = pHint->GetScreenOffset();
        // The hint button's picture stands above its control; only its lower part lines up with the menu button.
        if (pMenu != nullptr) {
            // Only the top edge moves, to half a menu button's height above the hint control's
            // middle. With a control from 100 to 200 and a menu button 40 high, the middle is 150
            // and the tested area runs from 130 to 200.
            const int32_t nMenuHeight = pMenu->m_rcWindow.bottom - pMenu->m_rcWindow.top;
            rect.top = (rect.top + rect.bottom) / 2 - nMenuHeight / 2;
        }
        if (Inside(rect, hud))
            return true;
    }
    if (pMenu != nullptr && Inside(pMenu->GetScreenOffset(), hud))
        return true;
    CBaseControl* pGuide = Child(m_game.GetHud().GetHudDialog().Get(), HudIds::kGuideButton);
    if (pGuide != nullptr && pGuide->IsShownInChain(true) && Inside(pGuide->GetScreenOffset(), hud))
        return true;
    auto* pDesktop = m_game.GetGameApplication() != nullptr
                         ? dynamic_cast<Engine::Controls::CDesktopManager*>(m_game.GetGameApplication()->GetDesktop())
                         : nullptr;
    CBaseControl* pHover = pDesktop != nullptr ? pDesktop->GetHover() : nullptr;
    return pHover != nullptr && (pHover == Child(m_game.GetHud().GetHudDialog().Get(), HudIds::kBackButton) ||
                                 pHover == Child(m_game.GetHud().GetHudDialog().Get(), HudIds::kCombineButton));
}

// Works the buttons' blocked and visible bits out again from the current state on each call. Later
// rules write over earlier ones on the same button, so the order of the blocks decides which rule
// wins.
void CPartInteraction::UpdateHudButtons(bool bMayOpen, float fMessageFade)
{
    CBaseControl* pHud = m_game.GetHud().GetHudDialog().Get();
    if (pHud == nullptr)
        return;
    if (m_game.GetWindows().GetNotebook())
        SetStyleBits(Child(pHud, HudIds::kBookButton), kHudStateBlocked, m_game.GetWindows().GetNotebook()->IsEmpty());
    CBaseControl* pMap = Child(pHud, HudIds::kMapButton);
    CBaseControl* pBack = Child(pHud, HudIds::kBackButton);
    const bool bPanelOpen = m_game.GetInput().GetStep().bPanelOpen;
    // With the way clear the map button is freed at once, but the back button's bit is only
    // cleared, never set, in this branch: at a message fade of 0.5 it keeps whatever an earlier
    // step left there.
    if (bMayOpen && !bPanelOpen) {
        SetStyleBits(pMap, kHudStateBlocked, false);
        // The back button takes input only once the message has faded whole in.
        if (fMessageFade == 1.0f)
            SetStyleBits(pBack, kHudStateBlocked, false);
    } else {
        SetStyleBits(pMap, kHudStateBlocked, true);
        SetStyleBits(pBack, kHudStateBlocked, true);
        // The back button is only hidden here; no branch of this method sets its visible bit
        // again.
        if (m_game.GetPending().IsMapDisabled())
            SetStyleBits(pBack, kHudStateVisible, false);
    }
    const bool bSliding = m_game.GetWindows().GetInventory() && m_game.GetWindows().GetInventory()->IsSliding();
    // On a small touch device the sliding panel has the last word on the book button and replaces
    // the answer taken from the notebook above.
    if (m_game.IsTouchInput() && m_game.GetGameApplication()->IsDeviceSmall()) {
        SetStyleBits(Child(pHud, HudIds::kBookButton), kHudStateBlocked, bSliding);
        SetStyleBits(Child(m_game.GetHud().GetMenuButtonDialog().Get(), HudIds::kPauseButton), kHudStateBlocked,
                     bSliding);
    }
    // The small screens' panel up takes the menu and the hint away until the first step after it has gone down.
    if (bPanelOpen) {
        // The flag makes the release below happen once, on the change from open to closed.
        // Clearing the bits on every step with the panel down would also undo blocks that were set
        // for other reasons.
        m_game.GetFrame().SetPanelWasOpen(true);
        SetStyleBits(m_game.GetHud().GetMenuButtonDialog().Get(), kHudStateBlocked, true);
        SetStyleBits(Child(pHud, HudIds::kHintButton), kHudStateBlocked, true);
    } else if (m_game.GetFrame().WasPanelOpen()) {
        m_game.GetFrame().SetPanelWasOpen(false);
        SetStyleBits(m_game.GetHud().GetMenuButtonDialog().Get(), kHudStateBlocked, false);
        SetStyleBits(Child(pHud, HudIds::kHintButton), kHudStateBlocked, false);
    }

    // The text is refreshed only while the button can really be used: no location change running,
    // not blocked, shown, and practically opaque. The limit of 0.999 accepts a fade that ends a
    // hair below 1.
    if (pBack != nullptr && !m_game.IsLive(m_game.GetTransition().GetClock()) &&
        (pBack->m_nStyle & kHudStateBlocked) == 0 && pBack->IsShownInChain(true) && pBack->m_Color.a > 0.999f)
        m_game.GetDialogSteps().UpdateHintBackText(pBack);
    m_game.GetHudControls().PlaceCoinButton();

    // A picture list's row stands where the items' page would: no page to turn.
    bool bArrows = false;
    if (m_game.GetWindows().GetInventory() &&
        !(m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->IsPictureListScene())) {
        const CInventoryPanel& inventory = *m_game.GetWindows().GetInventory();
        // Arrows are needed only when the items do not fit on one page: 9 items with 8 visible
        // give arrows, 8 items give none.
        bArrows = static_cast<int32_t>(inventory.GetItems().size()) > inventory.GetVisibleCount();
    }
    bool bBackArrow = bArrows;
    bool bOnArrow = bArrows;
    // Under touch input each arrow shows only when there is something on its side, so the first
    // page has no back arrow. With the mouse both show together whenever there is more than one
    // page.
    if (bArrows && m_game.IsTouchInput()) {
        bBackArrow = m_game.GetWindows().GetInventory()->GetFirstVisible() > 0;
        bOnArrow = m_game.GetWindows().GetInventory()->HasItemsAfterPage();
    }
    SetStyleBits(Child(pHud, HudIds::kPageBack), kHudStateVisible, bBackArrow);
    SetStyleBits(Child(pHud, HudIds::kPageOn), kHudStateVisible, bOnArrow);
}

// Being done is not tested here, so an object that is done but still active and not hidden passes.
// Callers that care about it have to ask separately.
bool CPartInteraction::IsObjectClickable(const CQuestObject* pObject, const CQuestLocationController* pLocation) const
{
    return pObject->GetLocation() == pLocation && pObject->IsActive() && !pObject->IsHidden() &&
           pObject->GetCursorType() != 4;
}

// RouteClicks passes the inventory panel's rectangle on screen, so in a hidden-object scene the
// panel itself is the exit area. It stops being one during a location change and while the
// completion dialog, the pause dialog or the guide is up.
bool CPartInteraction::IsPointInExitArea(const CRect& rect, float x, float y) const
{
    return !m_game.IsLive(m_game.GetDialogs().GetLocationComplete().Get()) && m_game.GetCurrentLocation() != nullptr &&
           m_game.GetCurrentLocation()->IsHiddenObjectScene() && !m_game.IsTransitionRunning() &&
           Contains(rect, x, y) &&
           !(m_game.GetDialogs().GetPause() && m_game.GetDialogs().GetPause()->IsShownInChain(true)) &&
           !m_game.GetDialogs().IsGuideOpen();
}

// Merely pointing at the area changes the pointer; a press leaves the scene. The click is the
// step's own press flag passed by reference, so clearing it keeps the click effect and the
// inventory, which RouteClicks handles afterwards, from acting on the same press again.
void CPartInteraction::HandleExitArea(const CRect& rect, float x, float y, bool& bClick, double fGameTime,
                                      double fGameStep)
{
    if (m_game.IsTouchInput() || !IsPointInExitArea(rect, x, y))
        return;
    m_game.GetPointer().Request(10);
    if (!bClick)
        return;
    m_game.GetFrameSteps().GoBack(true, fGameTime, fGameStep);
    m_game.GetFrameSteps().LeaveHiddenObjectScene(fGameTime, fGameStep);
    bClick = false;
}

// No effect appears while a scene plays or the location has a flagged one, nor under touch input
// while the selected item locks, since that press belongs to the item.
bool CPartInteraction::IsClickEffectAllowed() const
{
    if (m_game.GetInput().GetStep().bScenePlaying || m_game.GetPending().IsInventoryHiddenAfterScene())
        return false;
    if (m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->HasFlaggedScene())
        return false;
    if (m_game.IsTouchInput() && m_game.GetWindows().GetInventory() &&
        m_game.GetWindows().GetInventory()->SelectedItemLocks())
        return false;
    return true;
}

// One pass over the chapter's objects does two jobs: it gathers those of the current location that
// are active or under the pointer, and it steps every object, whatever its location. The lists are
// only appended to, so RouteClicks has to clear them first. They keep the chapter's object order,
// which later decides who gets a press.
void CPartInteraction::UpdateQuestObjects(const Engine::CString* pBalloonTarget)
{
    SStepInput& in = m_game.GetInput().GetStep();
    const bool bTouch = m_game.IsTouchInput();
    const bool bAutomatic = m_game.GetEnvironment().IsAutoPlayActive() || m_game.GetHints().IsAutoHintNow();
    // A finger has no resting position to hover with, so touch input tests for hits only on a
    // press or an acting drag. On other touch steps both lists stay empty.
    const bool bHitTests = !bTouch || in.bPress || in.bDragAct;
    for (CQuestObject* pObject : m_game.GetChapter().GetQuestObjects()) {
        const bool bCurrent =
            pObject->GetLocation() == m_game.GetCurrentLocation() && m_game.GetCurrentLocation() != nullptr;
        if (bCurrent && bHitTests) {
            if (pObject->IsActive() && !pObject->IsHidden() && !pObject->IsDone())
                m_game.GetFrame().GetActiveObjects().push_back(pObject);
            bool bHit = false;
            // With the mouse or in automatic play the pointer and the dragged item's rectangle
            // both count, and either one is enough. Under touch the rectangle replaces the point:
            // an object under the finger but outside the dragged picture is not hit.
            if (!bTouch || bAutomatic) {
                bHit = pObject->HitTest(in.location) || (in.bHasDropRect && pObject->Overlaps(in.dropRect));
            } else {
                bHit = in.bHasDropRect ? pObject->Overlaps(in.dropRect) : pObject->HitTest(in.location);
            }
            if (bHit)
                m_game.GetFrame().GetPointerList().push_back(pObject);
        }
        // The step comes after the hit test, so the hit is judged on the object as it stood before
        // this step moved or changed it.
        StepQuestObject(*pObject, bCurrent);
        // The empty name has to be ruled out first, because BlockName gives an empty string for
        // objects without a block and they would all match it.
        if (pBalloonTarget != nullptr && !pBalloonTarget->IsEmpty() && BlockName(pObject).Equals(*pBalloonTarget))
            PointTutorialBalloonAt(*pObject);
    }
}

// Finds one point for the object, takes it through the view transform and stores the rounded
// result as the balloon's position. If several objects carry the target's block name, the last one
// stepped wins, because each call replaces the position.
void CPartInteraction::PointTutorialBalloonAt(const CQuestObject& object)
{
    // The object's centre, or its first setting point, on the screen.
    CVector2 point{(object.GetBounds().left + object.GetBounds().right) / 2.0f,
                   (object.GetBounds().top + object.GetBounds().bottom) / 2.0f};
    if (object.GetPlaceObject() != nullptr) {
        const PlaceSDK::CPlaceObject& place = object.GetPlaceObject()->GetObject();
        if (!PlaceSDK::GetNthSettingNameOfKind4(place.GetCustomProperties(), 0).IsEmpty()) {
            const Engine::Geometry::CPoint first = CQuestObject::GetControlPointScreenPos(place, 0);
            point = {static_cast<float>(first.x), static_cast<float>(first.y)};
        }
    }
    const CVector2 screen = m_game.GetSpaces().GetView().TransformPoint(point);
    // Adding a half and taking the floor rounds halves upward on both sides of zero: 10.5 becomes
    // 11 and -10.5 becomes -10. A plain cast would cut toward zero instead.
    int32_t x = static_cast<int32_t>(std::floor(screen.x + 0.5f));
    int32_t y = static_cast<int32_t>(std::floor(screen.y + 0.5f));
    const int32_t nDevice =
        m_game.GetGameApplication() != nullptr ? m_game.GetGameApplication()->GetDeviceProfile() : 0;
    // On these touch devices the balloon moves right and up from the point: (300, 200) becomes
    // (325, 115).
    if (m_game.IsTouchInput() && nDevice >= 2 && nDevice <= 4) {
        x += 25;
        y -= 85;
    }
    m_game.GetGuidance().SetTutorialBalloonPos(x, y);
}

// The part both passes share, so time goes on for an object whether or not it can be clicked. The
// update runs before the release, which therefore meets the object already advanced.
void CPartInteraction::StepQuestObject(CQuestObject& object, bool bCurrent)
{
    const SStepInput& in = m_game.GetInput().GetStep();
    object.UpdateStep(in.fGameTime, in.fGameStep, bCurrent);
    if (in.bRelease)
        object.OnRelease(in.fGameTime, in.fGameStep, bCurrent);
    // Objects of the location being left count too, since it can still be drawn during the change.
    // The flag is only ever raised here, so one object with its own drawing is enough for the
    // whole frame.
    if ((bCurrent || (object.GetLocation() != nullptr && object.GetLocation() == m_game.GetTransition().GetSource())) &&
        object.HasCustomRender())
        m_game.GetFrame().SetCustomRender(true);
}

// Used when the step may not act: objects still advance and see releases, but nothing is
// hit-tested. The pointer list therefore stays empty, and RouteClicks goes on to its empty-space
// stage.
void CPartInteraction::UpdateQuestObjectsPassive()
{
    for (CQuestObject* pObject : m_game.GetChapter().GetQuestObjects()) {
        const bool bCurrent =
            pObject->GetLocation() == m_game.GetCurrentLocation() && m_game.GetCurrentLocation() != nullptr;
        StepQuestObject(*pObject, bCurrent);
    }
}

// Takes one step's input from raw flags to its effect: it settles who may act, gathers the objects
// under the pointer, narrows them, then hovers, clicks or treats the spot as empty. The stages
// talk through the step's flags and the frame's pointer list, and several clear the press once it
// is spent. Moving a stage therefore changes which of the others still see that press.
void CPartInteraction::RouteClicks(double /*fNow*/, double /*fStep*/)
{
    SStepInput& in = m_game.GetInput().GetStep();
    CQuestLocationController* pLocation = m_game.GetCurrentLocation();
    const bool bTouch = m_game.IsTouchInput();
    const bool bAutomatic = m_game.GetEnvironment().IsAutoPlayActive() || m_game.GetHints().IsAutoHintNow();
    const bool bHOScene = pLocation != nullptr && pLocation->IsHiddenObjectScene();
    const bool bPictureList = pLocation != nullptr && pLocation->IsPictureListScene();
    Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial();
    const bool bTutorial = m_game.IsLive(pTutorial.Get());

    // 1. Flags. The small screens' panel up lies under the scene: the pointer is over neither.
    if (in.bPanelOpen)
        in.bOverUi = in.bOverHud = false;
    // A press over another control or during a flagged scene is dropped before anything reads it.
    // Stage 5 and the combine dialog's input read the mouse again because of this.
    if ((pLocation != nullptr && pLocation->IsFlaggedScenePlaying()) || in.bOverUi)
        in.bPress = in.bRightPress = false;
    m_game.GetFrame().GetPointerList().clear();
    m_game.GetFrame().GetActiveObjects().clear();
    // Everything that can hold the player back is joined here once. The exceptions that follow
    // change this one flag, so they have to come after it.
    in.bAct = !in.bTransition && !m_game.IsBusy() && !in.bOverUi && !in.bOverHud &&
              !m_game.IsLive(m_game.GetFades().GetChapterEndFade().Get()) &&
              !m_game.IsLive(m_game.GetFades().GetExitFade().Get()) && in.bInputAllowed && !in.bScenePlaying;
    if (m_game.IsLive(m_game.GetDialogs().GetLocationComplete().Get())) {
        in.bAct = false;
        in.bPress = false;
        in.bOverUi = true;
    }

    // 2. The tutorial's target.
    Engine::CString target;
    bool bTargetFlag1 = false, bTargetFlag2 = false, bShowing = false, bPotQuest = false;
    if (bTutorial) {
        bShowing = pTutorial->GetStepObject(target, bTargetFlag1, bTargetFlag2);
        // The second flag lets the step act even where the test above refused. It brings back only
        // the right to act; a press cleared earlier stays cleared.
        if (bShowing && bTargetFlag2)
            in.bAct = true;
    }
    bool bBalloonReset = false;
    // Under touch input a balloon keeps pointing while its step shows or hides.
    const CQuestTutorialStep* pStep = bTutorial ? pTutorial->GetStep() : nullptr;
    const bool bKeepBalloon = bTouch && pStep != nullptr && (pStep->IsShown() || pStep->IsHidden());
    // Clearing the position and remembering it go together: stage 4 looks for the inventory cell
    // only when the balloon was reset in this step, so a balloon that is being kept is not moved.
    if ((in.bAct || m_game.GetDialogs().GetPause()) && !bKeepBalloon) {
        m_game.GetGuidance().ClearTutorialBalloonPos();
        bBalloonReset = true;
    }
    if (m_game.GetDialogs().IsClassicBalloonOpen() && m_game.IsLive(m_game.GetDialogs().GetHintBalloon().Get())) {
        // The classic balloon replaces the tutorial's target with a fixed one and forces the step
        // to act, so that the object can be hit even with the dialog open.
        target = "pot_quest";
        in.bAct = true;
        bShowing = true;
        bPotQuest = true;
    }

    // 3. The quest objects; the step's object gives its balloon's position.
    if (in.bAct || (bTouch && in.bDragAct))
        UpdateQuestObjects(bShowing && !bTargetFlag1 ? &target : nullptr);
    else
        UpdateQuestObjectsPassive();
    if (bTouch && in.bDragAct) {
        for (const CQuestObject* pObject : m_game.GetFrame().GetPointerList()) {
            // This has to be repeated for every step of the drag, because AdvanceDragFade drops
            // the upward direction at the end of each frame. Once the item leaves its target, the
            // fade falls by itself.
            if (!pObject->IsInInventory())
                m_game.GetInput().FadeDragIn();
        }
        // A locking item dropped on an object it can be used on acts at once, without a second tap.
        const CQuestObject* pItem =
            m_game.GetWindows().GetInventory() ? m_game.GetWindows().GetInventory()->GetSelected() : nullptr;
        if (pItem != nullptr && m_game.GetWindows().GetInventory()->SelectedItemLocks()) {
            for (const CQuestObject* pObject : m_game.GetFrame().GetPointerList()) {
                if (FindUseActionBlock(*pItem, *pObject, false) != nullptr) {
                    // The drop is turned into an ordinary press, so stage 7 handles it with all
                    // its rules. That includes waiting for the frame's last step.
                    in.bPress = true;
                    break;
                }
            }
        }
    }
    // 4. A step's item in the inventory: the balloon points just above its cell.
    if (bBalloonReset && bShowing && !bTargetFlag2 && m_game.GetWindows().GetInventory()) {
        // (0, 0): no item's object has the step's block.
        const Engine::Geometry::CPoint cell = m_game.GetWindows().GetInventory()->GetItemScreenPositionByName(target);
        if (cell.x != 0 || cell.y != 0) {
            // With the mouse a cell at y 700 puts the balloon at 675. Under touch it is raised by
            // the panel's full height instead, clear of the finger.
            m_game.GetGuidance().SetTutorialBalloonPos(
                cell.x, cell.y - (bTouch ? m_game.GetWindows().GetInventory()->GetHeight() : kBalloonAboveCell));
        }
    }

    // 5. Under the classic hint's restriction only its object reacts.
    if (!m_game.GetFrame().GetPointerList().empty() && bPotQuest) {
        // If several objects carry the name, the last in the list is kept. If none does, the list
        // ends up empty and the press counts as one on empty space.
        CQuestObject* pPot = nullptr;
        for (CQuestObject* pObject : m_game.GetFrame().GetPointerList()) {
            if (BlockName(pObject).Equals("pot_quest"))
                pPot = pObject;
        }
        m_game.GetFrame().GetPointerList().clear();
        if (pPot != nullptr)
            m_game.GetFrame().GetPointerList().push_back(pPot);
        // Stage 1 may have dropped the press because the pointer was over a control. The mouse is
        // read again here, and only a button that went down since the previous reading counts, not
        // one that is being held.
        if (m_game.GetGameApplication() != nullptr && m_game.GetGameApplication()->GetInput() != nullptr) {
            const Engine::CMouseState& mouse = m_game.GetGameApplication()->GetInput()->GetMouse();
            in.bPress = mouse.m_buttons[0] && !mouse.m_prevButtons[0];
        }
    }

    // 6. Hover.
    for (CQuestObject* pObject : m_game.GetFrame().GetPointerList()) {
        // The filter is asked the same question as for a click, so only an object the tutorial
        // would let through reacts to the pointer.
        if (bTutorial && !pTutorial->FilterClick(BlockName(pObject), -1, false))
            continue;
        if (!bTouch) {
            pObject->OnHover(in.fGameTime, in.fGameStep);
            continue;
        }
        pObject->BlinkOutline();
        // While an item is dragged, the objects under it still blink but do not take the touch
        // hover.
        if (!(m_game.GetWindows().GetInventory() && m_game.GetWindows().GetInventory()->IsItemDragged())) {
            pObject->MarkTouchHover();
            m_game.GetInput().MarkTouchHover();
        }
    }

    // 7. A press on the last step uses an object of the pointer list, the last in object order first.
    CQuestObject* pEnded = nullptr;
    // A slow frame runs several steps with the same input. Acting only on the last of them keeps
    // one press from clicking several times.
    if (in.bPress && m_game.IsLastStep() && !m_game.GetFrame().GetPointerList().empty()) {
        if (bPotQuest && m_game.GetDialogs().GetHintBalloon())
            m_game.GetDialogs().GetHintBalloon()->Answer(1002);
        // Using an object outside a hidden-object scene ends the streak, so finds from two scenes
        // do not add up across ordinary play.
        if (!bHOScene)
            m_game.GetInput().BreakFindStreak();
        const int32_t nCount = static_cast<int32_t>(m_game.GetFrame().GetPointerList().size());
        // Going backwards gives the press to the object stepped last. Only one object gets it: the
        // loop ends at the first that is clicked or that the tutorial refuses.
        for (int32_t i = nCount - 1; i >= 0; --i) {
            CQuestObject* pObject = m_game.GetFrame().GetPointerList()[static_cast<size_t>(i)];
            if (pObject->IsHOItem() && !bAutomatic) {
                // A picture list offers the items its row shows; a word list those of its page.
                const CInventoryPanel* pInventory = m_game.GetWindows().GetInventory().Get();
                const bool bOffered = pInventory != nullptr && (bPictureList ? pInventory->IsItemAnimating(pObject)
                                                                             : pInventory->IsItemGroupMarked(pObject));
                // An item the list is not offering is passed over rather than blocking, so an
                // object behind it can still take the press. If all are passed over, pUsed stays
                // null, yet the empty-space stage does not run, because the pointer list is not
                // empty.
                if (!bOffered)
                    continue;
            }
            if (bTutorial && !pTutorial->FilterClick(BlockName(pObject), -1, false)) {
                // A refused object still ends the search, so the press does not fall through to
                // something behind it. pUsed stays null, as nothing was used.
                pEnded = pObject;
                break;
            }
            pObject->OnClick(in.fGameTime, in.fGameStep);
            in.pUsed = pObject;
            pEnded = pObject;
            m_game.GetInput().ClearMisclicks();
            break;
        }

        // 8. The find streak.
        if (pEnded != nullptr && pEnded->IsHOItem()) {
            const int32_t nStreak = m_game.GetInput().CountFind(in.fGameTime);
            CQuestProfile* pProfile = m_game.GetProfile();
            if (bHOScene && m_game.GetEnvironment().AreAchievementsEnabled() && pProfile != nullptr) {
                // The limit itself is too late: a third find 45 seconds after the first is quick,
                // one at exactly 60 seconds is not.
                const bool bQuick = in.fGameTime - m_game.GetInput().GetFindStreakStart() < kStreakSeconds;
                const struct {
                    bool bHolds;
                    int32_t nId;
                } rules[] = {{nStreak == 3 && bQuick, 103}, {nStreak == 5 && bQuick, 107},
                             {nStreak == 7 && bQuick, 110}, {nStreak >= 5, 205},
                             {nStreak >= 7, 207},           {nStreak >= 10, 210}};
                // One find unlocks one achievement at most. A quick fifth find unlocks 107 and
                // stops; 205 then comes with the sixth, as its rule asks for at least 5. The three
                // quick rules need the exact count, so a find that misses the time cannot be made
                // up for later in the same streak.
                for (const auto& rule : rules) {
                    if (rule.bHolds && !pProfile->HasId(rule.nId)) {
                        m_game.GetFrameSteps().UnlockAchievement(rule.nId);
                        break;
                    }
                }
            }
        }
        // Once a press has landed on objects, an ordinary dragged item goes back to its cell
        // whether or not it was of use there. An item that locks stays selected.
        if (bTouch && m_game.GetWindows().GetInventory() &&
            m_game.GetWindows().GetInventory()->GetSelected() != nullptr &&
            m_game.GetWindows().GetInventory()->IsItemDragged() &&
            !m_game.GetWindows().GetInventory()->SelectedItemLocks())
            m_game.GetWindows().GetInventory()->CancelSelection(true);
    }

    // 9. Empty space.
    float afInventory[4];
    // Fetched outside the test below, because the exit area in stage 10 needs the rectangle as
    // well.
    m_game.GetHudLayout().GetInventoryRect(afInventory);
    const CRect inventoryRect{afInventory[0], afInventory[1], afInventory[2], afInventory[3]};
    if (m_game.GetFrame().GetPointerList().empty()) {
        if (in.bPress && !in.bOverUi && !in.bOverHud) {
            m_game.GetInput().BreakFindStreak();
            if (bHOScene)
                m_game.GetProgress().CountEmptyClick(true);
            else
                m_game.GetProgress().CountEmptyClick(false);
            if (pLocation != nullptr)
                pLocation->CountEmptyClick();
            m_game.GetLogicHost().EndFloatingMessage();
            const CRect inner = m_game.GetHudLayout().GetInventoryInnerOnScreen();
            Engine::IGameGraphics* pGraphics =
                m_game.GetGameApplication() != nullptr ? m_game.GetGameApplication()->GetGameGraphics() : nullptr;
            // The miss sound stays silent over the inventory's cells. Under touch it is also
            // silent when an active puzzle or a locking item has a claim on the press, since that
            // press is not a miss.
            if (!Contains(inner, in.mouse.x, in.mouse.y) && pGraphics != nullptr &&
                pGraphics->GetDesktopCursor() == 1) {
                const bool bClaimed =
                    bTouch &&
                    ((pLocation != nullptr && pLocation->GetActiveLogicObject()) ||
                     (m_game.GetWindows().GetInventory() && m_game.GetWindows().GetInventory()->SelectedItemLocks()));
                Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = m_game.GetCommonSampleBank();
                if (!bClaimed && pBank)
                    pBank->PlayFx("miss_click");
            }
            if ((!bTouch || !m_game.GetHints().IsAutoHintNow()) && pLocation != nullptr)
                m_game.GetNavigation().HandleEmptySpace(true, pLocation, in.bOverUi, in.bOverHud, in.location,
                                                        inventoryRect, in.mouse, in.bPress, in.bAct,
                                                        m_game.GetSpaces().GetView(), in.fGameTime, in.fGameStep);
            if (bTouch && m_game.GetWindows().GetInventory() &&
                m_game.GetWindows().GetInventory()->GetSelected() != nullptr) {
                // An item dropped on nothing goes back to its cell, except an item that locks while the finger
                // stays down, and except during a location change or the release that started a locking drag.
                const bool bLocks = m_game.GetWindows().GetInventory()->SelectedItemLocks();
                // The press is spent on letting the item go. Clearing it here keeps the click
                // effect and the inventory from answering it too.
                if (m_game.GetWindows().GetInventory()->IsItemDragged()) {
                    in.bPress = false;
                    if (!bLocks || in.bRelease)
                        m_game.GetWindows().GetInventory()->CancelSelection(true);
                } else if (!m_game.IsTransitionRunning() &&
                           !(in.bRelease && m_game.GetWindows().GetInventory()->IsDragStarted() && bLocks)) {
                    m_game.GetWindows().GetInventory()->CancelSelection(true);
                }
            }
        } else if ((!bTouch || !m_game.GetHints().IsAutoHintNow()) && pLocation != nullptr) {
            // Navigation is also told about steps without a press, with false as the first
            // argument, as long as nothing lies under the pointer.
            m_game.GetNavigation().HandleEmptySpace(false, pLocation, in.bOverUi, in.bOverHud, in.location,
                                                    inventoryRect, in.mouse, in.bPress, in.bAct,
                                                    m_game.GetSpaces().GetView(), in.fGameTime, in.fGameStep);
        }
    }

    // 10. The way out of a hidden-object scene.
    HandleExitArea(inventoryRect, in.mouse.x, in.mouse.y, in.bPress, in.fGameTime, in.fGameStep);

    // 11. The click effect.
    if (!in.bOverHud && !in.bOverUi && in.bPress && IsClickEffectAllowed())
        m_game.ShowClickEffect();
    // The stages above tell the HUD from other controls; from here on one flag stands for both.
    in.bOverHud = in.bOverHud || in.bOverUi;

    // 12. The inventory; none while the small screens' panel is up.
    if (!in.bPanelOpen)
        UpdateInventoryInput(bPictureList, in.bPress, in.bRightPress, in.bCheatA, in.bCheatZ, in.bRelease,
                             in.bInputAllowed, in.fGameTime, in.fGameStep, in.hud);
    // The whole strip along the bottom, as high as the panel, counts as HUD even beside the panel:
    // on a screen 768 high with a panel of 100, anything below 668. It is set last so that it does
    // not hold back this step's clicks, only those who read the flag after the routing.
    if (m_game.GetWindows().GetInventory() && m_game.GetGameApplication() != nullptr &&
        m_game.GetGameApplication()->GetGraphics() != nullptr &&
        in.mouse.y > static_cast<float>(m_game.GetGameApplication()->GetGraphics()->m_videoMode.m_nHeight -
                                        m_game.GetWindows().GetInventory()->GetHeight()))
        in.bOverHud = true;
}

// Runs the panel in one of three ways: updated without input when blocked, updated without input
// but with the cheats for a picture list, or with full input. The presses come by reference and
// may be replaced while the combine dialog is open, which changes the step's own flags.
void CPartInteraction::UpdateInventoryInput(bool bPictureList, bool& bPress, bool& bRightPress, bool bCheatA,
                                            bool bCheatZ, bool bRelease, bool bInputAllowed, double fGameTime,
                                            double fGameStep, const CVector2& pointer)
{
    if (!m_game.GetWindows().GetInventory())
        return;
    const Engine::Geometry::CPoint at = m_game.GetWindows().GetInventory()->ScreenToPanel(pointer);
    const bool bListShown = m_game.GetDialogSteps().IsHiddenObjectListShown(m_game.GetCurrentLocation());
    const bool bCombineOpen =
        m_game.IsLive(m_game.GetDialogs().GetCombine().Get()) && !m_game.GetDialogs().GetCombine()->IsHideRequested();
    // The combine dialog itself can be what blocks input, yet items must be picked from the panel
    // for it, so it is let through. Nothing is let through when the step allows no input at all.
    // The panel is still updated so that its time goes on.
    if (!bInputAllowed || (m_game.IsInputBlocked() && !bCombineOpen)) {
        m_game.GetWindows().GetInventory()->Update(false, bListShown, false, at.x, at.y, fGameTime, fGameStep);
        return;
    }
    // The row shows the scene's pictures, not the items: the panel takes no input, and the cheats find the scene's
    // items (A the first, Z every one).
    if (bPictureList) {
        m_game.GetWindows().GetInventory()->Update(false, bListShown, false, at.x, at.y, fGameTime, fGameStep);
        if (!bCheatA && !bCheatZ)
            return;
        // Objects are clicked as if the player had found them, past the pointer and the list on
        // show. With both cheats in one step the first wins, because the loop stops after one
        // item.
        for (CQuestObject* pObject : m_game.GetChapter().GetQuestObjects()) {
            if (pObject->GetLocation() != m_game.GetCurrentLocation() || !pObject->IsHOItem() ||
                !pObject->IsActive() || pObject->IsDone())
                continue;
            pObject->OnClick(fGameTime, fGameStep);
            if (bCheatA)
                break;
        }
        return;
    }
    // The routing drops presses made over a control, which would leave the combine dialog's panel
    // without any, so both buttons are read again from the mouse as fresh presses.
    if (bCombineOpen && m_game.GetGameApplication() != nullptr && m_game.GetGameApplication()->GetInput() != nullptr) {
        const Engine::CMouseState& mouse = m_game.GetGameApplication()->GetInput()->GetMouse();
        bPress = mouse.m_buttons[0] && !mouse.m_prevButtons[0];
        bRightPress = mouse.m_buttons[1] && !mouse.m_prevButtons[1];
    }
    m_game.GetWindows().GetInventory()->Update(bRelease, bListShown, true, at.x, at.y, fGameTime, fGameStep);
    // The panel tests the pointer in its own space.
    m_game.GetWindows().GetInventory()->OnHover(static_cast<float>(at.x), static_cast<float>(at.y), fGameStep);
    // A selection changes once a frame at most. With both buttons pressed the left one counts: the
    // right button's code of 1 is passed only when it is pressed alone.
    if (m_game.IsLastStep() && (bPress || bRightPress))
        m_game.GetWindows().GetInventory()->UpdateSelection(bRightPress && !bPress ? 1 : 0, at.x, at.y, nullptr,
                                                            fGameTime, fGameStep);
    // Outside a picture list only the first cheat does anything: it clicks the first active,
    // unfinished object of the inventory that belongs to the current location.
    if (bCheatA) {
        for (CQuestObject* pObject : m_game.GetChapter().GetQuestObjects()) {
            if (pObject->GetLocation() == m_game.GetCurrentLocation() && pObject->IsInInventory() &&
                pObject->IsActive() && !pObject->IsDone()) {
                pObject->OnClick(fGameTime, fGameStep);
                break;
            }
        }
    }
}

// In a hidden-object scene with a free cursor it counts presses on nothing or lets quiet time
// forgive them; otherwise it runs the freeze down. With no freeze outside such a scene, the time
// drops below 0 at once and AdvanceFreeze clears the count, so misclicks do not follow the player
// out. Over the HUD neither the count nor the freeze moves.
void CPartInteraction::UpdateMisclicks(bool bOverHud, bool bPress, CQuestObject* pUsed, double fStep)
{
    if (m_game.GetEnvironment().IsAutoPlayActive() || m_game.IsTouchInput() || bOverHud ||
        m_game.GetGameApplication() == nullptr)
        return;
    const CGameSettings& settings = m_game.GetGameApplication()->GetGameSettings();
    const bool bHOScene = m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->IsHiddenObjectScene();
    if (!m_game.GetInput().IsCursorFrozen() && bHOScene) {
        if (bPress) {
            // A press that hit something, or that belongs to an earlier step of the frame, is
            // neither a miss nor quiet time, so it returns without touching the forgiving clock.
            if (!m_game.IsLastStep() || pUsed != nullptr)
                return;
            Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial();
            // While the tutorial waits for a click to go on, a click anywhere is what it asked for
            // and must not be counted as a miss.
            if (pTutorial && pTutorial->GetRefCount() > 0 && pTutorial->IsClickToContinue())
                return;
            // The count goes up before the comparison, so the setting is the number of misses that
            // go unpunished: with 3, the fourth one freezes the cursor.
            if (m_game.GetInput().CountMisclick() <= settings.GetInt("max_empty_clicks"))
                return;
            if (Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = m_game.GetCommonSampleBank())
                pBank->PlayFx("ho_wrong_click");
            m_game.GetProgress().CountCursorFreezeInHO();
            m_game.GetCurrentLocation()->CountFreeze();
            Engine::CRefPtr<Engine::CGlimEmitterInstance> pEmitter =
                m_game.GetNavigation().CreateAbsEmitter("cursor_crush");
            const Engine::CMouseState& mouse = m_game.GetGameApplication()->GetInput()->GetMouse();
            // The count is not cleared here. It stays until the freeze has run out and
            // AdvanceFreeze resets both together.
            m_game.GetInput().FreezeCursor(settings.GetFloat("cursor_freez_time"), mouse.m_x, mouse.m_y);
            if (pEmitter) {
                pEmitter->m_fX = static_cast<float>(mouse.m_x);
                pEmitter->m_fY = static_cast<float>(mouse.m_y);
                pEmitter->m_fZ = 0.0f;
            }
            m_game.GetLogicHost().ShowFailFeedback(
                m_game.GetEnvironment().GetLocaleManager().FindString("HINT_MESSAGES_HO"), 0, 0);
            return;
        }
        m_game.GetInput().ForgiveMisclicks(fStep, settings.GetFloat("empty_click_reset_time"));
        return;
    }
    // The animation is skipped on the step that ends the freeze, because no time is left to show.
    if (m_game.GetInput().AdvanceFreeze(fStep) > 0.0)
        AnimateCursorCrash(fStep);
}

// Plays the crash scene forward from its start in the first half of the freeze and backward to its
// start in the second, held within the scene's length. With a freeze of 4 seconds and a scene of
// 1, 3.5 seconds left show time 0.5, from 3 down to 1 left it rests at 1, and 0.4 left show 0.4.
void CPartInteraction::AnimateCursorCrash(double /*fStep*/)
{
    if (m_game.GetGameApplication() == nullptr || !m_game.GetResources().GetCommonPlace() ||
        m_game.GetResources().GetCommonPlace()->GetScene() == nullptr)
        return;
    const double fFreeze = m_game.GetGameApplication()->GetGameSettings().GetFloat("cursor_freez_time");
    Engine::CRefPtr<Engine::Scene::CSubScene> pSubScene =
        PlaceSDK::FindSubScene(*m_game.GetResources().GetCommonPlace()->GetScene(), kCrashScene);
    // A common place that is not there is passed over quietly above, but one without this scene is
    // a content error and throws.
    if (!pSubScene)
        throw Engine::CException("CPartGame::AnimateCursorCrash(...) : FAILED : No sub-scene '%s' in the common place",
                                 kCrashScene);
    const double fLength = pSubScene->GetLength();
    double fTime = 0.0;
    const double fLeft = m_game.GetInput().GetFreezeTime();
    if (fFreeze * 0.5 < fLeft) {
        fTime = std::clamp(fFreeze - fLeft, 0.0, fLength);
    } else {
        // Only the first step of the second half takes the mouse position. Following the mouse
        // afterwards would drag the closing animation along with it.
        if (!m_game.GetInput().IsCrashPositionCaptured()) {
            const Engine::CMouseState& mouse = m_game.GetGameApplication()->GetInput()->GetMouse();
            m_game.GetInput().CaptureCrashPosition(mouse.m_x, mouse.m_y);
        }
        fTime = std::clamp(fLeft, 0.0, fLength);
    }
    m_game.GetInput().SetCrashTime(fTime);
    m_game.GetResources().GetCommonPlace()->SetSubSceneTimeByName(kCrashScene, fTime);
}

// True when the active puzzle uses the hidden-object panel but is not showing it at present. The
// location must not be null, as it is used untested.
bool CPartInteraction::PlaysThroughPuzzle(const CQuestLocationController* pLocation)
{
    const CRefPtr<CQuestLogicObject> pPuzzle = pLocation->GetActiveLogicObject();
    return pPuzzle && pPuzzle->UsesHoPanel() && !pPuzzle->ShowsHoPanel();
}

// Without a current location the entries are left as they came and the answer is false.
bool CPartInteraction::UpdateHoPanel(const CVector2& pointer, bool& bPress, double fGameTime, double fGameStep,
                                     std::vector<int32_t>& entries)
{
    CQuestLocationController* pLocation = m_game.GetCurrentLocation();
    if (pLocation == nullptr)
        return false;
    return pLocation->Update(fGameTime, fGameStep, false, bPress, pointer.x, pointer.y, &entries);
}

void CPartInteraction::UpdateWindowTransform()
{
    CQuestLocationController* pLocation = m_game.GetCurrentLocation();
    if (pLocation == nullptr)
        return;
    if (m_game.GetTransition().IsRunning() && pLocation->IsWindowLocation()) {
        // The tweens are turned round, so a value of 0.25 gives 0.75. The count is tested first,
        // since a change may carry fewer tweens: without a second one the value is 1, and without
        // a fourth one b follows a.
        const float a =
            m_game.GetTransition().GetTweenCount() > 1 ? 1.0f - m_game.GetTransition().GetTweenValue(1) : 1.0f;
        const float b = m_game.GetTransition().GetTweenCount() > 3 ? 1.0f - m_game.GetTransition().GetTweenValue(3) : a;
        m_game.GetNavigation().ComputeWindowTransforms(pLocation, true, a, true, b);
    } else if (m_game.IsTouchInput()) {
        // Outside a change only touch input needs the transforms worked out again; with the mouse
        // they stay as they were.
        m_game.GetNavigation().ComputeWindowTransforms(pLocation, pLocation->IsWindowLocation(), 1.0f, false, 1.0f);
    }
}

// The two results are set independently, with the exit's last. If both fades have expired in the
// same step, the exit is what is reported last.
void CPartInteraction::CheckEndTweens()
{
    if (HasExpired(m_game.GetFades().GetChapterEndFade()))
        m_game.GetProgress().SetResult(1);
    if (HasExpired(m_game.GetFades().GetExitFade()))
        m_game.GetProgress().SetResult(2);
}

// Saves only at rest: not in automatic play, not during a scene, with nothing pending in
// navigation and no character dialog live.
void CPartInteraction::CheckAutoSave()
{
    if (m_game.GetEnvironment().IsAutoPlayActive() || m_game.GetHints().IsAutoHintNow())
        return;
    if (m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->IsScenePlaying(false))
        return;
    if (m_game.GetNavigation().IsAnythingPending(false) || m_game.IsLive(m_game.GetDialogs().GetCharacter().Get()))
        return;
    // Both ends of the last change have to be ordinary locations, so stepping into or out of a
    // window does not save. A null location on either side holds the save back too.
    const auto allows = [](const CQuestLocationController* pLocation) {
        return pLocation != nullptr && !pLocation->IsWindowLocation() && !pLocation->HasLocationFlag();
    };
    if (allows(m_game.GetCurrentLocation()) && allows(m_game.GetTransition().GetPrevious()))
        SaveProgress();
}
