/*
 * Fixes the arithmetic of the vector, point and rectangle types and the bytes they take in an
 * archive. Float and integer rectangles follow different edge rules, so each kind has its own
 * table: float rectangles that merely touch do intersect, integer ones do not overlap. The archive
 * test writes the values to a memory file, compares the raw bytes with ones built independently,
 * then reads them back through a second archive on the same file.
 */
#include "engine/core/Point.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "tests/support/ByteWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Engine::Geometry;

TEST(Vector, NormalizeScalesToUnitLengthAboveThresholdOnly)
{
    CVector2 v{3.0f, 4.0f};
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);

    // Short vectors must come back unchanged, not scaled up, so the comparison is exact.
    CVector2 tiny{0.000005f, 0.000005f}; // length ~7e-6: below the threshold
    tiny.Normalize();
    EXPECT_EQ(tiny, (CVector2{0.000005f, 0.000005f}));

    // Dividing by a length of zero would turn the components into NaN, so a zero vector has to
    // stay zero.
    CVector2 zero;
    zero.Normalize();
    EXPECT_EQ(zero, (CVector2{0.0f, 0.0f}));

    CVector3 v3{0.0f, 0.0f, -2.0f};
    v3.Normalize();
    EXPECT_EQ(v3, (CVector3{0.0f, 0.0f, -1.0f}));
    CVector3 zero3;
    zero3.Normalize();
    EXPECT_EQ(zero3, (CVector3{}));
}

TEST(Vector, RotateTurnsPlusXTowardsPlusY)
{
    CVector2 v{1.0f, 0.0f};
    // Pi/2 has no exact float value, so the turned vector misses the axis by a tiny amount and is
    // compared with a tolerance.
    v.Rotate(static_cast<float>(M_PI / 2));
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    v.Rotate(static_cast<float>(M_PI / 2));
    EXPECT_NEAR(v.x, -1.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
    // The differences are -3 and 4, which gives a distance of exactly 5.
    EXPECT_FLOAT_EQ(CVector2::Distance({1.0f, 1.0f}, {4.0f, -3.0f}), 5.0f);
}

TEST(Vector, EqualityIsExactAndNaNNeverEqual)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ((CVector2{1.0f, 2.0f}), (CVector2{1.0f, 2.0f}));
    // The second literal is the float right after 2, so equality with any tolerance would fail
    // here.
    EXPECT_NE((CVector2{1.0f, 2.0f}), (CVector2{1.0f, 2.0000002f}));
    EXPECT_NE((CVector2{nan, 0.0f}), (CVector2{nan, 0.0f}));
    // Comparing bits instead of values would tell the two zeros apart.
    EXPECT_EQ((CVector2{0.0f, 0.0f}), (CVector2{-0.0f, 0.0f}));
}

TEST(Vector, DefaultsAreZeroAndNullRotation)
{
    EXPECT_EQ(CVector4{}, (CVector4{0, 0, 0, 0}));
    EXPECT_EQ(CAXYZ{}, (CAXYZ{0.0f, 1.0f, 0.0f, 0.0f}));
    // These sizes leave no room for padding or extra members: four 32-bit values and two.
    EXPECT_EQ(sizeof(CAXYZ), 16u);
    EXPECT_EQ(sizeof(CPoint), 8u);
}

// Halves go towards positive infinity, not away from zero as std::round does: -2.5 gives -2 and
// -1.5 gives -1, while -2.51 is past the half and gives -3.
TEST(Point, RoundPointRoundsHalvesUpward)
{
    struct Case { float in; int32_t out; };
    const Case cases[] = {
        {0.5f, 1}, {-0.5f, 0}, {-1.5f, -1}, {2.49f, 2}, {-2.5f, -2}, {-2.51f, -3}, {3.0f, 3}, {-0.0f, 0},
        // Beyond the int32 range the conversion saturates instead of being undefined.
        {1e20f, INT32_MAX}, {-1e20f, INT32_MIN}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundHalfUp(c.in), c.out) << c.in;
    EXPECT_EQ(RoundPoint({0.5f, -0.5f}), (CPoint{1, 0}));
    EXPECT_EQ(RoundPoint({-1.5f, 2.49f}), (CPoint{-1, 2}));
    // Each edge is rounded by itself, so the width may change: 0.5 to 9.5 is 9 wide and becomes 1
    // to 10, while 10.49 falls back to 10.
    EXPECT_EQ(RoundRect({0.5f, -0.5f, 9.5f, 10.49f}), (CIntRect{1, 0, 10, 10}));
}

