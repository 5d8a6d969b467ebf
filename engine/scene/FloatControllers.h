#pragma once
// The plainest keyed float controllers, all over float keys: a step controller for floats and one for booleans
// (each key's value holds until the next key), a linear controller and a constant one.

#include "engine/scene/KeyTable.h"

namespace Engine::Scene {

using CFloatKeyTableCtrl = CKeyTableCtrl<CFloatKey>;

// The value of the last key not after the time (the first key before every key); 0 without keys.
float StepEval(const CFloatKeyTableCtrl& table, double dTime);
// Straight from key to key, the end values held outside the keys; 0 without keys.
float LinearEval(const CFloatKeyTableCtrl& table, double dTime);
// The slope of the segment LinearEval uses (the first or last segment outside the keys); 0 below two keys and for a
// segment whose keys share one time.
float LinearSlope(const CFloatKeyTableCtrl& table, double dTime);

// Hangs under CController among the class nodes, so it does not convert to the keyed bases.
class CStepFloatCtrl : public CFloatKeyTableCtrl, public IFloatController, public ISupportGetORTControllerValue {
    QV_CLASS_TYPE_NODE(CStepFloatCtrl, CController)
    QV_SCENE_REGISTRATION
public:
    explicit CStepFloatCtrl(const CCreationParams& params) : CFloatKeyTableCtrl(params) {}

    void GetTypedValue(double dTime, Reflection::CValue& out) override;
    void GetValueWithORT(double dTime, Reflection::CValue& out) override;
    // A step has no slope.
    void GetDerivative(double dTime, Reflection::CValue& out) const override;
    void GetDerivativeWithORT(double, Reflection::CValue&) override {}
    void ScaleKeyValues(CVisitedSet& visited, const Geometry::CVector3& factors) override;
    void OffsetKeyValues(CVisitedSet& visited, const Geometry::CVector3& offsets) override;
    // Adds a float delta to every key, or to the selected keys when a context is given.
    void ApplyValueDelta(const Reflection::CValue& delta, CAnimatable* pContext, int nFlag) override;

protected:
    void SetKeyPayload(CFloatKey& key, const Reflection::CValue& value) override;
};

// Boolean keys stored as 1.0 and 0.0. The boxed value of GetValue is true for any value but 0, that of
// GetTypedValue above 0.5 only; stored keys agree on both.
class CStepBoolCtrl : public CFloatKeyTableCtrl, public IBoolController, public ISupportGetORTControllerValue {
    QV_CLASS_TYPE_NODE(CStepBoolCtrl, CController)
    QV_SCENE_REGISTRATION
public:
    explicit CStepBoolCtrl(const CCreationParams& params) : CFloatKeyTableCtrl(params) {}

    void GetTypedValue(double dTime, Reflection::CValue& out) override;
    void GetValueWithORT(double dTime, Reflection::CValue& out) override;
    void GetDerivative(double dTime, Reflection::CValue& out) const override;
    void GetDerivativeWithORT(double, Reflection::CValue&) override {}
    // A bool delta adds 1 or 0 unclamped; a float delta is added and clamped to [0, 1]; any other changes nothing.
    void ApplyValueDelta(const Reflection::CValue& delta, CAnimatable* pContext, int nFlag) override;
    // Values of 0.5 and more become 1.0, the others 0.0.
    void SnapKeyValues(bool bSelectedOnly) override;

protected:
    void SetKeyPayload(CFloatKey& key, const Reflection::CValue& value) override;
};

// Starts with one key {0, 0, 0}.
class CLinearFloatCtrl : public CFloatKeyTableCtrl, public IFloatController, public ISupportGetORTControllerValue {
    QV_CLASS_TYPE_NODE(CLinearFloatCtrl, CFloatKeyTableCtrl)
    QV_SCENE_REGISTRATION
public:
    explicit CLinearFloatCtrl(const CCreationParams& params);

    void GetTypedValue(double dTime, Reflection::CValue& out) override;
    void GetValueWithORT(double dTime, Reflection::CValue& out) override;
    void GetDerivative(double dTime, Reflection::CValue& out) const override;
    void GetDerivativeWithORT(double dTime, Reflection::CValue& out) override;
    void ScaleKeyValues(CVisitedSet& visited, const Geometry::CVector3& factors) override;
    void OffsetKeyValues(CVisitedSet& visited, const Geometry::CVector3& offsets) override;
    void ApplyValueDelta(const Reflection::CValue& delta, CAnimatable* pContext, int nFlag) override;
    // Then an empty chunk of its own.
    bool Serialize(CArchive& ar, std::uint32_t nVersion) override;

protected:
    void SetKeyPayload(CFloatKey& key, const Reflection::CValue& value) override;
};

// The first key's value at every time (0 without keys); setting values changes nothing.
class CConstFloatController : public CLinearFloatCtrl {
    QV_CLASS_TYPE_NODE(CConstFloatController, CLinearFloatCtrl)
    QV_SCENE_REGISTRATION
public:
    // Exactly one key {0, 0, 0}.
    explicit CConstFloatController(const CCreationParams& params);

    // Not eased.
    void GetValue(double dTime, Reflection::CValue& out) override;
    // The first key's value.
    void GetDerivative(double dTime, Reflection::CValue& out) const override;
    void SetTypedValue(double, const Reflection::CValue&, bool) override {}
    void AddKeyRecord(const CFloatKey&) override {}
    void TransformKeyTimes(const CKeyTimeMap&, int, int) override {}
    // The first key only.
    void ScaleKeyValues(CVisitedSet& visited, const Geometry::CVector3& factors) override;
    void OffsetKeyValues(CVisitedSet& visited, const Geometry::CVector3& offsets) override;

private:
    float FirstValue() const { return m_Keys.empty() ? 0.0f : m_Keys.front().fValue; }
};

}  // namespace Engine::Scene
