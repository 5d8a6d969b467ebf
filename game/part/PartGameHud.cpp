// The HUD of the game part: the matrix that places it over the inventory panel, the inventory bar in its desktop
// and small-device layouts, the HUD dialog with the controls drawn one by one, and the dialogs on the inventory.

#include "engine/app/GameApplication.h"
#include "game/part/PartGame.h"

#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "engine/core/KeptCast.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/dialogs/HudLayouts.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <span>

using Engine::Controls::CBaseControl;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CVector2;

namespace {


// Sets just the shift, so it relies on a default-constructed matrix being the identity.
CMatrix23 Translation(float x, float y)
{
    CMatrix23 m;
    m.tx = x;
    m.ty = y;
    return m;
}

}  // namespace

// Null without an application or when the driver is of another type, so callers test the result
// before they draw.
Engine::Graphics::CGraphics* CPartGame::GetDrawGraphics() const
{
    // A frame asks some forty times: the answer for the driver's type is kept.
    return m_pGameApp != nullptr ? Engine::KeptDynamicCast<Engine::Graphics::CGraphics>(m_pGameApp->GetGraphics())
                                 : nullptr;
}

// Replaces the transform for sprites and particles together. Code that saves a matrix should also
// restore it through here: setting it on the graphics alone would leave the particles in the old
// space. The effects view is set even when there is no graphics object.
void CPartGame::ApplyTransform(const CMatrix23& m)
{
    if (Engine::Graphics::CGraphics* pGraphics = GetDrawGraphics())
        pGraphics->SetTransform(m);
    // Particles draw in the space of the sprites around them.
    m_resources.SetEffectsView(Engine::ViewTransformRecord(m));
}

// Accepts null, so the result of FindChild can be passed straight in. A control that is not alive,
// or a desktop of another type, draws nothing.
void CPartGame::DrawControl(CBaseControl* pControl)
{
    if (pControl == nullptr || !pControl->IsAlive() || m_pGameApp == nullptr)
        return;
    if (auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(m_pGameApp->GetDesktop()))
        pDesktop->DrawWindow(pControl, nullptr);
}

// Both conditions are needed: a small device without touch input gets the desktop layout.
bool CPartGame::IsSmallLayout() const
{
    return m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled() && m_pGameApp->IsDeviceSmall();
}

// Works out where the HUD stands from the back buffer and the inventory panel. The other methods
// of this class and the bars read the stored matrix, so it has to be refreshed before them when
// the window or the panel changes size.
void CPartHudLayout::UpdateHudTransform()
{
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    Engine::Geometry::CIntRect rect;
    if (m_game.m_windows.GetInventory()) {
        const Engine::Geometry::CRect& panel = m_game.m_windows.GetInventory()->GetScreenRect();
        // The edges are cut to whole pixels before the size is taken, so the HUD's shift is a
        // whole number and its sprites stay on the pixel grid.
        rect = {static_cast<int32_t>(panel.left), static_cast<int32_t>(panel.top), static_cast<int32_t>(panel.right),
                static_cast<int32_t>(panel.bottom)};
    }
    // Centred with 7 pixels to the right; flush left on the small devices.
    int32_t tx = (W - (rect.right - rect.left)) / 2 + 7;
    if (m_game.IsSmallLayout())
        tx = 0;
    // Puts the panel's lower edge on the bottom of the buffer. A 1024 by 768 buffer and an 800 by
    // 120 panel give tx = 112 + 7 = 119 and ty = 648.
    const int32_t ty = H - (rect.bottom - rect.top);
    // The second matrix is the inverse of the first. Negating the shift is enough because the HUD
    // is only moved; adding a scale or rotation would call for a real inverse.
    m_game.m_spaces.SetHud(Translation(static_cast<float>(tx), static_cast<float>(ty)),
                           Translation(static_cast<float>(-tx), static_cast<float>(-ty)));
}

// Fills the array in the order left, top, right, bottom, in screen coordinates. Without an
// inventory a default rectangle is mapped, so the array is written in that case too.
void CPartHudLayout::GetInventoryRect(float afRect[4]) const
{
    Engine::Geometry::CRect panel;
    if (m_game.m_windows.GetInventory())
        panel = m_game.m_windows.GetInventory()->GetScreenRect();
    // Cut to whole pixels like the size in UpdateHudTransform, so both agree on the edges: 10.7
    // counts as 10 in each.
    const CVector2 topLeft = m_game.m_spaces.GetHud().TransformPoint(
        {static_cast<float>(static_cast<int32_t>(panel.left)), static_cast<float>(static_cast<int32_t>(panel.top))});
    const CVector2 bottomRight =
        m_game.m_spaces.GetHud().TransformPoint({static_cast<float>(static_cast<int32_t>(panel.right)),
                                                 static_cast<float>(static_cast<int32_t>(panel.bottom))});
    afRect[0] = topLeft.x;
    afRect[1] = topLeft.y;
    afRect[2] = bottomRight.x;
    afRect[3] = bottomRight.y;
}

