/*
 * Tests how action-object blocks of a chapter's logic document open puzzles and mini-games, and
 * what follows when these are won, closed, skipped or scored. The fixture sets up chapter content
 * in a temporary folder, an empty document and a recording part; a test adds blocks, sets their
 * properties and then calls the part. Puzzles and mini-games are made from the class name in a
 * block, so the two test classes are registered under names of their own before any test runs.
 * Outcomes are read from the calls the part records, the puzzle open in a location, the
 * application's current mini-game and the progress counts.
 */
#include "engine/reflection/Registrar.h"
#include "game/logic/QuestControllers.h"
#include "game/minigames/MiniGame.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "game/registry/ConstructorArguments.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/logic/LogicObjects.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/RecordingGameGraphics.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;

// The puzzle content names by "CPuzzleStartTestPuzzle".
class CStartTestPuzzle : public TestSupport::CQuietTestPuzzle {
public:
    CStartTestPuzzle(CPartGame* pPartGame, LogicSDK::CLogicActionObjectBlock* pBlock)
        : CQuietTestPuzzle(pBlock), m_pPartGame(pPartGame)
    {
    }
    static Engine::ClassTypeNode* GetStaticType()
    {
        // Names CQuestLogicObject as the base, passing over the test class in between, and so
        // agrees with the base given in the registration below.
        return Engine::Reflection::MakeClassNode<CStartTestPuzzle, CQuestLogicObject>();
    }
    Engine::ClassTypeNode* GetType() const override { return GetStaticType(); }

    void Init(CQuestActionObjectController* pController) override { Inits().push_back(pController); }
    // The list belongs to the class because the part makes the puzzle, and a test has no object to
    // ask beforehand. It outlives each test, so clear it before counting.
    static std::vector<CQuestActionObjectController*>& Inits()
    {
        static std::vector<CQuestActionObjectController*> inits;
        return inits;
    }

    CPartGame* m_pPartGame;
};

// The mini-game content names by "CPuzzleStartTestMiniGame".
class CStartTestMiniGame : public CMiniGame {
    QV_CLASS_TYPE_NODE(CStartTestMiniGame, CMiniGame)
public:
    explicit CStartTestMiniGame(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}
    void Render() override {}
    // Loading takes five seconds on the test's clock.
    void Load() override
    {
        // With no clock set, loading takes no time; only a test that sets one sees the jump of
        // 5000 milliseconds.
        if (LoadClock() != nullptr)
            LoadClock()->Advance(5000);
    }
    // Returns a reference to the pointer, so that a test can assign the clock through the call.
    // Set it back to null afterwards, since the clock belongs to that test's application.
    static TestSupport::CFakeClock*& LoadClock()
    {
        static TestSupport::CFakeClock* pClock = nullptr;
        return pClock;
    }
};

// The registrations run while this constant is initialized, before the first test. The names are
// the strings that blocks carry in "Class" and "MiniGameClass"; they differ from the C++ class
// names, so a changed name must be changed in the tests' properties too.
const bool s_bRegistered = [] {
    Engine::Reflection::CClassRegistration<CStartTestPuzzle>("CPuzzleStartTestPuzzle")
        .Base<CQuestLogicObject>()
        .Constructor<CPartGameArgument, CActionObjectBlockArgument>({"pPartGame", {"pActionObjectBlock", 1}});
    Engine::Reflection::CClassRegistration<CStartTestMiniGame>("CPuzzleStartTestMiniGame")
        .Base<CMiniGame>()
        .Constructor<CAppArgument>({"pApp"});
    return true;
}();

