// The puzzle frame through the clock and the safe: creation by class, the pointer and the button, the sounds, the
// save, and each puzzle's own rules and refusals.

#include "game/quest/DialMarks.h"
#include "game/quest/QuestLogicObjectChapter2Clock.h"
#include "game/quest/QuestLogicObjectChapter2Safe.h"
#include "game/quest/tests/PuzzleFixture.h"
#include "sdk/place/PlaceLayer.h"
#include "tests/support/ByteWriter.h"

#include <cmath>
#include <utility>
#include <vector>

namespace PuzzleTest {
namespace {

// Drives the clock and the safe through small places written for each test. A test writes its
// place, names the puzzle class in a block, may set properties, opens the puzzle and then
// alternates Mouse and Step; properties must be set before opening, since the puzzle is built from
// them. The clock tests turn on hands that snap to marks and lock once they are correct. The safe
// tests turn on rolls moved by tweens and on a lever whose end completes the puzzle. Results are
// read from the getters, the sounds played and the saved bytes. Angles are in radians.
constexpr float kTurn = 6.2831855f;

// The right half of a hand: a square outline 100 wide from the centre along the hand, as wide as the hand.
const std::vector<std::pair<float, float>> kHandMask = {{0.5f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}};

// A test that needs properties calls WriteClock, Block and the setters itself and opens the clock
// last. OpenClock does it all at once for tests content with the defaults.
class ClockTest : public PuzzleFixture {
protected:
    // "@clock" with the hands (all at the centre 200, 200; 200 wide), "bg" with "bg" and "hourhand_1", "@signs"
    // with "0" to "11".
    void WriteClock(int32_t nHands)
    {
        // The hands share one spot, size and outline, so at angle 0 they lie exactly over one
        // another. A test with two hands must either count on which one is taken first or move one
        // away with a "start_" property.
        TestSupport::CPlaceBuilder place;
        place.Layer("@clock");
        for (int32_t i = 0; i < nHands; ++i)
            place.Object(("hand" + std::to_string(i)).c_str())
                .Sprite(1)
                .At(200, 200)
                .Size(200, 20)
                .Pivot(0.5f, 0.5f)
                .Mask(kHandMask);
        place.Layer("bg");
        place.Object("bg").Sprite(1).At(0, 0).Size(800, 600).Pivot(0, 0);
        place.Object("hourhand_1").Sprite(1).At(200, 200).Size(50, 10);
        place.Layer("@signs");
        for (int32_t i = 0; i < 12; ++i)
            place.Object(std::to_string(i).c_str()).Sprite(1).At(10, 10).Size(10, 10);
        m_clockPlace = WritePlace("clock", place);
        MarkSprites("@clock");
    }
    CQuestLogicObjectChapter2Clock& OpenClock(int32_t nHands = 1)
    {
        WriteClock(nHands);
        Block("CQuestLogicObjectChapter2Clock", m_clockPlace);
        return OpenWithOutlines();
    }
    // The hands' outlines come from their masks in the place.
    CQuestLogicObjectChapter2Clock& OpenWithOutlines() { return Open<CQuestLogicObjectChapter2Clock>(); }
    // Drags the hand under the point (dx, dy from the centre) to the angle, and lets go.
    void Drag(float fFromAngle, float fToAngle)
    {
        // The point is 50 from the centre. A hand is 200 long and turns about its middle, and its
        // outline covers 0 to 100 along it, so 50 is well inside, while the same distance on the
        // opposite side would miss.
        const auto At = [](float a) { return std::make_pair(200 + 50 * std::cos(a), 200 + 50 * std::sin(a)); };
        auto [x0, y0] = At(fFromAngle);
        // The last two arguments are the button now and the button before. Down after up grabs,
        // down after down carries the hand, up after down lets go. Each state needs a step of its
        // own, so one drag costs three steps.
        Mouse(x0, y0, true, false);
        Step();
        auto [x1, y1] = At(fToAngle);
        Mouse(x1, y1, true, true);
        Step();
        Mouse(x1, y1, false, true);
        Step();
    }
    std::string m_clockPlace;
    // The angle of mark k on a dial of n marks: Mark(3) is 3 * 6.2831855 / 12, about 1.5708 or a
    // quarter turn, and so is Mark(1, 4).
    static float Mark(int32_t k, int32_t n = 12) { return static_cast<float>(k) * kTurn / static_cast<float>(n); }
};

TEST_F(ClockTest, EveryPuzzleClassIsFoundByNameWithItsBase)
{
    for (const char* pName : {"CQuestLogicObjectChapter2Clock", "CQuestLogicObjectChapter2Safe",
                              "CQuestLogicObjectChapter3CodeLock", "CQuestLogicObjectChapter6SkullLock"}) {
        Engine::Reflection::CType* pType = Engine::Reflection::GetTypeRegistry().GetInstance().FindType(pName);
        // Stops the test here on an unknown name, since the next check goes through the pointer.
        ASSERT_NE(pType, nullptr) << pName;
        EXPECT_TRUE(pType->IsDerivedFrom(Engine::Reflection::DescriptorOf<CQuestLogicObject>())) << pName;
    }
}

TEST_F(ClockTest, SnappingTakesTheNearestMarkTheFullTurnAsZeroAndTheLowerOnATie)
{
    struct SCase {
        float fAngle;
        int32_t nPositions;
        int32_t nPosition;
    };
    // With 12 marks the spacing is about 0.5236, so a mark draws angles up to 0.2618 away: Mark(3)
    // + 0.2 stays at 3. A full turn less 0.1 is nearest to the full turn, which counts as position
    // 0 with angle 0. Mark(1, 4) / 2 is halfway between marks 0 and 1 and goes to 0.
    const SCase cases[] = {
        {kTurn - 0.1f, 12, 0}, {0.1f, 12, 0},           {Mark(3) + 0.2f, 12, 3}, {-0.1f, 12, 0},
        {Mark(1, 4) / 2, 4, 0}, {Mark(1, 4) * 1.5f, 4, 1}, {kTurn + 0.1f, 12, 0},   {Mark(11) - 0.1f, 12, 11},
    };
    for (const SCase& c : cases) {
        // Both results start at -1, which no mark has, so a call that left them unwritten would
        // fail the checks.
        int32_t nPosition = -1;
        float fSnapped = -1.0f;
        SnapToPosition(c.fAngle, c.nPositions, nPosition, fSnapped);
        EXPECT_EQ(nPosition, c.nPosition) << c.fAngle;
        EXPECT_FLOAT_EQ(fSnapped, Mark(c.nPosition, c.nPositions)) << c.fAngle;
    }
}

TEST_F(ClockTest, WithoutParametersTwelvePositionsAndEveryHandAtZero)
{
    auto& clock = OpenClock(2);
    EXPECT_EQ(clock.GetPositionCount(), 12);
    ASSERT_EQ(clock.GetHands().size(), 2u);
    for (const CClockHand& hand : clock.GetHands()) {
        EXPECT_EQ(hand.m_nPosition, 0);
        EXPECT_EQ(hand.m_fAngle, 0.0f);
        // -1 stands for a hand without an answer; no position has that number.
        EXPECT_EQ(hand.m_nAnswer, -1);
    }
    EXPECT_EQ(clock.GetCentre().x, 200.0f);
    EXPECT_TRUE(clock.IsSkippable());
    EXPECT_FALSE(clock.UsesHoPanel());
}

TEST_F(ClockTest, TheLaterOfOverlappingHandsIsGrabbedAndACorrectOneNever)
{
    WriteClock(2);
    Block("CQuestLogicObjectChapter2Clock", m_clockPlace);
    // The property names count from 1 and the hands from 0, so "answer_1" belongs to GetHands()[0]
    // and "answer_2" to GetHands()[1].
    TestSupport::SetInt(Properties(), "answer_1", 3);
    TestSupport::SetInt(Properties(), "answer_2", 3);
    auto& clock = OpenWithOutlines();
    Drag(0.0f, Mark(3));
    EXPECT_EQ(clock.GetHands()[1].m_nPosition, 3);
    EXPECT_EQ(clock.GetHands()[0].m_nPosition, 0);
    EXPECT_TRUE(clock.GetHands()[1].m_bCorrect);
    // The correct hand lies over hand 1 no longer; at angle 0 only hand 1 is left to grab.
    Drag(Mark(3), Mark(5));
    EXPECT_EQ(clock.GetHands()[1].m_nPosition, 3);
    EXPECT_EQ(clock.GetHands()[0].m_nPosition, 0);
    Drag(0.0f, Mark(3));
    EXPECT_TRUE(clock.GetHands()[0].m_bCorrect);
    Step();
    EXPECT_TRUE(clock.IsCompleted());
}

TEST_F(ClockTest, ADragWhileTheBlockIsDisabledSnapsButNeverMarksCorrect)
{
    WriteClock(1);
    Block("CQuestLogicObjectChapter2Clock", m_clockPlace);
    TestSupport::SetInt(Properties(), "answer_1", 2);
    auto& clock = OpenWithOutlines();
    RestoreObjectFlag1(false);
    // 0.1 past mark 2 is less than half the spacing, so the hand falls back to exactly Mark(2).
    // That is its answer, yet with the block disabled the position alone counts for nothing.
    Drag(0.0f, Mark(2) + 0.1f);
    EXPECT_EQ(clock.GetHands()[0].m_nPosition, 2);
    EXPECT_FLOAT_EQ(clock.GetHands()[0].m_fAngle, Mark(2));
    EXPECT_FALSE(clock.GetHands()[0].m_bCorrect);
    Step();
    EXPECT_FALSE(clock.IsCompleted());
    EXPECT_FALSE(clock.AddHints(2, m_part.GetHintList(), true));

    RestoreObjectFlag1(true);
    // A press and release on the spot is enough: the hand already stands at its answer and is
    // judged again when it is let go.
    Drag(Mark(2), Mark(2));
    EXPECT_TRUE(clock.GetHands()[0].m_bCorrect);
}

TEST_F(ClockTest, InSignsModeTheFirstCorrectHandFixesTheAnswerSetAndTheFadesEndBeforeDone)
{
    WriteClock(2);
    Block("CQuestLogicObjectChapter2Clock", m_clockPlace);
    TestSupport::SetBool(Properties(), "enable_signs", true);
    TestSupport::SetInt(Properties(), "answer_1", 2);
    TestSupport::SetInt(Properties(), "answer_alt_1", 4);
    TestSupport::SetInt(Properties(), "answer_2", 6);
    TestSupport::SetInt(Properties(), "answer_alt_2", 8);
    // Starting hand 2 at mark 6 leaves hand 1 alone at angle 0, so the first press cannot take the
    // wrong hand.
    TestSupport::SetInt(Properties(), "start_2", 6);
    auto& clock = OpenWithOutlines();
    EXPECT_FLOAT_EQ(clock.GetSignFadeTime(), 0.5f);
    // Hand 2 starts on its primary answer at 6; hand 1 (under it only at angle 0) goes to its alternative.
    Drag(0.0f, Mark(4));
    ASSERT_TRUE(clock.GetHands()[0].m_bCorrect);
    EXPECT_TRUE(clock.IsAnswerSetFixed());
    EXPECT_EQ(clock.GetHands()[0].m_pSign->GetObject().GetName(), Engine::CString("4"));
    EXPECT_EQ(Sounds().back(), "fx location:chapter6/location_shrine/shrine_symbol_correct");
    // Its primary answer does not count for hand 2 any more.
    Drag(Mark(6), Mark(7));
    // Going away and back makes the release happen at 6 with the answer set already fixed. Hand 1
    // at 4 chose the alternatives 4 and 8 over 2 and 6, so only 8 is right for hand 2.
    Drag(Mark(7), Mark(6));
    EXPECT_FALSE(clock.GetHands()[1].m_bCorrect);
    Drag(Mark(6), Mark(8));
    EXPECT_TRUE(clock.GetHands()[1].m_bCorrect);
    // Done only once the last fade has run out.
    Step(0.1);
    // The 0.1 s just run is shorter than the 0.5 s fade, so the clock must still be waiting.
    EXPECT_FALSE(clock.IsCompleted());
    // Up to 1 s more; the bound keeps a fade that never ends from hanging the test.
    for (int i = 0; i < 10 && !clock.IsCompleted(); ++i)
        Step(0.1);
    EXPECT_TRUE(clock.IsCompleted());
    EXPECT_EQ(clock.GetHands()[1].m_dSignState, 1.0);
}

TEST_F(ClockTest, TheExitUpdateFinishesAtOnceWithTheFlagAndOnlyThen)
{
    for (const bool bFlag : {false, true}) {
        WriteClock(2);
        Block("CQuestLogicObjectChapter2Clock", m_clockPlace);
        TestSupport::SetBool(Properties(), "enable_signs", true);
        TestSupport::SetBool(Properties(), "SetDoneControllerWhenReadyDoneOnExitFromLocation", bFlag);
        TestSupport::SetInt(Properties(), "answer_1", 2);
        TestSupport::SetInt(Properties(), "answer_2", 6);
        TestSupport::SetInt(Properties(), "start_2", 6);
        auto& clock = OpenWithOutlines();
        Drag(0.0f, Mark(2));
        // Hand 2 starts at its answer but has to be picked up and let go here to be marked
        // correct.
        Drag(Mark(6), Mark(6));
        ASSERT_TRUE(clock.GetHands()[1].m_bCorrect);
        // Both hands are correct now and the 0.5 s fade has barely begun, so the clock is not
        // completed. This is the state in which the flag makes a difference.
        Step();
        ASSERT_FALSE(clock.IsCompleted());
        // The 0.01 s given here is too short to end a fade, so completion can come only from the
        // flag. The exit state must be cleared again after the call, whichever way the flag
        // stands.
        clock.UpdateOnExit(m_fNow, 0.01);
        EXPECT_EQ(clock.IsCompleted(), bFlag);
        EXPECT_FALSE(clock.IsExitUpdate());
    }
}

TEST_F(ClockTest, TheOverridePositionAndButtonServeTouchWhileEdgesComeFromTheMouse)
{
    auto& clock = OpenClock(1);
    // The window's offset is added to the mouse position, so 150 becomes 250. A fed position is
    // taken as it is: 7 stays 7.
    Engine::Geometry::CMatrix23 window = m_part.GetSpaces().GetWindow();
    window.tx = 100.0f;
    m_part.GetSpaces().SetWindow(window);
    Mouse(150, 200, false, false);
    EXPECT_EQ(clock.GetPointer().x, 250.0f);
    clock.FeedPointer(true, true, 7.0f, 9.0f);
    EXPECT_EQ(clock.GetPointer().x, 7.0f);
    EXPECT_EQ(clock.GetPointer().y, 9.0f);
    EXPECT_TRUE(clock.IsButtonDown());
    // The fed button counts as held, but the mouse has made no press, so there is no edge.
    EXPECT_FALSE(clock.WasButtonPressed());
    // Now the reverse: the mouse goes down and gives the edge while the fed button is up.
    Mouse(0, 0, true, false);
    clock.FeedPointer(true, false, 7.0f, 9.0f);
    EXPECT_FALSE(clock.IsButtonDown());
    EXPECT_TRUE(clock.WasButtonPressed());
    // Once the location is complete, neither the fed button nor the mouse's press, which is still
    // set, gets through.
    m_part.GetNavigation().OnLocationComplete(nullptr);
    clock.FeedPointer(true, true, 7.0f, 9.0f);
    EXPECT_FALSE(clock.IsButtonDown());
    EXPECT_FALSE(clock.WasButtonPressed());
}

TEST_F(ClockTest, ASaveAndLoadRestoresTheElapsedTimeButNotTheHands)
{
    WriteClock(1);
    Block("CQuestLogicObjectChapter2Clock", m_clockPlace);
    TestSupport::SetInt(Properties(), "answer_1", 5);
    auto& clock = OpenWithOutlines();
    Drag(0.0f, Mark(3));
    const std::vector<uint8_t> bytes = Save(clock);
    // The drag took three steps of 0.05 s, which add up to 0.15000000000000002 as doubles. The
    // bytes are compared exactly, so the literal must carry that rounding. The save is this one
    // eight-byte number and holds nothing about the hands.
    EXPECT_EQ(bytes, TestSupport::CByteWriter().F64(0.15000000000000002).Data());
    auto& loaded = OpenWithOutlines();
    Load(loaded, bytes);
    EXPECT_DOUBLE_EQ(loaded.GetPlayTime(), 0.15);
    EXPECT_EQ(loaded.GetHands()[0].m_nPosition, 0);
}

TEST_F(ClockTest, ContentOutOfRangeIsRefusedWhenTheClockIsBuilt)
{
    // Both layers are present, so the refusal is about the missing hands and not about a missing
    // layer.
    TestSupport::CPlaceBuilder empty;
    empty.Layer("@clock");
    empty.Layer("bg");
    Block("CQuestLogicObjectChapter2Clock", WritePlace("empty", empty));
    EXPECT_EQ(TestSupport::ErrorOf([&] { Open<CQuestLogicObjectChapter2Clock>(); }),
              "CQuestLogicObjectChapter2Clock::Init(...) : FAILED : layer '@clock' has no hands");

    WriteClock(1);
    Block("CQuestLogicObjectChapter2Clock", m_clockPlace);
    TestSupport::SetInt(Properties(), "num_hours", 0);
    EXPECT_EQ(TestSupport::ErrorOf([&] { Open<CQuestLogicObjectChapter2Clock>(); }),
              "CQuestLogicObjectChapter2Clock::Init(...) : FAILED : \"num_hours\" is below 1");

    // The place with one hand serves again; with signs enabled, the number of hands is what is
    // refused.
    Block("CQuestLogicObjectChapter2Clock", m_clockPlace);
    TestSupport::SetBool(Properties(), "enable_signs", true);
    EXPECT_EQ(TestSupport::ErrorOf([&] { Open<CQuestLogicObjectChapter2Clock>(); }),
              "CQuestLogicObjectChapter2Clock::Init(...) : FAILED : signs need two hands");
}

// Roll n is a pair of objects, "n" with the code and "roll_n" that turns, both centred on (100 n,
// 100), so a press there hits roll n. The two flags leave out the lever or its sub-scene for the
// refusal tests.
class SafeTest : public PuzzleFixture {
protected:
    // "bg" with rolls "1".."n" (codes given, -1 for none) 40 x 40 at x = 100 n, y = 100, the lever 50 x 50 at
    // (500, 300); the sub-scene "lever_action" of 1 s.
    void WriteSafe(const std::vector<int32_t>& codes, bool bLever = true, bool bScene = true)
    {
        TestSupport::CPlaceBuilder place;
        place.Layer("bg");
        for (size_t i = 0; i < codes.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            place.Object(n.c_str()).Sprite(1).At(100.0f * static_cast<float>(i + 1), 100).Size(40, 40).Pivot(0.5f, 0.5f);
            // A negative code writes no property at all, which differs from a code of 0.
            if (codes[i] >= 0)
                place.Int("code", codes[i]);
            place.Object(("roll_" + n).c_str())
                .Sprite(1)
                .At(100.0f * static_cast<float>(i + 1), 100)
                .Size(40, 40)
                .Pivot(0.5f, 0.5f);
        }
        if (bLever)
            place.Object("lever_action").Sprite(1).At(500, 300).Size(50, 50);
        if (bScene)
            place.SubScene("lever_action", 5.0);
        m_safePlace = WritePlace("safe", place);
    }
    std::string m_safePlace;
    CQuestLogicObjectChapter2Safe& OpenSafe(const std::vector<int32_t>& codes)
    {
        WriteSafe(codes);
        Block("CQuestLogicObjectChapter2Safe", m_safePlace);
        return Open<CQuestLogicObjectChapter2Safe>();
    }
};

TEST_F(SafeTest, AnAllZeroCodeOpensInTheFirstUpdateAndIsDoneWhenTheLeverEnds)
{
    // Rolls at rest show 0, so a code of 0 is met before any press. The second roll, which has no
    // code, does not hold the safe shut.
    auto& safe = OpenSafe({0, -1});
    ASSERT_EQ(safe.GetRolls().size(), 2u);
    Mouse(0, 0, false, false);
    Step();
    EXPECT_TRUE(safe.IsFinished());
    EXPECT_EQ(Sounds(), std::vector<std::string>{"fx location:chapter2/location_library/library_safe_lever_turn_final"});
    // Finished means that the code was met; completed comes only after the lever has played out.
    EXPECT_FALSE(safe.IsCompleted());
    for (int i = 0; i < 30 && !safe.IsCompleted(); ++i)
        Step(0.1);
    EXPECT_TRUE(safe.IsCompleted());
    // The end of the lever is noticed in an update, so the tolerance leaves room for one step of
    // 0.1 s either way.
    EXPECT_NEAR(m_fNow, 1.1, 0.11);
}

TEST_F(SafeTest, AStepFromNineGoesToTheFullTurnAndTheNextStartsFromZero)
{
    CQuestLogicObjectChapter2Safe::SRoll roll;
    CRefPtr<CTweenGroup> pGroup(new CTweenGroup(true, 0.0));
    // Nine steps from rest, each run out as the safe's update runs it.
    double fNow = 0.0;
    // 0.3 s outlasts the 0.25 s tween, so PollTween finds it ended, writes the final angle to the
    // roll and frees the roll for the next step. Without that call StepRoll would refuse to start
    // another.
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(CQuestLogicObjectChapter2Safe::StepRoll(roll, pGroup.Get()));
        fNow += 0.3;
        pGroup->Advance(fNow, 0.3);
        ASSERT_TRUE(CQuestLogicObject::PollTween(roll.pTween, roll.fAngle));
    }
    // Compared exactly: nine steps must land on the mark itself, with no rounding piled up on the
    // way.
    ASSERT_EQ(roll.fAngle, 9.0f * kTurn / 10.0f);
    // The tenth step runs to the full turn and not to 0, because a tween from 0.9 of a turn down
    // to 0 would spin the roll backwards. The second call returns false since this tween is still
    // running.
    ASSERT_TRUE(CQuestLogicObjectChapter2Safe::StepRoll(roll, pGroup.Get()));
    EXPECT_FALSE(CQuestLogicObjectChapter2Safe::StepRoll(roll, pGroup.Get()));
    EXPECT_EQ(roll.pTween->m_fTo, kTurn);
    EXPECT_EQ(roll.pTween->m_dDuration, 0.25);
    fNow += 0.3;
    pGroup->Advance(fNow, 0.3);
    EXPECT_TRUE(CQuestLogicObject::PollTween(roll.pTween, roll.fAngle));
    EXPECT_EQ(roll.fAngle, kTurn);
    EXPECT_EQ(CQuestLogicObjectChapter2Safe::DigitAt(roll.fAngle), 0);
    // A full turn and 0 look alike, so the step begins again from 0. That keeps the angle from
    // growing past one turn however long the roll is used.
    ASSERT_TRUE(CQuestLogicObjectChapter2Safe::StepRoll(roll, pGroup.Get()));
    EXPECT_EQ(roll.pTween->m_fFrom, 0.0f);
    EXPECT_FLOAT_EQ(roll.pTween->m_fTo, kTurn / 10.0f);
    // Digits count down as the angle grows: one step from 0 shows 9, two steps show 8.
    EXPECT_EQ(CQuestLogicObjectChapter2Safe::DigitAt(kTurn / 10.0f), 9);
}

TEST_F(SafeTest, HoldingTheButtonStepsARollEveryQuarterSecond)
{
    auto& safe = OpenSafe({5});
    Mouse(100, 100, true, false);
    // 0.05 s steps: a step starts, runs 0.25 s, is released in the update after its end, the next starts then.
    for (int i = 0; i < 13; ++i)
        Step();
    // Checked with the button still held: the object in the place must carry the same angle as the
    // roll.
    EXPECT_EQ(safe.GetRolls()[0]->pRoll->GetObject().GetTransform().angle, safe.GetRolls()[0]->fAngle);
    Mouse(100, 100, false, true);
    Step();
    // 13 updates of 0.05 s make 0.65 s, room for two steps of 0.25 s and the update between them.
    // Two steps from 0 go through 9 to 8, which is not the code 5, so the safe stays shut.
    EXPECT_EQ(CQuestLogicObjectChapter2Safe::DigitAt(safe.GetRolls()[0]->fAngle), 8);
    EXPECT_FALSE(safe.IsFinished());
    EXPECT_EQ(Sounds().front(), "fx location:chapter2/location_library/library_safe_rotate");
}

TEST_F(SafeTest, RollsAreNumberedWithoutGaps)
{
    TestSupport::CPlaceBuilder place;
    place.Layer("bg");
    // Rolls are sought by number until one is missing. There is no 3, so the search ends after 2,
    // and roll 4 is left out although both its objects exist.
    for (const char* n : {"1", "2", "4"}) {
        place.Object(n).Sprite(1).At(10, 10).Size(10, 10).Int("code", 3);
        place.Object((std::string("roll_") + n).c_str()).Sprite(1).At(10, 10).Size(10, 10);
    }
    place.Object("lever_action").Sprite(1).At(500, 300).Size(50, 50);
    place.SubScene("lever_action", 5.0);
    m_safePlace = WritePlace("safe", place);
    Block("CQuestLogicObjectChapter2Safe", m_safePlace);
    EXPECT_EQ(Open<CQuestLogicObjectChapter2Safe>().GetRolls().size(), 2u);
}

TEST_F(SafeTest, ALeverPullWithAWrongCodePlaysButDoesNotOpen)
{
    auto& safe = OpenSafe({3});
    // The point lies on the lever, and the roll still shows 0 where the code asks for 3.
    Mouse(520, 320, true, false);
    Step();
    EXPECT_EQ(Sounds(), std::vector<std::string>{"fx location:chapter2/location_library/library_safe_lever_turn"});
    EXPECT_TRUE(safe.GetLeverTween());
    EXPECT_FALSE(safe.IsFinished());
    Mouse(520, 320, false, true);
    // 1.5 s outlasts the lever, so its tween is gone afterwards and only the missing completion
    // tells this pull from a right one.
    for (int i = 0; i < 15; ++i)
        Step(0.1);
    EXPECT_FALSE(safe.GetLeverTween());
    EXPECT_FALSE(safe.IsCompleted());
}

TEST_F(SafeTest, TheDestructorPutsTheObjectsBackAtTheirStartRotations)
{
    WriteSafe({4});
    // The place's roll stands turned when the puzzle opens over it.
    PlaceSDK::CPlaceObject& roll = m_loadedPlaces.back()->GetLayer("bg")->GetObject("roll_1")->GetObject();
    roll.GetTransform().angle = 0.3f;
    Block("CQuestLogicObjectChapter2Safe", m_safePlace);
    auto& safe = Open<CQuestLogicObjectChapter2Safe>();
    ASSERT_EQ(&safe.GetRolls()[0]->pRoll->GetObject(), &roll);
    Mouse(100, 100, true, false);
    Step(0.2);
    EXPECT_NE(roll.GetTransform().angle, 0.3f);
    // Dropping the pointer destroys the puzzle while the button is down and the roll is turned.
    m_pPuzzle = nullptr;
    EXPECT_EQ(roll.GetTransform().angle, 0.3f);
}

TEST_F(SafeTest, ContentTheSafeCannotUseIsRefused)
{
    struct SCase {
        std::vector<int32_t> codes;
        bool bLever;
        bool bScene;
        const char* pReason;
    };
    // Each case lacks one thing only, so the message can be traced to it.
    const SCase cases[] = {
        {{}, true, true, "layer 'bg' has no roll \"1\""},
        {{1}, false, true, "no object \"lever_action\""},
        {{1}, true, false, "no sub-scene \"lever_action\""},
    };
    for (const SCase& c : cases) {
        WriteSafe(c.codes, c.bLever, c.bScene);
        Block("CQuestLogicObjectChapter2Safe", m_safePlace);
        EXPECT_EQ(TestSupport::ErrorOf([&] { Open<CQuestLogicObjectChapter2Safe>(); }),
                  std::string("CQuestLogicObjectChapter2Safe::Init(...) : FAILED : ") + c.pReason);
    }
}

TEST_F(SafeTest, ACheckedSoundMissingFromTheLocationStaysSilentAndAnUncheckedOneThrows)
{
    auto& safe = OpenSafe({0});
    // The bank is changed after opening but before the first update, in which a code of 0 opens
    // the safe. The checked call leaves the sound list empty, while the opening sound is played
    // unchecked, so the update itself throws.
    m_part.GetResources().SetLocationBank(m_pBank->Open("silent"));
    safe.PlayCheckedSound("chapter2/location_library/library_safe_rotate");
    EXPECT_EQ(Sounds(), std::vector<std::string>{});
    Mouse(0, 0, false, false);
    EXPECT_EQ(TestSupport::ErrorOf([&] { Step(); }),
              "Sound FX not found : chapter2/location_library/library_safe_lever_turn_final");
}

TEST_F(SafeTest, ASaveAndLoadRestoresTheElapsedTimeOnly)
{
    auto& safe = OpenSafe({3});
    Mouse(0, 0, false, false);
    Step(0.5);
    const std::vector<uint8_t> bytes = Save(safe);
    ASSERT_EQ(bytes.size(), 8u);
    // Moves the time on to 0.75, so the 0.5 read after loading shows that a load replaces the time
    // and does not add to it.
    Step(0.25);
    ASSERT_DOUBLE_EQ(safe.GetPlayTime(), 0.75);
    Load(safe, bytes);
    EXPECT_DOUBLE_EQ(safe.GetPlayTime(), 0.5);
    EXPECT_EQ(TestSupport::ErrorOf([&] { Load(safe, {1, 2, 3}); }),
              "Archive serialization error: Cannot read 8 bytes, 3 readed");
}

}  // namespace
}  // namespace PuzzleTest
