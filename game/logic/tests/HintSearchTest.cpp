/*
 * Runs the hint search and its single passes over small chapter graphs, and checks both the answer
 * and the entries left in the list. Most tests lay out blocks and links first, then make the
 * controllers, then place, carry or activate objects, and search last, since placing and
 * activating work on controllers. Search starts from an empty list, while the passes are called on
 * a list the tests clear themselves. Expected entries are lines of kind, priority, object, data
 * and second object, with "-" for a null one. The last test plays a written chapter through the
 * application, with real clicks, to follow an item made of parts.
 */
#include "engine/core/Exception.h"
#include "game/logic/tests/HintSearchFixture.h"
#include "game/part/PartGame.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/place/PlaceInstance.h"
#include "tests/support/ChapterPlay.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"
#include "tools/content/StartupContent.h"

using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;

namespace {

// With no test connectors, the operation alone decides the branch: the flow leaves an AND
// condition by list 1 and an OR condition by list 2.
constexpr int32_t kAnd = 1;
constexpr int32_t kOr = 2;

class HintSearch : public HintSearchFixture {
protected:
    // The objects the location-object pass hints in the current location, by name.
    std::vector<std::string> HintedObjects()
    {
        // The pass is called directly here, so entries of an earlier call have to be removed
        // first.
        List().Clear();
        List().AddLocationObjectHints(m_game.GetCurrentLocation(), true);
        std::vector<std::string> names;
        for (const CQuestHintEntry& entry : List().GetEntries())
            names.push_back(Name(entry.GetObject()));
        // The names keep the order in which the pass added them, so the tests also check which
        // sweep found an object.
        return names;
    }
};

}  // namespace

TEST_F(HintSearch, AnOpenPuzzleWithHintsEndsTheSearch)
{
    CLogicBlock* pHall = LocationBlock("Hall");
    CLogicBlock* pKey = ObjectBlock("Key", true);
    CLogicBlock* pBox = ActionObjectBlock("Box", 4, 0);
    Build();
    Put(pKey, pHall);
    Enter(pHall);
    TestSupport::CRecordingLogicObject* pPuzzle = OpenPuzzle(pHall, pBox);
    pPuzzle->m_bHasHints = true;
    // The puzzle's own hint is a page entry of priority 2, which shows up below as kind 2 with no
    // objects.
    pPuzzle->m_addHints = [](CQuestHintList& list) { CQuestLogicObject::SetHintPage(list, 2); };

    EXPECT_TRUE(List().Search(Location(pHall), true));
    // The key lies in the same hall but gives no line, which shows that the search stopped at the
    // puzzle.
    EXPECT_EQ(Entries(), CStrings{"2 2 - - -"});
    EXPECT_EQ(m_game.m_calls, CStrings{"PuzzleHints 2 1"});

    // A completed puzzle is not asked; the location's item is found.
    pPuzzle->MarkCompleted();
    // Emptied so that the check below sees only what the second search calls.
    m_game.m_calls.clear();
    EXPECT_TRUE(List().Search(Location(pHall), true));
    // The page entry of the first search is gone as well: a search does not add to the results of
    // the one before.
    EXPECT_EQ(Entries(), CStrings{"1 1 Key - -"});
    EXPECT_EQ(m_game.m_calls, CStrings{});
}

TEST_F(HintSearch, WithoutTheAddFlagTheSearchOnlyTellsAndWithNothingAnywhereAnswersFalse)
{
    CLogicBlock* pHall = LocationBlock("Hall");
    CLogicBlock* pKey = ObjectBlock("Key", true);
    Build();
    Enter(pHall);
    // The key exists but has not been put in a location yet, so neither form of the search finds
    // it.
    EXPECT_FALSE(List().Search(Location(pHall), true));
    EXPECT_FALSE(List().Search(Location(pHall), false));

    Put(pKey, pHall);
    // The answer is the same as with the add flag, but the list stays empty.
    EXPECT_TRUE(List().Search(Location(pHall), false));
    EXPECT_TRUE(List().GetEntries().empty());
    EXPECT_TRUE(List().Search(Location(pHall), true));
    EXPECT_EQ(Entries(), CStrings{"1 1 Key - -"});
}

