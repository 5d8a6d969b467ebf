/*
 * Checks the functions that answer questions about place objects, such as their rectangles, custom
 * properties, hidden state, world transforms, sub-scenes and sprite frames, along with the few
 * that set a frame. Each test builds its own small place in memory, either with the chained calls
 * of CPlaceBuilder or with CTestPlace, sets the fields that matter directly, and compares the
 * answers with numbers worked out by hand. Failing calls run inside ErrorOf, which hands back the
 * message so that the test can compare its text.
 */
#include "sdk/place/PlaceQueries.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/scene/ArenaAllocator.h"
#include "engine/scene/Scene.h"
#include "sdk/place/tests/PlaceTestPlace.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace PlaceSDK;
using Engine::CString;
using Engine::Geometry::CIntRect;
using PlaceTests::CTestPlace;
using TestSupport::CPlaceBuilder;
using TestSupport::ErrorOf;

TEST(PlaceQueriesTest, ScreenRectanglesRoundEdgesAndKeepTheRoundedWidth)
{
    struct SCase {
        float x, width, scale, pivot;
        CIntRect rect;
        int32_t nCenterX;
    };
    // The left edge is rounded first and the scaled width is added to it: 10.5 rounds to 11, and
    // 11 + 3 gives 14. The centre is the whole-number midpoint of the rounded rectangle, with the
    // half dropped: (11 + 14) / 2 = 12.5 gives 12.
    const SCase cases[] = {
        {10.4f, 3.0f, 1.0f, 0.0f, {10, 0, 13, 4}, 11},
        {10.5f, 3.0f, 1.0f, 0.0f, {11, 0, 14, 4}, 12},
        {0.0f, 5.0f, 1.0f, 0.0f, {0, 0, 5, 4}, 2},
        // Centred: 10 - 2.5 rounds to 8, the width stays 5.
        {10.0f, 5.0f, 1.0f, 0.5f, {8, -2, 13, 2}, 10},
        {0.0f, 3.0f, 2.0f, 0.0f, {0, 0, 6, 4}, 3},
    };
    for (const SCase& c : cases) {
        CPlaceBuilder place;
        // The pivot value goes to both axes, so the centred case also moves up: 0 - 0.5 * 4 gives
        // a top of -2. Scale applies to the width only, and the height is 4 in every case.
        place.Object("o").At(c.x, 0.0f).Size(c.width, 4.0f).Scale(c.scale, 1.0f).Pivot(c.pivot, c.pivot);
        const CPlaceObject& object = *place.Last();
        EXPECT_EQ(PlaceObjectScreenRect(object), c.rect) << c.x << " " << c.width;
        EXPECT_EQ(ObjectCenterX(object), c.nCenterX) << c.x << " " << c.width;
        // The scaled size must agree with the rectangle: 3 wide at scale 2 is 6 in both.
        EXPECT_EQ(PlaceObjectScaledSize(object).right, c.rect.right - c.rect.left);
    }

    // The float forms are not rounded; transform parents and the angle do not count.
    CPlaceBuilder place;
    place.Object("parent").At(100.0f, 100.0f);
    place.Object("o").At(10.0f, 20.0f).Size(4.0f, 6.0f).Scale(2.0f, 1.0f).Pivot(0.25f, 0.5f).Parent(0);
    place.Last()->GetTransform().angle = 1.0f;
    // The scaled width is 4 * 2 = 8 and the pivot takes a quarter of it, so left is 10 - 2 = 8 and
    // right is 8 + 8 = 16. Vertically half of 6 goes above 20, which gives 17 to 23. Had the
    // parent counted, these would be shifted by 100.
    const Engine::Geometry::CRect r = ObjectScreenRect(place.Last()->GetTransform());
    EXPECT_FLOAT_EQ(r.left, 8.0f);
    EXPECT_FLOAT_EQ(r.top, 17.0f);
    EXPECT_FLOAT_EQ(r.right, 16.0f);
    EXPECT_FLOAT_EQ(r.bottom, 23.0f);
    // The centre is the middle of the rectangle, (8 + 16) / 2 = 12, and not the position 10,
    // because the pivot is off centre.
    EXPECT_FLOAT_EQ(ObjectCenter(*place.Last()).x, 12.0f);
    EXPECT_FLOAT_EQ(ObjectCenter(*place.Last()).y, 20.0f);
    EXPECT_EQ(ObjectCenterY(*place.Last()), 20);
}

