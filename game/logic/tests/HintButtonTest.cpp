/*
 * Checks what a press of the hint button and a step of automatic play do with the hints found. A
 * test lays out blocks and links, calls Build(), puts objects into locations, enters the hall and
 * may open a puzzle; then it presses or steps and compares the recorded calls. A press shows or
 * carries out the hint and writes survey lines to the log, while automatic play reports a point or
 * an object to click, or moves or completes the puzzle. The call list, the charge, the shown hints
 * and the hint list belong to one game part and carry over between presses within a test.
 */
#include "game/logic/tests/HintSearchFixture.h"
#include "sdk/place/PlaceInstance.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlaceBuilder.h"

using LogicSDK::CLogicBlock;

namespace {

class HintButton : public HintSearchFixture {
protected:
    // Build() is left to the tests, so they can still add blocks. The charge starts at 1: tests
    // that check it expect 0 after a shown hint and an unchanged 1 when nothing was found.
    HintButton()
    {
        m_pHall = LocationBlock("Hall");
        m_pBox = ActionObjectBlock("Box", 4, 0);
        Engine::CLogger::GetInstance().SetSurveyLogging(true);
        m_game.GetHints().SetPresses(1, 0);
        m_game.GetHints().SetCharge(1.0f);
    }
    // The logger is shared by the process, so survey logging must not stay on for the tests that
    // follow.
    ~HintButton() override { Engine::CLogger::GetInstance().SetSurveyLogging(false); }

    // The survey lines written so far.
    std::vector<std::string> Survey() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_log.Lines()) {
            // Whatever the logger writes ahead of the marker is cut off and lines without it are
            // dropped, so the tests can compare survey lines whole.
            const std::size_t nAt = line.find("SURVEY: ");
            if (nAt != std::string::npos)
                lines.push_back(line.substr(nAt));
        }
        return lines;
    }
    // Call it after Build() and Enter(), as the puzzle is opened in the hall's location. The
    // function is stored and runs later, during Press() or Step(), so it should capture pointers
    // by value and not refer to locals that may be gone by then.
    TestSupport::CRecordingLogicObject* Puzzle(std::function<void(CQuestHintList&)> addHints)
    {
        TestSupport::CRecordingLogicObject* pPuzzle = OpenPuzzle(m_pHall, m_pBox);
        pPuzzle->m_bHasHints = true;
        pPuzzle->m_addHints = std::move(addHints);
        return pPuzzle;
    }
    // Calls from a clean list.
    CStrings Press()
    {
        m_game.m_calls.clear();
        m_game.GetHintButton().OnHintPressed();
        return m_game.m_calls;
    }

    // As a member it exists before the constructor's body turns survey logging on and until after
    // the destructor's body has turned it off, so the lines in between are captured.
    TestSupport::CLogCapture m_log;
    CLogicBlock* m_pHall;
    CLogicBlock* m_pBox;
};

}  // namespace

// The visual follows from the object's CursorType by a fixed table that is not in rising order: 20
// gives 3 but 21 gives 2, and 22 gives 6 while 24 gives 4.
TEST_F(HintButton, ShowObjectHintPicksTheVisualOfTheObjectsKind)
{
    CLogicBlock* pLever = ObjectBlock("Lever");
    Build();
    Enter(m_pHall);
    CQuestObject* pObject = Put(pLever, m_pHall);
    const std::pair<int32_t, int32_t> visuals[] = {{3, 0},  {10, 1}, {20, 3}, {21, 2},
                                                   {22, 6}, {23, 7}, {24, 4}, {25, 5}};
    for (const auto& [nKind, nVisual] : visuals) {
        TestSupport::SetInt(pLever->m_properties, "CursorType", nKind);
        // The object keeps the settings it read before, so a changed property takes effect only
        // after they are read again.
        m_game.GetLoader().ReadObjectSettings(*pObject);
        // The location remembers the hints it has shown, and a remembered one would not be shown
        // again for the next kind.
        Location(m_pHall)->ClearShownHints();
        m_game.m_calls.clear();
        // The answer is false although the hint is shown, so the recorded call has to be checked
        // along with it.
        EXPECT_FALSE(List().ShowObjectHint(pObject, 0, false)) << nKind;
        EXPECT_EQ(m_game.m_calls, CStrings{"ShowHint Lever " + std::to_string(nVisual) + " 1"}) << nKind;
    }
}

