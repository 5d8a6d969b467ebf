/*
 * Connects animation to the modifiers of a mesh and to the targets of a morph modifier. Parameter
 * accessors look up the wrapped place object on every call, convert between percent and the
 * fraction it stores, and fall back to zero or an empty list when it is gone. The modifier list
 * and the morph wrapper have no parameters of their own; their children are the wrappers held by
 * the place objects. Both present those children as numbered slots, and SerializeChildren saves
 * and restores them through that common view.
 */
#include "engine/anim/AniMeshModifiers.h"

#include "engine/anim/AniPlaceObjects.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/scene/SceneSerialize.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/modifiers/PlaceEditableMeshModifier.h"
#include "sdk/place/modifiers/PlaceMeshMorphModifier.h"
#include "sdk/place/modifiers/PlaceMeshRippleModifier.h"
#include "sdk/place/modifiers/PlaceMeshSplineHighlightModifier.h"
#include "sdk/place/modifiers/PlaceMeshSplineRayModifier.h"
#include "sdk/place/modifiers/PlaceMeshWrapModifier.h"

using Engine::CRefPtr;
using Engine::CString;
using Engine::Scene::CAnimatable;
using PlaceSDK::CPlaceMeshMorphModifier;
using PlaceSDK::CPlaceMeshMorphTarget;
using PlaceSDK::CPlaceMeshRippleModifier;
using PlaceSDK::CPlaceMeshSplineHighlightModifier;
using PlaceSDK::CPlaceMeshSplineRayModifier;
using PlaceSDK::CPlaceMeshWrapModifier;
using PlaceSDK::IPlaceEntity;

namespace {

// The children of the list and of the morph wrapper, as Serialize walks them.
class IChildSlots {
public:
    virtual ~IChildSlots() = default;
    virtual int Count() const = 0;
    // The result may be empty, for a slot whose object has no wrapper. The index must be below
    // Count, since the implementations do not check it.
    virtual CRefPtr<CAnimatable> Wrapper(int nIndex) const = 0;
    // The object a child read for slot nIndex wraps; the slot exists.
    virtual IPlaceEntity* Entity(int nIndex) const = 0;
    // The slot's object holds the child read for it.
    virtual void Adopt(int nIndex, PlaceSDK::CPlaceAnimObject* pWrapper) const = 0;
};

// Writing: the count of live children, then each one's index and record. Reading resolves each stored index
// against the current place and attaches the child read to its object and to the owner.
void SerializeChildren(CArchive& ar, uint32_t nVersion, CAnimatable& owner, const IChildSlots& slots,
                       const char* pOperation, const char* pSlotKind)
{
    // Two passes are needed because the number of live children precedes them in the stream. With
    // three slots of which 0 and 2 are live, the output is 2, then 0 and its record, then 2 and
    // its record. Both passes must apply the same liveness test, or the count would not match the
    // records that follow.
    if (ar.IsWriting()) {
        const int nCount = slots.Count();
        uint32_t nLive = 0;
        for (int i = 0; i < nCount; ++i)
            nLive += slots.Wrapper(i).IsLive() ? 1 : 0;
        ar.WriteUInt32(nLive);
        for (int i = 0; i < nCount; ++i) {
            const CRefPtr<CAnimatable> child = slots.Wrapper(i);
            if (!child.IsLive())
                continue;
            // The slot number is stored, not a running count, because skipped slots would
            // otherwise shift later children onto the wrong object.
            ar.WriteUInt32(static_cast<uint32_t>(i));
            child->Serialize(ar, nVersion);
        }
        return;
    }
    // A count of zero reads nothing further. The children's place objects must already exist, as
    // reading makes wrappers but never slots.
    const uint32_t nEntries = ar.ReadUInt32();
    for (uint32_t n = 0; n < nEntries; ++n) {
        const uint32_t nIndex = ar.ReadUInt32();
        // A scene that does not match its place names slots that are not there.
        if (nIndex >= static_cast<uint32_t>(slots.Count()))
            throw Engine::CException("%s : FAILED : Invalid %s index %d", pOperation, pSlotKind,
                                    static_cast<int32_t>(nIndex));
        // The check above makes this cast lossless: the index is below a count that itself fits in
        // an int.
        const int i = static_cast<int>(nIndex);
        // The child is created in the owner's arena and bound to the slot's object from the start.
        // The local reference keeps it alive until the object and the owner have taken theirs.
        const CRefPtr<CAnimatable> child = Engine::Scene::ReadObjectByClassName(
            ar, nVersion, Engine::Scene::CCreationParams{owner.GetArena(), slots.Entity(i)});
        // Null if the stored class is not a place wrapper. The owner's reference is then skipped,
        // though Adopt is still called with the null.
        auto* pWrapper = Engine::DynamicCast<PlaceSDK::CPlaceAnimObject>(child.Get());
        slots.Adopt(i, pWrapper);
        if (pWrapper)
            owner.AddReference(pWrapper, 0);
    }
}

CRefPtr<CAnimatable> AsAnimatable(const CRefPtr<PlaceSDK::CPlaceAnimObject>& wrapper)
{
    // Goes through the raw pointer to convert to the base type; the new CRefPtr takes a reference
    // of its own on the same object.
    return CRefPtr<CAnimatable>(wrapper.Get());
}

}  // namespace

