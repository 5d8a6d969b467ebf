// One drawn frame of the chapter: the current location (and the one being left during a change), the game part's
// playbacks, the black overlays of transitions, the HUD with the inventory bar, the dragged item, the dialogs, the
// character dialog's target, the trophy room, the tutorial overlay, the cursor's crash and the debug text overlay,
// in a fixed order.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/core/StdioFileStream.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/scene/Scene.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/BalloonFrame.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceLineBatch.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using Engine::CRefPtr;
using Engine::CString;
using Engine::Controls::CBaseControl;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CVector2;

namespace {

// Paints one frame from back to front, reading the game part's state through m_game. Render fixes
// the order and calls the helpers where their layer must cover or be covered. The steps share the
// transform and the global alpha of the graphics object, so a helper that changes one has to leave
// it fit for the next. The view kept in the spaces changes just while a window fitted like a
// mini-game is being left, between SaveView and RestoreView. A fading character's face takes a
// detour through a shared render target before it reaches the screen.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kMagenta = 0xFF00FF;

// The place object's name comes first because it is the one used in the scene; a quest object that
// has no place object is listed under its own name.
Engine::CString RendererObjectName(const CQuestObject& object)
{
    if (object.GetPlaceObject() != nullptr)
        return object.GetPlaceObject()->GetObject().GetName();
    return object.GetName();
}

// A lookup key, compared with the layer names of the common place. It has to be kept letter for
// letter, because without a match DrawCursorCrash draws nothing.
constexpr const char* kCrashLayer = "default_cutsor_crash";

// The render target and the 2D projection of its size; the back buffer's size for the default target.
void SetTargetWithProjection(Engine::Graphics::CGraphics& graphics,
                             const Engine::CRefPtr<Engine::Graphics::CRenderTarget>& pTarget)
{
    graphics.SetRenderTarget(pTarget);
    // The default target passed explicitly is treated like a null one. The projection has to
    // follow the target so that one unit stays one pixel: under a projection 1024 wide, a picture
    // of 256 units would fill just 64 pixels of a target 256 wide.
    if (pTarget && pTarget.Get() != graphics.GetDefaultRenderTarget().Get())
        graphics.SetOrtho2D(pTarget->m_nWidth, pTarget->m_nHeight, -1.0f, 1.0f);
    else
        graphics.SetOrtho2D(graphics.m_videoMode.m_nWidth, graphics.m_videoMode.m_nHeight, -1.0f, 1.0f);
}

// Ordinary transparency: the source weighted by its alpha over the target weighted by the rest. It
// is set explicitly before drawing the face and its quad, so that neither depends on the state an
// earlier draw left.
void BlendingOn(Engine::Graphics::CGraphics& graphics)
{
    graphics.gSwitch(Engine::Graphics::SWITCH_BLEND, true);
    graphics.gSetBlendFunc(Engine::Graphics::BLEND_SRC_ALPHA, Engine::Graphics::BLEND_INV_SRC_ALPHA, 0);
}

}  // namespace

void CPartRenderer::DrawDebugText(uint32_t nColour, const Engine::CString& text, float fAlpha,
                                  Engine::Graphics::CFont* pFont, int32_t nFlags, float x, float y, float fWidth,
                                  float fHeight)
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics == nullptr || pFont == nullptr)
        return;
    Engine::Graphics::CTextRenderer renderer(pGraphics);
    renderer.SetFont(Engine::CRefPtr<Engine::Graphics::CFont>(pFont));
    // Clamped first, so that an alpha outside 0 to 1 cannot spill into the colour bits. Adding 0.5
    // rounds to the nearest step: 0.75 gives 191.25, which becomes 191.
    const uint32_t nAlpha = static_cast<uint32_t>(std::clamp(fAlpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    // The mask drops whatever the colour carried in its top byte, so fAlpha alone decides. White
    // at 0.75 becomes 0xBFFFFFFF.
    renderer.m_nColor = (nAlpha << 24) | (nColour & 0xFFFFFFu);
    Engine::Graphics::DrawTextUtf8(renderer, x, y, text, fWidth, fHeight, nFlags, 0);
}

// The text's box has the back buffer's full size, whatever x and y are, and not just the space
// that remains beside them. A missing debug font is caught in DrawDebugText, which then draws
// nothing.
void CPartRenderer::DrawDebugTextLine(const Engine::CString& text, int32_t nFlags, uint32_t nColour, float fAlpha,
                                      float x, float y)
{
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    DrawDebugText(nColour, text, fAlpha, m_game.GetResources().GetDebugFont().Get(), nFlags, x, y,
                  static_cast<float>(W), static_cast<float>(H));
}

// Collects borrowed pointers to the quest objects of the current location; the chapter keeps the
// objects. Before the chapter has a location the list is empty.
std::vector<const CQuestObject*> CPartRenderer::ObjectsToLabel() const
{
    std::vector<const CQuestObject*> objects;
    if (m_game.GetCurrentLocation() == nullptr)
        return objects;
    const bool bHOWithItems = m_game.GetCurrentLocation()->IsHiddenObjectSceneWithItems();
    // Walked from the end, so the labels of objects early in the chapter's list are handed to the
    // line batch last.
    for (auto it = m_game.GetChapter().GetQuestObjects().rbegin(); it != m_game.GetChapter().GetQuestObjects().rend();
         ++it) {
        const CQuestObject* pObject = *it;
        if (pObject->GetLocation() != m_game.GetCurrentLocation())
            continue;
        // With the filter off, each object of the location stays. With it on, inactive ones go,
        // and found ones go too, but just in a hidden-object scene with items; elsewhere a found
        // object keeps its label.
        if (m_game.GetDebugAids().IsLabelFilterOn() && (!pObject->IsActive() || (bHOWithItems && pObject->IsFound())))
            continue;
        objects.push_back(pObject);
    }
    return objects;
}

void CPartRenderer::DrawObjectLabels()
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics == nullptr)
        return;
    Engine::Graphics::CDrawContext context(pGraphics);
    PlaceSDK::CLineBatch::CreateBuffer(context);
    PlaceSDK::CLineBatch lines(context);
    for (const CQuestObject* pObject : ObjectsToLabel())
        pObject->DrawDebug(lines, m_game.GetSpaces().GetView());
    // Draws what the batch still holds after the last object, while the draw context is alive.
    lines.DrawPending();
}

