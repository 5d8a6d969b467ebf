/*
 * Checks how controllers come into being for the blocks of a logic document and how they are found
 * and fired afterwards. CreateBlockControllers goes over the document, asks the game for quest
 * objects and locations, and puts the other controllers into the game's table, which maps a block
 * to its controller. Further tests cover the properties an action object block must have, lookup
 * in the table, a few small helpers, and the way from ExecuteActionBlock to the controller of the
 * target block.
 */
#include "engine/core/LocaleManager.h"
#include "game/logic/tests/ControllerFixture.h"
#include "sdk/logic/LogicObjects.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/PlaceBuilder.h"

using namespace LogicSDK;
using TestSupport::ErrorOf;

using ControllerCreation = ControllerFixture;

TEST_F(ControllerCreation, EveryBlockClassGetsItsControllerSummatorsInTheirOwnPass)
{
    // Made first on purpose: its controller is still expected last in the table, which shows that
    // summators are created after the other blocks.
    CLogicBlock* pSummator = Block(m_document.CreateSummatorBlock(), "summator");
    CLogicBlock* pAction = Block(m_document.CreateActionBlock(), "action");
    CLogicBlock* pObject = Block(m_document.CreateObjectBlock(), "object");
    CLogicBlock* pLocation = Block(m_document.CreateLocationBlock(), "location");
    CLogicBlock* pActionObject = Block(m_document.CreateActionObjectBlock(), "actionobject");
    // Both properties are required for this class of block; without them the creation below would
    // throw.
    TestSupport::SetFlags(pActionObject->m_properties, "ActionObjectFlags", 0);
    TestSupport::SetEnum(pActionObject->m_properties, "ActionObjectType", 2);
    CLogicBlock* pMemory = Block(m_document.CreateMemoryBlock(), "memory");
    TestSupport::SetInt(pMemory->m_properties, "MaxCounter", 4);
    CLogicBlock* pMessage = Block(m_document.CreateMessageBlock(), "message");
    CLogicBlock* pCondition = Block(m_document.CreateConditionBlock(), "condition");
    CLogicBlock* pTerminator = Block(m_document.CreateTerminatorBlock(), "terminator");
    CLogicBlock* pCounter = Block(m_document.CreateCounterBlock(), "counter");
    CLogicBlock* pInit = Block(m_document.CreateInitBlock(), "init");
    // Two inputs of the summator, one through a link of it.
    Link(pAction, 1, pSummator, 0);
    // The connector ends on a link of the summator and not on the block itself, yet it must count
    // as an input. Together with the one from the action this makes the needed count of 2 checked
    // below.
    Link(pMemory, 1, m_document.CreateBlockLink(pSummator), 0);

    CreateBlockControllers(m_game, m_document);

    // Object and location blocks go through the game's own creation calls, so they are missing
    // from the table's list below although FindControllerByBlock still finds them.
    EXPECT_EQ(m_game.m_calls, (CStrings{"CreateQuestObject object", "CreateLocationController location"}));
    struct SCase {
        CLogicBlock* pBlock;
        Engine::ClassTypeNode* pClass;
    };
    // The order matters, because the list is compared by index: it is the order in which the
    // blocks were made, with the summator moved to the end.
    const SCase controllers[] = {
        {pAction, CQuestActionController::GetStaticType()},
        {pActionObject, CQuestActionObjectController::GetStaticType()},
        {pMemory, CQuestMemoryController::GetStaticType()},
        {pMessage, CQuestMessageController::GetStaticType()},
        {pCondition, CQuestConditionController::GetStaticType()},
        {pTerminator, CQuestTerminatorController::GetStaticType()},
        {pSummator, CQuestSummatorController::GetStaticType()},
    };
    const std::vector<CQuestLogicController*>& list = m_game.GetControllerTable().GetControllers();
    // The loop indexes the expected array with the list's positions, so a difference in size has
    // to stop the test here.
    ASSERT_EQ(list.size(), std::size(controllers));
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(controllers[i].pBlock->m_sName.CStr());
        EXPECT_EQ(list[i]->GetType(), controllers[i].pClass);
        EXPECT_EQ(m_game.FindControllerByBlock(controllers[i].pBlock), list[i]);
        EXPECT_EQ(list[i]->GetGame(), &m_game);
    }
    EXPECT_TRUE(m_game.GetControllerTable().IsSorted());
    EXPECT_EQ(Engine::DynamicCast<CQuestObject>(m_game.FindControllerByBlock(pObject)),
              m_game.GetChapter().GetQuestObjects()[0]);
    EXPECT_EQ(Engine::DynamicCast<CQuestLocationController>(m_game.FindControllerByBlock(pLocation)),
              m_game.GetChapter().GetLocations()[0]);
    EXPECT_EQ(ControllerOf<CQuestMemoryController>(pMemory)->GetMaxCounter(), 4);
    EXPECT_EQ(ControllerOf<CQuestSummatorController>(pSummator)->GetNeeded(), 2);
    EXPECT_EQ(ControllerOf<CQuestActionController>(pAction)->GetBlock(), pAction);
    EXPECT_EQ(ControllerOf<CQuestActionObjectController>(pActionObject)->GetBlock(), pActionObject);

    // Blocks without a controller are not found, nor are blocks of another document.
    CLogicDocument other;
    CLogicBlock* pStranger = TestSupport::AddBlock(other, TestSupport::AddLayer(other), other.CreateActionBlock(), "x");
    // The cast gives the null entry the same type as the others; a bare nullptr would keep the
    // list's element type from being deduced.
    for (const CLogicBlock* pBlock : {pCounter, pInit, pStranger, static_cast<CLogicBlock*>(nullptr)})
        EXPECT_EQ(m_game.FindControllerByBlock(pBlock), nullptr);
}

