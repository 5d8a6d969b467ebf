// The place object and mesh modifier wrappers, registered with the type registry before the entry point under their
// bare class names, which scene streams store; and the place objects' and modifiers' wrapper creators, one per kind,
// filled in the same step. All registrations live in this one file so that their static initialisers run in a fixed
// order.

#include "engine/anim/AniGlimObject.h"
#include "engine/anim/AniMeshModifiers.h"
#include "engine/anim/AniPlaceObjects.h"
#include "engine/anim/AniSpriteObject.h"
#include "engine/reflection/Registrar.h"
#include "engine/scene/SceneSerialize.h"
#include "engine/values/GeometryReflection.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/modifiers/PlaceMeshMorphModifier.h"

using Engine::CRefPtr;
using Engine::CString;
using Engine::Reflection::CClassRegistration;
using Engine::Reflection::CRegistrar;
using Engine::Scene::CAnimatable;
using Engine::Scene::CCreationParams;

namespace {

// Starts a registration chain on T's own static registrar, so T::s_registrar has to be constructed
// before a Register method runs. The builder comes back by value; the Register methods hang base,
// constructor and properties on it and finish with GetRegistrar.
template <class T>
CClassRegistration<T> Begin(const char* pName)
{
    return CClassRegistration<T>(T::s_registrar, CString(pName), false);
}

// A wrapper that is created by name: its "Params" constructor, then its base.
template <class T>
CClassRegistration<T>& AddWrapperBase(CClassRegistration<T>& registration)
{
    // T is a dependent type, so the template keyword is needed before Constructor and Base;
    // without it the angle brackets would not parse as template arguments. The registered
    // constructor takes a single CCreationParams, the same type that the two creator templates in
    // this namespace pass to CreateObjectOfType. The chain is handed back by reference so that a
    // Register method can go on adding properties.
    return registration.template Constructor<CCreationParams>({"Params"}).template Base<CAniPlaceBaseObject>();
}

// Made through the class's registered constructor, in the arena (the heap without one), attached to the object.
template <class T>
CRefPtr<PlaceSDK::CPlaceAnimObject> CreateAnimWrapper(PlaceSDK::CPlaceObject& object,
                                                       Engine::Scene::CObjectArena* pArena)
{
    // The braces fill CCreationParams in order, arena first and wrapped object second. T must have
    // been registered with its Params constructor before this runs, which is why the creators are
    // installed after the Register calls.
    CAnimatable* pWrapper =
        Engine::Scene::CreateObjectOfType(Engine::Reflection::DescriptorOf<T>(), CCreationParams{pArena, &object});
    // The downcast is unchecked. It holds because the descriptor used for the creation is that of
    // the same T, so the two template arguments must stay equal if either is changed.
    return CRefPtr<PlaceSDK::CPlaceAnimObject>(static_cast<T*>(pWrapper));
}

// The animation target of a modifier's or morph target's wrapper is its owner's: the mesh wrapper's for a modifier,
// the morph wrapper's for a target. The owner's wrapper is live whenever the place side asks for one.
Engine::Scene::CObjectArena* OwnerArena(PlaceSDK::IPlaceEntity& entity)
{
    // Works from the entity up to its owner: a modifier leads to its mesh object, a morph target
    // to the modifier that owns it, and the owner's wrapper then supplies the arena. The wrapper
    // is held by reference count in the local variable until the arena has been read from it.
    CRefPtr<PlaceSDK::CPlaceAnimObject> owner;
    if (auto* pModifier = Engine::DynamicCast<PlaceSDK::CPlaceBaseModifier>(&entity)) {
        // A modifier that is not attached to a mesh leaves the owner empty, so the function
        // returns a null arena instead of dereferencing a missing mesh.
        if (PlaceSDK::CPlaceMeshObject* pMesh = pModifier->GetMeshObject())
            owner = pMesh->GetAnimObject();
    } else if (auto* pTarget = Engine::DynamicCast<PlaceSDK::CPlaceMeshMorphTarget>(&entity)) {
        // GetOwner yields a reference, so unlike the mesh lookup there is no null case to test: a
        // target is expected to belong to a modifier.
        owner = pTarget->GetOwner().GetAnimObject();
    }
    // Null covers three cases: an entity of neither kind, a modifier without a mesh, and an owner
    // without a wrapper.
    return owner ? owner->GetArena() : nullptr;
}

// Made through the class's registered constructor in the owner's arena; the modifier or target keeps it.
template <class T>
CRefPtr<PlaceSDK::CPlaceAnimObject> CreateModifierWrapper(PlaceSDK::IPlaceEntity& entity)
{
    // The place side passes no arena for modifiers, so it is derived from the entity first. For a
    // morph target on a mesh, for example, the target's wrapper lands in the arena of the morph
    // modifier's wrapper, which in turn was given the mesh wrapper's.
    CAnimatable* pWrapper = Engine::Scene::CreateObjectOfType(Engine::Reflection::DescriptorOf<T>(),
                                                              CCreationParams{OwnerArena(entity), &entity});
    // Unchecked downcast, valid because the object was created from the descriptor of the same T.
    return CRefPtr<PlaceSDK::CPlaceAnimObject>(static_cast<T*>(pWrapper));
}

// A modifier wrapper: made by name with its "Params" constructor, under the common modifier base.
template <class T>
CClassRegistration<T>& AddModifierBase(CClassRegistration<T>& registration)
{
    // Differs from AddWrapperBase in the base class alone. A wrapper registered with the wrong
    // helper would be listed under a base it does not derive from.
    return registration.template Constructor<CCreationParams>({"Params"}).template Base<CAniMeshBaseModifier>();
}

}  // namespace

