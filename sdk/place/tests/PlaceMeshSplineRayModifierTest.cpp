/*
 * Checks a mesh modifier that turns the mesh's mask spline into a ribbon of quads, with a small
 * particle square at the end of the covered stretch. The drawing tests set a mask and the ray's
 * settings first, call Apply, and then read the geometry and parts that Apply left in the mesh.
 * Ring i owns vertices 2i and 2i+1, the particle's four vertices come after the last ring, part 0
 * counts the ribbon's triangles and part 1 the particle's. The remaining tests cover the binary
 * chunk, the reflected properties, the sprite check and a round trip through a whole place.
 */
#include "engine/core/Exception.h"
#include "engine/reflection/Registrar.h"
#include "engine/scene/SceneAttributes.h"
#include "sdk/place/modifiers/PlaceMeshSplineRayModifier.h"
#include "sdk/place/tests/MeshModifierTestSupport.h"
#include "sdk/place/tests/PlaceTestPlace.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace PlaceSDK;
using Engine::CString;
using Engine::Reflection::CType;
using Engine::Geometry::CSpline;
using Engine::Geometry::CVector3;
using PlaceTests::CTestPlace;
using PlaceTests::FindType;
using TestSupport::CByteWriter;
using TestSupport::ErrorOf;

// For values that need no sampling error allowed for: offsets across the ribbon, clamped ends, and
// results compared with the spline's own lookups.
constexpr float kTolerance = 1e-4f;
// Positions found through the sampled arc-length table.
constexpr float kLengthTolerance = 1e-3f;

// A mesh twice as wide as high.
class SplineRayTest : public ::testing::Test {
protected:
    SplineRayTest() : m_pMesh(m_place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH, "ray"))
    {
        // Gives the document its sprite references, so that the sprite key in the chunk test
        // resolves to the walk reference.
        PlaceTests::ReadSpriteList(m_place.Document());
        SetSize(200.0f, 100.0f);
    }

    // Only the ratio of the sides shows in the results: mask and vertex positions are fractions of
    // the mesh, so 200 by 100 gives the aspect 2.
    void SetSize(float fWidth, float fHeight) { m_pMesh->GetTransform().size = CVector3{fWidth, fHeight, 0.0f}; }
    // A live reference into the mesh's geometry. The next Apply rewrites what it shows, so a test
    // that compares two runs must copy it first.
    const std::vector<CPlaceMeshVertex>& Vertices() const { return m_pMesh->GetGeometry().vertices; }
    // The centre of ring i of the ribbon.
    CVector3 Ring(size_t i) const
    {
        // The two edges lie at equal distances on either side of the spline, so their midpoint
        // cancels the width. Valid for i up to the segment count; one further would average two
        // particle corners.
        const CPlaceMeshVertex& a = Vertices()[2 * i];
        const CPlaceMeshVertex& b = Vertices()[2 * i + 1];
        return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0.0f};
    }

    // Must stay declared before m_pMesh: members are initialised in declaration order, and the
    // mesh is obtained from this place.
    CTestPlace m_place;
    CPlaceMeshObject* m_pMesh;
};

