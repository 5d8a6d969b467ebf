#include "engine/graphics/sprites/RectPacker.h"

#include "engine/core/Exception.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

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
    return a.x0 >= b.x0 && a.y0 >= b.y0 && a.x1 <= b.x1 && a.y1 <= b.y1;
}

}  // namespace

CPackerPage::CPackerPage(int32_t width, int32_t height)
{
    AddFreeRect(0, 0, width, height);
}

CPackerPage::CPosition CPackerPage::FindPosition(int32_t w, int32_t h, bool mayRotate) const
{
    CPosition best;
    best.shortScore = kNoFit;
    best.longScore = kNoFit;
    const int32_t minSide = std::min(w, h);
    if (m_FreeRects.empty() || ShorterSide(m_FreeRects.back()) < minSide)
        return best;

    // Rectangles whose shorter side is below the item's cannot hold it either way round; skip them.
    auto first = m_FreeRects.begin();
    if (m_FreeRects.size() > 15)
        first = std::lower_bound(m_FreeRects.begin(), m_FreeRects.end(), minSide,
                                 [](const CFreeRect& r, int32_t side) { return ShorterSide(r) < side; });

    const bool tryTurned = mayRotate && w != h;
    for (auto it = first; it != m_FreeRects.end(); ++it) {
        const CFreeRect& f = *it;
        const int32_t fw = f.x1 - f.x0;
        const int32_t fh = f.y1 - f.y0;
        if (fw >= w && fh >= h) {
            const int32_t dx = std::abs(fw - w);
            const int32_t dy = std::abs(fh - h);
            const int32_t shortScore = std::min(dx, dy);
            const int32_t longScore = std::max(dx, dy);
            if (shortScore < best.shortScore || (shortScore == best.shortScore && longScore < best.longScore)) {
                best = CPosition{true, {f.x0, f.y0, f.x0 + w, f.y0 + h}, shortScore, longScore, false};
            }
        }
        if (tryTurned && fw >= h && fh >= w) {
            const int32_t dx = std::abs(fw - h);
            const int32_t dy = std::abs(fh - w);
            const int32_t shortScore = std::min(dx, dy);
            const int32_t longScore = std::max(dx, dy);
            if (shortScore < best.shortScore || (shortScore == best.shortScore && longScore < best.longScore)) {
                best = CPosition{true, {f.x0, f.y0, f.x0 + h, f.y0 + w}, shortScore, longScore, true};
            }
        }
    }
    return best;
}

void CPackerPage::PlaceRect(const CUsedRect& used)
{
    std::stable_sort(m_FreeRects.begin(), m_FreeRects.end(),
                     [](const CFreeRect& a, const CFreeRect& b) { return a.creation < b.creation; });

    // The pieces of split rectangles go to the end of the list and are not split again in this step.
    const std::vector<CFreeRect> before = std::move(m_FreeRects);
    m_FreeRects.clear();
    std::vector<CFreeRect> kept;
    kept.reserve(before.size());
    for (const CFreeRect& f : before) {
        if (!SplitFreeRect(used, f))
            kept.push_back(f);
    }
    kept.insert(kept.end(), m_FreeRects.begin(), m_FreeRects.end());
    m_FreeRects = std::move(kept);

    PruneFreeRects();
    SortBySize();
    m_UsedRects.push_back(used);
}

bool CPackerPage::SplitFreeRect(const CUsedRect& u, const CFreeRect& f)
{
    if (u.x0 >= f.x1 || f.x0 >= u.x1 || u.y0 >= f.y1 || f.y0 >= u.y1)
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
    for (size_t i = 0; i < m_FreeRects.size();) {
        bool removedA = false;
        for (size_t j = i + 1; j < m_FreeRects.size();) {
            if (Inside(m_FreeRects[i], m_FreeRects[j])) {
                m_FreeRects.erase(m_FreeRects.begin() + static_cast<std::ptrdiff_t>(i));
                removedA = true;
                break;
            }
            if (Inside(m_FreeRects[j], m_FreeRects[i]))
                m_FreeRects.erase(m_FreeRects.begin() + static_cast<std::ptrdiff_t>(j));
            else
                ++j;
        }
        if (!removedA)
            ++i;
    }
}

void CPackerPage::AddFreeRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    m_FreeRects.push_back(CFreeRect{x0, y0, x1, y1, m_nNextCreation++});
}

void CPackerPage::SortBySize()
{
    std::stable_sort(m_FreeRects.begin(), m_FreeRects.end(), [](const CFreeRect& a, const CFreeRect& b) {
        const int32_t sa = ShorterSide(a);
        const int32_t sb = ShorterSide(b);
        return sa != sb ? sa < sb : a.creation < b.creation;
    });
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
    AddPage(pages);
    while (!items.empty()) {
        bool found = false;
        size_t bestPage = 0;
        size_t bestItem = 0;
        CPackerPage::CPosition best;
        best.shortScore = kNoFit;
        best.longScore = kNoFit;
        for (size_t p = 0; p < pages.size(); ++p) {
            for (size_t i = 0; i < items.size(); ++i) {
                const CPackerPage::CPosition pos = pages[p].FindPosition(items[i].width, items[i].height,
                                                                         items[i].mayRotate);
                if (!pos.found)
                    continue;
                if (pos.shortScore < best.shortScore ||
                    (pos.shortScore == best.shortScore && pos.longScore < best.longScore)) {
                    best = pos;
                    bestPage = p;
                    bestItem = i;
                    found = true;
                }
            }
        }
        if (!found) {
            // Every item fits an empty page (checked by Pack), so the new page ends the search next time round.
            AddPage(pages);
            continue;
        }
        pages[bestPage].PlaceRect(best.rect);
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(bestItem));
        m_Results.push_back(CPackedRect{best.rect.x0, best.rect.y0, best.rect.x1, best.rect.y1,
                                        static_cast<int32_t>(bestPage), false, best.rotated});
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
