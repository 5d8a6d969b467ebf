#include "engine/graphics/sprites/RectPacker.h"

#include "engine/core/Exception.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace Engine::Graphics {

namespace {

// Score of "no fit". No real leftover can reach it (an item is at least 1 wide), so even pages far larger than any
// texture never make a fitting item look unplaceable.
constexpr int32_t kNoFit = INT32_MAX;

int32_t ShorterSide(const CPackerPage::CFreeRect& r)
{
    return std::min(r.x1 - r.x0, r.y1 - r.y0);
}

bool Inside(const CPackerPage::CFreeRect& a, const CPackerPage::CFreeRect& b)
{
    return (a.x0 >= b.x0) & (a.y0 >= b.y0) & (a.x1 <= b.x1) & (a.y1 <= b.y1);
}

bool Overlaps(const CPackerPage::CUsedRect& u, const CPackerPage::CFreeRect& f)
{
    return (u.x0 < f.x1) & (f.x0 < u.x1) & (u.y0 < f.y1) & (f.y0 < u.y1);
}

// Both scores in one number, the shorter-side leftover in the high half, so one comparison orders them.
constexpr uint64_t kNoFitKey = (uint64_t{kNoFit} << 32) | uint64_t{kNoFit};

uint64_t ScoreKey(int32_t dx, int32_t dy)
{
    return (uint64_t(static_cast<uint32_t>(std::min(dx, dy))) << 32) | static_cast<uint32_t>(std::max(dx, dy));
}

// The best place found so far for one item on one page. Equal scores are decided by the scan order of the free
// rectangles (shorter side, then creation number) and then unturned before turned: the first one found stays.
struct SCandidate {
    uint64_t key = kNoFitKey;
    // The free rectangle it lies in.
    CPackerPage::CFreeRect free{0, 0, 0, 0, 0};
    int32_t freeSide = 0;
    bool rotated = false;