TEST(Rect, InflateAndDeflateClampCrossedEdges)
{
    CRect r{0, 0, 10, 10};
    r.Deflate(6, 6); // left 6 > right 4: left moves onto right, top onto bottom
    EXPECT_EQ(r, (CRect{4, 4, 4, 4}));

    CRect g{0, 0, 10, 10};
    g.Inflate(2, 3);
    EXPECT_EQ(g, (CRect{-2, -3, 12, 13}));
    // Negative amounts shrink, and the clamp applies here too: left goes to 8 and right to 2, so
    // left is put on right. Vertically -3 and 13 become -2 and 12 without crossing.
    g.Inflate(-10, -1);
    EXPECT_EQ(g, (CRect{2, -2, 2, 12}));

    CIntRect i{0, 0, 10, 10};
    // The integer rectangle clamps the same way, on one axis only: left 6 passes right 4 and takes
    // its value, while top 2 and bottom 8 stand.
    i.Deflate(6, 2);
    EXPECT_EQ(i, (CIntRect{4, 2, 4, 8}));
    i.Inflate(1, 1);
    EXPECT_EQ(i, (CIntRect{3, 1, 5, 9}));
}

TEST(Rect, FloatIntersectionIncludesTouchingEdges)
{
    struct Case { CRect a, b; bool intersects; CRect common; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, true, {10, 0, 10, 10}},   // shared edge
        {{0, 0, 10, 10}, {10, 10, 20, 20}, true, {10, 10, 10, 10}}, // shared corner
        {{0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, true, {2, 2, 3, 3}},         // containment
        {{0, 0, 10, 10}, {10.5f, 0, 20, 10}, false, {}},
        {{0, 0, 10, 10}, {0, -5, 10, -0.1f}, false, {}},
    };
    // Both argument orders are tried because the answer must not depend on which rectangle comes
    // first.
    for (const Case& c : cases) {
        EXPECT_EQ(CRect::Intersects(c.a, c.b), c.intersects);
        EXPECT_EQ(CRect::Intersects(c.b, c.a), c.intersects);
        // The starting value equals no expected result, so it shows that the output is left
        // untouched when nothing is shared.
        CRect out{-1, -1, -1, -1};
        EXPECT_EQ(CRect::Intersection(c.a, c.b, out), c.intersects);
        EXPECT_EQ(out, c.intersects ? c.common : (CRect{-1, -1, -1, -1}));
    }
}

TEST(Rect, IntegerOverlapExcludesTouchingAndEmpty)
{
    struct Case { CIntRect a, b; bool overlap; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false},
        {{0, 0, 10, 10}, {9, 9, 20, 20}, true},
        {{0, 0, 10, 10}, {5, 5, 5, 8}, false},  // empty: right = left
        {{0, 0, 10, 10}, {8, 8, 2, 9}, false},  // inverted
        {{0, 0, 10, 10}, {-5, 3, 1, 4}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntRectsOverlap(c.a, c.b), c.overlap);
        EXPECT_EQ(IntRectsOverlap(c.b, c.a), c.overlap);
    }
    // The result takes the larger left and top and the smaller right and bottom. For disjoint
    // input nothing is corrected: left 20 and right 10 come out inverted, so callers must test for
    // that before using it as an area.
    EXPECT_EQ(IntersectIntRect({0, 0, 10, 10}, {5, -5, 15, 5}), (CIntRect{5, 0, 10, 5}));
    EXPECT_EQ(IntersectIntRect({0, 0, 10, 10}, {20, 20, 30, 30}), (CIntRect{20, 20, 10, 10}));
}

