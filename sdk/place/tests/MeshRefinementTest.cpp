/*
 * Exercises mesh refinement at two levels: whole runs through glmesh2, and single operations on a
 * CMeshRefiner. Small builders make a CMesh, Refine runs a list of steps on it while capturing
 * standard output, and the result goes to ExpectValidMesh for topology and orientation or to
 * ExpectDelaunay for angles. Inputs range from a single triangle to inconsistent index lists,
 * slivers, degenerate outlines and pseudo-random stars. The last two tests take a byte snapshot of
 * the refiner's tables, change the mesh, undo the change and compare, so they depend on Setup
 * having run before any step.
 */
#include "sdk/place/modifiers/MeshRefinement.h"

#include "sdk/place/modifiers/MeshRefiner.h"

#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace PlaceSDK;
using Step = EMeshRefineStep;
using TestSupport::ErrorOf;

// Input mesh in the plane, three indices per triangle. The builders below list each triangle
// counterclockwise, which ExpectValidMesh requires of the output.
struct CMesh {
    std::vector<CPlaceMeshVertex> vertices;
    std::vector<uint16_t> indices;

    // Texture coordinates start equal to the position, so a test can tell interpolation (both
    // follow) from movement (only x and y change).
    void Add(double x, double y) {
        CPlaceMeshVertex v;
        v.x = static_cast<float>(x);
        v.y = static_cast<float>(y);
        v.u = static_cast<float>(x);
        v.v = static_cast<float>(y);
        vertices.push_back(v);
    }
    void Tri(int a, int b, int c) { indices.insert(indices.end(), {uint16_t(a), uint16_t(b), uint16_t(c)}); }
};

// Runs the steps with standard output captured, and hands the text to `out` if the caller wants
// it. An exception from glmesh2 passes through to the caller.
CMeshRefineResult Refine(const CMesh& mesh, const std::vector<Step>& steps, std::string* out = nullptr) {
    testing::internal::CaptureStdout();
    CMeshRefineResult result;
    try {
        result = glmesh2(static_cast<int>(mesh.indices.size()), steps, mesh.vertices.data(),
                         static_cast<int>(mesh.vertices.size()), mesh.indices.data());
    } catch (...) {
        // The capture has to end on this path too: googletest allows one stdout capture at a time,
        // and the next call to Refine would abort the test program.
        std::string text = testing::internal::GetCapturedStdout();
        if (out) *out = text;
        throw;
    }
    std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = text;
    return result;
}

// Twice the signed area of triangle t, positive when its corners run counterclockwise. Triangle()
// gives 1 * 0.8 - 0 * 0.5 = 0.8. The differences are taken in double so that thin triangles don't
// lose their sign to float rounding.
double Area2(const CMeshRefineResult& r, size_t t) {
    const CPlaceMeshVertex& a = r.vertices[r.indices[3 * t]];
    const CPlaceMeshVertex& b = r.vertices[r.indices[3 * t + 1]];
    const CPlaceMeshVertex& c = r.vertices[r.indices[3 * t + 2]];
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// A consistent, counterclockwise triangulation with the Euler count of `curves` boundary curves.
void ExpectValidMesh(const CMeshRefineResult& r, int curves) {
    const size_t nt = r.indices.size() / 3;
    const int nv = static_cast<int>(r.vertices.size());
    // Counts each edge in the direction its triangle runs through it. Two neighbours with the same
    // orientation use their shared edge in opposite directions, so a count of 2 means overlapping
    // or flipped triangles.
    std::map<std::pair<int, int>, int> directed;
    for (size_t t = 0; t < nt; ++t) {
        EXPECT_GT(Area2(r, t), 0.0) << "triangle " << t;
        for (int i = 0; i < 3; ++i) {
            int a = r.indices[3 * t + i], b = r.indices[3 * t + (i + 1) % 3];
            ASSERT_LT(a, nv);
            EXPECT_EQ(++directed[std::make_pair(a, b)], 1) << "edge " << a << "-" << b;
        }
    }
    // An edge whose reverse is missing has a triangle on one side only, which makes it a boundary
    // edge.
    int nb = 0;
    for (const auto& [edge, count] : directed)
        if (!directed.count({edge.second, edge.first})) ++nb;
    // Euler's relation for a triangulated region. One triangle has 1 + 3 = 2 * (1 + 3 - 2), and
    // the ring has 8 + 8 = 2 * (2 + 8 - 2). A filled hole or a stray vertex breaks the equality.
    EXPECT_EQ(static_cast<int>(nt) + nb, 2 * (curves + nv - 2));
    for (const CPlaceMeshVertex& v : r.vertices) {
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.nColor, 0xFFFFFFFFu);
    }
}

