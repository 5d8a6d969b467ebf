// What the location controllers ask of the game part beyond the location change: the pending-actions mark, the
// actions held under it, the pointer's request for the inventory panel and the record of the scenes played.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"

bool CPartNavigation::TakePendingActionsMark() { return m_game.m_pending.TakePendingActionsMark(); }

bool CPartNavigation::RunPendingActions(double fTime1, double fTime2)
{
    m_game.m_connectors.FinishPending(false, fTime1, fTime2);
    return !CPartGame::IsLive(m_game.m_dialogs.GetCharacter().Get()) && !m_game.m_dialogs.IsHiddenResultOpen();
}

void CPartNavigation::RecordPlayedScene(const Engine::CString& key, bool bForward, const Engine::CString& interval)
{
    m_game.m_chapter.RecordPlayedScene(key, bForward, interval);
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