    CPackerPage::CUsedRect Placement(int32_t w, int32_t h) const
    {
        return rotated ? CPackerPage::CUsedRect{free.x0, free.y0, free.x0 + h, free.y0 + w}
                       : CPackerPage::CUsedRect{free.x0, free.y0, free.x0 + w, free.y0 + h};
    }
};

// Offers the free rectangle f, later in the scan than any rectangle offered before, either way round.
inline void Offer(SCandidate& best, const CPackerPage::CFreeRect& f, int32_t w, int32_t h, bool tryTurned)
{
    // Whether the item fits is as good as random; a new best is rare once the scan is under way.
    const int32_t fw = f.x1 - f.x0;
    const int32_t fh = f.y1 - f.y0;
    const uint64_t key = ((fw - w) | (fh - h)) >= 0 ? ScoreKey(fw - w, fh - h) : kNoFitKey;
    const uint64_t keyTurned = tryTurned && ((fw - h) | (fh - w)) >= 0 ? ScoreKey(fw - h, fh - w) : kNoFitKey;
    if (std::min(key, keyTurned) < best.key) {
        best.free = f;
        best.freeSide = std::min(fw, fh);
        // Unturned first on equal scores.
        best.rotated = keyTurned < key;
        best.key = std::min(key, keyTurned);
    }
}

// Offers a rectangle that a placement has just added: it comes after every older rectangle of its shorter side,
// and the added ones are offered in list order.
inline void OfferAdded(SCandidate& best, const CPackerPage::CFreeRect& f, int32_t side, int32_t w, int32_t h,
                       bool tryTurned)
{
    const int32_t fw = f.x1 - f.x0;
    const int32_t fh = f.y1 - f.y0;
    if (fw >= w && fh >= h) {
        const uint64_t key = ScoreKey(fw - w, fh - h);
        if (key < best.key || (key == best.key && side < best.freeSide)) {
            best.key = key;
            best.free = f;
            best.freeSide = side;
            best.rotated = false;
        }
    }
    if (tryTurned && fw >= h && fh >= w) {
        const uint64_t key = ScoreKey(fw - h, fh - w);
        if (key < best.key || (key == best.key && side < best.freeSide)) {
            best.key = key;
            best.free = f;
            best.freeSide = side;
            best.rotated = true;
        }
    }
}

// Items are scored against the pieces of a placement in blocks of this many lanes, a size the compiler can turn
// into vector code without a remainder loop; the item arrays are padded to a whole number of blocks.
constexpr size_t kBlock = 32;

// The items as lanes: turn and live masks are all ones or zero, padding and placed items are not live.
struct SItemLanes {
    std::vector<int32_t> widths;
    std::vector<int32_t> heights;
    std::vector<int32_t> turnMasks;
    std::vector<int32_t> liveMasks;
    // The item in each lane.
    std::vector<uint32_t> items;
    // The page of the item's best candidate (the earliest on equal scores; -1 when none fits) and that score.
    std::vector<int32_t> bestPages;
    std::vector<uint64_t> bestKeys;
};

// Items that the pieces of a placement may improve on, by lane, with a lower bound of their best score there.
struct SImproved {
    std::vector<uint32_t> lanes;
    std::vector<int32_t> shortScores;
    std::vector<int32_t> longScores;
};

// Lists (in improved, returning how many) every live item that one of the w x h rectangles fits, either way round
// where it may turn, with scores (shorter-side leftover, then longer) no worse than its own, and beside each the
// lowest shorter-side and the lowest longer-side leftover over every fit: scores no higher than the best fit's. Plain
// integer work on whole blocks, compiled once for any x86-64 (or other) processor and once more for AVX2. Without
// items that may turn (kTurns false) the turned half of the work is left out.
template <bool kTurns>
[[gnu::always_inline]] inline size_t MarkImprovedBlocks(const int32_t* addedW, const int32_t* addedH,
                                                        size_t addedCount, const SItemLanes& lanes,
                                                        const int32_t* shortScores, const int32_t* longScores,
                                                        SImproved& improved)
{
    // Eight lanes at a time, held in registers over all the rectangles; comparisons give all ones or zero per lane.
    using Lanes = int32_t __attribute__((vector_size(32)));
    constexpr size_t kGroup = sizeof(Lanes) / sizeof(int32_t);
    static_assert(kBlock % kGroup == 0 && kGroup == 8);
    const size_t count = lanes.widths.size();
    const int32_t* const widths = lanes.widths.data();
    const int32_t* const heights = lanes.heights.data();
    const int32_t* const turnMasks = lanes.turnMasks.data();
    const int32_t* const liveMasks = lanes.liveMasks.data();
    size_t listed = 0;
    for (size_t b = 0; b < count; b += kGroup) {
        Lanes w, h, ks, kl, turn, live;
        __builtin_memcpy(&w, widths + b, sizeof(Lanes));
        __builtin_memcpy(&h, heights + b, sizeof(Lanes));
        __builtin_memcpy(&ks, shortScores + b, sizeof(Lanes));
        __builtin_memcpy(&kl, longScores + b, sizeof(Lanes));
        __builtin_memcpy(&turn, turnMasks + b, sizeof(Lanes));
        __builtin_memcpy(&live, liveMasks + b, sizeof(Lanes));
        Lanes acc = {};
        Lanes lowShort = Lanes{} + kNoFit;
        Lanes lowLong = Lanes{} + kNoFit;
#pragma GCC unroll 2
        for (size_t a = 0; a < addedCount; ++a) {
            const int32_t fw = addedW[a];
            const int32_t fh = addedH[a];
            // A fit leaves both differences at 0 or more, so the shorter one says whether it fits.
            const Lanes dw0 = fw - w;
            const Lanes dh0 = fh - h;
            const Lanes s0 = dw0 < dh0 ? dw0 : dh0;
            const Lanes l0 = dw0 < dh0 ? dh0 : dw0;
            const Lanes fits0 = s0 >= 0;
            acc |= fits0 & ((s0 < ks) | ((s0 == ks) & (l0 <= kl)));
            lowShort = (fits0 & (s0 < lowShort)) ? s0 : lowShort;
            lowLong = (fits0 & (l0 < lowLong)) ? l0 : lowLong;
            if constexpr (kTurns) {
                const Lanes dw1 = fw - h;
                const Lanes dh1 = fh - w;
                const Lanes s1 = dw1 < dh1 ? dw1 : dh1;
                const Lanes l1 = dw1 < dh1 ? dh1 : dw1;
                const Lanes fits1 = (s1 >= 0) & turn;
                acc |= fits1 & ((s1 < ks) | ((s1 == ks) & (l1 <= kl)));
                lowShort = (fits1 & (s1 < lowShort)) ? s1 : lowShort;
                lowLong = (fits1 & (l1 < lowLong)) ? l1 : lowLong;
            }
        }
        // One bit per lane: each lane holds its own bit or nothing, so OR-ing the lanes together gives the mask.
        const Lanes bits = acc & live & Lanes{1, 2, 4, 8, 16, 32, 64, 128};
        uint64_t pairs[sizeof(Lanes) / sizeof(uint64_t)];
        __builtin_memcpy(pairs, &bits, sizeof(Lanes));
        uint64_t folded = 0;
        for (const uint64_t pair : pairs)
            folded |= pair;
        for (uint32_t mask = static_cast<uint32_t>(folded | (folded >> 32)); mask != 0; mask &= mask - 1) {
            const size_t k = static_cast<size_t>(std::countr_zero(mask));
            improved.lanes[listed] = static_cast<uint32_t>(b + k);
            improved.shortScores[listed] = lowShort[k];
            improved.longScores[listed] = lowLong[k];
            ++listed;
        }
    }
    return listed;
}

size_t MarkImprovedPlain(const int32_t* addedW, const int32_t* addedH, size_t addedCount, const SItemLanes& lanes,
                         const int32_t* shortScores, const int32_t* longScores, bool anyTurns, SImproved& improved)
{
    return anyTurns ? MarkImprovedBlocks<true>(addedW, addedH, addedCount, lanes, shortScores, longScores, improved)
                    : MarkImprovedBlocks<false>(addedW, addedH, addedCount, lanes, shortScores, longScores, improved);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QV_RECTPACKER_AVX2 1
[[gnu::target("avx2")]] size_t MarkImprovedAvx2(const int32_t* addedW, const int32_t* addedH, size_t addedCount,
                                                const SItemLanes& lanes, const int32_t* shortScores,
                                                const int32_t* longScores, bool anyTurns, SImproved& improved)
{
    return anyTurns ? MarkImprovedBlocks<true>(addedW, addedH, addedCount, lanes, shortScores, longScores, improved)
                    : MarkImprovedBlocks<false>(addedW, addedH, addedCount, lanes, shortScores, longScores, improved);
}
#endif

using MarkImprovedFunction = size_t (*)(const int32_t*, const int32_t*, size_t, const SItemLanes&, const int32_t*,
                                        const int32_t*, bool, SImproved&);

MarkImprovedFunction ChooseMarkImproved(bool allowVector)
{
#ifdef QV_RECTPACKER_AVX2
    if (allowVector && __builtin_cpu_supports("avx2"))
        return MarkImprovedAvx2;
#endif
    (void)allowVector;
    return MarkImprovedPlain;
}

// The first lane from n on whose key is at most limit, or count. Keys stay below 2^63 (kNoFitKey included), so
// they compare the same as signed numbers.
size_t NextKeyAtMostPlain(const uint64_t* keys, size_t n, size_t count, uint64_t limit)
{
    while (n < count && keys[n] > limit)
        ++n;
    return n;
}

#ifdef QV_RECTPACKER_AVX2
[[gnu::target("avx2")]] size_t NextKeyAtMostAvx2(const uint64_t* keys, size_t n, size_t count, uint64_t limit)
{
    const __m256i limits = _mm256_set1_epi64x(static_cast<int64_t>(limit));
    for (; n + 4 <= count; n += 4) {
        const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys + n));
        const unsigned above = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(k, limits))));
        if (above != 0xfu)
            return n + static_cast<size_t>(std::countr_zero(~above & 0xfu));
    }
    return NextKeyAtMostPlain(keys, n, count, limit);
}
#endif

