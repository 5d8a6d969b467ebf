// One drawn frame of the chapter: the current location (and the one being left during a change), the game part's
// playbacks, the black overlays of transitions, the HUD with the inventory bar, the dragged item, the dialogs, the
// trophy room and the debug aids, in a fixed order.

#include "engine/app/GameApplication.h"
#include "game/part/PartGame.h"

#include "engine/controls/DesktopManager.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::Controls::CBaseControl;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CVector2;

// Draws one frame of the chapter. Render fixes the order, and since later drawing covers earlier
// drawing, that order is also the stacking on screen. It sets a transform and a global alpha
// before a group of drawing calls and puts them back afterwards, so the helpers depend on the
// state they are called in. The transition's tween values drive the fades of the locations, the
// back button and the black overlays alike. With touch input a frame that IsFrameStatic finds
// unchanged may keep the previous picture. The character helpers compose a fading face in an
// off-screen target before it reaches the screen.
int32_t CPartRenderer::GetDraggedItemFrame(int32_t nFrameCount, bool bPart)
{
    // Frame 1 is used for parts and for sprites of three or four frames, frame 0 otherwise. A part
    // whose sprite has a single frame asks for 1 and is brought back to 0; a plain item with two
    // frames stays at 0.
    const int32_t nIndex = (bPart || nFrameCount == 3 || nFrameCount == 4) ? 1 : 0;
    return nIndex >= nFrameCount ? nFrameCount - 1 : nIndex;
}

// Copies the seven view values before the fit of a window being left replaces them; RestoreView is
// its counterpart. A new value that the window fit changes has to be added to both.
CPartRenderer::SSavedView CPartRenderer::SaveView() const
{
    SSavedView saved;
    saved.view = m_game.m_spaces.GetView();
    saved.window = m_game.m_spaces.GetWindow();
    saved.touchBase = m_game.m_spaces.GetTouchBase();
    saved.zoomedBg = m_game.m_spaces.GetZoomedBackground();
    saved.zoomedBgInverse = m_game.m_spaces.GetZoomedBackgroundInverse();
    saved.offset = m_game.m_spaces.GetViewOffset();
    saved.scale = m_game.m_spaces.GetViewScale();
    return saved;
}

void CPartRenderer::RestoreView(const SSavedView& saved)
{
    m_game.m_spaces.SetView(saved.view);
    m_game.m_spaces.SetWindow(saved.window);
    m_game.m_spaces.SetTouchBase(saved.touchBase);
    m_game.m_spaces.SetZoomedBackground(saved.zoomedBg, saved.zoomedBgInverse);
    m_game.m_spaces.SetViewFit(saved.offset, saved.scale);
    // The frame keeps its own copy of the view, which must follow the restored one. The loop reads
    // the matrix as six floats in a row starting at a, so it depends on the members of CMatrix23
    // lying together in that order.
    for (int32_t i = 0; i < 6; ++i)
        m_game.m_frame.SetViewTransformValue(i, (&m_game.m_spaces.GetView().a)[i]);
}

// Answers whether the last picture can stand as it is: a still puzzle, with no change of location,
// start fade, open dialog or moving inventory item. Render may skip the clear on a true result, so
// anything new that can move over a puzzle needs a test here, or it would leave old pixels behind.
bool CPartRenderer::IsFrameStatic()
{
    if (m_game.m_chapter.GetCurrentLocation() == nullptr || m_game.m_transition.IsRunning() ||
        m_game.m_fades.IsStartFadeOn())
        return false;
    const Engine::CRefPtr<CQuestLogicObject> pPuzzle = m_game.m_chapter.GetCurrentLocation()->GetActiveLogicObject();
    if (!pPuzzle || !pPuzzle->IsStillPicture())
        return false;
    if (m_game.m_dialogs.GetPause() && m_game.m_dialogs.GetPause()->IsShownInChain(true))
        return false;
    // The shared balloon is the one the classic scene's hint opens.
    if (CPartGame::IsLive(m_game.m_dialogs.GetHintBalloon().Get()) ||
        CPartGame::IsLive(m_game.m_dialogs.GetSkipConfirm().Get()) ||
        CPartGame::IsLive(m_game.m_dialogs.GetNotebook().Get()) || CPartGame::IsLive(m_game.m_dialogs.GetGuide().Get()))
        return false;
    if (!m_game.m_windows.GetInventory())
        return true;
    const CInventoryPanel& inventory = *m_game.m_windows.GetInventory();
    if (inventory.GetSelected() != nullptr || inventory.HasAnimatingItems() || !inventory.GetPartsInFlight().empty())
        return false;
    // One item that zooms, slides or flies makes the frame a moving one. An inventory without
    // items passes, because none_of is true for an empty range.
    return std::none_of(inventory.GetItems().begin(), inventory.GetItems().end(),
                        [](const CInventoryPanel::SItem& item) {
                            return item.m_fZoom != 0.0f || item.m_fSlide != 0.0f ||
                                   (item.m_pObject != nullptr && item.m_pObject->IsFlying());
                        });
}

