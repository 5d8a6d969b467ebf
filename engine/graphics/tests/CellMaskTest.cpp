/*
 * Exercises how a mask of marked cells is turned into a list of pixel rectangles. Masks are drawn
 * as text rows or filled from random numbers, decomposed within size and count limits, and the
 * resulting list is compared exactly or counted cell by cell. Two rectangle conventions meet here:
 * regions passed in include their last column and row, while emitted rectangles end one past them.
 * Decompose appends to the list it is given, so a test that reuses a list depends on what earlier
 * calls left there.
 */
#include "engine/graphics/sprites/CellMask.h"

#include "engine/core/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using Engine::CRefPtr;
using Engine::Graphics::CCellMask;
using Engine::Graphics::CMaskRect;

namespace {

// Gives an empty string when the action throws nothing, so comparing the result with an expected
// message also fails on a missing exception. Exceptions of other types pass through to the test
// framework.
std::string ThrownMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Engine::CException& e) {
        // The text is copied into the returned string before the handler ends and the exception
        // object goes away.
        return e.GetMessage().CStr();
    }
    return "";
}

// A mask from rows of '#' (marked) and '.' (free).
CRefPtr<CCellMask> MaskFromRows(const std::vector<std::string>& rows)
{
    // The first row sets the width, so the rows must be equally long: a longer one would set marks
    // past the grid. No rows gives a 0 x 0 mask.
    const int32_t w = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
    CRefPtr<CCellMask> mask(new CCellMask(w, static_cast<int32_t>(rows.size())));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            mask->SetMark(static_cast<int32_t>(x), static_cast<int32_t>(y), rows[y][x] == '#' ? 1 : 0);
    return mask;
}

// The inclusive region of the full grid: a 4 x 2 mask gives (0, 3, 0, 1), while the rectangle
// covering it would be emitted as (0, 4, 0, 2).
CMaskRect Whole(const CCellMask& mask)
{
    return {0, mask.GetWidth() - 1, 0, mask.GetHeight() - 1};
}

}  // namespace

// Failures print rectangles as (left, right, top, bottom).
namespace Engine::Graphics {
// Must stay in the namespace of CMaskRect, because GoogleTest finds it by argument-dependent
// lookup.
void PrintTo(const CMaskRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.right << ", " << r.top << ", " << r.bottom << ")";
}
}  // namespace Engine::Graphics

