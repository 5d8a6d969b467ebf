/*
 * Checks the sliding maze game on a scene built in memory: loading, free directions, dragging, the
 * win and two refused scenes. MazeScene turns a small spec into place bytes, CMazeWorld opens the
 * game on them, and the tests press, move and release at scene points and read the board back. The
 * board maps a place to the cell standing there, while Cell(i) names a cell by its load order; the
 * two agree until a drop swaps cells.
 */
#include "game/minigames/MiniGameMaze.h"
#include "game/minigames/tests/SlideGameWorld.h"

#include <gtest/gtest.h>

#include <array>

namespace {

const char* const kMazeMove = "chapter1/location_dam/minigame_maze_piece_move";

// A field of 5 x 4 cells of 100 pixels from (100, 100): the centre of place (c, r) is (150 + 100c, 150 + 100r).
//   row 0:  P0 find   E1    E2    W3    P4
//   row 1:  P5        W6    E7    P8 find (findpos 2)   E9
//   row 2:  E10       E11   P12   W13   E14
//   row 3:  P15       E16   W17   E18   P19
const char kMazeLayout[] = "PEEWPPWEPEEEPWEPEWEP";

// Tests fill this by position, so the order of the fields matters: {false} drops the find marks,
// and {true, 19, true} leaves the scene one cell short.
struct SMazeSceneSpec {
    bool bFind = true;
    int nCells = 20;
    bool bField = true;
};

// Builds the layers field, cells and cover into place bytes. The builder works on the object named
// last, so a Bool or Int call belongs to the cell whose Object call came before it.
std::string MazeScene(const SMazeSceneSpec& spec)
{
    CSlideGameScene scene;
    TestSupport::CPlaceBuilder& place = scene.Place();
    place.Layer("field");
    if (spec.bField)
        place.Object("field").Sprite(0).At(100, 100).Size(500, 400);
    place.Layer("cells");
    for (int i = 0; i < spec.nCells; ++i) {
        // The cells are stacked at x = 700, outside the field that ends at 600, so the centres the
        // first test finds must come from the game's own layout and not from the scene.
        place.Object(("cell" + std::to_string(i)).c_str()).Sprite(0).At(700, 5.0f * i).Size(100, 100);
        const char kind = kMazeLayout[i % 20];
        if (kind == 'E')
            place.Bool("empty", true);
        else if (kind == 'W')
            place.Bool("wall", true);
        else
            place.Bool("empty", false);
        // Cell 0 gets no findpos, and the first test expects target 0 for it. Cell 8 is sent to
        // place 2, so its target differs from where it starts.
        if (spec.bFind && (i == 0 || i == 8))
            place.Bool("find", true);
        if (spec.bFind && i == 8)
            place.Int("findpos", 2);
    }
    place.Layer("cover").Object("frame").Sprite(0).At(100, 100).Size(500, 400);
    return scene.Bytes();
}

class CMazeWorld : public CSlideGameWorld<CMiniGameMaze> {
public:
    CMazeWorld() : CSlideGameWorld("CMiniGameMaze", "place/chapter1/minigame_maze.place") {}
    bool OpenMaze(const SMazeSceneSpec& spec = SMazeSceneSpec()) { return Open(MazeScene(spec), {kMazeMove}); }
    // The cell index at each board place.
    std::vector<int32_t> Board() const { return Puzzle().GetBoard(); }
    // The index is the load order, not a board place, so it keeps naming the same cell after a
    // swap.
    CMiniGameMaze::CCell& Cell(int32_t i) const { return *Puzzle().GetCells()[static_cast<size_t>(i)]; }
};

float MazeX(int32_t c) { return 150.0f + 100.0f * static_cast<float>(c); }
float MazeY(int32_t r) { return 150.0f + 100.0f * static_cast<float>(r); }

class MiniGameMazeTest : public ::testing::Test {};

TEST_F(MiniGameMazeTest, CellsStandInLayerOrderWithTheirKindsAndOpenSides)
{
    CMazeWorld world;
    ASSERT_TRUE(world.OpenMaze()) << world.m_error;
    CMiniGameMaze& game = world.Puzzle();
    ASSERT_EQ(game.GetCells().size(), 20u);
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(game.GetBoard()[static_cast<size_t>(i)], i);
        EXPECT_EQ(world.Cell(i).GetColumn(), i % 5);
        EXPECT_EQ(world.Cell(i).GetRow(), i / 5);
        EXPECT_FLOAT_EQ(world.Cell(i).GetCentre().x, MazeX(i % 5));
        EXPECT_FLOAT_EQ(world.Cell(i).GetRect().top, MazeY(i / 5) - 50.0f);
        EXPECT_EQ(world.Cell(i).m_bEmpty, kMazeLayout[i] == 'E');
        EXPECT_EQ(world.Cell(i).m_bWall, kMazeLayout[i] == 'W');
    }
    EXPECT_EQ(game.GetPictureCount(), 2);
    EXPECT_EQ(world.Cell(0).m_nTarget, 0);
    EXPECT_EQ(world.Cell(8).m_nTarget, 2);
    EXPECT_EQ(world.Cell(4).m_nTarget, -1);

