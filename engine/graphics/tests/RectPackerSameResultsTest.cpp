// The packer keeps per-item results between placements so that it does not score every item on every page at every
// step. Its output must not move by a pixel: sprite pages built from it are stored, and a different placement
// would change those files. These tests pack seeded random jobs with both the packer and the plain form kept below
// (every item scored on every page at every step, the free rectangles split and pruned in full) and compare every
// placement, and every free rectangle list after each step of a page.

#include "engine/graphics/sprites/RectPacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <tuple>
#include <vector>

using Engine::Graphics::CPackedRect;
using Engine::Graphics::CPackerPage;
using Engine::Graphics::CRectPacker;

namespace {

struct SRect {
    int32_t x0, y0, x1, y1;
};

struct SFree {
    int32_t x0, y0, x1, y1, creation;
};

int32_t ShorterSide(const SFree& r)
{
    return std::min(r.x1 - r.x0, r.y1 - r.y0);
}

// The plain page: a straight scan of the free rectangles, and a split and a pairwise prune of the whole list.
class CPlainPage {
public:
    struct SPosition {
        bool found = false;
        SRect rect{0, 0, 0, 0};
        int32_t shortScore = INT32_MAX;
        int32_t longScore = INT32_MAX;
        bool rotated = false;
    };

    CPlainPage(int32_t width, int32_t height) { Add(0, 0, width, height); }

    SPosition FindPosition(int32_t w, int32_t h, bool mayRotate) const
    {
        SPosition best;
        for (const SFree& f : m_Free) {
            const int32_t fw = f.x1 - f.x0;
            const int32_t fh = f.y1 - f.y0;
            for (int turn = 0; turn < (mayRotate && w != h ? 2 : 1); ++turn) {
                const int32_t iw = turn ? h : w;
                const int32_t ih = turn ? w : h;
                if (fw < iw || fh < ih)
                    continue;
                const int32_t s = std::min(fw - iw, fh - ih);
                const int32_t l = std::max(fw - iw, fh - ih);
                if (s < best.shortScore || (s == best.shortScore && l < best.longScore))
                    best = SPosition{true, {f.x0, f.y0, f.x0 + iw, f.y0 + ih}, s, l, turn == 1};
            }
        }
        return best;
    }

    void PlaceRect(const SRect& u)
    {
        std::stable_sort(m_Free.begin(), m_Free.end(),
                         [](const SFree& a, const SFree& b) { return a.creation < b.creation; });
        const std::vector<SFree> before = std::move(m_Free);
        m_Free.clear();
        std::vector<SFree> kept;
        for (const SFree& f : before) {
            if (u.x0 >= f.x1 || f.x0 >= u.x1 || u.y0 >= f.y1 || f.y0 >= u.y1) {
                kept.push_back(f);
                continue;
            }
            if (f.y0 < u.y0)
                Add(f.x0, f.y0, f.x1, u.y0);
            if (u.y1 < f.y1)
                Add(f.x0, u.y1, f.x1, f.y1);
            if (f.x0 < u.x0 && u.x0 < f.x1)
                Add(f.x0, f.y0, u.x0, f.y1);
            if (u.x1 < f.x1)
                Add(u.x1, f.y0, f.x1, f.y1);
        }
        kept.insert(kept.end(), m_Free.begin(), m_Free.end());
        m_Free = std::move(kept);

        const auto inside = [](const SFree& a, const SFree& b) {
            return a.x0 >= b.x0 && a.y0 >= b.y0 && a.x1 <= b.x1 && a.y1 <= b.y1;
        };
        for (size_t i = 0; i < m_Free.size();) {
            bool removedA = false;
            for (size_t j = i + 1; j < m_Free.size();) {
                if (inside(m_Free[i], m_Free[j])) {
                    m_Free.erase(m_Free.begin() + static_cast<std::ptrdiff_t>(i));
                    removedA = true;
                    break;
                }
                if (inside(m_Free[j], m_Free[i]))
                    m_Free.erase(m_Free.begin() + static_cast<std::ptrdiff_t>(j));
                else
                    ++j;
            }
            if (!removedA)
                ++i;
        }
        std::stable_sort(m_Free.begin(), m_Free.end(), [](const SFree& a, const SFree& b) {
            return ShorterSide(a) != ShorterSide(b) ? ShorterSide(a) < ShorterSide(b) : a.creation < b.creation;
        });
    }

