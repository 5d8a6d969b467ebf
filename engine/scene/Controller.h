#pragma once
// Controllers: animatables that yield a value at a time. The interface every controller implements (keys,
// out-of-range types, value type, boxed get and set), the mapping of times outside a controller's key range, and
// the base of the keyed controllers.

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/reflection/Value.h"
#include "engine/scene/Animatable.h"

namespace Engine::Scene {

class CEaseCurveList;
class CMultCurveList;

// Selection bits of a key's flags word. A key counts as selected when any of kKeySelectedMask is set; other bits
// stay as read.
enum EKeyFlags : std::uint32_t {
    kKeySelected = 0x1,
    kKeyInHandleSelected = 0x20,
    kKeyOutHandleSelected = 0x40,
    kKeyInTangentSelected = 0x80,
    kKeyOutTangentSelected = 0x100,
    kKeySelectedMask = kKeySelected | kKeyInTangentSelected | kKeyOutTangentSelected,
    kKeySelectionBits = kKeySelected | kKeyInHandleSelected | kKeyOutHandleSelected | kKeyInTangentSelected |
                        kKeyOutTangentSelected,
};

// What every key record starts with.
struct CKeyHead {
    double dTime = 0.0;
    std::uint32_t nFlags = 0;

    bool IsSelected() const { return (nFlags & kKeySelectedMask) != 0; }
};

// The key of the step, linear and constant float controllers; a boolean key holds 0.0 or 1.0.
struct CFloatKey : CKeyHead {
    float fValue = 0.0f;
};

// A part of a key an editor selects: the key's index and the part (0 the key, 1 and 2 its in and out handle, 3 and
// 4 its in and out tangent).
struct CKeyPart {
    int nKey = 0;
    int nPart = 0;
};
using CKeyPartList = std::vector<CKeyPart>;

// HitTestKeys flags.
enum EHitTestFlags : int {
    kHitSelectedOnly = 0x1,
    kHitUnselectedOnly = 0x2,
    kHitKeys = 0x20,
    kHitFirstOnly = 0x40,
};

// TransformKeyTimes flags.
enum ETransformFlags : int {
    kTransformSelected = 0x1,
    kTransformAll = 0x2,
    kTransformShiftFollowing = 0x4,
    kTransformBackwards = 0x8,
};

// Maps key times for TransformKeyTimes (an editor's drag or scale of keys).
class CKeyTimeMap {
public:
    virtual double MapTime(double dTime) const = 0;

protected:
    ~CKeyTimeMap() = default;
};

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
    // A key from a float key record: its time, flags and value, the rest of the key type's payload zero.
    virtual void AddKeyRecord(const CFloatKey& record);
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
    // Answers the number of keys left.
    virtual int RemoveKeysAtTime(double dTime);
    virtual bool HasKeyAtTime(double dTime) const;
    virtual void SetKeyValue(int nKey, float fValue);
    virtual void SetKeyTime(int nKey, double dTime);
    virtual void RemoveKeys(int nMode);
    virtual void RemoveKey(int nKey);
    virtual bool IsKeySelected(int nKey) const;
    virtual void SelectKey(int nKey, bool bSelect);
    // The keys inside [t0, t1] (and, for keys with a float value, between fY0 and fY1 in either order) into out,
    // as parts 0. Answers 2 when nFlags lacks kHitKeys (nothing tested), else 1.
    virtual int HitTestKeys(CKeyPartList& out, double t0, double t1, float fY0, float fY1, int nFlags);
    // Operation 2 clears every key's selection bits; 0 sets and 1 clears the bit of each listed part.
    virtual void SelectKeyParts(int nOperation, const CKeyPartList& parts);
    // Moves key times through the map (ETransformFlags); nTangentMode is the Bezier keys' handle rule.
    virtual void TransformKeyTimes(const CKeyTimeMap& map, int nFlags, int nTangentMode);
    // Rounds stored values to the values a key may hold (the boolean keys' 0 and 1).
    virtual void SnapKeyValues(bool bSelectedOnly);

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

// The base of the keyed controllers and of the noise controller: the time is eased through the ease curve list,
// then mapped or evaluated out of range. The ease and multiplier curve lists come after the parameters among the
// sub-anims; the multiplier list is stored and edited, never applied.
class CStdController : public CController {
    QV_CLASS_TYPE_NODE(CStdController, CController)
    QV_SCENE_REGISTRATION
public:
    explicit CStdController(const CCreationParams& params);
    ~CStdController() override;