// Needs an inventory with a selected item; Render tests for both before the call. With the mouse
// the item is drawn unconditionally, with touch only while it is dragged or tapped.
void CPartRenderer::DrawDraggedItem(bool bTouch)
{
    CInventoryPanel& inventory = *m_game.m_windows.GetInventory();
    CQuestObject* pItem = inventory.GetSelected();
    if (auto* pSprite = dynamic_cast<PlaceSDK::CPlaceSpriteInstance*>(pItem->GetPlaceObject())) {
        if (pSprite->m_pSpriteInstance != nullptr) {
            // An item with a counter owner is treated as a part, which decides the frame it shows
            // while it is carried.
            pSprite->m_pSpriteInstance->m_Item.m_nFrame = GetDraggedItemFrame(
                Engine::Graphics::SpriteFrameCount(*pSprite->m_pSpriteInstance), pItem->GetCounterOwner() != nullptr);
        }
    }
    int32_t mx = 0;
    int32_t my = 0;
    m_game.GetMousePosition(mx, my);
    const float x = static_cast<float>(mx) + inventory.GetDragOffset().x;
    const float y = static_cast<float>(my) + inventory.GetDragOffset().y;
    if (!bTouch) {
        inventory.DrawDraggedItem(x, y, m_game.m_hud.GetDragScale(), 0x44, 1.0f);
        return;
    }
    // Under a finger the item shows while it is dragged or tapped, not while the finger rests on the HUD. No puzzle
    // of this game waits for an item under the finger, so the item always has a place to go to.
    const bool bShown = !m_game.m_input.IsPointerConsumed() || inventory.IsDragStarted();
    if (!bShown || !(inventory.IsDragStarted() || inventory.IsTapped()))
        return;
    inventory.DrawDraggedItem(x, y, m_game.m_hud.GetDragScale(), 0x44, 1.0f);
    // The glow over an item that would be taken where it hangs.
    if (m_game.m_input.GetDragFade() != 0.0f)
        inventory.DrawDraggedItem(x, y, m_game.m_hud.GetDragScale(), 0x204, m_game.m_input.GetDragFade());
}

// Draws every layer that bears the name, in the place's layer order, and does not stop at the
// first one.
void CPartRenderer::RenderPlaybackLayers(PlaceSDK::CPlaceFile& place, const Engine::CString& name, float fAlpha,
                                         float x, float y)
{
    for (int32_t i = 0; i < place.GetLayerCount(); ++i) {
        PlaceSDK::CPlaceLayer* pLayer = place.GetLayer(i);
        if (pLayer != nullptr && pLayer->GetName().Equals(name.CStr()))
            place.RenderLayer(*pLayer, x, y, fAlpha);
    }
}

// Sets the colour of the back control and draws nothing; the HUD comes later in the same frame.
// When the button belongs to some other location, or there was none before and is none now, the
// colour stays as it is.
void CPartRenderer::FadeBackButton(float t)
{
    if (!m_game.m_hud.GetHudDialog())
        return;
    CBaseControl* pBack = m_game.m_hud.GetHudDialog()->FindChild(1007).Get();
    if (pBack == nullptr)
        return;
    const bool bBefore = m_game.m_transition.WasBackButtonShown();
    const bool bNow = m_game.m_transition.IsBackButtonShown();
    const CQuestObject* pButton = m_game.m_transition.GetBackButton();
    if (pButton != nullptr && pButton->GetLocation() == m_game.m_chapter.GetCurrentLocation()) {
        // The transition's t runs from 1 to 0: a button that comes fades in, one that goes fades out.
        const float fAlpha = !bBefore && bNow ? 1.0f - t : (bBefore && !bNow ? t : 1.0f);
        pBack->m_Color = Engine::CColor{1.0f, 1.0f, 1.0f, fAlpha};
    } else if (pButton == nullptr && bBefore) {
        // The new location has no button but the old one did, so it fades out with t: at t = 0.25
        // a quarter of it is left.
        pBack->m_Color = Engine::CColor{1.0f, 1.0f, 1.0f, t};
    }
}

// Draws the guide and, above it, the guide's picture, darkening what lies beneath. Render calls
// this below the skip and pause dialogs with mouse input, and above them with touch input.
void CPartRenderer::DrawFadingDialogs()
{
    const bool bTouch = m_game.m_pGameApp->IsTouchInputEnabled();
    // With the mouse the guide gives way while a character dialog dims the scene; with touch the
    // dimming does not matter.
    if (!CPartGame::IsLive(m_game.m_dialogs.GetGuide().Get()) || !(m_game.m_frame.GetCharacterDim() == 0.0f || bTouch))
        return;
    const float fBlackMax = static_cast<float>(m_game.GetSetting("render_black_max_alpha"));
    // The darkness grows as the guide appears. With a hidden level of 0.25 and a maximum of 0.8
    // the overlay is 0.75 * 0.8 = 0.6; a fully hidden guide adds none.
    if (!bTouch)
        m_game.m_pGameApp->DrawBlackOverlay((1.0f - m_game.m_dialogs.GetGuide()->GetHiddenLevel()) * fBlackMax);
    m_game.DrawControl(m_game.m_dialogs.GetGuide().Get());
    if (CPartGame::IsLive(m_game.m_dialogs.GetGuidePicture().Get())) {
        m_game.m_pGameApp->DrawBlackOverlay(m_game.m_dialogs.GetGuidePicture()->GetAlpha() * fBlackMax);
        m_game.DrawControl(m_game.m_dialogs.GetGuidePicture().Get());
    }
}

