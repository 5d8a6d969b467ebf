#pragma once
// The bump and strip puzzle tests' world: the base harness with the game's own scene place and sprite file written
// into the content, the game class made directly (no class registry yet) and started as the application starts a
// mini-game, and frames played as the application plays them: the window's mouse messages and one input poll, then
// fixed steps of which the last carries the last-step flag. Positions are given in the game's own coordinates.

#include "engine/app/Input.h"
#include "game/minigames/tests/MiniGameFixture.h"
#include "tests/support/WindowMouse.h"
#include "tools/content/StartupContent.h"

#include <string>
#include <vector>

template <class TGame>
class CRotatingGameWorld : public CMiniGameHarness {
public:
    // Writes the scene place (its layers and the sprites they name from "spr/<class>.spr") before the chapter's and
    // the mini-game's shared files, opens the content and makes the game part double current.
    void OpenGame(const std::vector<Content::SPlaceLayer>& layers, const std::vector<Content::SSprite>& sprites,
                  Content::SMiniGameData data)
    {
        const std::string root = m_dir.Path() + "/" + data.folder;
        Content::WriteContentFile(root, data.placeFile, Content::PlaceFileBytes(layers));
        Content::WriteContentFile(root, "spr/" + data.className + ".spr", Content::SpriteFileBytes(sprites));
        data.omit.insert(data.placeFile);
        OpenContent(data);
        m_mouse.Open();
    }
    // Makes the game, hands it the start parameters and loads it, as the application does.
    TGame& StartGame()
    {
        m_block.name = "@rotating";
        m_block.bFlag1 = true;
        m_block.bFlag2 = true;
        return LoadGame(Engine::CRefPtr<TGame>(new TGame(&m_app)), GameParams(m_game.className, m_game.placeFile));
    }
    TGame& Played() const { return *dynamic_cast<TGame*>(m_app.GetCurrentMiniGame().Get()); }

    // One frame: the pointer moved to the game point and the buttons held or let go through the window, the poll
    // (the buttons of the poll before become the previous ones), then the steps, the last flagged.
    void Frame(float x, float y, bool bLeft, bool bRight = false, int nSteps = 1)
    {
        m_mouse.Poll(static_cast<int32_t>(x) + Played().GetWindowLeft(),
                     static_cast<int32_t>(y) + Played().GetWindowTop(), bLeft, bRight);
        for (int i = 0; i < nSteps; ++i)
            Tick(i == nSteps - 1);
    }
    // Frames with the pointer resting and the buttons as they are.
    void Rest(int nFrames, float x, float y)
    {
        const Engine::CMouseState& mouse = m_app.GetInput()->GetMouse();
        for (int i = 0; i < nFrames; ++i)
            Frame(x, y, mouse.m_buttons[0] != 0, mouse.m_buttons[1] != 0);
    }
    void Tick(bool bLastStep = true)
    {
        m_fNow += kStep;
        m_app.SetLastStep(bLastStep);
        Desktop().Tick(m_fNow, kStep);
        Played().Update(m_fNow, kStep);
        Played().StepUpdate(m_fNow, kStep);
        m_app.SetLastStep(true);
    }
    // Frames until the fade in has ended, the pointer parked at the place's corner.
    void FadeGameIn()
    {
        for (int i = 0; i < 100 && Played().IsFadingIn(); ++i)
            Frame(0.0f, 0.0f, false);
    }

private:
    TestSupport::CWindowMouse m_mouse{*m_app.GetInput()};
};