// A recording game part over the chapter content (its place files are the chapter's), with a logic document.
class PuzzleStart : public ::testing::Test {
protected:
    PuzzleStart()
    {
        // The members, the part among them, already exist when this body runs. The files must
        // still be written before the content is opened, and opened before the part loads its
        // first place file.
        Content::WriteChapterData(m_dir.Path());
        m_app.OpenContent(m_dir.File("data"));
        m_app.AddActiveProfile();
        // A copy whose settings turn the achievements off; the tests of their unlocks turn them on.
        m_app.ReadAchievementsSetting(false);
        // The game's dialogs come from the chapter's game place, as the load reads it.
        m_part.GetResources().SetGamePlace(
            m_part.GetResources().GetPlaceFiles()->LoadPlaceFile("place/game.place", false));
        m_pLayer = TestSupport::AddLayer(m_document);
        // Tests add their blocks to the document after this call, and the search for a marked
        // block has to find them there.
        m_part.GetChapter().SetChapterDocument(m_document, "logic/chapter1.logic");
    }
    ~PuzzleStart() override
    {
        // The chapter holds plain pointers to the locations, and m_locations is destroyed before
        // m_part because it is declared after it. Clearing the chapter first keeps it from being
        // left with pointers to locations that are gone.
        m_part.GetChapter().ClearLocationsAndObjects();
        m_part.GetWindows().SetInventory(nullptr);
    }
    // A location over the loaded place file "place/chapter1/<name>.place".
    CQuestLocationController& Location(const char* pName)
    {
        const Engine::CString path = Engine::CString("place/chapter1/") + pName + ".place";
        CRefPtr<PlaceSDK::CPlaceFile> pPlace = m_part.GetResources().GetPlaceFiles()->LoadPlaceFile(path, false);
        // Held by unique_ptr so that a location keeps its address when the vector grows: the
        // chapter's pointer and the reference returned here both depend on that.
        m_locations.push_back(std::make_unique<CQuestLocationController>(&m_part, pPlace.Get(), false));
        m_locations.back()->SetName(pName);
        m_part.GetChapter().AddLocation(m_locations.back().get());
        return *m_locations.back();
    }
    // An action-object block of the type and object flags with its controller, its output connected to an action
    // block "next".
    CQuestActionObjectController& ActionObject(const char* pName, int32_t nType = 0, uint32_t nObjectFlags = 0)
    {
        LogicSDK::CLogicBlock* pBlock =
            TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionObjectBlock(), pName);
        LogicSDK::CLogicBlock* pNext = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionBlock(),
                                                             (std::string(pName) + " next").c_str());
        // The connection gives a finished block something to fire; the recorded call names both
        // ends, as in "pipes>pipes next".
        TestSupport::Connect(m_document, pBlock, 1, 0, pNext, 0, 0);
        // The flags and the type are set before ReadBlockParams, so that they are in place when
        // the controller reads the block. A property that a test sets on the block later comes
        // after that reading.
        TestSupport::SetFlags(pBlock->m_properties, "ActionObjectFlags", nObjectFlags);
        TestSupport::SetEnum(pBlock->m_properties, "ActionObjectType", nType);
        auto* pController = m_part.GetControllerTable().Create<CQuestActionObjectController>(&m_part);
        pController->ReadBlockParams(pBlock);
        m_part.GetControllerTable().Register(pBlock, pController);
        return *pController;
    }
    // Sets the properties that a block needs to start the test mini-game. The optional ones are
    // left out, so that a test can see their defaults.
    static void MiniGameProperties(LogicSDK::CLogicBlock* pBlock)
    {
        TestSupport::SetString(pBlock->m_properties, "MiniGameClass", "CPuzzleStartTestMiniGame");
        TestSupport::SetString(pBlock->m_properties, "PlaceFile", "place/minigame.place");
        TestSupport::SetString(pBlock->m_properties, "MenuPlaceFile", "place/minigame_menu.place");
    }
    // Null when no mini-game is current, and also when the current one is of another class.
    CStartTestMiniGame* MiniGame() const { return dynamic_cast<CStartTestMiniGame*>(m_app.GetCurrentMiniGame().Get()); }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    LogicSDK::CLogicDocument m_document;
    LogicSDK::CLogicLayer* m_pLayer = nullptr;
    TestSupport::CRecordingPartGame m_part{&m_app, 0};
    std::vector<std::unique_ptr<CQuestLocationController>> m_locations;
};