// Angles opposite each interior edge add up to no more than 180 degrees (with a little rounding room).
void ExpectDelaunay(const CMeshRefineResult& r) {
    // Maps each directed edge to the corner facing it: corner i faces the edge from corner i + 1
    // to corner i + 2. The triangle across the edge is then found under the reversed pair.
    std::map<std::pair<int, int>, int> apex;
    const size_t nt = r.indices.size() / 3;
    for (size_t t = 0; t < nt; ++t)
        for (int i = 0; i < 3; ++i)
            apex[{r.indices[3 * t + (i + 1) % 3], r.indices[3 * t + (i + 2) % 3]}] = r.indices[3 * t + i];
    // Angle at o between the directions to a and b, from their dot product.
    auto angle = [&](int o, int a, int b) {
        const CPlaceMeshVertex &O = r.vertices[o], &A = r.vertices[a], &B = r.vertices[b];
        double ax = A.x - O.x, ay = A.y - O.y, bx = B.x - O.x, by = B.y - O.y;
        return std::acos((ax * bx + ay * by) / std::sqrt((ax * ax + ay * ay) * (bx * bx + by * by)));
    };
    // Boundary edges have no reversed entry and are skipped. Interior edges come up once from each
    // side, which repeats the check harmlessly. Four corners of a square reach exactly 90 + 90 =
    // 180 degrees, hence the tolerance.
    for (const auto& [edge, o1] : apex) {
        auto other = apex.find({edge.second, edge.first});
        if (other == apex.end()) continue;
        EXPECT_LE(angle(o1, edge.first, edge.second) + angle(other->second, edge.first, edge.second), M_PI + 1e-6);
    }
}

CMesh Triangle() {
    CMesh m;
    m.Add(0, 0);
    m.Add(1, 0);
    m.Add(0.5, 0.8);
    m.Tri(0, 1, 2);
    return m;
}

// Two triangles joined along the diagonal from vertex 0 at (0, 0) to vertex 2 at (1, 0). Vertex 1
// must lie below that diagonal (y1 < 0) and vertex 3 above it (y3 > 0), or a triangle turns
// clockwise.
CMesh Quad(double x1, double y1, double x3, double y3) {
    CMesh m;
    m.Add(0, 0);
    m.Add(x1, y1);
    m.Add(1, 0);
    m.Add(x3, y3);
    m.Tri(0, 2, 3);
    m.Tri(0, 1, 2);
    return m;
}

// A square ring around a square hole.
CMesh Ring() {
    CMesh m;
    const double outer[4][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    const double inner[4][2] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    for (auto& p : outer) m.Add(p[0], p[1]);
    for (auto& p : inner) m.Add(p[0], p[1]);
    for (int k = 0; k < 4; ++k) {
        // Outer corners are 0 to 3 and inner ones 4 to 7, so each side of the ring is a strip of
        // two triangles: k = 0 gives (0, 1, 5) and (0, 5, 4). The modulo closes the ring at k = 3.
        int k1 = (k + 1) % 4;
        m.Tri(k, k1, 4 + k1);
        m.Tri(k, 4 + k1, 4 + k);
    }
    return m;
}

// A fan over a polygon given counterclockwise, convex as seen from its first vertex.
CMesh Fan(const std::vector<std::pair<double, double>>& outline) {
    CMesh m;
    for (auto& p : outline) m.Add(p.first, p.second);
    // An outline of n points gives n - 2 triangles, all sharing vertex 0: four points give (0, 1,
    // 2) and (0, 2, 3).
    for (size_t i = 1; i + 1 < outline.size(); ++i) m.Tri(0, static_cast<int>(i), static_cast<int>(i + 1));
    return m;
}

// Uses all four kinds of step. The swap pass comes after the steps that add vertices and before
// the smoothing that moves them.
const std::vector<Step> kModifierSteps = {Step::refineBary, Step::refineRd, Step::refineRd,
                                          Step::swapPass,   Step::smoothMesh, Step::smoothMesh};

// The vertex and index arrays are filled in, so the zero index count alone must produce the empty
// result.
TEST(MeshRefinementTest, NoIndicesGiveEmptyOutputAndRunNoStep) {
    CMesh m = Triangle();
    CMeshRefineResult r = glmesh2(0, kModifierSteps, m.vertices.data(), 3, m.indices.data());
    EXPECT_TRUE(r.vertices.empty());
    EXPECT_TRUE(r.indices.empty());
    EXPECT_EQ(r.nEdges, 0);
}

// With no interior edge to swap and only corners, which smoothing leaves in place, both steps must
// hand the input back. The warning goes to standard output and does not reject the mesh.
TEST(MeshRefinementTest, OneTriangleValidatesAndStaysUnchanged) {
    std::string out;
    CMesh m = Triangle();
    CMeshRefineResult r = Refine(m, {Step::swapPass, Step::smoothMesh}, &out);
    EXPECT_EQ(r.nBoundaryEdges, 3);
    EXPECT_EQ(r.nCurves, 1);
    EXPECT_EQ(r.nEdges, 3);
    EXPECT_NE(out.find("glmesh2:  WARNING:  Triangle 0 has two boundary edges.\n"), std::string::npos) << out;
    ASSERT_EQ(r.vertices.size(), 3u);
    EXPECT_EQ(r.indices, m.indices);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.vertices[i].x, m.vertices[i].x);
        EXPECT_EQ(r.vertices[i].y, m.vertices[i].y);
        EXPECT_EQ(r.vertices[i].u, m.vertices[i].u);
    }
}