// Pins the defaults: 10 segments, offset 0, length 0.5, half-width 0.02 and no particle shown.
TEST_F(SplineRayTest, DefaultsDrawTenQuadsOverTheFirstHalf)
{
    PlaceTests::SetStraightMask(*m_pMesh, {{0.1f, 0.5f, 0.0f}, {0.9f, 0.5f, 0.0f}}, false);
    CPlaceMeshSplineRayModifier ray(m_pMesh);
    ray.Apply(0.0, 0.0);
    ASSERT_EQ(m_pMesh->GetParts().size(), 2u);
    EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, 20);
    // The hidden particle has no triangles to draw, yet its vertices and indices are still
    // written, which the next two sizes include.
    EXPECT_EQ(m_pMesh->GetParts()[1].nTriangles, 0);
    // 11 rings of 2 vertices make 22, and the particle's 4 make 26. The indices are 10 quads of 6
    // plus 6 for the particle, 66.
    ASSERT_EQ(Vertices().size(), 26u);
    ASSERT_EQ(m_pMesh->GetGeometry().indices.size(), 66u);
    // Quad i starts at b = 2i and uses b, b+1, b+2 and b+2, b+1, b+3, so neighbouring quads share
    // the ring between them.
    EXPECT_EQ(std::vector<uint16_t>(m_pMesh->GetGeometry().indices.begin(), m_pMesh->GetGeometry().indices.begin() + 12),
              (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}));
    // The particle's indices are the last six and start from vertex 22, the first one after the
    // rings.
    EXPECT_EQ(std::vector<uint16_t>(m_pMesh->GetGeometry().indices.end() - 6, m_pMesh->GetGeometry().indices.end()),
              (std::vector<uint16_t>{22, 23, 24, 24, 22, 25}));
    for (int i = 0; i <= 10; ++i) {
        SCOPED_TRACE(i);
        // Ring i sits at parameter 0.05 * i, a tenth of the length 0.5 per segment. Ring 10 is at
        // 0.5, so x = 0.1 + 0.8 * 0.5 = 0.5, half way along the spline.
        const float x = 0.1f + 0.8f * (0.05f * static_cast<float>(i));
        const CPlaceMeshVertex& low = Vertices()[2 * i];
        const CPlaceMeshVertex& high = Vertices()[2 * i + 1];
        // The half-width 0.02 is stretched by the aspect 2 across a ribbon that runs along x.
        EXPECT_NEAR(low.x, x, kLengthTolerance);
        EXPECT_NEAR(low.y, 0.46f, kTolerance);
        EXPECT_NEAR(high.x, x, kLengthTolerance);
        EXPECT_NEAR(high.y, 0.54f, kTolerance);
        // The texture coordinate u runs from 0 to 1 over the drawn stretch, not over the whole
        // spline: ring 10 has u = 1 although it is only at parameter 0.5.
        EXPECT_NEAR(low.u, 0.1f * static_cast<float>(i), kTolerance);
        EXPECT_EQ(low.v, 0.0f);
        EXPECT_EQ(high.v, 1.0f);
        EXPECT_EQ(low.nColor, 0xFFFFFFFFu);
    }
}

TEST_F(SplineRayTest, OpenSplineSkipsSegmentsPastTheEndAndClampsTheirRings)
{
    PlaceTests::SetStraightMask(*m_pMesh, {{0.1f, 0.5f, 0.0f}, {0.9f, 0.5f, 0.0f}}, false);
    CPlaceMeshSplineRayModifier ray(m_pMesh);
    // With length 0.5 the rings step by 0.05 from 0.8, so ring 4 reaches 1.0 and the later ones
    // would pass the end.
    ray.SetOffset(0.8f);
    ray.SetLength(0.5f);
    ray.SetShowParticle(true);
    ray.Apply(0.0, 0.0);
    // Segments 0..4 reach parameter 1; 5..9 lie wholly beyond it.
    EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, 10);
    // Five drawn quads give 30 indices and the particle 6 more. Skipped segments lose their
    // indices, but all 11 rings keep their vertices, so the particle still starts at vertex 22.
    EXPECT_EQ(m_pMesh->GetGeometry().indices.size(), 36u);
    EXPECT_NEAR(Ring(0).x, 0.1f + 0.8f * 0.8f, kLengthTolerance);
    for (size_t i = 4; i <= 10; ++i)
        EXPECT_NEAR(Ring(i).x, 0.9f, kTolerance) << i;
    // The particle's spot lies past the end: not drawn, but its square is still written.
    EXPECT_EQ(m_pMesh->GetParts()[1].nTriangles, 0);
    ASSERT_EQ(Vertices().size(), 26u);
    // The particle's spot, 0.8 + 0.5 = 1.3, is clamped to the end at x = 0.9. The default size
    // 0.02 puts the first corner at 0.92, and the aspect 2 doubles it in y to 0.54.
    EXPECT_NEAR(Vertices()[22].x, 0.92f, kTolerance);
    EXPECT_NEAR(Vertices()[22].y, 0.54f, kTolerance);

    // Inside the spline the particle shows at the stretch's end, ParticleOffset back from it.
    ray.SetOffset(0.0f);
    // The offset is a fraction of the length: the stretch ends at 0.5, and half of its length back
    // from there is 0.25, the parameter used for cx below.
    ray.SetParticleOffset(0.5f);
    ray.SetParticleSize(0.01f);
    ray.Apply(0.0, 0.0);
    EXPECT_EQ(m_pMesh->GetParts()[1].nTriangles, 2);
    const float cx = 0.1f + 0.8f * 0.25f;
    // Corners start at high x and high y, then go to low x, low y and high x again. The size 0.01
    // becomes 0.02 in y through the aspect 2.
    const float expected[4][2] = {{cx + 0.01f, 0.52f}, {cx - 0.01f, 0.52f}, {cx - 0.01f, 0.48f}, {cx + 0.01f, 0.48f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(Vertices()[22 + k].x, expected[k][0], kLengthTolerance) << k;
        EXPECT_NEAR(Vertices()[22 + k].y, expected[k][1], kTolerance) << k;
    }
}

