#pragma once
// Value controllers: compound controllers whose components are their own reflected properties, each driven by a
// sub-controller. A value controller is its own target, so evaluating its parameters writes its components.

#include "engine/core/SplinePointArray.h"
#include "engine/core/Vector.h"
#include "engine/scene/Controller.h"

namespace Engine::Scene {

// What the six value controllers share: the boxed get and set through the typed value, the delta and the scaling
// of the stored components.
class CValueController : public CController {
    QV_CLASS_TYPE_NODE(CValueController, CController)
public:
    explicit CValueController(const CCreationParams& params);

    // The sub-controllers write the components (one change message at most goes up), then the typed value.
    void GetValue(double dTime, Reflection::CValue& out) override;
    // Stores the components of value, then hands each sub-controller its component. CException "Unable to convert"
    // for a value of another type.
    void SetValue(double dTime, const Reflection::CValue& value, bool bCommit) override;
    // Each sub-controller shifts its animation by its component of delta; the stored value stays.
    void ApplyValueDelta(const Reflection::CValue& delta, CAnimatable* pContext, int nFlag) override;
    // True when every live sub-controller is static.
    bool IsStatic() const override;
    // Multiply or add the first components (as many as ScaledAxes) and the keys of their sub-controllers by the
    // factor of their axis, once per pass.
    void ScaleKeyValues(CVisitedSet& visited, const Geometry::CVector3& factors) override;
    void OffsetKeyValues(CVisitedSet& visited, const Geometry::CVector3& offsets) override;

    float GetX() { return m_afComponents[0]; }
    void SetX(float fValue) { m_afComponents[0] = fValue; }
    float GetY() { return m_afComponents[1]; }
    void SetY(float fValue) { m_afComponents[1] = fValue; }
    float GetZ() { return m_afComponents[2]; }
    void SetZ(float fValue) { m_afComponents[2] = fValue; }
    float GetW() { return m_afComponents[3]; }
    void SetW(float fValue) { m_afComponents[3] = fValue; }

protected:
    // The typed value boxed, and stored from a boxed one.
    virtual void BoxTypedValue(Reflection::CValue& out) const = 0;
    virtual void UnboxTypedValue(const Reflection::CValue& value) = 0;
    // How many components (from X on) scaling and offsetting touch.
    virtual int ScaledAxes() const = 0;
    // The self target and the parameters; called last by every constructor.
    void InitParams();

