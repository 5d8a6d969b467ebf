// What every puzzle gets from its base: the play time and its save, the block's two switches, the input helpers
// under blocked input and touch, the notebook-page hint, and the skip its default answers lead to.

#include "engine/core/Logger.h"
#include "engine/reflection/Registrar.h"
#include "game/logic/QuestHintList.h"
#include "game/quest/QuestObject.h"
#include "game/quest/tests/PuzzleFixture.h"
#include "game/registry/ConstructorArguments.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// A puzzle with nothing of its own but what the base leaves open; content names it "CQuestBaseTestPuzzle".
class CQuestBaseTestPuzzle : public CQuestLogicObject {
    QV_CLASS_TYPE_NODE(CQuestBaseTestPuzzle, CQuestLogicObject)
public:
    CQuestBaseTestPuzzle(CPartGame* pPartGame, LogicSDK::CLogicActionObjectBlock* pBlock)
        : CQuestLogicObject(pPartGame, pBlock)
    {
    }
    void AutoPlay() override {}
    bool IsSolvable() const override { return true; }
    void Init(CQuestActionObjectController*) override { LoadPlaceFile(); }
    void SkipStep(double fTime, double fStep) override { m_steps.push_back(fTime + fStep); }
    void OnLeaveLocation() override {}
    void UpdateOnExit(double, double) override {}
    void CheckData() override {}
    std::vector<double> m_steps;
};

namespace {

const bool s_bBaseTestPuzzleRegistered = [] {
    Engine::Reflection::CClassRegistration<CQuestBaseTestPuzzle>("CQuestBaseTestPuzzle")
        .Base<CQuestLogicObject>()
        .Constructor<CPartGameArgument, CActionObjectBlockArgument>({"pPartGame", {"pActionObjectBlock", 1}});
    return true;
}();

// One that refuses both ways of a whole skip.
class CStepSkipTestPuzzle : public CQuestBaseTestPuzzle {
public:
    using CQuestBaseTestPuzzle::CQuestBaseTestPuzzle;
    bool IsSkippable() const override { return false; }
    bool IsSkippableByButton() const override { return false; }
};

class PuzzleBase : public PuzzleTest::PuzzleFixture {
protected:
    PuzzleBase()
    {
        TestSupport::CPlaceBuilder place;
        place.Layer("bg");
        m_placePath = WritePlace("base", place);
        Block("CQuestBaseTestPuzzle", m_placePath);
    }
    CQuestBaseTestPuzzle& Puzzle() { return Open<CQuestBaseTestPuzzle>(); }

