/*
 * Carries animated values between a wrapper's registered properties and the transform, colour and
 * flags of one place object, converting units on the way. The link is made by Attach, which a
 * concrete constructor reaches through Finish and a scene load through Serialize, and is dropped
 * by DeleteMe. The accessors share m_pObject and keep no copy of the values, so a getter reads
 * what the object holds now. The 2D and 3D properties write the same transform fields, so
 * whichever is set last wins.
 */
#include "engine/anim/AniPlaceBaseObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/core/PlaceException.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/SceneSerialize.h"
#include "sdk/place/PlaceFile.h"

using Engine::CColor;
using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CAXYZ;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using Engine::Geometry::CVector4;
using PlaceSDK::CPlaceObject;

namespace {

// Goes into the header of the object record only. It is separate from the nVersion handed to
// Serialize, which decides whether the animatable's record is present.
constexpr uint32_t kPlaceObjectChunkVersion = 257;
// Scene data from this version on carries the animatable's own record before the wrapper's.
constexpr uint32_t kFirstVersionWithAnimatable = 261;

// Turns one 8-bit channel into percent: 51 gives 51 / 255 * 100 = 20, and 255 gives 100.
float ByteToPercent(uint32_t nByte)
{
    return static_cast<float>(nByte) / 255.0f * kAniToPercent;
}

}  // namespace

// The index is ignored, so an index out of range gets the same answer.
Engine::Scene::CSubAnimValueType CAniBaseObject::FloatParamValueType(int)
{
    return {Engine::Reflection::DescriptorOf<float>(), true};
}

CAniPlaceBaseObject::CAniPlaceBaseObject(const Engine::Scene::CCreationParams& params) : CAniBaseObject(params) {}

CString CAniPlaceBaseObject::GetName() const
{
    return m_pObject ? m_pObject->GetName() : CString();
}

// The base teardown runs while m_pObject is still set. The object's counted reference to this
// wrapper is not touched here.
void CAniPlaceBaseObject::DeleteMe()
{
    CAniBaseObject::DeleteMe();
    m_pObject = nullptr;
}

// Tells a missing target, which is allowed and gives null, from a target of the wrong class, which
// throws. Finish calls this before it makes parameters or links, so the throw leaves the object's
// current wrapper in place.
CPlaceObject* CAniPlaceBaseObject::PlaceObjectOf(const Engine::Scene::CCreationParams& params)
{
    if (params.pTarget == nullptr)
        return nullptr;
    CPlaceObject* pObject = Engine::DynamicCast<CPlaceObject>(params.pTarget);
    if (pObject == nullptr)
        throw Engine::CException("Unable to convert");
    return pObject;
}

void CAniPlaceBaseObject::Attach(CPlaceObject* pObject)
{
    // Nothing to do only when both directions already agree. If the object is the same but holds
    // another wrapper, the steps below still have to run.
    if (pObject == m_pObject && (pObject == nullptr || pObject->GetAnimObject().Get() == this))
        return;
    // The object let go of may hold the last reference to this wrapper.
    CRefPtr<Engine::Scene::CReferenceTarget> self = KeepAlive();
    // The old object is cleared only if it still holds this wrapper; another wrapper may have
    // taken it over since.
    if (m_pObject && m_pObject->GetAnimObject().Get() == this)
        m_pObject->SetAnimObject(nullptr);
    m_pObject = pObject;
    if (pObject == nullptr)
        return;
    // The counted reference keeps the previous wrapper alive through its own detach and until
    // SetAnimObject has replaced it.
    CRefPtr<CPlaceAnimObject> previous = pObject->GetAnimObject();
    if (previous && previous.Get() != this)
        previous->DetachFromObject();
    pObject->SetAnimObject(this);
}

