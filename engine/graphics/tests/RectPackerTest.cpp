/*
 * Checks the rectangle packer at two levels: whole jobs that go through SetPageSize, AddItem and
 * Pack, and a single page driven directly through FindPosition and PlaceRect. Fixed cases pin the
 * scoring, the tie rules, the claiming of results and the error texts. Seeded random runs then
 * check what must hold for other input: nothing overlaps, each item can claim a result, and the
 * free list of a page agrees with a pixel map rebuilt after each placement.
 */
#include "engine/graphics/sprites/RectPacker.h"

#include "engine/core/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using Engine::Graphics::CPackedRect;
using Engine::Graphics::CPackerPage;
using Engine::Graphics::CRectPacker;

namespace {

struct SItem {
    int32_t w, h;
    bool mayRotate;
};

// The results come back in the order the packer placed the items, which is not always the order
// given here: with 10x10 before 512x512 on a 512x512 page, the big item is result 0. They are
// returned by value because the packer lives only for this call.
std::vector<CPackedRect> PackItems(int32_t pageW, int32_t pageH, const std::vector<SItem>& items)
{
    CRectPacker packer;
    packer.SetPageSize(pageW, pageH);
    for (const SItem& item : items)
        packer.AddItem(item.w, item.h, item.mayRotate);
    packer.Pack();
    return packer.GetResults();
}

// x0, y0, x1, y1, page, rotated
using Placement = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, bool>;

std::vector<Placement> Placements(const std::vector<CPackedRect>& results)
{
    std::vector<Placement> out;
    for (const CPackedRect& r : results)
        out.emplace_back(r.x0, r.y0, r.x1, r.y1, r.page, r.rotated);
    return out;
}

std::string ThrownMessage(CRectPacker& packer)
{
    try {
        packer.Pack();
    } catch (const Engine::CException& e) {
        return e.GetMessage().CStr();
    }
    return "";
}

// Rectangles are half open, with x1 and y1 just outside, so the strict comparisons let neighbours
// share an edge: one ending at x = 300 and one starting there do not overlap. Pages are not
// compared; the caller has to do that.
bool Overlap(const CPackedRect& a, const CPackedRect& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Best short side fit over every free rectangle in list order, unturned before turned, first best kept.
CPackerPage::CPosition ScanAllFreeRects(const CPackerPage& page, int32_t w, int32_t h)
{
    CPackerPage::CPosition best;
    int64_t bestKey = INT64_MAX;
    for (const auto& f : page.GetFreeRects()) {
        for (int turn = 0; turn < (w != h ? 2 : 1); ++turn) {
            const int32_t iw = turn ? h : w;
            const int32_t ih = turn ? w : h;
            const int32_t fw = f.x1 - f.x0;
            const int32_t fh = f.y1 - f.y0;
            if (fw < iw || fh < ih)
                continue;
            // Joins both leftovers into one number so that the shorter decides and the longer only
            // breaks ties, which holds while leftovers stay below 100000. A 12x5 item in an empty
            // 64x64 page leaves 52 and 59, giving 52 * 100000 + 59 = 5200059.
            const int64_t key = int64_t{std::min(fw - iw, fh - ih)} * 100000 + std::max(fw - iw, fh - ih);
            // Strictly less keeps the first candidate among equals; the 12x5 item scores 5200059
            // turned as well, so it stays unturned.
            if (key < bestKey) {
                bestKey = key;
                best = CPackerPage::CPosition{true, {f.x0, f.y0, f.x0 + iw, f.y0 + ih}, 0, 0, turn == 1};
            }
        }
    }
    return best;
}

}  // namespace

TEST(RectPackerTest, PlacementsOfSmallJobs)
{
    struct SCase {
        const char* name;
        int32_t pageW, pageH;
        std::vector<SItem> items;
        std::vector<Placement> expected;
    };
    // Scores are the shorter leftover, then the longer. On the 400x512 page 300x100 leaves (100,
    // 412) and 100x300 leaves (212, 300), so the wide item goes first in either order. In the
    // second tie case 300x100 comes after 100x300 and leaves 112 both in the strip to the right
    // and in the one below; the longer leftover, 212 against 412, sends it below. The 200x100 item
    // leaves 156 as given and 56 when turned, so it is turned.
    const SCase cases[] = {
        // An exact fit scores (0, 0); the next item finds no room and opens page 1.
        {"fills page then opens another", 512, 512, {{512, 512, false}, {10, 10, false}},
         {{0, 0, 512, 512, 0, false}, {0, 0, 10, 10, 1, false}}},
        {"exact fit wins over an earlier item", 512, 512, {{10, 10, false}, {512, 512, false}},
         {{0, 0, 512, 512, 0, false}, {0, 0, 10, 10, 1, false}}},
        // The smaller short-side leftover goes first, whatever the order in the job.
        {"best item first (given first)", 400, 512, {{300, 100, true}, {100, 300, false}},
         {{0, 0, 300, 100, 0, false}, {300, 0, 400, 300, 0, false}}},
        {"best item first (given second)", 400, 512, {{100, 300, false}, {300, 100, true}},
         {{0, 0, 300, 100, 0, false}, {300, 0, 400, 300, 0, false}}},
        // Equal scores: the earlier item of the job is placed first, and turning is taken only when strictly better.
        {"tie keeps job order (300x100 first)", 512, 512, {{300, 100, true}, {100, 300, false}},
         {{0, 0, 300, 100, 0, false}, {300, 0, 400, 300, 0, false}}},
        {"tie keeps job order (100x300 first)", 512, 512, {{100, 300, false}, {300, 100, true}},
         {{0, 0, 100, 300, 0, false}, {0, 300, 300, 400, 0, false}}},
        {"square is never turned", 512, 512, {{64, 64, true}}, {{0, 0, 64, 64, 0, false}}},
        {"turned when only that fits", 512, 1024, {{600, 10, true}}, {{0, 0, 10, 600, 0, true}}},
        {"turned when that fits better", 512, 256, {{200, 100, true}}, {{0, 0, 100, 200, 0, true}}},
        {"not turned when it may not be", 512, 256, {{200, 100, false}}, {{0, 0, 200, 100, 0, false}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Placements(PackItems(c.pageW, c.pageH, c.items)), c.expected);
    }
}

TEST(RectPackerTest, FreeRectanglesAfterAPlacementAreOrderedByShorterSide)
{
    CPackerPage page(512, 512);
    page.PlaceRect({0, 0, 200, 100});
    const auto& free = page.GetFreeRects();
    ASSERT_EQ(free.size(), 2u);
    EXPECT_EQ(std::make_tuple(free[0].x0, free[0].y0, free[0].x1, free[0].y1), std::make_tuple(200, 0, 512, 512));
    EXPECT_EQ(std::make_tuple(free[1].x0, free[1].y0, free[1].x1, free[1].y1), std::make_tuple(0, 100, 512, 512));
    ASSERT_EQ(page.GetUsedRects().size(), 1u);

    // A second rectangle in the corner of both: each free rectangle is split, the contained pieces are pruned.
    page.PlaceRect({200, 100, 300, 150});
    // The new rectangle cuts both free ones. Of the pieces, 200,150 to 512,512 lies inside 0,150
    // to 512,512, and 300,100 to 512,512 lies inside 300,0 to 512,512, so both go. The four that
    // stay have shorter sides 100, 200, 212 and 362, which is the expected order.
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> got;
    for (const auto& f : page.GetFreeRects())
        got.emplace_back(f.x0, f.y0, f.x1, f.y1);
    const std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> expected = {
        {200, 0, 512, 100}, {0, 100, 200, 512}, {300, 0, 512, 512}, {0, 150, 512, 512}};
    EXPECT_EQ(got, expected);
}

// FindPlacement takes the size as the item was given, looks for an unclaimed result with that size
// and turning, and marks the hit in the list passed in. The calls below therefore depend on their
// order: a repeat of the same query has to move on to the next match or find none.
TEST(RectPackerTest, FindPlacementClaimsEachResultOnce)
{
    std::vector<CPackedRect> results = {
        {0, 0, 300, 100, 0, false, true},    // a 100 x 300 item, turned
        {0, 100, 100, 400, 0, false, false}, // a 100 x 300 item as given
        {0, 0, 300, 100, 1, false, true},    // another turned one, on page 1
    };
    struct SCall {
        int32_t w, h;
        bool rotated;
        int32_t expectedPage;  // -1: none
        int32_t expectedY0;
    };
    const SCall calls[] = {
        {100, 300, true, 0, 0}, {100, 300, true, 1, 0}, {100, 300, true, -1, 0},
        {300, 100, false, -1, 0},  // the turned results are not unturned 300 x 100 placements
        {100, 300, false, 0, 100}, {100, 300, false, -1, 0},
    };
    for (const SCall& c : calls) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.rotated ? " rotated" : ""));
        const auto found = CRectPacker::FindPlacement(results, c.w, c.h, c.rotated);
        if (c.expectedPage < 0) {
            EXPECT_FALSE(found.has_value());
        } else {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->page, c.expectedPage);
            EXPECT_EQ(found->y0, c.expectedY0);
            EXPECT_EQ(found->rotated, c.rotated);
        }
    }
    EXPECT_TRUE(std::all_of(results.begin(), results.end(), [](const CPackedRect& r) { return r.claimed; }));
}

