/*
 * Keeps a byte grid of marks and covers the marked cells of a region with rectangles, largest
 * first. Decompose copies the region's rows from m_Marks to m_Work, then alternates between
 * FindLargest, which searches that copy, and clearing what it just emitted, so the marks survive.
 * Resize sizes the two grids and the per-column search buffers together, and the search relies on
 * their matching. The search buffers are members reused between calls, so one mask can't run two
 * decompositions at once.
 */
#include "engine/graphics/sprites/CellMask.h"

#include "engine/core/Exception.h"

#include <algorithm>
#include <cstring>

namespace Engine::Graphics {

CCellMask::CCellMask(int32_t width, int32_t height)
{
    Resize(width, height);
    Fill(0);
}

CCellMask::~CCellMask() = default;

ClassTypeNode* CCellMask::GetStaticType()
{
    static ClassTypeNode s_node{CReferenced::GetStaticType(), nullptr, 0, nullptr};
    return &s_node;
}

ClassTypeNode* CCellMask::GetType() const
{
    return GetStaticType();
}

void CCellMask::Resize(int32_t width, int32_t height)
{
    // An unchanged size keeps the marks; a changed one clears them, even where the old and new
    // grids overlap.
    if (width == m_nWidth && height == m_nHeight)
        return;
    if (width < 0 || height < 0 || height > kMaxHeight)
        throw CException("CCellMask::Resize(...) : FAILED : Invalid size %dx%d (at most %d rows)", width, height,
                         kMaxHeight);
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    m_Marks.assign(cells, 0);
    m_Work.assign(cells, 0);
    m_Heights.assign(static_cast<size_t>(width), 0);
    m_RunLeft.assign(static_cast<size_t>(width), 0);
    m_RunRight.assign(static_cast<size_t>(width), 0);
    m_Stack.clear();
    // A search pass pushes each column once, so the stack never outgrows the width and push_back
    // doesn't reallocate.
    m_Stack.reserve(static_cast<size_t>(width));
    m_nWidth = width;
    m_nHeight = height;
}

bool CCellMask::ClipRect(CMaskRect& rect) const
{
    // On false the rectangle is left unclipped. An inverted one, such as left 5 and right 3 in a
    // grid 10 wide, still returns true, so callers must cope with an empty range.
    if (rect.bottom < 0 || rect.right < 0 || rect.left >= m_nWidth || rect.top >= m_nHeight)
        return false;
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, m_nWidth - 1);
    rect.bottom = std::min(rect.bottom, m_nHeight - 1);
    return true;
}

void CCellMask::Fill(uint8_t value)
{
    std::fill(m_Marks.begin(), m_Marks.end(), value);
}

void CCellMask::MarkRect(const CMaskRect& rect, uint8_t value)
{
    CMaskRect r = rect;
    if (!ClipRect(r))
        return;
    for (int32_t y = r.top; y <= r.bottom; ++y)
        for (int32_t x = r.left; x <= r.right; ++x)
            m_Marks[static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x)] = value;
}

void CCellMask::SetMark(int32_t x, int32_t y, uint8_t value)
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return;
    m_Marks[static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x)] = value;
}

uint8_t CCellMask::GetMark(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    return m_Marks[static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x)];
}

void CCellMask::SetCellSize(int32_t cellWidth, int32_t cellHeight)
{
    m_nCellWidth = cellWidth;
    m_nCellHeight = cellHeight;
}

