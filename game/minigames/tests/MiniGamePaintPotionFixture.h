#pragma once
// The potion's and the painting's tests: the base's harness with the game class constructed directly (the class
// registry comes later), its scene place and sprites written by the test, and releases of the left button scripted
// per step at points of the game's own coordinates.

#include "game/minigames/tests/MiniGameFixture.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "tools/content/PlaceFileWriter.h"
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
    }
    // Constructs and loads the game as the application starts one.
    TGame& StartGame()
    {
        m_block.name = "@puzzle";
        return LoadGame(Engine::CRefPtr<TGame>(new TGame(&m_app)), GameParams(m_game.className, m_game.placeFile));
    }
    TGame& Played() const { return *dynamic_cast<TGame*>(m_app.GetCurrentMiniGame().Get()); }
    void Advance(int nSteps = 1)
    {
        for (int i = 0; i < nSteps; ++i) {
            m_fNow += kStep;
            Desktop().Tick(m_fNow, kStep);
            Played().Update(m_fNow, kStep);
            Played().StepUpdate(m_fNow, kStep);
        }
    }
    void AdvanceSeconds(double fSeconds) { Advance(static_cast<int>(fSeconds / kStep + 0.5)); }
    void FadeInGame()
    {
        for (int i = 0; i < 100 && Played().IsFadingIn(); ++i)
            Advance();
    }
    // The pointer at the point of the game's coordinates.
    void PointAt(float x, float y)
    {
        Engine::CMouseState& mouse = m_app.GetInput()->GetMouse();
        mouse.m_x = static_cast<int32_t>(x) + Played().GetWindowLeft();
        mouse.m_y = static_cast<int32_t>(y) + Played().GetWindowTop();
    }
    // The left button comes up at the point in one step.
    void ReleaseAt(float x, float y)
    {
        PointAt(x, y);
        Engine::CMouseState& mouse = m_app.GetInput()->GetMouse();
        mouse.m_prevButtons[0] = 1;
        mouse.m_buttons[0] = 0;
        Advance();
        mouse.m_prevButtons[0] = 0;
    }
    int OwnPlays(const char* pId) { return Plays(m_game.className.c_str(), pId); }
};