// Lists the properties shared by the place object wrappers. No constructor is added, so this class
// is there to be named as a base and is not itself made from creation parameters. Opacity is left
// out on purpose of the hierarchy: the mesh, sprite and glim wrappers register it themselves, the
// others do not offer it.
CRegistrar& CAniPlaceBaseObject::Register()
{
    return Begin<CAniPlaceBaseObject>("CAniPlaceBaseObject")
        .Base<CAnimatable>()
        .Property<&CAniPlaceBaseObject::SetAngle, &CAniPlaceBaseObject::GetAngle>("Angle")
        .Property<&CAniPlaceBaseObject::SetPosition, &CAniPlaceBaseObject::GetPosition>("Position")
        .Property<&CAniPlaceBaseObject::SetPosition3D, &CAniPlaceBaseObject::GetPosition3D>("Position3D")
        .Property<&CAniPlaceBaseObject::SetRotation3D, &CAniPlaceBaseObject::GetRotation3D>("Rotation3D")
        .Property<&CAniPlaceBaseObject::SetZoom, &CAniPlaceBaseObject::GetZoom>("Zoom")
        .Property<&CAniPlaceBaseObject::SetZoom3D, &CAniPlaceBaseObject::GetZoom3D>("Zoom3D")
        .Property<&CAniPlaceBaseObject::SetSize, &CAniPlaceBaseObject::GetSize>("Size")
        .Property<&CAniPlaceBaseObject::SetColor, &CAniPlaceBaseObject::GetColor>("Color")
        .Property<&CAniPlaceBaseObject::SetHide, &CAniPlaceBaseObject::GetHide>("Hide")
        .GetRegistrar();
}

CRegistrar& CAniPlaceObject::Register()
{
    // The builder needs a name because AddWrapperBase takes a non-const reference, which a
    // temporary returned by Begin cannot bind to. The same two-step form recurs in the Register
    // methods below.
    auto registration = Begin<CAniPlaceObject>("CAniPlaceObject");
    return AddWrapperBase(registration).GetRegistrar();
}

CRegistrar& CAniGroupObject::Register()
{
    auto registration = Begin<CAniGroupObject>("CAniGroupObject");
    return AddWrapperBase(registration).GetRegistrar();
}

CRegistrar& CAniSplineObject::Register()
{
    auto registration = Begin<CAniSplineObject>("CAniSplineObject");
    return AddWrapperBase(registration).GetRegistrar();
}

CRegistrar& CAniPointObject::Register()
{
    auto registration = Begin<CAniPointObject>("CAniPointObject");
    return AddWrapperBase(registration).GetRegistrar();
}

CRegistrar& CAniMeshObject::Register()
{
    auto registration = Begin<CAniMeshObject>("CAniMeshObject");
    // In each Property the setter is the first template argument and the getter the second. The
    // string is the property's public name, and it need not match the C++ identifier, so renaming
    // a method leaves it alone.
    return AddWrapperBase(registration)
        .Property<&CAniMeshObject::SetOpacity, &CAniMeshObject::GetOpacity>("Opacity")
        .GetRegistrar();
}