using NextKeyAtMostFunction = size_t (*)(const uint64_t*, size_t, size_t, uint64_t);

NextKeyAtMostFunction ChooseNextKeyAtMost(bool allowVector)
{
#ifdef QV_RECTPACKER_AVX2
    if (allowVector && __builtin_cpu_supports("avx2"))
        return NextKeyAtMostAvx2;
#endif
    (void)allowVector;
    return NextKeyAtMostPlain;
}

// The best-short-side-fit place of a w x h item over a whole free list, in its order.
// sides holds the shorter side of each rectangle.
[[gnu::always_inline]] inline void ScanFreeRects(const std::vector<CPackerPage::CFreeRect>& freeRects, const std::vector<int32_t>& sides, int32_t w,
                   int32_t h, bool mayRotate, SCandidate& best)
{
    best = SCandidate{};
    const int32_t minSide = std::min(w, h);
    const size_t count = sides.size();
    if (count == 0 || sides[count - 1] < minSide)
        return;

    // Rectangles whose shorter side is below the item's cannot hold it either way round; skip them.
    // A binary search without branches: the probes go either way about as often.
    const int32_t* const side = sides.data();
    const int32_t* base = side;
    for (size_t len = count; len > 1;) {
        const size_t half = len / 2;
        base = base[half] < minSide ? base + half : base;
        len -= half;
    }
    const size_t first = static_cast<size_t>(base - side) + (*base < minSide ? 1 : 0);
    const bool tryTurned = mayRotate && w != h;
    // Either way round, the shorter leftover in a rectangle is at least its shorter side less the item's longer
    // side. The list grows by shorter side, so once that bound passes the best shorter leftover found, no later
    // rectangle can win (an equal one could, on the longer leftover).
    const int32_t maxSide = std::max(w, h);
    const CPackerPage::CFreeRect* const rects = freeRects.data();
    for (size_t n = first; n < count; ++n) {
        if (side[n] - maxSide > static_cast<int32_t>(best.key >> 32))
            break;
        Offer(best, rects[n], w, h, tryTurned);
    }
}

}  // namespace