TEST_F(PuzzleStart, APuzzleOpensOnceInTheLocationOfItsPlaceFileAndAnUnknownClassMakesNothing)
{
    CQuestLocationController& location = Location("location1");
    CQuestActionObjectController& puzzle = ActionObject("puzzle");
    TestSupport::SetString(puzzle.GetBlock()->m_properties, "Class", "CPuzzleStartTestPuzzle");
    TestSupport::SetPlaceFile(puzzle.GetBlock()->m_properties, "PlaceFile", "place/chapter1/location1.place");
    // Drops what earlier tests may have left in the list shared by the class, so that the counts
    // below are this test's own.
    CStartTestPuzzle::Inits().clear();
    m_part.GetConnectors().CreateQuestLogicObject(&puzzle);
    CRefPtr<CQuestLogicObject> pOpen = location.GetActiveLogicObject();
    ASSERT_TRUE(pOpen);
    EXPECT_NE(dynamic_cast<CStartTestPuzzle*>(pOpen.Get()), nullptr);
    EXPECT_EQ(pOpen->GetBlock(), puzzle.GetBlock());
    EXPECT_EQ(CStartTestPuzzle::Inits(), std::vector<CQuestActionObjectController*>{&puzzle});

    CQuestActionObjectController& other = ActionObject("other");
    TestSupport::SetString(other.GetBlock()->m_properties, "Class", "CPuzzleStartTestPuzzle");
    TestSupport::SetPlaceFile(other.GetBlock()->m_properties, "PlaceFile", "place/chapter1/location1.place");
    m_part.GetConnectors().CreateQuestLogicObject(&other);
    // The second block names the same place file, so it meets a location whose puzzle is already
    // open: the first puzzle stays, and no second Init is recorded.
    EXPECT_EQ(location.GetActiveLogicObject(), pOpen);
    EXPECT_EQ(CStartTestPuzzle::Inits().size(), 1u);

    // A location with nothing open, so that the attempt gets as far as looking up the class
    // instead of ending at a puzzle that is already there.
    CQuestLocationController& second = Location("location2");
    CQuestActionObjectController& unknown = ActionObject("unknown");
    TestSupport::SetString(unknown.GetBlock()->m_properties, "Class", "CNoSuchPuzzle");
    TestSupport::SetPlaceFile(unknown.GetBlock()->m_properties, "PlaceFile", "place/chapter1/location2.place");
    EXPECT_EQ(TestSupport::ErrorOf([&] { m_part.GetConnectors().CreateQuestLogicObject(&unknown); }),
              "Can't find reflector for class 'CNoSuchPuzzle'");
    EXPECT_FALSE(second.GetActiveLogicObject());
}

