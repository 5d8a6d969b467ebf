#include "game/minigames/MiniGameBooks.h"
#include "game/minigames/tests/SlideGameWorld.h"

#include "tests/support/NullGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char* const kBooksGet = "chapter2/location_library/minigame_books_get";
const char* const kBooksPut = "chapter2/location_library/minigame_books_put";
const char* const kBooksRotate = "chapter2/location_library/minigame_books_rotate";

// Two shelves of 4 x 4 cells of 40 pixels, the left one from (100, 100), the right one from (500, 100). On the left:
// book0 (1 x 2) at column 0, rows 2-3; book1 (2 x 1) on it at columns 0-1, row 1; book2 (1 x 3, rotated, so 3 x 1)
// at columns 1-3, row 3.
struct SBooksSceneSpec {
    int32_t nCellSize = 40;
    bool bLeftStart = true;
    int32_t nRightRows = 4;
};

std::string BooksScene(const SBooksSceneSpec& spec = SBooksSceneSpec())
{
    CSlideGameScene scene;
    scene.PlaceInt("cellsize", spec.nCellSize);
    scene.PlaceInt("cellsizey", 40);
    TestSupport::CPlaceBuilder& place = scene.Place();
    place.Layer("background").Object("clip").Sprite(0).At(20, 20).Size(884, 560);
    place.Layer("left");
    if (spec.bLeftStart)
        place.Object("start_rect").Sprite(0).At(100, 100).Size(160, 160).Int("cellx", 4).Int("celly", 4);
    place.Layer("right").Object("start_rect").Sprite(0).At(500, 100).Size(160, 40.0f * static_cast<float>(spec.nRightRows))
        .Int("cellx", 4).Int("celly", spec.nRightRows);
    place.Object("book0").Sprite(0).At(100, 180).Size(40, 80).Int("cellx", 1).Int("celly", 2);
    place.Object("book1").Sprite(0).At(100, 140).Size(80, 40).Int("cellx", 2).Int("celly", 1);
    place.Object("book2").Sprite(0).At(180, 180).Size(40, 120).Int("cellx", 1).Int("celly", 3);
    place.Last()->GetTransform().angle = 1.5707964f;
    return scene.Bytes();
}

class CBooksWorld : public CSlideGameWorld<CMiniGameBooks> {
public:
    CBooksWorld() : CSlideGameWorld("CMiniGameBooks", "place/chapter2/minigame_books.place") {}
    bool OpenBooks(const SBooksSceneSpec& spec = SBooksSceneSpec(), const char* pTargetLeft = "0")
    {
        return Open(BooksScene(spec), {kBooksGet, kBooksPut, kBooksRotate},
                    {{"place_chapter2_minigame_books_place_use_left_shelf_to_complete", pTargetLeft}});
    }
    const CMiniGameBooks::SBook& Book(int i) const { return Puzzle().GetBooks()[static_cast<size_t>(i)]; }
    // Shelf (1 right), column and row of the book.
    std::vector<int32_t> Where(int i) const { return {Book(i).bOnRight ? 1 : 0, Book(i).nColumn, Book(i).nRow}; }
};

class MiniGameBooksTest : public ::testing::Test {};

TEST_F(MiniGameBooksTest, BooksLoadOnTheirCellsAndSnapByHalfCells)
{
    CBooksWorld world;
    ASSERT_TRUE(world.OpenBooks()) << world.m_error;
    CMiniGameBooks& game = world.Puzzle();
    ASSERT_EQ(game.GetBooks().size(), 3u);
    EXPECT_EQ(world.Where(0), (std::vector<int32_t>{0, 0, 2}));
    EXPECT_EQ(world.Where(1), (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(world.Where(2), (std::vector<int32_t>{0, 1, 3}));
    // The rotated book lies turned: 3 wide and 1 high.
    EXPECT_FALSE(world.Book(0).bTurned);
    EXPECT_TRUE(world.Book(2).bTurned);
    EXPECT_EQ(world.Book(2).CurrentWidth(), 3);
    EXPECT_EQ(world.Book(2).CurrentHeight(), 1);
    EXPECT_EQ(game.GetHeldBook(), -1);
    EXPECT_FALSE(game.IsTargetLeft());
    EXPECT_EQ(game.GetClip()[2], 904);

    // book0 (1 x 2) with its top-left corner at (x, y).
    const struct {
        float x, y;
        std::vector<int32_t> where;
    } cases[] = {
        {480, 100, {1, 0, 0}},  // half a cell before the right origin: the right shelf
        {479, 100, {0, 9, 0}},  // a pixel further: still the left grid's cells
        {119, 140, {0, 0, 1}},  // less than half a cell on: the same column
        {120, 140, {0, 1, 1}},  // half a cell on: the next column
        {100, 159, {0, 0, 1}},
        {100, 160, {0, 0, 2}},
    };
    PlaceSDK::CPlaceObjectInstance& object = *world.Book(0).pObject;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x * 1000 + c.y);
        object.GetObject().GetTransform().position = {c.x, c.y, 0.0f};
        const CMiniGameBooks::SBook book = game.ReadBook(object);
        EXPECT_EQ((std::vector<int32_t>{book.bOnRight ? 1 : 0, book.nColumn, book.nRow}), c.where);
    }
}

