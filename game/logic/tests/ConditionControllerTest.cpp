/*
 * Checks how a condition block chooses between its two output lists. The fixture builds one
 * condition block with a "yes" and a "no" action behind it; the tests hang connectors to object
 * blocks on list 3 and give them flags and an operation. An activation reads the block operation,
 * walks those connectors, compares the state of the quest objects behind them, and fires list 1 or
 * list 2. Branch turns the resulting calls back into "yes" or "no". The properties are read at
 * activation, so a test can change them between two calls of Branch.
 */
#include "game/logic/tests/ControllerFixture.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/PlaceBuilder.h"

using namespace LogicSDK;
using TestSupport::ErrorOf;

namespace {

// The two values are separate bits, so a property can hold both: kAnd | kOr is 3, which one of the
// cases below uses.
constexpr int32_t kAnd = 1;
constexpr int32_t kOr = 2;

// A condition block firing "yes" (list 1) or "no" (list 2), reached from an init block.
class ConditionController : public ControllerFixture {
protected:
    // The base fixture is built first, so m_document is ready for use here. The blocks are made
    // once, and the tests only add to them or change their properties.
    ConditionController()
    {
        m_pCondition = Block(m_document.CreateConditionBlock(), "cond");
        Link(m_pCondition, 1, Block(m_document.CreateActionBlock(), "yes"));
        Link(m_pCondition, 2, Block(m_document.CreateActionBlock(), "no"));
        m_pInput = Link(Block(m_document.CreateInitBlock(), "init"), 0, m_pCondition);
    }
    // A tested object block with its quest object on a place object of its own.
    CQuestObject* TestedObject(const char* pName, int32_t nFlags, int32_t nOperation, bool bActive, bool bHidden,
                               bool bDone)
    {
        CLogicBlock* pObject = Block(m_document.CreateObjectBlock(), pName);
        CLogicConnector* pTest = Link(m_pCondition, 3, pObject);
        TestSupport::SetFlags(pTest->m_properties, "ConditionConnectorFlags", static_cast<uint32_t>(nFlags));
        TestSupport::SetEnum(pTest->m_properties, "ConditionConnectorOperation", nOperation);
        // The place object has to exist before FindObject looks it up by the same name two steps
        // further on.
        m_place.Object(pName);
        CQuestObject* pQuest = m_game.CreateQuestObject(pObject);
        pQuest->BindPlaceObject(m_place.File()->FindObject(*m_place.Layer(), pName));
        // The hidden state belongs to the place object, while active and done belong to the quest
        // object. The flag can therefore be set only after the binding.
        pQuest->GetPlaceObject()->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, bHidden);
        pQuest->SetActive(bActive);
        if (bDone)
            pQuest->MarkDone();
        return pQuest;
    }
    void SetBlockOperation(int32_t nOperation)
    {
        TestSupport::SetEnum(m_pCondition->m_properties, "ConditionBlockOperation", nOperation);
    }
    // The branch taken: "yes", "no", or the calls when they are not one firing.
    std::string Branch()
    {
        // A new controller for each call keeps the result dependent only on the block's present
        // properties and the state of the objects.
        CQuestConditionController condition(&m_game, m_pCondition);
        const CStrings calls = Calls(condition, Activation(m_pInput));
        if (calls == CStrings{"Execute cond>yes 0 -1 1 0 0 1.5 2.5"})
            return "yes";
        if (calls == CStrings{"Execute cond>no 0 -1 1 0 0 1.5 2.5"})
            return "no";
        // Any other outcome, such as both lists firing, is returned as the joined calls, so that a
        // failed comparison shows what really happened.
        std::string text;
        for (const std::string& call : calls)
            text += call + "; ";
        return text;
    }

    CLogicBlock* m_pCondition;
    // The connector from the init block that the activations carry as their source of firing.
    CLogicConnector* m_pInput;
    TestSupport::CPlaceBuilder m_place;
};

}  // namespace

