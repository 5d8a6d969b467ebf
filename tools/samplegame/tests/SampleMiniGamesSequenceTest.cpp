/*
 * Plays four sequence minigames to their end with simulated mouse clicks and a fixed time step of
 * 0.0625 s. The runner template loads one game, steps it past its fade-in and then turns points of
 * the game into presses and releases on the shared app. Each run sits in its own scope, so one
 * game is closed and released before the next is loaded on the same app.
 */
#include "engine/core/FileManager.h"
#include "game/minigames/MiniGameBookShelf.h"
#include "game/minigames/MiniGameMemory.h"
#include "game/minigames/MiniGamePiano.h"
#include "game/minigames/MiniGameSpiritBoard.h"
#include "game/part/PartGame.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/TempDir.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using CSequenceSampleApp = SampleTests::CSampleMiniGameApp;

// One sequence game of the sample, made by its class on its scene place and the shared frame, driven step by step.
template <class TGame>
class CSequenceSampleRun {
public:
    CSequenceSampleRun(CSequenceSampleApp& app, const char* pClass, const char* pPlace)
        : m_app(app), m_pGame(new TGame(&app))
    {
        // The start parameters must be set before Load. The fade-in is then given at most 100
        // steps, 6.25 s of game time, so a fade that never ends cannot hang the test.
        const Engine::SMiniGameParams params = SampleTests::SampleMiniGameParams(pClass, pPlace);
        m_pGame->SetStartParameters(params);
        m_pGame->Load();
        for (int i = 0; i < 100 && m_pGame->IsFadingIn(); ++i)
            Step();
    }
    // The dialogs are closed while m_pGame still holds its reference, which is dropped only after
    // this body.
    ~CSequenceSampleRun() { m_pGame->CloseDialogs(); }
    TGame& Game() { return *m_pGame; }
    void Step(int nSteps = 1)
    {
        for (int i = 0; i < nSteps; ++i) {
            // Time moves first, so the first update sees 0.0625 and not 0. The step is 1/16, exact
            // in binary, so the sum gathers no rounding error.
            m_fNow += 0.0625;
            m_pGame->Update(m_fNow, 0.0625);
            m_pGame->StepUpdate(m_fNow, 0.0625);
        }
    }
    // The condition is tested before each step, so one that already holds costs no time. The last
    // call lets a condition met on the final step still count.
    bool StepUntil(const std::function<bool()>& done, int nLimit = 400)
    {
        for (int i = 0; i < nLimit && !done(); ++i)
            Step();
        return done();
    }
    // A press at the point of the game in one step, the release in the next.
    void Click(float x, float y)
    {
        // Points are relative to the game's window, so its left and top are added to get the mouse
        // position.
        m_app.PressLeft(static_cast<int32_t>(x) + m_pGame->GetWindowLeft(), static_cast<int32_t>(y) + m_pGame->GetWindowTop());
        Step();
        m_app.SetButton(0, false, true);
        Step();
        m_app.ReleaseButtons();
    }
    // Won, and finished once the complete text and the fade out have run.
    bool Finishes() { return m_pGame->IsWon() && StepUntil([&] { return m_pGame->IsDone(); }); }

private:
    // Only a reference, so the app must outlive the run.
    CSequenceSampleApp& m_app;
    Engine::CRefPtr<TGame> m_pGame;
    double m_fNow = 0.0;
};

