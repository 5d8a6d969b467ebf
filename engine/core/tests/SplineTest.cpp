/*
 * Tests CSpline as geometry: Bezier evaluation, the length table, lookups in both directions,
 * nearest-point search, fitting, splitting and transforming. Two parameters matter throughout: u
 * runs over the whole path, t over one segment. GetPoint turns u into a segment and t by travelled
 * length, using the table that RebuildLengthTable fills, so keys come first, then the rebuild,
 * then length-based queries. ParameterToSegment, GetSegmentPoint and FindNearestPoint also run
 * here without a table. The small builders at the top supply shapes whose expected numbers are
 * easy to work out.
 */
#include "engine/core/Spline.h"
#include "engine/core/tests/GeometryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using Engine::Geometry::CMatrix;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CSpline;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using GeometryTest::Key;

// Handles on the key itself: each segment is the straight chord, though not travelled at constant speed.
CSpline::CKeyPoint Corner(float x, float y)
{
    // The share of the chord covered is 3t^2 - 2t^3: at t = 0.25 it is only 0.156, so t is not the
    // fraction of length travelled.
    return Key({x, y, 0}, {x, y, 0}, {x, y, 0});
}

// (0, 0, 0) to (10, 0, 0) with handles at the thirds: straight and at constant speed.
CSpline StraightSpline()
{
    CSpline spline;
    spline.AddKey(Key({0, 0, 0}, {0, 0, 0}, {10.0f / 3, 0, 0}));
    spline.AddKey(Key({10, 0, 0}, {20.0f / 3, 0, 0}, {10, 0, 0}));
    // Measured after the last key is in, since the length lookups read the table.
    spline.RebuildLengthTable();
    return spline;
}

// An S-shaped open path of three keys with real curvature.
CSpline CurvedSpline()
{
    CSpline spline;
    spline.AddKey(Key({0, 0, 0}, {0, 0, 0}, {0, 8, 0}));
    // The handles lie {-5, 3} and {5, -3} from the key, mirror images, so the path has no corner
    // here.
    spline.AddKey(Key({10, 5, 0}, {5, 8, 0}, {15, 2, 0}));
    spline.AddKey(Key({20, 0, 2}, {20, -6, 1}, {20, 0, 2}));
    spline.RebuildLengthTable();
    return spline;
}