// Treats each row as the base of a histogram of marked columns, which takes time proportional to w
// x h. The region must lie inside the grid, and the returned columns and rows count from its
// corner.
CCellMask::CBest CCellMask::FindLargest(int32_t left, int32_t top, int32_t w, int32_t h)
{
    CBest best;
    std::fill(m_Heights.begin(), m_Heights.begin() + w, uint16_t{0});
    const size_t stride = static_cast<size_t>(m_nWidth);
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t* row = m_Work.data() + static_cast<size_t>(top + r) * stride + static_cast<size_t>(left);
        for (int32_t j = 0; j < w; ++j) {
            const bool marked = row[j] != 0;
            // Number of marked cells in an unbroken column ending at this row; a free cell resets
            // it.
            m_Heights[j] = marked ? static_cast<uint16_t>(m_Heights[j] + 1) : uint16_t{0};
            best.markedCells += marked ? 1 : 0;
        }

        // The widest run of columns around each column whose heights all reach its own.
        m_Stack.clear();
        for (int32_t j = 0; j < w; ++j) {
            // Popping equal heights too lets a run extend across them; what remains on top is the
            // nearest lower column, which bounds the run.
            while (!m_Stack.empty() && m_Heights[m_Stack.back()] >= m_Heights[j])
                m_Stack.pop_back();
            m_RunLeft[j] = m_Stack.empty() ? 0 : m_Stack.back() + 1;
            m_Stack.push_back(j);
        }
        m_Stack.clear();
        for (int32_t j = w - 1; j >= 0; --j) {
            while (!m_Stack.empty() && m_Heights[m_Stack.back()] >= m_Heights[j])
                m_Stack.pop_back();
            m_RunRight[j] = m_Stack.empty() ? w - 1 : m_Stack.back() - 1;
            m_Stack.push_back(j);
        }

        for (int32_t j = 0; j < w; ++j) {
            // Heights 2, 3, 1 give areas 2x2, 3x1 and 1x3, so the first column wins with 4.
            const int64_t area = static_cast<int64_t>(m_Heights[j]) * (m_RunRight[j] - m_RunLeft[j] + 1);
            // On equal areas the first one found stays: the upper bottom row, then the leftmost
            // column.
            if (area > best.area) {
                best.area = area;
                best.col0 = m_RunLeft[j];
                best.col1 = m_RunRight[j];
                best.row0 = r - m_Heights[j] + 1;
                best.row1 = r;
            }
        }
    }
    return best;
}

void CCellMask::Decompose(const CMaskRect& region, int32_t maxWidth, int32_t maxHeight, int32_t maxCount,
                          std::vector<CMaskRect>& output)
{
    // A limit below 1 would cut every rectangle to nothing, so no cell would ever be unmarked.
    if (maxWidth < 1 || maxHeight < 1)
        throw CException("CCellMask::Decompose(...) : FAILED : Maximum size %dx%d is below 1", maxWidth, maxHeight);

    // Only cells of the grid are ever read.
    CMaskRect clipped = region;
    if (!ClipRect(clipped))
        return;
    const int32_t w = clipped.right - clipped.left + 1;
    const int32_t h = clipped.bottom - clipped.top + 1;
    // An inverted region passes ClipRect and ends here.
    if (w < 1 || h < 1)
        return;
    // Entries already in output on entry count towards the limit.
    const auto limitReached = [&] { return maxCount >= 0 && output.size() >= static_cast<size_t>(maxCount); };
    if (limitReached())
        return;

    const size_t stride = static_cast<size_t>(m_nWidth);
    const size_t firstCell = static_cast<size_t>(clipped.top) * stride;
    // Copies whole rows, though only the region's columns are searched.
    std::memcpy(m_Work.data() + firstCell, m_Marks.data() + firstCell, static_cast<size_t>(h) * stride);

    for (;;) {
        const CBest best = FindLargest(clipped.left, clipped.top, w, h);
        if (best.area == 0)
            return;

        const bool cut = best.col1 - best.col0 + 1 > maxWidth || best.row1 - best.row0 + 1 > maxHeight;
        // With col0 2, col1 9 and maxWidth 3, columns 2 to 4 are emitted; 5 to 9 stay marked for
        // later rounds.
        const int32_t col1 = std::min(best.col1, best.col0 + maxWidth - 1);
        const int32_t row1 = std::min(best.row1, best.row0 + maxHeight - 1);

        // With clipped.left 4, col0 2, col1 4 and cells 8 wide, left is 48 and right is 72.
        output.push_back(CMaskRect{(clipped.left + best.col0) * m_nCellWidth,
                                   (clipped.left + col1 + 1) * m_nCellWidth,
                                   (clipped.top + best.row0) * m_nCellHeight,
                                   (clipped.top + row1 + 1) * m_nCellHeight});

        // An uncut rectangle holding every marked cell leaves nothing to find, which saves a last
        // search.
        if (limitReached() || (!cut && best.area == best.markedCells))
            return;

        // At least one marked cell is cleared per round, so the loop ends.
        for (int32_t r = best.row0; r <= row1; ++r) {
            uint8_t* row = m_Work.data() + static_cast<size_t>(clipped.top + r) * stride;
            std::memset(row + clipped.left + best.col0, 0, static_cast<size_t>(col1 - best.col0 + 1));
        }
    }
}

}  // namespace Engine::Graphics
