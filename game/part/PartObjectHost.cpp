// The game part's own answers to its quest objects and hint steps, each handed to the member object or the game
// part's operation that does the work.

#include "game/part/PartObjectHost.h"

#include "game/dialogs/Notebook.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "sdk/particles/host/GlimEmitterInstance.h"

// --- The notebook, the tips, the parts and the hints ---

void CPartObjectHost::OpenNotebook() { m_game.OpenNotebook(); }

void CPartObjectHost::ShowHintCoinsTip() { m_game.ShowHintCoinsTip(); }

void CPartObjectHost::OnHiddenPartPut(CQuestObject* pObject, bool bPut, double fTime, double fStep)
{
    m_game.OnHiddenPartPut(pObject, bPut, fTime, fStep);
}

void CPartObjectHost::ShowNothingToDo() { m_game.ShowNothingToDo(); }

void CPartObjectHost::StartHintsAtHintButton() { m_game.GetHintButton().StartHintsAtButton(); }

bool CPartObjectHost::TakeStaleHintsMark() { return m_game.GetHints().TakeStale(); }

void CPartObjectHost::PlayAutoHint(bool bMayOpenMap, double fGameTime, double fGameStep)
{
    m_game.GetHintButton().PlayAutoHint(bMayOpenMap, fGameTime, fGameStep);
}

// --- What the hint search reads ---

CQuestLocationController* CPartObjectHost::GetPlayerLocation() const { return m_game.GetCurrentLocation(); }

const std::vector<CQuestObject*>& CPartObjectHost::GetChapterObjects() const
{
    return m_game.GetChapter().GetQuestObjects();
}

LogicSDK::CLogicDocument* CPartObjectHost::GetChapterLogic() const { return m_game.GetChapter().GetChapterDocument(); }

Engine::CRefPtr<CInventoryPanel> CPartObjectHost::GetInventoryPanel() const { return m_game.GetInventory(); }

bool CPartObjectHost::AreCombineHintsOn() const { return m_game.GetHints().AreCombineHintsOn(); }

bool CPartObjectHost::IsOnlyClicked(const CQuestObject* pObject) const { return m_game.IsMerelyClickable(pObject); }

bool CPartObjectHost::IsActionAvailableIn(const CQuestActionController& action,
                                          const CQuestLocationController& location)
{
    return m_game.GetHiddenScenes().IsActionAvailable(action, location);
}

bool CPartObjectHost::IsActionObjectAvailableIn(const CQuestActionObjectController& actionObject,
                                                const CQuestLocationController& location)
{
    return m_game.GetHiddenScenes().IsActionObjectAvailable(actionObject, location);
}

// --- What the quest objects read and set off ---

Engine::CGameApplication* CPartObjectHost::GetApplication() const { return m_game.GetGameApplication(); }

bool CPartObjectHost::NotifyOpenPuzzle(intptr_t nEvent)
{
    return m_game.GetInteraction().NotifyActiveLogicObject(nEvent);
}

void CPartObjectHost::RequestCursor(int32_t nKind) { m_game.GetPointer().Request(nKind); }

bool CPartObjectHost::IsLocationChanging() const { return m_game.IsTransitionRunning(); }

Engine::CRefPtr<CNotebook> CPartObjectHost::GetNotebookWindow() const { return m_game.GetNotebook(); }

Engine::CRefPtr<CQuestMenuDlg> CPartObjectHost::GetHudDialog() const { return m_game.GetHud().GetHudDialog(); }

Engine::CRefPtr<Engine::CGlimEmitterInstance> CPartObjectHost::CreateScreenEmitter(const Engine::CString& name)
{
    return m_game.GetNavigation().CreateAbsEmitter(name);
}

Engine::CRefPtr<Engine::CGlimEmitterInstance> CPartObjectHost::CreateInventoryEffect(const Engine::CString& name)
{
    return m_game.GetNavigation().CreateInventoryEmitter(name);
}

void CPartObjectHost::OnCrystalCollected() { m_game.GetInteraction().OnCrystalCollected(); }
