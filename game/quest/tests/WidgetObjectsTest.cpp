// The quest widget objects: the circle's snapping, settles, answers and save; the lever's positions, settles,
// events, save and refusals; the coin's connectors; the help button's glow, balloon and drawing; and which of them
// content makes by name.

#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "game/quest/QuestExitButtonObject.h"
#include "game/quest/QuestCircleObject.h"
#include "game/quest/QuestCrystalObject.h"
#include "game/quest/QuestHelpButtonObject.h"
#include "game/quest/QuestLeverObject.h"
#include "game/quest/QuestMirrorObject.h"
#include "game/quest/QuestSkipButtonObject.h"
#include "game/quest/QuestSliderObject.h"
#include "game/quest/tests/PuzzleFixture.h"
#include "game/registry/ConstructorArguments.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlacePropertyValue.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/SavedProfiles.h"

#include <algorithm>
#include <cmath>

namespace PuzzleTest {
namespace {

// Drives quest widgets headlessly: a test writes a small place, makes a widget over one of its
// objects, sets properties on its block, has the widget read them, then plays time steps with a
// simulated pointer. Results come back as event strings from a recording puzzle, sound names,
// recorded quads and saved bytes. The fixtures keep the latest block, location and place as shared
// state, so their helpers address the widget made last. Block properties have to be set before
// ReadObjectBlock, which turns them into hours, positions or stops. Absolute time accumulates
// across steps, and draining the events separates one phase of a test from the next.
constexpr float kTurn = 6.2831855f;

// Angle in radians of an hour on a dial of nHours equal parts: hour 3 of 12 gives about 1.5708.
// Nothing is wrapped, so passing nHour equal to nHours yields a full turn and not 0, and nHours
// must not be 0.
float HourAngle(int32_t nHour, int32_t nHours)
{
    return static_cast<float>(nHour) * kTurn / static_cast<float>(nHours);
}

// Serialize serves both directions; the true passed to the archive selects writing. The bytes are
// copied into the returned vector before the memory file goes out of scope, so the result can be
// compared or loaded into another object later.
std::vector<uint8_t> SaveObject(CQuestObject& object)
{
    CMemFile file;
    CArchive archive(&file, true);
    object.Serialize(archive);
    return {file.GetData(), file.GetData() + file.GetSize()};
}

// What every quest object saves before a widget's own fields: a visible, active object with a full counter alpha.
TestSupport::CByteWriter BaseSave()
{
    // The save tests compare whole byte strings, so this prefix has to match the base object's
    // fields in order and width: 19 bytes, made of five single bytes, an integer, a byte, two
    // floats and a byte. The writer is returned by value, so a caller can chain a widget's own
    // fields onto a fresh copy.
    TestSupport::CByteWriter writer;
    writer.U8(1).U8(0).U8(1).U8(0).U8(0).I32(0).U8(0).F32(1.0f).F32(0.0f).U8(0);
    return writer;
}

// Counterpart of SaveObject, with the archive set to read. A refused value or a truncated buffer
// surfaces as an exception from Serialize, which the tests turn into text with ErrorOf, so nothing
// is caught here.
void LoadObject(CQuestObject& object, const std::vector<uint8_t>& bytes)
{
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive archive(&file, false);
    object.Serialize(archive);
}

// Base of the widget fixtures. Making a second widget replaces m_pBlock and m_pLocation, while the
// first object stays in the part's controller table; a test that needs an earlier block or
// location must use it before making the next one.
class WidgetTest : public PuzzleFixture {
protected:
    // The recorder writes into m_events, so that vector has to be constructed first. Members are
    // built in declaration order, which is why m_events is declared above m_pRecorder.
    WidgetTest() : m_pRecorder(new TestSupport::CRecordingLogicObject(nullptr, m_events)) {}
    // The fixture's reference to the recorder is dropped here, while m_events, which it writes to,
    // and the base fixture's app and part still exist.
    ~WidgetTest() override { m_pRecorder = nullptr; }

    // The object of the class, made by its registered name, for a new object block over the place object, in a
    // location of its own over the place that is the current one; its events reach the recording puzzle.
    template <class T>
    T& Make(const char* pClass, PlaceSDK::CPlaceObjectInstance* pPlaceObject, PlaceSDK::CPlaceFile* pPlace,
            CPartGame* pPart = nullptr)
    {
        // Most tests use the bare part of the puzzle fixture. The help, skip and exit buttons pass
        // one with a loaded chapter instead, and the same part then has to supply the object pool,
        // the controller table and the location.
        if (pPart == nullptr)
            pPart = &m_part;
        m_pBlock = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), pClass);
        // The registered classes are constructed through reflection from a value list whose one
        // entry is the boxed game part. The list has to match the constructor the class was
        // registered with.
        Engine::Reflection::CValueList args;
        Engine::Reflection::CValue partGame;
        BoxPartGameArgument(partGame, pPart);
        args.PushBack(partGame);
        // Creation goes through the type registry by name, the way content asks for a class, so a
        // widget that is no longer registered fails here even though its C++ class still compiles.
        auto* pObject = Engine::Reflection::CreateInstanceOf<CQuestObject>(
            Engine::Reflection::GetTypeRegistry().GetInstance().FindType(pClass), args, &pPart->GetObjectPool());
        // Adopt hands the object to the part's controller table, and Register ties it to its
        // block. Block and place object are bound before the location is entered, so the widget is
        // fully connected by the time a test calls ReadObjectBlock.
        pPart->GetControllerTable().Adopt(pObject);
        pPart->GetControllerTable().Register(m_pBlock, pObject);
        pObject->BindObjectBlock(m_pBlock);
        pObject->BindPlaceObject(pPlaceObject);
        Enter(*pObject, pPlace, false, pPart);
        // The reference cast throws std::bad_cast when the name made a different class, which ends
        // the test at once instead of handing back a wrong object.
        return dynamic_cast<T&>(*pObject);
    }
    // A location over the place (or none) becomes the object's and the current one, the recorder open in it.
    void Enter(CQuestObject& object, PlaceSDK::CPlaceFile* pPlace, bool bHiddenObjectScene, CPartGame* pPart = nullptr)
    {
        // Can be called again for a widget that already has a location: the balloon test does so
        // with a null place to take the place away. The recorder must be the active puzzle of the
        // new location, otherwise the widget's reports would not reach m_events.
        if (pPart == nullptr)
            pPart = &m_part;
        m_pLocation = pPart->GetControllerTable().Create<CQuestLocationController>(pPart, pPlace, bHiddenObjectScene);
        m_pLocation->SetActiveLogicObject(m_pRecorder.Get());
        object.SetLocation(m_pLocation);
        pPart->GetChapter().SetCurrentLocation(m_pLocation);
    }
    // Properties of the latest block made. Anything set here after ReadObjectBlock is not seen
    // until the widget reads its block again.
    PlaceSDK::CPlaceCustomProperties& BlockProperties() { return m_pBlock->m_properties; }
    // One played step of the object.
    void Play(CQuestObject& object, double fStep = 0.05)
    {
        // A step takes both the absolute time and its length, so m_fNow grows by the same amount
        // that is passed on and tweens see a consistent clock. The final true marks the widget's
        // location as the one being played; with false it takes no input.
        m_fNow += fStep;
        object.UpdateStep(m_fNow, fStep, true);
    }
    // Steps while the tween runs; how many it took.
    int32_t Settle(CQuestObject& object, const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& pTween)
    {
        // The parameter refers to the widget's own tween pointer, so the loop ends when UpdateStep
        // clears that member; a copied pointer would stay set. Without a tween the result is 0.
        // The limit of 1000 steps, 50 seconds of play, turns a tween that never ends into a failed
        // expectation instead of a hang.
        int32_t n = 0;
        while (pTween && n < 1000) {
            Play(object);
            ++n;
        }
        return n;
    }
    // The null driver, ready to draw quads, its record cleared.
    TestSupport::CGraphics_Null& DrawingGraphics()
    {
        // The quad batch is created once per driver, recognised by its vertex buffer. EXPECT is
        // used because ASSERT can only return from a void function. Clearing the record last means
        // DrawnQuads afterwards holds just what the test renders.
        TestSupport::CGraphics_Null& graphics = m_app.Graphics();
        if (graphics.GetQuadBatch().GetVertexBuffer() == nullptr) {
            EXPECT_TRUE(graphics.CreateQuadBatch());
        }
        graphics.ClearCalls();
        return graphics;
    }
    std::vector<std::string> Events()
    {
        // Returns the events and leaves none behind, so a bare call discards what happened so far.
        // A moved-from vector is valid but its content is unspecified, hence the explicit clear.
        std::vector<std::string> events = std::move(m_events);
        m_events.clear();
        return events;
    }

    // Filled by the recorder and drained by Events. Entries are the kind of widget followed by its
    // numbers, such as "circle 1" for a match or "lever 3 0" for index 3 reported without a
    // settle.
    std::vector<std::string> m_events;
    CRefPtr<TestSupport::CRecordingLogicObject> m_pRecorder;
    LogicSDK::CLogicBlock* m_pBlock = nullptr;
    CQuestLocationController* m_pLocation = nullptr;
};

// --- Circle ---