TEST(CellMaskTest, DecomposeEmitsTheGreedyCover)
{
    const std::vector<std::string> full10x4(4, std::string(10, '#'));
    const std::vector<std::string> full10x10(10, std::string(10, '#'));
    const std::vector<std::string> full3x10(10, std::string(3, '#'));
    const std::vector<std::string> lShape = {"####", "#...", "#...", "#..."};
    struct SCase {
        const char* name;
        std::vector<std::string> rows;
        int32_t maxW, maxH, maxCount;
        std::vector<CMaskRect> expected;
    };
    // A maximum count of -1 sets no limit. The expected lists are also checked for order: in
    // "largest block first" the 3 x 2 block (6 cells) precedes the 1 x 3 column (3 cells),
    // although the column starts a row higher.
    const SCase cases[] = {
        {"nothing marked", {"....", "...."}, 100, 100, -1, {}},
        {"one full block", full10x4, 100, 100, -1, {{0, 10, 0, 4}}},
        {"cut to the maximum width", full10x10, 4, 100, -1, {{0, 4, 0, 10}, {4, 8, 0, 10}, {8, 10, 0, 10}}},
        {"cut to the maximum height", full3x10, 100, 4, -1, {{0, 3, 0, 4}, {0, 3, 4, 8}, {0, 3, 8, 10}}},
        // The bar is found on the top row; the column of the same area found later does not replace it.
        {"L shape", lShape, 100, 100, -1, {{0, 4, 0, 1}, {0, 1, 1, 4}}},
        {"maximum count 1", lShape, 100, 100, 1, {{0, 4, 0, 1}}},
        {"largest block first", {"#.....", "#.###.", "#.###.", "......"}, 100, 100, -1,
         {{2, 5, 1, 3}, {0, 1, 0, 3}}},
        {"maximum count stops a cut cover", full10x10, 4, 100, 2, {{0, 4, 0, 10}, {4, 8, 0, 10}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRefPtr<CCellMask> mask = MaskFromRows(c.rows);
        std::vector<CMaskRect> out;
        mask->Decompose(Whole(*mask), c.maxW, c.maxH, c.maxCount, out);
        EXPECT_EQ(out, c.expected);

        // Only the work copy is consumed: the same marks decompose the same way again.
        std::vector<CMaskRect> again;
        mask->Decompose(Whole(*mask), c.maxW, c.maxH, c.maxCount, again);
        EXPECT_EQ(again, c.expected);
        for (size_t y = 0; y < c.rows.size(); ++y)
            for (size_t x = 0; x < c.rows[y].size(); ++x)
                EXPECT_EQ(mask->GetMark(static_cast<int32_t>(x), static_cast<int32_t>(y)), c.rows[y][x] == '#' ? 1 : 0);
    }
}

TEST(CellMaskTest, RegionOffsetAndCellSizeGivePixelRectangles)
{
    CRefPtr<CCellMask> mask = MaskFromRows({"######", "######", "######", "######"});
    mask->SetCellSize(2, 3);
    std::vector<CMaskRect> out;
    // Marks outside the region are not covered.
    mask->Decompose({2, 5, 1, 2}, 100, 100, -1, out);
    // Columns 2 to 5 and rows 1 to 2 end at 6 and 3 when exclusive; times the 2 x 3 cell size that
    // is x 4 to 12 and y 3 to 9.
    EXPECT_EQ(out, (std::vector<CMaskRect>{{4, 12, 3, 9}}));

    // Entries already in the list count toward the maximum count.
    out.assign(1, CMaskRect{});
    mask->SetCellSize(1, 1);
    // One entry is already present, so a limit of 2 leaves room for a single slice, two cells
    // wide, of the 6 x 4 block.
    mask->Decompose(Whole(*mask), 2, 100, 2, out);
    EXPECT_EQ(out, (std::vector<CMaskRect>{{}, {0, 2, 0, 4}}));
    out.assign(2, CMaskRect{});
    mask->Decompose(Whole(*mask), 2, 100, 2, out);
    EXPECT_EQ(out.size(), 2u);
}

TEST(CellMaskTest, ClipRectAndRegionsOutsideTheGrid)
{
    CCellMask grid(10, 10);
    struct SCase {
        CMaskRect in;
        bool inside;
        CMaskRect out;
    };
    // Both input and output are inclusive, so 20 is cut to row 9. A rectangle that misses the grid
    // must come back unchanged, not partly clipped.
    const SCase cases[] = {
        {{-5, 3, -2, 20}, true, {0, 3, 0, 9}},
        {{12, 15, 0, 3}, false, {12, 15, 0, 3}},
        {{-3, -1, 0, 5}, false, {-3, -1, 0, 5}},
        {{0, 9, 10, 12}, false, {0, 9, 10, 12}},
        {{0, 9, -4, -1}, false, {0, 9, -4, -1}},
        {{2, 4, 3, 5}, true, {2, 4, 3, 5}},
    };
    for (const SCase& c : cases) {
        // ClipRect edits its argument, so it works on a copy of the table entry.
        CMaskRect r = c.in;
        EXPECT_EQ(grid.ClipRect(r), c.inside);
        EXPECT_EQ(r, c.out);
    }

    // A region reaching past the grid is clipped before any cell is read; one wholly outside emits nothing.
    CRefPtr<CCellMask> mask = MaskFromRows({"###", "###"});
    std::vector<CMaskRect> out;
    mask->Decompose({-5, 40, -2, 20}, 100, 100, -1, out);
    EXPECT_EQ(out, (std::vector<CMaskRect>{{0, 3, 0, 2}}));
    out.clear();
    // On a 3 x 2 mask these start just past the last column, start just past the last row, and
    // have left greater than right. The shared list must stay empty through all three.
    mask->Decompose({3, 9, 0, 1}, 100, 100, -1, out);
    mask->Decompose({0, 2, 2, 5}, 100, 100, -1, out);
    mask->Decompose({2, 1, 0, 1}, 100, 100, -1, out);
    EXPECT_TRUE(out.empty());
}

TEST(CellMaskTest, LimitsAndSizesThatWouldNeverEndAreRefused)
{
    CRefPtr<CCellMask> mask = MaskFromRows({"##", "##"});
    std::vector<CMaskRect> out;
    EXPECT_EQ(ThrownMessage([&] { mask->Decompose(Whole(*mask), 0, 4, -1, out); }),
              "CCellMask::Decompose(...) : FAILED : Maximum size 0x4 is below 1");
    EXPECT_EQ(ThrownMessage([&] { mask->Decompose(Whole(*mask), 4, -1, -1, out); }),
              "CCellMask::Decompose(...) : FAILED : Maximum size 4x-1 is below 1");
    EXPECT_TRUE(out.empty());

    // One row more than the maximum, the nearest refused height.
    EXPECT_EQ(ThrownMessage([&] { mask->Resize(1, 65536); }),
              "CCellMask::Resize(...) : FAILED : Invalid size 1x65536 (at most 65535 rows)");
    EXPECT_EQ(ThrownMessage([&] { mask->Resize(-1, 4); }),
              "CCellMask::Resize(...) : FAILED : Invalid size -1x4 (at most 65535 rows)");
    // A refused size leaves the mask as it was.
    EXPECT_EQ(mask->GetWidth(), 2);
    EXPECT_EQ(mask->GetMark(1, 1), 1);

    // The same size keeps the marks.
    mask->Resize(2, 2);
    EXPECT_EQ(mask->GetMark(1, 1), 1);

    // The tallest allowed column still counts its full height.
    mask->Resize(1, CCellMask::kMaxHeight);
    mask->Fill(1);
    // The list is still empty here, as the refused calls added nothing, and the height limit
    // equals the column, so one uncut rectangle is expected.
    mask->Decompose(Whole(*mask), 1, CCellMask::kMaxHeight, -1, out);
    EXPECT_EQ(out, (std::vector<CMaskRect>{{0, 1, 0, 65535}}));
}

// Whatever the marks and limits, the cover is made of disjoint rectangles within the limits that hold exactly the
// marked cells.
TEST(CellMaskTest, RandomMarksAreCoveredExactly)
{
    // A fixed seed and plain remainders repeat the same runs with any standard library; the
    // results of the standard distributions may differ between them.
    std::mt19937 rng(4242);
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(run);
        const int32_t w = 1 + static_cast<int32_t>(rng() % 30);
        const int32_t h = 1 + static_cast<int32_t>(rng() % 20);
        const int32_t maxW = 1 + static_cast<int32_t>(rng() % 6);
        const int32_t maxH = 1 + static_cast<int32_t>(rng() % 6);
        // Between 1 and 9 cells in 10 are marked on average, so runs range from sparse to nearly
        // full.
        const int density = 1 + static_cast<int>(rng() % 9);
        CCellMask mask(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                mask.SetMark(x, y, static_cast<int>(rng() % 10) < density ? 1 : 0);

        std::vector<CMaskRect> out;
        // No count limit, since stopping early would leave marked cells uncovered.
        mask.Decompose({0, w - 1, 0, h - 1}, maxW, maxH, -1, out);
        std::vector<int> covered(static_cast<size_t>(w * h), 0);
        for (const CMaskRect& r : out) {
            // Asserted before the counting below, which uses these edges as indices. Right and
            // bottom may equal the mask size because they are exclusive.
            ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h);
            ASSERT_TRUE(r.right > r.left && r.bottom > r.top);
            EXPECT_LE(r.right - r.left, maxW);
            EXPECT_LE(r.bottom - r.top, maxH);
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    ++covered[static_cast<size_t>(y * w + x)];
        }
        // Comparing counts with the 0 or 1 mark catches every kind of error: 2 means an overlap, 0
        // on a marked cell a gap, and 1 on a free cell a spill.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(covered[static_cast<size_t>(y * w + x)], mask.GetMark(x, y)) << "cell " << x << "," << y;
    }
}