    const std::vector<SFree>& Free() const { return m_Free; }

private:
    void Add(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { m_Free.push_back(SFree{x0, y0, x1, y1, m_nNext++}); }

    std::vector<SFree> m_Free;
    int32_t m_nNext = 0;
};

struct SItem {
    int32_t w, h;
    bool mayRotate;
};

// x0, y0, x1, y1, page, rotated, in the order of placement.
using Placement = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, bool>;

std::vector<Placement> PlainPack(int32_t pageW, int32_t pageH, std::vector<SItem> items)
{
    std::vector<Placement> out;
    std::vector<CPlainPage> pages;
    pages.emplace_back(pageW, pageH);
    while (!items.empty()) {
        bool found = false;
        size_t bestPage = 0;
        size_t bestItem = 0;
        CPlainPage::SPosition best;
        for (size_t p = 0; p < pages.size(); ++p) {
            for (size_t i = 0; i < items.size(); ++i) {
                const CPlainPage::SPosition pos = pages[p].FindPosition(items[i].w, items[i].h, items[i].mayRotate);
                if (pos.found && (pos.shortScore < best.shortScore ||
                                  (pos.shortScore == best.shortScore && pos.longScore < best.longScore))) {
                    best = pos;
                    bestPage = p;
                    bestItem = i;
                    found = true;
                }
            }
        }
        if (!found) {
            if (pages.size() > 10000)
                std::abort();
            pages.emplace_back(pageW, pageH);
            continue;
        }
        pages[bestPage].PlaceRect(best.rect);
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(bestItem));
        out.emplace_back(best.rect.x0, best.rect.y0, best.rect.x1, best.rect.y1, static_cast<int32_t>(bestPage),
                         best.rotated);
    }
    return out;
}

std::vector<Placement> EnginePack(int32_t pageW, int32_t pageH, const std::vector<SItem>& items)
{
    CRectPacker packer;
    packer.SetPageSize(pageW, pageH);
    for (const SItem& item : items)
        packer.AddItem(item.w, item.h, item.mayRotate);
    packer.Pack();
    std::vector<Placement> out;
    for (const CPackedRect& r : packer.GetResults())
        out.emplace_back(r.x0, r.y0, r.x1, r.y1, r.page, r.rotated);
    return out;
}

enum class ERotation { None, All, Mixed };

enum class ESizes {
    Mixed,      // mostly small parts, some long thin ones and a few large ones
    FewSizes,   // drawn from six sizes, so equal scores are everywhere
    Tiny,       // 1 to 4 pixels a side: many free rectangles of equal shorter side
    PageSized,  // up to the whole page, many needing a page of their own
};

struct SJob {
    const char* name;
    uint32_t seed;
    int32_t pageW, pageH;
    int count;
    ESizes sizes;
    ERotation rotation;
    bool severalPages;
};

std::vector<SItem> MakeItems(const SJob& job)
{
    std::mt19937 rng(job.seed);
    const auto in = [&rng](int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(rng() % static_cast<uint32_t>(hi - lo + 1));
    };
    const int32_t small = std::min(job.pageW, job.pageH);
    std::vector<SItem> items;
    for (int i = 0; i < job.count; ++i) {
        SItem item{1, 1, false};
        switch (job.sizes) {
        case ESizes::Mixed:
            switch (i % 10) {
            case 0: item = {in(small / 10, small / 3), in(small / 10, small / 3), false}; break;
            case 1: item = {in(2, small / 40 + 2), in(small / 16, small / 5), false}; break;
            case 2: item = {in(small / 16, small / 5), in(2, small / 40 + 2), false}; break;
            default: item = {in(2, small / 10), in(2, small / 10), false}; break;
            }
            break;
        case ESizes::FewSizes: {
            static const int32_t kSides[][2] = {{16, 16}, {32, 16}, {16, 32}, {32, 32}, {48, 8}, {8, 40}};
            const auto& s = kSides[rng() % 6];
            item = {s[0], s[1], false};
            break;
        }
        case ESizes::Tiny: item = {in(1, 4), in(1, 4), false}; break;
        case ESizes::PageSized: item = {in(1, job.pageW), in(1, job.pageH), false}; break;
        }
        switch (job.rotation) {
        case ERotation::None: break;
        case ERotation::All: item.mayRotate = true; break;
        case ERotation::Mixed: item.mayRotate = rng() % 2 == 0; break;
        }
        // A turned item must still fit the page one way; a square page keeps every size, an oblong one may not.
        const bool fitsTurned = item.mayRotate && item.h <= job.pageW && item.w <= job.pageH;
        if ((item.w > job.pageW || item.h > job.pageH) && !fitsTurned)
            item = {std::min(item.w, job.pageW), std::min(item.h, job.pageH), item.mayRotate};
        items.push_back(item);
    }
    return items;
}

// Chooses the scoring loop for a scope; the packer goes back to the vector one (where the processor has it) after.
class CVectorScoring {
public:
    explicit CVectorScoring(bool enabled) { CRectPacker::UseVectorScoring(enabled); }
    ~CVectorScoring() { CRectPacker::UseVectorScoring(true); }
    CVectorScoring(const CVectorScoring&) = delete;
    CVectorScoring& operator=(const CVectorScoring&) = delete;
};

}  // namespace

