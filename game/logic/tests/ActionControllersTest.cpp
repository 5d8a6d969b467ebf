/*
 * Checks how the controllers of action blocks and action object blocks turn block properties and
 * connector flags into state and into calls on the game. The tests walk tables of cases: a case
 * fills the properties of a block, lets a new controller read them with ReadBlockParams, and in
 * most tests then activates the controller with a connector. The results are the controller's
 * getters and the call texts that Calls returns. Blocks and connectors pile up in the shared
 * document during a test, but the controller is new for each case, so no flag carries over from
 * the row before.
 */
#include "game/logic/tests/ControllerFixture.h"
#include "sdk/logic/LogicObjects.h"

using namespace LogicSDK;

using ActionControllers = ControllerFixture;

TEST_F(ActionControllers, ActionReadsItsSceneAndFlagsFromTheBlock)
{
    struct SCase {
        const char* pName;
        // A plain function pointer is enough here because the lambdas in the table capture nothing
        // and so convert to it.
        void (*set)(PlaceSDK::CPlaceCustomProperties&);
        bool bHasScene;
        bool bWait;
        bool bForward;
        bool bEndless;
        bool bCount;
        bool bZoom;
    };
    // The first row gives the defaults: with no property set the action waits for other scenes,
    // and it plays forward only once a scene is named. The "scene" row shows this, since it sets
    // no direction and still expects forward.
    const SCase cases[] = {
        {"none", [](PlaceSDK::CPlaceCustomProperties&) {}, false, true, false, false, false, false},
        {"dont wait", [](PlaceSDK::CPlaceCustomProperties& p) { TestSupport::SetBool(p, "SceneDontWaitForOtherScenes", true); },
         false, false, false, false, false, false},
        {"wait", [](PlaceSDK::CPlaceCustomProperties& p) { TestSupport::SetBool(p, "SceneDontWaitForOtherScenes", false); },
         false, true, false, false, false, false},
        {"scene", [](PlaceSDK::CPlaceCustomProperties& p) { TestSupport::SetSceneInterval(p, "Scene", "a.place", "s", "i"); },
         true, true, true, false, false, false},
        {"scene backwards endless",
         [](PlaceSDK::CPlaceCustomProperties& p) {
             TestSupport::SetSceneInterval(p, "Scene", "a.place", "s", "i");
             TestSupport::SetBool(p, "ScenePlayForward", false);
             TestSupport::SetBool(p, "SceneEndless", true);
         },
         true, true, false, true, false, false},
        {"quest and zoom",
         [](PlaceSDK::CPlaceCustomProperties& p) {
             TestSupport::SetBool(p, "CountThisQuest", true);
             TestSupport::SetBool(p, "ZoomOutOnScene", true);
             // Play direction without a scene is not read.
             TestSupport::SetBool(p, "SceneEndless", true);
         },
         false, true, false, false, true, true},
    };
    // The scene name is expected to come from the game and not from the interval in the block: the
    // rows set "a.place", "s" and "i", yet the name read back is "intro". It has to be set before
    // ReadBlockParams runs.
    m_game.m_sceneName = "intro";
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        CLogicBlock* pBlock = Block(m_document.CreateActionBlock(), c.pName);
        c.set(pBlock->m_properties);
        CQuestActionController action(&m_game);
        action.ReadBlockParams(pBlock);
        EXPECT_EQ(action.GetBlock(), pBlock);
        EXPECT_EQ(action.HasScene(), c.bHasScene);
        EXPECT_STREQ(action.GetSceneName().CStr(), c.bHasScene ? "intro" : "");
        EXPECT_EQ(action.WaitsForOtherScenes(), c.bWait);
        EXPECT_EQ(action.PlaysSceneForward(), c.bForward);
        EXPECT_EQ(action.IsSceneEndless(), c.bEndless);
        EXPECT_EQ(action.CountsThisQuest(), c.bCount);
        EXPECT_EQ(action.ZoomsOutOnScene(), c.bZoom);
    }
}