void CPartRenderer::DrawWorkspaceBars(PlaceSDK::CPlaceFile& place)
{
    Engine::IGameGraphics* pDraw = m_game.m_pGameApp != nullptr ? m_game.m_pGameApp->GetGameGraphics() : nullptr;
    if (pDraw == nullptr)
        return;
    // Expects the place to have a layer "bg" with an object "workspace" in it; the size of that
    // object sets the middle of the marked area.
    const PlaceSDK::CPlaceLayer& layer = *place.GetLayer("bg")->GetLayer();
    const PlaceSDK::CPlaceTransform& t = place.GetObject(layer, "workspace")->GetObject().GetTransform();
    // The marked area is 1024 by 768 around this centre. A workspace 1366 wide at scale 1 gives cx
    // = 683, so the area runs from 171 to 1195 before the view is applied.
    const int32_t cx = static_cast<int32_t>(t.size.x * t.scale.x) / 2;
    const int32_t cy = static_cast<int32_t>(t.size.y * t.scale.y) / 2;
    const CVector2 topLeft =
        m_game.m_spaces.GetView().TransformPoint({static_cast<float>(cx - 512), static_cast<float>(cy - 384)});
    const CVector2 bottomRight =
        m_game.m_spaces.GetView().TransformPoint({static_cast<float>(cx + 512), static_cast<float>(cy + 384)});
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    const float fW = static_cast<float>(W);
    const float fH = static_cast<float>(H);
    const uint32_t nColour = Engine::CColor::Pack(Engine::CColor{1.0f, 1.0f, 1.0f, 0.25f});
    // The corners have already gone through the view and are screen positions, so the bars are
    // filled without it; a second pass through the view would move them.
    pDraw->SetIdentityViewTransform();
    if (topLeft.x > 0.0f)
        pDraw->FillRect(0.0f, 0.0f, topLeft.x, fH, nColour);
    if (topLeft.y > 0.0f)
        pDraw->FillRect(0.0f, 0.0f, fW, topLeft.y, nColour);
    // The right and bottom bars reach one unit past the screen. With a width of 1280 and an edge
    // at 1195 the bar is 1280 - 1195 + 1 = 86 wide.
    if (fW >= bottomRight.x)
        pDraw->FillRect(bottomRight.x, 0.0f, fW - bottomRight.x + 1.0f, fH, nColour);
    if (fH >= bottomRight.y)
        pDraw->FillRect(0.0f, bottomRight.y, fW, fH - bottomRight.y + 1.0f, nColour);
    pDraw->RestoreViewTransform();
}

// Draws the room through its own transform and its dialogs over it, with the room's alpha as the
// global alpha so that everything fades in and out together. The entry transform and full alpha
// are put back at the end for the steps that follow.
void CPartRenderer::DrawTrophyRoom()
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics == nullptr || !m_game.m_hud.GetTrophyRoomDialog())
        return;
    const CMatrix23 entry = pGraphics->GetTransform();
    const float fRoomAlpha = std::clamp(m_game.m_hud.GetTrophyRoomDialog()->GetAlpha(), 0.0f, 1.0f);
    pGraphics->SetGlobalAlpha(fRoomAlpha);
    // The room is drawn through its own fit onto the screen.
    m_game.ApplyTransform(m_game.m_spaces.GetTrophyRoom());
    if (m_game.m_hud.GetTrophyRoom())
        m_game.m_hud.GetTrophyRoom()->Render(fRoomAlpha, m_game.m_spaces.GetTrophyRoom());
    m_game.ApplyTransform(entry);
    m_game.ApplyTransform(CMatrix23::Identity());
    m_game.DrawControl(m_game.m_hud.GetTrophyRoomDialog().Get());
    if (CBaseControl* pCoins = m_game.m_hud.GetTrophyRoomDialog()->FindChild(2007).Get();
        pCoins != nullptr && m_game.m_hud.GetTrophyRoom()) {
        const Engine::Geometry::CIntRect rect = pCoins->GetScreenOffset();
        m_game.m_hud.GetTrophyRoom()->DrawCoins(fRoomAlpha, rect.left, rect.top, rect.right, rect.bottom);
    }
    float fAlpha = 1.0f;
    for (CMenuDialog* pSub : {m_game.m_hud.GetTrophyBuyDialog().Get(), m_game.m_hud.GetTrophyErrorDialog().Get(),
                              m_game.m_hud.GetAchievementsDialog().Get()}) {
        if (pSub != nullptr && pSub->IsShown()) {
            m_game.DrawControl(pSub);
            // The last shown dialog in this list decides the value. One at alpha 0.3 leaves
            // control 2006 at 0.7, and with none shown it returns to 1.
            fAlpha = 1.0f - pSub->GetAlpha();
        }
    }
    if (CBaseControl* pChild = m_game.m_hud.GetTrophyRoomDialog()->FindChild(2006).Get())
        pChild->m_Color.a = fAlpha;
    if (m_game.m_hud.GetAchievementViewDialog() && m_game.m_hud.GetAchievementViewDialog()->IsShown())
        m_game.DrawControl(m_game.m_hud.GetAchievementViewDialog().Get());
    m_game.ApplyTransform(entry);
    pGraphics->SetGlobalAlpha(1.0f);
}

