#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/reflection/Holders.h"
#include "engine/scene/tests/SceneTestClasses.h"
#include "tests/support/ErrorOf.h"

namespace {

using namespace SceneTest;
using namespace Engine::Scene;
using Engine::CRefPtr;
using Engine::CString;
using Engine::Reflection::Box;
using Engine::Reflection::CValue;
using TestSupport::ErrorOf;

TEST(SceneTimeTest, MapTimeWrapsByMode)
{
    struct CCase {
        double dStart;
        double dEnd;
        std::uint32_t nMode;
        bool bNoLoop;
        double dTime;
        double dExpected;
    };
    const CCase cases[] = {
        {0, 50, 0, false, 60, 10},   {0, 50, 0, false, -10, -10}, {0, 50, 2, false, 60, 40},
        {0, 50, 2, false, 110, 10},  {0, 50, 1, true, 60, 2147483392.0 - 60}, {0, 50, 1, false, 60, 40},
        {10, 50, 0, false, 0, 10},   {20, 20, 0, false, 5, 25},   {0, 50, 7, false, 60, 10},
        {0, 50, 0, true, 60, 60},    {0, 50, 0, false, 5e15 + 10, 10},
    };
    for (const CCase& c : cases) {
        CSceneTime time;
        time.dStart = c.dStart;
        time.dEnd = c.dEnd;
        time.nMode = c.nMode;
        time.bNoLoop = c.bNoLoop;
        EXPECT_DOUBLE_EQ(time.MapTime(c.dTime), c.dExpected)
            << "[" << c.dStart << ", " << c.dEnd << "] mode " << c.nMode << " at " << c.dTime;
    }
}

class SceneTest : public CSceneFixture {
protected:
    CRefPtr<CTestAnimatable> Object()
    {
        CRefPtr<CTestAnimatable> object = Make<CTestAnimatable>();
        CValue target;
        object->SetTarget(Box<CTestAnimatable*>(target, object.Get()));
        CRefPtr<CTestFloatController> controller = Make<CTestFloatController>();
        controller->m_value = [](double dTime) { return static_cast<float>(dTime); };
        object->AttachParamController(0, controller.Get());
        return object;
    }
};

TEST_F(SceneTest, DefaultsAndNames)
{
    CRefPtr<CScene> scene = Make<CScene>();
    CRefPtr<CSubScene> subScene = Make<CSubScene>();
    EXPECT_STREQ(scene->GetName().CStr(), "Default Scene");
    EXPECT_STREQ(subScene->GetSceneName(), "SubScene1");
    EXPECT_EQ(scene->GetTime().fScale, 5.0f);
    EXPECT_EQ(scene->GetTime().dEnd, 50.0);
    EXPECT_TRUE(subScene->IsActive());
    EXPECT_EQ(subScene->GetLength(), 10.0);
    subScene->SetSceneName("");
    EXPECT_EQ(subScene->GetSceneName(), nullptr);
    scene->AddSubScene(subScene.Get());
    EXPECT_TRUE(scene->GetSubAnimName(0).IsEmpty());
    EXPECT_EQ(subScene->GetScene(), scene.Get());
}

TEST_F(SceneTest, SubSceneDurationIsItsLengthOverTheTimeRate)
{
    CRefPtr<CScene> scene = Make<CScene>();
    CRefPtr<CSubScene> subScene = Make<CSubScene>();
    subScene->SetLength(4.0);
    scene->AddSubScene(subScene.Get());
    EXPECT_DOUBLE_EQ(scene->GetSubSceneDuration(*subScene), 0.8);
    scene->GetTime().fScale = 2.0f;
    EXPECT_DOUBLE_EQ(scene->GetSubSceneDuration(*subScene), 2.0);
    scene->GetTime().fScale = 0.5f;
    EXPECT_DOUBLE_EQ(scene->GetSubSceneDuration(*subScene), 8.0);
}

TEST_F(SceneTest, IntervalsAreFoundIgnoringCase)
{
    CRefPtr<CSubScene> subScene = Make<CSubScene>();
    subScene->GetIntervals().push_back({CString("intro"), 1.0, 2.0, true});
    subScene->GetIntervals().push_back({CString(), 3.0, 4.0, false});
    subScene->GetIntervals().push_back({CString(), 5.0, 6.0, false});
    const CSceneInterval intro = subScene->GetInterval("Intro");
    EXPECT_STREQ(intro.name.CStr(), "intro");
    EXPECT_EQ(intro.dEnd, 2.0);
    EXPECT_TRUE(intro.bFlag);
    EXPECT_EQ(subScene->GetInterval(nullptr).dStart, 3.0);
    EXPECT_EQ(ErrorOf([&] { subScene->GetInterval("Outro"); }),
              "Can't find interval by name 'Outro' in subscene 'SubScene1'");
    subScene->GetIntervals().resize(1);
    EXPECT_EQ(ErrorOf([&] { subScene->GetInterval(nullptr); }),
              "Can't find interval by name '' in subscene 'SubScene1'");
}

TEST_F(SceneTest, EvaluateSubScenesSkipsInactiveOnesAndSetTimeDoesNot)
{
    CRefPtr<CScene> scene = Make<CScene>();
    CRefPtr<CSubScene> active = Make<CSubScene>();
    CRefPtr<CSubScene> inactive = Make<CSubScene>();
    inactive->SetActive(false);
    scene->AddSubScene(active.Get());
    scene->AddSubScene(inactive.Get());
    CRefPtr<CTestAnimatable> first = Object();
    CRefPtr<CTestAnimatable> second = Object();
    active->AddObject(first.Get());
    inactive->AddObject(second.Get());

    scene->EvaluateSubScenes(7.0, -1);
    EXPECT_EQ(first->m_fA, 7.0f);
    EXPECT_EQ(second->m_fA, 0.0f);
    scene->EvaluateSubScenes(8.0, 1);
    EXPECT_EQ(first->m_fA, 7.0f);
    EXPECT_EQ(second->m_fA, 0.0f);

    scene->SetTime(12.0);  // 60 time units, wrapped to 10
    EXPECT_EQ(scene->GetTime().dTime, 12.0);
    EXPECT_EQ(scene->GetTime().dMappedTime, 10.0);
    EXPECT_EQ(first->m_fA, 10.0f);
    EXPECT_EQ(second->m_fA, 10.0f);
}

TEST_F(SceneTest, ObjectsAreListedOnceAndRemovedByIndex)
{
    CRefPtr<CSubScene> subScene = Make<CSubScene>();
    CRefPtr<CRecorder> object = Make<CRecorder>();
    CRefPtr<CRecorder> owner = Make<CRecorder>();
    owner->AddReference(object.Get(), 0);
    subScene->AddObject(object.Get());
    subScene->AddObject(object.Get());
    EXPECT_EQ(subScene->GetNumSubAnims(), 1);
    EXPECT_EQ(subScene->FindObject(object.Get()), 0);
    EXPECT_EQ(owner->Messages(), std::vector<int>{kRefMessageAddedToScene});

    subScene->DeleteParamController(5);
    subScene->DeleteParamController(-1);
    subScene->SetParamController(nullptr, 3);
    EXPECT_EQ(subScene->GetNumSubAnims(), 1);
    subScene->DeleteParamController(0);
    EXPECT_EQ(subScene->GetNumSubAnims(), 0);
    EXPECT_EQ(object->GetNumDependents(), 0);
}

TEST_F(SceneTest, AChangedObjectIsShownAtTheMappedTime)
{
    CRefPtr<CScene> scene = Make<CScene>();
    CRefPtr<CSubScene> subScene = Make<CSubScene>();
    scene->AddSubScene(subScene.Get());
    CRefPtr<CTestAnimatable> object = Object();
    subScene->AddObject(object.Get());
    scene->SetTime(3.0);  // mapped 15
    object->m_fA = 0.0f;
    CRefPtr<CTestFloatController> controller =
        CRefPtr<CTestFloatController>(static_cast<CTestFloatController*>(object->GetParamController(0).Get()));
    controller->Changed();
    EXPECT_EQ(object->m_fA, 15.0f);
    EXPECT_FALSE(IsCapturing());
}

TEST_F(SceneTest, RemovingASubSceneDetachesIt)
{
    CRefPtr<CScene> scene = Make<CScene>();
    CRefPtr<CSubScene> subScene = Make<CSubScene>();
    scene->AddSubScene(subScene.Get());
    scene->AddSubScene(Make<CSubScene>().Get());
    scene->DeleteParamController(0);
    EXPECT_EQ(scene->GetNumSubScenes(), 1);
    EXPECT_EQ(subScene->GetNumDependents(), 0);
    scene->DeleteParamController(1);
    EXPECT_EQ(scene->GetNumSubScenes(), 1);
}

TEST_F(SceneTest, CurveTimeIsTheLastCurvesValue)
{
    CRefPtr<CEaseCurveList> list = Make<CEaseCurveList>();
    double dOut = 0.0;
    list->GetCurveTime(dOut, 4.0);
    EXPECT_EQ(dOut, 4.0);
    CRefPtr<CTestFloatController> first = Make<CTestFloatController>();
    first->m_value = [](double dTime) { return static_cast<float>(dTime * 2.0); };
    CRefPtr<CTestFloatController> second = Make<CTestFloatController>();
    second->m_value = [](double dTime) { return static_cast<float>(dTime + 1.0); };
    list->AddCurve(first.Get());
    list->AddCurve(second.Get());
    list->GetCurveTime(dOut, 4.0);
    EXPECT_EQ(dOut, 5.0);
    EXPECT_STREQ(list->GetName().CStr(), "EaseCurveList");
    EXPECT_STREQ(Make<CMultCurveList>()->GetName().CStr(), "MultCurveList");

    list->DeleteParamController(0);
    EXPECT_EQ(list->GetNumSubAnims(), 1);
    EXPECT_EQ(first->GetNumDependents(), 0);
    list->DeleteParamController(3);
    EXPECT_EQ(list->GetNumSubAnims(), 1);
}

}  // namespace
