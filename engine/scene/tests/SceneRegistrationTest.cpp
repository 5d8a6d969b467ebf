/*
 * Checks what the reflection registry holds for the scene classes: names, bases, constructors,
 * attributes and properties. The tests look a descriptor up by its full name or take it from
 * DescriptorOf, then compare its parts with expected values, create an object through it, or read
 * and write properties of a live controller through boxed values. Nothing here registers a class,
 * so the registrations must be linked in and in place before a test runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/reflection/Binders.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/Registrar.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ArenaAllocator.h"
#include "engine/scene/SceneAttributes.h"
#include "engine/scene/SceneFactories.h"
#include "engine/scene/ValueControllers.h"
#include "engine/scene/tests/SceneTestClasses.h"

namespace {

using namespace Engine::Scene;
using namespace Engine::Reflection;
using Engine::CString;

// Takes the full name, namespaces included. The result is not checked here: the first test asserts
// that it is not null, while the others use it directly.
CType* Named(const char* pName)
{
    return Registry().FindType(CString(pName));
}

// Reads GetAllProperties, to which base classes contribute, and keeps its order, so a comparison
// with Names also covers the order that the index-based accesses below depend on.
std::vector<CString> PropertyNames(const CType* pType)
{
    std::vector<CProperty*> properties;
    pType->GetAllProperties(properties);
    std::vector<CString> names;
    for (const CProperty* pProperty : properties)
        names.push_back(pProperty->GetName());
    return names;
}

// Builds CStrings because comparing plain const char* values would compare addresses, not text.
std::vector<CString> Names(std::initializer_list<const char*> names)
{
    std::vector<CString> result;
    for (const char* pName : names)
        result.emplace_back(pName);
    return result;
}

TEST(SceneRegistrationTest, AllClassesAreFoundByFullName)
{
    const char* const names[] = {
        "Engine::Scene::IReflectionAnimObject", "Engine::Scene::CStdController",
        "Engine::Scene::CEaseCurveList",        "Engine::Scene::CTimeValue",
        "Engine::Scene::CMultCurveList",        "Engine::Scene::IFloatController",
        "Engine::Scene::IBoolController",       "Engine::Scene::IVector2Controller",
        "Engine::Scene::IVector3Controller",    "Engine::Scene::IVector4Controller",
        "Engine::Scene::IAXYZController",       "Engine::Scene::ISupportGetORTControllerValue",
        "Engine::Scene::CReferenceTarget",      "Engine::Scene::CAnimatable",
        "Engine::Scene::CController",           "Engine::Scene::CSubScene",
        "Engine::Scene::CScene",                "Engine::Scene::CVector2Controller",
        "Engine::Scene::CSplineMotionController", "Engine::Scene::CVector3Controller",
        "Engine::Scene::CEuler3Controller",     "Engine::Scene::CVector4Controller",
        "Engine::Scene::CRGBAController",
    };
    // The assert stops the test at the first unknown name, before null would be dereferenced.
    // Interfaces such as IFloatController must be non-abstract here too; that they can't be
    // created is checked separately below.
    for (const char* pName : names) {
        const CType* pType = Named(pName);
        ASSERT_NE(pType, nullptr) << pName;
        EXPECT_FALSE(pType->IsAbstract()) << pName;
    }
    // Lookup by name and by C++ type must give the same descriptor, since these tests compare
    // descriptors by address.
    EXPECT_EQ(Named("Engine::Scene::CScene"), DescriptorOf<CScene>());
    EXPECT_TRUE(Named("Engine::Scene::CReferenceTarget")->GetBases().empty());
    EXPECT_EQ(Named("Engine::Scene::CAnimatable")->GetBases().at(0), DescriptorOf<IReflectionAnimObject>());
}

TEST(SceneRegistrationTest, SceneHasOneCreationParamsConstructorAndOneBase)
{
    const CType* pScene = Named("Engine::Scene::CScene");
    ASSERT_EQ(pScene->GetConstructors().size(), 1u);
    const auto& parameters = pScene->GetConstructors()[0]->GetParameters();
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_STREQ(parameters[0]->name.CStr(), "CreationParams");
    EXPECT_EQ(parameters[0]->pType, DescriptorOf<CCreationParams>());
    ASSERT_EQ(pScene->GetBases().size(), 1u);
    EXPECT_EQ(pScene->GetBases()[0], DescriptorOf<CAnimatable>());

    // The arena comes first so that it is destroyed last, after the allocator that points to it
    // and the scene created with it.
    Engine::Scene::CObjectArena arena;
    Engine::Scene::CArenaAllocator allocator(&arena);
    CValueList args;
    CValue params;
    args.PushBack(Box(params, CCreationParams{&arena, nullptr}));
    CAnimatable* pCreated = Engine::Scene::CreateAnimatableOfType(pScene, args, &allocator);
    ASSERT_NE(pCreated, nullptr);
    Engine::CRefPtr<CAnimatable> created(pCreated);
    EXPECT_NE(Engine::DynamicCast<CScene>(pCreated), nullptr);
}

TEST(SceneRegistrationTest, ControllerInterfacesNameTheirValueTypeAndCannotBeCreated)
{
    const CType* pFloat = Named("Engine::Scene::IFloatController");
    EXPECT_TRUE(pFloat->GetConstructors().empty());
    EXPECT_TRUE(pFloat->GetBases().empty());
    ASSERT_EQ(pFloat->GetAttributes().size(), 1u);
    ASSERT_NE(FindValueTypeAttribute(pFloat), nullptr);
    EXPECT_EQ(FindValueTypeAttribute(pFloat)->GetValueType(), DescriptorOf<float>());
    CValueList args;
    CValue params;
    args.PushBack(Box(params, CCreationParams{}));
    // Creation reports the refusal by throwing an int of value 1. If it returned instead, FAIL
    // would record a failure and leave the test; an exception of another type would pass this
    // handler and be reported by the framework.
    try {
        Engine::Scene::CreateAnimatableOfType(pFloat, args, nullptr);
        FAIL() << "created an interface";
    } catch (int nError) {
        EXPECT_EQ(nError, 1);
    }
}

TEST(SceneRegistrationTest, ValueControllerPropertiesAndValueTypes)
{
    EXPECT_EQ(PropertyNames(DescriptorOf<CVector4Controller>()), Names({"X", "Y", "Z", "W"}));
    EXPECT_EQ(PropertyNames(DescriptorOf<CRGBAController>()), Names({"X", "Y", "Z", "W"}));
    // GetProperties is empty while GetAllProperties gives four, so X to W reach this class through
    // its base.
    EXPECT_TRUE(DescriptorOf<CRGBAController>()->GetProperties().empty());
    EXPECT_EQ(PropertyNames(DescriptorOf<CSplineMotionController>()), Names({"Amount"}));
    EXPECT_EQ(PropertyNames(DescriptorOf<CEuler3Controller>()), Names({"X", "Y", "Z"}));

    CVector4Controller vector{CCreationParams{}};
    // Z is set through its C++ setter and W, index 3, through its property. Reading 0.25 at index
    // 3 and still 3 at index 2 shows that the property write reached W of this object and left Z
    // alone.
    vector.SetZ(3.0f);
    std::vector<CProperty*> properties;
    DescriptorOf<CVector4Controller>()->GetAllProperties(properties);
    CValue object;
    // Boxes a pointer, not the controller, so the property calls act on the local variable.
    Box<CVector4Controller*>(object, &vector);
    CValue value;
    properties[3]->SetValue(object, Box(value, 0.25f));
    EXPECT_EQ(Unbox<float>(properties[3]->GetValue(value, object)), 0.25f);
    EXPECT_EQ(Unbox<float>(properties[2]->GetValue(value, object)), 3.0f);

    CSplineMotionController motion{CCreationParams{}};
    std::vector<CProperty*> amount;
    DescriptorOf<CSplineMotionController>()->GetAllProperties(amount);
    Box<CSplineMotionController*>(object, &motion);
    amount[0]->SetValue(object, Box(value, 50.0f));
    EXPECT_FLOAT_EQ(Unbox<float>(amount[0]->GetValue(value, object)), 50.0f);

    CEuler3Controller euler{CCreationParams{}};
    CRGBAController rgba{CCreationParams{}};
    CVector2Controller vector2{CCreationParams{}};
    // The value type doesn't follow from the properties: X, Y and Z of the Euler controller yield
    // CAXYZ, and the spline motion controller with its single Amount yields CVector2.
    EXPECT_EQ(euler.GetValueType().pType, DescriptorOf<Engine::Geometry::CAXYZ>());
    EXPECT_EQ(rgba.GetValueType().pType, DescriptorOf<Engine::Geometry::CVector4>());
    EXPECT_EQ(motion.GetValueType().pType, DescriptorOf<Engine::Geometry::CVector2>());
    EXPECT_EQ(vector2.GetValueType().pType, DescriptorOf<Engine::Geometry::CVector2>());
}

TEST(SceneRegistrationTest, ExactlySixControllersAreDefaults)
{
    const char* const names[] = {"Engine::Scene::CVector2Controller", "Engine::Scene::CVector3Controller",
                                 "Engine::Scene::CEuler3Controller", "Engine::Scene::CRGBAController",
                                 "Engine::Scene::CLinearFloatCtrl",  "Engine::Scene::CStepBoolCtrl"};
    for (const char* pName : names)
        EXPECT_NE(FindDefaultControllerAttribute(Named(pName)), nullptr) << pName;
    EXPECT_EQ(FindDefaultControllerAttribute(Named("Engine::Scene::CVector4Controller")), nullptr);
    // This controller yields CVector2, as CVector2Controller does. Marking it as well would give
    // one value type two defaults, which building the default controller table refuses.
    EXPECT_EQ(FindDefaultControllerAttribute(Named("Engine::Scene::CSplineMotionController")), nullptr);
    EXPECT_EQ(FindDefaultControllerAttribute(Named("Engine::Scene::CScene")), nullptr);
    EXPECT_EQ(FindDefaultControllerAttribute(Named("Engine::Scene::CStepFloatCtrl")), nullptr);
    EXPECT_EQ(FindDefaultControllerAttribute(Named("Engine::Scene::CConstFloatController")), nullptr);
}

}  // namespace