// Does nothing without a graphics object. The state of the transition, the HUD and the current
// location is read once near the top and used to the end, so that the steps of a frame agree with
// each other.
void CPartRenderer::Render()
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics == nullptr)
        return;
    const CMatrix23 entry = pGraphics->GetTransform();

    // 1. The trophy room.
    const bool bRoomShown = m_game.m_hud.GetTrophyRoomDialog() && m_game.m_hud.GetTrophyRoomDialog()->IsShown();
    const bool bSeeThrough = bRoomShown && m_game.m_hud.GetTrophyRoomDialog()->IsSeeThrough();

    // 2. Clear, unless a still puzzle keeps the last frame (touch input only).
    const bool bTouch = m_game.m_pGameApp->IsTouchInputEnabled();
    bool bKeepBackBuffer = false;
    if (bTouch) {
        // A static picture alone does not settle it: the HUD part also learns whether the focus
        // has changed and makes the final decision. The result is handed on to the current
        // location and the debug overlay as well.
        bKeepBackBuffer = m_game.m_hud.KeepsBackBuffer(IsFrameStatic(), m_game.m_pGameApp->HasFocusChanged());
    }
    if (!bKeepBackBuffer)
        pGraphics->ClearScreen(0xFF000000u);

    // 3. The base view: while a window's background zooms, the view scales about the zoom point of the location
    // being left first.
    CMatrix23 baseView = m_game.m_spaces.GetView();
    const CQuestLocationController* pLeft = m_game.m_transition.GetSource();
    if (m_game.m_transition.IsRunning() && pLeft != nullptr && pLeft->GetBackgroundPlace())
        baseView = CMatrix23::Multiply(
            m_game.m_spaces.GetView(),
            m_game.m_navigation.GetWindowZoomMatrix(pLeft->GetZoomPoint(0), pLeft->GetZoomPoint(1), false));
    m_game.ApplyTransform(baseView);

    // 4. What the frame is made of.
    const bool bTransitionLive = m_game.IsTransitionLive();
    // Null unless the transition is live, so the later tests of pSource cover both questions at
    // once.
    CQuestLocationController* pSource = bTransitionLive ? m_game.m_transition.GetSource() : nullptr;
    CQuestLocationController* pCurrent = m_game.m_chapter.GetCurrentLocation();
    const bool bSimpleFade = pCurrent != nullptr && pCurrent->IsSimpleCrossFade();
    // A window closes when the place behind the location being left is the one now entered. The
    // entered place must exist, since two null places would compare equal and pass for a closing
    // window.
    const bool bClosingWindow = pSource != nullptr && pCurrent != nullptr && !bSimpleFade &&
                                pSource->GetBackgroundPlace().Get() == pCurrent->GetPlace().Get() &&
                                pCurrent->GetPlace();
    // The mirror case: the location just entered has the one being left as its background, again
    // with a test that this place exists.
    const bool bOpeningWindow = pSource != nullptr && pCurrent != nullptr && !bSimpleFade &&
                                pCurrent->GetBackgroundPlace().Get() == pSource->GetPlace().Get() &&
                                pSource->GetPlace();
    const bool bSmall = m_game.m_pGameApp->IsDeviceSmall();
    const bool bHudShown = m_game.IsHudShown();

    // 5. The pointer shows while something waits for the player, and otherwise with the HUD.
    m_game.m_pGameApp->SetCursorShown(m_game.IsBusy() || bHudShown ? 1 : 0);

    // 6. The HUD's alpha while the inventory slides.
    const float fHudAlpha = m_game.m_windows.GetInventory() && m_game.m_windows.GetInventory()->IsListActive()
                                ? 1.0f - Engine::EaseInOutQuad(m_game.m_windows.GetInventory()->GetListAlpha())
                                : -1.0f;
    // Runs from 1 to 0 over the change, so t is the strength of the location being left and 1 - t
    // that of what replaces it.
    const float t = m_game.m_transition.GetTweenValue(1);
    const float fWindowFade = m_game.m_transition.GetTweenCount() > 2 ? m_game.m_transition.GetTweenValue(3) : t;

    // 7. A room that hides the world skips it, the HUD and the effects.
    if (!(bRoomShown && !bSeeThrough)) {
        // 8. The current location; before the chapter start there is none, and nothing of it is drawn.
        if (pCurrent != nullptr) {
            // Under a character dialog the location is drawn zoomed and takes no part in the
            // transition's fade. Below a fully opaque previous location it is not drawn at all;
            // step 10 then shows the one being left.
            if (m_game.m_frame.GetCharacterDim() > 0.0f) {
                pCurrent->RenderZoomed(1.0f, m_game.m_frame.IsCustomRender());
            } else if (!m_game.m_transition.IsPreviousOpaque()) {
                if (bTransitionLive && bOpeningWindow) {
                    // A window being opened fades in with 1 - w: at w = 0.25 it stands at 0.75.
                    // Outside this case the current location is drawn at full strength and the one
                    // being left fades above it.
                    const float w =
                        pCurrent->IsWindowLocation() && m_game.m_transition.GetTweenCount() > 2 ? fWindowFade : t;
                    pCurrent->Render(1.0f - w, 1.0f, false, false, true, m_game.m_frame.IsCustomRender(),
                                     bKeepBackBuffer);
                } else {
                    pCurrent->Render(1.0f, 1.0f, false, false, true, m_game.m_frame.IsCustomRender(), bKeepBackBuffer);
                }
            }
        }

        // 9. The game part's own playbacks.
        if (m_game.m_windows.GetScenePlayer() && m_game.m_windows.GetScenePlayer()->IsScenePlaying(true)) {
            for (int32_t i = 0; i < m_game.m_windows.GetScenePlayer()->GetPlaybackCount(); ++i) {
                Engine::CRefPtr<CScenePlayback> pPlayback = m_game.m_windows.GetScenePlayer()->GetPlayback(i);
                const float fFactor = pPlayback->GetFadeFactor();
                // The playback does not keep its place file alive. Lock gives a null pointer once
                // the file is gone, and such a playback is passed over.
                Engine::CRefPtr<PlaceSDK::CPlaceFile> pPlace = pPlayback->GetPlaceFile().Lock();
                if (fFactor != 0.0f && pPlace)
                    RenderPlaybackLayers(*pPlace, pPlayback->GetName(), fFactor, 0.0f, 0.0f);
            }
        }

        // 10. The location being left; before the chapter start there is no change to show either.
        if (pSource != nullptr && pCurrent != nullptr) {
            const float t2 = fWindowFade;
            if (CPartNavigation::IsShownLikeMiniGame(*pSource)) {
                // A window fitted like a mini-game fades out in its own fit.
                const SSavedView saved = SaveView();
                // Replaces the shared view with the fit of the window being left, which is why the
                // view was saved and why it is read again on the next line. RestoreView has to
                // follow before the current location's view is needed.
                m_game.m_navigation.ComputeWindowTransforms(pSource, true, t, false, t2);
                m_game.ApplyTransform(m_game.m_spaces.GetView());
                FadeBackButton(t);
                if (m_game.m_transition.IsPreviousOpaque()) {
                    pSource->Render(1.0f, 1.0f, bClosingWindow, bOpeningWindow, true, m_game.m_frame.IsCustomRender(),
                                    false);
                } else {
                    const float w =
                        pSource->IsWindowLocation() && m_game.m_transition.GetTweenCount() > 2 ? fWindowFade : t;
                    pSource->Render(w, w, bClosingWindow, bOpeningWindow, true, m_game.m_frame.IsCustomRender(), false);
                }
                m_game.ApplyTransform(m_game.m_spaces.GetView());
                RestoreView(saved);
            } else {
                CMatrix23 matrix = m_game.m_transition.GetLocationMatrix();
                if (m_game.m_transition.IsZoom()) {
                    const float z = 1.0f + m_game.m_transition.GetTweenValue(0) *
                                               static_cast<float>(m_game.GetSetting("location_zoom_multiply"));
                    CMatrix23 zoom;
                    zoom.a = zoom.d = z;
                    const Engine::Geometry::CVector2& offset = m_game.m_transition.GetZoomOffset();
                    // Shifts the scaled picture so that the zoom offset keeps its place. With z =
                    // 1.5 and an offset of 400, tx = 400 - 600 = -200, and the point 400 lands on
                    // 1.5 * 400 - 200 = 400 again.
                    zoom.tx = offset.x - z * offset.x;
                    zoom.ty = offset.y - z * offset.y;
                    matrix = CMatrix23::Multiply(m_game.m_transition.GetLocationMatrix(), zoom);
                }
                m_game.ApplyTransform(matrix);
                FadeBackButton(t);
                // An opaque previous location keeps its full strength through the change; the
                // black overlay above it does the fading instead.
                const float a = m_game.m_transition.IsPreviousOpaque() ? 1.0f : t;
                pSource->Render(a, a, bClosingWindow, bOpeningWindow, true, m_game.m_frame.IsCustomRender(), false);
                m_game.ApplyTransform(m_game.m_spaces.GetView());
            }
        }

        // 11. The tutorial's balloon below the HUD.
        bool bTutorialAboveHud = false;
        // The call also fills bTutorialAboveHud. That flag sends the balloon either here, under
        // the HUD, or after the HUD buttons, so it is drawn once in a frame.
        const bool bTutorialOverlay = GetTutorialOverlay(bTutorialAboveHud);
        if (bTutorialOverlay && !bTutorialAboveHud) {
            m_game.ApplyTransform(CMatrix23::Identity());
            DrawTutorialOverlay();
            m_game.ApplyTransform(m_game.m_spaces.GetView());
        }

        // 12. The early black overlays.
        if (!m_game.m_transition.IsHudOverlay()) {
            // The black drawn here lies under the HUD, while step 20 draws it over the HUD;
            // IsHudOverlay picks one of the two. At t = 0.25 the overlay is 0.75 black.
            if (bTransitionLive && (m_game.m_transition.IsPreviousOpaque() || m_game.m_transition.IsBlackOverlay()))
                m_game.m_pGameApp->DrawBlackOverlay(1.0f - t);
        }

        // 13. The workspace bars (debug).
        if (m_game.m_debugAids.AreWorkspaceBarsShown() && pCurrent != nullptr && pCurrent->GetPlace())
            DrawWorkspaceBars(*pCurrent->GetPlace());

        // 14. The combine panel (or the button it slides out of) lies under the HUD bar.
        m_game.m_dialogSteps.ActivateCombineWindow(bHudShown);

        // 15. The HUD bar.
        m_game.ApplyTransform(m_game.m_spaces.GetHud());
        if (bHudShown && m_game.m_hud.GetHudDialog()) {
            if (CBaseControl* pCombine = m_game.m_hud.GetHudDialog()->FindChild(1012).Get()) {
                // A negative fHudAlpha means that the inventory's list is not active, and the
                // control is then drawn opaque.
                pCombine->m_Color = Engine::CColor{1.0f, 1.0f, 1.0f, fHudAlpha >= 0.0f ? fHudAlpha : 1.0f};
                m_game.DrawControl(pCombine);
            }
            DrawHudBar();
            CMatrix23 top;
            // The offset moves the inventory's top part and the coin count together, so the number
            // stays on its board as the board slides.
            top.ty = static_cast<float>(m_game.GetHudControls().GetCoinBoardOffset());
            m_game.ApplyTransform(top);
            if (m_game.m_windows.GetInventory()) {
                // The counter's text must be there to measure.
                m_game.m_windows.GetInventory()->MeasureCoinCounter();
                m_game.m_windows.GetInventory()->DrawTop(true, true, {0.0f, 0.0f});
            }
            DrawCoinCount();
            m_game.ApplyTransform(CMatrix23::Identity());
            m_game.DrawControl(m_game.m_hud.GetHudDialog()->FindChild(1013).Get());
            m_game.ApplyTransform(m_game.m_spaces.GetHud());
        }

        // 16. The HUD dialog.
        m_game.ApplyTransform(entry);
        if (bHudShown) {
            const bool bSliding =
                bSmall && m_game.m_windows.GetInventory() && m_game.m_windows.GetInventory()->IsListActive();
            DrawHudDialog(bSmall, bSliding, bTransitionLive, bOpeningWindow, fHudAlpha);
            // Ends any alpha left by DrawHudDialog before the effects and buttons are drawn.
            pGraphics->SetGlobalAlpha(1.0f);
        }

        // 17. Effects and the HUD buttons.
        m_game.ApplyTransform(m_game.m_spaces.GetView());
        if (m_game.m_resources.GetCreatedEffects())
            m_game.m_resources.GetCreatedEffects()->RenderAll();
        m_game.ApplyTransform(entry);
        if (bHudShown && m_game.m_hud.GetHudDialog()) {
            m_game.DrawControl(m_game.m_hud.GetHudDialog()->FindChild(1006).Get());
            DrawHudButtons();
        }
        // The shared balloon of the one-time hints (the classic hidden-object hint among them).
        m_game.DrawControl(m_game.m_dialogs.GetHintBalloon().Get());
        if (bTutorialOverlay && bTutorialAboveHud)
            DrawTutorialOverlay();
        // The inventory's pictures flying in, over the scene and the HUD, fading with the panel while it slides
        // away during a change of location.
        if (m_game.m_windows.GetInventory()) {
            const bool bFading = bTransitionLive && m_game.m_windows.GetInventory()->IsListActive();
            // While a change of location slides the list, the pictures fade against it: a list
            // alpha of 0.3 gives 0.7. The clamp keeps values outside 0 to 1 from reaching the
            // graphics.
            pGraphics->SetGlobalAlpha(
                std::clamp(bFading ? 1.0f - m_game.m_windows.GetInventory()->GetListAlpha() : 1.0f, 0.0f, 1.0f));
            m_game.ApplyTransform(CMatrix23::Identity());
            Engine::Graphics::CDrawContext context(pGraphics);
            m_game.m_windows.GetInventory()->DrawFlyingItems(context);
            // Flushed before the transform and the alpha are put back, so that nothing still
            // queued is drawn under the state of the next step.
            context.Flush();
            m_game.ApplyTransform(entry);
            pGraphics->SetGlobalAlpha(1.0f);
        }
        // The dimming can outlast the dialog; as long as either is there, the helper is called.
        if (CPartGame::IsLive(m_game.m_dialogs.GetCharacter().Get()) || m_game.m_frame.GetCharacterDim() > 0.0f)
            DrawCharacterDialog();
        m_game.DrawControl(m_game.m_dialogs.GetLocationComplete().Get());
        m_game.DrawControl(m_game.m_dialogs.GetHiddenResult().Get());
        m_game.ApplyTransform(m_game.m_spaces.GetView());
        if (m_game.m_resources.GetCreatedEffects())
            m_game.m_resources.GetCreatedEffects()->RenderAll();
        m_game.ApplyTransform(entry);
        if (m_game.m_resources.GetCreatedAbsEffects())
            m_game.m_resources.GetCreatedAbsEffects()->RenderAll();
    }

    // 18. Back to the entry transform.
    m_game.ApplyTransform(entry);
    // Lies outside the block above, so the later steps begin with the same state whether or not
    // the trophy room hid the world.
    pGraphics->SetGlobalAlpha(1.0f);

    // 19. The inventory.
    if (bHudShown) {
        const bool bSliding =
            bSmall && m_game.m_windows.GetInventory() && m_game.m_windows.GetInventory()->IsListActive();
        DrawInventory(bSmall, bSliding);
        DrawHudDialogs(bSmall, bSliding);
    }

    // 20. The late black overlays.
    if (m_game.m_transition.IsHudOverlay()) {
        if (bTransitionLive && m_game.m_transition.IsBlackOverlay())
            m_game.m_pGameApp->DrawBlackOverlay(1.0f - t);
    }

    // 21. The dragged item.
    if (m_game.m_windows.GetInventory() && m_game.m_windows.GetInventory()->GetSelected() != nullptr &&
        !(pCurrent != nullptr && pCurrent->HasFlaggedScene()) && m_game.m_frame.GetMiniGameReturn() == nullptr)
        DrawDraggedItem(bTouch);

    // 22-24. The books and the modal dialogs over everything, darkened beneath.
    const float fBlackMax = static_cast<float>(m_game.GetSetting("render_black_max_alpha"));
    // The notebook gives way to a character dialog: while that dims the scene, neither the book
    // nor its darkening is drawn.
    if (CPartGame::IsLive(m_game.m_dialogs.GetNotebook().Get()) && m_game.m_frame.GetCharacterDim() == 0.0f) {
        m_game.m_pGameApp->DrawBlackOverlay((1.0f - m_game.m_dialogs.GetNotebook()->GetHiddenLevel()) * fBlackMax);
        m_game.DrawControl(m_game.m_dialogs.GetNotebook().Get());
    }
    if (!bTouch)
        DrawFadingDialogs();
    m_game.DrawControl(m_game.m_dialogs.GetSkipConfirm().Get());
    // Both tests matter: the pause dialog has to be live and also shown in its chain before the
    // screen is darkened for it.
    if (CPartGame::IsLive(m_game.m_dialogs.GetPause().Get()) && m_game.m_dialogs.GetPause()->IsShownInChain(true)) {
        m_game.m_pGameApp->DrawBlackOverlay(m_game.m_dialogs.GetPause()->GetAlpha() * fBlackMax);
        m_game.DrawControl(m_game.m_dialogs.GetPause().Get());
    }
    if (bTouch)
        DrawFadingDialogs();

    // 25. The game's own cursor: the crash of a frozen pointer.
    if (!m_game.IsBusy())
        DrawCursorCrash();

    // 26. The trophy room.
    if (bRoomShown)
        DrawTrophyRoom();

    // 27. The achievement notices.
    if (m_game.m_hud.GetAchievementsView() && m_game.m_hud.GetAchievementsView()->IsAlive())
        m_game.m_hud.GetAchievementsView()->DrawNotices();

    // 28. The black overlays of the chapter's start and end.
    if (m_game.m_fades.IsStartFadeOn())
        m_game.m_pGameApp->DrawBlackOverlay(m_game.m_fades.GetStartFadeAlpha());
    // The end fades are independent of one another; if several are alive, their overlays are drawn
    // one over the other in this order. The cast is there because GetValue is called through a
    // pointer to const.
    for (const auto* pFade : {m_game.m_fades.GetEndFade().Get(), m_game.m_fades.GetChapterEndFade().Get(),
                              m_game.m_fades.GetExitFade().Get()})
        if (pFade != nullptr && pFade->IsAlive())
            m_game.m_pGameApp->DrawBlackOverlay(const_cast<Engine::CTweenFloatAccelDecel*>(pFade)->GetValue());

    // 29. The object labels of the debug view.
    if (m_game.m_debugAids.AreObjectLabelsShown())
        DrawObjectLabels();

    // 30. The debug overlay; touch input always shows its frame rate.
    if (bTouch)
        m_game.m_debugAids.ShowOverlay();
    if (m_game.m_debugAids.IsOverlayShown())
        DrawDebugOverlay(bTouch, bKeepBackBuffer);
    m_game.ApplyTransform(entry);
}