TEST_F(MiniGameBooksTest, PickTurnAndDropFollowTheShelves)
{
    CBooksWorld world;
    ASSERT_TRUE(world.OpenBooks()) << world.m_error;
    CMiniGameBooks& game = world.Puzzle();
    world.Begin(false);

    // Turning with nothing held does nothing.
    world.Press(300, 300, 1);
    world.Release(1);
    EXPECT_EQ(world.OwnPlays(kBooksRotate), 0);

    // The first book hit is picked up; the book above it falls into the gap.
    world.Click(110, 190);
    EXPECT_EQ(world.OwnPlays(kBooksGet), 1);
    ASSERT_EQ(game.GetHeldBook(), 0);
    EXPECT_EQ(game.GetGrabOffset()[0], 10);
    EXPECT_EQ(game.GetGrabOffset()[1], 30);
    EXPECT_EQ(world.Where(1), (std::vector<int32_t>{0, 0, 2}));
    // The held book follows the pointer, kept inside the clip.
    world.PointAt(300, 30);
    world.Advance();
    EXPECT_FLOAT_EQ(game.GetHeldPosition()[0], 310.0f);
    EXPECT_FLOAT_EQ(game.GetHeldPosition()[1], 60.0f);

    // Right and middle clicks turn it back and forth and swap the grab offset.
    world.Press(300, 300, 1);
    world.Release(1);
    EXPECT_TRUE(world.Book(0).bTurned);
    EXPECT_FLOAT_EQ(world.Book(0).fAngle, -1.5707964f);
    EXPECT_EQ(game.GetGrabOffset()[0], 30);
    EXPECT_EQ(game.GetGrabOffset()[1], 10);
    world.Press(300, 300, 2);
    world.Release(2);
    EXPECT_FALSE(world.Book(0).bTurned);
    EXPECT_FLOAT_EQ(world.Book(0).fAngle, 0.0f);
    EXPECT_EQ(world.OwnPlays(kBooksRotate), 2);

    // Dropped over the right shelf's top cell, it falls to the bottom.
    world.Click(510, 110);
    EXPECT_EQ(world.OwnPlays(kBooksPut), 1);
    EXPECT_EQ(game.GetHeldBook(), -1);
    EXPECT_EQ(world.Where(0), (std::vector<int32_t>{1, 0, 2}));
    EXPECT_FALSE(game.IsWon());

    // Onto another book, or outside the grids: the book turns, stays held and the next drop tries the new size.
    world.Click(110, 190);
    ASSERT_EQ(game.GetHeldBook(), 1);
    const struct {
        float x, y;
    } misses[] = {{520, 220}, {300, 150}};
    int nTurns = 2;
    for (const auto& miss : misses) {
        const bool bWasTurned = world.Book(1).bTurned;
        world.Click(miss.x, miss.y);
        EXPECT_EQ(game.GetHeldBook(), 1);
        EXPECT_NE(world.Book(1).bTurned, bWasTurned);
        EXPECT_EQ(world.OwnPlays(kBooksRotate), ++nTurns);
    }
    EXPECT_EQ(world.OwnPlays(kBooksPut), 1);
    EXPECT_EQ(world.Where(1), (std::vector<int32_t>{0, 0, 2}));
}

// A book dropped on the right shelf's top row sinks to the bottom of that shelf, however many rows the left one has.
TEST_F(MiniGameBooksTest, BooksSinkToTheBottomOfTheirOwnShelf)
{
    for (int32_t nRightRows : {6, 4, 2}) {
        SCOPED_TRACE(nRightRows);
        CBooksWorld world;
        SBooksSceneSpec spec;
        spec.nRightRows = nRightRows;
        ASSERT_TRUE(world.OpenBooks(spec)) << world.m_error;
        world.Begin(false);
        world.Click(110, 190);
        ASSERT_EQ(world.Puzzle().GetHeldBook(), 0);
        world.Click(510, 110);
        EXPECT_EQ(world.Where(0), (std::vector<int32_t>{1, 0, nRightRows - 2}));
    }
}