// Each case breaks one rule of a consistent triangulation, and the message must match exactly. The
// bowtie's triangles meet only at vertex 0, so its counts fail Euler's relation: 2 + 6 = 8 against
// 2 * (2 + 5 - 2) = 10. In "three on one edge" the last two triangles both run from 1 to 0, so it
// reports the same fault as a repeated directed edge.
TEST(MeshRefinementTest, InconsistentMeshesThrowTheirMessages) {
    const std::string sameEdge = "glmesh2:  Two or more triangles have the same pair of adjacent vertex indices.";
    struct Case {
        const char* name;
        std::vector<uint16_t> indices;
        int vertices;
        std::string message;
    } cases[] = {
        {"same directed edge", {0, 1, 2, 0, 1, 3}, 4, sameEdge},
        {"both orientations", {0, 1, 2, 0, 2, 1}, 3, "glmesh2:  The same triple of vertex indices occurs\n with both cyclical orderings."},
        {"duplicate triple", {0, 1, 2, 1, 0, 3, 1, 0, 3}, 4, "glmesh2:  Duplicate vertex index triples."},
        {"three on one edge", {0, 1, 2, 1, 0, 3, 1, 0, 4}, 5, sameEdge},
        {"bowtie", {0, 1, 2, 0, 3, 4}, 5,
         "glmesh2:  Inconsistent counts:  nv = 5, nb = 6, nc = 2, nt = 2, ne = 6"},
        {"index past the vertices", {0, 1, 7}, 3, "glmesh2:  Vertex index out of range."},
    };
    for (const Case& c : cases) {
        CMesh m;
        // Distinct points on the unit circle: five vertices reach 4 * 1.3 = 5.2 radians, less than
        // a full turn. No two coincide, so the indices are what is wrong with a case.
        for (int i = 0; i < c.vertices; ++i) m.Add(std::cos(i * 1.3), std::sin(i * 1.3));
        m.indices = c.indices;
        EXPECT_EQ(ErrorOf([&] { Refine(m, kModifierSteps); }), c.message) << c.name;
    }
}

TEST(MeshRefinementTest, RingWithHoleHasTwoCurves) {
    // With no steps the counts describe the input itself: four outer and four inner boundary
    // edges, one curve for each square.
    CMeshRefineResult r = Refine(Ring(), {});
    EXPECT_EQ(r.nCurves, 2);
    EXPECT_EQ(r.nBoundaryEdges, 8);
    ExpectValidMesh(r, 2);
    CMeshRefineResult refined = Refine(Ring(), kModifierSteps);
    // Still two curves, so refinement may add vertices around the hole but must not close it.
    ExpectValidMesh(refined, 2);
    EXPECT_GT(refined.vertices.size(), 8u);
}

