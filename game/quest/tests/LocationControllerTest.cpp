// The location controller over a recording game part of the chapter content: its activation by connector flags,
// its step (coin panel, panel fade, the open puzzle), the completion of a done puzzle, its save, and its scenes.

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/reflection/Registrar.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/logic/QuestControllers.h"
#include "game/part/PartGame.h"
#include "game/dialogs/screens/ScenePlayer.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "game/registry/ConstructorArguments.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/ScriptedMusicBank.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"
#include "tools/content/StartupContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace LocationRunTest {

using Engine::CRefPtr;
using TestSupport::ErrorOf;

// The puzzle content names by "CLocationRunTestPuzzle": it records what the location hands it before each update,
// takes the click when told, and saves one int of its own after the base's time.
class CLocationRunPuzzle : public TestSupport::CQuietTestPuzzle {
public:
    CLocationRunPuzzle(CPartGame* pPartGame, LogicSDK::CLogicActionObjectBlock* pBlock)
        : CQuietTestPuzzle(pPartGame, pBlock)
    {
    }
    static Engine::ClassTypeNode* GetStaticType()
    {
        return Engine::Reflection::MakeClassNode<CLocationRunPuzzle, CQuestLogicObject>();
    }
    Engine::ClassTypeNode* GetType() const override { return GetStaticType(); }

    bool Update(double /*fTime*/, double fStep) override
    {
        m_seen.push_back(
            {HasPointerOverride(), IsOverrideButtonDown(), GetOverridePointer().x, GetOverridePointer().y});
        UpdateTime(fStep);
        return m_bTakesClick;
    }
    bool Serialize(CArchive& archive, uint32_t nVersion) override
    {
        CQuestLogicObject::Serialize(archive, nVersion);
        SerializeInt32(archive, m_nState);
        return true;
    }
    bool UsesHoPanel() const override { return m_bAbove; }
    bool ShowsHoPanel() const override { return m_bAbove; }

    struct SSeen {
        bool bOverride;
        bool bButton;
        float x;
        float y;
    };
    std::vector<SSeen> m_seen;
    bool m_bTakesClick = false;
    bool m_bAbove = false;
    int32_t m_nState = 0;
};

const bool s_bRegistered = [] {
    Engine::Reflection::CClassRegistration<CLocationRunPuzzle>("CLocationRunTestPuzzle")
        .Base<CQuestLogicObject>()
        .Constructor<CPartGameArgument, CActionObjectBlockArgument>({"pPartGame", {"pActionObjectBlock", 1}});
    return true;
}();

class CLocationRunTutorial : public CQuestTutorial {
public:
    using CQuestTutorial::CQuestTutorial;
    void OnLogicBlock(const Engine::CString& blockName) override { m_names.emplace_back(blockName.CStr()); }
    std::vector<std::string> m_names;
};

// Records the location changes, the cancels (whether they drop the selection), the pending runs (answered by
// m_bPendingFree) and the puzzle results; makes puzzles as the game part does.
class CLocationRunPart : public TestSupport::CRecordingPartGame, public IQuestLocationHost {
public:
    CLocationRunPart(Engine::CGameApplication* pApp, int32_t nChapterId) : CRecordingPartGame(pApp, nChapterId)
    {
        SetLocationHost(this);
    }
    void ChangeLocation(CQuestLocationController* pTarget, const SLocationChange& options) override
    {
        m_changes.emplace_back(pTarget, options);
    }
    bool CancelInteraction(bool bClearMessage, bool bClearHints, bool bDropSelection, bool bResetIdle) override
    {
        m_drops.push_back(bDropSelection);
        return GetNavigation().CancelInteraction(bClearMessage, bClearHints, bDropSelection, bResetIdle) &&
               !m_bCancelRefused;
    }
    bool TakePendingActionsMark() override { return GetNavigation().TakePendingActionsMark(); }
    bool RunPendingActions(double, double) override
    {
        ++m_nPendingRuns;
        return m_bPendingFree;
    }
    bool PrepareLocationChange(bool bKeepSelection, double fNow, double fStep) override
    {
        return GetNavigation().PrepareLocationChange(bKeepSelection, fNow, fStep);
    }
    bool IsInventoryRequested(float fPanelVisibility) const override
    {
        return GetNavigation().IsInventoryRequested(fPanelVisibility);
    }
    void RecordPlayedScene(const Engine::CString& key, bool bForward, const Engine::CString& interval) override
    {
        GetNavigation().RecordPlayedScene(key, bForward, interval);
    }
    void CreateQuestLogicObject(CQuestActionObjectController* pController) override
    {
        ++m_nPuzzlesMade;
        GetConnectors().CreateQuestLogicObject(pController);
    }
    void RecordMiniGameResult(bool bSkipped, double fSeconds, int32_t nDoNotCount) override
    {
        m_results.push_back({bSkipped, fSeconds, nDoNotCount});
        CPartGame::RecordMiniGameResult(bSkipped, fSeconds, nDoNotCount);
    }

    struct SResult {
        bool bSkipped;
        double fSeconds;
        int32_t nDoNotCount;
    };
    std::vector<std::pair<CQuestLocationController*, SLocationChange>> m_changes;
    std::vector<bool> m_drops;
    int32_t m_nPendingRuns = 0;
    bool m_bPendingFree = true;
    bool m_bCancelRefused = false;
    int32_t m_nPuzzlesMade = 0;
    std::vector<SResult> m_results;
};

// Counts the HO list's restarts.
class CCountingLocation : public CQuestLocationController {
public:
    using CQuestLocationController::CQuestLocationController;
    void StartHOList(bool bPictureList) override
    {
        ++m_nStarts;
        CQuestLocationController::StartHOList(bPictureList);
    }
    int32_t m_nStarts = 0;
};