// The first call shows the hint and answers true. The same call again records nothing and answers
// false, because the hall remembers the hint.
TEST_F(HintButton, AHintShownAlreadyIsNotShownAgainAndAWindowLocationAnswersTrue)
{
    CLogicBlock* pDoor = ObjectBlock("Door");
    CLogicBlock* pPeek = ActionBlock("Peek");
    CLogicBlock* pWindow = LocationBlock("Window");
    HandOut(pPeek, pDoor);
    Link(pPeek, 2, pWindow);
    Build();
    Enter(m_pHall);
    CQuestObject* pObject = Put(pDoor, m_pHall);

    m_game.m_calls.clear();
    EXPECT_TRUE(List().ShowObjectHint(pObject, 3, false));
    EXPECT_EQ(m_game.m_calls, CStrings{"ShowHint Door -1 0"});
    m_game.m_calls.clear();
    EXPECT_FALSE(List().ShowObjectHint(pObject, 3, false));
    EXPECT_EQ(m_game.m_calls, CStrings{});

    // Door is tied to Peek, whose list 2 goes to Window. Once Window is among the hall's window
    // locations, a call with 4 in place of 3 shows the hint again, and the last number recorded
    // turns from 0 to 1.
    Location(m_pHall)->AddWindowLocation(Location(pWindow));
    EXPECT_TRUE(List().ShowObjectHint(pObject, 4, false));
    EXPECT_EQ(m_game.m_calls, CStrings{"ShowHint Door -1 1"});
}

// The press costs nothing here: the charge stays 1, the nothing-to-do count stays 0 and the game
// part is not called. The play time of 42.5 is written as 42.000000.
TEST_F(HintButton, WithNothingToDoOnlyTheNothingToDoLineIsWritten)
{
    Build();
    Enter(m_pHall);
    m_game.GetProgress().RestorePlayTime(42.5);
    EXPECT_EQ(Press(), CStrings{});
    EXPECT_EQ(Survey(), CStrings{"SURVEY: CHAPTER1_HINT_PRESSED_IN_GAME_1_LOCATION_<Hall>_NOTHING_TO_DO = 42.000000"});
    EXPECT_EQ(m_game.GetHints().GetCharge(), 1.0f);
    EXPECT_EQ(m_game.GetHints().GetNothingToDoCount(), 0);
}

// The puzzle is asked for its hints before one is shown. The survey line names the puzzle's block,
// Box, and not the hinted Gear, and the time is cut and not rounded: 125.7 becomes 125.
TEST_F(HintButton, AnOpenPuzzleWritesItsLineWithTheWholePlayTimeAndShowsItsObjectHint)
{
    CLogicBlock* pGear = ObjectBlock("Gear");
    Build();
    Enter(m_pHall);
    CQuestObject* pObject = Put(pGear, m_pHall);
    Puzzle([pObject](CQuestHintList& list) { list.AddObjectHint(2, pObject, nullptr); });
    m_game.GetProgress().RestorePlayTime(125.7);

    EXPECT_EQ(Press(), (CStrings{"PuzzleHints 2 1", "ShowHint Gear -1 0"}));
    EXPECT_EQ(Survey(),
              CStrings{"SURVEY: CHAPTER1_HINT_PRESSED_IN_GAME_1_LOCATION_<Hall>_LOGIC_OBJECT_CONTROLLER_<Box> = "
                       "125.000000"});
    EXPECT_EQ(m_game.GetHints().GetCharge(), 0.0f);
}

TEST_F(HintButton, APuzzlesTextHintOpensTheNotebookOnItsPage)
{
    Build();
    Enter(m_pHall);
    m_game.GetNotebook()->AddSection("notes");
    // This section is the second, index 1, so the notebook has to leave its first section. THIRD
    // has index 2 among the pages, which is the spread expected after the press.
    const Engine::CRefPtr<CNotebookSection> pSection = m_game.GetNotebook()->AddSection("spells");
    for (const char* pName : {"FIRST", "SECOND", "THIRD"})
        pSection->AddPage(pName);
    Puzzle([](CQuestHintList& list) { list.AddTextHint(2, "THIRD"); });

    EXPECT_EQ(Press(), (CStrings{"PuzzleHints 2 1", "OpenNotebook"}));
    EXPECT_EQ(m_game.GetNotebook()->GetCurrentSectionIndex(), 1);
    EXPECT_EQ(pSection->GetSpread(), 2);
    EXPECT_TRUE(m_game.GetNotebook()->IsOpenRequested());
}