bool CAniPlaceBaseObject::Serialize(CArchive& ar, uint32_t nVersion)
{
    if (nVersion >= kFirstVersionWithAnimatable && !CAniBaseObject::Serialize(ar, nVersion))
        return false;
    if (ar.IsWriting()) {
        ar.BeginChunk(kChunkAniPlaceObject, kPlaceObjectChunkVersion);
        // Id 0 stands for a detached wrapper, and reading maps it back to null.
        ar.WriteUInt32(m_pObject ? m_pObject->GetDocument().IdOf(m_pObject) : 0);
        ar.EndChunk();
        return true;
    }
    // The header is taken as it stands: neither its id nor its version is tested.
    ar.ReadChunkHeader();
    const uint32_t nId = ar.ReadUInt32();
    CPlaceObject* pObject = nullptr;
    if (nId != 0) {
        PlaceSDK::CPlaceDocument* pDocument = PlaceSDK::CAniCurrentPlace::Get();
        // The id is printed as signed, so 4294967295 would show as -1.
        if (pDocument == nullptr)
            throw PlaceSDK::CPlaceException("Can't find object by ID : '%d'", static_cast<int32_t>(nId));
        pObject = pDocument->FindObjectById(nId);
    }
    // Also runs for null, so a wrapper that was linked before the read lets its old object go.
    Attach(pObject);
    return true;
}

// Both property names are tried with the same visited set, since the 2D and 3D zoom are separate
// parameters over one scale.
void CAniPlaceBaseObject::ScaleZoomKeys(Engine::Scene::CVisitedSet& visited, const CVector3& factors)
{
    ScaleParamKeys(visited, "Zoom", factors);
    ScaleParamKeys(visited, "Zoom3D", factors);
}

void CAniPlaceBaseObject::OffsetPositionKeys(Engine::Scene::CVisitedSet& visited, const CVector3& offsets)
{
    OffsetParamKeys(visited, "Position", offsets);
    OffsetParamKeys(visited, "Position3D", offsets);
}

void CAniPlaceBaseObject::ScalePositionKeys(Engine::Scene::CVisitedSet& visited, const CVector3& factors)
{
    ScaleParamKeys(visited, "Position", factors);
    ScaleParamKeys(visited, "Position3D", factors);
}

// Changes the angle alone and keeps the axis: 180 degrees is stored as about 3.14159.
void CAniPlaceBaseObject::SetAngle(float fDegrees)
{
    if (m_pObject)
        m_pObject->GetTransform().angle = fDegrees * kAniDegreesToRadians;
}

float CAniPlaceBaseObject::GetAngle() const
{
    return m_pObject ? m_pObject->GetTransform().angle * kAniRadiansToDegrees : 0.0f;
}

// Replaces the whole vector, so a depth set earlier through SetPosition3D is lost.
void CAniPlaceBaseObject::SetPosition(const CVector2& value)
{
    if (m_pObject)
        m_pObject->GetTransform().position = {value.x, value.y, 0.0f};
}

CVector2 CAniPlaceBaseObject::GetPosition() const
{
    if (!m_pObject)
        return {};
    const CVector3& position = m_pObject->GetTransform().position;
    return {position.x, position.y};
}

void CAniPlaceBaseObject::SetPosition3D(const CVector3& value)
{
    if (m_pObject)
        m_pObject->GetTransform().position = value;
}

CVector3 CAniPlaceBaseObject::GetPosition3D() const
{
    return m_pObject ? m_pObject->GetTransform().position : CVector3{};
}

// Takes the angle in radians, unlike SetAngle, and stores the axis as given, without normalising
// it.
void CAniPlaceBaseObject::SetRotation3D(const CAXYZ& value)
{
    if (!m_pObject)
        return;
    PlaceSDK::CPlaceTransform& transform = m_pObject->GetTransform();
    transform.angle = value.angle;
    transform.axis = {value.x, value.y, value.z};
}

CAXYZ CAniPlaceBaseObject::GetRotation3D() const
{
    if (!m_pObject)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    const PlaceSDK::CPlaceTransform& transform = m_pObject->GetTransform();
    return {transform.angle, transform.axis.x, transform.axis.y, transform.axis.z};
}

