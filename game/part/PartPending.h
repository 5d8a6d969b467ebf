#pragma once
// The work the chapter's graph leaves for later: connectors that wait for their delay or for a dialog, connectors
// that wait for an object to land in the inventory, object actions queued for the next settle and summator
// activations deferred to the next round of the hidden-object list; and the marks the connectors and action blocks
// leave on the chapter (an action ran, a scene started, the inventory hides after the scene, the map is off, the
// window's button sound played, actions are held for the next location change).

#include "game/logic/QuestLogicController.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace LogicSDK {
class CLogicConnector;
}

class CQuestObject;
class CQuestSummatorController;

class CPartPending {
public:
    // A connector that fires after its delay (wait key -1) or once its wait key is released.
    struct SQueuedConnector {
        double fDelay = 0.0;
        double fFadeTime = 0.0;
        int32_t nWaitKey = -1;
        bool b0 = false;
        LogicSDK::CLogicConnector* pConnector = nullptr;
        CQuestLogicController* pTarget = nullptr;
        bool b2 = false;
        bool b4 = false;
    };
    // A connector that fires when the object lands.
    struct SPickupWaiter {
        LogicSDK::CLogicConnector* pConnector = nullptr;
        CQuestObject* pObject = nullptr;
        bool bFlag = true;
    };
    // An object action queued for the next settle: the object and what it is to do, given (now, step).
    struct SObjectAction {
        CQuestObject* pObject = nullptr;
        std::function<void(CQuestObject&, double, double)> action;
    };
    using SDeferredSummator = std::pair<CQuestSummatorController*, CLogicActivation>;

    // --- The connector queue ---
    // The connector waits for its delay (nWaitKey -1) or for its key to be released.
    void QueueConnector(LogicSDK::CLogicConnector* pConnector, bool b0, double fDelay, double fFadeTime,
                        int32_t nWaitKey, CQuestLogicController* pTarget, bool b2)
    {
        SQueuedConnector entry;
        entry.fDelay = fDelay;
        entry.fFadeTime = fFadeTime;
        entry.nWaitKey = nWaitKey;
        entry.b0 = b0;
        entry.pConnector = pConnector;
        entry.pTarget = pTarget;
        entry.b2 = b2;
        entry.b4 = b2;
        m_connectorQueue.push_back(entry);
    }
    bool HasQueuedConnectors() const { return !m_connectorQueue.empty(); }
    size_t GetQueuedConnectorCount() const { return m_connectorQueue.size(); }
    const SQueuedConnector& GetQueuedConnector(size_t i) const { return m_connectorQueue[i]; }
    // A timed entry's delay runs down by the step (never below -1); whether the entry is due: forced, or timed with
    // its delay run out. An entry that waits for its key keeps its delay.
    bool CountDownQueuedConnector(size_t i, bool bForce, double fDt)
    {
        SQueuedConnector& entry = m_connectorQueue[i];
        const bool bTimed = entry.nWaitKey == -1;
        if (bTimed)
            entry.fDelay -= fDt;
        if (entry.fDelay < -1.0)
            entry.fDelay = -1.0;
        return bForce || (bTimed && entry.fDelay <= 0.0);
    }
    // The entry leaves the queue.
    SQueuedConnector TakeQueuedConnector(size_t i)
    {
        const SQueuedConnector entry = m_connectorQueue[i];
        m_connectorQueue.erase(m_connectorQueue.begin() + static_cast<std::ptrdiff_t>(i));
        return entry;
    }
    // The entries that wait for the key become timed ones.
    void ReleaseQueuedConnectors(int32_t nWaitKey)
    {
        for (SQueuedConnector& entry : m_connectorQueue)
            if (entry.nWaitKey == nWaitKey)
                entry.nWaitKey = -1;
    }

    // --- The connectors that wait for a landing ---
    void AddPickupWaiter(const SPickupWaiter& waiter) { m_pickupWaiters.push_back(waiter); }
    bool HasPickupWaiters() const { return !m_pickupWaiters.empty(); }
    const std::vector<SPickupWaiter>& GetPickupWaiters() const { return m_pickupWaiters; }
    // The waiters of the object leave the list, in their order; the others keep theirs.
    std::vector<SPickupWaiter> TakePickupWaitersOf(const CQuestObject* pObject)
    {
        std::vector<SPickupWaiter> landed;
        std::vector<SPickupWaiter> still;
        for (const SPickupWaiter& waiter : m_pickupWaiters)
            (waiter.pObject == pObject ? landed : still).push_back(waiter);
        m_pickupWaiters = std::move(still);
        return landed;
    }

    // --- Object actions for the next settle ---
    void QueueObjectAction(CQuestObject* pObject, std::function<void(CQuestObject&, double, double)> action)
    {
        m_objectActions.push_back({pObject, std::move(action)});
    }
    bool HasObjectActions() const { return !m_objectActions.empty(); }
    // The queue empties; actions queued while the taken ones run wait for the next take.
    std::vector<SObjectAction> TakeObjectActions() { return std::exchange(m_objectActions, {}); }

    // --- Deferred summator activations ---
    void DeferSummator(CQuestSummatorController* pController, const CLogicActivation& activation)
    {
        m_deferredSummators.emplace_back(pController, activation);
    }
    bool HasDeferredSummators() const { return !m_deferredSummators.empty(); }
    std::vector<SDeferredSummator> TakeDeferredSummators() { return std::exchange(m_deferredSummators, {}); }

    // Something waits that the hint search must not run ahead of: a quest pair, or deferred summator activations.
    void SetQuestPairPending(bool bPending) { m_bQuestPairPending = bPending; }
    bool HasPendingWork() const { return m_bQuestPairPending || HasDeferredSummators(); }

    // --- Actions held for the next location change: running them settles the pending work ---
    void MarkPendingActions() { m_bPendingActionsMarked = true; }
    bool ArePendingActionsMarked() const { return m_bPendingActionsMarked; }
    // Whether the mark was set; it is no longer.
    bool TakePendingActionsMark() { return std::exchange(m_bPendingActionsMarked, false); }

    // --- The marks the connectors leave ---
    void MarkActionExecuted() { m_bActionExecuted = true; }
    bool WasActionExecuted() const { return m_bActionExecuted; }
    // The inventory stays hidden after the scene (the HUD with it).
    void HideInventoryAfterScene() { m_bHideInventoryAfterScene = true; }
    bool IsInventoryHiddenAfterScene() const { return m_bHideInventoryAfterScene; }
    void MarkSceneStarted() { m_bSceneStarted = true; }
    bool WasSceneStarted() const { return m_bSceneStarted; }
    void MarkButtonSoundPlayed() { m_bButtonSoundPlayed = true; }
    bool WasButtonSoundPlayed() const { return m_bButtonSoundPlayed; }
    // The map starts disabled until a connector or an action block enables it; saved with the chapter.
    void SetMapDisabled(bool bDisabled) { m_bMapDisabled = bDisabled; }
    bool IsMapDisabled() const { return m_bMapDisabled; }

private:
    std::vector<SQueuedConnector> m_connectorQueue;
    std::vector<SPickupWaiter> m_pickupWaiters;
    std::vector<SObjectAction> m_objectActions;
    std::vector<SDeferredSummator> m_deferredSummators;
    bool m_bQuestPairPending = false;
    bool m_bPendingActionsMarked = false;
    bool m_bActionExecuted = false;
    bool m_bHideInventoryAfterScene = false;
    bool m_bSceneStarted = false;
    bool m_bButtonSoundPlayed = false;
    bool m_bMapDisabled = true;
};
