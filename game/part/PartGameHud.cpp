// The HUD of the game part: the matrix that places it over the inventory panel, the inventory bar in its desktop
// and small-device layouts, the HUD dialog with the controls drawn one by one, and the dialogs on the inventory.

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


CMatrix23 Translation(float x, float y)
{
    CMatrix23 m;
    m.tx = x;
    m.ty = y;
    return m;
}

}  // namespace

Engine::Graphics::CGraphics* CPartGame::GetDrawGraphics() const
{
    // A frame asks some forty times: the answer for the driver's type is kept.
    return m_pGameApp != nullptr ? Engine::KeptDynamicCast<Engine::Graphics::CGraphics>(m_pGameApp->GetGraphics())
                                 : nullptr;
}

void CPartGame::ApplyTransform(const CMatrix23& m)
{
    if (Engine::Graphics::CGraphics* pGraphics = GetDrawGraphics())
        pGraphics->SetTransform(m);
    // Particles draw in the space of the sprites around them.
    m_resources.SetEffectsView(Engine::ViewTransformRecord(m));
}

void CPartGame::DrawControl(CBaseControl* pControl)
{
    if (pControl == nullptr || !pControl->IsAlive() || m_pGameApp == nullptr)
        return;
    if (auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(m_pGameApp->GetDesktop()))
        pDesktop->DrawWindow(pControl, nullptr);
}

bool CPartGame::IsSmallLayout() const
{
    return m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled() && m_pGameApp->IsDeviceSmall();
}

void CPartGame::UpdateHudTransform()
{
    int32_t W = 0;
    int32_t H = 0;
    GetBackBufferSize(W, H);
    Engine::Geometry::CIntRect rect;
    if (m_pInventory) {
        const Engine::Geometry::CRect& panel = m_pInventory->GetScreenRect();
        rect = {static_cast<int32_t>(panel.left), static_cast<int32_t>(panel.top), static_cast<int32_t>(panel.right),
                static_cast<int32_t>(panel.bottom)};
    }
    // Centred with 7 pixels to the right; flush left on the small devices.
    int32_t tx = (W - (rect.right - rect.left)) / 2 + 7;
    if (IsSmallLayout())
        tx = 0;
    const int32_t ty = H - (rect.bottom - rect.top);
    m_spaces.SetHud(Translation(static_cast<float>(tx), static_cast<float>(ty)),
                    Translation(static_cast<float>(-tx), static_cast<float>(-ty)));
}

void CPartGame::GetInventoryRect(float afRect[4])
{
    Engine::Geometry::CRect panel;
    if (m_pInventory)
        panel = m_pInventory->GetScreenRect();
    const CVector2 topLeft = m_spaces.GetHud().TransformPoint(
        {static_cast<float>(static_cast<int32_t>(panel.left)), static_cast<float>(static_cast<int32_t>(panel.top))});
    const CVector2 bottomRight = m_spaces.GetHud().TransformPoint({static_cast<float>(static_cast<int32_t>(panel.right)),
                                                             static_cast<float>(static_cast<int32_t>(panel.bottom))});
    afRect[0] = topLeft.x;
    afRect[1] = topLeft.y;
    afRect[2] = bottomRight.x;
    afRect[3] = bottomRight.y;
}

