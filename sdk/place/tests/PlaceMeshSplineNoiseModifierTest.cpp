/*
 * Checks a mesh modifier that fills a closed mask outline with a triangle mesh and moves its
 * vertices by noise. Unlike a modifier that builds when constructed, it builds its rest mesh on
 * the first Apply and again after a Reset or a call that drops the mesh; later Apply calls write
 * moved copies into the owning mesh. The outline can therefore be changed until Apply runs, and a
 * failed build stays failed until Reset. Build errors gather in the place's error text instead of
 * being thrown, whereas bad chunks and outlines beyond the tessellator's limits do end in
 * exceptions.
 */
#include "sdk/place/modifiers/PlaceMeshSplineNoiseModifier.h"

#include "sdk/place/modifiers/MeshRefinement.h"

#include "engine/core/Archive.h"
#include "engine/core/FileManager.h"
#include "engine/core/PlaceException.h"
#include "engine/core/Spline.h"
#include "engine/reflection/Registrar.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceSpriteFiles.h"
#include "sdk/place/tests/MeshModifierFixture.h"
#include "sdk/place/tests/PlaceTestPlace.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/Outlines.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace PlaceSDK;
using Engine::CString;
using PlaceTests::CRecordingSink;
using PlaceTests::CTestPlace;
using PlaceTests::ReadBytes;
using PlaceTests::WrittenBytes;
using TestSupport::CByteWriter;
using TestSupport::ErrorOf;

// Straight segments through the points, closed.
void SetOutline(CPlaceMeshObject& mesh, const std::vector<std::pair<float, float>>& points)
{
    Engine::Geometry::CSpline& mask = mesh.EnsureMask();
    // Old keys go first, so a test can call this again on the same mesh and get only the new
    // outline, with no bent handles left over.
    mask.GetKeys().clear();
    for (const auto& p : points) {
        Engine::Geometry::CSpline::CKeyPoint key;
        key.position = Engine::Geometry::CVector3(p.first, p.second, 0.0f);
        // Both handles sit on the key itself, which makes the segments straight.
        key.inHandle = key.outHandle = key.position;
        mask.GetKeys().push_back(key);
    }
    mask.SetClosed(true);
}

// Holds a place with one mesh object, 'blob', whose name appears in the expected messages. The
// mesh starts without an outline; each test sets one or reads a chunk.
class SplineNoiseModifierTest : public ::testing::Test {
protected:
    SplineNoiseModifierTest() : m_pMesh(m_place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH, "blob")) {}

    // The member hides the free function of the same name, so the call has to be qualified to
    // reach it.
    void SetOutline(const std::vector<std::pair<float, float>>& points) { ::SetOutline(*m_pMesh, points); }
    // Feeds the bytes to Serialize through a reading archive; a refusal comes out as an exception
    // to the caller.
    void Read(CPlaceMeshSplineNoiseModifier& modifier, const CByteWriter& bytes)
    {
        ReadBytes(bytes.Data(), [&](CArchive& ar) { modifier.Serialize(ar, PlaceTests::kPlaceVersion); });
    }

    CTestPlace m_place;
    CPlaceMeshObject* m_pMesh;
};

// Lies symmetrically about 0.5, so mirroring maps it onto itself and the same bounds hold with and
// without the flip.
const std::vector<std::pair<float, float>> kSquare = {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}};
// Two sides cross in the middle: the two halves of the shape meet at one point, which refinement refuses.
const std::vector<std::pair<float, float>> kFigureEight = {{0.1f, 0.1f}, {0.9f, 0.9f}, {0.9f, 0.1f}, {0.1f, 0.9f}};
// Compared letter for letter in several tests. The four keys and the crossing at (0.5, 0.5) make
// five points, joined into two triangles.
const std::string kFigureEightError = "glmesh2:  Inconsistent counts:  nv = 5, nb = 6, nc = 2, nt = 2, ne = 6";

TEST_F(SplineNoiseModifierTest, TwoPointSplineBuildsNothing)
{
    // Closing a spline of two points runs back along the same line and encloses no area.
    SetOutline({{0.1f, 0.1f}, {0.9f, 0.9f}});
    CPlaceMeshSplineNoiseModifier modifier(m_pMesh);
    modifier.Apply(1.0, 0.1);
    // The mesh still gets its one part, with zero triangles, so callers can look at part 0 even
    // when nothing was built.
    ASSERT_EQ(m_pMesh->GetParts().size(), 1u);
    EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, 0);
    EXPECT_EQ(modifier.GetVertexCount(), 0);
}

