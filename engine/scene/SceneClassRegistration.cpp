// The scene classes, interfaces and value type, registered with the type registry before the entry point. All
// registrations live in this one file so that their static initialisers run in a fixed order; the registrars are
// defined in that order too, so they are released in the reverse order at exit.

#include "engine/reflection/Registrar.h"
#include "engine/scene/Controller.h"
#include "engine/scene/BezierController.h"
#include "engine/scene/FloatControllers.h"
#include "engine/scene/NoiseController.h"
#include "engine/scene/PointListController.h"
#include "engine/scene/RotationController.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAttributes.h"
#include "engine/scene/ValueControllers.h"
#include "engine/values/GeometryReflection.h"

namespace Engine::Scene {

using Reflection::CClassRegistration;
using Reflection::CRegistrar;
using Reflection::DescriptorOf;

namespace {

// Every row is entered alike, the interfaces and the keyed base included: none is marked abstract.
template <class T>
CClassRegistration<T> Begin(const char* pFullName)
{
    // Scene streams name an object's class by its full name and ReadObjectByClassName looks it up
    // again, so changing one of these strings makes scenes stored under the old one fail as an
    // unknown class.
    return CClassRegistration<T>(T::s_registrar, CString(pFullName), false);
}

// Enters an interface without a declared base and ties it to the type of its values. Controllers
// get their value type by declaring the interface as a base: CStepFloatCtrl carries no value type
// itself, and FindValueTypeAttribute reaches float through IFloatController.
template <class T>
CRegistrar& RegisterValueInterface(const char* pFullName, Reflection::CType* pValueType)
{
    return Begin<T>(pFullName).template Attribute<CValueTypeAttribute>(pValueType).GetRegistrar();
}

// The components of the vector controllers.
template <class T>
CClassRegistration<T>& AddX(CClassRegistration<T>& registration)
{
    // Returning the registration lets the helpers nest, and the innermost call runs first:
    // AddZ(AddY(AddX(r))) enters X, then Y, then Z.
    return registration.template Property<&T::SetX, &T::GetX>("X");
}
template <class T>
CClassRegistration<T>& AddY(CClassRegistration<T>& registration)
{
    return registration.template Property<&T::SetY, &T::GetY>("Y");
}
template <class T>
CClassRegistration<T>& AddZ(CClassRegistration<T>& registration)
{
    return registration.template Property<&T::SetZ, &T::GetZ>("Z");
}

}  // namespace

// The base named here has its own Register run later in the list below, so declaring a base does
// not depend on that base being registered already.
CRegistrar& IReflectionAnimObject::Register()
{
    return Begin<IReflectionAnimObject>("Engine::Scene::IReflectionAnimObject").Base<CReferenceTarget>().GetRegistrar();
}

// Without a constructor entry the class can't be created by type, although it isn't marked
// abstract. The same holds for CController, CAnimatable and the interfaces.
CRegistrar& CStdController::Register()
{
    return Begin<CStdController>("Engine::Scene::CStdController").Base<CController>().GetRegistrar();
}

// The constructor entry matches the single boxed CCreationParams that CreateObjectOfType passes.
// Without it a curve list in a stream could not be created from its class name.
CRegistrar& CEaseCurveList::Register()
{
    return Begin<CEaseCurveList>("Engine::Scene::CEaseCurveList")
        .Constructor<CCreationParams>({"CreationParams"})
        .Base<CAnimatable>()
        .GetRegistrar();
}

CRegistrar& CTimeValue::Register()
{
    return Begin<CTimeValue>("Engine::Scene::CTimeValue").GetRegistrar();
}

CRegistrar& CMultCurveList::Register()
{
    return Begin<CMultCurveList>("Engine::Scene::CMultCurveList")
        .Constructor<CCreationParams>({"CreationParams"})
        .Base<CAnimatable>()
        .GetRegistrar();
}

// Value types are compared by descriptor pointer when a stored controller is attached, so the
// attribute must hold the very descriptor the float properties give as their value type.
CRegistrar& IFloatController::Register()
{
    return RegisterValueInterface<IFloatController>("Engine::Scene::IFloatController", DescriptorOf<float>());
}

CRegistrar& IBoolController::Register()
{
    return RegisterValueInterface<IBoolController>("Engine::Scene::IBoolController", DescriptorOf<bool>());
}

CRegistrar& IVector2Controller::Register()
{
    return RegisterValueInterface<IVector2Controller>("Engine::Scene::IVector2Controller",
                                                      DescriptorOf<Geometry::CVector2>());
}

CRegistrar& IVector3Controller::Register()
{
    return RegisterValueInterface<IVector3Controller>("Engine::Scene::IVector3Controller",
                                                      DescriptorOf<Geometry::CVector3>());
}

// The default controller for this value type is CRGBAController, not CVector4Controller.
CRegistrar& IVector4Controller::Register()
{
    return RegisterValueInterface<IVector4Controller>("Engine::Scene::IVector4Controller",
                                                      DescriptorOf<Geometry::CVector4>());
}

CRegistrar& IAXYZController::Register()
{
    return RegisterValueInterface<IAXYZController>("Engine::Scene::IAXYZController", DescriptorOf<Geometry::CAXYZ>());
}

// Carries no value type, so a controller that declares it still needs a value interface or a value
// type attribute of its own.
CRegistrar& ISupportGetORTControllerValue::Register()
{
    return Begin<ISupportGetORTControllerValue>("Engine::Scene::ISupportGetORTControllerValue").GetRegistrar();
}

CRegistrar& CReferenceTarget::Register()
{
    // No declared base, though the class derives from the counted root in the class tree.
    return Begin<CReferenceTarget>("Engine::Scene::CReferenceTarget").GetRegistrar();
}

// The declared chain from a controller runs CController, CAnimatable, IReflectionAnimObject,
// CReferenceTarget. CreateAnimatableOfType accepts a class only when it is CAnimatable or reaches
// it through declared bases.
CRegistrar& CAnimatable::Register()
{
    return Begin<CAnimatable>("Engine::Scene::CAnimatable").Base<IReflectionAnimObject>().GetRegistrar();
}

// BuildDefaultControllerTable considers only classes derived from this one, so a default mark on a
// class that does not declare it has no effect there.
CRegistrar& CController::Register()
{
    return Begin<CController>("Engine::Scene::CController").Base<CAnimatable>().GetRegistrar();
}

CRegistrar& CSubScene::Register()
{
    return Begin<CSubScene>("Engine::Scene::CSubScene")
        .Base<CAnimatable>()
        .Constructor<CCreationParams>({"CreationParams"})
        .GetRegistrar();
}

// The constructor makes a scene creatable by type, yet ReadObjectByClassName refuses this class
// and those derived from it, because a scene can't be stored inside another object.
CRegistrar& CScene::Register()
{
    return Begin<CScene>("Engine::Scene::CScene")
        .Base<CAnimatable>()
        .Constructor<CCreationParams>({"CreationParams"})
        .GetRegistrar();
}

CRegistrar& CVector2Controller::Register()
{
    // Kept in a variable because AddX takes a non-const reference, which the temporary returned by
    // Begin can't bind to.
    auto registration = Begin<CVector2Controller>("Engine::Scene::CVector2Controller");
    // The search for the value type goes depth first: CController and its bases carry none, so it
    // goes on to IVector2Controller and finds CVector2. That makes this class the default for
    // CVector2.
    registration.Attribute<CDefaultControllerAttribute>()
        .Constructor<CCreationParams>({"CreationParams"})
        .Base<CController>()
        .Base<IVector2Controller>();
    return AddY(AddX(registration)).GetRegistrar();
}

// Controls CVector2 values like CVector2Controller, but without the default mark: two marked
// classes for one value type make BuildDefaultControllerTable throw.
CRegistrar& CSplineMotionController::Register()
{
    return Begin<CSplineMotionController>("Engine::Scene::CSplineMotionController")
        .Constructor<CCreationParams>({"CreationParams"})
        .Base<CController>()
        .Base<IVector2Controller>()
        .Property<&CSplineMotionController::SetAmount, &CSplineMotionController::GetAmount>("Amount")
        .GetRegistrar();
}

CRegistrar& CVector3Controller::Register()
{
    auto registration = Begin<CVector3Controller>("Engine::Scene::CVector3Controller");
    registration.Attribute<CDefaultControllerAttribute>()
        .Constructor<CCreationParams>({"CreationParams"})
        .Base<CController>()
        .Base<IVector3Controller>();
    return AddZ(AddY(AddX(registration))).GetRegistrar();
}

// The default for CAXYZ values. CLinearRotationCtrl controls the same type and therefore leaves
// the mark off.
CRegistrar& CEuler3Controller::Register()
{
    auto registration = Begin<CEuler3Controller>("Engine::Scene::CEuler3Controller");
    registration.Attribute<CDefaultControllerAttribute>()
        .Constructor<CCreationParams>({"CreationParams"})
        .Base<CController>()
        .Base<IAXYZController>();
    return AddZ(AddY(AddX(registration))).GetRegistrar();
}

// Must stay without the default mark. The search for the mark also follows declared bases, so
// CRGBAController would still count as a default, and both classes would claim CVector4, which is
// reported as a duplicate.
CRegistrar& CVector4Controller::Register()
{
    auto registration = Begin<CVector4Controller>("Engine::Scene::CVector4Controller");
    registration.Constructor<CCreationParams>({"CreationParams"}).Base<CController>().Base<IVector4Controller>();
    return AddZ(AddY(AddX(registration)))
        .template Property<&CVector4Controller::SetW, &CVector4Controller::GetW>("W")
        .GetRegistrar();
}

// Both its CVector4 value type and the properties X, Y, Z and W come from the declared base
// CVector4Controller; only the default mark is its own. A class declared with this one as a base
// would inherit the mark and clash with it.
CRegistrar& CRGBAController::Register()
{
    return Begin<CRGBAController>("Engine::Scene::CRGBAController")
        .Attribute<CDefaultControllerAttribute>()
        .Constructor<CCreationParams>({"CreationParams"})
        .Base<CVector4Controller>()
        .GetRegistrar();
}

// None of the value interfaces here stands for CPointList, so the class carries the value type
// attribute itself. The search looks at a type's own attributes first, so it ends here without
// visiting the bases.
CRegistrar& CVector2PointWithControlsListCtrl::Register()
{
    return Begin<CVector2PointWithControlsListCtrl>("Engine::Scene::CVector2PointWithControlsListCtrl")
        .Attribute<CValueTypeAttribute>(DescriptorOf<CPointList>())
        .Constructor<CCreationParams>({"Params"})
        .Base<CController>()
        .Base<ISupportGetORTControllerValue>()
        .GetRegistrar();
}

// The display name is shared with CStepBoolCtrl, so it can't serve to identify a class; the full
// name does that.
CRegistrar& CStepFloatCtrl::Register()
{
    return Begin<CStepFloatCtrl>("Engine::Scene::CStepFloatCtrl")
        .Constructor<CCreationParams>({"Params"})
        .Base<CController>()
        .Base<IFloatController>()
        .Base<ISupportGetORTControllerValue>()
        .Attribute<Reflection::CDisplayNameAttribute>(CString("Step Controller"))
        .GetRegistrar();
}

// The only controller registered here for bool values, and so the default one for them.
CRegistrar& CStepBoolCtrl::Register()
{
    return Begin<CStepBoolCtrl>("Engine::Scene::CStepBoolCtrl")
        .Attribute<CDefaultControllerAttribute>()
        .Constructor<CCreationParams>({"Params"})
        .Base<CController>()
        .Base<IBoolController>()
        .Base<ISupportGetORTControllerValue>()
        .Attribute<Reflection::CDisplayNameAttribute>(CString("Step Controller"))
        .GetRegistrar();
}

CRegistrar& CConstFloatController::Register()
{
    return Begin<CConstFloatController>("Engine::Scene::CConstFloatController")
        .Constructor<CCreationParams>({"Params"})
        .Base<CController>()
        .Base<IFloatController>()
        .Attribute<Reflection::CDisplayNameAttribute>(CString("Const Controller"))
        .GetRegistrar();
}

// Of the five float controllers, step, const, linear, bezier and noise, this one alone carries the
// default mark, so float maps to it in the default controller table.
CRegistrar& CLinearFloatCtrl::Register()
{
    return Begin<CLinearFloatCtrl>("Engine::Scene::CLinearFloatCtrl")
        .Attribute<CDefaultControllerAttribute>()
        .Constructor<CCreationParams>({"Params"})
        .Base<CController>()
        .Base<IFloatController>()
        .Base<ISupportGetORTControllerValue>()
        .Attribute<Reflection::CDisplayNameAttribute>(CString("Linear Controller"))
        .GetRegistrar();
}

CRegistrar& CLinearRotationCtrl::Register()
{
    return Begin<CLinearRotationCtrl>("Engine::Scene::CLinearRotationCtrl")
        .Constructor<CCreationParams>({"Params"})
        .Base<CController>()
        .Base<IAXYZController>()
        .Base<ISupportGetORTControllerValue>()
        .Attribute<Reflection::CDisplayNameAttribute>(CString("Linear Controller"))
        .GetRegistrar();
}

CRegistrar& CBezierFloatCtrl::Register()
{
    return Begin<CBezierFloatCtrl>("Engine::Scene::CBezierFloatCtrl")
        .Constructor<CCreationParams>({"Params"})
        .Base<CController>()
        .Base<IFloatController>()
        .Base<ISupportGetORTControllerValue>()
        .Attribute<Reflection::CDisplayNameAttribute>(CString("Bezier Controller"))
        .GetRegistrar();
}

// The string "Strenght" is the property's name, which ReadOldParamBlock compares with the names
// stored in a stream. Its spelling is thus part of the stored format and must not change on its
// own.
CRegistrar& CNoiseFloatControl::Register()
{
    return Begin<CNoiseFloatControl>("Engine::Scene::CNoiseFloatControl")
        .Constructor<CCreationParams>({"Params"})
        .Base<CController>()
        .Base<IFloatController>()
        .Attribute<Reflection::CDisplayNameAttribute>(CString("Noise Controller"))
        .Property<&CNoiseFloatControl::SetStrenght, &CNoiseFloatControl::GetStrenght>("Strenght")
        .GetRegistrar();
}

// clang-format off
CRegistrar IReflectionAnimObject::s_registrar;
// Objects in one source file are initialised in the order of their definitions, so these
// registrars exist by the time s_bRegistered below runs the Register functions that fill them.
// Define a new registrar above that initialiser, in the same place in the order as its Register
// call.
CRegistrar CStdController::s_registrar;
CRegistrar CEaseCurveList::s_registrar;
CRegistrar CTimeValue::s_registrar;
CRegistrar CMultCurveList::s_registrar;
CRegistrar IFloatController::s_registrar;
CRegistrar IBoolController::s_registrar;
CRegistrar IVector2Controller::s_registrar;
CRegistrar IVector3Controller::s_registrar;
CRegistrar IVector4Controller::s_registrar;
CRegistrar IAXYZController::s_registrar;
CRegistrar ISupportGetORTControllerValue::s_registrar;
CRegistrar CReferenceTarget::s_registrar;
CRegistrar CAnimatable::s_registrar;
CRegistrar CController::s_registrar;
CRegistrar CSubScene::s_registrar;
CRegistrar CScene::s_registrar;
CRegistrar CVector2Controller::s_registrar;
CRegistrar CSplineMotionController::s_registrar;
CRegistrar CVector3Controller::s_registrar;
CRegistrar CEuler3Controller::s_registrar;
CRegistrar CVector4Controller::s_registrar;
CRegistrar CRGBAController::s_registrar;
CRegistrar CVector2PointWithControlsListCtrl::s_registrar;
CRegistrar CStepFloatCtrl::s_registrar;
CRegistrar CStepBoolCtrl::s_registrar;
CRegistrar CConstFloatController::s_registrar;
CRegistrar CLinearFloatCtrl::s_registrar;
CRegistrar CLinearRotationCtrl::s_registrar;
CRegistrar CBezierFloatCtrl::s_registrar;
CRegistrar CNoiseFloatControl::s_registrar;
// clang-format on

namespace {

// The stored value has no meaning; the variable exists so that its initialiser makes the calls. A
// new class needs its call in this list as well as its Register function and registrar, since
// nothing else here runs the registration.
const bool s_bRegistered = [] {
    IReflectionAnimObject::Register();
    CStdController::Register();
    CEaseCurveList::Register();
    CTimeValue::Register();
    CMultCurveList::Register();
    IFloatController::Register();
    IBoolController::Register();
    IVector2Controller::Register();
    IVector3Controller::Register();
    IVector4Controller::Register();
    IAXYZController::Register();
    ISupportGetORTControllerValue::Register();
    CReferenceTarget::Register();
    CAnimatable::Register();
    CController::Register();
    CSubScene::Register();
    CScene::Register();
    CVector2Controller::Register();
    CSplineMotionController::Register();
    CVector3Controller::Register();
    CEuler3Controller::Register();
    CVector4Controller::Register();
    CRGBAController::Register();
    // A plain value type without a registrar of its own, entered under a nested name that differs
    // from the C++ name CPointList. It comes before CVector2PointWithControlsListCtrl, whose value
    // type attribute refers to it.
    Reflection::CValueTypeRegistration<CPointList>(
        CString("Engine::Scene::CVector2PointWithControlsKey::CVector2PointWithControlsValue"))
        .Comparer<CPointListComparer>()
        .Calculator<CPointListCalculator>()
        .DefaultConstructor();
    // The key type is entered by name alone, with no base, constructor or property, and the result
    // is not needed. The last argument is the same false that Begin passes for the classes.
    Reflection::RegistrarBegin<CVector2PointWithControlsKey>(CString("Engine::Scene::CVector2PointWithControlsKey"),
                                                             false);
    CVector2PointWithControlsListCtrl::Register();
    CStepFloatCtrl::Register();
    CStepBoolCtrl::Register();
    CConstFloatController::Register();
    CLinearFloatCtrl::Register();
    CLinearRotationCtrl::Register();
    CBezierFloatCtrl::Register();
    CNoiseFloatControl::Register();
    return true;
}();

}  // namespace

}  // namespace Engine::Scene
