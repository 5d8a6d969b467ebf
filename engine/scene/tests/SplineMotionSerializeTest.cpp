#include "engine/scene/ValueControllers.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/MemFile.h"
#include "engine/core/PlaceException.h"
#include "engine/scene/SceneSerialize.h"
#include "engine/scene/tests/SceneTestClasses.h"
#include "tests/support/ErrorOf.h"

namespace {

using namespace Engine::Scene;
using SceneTest::NewIn;
using Engine::CRefPtr;
using Engine::Geometry::CSpline;
using Engine::Geometry::CVector3;

using CBytes = std::vector<std::uint8_t>;

CBytes WriteRef(CAnimatable* pObject)
{
    CMemFile file;
    CArchive ar(&file, true);
    WriteObjectRef(ar, pObject, kSceneVersion);
    return CBytes(file.GetData(), file.GetData() + file.GetSize());
}

CRefPtr<CAnimatable> ReadRef(CObjectArena& arena, const CBytes& bytes)
{
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive ar(&file, false);
    CRefPtr<CAnimatable> object = ReadObjectByClassName(ar, kSceneVersion, {&arena, nullptr});
    EXPECT_EQ(ar.GetBytesLeft(), 0);
    return object;
}

// The amount and the path's key points, modes and closed flag come back; the path is measured again, so the motion
// gives the same point.
TEST(SplineMotionSerializeTest, AmountAndPathRoundTrip)
{
    CObjectArena arena;
    CRefPtr<CSplineMotionController> motion(NewIn<CSplineMotionController>(arena));
    motion->SetAmount(25.0f);
    CSpline& spline = motion->GetSpline().GetSpline();
    spline.AddKey({{0, 0, 0}, {-1, 1, 0}, {1, -1, 0}, CSpline::HANDLE_FREE, CSpline::HANDLE_FREE});
    spline.AddKey({{8, 4, 0}, {6, 4, 0}, {10, 4, 0}, CSpline::HANDLE_FREE, CSpline::HANDLE_SMOOTH});
    spline.AddKey({{0, 9, 2}, {2, 9, 2}, {-2, 9, 2}, CSpline::HANDLE_FREE, CSpline::HANDLE_FREE});
    spline.SetClosed(true);
    spline.RebuildLengthTable();
    const CBytes bytes = WriteRef(motion.Get());

    CObjectArena readArena;
    CRefPtr<CAnimatable> read = ReadRef(readArena, bytes);
    auto* pRead = Engine::DynamicCast<CSplineMotionController>(read.Get());
    ASSERT_NE(pRead, nullptr);
    EXPECT_FLOAT_EQ(pRead->GetAmount(), 25.0f);
    const CSpline& readSpline = pRead->GetSpline().GetSpline();
    ASSERT_EQ(readSpline.GetKeyCount(), 3);
    EXPECT_TRUE(readSpline.IsClosed());
    for (int i = 0; i < 3; ++i) {
        const CSpline::CExchangePoint a = spline.GetKeyPoint(i);
        const CSpline::CExchangePoint b = readSpline.GetKeyPoint(i);
        EXPECT_EQ(a.position, b.position) << i;
        EXPECT_EQ(a.inHandle, b.inHandle) << i;
        EXPECT_EQ(a.outHandle, b.outHandle) << i;
        EXPECT_EQ(a.inMode, b.inMode) << i;
        EXPECT_EQ(a.outMode, b.outMode) << i;
    }
    EXPECT_FLOAT_EQ(readSpline.GetLength(), spline.GetLength());
    const CVector3 expected = spline.GetPointAt(0.25f);
    EXPECT_FLOAT_EQ(pRead->GetTypedValue().x, expected.x);
    EXPECT_FLOAT_EQ(pRead->GetTypedValue().y, expected.y);
    // What was read writes the same bytes.
    readArena.ClearObjects();
    EXPECT_EQ(WriteRef(pRead), bytes);
}

// A path cut inside its points is refused by the point count before any key is made; a stream cut inside the amount
// gives the archive's read error.
TEST(SplineMotionSerializeTest, CutStreamsThrow)
{
    CObjectArena arena;
    CRefPtr<CSplineMotionController> motion(NewIn<CSplineMotionController>(arena));
    motion->GetSpline().GetSpline().AddKey({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}});
    const CBytes bytes = WriteRef(motion.Get());
    // Point 44 bytes, empty sub-chunk 12, count and closed flag 8, chunk header 12, amount 4.
    const std::size_t nAmountEnd = bytes.size() - 44 - 12 - 8 - 12;
    CBytes cutInPoint(bytes.begin(), bytes.end() - 2);
    CObjectArena firstArena;
    EXPECT_THROW(ReadRef(firstArena, cutInPoint), PlaceSDK::CPlaceException);
    CBytes cutInAmount(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nAmountEnd - 1));
    CObjectArena secondArena;
    EXPECT_EQ(TestSupport::ErrorOf([&] { ReadRef(secondArena, cutInAmount); }),
              "Archive serialization error: Cannot read 4 bytes, 3 readed");
}

}  // namespace