TEST_F(PuzzleStart, AMiniGameStartsWithTheBlocksParametersAndItsWinFiresTheOutputsOnce)
{
    m_part.SetLocaleStrings({{"HINT_PIPES", "Turn the pipes"}});
    // The panel laid out from the game place, whose layer "inventory" stands it (pivot at its top-left) at
    // (12, 650) to (1012, 768).
    const CRefPtr<PlaceSDK::CPlaceFile> pGamePlace =
        m_part.GetResources().GetPlaceFiles()->LoadPlaceFile("place/game.place", false);
    PlaceSDK::CPlaceTransform& panel =
        pGamePlace->GetLayer("inventory")->GetObject("inventory")->GetObject().GetTransform();
    panel.position = {12.0f, 650.0f, 0.0f};
    // The right and bottom edges follow from position and size: 12 + 1000 = 1012 and 650 + 118 =
    // 768. These are the last two numbers of the rectangle that the mini-game is handed below.
    panel.size = {1000.0f, 118.0f, 0.0f};
    m_part.GetWindows().SetInventory(
        CRefPtr<CInventoryPanel>(new CInventoryPanel(&m_part, pGamePlace.Get(), nullptr, nullptr, nullptr, nullptr)));
    m_part.GetInventory()->Layout();
    // Object flag 2 only.
    CQuestActionObjectController& game = ActionObject("pipes", 0, 2);
    MiniGameProperties(game.GetBlock());
    CStartTestMiniGame::LoadClock() = &m_app.Clock();
    // Taken just before the start, during which Load moves the test clock on by five seconds. The
    // bound below holds only if the application's timer leaves that jump out.
    const int64_t nBefore = m_app.GetTimer().GetTime();
    m_part.GetConnectors().StartMiniGame(&game, true);
    // Cleared at once, so that the second start in this test and the starts of later tests load
    // without a jump.
    CStartTestMiniGame::LoadClock() = nullptr;
    EXPECT_LT(m_app.GetTimer().GetTime() - nBefore, 1000000) << "the start is not play time";
    CStartTestMiniGame* pMiniGame = MiniGame();
    ASSERT_NE(pMiniGame, nullptr);
    EXPECT_STREQ(pMiniGame->GetStart().placeFile.CStr(), "place/minigame.place");
    EXPECT_STREQ(pMiniGame->GetStart().menuPlaceFile.CStr(), "place/minigame_menu.place");
    // The block has no particle file, number or hint text yet, so the start carries the defaults:
    // empty texts and -1.
    EXPECT_STREQ(pMiniGame->GetStart().particleFile.CStr(), "");
    EXPECT_EQ(pMiniGame->GetStart().nIntParam, -1);
    EXPECT_STREQ(pMiniGame->GetStart().hintTextId.CStr(), "");
    EXPECT_EQ(pMiniGame->GetStart().nChapter, 0);
    EXPECT_TRUE(pMiniGame->GetStart().bNoZoomIn);
    EXPECT_FALSE(pMiniGame->GetStart().bCanWin);
    EXPECT_TRUE(pMiniGame->GetStart().bCanSkip);
    EXPECT_EQ(std::vector<int32_t>(pMiniGame->GetStart().anInventoryRect, pMiniGame->GetStart().anInventoryRect + 4),
              (std::vector<int32_t>{12, 650, 1012, 768}));
    // The part remembers the block that started the mini-game; completing or cancelling works on
    // this block.
    EXPECT_EQ(m_part.GetFrame().GetMiniGameReturn(), &game);

    TestSupport::SetString(game.GetBlock()->m_properties, "GlimFile", "glim/pipes.glim");
    TestSupport::SetInt(game.GetBlock()->m_properties, "MiniGameIntParam", 4);
    TestSupport::SetLocaleString(game.GetBlock()->m_properties, "HintTextLocaleID", "HINT_PIPES");
    // The properties are read at each start, so the values set since the first one arrive now. The
    // checks ask for the current mini-game again because pMiniGame was taken from the earlier
    // start.
    m_part.GetConnectors().StartMiniGame(&game, false);
    EXPECT_STREQ(MiniGame()->GetStart().particleFile.CStr(), "glim/pipes.glim");
    EXPECT_EQ(MiniGame()->GetStart().nIntParam, 4);
    // The property holds the text's id; the start carries the text that the locale gives for it.
    EXPECT_STREQ(MiniGame()->GetStart().hintTextId.CStr(), "Turn the pipes");

    // Forgets what was recorded during the starts, so that the list holds the calls of the
    // completion alone.
    m_part.m_calls.clear();
    m_part.CompleteMiniGameBlock();
    EXPECT_TRUE(game.IsCompleted());
    EXPECT_EQ(m_part.m_calls, (std::vector<std::string>{"Execute pipes>pipes next 0 -1 1 0 0 0 0"}));
    EXPECT_EQ(m_part.GetFrame().GetMiniGameReturn(), nullptr);
    // The first completion cleared the remembered block, so this one has nothing to complete and
    // the output is not fired again.
    m_part.CompleteMiniGameBlock();
    EXPECT_EQ(m_part.m_calls.size(), 1u);
}