class CircleTest : public WidgetTest {
protected:
    // A 100 x 100 disc at (100, 100) with a square outline and the rings "ring2" and "ring3" turning with it; 12
    // hours, answers 3 and 7 unless given, start hour 0 unless given; its start settle has run.
    CQuestCircleObject& MakeCircle(std::vector<int32_t> answers = {3, 7}, int32_t nStart = 0, int32_t nHours = 12)
    {
        // The mask corners are shares of the object's box, so the unit square covers all of the
        // 100 x 100 disc. The centre is therefore (150, 150) and the radius 50, the numbers that
        // Release relies on for its pointer.
        TestSupport::CPlaceBuilder place;
        place.Layer("circle");
        place.Object("disc").Sprite(1).At(100, 100).Size(100, 100).Mask({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        place.Object("ring2").Sprite(1).At(100, 100).Size(100, 100);
        place.Object("ring3").Sprite(1).At(100, 100).Size(100, 100);
        const std::string path = WritePlace("circle", place);
        PlaceSDK::CPlaceLayerInstance* pLayer = m_loadedPlaces.back()->GetLayer("circle");
        auto& circle = Make<CQuestCircleObject>("CQuestCircleObject", pLayer->GetObject("disc"),
                                                m_loadedPlaces.back().Get());
        TestSupport::SetInt(BlockProperties(), "CircleNumHours", nHours);
        TestSupport::SetInt(BlockProperties(), "StartHour", nStart);
        // Answers become CircleAnswer1, CircleAnswer2 and so on, counted from 1. An empty list
        // sets no such property at all, which is how a circle without answers is made.
        for (size_t i = 0; i < answers.size(); ++i)
            TestSupport::SetInt(BlockProperties(), ("CircleAnswer" + std::to_string(i + 1)).c_str(), answers[i]);
        for (const char* pExtra : {"ring2", "ring3"}) {
            // Character 4 of "ring2" is its digit, so the object goes into PlaceObject2 and
            // "ring3" into PlaceObject3. The reference names the place by the path it was just
            // written to, then the layer and the object.
            const std::string name = std::string("PlaceObject") + (pExtra[4] == '2' ? "2" : "3");
            TestSupport::SetObject(BlockProperties(), name.c_str(), {Engine::CString(path.c_str()), "circle", {pExtra}});
        }
        // Reading the block starts the turn to the start hour. It is run out, and its events and
        // sounds are thrown away, so that a test begins with a resting circle and empty records.
        circle.ReadObjectBlock();
        Settle(circle, circle.GetTurnTween());
        Events();
        m_pBank->ClearCalls();
        return circle;
    }
    // Presses on the ring at the pointer angle, drags to the other and lets go 40 pixels from the centre, then lets
    // the settle run out.
    void Turn(CQuestCircleObject& circle, float fFrom, float fTo)
    {
        // After the release the hour, the answer index and the match flag are already decided;
        // running the settle out is what sends the event. Tests that want to look at the moving
        // circle call Release instead.
        Release(circle, fFrom, fTo);
        Settle(circle, circle.GetTurnTween());
    }
    // The same turn up to the release, its settle started.
    void Release(CQuestCircleObject& circle, float fFrom, float fTo)
    {
        // The pointer sits 40 pixels from the centre, inside the radius of 50. The two flags are
        // the button now and the button one step before: down after up is a press, down after down
        // a drag, up after down a release.
        const auto Pointer = [&](float fAngle, bool bDown, bool bBefore) {
            Mouse(150.0f + 40.0f * std::cos(fAngle), 150.0f + 40.0f * std::sin(fAngle), bDown, bBefore);
        };
        Pointer(fFrom, true, false);
        Play(circle);
        // A failing ASSERT returns from this helper alone and the calling test goes on, so a
        // broken grab may be followed by further failures in the test itself.
        ASSERT_TRUE(circle.IsDragging());
        Pointer(fTo, true, true);
        Play(circle);
        Pointer(fTo, false, true);
        Play(circle);
        ASSERT_FALSE(circle.IsDragging());
    }
    // Looks in the place loaded last. Once a test has made a second circle, the angles of the
    // first can no longer be read through this helper.
    float Angle(const char* pObject) const
    {
        return m_loadedPlaces.back()->GetLayer("circle")->GetObject(pObject)->GetObject().GetTransform().angle;
    }
};

// On 12 hours half an hour is about 0.2618. Exactly that rounds down to hour 0 and 0.001 more
// gives hour 1. Just below a full turn the nearest hour would be 12, which wraps to 0. Angles
// outside one turn are brought into it first: 7.0 becomes 0.7168, or 1.37 hours, so hour 1, and
// minus three hours becomes 9.
TEST_F(CircleTest, AnglesSnapToTheNearestHourWithTheTopOfTheTurnAtHourZero)
{
    auto& circle = MakeCircle();
    const float fHalfHour = HourAngle(1, 12) / 2.0f;
    struct SCase {
        float fAngle;
        int32_t nHour;
    };
    for (const SCase& c : {SCase{kTurn - 0.01f, 0}, SCase{fHalfHour, 0}, SCase{fHalfHour + 0.001f, 1},
                           SCase{-0.1f, 0}, SCase{-HourAngle(3, 12), 9}, SCase{7.0f, 1}, SCase{HourAngle(11, 12), 11}}) {
        const auto [fSnapped, nHour] = circle.SnapToHour(c.fAngle);
        EXPECT_EQ(nHour, c.nHour) << c.fAngle;
        EXPECT_FLOAT_EQ(fSnapped, HourAngle(c.nHour, 12)) << c.fAngle;
    }
    // Two and a half turns backwards plus three whole turns is half a turn, so several turns are
    // removed and not just one.
    EXPECT_FLOAT_EQ(NormalizeAngle(-kTurn * 2.5f), kTurn / 2.0f);
}

TEST_F(CircleTest, TheSettleTakesTheShortWayWithItsSoundAndReportsWhenItEnds)
{
    // From 6.0 to 0 the short way is forward over the seam, 0.2832 radians, so the target is
    // raised to a full turn instead of going back through 6 radians. The duration of 0.2265 s is
    // that distance at 0.8 s a radian.
    auto& circle = MakeCircle();
    circle.StartTurnTween(6.0f, 0.0f, true);
    ASSERT_TRUE(circle.GetTurnTween());
    EXPECT_FLOAT_EQ(circle.GetTurnTween()->m_fFrom, 6.0f);
    EXPECT_FLOAT_EQ(circle.GetTurnTween()->m_fTo, kTurn);
    EXPECT_NEAR(circle.GetTurnTween()->m_dDuration, 0.2265, 1e-4);
    EXPECT_TRUE(circle.GetTurnTween()->m_bRelative);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"fx chapter1:temple_safe"}));
    // Backwards across the seam as well.
    circle.StartTurnTween(0.2f, 6.0f, false);
    // Here the start is raised by a turn to about 6.4832, so the circle goes back 0.4832 radians
    // to 6.0 instead of forward by 5.8.
    EXPECT_FLOAT_EQ(circle.GetTurnTween()->m_fFrom, 0.2f + kTurn);
    EXPECT_FLOAT_EQ(circle.GetTurnTween()->m_fTo, 6.0f);

    // A matching release just past 6 radians on a circle of 11 hours, whose hour 0 reaches that far back: its
    // settle crosses the seam the same way and reports the match once it ends.
    auto& matching = MakeCircle({0}, 10, 11);
    // An hour of 11 is about 0.5712 wide, so hour 0 reaches back to about 5.9976 and 6.02 belongs
    // to it. On 12 hours the limit would be about 6.0214 and the same release would snap to hour
    // 11.
    Release(matching, HourAngle(10, 11), 6.02f);
    ASSERT_TRUE(matching.GetTurnTween());
    ASSERT_NEAR(matching.GetTurnTween()->m_fFrom, 6.02f, 0.01f);
    ASSERT_FLOAT_EQ(matching.GetTurnTween()->m_fTo, kTurn);
    ASSERT_TRUE(matching.IsMatched());
    Events();
    // The settle covers about 0.2632 radians and so lasts about 0.2105 s. After two steps of 0.1 s
    // it is still running and nothing has been reported; the third ends it.
    Play(matching, 0.1);
    Play(matching, 0.1);
    EXPECT_TRUE(Events().empty());
    EXPECT_GT(Angle("ring3"), 6.0f);
    Play(matching, 0.1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"circle 1"}));
    EXPECT_FALSE(matching.GetTurnTween());
    EXPECT_FALSE(matching.IsMatched());
    // The disc rests at a full turn and not at 0, because the tween's raised target is what it was
    // turned to. A comparison with HourAngle(0, 12) would fail here although the hour is the same.
    EXPECT_FLOAT_EQ(Angle("disc"), kTurn);
}

// The ring takes its centre and radius from the disc's box: 100 plus half of 100 is 150, and half
// the width is 50. The two extra objects are not rings of their own; they follow the disc's angle,
// so all three end at hour 3, a quarter turn.
TEST_F(CircleTest, TheStartHourSettlesSilentlyAndTurnsTheExtraObjects)
{
    auto& circle = MakeCircle({3, 7}, 3);
    ASSERT_EQ(circle.GetRings().size(), 1u);
    EXPECT_EQ(circle.GetExtraObjects().size(), 2u);
    EXPECT_FLOAT_EQ(circle.GetCentre().x, 150.0f);
    EXPECT_FLOAT_EQ(circle.GetRings()[0].m_fRadius, 50.0f);
    EXPECT_EQ(circle.GetRings()[0].m_nHour, 3);
    EXPECT_EQ(circle.GetRings()[0].m_answers, (std::vector<int32_t>{3, 7}));
    EXPECT_GT(circle.GetRings()[0].m_outline.GetPointCount(), 3);
    for (const char* pObject : {"disc", "ring2", "ring3"})
        EXPECT_FLOAT_EQ(Angle(pObject), HourAngle(3, 12)) << pObject;
    EXPECT_TRUE(Sounds().empty());
}

// The answer index counts the matches made in order. Reaching 3 moves it to 1, stopping at 5 puts
// it back to 0, and 3 then 7 brings it to 2, the number of answers, which disables the circle. The
// event carries 1 for a match and 0 for a miss.
TEST_F(CircleTest, AnswersInOrderSolveTheCircleAndAMissStartsAgain)
{
    auto& circle = MakeCircle();
    const auto Hour = [](int32_t n) { return HourAngle(n, 12); };
    Turn(circle, Hour(0), Hour(3));
    EXPECT_EQ(circle.GetRings()[0].m_nAnswerIndex, 1);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"fx chapter1:temple_safe"}));
    Turn(circle, Hour(3), Hour(5));
    EXPECT_EQ(circle.GetRings()[0].m_nAnswerIndex, 0);
    Turn(circle, Hour(5), Hour(3));
    EXPECT_EQ(Events(), (std::vector<std::string>{"circle 1", "circle 0", "circle 1"}));
    EXPECT_EQ(m_part.GetPointer().GetKind(), 6);

    // Let go at the hour it rests on: the answers stay and so does the flag, which the last settle cleared; the
    // settle still reports.
    ASSERT_FALSE(circle.IsMatched());
    // A drag of 0.1 radian is less than half an hour, so it snaps back to hour 3. As the hour has
    // not changed, the index is left at 1, while the event still reads 0 because the match flag
    // was cleared by the previous settle.
    Turn(circle, Hour(3), Hour(3) + 0.1f);
    EXPECT_EQ(circle.GetRings()[0].m_nAnswerIndex, 1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"circle 0"}));

    Turn(circle, Hour(3), Hour(7));
    EXPECT_EQ(Events(), (std::vector<std::string>{"circle 1"}));
    EXPECT_EQ(circle.GetRings()[0].m_nAnswerIndex, 2);
    EXPECT_FALSE(circle.IsEnabled());
    EXPECT_FLOAT_EQ(Angle("ring2"), Hour(7));
    // Solved: a press grabs nothing.
    Mouse(190, 150, true, false);
    Play(circle);
    EXPECT_FALSE(circle.IsDragging());

    // Enabled again by a connector, the circle is past its last answer: every turn misses and starts again.
    circle.SetEnabled(true);
    Turn(circle, Hour(7), Hour(9));
    EXPECT_EQ(circle.GetRings()[0].m_nAnswerIndex, 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"circle 0"}));
}

// Hiding does not stop the drag, so the hidden circle still reaches hour 3. That is its first
// answer, yet the index stays 0 and the event reports a miss.
TEST_F(CircleTest, NoAnswersMeansEveryTurnMissesAndAHiddenCircleNeverAdvances)
{
    auto& empty = MakeCircle({});
    Turn(empty, 0.0f, HourAngle(2, 12));
    EXPECT_EQ(empty.GetRings()[0].m_nHour, 2);
    EXPECT_EQ(empty.GetRings()[0].m_nAnswerIndex, 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"circle 0"}));

    auto& hidden = MakeCircle();
    hidden.Hide();
    Turn(hidden, 0.0f, HourAngle(3, 12));
    EXPECT_EQ(hidden.GetRings()[0].m_nHour, 3);
    EXPECT_EQ(hidden.GetRings()[0].m_nAnswerIndex, 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"circle 0"}));
}

// The pointer is pressed on the disc, 40 pixels right of the centre, but the step is given false
// for the played location: no drag starts and no cursor is asked for, the kind staying at -1.
TEST_F(CircleTest, OutsideThePlayedLocationTheCircleTakesNoInput)
{
    auto& circle = MakeCircle();
    Mouse(190, 150, true, false);
    circle.UpdateStep(1.0, 0.05, false);
    EXPECT_FALSE(circle.IsDragging());
    EXPECT_EQ(m_part.GetPointer().GetKind(), -1);
    // A pointer off the disc grabs nothing either.
    Mouse(300, 300, true, false);
    Play(circle);
    EXPECT_FALSE(circle.IsDragging());
    EXPECT_EQ(circle.GetGrabbedRing(), -1);
}

