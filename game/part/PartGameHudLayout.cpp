// The game part's HUD menu bar and inventory bar dialog laid out about its inventory panel and HUD matrix.

#include "game/dialogs/HudLayouts.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"

void CPartHudLayout::LayoutHud(CQuestMenuDlg& hud, const Engine::Geometry::CMatrix23& view, int32_t nHintHeight)
{
    // The panel's cells, and the panel: the cells and a menu's width either side.
    Engine::Geometry::CRect cells, panel;
    if (m_game.m_windows.GetInventory()) {
        cells = m_game.m_windows.GetInventory()->GetInnerRect();
        const Engine::Geometry::CIntRect wide = m_game.m_windows.GetInventory()->GetPanelRect();
        panel = {static_cast<float>(wide.left), static_cast<float>(wide.top), static_cast<float>(wide.right),
                 static_cast<float>(wide.bottom)};
    }
    LayoutHudBar(hud, view, nHintHeight, m_game.m_pGameApp, cells, panel);
}

void CPartHudLayout::AlignDialogToInventory(CPuzzleDlg& dialog, bool bBarMode)
{
    Engine::Geometry::CVector2 corner;
    if (m_game.m_windows.GetInventory())
        corner = {m_game.m_windows.GetInventory()->GetInnerRect().left,
                  m_game.m_windows.GetInventory()->GetInnerRect().top};
    ::AlignDialogToInventory(dialog, bBarMode, m_game.m_pGameApp, m_game.m_spaces.GetHud().TransformPoint(corner));
}