TEST_F(SplineRayTest, ClosedSplineWrapsTheStretch)
{
    // A square mesh has aspect 1, so the square mask has equal sides and each side takes a quarter
    // of the parameter range.
    SetSize(100.0f, 100.0f);
    // A square run counter-clockwise; parameter 0.75 is its fourth corner.
    PlaceTests::SetStraightMask(*m_pMesh, {{0.2f, 0.2f, 0.0f}, {0.8f, 0.2f, 0.0f}, {0.8f, 0.8f, 0.0f}, {0.2f, 0.8f, 0.0f}}, true);
    CPlaceMeshSplineRayModifier ray(m_pMesh);
    // The stretch runs from -0.25 to 0.25. On a closed spline -0.25 wraps to 0.75, so no segment
    // is skipped and all 20 triangles remain.
    ray.SetOffset(-0.25f);
    ray.Apply(0.0, 0.0);
    EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, 20);
    EXPECT_NEAR(Ring(0).x, 0.2f, 1e-3f);
    EXPECT_NEAR(Ring(0).y, 0.8f, 1e-3f);
    // Half way the stretch has passed the first key and runs along the bottom edge.
    EXPECT_NEAR(Ring(5).x, 0.2f, 1e-3f);
    EXPECT_NEAR(Ring(5).y, 0.2f, 1e-3f);
    EXPECT_NEAR(Ring(10).x, 0.8f, 1e-3f);
    EXPECT_NEAR(Ring(10).y, 0.2f, 1e-3f);
}

TEST_F(SplineRayTest, WithoutNormalizingEverySegmentTakesAnEqualShare)
{
    // The segments are 0.1 and 0.7 long, so equal shares of the parameter and equal shares of the
    // length give clearly different rings.
    PlaceTests::SetStraightMask(*m_pMesh, {{0.1f, 0.5f, 0.0f}, {0.2f, 0.5f, 0.0f}, {0.9f, 0.5f, 0.0f}}, false);
    CPlaceMeshSplineRayModifier ray(m_pMesh);
    ray.SetLength(1.0f);
    ray.SetNormalizeSpline(false);
    ray.Apply(0.0, 0.0);
    const CSpline& mask = *m_pMesh->GetMask();
    for (int i = 0; i <= 10; ++i) {
        const float p = 0.1f * static_cast<float>(i);
        // With two segments each takes half of the range: p = 0.3 is 0.6 into segment 0, and p =
        // 0.7 is 0.4 into segment 1.
        const CVector3 expected = p < 0.5f ? mask.GetSegmentPoint(0, 2.0f * p) : mask.GetSegmentPoint(1, 2.0f * p - 1.0f);
        EXPECT_NEAR(Ring(i).x, expected.x, kTolerance) << i;
    }
    // By arc length the rings spread evenly, the short first segment taking less than half of them.
    ray.SetNormalizeSpline(true);
    ray.Apply(0.0, 0.0);
    for (int i = 0; i <= 10; ++i)
        EXPECT_NEAR(Ring(i).x, mask.GetPointAt(0.1f * static_cast<float>(i)).x, kTolerance) << i;
    // Without normalizing, ring 5 sits on the middle key at 0.2. By length the first segment takes
    // only an eighth of the range, so ring 5 must lie beyond that key.
    EXPECT_GT(Ring(5).x, 0.2f);
}