// Chapter 3 (ordinal 2 in the default order 0, 3, 2 ...) with the location "hall" on the logic layer "Hall", its place
// "place/hall1.place" ("bg" with "rect", "main", "door"; scenes "main" and "open") loaded among the chapter's places.
class LocationRun : public ::testing::Test {
protected:
    explicit LocationRun(const Content::SChapterData& data = Content::SChapterData())
    {
        Content::WriteChapterData(m_dir.Path(), data);
        m_app.OpenContent(m_dir.File("data"));
        m_pLayer = TestSupport::AddLayer(m_document);
        m_pLayer->m_sName = "Hall";
        m_part.GetChapter().SetChapterDocument(m_document, "logic/chapter1.logic");
        m_pBlock = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateLocationBlock(), "hall");
        m_pSource = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionBlock(), "go");
        TestSupport::CPlaceBuilder place;
        place.Layer("bg").Object("rect").Sprite(1).At(100, 100).Size(200, 100);
        place.Object("main").Sprite(0).At(0, 0).Size(10, 10);
        place.Object("door").Sprite(1).At(300, 200).Size(40, 80);
        place.SubScene("main", 2.0).SubScene("open", 1.0);
        m_pPlace = Load("hall", place);
        m_pLocation = NewLocation(m_pPlace.Get());
        m_pLocation->SetBlock(m_pBlock);
        Engine::CLogger::GetInstance().SetSurveyLogging(true);
    }
    ~LocationRun() override
    {
        Engine::CLogger::GetInstance().SetSurveyLogging(false);
        m_part.GetChapter().ClearLocationsAndObjects();
        m_part.GetWindows().SetTutorial(nullptr);
        m_part.GetWindows().SetInventory(nullptr);
    }
    CRefPtr<PlaceSDK::CPlaceFile> Load(const std::string& stem, const TestSupport::CPlaceBuilder& place)
    {
        const std::string path = "place/" + stem + std::to_string(++m_nPlaces) + ".place";
        m_dir.Write("data/" + path, Content::Text(place.Bytes()));
        return m_part.GetResources().GetPlaceFiles()->LoadPlaceFile(path.c_str(), false);
    }
    CCountingLocation* NewLocation(PlaceSDK::CPlaceFile* pPlace)
    {
        m_locations.push_back(std::make_unique<CCountingLocation>(&m_part, pPlace, false));
        m_part.GetChapter().AddLocation(m_locations.back().get());
        return m_locations.back().get();
    }
    // A connector of the flags into the location block, with the bool properties set on it.
    CLogicActivation Activation(int32_t nFlags, std::initializer_list<std::pair<const char*, bool>> properties = {})
    {
        LogicSDK::CLogicConnector* pConnector =
            TestSupport::Wire(m_document, m_pSource, 1, m_pBlock, 0, static_cast<uint32_t>(nFlags));
        for (const auto& [pName, bValue] : properties)
            TestSupport::SetBool(pConnector->m_properties, pName, bValue);
        return CLogicActivation(pConnector, 0.0f, 3.0, 0.25);
    }
    // An action-object block of the test puzzle over the hall's place, with its controller and an output.
    CQuestActionObjectController& PuzzleBlock(const char* pName)
    {
        LogicSDK::CLogicBlock* pBlock =
            TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionObjectBlock(), pName);
        TestSupport::SetString(pBlock->m_properties, "Class", "CLocationRunTestPuzzle");
        TestSupport::SetPlaceFile(pBlock->m_properties, "PlaceFile", m_pPlace->GetPath().CStr());
        LogicSDK::CLogicBlock* pNext = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionBlock(),
                                                             (std::string(pName) + " next").c_str());
        TestSupport::Connect(m_document, pBlock, 1, 0, pNext, 0, 0);
        TestSupport::SetFlags(pBlock->m_properties, "ActionObjectFlags", 0);
        TestSupport::SetEnum(pBlock->m_properties, "ActionObjectType", 4);
        auto* pController = m_part.GetControllerTable().Create<CQuestActionObjectController>(&m_part);
        pController->ReadBlockParams(pBlock);
        m_part.GetControllerTable().Register(pBlock, pController);
        return *pController;
    }
    CLocationRunPuzzle& OpenPuzzle(CQuestActionObjectController& controller)
    {
        m_part.GetConnectors().CreateQuestLogicObject(&controller);
        return dynamic_cast<CLocationRunPuzzle&>(*m_pLocation->GetActiveLogicObject());
    }
    std::vector<std::string> Survey() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_log.Lines())
            if (line.rfind("SURVEY: ", 0) == 0)
                lines.push_back(line);
        return lines;
    }
    void Step(double fStep, bool& bButton, float x = 0.0f, float y = 0.0f)
    {
        m_fNow += fStep;
        m_pLocation->Update(m_fNow, fStep, false, bButton, x, y);
    }
    void Step(double fStep)
    {
        bool bButton = false;
        Step(fStep, bButton);
    }

    TestSupport::CLogCapture m_log;
    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    LogicSDK::CLogicDocument m_document;
    LogicSDK::CLogicLayer* m_pLayer = nullptr;
    LogicSDK::CLogicBlock* m_pBlock = nullptr;
    LogicSDK::CLogicBlock* m_pSource = nullptr;
    CLocationRunPart m_part{&m_app, 3};
    int32_t m_nPlaces = 0;
    CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    std::vector<std::unique_ptr<CCountingLocation>> m_locations;
    CCountingLocation* m_pLocation = nullptr;
    double m_fNow = 0.0;
};

// --- Activation ---

TEST_F(LocationRun, FlagsZeroOnlyMarkTheBlockAndOpenLogsItsSurveyLineAfterTheFirstMillisecond)
{
    m_part.GetProgress().RestorePlayTime(12.5);
    m_pLocation->Activate(Activation(0));
    EXPECT_EQ(m_pBlock->m_nFlags & CQuestLogicController::kReachedFlag, CQuestLogicController::kReachedFlag);
    EXPECT_FALSE(m_pLocation->IsOpen());
    EXPECT_FALSE(m_pLocation->IsNewlyOpened());
    EXPECT_TRUE(m_part.m_changes.empty());
    EXPECT_TRUE(Survey().empty());

    m_pLocation->Activate(Activation(1));
    EXPECT_TRUE(m_pLocation->IsOpen());
    EXPECT_TRUE(m_pLocation->IsNewlyOpened());
    EXPECT_EQ(Survey(), std::vector<std::string>{"SURVEY: CHAPTER2_LOCATION_ACTIVATED_<Hall> = 12.500000"});
    EXPECT_TRUE(m_part.m_changes.empty()) << "opening does not move the game";

    m_part.GetProgress().RestorePlayTime(0.001);
    m_pLocation->Activate(Activation(1));
    EXPECT_EQ(Survey().size(), 1u) << "no line at 0.001 s";
}

