// The coin's activation (shown, hidden, enabled, disabled or collected by its connectors) and its hover cursor.

#include "game/quest/QuestCrystalObject.h"

#include "game/logic/QuestLogicController.h"
#include "game/part/QuestLogicHost.h"
#include "game/part/QuestObjectHost.h"
#include "sdk/logic/LogicObjects.h"

namespace {

// Handles what a connector does to a coin and when the coin shows a hover cursor. Activate first
// marks the coin's own block, then requires a connector whose target block is controlled by a
// coin. The connector's bits then change visibility and input behind one condition, while
// collecting is decided separately.
constexpr int32_t kShow = 0x08;
constexpr int32_t kHide = 0x04;
constexpr int32_t kEnable = 0x01;
constexpr int32_t kDisable = 0x02;
constexpr int32_t kCollect = 0x10;

}  // namespace

void CQuestCrystalObject::Activate(const CLogicActivation& activation)
{
    if (m_pObjectBlock != nullptr)
        MarkReached(m_pObjectBlock);
    LogicSDK::CLogicConnector* pConnector = activation.GetConnector();
    if (pConnector == nullptr || pConnector->m_pTarget == nullptr || GetGame() == nullptr)
        return;
    LogicSDK::CLogicBlock* pTarget = pConnector->m_pTarget->GetBlock()->GetMaster();
    const auto* pTargetObject = Engine::DynamicCast<LogicSDK::CLogicObjectBlock>(pTarget) != nullptr
                                    ? Engine::DynamicCast<CQuestObject>(GetLogicHost().FindBlockController(pTarget))
                                    : nullptr;
    if (pTargetObject == nullptr || !pTargetObject->IsCoin())
        return;
    const int32_t nFlags = LogicSDK::CLogicBlock::GetConnectorFlags(pConnector);
    const bool bAllowed = ReadBoolProperty(pConnector->m_properties, "CanShowHideCoin", false);
    // Without a location only the connector's own permission opens this part; the collect bit
    // below does not depend on it.
    if ((m_pLocation != nullptr && m_pLocation->IsHiddenObjectScene()) || bAllowed) {
        // The bits are applied in turn, so with both set hide wins over show and disable over
        // enable: 0x0C ends hidden.
        if ((nFlags & kShow) != 0)
            ShowPlaceObject();
        if ((nFlags & kHide) != 0)
            Hide();
        if ((nFlags & kEnable) != 0)
            m_bEnabled = true;
        if ((nFlags & kDisable) != 0)
            m_bEnabled = false;
    }
    if ((nFlags & kCollect) == 0)
        return;
    // A queued interactive activation takes the coin through the usual pickup; any other reports
    // it to the host directly.
    if (activation.IsQueuedInteractive())
        GetLogicHost().PickupObject(this, !activation.IsInitial(), 1, activation.IsPartPut() ? 1 : 0);
    else
        GetObjectHost().OnCrystalCollected();
}

bool CQuestCrystalObject::ShowsHoverCursor() const
{
    const CQuestLocationController* pLocation = GetGame() != nullptr ? GetObjectHost().GetPlayerLocation() : nullptr;
    // Without a game or a current location the cursor is shown.
    return pLocation == nullptr || pLocation->GetClassicHiddenObjects().empty();
}