TEST_F(SplineNoiseModifierTest, SquareBuildsRestMeshInsideTheUnitSquare)
{
    SetOutline(kSquare);
    for (bool bFlipX : {false, true}) {
        m_pMesh->SetFlag(CPlaceObject::FLAG_FLIP_X, bFlipX);
        CPlaceMeshSplineNoiseModifier modifier(m_pMesh);
        modifier.SetMeshRefinements(1);
        // No strength in either direction, which leaves only the rest mesh to look at.
        modifier.SetStrenghtX(0.0f);
        modifier.SetStrenghtY(0.0f);
        modifier.Apply(0.0, 0.0);
        ASSERT_GT(modifier.GetVertexCount(), 3);
        // A freshly built mesh gives every vertex the full weight of 1.
        EXPECT_EQ(modifier.GetWeights(), std::vector<float>(modifier.GetVertexCount(), 1.0f));
        for (const CPlaceMeshVertex& v : modifier.GetRestVertices()) {
            // The small slack is for rounding; refinement may add points inside the outline or on
            // it, but not outside.
            EXPECT_GE(v.x, 0.1f - 1e-5f);
            EXPECT_LE(v.x, 0.9f + 1e-5f);
            EXPECT_GE(v.y, 0.1f - 1e-5f);
            EXPECT_LE(v.y, 0.9f + 1e-5f);
            // Texture coordinates are the unit square positions themselves, so they must match
            // exactly.
            EXPECT_EQ(v.u, v.x);
            EXPECT_EQ(v.v, v.y);
            EXPECT_EQ(v.nColor, 0xFFFFFFFFu);
        }
        EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, static_cast<int>(modifier.GetRestIndices().size() / 3));
        EXPECT_EQ(m_pMesh->GetGeometry().indices, modifier.GetRestIndices());
    }
}

TEST_F(SplineNoiseModifierTest, FlipInXMirrorsTheOutline)
{
    // A triangle kept to the left of x = 0.3, so that its mirror image from 0.7 to 0.9 cannot
    // overlap it.
    SetOutline({{0.1f, 0.1f}, {0.3f, 0.1f}, {0.3f, 0.9f}});
    CPlaceMeshSplineNoiseModifier plain(m_pMesh);
    plain.Apply(0.0, 0.0);
    m_pMesh->SetFlag(CPlaceObject::FLAG_FLIP_X, true);
    CPlaceMeshSplineNoiseModifier flipped(m_pMesh);
    flipped.Apply(0.0, 0.0);
    ASSERT_GT(flipped.GetVertexCount(), 0);
    for (const CPlaceMeshVertex& v : plain.GetRestVertices())
        EXPECT_LE(v.x, 0.3f + 1e-5f);
    for (const CPlaceMeshVertex& v : flipped.GetRestVertices()) {
        EXPECT_GE(v.x, 0.7f - 1e-5f);
        // u is taken from the position after mirroring: the outline moves to the other side, but
        // the texture does not turn with it.
        EXPECT_EQ(v.u, v.x);
    }
}

TEST_F(SplineNoiseModifierTest, ZeroStrengthLeavesXAloneIn1DAndRestoresItIn3D)
{
    SetOutline(kSquare);
    for (bool b3D : {false, true}) {
        CPlaceMeshSplineNoiseModifier modifier(m_pMesh);
        modifier.SetStrenghtX(0.0f);
        modifier.Set3DNoise(b3D);
        modifier.Apply(0.0, 0.0);
        ASSERT_GT(modifier.GetVertexCount(), 0);
        // Puts a value into the live vertices that no rest vertex has. After the next Apply, 5
        // means that x was not written and the rest value means that it was.
        for (CPlaceMeshVertex& v : m_pMesh->GetGeometry().vertices)
            v.x = 5.0f;
        modifier.Apply(3.7, 0.1);
        const auto& rest = modifier.GetRestVertices();
        bool bMovedY = false;
        for (size_t i = 0; i < rest.size(); ++i) {
            // In 1D a strength of zero skips x altogether; in 3D x is written as the rest position
            // plus nothing.
            EXPECT_EQ(m_pMesh->GetGeometry().vertices[i].x, b3D ? rest[i].x : 5.0f);
            bMovedY |= m_pMesh->GetGeometry().vertices[i].y != rest[i].y;
        }
        // Only the x strength was cleared, so y must still move somewhere. One moved vertex is
        // enough, as noise may be zero at others.
        EXPECT_TRUE(bMovedY);
    }
}

