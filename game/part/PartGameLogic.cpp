// The game part's services to the chapter's logic controllers: the lookups of controllers, quest objects, sample
// banks and the hint list, the put of a hidden part, the flush of queued actions and the nothing-to-do message.

#include "engine/app/GameApplication.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/ChapterMap.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/screens/ScenePlayer.h"
#include "game/logic/LogicPropertyHolder.h"
#include "game/logic/QuestControllers.h"
#include "game/part/GameClockPause.h"
#include "game/part/LogicWalks.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestExitButtonObject.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicHOController.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>

using Engine::CRefPtr;
using LogicSDK::CLogicBlock;

CQuestLogicController* CPartGame::FindControllerByBlock(const CLogicBlock* pBlock)
{
    return m_controllerTable.Find(pBlock);
}

CQuestObject* CPartGame::FindQuestObject(const PlaceSDK::CPlaceObject* pObject)
{
    return m_chapter.FindQuestObjectByPlaceObject(pObject);
}

Engine::CRefPtr<Engine::Sound::CSampleBankFile> CPartGame::GetCommonSampleBank()
{
    return m_resources.GetChapterBank();
}

Engine::CRefPtr<Engine::Sound::CSampleBankFile> CPartGame::GetChapterSampleBank()
{
    return m_resources.GetLocationBank();
}

Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> CPartGame::GetPlaceFileManager() { return m_resources.GetPlaceFiles(); }

Engine::CRefPtr<CQuestTutorial> CPartGame::GetTutorial() { return m_windows.GetTutorial(); }

CQuestHintList& CPartGame::GetHintList()
{
    if (!m_windows.GetHintList())
        m_windows.SetHintList(Engine::CRefPtr<CQuestHintList>(new CQuestHintList(this)));
    return *m_windows.GetHintList();
}

void CPartGame::OnHiddenPartPut(CQuestObject* pObject, bool bPut, double fTime, double fStep)
{
    if (pObject == nullptr)
        return;
    if (!pObject->IsNotebookPageTaken() && !pObject->IsReturnFlight())
        PlayInterfaceSound("hidden_part_put");
    // The object has landed: its item already stands in its cell, and it no longer flies.
    if (m_windows.GetInventory())
        m_windows.GetInventory()->RemovePartInFlight(pObject);
    // The connectors that waited for this landing fire in their order and leave the list; what they start may
    // queue new waiters.
    for (const CPartPending::SPickupWaiter& waiter : m_pending.TakePickupWaitersOf(pObject))
        if (waiter.pConnector != nullptr)
            GetLogicHost().ExecuteActionBlock(waiter.pConnector, true, -1, waiter.bFlag, bPut, true, fTime, fStep,
                                              pObject);
    m_pending.MarkActionExecuted();
}

void CPartGame::ShowNothingToDo() { m_hints.CountNothingToDo(); }

void CPartGame::FlushQueuedActions(double fNow, double fStep)
{
    // Actions that queue others leave them for the next round.
    for (CPartPending::SObjectAction& entry : m_pending.TakeObjectActions())
        if (entry.pObject != nullptr && entry.action)
            entry.action(*entry.pObject, fNow, fStep);
}
