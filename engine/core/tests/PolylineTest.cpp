/*
 * Checks planar polygon queries, the free segment functions and the flattening of splines into
 * points. Most tests walk a local table of cases and print a name or coordinates when one fails,
 * so a new shape usually needs just one more row. The polygons come from Square or the Polygon
 * helper, and no state passes from one test to the next. Several expected values sit exactly on a
 * boundary, such as a shared edge or a common end point, and so fix which side of a comparison
 * counts as a hit.
 */
#include "engine/core/Polyline.h"

#include "engine/core/Spline.h"
#include "engine/core/tests/GeometryTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Engine::Geometry::CPolyline;
using Engine::Geometry::CRect;
using Engine::Geometry::CSegment;
using Engine::Geometry::CSpline;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using GeometryTest::Key;
using GeometryTest::Polygon;

// The top is the smaller y, and size is added to it: Square(5, 5, 10) spans 5 to 15 on both axes.
// The corners run from (left, top) along +x first.
CPolyline Square(float left, float top, float size)
{
    return Polygon({{left, top}, {left + size, top}, {left + size, top + size}, {left, top + size}});
}

TEST(Polyline, ContainsPointFollowsTheEdgeFormula)
{
    // The square's y = 0 edge is the one called bottom below, although Square names that
    // coordinate top.
    const CPolyline square = Square(0, 0, 10);
    const struct {
        float x, y;
        bool bInside;
    } cases[] = {
        {5, 5, true},   {15, 5, false}, {-1, 5, false},   {5, -1, false}, {5, 11, false},
        // On the edges: bottom and left edges are inside, the top edge is not; the right edge is.
        {5, 0, true},   {0, 5, true},   {10, 5, true},    {5, 10, false},
        {0.001f, 9.999f, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(square.ContainsPoint(c.x, c.y), c.bInside) << c.x << "," << c.y;

    // Concave: the notch of an L is outside.
    const CPolyline ell = Polygon({{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 10}, {0, 10}});
    // The arms of the L are 3 wide: (1, 9) lies in the one along y and (9, 1) in the one along x.
    // The point (6, 6) is in neither, yet it is inside the 10 by 10 bounding box, so a box test
    // alone would accept it.
    EXPECT_TRUE(ell.ContainsPoint(1, 9));
    EXPECT_TRUE(ell.ContainsPoint(9, 1));
    EXPECT_FALSE(ell.ContainsPoint(6, 6));

    EXPECT_FALSE(CPolyline().ContainsPoint(0, 0));
}

// Crossings are counted where two edges pass through each other, the closing edge included; corners that edges share,
// touching and collinear overlaps do not count, and the count stops one past the limit.
TEST(Polyline, CountSelfCrossings)
{
    // The star has five edges, and each crosses the two it shares no corner with, which makes 5 *
    // 2 / 2 = 5 crossings. With a limit of 2 the result is 3, which tells a caller that the limit
    // was passed but not by how much.
    const struct {
        const char* name;
        CPolyline polyline;
        int nLimit;
        int nExpected;
    } cases[] = {
        {"square", Square(0, 0, 10), 100, 0},
        {"bow tie", Polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), 100, 1},
        {"the closing edge crosses the first", Polygon({{0, 0}, {10, 10}, {0, 10}, {10, 0}}), 100, 1},
        {"a five-pointed star", Polygon({{0, 10}, {6, -8}, {-9, 3}, {9, 3}, {-6, -8}}), 100, 5},
        {"the same star cut at the limit", Polygon({{0, 10}, {6, -8}, {-9, 3}, {9, 3}, {-6, -8}}), 2, 3},
        {"a corner touching another edge", Polygon({{0, 0}, {10, 0}, {5, 5}, {5, 0}, {5, -5}}), 100, 0},
        {"an edge folded back along itself", Polygon({{0, 0}, {10, 0}, {5, 0}, {5, 5}}), 100, 0},
        {"three points", Polygon({{0, 0}, {10, 0}, {5, 5}}), 100, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.polyline.CountSelfCrossings(c.nLimit), c.nExpected) << c.name;
}

TEST(Polyline, IsConvex)
{
    // Either winding is accepted, because what counts is that the examined turns agree in sign.
    // The arrow's cross products are 100 and 50, then -70 at (5, 3), so it fails there.
    const struct {
        const char* name;
        CPolyline polyline;
        bool bConvex;
    } cases[] = {
        {"three points, any shape", Polygon({{0, 0}, {5, 0}, {10, 0}}), true},
        {"zig-zag", Polygon({{0, 0}, {1, 0}, {1, 1}, {2, 1}}), false},
        {"square", Square(0, 0, 10), true},
        {"clockwise square", Polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), true},
        {"arrow", Polygon({{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}}), false},
        // Only the turn back at the first point is inward, and the wrapping triples are not examined.
        {"dent at the wrap", Polygon({{0, 0}, {10, 0}, {10, 10}, {5, 1}}), true},
        // A straight start has no normal yet; the first real turn sets it.
        {"collinear start", Polygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.polyline.IsConvex(), c.bConvex) << c.name;
}

TEST(Polyline, ProjectOnAxis)
{
    float fMin = 0, fMax = 0;
    // The dot products with (1, 2) are 1 + 4 = 5, 4 - 2 = 2 and 0. The axis is not normalised;
    // dividing by its length would give a maximum of about 2.24 instead of 5.
    Polygon({{1, 2}, {4, -1}, {0, 0}}).ProjectOnAxis(1, 2, fMin, fMax);
    EXPECT_EQ(fMin, 0.0f);
    EXPECT_EQ(fMax, 5.0f);
}

TEST(Polyline, IntersectsConvex)
{
    // Touching counts as intersecting: the square starting at x = 10 shares an edge with this one
    // and hits, while a gap of 0.001 is already enough to separate them.
    const CPolyline a = Square(0, 0, 10);
    const struct {
        const char* name;
        CPolyline other;
        bool bIntersects;
    } cases[] = {
        {"shared edge", Square(10, 0, 10), true},
        {"0.001 apart", Square(10.001f, 0, 10), false},
        {"overlapping", Square(5, 5, 10), true},
        {"inside", Square(2, 2, 3), true},
        {"diagonal gap", Polygon({{12, 0}, {20, -8}, {22, 2}}), false},
        {"far", Square(30, 30, 1), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a.IntersectsConvex(c.other), c.bIntersects) << c.name;
        // The answer must not depend on which polygon the method is called on, so each pair is
        // also tried the other way round.
        EXPECT_EQ(c.other.IntersectsConvex(a), c.bIntersects) << c.name << " reversed";
    }
    EXPECT_FALSE(a.IntersectsConvex(CPolyline()));
}

TEST(Polyline, IntersectsRect)
{
    // The slanted edge is the line x + y = 20. The rectangle corner (8, 8) sums to 16 and is
    // inside; (11, 11) sums to 22 and is outside, although the bounding boxes overlap. In the band
    // from y = 8 to 9 neither shape holds a corner of the other, so just a test of edge against
    // edge can find that hit.
    const CPolyline triangle = Polygon({{0, 0}, {20, 0}, {0, 20}});
    const struct {
        const char* name;
        CRect rect;
        bool bIntersects;
    } cases[] = {
        {"rectangle inside the polygon", {2, 2, 5, 5}, true},
        {"polygon inside the rectangle", {-5, -5, 30, 30}, true},
        {"edges cross, no corner inside either way", {-1, 8, 30, 9}, true},
        {"corner inside", {8, 8, 30, 30}, true},
        {"beyond the slanted edge", {11, 11, 30, 30}, false},
        {"apart", {-10, -10, -1, -1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(triangle.IntersectsRect(c.rect), c.bIntersects) << c.name;
    EXPECT_FALSE(CPolyline().IntersectsRect({0, 0, 1, 1}));
}

TEST(Polyline, SegmentsIntersect)
{
    // Parallel segments do not intersect here, even when they touch or overlap. Segments at an
    // angle do intersect when they merely share an end point or form a T.
    const struct {
        CSegment s1, s2;
        bool bIntersects;
    } cases[] = {
        {{0, 0, 1, 0}, {1, 0, 2, 0}, false},   // parallel, touching at an end
        {{0, 0, 2, 0}, {1, 0, 3, 0}, false},   // collinear and overlapping
        {{0, 0, 2, 2}, {0, 2, 2, 0}, true},    // crossing
        {{0, 0, 1, 1}, {1, 1, 2, 0}, true},    // shared end point
        {{0, 0, 2, 0}, {1, 0, 1, 5}, true},    // T
        {{0, 0, 2, 0}, {1, 0.1f, 1, 5}, false},
        {{0, 0, 4, 4}, {3, 0, 4, 1}, false},   // lines cross beyond the segments, boxes overlap
        {{0, 0, 1, 1}, {5, 5, 6, 7}, false},   // boxes apart
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Engine::Geometry::SegmentsIntersect(c.s1, c.s2), c.bIntersects)
            << c.s1.x1 << "," << c.s1.y1 << " " << c.s2.x1 << "," << c.s2.y1;
        EXPECT_EQ(Engine::Geometry::SegmentsIntersect(c.s2, c.s1), c.bIntersects) << "reversed";
    }
}

TEST(Polyline, IntersectSegmentsGivesTheCrossing)
{
    // The second row crosses a quarter of the way along both segments: x = 1 of 0 to 4, and y = 0
    // of -1 to 3. That tells the two parameters apart from a plain midpoint.
    const struct {
        CSegment s1, s2;
        bool bIntersects;
        CVector2 point;
    } cases[] = {
        {{0, 0, 2, 2}, {0, 2, 2, 0}, true, {1, 1}},
        {{0, 0, 4, 0}, {1, -1, 1, 3}, true, {1, 0}},
        {{0, 0, 1, 1}, {1, 1, 2, 0}, true, {1, 1}},
        {{0, 0, 1, 0}, {0, 1, 1, 1}, false, {-7, -7}},
        {{0, 0, 4, 4}, {3, 0, 4, 1}, false, {-7, -7}},
    };
    for (const auto& c : cases) {
        // Set again for each case, so a miss must leave the caller's point as it was. The rows
        // without a crossing expect these same values back.
        CVector2 point{-7, -7};
        EXPECT_EQ(Engine::Geometry::IntersectSegments(c.s1, c.s2, point), c.bIntersects) << c.s2.x1;
        EXPECT_NEAR(point.x, c.point.x, 1e-6f) << c.s2.x1;
        EXPECT_NEAR(point.y, c.point.y, 1e-6f) << c.s2.x1;
    }
}

TEST(Polyline, DistanceToSegment)
{
    // Beyond an end the distance is measured to that end: (-3, 4) is 5 away from (0, 0), while the
    // infinite line would be 4 away. The zero-length segment has no direction to project on, and
    // its result is the plain distance between points, from offsets 3 and 4.
    const struct {
        CSegment s;
        CVector2 p;
        float distance;
    } cases[] = {
        {{0, 0, 10, 0}, {5, 5}, 5},   {{0, 0, 10, 0}, {-3, 4}, 5}, {{0, 0, 10, 0}, {13, 4}, 5},
        {{0, 0, 10, 0}, {7, 0}, 0},   {{2, 2, 2, 2}, {5, 6}, 5},   // a point for a segment
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Engine::Geometry::DistanceToSegment(c.s, c.p), c.distance) << c.p.x << "," << c.p.y;
}

TEST(Polyline, BuildFromSplineStraightSegmentsNeedNoInteriorPoints)
{
    CSpline spline;
    // Key takes the position, the incoming handle and the outgoing handle. Handles are absolute
    // points, here one third and two thirds along each chord, which keeps both segments straight.
    spline.AddKey(Key({0, 0, 0}, {0, 0, 0}, {10.0f / 3, 0, 0}));
    spline.AddKey(Key({10, 0, 0}, {20.0f / 3, 0, 0}, {10, 10.0f / 3, 0}));
    spline.AddKey(Key({10, 10, 0}, {10, 20.0f / 3, 0}, {10, 10, 0}));

    CPolyline polyline;
    polyline.BuildFromSpline(spline, 0.01f);
    ASSERT_EQ(polyline.GetPointCount(), 3);  // both starts and the end key of the open path
    EXPECT_EQ(polyline.GetPoint(0), (CVector3{0, 0, 0}));
    EXPECT_EQ(polyline.GetPoint(1), (CVector3{10, 0, 0}));
    EXPECT_EQ(polyline.GetPoint(2), (CVector3{10, 10, 0}));

    // Closed: the first point is not repeated at the end; the closing chord (handles on the keys) is straight.
    spline.GetKeys()[2].outHandle = {10, 10, 0};
    spline.GetKeys()[0].inHandle = {0, 0, 0};
    spline.SetClosed(true);
    // The same polyline is built again, so the earlier points have to be replaced; appending would
    // leave 6. The count stays at 3 because the end key is now the start of the closing segment.
    polyline.BuildFromSpline(spline, 0.01f);
    EXPECT_EQ(polyline.GetPointCount(), 3);
}

TEST(Polyline, BuildFromSplineFollowsCurvesWithinTolerance)
{
    CSpline arc;
    arc.AddKey(Key({0, 0, 0}, {0, 0, 0}, {0, 8, 0}));
    arc.AddKey(Key({10, 0, 0}, {10, 8, 0}, {10, 0, 0}));

    // Starting from 0 makes the first pass require at least one point. Each later pass must
    // produce strictly more points than the looser tolerance before it.
    int nPrevious = 0;
    for (float fTolerance : {1.0f, 0.1f, 0.01f}) {
        CPolyline polyline;
        polyline.BuildFromSpline(arc, fTolerance);
        const int n = polyline.GetPointCount();
        EXPECT_GT(n, nPrevious) << fTolerance;
        // The ends are compared exactly because they have to be the keys themselves; the interior
        // points are allowed rounding.
        EXPECT_EQ(polyline.GetPoint(0), (CVector3{0, 0, 0}));
        EXPECT_EQ(polyline.GetPoint(n - 1), (CVector3{10, 0, 0}));
        // The points are uniform in the curve's parameter.
        for (int i = 1; i < n - 1; ++i) {
            // With n points there are n - 1 equal steps, so for n = 5 the point at index 1 has
            // parameter 0.25.
            const CVector3 expected = arc.GetSegmentPoint(0, float(i) / float(n - 1));
            EXPECT_NEAR(polyline.GetPoint(i).x, expected.x, 1e-4f);
            EXPECT_NEAR(polyline.GetPoint(i).y, expected.y, 1e-4f);
        }
        nPrevious = n;
    }

    // A zero tolerance can never be met on a curve; the subdivision stops at its cap.
    CPolyline capped;
    capped.BuildFromSpline(arc, 0.0f);
    // The cap limits the steps of one segment, and the end key of the open path adds the final
    // point.
    EXPECT_EQ(capped.GetPointCount(), CPolyline::MAX_POINTS_PER_SEGMENT + 1);

    CPolyline empty;
    empty.BuildFromSpline(CSpline(), 0.1f);
    EXPECT_EQ(empty.GetPointCount(), 0);
}

} // namespace
