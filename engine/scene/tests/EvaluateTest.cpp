/*
 * Checks both directions between an object's properties and its controllers: Evaluate writes
 * controller values into the target, and CaptureValues turns property values into keys or shifts
 * the animation to meet them. The test controllers log the values, deltas and reads they receive,
 * so the tests can tell a skipped controller from one that gave the same value. Capturing is a
 * state kept outside the objects that changes what IsStatic answers, so it has to end however the
 * capture ends.
 */
#include "engine/scene/Animatable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/reflection/Holders.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ValueControllers.h"
#include "engine/scene/tests/SceneTestClasses.h"

namespace {

using namespace SceneTest;
using namespace Engine::Scene;
using Engine::CRefPtr;
using Engine::Reflection::Box;
using Engine::Reflection::CValue;

class EvaluateTest : public CSceneFixture {
protected:
    // An animatable that is its own target.
    CRefPtr<CTestAnimatable> Object()
    {
        CRefPtr<CTestAnimatable> object = Make<CTestAnimatable>();
        CValue target;
        // With itself as target the object writes to its own m_fA and m_fB, where the tests can
        // read the result.
        object->SetTarget(Box<CTestAnimatable*>(target, object.Get()));
        return object;
    }
    CRefPtr<CTestFloatController> Float(float fValue)
    {
        CRefPtr<CTestFloatController> controller = Make<CTestFloatController>();
        // Adding the time to the base value lets an expected number reveal the time of evaluation:
        // base 20 at time 3 gives 23.
        controller->m_value = [fValue](double dTime) { return fValue + static_cast<float>(dTime); };
        return controller;
    }
};

TEST_F(EvaluateTest, EvaluateSetsOnlyPropertiesWithLiveChangingControllers)
{
    CRefPtr<CTestAnimatable> object = Object();
    object->m_fA = -1.0f;
    object->m_fB = -2.0f;
    object->Evaluate(3.0);
    EXPECT_EQ(object->m_fA, -1.0f);
    EXPECT_EQ(object->m_fB, -2.0f);

    CRefPtr<CTestFloatController> still = Float(10.0f);
    // One key cannot make a value change, so Evaluate passes this controller over without reading
    // it once, as m_nGets shows.
    still->m_nKeys = 1;
    object->AttachParamController(0, still.Get());
    object->AttachParamController(1, Float(20.0f).Get());
    object->Evaluate(3.0);
    EXPECT_EQ(object->m_fA, -1.0f);
    EXPECT_EQ(object->m_fB, 23.0f);
    EXPECT_EQ(still->m_nGets, 0);
    EXPECT_FALSE(object->IsStatic());
    object->DeleteParamController(1);
    // With the second controller gone only the one-key controller is left, and that does not count
    // as animation.
    EXPECT_TRUE(object->IsStatic());
}

TEST_F(EvaluateTest, IsStaticAnswersFalseWhileCapturing)
{
    CRefPtr<CTestAnimatable> object = Object();
    EXPECT_TRUE(object->IsStatic());
    {
        CCaptureScope capture;
        EXPECT_TRUE(IsCapturing());
        // The object has no controllers at all, yet while a capture runs it must not be taken for
        // static.
        EXPECT_FALSE(object->IsStatic());
    }
    EXPECT_FALSE(IsCapturing());
}

TEST_F(EvaluateTest, MoveKeysMovesASharedControllerOnce)
{
    CRefPtr<CTestAnimatable> object = Object();
    CRefPtr<CTestFloatController> shared = Float(0.0f);
    shared->m_keyTimes = {1.0, 4.0};
    object->AttachParamController(0, shared.Get());
    object->SetParamController(shared.Get(), 1);
    object->MoveKeys(2.5);
    // Moving once per parameter would add 2.5 twice and give 6 and 9.
    EXPECT_EQ(shared->m_keyTimes, (std::vector<double>{3.5, 6.5}));
}

TEST_F(EvaluateTest, CaptureValuesKeysDifferencesOrShiftsTheAnimation)
{
    CRefPtr<CTestAnimatable> object = Object();
    CRefPtr<CRecorder> owner = Make<CRecorder>();
    owner->AddReference(object.Get(), 0);
    CRefPtr<CTestFloatController> a = Float(1.0f);
    CRefPtr<CTestFloatController> b = Float(5.0f);
    object->AttachParamController(0, a.Get());
    object->AttachParamController(1, b.Get());
    object->m_fA = 1.0f;  // equal to a's value at 0
    object->m_fB = 7.0f;
    // With true a key is set only where the property differs from the controller: A is 1 on both
    // sides and is skipped, while B holds 7 against 5 and gets a key of 7.
    object->CaptureValues(0.0, true);
    EXPECT_TRUE(a->m_sets.empty());
    ASSERT_EQ(b->m_sets.size(), 1u);
    EXPECT_EQ(b->m_sets[0].second, 7.0f);
    EXPECT_FALSE(IsCapturing());

    object->CaptureValues(0.0, false);
    // With false the difference is applied to the whole animation, 0 for A and 7 - 5 = 2 for B.
    // The key set above is only logged by the test controller, so B still evaluates to 5.
    EXPECT_EQ(a->m_deltas, std::vector<float>{0.0f});
    EXPECT_EQ(b->m_deltas, std::vector<float>{2.0f});
    EXPECT_EQ(owner->Messages().back(), kRefMessageChanged);
}

TEST_F(EvaluateTest, CaptureFlagIsClearedWhenAControllerThrows)
{
    CRefPtr<CTestAnimatable> object = Object();
    CRefPtr<CTestFloatController> failing = Float(0.0f);
    // Throws in the middle of the capture, so the flag has to be cleared while the exception
    // passes through.
    failing->m_value = [](double) -> float { throw std::runtime_error("no value"); };
    object->AttachParamController(0, failing.Get());
    EXPECT_THROW(object->CaptureValues(0.0, true), std::runtime_error);
    EXPECT_FALSE(IsCapturing());

    // Scenes still evaluate afterwards.
    CRefPtr<CScene> scene = Make<CScene>();
    CRefPtr<CSubScene> subScene = Make<CSubScene>();
    scene->AddSubScene(subScene.Get());
    CRefPtr<CTestAnimatable> shown = Object();
    shown->AttachParamController(0, Float(1.0f).Get());
    subScene->AddObject(shown.Get());
    scene->SetTime(2.0);
    // The controller gives 1 plus its time, so 11 means that the object was evaluated at time 10,
    // not at the scene's 2.
    EXPECT_EQ(shown->m_fA, 11.0f);
}

TEST_F(EvaluateTest, DynamicCastsFollowTheClassTree)
{
    CRefPtr<CScene> scene = Make<CScene>();
    CRefPtr<CVector2Controller> vector = Make<CVector2Controller>();
    // The scene is first viewed as CAnimatable, the common base, so that the cast has to find out
    // the real class.
    EXPECT_EQ(Engine::DynamicCast<CController>(static_cast<CAnimatable*>(scene.Get())), nullptr);
    CAnimatable* pVector = vector.Get();
    // Compared as plain addresses, because the two pointers have different types.
    EXPECT_EQ(static_cast<void*>(Engine::DynamicCast<CController>(pVector)), static_cast<void*>(vector.Get()));
}

}  // namespace
