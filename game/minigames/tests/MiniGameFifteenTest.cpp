/*
 * Builds small place scenes with a field and fifteen tiles, opens the sliding puzzle on them and
 * checks its shuffle, moves, dragging, win, zoomed layout and load errors. A board is a list of
 * sixteen entries: the index is a place, counted row by row from the top left, and the value is
 * the cell standing there, 15 being the gap. The world seeds the random numbers, then opens the
 * game, which shuffles as it loads. Tests of moves replace that shuffle with a fixed board before
 * they send pointer input.
 */
#include "game/minigames/MiniGameFifteen.h"
#include "game/minigames/MiniGameRandom.h"
#include "game/minigames/tests/SlideGameWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <set>

namespace {

const char* const kFifteenMove = "chapter6/location_hall_of_the_castle/minigame_fifteens_part_move";

// A field of 4 x 4 cells of 100 pixels from (100, 50): the centre of place (c, r) is (150 + 100c, 100 + 100r).
struct SFifteenSceneSpec {
    // The tiles (by layer index) with "find".
    std::set<int> find;
    // Any count but 15 makes the load fail, which the test of broken layers uses.
    int nTiles = 15;
    bool bField = true;
};

std::string FifteenScene(const SFifteenSceneSpec& spec)
{
    CSlideGameScene scene;
    TestSupport::CPlaceBuilder& place = scene.Place();
    place.Layer("field");
    if (spec.bField)
        place.Object("field").Sprite(0).At(100, 50).Size(400, 400);
    place.Layer("cells");
    for (int i = 0; i < spec.nTiles; ++i) {
        // The tiles start at x = 600, right of the field that ends at 500, so a tile found on a
        // place was put there by the game and not by the scene.
        place.Object(("tile" + std::to_string(i)).c_str()).Sprite(0).At(600, 10.0f * i).Size(100, 100);
        if (spec.find.count(i) != 0)
            place.Bool("find", true);
    }
    return scene.Bytes();
}

// The indices 0 to n - 1; with 15 every tile belongs to the picture, with 13 the last two are
// free.
std::set<int> FifteenFirstTiles(int n)
{
    std::set<int> tiles;
    for (int i = 0; i < n; ++i)
        tiles.insert(i);
    return tiles;
}

class CFifteenWorld : public CSlideGameWorld<CMiniGameFifteen> {
public:
    CFifteenWorld() : CSlideGameWorld("CMiniGameFifteen", "place/chapter6/minigame_fifteen.place") {}
    bool OpenFifteen(const SFifteenSceneSpec& spec, uint32_t nSeed = 1)
    {
        // The seed must be set before the game opens, since the board is already shuffled when
        // Open() returns.
        SeedMiniGameRandom(nSeed);
        return Open(FifteenScene(spec), {kFifteenMove});
    }
    // Lays the cells out as the board says.
    void SetBoard(const std::vector<int32_t>& board) { Puzzle().LayOutBoardForTest(board); }
    // Every tile home, the gap at that place (the tile of that place where the gap belongs).
    void SetGapAt(int32_t nGap)
    {
        std::vector<int32_t> board(16);
        std::iota(board.begin(), board.end(), 0);
        // For nGap = 5 the gap goes to place 5 and tile 5 to place 15; for nGap = 15 the swap
        // changes nothing.
        std::swap(board[static_cast<size_t>(nGap)], board[15]);
        SetBoard(board);
    }
};

float FifteenX(int32_t c) { return 150.0f + 100.0f * static_cast<float>(c); }
float FifteenY(int32_t r) { return 100.0f + 100.0f * static_cast<float>(r); }

// The order can be won: the parity of the permutation equals that of the gap's distance to the last place.
bool FifteenSolvable(const std::vector<int32_t>& board)
{
    // The gap counts as value 15 here. A move swaps the gap with a neighbour, which flips the
    // parity of the permutation and changes the gap's distance by one, so the two parities stay
    // equal or stay different for good. Gap and tile 14 exchanged give 1 inversion and distance 1:
    // solvable. Tiles 13 and 14 exchanged give 1 inversion and distance 0: not solvable.
    int nInversions = 0;
    for (size_t i = 0; i < board.size(); ++i)
        for (size_t j = i + 1; j < board.size(); ++j)
            nInversions += board[i] > board[j] ? 1 : 0;
    const auto gap = static_cast<int32_t>(std::find(board.begin(), board.end(), 15) - board.begin());
    return nInversions % 2 == (std::abs(gap % 4 - 3) + std::abs(gap / 4 - 3)) % 2;
}

class MiniGameFifteenTest : public ::testing::Test {};

TEST_F(MiniGameFifteenTest, TheShuffleIsSeededAndLaysEveryCellOnItsPlace)
{
    std::vector<int32_t> first;
    for (int nRun = 0; nRun < 2; ++nRun) {
        CFifteenWorld world;
        ASSERT_TRUE(world.OpenFifteen({{0, 1, 2}}, 1234)) << world.m_error;
        const CMiniGameFifteen& game = world.Puzzle();
        ASSERT_EQ(game.GetCells().size(), 16u);
        EXPECT_TRUE(game.GetCells()[15]->m_bGap);
        EXPECT_EQ(game.GetPictureCount(), 3);
        // A tile with "find" has its layer index as its home; one without has -1 and no home to
        // reach.
        EXPECT_EQ(game.GetCells()[2]->m_nOwnPosition, 2);
        EXPECT_EQ(game.GetCells()[3]->m_nOwnPosition, -1);
        std::vector<int32_t> sorted = game.GetBoard();
        std::sort(sorted.begin(), sorted.end());
        std::vector<int32_t> all(16);
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(sorted, all);
        for (int32_t p = 0; p < 16; ++p) {
            // The board is read from place to cell, and the cell must in turn report that same
            // place as its column and row.
            const CMiniGameFifteen::CCell& cell = *game.GetCells()[static_cast<size_t>(game.GetBoard()[p])];
            EXPECT_EQ(cell.GetColumn(), p % 4);
            EXPECT_EQ(cell.GetRow(), p / 4);
            EXPECT_FLOAT_EQ(cell.GetCentre().x, FifteenX(p % 4));
            if (!cell.m_bGap) {
                EXPECT_FLOAT_EQ(cell.GetRect().left, FifteenX(p % 4) - 50.0f);
            }
            EXPECT_FLOAT_EQ(cell.GetCentre().y, FifteenY(p / 4));
        }
        if (nRun == 0)
            first = game.GetBoard();
        else
            EXPECT_EQ(game.GetBoard(), first);
    }
}

TEST_F(MiniGameFifteenTest, OnlyBoardsWithAtMostOneFreeTileAreMadeSolvable)
{
    // Counts the seeds whose 13-picture board can't be won. At least one is needed at the end, or
    // the branch that checks the exchange would never have run.
    int nUnsolvable13 = 0;
    for (uint32_t nSeed = 1; nSeed <= 12; ++nSeed) {
        SCOPED_TRACE(nSeed);
        std::vector<int32_t> boards[3];
        const int counts[3] = {15, 14, 13};
        for (int k = 0; k < 3; ++k) {
            CFifteenWorld world;
            ASSERT_TRUE(world.OpenFifteen({FifteenFirstTiles(counts[k])}, nSeed)) << world.m_error;
            boards[k] = world.Puzzle().GetBoard();
        }
        EXPECT_TRUE(FifteenSolvable(boards[0]));
        EXPECT_TRUE(FifteenSolvable(boards[1]));
        // The number of picture tiles doesn't alter the draw, so one seed gives the same order for
        // 15 and 14 pictures. With 13, two free tiles can trade places unnoticed, so either parity
        // can be won and no correction is needed.
        EXPECT_EQ(boards[0], boards[1]);
        if (!FifteenSolvable(boards[2])) {
            // Left as shuffled; the same draw with 15 pictures had its first two tiles exchanged.
            ++nUnsolvable13;
            std::vector<int32_t> exchanged = boards[2];
            // The gap is passed over: an order starting 15, 4, 9 has 4 and 9 exchanged. Exchanging
            // two tiles flips the parity while the gap stays, which turns an unsolvable order into
            // a solvable one.
            const auto first = std::find_if(exchanged.begin(), exchanged.end(), [](int32_t v) { return v != 15; });
            const auto second = std::find_if(first + 1, exchanged.end(), [](int32_t v) { return v != 15; });
            std::iter_swap(first, second);
            EXPECT_EQ(boards[0], exchanged);
        } else {
            EXPECT_EQ(boards[0], boards[2]);
        }
    }
    EXPECT_GT(nUnsolvable13, 0);
}

TEST_F(MiniGameFifteenTest, TilesMoveOnlyIntoAGapBesideThemInTheirRowOrColumn)
{
    CFifteenWorld world;
    ASSERT_TRUE(world.OpenFifteen({{0}})) << world.m_error;
    CMiniGameFifteen& game = world.Puzzle();
    const struct {
        // Both numbers are places, not cells; the cell is looked up on the board once the gap has
        // been set.
        int32_t nGap, nTile, nDirection;
    } cases[] = {
        {3, 4, CMiniGameFifteen::DIR_NONE},  // column 0 never into the end of the row above
        {4, 3, CMiniGameFifteen::DIR_NONE},  // the end of a row never into the start of the next
        {4, 5, CMiniGameFifteen::DIR_LEFT},    {1, 0, CMiniGameFifteen::DIR_RIGHT},
        {3, 7, CMiniGameFifteen::DIR_UP},      {12, 8, CMiniGameFifteen::DIR_DOWN},
        {0, 15, CMiniGameFifteen::DIR_NONE},   {14, 15, CMiniGameFifteen::DIR_LEFT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nGap * 100 + c.nTile);
        world.SetGapAt(c.nGap);
        const int32_t nCell = game.GetBoard()[static_cast<size_t>(c.nTile)];
        EXPECT_EQ(game.GetMoveDirection(nCell), c.nDirection);
        int32_t nColumn = 0;
        int32_t nRow = 0;
        game.GetGapPlace(nCell, nColumn, nRow);
        // A tile that can move gets the gap's place, one that can't gets its own. With the gap at
        // 4, the tile at 5 gets column 0, row 1, which is 4 again.
        EXPECT_EQ(nColumn + 4 * nRow, c.nDirection == CMiniGameFifteen::DIR_NONE ? c.nTile : c.nGap);
    }
    EXPECT_FALSE(game.IsGapAt(-1));
    EXPECT_FALSE(game.IsGapAt(16));
}

TEST_F(MiniGameFifteenTest, ADraggedTileMovesOncePastTheMiddleAndReturnsBefore)
{
    // The gap at (1, 1); the tile left of it at (150, 200), the one above it at (250, 100).
    const struct {
        // The first point is the press, the others are pointer moves. The middle between x = 150
        // and the gap at x = 250 is 200, so letting go at 195 returns the tile and at 205 moves
        // it. Only the last point decides: the third path overshoots to 400 and strays in y, yet
        // still moves the tile.
        std::vector<std::pair<float, float>> path;
        int32_t nTile;
        bool bMoves;
    } cases[] = {
        {{{150, 200}, {195, 200}}, 4, false},
        {{{150, 200}, {205, 200}}, 4, true},
        {{{150, 200}, {400, 260}, {205, 120}}, 4, true},
        {{{150, 200}, {100, 200}}, 4, false},
        {{{250, 100}, {250, 140}}, 1, false},
        {{{250, 100}, {250, 400}}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.back().first * 1000 + c.path.back().second);
        CFifteenWorld world;
        // Tile 5 is the only picture tile and SetGapAt(5) puts it at place 15, so none of these
        // moves can win and stop the game.
        ASSERT_TRUE(world.OpenFifteen({{5}})) << world.m_error;
        CMiniGameFifteen& game = world.Puzzle();
        world.Begin();
        world.SetGapAt(5);
        const int32_t nCell = game.GetBoard()[static_cast<size_t>(c.nTile)];
        world.Press(c.path.front().first, c.path.front().second);
        ASSERT_TRUE(game.IsDragging());
        for (size_t i = 1; i < c.path.size(); ++i) {
            world.MoveTo(c.path[i].first, c.path[i].second);
            // Only along the way to the gap.
            const CMiniGameFifteen::CCell& cell = *game.GetCells()[static_cast<size_t>(nCell)];
            // The tile is held between its own place and the gap. For the tile at place 4 both y
            // limits are 200, so it can't leave its row, and pulling it left to x = 100 leaves it
            // at 150.
            EXPECT_GE(cell.GetCentre().x, FifteenX(c.nTile % 4));
            EXPECT_LE(cell.GetCentre().x, FifteenX(1));
            EXPECT_GE(cell.GetCentre().y, FifteenY(c.nTile / 4));
            EXPECT_LE(cell.GetCentre().y, FifteenY(1));
        }
        world.Release();
        EXPECT_FALSE(game.IsDragging());
        EXPECT_FALSE(game.GetDragged());
        const int32_t nHome = c.bMoves ? 5 : c.nTile;
        EXPECT_EQ(game.GetBoard()[static_cast<size_t>(nHome)], nCell);
        // Compared exactly: on release the tile sits on the centre of a place, not where the
        // pointer left it.
        EXPECT_EQ(game.GetCells()[static_cast<size_t>(nCell)]->GetCentre().x, FifteenX(nHome % 4));
        EXPECT_EQ(game.GetCells()[static_cast<size_t>(nCell)]->GetCentre().y, FifteenY(nHome / 4));
        EXPECT_TRUE(game.IsGapAt(c.bMoves ? c.nTile : 5));
        // One sound for the whole drag, whether the tile moves or returns.
        EXPECT_EQ(world.OwnPlays(kFifteenMove), 1);
    }
}

TEST_F(MiniGameFifteenTest, ClicksWaitASecondAndTilesWithoutAGapOnlySound)
{
    // The picture tile 5 stands away from home, so that no move wins.
    CFifteenWorld world;
    ASSERT_TRUE(world.OpenFifteen({{5}})) << world.m_error;
    CMiniGameFifteen& game = world.Puzzle();
    // Presses count only in a frame's last step, so this must be set before clicking. Begin()
    // isn't called here, as the wait at the start is what is tested.
    world.m_app.SetLast(true);
    world.Advance();
    world.SetGapAt(5);
    world.Click(150, 200);
    world.Advance(13);
    world.Click(150, 200);
    EXPECT_EQ(world.OwnPlays(kFifteenMove), 0);
    // The first two clicks made no sound and this one does, so the wait has run out in between.
    // The pointer doesn't move during the click, so the tile returns and the gap stays at place 5.
    world.Click(150, 200);
    EXPECT_EQ(world.OwnPlays(kFifteenMove), 1);

    // A tile without the gap beside it sounds and stays; the gap itself does nothing.
    world.Press(450, 400);
    // (450, 400) is place 15, far from the gap; the sound comes with the press, before the
    // release.
    EXPECT_EQ(world.OwnPlays(kFifteenMove), 2);
    EXPECT_FALSE(game.IsDragging());
    world.Release();
    world.Click(250, 200);
    EXPECT_EQ(world.OwnPlays(kFifteenMove), 2);
    // Only in the last step of a frame.
    world.m_app.SetLast(false);
    // The same tile answered a click above, so only the step not being the last one can make this
    // press go unheard.
    world.Press(150, 200);
    EXPECT_FALSE(game.IsDragging());
    world.Release();
    EXPECT_EQ(world.OwnPlays(kFifteenMove), 2);
}

TEST_F(MiniGameFifteenTest, TheLastPictureTileHomeWinsOnceAndStopsTheTiles)
{
    const struct {
        std::set<int> find;
        int32_t nGap;
        int32_t nTile;
    } cases[] = {
        {FifteenFirstTiles(15), 14, 15},
        // Tiles without "find" may stand anywhere.
        {{3}, 3, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nGap);
        CFifteenWorld world;
        ASSERT_TRUE(world.OpenFifteen({c.find})) << world.m_error;
        CMiniGameFifteen& game = world.Puzzle();
        world.Begin();
        // Starts from the reversed order, sends the picture tiles home, then opens the gap at nGap
        // and sets the tile that belongs there on nTile. For {3}, 3, 7: tile 3 goes home to place
        // 3, the gap swaps with it from place 0, and tile 3 then swaps from place 0 to place 7,
        // right below the gap.
        std::vector<int32_t> board(16);
        std::iota(board.begin(), board.end(), 0);
        std::reverse(board.begin(), board.end());
        for (const int tile : c.find)
            std::swap(board[static_cast<size_t>(std::find(board.begin(), board.end(), tile) - board.begin())],
                      board[static_cast<size_t>(tile)]);
        // The gap where the last picture tile belongs, that tile beside it.
        const auto gap = std::find(board.begin(), board.end(), 15) - board.begin();
        std::swap(board[static_cast<size_t>(gap)], board[static_cast<size_t>(c.nGap)]);
        const auto tile = std::find(board.begin(), board.end(), c.nGap) - board.begin();
        std::swap(board[static_cast<size_t>(tile)], board[static_cast<size_t>(c.nTile)]);
        world.SetBoard(board);
        // Makes sure that the prepared board isn't already won, so the win below comes from the
        // drag.
        game.CheckSolved();
        ASSERT_FALSE(game.IsWon());

        world.Drag({{FifteenX(c.nTile % 4), FifteenY(c.nTile / 4)}, {FifteenX(c.nGap % 4), FifteenY(c.nGap / 4)}});
        EXPECT_TRUE(game.IsWon());
        EXPECT_EQ(game.GetGameState(), CMiniGameFifteen::GAME_SOLVED);
        EXPECT_EQ(world.Plays("minigame", "minigame_complete"), 1);
        // Dragging the tile back after the win must do nothing: the sound count stays at 1 and the
        // tile stays home.
        world.Drag({{FifteenX(c.nGap % 4), FifteenY(c.nGap / 4)}, {FifteenX(c.nTile % 4), FifteenY(c.nTile / 4)}});
        EXPECT_EQ(world.OwnPlays(kFifteenMove), 1);
        EXPECT_EQ(game.GetBoard()[static_cast<size_t>(c.nGap)], c.nGap);
    }
}

TEST_F(MiniGameFifteenTest, ThePhoneLayoutZoomsAboutThePlaceCentreAndClicksFollow)
{
    CFifteenWorld world;
    world.m_app.SetTouch(1);
    ASSERT_TRUE(world.OpenFifteen({{0}})) << world.m_error;
    CMiniGameFifteen& game = world.Puzzle();
    world.Begin();
    ASSERT_FLOAT_EQ(game.GetZoom(), 1.0f);
    EXPECT_FLOAT_EQ(game.GetWindowTransform().a, 1.3f);
    EXPECT_FLOAT_EQ(game.GetWindowTransform().d, 1.3f);
    // The point (462, 300) is the fixed point of the zoom, so it moves only by the window's left
    // and top.
    const Engine::Geometry::CVector2 centre = game.GetWindowTransform().TransformPoint({462.0f, 300.0f});
    EXPECT_FLOAT_EQ(centre.x, 462.0f + static_cast<float>(game.GetWindowLeft()));
    EXPECT_FLOAT_EQ(centre.y, 300.0f + static_cast<float>(game.GetWindowTop()));

    // A press where the tile left of the gap is drawn takes that tile.
    world.SetGapAt(5);
    // Zoomed by 1.3 about (462, 300), the centre (150, 200) is drawn at (56.4, 170) plus the
    // window's offset. The press goes there, so it hits the right tile only if the game undoes the
    // same transform.
    const Engine::Geometry::CVector2 drawn = game.GetWindowTransform().TransformPoint({FifteenX(0), FifteenY(1)});
    world.m_app.MovePointer(static_cast<int32_t>(drawn.x), static_cast<int32_t>(drawn.y));
    world.m_app.LeftButton(true);
    world.Advance();
    ASSERT_TRUE(game.GetDragged());
    EXPECT_EQ(game.GetDragged().Get(), game.GetCells()[static_cast<size_t>(game.GetBoard()[4])].Get());
}

TEST_F(MiniGameFifteenTest, BrokenLayersAreRefusedAtLoad)
{
    const struct {
        int nTiles;
        bool bField;
        const char* pError;
    } cases[] = {
        {14, true, "CMiniGameFifteen::Load(...) : FAILED : Layer 'cells' must hold 15 objects (found 14)"},
        {16, true, "CMiniGameFifteen::Load(...) : FAILED : Layer 'cells' must hold 15 objects (found 16)"},
        {15, false, "CMiniGameFifteen::Load(...) : FAILED : Invalid layer 'field'"},
    };
    for (const auto& c : cases) {
        CFifteenWorld world;
        SFifteenSceneSpec spec;
        spec.nTiles = c.nTiles;
        spec.bField = c.bField;
        EXPECT_FALSE(world.OpenFifteen(spec));
        EXPECT_EQ(world.m_error, c.pError);
    }
}

}  // namespace