TEST_F(PuzzleStart, AClosedMiniGameFiresNothingAndDropsTheSelection)
{
    CQuestActionObjectController& game = ActionObject("pipes");
    MiniGameProperties(game.GetBlock());
    m_part.GetWindows().SetInventory(CRefPtr<CInventoryPanel>(new CInventoryPanel()));
    m_part.GetConnectors().StartMiniGame(&game, false);
    m_part.GetInventory()->TakeItem(reinterpret_cast<CQuestObject*>(&game));
    m_part.m_calls.clear();
    // Cancelling drops the remembered block as well as the selection. That is why the completion
    // that follows it below still fires nothing and leaves the list empty.
    m_part.CancelMiniGameBlock();
    EXPECT_TRUE(m_part.m_calls.empty());
    EXPECT_FALSE(game.IsCompleted());
    EXPECT_EQ(m_part.GetInventory()->GetSelected(), nullptr);
    m_part.CompleteMiniGameBlock();
    EXPECT_TRUE(m_part.m_calls.empty());
}

TEST_F(PuzzleStart, AMissingMiniGamePropertyIsReported)
{
    CQuestActionObjectController& game = ActionObject("pipes");
    // Set one by one instead of through MiniGameProperties, so that only "MenuPlaceFile" is absent
    // and the error must name it and the block.
    TestSupport::SetString(game.GetBlock()->m_properties, "MiniGameClass", "CPuzzleStartTestMiniGame");
    TestSupport::SetString(game.GetBlock()->m_properties, "PlaceFile", "place/minigame.place");
    EXPECT_EQ(TestSupport::ErrorOf([&] { m_part.GetConnectors().StartMiniGame(&game, false); }),
              "Can't find setting named 'MenuPlaceFile' in block 'pipes'");
    // The property is missed before any mini-game becomes the current one.
    EXPECT_EQ(MiniGame(), nullptr);
}

TEST_F(PuzzleStart, AMiniGameStartHidesTheHintOverlaySetsTheArrowAndStopsAutomaticPlayWhenAsked)
{
    TestSupport::CRecordingGameGraphics cursors;
    m_app.SetGameGraphics(&cursors);
    m_part.GetResources().SetCommonPlace(
        m_part.GetResources().GetPlaceFiles()->LoadPlaceFile("place/common.place", false));
    PlaceSDK::CPlaceLayer& hint = *m_part.GetResources().GetCommonPlace()->GetLayer("hint")->GetLayer();
    // With no objects in the layer, the loops over them below would pass without checking
    // anything.
    ASSERT_FALSE(hint.GetObjects().empty());
    CQuestActionObjectController& game = ActionObject("pipes");
    MiniGameProperties(game.GetBlock());
    const struct {
        bool bAutoPlay;
        bool bStopAtMiniGames;
        bool bAutoPlayAfter;
    } cases[] = {{true, true, false}, {true, false, true}, {false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "auto " << c.bAutoPlay << " stop " << c.bStopAtMiniGames);
        m_app.SetAutoPlay(false, false, false, c.bStopAtMiniGames);
        m_part.m_bAutoPlay = c.bAutoPlay;
        // Shown again in every round, because the start in the round before has hidden it. Bit 8
        // of an object's flags marks it hidden, so it must be clear before the start and set after
        // it.
        m_part.GetHintButton().UpdateHintOverlay(true, {}, 0.0, 0.0);
        for (PlaceSDK::CPlaceObject* pObject : hint.GetObjects())
            ASSERT_EQ(pObject->GetFlags() & 8, 0);
        // Emptied in each round, so that exactly one cursor change, to 1, is expected from each
        // start.
        cursors.m_cursors.clear();
        m_part.GetConnectors().StartMiniGame(&game, false);
        EXPECT_EQ(m_part.m_bAutoPlay, c.bAutoPlayAfter);
        for (PlaceSDK::CPlaceObject* pObject : hint.GetObjects())
            EXPECT_EQ(pObject->GetFlags() & 8, 8) << "the overlay is hidden";
        EXPECT_EQ(cursors.m_cursors, std::vector<int32_t>{1});
    }
    // The recorder is a local that ends with this test, while the application lives on in the
    // fixture, so the pointer is taken back here.
    m_app.SetGameGraphics(nullptr);
    m_part.GetResources().SetCommonPlace(nullptr);
}