namespace {

// Mapping two corners is enough while the matrix only shifts. Under a rotation the result would no
// longer bound the rectangle.
Engine::Geometry::CRect MapHudRect(const Engine::Geometry::CMatrix23& hud, const Engine::Geometry::CRect& rect)
{
    const CVector2 topLeft = hud.TransformPoint({rect.left, rect.top});
    const CVector2 bottomRight = hud.TransformPoint({rect.right, rect.bottom});
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

}  // namespace

// Unlike GetInventoryRect this keeps the fractions of the inner rectangle. Without an inventory it
// returns an empty rectangle rather than one moved by the HUD matrix.
Engine::Geometry::CRect CPartHudLayout::GetInventoryInnerOnScreen() const
{
    return m_game.m_windows.GetInventory()
               ? MapHudRect(m_game.m_spaces.GetHud(), m_game.m_windows.GetInventory()->GetInnerRect())
               : Engine::Geometry::CRect{};
}

Engine::Geometry::CRect CPartHudLayout::GetInventoryPanelOnScreen() const
{
    if (!m_game.m_windows.GetInventory())
        return {};
    const Engine::Geometry::CIntRect panel = m_game.m_windows.GetInventory()->GetPanelRect();
    return MapHudRect(m_game.m_spaces.GetHud(), {static_cast<float>(panel.left), static_cast<float>(panel.top),
                                                 static_cast<float>(panel.right), static_cast<float>(panel.bottom)});
}

// Returns 0 before the game sprites are loaded. Once they are, pName must exist among them, since
// the texture found is used without a test.
int32_t CPartHudLayout::GetHudSpriteHeight(const char* pName) const
{
    if (!m_game.m_resources.GetGameSprites())
        return 0;
    return Engine::Graphics::SpriteFrameHeight(-1, *m_game.m_resources.GetGameSprites()->GetAnimSpriteTexture(pName));
}

// While a transition leaves a hidden-object scene, the bar goes on showing that scene's list, so
// the contents do not change before the bar has slid away. The result can be null, and callers
// allow for that.
CQuestLocationController* CPartRenderer::GetHudBarLocation() const
{
    if (m_game.m_transition.GetSource() != nullptr && m_game.m_transition.GetSource()->IsHiddenObjectScene())
        return m_game.m_transition.GetSource();
    return m_game.m_chapter.GetCurrentLocation();
}

void CPartRenderer::DrawHudBar()
{
    if (m_game.IsSmallLayout())
        DrawHudBarSmall();
    else
        DrawHudBarPc();
}

// Draws from back to front: the items, then the hidden-object bar over them as it slides in. On
// return the bar's transform is still set if the list was active; the alpha alone is reset.
void CPartRenderer::DrawHudBarPc()
{
    if (!m_game.m_windows.GetInventory())
        return;
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    CInventoryPanel& inventory = *m_game.m_windows.GetInventory();
    // The items are left out only when the list is active and fully in, as it covers them then.
    // During the slide both are drawn.
    if (!(inventory.IsListActive() && inventory.GetListAlpha() == 1.0f))
        inventory.DrawItemsDesktop(0.0f, 0.0f);
    if (inventory.IsListActive()) {
        const float e = Engine::EaseInOutQuad(inventory.GetListAlpha());
        if (e == 1.0f)
            inventory.DrawTop(false, false, {0.0f, 0.0f});
        CQuestLocationController* pLocation = GetHudBarLocation();
        CMatrix23 bar = m_game.m_spaces.GetHud();
        // Moves the bar down by the part that has not arrived yet. With a height of 100, e = 0
        // puts it 100 pixels low, e = 0.25 puts it 75 low, and e = 1 puts it in place.
        bar.ty += (1.0f - e) * static_cast<float>(m_game.GetHudLayout().GetHudSpriteHeight("inv-top-9"));
        m_game.ApplyTransform(bar);
        // A picture scene shows counters over its own bar art; other scenes, and a missing
        // location, take the classic list with the second set of sprites.
        if (pLocation != nullptr && pLocation->IsPictureScene()) {
            inventory.DrawBar("inv-top-4", "inv-top-5", "inv-top-6");
            inventory.DrawHOCounterOverlays(pLocation);
        } else {
            inventory.DrawBar("inv-top-7", "inv-top-8", "inv-top-9");
            inventory.DrawClassicHiddenList(pLocation);
        }
    }
    if (pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(1.0f);
}

// The small-device counterpart of DrawHudBarPc. It also draws the page arrows, the book button and
// the menu button dialog, because the sliding bar has to pass over them.
void CPartRenderer::DrawHudBarSmall()
{
    if (!m_game.m_windows.GetInventory())
        return;
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    CInventoryPanel& inventory = *m_game.m_windows.GetInventory();
    const float fHeight = static_cast<float>(m_game.GetHudLayout().GetHudSpriteHeight("iphone-complete-inventory"));
    // The same rule as on the desktop: items are skipped once the list covers them. The coin board
    // is drawn here at its resting place, and again further down with the eased position while the
    // list is active.
    if (!(inventory.IsListActive() && inventory.GetListAlpha() == 1.0f)) {
        DrawCoinBoard(1.0f, fHeight);
        inventory.DrawItemsPhone(0.0f, 0.0f);
    }
    // With no list there is nothing to slide in, so the arrows finish the bar.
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
    // These controls keep screen coordinates, so the HUD shift must not be added to them. The
    // saved matrix is put back afterwards.
    m_game.ApplyTransform(CMatrix23::Identity());
    // Passing false twice gets past the early return that DrawHudDialogs makes for a sliding bar,
    // since here the button is wanted underneath it.
    DrawHudDialogs(false, false);
    DrawInventoryAlignedDialog();
    m_game.ApplyTransform(saved);
    CMatrix23 bar = m_game.m_spaces.GetHud();
    bar.ty += (1.0f - e) * fHeight;
    m_game.ApplyTransform(bar);
    DrawCoinBoard(e, fHeight);
    inventory.DrawSmallHoFrame(0.0f, 0.0f);
    if (pLocation != nullptr && pLocation->IsPictureScene())
        inventory.DrawHOCounterOverlays(pLocation);
    else
        inventory.DrawClassicHiddenList(pLocation);
    if (pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(1.0f);
}

// Draws the HUD dialog in one go, apart from the controls that have their own place in the drawing
// order, with the combine patch beneath and the hint indicator on top. A negative fHudAlpha means
// fully opaque.
void CPartRenderer::DrawHudDialog(bool bSmall, bool bSliding, bool bTransitionLive, bool bOpeningWindow,
                                  float fHudAlpha)
{
    if (!m_game.m_hud.GetHudDialog() || !m_game.m_hud.GetHudDialog()->IsAlive())
        return;
    CPuzzleDlg& hud = *m_game.m_hud.GetHudDialog();
    // Resets the tint to opaque white on each draw, so a colour left from an earlier frame does
    // not carry over.
    for (int32_t nId : {1003, 1004, 1005})
        if (CBaseControl* pControl = hud.FindChild(nId).Get())
            pControl->m_Color = Engine::CColor{1.0f, 1.0f, 1.0f, 1.0f};
    // The map button stays hidden: the chapter has no map.
    for (int32_t nId : {1004, 1005})
        if (CBaseControl* pControl = hud.FindChild(nId).Get())
            pControl->m_nStyle |= Engine::Controls::STYLE_VISIBLE;

    // The list is rebuilt on each draw, as its contents depend on the layout and the slide. Among
    // its ids, 1009 and 1011 are drawn by DrawHudButtons, 1010 by DrawSmallDeviceButtons and 1005
    // by DrawHudDialogs.
    m_game.m_hud.ClearInactiveControls();
    // Room for the five fixed ids and the two added below, which can both apply at once. Another
    // id needs a longer array and, if it is fixed, a higher nInactive.
    int32_t inactive[7] = {1012, 1011, 1009, 1006, 1013};
    size_t nInactive = 5;
    if (m_game.IsSmallLayout())
        inactive[nInactive++] = 1010;
    if (!(bSmall && !bSliding))
        inactive[nInactive++] = 1005;
    for (int32_t nId : std::span<const int32_t>(inactive, nInactive))
        if (CBaseControl* pControl = hud.FindChild(nId).Get())
            m_game.m_hud.AddInactiveControl(pControl);

    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    CBaseControl* pCombine = hud.FindChild(1012).Get();
    // The open panel hides the patch it slid out of.
    if (pGraphics != nullptr && pCombine != nullptr && m_game.m_resources.GetCommonSprites() &&
        m_game.m_resources.GetCommonPlace() && !CPartGame::IsLive(m_game.m_dialogs.GetCombine().Get())) {
        const float a = fHudAlpha >= 0.0f ? fHudAlpha : 1.0f;
        const uint32_t nColour = Engine::CColor::WhiteWithAlpha(a);
        const Engine::Geometry::CIntRect button = pCombine->GetScreenOffset();
        Engine::Graphics::CDrawContext context(pGraphics);
        Engine::Graphics::DrawSprite(context,
                                     *m_game.m_resources.GetCommonSprites()->GetAnimSpriteTexture("combine_patch"),
                                     static_cast<float>(button.left), static_cast<float>(button.top), nColour, 0x44);
        // The common place has to contain this layer and both objects, because their results are
        // used without a test.
        const PlaceSDK::CPlaceLayer& layer = *m_game.m_resources.GetCommonPlace()->GetLayer("combine-dlg")->GetLayer();
        PlaceSDK::CPlaceObjectInstance* pMix = m_game.m_resources.GetCommonPlace()->GetObject(layer, "combine_mix");
        PlaceSDK::CPlaceObjectInstance* pBg = m_game.m_resources.GetCommonPlace()->GetObject(layer, "combine_bg");
        const Engine::Geometry::CIntRect mix = PlaceSDK::PlaceObjectScreenRect(pMix->GetObject());
        const Engine::Geometry::CIntRect bg = PlaceSDK::PlaceObjectScreenRect(pBg->GetObject());
        // The picture is to stand off the button as it stands off the dialog's background. With
        // bg.left 100, mix.left 130 and button.left 40, dx is -30 and it is drawn at 70.
        // Vertically the header setting is added: tops 200 and 250 with a setting of 20 give dy =
        // -70, so 70 below the button's top.
        const int32_t dx = bg.left - mix.left;
        const int32_t dy = bg.top - mix.top - m_game.GetSettingInt("combine_dlg_header_height_delta");
        if (auto* pSprite = dynamic_cast<PlaceSDK::CPlaceSpriteInstance*>(pMix))
            if (pSprite->m_pSpriteInstance != nullptr)
                Engine::Graphics::DrawSprite(context, *pSprite->m_pSpriteInstance,
                                             static_cast<float>(button.left - dx), static_cast<float>(button.top - dy),
                                             nColour, 0x44);
        // Flushed before the dialog is drawn, so that the patch ends up under the HUD's controls.
        context.Flush();
    }

    if (m_game.m_pGameApp != nullptr)
        if (auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(m_game.m_pGameApp->GetDesktop()))
            pDesktop->DrawWindow(&hud, m_game.m_hud.GetInactiveControls());

    // The indicator's point is measured from control 1003. A rectangle from 100 to 140 and 700 to
    // 740 has its centre at 120, 720, which becomes 108, 720 on touch devices with profile 1 and
    // 110, 730 elsewhere. Without the control the previous point stays in use.
    if (CBaseControl* pMap = hud.FindChild(1003).Get()) {
        const Engine::Geometry::CIntRect rect = pMap->GetScreenOffset();
        int32_t x = (rect.left + rect.right) / 2;
        int32_t y = (rect.top + rect.bottom) / 2;
        if (m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsTouchInputEnabled() &&
            m_game.m_pGameApp->GetDeviceProfile() == 1) {
            x -= 12;
        } else {
            x -= 10;
            y += 10;
        }
        m_game.m_hints.SetGlowPos(x, y);
    }
    // The hint indicator over the HUD at its point.
    if (m_game.m_hud.GetFader() && pGraphics != nullptr) {
        Engine::Graphics::CDrawContext context(pGraphics);
        m_game.m_hud.GetFader()->Draw(context, {static_cast<float>(m_game.m_hints.GetGlowPos().x),
                                                static_cast<float>(m_game.m_hints.GetGlowPos().y)});
        context.Flush();
    }
    (void)bTransitionLive;
    (void)bOpeningWindow;
}

// Draws the book button by itself in screen coordinates. It does nothing while a small device's
// bar slides, because DrawHudBarSmall then draws the button at its own moment.
void CPartRenderer::DrawHudDialogs(bool bSmall, bool bSliding)
{
    if (!m_game.m_hud.GetHudDialog() || (bSmall && bSliding))
        return;
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    const CMatrix23 saved = pGraphics != nullptr ? pGraphics->GetTransform() : CMatrix23();
    m_game.ApplyTransform(CMatrix23::Identity());
    m_game.DrawControl(m_game.m_hud.GetHudDialog()->FindChild(1005).Get());
    m_game.ApplyTransform(saved);
}

void CPartRenderer::DrawInventoryAlignedDialog()
{
    // The panel may have moved since the last frame (it slides on small devices).
    if (m_game.m_hud.GetMenuButtonDialog())
        m_game.GetHudLayout().AlignDialogToInventory(*m_game.m_hud.GetMenuButtonDialog(), false);
    m_game.DrawControl(m_game.m_hud.GetMenuButtonDialog().Get());
}

// Draws what lies over the inventory, from back to front: the menu button dialog, the item
// caption, the button caption and the tutorial's skip dialog. The first is left out during a small
// device's slide, when DrawHudBarSmall has drawn it.
void CPartRenderer::DrawInventory(bool bSmall, bool bSliding)
{
    if (!(bSmall && bSliding))
        DrawInventoryAlignedDialog();
    DrawInventoryCaption();
    // The caption of the HUD button under the pointer.
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (m_game.m_hud.GetHudDialog() && m_game.m_hud.GetHudDialog()->GetHoverCaption() && pGraphics != nullptr) {
        Engine::Graphics::CDrawContext context(pGraphics);
        m_game.m_hud.GetHudDialog()->GetHoverCaption()->Draw(context);
        context.Flush();
    }
    m_game.DrawControl(m_game.m_dialogs.GetSkipTutorial().Get());
}

void CPartRenderer::DrawInventoryCaption()
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (!m_game.m_windows.GetInventory() || !m_game.m_windows.GetInventory()->GetQuestHint() || pGraphics == nullptr)
        return;
    // The panel stood it at the pointer on the screen.
    const CMatrix23 saved = pGraphics->GetTransform();
    m_game.ApplyTransform(CMatrix23::Identity());
    Engine::Graphics::CDrawContext context(pGraphics);
    m_game.m_windows.GetInventory()->DrawQuestHint(context);
    // The flush has to come before the restore, so that the hint is drawn under the identity
    // matrix and not under the caller's.
    context.Flush();
    m_game.ApplyTransform(saved);
}

// Draws 1011, and on the desktop also 1009, both of which DrawHudDialog puts on its inactive list.
void CPartRenderer::DrawHudButtons()
{
    if (!m_game.m_hud.GetHudDialog())
        return;
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    const bool bSmall = m_game.IsSmallLayout();
    const bool bFade = bSmall && m_game.m_windows.GetInventory() && m_game.m_windows.GetInventory()->IsListActive();
    // On small devices 1011 fades out as the list comes in: a list alpha of 0.5 gives 0.5, and a
    // full list gives 0. The alpha is global, so it is set back to 1 right after the control.
    if (bFade && pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(Engine::EaseInOutQuad(1.0f - m_game.m_windows.GetInventory()->GetListAlpha()));
    m_game.DrawControl(m_game.m_hud.GetHudDialog()->FindChild(1011).Get());
    if (bFade && pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(1.0f);
    // On small devices 1009 belongs to DrawSmallDeviceButtons, which draws it together with 1010.
    if (!bSmall)
        m_game.DrawControl(m_game.m_hud.GetHudDialog()->FindChild(1009).Get());
}

// Does nothing in the desktop layout. The arrows hold screen coordinates, so the identity matrix
// is set around them and the caller's matrix is restored.
void CPartRenderer::DrawSmallDeviceButtons()
{
    if (!m_game.IsSmallLayout() || !m_game.m_hud.GetHudDialog())
        return;
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    const CMatrix23 saved = pGraphics != nullptr ? pGraphics->GetTransform() : CMatrix23();
    m_game.ApplyTransform(CMatrix23::Identity());
    m_game.DrawControl(m_game.m_hud.GetHudDialog()->FindChild(1009).Get());
    m_game.DrawControl(m_game.m_hud.GetHudDialog()->FindChild(1010).Get());
    m_game.ApplyTransform(saved);
}

// Throws without an application instead of returning a default, so a caller cannot mistake a
// missing setup for a setting of 0.
int32_t CPartGame::GetSettingInt(const char* pName) const
{
    if (m_pGameApp == nullptr)
        throw Engine::CException("Can't find setting named '%s'", pName);
    return m_pGameApp->GetGameSettings().GetInt(pName);
}
