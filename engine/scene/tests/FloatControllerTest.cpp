/*
 * Checks what the float controllers answer when asked for a value, a derivative or an edit. The
 * tests build keyed or default controllers through the fixture, change them through the public
 * calls, then read the result back through small helpers that unbox the answer. Expected numbers
 * come from hand-worked key tables, from a second new controller or, for noise, from the noise
 * function itself. Ease curves add a stage in front: the curve maps the time first and the
 * controller is evaluated at the mapped time. Several tests run one block of checks over different
 * controller classes, so a change in shared key-table code can fail there under several class
 * names.
 */
#include "engine/scene/FloatControllers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Noise.h"
#include "engine/reflection/Holders.h"
#include "engine/scene/BezierController.h"
#include "engine/scene/NoiseController.h"
#include "engine/scene/Scene.h"
#include "engine/scene/tests/SceneTestClasses.h"

namespace {

using namespace SceneTest;
using namespace Engine::Scene;
using Engine::CRefPtr;
using Engine::Reflection::Box;
using Engine::Reflection::CValue;
using Engine::Reflection::Unbox;

// Adds typed readers on top of the fixture. They take the controller by base reference, so one
// helper serves the classes tested here, and the caller must pick the helper whose type matches
// what the controller puts in the value.
class FloatControllerTest : public CSceneFixture {
protected:

