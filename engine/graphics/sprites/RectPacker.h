#pragma once
// Places rectangles (the parts of sprite frames) onto texture pages of one fixed size, opening pages as needed. A
// maximal-rectangles packer with the best-short-side-fit rule: at every step the best item for the best page is
// chosen among all remaining items, so the order in which items are given does not decide the order of placement.

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace Engine::Graphics {

// One placement made by the packer; x1 and y1 are exclusive. For a turned item x1 - x0 is the item's height.
struct CPackedRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    // Index of the page, from 0.
    int32_t page = 0;
    // Set once the placement has been handed out by FindPlacement.
    bool claimed = false;
    bool rotated = false;
};

// One page of a packing run: what is placed on it and the maximal empty rectangles that remain.
class CPackerPage {
public:
    struct CUsedRect {
        int32_t x0, y0, x1, y1;
    };
    // x1 and y1 exclusive. The free rectangles may overlap; together they describe every maximal empty rectangle.
    struct CFreeRect {
        int32_t x0, y0, x1, y1;
        int32_t creation;
    };
    // What FindPosition found; found is false when the item fits nowhere on the page.
    struct CPosition {
        bool found = false;
        CUsedRect rect{0, 0, 0, 0};
        int32_t shortScore = 0;
        int32_t longScore = 0;
        bool rotated = false;
    };

    // An empty page: one free rectangle, the whole page, numbered 0.
    CPackerPage(int32_t width, int32_t height);

    // The best-short-side-fit position of a w x h item, turned when that fits better and rotation is allowed.
    CPosition FindPosition(int32_t w, int32_t h, bool mayRotate) const;
    // Marks the rectangle used: splits and prunes the free rectangles around it.
    void PlaceRect(const CUsedRect& used);

    const std::vector<CUsedRect>& GetUsedRects() const { return m_UsedRects; }
    // Ordered by shorter side, then creation number, between placements.
    const std::vector<CFreeRect>& GetFreeRects() const { return m_FreeRects; }
    // The shorter side of each free rectangle, in the same order.
    const std::vector<int32_t>& GetFreeSides() const { return m_FreeSides; }
    // The free rectangles the last PlaceRect added (all others were there before it), in the same order.
    const std::vector<CFreeRect>& GetAddedRects() const { return m_AddedRects; }
    // The free rectangles the last PlaceRect split and removed, in creation order.
    const std::vector<CFreeRect>& GetSplitRects() const { return m_SplitRects; }

private:
    // Appends the pieces of the free rectangle around the used one to the added ones; false when they do not overlap.
    bool SplitFreeRect(const CUsedRect& used, const CFreeRect& free);
    // Drops every added rectangle that lies inside another free one, and of equal added ones all but the last.
    void PruneFreeRects();
    void AddFreeRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Merges the added rectangles into the ordered free list.
    void SortBySize();

    std::vector<CUsedRect> m_UsedRects;
    std::vector<CFreeRect> m_FreeRects;
    std::vector<int32_t> m_FreeSides;
    std::vector<CFreeRect> m_AddedRects;
    // Working lists of PlaceRect, kept so that their memory is reused from one placement to the next.
    std::vector<CFreeRect> m_SplitRects;
    std::vector<CFreeRect> m_MergedRects;
    int32_t m_nNextCreation = 0;
};

// A packing job: filled with item sizes and a page size, packed once, then read through FindPlacement.
class CRectPacker {
public:
    struct CItem {
        int32_t width;
        int32_t height;
    };

    // Appends one item; mayRotate lets it be placed turned by a quarter turn.
    void AddItem(int32_t width, int32_t height, bool mayRotate);
    void SetPageSize(int32_t width, int32_t height);

    // Places every item and appends one result per item, in the order of placement. Throws when an item cannot be
    // placed on an empty page in any allowed orientation (or has a side below 1), before anything is placed.
    void Pack();

    // Claims the first unclaimed result placed as width x height unturned (rotated false) or as height x width
    // turned (rotated true); none when there is no such result left.
    static std::optional<CPackedRect> FindPlacement(std::vector<CPackedRect>& results, int32_t width, int32_t height,
                                                    bool rotated);

    // Lets the scoring use the processor's vector instructions where it has them (the default); the results are
    // the same either way, which tests check by turning them off.
    static void UseVectorScoring(bool enabled);

    const std::vector<CItem>& GetItems() const { return m_Items; }
    std::vector<CPackedRect>& GetResults() { return m_Results; }
    const std::vector<CPackedRect>& GetResults() const { return m_Results; }
    int32_t GetPageWidth() const { return m_nPageWidth; }
    int32_t GetPageHeight() const { return m_nPageHeight; }

private:
    struct CWorkItem {
        int32_t width;
        int32_t height;
        bool mayRotate;
    };

    void AddPage(std::vector<CPackerPage>& pages) const;
    void PlaceAll(std::vector<CWorkItem>& items, std::vector<CPackerPage>& pages);

    std::vector<CItem> m_Items;
    std::vector<bool> m_RotationFlags;
    int32_t m_nPageHeight = 0;
    int32_t m_nPageWidth = 0;
    std::vector<CPackedRect> m_Results;

    static std::atomic<bool> s_bVectorScoring;
};

}  // namespace Engine::Graphics