// The press performs the put itself instead of pointing at the target: the coin stops waiting, its
// pending visual goes from 3 back to 0, and it leaves the parts in flight.
TEST_F(HintButton, APuzzlesTargetHintPutsTheWaitingCoinForThePlayer)
{
    CLogicBlock* pCoin = ObjectBlock("Coin", true);
    TestSupport::SetBool(pCoin->m_properties, "Coin", true);
    Build();
    Enter(m_pHall);
    CQuestObject* pObject = Put(pCoin, m_pHall);
    pObject->WaitForPut(3);
    Carry(pCoin);
    Puzzle([pObject](CQuestHintList& list) { CQuestLogicObject::SetHintTarget(list, 2, 5, 6, pObject); });
    m_game.GetInventory()->AddPartInFlight(pObject);

    EXPECT_EQ(Press(), (CStrings{"PuzzleHints 2 1", "OnCoinPut Coin", "ShowHintCoinsTip", "OnHiddenPartPut Coin"}));
    EXPECT_FALSE(pObject->IsPutReady());
    EXPECT_EQ(pObject->GetPendingVisual(), 0);
    // Put in place, it no longer counts as flying in.
    EXPECT_TRUE(m_game.GetInventory()->GetPartsInFlight().empty());

    // A tutorial step that waits for the action takes the notice instead of the tip.
    auto* pTutorial = new TestSupport::CRecordingTutorial(m_game.m_calls);
    TestSupport::LoadTutorialXml(
        *pTutorial, "<tutorial><part id=\"1\"><step wait_for_coins_window=\"true\"/></part></tutorial>");
    m_game.GetWindows().SetTutorial(Engine::CRefPtr<CQuestTutorial>(pTutorial));
    // The first press ended the waiting, so the coin has to be made ready again before a second
    // press can put it.
    pObject->WaitForPut(0);
    EXPECT_EQ(Press(), (CStrings{"PuzzleHints 2 1", "OnCoinPut Coin", "OnGameAction", "OnHiddenPartPut Coin"}));
    EXPECT_FALSE(pTutorial->IsStepWaiting());
}

// Rope and Hook both lead to the action Tie and are both carried, which makes them a pair. The
// press shows a hint for each of the two items but uses the charge up once.
TEST_F(HintButton, ACombinePairShowsBothItemsAndSetsTheMark)
{
    CLogicBlock* pRope = ObjectBlock("Rope", true);
    CLogicBlock* pHook = ObjectBlock("Hook", true);
    CLogicBlock* pTie = ActionBlock("Tie");
    Link(pRope, 0, pTie);
    Link(pHook, 0, pTie);
    Build();
    Enter(m_pHall);
    Carry(pRope);
    Carry(pHook);
    m_game.GetHints().SetCombineHintsOn(true);

    EXPECT_EQ(Press(), (CStrings{"ShowHint null -1 1", "ShowHint null -1 1"}));
    // The recorded calls say null for both items, so they cannot tell which items were meant. The
    // location keeps the object's address as a number with each shown hint, and that identifies
    // Rope and then Hook.
    const auto& shown = Location(m_pHall)->GetShownHints();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].second, reinterpret_cast<intptr_t>(Quest(pRope)));
    EXPECT_EQ(shown[1].second, reinterpret_cast<intptr_t>(Quest(pHook)));
    EXPECT_TRUE(m_game.GetHints().WasCombineHintShown());
    EXPECT_EQ(m_game.GetHints().GetCharge(), 0.0f);
}

TEST_F(HintButton, AnObjectHintInAHiddenObjectSceneSaysHOAndResetsTheScenesCounter)
{
    TestSupport::CPlaceBuilder place;
    place.Object("Gem");
    CLogicBlock* pGem = ObjectBlock("Gem");
    TestSupport::SetBool(pGem->m_properties, "ClassicHiddenObject", true);
    // The game part answers from this set whether a location is a hidden object scene, which turns
    // GAME into HO in the survey line.
    m_game.m_hiddenObjectScenes.insert(m_pHall);
    Build();
    CQuestObject* pObject = Put(pGem, m_pHall);
    pObject->BindPlaceObject(place.File()->FindObject(*place.Layer(), "Gem"));
    // The item is still to be found and its place object is flagged as hidden, yet the hint has to
    // point at it.
    pObject->GetPlaceObject()->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
    Location(m_pHall)->SetItemsToFind({pObject});
    Enter(m_pHall);
    m_game.GetProgress().RestorePlayTime(9.0);

    EXPECT_EQ(Press(), CStrings{"ShowHint Gem -1 0"});
    EXPECT_EQ(Survey(), CStrings{"SURVEY: CHAPTER1_HINT_PRESSED_IN_HO_1_LOCATION_<Hall>_OBJECT_<Gem> = 9.000000"});
    EXPECT_EQ(m_game.GetHints().GetCharge(), 0.0f);
}