TEST_F(CircleTest, TheSaveHoldsHourIndexAndFlagAndALoadReportsAPendingMatchOnce)
{
    auto& circle = MakeCircle();
    Turn(circle, 0.0f, HourAngle(3, 12));
    Turn(circle, HourAngle(3, 12), HourAngle(7, 12));
    // After the base fields come the hour, the answer index and the match flag. The index 2 equals
    // the number of answers, which is the solved state and a legal value to load. The flag is 0
    // because the settle that reported the match has cleared it.
    EXPECT_EQ(SaveObject(circle), BaseSave().U32(7).U32(2).U8(0).Data());

    auto& loaded = MakeCircle();
    // A turn is started on purpose so that the load has something to cancel; left running, it
    // would carry the disc away from the restored hour.
    loaded.StartTurnTween(0.0f, 1.0f, false);
    // The saved flag of 1 stands for a match whose settle had not yet reported. The next step
    // sends that event, and the second step shows that the flag was used up.
    LoadObject(loaded, BaseSave().U32(3).U32(1).U8(1).Data());
    EXPECT_FALSE(loaded.GetTurnTween());
    EXPECT_EQ(loaded.GetRings()[0].m_nHour, 3);
    EXPECT_EQ(loaded.GetRings()[0].m_nAnswerIndex, 1);
    EXPECT_FLOAT_EQ(Angle("disc"), HourAngle(3, 12));
    Events();
    Play(loaded);
    Play(loaded);
    EXPECT_EQ(Events(), (std::vector<std::string>{"circle 1"}));
    // One more answer solves it.
    Turn(loaded, HourAngle(3, 12), HourAngle(7, 12));
    EXPECT_FALSE(loaded.IsEnabled());
}

// With 12 hours the legal hours are 0 to 11, and with two answers the index may be 0 to 2. Four
// bytes of ones read back as -1. In the third case the hour 1 is fine and the index is not, yet
// the circle keeps hour 0: a refused save leaves the hour as it was.
TEST_F(CircleTest, BadSavesAndBlocksAreRefused)
{
    auto& circle = MakeCircle();
    struct SCase {
        std::vector<uint8_t> bytes;
        std::string message;
    };
    const std::vector<SCase> cases = {
        {BaseSave().U32(12).U32(0).U8(0).Data(),
         "CQuestCircleObject::Serialize(...) : FAILED : Bad saved index 12"},
        {BaseSave().U32(0xFFFFFFFFu).U32(0).U8(0).Data(),
         "CQuestCircleObject::Serialize(...) : FAILED : Bad saved index -1"},
        {BaseSave().U32(1).U32(3).U8(0).Data(),
         "CQuestCircleObject::Serialize(...) : FAILED : Bad saved index 3"},
        {BaseSave().U32(1).Data(), "Archive serialization error: Cannot read 4 bytes, 0 readed"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(TestSupport::ErrorOf([&] { LoadObject(circle, c.bytes); }), c.message);
    EXPECT_EQ(circle.GetRings()[0].m_nHour, 0);

    EXPECT_EQ(TestSupport::ErrorOf([&] { MakeCircle({3}, 0, 0); }),
              "CQuestCircleObject::ReadObjectBlock(...) : FAILED : CircleNumHours must be at least 1");
}

// --- Lever ---

class LeverTest : public WidgetTest {
protected:
    // Vertical puts point 1 at the top and point 0 at the bottom, and Inverted swaps them.
    // Horizontal puts both at half the height, so the track has no vertical extent, which
    // ReadObjectBlock refuses.
    enum class ETrack { Vertical, Horizontal, Inverted };

    // A knob of 10 x 10 frames over a 20 x 200 object at (100, 100) whose track runs from point 1 at (110, 100)
    // to point 0 at (110, 300) (the other way round when inverted, across when horizontal); N positions, knob box
    // 10 x 10, the start position when not -1.
    CQuestLeverObject& MakeLever(int32_t nPositions = 5, int32_t nStart = 2, ETrack track = ETrack::Vertical)
    {
        // Control points are shares of the object's box: (0.5, 0) on a 20 x 200 object at (100,
        // 100) is the point (110, 100), and (0.5, 1) is (110, 300).
        TestSupport::CPlaceBuilder place;
        place.Layer("lever");
        place.Object("knob").Sprite(1).At(100, 100).Size(20, 200);
        const std::pair<float, float> top{0.5f, 0.0f}, bottom{0.5f, 1.0f}, left{0.0f, 0.5f}, right{1.0f, 0.5f};
        const auto Point = [&](const char* pName, std::pair<float, float> p) {
            Engine::Reflection::CValue value;
            Engine::Reflection::Box(value, Engine::Geometry::CVector2{p.first, p.second});
            place.Value(pName, PlaceSDK::PROPERTY_CONTROL_POINT, value);
        };
        Point("p0", track == ETrack::Vertical ? bottom : track == ETrack::Inverted ? top : left);
        Point("p1", track == ETrack::Vertical ? top : track == ETrack::Inverted ? bottom : right);
        WritePlace("lever", place);
        MarkSprites("lever");
        PlaceSDK::CPlaceObjectInstance* pKnob = m_loadedPlaces.back()->GetLayer("lever")->GetObject("knob");
        Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pKnob->GetObject())
            ->SetSpriteInstance(Sprite("knob", 10, 10, Fill({255, 255, 255, 255}), 2));
        auto& lever = Make<CQuestLeverObject>("CQuestLeverObject", pKnob, m_loadedPlaces.back().Get());
        TestSupport::SetInt(BlockProperties(), "SliderNumHours", nPositions);
        TestSupport::SetInt(BlockProperties(), "SliderWidth", 10);
        TestSupport::SetInt(BlockProperties(), "SliderHeight", 10);
        // A start of -1 leaves the property unset instead of writing -1 into it. The lever then
        // has no position until its first step takes one from the pointer.
        if (nStart != -1)
            TestSupport::SetInt(BlockProperties(), "SliderCurrentHour", nStart);
        lever.ReadObjectBlock();
        return lever;
    }
    // Presses on the knob where it rests, drags to the height and lets go there.
    void Drag(CQuestLeverObject& lever, float y)
    {
        // Needs a lever that already has a position: a position of -1 would turn into a huge index
        // here. The drag keeps the knob's own x, so only the height decides where it goes.
        const Engine::Geometry::CVector2 rest = lever.GetPositions()[static_cast<size_t>(lever.GetPosition())];
        Mouse(rest.x, rest.y, true, false);
        Play(lever);
        ASSERT_TRUE(lever.IsDragging());
        Mouse(rest.x, y, true, true);
        Play(lever);
        Mouse(rest.x, y, false, true);
        Play(lever);
        ASSERT_FALSE(lever.IsDragging());
    }
};

// Five positions share the 200 units between the end points in four gaps, so they lie 50 apart
// with both ends used. The 10 x 10 knob is centred on its position and sticks out by 5 at the top
// and bottom, which moves the bounds to 95 and 305, while the left edge stays at the object's own
// 100.
TEST_F(LeverTest, PositionsRunFromPointOneToPointZeroAndTheBoundsGrowByTheKnob)
{
    auto& lever = MakeLever();
    ASSERT_EQ(lever.GetPositions().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(lever.GetPositions()[i].x, 110.0f);
        EXPECT_FLOAT_EQ(lever.GetPositions()[i].y, 100.0f + 50.0f * static_cast<float>(i));
    }
    EXPECT_EQ(lever.GetPosition(), 2);
    EXPECT_FLOAT_EQ(lever.GetBounds().top, 95.0f);
    EXPECT_FLOAT_EQ(lever.GetBounds().bottom, 305.0f);
    EXPECT_FLOAT_EQ(lever.GetBounds().left, 100.0f);
    // Ties go to the lower index.
    EXPECT_EQ(lever.NearestPosition(110.0f, 125.0f), 0);
    // The pointer's x is far off the track and does not matter: the height 260 is 10 from position
    // 3 at 250 and 40 from position 4.
    EXPECT_EQ(lever.NearestPosition(0.0f, 260.0f), 3);
}

// The second number of a lever event is 1 when a settle has ended and 0 when the index is reported
// without one, as after a load or a reseat. The release itself sends nothing, even for a settle of
// zero length; the event comes with the step that ends the tween.
TEST_F(LeverTest, ReleasesSettleOnTheTrackAndTheSettleReportsItsEnd)
{
    auto& lever = MakeLever();
    // Above the track: index 0, a settle of no length that still reports once it has ended.
    Drag(lever, 40.0f);
    EXPECT_EQ(lever.GetPosition(), 0);
    ASSERT_TRUE(lever.GetKnobTween());
    EXPECT_EQ(lever.GetKnobTween()->m_dDuration, 0.0);
    EXPECT_TRUE(Events().empty());
    Play(lever);
    EXPECT_EQ(Events(), (std::vector<std::string>{"lever 0 1"}));
    // Below it: the last.
    Drag(lever, 400.0f);
    EXPECT_EQ(lever.GetPosition(), 4);
    Settle(lever, lever.GetKnobTween());
    EXPECT_EQ(Events(), (std::vector<std::string>{"lever 4 1"}));
    // Halfway between two positions: the lower, 25 units away at 0.01 s a unit.
    Drag(lever, 125.0f);
    EXPECT_EQ(lever.GetPosition(), 0);
    ASSERT_TRUE(lever.GetKnobTween());
    EXPECT_DOUBLE_EQ(lever.GetKnobTween()->m_dDuration, 0.25);
    EXPECT_TRUE(lever.GetKnobTween()->m_bRelative);
    EXPECT_EQ(m_part.GetPointer().GetKind(), 6);
    // A press while it settles starts no drag.
    Mouse(110, 100, true, false);
    Play(lever);
    EXPECT_FALSE(lever.IsDragging());
    Mouse(110, 100, false, false);
    // The settle lasts 0.25 s, five steps of 0.05, and the refused press above has already played
    // one of them, so at least four remain.
    EXPECT_GE(Settle(lever, lever.GetKnobTween()), 4);
    EXPECT_EQ(Events(), (std::vector<std::string>{"lever 0 1"}));
}

// Hiding makes the position open again. The first step after showing takes the one nearest to the
// pointer, which at height 260 is index 3, and reports it without a settle. Enabling also leaves
// one report due, sent by the next step and not repeated.
TEST_F(LeverTest, ShownAgainItReseatsAndEnabledAgainItReports)
{
    auto& lever = MakeLever();
    lever.Hide();
    Mouse(0, 260, false, false);
    Play(lever);
    EXPECT_TRUE(lever.IsReseatPending());
    lever.ShowPlaceObject();
    Play(lever);
    EXPECT_EQ(lever.GetPosition(), 3);
    EXPECT_EQ(Events(), (std::vector<std::string>{"lever 3 0"}));

    lever.SetEnabled(false);
    Play(lever);
    lever.Hide();
    lever.ShowPlaceObject();
    EXPECT_TRUE(Events().empty());
    lever.SetEnabled(true);
    Play(lever);
    EXPECT_EQ(Events(), (std::vector<std::string>{"lever 3 0"}));
    Play(lever);
    EXPECT_TRUE(Events().empty());

    // During a location change it neither takes input nor reports, not even the index a load restored.
    LoadObject(lever, SaveObject(lever));
    m_part.GetTransition().StartTweens(nullptr);
    m_part.GetTransition().AddTween(0.0f, 1.0f, 0.0, 1.0);
    Mouse(110, 250, true, false);
    Play(lever);
    EXPECT_FALSE(lever.IsDragging());
    EXPECT_TRUE(Events().empty());
    m_part.GetTransition().End();
    Play(lever);
    EXPECT_EQ(Events(), (std::vector<std::string>{"lever 3 0"}));
}

// The pointer at height 180 is projected onto the track and the knob glides from there to 200,
// position 2. As a settle took it there, the event ends in 1, unlike the reseat of a lever that is
// shown again.
TEST_F(LeverTest, WithoutAStartTheFirstStepSettlesAtThePointersProjection)
{
    auto& lever = MakeLever(5, -1);
    EXPECT_EQ(lever.GetPosition(), -1);
    Mouse(0, 180, false, false);
    Play(lever);
    EXPECT_EQ(m_part.GetPointer().GetKind(), 6);
    EXPECT_EQ(lever.GetPosition(), 2);
    ASSERT_TRUE(lever.GetKnobTween());
    EXPECT_FLOAT_EQ(lever.GetKnobTween()->m_fFrom, 180.0f);
    EXPECT_FLOAT_EQ(lever.GetKnobTween()->m_fTo, 200.0f);
    Settle(lever, lever.GetKnobTween());
    EXPECT_EQ(Events(), (std::vector<std::string>{"lever 2 1"}));

    // With point 1 below point 0 every release lands on the last position.
    for (const int y : {50, 200, 310}) {
        auto& inverted = MakeLever(5, -1, ETrack::Inverted);
        Mouse(110, static_cast<float>(y), false, false);
        Play(inverted);
        EXPECT_EQ(inverted.GetPosition(), 4) << y;
    }
}

// Position 2 is at (110, 200), so the 10 x 10 frame starts at (105, 195). The object's alpha of
// one half gives 128 of 255.
TEST_F(LeverTest, TheKnobDrawsWhereItRestsWithThePlaceObjectsAlpha)
{
    auto& lever = MakeLever();
    lever.GetPlaceObject()->GetObject().SetColor({1.0f, 1.0f, 1.0f, 0.5f});
    TestSupport::CGraphics_Null& graphics = DrawingGraphics();
    lever.Render(1.0f);
    const std::vector<TestSupport::SDrawnQuad> quads = graphics.DrawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].left, 105.0f);
    EXPECT_FLOAT_EQ(quads[0].top, 195.0f);
    EXPECT_EQ(quads[0].color >> 24, 128u);
    // A saved game from before the knob had a position.
    LoadObject(lever, BaseSave().I32(-1).U8(0).Data());
    graphics.ClearCalls();
    lever.Render(1.0f);
    EXPECT_TRUE(graphics.DrawnQuads().empty());
}