TEST_F(PuzzleStart, TheMarkedBlockStartsItsMiniGameOnceAndItsEndFiresNothing)
{
    // Comes first in the document but has no "@" at the front of its name, so the search must pass
    // over it.
    ActionObject("plain");
    CQuestActionObjectController& first = ActionObject("@first");
    MiniGameProperties(first.GetBlock());
    CQuestActionObjectController& second = ActionObject("@second");
    MiniGameProperties(second.GetBlock());
    // Tells the two marked blocks apart: a start from @second would carry 2, while @first has no
    // such property and gives the default -1.
    TestSupport::SetInt(second.GetBlock()->m_properties, "MiniGameIntParam", 2);
    m_part.GetPuzzles().StartAtMarkedBlock(0.0, 0.01);
    ASSERT_NE(MiniGame(), nullptr);
    EXPECT_EQ(MiniGame()->GetStart().nIntParam, -1) << "the first marked block in the document's order starts";
    // Unlike a start through the connectors, this one remembers no block to return to, so the
    // completion at the end of the test fires nothing and leaves @first uncompleted.
    EXPECT_EQ(m_part.GetFrame().GetMiniGameReturn(), nullptr);
    m_app.CloseMiniGame(&m_part, 0.0, 0.01);
    // The marked start happens once for the part: with the mini-game closed, a second call neither
    // repeats @first nor goes on to @second.
    m_part.GetPuzzles().StartAtMarkedBlock(0.0, 0.01);
    EXPECT_EQ(MiniGame(), nullptr);
    m_part.m_calls.clear();
    m_part.CompleteMiniGameBlock();
    EXPECT_TRUE(m_part.m_calls.empty());
    EXPECT_FALSE(first.IsCompleted());
}

TEST_F(PuzzleStart, AMarkedPuzzleBlockTakesTheChapterToItsLocation)
{
    Location("location1");
    CQuestLocationController& target = Location("location2");
    CQuestActionObjectController& lock = ActionObject("@lock");
    TestSupport::SetEnum(lock.GetBlock()->m_properties, "ActionObjectType", 4);
    // The place file picks the location: location2 is entered although location1 was added to the
    // chapter first.
    TestSupport::SetString(lock.GetBlock()->m_properties, "PlaceFile", "place/chapter1/location2.place");
    // The block names neither a puzzle class nor a mini-game class, and that must not count as an
    // error here: going to the location is enough.
    EXPECT_EQ(TestSupport::ErrorOf([&] { m_part.GetPuzzles().StartAtMarkedBlock(0.0, 0.01); }), "");
    EXPECT_EQ(m_part.GetChapter().GetCurrentLocation(), &target);
    EXPECT_EQ(MiniGame(), nullptr);
}