TEST_F(ActionControllers, ActionTakesHintFlagsFromTheFiringConnector)
{
    CLogicBlock* pSource = Block(m_document.CreateMemoryBlock(), "memory");
    CLogicBlock* pBlock = Block(m_document.CreateActionBlock(), "action");
    struct SCase {
        int32_t nFlags;
        int nCanForceHint;  // -1: no property
        bool bBlockedBefore;
        bool bBlocked;
        bool bCanForceHint;
    };
    // Bit 0x4000 blocks the hints and 0x8000 unblocks them. With 0xC000 both are set and the hints
    // end up unblocked, while 0 keeps what stood before, as the row that starts blocked shows.
    // Without the CanForceHint property the answer is true; only an explicit false turns it off.
    const SCase cases[] = {
        {0, -1, false, false, true},     {0x4000, -1, false, true, true}, {0x8000, -1, true, false, true},
        {0xC000, -1, false, false, true}, {0, -1, true, true, true},      {0, 0, false, false, false},
        {0x4000, 1, false, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nFlags);
        CLogicConnector* pConnector = Link(pSource, 1, pBlock);
        // For 0 the test does not write the property at all, so these rows also cover a connector
        // on which no flags were set.
        if (c.nFlags != 0)
            TestSupport::SetFlags(pConnector->m_properties, "ConnectorFlags", static_cast<uint32_t>(c.nFlags));
        if (c.nCanForceHint >= 0)
            TestSupport::SetBool(pConnector->m_properties, "CanForceHint", c.nCanForceHint != 0);
        CQuestActionController action(&m_game);
        action.ReadBlockParams(pBlock);
        if (c.bBlockedBefore) {
            // An earlier connector blocked the hints.
            CLogicConnector* pBlocking = Link(pSource, 1, pBlock);
            TestSupport::SetFlags(pBlocking->m_properties, "ConnectorFlags", 0x4000);
            // This runs on the same controller as the activation under test, because the block
            // state lives in the controller and must carry over from one connector to the next.
            action.Activate(Activation(pBlocking));
        }
        // Activating an action changes only its hint state here: no call on the game is expected,
        // whatever the flags.
        EXPECT_TRUE(Calls(action, Activation(pConnector)).empty());
        EXPECT_EQ(action.IsHintBlocked(), c.bBlocked);
        EXPECT_EQ(action.CanForceHint(), c.bCanForceHint);
        // The game part marks an action reached, not its controller.
        EXPECT_EQ(pBlock->m_nFlags & CQuestLogicController::kReachedFlag, 0);
    }
}

TEST_F(ActionControllers, ActionObjectReadsItsTypeAndFlags)
{
    struct SCase {
        int32_t nType;
        uint32_t nFlags;
        bool bTypeOne;
        bool bLogicObject;
        bool bFlag1;
        bool bFlag2;
    };
    // Types 5 and 1 both count as type one, 4 is the logic object, and 2 and 0 are neither. Of the
    // flags, bit 1 gives the first object flag and bit 2 the second, so 3 gives both and 4 gives
    // none.
    const SCase cases[] = {
        {5, 0, true, false, false, false}, {4, 1, false, true, true, false}, {2, 2, false, false, false, true},
        {1, 3, true, false, true, true},   {0, 4, false, false, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nType);
        CLogicBlock* pBlock = Block(m_document.CreateActionObjectBlock(), "object");
        TestSupport::SetFlags(pBlock->m_properties, "ActionObjectFlags", c.nFlags);
        TestSupport::SetEnum(pBlock->m_properties, "ActionObjectType", c.nType);
        // PictureHidden and CountThisQuest get the same values as the expected flag bits, so one
        // column serves for both the flag getter and the property getter below.
        TestSupport::SetBool(pBlock->m_properties, "PictureHidden", c.bFlag1);
        TestSupport::SetBool(pBlock->m_properties, "CountThisQuest", c.bFlag2);
        CQuestActionObjectController object(&m_game);
        object.ReadBlockParams(pBlock);
        EXPECT_EQ(object.IsTypeOne(), c.bTypeOne);
        EXPECT_EQ(object.IsLogicObject(), c.bLogicObject);
        EXPECT_EQ(object.HasObjectFlag1(), c.bFlag1);
        EXPECT_EQ(object.HasObjectFlag2(), c.bFlag2);
        EXPECT_EQ(object.IsPictureHidden(), c.bFlag1);
        EXPECT_EQ(object.CountsThisQuest(), c.bFlag2);
    }
}