TEST_F(SplineNoiseModifierTest, RebuildKeepsWeightsByIndex)
{
    SetOutline(kSquare);
    CPlaceMeshSplineNoiseModifier modifier(m_pMesh);
    modifier.Apply(0.0, 0.0);
    const int nFirst = modifier.GetVertexCount();
    ASSERT_GT(nFirst, 0);
    // Goes through the interface that GetVertexWeights returns, and must reach the same weights
    // that the modifier's own getter reads.
    modifier.GetVertexWeights()->SetVertexWeight(0, 0.25f);
    // Setting an index past the end does nothing, and reading one gives 0 instead of failing.
    modifier.SetVertexWeight(nFirst + 10, 9.0f);
    EXPECT_EQ(modifier.GetVertexWeight(nFirst + 10), 0.0f);
    modifier.SetMeshRefinements(2);
    // Drops the mesh but not the weights, so the next Apply builds again with the new refinement
    // count.
    modifier.SetVertexWeights(nullptr);
    EXPECT_EQ(modifier.GetVertexCount(), 0);
    modifier.Apply(0.0, 0.0);
    ASSERT_GT(modifier.GetVertexCount(), nFirst);
    // Weights belong to indices, not to places in the mesh: vertex 0 has 0.25 again, and vertices
    // past the old count start at 1.
    EXPECT_EQ(modifier.GetVertexWeight(0), 0.25f);
    EXPECT_EQ(modifier.GetVertexWeight(nFirst), 1.0f);
}

TEST_F(SplineNoiseModifierTest, RangeCheckReportsAStrayHandleOnce)
{
    CPlaceMeshSplineNoiseModifier modifier(m_pMesh);
    // The two values lie on either side of the check's slack: 1.0004 still passes and 1.001 is
    // reported.
    for (auto [fHandleX, nMessages] : {std::pair{1.0004f, 0u}, std::pair{1.001f, 1u}}) {
        SetOutline(kSquare);
        // Both handles of the right-hand side are pushed out, yet one message is expected, so the
        // report is per mesh and not per handle.
        m_pMesh->GetMask()->GetKeys()[1].outHandle.x = fHandleX;
        m_pMesh->GetMask()->GetKeys()[2].inHandle.x = fHandleX;
        CRecordingSink sink;
        modifier.VisitMarkedSprites(sink);
        ASSERT_EQ(sink.m_messages.size(), nMessages) << fHandleX;
        if (nMessages) {
            EXPECT_EQ(sink.m_messages[0], "Mesh modifier spline in mesh object 'blob' is out of range");
        }
    }
    // The range message goes to the sink alone and leaves the place's own error text untouched.
    EXPECT_TRUE(m_place.File().GetErrors().IsEmpty());
}

TEST_F(SplineNoiseModifierTest, FailedBuildIsReportedWhenItHappensAndNotRetriedBeforeReset)
{
    SetOutline(kFigureEight);
    CPlaceMeshSplineNoiseModifier modifier(m_pMesh);
    // The build fails inside this call without an exception; the text lands both in the place's
    // errors and in the modifier.
    modifier.Apply(0.0, 0.0);
    EXPECT_EQ(std::string(m_place.File().GetErrors().CStr()), kFigureEightError);
    EXPECT_EQ(std::string(modifier.GetBuildError().CStr()), kFigureEightError);
    EXPECT_EQ(modifier.GetVertexCount(), 0);
    ASSERT_EQ(m_pMesh->GetParts().size(), 1u);
    EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, 0);

    // A usable outline is not built from until the next Reset, and the failure is not told again meanwhile.
    SetOutline(kSquare);
    modifier.Apply(0.1, 0.1);
    EXPECT_EQ(modifier.GetVertexCount(), 0);
    CRecordingSink sink;
    // Visiting the sprites must not tell the failure a second time, as the place already holds it.
    modifier.VisitMarkedSprites(sink);
    EXPECT_TRUE(sink.m_messages.empty());
    EXPECT_EQ(std::string(m_place.File().GetErrors().CStr()), kFigureEightError);

    // Clears the failed state, and the square set above is built from now.
    modifier.Reset();
    modifier.Apply(0.2, 0.1);
    EXPECT_GT(modifier.GetVertexCount(), 3);
    // A successful build empties the modifier's own error, while the place keeps its record of the
    // earlier failure.
    EXPECT_TRUE(modifier.GetBuildError().IsEmpty());
    SetOutline(kFigureEight);
    modifier.Reset();
    modifier.Apply(0.3, 0.1);
    EXPECT_EQ(modifier.GetVertexCount(), 0);
    // Two failed builds give two lines, although the texts are the same: the place appends and
    // does not filter repeats.
    EXPECT_EQ(std::string(m_place.File().GetErrors().CStr()), kFigureEightError + "\n" + kFigureEightError);
}

