// The block filters of the walks over the chapter's controllers by class.

#include "game/part/LogicWalks.h"

#include "engine/reflection/TypeNode.h"
#include "sdk/logic/LogicObjects.h"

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