// A tolerance of 0 asks for equal values; the tests use it where a point must come back unrounded.
void ExpectNear(const CVector3& actual, const CVector3& expected, float tolerance, const char* what = "")
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST(Spline, BezierAndItsDerivativeAgreeWithTheCurve)
{
    const float p[4] = {1.0f, 7.0f, -3.0f, 4.0f};
    EXPECT_FLOAT_EQ(Engine::Geometry::Bezier3(p[0], p[1], p[2], p[3], 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(Engine::Geometry::Bezier3(p[0], p[1], p[2], p[3], 1.0f), 4.0f);
    // 1·0.125 + 3·7·0.125 + 3·(−3)·0.125 + 4·0.125
    EXPECT_FLOAT_EQ(Engine::Geometry::Bezier3(p[0], p[1], p[2], p[3], 0.5f), 2.125f);
    // A central difference gives the slope to compare with; at t = 0 both should be near 3 * (7 -
    // 1) = 18. At 0 and 1 it samples 0.001 outside the range, so Bezier3 must not clamp t.
    for (float t : {0.0f, 0.25f, 0.6f, 1.0f}) {
        const double h = 1e-3;
        const double slope = (Engine::Geometry::Bezier3(p[0], p[1], p[2], p[3], float(t + h))
                              - Engine::Geometry::Bezier3(p[0], p[1], p[2], p[3], float(t - h))) / (2 * h);
        // Dividing a float difference by 0.002 magnifies its rounding error, so the margin is
        // wide.
        EXPECT_NEAR(Engine::Geometry::Bezier3Derivative(p[0], p[1], p[2], p[3], t), slope, 0.02) << t;
    }
}

TEST(Spline, StraightSplineHasLengthTenAndEvenTable)
{
    const CSpline spline = StraightSpline();
    EXPECT_EQ(spline.GetSegmentCount(), 1);
    EXPECT_NEAR(spline.GetLength(), 10.0f, 1e-4f);
    // Sixteen entries per key, not per segment: two keys give 32, though the open path uses only
    // the first 16.
    ASSERT_EQ(spline.GetLengthTable().size(), 32u);
    // Entry k is the share of the length travelled by the end of interval k: entry 7 is 8 / 16 =
    // 0.5.
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(spline.GetLengthTable()[k], (k + 1) / 16.0f, 1e-5f) << k;

    const CSpline::CSegmentPos pos = spline.GetPoint(0.5f);
    EXPECT_EQ(pos.segment, 0);
    EXPECT_NEAR(pos.t, 0.5f, 1e-5f);
    ExpectNear(spline.GetPointAt(0.5f), {5, 0, 0}, 1e-4f);
    ExpectNear(spline.GetPointAt(0.0f), {0, 0, 0}, 1e-6f);
    ExpectNear(spline.GetPointAt(1.0f), {10, 0, 0}, 1e-4f);
    // The tangent is the derivative, not a unit vector: x grows by 10 per unit of t.
    for (float t : {0.0f, 0.3f, 1.0f})
        ExpectNear(spline.GetSegmentTangent(0, t), {10, 0, 0}, 1e-4f, "tangent");
}

TEST(Spline, SegmentCountsAndTheClosingSegment)
{
    CSpline spline;
    spline.AddKey(Corner(0, 0));
    spline.AddKey(Corner(10, 0));
    spline.AddKey(Corner(10, 10));

    spline.SetClosed(true);
    EXPECT_EQ(spline.GetSegmentCount(), 3);
    // Segment 2 leads from the last key back to key 0.
    ExpectNear(spline.GetSegmentPoint(2, 0.0f), {10, 10, 0}, 0.0f);
    ExpectNear(spline.GetSegmentPoint(2, 1.0f), {0, 0, 0}, 0.0f);
    spline.RebuildLengthTable();
    EXPECT_EQ(spline.GetLengthTable().size(), 48u);
    EXPECT_NEAR(spline.GetLength(), 20.0f + std::sqrt(200.0f), 1e-3f);
    EXPECT_NEAR(spline.GetLengthTable()[47], 1.0f, 1e-6f);

    spline.SetClosed(false);
    EXPECT_EQ(spline.GetSegmentCount(), 2);
    spline.RebuildLengthTable();
    ASSERT_EQ(spline.GetLengthTable().size(), 48u);
    EXPECT_NEAR(spline.GetLength(), 20.0f, 1e-3f);
    // Segment 1 is now the last one, so its final entry, 16 + 15 = 31, reaches 1.
    EXPECT_NEAR(spline.GetLengthTable()[31], 1.0f, 1e-6f);
    // The unused last segment keeps what the closed measurement left there: it is never refilled or read.
    EXPECT_NEAR(spline.GetLengthTable()[47], 1.0f, 1e-6f);

    CSpline empty;
    EXPECT_EQ(empty.GetSegmentCount(), 0);
    CSpline single;
    single.AddKey(Corner(1, 1));
    EXPECT_EQ(single.GetSegmentCount(), 0);
    single.SetClosed(true);
    // Closing joins the only key to itself, which counts as one segment.
    EXPECT_EQ(single.GetSegmentCount(), 1);
}

TEST(Spline, GetPointWrapsClosedAndClampsOpenParameters)
{
    CSpline closed;
    closed.AddKey(Corner(0, 0));
    closed.AddKey(Key({10, 0, 0}, {8, -2, 0}, {12, 2, 0}));
    closed.AddKey(Corner(5, 8));
    closed.SetClosed(true);
    closed.RebuildLengthTable();
    const CSpline open = CurvedSpline();

    const struct {
        const CSpline* pSpline;
        float u;
        // The parameter between 0 and 1 that must give the same answer as u.
        float same;
    } cases[] = {
        {&closed, 1.25f, 0.25f}, {&closed, -0.25f, 0.75f}, {&closed, 3.6f, 0.6f},
        {&open, 1.25f, 1.0f},    {&open, -0.5f, 0.0f},
    };
    // The closed path drops whole laps, so -0.25 becomes 0.75 and 3.6 becomes 0.6; the open one
    // stops at its ends.
    for (const auto& c : cases) {
        const CSpline::CSegmentPos a = c.pSpline->GetPoint(c.u);
        const CSpline::CSegmentPos b = c.pSpline->GetPoint(c.same);
        EXPECT_EQ(a.segment, b.segment) << c.u;
        EXPECT_NEAR(a.t, b.t, 1e-5f) << c.u;
    }
    const CSpline::CSegmentPos end = open.GetPoint(1.0f);
    // The end belongs to the last segment at t = 1, not to a segment 2 at t = 0, which an open
    // path of three keys lacks.
    EXPECT_EQ(end.segment, 1);
    EXPECT_NEAR(end.t, 1.0f, 1e-4f);
    const CSpline::CSegmentPos start = open.GetPoint(0.0f);
    EXPECT_EQ(start.segment, 0);
    EXPECT_EQ(start.t, 0.0f);
}

TEST(Spline, ParameterToSegmentSplitsUniformly)
{
    CSpline spline;
    // The keys lie at growing distances, so a split by length would give other results than the
    // uniform one.
    for (int i = 0; i < 4; ++i)
        spline.AddKey(Corner(float(i * i), float(i)));
    const struct {
        bool bClosed;
        float u;
        int segment;
        float t;
    } cases[] = {
        {false, 1.0f, 2, 1.0f}, {false, 0.0f, 0, 0.0f}, {false, 0.5f, 1, 0.5f},
        {false, 1.5f, 2, 1.0f}, {false, -1.0f, 0, 0.0f}, {true, 1.0f, 3, 1.0f},
        {true, 0.5f, 2, 0.0f},  {true, 0.125f, 0, 0.5f},
    };
    // u times the segment count gives segment and t: open, 0.5 * 3 = 1.5 is segment 1 at 0.5;
    // closed, 0.5 * 4 = 2 is segment 2 at 0. At u = 1 the last segment answers with t = 1, even on
    // the closed path.
    for (const auto& c : cases) {
        spline.SetClosed(c.bClosed);
        const CSpline::CSegmentPos pos = spline.ParameterToSegment(c.u);
        EXPECT_EQ(pos.segment, c.segment) << c.bClosed << " " << c.u;
        EXPECT_FLOAT_EQ(pos.t, c.t) << c.bClosed << " " << c.u;
    }
    // Parameters a damaged file can hold: no number reads as the start, an endless or huge one stays on the last
    // segment of a closed path.
    spline.SetClosed(true);
    const CSpline::CSegmentPos nan = spline.ParameterToSegment(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(nan.segment, 0);
    EXPECT_EQ(nan.t, 0.0f);
    // 3e9 does not fit a 32-bit int, so the limit must apply before any conversion. Unlike
    // GetPoint, this call does not wrap on a closed path.
    for (float u : {std::numeric_limits<float>::infinity(), 3e9f})
        EXPECT_EQ(spline.ParameterToSegment(u).segment, 3) << u;
    EXPECT_EQ(spline.ParameterToSegment(-std::numeric_limits<float>::infinity()).segment, 0);
}

TEST(Spline, SegmentToParameterInvertsGetPoint)
{
    const CSpline spline = CurvedSpline();
    const std::vector<float>& table = spline.GetLengthTable();
    EXPECT_EQ(spline.SegmentToParameter(0, 0.0f), 0.0f);
    EXPECT_EQ(spline.SegmentToParameter(0, 1.0f), table[15]);
    EXPECT_EQ(spline.SegmentToParameter(1, 1.0f), table[31]);
    // A joint has one parameter: the end of segment 0 and the start of segment 1 both give entry
    // 15.
    EXPECT_EQ(spline.SegmentToParameter(1, 0.0f), table[15]);

    for (float u : {0.0f, 0.1f, 0.33f, 0.5f, 0.77f, 0.999f}) {
        const CSpline::CSegmentPos pos = spline.GetPoint(u);
        EXPECT_NEAR(spline.SegmentToParameter(pos.segment, pos.t), u, 1e-5f) << u;
    }
}

TEST(Spline, DegenerateLengthsGiveNoNaN)
{
    // Every sample at one place: the table stays 0 and every u answers the start.
    CSpline point;
    point.AddKey(Corner(3, 4));
    point.AddKey(Corner(3, 4));
    // The total length is 0, so dividing the entries by it would give NaN.
    point.RebuildLengthTable();
    EXPECT_EQ(point.GetLength(), 0.0f);
    for (float entry : point.GetLengthTable())
        EXPECT_EQ(entry, 0.0f);
    for (float u : {0.0f, 0.7f, 1.0f}) {
        const CSpline::CSegmentPos pos = point.GetPoint(u);
        EXPECT_EQ(pos.segment, 0);
        EXPECT_EQ(pos.t, 0.0f);
        ExpectNear(point.GetPointAt(u), {3, 4, 0}, 0.0f);
    }

    // A path that pauses: its second segment has no length, so its sample intervals are empty.
    CSpline pause;
    pause.AddKey(Corner(0, 0));
    pause.AddKey(Corner(10, 0));
    pause.AddKey(Corner(10, 0));
    pause.RebuildLengthTable();
    // Entries 15 to 31 are all 1 here, so at u = 1 an interpolation between neighbours could
    // divide 0 by 0.
    for (float u : {0.5f, 1.0f}) {
        const CSpline::CSegmentPos pos = pause.GetPoint(u);
        EXPECT_FALSE(std::isnan(pos.t)) << u;
        EXPECT_GE(pos.t, 0.0f);
        EXPECT_LE(pos.t, 1.0f);
    }

    // No keys at all, and a table never built.
    CSpline empty;
    empty.RebuildLengthTable();
    EXPECT_EQ(empty.GetPoint(0.5f).segment, 0);
    ExpectNear(empty.GetPointAt(0.5f), {0, 0, 0}, 0.0f);
    CSpline unbuilt = StraightSpline();
    unbuilt.AddKey(Corner(20, 0));
    // The last rebuild saw two keys, and three need 48 entries. After a new rebuild, 0.9 of the
    // length 20 would lie on segment 1.
    EXPECT_EQ(unbuilt.GetPoint(0.9f).segment, 0);
}

TEST(Spline, FindNearestPoint)
{
    CSpline single;
    single.AddKey(Corner(1, 2));
    int nSegment = 7;
    float t = 0.25f;
    single.FindNearestPoint({0, 0, 0}, nSegment, t);
    // One open key has no segment: the index is set to -1 to say so, and t keeps its old value.
    EXPECT_EQ(nSegment, -1);
    EXPECT_EQ(t, 0.25f);

    const CSpline straight = StraightSpline();
    straight.FindNearestPoint({5, 3, 0}, nSegment, t);
    EXPECT_EQ(nSegment, 0);
    EXPECT_NEAR(t, 0.5f, 0.001f);
    // The end sample wins the first two passes alike, so the search stops there although 0.99 is nearer.
    straight.FindNearestPoint({9.9f, 0, 0}, nSegment, t);
    EXPECT_EQ(nSegment, 0);
    EXPECT_NEAR(t, 1.0f, 1e-5f);

    CSpline square;
    square.AddKey(Corner(0, 0));
    square.AddKey(Corner(10, 0));
    square.AddKey(Corner(10, 10));
    square.AddKey(Corner(0, 10));
    // No table is built for this path, so the search must not depend on one.
    square.SetClosed(true);
    // The targets lie 1 or 2 units outside one side each: {-2, 5, 0} is nearest to x = 0, the
    // closing segment 3, at distance 2. Distance is checked in place of t, which does not run
    // evenly along Corner segments.
    const struct {
        CVector3 target;
        int segment;
        float distance;
    } cases[] = {{{5, -1, 0}, 0, 1}, {{11, 6, 0}, 1, 1}, {{4, 12, 0}, 2, 2}, {{-2, 5, 0}, 3, 2}};
    for (const auto& c : cases) {
        square.FindNearestPoint(c.target, nSegment, t);
        EXPECT_EQ(nSegment, c.segment) << c.target.x << "," << c.target.y;
        const CVector3 p = square.GetSegmentPoint(nSegment, t);
        EXPECT_NEAR(std::hypot(p.x - c.target.x, p.y - c.target.y), c.distance, 0.01f)
            << c.target.x << "," << c.target.y;
    }
}

TEST(Spline, FitTransformCarriesFirstMiddleAndLastKeys)
{
    CSpline spline;
    spline.AddKey(Corner(0, 0));
    spline.AddKey(Corner(10, 5));
    spline.AddKey(Corner(14, 9));
    spline.AddKey(Corner(20, 0));
    // Middle key of four is key 1.
    const CVector2 A{0, 0}, M{10, 5}, E{20, 0};

    const CMatrix23 identity = spline.FitTransform(A, M, E);
    const float expected[6] = {1, 0, 0, 0, 1, 0};
    const float actual[6] = {identity.a, identity.b, identity.tx, identity.c, identity.d, identity.ty};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << i;

    // Three point pairs fix the six numbers of the matrix as long as the sources are not on one
    // line, and {0, 0}, {10, 5}, {20, 0} are not. The key at {14, 9} takes no part.
    const CVector2 PA{3, -1}, PM{-4, 7}, PE{12, 2};
    const CMatrix23 fit = spline.FitTransform(PA, PM, PE);
    const CVector2 sources[3] = {A, M, E};
    const CVector2 targets[3] = {PA, PM, PE};
    for (int i = 0; i < 3; ++i) {
        const CVector2 p = fit.TransformPoint(sources[i]);
        EXPECT_NEAR(p.x, targets[i].x, 1e-4f) << i;
        EXPECT_NEAR(p.y, targets[i].y, 1e-4f) << i;
    }
}

TEST(Spline, FitSimilarityMapsTheEndsOfATwoKeySpline)
{
    CSpline spline;
    spline.AddKey(Corner(1, 1));
    spline.AddKey(Corner(5, 1));
    // A quarter turn and a doubling; the middle target is ignored with two keys.
    const CMatrix23 fit = spline.FitTransform({2, 3}, {100, 100}, {2, 11});
    const CVector2 a = fit.TransformPoint({1, 1});
    const CVector2 e = fit.TransformPoint({5, 1});
    EXPECT_NEAR(a.x, 2.0f, 1e-5f);
    EXPECT_NEAR(a.y, 3.0f, 1e-5f);
    EXPECT_NEAR(e.x, 2.0f, 1e-5f);
    EXPECT_NEAR(e.y, 11.0f, 1e-5f);
    // The key vector {4, 0} becomes {0, 8}: scale 2 and a turn of 90 degrees, so a = 2 * cos 90 =
    // 0 and c = 2 * sin 90 = 2.
    EXPECT_NEAR(fit.a, 0.0f, 1e-5f);
    EXPECT_NEAR(fit.c, 2.0f, 1e-5f);

    // Ends that coincide have no direction or scale: only the translation is found, never NaN.
    CSpline loop;
    loop.AddKey(Corner(1, 1));
    loop.AddKey(Corner(1, 1));
    const CMatrix23 shift = loop.FitSimilarity({4, 5}, {9, 9});
    EXPECT_EQ(shift.a, 1.0f);
    EXPECT_EQ(shift.d, 1.0f);
    // The shift is {4, 5} - {1, 1} = {3, 4}; the other target, {9, 9}, cannot be met as well.
    const CVector2 moved = shift.TransformPoint({1, 1});
    EXPECT_EQ(moved.x, 4.0f);
    EXPECT_EQ(moved.y, 5.0f);
}

TEST(Spline, SplitBezierHalvesTraceTheCurve)
{
    const CVector3 p[4] = {{0, 0, 0}, {2, 6, 1}, {7, -3, 2}, {9, 4, -1}};
    auto curve = [](const CVector3* q, float t) {
        return CVector3{Engine::Geometry::Bezier3(q[0].x, q[1].x, q[2].x, q[3].x, t),
                        Engine::Geometry::Bezier3(q[0].y, q[1].y, q[2].y, q[3].y, t),
                        Engine::Geometry::Bezier3(q[0].z, q[1].z, q[2].z, q[3].z, t)};
    };
    const float cut = 0.3f;
    const Engine::Geometry::CBezierHalves halves = Engine::Geometry::SplitBezier(p[0], p[1], p[2], p[3], cut);
    ExpectNear(halves.first[0], p[0], 0.0f);
    ExpectNear(halves.second[3], p[3], 0.0f);
    // Both halves carry the cut point, and the two copies must be equal for the halves to join
    // without a gap.
    ExpectNear(halves.first[3], halves.second[0], 0.0f);
    // A half's own parameter maps back to the whole curve: s = 0.5 is 0.15 in the first half and
    // 0.3 + 0.5 * 0.7 = 0.65 in the second.
    for (float s : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f}) {
        ExpectNear(curve(halves.first.data(), s), curve(p, s * cut), 1e-4f, "first");
        ExpectNear(curve(halves.second.data(), s), curve(p, cut + s * (1 - cut)), 1e-4f, "second");
    }
}

TEST(Spline, TransformMovesKeysAndHandlesButNotTheTable)
{
    CSpline spline = StraightSpline();
    spline.GetKeys()[1].inKind = 3;
    CMatrix m = CMatrix::RotationZ(std::numbers::pi_v<float> / 2);
    // Column 3 holds the translation. Together with the quarter turn, {x, y} goes to {1 - y, x},
    // so {10, 0} ends at {1, 10}.
    m.m[0][3] = 1.0f;
    spline.Transform(m);
    ExpectNear(spline.GetKeys()[0].position, {1, 0, 0}, 1e-5f);
    ExpectNear(spline.GetKeys()[0].outHandle, {1, 10.0f / 3, 0}, 1e-5f);
    ExpectNear(spline.GetKeys()[1].inHandle, {1, 20.0f / 3, 0}, 1e-5f);
    ExpectNear(spline.GetKeys()[1].position, {1, 10, 0}, 1e-5f);
    EXPECT_EQ(spline.GetKeys()[1].inKind, 3);
    // A turn and a shift keep lengths, so the old table still fits; after a matrix that scales,
    // RebuildLengthTable would be needed.
    EXPECT_NEAR(spline.GetLength(), 10.0f, 1e-4f);
    ExpectNear(spline.GetPointAt(0.5f), {1, 5, 0}, 1e-4f);
}

} // namespace
