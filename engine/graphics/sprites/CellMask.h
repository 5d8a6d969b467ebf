#pragma once
// A grid of marked cells and its greedy cover by rectangles: the largest rectangle of marked cells is taken, cut to
// a maximum size, emitted and unmarked, until nothing marked is left (or enough rectangles were emitted). The page
// builder uses it to split sprite frames around their opaque or transparent areas.

#include "engine/core/Referenced.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {

// {left, right, top, bottom}. Cell rectangles handed to the mask are inclusive (right and bottom are the last
// column and row); rectangles emitted by Decompose are in pixels and exclusive.
struct CMaskRect {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    friend bool operator==(const CMaskRect& a, const CMaskRect& b) = default;
};

class CCellMask : public CReferenced {
public:
    // Column heights are 16-bit.
    static constexpr int32_t kMaxHeight = 65535;

    // A width x height grid with every mark cleared.
    CCellMask(int32_t width, int32_t height);
    CCellMask(const CCellMask&) = delete;
    CCellMask& operator=(const CCellMask&) = delete;
    ~CCellMask() override;

    ClassTypeNode* GetType() const override;
    static ClassTypeNode* GetStaticType();

    // Resizes the grid; the marks of a new size are not kept. Throws for a negative side or a height above
    // kMaxHeight.
    void Resize(int32_t width, int32_t height);
    // Clips an inclusive cell rectangle to the grid; false when it lies wholly outside.
    bool ClipRect(CMaskRect& rect) const;
    // Appends the greedy cover of the marked cells of the inclusive cell region, in pixels, to output. Each
    // rectangle is cut to maxWidth x maxHeight cells; maxCount limits the entries of output (-1: no limit). The
    // marks are left as they are. Throws for a maximum width or height below 1.
    void Decompose(const CMaskRect& region, int32_t maxWidth, int32_t maxHeight, int32_t maxCount,
                   std::vector<CMaskRect>& output);

    // Sets every mark to the value.
    void Fill(uint8_t value);
    // Sets the cells of an inclusive rectangle, clipped to the grid.
    void MarkRect(const CMaskRect& rect, uint8_t value);
    // Cells outside the grid are ignored (set) or read as unmarked (get).
    void SetMark(int32_t x, int32_t y, uint8_t value);
    uint8_t GetMark(int32_t x, int32_t y) const;
    // Row-major, width x height bytes: 1 marked, 0 free.
    uint8_t* GetMarks() { return m_Marks.data(); }

    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }
    // Pixels per cell; emitted rectangles are multiplied by them.
    void SetCellSize(int32_t cellWidth, int32_t cellHeight);
    int32_t GetCellWidth() const { return m_nCellWidth; }
    int32_t GetCellHeight() const { return m_nCellHeight; }

private:
    // The largest rectangle of marked cells in the work copy, in region cells (inclusive); area 0 when none.
    struct CBest {
        int64_t area = 0;
        int32_t col0 = 0, col1 = 0, row0 = 0, row1 = 0;
        int64_t markedCells = 0;
    };
    CBest FindLargest(int32_t left, int32_t top, int32_t w, int32_t h);

    std::vector<uint8_t> m_Work;
    std::vector<uint8_t> m_Marks;
    std::vector<uint16_t> m_Heights;
    // Run limits per column and the stack of the search.
    std::vector<int32_t> m_RunLeft;
    std::vector<int32_t> m_RunRight;
    std::vector<int32_t> m_Stack;
    int32_t m_nWidth = -1;
    int32_t m_nHeight = -1;
    int32_t m_nCellWidth = 1;
    int32_t m_nCellHeight = 1;
};

}  // namespace Engine::Graphics
