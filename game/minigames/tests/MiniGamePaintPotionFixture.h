#pragma once
// The potion's and the painting's tests: the base's harness with the game class constructed directly (the class
// registry comes later), its scene place and sprites written by the test, and releases of the left button scripted
// per step at points of the game's own coordinates through the window's mouse messages, each step polling the input.

#include "game/minigames/tests/MiniGameFixture.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "tools/content/PlaceFileWriter.h"
#include "tests/support/WindowMouse.h"
#include "tools/content/StartupContent.h"

#include <string>
#include <vector>

template <class TGame>
class CPaintPotionHarness : public CMiniGameHarness {
public:
    // Writes the chapter's and the mini-game's content with the test's own scene place and sprite file, then opens
    // it.
    void OpenGameContent(const std::string& className, const std::string& placeFile, const std::string& placeBytes,
                         const std::string& sprFile, const std::vector<Content::SSprite>& sprites,
                         const std::vector<std::string>& ownSounds)
    {
        Content::SMiniGameData data;
        data.className = className;
        data.placeFile = placeFile;
        data.ownSounds = ownSounds;
        data.omit = {placeFile};
        Content::WriteContentFile(m_dir.Path() + "/data/", placeFile, placeBytes);
        Content::WriteContentFile(m_dir.Path() + "/data/", sprFile, Content::SpriteFileBytes(sprites));
        OpenContent(data);
        m_mouse.Open();
    }
    // Constructs and loads the game as the application starts one.
    TGame& StartGame()
    {
        m_block.name = "@puzzle";
        return LoadGame(Engine::CRefPtr<TGame>(new TGame(&m_app)), GameParams(m_game.className, m_game.placeFile));
    }
    TGame& Played() const { return *dynamic_cast<TGame*>(m_app.GetCurrentMiniGame().Get()); }
    // Steps as the application runs them, each after a poll of the input.
    void Advance(int nSteps = 1)
    {
        for (int i = 0; i < nSteps; ++i) {
            m_app.GetInput()->Poll();
            PlayStep();
        }
    }
    void AdvanceSeconds(double fSeconds) { Advance(static_cast<int>(fSeconds / kStep + 0.5)); }
    void FadeInGame()
    {
        for (int i = 0; i < 100 && Played().IsFadingIn(); ++i)
            Advance();
    }
    // The pointer moves to the point of the game's coordinates; the next step's poll reads it.
    void PointAt(float x, float y)
    {
        m_app.MovePointer(static_cast<int32_t>(x) + Played().GetWindowLeft(),
                          static_cast<int32_t>(y) + Played().GetWindowTop());
    }
    // The left button comes up at the point in one step. Not held already, it goes down in a poll of its own first,
    // which no step sees.
    void ReleaseAt(float x, float y)
    {
        m_mouse.Reach(static_cast<int32_t>(x) + Played().GetWindowLeft(),
                      static_cast<int32_t>(y) + Played().GetWindowTop(), false, true);
        PlayStep();
    }
    int OwnPlays(const char* pId) { return Plays(m_game.className.c_str(), pId); }

private:
    void PlayStep()
    {
        m_fNow += kStep;
        Desktop().Tick(m_fNow, kStep);
        Played().Update(m_fNow, kStep);
        Played().StepUpdate(m_fNow, kStep);
    }

    TestSupport::CWindowMouse m_mouse{*m_app.GetInput()};
};
