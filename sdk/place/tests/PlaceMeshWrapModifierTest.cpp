/*
 * Drives a wrap modifier on the fixture's mesh: the two patch counts create a grid of control
 * points, Apply turns these points into vertices in the mesh's geometry, and the tests read that
 * geometry back. Expected shapes come from two independent sources, a plain grid for the flat case
 * and PatchPoint for moved points and handles. The remaining tests cover which counts and chunks
 * are accepted, what a refused chunk leaves behind, and when an animation wrapper can be made. The
 * order of the setters matters throughout, because a patch count that has been set stays fixed.
 */
#include "engine/core/PlaceException.h"
#include "sdk/place/modifiers/PlaceMeshWrapModifier.h"
#include "sdk/place/tests/MeshModifierFixture.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace PlaceTests;
using Engine::Geometry::CVector2;
using Engine::Reflection::Box;
using Engine::Reflection::CValue;
using Engine::Reflection::DescriptorOf;
using Engine::Scene::CPointList;
using Engine::Scene::CPointWithControls;
using TestSupport::ErrorOf;

using WrapModifierTest = MeshModifierTest;

TEST(WrapModifierRegistrationTest, SpriteSplitsAndSegments)
{
    // The order of this list matters to the next test, which writes through property index 4, the
    // place of SegmentsY here.
    CType* pInt = DescriptorOf<int32_t>();
    ExpectRegisteredModifier("PlaceSDK::CPlaceMeshWrapModifier", "Wrap Modifier",
                             {{"Sprite", DescriptorOf<CPlaceSpriteRef*>(), true},
                              {"SegmentSplitX", pInt},
                              {"SegmentSplitY", pInt},
                              {"SegmentsX", pInt},
                              {"SegmentsY", pInt}});
}

TEST_F(WrapModifierTest, PatchCountsAreSetOnceAndBuildTheFlatControlGrid)
{
    CPlaceMeshWrapModifier wrap(m_pMesh);
    // One count alone builds nothing; the points appear when the second count arrives.
    wrap.SetSegmentsX(2);
    EXPECT_TRUE(wrap.GetPoints().empty());
    // Zero and negative counts are dropped without using up the one chance to set the count, so
    // SetSegmentsY(1) below still works.
    for (int32_t nIgnored : {0, -3})
        wrap.SetSegmentsY(nIgnored);
    EXPECT_EQ(wrap.GetSegmentsY(), 0);
    wrap.SetSegmentsY(1);
    // Two by one patches need (2 + 1) * (1 + 1) = 6 corner points, stored row by row, so index 5
    // is column 2 + row 1 * 3.
    ASSERT_EQ(wrap.GetPoints().size(), 6u);
    // Column 2 of row 1, and its handles a third of a cell long.
    const CPointWithControls& corner = wrap.GetPoints()[5];
    // Vector 0 is the position; vectors 1 to 4 are offsets from it to the left, up, right and
    // down, with y growing downwards. A cell is 1/2 wide and 1 high here, so the horizontal
    // handles are about 0.1667 long and the vertical ones about 0.3333.
    EXPECT_EQ(corner.vectors[0].x, 1.0f);
    EXPECT_EQ(corner.vectors[0].y, 1.0f);
    EXPECT_EQ(corner.vectors[1].x, -0.5f * 0.33333334f);
    EXPECT_EQ(corner.vectors[2].y, -0.33333334f);
    EXPECT_EQ(corner.vectors[3].x, 0.5f * 0.33333334f);
    EXPECT_EQ(corner.vectors[4].y, 0.33333334f);
    EXPECT_EQ(corner.vectors[3].y, 0.0f);

    // Set counts stay, and so do the points, also when written through the property.
    wrap.GetPoints()[0].vectors[0].x = 0.125f;
    // The 0.125 written just above is a marker: rebuilding the grid would put the flat position
    // back, so its survival shows that a second count leaves the points alone.
    wrap.SetSegmentsX(3);
    CValue object;
    CValue value;
    // The object is boxed as a pointer to the modifier base class, not to the wrap class itself.
    Box<CPlaceBaseModifier*>(object, &wrap);
    FindType("PlaceSDK::CPlaceMeshWrapModifier")->GetProperties()[4]->SetValue(object, Box(value, 7));
    EXPECT_EQ(wrap.GetSegmentsX(), 2);
    EXPECT_EQ(wrap.GetSegmentsY(), 1);
    ASSERT_EQ(wrap.GetPoints().size(), 6u);
    EXPECT_EQ(wrap.GetPoints()[0].vectors[0].x, 0.125f);
}

