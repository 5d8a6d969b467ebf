#pragma once
// A rotation (angle and axis) from keys holding unit quaternions, turning along the shorter arc between keys at a
// constant rate.

#include "engine/core/Quaternion.h"
#include "engine/scene/KeyTable.h"

namespace Engine::Scene {

struct CRotationKey : CKeyHead {
    Geometry::CQuat rotation;
};

// Only the head is stored: keys read back hold the identity.
template <>
struct CKeyTraits<CRotationKey> {
    static constexpr int kStoredBytes = 12;
    static void SerializePayload(CArchive&, CRotationKey&, std::uint32_t) {}
    // The identity at the record's time, with its flags.
    static CRotationKey FromRecord(const CFloatKey& record);
    static float* Value(CRotationKey&) { return nullptr; }
};

class CLinearRotationCtrl : public CKeyTableCtrl<CRotationKey>, public IAXYZController, public ISupportGetORTControllerValue {
    QV_CLASS_TYPE_NODE(CLinearRotationCtrl, CKeyTableCtrl<CRotationKey>)
    QV_SCENE_REGISTRATION
public:
    // One key at 0 holding the identity.
    explicit CLinearRotationCtrl(const CCreationParams& params);

    void GetTypedValue(double dTime, Reflection::CValue& out) override;
    // The time mapped by the out-of-range types.
    void GetValueWithORT(double dTime, Reflection::CValue& out) override;
    // Angle 0 about x, whatever the time.
    void GetDerivative(double dTime, Reflection::CValue& out) const override;
    void GetDerivativeWithORT(double dTime, Reflection::CValue& out) override;
    // The delta must be a rotation; no key changes.
    void ApplyValueDelta(const Reflection::CValue& delta, CAnimatable* pContext, int nFlag) override;
    // Then an empty chunk of its own.
    bool Serialize(CArchive& ar, std::uint32_t nVersion) override;

    // Key nKey turns by fAngle about the axis (not normalised); nothing for an index outside the table.
    virtual void SetKeyRotation(int nKey, float fAngle, float x, float y, float z);

    // The slerp of the keys around the time; the identity (all zero) without keys.
    Geometry::CAXYZ RotationEval(double dTime) const;

protected:
    void SetKeyPayload(CRotationKey& key, const Reflection::CValue& value) override;
};

}  // namespace Engine::Scene
