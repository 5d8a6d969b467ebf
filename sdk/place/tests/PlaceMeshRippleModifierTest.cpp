/*
 * Checks that the ripple modifier displaces a mesh grid along a radial, optionally damped sine
 * wave, and that its properties and its binary chunk behave. Most tests set parameters on a
 * modifier bound to the fixture's mesh, call Apply, and read the result back from that mesh's
 * geometry and parts. The expected result comes from an undisturbed grid made by BuildGrid plus a
 * separate calculation of the wave in Expected. Setters alone do not refresh the geometry here, so
 * Apply has to run again after each change before vertices are compared.
 */
#include "sdk/place/modifiers/PlaceMeshRippleModifier.h"
#include "sdk/place/tests/MeshModifierFixture.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace PlaceTests;
using Engine::Geometry::CPoint;
using Engine::Geometry::CVector2;
using Engine::Reflection::Box;
using Engine::Reflection::CValue;
using Engine::Reflection::DescriptorOf;
using TestSupport::ErrorOf;

TEST(RippleModifierRegistrationTest, PropertiesWithPercentScalesAndStrictValues)
{
    CType* pFloat = DescriptorOf<float>();
    ExpectRegisteredModifier("PlaceSDK::CPlaceMeshRippleModifier", "Ripple Modifier",
                             {{"Sprite", DescriptorOf<CPlaceSpriteRef*>(), true},
                              {"Segments", DescriptorOf<CPoint>()},
                              {"Position", DescriptorOf<CVector2>(), false, 100.0f},
                              {"WaveAmp", pFloat, false, 100.0f},
                              {"Length", pFloat, false, 100.0f},
                              {"Phase", pFloat, false, 100.0f},
                              {"Decay", pFloat},
                              {"Texture", DescriptorOf<bool>()}});

    // Values pass unscaled, and an int is no float.
    CTestPlace place;
    CPlaceMeshRippleModifier ripple(place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH));
    // The index follows the order of the table above, where WaveAmp is fourth, so inserting a
    // property before it means changing this number.
    Engine::Reflection::CProperty* pWaveAmp = FindType("PlaceSDK::CPlaceMeshRippleModifier")->GetProperties()[3];
    CValue object;
    CValue value;
    Box<CPlaceBaseModifier*>(object, &ripple);
    pWaveAmp->SetValue(object, Box(value, 0.25f));
    EXPECT_EQ(ripple.GetWaveAmp(), 0.25f);
    EXPECT_EQ(ErrorOf([&] { pWaveAmp->SetValue(object, Box(value, 7)); }), "Unable to convert");
    // A refused conversion must leave the earlier value in place.
    EXPECT_EQ(ripple.GetWaveAmp(), 0.25f);
    CValue read;
    EXPECT_EQ(Engine::Reflection::Unbox<float>(pWaveAmp->GetValue(read, object)), 0.25f);
}

class RippleModifierTest : public MeshModifierTest {
protected:
    RippleModifierTest() { SetSize(100.0f, 100.0f); }
    // Scale is reset to 1 as well, so a test that wants another scale must set it after this call.
    void SetSize(float fWidth, float fHeight)
    {
        m_pMesh->GetTransform().size = {fWidth, fHeight, 0.0f};
        m_pMesh->GetTransform().scale = {1.0f, 1.0f, 1.0f};
    }
    const std::vector<CPlaceMeshVertex>& Vertices() const { return m_pMesh->GetGeometry().vertices; }
    // What the ripple moves the vertex at grid position i by.
    CVector2 Shift(const CPlaceMeshRippleModifier& ripple, size_t i) const
    {
        CPlaceMeshGeometry flat;
        BuildGrid(flat, 1.0f, 1.0f, ripple.GetSegments().x, ripple.GetSegments().y, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                  1.0f);
        return {Vertices()[i].x - flat.vertices[i].x, Vertices()[i].y - flat.vertices[i].y};
    }
};

