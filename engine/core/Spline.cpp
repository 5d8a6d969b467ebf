/*
 * Evaluates, measures, searches and edits a path of cubic Bezier segments between key points. The
 * keys are the source data; RebuildLengthTable derives the length table and the total length from
 * them. GetPoint and SegmentToParameter use that table to translate between a fraction of the
 * length and a place on a segment, so they answer for the keys as last measured. Segment points,
 * tangents and nearest-point searches read the keys directly and need no table. Handle modes take
 * effect when UpdateSegmentHandles or UpdateHandles runs, not during evaluation.
 */
#include "engine/core/Spline.h"

#include <algorithm>
#include <cmath>

namespace Engine::Geometry {

namespace {

// 1/16 is exact in binary floating point, so sixteen additions of it reach exactly 1 and fmod by
// it gives exactly 0 on a sample boundary.
const float kSampleStep = 1.0f / CSpline::SAMPLES_PER_SEGMENT;

CVector3 Lerp(const CVector3& a, const CVector3& b, float t)
{
    return a * (1.0f - t) + b * t;
}

// The square root is left out because the callers just compare distances; tolerances applied to
// the result are therefore in squared units.
float SplineDistanceSquared(const CVector3& a, const CVector3& b)
{
    const CVector3 d = b - a;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Callers pass a + 2b, so the result lies one third of the way from b towards a.
CVector3 OneThird(const CVector3& v)
{
    return {v.x / 3.0f, v.y / 3.0f, v.z / 3.0f};
}

} // namespace

// The four weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, so the values 0, 0, 8,
// 8 give 4. t is not clamped, and values outside [0, 1] extrapolate the curve.
float Bezier3(float p0, float p1, float p2, float p3, float t)
{
    const float s = 1.0f - t;
    return p0 * s * s * s + 3.0f * p1 * t * s * s + 3.0f * p2 * t * t * s + p3 * t * t * t;
}

// The derivative is grouped by powers of t. It comes to 3(p1 - p0) at t = 0 and 3(p3 - p2) at t =
// 1, so it is zero at an end whose handle sits on its key.
float Bezier3Derivative(float p0, float p1, float p2, float p3, float t)
{
    return 3.0f * (p1 - p0) + 2.0f * t * (3.0f * p0 - 6.0f * p1 + 3.0f * p2)
        + 3.0f * t * t * (p3 - p0 + 3.0f * p1 - 3.0f * p2);
}

CBezierHalves SplitBezier(const CVector3& p0, const CVector3& p1, const CVector3& p2, const CVector3& p3, float t)
{
    const CVector3 p01 = Lerp(p0, p1, t);
    const CVector3 p12 = Lerp(p1, p2, t);
    const CVector3 p23 = Lerp(p2, p3, t);
    const CVector3 p012 = Lerp(p01, p12, t);
    const CVector3 p123 = Lerp(p12, p23, t);
    const CVector3 p = Lerp(p012, p123, t);
    // Both halves share p and keep the direction of the original curve. p lies on the line from
    // p012 to p123, which is why the tangent direction carries on across the cut.
    return {{p0, p01, p012, p}, {p, p123, p23, p3}};
}

int CSpline::GetSegmentCount() const
{
    // The test for zero keeps an empty open path from giving -1. Four keys make 4 segments closed
    // and 3 open; a single key makes 1 closed, running from the key to itself, and 0 open.
    const int n = GetKeyCount();
    return (m_bClosed || n == 0) ? n : n - 1;
}

CVector3 CSpline::GetSegmentPoint(int nSegment, float t) const
{
    const CKeyPoint& k0 = m_Keys[nSegment];
    // The wrap does not look at the closed flag: on an open path, index n - 1 evaluates the curve
    // back to key 0, although GetSegmentCount leaves that segment out.
    const CKeyPoint& k1 = m_Keys[(nSegment + 1) % m_Keys.size()];
    return {Bezier3(k0.position.x, k0.outHandle.x, k1.inHandle.x, k1.position.x, t),
            Bezier3(k0.position.y, k0.outHandle.y, k1.inHandle.y, k1.position.y, t),
            Bezier3(k0.position.z, k0.outHandle.z, k1.inHandle.z, k1.position.z, t)};
}

// The result is not normalised: its length is the speed with respect to t, not to arc length. With
// both handles at the thirds of a straight segment it equals the difference between the two keys.
CVector3 CSpline::GetSegmentTangent(int nSegment, float t) const
{
    const CKeyPoint& k0 = m_Keys[nSegment];
    const CKeyPoint& k1 = m_Keys[(nSegment + 1) % m_Keys.size()];
    return {Bezier3Derivative(k0.position.x, k0.outHandle.x, k1.inHandle.x, k1.position.x, t),
            Bezier3Derivative(k0.position.y, k0.outHandle.y, k1.inHandle.y, k1.position.y, t),
            Bezier3Derivative(k0.position.z, k0.outHandle.z, k1.inHandle.z, k1.position.z, t)};
}

void CSpline::Transform(const CMatrix& m)
{
    // Handles are absolute points rather than offsets from the key, so they need the same point
    // transform as the position.
    for (CKeyPoint& key : m_Keys) {
        key.position = m.TransformPoint(key.position);
        key.inHandle = m.TransformPoint(key.inHandle);
        key.outHandle = m.TransformPoint(key.outHandle);
    }
}

void CSpline::RebuildLengthTable()
{
    // Sized by keys, not segments: an open path keeps one unused segment's worth at the end.
    m_LengthTable.resize(m_Keys.size() * SAMPLES_PER_SEGMENT, 0.0f);
    const int nSegments = GetSegmentCount();
    float fTotal = 0.0f;
    for (int i = 0; i < nSegments; ++i) {
        // The key itself is the sample at t = 0, so each segment's first chord starts here and the
        // table holds no entry for that place.
        CVector3 previous = m_Keys[i].position;
        float t = 0.0f;
        for (int k = 0; k < SAMPLES_PER_SEGMENT; ++k) {
            t += kSampleStep;
            const CVector3 p = GetSegmentPoint(i, t);
            // Lengths are sums of straight chords between samples, and the total runs on across
            // segments. A straight, evenly sampled segment of length 8 adds 0.5 per step, so on
            // its own its first entry becomes 0.0625 after scaling and its last 1.
            fTotal += (p - previous).Length();
            m_LengthTable[i * SAMPLES_PER_SEGMENT + k] = fTotal;
            previous = p;
        }
    }
    m_fLength = fTotal;
    // A path whose samples all coincide keeps its entries at 0 rather than dividing by a zero length.
    if (fTotal > 0.0f) {
        const float fScale = 1.0f / fTotal;
        for (int j = 0; j < nSegments * SAMPLES_PER_SEGMENT; ++j)
            m_LengthTable[j] *= fScale;
    }
}

CSpline::CSegmentPos CSpline::GetPoint(float u) const
{
    if (m_bClosed) {
        // fmod keeps the sign of u, so a negative value needs one more turn: -0.25 becomes 0.75. A
        // closed path maps u = 1 to its start, while an open one keeps it as its end.
        u = std::fmod(u, 1.0f);
        if (u < 0.0f)
            u += 1.0f;
    } else {
        u = std::clamp(u, 0.0f, 1.0f);
    }
    const int nSegments = GetSegmentCount();
    // This is the last entry that belongs to a real segment; the spare entries of an open path
    // come after it and must stay out of the search.
    const int nLast = nSegments * SAMPLES_PER_SEGMENT - 1;
    // Without a measured length there is nothing to locate: the start of the path stands for every u.
    if (nSegments <= 0 || m_fLength <= 0.0f || static_cast<int>(m_LengthTable.size()) <= nLast)
        return {};

    // Looks for the first entry that reaches u. Entry j closes sample interval j, and the interval
    // before entry 0 opens at fraction 0.
    int j = 0;
    float fPrev = 0.0f;
    float fCur = m_LengthTable[0];
    while (fCur < u) {
        // Rounding can leave the last entry slightly below 1, so a u near 1 might otherwise run
        // past the table.
        if (j == nLast)
            break;
        ++j;
        fPrev = fCur;
        fCur = m_LengthTable[j];
    }
    // A sample interval of no length (the curve pauses there) counts as its start.
    const float fInterval = fCur - fPrev;
    const float fFraction = fInterval != 0.0f ? (u - fPrev) / fInterval : 0.0f;
    CSegmentPos pos;
    pos.segment = j / SAMPLES_PER_SEGMENT;
    // With j = 20 and a fraction of 0.5 the place is segment 1 at t = 0.5/16 + 4/16 = 0.28125. A u
    // equal to a segment's last entry gives t = 1 on that segment, not t = 0 on the next.
    pos.t = fFraction * kSampleStep + static_cast<float>(j % SAMPLES_PER_SEGMENT) * kSampleStep;
    return pos;
}

CVector3 CSpline::GetPointAt(float u) const
{
    // GetPoint answers segment 0 even for an empty path, and evaluating that would read a key that
    // does not exist.
    if (m_Keys.empty())
        return {};
    const CSegmentPos pos = GetPoint(u);
    return GetSegmentPoint(pos.segment, pos.t);
}

// Reverses GetPoint by interpolating between the two entries around t. For segment 1 at t =
// 0.28125, k is 4 and f is 0.5, so the result lies halfway between entries 19 and 20. The start of
// segment 0 has no entry before it and counts as 0.
float CSpline::SegmentToParameter(int nSegment, float t) const
{
    const int nTable = static_cast<int>(m_LengthTable.size());
    const int k = static_cast<int>(std::floor(SAMPLES_PER_SEGMENT * t));
    const int nPrevIndex = nSegment * SAMPLES_PER_SEGMENT + k - 1;
    const float fPrev = (nPrevIndex >= 0 && nPrevIndex < nTable) ? m_LengthTable[nPrevIndex] : 0.0f;
    const float f = std::fmod(t, kSampleStep) * SAMPLES_PER_SEGMENT;
    // At the end of a sample interval (t = 1 among them) the answer is the entry before it; the entry after the
    // segment is never read.
    if (f == 0.0f)
        return fPrev;
    const int nIndex = nSegment * SAMPLES_PER_SEGMENT + k;
    if (nIndex < 0 || nIndex >= nTable)
        return fPrev;
    return fPrev + (m_LengthTable[nIndex] - fPrev) * f;
}

CSpline::CSegmentPos CSpline::ParameterToSegment(float u) const
{
    const int nSegments = GetSegmentCount();
    if (!m_bClosed)
        u = std::clamp(u, 0.0f, 1.0f);
    const float x = static_cast<float>(nSegments) * u;
    CSegmentPos pos;
    // A parameter that is no number (a damaged path) reads as the start; the segment is held in range before it
    // becomes an integer, so no parameter, however large, overflows it.
    if (std::isnan(x))
        return pos;
    pos.segment =
        static_cast<int>(std::clamp(std::floor(x), 0.0f, static_cast<float>(std::max(nSegments - 1, 0))));
    // Subtracting the clamped segment makes the end of the path t = 1 on the last segment: with 4
    // segments, u = 0.625 gives segment 2 at t = 0.5, and u = 1 gives segment 3 at t = 1.
    pos.t = x - static_cast<float>(pos.segment);
    return pos;
}

// Each pass takes six evenly spaced samples, then narrows the range to one step on either side of
// the best. If t = 0.4 wins the first pass, the next covers 0.2 to 0.6 in steps of 0.08.
// Refinement stays around the best sample of the pass before.
float CSpline::FindNearestOnSegment(int nSegment, const CVector3& target) const
{
    float fLo = 0.0f;
    float fHi = 1.0f;
    float fBest = 0.0f;
    float fResult = -1.0f;
    for (int nPass = 0; nPass < 10; ++nPass) {
        const float fPreviousBest = fBest;
        const float fStep = (fHi - fLo) * 0.2f;
        for (int k = 0; k <= 5; ++k) {
            const float t = fLo + static_cast<float>(k) * fStep;
            const float d = SplineDistanceSquared(GetSegmentPoint(nSegment, t), target);
            // The first sample of every pass is taken even when the previous pass found a closer one.
            if (k == 0 || d < fBest) {
                fBest = d;
                fResult = t;
            }
        }
        fLo = fResult - fStep;
        if (fLo <= 0.0f)
            fLo = 0.0f;
        fHi = fResult + fStep;
        if (fHi >= 1.0f)
            fHi = 1.0f;
        // The tolerance applies to squared distance. fBest starts at 0, so the first pass also
        // ends the search when a sample practically touches the target.
        if (std::fabs(fBest - fPreviousBest) <= 0.0001f)
            break;
    }
    return fResult;
}

void CSpline::FindNearestPoint(const CVector3& target, int& nSegment, float& t) const
{
    nSegment = -1;
    float fBest = 0.0f;
    const int nSegments = GetSegmentCount();
    for (int i = 0; i < nSegments; ++i) {
        const float ti = FindNearestOnSegment(i, target);
        // The segment search returns just the parameter, so the distance is worked out again here.
        // The strict comparison keeps the earlier segment when two are equally near.
        const float d = SplineDistanceSquared(GetSegmentPoint(i, ti), target);
        if (i == 0 || d < fBest) {
            fBest = d;
            nSegment = i;
            t = ti;
        }
    }
}

CMatrix23 CSpline::FitTransform(const CVector2& firstTarget, const CVector2& middleTarget,
                                 const CVector2& lastTarget) const
{
    const int n = GetKeyCount();
    if (n < 3)
        return FitSimilarity(firstTarget, lastTarget);
    // S carries (0,0), (1,0) and (0,1) to the first, middle and last key, and T carries them to
    // the targets. Undoing S and then applying T therefore takes keys to targets. The three keys
    // must not lie on one line in x and y, or S has no inverse; z is ignored. With 4 keys the
    // middle one is key 1.
    const CVector3& A = m_Keys[0].position;
    const CVector3& M = m_Keys[(n - 1) / 2].position;
    const CVector3& E = m_Keys[n - 1].position;
    CMatrix23 S;
    S.a = M.x - A.x;
    S.b = E.x - A.x;
    S.tx = A.x;
    S.c = M.y - A.y;
    S.d = E.y - A.y;
    S.ty = A.y;
    CMatrix23 T;
    T.a = middleTarget.x - firstTarget.x;
    T.b = lastTarget.x - firstTarget.x;
    T.tx = firstTarget.x;
    T.c = middleTarget.y - firstTarget.y;
    T.d = lastTarget.y - firstTarget.y;
    T.ty = firstTarget.y;
    return CMatrix23::Multiply(T, CMatrix23::Invert(S));
}

CMatrix23 CSpline::FitSimilarity(const CVector2& firstTarget, const CVector2& lastTarget) const
{
    if (m_Keys.empty())
        return CMatrix23::Identity();
    const CVector3& A = m_Keys.front().position;
    const CVector3& E = m_Keys.back().position;
    const float fSourceLength = std::sqrt((E.x - A.x) * (E.x - A.x) + (E.y - A.y) * (E.y - A.y));
    CMatrix23 result;
    // With no extent to measure there is no rotation or scale to find: only carry the first key onto its target.
    if (fSourceLength > 0.0f) {
        const CVector2 target = lastTarget - firstTarget;
        // The rotation is the difference between the two directions. Keys (0,0) and (2,0) with
        // targets (1,1) and (1,5) give a quarter turn and scale 2, which takes the last key to
        // (1,5).
        const float fAngle = std::atan2(target.y, target.x) - std::atan2(E.y - A.y, E.x - A.x);
        const float s = target.Length() / fSourceLength;
        result.a = s * std::cos(fAngle);
        result.b = -s * std::sin(fAngle);
        result.c = s * std::sin(fAngle);
        result.d = s * std::cos(fAngle);
    }
    // The translation comes last because it depends on where the finished rotation and scale put
    // the first key.
    result.tx = firstTarget.x - (result.a * A.x + result.b * A.y);
    result.ty = firstTarget.y - (result.c * A.x + result.d * A.y);
    return result;
}

CSpline::CExchangePoint CSpline::GetKeyPoint(int i) const
{
    const CKeyPoint& key = m_Keys[static_cast<std::size_t>(i)];
    // The fields are matched by position and the three vectors share one type, so a changed order
    // would still compile and silently swap them; FromExchange relies on the same care.
    return {key.inHandle, key.outHandle, key.position, key.inKind, key.outKind};
}

CSpline::CKeyPoint CSpline::FromExchange(const CExchangePoint& point)
{
    return {point.position, point.inHandle, point.outHandle, point.inMode, point.outMode};
}

void CSpline::UpdateSegmentHandles(int i)
{
    const int n = GetKeyCount();
    int j = i + 1;
    // At the end of an open path both references name the same key, and (p + 2p) / 3 puts its
    // straight handles on the key itself.
    if (j >= n)
        j = m_bClosed ? 0 : n - 1;
    CKeyPoint& from = m_Keys[static_cast<std::size_t>(i)];
    CKeyPoint& to = m_Keys[static_cast<std::size_t>(j)];
    // Between keys at 0 and 9 the handles land on 6 and 3. Handles of another mode are left alone,
    // so one segment can mix modes.
    if (to.inKind == HANDLE_STRAIGHT)
        to.inHandle = OneThird(from.position + to.position * 2.0f);
    if (from.outKind == HANDLE_STRAIGHT)
        from.outHandle = OneThird(to.position + from.position * 2.0f);
}

void CSpline::UpdateHandles()
{
    const int n = GetKeyCount();
    for (int i = 0; i < n; ++i) {
        CKeyPoint& key = m_Keys[static_cast<std::size_t>(i)];
        if (key.inKind == HANDLE_STRAIGHT)
            UpdateSegmentHandles(i > 0 ? i - 1 : (m_bClosed ? n - 1 : 0));
        if (key.outKind == HANDLE_STRAIGHT)
            UpdateSegmentHandles(i);
        // One smooth side is enough, and the in-handle leads: position 5 with in-handle 3 gives
        // out-handle 7. This follows the straight rule so that an in-handle just recomputed is the
        // one mirrored.
        if (key.inKind == HANDLE_SMOOTH || key.outKind == HANDLE_SMOOTH)
            key.outHandle = key.position * 2.0f - key.inHandle;
    }
}

void CSpline::InsertPoint(int i, float t, const CVector3& position)
{
    const std::size_t n = m_Keys.size();
    CKeyPoint& from = m_Keys[static_cast<std::size_t>(i)];
    CKeyPoint& to = m_Keys[(static_cast<std::size_t>(i) + 1) % n];
    CKeyPoint added;
    const auto curved = [](int32_t mode) { return mode == HANDLE_SMOOTH || mode == HANDLE_FREE; };
    if (curved(from.outKind) || curved(to.inKind)) {
        // Each construction point weighs the earlier control point by t: the cut lies at 1 - t from key i.
        const CBezierHalves halves = SplitBezier(from.position, from.outHandle, to.inHandle, to.position, 1.0f - t);
        from.outHandle = halves.first[1];
        added.inHandle = halves.first[2];
        added.position = halves.first[3];
        added.outHandle = halves.second[1];
        to.inHandle = halves.second[2];
        added.inKind = added.outKind = HANDLE_SMOOTH;
        // Both neighbours become free because the straight or smooth rule would overwrite the
        // handles the split has just given them. Their outer handles are frozen along with the
        // inner ones.
        from.inKind = from.outKind = HANDLE_FREE;
        to.inKind = to.outKind = HANDLE_FREE;
    } else {
        const CVector3 point = GetSegmentPoint(i, t);
        added.position = point;
        // The new key keeps the default straight modes. A cut at 6 between keys at 0 and 9 gets
        // handles at 4 and 7, one third of the way to each neighbour.
        added.inHandle = (point * 2.0f + from.position) * 0.33333334f;
        added.outHandle = (point * 2.0f + to.position) * 0.33333334f;
    }
    const CVector3 offset = position - added.position;
    added.position = position;
    added.inHandle = added.inHandle + offset;
    added.outHandle = added.outHandle + offset;
    // Inserting may reallocate the list and invalidate from and to, so all writes through them
    // come before this. A key cut into the closing segment goes to the end of the list, and key 0
    // stays first.
    m_Keys.insert(m_Keys.begin() + i + 1, added);
    UpdateSegmentHandles(i);
    RebuildLengthTable();
    UpdateHandles();
}

} // namespace Engine::Geometry
