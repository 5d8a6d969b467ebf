/*
 * Works the value out afresh for each time asked: NoiseEval reads the parameter members and the
 * typed getters box what it returns. The ORT getters forward to the plain ones without remapping
 * the time. Scaling and offsetting edit the parameters in place, and Serialize stores those
 * parameters in one chunk behind the controller's own block.
 */
#include "engine/scene/NoiseController.h"

#include "engine/core/Archive.h"
#include "engine/core/Noise.h"
#include "engine/reflection/Holders.h"
#include "engine/scene/SceneSerialize.h"

namespace Engine::Scene {

namespace {

// The version that added the base.
constexpr std::uint32_t kNoiseVersion = 258;

}  // namespace

CNoiseFloatControl::CNoiseFloatControl(const CCreationParams& params) : CStdController(params)
{
    Reflection::CValue self;
    Reflection::Box<CNoiseFloatControl*>(self, this);
    SetTarget(self);
    CreateParamControllers();
    NoiseEval(0.0);
}

float CNoiseFloatControl::NoiseEval(double dTime) const
{
    const float t = static_cast<float>(dTime);
    float n = Geometry::Noise1D(m_fFrequency * t + m_fPhase);
    if (m_bPositive)
        n += 0.5f;
    float e = m_fStrength * n;
    // The fade covers only times from 0 up to the ramp time, so noise before time 0 has full
    // strength, and a negative ramp time never fades. The base is added afterwards and is not
    // faded. With a ramp of 2 and t = 0.5, r is 0.25 and the noise is multiplied by 2.5 × 0.0625 =
    // 0.15625.
    if (m_fRampTime != 0.0f && t >= 0.0f && t < m_fRampTime) {
        const float r = t / m_fRampTime;
        e = (3.0f - 2.0f * r) * r * r * e;
    }
    return m_fBase + e;
}

void CNoiseFloatControl::GetTypedValue(double dTime, Reflection::CValue& out)
{
    Reflection::Box(out, NoiseEval(dTime));
}

void CNoiseFloatControl::GetValueWithORT(double dTime, Reflection::CValue& out)
{
    GetTypedValue(dTime, out);
}

void CNoiseFloatControl::GetDerivative(double, Reflection::CValue& out) const
{
    Reflection::Box(out, 0.0f);
}

void CNoiseFloatControl::GetDerivativeWithORT(double dTime, Reflection::CValue& out)
{
    GetDerivative(dTime, out);
}

void CNoiseFloatControl::ScaleKeyValues(CVisitedSet& visited, const Geometry::CVector3& factors)
{
    // A controller reached twice in one pass must not be scaled twice.
    if (!visited.Insert(this))
        return;
    m_fBase *= factors.x;
    m_fStrength *= factors.x;
}

void CNoiseFloatControl::OffsetKeyValues(CVisitedSet& visited, const Geometry::CVector3& offsets)
{
    if (visited.Insert(this))
        m_fBase += offsets.x;
}

bool CNoiseFloatControl::Serialize(CArchive& ar, std::uint32_t nVersion)
{
    // Calls CController directly, passing over the immediate base CStdController.
    if (!CController::Serialize(ar, nVersion))
        return false;
    if (ar.IsWriting()) {
        ar.BeginChunk(kChunkNoise, kNoiseVersion);
        ar.WriteFloat(m_fPhase);
        ar.WriteFloat(m_fFrequency);
        ar.WriteFloat(m_fStrength);
        ar.WriteFloat(m_fRampTime);
        ar.WriteUInt32(m_nReserved);
        ar.WriteBool(m_bPositive);
        ar.WriteFloat(m_fBase);
        ar.EndChunk();
        return true;
    }
    const CArchive::SChunkHeader header = RequireChunk(ar, kChunkNoise);
    m_fPhase = ar.ReadFloat();
    m_fFrequency = ar.ReadFloat();
    m_fStrength = ar.ReadFloat();
    m_fRampTime = ar.ReadFloat();
    m_nReserved = ar.ReadUInt32();
    m_bPositive = ar.ReadBool();
    // Chunks of a lower version end before the base, so reading it would run past their data;
    // m_fBase then keeps the value it had.
    if (header.version >= kNoiseVersion)
        m_fBase = ar.ReadFloat();
    return true;
}

}  // namespace Engine::Scene
