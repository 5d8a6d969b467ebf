/*
 * Checks the logic block graph of an SDK document and the controller classes built on it. The
 * tests create blocks and links in the fixture's document, join them with connectors and read them
 * back through the static queries of CLogicBlock. Further tests try the runtime casts on each
 * created kind of block, walk the type nodes of the controllers, and run Serialize on controllers
 * that have no state to save. The blocks, the document and the game object come from the fixture.
 */
#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "game/logic/tests/ControllerFixture.h"
#include "sdk/logic/LogicObjects.h"
#include "tests/support/BoxedValues.h"

using namespace LogicSDK;

using LogicGraph = ControllerFixture;

TEST_F(LogicGraph, ConnectorsOfAGroupRunThroughTheMasterThenItsLinks)
{
    // The group is one master and two links to it, each owning connectors of its own. The queries
    // must treat the three as a single block.
    CLogicBlock* pMaster = Block(m_document.CreateActionBlock(), "master");
    CLogicBlock* pTarget = Block(m_document.CreateActionBlock(), "target");
    CLogicBlock* pLink1 = m_document.CreateBlockLink(pMaster);
    CLogicBlock* pLink2 = m_document.CreateBlockLink(pMaster);
    // Filled in the order a group query should give: indexes 0 and 1 belong to the master, 2 to
    // the first link and 3 to 5 to the second.
    std::vector<CLogicConnector*> outputs;
    // Each member owns a different number of connectors, so a wrong order or a skipped member
    // shifts the indexes and shows up in the comparisons.
    for (auto [pOwner, nCount] : {std::pair{pMaster, 2}, std::pair{pLink1, 1}, std::pair{pLink2, 3}}) {
        for (int i = 0; i < nCount; ++i)
            outputs.push_back(Link(pOwner, 1, pTarget));
    }
    // The only connector into the group ends at the second link, so finding it from the master or
    // the first link proves that inputs are gathered across the group too.
    CLogicConnector* pInput = Link(pTarget, 2, pLink2, 0);

    // The same group whichever appearance's list is given.
    for (CLogicBlock* pGiven : {pMaster, pLink1, pLink2}) {
        SCOPED_TRACE(pGiven->IsLink() ? "link" : "master");
        CLogicConnectorList* pList = pGiven->GetList(1);
        EXPECT_EQ(CLogicBlock::GetOutputConnectorCount(pList), 6);
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(CLogicBlock::GetOutputConnector(pList, i), outputs[static_cast<size_t>(i)]) << i;
        // Two connectors of the master and one of the first link come before it, so group index 3
        // is the second link's own index 0.
        EXPECT_EQ(CLogicBlock::GetOutputConnector(pList, 3), pLink2->GetList(1)->m_outputs[0]);
        // Valid indexes are 0 to 5. One past the end and a negative index both give null.
        EXPECT_EQ(CLogicBlock::GetOutputConnector(pList, 6), nullptr);
        EXPECT_EQ(CLogicBlock::GetOutputConnector(pList, -1), nullptr);
        EXPECT_EQ(CLogicBlock::GetInputConnectorCount(pGiven->GetList(0)), 1);
        EXPECT_EQ(CLogicBlock::GetInputConnector(pGiven->GetList(0), 0), pInput);
        EXPECT_EQ(CLogicBlock::GetInputConnector(pGiven->GetList(0), 1), nullptr);
    }
    // A block without links counts its own list.
    EXPECT_EQ(CLogicBlock::GetOutputConnectorCount(pTarget->GetList(2)), 1);
    // All six outputs of the group end here, whether the master or a link owns them.
    EXPECT_EQ(CLogicBlock::GetInputConnectorCount(pTarget->GetList(0)), 6);
}

TEST_F(LogicGraph, ConnectorFlagsAreTheIntegerOfTheirProperty)
{
    CLogicBlock* pA = Block(m_document.CreateActionBlock(), "a");
    CLogicConnector* pConnector = Link(pA, 1, pA);
    // A connector whose property was not set reads as 0.
    EXPECT_EQ(CLogicBlock::GetConnectorFlags(pConnector), 0);
    // Two separate bits are set, so the query has to hand back the whole integer and not a single
    // tested flag.
    TestSupport::SetFlags(pConnector->m_properties, "ConnectorFlags", 0x4010);
    EXPECT_EQ(CLogicBlock::GetConnectorFlags(pConnector), 0x4010);
}