TEST_F(WrapModifierTest, ResetGridDrawsTheFlatRectangle)
{
    // The sprite is a local and the reference belongs to the fixture's document, which outlives
    // it. The pointer therefore has to be cleared again before the test ends.
    CLoadedSprite sprite(true);
    CPlaceSpriteRef* pWalk = WalkReference(m_place.Document());
    pWalk->m_pSprite = &sprite.data;
    // The last case has different splits per axis, so a mix-up of x and y shows: 2 x 3 patches
    // with splits 5 and 1 give 11 * 4 = 44 vertices.
    for (auto [nX, nY, nSplitX, nSplitY] : {std::tuple{1, 1, 4, 4}, std::tuple{3, 2, 4, 4}, std::tuple{2, 3, 5, 1}}) {
        SCOPED_TRACE(testing::Message() << nX << " x " << nY);
        CPlaceMeshWrapModifier wrap(m_pMesh);
        wrap.SetSprite(pWalk);
        wrap.SetSegmentSplitX(nSplitX);
        wrap.SetSegmentSplitY(nSplitY);
        wrap.SetSegmentsX(nX);
        wrap.SetSegmentsY(nY);
        wrap.Apply(0.0, 0.0);
        CPlaceMeshGeometry flat;
        // Handles a third of a cell long make a cubic patch reproduce the straight grid, so an
        // evenly divided rectangle is the right expectation. Positions get a small tolerance
        // because they pass through the cubic sums; the texture coordinates and indices must match
        // exactly.
        BuildGrid(flat, 1.0f, 1.0f, nX * nSplitX, nY * nSplitY, 0.0f, 0.0f, 0.25f, 0.25f, 0.75f, 0.75f);
        const CPlaceMeshGeometry& geometry = m_pMesh->GetGeometry();
        ASSERT_EQ(geometry.vertices.size(), static_cast<size_t>((nX * nSplitX + 1) * (nY * nSplitY + 1)));
        EXPECT_EQ(geometry.indices, flat.indices);
        EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, static_cast<int32_t>(flat.indices.size() / 3));
        EXPECT_EQ(m_pMesh->GetParts()[0].pTexture, &sprite.page);
        for (size_t i = 0; i < flat.vertices.size(); ++i) {
            EXPECT_NEAR(geometry.vertices[i].x, flat.vertices[i].x, 2e-6f) << i;
            EXPECT_NEAR(geometry.vertices[i].y, flat.vertices[i].y, 2e-6f) << i;
            EXPECT_EQ(geometry.vertices[i].u, flat.vertices[i].u);
            EXPECT_EQ(geometry.vertices[i].v, flat.vertices[i].v);
        }
    }
    pWalk->m_pSprite = nullptr;

    // A new wrap has no patches: one vertex, nothing drawn.
    CPlaceMeshWrapModifier empty(m_pMesh);
    // With both counts at 0 the grid formula gives (0 + 1) * (0 + 1) = 1 vertex, whatever the
    // splits are.
    empty.Apply(0.0, 0.0);
    EXPECT_EQ(m_pMesh->GetGeometry().vertices.size(), 1u);
    EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, 0);
}

CVector2 Cubic(const CVector2 (&p)[4], float t)
{
    // The four weights add up to 1, and t = 0 and t = 1 return the first and last point. At t =
    // 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    const float s = 1.0f - t;
    return p[0] * (s * s * s) + p[1] * (3.0f * t * s * s) + p[2] * (3.0f * t * t * s) + p[3] * (t * t * t);
}

// The surface of one patch at (u, v): the Bezier net from the corners' positions and handles, its inner points
// filled by the bilinearly blended rule, evaluated as a tensor product.
CVector2 PatchPoint(const CPointWithControls& tl, const CPointWithControls& tr, const CPointWithControls& bl,
                    const CPointWithControls& br, float u, float v)
{
    // Handle 0 stands for the corner itself; any other index adds that handle's offset to the
    // corner's position.
    auto at = [](const CPointWithControls& p, int h) { return h ? p.vectors[0] + p.vectors[h] : p.vectors[0]; };
    // Rows run downwards and columns to the right. The top edge leaves tl by its right handle and
    // reaches tr by its left one; the side edges use the down and up handles in the same way.
    CVector2 n[4][4] = {{at(tl, 0), at(tl, 3), at(tr, 1), at(tr, 0)},
                        {at(tl, 4), {}, {}, at(tr, 4)},
                        {at(bl, 2), {}, {}, at(br, 2)},
                        {at(bl, 0), at(bl, 3), at(br, 1), at(br, 0)}};
    for (int r = 1; r <= 2; ++r) {
        for (int c = 1; c <= 2; ++c) {
            const float cu = c / 3.0f;
            const float cv = r / 3.0f;
            // Blending between the top and bottom edges and between the left and right edges
            // counts the corners twice, so their bilinear blend is taken off once. In a flat unit
            // patch, x at [1][1] is 1/3 + 1/3 - 1/3 = 1/3. The sums read border entries alone, so
            // the order of filling is free.
            n[r][c] = n[0][c] * (1 - cv) + n[3][c] * cv + n[r][0] * (1 - cu) + n[r][3] * cu -
                      (n[0][0] * ((1 - cu) * (1 - cv)) + n[0][3] * (cu * (1 - cv)) + n[3][0] * ((1 - cu) * cv) +
                       n[3][3] * (cu * cv));
        }
    }
    // Each column is reduced at v first and the four results are then joined at u. The other order
    // would give the same point apart from rounding.
    CVector2 columns[4];
    for (int c = 0; c < 4; ++c) {
        const CVector2 column[4] = {n[0][c], n[1][c], n[2][c], n[3][c]};
        columns[c] = Cubic(column, v);
    }
    return Cubic(columns, u);
}

