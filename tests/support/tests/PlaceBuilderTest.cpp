/*
 * Round trip of a place: the builder describes layers, a group, a spline and sub-scenes, turns
 * them into bytes, and the engine's place file loads those bytes from memory. The checks then read
 * the loaded objects and never the builder, so an error in either writing or loading shows up.
 */
#include "tests/support/PlaceBuilder.h"

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/scene/Scene.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The builder's layers, groups, splines and sub-scenes come back from the place file it writes.
TEST(PlaceBuilderTest, NamedLayersGroupsSplinesAndSubScenesSurviveTheFile)
{
    TestSupport::CPlaceBuilder place;
    place.Layer("bg").Object("door").Sprite(0).At(10.0f, 20.0f).Size(40.0f, 80.0f).String("class", "CPuzzleButton");
    // The door is object 0 of "bg" and the chest object 1, the number the lid names as its group.
    place.Group("chest").At(5.0f, 5.0f).Object("lid").Sprite(0).InGroup(1);
    place.Layer("paths").Spline("path", {{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 50.0f}}, true);
    place.SubScene("main", 2.5).SubScene("open", 1.0);
    const std::vector<uint8_t> bytes = place.Bytes();

    Engine::CRefPtr<PlaceSDK::CPlaceFile> pFile(new PlaceSDK::CPlaceFile("test.place"));
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive archive(&file, false);
    pFile->Load(archive, true, false);

    // Two layers were named, yet three come back: "bg" is at 1 and "paths" at 2, after one at
    // index 0. The ASSERT checks stop the test before a later line uses a missing item.
    ASSERT_EQ(pFile->GetLayerCount(), 3);
    EXPECT_STREQ(pFile->GetLayer(1)->GetName().CStr(), "bg");
    EXPECT_STREQ(pFile->GetLayer(2)->GetName().CStr(), "paths");
    const PlaceSDK::CPlaceLayer& bg = *pFile->GetLayer(1);
    // Door and chest only: the lid counts as the chest's child, not as an object of the layer.
    ASSERT_EQ(bg.GetObjectCount(), 2);
    EXPECT_FLOAT_EQ(bg.GetObject(0)->GetTransform().size.y, 80.0f);
    auto* pGroup = Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(bg.GetObject(1));
    ASSERT_NE(pGroup, nullptr);
    ASSERT_EQ(pGroup->GetChildCount(), 1);
    EXPECT_NE(pGroup->FindChild("lid"), nullptr);
    auto* pSpline = Engine::DynamicCast<PlaceSDK::CPlaceSplineObject>(pFile->GetLayer(2)->GetObject(0));
    ASSERT_NE(pSpline, nullptr);
    // Closing the spline sets a flag and adds no fourth key.
    EXPECT_EQ(pSpline->GetSpline().GetKeyCount(), 3);
    EXPECT_TRUE(pSpline->GetSpline().IsClosed());
    Engine::Scene::CScene* pScene = pFile->GetScene();
    ASSERT_EQ(pScene->GetNumSubScenes(), 2);
    EXPECT_STREQ(pScene->GetSubScene(0)->GetName().CStr(), "main");
    EXPECT_DOUBLE_EQ(pScene->GetSubScene(0)->GetLength(), 2.5);
    EXPECT_STREQ(pScene->GetSubScene(1)->GetName().CStr(), "open");
}

}  // namespace