TEST_F(HintSearch, NormalModeHintsUndoneItemsNotebookObjectsAndItemsAlwaysHinted)
{
    CLogicBlock* pHall = LocationBlock("Hall");
    CLogicBlock* pKey = ObjectBlock("Key", true);
    CLogicBlock* pUsedKey = ObjectBlock("UsedKey", true);
    CLogicBlock* pLamp = ObjectBlock("Lamp");
    CLogicBlock* pDesk = ObjectBlock("Desk");
    CLogicBlock* pCoin = ObjectBlock("Coin", true);
    CLogicBlock* pPin = ObjectBlock("Pin", true);
    // An item of no location of the search.
    ObjectBlock("Away", true);
    TestSupport::SetBool(pCoin->m_properties, "PickupHintAlways", true);
    // The desk is handed out by an action that also hands out a notebook page.
    CLogicBlock* pShow = ActionBlock("Show");
    CLogicBlock* pPage = ObjectBlock("Page");
    // The page itself is never put in a location. It matters only because the action that hands it
    // out also hands out the desk.
    TestSupport::SetBool(pPage->m_properties, "NoteBook", true);
    HandOut(pShow, pDesk);
    HandOut(pShow, pPage);
    Build();
    // Each object stands for one rule: the used key is done, the lamp is no inventory item, and
    // the pin is inactive, so these three drop out. The coin is inactive too, but its property
    // keeps it in.
    for (CLogicBlock* pBlock : {pKey, pUsedKey, pLamp, pDesk, pCoin, pPin})
        Put(pBlock, pHall);
    Quest(pUsedKey)->MarkDone();
    Quest(pCoin)->SetActive(false);
    Quest(pPin)->SetActive(false);
    Enter(pHall);

    // The desk and the coin come after the key although the coin is an item too: they are found
    // after the first sweep.
    EXPECT_EQ(HintedObjects(), (CStrings{"Key", "Desk", "Coin"}));

    // Excluded objects leave the first sweep only.
    Quest(pKey)->SetExcluded(true);
    // The coin is hinted through its property and not by the first sweep, so excluding it changes
    // nothing, while the key disappears.
    Quest(pCoin)->SetExcluded(true);
    EXPECT_EQ(HintedObjects(), (CStrings{"Desk", "Coin"}));
}

TEST_F(HintSearch, AHiddenObjectSceneHintsVisibleItemsThatPassTheInventoryTestAndHiddenOnesAfter)
{
    TestSupport::CPlaceBuilder place;
    CLogicBlock* pScene = LocationBlock("Scene");
    m_game.m_hiddenObjectScenes.insert(pScene);
    const char* names[] = {"Gem", "Ring", "Shell", "Plain"};
    std::vector<CLogicBlock*> blocks;
    for (const char* pName : names) {
        blocks.push_back(ObjectBlock(pName));
        // "Plain" goes without the property and is also left out of the items to find below.
        if (std::string(pName) != "Plain")
            TestSupport::SetBool(blocks.back()->m_properties, "ClassicHiddenObject", true);
        place.Object(pName);
    }
    Build();
    // The place objects can be bound only now, because the quest objects come into being with the
    // controllers.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        CQuestObject* pObject = Put(blocks[i], pScene);
        pObject->BindPlaceObject(place.File()->FindObject(*place.Layer(), names[i]));
    }
    // The shell is hidden; the gem's group is on show, the ring's is not.
    Quest(blocks[2])->GetPlaceObject()->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
    CQuestLocationController* pLocation = Location(pScene);
    ASSERT_TRUE(pLocation->IsHiddenObjectScene());
    pLocation->SetItemsToFind({Quest(blocks[0]), Quest(blocks[1]), Quest(blocks[2])});
    m_game.GetInventory()->MarkGroupItem(Quest(blocks[0]));
    // Plain is marked in the inventory like the gem, so its absence from the hints cannot come
    // from the inventory test.
    m_game.GetInventory()->MarkGroupItem(Quest(blocks[3]));
    Enter(pScene);

    // The ring is visible but its group is not marked, so it fails the inventory test. The shell
    // is not marked either, yet it is hinted, because hidden items are taken without that test,
    // after the visible ones.
    EXPECT_EQ(HintedObjects(), (CStrings{"Gem", "Shell"}));
    // Cheats skip the inventory test.
    m_game.m_bCheats = true;
    // Only the ring is new. Plain stays out even with cheats, and the hidden shell still comes
    // last.
    EXPECT_EQ(HintedObjects(), (CStrings{"Gem", "Ring", "Shell"}));
    // The action-object and inventory passes give nothing while items are left.
    EXPECT_FALSE(List().AddActionObjectHints(pLocation, false));
    // Both passes run without the add flag, so only their answers count here.
    EXPECT_FALSE(List().AddInventoryUseHints(pLocation, false));
}