TEST_F(SplineRayTest, FlipInXMirrorsTheRibbonAtTheSameWidth)
{
    // A slanted line has a width offset in both x and y, so a wrong mirrored direction or aspect
    // would show; a horizontal one would hide it in x.
    PlaceTests::SetStraightMask(*m_pMesh, {{0.1f, 0.3f, 0.0f}, {0.9f, 0.7f, 0.0f}}, false);
    CPlaceMeshSplineRayModifier ray(m_pMesh);
    ray.Apply(0.0, 0.0);
    // A copy, because the second Apply overwrites the geometry that Vertices() refers to.
    const std::vector<CPlaceMeshVertex> plain = Vertices();
    m_pMesh->SetFlag(CPlaceObject::FLAG_FLIP_X, true);
    ray.Apply(0.0, 0.0);
    ASSERT_EQ(Vertices().size(), plain.size());
    // Covers the 22 ribbon vertices, one ring per step, and leaves out the particle's four.
    for (size_t i = 0; i < 22; i += 2) {
        // The mirrored direction turns the offset around, so the two edges trade places.
        EXPECT_NEAR(Vertices()[i].x, 1.0f - plain[i + 1].x, kTolerance) << i;
        EXPECT_NEAR(Vertices()[i].y, plain[i + 1].y, kTolerance) << i;
        EXPECT_NEAR(Vertices()[i + 1].x, 1.0f - plain[i].x, kTolerance) << i;
        EXPECT_NEAR(Vertices()[i + 1].y, plain[i].y, kTolerance) << i;
    }
}

TEST_F(SplineRayTest, NothingToDrawEmptiesTheGeometry)
{
    struct SCase {
        const char* pName;
        int nKeys;
        int32_t nSegments;
    };
    // A count of 32766 needs 2 * 32767 + 4 = 65538 vertices, whose last index, 65537, does not fit
    // in 16 bits.
    const SCase cases[] = {{"no mask", 0, 10},     {"one key", 1, 10},          {"no segments", 2, 0},
                           {"negative", 2, -3},    {"past 16-bit indices", 2, 32766}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        CTestPlace place;
        auto* pMesh = place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH);
        pMesh->GetTransform().size = CVector3{1.0f, 1.0f, 0.0f};
        // EnsureMask is not called for zero keys, so that this case really is a mesh without a
        // mask.
        if (c.nKeys > 0) {
            for (int k = 0; k < c.nKeys; ++k) {
                CSpline::CKeyPoint key;
                key.position = CVector3{0.1f * static_cast<float>(k + 1), 0.5f, 0.0f};
                pMesh->EnsureMask().AddKey(key);
            }
            pMesh->EnsureMask().UpdateHandles();
        }
        // Leaves stale geometry in the mesh, so the empty checks below prove that Apply clears it
        // and not merely that it adds nothing.
        pMesh->GetGeometry().ResizeVertices(3);
        pMesh->GetGeometry().ResizeIndices(3);
        CPlaceMeshSplineRayModifier ray(pMesh);
        ray.SetSegments(c.nSegments);
        ray.Apply(0.0, 0.0);
        ASSERT_EQ(pMesh->GetParts().size(), 2u);
        EXPECT_EQ(pMesh->GetParts()[0].nTriangles, 0);
        EXPECT_EQ(pMesh->GetParts()[1].nTriangles, 0);
        EXPECT_TRUE(pMesh->GetGeometry().vertices.empty());
        EXPECT_TRUE(pMesh->GetGeometry().indices.empty());
    }
    // The largest count that 16-bit indices reach still draws.
    PlaceTests::SetStraightMask(*m_pMesh, {{0.1f, 0.5f, 0.0f}, {0.9f, 0.5f, 0.0f}}, false);
    CPlaceMeshSplineRayModifier ray(m_pMesh);
    // 2 * (n + 1) + 4 = 65536 gives n = 32765, one less than the refused count above; the last
    // index is then exactly 65535.
    ray.SetSegments(CPlaceMeshSplineRayModifier::kMaxSegments);
    ray.SetLength(1.0f);
    ray.Apply(0.0, 0.0);
    EXPECT_EQ(Vertices().size(), 65536u);
    EXPECT_EQ(m_pMesh->GetGeometry().indices.back(), 65535u);
}

// The ray's chunk: version, then the fields a version-257 chunk ends after.
CByteWriter RayChunk(uint32_t nVersion, uint32_t nId = 0x29F4, uint32_t nKey = 5)
{
    CByteWriter w;
    // The third word is the size field, left 0 here. After the 12-byte header come the sprite key,
    // the segments, the length, the offset and the width.
    w.U32(nId).U32(nVersion).U32(0).U32(nKey).I32(7).F32(0.25f).F32(-0.5f).F32(0.03f);
    if (nVersion >= 258)
        w.U32(nKey).U8(3).F32(0.125f).F32(0.05f);
    return w;
}