// A key whose y is not a number would reach the tessellator, which cannot order such points: the build fails with a
// message told once, and the mesh stays empty.
TEST_F(SplineNoiseModifierTest, OutlinePointsThatAreNotNumbersFailTheBuild)
{
    const std::string kError = "Mesh modifier spline in mesh object 'blob' has a point that is not a number";
    for (const float fBad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SetOutline(kSquare);
        // Position and handles are spoiled together, so the side stays straight and the key is bad
        // as a whole.
        m_pMesh->GetMask()->GetKeys()[2].position.y = fBad;
        m_pMesh->GetMask()->GetKeys()[2].inHandle.y = fBad;
        m_pMesh->GetMask()->GetKeys()[2].outHandle.y = fBad;
        CPlaceMeshSplineNoiseModifier modifier(m_pMesh);
        modifier.Apply(0.0, 0.0);
        // The second Apply must not add another message, which the final count of lines depends
        // on.
        modifier.Apply(0.1, 0.1);
        EXPECT_EQ(std::string(modifier.GetBuildError().CStr()), kError);
        EXPECT_EQ(modifier.GetVertexCount(), 0);
        EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, 0);
    }
    // Two rounds with a modifier each, one for NaN and one for infinity, so the text stands there
    // exactly twice.
    EXPECT_EQ(std::string(m_place.File().GetErrors().CStr()), kError + "\n" + kError);
}

// Pass counts come from the file as they are: more refinement passes than 16-bit indices allow fail at once, and
// optimisation passes stop at their limit, where building either list of steps first took gigabytes.
TEST_F(SplineNoiseModifierTest, PassCountsBeyondTheMeshLimitsAreRefusedOrCut)
{
    SetOutline(kSquare);
    CPlaceMeshSplineNoiseModifier modifier(m_pMesh);
    // The largest possible count has to be refused from the number alone; working through that
    // many passes would never end in useful time.
    modifier.SetMeshRefinements(std::numeric_limits<int32_t>::max());
    modifier.Apply(0.0, 0.0);
    EXPECT_EQ(std::string(modifier.GetBuildError().CStr()), "glmesh2:  Too many vertices for 16-bit indices.");
    EXPECT_EQ(modifier.GetVertexCount(), 0);

    modifier.SetMeshRefinements(0);
    modifier.SetMeshOptimizations(std::numeric_limits<int32_t>::max());
    // The failure above would otherwise keep the modifier from building with the new counts.
    modifier.Reset();
    modifier.Apply(0.0, 0.0);
    // Too many optimisation passes are no error: they are cut to the limit and the mesh is still
    // built.
    EXPECT_TRUE(modifier.GetBuildError().IsEmpty());
    EXPECT_GT(modifier.GetVertexCount(), 3);
}

TEST(MeshRefineStepsTest, ListsTwoStepsAPassUpToTheLimits)
{
    // Each pass of either kind gives two steps, so the most refinements allowed and one
    // optimisation come to 2 x (kMaxMeshRefinements + 1).
    EXPECT_EQ(MeshRefineSteps(kMaxMeshRefinements, 1).size(), 2u * (kMaxMeshRefinements + 1));
    EXPECT_EQ(MeshRefineSteps(0, std::numeric_limits<int32_t>::max()).size(), 2u * kMaxMeshOptimizations);
    // Negative counts act like zero and do not take anything away from the other kind.
    EXPECT_TRUE(MeshRefineSteps(-5, -5).empty());
    // One above the limit already throws, so together with the first line this pins the limit from
    // both sides.
    EXPECT_EQ(ErrorOf([] { MeshRefineSteps(kMaxMeshRefinements + 1, 0); }),
              "glmesh2:  Too many vertices for 16-bit indices.");
}

// The tessellator leaves a zero-area triangle along a side with a key in its middle. Refinement used to split it
// again and again at points on that side, spending every insertion on the sliver.
TEST_F(SplineNoiseModifierTest, ACollinearKeyLeavesNoZeroAreaTriangles)
{
    // The plain square runs first, held to the same limits, so the key in the middle of a side
    // must not cost more triangles than a mesh without it may have.
    for (const bool bMidKey : {false, true}) {
        std::vector<std::pair<float, float>> outline = kSquare;
        if (bMidKey)
            outline.insert(outline.begin() + 1, {0.5f, 0.1f});
        // With the extra key the lower side goes from (0.1, 0.1) over (0.5, 0.1) to (0.9, 0.1),
        // three points on one line.
        SetOutline(outline);
        CPlaceMeshSplineNoiseModifier modifier(m_pMesh);
        modifier.SetMeshRefinements(1);
        modifier.Apply(0.0, 0.0);
        const std::vector<CPlaceMeshVertex>& v = modifier.GetRestVertices();
        const std::vector<uint16_t>& t = modifier.GetRestIndices();
        // An empty mesh would have no flat triangles either and would pass the check below without
        // proving anything.
        ASSERT_GT(t.size(), 0u);
        int nFlat = 0;
        for (size_t i = 0; i < t.size(); i += 3) {
            const CPlaceMeshVertex &a = v[t[i]], &b = v[t[i + 1]], &c = v[t[i + 2]];
            // This is twice the triangle's area. Anything under 1e-7 counts as flat, since
            // rounding can keep a sliver from being exactly zero.
            if (std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) < 1e-7f)
                ++nFlat;
        }
        EXPECT_EQ(nFlat, 0) << "mid-side key " << bMidKey;
        EXPECT_LT(t.size() / 3, 60u) << "mid-side key " << bMidKey;
    }
}