namespace {

// The render target and the 2D projection of its size; the back buffer's size for the default target.
void SetTargetWithProjection(Engine::Graphics::CGraphics& graphics,
                             const Engine::CRefPtr<Engine::Graphics::CRenderTarget>& pTarget)
{
    // The target and its projection change together. With the projection of another size, the 256
    // by 256 square of the character would no longer cover 256 by 256 pixels of the target.
    graphics.SetRenderTarget(pTarget);
    if (pTarget && pTarget.Get() != graphics.GetDefaultRenderTarget().Get())
        graphics.SetOrtho2D(pTarget->m_nWidth, pTarget->m_nHeight, -1.0f, 1.0f);
    else
        graphics.SetOrtho2D(graphics.m_videoMode.m_nWidth, graphics.m_videoMode.m_nHeight, -1.0f, 1.0f);
}

void BlendingOn(Engine::Graphics::CGraphics& graphics)
{
    // Sets ordinary transparency: a pixel with alpha 0.25 contributes a quarter of its colour and
    // leaves three quarters of what was there.
    graphics.gSwitch(Engine::Graphics::SWITCH_BLEND, true);
    graphics.gSetBlendFunc(Engine::Graphics::BLEND_SRC_ALPHA, Engine::Graphics::BLEND_INV_SRC_ALPHA, 0);
}

}  // namespace