CPackerPage::CPackerPage(int32_t width, int32_t height)
{
    m_FreeRects.push_back(CFreeRect{0, 0, width, height, m_nNextCreation++});
    m_FreeSides.push_back(std::min(width, height));
}

CPackerPage::CPosition CPackerPage::FindPosition(int32_t w, int32_t h, bool mayRotate) const
{
    SCandidate best;
    ScanFreeRects(m_FreeRects, m_FreeSides, w, h, mayRotate, best);
    CPosition result;
    result.shortScore = kNoFit;
    result.longScore = kNoFit;
    if (best.key == kNoFitKey)
        return result;
    result.found = true;
    result.rect = best.Placement(w, h);
    result.shortScore = static_cast<int32_t>(best.key >> 32);
    result.longScore = static_cast<int32_t>(best.key & 0xffffffffu);
    result.rotated = best.rotated;
    return result;
}

void CPackerPage::PlaceRect(const CUsedRect& used)
{
    // The rectangles the placement overlaps go; those it misses keep their order. The list was free of rectangles
    // lying inside one another, and the pieces are parts of the split rectangles, so no piece can hold a rectangle
    // that stays: only pieces need pruning, and the rest of the list never moves.
    m_SplitRects.clear();
    const size_t count = m_FreeRects.size();
    CFreeRect* const list = m_FreeRects.data();
    int32_t* const sides = m_FreeSides.data();
    size_t kept = 0;
    while (kept < count && !Overlaps(used, list[kept]))
        ++kept;
    for (size_t n = kept; n < count; ++n) {
        if (Overlaps(used, list[n])) {
            m_SplitRects.push_back(list[n]);
        } else {
            sides[kept] = sides[n];
            list[kept++] = list[n];
        }
    }
    m_FreeRects.resize(kept);
    m_FreeSides.resize(kept);

    // Split in creation order, so the pieces are numbered in that order.
    std::sort(m_SplitRects.begin(), m_SplitRects.end(),
              [](const CFreeRect& a, const CFreeRect& b) { return a.creation < b.creation; });
    m_AddedRects.clear();
    for (const CFreeRect& f : m_SplitRects)
        SplitFreeRect(used, f);

    PruneFreeRects();
    SortBySize();
    m_UsedRects.push_back(used);
}

bool CPackerPage::SplitFreeRect(const CUsedRect& u, const CFreeRect& f)
{
    if (!Overlaps(u, f))
        return false;
    if (f.y0 < u.y0)
        AddFreeRect(f.x0, f.y0, f.x1, u.y0);
    if (u.y1 < f.y1)
        AddFreeRect(f.x0, u.y1, f.x1, f.y1);
    if (f.x0 < u.x0 && u.x0 < f.x1)
        AddFreeRect(f.x0, f.y0, u.x0, f.y1);
    if (u.x1 < f.x1)
        AddFreeRect(u.x1, f.y0, f.x1, f.y1);
    return true;
}

