// The way back out of a location: the back action and the exit button of window locations, the map command, the
// leave of a hidden-object scene, the end of a location change and the settling of pending work.

#include "engine/app/GameApplication.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "game/dialogs/ChapterMap.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/dialogs/screens/ScenePlayer.h"
#include "game/part/GameClockPause.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestExitButtonObject.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"

#include <algorithm>

using Engine::CRefPtr;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;
using LogicSDK::CLogicConnectorList;

namespace {

constexpr int32_t kBackButtonControl = 1007;

// The block at the end of the list's only output connector (the first one when bFirst); null unless the list has
// exactly one (or, with bFirst, none).
CLogicBlock* SingleOutputTarget(CLogicBlock* pBlock, int32_t nList, bool bFirst = false)
{
    CLogicConnectorList* pList = pBlock->GetList(nList);
    if (pList == nullptr || CLogicBlock::GetOutputConnectorCount(pList) == 0 ||
        (!bFirst && CLogicBlock::GetOutputConnectorCount(pList) != 1))
        return nullptr;
    CLogicConnector* pConnector = CLogicBlock::GetOutputConnector(pList, 0);
    if (pConnector == nullptr || pConnector->m_pTarget == nullptr)
        return nullptr;
    return pConnector->m_pTarget->GetBlock()->GetMaster();
}

}  // namespace

void CPartNavigation::FindBackButton(PlaceSDK::CPlaceFile* pPlace, CQuestLocationController* pLocation)
{
    m_game.m_transition.PassBackButton();
    if (pLocation == nullptr || !pLocation->IsWindowLocation())
        return;
    // Small touch screens close windows without a button.
    if (m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsTouchInputEnabled() && m_game.m_pGameApp->IsDeviceSmall())
        return;
    const CQuestLocationController* pParent = pLocation->GetParentLocation();
    CQuestObject* pBackButton = nullptr;
    if (m_game.m_chapter.GetChapterDocument() != nullptr && pParent != nullptr) {
        LogicSDK::CLogicIterator it(*m_game.m_chapter.GetChapterDocument(), false, false);
        while (pBackButton == nullptr && it.Next()) {
            CLogicBlock* pBlock = it.GetCurrent();
            if (Engine::DynamicCast<LogicSDK::CLogicActionBlock>(pBlock) == nullptr || pBlock->GetListCount() < 2)
                continue;
            CLogicBlock* pLocationBlock = SingleOutputTarget(pBlock, 0);
            CLogicBlock* pObjectBlock = SingleOutputTarget(pBlock, 1);
            if (pLocationBlock == nullptr || pObjectBlock == nullptr ||
                Engine::DynamicCast<LogicSDK::CLogicObjectBlock>(pObjectBlock) == nullptr ||
                pParent->GetBlock() == nullptr || pLocationBlock != pParent->GetBlock()->GetMaster())
                continue;
            auto* pButton = Engine::DynamicCast<CQuestExitButtonObject>(m_game.FindControllerByBlock(pObjectBlock));
            if (pButton != nullptr && pButton->GetPlaceObject() != nullptr &&
                pButton->GetPlaceObject()->GetPlaceFile() == pPlace)
                pBackButton = pButton;
        }
    }
    if (pBackButton == nullptr)
        throw Engine::CException("Не найдена кнопка 'back' или 'exit' в схеме. Возможно не указан class "
                                 "'CQuestExitButtonObject' в сехеме на объекте кнопки 'back'. Файл локации %s",
                                 pPlace != nullptr ? pPlace->GetFileName().CStr() : "");
    m_game.m_transition.ShowBackButton(pBackButton);
    // The window's way out, for the hint search's walk.
    pLocation->SetBackExit(pBackButton);
    if (m_game.m_hud.GetHudDialog()) {
        CRefPtr<Engine::Controls::CBaseControl> pBack = m_game.m_hud.GetHudDialog()->GetChildByID(kBackButtonControl);
        if (pBack)
            pBack->m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_VISIBLE);
    }
}

void CPartNavigation::GoBack(bool bExitMode, double fGameTime, double fGameStep)
{
    m_game.m_transition.SetMessageHeld(false);
    m_game.GetLocationHost().CancelInteraction(true, true, true, true);
    m_game.m_connectors.FinishPending(true, fGameTime, fGameStep);
    m_game.GetLocationHost().CancelInteraction(true, true, true, true);
    FinishFlights(fGameTime, fGameStep);
    const bool bFree = !m_game.m_dialogs.IsHiddenResultOpen() &&
                       (!bExitMode || (!m_game.m_dialogs.GetCharacter() && !m_game.m_dialogs.IsGuideOpen()));
    CQuestObject* pBackButton = m_game.m_transition.GetBackButton();
    if (pBackButton != nullptr && bFree) {
        pBackButton->OnClick(fGameTime, fGameStep);
    } else if (pBackButton == nullptr && m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsTouchInputEnabled() &&
               m_game.m_chapter.GetCurrentLocation() != nullptr &&
               m_game.m_chapter.GetCurrentLocation()->IsWindowLocation() &&
               m_game.m_chapter.GetCurrentLocation()->GetParentLocation() != nullptr) {
        SLocationChange options;
        options.fNow = fGameTime;
        options.fStep = fGameStep;
        m_game.GetLocationHost().ChangeLocation(m_game.m_chapter.GetCurrentLocation()->GetParentLocation(), options);
    }
    if (m_game.m_windows.GetChapterMap())
        m_game.m_windows.GetChapterMap()->ResetHighlights();
    m_game.GetHudControls().ClearHudCommandsAndLabels();
}

