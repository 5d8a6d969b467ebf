/*
 * Plays the books, fifteen and maze games of the sample in turn within one application and one
 * opened chapter. Each game has its own block, so its handle and its run end before the next game
 * is made. The run starts the game in its constructor and then keeps the clock and the button
 * state; a drag converts game coordinates to screen pixels and sets them directly on the
 * application, one path point per step. The test reads the games' boards and flags to see what the
 * drags changed.
 */
#include "engine/core/FileManager.h"
#include "game/minigames/MiniGameBooks.h"
#include "game/minigames/MiniGameFifteen.h"
#include "game/minigames/MiniGameMaze.h"
#include "game/part/PartGame.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/TempDir.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using CGridSampleApp = SampleTests::CSampleMiniGameApp;

// Runs a game of the sample as the application would: loaded, faded in, past its first second, then played by a
// scripted pointer (game coordinates; the left button down along the path, up at its end).
class CGridSampleRun {
public:
    CGridSampleRun(CGridSampleApp& app, CMiniGame& game, const char* pClass, const char* pPlace)
        : m_app(app), m_game(game)
    {
        const Engine::SMiniGameParams params = SampleTests::SampleMiniGameParams(pClass, pPlace);
        m_game.SetStartParameters(params);
        m_game.Load();
        m_app.SetLast(true);
        // 40 steps of 0.0625 are 2.5 seconds, which cover both the fade in and the first second.
        Step(40);
    }
    void Step(int nSteps)
    {
        for (int i = 0; i < nSteps; ++i, m_fNow += 0.0625) {
            m_game.Update(m_fNow, 0.0625);
            m_game.StepUpdate(m_fNow, 0.0625);
            // Passing the same value twice makes the button's previous state equal its current
            // one, so a press or release set by Drag() is new for one step only.
            m_app.SetButton(0, m_bDown, m_bDown);
        }
    }
    // A path of one point is a plain click: one step with the button down, then one with it up at
    // the same place.
    void Drag(const std::vector<std::pair<float, float>>& path)
    {
        for (size_t i = 0; i < path.size(); ++i) {
            // The input transform leads from the screen to the game, so its inverse gives the
            // pixel at which the game will read the wanted point.
            const Engine::Geometry::CVector2 screen = Engine::Geometry::CMatrix23::Invert(m_game.GetInputTransform())
                                                          .TransformPoint({path[i].first, path[i].second});
            m_app.SetMouse(static_cast<int32_t>(std::lround(screen.x)), static_cast<int32_t>(std::lround(screen.y)));
            m_bDown = true;
            // Only the first point counts as a fresh press; at later points the button was already
            // down, which makes the movement a drag.
            m_app.SetButton(0, true, i > 0);
            Step(1);
        }
        // Cleared before the last step, or Step() would set the button down again after the
        // release.
        m_bDown = false;
        m_app.SetButton(0, false, true);
        Step(1);
    }

private:
    CGridSampleApp& m_app;
    CMiniGame& m_game;
    double m_fNow = 0.0;
    bool m_bDown = false;
};

