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
    double dBefore = 0.0;
    double dAfter = 0.0;
    GetNeighbourKeyTime(dTime, 0, dBefore);
    GetNeighbourKeyTime(dTime, 1, dAfter);
    const int nA = FindKey(dBefore);
    const int nB = FindKey(dAfter);
    if (nA < 0 || nB < 0)
        return Geometry::AXYZFromQuat(Geometry::CQuat{});
    const CRotationKey& a = m_Keys[Index(nA)];
    const CRotationKey& b = m_Keys[Index(nB)];
    const float f = a.dTime == b.dTime ? 0.0f : static_cast<float>((dTime - a.dTime) / (b.dTime - a.dTime));
    Geometry::CQuat q = Geometry::QuatSlerp(a.rotation, b.rotation, f);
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
    Reflection::UnboxAXYZ(delta);
}

bool CLinearRotationCtrl::Serialize(CArchive& ar, std::uint32_t nVersion)
{
    if (!CKeyTableCtrl<CRotationKey>::Serialize(ar, nVersion))
        return false;
    if (ar.IsWriting()) {
        ar.BeginChunk(kChunkRotation, 257);
        ar.EndChunk();
    } else {
        RequireChunk(ar, kChunkRotation);
    }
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