TEST_F(WrapModifierTest, PatchesFollowTheirCornersAndHandles)
{
    CPlaceMeshWrapModifier wrap(m_pMesh);
    // Only the x split is changed; the y split keeps its default of 4, which gives 2 * 3 + 1 = 7
    // columns and 2 * 4 + 1 = 9 rows.
    wrap.SetSegmentSplitX(3);
    wrap.SetSegmentsX(2);
    wrap.SetSegmentsY(2);
    // Every number of every point moved by its own amount.
    CPointList& points = wrap.GetPoints();
    for (size_t p = 0; p < points.size(); ++p)
        for (int i = 0; i < CPointWithControls::kNumbers; ++i)
            points[p][i] += 0.01f * std::sin(static_cast<float>(p * 10 + i));
    wrap.Apply(0.0, 0.0);
    const CPlaceMeshGeometry& geometry = m_pMesh->GetGeometry();
    ASSERT_EQ(geometry.vertices.size(), 7u * 9u);
    for (int row = 0; row <= 8; ++row) {
        for (int column = 0; column <= 6; ++column) {
            // Borders belong to the patch below or to the right; the last row and column to the last patch.
            const int j = std::min(row / 4, 1);
            const int k = std::min(column / 3, 1);
            // Row 4 starts patch row 1 with v = 0. Row 8 would be patch row 2, is held at 1, and
            // gets v = (8 - 4) / 4 = 1.
            const float v = static_cast<float>(row - j * 4) / 4.0f;
            const float u = static_cast<float>(column - k * 3) / 3.0f;
            // A row of the list holds three points, so adding 3 reaches the point below. For the
            // last patch tl is 4 and the corners are 4, 5, 7 and 8.
            const size_t tl = static_cast<size_t>(k + j * 3);
            const CVector2 expected = PatchPoint(points[tl], points[tl + 1], points[tl + 3], points[tl + 4], u, v);
            const CPlaceMeshVertex& vertex = geometry.vertices[static_cast<size_t>(column + row * 7)];
            EXPECT_NEAR(vertex.x, expected.x, 2e-6f) << row << ", " << column;
            EXPECT_NEAR(vertex.y, expected.y, 2e-6f) << row << ", " << column;
        }
    }
    // The corners lie on their points.
    EXPECT_NEAR(geometry.vertices[62].x, points[8].vectors[0].x, 1e-6f);
    // Vertex 62 is the last of 7 * 9 and point 8 the last of 3 * 3, so both are the bottom right
    // corner.
    EXPECT_NEAR(geometry.vertices[62].y, points[8].vectors[0].y, 1e-6f);
}

TEST_F(WrapModifierTest, MovingOneHandleBendsOnlyItsEdge)
{
    CPlaceMeshWrapModifier wrap(m_pMesh);
    wrap.SetSegmentsX(1);
    wrap.SetSegmentsY(1);
    wrap.GetPoints()[0].vectors[3].y = 0.3f;  // TL.C pulled down
    wrap.Apply(0.0, 0.0);
    const std::vector<CPlaceMeshVertex>& vertices = m_pMesh->GetGeometry().vertices;
    ASSERT_EQ(vertices.size(), 25u);
    // Top edge bent between its ends; bottom edge and right edge straight.
    EXPECT_GT(vertices[2].y, 0.05f);
    // The middle of the top edge, checked just above, gets 3/8 of the handle's 0.3, about 0.11.
    // The ends carry no weight from the handle and stay at 0.
    EXPECT_NEAR(vertices[0].y, 0.0f, 1e-6f);
    EXPECT_NEAR(vertices[4].y, 0.0f, 1e-6f);
    // Indices 20 to 24 are the bottom row, and 4, 9, 14, 19 and 24 the right column. The moved
    // handle is in neither border's curve.
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(vertices[20 + i].y, 1.0f, 1e-6f) << i;
        EXPECT_NEAR(vertices[20 + i].x, i * 0.25f, 1e-6f) << i;
        EXPECT_NEAR(vertices[4 + i * 5].x, 1.0f, 1e-6f) << i;
        EXPECT_NEAR(vertices[4 + i * 5].y, i * 0.25f, 1e-6f) << i;
    }
    // The inner points next to the bent edge follow it.
    EXPECT_GT(vertices[6].y, 0.25f + 0.01f);
}