// The books, fifteen and maze games load from the sample's files and play: a book moves to the other shelf, the
// fifteen tiles are shuffled over the field, and the maze is won by bringing its second picture piece home.
TEST(SampleMiniGamesGrid, TheGridGamesLoadAndPlayOnTheSampleFiles)
{
    TestSupport::CTempDir dir;
    SampleTests::WriteSampleMiniGameFiles(dir.Path());
    {
        CGridSampleApp app;
        Engine::CRefPtr<CPartGame> pPart = SampleTests::OpenSampleChapter(app, dir.Path());
        {
            Engine::CRefPtr<CMiniGameBooks> pBooks(new CMiniGameBooks(&app));
            CGridSampleRun run(app, *pBooks, "CMiniGameBooks", "place/chapter2/minigame_books.place");
            ASSERT_EQ(pBooks->GetBooks().size(), 4u);
            EXPECT_TRUE(pBooks->GetBooks()[2].bTurned);
            EXPECT_FALSE(pBooks->GetBooks()[0].bOnRight);
            // The first click picks book 0 up and it stays held after the release; the second
            // click puts it down on the other shelf, leaving -1 for no held book.
            run.Drag({{160, 300}});
            ASSERT_EQ(pBooks->GetHeldBook(), 0);
            run.Drag({{584, 180}});
            EXPECT_EQ(pBooks->GetHeldBook(), -1);
            EXPECT_TRUE(pBooks->GetBooks()[0].bOnRight);
            EXPECT_EQ(pBooks->GetBooks()[0].nRow, 3);
            pBooks->Render();
            pBooks->CloseDialogs();
        }
        {
            Engine::CRefPtr<CMiniGameFifteen> pFifteen(new CMiniGameFifteen(&app));
            CGridSampleRun run(app, *pFifteen, "CMiniGameFifteen", "place/chapter6/minigame_fifteen.place");
            EXPECT_EQ(pFifteen->GetCells().size(), 16u);
            EXPECT_EQ(pFifteen->GetPictureCount(), 4);
            EXPECT_FLOAT_EQ(pFifteen->CellWidth(), 100.0f);
            // A tile beside the gap dragged onto it takes the gap's place.
            const auto gapAt = [&] {
                // The board holds a cell index for each position, so the gap is found by looking
                // up each position's cell. The result is a position, not a cell index.
                for (size_t p = 0; p < pFifteen->GetBoard().size(); ++p)
                    if (pFifteen->GetCells()[static_cast<size_t>(pFifteen->GetBoard()[p])]->m_bGap)
                        return static_cast<int32_t>(p);
                return -1;
            };
            const int32_t nGap = gapAt();
            // Picks a neighbour in the same row: the left one, or the right one when the gap is in
            // the first column. A gap at 6 gives 5, a gap at 4 gives 5 too.
            const int32_t nFrom = nGap % 4 > 0 ? nGap - 1 : nGap + 1;
            const int32_t nTile = pFifteen->GetBoard()[static_cast<size_t>(nFrom)];
            const auto centre = [](int32_t p) {
                // Positions run row by row, four to a row, with cells 100 apart. Position 6 is
                // column 2, row 1, so its centre is (512, 250).
                return std::make_pair(312.0f + 100.0f * static_cast<float>(p % 4), 150.0f + 100.0f * static_cast<float>(p / 4));
            };
            run.Drag({centre(nFrom), centre(nGap)});
            EXPECT_FALSE(pFifteen->IsDragging());
            EXPECT_EQ(pFifteen->GetBoard()[static_cast<size_t>(nGap)], nTile);
            EXPECT_EQ(gapAt(), nFrom);
            pFifteen->Render();
            pFifteen->CloseDialogs();
        }
        {
            Engine::CRefPtr<CMiniGameMaze> pMaze(new CMiniGameMaze(&app));
            CGridSampleRun run(app, *pMaze, "CMiniGameMaze", "place/chapter1/minigame_maze.place");
            EXPECT_TRUE(pMaze->GetCells()[3]->m_bWall && pMaze->GetCells()[1]->m_bEmpty);
            // Checked before the drag, so that the win below can only come from the moves made
            // here.
            EXPECT_FALSE(pMaze->IsWon());
            // One drag around a corner: x falls by 98, then y by 100, with the button held down
            // through the middle point.
            run.Drag({{562, 250}, {464, 250}, {464, 150}});
            EXPECT_EQ(pMaze->GetBoard()[2], 8);
            EXPECT_TRUE(pMaze->IsWon());
            pMaze->Render();
            pMaze->CloseDialogs();
        }
        app.SetCurrentState(nullptr);
    }
    CFileManager::GetInstance().Reset();
}

}  // namespace