// --- base -----------------------------------------------------------------------------------------------------

void CAniMeshBaseModifier::DeleteMe()
{
    // The base class tears down while the entity pointer is still set; it is cleared afterwards so
    // that the wrapper keeps no pointer to the place object.
    CAniBaseObject::DeleteMe();
    m_pEntity = nullptr;
}

// --- morph target ---------------------------------------------------------------------------------------------

void CAniMeshMorphModifierTarget::SetWeight(float fPercent)
{
    // The target stores a fraction, so a weight of 50 is written as 0.5 and GetWeight turns it
    // back into 50.
    if (auto* pTarget = GetEntityAs<CPlaceMeshMorphTarget>())
        pTarget->m_fWeight = fPercent * kAniFromPercent;
}

float CAniMeshMorphModifierTarget::GetWeight() const
{
    const auto* pTarget = GetEntityAs<CPlaceMeshMorphTarget>();
    return pTarget ? pTarget->m_fWeight * kAniToPercent : 0.0f;
}

// --- spline highlight and spline ray ---------------------------------------------------------------------------

using CHighlight = CPlaceMeshSplineHighlightModifier;
using CRay = CPlaceMeshSplineRayModifier;

// The template arguments name the place class and its accessor, so these one-liners go through the
// modifier's own methods and do not write its fields directly. The ray and ripple wrappers below
// follow the same pattern.
void CAniMeshSplineHighlightModifier::SetLength(float f) { SetPercent<CHighlight, &CHighlight::SetLength>(f); }
float CAniMeshSplineHighlightModifier::GetLength() const { return GetPercent<CHighlight, &CHighlight::GetLength>(); }
void CAniMeshSplineHighlightModifier::SetOffset(float f) { SetPercent<CHighlight, &CHighlight::SetOffset>(f); }
float CAniMeshSplineHighlightModifier::GetOffset() const { return GetPercent<CHighlight, &CHighlight::GetOffset>(); }

void CAniMeshSplineRayModifier::SetLength(float f) { SetPercent<CRay, &CRay::SetLength>(f); }
float CAniMeshSplineRayModifier::GetLength() const { return GetPercent<CRay, &CRay::GetLength>(); }
void CAniMeshSplineRayModifier::SetOffset(float f) { SetPercent<CRay, &CRay::SetOffset>(f); }
float CAniMeshSplineRayModifier::GetOffset() const { return GetPercent<CRay, &CRay::GetOffset>(); }
void CAniMeshSplineRayModifier::SetWidth(float f) { SetPercent<CRay, &CRay::SetWidth>(f); }
float CAniMeshSplineRayModifier::GetWidth() const { return GetPercent<CRay, &CRay::GetWidth>(); }

// --- ripple ---------------------------------------------------------------------------------------------------

using CRipple = CPlaceMeshRippleModifier;

void CAniMeshRippleModifier::SetWaveAmp(float f) { SetPercent<CRipple, &CRipple::SetWaveAmp>(f); }
float CAniMeshRippleModifier::GetWaveAmp() const { return GetPercent<CRipple, &CRipple::GetWaveAmp>(); }
void CAniMeshRippleModifier::SetLength(float f) { SetPercent<CRipple, &CRipple::SetLength>(f); }
float CAniMeshRippleModifier::GetLength() const { return GetPercent<CRipple, &CRipple::GetLength>(); }
void CAniMeshRippleModifier::SetPhase(float f) { SetPercent<CRipple, &CRipple::SetPhase>(f); }
float CAniMeshRippleModifier::GetPhase() const { return GetPercent<CRipple, &CRipple::GetPhase>(); }

// Scales the two components by hand because the value is a vector: (50, 25) percent reaches the
// ripple as (0.5, 0.25).
void CAniMeshRippleModifier::SetPosition(Engine::Geometry::CVector2 percent)
{
    if (auto* pRipple = GetEntityAs<CRipple>())
        pRipple->SetPosition(Engine::Geometry::CVector2{percent.x * kAniFromPercent, percent.y * kAniFromPercent});
}

