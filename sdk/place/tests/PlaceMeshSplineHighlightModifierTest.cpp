/*
 * Checks a mesh modifier that lays a thin band of triangles along a mesh object's mask spline and
 * fades it through vertex alpha. The modifier builds the band in its constructor and again in some
 * setters, or takes it as stored from a chunk; Apply then copies it into the owning mesh. Because
 * building happens that early, the tests set the mask, the flip flag and the frame before creating
 * the modifier or handing it the sprite. Positions lie in the mesh's unit square, so expected
 * areas and texture coordinates can be worked out by hand from the mask's end points.
 */
#include "engine/core/Exception.h"
#include "engine/reflection/Registrar.h"
#include "engine/scene/SceneAttributes.h"
#include "sdk/place/modifiers/PlaceMeshSplineHighlightModifier.h"
#include "sdk/place/tests/MeshModifierFixture.h"
#include "sdk/place/tests/PlaceTestPlace.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using namespace PlaceSDK;
using Engine::CString;
using Engine::Geometry::CSpline;
using Engine::Geometry::CVector3;
using Engine::Reflection::CType;
using PlaceTests::CTestPlace;
using PlaceTests::FindType;
using TestSupport::CByteWriter;
using TestSupport::ErrorOf;

// Absolute, in unit square coordinates, where the whole mesh is 1 wide; also used for areas and
// texture coordinates.
constexpr float kTolerance = 1e-4f;


// Twice the signed area of triangle k of the band.
float TriangleArea(const CPlaceMeshSplineHighlightModifier& band, size_t k)
{
    const auto& v = band.GetBandVertices();
    const auto& i = band.GetBandIndices();
    // A triangle takes three entries in a row from the index list: triangle 2 uses entries 6, 7
    // and 8.
    const CPlaceMeshVertex& a = v[i[3 * k]];
    const CPlaceMeshVertex& b = v[i[3 * k + 1]];
    const CPlaceMeshVertex& c = v[i[3 * k + 2]];
    // The cross product of two edges is twice the signed area; fabs and the half turn it into the
    // plain area, so the winding of the corners does not matter. Corners (0,0), (1,0), (0,1) give
    // 0.5.
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
}

// Both arguments count triangles, not index entries. The triangles of the parts follow each other,
// so a part's first triangle is the sum of the counts before it.
float AreaOfTriangles(const CPlaceMeshSplineHighlightModifier& band, size_t nFirst, size_t nCount)
{
    float fArea = 0.0f;
    for (size_t k = nFirst; k < nFirst + nCount; ++k)
        fArea += TriangleArea(band, k);
    return fArea;
}

// A 100 x 100 frame of three parts: the left half, the upper right quarter stored rotated, the lower right quarter.
struct CThreePartSprite {
    CThreePartSprite() : data(&file)
    {
        // Texture coordinates are page pixels divided by these sizes: 50 pixels are 50/256 in u
        // but 50/128 in v. The unequal sides make swapped axes show up in the checks.
        page.m_Width = 256;
        page.m_Height = 128;
        data.m_Frames.emplace_back(&data);
        SprSDK::CSprFrame& frame = *data.m_Frames.begin();
        frame.m_Width = 100;
        frame.m_Height = 100;
        // x and y place the part in the frame; the other four numbers are its rectangle on the
        // page.
        struct SPart {
            int32_t x, y, left, top, right, bottom;
            bool bRotated;
        };
        // The rotated part is 50 x 50 on the page, so turning it does not change the area it
        // covers in the frame: x from 50 to 100, y from 0 to 50.
        const SPart parts[] = {{0, 0, 0, 0, 50, 100, false}, {50, 0, 100, 0, 150, 50, true},
                               {50, 50, 150, 0, 200, 50, false}};
        for (const SPart& p : parts) {
            frame.m_Parts.emplace_back();
            SprSDK::CSprFramePart& part = frame.m_Parts.back();
            // The parts point at this object's own page, so a sprite reference must not be
            // followed once the struct is gone.
            part.m_pImage = &page;
            part.m_OffsetX = p.x;
            part.m_OffsetY = p.y;
            part.m_Left = p.left;
            part.m_Top = p.top;
            part.m_Right = p.right;
            part.m_Bottom = p.bottom;
            part.m_bRotated = p.bRotated;
        }
    }
    // Declared before data, whose constructor takes its address: members are built in this order
    // and destroyed in reverse.
    SprSDK::CSprFile file;
    AnimSDK::CAnimBitmap page;
    SprSDK::CAnimSpriteData data;
};