TEST_F(LocationRun, CompleteClosesTheLocationRunsTheCompleteSequenceAndMarksItComplete)
{
    m_pLocation->Activate(Activation(1));
    m_pLocation->Activate(Activation(2));
    EXPECT_FALSE(m_pLocation->IsOpen());
    EXPECT_TRUE(m_pLocation->IsWon());
    EXPECT_TRUE(m_part.GetDialogs().IsLocationCompletePending());
    EXPECT_DOUBLE_EQ(m_part.GetDialogs().GetLocationCompleteDelay(), 1.5);
    EXPECT_TRUE(m_part.m_changes.empty());
}

TEST_F(LocationRun, MoveHereFadesOnlyUnderFadeOnLocationChangeAndPassesTheFlagsAndTimes)
{
    const struct {
        std::initializer_list<std::pair<const char*, bool>> properties;
        bool bFadeIn;
        bool bFadeOut;
    } cases[] = {
        {{{"FadeInOnLocationChange", true}}, false, false},
        {{{"FadeInOnLocationChange", true}, {"FadeOnLocationChange", true}}, true, false},
        {{{"FadeInOnLocationChange", true}, {"FadeOutOnLocationChange", true}, {"FadeOnLocationChange", true}},
         true,
         true},
        {{{"FadeInOnLocationChange", true},
          {"FadeOutOnLocationChange", true},
          {"FadeOnLocationChange", true},
          {"DontFadeOnLocationChange", true}},
         false,
         false},
    };
    int32_t nCase = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(nCase++);
        m_part.m_changes.clear();
        m_pLocation->Activate(Activation(0x81, c.properties));
        ASSERT_EQ(m_part.m_changes.size(), 1u);
        const CPartGame::SLocationChange& change = m_part.m_changes[0].second;
        EXPECT_EQ(m_part.m_changes[0].first, m_pLocation);
        EXPECT_EQ(change.bFadeIn, c.bFadeIn);
        EXPECT_EQ(change.bFadeOut, c.bFadeOut);
        EXPECT_EQ(change.nConnectorFlags, 0x81);
        EXPECT_DOUBLE_EQ(change.fNow, 3.0);
        EXPECT_DOUBLE_EQ(change.fStep, 0.25);
        EXPECT_FALSE(change.bZoom);
    }
}

TEST_F(LocationRun, MoveHereTellsTheTutorialZoomsOnTheObjectKeepsTheSelectionAndWaitsForAnOpenDialog)
{
    CRefPtr<CLocationRunTutorial> pTutorial(new CLocationRunTutorial(&m_part.GetDialogHost()));
    m_part.GetWindows().SetTutorial(CRefPtr<CQuestTutorial>(pTutorial.Get()));
    m_part.m_placeObjects["door"] = m_pPlace->FindObject("door");
    CLogicActivation zoom = Activation(0x80, {{"ZoomOnMoveToLocation", true}, {"DontClearInventorySelection", true}});
    TestSupport::SetObject(zoom.GetConnector()->m_properties, "ZoomToObject",
                           TestSupport::PlacePath(m_pPlace->GetPath().CStr(), "bg", {"door"}));
    m_pLocation->Activate(zoom);
    EXPECT_EQ(pTutorial->m_names, std::vector<std::string>{"Hall"});
    // The location's own cancel, then the two of the change's preparation: none drops the selection.
    EXPECT_EQ(m_part.m_drops, (std::vector<bool>{false, false, false})) << "the selection is kept";
    ASSERT_EQ(m_part.m_changes.size(), 1u);
    EXPECT_TRUE(m_part.m_changes[0].second.bZoom);
    EXPECT_FLOAT_EQ(m_part.m_changes[0].second.zoomOffset.x, 320.0f);
    EXPECT_FLOAT_EQ(m_part.m_changes[0].second.zoomOffset.y, 240.0f);

    // Held actions run first; one that leaves a dialog open keeps the game where it is.
    m_part.GetPending().MarkPendingActions();
    m_part.m_bPendingFree = false;
    m_pLocation->Activate(Activation(0x80));
    EXPECT_EQ(m_part.m_nPendingRuns, 1);
    EXPECT_FALSE(m_part.GetPending().ArePendingActionsMarked());
    EXPECT_EQ(m_part.m_changes.size(), 1u);
    EXPECT_EQ(m_part.m_drops.back(), true);
    m_pLocation->Activate(Activation(0x80));
    EXPECT_EQ(m_part.m_nPendingRuns, 1) << "the mark was cleared";
    EXPECT_EQ(m_part.m_changes.size(), 2u);
}

// Before the change the game part lands what still flies and looks for a message dialog: while one is on screen
// the player stays where he is. The chapter is loaded and started, its message opened as a message block opens it,
// and closed by the player's click.
TEST_F(LocationRun, AMessageDialogOnScreenKeepsThePlayerWhereHeIs)
{
    // The chapter's places run their scene "main".
    Content::SChapterData data;
    for (const auto* pNames : {&data.locations, &data.hiddenObjectScenes})
        for (const std::string& location : *pNames)
            data.locationSubScenes[location] = {{"main", 1.0}};
    Content::WriteChapterData(m_dir.Path(), data);
    m_app.AddActiveProfile();
    m_app.UseMainLoopFrames();
    CRefPtr<CPartGame> pPart(new CPartGame(&m_app, 0));
    m_app.SetCurrentState(CRefPtr<Engine::CGameState>(pPart.Get()));
    pPart->GetNavigation().StartChapter(false);
    CQuestLocationController* pFrom = pPart->GetCurrentLocation();
    ASSERT_NE(pFrom, nullptr);
    CQuestLocationController* pTo = nullptr;
    for (CQuestLocationController* pEach : pPart->GetChapter().GetLocations())
        if (pTo == nullptr && pEach != pFrom && !pEach->IsHiddenObjectScene() && pEach->GetBlock() != nullptr)
            pTo = pEach;
    ASSERT_NE(pTo, nullptr);
    // Frames of the main loop, 20 ms each.
    const auto steps = [&](int32_t nCount) {
        for (int32_t i = 0; i < nCount; ++i)
            m_app.RunFrame(20);
    };
    steps(60);
    LogicSDK::CLogicDocument& document = *pPart->GetChapter().GetChapterDocument();
    LogicSDK::CLogicBlock* pGo =
        TestSupport::AddBlock(document, document.m_layers[0], document.CreateActionBlock(), "go_on");
    LogicSDK::CLogicConnector* pGoOn = TestSupport::Wire(document, pGo, 1, pTo->GetBlock(), 0, 0x80);

    pPart->GetLogicHost().ShowPersonMessage("Hello", nullptr, true, false, nullptr);
    steps(60);
    ASSERT_TRUE(pPart->GetDialogs().GetCharacter());
    pPart->GetLogicHost().ExecuteActionBlock(pGoOn, false, -1, true, false, false, 0.0, 0.0);
    steps(150);
    EXPECT_EQ(pPart->GetCurrentLocation(), pFrom) << "the message is on screen";
    // The player's click closes the message.
    m_app.MovePointer(512, 300);
    steps(1);
    m_app.LeftButton(true);
    steps(1);
    m_app.LeftButton(false);
    steps(100);
    ASSERT_FALSE(pPart->GetDialogs().GetCharacter());
    pPart->GetLogicHost().ExecuteActionBlock(pGoOn, false, -1, true, false, false, 0.0, 0.0);
    steps(150);
    EXPECT_EQ(pPart->GetCurrentLocation(), pTo);
    m_app.SetCurrentState(nullptr);
}