// The hall has nothing to pick up itself; the Key lies in the Attic, behind Stairs and Climb. The
// hint and the survey line therefore name Stairs, the first thing to use on the way, and not the
// Key.
TEST_F(HintButton, TheLocationWalkWritesItsOwnLine)
{
    CLogicBlock* pAttic = LocationBlock("Attic");
    CLogicBlock* pStairs = ObjectBlock("Stairs");
    CLogicBlock* pClimb = ActionBlock("Climb");
    HandOut(pClimb, pStairs);
    Link(pClimb, 2, pAttic);
    CLogicBlock* pKey = ObjectBlock("Key", true);
    Build();
    Put(pStairs, m_pHall);
    Put(pKey, pAttic);
    Enter(m_pHall);

    EXPECT_EQ(Press(), CStrings{"ShowHint Stairs -1 0"});
    EXPECT_EQ(Survey(), CStrings{"SURVEY: CHAPTER1_HINT_PRESSED_IN_GAME_1_LOCATION_<Hall>_OBJECT_<Stairs> = 0.000000"});
}

class AutoPlay : public HintButton {
protected:
    AutoPlay() { m_game.m_bAutoPlay = true; }

    // The three members are passed in as they were left by the step before, so it is up to
    // UpdateAutoPlay() to reset them. A later test relies on this when the object goes from the
    // key back to null.
    CStrings Step()
    {
        m_game.m_calls.clear();
        m_game.GetHintButton().UpdateAutoPlay(m_point, m_pObject, m_bFound);
        return m_game.m_calls;
    }

    Engine::Geometry::CVector2 m_point;
    CQuestObject* m_pObject = nullptr;
    bool m_bFound = false;
};

// The Key would give automatic play something to click, so the silence comes from the pending pair
// and then from the switch. The empty hint list shows that with work pending the search is not
// even run.
TEST_F(AutoPlay, PendingWorkOrAnEndedAutomaticPlayDoesNothing)
{
    CLogicBlock* pKey = ObjectBlock("Key", true);
    Build();
    Put(pKey, m_pHall);
    Enter(m_pHall);
    m_game.GetPending().SetQuestPairPending(true);
    EXPECT_EQ(Step(), CStrings{});
    EXPECT_FALSE(m_bFound);
    EXPECT_TRUE(List().GetEntries().empty());
    m_game.GetPending().SetQuestPairPending(false);
    m_game.m_bAutoPlay = false;
    EXPECT_EQ(Step(), CStrings{});
    EXPECT_FALSE(m_bFound);
}

TEST_F(AutoPlay, NothingFoundShowsTheNothingToDoReactionOutsideCutscenes)
{
    Build();
    Enter(m_pHall);
    EXPECT_EQ(Step(), CStrings{"ShowNothingToDo"});
    // The property is set after Build() and Enter() and still counts, so it is read at the step
    // and not kept from when the location was made.
    TestSupport::SetBool(m_pHall->m_properties, "Cutscene", true);
    EXPECT_EQ(Step(), CStrings{});
}

TEST_F(AutoPlay, ATargetHintIsClickedAtItsValues)
{
    Build();
    Enter(m_pHall);
    Puzzle([](CQuestHintList& list) { CQuestLogicObject::SetHintTarget(list, 2, 30, 40, nullptr); });
    EXPECT_EQ(Step(), CStrings{"PuzzleHints 2 1"});
    EXPECT_TRUE(m_bFound);
    EXPECT_EQ(m_point.x, 30.0f);
    EXPECT_EQ(m_point.y, 40.0f);
}