CRegistrar& CAniCameraObject::Register()
{
    auto registration = Begin<CAniCameraObject>("CAniCameraObject");
    return AddWrapperBase(registration)
        .Property<&CAniCameraObject::SetFOV, &CAniCameraObject::GetFOV>("FOV")
        .GetRegistrar();
}

CRegistrar& CAniSpriteObject::Register()
{
    auto registration = Begin<CAniSpriteObject>("CAniSpriteObject");
    return AddWrapperBase(registration)
        .Property<&CAniSpriteObject::SetFrame, &CAniSpriteObject::GetFrame>("Frame")
        .Property<&CAniSpriteObject::SetSpriteOffset, &CAniSpriteObject::GetSpriteOffset>("SpriteOffset")
        .Property<&CAniSpriteObject::SetSpriteTile, &CAniSpriteObject::GetSpriteTile>("SpriteTile")
        .Property<&CAniSpriteObject::SetOpacity, &CAniSpriteObject::GetOpacity>("Opacity")
        .Property<&CAniSpriteObject::SetFlipX, &CAniSpriteObject::GetFlipX>("FlipX")
        .Property<&CAniSpriteObject::SetFlipY, &CAniSpriteObject::GetFlipY>("FlipY")
        .GetRegistrar();
}

CRegistrar& CAniGlimObject::Register()
{
    auto registration = Begin<CAniGlimObject>("CAniGlimObject");
    // SetOpacity and GetOpacity are members of CAniPlaceBaseObject that the class republishes with
    // using declarations. Taking their address through CAniGlimObject therefore still gives
    // pointers to members of the base class.
    return AddWrapperBase(registration)
        .Property<&CAniGlimObject::SetTime, &CAniGlimObject::GetTime>("Time")
        .Property<&CAniGlimObject::SetIsEmitting, &CAniGlimObject::GetIsEmitting>("IsEmitting")
        .Property<&CAniGlimObject::SetTintColor, &CAniGlimObject::GetTintColor>("TintColor")
        .Property<&CAniGlimObject::SetOpacity, &CAniGlimObject::GetOpacity>("Opacity")
        .Property<&CAniGlimObject::SetEmitterShapeOffset, &CAniGlimObject::GetEmitterShapeOffset>("EmitterShapeOffset")
        .Property<&CAniGlimObject::SetEmitterShapeSpread, &CAniGlimObject::GetEmitterShapeSpread>("EmitterShapeSpread")
        .Property<&CAniGlimObject::SetNumMultipleEmitters, &CAniGlimObject::GetNumMultipleEmitters>(
            "NumMultipleEmitters")
        .GetRegistrar();
}

// Without a constructor or properties of its own, this entry places the modifier wrappers under
// one common type, which AddModifierBase names as their base.
CRegistrar& CAniMeshBaseModifier::Register()
{
    return Begin<CAniMeshBaseModifier>("CAniMeshBaseModifier").Base<CAnimatable>().GetRegistrar();
}

// No Params constructor is registered, since the list's constructor also takes the CAniMeshObject
// that owns it, which creation by name could not supply. It derives directly from CAnimatable and
// not from the modifier base.
CRegistrar& CAniMeshModifierList::Register()
{
    return Begin<CAniMeshModifierList>("CAniMeshModifierList").Base<CAnimatable>().GetRegistrar();
}

// There are no properties to add: what can be animated on a morph sits on its targets, which the
// wrapper exposes as sub-animations.
CRegistrar& CAniMeshMorphModifier::Register()
{
    auto registration = Begin<CAniMeshMorphModifier>("CAniMeshMorphModifier");
    return AddModifierBase(registration).GetRegistrar();
}

// A target is not itself a mesh modifier on the place side, yet its wrapper shares the modifier
// base and so is built from the same creation parameters.
CRegistrar& CAniMeshMorphModifierTarget::Register()
{
    auto registration = Begin<CAniMeshMorphModifierTarget>("CAniMeshMorphModifierTarget");
    return AddModifierBase(registration)
        .Property<&CAniMeshMorphModifierTarget::SetWeight, &CAniMeshMorphModifierTarget::GetWeight>("Weight")
        .GetRegistrar();
}

CRegistrar& CAniMeshEditableMeshModifier::Register()
{
    auto registration = Begin<CAniMeshEditableMeshModifier>("CAniMeshEditableMeshModifier");
    return AddModifierBase(registration).GetRegistrar();
}