// Runs every test against every block, so a class that also answered to another's cast would fail.
// An action object, for one, must be neither an action nor an object.
TEST_F(LogicGraph, ClassTestsGiveTheBlockOnlyAsItsOwnClass)
{
    struct SCase {
        const char* pName;
        CLogicBlock* pBlock;
    };
    const SCase blocks[] = {
        {"action", m_document.CreateActionBlock()},       {"object", m_document.CreateObjectBlock()},
        {"actionobject", m_document.CreateActionObjectBlock()}, {"location", m_document.CreateLocationBlock()},
        {"condition", m_document.CreateConditionBlock()}, {"summator", m_document.CreateSummatorBlock()},
        {"message", m_document.CreateMessageBlock()},     {"memory", m_document.CreateMemoryBlock()},
        {"terminator", m_document.CreateTerminatorBlock()}, {"counter", m_document.CreateCounterBlock()},
        {"init", m_document.CreateInitBlock()},
    };
    // Which class each test recognises, in the order of the blocks above.
    const auto tests = std::vector<std::pair<const char*, CLogicBlock* (*)(CLogicBlock*)>>{
        {"action", [](CLogicBlock* p) -> CLogicBlock* { return Engine::DynamicCast<CLogicActionBlock>(p); }},
        {"object", [](CLogicBlock* p) -> CLogicBlock* { return Engine::DynamicCast<CLogicObjectBlock>(p); }},
        {"actionobject",
         [](CLogicBlock* p) -> CLogicBlock* { return Engine::DynamicCast<CLogicActionObjectBlock>(p); }},
        {"location", [](CLogicBlock* p) -> CLogicBlock* { return Engine::DynamicCast<CLogicLocationBlock>(p); }},
        {"condition", [](CLogicBlock* p) -> CLogicBlock* { return Engine::DynamicCast<CLogicConditionBlock>(p); }},
        {"summator", [](CLogicBlock* p) -> CLogicBlock* { return Engine::DynamicCast<CLogicSummatorBlock>(p); }},
        {"message", [](CLogicBlock* p) -> CLogicBlock* { return Engine::DynamicCast<CLogicMessageBlock>(p); }},
        {"memory", [](CLogicBlock* p) -> CLogicBlock* { return Engine::DynamicCast<CLogicMemoryBlock>(p); }},
        {"terminator",
         [](CLogicBlock* p) -> CLogicBlock* { return Engine::DynamicCast<CLogicTerminatorBlock>(p); }},
        {"counter", [](CLogicBlock* p) -> CLogicBlock* { return Engine::DynamicCast<CLogicCounterBlock>(p); }},
        {"init", [](CLogicBlock* p) -> CLogicBlock* { return Engine::DynamicCast<CLogicInitBlock>(p); }},
    };
    // The lambdas capture nothing and return the base pointer, so they all fit one function
    // pointer type and can share this loop.
    for (const auto& [pTestName, test] : tests) {
        EXPECT_EQ(test(nullptr), nullptr) << pTestName;
        for (const SCase& block : blocks) {
            // Compared as std::string because two const char pointers would compare addresses, not
            // text.
            const bool bSame = std::string(pTestName) == block.pName;
            EXPECT_EQ(test(block.pBlock), bSame ? block.pBlock : nullptr) << pTestName << " on " << block.pName;
        }
        // A link is of no block class.
        EXPECT_EQ(test(m_document.CreateBlockLink(blocks[0].pBlock)), nullptr) << pTestName;
    }
}

TEST_F(LogicGraph, ControllerClassesHangUnderTheRootControllerClass)
{
    EXPECT_EQ(CQuestLogicController::GetStaticType()->m_pPrimaryBase, nullptr);
    for (Engine::ClassTypeNode* pNode :
         {CQuestActionController::GetStaticType(), CQuestActionObjectController::GetStaticType(),
          CQuestConditionController::GetStaticType(), CQuestMemoryController::GetStaticType(),
          CQuestSummatorController::GetStaticType(), CQuestMessageController::GetStaticType(),
          CQuestTerminatorController::GetStaticType(), CQuestObject::GetStaticType(),
          CQuestLocationController::GetStaticType()}) {
        // The primary base must be the root itself, so a controller derived from another
        // controller would fail here.
        EXPECT_EQ(pNode->m_pPrimaryBase, CQuestLogicController::GetStaticType());
        EXPECT_EQ(pNode->m_pSecondaryBase, nullptr);
    }
}

TEST_F(LogicGraph, TheBaseSaveStoresNothingInEitherDirection)
{
    // One message block serves all three controllers, since the test looks only at what Serialize
    // moves and not at how a block is read.
    CLogicBlock* pBlock = Block(m_document.CreateMessageBlock(), "message");
    CQuestMessageController message(&m_game, pBlock);
    CQuestTerminatorController terminator(&m_game, pBlock);
    CQuestConditionController condition(&m_game, pBlock);
    for (CQuestLogicController* pController : std::vector<CQuestLogicController*>{&message, &terminator, &condition}) {
        CMemFile written;
        CArchive writer(&written, true);
        EXPECT_TRUE(pController->Serialize(writer));
        EXPECT_EQ(written.GetSize(), 0);
        // With no bytes to read, a Serialize that asked for even one would fail, so success shows
        // that loading is as empty as saving.
        CMemFile empty;
        CArchive reader(&empty, false);
        EXPECT_TRUE(pController->Serialize(reader));
    }
}