// The failure comes while the place starts its meshes, after the load's own errors were checked: the load ends well,
// the place's other meshes are built and the text waits in the place's errors.
TEST(SplineNoiseModifierPlaceTest, FailedBuildLetsThePlaceLoad)
{
    CTestPlace source;
    // The first letter of the name picks the outline, so one mesh of the place fails and the other
    // builds.
    for (const char* pName : {"eight", "square"}) {
        auto* pMesh = source.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH, pName);
        SetOutline(*pMesh, pName[0] == 'e' ? kFigureEight : kSquare);
        pMesh->GetModifiers() = {new CPlaceMeshSplineNoiseModifier(pMesh)};
    }
    const std::vector<uint8_t> bytes =
        TestSupport::WritePlaceBytes(source.Document(), *source.File().GetScene());

    Engine::CRefPtr<CPlaceFile> pFile(new CPlaceFile());
    // Load only reads the objects; the meshes start in FinishLoad, which is where the bad outline
    // shows.
    ReadBytes(bytes, [&](CArchive& ar) { pFile->Load(ar, false, false); });
    EXPECT_NO_THROW(pFile->FinishLoad(false));
    EXPECT_EQ(std::string(pFile->GetErrors().CStr()), kFigureEightError);
    // Looks the mesh up in the loaded place; the source place has objects of the same names.
    auto meshOf = [&](const char* pName) {
        return Engine::DynamicCast<CPlaceMeshObject>(&pFile->FindObject(pName)->GetObject());
    };
    ASSERT_NE(meshOf("eight"), nullptr);
    ASSERT_NE(meshOf("square"), nullptr);
    EXPECT_EQ(meshOf("eight")->GetParts()[0].nTriangles, 0);
    // A square needs at least two triangles, so more than one shows that it was filled although
    // its neighbour failed.
    EXPECT_GT(meshOf("square")->GetParts()[0].nTriangles, 1);
    // A later update does not try the build again, so the error text stays at one line.
    meshOf("eight")->Update(1.0, 1.0);
    EXPECT_EQ(std::string(pFile->GetErrors().CStr()), kFigureEightError);
}

// Writes the chunk's id and version followed by two zero words. It returns the writer it was given
// so that the fields can be chained on; the caller has to hold that writer in a variable, because
// the reference is not const.
CByteWriter& Header(CByteWriter& w, uint32_t nVersion) { return w.U32(0x22F4).U32(nVersion).U32(0).U32(0); }

TEST_F(SplineNoiseModifierTest, OldChunksAndRoundTrip)
{
    {
        CByteWriter w;
        // Version 258 has a single strength, 0.5, which must end up in both directions. Speed,
        // frequency, the two pass counts and the subdivide distance follow, then the number of
        // vertices.
        Header(w, 258).F32(0.5f).F32(1.0f).F32(3.0f).I32(4).I32(5).F32(0.25f).U32(2);
        // In this version the weight stands at the end of each vertex, after its position, colour
        // and texture coordinates: 0.75 here and 0.5 below.
        w.F32(0.1f).F32(0.2f).F32(0.0f).U32(0xFFFFFFFFu).F32(0.1f).F32(0.2f).F32(0.75f);
        w.F32(0.3f).F32(0.4f).F32(0.0f).U32(0xFFFFFFFFu).F32(0.3f).F32(0.4f).F32(0.5f);
        w.U32(3).U16(0).U16(1).U16(1);
        CPlaceMeshSplineNoiseModifier modifier(m_pMesh);
        // The chunk has no value for this setting, so it has to be still off after the read.
        modifier.Set3DNoise(false);
        Read(modifier, w);
        EXPECT_EQ(modifier.GetStrenghtX(), 0.5f);
        EXPECT_EQ(modifier.GetStrenghtY(), 0.5f);
        EXPECT_EQ(modifier.GetSpeed(), 1.0f);
        EXPECT_EQ(modifier.GetFrequency(), 3.0f);
        EXPECT_EQ(modifier.GetMeshRefinements(), 4);
        EXPECT_EQ(modifier.GetMeshOptimizations(), 5);
        EXPECT_EQ(modifier.GetSplineSubdivideDistance(), 0.25f);
        EXPECT_FALSE(modifier.Get3DNoise());
        EXPECT_EQ(modifier.GetWeights(), (std::vector<float>{0.75f, 0.5f}));
        // Reading already sizes the live vertices of the mesh, before any Apply.
        EXPECT_EQ(m_pMesh->GetGeometry().vertices.size(), 2u);

        // Goes from the old layout to the written one and back into a second modifier. Writing
        // that copy again must give the same bytes, so nothing is lost or changed on the way.
        const auto written = WrittenBytes([&](CArchive& ar) { modifier.Serialize(ar, PlaceTests::kPlaceVersion); });
        CPlaceMeshSplineNoiseModifier copy(m_pMesh);
        ReadBytes(written, [&](CArchive& ar) { copy.Serialize(ar, PlaceTests::kPlaceVersion); });
        EXPECT_EQ(copy.GetWeights(), modifier.GetWeights());
        EXPECT_EQ(copy.GetRestIndices(), modifier.GetRestIndices());
        EXPECT_EQ(copy.GetRestVertices()[1].x, 0.3f);
        EXPECT_EQ(WrittenBytes([&](CArchive& ar) { copy.Serialize(ar, PlaceTests::kPlaceVersion); }), written);
    }
    {
        CByteWriter w;
        // Version 257 ends after speed and frequency and goes on with the two empty lists, so pass
        // counts and subdivide distance must come out as 0, 2 and 0.1.
        Header(w, 257).F32(0.5f).F32(1.0f).F32(3.0f).U32(0).U32(0);
        CPlaceMeshSplineNoiseModifier modifier(m_pMesh);
        Read(modifier, w);
        EXPECT_EQ(modifier.GetMeshRefinements(), 0);
        EXPECT_EQ(modifier.GetMeshOptimizations(), 2);
        EXPECT_EQ(modifier.GetSplineSubdivideDistance(), 0.1f);
    }
}

