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

// A running mini-game that loads from nothing, never ends and draws nothing; it only answers whether the game
// part's music must stay off while it runs.
class CIdleMiniGame : public Engine::CGameState, public Engine::IMiniGame {
public:
    explicit CIdleMiniGame(Engine::CApplication* pApp, bool bKeepsMusic = false)
        : CGameState(pApp), m_bKeepsMusic(bKeepsMusic)
    {
    }
    void Update(double, double) override {}
    void Render() override {}
    void Load() override {}
    void SetStartParameters(const Engine::SMiniGameParams&) override {}
    bool IsDone() const override { return false; }
    bool IsSkipped() const override { return false; }
    bool IsLost() const override { return false; }
    bool IsActive() const override { return true; }
    bool KeepsMusic() const override { return m_bKeepsMusic; }
    bool GetBlockFlag1() const override { return true; }
    float GetBackdropOpacity() const override { return 1.0f; }
    int32_t GetPlaySeconds() const override { return 0; }
    void CloseDialogs() override {}
    void ReleaseScenes() override {}
    void BeginDraw() override {}
    void EndDraw() override {}

private:
    bool m_bKeepsMusic;
};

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