TEST_F(PuzzleStart, ResultsCountWinsSkipsAndUncountedTimesAndUnlockTheirAchievements)
{
    // The fixture has switched the achievements off; without this the results would be counted but
    // nothing unlocked.
    m_app.ReadAchievementsSetting(true);
    CQuestProfile& profile = *m_app.GetProfileObject();
    std::vector<std::vector<int32_t>> unlocked;
    for (int i = 0; i < 5; ++i) {
        m_part.RecordMiniGameResult(false, 10.0 + i, 0);
        // A copy of the ids after each win, so that entry i shows the state after win i + 1: 301
        // comes with the first win, 303 is there by the fourth, and 305 comes with the fifth.
        unlocked.push_back(profile.m_pendingIds);
    }
    EXPECT_EQ(unlocked[0], std::vector<int32_t>{301});
    EXPECT_EQ(unlocked[3], (std::vector<int32_t>{301, 303}));
    EXPECT_EQ(unlocked[4], (std::vector<int32_t>{301, 303, 305}));
    EXPECT_EQ(profile.m_nAchievementCounterB, 5);
    EXPECT_EQ(m_part.GetProgress().GetCounts().nMiniGamesWon, 5);
    EXPECT_EQ(m_part.GetProgress().GetCounts().fLongestWonMiniGame, 14.0);
    // The five wins took 10, 11, 12, 13 and 14 seconds: 60 in all, the longest 14.
    EXPECT_EQ(m_part.GetProgress().GetCounts().fWonMiniGameTime, 60.0);

    // The shorter skip comes second, so the longest skipped time must stay at 30 and not become
    // the latest one. Skips add to the total time, 60 + 30 + 20 = 110, but not to the time of won
    // games, which stays at 60.
    m_part.RecordMiniGameResult(true, 30.0, 0);
    m_part.RecordMiniGameResult(true, 20.0, 0);
    EXPECT_EQ(m_part.GetProgress().GetCounts().nMiniGamesSkipped, 2);
    EXPECT_EQ(m_part.GetProgress().GetCounts().nMiniGamesWon, 5);
    EXPECT_EQ(m_part.GetProgress().GetCounts().fLongestSkippedMiniGame, 30.0);
    EXPECT_EQ(m_part.GetProgress().GetCounts().fWonMiniGameTime, 60.0);
    EXPECT_EQ(m_part.GetProgress().GetCounts().fMiniGameTime, 110.0);

    // A last argument other than zero keeps the result out of the numbers won and skipped, but its
    // time still counts: the total becomes 110 + 100 = 210, the won time 60 + 100 = 160, and the
    // longest win 100. It unlocks nothing more either, so three ids remain.
    m_part.RecordMiniGameResult(false, 100.0, 1);
    EXPECT_EQ(m_part.GetProgress().GetCounts().nMiniGamesWon, 5);
    EXPECT_EQ(m_part.GetProgress().GetCounts().nMiniGamesSkipped, 2);
    EXPECT_EQ(m_part.GetProgress().GetCounts().fMiniGameTime, 210.0);
    EXPECT_EQ(m_part.GetProgress().GetCounts().fWonMiniGameTime, 160.0);
    EXPECT_EQ(m_part.GetProgress().GetCounts().fLongestWonMiniGame, 100.0);
    EXPECT_EQ(profile.m_pendingIds.size(), 3u);
}

// The open puzzle of the current location, skippable or not.
class PuzzleSkip : public PuzzleStart {
protected:
    PuzzleSkip()
    {
        CQuestLocationController& location = Location("location1");
        // The block's name "hall" is what the survey lines give as the location, just as "clock"
        // below names the puzzle.
        location.SetBlock(TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateLocationBlock(), "hall"));
        // Skipping acts on the puzzle of the current location, so the location has to be entered
        // and not merely added.
        TestSupport::EnterAtOnce(m_part, &location);
        m_pLocation = &location;
        m_pPuzzleBlock = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionObjectBlock(), "clock");
        OpenPuzzle();
        // The survey lines end with this play time, written as 100.000000.
        m_part.GetProgress().RestorePlayTime(100.0);
        // The logger is shared by the whole program, so the destructor switches the survey lines
        // off again for the tests that follow.
        Engine::CLogger::GetInstance().SetSurveyLogging(true);
    }
    ~PuzzleSkip() override { Engine::CLogger::GetInstance().SetSurveyLogging(false); }
    // A fresh puzzle of the block, played for 42 seconds, open in the current location.
    void OpenPuzzle()
    {
        // The puzzle records into the part's own list, so that its calls and the part's stand
        // together in one order. The fixture keeps a reference of its own, which lets a test
        // examine the puzzle after it has been finished.
        m_pPuzzle = CRefPtr<TestSupport::CRecordingLogicObject>(
            new TestSupport::CRecordingLogicObject(m_pPuzzleBlock, m_part.m_calls));
        // These 42 seconds return as the value of the survey line that ends in "_TIME".
        m_pPuzzle->UpdateTime(42.0);
        m_pLocation->SetActiveLogicObject(m_pPuzzle.Get());
    }

    TestSupport::CLogCapture m_log;
    CQuestLocationController* m_pLocation = nullptr;
    LogicSDK::CLogicBlock* m_pPuzzleBlock = nullptr;
    CRefPtr<TestSupport::CRecordingLogicObject> m_pPuzzle;
};

