/*
 * Lets animation drive a particle emitter object through plain setters and getters that hold no
 * values of their own. Time, emitting flag and tint go to the running emitter, which is reached
 * through the wrapped object, while shape offset, shape spread and emitter count go to the object
 * itself. Both lookups can give null; setters then do nothing and getters return zeros or false.
 */
#include "engine/anim/AniGlimObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "sdk/place/PlaceObjectKinds.h"

using Engine::Geometry::CVector4;
using PlaceSDK::CPlaceEmitterRuntime;
using PlaceSDK::CPlaceGlimObject;

namespace {
constexpr uint32_t kGlimChunkVersion = 257;
}  // namespace

PlaceSDK::CPlaceGlimObject* CAniGlimObject::GetEmitterObject() const
{
    return GetPlaceObjectAs<CPlaceGlimObject>();
}

PlaceSDK::CPlaceEmitterRuntime* CAniGlimObject::GetRunningEmitter() const
{
    // Two steps can fail here, the wrapper having no glim object or the object having no emitter
    // at present, and callers see the same null for both.
    const CPlaceGlimObject* pObject = GetEmitterObject();
    return pObject ? pObject->GetEmitter() : nullptr;
}

// The base record comes first in both directions, and a false from it ends the call before the
// chunk is touched. The chunk has no contents, so reading checks its id and ignores the version;
// emitter values are not stored in it.
bool CAniGlimObject::Serialize(CArchive& ar, uint32_t nVersion)
{
    if (!CAniPlaceBaseObject::Serialize(ar, nVersion))
        return false;
    if (ar.IsWriting()) {
        ar.BeginChunk(kChunkAniGlimObject, kGlimChunkVersion);
        ar.EndChunk();
        return true;
    }
    if (ar.ReadChunkHeader().id != kChunkAniGlimObject)
        throw Engine::CException("Invalid chunk");
    return true;
}

void CAniGlimObject::SetTime(float fTime)
{
    if (CPlaceEmitterRuntime* pEmitter = GetRunningEmitter())
        pEmitter->m_fTime = fTime;
}

float CAniGlimObject::GetTime() const
{
    const CPlaceEmitterRuntime* pEmitter = GetRunningEmitter();
    return pEmitter ? pEmitter->m_fTime : 0.0f;
}

void CAniGlimObject::SetIsEmitting(bool bEmitting)
{
    if (CPlaceEmitterRuntime* pEmitter = GetRunningEmitter())
        pEmitter->m_bEmitting = bEmitting;
}

bool CAniGlimObject::GetIsEmitting() const
{
    const CPlaceEmitterRuntime* pEmitter = GetRunningEmitter();
    return pEmitter && pEmitter->m_bEmitting;
}

void CAniGlimObject::SetTintColor(const CVector4& value)
{
    if (CPlaceEmitterRuntime* pEmitter = GetRunningEmitter()) {
        // Clamping a local copy keeps out-of-range values from ever reaching the emitter: (2, -1,
        // 0.5, 1) is stored as red 1, green 0, blue 0.5, alpha 1.
        Engine::CColor tint(value.x, value.y, value.z, value.w);
        tint.Clamp();
        pEmitter->m_tint = tint;
    }
}

CVector4 CAniGlimObject::GetTintColor() const
{
    const CPlaceEmitterRuntime* pEmitter = GetRunningEmitter();
    if (!pEmitter)
        return {};
    const Engine::CColor& tint = pEmitter->m_tint;
    return {tint.r, tint.g, tint.b, tint.a};
}

// Stored on the object as a fraction, so 25 becomes 0.25, and it takes effect without a running
// emitter.
void CAniGlimObject::SetEmitterShapeOffset(float fPercent)
{
    if (CPlaceGlimObject* pObject = GetEmitterObject())
        pObject->m_fShapeOffset = fPercent * kAniFromPercent;
}

float CAniGlimObject::GetEmitterShapeOffset() const
{
    const CPlaceGlimObject* pObject = GetEmitterObject();
    return pObject ? pObject->m_fShapeOffset * kAniToPercent : 0.0f;
}

void CAniGlimObject::SetEmitterShapeSpread(float fPercent)
{
    if (CPlaceGlimObject* pObject = GetEmitterObject())
        pObject->m_fShapeSpread = fPercent * kAniFromPercent;
}

float CAniGlimObject::GetEmitterShapeSpread() const
{
    const CPlaceGlimObject* pObject = GetEmitterObject();
    return pObject ? pObject->m_fShapeSpread * kAniToPercent : 0.0f;
}

void CAniGlimObject::SetNumMultipleEmitters(float fCount)
{
    // The count is written to the spawn rate as it is, with no percent scaling, and may be
    // fractional.
    if (CPlaceGlimObject* pObject = GetEmitterObject())
        pObject->m_fSpawnRate = fCount;
}

float CAniGlimObject::GetNumMultipleEmitters() const
{
    const CPlaceGlimObject* pObject = GetEmitterObject();
    return pObject ? pObject->m_fSpawnRate : 0.0f;
}