TEST_F(LocationRun, ACancelThatFailsKeepsThePlayerWhereHeIs)
{
    m_part.m_bCancelRefused = true;
    m_pLocation->Activate(Activation(0x80));
    EXPECT_EQ(m_part.m_drops.size(), 1u) << "the cancel was asked";
    EXPECT_TRUE(m_part.m_changes.empty());
    m_part.m_bCancelRefused = false;
    m_pLocation->Activate(Activation(0x80));
    EXPECT_EQ(m_part.m_changes.size(), 1u);
}

// The log names the logic layers that hold the two blocks.
TEST_F(LocationRun, ASecondBlockIsLoggedAsADuplicateAndTaken)
{
    LogicSDK::CLogicLayer* pOther = TestSupport::AddLayer(m_document);
    pOther->m_sName = "Attic";
    LogicSDK::CLogicBlock* pBlock = TestSupport::AddBlock(m_document, pOther, m_document.CreateLocationBlock(), "attic");
    m_pLocation->SetBlock(pBlock);
    EXPECT_TRUE(m_log.HasLine("Дублирующаяся локация в схеме: Hall и Attic"));
    EXPECT_EQ(m_pLocation->GetBlock(), pBlock);
}

// --- The step and the open puzzle ---

TEST_F(LocationRun, CoinsHoldThePanelTimerAndThePanelFadesInAtTwiceTheStepAndOutAfterTheTimer)
{
    m_pLocation->PlayMainScene();
    // Two coins set off for their places.
    m_pLocation->OnCoinFlightStarted();
    m_pLocation->OnCoinFlightStarted();
    ASSERT_EQ(m_pLocation->GetCoinsToPut(), 2);
    Step(0.1);
    EXPECT_FLOAT_EQ(m_pLocation->GetCoinPanelTimer(), 2.0f);
    EXPECT_FLOAT_EQ(m_pLocation->GetPanelVisibility(), 0.2f);
    for (int i = 0; i < 10; ++i)
        Step(0.1);
    EXPECT_FLOAT_EQ(m_pLocation->GetPanelVisibility(), 1.0f);
    EXPECT_FLOAT_EQ(m_pLocation->GetCoinPanelTimer(), 2.0f);

    // Without coins the timer runs down; it keeps the panel up only for the current location.
    m_pLocation->OnCoinPut(nullptr);
    m_pLocation->OnCoinPut(nullptr);
    ASSERT_EQ(m_pLocation->GetCoinsToPut(), 0);
    Step(0.5);
    EXPECT_FLOAT_EQ(m_pLocation->GetCoinPanelTimer(), 1.5f);
    EXPECT_FLOAT_EQ(m_pLocation->GetPanelVisibility(), 0.0f);
    m_part.GetChapter().SetCurrentLocation(m_pLocation);
    m_pLocation->SetPanelVisibility(0.5f);
    Step(0.1);
    EXPECT_FLOAT_EQ(m_pLocation->GetPanelVisibility(), 0.7f);
    m_part.GetSelection().SetDialogOverPanel(true);
    Step(0.1);
    EXPECT_FLOAT_EQ(m_pLocation->GetPanelVisibility(), 0.7f) << "a dialog over the panel holds its fade";
    m_part.GetSelection().SetDialogOverPanel(false);
    Step(5.0);
    EXPECT_FLOAT_EQ(m_pLocation->GetCoinPanelTimer(), 0.0f);
    EXPECT_FLOAT_EQ(m_pLocation->GetPanelVisibility(), 0.0f);
}

TEST_F(LocationRun, ADonePuzzleCompletesItsBlockFiresItsOutputsAndReportsItsTime)
{
    m_pLocation->PlayMainScene();
    CQuestActionObjectController& controller = PuzzleBlock("lock");
    CLocationRunPuzzle& puzzle = OpenPuzzle(controller);
    Step(0.5);
    Step(0.25);
    EXPECT_DOUBLE_EQ(puzzle.GetPlayTime(), 0.75);
    puzzle.MarkCompleted();
    CRefPtr<CQuestLogicObject> pHeld(&puzzle);
    m_part.m_calls.clear();
    Step(0.1);
    EXPECT_TRUE(controller.IsCompleted());
    EXPECT_EQ(m_part.m_calls, (std::vector<std::string>{"Execute lock>lock next 0 -1 1 0 0 0 0"}));
    ASSERT_EQ(m_part.m_results.size(), 1u);
    EXPECT_FALSE(m_part.m_results[0].bSkipped);
    EXPECT_DOUBLE_EQ(m_part.m_results[0].fSeconds, 0.75);
    EXPECT_EQ(m_part.m_results[0].nDoNotCount, 0);
    EXPECT_EQ(m_part.GetProgress().GetCounts().nMiniGamesWon, 1);
    EXPECT_FALSE(m_pLocation->GetActiveLogicObject());
    EXPECT_FALSE(m_pLocation->GetKeptLogicObject()) << "released without the keep flag";
    EXPECT_EQ(puzzle.m_seen.size(), 2u) << "a done puzzle is not updated again";

    // "DontCountController" on the block's layer keeps the puzzle out of the counts.
    TestSupport::SetBool(m_pLayer->m_properties, "DontCountController", true);
    CLocationRunPuzzle& second = OpenPuzzle(PuzzleBlock("safe"));
    second.SkipWhole();
    Step(0.1);
    ASSERT_EQ(m_part.m_results.size(), 2u);
    EXPECT_TRUE(m_part.m_results[1].bSkipped);
    EXPECT_EQ(m_part.m_results[1].nDoNotCount, 1);
}

