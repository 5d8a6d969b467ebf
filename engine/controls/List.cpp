/*
 * Keeps a column of owned items, turns them into positions and uses those for painting, mouse hits
 * and keyboard moves. Layout is the hub: it measures the items not under a collapsed ancestor,
 * stacks them from content y 0 and fills the two maps between item index and row number. The
 * scroll bar's position is a row number, and that row's top is subtracted from content coordinates
 * to get client ones. A change to flags, texts or columns needs a Layout before positions are read
 * again; adding an item, toggling a branch and painting run one themselves.
 */
#include "engine/controls/List.h"

#include "engine/controls/DesktopManager.h"
#include "engine/controls/PaintContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextRenderer.h"

#include <algorithm>

namespace Engine::Controls {

namespace {

// Indexes passed to the desktop's GetSysColor: the list background, the highlight of a selected
// tree row, and the indent strip with the grid lines.
constexpr int32_t kColorWindow = 5;
constexpr int32_t kColorHighlight = 13;
constexpr int32_t kColorShadow = 16;
constexpr uint32_t kListBlack = 0xFF000000;
constexpr uint32_t kListWhite = 0xFFFFFFFF;
constexpr int32_t kDefaultScrollBarWidth = 16;

// Gives 0 without a list or a desktop, so callers need no check of their own.
uint32_t SysColor(const CList* pList, int32_t nIndex) {
    return pList && pList->m_pDesktop ? pList->m_pDesktop->GetSysColor(nIndex) : 0;
}

int32_t ScrollBarWidth(const CDesktopManager* pDesktop) {
    return pDesktop ? pDesktop->GetMetric(CDesktopManager::METRIC_DROP_BUTTON_WIDTH) : kDefaultScrollBarWidth;
}

}  // namespace

// A loop-free chain through n listed items has at most n - 1 links, so the limit of n + 1 cuts off
// loops only: three items in a loop give 4.
int32_t CListItem::GetDepth() const {
    // Parent links are set by callers; a loop among them must not hang the list.
    const int32_t nLimit = m_pOwner ? m_pOwner->GetItemCount() + 1 : 1024;
    int32_t nDepth = 0;
    for (const CListItem* p = m_pParentItem; p && nDepth < nLimit; p = p->m_pParentItem)
        ++nDepth;
    return nDepth;
}

// The walk starts at the parent, so a collapsed branch keeps its own row. A loop of uncollapsed
// parents ends at the step limit and counts as not hidden.
bool CListItem::IsHidden() const {
    const int32_t nLimit = m_pOwner ? m_pOwner->GetItemCount() + 1 : 1024;
    int32_t nSteps = 0;
    for (const CListItem* p = m_pParentItem; p && nSteps < nLimit; p = p->m_pParentItem, ++nSteps) {
        if (p->m_nFlags & FLAG_COLLAPSED)
            return true;
    }
    return false;
}

void CListItem::Measure(int32_t& nWidth, int32_t& nHeight) {
    nWidth = 0;
    nHeight = 0;
    const CRefPtr<Graphics::CFont> pFont = m_pOwner ? m_pOwner->GetFont() : nullptr;
    if (!pFont)
        return;
    // The casts drop the fraction: 41.7 becomes 41. Layout keeps just the height, since column
    // widths replace the measured width.
    nWidth = static_cast<int32_t>(pFont->MeasureText(m_sText, 0.0f, 1.0f));
    nHeight = static_cast<int32_t>(pFont->GetLineHeightPixels());
}

uint32_t CListItem::GetDrawFlags() const {
    return m_pOwner && m_pOwner->m_bClampDrawing ? static_cast<uint32_t>(Graphics::DRAW_FILTER) : 0u;
}

void CListItem::OnClick() {
    // With a factory, a click frees the former action and stores the new one; a null from the
    // factory leaves nothing to run. Without a factory, an action already held in m_pAction runs
    // again.
    if (m_pActionFactory)
        m_pAction = m_pActionFactory->CreateAction();
    if (m_pAction)
        m_pAction->Invoke(this);
}

void CListItem::DrawText(CPaintContext& context, int32_t x, bool bSelected) {
    const CRefPtr<Graphics::CFont> pFont = m_pOwner ? m_pOwner->GetFont() : nullptr;
    if (!pFont)
        return;
    Graphics::CTextRenderer& renderer = context.GetTextRenderer();
    renderer.SetFont(pFont);
    renderer.m_nColor = bSelected ? kListWhite : kListBlack;
    Graphics::DrawTextUtf8(renderer, static_cast<float>(x), 0.0f, m_sText, 0.0f, 0.0f, 0, 0);
    // Submits the text while the clip that CList::Draw pushed for this item is still in force.
    context.GetDrawContext().Flush();
}

void CListItem::Draw(CPaintContext& context) {
    const bool bSelected = m_pOwner && m_pOwner->GetSelection() == this;
    if (bSelected)
        context.FillRect({0, 0, Width(), Height()}, kSelectionColor);
    DrawText(context, 0, bSelected);
}

void CTreeListItem::Draw(CPaintContext& context) {
    const int32_t nWidth = Width();
    const int32_t nHeight = Height();
    int32_t d = 0;
    if (m_pOwner && (m_pOwner->m_nStyle & CList::kStyleTreeLines)) {
        // Depth 2 gives a shadow strip from 0 to 24, the box column in the next 12 pixels and the
        // text from 36. Without tree lines d stays 0.
        d = CList::kTreeIndent * GetDepth();
        context.FillRect({0, 0, d, nHeight}, SysColor(m_pOwner, kColorShadow));
        if (m_nFlags & FLAG_HAS_CHILDREN) {
            // The box is 8 by 8 pixels around (x, y): at depth 1, x is 18 and the box spans 14 to
            // 22. HitTestExpandBox works out the same span by itself, so the two must change
            // together.
            const int32_t x = d + 6;
            const int32_t y = nHeight / 2;
            context.FillRect({x - 4, y - 4, x + 4, y - 3}, kListBlack);
            context.FillRect({x - 4, y + 3, x + 4, y + 4}, kListBlack);
            context.FillRect({x - 4, y - 3, x - 3, y + 3}, kListBlack);
            context.FillRect({x + 3, y - 3, x + 4, y + 3}, kListBlack);
            context.FillRect({x - 2, y, x + 3, y + 1}, kListBlack);
            // The upright stroke turns the minus into a plus while the branch is collapsed.
            if (m_nFlags & FLAG_COLLAPSED)
                context.FillRect({x, y - 2, x + 1, y + 3}, kListBlack);
        }
        d += CList::kTreeIndent;
    }
    const bool bSelected = m_pOwner && m_pOwner->GetSelection() == this;
    // The highlight starts where the text does, so the indent strip and the box look the same on a
    // selected row.
    if (bSelected)
        context.FillRect({d, 0, nWidth, nHeight}, SysColor(m_pOwner, kColorHighlight));
    DrawText(context, d, bSelected);
}

ClassTypeNode* CList::GetStaticType() {
    static ClassTypeNode s_node{CBaseControl::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CList::GetType() const { return GetStaticType(); }

// One column of the default width exists from the start. The scroll bar object does too, but it
// becomes a child control only in CreateChildControls.
CList::CList() : m_columns(1), m_pScrollBar(new CSlider()) {}

CList::~CList() {
    m_pSelected = nullptr;
    m_items.clear();
}

void CList::CreateChildControls() {
    if (!m_pScrollBar)
        return;
    // The bar lies over the right end of the rows: Layout does not take its width off the columns.
    const int32_t nWidth = ScrollBarWidth(m_pDesktop);
    // Hidden until a layout finds rows that do not fit.
    m_pScrollBar->Create(m_pDesktop, CRefPtr<CBaseControl>(this), m_rcClient.right - nWidth, 0, nWidth,
                         m_rcClient.bottom, CString(), STYLE_CHILD | CSlider::kStyleVertical, -1);
}

void CList::OnSize(int32_t nClientWidth, int32_t nClientHeight) {
    if (!m_pScrollBar.IsLive())
        return;
    const int32_t nWidth = ScrollBarWidth(m_pDesktop);
    m_pScrollBar->MoveWindow(nClientWidth - nWidth, 0, nClientWidth, nClientHeight);
}

std::unique_ptr<CListItem> CList::CreateItem() {
    if (m_pItemFactory)
        return m_pItemFactory->CreateItem(this);
    return std::make_unique<CTreeListItem>();
}

std::unique_ptr<CListItem> CList::CreateCellItem() {
    if (m_pItemFactory)
        return m_pItemFactory->CreateCellItem(this);
    auto pCell = std::make_unique<CListItem>();
    // A cell starts with data 0, where a row item starts with -1.
    pCell->m_nData = 0;
    return pCell;
}

CListItem* CList::AddItem(const CString& sText, int32_t nData, int32_t nFlags) {
    std::unique_ptr<CListItem> pItem = CreateItem();
    // A factory may return null; the list then stays as it was.
    if (!pItem)
        return nullptr;
    pItem->m_pOwner = this;
    pItem->m_sText = sText;
    pItem->m_nData = nData;
    pItem->m_nFlags = nFlags;
    pItem->m_pRowHead = pItem.get();
    CListItem* pResult = pItem.get();
    // Growth of the vector moves the owning pointers, not the items, so pointers handed out
    // earlier stay good until their item is deleted.
    m_items.push_back(std::move(pItem));
    // Lays out the whole list, so filling a long list costs one full pass per item.
    Layout();
    return pResult;
}

void CList::ClearItems() {
    // Holds the list while the scroll bar's listeners run, since one of them may drop the last
    // other reference.
    CRefPtr<CList> pSelf(this);
    m_pSelected = nullptr;
    m_items.clear();
    m_rowMap.clear();
    m_itemRows.clear();
    m_nRowCount = 0;
    // Comes after the items and maps are emptied, so a listener that asks the list finds no rows.
    if (m_pScrollBar)
        m_pScrollBar->SetPositionNotify(0);
    // A listener may have set a selection during the notification.
    m_pSelected = nullptr;
}

CList::SColumn& CList::GetColumn(int32_t nIndex) {
    // A negative index means column 0. Index 3 with one column present appends three. Growth can
    // move the records, so don't keep a reference from an earlier call across this one.
    nIndex = std::max(nIndex, 0);
    if (static_cast<size_t>(nIndex) >= m_columns.size())
        m_columns.resize(static_cast<size_t>(nIndex) + 1);
    return m_columns[static_cast<size_t>(nIndex)];
}

// Searches row heads only: a further cell of a row gives -1, which HandleKey treats as no
// selection.
int32_t CList::IndexOfItem(const CListItem* pItem) const {
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == pItem)
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::vector<CListItem*> CList::CellsOf(CListItem* pHead) {
    std::vector<CListItem*> cells;
    if (!pHead)
        return cells;
    cells.push_back(pHead);
    for (CListItem* pCell = pHead->m_pFirstCell.get(); pCell; pCell = pCell->m_pNextCell.get())
        cells.push_back(pCell);
    return cells;
}

// Compares addresses without reading through pItem, so it can be asked about an item that has
// already been deleted.
bool CList::OwnsItem(const CListItem* pItem) const {
    if (!pItem)
        return false;
    for (const std::unique_ptr<CListItem>& pHead : m_items) {
        for (CListItem* pCell : CellsOf(pHead.get())) {
            if (pCell == pItem)
                return true;
        }
    }
    return false;
}

// The first pass sizes the cells at top 0, the second moves them into place. Both skip hidden
// items, whose rectangles are therefore left over from an earlier layout.
void CList::Layout() {
    const size_t nCount = m_items.size();
    m_rowMap.resize(nCount);
    m_itemRows.resize(nCount);
    const bool bGrid = (m_nStyle & kStyleGridLines) != 0;
    const int32_t nGrid = bGrid ? 1 : 0;
    for (const std::unique_ptr<CListItem>& pItem : m_items) {
        if (pItem->IsHidden())
            continue;
        for (CListItem* pCell : CellsOf(pItem.get())) {
            int32_t w = 0;
            int32_t h = 0;
            pCell->m_pOwner = this;
            pCell->Measure(w, h);
            pCell->left = 0;
            pCell->top = 0;
            pCell->right = w;
            pCell->bottom = h;
        }
    }
    int32_t nRows = 0;
    int32_t nFitting = 0;
    int32_t y = 0;
    for (size_t i = 0; i < nCount; ++i) {
        CListItem* pItem = m_items[i].get();
        // Hidden items get an entry too: the number of visible rows before them. With the second
        // of three items hidden, m_itemRows is 0, 1, 1 and the first two entries of m_rowMap are
        // 0, 2; entries past the row count are leftovers.
        m_itemRows[i] = nRows;
        if (pItem->IsHidden())
            continue;
        m_rowMap[static_cast<size_t>(nRows)] = static_cast<int32_t>(i);
        ++nRows;
        int32_t nColumn = 0;
        int32_t x = 0;
        for (CListItem* pCell : CellsOf(pItem)) {
            int32_t nWidth = 0;
            // A span of 2 adds up two column widths, and GetColumn appends default columns the row
            // needs. A span of 0 or less gives no width and uses up no column.
            for (int32_t k = 0; k < pCell->m_nColumnSpan; ++k)
                nWidth += GetColumn(nColumn + k).m_nWidth;
            // Leaves one pixel for the vertical grid line: after a column of width 50 the next
            // cell starts at 51.
            pCell->left = x + ((bGrid && nColumn != 0) ? 1 : 0);
            pCell->right = x + nWidth;
            pCell->top += y;
            pCell->bottom += y;
            x += nWidth;
            nColumn += std::max(pCell->m_nColumnSpan, 0);
        }
        y += pItem->Height() + nGrid;
        // The comparison is strict and includes the grid line: in a height of 100, rows of 20
        // without a grid end at 20, 40, 60, 80 and 100, and four count as fitting.
        if (y < m_rcClient.bottom)
            ++nFitting;
    }
    m_nRowCount = nRows;
    if (!m_pScrollBar)
        return;
    if (nFitting < nRows) {
        // The range is in rows: 12 rows with 4 fitting give 0 to 8, and position 8 shows rows 8 to
        // 11.
        m_pScrollBar->SetRange(0, nRows - nFitting);
        m_pScrollBar->m_nStyle |= STYLE_VISIBLE;
    } else {
        m_pScrollBar->m_nStyle &= ~STYLE_VISIBLE;
    }
}

int32_t CList::ScrollPosition() const { return m_pScrollBar ? m_pScrollBar->m_nPosition : 0; }

int32_t CList::GetFirstVisibleItem() const {
    if (m_nRowCount <= 0)
        return 0;
    // The position may be left over from rows that have since gone.
    const int32_t nRow = std::min(std::max(ScrollPosition(), 0), m_nRowCount - 1);
    return m_rowMap[static_cast<size_t>(nRow)];
}

int32_t CList::GetViewOrigin() const {
    if (m_nRowCount <= 0 || m_items.empty())
        return 0;
    // With rows 20 high and scroll position 3 the origin is 60, so content y 60 appears at client
    // y 0.
    return m_items[static_cast<size_t>(GetFirstVisibleItem())]->top;
}

bool CList::IsItemVisible(const CListItem* pItem) const {
    if (!pItem)
        return false;
    const int32_t nOrigin = GetViewOrigin();
    return pItem->bottom - nOrigin <= m_rcClient.bottom && pItem->top - nOrigin >= 0;
}

CListItem* CList::HitTestExpandBox(int32_t x, int32_t y) const {
    const int32_t nOrigin = GetViewOrigin();
    const int32_t nGrid = (m_nStyle & kStyleGridLines) ? 1 : 0;
    for (int32_t r = 0; r < m_nRowCount; ++r) {
        CListItem* pItem = m_items[static_cast<size_t>(m_rowMap[static_cast<size_t>(r)])].get();
        // The box is painted by CTreeListItem, so an item of an unrelated class has none to hit,
        // whatever its flags.
        if (!(pItem->m_nFlags & CListItem::FLAG_HAS_CHILDREN) || !dynamic_cast<CTreeListItem*>(pItem) ||
            !IsItemVisible(pItem))
            continue;
        const int32_t nLeft = kTreeIndent * pItem->GetDepth() + 2;
        const int32_t nMiddle = pItem->top + (pItem->bottom + nGrid - pItem->top) / 2 - nOrigin;
        if (x >= nLeft && x < nLeft + 8 && y >= nMiddle - 4 && y <= nMiddle + 4)
            return pItem;
    }
    return nullptr;
}

CListItem* CList::HitTestItem(int32_t x, int32_t y) const {
    if (m_nRowCount <= 0)
        return nullptr;
    const int32_t nOrigin = GetViewOrigin();
    const int32_t nFirstRow = GetItemRow(GetFirstVisibleItem());
    for (int32_t r = nFirstRow; r < m_nRowCount; ++r) {
        CListItem* pItem = m_items[static_cast<size_t>(m_rowMap[static_cast<size_t>(r)])].get();
        // Rows run downwards, so the first one cut off at the bottom ends the search; a partly
        // shown row cannot be hit.
        if (!IsItemVisible(pItem))
            break;
        if (y < pItem->top - nOrigin || y >= pItem->bottom - nOrigin)
            continue;
        const std::vector<CListItem*> cells = CellsOf(pItem);
        if (x < pItem->left || x >= cells.back()->right)
            continue;
        for (CListItem* pCell : cells) {
            if (x >= pCell->left && x < pCell->right)
                return pCell;
        }
        // With a grid, cells at 0 to 50 and 51 to 80 leave x = 50 to the line between them, which
        // belongs to no cell.
        return nullptr;
    }
    return nullptr;
}

void CList::Draw(CPaintContext& context) {
    // Item and style fields are public and may have changed since the last layout.
    Layout();
    const int32_t nClientWidth = m_rcClient.right;
    const int32_t nClientHeight = m_rcClient.bottom;
    context.FillRect({0, 0, nClientWidth, nClientHeight}, SysColor(this, kColorWindow));
    context.GetDrawContext().Flush();

    const int32_t nOrigin = GetViewOrigin();
    const int32_t nGrid = (m_nStyle & kStyleGridLines) ? 1 : 0;
    // The rows painted, for the grid pass.
    std::vector<CListItem*> rows;
    Graphics::CDrawContext& drawContext = context.GetDrawContext();
    int32_t nPainted = 0;
    for (size_t i = m_items.empty() ? 0 : static_cast<size_t>(GetFirstVisibleItem()); i < m_items.size(); ++i) {
        CListItem* pItem = m_items[i].get();
        if (pItem->IsHidden())
            continue;
        for (CListItem* pCell : CellsOf(pItem)) {
            // A separate clip per cell cuts a long text at its column's edge instead of letting it
            // run into the next cell.
            context.PushClip(pCell->left, pCell->top - nOrigin, {0, 0, pCell->Width(), pCell->Height()});
            pCell->Draw(context);
            context.PopClip();
        }
        rows.push_back(pItem);
        // Stops once the rows cover the client height, so the last may be cut off: a height of 50
        // paints three rows of 20.
        nPainted += pItem->Height() + nGrid;
        if (nPainted >= nClientHeight)
            break;
    }

    if (nGrid) {
        const uint32_t nShadow = SysColor(this, kColorShadow);
        for (CListItem* pItem : rows) {
            const int32_t nTop = pItem->top - nOrigin;
            const int32_t nBottom = pItem->bottom - nOrigin;
            // Fills the pixel Layout left free before the cell; for the first cell that is x = -1,
            // outside the client area.
            for (CListItem* pCell : CellsOf(pItem))
                context.FillRect({pCell->left - 1, nTop, pCell->left, nBottom + nGrid}, nShadow);
            context.FillRect({0, nBottom, nClientWidth, nBottom + 1}, nShadow);
        }
        drawContext.Flush();
    }
    // Comes last, so what the base class paints lies over the rows.
    CBaseControl::Draw(context);
}

void CList::ScrollBy(int32_t nRows) {
    if (m_pScrollBar)
        m_pScrollBar->SetPositionNotify(m_pScrollBar->m_nPosition + nRows);
}

void CList::ScrollTo(const CListItem* pItem, int32_t nStep) {
    // A hidden item is never in view: the walk ends where the scroll bar stops.
    while (m_pScrollBar && !IsItemVisible(pItem)) {
        if (!m_pScrollBar->SetPositionNotify(m_pScrollBar->m_nPosition + nStep))
            break;
    }
}

// The listed codes return true even when nothing changes, which keeps them from the base handler.
// Only 28 sends kNotifySelected; the others move the selection without it.
bool CList::HandleKey(int32_t nKey) {
    const int32_t nCount = GetItemCount();
    const int32_t nSelected = IndexOfItem(m_pSelected);
    switch (nKey) {
    case 28:
        if (m_pSelected)
            SendNotify(this, this, kNotifySelected, nullptr);
        return true;
    case 199:
    case 200:
    case 207:
    case 208: {
        // This covers the empty list too, so nCount is at least 1 below and the index stays valid
        // for GetItem, which does not check it.
        if (nSelected < 0)
            return true;
        int32_t nNew = nSelected;
        // 199 goes to the first item, 200 to the previous, 207 to the last and 208 to the next,
        // stopping at the ends without wrapping round.
        if (nKey == 199)
            nNew = 0;
        else if (nKey == 200)
            nNew = std::max(nSelected - 1, 0);
        else if (nKey == 207)
            nNew = nCount - 1;
        else
            nNew = std::min(nSelected + 1, nCount - 1);
        m_pSelected = GetItem(nNew);
        ScrollTo(m_pSelected, (nKey == 199 || nKey == 200) ? -1 : 1);
        return true;
    }
    case 201:
    case 209: {
        if (nSelected < 0)
            return true;
        int32_t nRun = 0;
        int32_t nRow = m_nRowCount > 0 ? GetItemRow(GetFirstVisibleItem()) : 0;
        for (; nRow < m_nRowCount && IsItemVisible(GetItem(GetRowItem(nRow))); ++nRow)
            ++nRun;
        // A page is one less than the rows wholly in view: with 5 in view and item 7 selected, 201
        // selects item 3 and 209 item 11, if there are that many.
        const int32_t n = std::max(nRun - 1, 0);
        const int32_t nDirection = nKey == 201 ? -1 : 1;
        m_pSelected = GetItem(std::min(std::max(nSelected + nDirection * n, 0), nCount - 1));
        if (nRow < m_nRowCount)
            ScrollBy(nDirection * n);
        return true;
    }
    default: return false;
    }
}

bool CList::HandleMessage(CControlMessage& message) {
    // Keeps the list alive until the base handler has returned, even if a notified parent releases
    // it.
    CRefPtr<CList> pSelf(this);
    switch (message.m_nKind) {
    case CM_CREATE: Layout(); return true;
    case CM_MOUSEMOVE:
        if (m_nStyle & kStyleHotTrack) {
            // The selection follows the pointer without a notification, and stays on the last row
            // when the pointer leaves the rows.
            if (CListItem* pHit = HitTestItem(message.m_nX, message.m_nY))
                m_pSelected = pHit->m_pRowHead ? pHit->m_pRowHead : pHit;
            return true;
        }
        break;
    case CM_LBUTTONDOWN: {
        // Tested before the row because the box lies inside it: a click there folds or unfolds the
        // branch without selecting the row or running its action.
        if (CListItem* pBox = HitTestExpandBox(message.m_nX, message.m_nY)) {
            pBox->m_nFlags ^= CListItem::FLAG_COLLAPSED;
            Layout();
            return true;
        }
        if (CListItem* pHit = HitTestItem(message.m_nX, message.m_nY)) {
            // The row head is selected, but OnClick below runs on the cell that was hit, which may
            // have an action of its own.
            m_pSelected = pHit->m_pRowHead ? pHit->m_pRowHead : pHit;
            if (CBaseControl* pParent = GetParent())
                SendNotify(pParent, this, kNotifySelected, nullptr);
            // The parent may have cleared the items while it handled the notification.
            if (OwnsItem(pHit))
                pHit->OnClick();
        }
        break;
    }
    case CM_CHAR:
        // The routing puts key codes only into CM_KEYDOWN, which goes to the base handler; this map serves
        // senders that put a key code into a CM_CHAR.
        if (HandleKey(message.m_nKey))
            return true;
        break;
    case CM_KILLFOCUS: SendNotify(this, this, kNotifyFocusLost, message.m_pControl); return true;
    default: break;
    }
    return CBaseControl::HandleMessage(message);
}

}  // namespace Engine::Controls