bool CPartNavigation::IsAnythingPending(bool bHold) const
{
    return m_game.m_pending.HasObjectActions() || (!bHold && m_game.m_pending.HasQueuedConnectors()) ||
           m_game.m_pending.HasPickupWaiters() || IsFlightPending() || !m_game.m_objectAnimations.IsEmpty();
}

void CPartNavigation::FinishAllLocationScenes()
{
    for (CQuestLocationController* pLocation : m_game.m_chapter.GetLocations()) {
        pLocation->FinishRunningScenes();
        pLocation->RemoveRunningScenes();
    }
}

bool CPartNavigation::CancelInteraction(bool bClearMessage, bool bClearHints, bool bDropSelection, bool /*bResetIdle*/)
{
    // A drag that already ended waits only for this to let its item go back into its cell.
    if (m_game.m_selection.TakePendingDeselection()) {
        if (m_game.m_windows.GetInventory())
            m_game.m_windows.GetInventory()->CancelSelection(false);
    }
    if (bClearMessage) {
        m_game.m_messages.ClearFloating();
    }
    if (bClearHints)
        m_game.GetHintButton().ReleaseObjectEffects(m_game.m_chapter.GetCurrentLocation());
    if (bDropSelection && m_game.m_windows.GetInventory()) {
        m_game.m_windows.GetInventory()->CancelSelection(false);
        m_game.m_windows.GetInventory()->ClearCombination();
    }
    return true;
}

void CPartNavigation::GoToChapterMap(double fGameTime, double fGameStep)
{
    m_game.m_transition.SetMessageHeld(false);
    m_game.GetLocationHost().CancelInteraction(true, true, true, true);
    m_game.m_connectors.FinishPending(true, fGameTime, fGameStep);
    ResetCreatedEmitters();
    // The location-complete dialog gives the command again when it closes.
    if (m_game.m_dialogs.IsLocationCompletePending()) {
        m_game.m_dialogs.SetLocationCompleteDelay(0.0);
        return;
    }
    EnterMapMode(fGameTime, fGameStep);
    m_game.GetHudControls().ClearHudCommandsAndLabels();
    m_game.m_dialogs.SetLocationCompleteDelay(0.0);
    m_game.m_dialogs.SetLocationCompletePending(false);
    if (m_game.m_dialogs.GetLocationComplete()) {
        m_game.m_dialogs.GetLocationComplete()->Destroy();
        m_game.m_dialogs.SetLocationComplete(nullptr);
    }
}

void CPartNavigation::EnterMapMode(double fGameTime, double fGameStep)
{
    m_game.GetLocationHost().CancelInteraction(true, true, false, true);
    FinishFlights(fGameTime, fGameStep);
}

void CPartNavigation::LeaveHiddenObjectScene(double fGameTime, double fGameStep)
{
    if (m_game.m_chapter.GetCurrentLocation() == nullptr ||
        m_game.m_chapter.GetCurrentLocation()->GetBlock() == nullptr)
        return;
    const LogicSDK::CLogicLayer* pLayer = m_game.m_chapter.GetCurrentLocation()->GetBlock()->GetMasterLayer();
    if (pLayer == nullptr)
        return;
    std::vector<CQuestLocationController*> targets;
    for (CLogicBlock* pBlock : pLayer->m_blocks) {
        for (int32_t nList = 0; nList < pBlock->GetListCount(); ++nList) {
            CLogicConnectorList* pList = pBlock->GetList(nList);
            const int32_t nCount = CLogicBlock::GetInputConnectorCount(pList);
            for (int32_t i = 0; i < nCount; ++i) {
                CLogicConnector* pConnector = CLogicBlock::GetInputConnector(pList, i);
                if (pConnector == nullptr || (CLogicBlock::GetConnectorFlags(pConnector) & 0x80) == 0 ||
                    pConnector->m_pSource == nullptr)
                    continue;
                CLogicBlock* pAction = pConnector->m_pSource->GetBlock()->GetMaster();
                if (Engine::DynamicCast<LogicSDK::CLogicActionBlock>(pAction) == nullptr)
                    continue;
                CLogicBlock* pObjectBlock = SingleOutputTarget(pAction, 0, true);
                auto* pObject = Engine::DynamicCast<CQuestObject>(
                    pObjectBlock != nullptr ? m_game.FindControllerByBlock(pObjectBlock) : nullptr);
                // An exit that leads nowhere is passed over.
                if (pObject != nullptr && pObject->GetLocation() != nullptr)
                    targets.push_back(pObject->GetLocation());
            }
        }
    }
    // The last exit wins; changing to each in turn would leave the player at the first, since a change ignores
    // calls while its transition runs.
    if (targets.empty())
        return;
    SLocationChange options;
    options.fNow = fGameTime;
    options.fStep = fGameStep;
    m_game.GetLocationHost().ChangeLocation(targets.back(), options);
}