TEST(RectPackerSameResultsTest, SeededJobsGiveTheSamePlacementsAsThePlainPacker)
{
    const SJob jobs[] = {
        {"mixed, one page", 1, 1024, 1024, 40, ESizes::Mixed, ERotation::None, false},
        {"mixed, several pages", 2, 256, 256, 400, ESizes::Mixed, ERotation::None, true},
        {"mixed, turning allowed", 3, 256, 256, 400, ESizes::Mixed, ERotation::All, true},
        {"mixed, some may turn", 4, 256, 128, 300, ESizes::Mixed, ERotation::Mixed, true},
        {"few sizes, many ties", 5, 128, 128, 300, ESizes::FewSizes, ERotation::None, true},
        {"few sizes, many ties, turning", 6, 128, 128, 300, ESizes::FewSizes, ERotation::All, true},
        {"few sizes on an oblong page, some turn", 7, 160, 96, 250, ESizes::FewSizes, ERotation::Mixed, true},
        {"tiny items fill a small page exactly", 8, 16, 16, 200, ESizes::Tiny, ERotation::None, true},
        {"tiny items, turning", 9, 16, 24, 200, ESizes::Tiny, ERotation::All, true},
        {"items up to the page, each page opened late", 10, 64, 64, 60, ESizes::PageSized, ERotation::None, true},
        {"items up to the page, turning", 11, 96, 64, 60, ESizes::PageSized, ERotation::Mixed, true},
        {"a single item", 12, 64, 64, 1, ESizes::Mixed, ERotation::All, false},
    };
    for (const bool vector : {true, false}) {
        SCOPED_TRACE(vector ? "vector scoring" : "plain scoring");
        const CVectorScoring scoring(vector);
        for (const SJob& job : jobs) {
            SCOPED_TRACE(job.name);
            const std::vector<SItem> items = MakeItems(job);
            const std::vector<Placement> expected = PlainPack(job.pageW, job.pageH, items);
            const std::vector<Placement> got = EnginePack(job.pageW, job.pageH, items);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], expected[i]) << "placement " << i;
            EXPECT_EQ(std::get<4>(got.back()) > 0, job.severalPages);
        }
    }
}

// Many small jobs on small pages: equal scores between a kept rectangle and a new piece, or between items, come up
// in some of them only (seeds 43 and 71 here, for instance).
TEST(RectPackerSameResultsTest, ManySmallJobsGiveTheSamePlacementsAsThePlainPacker)
{
    for (const bool vector : {true, false}) {
        const CVectorScoring scoring(vector);
        for (uint32_t seed = 0; seed < 120; ++seed) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (vector ? ", vector" : ", plain") << " scoring");
            std::mt19937 rng(seed);
            const int32_t pageW = 32 + static_cast<int32_t>(rng() % 4) * 32;
            const int32_t pageH = 32 + static_cast<int32_t>(rng() % 4) * 32;
            const int count = 20 + static_cast<int>(rng() % 150);
            std::vector<SItem> items;
            for (int i = 0; i < count; ++i) {
                SItem item{1, 1, false};
                switch (seed % 4) {
                case 0: {
                    static const int32_t kSides[][2] = {{8, 8},  {16, 8},  {8, 16}, {16, 16},
                                                        {24, 8}, {8, 12}, {12, 12}, {4, 20}};
                    const auto& side = kSides[rng() % 8];
                    item = {side[0], side[1], false};
                    break;
                }
                case 1:
                    item = {1 + static_cast<int32_t>(rng() % 6) * 4, 1 + static_cast<int32_t>(rng() % 6) * 4, false};
                    break;
                case 2:
                    item = {1 + static_cast<int32_t>(rng() % 12), 1 + static_cast<int32_t>(rng() % 12), false};
                    break;
                default:
                    item = {1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(pageW / 2)),
                            1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(pageH / 2)), false};
                    break;
                }
                item.mayRotate = rng() % 2 == 0;
                items.push_back(item);
            }
            ASSERT_EQ(EnginePack(pageW, pageH, items), PlainPack(pageW, pageH, items));
        }
    }
}

