// The drawing of the HUD: the inventory bar in its desktop and small-device layouts, the HUD dialog with the
// controls drawn one by one, the dialogs on the inventory, the HUD buttons and the coin board with its count.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "engine/core/KeptCast.h"
#include "engine/core/String.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/dialogs/HudLayouts.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/mainmenu/MainMenuState.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>
#include <span>

using Engine::Controls::CBaseControl;
using Engine::Geometry::CMatrix23;

// Draws the coin board and then its count, in HUD space shifted vertically by (1 - fSlide) *
// fHeight - p * h. With fHeight 100, fSlide 0.25 and no expansion the shift is 75; at fSlide 1 and
// full expansion of a 40 high board it is -40. The caller's transform is put back at the end, so
// the board can be drawn in the middle of other HUD work.
void CPartRenderer::DrawCoinBoard(float fSlide, float fHeight)
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics == nullptr || !m_game.GetResources().GetGameSprites())
        return;
    const CMatrix23 saved = pGraphics->GetTransform();
    float h = static_cast<float>(m_game.GetHudControls().GetCoinBoardHeight());
    // The extra height counts only on touch input while the location still has items to find. A
    // board height of 40 becomes 55 on device profile 2 and 45 on profile 1, so the expanded board
    // travels further there.
    if (m_game.GetGameApplication()->IsTouchInputEnabled() && m_game.GetCurrentLocation() != nullptr &&
        m_game.GetCurrentLocation()->HasItemsToFind()) {
        if (m_game.GetGameApplication()->GetDeviceProfile() == 2)
            h += 15.0f;
        else if (m_game.GetGameApplication()->GetDeviceProfile() == 1)
            h += 5.0f;
    }
    // Without a current location the expansion is 0 and only the slide moves the board.
    const float p =
        m_game.GetCurrentLocation() != nullptr ? m_game.GetCurrentLocation()->GetCoinPanelExpansion() : 0.0f;
    CMatrix23 board = m_game.GetSpaces().GetHud();
    board.ty += (1.0f - fSlide) * fHeight - p * h;
    m_game.ApplyTransform(board);
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    Engine::Graphics::CSpriteInstance& sprite =
        *m_game.GetResources().GetGameSprites()->GetAnimSpriteTexture("inv-top-center");
    Engine::Graphics::CDrawContext context(pGraphics);
    Engine::Graphics::DrawSprite(context, sprite,
                                 static_cast<float>(W / 2 - Engine::Graphics::SpriteFrameWidth(-1, sprite) / 2), 0.0f,
                                 0xFFFFFFFFu, sprite.m_Item.m_nFlags);
    // Flushed before the count, which goes through its own text renderer, so that the number lands
    // on top of the board.
    context.Flush();
    DrawCoinCount();
    m_game.ApplyTransform(saved);
}

// Runs under the transform DrawCoinBoard has applied, so the count moves with the board. Seven
// coins read "7" at a fixed offset on a small touch device, and "x 7" at the offset from the
// settings elsewhere.
void CPartRenderer::DrawCoinCount()
{
    if (m_game.IsTouchInput() && m_game.GetGameApplication()->IsDeviceSmall()) {
        DrawCoinCountTouch();
        return;
    }
    DrawCoinText(static_cast<float>(m_game.GetSettingInt("coin_text_delta_x")),
                 static_cast<float>(m_game.GetSettingInt("coin_text_delta_y")),
                 Engine::CString::Format("x %i", m_game.GetCoinCount()));
}

void CPartRenderer::DrawCoinCountTouch()
{
    DrawCoinText(23.0f, 23.0f, Engine::CString::Format("%i", m_game.GetCoinCount()));
}

// Moves the inventory's coin rectangle by dx and dy without resizing it: left 100 and right 160
// with dx 23 give 123 and 183. Nothing is drawn until the inventory and the fraction font exist.
void CPartRenderer::DrawCoinText(float dx, float dy, const Engine::CString& text)
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics == nullptr || !m_game.GetWindows().GetInventory() || !m_game.GetResources().GetFractionFont())
        return;
    Engine::Graphics::CTextRenderer renderer(pGraphics);
    renderer.SetFont(m_game.GetResources().GetFractionFont());
    const Engine::Geometry::CIntRect& rect = m_game.GetWindows().GetInventory()->GetCoinRect();
    Engine::Graphics::DrawTextSpan(renderer, static_cast<float>(rect.left) + dx, static_cast<float>(rect.top) + dy,
                                   static_cast<float>(rect.right) + dx, static_cast<float>(rect.bottom) + dy, text, 33,
                                   0);
}