TEST_F(MiniGameBooksTest, AllBooksOnTheTargetShelfWinAlsoAfterAFailedDrop)
{
    {
        CBooksWorld world;
        ASSERT_TRUE(world.OpenBooks()) << world.m_error;
        CMiniGameBooks& game = world.Puzzle();
        world.Begin(false);
        // book1 onto the right shelf, then book0 beside it, then book2 (3 x 1) on the bottom row's free cells.
        world.Click(110, 150);
        world.Click(510, 230);
        EXPECT_EQ(world.Where(1), (std::vector<int32_t>{1, 0, 3}));
        world.Click(110, 230);
        world.Click(590, 230);
        EXPECT_EQ(world.Where(0), (std::vector<int32_t>{1, 2, 2}));
        EXPECT_FALSE(game.IsWon());
        world.Click(150, 230);
        ASSERT_EQ(game.GetHeldBook(), 2);
        world.Click(510, 150);
        EXPECT_EQ(world.Where(2), (std::vector<int32_t>{1, 0, 1}));
        EXPECT_EQ(world.OwnPlays(kBooksPut), 3);
        EXPECT_TRUE(game.IsWon());
        // The game still takes clicks once won.
        world.Click(510, 250);
        EXPECT_EQ(game.GetHeldBook(), 1);
    }
    {
        // The left shelf as target: a failed drop counts the held book on the shelf it came from.
        CBooksWorld world;
        ASSERT_TRUE(world.OpenBooks(SBooksSceneSpec(), "1")) << world.m_error;
        world.Begin(false);
        world.Click(110, 190);
        EXPECT_FALSE(world.Puzzle().IsWon());
        world.Click(300, 150);
        EXPECT_EQ(world.Puzzle().GetHeldBook(), 0);
        EXPECT_TRUE(world.Puzzle().IsWon());
    }
}

TEST_F(MiniGameBooksTest, TheHeldBookIsDrawnTwiceOverTheOthers)
{
    CBooksWorld world;
    ASSERT_TRUE(world.OpenBooks()) << world.m_error;
    CMiniGameBooks& game = world.Puzzle();
    for (int i = 0; i < 3; ++i)
        world.BindSprite(world.Book(i).pObject);
    world.Begin(false);
    world.Click(110, 190);
    ASSERT_EQ(game.GetHeldBook(), 0);
    TestSupport::CGraphics_Null& graphics = world.m_app.Graphics();
    if (graphics.GetQuadBatch().GetVertexBuffer() == nullptr) {
        ASSERT_TRUE(graphics.CreateQuadBatch());
    }
    graphics.ClearCalls();
    game.Render();
    // The batch sorts its quads by blend: the two books on the shelf, the held one in white and, at the same place,
    // its highlight.
    const std::vector<TestSupport::SDrawnQuad> quads = graphics.DrawnQuads();
    ASSERT_EQ(quads.size(), 4u);
    std::vector<uint32_t> colours;
    for (const TestSupport::SDrawnQuad& quad : quads)
        colours.push_back(quad.color);
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xB2FFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    const auto highlight = std::find_if(quads.begin(), quads.end(),
                                        [](const TestSupport::SDrawnQuad& q) { return q.color == 0xB2FFFFFFu; });
    const auto sameBox = [&](const TestSupport::SDrawnQuad& q) {
        return q.color == 0xFFFFFFFFu && q.left == highlight->left && q.top == highlight->top &&
               q.right == highlight->right && q.bottom == highlight->bottom;
    };
    EXPECT_EQ(std::count_if(quads.begin(), quads.end(), sameBox), 1);
}

TEST_F(MiniGameBooksTest, BadShelvesAreRefusedAtLoad)
{
    {
        SBooksSceneSpec spec;
        spec.nCellSize = 0;
        CBooksWorld world;
        EXPECT_FALSE(world.OpenBooks(spec));
        EXPECT_EQ(world.m_error, "CMiniGameBooks::Load(...) : FAILED : Cell size must be positive");
    }
    {
        SBooksSceneSpec spec;
        spec.bLeftStart = false;
        CBooksWorld world;
        EXPECT_FALSE(world.OpenBooks(spec));
        EXPECT_EQ(world.m_error, "Can't find object 'start_rect' in place layer 'left' in place file "
                                 "'place/chapter2/minigame_books.place'");
    }
}

}  // namespace
