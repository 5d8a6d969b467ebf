/*
 * Checks a hotel flag mesh modifier in three ways: the properties it registers for reflection, the
 * geometry that Apply writes into its mesh, and the versioned chunk it reads and writes. The
 * geometry tests predict the result on their own: BuildGrid gives the flat grid, Displacement
 * gives the wave, and the two combine into projected vertices. FlagChunk writes chunks by hand, so
 * reading is tested against fixed bytes before written bytes are read back. The tests apply flags
 * to one fixture mesh, so a result has to be checked or copied before the next Apply.
 */
#include "engine/core/Matrix.h"
#include "sdk/place/modifiers/PlaceMeshHotelFlagModifier.h"
#include "sdk/place/tests/MeshModifierFixture.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

using namespace PlaceTests;
using Engine::Geometry::CPoint;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using Engine::Reflection::DescriptorOf;
using TestSupport::ErrorOf;

using HotelFlagModifierTest = MeshModifierTest;

TEST(HotelFlagModifierRegistrationTest, PropertiesInTheirOrderWithDegreesOnTheAngles)
{
    CType* pFloat = DescriptorOf<float>();
    CType* pBool = DescriptorOf<bool>();
    CType* pVector = DescriptorOf<CVector2>();
    // 57.29578 is 180 / π, degrees per radian. Comparing the bits pins the literal to one exact
    // float.
    EXPECT_EQ(std::bit_cast<uint32_t>(57.29578f), 0x42652EE1u);
    ExpectRegisteredModifier("PlaceSDK::CPlaceMeshHotelFlagModifier", "Hotel Flag Modifier",
                             {{"Sprite", DescriptorOf<CPlaceSpriteRef*>(), true},
                              {"FixTop", pBool},
                              {"FixLeft", pBool},
                              {"FixRight", pBool},
                              {"FixBottom", pBool},
                              {"Speed", pFloat},
                              {"WaveAmp", pFloat},
                              {"XAngle", pFloat, false, 57.29578f},
                              {"YAngle", pFloat, false, 57.29578f},
                              {"WaveDir", pVector},
                              {"Segments", DescriptorOf<CPoint>()},
                              {"Size", pVector},
                              {"Start", pVector}});
}

// The wave displacement of a grid vertex as the flag computes it, from the projected world position.
float Displacement(const CPlaceMeshHotelFlagModifier& flag, const CPlaceMeshObject& mesh, float x, float y, double t)
{
    // The flat grid point is projected before the world matrix is applied: grid (2, 1) becomes (1,
    // 1.5, 0). The undisplaced point feeds the phase, so the wave depends on where the mesh stands
    // but not on itself.
    const CVector3 placed = mesh.GetWorldMatrix().TransformPoint(CVector3{x - y, (x + y) * 0.5f, 0.0f});
    float s = flag.GetWaveAmp();
    // Each pinned edge multiplies the amplitude by a factor that shrinks to 0. The factors take
    // the grid coordinates as they are, start included: with size 2 and start 0.5, x runs from 0.5
    // to 2.5 and the right factor from 1.5 to -0.5.
    if (flag.GetFixTop())
        s *= y;
    if (flag.GetFixLeft())
        s *= x;
    if (flag.GetFixRight())
        s *= flag.GetSize().x - x;
    if (flag.GetFixBottom())
        s *= flag.GetSize().y - y;
    const float fPhase =
        static_cast<float>(flag.GetWaveDir().x * placed.x + flag.GetSpeed() * t + flag.GetWaveDir().y * placed.y);
    return std::sin(fPhase) * s;
}