TEST(PlaceQueriesTest, PropertiesOfEveryHolderAndTheirFailures)
{
    CPlaceBuilder place;
    place.Object("o").Int("count", 3).Float("alpha", 0.5f).String("text", "hi").Bool("on", true);
    CPlaceObjectInstance& object = *place.Last()->GetInstance();
    EXPECT_EQ(GetIntProperty(object, "count"), 3);
    EXPECT_FLOAT_EQ(GetFloatProperty(object, "alpha"), 0.5f);
    EXPECT_EQ(GetStringProperty(object, "text"), CString("hi"));
    EXPECT_TRUE(GetBoolProperty(object, "on"));
    EXPECT_TRUE(HasProperty(object, "on"));
    // Property names are case-sensitive, unlike the child names of groups tested further down.
    EXPECT_FALSE(HasProperty(object, "On"));
    EXPECT_EQ(ErrorOf([&] { GetIntProperty(object, "text"); }), "Unable to convert");
    EXPECT_EQ(ErrorOf([&] { GetFloatProperty(object, "missing"); }), "Can't find setting named 'missing'");
    // The int read asks the registry first, so even a name the holder lacks fails there.
    EXPECT_EQ(ErrorOf([&] { GetIntProperty(object, "missing"); }), "Can't find setting named 'missing'");

    // A layer and the file are holders too, with their own sets.
    place.Layer()->GetInstance()->GetCustomProperties().SetValue("depth", GetPropertyTypeInstance<float>(), {});
    // The property was set with an empty value, and a float read of it gives 0 instead of failing.
    EXPECT_FLOAT_EQ(GetFloatProperty(*place.Layer()->GetInstance(), "depth"), 0.0f);
    // A holder answers from its own set only, so what was set on the layer is unknown to the file
    // that contains it.
    EXPECT_FALSE(HasProperty(*place.File(), "depth"));
    EXPECT_EQ(ErrorOf([&] { GetBoolProperty(*place.File(), "depth"); }), "Can't find setting named 'depth'");
}

TEST(PlaceQueriesTest, NthControlPointFollowsNameOrder)
{
    CPlaceBuilder place;
    place.Object("o");
    CPlaceCustomProperties& properties = place.Last()->GetCustomProperties();
    // The names go in out of order, so a lookup that followed insertion would return b for index
    // 0.
    for (const char* sName : {"b", "a", "c"})
        properties.SetValue(sName, GetPropertyTypeInstance<Engine::Geometry::CVector2>(), {});
    // An int property whose name sorts between a and b. If the lookup counted it, index 1 would
    // return aa instead of b.
    properties.SetValue("aa", GetPropertyTypeInstance<int32_t>(), {});
    EXPECT_EQ(GetNthSettingNameOfKind4(properties, 0), CString("a"));
    EXPECT_EQ(GetNthSettingNameOfKind4(properties, 1), CString("b"));
    EXPECT_EQ(GetNthSettingNameOfKind4(properties, 2), CString("c"));
    // An index past the last control point gives an empty name and no error.
    EXPECT_TRUE(GetNthSettingNameOfKind4(properties, 3).IsEmpty());
}