TEST_F(SplineNoiseModifierTest, BadChunksAreRefused)
{
    // A chunk with one vertex, no weights and one index. Only index 0 is valid, so the argument
    // decides between a good chunk and a bad one while all other bytes stay the same.
    auto v261 = [](uint32_t nIndex) {
        CByteWriter w;
        Header(w, 261).F32(0).F32(0).F32(0).F32(0).I32(0).I32(0).F32(0).U32(0).U32(1);
        w.F32(0).F32(0).F32(0).U32(0).F32(0).F32(0).U32(0).U32(1).U16(static_cast<uint16_t>(nIndex));
        return w;
    };
    CPlaceMeshSplineNoiseModifier modifier(m_pMesh);
    // The good form is read first, which shows that the refusal of index 1 below is due to the
    // index and not to the layout.
    Read(modifier, v261(0));
    EXPECT_EQ(modifier.GetWeights(), std::vector<float>{1.0f}) << "missing weights are full strength";
    CByteWriter wrongId;
    wrongId.U32(0x22F5).U32(261).U32(0).U32(0);
    CByteWriter hugeCount;
    // Announces 0x10000000 vertices and then ends. The count has to be checked against the bytes
    // left before room is made for it.
    Header(hugeCount, 261).F32(0).F32(0).F32(0).F32(0).I32(0).I32(0).F32(0).U32(0).U32(0x10000000);
    for (const CByteWriter* bytes : {&wrongId, &hugeCount}) {
        try {
            Read(modifier, *bytes);
            // Reached only when the read did not throw. Catching CPlaceException also pins the
            // type, where ErrorOf below compares just the text.
            ADD_FAILURE() << "not refused";
        } catch (const CPlaceException& e) {
            EXPECT_STREQ(e.GetMessage().CStr(), "Can't read modifier chunk");
        }
    }
    EXPECT_EQ(ErrorOf([&] { Read(modifier, v261(1)); }), "Can't read modifier chunk");
}

TEST(SplineNoiseModifierRegistrationTest, RegisteredWithItsProperties)
{
    Engine::Reflection::CType* pType =
        Engine::Reflection::Registry().FindType(CString("PlaceSDK::CPlaceMeshSplineNoiseModifier"));
    ASSERT_NE(pType, nullptr);
    std::vector<std::string> names;
    for (const auto* pProperty : pType->GetProperties())
        names.push_back(pProperty->GetName().CStr());
    // Names are compared in order and exactly as registered, with their spelling; the check of
    // property 1 below relies on this order.
    EXPECT_EQ(names, (std::vector<std::string>{"Sprite", "VertexWeights", "Frequency", "Speed", "StrenghtX",
                                               "StrenghtY", "MeshRefinements", "MeshOptimizations",
                                               "SplineSubdivideDistance", "3DNoise"}));
    ASSERT_EQ(pType->GetConstructors().size(), 1u);
    EXPECT_EQ(pType->GetProperties()[1]->GetValueType()->GetClassNode(),
              Engine::Reflection::TypeNodeOf<IPlaceVertexWeights*>());
}

