/*
 * Checks how PlaceSDK::SerializeSpline stores a spline and how CSpline derives handles and inserts
 * keys. Write and Read run the same serializer over a memory file in opposite directions, so the
 * tests compare raw bytes built with CByteWriter or load hand-made records. The handle tests skip
 * the archive: they add keys, call UpdateHandles or InsertPoint and compare the resulting points.
 * The modes given to Key decide which handles are recomputed, so the expected values depend on
 * them.
 */
#include "engine/core/SplinePointArray.h"

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/core/PlaceException.h"
#include "tests/support/ByteWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Engine::Geometry::CSpline;
using Engine::Geometry::CVector3;
using TestSupport::CByteWriter;

constexpr int32_t S = CSpline::HANDLE_STRAIGHT;
constexpr int32_t M = CSpline::HANDLE_SMOOTH;
// Stored as 3: the byte test below expects both modes of a free key as U32(3).
constexpr int32_t F = CSpline::HANDLE_FREE;

std::vector<uint8_t> Write(CSpline& spline)
{
    CMemFile file;
    CArchive ar(&file, true);
    PlaceSDK::SerializeSpline(ar, spline);
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

void Read(const std::vector<uint8_t>& bytes, CSpline& spline)
{
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive ar(&file, false);
    PlaceSDK::SerializeSpline(ar, spline);
}

void ExpectVector(const CVector3& actual, const CVector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

CSpline::CKeyPoint Key(const CVector3& position, const CVector3& in, const CVector3& out, int32_t inMode,
                       int32_t outMode)
{
    return {position, in, out, inMode, outMode};
}

TEST(SplinePointArrayTest, EmptySplineWritesCountFlagAndSubChunk)
{
    CSpline spline;
    spline.SetClosed(true);
    // Eight words, 32 bytes: the fourth is the key count, the fifth the closed flag, and the last
    // three are the sub-chunk, ending in its byte size of 0.
    const std::vector<uint8_t> expected =
        CByteWriter().U32(0xCACA).U32(258).U32(20).U32(0).U32(1).U32(0x100).U32(1).U32(0).Data();
    EXPECT_EQ(Write(spline), expected);
    CSpline read;
    Read(expected, read);
    EXPECT_EQ(read.GetKeyCount(), 0);
    EXPECT_TRUE(read.IsClosed());
}

// Points are written handles first; reading recomputes only what the modes ask for, so free handles come back as
// written and the stream is read to its end.
TEST(SplinePointArrayTest, PointsRoundTripInExchangeOrder)
{
    CSpline spline;
    spline.AddKey(Key({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, F, F));
    spline.AddKey(Key({10, 0, 0}, {9, 1, 0}, {11, -1, 0}, F, 7));
    const std::vector<uint8_t> bytes = Write(spline);
    const std::vector<uint8_t> firstPoint =
        CByteWriter().F32(4).F32(5).F32(6).F32(7).F32(8).F32(9).F32(1).F32(2).F32(3).U32(3).U32(3).Data();
    // A point takes 44 bytes, nine floats and two mode words, so the first one fills bytes 32 to
    // 75.
    ASSERT_EQ(bytes.size(), 32u + 2 * 44u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.begin() + 76), firstPoint);

    CSpline read;
    Read(bytes, read);
    ASSERT_EQ(read.GetKeyCount(), 2);
    EXPECT_FALSE(read.IsClosed());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read.GetKeyPoint(i).position, spline.GetKeyPoint(i).position);
        EXPECT_EQ(read.GetKeyPoint(i).inHandle, spline.GetKeyPoint(i).inHandle);
        EXPECT_EQ(read.GetKeyPoint(i).outHandle, spline.GetKeyPoint(i).outHandle);
    }
    // The mode number comes back as given, and it left the stored out-handle alone.
    EXPECT_EQ(read.GetKeyPoint(1).outMode, 7);
    // Measured on reading.
    EXPECT_GT(read.GetLength(), 9.0f);
}