void CPartRenderer::DrawDebugOverlay(bool bTouch, bool bKeepBackBuffer)
{
    // Being switched on is not enough: the cheats must be active and the font loaded. This holds
    // for touch input too, where Render switches the overlay on itself.
    if (!m_game.GetDebugAids().IsOverlayShown() || !m_game.GetEnvironment().AreCheatsActive() ||
        !m_game.GetResources().GetDebugFont())
        return;
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    // Whole pixels, so that the rows do not drift onto fractions: a height of 18.75 gives steps of
    // 18.
    const float L = std::trunc(m_game.GetResources().GetDebugFont()->GetLineHeightPixels());
    // Over a kept frame the first line goes to the bottom: with H = 768 and L = 18 it lies at 750.
    // Render keeps the frame with touch input alone, and there the method returns after this line,
    // so the rows below start from the top.
    float y = bKeepBackBuffer ? static_cast<float>(H) - L : 0.0f;
    // A missing application or missing system services count as 0 bytes, so the line still
    // appears.
    const uint64_t nBytes =
        m_game.GetGameApplication() != nullptr && m_game.GetGameApplication()->GetSystemServices() != nullptr
            ? m_game.GetGameApplication()->GetSystemServices()->GetProcessMemoryUsage()
            : 0;
    // Dividing by 1048576, which is 1024 times 1024, turns bytes into megabytes: 157286400 bytes
    // print as 150.0M.
    m_pDebugTextLines->DrawDebugTextLine(
        Engine::CString::Format(
            "fps %i  %.1lfM",
            m_game.GetGameApplication() != nullptr ? m_game.GetGameApplication()->GetFramesLastSecond() : 0,
            static_cast<double>(nBytes) / 1048576.0),
        0, kWhite, 1.0f, 0.0f, y);
    y += L;
    if (bTouch)
        return;
    m_pDebugTextLines->DrawDebugTextLine(
        Engine::CString::Format("%i,%i (%i,%i-%i,%i)", m_game.GetInput().GetMousePos()[0],
                                m_game.GetInput().GetMousePos()[1], m_game.GetInput().GetMouseRect()[0],
                                m_game.GetInput().GetMouseRect()[1], m_game.GetInput().GetMouseRect()[2],
                                m_game.GetInput().GetMouseRect()[3]),
        0, kWhite, 1.0f, 0.0f, y);
    y += L;
    // The pointer as the inventory last saw it, in its own space, and the cell under it.
    const int32_t nInventoryX =
        m_game.GetWindows().GetInventory() ? m_game.GetWindows().GetInventory()->GetLastPointer().x : 0;
    const int32_t nInventoryY =
        m_game.GetWindows().GetInventory() ? m_game.GetWindows().GetInventory()->GetLastPointer().y : 0;
    // Without an inventory the cell reads -1 and the pointer 0,0, so the row keeps its shape.
    const int32_t nCell =
        m_game.GetWindows().GetInventory() ? m_game.GetWindows().GetInventory()->GetHoveredCell() : -1;
    m_pDebugTextLines->DrawDebugTextLine(Engine::CString::Format("%i,%i    %i", nInventoryX, nInventoryY, nCell), 0,
                                         kWhite, 1.0f, 0.0f, y);
    y += L;
    // The row is skipped over even when no scene plays, which keeps the names below from jumping.
    // With L = 18 the rows lie at 0, 18, 36 and 54; y then becomes 72, and the first name lands at
    // 90 because the loop adds L before drawing.
    if (m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->IsScenePlaying(true))
        m_pDebugTextLines->DrawDebugTextLine("Scene playing.", 0, kWhite, 1.0f, 0.0f, y);
    y += L;
    for (const CQuestObject* pObject : m_game.GetFrame().GetPointerList()) {
        y += L;
        m_pDebugTextLines->DrawDebugTextLine(RendererObjectName(*pObject), 0, kWhite, 0.75f, 0.0f, y);
    }
    // A second list starts again at the top for the frame's active objects, told apart from the
    // first by nFlags 2 instead of 0.
    y = 0.0f;
    for (const CQuestObject* pObject : m_game.GetFrame().GetActiveObjects()) {
        // An object whose place object has flag 8 set is listed in magenta. One without a place
        // object has no flag to ask for and stays white.
        const bool bHidden = pObject->GetPlaceObject() != nullptr && pObject->GetPlaceObject()->GetObject().HasFlag(8);
        m_pDebugTextLines->DrawDebugTextLine(RendererObjectName(*pObject), 2, bHidden ? kMagenta : kWhite, 0.75f, 0.0f,
                                             y);
        y += L;
    }
}

// The picture is drawn at the freeze position that the input keeps, not at the current pointer, so
// it stays put while the mouse goes on moving.
void CPartRenderer::DrawCursorCrash()
{
    if (!m_game.GetInput().IsCursorFrozen() || !m_game.GetResources().GetCommonPlace())
        return;
    if (PlaceSDK::CPlaceLayerInstance* pLayer = m_game.GetResources().GetCommonPlace()->GetLayer(kCrashLayer))
        m_game.GetResources().GetCommonPlace()->RenderLayer(
            *pLayer->GetLayer(), static_cast<float>(m_game.GetInput().GetFreezePos()[0]),
            static_cast<float>(m_game.GetInput().GetFreezePos()[1]), 1.0f);
}

// Copies the set of view values that RestoreView writes back. The two belong together: a value
// added to one has to be added to the other, or the fit of a window being left would stay in the
// spaces after its step.
CPartRenderer::SSavedView CPartRenderer::SaveView() const
{
    SSavedView saved;
    saved.view = m_game.GetSpaces().GetView();
    saved.window = m_game.GetSpaces().GetWindow();
    saved.touchBase = m_game.GetSpaces().GetTouchBase();
    saved.zoomedBg = m_game.GetSpaces().GetZoomedBackground();
    saved.zoomedBgInverse = m_game.GetSpaces().GetZoomedBackgroundInverse();
    saved.offset = m_game.GetSpaces().GetViewOffset();
    saved.scale = m_game.GetSpaces().GetViewScale();
    return saved;
}

void CPartRenderer::RestoreView(const SSavedView& saved)
{
    m_game.GetSpaces().SetView(saved.view);
    m_game.GetSpaces().SetWindow(saved.window);
    m_game.GetSpaces().SetTouchBase(saved.touchBase);
    // The matrix and its inverse go back in one call, so that they remain a matching pair.
    m_game.GetSpaces().SetZoomedBackground(saved.zoomedBg, saved.zoomedBgInverse);
    m_game.GetSpaces().SetViewFit(saved.offset, saved.scale);
    // The frame keeps its own copy of the view as six numbers, which has to be brought back as
    // well. The loop reads them starting at a, which ties it to a matrix that holds its six values
    // side by side in that order.
    for (int32_t i = 0; i < 6; ++i)
        m_game.GetFrame().SetViewTransformValue(i, (&m_game.GetSpaces().GetView().a)[i]);
}

// Looks for a reason to redraw and says true when it finds none: the active logic object calls
// itself a still picture, no transition or start fade runs, none of the tested dialogs is up and
// the inventory rests. Whatever new thing can move over such a puzzle has to be tested here too,
// or its old picture stays on the screen.
bool CPartRenderer::IsFrameStatic()
{
    if (m_game.GetCurrentLocation() == nullptr || m_game.GetTransition().IsRunning() ||
        m_game.GetFades().IsStartFadeOn())
        return false;
    const Engine::CRefPtr<CQuestLogicObject> pPuzzle = m_game.GetCurrentLocation()->GetActiveLogicObject();
    // A location without an active logic object is redrawn, since no object vouches for a still
    // picture.
    if (!pPuzzle || !pPuzzle->IsStillPicture())
        return false;
    if (m_game.GetDialogs().GetPause() && m_game.GetDialogs().GetPause()->IsShownInChain(true))
        return false;
    // The shared balloon is the one the classic scene's hint opens.
    if (CPartGame::IsLive(m_game.GetDialogs().GetHintBalloon().Get()) ||
        CPartGame::IsLive(m_game.GetDialogs().GetSkipConfirm().Get()) ||
        CPartGame::IsLive(m_game.GetDialogs().GetNotebook().Get()) ||
        CPartGame::IsLive(m_game.GetDialogs().GetGuide().Get()))
        return false;
    if (!m_game.GetWindows().GetInventory())
        return true;
    const CInventoryPanel& inventory = *m_game.GetWindows().GetInventory();
    // A selected item hangs on the pointer and may move at any moment, so it counts as movement
    // even while the pointer rests.
    if (inventory.GetSelected() != nullptr || inventory.HasFlyingItems() || !inventory.GetPartsInFlight().empty())
        return false;
    // An item is at rest when its zoom and slide are exactly 0. A remaining zoom of 0.01 still
    // asks for a redraw, so the end of an animation is not cut off.
    return std::none_of(inventory.GetItems().begin(), inventory.GetItems().end(),
                        [](const CInventoryPanel::SItem& item) {
                            return item.m_fZoom != 0.0f || item.m_fSlide != 0.0f ||
                                   (item.m_pObject != nullptr && item.m_pObject->IsFlying());
                        });
}

