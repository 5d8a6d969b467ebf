/*
 * Evaluates and edits float keys for the step, boolean, linear and constant controllers. StepEval,
 * LinearEval and LinearSlope read a key table, and the value queries box what they return.
 * GetValueWithORT hands the same functions to EvaluateWithORT, which calls them directly inside
 * the key range and combines them into a value outside it. New values enter through SetKeyPayload,
 * while scaling, offsets and deltas change the stored keys in place. Delta edits notify dependents
 * after the keys have changed.
 */
#include "engine/scene/FloatControllers.h"

#include <algorithm>

#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"

namespace Engine::Scene {

namespace {

// Emptiness is ruled out before the type is asked for. Descriptors compare by address, so a value
// of another type never matches and nothing is converted.
bool Holds(const Reflection::CValue& value, const Reflection::CType* pType)
{
    return !value.IsEmpty() && value.GetType() == pType;
}

// The slope between two keys; 0 when they share one time.
float SegmentSlope(const CFloatKey& a, const CFloatKey& b)
{
    // Keeps a zero span out of the division. Keys of value 2 at time 0 and 10 at time 4 give (10 -
    // 2) / 4 = 2.
    if (a.dTime == b.dTime)
        return 0.0f;
    return static_cast<float>((b.fValue - a.fValue) / (b.dTime - a.dTime));
}

// The same guard as in ScaleFloatValues: a controller met again with the same visited set is left
// alone, so a factor is not applied twice.
template <class TChange>
void ChangeOnce(CAnimatable* pObject, CVisitedSet& visited, TChange change)
{
    if (visited.Insert(pObject))
        change();
}

}  // namespace

float StepEval(const CFloatKeyTableCtrl& table, double dTime)
{
    double dKeyTime = 0.0;
    if (!table.GetNeighbourKeyTime(dTime, 0, dKeyTime))
        return 0.0f;
    // The exact comparison works because dKeyTime was copied from a key. FindKey returns the
    // lowest index, so among keys sharing that time the first gives the value.
    const int nKey = table.FindKey(dKeyTime);
    return nKey >= 0 ? table.GetKeys()[static_cast<std::size_t>(nKey)].fValue : 0.0f;
}

float LinearEval(const CFloatKeyTableCtrl& table, double dTime)
{
    const CFloatKeyTableCtrl::CKeyList& keys = table.GetKeys();
    if (keys.empty())
        return 0.0f;
    // Not after the first key: a time that is not a number lands here too.
    if (!(dTime > keys.front().dTime))
        return keys.front().fValue;
    if (dTime >= keys.back().dTime)
        return keys.back().fValue;
    // The time now lies strictly between the end keys. In a sorted table keys[nNext - 1] is not
    // after it and keys[nNext] is, so the divisor below is positive even where keys share a time.
    const std::size_t nNext = table.FirstKeyAfter(dTime);
    // Keys out of order (a table just read keeps its stored order) may leave no segment around the time.
    if (nNext == 0 || nNext >= keys.size())
        return keys.front().fValue;
    const CFloatKey& next = keys[nNext];
    const CFloatKey& prev = keys[nNext - 1];
    // With value 2 at time 0 and 10 at time 4, time 1 gives u = 0.25 and the value 2 + 0.25 * 8 =
    // 4.
    const float u = static_cast<float>((dTime - prev.dTime) / (next.dTime - prev.dTime));
    return prev.fValue + u * (next.fValue - prev.fValue);
}

float LinearSlope(const CFloatKeyTableCtrl& table, double dTime)
{
    const CFloatKeyTableCtrl::CKeyList& keys = table.GetKeys();
    const std::size_t nCount = keys.size();
    if (nCount < 2)
        return 0.0f;
    if (!(dTime > keys.front().dTime))
        return SegmentSlope(keys[0], keys[1]);
    if (dTime >= keys.back().dTime)
        return SegmentSlope(keys[nCount - 2], keys[nCount - 1]);
    const std::size_t nNext = table.FirstKeyAfter(dTime);
    if (nNext == 0 || nNext >= nCount)
        return SegmentSlope(keys[0], keys[1]);
    // At an inner key's own time this is the segment that follows it, since FirstKeyAfter passes
    // over keys at that time.
    return SegmentSlope(keys[nNext - 1], keys[nNext]);
}

// Step float.

void CStepFloatCtrl::GetTypedValue(double dTime, Reflection::CValue& out)
{
    Reflection::Box(out, StepEval(*this, dTime));
}

void CStepFloatCtrl::GetValueWithORT(double dTime, Reflection::CValue& out)
{
    // The zero slope makes linear continuation hold the end value. Identity still adds the time
    // past the end: a last value of 3 at time 10 gives 5 at time 12.
    Reflection::Box(out, EvaluateWithORT(
                             *this, dTime, [this](double t) { return StepEval(*this, t); },
                             [](double) { return 0.0f; }));
}

void CStepFloatCtrl::GetDerivative(double, Reflection::CValue& out) const
{
    Reflection::Box(out, 0.0f);
}

void CStepFloatCtrl::ScaleKeyValues(CVisitedSet& visited, const Geometry::CVector3& factors)
{
    ScaleFloatValues(visited, factors.x);
}

void CStepFloatCtrl::OffsetKeyValues(CVisitedSet& visited, const Geometry::CVector3& offsets)
{
    OffsetFloatValues(visited, offsets.x);
}

void CStepFloatCtrl::ApplyValueDelta(const Reflection::CValue& delta, CAnimatable* pContext, int)
{
    // Unbox runs before the key loop, so a delta of another type throws with no key changed.
    AddToFloatValues(pContext != nullptr, Reflection::Unbox<float>(delta));
    NotifyDependents(kRefMessageChanged, true);
}

void CStepFloatCtrl::SetKeyPayload(CFloatKey& key, const Reflection::CValue& value)
{
    // SetTypedValue fills a new key here before appending it, so a value that fails to unbox
    // leaves the table as it was.
    key.fValue = Reflection::Unbox<float>(value);
}

// Step bool.

void CStepBoolCtrl::GetTypedValue(double dTime, Reflection::CValue& out)
{
    Reflection::Box(out, StepEval(*this, dTime) > 0.5f);
}

void CStepBoolCtrl::GetValueWithORT(double dTime, Reflection::CValue& out)
{
    // Outside the keys the float can leave 0 and 1: with identity, a last value of 0 at time 10
    // gives 2 at time 12, hence true.
    const float fValue = EvaluateWithORT(
        *this, dTime, [this](double t) { return StepEval(*this, t); }, [](double) { return 0.0f; });
    Reflection::Box(out, fValue != 0.0f);
}

void CStepBoolCtrl::GetDerivative(double, Reflection::CValue& out) const
{
    Reflection::Box(out, 0.0f);
}

void CStepBoolCtrl::ApplyValueDelta(const Reflection::CValue& delta, CAnimatable* pContext, int)
{
    if (Holds(delta, Reflection::DescriptorOf<bool>())) {
        const float fStep = Reflection::Unbox<bool>(delta) ? 1.0f : 0.0f;
        ForEachKey(pContext != nullptr, [&](CFloatKey& key) { key.fValue += fStep; });
    } else if (Holds(delta, Reflection::DescriptorOf<float>())) {
        const float fDelta = Reflection::Unbox<float>(delta);
        ForEachKey(pContext != nullptr,
                   [&](CFloatKey& key) { key.fValue = std::clamp(key.fValue + fDelta, 0.0f, 1.0f); });
    } else {
        // Returns before the notification, since no key has changed.
        return;
    }
    NotifyDependents(kRefMessageChanged, true);
}

// Settles the fractions that float deltas leave. A key at exactly 0.5 reads false through
// GetTypedValue before the snap and true after it.
void CStepBoolCtrl::SnapKeyValues(bool bSelectedOnly)
{
    ForEachKey(bSelectedOnly, [](CFloatKey& key) { key.fValue = key.fValue >= 0.5f ? 1.0f : 0.0f; });
}

void CStepBoolCtrl::SetKeyPayload(CFloatKey& key, const Reflection::CValue& value)
{
    key.fValue = Reflection::Unbox<bool>(value) ? 1.0f : 0.0f;
}

// Linear float.

CLinearFloatCtrl::CLinearFloatCtrl(const CCreationParams& params) : CFloatKeyTableCtrl(params)
{
    AppendKey(CFloatKey{});
}

void CLinearFloatCtrl::GetTypedValue(double dTime, Reflection::CValue& out)
{
    Reflection::Box(out, LinearEval(*this, dTime));
}

void CLinearFloatCtrl::GetValueWithORT(double dTime, Reflection::CValue& out)
{
    // Linear continuation takes its slope from the end segment: after a last value of 10 at time 4
    // with slope 2, time 6 gives 10 + 2 * 2 = 14.
    Reflection::Box(out, EvaluateWithORT(
                             *this, dTime, [this](double t) { return LinearEval(*this, t); },
                             [this](double t) { return LinearSlope(*this, t); }));
}

void CLinearFloatCtrl::GetDerivative(double dTime, Reflection::CValue& out) const
{
    Reflection::Box(out, LinearSlope(*this, dTime));
}

void CLinearFloatCtrl::GetDerivativeWithORT(double dTime, Reflection::CValue& out)
{
    // LinearSlope already covers times outside the keys. The call is virtual, so
    // CConstFloatController answers with its own override.
    GetDerivative(dTime, out);
}

void CLinearFloatCtrl::ScaleKeyValues(CVisitedSet& visited, const Geometry::CVector3& factors)
{
    ScaleFloatValues(visited, factors.x);
}

void CLinearFloatCtrl::OffsetKeyValues(CVisitedSet& visited, const Geometry::CVector3& offsets)
{
    OffsetFloatValues(visited, offsets.x);
}

void CLinearFloatCtrl::ApplyValueDelta(const Reflection::CValue& delta, CAnimatable* pContext, int)
{
    AddToFloatValues(pContext != nullptr, Reflection::Unbox<float>(delta));
    NotifyDependents(kRefMessageChanged, true);
}

bool CLinearFloatCtrl::Serialize(CArchive& ar, std::uint32_t nVersion)
{
    if (!CFloatKeyTableCtrl::Serialize(ar, nVersion))
        return false;
    // Must stay after the key table chunk in both directions, as reading requires the chunks in
    // the order they were written.
    SerializeEmptyChunk(ar, kChunkLinearFloat);
    return true;
}

void CLinearFloatCtrl::SetKeyPayload(CFloatKey& key, const Reflection::CValue& value)
{
    key.fValue = Reflection::Unbox<float>(value);
}

// Constant.

CConstFloatController::CConstFloatController(const CCreationParams& params) : CLinearFloatCtrl(params)
{
    // The base constructor has already appended a key; without the clear there would be two.
    // AppendKey is called directly because AddKeyRecord does nothing in this class.
    m_Keys.clear();
    AppendKey(CFloatKey{});
}

void CConstFloatController::GetValue(double, Reflection::CValue& out)
{
    Reflection::Box(out, FirstValue());
}

void CConstFloatController::GetDerivative(double, Reflection::CValue& out) const
{
    Reflection::Box(out, FirstValue());
}

void CConstFloatController::ScaleKeyValues(CVisitedSet& visited, const Geometry::CVector3& factors)
{
    ChangeOnce(this, visited, [&] {
        // The inherited RemoveKeys, or reading a table with a count of zero, can leave no key to
        // change.
        if (!m_Keys.empty())
            m_Keys.front().fValue *= factors.x;
    });
}

void CConstFloatController::OffsetKeyValues(CVisitedSet& visited, const Geometry::CVector3& offsets)
{
    ChangeOnce(this, visited, [&] {
        if (!m_Keys.empty())
            m_Keys.front().fValue += offsets.x;
    });
}

}  // namespace Engine::Scene
