// The game part's services to the chapter's logic controllers.

#include "engine/app/GameApplication.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/logic/LogicPropertyHolder.h"
#include "game/logic/QuestControllers.h"
#include "game/part/LogicWalks.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicHOController.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>

using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;

namespace {

template <class TBlock>
bool IsBlockAt(const LogicSDK::CLogicIterator& it)
{
    return it.GetCurrent() != nullptr && Engine::DynamicCast<TBlock>(it.GetCurrent()) != nullptr;
}

}  // namespace

bool IsActionObjectBlockAt(const LogicSDK::CLogicIterator& it)
{
    return IsBlockAt<LogicSDK::CLogicActionObjectBlock>(it);
}
bool IsActionBlockAt(const LogicSDK::CLogicIterator& it) { return IsBlockAt<LogicSDK::CLogicActionBlock>(it); }
bool IsSummatorBlockAt(const LogicSDK::CLogicIterator& it) { return IsBlockAt<LogicSDK::CLogicSummatorBlock>(it); }
bool IsMemoryBlockAt(const LogicSDK::CLogicIterator& it) { return IsBlockAt<LogicSDK::CLogicMemoryBlock>(it); }

CQuestLogicController* CPartGame::FindControllerByBlock(const CLogicBlock* pBlock)
{
    return m_controllerTable.Find(pBlock);
}

bool CPartConnectors::ResolveSceneProperty(const char* pName, const PlaceSDK::CPlaceCustomProperties& properties,
                                           Engine::CString& sceneName, Engine::CRefPtr<PlaceSDK::CPlaceFile>& pPlace,
                                           bool& bPlayForward, bool& bEndless)
{
    if (!HasLogicProperty(properties, pName))
        return false;
    if (!m_game.m_resources.GetPlaceFiles())
        throw Engine::CException("CPartGame::ResolveSceneProperty(...) : FAILED : No place files for scene '%s'",
                                 pName);
    CLogicPropertyHolder holder(properties);
    PlaceSDK::CSceneIntervalRef interval =
        PlaceSDK::GetSceneIntervalProperty(holder, *m_game.m_resources.GetPlaceFiles(), pName);
    sceneName = interval.m_sName;
    pPlace = interval.m_pFile;
    bPlayForward = ReadBoolProperty(properties, "ScenePlayForward", true);
    bEndless = ReadBoolProperty(properties, "SceneEndless", false);
    return true;
}

// The mini-game that its block started runs as the application's state of its own; the game part waits behind it
// (UpdateBehindMiniGame) and keeps nothing of the activation.
void CPartConnectors::ActivateState(double /*fTime1*/, double /*fTime2*/) {}

void CPartConnectors::OpenHiddenObjectScene(int32_t /*nConnectorFlags*/, CLogicBlock* pBlock, double fTime1,
                                            double fTime2)
{
    // The scene's items become the ones to find, listed under their words, until the scene is won.
    m_game.GetHiddenScenes().StartHiddenObjectScene(pBlock, fTime1, fTime2);
}

bool CPartConnectors::GetBlockHiddenObjectIndex(const CLogicBlock* pBlock, Engine::CString& logicFile, int32_t& nIndex)
{
    CLogicBlock* pMaster = pBlock->GetMaster();
    if (pMaster->GetListCount() < 2)
        return false;
    LogicSDK::CLogicConnectorList* pList = pMaster->GetList(1);
    for (int32_t i = 0; i < CLogicBlock::GetOutputConnectorCount(pList); ++i) {
        CLogicBlock* pTarget = CLogicBlock::GetOutputConnector(pList, i)->m_pTarget->GetBlock()->GetMaster();
        if (Engine::DynamicCast<LogicSDK::CLogicTerminatorBlock>(pTarget) == nullptr ||
            !HasLogicProperty(pTarget->m_properties, "HiddenObjectIndex"))
            continue;
        nIndex = LogicSDK::GetIntegerProperty(pTarget->m_properties, "HiddenObjectIndex");
        logicFile = m_game.m_chapter.FindLogicFileName(&pTarget->GetDocument());
        return true;
    }
    return false;
}

void CPartConnectors::OnHiddenObjectSceneDone(CQuestSummatorController* pController, double fTime1, double fTime2)
{
    if (pController->GetHiddenObjectBlock() == nullptr)
        return;
    auto* pScene = Engine::DynamicCast<CQuestActionObjectController>(
        m_game.FindControllerByBlock(pController->GetHiddenObjectBlock()));
    if (pScene == nullptr || pScene->IsCompleted())
        return;
    // The scene is won: its statistics, its list closes, the block's outputs wait for the result dialog.
    pScene->MarkCompleted();
    m_game.GetHiddenScenes().CompleteHiddenObjectScene(pScene, fTime1, fTime2);
}

void CPartConnectors::DeferSummatorActivation(CQuestSummatorController* pController, const CLogicActivation& activation)
{
    m_game.m_pending.DeferSummator(pController, activation);
}

void CPartConnectors::FireDeferredSummators()
{
    // Firing may defer further activations; those wait for the next round.
    for (const auto& [pController, activation] : m_game.m_pending.TakeDeferredSummators())
        CQuestSummatorController::Fire(*pController, activation);
}

