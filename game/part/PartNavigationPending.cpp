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

// Id of the HUD dialog's child control whose visible bit FindBackButton clears, and which
// FinishLocationChange shows or hides to match IsBackButtonShown.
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
    // The master block is returned so that the result can be compared by pointer with another
    // block's master, as FindBackButton does with the parent location.
    return pConnector->m_pTarget->GetBlock()->GetMaster();
}

}  // namespace

// Looks through the chapter's logic document for the button that closes a window location: an
// action block whose list 0 leads to the parent location and whose list 1 leads to an exit button
// object placed in pPlace. The button found is handed to the transition and to the location.
void CPartNavigation::FindBackButton(PlaceSDK::CPlaceFile* pPlace, CQuestLocationController* pLocation)
{
    // Stands before the early returns, so it also runs for a null location, an ordinary location
    // and the small layout.
    m_game.GetTransition().PassBackButton();
    if (pLocation == nullptr || !pLocation->IsWindowLocation())
        return;
    // Small touch screens close windows without a button.
    if (m_game.IsSmallLayout())
        return;
    const CQuestLocationController* pParent = pLocation->GetParentLocation();
    CQuestObject* pBackButton = nullptr;
    // Without a chapter document or a parent location the search is skipped, the button stays null
    // and the exception below is thrown.
    if (m_game.GetChapter().GetChapterDocument() != nullptr && pParent != nullptr) {
        LogicSDK::CLogicIterator it(*m_game.GetChapter().GetChapterDocument(), false, false);
        while (pBackButton == nullptr && it.Next()) {
            CLogicBlock* pBlock = it.GetCurrent();
            // Lists 0 and 1 are both read below, so an action with fewer than two lists cannot
            // match.
            if (Engine::DynamicCast<LogicSDK::CLogicActionBlock>(pBlock) == nullptr || pBlock->GetListCount() < 2)
                continue;
            CLogicBlock* pLocationBlock = SingleOutputTarget(pBlock, 0);
            CLogicBlock* pObjectBlock = SingleOutputTarget(pBlock, 1);
            // Both ends must be unambiguous: a list with no output or with several gives null
            // here, and the action is skipped.
            if (pLocationBlock == nullptr || pObjectBlock == nullptr ||
                Engine::DynamicCast<LogicSDK::CLogicObjectBlock>(pObjectBlock) == nullptr ||
                pParent->GetBlock() == nullptr || pLocationBlock != pParent->GetBlock()->GetMaster())
                continue;
            // Several actions can lead to the same parent location. The place file test keeps a
            // button of another place from being taken, and the loop goes on until one matches.
            auto* pButton = Engine::DynamicCast<CQuestExitButtonObject>(m_game.FindControllerByBlock(pObjectBlock));
            if (pButton != nullptr && pButton->GetPlaceObject() != nullptr &&
                pButton->GetPlaceObject()->GetPlaceFile() == pPlace)
                pBackButton = pButton;
        }
    }
    // Past the checks at the top a window location must have its button; a scheme without one
    // stops here with the name of the place file.
    if (pBackButton == nullptr)
        throw Engine::CException("Не найдена кнопка 'back' или 'exit' в схеме. Возможно не указан class "
                                 "'CQuestExitButtonObject' в сехеме на объекте кнопки 'back'. Файл локации %s",
                                 pPlace != nullptr ? pPlace->GetFileName().CStr() : "");
    m_game.GetTransition().ShowBackButton(pBackButton);
    // The window's way out, for the hint search's walk.
    pLocation->SetBackExit(pBackButton);
    if (m_game.GetHud().GetHudDialog()) {
        CRefPtr<Engine::Controls::CBaseControl> pBack =
            m_game.GetHud().GetHudDialog()->GetChildByID(kBackButtonControl);
        // Only the visible bit is cleared and the other style bits stay as they are.
        // FinishLocationChange sets it again once the change is over, if a back button is to be
        // shown.
        if (pBack)
            pBack->m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_VISIBLE);
    }
}