void CPackerPage::PruneFreeRects()
{
    // Of two equal rectangles the later one is kept (the pieces are in creation order); a piece inside a
    // rectangle that stays always goes.
    const CFreeRect* const pieces = m_AddedRects.data();
    const CFreeRect* const kept = m_FreeRects.data();
    const size_t count = m_AddedRects.size();
    const size_t keptCount = m_FreeRects.size();
    m_MergedRects.clear();
    for (size_t a = 0; a < count; ++a) {
        const CFreeRect& piece = pieces[a];
        bool inside = false;
        for (size_t b = 0; b < count && !inside; ++b) {
            if (b != a && Inside(piece, pieces[b]))
                inside = b > a || !Inside(pieces[b], piece);
        }
        // A rectangle that holds the piece has a shorter side no shorter than the piece's, and the kept list is
        // ordered by shorter side: start where those begin.
        if (!inside && keptCount > 0) {
            const int32_t* const sides = m_FreeSides.data();
            size_t k = static_cast<size_t>(std::lower_bound(sides, sides + keptCount, ShorterSide(piece)) - sides);
            for (; k < keptCount && !inside; ++k)
                inside = Inside(piece, kept[k]);
        }
        if (!inside)
            m_MergedRects.push_back(piece);
    }
    m_AddedRects.swap(m_MergedRects);
}

void CPackerPage::AddFreeRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    m_AddedRects.push_back(CFreeRect{x0, y0, x1, y1, m_nNextCreation++});
}

void CPackerPage::SortBySize()
{
    // The list that stays is in order already: order the few pieces and merge them in from the back. Creation
    // numbers are unique, so the order is total.
    const auto bySize = [](const CFreeRect& a, const CFreeRect& b) {
        const int32_t sa = ShorterSide(a);
        const int32_t sb = ShorterSide(b);
        return sa != sb ? sa < sb : a.creation < b.creation;
    };
    std::sort(m_AddedRects.begin(), m_AddedRects.end(), bySize);
    size_t kept = m_FreeRects.size();
    size_t pieces = m_AddedRects.size();
    m_FreeRects.resize(kept + pieces);
    m_FreeSides.resize(kept + pieces);
    CFreeRect* const list = m_FreeRects.data();
    int32_t* const sides = m_FreeSides.data();
    const CFreeRect* const added = m_AddedRects.data();
    for (size_t out = kept + pieces; pieces > 0;) {
        --out;
        if (kept > 0 && bySize(added[pieces - 1], list[kept - 1])) {
            --kept;
            list[out] = list[kept];
            sides[out] = sides[kept];
        } else {
            --pieces;
            list[out] = added[pieces];
            sides[out] = ShorterSide(added[pieces]);
        }
    }
}

std::atomic<bool> CRectPacker::s_bVectorScoring{true};

void CRectPacker::UseVectorScoring(bool enabled)
{
    s_bVectorScoring = enabled;
}

void CRectPacker::AddItem(int32_t width, int32_t height, bool mayRotate)
{
    m_Items.push_back(CItem{width, height});
    m_RotationFlags.push_back(mayRotate);
}

void CRectPacker::SetPageSize(int32_t width, int32_t height)
{
    m_nPageWidth = width;
    m_nPageHeight = height;
}

void CRectPacker::Pack()
{
    if (m_Items.empty())
        return;

    // An item that fits no empty page would make PlaceAll open pages forever, and a side below 1 would give an
    // empty or inverted placement: refuse the job before placing anything.
    std::vector<CWorkItem> items;
    items.reserve(m_Items.size());
    for (size_t i = 0; i < m_Items.size(); ++i) {
        const CItem& item = m_Items[i];
        const bool mayRotate = i < m_RotationFlags.size() && m_RotationFlags[i];
        const bool fitsAsGiven = item.width <= m_nPageWidth && item.height <= m_nPageHeight;
        const bool fitsTurned =
            mayRotate && item.width != item.height && item.height <= m_nPageWidth && item.width <= m_nPageHeight;
        if (item.width < 1 || item.height < 1 || (!fitsAsGiven && !fitsTurned))
            throw CException("CRectPacker::Pack() : FAILED : Item %d (%dx%d) can't be placed", static_cast<int>(i),
                             item.width, item.height);
        items.push_back(CWorkItem{item.width, item.height, mayRotate});
    }

    std::vector<CPackerPage> pages;
    PlaceAll(items, pages);
}