// 150 percent is stored as 1.5. The 1 in z leaves depth unscaled and overwrites a z set through
// SetZoom3D.
void CAniPlaceBaseObject::SetZoom(const CVector2& value)
{
    if (m_pObject)
        m_pObject->GetTransform().scale = {value.x * kAniFromPercent, value.y * kAniFromPercent, 1.0f};
}

// A detached wrapper answers 0 percent here, not the neutral 100.
CVector2 CAniPlaceBaseObject::GetZoom() const
{
    if (!m_pObject)
        return {};
    const CVector3& scale = m_pObject->GetTransform().scale;
    return {scale.x * kAniToPercent, scale.y * kAniToPercent};
}

void CAniPlaceBaseObject::SetZoom3D(const CVector3& value)
{
    if (m_pObject)
        m_pObject->GetTransform().scale = {value.x * kAniFromPercent, value.y * kAniFromPercent, value.z * kAniFromPercent};
}

CVector3 CAniPlaceBaseObject::GetZoom3D() const
{
    if (!m_pObject)
        return {};
    const CVector3& scale = m_pObject->GetTransform().scale;
    return {scale.x * kAniToPercent, scale.y * kAniToPercent, scale.z * kAniToPercent};
}

void CAniPlaceBaseObject::SetSize(const CVector2& value)
{
    if (m_pObject)
        m_pObject->GetTransform().size = {value.x, value.y, 0.0f};
}

CVector2 CAniPlaceBaseObject::GetSize() const
{
    if (!m_pObject)
        return {};
    const CVector3& size = m_pObject->GetTransform().size;
    return {size.x, size.y};
}

void CAniPlaceBaseObject::SetColor(const CVector4& value)
{
    if (!m_pObject)
        return;
    CColor color(value.x * kAniFromPercent, value.y * kAniFromPercent, value.z * kAniFromPercent, value.w * kAniFromPercent);
    // Limits the channels before they are packed into bytes: 120 percent becomes 1.2, is cut to 1,
    // and reads back as 100.
    color.Clamp();
    // Packing and unpacking rounds the colour to 8-bit steps, so the object holds just what
    // GetColor will report.
    m_pObject->SetColor(CColor::Unpack(CColor::Pack(color)));
}

CVector4 CAniPlaceBaseObject::GetColor() const
{
    if (!m_pObject)
        return {};
    // Packs again because the object's colour is in floats and may have been set elsewhere with
    // finer steps. The lowest byte is the first component and the highest is alpha.
    const uint32_t nPacked = CColor::Pack(m_pObject->GetColor());
    return {ByteToPercent(nPacked & 0xFF), ByteToPercent((nPacked >> 8) & 0xFF), ByteToPercent((nPacked >> 16) & 0xFF),
            ByteToPercent(nPacked >> 24)};
}

void CAniPlaceBaseObject::SetHide(bool bHide)
{
    if (m_pObject)
        m_pObject->SetFlag(CPlaceObject::FLAG_HIDDEN, bHide);
}

bool CAniPlaceBaseObject::GetHide() const
{
    return m_pObject && m_pObject->HasFlag(CPlaceObject::FLAG_HIDDEN);
}

// Rewrites the whole colour with a new alpha; red, green and blue are carried over at their 8-bit
// values.
void CAniPlaceBaseObject::SetOpacity(float fPercent)
{
    if (!m_pObject)
        return;
    const CColor current = CColor::Unpack(CColor::Pack(m_pObject->GetColor()));
    const CColor color(current.r, current.g, current.b, static_cast<float>(fPercent / 100.0));
    m_pObject->SetColor(CColor::Unpack(CColor::Pack(color)));
}

float CAniPlaceBaseObject::GetOpacity() const
{
    return m_pObject ? ByteToPercent(CColor::Pack(m_pObject->GetColor()) >> 24) : 0.0f;
}