// The sample's sequence games load from its files and are won by playing them.
TEST(SampleMiniGames, TheSequenceGamesArePlayedToTheEnd)
{
    TestSupport::CTempDir dir;
    SampleTests::WriteSampleMiniGameFiles(dir.Path());
    {
        CSequenceSampleApp app;
        Engine::CRefPtr<CPartGame> pPart = SampleTests::OpenSampleChapter(app, dir.Path());
        {
            // The tune 2, 0, 1 on keys 90 apart.
            CSequenceSampleRun<CMiniGamePiano> piano(app, "CMiniGamePiano", "place/chapter1/minigame_piano.place");
            EXPECT_EQ(piano.Game().GetKeys().size(), 7u);
            // Key 2 is pressed at x = 190 + 90 * 2 = 370, then key 0 at 190 and key 1 at 280.
            for (int nKey : {2, 0, 1})
                piano.Click(190.0f + 90.0f * static_cast<float>(nKey), 300.0f);
            EXPECT_TRUE(piano.Finishes());
        }
        {
            // The piece's window centre lies 20 above the pointer.
            CSequenceSampleRun<CMiniGameSpiritBoard> board(app, "CMiniGameSpiritBoard",
                                                           "place/chapter1/minigame_spiritboard.place");
            for (int nSymbol : {3, 0, 5, 1}) {
                // Symbol 3 gives x = 150 + 120 * 3 = 510. With the two steps of the click, each
                // symbol gets five steps.
                board.Click(150.0f + 120.0f * static_cast<float>(nSymbol), 300.0f);
                board.Step(3);
            }
            EXPECT_EQ(board.Game().GetEntered().size(), 4u);
            EXPECT_TRUE(board.Finishes());
        }
        {
            CSequenceSampleRun<CMiniGameBookShelf> shelf(app, "CMiniGameBookShelf",
                                                         "place/chapter1/minigame_bookshelf.place");
            CMiniGameBookShelf& game = shelf.Game();
            // The random box first, then the boxes that only toggle themselves or one other.
            for (int i = 0; i < 30; ++i) {
                // The boxes are read afresh in each round because a click may close one that was
                // open. With boxes 3 and 1 open, the next is 0, clicked at x = 190.
                const auto closed = [&](size_t n) { return !game.GetBoxes()[n]->IsOpen(); };
                const size_t order[] = {3, 1, 0, 2};
                const size_t* pNext = std::find_if(std::begin(order), std::end(order), closed);
                if (pNext == std::end(order))
                    break;
                shelf.Click(190.0f + 180.0f * static_cast<float>(*pNext), 290.0f);
                // The next choice waits until all boxes are at rest.
                shelf.StepUntil([&] {
                    return std::none_of(game.GetBoxes().begin(), game.GetBoxes().end(),
                                        [](const auto& pBox) { return pBox->IsMoving(); });
                });
            }
            // Finishes returns false at once for a game not yet won, so the win is awaited first.
            EXPECT_TRUE(shelf.StepUntil([&] { return game.IsWon(); }));
            EXPECT_TRUE(shelf.Finishes());
        }
        {
            CSequenceSampleRun<CMiniGameMemory> memory(app, "CMiniGameMemory", "place/chapter1/minigame_memory.place");
            CMiniGameMemory& game = memory.Game();
            ASSERT_EQ(game.GetSequences().size(), 3u);
            for (size_t s = 0; s < game.GetSequences().size(); ++s) {
                ASSERT_TRUE(memory.StepUntil([&] { return game.GetStep() == CMiniGameMemory::STEP_PLAYER; }));
                // The notes come from the loaded sequence, so the test plays whatever the file
                // holds. Lamp 2 is clicked at x = 170 + 180 * 2 = 530.
                for (int32_t nLamp : game.GetSequences()[s]->m_notes) {
                    CMiniGameMemory::CLamp& lamp = *game.GetLamps()[static_cast<size_t>(nLamp)];
                    // A cord still moving from an earlier click is waited for, which matters when
                    // a lamp comes twice in a row.
                    ASSERT_TRUE(memory.StepUntil([&] { return !lamp.m_pCordTween; }));
                    memory.Click(170.0f + 180.0f * static_cast<float>(nLamp), 360.0f);
                }
            }
            EXPECT_TRUE(memory.StepUntil([&] { return game.IsWon(); }));
            EXPECT_TRUE(memory.Finishes());
        }
        app.SetCurrentState(nullptr);
    }
    // The file manager is shared by the whole process, so it is reset before the temporary folder
    // goes out of scope.
    CFileManager::GetInstance().Reset();
}

}  // namespace