TEST_F(HotelFlagModifierTest, WaveIsLiftedOutOfThePlaneAndProjected)
{
    m_pMesh->GetTransform().size = {200.0f, 100.0f, 0.0f};
    m_pMesh->GetTransform().position = {30.0f, -20.0f, 0.0f};
    struct SCase {
        bool bTop, bLeft, bRight, bBottom;
        float fAmp;
        double t;
    };
    const SCase cases[] = {
        {true, false, false, false, 0.03f, 0.0},  {false, false, false, false, 0.5f, 1.25},
        {true, true, true, true, 2.0f, -3.5},     {false, true, false, true, 0.25f, 10.0},
        {true, false, false, false, 0.0f, 2.0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bTop << c.bLeft << c.bRight << c.bBottom << " amp " << c.fAmp);
        CPlaceMeshHotelFlagModifier flag(m_pMesh);
        // With no tilt, the displacement stays perpendicular to the grid and enters the projected
        // y alone, as -d. The default angle would spread it over x and y.
        flag.SetXAngle(0.0f);
        flag.SetSegments({4, 3});
        flag.SetSize({2.0f, 1.5f});
        flag.SetStart({0.5f, -0.25f});
        flag.SetFixTop(c.bTop);
        flag.SetFixLeft(c.bLeft);
        flag.SetFixRight(c.bRight);
        flag.SetFixBottom(c.bBottom);
        flag.SetWaveAmp(c.fAmp);
        flag.SetSpeed(1.5f);
        flag.Apply(c.t, 0.0);
        // Four by three cells give 5 * 4 = 20 vertices and 4 * 3 * 2 = 24 triangles. There is
        // still one part although each pass applies another flag to the same mesh.
        ASSERT_EQ(m_pMesh->GetParts().size(), 1u);
        EXPECT_EQ(m_pMesh->GetParts()[0].nTriangles, 24);
        const CPlaceMeshGeometry& geometry = m_pMesh->GetGeometry();
        ASSERT_EQ(geometry.vertices.size(), 20u);
        CPlaceMeshGeometry grid;
        BuildGrid(grid, 2.0f, 1.5f, 4, 3, 0.5f, -0.25f, 0.0f, 0.0f, 1.0f, 1.0f);
        bool bMoved = false;
        for (size_t i = 0; i < grid.vertices.size(); ++i) {
            const float x = grid.vertices[i].x;
            const float y = grid.vertices[i].y;
            const float d = Displacement(flag, *m_pMesh, x, y, c.t);
            bMoved = bMoved || d != 0.0f;
            EXPECT_NEAR(geometry.vertices[i].x, x - y, 1e-6f) << i;
            // The world position rounds in another order here, which moves the phase in its last bits.
            EXPECT_NEAR(geometry.vertices[i].y, (x + y) * 0.5f - d, 1e-4f) << i;
            EXPECT_EQ(geometry.vertices[i].z, 0.0f);
            EXPECT_EQ(geometry.vertices[i].u, grid.vertices[i].u);
            EXPECT_EQ(geometry.vertices[i].v, grid.vertices[i].v);
        }
        // Without this, a wave that is zero everywhere could satisfy the comparisons above; a
        // nonzero amplitude has to displace at least one vertex.
        EXPECT_EQ(bMoved, c.fAmp != 0.0f);
    }
}

TEST_F(HotelFlagModifierTest, PinnedTopRowStaysAndTheTiltTurnsTheWave)
{
    // The defaults hang the flag from its top edge: the first row never moves, the rows below do.
    CPlaceMeshHotelFlagModifier flag(m_pMesh);
    flag.SetWaveAmp(0.5f);
    CPlaceMeshHotelFlagModifier still(m_pMesh);
    still.SetWaveAmp(0.0f);
    for (double t : {0.0, 0.7, 2.0, 31.4}) {
        still.Apply(t, 0.0);
        // Taken as a copy, because flag.Apply below overwrites the geometry of the same mesh.
        const std::vector<CPlaceMeshVertex> flat = m_pMesh->GetGeometry().vertices;
        flag.Apply(t, 0.0);
        const std::vector<CPlaceMeshVertex>& waved = m_pMesh->GetGeometry().vertices;
        ASSERT_EQ(waved.size(), 121u);
        // The default grid has 10 by 10 cells, so vertices 0 to 10 are the first row. There y is
        // 0, which makes the top pin's factor 0 at any time.
        for (size_t i = 0; i <= 10; ++i) {
            EXPECT_EQ(waved[i].x, flat[i].x) << t;
            EXPECT_EQ(waved[i].y, flat[i].y) << t;
        }
        float fMoved = 0.0f;
        for (size_t i = 11; i < waved.size(); ++i)
            fMoved = std::max(fMoved, std::abs(waved[i].y - flat[i].y) + std::abs(waved[i].x - flat[i].x));
        EXPECT_GT(fMoved, 0.01f) << t;
    }

    // Tilted a quarter turn back, the displacement d of a vertex becomes depth: with Q = P·Rx(-π/2) the point
    // (x, y, d) lands at (x - d, (x + d) / 2 + y) up to the rounding of the angle.
    still.Apply(0.0, 0.0);
    const std::vector<CPlaceMeshVertex> flat = m_pMesh->GetGeometry().vertices;
    // Vertex 120 is the last grid corner, (1, 1) with d = 0: x is 1 - 0 and y is (1 + 0) / 2 + 1 =
    // 1.5.
    EXPECT_NEAR(flat[120].x, 1.0f, 1e-6f);
    EXPECT_NEAR(flat[120].y, 1.5f, 1e-6f);
    // Turned about y by a quarter turn, x goes to depth and comes back with the sign of the turn.
    still.SetXAngle(0.0f);
    still.SetYAngle(1.5707964f);
    still.Apply(0.0, 0.0);
    // Vertex 10 is the corner (1, 0). The turn takes it to depth -1, and the projection x - y, (x
    // + y) / 2 - depth gives (0, 1).
    EXPECT_NEAR(m_pMesh->GetGeometry().vertices[10].x, 0.0f, 1e-6f);
    EXPECT_NEAR(m_pMesh->GetGeometry().vertices[10].y, 1.0f, 1e-6f);
}

