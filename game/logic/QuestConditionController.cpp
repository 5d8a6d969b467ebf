// The condition controller: the tests of its block over the objects' states, and the outputs of the answer.

#include "engine/core/Exception.h"
#include "game/logic/QuestControllers.h"
#include "game/part/QuestLogicHost.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicHOController.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"

using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;

namespace {

constexpr int32_t kOperationAnd = 1;
constexpr int32_t kOperationOr = 2;

// The lists of a condition block.
constexpr int32_t kListTrue = 1;
constexpr int32_t kListFalse = 2;
constexpr int32_t kListTests = 3;

// The integer of a property the condition needs, or the given message.
int32_t GetRequiredInteger(const PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const char* pMessage)
{
    if (!HasLogicProperty(properties, pName))
        throw Engine::CException("%s", pMessage);
    return LogicSDK::GetIntegerProperty(properties, pName);
}

// One test group: its "holds" and "fails" bits and whether the object is in the state the first bit asks for.
struct STestGroup {
    int32_t nHoldsBit;
    int32_t nFailsBit;
    bool bState;
};

// Whether the connector's tests on the object hold by its operation.
bool ConnectorHolds(const CQuestObject& object, int32_t nFlags, int32_t nOperation)
{
    const bool bVisible = object.GetPlaceObject() == nullptr ||
                          !object.GetPlaceObject()->GetObject().HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN);
    const STestGroup groups[] = {
        {0x01, 0x02, object.IsActive()},
        {0x04, 0x08, bVisible},
        {0x10, 0x20, object.IsDone()},
    };
    bool bAny = false;
    bool bAll = true;
    bool bTested = false;
    for (const STestGroup& group : groups) {
        const bool bFirst = (nFlags & group.nHoldsBit) != 0;
        const bool bSecond = (nFlags & group.nFailsBit) != 0;
        if (!bFirst && !bSecond)
            continue;
        bTested = true;
        // Both bits of a group ask for opposite states at once: the group fails.
        const bool bPassed = (!bFirst || group.bState) && (!bSecond || !group.bState);
        bAny = bAny || bPassed;
        bAll = bAll && bPassed;
    }
    if (!bTested)
        return false;
    if ((nOperation & kOperationAnd) != 0)
        return bAll;
    if ((nOperation & kOperationOr) != 0)
        return bAny;
    return false;
}

}  // namespace

int32_t CQuestConditionController::GetConditionBlockOperation(const CLogicBlock* pBlock)
{
    return GetRequiredInteger(pBlock->GetMaster()->m_properties, "ConditionBlockOperation",
                              "'ConditionBlockOperation' not specified for connector from condition block");
}

int32_t CQuestConditionController::GetConditionConnectorFlags(const CLogicConnector* pConnector)
{
    return GetRequiredInteger(pConnector->m_properties, "ConditionConnectorFlags",
                              "'ConditionConnectorFlags' not specified for connector from condition connector");
}

int32_t CQuestConditionController::GetConditionConnectorOperation(const CLogicConnector* pConnector)
{
    return GetRequiredInteger(pConnector->m_properties, "ConditionConnectorOperation",
                              "'ConditionConnectorOperation' not specified for connector from condition block");
}

void CQuestConditionController::Activate(const CLogicActivation& activation)
{
    MarkReached(m_pBlock);
    const bool bResult = Evaluate();
    FireOutputs(*GetGame(), m_pBlock->GetList(bResult ? kListTrue : kListFalse), activation);
}

bool CQuestConditionController::Evaluate()
{
    const bool bBlockAnd = (GetConditionBlockOperation(m_pBlock) & kOperationAnd) != 0;
    LogicSDK::CLogicConnectorList* pTests = m_pBlock->GetList(kListTests);
    for (int32_t i = 0; i < CLogicBlock::GetOutputConnectorCount(pTests); ++i) {
        CLogicConnector* pConnector = CLogicBlock::GetOutputConnector(pTests, i);
        CLogicBlock* pTarget = pConnector->m_pTarget->GetBlock()->GetMaster();
        const int32_t nFlags = GetConditionConnectorFlags(pConnector);
        const int32_t nOperation = GetConditionConnectorOperation(pConnector);
        // A connector to anything but an object block with its quest object tests nothing and does not hold.
        const CQuestObject* pObject =
            Engine::DynamicCast<LogicSDK::CLogicObjectBlock>(pTarget) != nullptr
                ? Engine::DynamicCast<CQuestObject>(GetLogicHost().FindBlockController(pTarget))
                : nullptr;
        const bool bHolds = pObject != nullptr && ConnectorHolds(*pObject, nFlags, nOperation);
        if (bBlockAnd && !bHolds)
            return false;
        if (!bBlockAnd && bHolds)
            return true;
    }
    return bBlockAnd;
}
