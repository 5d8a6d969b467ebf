/*
 * Checks how an outline becomes a list of triangles and how random points are drawn from it in
 * proportion to area. Build replaces the content, or throws and leaves the old content in place. A
 * list filled through AddTriangle needs RecomputeAreas and then UpdateTotalArea before anything is
 * selected, since selection relies on the stored areas. Random points come from the global
 * generator, whose state is shared, so the tests seed it or compare its call counter before and
 * after.
 */
#include "engine/core/TriangleList.h"

#include "engine/core/Polyline.h"
#include "engine/core/Random.h"
#include "engine/core/tests/GeometryTestSupport.h"

#include "engine/core/PlaceException.h"
#include "engine/core/Tessellator.h"
#include "tests/support/Outlines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <initializer_list>

namespace {

using Engine::Geometry::CPolyline;
using Engine::Geometry::CTriangle;
using Engine::Geometry::CTriangleList;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using GeometryTest::Polygon;

// A list with the given areas, as flat right triangles of those areas.
CTriangleList ListOfAreas(std::initializer_list<float> areas)
{
    CTriangleList list;
    for (float fArea : areas) {
        CTriangle triangle;
        // The legs are 2 * fArea and 1, and half their product is fArea: an area of 50 gets legs
        // of 100 and 1. An area of 0 puts two corners on the same spot.
        triangle.corners[1] = {2 * fArea, 0, 0};
        triangle.corners[2] = {0, 1, 0};
        list.AddTriangle(triangle);
    }
    list.RecomputeAreas();
    list.UpdateTotalArea();
    return list;
}

TEST(TriangleList, SquareBuildsTwoTrianglesOfFifty)
{
    CTriangleList list;
    list.Build(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    ASSERT_EQ(list.GetTriangleCount(), 2);
    // Either diagonal cuts the square into halves of 50, so the test does not depend on which one
    // is chosen.
    EXPECT_FLOAT_EQ(list.GetTriangle(0).area, 50.0f);
    EXPECT_FLOAT_EQ(list.GetTriangle(1).area, 50.0f);
    EXPECT_FLOAT_EQ(list.GetTotalArea(), 100.0f);

    // Rebuilding replaces the content.
    list.Build(Polygon({{0, 0}, {4, 0}, {0, 3}}));
    ASSERT_EQ(list.GetTriangleCount(), 1);
    EXPECT_FLOAT_EQ(list.GetTotalArea(), 6.0f);

    list.Clear();
    EXPECT_EQ(list.GetTriangleCount(), 0);
    EXPECT_EQ(list.GetTotalArea(), 0.0f);
}

// A point that is not a number crashed the tessellator or made triangles of garbage; the outline is refused before it
// gets there, and the list keeps what it held.
TEST(TriangleList, AnOutlineWithAPointThatIsNotANumberIsRefused)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    CTriangleList list;
    list.Build(Polygon({{0, 0}, {4, 0}, {0, 3}}));
    // The bad value sits in x, in y and in the very first point, and in the second outline a good
    // point follows it, so checking one axis or only the last point would not be enough.
    for (const CPolyline& outline : {Polygon({{0, 0}, {10, 0}, {fNaN, 10}, {0, 10}}),
                                     Polygon({{0, 0}, {10, 0}, {10, 10}, {0, fNaN}, {5, 5}}),
                                     Polygon({{fInf, 0}, {10, 0}, {10, 10}})}) {
        try {
            list.Build(outline);
            ADD_FAILURE() << "accepted";
        } catch (const PlaceSDK::CPlaceException& e) {
            EXPECT_NE(std::string(e.GetMessage().CStr()).find("is not a finite number"), std::string::npos);
        }
        // The triangle of area 6 built before the loop must survive each refusal.
        ASSERT_EQ(list.GetTriangleCount(), 1);
        EXPECT_FLOAT_EQ(list.GetTotalArea(), 6.0f);
    }
}

CPolyline Outline(const std::vector<CVector3>& points)
{
    CPolyline polyline;
    for (const CVector3& point : points)
        polyline.AddPoint(point);
    return polyline;
}

// The tessellator's indices are 16-bit: an outline of 65,536 points or more skipped the crossing check, and the
// tessellator then swept over its crossings for minutes, ignoring the signal to stop. What it cannot take is refused
// at once at any size, and the list keeps what it held; the largest outline it can take is still filled.
TEST(TriangleList, OutlinesBeyondTheTessellatorsRangeAreRefusedAtOnce)
{
    const int nMax = Engine::Geometry::CTessellator::MAX_VERTICES;
    // Each crossing costs one more vertex, so an outline may cross itself only as often as
    // vertices remain: 65536 - 65000 = 536 times, or 0 times at 65536 points. Above the limit the
    // point count alone decides, so circle and star get the same message.
    const struct {
        const char* name;
        CPolyline outline;
        // "" when the outline is filled.
        std::string error;
    } cases[] = {
        {"a circle of 70,500 points", Outline(TestSupport::CirclePoints(70500)),
         "Outline of 70500 points exceeds the tessellator's 65536 vertices"},
        {"a star of 70,500 points", Outline(TestSupport::CrossingStar(70500)),
         "Outline of 70500 points exceeds the tessellator's 65536 vertices"},
        {"a star of 65,536 points", Outline(TestSupport::CrossingStar(nMax)),
         "Outline of 65536 points crosses itself more than 0 times"},
        {"a star of 65,000 points", Outline(TestSupport::CrossingStar(65000)),
         "Outline of 65000 points crosses itself more than 536 times"},
        {"a circle of 65,536 points", Outline(TestSupport::CirclePoints(nMax)), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTriangleList list;
        list.Build(Polygon({{0, 0}, {4, 0}, {0, 3}}));
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        try {
            list.Build(c.outline);
        } catch (const PlaceSDK::CPlaceException& e) {
            error = e.GetMessage().CStr();
        }
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(error, c.error);
        if (!c.error.empty()) {
            // The limit is generous for a refusal but far too short for sweeping over the
            // crossings.
            EXPECT_LT(dSeconds, 1.0);
            ASSERT_EQ(list.GetTriangleCount(), 1);
            EXPECT_FLOAT_EQ(list.GetTotalArea(), 6.0f);
        } else {
            // A simple outline of n points gives n - 2 triangles, here 65534.
            EXPECT_EQ(list.GetTriangleCount(), nMax - 2);
        }
    }
}

TEST(TriangleList, AreaIsMeasuredInThePlaneOnly)
{
    CTriangle triangle;
    triangle.corners[0] = {0, 0, 5};
    triangle.corners[1] = {0, 4, -3};
    triangle.corners[2] = {3, 0, 100};
    // In x and y the legs are 4 and 3, which gives 6 whatever the z values are. The corners run
    // clockwise, so the area must also come out without a sign.
    EXPECT_FLOAT_EQ(triangle.ComputeArea(), 6.0f);
}

TEST(TriangleList, SelectionWalksTheAreas)
{
    // Each triangle owns a range of r that includes its start but not its end: with areas 50 and
    // 50, the first has 0 up to just below 50, and 50 itself belongs to the second. A zero area
    // owns an empty range and is passed over, except that the last triangle takes whatever is
    // left.
    const struct {
        const char* name;
        CTriangleList list;
        float r;
        int expected;
    } cases[] = {
        {"first half", ListOfAreas({50, 50}), 0.0f, 0},
        {"just below the first area", ListOfAreas({50, 50}), 49.999f, 0},
        {"exactly the first area", ListOfAreas({50, 50}), 50.0f, 1},
        {"the whole", ListOfAreas({50, 50}), 100.0f, 1},
        {"past the end stays on the last", ListOfAreas({50, 50}), 250.0f, 1},
        {"zero area skipped at r = 0", ListOfAreas({0, 50, 50}), 0.0f, 1},
        {"zero area skipped in the middle", ListOfAreas({50, 0, 50}), 50.0f, 2},
        {"zero area taken only as the last", ListOfAreas({50, 0}), 50.0f, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.list.FindTriangleAt(c.r), c.expected) << c.name;
    EXPECT_EQ(CTriangleList().FindTriangleAt(0.0f), -1);
}

TEST(TriangleList, RandomPointsStayInsideAConcaveShape)
{
    CTriangleList list;
    list.Build(Polygon({{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 10}, {0, 10}}));
    EXPECT_FLOAT_EQ(list.GetTotalArea(), 51.0f);

    Engine::CRandom& random = Engine::GetGlobalRandom();
    random.Seed(20240601);
    const uint32_t nCallsBefore = random.GetCalls();
    const int nPoints = 1000;
    // Allows for rounding in points that fall on an edge.
    const float e = 1e-4f;
    for (int i = 0; i < nPoints; ++i) {
        const CVector3 p = list.GetRandomPoint();
        // The L is the union of a 10 by 3 bar and a 3 by 10 post. A point in the notch, such as
        // (5,5), lies in neither.
        const bool bInBar = p.x >= -e && p.x <= 10 + e && p.y >= -e && p.y <= 3 + e;
        const bool bInPost = p.x >= -e && p.x <= 3 + e && p.y >= -e && p.y <= 10 + e;
        ASSERT_TRUE(bInBar || bInPost) << i << ": " << p.x << "," << p.y;
    }
    // Three draws a point: demo replay counts them.
    EXPECT_EQ(random.GetCalls() - nCallsBefore, 3u * nPoints);
}

TEST(TriangleList, TrianglesAreChosenByArea)
{
    // A small triangle near the origin and one 90 times larger far to the right.
    CTriangleList list;
    CTriangle small;
    small.corners[1] = {1, 0, 0};
    small.corners[2] = {0, 1, 0};
    CTriangle large;
    large.corners[0] = {100, 0, 0};
    large.corners[1] = {110, 0, 0};
    large.corners[2] = {100, 9, 0};
    list.AddTriangle(small);
    list.AddTriangle(large);
    list.RecomputeAreas();
    list.UpdateTotalArea();
    EXPECT_FLOAT_EQ(list.GetTotalArea(), 45.5f);

    Engine::GetGlobalRandom().Seed(99);
    int nInLarge = 0;
    for (int i = 0; i < 1000; ++i) {
        // The small triangle ends at x = 1 and the large one begins at 100, so x alone tells which
        // was chosen.
        if (list.GetRandomPoint().x >= 100)
            ++nInLarge;
    }
    // 45/45.5 of the points; an even choice of triangles would give about half.
    EXPECT_GT(nInLarge, 970);
    // About 989 of the 1000 points are expected in the large triangle. This upper bound demands
    // that the small one is chosen at least once.
    EXPECT_LT(nInLarge, 1000);
}

TEST(TriangleList, RandomPointInTriangleStaysInside)
{
    CTriangle triangle;
    triangle.corners[0] = {0, 0, 1};
    triangle.corners[1] = {8, 0, 1};
    triangle.corners[2] = {0, 2, 1};
    Engine::GetGlobalRandom().Seed(7);
    for (int i = 0; i < 500; ++i) {
        const CVector3 p = Engine::Geometry::RandomPointInTriangle(triangle);
        EXPECT_GE(p.x, -1e-5f);
        EXPECT_GE(p.y, -1e-5f);
        // The slanted side is the line x / 8 + y / 2 = 1, on which (4,1) lies, for instance;
        // larger sums are outside.
        EXPECT_LE(p.x / 8 + p.y / 2, 1.0f + 1e-5f) << p.x << "," << p.y;
        EXPECT_FLOAT_EQ(p.z, 1.0f);
    }
}

TEST(TriangleList, EmptyListGivesTheOriginWithoutDrawing)
{
    Engine::CRandom& random = Engine::GetGlobalRandom();
    const uint32_t nCallsBefore = random.GetCalls();
    const CVector3 p = CTriangleList().GetRandomPoint();
    EXPECT_EQ(p, (CVector3{0, 0, 0}));
    // A draw for an empty list would shift every later value of the shared generator.
    EXPECT_EQ(random.GetCalls(), nCallsBefore);
}

} // namespace