// The displacement of a point of the unit grid as the wave gives it, on an object of the aspect height / width.
CVector2 Expected(const CPlaceMeshRippleModifier& ripple, float x, float y, float fAspect)
{
    const float px = x - ripple.GetPosition().x;
    // Multiplying by height / width expresses the vertical distance in object widths, which keeps
    // the rings circular on a stretched object. The resulting y displacement is not divided by the
    // aspect again.
    const float py = (y - ripple.GetPosition().y) * fAspect;
    const float d2 = px * px + py * py;
    // The 0.01 keeps the divisor above zero at the centre, where the displacement becomes 0 / 0.01
    // = 0. It also shifts the sine slightly, while the decay below uses the plain squared
    // distance.
    const float r = std::sqrt(d2) + 0.01f;
    float a = ripple.GetWaveAmp() * std::sin((r / ripple.GetLength() - ripple.GetPhase()) * 6.2831855f);
    if (ripple.GetDecay() != 0.0f)
        a *= std::exp(-ripple.GetDecay() * d2);
    return {a * px / r, a * py / r};
}

TEST_F(RippleModifierTest, DefaultsDisplaceTheGridRadially)
{
    CPlaceMeshRippleModifier ripple(m_pMesh);
    ripple.Apply(0.0, 0.0);
    // Ten segments each way give 11 x 11 = 121 vertices and 10 x 10 x 2 = 200 triangles, hence 600
    // indices. Vertex 60 is row 5, column 5, the middle of the grid.
    ASSERT_EQ(Vertices().size(), 121u);
    EXPECT_EQ(m_pMesh->GetGeometry().indices.size(), 600u);
    ASSERT_EQ(m_pMesh->GetParts().size(), 1u);
    EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, 200);
    // The centre stays.
    EXPECT_EQ(Vertices()[60].x, 0.5f);
    EXPECT_EQ(Vertices()[60].y, 0.5f);
    CPlaceMeshGeometry flat;
    BuildGrid(flat, 1.0f, 1.0f, 10, 10, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    int nMoved = 0;
    for (size_t i = 0; i < flat.vertices.size(); ++i) {
        const CVector2 expected = Expected(ripple, flat.vertices[i].x, flat.vertices[i].y, 1.0f);
        EXPECT_NEAR(Vertices()[i].x, flat.vertices[i].x + expected.x, 1e-6f) << i;
        EXPECT_NEAR(Vertices()[i].y, flat.vertices[i].y + expected.y, 1e-6f) << i;
        EXPECT_EQ(Vertices()[i].u, flat.vertices[i].u);
        nMoved += Vertices()[i].x != flat.vertices[i].x;
    }
    // Guards against a wave so weak that the comparisons above would pass on a nearly flat grid.
    EXPECT_GT(nMoved, 50);
}

TEST_F(RippleModifierTest, DecayPhaseAndAspect)
{
    CPlaceMeshRippleModifier ripple(m_pMesh);
    ripple.SetWaveAmp(0.1f);
    ripple.SetLength(0.3f);
    // Vertex 55 sits at (0, 0.5), half a width from the centre.
    ripple.SetDecay(0.0f);
    ripple.Apply(0.0, 0.0);
    const CVector2 undamped = Shift(ripple, 55);
    // The ratio below divides by this shift, so it must be clearly non-zero. With phase 0, r is
    // 0.51, or 1.7 periods of length 0.3, which gives a shift of about 0.093.
    ASSERT_GT(std::abs(undamped.x), 0.01f);
    ripple.SetDecay(10.0f);
    ripple.Apply(0.0, 0.0);
    // The squared distance is 0.5 * 0.5 = 0.25, so a decay of 10 damps by exp(-10 * 0.25). The
    // sine is the same in both runs and cancels out.
    EXPECT_NEAR(Shift(ripple, 55).x / undamped.x, std::exp(-2.5f), 1e-5f);
    EXPECT_EQ(Shift(ripple, 55).y, 0.0f);

    // A whole period later the picture is the same; half a period inverts it.
    const CVector2 phase0 = Shift(ripple, 23);
    ripple.SetPhase(1.0f);
    ripple.Apply(0.0, 0.0);
    EXPECT_NEAR(Shift(ripple, 23).x, phase0.x, 1e-6f);
    EXPECT_NEAR(Shift(ripple, 23).y, phase0.y, 1e-6f);
    ripple.SetPhase(0.5f);
    ripple.Apply(0.0, 0.0);
    EXPECT_NEAR(Shift(ripple, 23).x, -phase0.x, 1e-6f);
    EXPECT_NEAR(Shift(ripple, 23).y, -phase0.y, 1e-6f);

    // Twice as wide as high: a vertex 0.25 below the centre is 0.125 widths away.
    SetSize(50.0f, 10.0f);
    // The aspect counts scale as well as size: 50 * 4 = 200 wide and 10 * 10 = 100 high, a ratio
    // of 0.5. Size alone would give 0.2.
    m_pMesh->GetTransform().scale = {4.0f, 10.0f, 1.0f};
    ripple.SetPhase(0.0f);
    ripple.SetSegments({4, 4});
    ripple.Apply(0.0, 0.0);
    const CVector2 shift = Shift(ripple, 17);  // (0.5, 0.75)
    // Written out by hand so that the Expected helper is itself checked against it. Here r is
    // 0.135, or 0.45 of a period, and the shift comes to about 0.024.
    const float r = 0.125f + 0.01f;
    const float a = 0.1f * std::sin(r / 0.3f * 6.2831855f) * std::exp(-10.0f * 0.125f * 0.125f);
    EXPECT_EQ(shift.x, 0.0f);
    EXPECT_NEAR(shift.y, a * 0.125f / r, 1e-6f);
    EXPECT_NEAR(shift.y, Expected(ripple, 0.5f, 0.75f, 0.5f).y, 1e-7f);
}

