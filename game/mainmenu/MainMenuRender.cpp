// One drawn frame of the menu: the scene and the menu's own dialogs (left out while the trophy room covers the
// screen), the trophy room, the name error above everything, the fades' black overlay and the frame counter.

#include "game/mainmenu/MainMenuState.h"

#include "engine/graphics/Graphics.h"
#include "engine/values/GameSettings.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/mainmenu/GraveHints.h"
#include "game/mainmenu/MenuDialogHost.h"
#include "game/mainmenu/TrophyRoom.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"

#include <algorithm>

using Engine::Controls::CBaseControl;
using Engine::Geometry::CMatrix23;

namespace {

bool IsShownDialog(const CMenuDialog* pDialog) { return pDialog != nullptr && pDialog->IsShown(); }

// A scale by s about the point.
CMatrix23 ScaleAbout(float s, float cx, float cy)
{
    CMatrix23 matrix;
    matrix.a = s;
    matrix.d = s;
    matrix.tx = cx - s * cx;
    matrix.ty = cy - s * cy;
    return matrix;
}

}  // namespace

void CMainMenuState::Render()
{
    Engine::CGameApplication* pApp = GetGameApp();
    CMenuDialog* pRoom = GetDialog(DLG_TROPHY_ROOM);
    const bool bRoomShown = IsShownDialog(pRoom);
    // The open room covers the screen; only while it opens or closes is the menu seen around it.
    if (!bRoomShown || pRoom->IsFading())
        DrawFrame();
    // The social report's draw call does nothing on this platform.
    if (bRoomShown)
        DrawTrophyRoom();

    // The name error has no parent dialog, so it is drawn here, above the room.
    CMenuDialog* pNameError = GetDialog(DLG_NAME_ERROR);
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(pApp);
    if (IsShownDialog(pNameError) && pGraphics != nullptr) {
        const CMatrix23 kept = pGraphics->GetTransform();
        pGraphics->SetTransform(m_view);
        CMatrix23 zeros;
        zeros.a = 0.0f;
        zeros.d = 0.0f;
        m_pHost->DrawControl(pNameError, false, true, zeros);
        pGraphics->SetTransform(kept);
    }

    if (m_bQuitFade)
        m_fBlackLevel = m_fQuitFadeLevel;
    if (m_bCreditsFade)
        m_fBlackLevel = m_fCreditsFadeLevel;
    pApp->DrawBlackOverlay(m_fBlackLevel);
    pApp->DrawFps();
}

void CMainMenuState::DrawFrame()
{
    Engine::CGameApplication* pApp = GetGameApp();
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(pApp);
    CMainMenuResources* pResources = GetMenuResources();
    if (pGraphics == nullptr || pResources == nullptr)
        return;
    ApplyViewTransform(pApp, m_view, pResources->GetParticles(0));
    pGraphics->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    pGraphics->gSwitch(Engine::Graphics::SWITCH_BLEND, true);
    pGraphics->gSetBlendFunc(Engine::Graphics::BLEND_SRC_ALPHA, Engine::Graphics::BLEND_INV_SRC_ALPHA, 0);
    pGraphics->SetGlobalAlpha(1.0f);

    if (PlaceSDK::CPlaceFile* pSelector = pResources->GetSelectorPlace()) {
        PlaceSDK::CPlaceLayerInstance* pCameraLayer = pSelector->FindLayer("main_camera");
        PlaceSDK::CPlaceObjectInstance* pCamera =
            pCameraLayer != nullptr ? PlaceSDK::CPlaceFile::FindObject(*pCameraLayer->GetLayer(), "Camera.") : nullptr;
        if (pCamera != nullptr && pCamera->GetObject().GetTypeId() == PlaceSDK::CPlaceObject::TYPE_CAMERA) {
            // The camera's view of the scene fills the scene's rectangle on the screen.
            int32_t nWidth = 0;
            int32_t nHeight = 0;
            GetSceneSize(nWidth, nHeight);
            pSelector->RenderObjectInView(*pCamera,
                                          {m_view.a * static_cast<float>(nWidth), m_view.d * static_cast<float>(nHeight)},
                                          {m_view.tx, m_view.ty}, 1.0f);
        } else {
            pSelector->Render(0.0f, 0.0f, 1.0f);
        }
    }

    const CMatrix23 identity = CMatrix23::Identity();
    int32_t W = 0;
    int32_t H = 0;
    ScreenSize(pApp, W, H);
    if (CMenuDialog* pMain = GetDialog(DLG_MAIN)) {
        // While it changes, the main dialog grows from twice its size.
        if (pMain->IsFading()) {
            const float v = pMain->GetAppearAlpha(pMain->IsFadingIn());
            m_pHost->DrawControl(pMain, true, false,
                                 ScaleAbout(2.0f - v, static_cast<float>(W) / 2.0f, static_cast<float>(H) / 2.0f));
        }
        m_pHost->DrawControl(pMain, false, false, identity);
    }
    const auto drawBar = [&](CMenuDialog* pDialog) {
        m_pHost->DrawControl(pDialog, pDialog->IsFading(), false, identity);
    };
    if (CMenuDialog* pBack = GetDialog(DLG_BACK))
        drawBar(pBack);
    if (CMenuDialog* pReset = GetDialog(DLG_RESET_PROFILE)) {
        if (pReset->IsShown())
            pApp->DrawBlackOverlay(pApp->GetGameSettings().GetFloat("DIALOG_BELOW_BLACK_ALPHA") * pReset->GetAlpha());
        drawBar(pReset);
    }

    pGraphics->SetTransform(identity);
    if (m_pGraveHints)
        m_pGraveHints->Draw();
    DrawBonusChapterHint();
}

void CMainMenuState::DrawTrophyRoom()
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(GetGameApp());
    CMenuDialog* pRoom = GetDialog(DLG_TROPHY_ROOM);
    if (pGraphics == nullptr || pRoom == nullptr)
        return;
    const float fAlpha = std::clamp(pRoom->GetAlpha(), 0.0f, 1.0f);
    pGraphics->SetGlobalAlpha(fAlpha);
    if (m_pTrophyRoom) {
        const CMatrix23 kept = pGraphics->GetTransform();
        pGraphics->SetTransform(m_view);
        m_pTrophyRoom->Render(fAlpha, m_view);
        pGraphics->SetTransform(kept);
    }
    const CMatrix23 identity = CMatrix23::Identity();
    if (pRoom->IsFading())
        m_pHost->DrawControl(pRoom, true, false, identity);
    m_pHost->DrawControl(pRoom, false, false, identity);
    if (CBaseControl* pCoins = pRoom->FindChild(2007).Get(); pCoins != nullptr && m_pTrophyRoom) {
        const Engine::Geometry::CIntRect rect = pCoins->GetScreenOffset();
        m_pTrophyRoom->DrawCoins(fAlpha, rect.left, rect.top, rect.right, rect.bottom);
    }
    // Each message over the room darkens what lies below it as it pops up.
    for (EDialog eDialog : {DLG_ACHIEVEMENTS, DLG_TROPHY_BUY, DLG_TROPHY_ERROR, DLG_INSTALL_RESULT}) {
        CMenuDialog* pPopup = GetDialog(eDialog);
        if (!IsShownDialog(pPopup))
            continue;
        pPopup->SetUnderlayLevel(pPopup->IsFading() ? std::clamp(pPopup->GetAlpha(), 0.0f, 1.0f) : 1.0f);
        m_pHost->DrawControl(pPopup, false, true, identity);
    }
    pGraphics->SetGlobalAlpha(1.0f);
}