// A size of zero or less, or one that exceeds the page in each permitted orientation, makes Pack
// throw. 10x600 is refused on the 512x256 page although it may turn, since 600 is more than either
// side.
TEST(RectPackerTest, ItemsThatCanNeverBePlacedAreRefusedBeforePacking)
{
    struct SCase {
        SItem bad;
        const char* message;
    };
    const SCase cases[] = {
        {{0, 5, false}, "CRectPacker::Pack() : FAILED : Item 1 (0x5) can't be placed"},
        {{5, 0, true}, "CRectPacker::Pack() : FAILED : Item 1 (5x0) can't be placed"},
        {{-3, 4, true}, "CRectPacker::Pack() : FAILED : Item 1 (-3x4) can't be placed"},
        {{600, 10, false}, "CRectPacker::Pack() : FAILED : Item 1 (600x10) can't be placed"},
        {{10, 600, true}, "CRectPacker::Pack() : FAILED : Item 1 (10x600) can't be placed"},
        {{513, 513, true}, "CRectPacker::Pack() : FAILED : Item 1 (513x513) can't be placed"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.message);
        CRectPacker packer;
        packer.SetPageSize(512, 256);
        packer.AddItem(10, 10, false);
        // The bad item comes second, so the message has to name index 1, counted from zero. The
        // good item before it is something Pack could have placed, and the empty results show that
        // a refused job leaves no partial output.
        packer.AddItem(c.bad.w, c.bad.h, c.bad.mayRotate);
        EXPECT_EQ(ThrownMessage(packer), c.message);
        EXPECT_TRUE(packer.GetResults().empty());
    }

    // No page at all: nothing fits.
    CRectPacker empty;
    empty.AddItem(1, 1, true);
    EXPECT_EQ(ThrownMessage(empty), "CRectPacker::Pack() : FAILED : Item 0 (1x1) can't be placed");
}