// The lever's own part of a save is its index and a lock byte. With five positions the values 5
// and 9 are too high and -2 too low, while -1 stays legal. The refused loads leave the index at 1.
TEST_F(LeverTest, TheSaveHoldsIndexAndLockAndALoadReportsTheIndex)
{
    auto& lever = MakeLever();
    Drag(lever, 250.0f);
    Settle(lever, lever.GetKnobTween());
    ASSERT_EQ(lever.GetPosition(), 3);
    EXPECT_EQ(SaveObject(lever), BaseSave().I32(3).U8(0).Data());
    // The lock stops the pointer but not the report: the pressed knob stays where it is and the
    // step still announces the loaded index.
    LoadObject(lever, BaseSave().I32(3).U8(1).Data());
    EXPECT_TRUE(lever.IsInputLocked());
    EXPECT_EQ(SaveObject(lever), BaseSave().I32(3).U8(1).Data());
    // Locked: a press on the knob is no drag; the step reports the loaded index.
    Events();
    Mouse(110, 250, true, false);
    Play(lever);
    EXPECT_FALSE(lever.IsDragging());
    EXPECT_EQ(Events(), (std::vector<std::string>{"lever 3 0"}));

    LoadObject(lever, BaseSave().I32(1).U8(0).Data());
    EXPECT_FALSE(lever.IsInputLocked());
    Mouse(0, 0, false, false);
    Play(lever);
    EXPECT_EQ(Events(), (std::vector<std::string>{"lever 1 0"}));

    for (const int32_t nBad : {9, 5, -2})
        EXPECT_EQ(TestSupport::ErrorOf([&] { LoadObject(lever, BaseSave().I32(nBad).U8(0).Data()); }),
                  "CQuestLeverObject::Serialize(...) : FAILED : Bad saved index " + std::to_string(nBad));
    EXPECT_EQ(lever.GetPosition(), 1);
    EXPECT_EQ(TestSupport::ErrorOf([&] { LoadObject(lever, BaseSave().I32(1).Data()); }),
              "Archive serialization error: Cannot read 1 bytes, 0 readed");
}

// The positions divide the track by their number less one, so two are the least that make a track.
// A start of 5 is one past the last index of five positions. The last case has no reason text and
// is expected to succeed: ErrorOf then gives an empty string.
TEST_F(LeverTest, BlocksTheTrackCannotBeBuiltFromAreRefused)
{
    struct SCase {
        int32_t nPositions, nStart;
        ETrack track;
        const char* pReason;
    };
    for (const SCase& c : {SCase{1, -1, ETrack::Vertical, "SliderNumHours must be at least 2"},
                           SCase{5, 2, ETrack::Horizontal, "the track between points 0 and 1 is horizontal"},
                           SCase{5, 5, ETrack::Vertical, "SliderCurrentHour is outside the positions"},
                           SCase{5, -1, ETrack::Vertical, nullptr}}) {
        const std::string error = TestSupport::ErrorOf([&] { MakeLever(c.nPositions, c.nStart, c.track); });
        EXPECT_EQ(error, c.pReason != nullptr
                             ? std::string("CQuestLeverObject::ReadObjectBlock(...) : FAILED : ") + c.pReason
                             : std::string());
    }
}

// --- Crystal ---

class CrystalTest : public WidgetTest {
protected:
    // A coin of a coin block over a sprite "coin", in a location of the kind; a plain object block "other".
    CQuestCrystalObject& MakeCoin(bool bHiddenObjectScene)
    {
        // The coin is created directly as its C++ class, since the registry has no entry for its
        // name and Make could not find it. The steps are otherwise those of Make: register for the
        // block, bind block and place object, enter a location.
        TestSupport::CPlaceBuilder place;
        place.Layer("coins");
        place.Object("coin").Sprite(1).At(0, 0).Size(10, 10);
        WritePlace("coin", place);
        m_pBlock = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), "coin");
        auto* pCoin = m_part.GetControllerTable().Create<CQuestCrystalObject>(&m_part);
        m_part.GetControllerTable().Register(m_pBlock, pCoin);
        pCoin->BindObjectBlock(m_pBlock);
        pCoin->BindPlaceObject(m_loadedPlaces.back()->GetLayer("coins")->GetObject("coin"));
        Enter(*pCoin, nullptr, bHiddenObjectScene);
        // A second object that is registered for its own block but is no coin, so that a connector
        // can lead to something the coin must leave alone.
        m_pOtherBlock = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), "other");
        m_part.GetControllerTable().Register(m_pOtherBlock, m_part.GetControllerTable().Create<CQuestObject>(&m_part));
        m_pSource = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionBlock(), "action");
        return *pCoin;
    }
    // A connector from the action block into the target with the flags and, when asked, "CanShowHideCoin".
    CLogicActivation Into(LogicSDK::CLogicBlock* pTarget, uint32_t nFlags, bool bAllow = false)
    {
        // Wires a new connector from the shared action block at each call, so flags and properties
        // from one case do not carry over into the next.
        LogicSDK::CLogicConnector* pConnector = TestSupport::Wire(m_document, m_pSource, 1, pTarget, 0, nFlags);
        if (bAllow)
            TestSupport::SetBool(pConnector->m_properties, "CanShowHideCoin", true);
        return CLogicActivation(pConnector, 0.0f, 0.0, 0.0);
    }
    // The game part holds the activation's connector by its "Delay" and fires it from its queue once the delay is
    // out: fired by the player's play, initial when an init block fired it.
    void FireDelayed(const CLogicActivation& activation, bool bInitial)
    {
        // The delay of 0.5 sends the connector into the queue instead of firing it, and the run
        // with 1.0 takes it past that delay. The check for exactly one queued entry also shows
        // that the previous call left none behind.
        TestSupport::SetFloat(activation.GetConnector()->m_properties, "Delay", 0.5f);
        m_part.GetConnectors().ExecuteActionBlock(activation.GetConnector(), bInitial, -1, true, false, false, 0.0,
                                                  0.0);
        ASSERT_EQ(m_part.GetPending().GetQueuedConnectorCount(), 1u);
        m_part.GetConnectors().RunQueuedConnectors(false, false, false, 0.0, 1.0);
    }

    LogicSDK::CLogicBlock* m_pOtherBlock = nullptr;
    LogicSDK::CLogicBlock* m_pSource = nullptr;
};

// As the cases show, 0x04 hides, 0x08 shows, 0x01 enables and 0x02 disables. With 0x0C the coin
// ends hidden and with 0x03 disabled. Hiding and showing take effect in a hidden object scene or
// with "CanShowHideCoin"; elsewhere the coin keeps its state.
TEST_F(CrystalTest, ConnectorsChangeTheCoinInHiddenObjectScenesOrWhereAllowed)
{
    struct SCase {
        bool bHiddenObjectScene, bAllow;
        uint32_t nFlags;
        bool bHiddenBefore, bHidden, bEnabled;
    };
    const std::vector<SCase> cases = {
        {false, false, 0x04, false, false, true}, {true, false, 0x04, false, true, true},
        {false, true, 0x04, false, true, true},   {true, false, 0x0C, false, true, true},
        {true, false, 0x08, true, false, true},   {false, false, 0x08, true, true, true},
        {true, false, 0x03, false, false, false}, {false, true, 0x01, false, false, true},
    };
    for (const SCase& c : cases) {
        auto& coin = MakeCoin(c.bHiddenObjectScene);
        if (c.bHiddenBefore)
            coin.Hide();
        // The case with 0x01 alone starts disabled, since otherwise enabling would change nothing
        // and the check would prove nothing.
        coin.SetEnabled(c.nFlags != 0x01);
        coin.Activate(Into(m_pBlock, c.nFlags, c.bAllow));
        const std::string label = std::to_string(c.nFlags) + (c.bHiddenObjectScene ? " HO" : "") +
                                  (c.bAllow ? " allowed" : "");
        EXPECT_EQ(coin.IsHidden(), c.bHidden) << label;
        EXPECT_EQ(coin.IsEnabled(), c.bEnabled) << label;
        // The block counts as reached in all the cases, including those where the coin refused to
        // change.
        EXPECT_NE(m_pBlock->m_nFlags & CQuestLogicController::kReachedFlag, 0) << label;
    }
}