TEST_F(LocationRun, APuzzleKeptWhenDoneStaysUntilThePlayerHasLeft)
{
    m_pLocation->PlayMainScene();
    CQuestActionObjectController& controller = PuzzleBlock("lock");
    TestSupport::SetBool(controller.GetBlock()->m_properties, "DontDestroyWhenDoneUntilExitFromLocation", true);
    CLocationRunPuzzle& puzzle = OpenPuzzle(controller);
    puzzle.MarkCompleted();
    Step(0.1);
    EXPECT_FALSE(m_pLocation->GetActiveLogicObject());
    ASSERT_TRUE(m_pLocation->GetKeptLogicObject());
    EXPECT_EQ(m_pLocation->GetKeptLogicObject().Get(), &puzzle);

    m_part.GetChapter().SetCurrentLocation(m_pLocation);
    m_pLocation->ReleaseKeptLogicObject();
    EXPECT_TRUE(m_pLocation->GetKeptLogicObject()) << "still the current location";
    m_part.GetChapter().SetCurrentLocation(nullptr);
    m_part.GetTransition().StartTweens(nullptr);
    m_part.GetTransition().AddTween(0.0f, 1.0f, 0.0, 1.0);
    m_pLocation->ReleaseKeptLogicObject();
    EXPECT_TRUE(m_pLocation->GetKeptLogicObject()) << "a change still runs";
    m_part.GetTransition().End();
    m_pLocation->ReleaseKeptLogicObject();
    EXPECT_FALSE(m_pLocation->GetKeptLogicObject());
}

TEST_F(LocationRun, TheOpenPuzzleGetsThePointerAndATakenClickClearsTheCallersButton)
{
    m_pLocation->PlayMainScene();
    CLocationRunPuzzle& puzzle = OpenPuzzle(PuzzleBlock("lock"));
    bool bButton = true;
    Step(0.1, bButton, 40.0f, 50.0f);
    ASSERT_EQ(puzzle.m_seen.size(), 1u);
    EXPECT_FALSE(puzzle.m_seen[0].bOverride) << "mouse input reads the mouse";
    EXPECT_TRUE(bButton) << "an untaken click stays";

    m_app.SetTouch(3);
    puzzle.m_bTakesClick = true;
    Step(0.1, bButton, 40.0f, 50.0f);
    ASSERT_EQ(puzzle.m_seen.size(), 2u);
    EXPECT_TRUE(puzzle.m_seen[1].bOverride) << "a touch with the button uses the given input";
    EXPECT_TRUE(puzzle.m_seen[1].bButton);
    EXPECT_FLOAT_EQ(puzzle.m_seen[1].x, 40.0f);
    EXPECT_FLOAT_EQ(puzzle.m_seen[1].y, 50.0f);
    EXPECT_FALSE(bButton);
    Step(0.1, bButton, 1.0f, 2.0f);
    EXPECT_FALSE(puzzle.m_seen[2].bOverride) << "a touch without the button does not";
}

TEST_F(LocationRun, APuzzleAboveTheInventoryRaisesTheLevelAndTheLayerRemembersIt)
{
    m_pLocation->PlayMainScene();
    CLocationRunPuzzle& puzzle = OpenPuzzle(PuzzleBlock("lock"));
    puzzle.m_bAbove = true;
    Step(0.1);
    EXPECT_FLOAT_EQ(m_pLocation->GetAboveInventoryLevel(), 0.2f);
    EXPECT_TRUE(m_pLocation->IsAboveInventoryVisible());
    EXPECT_FALSE(m_pLocation->KeepsAboveInventory());
    puzzle.m_bAbove = false;
    Step(0.05);
    EXPECT_FLOAT_EQ(m_pLocation->GetAboveInventoryLevel(), 0.1f);
    TestSupport::SetBool(m_pLayer->m_properties, "RememberAboveInventory", true);
    puzzle.m_bAbove = true;
    Step(0.1);
    puzzle.m_bAbove = false;
    Step(0.1);
    EXPECT_TRUE(m_pLocation->KeepsAboveInventory());
    EXPECT_FLOAT_EQ(m_pLocation->GetAboveInventoryLevel(), 0.5f);
}

TEST_F(LocationRun, TheVisibilityOfObjectsQuestObjectsDriveIsRecordedAndRestored)
{
    PlaceSDK::CPlaceObject& door = m_pPlace->FindObject("door")->GetObject();
    PlaceSDK::CPlaceObject& rect = m_pPlace->FindObject("rect")->GetObject();
    CQuestObject object(&m_part, nullptr, m_pPlace->FindObject("door"));
    m_part.GetChapter().AddQuestObject(&object);
    EXPECT_TRUE(m_pLocation->IsControlledPlaceObject(&door));
    EXPECT_FALSE(m_pLocation->IsControlledPlaceObject(&rect));
    m_pLocation->CollectPlaceObjects();
    ASSERT_EQ(m_pLocation->GetVisibilityRecords().size(), 1u);
    door.SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
    rect.SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
    m_pLocation->RestoreObjectVisibility(false);
    EXPECT_FALSE(door.HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN));
    EXPECT_TRUE(rect.HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN)) << "not driven by a quest object";
    m_part.GetChapter().ClearLocationsAndObjects();
}

TEST_F(LocationRun, APutCoinCountsDownAndSoundsFromTheChaptersBank)
{
    TestSupport::CScriptedMusicBank bank(
        std::vector<TestSupport::CScriptedMusicBank::SPart>{{"chapter1", {"coin_put"}, {}}});
    m_part.GetResources().SetChapterBank(bank.Open("chapter1"));
    m_pLocation->OnCoinFlightStarted();
    m_pLocation->OnCoinFlightStarted();
    m_pLocation->OnCoinPut(nullptr);
    EXPECT_EQ(m_pLocation->GetCoinsToPut(), 1);
    EXPECT_EQ(bank.Calls(), std::vector<std::string>{"fx chapter1:coin_put"});
    m_part.GetResources().SetChapterBank(nullptr);
    EXPECT_EQ(ErrorOf([&] { m_pLocation->OnCoinPut(nullptr); }), "") << "a missing sound is only logged";
    EXPECT_EQ(m_pLocation->GetCoinsToPut(), 0);
    EXPECT_TRUE(m_log.HasLine("Sound FX not found : coin_put"));
}

