/*
 * Evaluates and edits a float curve made of cubic Bezier segments between keys. A key stores a
 * tangent and a length for each side, the length being a fraction of the gap to the neighbour. To
 * evaluate, the segment around the time is found, SolveBezierTime turns the time into the curve
 * parameter, and the value polynomial is taken there. Edits instead turn tangents and lengths into
 * handle positions with GetKeyHandles, change those and store them with SetKeyHandles, so the two
 * must stay inverse to each other.
 */
#include "engine/scene/BezierController.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "engine/core/Spline.h"
#include "engine/reflection/Holders.h"

namespace Engine::Scene {

namespace {

// Value units per time unit of a tangent parameter of 1 at 45 degrees.
constexpr float kSlopeScale = 160.0f;
// Handles shorter than this carry no slope.
constexpr float kMinLength = 0.0001f;

// The value offset of a handle of tangent k whose length spans fSpan time units.
float HandleOffset(float k, float fSpan)
{
    // 1 / cos(atan(k)) equals sqrt(1 + k * k), so a tangent of 0.75 over a span of 2 gives 160 *
    // 0.75 * 1.25 * 2 = 300.
    return k == 0.0f ? 0.0f : kSlopeScale * k * fSpan / std::cos(std::atan(k));
}

// The tangent whose slope is y: the inverse of HandleSlope.
float TangentForSlope(float y)
{
    // Solves y = 160 * k * sqrt(1 + k * k) for k, a quadratic in k * k; 6400 is 160 * 160 / 4 and
    // must follow kSlopeScale. For y = 150 the inner root is 2.125 and k is 0.75. Squaring loses
    // the sign, so the next line puts it back.
    const float k = std::sqrt((std::sqrt(1.0f + y * y / 6400.0f) - 1.0f) / 2.0f);
    return y < 0.0f ? -k : k;
}

// The tangent whose handle spanning fSpan time units lies fOffset above the key; 0 for a span too short to carry one.
float TangentForOffset(float fOffset, float fSpan)
{
    if (std::fabs(fSpan) < kMinLength)
        return 0.0f;
    // The same equation with the offset divided by the span: 300 over a span of 2 is a slope of
    // 150, which gives 0.75 again.
    const float k = std::sqrt((std::sqrt(1.0f + fOffset * fOffset / (6400.0f * fSpan * fSpan)) - 1.0f) / 2.0f);
    return fOffset < 0.0f ? -k : k;
}

// Tangent types that hold a handle still in the slope view.
bool HoldsHandle(std::int32_t nType)
{
    return nType == 0 || nType == 1 || nType == 3 || nType == 4 || nType == 8;
}

// One side is enough: the left key's out type or the right key's in type turns the whole segment
// into a step.
bool IsStep(const CBezierKey& a, const CBezierKey& b)
{
    return a.nOutType == CBezierKey::kTypeStep || b.nInType == CBezierKey::kTypeStep;
}

// What BezierEval and BezierSlope share of a segment: its length, parameter and value control points.
struct CSegment {
    float fDelta;
    // The curve parameter in 0..1, which is in general not the fraction of time passed.
    float s;
    // The control points are absolute values, with the key's own value already added.
    float c1;
    float c2;
};

// Needs b later than a, since the time is divided by the gap. With keys at 10 and 30, time 15
// gives a gap of 20 and u = 0.25.
CSegment Solve(const CBezierKey& a, const CBezierKey& b, double dTime)
{
    CSegment segment;
    segment.fDelta = static_cast<float>(b.dTime - a.dTime);
    const float u = static_cast<float>(dTime - a.dTime) / segment.fDelta;
    // The in length is measured back from b, hence the subtraction from 1.
    segment.s = SolveBezierTime(a.fOutLength, 1.0f - b.fInLength, u);
    segment.c1 = a.fValue + HandleOffset(a.fOutTangent, a.fOutLength * segment.fDelta);
    segment.c2 = b.fValue + HandleOffset(b.fInTangent, b.fInLength * segment.fDelta);
    return segment;
}

}  // namespace

// The reading order below has to mirror the writing order field by field, as nothing in the stream
// names the fields.
void CKeyTraits<CBezierKey>::SerializePayload(CArchive& ar, CBezierKey& key, std::uint32_t nVersion)
{
    if (ar.IsWriting()) {
        ar.WriteFloat(key.fValue);
        ar.WriteFloat(key.fInTangent);
        ar.WriteFloat(key.fInLength);
        ar.WriteFloat(key.fOutTangent);
        ar.WriteFloat(key.fOutLength);
        ar.WriteInt32(key.nInType);
        ar.WriteInt32(key.nOutType);
        return;
    }
    key.fValue = ar.ReadFloat();
    key.fInTangent = ar.ReadFloat();
    key.fInLength = ar.ReadFloat();
    key.fOutTangent = ar.ReadFloat();
    key.fOutLength = ar.ReadFloat();
    key.nInType = ar.ReadInt32();
    key.nOutType = ar.ReadInt32();
    // The types are read even for these versions, to keep the stream position right, and then
    // replaced. An out type of step survives, because IsStep needs it to hold the segment.
    if (nVersion <= 262) {
        key.nInType = CBezierKey::kTypeOld;
        if (key.nOutType != CBezierKey::kTypeStep)
            key.nOutType = CBezierKey::kTypeOld;
    }
}

void SerializeBezierKey(CArchive& ar, CBezierKey& key, std::uint32_t nVersion)
{
    SerializeKeyHeader(ar, key);
    CKeyTraits<CBezierKey>::SerializePayload(ar, key, nVersion);
}

CBezierKey CKeyTraits<CBezierKey>::FromRecord(const CFloatKey& record)
{
    CBezierKey key;
    key.dTime = record.dTime;
    key.nFlags = record.nFlags;
    key.fValue = record.fValue;
    // With zero lengths the control points fall on the keys in both time and value, whatever the
    // tangents. Time and value then follow the same polynomial, so a segment between two such keys
    // is a straight line.
    key.fInLength = 0.0f;
    key.fOutLength = 0.0f;
    key.nInType = 0;
    key.nOutType = 0;
    return key;
}

// The length just decides whether there is a slope at all; its size comes from the tangent alone,
// 0.75 giving 150. HandleOffset is this slope times the span.
float HandleSlope(float fTangent, float fLength)
{
    if (std::fabs(fLength) < kMinLength)
        return 0.0f;
    return kSlopeScale * fTangent / std::cos(std::atan(fTangent));
}

// Finds s where the time curve with control points 0, a, b, 1 reaches u. It walks up from 0 in
// steps of 0.25, and at each crossing turns back with a fifth of the step. With a = 0, b = 1 and u
// = 0.3 it passes 0.25, crosses at 0.5, goes back by 0.05 to 0.35, where it crosses again, and
// continues upward by 0.01.
float SolveBezierTime(float a, float b, float u)
{
    // With the control points at one and two thirds, time runs evenly along the curve and s equals
    // u.
    if (std::fabs(a - 0.3333f) < 0.00011f && std::fabs(b - 0.6666f) < 0.00011f)
        return u;
    if (std::fabs(u) < 1e-6f)
        return 0.0f;
    if (std::fabs(u - 1.0f) < 1e-6f)
        return 1.0f;
    float s = 0.0f;
    float fError = -u;
    float fStep = 0.25f;
    for (;;) {
        s += fStep;
        if (s > 1.0f)
            return 1.0f;
        if (s < 0.0f)
            return 0.0f;
        const float fNewError = Geometry::Bezier3(0.0f, a, b, 1.0f, s) - u;
        // A product of zero or less means the target was crossed or hit. Unless an end is reached
        // first, the step falls to 1e-6 or below at the eighth such turn.
        if (fNewError * fError <= 0.0f) {
            fStep *= -0.2f;
            if (std::fabs(fStep) <= 1e-6f)
                return s;
        }
        fError = fNewError;
    }
}

CBezierFloatCtrl::CBezierFloatCtrl(const CCreationParams& params) : CKeyTableCtrl<CBezierKey>(params)
{
    // The table starts with one default key, so BezierEval has a key to answer from, with the same
    // value at any time.
    AppendKey(CBezierKey{});
}

float CBezierFloatCtrl::BezierEval(double dTime) const
{
    if (m_Keys.empty())
        return 0.0f;
    // Not after the first key: a time that is not a number lands here too.
    if (!(dTime > m_Keys.front().dTime))
        return m_Keys.front().fValue;
    // Times outside the keys hold the end values; this also covers a table of one key.
    if (dTime >= m_Keys.back().dTime)
        return m_Keys.back().fValue;
    const std::size_t nEnd = FirstKeyAfter(dTime);
    // Keys out of order (a table just read keeps its stored order) may leave no segment around the time.
    if (nEnd == 0 || nEnd >= m_Keys.size())
        return m_Keys.front().fValue;
    const CBezierKey& a = m_Keys[nEnd - 1];
    const CBezierKey& b = m_Keys[nEnd];
    // The left value holds for the whole segment, and the jump comes at b's own time.
    if (IsStep(a, b))
        return a.fValue;
    const CSegment segment = Solve(a, b, dTime);
    return Geometry::Bezier3(a.fValue, segment.c1, segment.c2, b.fValue, segment.s);
}

float CBezierFloatCtrl::BezierSlope(double dTime) const
{
    if (m_Keys.size() < 2)
        return 0.0f;
    if (!(dTime > m_Keys.front().dTime))
        return HandleSlope(m_Keys.front().fOutTangent, m_Keys.front().fOutLength);
    // An in handle reaches back in time, so one lying above the key means a falling curve: an in
    // tangent of 0.75 gives a slope of -150.
    if (dTime >= m_Keys.back().dTime)
        return HandleSlope(-m_Keys.back().fInTangent, m_Keys.back().fInLength);
    const std::size_t nEnd = FirstKeyAfter(dTime);
    if (nEnd == 0 || nEnd >= m_Keys.size())
        return HandleSlope(m_Keys.front().fOutTangent, m_Keys.front().fOutLength);
    const CBezierKey& a = m_Keys[nEnd - 1];
    const CBezierKey& b = m_Keys[nEnd];
    if (IsStep(a, b))
        return 0.0f;
    const CSegment segment = Solve(a, b, dTime);
    const float dT = Geometry::Bezier3Derivative(0.0f, a.fOutLength, 1.0f - b.fInLength, 1.0f, segment.s);
    // Where time hardly moves along the curve the quotient below would blow up, so the slope is
    // given as 0.
    if (std::fabs(dT) < 0.0001f)
        return 0.0f;
    const float dV = Geometry::Bezier3Derivative(a.fValue, segment.c1, segment.c2, b.fValue, segment.s);
    // Both derivatives are per unit of s, and time was scaled to 0..1, so the gap comes in as
    // well: dV = 10, a gap of 20 and dT = 0.5 give a slope of 1.
    return dV / segment.fDelta / dT;
}

void CBezierFloatCtrl::GetTypedValue(double dTime, Reflection::CValue& out)
{
    Reflection::Box(out, BezierEval(dTime));
}

void CBezierFloatCtrl::GetValueWithORT(double dTime, Reflection::CValue& out)
{
    Reflection::Box(out, EvaluateWithORT(
                             *this, dTime, [this](double t) { return BezierEval(t); },
                             [this](double t) { return BezierSlope(t); }));
}

void CBezierFloatCtrl::GetDerivative(double dTime, Reflection::CValue& out) const
{
    Reflection::Box(out, BezierSlope(dTime));
}

void CBezierFloatCtrl::GetDerivativeWithORT(double dTime, Reflection::CValue& out)
{
    // Outside the keys of a table with two or more, the answer is therefore the end key's handle
    // slope.
    GetDerivative(dTime, out);
}

void CBezierFloatCtrl::ScaleKeyValues(CVisitedSet& visited, const Geometry::CVector3& factors)
{
    // A controller shared by several owners is scaled on the first visit of a pass and skipped on
    // later ones.
    if (!visited.Insert(this))
        return;
    ForEachKey(false, [&](CBezierKey& key) {
        key.fValue *= factors.x;
        key.fInTangent *= factors.x;
        key.fOutTangent *= factors.x;
    });
}

void CBezierFloatCtrl::OffsetKeyValues(CVisitedSet& visited, const Geometry::CVector3& offsets)
{
    OffsetFloatValues(visited, offsets.x);
}

CKeyHandles CBezierFloatCtrl::GetKeyHandles(int nKey, bool bTangentMode) const
{
    CKeyHandles handles;
    if (!IsKey(nKey))
        return handles;
    const std::size_t i = Index(nKey);
    const CBezierKey& key = m_Keys[i];
    // A missing neighbour gives a gap of 0, which puts the handle's time on the key itself.
    const double dIn = i > 0 ? key.dTime - m_Keys[i - 1].dTime : 0.0;
    const double dOut = i + 1 < m_Keys.size() ? m_Keys[i + 1].dTime - key.dTime : 0.0;
    if (bTangentMode) {
        // In the slope view a handle stands at half its length and its value is a slope. For a key
        // at 20 with its neighbour at 10 and an in length of 0.4, the in handle is at 18 here and
        // at 16 in the value view.
        handles.dInTime = key.dTime - key.fInLength / 2.0 * dIn;
        handles.fInValue = HandleSlope(-key.fInTangent, key.fInLength);
        handles.dOutTime = key.dTime + key.fOutLength / 2.0 * dOut;
        handles.fOutValue = HandleSlope(key.fOutTangent, key.fOutLength);
    } else {
        handles.dInTime = key.dTime - key.fInLength * dIn;
        handles.fInValue = key.fValue + HandleOffset(key.fInTangent, key.fInLength * static_cast<float>(dIn));
        handles.dOutTime = key.dTime + key.fOutLength * dOut;
        handles.fOutValue = key.fValue + HandleOffset(key.fOutTangent, key.fOutLength * static_cast<float>(dOut));
    }
    return handles;
}

void CBezierFloatCtrl::SetKeyHandles(int nKey, float fInValue, float fOutValue, double dInTime, double dOutTime,
                                     bool bTangentMode)
{
    if (m_Keys.size() < 2 || !IsKey(nKey))
        return;
    const std::size_t i = Index(nKey);
    CBezierKey& key = m_Keys[i];
    // One side: the neighbour's time, the handle's time and value in, the length and tangent out.
    auto side = [&](const CBezierKey* pNeighbour, double dHandleTime, float fHandleValue, float fSign, float& fLength,
                    float& fTangent) {
        // Without a gap no length can be measured. The outer side of the first and last key takes
        // this path, so any call on those keys resets it.
        if (pNeighbour == nullptr || pNeighbour->dTime == key.dTime) {
            fLength = CBezierKey::kResetLength;
            fTangent = 0.0f;
            return;
        }
        // The sign makes gap and handle distance positive on both sides. For a key at 20, a
        // neighbour at 10 and an in handle at 16, the gap is 10 and m is 0.4.
        const double dGap = fSign * (pNeighbour->dTime - key.dTime);
        const float m = static_cast<float>(fSign * (dHandleTime - key.dTime) / dGap);
        if (bTangentMode) {
            // Doubling undoes the half length of the slope view. The lower bound stays above
            // kMinLength, below which HandleSlope would answer 0 and lose the slope.
            fLength = std::clamp(m * 2.0f, 0.01f, 1.0f);
            // For the in side the sign takes back the negation that GetKeyHandles applied.
            fTangent = TangentForSlope(fSign * fHandleValue);
        } else {
            fLength = m;
            fTangent = TangentForOffset(fHandleValue - key.fValue, m * static_cast<float>(dGap));
        }
    };
    side(i > 0 ? &m_Keys[i - 1] : nullptr, dInTime, fInValue, -1.0f, key.fInLength, key.fInTangent);
    side(i + 1 < m_Keys.size() ? &m_Keys[i + 1] : nullptr, dOutTime, fOutValue, 1.0f, key.fOutLength,
         key.fOutTangent);
}

// Fills out with pairs of key index and part, where parts 1 and 2 are the in and out handles. The
// result is 2 when keys were not asked for and 1 otherwise, whether or not anything was hit.
int CBezierFloatCtrl::HitTestKeys(CKeyPartList& out, double t0, double t1, float fY0, float fY1, int nFlags)
{
    out.clear();
    if ((nFlags & kHitKeys) == 0)
        return 2;
    const float fLow = std::min(fY0, fY1);
    const float fHigh = std::max(fY0, fY1);
    auto inside = [&](float fValue) { return fLow <= fValue && fValue <= fHigh; };
    const bool bTangentMode = (nFlags & kHitTangentMode) != 0;
    if (bTangentMode) {
        for (std::size_t i = 0; i < m_Keys.size(); ++i) {
            const CBezierKey& key = m_Keys[i];
            if (key.dTime < t0 || key.dTime > t1)
                continue;
            // In the slope view a key has no single height, so it is tested at its in slope and at
            // its out slope. A hit also lists the handle of that side.
            if (inside(HandleSlope(-key.fInTangent, key.fInLength))) {
                out.push_back({static_cast<int>(i), 3});
                out.push_back({static_cast<int>(i), 1});
            }
            if (inside(HandleSlope(key.fOutTangent, key.fOutLength))) {
                out.push_back({static_cast<int>(i), 4});
                out.push_back({static_cast<int>(i), 2});
            }
        }
    } else {
        CKeyTableCtrl<CBezierKey>::HitTestKeys(out, t0, t1, fY0, fY1, nFlags);
    }
    // Judges a handle by its own selection bit, not by that of its key.
    auto candidate = [&](const CBezierKey& key, std::uint32_t nBit) {
        const bool bSelected = (key.nFlags & nBit) != 0;
        return !(((nFlags & kHitSelectedOnly) != 0 && !bSelected) || ((nFlags & kHitUnselectedOnly) != 0 && bSelected));
    };
    for (std::size_t i = 0; i < m_Keys.size(); ++i) {
        const CKeyHandles handles = GetKeyHandles(static_cast<int>(i), bTangentMode);
        const CBezierKey& key = m_Keys[i];
        if (candidate(key, kKeyInHandleSelected) && t0 <= handles.dInTime && handles.dInTime <= t1 &&
            inside(handles.fInValue))
            out.push_back({static_cast<int>(i), 1});
        if (candidate(key, kKeyOutHandleSelected) && t0 <= handles.dOutTime && handles.dOutTime <= t1 &&
            inside(handles.fOutValue))
            out.push_back({static_cast<int>(i), 2});
    }
    return 1;
}

void CBezierFloatCtrl::ApplyValueDelta(const Reflection::CValue& delta, CAnimatable* pContext, int nTangentMode)
{
    const float d = Reflection::Unbox<float>(delta);
    // A null context means the whole animation, any other context just the selected parts.
    const bool bSelectedOnly = pContext != nullptr;
    const bool bTangentMode = nTangentMode != 0;
    for (int i = 0; i < GetNumKeys(); ++i) {
        const CBezierKey& key = m_Keys[Index(i)];
        const bool bIn = (key.nFlags & kKeyInHandleSelected) != 0;
        const bool bOut = (key.nFlags & kKeyOutHandleSelected) != 0;
        if (!bIn && !bOut)
            continue;
        // AddToFloatValues moves a selected key below, and its handles follow because they are
        // stored relative to it. Moving them here too would count the delta twice: with a key at
        // 5, a handle at 7 and a delta of 3, the handle would end at 13 instead of 10.
        if (!bTangentMode && key.IsSelected())
            continue;
        CKeyHandles handles = GetKeyHandles(i, bTangentMode);
        if (bTangentMode) {
            if (!bSelectedOnly || (bIn && !HoldsHandle(key.nOutType)))
                handles.fInValue += d;
            if (!bSelectedOnly || (bOut && !HoldsHandle(key.nInType)))
                handles.fOutValue += d;
        } else {
            if (!bSelectedOnly || bIn)
                handles.fInValue += d;
            if (!bSelectedOnly || bOut)
                handles.fOutValue += d;
        }
        SetKeyHandles(i, handles.fInValue, handles.fOutValue, handles.dInTime, handles.dOutTime, bTangentMode);
    }
    // The slope view changes slopes and leaves the key values alone.
    if (!bTangentMode)
        AddToFloatValues(bSelectedOnly, d);
    NotifyDependents(kRefMessageChanged, true);
}

void CBezierFloatCtrl::TransformKeyTimes(const CKeyTimeMap& map, int nFlags, int nTangentMode)
{
    const bool bTangentMode = nTangentMode != 0;
    // A handle is mapped once, from where it stood before its key moved: taken after the move it would be moved
    // twice.
    std::vector<CKeyHandles> before;
    before.reserve(m_Keys.size());
    for (int i = 0; i < GetNumKeys(); ++i)
        before.push_back(GetKeyHandles(i, bTangentMode));
    // Keys and remembered handles are reordered together, so that before[i] still belongs to
    // m_Keys[i] in the loop that places the handles.
    if (MapKeyTimes(map, nFlags)) {
        // The stable sort of the keys, carrying each key's handles along.
        std::vector<std::size_t> order(m_Keys.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // Times 30, 10, 20 give the order 1, 2, 0; keys at equal times keep their former order.
        std::stable_sort(order.begin(), order.end(),
                         [this](std::size_t a, std::size_t b) { return m_Keys[a].dTime < m_Keys[b].dTime; });
        // Copies are needed because writing in place would overwrite entries that a later position
        // still has to take.
        const std::vector<CBezierKey> keys(m_Keys.begin(), m_Keys.end());
        const std::vector<CKeyHandles> handles(before);
        for (std::size_t i = 0; i < order.size(); ++i) {
            m_Keys[i] = keys[order[i]];
            before[i] = handles[order[i]];
        }
    }
    const bool bAll = (nFlags & kTransformAll) != 0;
    for (int i = 0; i < GetNumKeys(); ++i) {
        const CBezierKey& key = m_Keys[Index(i)];
        const bool bIn = (key.nFlags & kKeyInHandleSelected) != 0;
        const bool bOut = (key.nFlags & kKeyOutHandleSelected) != 0;
        if (bTangentMode && ((bOut && HoldsHandle(key.nInType)) || (bIn && HoldsHandle(key.nOutType))))
            continue;
        // SetKeyHandles stores both sides, so a side that is not mapped has to go back in at its
        // present position, after the key moves.
        CKeyHandles handles = GetKeyHandles(i, bTangentMode);
        const CKeyHandles& old = before[Index(i)];
        bool bMapped = false;
        // The handles of a selected key travel with it, so unless all is asked for, just a
        // selected handle on an unselected key is mapped.
        if (bAll || (bIn && !key.IsSelected())) {
            handles.dInTime = map.MapTime(old.dInTime);
            // Moved keys change the gap, and with it the height that the stored tangent gives; the
            // old value keeps the handle at its height.
            handles.fInValue = old.fInValue;
            bMapped = true;
        }
        if (bAll || (bOut && !key.IsSelected())) {
            handles.dOutTime = map.MapTime(old.dOutTime);
            handles.fOutValue = old.fOutValue;
            bMapped = true;
        }
        if (bMapped)
            SetKeyHandles(i, handles.fInValue, handles.fOutValue, handles.dInTime, handles.dOutTime, bTangentMode);
    }
}

void CBezierFloatCtrl::SetKeyPayload(CBezierKey& key, const Reflection::CValue& value)
{
    // Tangents, lengths and types stay as they are, so a new value moves the key together with its
    // handles.
    key.fValue = Reflection::Unbox<float>(value);
}

std::uint32_t CBezierFloatCtrl::PartBit(int nPart) const
{
    switch (nPart) {
    case 1:
        return kKeyInHandleSelected;
    case 2:
        return kKeyOutHandleSelected;
    default:
        return CKeyTableCtrl<CBezierKey>::PartBit(nPart);
    }
}

}  // namespace Engine::Scene
