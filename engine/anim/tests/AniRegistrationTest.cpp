/*
 * Checks the animation wrapper classes from two sides: what the reflection registry says of them,
 * and how wrappers behave while a place object holds them. The registration tests look types up by
 * name, compare bases, constructors and property order, then use those same records to set a value
 * and to construct an object. The life tests make wrappers through CAniPlace, which supplies both
 * the place and the arena, and follow reference counts, release and key scaling. Property order
 * links the two, because a wrapper's parameter indices come from the registered order of its base
 * followed by its own class.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/tests/AniTestPlace.h"
#include "engine/reflection/Registrar.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "tests/support/ErrorOf.h"

namespace {

using namespace AniTests;
using Engine::CRefPtr;
using Engine::CString;
using Engine::Reflection::CProperty;
using Engine::Reflection::CType;
using Engine::Reflection::Registry;
using Engine::Scene::CAnimatable;
using Engine::Scene::CCreationParams;
using TestSupport::ErrorOf;

// An ASSERT on null guards the result in the table test; the other tests dereference it straight
// away and so depend on the type being registered.
CType* Named(const char* pName)
{
    return Registry().FindType(CString(pName));
}

// Gives what the type itself registers, in registration order and without the base's properties.
// That is why the table expects an empty list for CAniPointObject although its wrapper has nine
// parameters.
std::vector<std::string> OwnProperties(const CType* pType)
{
    std::vector<std::string> names;
    for (const CProperty* pProperty : pType->GetProperties())
        names.emplace_back(pProperty->GetName().CStr());
    return names;
}

// The order matters: these take parameter indices 0 to 8 in the sprite wrapper, so its own
// properties start at 9, and another test takes element 0 of the base to be Angle.
const std::vector<std::string> kCommon = {"Angle", "Position", "Position3D", "Rotation3D", "Zoom",
                                          "Zoom3D", "Size", "Color",    "Hide"};

// Vectors compare element by element, so a property that is missing, added or moved fails its row.
// A new wrapper class needs a row here to be covered.
TEST(AniRegistrationTest, ClassesBasesConstructorsAndPropertiesInOrder)
{
    struct SRow {
        const char* pName;
        const char* pBase;
        // False for the classes that cannot be made by name: the two bases and the modifier list,
        // which must register no constructor at all.
        bool bConstructor;
        std::vector<std::string> properties;
    };
    const SRow rows[] = {
        {"CAniPlaceBaseObject", "Engine::Scene::CAnimatable", false, kCommon},
        {"CAniPlaceObject", "CAniPlaceBaseObject", true, {}},
        {"CAniGroupObject", "CAniPlaceBaseObject", true, {}},
        {"CAniSplineObject", "CAniPlaceBaseObject", true, {}},
        {"CAniPointObject", "CAniPlaceBaseObject", true, {}},
        {"CAniMeshObject", "CAniPlaceBaseObject", true, {"Opacity"}},
        {"CAniCameraObject", "CAniPlaceBaseObject", true, {"FOV"}},
        {"CAniSpriteObject", "CAniPlaceBaseObject", true, {"Frame", "SpriteOffset", "SpriteTile", "Opacity", "FlipX",
                                                           "FlipY"}},
        {"CAniGlimObject", "CAniPlaceBaseObject", true, {"Time", "IsEmitting", "TintColor", "Opacity",
                                                         "EmitterShapeOffset", "EmitterShapeSpread",
                                                         "NumMultipleEmitters"}},
        {"CAniMeshBaseModifier", "Engine::Scene::CAnimatable", false, {}},
        {"CAniMeshModifierList", "Engine::Scene::CAnimatable", false, {}},
        {"CAniMeshMorphModifier", "CAniMeshBaseModifier", true, {}},
        {"CAniMeshMorphModifierTarget", "CAniMeshBaseModifier", true, {"Weight"}},
        {"CAniMeshEditableMeshModifier", "CAniMeshBaseModifier", true, {}},
        {"CAniMeshRibbonsModifier", "CAniMeshBaseModifier", true, {"Phase"}},
        {"CAniMeshSplineHighlightModifier", "CAniMeshBaseModifier", true, {"Length", "Offset"}},
        {"CAniMeshSplineRayModifier", "CAniMeshBaseModifier", true, {"Length", "Offset", "Width"}},
        {"CAniMeshRippleModifier", "CAniMeshBaseModifier", true, {"WaveAmp", "Length", "Phase", "Position"}},
        {"CAniMeshWrapModifier", "CAniMeshBaseModifier", true, {"Points"}},
        {"CAniMeshHotelFlagModifier", "CAniMeshBaseModifier", true, {}},
        {"CAniMeshSplineNoiseModifier", "CAniMeshBaseModifier", true, {}},
    };
    for (const SRow& row : rows) {
        const CType* pType = Named(row.pName);
        // Stops the test at a missing type, because the lines after it dereference the descriptor.
        ASSERT_NE(pType, nullptr) << row.pName;
        EXPECT_EQ(pType->GetFullName(), CString(row.pName));
        ASSERT_EQ(pType->GetBases().size(), 1u) << row.pName;
        EXPECT_EQ(pType->GetBases()[0]->GetFullName(), CString(row.pBase)) << row.pName;
        EXPECT_EQ(pType->GetConstructors().size(), row.bConstructor ? 1u : 0u) << row.pName;
        if (row.bConstructor) {
            const auto& parameters = pType->GetConstructors()[0]->GetParameters();
            ASSERT_EQ(parameters.size(), 1u);
            EXPECT_EQ(parameters[0]->name, CString("Params"));
            EXPECT_EQ(parameters[0]->pType, Engine::Reflection::DescriptorOf<CCreationParams>());
        }
        EXPECT_EQ(OwnProperties(pType), row.properties) << row.pName;
        // Each property is a setter "Set" + name with one "value" and a getter "Get" + name.
        for (const CProperty* pProperty : pType->GetProperties()) {
            EXPECT_EQ(pProperty->GetSetter()->GetName(), CString("Set") + pProperty->GetName());
            EXPECT_EQ(pProperty->GetGetter()->GetName(), CString("Get") + pProperty->GetName());
            EXPECT_EQ(pProperty->GetOwnerType(), pType);
        }
    }
}

TEST(AniRegistrationTest, WrapperParametersAreBaseThenOwnProperties)
{
    CAniPlace place;
    auto* pWrapper = place.Wrap<CAniSpriteObject>(place.Sprite(4));
    ASSERT_NE(pWrapper, nullptr);
    std::vector<std::string> names = kCommon;
    for (const char* pName : {"Frame", "SpriteOffset", "SpriteTile", "Opacity", "FlipX", "FlipY"})
        names.emplace_back(pName);
    // Nine common properties and six of the sprite's own make 15. Asserting the count first also
    // keeps names[i] in range, as names holds the same 15 entries.
    ASSERT_EQ(pWrapper->GetNumParams(), 15);
    for (int i = 0; i < pWrapper->GetNumParams(); ++i)
        EXPECT_EQ(std::string(pWrapper->GetParamProperty(i)->GetName().CStr()), names[static_cast<size_t>(i)]);
    EXPECT_EQ(place.Wrap<CAniPointObject>(place.Add(CPlaceObject::TYPE_POINT))->GetNumParams(), 9);
}

// "Opacity" and "Length" are three records each, each with its own binders and owner; "Angle" set through the base's
// binder reaches a sprite wrapper's object.
TEST(AniRegistrationTest, SharedOpacityAndBaseBinders)
{
    struct SShared {
        const char* pProperty;
        std::vector<const char*> classes;
    };
    const SShared shared[] = {
        {"Opacity", {"CAniMeshObject", "CAniSpriteObject", "CAniGlimObject"}},
        {"Length", {"CAniMeshRippleModifier", "CAniMeshSplineHighlightModifier", "CAniMeshSplineRayModifier"}},
    };
    for (const SShared& row : shared) {
        std::vector<const CProperty*> records;
        for (const char* pName : row.classes) {
            for (const CProperty* pProperty : Named(pName)->GetProperties())
                if (pProperty->GetName() == CString(row.pProperty))
                    records.push_back(pProperty);
        }
        // One match per class makes three; fewer would mean a class lacks the property, and the
        // pairwise loops below index up to 2.
        ASSERT_EQ(records.size(), 3u) << row.pProperty;
        for (size_t i = 0; i < 3; ++i) {
            // Starting j at i + 1 compares the pairs (0,1), (0,2) and (1,2) once without setting a
            // record against itself.
            for (size_t j = i + 1; j < 3; ++j) {
                EXPECT_NE(records[i], records[j]) << row.pProperty;
                EXPECT_NE(records[i]->GetSetter(), records[j]->GetSetter()) << row.pProperty;
                EXPECT_NE(records[i]->GetGetter(), records[j]->GetGetter()) << row.pProperty;
                EXPECT_NE(records[i]->GetOwnerType(), records[j]->GetOwnerType()) << row.pProperty;
            }
        }
    }

    CAniPlace place;
    CPlaceObject* pSprite = place.Sprite(4);
    auto* pWrapper = place.Wrap<CAniSpriteObject>(pSprite);
    const CProperty* pAngle = Named("CAniPlaceBaseObject")->GetProperties()[0];
    ASSERT_EQ(pAngle->GetName(), CString("Angle"));
    CValue self;
    // The value boxed is a pointer to the derived sprite wrapper, while the binder comes from the
    // base's record, so the setter has to accept a derived instance.
    Engine::Reflection::Box<CAniSpriteObject*>(self, pWrapper);
    CValue degrees;
    Engine::Reflection::Box(degrees, 90.0f);
    pAngle->SetValue(self, degrees);
    // Degrees go in and radians are stored: 90 becomes about pi / 2. Neighbouring floats at this
    // size lie about 1.19e-7 apart, so the tolerance of 1e-7 accepts just one float, two steps
    // below the one nearest to pi / 2.
    EXPECT_NEAR(pSprite->GetTransform().angle, 1.5707961f, 1e-7f);
}

TEST(AniRegistrationTest, CreatedByNameFromCreationParamsOnly)
{
    Engine::Scene::CObjectArena arena;
    const CType* pCamera = Named("CAniCameraObject");
    Engine::Reflection::CValueList args;
    CValue params;
    Engine::Reflection::Box(params, CCreationParams{&arena, nullptr});
    args.PushBack(params);
    CValue made;
    pCamera->CreateInstance(args, nullptr, made);
    CAniCameraObject* pMade = Engine::Reflection::Unbox<CAniCameraObject*>(made);
    ASSERT_NE(pMade, nullptr);
    // Takes the reference that keeps the new object alive and releases it at the end. It is
    // declared after the arena, so the object goes while the arena still exists.
    CRefPtr<CAniCameraObject> owner(pMade);
    EXPECT_EQ(pMade->GetType(), CAniCameraObject::GetStaticType());
    EXPECT_EQ(pMade->GetPlaceObject(), nullptr);
    // Nine common parameters plus FOV: the parameter list is there even without a place object.
    EXPECT_EQ(pMade->GetNumParams(), 10);

    Engine::Reflection::CValueList wrong;
    CValue number;
    Engine::Reflection::Box(number, 1.0f);
    wrong.PushBack(number);
    CValue none;
    // The constructor binder itself refuses any other argument.
    EXPECT_EQ(ErrorOf([&] { pCamera->GetConstructors()[0]->Create(none, wrong, nullptr); }), "Unable to convert");
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(Named("CAniPlaceBaseObject")->GetConstructors().empty());
}

TEST(AniLifeTest, CreatorsOfEveryKindMakeTheirWrapperInTheArenaHeldOnceByTheObject)
{
    struct SRow {
        uint32_t nType;
        const char* pClass;
    };
    const SRow rows[] = {
        {CPlaceObject::TYPE_SPRITE_WITHOUT_SPRITE, "CAniSpriteObject"},
        {CPlaceObject::TYPE_SPLINE, "CAniSplineObject"},
        {CPlaceObject::TYPE_GROUP, "CAniGroupObject"},
        {CPlaceObject::TYPE_POINT, "CAniPointObject"},
        {CPlaceObject::TYPE_EMITTER, "CAniGlimObject"},
        {CPlaceObject::TYPE_CAMERA, "CAniCameraObject"},
        {CPlaceObject::TYPE_MESH, "CAniMeshObject"},
    };
    CAniPlace place;
    for (const SRow& row : rows) {
        CPlaceObject* pObject = place.Add(row.nType, row.pClass);
        // Sampled after the object is added and inside the loop, so the later difference counts
        // what this wrapper brings and not the earlier rows.
        const int32_t nLive = place.Arena().GetLiveCount();
        CAnimatable* pWrapper = nullptr;
        {
            // The inner scope drops this reference before the count is checked; otherwise the
            // expected 1, or 2 for a mesh, would be one higher.
            CRefPtr<PlaceSDK::CPlaceAnimObject> made = pObject->EnsureAnimObject(&place.Arena());
            ASSERT_NE(made, nullptr) << row.pClass;
            pWrapper = made.Get();
        }
        EXPECT_EQ(Engine::Reflection::DescriptorOf(pWrapper->GetType())->GetFullName(), CString(row.pClass));
        EXPECT_TRUE(place.Arena().GetBlocks().Owns(pWrapper)) << row.pClass;
        EXPECT_EQ(pWrapper->GetArena(), &place.Arena());
        // The wrapper and its parameter list; the mesh wrapper also its modifier list, which holds it back as its
        // dependent.
        const bool bMesh = row.nType == CPlaceObject::TYPE_MESH;
        EXPECT_EQ(place.Arena().GetLiveCount(), nLive + (bMesh ? 3 : 2)) << row.pClass;
        EXPECT_EQ(pWrapper->GetRefCount(), bMesh ? 2 : 1) << row.pClass;
        EXPECT_EQ(pObject->GetAnimObject().Get(), pWrapper);
        // The object was added under its row's class name, so this shows that the wrapper reports
        // the name of its object.
        EXPECT_EQ(pWrapper->GetName(), CString(row.pClass));
    }
    // A plain place object of no kind of its own.
    PlaceSDK::CPlaceObject plain(place.Document());
    // With no arena passed, the wrapper must lie outside the arena's blocks, which the last check
    // confirms.
    CRefPtr<PlaceSDK::CPlaceAnimObject> made = plain.EnsureAnimObject(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(Engine::DynamicCast<CAniPlaceObject>(made.Get()), nullptr);
    EXPECT_FALSE(place.Arena().GetBlocks().Owns(made.Get()));
}

TEST(AniLifeTest, ReleaseAllLeavesNoParametersAndNoObject)
{
    CAniPlace place;
    CPlaceObject* pSprite = place.Sprite(4, "door");
    // A reference of the test's own keeps the wrapper alive after the object lets go; the count of
    // 1 below shows that the object's is gone.
    CRefPtr<CAniSpriteObject> wrapper(place.Wrap<CAniSpriteObject>(pSprite));
    pSprite->ReleaseAnimObject();
    EXPECT_EQ(wrapper->GetNumSubAnims(), 0);
    EXPECT_EQ(wrapper->GetPlaceObject(), nullptr);
    EXPECT_TRUE(wrapper->GetName().IsEmpty());
    EXPECT_EQ(pSprite->GetAnimObject(), nullptr);
    EXPECT_EQ(wrapper->GetRefCount(), 1);
    // Evaluation has nothing to set.
    pSprite->GetTransform().angle = 1.0f;
    wrapper->Evaluate(0.0);
    EXPECT_EQ(pSprite->GetTransform().angle, 1.0f);

    // An object going away detaches its wrapper.
    CPlaceObject* pPoint = place.Add(CPlaceObject::TYPE_POINT);
    CRefPtr<CAniPointObject> point(place.Wrap<CAniPointObject>(pPoint));
    // pPoint dangles from here on; the checks go through the wrapper, which the test's own
    // reference keeps.
    place.Document().GetFactory().DestroyObject(pPoint);
    EXPECT_EQ(point->GetPlaceObject(), nullptr);
    EXPECT_EQ(point->GetNumParams(), 0);
}

// Records the factors its keys are scaled by.
class CRecordingController : public CAnimatable {
    QV_CLASS_TYPE_NODE(CRecordingController, CAnimatable)
public:
    using CAnimatable::CAnimatable;
    // Stores the vector as it arrives and scales nothing, so the test sees exactly what the
    // wrapper handed down.
    void ScaleKeyValues(Engine::Scene::CVisitedSet&, const Engine::Geometry::CVector3& factors) override
    {
        m_scaled.push_back(factors);
    }
    void OffsetKeyValues(Engine::Scene::CVisitedSet&, const Engine::Geometry::CVector3& offsets) override
    {
        m_offset.push_back(offsets);
    }
    std::vector<Engine::Geometry::CVector3> m_scaled;
    std::vector<Engine::Geometry::CVector3> m_offset;
};

TEST(AniLifeTest, KeyScalingReachesZoomPositionAndTileKeys)
{
    CAniPlace place;
    auto* pSprite = place.Wrap<CAniSpriteObject>(place.Sprite(4));
    ASSERT_NE(pSprite, nullptr);
    std::vector<CRefPtr<CRecordingController>> controllers;
    // This order fixes the indices used below: 0 Zoom, 1 Zoom3D, 2 SpriteTile, 3 Position, 4
    // Position3D, 5 Size.
    for (const char* pName : {"Zoom", "Zoom3D", "SpriteTile", "Position", "Position3D", "Size"}) {
        controllers.emplace_back(new CRecordingController(CCreationParams{}));
        pSprite->AttachParamController(pSprite->FindParamIndex(pName), controllers.back().Get());
    }
    using Engine::Geometry::CVector3;
    const auto equal = [](const CVector3& a, const CVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    Engine::Scene::CVisitedSet visited;
    pSprite->ScaleZoomKeys(visited, {2.0f, 4.0f, 1.0f});
    ASSERT_EQ(controllers[0]->m_scaled.size(), 1u);
    ASSERT_EQ(controllers[1]->m_scaled.size(), 1u);
    ASSERT_EQ(controllers[2]->m_scaled.size(), 1u);
    EXPECT_TRUE(equal(controllers[0]->m_scaled[0], {2.0f, 4.0f, 1.0f}));
    EXPECT_TRUE(equal(controllers[1]->m_scaled[0], {2.0f, 4.0f, 1.0f}));
    // Tile keys get the reciprocal of the zoom: factors 2, 4 and 1 turn into 0.5, 0.25 and 1.
    EXPECT_TRUE(equal(controllers[2]->m_scaled[0], {0.5f, 0.25f, 1.0f}));
    EXPECT_TRUE(controllers[3]->m_scaled.empty());

    // The same visited set goes into all three calls, and Position and Position3D are still
    // expected to receive both the scaling and the offset.
    pSprite->ScalePositionKeys(visited, {3.0f, 3.0f, 3.0f});
    pSprite->OffsetPositionKeys(visited, {1.0f, 2.0f, 0.0f});
    for (size_t i : {3u, 4u}) {
        ASSERT_EQ(controllers[i]->m_scaled.size(), 1u);
        EXPECT_TRUE(equal(controllers[i]->m_scaled[0], {3.0f, 3.0f, 3.0f}));
        ASSERT_EQ(controllers[i]->m_offset.size(), 1u);
        EXPECT_TRUE(equal(controllers[i]->m_offset[0], {1.0f, 2.0f, 0.0f}));
    }
    // Size belongs to neither group: none of the three calls may reach its keys.
    EXPECT_TRUE(controllers[5]->m_scaled.empty());
    EXPECT_TRUE(controllers[5]->m_offset.empty());
}

TEST(AniLifeTest, FloatParamValueTypeAnswersFloatForEveryIndex)
{
    // The index is not checked against a range: -1 and 1000 get the same valid float type as 0.
    for (int i : {-1, 0, 7, 1000}) {
        const Engine::Scene::CSubAnimValueType type = CAniBaseObject::FloatParamValueType(i);
        EXPECT_TRUE(type.bValid);
        EXPECT_EQ(type.pType, Engine::Reflection::DescriptorOf<float>());
    }
}

}  // namespace