void CPartNavigation::FinishLocationChange(bool bTransition, double fGameTime, double fGameStep)
{
    const bool bRunOut = bTransition && m_game.m_transition.HasRunOut();
    // The chain fade has no length: it ends on the first update after it began.
    if (!m_game.m_transition.IsFinishForced() && !bRunOut && !m_game.m_transition.IsChainFade())
        return;
    m_game.m_transition.ClearFinishRequests();
    if (m_game.m_hud.GetHudDialog()) {
        CRefPtr<Engine::Controls::CBaseControl> pBack = m_game.m_hud.GetHudDialog()->GetChildByID(kBackButtonControl);
        if (pBack) {
            if (m_game.m_transition.IsBackButtonShown())
                pBack->m_nStyle |= Engine::Controls::STYLE_VISIBLE;
            else
                pBack->m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_VISIBLE);
        }
    }
    // The puzzle of the location left gets its closing update and may finish there.
    if (CQuestLocationController* pSource = m_game.m_transition.GetSource()) {
        const CRefPtr<CQuestLogicObject> pPuzzle = pSource->GetActiveLogicObject();
        if (pPuzzle && !pPuzzle->IsCompleted()) {
            pPuzzle->UpdateOnExit(fGameTime, fGameStep);
            if (pPuzzle->IsCompleted())
                pSource->CompleteLogicObject(fGameTime, fGameStep);
        }
    }
    m_game.m_transition.End();
    if (m_game.m_chapter.GetCurrentLocation() != nullptr && m_game.m_chapter.GetCurrentLocation()->IsWindowLocation())
        ComputeWindowTransforms(m_game.m_chapter.GetCurrentLocation(), true, 1.0f, true, 1.0f);
    const bool bHudOverlay = m_game.m_transition.IsHudOverlay();
    m_game.m_transition.SetHudOverlay(false);
    m_game.m_transition.SetBlackOverlay(false);
    const bool bLowMemory = m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsLowMemory();
    const bool bTouch = m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsTouchInputEnabled();
    if (bLowMemory) {
        const bool bPreviousOpaque = m_game.m_transition.IsPreviousOpaque();
        if (m_game.m_transition.HasQueuedReleases() || bPreviousOpaque) {
            if (bTouch)
                m_game.m_interaction.SaveProgress();
            else
                m_game.m_frame.SetSaveRequested(true);
            m_game.m_transition.SetPreviousOpaque(false);
            for (const Engine::CWeakPtr<Engine::Graphics::CSprFile>& pWeak : m_game.m_transition.TakeQueuedReleases())
                if (Engine::Graphics::CSprFile* pFile = pWeak.Get())
                    ReleaseResourceFile(*pFile);
            m_game.RunLoadingStep(false, false, -1, 0.0);
        }
        if (m_game.m_chapter.GetCurrentLocation() != nullptr && m_game.m_transition.TakeDeferredEntry()) {
            // The transition is over: nothing is left for them to wait for.
            RunLocationEntryActions(m_game.m_chapter.GetCurrentLocation()->GetBlock(), fGameTime, fGameStep, -1);
        }
        if (bPreviousOpaque)
            PrepareLocationObjects(m_game.m_chapter.GetCurrentLocation());
        if (!bHudOverlay || m_game.m_transition.HasEndFade()) {
            m_game.StartEndFade();
            m_game.m_transition.SetHudOverlay(bHudOverlay);
        }
        if (bTouch && bPreviousOpaque)
            m_game.m_interaction.ResetView(false);
    } else {
        if (bTouch && m_game.m_chapter.GetCurrentLocation() != nullptr &&
            !m_game.m_chapter.GetCurrentLocation()->IsWindowLocation())
            m_game.m_interaction.ResetView(true);
        if (m_game.m_transition.HasEndFade()) {
            m_game.StartEndFade();
            m_game.m_transition.SetHudOverlay(bHudOverlay);
        }
    }
    m_game.m_transition.SetPreviousOpaque(false);
    m_game.m_transition.SetEndFade(false);
    // The end fade of an earlier change that has run out goes, and with it its drawing after the HUD.
    if (m_game.m_fades.GetEndFade() &&
        m_game.m_fades.GetEndFade()->m_dStartTime + m_game.m_fades.GetEndFade()->m_dDuration <
            m_game.m_fades.GetEndFade()->m_dCurrentTime) {
        m_game.m_fades.SetEndFade(nullptr);
        m_game.m_transition.SetHudOverlay(false);
    }
}

bool CPartNavigation::CanOpenMap() const
{
    if (m_game.m_windows.GetScenePlayer() && m_game.m_windows.GetScenePlayer()->IsScenePlaying(true))
        return false;
    return !m_game.m_pending.IsMapDisabled();
}