TEST_F(HintSearch, AnObjectHandedOutByAHintBlockedActionIsHintedOnlyOnceTheActionIsUnblocked)
{
    CLogicBlock* pHall = LocationBlock("Hall");
    CLogicBlock* pKey = ObjectBlock("Key", true);
    CLogicBlock* pGive = ActionBlock("Give");
    // The connector runs from the action to the key, so the search has to look from the key back
    // to the actions that hand it out.
    HandsOutByFlag(pGive, pKey, 0x10);
    CLogicBlock* pInit = Block(m_document.CreateInitBlock(), "init");
    CLogicConnector* pBlock = Link(pInit, 0, pGive);
    TestSupport::SetFlags(pBlock->m_properties, "ConnectorFlags", 0x4000);
    // Two connectors join the same two blocks and differ only in their flags. The one that
    // activates the action decides whether its hints become blocked or unblocked.
    CLogicConnector* pUnblock = Link(pInit, 0, pGive);
    TestSupport::SetFlags(pUnblock->m_properties, "ConnectorFlags", 0x8000);
    Build();
    Put(pKey, pHall);
    Enter(pHall);
    auto* pAction = ControllerOf<CQuestActionController>(pGive);

    // The test activates the action by hand. The block is a state of the action's controller and
    // not of the graph, so wiring the connector alone would change nothing.
    pAction->Activate(Activation(pBlock));
    EXPECT_FALSE(List().IsObjectHintable(*Quest(pKey)));
    EXPECT_EQ(HintedObjects(), CStrings{});
    // Nothing but the controller's state has changed since the check above, and the key is hinted
    // again.
    pAction->Activate(Activation(pUnblock));
    EXPECT_TRUE(List().IsObjectHintable(*Quest(pKey)));
    EXPECT_EQ(HintedObjects(), CStrings{"Key"});
}

TEST_F(HintSearch, AnActionWithoutControllerBlocksNothing)
{
    CLogicBlock* pHall = LocationBlock("Hall");
    CLogicBlock* pKey = ObjectBlock("Key", true);
    Build();
    Put(pKey, pHall);
    Enter(pHall);
    // Made after the controllers: it has none.
    HandsOutByFlag(ActionBlock("Late"), pKey, 0x10);
    // Without a controller there is no blocked state to ask for, so the action has to count as not
    // blocking.
    EXPECT_TRUE(List().IsObjectHintable(*Quest(pKey)));
    EXPECT_EQ(HintedObjects(), CStrings{"Key"});
}

TEST_F(HintSearch, ActionsLeadToForcedObjectsReadyActionObjectsAndScenesWithItemsLeft)
{
    CLogicBlock* pHall = LocationBlock("Hall");
    CLogicBlock* pDoor = ObjectBlock("Door");
    CLogicBlock* pChest = ObjectBlock("Chest");
    CLogicBlock* pWell = ObjectBlock("Well");
    CLogicBlock* pStone = ObjectBlock("Stone");
    CLogicBlock* pForce = ActionBlock("Force");
    // The forcing property is enough by itself: this action leads to no action object and no
    // location, and its door is still hinted.
    TestSupport::SetBool(pForce->m_properties, "ForceHint", true);
    HandOut(pForce, pDoor);
    CLogicBlock* pOpen = ActionBlock("Open");
    HandOut(pOpen, pChest);
    // The puzzle and the mini-game below have the same type and differ in the flag value, 1
    // against 0. Only the one with 1 makes its action give a hint.
    Link(pOpen, 2, ActionObjectBlock("Puzzle", 1, 1));
    CLogicBlock* pDive = ActionBlock("Dive");
    HandOut(pDive, pWell);
    CLogicBlock* pScene = LocationBlock("Scene");
    m_game.m_hiddenObjectScenes.insert(pScene);
    Link(pDive, 2, pScene);
    // Neither a plain action object nor a finished scene gives anything.
    CLogicBlock* pLift = ActionBlock("Lift");
    HandOut(pLift, pStone);
    Link(pLift, 2, ActionObjectBlock("MiniGame", 1, 0));
    Link(pLift, 2, LocationBlock("Done"));
    Build();
    for (CLogicBlock* pBlock : {pDoor, pChest, pWell, pStone})
        Put(pBlock, pHall);
    // The stone is here just to leave the scene with one item to find. The location "Done" gets no
    // items, so the action that hands out the stone leads nowhere useful.
    Location(pScene)->SetItemsToFind({Quest(pStone)});
    Enter(pHall);

    EXPECT_TRUE(List().AddActionObjectHints(Location(pHall), true));
    // One entry for each of the first three actions, in the order the blocks were made, and none
    // for the stone.
    EXPECT_EQ(Entries(), (CStrings{"1 1 Door - -", "1 1 Chest - -", "1 1 Well - -"}));

    // "DisableHint" and a forcing action whose controller may not force.
    TestSupport::SetBool(pOpen->m_properties, "DisableHint", true);
    TestSupport::SetBool(pDive->m_properties, "DisableHint", true);
    // The connector that last fired into the forcing action said it may not force (a connector of a document of
    // its own, so the chapter's graph stays as it is).
    LogicSDK::CLogicDocument elsewhere;
    LogicSDK::CLogicLayer* pElsewhere = TestSupport::AddLayer(elsewhere);
    LogicSDK::CLogicConnector* pNoForce = TestSupport::Wire(
        elsewhere, TestSupport::AddBlock(elsewhere, pElsewhere, elsewhere.CreateMemoryBlock(), "memory"), 1,
        TestSupport::AddBlock(elsewhere, pElsewhere, elsewhere.CreateActionBlock(), "Force"), 0, 0);
    TestSupport::SetBool(pNoForce->m_properties, "CanForceHint", false);
    // Activating the action makes this connector the last one that fired into it. With the other
    // two actions disabled above, all three sources of hints are now closed.
    ControllerOf<CQuestActionController>(pForce)->Activate(Activation(pNoForce));
    List().Clear();
    EXPECT_FALSE(List().AddActionObjectHints(Location(pHall), true));
}