// The value 0x14 joins the collect bit 0x10 with the hide bit 0x04. Activated directly the coin
// adds one to the crystals found and stays visible, because this location is no hidden object
// scene and the connector does not allow hiding.
TEST_F(CrystalTest, TheCollectBitPicksUpOrCountsAndOtherTargetsOnlyMarkTheBlock)
{
    auto& coin = MakeCoin(false);
    // Fired at once it is only counted, even where hiding is not allowed.
    coin.Activate(Into(m_pBlock, 0x14));
    EXPECT_EQ(m_part.GetProgress().GetCounts().nCrystalsFound, 1);
    EXPECT_EQ(m_part.GetFrame().GetCoinBlockCount(), 0);
    EXPECT_FALSE(coin.IsHidden());

    // A delayed connector of the player's play picks it up, flying unless an init block fired it.
    FireDelayed(Into(m_pBlock, 0x10), false);
    EXPECT_EQ(coin.GetPickupState(1), 1) << "taken";
    // Coin blocks are counted when the chapter makes them, never by a pickup.
    EXPECT_EQ(m_part.GetFrame().GetCoinBlockCount(), 0);
    // Still the one from the direct activation: at this point the pickup has played its sound and
    // marked the coin as taken without adding to the count.
    EXPECT_EQ(m_part.GetProgress().GetCounts().nCrystalsFound, 1);
    EXPECT_EQ(m_part.GetFrame().GetPlayedInterfaceSounds().size(), 1u);
    // The pickup replayed from a save takes a coin not yet taken, without the sound.
    auto& replayed = MakeCoin(false);
    ASSERT_EQ(replayed.GetPickupState(1), 0);
    FireDelayed(Into(m_pBlock, 0x10), true);
    EXPECT_EQ(replayed.GetPickupState(1), 1);
    EXPECT_EQ(m_part.GetFrame().GetCoinBlockCount(), 0);
    EXPECT_EQ(m_part.GetFrame().GetPlayedInterfaceSounds().size(), 1u);

    // A connector into a block whose object is no coin.
    auto& other = MakeCoin(true);
    // This location would allow hiding, so the coin stays visible because the connector leads to
    // another block. The coin's own block is marked as reached all the same, and the count does
    // not move.
    other.Activate(Into(m_pOtherBlock, 0x14));
    EXPECT_NE(m_pBlock->m_nFlags & CQuestLogicController::kReachedFlag, 0);
    EXPECT_FALSE(other.IsHidden());
    EXPECT_EQ(m_part.GetProgress().GetCounts().nCrystalsFound, 1);
}

// The same hover is made twice. The cursor type read from the block is shown at first; once the
// location lists a classic hidden object the pointer stays without a kind, although the coin still
// knows it is hovered.
TEST_F(CrystalTest, TheCoinShowsItsCursorOnlyWhereNoClassicHiddenObjectsAreListed)
{
    auto& coin = MakeCoin(true);
    TestSupport::SetInt(BlockProperties(), "CursorType", 3);
    m_part.GetLoader().ReadObjectSettings(coin);
    coin.OnHover(0.0, 0.05);
    EXPECT_EQ(m_part.GetPointer().GetKind(), 3);
    m_part.GetPointer().Clear();
    m_pLocation->AddClassicHiddenObject(&coin);
    coin.OnHover(0.0, 0.05);
    EXPECT_EQ(m_part.GetPointer().GetKind(), -1);
    EXPECT_TRUE(coin.IsHovered());
}

// --- Registry ---

TEST_F(WidgetTest, TheWidgetClassesAreMadeByNameAndTheCoinIsNot)
{
    const std::vector<std::pair<const char*, Engine::ClassTypeNode*>> classes = {
        {"CQuestCircleObject", CQuestCircleObject::GetStaticType()},
        {"CQuestLeverObject", CQuestLeverObject::GetStaticType()},
        {"CQuestHelpButtonObject", CQuestHelpButtonObject::GetStaticType()},
        {"CQuestMirrorObject", CQuestMirrorObject::GetStaticType()},
        {"CQuestSkipButtonObject", CQuestSkipButtonObject::GetStaticType()},
        {"CQuestSliderObject", CQuestSliderObject::GetStaticType()}};
    // Null place object and place are enough here, because the widgets are constructed and bound
    // but never read their block. Comparing type nodes proves the exact class and not just a
    // common base.
    for (const auto& [pClass, pNode] : classes)
        EXPECT_EQ(Make<CQuestObject>(pClass, nullptr, nullptr).GetType(), pNode) << pClass;
    // Content that names the coin class would get no type from the registry.
    EXPECT_EQ(Engine::Reflection::GetTypeRegistry().GetInstance().FindType("CQuestCrystalObject"), nullptr);
}

// --- Help button ---

class HelpButtonTest : public WidgetTest {
protected:
    // The chapter's game part, loaded from the chapter data beside the puzzles' files.
    HelpButtonTest()
    {
        // The folder has to be known to the file manager before LoadChapter runs, as the chapter's
        // files are looked for in it.
        CFileManager::GetInstance().GetFolders().push_back(m_dir.File("data").c_str());
        m_pLoaded = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_pLoaded->LoadChapter();
    }
    ~HelpButtonTest() override { m_pLoaded = nullptr; }

    // The button over a sprite of that many frames in a place with "rect" on "bg" (or no "bg" at all).
    CQuestHelpButtonObject& MakeButton(int32_t nFrames = 2, bool bBg = true)
    {
        // The balloon is placed by the object "rect" on the layer "bg". Without bBg the same
        // object sits on "back", so the place exists while the lookup by layer finds nothing.
        TestSupport::CPlaceBuilder place;
        place.Layer(bBg ? "bg" : "back");
        place.Object("rect").Sprite(1).At(200, 100).Size(300, 200);
        place.Layer("buttons");
        place.Object("help").Sprite(1).At(20, 30).Size(10, 10);
        WritePlace("help", place);
        MarkSprites("buttons");
        PlaceSDK::CPlaceObjectInstance* pButton = m_loadedPlaces.back()->GetLayer("buttons")->GetObject("help");
        Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pButton->GetObject())
            ->SetSpriteInstance(Sprite("help", 10, 10, Fill({255, 255, 255, 255}), nFrames));
        auto& button = Make<CQuestHelpButtonObject>("CQuestHelpButtonObject", pButton, m_loadedPlaces.back().Get(),
                                                    m_pLoaded.Get());
        TestSupport::SetString(BlockProperties(), "HelpTextID", "COMBINE_WRONG");
        button.ReadObjectBlock();
        return button;
    }
    // The step comes before the hover, so each round first lets the glow fall and then raises it.
    // The expected glow values depend on this order.
    void Hover(CQuestHelpButtonObject& button, int32_t nSteps, bool bOver)
    {
        for (int32_t i = 0; i < nSteps; ++i) {
            button.UpdateStep(0.0, 0.05, true);
            if (bOver)
                button.OnHover(0.0, 0.05);
        }
    }

    CRefPtr<CPartGame> m_pLoaded;
};

// With steps of 0.05 s a hover adds 0.1 and the step before it takes 0.05. The first round has
// nothing to take, so ten rounds give 0.1 + 9 x 0.05 = 0.55, and ten more stop at the limit of 1.
// Twenty rounds without the pointer take 0.05 each and reach 0. Touch input or a disabled button
// lets nothing build up.
TEST_F(HelpButtonTest, HoveringGlowsUpInASecondAndDownInASecondButNeverUnderTouch)
{
    auto& button = MakeButton();
    EXPECT_EQ(button.GetHelpText(), m_app.GetLocaleManager().FindString("COMBINE_WRONG"));
    Hover(button, 10, true);
    EXPECT_NEAR(button.GetGlow(), 0.55f, 1e-5);
    Hover(button, 10, true);
    EXPECT_FLOAT_EQ(button.GetGlow(), 1.0f);
    Hover(button, 20, false);
    EXPECT_NEAR(button.GetGlow(), 0.0f, 1e-5);
    // The button's own glow replaces the base hover: no cursor.
    EXPECT_EQ(m_pLoaded->GetPointer().GetKind(), -1);

    m_app.m_bTouchInput = true;
    Hover(button, 20, true);
    EXPECT_FLOAT_EQ(button.GetGlow(), 0.0f);
    m_app.m_bTouchInput = false;
    button.SetEnabled(false);
    Hover(button, 20, true);
    EXPECT_FLOAT_EQ(button.GetGlow(), 0.0f);
}

// The rectangle's centre moves through the view to (350.4, 200.6) and is rounded, not cut off:
// 200.6 becomes 201, where truncation would give 200. Half the balloon's size is then taken off,
// leaving 250 and 151.
TEST_F(HelpButtonTest, AClickOpensTheBalloonAtTheWindowRectangleWithTheButtonSound)
{
    auto& button = MakeButton();
    // The centre (350, 200) through the view.
    m_pLoaded->GetSpaces().SetView(Engine::Geometry::CMatrix23());
    Engine::Geometry::CMatrix23 view = m_pLoaded->GetSpaces().GetView();
    view.tx = 0.4f;
    view.ty = 0.6f;
    m_pLoaded->GetSpaces().SetView(view);
    button.OnClick(0.0, 0.05);
    ASSERT_TRUE(m_pLoaded->GetDialogs().GetHintBalloon());
    // The balloon is 200 x 100 about the point (350, 201).
    EXPECT_EQ(m_pLoaded->GetDialogs().GetHintBalloon()->m_rcWindow.left, 250);
    EXPECT_EQ(m_pLoaded->GetDialogs().GetHintBalloon()->m_rcWindow.top, 151);
    EXPECT_EQ(m_pLoaded->GetDialogs().GetHintBalloon()->GetChildByID(1002)->GetText(), button.GetHelpText());
    EXPECT_TRUE(m_pLoaded->GetPending().WasButtonSoundPlayed());
}

// One round gives the button a location with no place at all, the other a place that has no "bg"
// layer. In both the balloon's corner at (412, 259) puts its centre at (512, 309), and no button
// sound is marked as played.
TEST_F(HelpButtonTest, WithoutAPlaceOrItsLayerTheBalloonOpensAtItsDefaultPointSilently)
{
    for (const bool bPlace : {false, true}) {
        auto& button = MakeButton(2, false);
        if (!bPlace)
            Enter(button, nullptr, false, m_pLoaded.Get());
        ASSERT_FALSE(m_pLoaded->GetPending().WasButtonSoundPlayed()) << bPlace;
        button.OnClick(0.0, 0.05);
        ASSERT_TRUE(m_pLoaded->GetDialogs().GetHintBalloon());
        EXPECT_EQ(m_pLoaded->GetDialogs().GetHintBalloon()->m_rcWindow.left, 412) << bPlace;
        EXPECT_EQ(m_pLoaded->GetDialogs().GetHintBalloon()->m_rcWindow.top, 259) << bPlace;
        EXPECT_FALSE(m_pLoaded->GetPending().WasButtonSoundPlayed()) << bPlace;
    }
}

// The first picture is drawn at the full opacity of 0.8 and the second at 0.8 times the glow of
// 0.5, so 0.4. A sprite with a single frame has no separate glowing picture and draws frame 0
// again. Afterwards the sprite is left on the frame drawn last.
TEST_F(HelpButtonTest, GlowingDrawsTheSecondFrameOverTheFirstOrTheFirstTwice)
{
    for (const int32_t nFrames : {1, 2}) {
        auto& button = MakeButton(nFrames);
        TestSupport::CGraphics_Null& graphics = DrawingGraphics();
        button.Render(0.8f);
        ASSERT_EQ(graphics.DrawnQuads().size(), 1u) << nFrames;
        // Nine hovered steps: 0.1 at the first, 0.05 more at each after.
        Hover(button, 9, true);
        ASSERT_NEAR(button.GetGlow(), 0.5f, 1e-5) << nFrames;
        graphics.ClearCalls();
        button.Render(0.8f);
        const std::vector<TestSupport::SDrawnQuad> quads = graphics.DrawnQuads();
        ASSERT_EQ(quads.size(), 2u) << nFrames;
        EXPECT_NEAR(static_cast<float>(quads[0].color >> 24), 0.8f * 255.0f, 1.0f) << nFrames;
        EXPECT_NEAR(static_cast<float>(quads[1].color >> 24), 0.4f * 255.0f, 1.0f) << nFrames;
        const auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&button.GetPlaceObject()->GetObject());
        EXPECT_EQ(pSprite->GetFrame(), nFrames - 1);
        EXPECT_TRUE(button.HasCustomRender());
        button.Hide();
        graphics.ClearCalls();
        button.Render(0.8f);
        EXPECT_TRUE(graphics.DrawnQuads().empty());
    }
}


// --- Mirror ---

