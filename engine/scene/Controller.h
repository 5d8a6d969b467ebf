#pragma once
// Controllers: animatables that yield a value at a time. The interface every controller implements (keys,
// out-of-range types, value type, boxed get and set), the mapping of times outside a controller's key range, and
// the base of the keyed controllers.

#include <cstdint>

#include "engine/reflection/Value.h"
#include "engine/scene/Animatable.h"

namespace Engine::Scene {

// A span of time; both ends at kEmptyRangeTime is the empty range.
struct CTimeRange {
    static constexpr double kEmptyRangeTime = -2147483392.0;

    double start = kEmptyRangeTime;
    double end = kEmptyRangeTime;

    bool IsEmpty() const { return start == kEmptyRangeTime && end == kEmptyRangeTime; }
};

// How a time outside the key range maps into it.
enum EOutOfRangeType : std::uint32_t {
    kOrtConstant = 0,
    kOrtRepeat = 1,
    kOrtLoop = 2,
    kOrtPingPong = 3,
    kOrtLinear = 4,
    kOrtRelativeRepeat = 5,
    kOrtIdentity = 6,
};

// Which side of the range an out-of-range type applies to.
enum EOrtSide : int {
    kOrtBefore = 1,
    kOrtAfter = 2,
};

// Node-less interfaces of the registry: each names the type of the values its controllers control.
struct IFloatController {
    QV_SCENE_REGISTRATION
};
struct IBoolController {
    QV_SCENE_REGISTRATION
};
struct IVector2Controller {
    QV_SCENE_REGISTRATION
};
struct IVector3Controller {
    QV_SCENE_REGISTRATION
};
struct IVector4Controller {
    QV_SCENE_REGISTRATION
};
struct IAXYZController {
    QV_SCENE_REGISTRATION
};
// Marks keyed controllers that evaluate out-of-range times themselves.
struct ISupportGetORTControllerValue {
    QV_SCENE_REGISTRATION
};

class CController : public CAnimatable {
    QV_CLASS_TYPE_NODE(CController, CAnimatable)
    QV_SCENE_REGISTRATION
public:
    explicit CController(const CCreationParams& params);

    CString GetName() const override;
    // Adds the out-of-range chunk.
    bool Serialize(CArchive& ar, std::uint32_t nVersion) override;

    // Keys. A controller without keys keeps these answers.
    virtual void AddKey(double dTime, std::uint32_t nFlags);
    virtual int GetNumSelectedKeys() const;
    virtual void GetDerivative(double dTime, Reflection::CValue& out) const;
    virtual int GetNumKeys() const;
    virtual void GetKeyTime(double& dOut, int nKey) const;
    // The stored time of key nKey, for moving it in place; null without keys.
    virtual double* GetKeyTimeRef(int nKey);
    // The first selected key after nKey, -1 when none.
    virtual int GetNextSelectedKey(int nKey) const;
    virtual int FindKey(double dTime) const;
    virtual bool GetNeighbourKeyTime(double dTime, int nDirection, double& dOut) const;
    virtual void RemoveKeysAtTime(double dTime);
    virtual bool HasKeyAtTime(double dTime) const;
    virtual void SetKeyValue(int nKey, float fValue);
    virtual void SetKeyTime(int nKey, double dTime);
    virtual void RemoveKeys(int nMode);
    virtual void RemoveKey(int nKey);
    virtual bool IsKeySelected(int nKey) const;
    virtual void SelectKey(int nKey, bool bSelect);

    // Shifts the whole animation by a value delta (of the controlled type).
    virtual void ApplyValueDelta(const Reflection::CValue& delta, CAnimatable* pContext, int nFlag) = 0;
    // The multiplier at a time; no caller uses it.
    virtual float GetMultiplier(double dTime) const;

    // The value type named by the value type attribute of the class or its declared bases. Throws CException
    // "Controller \"%s\" Value Type Attribute not Defined" when there is none or the type is not registered.
    virtual CSubAnimValueType GetValueType() const;
    // The span of the keys; the empty range without keys.
    virtual CTimeRange GetTimeRange(int nFlags) const;
    // nWhich kOrtBefore or kOrtAfter; any other side changes nothing, respectively answers -1.
    virtual void SetORT(std::uint32_t nOrt, int nWhich);
    virtual int GetORT(int nWhich) const;

    virtual void GetValue(double dTime, Reflection::CValue& out) = 0;
    virtual void SetValue(double dTime, const Reflection::CValue& value, bool bCommit) = 0;
    virtual void GetDerivativeAt(double dTime, Reflection::CValue& out);

private:
    std::uint32_t m_nOrtBefore = kOrtConstant;
    std::uint32_t m_nOrtAfter = kOrtConstant;
};

// The base of the keyed controllers: the key tables and the keyed evaluation belong to the classes derived from
// it, which carry ease and multiplier curve lists.
class CStdController : public CController {
    QV_CLASS_TYPE_NODE(CStdController, CController)
    QV_SCENE_REGISTRATION
public:
    using CController::CController;

    // The value and derivative at a time the class maps out of range itself.
    virtual void GetValueWithORT(double dTime, Reflection::CValue& out) = 0;
    virtual void GetDerivativeWithORT(double dTime, Reflection::CValue& out) = 0;
    // The time after the ease curves.
    virtual double GetEasedTime(double dTime) = 0;
    virtual void AddEaseCurve(CController* pCurve) = 0;
};

// A time outside controller's key range mapped by its out-of-range type of that side; times inside, an empty or
// zero-length range and unknown types give the time itself.
double MapTimeByORT(double dTime, const CController& controller);

// A time wrapped into the range: mode kOrtPingPong runs every second pass backwards, any other mode repeats. The
// whole passes before the time go to pCycles when given. A zero-length range gives the time (and 0 passes).
double WrapTime(double dTime, const CTimeRange& range, std::uint32_t nMode, double* pCycles = nullptr);

}  // namespace Engine::Scene