// Tests when a carried item is hinted for use. The item leads to an action and the action names
// its target, but a hint also needs the flow that leaves the action to come back to that target.
// Each test builds this returning flow itself and then calls Ready, which makes the controllers,
// places the lock, enters the hall and carries the key.
class HintInventoryUse : public HintSearchFixture {
protected:
    // The key is used on the lock through action "Use"; the flow of its list 2 is the test's.
    HintInventoryUse()
    {
        m_pHall = LocationBlock("Hall");
        m_pKey = ObjectBlock("Key", true);
        m_pLock = ObjectBlock("Lock");
        m_pUse = ActionBlock("Use");
        // The key's list 0 leads into the action, and the action's list 0 names the lock as the
        // target. These two links alone give no hint.
        Link(m_pKey, 0, m_pUse);
        Link(m_pUse, 0, m_pLock);
    }
    // Call this after the test has added its own blocks, because blocks made later get no
    // controller.
    void Ready()
    {
        Build();
        Put(m_pLock, m_pHall);
        Enter(m_pHall);
        Carry(m_pKey);
    }
    // Closes the loop: a connector into the lock's list 3, with the flags that tell what the flow
    // does to the lock.
    CLogicConnector* Back(CLogicBlock* pFrom, int32_t nList, int32_t nFlags)
    {
        CLogicConnector* pConnector = Link(pFrom, nList, m_pLock, 3);
        TestSupport::SetFlags(pConnector->m_properties, "ConnectorFlags", static_cast<uint32_t>(nFlags));
        return pConnector;
    }
    std::vector<std::string> UseHints()
    {
        // Cleared on each call, so a test can change one thing and ask again.
        List().Clear();
        List().AddInventoryUseHints(Location(m_pHall), true);
        return Entries();
    }

    CLogicBlock* m_pHall;
    CLogicBlock* m_pKey;
    CLogicBlock* m_pLock;
    CLogicBlock* m_pUse;
};

TEST_F(HintInventoryUse, AnItemWhoseUseComesBackThroughConditionsIsHinted)
{
    CLogicBlock* pFirst = ConditionBlock("First", kAnd);
    CLogicBlock* pSecond = ConditionBlock("Second", kOr);
    Link(m_pUse, 2, pFirst);
    Link(pFirst, 1, pSecond);
    // The flow goes from "Use" to First, which holds and leaves by list 1, then to Second, which
    // does not hold and leaves by list 2, back to the lock. A change in either operation would
    // break the path.
    Back(pSecond, 2, 0x04);
    Ready();

    EXPECT_EQ(UseHints(), CStrings{"1 1 Key - -"});
    m_game.m_bCheats = true;
    // With cheats on, the entry also carries the target, so the lock appears in the data column.
    EXPECT_EQ(UseHints(), CStrings{"1 1 Key Lock -"});
    m_game.m_bCheats = false;

    // A lock of another location or inactive gives nothing. (A composite item: ChapterHintUse below.)
    Quest(m_pLock)->SetActive(false);
    EXPECT_EQ(UseHints(), CStrings{});
    // The lock is made active again first, so that the empty result below can come only from the
    // disabled action.
    Quest(m_pLock)->SetActive(true);
    TestSupport::SetBool(m_pUse->m_properties, "DisableHint", true);
    EXPECT_EQ(UseHints(), CStrings{});
}

TEST_F(HintInventoryUse, TheUseFollowsTheBranchTheConditionTakes)
{
    CLogicBlock* pGate = ConditionBlock("Gate", kOr);
    Link(m_pUse, 2, pGate);
    // The way back hangs on list 1, the branch of a condition that holds. An OR without tests
    // leaves by list 2, which has no connector, so the first check finds nothing.
    Back(pGate, 1, 0x40);
    Ready();
    EXPECT_EQ(UseHints(), CStrings{});
    // Changed after the controllers were made, and the next search follows the new branch: the
    // operation is read when the search runs.
    TestSupport::SetEnum(pGate->m_properties, "ConditionBlockOperation", kAnd);
    EXPECT_EQ(UseHints(), CStrings{"1 1 Key - -"});
}

TEST_F(HintInventoryUse, AConditionCycleEnds)
{
    CLogicBlock* pFirst = ConditionBlock("First", kAnd);
    CLogicBlock* pSecond = ConditionBlock("Second", kOr);
    Link(m_pUse, 2, pFirst);
    Link(pFirst, 1, pSecond);
    // First leads to Second and Second back to First, with no way to the lock. The walk has to
    // notice conditions it has already been through, or it would never return.
    Link(pSecond, 2, pFirst);
    Ready();
    EXPECT_EQ(UseHints(), CStrings{});
}

