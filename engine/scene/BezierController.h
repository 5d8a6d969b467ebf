#pragma once
// A float along cubic Bezier segments between keys: each key has an in and an out handle (a tangent and a length
// as a fraction of the time to the neighbouring key), and a segment is a Bezier curve in the (time, value) plane
// whose time is solved for its parameter.

#include "engine/scene/KeyTable.h"

namespace Engine::Scene {

struct CBezierKey : CKeyHead {
    // The type that makes a segment a step (on the earlier key's out side or the later key's in side), that of new
    // keys, and that of keys read from older scenes.
    static constexpr std::int32_t kTypeStep = 2;
    static constexpr std::int32_t kTypeNew = 7;
    static constexpr std::int32_t kTypeOld = 5;
    // The length of new handles, and of handles reset by SetKeyHandles.
    static constexpr float kDefaultLength = 0.3333f;
    static constexpr float kResetLength = 1.0f / 3.0f;

    float fValue = 0.0f;
    float fInTangent = 0.0f;
    float fOutTangent = 0.0f;
    float fInLength = kDefaultLength;
    float fOutLength = kDefaultLength;
    std::int32_t nInType = kTypeNew;
    std::int32_t nOutType = kTypeNew;
};

// Stored as value, inTangent, inLength, outTangent, outLength, inType, outType; scenes of version 262 and older
// give tangent types 5 (a step out side stays 2).
template <>
struct CKeyTraits<CBezierKey> {
    static constexpr int kStoredBytes = 40;
    static void SerializePayload(CArchive& ar, CBezierKey& key, std::uint32_t nVersion);
    // Every field but time, flags and value zero.
    static CBezierKey FromRecord(const CFloatKey& record);
    static float* Value(CBezierKey& key) { return &key.fValue; }
};

// A stored Bezier key: its head, then its seven fields in the stored order (40 bytes), either way.
void SerializeBezierKey(CArchive& ar, CBezierKey& key, std::uint32_t nVersion);

// The slope a handle's tangent parameter stands for, in value units per time unit; 0 for a length below 0.0001.
float HandleSlope(float fTangent, float fLength);
// The parameter at which the time curve with control points 0, a, b, 1 reaches u; the default handles make it
// linear. A search that leaves [0, 1] answers the bound it crossed.
float SolveBezierTime(float a, float b, float u);

// The two handles of a key, as the curve editor shows them.
struct CKeyHandles {
    double dInTime = 0.0;
    float fInValue = 0.0f;
    double dOutTime = 0.0;
    float fOutValue = 0.0f;
};

class CBezierFloatCtrl : public CKeyTableCtrl<CBezierKey>, public IFloatController, public ISupportGetORTControllerValue {
    QV_CLASS_TYPE_NODE(CBezierFloatCtrl, CKeyTableCtrl<CBezierKey>)
    QV_SCENE_REGISTRATION
public:
    // HitTestKeys flag: the slope view, where handles stand for slopes.
    static constexpr int kHitTangentMode = 0x80;

    // One key {0, 0, 0} with the default handles.
    explicit CBezierFloatCtrl(const CCreationParams& params);

    void GetTypedValue(double dTime, Reflection::CValue& out) override;
    void GetValueWithORT(double dTime, Reflection::CValue& out) override;
    void GetDerivative(double dTime, Reflection::CValue& out) const override;
    void GetDerivativeWithORT(double dTime, Reflection::CValue& out) override;
    // Value and both tangents times the first factor; values plus the first offset. Once per pass.
    void ScaleKeyValues(CVisitedSet& visited, const Geometry::CVector3& factors) override;
    void OffsetKeyValues(CVisitedSet& visited, const Geometry::CVector3& offsets) override;
    // Keys and, with kHitKeys, the handles inside the box: parts 1 (in) and 2 (out); in the tangent mode also the
    // tangents whose slope lies between the values (parts 3 and 4).
    int HitTestKeys(CKeyPartList& out, double t0, double t1, float fY0, float fY1, int nFlags) override;
    // Moves the selected handles by the delta (nTangentMode: in the slope view), then, outside the slope view, the
    // values of every key or of the selected keys.
    void ApplyValueDelta(const Reflection::CValue& delta, CAnimatable* pContext, int nTangentMode) override;
    // The key times, then the selected handles' times.
    void TransformKeyTimes(const CKeyTimeMap& map, int nFlags, int nTangentMode) override;

    // The value inside the keys (the end values outside them) and its slope.
    float BezierEval(double dTime) const;
    float BezierSlope(double dTime) const;
    // The handles of key nKey; in the tangent mode at half their lengths, with their slopes as values.
    CKeyHandles GetKeyHandles(int nKey, bool bTangentMode) const;
    // Derives the tangents and lengths of key nKey back from handle positions; nothing below two keys.
    void SetKeyHandles(int nKey, float fInValue, float fOutValue, double dInTime, double dOutTime, bool bTangentMode);

protected:
    void SetKeyPayload(CBezierKey& key, const Reflection::CValue& value) override;
    void SerializeKey(CArchive& ar, CBezierKey& key, std::uint32_t nVersion) override
    {
        SerializeBezierKey(ar, key, nVersion);
    }
    // Parts 1 and 2 are the in and out handles.
    std::uint32_t PartBit(int nPart) const override;
};

}  // namespace Engine::Scene