// Finds a property of the registered type by name. An unknown name throws with that name as its
// text, so the test fails with a hint and no null pointer is followed.
const Engine::Reflection::CProperty& NoiseProperty(const char* pName)
{
    Engine::Reflection::CType* pType =
        Engine::Reflection::Registry().FindType(CString("PlaceSDK::CPlaceMeshSplineNoiseModifier"));
    for (const Engine::Reflection::CProperty* pProperty : pType->GetProperties())
        if (pProperty->GetName() == CString(pName))
            return *pProperty;
    throw std::runtime_error(pName);
}

TEST_F(SplineNoiseModifierTest, ReflectedSettersConvertOnlyTheirOwnType)
{
    using Engine::Reflection::Box;
    using Engine::Reflection::CValue;
    CPlaceMeshSplineNoiseModifier modifier(m_pMesh);
    CValue object;
    // The object is boxed as a pointer, so the setters below act on this very modifier and their
    // effect can be read from it directly.
    Box<CPlaceMeshSplineNoiseModifier*>(object, &modifier);
    CValue value;
    // An int32_t is not turned into a float on the way, even though C++ itself would do so: the
    // setter refuses it and the default of 2 remains.
    Box(value, int32_t{5});
    EXPECT_EQ(ErrorOf([&] { NoiseProperty("Frequency").SetValue(object, value); }), "Unable to convert");
    EXPECT_EQ(modifier.GetFrequency(), 2.0f);
    EXPECT_EQ(ErrorOf([&] { NoiseProperty("VertexWeights").SetValue(object, value); }), "Unable to convert");
    Box(value, 3.5f);
    NoiseProperty("Frequency").SetValue(object, value);
    EXPECT_EQ(modifier.GetFrequency(), 3.5f);

    // The getter hands out the modifier's own weights.
    CValue got;
    NoiseProperty("VertexWeights").GetValue(got, object);
    // The cast gives the address of the interface inside the modifier, which is what the boxed
    // pointer holds.
    EXPECT_EQ(Engine::Reflection::Unbox<IPlaceVertexWeights*>(got), static_cast<IPlaceVertexWeights*>(&modifier));
}

TEST_F(SplineNoiseModifierTest, ReflectedSetVertexWeightsDropsTheMeshAndKeepsTheWeights)
{
    using Engine::Reflection::Box;
    using Engine::Reflection::CValue;
    SetOutline(kSquare);
    CPlaceMeshSplineNoiseModifier modifier(m_pMesh);
    modifier.Apply(0.0, 0.0);
    // There has to be a built mesh first, or finding zero vertices afterwards would prove nothing.
    ASSERT_GT(modifier.GetVertexCount(), 3);
    modifier.SetVertexWeight(0, 0.25f);
    // A copy taken with the changed weight in it, to compare after the mesh has been dropped.
    const std::vector<float> weights = modifier.GetWeights();

    const Engine::Reflection::CMethod* pSetter = NoiseProperty("VertexWeights").GetSetter();
    ASSERT_STREQ(pSetter->GetName().CStr(), "SetVertexWeights");
    CValue object;
    Box<CPlaceMeshSplineNoiseModifier*>(object, &modifier);
    CValue argument;
    Box<IPlaceVertexWeights*>(argument, nullptr);
    Engine::Reflection::CValueList args;
    args.PushBack(argument);
    CValue out;
    // Invoked as a method with an argument list, the other way into the setter besides SetValue. A
    // null argument is accepted and does not clear the weights.
    pSetter->Invoke(out, object, args);
    EXPECT_EQ(modifier.GetVertexCount(), 0);
    EXPECT_TRUE(modifier.GetRestIndices().empty());
    EXPECT_EQ(modifier.GetWeights(), weights);

    modifier.Apply(0.1, 0.1);
    // The same outline and settings give the same number of vertices, so each kept weight finds
    // its vertex again.
    ASSERT_EQ(modifier.GetVertexCount(), static_cast<int32_t>(weights.size()));
    EXPECT_EQ(modifier.GetVertexWeight(0), 0.25f);
}

}  // namespace

namespace {

// A place of one layer holding the mesh object "blob" with a spline noise modifier whose mask runs straight through
// the points, written as "place/noise.place" into a loose data folder and loaded through the place files of a fake
// application.
class SplineNoisePlaceLoadTest : public ::testing::Test {
protected:
    SplineNoisePlaceLoadTest()
    {
        CFileManager& files = CFileManager::GetInstance();
        // The file manager is one object shared by the whole process, so settings left by another
        // test are cleared before the temporary folder is added.
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(m_dir.Path().c_str());
    }
    // Runs before the members are destroyed, so the manager forgets the folder while m_dir still
    // exists.
    ~SplineNoisePlaceLoadTest() override { CFileManager::GetInstance().Reset(); }

