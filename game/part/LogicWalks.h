#pragma once
// Small walks over the chapter's logic: the block filters of the walks over its controllers by class, and every
// output connector of a block's master.

#include "sdk/logic/LogicGraph.h"

#include <cstdint>

// Whether the iterator's current block is an action-object, action, summator or memory block.
bool IsActionObjectBlockAt(const LogicSDK::CLogicIterator& it);
bool IsActionBlockAt(const LogicSDK::CLogicIterator& it);
bool IsSummatorBlockAt(const LogicSDK::CLogicIterator& it);
bool IsMemoryBlockAt(const LogicSDK::CLogicIterator& it);

// Every output connector of the block's master, list by list.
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