namespace {

Engine::Geometry::CRect MapHudRect(const Engine::Geometry::CMatrix23& hud, const Engine::Geometry::CRect& rect)
{
    const CVector2 topLeft = hud.TransformPoint({rect.left, rect.top});
    const CVector2 bottomRight = hud.TransformPoint({rect.right, rect.bottom});
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

}  // namespace

Engine::Geometry::CRect CPartGame::GetInventoryInnerOnScreen() const
{
    return m_pInventory ? MapHudRect(m_spaces.GetHud(), m_pInventory->GetInnerRect()) : Engine::Geometry::CRect{};
}

Engine::Geometry::CRect CPartGame::GetInventoryPanelOnScreen() const
{
    if (!m_pInventory)
        return {};
    const Engine::Geometry::CIntRect panel = m_pInventory->GetPanelRect();
    return MapHudRect(m_spaces.GetHud(), {static_cast<float>(panel.left), static_cast<float>(panel.top),
                                    static_cast<float>(panel.right), static_cast<float>(panel.bottom)});
}

void CPartGame::GetHoPanelLevel(float& fLevel, bool& bFound) const
{
    if (!IsSmallLayout())
        return;
    for (const CQuestLocationController* pLocation : {m_transition.GetSource(), m_chapter.GetCurrentLocation()}) {
        if (pLocation != nullptr && pLocation->m_fHoPanelLevel != 0.0f) {
            fLevel = pLocation->m_fHoPanelLevel;
            bFound = true;
            return;
        }
    }
}

int32_t CPartGame::GetHudSpriteHeight(const char* pName) const
{
    if (!m_resources.GetGameSprites())
        return 0;
    return Engine::Graphics::SpriteFrameHeight(-1, *m_resources.GetGameSprites()->GetAnimSpriteTexture(pName));
}

CQuestLocationController* CPartGame::GetHudBarLocation() const
{
    if (m_transition.GetSource() != nullptr && m_transition.GetSource()->IsHiddenObjectScene())
        return m_transition.GetSource();
    return m_chapter.GetCurrentLocation();
}

void CPartGame::DrawHudBar()
{
    if (IsSmallLayout())
        DrawHudBarSmall();
    else
        DrawHudBarPc();
}

void CPartGame::DrawHudBarPc()
{
    if (!m_pInventory)
        return;
    Engine::Graphics::CGraphics* pGraphics = GetDrawGraphics();
    CInventoryPanel& inventory = *m_pInventory;
    if (!(inventory.IsListActive() && inventory.GetListAlpha() == 1.0f))
        inventory.DrawItemsDesktop(0.0f, 0.0f);
    if (inventory.IsListActive()) {
        const float e = Engine::EaseInOutQuad(inventory.GetListAlpha());
        if (e == 1.0f)
            inventory.DrawTop(false, false, {0.0f, 0.0f});
        CQuestLocationController* pLocation = GetHudBarLocation();
        CMatrix23 bar = m_spaces.GetHud();
        bar.ty += (1.0f - e) * static_cast<float>(GetHudSpriteHeight("inv-top-9"));
        ApplyTransform(bar);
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

void CPartGame::DrawHudBarSmall()
{
    if (!m_pInventory)
        return;
    Engine::Graphics::CGraphics* pGraphics = GetDrawGraphics();
    CInventoryPanel& inventory = *m_pInventory;
    const float fHeight = static_cast<float>(GetHudSpriteHeight("iphone-complete-inventory"));
    if (!(inventory.IsListActive() && inventory.GetListAlpha() == 1.0f)) {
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
    ApplyTransform(CMatrix23::Identity());
    DrawHudDialogs(false, false);
    DrawInventoryAlignedDialog();
    ApplyTransform(saved);
    CMatrix23 bar = m_spaces.GetHud();
    bar.ty += (1.0f - e) * fHeight;
    ApplyTransform(bar);
    DrawCoinBoard(e, fHeight);
    inventory.DrawSmallHoFrame(0.0f, 0.0f);
    if (pLocation != nullptr && pLocation->IsPictureScene())
        inventory.DrawHOCounterOverlays(pLocation);
    else
        inventory.DrawClassicHiddenList(pLocation);
    if (pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(1.0f);
}

void CPartGame::DrawHudLayer(float fAlpha, float fHudAlpha)
{
    if (m_chapter.GetCurrentLocation() != nullptr && m_chapter.GetCurrentLocation()->HasFlaggedScene())
        return;
    Engine::Graphics::CGraphics* pGraphics = GetDrawGraphics();
    if (pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(std::clamp(fAlpha, 0.0f, 1.0f));
    ApplyTransform(m_spaces.GetHud());
    DrawHudBar();
    ApplyTransform(CMatrix23::Identity());
    DrawHudDialog(true, false, false, false, fHudAlpha);
    if (m_hud.GetHudDialog())
        DrawControl(m_hud.GetHudDialog()->FindChild(1006).Get());
    DrawHudDialogs(true, false);
    DrawHudButtons();
    DrawInventory(true, false);
    if (pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(1.0f);
}

void CPartGame::DrawHudDialog(bool bSmall, bool bSliding, bool bTransitionLive, bool bOpeningWindow, float fHudAlpha)
{
    if (!m_hud.GetHudDialog() || !m_hud.GetHudDialog()->IsAlive())
        return;
    CPuzzleDlg& hud = *m_hud.GetHudDialog();
    for (int32_t nId : {1003, 1004, 1005})
        if (CBaseControl* pControl = hud.FindChild(nId).Get())
            pControl->m_Color = Engine::CColor{1.0f, 1.0f, 1.0f, 1.0f};
    // The map button stays hidden: the chapter has no map.
    for (int32_t nId : {1004, 1005})
        if (CBaseControl* pControl = hud.FindChild(nId).Get())
            pControl->m_nStyle |= Engine::Controls::STYLE_VISIBLE;

    m_hud.ClearInactiveControls();
    int32_t inactive[7] = {1012, 1011, 1009, 1006, 1013};
    size_t nInactive = 5;
    if (IsSmallLayout())
        inactive[nInactive++] = 1010;
    if (!(bSmall && !bSliding))
        inactive[nInactive++] = 1005;
    for (int32_t nId : std::span<const int32_t>(inactive, nInactive))
        if (CBaseControl* pControl = hud.FindChild(nId).Get())
            m_hud.AddInactiveControl(pControl);

    Engine::Graphics::CGraphics* pGraphics = GetDrawGraphics();
    CBaseControl* pCombine = hud.FindChild(1012).Get();
    // The open panel hides the patch it slid out of.
    if (pGraphics != nullptr && pCombine != nullptr && m_resources.GetCommonSprites() && m_resources.GetCommonPlace() &&
        !IsLive(m_dialogs.GetCombine().Get())) {
        const float a = fHudAlpha >= 0.0f ? fHudAlpha : 1.0f;
        const uint32_t nColour = Engine::CColor::WhiteWithAlpha(a);
        const Engine::Geometry::CIntRect button = pCombine->GetScreenOffset();
        Engine::Graphics::CDrawContext context(pGraphics);
        Engine::Graphics::DrawSprite(context, *m_resources.GetCommonSprites()->GetAnimSpriteTexture("combine_patch"),
                                     static_cast<float>(button.left), static_cast<float>(button.top), nColour, 0x44);
        const PlaceSDK::CPlaceLayer& layer = *m_resources.GetCommonPlace()->GetLayer("combine-dlg")->GetLayer();
        PlaceSDK::CPlaceObjectInstance* pMix = m_resources.GetCommonPlace()->GetObject(layer, "combine_mix");
        PlaceSDK::CPlaceObjectInstance* pBg = m_resources.GetCommonPlace()->GetObject(layer, "combine_bg");
        const Engine::Geometry::CIntRect mix = PlaceSDK::PlaceObjectScreenRect(pMix->GetObject());
        const Engine::Geometry::CIntRect bg = PlaceSDK::PlaceObjectScreenRect(pBg->GetObject());
        const int32_t dx = bg.left - mix.left;
        const int32_t dy = bg.top - mix.top - GetSettingInt("combine_dlg_header_height_delta");
        if (auto* pSprite = dynamic_cast<PlaceSDK::CPlaceSpriteInstance*>(pMix))
            if (pSprite->m_pSpriteInstance != nullptr)
                Engine::Graphics::DrawSprite(context, *pSprite->m_pSpriteInstance,
                                             static_cast<float>(button.left - dx), static_cast<float>(button.top - dy),
                                             nColour, 0x44);
        context.Flush();
    }

    if (m_pGameApp != nullptr)
        if (auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(m_pGameApp->GetDesktop()))
            pDesktop->DrawWindow(&hud, m_hud.GetInactiveControls());

    if (CBaseControl* pMap = hud.FindChild(1003).Get()) {
        const Engine::Geometry::CIntRect rect = pMap->GetScreenOffset();
        int32_t x = (rect.left + rect.right) / 2;
        int32_t y = (rect.top + rect.bottom) / 2;
        if (m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled() && m_pGameApp->GetDeviceProfile() == 1) {
            x -= 12;
        } else {
            x -= 10;
            y += 10;
        }
        m_hints.SetGlowPos(x, y);
    }
    // The hint indicator over the HUD at its point.
    if (m_hud.GetFader() && pGraphics != nullptr) {
        Engine::Graphics::CDrawContext context(pGraphics);
        m_hud.GetFader()->Draw(
            context, {static_cast<float>(m_hints.GetGlowPos().x), static_cast<float>(m_hints.GetGlowPos().y)});
        context.Flush();
    }
    (void)bTransitionLive;
    (void)bOpeningWindow;
}

void CPartGame::DrawHudDialogs(bool bSmall, bool bSliding)
{
    if (!m_hud.GetHudDialog() || (bSmall && bSliding))
        return;
    Engine::Graphics::CGraphics* pGraphics = GetDrawGraphics();
    const CMatrix23 saved = pGraphics != nullptr ? pGraphics->GetTransform() : CMatrix23();
    ApplyTransform(CMatrix23::Identity());
    DrawControl(m_hud.GetHudDialog()->FindChild(1005).Get());
    if (m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled()) {
        float fLevel = 0.0f;
        bool bFound = false;
        GetHoPanelLevel(fLevel, bFound);
        CBaseControl* pMessage = m_hud.GetHudDialog()->FindChild(1006).Get();
        if (bFound && pMessage != nullptr && pMessage->IsShownInChain(true)) {
            DrawControl(m_hud.GetHudDialog()->FindChild(1008).Get());
            DrawControl(pMessage);
        }
    }
    ApplyTransform(saved);
}

void CPartGame::DrawInventoryAlignedDialog()
{
    // The panel may have moved since the last frame (it slides on small devices).
    if (m_hud.GetMenuButtonDialog())
        AlignDialogToInventory(*m_hud.GetMenuButtonDialog(), false);
    DrawControl(m_hud.GetMenuButtonDialog().Get());
}

void CPartGame::DrawInventory(bool bSmall, bool bSliding)
{
    if (!(bSmall && bSliding))
        DrawInventoryAlignedDialog();
    DrawInventoryCaption();
    // The caption of the HUD button under the pointer.
    Engine::Graphics::CGraphics* pGraphics = GetDrawGraphics();
    if (m_hud.GetHudDialog() && m_hud.GetHudDialog()->m_pHoverCaption && pGraphics != nullptr) {
        Engine::Graphics::CDrawContext context(pGraphics);
        m_hud.GetHudDialog()->m_pHoverCaption->Draw(context);
        context.Flush();
    }
    DrawControl(m_dialogs.GetSkipTutorial().Get());
}

void CPartGame::DrawInventoryCaption()
{
    Engine::Graphics::CGraphics* pGraphics = GetDrawGraphics();
    if (!m_pInventory || !m_pInventory->GetQuestHint() || pGraphics == nullptr)
        return;
    // The panel stood it at the pointer on the screen.
    const CMatrix23 saved = pGraphics->GetTransform();
    ApplyTransform(CMatrix23::Identity());
    Engine::Graphics::CDrawContext context(pGraphics);
    m_pInventory->DrawQuestHint(context);
    context.Flush();
    ApplyTransform(saved);
}

void CPartGame::DrawHudButtons()
{
    if (!m_hud.GetHudDialog())
        return;
    Engine::Graphics::CGraphics* pGraphics = GetDrawGraphics();
    const bool bSmall = IsSmallLayout();
    const bool bFade = bSmall && m_pInventory && m_pInventory->IsListActive();
    if (bFade && pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(Engine::EaseInOutQuad(1.0f - m_pInventory->GetListAlpha()));
    DrawControl(m_hud.GetHudDialog()->FindChild(1011).Get());
    if (bFade && pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(1.0f);
    if (!bSmall)
        DrawControl(m_hud.GetHudDialog()->FindChild(1009).Get());
}

void CPartGame::DrawSmallDeviceButtons()
{
    if (!IsSmallLayout() || !m_hud.GetHudDialog())
        return;
    Engine::Graphics::CGraphics* pGraphics = GetDrawGraphics();
    const CMatrix23 saved = pGraphics != nullptr ? pGraphics->GetTransform() : CMatrix23();
    ApplyTransform(CMatrix23::Identity());
    DrawControl(m_hud.GetHudDialog()->FindChild(1009).Get());
    DrawControl(m_hud.GetHudDialog()->FindChild(1010).Get());
    ApplyTransform(saved);
}

int32_t CPartGame::GetSettingInt(const char* pName) const
{
    if (m_pGameApp == nullptr)
        throw Engine::CException("Can't find setting named '%s'", pName);
    return m_pGameApp->GetGameSettings().GetInt(pName);
}
