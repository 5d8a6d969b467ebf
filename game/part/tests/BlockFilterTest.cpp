/*
 * Puts one block of each of eleven classes on a layer, walks them with the logic iterator and
 * writes down the letter of every filter that takes a block.
 */
#include "game/part/LogicWalks.h"
#include "tests/support/LogicBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each filter takes exactly its own class among the eleven.
TEST(PartGameBlockFilters, EachFilterTakesOnlyItsBlockClass)
{
    LogicSDK::CLogicDocument document;
    LogicSDK::CLogicLayer* pLayer = TestSupport::AddLayer(document);
    for (LogicSDK::CLogicBlock* pBlock :
         {document.CreateActionBlock(), document.CreateActionObjectBlock(), document.CreateSummatorBlock(),
          document.CreateObjectBlock(), document.CreateLocationBlock(), document.CreateMessageBlock(),
          document.CreateCounterBlock(), document.CreateConditionBlock(), document.CreateInitBlock(),
          document.CreateTerminatorBlock(), document.CreateMemoryBlock()})
        TestSupport::AddBlock(document, pLayer, pBlock, "b");
    std::string taken;
    LogicSDK::CLogicIterator it(document, false, false);
    while (it.Next())
        taken += std::string(IsActionBlockAt(it) ? "A" : "") + (IsActionObjectBlockAt(it) ? "O" : "") +
                 (IsSummatorBlockAt(it) ? "S" : "") + (IsMemoryBlockAt(it) ? "M" : "") + ".";
    // Letters and dots follow the order of creation: A, O and S come first, the seven blocks from
    // object to terminator give bare dots, and M is last.
    EXPECT_EQ(taken, "A.O.S........M.");
}

}  // namespace
