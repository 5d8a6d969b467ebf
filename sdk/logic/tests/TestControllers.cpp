/*
 * Registers the test classes with the reflection registrar while the program's static objects are
 * initialized, so no test has to call anything first.
 */
#include "sdk/logic/tests/TestControllers.h"

#include "engine/reflection/Registrar.h"
#include "sdk/logic/LogicDocument.h"

namespace LogicTests {
namespace {

using Engine::Reflection::CClassRegistration;

const bool s_bRegistered = [] {
    CClassRegistration<CTestController>("LogicTests::CTestController")
        .Base<LogicSDK::CLogicBaseController>()
        .Constructor<LogicSDK::CLogicDocument*>({"pDoc"});
    // No constructor is registered, because an abstract class can't be instantiated.
    CClassRegistration<CAbstractTestController>("LogicTests::CAbstractTestController")
        .Base<LogicSDK::CLogicBaseController>();
    CClassRegistration<CUnrelatedClass>("LogicTests::CUnrelatedClass")
        .Constructor<LogicSDK::CLogicDocument*>({"pDoc"});
    return true;
}();

}  // namespace
}  // namespace LogicTests