// The benchmark's job, 1,000 parts of mixed sizes on 1,024 x 1,024 pages, checked once in full.
TEST(RectPackerSameResultsTest, ALargeJobGivesTheSamePlacementsAsThePlainPacker)
{
    const SJob job{"large", 99, 1024, 1024, 1000, ESizes::Mixed, ERotation::Mixed, true};
    const std::vector<SItem> items = MakeItems(job);
    const std::vector<Placement> expected = PlainPack(job.pageW, job.pageH, items);
    EXPECT_GT(std::get<4>(expected.back()), 0);
    for (const bool vector : {true, false}) {
        const CVectorScoring scoring(vector);
        EXPECT_EQ(EnginePack(job.pageW, job.pageH, items), expected) << (vector ? "vector" : "plain") << " scoring";
    }
}

// One page, placements at corners the packer would not choose too (so that splits cut every side), compared with the
// plain page's free rectangles, creation numbers included, after every step.
TEST(RectPackerSameResultsTest, FreeRectanglesMatchThePlainPageAfterEveryPlacement)
{
    std::mt19937 rng(4242);
    for (int run = 0; run < 30; ++run) {
        SCOPED_TRACE(run);
        const int32_t size = 32 + static_cast<int32_t>(rng() % 3) * 32;
        CPackerPage page(size, size);
        CPlainPage plain(size, size);
        for (int step = 0; step < 200; ++step) {
            const int32_t w = 1 + static_cast<int32_t>(rng() % 10);
            const int32_t h = 1 + static_cast<int32_t>(rng() % 10);
            const bool mayRotate = rng() % 2 == 0;
            const CPackerPage::CPosition pos = page.FindPosition(w, h, mayRotate);
            const CPlainPage::SPosition want = plain.FindPosition(w, h, mayRotate);
            ASSERT_EQ(pos.found, want.found);
            if (!pos.found)
                continue;
            ASSERT_EQ(std::make_tuple(pos.rect.x0, pos.rect.y0, pos.rect.x1, pos.rect.y1, pos.rotated,
                                      pos.shortScore, pos.longScore),
                      std::make_tuple(want.rect.x0, want.rect.y0, want.rect.x1, want.rect.y1, want.rotated,
                                      want.shortScore, want.longScore));
            // Every third placement goes to the far corner of a free rectangle picked at random instead.
            SRect u{pos.rect.x0, pos.rect.y0, pos.rect.x1, pos.rect.y1};
            if (step % 3 == 2) {
                const auto& free = plain.Free();
                const SFree& f = free[rng() % free.size()];
                const int32_t uw = std::min(w, f.x1 - f.x0);
                const int32_t uh = std::min(h, f.y1 - f.y0);
                u = SRect{f.x1 - uw, f.y1 - uh, f.x1, f.y1};
            }
            page.PlaceRect({u.x0, u.y0, u.x1, u.y1});
            plain.PlaceRect(u);

            const auto& got = page.GetFreeRects();
            const auto& expected = plain.Free();
            const auto& sides = page.GetFreeSides();
            ASSERT_EQ(got.size(), expected.size()) << "step " << step;
            // The searches skip by the kept shorter sides, so a side out of step would hide rectangles.
            ASSERT_EQ(sides.size(), got.size()) << "step " << step;
            for (size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(std::make_tuple(got[i].x0, got[i].y0, got[i].x1, got[i].y1, got[i].creation),
                          std::make_tuple(expected[i].x0, expected[i].y0, expected[i].x1, expected[i].y1,
                                          expected[i].creation))
                    << "step " << step << ", free rectangle " << i;
                ASSERT_EQ(sides[i], std::min(got[i].x1 - got[i].x0, got[i].y1 - got[i].y0))
                    << "step " << step << ", free rectangle " << i;
            }
        }
    }
}