TEST(RectPackerTest, RandomJobsPlaceEveryItemOnceWithoutOverlap)
{
    std::mt19937 rng(12345);
    for (int job = 0; job < 20; ++job) {
        SCOPED_TRACE(job);
        const int32_t pageW = 128 + static_cast<int32_t>(rng() % 3) * 64;
        const int32_t pageH = 128 + static_cast<int32_t>(rng() % 3) * 64;
        CRectPacker packer;
        packer.SetPageSize(pageW, pageH);
        std::vector<SItem> items;
        const int count = 20 + static_cast<int>(rng() % 60);
        for (int i = 0; i < count; ++i) {
            // Braces evaluate their parts from left to right, which fixes the draws for w, h and
            // mayRotate; as function arguments their order would be open.
            SItem item{1 + static_cast<int32_t>(rng() % 100), 1 + static_cast<int32_t>(rng() % 100), rng() % 2 == 0};
            items.push_back(item);
            packer.AddItem(item.w, item.h, item.mayRotate);
        }
        packer.Pack();
        // Kept as a reference to the packer's own list, because the claims made further down have
        // to show in the final check.
        std::vector<CPackedRect>& results = packer.GetResults();
        ASSERT_EQ(results.size(), items.size());
        EXPECT_EQ(packer.GetItems().size(), items.size());

        int32_t maxPage = 0;
        for (size_t i = 0; i < results.size(); ++i) {
            const CPackedRect& r = results[i];
            EXPECT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= pageW && r.y1 <= pageH && r.x1 > r.x0 && r.y1 > r.y0);
            EXPECT_FALSE(r.claimed);
            maxPage = std::max(maxPage, r.page);
            for (size_t j = i + 1; j < results.size(); ++j) {
                if (results[j].page == r.page) {
                    EXPECT_FALSE(Overlap(r, results[j])) << "results " << i << " and " << j;
                }
            }
        }
        // Pages are opened only when needed, so none is left empty.
        for (int32_t p = 0; p <= maxPage; ++p)
            EXPECT_TRUE(std::any_of(results.begin(), results.end(), [p](const CPackedRect& r) { return r.page == p; }));

        // Every item claims its own placement, turned only when it may be.
        for (const SItem& item : items) {
            // A successful call claims its result, so the turned query may run only after the
            // unturned one found nothing; running both could use up two results for one item.
            auto found = CRectPacker::FindPlacement(results, item.w, item.h, false);
            if (!found && item.mayRotate)
                found = CRectPacker::FindPlacement(results, item.w, item.h, true);
            EXPECT_TRUE(found.has_value()) << item.w << "x" << item.h;
        }
        EXPECT_TRUE(std::all_of(results.begin(), results.end(), [](const CPackedRect& r) { return r.claimed; }));
    }
}