TEST_F(RippleModifierTest, TextureModeMovesTheCoordinatesInsideTheFrame)
{
    CLoadedSprite sprite(true);
    CPlaceSpriteRef* pWalk = WalkReference(m_place.Document());
    pWalk->m_pSprite = &sprite.data;
    CPlaceMeshRippleModifier ripple(m_pMesh);
    ripple.SetSprite(pWalk);
    ripple.SetTexture(true);
    ripple.SetWaveAmp(0.4f);
    ripple.SetDecay(0.0f);
    ripple.Apply(0.0, 0.0);
    EXPECT_EQ(m_pMesh->GetParts()[0].pTexture, &sprite.page);
    CPlaceMeshGeometry flat;
    // The sprite's frame covers 0.25 to 0.75 of the page on both axes, so the flat coordinates
    // start inside that range.
    BuildGrid(flat, 1.0f, 1.0f, 10, 10, 0.0f, 0.0f, 0.25f, 0.25f, 0.75f, 0.75f);
    int nMoved = 0;
    int nClamped = 0;
    for (size_t i = 0; i < flat.vertices.size(); ++i) {
        const CPlaceMeshVertex& vertex = Vertices()[i];
        EXPECT_EQ(vertex.x, flat.vertices[i].x);
        EXPECT_EQ(vertex.y, flat.vertices[i].y);
        EXPECT_GE(vertex.u, 0.25f);
        EXPECT_LE(vertex.u, 0.75f);
        EXPECT_GE(vertex.v, 0.25f);
        EXPECT_LE(vertex.v, 0.75f);
        const CVector2 expected = Expected(ripple, flat.vertices[i].x, flat.vertices[i].y, 1.0f);
        // The wave is computed in grid units, and the frame is 0.5 of the page wide, so the shift
        // is halved before it is added to u. The modifier must then clamp to the frame, or
        // neighbouring parts of the page would show.
        const float u = flat.vertices[i].u + expected.x * 0.5f;
        nMoved += vertex.u != flat.vertices[i].u;
        nClamped += u < 0.25f || u > 0.75f;
        EXPECT_NEAR(vertex.u, std::clamp(u, 0.25f, 0.75f), 1e-6f) << i;
    }
    EXPECT_GT(nMoved, 50);
    // Makes sure that some vertices really reach the frame's edge, so the clamp is exercised.
    EXPECT_GT(nClamped, 0);
    // The sprite is local to this test while the reference comes from the fixture's document, so
    // the pointer is cleared before it would dangle.
    pWalk->m_pSprite = nullptr;
}