    float m_afComponents[4] = {0.0f, 0.0f, 0.0f, 0.0f};

private:
    template <class TChange>
    void ChangeKeyValues(CVisitedSet& visited, const Geometry::CVector3& factors, TChange change,
                         void (CAnimatable::*pRecurse)(CVisitedSet&, const Geometry::CVector3&));
};

class CVector2Controller : public CValueController, public IVector2Controller {
    QV_CLASS_TYPE_NODE(CVector2Controller, CValueController)
    QV_SCENE_REGISTRATION
public:
    explicit CVector2Controller(const CCreationParams& params);
    Geometry::CVector2 GetTypedValue() const { return {m_afComponents[0], m_afComponents[1]}; }
    void SetTypedValue(const Geometry::CVector2& value);

protected:
    void BoxTypedValue(Reflection::CValue& out) const override;
    void UnboxTypedValue(const Reflection::CValue& value) override;
    int ScaledAxes() const override { return 2; }
};

class CVector3Controller : public CValueController, public IVector3Controller {
    QV_CLASS_TYPE_NODE(CVector3Controller, CValueController)
    QV_SCENE_REGISTRATION
public:
    explicit CVector3Controller(const CCreationParams& params);
    Geometry::CVector3 GetTypedValue() const { return {m_afComponents[0], m_afComponents[1], m_afComponents[2]}; }
    void SetTypedValue(const Geometry::CVector3& value);

protected:
    void BoxTypedValue(Reflection::CValue& out) const override;
    void UnboxTypedValue(const Reflection::CValue& value) override;
    int ScaledAxes() const override { return 3; }
};

class CVector4Controller : public CValueController, public IVector4Controller {
    QV_CLASS_TYPE_NODE(CVector4Controller, CValueController)
    QV_SCENE_REGISTRATION
public:
    explicit CVector4Controller(const CCreationParams& params);
    Geometry::CVector4 GetTypedValue() const
    {
        return {m_afComponents[0], m_afComponents[1], m_afComponents[2], m_afComponents[3]};
    }
    void SetTypedValue(const Geometry::CVector4& value);

protected:
    void BoxTypedValue(Reflection::CValue& out) const override;
    void UnboxTypedValue(const Reflection::CValue& value) override;
    // The fourth component is never scaled.
    int ScaledAxes() const override { return 3; }
};

// A colour: the components of CVector4Controller under the sub-anim names "r", "g", "b", "a".
class CRGBAController : public CVector4Controller {
    QV_CLASS_TYPE_NODE(CRGBAController, CVector4Controller)
    QV_SCENE_REGISTRATION
public:
    explicit CRGBAController(const CCreationParams& params);
    // "r", "g", "b", "a" for 0 to 3, empty for any other index.
    CString GetSubAnimName(int nIndex) const override;
};

// Three angles in degrees (about x, then y, then z) yielding a rotation as angle and axis.
class CEuler3Controller : public CValueController, public IAXYZController {
    QV_CLASS_TYPE_NODE(CEuler3Controller, CValueController)
    QV_SCENE_REGISTRATION
public:
    explicit CEuler3Controller(const CCreationParams& params);
    Geometry::CAXYZ GetTypedValue() const;
    // A rotation does not give the angles back: nothing is stored.
    void SetTypedValue(const Geometry::CAXYZ&) {}
    // Angles are not shifted by a rotation delta.
    void ApplyValueDelta(const Reflection::CValue& delta, CAnimatable* pContext, int nFlag) override;

protected:
    void BoxTypedValue(Reflection::CValue& out) const override;
    void UnboxTypedValue(const Reflection::CValue& value) override;
    int ScaledAxes() const override { return 0; }
};

// A point moving along a path: "Amount" is the position on it in percent of its length. Without key points the
// value is the fallback position.
class CSplineMotionController : public CValueController, public IVector2Controller {
    QV_CLASS_TYPE_NODE(CSplineMotionController, CValueController)
    QV_SCENE_REGISTRATION
public:
    explicit CSplineMotionController(const CCreationParams& params);

    float GetAmount() { return m_fAmount * 100.0f; }
    void SetAmount(float fPercent) { m_fAmount = fPercent * 0.01f; }

    Geometry::CVector2 GetTypedValue() const;
    // Stores the fallback position.
    void SetTypedValue(const Geometry::CVector2& value) { m_fallback = value; }

    // With key points, bends the path so that it passes through value at the current amount.
    void SetValue(double dTime, const Reflection::CValue& value, bool bCommit) override;
    // Moves the fallback position, every key point and both its handles by the delta (z stays).
    void ApplyValueDelta(const Reflection::CValue& delta, CAnimatable* pContext, int nFlag) override;

    // After the controller's chunk, outside any chunk of its own: the amount, then the path's key points.
    bool Serialize(CArchive& ar, std::uint32_t nVersion) override;

    PlaceSDK::CSplinePointArray& GetSpline() { return m_spline; }
    float GetFraction() const { return m_fAmount; }
    const Geometry::CVector2& GetFallback() const { return m_fallback; }

protected:
    void BoxTypedValue(Reflection::CValue& out) const override;
    void UnboxTypedValue(const Reflection::CValue& value) override;
    int ScaledAxes() const override { return 0; }

private:
    PlaceSDK::CSplinePointArray m_spline;
    float m_fAmount = 0.0f;
    Geometry::CVector2 m_fallback;
};

}  // namespace Engine::Scene