// After any sequence of placements the free rectangles are exactly the maximal empty rectangles: none touches a
// used rectangle, none lies inside another, and together they cover every empty pixel.
TEST(RectPackerTest, FreeRectanglesStayMaximalAndOrdered)
{
    constexpr int32_t kSize = 64;
    std::mt19937 rng(777);
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        CPackerPage page(kSize, kSize);
        for (int step = 0; step < 60; ++step) {
            const int32_t w = 1 + static_cast<int32_t>(rng() % 12);
            const int32_t h = 1 + static_cast<int32_t>(rng() % 12);
            const CPackerPage::CPosition pos = page.FindPosition(w, h, true);
            // The shortcuts over the sorted list must find what a plain scan of every free rectangle finds.
            const CPackerPage::CPosition scanned = ScanAllFreeRects(page, w, h);
            ASSERT_EQ(pos.found, scanned.found);
            if (!pos.found)
                break;
            ASSERT_EQ(std::make_tuple(pos.rect.x0, pos.rect.y0, pos.rect.x1, pos.rect.y1, pos.rotated),
                      std::make_tuple(scanned.rect.x0, scanned.rect.y0, scanned.rect.x1, scanned.rect.y1,
                                      scanned.rotated))
                << "free rectangles: " << page.GetFreeRects().size();
            page.PlaceRect(pos.rect);

            std::vector<uint8_t> used(kSize * kSize, 0);
            for (const auto& u : page.GetUsedRects())
                for (int32_t y = u.y0; y < u.y1; ++y)
                    for (int32_t x = u.x0; x < u.x1; ++x) {
                        ASSERT_EQ(used[y * kSize + x], 0) << "used rectangles overlap";
                        used[y * kSize + x] = 1;
                    }
            // Free rectangles may overlap one another, so covering a pixel twice is fine here,
            // unlike for the used ones.
            std::vector<uint8_t> covered(kSize * kSize, 0);
            const auto& free = page.GetFreeRects();
            for (size_t i = 0; i < free.size(); ++i) {
                const auto& f = free[i];
                for (int32_t y = f.y0; y < f.y1; ++y)
                    for (int32_t x = f.x0; x < f.x1; ++x) {
                        ASSERT_EQ(used[y * kSize + x], 0) << "free rectangle over a used pixel";
                        covered[y * kSize + x] = 1;
                    }
                for (size_t j = 0; j < free.size(); ++j) {
                    const auto& g = free[j];
                    if (i != j) {
                        // The inclusive comparisons also catch two equal rectangles, since each
                        // then lies inside the other.
                        ASSERT_FALSE(f.x0 >= g.x0 && f.y0 >= g.y0 && f.x1 <= g.x1 && f.y1 <= g.y1)
                            << "free rectangle " << i << " lies inside " << j;
                    }
                }
                if (i > 0) {
                    const auto& p = free[i - 1];
                    // The list is sorted by shorter side and then by creation number. A strict
                    // comparison of neighbours also shows that no two entries share both.
                    const auto key = [](const CPackerPage::CFreeRect& r) {
                        return std::make_pair(std::min(r.x1 - r.x0, r.y1 - r.y0), r.creation);
                    };
                    ASSERT_LT(key(p), key(f));
                }
            }
            // Used and covered never meet, as checked above, so a zero here is an empty pixel that
            // no free rectangle reaches and the page could no longer offer.
            for (int32_t i = 0; i < kSize * kSize; ++i)
                ASSERT_EQ(used[i] | covered[i], 1) << "empty pixel " << i % kSize << "," << i / kSize << " lost";
        }
    }
}
