#pragma once
// A vertical list of items, one row each, optionally split into cells by columns and arranged as a tree with
// collapsible branches. One row is selected; a vertical scroll bar, shown only while the rows do not fit, chooses
// the first visible row. Items are objects of their own, so callers and factories can draw and measure them as
// they like.

#include "engine/controls/BaseControl.h"
#include "engine/controls/Slider.h"

#include <memory>
#include <vector>

namespace Engine::Controls {

class CList;
class CListItem;

// What a click on an item runs.
class IListItemAction {
public:
    virtual ~IListItemAction() = default;
    // Acts on the clicked item.
    virtual void Invoke(CListItem* pItem) = 0;
};

// Makes the action an item runs when clicked.
class IListItemActionFactory {
public:
    virtual ~IListItemActionFactory() = default;
    // A new action; null for none.
    virtual std::unique_ptr<IListItemAction> CreateAction() = 0;
};

// Makes a list's items in place of the default classes.
class IListItemFactory {
public:
    virtual ~IListItemFactory() = default;
    // A row item (the head of a row).
    virtual std::unique_ptr<CListItem> CreateItem(CList* pList) = 0;
    // A cell item (a further cell of a row).
    virtual std::unique_ptr<CListItem> CreateCellItem(CList* pList) = 0;
};

class CListItem {
public:
    enum EFlags : int32_t { FLAG_COLLAPSED = 1, FLAG_HAS_CHILDREN = 2 };
    static constexpr uint32_t kSelectionColor = 0xFF6A240A;

    CListItem() = default;
    virtual ~CListItem() = default;
    CListItem(const CListItem&) = delete;
    CListItem& operator=(const CListItem&) = delete;

    // Paints the item at the paint context's origin, clipped to its size.
    virtual void Draw(CPaintContext& context);
    // The width and height the item needs: its text in the list's font; (0, 0) without a font.
    virtual void Measure(int32_t& nWidth, int32_t& nHeight);
    // True: every item can be selected.
    virtual bool IsSelectable() { return true; }
    // Runs a new action of the action factory on the item.
    virtual void OnClick();
    // Frees the action of the latest click.
    virtual void ReleaseAction() { m_pAction.reset(); }

    // The draw flags the item's sprites are drawn with: filtered when the list asks for clamped drawing.
    uint32_t GetDrawFlags() const;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    // The number of parent links above the item.
    int32_t GetDepth() const;
    // True when an ancestor is collapsed.
    bool IsHidden() const;

    // In the list's content coordinates.
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    CList* m_pOwner = nullptr;
    CString m_sText;
    int32_t m_nColumnSpan = 1;
    // The first item of the row; the item itself for a row head.
    CListItem* m_pRowHead = nullptr;
    std::unique_ptr<IListItemAction> m_pAction;
    IListItemActionFactory* m_pActionFactory = nullptr;
    // A row head's data (−1 unless given).
    int32_t m_nData = -1;
    // The cell after this one in its row; owned.
    std::unique_ptr<CListItem> m_pNextCell;
    int32_t m_nFlags = 0;
    // A row head's second cell; owned.
    std::unique_ptr<CListItem> m_pFirstCell;
    CListItem* m_pParentItem = nullptr;

protected:
    // The text at x in the list's font, white on the selection else black; draws nothing without a font.
    void DrawText(CPaintContext& context, int32_t x, bool bSelected);
};

// The item the list makes by default: indented under its ancestors with an expand box when tree lines are on, and
// the desktop's highlight under a selected row.
class CTreeListItem : public CListItem {
public:
    void Draw(CPaintContext& context) override;
};

class CList : public CBaseControl {
public:
    static constexpr uint32_t kDefaultStyle = 0x68000000;
    // List style bits (low bits of m_nStyle).
    static constexpr uint32_t kStyleHotTrack = 0x1;
    static constexpr uint32_t kStyleGridLines = 0x4;
    static constexpr uint32_t kStyleTreeLines = 0x10;
    static constexpr int32_t kDefaultColumnWidth = 10000;
    static constexpr int32_t kTreeIndent = 12;
    // Notification codes.
    static constexpr int32_t kNotifySelected = 0;
    static constexpr int32_t kNotifyFocusLost = 2;