TEST_F(SplineRayTest, ChunkVersionsAndRefusals)
{
    CPlaceMeshSplineRayModifier ray(m_pMesh);
    // The default key 5 stands in both sprite fields, so both getters must return the same walk
    // reference. The byte 3 reads back as ShowParticle on and NormalizeSpline off.
    PlaceTests::ReadModifier(ray, RayChunk(258));
    CPlaceSpriteRef* pWalk = PlaceTests::WalkReference(m_place.Document());
    EXPECT_EQ(ray.GetSprite(), pWalk);
    EXPECT_EQ(ray.GetSegments(), 7);
    EXPECT_EQ(ray.GetLength(), 0.25f);
    EXPECT_EQ(ray.GetOffset(), -0.5f);
    EXPECT_EQ(ray.GetWidth(), 0.03f);
    EXPECT_EQ(ray.GetParticleSprite(), pWalk);
    EXPECT_TRUE(ray.GetShowParticle());
    EXPECT_FALSE(ray.GetNormalizeSpline());
    EXPECT_EQ(ray.GetParticleOffset(), 0.125f);
    EXPECT_EQ(ray.GetParticleSize(), 0.05f);
    // Written back it is the same chunk, size included, with the keys the document gives the reference now.
    const PlaceTests::CBytes written =
        PlaceTests::WrittenBytes([&](CArchive& ar) { ray.Serialize(ar, PlaceTests::kPlaceVersion); });
    CByteWriter expected = RayChunk(258, 0x29F4, m_place.Document().KeyOf(pWalk));
    std::vector<uint8_t> bytes = expected.Data();
    // Byte 8 is the low byte of the size field, which counts what follows the 12-byte header. The
    // version 258 chunk is 45 bytes long, so it becomes 33, and the higher bytes stay 0.
    bytes[8] = static_cast<uint8_t>(bytes.size() - 12);
    EXPECT_EQ(written, bytes);

    CPlaceMeshSplineRayModifier old(m_pMesh);
    // A version 257 chunk ends after the width, so the particle fields and NormalizeSpline must
    // keep the values of a freshly made ray.
    PlaceTests::ReadModifier(old, RayChunk(257));
    EXPECT_EQ(old.GetSegments(), 7);
    EXPECT_FALSE(old.GetShowParticle());
    EXPECT_TRUE(old.GetNormalizeSpline());
    EXPECT_EQ(old.GetParticleSprite(), nullptr);
    EXPECT_EQ(old.GetParticleOffset(), 0.0f);
    EXPECT_EQ(old.GetParticleSize(), 0.02f);

    EXPECT_EQ(ErrorOf([&] { PlaceTests::ReadModifier(old, RayChunk(258, 0x2CF5)); }), "Can't read modifier chunk");
    std::vector<uint8_t> truncated = RayChunk(258).Data();
    // Cutting 2 bytes leaves half of the closing float, the particle size, which is why the
    // message reports 4 bytes wanted and 2 read.
    truncated.resize(truncated.size() - 2);
    EXPECT_EQ(ErrorOf([&] { PlaceTests::ReadBytes(truncated, [&](CArchive& ar) { old.Serialize(ar, 0); }); }),
              "Archive serialization error: Cannot read 4 bytes, 2 readed");
}