void CPartConnectors::EndFloatingMessage() { m_game.m_messages.EndFloating(); }

PlaceSDK::CPlaceObjectInstance*
CPartConnectors::GetPlaceObjectProperty(const PlaceSDK::CPlaceCustomProperties& properties, const char* pName)
{
    if (!m_game.m_resources.GetPlaceFiles() || !HasLogicProperty(properties, pName))
        return nullptr;
    CLogicPropertyHolder holder(properties);
    return PlaceSDK::GetObjectProperty(holder, *m_game.m_resources.GetPlaceFiles(), pName, nullptr, true, true);
}

CQuestLogicController* CPartConnectors::FindBlockController(const LogicSDK::CLogicBlock* pBlock)
{
    return m_game.FindControllerByBlock(pBlock);
}

CQuestObject* CPartConnectors::FindPlaceObjectOwner(const PlaceSDK::CPlaceObject* pObject)
{
    return m_game.FindQuestObject(pObject);
}

const Engine::CString& CPartConnectors::GetPlayerAvatarName() const { return m_game.m_messages.GetAvatarName(); }

const float* CPartConnectors::GetFrameViewTransform() const { return m_game.m_frame.GetViewTransform(); }

void CPartConnectors::PlayCommonSoundFX(const char* pName)
{
    if (Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = m_game.GetCommonSampleBank())
        pBank->PlayFx(pName);
}

void CPartConnectors::TellTutorialOfBlock(const Engine::CString& name)
{
    if (Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial())
        pTutorial->OnLogicBlock(name);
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

bool CPartApplication::AreCheatsActive() const { return m_pApp != nullptr && m_pApp->AreCheatsActive(); }

bool CPartApplication::AreAchievementsEnabled() const { return m_pApp != nullptr && m_pApp->AreAchievementsEnabled(); }

Engine::CLocaleManager& CPartApplication::GetLocaleManager() const
{
    if (m_pApp == nullptr)
        throw Engine::CException("CPartGame::GetLocaleManager(...) : FAILED : No application");
    return m_pApp->GetLocaleManager();
}

int32_t CPartApplication::GetScreenWidth() const
{
    if (m_pApp == nullptr || m_pApp->GetGraphics() == nullptr)
        return 0;
    return m_pApp->GetGraphics()->m_videoMode.m_nWidth;
}

// --- Hints ---

namespace {

// The block is the location's own or the block of one of its objects.
bool IsBlockOfLocation(CPartGame& game, const CLogicBlock* pBlock, const CQuestLocationController& location)
{
    if (location.GetBlock() != nullptr && pBlock == location.GetBlock()->GetMaster())
        return true;
    const auto* pObject = Engine::DynamicCast<CQuestObject>(game.FindControllerByBlock(pBlock));
    return pObject != nullptr && pObject->GetLocation() == &location;
}

// One of the block's connectors, in or out, joins it to the location.
bool IsJoinedToLocation(CPartGame& game, const CLogicBlock* pBlock, const CQuestLocationController& location)
{
    CLogicBlock* pMaster = pBlock->GetMaster();
    for (int32_t nList = 0; nList < pMaster->GetListCount(); ++nList) {
        LogicSDK::CLogicConnectorList* pList = pMaster->GetList(nList);
        for (int32_t i = 0; i < CLogicBlock::GetInputConnectorCount(pList); ++i) {
            if (IsBlockOfLocation(game, CLogicBlock::GetInputConnector(pList, i)->m_pSource->GetBlock()->GetMaster(),
                                  location))
                return true;
        }
        for (int32_t i = 0; i < CLogicBlock::GetOutputConnectorCount(pList); ++i) {
            if (IsBlockOfLocation(game, CLogicBlock::GetOutputConnector(pList, i)->m_pTarget->GetBlock()->GetMaster(),
                                  location))
                return true;
        }
    }
    return false;
}

}  // namespace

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

bool CPartApplication::IsAutoPlayActive() const { return m_pApp != nullptr && m_pApp->IsAutoPlayActive(); }

void CPartApplication::SetAutoPlayActive(bool bActive)
{
    if (m_pApp != nullptr)
        m_pApp->SetAutoPlayActive(bActive);
}

void CPartApplication::RunLoadingJob(bool bProgressive, bool bTickControls, int32_t nFrames, double fMinTime)
{
    if (m_pApp != nullptr)
        m_pApp->RunLoadingJob(bProgressive, bTickControls, nFrames, fMinTime);
}

bool CPartHiddenScenes::IsActionAvailable(const CQuestActionController& action,
                                          const CQuestLocationController& location)
{
    return action.GetBlock() != nullptr && IsJoinedToLocation(m_game, action.GetBlock(), location);
}

bool CPartHiddenScenes::IsActionObjectAvailable(const CQuestActionObjectController& actionObject,
                                                const CQuestLocationController& location)
{
    return actionObject.GetBlock() != nullptr && IsJoinedToLocation(m_game, actionObject.GetBlock(), location);
}