    struct SColumn {
        int32_t m_nWidth = kDefaultColumnWidth;
        CString m_sName;
    };

    CList();
    ~CList() override;

    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    void CreateChildControls() override;
    void Draw(CPaintContext& context) override;
    void OnSize(int32_t nClientWidth, int32_t nClientHeight) override;
    bool HandleMessage(CControlMessage& message) override;
    // A new row item: the factory's when one is set, else a CTreeListItem.
    virtual std::unique_ptr<CListItem> CreateItem();
    // A new cell item: the factory's when one is set, else a plain item.
    virtual std::unique_ptr<CListItem> CreateCellItem();

    // Appends a row item with the text, data and flags and lays the list out; the list owns it.
    CListItem* AddItem(const CString& sText, int32_t nData = -1, int32_t nFlags = 0);
    // Deletes every item, scrolls to the top (telling the scroll bar's listeners) and clears the selection.
    void ClearItems();
    // Measures and places every visible row and shows the scroll bar when they do not all fit.
    void Layout();
    // The column record, appending default columns up to it.
    SColumn& GetColumn(int32_t nIndex);
    int32_t GetColumnCount() const { return static_cast<int32_t>(m_columns.size()); }

    int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }
    CListItem* GetItem(int32_t nIndex) const { return m_items[static_cast<size_t>(nIndex)].get(); }
    int32_t IndexOfItem(const CListItem* pItem) const;
    // Rows of the latest layout.
    int32_t GetRowCount() const { return m_nRowCount; }
    // The item index of a visible row.
    int32_t GetRowItem(int32_t nRow) const { return m_rowMap[static_cast<size_t>(nRow)]; }
    // The visible rows before the item, as of the latest layout.
    int32_t GetItemRow(int32_t nIndex) const { return m_itemRows[static_cast<size_t>(nIndex)]; }
    CListItem* GetSelection() const { return m_pSelected; }
    void SetSelection(CListItem* pItem) { m_pSelected = pItem; }
    CSlider* GetScrollBar() const { return m_pScrollBar.Get(); }

    // The item index of the first visible row (0 for an empty list).
    int32_t GetFirstVisibleItem() const;
    // The content y shown at the top of the client area.
    int32_t GetViewOrigin() const;
    // True when the item lies wholly in the client area's height.
    bool IsItemVisible(const CListItem* pItem) const;
    // The visible tree item with children whose expand box holds the client point; null when none.
    CListItem* HitTestExpandBox(int32_t x, int32_t y) const;
    // The cell under the client point in a row wholly in view; null when none.
    CListItem* HitTestItem(int32_t x, int32_t y) const;

    // Items draw their sprites with filtering (GetDrawFlags).
    bool m_bClampDrawing = false;
    IListItemFactory* m_pItemFactory = nullptr;

private:
    // The row head and its cells, in order.
    static std::vector<CListItem*> CellsOf(CListItem* pHead);
    bool OwnsItem(const CListItem* pItem) const;
    bool HandleKey(int32_t nKey);
    // Scrolls one row at a time towards the item until it is visible or the scroll bar stops.
    void ScrollTo(const CListItem* pItem, int32_t nStep);
    int32_t ScrollPosition() const;
    void ScrollBy(int32_t nRows);

    CListItem* m_pSelected = nullptr;
    std::vector<SColumn> m_columns;
    std::vector<int32_t> m_rowMap;
    std::vector<int32_t> m_itemRows;
    int32_t m_nRowCount = 0;
    std::vector<std::unique_ptr<CListItem>> m_items;
    CRefPtr<CSlider> m_pScrollBar;
};

}  // namespace Engine::Controls