// Draws the dialog and then the speaker's face, a layer of the common place that the messages
// select by avatar name. Child 1006 of the dialog gives the position. If the name, the layer or
// that child is missing, the dialog appears without a face.
void CPartRenderer::DrawCharacterDialog()
{
    m_game.DrawControl(m_game.m_dialogs.GetCharacter().Get());
    PlaceSDK::CPlaceLayerInstance* pFace =
        m_game.m_messages.GetAvatarName().IsEmpty() || !m_game.m_resources.GetCommonPlace()
            ? nullptr
            : m_game.m_resources.GetCommonPlace()->FindLayer(m_game.m_messages.GetAvatarName().CStr());
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pFace == nullptr || !m_game.m_dialogs.GetCharacter() || pGraphics == nullptr)
        return;
    CBaseControl* pFrame = m_game.m_dialogs.GetCharacter()->FindChild(1006).Get();
    if (pFrame == nullptr)
        return;
    const Engine::Geometry::CIntRect position = pFrame->GetScreenOffset();
    PlaceSDK::CPlaceLayer& layer = *pFace->GetLayer();
    // The mouth moves with the voice.
    if (PlaceSDK::CPlaceObjectInstance* pLips = pFace->FindObject("lips")) {
        PlaceSDK::CPlaceObject& lips = pLips->GetObject();
        lips.SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, false);
        if (auto* pGroup = Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(&lips))
            for (PlaceSDK::CPlaceObject* pChild : pGroup->GetChildren()) {
                // Only the alpha of the lips' children changes and their own colours stay. The
                // children belong to the place's layer, so the value holds until the next call
                // sets it again.
                Engine::CColor colour = pChild->GetColor();
                colour.a = m_game.m_messages.GetLips();
                pChild->SetColor(colour);
            }
    }
    const float a = m_game.m_dialogs.GetCharacter()->GetAlpha();
    // At full alpha there is nothing to blend as one picture, so the face is drawn straight to the
    // screen and the off-screen target is not used.
    if (a == 1.0f) {
        m_game.m_resources.GetCommonPlace()->RenderLayer(layer, static_cast<float>(position.left),
                                                         static_cast<float>(position.top), a * a);
        return;
    }
    // A fading face goes through the shared target, so that its overlapping parts fade as one picture.
    Engine::CRefPtr<Engine::CReferenced> pShared = m_game.m_pGameApp->GetSharedObject();
    auto* pTarget = dynamic_cast<Engine::Graphics::CRenderTarget*>(pShared.Get());
    if (pTarget == nullptr)
        return;
    ClearCharacterTarget();
    RenderCharacterLayer(*pTarget, layer);
    const CMatrix23 saved = pGraphics->GetTransform();
    // The target holds the face at its own origin, so the position on screen is added to the
    // transform here, after the face has been rendered.
    CMatrix23 moved = saved;
    moved.tx += static_cast<float>(position.left);
    moved.ty += static_cast<float>(position.top);
    m_game.ApplyTransform(moved);
    // Squaring makes the face trail the dialog: at a dialog alpha of 0.5 the face stands at 0.25,
    // and both reach 1 together.
    DrawCharacterTarget(*pTarget, a * a);
    m_game.ApplyTransform(saved);
}

