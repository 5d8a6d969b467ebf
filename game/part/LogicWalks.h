#pragma once
// Small walks over the chapter's logic: the block filters of the walks over its controllers by class, the kind of a
// block, the blocks at a connector's ends, and every output or input connector of a block's master.

#include "engine/reflection/TypeNode.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicObjects.h"

#include <cstdint>
#include <vector>

// Whether the iterator's current block is an action-object, action, summator or memory block.
bool IsActionObjectBlockAt(const LogicSDK::CLogicIterator& it);
bool IsActionBlockAt(const LogicSDK::CLogicIterator& it);
bool IsSummatorBlockAt(const LogicSDK::CLogicIterator& it);
bool IsMemoryBlockAt(const LogicSDK::CLogicIterator& it);

// Whether the block is of the class (false for none).
template <class TBlock>
bool IsBlockOf(const LogicSDK::CLogicBlock* pBlock)
{
    return pBlock != nullptr && Engine::DynamicCast<TBlock>(const_cast<LogicSDK::CLogicBlock*>(pBlock)) != nullptr;
}

// The master of the block the connector leads to, or comes from; null for a connector without that end.
LogicSDK::CLogicBlock* TargetOf(const LogicSDK::CLogicConnector* pConnector);
LogicSDK::CLogicBlock* SourceOf(const LogicSDK::CLogicConnector* pConnector);

// Every output connector of the block's master, list by list (each list's group: the master's, then its links').
template <class F>
void ForEachOutput(const LogicSDK::CLogicBlock* pBlock, F operation)
{
    LogicSDK::CLogicBlock* pMaster = pBlock->GetMaster();
    for (int32_t nList = 0; nList < pMaster->GetListCount(); ++nList) {
        LogicSDK::CLogicConnectorList* pList = pMaster->GetList(nList);
        const int32_t nCount = LogicSDK::CLogicBlock::GetOutputConnectorCount(pList);
        for (int32_t i = 0; i < nCount; ++i)
            operation(LogicSDK::CLogicBlock::GetOutputConnector(pList, i));
    }
}

// The same connectors as a list, for a walk that fires them (firing may reach the same block again).
std::vector<LogicSDK::CLogicConnector*> OutputsOf(const LogicSDK::CLogicBlock* pBlock);

// Every input connector of the block's master, list by list.
template <class F>
void ForEachInput(const LogicSDK::CLogicBlock* pBlock, F operation)
{
    LogicSDK::CLogicBlock* pMaster = pBlock->GetMaster();
    for (int32_t nList = 0; nList < pMaster->GetListCount(); ++nList) {
        LogicSDK::CLogicConnectorList* pList = pMaster->GetList(nList);
        const int32_t nCount = LogicSDK::CLogicBlock::GetInputConnectorCount(pList);
        for (int32_t i = 0; i < nCount; ++i)
            operation(LogicSDK::CLogicBlock::GetInputConnector(pList, i));
    }
}