TEST(SplineRayRegistrationTest, PropertiesItemsAndSpriteCheck)
{
    CType* pType = FindType("PlaceSDK::CPlaceMeshSplineRayModifier");
    ASSERT_NE(pType, nullptr);
    auto* pDisplay = pType->FindAttribute<Engine::Reflection::CDisplayNameAttribute>();
    ASSERT_NE(pDisplay, nullptr);
    EXPECT_EQ(pDisplay->GetDisplayName(), CString("Spline Ray Modifier"));
    EXPECT_EQ(pType->GetBases(), std::vector<CType*>{FindType("PlaceSDK::CPlaceBaseMeshModifier")});
    struct SRow {
        const char* pName;
        CType* pValueType;
        bool bSprite;
        bool bScaled;
    };
    using Engine::Reflection::DescriptorOf;
    // Rows are matched to the properties by index, so their order is part of the check. No row is
    // both a sprite and scaled, hence at most two attributes each.
    const SRow rows[] = {{"Segments", DescriptorOf<int32_t>(), false, false},
                         {"Sprite", DescriptorOf<CPlaceSpriteRef*>(), true, false},
                         {"Length", DescriptorOf<float>(), false, true},
                         {"Offset", DescriptorOf<float>(), false, true},
                         {"Width", DescriptorOf<float>(), false, true},
                         {"ShowParticle", DescriptorOf<bool>(), false, false},
                         {"ParticleSprite", DescriptorOf<CPlaceSpriteRef*>(), true, false},
                         {"ParticleOffset", DescriptorOf<float>(), false, true},
                         {"ParticleSize", DescriptorOf<float>(), false, true},
                         {"NormalizeSpline", DescriptorOf<bool>(), false, false}};
    const auto& properties = pType->GetProperties();
    ASSERT_EQ(properties.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].pName);
        EXPECT_EQ(properties[i]->GetName(), CString(rows[i].pName));
        EXPECT_EQ(properties[i]->GetValueType(), rows[i].pValueType);
        const auto& items = properties[i]->GetAttributes();
        ASSERT_EQ(items.size(), (rows[i].bSprite || rows[i].bScaled) ? 2u : 1u);
        EXPECT_EQ(items[0]->GetType(), CPlacePropGridEditable::GetStaticType());
        if (rows[i].bSprite) {
            EXPECT_EQ(items[1]->GetType(), CPlacePropMeshSprite::GetStaticType());
        }
        if (rows[i].bScaled) {
            EXPECT_EQ(static_cast<CPlacePropDisplayScale*>(items[1])->GetScale(), 100.0f);
        }
    }

    // Both sprites go through the whole-frame check.
    CTestPlace place;
    auto* pMesh = place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH, "ray");
    PlaceTests::ReadSpriteList(place.Document());
    PlaceTests::CLoadedSprite cropped(false);
    CPlaceSpriteRef* pWalk = PlaceTests::WalkReference(place.Document());
    pWalk->m_pSprite = &cropped.data;
    CPlaceMeshSplineRayModifier ray(pMesh);
    ray.SetSprite(pWalk);
    ray.SetParticleSprite(pWalk);
    PlaceTests::CRecordingSink sink;
    ray.VisitMarkedSprites(sink);
    // One message per sprite field, even though both hold the same reference.
    EXPECT_EQ(sink.m_messages.size(), 2u);
    // The sprite data belongs to a local that is destroyed before the place, so the reference must
    // not be left pointing at it.
    pWalk->m_pSprite = nullptr;
}

TEST(SplineRayPlaceTest, RoundTripsThroughAPlaceByTypeName)
{
    Engine::CRefPtr<CPlaceFile> pSource = PlaceTests::PlaceWithMesh("mesh");
    auto* pMesh = Engine::DynamicCast<CPlaceMeshObject>(pSource->FindObject("mesh"));
    auto* pRay = new CPlaceMeshSplineRayModifier(pMesh);
    // Each value set here differs from the ray's default, so a field lost on the way would come
    // back changed and be noticed.
    pRay->SetSegments(4);
    pRay->SetShowParticle(true);
    pRay->SetNormalizeSpline(false);
    pRay->SetParticleSize(0.5f);
    pMesh->GetModifiers() = {pRay};

    Engine::CRefPtr<CPlaceFile> pRead =
        PlaceTests::LoadPlace(TestSupport::WritePlaceBytes(pSource->GetDocument(), *pSource->GetScene()));
    auto* pReadMesh = Engine::DynamicCast<CPlaceMeshObject>(pRead->FindObject("mesh"));
    ASSERT_NE(pReadMesh, nullptr);
    ASSERT_EQ(pReadMesh->GetModifiers().size(), 1u);
    auto* pReadRay = Engine::DynamicCast<CPlaceMeshSplineRayModifier>(pReadMesh->GetModifiers()[0]);
    ASSERT_NE(pReadRay, nullptr);
    // The ray that was read must be bound to the mesh read with it, not to the source mesh.
    EXPECT_EQ(pReadRay->GetMeshObject(), pReadMesh);
    EXPECT_EQ(pReadRay->GetSegments(), 4);
    EXPECT_TRUE(pReadRay->GetShowParticle());
    EXPECT_FALSE(pReadRay->GetNormalizeSpline());
    EXPECT_EQ(pReadRay->GetParticleSize(), 0.5f);
}

}  // namespace