// Clears the shared target and sets the previous one again. The shared object is tested by
// dynamic_cast, which gives null for a null pointer too, so a missing application, a missing
// object and one of another type all end in the same quiet return.
void CPartRenderer::ClearCharacterTarget()
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    Engine::CRefPtr<Engine::CReferenced> pShared =
        m_game.m_pGameApp != nullptr ? m_game.m_pGameApp->GetSharedObject() : nullptr;
    auto* pTarget = dynamic_cast<Engine::Graphics::CRenderTarget*>(pShared.Get());
    if (pGraphics == nullptr || pTarget == nullptr)
        return;
    const Engine::CRefPtr<Engine::Graphics::CRenderTarget> pPrevious = pGraphics->GetRenderTarget();
    SetTargetWithProjection(*pGraphics, Engine::CRefPtr<Engine::Graphics::CRenderTarget>(pTarget));
    pGraphics->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    pGraphics->gClear(0x1);
    SetTargetWithProjection(*pGraphics, pPrevious);
}

// Composes the face at full strength. The fade is left to DrawCharacterTarget, which applies it
// once to the finished picture; fading here would let overlapping parts show through each other.
void CPartRenderer::RenderCharacterLayer(Engine::Graphics::CRenderTarget& target, PlaceSDK::CPlaceLayer& layer)
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics == nullptr || !m_game.m_resources.GetCommonPlace())
        return;
    const Engine::CRefPtr<Engine::Graphics::CRenderTarget> pPrevious = pGraphics->GetRenderTarget();
    const CMatrix23 saved = pGraphics->GetTransform();
    // With the identity the layer's coordinates are the target's pixels. The caller's transform is
    // saved above and put back at the end, as is its render target.
    m_game.ApplyTransform(CMatrix23::Identity());
    SetTargetWithProjection(*pGraphics, Engine::CRefPtr<Engine::Graphics::CRenderTarget>(&target));
    // Starts from full transparency, so the parts of the square that the layer leaves uncovered do
    // not begin with an opaque background.
    pGraphics->SetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    pGraphics->gClear(0x1);
    pGraphics->gSetCullMode(Engine::Graphics::CULL_NONE);
    BlendingOn(*pGraphics);
    m_game.m_resources.GetCommonPlace()->RenderLayer(layer, 0.0f, 0.0f, 1.0f);
    Engine::Graphics::CDrawContext context(pGraphics);
    // The square's alpha is cleared, then the "blend" mask fades the face's edges.
    Engine::Graphics::DrawSpriteScaled(context, pGraphics->GetPlainInstance(), 0.0f, 0.0f, 256.0f, 256.0f, 0x00000000u,
                                       Engine::Graphics::DRAW_BLEND_ADD_ALPHA);
    if (m_game.m_resources.GetCommonSprites())
        Engine::Graphics::DrawSprite(context, *m_game.m_resources.GetCommonSprites()->GetAnimSpriteTexture("blend"),
                                     0.0f, 0.0f, 0xFF000000u, Engine::Graphics::DRAW_BLEND_ALPHA);
    // Has to come before the target is switched back, or sprites still queued would be drawn into
    // the caller's target.
    context.Flush();
    SetTargetWithProjection(*pGraphics, pPrevious);
    m_game.ApplyTransform(saved);
}

