/*
 * Lays out a popup's items, paints them in a raised frame and turns pointer, timer and key
 * messages into a choice or a dismissal. ShowAt measures the items and stores the rectangles that
 * Draw and HitTestItem read, so it has to run before either of them is useful. m_pHotItem is the
 * highlighted item and m_pOpenedItem the one OpenSubmenu last ran for; both point into m_items
 * without owning anything. Choosing an item, pressing Escape and clicking outside all end in
 * Close, which hides the desktop's modal root and not just the menu it is called on.
 */
#include "engine/controls/Menu.h"

#include "engine/controls/PaintContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextRenderer.h"

#include <algorithm>

namespace Engine::Controls {

namespace {

constexpr int32_t kMenuKeyEscape = 1;
constexpr int32_t kMenuKeyEnter = 28;
constexpr int32_t kMenuKeyUp = 200;
constexpr int32_t kMenuKeyLeft = 203;
constexpr int32_t kMenuKeyRight = 205;
constexpr int32_t kMenuKeyDown = 208;

constexpr uint32_t kMenuFaceColor = 0xFFC8D0D4;
constexpr uint32_t kLightColor = 0xFFFFFFFF;
constexpr uint32_t kDarkColor = 0xFF000000;
constexpr uint32_t kShadowColor = 0xFF808080;
constexpr uint32_t kHotColor = 0xFF6A240A;

// The right and bottom edges are outside, so stacked items share no pixel: with one item at 4 to
// 20 and the next at 20 to 36, y = 20 hits only the second. An empty rectangle contains nothing.
bool Contains(const Geometry::CIntRect& rc, int32_t x, int32_t y) {
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

}  // namespace

// The results are zeroed first, so the early return still gives ShowAt defined numbers. The casts
// cut off any fraction.
void CMenuItem::Measure(int32_t& nWidth, int32_t& nHeight) {
    nWidth = nHeight = 0;
    const CRefPtr<Graphics::CFont> pFont = m_pOwner ? m_pOwner->GetFont() : nullptr;
    if (!pFont)
        return;
    nWidth = static_cast<int32_t>(pFont->MeasureText(m_sText, 0.0f, 1.0f));
    nHeight = static_cast<int32_t>(pFont->GetLineHeightPixels());
}

void CMenuItem::Draw(CPaintContext& context) {
    // An item without an owner is never hot and, having no font either, draws nothing.
    const bool bHot = m_pOwner && m_pOwner->m_pHotItem == this;
    if (bHot)
        context.FillRect(m_rc, kHotColor);
    const CRefPtr<Graphics::CFont> pFont = m_pOwner ? m_pOwner->GetFont() : nullptr;
    if (!pFont)
        return;
    Graphics::CTextRenderer& renderer = context.GetTextRenderer();
    renderer.SetFont(pFont);
    renderer.m_nColor = bHot ? kLightColor : kDarkColor;
    Graphics::DrawTextUtf8(renderer, static_cast<float>(m_rc.left), static_cast<float>(m_rc.top), m_sText, 0.0f,
                           0.0f, 0, 0);
    context.GetDrawContext().Flush();
}

ClassTypeNode* CMenu::GetStaticType() {
    static ClassTypeNode s_node{CBaseControl::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CMenu::GetType() const { return GetStaticType(); }

CMenu::CMenu() = default;

CMenu::~CMenu() = default;

bool CMenu::OnDestroy() {
    RemoveHoverTimer();
    return false;
}

// The factory is a plain pointer that the menu does not delete, so it must outlive every call made
// here. When it returns null, AddItem adds nothing and returns null too.
std::unique_ptr<CMenuItem> CMenu::CreateItem() {
    if (m_pItemFactory)
        return m_pItemFactory->CreateItem();
    return std::make_unique<CMenuItem>();
}

// The menu keeps ownership; the returned pointer stays valid as m_items grows, because the vector
// moves the unique_ptrs and not the items. The item's rectangle stays empty until the next ShowAt.
CMenuItem* CMenu::AddItem(const CString& sText, int32_t nID, CMenu* pSubmenu) {
    std::unique_ptr<CMenuItem> pItem = CreateItem();
    if (!pItem)
        return nullptr;
    pItem->m_sText = sText;
    pItem->m_nID = nID;
    pItem->m_pSubmenu = CWeakPtr<CMenu>(pSubmenu);
    pItem->m_pOwner = this;
    m_items.push_back(std::move(pItem));
    return m_items.back().get();
}

// Harmless when no timer is pending. The desktop needs the pointer to find its timer, so the
// reference is dropped only after the removal.
void CMenu::RemoveHoverTimer() {
    if (!m_pHoverTimer)
        return;
    if (m_pDesktop)
        m_pDesktop->RemoveTimer(m_pHoverTimer.Get());
    m_pHoverTimer.Reset();
}

// Clears the bit on direct children only. Deeper submenus need no walk, since ShowAt hides a
// menu's own children each time it is shown.
void CMenu::HideChildren() {
    for (const CRefPtr<CBaseControl>& pChild : m_Children)
        pChild->m_nStyle &= ~STYLE_VISIBLE;
}

bool CMenu::HasShownSubmenu() const { return HasVisibleChild(); }

// Works in two passes: the column width is that of the widest item, which is known only once all
// have been measured, so the final rectangles have to wait for the second loop.
void CMenu::ShowAt(int32_t x, int32_t y, bool bSubmenu) {
    // Measure, and find where each column ends.
    std::vector<int32_t> heights;
    std::vector<bool> endsColumn;
    m_nItemWidth = 0;
    int32_t nColumns = m_items.empty() ? 0 : 1;
    int32_t nSum = 0;
    int32_t nTallest = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        CMenuItem& item = *m_items[i];
        item.m_pOwner = this;
        int32_t w = 0;
        int32_t h = 0;
        item.Measure(w, h);
        item.m_rc = {0, 0, w, h};
        m_nItemWidth = std::max(m_nItemWidth, w);
        heights.push_back(h);
        nSum += h;
        nTallest = std::max(nTallest, nSum);
        // The item that crosses the limit still belongs to the column it ends. With items 16 high,
        // 37 of them reach 592 and the column goes on; the 38th makes it 608 and ends it.
        const bool bEnds = nSum > kColumnLimit;
        endsColumn.push_back(bEnds);
        if (bEnds) {
            nSum = 0;
            // When the last item ends a column, no further one is counted, which would leave an
            // empty strip in the box.
            if (i + 1 < m_items.size())
                ++nColumns;
        }
    }
    // A margin of 4 runs around the items, and columns stand 8 apart. With two columns of width
    // 100 the box is 216 wide: items start at x + 4 and x + 112, and the last end at x + 212.
    const int32_t nHeight = nTallest + 8;
    const int32_t nWidth = nColumns * (m_nItemWidth + 8);

    // A box that would cross the right edge is flipped to the other side of the point, not pushed
    // back just enough: x = 750 with width 108 gives 642. The clamp to 0 then wins if the flip
    // goes too far; y works the same way.
    if (x + nWidth > kScreenWidth)
        x -= nWidth;
    x = std::max(x, 0);
    if (y + nHeight > kScreenHeight)
        y -= nHeight;
    y = std::max(y, 0);

    int32_t nLeft = x + 4;
    int32_t nTop = y + 4;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Each item gets the full column width in place of its measured one, so the highlight and
        // the hit area reach across the column.
        m_items[i]->m_rc = {nLeft, nTop, nLeft + m_nItemWidth, nTop + heights[i]};
        nTop += heights[i];
        if (endsColumn[i]) {
            nTop = y + 4;
            nLeft += m_nItemWidth + 8;
        }
    }

    m_nColumns = nColumns;
    m_nPopupX = x;
    m_nPopupY = y;
    m_nPopupWidth = nWidth;
    m_nPopupHeight = nHeight;

    // The focus follows the visible bit: a hidden control may not take it.
    HideChildren();
    m_nStyle |= STYLE_VISIBLE;
    m_pHotItem = nullptr;
    m_pOpenedItem = nullptr;
    // A submenu only takes the focus. The modal root stays the top popup, which is how Close finds
    // the box to hide from whichever menu in the chain it is called on.
    if (bSubmenu) {
        SetFocus();
    } else if (m_pDesktop) {
        m_pDesktop->SetModalRoot(this);
        SetFocus();
        m_pDesktop->SetCapture(nullptr, false);
    }
}

// The hot item is recorded as opened even when it has no submenu; hovering over it again then
// starts no timer. Hiding the children first closes a submenu that another item had open.
void CMenu::OpenSubmenu() {
    RemoveHoverTimer();
    m_pOpenedItem = m_pHotItem;
    HideChildren();
    // The submenu starts at the item's right edge. Taking 4 off the top cancels the margin ShowAt
    // adds: for an item at (4, 44) in a column 100 wide, ShowAt gets (104, 40) and the first
    // submenu item lands at (108, 44), level with its parent, unless the box has to move to fit
    // the screen.
    if (m_pHotItem && m_pHotItem->m_pSubmenu)
        m_pHotItem->m_pSubmenu->ShowAt(m_pHotItem->m_rc.left + m_nItemWidth, m_pHotItem->m_rc.top - 4, true);
}

void CMenu::Close(bool bChosen) {
    if (!m_pDesktop)
        return;
    CRefPtr<CBaseControl> pTop(m_pDesktop->GetModalRoot());
    if (!pTop || !(pTop->m_nStyle & STYLE_VISIBLE))
        return;
    // The parent's handler may destroy this menu.
    CRefPtr<CMenu> pSelf(this);
    // Read before the dispatch, since the handler may destroy the items. Without a hot item the id
    // is -1, the same as an item's default.
    const int32_t nChosenID = m_pHotItem ? m_pHotItem->m_nID : -1;
    // Cleared before the parent hears of it, so a Close called again from the handler stops at the
    // visibility test above and sends no second message.
    pTop->m_nStyle &= ~STYLE_VISIBLE;
    CRefPtr<CBaseControl> pParent(pTop->GetParent());
    if (pParent) {
        CControlMessage message{};
        message.m_pTarget = pParent.Get();
        // A command names the menu that held the chosen item, which may be a submenu, while a
        // cancel names the top popup. Both go to the top popup's parent.
        if (bChosen) {
            message.m_nKind = CM_COMMAND;
            message.m_nCommandID = nChosenID;
            message.m_nCommandCode = 0;
            message.m_pControl = this;
        } else {
            message.m_nKind = CM_MENUCANCEL;
            message.m_pControl = pTop.Get();
        }
        CControlMessage::Dispatch(message, pParent);
        // The handler may have destroyed the parent, so the focus returns only to a live one.
        if (pParent.IsLive())
            pParent->SetFocus();
    }
    m_pDesktop->SetCapture(nullptr, false);
    m_pDesktop->SetModalRoot(nullptr);
}

// The point is passed down unconverted, as the whole chain shares one coordinate space. The result
// can belong to a deeper menu, so HandleMessage compares m_pOwner before acting on it.
CMenuItem* CMenu::HitTestItem(int32_t x, int32_t y) {
    for (const std::unique_ptr<CMenuItem>& pItem : m_items) {
        if (Contains(pItem->m_rc, x, y))
            return pItem.get();
    }
    for (const std::unique_ptr<CMenuItem>& pItem : m_items) {
        if (pItem->m_pSubmenu) {
            if (CMenuItem* pFound = pItem->m_pSubmenu->HitTestItem(x, y))
                return pFound;
        }
    }
    return nullptr;
}

void CMenu::Draw(CPaintContext& context) {
    const int32_t x = m_nPopupX;
    const int32_t y = m_nPopupY;
    const int32_t w = m_nPopupWidth;
    const int32_t h = m_nPopupHeight;
    auto fill = [&](int32_t nLeft, int32_t nTop, int32_t nWidth, int32_t nHeight, uint32_t nColor) {
        context.FillRect({nLeft, nTop, nLeft + nWidth, nTop + nHeight}, nColor);
    };
    fill(x + 2, y + 2, w - 4, h - 4, kMenuFaceColor);
    fill(x, y, w - 1, 1, kMenuFaceColor);
    fill(x, y + 1, 1, h - 2, kMenuFaceColor);
    fill(x + 1, y + 1, w - 2, 1, kLightColor);
    fill(x + 1, y + 2, 1, h - 3, kLightColor);
    fill(x, y + h - 1, w - 1, 1, kDarkColor);
    fill(x + w - 1, y, 1, h, kDarkColor);
    // The shadow lines come after the light ones on purpose: they overwrite the last pixel of the
    // light row at the top right and of the light column at the bottom left.
    fill(x + 1, y + h - 2, w - 3, 1, kShadowColor);
    fill(x + w - 2, y + 1, 1, h - 2, kShadowColor);
    for (const std::unique_ptr<CMenuItem>& pItem : m_items)
        pItem->Draw(context);
    CBaseControl::Draw(context);
}

// The return value and bHandled differ: HandleMessage stops only when both are true. Up, Down and
// Right return true with bHandled false, so the base class still sees those keys.
bool CMenu::NavigateKey(int32_t nKey, bool& bHandled) {
    bHandled = false;
    const int32_t nCount = static_cast<int32_t>(m_items.size());
    int32_t nHot = -1;
    for (int32_t i = 0; i < nCount; ++i) {
        if (m_items[static_cast<size_t>(i)].get() == m_pHotItem)
            nHot = i;
    }
    switch (nKey) {
    case kMenuKeyEnter: Close(true); bHandled = true; return true;
    case kMenuKeyUp:
    case kMenuKeyDown:
        // A pending timer would open the submenu of whatever item is hot when it fires, so it must
        // go before the hot item moves.
        RemoveHoverTimer();
        if (nCount > 0) {
            // With nothing hot, Down starts at the first item and Up at the last. Up adds nCount -
            // 1 instead of subtracting 1 to keep the remainder from going negative: with 5 items,
            // 0 becomes (0 + 4) % 5 = 4.
            if (nHot < 0)
                nHot = nKey == kMenuKeyDown ? 0 : nCount - 1;
            else
                nHot = (nHot + (nKey == kMenuKeyDown ? 1 : nCount - 1)) % nCount;
            m_pHotItem = m_items[static_cast<size_t>(nHot)].get();
        }
        return true;
    case kMenuKeyLeft:
        // Left backs out of one submenu level and hands the focus to the parent; on the top popup
        // it does nothing.
        if (m_pDesktop && m_pDesktop->GetModalRoot() != this) {
            RemoveHoverTimer();
            m_nStyle &= ~STYLE_VISIBLE;
            if (CBaseControl* pParent = GetParent())
                pParent->SetFocus();
            bHandled = true;
            return true;
        }
        return false;
    case kMenuKeyRight:
        if (m_pHotItem && m_pHotItem->m_pSubmenu) {
            RemoveHoverTimer();
            OpenSubmenu();
            // Has to follow OpenSubmenu, because ShowAt clears the submenu's hot item.
            if (CMenu* pSubmenu = m_pHotItem->m_pSubmenu.Get())
                pSubmenu->m_pHotItem = pSubmenu->m_items.empty() ? nullptr : pSubmenu->m_items.front().get();
        }
        return true;
    default: return false;
    }
}

bool CMenu::HandleMessage(CControlMessage& message) {
    switch (message.m_nKind) {
    case CM_TIMER:
        if (m_pHoverTimer && message.m_pTimer == m_pHoverTimer.Get())
            OpenSubmenu();
        break;
    case CM_MOUSEMOVE: {
        CMenuItem* pItem = HitTestItem(message.m_nX, message.m_nY);
        if (!pItem) {
            // While a submenu is open, a pointer over no item keeps the highlight, so crossing a
            // gap on the way to the submenu does not lose it.
            if (HasShownSubmenu())
                return false;
            m_pHotItem = nullptr;
        } else if (pItem->m_pOwner != this) {
            return false;
        } else if (pItem != m_pHotItem) {
            // Each move to another item restarts the delay, so at most one timer is pending. None
            // is started for the item already opened.
            RemoveHoverTimer();
            m_pHotItem = pItem;
            if (pItem != m_pOpenedItem && m_pDesktop)
                m_pHoverTimer = m_pDesktop->CreateTimer(this, kHoverDelay);
        }
        break;
    }
    case CM_LBUTTONDOWN: {
        CMenuItem* pItem = HitTestItem(message.m_nX, message.m_nY);
        if (!pItem) {
            Close(false);
            return true;
        }
        if (pItem->m_pOwner != this)
            return false;
        // Must be set before the calls below: OpenSubmenu and Close both work from m_pHotItem and
        // not from the clicked item.
        m_pHotItem = pItem;
        RemoveHoverTimer();
        if (pItem != m_pOpenedItem)
            OpenSubmenu();
        if (!pItem->m_pSubmenu) {
            Close(true);
            return true;
        }
        break;
    }
    case CM_CREATE: return true;
    case CM_KEYDOWN:
        if (message.m_nKey == kMenuKeyEscape) {
            Close(false);
            return true;
        }
        break;
    case CM_CHAR: {
        // With a submenu showing, keys are left to it, so that only the deepest open menu
        // navigates.
        if (HasShownSubmenu())
            return false;
        bool bHandled = false;
        if (NavigateKey(message.m_nKey, bHandled) && bHandled)
            return true;
        break;
    }
    default: break;
    }
    return CBaseControl::HandleMessage(message);
}

}  // namespace Engine::Controls