Engine::Geometry::CVector2 CAniMeshRippleModifier::GetPosition() const
{
    const auto* pRipple = GetEntityAs<CRipple>();
    if (!pRipple)
        return Engine::Geometry::CVector2{};
    const Engine::Geometry::CVector2 position = pRipple->GetPosition();
    return Engine::Geometry::CVector2{position.x * kAniToPercent, position.y * kAniToPercent};
}

// --- wrap -----------------------------------------------------------------------------------------------------

CAniMeshWrapModifier::CAniMeshWrapModifier(const Engine::Scene::CCreationParams& params)
    : CAniMeshBaseModifier(params)
{
    // The parameters are set up before a controller is attached to index 0, and the evaluation
    // comes last, once the controller is in place. The controller gets a null object in its
    // creation parameters, as it wraps nothing in the place.
    MakeParams(this);
    const CRefPtr<CAnimatable> points(Engine::Scene::CreateObjectOfType(
        Engine::Reflection::DescriptorOf<Engine::Scene::CVector2PointWithControlsListCtrl>(),
        Engine::Scene::CCreationParams{params.pArena, nullptr}));
    AttachParamController(0, points.Get());
    // A controller without keys is static, so this leaves the modifier's own points as they are.
    Evaluate(0.0);
}

void CAniMeshWrapModifier::SetPoints(Engine::Scene::CPointList points)
{
    // The list arrives by value and is moved into the modifier, replacing its points as a whole.
    // Without a modifier it is simply dropped.
    if (auto* pWrap = GetEntityAs<CPlaceMeshWrapModifier>())
        pWrap->GetPoints() = std::move(points);
}

Engine::Scene::CPointList CAniMeshWrapModifier::GetPoints() const
{
    const auto* pWrap = GetEntityAs<CPlaceMeshWrapModifier>();
    return pWrap ? pWrap->GetPoints() : Engine::Scene::CPointList();
}

// --- morph modifier -------------------------------------------------------------------------------------------

namespace {

// A short-lived view of a morph modifier's targets, built afresh for each call and owning nothing.
// The pointer may be null, which Count reports as zero slots; the other methods dereference it
// unchecked, so callers have to stay within Count.
class CTargetSlots final : public IChildSlots {
public:
    explicit CTargetSlots(const CPlaceMeshMorphModifier* pMorph) : m_pMorph(pMorph) {}
    int Count() const override { return m_pMorph ? static_cast<int>(m_pMorph->GetTargets().size()) : 0; }
    CRefPtr<CAnimatable> Wrapper(int nIndex) const override { return AsAnimatable(Target(nIndex)->GetAnimObject()); }
    IPlaceEntity* Entity(int nIndex) const override { return Target(nIndex); }
    void Adopt(int nIndex, PlaceSDK::CPlaceAnimObject* pWrapper) const override
    {
        Target(nIndex)->AdoptAnimObject(pWrapper);
    }

private:
    CPlaceMeshMorphTarget* Target(int nIndex) const { return m_pMorph->GetTargets()[static_cast<size_t>(nIndex)]; }

    const CPlaceMeshMorphModifier* m_pMorph;
};

}  // namespace

// The base record precedes the children. If the wrapper has no morph modifier when reading, there
// are zero slots, so a stream with one or more targets throws while an empty one passes.
bool CAniMeshMorphModifier::Serialize(CArchive& ar, uint32_t nVersion)
{
    if (!CAniMeshBaseModifier::Serialize(ar, nVersion))
        return false;
    SerializeChildren(ar, nVersion, *this, CTargetSlots(GetEntityAs<CPlaceMeshMorphModifier>()),
                      "CAniMeshMorphModifier::Serialize(...)", "target");
    return true;
}

// Adds the same reference that SerializeChildren adds for a child it reads, but does not call
// AdoptAnimObject, so the target's own hold on the wrapper is not set here.
void CAniMeshMorphModifier::AddTargetWrapper(PlaceSDK::CPlaceAnimObject* pWrapper)
{
    AddReference(pWrapper, 0);
}

CRefPtr<CAnimatable> CAniMeshMorphModifier::GetParamController(int) const
{
    return nullptr;
}

void CAniMeshMorphModifier::SetParamController(CAnimatable*, int) {}

// Counts all targets, with or without a live wrapper, so GetSubAnim can return an empty pointer
// even for an index in range.
int CAniMeshMorphModifier::GetNumSubAnims() const
{
    return CTargetSlots(GetEntityAs<CPlaceMeshMorphModifier>()).Count();
}