TEST_F(ControllerCreation, AnActionObjectBlockMustNameItsFlagsThenItsType)
{
    struct SCase {
        bool bFlags;
        bool bType;
        std::string error;
    };
    // With both properties missing only the flags are reported, so they are checked before the
    // type. The block's name is part of the text.
    const SCase cases[] = {
        {false, false, "'ActionObjectFlags' not specified for action object block 'puzzle'"},
        {false, true, "'ActionObjectFlags' not specified for action object block 'puzzle'"},
        {true, false, "'ActionObjectType' not specified for action object block 'puzzle'"},
        {true, true, ""},
    };
    for (const SCase& c : cases) {
        // Game and document are new for each case, so neither blocks nor controllers of an earlier
        // row take part.
        TestSupport::CRecordingPartGame game;
        CLogicDocument document;
        CLogicBlock* pBlock = TestSupport::AddBlock(document, TestSupport::AddLayer(document),
                                                    document.CreateActionObjectBlock(), "puzzle");
        if (c.bFlags)
            TestSupport::SetFlags(pBlock->m_properties, "ActionObjectFlags", 1);
        if (c.bType)
            TestSupport::SetEnum(pBlock->m_properties, "ActionObjectType", 4);
        EXPECT_EQ(ErrorOf([&] { CreateBlockControllers(game, document); }), c.error);
    }
}

TEST_F(ControllerCreation, TheTableFindsByAddressWhateverTheOrderOfRegistration)
{
    CQuestControllerTable table;
    std::vector<CLogicBlock*> blocks;
    std::vector<CQuestTerminatorController*> controllers;
    for (int i = 0; i < 40; ++i) {
        blocks.push_back(m_document.CreateTerminatorBlock());
        // Create only makes the controller in the table's arena; it cannot be found by its block
        // until Register is called. The test keeps both pointers so that it can register them in
        // another order.
        controllers.push_back(table.Create<CQuestTerminatorController>(&m_game, blocks.back()));
    }
    // Registered in a scrambled order; found even before an explicit sort.
    for (int i = 0; i < 40; ++i) {
        // As 17 and 40 share no factor, the index takes each value from 0 to 39 exactly once: 0,
        // 17, 34, then 51 % 40 = 11, and so on.
        const size_t n = static_cast<size_t>((i * 17) % 40);
        table.Register(blocks[n], controllers[n]);
    }
    // Registering only appends, and the first lookup brings the table into order, which is why the
    // same check gives the opposite answer after the loop.
    EXPECT_FALSE(table.IsSorted());
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(table.Find(blocks[i]), controllers[i]);
    EXPECT_TRUE(table.IsSorted());
    // This block was never registered, so the lookup gives null rather than a neighbour in the
    // sorted table.
    EXPECT_EQ(table.Find(m_document.CreateTerminatorBlock()), nullptr);
    EXPECT_EQ(table.GetArena().GetBlockSize(), 32764u);
    EXPECT_TRUE(table.GetArena().Owns(controllers[0]));
}

