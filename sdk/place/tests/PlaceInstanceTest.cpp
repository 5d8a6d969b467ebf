/*
 * Checks the handles that a place file pairs with its objects and layers: which handle class each
 * object type gets, that handle and object are freed together, and that properties, transforms and
 * lookups made through a handle reach what lies behind it. Each test builds its own CTestPlace and
 * works on its file, document and layer. Creation and destruction are judged by the live count of
 * the file's arena, lookups by comparing the addresses they return.
 */
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/tests/PlaceTestPlace.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using namespace PlaceSDK;
using PlaceTests::CTestPlace;
using TestSupport::ErrorOf;

TEST(PlaceInstanceTest, EveryObjectGetsTheHandleOfItsKindPointingBack)
{
    CTestPlace place;
    struct SCase {
        uint32_t nType;
        // A reference, because std::type_info cannot be copied; the objects typeid names live
        // until the program ends.
        const std::type_info& handle;
    };
    const SCase cases[] = {
        {CPlaceObject::TYPE_SPRITE, typeid(CPlaceSpriteInstance)},
        {CPlaceObject::TYPE_SPLINE, typeid(CPlaceObjectInstance)},
        {CPlaceObject::TYPE_GROUP, typeid(CPlaceObjectInstance)},
        {CPlaceObject::TYPE_POINT, typeid(CPlaceObjectInstance)},
        {CPlaceObject::TYPE_EMITTER, typeid(CPlaceEmitterInstance)},
        {CPlaceObject::TYPE_CAMERA, typeid(CPlaceObjectInstance)},
        {CPlaceObject::TYPE_MESH, typeid(CPlaceMeshInstance)},
    };
    for (const SCase& c : cases) {
        CPlaceObject* pObject = place.Add(c.nType);
        ASSERT_NE(pObject->GetInstance(), nullptr) << c.nType;
        // The comparison is exact, so a handle of a derived class would fail too. The null check
        // must come first, since typeid of a dereferenced null pointer throws std::bad_typeid.
        EXPECT_EQ(typeid(*pObject->GetInstance()), c.handle) << c.nType;
        EXPECT_EQ(&pObject->GetInstance()->GetObject(), pObject);
        EXPECT_EQ(pObject->GetInstance()->GetPlaceFile(), &place.File());
    }
    ASSERT_NE(place.Layer()->GetInstance(), nullptr);
    EXPECT_EQ(place.Layer()->GetInstance()->GetLayer(), place.Layer());
}

TEST(PlaceInstanceTest, DestroyingThroughTheFactoryFreesHandleAndObject)
{
    CTestPlace place;
    // Later counts are taken relative to this one, so whatever the place itself holds does not
    // matter.
    const int32_t nStart = place.File().GetArenaLiveCount();
    CPlaceLayer* pLayer = place.File().CreateLayer(place.Document());
    // One layer costs two live allocations, the layer and its handle, and DestroyLayer() must give
    // back both.
    EXPECT_EQ(place.File().GetArenaLiveCount(), nStart + 2);
    place.File().DestroyLayer(pLayer);
    EXPECT_EQ(place.File().GetArenaLiveCount(), nStart);

    auto* pMesh = place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH, "m");
    place.File().DestroyObject(pMesh);
    EXPECT_EQ(place.File().GetArenaLiveCount(), nStart);
    EXPECT_EQ(place.File().FindObject("m"), nullptr);
}

TEST(PlaceInstanceTest, HandlesGivePropertiesAndTransforms)
{
    CTestPlace place;
    CPlaceObject* pParent = place.Add(CPlaceObject::TYPE_POINT, "parent");
    pParent->GetTransform().position = {100.0f, 50.0f, 0.0f};
    CPlaceObject* pChild = place.Add(CPlaceObject::TYPE_POINT, "child");
    CPlaceTransform& t = pChild->GetTransform();
    t.size = {10.0f, 20.0f, 0.0f};
    t.position = {5.0f, 6.0f, 0.0f};
    t.pivot = {0.0f, 0.0f, 0.0f};
    t.scale = {2.0f, 3.0f, 1.0f};
    CPlaceObject::SetTransformParent(pParent, pChild, true);
    pChild->SetIntProperty("door", 4);
    place.Layer()->SetName("Front");

    // Stored as "child" and found as "CHILD": the lookup ignores case, as does GetLayer() below
    // with "front" for "Front".
    CPlaceObjectInstance* pHandle = place.File().FindObject("CHILD");
    ASSERT_EQ(pHandle, pChild->GetInstance());
    EXPECT_EQ(&pHandle->GetCustomProperties(), &pChild->GetCustomProperties());
    // The unit square: x over the scaled width from the position; the world form adds the parent's offset.
    const Engine::Geometry::CMatrix23 local = pHandle->GetLocal2DTransform();
    // Size times scale: 10 x 2 = 20 across and 20 x 3 = 60 down. With the pivot at zero, the
    // translation is the position itself.
    EXPECT_FLOAT_EQ(local.a, 20.0f);
    EXPECT_FLOAT_EQ(local.d, 60.0f);
    EXPECT_FLOAT_EQ(local.tx, 5.0f);
    EXPECT_FLOAT_EQ(local.ty, 6.0f);
    const Engine::Geometry::CMatrix23 world = pHandle->GetWorld2DTransform();
    // Parent position plus child position: 100 + 5 = 105 and 50 + 6 = 56.
    EXPECT_FLOAT_EQ(world.tx, 105.0f);
    EXPECT_FLOAT_EQ(world.ty, 56.0f);

    CPlaceLayerInstance* pLayer = place.File().GetLayer("front");
    EXPECT_EQ(&pLayer->GetCustomProperties(), &place.Layer()->GetCustomProperties());
    EXPECT_EQ(pLayer->GetLocal2DTransform(), Engine::Geometry::CMatrix23::Identity());
    EXPECT_EQ(pLayer->GetObjectByName("parent"), pParent->GetInstance());
    EXPECT_EQ(pLayer->GetPlaceFile().Get(), &place.File());
    TestSupport::CLogCapture log;
    EXPECT_EQ(ErrorOf([&] { pLayer->GetObjectByName(Engine::CString()); }),
              "Can't find object '' in place layer 'Front' in place file ''");

    // The walk of a layer's handle covers that layer only.
    CPlaceLayer* pOther = place.File().CreateLayer(place.Document());
    place.File().AddLayer(place.Document(), pOther, -1);
    CPlaceObject* pElsewhere = PlaceSDK::CPlaceDocument::CreateObjectByType(place.Document(), CPlaceObject::TYPE_POINT);
    pOther->AddObject(pElsewhere);
    // The iterator starts before the first object, so Next() has to succeed before GetCurrent() is
    // read. The two points in the first layer must not turn up here.
    CPlaceObjectIterator it = pOther->GetInstance()->BeginObjects();
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.GetCurrent(), pElsewhere);
    EXPECT_FALSE(it.Next());
}

}  // namespace
