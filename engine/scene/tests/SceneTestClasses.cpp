#include "engine/scene/tests/SceneTestClasses.h"

#include "engine/reflection/Registrar.h"

namespace SceneTest {
namespace {

using Engine::Reflection::CClassRegistration;
using Engine::Reflection::DescriptorOf;
using Engine::Scene::CValueTypeAttribute;

const bool s_bRegistered = [] {
    CClassRegistration<ITestFloatValue>("SceneTest::ITestFloatValue")
        .Attribute<CValueTypeAttribute>(DescriptorOf<float>());
    CClassRegistration<CTestAnimatable>("SceneTest::CTestAnimatable")
        .Base<CAnimatable>()
        .Base<ITestFloatValue>()
        .Constructor<CCreationParams>({"CreationParams"})
        .Property<&CTestAnimatable::SetA, &CTestAnimatable::GetA>("A")
        .Property<&CTestAnimatable::SetB, &CTestAnimatable::GetB>("B");
    CClassRegistration<CTestDerived>("SceneTest::CTestDerived")
        .Base<CTestAnimatable>()
        .Constructor<CCreationParams>({"CreationParams"});
    CClassRegistration<CTestUnrelated>("SceneTest::CTestUnrelated")
        .Attribute<CTestDerivedValueTypeAttribute>(DescriptorOf<float>())
        .Base<CAnimatable>()
        .Constructor<CCreationParams>({"CreationParams"});
    CClassRegistration<CTestNotAnimatable>("SceneTest::CTestNotAnimatable")
        .Base<CReferenceTarget>()
        .Constructor<CCreationParams>({"CreationParams"});
    CClassRegistration<CTestFloatController>("SceneTest::CTestFloatController")
        .Constructor<CCreationParams>({"CreationParams"})
        .Base<Engine::Scene::CController>()
        .Base<Engine::Scene::IFloatController>();
    CClassRegistration<CTestUntypedController>("SceneTest::CTestUntypedController")
        .Attribute<Engine::Reflection::CDisplayNameAttribute>(Engine::CString("Step Controller"))
        .Constructor<CCreationParams>({"CreationParams"})
        .Base<Engine::Scene::CController>();
    return true;
}();

}  // namespace
}  // namespace SceneTest