    // The four slots are left, right, up and down: -1 or 1 where the neighbour is an empty place,
    // 0 where a wall, a piece or the edge blocks it. Cell 2 has E1 on its left and E7 below, so it
    // gives {-1, 0, 0, 1}.
    const struct {
        int32_t nCell;
        std::array<int32_t, 4> directions;
    } cases[] = {
        {0, {0, 1, 0, 0}},    // the grid's edges, a piece below
        {2, {-1, 0, 0, 1}},   // a wall on the right
        {8, {-1, 1, 0, 0}},   // walls above and below
        {19, {-1, 0, -1, 0}}, // the corner
        {5, {0, 0, 0, 1}},    // a piece above, a wall on the right
        {12, {-1, 0, -1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nCell);
        std::array<int32_t, 4> directions{};
        game.GetFreeDirections(world.Cell(c.nCell), directions.data());
        EXPECT_EQ(directions, c.directions);
    }
}

TEST_F(MiniGameMazeTest, PiecesSlideAlongTheLinesIntoOpenPlacesAndSwapOnTheDrop)
{
    // The border between places 8 and 7 is at x = 400: released at 405 the piece stays in column
    // 3, at 395 it lands in column 2. The turn cases hang on the junction at x = 350: 360 is 10
    // units away and the move up is refused, while 353 is 3 away, so the piece goes up to place 2.
    const struct {
        const char* pName;
        std::vector<std::pair<float, float>> path;
        int32_t nPiece;
        // Where the piece ends; the place it left then holds the empty cell that stood there.
        int32_t nEnd;
    } cases[] = {
        {"along a chain of empty places up to a wall",
         {{150, 150}, {250, 150}, {350, 150}, {450, 150}, {550, 150}}, 0, 2},
        {"not into a piece", {{150, 250}, {150, 150}, {250, 250}}, 5, 5},
        {"down into the open place", {{150, 250}, {150, 350}}, 5, 10},
        {"released before leaving its place", {{450, 250}, {405, 250}}, 8, 8},
        {"released past the border", {{450, 250}, {395, 250}}, 8, 7},
        {"off the junction it cannot turn", {{450, 250}, {360, 250}, {360, 150}}, 8, 7},
        {"within 5 units it turns", {{450, 250}, {353, 250}, {353, 150}}, 8, 2},
        {"never off the grid", {{550, 150}, {650, 150}, {550, 50}}, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        // A new world for each case, because without pictures the first drop already wins and a
        // solved maze moves no piece.
        CMazeWorld world;
        ASSERT_TRUE(world.OpenMaze({false})) << world.m_error;
        CMiniGameMaze& game = world.Puzzle();
        world.Begin();
        const int32_t nFrom = c.nPiece;
        world.Press(c.path.front().first, c.path.front().second);
        ASSERT_TRUE(game.IsDragging());
        ASSERT_EQ(game.GetDragged().Get(), &world.Cell(c.nPiece));
        for (size_t i = 1; i < c.path.size(); ++i) {
            world.MoveTo(c.path[i].first, c.path[i].second);
            // Always on a line of the grid, inside it.
            const Engine::Geometry::CVector2 centre = world.Cell(c.nPiece).GetCentre();
            // The cast drops the fraction, so 350.4 still counts as being on the line at 350.
            const bool bOnColumn = static_cast<int32_t>(centre.x) % 100 == 50;
            const bool bOnRow = static_cast<int32_t>(centre.y) % 100 == 50;
            EXPECT_TRUE(bOnColumn || bOnRow) << centre.x << ", " << centre.y;
            EXPECT_TRUE(centre.x >= 150 && centre.x <= 550 && centre.y >= 150 && centre.y <= 450);
        }
        world.Release();
        EXPECT_FALSE(game.IsDragging());
        EXPECT_FALSE(world.Cell(c.nPiece).m_bDragged);
        EXPECT_EQ(game.GetBoard()[static_cast<size_t>(c.nEnd)], c.nPiece);
        // nEnd serves twice: as the place where the piece lands and as the number of the cell that
        // stood there, since the board began in order. Where nothing moved, both checks read the
        // same place.
        EXPECT_EQ(game.GetBoard()[static_cast<size_t>(nFrom)], c.nEnd);
        EXPECT_FLOAT_EQ(world.Cell(c.nPiece).GetCentre().x, MazeX(c.nEnd % 5));
        EXPECT_FLOAT_EQ(world.Cell(c.nPiece).GetCentre().y, MazeY(c.nEnd / 5));
        EXPECT_FLOAT_EQ(world.Cell(c.nEnd).GetCentre().x, MazeX(nFrom % 5));
        // One sound a drop, also one that moved nothing.
        EXPECT_EQ(world.OwnPlays(kMazeMove), 1);
    }
}

TEST_F(MiniGameMazeTest, OnlyPiecesArePickedAndOnlyAfterTheFirstSecond)
{
    CMazeWorld world;
    ASSERT_TRUE(world.OpenMaze()) << world.m_error;
    CMiniGameMaze& game = world.Puzzle();
    world.Begin(false);
    world.m_app.SetLast(true);
    world.Advance();
    // This is the same point whose press is accepted at the end of the test, so the refusal here
    // comes from the time alone.
    world.Press(150, 150);
    EXPECT_FALSE(game.IsDragging());
    world.Release();
    world.Advance(16);
    // An empty place and a wall start nothing; neither does a press in an earlier step of the frame.
    const struct {
        float x, y;
        bool bLast;
    } refused[] = {{250, 150, true}, {450, 150, true}, {150, 150, false}};
    for (const auto& press : refused) {
        world.m_app.SetLast(press.bLast);
        world.Press(press.x, press.y);
        EXPECT_FALSE(game.IsDragging());
        world.Release();
    }
    world.m_app.SetLast(true);
    world.Press(150, 150);
    EXPECT_TRUE(game.IsDragging());
    world.Release();
    // The refused presses and their releases are silent; the one play belongs to the last drop.
    EXPECT_EQ(world.OwnPlays(kMazeMove), 1);
}

TEST_F(MiniGameMazeTest, TheGameIsWonByTheDropThatBringsEveryPictureHome)
{
    {
        // findpos 2 is the target of piece 8; piece 0 already stands on its own place.
        CMazeWorld world;
        ASSERT_TRUE(world.OpenMaze()) << world.m_error;
        CMiniGameMaze& game = world.Puzzle();
        world.Begin();
        // The piece is let go at 405, still inside its own place, so the drop counts and sounds
        // but leaves piece 8 away from its target.
        world.Drag({{450, 250}, {405, 250}});
        EXPECT_FALSE(game.IsWon());
        world.Drag({{450, 250}, {352, 250}, {352, 150}});
        EXPECT_EQ(game.GetBoard()[2], 8);
        EXPECT_TRUE(game.IsWon());
        EXPECT_EQ(game.GetGameState(), CMiniGameMaze::GAME_SOLVED);
        // No piece moves any more.
        world.Drag({{350, 150}, {350, 250}});
        EXPECT_EQ(game.GetBoard()[2], 8);
        EXPECT_EQ(world.OwnPlays(kMazeMove), 2);
    }
    {
        // Without pictures the first drop wins, even one that moved nothing.
        CMazeWorld world;
        ASSERT_TRUE(world.OpenMaze({false})) << world.m_error;
        world.Begin();
        EXPECT_FALSE(world.Puzzle().IsWon());
        world.Click(150, 150);
        EXPECT_TRUE(world.Puzzle().IsWon());
    }
}

TEST_F(MiniGameMazeTest, BrokenLayersAreRefusedAtLoad)
{
    const struct {
        int nCells;
        bool bField;
        const char* pError;
    } cases[] = {
        {19, true, "CMiniGameMaze::Load(...) : FAILED : Layer 'cells' must hold 20 objects (found 19)"},
        {20, false, "CMiniGameMaze::Load(...) : FAILED : Invalid layer 'field'"},
    };
    for (const auto& c : cases) {
        CMazeWorld world;
        EXPECT_FALSE(world.OpenMaze({true, c.nCells, c.bField}));
        EXPECT_EQ(world.m_error, c.pError);
    }
}

}  // namespace