// Needs an inventory with a selected item; Render tests both before it calls.
void CPartRenderer::DrawDraggedItem(bool bTouch)
{
    CInventoryPanel& inventory = *m_game.GetWindows().GetInventory();
    CQuestObject* pItem = inventory.GetSelected();
    // A frame can be chosen for a sprite alone. An item of another kind, or one without a place
    // object, comes out of the cast as null and is drawn as it is.
    if (auto* pSprite = dynamic_cast<PlaceSDK::CPlaceSpriteInstance*>(pItem->GetPlaceObject())) {
        if (pSprite->m_pSpriteInstance != nullptr) {
            // The frame is written into the sprite instance itself, so it has to be set before
            // DrawDraggedItem draws from it. The choice depends on how many frames the sprite has
            // and on whether the item belongs to a counter.
            pSprite->m_pSpriteInstance->m_Item.m_nFrame = CInventoryPanel::GetDraggedItemFrame(
                Engine::Graphics::SpriteFrameCount(*pSprite->m_pSpriteInstance), pItem->GetCounterOwner() != nullptr);
        }
    }
    int32_t mx = 0;
    int32_t my = 0;
    m_game.GetMousePosition(mx, my);
    const float x = static_cast<float>(mx) + inventory.GetDragOffset().x;
    const float y = static_cast<float>(my) + inventory.GetDragOffset().y;
    // A mouse pointer carries the item in every case; the tests for drags, taps and the glow below
    // concern touch input.
    if (!bTouch) {
        inventory.DrawDraggedItem(x, y, m_game.GetHud().GetDragScale(), 0x44, 1.0f);
        return;
    }
    // Under a finger the item shows while it is dragged or tapped, not while the finger rests on the HUD. No puzzle
    // of this game waits for an item under the finger, so the item always has a place to go to.
    const bool bShown = !m_game.GetInput().IsPointerConsumed() || inventory.IsDragStarted();
    // A started drag shows the item even when the pointer is consumed. A mere tap shows it just
    // while the pointer is not consumed, and with neither drag nor tap nothing is drawn.
    if (!bShown || !(inventory.IsDragStarted() || inventory.IsTapped()))
        return;
    inventory.DrawDraggedItem(x, y, m_game.GetHud().GetDragScale(), 0x44, 1.0f);
    // The glow over an item that would be taken where it hangs.
    if (m_game.GetInput().GetDragFade() != 0.0f)
        inventory.DrawDraggedItem(x, y, m_game.GetHud().GetDragScale(), 0x204, m_game.GetInput().GetDragFade());
}

// Goes through the whole place instead of stopping at the first hit, so several layers that share
// the playback's name are drawn together, in index order.
void CPartRenderer::RenderPlaybackLayers(PlaceSDK::CPlaceFile& place, const Engine::CString& name, float fAlpha,
                                         float x, float y)
{
    for (int32_t i = 0; i < place.GetLayerCount(); ++i) {
        PlaceSDK::CPlaceLayer* pLayer = place.GetLayer(i);
        if (pLayer != nullptr && pLayer->GetName().Equals(name.CStr()))
            place.RenderLayer(*pLayer, x, y, fAlpha);
    }
}

// Sets the colour of the HUD dialog's control 1007 and draws nothing itself. Render calls it while
// the location being left is drawn, ahead of the HUD steps, so the new alpha already counts in
// this frame.
void CPartRenderer::FadeBackButton(float t)
{
    if (!m_game.GetHud().GetHudDialog())
        return;
    CBaseControl* pBack = m_game.GetHud().GetHudDialog()->FindChild(1007).Get();
    if (pBack == nullptr)
        return;
    const bool bBefore = m_game.GetTransition().WasBackButtonShown();
    const bool bNow = m_game.GetTransition().IsBackButtonShown();
    const CQuestObject* pButton = m_game.GetTransition().GetBackButton();
    // The button must belong to the location now current. A button of some other location leaves
    // the colour as it is.
    if (pButton != nullptr && pButton->GetLocation() == m_game.GetCurrentLocation()) {
        // The transition's t runs from 1 to 0: a button that comes fades in, one that goes fades out.
        const float fAlpha = !bBefore && bNow ? 1.0f - t : (bBefore && !bNow ? t : 1.0f);
        // At t = 0.25 a button that comes has alpha 0.75 and one that goes has 0.25. Shown on both
        // sides of the change, or on neither, it gets 1.
        pBack->m_Color = Engine::CColor{1.0f, 1.0f, 1.0f, fAlpha};
    } else if (pButton == nullptr && bBefore) {
        // The new location has no button, so the old one fades out with t. If there was none
        // before either, the colour is not touched.
        pBack->m_Color = Engine::CColor{1.0f, 1.0f, 1.0f, t};
    }
}

// Draws the guide and then its picture over it. With a mouse, both wait until the character's
// dimming has gone back to exactly 0; with touch input they show regardless, and the guide gets no
// black beneath it.
void CPartRenderer::DrawFadingDialogs()
{
    const bool bTouch = m_game.GetGameApplication()->IsTouchInputEnabled();
    if (!CPartGame::IsLive(m_game.GetDialogs().GetGuide().Get()) ||
        !(m_game.GetFrame().GetCharacterDim() == 0.0f || bTouch))
        return;
    const float fBlackMax = static_cast<float>(m_game.GetSetting("render_black_max_alpha"));
    // The hidden level falls as the guide appears, hence the 1 minus: with a maximum of 0.6 and a
    // level of 0.25 the black is 0.75 * 0.6 = 0.45.
    if (!bTouch)
        m_game.GetGameApplication()->DrawBlackOverlay((1.0f - m_game.GetDialogs().GetGuide()->GetHiddenLevel()) *
                                                      fBlackMax);
    m_game.DrawControl(m_game.GetDialogs().GetGuide().Get());
    if (CPartGame::IsLive(m_game.GetDialogs().GetGuidePicture().Get())) {
        // The picture's alpha rises as it appears, so it is used directly. This black lies over
        // the guide and darkens it while the picture is up.
        m_game.GetGameApplication()->DrawBlackOverlay(m_game.GetDialogs().GetGuidePicture()->GetAlpha() * fBlackMax);
        m_game.DrawControl(m_game.GetDialogs().GetGuidePicture().Get());
    }
}

void CPartRenderer::DrawWorkspaceBars(PlaceSDK::CPlaceFile& place)
{
    Engine::IGameGraphics* pDraw =
        m_game.GetGameApplication() != nullptr ? m_game.GetGameApplication()->GetGameGraphics() : nullptr;
    if (pDraw == nullptr)
        return;
    // The place is expected to have a layer "bg" with an object "workspace" in it; the object's
    // size and scale give the area to measure.
    const PlaceSDK::CPlaceLayer& layer = *place.GetLayer("bg")->GetLayer();
    const PlaceSDK::CPlaceTransform& t = place.GetObject(layer, "workspace")->GetObject().GetTransform();
    // Half the scaled size is the workspace's centre when counted from its corner, and the area
    // that stays free is 1024 by 768 around it. A workspace of 1366 by 768 gives cx = 683 and cy =
    // 384, so the area runs from 171, 0 to 1195, 768 before the view is applied.
    const int32_t cx = static_cast<int32_t>(t.size.x * t.scale.x) / 2;
    const int32_t cy = static_cast<int32_t>(t.size.y * t.scale.y) / 2;
    const CVector2 topLeft =
        m_game.GetSpaces().GetView().TransformPoint({static_cast<float>(cx - 512), static_cast<float>(cy - 384)});
    const CVector2 bottomRight =
        m_game.GetSpaces().GetView().TransformPoint({static_cast<float>(cx + 512), static_cast<float>(cy + 384)});
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    const float fW = static_cast<float>(W);
    const float fH = static_cast<float>(H);
    const uint32_t nColour = Engine::CColor::Pack(Engine::CColor{1.0f, 1.0f, 1.0f, 0.25f});
    // A quarter opaque, so the scene still shows through. The side bars take the full height and
    // the top and bottom bars the full width, so where two meet the corner is covered twice.
    pDraw->SetIdentityViewTransform();
    // A bar is drawn just where the area begins inside the screen. A left edge at or beyond the
    // border leaves nothing to mark.
    if (topLeft.x > 0.0f)
        pDraw->FillRect(0.0f, 0.0f, topLeft.x, fH, nColour);
    if (topLeft.y > 0.0f)
        pDraw->FillRect(0.0f, 0.0f, fW, topLeft.y, nColour);
    // The extra 1 takes the bar one pixel past the screen's edge: with fW = 1366 and the area
    // ending at 1195 it is 172 wide. An area that ends exactly at the edge still passes the test.
    if (fW >= bottomRight.x)
        pDraw->FillRect(bottomRight.x, 0.0f, fW - bottomRight.x + 1.0f, fH, nColour);
    if (fH >= bottomRight.y)
        pDraw->FillRect(0.0f, bottomRight.y, fW, fH - bottomRight.y + 1.0f, nColour);
    // Pairs with the identity set above. The corners had already gone through the view, and
    // drawing them under it again would have moved them twice.
    pDraw->RestoreViewTransform();
}