class MirrorTest : public WidgetTest {
protected:
    // A mirror of that many frames (none: a sprite object without a frame list) over "mirror", the answer 1, and a
    // picture per frame ("pic1" ..., quest objects unless named in nullPictures), all shown.
    CQuestMirrorObject& MakeMirror(int32_t nFrames, std::vector<int32_t> nullPictures = {})
    {
        TestSupport::CPlaceBuilder place;
        place.Layer("mirror");
        place.Object("mirror").Sprite(1).At(0, 0).Size(40, 40);
        for (int32_t i = 1; i <= 3; ++i)
            place.Object(("pic" + std::to_string(i)).c_str()).Sprite(1).At(50.0f * i, 0).Size(10, 10);
        const std::string path = WritePlace("mirror", place);
        MarkSprites("mirror");
        PlaceSDK::CPlaceLayerInstance* pLayer = m_loadedPlaces.back()->GetLayer("mirror");
        auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pLayer->GetObject("mirror")->GetObject());
        // Zero frames removes the sprite instance but keeps the sprite object, a case the mirror
        // has to accept; an object that is no sprite at all is refused elsewhere.
        pSprite->SetSpriteInstance(nFrames > 0 ? Sprite("mirror", 8, 8, Fill({255, 255, 255, 255}), nFrames) : nullptr);
        m_pictures.clear();
        for (int32_t i = 1; i <= 3; ++i) {
            const std::string name = "pic" + std::to_string(i);
            auto* pPicture = m_part.GetControllerTable().Create<CQuestObject>(&m_part);
            pPicture->BindPlaceObject(pLayer->GetObject(name.c_str()));
            // The mirror finds its pictures through the chapter's record of place objects. Leaving
            // one out of that record makes its lookup give null, which is how a picture without a
            // quest object is imitated.
            if (std::find(nullPictures.begin(), nullPictures.end(), i) == nullPictures.end())
                m_part.GetChapter().RegisterPlaceObject(&pPicture->GetPlaceObject()->GetObject(), pPicture,
                                                        pPicture->GetObjectBlock());
            m_pictures.push_back(pPicture);
        }
        auto& mirror = Make<CQuestMirrorObject>("CQuestMirrorObject", pLayer->GetObject("mirror"),
                                                m_loadedPlaces.back().Get());
        for (int32_t i = 1; i <= 3; ++i)
            TestSupport::SetObject(BlockProperties(), ("CustomParamObj" + std::to_string(i)).c_str(),
                                   {Engine::CString(path.c_str()), "mirror", {("pic" + std::to_string(i)).c_str()}});
        TestSupport::SetInt(BlockProperties(), "MirrorAnswer", 1);
        mirror.ReadObjectBlock();
        m_pBank->ClearCalls();
        return mirror;
    }
    // The fade jobs queued, as "<picture number> <flags> <time>", and none left.
    std::vector<std::string> Fades()
    {
        // Kind 4 fades a picture out and 8 fades it in, as the tests below use them. The time is
        // cut to four characters, so 0.250000 reads "0.25". An object that is none of the three
        // pictures would show up as number 4.
        std::vector<std::string> fades;
        for (const SObjectAnimation& job : m_part.GetObjectAnimations().GetEntries()) {
            const auto it = std::find(m_pictures.begin(), m_pictures.end(), job.pObject);
            fades.push_back(std::to_string(it - m_pictures.begin() + 1) + " " + std::to_string(job.nKindFlags) + " " +
                            std::to_string(job.fTotal).substr(0, 4));
        }
        m_part.GetObjectAnimations().Clear();
        return fades;
    }
    int32_t Frame(const CQuestMirrorObject& mirror) const
    {
        return Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&mirror.GetPlaceObject()->GetObject())->GetFrame();
    }

    std::vector<CQuestObject*> m_pictures;
};

// The pictures are looked up and faded out at the first step, and a flag keeps the second from
// doing it again. With three frames the index goes 1, 2 and back to 0, and the sprite's frame
// follows it.
TEST_F(MirrorTest, ClicksCycleTheFramesWithTheSoundAndTheFirstStepHidesThePicturesOnce)
{
    auto& mirror = MakeMirror(3);
    EXPECT_EQ(mirror.GetPictureCount(), 3);
    EXPECT_EQ(mirror.GetCursorType(), 6);
    Play(mirror);
    ASSERT_EQ(mirror.GetPictures(), m_pictures);
    EXPECT_EQ(Fades(), (std::vector<std::string>{"1 4 0.25", "2 4 0.25", "3 4 0.25"}));
    EXPECT_TRUE(mirror.ArePicturesHidden());
    Play(mirror);
    EXPECT_TRUE(Fades().empty());
    for (const int32_t nExpected : {1, 2, 0}) {
        mirror.OnClick(0.0, 0.05);
        EXPECT_EQ(mirror.GetIndex(), nExpected);
        EXPECT_EQ(Frame(mirror), nExpected);
    }
    EXPECT_EQ(Sounds(), (std::vector<std::string>(3, "fx chapter1:cabinet_mirror")));
    // Not reporting: no puzzle hears of it.
    EXPECT_TRUE(Events().empty());
}

// No frame list counts as one picture, so going on from index 0 comes back to 0. The click is
// still answered with its sound.
TEST_F(MirrorTest, WithoutAFrameListTheIndexStaysAndTheSoundPlays)
{
    auto& mirror = MakeMirror(0);
    EXPECT_EQ(mirror.GetPictureCount(), 1);
    mirror.OnClick(0.0, 0.05);
    mirror.OnClick(0.0, 0.05);
    EXPECT_EQ(mirror.GetIndex(), 0);
    EXPECT_EQ(Sounds(), (std::vector<std::string>(2, "fx chapter1:cabinet_mirror")));
}

TEST_F(MirrorTest, AReportingMirrorFadesItsPicturesAndTellsThePuzzleWhetherItShowsTheAnswer)
{
    auto& mirror = MakeMirror(3, {3});
    // Reporting comes with a saved game: frame 0, the pictures not yet hidden.
    LoadObject(mirror, BaseSave().I32(0).U8(0).U8(1).Data());
    ASSERT_TRUE(mirror.IsReporting());
    Play(mirror);
    EXPECT_EQ(mirror.GetPictures()[2], nullptr);
    EXPECT_EQ(Fades(), (std::vector<std::string>{"1 8 0.25"}));
    // A running fade of the picture gives way to the new one.
    mirror.FadePicture(m_pictures[0], true);
    mirror.OnClick(0.0, 0.05);
    EXPECT_EQ(Fades(), (std::vector<std::string>{"1 4 0.25", "2 8 0.25"}));
    // The click brought index 1, which is the answer set in the block, hence 1; the next click
    // leaves it and reports 0.
    EXPECT_EQ(Events(), (std::vector<std::string>{"mirror 1"}));
    // The null picture of frame 2 is skipped by the fades.
    mirror.OnClick(0.0, 0.05);
    EXPECT_EQ(Fades(), (std::vector<std::string>{"2 4 0.25"}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"mirror 0"}));

    // Inactive, it reports nothing; active again, its next shown step checks the answer once.
    mirror.SetActive(false);
    mirror.OnClick(0.0, 0.05);
    Play(mirror);
    EXPECT_TRUE(Events().empty());
    mirror.SetActive(true);
    m_part.GetDialogs().SetHintBalloon(CRefPtr<CPuzzleDlg>(new CPuzzleDlg()));
    Play(mirror);
    EXPECT_TRUE(Events().empty());
    m_part.GetDialogs().SetHintBalloon(nullptr);
    Play(mirror);
    Play(mirror);
    EXPECT_EQ(Events(), (std::vector<std::string>{"mirror 0"}));
}

// A load drops the resolved pictures, and the next step looks them up again. The loaded mirror
// reports and stands at index 1, so that step fades in the second picture. With three frames 3 is
// out of range, and so is -1: unlike the lever, a mirror has no state without an index.
TEST_F(MirrorTest, TheSaveHoldsIndexAndBothFlagsAndPicturesResolveAgainAfterALoad)
{
    auto& mirror = MakeMirror(3);
    Play(mirror);
    mirror.OnClick(0.0, 0.05);
    mirror.OnClick(0.0, 0.05);
    EXPECT_EQ(SaveObject(mirror), BaseSave().I32(2).U8(1).U8(0).Data());

    LoadObject(mirror, BaseSave().I32(1).U8(0).U8(1).Data());
    EXPECT_EQ(mirror.GetIndex(), 1);
    EXPECT_TRUE(mirror.IsReporting());
    EXPECT_FALSE(mirror.ArePicturesHidden());
    EXPECT_TRUE(mirror.GetPictures().empty());
    m_part.GetObjectAnimations().Clear();
    Play(mirror);
    EXPECT_EQ(mirror.GetPictures(), m_pictures);
    EXPECT_EQ(Fades(), (std::vector<std::string>{"2 8 0.25"}));

    for (const int32_t nBad : {3, -1})
        EXPECT_EQ(TestSupport::ErrorOf([&] { LoadObject(mirror, BaseSave().I32(nBad).U8(0).U8(0).Data()); }),
                  "CQuestMirrorObject::Serialize(...) : FAILED : Bad saved index " + std::to_string(nBad));
    EXPECT_EQ(mirror.GetIndex(), 1);
    EXPECT_EQ(TestSupport::ErrorOf([&] { LoadObject(mirror, BaseSave().I32(1).U8(0).Data()); }),
              "Archive serialization error: Cannot read 1 bytes, 0 readed");
}

// The object is placed without a sprite, so it is no sprite object. The block is read outside
// Make, which lets ErrorOf catch the refusal with the object's name in it.
TEST_F(MirrorTest, AMirrorNeedsASpriteObject)
{
    TestSupport::CPlaceBuilder place;
    place.Layer("mirror");
    place.Object("frame").At(0, 0).Size(10, 10);
    WritePlace("plain", place);
    auto& mirror = Make<CQuestMirrorObject>("CQuestMirrorObject", m_loadedPlaces.back()->GetLayer("mirror")->GetObject("frame"),
                                            m_loadedPlaces.back().Get());
    TestSupport::SetInt(BlockProperties(), "MirrorAnswer", 0);
    EXPECT_EQ(TestSupport::ErrorOf([&] { mirror.ReadObjectBlock(); }),
              "Incompatible region type in 'frame', SpriteObject requested");
}

// --- Slider ---

// A puzzle that shows above the inventory and does nothing else.
class CAboveInventoryPuzzle final : public TestSupport::CQuietTestPuzzle {
public:
    using CQuietTestPuzzle::CQuietTestPuzzle;
    // Both answers have to be true for the location to raise its level above the inventory; the
    // touch layout test needs that and nothing else from a puzzle.
    bool UsesHoPanel() const override { return true; }
    bool ShowsHoPanel() const override { return true; }
};