TEST(MeshRefinementTest, SwapPassFlipsOnlyNonDelaunayDiagonals) {
    // Obtuse angles at both ends of the other diagonal: the diagonal 0-2 goes.
    CMeshRefineResult flat = Refine(Quad(0.5, -0.2, 0.5, 0.2), {Step::swapPass});
    // The apexes at (0.5, -0.2) and (0.5, 0.2) each see the diagonal under about 136 degrees. The
    // sum is far above 180, so the swap is due.
    ExpectValidMesh(flat, 1);
    ExpectDelaunay(flat);
    // Once the diagonal runs from 1 to 3, each triangle holds one of the vertices 0 and 2. Before
    // the swap both triangles held the two of them.
    for (size_t t = 0; t < 2; ++t) {
        int has = 0;
        for (int i = 0; i < 3; ++i) has += flat.indices[3 * t + i] == 0 || flat.indices[3 * t + i] == 2;
        EXPECT_EQ(has, 1) << "triangle " << t;
    }
    // In a square the opposite angles add up to exactly 180 degrees for either diagonal. Such a
    // tie must stay as it is, down to the order of the indices.
    CMesh square = Quad(0.5, -0.5, 0.5, 0.5);
    CMeshRefineResult kept = Refine(square, {Step::swapPass});
    EXPECT_EQ(kept.indices, square.indices);
}

// One triangle becomes three around a new vertex at the mean of the corners: x = (0 + 1 + 0.5) / 3
// = 0.5 and y = 0.8 / 3. The texture coordinate is averaged the same way.
TEST(MeshRefinementTest, RefineBarySplitsEveryTriangle) {
    CMeshRefineResult r = Refine(Triangle(), {Step::refineBary});
    ASSERT_EQ(r.vertices.size(), 4u);
    EXPECT_EQ(r.indices.size(), 9u);
    ExpectValidMesh(r, 1);
    EXPECT_NEAR(r.vertices[3].x, 0.5, 1e-6);
    EXPECT_NEAR(r.vertices[3].y, 0.8 / 3, 1e-6);
    EXPECT_NEAR(r.vertices[3].u, 0.5, 1e-6);
}

// Vertex 1 sits on the boundary between (0, 0) and (1, 0). On a straight line it slides to the
// midpoint 0.5, while a bend as small as 1.3e-7 already makes it a corner that must hold its
// place.
TEST(MeshRefinementTest, SmoothingSlidesStraightBoundaryVerticesOnly) {
    struct Case {
        double y;
        bool moves;
    } cases[] = {{0.0, true}, {0.01, false}, {1.3e-7, false}};
    for (const Case& c : cases) {
        CMesh m;
        m.Add(0, 0);
        m.Add(0.3, c.y);
        m.Add(1, 0);
        m.Add(0.5, 1);
        m.Tri(0, 1, 3);
        m.Tri(1, 2, 3);
        CMeshRefineResult r = Refine(m, {Step::smoothMesh});
        ASSERT_EQ(r.vertices.size(), 4u);
        EXPECT_EQ(r.vertices[1].x, c.moves ? 0.5f : 0.3f) << c.y;
        EXPECT_EQ(r.vertices[1].u, 0.3f) << "texture coordinates stay";
        EXPECT_EQ(r.vertices[3].x, 0.5f) << "corners never move";
    }
}

// The square and the equilateral triangle need no new vertices. In the flat triangle the apex (2,
// 0.5) lies inside the circle that has the base as its diameter, centre (2, 0) and radius 2, so
// the base is encroached upon and must be split.
TEST(MeshRefinementTest, RefineRdLeavesGoodMeshesAndSplitsEncroachedEdges) {
    CMeshRefineResult good = Refine(Quad(0.5, -0.5, 0.5, 0.5), {Step::refineRd});
    EXPECT_EQ(good.vertices.size(), 4u);
    CMeshRefineResult equilateral = Refine(Fan({{0, 0}, {1, 0}, {0.5, std::sqrt(0.75)}}), {Step::refineRd});
    EXPECT_EQ(equilateral.vertices.size(), 3u);

    CMeshRefineResult obtuse = Refine(Fan({{0, 0}, {4, 0}, {2, 0.5}}), {Step::refineRd});
    EXPECT_GT(obtuse.vertices.size(), 3u);
    ExpectValidMesh(obtuse, 1);
    ExpectDelaunay(obtuse);
}