// Draws the room, its dialog over it, and then the smaller dialogs over both. The room and its
// controls fade together through the global alpha, which goes back to 1 at the end along with the
// transform found on entry.
void CPartRenderer::DrawTrophyRoom()
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics == nullptr || !m_game.GetHud().GetTrophyRoomDialog())
        return;
    // Kept because the room is drawn in its own fit and the dialog under the identity, while the
    // steps after this one expect the transform they had before.
    const CMatrix23 entry = pGraphics->GetTransform();
    const float fRoomAlpha = std::clamp(m_game.GetHud().GetTrophyRoomDialog()->GetAlpha(), 0.0f, 1.0f);
    pGraphics->SetGlobalAlpha(fRoomAlpha);
    // The room is drawn through its own fit onto the screen.
    m_game.ApplyTransform(m_game.GetSpaces().GetTrophyRoom());
    if (m_game.GetHud().GetTrophyRoom())
        m_game.GetHud().GetTrophyRoom()->Render(fRoomAlpha, m_game.GetSpaces().GetTrophyRoom());
    m_game.ApplyTransform(entry);
    m_game.ApplyTransform(CMatrix23::Identity());
    // The dialog leaves the room's fit behind, so its controls are not scaled with the room. The
    // coins come after it, to lie over the area of control 2007 that they are fitted into.
    m_game.DrawControl(m_game.GetHud().GetTrophyRoomDialog().Get());
    if (CBaseControl* pCoins = m_game.GetHud().GetTrophyRoomDialog()->FindChild(2007).Get();
        pCoins != nullptr && m_game.GetHud().GetTrophyRoom()) {
        const Engine::Geometry::CIntRect rect = pCoins->GetScreenOffset();
        m_game.GetHud().GetTrophyRoom()->DrawCoins(fRoomAlpha, rect.left, rect.top, rect.right, rect.bottom);
    }
    // Fades control 2006 against the sub-dialog that is up: an alpha of 0.75 leaves it 0.25. If
    // several are shown, the last in the list decides; if none is, it stays at 1.
    float fAlpha = 1.0f;
    for (CMenuDialog* pSub : {m_game.GetHud().GetTrophyBuyDialog().Get(), m_game.GetHud().GetTrophyErrorDialog().Get(),
                              m_game.GetHud().GetAchievementsDialog().Get()}) {
        if (pSub != nullptr && pSub->IsShown()) {
            m_game.DrawControl(pSub);
            fAlpha = 1.0f - pSub->GetAlpha();
        }
    }
    // Written after the room's dialog has been drawn, so the new alpha shows from the next drawing
    // on.
    if (CBaseControl* pChild = m_game.GetHud().GetTrophyRoomDialog()->FindChild(2006).Get())
        pChild->m_Color.a = fAlpha;
    if (m_game.GetHud().GetAchievementViewDialog() && m_game.GetHud().GetAchievementViewDialog()->IsShown())
        m_game.DrawControl(m_game.GetHud().GetAchievementViewDialog().Get());
    m_game.ApplyTransform(entry);
    pGraphics->SetGlobalAlpha(1.0f);
}

