// The block filters of the walks over the chapter's controllers by class, and the ends of a connector.

#include "game/part/LogicWalks.h"

#include "sdk/logic/LogicObjects.h"

namespace {

// Tests an iterator's current block by class and resolves connector ends to master blocks. The
// four filters share this template, which leaves the null check to IsBlockOf, so a null current
// block gives false.
template <class TBlock>
bool IsBlockAt(const LogicSDK::CLogicIterator& it)
{
    return IsBlockOf<TBlock>(it.GetCurrent());
}

}  // namespace

bool IsActionObjectBlockAt(const LogicSDK::CLogicIterator& it)
{
    return IsBlockAt<LogicSDK::CLogicActionObjectBlock>(it);
}

bool IsActionBlockAt(const LogicSDK::CLogicIterator& it) { return IsBlockAt<LogicSDK::CLogicActionBlock>(it); }

bool IsSummatorBlockAt(const LogicSDK::CLogicIterator& it) { return IsBlockAt<LogicSDK::CLogicSummatorBlock>(it); }

bool IsMemoryBlockAt(const LogicSDK::CLogicIterator& it) { return IsBlockAt<LogicSDK::CLogicMemoryBlock>(it); }

LogicSDK::CLogicBlock* TargetOf(const LogicSDK::CLogicConnector* pConnector)
{
    // Only a missing end is tolerated: the connector itself must not be null, and an end that is
    // set must have a block.
    return pConnector->m_pTarget != nullptr ? pConnector->m_pTarget->GetBlock()->GetMaster() : nullptr;
}

LogicSDK::CLogicBlock* SourceOf(const LogicSDK::CLogicConnector* pConnector)
{
    return pConnector->m_pSource != nullptr ? pConnector->m_pSource->GetBlock()->GetMaster() : nullptr;
}

// The block must not be null, as its master is asked for at once. The list holds plain pointers,
// so it keeps no connector alive.
std::vector<LogicSDK::CLogicConnector*> OutputsOf(const LogicSDK::CLogicBlock* pBlock)
{
    std::vector<LogicSDK::CLogicConnector*> outputs;
    ForEachOutput(pBlock, [&outputs](LogicSDK::CLogicConnector* pConnector) { outputs.push_back(pConnector); });
    return outputs;
}