class SplineHighlightTest : public ::testing::Test {
protected:
    // The mesh is added through m_place, which therefore has to be declared, and so constructed,
    // ahead of m_pMesh.
    SplineHighlightTest() : m_pMesh(m_place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH, "glow"))
    {
        PlaceTests::ReadSpriteList(m_place.Document());
        // Equal sides, so a length in x and the same length in y are the same share of the mesh.
        m_pMesh->GetTransform().size = CVector3{100.0f, 100.0f, 0.0f};
    }

    CTestPlace m_place;
    CPlaceMeshObject* m_pMesh;
};

TEST_F(SplineHighlightTest, StraightBandOfTenPiecesInOnePart)
{
    // The mask is 0.8 long, so ten pieces are 0.08 each. The last argument says whether the spline
    // is closed.
    PlaceTests::SetStraightMask(*m_pMesh, {{0.1f, 0.5f, 0.0f}, {0.9f, 0.5f, 0.0f}}, false);
    CPlaceMeshSplineHighlightModifier highlight(m_pMesh);
    // Without a sprite there is still one part, and it takes the whole band.
    ASSERT_EQ(highlight.GetPartTriangleCounts().size(), 1u);
    const size_t nTriangles = static_cast<size_t>(highlight.GetPartTriangleCounts()[0]);
    EXPECT_EQ(nTriangles * 3, highlight.GetBandIndices().size());
    // 0.8 x 0.04 = 0.032. Overlapping pieces would add up to more and gaps to less.
    EXPECT_NEAR(AreaOfTriangles(highlight, 0, nTriangles), 0.8f * 0.04f, kTolerance);
    const auto& vertices = highlight.GetBandVertices();
    ASSERT_FALSE(vertices.empty());
    // Parameters run parallel to the vertices: entry k is the position along the spline, from 0 to
    // 1, that belongs to vertex k.
    ASSERT_EQ(highlight.GetBandParameters().size(), vertices.size());
    for (size_t k = 0; k < vertices.size(); ++k) {
        SCOPED_TRACE(k);
        const CPlaceMeshVertex& v = vertices[k];
        // Every corner lies on a piece's end, 0.08 apart, and on an edge of the band 0.04 high.
        const float fPiece = (v.x - 0.1f) / 0.08f;
        // A corner at x = 0.34 gives 3. Dividing by 0.08 magnifies an error in x 12.5 times, hence
        // the wider tolerance.
        EXPECT_NEAR(fPiece, std::round(fPiece), 1e-2f);
        EXPECT_NEAR(std::fabs(v.y - 0.5f), 0.02f, kTolerance);
        // Exactly zero rather than near it, since without a sprite there is no page to map onto.
        EXPECT_EQ(v.u, 0.0f);
        EXPECT_EQ(v.v, 0.0f);
        // The nearest-point search narrows its samples only so far.
        EXPECT_NEAR(highlight.GetBandParameters()[k], (v.x - 0.1f) / 0.8f, 2e-2f);
    }
    const auto [itFirst, itLast] =
        std::minmax_element(highlight.GetBandParameters().begin(), highlight.GetBandParameters().end());
    // The ends are compared exactly: the first corners must get 0 and the last ones 1, without the
    // slack allowed to the corners between them.
    EXPECT_EQ(*itFirst, 0.0f);
    EXPECT_EQ(*itLast, 1.0f);
    // Each piece covers its own stretch: ten pieces, each 0.08 x 0.04.
    float fPieceArea = 0.0f;
    for (size_t k = 0; k < nTriangles; ++k) {
        const auto& i = highlight.GetBandIndices();
        // The centroid lies strictly inside its piece, while corners at x = 0.18 belong to two
        // pieces. Below 0.1 + 0.08 = 0.18 it therefore picks out the triangles of the first piece
        // alone.
        const float cx = (vertices[i[3 * k]].x + vertices[i[3 * k + 1]].x + vertices[i[3 * k + 2]].x) / 3.0f;
        if (cx < 0.18f)
            fPieceArea += TriangleArea(highlight, k);
    }
    EXPECT_NEAR(fPieceArea, 0.08f * 0.04f, kTolerance);

    // The band goes into the owner as one untextured part.
    highlight.Apply(0.0, 0.0);
    // Apply passes the band on unchanged in size and order, so the counts and indices of the mesh
    // can be compared directly with those of the modifier.
    ASSERT_EQ(m_pMesh->GetParts().size(), 1u);
    EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, static_cast<int32_t>(nTriangles));
    EXPECT_EQ(m_pMesh->GetParts()[0].pTexture, nullptr);
    EXPECT_EQ(m_pMesh->GetGeometry().vertices.size(), vertices.size());
    EXPECT_EQ(m_pMesh->GetGeometry().indices, highlight.GetBandIndices());
}