// Steps 1 to 6 clear the screen and settle what the frame is made of, 7 to 17 paint the world with
// its HUD, and 18 to 30 paint what lies over it, even when the trophy room hides the world. The
// order of calls is the order of covering, so moving a step changes what hides what. Without a
// graphics object nothing is drawn.
void CPartRenderer::Render()
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics == nullptr)
        return;
    const CMatrix23 entry = pGraphics->GetTransform();

    // 1. The trophy room.
    const bool bRoomShown = m_game.GetHud().GetTrophyRoomDialog() && m_game.GetHud().GetTrophyRoomDialog()->IsShown();
    // Asked of a shown room alone. A hidden room gives false for both values, and step 7 then
    // draws the world as usual.
    const bool bSeeThrough = bRoomShown && m_game.GetHud().GetTrophyRoomDialog()->IsSeeThrough();

    // 2. Clear, unless a still puzzle keeps the last frame (touch input only).
    const bool bTouch = m_game.GetGameApplication()->IsTouchInputEnabled();
    bool bKeepBackBuffer = false;
    if (bTouch) {
        bKeepBackBuffer =
            m_game.GetHud().KeepsBackBuffer(IsFrameStatic(), m_game.GetGameApplication()->HasFocusChanged());
    }
    // Without touch input the flag stays false, so the screen is cleared in each such frame and
    // nothing drawn earlier remains.
    if (!bKeepBackBuffer)
        pGraphics->ClearScreen(0xFF000000u);

    // 3. The base view: while a window's background zooms, the view scales about the zoom point of the location
    // being left first.
    CMatrix23 baseView = m_game.GetSpaces().GetView();
    // Read without asking whether the transition is live, unlike pSource below; here it takes part
    // in the zoom of the base view and nothing else.
    const CQuestLocationController* pLeft = m_game.GetTransition().GetSource();
    if (m_game.GetTransition().IsRunning() && pLeft != nullptr && pLeft->GetBackgroundPlace())
        baseView = CMatrix23::Multiply(
            m_game.GetSpaces().GetView(),
            m_game.GetNavigation().GetWindowZoomMatrix(pLeft->GetZoomPoint(0), pLeft->GetZoomPoint(1), false));
    // The zoom goes into the drawing transform and not into the spaces. It thus reaches the
    // current location and the playbacks, and ends where a later step applies the spaces' view.
    m_game.ApplyTransform(baseView);

    // 4. What the frame is made of.
    const bool bTransitionLive = m_game.IsTransitionLive();
    // Null unless a change is being shown, so the tests of pSource below also tell whether there
    // is a location to fade out.
    CQuestLocationController* pSource = bTransitionLive ? m_game.GetTransition().GetSource() : nullptr;
    CQuestLocationController* pCurrent = m_game.GetCurrentLocation();
    const bool bSimpleFade = pCurrent != nullptr && pCurrent->IsSimpleCrossFade();
    // A window closes when the location now current is the very place that the one being left had
    // as its background; opening is the mirror case. The place itself must exist, since two
    // missing places would compare equal. A simple cross-fade counts as neither.
    const bool bClosingWindow = pSource != nullptr && pCurrent != nullptr && !bSimpleFade &&
                                pSource->GetBackgroundPlace().Get() == pCurrent->GetPlace().Get() &&
                                pCurrent->GetPlace();
    const bool bOpeningWindow = pSource != nullptr && pCurrent != nullptr && !bSimpleFade &&
                                pCurrent->GetBackgroundPlace().Get() == pSource->GetPlace().Get() &&
                                pSource->GetPlace();
    const bool bSmall = m_game.GetGameApplication()->IsDeviceSmall();
    const bool bLarge = m_game.GetGameApplication()->IsDeviceLarge();
    // The small screens' panel: while it is up the HUD is drawn under the scene's own objects at its level v, and
    // over the scene at 1 - v.
    float v = 0.0f;
    bool bPanelZoom = false;
    // At v = 0.25 the HUD lies under the scene's objects at 0.25 and over them at 0.75. At v = 1
    // the upper pass would be invisible, so the steps below leave it out.
    m_game.GetHudLayout().GetHoPanelLevel(v, bPanelZoom);
    const bool bHudShown = m_game.IsHudShown();

    // 5. The pointer shows while something waits for the player, and otherwise with the HUD.
    m_game.GetGameApplication()->SetCursorShown(m_game.IsBusy() || bHudShown ? 1 : 0);

    // 6. The HUD's alpha while the inventory slides.
    const float fHudAlpha = m_game.GetWindows().GetInventory() && m_game.GetWindows().GetInventory()->IsListActive()
                                ? 1.0f - Engine::EaseInOutQuad(m_game.GetWindows().GetInventory()->GetListAlpha())
                                : -1.0f;
    // Runs from 1 to 0 during the change, so what arrives is drawn with 1 - t and what leaves with
    // t.
    const float t = m_game.GetTransition().GetTweenValue(1);
    const float fWindowFade = m_game.GetTransition().GetTweenCount() > 2 ? m_game.GetTransition().GetTweenValue(3) : t;

    // 7. A room that hides the world skips it, the HUD and the effects.
    if (!(bRoomShown && !bSeeThrough)) {
        // 8. The current location; before the chapter start there is none, and nothing of it is drawn.
        if (pCurrent != nullptr) {
            // Any dimming by the character dialog selects the zoomed drawing, whatever the
            // transition does. Otherwise the current location is left out while the one being left
            // is opaque, because that one is painted over it.
            if (m_game.GetFrame().GetCharacterDim() > 0.0f) {
                pCurrent->RenderZoomed(1.0f, m_game.GetFrame().IsCustomRender());
            } else if (!m_game.GetTransition().IsPreviousOpaque()) {
                if (bPanelZoom) {
                    // The background, the HUD at the panel's level, then the location's own objects over it.
                    const bool bOpening = bTransitionLive && bOpeningWindow;
                    pCurrent->Render(1.0f, 1.0f, false, true, false, m_game.GetFrame().IsCustomRender(),
                                     bKeepBackBuffer);
                    // The base view may carry the zoom of a window's background, which the spaces
                    // do not hold. It is therefore kept here and put back after the HUD, so the
                    // objects line up with the background drawn before.
                    const CMatrix23 held = pGraphics->GetTransform();
                    // While a window opens the HUD below it stays at full level; otherwise it
                    // follows the panel's v.
                    DrawHudLayer(bOpening ? 1.0f : v, fHudAlpha);
                    m_game.ApplyTransform(held);
                    // The second pass adds the objects over the HUD. In an opening window they
                    // fade in: at t = 0.25 they are drawn at 0.75.
                    pCurrent->Render(bOpening ? 1.0f - t : 1.0f, 1.0f, true, false, true,
                                     m_game.GetFrame().IsCustomRender(), bKeepBackBuffer);
                    DrawHudDialogs(bSmall, false);
                } else if (bTransitionLive && bOpeningWindow) {
                    // A window location can have a fade tween of its own, so that it appears at
                    // another pace than the change; the rest follow t. With w = 0.25 the window
                    // stands at 0.75.
                    const float w =
                        pCurrent->IsWindowLocation() && m_game.GetTransition().GetTweenCount() > 2 ? fWindowFade : t;
                    pCurrent->Render(1.0f - w, 1.0f, false, false, true, m_game.GetFrame().IsCustomRender(),
                                     bKeepBackBuffer);
                } else {
                    // The plain case: the location is drawn at full strength, and a change shows
                    // through the location being left, which fades out over it.
                    pCurrent->Render(1.0f, 1.0f, false, false, true, m_game.GetFrame().IsCustomRender(),
                                     bKeepBackBuffer);
                }
            }
        }

        // 9. The game part's own playbacks.
        if (m_game.GetWindows().GetScenePlayer() && m_game.GetWindows().GetScenePlayer()->IsScenePlaying(true)) {
            for (int32_t i = 0; i < m_game.GetWindows().GetScenePlayer()->GetPlaybackCount(); ++i) {
                Engine::CRefPtr<CScenePlayback> pPlayback = m_game.GetWindows().GetScenePlayer()->GetPlayback(i);
                const float fFactor = pPlayback->GetFadeFactor();
                // The playback does not keep its place alive. The lock holds it while its layers
                // are drawn, and a playback whose place is gone, or whose fade factor is 0, is
                // passed over.
                Engine::CRefPtr<PlaceSDK::CPlaceFile> pPlace = pPlayback->GetPlaceFile().Lock();
                if (fFactor != 0.0f && pPlace)
                    RenderPlaybackLayers(*pPlace, pPlayback->GetName(), fFactor, 0.0f, 0.0f);
            }
        }

        // 10. The location being left; before the chapter start there is no change to show either.
        if (pSource != nullptr && pCurrent != nullptr) {
            // Handed to ComputeWindowTransforms next to t, so the window's fit and its fade can
            // run at different paces.
            const float t2 = fWindowFade;
            if (CPartNavigation::IsShownLikeMiniGame(*pSource)) {
                // A window fitted like a mini-game fades out in its own fit.
                const SSavedView saved = SaveView();
                m_game.GetNavigation().ComputeWindowTransforms(pSource, true, t, false, t2);
                m_game.ApplyTransform(m_game.GetSpaces().GetView());
                FadeBackButton(t);
                // An opaque location being left does not fade by itself. It keeps alpha 1, and the
                // black overlay of the change darkens it.
                if (m_game.GetTransition().IsPreviousOpaque()) {
                    pSource->Render(1.0f, 1.0f, bClosingWindow, bOpeningWindow, true,
                                    m_game.GetFrame().IsCustomRender(), false);
                } else if (bPanelZoom) {
                    // The same order as for the current location: the HUD at the panel's level,
                    // then the window's objects over it in the transform held here.
                    const CMatrix23 held = pGraphics->GetTransform();
                    DrawHudLayer(v, fHudAlpha);
                    m_game.ApplyTransform(held);
                    // The window gets its fade from t, so the level the HUD was drawn with must
                    // not be multiplied into it.
                    pGraphics->SetGlobalAlpha(1.0f);
                    pSource->Render(t, t, bClosingWindow, bOpeningWindow, true, m_game.GetFrame().IsCustomRender(),
                                    false);
                    DrawHudDialogs(bSmall, false);
                } else {
                    const float w =
                        pSource->IsWindowLocation() && m_game.GetTransition().GetTweenCount() > 2 ? fWindowFade : t;
                    pSource->Render(w, w, bClosingWindow, bOpeningWindow, true, m_game.GetFrame().IsCustomRender(),
                                    false);
                }
                m_game.ApplyTransform(m_game.GetSpaces().GetView());
                // From here on the spaces and the frame's six view values describe the current
                // location again.
                RestoreView(saved);
            } else {
                CMatrix23 matrix = m_game.GetTransition().GetLocationMatrix();
                if (m_game.GetTransition().IsZoom()) {
                    // The tween makes the picture grow from its normal size: a value of 0.5 with a
                    // setting of 1 gives z = 1.5.
                    const float z = 1.0f + m_game.GetTransition().GetTweenValue(0) *
                                               static_cast<float>(m_game.GetSetting("location_zoom_multiply"));
                    CMatrix23 zoom;
                    zoom.a = zoom.d = z;
                    const Engine::Geometry::CVector2& offset = m_game.GetTransition().GetZoomOffset();
                    // Moves the picture so that the zoom offset stays in place while the rest
                    // grows around it. With z = 1.5 and an offset of 400, tx is 400 - 600 = -200,
                    // and the point 400 maps to 600 - 200 = 400.
                    zoom.tx = offset.x - z * offset.x;
                    zoom.ty = offset.y - z * offset.y;
                    matrix = CMatrix23::Multiply(m_game.GetTransition().GetLocationMatrix(), zoom);
                }
                m_game.ApplyTransform(matrix);
                FadeBackButton(t);
                // The location being left fades with t. An opaque one holds full strength until
                // the black has covered it.
                const float a = m_game.GetTransition().IsPreviousOpaque() ? 1.0f : t;
                pSource->Render(a, a, bClosingWindow, bOpeningWindow, true, m_game.GetFrame().IsCustomRender(), false);
                m_game.ApplyTransform(m_game.GetSpaces().GetView());
            }
        }

        // 11. The tutorial's balloon below the HUD.
        bool bTutorialAboveHud = false;
        // Asked once, and the answer serves two places: the balloon is drawn here or after the HUD
        // buttons, not in both.
        const bool bTutorialOverlay = GetTutorialOverlay(bTutorialAboveHud);
        if (bTutorialOverlay && !bTutorialAboveHud) {
            m_game.ApplyTransform(CMatrix23::Identity());
            DrawTutorialOverlay();
            m_game.ApplyTransform(m_game.GetSpaces().GetView());
        }

        // 12. The early black overlays: the change's own black and its end fade, under the HUD.
        if (!m_game.GetTransition().IsHudOverlay()) {
            // The black thickens as t falls: at t = 0.25 it stands at 0.75. IsHudOverlay chooses
            // between this spot and the later one over the HUD, so a change is darkened once.
            if (bTransitionLive &&
                (m_game.GetTransition().IsPreviousOpaque() || m_game.GetTransition().IsBlackOverlay()))
                m_game.GetGameApplication()->DrawBlackOverlay(1.0f - t);
            DrawEndFade();
        }

        // 13. The workspace bars (debug).
        if (m_game.GetDebugAids().AreWorkspaceBarsShown() && pCurrent != nullptr && pCurrent->GetPlace())
            DrawWorkspaceBars(*pCurrent->GetPlace());

        // 14. The combine panel (or the button it slides out of) lies under the HUD bar.
        m_game.GetDialogSteps().ActivateCombineWindow(bHudShown);

        // 15. The HUD bar.
        m_game.ApplyTransform(m_game.GetSpaces().GetHud());
        if (bHudShown && m_game.GetHud().GetHudDialog()) {
            // Taken ahead of the panel test, so this control is drawn whichever way the HUD is
            // split, and the bar comes to lie over it.
            if (CBaseControl* pCombine = m_game.GetHud().GetHudDialog()->FindChild(1012).Get()) {
                // A negative fHudAlpha means that the inventory is not sliding, so the control is
                // fully opaque; otherwise it fades with the slide.
                pCombine->m_Color = Engine::CColor{1.0f, 1.0f, 1.0f, fHudAlpha >= 0.0f ? fHudAlpha : 1.0f};
                m_game.DrawControl(pCombine);
            }
            if (!bPanelZoom) {
                DrawHudBar();
                CMatrix23 top;
                // The inventory's top part shifts by the coin board's offset in height alone, and
                // the new matrix replaces the HUD's fit for it.
                top.ty = static_cast<float>(m_game.GetHudControls().GetCoinBoardOffset());
                m_game.ApplyTransform(top);
                if (m_game.GetWindows().GetInventory()) {
                    // The counter's text must be there to measure.
                    m_game.GetWindows().GetInventory()->MeasureCoinCounter();
                    m_game.GetWindows().GetInventory()->DrawTop(true, true, {0.0f, 0.0f});
                }
                DrawCoinCount();
                m_game.ApplyTransform(CMatrix23::Identity());
                m_game.DrawControl(m_game.GetHud().GetHudDialog()->FindChild(1013).Get());
                m_game.ApplyTransform(m_game.GetSpaces().GetHud());
            } else {
                // The part of the HUD that lies over the scene gets what the lower pass left: at v
                // = 0.25 the bar is drawn here at 0.75.
                pGraphics->SetGlobalAlpha(1.0f - v);
                if (v != 1.0f)
                    DrawHudBar();
                pGraphics->SetGlobalAlpha(1.0f);
            }
        }

        // 16. The HUD dialog.
        m_game.ApplyTransform(entry);
        if (bHudShown && !(bPanelZoom && v == 1.0f)) {
            if (bPanelZoom)
                pGraphics->SetGlobalAlpha(1.0f - v);
            // Small devices alone treat an active list as sliding; elsewhere the HUD dialog is
            // drawn in its normal way.
            const bool bSliding =
                bSmall && m_game.GetWindows().GetInventory() && m_game.GetWindows().GetInventory()->IsListActive();
            DrawHudDialog(bSmall, bSliding, bTransitionLive, bOpeningWindow, fHudAlpha);
            pGraphics->SetGlobalAlpha(1.0f);
        }

        // 17. Effects and the HUD buttons.
        m_game.ApplyTransform(m_game.GetSpaces().GetView());
        // Created effects are drawn in the scene's view, so they keep to the objects they belong
        // to and not to the HUD around them.
        if (m_game.GetResources().GetCreatedEffects())
            m_game.GetResources().GetCreatedEffects()->RenderAll();
        m_game.ApplyTransform(entry);
        if (bHudShown && m_game.GetHud().GetHudDialog() && !(bPanelZoom && v == 1.0f)) {
            if (bPanelZoom)
                pGraphics->SetGlobalAlpha(1.0f - v);
            m_game.DrawControl(m_game.GetHud().GetHudDialog()->FindChild(1006).Get());
            // Set anew, so that the buttons start from the panel's level whatever drawing control
            // 1006 left behind.
            if (bPanelZoom)
                pGraphics->SetGlobalAlpha(1.0f - v);
            DrawHudButtons();
            pGraphics->SetGlobalAlpha(1.0f);
        }
        // The shared balloon of the one-time hints (the classic hidden-object hint among them).
        m_game.DrawControl(m_game.GetDialogs().GetHintBalloon().Get());
        // The later of the balloon's two places, for a target that lies in the HUD.
        if (bTutorialOverlay && bTutorialAboveHud)
            DrawTutorialOverlay();
        // The inventory's pictures flying in, over the scene and the HUD, fading with the panel while it slides
        // away during a change of location.
        if (m_game.GetWindows().GetInventory()) {
            const bool bFading = bTransitionLive && m_game.GetWindows().GetInventory()->IsListActive();
            // During a sliding change a list alpha of 0.25 leaves the flying pictures at 0.75. The
            // clamp keeps a value outside 0 to 1 from reaching the graphics.
            pGraphics->SetGlobalAlpha(
                std::clamp(bFading ? 1.0f - m_game.GetWindows().GetInventory()->GetListAlpha() : 1.0f, 0.0f, 1.0f));
            m_game.ApplyTransform(CMatrix23::Identity());
            Engine::Graphics::CDrawContext context(pGraphics);
            m_game.GetWindows().GetInventory()->DrawFlyingItems(context);
            // The pictures must reach the screen before the transform and the alpha change below,
            // or they would be drawn with the values of the next step.
            context.Flush();
            m_game.ApplyTransform(entry);
            pGraphics->SetGlobalAlpha(1.0f);
        }
        // A remaining dim is enough, so this step also runs after the dialog has stopped being
        // live and until the scene is bright again.
        if (CPartGame::IsLive(m_game.GetDialogs().GetCharacter().Get()) || m_game.GetFrame().GetCharacterDim() > 0.0f)
            DrawCharacterDialog();
        m_game.DrawControl(m_game.GetDialogs().GetLocationComplete().Get());
        m_game.DrawControl(m_game.GetDialogs().GetHiddenResult().Get());
        m_game.ApplyTransform(m_game.GetSpaces().GetView());
        if (m_game.GetResources().GetCreatedEffects())
            m_game.GetResources().GetCreatedEffects()->RenderAll();
        m_game.ApplyTransform(entry);
        // These effects are drawn under the entry transform, so they do not move with the scene's
        // view.
        if (m_game.GetResources().GetCreatedAbsEffects())
            m_game.GetResources().GetCreatedAbsEffects()->RenderAll();
    }

    // 18. Back to the entry transform.
    m_game.ApplyTransform(entry);
    // Done outside the block above, so the steps from here on start from the same state whether
    // the world was drawn or hidden by the trophy room.
    pGraphics->SetGlobalAlpha(1.0f);

    // 19. The inventory; on the touch profiles its dialogs keep out of an achievements dialog's way.
    if (bHudShown) {
        const bool bSliding =
            bSmall && m_game.GetWindows().GetInventory() && m_game.GetWindows().GetInventory()->IsListActive();
        if (!bPanelZoom) {
            if (!((bSmall || bLarge) && IsAchievementDialogUp()))
                DrawInventory(bSmall, bSliding);
            DrawHudDialogs(bSmall, bSliding);
        } else {
            // The upper pass again: the inventory fades by 1 - v with the rest of the HUD, and is
            // left out once the panel is fully up.
            pGraphics->SetGlobalAlpha(1.0f - v);
            if (v != 1.0f)
                DrawInventory(bSmall, bSliding);
            pGraphics->SetGlobalAlpha(1.0f);
        }
    }

    // 20. The late black overlays: the same over the HUD and the inventory, still under the dialogs.
    if (m_game.GetTransition().IsHudOverlay()) {
        // Here the change must ask for black itself; an opaque location being left is not enough,
        // as it is for the overlay under the HUD.
        if (bTransitionLive && m_game.GetTransition().IsBlackOverlay())
            m_game.GetGameApplication()->DrawBlackOverlay(1.0f - t);
        DrawEndFade();
    }

    // 21. The dragged item.
    if (m_game.GetWindows().GetInventory() && m_game.GetWindows().GetInventory()->GetSelected() != nullptr &&
        !(pCurrent != nullptr && pCurrent->HasFlaggedScene()) && m_game.GetFrame().GetMiniGameReturn() == nullptr)
        DrawDraggedItem(bTouch);

    // 22-24. The books and the modal dialogs over everything, darkened beneath.
    const float fBlackMax = static_cast<float>(m_game.GetSetting("render_black_max_alpha"));
    // The notebook waits until the character's dimming is back at exactly 0, so that its own black
    // is not laid over an already dimmed scene.
    if (CPartGame::IsLive(m_game.GetDialogs().GetNotebook().Get()) && m_game.GetFrame().GetCharacterDim() == 0.0f) {
        m_game.GetGameApplication()->DrawBlackOverlay((1.0f - m_game.GetDialogs().GetNotebook()->GetHiddenLevel()) *
                                                      fBlackMax);
        m_game.DrawControl(m_game.GetDialogs().GetNotebook().Get());
    }
    // The guide's place depends on the input: with a mouse it lies under the skip confirmation and
    // the pause dialog, with touch input it is drawn after them and covers them.
    if (!bTouch)
        DrawFadingDialogs();
    m_game.DrawControl(m_game.GetDialogs().GetSkipConfirm().Get());
    if (CPartGame::IsLive(m_game.GetDialogs().GetPause().Get()) &&
        m_game.GetDialogs().GetPause()->IsShownInChain(true)) {
        // The pause dialog's black follows its alpha, so the scene darkens and brightens in step
        // with it.
        m_game.GetGameApplication()->DrawBlackOverlay(m_game.GetDialogs().GetPause()->GetAlpha() * fBlackMax);
        m_game.DrawControl(m_game.GetDialogs().GetPause().Get());
    }
    if (bTouch)
        DrawFadingDialogs();

    // 25. The game's own cursor: the crash of a frozen pointer.
    if (!m_game.IsBusy())
        DrawCursorCrash();

    // 26. The trophy room.
    if (bRoomShown)
        DrawTrophyRoom();

    // 27. The achievement notices; while a mini-game runs over the game part they stand over it instead
    // (DrawOverlay).
    if (!IsMiniGameOpen())
        DrawNotices();

    // 28. The black overlays of the chapter's start and end.
    if (m_game.GetFades().IsStartFadeOn())
        m_game.GetGameApplication()->DrawBlackOverlay(m_game.GetFades().GetStartFadeAlpha());
    // The two fades are tested apart, so if both are alive their black adds up. The cast is there
    // because the loop's pointer is const while GetValue is not.
    for (const auto* pFade : {m_game.GetFades().GetChapterEndFade().Get(), m_game.GetFades().GetExitFade().Get()})
        if (pFade != nullptr && pFade->IsAlive())
            m_game.GetGameApplication()->DrawBlackOverlay(
                const_cast<Engine::CTweenFloatAccelDecel*>(pFade)->GetValue());

    // 29. The object labels of the debug view.
    if (m_game.GetDebugAids().AreObjectLabelsShown())
        DrawObjectLabels();

    // 30. The debug overlay; touch input always shows its frame rate.
    if (bTouch)
        m_game.GetDebugAids().ShowOverlay();
    if (m_game.GetDebugAids().IsOverlayShown())
        DrawDebugOverlay(bTouch, bKeepBackBuffer);
    // The caller finds the transform as it was before the frame.
    m_game.ApplyTransform(entry);
}