TEST(PlaceQueriesTest, HiddenGroupsHideTheirChildrenAndGroupsFindChildren)
{
    CTestPlace place;
    auto* pOuter = place.Add<CPlaceGroupObject>(CPlaceObject::TYPE_GROUP, "outer");
    auto* pInner = place.Add<CPlaceGroupObject>(CPlaceObject::TYPE_GROUP, "inner");
    CPlaceObject* pLeaf = place.Add(CPlaceObject::TYPE_POINT, "Leaf");
    place.File().MoveToGroup(*pOuter, pInner, -1);
    place.File().MoveToGroup(*pInner, pLeaf, -1);
    EXPECT_FALSE(IsHiddenInChain(*pLeaf));
    // Only the outermost group gets the flag. The leaf sits two levels below it, so the check has
    // to climb the whole chain and not just look at the direct parent.
    pOuter->SetFlag(CPlaceObject::FLAG_HIDDEN, true);
    EXPECT_TRUE(IsHiddenInChain(*pLeaf));
    EXPECT_TRUE(IsHiddenInChain(*pInner));
    // Child names are compared without regard to case: the child is called Leaf. GetChild and
    // FindChild differ only when nothing matches, where the first throws and the second returns
    // null.
    EXPECT_EQ(pInner->GetChild("leaf"), pLeaf);
    EXPECT_EQ(pInner->FindChild("LEAF"), pLeaf);
    EXPECT_EQ(pInner->FindChild("x"), nullptr);
    EXPECT_EQ(ErrorOf([&] { pInner->GetChild("x"); }), "Can't find child 'x' in place group object");
}

TEST(PlaceQueriesTest, WorldBoundsPivotAndTransforms)
{
    CTestPlace place;
    CPlaceObject* pObject = place.Add(CPlaceObject::TYPE_POINT, "o");
    CPlaceTransform& t = pObject->GetTransform();
    t.size = {10.0f, 20.0f, 0.0f};
    t.position = {100.0f, 50.0f, 0.0f};
    t.pivot = {0.5f, 0.5f, 0.0f};
    t.angle = std::numbers::pi_v<float> / 2.0f;
    // A quarter turn about the centre: 20 wide and 10 high around (100, 50).
    const Engine::Geometry::CRect bounds = GetWorldBounds(*pObject);
    EXPECT_NEAR(bounds.left, 90.0f, 1e-3f);
    EXPECT_NEAR(bounds.right, 110.0f, 1e-3f);
    EXPECT_NEAR(bounds.top, 45.0f, 1e-3f);
    EXPECT_NEAR(bounds.bottom, 55.0f, 1e-3f);
    EXPECT_NEAR(GetWorldPivot(*pObject).x, 100.0f, 1e-3f);
    EXPECT_NEAR(GetWorldPivot(*pObject).y, 50.0f, 1e-3f);

    t.angle = 0.0f;
    t.scale = {2.0f, 3.0f, 1.0f};
    // With the angle back at 0 the linear part holds nothing but the scale, so a and d are the two
    // factors themselves.
    const Engine::Geometry::CMatrix23 m = Get2DTransform(*pObject);
    EXPECT_FLOAT_EQ(m.a, 2.0f);
    EXPECT_FLOAT_EQ(m.d, 3.0f);
    // The pivot offset is scaled twice: once into the size, once by the linear part.
    EXPECT_FLOAT_EQ(m.tx, 100.0f - 2.0f * (2.0f * 10.0f * 0.5f));
    // In numbers: 3 * 20 * 0.5 = 30 is the scaled pivot offset, the linear part makes it 90, and
    // 50 - 90 = -40. The same steps for x give 100 - 20 = 80.
    EXPECT_FLOAT_EQ(m.ty, 50.0f - 3.0f * (3.0f * 20.0f * 0.5f));

    // A unit-square mask hit-tests in place space.
    t.scale = {1.0f, 1.0f, 1.0f};
    Engine::Geometry::CSpline& mask = pObject->EnsureMask();
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}) {
        Engine::Geometry::CSpline::CKeyPoint key;
        // Both handles lie on the key itself, so the outline between keys is straight and the mask
        // is a true square.
        key.position = key.inHandle = key.outHandle = {x, y, 0.0f};
        mask.AddKey(key);
    }
    Engine::Geometry::CPolyline polyline;
    Engine::Geometry::CSpline region;
    // The object covers 95 to 105 across and 40 to 60 down, since its size is 10 by 20 about (100,
    // 50). The first point is its middle, and x = 80 lies outside.
    EXPECT_TRUE(HitTestRegion(polyline, *pObject, {100.0f, 50.0f}, region, 0.5f));
    EXPECT_FALSE(HitTestRegion(polyline, *pObject, {80.0f, 50.0f}, region, 0.5f));
    // The call also leaves the mask in place space in region: the third key, (1, 1) in the mask,
    // lands at x = 100 - 5 + 10 = 105.
    EXPECT_NEAR(region.GetKeys()[2].position.x, 105.0f, 1e-3f);
}