// Version 257 points have no z; the sub-chunk is skipped whatever its id and size.
TEST(SplinePointArrayTest, OldPointsReadFlatAfterAForeignSubChunk)
{
    // The sub-chunk's third word, 5, gives the bytes to skip; a wrong skip would shift the floats
    // after it. A flat point then takes 32 bytes: x and y of the in-handle, out-handle and
    // position, then two modes.
    const std::vector<uint8_t> bytes = CByteWriter()
                                           .U32(0xCACA).U32(257).U32(0)
                                           .U32(1).U32(0)
                                           .U32(0x7777).U32(9).U32(5).Fill(0xEE, 5)
                                           .F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).U32(0).U32(0)
                                           .Data();
    CSpline spline;
    Read(bytes, spline);
    ASSERT_EQ(spline.GetKeyCount(), 1);
    EXPECT_EQ(spline.GetKeyPoint(0).inHandle, (CVector3{1, 2, 0}));
    EXPECT_EQ(spline.GetKeyPoint(0).outHandle, (CVector3{3, 4, 0}));
    EXPECT_EQ(spline.GetKeyPoint(0).position, (CVector3{5, 6, 0}));
}

TEST(SplinePointArrayTest, BadRecordsThrowAndKeepTheSpline)
{
    CSpline spline;
    spline.AddKey(Key({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, F, F));
    const std::vector<uint8_t> wrongId = CByteWriter().U32(0xCACB).U32(258).U32(20).U32(0).U32(0).Data();
    EXPECT_THROW(Read(wrongId, spline), PlaceSDK::CPlaceException);
    // A count the rest of the stream cannot hold sizes nothing.
    const std::vector<uint8_t> hugeCount =
        CByteWriter().U32(0xCACA).U32(258).U32(0).U32(0x10000000).U32(0).U32(0x100).U32(1).U32(0).Fill(0, 44).Data();
    // 268,435,456 points of 44 bytes would need about 11.8 billion bytes, but only 44 follow the
    // header, so the count has to be checked before memory is reserved.
    EXPECT_THROW(Read(hugeCount, spline), PlaceSDK::CPlaceException);
    EXPECT_EQ(spline.GetKeyCount(), 1);
}

TEST(SplineHandlesTest, StraightAndSmoothRules)
{
    CSpline open;
    open.AddKey(Key({0, 0, 0}, {-5, -5, 0}, {9, 9, 9}, S, S));
    open.AddKey(Key({3, 0, 0}, {9, 9, 9}, {9, 9, 9}, S, S));
    open.UpdateHandles();
    // A straight out-handle sits a third of the way to the next key: 0 + (3 - 0) / 3 = 1.
    ExpectVector(open.GetKeyPoint(0).outHandle, {1, 0, 0}, "out 0");
    // An open path has no key before key 0, so this in-handle has nothing to aim at.
    ExpectVector(open.GetKeyPoint(0).inHandle, {-5, -5, 0}, "in 0 as stored");
    // Both handles of this open path's last key end up on the key itself: the in-handle is at 3,
    // not a third back at 2.
    ExpectVector(open.GetKeyPoint(1).inHandle, {3, 0, 0}, "in 1");
    ExpectVector(open.GetKeyPoint(1).outHandle, {3, 0, 0}, "out 1");

    // Closed: the last key's out-handle faces key 0, and key 0's in-handle comes from the last key.
    CSpline closed;
    closed.AddKey(Key({0, 0, 0}, {}, {}, S, S));
    closed.AddKey(Key({3, 0, 0}, {}, {}, S, S));
    closed.AddKey(Key({3, 3, 0}, {}, {}, S, S));
    closed.SetClosed(true);
    closed.UpdateHandles();
    // A third of the way from {3, 3, 0} to key 0: 3 - 3 / 3 = 2 on both axes.
    ExpectVector(closed.GetKeyPoint(2).outHandle, {2, 2, 0}, "out 2");
    ExpectVector(closed.GetKeyPoint(0).inHandle, {1, 1, 0}, "in 0");

    CSpline smooth;
    smooth.AddKey(Key({1, 1, 0}, {0, 1, 0}, {7, 7, 7}, M, F));
    smooth.UpdateHandles();
    // 2 * {1, 1, 0} - {0, 1, 0}: the smooth in-mode overwrites the out-handle although the
    // out-mode is free.
    ExpectVector(smooth.GetKeyPoint(0).outHandle, {2, 1, 0}, "mirrored");
}

TEST(SplineHandlesTest, InsertIntoStraightSegmentKeepsStraightModes)
{
    CSpline spline;
    spline.AddKey(Key({0, 0, 0}, {}, {}, S, S));
    spline.AddKey(Key({6, 0, 0}, {}, {}, S, S));
    spline.UpdateHandles();
    spline.InsertPoint(0, 0.5f, {3, 3, 0});
    ASSERT_EQ(spline.GetKeyCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(spline.GetKeyPoint(i).inMode, S) << i;
        EXPECT_EQ(spline.GetKeyPoint(i).outMode, S) << i;
    }
    ExpectVector(spline.GetKeyPoint(1).position, {3, 3, 0}, "new key");
    ExpectVector(spline.GetKeyPoint(0).outHandle, {1, 1, 0}, "straight towards the new key");
    // {3, 3, 0} plus a third of the way to {6, 0, 0}, which is {1, -1, 0}.
    ExpectVector(spline.GetKeyPoint(1).outHandle, {4, 2, 0}, "new key's out");
    // InsertPoint has measured the new path itself: two chords of sqrt(18), about 8.5 together.
    EXPECT_GT(spline.GetLength(), 6.0f);
}

// A curved segment is split so that the path keeps its shape: the new key lies on the old curve and both halves
// trace it.
TEST(SplineHandlesTest, InsertIntoCurvedSegmentSplitsIt)
{
    CSpline spline;
    spline.AddKey(Key({0, 0, 0}, {0, 0, 0}, {0, 4, 0}, F, F));
    spline.AddKey(Key({6, 0, 0}, {6, 4, 0}, {6, 0, 0}, M, F));
    CSpline before = spline;
    const float t = 0.25f;
    // The cut lies at 1 - t from key 0.
    const CVector3 onCurve = before.GetSegmentPoint(0, 1.0f - t);
    // With t = 0.25 the cut is at 0.75, the point {5.0625, 2.25, 0}.
    spline.InsertPoint(0, t, onCurve);
    ASSERT_EQ(spline.GetKeyCount(), 3);
    EXPECT_EQ(spline.GetKeyPoint(0).inMode, F);
    EXPECT_EQ(spline.GetKeyPoint(0).outMode, F);
    EXPECT_EQ(spline.GetKeyPoint(1).inMode, M);
    EXPECT_EQ(spline.GetKeyPoint(1).outMode, M);
    // The former key 1 is now key 2, and its smooth in-mode has become free.
    EXPECT_EQ(spline.GetKeyPoint(2).inMode, F);
    EXPECT_EQ(spline.GetKeyPoint(2).outMode, F);
    ExpectVector(spline.GetKeyPoint(1).position, onCurve, "new key on the curve");
    // Only the first half is compared. A cut at 0.75 gives the split's own handles lengths of 3 to
    // 1, while the smooth new key has equal ones, so the second half leaves the old curve.
    ExpectVector(spline.GetSegmentPoint(0, 0.5f), before.GetSegmentPoint(0, 0.5f * (1.0f - t)), "first half");

    // Cut in the middle, the mirrored handles of the new key are the split's own: both halves trace the curve.
    CSpline middle = before;
    middle.InsertPoint(0, 0.5f, before.GetSegmentPoint(0, 0.5f));
    ExpectVector(middle.GetSegmentPoint(0, 0.5f), before.GetSegmentPoint(0, 0.25f), "first half of the middle cut");
    ExpectVector(middle.GetSegmentPoint(1, 0.5f), before.GetSegmentPoint(0, 0.75f), "second half of the middle cut");

    // Moved elsewhere, the new key takes its handles along.
    CSpline moved = before;
    moved.InsertPoint(0, t, {onCurve.x, onCurve.y + 2, 0});
    // The handles come from the cut at t and then shift by the new key's offset from the curve,
    // here 2 in y.
    ExpectVector(moved.GetKeyPoint(1).inHandle - spline.GetKeyPoint(1).inHandle, {0, 2, 0}, "in moved");
    ExpectVector(moved.GetKeyPoint(1).outHandle - spline.GetKeyPoint(1).outHandle, {0, 2, 0}, "out moved");
}

}  // namespace