// Called from the overlay step under the HUD and from the one over it. The two exclude each other
// through IsHudOverlay, so the fade darkens a frame at most once. A fade that is missing or no
// longer alive draws nothing.
void CPartRenderer::DrawEndFade()
{
    Engine::CTweenFloatAccelDecel* pFade = m_game.GetFades().GetEndFade().Get();
    if (pFade != nullptr && pFade->IsAlive())
        m_game.GetGameApplication()->DrawBlackOverlay(pFade->GetValue());
}

// Draws the notices without asking for an open mini-game. Render leaves them out in that case, so
// whoever draws over the mini-game has to call this for them to be seen.
void CPartRenderer::DrawOverlay() { DrawNotices(); }

// Without an application no mini-game can be open, and Render then draws the notices itself.
bool CPartRenderer::IsMiniGameOpen() const
{
    return m_game.GetGameApplication() != nullptr && m_game.GetGameApplication()->GetCurrentMiniGame();
}

// The view has to be alive as well as present; one that has ended shows no more notices.
void CPartRenderer::DrawNotices()
{
    if (m_game.GetHud().GetAchievementsView() && m_game.GetHud().GetAchievementsView()->IsAlive())
        m_game.GetHud().GetAchievementsView()->DrawNotices();
}

// Draws the dialog, then the avatar's layer at the screen position of its control 1006. The
// avatar's name is a layer name in the common place: an empty name, a missing place or an unknown
// layer leaves the dialog without a face.
void CPartRenderer::DrawCharacterDialog()
{
    m_game.DrawControl(m_game.GetDialogs().GetCharacter().Get());
    PlaceSDK::CPlaceLayerInstance* pFace =
        m_game.GetMessages().GetAvatarName().IsEmpty() || !m_game.GetResources().GetCommonPlace()
            ? nullptr
            : m_game.GetResources().GetCommonPlace()->FindLayer(m_game.GetMessages().GetAvatarName().CStr());
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pFace == nullptr || !m_game.GetDialogs().GetCharacter() || pGraphics == nullptr)
        return;
    CBaseControl* pFrame = m_game.GetDialogs().GetCharacter()->FindChild(1006).Get();
    if (pFrame == nullptr)
        return;
    const Engine::Geometry::CIntRect position = pFrame->GetScreenOffset();
    PlaceSDK::CPlaceLayer& layer = *pFace->GetLayer();
    // The mouth moves with the voice.
    if (PlaceSDK::CPlaceObjectInstance* pLips = pFace->FindObject("lips")) {
        PlaceSDK::CPlaceObject& lips = pLips->GetObject();
        // The hidden flag is cleared so that the alpha alone decides how far the lips show. The
        // alpha goes to the children of a group; lips of another kind are just made visible.
        lips.SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, false);
        if (auto* pGroup = Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(&lips))
            for (PlaceSDK::CPlaceObject* pChild : pGroup->GetChildren()) {
                Engine::CColor colour = pChild->GetColor();
                // Written anew at each drawing, so the mouth follows the current lips value: 0
                // makes the children transparent, 1 opaque.
                colour.a = m_game.GetMessages().GetLips();
                pChild->SetColor(colour);
            }
    }
    // The face uses the square of this alpha, so it trails the dialog while it appears: at 0.5 it
    // has 0.25. At exactly 1 the square is 1 as well, and the layer can go straight to the screen.
    const float a = m_game.GetDialogs().GetCharacter()->GetAlpha();
    if (a == 1.0f) {
        m_game.GetResources().GetCommonPlace()->RenderLayer(layer, static_cast<float>(position.left),
                                                            static_cast<float>(position.top), a * a);
        return;
    }
    // A fading face goes through the shared target, so that its overlapping parts fade as one picture.
    Engine::CRefPtr<Engine::CReferenced> pShared = m_game.GetGameApplication()->GetSharedObject();
    // The shared object may be of another kind, hence the cast. Without a render target there is
    // no face while it fades, though at full alpha it still shows.
    auto* pTarget = dynamic_cast<Engine::Graphics::CRenderTarget*>(pShared.Get());
    if (pTarget == nullptr)
        return;
    ClearCharacterTarget();
    RenderCharacterLayer(*pTarget, layer);
    const CMatrix23 saved = pGraphics->GetTransform();
    // The position is already in screen units, so it is added to the finished translation and is
    // not scaled by the transform.
    CMatrix23 moved = saved;
    moved.tx += static_cast<float>(position.left);
    moved.ty += static_cast<float>(position.top);
    m_game.ApplyTransform(moved);
    DrawCharacterTarget(*pTarget, a * a);
    // The caller's later draws must not inherit the shift to the face's position.
    m_game.ApplyTransform(saved);
}