// Settles whatever is under way, then leaves by clicking the scheme's back button, or, on touch
// input with no button, by changing straight to the parent of a window location.
void CPartNavigation::GoBack(bool bExitMode, double fGameTime, double fGameStep)
{
    m_game.GetTransition().SetMessageHeld(false);
    m_game.GetLocationHost().CancelInteraction(true, true, true, true);
    m_game.GetConnectors().FinishPending(true, fGameTime, fGameStep);
    // Cancelled a second time because finishing the pending connectors runs in between and can
    // leave new interaction behind.
    m_game.GetLocationHost().CancelInteraction(true, true, true, true);
    FinishFlights(fGameTime, fGameStep);
    // An open hidden-object result blocks the click in either mode. The character and the guide
    // block it only with bExitMode: with the guide open, GoBack(false) still clicks and
    // GoBack(true) does not.
    const bool bFree = !m_game.GetDialogs().IsHiddenResultOpen() &&
                       (!bExitMode || (!m_game.GetDialogs().GetCharacter() && !m_game.GetDialogs().IsGuideOpen()));
    CQuestObject* pBackButton = m_game.GetTransition().GetBackButton();
    // A button that exists but is blocked by bFree leads to no exit at all, since the branch below
    // needs the button to be null. The settling above and the clean-up below still happen.
    if (pBackButton != nullptr && bFree) {
        pBackButton->OnClick(fGameTime, fGameStep);
    } else if (pBackButton == nullptr && m_game.IsTouchInput() && m_game.GetCurrentLocation() != nullptr &&
               m_game.GetCurrentLocation()->IsWindowLocation() &&
               m_game.GetCurrentLocation()->GetParentLocation() != nullptr) {
        SLocationChange options;
        options.fNow = fGameTime;
        options.fStep = fGameStep;
        m_game.GetLocationHost().ChangeLocation(m_game.GetCurrentLocation()->GetParentLocation(), options);
    }
    if (m_game.GetWindows().GetChapterMap())
        m_game.GetWindows().GetChapterMap()->ResetHighlights();
    m_game.GetHudControls().ClearHudCommandsAndLabels();
}

// With bHold set, queued connectors do not count as pending; object actions, pickup waiters,
// flights and object animations count either way.
bool CPartNavigation::IsAnythingPending(bool bHold) const
{
    return m_game.GetPending().HasObjectActions() || (!bHold && m_game.GetPending().HasQueuedConnectors()) ||
           m_game.GetPending().HasPickupWaiters() || IsFlightPending() || !m_game.GetObjectAnimations().IsEmpty();
}

void CPartNavigation::FinishAllLocationScenes()
{
    for (CQuestLocationController* pLocation : m_game.GetChapter().GetLocations()) {
        // Scenes are finished before they are removed, and this goes through every location of the
        // chapter, not just the current one.
        pLocation->FinishRunningScenes();
        pLocation->RemoveRunningScenes();
    }
}

// Each flag switches one part of the clean-up. The result is true whatever was cancelled, and the
// last parameter has no effect here.
bool CPartNavigation::CancelInteraction(bool bClearMessage, bool bClearHints, bool bDropSelection, bool /*bResetIdle*/)
{
    // A drag that already ended waits only for this to let its item go back into its cell.
    if (m_game.GetSelection().TakePendingDeselection()) {
        if (m_game.GetWindows().GetInventory())
            m_game.GetWindows().GetInventory()->CancelSelection(false);
    }
    if (bClearMessage) {
        m_game.GetMessages().ClearFloating();
    }
    if (bClearHints)
        m_game.GetHintButton().ReleaseObjectEffects(m_game.GetCurrentLocation());
    if (bDropSelection && m_game.GetWindows().GetInventory()) {
        m_game.GetWindows().GetInventory()->CancelSelection(false);
        // A full drop also clears the combination, which the pending deselection above leaves
        // alone.
        m_game.GetWindows().GetInventory()->ClearCombination();
    }
    return true;
}

void CPartNavigation::GoToChapterMap(double fGameTime, double fGameStep)
{
    m_game.GetTransition().SetMessageHeld(false);
    m_game.GetLocationHost().CancelInteraction(true, true, true, true);
    m_game.GetConnectors().FinishPending(true, fGameTime, fGameStep);
    ResetCreatedEmitters();
    // The location-complete dialog gives the command again when it closes.
    if (m_game.GetDialogs().IsLocationCompletePending()) {
        // While the completion is pending, the command gets no further than setting the delay to
        // zero: map mode is not entered and the pending flag stays set.
        m_game.GetDialogs().SetLocationCompleteDelay(0.0);
        return;
    }
    EnterMapMode(fGameTime, fGameStep);
    m_game.GetHudControls().ClearHudCommandsAndLabels();
    m_game.GetDialogs().SetLocationCompleteDelay(0.0);
    m_game.GetDialogs().SetLocationCompletePending(false);
    if (m_game.GetDialogs().GetLocationComplete()) {
        // Destroy is called through the stored dialog, so the reference may be cleared only
        // afterwards.
        m_game.GetDialogs().GetLocationComplete()->Destroy();
        m_game.GetDialogs().SetLocationComplete(nullptr);
    }
}