TEST_F(LocationRun, SpritesOfTheLocationAndItsSubLocationsArePreloadedUnlessAParentDoesIt)
{
    // Each place shows a picture of a sprite file of its own.
    const auto placeOf = [this](const char* pName) {
        const std::string spr = std::string("spr/") + pName + ".spr";
        m_dir.Write("data/" + spr, Content::SpriteFileBytes({{"pic", {Content::SImage(8, 8)}}}));
        const std::string path = std::string("place/") + pName + ".place";
        m_dir.Write("data/" + path, Content::PlaceFileBytes({{"bg", {{"pic", 0, 0, 8, 8, spr, "pic"}}}}));
        return m_part.GetResources().GetPlaceFiles()->LoadPlaceFile(path.c_str(), false);
    };
    CRefPtr<PlaceSDK::CPlaceFile> pOwn = placeOf("own");
    CRefPtr<PlaceSDK::CPlaceFile> pSub = placeOf("sub");
    const std::vector<std::string> listed = {"spr/own.spr", "spr/sub.spr"};
    CCountingLocation& location = *NewLocation(pOwn.Get());
    CCountingLocation& sub = *NewLocation(pSub.Get());
    location.AddWindowLocation(&sub);
    sub.PreloadSprites();
    EXPECT_FALSE(sub.GetPreloadedSprites()) << "the parent preloads";
    location.PreloadSprites();
    ASSERT_TRUE(location.GetPreloadedSprites());
    std::vector<std::string> loaded;
    for (int32_t i = 0; i < location.GetPreloadedSprites()->GetList().GetFileCount(); ++i)
        loaded.emplace_back(location.GetPreloadedSprites()->GetList().GetAt(i)->GetFileName().CStr());
    for (const std::string& name : listed)
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), name), loaded.end()) << name;
}

// --- The save ---

class LocationSave : public LocationRun {
protected:
    // Word pages of one entry.
    static Content::SChapterData OneEntryPages()
    {
        Content::SChapterData data;
        data.omit.insert("objects_visible_in_text_hidden");
        data.settings = {{"objects_visible_in_text_hidden", "1"}};
        return data;
    }
    LocationSave() : LocationRun(OneEntryPages())
    {
        m_pLocation->PlayMainScene();
        // Each object stands for a block of its name, read by the loader: the block's name is the object's.
        for (const char* pName : {"a", "b", "c"}) {
            m_objects.push_back(std::make_unique<CQuestObject>(&m_part));
            m_objects.back()->BindObjectBlock(
                TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), pName));
            m_part.GetLoader().ReadObjectSettings(*m_objects.back());
            m_part.GetChapter().AddQuestObject(m_objects.back().get());
        }
        // The game's panel over the content's game place: its word pages come from the settings.
        const CRefPtr<PlaceSDK::CPlaceFile> pGamePlace =
            m_part.GetResources().GetPlaceFiles()->LoadPlaceFile("place/game.place", false);
        m_part.GetWindows().SetInventory(CRefPtr<CInventoryPanel>(
            new CInventoryPanel(&m_part, pGamePlace.Get(), nullptr, nullptr, nullptr, nullptr)));
        m_part.GetInventory()->Layout();
        EXPECT_EQ(m_part.GetInventory()->GetVisibleInList(), 1);
    }
    // Two entries: "KEY" of a and c, "CUP" of b, started as a word list; both KEY objects are picked and found and
    // two seconds strike KEY through, CUP waits on the next page.
    void FillList(CQuestLocationController& location)
    {
        CQuestObject* a = m_objects[0].get();
        CQuestObject* b = m_objects[1].get();
        CQuestObject* c = m_objects[2].get();
        location.AddHOItem(a, "KEY");
        location.AddHOItem(b, "CUP");
        location.AddHOItem(c, "KEY");
        location.StartHOList(false);
        location.RebuildHODisplayIndex();
        for (CQuestObject* pObject : {a, c}) {
            pObject->RestorePickedUp(true);
            location.OnHOItemFound(pObject);
        }
        location.UpdateHOList(1.0);
        location.UpdateHOList(1.0);
        ASSERT_EQ(location.GetHOStates(), (std::vector<float>{2.0f, -1.0f}));
        // With KEY struck the one-entry page has turned to CUP.
        ASSERT_EQ(location.GetHOVisible(), (std::vector<bool>{false, true}));
    }
    // The text of a location only ever comes from a save: the location's own bytes with the text in place of its
    // empty one (the length byte after the open byte), loaded back through its Serialize.
    void LoadSavedText(CQuestLocationController& location, const std::string& text)
    {
        std::vector<uint8_t> bytes = Save(location);
        ASSERT_GE(bytes.size(), 2u);
        ASSERT_EQ(bytes[1], 0) << "no text yet";
        bytes[1] = static_cast<uint8_t>(text.size());
        bytes.insert(bytes.begin() + 2, text.begin(), text.end());
        ASSERT_EQ(Load(location, bytes), 0);
    }
    std::vector<uint8_t> Save(CQuestLocationController& location)
    {
        CMemFile file;
        CArchive archive(&file, true);
        location.Serialize(archive);
        return {file.GetData(), file.GetData() + file.GetSize()};
    }
    // Loads into a new location of the hall's place; the bytes left unread.
    int64_t Load(CQuestLocationController& location, const std::vector<uint8_t>& bytes)
    {
        CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
        CArchive archive(&file, false);
        location.Serialize(archive);
        return archive.GetBytesLeft();
    }
    // The head of a save up to item 10 (open, no text, word list, not complete, newly opened, 4 s, 1, 2, 3, not
    // won).
    static TestSupport::CByteWriter Head()
    {
        TestSupport::CByteWriter w;
        w.U8(1).U8(0).U8(0).U8(0).U8(1).F64(4.0).U32(1).U32(2).U32(3).U8(0);
        return w;
    }

    std::vector<std::unique_ptr<CQuestObject>> m_objects;
};

