// The making of a logic document's controllers: a controller of each block's kind, made and registered in the
// game part's table, and the summators after the rest.

#include "game/logic/QuestControllers.h"
#include "game/part/LogicWalks.h"
#include "game/part/QuestObjectFactory.h"
#include "sdk/logic/LogicGraph.h"

using LogicSDK::CLogicBlock;

namespace {

// Appends the controller to the list and registers it under its block.
template <class TController>
TController* Add(CQuestControllerTable& table, CLogicBlock* pBlock, TController* pController)
{
    table.AddController(pController);
    table.Register(pBlock, pController);
    return pController;
}

}  // namespace

void CreateBlockControllers(CPartGame& partGame, LogicSDK::CLogicDocument& document, bool bChapterLogic,
                            bool bSummators)
{
    CQuestControllerTable& table = QuestObjectFactoryOf(partGame).GetRegisteredControllers();
    // Masters only: the controller belongs to a block, whichever of its appearances the flow reaches.
    LogicSDK::CLogicIterator blocks(document, false, false);
    while (blocks.Next()) {
        CLogicBlock* pBlock = blocks.GetCurrent()->GetMaster();
        if (IsBlockOf<LogicSDK::CLogicObjectBlock>(pBlock)) {
            QuestObjectFactoryOf(partGame).CreateQuestObject(pBlock, bChapterLogic);
        } else if (IsBlockOf<LogicSDK::CLogicActionBlock>(pBlock)) {
            auto* pAction = table.Create<CQuestActionController>(&partGame);
            pAction->ReadBlockParams(pBlock);
            Add(table, pBlock, pAction);
        } else if (IsBlockOf<LogicSDK::CLogicSummatorBlock>(pBlock)) {
            // Made in the pass below, once every other block has its controller.
        } else if (IsBlockOf<LogicSDK::CLogicLocationBlock>(pBlock)) {
            QuestObjectFactoryOf(partGame).CreateLocationController(pBlock);
        } else if (IsBlockOf<LogicSDK::CLogicActionObjectBlock>(pBlock)) {
            Add(table, pBlock, table.Create<CQuestActionObjectController>(&partGame))->ReadBlockParams(pBlock);
        } else if (IsBlockOf<LogicSDK::CLogicMemoryBlock>(pBlock)) {
            Add(table, pBlock, table.Create<CQuestMemoryController>(&partGame, pBlock));
        } else if (IsBlockOf<LogicSDK::CLogicMessageBlock>(pBlock)) {
            Add(table, pBlock, table.Create<CQuestMessageController>(&partGame, pBlock));
        } else if (IsBlockOf<LogicSDK::CLogicConditionBlock>(pBlock)) {
            Add(table, pBlock, table.Create<CQuestConditionController>(&partGame, pBlock));
        } else if (IsBlockOf<LogicSDK::CLogicTerminatorBlock>(pBlock)) {
            Add(table, pBlock, table.Create<CQuestTerminatorController>(&partGame, pBlock));
        }
        // Counters are rewritten into summators before; the init block is run by the game part.
    }
    table.Sort();
    if (bSummators)
        CreateSummatorControllers(partGame, document);
}

void CreateSummatorControllers(CPartGame& partGame, LogicSDK::CLogicDocument& document)
{
    CQuestControllerTable& table = QuestObjectFactoryOf(partGame).GetRegisteredControllers();
    LogicSDK::CLogicIterator summators(document, false, false);
    while (summators.Next()) {
        CLogicBlock* pBlock = summators.GetCurrent()->GetMaster();
        if (IsBlockOf<LogicSDK::CLogicSummatorBlock>(pBlock))
            Add(table, pBlock, table.Create<CQuestSummatorController>(&partGame, pBlock));
    }
    table.Sort();
}
