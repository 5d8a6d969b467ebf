#include "game/mainmenu/MainMenuState.h"

namespace {

// The application makes its main menus through this maker.
const bool s_bRegistered = [] {
    Engine::GetGameScreenMakers().pMainMenu = [](Engine::CGameApplication* pApp, bool bFlag) {
        return Engine::CRefPtr<Engine::CGameState>(new CMainMenuState(pApp, bFlag));
    };
    return true;
}();

}  // namespace

void CMainMenuState::LoadResources()
{
    Engine::CRefPtr<CMainMenuResources> pResources(
        new CMainMenuResources(dynamic_cast<Engine::CGameApplication*>(GetApplication())));
    m_pHeld = pResources;
    pResources->Load();
}

CMenuResourceSet* CMainMenuState::GetResources() const { return Engine::DynamicCast<CMenuResourceSet>(m_pHeld.Get()); }