// Wipes the shared target to opaque black before a face is drawn into it. Without graphics, an
// application or a target of the right kind it does nothing.
void CPartRenderer::ClearCharacterTarget()
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    Engine::CRefPtr<Engine::CReferenced> pShared =
        m_game.GetGameApplication() != nullptr ? m_game.GetGameApplication()->GetSharedObject() : nullptr;
    auto* pTarget = dynamic_cast<Engine::Graphics::CRenderTarget*>(pShared.Get());
    if (pGraphics == nullptr || pTarget == nullptr)
        return;
    // Held by a counted reference until it is set again. Without that the rest of the frame would
    // be drawn into the face's target and not onto the screen.
    const Engine::CRefPtr<Engine::Graphics::CRenderTarget> pPrevious = pGraphics->GetRenderTarget();
    SetTargetWithProjection(*pGraphics, Engine::CRefPtr<Engine::Graphics::CRenderTarget>(pTarget));
    pGraphics->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    pGraphics->gClear(0x1);
    SetTargetWithProjection(*pGraphics, pPrevious);
}

// Draws the layer into the target at full strength and then shapes the alpha of the result. The
// fading itself is left to DrawCharacterTarget, so the parts of the face do not show through one
// another.
void CPartRenderer::RenderCharacterLayer(Engine::Graphics::CRenderTarget& target, PlaceSDK::CPlaceLayer& layer)
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics == nullptr || !m_game.GetResources().GetCommonPlace())
        return;
    const Engine::CRefPtr<Engine::Graphics::CRenderTarget> pPrevious = pGraphics->GetRenderTarget();
    const CMatrix23 saved = pGraphics->GetTransform();
    // The layer has to start at the target's own corner, free of the view that applies on the
    // screen.
    m_game.ApplyTransform(CMatrix23::Identity());
    SetTargetWithProjection(*pGraphics, Engine::CRefPtr<Engine::Graphics::CRenderTarget>(&target));
    // Cleared to transparent, so that the area around the face lets the screen through when the
    // target is drawn.
    pGraphics->SetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    pGraphics->gClear(0x1);
    // Without culling, the face's quads are drawn whichever way they wind.
    pGraphics->gSetCullMode(Engine::Graphics::CULL_NONE);
    BlendingOn(*pGraphics);
    m_game.GetResources().GetCommonPlace()->RenderLayer(layer, 0.0f, 0.0f, 1.0f);
    Engine::Graphics::CDrawContext context(pGraphics);
    // The square's alpha is cleared, then the "blend" mask fades the face's edges.
    Engine::Graphics::DrawSpriteScaled(context, pGraphics->GetPlainInstance(), 0.0f, 0.0f, 256.0f, 256.0f, 0x00000000u,
                                       Engine::Graphics::DRAW_BLEND_ADD_ALPHA);
    if (m_game.GetResources().GetCommonSprites())
        Engine::Graphics::DrawSprite(context, *m_game.GetResources().GetCommonSprites()->GetAnimSpriteTexture("blend"),
                                     0.0f, 0.0f, 0xFF000000u, Engine::Graphics::DRAW_BLEND_ALPHA);
    // The square and the mask have to be drawn while the target is still set; flushed later, they
    // would land on the screen.
    context.Flush();
    // Brings back the projection along with the target, since the target's own size would not fit
    // the screen.
    SetTargetWithProjection(*pGraphics, pPrevious);
    m_game.ApplyTransform(saved);
}