TEST_F(ActionControllers, ActionObjectOpensPuzzlesMiniGamesAndHiddenObjectScenes)
{
    CLogicBlock* pSource = Block(m_document.CreateMemoryBlock(), "memory");
    enum EKind { kPuzzle, kMiniGame, kScene };
    struct SCase {
        const char* pName;
        EKind kind;
        uint32_t nFlags;
        bool bInteractive;
        int nDisableZoom;  // -1: no property
        CStrings calls;
    };
    // Connector bit 0x2 turns creating a puzzle into skipping it. A mini-game starts only with
    // 0x2000 and an interactive activation; otherwise nothing is called. A hidden object scene
    // opens in both cases and passes the connector flags on in decimal, so 0x800 shows up as 2048.
    const SCase cases[] = {
        {"puzzle", kPuzzle, 0, true, -1, {"CreateQuestLogicObject puzzle"}},
        {"puzzle skipped", kPuzzle, 0x2, true, -1, {"SkipLogicObject 1.5 2.5"}},
        {"mini-game without flag", kMiniGame, 0, true, -1, {}},
        {"mini-game at chapter start", kMiniGame, 0x2000, false, 1, {}},
        {"mini-game", kMiniGame, 0x2000, true, -1,
         {"StartMiniGame mini-game 0", "ActivateState 1.5 2.5"}},
        {"mini-game without zoom", kMiniGame, 0x2002, true, 1,
         {"StartMiniGame mini-game without zoom 1", "ActivateState 1.5 2.5"}},
        {"scene", kScene, 0x800, true, -1, {"OpenHiddenObjectScene 2048 scene 1.5 2.5"}},
        {"scene at chapter start", kScene, 0x2, false, -1, {"OpenHiddenObjectScene 2 scene at chapter start 1.5 2.5"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        CLogicBlock* pBlock = Block(m_document.CreateActionObjectBlock(), c.pName);
        TestSupport::SetFlags(pBlock->m_properties, "ActionObjectFlags", 0);
        // Type 2 serves both remaining kinds. What tells a mini-game from a scene is the
        // MiniGameClass property set below, so a scene row must leave it out.
        TestSupport::SetEnum(pBlock->m_properties, "ActionObjectType", c.kind == kPuzzle ? 4 : 2);
        if (c.kind == kMiniGame)
            TestSupport::SetString(pBlock->m_properties, "MiniGameClass", "CMiniGameJigsaw");
        CLogicConnector* pConnector = Link(pSource, 1, pBlock);
        TestSupport::SetFlags(pConnector->m_properties, "ConnectorFlags", c.nFlags);
        if (c.nDisableZoom >= 0)
            TestSupport::SetBool(pConnector->m_properties, "MiniGameDisableZoomIn", c.nDisableZoom != 0);
        CQuestActionObjectController object(&m_game);
        object.ReadBlockParams(pBlock);
        EXPECT_EQ(Calls(object, Activation(pConnector, false, c.bInteractive)), c.calls);
        // The block is marked reached even in the rows that expect no calls, such as the mini-game
        // without its flag.
        EXPECT_EQ(pBlock->m_nFlags & CQuestLogicController::kReachedFlag, CQuestLogicController::kReachedFlag);
    }
}

TEST_F(ActionControllers, ConnectorFlagsSetAndClearTheObjectFlags)
{
    CLogicBlock* pSource = Block(m_document.CreateMemoryBlock(), "memory");
    CLogicBlock* pBlock = Block(m_document.CreateActionObjectBlock(), "scene");
    // Zero here makes both object flags start out false, so that only connectors can raise them in
    // this test.
    TestSupport::SetFlags(pBlock->m_properties, "ActionObjectFlags", 0);
    TestSupport::SetEnum(pBlock->m_properties, "ActionObjectType", 2);
    struct SCase {
        uint32_t nFlags;
        bool bFlag1Before;
        bool bFlag2Before;
        bool bFlag1;
        bool bFlag2;
    };
    // Bits 0x200 and 0x400 set and clear the first flag, 0x800 and 0x1000 do the same for the
    // second. Clearing wins when a pair comes together: 0x600 leaves the first flag false, and
    // 0x1800 turns the second from true to false. With 0 both flags stay as they were.
    const SCase cases[] = {
        {0x200, false, false, true, false}, {0x400, true, true, false, true},  {0x800, false, false, false, true},
        {0x1000, true, true, true, false},  {0x600, false, false, false, false}, {0x1800, true, true, true, false},
        {0, true, false, true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nFlags);
        CLogicConnector* pConnector = Link(pSource, 1, pBlock);
        TestSupport::SetFlags(pConnector->m_properties, "ConnectorFlags", c.nFlags);
        CQuestActionObjectController object(&m_game);
        object.ReadBlockParams(pBlock);
        // An earlier connector set the flags that stand before.
        const uint32_t nBefore = (c.bFlag1Before ? 0x200u : 0u) | (c.bFlag2Before ? 0x800u : 0u);
        if (nBefore != 0) {
            CLogicConnector* pEarlier = Link(pSource, 1, pBlock);
            TestSupport::SetFlags(pEarlier->m_properties, "ConnectorFlags", nBefore);
            // The starting state is reached through the set bits themselves: for two true flags
            // nBefore is 0x200 | 0x800 = 0xA00.
            object.Activate(Activation(pEarlier));
        }
        // Asserted first, because the checks after the second activation mean nothing if the
        // starting state is wrong.
        ASSERT_EQ(object.HasObjectFlag1(), c.bFlag1Before);
        ASSERT_EQ(object.HasObjectFlag2(), c.bFlag2Before);
        object.Activate(Activation(pConnector));
        EXPECT_EQ(object.HasObjectFlag1(), c.bFlag1);
        EXPECT_EQ(object.HasObjectFlag2(), c.bFlag2);
    }
}