TEST(LogicHelpers, LayersLocaleStringsChangedValuesAndPairs)
{
    TestSupport::CPlaceBuilder place;
    PlaceSDK::CPlaceLayer* pNamed = place.File()->CreateLayer(place.Document());
    pNamed->SetName("front");
    place.File()->AddLayer(place.Document(), pNamed, -1);
    EXPECT_EQ(FindPlaceLayer("front", *place.File())->GetLayer(), pNamed);
    // Upper and lower case make no difference when a layer is looked up by name.
    EXPECT_EQ(FindPlaceLayer("FRONT", *place.File())->GetLayer(), pNamed);
    EXPECT_EQ(FindPlaceLayer("", *place.File())->GetLayer(), place.Layer());
    EXPECT_EQ(FindPlaceLayer("back", *place.File()), nullptr);

    TestSupport::CRecordingPartGame game;
    game.SetLocaleStrings({{"HELLO", "Hello"}, {"BLANK", ""}});
    const Engine::CLocaleManager& locale = game.GetLocaleManager();
    EXPECT_TRUE(HasLocaleString("HELLO", locale));
    EXPECT_TRUE(HasLocaleString("BLANK", locale));
    EXPECT_FALSE(HasLocaleString("MISSING", locale));
    EXPECT_FALSE(HasLocaleString("", locale));

    CChangingValue<int> value{5, 3};
    // The pair is the current value and the previous one. Taking it also makes the previous value
    // catch up, so a second take gives 5 and 5, and after Change(7) the pair is 7 and 5.
    EXPECT_EQ(TakeChangedValue(value), (std::pair<int, int>{5, 3}));
    EXPECT_EQ(TakeChangedValue(value), (std::pair<int, int>{5, 5}));
    value.Change(7);
    EXPECT_EQ(TakeChangedValue(value), (std::pair<int, int>{7, 5}));

    std::vector<std::pair<std::string, int>> pairs{{"a", 1}, {"b", 2}, {"c", 1}, {"d", 3}};
    // The key is the second member of the pair, and only the first match goes: {"a", 1} is
    // removed, {"c", 1} stays, and the rest keep their order.
    EXPECT_TRUE(RemovePairByKey(pairs, 1));
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, int>>{{"b", 2}, {"c", 1}, {"d", 3}}));
    // No pair has 9, so the result is false and the three remaining pairs are untouched.
    EXPECT_FALSE(RemovePairByKey(pairs, 9));
    EXPECT_EQ(pairs.size(), 3u);
}

namespace {

// Keeps the activations it gets.
class CActivationRecorder final : public CQuestLogicController {
public:
    using CQuestLogicController::CQuestLogicController;
    // Stores a copy, so the test can still look at the activation after the call that delivered it
    // has returned.
    void Activate(const CLogicActivation& activation) override { m_activations.push_back(activation); }
    std::vector<CLogicActivation> m_activations;
};

}  // namespace

TEST_F(ControllerCreation, TheGamePartFiresAConnectorIntoTheControllerOfItsTargetsMaster)
{
    CLogicBlock* pSource = Block(m_document.CreateMemoryBlock(), "memory");
    CLogicBlock* pTarget = Block(m_document.CreateActionBlock(), "action");
    CLogicBlock* pLone = Block(m_document.CreateActionBlock(), "lone");
    auto* pRecorder = m_game.GetControllerTable().Create<CActivationRecorder>(&m_game);
    // Registered for the action block itself and not for the link made next, so the recorder is
    // reached only if the link is resolved to its master.
    m_game.GetControllerTable().Register(pTarget, pRecorder);
    CLogicConnector* pToLink = Link(pSource, 1, m_document.CreateBlockLink(pTarget));
    TestSupport::SetFloat(pToLink->m_properties, "FadeTime", 0.75f);
    m_game.m_bFire = true;

    // The arguments come back through the activation's getters: the first true as initial, the
    // next false as not interactive, the second true as part put, then 3.0 as now and 4.0 as step.
    // The fade time is not an argument; it comes from the connector's FadeTime property.
    m_game.ExecuteActionBlock(pToLink, true, -1, false, true, false, 3.0, 4.0);
    ASSERT_EQ(pRecorder->m_activations.size(), 1u);
    const CLogicActivation& activation = pRecorder->m_activations[0];
    // The activation keeps the connector that was fired, even though its controller was found
    // through the link's master.
    EXPECT_EQ(activation.GetConnector(), pToLink);
    EXPECT_EQ(activation.GetFadeTime(), 0.75f);
    EXPECT_EQ(activation.GetNow(), 3.0);
    EXPECT_EQ(activation.GetStep(), 4.0);
    EXPECT_TRUE(activation.IsInitial());
    EXPECT_FALSE(activation.IsInteractive());
    EXPECT_TRUE(activation.IsPartPut());
    EXPECT_FALSE(activation.IsForcedRun() || activation.IsQueuedInteractive());

    // A target without controller is left alone.
    m_game.ExecuteActionBlock(Link(pSource, 1, pLone), false, -1, true, false, false, 0.0, 0.0);
    // This connector has no FadeTime set, and the activation is expected to report 0 for it.
    m_game.ExecuteActionBlock(Link(pSource, 2, pTarget), false, -1, true, false, false, 0.0, 0.0);
    // One activation from the first firing and one from the last; the firing at the lone block in
    // between adds none.
    ASSERT_EQ(pRecorder->m_activations.size(), 2u);
    EXPECT_EQ(pRecorder->m_activations[1].GetFadeTime(), 0.0f);
}