    // The curve lists go with the parameters.
    void DeleteMe() override;
    // Eases the time; a class registered with ISupportGetORTControllerValue evaluates it out of range itself,
    // any other gets it mapped by its out-of-range types.
    void GetValue(double dTime, Reflection::CValue& out) override;
    void GetDerivativeAt(double dTime, Reflection::CValue& out) override;
    // SetTypedValue, always committed.
    void SetValue(double dTime, const Reflection::CValue& value, bool bCommit) override;
    // Adds the curve-list chunk.
    bool Serialize(CArchive& ar, std::uint32_t nVersion) override;

    // Parameters first, then the ease list's sub-anims, then the multiplier list's.
    int GetNumSubAnims() const override;
    CRefPtr<CAnimatable> GetSubAnim(int nIndex) const override;
    CString GetSubAnimName(int nIndex) const override;
    Reflection::CProperty* GetParamProperty(int nIndex) const override;
    void SetParamController(CAnimatable* pController, int nIndex) override;
    void DeleteParamController(int nIndex) override;
    // The curves are float controllers.
    CSubAnimValueType GetSubAnimValueType(int nIndex) const override;

    // The value and derivative at a time inside the key range (or mapped into it).
    virtual void GetTypedValue(double dTime, Reflection::CValue& out) = 0;
    // Changes the key at exactly dTime, or adds one there.
    virtual void SetTypedValue(double dTime, const Reflection::CValue& value, bool bCommit) = 0;
    // The value and derivative at any time, out-of-range types applied.
    virtual void GetValueWithORT(double dTime, Reflection::CValue& out) = 0;
    virtual void GetDerivativeWithORT(double dTime, Reflection::CValue& out) = 0;
    // The time after the ease curves; the time itself without an ease list.
    virtual double GetEasedTime(double dTime);
    // Appends a curve to the ease list (made on first use). A keyed curve without keys is given the keys 0 and
    // 100, both at time 0.
    virtual void AddEaseCurve(CController* pCurve);

    CEaseCurveList* GetEaseCurves() const;
    CMultCurveList* GetMultCurves() const;

protected:
    // True when the class is registered with ISupportGetORTControllerValue among its bases.
    bool EvaluatesOutOfRange() const;

private:
    // The list a sub-anim index beyond the parameters falls in (null for a parameter), with the index there.
    CAnimatable* RouteSubAnim(int& nIndex) const;
    // The list, made empty in the controller's arena when it is not live.
    template <class TList>
    TList& MakeCurveList(CRefPtr<TList>& list);
    CEaseCurveList& MakeEaseCurves();
    CMultCurveList& MakeMultCurves();
    // Holds the list (null for none) and links it as one of this controller's parts.
    template <class TList>
    void SetCurveList(CRefPtr<TList>& slot, TList* pList);
    // Lets both lists go and unlinks them.
    void ReleaseCurveLists();

    CRefPtr<CEaseCurveList> m_pEaseCurves;
    CRefPtr<CMultCurveList> m_pMultCurves;
    // Set once EvaluatesOutOfRange has found the base: registration only ever adds bases, so a yes stays a yes
    // and the class walk is not repeated at every evaluation. A no is asked again, as a base may be added later.
    // A copy asks again too (it may be of another class).
    class COutOfRangeAnswer {
    public:
        COutOfRangeAnswer() = default;
        COutOfRangeAnswer(const COutOfRangeAnswer&) {}
        COutOfRangeAnswer& operator=(const COutOfRangeAnswer&) { return *this; }
        bool Known() const { return m_bYes.load(std::memory_order_relaxed); }
        void SetYes() const { m_bYes.store(true, std::memory_order_relaxed); }

    private:
        mutable std::atomic<bool> m_bYes{false};
    };
    COutOfRangeAnswer m_OutOfRange;
};

// A time outside controller's key range mapped by its out-of-range type of that side; times inside, an empty or
// zero-length range and unknown types give the time itself.
double MapTimeByORT(double dTime, const CController& controller);

// A time wrapped into the range: mode kOrtPingPong runs every second pass backwards, any other mode repeats. The
// whole passes before the time go to pCycles when given. A zero-length range gives the time (and 0 passes).
double WrapTime(double dTime, const CTimeRange& range, std::uint32_t nMode, double* pCycles = nullptr);

}  // namespace Engine::Scene
