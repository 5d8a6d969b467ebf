/*
 * Plays the potion and the painting games of the sample from files on disk to their win, using
 * simulated mouse releases. The template function opens the chapter, loads the game, steps it
 * until its fade in ends and hands it, with a player, to a script supplied by the test; afterwards
 * it checks the win and takes everything down. The player turns game coordinates into window
 * coordinates and keeps the one clock on which the updates run, so a script holds just the points
 * to release at and the steps to wait.
 */
#include "engine/app/Input.h"
#include "engine/core/FileManager.h"
#include "game/minigames/MiniGamePainting.h"
#include "game/minigames/MiniGamePotion.h"
#include "game/part/PartGame.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowMouse.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <gtest/gtest.h>

namespace {

using CBrewAndPaintSampleApp = SampleTests::CSampleMiniGameApp;

// Steps the game as the application does, each after a poll of the input; releases of the left button at points of
// the game's coordinates, through the window's mouse messages.
class CBrewAndPaintSamplePlayer {
public:
    CBrewAndPaintSamplePlayer(CBrewAndPaintSampleApp& app, CMiniGame& game)
        : m_app(app), m_game(game), m_mouse(*app.GetInput())
    {
        m_mouse.Open();
    }
    void Step(int nSteps = 1)
    {
        for (int i = 0; i < nSteps; ++i) {
            m_app.GetInput()->Poll();
            PlayStep();
        }
    }
    // The pointer moves there, then a step.
    void MoveTo(float x, float y)
    {
        // The point is cut to whole pixels and shifted by the window's corner, because the pointer
        // is set in window coordinates while the scripts use the game's.
        m_app.MovePointer(static_cast<int32_t>(x) + m_game.GetWindowLeft(),
                          static_cast<int32_t>(y) + m_game.GetWindowTop());
        Step();
    }
    // After the move's step the button goes down in a poll that no step sees and up in the next; then a step.
    void ReleaseAt(float x, float y)
    {
        MoveTo(x, y);
        m_mouse.Reach(static_cast<int32_t>(x) + m_game.GetWindowLeft(), static_cast<int32_t>(y) + m_game.GetWindowTop(),
                      false, true);
        // No further poll here, as Step() would make: it would come between the release and the
        // update that has to see it.
        PlayStep();
    }

private:
    void PlayStep()
    {
        // The clock moves first, so the first update runs at 0.0625. Sixteen steps make exactly
        // one second, with no rounding error in the sum.
        m_fNow += 0.0625;
        m_game.Update(m_fNow, 0.0625);
        m_game.StepUpdate(m_fNow, 0.0625);
    }

    CBrewAndPaintSampleApp& m_app;
    CMiniGame& m_game;
    TestSupport::CWindowMouse m_mouse;
    double m_fNow = 0.0;
};

// Plays the game of the class on the sample's files through to its win.
template <class TGame>
void PlayBrewAndPaintSample(const char* pClass, const char* pPlace,
                            const std::function<void(TGame&, CBrewAndPaintSamplePlayer&)>& play)
{
    // Declared outside the inner block, so the folder outlives the application and the game that
    // read from it.
    TestSupport::CTempDir dir;
    SampleTests::WriteSampleMiniGameFiles(dir.Path());
    {
        CBrewAndPaintSampleApp app;
        Engine::CRefPtr<CPartGame> pPart = SampleTests::OpenSampleChapter(app, dir.Path());
        Engine::CRefPtr<TGame> pGame(new TGame(&app));
        const Engine::SMiniGameParams params = SampleTests::SampleMiniGameParams(pClass, pPlace);
        pGame->SetStartParameters(params);
        pGame->Load();
        CBrewAndPaintSamplePlayer player(app, *pGame);
        // The limit of 40 steps, 2.5 seconds, keeps a fade that never ends from hanging the test.
        for (int i = 0; i < 40 && pGame->IsFadingIn(); ++i)
            player.Step();
        // A failed ASSERT inside the script returns from the script alone, so the win check and
        // the clean-up below still run.
        play(*pGame, player);
        EXPECT_TRUE(pGame->IsWon()) << pClass;
        pGame->CloseDialogs();
        pGame = nullptr;
        app.SetCurrentState(nullptr);
    }
    CFileManager::GetInstance().Reset();
}

TEST(SampleMiniGamesBrewAndPaint, ThePotionAndThePaintingArePlayedToTheirWin)
{
    PlayBrewAndPaintSample<CMiniGamePotion>("CMiniGamePotion", "place/chapter3/minigame_potion.place",
                                            [](CMiniGamePotion& game, CBrewAndPaintSamplePlayer& player) {
                                                ASSERT_EQ(game.GetItems().size(), 2u);
                                                ASSERT_EQ(game.GetTargets().size(), 2u);
                                                // The herbs pour into the flask; the mushroom goes into the pot
                                                // once the flask is done.
                                                player.ReleaseAt(132, 152);
                                                // ReleaseAt() moves to the point as well, so the
                                                // game gets two steps with the pointer over the
                                                // flask before the release.
                                                player.MoveTo(580, 380);
                                                player.ReleaseAt(580, 380);
                                                // 24 steps give the flask 1.5 seconds to finish,
                                                // which the check below needs before the mushroom is
                                                // picked up.
                                                player.Step(24);
                                                EXPECT_TRUE(game.GetTargets()[0]->IsComplete());
                                                player.ReleaseAt(272, 152);
                                                player.MoveTo(780, 390);
                                                player.ReleaseAt(780, 390);
                                                player.Step(60);
                                            });
    PlayBrewAndPaintSample<CMiniGamePainting>(
        "CMiniGamePainting", "place/chapter5/minigame_painting.place",
        [](CMiniGamePainting& game, CBrewAndPaintSamplePlayer& player) {
            // Finds the part by its object's name and releases at the middle of its rectangle plus
            // the offset. A name that matches nothing releases nothing, and shows only later as a
            // missing win.
            const auto click = [&](const char* pName, float dx = 0.0f, float dy = 0.0f) {
                for (const auto& pPart : game.GetParts())
                    if (pPart->GetObject()->GetObject().GetName().Equals(pName))
                        player.ReleaseAt(static_cast<float>(pPart->GetRect().left + pPart->GetRect().right) / 2.0f + dx,
                                         static_cast<float>(pPart->GetRect().top + pPart->GetRect().bottom) / 2.0f +
                                             dy);
            };
            click("pot_blue");
            click("sky", -200.0f);
            click("pot_yellow");
            click("sun");
            // The flower and the meadow each take two pots, with the Palette clicked after each
            // pot; the Glass is clicked between the two mixes.
            click("pot_red");
            click("Palette");
            click("pot_blue");
            click("Palette");
            click("flower");
            click("Glass");
            click("pot_yellow");
            click("Palette");
            click("pot_blue");
            click("Palette");
            click("meadow", 200.0f, 40.0f);
            player.Step(16);
        });
}

}  // namespace
