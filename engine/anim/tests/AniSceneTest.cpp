// Scenes of whole place files: wrappers animated by a scene, the scene written with its place, read back and played.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AniPlaceObjects.h"
#include "engine/scene/FloatControllers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneSerialize.h"
#include "engine/scene/ValueControllers.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/tests/MeshModifierFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlaceBuilder.h"

namespace {

using Engine::CColor;
using Engine::CRefPtr;
using Engine::Scene::CAnimatable;
using Engine::Scene::CObjectArena;
using Engine::Scene::CSubScene;
using PlaceSDK::CPlaceFile;
using PlaceSDK::CPlaceObject;

// A new object of class T in the arena; nobody owns it yet.
template <class T>
T* Create(CObjectArena& arena)
{
    return static_cast<T*>(
        Engine::Scene::CreateObjectOfType(Engine::Reflection::DescriptorOf<T>(), {&arena, nullptr}));
}

// A place of one layer holding one point object named "lamp".
CRefPtr<CPlaceFile> LampPlace(CPlaceObject*& pLamp)
{
    CRefPtr<CPlaceFile> file(new CPlaceFile());
    PlaceSDK::CPlaceLayer* pLayer = file->CreateLayer(file->GetDocument());
    file->AddLayer(file->GetDocument(), pLayer, -1);
    pLamp = PlaceSDK::CPlaceDocument::CreateObjectByType(file->GetDocument(), CPlaceObject::TYPE_POINT);
    pLamp->SetName("lamp");
    pLayer->AddObject(pLamp);
    return file;
}

// The colour the place shows at each time as its scene plays.
std::vector<CColor> Played(CPlaceFile& file, const CPlaceObject& lamp, const std::vector<double>& times)
{
    std::vector<CColor> colors;
    for (double dTime : times) {
        file.GetScene()->SetTime(dTime);
        colors.push_back(lamp.GetColor());
    }
    return colors;
}

// Every colour animation is a colour controller whose channels are keyed controllers.
TEST(AniSceneTest, AnimatedColourPlaysTheSameAfterThePlaceIsWrittenAndRead)
{
    CPlaceObject* pLamp = nullptr;
    CRefPtr<CPlaceFile> source = LampPlace(pLamp);
    CObjectArena& arena = source->GetSceneHolder().GetArena();
    CRefPtr<CAnimatable> wrapper(pLamp->EnsureAnimObject(&arena).Get());
    ASSERT_NE(wrapper.Get(), nullptr);
    CRefPtr<Engine::Scene::CRGBAController> color(Create<Engine::Scene::CRGBAController>(arena));
    for (int i = 0; i < 4; ++i) {
        CRefPtr<Engine::Scene::CLinearFloatCtrl> channel(Create<Engine::Scene::CLinearFloatCtrl>(arena));
        channel->RemoveKeys(0);
        Engine::Scene::CFloatKey key;
        key.fValue = 10.0f * static_cast<float>(i);
        channel->AddKeyRecord(key);
        key.dTime = 4.0;
        key.fValue = 100.0f - 20.0f * static_cast<float>(i);
        channel->AddKeyRecord(key);
        color->AttachParamController(i, channel.Get());
    }
    const int nColor = wrapper->FindParamIndex("Color");
    ASSERT_GE(nColor, 0);
    wrapper->AttachParamController(nColor, color.Get());
    CRefPtr<CSubScene> sub(Create<CSubScene>(arena));
    sub->SetSceneName("Glow");
    sub->AddObject(wrapper.Get());
    source->GetScene()->AddSubScene(sub.Get());
    const std::vector<double> times = {0.5, 1.75, 3.5};
    const std::vector<CColor> expected = Played(*source, *pLamp, times);
    ASSERT_NE(expected[0].r, expected[2].r);

    CRefPtr<CPlaceFile> read = PlaceTests::LoadPlace(TestSupport::WritePlaceBytes(source->GetDocument(), *source->GetScene()));
    PlaceSDK::CPlaceObjectInstance* pReadLamp = read->FindObject("lamp");
    ASSERT_NE(pReadLamp, nullptr);
    const std::vector<CColor> played = Played(*read, pReadLamp->GetObject(), times);
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(played[i].r, expected[i].r) << times[i];
        EXPECT_EQ(played[i].g, expected[i].g) << times[i];
        EXPECT_EQ(played[i].b, expected[i].b) << times[i];
        EXPECT_EQ(played[i].a, expected[i].a) << times[i];
    }
}

// The file owns the arena its sub-scenes live in: an interval lets its sub-scene go before its file.
TEST(AniSceneTest, SceneIntervalLetsItsSubSceneGoBeforeItsFile)
{
    TestSupport::CLogCapture log;
    {
        PlaceSDK::CSceneIntervalRef interval;
        CRefPtr<CPlaceFile> file(new CPlaceFile());
        CRefPtr<CSubScene> sub(Create<CSubScene>(file->GetSceneHolder().GetArena()));
        file->GetScene()->AddSubScene(sub.Get());
        interval.m_pSubScene = sub;
        interval.m_pFile = file;
        sub.Reset();
        file.Reset();
    }
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("Scene arena"), std::string::npos) << line;
}

}  // namespace