CRefPtr<CAnimatable> CAniMeshMorphModifier::GetSubAnim(int nIndex) const
{
    const CTargetSlots slots(GetEntityAs<CPlaceMeshMorphModifier>());
    return nIndex >= 0 && nIndex < slots.Count() ? slots.Wrapper(nIndex) : nullptr;
}

// The index is not checked and counts from zero, so the first target is named "Target 0".
CString CAniMeshMorphModifier::GetSubAnimName(int nIndex) const
{
    return CString::Format("Target %d", nIndex);
}

Engine::Reflection::CProperty* CAniMeshMorphModifier::GetParamProperty(int) const
{
    return nullptr;
}

Engine::Scene::CSubAnimValueType CAniMeshMorphModifier::GetSubAnimValueType(int nIndex) const
{
    // The answer does not depend on the target itself: children are reported as float parameters,
    // which fits their single Weight.
    return FloatParamValueType(nIndex);
}

// --- modifier list --------------------------------------------------------------------------------------------

namespace {

// The same kind of view over a mesh's modifiers, with the same rule that a null mesh means zero
// slots. Modifier is public here because GetSubAnimName needs the modifier's type, which the slot
// interface does not offer.
class CModifierSlots final : public IChildSlots {
public:
    explicit CModifierSlots(const PlaceSDK::CPlaceMeshObject* pMesh) : m_pMesh(pMesh) {}
    int Count() const override { return m_pMesh ? static_cast<int>(m_pMesh->GetModifiers().size()) : 0; }
    CRefPtr<CAnimatable> Wrapper(int nIndex) const override
    {
        return AsAnimatable(Modifier(nIndex)->GetAnimObject());
    }
    IPlaceEntity* Entity(int nIndex) const override { return Modifier(nIndex); }
    void Adopt(int nIndex, PlaceSDK::CPlaceAnimObject* pWrapper) const override
    {
        Modifier(nIndex)->AdoptAnimObject(pWrapper);
    }
    PlaceSDK::CPlaceBaseMeshModifier* Modifier(int nIndex) const
    {
        return m_pMesh->GetModifiers()[static_cast<size_t>(nIndex)];
    }

private:
    const PlaceSDK::CPlaceMeshObject* m_pMesh;
};

}  // namespace

CAniMeshModifierList::CAniMeshModifierList(const Engine::Scene::CCreationParams& params, CAniMeshObject* pOwner)
    : CAnimatable(params), m_pOwner(pOwner)
{
    // The list is its own animation target: its pointer is boxed under the type
    // CAniMeshModifierList* and set as the target.
    Engine::Reflection::CValue self;
    Engine::Reflection::Box<CAniMeshModifierList*>(self, this);
    SetTarget(self);
}

PlaceSDK::CPlaceMeshObject* CAniMeshModifierList::GetMesh() const
{
    // Asked of the owner on each call and not cached, so the list follows whatever mesh object the
    // owner wraps at that moment.
    return m_pOwner ? m_pOwner->GetPlaceObjectAs<PlaceSDK::CPlaceMeshObject>() : nullptr;
}

// Writes the children straight away, with no base record ahead of them, unlike the morph modifier.
// Adding one would change the stream layout.
bool CAniMeshModifierList::Serialize(CArchive& ar, uint32_t nVersion)
{
    SerializeChildren(ar, nVersion, *this, CModifierSlots(GetMesh()),
                      "CAniMeshModifierList::Serialize(...)", "modifier");
    return true;
}

CRefPtr<CAnimatable> CAniMeshModifierList::GetParamController(int) const
{
    return nullptr;
}

void CAniMeshModifierList::SetParamController(CAnimatable*, int) {}

int CAniMeshModifierList::GetNumSubAnims() const
{
    return CModifierSlots(GetMesh()).Count();
}

CRefPtr<CAnimatable> CAniMeshModifierList::GetSubAnim(int nIndex) const
{
    const CModifierSlots slots(GetMesh());
    return nIndex >= 0 && nIndex < slots.Count() ? slots.Wrapper(nIndex) : nullptr;
}

CString CAniMeshModifierList::GetSubAnimName(int nIndex) const
{
    const CModifierSlots slots(GetMesh());
    // The range check has to come first because Modifier indexes without one. Names come from the
    // modifier's class, so two modifiers of the same class on a mesh share a name and it cannot
    // serve as a key.
    if (nIndex < 0 || nIndex >= slots.Count())
        return CString();
    return Engine::Reflection::DescriptorOf(slots.Modifier(nIndex)->GetType())->GetShortName();
}

Engine::Reflection::CProperty* CAniMeshModifierList::GetParamProperty(int) const
{
    return nullptr;
}