TEST_F(HintInventoryUse, AConditionWithoutItsPropertiesIsSkippedAndTheSearchGoesOn)
{
    // Made without the ConditionBlock helper, so the operation property is never set and no branch
    // can be chosen.
    CLogicBlock* pBroken = Block(m_document.CreateConditionBlock(), "Broken");
    Link(m_pUse, 2, pBroken);
    Back(pBroken, 1, 0x04);
    // A second item reaches the lock straight.
    CLogicBlock* pPick = ObjectBlock("Pick", true);
    CLogicBlock* pPry = ActionBlock("Pry");
    Link(pPick, 0, pPry);
    Link(pPry, 0, m_pLock);
    Back(pPry, 2, 0x04);
    Ready();
    Carry(pPick);
    // The key, whose use runs into the broken condition, is left out, and the pick behind it is
    // still found.
    EXPECT_EQ(UseHints(), CStrings{"1 1 Pick - -"});
    // The whole search also gets past the broken condition.
    EXPECT_TRUE(List().Search(Location(m_pHall), false));
}

TEST_F(HintSearch, CombineHintsPairItemsWhoseUsesMeetInOneAction)
{
    CLogicBlock* pHall = LocationBlock("Hall");
    CLogicBlock* pRope = ObjectBlock("Rope", true);
    CLogicBlock* pHook = ObjectBlock("Hook", true);
    CLogicBlock* pCup = ObjectBlock("Cup", true);
    CLogicBlock* pTie = ActionBlock("Tie");
    Link(pRope, 0, pTie);
    Link(pHook, 0, pTie);
    // The cup's use leads to an object and not to an action shared with another item, so it never
    // forms a pair.
    Link(pCup, 0, ObjectBlock("Table"));
    Build();
    Enter(pHall);
    for (CLogicBlock* pBlock : {pRope, pHook, pCup})
        Carry(pBlock);

    EXPECT_TRUE(List().AddCombineHints(true));
    // Each pair is listed in both directions, as rope with hook and as hook with rope. The object
    // column is empty because the two items sit in the data and object2 columns.
    EXPECT_EQ(Entries(), (CStrings{"6 1 - Rope Hook", "6 1 - Hook Rope"}));
    // An item waiting to be put into a puzzle is not free.
    Quest(pHook)->WaitForPut(0);
    List().Clear();
    // With the hook waiting, the rope has no partner left, so the pass answers false.
    EXPECT_FALSE(List().AddCombineHints(true));
    // The search runs the pass only while combine hints are on.
    Quest(pHook)->ClearPutReady();
    // The hook is free again and a pair exists, so the false answer comes only from the switch
    // being off.
    EXPECT_FALSE(List().Search(Location(pHall), true));
    m_game.GetHints().SetCombineHintsOn(true);
    EXPECT_TRUE(List().Search(Location(pHall), true));
}

// Builds chains of locations joined by doors. A passage is a door object handed out by an action
// that also leads to the next location, and the search follows these to look for something to do
// further away. Passages have to be made before Ready, which creates the controllers and only then
// puts each door in its location.
class HintLocations : public HintSearchFixture {
protected:
    // A door of the location, handed out by an action that leads to the next location.
    CLogicBlock* Passage(CLogicBlock* pFrom, CLogicBlock* pTo, const char* pName)
    {
        CLogicBlock* pDoor = ObjectBlock(pName);
        CLogicBlock* pAction = ActionBlock((std::string("To") + pName).c_str());
        HandOut(pAction, pDoor);
        Link(pAction, 2, pTo);
        // Remembered for Ready, since a door cannot be placed before its controller exists.
        m_doors.emplace_back(pDoor, pFrom);
        return pDoor;
    }
    void Ready(CLogicBlock* pCurrent)
    {
        Build();
        for (const auto& [pDoor, pLocation] : m_doors)
            Put(pDoor, pLocation);
        Enter(pCurrent);
    }

    std::vector<std::pair<CLogicBlock*, CLogicBlock*>> m_doors;
};

TEST_F(HintLocations, ALocationReachableThroughAnotherGivesItsDoorAtPriorityZero)
{
    CLogicBlock* pHall = LocationBlock("Hall");
    CLogicBlock* pAttic = LocationBlock("Attic");
    CLogicBlock* pRoof = LocationBlock("Roof");
    Passage(pHall, pAttic, "Stairs");
    Passage(pAttic, pRoof, "Hatch");
    CLogicBlock* pKey = ObjectBlock("Key", true);
    Ready(pHall);
    // The key lies two passages away, behind both the attic and the roof.
    Put(pKey, pRoof);

    EXPECT_TRUE(List().Search(Location(pHall), true));
    // The entry names the first door on the way, the one in the hall, and neither the hatch nor
    // the key itself. Its priority 0 is below the 1 of hints for the current location.
    EXPECT_EQ(Entries(), CStrings{"1 0 Stairs - -"});
    EXPECT_TRUE(List().Search(Location(pHall), false));
    EXPECT_TRUE(List().GetEntries().empty());

    // An exit of the location is taken first, with its value.
    Location(pHall)->AddExit(Quest(pKey), 7);
    List().Clear();
    std::vector<CQuestLocationController*> visited;
    // Called directly with an empty list of visited locations, which the pass fills as it goes.
    EXPECT_TRUE(List().AddLocationHints(Location(pHall), visited, true));
    ASSERT_EQ(Entries(), CStrings{"1 0 Key - -"});
    // The exit's value travels with the entry, and the stairs are not added, because the exit
    // already answered.
    EXPECT_EQ(List().GetEntries()[0].GetExitValue(), 7);
}

