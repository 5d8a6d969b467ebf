#pragma once
// The base harness for a concrete mini-game made by its own constructor (no class registry): the game is started
// with the parameters the application would set, kept as the application's open mini-game and stepped as the
// application steps it.
//
//   CDirectMiniGameHarness world;
//   world.OpenContent(data);                                     // the game's files written before, beside it
//   CMiniGameFishing& game = world.StartDirect<CMiniGameFishing>(data.className, 2);
//   world.StepDirect(4);

#include "game/minigames/tests/MiniGameFixture.h"

class CDirectMiniGameHarness : public CMiniGameHarness {
public:
    // Made, given its start parameters (class name, the content's place files, the chapter id) and loaded.
    template <class T>
    T& StartDirect(const std::string& className, int32_t nChapterId)
    {
        m_block.name = "@minigame";
        Engine::SMiniGameParams params = GameParams(className, m_game.placeFile);
        params.nSecondInt = nChapterId;
        params.hintTextId = "Look closer";
        return LoadGame(Engine::CRefPtr<T>(new T(&m_app)), params);
    }
    CMiniGame& Direct() const { return *dynamic_cast<CMiniGame*>(m_app.GetCurrentMiniGame().Get()); }
    // As Step, for the game made directly.
    void StepDirect(int nSteps = 1, double fStep = kStep)
    {
        for (int i = 0; i < nSteps; ++i) {
            m_fNow += fStep;
            Desktop().Tick(m_fNow, fStep);
            Direct().Update(m_fNow, fStep);
            Direct().StepUpdate(m_fNow, fStep);
        }
    }
    // Steps until the fade in has ended.
    void FadeInDirect()
    {
        for (int i = 0; i < 100 && Direct().IsFadingIn(); ++i)
            StepDirect();
    }
    // A step with the left button going down at the game's point (x, y); the button stays held after it.
    void PressDirect(int32_t x, int32_t y)
    {
        m_app.PressLeft(x + Direct().GetWindowLeft(), y + Direct().GetWindowTop());
        StepDirect();
        m_app.SetButton(0, true, true);
    }
    // A step with the left button coming up; it stays up after it.
    void ReleaseDirect()
    {
        m_app.SetButton(0, false, true);
        StepDirect();
        m_app.ReleaseButtons();
    }
    void ClickDirect(int32_t x, int32_t y)
    {
        PressDirect(x, y);
        ReleaseDirect();
    }
};
