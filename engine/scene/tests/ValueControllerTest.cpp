/*
 * Tests controllers that build a vector, colour, rotation or path position from stored components
 * and float sub-controllers. Each test creates its controllers through the fixture, attaches
 * scripted float controllers by parameter index where it needs them, and then evaluates, sets,
 * shifts or scales the parent. The outcome is read back from a boxed CValue or the typed value,
 * while the calls the scripted controllers recorded show what reached the children. A CRecorder
 * that references the parent collects the change messages it sends.
 */
#include "engine/scene/ValueControllers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/reflection/Holders.h"
#include "engine/scene/tests/SceneTestClasses.h"
#include "engine/values/GeometryReflection.h"
#include "tests/support/ErrorOf.h"

namespace {

using namespace SceneTest;
using namespace Engine::Scene;
using Engine::CRefPtr;
using Engine::Geometry::CAXYZ;
using Engine::Geometry::CSpline;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using Engine::Geometry::CVector4;
using Engine::Reflection::Box;
using Engine::Reflection::CValue;
using Engine::Reflection::UnboxAXYZ;
using Engine::Reflection::UnboxVector2;
using Engine::Reflection::UnboxVector4;
using TestSupport::ErrorOf;

// Adds a shorthand for scripted children to the scene fixture. A test may still replace m_value or
// m_nKeys on the returned controller before it evaluates the parent.
class ValueControllerTest : public CSceneFixture {
protected:
    // A float sub-controller with a constant value, not static.
    CRefPtr<CTestFloatController> Float(float fValue)
    {
        CRefPtr<CTestFloatController> controller = Make<CTestFloatController>();
        // The value is captured by copy, so the function stays valid after this method returns.
        // The time argument is ignored.
        controller->m_value = [fValue](double) { return fValue; };
        return controller;
    }
};

TEST_F(ValueControllerTest, ComponentsAreTheParametersInPropertyOrder)
{
    CRefPtr<CVector4Controller> vector4 = Make<CVector4Controller>();
    ASSERT_EQ(vector4->GetNumParams(), 4);
    EXPECT_STREQ(vector4->GetSubAnimName(3).CStr(), "W");
    CRefPtr<CRGBAController> rgba = Make<CRGBAController>();
    ASSERT_EQ(rgba->GetNumSubAnims(), 4);
    const char* const names[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(rgba->GetSubAnimName(i).CStr(), names[i]);
    // Index 4 is one past the last component and gives an empty name, while a name that no
    // component has gives -1.
    EXPECT_TRUE(rgba->GetSubAnimName(4).IsEmpty());
    EXPECT_EQ(rgba->FindSubAnimIndex("g"), 1);
    EXPECT_EQ(rgba->FindSubAnimIndex("Y"), -1);
    // One parameter although the value is a CVector2: the position is looked up along a path, not
    // put together from x and y children.
    EXPECT_EQ(Make<CSplineMotionController>()->GetNumParams(), 1);
}

TEST_F(ValueControllerTest, GetValueSendsOneChangeMessageForSeveralComponentChanges)
{
    CRefPtr<CVector2Controller> vector = Make<CVector2Controller>();
    CRefPtr<CRecorder> owner = Make<CRecorder>();
    // The recorder hears of changes because it holds a reference to the parent, so this has to
    // come before the evaluation.
    owner->AddReference(vector.Get(), 0);
    CRefPtr<CTestFloatController> x = Float(3.0f);
    CRefPtr<CTestFloatController> y = Float(4.0f);
    // Each sub-controller announces a change while it is evaluated.
    x->m_value = [&x](double) { x->Changed(); return 3.0f; };
    // The pointer is captured by reference, because a CRefPtr copy stored in the controller's own
    // function would make the controller keep itself alive.
    y->m_value = [&y](double) { y->Changed(); return 4.0f; };
    vector->AttachParamController(0, x.Get());
    vector->AttachParamController(1, y.Get());

    CValue value;
    vector->GetValue(1.0, value);
    const CVector2 result = UnboxVector2(value);
    EXPECT_EQ(result.x, 3.0f);
    EXPECT_EQ(result.y, 4.0f);
    // Two children called Changed() during one evaluation, yet the owner may see just one message:
    // the parent has to fold them together.
    EXPECT_EQ(owner->Messages(), std::vector<int>{kRefMessageChanged});
    // Both bits must be down again once GetValue returns, or the next change would meet an update
    // that still looks open.
    EXPECT_EQ(vector->GetFlags() & (CAnimatable::kFlagUpdating | CAnimatable::kFlagChangedWhileUpdating), 0u);
}

TEST_F(ValueControllerTest, MissingOrStaticSubControllersLeaveTheirComponent)
{
    CRefPtr<CVector3Controller> vector = Make<CVector3Controller>();
    vector->SetTypedValue({1.0f, 2.0f, 3.0f});
    CRefPtr<CTestFloatController> still = Float(20.0f);
    // A single key makes the child count as static, so its 20 must not replace the stored 3. That
    // m_nGets stays 0 shows the child is not even evaluated.
    still->m_nKeys = 1;
    vector->AttachParamController(2, still.Get());

    CValue value;
    vector->GetValue(0.0, value);
    const CVector3 result = Engine::Reflection::UnboxVector3(value);
    EXPECT_EQ(result.x, 1.0f);
    EXPECT_EQ(result.y, 2.0f);
    EXPECT_EQ(result.z, 3.0f);
    EXPECT_EQ(still->m_nGets, 0);
    EXPECT_TRUE(vector->IsStatic());
    still->m_nKeys = 2;
    // The answer follows the child's key count at the time of the call: going from one key to two
    // flips it without any message from the child.
    EXPECT_FALSE(vector->IsStatic());
}

TEST_F(ValueControllerTest, SetValueHandsEachSubControllerItsComponent)
{
    CRefPtr<CVector4Controller> vector = Make<CVector4Controller>();
    CRefPtr<CTestFloatController> w = Float(0.0f);
    vector->AttachParamController(3, w.Get());
    CValue value;
    Box(value, CVector4{1.0f, 2.0f, 3.0f, 4.0f});
    // Only W has a child, so the fourth component, 4, has to reach it together with the time 7.
    // The parent stores all four components as well.
    vector->SetValue(7.0, value, false);
    ASSERT_EQ(w->m_sets.size(), 1u);
    EXPECT_EQ(w->m_sets[0].first, 7.0);
    EXPECT_EQ(w->m_sets[0].second, 4.0f);
    EXPECT_EQ(vector->GetTypedValue(), (CVector4{1.0f, 2.0f, 3.0f, 4.0f}));

    // A value of another type fails and leaves no update open.
    Box(value, 1.5f);
    EXPECT_EQ(ErrorOf([&] { vector->SetValue(0.0, value, true); }), "Unable to convert");
    EXPECT_EQ(vector->GetFlags() & CAnimatable::kFlagUpdating, 0u);
}

TEST_F(ValueControllerTest, ApplyValueDeltaShiftsSubControllersAndKeepsTheValue)
{
    CRefPtr<CVector2Controller> vector = Make<CVector2Controller>();
    vector->SetTypedValue({5.0f, 6.0f});
    CRefPtr<CTestFloatController> x = Float(0.0f);
    vector->AttachParamController(0, x.Get());
    CValue delta;
    Box(delta, CVector2{0.5f, -1.0f});
    // The x child receives its 0.5, while the -1 for y finds no child and is dropped. The stored 5
    // and 6 stay as they are in both cases.
    vector->ApplyValueDelta(delta, nullptr, 0);
    EXPECT_EQ(x->m_deltas, std::vector<float>{0.5f});
    EXPECT_EQ(vector->GetTypedValue().x, 5.0f);
    EXPECT_EQ(vector->GetTypedValue().y, 6.0f);
}

TEST_F(ValueControllerTest, ScalingReachesEachControllerOncePerPass)
{
    CRefPtr<CVector3Controller> vector = Make<CVector3Controller>();
    vector->SetTypedValue({1.0f, 2.0f, 3.0f});
    CRefPtr<CTestFloatController> y = Float(0.0f);
    vector->AttachParamController(1, y.Get());
    CVisitedSet visited;
    vector->ScaleKeyValues(visited, {2.0f, 3.0f, 4.0f});
    // The set remembers which controllers this pass has handled, so the repeated call must do
    // nothing: y ends at 2 * 3 = 6, not 18, and the child sees a single factor of 3.
    vector->ScaleKeyValues(visited, {2.0f, 3.0f, 4.0f});
    EXPECT_EQ(vector->GetTypedValue().x, 2.0f);
    EXPECT_EQ(vector->GetTypedValue().y, 6.0f);
    EXPECT_EQ(vector->GetTypedValue().z, 12.0f);
    EXPECT_EQ(y->m_scales, std::vector<float>{3.0f});

    // The colour's sub-anims are not named "X" to "Z": only its stored components change; alpha never.
    CRefPtr<CRGBAController> rgba = Make<CRGBAController>();
    rgba->SetTypedValue({1.0f, 1.0f, 1.0f, 1.0f});
    CRefPtr<CTestFloatController> red = Float(0.0f);
    rgba->AttachParamController(0, red.Get());
    CVisitedSet second;
    rgba->ScaleKeyValues(second, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(rgba->GetTypedValue(), (CVector4{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_TRUE(red->m_scales.empty());

    CRefPtr<CVector2Controller> vector2 = Make<CVector2Controller>();
    vector2->SetTypedValue({1.0f, 1.0f});
    CVisitedSet third;
    // The offset has three parts and the value two: x becomes 1 + 1 = 2 and y becomes 1 + 2 = 3,
    // and the third part goes unused.
    vector2->OffsetKeyValues(third, {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(vector2->GetTypedValue().x, 2.0f);
    EXPECT_EQ(vector2->GetTypedValue().y, 3.0f);
}

TEST_F(ValueControllerTest, EulerAnglesGiveAnAxisAngleRotation)
{
    CRefPtr<CEuler3Controller> euler = Make<CEuler3Controller>();
    euler->SetZ(90.0f);
    CAXYZ rotation = euler->GetTypedValue();
    // Angles go in as degrees and come out as radians: 90 * pi / 180 = 1.570796, about the
    // positive z axis. The tolerance covers rounding in the conversion.
    EXPECT_NEAR(rotation.angle, 1.5707961f, 1e-6);
    EXPECT_NEAR(rotation.x, 0.0f, 1e-6);
    EXPECT_NEAR(rotation.y, 0.0f, 1e-6);
    EXPECT_NEAR(rotation.z, 1.0f, 1e-6);

    euler->SetZ(0.0f);
    CValue value;
    euler->GetValue(0.0, value);
    rotation = UnboxAXYZ(value);
    // A zero rotation has no axis of its own, so the exact result asked for is all zeros, not a
    // unit axis or NaN.
    EXPECT_EQ(rotation.angle, 0.0f);
    EXPECT_EQ(rotation.x, 0.0f);
    EXPECT_EQ(rotation.y, 0.0f);
    EXPECT_EQ(rotation.z, 0.0f);

    euler->SetX(10.0f);
    // Neither way of setting a rotation is turned back into angles: after both calls x still holds
    // 10 and z still holds 0.
    euler->SetTypedValue(CAXYZ{1.0f, 0.0f, 1.0f, 0.0f});
    Box(value, CAXYZ{1.0f, 0.0f, 1.0f, 0.0f});
    euler->SetValue(0.0, value, true);
    EXPECT_EQ(euler->GetX(), 10.0f);
    EXPECT_EQ(euler->GetZ(), 0.0f);
}

TEST_F(ValueControllerTest, SplineMotionFollowsThePathOrTheFallback)
{
    CRefPtr<CSplineMotionController> motion = Make<CSplineMotionController>();
    motion->SetAmount(50.0f);
    // The amount is a percentage and the fraction is the same position from 0 to 1, so 50 gives
    // 0.5.
    EXPECT_FLOAT_EQ(motion->GetFraction(), 0.5f);
    EXPECT_FLOAT_EQ(motion->GetAmount(), 50.0f);

    // While the spline has no keys the controller returns this stored fallback, whatever the
    // amount is.
    motion->SetTypedValue({7.0f, 8.0f});
    CValue value;
    motion->GetValue(0.0, value);
    EXPECT_EQ(UnboxVector2(value).x, 7.0f);
    EXPECT_EQ(UnboxVector2(value).y, 8.0f);

    // A straight three-point path from (0, 0) to (20, 0).
    CSpline& spline = motion->GetSpline().GetSpline();
    // Each key lists its position, in handle and out handle, with the handles 2 units before and
    // after it in x and z held at 1.
    for (float x : {0.0f, 10.0f, 20.0f})
        spline.AddKey({{x, 0.0f, 1.0f}, {x - 2.0f, 0.0f, 1.0f}, {x + 2.0f, 0.0f, 1.0f}});
    motion->GetSpline().UpdateHandles();
    motion->GetValue(0.0, value);
    // Halfway along a straight path of length 20 is x = 10.
    EXPECT_NEAR(UnboxVector2(value).x, 10.0f, 1e-3);
    EXPECT_NEAR(UnboxVector2(value).y, 0.0f, 1e-3);

    CRefPtr<CRecorder> owner = Make<CRecorder>();
    owner->AddReference(motion.Get(), 0);
    Box(value, CVector2{1.0f, 2.0f});
    // The delta (1, 2) moves the fallback from (7, 8) to (8, 10) and shifts each key with both its
    // handles alike, so the path keeps its shape. The middle key goes from 10 to 11 and its
    // handles from 8 and 12 to 9 and 13.
    motion->ApplyValueDelta(value, nullptr, 0);
    EXPECT_EQ(motion->GetFallback().x, 8.0f);
    EXPECT_EQ(motion->GetFallback().y, 10.0f);
    for (const CSpline::CKeyPoint& key : spline.GetKeys()) {
        for (const CVector3* pPoint : {&key.position, &key.inHandle, &key.outHandle}) {
            EXPECT_EQ(pPoint->y, 2.0f);
            EXPECT_EQ(pPoint->z, 1.0f);
        }
    }
    EXPECT_EQ(spline.GetKeys()[1].position.x, 11.0f);
    EXPECT_EQ(spline.GetKeys()[1].inHandle.x, 9.0f);
    EXPECT_EQ(spline.GetKeys()[1].outHandle.x, 13.0f);
    // Many points moved, but the owner is told once.
    EXPECT_EQ(owner->Messages(), std::vector<int>{kRefMessageChanged});

    // Setting a value bends the path through it at the same amount.
    Box(value, CVector2{11.0f, 6.0f});
    motion->SetValue(0.0, value, true);
    EXPECT_FLOAT_EQ(motion->GetAmount(), 50.0f);
    motion->GetValue(0.0, value);
    // Before the call the path passed through (11, 2) at this amount. The wide tolerance accepts a
    // bend that only comes close to the requested point.
    EXPECT_NEAR(UnboxVector2(value).x, 11.0f, 0.2f);
    EXPECT_NEAR(UnboxVector2(value).y, 6.0f, 0.2f);
}

}  // namespace