TEST_F(WrapModifierTest, GridsThatDoNotMatchTheListStayFlat)
{
    CPlaceMeshWrapModifier wrap(m_pMesh);
    wrap.SetSegmentsX(2);
    wrap.SetSegmentsY(1);
    for (CPointWithControls& point : wrap.GetPoints())
        point.vectors[0].y += 0.5f;
    struct SCase {
        int32_t nSplitX, nSplitY;
        size_t nPoints;
        size_t nVertices;
        bool bBent;
    };
    // The vertex count is (2 * nSplitX + 1) * (nSplitY + 1). A split of -2 makes that -3 columns,
    // hence no vertices, and 40000 makes 80001 * 2, more than 16-bit indices can address.
    const SCase cases[] = {
        {4, 4, 6, 45, true},      // whole
        {4, 4, 5, 45, false},     // a point short
        {0, 4, 6, 5, false},      // no steps across a patch
        {-2, 4, 6, 0, false},     // no grid at all
        {40000, 1, 6, 0, false},  // past the 16-bit indices
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nSplitX << " " << c.nPoints);
        CPlaceMeshWrapModifier copy(m_pMesh);
        // Serializing carries over the moved points along with the counts; setting the counts on
        // the copy would build a flat grid instead.
        ReadBytes(WrittenBytes([&](CArchive& ar) { wrap.Serialize(ar, kPlaceVersion); }),
                  [&](CArchive& ar) { copy.Serialize(ar, kPlaceVersion); });
        copy.SetSegmentSplitX(c.nSplitX);
        copy.SetSegmentSplitY(c.nSplitY);
        // Resizing the list leaves the counts as they are, which is how the mismatch between grid
        // and points arises.
        copy.GetPoints().resize(c.nPoints);
        copy.Apply(0.0, 0.0);
        const std::vector<CPlaceMeshVertex>& vertices = m_pMesh->GetGeometry().vertices;
        ASSERT_EQ(vertices.size(), c.nVertices);
        // Point 0 was moved to y = 0.5, so a bent grid has its first vertex there and a flat one
        // has it at 0. With a point short, point 0 is still present, yet the grid must be flat.
        EXPECT_EQ(!vertices.empty() && vertices[0].y > 0.25f, c.bBent);
    }
}

// A wrap chunk with the sprite key 5, counts, splits and n points of the flat 2 x 1 grid's first numbers.
CByteWriter WrapChunk(int32_t nX, int32_t nY, int32_t nSplitX, int32_t nSplitY, uint32_t nPoints,
                      uint32_t nId = 0x2193)
{
    CByteWriter w;
    // Three header words come first, 12 bytes in all, then six words from the sprite key to the
    // point count, another 24.
    w.U32(nId).U32(256).U32(0).U32(5).I32(nX).I32(nY).I32(nSplitX).I32(nSplitY).U32(nPoints);
    for (uint32_t p = 0; p < nPoints; ++p)
        for (int i = 0; i < 10; ++i)
            w.F32(static_cast<float>(p) + 0.1f * static_cast<float>(i));
    return w;
}