void CPartNavigation::EnterMapMode(double fGameTime, double fGameStep)
{
    // The third argument is false here, so this call does not ask for the inventory selection to
    // be dropped, unlike the calls in GoBack and GoToChapterMap.
    m_game.GetLocationHost().CancelInteraction(true, true, false, true);
    FinishFlights(fGameTime, fGameStep);
}

// Finds the way out by walking the logic backwards: from flagged input connectors in the
// location's master layer to the action blocks that feed them, then to the object each action
// names first. The location of that object is a target.
void CPartNavigation::LeaveHiddenObjectScene(double fGameTime, double fGameStep)
{
    if (m_game.GetCurrentLocation() == nullptr || m_game.GetCurrentLocation()->GetBlock() == nullptr)
        return;
    const LogicSDK::CLogicLayer* pLayer = m_game.GetCurrentLocation()->GetBlock()->GetMasterLayer();
    if (pLayer == nullptr)
        return;
    std::vector<CQuestLocationController*> targets;
    for (CLogicBlock* pBlock : pLayer->m_blocks) {
        for (int32_t nList = 0; nList < pBlock->GetListCount(); ++nList) {
            CLogicConnectorList* pList = pBlock->GetList(nList);
            const int32_t nCount = CLogicBlock::GetInputConnectorCount(pList);
            for (int32_t i = 0; i < nCount; ++i) {
                CLogicConnector* pConnector = CLogicBlock::GetInputConnector(pList, i);
                // Only inputs with bit 0x80 in their flags count: 0x81 passes, 0x01 is skipped. An
                // input with nothing connected to it is skipped too.
                if (pConnector == nullptr || (CLogicBlock::GetConnectorFlags(pConnector) & 0x80) == 0 ||
                    pConnector->m_pSource == nullptr)
                    continue;
                CLogicBlock* pAction = pConnector->m_pSource->GetBlock()->GetMaster();
                if (Engine::DynamicCast<LogicSDK::CLogicActionBlock>(pAction) == nullptr)
                    continue;
                // With bFirst set, an action with several outputs in list 0 still counts through
                // its first one, where FindBackButton would reject it.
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
    // Targets are gathered in the order of blocks, lists and connectors, so with A found before B
    // the change goes to B.
    m_game.GetLocationHost().ChangeLocation(targets.back(), options);
}

// Does nothing until the change is due to end, then restores the HUD button, closes the puzzle of
// the location left, ends the transition and does the work held back until then.
void CPartNavigation::FinishLocationChange(bool bTransition, double fGameTime, double fGameStep)
{
    // bTransition matters only for the run-out test; a forced finish or a chain fade ends the
    // change without it.
    const bool bRunOut = bTransition && m_game.GetTransition().HasRunOut();
    // The chain fade has no length: it ends on the first update after it began.
    if (!m_game.GetTransition().IsFinishForced() && !bRunOut && !m_game.GetTransition().IsChainFade())
        return;
    m_game.GetTransition().ClearFinishRequests();
    if (m_game.GetHud().GetHudDialog()) {
        CRefPtr<Engine::Controls::CBaseControl> pBack =
            m_game.GetHud().GetHudDialog()->GetChildByID(kBackButtonControl);
        if (pBack) {
            if (m_game.GetTransition().IsBackButtonShown())
                pBack->m_nStyle |= Engine::Controls::STYLE_VISIBLE;
            else
                pBack->m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_VISIBLE);
        }
    }
    // The puzzle of the location left gets its closing update and may finish there.
    if (CQuestLocationController* pSource = m_game.GetTransition().GetSource()) {
        const CRefPtr<CQuestLogicObject> pPuzzle = pSource->GetActiveLogicObject();
        // A puzzle already completed gets no closing update. The state is asked again after
        // UpdateOnExit because that call may complete it, and only then is the completion passed
        // on to the location.
        if (pPuzzle && !pPuzzle->IsCompleted()) {
            pPuzzle->UpdateOnExit(fGameTime, fGameStep);
            if (pPuzzle->IsCompleted())
                pSource->CompleteLogicObject(fGameTime, fGameStep);
        }
    }
    m_game.GetTransition().End();
    if (m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->IsWindowLocation())
        ComputeWindowTransforms(m_game.GetCurrentLocation(), true, 1.0f, true, 1.0f);
    // Remembered before it is cleared, because it is put back below only when an end fade is
    // started.
    const bool bHudOverlay = m_game.GetTransition().IsHudOverlay();
    m_game.GetTransition().SetHudOverlay(false);
    m_game.GetTransition().SetBlackOverlay(false);
    const bool bLowMemory = m_game.GetGameApplication() != nullptr && m_game.GetGameApplication()->IsLowMemory();
    const bool bTouch = m_game.IsTouchInput();
    if (bLowMemory) {
        // Kept in a local because the flag is cleared inside the next block, while object
        // preparation and the view reset further down still depend on it.
        const bool bPreviousOpaque = m_game.GetTransition().IsPreviousOpaque();
        if (m_game.GetTransition().HasQueuedReleases() || bPreviousOpaque) {
            // Touch input saves at once, before the files are released; otherwise a save is only
            // requested from the frame.
            if (bTouch)
                m_game.GetInteraction().SaveProgress();
            else
                m_game.GetFrame().SetSaveRequested(true);
            m_game.GetTransition().SetPreviousOpaque(false);
            for (const Engine::CWeakPtr<Engine::Graphics::CSprFile>& pWeak :
                 m_game.GetTransition().TakeQueuedReleases())
                if (Engine::Graphics::CSprFile* pFile = pWeak.Get())
                    ReleaseResourceFile(*pFile);
            m_game.RunLoadingStep(false, false, -1, 0.0);
        }
        // The location is tested first, so without a current location the deferred entry is not
        // taken.
        if (m_game.GetCurrentLocation() != nullptr && m_game.GetTransition().TakeDeferredEntry()) {
            // The transition is over: nothing is left for them to wait for.
            RunLocationEntryActions(m_game.GetCurrentLocation()->GetBlock(), fGameTime, fGameStep, -1);
        }
        if (bPreviousOpaque)
            PrepareLocationObjects(m_game.GetCurrentLocation());
        // On low memory the fade is left out only when the HUD overlay was on and no end fade was
        // asked for; the overlay then stays off.
        if (!bHudOverlay || m_game.GetTransition().HasEndFade()) {
            m_game.StartEndFade();
            m_game.GetTransition().SetHudOverlay(bHudOverlay);
        }
        if (bTouch && bPreviousOpaque)
            m_game.GetInteraction().ResetView(false);
    } else {
        // With enough memory the view is reset after each change to a location that is not a
        // window; on low memory it depends on the previous opaque flag instead.
        if (bTouch && m_game.GetCurrentLocation() != nullptr && !m_game.GetCurrentLocation()->IsWindowLocation())
            m_game.GetInteraction().ResetView(true);
        if (m_game.GetTransition().HasEndFade()) {
            m_game.StartEndFade();
            m_game.GetTransition().SetHudOverlay(bHudOverlay);
        }
    }
    // Cleared on both paths, so that neither request carries over into the next change.
    m_game.GetTransition().SetPreviousOpaque(false);
    m_game.GetTransition().SetEndFade(false);
    // The end fade of an earlier change that has run out goes, and with it its drawing after the HUD.
    if (m_game.GetFades().GetEndFade() &&
        m_game.GetFades().GetEndFade()->m_dStartTime + m_game.GetFades().GetEndFade()->m_dDuration <
            m_game.GetFades().GetEndFade()->m_dCurrentTime) {
        m_game.GetFades().SetEndFade(nullptr);
        m_game.GetTransition().SetHudOverlay(false);
    }
}

bool CPartNavigation::CanOpenMap() const
{
    // A playing scene refuses the map whatever the pending state says; without a scene player only
    // the map-disabled flag decides.
    if (m_game.GetWindows().GetScenePlayer() && m_game.GetWindows().GetScenePlayer()->IsScenePlaying(true))
        return false;
    return !m_game.GetPending().IsMapDisabled();
}
