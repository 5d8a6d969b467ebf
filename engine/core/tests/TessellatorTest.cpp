/*
 * Feeds outlines to a tessellator and checks the indexed triangles that come out: their counts,
 * areas, winding and storage, and the errors. An outline goes in whole through Tessellate, or step
 * by step with BeginPolygon, BeginContour, AddVertex, EndContour and EndPolygon. Errors met on the
 * way are held back and thrown by EndPolygon, after which the same object must be usable again.
 * Some tests call the OnTess callbacks themselves, so that the primitives being converted are
 * known exactly. The last test gives the underlying wrapper a listener that throws.
 */
#include "engine/core/Tessellator.h"

#include "engine/core/Exception.h"
#include "engine/core/Polyline.h"
#include "engine/core/tests/GeometryTestSupport.h"
#include "engine/platform/GluTessellator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Engine::Geometry::CPolyline;
using Engine::Geometry::CTessellator;
using Engine::Geometry::CVector2;
using GeometryTest::Polygon;

// Twice the signed area of triangle t of the tessellator's list.
float SignedArea2(const CTessellator& tess, int t)
{
    const CTessellator::CVertex* v = tess.GetVertices();
    const uint16_t* i = tess.GetIndices();
    const CTessellator::CVertex& a = v[i[3 * t]];
    const CTessellator::CVertex& b = v[i[3 * t + 1]];
    const CTessellator::CVertex& c = v[i[3 * t + 2]];
    // This is the cross product of the two edges leaving a, positive when the corners run
    // counter-clockwise with y up. For (0,0), (10,0), (10,10) it is 10 * 10 - 10 * 0 = 100, twice
    // the area of 50.
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

float TotalArea(const CTessellator& tess)
{
    float fTotal = 0.0f;
    for (int t = 0; t < tess.GetIndexCount() / 3; ++t) {
        // A reversed triangle would merely lower the sum, so it is reported here by itself. Zero
        // is allowed, since a degenerate triangle has no winding.
        EXPECT_GE(SignedArea2(tess, t), 0.0f) << "triangle " << t << " turns the other way";
        fTotal += SignedArea2(tess, t) * 0.5f;
    }
    return fTotal;
}

std::vector<int> Indices(const CTessellator& tess)
{
    return std::vector<int>(tess.GetIndices(), tess.GetIndices() + tess.GetIndexCount());
}

std::string MessageOf(const Engine::CException& e)
{
    return e.GetMessage().CStr();
}

TEST(Tessellator, SquareGivesTwoTrianglesOverFourVertices)
{
    CTessellator tess;
    tess.Tessellate(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(tess.GetVertexCount(), 4);
    EXPECT_EQ(tess.GetIndexCount(), 6);
    EXPECT_FLOAT_EQ(TotalArea(tess), 100.0f);
    for (int i : Indices(tess))
        EXPECT_LT(i, 4);

    // Clockwise input comes out with the same winding as counter-clockwise input.
    tess.Tessellate(Polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
    EXPECT_EQ(tess.GetIndexCount(), 6);
    EXPECT_FLOAT_EQ(TotalArea(tess), 100.0f);

    // A concave L: the notch stays empty.
    tess.Tessellate(Polygon({{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 10}, {0, 10}}));
    EXPECT_EQ(tess.GetVertexCount(), 6);
    // The bar gives 10 * 3 and the rest of the post 3 * 7, together 51. Filling the notch out to
    // the convex hull would give 75.5.
    EXPECT_FLOAT_EQ(TotalArea(tess), 51.0f);

    // An empty outline must also clear the counts left by the L before it.
    tess.Tessellate(CPolyline());
    EXPECT_EQ(tess.GetVertexCount(), 0);
    EXPECT_EQ(tess.GetIndexCount(), 0);
}

TEST(Tessellator, BowTieGainsACombinedVertexAtTheCrossing)
{
    CTessellator tess;
    tess.BeginPolygon();
    // The corners are listed so that the edge from (0,0) to (10,10) crosses the one from (10,0) to
    // (0,10) at (5,5).
    tess.BeginContour();
    // The texture coordinates tell the neighbours apart in the combined vertex.
    tess.AddVertex(0, 0, 1, 7, 0, 10);
    tess.AddVertex(10, 10, 1, 8, 1, 20);
    tess.AddVertex(10, 0, 1, 9, 2, 30);
    tess.AddVertex(0, 10, 1, 9, 3, 40);
    tess.EndContour();
    tess.EndPolygon();
    ASSERT_EQ(tess.GetVertexCount(), 5);
    // The four input vertices keep indices 0 to 3, so the one made at the crossing is stored
    // behind them.
    const CTessellator::CVertex& crossing = tess.GetVertices()[4];
    EXPECT_FLOAT_EQ(crossing.x, 5.0f);
    EXPECT_FLOAT_EQ(crossing.y, 5.0f);
    // The crossing lies halfway along both edges, so each of the four ends weighs a quarter: u is
    // (0 + 1 + 2 + 3) / 4 = 1.5 and v is (10 + 20 + 30 + 40) / 4 = 25.
    EXPECT_FLOAT_EQ(crossing.u, 1.5f);
    EXPECT_FLOAT_EQ(crossing.v, 25.0f);
    // Only the range of the input attributes is required, which leaves open how the combined
    // vertex gets its value.
    EXPECT_GE(crossing.attribute, 7u);
    EXPECT_LE(crossing.attribute, 9u);
    // The stored vertices keep their own z; the tessellator saw them flat.
    EXPECT_EQ(tess.GetVertices()[0].z, 1.0f);
    EXPECT_EQ(tess.GetIndexCount(), 6);
    // Each lobe has an area of 25. The two wind in opposite directions in the input, and TotalArea
    // checks that their triangles do not.
    EXPECT_FLOAT_EQ(TotalArea(tess), 50.0f);
}

TEST(Tessellator, FansAndStripsBecomeTriangleListsOfOneWinding)
{
    // Positions for the winding check, fed through the producer interface.
    const CVector2 fanPoints[] = {{0, 0}, {4, 0}, {4, 4}, {1, 5}, {-3, 3}};
    const CVector2 stripPoints[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}};
    // A fan repeats its first vertex, so 5 points give 3 triangles that all start with 0. A strip
    // of 7 points gives 5 triangles, and every second one has its first two indices swapped:
    // points 1, 2, 3 come out as 2, 1, 3.
    const struct {
        const char* name;
        int nType;
        const CVector2* points;
        int nPoints;
        std::vector<int> expected;
    } cases[] = {
        {"fan", CTessellator::PRIMITIVE_TRIANGLE_FAN, fanPoints, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {"strip", CTessellator::PRIMITIVE_TRIANGLE_STRIP, stripPoints, 7,
         {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6}},
        {"triangles", CTessellator::PRIMITIVE_TRIANGLES, fanPoints, 3, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        CTessellator tess;
        const int anNone[4] = {-1, -1, -1, -1};
        const float afNone[4] = {0, 0, 0, 0};
        for (int i = 0; i < c.nPoints; ++i) {
            const double adCoords[3] = {c.points[i].x, c.points[i].y, 0};
            // With no neighbours and zero weights, the combine callback serves as a plain way to
            // store a position. It returns the new vertex's index, which OnTessVertex takes below.
            EXPECT_EQ(tess.OnTessCombine(adCoords, anNone, afNone), i);
        }
        tess.OnTessBegin(c.nType);
        for (int i = 0; i < c.nPoints; ++i)
            tess.OnTessVertex(i);
        tess.OnTessEnd();
        EXPECT_EQ(Indices(tess), c.expected) << c.name;
        // The strip's triangles alternate in GL's own order; the list must not.
        const float fFirst = SignedArea2(tess, 0);
        // The comparison is with the first triangle rather than with zero, because the strip's
        // points run clockwise and the fan's counter-clockwise. A product above zero also rules
        // out degenerate triangles.
        for (int t = 1; t < tess.GetIndexCount() / 3; ++t)
            EXPECT_GT(SignedArea2(tess, t) * fFirst, 0.0f) << c.name << " triangle " << t;
    }
}

TEST(Tessellator, RemoveUnusedVerticesCompactsAndRenumbers)
{
    CTessellator tess;
    const int anNone[4] = {-1, -1, -1, -1};
    const float afNone[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        // x equals the original index, so the surviving vertices can be recognised after they have
        // moved.
        const double adCoords[3] = {double(i), double(i * 10), 0};
        tess.OnTessCombine(adCoords, anNone, afNone);
    }
    tess.OnTessBegin(CTessellator::PRIMITIVE_TRIANGLES);
    // Vertex 1 is left out. Once it is dropped, 2 becomes 1 and 3 becomes 2, so the triangle 0, 2,
    // 3 must read 0, 1, 2.
    for (int i : {0, 2, 3})
        tess.OnTessVertex(i);
    tess.OnTessEnd();

    tess.RemoveUnusedVertices();
    ASSERT_EQ(tess.GetVertexCount(), 3);
    EXPECT_EQ(tess.GetVertices()[0].x, 0.0f);
    EXPECT_EQ(tess.GetVertices()[1].x, 2.0f);
    EXPECT_EQ(tess.GetVertices()[2].x, 3.0f);
    EXPECT_EQ(Indices(tess), (std::vector<int>{0, 1, 2}));

    // Nothing to drop: nothing changes.
    tess.RemoveUnusedVertices();
    EXPECT_EQ(tess.GetVertexCount(), 3);
    EXPECT_EQ(Indices(tess), (std::vector<int>{0, 1, 2}));
}

TEST(Tessellator, ArraysGrowByDoublingAndAreKeptForReuse)
{
    CTessellator tess;
    EXPECT_EQ(tess.GetVertexCapacity(), 0);
    tess.Tessellate(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(tess.GetVertexCapacity(), 32);
    EXPECT_EQ(tess.GetIndexCapacity(), 32);

    CPolyline circle;
    // The last angle is 39 * 0.157 = 6.123, just short of a full turn, so the outline does not
    // overlap itself.
    for (int i = 0; i < 40; ++i)
        circle.AddPoint({std::cos(i * 0.157f) * 10, std::sin(i * 0.157f) * 10, 0});
    tess.Tessellate(circle);
    EXPECT_EQ(tess.GetVertexCount(), 40);
    EXPECT_EQ(tess.GetVertexCapacity(), 64);
    EXPECT_EQ(tess.GetIndexCount(), 38 * 3);
    // A simple outline of 40 points gives 38 triangles, that is 114 indices, so the capacity
    // doubles twice from 32.
    EXPECT_EQ(tess.GetIndexCapacity(), 128);

    tess.Tessellate(Polygon({{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(tess.GetVertexCount(), 3);
    // A smaller polygon lowers the counts but not the capacities; only FreeBuffers gives the
    // memory back.
    EXPECT_EQ(tess.GetVertexCapacity(), 64);
    EXPECT_EQ(tess.GetIndexCapacity(), 128);

    tess.FreeBuffers();
    EXPECT_EQ(tess.GetVertexCapacity(), 0);
    EXPECT_EQ(tess.GetIndexCapacity(), 0);
    EXPECT_EQ(tess.GetVertices(), nullptr);
}

TEST(Tessellator, ErrorsAreThrownOnceThePolygonHasEnded)
{
    CTessellator tess;
    tess.BeginPolygon();
    // Vertices outside a contour.
    tess.AddVertex(0, 0, 0, 0, 0, 0);
    tess.AddVertex(10, 0, 0, 0, 0, 0);
    tess.AddVertex(10, 10, 0, 0, 0, 0);
    tess.EndContour();
    try {
        tess.EndPolygon();
        FAIL() << "no exception";
    } catch (const Engine::CException& e) {
        EXPECT_EQ(MessageOf(e), "TessError(...) : FAILED : 100152");
    }

    // A contour without a polygon: the tessellator opens one on its own and still reports.
    tess.BeginContour();
    tess.AddVertex(0, 0, 0, 0, 0, 0);
    tess.EndContour();
    try {
        tess.EndPolygon();
        FAIL() << "no exception";
    } catch (const Engine::CException& e) {
        EXPECT_EQ(MessageOf(e), "TessError(...) : FAILED : 100151");
    }

    // The same tessellator works on afterwards.
    tess.Tessellate(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(tess.GetIndexCount(), 6);
}

TEST(Tessellator, TooManyVerticesAreReportedNotWrapped)
{
    CTessellator tess;
    tess.BeginPolygon();
    tess.BeginContour();
    // One vertex more than 16-bit indices can address; its index would wrap round to 0.
    const int nVertices = CTessellator::MAX_VERTICES + 1;
    for (int i = 0; i < nVertices; ++i) {
        const float a = float(i) * 6.2831853f / float(nVertices);
        tess.AddVertex(std::cos(a) * 1000, std::sin(a) * 1000, 0, 0, 0, 0);
    }
    tess.EndContour();
    try {
        tess.EndPolygon();
        FAIL() << "no exception";
    } catch (const Engine::CException& e) {
        EXPECT_EQ(MessageOf(e), "CTessellator::AddVertex(...) : FAILED : Too many vertices");
    }
    // The surplus vertex is not stored, and AddVertex itself stays silent: the error waits for
    // EndPolygon.
    EXPECT_EQ(tess.GetVertexCount(), CTessellator::MAX_VERTICES);
    for (int i : Indices(tess))
        EXPECT_LT(i, CTessellator::MAX_VERTICES);

    tess.Tessellate(Polygon({{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(tess.GetIndexCount(), 3);
}

} // namespace

namespace {

// Throws from inside the tessellator's callbacks, as an allocation failure would.
class CThrowingListener : public Platform::IGluTessListener
{
public:
    int nBegins = 0;
    void OnTessBegin(int) override
    {
        ++nBegins;
        throw std::runtime_error("listener failed");
    }
    void OnTessVertex(int) override {}
    int OnTessCombine(const double*, const int*, const float*) override { return -1; }
    void OnTessEnd() override {}
};

TEST(Tessellator, ListenerExceptionsComeBackAfterThePolygonNotThroughIt)
{
    CThrowingListener listener;
    Platform::CGluTessellator glu(listener);
    // The second round shows that the stored exception and the failed state are cleared for the
    // next polygon. One begin in each round makes the 2 expected below.
    for (int nRound = 0; nRound < 2; ++nRound) {
        glu.BeginPolygon();
        glu.BeginContour();
        glu.Vertex(0, 0, 0, 0);
        glu.Vertex(10, 0, 0, 1);
        glu.Vertex(10, 10, 0, 2);
        glu.Vertex(0, 10, 0, 3);
        glu.EndContour();
        EXPECT_THROW(glu.EndPolygon(), std::runtime_error);
    }
    // Once failed, a polygon's later callbacks are not delivered.
    EXPECT_EQ(listener.nBegins, 2);
}

} // namespace
