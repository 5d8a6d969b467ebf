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