TEST_F(SplineHighlightTest, EachFramePartGetsTheBandInsideItWithItsTexture)
{
    CThreePartSprite sprite;
    CPlaceSpriteRef* pWalk = PlaceTests::WalkReference(m_place.Document());
    // The document's sprite reference is pointed at the local sprite, so it has to be cleared
    // again before the sprite goes out of scope.
    pWalk->m_pSprite = &sprite.data;
    // The band crosses from the left half into the rotated upper right quarter inside its fifth piece.
    PlaceTests::SetStraightMask(*m_pMesh, {{0.14f, 0.3f, 0.0f}, {0.94f, 0.3f, 0.0f}}, false);
    // Built here without a sprite first; SetSprite then rebuilds the band against the three parts.
    CPlaceMeshSplineHighlightModifier highlight(m_pMesh);
    highlight.SetSprite(pWalk);
    const auto& counts = highlight.GetPartTriangleCounts();
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_GT(counts[0], 0);
    EXPECT_GT(counts[1], 0);
    // The band spans y from 0.28 to 0.32 and the lower right part begins at y = 0.5. An untouched
    // part keeps its entry with a count of zero, so counts and frame parts share their positions.
    EXPECT_EQ(counts[2], 0);
    // The seam at x = 0.5 divides the band: 0.5 - 0.14 = 0.36 of its length lies to the left and
    // 0.94 - 0.5 = 0.44 to the right.
    EXPECT_NEAR(AreaOfTriangles(highlight, 0, counts[0]), 0.36f * 0.04f, kTolerance);
    EXPECT_NEAR(AreaOfTriangles(highlight, counts[0], counts[1]), 0.44f * 0.04f, kTolerance);

    const auto& vertices = highlight.GetBandVertices();
    const auto& indices = highlight.GetBandIndices();
    bool bSplitLeft = false;
    bool bSplitRight = false;
    // Walks index entries rather than vertices, because the index ranges are what tells the parts
    // apart: the first counts[0] x 3 entries are the left part's, the rest the rotated part's.
    for (size_t n = 0; n < static_cast<size_t>(counts[0] + counts[1]) * 3; ++n) {
        const CPlaceMeshVertex& v = vertices[indices[n]];
        const bool bLeft = n < static_cast<size_t>(counts[0]) * 3;
        SCOPED_TRACE(bLeft ? "left part" : "rotated part");
        if (bLeft) {
            EXPECT_LE(v.x, 0.5f + kTolerance);
            // The left part fills half the frame with 50 page pixels: x = 0.25 lands on pixel 25,
            // so u is 25/256.
            EXPECT_NEAR(v.u, v.x / 0.5f * (50.0f / 256.0f), kTolerance);
            EXPECT_NEAR(v.v, v.y * (100.0f / 128.0f), kTolerance);
            // Records that some corner of this part sits on the seam. The fifth piece, from 0.46
            // to 0.54, must be cut there, not handed whole to one side.
            bSplitLeft |= std::fabs(v.x - 0.5f) < kTolerance;
        } else {
            EXPECT_GE(v.x, 0.5f - kTolerance);
            // Stored turned: u follows y and v follows x.
            EXPECT_NEAR(v.u, 100.0f / 256.0f + v.y / 0.5f * (50.0f / 256.0f), kTolerance);
            // x = 0.75 is halfway across the part and gives 25/128. The part starts at pixel row 0
            // of the page, so nothing is added, unlike the 100/256 in u.
            EXPECT_NEAR(v.v, (v.x - 0.5f) / 0.5f * (50.0f / 128.0f), kTolerance);
            bSplitRight |= std::fabs(v.x - 0.5f) < kTolerance;
        }
    }
    EXPECT_TRUE(bSplitLeft);
    EXPECT_TRUE(bSplitRight);

    highlight.Apply(0.0, 0.0);
    ASSERT_EQ(m_pMesh->GetParts().size(), 3u);
    // The part without triangles also gets its entry and texture in the mesh, which keeps the
    // mesh's part list in step with the frame's.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_pMesh->GetParts()[i].nTriangles, counts[i]);
        EXPECT_EQ(m_pMesh->GetParts()[i].pTexture, &sprite.page);
    }
    // The band uses every part, so the whole-frame check passes over its sprite.
    PlaceTests::CRecordingSink sink;
    highlight.VisitMarkedSprites(sink);
    EXPECT_TRUE(sink.m_messages.empty());
    pWalk->m_pSprite = nullptr;
}

