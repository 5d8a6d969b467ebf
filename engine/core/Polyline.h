#pragma once

#include "engine/core/Rect.h"
#include "engine/core/Vector.h"

#include <vector>

// Regions drawn as closed splines and used as polygons: the flattened point list with the hit and overlap tests
// the game needs, and the 2D segment functions they are built from. Only x and y take part in the tests.

namespace Engine::Geometry {

class CSpline;

// A 2D line segment from (x1, y1) to (x2, y2).
struct CSegment
{
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
};

// True when the segments share a point, end points included; parallel segments never do, even collinear overlapping
// ones.
bool SegmentsIntersect(const CSegment& s1, const CSegment& s2);
// Like SegmentsIntersect, but also gives the crossing point; point is written only when the result is true.
bool IntersectSegments(const CSegment& s1, const CSegment& s2, CVector2& point);
float DistanceToSegment(const CSegment& s, const CVector2& p);

class CPolyline
{
public:
    int GetPointCount() const { return static_cast<int>(m_Points.size()); }
    const CVector3& GetPoint(int nIndex) const { return m_Points[nIndex]; }
    const std::vector<CVector3>& GetPoints() const { return m_Points; }
    void AddPoint(const CVector3& point) { m_Points.push_back(point); }
    void Clear() { m_Points.clear(); }

    // Replaces the points by the spline cut into straight pieces: each segment gets the fewest uniform pieces whose
    // summed squared midpoint error is within tolerance squared (at most MAX_POINTS_PER_SEGMENT points a segment).
    void BuildFromSpline(const CSpline& spline, float fTolerance);

    // Even-odd rule over the closed polygon; points on edges follow the crossing formula exactly.
    bool ContainsPoint(float x, float y) const;
    // Compares the turn of every consecutive triple with the first; the triples that wrap around are not checked.
    bool IsConvex() const;
    // The range of x * ax + y * ay over the points.
    void ProjectOnAxis(float ax, float ay, float& fMin, float& fMax) const;
    // Separating-axis test over the edges between consecutive points of both polylines; touching counts.
    bool IntersectsConvex(const CPolyline& other) const;
    bool IntersectsRect(const CRect& r) const;
    // How often the edges of the closed polygon (the edge from the last point back to the first included) cross each
    // other, counted only up to nLimit + 1: edges that meet at a shared corner or only touch do not count. The work
    // grows with the number of edges each vertical line meets, as a plane sweep's does, plus the crossings counted.
    int CountSelfCrossings(int nLimit) const;

    // The cap on pieces per spline segment, so that a zero tolerance on a curve still ends.
    static constexpr int MAX_POINTS_PER_SEGMENT = 256;

private:
    std::vector<CVector3> m_Points;
};

} // namespace Engine::Geometry
