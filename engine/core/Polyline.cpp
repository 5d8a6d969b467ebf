/*
 * Turns a spline into a list of points and answers geometric questions about that list and about
 * single segments. BuildFromSpline fills m_Points anew; the queries only read them. The overlap
 * tests look at x and y alone, while the curve error and the convexity check use all three
 * coordinates. ContainsPoint, IntersectsRect and CountSelfCrossings treat the last point as joined
 * to the first, so the list need not repeat it.
 */
#include "engine/core/Polyline.h"

#include "engine/core/Spline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Engine::Geometry {

namespace {

float DistanceSquared(const CVector3& a, const CVector3& b)
{
    const CVector3 d = b - a;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

float Distance2D(float x1, float y1, float x2, float y2)
{
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

// The side of the line through a and b on which c lies: > 0 left, < 0 right, 0 on it. Doubles hold the products of
// float differences exactly enough that the sign is right for any two edges that do not nearly touch.
double Orientation(const CVector3& a, const CVector3& b, const CVector3& c)
{
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
           (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

// True only for a real crossing, where each edge has its ends strictly on opposite sides of the
// other; touching ends and overlapping collinear edges give a 0 and do not count.
bool EdgesCross(const CVector3& a, const CVector3& b, const CVector3& c, const CVector3& d)
{
    const double o1 = Orientation(a, b, c);
    const double o2 = Orientation(a, b, d);
    const double o3 = Orientation(c, d, a);
    const double o4 = Orientation(c, d, b);
    return ((o1 > 0.0 && o2 < 0.0) || (o1 < 0.0 && o2 > 0.0)) && ((o3 > 0.0 && o4 < 0.0) || (o3 < 0.0 && o4 > 0.0));
}

} // namespace

bool SegmentsIntersect(const CSegment& s1, const CSegment& s2)
{
    if (std::max(s1.x1, s1.x2) < std::min(s2.x1, s2.x2) || std::max(s2.x1, s2.x2) < std::min(s1.x1, s1.x2)
        || std::max(s1.y1, s1.y2) < std::min(s2.y1, s2.y2) || std::max(s2.y1, s2.y2) < std::min(s1.y1, s1.y2))
        return false;
    const float d1x = s1.x2 - s1.x1;
    const float d1y = s1.y2 - s1.y1;
    const float d2x = s2.x2 - s2.x1;
    const float d2y = s2.y2 - s2.y1;
    const float rx = s1.x1 - s2.x1;
    const float ry = s1.y1 - s2.y1;
    const float fDenom = d1x * d2y - d1y * d2x;
    // Parallel segments give no hit, even when they lie on top of each other.
    if (fDenom == 0.0f)
        return false;
    // na / fDenom is the position along s2 and nb / fDenom the one along s1, both from 0 to 1 on a
    // hit. Comparing with fDenom saves the division, but its sign turns the comparisons round. For
    // (0,0)-(4,0) and (1,-1)-(1,1): fDenom 8, na 4, nb 2, so halfway along s2 and a quarter along
    // s1.
    const float na = ry * d1x - rx * d1y;
    const float nb = ry * d2x - rx * d2y;
    if (fDenom > 0.0f)
        return na >= 0.0f && na <= fDenom && nb >= 0.0f && nb <= fDenom;
    return na <= 0.0f && na >= fDenom && nb <= 0.0f && nb >= fDenom;
}

bool IntersectSegments(const CSegment& s1, const CSegment& s2, CVector2& point)
{
    const float d2x = s2.x2 - s2.x1;
    const float d2y = s2.y2 - s2.y1;
    const float fDenom = d2x * (s1.y2 - s1.y1) - d2y * (s1.x2 - s1.x1);
    if (fDenom == 0.0f)
        return false;
    const float u = ((s2.y1 - s1.y1) * d2x - (s2.x1 - s1.x1) * d2y) / fDenom;
    const float v = ((s1.x2 - s1.x1) * (s2.y1 - s1.y1) - (s2.x1 - s1.x1) * (s1.y2 - s1.y1)) / fDenom;
    // point is written only on a hit, so the caller must look at the result first.
    if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f)
        return false;
    point = {s2.x1 + v * d2x, s2.y1 + v * d2y};
    return true;
}

float DistanceToSegment(const CSegment& s, const CVector2& p)
{
    const float dx = s.x2 - s.x1;
    const float dy = s.y2 - s.y1;
    // t is the position of p along the segment, scaled by the squared length. A segment of zero
    // length gives 0 and returns at once, so the division below has no zero divisor. For
    // (0,0)-(4,0) and p (1,3): t 4 of 16, f 0.25, distance 3.
    const float t = dx * (p.x - s.x1) + dy * (p.y - s.y1);
    if (t <= 0.0f)
        return Distance2D(p.x, p.y, s.x1, s.y1);
    const float fLengthSquared = dx * dx + dy * dy;
    if (t >= fLengthSquared)
        return Distance2D(p.x, p.y, s.x2, s.y2);
    const float f = t / fLengthSquared;
    return Distance2D(p.x, p.y, s.x1 + f * dx, s.y1 + f * dy);
}

void CPolyline::BuildFromSpline(const CSpline& spline, float fTolerance)
{
    m_Points.clear();
    const float fTolSquared = fTolerance * fTolerance;
    const int nKeys = spline.GetKeyCount();
    const int nSegments = spline.GetSegmentCount();
    std::vector<CVector3> candidates;
    candidates.reserve(16);
    for (int i = 0; i < nSegments; ++i) {
        const CVector3& start = spline.GetKeys()[i].position;
        const CVector3& end = spline.GetKeys()[(i + 1) % nKeys].position;
        // Each round tries m inner points at equal parameter steps and starts over with one more
        // until the chords fit. m = 0 is the bare chord, checked at 1/2; m = 1 adds the point at
        // 1/2 and checks at 1/4 and 3/4.
        for (int m = 0;; ++m) {
            candidates.clear();
            candidates.push_back(start);
            for (int j = 1; j <= m; ++j)
                candidates.push_back(spline.GetSegmentPoint(i, static_cast<float>(j) / static_cast<float>(m + 1)));
            candidates.push_back(end);
            // At the limit the points are taken with whatever error is left.
            if (m + 1 >= MAX_POINTS_PER_SEGMENT)
                break;
            float fError = 0.0f;
            for (int k = 0; k <= m; ++k) {
                const CVector3 onCurve =
                    spline.GetSegmentPoint(i, static_cast<float>(2 * k + 1) / static_cast<float>(2 * m + 2));
                const CVector3 midpoint = (candidates[k] + candidates[k + 1]) * 0.5f;
                fError += DistanceSquared(onCurve, midpoint);
            }
            // The sum over the chords, not the worst one, has to meet the tolerance. The negation
            // makes a NaN error end the loop too.
            if (!(fError > fTolSquared))
                break;
        }
        // The end is left out because the next segment starts with it; on a closed spline the last
        // end is the first point.
        m_Points.insert(m_Points.end(), candidates.begin(), candidates.end() - 1);
        if (!spline.IsClosed() && i == nSegments - 1)
            m_Points.push_back(end);
    }
}

bool CPolyline::ContainsPoint(float x, float y) const
{
    if (m_Points.empty())
        return false;
    bool bInside = false;
    const CVector3* pPrev = &m_Points.back();
    bool bPrevFlag = pPrev->y <= y;
    for (const CVector3& cur : m_Points) {
        // A point exactly at y counts as below, so an outline passing through a corner at that
        // height is counted once, not twice.
        const bool bCurFlag = cur.y <= y;
        if (bPrevFlag != bCurFlag) {
            const bool bTest = (cur.x - x) * (pPrev->y - cur.y) <= (cur.y - y) * (pPrev->x - cur.x);
            // An edge counts when it meets the line at y on the side of smaller x. The test is
            // multiplied out to avoid a division, which flips its sense with the edge's direction;
            // comparing with bCurFlag undoes that.
            if (bTest == bCurFlag)
                bInside = !bInside;
        }
        pPrev = &cur;
        bPrevFlag = bCurFlag;
    }
    return bInside;
}

bool CPolyline::IsConvex() const
{
    const int n = GetPointCount();
    if (n <= 3)
        return true;
    CVector3 normal = CVector3::Cross(m_Points[1] - m_Points[0], m_Points[2] - m_Points[0]);
    const CVector3 zero;
    for (int i = 3; i < n; ++i) {
        const CVector3& P = m_Points[i - 2];
        const CVector3& Q = m_Points[i - 1];
        const CVector3& D = m_Points[i];
        const CVector3 turn = CVector3::Cross(Q - P, D - P);
        if (CVector3::Dot(turn, normal) < 0.0f)
            return false;
        // Collinear first points give a zero normal, against which each dot product is 0; the
        // first real turn then becomes the reference.
        if (normal == zero)
            normal = turn;
    }
    return true;
}

void CPolyline::ProjectOnAxis(float ax, float ay, float& fMin, float& fMax) const
{
    fMin = FLT_MAX;
    fMax = -FLT_MAX;
    for (const CVector3& p : m_Points) {
        const float f = p.x * ax + p.y * ay;
        fMin = std::min(fMin, f);
        fMax = std::max(fMax, f);
    }
}

bool CPolyline::IntersectsConvex(const CPolyline& other) const
{
    // An empty polygon has no area to share.
    if (m_Points.empty() || other.m_Points.empty())
        return false;
    for (const CPolyline* pEdges : {this, &other}) {
        const std::vector<CVector3>& points = pEdges->m_Points;
        for (size_t i = 1; i < points.size(); ++i) {
            const float ax = -(points[i].y - points[i - 1].y);
            const float ay = points[i].x - points[i - 1].x;
            float fMinA, fMaxA, fMinB, fMaxB;
            ProjectOnAxis(ax, ay, fMinA, fMaxA);
            other.ProjectOnAxis(ax, ay, fMinB, fMaxB);
            // One axis with a gap proves the polygons apart; ranges that only touch count as
            // overlapping.
            if (fMaxA < fMinB || fMaxB < fMinA)
                return false;
        }
    }
    return true;
}

bool CPolyline::IntersectsRect(const CRect& r) const
{
    const CVector2 corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    for (const CVector2& corner : corners) {
        if (ContainsPoint(corner.x, corner.y))
            return true;
    }
    const size_t n = m_Points.size();
    for (int k = 0; k < 4; ++k) {
        const CSegment edge = {corners[k].x, corners[k].y, corners[(k + 1) % 4].x, corners[(k + 1) % 4].y};
        for (size_t j = 0; j < n; ++j) {
            const CVector3& a = m_Points[j];
            const CVector3& b = m_Points[(j + 1) % n];
            if (SegmentsIntersect(edge, {a.x, a.y, b.x, b.y}))
                return true;
        }
    }
    // Needed for a polygon lying wholly inside the rectangle, where no corner is within it and no
    // edges meet; one point is then enough to tell.
    if (n > 0) {
        const CVector3& first = m_Points[0];
        if (r.left <= first.x && first.x <= r.right && r.top <= first.y && first.y <= r.bottom)
            return true;
    }
    return false;
}

int CPolyline::CountSelfCrossings(int nLimit) const
{
    const int nCount = GetPointCount();
    if (nCount < 4)
        return 0;
    // Edge i runs from point i to point i + 1 (the last back to the first). The edges are swept from left to right
    // by their left ends; the active ones are those still reaching the sweep line.
    struct SEdge {
        float fMinX, fMaxX, fMinY, fMaxY;
        int nIndex;
    };
    std::vector<SEdge> edges(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        const CVector3& a = m_Points[static_cast<size_t>(i)];
        const CVector3& b = m_Points[static_cast<size_t>((i + 1) % nCount)];
        edges[static_cast<size_t>(i)] = {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y),
                                         i};
    }
    // Sorted before the sweep, because active holds pointers into edges.
    std::sort(edges.begin(), edges.end(), [](const SEdge& l, const SEdge& r) { return l.fMinX < r.fMinX; });
    std::vector<const SEdge*> active;
    int nCrossings = 0;
    for (const SEdge& edge : edges) {
        size_t nKept = 0;
        for (const SEdge* pOther : active) {
            // Edges come in order of fMinX, so one that ends left of this edge cannot meet a later
            // one either and is dropped. nKept never passes the read position, so the vector can
            // be packed while it is walked.
            if (pOther->fMaxX < edge.fMinX)
                continue;
            active[nKept++] = pOther;
            if (pOther->fMaxY < edge.fMinY || edge.fMaxY < pOther->fMinY)
                continue;
            const int nGap = std::abs(pOther->nIndex - edge.nIndex);
            // Neighbours share a point and are no crossing; with six edges, 0 and 5 have gap 5 and
            // meet round the end.
            if (nGap == 1 || nGap == nCount - 1)
                continue;
            const CVector3& a = m_Points[static_cast<size_t>(edge.nIndex)];
            const CVector3& b = m_Points[static_cast<size_t>((edge.nIndex + 1) % nCount)];
            const CVector3& c = m_Points[static_cast<size_t>(pOther->nIndex)];
            const CVector3& d = m_Points[static_cast<size_t>((pOther->nIndex + 1) % nCount)];
            // Stops one past the limit: with nLimit 0 the first crossing returns 1, so a result
            // above nLimit need not be the total.
            if (EdgesCross(a, b, c, d) && ++nCrossings > nLimit)
                return nCrossings;
        }
        active.resize(nKept);
        active.push_back(&edge);
    }
    return nCrossings;
}

} // namespace Engine::Geometry