TEST_F(ConditionController, WithoutTestsAndFiresTheTrueListOrTheFalseOne)
{
    struct SCase {
        int32_t nOperation;
        bool bInitial;
        bool bInteractive;
        CStrings calls;
    };
    // With no test connectors AND holds and OR does not, and operation 0 takes the false list as
    // well. In the call text the first number follows bInitial and the third bInteractive: the
    // first row gives 1 and 0, the second 0 and 1.
    const SCase cases[] = {
        {kAnd, true, false, {"Execute cond>yes 1 -1 0 0 0 1.5 2.5"}},
        {kAnd, false, true, {"Execute cond>yes 0 -1 1 0 0 1.5 2.5"}},
        {kOr, false, true, {"Execute cond>no 0 -1 1 0 0 1.5 2.5"}},
        {0, true, true, {"Execute cond>no 1 -1 1 0 0 1.5 2.5"}},
    };
    // A second connector on each list fires after the first.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nOperation);
        SetBlockOperation(c.nOperation);
        CQuestConditionController condition(&m_game, m_pCondition);
        EXPECT_EQ(Calls(condition, Activation(m_pInput, c.bInitial, c.bInteractive)), c.calls);
        EXPECT_EQ(m_pCondition->m_nFlags & CQuestLogicController::kReachedFlag, CQuestLogicController::kReachedFlag);
    }
    // Added only after the table, because the rows above expect a single firing.
    Link(m_pCondition, 1, Block(m_document.CreateMessageBlock(), "yes2"));
    SetBlockOperation(kAnd);
    CQuestConditionController condition(&m_game, m_pCondition);
    EXPECT_EQ(Calls(condition, Activation(m_pInput)),
              (CStrings{"Execute cond>yes 0 -1 1 0 0 1.5 2.5", "Execute cond>yes2 0 -1 1 0 0 1.5 2.5"}));
}

TEST_F(ConditionController, ATestConnectorHoldsByItsFlagsOperationAndTheObjectsState)
{
    struct SCase {
        int32_t nFlags;
        int32_t nOperation;
        bool bActive;
        bool bHidden;
        bool bDone;
        bool bHolds;
    };
    // The flags come in pairs: 0x01 active and 0x02 inactive, 0x04 visible and 0x08 hidden, 0x10
    // done and 0x20 not done. A pair with both bits set fails even under OR, where one half would
    // match. For 0x01 | 0x08 on an active, visible object OR would hold and AND would not, so the
    // expected false shows that AND is used.
    const SCase cases[] = {
        // Nothing tested never holds.
        {0, kAnd, true, false, false, false},
        {0, kOr, true, false, true, false},
        // Both bits of a group never hold.
        {0x01 | 0x02, kAnd, true, false, false, false},
        {0x01 | 0x02, kOr, false, false, false, false},
        {0x04 | 0x08, kOr, true, true, false, false},
        {0x10 | 0x20, kAnd, true, false, true, false},
        // Active and visible: AND wants both, OR either.
        {0x01 | 0x04, kAnd, true, false, false, true},
        {0x01 | 0x04, kAnd, true, true, false, false},
        {0x01 | 0x04, kAnd, false, false, false, false},
        {0x01 | 0x04, kOr, true, true, false, true},
        {0x01 | 0x04, kOr, false, false, false, true},
        {0x01 | 0x04, kOr, false, true, false, false},
        // Single tests.
        {0x02, kAnd, false, false, false, true},
        {0x02, kAnd, true, false, false, false},
        {0x08, kAnd, true, true, false, true},
        {0x10, kAnd, true, false, true, true},
        {0x20, kAnd, true, false, true, false},
        {0x20, kAnd, true, false, false, true},
        // AND wins when both operation bits are set; neither makes the connector fail.
        {0x01 | 0x08, kAnd | kOr, true, false, false, false},
        {0x01, 0, true, false, false, false},
        {0x01, 4, true, false, false, false},
    };
    int nCase = 0;
    for (const SCase& c : cases) {
        // The trace number counts from 0 but the object name from 1, since the increment happens
        // here: trace 0 belongs to "object1".
        SCOPED_TRACE(nCase++);
        // Each case alone: one test connector to one object, under AND and under OR.
        TestedObject(("object" + std::to_string(nCase)).c_str(), c.nFlags, c.nOperation, c.bActive, c.bHidden,
                     c.bDone);
        SetBlockOperation(kAnd);
        // With a single connector AND and OR must agree, so the answer shows whether the connector
        // itself holds and not how the block combines several.
        EXPECT_EQ(Branch(), c.bHolds ? "yes" : "no");
        SetBlockOperation(kOr);
        EXPECT_EQ(Branch(), c.bHolds ? "yes" : "no");
        // Only the connector goes; the object block stays in the document, which is why each case
        // uses a new name.
        m_document.DeleteConnector(m_pCondition->GetList(3)->m_outputs[0]);
    }
}

