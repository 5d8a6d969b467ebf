#pragma once
// A float that wanders smoothly without keys: a base value plus scaled one-dimensional noise of the time, with an
// optional fade-in from time 0. Its strength is its one parameter, "Strenght", so another controller can drive it.

#include "engine/scene/Controller.h"

namespace Engine::Scene {

class CNoiseFloatControl : public CStdController, public IFloatController {
    QV_CLASS_TYPE_NODE(CNoiseFloatControl, CStdController)
    QV_SCENE_REGISTRATION
public:
    static constexpr double kRangeEnd = 2147483392.0;

    // Its own target; samples the noise once so that the shared tables exist before the first frame.
    explicit CNoiseFloatControl(const CCreationParams& params);

    CString GetName() const override { return CString("NoiseFloatControl"); }
    // The controller block and the noise chunk; no curve lists.
    bool Serialize(CArchive& ar, std::uint32_t nVersion) override;

    void GetTypedValue(double dTime, Reflection::CValue& out) override;
    void GetValueWithORT(double dTime, Reflection::CValue& out) override;
    void GetDerivative(double dTime, Reflection::CValue& out) const override;
    void GetDerivativeWithORT(double dTime, Reflection::CValue& out) override;
    // Every ordinary time lies inside: the out-of-range types never apply.
    CTimeRange GetTimeRange(int) const override { return {CTimeRange::kEmptyRangeTime, kRangeEnd}; }
    // Evaluated every frame.
    bool IsStatic() const override { return false; }
    // Base and strength times the first factor; the base plus the first offset. Once per pass.
    void ScaleKeyValues(CVisitedSet& visited, const Geometry::CVector3& factors) override;
    void OffsetKeyValues(CVisitedSet& visited, const Geometry::CVector3& offsets) override;
    // Nothing is keyed: values and deltas are not stored.
    void SetTypedValue(double, const Reflection::CValue&, bool) override {}
    void ApplyValueDelta(const Reflection::CValue&, CAnimatable*, int) override {}

    // The base plus the strength times the noise at frequency × t + phase (plus 0.5 when positive), faded in by a
    // smoothstep over [0, ramp time) when the ramp time is not 0.
    float NoiseEval(double dTime) const;

    void SetStrenght(float fValue) { m_fStrength = fValue; }
    float GetStrenght() const { return m_fStrength; }

    float m_fPhase = 1000.0f;
    float m_fFrequency = 1.0f;
    float m_fStrength = 10.0f;
    float m_fRampTime = 0.0f;
    // Stored as read; nothing uses it.
    std::uint32_t m_nReserved = 0;
    float m_fBase = 0.0f;
    bool m_bPositive = false;
};

}  // namespace Engine::Scene
