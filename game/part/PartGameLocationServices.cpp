// What the location controllers ask of the game part beyond the location change: the actions held under the
// pending mark and the pointer's request for the inventory panel.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"

bool CPartNavigation::RunPendingActions(double fTime1, double fTime2)
{
    m_game.m_connectors.FinishPending(false, fTime1, fTime2);
    return !CPartGame::IsLive(m_game.m_dialogs.GetCharacter().Get()) && !m_game.m_dialogs.IsHiddenResultOpen();
}

bool CPartNavigation::IsInventoryRequested(float /*fPanelVisibility*/) const
{
    if (!m_game.m_windows.GetInventory() || m_game.m_pGameApp == nullptr || m_game.m_pGameApp->GetInput() == nullptr)
        return false;
    const Engine::CMouseState& mouse = m_game.m_pGameApp->GetInput()->GetMouse();
    const Engine::Geometry::CRect& rc = m_game.m_windows.GetInventory()->GetScreenRect();
    const auto x = static_cast<float>(mouse.m_x);
    const auto y = static_cast<float>(mouse.m_y);
    return rc.right > rc.left && x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}