    std::string m_placePath;
};

TEST_F(PuzzleBase, PlayTimeRunsUntilDoneAndTheSaveIsThatOneDouble)
{
    CQuestBaseTestPuzzle& puzzle = Puzzle();
    EXPECT_FALSE(Step(0.25));
    EXPECT_FALSE(Step(0.5));
    EXPECT_DOUBLE_EQ(puzzle.GetPlayTime(), 0.75);
    puzzle.MarkCompleted();
    Step(1.0);
    EXPECT_DOUBLE_EQ(puzzle.GetPlayTime(), 0.75);

    const std::vector<uint8_t> bytes = PuzzleTest::Save(puzzle);
    ASSERT_EQ(bytes.size(), 8u);
    double fSaved = 0.0;
    std::memcpy(&fSaved, bytes.data(), 8);
    EXPECT_DOUBLE_EQ(fSaved, 0.75);

    CQuestBaseTestPuzzle restored(&m_part, nullptr);
    PuzzleTest::Load(restored, bytes);
    EXPECT_DOUBLE_EQ(restored.GetPlayTime(), 0.75);
    restored.Update(0.0, 0.25);
    EXPECT_DOUBLE_EQ(restored.GetPlayTime(), 1.0);

    const std::string error =
        TestSupport::ErrorOf([&] { PuzzleTest::Load(restored, {bytes.begin(), bytes.begin() + 5}); });
    EXPECT_EQ(error, "Archive serialization error: Cannot read 8 bytes, 5 readed");
    // A failed load leaves the time as it was, whatever bytes it got before the end.
    const double fOther = 0.1;
    std::vector<uint8_t> other(8);
    std::memcpy(other.data(), &fOther, 8);
    EXPECT_FALSE(TestSupport::ErrorOf([&] { PuzzleTest::Load(restored, {other.begin(), other.begin() + 5}); }).empty());
    EXPECT_DOUBLE_EQ(restored.GetPlayTime(), 1.0);
}

TEST_F(PuzzleBase, TheBlocksSwitchesAreReadWhenPresentAndFalseOtherwise)
{
    struct SCase {
        bool bKeep, bDoneOnExit;
    };
    for (const SCase& c : {SCase{false, false}, SCase{true, false}, SCase{false, true}, SCase{true, true}}) {
        Block("CQuestBaseTestPuzzle", m_placePath);
        if (c.bKeep)
            TestSupport::SetBool(Properties(), "DontDestroyWhenDoneUntilExitFromLocation", true);
        if (c.bDoneOnExit)
            TestSupport::SetBool(Properties(), "SetDoneControllerWhenReadyDoneOnExitFromLocation", true);
        CQuestBaseTestPuzzle& puzzle = Puzzle();
        EXPECT_EQ(puzzle.IsKeptWhenDone(), c.bKeep);
        EXPECT_EQ(puzzle.IsDoneOnExit(), c.bDoneOnExit);
    }
}

TEST_F(PuzzleBase, ButtonQueriesAreFalseWhileInputIsBlockedEvenUnderTouchAndTouchGivesItsOwnPoint)
{
    CQuestBaseTestPuzzle& puzzle = Puzzle();
    m_part.GetSpaces().SetWindow(Engine::Geometry::CMatrix23{0.5f, 0.0f, 10.0f, 0.0f, 0.5f, 20.0f});
    Mouse(100, 200, true, false);
    EXPECT_TRUE(puzzle.IsButtonDown());
    EXPECT_EQ(puzzle.GetPointer(), (Engine::Geometry::CVector2{60.0f, 120.0f}));

    // The touch click's own position and button replace the mouse's.
    puzzle.FeedPointer(true, false, 7.0f, 9.0f);
    EXPECT_FALSE(puzzle.IsButtonDown());
    EXPECT_EQ(puzzle.GetPointer(), (Engine::Geometry::CVector2{7.0f, 9.0f}));

    puzzle.FeedPointer(true, true, 7.0f, 9.0f);
    Mouse(100, 200, false, true);
    EXPECT_TRUE(puzzle.IsButtonDown());
    // A completed location's countdown takes the puzzle's input, the override's too.
    m_part.GetNavigation().OnLocationComplete(nullptr);
    for (const bool bOverride : {false, true}) {
        puzzle.FeedPointer(bOverride, true, 7.0f, 9.0f);
        EXPECT_FALSE(puzzle.IsButtonDown()) << bOverride;
        EXPECT_FALSE(puzzle.WasButtonPressed()) << bOverride;
        EXPECT_FALSE(puzzle.WasButtonReleased()) << bOverride;
    }
}

TEST_F(PuzzleBase, TheHintWithoutANotebookPageIsAPlainPuzzleEntryAndAQueryAddsNothing)
{
    CQuestBaseTestPuzzle& puzzle = Puzzle();
    CQuestHintList list(&m_part);
    EXPECT_TRUE(puzzle.AddHints(7, list, false));
    EXPECT_TRUE(list.GetEntries().empty());
    EXPECT_TRUE(puzzle.AddHints(7, list, true));
    ASSERT_EQ(list.GetEntries().size(), 1u);
    EXPECT_EQ(list.GetEntries()[0].GetKind(), CQuestHintEntry::kKindPage);
    EXPECT_EQ(list.GetEntries()[0].GetPriority(), 7);
}

TEST_F(PuzzleBase, ThroughTheGamePartsSkipTheBasesAnswersSkipTheWholePuzzle)
{
    // Without achievements the skip needs no confirmation.
    m_app.ReadAchievementsSetting(false);
    TestSupport::CLogCapture log;
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    CQuestLocationController location(&m_part, m_loadedPlaces.back().Get(), false);
    location.SetBlock(TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateLocationBlock(), "hall"));
    m_part.GetChapter().SetCurrentLocation(&location);
    m_part.GetProgress().RestorePlayTime(30.0);

    CQuestBaseTestPuzzle& puzzle = Puzzle();
    Step(4.0);
    location.SetActiveLogicObject(&puzzle);
    m_part.GetLogicHost().SkipLogicObject(1.0, 0.5);
    EXPECT_TRUE(puzzle.IsCompleted());
    EXPECT_TRUE(puzzle.WasSkipped());
    EXPECT_TRUE(puzzle.m_steps.empty());
    EXPECT_TRUE(log.HasLine(
        "SURVEY: CHAPTER1_SKIP_PRESSED_IN_GAME_LOCATION_<hall>_LOGIC_OBJECT_CONTROLLER_SKIPPED_<puzzle> = 30.000000"));
    EXPECT_TRUE(log.HasLine("SURVEY: CHAPTER1_SKIP_PRESSED_IN_GAME_LOCATION_<hall>_LOGIC_OBJECT_CONTROLLER_SKIPPED_"
                            "<puzzle>_TIME = 4.000000"));

    Engine::CRefPtr<CStepSkipTestPuzzle> pStepper(new CStepSkipTestPuzzle(
        &m_part, Engine::DynamicCast<LogicSDK::CLogicActionObjectBlock>(m_pController->GetBlock()->GetMaster())));
    location.SetActiveLogicObject(pStepper.Get());
    m_part.GetLogicHost().SkipLogicObject(1.0, 0.5);
    EXPECT_FALSE(pStepper->IsCompleted());
    EXPECT_EQ(pStepper->m_steps, (std::vector<double>{1.5}));
    EXPECT_TRUE(log.HasLine(
        "SURVEY: CHAPTER1_SKIP_PRESSED_IN_GAME_LOCATION_<hall>_LOGIC_OBJECT_CONTROLLER_STEP_<puzzle> = 30.000000"));

    location.SetActiveLogicObject(nullptr);
    m_part.GetChapter().SetCurrentLocation(nullptr);
    Engine::CLogger::GetInstance().SetSurveyLogging(false);
}

}  // namespace