TEST_F(HintLocations, LocationsLinkedInACycleAreEachVisitedOnce)
{
    CLogicBlock* pHall = LocationBlock("Hall");
    CLogicBlock* pAttic = LocationBlock("Attic");
    CLogicBlock* pCellar = LocationBlock("Cellar");
    Passage(pHall, pAttic, "Stairs");
    Passage(pAttic, pCellar, "Chute");
    Passage(pCellar, pHall, "Ladder");
    // A second, shorter way back to the hall, so the hall is reached again from both the attic and
    // the cellar.
    Passage(pAttic, pHall, "Back");
    Ready(pHall);
    OpenPuzzle(pHall, ActionObjectBlock("HallBox", 4, 0));
    OpenPuzzle(pAttic, ActionObjectBlock("AtticBox", 4, 0));
    OpenPuzzle(pCellar, ActionObjectBlock("CellarBox", 4, 0));
    // Emptied after the setup so that only calls made by the pass are compared.
    m_game.m_calls.clear();

    std::vector<CQuestLocationController*> visited;
    EXPECT_FALSE(List().AddLocationHints(Location(pHall), visited, true));
    // The three are the hall, the attic and the cellar, so the starting location counts as visited
    // as well.
    EXPECT_EQ(visited.size(), 3u);
    // Each further location's puzzle is asked once.
    EXPECT_EQ(m_game.m_calls, (CStrings{"PuzzleHints 2 0", "PuzzleHints 2 0"}));
    EXPECT_TRUE(List().GetEntries().empty());
}

TEST_F(HintLocations, OpenQuestsAreCountedOverTheLinkedLocationsEachActionObjectOnce)
{
    CLogicBlock* pHall = LocationBlock("Hall");
    CLogicBlock* pAttic = LocationBlock("Attic");
    CLogicBlock* pYard = LocationBlock("Yard");
    Passage(pHall, pAttic, "Stairs");
    Passage(pAttic, pHall, "Back");
    CLogicBlock* pVase = ObjectBlock("Vase");
    CLogicBlock* pBook = ObjectBlock("Book");
    CLogicBlock* pTree = ObjectBlock("Tree");
    // Marks a block as a counted quest and links its list 0 to the object it concerns. That
    // object's location decides where the quest belongs.
    const auto quest = [&](CLogicBlock* pBlock, CLogicBlock* pObject) {
        TestSupport::SetBool(pBlock->m_properties, "CountThisQuest", true);
        Link(pBlock, 0, pObject);
        return pBlock;
    };
    quest(ActionBlock("Break"), pVase);
    CLogicBlock* pDone = quest(ActionBlock("Read"), pBook);
    quest(ActionBlock("Climb"), pTree);
    // Has no counting property, so it must not change the totals.
    ActionBlock("Uncounted");
    CLogicBlock* pSafe = quest(ActionObjectBlock("Safe", 4, 0), pVase);
    // The safe now touches the vase in the hall and the book in the attic. Counting per location
    // without remembering action objects would give it twice.
    Link(pSafe, 1, pBook);
    CLogicBlock* pSolved = quest(ActionObjectBlock("Solved", 4, 0), pBook);
    Ready(pHall);
    Put(pVase, pHall);
    Put(pBook, pAttic);
    Put(pTree, pYard);
    ControllerOf<CQuestActionController>(pDone)->MarkDone();
    ControllerOf<CQuestActionObjectController>(pSolved)->MarkCompleted();
    m_game.GetChapter().SetChapterDocument(m_document, "logic/chapter1.logic");

    // Break and the safe (once, though it touches both locations); Read is done, Solved completed, Climb elsewhere.
    EXPECT_EQ(List().CountLocationQuests(Location(pHall)), 2);
    // The yard has no passages, so only "Climb", on the tree, is counted there.
    EXPECT_EQ(List().CountLocationQuests(Location(pYard)), 1);
}

// --- A composite item on a chapter as it is played ---

namespace {

// A chapter written by the content writers and started by the application as the play command starts it: in
// location1 lie the two halves of a key, each picked up by its click and counted into the key (hidden until its
// first half comes in); the key is used on the lock; a click on the stand takes one half of the key back.
class ChapterHintUse : public ::testing::Test {
protected:
    static constexpr double kStep = 0.02;

