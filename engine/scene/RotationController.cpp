/*
 * Blends the two keys around a time as quaternions and turns the result into an angle and axis.
 * Both value getters end in RotationEval and differ only in whether the time is first mapped by
 * the out-of-range types. Callers deal in angle and axis; the conversion to quaternions happens
 * when a key is set.
 */
#include "engine/scene/RotationController.h"

#include <algorithm>
#include <cmath>

#include "engine/reflection/Holders.h"
#include "engine/values/GeometryReflection.h"

namespace Engine::Scene {

CRotationKey CKeyTraits<CRotationKey>::FromRecord(const CFloatKey& record)
{
    CRotationKey key;
    key.dTime = record.dTime;
    key.nFlags = record.nFlags;
    return key;
}

CLinearRotationCtrl::CLinearRotationCtrl(const CCreationParams& params) : CKeyTableCtrl<CRotationKey>(params)
{
    AppendKey(CRotationKey{});
}

Geometry::CAXYZ CLinearRotationCtrl::RotationEval(double dTime) const
{
    const CRotationKey* pA = nullptr;
    const CRotationKey* pB = nullptr;
    float f = 0.0f;
    if (!FindSegment(dTime, pA, pB, f))
        return Geometry::AXYZFromQuat(Geometry::CQuat{});
    // f is the share of the way from pA to pB: keys at 0 and 90 degrees about one axis give 45
    // degrees at f = 0.5.
    Geometry::CQuat q = Geometry::QuatSlerp(pA->rotation, pB->rotation, f);
    // The blend is not renormalised: rounding may carry w past 1.
    q.w = std::clamp(q.w, -1.0f, 1.0f);
    return Geometry::AXYZFromQuat(q);
}

void CLinearRotationCtrl::GetTypedValue(double dTime, Reflection::CValue& out)
{
    Reflection::Box(out, RotationEval(dTime));
}

void CLinearRotationCtrl::GetValueWithORT(double dTime, Reflection::CValue& out)
{
    Reflection::Box(out, RotationEval(MapTimeByORT(dTime, *this)));
}

void CLinearRotationCtrl::GetDerivative(double, Reflection::CValue& out) const
{
    Reflection::Box(out, Geometry::CAXYZ{0.0f, 1.0f, 0.0f, 0.0f});
}

void CLinearRotationCtrl::GetDerivativeWithORT(double dTime, Reflection::CValue& out)
{
    GetDerivative(dTime, out);
}

void CLinearRotationCtrl::ApplyValueDelta(const Reflection::CValue& delta, CAnimatable*, int)
{
    // Unboxed only for the demand this makes on the delta's type; the rotation it yields is
    // dropped.
    Reflection::UnboxAXYZ(delta);
}

bool CLinearRotationCtrl::Serialize(CArchive& ar, std::uint32_t nVersion)
{
    if (!CKeyTableCtrl<CRotationKey>::Serialize(ar, nVersion))
        return false;
    // Reached only when the key table went through; the table comes first in the archive.
    SerializeEmptyChunk(ar, kChunkRotation);
    return true;
}

void CLinearRotationCtrl::SetKeyRotation(int nKey, float fAngle, float x, float y, float z)
{
    if (IsKey(nKey))
        m_Keys[Index(nKey)].rotation = Geometry::QuatFromAXYZ({fAngle, x, y, z});
}

void CLinearRotationCtrl::SetKeyPayload(CRotationKey& key, const Reflection::CValue& value)
{
    key.rotation = Geometry::QuatFromAXYZ(Reflection::UnboxAXYZ(value));
}

}  // namespace Engine::Scene