void CRectPacker::AddPage(std::vector<CPackerPage>& pages) const
{
    pages.emplace_back(m_nPageWidth, m_nPageHeight);
}

void CRectPacker::PlaceAll(std::vector<CWorkItem>& items, std::vector<CPackerPage>& pages)
{
    // Every item's best place on every page is kept between steps. A placement changes one page only, and there it
    // removes just the free rectangles it overlaps and adds a few pieces. Every item is offered the pieces; one
    // whose best place lay in a removed rectangle keeps its old score as a lower bound (what remains of the page
    // scored no better) and is scored on the whole page again only when that bound could win a step. Ties are
    // decided as a full search would: lower scores, then the earlier page, then the earlier item, and on one page
    // the scan order of the free rectangles, unturned first.
    const size_t count = items.size();

    // Per page and item. The scores are read by every step and kept apart from the rest, in lane order. A free
    // rectangle is named by its creation number plus one; 0 names none.
    struct SPageCache {
        std::vector<int32_t> shortScores;
        std::vector<int32_t> longScores;
        std::vector<uint8_t> stale;
        std::vector<int32_t> freeIds;
        std::vector<SCandidate> detail;
        // Indexed by free rectangle name: set once the rectangle is split.
        std::vector<uint8_t> removed;
    };
    std::vector<SPageCache> caches;
    std::vector<uint32_t> laneOf(count);
    SItemLanes lanes;
    std::vector<uint32_t> left(count);
    for (size_t i = 0; i < count; ++i)
        left[i] = static_cast<uint32_t>(i);
    // The lanes hold the items still to place, in item order; they are packed again when a quarter of them are empty.
    // Till then the shorter side of every item in them is at least minItemSide.
    size_t liveLanes = 0;
    int32_t minItemSide = 0;
    const auto packLanes = [&] {
        const size_t padded = (left.size() + kBlock - 1) / kBlock * kBlock;
        SItemLanes packed;
        packed.widths.assign(padded, 0);
        packed.heights.assign(padded, 0);
        packed.turnMasks.assign(padded, 0);
        packed.liveMasks.assign(padded, 0);
        packed.items.assign(padded, 0);
        packed.bestPages.assign(padded, -1);
        packed.bestKeys.assign(padded, kNoFitKey);
        for (size_t n = 0; n < left.size(); ++n) {
            const uint32_t i = left[n];
            if (!lanes.items.empty()) {
                packed.bestPages[n] = lanes.bestPages[laneOf[i]];
                packed.bestKeys[n] = lanes.bestKeys[laneOf[i]];
            }
            packed.widths[n] = items[i].width;
            packed.heights[n] = items[i].height;
            packed.turnMasks[n] = items[i].mayRotate && items[i].width != items[i].height ? -1 : 0;
            packed.liveMasks[n] = -1;
            packed.items[n] = i;
            minItemSide = n == 0 ? std::min(items[i].width, items[i].height)
                                 : std::min({minItemSide, items[i].width, items[i].height});
        }
        for (SPageCache& cache : caches) {
            std::vector<int32_t> shortScores(padded, kNoFit);
            std::vector<int32_t> longScores(padded, kNoFit);
            for (size_t n = 0; n < left.size(); ++n) {
                shortScores[n] = cache.shortScores[laneOf[left[n]]];
                longScores[n] = cache.longScores[laneOf[left[n]]];
            }
            cache.shortScores.swap(shortScores);
            cache.longScores.swap(longScores);
        }
        for (size_t n = 0; n < left.size(); ++n)
            laneOf[left[n]] = static_cast<uint32_t>(n);
        lanes = std::move(packed);
        liveLanes = left.size();
    };
    packLanes();

    const auto keyOf = [&](const SPageCache& cache, uint32_t i) {
        const size_t lane = laneOf[i];
        return (uint64_t(static_cast<uint32_t>(cache.shortScores[lane])) << 32) |
               static_cast<uint32_t>(cache.longScores[lane]);
    };
    const auto setKey = [&](SPageCache& cache, uint32_t i, uint64_t key) {
        const size_t lane = laneOf[i];
        cache.shortScores[lane] = static_cast<int32_t>(key >> 32);
        cache.longScores[lane] = static_cast<int32_t>(key & 0xffffffffu);
    };
    // Stale: the free rectangle of the item's candidate was split, so its score is only a lower bound.
    const auto isStale = [](const SPageCache& cache, uint32_t i) {
        return (cache.stale[i] | cache.removed[static_cast<size_t>(cache.freeIds[i])]) != 0;
    };

    std::vector<int32_t> addedW;
    std::vector<int32_t> addedH;
    SImproved improved;
    improved.lanes.assign(count + kBlock, 0);
    improved.shortScores.assign(count + kBlock, 0);
    improved.longScores.assign(count + kBlock, 0);
    const MarkImprovedFunction markImproved = ChooseMarkImproved(s_bVectorScoring);
    const NextKeyAtMostFunction nextKeyAtMost = ChooseNextKeyAtMost(s_bVectorScoring);
    const bool anyTurns = std::any_of(items.begin(), items.end(),
                                      [](const CWorkItem& item) { return item.mayRotate && item.width != item.height; });

    const auto rescan = [&](size_t p, uint32_t i) {
        SPageCache& cache = caches[p];
        SCandidate& c = cache.detail[i];
        ScanFreeRects(pages[p].GetFreeRects(), pages[p].GetFreeSides(), items[i].width, items[i].height,
                      items[i].mayRotate, c);
        setKey(cache, i, c.key);
        cache.stale[i] = 0;
        cache.freeIds[i] = c.key == kNoFitKey ? 0 : c.free.creation + 1;
    };
    const auto findBestPage = [&](size_t lane) {
        int32_t bestPage = -1;
        uint64_t bestKey = kNoFitKey;
        const SPageCache* const pageCaches = caches.data();
        const size_t pageCount = caches.size();
        for (size_t p = 0; p < pageCount; ++p) {
            const uint64_t key = (uint64_t(static_cast<uint32_t>(pageCaches[p].shortScores[lane])) << 32) |
                                 static_cast<uint32_t>(pageCaches[p].longScores[lane]);
            if (key < bestKey) {
                bestPage = static_cast<int32_t>(p);
                bestKey = key;
            }
        }
        lanes.bestPages[lane] = bestPage;
        lanes.bestKeys[lane] = bestKey;
    };
    const auto openPage = [&] {
        AddPage(pages);
        const size_t p = pages.size() - 1;
        SPageCache& cache = caches.emplace_back();
        cache.shortScores.assign(lanes.widths.size(), kNoFit);
        cache.longScores.assign(lanes.widths.size(), kNoFit);
        cache.stale.assign(count, 0);
        cache.freeIds.assign(count, 0);
        cache.detail.resize(count);
        cache.removed.assign(2, 0);
        for (const uint32_t i : left) {
            rescan(p, i);
            const uint64_t key = keyOf(cache, i);
            if (key < lanes.bestKeys[laneOf[i]]) {
                lanes.bestPages[laneOf[i]] = static_cast<int32_t>(p);
                lanes.bestKeys[laneOf[i]] = key;
            }
        }
    };

    openPage();
    while (!left.empty()) {
        // The item to place: lowest scores, then earliest page, then earliest item. A stale candidate is scored
        // again only when its lower bound could still win, which is seldom.
        size_t pickLane = 0;
        uint64_t pickKey = kNoFitKey;
        int32_t pickPage = -1;
        const size_t laneCount = lanes.items.size();
        const uint64_t* const bestKeys = lanes.bestKeys.data();
        const int32_t* const bestPages = lanes.bestPages.data();
        // Most lanes score worse than the best found so far; they are passed over in runs.
        for (size_t n = nextKeyAtMost(bestKeys, 0, laneCount, pickKey); n < laneCount;
             n = nextKeyAtMost(bestKeys, n + 1, laneCount, pickKey)) {
            while (bestKeys[n] < pickKey || (bestKeys[n] == pickKey && bestPages[n] < pickPage)) {
                const uint32_t i = lanes.items[n];
                const size_t p = static_cast<size_t>(bestPages[n]);
                if (isStale(caches[p], i)) {
                    rescan(p, i);
                    findBestPage(n);
                    continue;
                }
                pickLane = n;
                pickKey = bestKeys[n];
                pickPage = bestPages[n];
                break;
            }
        }
        if (pickPage < 0) {
            // Every item fits an empty page (checked by Pack), so the new page ends the search next time round.
            openPage();
            continue;
        }

        const uint32_t placed = lanes.items[pickLane];
        const size_t page = static_cast<size_t>(pickPage);
        SPageCache& cache = caches[page];
        const SCandidate& chosen = cache.detail[placed];
        const CPackerPage::CUsedRect used = chosen.Placement(items[placed].width, items[placed].height);
        m_Results.push_back(CPackedRect{used.x0, used.y0, used.x1, used.y1, pickPage, false, chosen.rotated});
        left.erase(std::lower_bound(left.begin(), left.end(), placed));
        lanes.liveMasks[pickLane] = 0;
        lanes.bestPages[pickLane] = -1;
        lanes.bestKeys[pickLane] = kNoFitKey;
        if (left.size() * 4 < liveLanes * 3)
            packLanes();
        CPackerPage& target = pages[page];
        target.PlaceRect(used);

        for (const CPackerPage::CFreeRect& f : target.GetSplitRects())
            cache.removed[static_cast<size_t>(f.creation) + 1] = 1;
        const std::vector<CPackerPage::CFreeRect>& added = target.GetAddedRects();
        int32_t lastId = 0;
        addedW.clear();
        addedH.clear();
        for (const CPackerPage::CFreeRect& f : added) {
            lastId = std::max(lastId, f.creation + 1);
            // A piece thinner than every item holds none of them.
            if (ShorterSide(f) < minItemSide)
                continue;
            addedW.push_back(f.x1 - f.x0);
            addedH.push_back(f.y1 - f.y0);
        }
        if (static_cast<size_t>(lastId) >= cache.removed.size())
            cache.removed.resize(static_cast<size_t>(lastId) * 2, 0);

        const size_t improvedCount =
            addedW.empty() ? 0
                           : markImproved(addedW.data(), addedH.data(), addedW.size(), lanes, cache.shortScores.data(),
                                          cache.longScores.data(), anyTurns, improved);
        for (size_t n = 0; n < improvedCount; ++n) {
            // A piece fits with scores no worse than the item's on this page.
            const size_t lane = improved.lanes[n];
            const uint32_t i = lanes.items[lane];
            uint64_t key;
            if (isStale(cache, i)) {
                // Still a lower bound: no piece scores below the lowest leftovers of all of them.
                const uint64_t addedKey = (uint64_t(static_cast<uint32_t>(improved.shortScores[n])) << 32) |
                                          static_cast<uint32_t>(improved.longScores[n]);
                const uint64_t oldKey = (uint64_t(static_cast<uint32_t>(cache.shortScores[lane])) << 32) |
                                        static_cast<uint32_t>(cache.longScores[lane]);
                cache.stale[i] = 1;
                key = std::min(addedKey, oldKey);
            } else {
                SCandidate& c = cache.detail[i];
                const bool tryTurned = lanes.turnMasks[lane] != 0;
                for (const CPackerPage::CFreeRect& f : added)
                    OfferAdded(c, f, ShorterSide(f), items[i].width, items[i].height, tryTurned);
                cache.freeIds[i] = c.free.creation + 1;
                key = c.key;
            }
            cache.shortScores[lane] = static_cast<int32_t>(key >> 32);
            cache.longScores[lane] = static_cast<int32_t>(key & 0xffffffffu);
            if (key < lanes.bestKeys[lane] ||
                (key == lanes.bestKeys[lane] && static_cast<int32_t>(page) < lanes.bestPages[lane])) {
                lanes.bestPages[lane] = static_cast<int32_t>(page);
                lanes.bestKeys[lane] = key;
            }
        }
    }
}

std::optional<CPackedRect> CRectPacker::FindPlacement(std::vector<CPackedRect>& results, int32_t width,
                                                      int32_t height, bool rotated)
{
    const int32_t placedWidth = rotated ? height : width;
    const int32_t placedHeight = rotated ? width : height;
    for (CPackedRect& r : results) {
        if (r.claimed || r.rotated != rotated)
            continue;
        if (r.x1 - r.x0 == placedWidth && r.y1 - r.y0 == placedHeight) {
            r.claimed = true;
            return r;
        }
    }
    return std::nullopt;
}

}  // namespace Engine::Graphics