    // Goes through GetValue, the call that applies the out-of-range types, so tests can change
    // them with SetORT and see the effect here.
    static float Value(CController& controller, double dTime)
    {
        CValue out;
        controller.GetValue(dTime, out);
        return Unbox<float>(out);
    }
    // Needed for the step bool controller, whose GetValue yields a bool where the other
    // controllers here yield a float.
    static bool BoolValue(CController& controller, double dTime)
    {
        CValue out;
        controller.GetValue(dTime, out);
        return Unbox<bool>(out);
    }
    // Do not use it with a step controller: its GetDerivativeAt leaves the value untouched, so out
    // would still be empty when it is unboxed.
    static float Derivative(CController& controller, double dTime)
    {
        CValue out;
        controller.GetDerivativeAt(dTime, out);
        return Unbox<float>(out);
    }
};

TEST_F(FloatControllerTest, LinearInterpolatesAndEvaluatesOutOfRangeByType)
{
    // Value climbs from 0 to 10 over 2 units, a slope of 5. The derivative checks at -3 and 7 show
    // that the slope carries on outside the keys while the out-of-range types are still at their
    // defaults.
    CRefPtr<CLinearFloatCtrl> linear = Keyed<CLinearFloatCtrl>({FloatKey(0, 0), FloatKey(2, 10)});
    EXPECT_EQ(Value(*linear, 1), 5.0f);
    EXPECT_EQ(Derivative(*linear, 1), 5.0f);
    EXPECT_EQ(Derivative(*linear, -3), 5.0f);
    EXPECT_EQ(Derivative(*linear, 7), 5.0f);
    struct CCase {
        std::uint32_t nType;
        double dTime;
        float fExpected;
    };
    // The range is 2 long and gains 10. Linear at 4 gives 10 + 2 * 5 = 20, and identity gives 10 +
    // 2 = 12. Relative repeat at 5 is two whole ranges plus 1, so 5 + 2 * 10 = 25, and at -1 it is
    // one range back, 5 - 10 = -5. Ping-pong at 3 mirrors to 1, repeat at 3 wraps to 1, and loop
    // at 4.5 wraps to 0.5.
    const CCase cases[] = {
        {kOrtConstant, 4, 10},   {kOrtLinear, 4, 20},  {kOrtIdentity, 4, 12}, {kOrtRelativeRepeat, 5, 25},
        {kOrtPingPong, 3, 5},    {kOrtRepeat, 3, 5},   {kOrtLoop, 4.5, 2.5},  {kOrtConstant, -1, 0},
        {kOrtLinear, -1, -5},    {kOrtRelativeRepeat, -1, -5}, {kOrtIdentity, -1, -1}, {kOrtPingPong, -1, 5},
    };
    for (const CCase& c : cases) {
        // Both sides get the same type, so a row may lie before or after the keys without saying
        // which side it tests.
        linear->SetORT(c.nType, kOrtBefore);
        linear->SetORT(c.nType, kOrtAfter);
        EXPECT_FLOAT_EQ(Value(*linear, c.dTime), c.fExpected) << "type " << c.nType << " at " << c.dTime;
    }
}

TEST_F(FloatControllerTest, LinearEvaluationEdges)
{
    // The temporary controller lives until the end of the full expression, long enough for the
    // helper to return a plain float.
    EXPECT_EQ(Value(*Keyed<CLinearFloatCtrl>({}), 3), 0.0f);
    EXPECT_EQ(Derivative(*Keyed<CLinearFloatCtrl>({}), 3), 0.0f);
    // A single key holds whatever the out-of-range type: its range has no length.
    CRefPtr<CLinearFloatCtrl> single = Keyed<CLinearFloatCtrl>({FloatKey(5, 7)});
    single->SetORT(kOrtLinear, kOrtAfter);
    EXPECT_EQ(Value(*single, 9), 7.0f);
    // Two keys at one time: the later one holds from there, the segment between them has slope 0.
    CRefPtr<CLinearFloatCtrl> jump = Keyed<CLinearFloatCtrl>({FloatKey(0, 0), FloatKey(1, 4), FloatKey(1, 8), FloatKey(2, 8)});
    // At 1 the table steps from 4 to 8 and the later key wins. At 0.5 the first segment, 0 to 4
    // over one unit, gives 2.
    EXPECT_EQ(Value(*jump, 1), 8.0f);
    EXPECT_EQ(Value(*jump, 0.5), 2.0f);
    CRefPtr<CLinearFloatCtrl> flat = Keyed<CLinearFloatCtrl>({FloatKey(1, 4), FloatKey(1, 8)});
    // Here the whole table spans no time, so a plain rise over run would divide 4 by 0. The slope
    // has to come out as 0 on both sides of the keys.
    EXPECT_EQ(LinearSlope(*flat, 0), 0.0f);
    EXPECT_EQ(LinearSlope(*flat, 3), 0.0f);
    // Linear extension adds slope times distance to the last key: 8 + 0 * 2 = 8. An infinite or
    // undefined slope would show up here.
    flat->SetORT(kOrtLinear, kOrtAfter);
    EXPECT_EQ(Value(*flat, 3), 8.0f);
}

// A time that is not a number, whatever the out-of-range types, and a table whose last time is not one (an edit can
// make one) give the first key's value: no segment past the table is looked up.
TEST_F(FloatControllerTest, TimesThatAreNotNumbersGiveTheFirstKey)
{
    const double dNaN = std::numeric_limits<double>::quiet_NaN();
    // The three keys give the two segments different slopes, 3 and then 4, so the slope check
    // further down can tell which segment was chosen.
    CRefPtr<CLinearFloatCtrl> linear = Keyed<CLinearFloatCtrl>({FloatKey(0, 3), FloatKey(1, 6), FloatKey(2, 10)});
    CRefPtr<CStepFloatCtrl> step = Keyed<CStepFloatCtrl>({FloatKey(0, 3), FloatKey(2, 10)});
    CRefPtr<CBezierFloatCtrl> bezier = Keyed<CBezierFloatCtrl>({FloatKey(0, 3), FloatKey(1, 6), FloatKey(2, 10)});
    CController* const controllers[] = {linear.Get(), step.Get(), bezier.Get()};
    for (CController* pController : controllers) {
        // The same controllers are reused for each type, so both sides are set again on every pass
        // before the value is read.
        for (std::uint32_t nType : {kOrtConstant, kOrtRepeat, kOrtLoop, kOrtPingPong, kOrtLinear, kOrtRelativeRepeat,
                                    kOrtIdentity}) {
            pController->SetORT(nType, kOrtBefore);
            pController->SetORT(nType, kOrtAfter);
            EXPECT_EQ(Value(*pController, dNaN), 3.0f) << pController->GetClassName().CStr() << " type " << nType;
        }
    }
    // The expected 3 is the slope of the first segment, (6 - 3) / (1 - 0), which happens to equal
    // the first key's value. The second segment would give 4.
    EXPECT_EQ(LinearSlope(*linear, dNaN), 3.0f);
    EXPECT_EQ(bezier->BezierSlope(dNaN), 0.0f);

    // The unknown time is put in by writing through the key's time reference. With two keys it is
    // also the end of the sole segment, so interpolating towards it would spread the NaN into the
    // result.
    CRefPtr<CLinearFloatCtrl> lastUnknown = Keyed<CLinearFloatCtrl>({FloatKey(0, 3), FloatKey(1, 6)});
    CRefPtr<CBezierFloatCtrl> bezierLastUnknown = Keyed<CBezierFloatCtrl>({FloatKey(0, 3), FloatKey(1, 6)});
    *lastUnknown->GetKeyTimeRef(1) = dNaN;
    *bezierLastUnknown->GetKeyTimeRef(1) = dNaN;
    EXPECT_EQ(LinearEval(*lastUnknown, 0.5), 3.0f);
    EXPECT_EQ(bezierLastUnknown->BezierEval(0.5), 3.0f);
}

TEST_F(FloatControllerTest, StepHoldsEachKeyUntilTheNext)
{
    CRefPtr<CStepFloatCtrl> step = Keyed<CStepFloatCtrl>({FloatKey(1, 10), FloatKey(3, 30)});
    // Constant and linear must agree here: a step has no slope to extend, so linear extension
    // stays flat at 10 before the keys and at 30 after them. The switch to 30 happens exactly at
    // time 3, not after it.
    for (std::uint32_t nType : {kOrtConstant, kOrtLinear}) {
        step->SetORT(nType, kOrtBefore);
        step->SetORT(nType, kOrtAfter);
        EXPECT_EQ(Value(*step, 0), 10.0f);
        EXPECT_EQ(Value(*step, 2.9), 10.0f);
        EXPECT_EQ(Value(*step, 3), 30.0f);
        EXPECT_EQ(Value(*step, 8), 30.0f);
    }
    // GetDerivative writes a float 0. The int 7 boxed afterwards is a marker: if GetDerivativeAt
    // wrote a float, the value would no longer hold that int.
    CValue out;
    step->GetDerivative(2, out);
    EXPECT_EQ(Unbox<float>(out), 0.0f);
    // The step's out-of-range derivative leaves the value alone.
    Box(out, 7);
    step->GetDerivativeAt(2, out);
    EXPECT_EQ(Unbox<int>(out), 7);
    EXPECT_EQ(Value(*Keyed<CStepFloatCtrl>({}), 1), 0.0f);
    // Of two keys at one time the first gives the value.
    EXPECT_EQ(Value(*Keyed<CStepFloatCtrl>({FloatKey(1, 4), FloatKey(1, 8)}), 2), 4.0f);
}

TEST_F(FloatControllerTest, StepBoolThresholdsAndEdits)
{
    // The same key value 0.3 reads as true through GetValue and as false through GetTypedValue, so
    // the two calls do not turn numbers into bools by the same rule and cannot be swapped.
    CRefPtr<CStepBoolCtrl> flag = Keyed<CStepBoolCtrl>({FloatKey(0, 0.3f)});
    EXPECT_TRUE(BoolValue(*flag, 0));
    CValue out;
    flag->GetTypedValue(0, out);
    EXPECT_FALSE(Unbox<bool>(out));

    CValue value;
    // Each call adds a key at its time, storing true as 1 and false as 0. The table is then 0.3 at
    // 0, 1 at 1 and 0 at 2, and later indices rely on this order. A boxed float is refused with an
    // exception instead of being converted.
    flag->SetTypedValue(1, Box(value, true), true);
    flag->SetTypedValue(2, Box(value, false), true);
    EXPECT_EQ(flag->GetKeys()[1].fValue, 1.0f);
    EXPECT_EQ(flag->GetKeys()[2].fValue, 0.0f);
    EXPECT_THROW(flag->SetTypedValue(3, Box(value, 1.0f), true), Engine::CException);

    // The two values sit on either side of the snapping limit: 0.5 goes up to 1 and 0.49 goes down
    // to 0.
    flag->SetKeyValue(0, 0.5f);
    flag->SetKeyValue(2, 0.49f);
    flag->SnapKeyValues(false);
    EXPECT_EQ(flag->GetKeys()[0].fValue, 1.0f);
    EXPECT_EQ(flag->GetKeys()[2].fValue, 0.0f);

    // A bool delta adds unclamped, a float delta is clamped; other deltas change nothing.
    flag->ApplyValueDelta(Box(value, true), nullptr, 0);
    // Starting from 1, 1 and 0, the true delta adds 1 and gives 2, 2 and 1. The following -0.25
    // gives 1.75, 1.75 and 0.75, and clamping brings the first two back to 1.
    EXPECT_EQ(flag->GetKeys()[0].fValue, 2.0f);
    flag->ApplyValueDelta(Box(value, -0.25f), nullptr, 0);
    EXPECT_EQ(flag->GetKeys()[0].fValue, 1.0f);
    EXPECT_EQ(flag->GetKeys()[2].fValue, 0.75f);
    // Passing the controller itself instead of null limits the delta to selected keys: key 1 drops
    // from 1 to 0.75 while key 0 keeps its 1.
    flag->SelectKey(1, true);
    flag->ApplyValueDelta(Box(value, -0.25f), flag.Get(), 0);
    EXPECT_EQ(flag->GetKeys()[1].fValue, 0.75f);
    EXPECT_EQ(flag->GetKeys()[0].fValue, 1.0f);
    // An int delta is neither the bool nor the float case, so the table must stay as it was.
    flag->ApplyValueDelta(Box(value, 3), nullptr, 0);
    EXPECT_EQ(flag->GetKeys()[0].fValue, 1.0f);
    CVisitedSet visited;
    // Scaling by 5 must leave a bool key's value at 1.
    flag->ScaleKeyValues(visited, {5, 5, 5});
    EXPECT_EQ(flag->GetKeys()[0].fValue, 1.0f);
}

TEST_F(FloatControllerTest, ConstantGivesTheFirstKeyAtEveryTime)
{
    CRefPtr<CConstFloatController> constant = Make<CConstFloatController>();
    // A new constant controller already has one key, which is why the test sets key 0 without
    // adding it. Later keys may be stored, but evaluation looks at the first.
    ASSERT_EQ(constant->GetNumKeys(), 1);
    constant->SetKeyValue(0, 4);
    constant->AddKey(2, 0);
    constant->SetKeyValue(1, 9);
    for (double dTime : {-5.0, 0.0, 1.0, 2.0, 50.0})
        EXPECT_EQ(Value(*constant, dTime), 4.0f) << dTime;
    CValue value;
    // SetValue and AddKeyRecord have no effect here: the first key keeps 4 and the count stays at
    // 2. AddKey and SetKeyValue above did change the table, so the calls are not interchangeable
    // on this class.
    constant->SetValue(0, Box(value, 8.0f), true);
    EXPECT_EQ(constant->GetKeys()[0].fValue, 4.0f);
    EXPECT_EQ(constant->GetNumKeys(), 2);
    constant->AddKeyRecord(FloatKey(7, 7));
    EXPECT_EQ(constant->GetNumKeys(), 2);
    CVisitedSet visited;
    // Two calls sharing one visited set scale once: 4 * 2 = 8, not 16. The second key keeps its 9,
    // and the factor used is the first component, 2, not the 3s.
    constant->ScaleKeyValues(visited, {2, 3, 3});
    constant->ScaleKeyValues(visited, {2, 3, 3});
    EXPECT_EQ(constant->GetKeys()[0].fValue, 8.0f);
    EXPECT_EQ(constant->GetKeys()[1].fValue, 9.0f);
    // Without keys it gives 0.
    constant->RemoveKeys(0);
    // Removing with 0 as the flags leaves no key behind, so reading the first key must be guarded
    // in both the value and the derivative.
    EXPECT_EQ(Value(*constant, 1), 0.0f);
    EXPECT_EQ(Derivative(*constant, 1), 0.0f);
}

TEST_F(FloatControllerTest, ScaleOffsetAndDeltaChangeEachControllerOnce)
{
    CRefPtr<CLinearFloatCtrl> linear = Keyed<CLinearFloatCtrl>({FloatKey(0, 1), FloatKey(1, 2, kKeySelected)});
    CRefPtr<CStepFloatCtrl> step = Keyed<CStepFloatCtrl>({FloatKey(0, 1), FloatKey(1, 2, kKeySelected)});
    // The casts give both list elements one pointer type, without which the loop could not deduce
    // the list's type.
    for (CFloatKeyTableCtrl* pTable : {static_cast<CFloatKeyTableCtrl*>(linear.Get()),
                                       static_cast<CFloatKeyTableCtrl*>(step.Get())}) {
        // The keys start at 1 and 2. Scaling by 3 gives 3 and 6, offsetting by 1 gives 4 and 7,
        // and the delta of 10 reaches the selected key alone, giving 17. Had a repeated call
        // counted, key 0 would not be 4.
        CVisitedSet visited;
        pTable->ScaleKeyValues(visited, {3, 5, 5});
        pTable->ScaleKeyValues(visited, {3, 5, 5});
        // The offset pass gets its own set: a controller already recorded in the set it is handed
        // is passed over, so one set serves one edit.
        CVisitedSet again;
        pTable->OffsetKeyValues(again, {1, 5, 5});
        pTable->OffsetKeyValues(again, {1, 5, 5});
        CValue delta;
        pTable->ApplyValueDelta(Box(delta, 10.0f), pTable, 0);
        EXPECT_EQ(pTable->GetKeys()[0].fValue, 4.0f);
        EXPECT_EQ(pTable->GetKeys()[1].fValue, 17.0f);
        // With null in place of the controller the selection no longer matters, and the unselected
        // key moves from 4 to 5.
        pTable->ApplyValueDelta(Box(delta, 1.0f), nullptr, 0);
        EXPECT_EQ(pTable->GetKeys()[0].fValue, 5.0f);
    }
}

TEST_F(FloatControllerTest, CapturingAddsAKeyToAKeylessLinearControllerEvenWhenValuesAgree)
{
    CRefPtr<CTestAnimatable> object = Make<CTestAnimatable>();
    CValue target;
    // The object is its own target, so capturing reads m_fA from the same object whose first
    // parameter the controller drives.
    object->SetTarget(Box<CTestAnimatable*>(target, object.Get()));
    CRefPtr<CLinearFloatCtrl> linear = Keyed<CLinearFloatCtrl>({});
    object->AttachParamController(0, linear.Get());
    // 0 is also what a keyless linear controller evaluates to. Comparing values alone would find
    // nothing to capture, and the controller would stay without keys.
    object->m_fA = 0.0f;
    object->CaptureValues(3, true);
    ASSERT_EQ(linear->GetNumKeys(), 1);
    EXPECT_EQ(linear->GetKeys()[0].dTime, 3.0);
    EXPECT_EQ(linear->GetKeys()[0].fValue, 0.0f);
    // With a key whose value agrees, nothing more is added.
    object->CaptureValues(5, true);
    // The key at 3 holds its 0 at time 5 as well, which agrees with m_fA, so the count stays at 1.
    EXPECT_EQ(linear->GetNumKeys(), 1);
}

TEST_F(FloatControllerTest, EaseCurvesMapTheTimeAndFollowTheParametersAmongSubAnims)
{
    CRefPtr<CStepFloatCtrl> step = Keyed<CStepFloatCtrl>({FloatKey(0, 0), FloatKey(4, 40)});
    // The list of ease curves does not exist until the first curve is added, so code that walks it
    // must expect null.
    EXPECT_EQ(step->GetNumSubAnims(), 0);
    EXPECT_EQ(step->GetEaseCurves(), nullptr);
    // A keyless keyed curve gets the keys 0 and 100 at time 0; a step curve is not keyed among the class nodes.
    CRefPtr<CLinearFloatCtrl> curve = Keyed<CLinearFloatCtrl>({});
    step->AddEaseCurve(curve.Get());
    ASSERT_EQ(curve->GetNumKeys(), 2);
    EXPECT_EQ(curve->GetKeys()[0].dTime, 0.0);
    EXPECT_EQ(curve->GetKeys()[0].fValue, 0.0f);
    EXPECT_EQ(curve->GetKeys()[1].dTime, 0.0);
    EXPECT_EQ(curve->GetKeys()[1].fValue, 100.0f);
    CRefPtr<CStepFloatCtrl> stepCurve = Keyed<CStepFloatCtrl>({});
    step->AddEaseCurve(stepCurve.Get());
    EXPECT_EQ(stepCurve->GetNumKeys(), 0);
    ASSERT_NE(step->GetEaseCurves(), nullptr);
    // The step controller has no parameters of its own, so the curves take sub-anim indices 0 and
    // 1 in the order they were added. An index past them yields null.
    EXPECT_EQ(step->GetNumSubAnims(), 2);
    EXPECT_EQ(step->GetSubAnim(0).Get(), curve.Get());
    EXPECT_EQ(step->GetSubAnim(1).Get(), stepCurve.Get());
    EXPECT_EQ(step->GetSubAnim(2).Get(), nullptr);
    // A curve has no parameter property behind it, yet it still reports float as its value type.
    EXPECT_EQ(step->GetParamProperty(1), nullptr);
    EXPECT_EQ(step->GetSubAnimValueType(1).pType, Engine::Reflection::DescriptorOf<float>());

    // The last curve maps the time: the key at 4 shows from time 1.
    step->DeleteParamController(1);
    // Removing index 1 took the step curve away, which leaves the linear one as the last curve and
    // so the one that maps the time.
    EXPECT_EQ(step->GetNumSubAnims(), 1);
    // The two automatic keys are replaced by a curve that multiplies time by 4. Time 0.5 becomes
    // 2, where the step still shows 0, and time 1 becomes 4, where it shows 40.
    curve->RemoveKeys(0);
    curve->AddKeyRecord(FloatKey(0, 0));
    curve->AddKeyRecord(FloatKey(1, 4));
    EXPECT_EQ(step->GetEasedTime(0.5), 2.0);
    EXPECT_EQ(Value(*step, 0.5), 0.0f);
    EXPECT_EQ(Value(*step, 1), 40.0f);
}

// The curve lists are parts of their controller, made or read: an edit of an ease curve reaches the controller's
// owners, and letting the controller go lets the lists and their curves go.
TEST_F(FloatControllerTest, EditedEaseCurveReachesTheOwnersOfItsController)
{
    // A separate arena lets the test count live objects from zero, without those the fixture may
    // hold.
    CObjectArena arena;
    CBytes stored;
    {
        CRefPtr<CStepFloatCtrl> step(NewIn<CStepFloatCtrl>(arena));
        step->AddEaseCurve(NewIn<CLinearFloatCtrl>(arena));
        // The stored bytes outlive the controller they came from and feed the second pass of the
        // loop below.
        stored = WriteObject(*step);
        step->DeleteMe();
    }
    EXPECT_EQ(arena.GetLiveCount(), 0);
    for (bool bRead : {false, true}) {
        CRefPtr<CStepFloatCtrl> step;
        if (bRead) {
            // The new pointer takes its own reference before the temporary returned by ReadObject
            // is destroyed at the end of the statement.
            step = CRefPtr<CStepFloatCtrl>(Engine::DynamicCast<CStepFloatCtrl>(ReadObject(arena, stored).Get()));
        } else {
            step = CRefPtr<CStepFloatCtrl>(NewIn<CStepFloatCtrl>(arena));
            step->AddEaseCurve(NewIn<CLinearFloatCtrl>(arena));
        }
        ASSERT_NE(step.Get(), nullptr);
        CRefPtr<CRecorder> owner(NewIn<CRecorder>(arena));
        owner->AddReference(step.Get(), 0);
        // A raw pointer is enough here because the controller's curve list keeps the curve alive.
        // It must not be used once step has been reset.
        auto* pCurve = Engine::DynamicCast<CLinearFloatCtrl>(step->GetSubAnim(0).Get());
        ASSERT_NE(pCurve, nullptr) << bRead;
        CValue value;
        pCurve->SetValue(0.5, Box(value, 50.0f), true);
        // Exactly one message is expected: the edit climbs from the curve through its list and the
        // controller to the owner, and must not arrive twice.
        EXPECT_EQ(owner->Messages(), std::vector<int>{kRefMessageChanged}) << bRead;
        // The owner gives up its reference to the controller first, then step lets go of it. A
        // list or curve that survived its controller would keep the live count above 0.
        owner->DeleteMe();
        step.Reset();
        owner.Reset();
        EXPECT_EQ(arena.GetLiveCount(), 0) << bRead;
    }
}

TEST_F(FloatControllerTest, NoiseWandersAroundItsBase)
{
    CRefPtr<CNoiseFloatControl> noise = Make<CNoiseFloatControl>();
    CRefPtr<CNoiseFloatControl> twin = Make<CNoiseFloatControl>();
    EXPECT_EQ(noise->GetName(), Engine::CString("NoiseFloatControl"));
    ASSERT_EQ(noise->GetNumParams(), 1);
    EXPECT_EQ(noise->GetSubAnimName(0), Engine::CString("Strenght"));
    EXPECT_FALSE(noise->IsStatic());
    const CTimeRange range = noise->GetTimeRange(0);
    EXPECT_EQ(range.start, -2147483392.0);
    EXPECT_EQ(range.end, 2147483392.0);
    for (double dTime : {0.25, 1.5, 7.0}) {
        EXPECT_EQ(Value(*noise, dTime), Value(*twin, dTime));
        // The comparison is exact, so the time is narrowed to float before 1000 is added. Adding
        // in double first could round differently and fail. The factor 10 is the default strength,
        // and the default base adds nothing.
        EXPECT_EQ(Value(*noise, dTime), 10.0f * Engine::Geometry::Noise1D(static_cast<float>(dTime) + 1000.0f));
    }
    twin->m_fPhase = 17.5f;
    EXPECT_NE(Value(*noise, 0.25), Value(*twin, 0.25));

    noise->m_fBase = 3.0f;
    // With no strength the noise term vanishes and the base remains, whatever the time.
    noise->SetStrenght(0.0f);
    for (double dTime : {-2.0, 0.0, 0.3, 9.0})
        EXPECT_EQ(Value(*noise, dTime), 3.0f);

    // Ramp 2: half the noise part at 1, all of it at 2 and before 0.
    noise->SetStrenght(10.0f);
    noise->m_bPositive = true;
    // What the controller should add to its base at full ramp: the positive flag shifts the noise
    // up by 0.5 before the strength multiplies it.
    auto part = [&](double dTime) { return 10.0f * (Engine::Geometry::Noise1D(static_cast<float>(dTime) + 1000.0f) + 0.5f); };
    noise->m_fRampTime = 2.0f;
    EXPECT_FLOAT_EQ(Value(*noise, 1) - 3.0f, 0.5f * part(1));
    EXPECT_FLOAT_EQ(Value(*noise, 2) - 3.0f, part(2));
    EXPECT_FLOAT_EQ(Value(*noise, -1) - 3.0f, part(-1));
    // Noise reports a derivative of 0 even at a time where its value is changing.
    EXPECT_EQ(Derivative(*noise, 1), 0.0f);

    CVisitedSet visited;
    // The factor reaches both the base, 3 to 6, and the strength, 10 to 20. The second call with
    // the same set changes nothing.
    noise->ScaleKeyValues(visited, {2, 0, 0});
    noise->ScaleKeyValues(visited, {2, 0, 0});
    EXPECT_EQ(noise->m_fBase, 6.0f);
    EXPECT_EQ(noise->GetStrenght(), 20.0f);
}

}  // namespace