// Draws the composed face as one textured quad at the current transform, which the caller has
// already moved to the dialog's frame. If the vertex buffer cannot be created or locked, the face
// is left out of this frame.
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
    if (!pBuffer || pBuffer->Lock(0, 4 * sizeof(Engine::Graphics::CQuadVertex), true) == 0 ||
        pBuffer->GetData() == nullptr)
        return;
    const CMatrix23& m = pGraphics->GetTransform();
    // The target may fill just a part of its texture, so the corners take their texture
    // coordinates from this rectangle and not from 0 to 1.
    const Engine::Geometry::CRect uv = target.GetTextureRect();
    const uint32_t nColour = Engine::CColor::WhiteWithAlpha(fAlpha);
    auto* pVertices = static_cast<Engine::Graphics::CQuadVertex*>(pBuffer->GetData());
    // The corners go round the square: top left, top right, bottom right, bottom left. The side of
    // 256 matches the square masked in RenderCharacterLayer, so the two sizes have to change
    // together.
    const float corners[4][4] = {{0.0f, 0.0f, uv.left, uv.top},
                                 {256.0f, 0.0f, uv.right, uv.top},
                                 {256.0f, 256.0f, uv.right, uv.bottom},
                                 {0.0f, 256.0f, uv.left, uv.bottom}};
    for (int i = 0; i < 4; ++i) {
        // The positions are transformed here and stored finished in the buffer, so a later change
        // of the transform does not move this quad.
        const CVector2 p = m.TransformPoint({corners[i][0], corners[i][1]});
        pVertices[i] = {p.x, p.y, 0.0f, nColour, corners[i][2], corners[i][3]};
    }
    // The buffer is unlocked before the draw call, which must not use vertices that are still open
    // for writing.
    pBuffer->Unlock();
    pGraphics->gSetTexture(0, &target);
    // Clamping keeps filtering at the square's border from picking up texels of the opposite edge.
    pGraphics->gSetTextureAddress(0, Engine::Graphics::ADDRESS_CLAMP, Engine::Graphics::ADDRESS_CLAMP);
    BlendingOn(*pGraphics);
    pGraphics->DrawQuads(pBuffer, 0, 1);
}
