#pragma once
// Stands an inventory panel in a state its operations do not reach: rectangles no layout gives (the layout puts the
// cells at the top of the panel's space and its menus of one width either side of them), items without objects, a
// shown label (nothing in the game shows it yet). Every use marks a test still to be rewritten to reach the state the
// way the program does, where it can.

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
    static void ClearItems(CInventoryPanel& panel) { panel.m_items.clear(); }
    static void SetFirstVisible(CInventoryPanel& panel, int32_t nFirst) { panel.m_nFirstVisible = nFirst; }
    // The label shows (nothing in the game shows it yet).
    static void ShowLabel(CInventoryPanel& panel) { panel.m_bLabelShown = true; }
};