TEST_F(SplineHighlightTest, MirrorInXMirrorsTheBandAndKeepsTheParameters)
{
    PlaceTests::SetStraightMask(*m_pMesh, {{0.1f, 0.3f, 0.0f}, {0.5f, 0.8f, 0.0f}, {0.9f, 0.6f, 0.0f}}, false);
    CPlaceMeshSplineHighlightModifier plain(m_pMesh);
    // Copies, not references, so that the plain band is kept as a fixed thing to compare with.
    const std::vector<CPlaceMeshVertex> plainVertices = plain.GetBandVertices();
    const std::vector<float> plainParameters = plain.GetBandParameters();
    m_pMesh->SetFlag(CPlaceObject::FLAG_FLIP_X, true);
    // A new modifier is needed to see the flag, since the band is built at construction.
    CPlaceMeshSplineHighlightModifier mirrored(m_pMesh);
    ASSERT_EQ(mirrored.GetBandVertices().size(), plainVertices.size());
    for (size_t k = 0; k < plainVertices.size(); ++k) {
        const CPlaceMeshVertex& v = mirrored.GetBandVertices()[k];
        size_t nBest = 0;
        float fBest = std::numeric_limits<float>::max();
        // Mirroring may list the corners in another order, so each one is matched to the nearest
        // plain corner after turning its x back: x = 0.9 looks for a partner at 0.1.
        for (size_t n = 0; n < plainVertices.size(); ++n) {
            const float d = std::hypot(plainVertices[n].x - (1.0f - v.x), plainVertices[n].y - v.y);
            if (d < fBest) {
                fBest = d;
                nBest = n;
            }
        }
        EXPECT_LT(fBest, kTolerance) << k;
        // The parameter belongs to the place on the spline, not on the screen: the start keeps 0
        // although it now lies on the right.
        EXPECT_NEAR(mirrored.GetBandParameters()[k], plainParameters[nBest], 1e-3f) << k;
    }
}

// A highlight chunk: sprite key, Length, Offset, Width, Segments, the flags (a byte before version 259), the part
// triangle counts, the vertices with their parameters and the indices.
CByteWriter HighlightChunk(uint32_t nVersion, const std::vector<int32_t>& counts, const std::vector<float>& parameters,
                           const std::vector<uint16_t>& indices, uint32_t nId = 0x2CF5)
{
    CByteWriter w;
    // The third word is the chunk's size, left at 0 here; the fourth is the sprite key, 0 for no
    // sprite.
    w.U32(nId).U32(nVersion).U32(0).U32(0).F32(0.5f).F32(0.25f).F32(0.03f).I32(10);
    // Value 1 reads back as NormalizeSpline on and BothDirections off.
    if (nVersion >= 259)
        w.U32(1);
    else
        w.U8(0);
    w.U32(static_cast<uint32_t>(counts.size()));
    for (int32_t n : counts)
        w.I32(n);
    w.U32(static_cast<uint32_t>(parameters.size()));
    // x is the vertex's own number, so a test can tell that vertex 2 came back as vertex 2. A
    // vertex takes 28 bytes including its parameter.
    for (size_t k = 0; k < parameters.size(); ++k)
        w.F32(static_cast<float>(k)).F32(0.5f).F32(0.0f).U32(0x12345678u).F32(0.25f).F32(0.75f).F32(parameters[k]);
    w.U32(static_cast<uint32_t>(indices.size()));
    for (uint16_t n : indices)
        w.U16(n);
    return w;
}