TEST_F(RippleModifierTest, GridsWithoutCellsOrWaveStayAsBuilt)
{
    struct SCase {
        CPoint segments;
        float fLength;
        float fWidth;
        size_t nVertices;
        int32_t nTriangles;
    };
    // Zero segments on one axis still give a line of 1 x 6 vertices but no triangles. Zero length
    // or zero width would mean a division by zero in the wave, so the full 5 x 5 grid stays flat.
    // A negative count, or 300 x 300 with its 301 x 301 = 90601 vertices, yields an empty mesh.
    const SCase cases[] = {
        {{0, 5}, 0.2f, 100.0f, 6, 0},  {{5, 0}, 0.2f, 100.0f, 6, 0},    {{4, 4}, 0.0f, 100.0f, 25, 32},
        {{4, 4}, 0.2f, 0.0f, 25, 32},  {{-1, 4}, 0.2f, 100.0f, 0, 0},   {{300, 300}, 0.2f, 100.0f, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.segments.x << " x " << c.segments.y << " length " << c.fLength);
        SetSize(c.fWidth, 100.0f);
        CPlaceMeshRippleModifier ripple(m_pMesh);
        ripple.SetSegments(c.segments);
        ripple.SetLength(c.fLength);
        // Off every grid vertex, so none stays put merely because it lies at the wave's centre.
        ripple.SetPosition({0.1f, 0.3f});
        ripple.Apply(0.0, 0.0);
        ASSERT_EQ(Vertices().size(), c.nVertices);
        for (size_t i = 0; i < c.nVertices; ++i) {
            const CVector2 shift = Shift(ripple, i);
            EXPECT_EQ(shift.x, 0.0f) << i;
            EXPECT_EQ(shift.y, 0.0f) << i;
        }
        // Part 0 is read in every case, so even an empty grid must leave a part behind.
        EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, c.nTriangles);
    }
}

TEST_F(RippleModifierTest, ChunkRoundTripLeavesTextureOut)
{
    CPlaceMeshRippleModifier ripple(m_pMesh);
    // The chunk stores amplitude, phase, decay and then length, unlike the property table, where
    // length follows amplitude. Distinct values expose any swapped fields.
    ReadModifier(ripple, CByteWriter()
                             .U32(0xE934).U32(1).U32(0)
                             .U32(5).I32(6).I32(7).F32(0.25f).F32(0.75f).F32(0.5f).F32(1.5f).F32(3.0f).F32(0.125f));
    EXPECT_EQ(ripple.GetSprite(), WalkReference(m_place.Document()));
    EXPECT_EQ(ripple.GetSegments(), (CPoint{6, 7}));
    EXPECT_EQ(ripple.GetPosition().x, 0.25f);
    EXPECT_EQ(ripple.GetPosition().y, 0.75f);
    EXPECT_EQ(ripple.GetWaveAmp(), 0.5f);
    EXPECT_EQ(ripple.GetPhase(), 1.5f);
    EXPECT_EQ(ripple.GetDecay(), 3.0f);
    EXPECT_EQ(ripple.GetLength(), 0.125f);

    ripple.SetTexture(true);
    const CBytes written = WrittenBytes([&](CArchive& ar) { ripple.Serialize(ar, kPlaceVersion); });
    // Twelve header bytes and nine four-byte fields, with nothing for the texture flag although it
    // is set.
    ASSERT_EQ(written.size(), 12u + 36u);
    EXPECT_EQ(CBytes(written.begin(), written.begin() + 8), (CBytes{0x34, 0xE9, 0, 0, 2, 1, 0, 0}));
    CPlaceMeshRippleModifier read(m_pMesh);
    ReadBytes(written, [&](CArchive& ar) { read.Serialize(ar, kPlaceVersion); });
    // A fresh modifier keeps its default here, since the chunk carries no flag to restore.
    EXPECT_FALSE(read.GetTexture());
    EXPECT_EQ(read.GetLength(), 0.125f);
    EXPECT_EQ(read.GetSegments(), (CPoint{6, 7}));

    // The second word, 258, is what the modifier writes itself (bytes 2, 1, 0, 0); the first word
    // differs from 0xE934.
    EXPECT_EQ(ErrorOf([&] { ReadModifier(read, CByteWriter().U32(0x2193).U32(258).U32(0).U32(0)); }),
              "Can't read modifier chunk");
    CBytes shortChunk = written;
    // Cuts into the last field, the length, so its four-byte read finds only three.
    shortChunk.resize(shortChunk.size() - 1);
    EXPECT_EQ(ErrorOf([&] { ReadBytes(shortChunk, [&](CArchive& ar) { read.Serialize(ar, kPlaceVersion); }); }),
              "Archive serialization error: Cannot read 4 bytes, 3 readed");
}

}  // namespace