// Thin shapes could make refinement add vertices without end, so the test bounds their number as
// well as checking the mesh. Splitting a fan of n points at its barycentres adds n - 2 vertices,
// which the doubled outline size covers; the rest of the bound grows with the number of refineRd
// steps.
TEST(MeshRefinementTest, SliversAndLargeOutlinesRefineAndEnd) {
    std::vector<std::vector<std::pair<double, double>>> outlines = {
        {{0, 0}, {1, 0}, {1, 0.001}, {0.5, 0.0015}},
        {{0, 0}, {10, 0}, {10, 0.01}, {5, 1}, {0, 0.01}},
    };
    std::vector<std::pair<double, double>> circle;
    for (int i = 0; i < 64; ++i) circle.push_back({std::cos(i * M_PI / 32), std::sin(i * M_PI / 32)});
    outlines.push_back(circle);
    for (const auto& outline : outlines) {
        for (int refinements : {1, 4}) {
            std::vector<Step> steps = {Step::refineBary};
            for (int i = 0; i < refinements; ++i) steps.push_back(Step::refineRd);
            steps.insert(steps.end(), {Step::swapPass, Step::smoothMesh, Step::smoothMesh});
            CMeshRefineResult r = Refine(Fan(outline), steps);
            ExpectValidMesh(r, 1);
            EXPECT_LE(r.vertices.size(), outline.size() * 2 + 301u * refinements + 64u);
        }
    }
}

}  // namespace

namespace {

// Either outcome is accepted here: an exception, or a result whose indices all refer to existing
// vertices. Shape and angles are not checked, since such outlines have no valid triangulation to
// compare with.
TEST(MeshRefinementTest, DegenerateInputEndsWithoutRunningPastItsTables) {
    const double nan = std::nan("");
    std::vector<std::vector<std::pair<double, double>>> outlines = {
        {{0, 0}, {1, 0}, {2, 0}},                     // no area
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}},             // one point
        {{0, 0}, {0, 1}, {1, 1}, {1, 0}},             // clockwise
        {{0, 0}, {1, 1}, {1, 0}, {0, 1}},             // crossing itself
        {{0, 0}, {1, 0}, {nan, 0.5}, {0, 1}},         // not a number
        {{0, 0}, {1e-30, 0}, {1e-30, 1e-30}, {0, 1}}, // vanishing edges
    };
    for (const auto& outline : outlines) {
        CMeshRefineResult r;
        std::string error = ErrorOf([&] { r = Refine(Fan(outline), kModifierSteps); });
        if (!error.empty()) continue;
        for (uint16_t index : r.indices) EXPECT_LT(index, r.vertices.size());
    }
}

TEST(MeshRefinementTest, RandomStarOutlinesStayValid) {
    uint32_t seed = 12345;
    // A fixed seed and wrapping 32-bit arithmetic give the same outlines on every run. The upper
    // 24 bits divided by 2^24 give a value from 0 up to but not including 1.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    for (int round = 0; round < 20; ++round) {
        std::vector<std::pair<double, double>> outline = {{0, 0}};
        int n = 3 + round;
        for (int i = 0; i < n; ++i) {
            // Angles rise strictly between 0 and pi (30, 90 and 150 degrees for n = 3) and the
            // radius is at least 0.05. Each fan triangle from the origin therefore has positive
            // area and runs counterclockwise.
            double a = M_PI * (i + 0.5) / n, radius = 0.05 + next();
            outline.push_back({radius * std::cos(a), radius * std::sin(a)});
        }
        CMeshRefineResult r = Refine(Fan(outline), {Step::refineBary, Step::refineRd, Step::refineRd, Step::refineRd,
                                                    Step::swapPass, Step::smoothMesh});
        ExpectValidMesh(r, 1);
    }
}

}  // namespace