// Whether a controller evaluates out of range itself is found once per controller and kept: a controller asked many
// times gives what a fresh twin gives at its first call, at times inside, before and after the keys under every
// out-of-range type, and a class that does not evaluate out of range (noise) keeps having its time mapped.
TEST_F(FloatControllerTest, RepeatedEvaluationGivesWhatAFreshControllerGives)
{
    // Two keys share the time 1.25, so the comparison also covers a jump. The keys span 0.5 to 4,
    // leaving room on both sides for the out-of-range types.
    const std::vector<CFloatKey> keys = {FloatKey(0.5, 3), FloatKey(1.25, -6), FloatKey(1.25, 2), FloatKey(4, 10)};
    std::vector<double> times;
    // Runs from -2.5 to 7.5 in sixteenths. These are exact in binary, so key times such as 1.25
    // (20/16) are hit precisely and not just approached.
    for (int n = -40; n <= 120; ++n)
        times.push_back(n / 16.0);
    // Goes backwards in larger strides and slightly off the grid, so a kept result that relied on
    // rising times would be caught.
    for (int n = 120; n >= -40; n -= 7)
        times.push_back(n / 16.0 + 0.01);
    const std::uint32_t types[] = {kOrtConstant, kOrtRepeat,         kOrtLoop,    kOrtPingPong,
                                   kOrtLinear,   kOrtRelativeRepeat, kOrtIdentity};
    for (std::uint32_t nType : types) {
        CRefPtr<CLinearFloatCtrl> linear = Keyed<CLinearFloatCtrl>(keys);
        CRefPtr<CStepFloatCtrl> step = Keyed<CStepFloatCtrl>(keys);
        CRefPtr<CBezierFloatCtrl> bezier = Keyed<CBezierFloatCtrl>(keys);
        CController* const kept[] = {linear.Get(), step.Get(), bezier.Get()};
        for (CController* pController : kept) {
            pController->SetORT(nType, kOrtBefore);
            pController->SetORT(nType, kOrtAfter);
        }
        for (double dTime : times) {
            // New controllers for each time make the expected value a first call, with nothing
            // remembered from earlier ones.
            CRefPtr<CLinearFloatCtrl> freshLinear = Keyed<CLinearFloatCtrl>(keys);
            CRefPtr<CStepFloatCtrl> freshStep = Keyed<CStepFloatCtrl>(keys);
            CRefPtr<CBezierFloatCtrl> freshBezier = Keyed<CBezierFloatCtrl>(keys);
            CController* const fresh[] = {freshLinear.Get(), freshStep.Get(), freshBezier.Get()};
            for (std::size_t n = 0; n < std::size(kept); ++n) {
                fresh[n]->SetORT(nType, kOrtBefore);
                fresh[n]->SetORT(nType, kOrtAfter);
                const float fExpected = Value(*fresh[n], dTime);
                const float fKept = Value(*kept[n], dTime);
                // NaN compares unequal to itself, so two NaN results need their own test to count
                // as agreement.
                EXPECT_TRUE(fKept == fExpected || (std::isnan(fKept) && std::isnan(fExpected)))
                    << kept[n]->GetClassName().CStr() << " type " << nType << " at " << dTime << ": " << fKept
                    << " against " << fExpected;
            }
        }
    }

    // Noise evaluates its own way inside its range and has the time mapped outside it: one range length past 0.25
    // under a repeat, 0.25's value (the time's own lies on the noise's lattice, where it is 0), at every call.
    CRefPtr<CNoiseFloatControl> noise = Make<CNoiseFloatControl>();
    noise->SetORT(kOrtRepeat, kOrtAfter);
    const CTimeRange range = noise->GetTimeRange(0);
    const double dFar = 0.25 + (range.end - range.start);
    // Double has room for the quarter next to a range of over four billion, so mapping returns
    // 0.25 exactly. An assertion, because the checks below rest on it.
    ASSERT_EQ(MapTimeByORT(dFar, *noise), 0.25);
    CValue own;
    noise->GetValueWithORT(dFar, own);
    CValue mapped;
    noise->GetTypedValue(MapTimeByORT(dFar, *noise), mapped);
    // Guards the test itself: if the unmapped and mapped values were equal, the loop below could
    // not tell whether the time had been mapped.
    ASSERT_NE(Unbox<float>(own), Unbox<float>(mapped));
    // Alternates a time inside the range with one outside, so the answer kept after the first call
    // is tried on both paths again.
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(Value(*noise, 0.75), 10.0f * Engine::Geometry::Noise1D(0.75f + 1000.0f));
        EXPECT_EQ(Value(*noise, dFar), Unbox<float>(mapped)) << "call " << n;
    }
}
