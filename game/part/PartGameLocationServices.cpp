// What the location controllers ask of the game part beyond the location change: the actions held under the
// pending mark and the pointer's request for the inventory panel.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"

bool CPartGame::RunPendingActions(double fTime1, double fTime2)
{
    m_connectors.FinishPending(false, fTime1, fTime2);
    return !IsLive(m_dialogs.GetCharacter().Get()) && !m_dialogs.IsHiddenResultOpen();
}

bool CPartGame::IsInventoryRequested(float /*fPanelVisibility*/) const
{
    if (!m_windows.GetInventory() || m_pGameApp == nullptr || m_pGameApp->GetInput() == nullptr)
        return false;
    const Engine::CMouseState& mouse = m_pGameApp->GetInput()->GetMouse();
    const Engine::Geometry::CRect& rc = m_windows.GetInventory()->GetScreenRect();
    const auto x = static_cast<float>(mouse.m_x);
    const auto y = static_cast<float>(mouse.m_y);
    return rc.right > rc.left && x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}