TEST_F(WrapModifierTest, ChunkRoundTripAndRefusals)
{
    CPlaceMeshWrapModifier wrap(m_pMesh);
    ReadModifier(wrap, WrapChunk(2, 1, 3, 2, 6));
    EXPECT_EQ(wrap.GetSprite(), WalkReference(m_place.Document()));
    EXPECT_EQ(wrap.GetSegmentsX(), 2);
    EXPECT_EQ(wrap.GetSegmentsY(), 1);
    EXPECT_EQ(wrap.GetSegmentSplitX(), 3);
    EXPECT_EQ(wrap.GetSegmentSplitY(), 2);
    ASSERT_EQ(wrap.GetPoints().size(), 6u);
    // Point 5, number 9 was written as 5 + 0.1 * 9, which shows that the points are read in order
    // and in full.
    EXPECT_EQ(wrap.GetPoints()[5][9], 5.9f);
    const CBytes written = WrittenBytes([&](CArchive& ar) { wrap.Serialize(ar, kPlaceVersion); });
    EXPECT_EQ(written.size(), 12u + 24u + 6u * 40u);
    CBytes expected = WrapChunk(2, 1, 3, 2, 6).Data();
    // Past the sprite key, the written chunk is the read one.
    EXPECT_EQ(CBytes(written.begin() + 16, written.end()), CBytes(expected.begin() + 16, expected.end()));

    // Zero points are a flat grid; one count alone keeps no points.
    for (auto [nX, nY] : {std::pair{2, 1}, std::pair{2, 0}, std::pair{0, 0}}) {
        CPlaceMeshWrapModifier flat(m_pMesh);
        ReadModifier(flat, WrapChunk(nX, nY, 4, 4, 0));
        EXPECT_EQ(flat.GetSegmentsX(), nX);
        EXPECT_TRUE(flat.GetPoints().empty());
        flat.Apply(0.0, 0.0);
        // The default-sized splits of 4 give 45 vertices for 2 x 1, a single row of 9 for 2 x 0,
        // and one vertex for 0 x 0. The row still spans the full width, so its last x is 1.
        EXPECT_EQ(m_pMesh->GetGeometry().vertices.size(), static_cast<size_t>((nX * 4 + 1) * (nY * 4 + 1)));
        EXPECT_EQ(m_pMesh->GetGeometry().vertices.back().x, nX ? 1.0f : 0.0f);
    }

    // A 2 x 1 grid takes 6 points or none, so 5 and 7 are refused, and so are 3 points for 2 x 0.
    // The last chunk announces the right 4 points for 1 x 1 but ends before them.
    const CByteWriter bad[] = {
        WrapChunk(2, 1, 4, 4, 6, 0x2312), WrapChunk(2, 1, 4, 4, 5),  WrapChunk(2, 1, 4, 4, 7),
        WrapChunk(2, 0, 4, 4, 3),         WrapChunk(-1, 1, 4, 4, 0), WrapChunk(2, -1, 4, 4, 0),
        WrapChunk(2, 1, -4, 4, 0),        WrapChunk(2, 1, 4, -1, 0),
        // More points than the chunk holds.
        CByteWriter().U32(0x2193).U32(256).U32(0).U32(0).I32(1).I32(1).I32(4).I32(4).U32(4),
    };
    // All bad chunks go into the modifier that was read above. Their x splits are 4 or -4, so the
    // 3 checked after the loop would be lost if a field were stored before the chunk is refused.
    for (const CByteWriter& bytes : bad) {
        try {
            ReadModifier(wrap, bytes);
            ADD_FAILURE() << "accepted";
        } catch (const PlaceSDK::CPlaceException& e) {
            EXPECT_EQ(std::string(e.GetMessage().CStr()), "Can't read modifier chunk");
        }
    }
    // A refused chunk leaves the modifier as it was.
    EXPECT_EQ(wrap.GetSegmentSplitX(), 3);
    EXPECT_EQ(wrap.GetPoints().size(), 6u);
}

TEST_F(WrapModifierTest, WrapperJoinsOnlyOnceThePatchGridExists)
{
    CWrapperCreators creators;
    CRefPtr<CPlaceAnimObject> pMeshWrapper(new CRecordingWrapper());
    m_pMesh->SetAnimObject(pMeshWrapper.Get());
    CPlaceMeshWrapModifier wrap(m_pMesh);
    wrap.SetSegmentsX(2);
    // With one count set there are no control points yet, and the call leaves the modifier without
    // a wrapper.
    wrap.SetAnimObject();
    EXPECT_EQ(wrap.GetAnimObject(), nullptr);
    wrap.SetSegmentsY(2);
    wrap.SetAnimObject();
    // Once the second count has built the points, the same call makes a wrapper, adds it as the
    // mesh wrapper's child and sends that wrapper a single message.
    ASSERT_NE(wrap.GetAnimObject(), nullptr);
    EXPECT_EQ(Recorder(pMeshWrapper)->m_children, std::vector<CPlaceAnimObject*>{wrap.GetAnimObject().Get()});
    EXPECT_EQ(Recorder(pMeshWrapper)->m_messages, std::vector<int>{19});
    // The mesh belongs to the fixture, so the link to this test's wrapper is taken off before the
    // locals go.
    m_pMesh->SetAnimObject(nullptr);
}

}  // namespace