    void WritePlace(const std::vector<Engine::Geometry::CVector3>& mask)
    {
        Engine::CRefPtr<CPlaceFile> pSource = PlaceTests::PlaceWithMesh("blob");
        auto* pMesh = Engine::DynamicCast<CPlaceMeshObject>(&pSource->FindObject("blob")->GetObject());
        PlaceTests::SetStraightMask(*pMesh, mask, true);
        // Attached through the place file and written without a call to Apply; the outline is
        // first tessellated by the load that follows.
        pSource->AttachModifier(*pMesh, new CPlaceMeshSplineNoiseModifier(pMesh));
        const std::vector<uint8_t> bytes = TestSupport::WritePlaceBytes(pSource->GetDocument(), *pSource->GetScene());
        m_dir.Write("place/noise.place", std::string(bytes.begin(), bytes.end()));
    }

    // Loads the place and starts its meshes, at once or, deferred, by the place manager's loading work; the
    // failure's report, "" when it loaded.
    std::string LoadAndStart(bool bDeferred)
    {
        // A new holder for each call, so a load does not start from the place that the previous
        // holder opened.
        Engine::CRefPtr<CPlaceFileHolder> pSet(new CPlaceFileHolder(&m_app.Graphics()));
        try {
            Engine::CRefPtr<CPlaceFile> pFile = pSet->LoadPlaceFile("place/noise.place", bDeferred);
            if (bDeferred) {
                // A deferred load leaves the meshes unstarted; the task does that work when it is
                // prepared and stepped. Both calls stay inside the try block so that a failure
                // there is reported in the same way.
                Engine::CRefPtr<CPlaceFileLoadTask> pTask = CPlaceFileManager::Of(&m_app.Graphics())->CreateLoadTask(0);
                pTask->Prepare();
                pTask->Step();
            }
            auto* pMesh = Engine::DynamicCast<CPlaceMeshObject>(&pFile->FindObject("blob")->GetObject());
            // Reached only when nothing was thrown. A mesh without parts counts as zero triangles.
            m_nTriangles = pMesh->GetParts().empty() ? 0 : pMesh->GetParts()[0].nTriangles;
        } catch (const Engine::CException& e) {
            return e.GetReport().CStr();
        }
        return "";
    }

    // Built before the constructor's body runs, which is what lets that body hand the folder's
    // path to the file manager.
    TestSupport::CTempDir m_dir;
    TestSupport::CFakeAppContext m_app;
    int32_t m_nTriangles = 0;
};

// A mask the tessellator cannot take held the place's load for minutes (a star of 4,000 points: over two minutes and
// half a gigabyte before it was killed; past 65,536 points no check ran at all). It fails the load at once with the
// area emitter's check, naming the place and the mesh object, whether the place starts its meshes at once or later.
TEST_F(SplineNoisePlaceLoadTest, AMaskTheTessellatorCannotTakeFailsThePlacesLoadAtOnceNamingIt)
{
    // The limit is 65,536 vertices, with crossings adding to the points: 4,000 points leave room
    // for 61,536 crossings, the number in the first message. The circle of 70,500 points is over
    // the limit without any crossing. The circle of 64 shows that an ordinary outline still loads
    // and is filled.
    const struct {
        const char* name;
        std::vector<Engine::Geometry::CVector3> mask;
        // What the report says after the mesh object's name, "" when the place loads with a filled mesh.
        std::string error;
    } cases[] = {
        {"a star of 4,000 points", TestSupport::CrossingStar(4000, 0.5f, 0.45f, 0.05f),
         "Outline of 4000 points crosses itself more than 61536 times"},
        {"a circle of 70,500 points", TestSupport::CirclePoints(70500, 0.5f, 0.45f),
         "Outline of 70500 points exceeds the tessellator's 65536 vertices"},
        {"a circle of 64 points", TestSupport::CirclePoints(64, 0.5f, 0.45f), ""},
    };
    for (const auto& c : cases) {
        for (const bool bDeferred : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bDeferred ? ", deferred" : ""));
            WritePlace(c.mask);
            // Cleared for each run, because a failed load leaves the number from the run before.
            m_nTriangles = 0;
            // Taken after the place has been written, so only loading and starting the meshes
            // count towards the time.
            const auto start = std::chrono::steady_clock::now();
            const std::string report = LoadAndStart(bDeferred);
            const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (c.error.empty()) {
                EXPECT_EQ(report, "");
                EXPECT_GT(m_nTriangles, 0);
                continue;
            }
            // The same text is expected at once and deferred, with the mesh object in front and
            // the file at the end.
            EXPECT_EQ(report, "Mesh modifier spline in mesh object 'blob' : " + c.error + " (file 'place/noise.place')");
            // Checking the message alone would not notice an outline that is refused only after
            // the tessellator has worked on it for a long time.
            EXPECT_LT(dSeconds, 1.0);
        }
    }
}

}  // namespace