TEST_F(PuzzleSkip, ASkippablePuzzleIsFinishedAsSkippedAnotherSkipsAStep)
{
    m_pPuzzle->m_bSkippableByButton = true;
    // The achievements are off in the fixture, so one press finishes the puzzle without a
    // question.
    m_part.GetConnectors().SkipLogicObject(1.0, 0.5);
    EXPECT_TRUE(m_pPuzzle->WasSkipped());
    EXPECT_TRUE(m_pPuzzle->IsCompleted());
    EXPECT_TRUE(m_log.HasLine(
        "SURVEY: CHAPTER1_SKIP_PRESSED_IN_GAME_LOCATION_<hall>_LOGIC_OBJECT_CONTROLLER_SKIPPED_<clock> = 100.000000"));
    EXPECT_TRUE(m_log.HasLine(
        "SURVEY: CHAPTER1_SKIP_PRESSED_IN_GAME_LOCATION_<hall>_LOGIC_OBJECT_CONTROLLER_SKIPPED_<clock>_TIME = "
        "42.000000"));

    // The new puzzle starts without the skippable flag, so the same press only skips a step. The
    // two numbers of the press are handed on to it, as the recorded "SkipStep 1 0.5" shows, and
    // the survey line says STEP instead of SKIPPED.
    OpenPuzzle();
    m_part.m_calls.clear();
    m_part.GetConnectors().SkipLogicObject(1.0, 0.5);
    EXPECT_FALSE(m_pPuzzle->IsCompleted());
    EXPECT_EQ(m_part.m_calls, std::vector<std::string>{"SkipStep 1 0.5"});
    EXPECT_TRUE(m_log.HasLine(
        "SURVEY: CHAPTER1_SKIP_PRESSED_IN_GAME_LOCATION_<hall>_LOGIC_OBJECT_CONTROLLER_STEP_<clock> = 100.000000"));
}

TEST_F(PuzzleSkip, WithAchievementsTheFirstPressAsksAndTheConfirmedOneSkips)
{
    m_app.ReadAchievementsSetting(true);
    m_pPuzzle->m_bSkippable = true;
    // With achievements on, the press only puts up the dialog and leaves the puzzle as it was.
    m_part.GetConnectors().SkipLogicObject(1.0, 0.5);
    ASSERT_TRUE(m_part.GetDialogs().GetSkipConfirm());
    EXPECT_TRUE(m_part.GetDialogs().GetSkipConfirm()->IsShowRequested());
    EXPECT_FALSE(m_pPuzzle->IsCompleted());
    // The same call counts as the confirmation while the dialog is up: it takes the dialog away
    // and finishes the puzzle as skipped.
    m_part.GetConnectors().SkipLogicObject(1.0, 0.5);
    EXPECT_FALSE(m_part.GetDialogs().GetSkipConfirm());
    EXPECT_TRUE(m_pPuzzle->WasSkipped() && m_pPuzzle->IsCompleted());
}

}  // namespace