    ChapterHintUse()
    {
        Content::SChapterData chapter;
        chapter.locations = {"location0", "location1"};
        chapter.hiddenObjectScenes = {};
        chapter.hiddenObjectLogic = {};
        const std::string items = "spr/chapter1/items.spr";
        chapter.locationObjects["location1"] = {{"key_left", 100.0f, 200.0f, 48.0f, 48.0f, items, "key_left"},
                                                {"key_right", 250.0f, 200.0f, 48.0f, 48.0f, items, "key_right"},
                                                {"key", 400.0f, 200.0f, 48.0f, 48.0f, items, "key"},
                                                {"lock", 550.0f, 150.0f, 96.0f, 160.0f, items, "lock"},
                                                {"stand", 750.0f, 200.0f, 64.0f, 64.0f, items, "stand"}};
        chapter.locationSubScenes["location1"] = {{"main", 1.0}};
        // Every sprite is a plain 48 by 48 image of one colour, since the test needs something to
        // click and not something to look at.
        for (const char* pName : {"key_left", "key_right", "key", "lock", "stand"})
            chapter.itemSprites.push_back({pName, {Content::SImage(48, 48, 0xFF8060A0u)}});
        chapter.chapterLogic = ChapterLogic;
        // A copy that plays without achievements: its settings say so, and the application reads them.
        try {
            // The content and the settings have to be on disk before the application opens and
            // reads them below.
            Content::WriteChapterData(m_dir.Path(), chapter);
            Content::WriteContentFile(m_dir.Path(), "Settings.xml",
                                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<settings enable_achievments=\"no\"/>\n");
            m_app.OpenContent(m_dir.File("data"));
            m_app.ReadSettings(m_dir.Path());
        } catch (const std::exception& e) {
            // A constructor cannot use the fatal checks of GoogleTest, so exceptions are turned
            // into recorded failures here.
            ADD_FAILURE() << e.what();
        } catch (const Engine::CException& e) {
            ADD_FAILURE() << e.GetMessage().CStr();
        }
        EXPECT_FALSE(m_app.AreAchievementsEnabled());
        m_app.AddActiveProfile();
        m_app.SetLast(true);
    }
    // Leaves the running game part while the application and its content directory still exist.
    ~ChapterHintUse() override { m_app.SetCurrentState(nullptr); }

    // Wires the chapter's logic. Both pickup actions add a part to the key and feed one counter
    // that leads to the key, the key is used on the lock, and the stand removes a part again.
    static void ChapterLogic(LogicSDK::CLogicDocument& document)
    {
        using LogicSDK::CLogicBlock;
        using TestSupport::Wire;
        constexpr uint32_t kActivate = 0x01;
        constexpr uint32_t kHide = 0x04;
        const auto add = [&](CLogicBlock* pBlock, const char* pName) {
            return TestSupport::AddBlock(document, document.m_layers[0], pBlock, pName);
        };
        // The block and its place object share one name, so the tests can find both by it. The key
        // gets the flags 1 while the other objects get 3.
        const auto object = [&](const char* pName, int32_t nInitFlags) {
            CLogicBlock* pBlock = add(document.CreateObjectBlock(), pName);
            TestSupport::SetObject(pBlock->m_properties, "PlaceObject",
                                   TestSupport::PlacePath("place/chapter1/location1.place", "bg", {pName}));
            TestSupport::SetInt(pBlock->m_properties, "InitFlags", nInitFlags);
            return pBlock;
        };
        CLogicBlock* pLocation = TestSupport::FindBlock(document, "location1");
        Wire(document, add(document.CreateInitBlock(), "start"), 0, pLocation, 0, kActivate);

        CLogicBlock* pKey = object("key", 1);
        CLogicBlock* pCounter = add(document.CreateCounterBlock(), "key_parts");
        Wire(document, pCounter, 0, pKey, 0);
        for (const char* pHalf : {"key_left", "key_right"}) {
            CLogicBlock* pPart = object(pHalf, 3);
            CLogicBlock* pTake = add(document.CreateActionBlock(), (std::string("pickup_") + pHalf).c_str());
            Wire(document, pTake, 2, pPart, 2, CQuestObject::kFlagPickup);
            // One such connector from each half gives the key its two parts, which the test checks
            // before it clicks.
            Wire(document, pTake, 2, pKey, 2, CQuestObject::kFlagAddPart);
            Wire(document, pTake, 1, pCounter, 0);
        }
        CLogicBlock* pLock = object("lock", 3);
        CLogicBlock* pUse = add(document.CreateActionBlock(), "open_lock");
        TestSupport::SetInt(pUse->m_properties, "ActionFlags", 0);
        // The key's use names the lock (list 0) and its flow comes back to the lock, hiding it (list 2).
        Wire(document, pKey, 0, pUse, 0);
        Wire(document, pUse, 0, pLock, 0);
        // The flow returns to the lock straight from the action, with no condition between, so
        // whether the key is hinted depends only on its parts.
        Wire(document, pUse, 2, pLock, 0, kHide);

        CLogicBlock* pStand = object("stand", 3);
        CLogicBlock* pGive = add(document.CreateActionBlock(), "give_half");
        Wire(document, pGive, 1, pStand, 1);
        // Takes back one part without touching the lock or the counter.
        Wire(document, pGive, 2, pKey, 2, CQuestObject::kFlagRemovePart);
    }