// An automatic play hint moves the puzzle and leaves it open, until the puzzle reports itself
// solvable and the step completes it. A page hint leads straight to completion. The puzzle is
// dealt with inside the step, so nothing is reported as found to click.
TEST_F(AutoPlay, APageHintOrASolvablePuzzleCompletesThePuzzleAndAnAutoPlayHintMovesIt)
{
    Build();
    Enter(m_pHall);
    TestSupport::CRecordingLogicObject* pPuzzle =
        Puzzle([](CQuestHintList& list) { list.Append(2, CQuestHintEntry::kKindAutoPlay); });
    EXPECT_EQ(Step(), (CStrings{"PuzzleHints 2 1", "AutoPlay"}));
    EXPECT_FALSE(pPuzzle->IsCompleted());
    pPuzzle->m_bSolvable = true;
    Step();
    EXPECT_TRUE(pPuzzle->IsCompleted());

    // A fresh puzzle, neither completed nor solvable, whose only hint is its page.
    pPuzzle = Puzzle([](CQuestHintList& list) { CQuestLogicObject::SetHintPage(list, 2); });
    Step();
    EXPECT_TRUE(pPuzzle->IsCompleted());
    EXPECT_FALSE(m_bFound);
}

TEST_F(AutoPlay, AnObjectIsClickedAndAnInactiveOneSwitchesAutoPlayOff)
{
    CLogicBlock* pKey = ObjectBlock("Key", true);
    CLogicBlock* pCoin = ObjectBlock("Coin", true);
    TestSupport::SetBool(pCoin->m_properties, "PickupHintAlways", true);
    Build();
    Put(pKey, m_pHall);
    Enter(m_pHall);
    EXPECT_EQ(Step(), CStrings{});
    EXPECT_TRUE(m_bFound);
    EXPECT_EQ(m_pObject, Quest(pKey));

    // With the Key done, the Coin is the one object left to hint at. It is inactive and cannot be
    // clicked, so the step clears its results and turns automatic play off instead of trying it
    // again on later steps.
    Quest(pKey)->MarkDone();
    Put(pCoin, m_pHall)->SetActive(false);
    EXPECT_EQ(Step(), CStrings{"SetAutoPlayActive 0"});
    EXPECT_FALSE(m_bFound);
    EXPECT_EQ(m_pObject, nullptr);
    EXPECT_FALSE(m_game.m_bAutoPlay);
}

// --- The list's step in every update ---

TEST_F(AutoPlay, TheStepDropsStaleEntriesAndRunsOnlyAnAutomaticHint)
{
    CLogicBlock* pGear = ObjectBlock("Key", true);
    Build();
    Enter(m_pHall);
    CQuestObject* pGear0 = Put(pGear, m_pHall);
    // The entry is put in by hand and then marked stale, so the update has to drop it and clear
    // the mark even though no hint was requested.
    List().AddObjectHint(1, pGear0, nullptr);
    m_game.GetHints().MarkStale();
    m_game.m_calls.clear();
    List().Update({}, false, false, 1.0, 0.1);
    EXPECT_TRUE(List().GetEntries().empty()) << "the graph moved on since the entries were found";
    EXPECT_FALSE(m_game.GetHints().IsStale());
    EXPECT_EQ(m_game.m_calls, CStrings{}) << "no automatic hint this step";

    // Without automatic play the automatic hint is the hint button's.
    m_game.m_bAutoPlay = false;
    // The request makes the next update act as a press would: the hint is shown and the charge
    // goes to 0. The recorded name is Key because that is the block's name, whatever the variable
    // is called.
    m_game.GetHints().RequestAutoHint();
    List().Update({}, false, false, 1.0, 0.1);
    EXPECT_EQ(m_game.m_calls, CStrings{"ShowHint Key -1 0"});
    EXPECT_EQ(m_game.GetHints().GetCharge(), 0.0f);
}

TEST_F(AutoPlay, UnderAutomaticPlayTheHintedObjectIsUsed)
{
    CLogicBlock* pGear = ObjectBlock("Key", true);
    Build();
    Enter(m_pHall);
    Put(pGear, m_pHall);
    m_game.GetHints().RequestAutoHint();
    m_game.m_calls.clear();
    List().Update({}, false, true, 1.0, 0.1);
    // The object took the use: nothing applies to it here, so the game part answers with its fail feedback.
    EXPECT_EQ(m_game.m_calls, CStrings{"ShowFailFeedback "});
    m_game.m_calls.clear();
    // Once the step is ended the request is spent, so the same update that used the object before
    // now leaves it alone.
    m_game.GetHints().EndAutoHintStep();
    List().Update({}, false, true, 1.0, 0.1);
    EXPECT_EQ(m_game.m_calls, CStrings{}) << "only a step with an automatic hint plays";
}
