#pragma once
// Starts a mini-game that the test made itself (a double, or a game class given a hook before its load) through the
// application's own start: for that one start the application's mini-game maker hands over the made game whatever
// the class name, so the game becomes the running one, takes the parameters, records the starting block and loads
// exactly as a game made by its class name would. The process's maker is put back afterwards, also when the load
// throws (the game then stays the running one, as with any game whose load fails).
//
//   TestSupport::StartMadeMiniGame(app, Engine::CRefPtr<Engine::CGameState>(new CMyDouble(&app)), params);

#include "engine/app/GameApplication.h"
#include "engine/app/GameScreens.h"

namespace TestSupport {

inline void StartMadeMiniGame(Engine::CGameApplication& app, const Engine::CRefPtr<Engine::CGameState>& pGame,
                              const Engine::SMiniGameParams& params)
{
    static Engine::CRefPtr<Engine::CGameState> s_pMade;
    struct SMakerSwap {
        using Maker = decltype(Engine::SGameScreenMakers::pMiniGame);
        SMakerSwap() : previous(Engine::GetGameScreenMakers().pMiniGame)
        {
            Engine::GetGameScreenMakers().pMiniGame = [](Engine::CGameApplication*, const Engine::CString&) {
                Engine::CRefPtr<Engine::CGameState> pMade = s_pMade;
                s_pMade = nullptr;
                return pMade;
            };
        }
        ~SMakerSwap()
        {
            Engine::GetGameScreenMakers().pMiniGame = previous;
            s_pMade = nullptr;
        }
        Maker previous;
    } swap;
    s_pMade = pGame;
    app.StartMiniGame(params);
}

}  // namespace TestSupport