// Draws the target as one quad under the current transform, which the caller has moved to the
// face's place. The whole picture gets the single alpha fAlpha.
void CPartRenderer::DrawCharacterTarget(Engine::Graphics::CRenderTarget& target, float fAlpha)
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics == nullptr)
        return;
    Engine::CRefPtr<Engine::Graphics::CVertexBuffer> pBuffer = pGraphics->CreateVertexBuffer(
        4, sizeof(Engine::Graphics::CQuadVertex),
        Engine::Graphics::CVertexBuffer::FORMAT_POSITION | Engine::Graphics::CVertexBuffer::FORMAT_DIFFUSE |
            Engine::Graphics::CVertexBuffer::FORMAT_TEXCOORD1,
        true);
    // A buffer that could not be made, locked or reached leaves the face out of this frame.
    if (!pBuffer || pBuffer->Lock(0, 4 * sizeof(Engine::Graphics::CQuadVertex), true) == 0 ||
        pBuffer->GetData() == nullptr)
        return;
    // The transform is applied to the corners here, so the vertices enter the buffer already
    // placed on the screen.
    const CMatrix23& m = pGraphics->GetTransform();
    const Engine::Geometry::CRect uv = target.GetTextureRect();
    const uint32_t nColour = Engine::CColor::WhiteWithAlpha(fAlpha);
    auto* pVertices = static_cast<Engine::Graphics::CQuadVertex*>(pBuffer->GetData());
    // Each row holds x, y, u and v of a corner, going round from the top left. The 256 by 256 size
    // matches the square that RenderCharacterLayer masks. The texture coordinates come from the
    // target's rectangle, because the picture need not fill the whole texture.
    const float corners[4][4] = {{0.0f, 0.0f, uv.left, uv.top},
                                 {256.0f, 0.0f, uv.right, uv.top},
                                 {256.0f, 256.0f, uv.right, uv.bottom},
                                 {0.0f, 256.0f, uv.left, uv.bottom}};
    for (int i = 0; i < 4; ++i) {
        // With a translation of 100 and no scale, the corner at x = 256 lands at 356.
        const CVector2 p = m.TransformPoint({corners[i][0], corners[i][1]});
        pVertices[i] = {p.x, p.y, 0.0f, nColour, corners[i][2], corners[i][3]};
    }
    pBuffer->Unlock();
    pGraphics->gSetTexture(0, &target);
    // Clamped, so that filtering at one edge does not mix in pixels from the opposite one.
    pGraphics->gSetTextureAddress(0, Engine::Graphics::ADDRESS_CLAMP, Engine::Graphics::ADDRESS_CLAMP);
    BlendingOn(*pGraphics);
    pGraphics->DrawQuads(pBuffer, 0, 1);
}

// Tells whether the tutorial's balloon takes part in this frame, and through bAboveHud on which
// side of the HUD. A step whose map location is not -1 gets no balloon, and bAboveHud is then
// already false.
bool CPartRenderer::GetTutorialOverlay(bool& bAboveHud) const
{
    bAboveHud = false;
    if (!CPartGame::IsLive(m_game.GetWindows().GetTutorial().Get()) ||
        m_game.GetWindows().GetTutorial()->GetStepMapLocation() != -1)
        return false;
    // A target in the inventory lies in the HUD, so the balloon pointing at it must cover the HUD.
    CString name;
    bool bOnlyInBackground = false;
    // Called for the last of its three results. The object's name and the background flag are not
    // needed here.
    m_game.GetWindows().GetTutorial()->GetStepObject(name, bOnlyInBackground, bAboveHud);
    return true;
}

void CPartRenderer::DrawTutorialOverlay()
{
    CString textId;
    // The tutorial and the balloon must be live and the step must have a text. The text is asked
    // for as a test alone; it is not passed on to the balloon here.
    if (!CPartGame::IsLive(m_game.GetWindows().GetTutorial().Get()) ||
        !m_game.GetWindows().GetTutorial()->GetStepText(textId) ||
        !CPartGame::IsLive(m_game.GetDialogs().GetTutorialBalloon().Get()))
        return;
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics == nullptr)
        return;
    // The step's value fades the balloon as a whole. The reset below keeps it from dimming the HUD
    // and the dialogs drawn afterwards.
    pGraphics->SetGlobalAlpha(m_game.GetWindows().GetTutorial()->GetStepValue());
    m_game.DrawControl(m_game.GetDialogs().GetTutorialBalloon().Get());
    pGraphics->SetGlobalAlpha(1.0f);
}