TEST_F(LocationSave, ARoundTripRestoresEveryItemAndRestartsTheListOnce)
{
    CQuestActionObjectController& scene = PuzzleBlock("scene");
    // Completed, then opened again: won, open and newly opened at once.
    m_pLocation->Activate(Activation(2));
    m_pLocation->Activate(Activation(1));
    LoadSavedText(*m_pLocation, "kept");
    // A word list, won before the scene's controller and statistics were taken.
    FillList(*m_pLocation);
    m_pLocation->OnHOWin();
    ASSERT_FALSE(m_pLocation->IsPictureList());
    m_pLocation->SetHOStatistics(42.5, 4, 5, 6);
    m_pLocation->SetHOController(&scene);
    m_part.GetInventory()->SetListAlpha(0.25f);
    CLocationRunPuzzle& puzzle = OpenPuzzle(PuzzleBlock("lock"));
    puzzle.UpdateTime(7.5);
    puzzle.m_nState = 9;
    const std::vector<uint8_t> bytes = Save(*m_pLocation);

    m_part.GetInventory()->SetListAlpha(0.0f);
    m_part.m_nPuzzlesMade = 0;
    CCountingLocation& loaded = *NewLocation(m_pPlace.Get());
    CCountingLocation* pSaved = m_pLocation;
    m_pLocation = &loaded;
    // The puzzle opens in the location of its place: the first one of that place in the list gives way.
    const std::vector<CQuestLocationController*> locations = m_part.GetChapter().GetLocations();
    const std::vector<CQuestObject*> objects = m_part.GetChapter().GetQuestObjects();
    m_part.GetChapter().ClearLocationsAndObjects();
    for (size_t i = 1; i < locations.size(); ++i)
        m_part.GetChapter().AddLocation(locations[i]);
    for (CQuestObject* pObject : objects)
        m_part.GetChapter().AddQuestObject(pObject);
    EXPECT_EQ(Load(loaded, bytes), 0);
    m_pLocation = pSaved;
    EXPECT_TRUE(loaded.IsOpen());
    EXPECT_STREQ(loaded.GetSavedText().CStr(), "kept");
    EXPECT_TRUE(loaded.IsWon());
    EXPECT_TRUE(loaded.IsNewlyOpened());
    EXPECT_TRUE(loaded.IsHOWon());
    EXPECT_EQ(loaded.GetHOObjects(), pSaved->GetHOObjects());
    EXPECT_EQ(loaded.GetHONames().size(), 2u);
    EXPECT_STREQ(loaded.GetHONames()[1].CStr(), "CUP");
    EXPECT_EQ(loaded.GetHOGroups(), pSaved->GetHOGroups());
    EXPECT_EQ(loaded.GetHOStates(), pSaved->GetHOStates()) << "the entry states stay";
    EXPECT_EQ(loaded.GetHOAvailability(), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(loaded.GetHOController(), &scene);
    EXPECT_EQ(loaded.GetHODisplayIndex().size(), 2u);
    // The restart: once, with the time, counters and page back at their start and the first page shown.
    EXPECT_EQ(loaded.m_nStarts, 1);
    EXPECT_DOUBLE_EQ(loaded.GetHOPlayTime(), 0.0);
    EXPECT_EQ(loaded.GetEmptyClicks(), 0);
    EXPECT_EQ(loaded.GetFreezes(), 0);
    EXPECT_EQ(loaded.GetHOHintsUsed(), 0);
    EXPECT_EQ(loaded.GetHOVisible(), (std::vector<bool>{true, false}));
    EXPECT_EQ(loaded.GetHOEntryCounts(), (std::vector<int32_t>{2, 1}));
    EXPECT_FLOAT_EQ(m_part.GetInventory()->GetListAlpha(), 0.25f);
    // The open puzzle is made again by its block's class and reads its own data.
    EXPECT_EQ(m_part.m_nPuzzlesMade, 1);
    auto* pLoaded = dynamic_cast<CLocationRunPuzzle*>(loaded.GetActiveLogicObject().Get());
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_NE(pLoaded, &puzzle);
    EXPECT_EQ(pLoaded->GetBlock(), puzzle.GetBlock());
    EXPECT_DOUBLE_EQ(pLoaded->GetPlayTime(), 7.5);
    EXPECT_EQ(pLoaded->m_nState, 9);
}

TEST_F(LocationSave, TouchInputAloneAddsTheKeepAboveByteAndAnEmptyListKeepsTheListOpacity)
{
    // A puzzle above the inventory on a layer that remembers it keeps the location there once it has closed.
    TestSupport::SetBool(m_pLayer->m_properties, "RememberAboveInventory", true);
    OpenPuzzle(PuzzleBlock("lock")).m_bAbove = true;
    Step(0.1);
    m_pLocation->SetActiveLogicObject(nullptr);
    ASSERT_TRUE(m_pLocation->KeepsAboveInventory());
    const std::vector<uint8_t> plain = Save(*m_pLocation);
    // 10 bytes of flags and strings, 8 + 12 of time and counters, 5 counts, the opacity, the block, the puzzle flag.
    EXPECT_EQ(plain.size(), 1u + 1 + 1 + 1 + 1 + 8 + 12 + 1 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 1);
    m_app.SetTouch(3);
    const std::vector<uint8_t> touch = Save(*m_pLocation);
    ASSERT_EQ(touch.size(), plain.size() + 1);
    EXPECT_EQ(touch.back(), 1);

    m_part.GetInventory()->SetListAlpha(0.75f);
    CCountingLocation& loaded = *NewLocation(m_pPlace.Get());
    EXPECT_EQ(Load(loaded, touch), 0);
    EXPECT_TRUE(loaded.KeepsAboveInventory());
    EXPECT_EQ(loaded.m_nStarts, 0);
    EXPECT_FLOAT_EQ(m_part.GetInventory()->GetListAlpha(), 0.75f);
    m_app.SetTouch(0);
    CCountingLocation& plainLoaded = *NewLocation(m_pPlace.Get());
    EXPECT_EQ(Load(plainLoaded, plain), 0);
    EXPECT_FALSE(plainLoaded.KeepsAboveInventory());
}

TEST_F(LocationSave, BadIndicesCountsAndCutDataAreRefused)
{
    const std::string bad = "CQuestLocationController::Serialize(...) : FAILED : Bad saved index ";
    const struct {
        const char* pWhat;
        std::function<void(TestSupport::CByteWriter&)> body;
        std::string error;
    } cases[] = {
        {"an object index past the list", [](auto& w) { w.U32(1).I32(3); }, bad + "3"},
        {"an object index below -1", [](auto& w) { w.U32(1).I32(-2); }, bad + "-2"},
        {"a group count other than the names'",
         [](auto& w) { w.U32(0).U32(1).U8(1).Bytes("K").U32(2).U32(0).U32(0); }, bad + "2"},
        {"a state count other than the names'",
         [](auto& w) { w.U32(0).U32(1).U8(1).Bytes("K").U32(1).U32(0).U32(0); }, bad + "0"},
        {"a visibility count other than the names'",
         [](auto& w) { w.U32(0).U32(1).U8(1).Bytes("K").U32(1).U32(0).U32(1).F32(-1.0f).U32(3).Fill(0, 3); },
         bad + "3"},
        {"a group object past the list",
         [](auto& w) { w.U32(0).U32(1).U8(1).Bytes("K").U32(1).U32(1).I32(7); }, bad + "7"},
        {"a HO block past the document",
         [](auto& w) { w.U32(0).U32(0).U32(0).U32(0).U32(0).F32(0.0f).I32(99).U8(0); }, bad + "99"},
        {"a puzzle block that is no action-object block",
         [](auto& w) { w.U32(0).U32(0).U32(0).U32(0).U32(0).F32(0.0f).I32(-1).U8(1).I32(1).F64(0.0); },
         bad + "1"},
        {"a count larger than the data", [](auto& w) { w.U32(0x10000000u); },
         "Archive serialization error: Cannot read 1073741824 bytes, 0 readed"},
        {"cut data", [](auto& w) { w.U32(0).U32(0).U32(0).U32(0).U32(0).U8(0); },
         "Archive serialization error: Cannot read 4 bytes, 1 readed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pWhat);
        TestSupport::CByteWriter w = Head();
        c.body(w);
        CCountingLocation& loaded = *NewLocation(m_pPlace.Get());
        EXPECT_EQ(ErrorOf([&] { Load(loaded, w.Data()); }), c.error);
    }
    // -1 stands for an object that is gone.
    TestSupport::CByteWriter w = Head();
    w.U32(2).I32(-1).I32(1).U32(0).U32(0).U32(0).U32(0).F32(0.5f).I32(-1).U8(0);
    CCountingLocation& loaded = *NewLocation(m_pPlace.Get());
    EXPECT_EQ(ErrorOf([&] { Load(loaded, w.Data()); }), "");
    EXPECT_EQ(loaded.GetHOObjects(), std::vector<CQuestObject*>{m_objects[1].get()});
}

// --- Scenes ---

TEST_F(LocationRun, TheMainSceneStartsOnceWithItsCameraOnlyWhenMainIsACamera)
{
    m_pLocation->PlayMainScene();
    m_pLocation->PlayMainScene();
    CScenePlayer& player = m_pLocation->GetScenePlayer();
    ASSERT_EQ(player.GetPlaybackCount(), 1);
    EXPECT_STREQ(player.GetPlayback(0)->GetName().CStr(), "main");
    EXPECT_EQ(player.GetPlayback(0)->GetCamera(), nullptr) << "\"main\" is no camera region";
    // It plays in the background: it holds up neither the input nor the inventory.
    EXPECT_EQ(player.GetPlayback(0)->GetState(), CScenePlayback::STATE_BACKGROUND);
    EXPECT_TRUE(player.GetPlayback(0)->IsForward());
    EXPECT_FALSE(m_pLocation->IsScenePlaying(false));
    EXPECT_FALSE(m_pLocation->HasFlaggedScene());
    EXPECT_FALSE(m_pLocation->IsFlaggedScenePlaying());

    m_pPlace->FindObject("main")->GetObject().SetTypeId(PlaceSDK::CPlaceObject::TYPE_CAMERA);
    CCountingLocation& second = *NewLocation(m_pPlace.Get());
    bool bButton = false;
    second.Update(0.0, 0.1, false, bButton, 0.0f, 0.0f);
    ASSERT_EQ(second.GetScenePlayer().GetPlaybackCount(), 1);
    EXPECT_EQ(second.GetScenePlayer().GetPlayback(0)->GetCamera(), m_pPlace->FindObject("main"));
}

TEST_F(LocationRun, APlaceWithoutAMainSceneFailsOnceAndAPlayedSceneIsRecordedByItsPlaceAndName)
{
    TestSupport::CPlaceBuilder bare;
    bare.Layer("bg").Object("cam").Sprite(0).SubScene("open", 1.0);
    CRefPtr<PlaceSDK::CPlaceFile> pBare = Load("bare", bare);
    CCountingLocation& location = *NewLocation(pBare.Get());
    EXPECT_EQ(ErrorOf([&] { location.PrepareScenes(nullptr, 0.0, 0.1); }),
              "Scene 'main' not found in Place file '" + std::string(pBare->GetPath().CStr()) + "'");
    EXPECT_EQ(ErrorOf([&] { location.PrepareScenes(nullptr, 0.1, 0.1); }), "") << "not tried again";

    // The record keeps the interval (a restore plays the scene to its end), not the camera.
    SScenePlayOptions options;
    options.pCamera = pBare->FindObject("cam");
    location.PlayScene("open", *pBare, false, false, 0.0, options, 0.0);
    ASSERT_EQ(m_part.GetChapter().GetPlayedScenes().size(), 1u);
    EXPECT_STREQ(m_part.GetChapter().GetPlayedScenes()[0].key.CStr(),
                 (std::string(pBare->GetPath().CStr()) + ":open").c_str());
    EXPECT_STREQ(m_part.GetChapter().GetPlayedScenes()[0].interval.CStr(), "");
    EXPECT_EQ(ErrorOf([&] { location.PlayScene("shut", *pBare, false, false, 0.0, options, 0.0); }),
              "Cant find scene 'shut' in '" + std::string(pBare->GetPath().CStr()) + "'");
}

TEST_F(LocationRun, AScenePlayerAloneDoesNotKeepItsPlaceFilesAlive)
{
    CRefPtr<PlaceSDK::CPlaceFileHolder> pFiles(new PlaceSDK::CPlaceFileHolder(nullptr));
    PlaceSDK::CPlaceFileHolder* pRaw = pFiles.Get();
    CRefPtr<CScenePlayer> pPlayer(new CScenePlayer(pRaw));
    EXPECT_EQ(pRaw->GetRefCount(), 1);
    EXPECT_EQ(pRaw->GetWeakCount(), 1);
    // The player's weak reference keeps the memory, so the counts stay readable after the manager is gone.
    pRaw->AddWeakRef();
    pFiles = nullptr;
    EXPECT_EQ(pRaw->GetRefCount(), 0);
    pPlayer = nullptr;
    EXPECT_EQ(pRaw->GetWeakCount(), 1);
    pRaw->ReleaseWeak();
}

}  // namespace LocationRunTest