TEST_F(ConditionController, AndNeedsEveryConnectorOrOneAndEachStopsAtTheDecidingOne)
{
    struct SCase {
        int32_t nBlockOperation;
        bool bFirstHolds;
        bool bSecondHolds;
        std::string branch;
    };
    const SCase cases[] = {
        {kAnd, true, true, "yes"}, {kAnd, true, false, "no"}, {kAnd, false, true, "no"},
        {kOr, false, true, "yes"}, {kOr, true, false, "yes"}, {kOr, false, false, "no"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.branch);
        TestedObject("first", 0x01, kAnd, c.bFirstHolds, false, false);
        TestedObject("second", 0x01, kAnd, c.bSecondHolds, false, false);
        SetBlockOperation(c.nBlockOperation);
        EXPECT_EQ(Branch(), c.branch);
        // Deleting shortens the list, so the loop keeps taking the first entry until none is left.
        while (!m_pCondition->GetList(3)->m_outputs.empty())
            m_document.DeleteConnector(m_pCondition->GetList(3)->m_outputs[0]);
    }

    // The deciding connector ends the walk: a later one without its properties is never read.
    CQuestObject* pHolds = TestedObject("holds", 0x01, kAnd, true, false, false);
    // This connector has no condition flags, and reading it would throw. Getting a branch at all
    // therefore proves that the walk ended before it.
    Link(m_pCondition, 3, Block(m_document.CreateObjectBlock(), "bare"));
    SetBlockOperation(kOr);
    EXPECT_EQ(Branch(), "yes");
    // A connector that deactivates the object reaches it.
    pHolds->Activate(Activation(TestSupport::Wire(m_document, Block(m_document.CreateActionBlock(), "off"), 1,
                                                  pHolds->GetObjectBlock(), 0, CQuestObject::kFlagDeactivate)));
    // The object is now inactive, so the first connector fails its 0x01 test. Under AND that
    // decides the result, and the bare connector is again not reached.
    SetBlockOperation(kAnd);
    EXPECT_EQ(Branch(), "no");
}

TEST_F(ConditionController, ATestOfABlockWithoutQuestObjectDoesNotHold)
{
    // To an object block that got no quest object, and to an action block.
    CLogicConnector* pToBare = Link(m_pCondition, 3, Block(m_document.CreateObjectBlock(), "bare"));
    CLogicBlock* pAction = Block(m_document.CreateActionBlock(), "act");
    CLogicConnector* pToAction = Link(m_pCondition, 3, pAction);
    // Here a lookup does find a controller, but it is not a quest object. This is a different case
    // from the bare block, which has no controller.
    auto* pActionController = m_game.GetControllerTable().Create<CQuestActionController>(&m_game);
    pActionController->ReadBlockParams(pAction);
    m_game.GetControllerTable().Register(pAction, pActionController);
    for (CLogicConnector* pTest : {pToBare, pToAction}) {
        // Flags asking for a state every quest object has one way or the other.
        TestSupport::SetFlags(pTest->m_properties, "ConditionConnectorFlags", 0x20 | 0x01);
        TestSupport::SetEnum(pTest->m_properties, "ConditionConnectorOperation", kOr);
    }
    // OR goes on past a connector that fails, so this run covers both targets. Under AND the first
    // failure already settles the answer.
    SetBlockOperation(kOr);
    EXPECT_EQ(Branch(), "no");
    SetBlockOperation(kAnd);
    EXPECT_EQ(Branch(), "no");
}

TEST_F(ConditionController, MissingPropertiesThrowTheirTexts)
{
    // Built before any property is set: construction needs none of them, only Activate does. The
    // same controller then serves for all steps.
    CQuestConditionController condition(&m_game, m_pCondition);
    // The block operation is read before anything else, also without test connectors.
    EXPECT_EQ(ErrorOf([&] { condition.Activate(Activation(m_pInput)); }),
              "'ConditionBlockOperation' not specified for connector from condition block");
    // From here each step adds the property that was just reported, which brings the next one to
    // light. That fixes the order of reading: block operation, connector flags, connector
    // operation.
    SetBlockOperation(kAnd);
    CLogicConnector* pTest = Link(m_pCondition, 3, Block(m_document.CreateObjectBlock(), "object"));
    EXPECT_EQ(ErrorOf([&] { condition.Activate(Activation(m_pInput)); }),
              "'ConditionConnectorFlags' not specified for connector from condition connector");
    TestSupport::SetFlags(pTest->m_properties, "ConditionConnectorFlags", 0x01);
    EXPECT_EQ(ErrorOf([&] { condition.Activate(Activation(m_pInput)); }),
              "'ConditionConnectorOperation' not specified for connector from condition block");
    TestSupport::SetEnum(pTest->m_properties, "ConditionConnectorOperation", kAnd);
    // The target block has no quest object, which only makes the test fail to hold; it is no
    // error.
    EXPECT_EQ(ErrorOf([&] { condition.Activate(Activation(m_pInput)); }), "");
}