// Writes a chunk that grows with its version: 48 bytes at 256, 64 at 257, which adds the
// amplitude, the wave direction and the pin flags, and 68 at 258, which adds the speed. The 5
// after the three header words is the sprite key, which the test expects to resolve to the walk
// reference.
CByteWriter FlagChunk(uint32_t nVersion, uint32_t nId = 0x2312)
{
    CByteWriter w;
    w.U32(nId).U32(nVersion).U32(0).U32(5).I32(3).I32(2).F32(0.25f).F32(-0.5f).F32(4.0f).F32(3.0f).F32(1.0f).F32(2.0f);
    // The two bits set here read back as the left and bottom pins. The word replaces all four
    // pins, so the default top pin is cleared.
    if (nVersion >= 257)
        w.F32(0.125f).F32(0.5f).F32(0.75f).U32(1 | 8);
    if (nVersion >= 258)
        w.F32(2.5f);
    return w;
}

TEST_F(HotelFlagModifierTest, OlderChunksKeepTheDefaultsOfTheFieldsTheyLack)
{
    struct SCase {
        uint32_t nVersion;
        float fAmp;
        CVector2 dir;
        bool bLeft, bRight, bTop, bBottom;
        float fSpeed;
    };
    const SCase cases[] = {
        {256, 0.03f, {0.08f, 0.04f}, false, false, true, false, 1.0f},
        {257, 0.125f, {0.5f, 0.75f}, true, false, false, true, 1.0f},
        {258, 0.125f, {0.5f, 0.75f}, true, false, false, true, 2.5f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nVersion);
        // A new flag per version, so that a field the chunk lacks shows its default and not a
        // value from the previous case.
        CPlaceMeshHotelFlagModifier flag(m_pMesh);
        ReadModifier(flag, FlagChunk(c.nVersion));
        EXPECT_EQ(flag.GetSprite(), WalkReference(m_place.Document()));
        EXPECT_EQ(flag.GetSegments(), (CPoint{3, 2}));
        EXPECT_EQ(flag.GetXAngle(), 0.25f);
        EXPECT_EQ(flag.GetYAngle(), -0.5f);
        EXPECT_EQ(flag.GetSize().x, 4.0f);
        EXPECT_EQ(flag.GetStart().y, 2.0f);
        EXPECT_EQ(flag.GetWaveAmp(), c.fAmp);
        EXPECT_EQ(flag.GetWaveDir().x, c.dir.x);
        EXPECT_EQ(flag.GetWaveDir().y, c.dir.y);
        EXPECT_EQ(flag.GetFixLeft(), c.bLeft);
        EXPECT_EQ(flag.GetFixRight(), c.bRight);
        EXPECT_EQ(flag.GetFixTop(), c.bTop);
        EXPECT_EQ(flag.GetFixBottom(), c.bBottom);
        EXPECT_EQ(flag.GetSpeed(), c.fSpeed);
    }

    // What is written reads back the same, at the current version.
    CPlaceMeshHotelFlagModifier flag(m_pMesh);
    ReadModifier(flag, FlagChunk(258));
    flag.SetFixRight(true);
    const CBytes written = WrittenBytes([&](CArchive& ar) { flag.Serialize(ar, kPlaceVersion); });
    EXPECT_EQ(written.size(), 12u + 56u);
    EXPECT_EQ(written[4], 2u);  // version 258, low byte
    CPlaceMeshHotelFlagModifier read(m_pMesh);
    ReadBytes(written, [&](CArchive& ar) { read.Serialize(ar, kPlaceVersion); });
    EXPECT_TRUE(read.GetFixLeft() && read.GetFixRight() && read.GetFixBottom() && !read.GetFixTop());
    EXPECT_EQ(read.GetSpeed(), 2.5f);
    // The sprite goes by the key its reference is written under.
    const uint32_t nKey = m_place.Document().KeyOf(flag.GetSprite());
    EXPECT_NE(nKey, 0u);
    EXPECT_EQ(CBytes(written.begin() + 12, written.begin() + 16),
              (CBytes{uint8_t(nKey), uint8_t(nKey >> 8), uint8_t(nKey >> 16), uint8_t(nKey >> 24)}));

    EXPECT_EQ(ErrorOf([&] { ReadModifier(read, FlagChunk(258, 0x2193)); }), "Can't read modifier chunk");
    CBytes shortChunk = FlagChunk(258).Data();
    // The last field is the 4-byte speed; cutting two bytes leaves 2 for the final read.
    shortChunk.resize(shortChunk.size() - 2);
    EXPECT_EQ(ErrorOf([&] { ReadBytes(shortChunk, [&](CArchive& ar) { read.Serialize(ar, kPlaceVersion); }); }),
              "Archive serialization error: Cannot read 4 bytes, 2 readed");
}

}  // namespace
