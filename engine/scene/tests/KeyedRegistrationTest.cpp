// The registrations of the keyed controllers: creation by class name, bases, casts and display names.

#include <gtest/gtest.h>

#include <vector>

#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/ArenaAllocator.h"
#include "engine/scene/FloatControllers.h"
#include "engine/scene/NoiseController.h"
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

CType* Named(const char* pName)
{
    return Engine::Reflection::GetTypeRegistry().GetInstance().FindType(Engine::CString(pName));
}

// Creates a class by name as scene reading does, with the argument given.
CRefPtr<CAnimatable> Create(const char* pName, const CValue& argument, Engine::CAllocator* pAllocator)
{
    CValueList args;
    args.PushBack(argument);
    CType* pType = Named(pName);
    EXPECT_NE(pType, nullptr) << pName;
    return CRefPtr<CAnimatable>(CreateAnimatableOfType(pType, args, pAllocator));
}

TEST(KeyedRegistrationTest, CreatedByClassNameWithTheirFirstKeys)
{
    CObjectArena arena;
    CArenaAllocator allocator(&arena);
    CValue params;
    Box(params, CCreationParams{&arena, nullptr});
    struct CCase {
        const char* pName;
        int nKeys;
    };
    const CCase cases[] = {
        {"Engine::Scene::CStepFloatCtrl", 0},
        {"Engine::Scene::CStepBoolCtrl", 0},
        {"Engine::Scene::CLinearFloatCtrl", 1},
        {"Engine::Scene::CConstFloatController", 1},
    };
    for (const CCase& c : cases) {
        CRefPtr<CAnimatable> object = Create(c.pName, params, &allocator);
        auto* pTable = Engine::DynamicCast<CController>(object.Get());
        ASSERT_NE(pTable, nullptr) << c.pName;
        EXPECT_EQ(object->GetArena(), &arena);
        EXPECT_EQ(pTable->GetNumKeys(), c.nKeys) << c.pName;
        if (c.nKeys == 1) {
            const CFloatKey& key = static_cast<CFloatKeyTableCtrl*>(static_cast<CStdController*>(pTable))->GetKeys()[0];
            EXPECT_EQ(key.dTime, 0.0);
            EXPECT_EQ(key.nFlags, 0u);
            EXPECT_EQ(key.fValue, 0.0f);
        }
        EXPECT_EQ(pTable->GetName(), Engine::CString("StdFloatKeyTableCtrl")) << c.pName;
    }

    CRefPtr<CAnimatable> noise = Create("Engine::Scene::CNoiseFloatControl", params, &allocator);
    CType* pNoise = Named("Engine::Scene::CNoiseFloatControl");
    ASSERT_EQ(pNoise->GetProperties().size(), 1u);
    EXPECT_EQ(pNoise->GetProperties()[0]->GetName(), Engine::CString("Strenght"));
    CValue strength;
    CValue target;
    pNoise->GetProperties()[0]->GetValue(strength, Box<CNoiseFloatControl*>(target, Engine::DynamicCast<CNoiseFloatControl>(noise.Get())));
    EXPECT_EQ(Engine::Reflection::Unbox<float>(strength), 10.0f);
    CValue value;
    pNoise->GetProperties()[0]->SetValue(target, Box(value, 2.5f));
    EXPECT_EQ(Engine::DynamicCast<CNoiseFloatControl>(noise.Get())->GetStrenght(), 2.5f);
}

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
        const std::int32_t nLive = arena.GetLiveCount();
        CType* pType = Named(pName);
        ASSERT_EQ(pType->GetConstructors().size(), 1u);
        CValue out;
        EXPECT_EQ(ErrorOf([&] { pType->GetConstructors()[0]->Create(out, args, &allocator); }), "Unable to convert")
            << pName;
        EXPECT_TRUE(out.IsEmpty());
        EXPECT_EQ(arena.GetLiveCount(), nLive) << pName;
    }
}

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
    EXPECT_EQ(arena.GetLiveCount(), 0);
}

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
    const CCase cases[] = {
        {"Engine::Scene::CStepFloatCtrl", {pController, pFloat, pOrt}, "Step Controller", false},
        {"Engine::Scene::CStepBoolCtrl", {pController, DescriptorOf<IBoolController>(), pOrt}, "Step Controller", true},
        {"Engine::Scene::CConstFloatController", {pController, pFloat}, "Const Controller", false},
        {"Engine::Scene::CLinearFloatCtrl", {pController, pFloat, pOrt}, "Linear Controller", true},
        {"Engine::Scene::CNoiseFloatControl", {pController, pFloat}, "Noise Controller", false},
    };
    for (const CCase& c : cases) {
        CType* pType = Named(c.pName);
        ASSERT_NE(pType, nullptr) << c.pName;
        EXPECT_EQ(pType->GetBases(), c.bases) << c.pName;
        ASSERT_EQ(pType->GetConstructors().size(), 1u) << c.pName;
        const auto& parameters = pType->GetConstructors()[0]->GetParameters();
        ASSERT_EQ(parameters.size(), 1u);
        EXPECT_STREQ(parameters[0]->name.CStr(), "Params");
        EXPECT_EQ(parameters[0]->pType, DescriptorOf<CCreationParams>());
        const auto* pDisplayName = pType->FindAttribute<CDisplayNameAttribute>();
        ASSERT_NE(pDisplayName, nullptr) << c.pName;
        EXPECT_EQ(pDisplayName->GetDisplayName(), Engine::CString(c.pDisplayName));
        EXPECT_EQ(FindDefaultControllerAttribute(pType) != nullptr, c.bDefault) << c.pName;
    }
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
    CValue boxed;
    Box<CStepFloatCtrl*>(boxed, &step);
    EXPECT_EQ(ErrorOf([&] { Engine::Reflection::Unbox<CStdController*>(boxed); }), "Unable to convert");
    EXPECT_EQ(Engine::Reflection::Unbox<CController*>(boxed), &step);
    Box<CStepBoolCtrl*>(boxed, &flag);
    EXPECT_EQ(ErrorOf([&] { Engine::Reflection::Unbox<CFloatKeyTableCtrl*>(boxed); }), "Unable to convert");
    Box<CLinearFloatCtrl*>(boxed, &linear);
    EXPECT_EQ(Engine::Reflection::Unbox<CStdController*>(boxed), &linear);
    EXPECT_EQ(Engine::Reflection::Unbox<CFloatKeyTableCtrl*>(boxed), &linear);
    Box<CConstFloatController*>(boxed, &constant);
    EXPECT_EQ(Engine::Reflection::Unbox<CLinearFloatCtrl*>(boxed), &constant);
    EXPECT_EQ(Engine::Reflection::Unbox<CAnimatable*>(boxed), &constant);
}

}  // namespace