CRegistrar& CAniMeshRibbonsModifier::Register()
{
    auto registration = Begin<CAniMeshRibbonsModifier>("CAniMeshRibbonsModifier");
    return AddModifierBase(registration)
        .Property<&CAniMeshRibbonsModifier::SetPhase, &CAniMeshRibbonsModifier::GetPhase>("Phase")
        .GetRegistrar();
}

CRegistrar& CAniMeshSplineHighlightModifier::Register()
{
    using C = CAniMeshSplineHighlightModifier;
    auto registration = Begin<C>("CAniMeshSplineHighlightModifier");
    return AddModifierBase(registration)
        .Property<&C::SetLength, &C::GetLength>("Length")
        .Property<&C::SetOffset, &C::GetOffset>("Offset")
        .GetRegistrar();
}

CRegistrar& CAniMeshSplineRayModifier::Register()
{
    using C = CAniMeshSplineRayModifier;
    auto registration = Begin<C>("CAniMeshSplineRayModifier");
    return AddModifierBase(registration)
        .Property<&C::SetLength, &C::GetLength>("Length")
        .Property<&C::SetOffset, &C::GetOffset>("Offset")
        .Property<&C::SetWidth, &C::GetWidth>("Width")
        .GetRegistrar();
}

CRegistrar& CAniMeshRippleModifier::Register()
{
    using C = CAniMeshRippleModifier;
    auto registration = Begin<C>("CAniMeshRippleModifier");
    // Position is a two-component vector, while the other three properties are single floats.
    return AddModifierBase(registration)
        .Property<&C::SetWaveAmp, &C::GetWaveAmp>("WaveAmp")
        .Property<&C::SetLength, &C::GetLength>("Length")
        .Property<&C::SetPhase, &C::GetPhase>("Phase")
        .Property<&C::SetPosition, &C::GetPosition>("Position")
        .GetRegistrar();
}

CRegistrar& CAniMeshWrapModifier::Register()
{
    auto registration = Begin<CAniMeshWrapModifier>("CAniMeshWrapModifier");
    // Points carries a whole point list as one value. It is the class's one property, and the
    // wrapper's constructor attaches a point list controller at parameter index 0 for it.
    return AddModifierBase(registration)
        .Property<&CAniMeshWrapModifier::SetPoints, &CAniMeshWrapModifier::GetPoints>("Points")
        .GetRegistrar();
}

CRegistrar& CAniMeshHotelFlagModifier::Register()
{
    auto registration = Begin<CAniMeshHotelFlagModifier>("CAniMeshHotelFlagModifier");
    return AddModifierBase(registration).GetRegistrar();
}

CRegistrar& CAniMeshSplineNoiseModifier::Register()
{
    auto registration = Begin<CAniMeshSplineNoiseModifier>("CAniMeshSplineNoiseModifier");
    return AddModifierBase(registration).GetRegistrar();
}

// clang-format off
CRegistrar CAniPlaceBaseObject::s_registrar;
// These definitions have to stay above s_bRegistered. Within one translation unit, objects are
// initialised from top to bottom, and the initialiser below writes into the registrars.
CRegistrar CAniPlaceObject::s_registrar;
CRegistrar CAniGroupObject::s_registrar;
CRegistrar CAniSplineObject::s_registrar;
CRegistrar CAniPointObject::s_registrar;
CRegistrar CAniMeshObject::s_registrar;
CRegistrar CAniCameraObject::s_registrar;
CRegistrar CAniSpriteObject::s_registrar;
CRegistrar CAniGlimObject::s_registrar;
CRegistrar CAniMeshBaseModifier::s_registrar;
CRegistrar CAniMeshModifierList::s_registrar;
CRegistrar CAniMeshMorphModifier::s_registrar;
CRegistrar CAniMeshMorphModifierTarget::s_registrar;
CRegistrar CAniMeshEditableMeshModifier::s_registrar;
CRegistrar CAniMeshRibbonsModifier::s_registrar;
CRegistrar CAniMeshSplineHighlightModifier::s_registrar;
CRegistrar CAniMeshSplineRayModifier::s_registrar;
CRegistrar CAniMeshRippleModifier::s_registrar;
CRegistrar CAniMeshWrapModifier::s_registrar;
CRegistrar CAniMeshHotelFlagModifier::s_registrar;
CRegistrar CAniMeshSplineNoiseModifier::s_registrar;
// clang-format on

