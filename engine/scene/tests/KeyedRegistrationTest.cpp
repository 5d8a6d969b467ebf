// The registrations of the keyed controllers: creation by class name, bases, casts and display names.

#include <gtest/gtest.h>

#include <vector>

#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/ArenaAllocator.h"
#include "engine/scene/BezierController.h"
#include "engine/scene/FloatControllers.h"
#include "engine/scene/NoiseController.h"
#include "engine/scene/PointListController.h"
#include "engine/scene/RotationController.h"
#include "engine/scene/SceneAttributes.h"
#include "engine/scene/SceneFactories.h"
#include "tests/support/ErrorOf.h"

namespace {

using namespace Engine::Scene;
using Engine::CRefPtr;
using Engine::Reflection::Box;
using Engine::Reflection::CType;
using Engine::Reflection::CValue;
using Engine::Reflection::CValueList;
using Engine::Reflection::DescriptorOf;
using TestSupport::ErrorOf;

// Looks the class up in the registry by its full name, so it finds only what has been registered,
// whereas DescriptorOf starts from the C++ type.
CType* Named(const char* pName)
{
    return Engine::Reflection::GetTypeRegistry().GetInstance().FindType(Engine::CString(pName));
}

// Creates a class by name as scene reading does, with the argument given.
CRefPtr<CAnimatable> Create(const char* pName, const CValue& argument, Engine::CAllocator* pAllocator)
{
    // The registered constructors checked here take exactly one parameter, so the list holds one
    // value. The reference taken on return is what keeps the new object alive for the caller.
    CValueList args;
    args.PushBack(argument);
    CType* pType = Named(pName);
    EXPECT_NE(pType, nullptr) << pName;
    return CRefPtr<CAnimatable>(CreateAnimatableOfType(pType, args, pAllocator));
}

TEST(KeyedRegistrationTest, CreatedByClassNameWithTheirFirstKeys)
{
    // Declared first and so destroyed last: the objects and the boxed parameters below still point
    // into this arena when they go.
    CObjectArena arena;
    CArenaAllocator allocator(&arena);
    CValue params;
    Box(params, CCreationParams{&arena, nullptr});
    struct CCase {
        const char* pName;
        int nKeys;
    };
    // The number is how many keys a fresh object starts with. The step controllers and the point
    // list start empty, the others with one unselected key at time 0.
    const CCase cases[] = {
        {"Engine::Scene::CStepFloatCtrl", 0},
        {"Engine::Scene::CStepBoolCtrl", 0},
        {"Engine::Scene::CLinearFloatCtrl", 1},
        {"Engine::Scene::CConstFloatController", 1},
        {"Engine::Scene::CBezierFloatCtrl", 1},
        {"Engine::Scene::CLinearRotationCtrl", 1},
        {"Engine::Scene::CVector2PointWithControlsListCtrl", 0},
    };
    for (const CCase& c : cases) {
        CRefPtr<CAnimatable> object = Create(c.pName, params, &allocator);
        auto* pTable = Engine::DynamicCast<CController>(object.Get());
        ASSERT_NE(pTable, nullptr) << c.pName;
        EXPECT_EQ(object->GetArena(), &arena);
        EXPECT_EQ(pTable->GetNumKeys(), c.nKeys) << c.pName;
        if (c.nKeys == 1) {
            // Starts at -1 so that the expected 0 can only come from the call.
            double dTime = -1;
            pTable->GetKeyTime(dTime, 0);
            EXPECT_EQ(dTime, 0.0) << c.pName;
            EXPECT_FALSE(pTable->IsKeySelected(0));
        }
        // The value is read only where the cast finds a float key table. For other one-key
        // classes, the time and selection checks above are all that applies.
        if (auto* pFloat = Engine::DynamicCast<CFloatKeyTableCtrl>(pTable); pFloat != nullptr && c.nKeys == 1) {
            EXPECT_EQ(pFloat->GetKeys()[0].fValue, 0.0f);
        }
        // The name is the same for all of these classes, including the bool, rotation and point
        // list ones, so it cannot be used to tell them apart.
        EXPECT_EQ(pTable->GetName(), Engine::CString("StdFloatKeyTableCtrl")) << c.pName;
    }

    CRefPtr<CAnimatable> noise = Create("Engine::Scene::CNoiseFloatControl", params, &allocator);
    CType* pNoise = Named("Engine::Scene::CNoiseFloatControl");
    // Ends the test unless there is exactly one property, because the lines below index the list
    // directly.
    ASSERT_EQ(pNoise->GetProperties().size(), 1u);
    // The property is found under this exact spelling, so changing it breaks whatever looks it up
    // by name.
    EXPECT_EQ(pNoise->GetProperties()[0]->GetName(), Engine::CString("Strenght"));
    CValue strength;
    CValue target;
    // The property works on a boxed pointer to the object. The same box serves the write below,
    // which must reach the object itself: 10 is read first, then 2.5 is set and seen through the
    // getter.
    pNoise->GetProperties()[0]->GetValue(strength, Box<CNoiseFloatControl*>(target, Engine::DynamicCast<CNoiseFloatControl>(noise.Get())));
    EXPECT_EQ(Engine::Reflection::Unbox<float>(strength), 10.0f);
    CValue value;
    pNoise->GetProperties()[0]->SetValue(target, Box(value, 2.5f));
    EXPECT_EQ(Engine::DynamicCast<CNoiseFloatControl>(noise.Get())->GetStrenght(), 2.5f);
}

// An int is given where CCreationParams is expected. The conversion has to fail before any room is
// taken, otherwise the live count would stay raised for an object that was never made.
TEST(KeyedRegistrationTest, AWrongArgumentTakesNothingFromTheArena)
{
    CObjectArena arena;
    CArenaAllocator allocator(&arena);
    CValue wrong;
    Box(wrong, 5);
    CValueList args;
    args.PushBack(wrong);
    for (const char* pName : {"Engine::Scene::CStepFloatCtrl", "Engine::Scene::CLinearFloatCtrl",
                              "Engine::Scene::CNoiseFloatControl"}) {
        // Read again for each class, so a count left raised by one class is not blamed on the
        // next.
        const std::int32_t nLive = arena.GetLiveCount();
        CType* pType = Named(pName);
        ASSERT_EQ(pType->GetConstructors().size(), 1u);
        CValue out;
        EXPECT_EQ(ErrorOf([&] { pType->GetConstructors()[0]->Create(out, args, &allocator); }), "Unable to convert")
            << pName;
        // The output must stay empty after a failure, so a caller cannot mistake it for a created
        // object.
        EXPECT_TRUE(out.IsEmpty());
        EXPECT_EQ(arena.GetLiveCount(), nLive) << pName;
    }
}

// Two separate settings decide where memory comes from: the allocator argument places the object,
// the arena inside the parameters places its keys. With no allocator and an arena in the
// parameters, only the keys count in the arena.
TEST(KeyedRegistrationTest, WithoutAnAllocatorTheKeysStillComeFromTheParamsArena)
{
    CObjectArena arena;
    CValue params;
    Box(params, CCreationParams{&arena, nullptr});
    {
        CRefPtr<CAnimatable> linear = Create("Engine::Scene::CLinearFloatCtrl", params, nullptr);
        // Only the key room: the object is on the heap, and goes back there.
        EXPECT_EQ(arena.GetLiveCount(), 1);
        EXPECT_FALSE(arena.GetBlocks().Owns(linear.Get()));
        linear->DeleteAllReferences();
    }
    // The key room is given back when the object is destroyed, even though the object itself was
    // never in the arena.
    EXPECT_EQ(arena.GetLiveCount(), 0);
}

// Compares each registration as data: bases, the one constructor and its parameter, display name
// and default mark. A new keyed controller needs a row here with its bases in registration order.
TEST(KeyedRegistrationTest, BasesParametersAndDisplayNames)
{
    using Engine::Reflection::CDisplayNameAttribute;
    struct CCase {
        const char* pName;
        std::vector<CType*> bases;
        const char* pDisplayName;
        bool bDefault;
    };
    CType* pController = DescriptorOf<CController>();
    CType* pFloat = DescriptorOf<IFloatController>();
    CType* pOrt = DescriptorOf<ISupportGetORTControllerValue>();
    // The constant and noise controllers lack the third base that the other rows have. Of the
    // float controllers only the linear one is marked as default, and the step controller is the
    // default for bool.
    const CCase cases[] = {
        {"Engine::Scene::CStepFloatCtrl", {pController, pFloat, pOrt}, "Step Controller", false},
        {"Engine::Scene::CStepBoolCtrl", {pController, DescriptorOf<IBoolController>(), pOrt}, "Step Controller", true},
        {"Engine::Scene::CConstFloatController", {pController, pFloat}, "Const Controller", false},
        {"Engine::Scene::CLinearFloatCtrl", {pController, pFloat, pOrt}, "Linear Controller", true},
        {"Engine::Scene::CNoiseFloatControl", {pController, pFloat}, "Noise Controller", false},
        {"Engine::Scene::CLinearRotationCtrl", {pController, DescriptorOf<IAXYZController>(), pOrt}, "Linear Controller",
         false},
        {"Engine::Scene::CBezierFloatCtrl", {pController, pFloat, pOrt}, "Bezier Controller", false},
    };
    for (const CCase& c : cases) {
        CType* pType = Named(c.pName);
        ASSERT_NE(pType, nullptr) << c.pName;
        // Compares descriptor pointers in sequence, so the same bases registered in another order
        // fail.
        EXPECT_EQ(pType->GetBases(), c.bases) << c.pName;
        ASSERT_EQ(pType->GetConstructors().size(), 1u) << c.pName;
        const auto& parameters = pType->GetConstructors()[0]->GetParameters();
        ASSERT_EQ(parameters.size(), 1u);
        EXPECT_STREQ(parameters[0]->name.CStr(), "Params");
        EXPECT_EQ(parameters[0]->pType, DescriptorOf<CCreationParams>());
        const auto* pDisplayName = pType->FindAttribute<CDisplayNameAttribute>();
        // Must stop the test here, since the next line reads through the pointer.
        ASSERT_NE(pDisplayName, nullptr) << c.pName;
        EXPECT_EQ(pDisplayName->GetDisplayName(), Engine::CString(c.pDisplayName));
        EXPECT_EQ(FindDefaultControllerAttribute(pType) != nullptr, c.bDefault) << c.pName;
    }
    // The point list has no display name; its own attribute names the list as its value type.
    CType* pPointList = Named("Engine::Scene::CVector2PointWithControlsListCtrl");
    ASSERT_NE(pPointList, nullptr);
    EXPECT_EQ(pPointList->GetBases(), (std::vector<CType*>{pController, pOrt}));
    EXPECT_EQ(pPointList->FindAttribute<CDisplayNameAttribute>(), nullptr);
    // Value types are asked of live objects built with default parameters, while the checks above
    // use descriptors only.
    CVector2PointWithControlsListCtrl points{CCreationParams{}};
    EXPECT_EQ(points.GetValueType().pType, DescriptorOf<CPointList>());
    CLinearRotationCtrl rotation{CCreationParams{}};
    EXPECT_EQ(rotation.GetValueType().pType, DescriptorOf<Engine::Geometry::CAXYZ>());
    CConstFloatController constant{CCreationParams{}};
    EXPECT_EQ(constant.GetValueType().pType, DescriptorOf<float>());
    CStepBoolCtrl flag{CCreationParams{}};
    EXPECT_EQ(flag.GetValueType().pType, DescriptorOf<bool>());
}

// The step controllers hang under CController among the class nodes; the linear controller under the key table.
TEST(KeyedRegistrationTest, CastsFollowTheClassNodes)
{
    CStepFloatCtrl step{CCreationParams{}};
    CStepBoolCtrl flag{CCreationParams{}};
    CLinearFloatCtrl linear{CCreationParams{}};
    CConstFloatController constant{CCreationParams{}};
    // One box is reused throughout. It holds a plain pointer to a local object, so each Box call
    // replaces the last pointer and owns nothing.
    CValue boxed;
    Box<CStepFloatCtrl*>(boxed, &step);
    // Unboxing follows the registered class nodes. The step controller's node leads to CController
    // without passing CStdController, so the first request is refused and the second succeeds with
    // the same object.
    EXPECT_EQ(ErrorOf([&] { Engine::Reflection::Unbox<CStdController*>(boxed); }), "Unable to convert");
    EXPECT_EQ(Engine::Reflection::Unbox<CController*>(boxed), &step);
    Box<CStepBoolCtrl*>(boxed, &flag);
    EXPECT_EQ(ErrorOf([&] { Engine::Reflection::Unbox<CFloatKeyTableCtrl*>(boxed); }), "Unable to convert");
    Box<CLinearFloatCtrl*>(boxed, &linear);
    EXPECT_EQ(Engine::Reflection::Unbox<CStdController*>(boxed), &linear);
    EXPECT_EQ(Engine::Reflection::Unbox<CFloatKeyTableCtrl*>(boxed), &linear);
    Box<CConstFloatController*>(boxed, &constant);
    // The constant controller sits below the linear one, so it unboxes as CLinearFloatCtrl and,
    // further up the same chain, as CAnimatable.
    EXPECT_EQ(Engine::Reflection::Unbox<CLinearFloatCtrl*>(boxed), &constant);
    EXPECT_EQ(Engine::Reflection::Unbox<CAnimatable*>(boxed), &constant);

    CVector2PointWithControlsListCtrl points{CCreationParams{}};
    CBezierFloatCtrl bezier{CCreationParams{}};
    CLinearRotationCtrl rotation{CCreationParams{}};
    Box<CVector2PointWithControlsListCtrl*>(boxed, &points);
    EXPECT_EQ(ErrorOf([&] { Engine::Reflection::Unbox<CStdController*>(boxed); }), "Unable to convert");
    EXPECT_EQ(Engine::Reflection::Unbox<CController*>(boxed), &points);
    Box<CBezierFloatCtrl*>(boxed, &bezier);
    // The Bezier controller shares CStdController with the linear one but branches off before the
    // float key table, so only the first of these two requests succeeds.
    EXPECT_EQ(Engine::Reflection::Unbox<CStdController*>(boxed), &bezier);
    EXPECT_EQ(ErrorOf([&] { Engine::Reflection::Unbox<CFloatKeyTableCtrl*>(boxed); }), "Unable to convert");
    Box<CLinearRotationCtrl*>(boxed, &rotation);
    EXPECT_EQ(Engine::Reflection::Unbox<CKeyTableCtrl<CRotationKey>*>(boxed), &rotation);

    // The key type converts to nothing and nothing converts to it.
    CVector2PointWithControlsKey key;
    Box<CVector2PointWithControlsKey*>(boxed, &key);
    EXPECT_EQ(ErrorOf([&] { Engine::Reflection::ValueCast<CController*>(boxed); }), "Unable to convert");
    // Even adding const to the pointer counts as another type here; only the exact pointer type
    // that was boxed comes back out.
    EXPECT_EQ(ErrorOf([&] { Engine::Reflection::ValueCast<const CVector2PointWithControlsKey*>(boxed); }),
              "Unable to convert");
    EXPECT_EQ(Engine::Reflection::ValueCast<CVector2PointWithControlsKey*>(boxed), &key);
    Box<CBezierFloatCtrl*>(boxed, &bezier);
    EXPECT_EQ(ErrorOf([&] { Engine::Reflection::ValueCast<CVector2PointWithControlsKey*>(boxed); }),
              "Unable to convert");
    CType* pKey = Named("Engine::Scene::CVector2PointWithControlsKey");
    ASSERT_NE(pKey, nullptr);
    // With no constructors the key cannot be created through its descriptor, and with no bases
    // there is nothing to cast it to. Its pointer type is still registered.
    EXPECT_TRUE(pKey->GetConstructors().empty());
    EXPECT_TRUE(pKey->GetBases().empty());
    EXPECT_NE(pKey->GetPointerType(), nullptr);
}

}  // namespace