TEST(Rect, PointInRectIncludesLeftTopOnly)
{
    const CIntRect r{0, 0, 10, 5};
    // In a 10 by 5 rectangle the last point inside is (9, 4); x = 10 and y = 5 already belong to
    // the neighbours.
    EXPECT_TRUE(PointInRect(r, {0, 0}));
    EXPECT_TRUE(PointInRect(r, {9, 4}));
    EXPECT_FALSE(PointInRect(r, {10, 0}));
    EXPECT_FALSE(PointInRect(r, {0, 5}));
    EXPECT_FALSE(PointInRect(r, {-1, 2}));
}

TEST(GeometryArchive, ValuesAreLittleEndianWordsInFieldOrder)
{
    const CPoint point{7, -8};
    const CVector2 v2{0.25f, -2.0f};
    const CVector3 v3{1.5f, -0.5f, 3.0f};
    const CIntRect rect{-1, 2, 300, 0x12345678};
    const CVector4 v4{1, 2, 3, 4};

    CMemFile file;
    // The flag selects the direction: true writes, false reads.
    CArchive writer(&file, true);
    writer.WritePair32(point.x, point.y);
    writer.WriteVector2(v2.x, v2.y);
    writer.WriteVector3(v3.x, v3.y, v3.z);
    writer.WriteQuad32(rect.left, rect.top, rect.right, rect.bottom);
    writer.WriteQuad32(v4.x, v4.y, v4.z, v4.w);
    const std::string expected = TestSupport::CByteWriter()
                                     .I32(7).I32(-8)
                                     .F32(0.25f).F32(-2.0f)
                                     .F32(1.5f).F32(-0.5f).F32(3.0f)
                                     .I32(-1).I32(2).I32(300).I32(0x12345678)
                                     .F32(1).F32(2).F32(3).F32(4)
                                     .Str();
    // Comparing the whole content also catches extra bytes such as a length or a type tag.
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetSize())),
              expected);

    // Writing left the shared file position at the end, so it must go back before the reader
    // starts.
    file.Seek(0, CStream::SeekBegin);
    CArchive reader(&file, false);
    CPoint p;
    CVector2 w2;
    CVector3 w3;
    CIntRect r;
    CVector4 w4;
    reader.ReadPair32(p.x, p.y);
    reader.ReadPair32(w2.x, w2.y);
    reader.ReadTriple32(w3.x, w3.y, w3.z);
    reader.ReadQuad32(r.left, r.top, r.right, r.bottom);
    reader.ReadQuad32(w4.x, w4.y, w4.z, w4.w);
    EXPECT_EQ(p, point);
    EXPECT_EQ(w2, v2);
    EXPECT_EQ(w3, v3);
    EXPECT_EQ(r, rect);
    EXPECT_EQ(w4, v4);

    // A short stream fails on the word it cannot fill; the words before it are kept.
    const std::string cut = TestSupport::CByteWriter().I32(5).I32(6).U8(1).Str();
    // The nine bytes hold two whole words and one byte of the third, hence the 1 in the expected
    // message.
    CMemFile shortFile(cut.data(), static_cast<int>(cut.size()));
    CArchive shortReader(&shortFile, false);
    CIntRect partial{0, 0, 0, 0};
    try {
        shortReader.ReadQuad32(partial.left, partial.top, partial.right, partial.bottom);
        // Reached only if the read did not throw, which would otherwise pass unnoticed.
        ADD_FAILURE() << "read past the end";
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "Archive serialization error: Cannot read 4 bytes, 1 readed");
    }
    EXPECT_EQ(partial.left, 5);
    EXPECT_EQ(partial.top, 6);
}