// A new slider has no stop, so a test seats it before dragging: Drag uses the stop as an index,
// and -1 would run far outside the list.
class SliderTest : public WidgetTest {
protected:
    // A 20 x 100 track at (100, 100) with N stops, the answer 2, and a 10 x 10 thumb of two frames.
    CQuestSliderObject& MakeSlider(int32_t nStops = 5)
    {
        TestSupport::CPlaceBuilder place;
        place.Layer("slider");
        place.Object("track").Sprite(1).At(100, 100).Size(20, 100);
        WritePlace("slider", place);
        MarkSprites("slider");
        PlaceSDK::CPlaceObjectInstance* pTrack = m_loadedPlaces.back()->GetLayer("slider")->GetObject("track");
        Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pTrack->GetObject())
            ->SetSpriteInstance(Sprite("thumb", 10, 10, Fill({255, 255, 255, 255}), 2));
        auto& slider = Make<CQuestSliderObject>("CQuestSliderObject", pTrack, m_loadedPlaces.back().Get());
        TestSupport::SetInt(BlockProperties(), "SliderNumHours", nStops);
        // The answer is a stop index counted from 0, so 2 stands for the stop at height 140 when
        // there are five.
        TestSupport::SetInt(BlockProperties(), "SliderAnswer1", 2);
        slider.ReadObjectBlock();
        return slider;
    }
    // Hidden and shown again with the pointer at the height: the next step seats the thumb there.
    void Seat(CQuestSliderObject& slider, float y)
    {
        // Hiding is only noticed by a step, so one is played before the slider is shown again. The
        // reports this causes are dropped, and the test starts with an empty list.
        slider.Hide();
        Play(slider);
        slider.ShowPlaceObject();
        Mouse(110, y, false, false);
        Play(slider);
        Events();
    }
    // Presses on the thumb where it rests, drags by dy and lets go.
    void Drag(CQuestSliderObject& slider, float dy)
    {
        const Engine::Geometry::CVector2 rest = slider.GetStops()[static_cast<size_t>(slider.GetStop())];
        Mouse(rest.x, rest.y, true, false);
        Play(slider);
        ASSERT_TRUE(slider.IsDragging());
        Mouse(rest.x, rest.y + dy, true, true);
        Play(slider);
        Mouse(rest.x, rest.y + dy, false, true);
        Play(slider);
        ASSERT_FALSE(slider.IsDragging());
    }
};

// Unlike the lever, the slider divides its length by the number of stops: 100 over 5 gives gaps of
// 20, and the last stop at 180 lies one gap above the bottom. The thumb's half height of 5 widens
// the bounds to 95 and 205. At 110, halfway, the lower stop wins.
TEST_F(SliderTest, StopsDivideTheTrackWithoutItsBottomEdgeAndTheBoundsGrowByTheThumb)
{
    auto& slider = MakeSlider();
    std::vector<float> ys;
    for (const Engine::Geometry::CVector2& stop : slider.GetStops()) {
        EXPECT_FLOAT_EQ(stop.x, 110.0f);
        ys.push_back(stop.y);
    }
    EXPECT_EQ(ys, (std::vector<float>{100.0f, 120.0f, 140.0f, 160.0f, 180.0f}));
    EXPECT_FLOAT_EQ(slider.GetBounds().top, 95.0f);
    EXPECT_FLOAT_EQ(slider.GetBounds().bottom, 205.0f);
    EXPECT_EQ(slider.FindNearestStop(0.0f, 110.0f), 0);
    EXPECT_EQ(slider.FindNearestStop(0.0f, 111.0f), 1);
    EXPECT_EQ(slider.GetStop(), -1);
}

// Let go at 130, the thumb belongs equally to 120 and 140 and takes the lower. It glides at 0.01 s
// a unit, so 10 units last 0.1 s, and only the end of the glide reports. Stop 1 is not the answer,
// so the event reads 0.
TEST_F(SliderTest, AReleaseGlidesToTheNearestStopAndTheEndReportsIt)
{
    auto& slider = MakeSlider();
    Seat(slider, 100.0f);
    ASSERT_EQ(slider.GetStop(), 0);
    // Halfway between stops 1 and 2: the lower.
    Drag(slider, 30.0f);
    EXPECT_EQ(slider.GetStop(), 1);
    ASSERT_TRUE(slider.GetSnapTween());
    EXPECT_FLOAT_EQ(slider.GetSnapTween()->m_fFrom, 130.0f);
    EXPECT_FLOAT_EQ(slider.GetSnapTween()->m_fTo, 120.0f);
    EXPECT_DOUBLE_EQ(slider.GetSnapTween()->m_dDuration, 0.1);
    EXPECT_EQ(m_part.GetPointer().GetKind(), 6);
    EXPECT_TRUE(Events().empty());
    Settle(slider, slider.GetSnapTween());
    EXPECT_EQ(Events(), (std::vector<std::string>{"slider 0"}));
    // A snap over 40 units lasts 0.4 s; the track holds the thumb at the last stop.
    slider.StartSnap(100.0f, 140.0f);
    EXPECT_DOUBLE_EQ(slider.GetSnapTween()->m_dDuration, 0.4);
    // That glide runs out, the thumb resting at its stop again.
    Settle(slider, slider.GetSnapTween());
    ASSERT_EQ(slider.GetStop(), 1);
    Drag(slider, 500.0f);
    EXPECT_EQ(slider.GetStop(), 4);
    // The drag asks for 620, but the glide starts from 180, the last stop, because the thumb was
    // held there while it was dragged.
    EXPECT_FLOAT_EQ(slider.GetSnapTween()->m_fFrom, 180.0f);
}

// From stop 1 at 120 the drag ends at 140, the answer, so the report reads 1 and locks the slider.
// The drawn opacity is the object's half times the half passed to Render, about 64 of 255.
TEST_F(SliderTest, ACorrectReportLocksTheSliderAndShowsTheSecondFrame)
{
    auto& slider = MakeSlider();
    Seat(slider, 120.0f);
    Drag(slider, 20.0f);
    Settle(slider, slider.GetSnapTween());
    EXPECT_EQ(Events(), (std::vector<std::string>{"slider 1"}));
    EXPECT_TRUE(slider.IsLocked());
    Mouse(110, 140, true, false);
    Play(slider);
    EXPECT_FALSE(slider.IsDragging());

    TestSupport::CGraphics_Null& graphics = DrawingGraphics();
    slider.GetPlaceObject()->GetObject().SetColor({1.0f, 1.0f, 1.0f, 0.5f});
    slider.Render(0.5f);
    const std::vector<TestSupport::SDrawnQuad> quads = graphics.DrawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].left, 105.0f);
    EXPECT_FLOAT_EQ(quads[0].top, 135.0f);
    EXPECT_NEAR(static_cast<float>(quads[0].color >> 24), 64.0f, 1.0f);
    EXPECT_EQ(Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&slider.GetPlaceObject()->GetObject())->GetFrame(), 1);
    // Inactive, the same stop shows the first frame and reports nothing.
    slider.SetActive(false);
    slider.Render(1.0f);
    EXPECT_EQ(Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&slider.GetPlaceObject()->GetObject())->GetFrame(), 0);
}

// The stop is all that the slider adds to a save. The load replaces stop 3 by 2 and leaves a
// report due; an open balloon delays it without losing it. Five stops end at index 4, so 5 is
// refused, and the refusal keeps stop 2.
TEST_F(SliderTest, TheSaveHoldsTheStopAndALoadReportsItAtTheNextFullStep)
{
    auto& slider = MakeSlider();
    Seat(slider, 160.0f);
    EXPECT_EQ(SaveObject(slider), BaseSave().I32(3).Data());
    LoadObject(slider, BaseSave().I32(2).Data());
    EXPECT_EQ(slider.GetStop(), 2);
    // Not while a dialog is up, then once.
    m_part.GetDialogs().SetHintBalloon(CRefPtr<CPuzzleDlg>(new CPuzzleDlg()));
    Play(slider);
    EXPECT_TRUE(Events().empty());
    m_part.GetDialogs().SetHintBalloon(nullptr);
    Play(slider);
    Play(slider);
    EXPECT_EQ(Events(), (std::vector<std::string>{"slider 1"}));

    for (const int32_t nBad : {5, -2})
        EXPECT_EQ(TestSupport::ErrorOf([&] { LoadObject(slider, BaseSave().I32(nBad).Data()); }),
                  "CQuestSliderObject::Serialize(...) : FAILED : Bad saved index " + std::to_string(nBad));
    EXPECT_EQ(slider.GetStop(), 2);
}

// With no stops there would be no gap to divide the track by. A single stop is allowed here, while
// a lever needs two positions.
TEST_F(SliderTest, AStopCountBelowOneIsRefused)
{
    for (const int32_t nStops : {0, -3})
        EXPECT_EQ(TestSupport::ErrorOf([&] { MakeSlider(nStops); }),
                  "CQuestSliderObject::ReadLinkedParams(...) : FAILED : Bad stop count " + std::to_string(nStops));
    EXPECT_EQ(MakeSlider(1).GetStops().size(), 1u);
}

// Ten stops lie 10 apart, so the pointer at 190 is on stop 9, but the touch layout holds the thumb
// at index 5. Once the location's level above the inventory has reached 1, the same seat gives 9.
TEST_F(SliderTest, TheTouchLayoutKeepsTheSeatWithinTheFirstSixStops)
{
    m_app.SetTouch(1);
    auto& slider = MakeSlider(10);
    Seat(slider, 190.0f);
    EXPECT_EQ(slider.GetStop(), 5);
    // The location's first step plays its place's scene "main", which the slider's place lacks: that fails once.
    EXPECT_THROW(m_pLocation->PlayMainScene(), Engine::CException);
    // A puzzle above the inventory lifts the location's level to the top over half a second.
    CRefPtr<CQuestLogicObject> pAbove(new CAboveInventoryPuzzle(nullptr));
    m_pLocation->SetActiveLogicObject(pAbove.Get());
    bool bButton = false;
    // The step of 0.5 s is the whole time of the rise, so one update is enough. The recorder is
    // put back afterwards, so that it is again the puzzle the slider reports to.
    m_pLocation->Update(m_fNow, 0.5, false, bButton, 0.0f, 0.0f);
    m_pLocation->SetActiveLogicObject(m_pRecorder.Get());
    ASSERT_EQ(m_pLocation->GetAboveInventoryLevel(), 1.0f);
    Seat(slider, 190.0f);
    EXPECT_EQ(slider.GetStop(), 9);
    m_app.SetTouch(0);
}


// --- Skip button ---

class SkipButtonTest : public HelpButtonTest {
protected:
    // The button over an 80 x 20 object whose sprite has that many 40 x 10 frames.
    CQuestSkipButtonObject& MakeSkip(int32_t nFrames = 4)
    {
        // The object is twice as wide and high as a 40 x 10 frame, so a drawn pixel of the picture
        // covers 2 units; the width checks of the drawing test rest on that scale.
        TestSupport::CPlaceBuilder place;
        place.Layer("buttons");
        place.Object("skip").Sprite(1).At(20, 30).Size(80, 20);
        WritePlace("skip", place);
        MarkSprites("buttons");
        PlaceSDK::CPlaceObjectInstance* pButton = m_loadedPlaces.back()->GetLayer("buttons")->GetObject("skip");
        Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pButton->GetObject())
            ->SetSpriteInstance(Sprite("skip", 40, 10, Fill({255, 255, 255, 255}), nFrames));
        auto& button = Make<CQuestSkipButtonObject>("CQuestSkipButtonObject", pButton, m_loadedPlaces.back().Get(),
                                                    m_pLoaded.Get());
        button.ReadObjectBlock();
        return button;
    }
};