namespace {

using MeshRefinement::CMeshRefiner;

// Every used entry of every table and the counts, byte for byte.
std::string TableBytes(const CMeshRefiner& r) {
    std::string bytes;
    // Appends the raw bytes, so values that compare equal but differ in their bits, such as 0.0
    // and -0.0, count as a difference.
    auto put = [&bytes](const auto& value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof(value)); };
    for (int n : {r.GetVertexCount(), r.GetTriangleCount(), r.GetEdgeCount(), r.GetBoundaryEdgeCount(),
                  r.GetCurveCount()})
        put(n);
    for (int v = 0; v < r.GetVertexCount(); ++v) {
        const MeshRefinement::SVertex& vertex = r.GetVertex(v);
        for (double d : {vertex.x, vertex.y, vertex.u, vertex.v}) put(d);
        put(vertex.tri);
        put(vertex.corner);
        put(vertex.region);
    }
    for (int t = 0; t < r.GetTriangleCount(); ++t) put(r.GetTriangle(t));
    for (int e = 0; e < r.GetEdgeCount(); ++e) put(r.GetEdgeTriangle(e));
    for (int v : r.GetCurves()) put(v);
    for (int v : r.GetCorners()) put(v);
    return bytes;
}

// A circle's fan split twice at every barycentre: interior vertices, and edges whose two triangles come in either
// order of their numbers.
void SetUpSplitCircle(CMeshRefiner& r) {
    // Twelve points give 10 triangles, then 30, then 90. The vertices grow from 12 to 22 to 52,
    // which leaves 141 edges, 12 of them on the boundary.
    std::vector<std::pair<double, double>> circle;
    for (int i = 0; i < 12; ++i) circle.push_back({std::cos(i * M_PI / 6), std::sin(i * M_PI / 6)});
    const CMesh mesh = Fan(circle);
    testing::internal::CaptureStdout();
    r.Setup(static_cast<int>(mesh.indices.size()), mesh.vertices.data(), static_cast<int>(mesh.vertices.size()),
            mesh.indices.data());
    r.Run(Step::refineBary);
    r.Run(Step::refineBary);
    testing::internal::GetCapturedStdout();
}

TEST(MeshRefinementTest, UndoingASwapPutsEverySlotBack) {
    CMeshRefiner r;
    SetUpSplitCircle(r);
    // Edges whose apexes are joined already are refused with a warning.
    testing::internal::CaptureStdout();
    std::vector<int> swapped, unchanged, notRestored;
    for (int e = 0; e < r.GetEdgeCount(); ++e) {
        const std::string before = TableBytes(r);
        MeshRefinement::SSwapUndo undo;
        // A refused swap has nothing to undo and is skipped.
        if (!r.Swap(e, &undo)) continue;
        swapped.push_back(e);
        // A swap that reports success without changing a table would let the undo check pass for
        // nothing.
        if (TableBytes(r) == before) unchanged.push_back(e);
        r.Unswap(undo);
        if (TableBytes(r) != before) notRestored.push_back(e);
    }
    testing::internal::GetCapturedStdout();
    // Makes sure the loop tested a fair number of real swaps. The lists below are compared with an
    // empty one so that a failure prints the edge numbers.
    EXPECT_GT(swapped.size(), 30u);
    EXPECT_EQ(unchanged, std::vector<int>{});
    EXPECT_EQ(notRestored, std::vector<int>{});
}

// The refinement tries an off-centre, swaps around it and takes it back when it encroaches on the boundary.
TEST(MeshRefinementTest, AnInsertionTakenBackAfterItsSwapsLeavesTheTablesAsTheyWere) {
    CMeshRefiner r;
    SetUpSplitCircle(r);
    testing::internal::CaptureStdout();
    int swaps = 0;
    std::vector<int> notRemoved, notRestored;
    // Taken before the loop because each insertion adds triangles. The loop stops at the first
    // insertion that can't be removed, since later snapshots would start from a different mesh.
    const int triangles = r.GetTriangleCount();
    for (int t = 0; t < triangles && notRemoved.empty(); ++t) {
        const std::string before = TableBytes(r);
        // Close to one side, so that the triangle across it is no longer Delaunay.
        r.InsertInTriangle(t, 0.02, 0.49, 0.49);
        // A new vertex takes the next free number, so the one just inserted is the last.
        const int v = r.GetVertexCount() - 1;
        swaps += r.SwapAround(v, false);
        if (!r.UndoInsertion(v))
            notRemoved.push_back(t);
        else if (TableBytes(r) != before)
            notRestored.push_back(t);
    }
    testing::internal::GetCapturedStdout();
    // More than one swap per insertion on average, which shows that the undo had swaps to reverse
    // and not just a vertex to drop.
    EXPECT_GT(swaps, triangles);
    EXPECT_EQ(notRemoved, std::vector<int>{});
    EXPECT_EQ(notRestored, std::vector<int>{});
}

}  // namespace
