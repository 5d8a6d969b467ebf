#pragma once
// Stands an inventory panel in a state its operations do not reach without a laid-out place or the frames that lead
// there: rectangles without a layout, items without objects, a scroll queue or glide part-way. Every use marks a
// test still to be rewritten to reach the state the way the program does.

#include "game/quest/InventoryPanel.h"

#include <cstddef>

class CInventoryPanelStates {
public:
    static void PlaceOnScreen(CInventoryPanel& panel, const Engine::Geometry::CRect& rcPanel,
                              const Engine::Geometry::CRect& rcInner)
    {
        SetScreenRect(panel, rcPanel);
        SetInnerRect(panel, rcInner);
    }
    // The panel's rectangle as a layer "inventory" of the place would give it.
    static void SetScreenRect(CInventoryPanel& panel, const Engine::Geometry::CRect& rcPanel)
    {
        panel.m_placedPanelRect = rcPanel;
    }
    // The cells' rectangle (whole pixels: the layout keeps it in ints).
    static void SetInnerRect(CInventoryPanel& panel, const Engine::Geometry::CRect& rcInner)
    {
        panel.m_CellRect = {static_cast<int32_t>(rcInner.left), static_cast<int32_t>(rcInner.top),
                            static_cast<int32_t>(rcInner.right), static_cast<int32_t>(rcInner.bottom)};
    }
    static void SetPanelRect(CInventoryPanel& panel, const Engine::Geometry::CIntRect& rect)
    {
        panel.m_PanelRect = rect;
    }
    // Items without objects, as many as asked; the row's page size.
    static void FillItems(CInventoryPanel& panel, std::size_t nCount)
    {
        panel.m_items.assign(nCount, CInventoryPanel::SItem{});
    }
    static void SetVisibleCount(CInventoryPanel& panel, int32_t nCount) { panel.m_nVisibleCount = nCount; }
    // The item as it is, with its zoom, shadow and slide.
    static CInventoryPanel::SItem& Item(CInventoryPanel& panel, std::size_t nIndex) { return panel.m_items[nIndex]; }
    // The item appended as it is: no flag on its object, no scroll to it.
    static void PushItem(CInventoryPanel& panel, const CInventoryPanel::SItem& item) { panel.m_items.push_back(item); }
    static void ClearItems(CInventoryPanel& panel) { panel.m_items.clear(); }
    // The first items stay, the rest go as they are.
    static void KeepItems(CInventoryPanel& panel, std::size_t nCount) { panel.m_items.resize(nCount); }
    static void SetFirstVisible(CInventoryPanel& panel, int32_t nFirst) { panel.m_nFirstVisible = nFirst; }
    static void QueueScroll(CInventoryPanel& panel, int32_t nDirection, int32_t nSteps)
    {
        panel.m_nPendingScrollDir = nDirection;
        panel.m_nPendingScrollSteps = nSteps;
    }
    static void DropGlide(CInventoryPanel& panel) { panel.m_pScrollTween = nullptr; }
    static void SetDragOffset(CInventoryPanel& panel, const Engine::Geometry::CVector2& offset)
    {
        panel.m_dragOffset = offset;
    }
    static void SetDragMarks(CInventoryPanel& panel, bool bDragStarted, bool bTapped, bool bItemDragged)
    {
        panel.m_bDragStarted = bDragStarted;
        panel.m_bTapped = bTapped;
        panel.m_bItemDragged = bItemDragged;
    }
    // The label shows (nothing in the game shows it yet).
    static void ShowLabel(CInventoryPanel& panel) { panel.m_bLabelShown = true; }
    static void SetListActive(CInventoryPanel& panel, bool bActive) { panel.m_bListActive = bActive; }
    static void SetAnimatingItems(CInventoryPanel& panel, std::vector<const CQuestObject*> items)
    {
        panel.m_animatingItems = std::move(items);
    }
    static void SetPartsInFlight(CInventoryPanel& panel, std::vector<CQuestObject*> parts)
    {
        panel.m_inFlight = std::move(parts);
    }
    // The caption as it is, to stand it shown or hidden.
    static CQuestInventoryHint* Caption(CInventoryPanel& panel) { return panel.m_pQuestHint.Get(); }
};