namespace {

// The flag exists for its initialiser, which runs the registrations during static initialisation.
// The order inside is deliberate: the classes go first, the creators that rely on them second.
const bool s_bRegistered = [] {
    // The place base comes before the wrappers that name it as their base, and
    // CAniMeshBaseModifier likewise precedes the modifier wrappers. A new class belongs after its
    // base, and it also needs a registrar definition above.
    CAniPlaceBaseObject::Register();
    CAniPlaceObject::Register();
    CAniGroupObject::Register();
    CAniSplineObject::Register();
    CAniPointObject::Register();
    CAniMeshObject::Register();
    CAniCameraObject::Register();
    CAniSpriteObject::Register();
    CAniGlimObject::Register();
    CAniMeshBaseModifier::Register();
    CAniMeshModifierList::Register();
    CAniMeshMorphModifier::Register();
    CAniMeshMorphModifierTarget::Register();
    CAniMeshEditableMeshModifier::Register();
    CAniMeshRibbonsModifier::Register();
    CAniMeshSplineHighlightModifier::Register();
    CAniMeshSplineRayModifier::Register();
    CAniMeshRippleModifier::Register();
    CAniMeshWrapModifier::Register();
    CAniMeshHotelFlagModifier::Register();
    CAniMeshSplineNoiseModifier::Register();
    using namespace PlaceSDK;
    // Each line ties a kind constant to the creator instantiated for its wrapper class. The
    // compiler cannot catch a wrong pairing, because the instantiations share one function type: a
    // swapped pair would compile and attach the wrong wrapper.
    SetPlaceAnimCreator(ANIM_PLACE_OBJECT, &CreateAnimWrapper<CAniPlaceObject>);
    SetPlaceAnimCreator(ANIM_SPRITE, &CreateAnimWrapper<CAniSpriteObject>);
    SetPlaceAnimCreator(ANIM_SPLINE, &CreateAnimWrapper<CAniSplineObject>);
    SetPlaceAnimCreator(ANIM_GROUP, &CreateAnimWrapper<CAniGroupObject>);
    SetPlaceAnimCreator(ANIM_POINT, &CreateAnimWrapper<CAniPointObject>);
    SetPlaceAnimCreator(ANIM_GLIM, &CreateAnimWrapper<CAniGlimObject>);
    SetPlaceAnimCreator(ANIM_CAMERA, &CreateAnimWrapper<CAniCameraObject>);
    SetPlaceAnimCreator(ANIM_MESH, &CreateAnimWrapper<CAniMeshObject>);
    // Modifier creators have a different signature: they get an entity and no arena, and find the
    // arena through OwnerArena.
    SetPlaceModifierAnimCreator(ANIM_MORPH_MODIFIER, &CreateModifierWrapper<CAniMeshMorphModifier>);
    // Morph targets go through the modifier creators too, and they are the reason OwnerArena has a
    // second branch.
    SetPlaceModifierAnimCreator(ANIM_MORPH_TARGET, &CreateModifierWrapper<CAniMeshMorphModifierTarget>);
    SetPlaceModifierAnimCreator(ANIM_EDITABLE_MESH_MODIFIER, &CreateModifierWrapper<CAniMeshEditableMeshModifier>);
    SetPlaceModifierAnimCreator(ANIM_SPLINE_RAY_MODIFIER, &CreateModifierWrapper<CAniMeshSplineRayModifier>);
    SetPlaceModifierAnimCreator(ANIM_SPLINE_HIGHLIGHT_MODIFIER,
                                &CreateModifierWrapper<CAniMeshSplineHighlightModifier>);
    SetPlaceModifierAnimCreator(ANIM_SPLINE_NOISE_MODIFIER, &CreateModifierWrapper<CAniMeshSplineNoiseModifier>);
    SetPlaceModifierAnimCreator(ANIM_HOTEL_FLAG_MODIFIER, &CreateModifierWrapper<CAniMeshHotelFlagModifier>);
    SetPlaceModifierAnimCreator(ANIM_WRAP_MODIFIER, &CreateModifierWrapper<CAniMeshWrapModifier>);
    SetPlaceModifierAnimCreator(ANIM_RIPPLE_MODIFIER, &CreateModifierWrapper<CAniMeshRippleModifier>);
    return true;
}();

}  // namespace