    CPartGame* Part() const { return m_app.Current<CPartGame>(); }
    CQuestObject* Object(const char* pBlockName) const { return TestSupport::FindQuestObject(*Part(), pBlockName); }
    // The time runs on across calls and never restarts. Buttons are released at the end of each
    // frame, so a press lasts for one frame only.
    void Frames(int32_t nCount)
    {
        for (int32_t i = 0; i < nCount; ++i) {
            m_fTime += kStep;
            m_app.StepUpdate(m_fTime, kStep);
            m_app.Update(m_fTime, kStep);
            m_app.ReleaseButtons();
        }
    }
    // A click at the centre of the object as the screen shows it, and the frames after it.
    void Click(const char* pBlockName, int32_t nFramesAfter = 100)
    {
        const CQuestObject* pObject = Object(pBlockName);
        // A fatal check in a helper leaves only the helper, so the test goes on and its own checks
        // have to notice that nothing was clicked.
        ASSERT_NE(pObject, nullptr) << pBlockName;
        const Engine::Geometry::CVector2 centre = TestSupport::ScreenCentreOf(*Part(), *pObject);
        m_app.PressLeft(static_cast<int32_t>(centre.x), static_cast<int32_t>(centre.y));
        // One frame takes the click and the others let its effects finish. With the default of 100
        // that makes 101 steps of 0.02, or 2.02 in game time.
        Frames(1 + nFramesAfter);
    }
    // The use hints of the inventory in the current location, as "kind priority item target -".
    std::vector<std::string> UseHints()
    {
        // This fixture does not share the base class of the others, so it reads the list of the
        // running game part and formats the entries itself.
        CQuestHintList& list = Part()->GetHintList();
        list.Clear();
        list.AddInventoryUseHints(Part()->GetCurrentLocation(), true);
        const auto name = [](const CQuestObject* pObject) {
            return pObject != nullptr ? std::string(pObject->GetObjectBlock()->m_sName.CStr()) : std::string("-");
        };
        std::vector<std::string> lines;
        for (const CQuestHintEntry& entry : list.GetEntries())
            lines.push_back(std::to_string(entry.GetKind()) + " " + std::to_string(entry.GetPriority()) + " " +
                            name(entry.GetObject()) + " " + name(entry.GetData()) + " " + name(entry.GetObject2()));
        return lines;
    }

    // Declared before the application, so it is destroyed after it and the files outlast their
    // user.
    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    double m_fTime = 0.0;
};

}  // namespace

// A composite item takes part only once its quest object is assembled: all its parts collected, or one left of a
// composite that was complete.
TEST_F(ChapterHintUse, ACompositeItemIsHintedOnlyOnceAssembled)
{
    try {
        m_app.StartGamePart(false);
    } catch (const Engine::CException& e) {
        // Reports the engine's own message, which GoogleTest could not show for an exception type
        // it does not know.
        FAIL() << e.GetMessage().CStr();
    }
    ASSERT_NE(Part(), nullptr);
    Frames(20);
    CQuestObject* pKey = Object("key");
    ASSERT_NE(pKey, nullptr);
    ASSERT_EQ(pKey->GetParts().size(), 2u);
    // Nothing is carried yet, so there is no item whose use could be hinted.
    EXPECT_EQ(UseHints(), CStrings{});

    Click("key_left");
    ASSERT_GE(Part()->GetInventory()->IndexOf(pKey), 0) << "the half comes in as the key's item";
    ASSERT_EQ(pKey->GetPartsCounter(), 1);
    // The key is already in the inventory, but with one part of two it is not assembled and gives
    // no hint.
    EXPECT_EQ(UseHints(), CStrings{});

    Click("key_right");
    ASSERT_EQ(pKey->GetPartsCounter(), 2);
    EXPECT_EQ(UseHints(), CStrings{"1 1 key - -"});

    // One half given back: the key was complete and keeps its use.
    Click("stand");
    ASSERT_EQ(pKey->GetPartsCounter(), 1);
    // The counter is 1 again, just as after the first half, but this time the key is hinted. The
    // difference is the remembered completeness, so the counter alone cannot decide whether the
    // key may be used.
    ASSERT_TRUE(pKey->ArePartsComplete());
    ASSERT_GE(Part()->GetInventory()->IndexOf(pKey), 0);
    EXPECT_EQ(UseHints(), CStrings{"1 1 key - -"});
}