TEST_F(SplineHighlightTest, AlphaFollowsTheFadeWindow)
{
    struct SCase {
        const char* pName;
        bool bClosed;
        bool bBoth;
        float fOffset;
        float fLength;
        std::vector<float> parameters;
        std::vector<uint32_t> alphas;
    };
    // The window starts at the offset and is as long as the length, here 0.25 to 0.75. A bump
    // peaks in its middle; a ramp climbs across it and stays at 255, so 0.5 gives 127.5, cut to
    // 127. In the closed case the window runs from 0.9 to 1.1, and 0.05 counts as 1.05. That is
    // half of the half-length from the peak, and 1 - 0.5 x 0.5 = 0.75 gives 191.
    const SCase cases[] = {
        {"bump", false, true, 0.25f, 0.5f, {0.2f, 0.25f, 0.5f, 0.75f, 0.8f}, {0, 0, 255, 0, 0}},
        {"ramp", false, false, 0.25f, 0.5f, {0.2f, 0.5f, 0.75f, 0.8f}, {0, 127, 255, 255}},
        {"closed wraps", true, true, 0.9f, 0.2f, {0.05f, 0.5f}, {191, 0}},
        {"empty ramp is a step", false, false, 0.25f, 0.0f, {0.2f, 0.25f, 0.9f}, {0, 255, 255}},
        {"empty bump", false, true, 0.25f, 0.0f, {0.2f, 0.25f, 0.9f}, {0, 0, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        // The points hardly matter here, as the chunk replaces the band; the mask is set for its
        // closed flag.
        PlaceTests::SetStraightMask(*m_pMesh, {{0.1f, 0.5f, 0.0f}, {0.9f, 0.5f, 0.0f}, {0.5f, 0.9f, 0.0f}}, c.bClosed);
        CPlaceMeshSplineHighlightModifier highlight(m_pMesh);
        // The chunk supplies hand-picked parameters with no triangles at all. It must be read
        // before the setters below, because it carries its own offset, length and direction flag
        // and would overwrite theirs.
        PlaceTests::ReadModifier(highlight, HighlightChunk(259, {0}, c.parameters, {}));
        highlight.SetBothDirections(c.bBoth);
        highlight.SetOffset(c.fOffset);
        highlight.SetLength(c.fLength);
        highlight.Apply(0.0, 0.0);
        ASSERT_EQ(m_pMesh->GetGeometry().vertices.size(), c.alphas.size());
        for (size_t k = 0; k < c.alphas.size(); ++k) {
            // Alpha sits in the top byte over plain white; the colour stored in the chunk does not
            // come through.
            EXPECT_EQ(m_pMesh->GetGeometry().vertices[k].nColor, (c.alphas[k] << 24) | 0x00FFFFFFu) << k;
            EXPECT_EQ(m_pMesh->GetGeometry().vertices[k].u, 0.25f);
        }
    }
}

TEST_F(SplineHighlightTest, NothingToBuildOrTooMuchLeavesAnEmptyBand)
{
    CPlaceMeshSplineHighlightModifier unmasked(m_pMesh);
    EXPECT_TRUE(unmasked.GetBandVertices().empty());
    // Leftovers that Apply has to clear away: afterwards the mesh must hold one part without
    // triangles, not its earlier four.
    m_pMesh->GetGeometry().ResizeVertices(3);
    m_pMesh->GetParts().resize(4);
    unmasked.Apply(0.0, 0.0);
    ASSERT_EQ(m_pMesh->GetParts().size(), 1u);
    EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, 0);
    EXPECT_TRUE(m_pMesh->GetGeometry().vertices.empty());

    PlaceTests::SetStraightMask(*m_pMesh, {{0.1f, 0.5f, 0.0f}, {0.9f, 0.5f, 0.0f}}, false);
    CPlaceMeshSplineHighlightModifier highlight(m_pMesh);
    ASSERT_FALSE(highlight.GetBandVertices().empty());
    // Zero pieces must also drop the band built a moment ago, parameters included, so that the
    // parallel lists stay equal in length.
    highlight.SetSegments(0);
    EXPECT_TRUE(highlight.GetBandVertices().empty());
    EXPECT_TRUE(highlight.GetBandIndices().empty());
    EXPECT_TRUE(highlight.GetBandParameters().empty());

    // More pieces than 16-bit indices can reach: the band stays empty instead of wrapping its indices.
    highlight.SetSegments(17000);
    // At four corners a piece, 17,000 pieces need 68,000 vertices, while 16-bit indices can number
    // 65,536.
    EXPECT_TRUE(highlight.GetBandVertices().empty());
    EXPECT_TRUE(highlight.GetBandIndices().empty());
    // The list keeps its one entry at zero; it does not become empty, since the part itself still
    // exists.
    EXPECT_EQ(highlight.GetPartTriangleCounts(), std::vector<int32_t>{0});
}

// A first frame of no width or height put infinite corners into the tessellator, which crashed on them.
TEST_F(SplineHighlightTest, AFrameOfNoSizeGivesItsPartsNoBand)
{
    PlaceTests::SetStraightMask(*m_pMesh, {{0.14f, 0.3f, 0.0f}, {0.94f, 0.3f, 0.0f}}, false);
    for (const auto& [nWidth, nHeight] : {std::pair{0, 100}, std::pair{100, 0}, std::pair{0, 0}}) {
        CThreePartSprite sprite;
        // The size has to be set before SetSprite, which builds from the frame at once.
        sprite.data.m_Frames.begin()->m_Width = nWidth;
        sprite.data.m_Frames.begin()->m_Height = nHeight;
        CPlaceSpriteRef* pWalk = PlaceTests::WalkReference(m_place.Document());
        pWalk->m_pSprite = &sprite.data;
        CPlaceMeshSplineHighlightModifier highlight(m_pMesh);
        highlight.SetSprite(pWalk);
        // One zero for each of the three frame parts.
        EXPECT_EQ(highlight.GetPartTriangleCounts(), std::vector<int32_t>(3, 0));
        EXPECT_TRUE(highlight.GetBandIndices().empty());
        highlight.Apply(0.0, 0.0);
        EXPECT_EQ(m_pMesh->GetParts().size(), 3u);
        EXPECT_TRUE(m_pMesh->GetGeometry().indices.empty());
        // The sprite dies at the end of this round, while the reference lives on in the document.
        pWalk->m_pSprite = nullptr;
    }
}

// With no width the band is empty in every piece, so the vertex limit never stopped a file's piece count: two
// thousand million pieces kept the loader busy for most of an hour.
TEST_F(SplineHighlightTest, PieceCountsBeyondWhatIndicesCanHoldBuildNothing)
{
    PlaceTests::SetStraightMask(*m_pMesh, {{0.1f, 0.5f, 0.0f}, {0.9f, 0.5f, 0.0f}}, false);
    CPlaceMeshSplineHighlightModifier highlight(m_pMesh);
    // The width goes to zero first, so that the huge count meets a band that yields no vertices to
    // count.
    highlight.SetWidth(0.0f);
    highlight.SetSegments(std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(highlight.GetBandVertices().empty());
    // The same count with a width: still nothing, where a count whose band fits builds it.
    highlight.SetWidth(0.02f);
    EXPECT_TRUE(highlight.GetBandVertices().empty());
    // 4,000 pieces at four corners each are 16,000 vertices, well inside the 16-bit range.
    highlight.SetSegments(4000);
    EXPECT_FALSE(highlight.GetBandVertices().empty());
}

TEST_F(SplineHighlightTest, OnlySpriteSegmentsAndChangedWidthRebuild)
{
    PlaceTests::SetStraightMask(*m_pMesh, {{0.1f, 0.5f, 0.0f}, {0.9f, 0.5f, 0.0f}}, false);
    CPlaceMeshSplineHighlightModifier highlight(m_pMesh);
    const std::vector<CPlaceMeshVertex> before = highlight.GetBandVertices();
    // Compares positions exactly; a rebuild would take up the moved spline and change them. The
    // sizes are compared first because std::equal reads as many entries from the second list as
    // the first one has.
    auto same = [&] {
        const auto& now = highlight.GetBandVertices();
        return now.size() == before.size() && std::equal(now.begin(), now.end(), before.begin(), [](auto& a, auto& b) {
                   return a.x == b.x && a.y == b.y;
               });
    };
    // The spline moves without telling the modifier.
    PlaceTests::SetStraightMask(*m_pMesh, {{0.1f, 0.2f, 0.0f}, {0.9f, 0.2f, 0.0f}}, false);
    // Equal to the width the band already has, so setting it changes nothing.
    highlight.SetWidth(0.02f);
    highlight.SetOffset(0.3f);
    highlight.SetLength(0.1f);
    highlight.SetBothDirections(false);
    highlight.SetNormalizeSpline(false);
    EXPECT_TRUE(same());
    // A width that is not a number leaves an empty band rather than handing NaN to the tessellator.
    highlight.SetWidth(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(same());
    EXPECT_TRUE(highlight.GetBandVertices().empty());
    // After the NaN this same value counts as a change, and the rebuild finally picks up the
    // spline at y = 0.2.
    highlight.SetWidth(0.02f);
    EXPECT_FALSE(same());
    // Corners lie 0.02 above or below the spline, so 0.03 accepts either edge but not the old band
    // at 0.5.
    EXPECT_NEAR(highlight.GetBandVertices()[0].y, 0.2f, 0.03f);
}

TEST_F(SplineHighlightTest, ChunkVersionsAndRefusals)
{
    PlaceTests::SetStraightMask(*m_pMesh, {{0.1f, 0.5f, 0.0f}, {0.9f, 0.5f, 0.0f}}, false);
    CPlaceMeshSplineHighlightModifier highlight(m_pMesh);
    const std::vector<CPlaceMeshVertex> built = highlight.GetBandVertices();
    // Version 258: NormalizeSpline from one byte, BothDirections as it was; the stored band is taken as it is.
    PlaceTests::ReadModifier(highlight, HighlightChunk(258, {1}, {0.1f, 0.2f, 0.3f}, {0, 1, 2}));
    EXPECT_FALSE(highlight.GetNormalizeSpline());
    // The chunk of this version has no value for it, so the setting from before the read stands.
    EXPECT_TRUE(highlight.GetBothDirections());
    EXPECT_EQ(highlight.GetLength(), 0.5f);
    EXPECT_EQ(highlight.GetOffset(), 0.25f);
    EXPECT_EQ(highlight.GetWidth(), 0.03f);
    EXPECT_EQ(highlight.GetSegments(), 10);
    EXPECT_EQ(highlight.GetPartTriangleCounts(), std::vector<int32_t>{1});
    ASSERT_EQ(highlight.GetBandVertices().size(), 3u);
    // The mask only spans 0.1 to 0.9, so an x of 2 can come from the chunk alone: reading did not
    // rebuild the band.
    EXPECT_EQ(highlight.GetBandVertices()[2].x, 2.0f);
    EXPECT_EQ(highlight.GetBandParameters()[1], 0.2f);
    EXPECT_EQ(highlight.GetBandIndices(), (std::vector<uint16_t>{0, 1, 2}));

    // Version 259 writes back to the same bytes.
    PlaceTests::ReadModifier(highlight, HighlightChunk(259, {1, 0}, {0.1f, 0.2f, 0.3f}, {2, 1, 0}));
    EXPECT_TRUE(highlight.GetNormalizeSpline());
    EXPECT_FALSE(highlight.GetBothDirections());
    std::vector<uint8_t> expected = HighlightChunk(259, {1, 0}, {0.1f, 0.2f, 0.3f}, {2, 1, 0}).Data();
    // The size field starts at byte 8 and counts what follows the first 12 bytes. This chunk has
    // 146 bytes, so the field is 134 and fits into its low byte; a chunk over 267 bytes would need
    // more than this one byte set.
    expected[8] = static_cast<uint8_t>(expected.size() - 12);
    EXPECT_EQ(PlaceTests::WrittenBytes([&](CArchive& ar) { highlight.Serialize(ar, PlaceTests::kPlaceVersion); }),
              expected);

    struct SRefusal {
        const char* pName;
        CByteWriter bytes;
    };
    // Each entry breaks one rule. Counts of {1, 1} need six indices where three are given. {2, -1}
    // adds up to 1 and matches the three indices, so a check of the sum alone would let it
    // through. In the last, 0x40000000 counts of 4 bytes come to 2^32, which wraps to 0 in 32
    // bits.
    const SRefusal refusals[] = {
        {"wrong id", HighlightChunk(259, {1}, {0.1f, 0.2f, 0.3f}, {0, 1, 2}, 0x29F4)},
        {"index past the band", HighlightChunk(259, {1}, {0.1f, 0.2f, 0.3f}, {0, 1, 3})},
        {"more triangles than indices", HighlightChunk(259, {1, 1}, {0.1f, 0.2f, 0.3f}, {0, 1, 2})},
        {"negative triangle count", HighlightChunk(259, {2, -1}, {0.1f, 0.2f, 0.3f}, {0, 1, 2})},
        {"count beyond the chunk", CByteWriter().U32(0x2CF5).U32(259).U32(0).U32(0).F32(0.5f).F32(0.25f).F32(0.03f)
                                       .I32(10).U32(1).U32(0x40000000u)},
    };
    for (const SRefusal& r : refusals) {
        SCOPED_TRACE(r.pName);
        EXPECT_EQ(ErrorOf([&] { PlaceTests::ReadModifier(highlight, r.bytes); }), "Can't read modifier chunk");
        // The indices of the last good read are still there, so a refused chunk does not replace
        // them, and the next round starts from the same state.
        EXPECT_EQ(highlight.GetBandIndices(), (std::vector<uint16_t>{2, 1, 0}));
    }
}

TEST(SplineHighlightRegistrationTest, PropertiesAndItems)
{
    CType* pType = FindType("PlaceSDK::CPlaceMeshSplineHighlightModifier");
    ASSERT_NE(pType, nullptr);
    auto* pDisplay = pType->FindAttribute<Engine::Reflection::CDisplayNameAttribute>();
    ASSERT_NE(pDisplay, nullptr);
    EXPECT_EQ(pDisplay->GetDisplayName(), CString("Spline Highlight Modifier"));
    EXPECT_EQ(pType->GetBases(), std::vector<CType*>{FindType("PlaceSDK::CPlaceBaseMeshModifier")});
    using Engine::Reflection::DescriptorOf;
    struct SRow {
        const char* pName;
        CType* pValueType;
        bool bScaled;
    };
    // The rows stand in the order of registration, since properties are compared by position.
    const SRow rows[] = {{"Sprite", DescriptorOf<CPlaceSpriteRef*>(), false}, {"Segments", DescriptorOf<int32_t>(), false},
                         {"Offset", DescriptorOf<float>(), true},             {"Length", DescriptorOf<float>(), true},
                         {"Width", DescriptorOf<float>(), true},              {"NormalizeSpline", DescriptorOf<bool>(), false},
                         {"BothDirections", DescriptorOf<bool>(), false}};
    const auto& properties = pType->GetProperties();
    // Stops here on a different number of properties, because the loop indexes both lists
    // together.
    ASSERT_EQ(properties.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].pName);
        EXPECT_EQ(properties[i]->GetName(), CString(rows[i].pName));
        EXPECT_EQ(properties[i]->GetValueType(), rows[i].pValueType);
        const auto& items = properties[i]->GetAttributes();
        // A scaled property carries the display scale as a second attribute, after the editable
        // mark that all rows share.
        ASSERT_EQ(items.size(), rows[i].bScaled ? 2u : 1u);
        EXPECT_EQ(items[0]->GetType(), CPlacePropGridEditable::GetStaticType());
        if (rows[i].bScaled) {
            EXPECT_EQ(static_cast<CPlacePropDisplayScale*>(items[1])->GetScale(), 100.0f);
        }
    }
}

TEST(SplineHighlightPlaceTest, RoundTripsThroughAPlaceByTypeName)
{
    Engine::CRefPtr<CPlaceFile> pSource = PlaceTests::PlaceWithMesh("mesh");
    auto* pMesh = Engine::DynamicCast<CPlaceMeshObject>(&pSource->FindObject("mesh")->GetObject());
    pMesh->GetTransform().size = CVector3{100.0f, 100.0f, 0.0f};
    PlaceTests::SetStraightMask(*pMesh, {{0.1f, 0.5f, 0.0f}, {0.9f, 0.5f, 0.0f}}, false);
    // Created after the mask, so it already holds a filled band that can be written and compared.
    auto* pHighlight = new CPlaceMeshSplineHighlightModifier(pMesh);
    // Off is not the default, so finding it off after loading shows that the value was stored.
    pHighlight->SetBothDirections(false);
    pHighlight->SetOffset(0.4f);
    pMesh->GetModifiers() = {pHighlight};

    Engine::CRefPtr<CPlaceFile> pRead =
        PlaceTests::LoadPlace(TestSupport::WritePlaceBytes(pSource->GetDocument(), *pSource->GetScene()));
    auto* pReadMesh = Engine::DynamicCast<CPlaceMeshObject>(&pRead->FindObject("mesh")->GetObject());
    ASSERT_NE(pReadMesh, nullptr);
    ASSERT_EQ(pReadMesh->GetModifiers().size(), 1u);
    auto* pReadHighlight = Engine::DynamicCast<CPlaceMeshSplineHighlightModifier>(pReadMesh->GetModifiers()[0]);
    ASSERT_NE(pReadHighlight, nullptr);
    // The loaded modifier must belong to the loaded mesh, not to the source mesh that is still
    // alive beside it.
    EXPECT_EQ(pReadHighlight->GetMeshObject(), pReadMesh);
    EXPECT_FALSE(pReadHighlight->GetBothDirections());
    EXPECT_EQ(pReadHighlight->GetOffset(), 0.4f);
    // The source place is kept until here because its modifier provides the expected lists, which
    // are compared without tolerance.
    EXPECT_EQ(pReadHighlight->GetBandIndices(), pHighlight->GetBandIndices());
    EXPECT_EQ(pReadHighlight->GetBandParameters(), pHighlight->GetBandParameters());
    EXPECT_EQ(pReadHighlight->GetPartTriangleCounts(), pHighlight->GetPartTriangleCounts());
}

}  // namespace