// A full charge takes 60 s in the normal mode and 120 s in expert mode, while cheats cut it to 1 s
// even for an expert. A step of 0.02 s therefore adds 0.02 divided by that time. The zero loaded
// before each case keeps the charges from adding up.
TEST_F(SkipButtonTest, TheChargeRisesByTheModesTimeOnlyWhileActiveAndTheGlowDecays)
{
    auto& button = MakeSkip();
    EXPECT_EQ(button.GetText(), m_app.GetLocaleManager().FindString("SKIP_MINIGAME"));
    EXPECT_TRUE(button.GetFont());
    // The player of the mode, loaded from the saved profiles.
    const auto loadPlayer = [&](bool bExpert) {
        TestSupport::SSavedProfile saved;
        saved.bGameModeChosen = true;
        saved.bExpertMode = bExpert;
        TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
    };
    struct SCase {
        bool bExpert, bCheats;
        float fSeconds;
    };
    for (const SCase& c : {SCase{false, false, 60.0f}, SCase{true, false, 120.0f}, SCase{true, true, 1.0f}}) {
        loadPlayer(c.bExpert);
        m_app.m_bCheatsActive = c.bCheats;
        LoadObject(button, BaseSave().F32(0.0f).Data());
        button.UpdateStep(0.0, 0.02, true);
        EXPECT_FLOAT_EQ(button.GetCharge(), 0.02f / c.fSeconds) << c.fSeconds;
    }
    m_app.m_bCheatsActive = false;
    loadPlayer(false);
    // A quarter second under the pointer lights it halfway.
    ASSERT_FLOAT_EQ(button.GetHighlight(), 0.0f);
    // Hovering raises the glow by 2 a second, so 0.25 s gives 0.5, and a step lowers it by 1 a
    // second, so 0.1 s leaves 0.4. While the button is inactive, or under touch input, a hover
    // adds nothing.
    button.OnHover(0.0, 0.25);
    ASSERT_FLOAT_EQ(button.GetHighlight(), 0.5f);
    // Inactive: no charge, while the glow still decays.
    button.SetActive(false);
    button.UpdateStep(0.0, 0.1, true);
    EXPECT_FLOAT_EQ(button.GetCharge(), 0.02f);
    EXPECT_FLOAT_EQ(button.GetHighlight(), 0.4f);
    button.OnHover(0.0, 0.1);
    EXPECT_FLOAT_EQ(button.GetHighlight(), 0.4f);
    button.SetActive(true);
    button.OnHover(0.0, 0.1);
    EXPECT_FLOAT_EQ(button.GetHighlight(), 0.6f);
    m_app.m_bTouchInput = true;
    button.OnHover(0.0, 0.1);
    EXPECT_FLOAT_EQ(button.GetHighlight(), 0.6f);
    m_app.m_bTouchInput = false;
    EXPECT_EQ(SaveObject(button), BaseSave().F32(0.02f).Data());
    LoadObject(button, BaseSave().F32(1.0f).Data());
    EXPECT_EQ(button.GetCharge(), 1.0f);
}

// The threshold is the full 1: at 0.999 the click has no effect, not even a sound. The charge is
// not spent by a click, so the button stays ready.
TEST_F(SkipButtonTest, OnlyAFullChargeAppliesTheButtonWithItsSoundAndKeepsTheCharge)
{
    auto& button = MakeSkip();
    LoadObject(button, BaseSave().F32(0.999f).Data());
    button.OnClick(0.0, 0.05);
    EXPECT_FALSE(m_pLoaded->GetPending().WasButtonSoundPlayed());
    LoadObject(button, BaseSave().F32(1.0f).Data());
    button.OnClick(0.0, 0.05);
    EXPECT_TRUE(m_pLoaded->GetPending().WasButtonSoundPlayed());
    EXPECT_EQ(button.GetCharge(), 1.0f);
}

TEST_F(SkipButtonTest, ChargingFillsTheFullPictureFromTheLeftAndChargedItGlows)
{
    // The visible width never takes the extremes in these cases: an empty charge still gives 1
    // pixel and a full one 39 of 40, while a half gives 20.
    EXPECT_EQ(CQuestSkipButtonObject::ChargedWidth(40, 2, 0.5f), 20);
    EXPECT_EQ(CQuestSkipButtonObject::ChargedWidth(40, 2, 0.0f), 1);
    EXPECT_EQ(CQuestSkipButtonObject::ChargedWidth(40, 2, 1.0f), 39);
    for (const int32_t nFrames : {4, 2}) {
        auto& button = MakeSkip(nFrames);
        LoadObject(button, BaseSave().F32(0.5f).Data());
        TestSupport::CGraphics_Null& graphics = DrawingGraphics();
        button.Render(0.8f);
        const std::vector<TestSupport::SDrawnQuad> quads = graphics.DrawnQuads();
        // At least two quads are asked for and not exactly two, because the checks concern just
        // the first two pictures, whatever is drawn after them.
        ASSERT_GE(quads.size(), 2u) << nFrames;
        // The empty picture over the whole object, then the full one cut to 20 of its 40 pixels, scaled by 2.
        EXPECT_FLOAT_EQ(quads[0].right - quads[0].left, 80.0f);
        EXPECT_FLOAT_EQ(quads[1].left, 20.0f);
        EXPECT_FLOAT_EQ(quads[1].right - quads[1].left, 40.0f);
        EXPECT_FLOAT_EQ(quads[1].bottom - quads[1].top, 20.0f);
        EXPECT_NEAR(static_cast<float>(quads[1].color >> 24), 0.8f * 255.0f, 1.0f);
    }
    auto& button = MakeSkip();
    LoadObject(button, BaseSave().F32(1.0f).Data());
    button.OnHover(0.0, 0.25);
    ASSERT_FLOAT_EQ(button.GetHighlight(), 0.5f);
    TestSupport::CGraphics_Null& graphics = DrawingGraphics();
    button.Render(0.8f);
    const std::vector<TestSupport::SDrawnQuad> quads = graphics.DrawnQuads();
    ASSERT_GE(quads.size(), 2u);
    // Once charged, the second quad is drawn at 0.8 times the glow of 0.5 and so at 0.4, where it
    // had the full opacity while charging.
    EXPECT_NEAR(static_cast<float>(quads[1].color >> 24), 0.4f * 255.0f, 1.0f);
    EXPECT_EQ(Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&button.GetPlaceObject()->GetObject())->GetFrame(), 1);
}

TEST_F(SkipButtonTest, ALocaleWithoutTheCaptionIsRefused)
{
    // The button is made while the caption still exists, so the expected failure can come from
    // UpdateText alone and not from setting the button up.
    auto& button = MakeSkip();
    std::vector<Engine::CLocaleManager::CStringRecord>& strings = m_app.GetLocaleManager().GetActiveLocale()->m_strings;
    std::erase_if(strings, [](const auto& record) { return record.m_id == Engine::CString("SKIP_MINIGAME"); });
    EXPECT_EQ(TestSupport::ErrorOf([&] { button.UpdateText(); }),
              "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'SKIP_MINIGAME'");
}

// --- Exit button ---

class ExitButtonTest : public HelpButtonTest {
protected:
    // The button over a sprite of three frames.
    CQuestExitButtonObject& MakeExit()
    {
        TestSupport::CPlaceBuilder place;
        place.Layer("buttons");
        place.Object("back").Sprite(1).At(20, 30).Size(10, 10);
        WritePlace("exit", place);
        MarkSprites("buttons");
        PlaceSDK::CPlaceObjectInstance* pButton = m_loadedPlaces.back()->GetLayer("buttons")->GetObject("back");
        Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pButton->GetObject())
            ->SetSpriteInstance(Sprite("back", 10, 10, Fill({255, 255, 255, 255}), 3));
        return Make<CQuestExitButtonObject>("CQuestExitButtonObject", pButton, m_loadedPlaces.back().Get(),
                                            m_pLoaded.Get());
    }
    // The part's game tweens are advanced before the button looks at them, and the hover comes
    // before the step, the reverse of the help button's helper. Time is kept in m_fNow so that
    // tweens and button share one clock.
    void Run(CQuestExitButtonObject& button, int32_t nSteps, bool bOver, double fStep = 0.05)
    {
        for (int32_t i = 0; i < nSteps; ++i) {
            m_fNow += fStep;
            if (m_pLoaded->GetClocks().GetGameTweens())
                m_pLoaded->GetClocks().GetGameTweens()->Advance(m_fNow, fStep);
            if (bOver)
                button.OnHover(m_fNow, fStep);
            button.UpdateStep(m_fNow, fStep, true);
        }
    }
};

// The glow changes by 2 a second in both directions: five steps of 0.05 s give 0.5, and five
// without the pointer take it back to 0.
TEST_F(ExitButtonTest, HoveringGlowsUpInAQuarterSecondFromRestAndBackButNeverUnderTouch)
{
    auto& button = MakeExit();
    Run(button, 5, true);
    EXPECT_NEAR(button.GetHover(), 0.5f, 1e-5f);
    Run(button, 5, false);
    EXPECT_NEAR(button.GetHover(), 0.0f, 1e-5f);
    m_app.m_bTouchInput = true;
    Run(button, 5, true);
    EXPECT_FLOAT_EQ(button.GetHover(), 0.0f);
}

TEST_F(ExitButtonTest, AClickUsesTheObjectWithItsSoundAndFlashesThePushedFrame)
{
    auto& button = MakeExit();
    button.OnClick(m_fNow, 0.05);
    EXPECT_TRUE(button.IsClickPending());
    EXPECT_TRUE(m_pLoaded->GetPending().WasButtonSoundPlayed());
    ASSERT_TRUE(button.GetPushTween());
    // "window_location_close_push_speedup" 2 over "window_location_zoom_time" 0.6.
    EXPECT_FLOAT_EQ(button.GetPushTween()->m_fTo, 2.0f);
    EXPECT_NEAR(button.GetPushTween()->m_dDuration, 0.3, 1e-6);
    // The push runs evenly to 2 in 0.3 s, so 0.075 s gives 0.5. After 0.225 s the tween stands at
    // 1.5 and the push is held at 1, which keeps the pushed frame fully visible for the second
    // half. Past 0.3 s the tween is dropped and the push returns to 0.
    Run(button, 1, false, 0.075);
    EXPECT_NEAR(button.GetPush(), 0.5f, 1e-5f);
    Run(button, 2, false, 0.075);
    EXPECT_FLOAT_EQ(button.GetPush(), 1.0f);
    Run(button, 2, false, 0.075);
    EXPECT_FALSE(button.GetPushTween());
    EXPECT_FLOAT_EQ(button.GetPush(), 0.0f);
}

// The three frames are laid over one another with their own opacities: the plain one at 0.8, the
// hovered one at 0.8 x 0.5 = 0.4 and the pushed one at 0.8 x 0.25 = 0.2.
TEST_F(ExitButtonTest, DrawingShowsEachFrameAtItsOwnOpacity)
{
    auto& button = MakeExit();
    // Hovered for 0.2125 s the glow stands at 0.425; clicked and hovered 0.0375 s more it is 0.5, with the push a
    // quarter of the way to its clamp.
    Run(button, 1, true, 0.2125);
    button.OnClick(m_fNow, 0.05);
    Run(button, 1, true, 0.0375);
    ASSERT_NEAR(button.GetHover(), 0.5f, 1e-5f);
    ASSERT_NEAR(button.GetPush(), 0.25f, 1e-5f);
    TestSupport::CGraphics_Null& graphics = DrawingGraphics();
    button.Render(0.8f);
    const std::vector<TestSupport::SDrawnQuad> quads = graphics.DrawnQuads();
    ASSERT_EQ(quads.size(), 3u);
    const float afExpected[3] = {0.8f, 0.4f, 0.2f};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(static_cast<float>(quads[i].color >> 24), afExpected[i] * 255.0f, 1.0f);
    EXPECT_EQ(Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&button.GetPlaceObject()->GetObject())->GetFrame(), 2);
    // Left alone the push runs out and the glow falls back.
    Run(button, 5, false, 0.075);
    ASSERT_FALSE(button.GetPushTween());
    ASSERT_FLOAT_EQ(button.GetHover(), 0.0f);
    ASSERT_FLOAT_EQ(button.GetPush(), 0.0f);
    graphics.ClearCalls();
    button.Render(0.8f);
    EXPECT_EQ(graphics.DrawnQuads().size(), 1u);
}

}  // namespace
}  // namespace PuzzleTest