// While a transition leads out of a hidden object scene, the bar keeps showing the scene being
// left; otherwise it follows the current location. The result can be null, so callers test it
// before asking for the kind of list.
CQuestLocationController* CPartRenderer::GetHudBarLocation() const
{
    if (m_game.GetTransition().GetSource() != nullptr && m_game.GetTransition().GetSource()->IsHiddenObjectScene())
        return m_game.GetTransition().GetSource();
    return m_game.GetCurrentLocation();
}

void CPartRenderer::DrawHudBar()
{
    if (m_game.IsSmallLayout())
        DrawHudBarSmall();
    else
        DrawHudBarPc();
}

// The items and the list share the bar. At list alpha 1 only the list is drawn, with an inactive
// list only the items, and in between both, the list sliding over the items. The bar transform
// stays applied on return; DrawHudLayer sets its own right after.
void CPartRenderer::DrawHudBarPc()
{
    if (!m_game.GetWindows().GetInventory())
        return;
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    CInventoryPanel& inventory = *m_game.GetWindows().GetInventory();
    if (!(inventory.IsListActive() && inventory.GetListAlpha() == 1.0f))
        inventory.DrawItemsDesktop(0.0f, 0.0f);
    if (inventory.IsListActive()) {
        const float e = Engine::EaseInOutQuad(inventory.GetListAlpha());
        // The top goes on only once the list has fully arrived, and before the bar transform is
        // applied, so it uses the transform the caller set.
        if (e == 1.0f)
            inventory.DrawTop(false, false, {0.0f, 0.0f});
        CQuestLocationController* pLocation = GetHudBarLocation();
        CMatrix23 bar = m_game.GetSpaces().GetHud();
        // The slide distance is the height of "inv-top-9" for both kinds of list. At e = 0.25 and
        // a height of 80 the bar stands 60 away from its resting place, and at e = 1 it is there.
        bar.ty += (1.0f - e) * static_cast<float>(m_game.GetHudLayout().GetHudSpriteHeight("inv-top-9"));
        m_game.ApplyTransform(bar);
        if (pLocation != nullptr && pLocation->IsPictureListScene()) {
            inventory.DrawBar("inv-top-4", "inv-top-5", "inv-top-6");
            inventory.DrawHOCounterOverlays(pLocation);
        } else {
            inventory.DrawBar("inv-top-7", "inv-top-8", "inv-top-9");
            inventory.DrawClassicHiddenList(pLocation);
        }
    }
    // Ends whatever alpha is in force, including the one DrawHudLayer set before the bar, so the
    // drawing after it starts from 1.
    if (pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(1.0f);
}

// The order sets what covers what: items at rest, device buttons, HUD dialogs, then the sliding
// coin board, frame and list over them. With no active list it stops after the buttons.
void CPartRenderer::DrawHudBarSmall()
{
    if (!m_game.GetWindows().GetInventory())
        return;
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    CInventoryPanel& inventory = *m_game.GetWindows().GetInventory();
    const float fHeight = static_cast<float>(m_game.GetHudLayout().GetHudSpriteHeight("iphone-complete-inventory"));
    if (!(inventory.IsListActive() && inventory.GetListAlpha() == 1.0f)) {
        // Slide 1 puts the resting board at its place, moved only by its own expansion. During a
        // slide the board is drawn again below, at the position of the moving panel.
        DrawCoinBoard(1.0f, fHeight);
        inventory.DrawItemsPhone(0.0f, 0.0f);
    }
    if (!inventory.IsListActive()) {
        DrawSmallDeviceButtons();
        return;
    }
    const float e = Engine::EaseInOutQuad(inventory.GetListAlpha());
    if (e == 1.0f) {
        inventory.DrawSmallTop();
        inventory.DrawSmallCovers();
    }
    DrawSmallDeviceButtons();
    CQuestLocationController* pLocation = GetHudBarLocation();
    const CMatrix23 saved = pGraphics != nullptr ? pGraphics->GetTransform() : CMatrix23();
    // The dialogs are placed in screen coordinates. DrawHudDialogs sets the identity for itself,
    // but DrawInventoryAlignedDialog draws under whatever transform is current, so it has to be
    // set here.
    m_game.ApplyTransform(CMatrix23::Identity());
    DrawHudDialogs(false, false);
    DrawInventoryAlignedDialog();
    m_game.ApplyTransform(saved);
    CMatrix23 bar = m_game.GetSpaces().GetHud();
    bar.ty += (1.0f - e) * fHeight;
    m_game.ApplyTransform(bar);
    // The board builds its transform from HUD space, not from the bar's, so it needs the same e
    // and height to move in step: at e = 0.25 and height 120 both are shifted by 90. It restores
    // the bar transform, which the frame and the list below rely on.
    DrawCoinBoard(e, fHeight);
    inventory.DrawSmallHoFrame(0.0f, 0.0f);
    if (pLocation != nullptr && pLocation->IsPictureListScene())
        inventory.DrawHOCounterOverlays(pLocation);
    else
        inventory.DrawClassicHiddenList(pLocation);
    if (pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(1.0f);
}

// Draws the whole HUD for one frame, from the bar up to the captions. The bar is drawn in HUD
// space and everything after it in screen space. A location with a flagged scene gets no HUD at
// all.
void CPartRenderer::DrawHudLayer(float fAlpha, float fHudAlpha)
{
    if (m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->HasFlaggedScene())
        return;
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(std::clamp(fAlpha, 0.0f, 1.0f));
    m_game.ApplyTransform(m_game.GetSpaces().GetHud());
    DrawHudBar();
    // DrawHudBar can return with its slide transform still applied; the dialogs below must not
    // inherit it.
    m_game.ApplyTransform(CMatrix23::Identity());
    DrawHudDialog(true, false, false, false, fHudAlpha);
    // Control 1006 is on the inactive list that DrawHudDialog builds, and gets its own draw here,
    // over the window.
    if (m_game.GetHud().GetHudDialog())
        m_game.DrawControl(m_game.GetHud().GetHudDialog()->FindChild(1006).Get());
    DrawHudDialogs(true, false);
    DrawHudButtons();
    DrawInventory(true, false);
    if (pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(1.0f);
}

bool CPartRenderer::IsAchievementDialogUp() const
{
    // The liveness test comes first, so IsShownInChain is called only on a dialog that passed it.
    const auto up = [](const CMenuDialog* pDialog) {
        return CPartGame::IsLive(pDialog) && pDialog->IsShownInChain(true);
    };
    return up(m_game.GetHud().GetAchievementsDialog().Get()) || up(m_game.GetHud().GetAchievementViewDialog().Get());
}

// Prepares the HUD controls, draws the combine button's patch, then the window with its inactive
// list, and last the hint indicator. fHudAlpha affects only the two combine sprites; a negative
// value means full opacity.
void CPartRenderer::DrawHudDialog(bool bSmall, bool bSliding, bool bTransitionLive, bool bOpeningWindow,
                                  float fHudAlpha)
{
    if (!m_game.GetHud().GetHudDialog() || !m_game.GetHud().GetHudDialog()->IsAlive())
        return;
    CPuzzleDlg& hud = *m_game.GetHud().GetHudDialog();
    // The colour is reset to opaque white on each draw, so a tint left on these buttons does not
    // carry over.
    for (int32_t nId : {1003, 1004, 1005})
        if (CBaseControl* pControl = hud.FindChild(nId).Get())
            pControl->m_Color = Engine::CColor{1.0f, 1.0f, 1.0f, 1.0f};
    // The map button stays hidden: the chapter has no map.
    for (int32_t nId : {1004, 1005})
        if (CBaseControl* pControl = hud.FindChild(nId).Get())
            pControl->m_nStyle |= Engine::Controls::STYLE_VISIBLE;

    // The list is rebuilt on each call; without the clearing it would grow by the same controls
    // every time.
    m_game.GetHud().ClearInactiveControls();
    // Five ids are fixed and up to two are added: 1010 on the small layout, and 1005 unless bSmall
    // is set without bSliding. That fills the seven places, so another id needs a larger array.
    int32_t inactive[7] = {1012, 1011, 1009, 1006, 1013};
    size_t nInactive = 5;
    if (m_game.IsSmallLayout())
        inactive[nInactive++] = 1010;
    if (!(bSmall && !bSliding))
        inactive[nInactive++] = 1005;
    // The span stops at the filled entries, so the unused zero places are never looked up.
    for (int32_t nId : std::span<const int32_t>(inactive, nInactive))
        if (CBaseControl* pControl = hud.FindChild(nId).Get())
            m_game.GetHud().AddInactiveControl(pControl);
    // Under an achievements dialog the menu button comes with the HUD, below the dialog, on the touch profiles.
    if (m_game.GetGameApplication() != nullptr &&
        (m_game.GetGameApplication()->IsDeviceSmall() || m_game.GetGameApplication()->IsDeviceLarge()) &&
        IsAchievementDialogUp())
        DrawInventoryAlignedDialog();

    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    CBaseControl* pCombine = hud.FindChild(1012).Get();
    // The open panel hides the patch it slid out of.
    if (pGraphics != nullptr && pCombine != nullptr && m_game.GetResources().GetCommonSprites() &&
        m_game.GetResources().GetCommonPlace() && !CPartGame::IsLive(m_game.GetDialogs().GetCombine().Get())) {
        const float a = fHudAlpha >= 0.0f ? fHudAlpha : 1.0f;
        const uint32_t nColour = Engine::CColor::WhiteWithAlpha(a);
        const Engine::Geometry::CIntRect button = pCombine->GetScreenOffset();
        Engine::Graphics::CDrawContext context(pGraphics);
        Engine::Graphics::DrawSprite(context,
                                     *m_game.GetResources().GetCommonSprites()->GetAnimSpriteTexture("combine_patch"),
                                     static_cast<float>(button.left), static_cast<float>(button.top), nColour, 0x44);
        const PlaceSDK::CPlaceLayer& layer =
            *m_game.GetResources().GetCommonPlace()->GetLayer("combine-dlg")->GetLayer();
        PlaceSDK::CPlaceObjectInstance* pMix = m_game.GetResources().GetCommonPlace()->GetObject(layer, "combine_mix");
        PlaceSDK::CPlaceObjectInstance* pBg = m_game.GetResources().GetCommonPlace()->GetObject(layer, "combine_bg");
        // The mix sprite keeps its offset from the background, as if the background's corner lay
        // on the button. With bg.left 100, mix.left 130 and button.left 500, dx is -30 and the
        // sprite goes to 530. Vertically the header height setting is taken off dy as well, which
        // moves the sprite further down by that amount. The layer must hold both objects.
        const Engine::Geometry::CIntRect mix = PlaceSDK::PlaceObjectScreenRect(pMix->GetObject());
        const Engine::Geometry::CIntRect bg = PlaceSDK::PlaceObjectScreenRect(pBg->GetObject());
        const int32_t dx = bg.left - mix.left;
        const int32_t dy = bg.top - mix.top - m_game.GetSettingInt("combine_dlg_header_height_delta");
        if (auto* pSprite = dynamic_cast<PlaceSDK::CPlaceSpriteInstance*>(pMix))
            if (pSprite->m_pSpriteInstance != nullptr)
                Engine::Graphics::DrawSprite(context, *pSprite->m_pSpriteInstance, static_cast<float>(button.left - dx),
                                             static_cast<float>(button.top - dy), nColour, 0x44);
        // Flushed before the desktop draws the window, so the patch lies beneath the HUD's
        // controls.
        context.Flush();
    }

    if (m_game.GetGameApplication() != nullptr)
        if (auto* pDesktop =
                dynamic_cast<Engine::Controls::CDesktopManager*>(m_game.GetGameApplication()->GetDesktop()))
            pDesktop->DrawWindow(&hud, m_game.GetHud().GetInactiveControls());

    // The glow point is taken from the centre of control 1003 as it stands this frame. A rectangle
    // from (100, 200) to (140, 240) has its centre at (120, 220), which gives (110, 230), or (108,
    // 220) on touch profile 1. Without the control the previous point stays in use.
    if (CBaseControl* pMap = hud.FindChild(1003).Get()) {
        const Engine::Geometry::CIntRect rect = pMap->GetScreenOffset();
        int32_t x = (rect.left + rect.right) / 2;
        int32_t y = (rect.top + rect.bottom) / 2;
        if (m_game.IsTouchInput() && m_game.GetGameApplication()->GetDeviceProfile() == 1) {
            x -= 12;
        } else {
            x -= 10;
            y += 10;
        }
        m_game.GetHints().SetGlowPos(x, y);
    }
    // The hint indicator over the HUD at its point.
    if (m_game.GetHud().GetFader() && pGraphics != nullptr) {
        Engine::Graphics::CDrawContext context(pGraphics);
        m_game.GetHud().GetFader()->Draw(context, {static_cast<float>(m_game.GetHints().GetGlowPos().x),
                                                   static_cast<float>(m_game.GetHints().GetGlowPos().y)});
        context.Flush();
    }
    (void)bTransitionLive;
    (void)bOpeningWindow;
}

// Draws control 1005 in screen space and restores the transform. The sliding and achievements
// checks count only with bSmall set; DrawHudBarSmall passes false and so always gets past them.
void CPartRenderer::DrawHudDialogs(bool bSmall, bool bSliding)
{
    if (!m_game.GetHud().GetHudDialog() || (bSmall && (bSliding || IsAchievementDialogUp())))
        return;
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    const CMatrix23 saved = pGraphics != nullptr ? pGraphics->GetTransform() : CMatrix23();
    m_game.ApplyTransform(CMatrix23::Identity());
    CPuzzleDlg& hud = *m_game.GetHud().GetHudDialog();
    m_game.DrawControl(hud.FindChild(1005).Get());
    // With the small screens' panel up the HUD lies under the scene; its message comes over the scene again.
    if (m_game.IsTouchInput()) {
        float fLevel = 0.0f;
        bool bPanelUp = false;
        // Only the flag is used here; the level comes along with the same call.
        m_game.GetHudLayout().GetHoPanelLevel(fLevel, bPanelUp);
        CBaseControl* pMessage = hud.FindChild(1006).Get();
        if (bPanelUp && pMessage != nullptr && pMessage->IsShownInChain(true)) {
            // Control 1008 goes first so that the message lies over it.
            m_game.DrawControl(hud.FindChild(1008).Get());
            m_game.DrawControl(pMessage);
        }
    }
    m_game.ApplyTransform(saved);
}

void CPartRenderer::DrawInventoryAlignedDialog()
{
    // The panel may have moved since the last frame (it slides on small devices).
    if (m_game.GetHud().GetMenuButtonDialog())
        m_game.GetHudLayout().AlignDialogToInventory(*m_game.GetHud().GetMenuButtonDialog(), false);
    // Drawn under the current transform, so the caller must have set screen space before.
    m_game.DrawControl(m_game.GetHud().GetMenuButtonDialog().Get());
}

// Draws the menu button dialog, except when bSmall and bSliding are both set, then the quest hint,
// the hover caption and, on top, the skip tutorial dialog.
void CPartRenderer::DrawInventory(bool bSmall, bool bSliding)
{
    if (!(bSmall && bSliding))
        DrawInventoryAlignedDialog();
    DrawInventoryCaption();
    // The caption of the HUD button under the pointer.
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (m_game.GetHud().GetHudDialog() && m_game.GetHud().GetHudDialog()->GetHoverCaption() && pGraphics != nullptr) {
        Engine::Graphics::CDrawContext context(pGraphics);
        m_game.GetHud().GetHudDialog()->GetHoverCaption()->Draw(context);
        context.Flush();
    }
    m_game.DrawControl(m_game.GetDialogs().GetSkipTutorial().Get());
}

void CPartRenderer::DrawInventoryCaption()
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (!m_game.GetWindows().GetInventory() || !m_game.GetWindows().GetInventory()->GetQuestHint() ||
        pGraphics == nullptr)
        return;
    // The panel stood it at the pointer on the screen.
    const CMatrix23 saved = pGraphics->GetTransform();
    m_game.ApplyTransform(CMatrix23::Identity());
    Engine::Graphics::CDrawContext context(pGraphics);
    m_game.GetWindows().GetInventory()->DrawQuestHint(context);
    // Flushed while the identity still applies; after the next line the hint would come under the
    // caller's transform.
    context.Flush();
    m_game.ApplyTransform(saved);
}

// Draws controls 1011 and 1009 on their own. On the small layout 1009 is left to
// DrawSmallDeviceButtons, which puts it under the sliding panel.
void CPartRenderer::DrawHudButtons()
{
    if (!m_game.GetHud().GetHudDialog())
        return;
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    const bool bSmall = m_game.IsSmallLayout();
    const bool bFade =
        bSmall && m_game.GetWindows().GetInventory() && m_game.GetWindows().GetInventory()->IsListActive();
    // The button fades against the list: the input is 1 at list alpha 0 and 0 at list alpha 1, so
    // the button goes as the list comes. The alpha returns to 1 right after, so that the fade
    // touches control 1011 only.
    if (bFade && pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(Engine::EaseInOutQuad(1.0f - m_game.GetWindows().GetInventory()->GetListAlpha()));
    m_game.DrawControl(m_game.GetHud().GetHudDialog()->FindChild(1011).Get());
    if (bFade && pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(1.0f);
    if (!bSmall)
        m_game.DrawControl(m_game.GetHud().GetHudDialog()->FindChild(1009).Get());
}

// Does nothing outside the small layout. The buttons are drawn in screen space and the caller's
// transform is restored, because DrawHudBarSmall calls this between its own steps.
void CPartRenderer::DrawSmallDeviceButtons()
{
    if (!m_game.IsSmallLayout() || !m_game.GetHud().GetHudDialog())
        return;
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    const CMatrix23 saved = pGraphics != nullptr ? pGraphics->GetTransform() : CMatrix23();
    m_game.ApplyTransform(CMatrix23::Identity());
    m_game.DrawControl(m_game.GetHud().GetHudDialog()->FindChild(1009).Get());
    m_game.DrawControl(m_game.GetHud().GetHudDialog()->FindChild(1010).Get());
    m_game.ApplyTransform(saved);
}