TEST(PlaceQueriesTest, SubScenesAreFoundByExactName)
{
    CTestPlace place;
    Engine::Scene::CScene& scene = *place.File().GetScene();
    Engine::Scene::CObjectArena& arena = place.File().GetSceneHolder().GetArena();
    Engine::Scene::CArenaAllocator allocator(&arena);
    for (const char* sName : {"Intro", "intro", ""}) {
        // The sub-scene is constructed in memory of the holder's own arena, and its creation
        // parameters name that same arena.
        auto* pSubScene = new (allocator.Allocate(sizeof(Engine::Scene::CSubScene)))
            Engine::Scene::CSubScene(Engine::Scene::CCreationParams{&arena, nullptr});
        pSubScene->SetSceneName(sName);
        scene.AddSubScene(pSubScene);
    }
    EXPECT_EQ(FindSubScene(scene, "intro").Get(), scene.GetSubScene(1));
    // A null name is accepted and finds the sub-scene added last.
    EXPECT_EQ(FindSubScene(scene, nullptr).Get(), scene.GetSubScene(2));
    EXPECT_EQ(FindSubScene(scene, "INTRO"), nullptr);
}

TEST(PlaceQueriesTest, FrameSizesFollowTheCurrentFrameAndTheSpritesScale)
{
    Engine::Graphics::SprFile::CAnimSprite sprite(nullptr);
    for (int32_t nWidth : {101, 40}) {
        sprite.m_Frames.emplace_back(&sprite);
        sprite.m_Frames.back().m_Width = nWidth;
        sprite.m_Frames.back().m_Height = nWidth / 2;
    }
    Engine::Graphics::CSpriteInstance instance(nullptr, &sprite, nullptr);
    CTestPlace place;
    auto* pObject = place.Add<CPlaceSpriteObject>(CPlaceObject::TYPE_SPRITE, "s");
    pObject->SetSpriteInstance(&instance);
    CPlaceObjectInstance& handle = *pObject->GetInstance();

    instance.m_Item.m_nFrame = -1;
    // The instance stands at frame -1 and -1 is also passed in, yet the answer is the width of the
    // first record.
    EXPECT_EQ(GetFrameWidth(handle, -1), 101.0f);
    EXPECT_EQ(GetFrameWidth(handle, 1), 40.0f);
    // Past the records: the last one.
    EXPECT_EQ(GetFrameWidth(handle, 9), 40.0f);
    sprite.m_Scale = 512;
    sprite.m_ScaleReciprocal = 128;
    // With these two values the sizes come out halved: 101 gives 50.5, which rounds to 51, and the
    // height 50 gives 25.
    EXPECT_EQ(GetFrameWidth(handle, 0), 51.0f);
    EXPECT_EQ(GetFrameHeight(handle), 25.0f);

    SetLastFrameIndex(handle);
    // There are two frames, so the last index is 1. The clamped setter keeps to the same range,
    // turning -5 into 0 and 7 into 1.
    EXPECT_EQ(instance.m_Item.m_nFrame, 1);
    SetFrameClamped(handle, -5);
    EXPECT_EQ(instance.m_Item.m_nFrame, 0);
    SetFrameClamped(handle, 7);
    EXPECT_EQ(pObject->GetFrame(), 1);
    // The instance is a local of this test, so the object drops its pointer to it before either
    // one goes away.
    pObject->SetSpriteInstance(nullptr);
}

}  // namespace
