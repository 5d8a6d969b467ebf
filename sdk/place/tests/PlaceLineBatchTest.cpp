/*
 * Tests how CLineBatch turns points, segments and rectangles into draws: joining by mode,
 * clipping, colour packing, and flushing when the buffer is full or cannot be locked. Vertices
 * gather in a buffer reached through the graphics object's GetLineBatch() and go out as a
 * gDrawPrimitive call, either on DrawPending() or when the next segment no longer fits. The tests
 * read the calls that a fake device recorded, so they flush before looking at the result. The join
 * mode is static, not part of a batch object.
 */
#include "sdk/place/PlaceLineBatch.h"

#include "engine/graphics/DrawContext.h"
#include "engine/graphics/LineBatch.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/NullGraphics.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Engine::Graphics::CLineVertex;
using PlaceSDK::CLineBatch;
using TestSupport::SGraphicsCall;

class PlaceLineBatchTest : public ::testing::Test {
protected:
    PlaceLineBatchTest() : m_context(&m_app.Graphics())
    {
        // The buffer has to exist before a test adds vertices; the record is cleared afterwards so
        // that setup calls are not counted.
        CLineBatch::CreateBuffer(m_context);
        m_app.Graphics().ClearCalls();
    }
    // The mode is static and would otherwise carry over into the next test.
    ~PlaceLineBatchTest() override { CLineBatch::SetMode(CLineBatch::MODE_NONE); }

    std::vector<SGraphicsCall> Draws() { return m_app.Graphics().CallsNamed("gDrawPrimitive"); }

    // Rebuilds typed vertices from the raw bytes kept with a draw. The copy avoids reading a byte
    // buffer through a pointer of another type.
    static std::vector<CLineVertex> VerticesOf(const SGraphicsCall& draw)
    {
        std::vector<CLineVertex> vertices(draw.vertices.size() / sizeof(CLineVertex));
        std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(CLineVertex));
        return vertices;
    }

    // Declared before m_context, which is constructed from the address of its graphics object.
    TestSupport::CFakeAppContext m_app;
    Engine::Graphics::CDrawContext m_context;
};

TEST_F(PlaceLineBatchTest, ModesJoinPointsIntoSegments)
{
    CLineBatch batch(m_context);
    // A one-point loop draws nothing.
    CLineBatch::SetMode(CLineBatch::MODE_LOOP);
    batch.AddVertex(0xFFFFFFFF, 1.0f, 1.0f, 0.0f);
    batch.End();
    batch.DrawPending();
    EXPECT_TRUE(Draws().empty());

    // Three pairs' worth of points minus one: the odd point stays alone.
    CLineBatch::SetMode(CLineBatch::MODE_PAIRS);
    // Points 0-1 and 2-3 form segments; point 4 has no partner and is dropped.
    for (int i = 0; i < 5; ++i)
        batch.AddVertex(0xFFFFFFFF, static_cast<float>(i), 0.0f, 0.0f);
    batch.End();
    batch.DrawPending();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].args[0], 2.0);
    // The count is in primitives, not vertices: two segments from four points.
    EXPECT_EQ(Draws()[0].args[3], 2.0);
    m_app.Graphics().ClearCalls();

    // A rectangle is a closed loop of four segments, and the mode ends as none.
    batch.m_offset = {10.0f, 0.0f, 0.0f};
    // Each segment stores both of its ends, so four sides give eight vertices. The offset adds 10
    // to x, and the closing side runs from (10, 2) back to (10, 0).
    batch.DrawRect(0xFFFFFFFF, 0.0f, 0.0f, 4.0f, 2.0f);
    EXPECT_EQ(CLineBatch::GetMode(), CLineBatch::MODE_NONE);
    batch.DrawPending();
    ASSERT_EQ(Draws().size(), 1u);
    const std::vector<CLineVertex> v = VerticesOf(Draws()[0]);
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[6].x, 10.0f);
    EXPECT_EQ(v[6].y, 2.0f);
    EXPECT_EQ(v[7].x, 10.0f);
    EXPECT_EQ(v[7].y, 0.0f);
}

TEST_F(PlaceLineBatchTest, ClippingDropsOutsideSegmentsAndCutsCrossingOnes)
{
    CLineBatch batch(m_context);
    batch.m_bClip = true;
    batch.m_fClipX = 0.0f;
    batch.m_fClipY = 0.0f;
    batch.m_fClipWidth = 10.0f;
    batch.m_fClipHeight = 10.0f;
    // Both ends lie beyond the right and bottom edges, so nothing is queued for the flush.
    batch.AddSegment({20.0f, 20.0f, 0.0f}, {30.0f, 25.0f, 0.0f}, 0xFFFFFFFF, 0xFFFFFFFF);
    batch.DrawPending();
    EXPECT_TRUE(Draws().empty());
    // Crosses the whole rectangle, so both ends are cut: x from -10 to 20 becomes 0 to 10. The
    // next segment has one end inside and loses just the part above y = 0. The order of the ends
    // is kept.
    batch.AddSegment({-10.0f, 5.0f, 0.0f}, {20.0f, 5.0f, 0.0f}, 0xFFFFFFFF, 0xFFFFFFFF);
    batch.AddSegment({5.0f, -5.0f, 0.0f}, {5.0f, 5.0f, 0.0f}, 0xFFFFFFFF, 0xFFFFFFFF);
    batch.DrawPending();
    ASSERT_EQ(Draws().size(), 1u);
    const std::vector<CLineVertex> v = VerticesOf(Draws()[0]);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[1].x, 10.0f);
    EXPECT_FLOAT_EQ(v[2].y, 0.0f);
    EXPECT_FLOAT_EQ(v[3].y, 5.0f);
}

TEST_F(PlaceLineBatchTest, GlobalAlphaScalesTheAlphaByteAndColoursFollowTheDevice)
{
    m_app.Graphics().SetGlobalAlpha(0.5f);
    CLineBatch batch(m_context);
    batch.AddSegment({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0xFF00FF00, 0xFF0000FF);
    batch.DrawPending();
    // The first segment is already flushed, so the two draws show one byte order each.
    m_app.Graphics().m_bVertexColorRGBA = false;
    batch.AddSegment({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0xFF00FF00, 0xFF0000FF);
    batch.DrawPending();
    ASSERT_EQ(Draws().size(), 2u);
    // 255 x 0.5 = 127.5, cut down to 127 or 0x7F; the colour bytes are not scaled.
    EXPECT_EQ(VerticesOf(Draws()[0])[0].colour, 0x7F00FF00u);
    EXPECT_EQ(VerticesOf(Draws()[0])[1].colour, 0x7F0000FFu);
    // Red and blue trade places on this device. The second vertex is checked because the first is
    // pure green and would look the same either way.
    EXPECT_EQ(VerticesOf(Draws()[1])[1].colour, 0x7FFF0000u);
}

TEST_F(PlaceLineBatchTest, AFullBufferDrawsWithoutSplittingASegment)
{
    CLineBatch batch(m_context);
    batch.m_bPointMode = true;
    // After 1023 points nothing has been drawn, but there is no longer room for the two vertices
    // of a segment. The points must go out first and the segment then starts the buffer afresh,
    // leaving a count of 2.
    for (int i = 0; i < 1023; ++i)
        batch.AddPoint({static_cast<float>(i), 0.0f, 0.0f}, 0xFFFFFFFF);
    EXPECT_TRUE(Draws().empty());
    batch.AddSegment({1.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 0.0f}, 0xFFFFFFFF, 0xFFFFFFFF);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].args[3], 1023.0);
    EXPECT_EQ(m_app.Graphics().GetLineBatch().m_nVertexCount, 2);
    batch.DrawPending();
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[1].args[0], 1.0);
    // In point mode the two ends of a segment count as two points.
    EXPECT_EQ(Draws()[1].args[3], 2.0);
}

// A lock that gives no memory draws nothing but must still be undone, or the buffer stays locked for good.
TEST_F(PlaceLineBatchTest, AFailedLockIsUndoneAndDrawsNothing)
{
    auto* pBuffer =
        dynamic_cast<TestSupport::CNullVertexBuffer*>(m_app.Graphics().GetLineBatch().GetVertexBuffer());
    ASSERT_NE(pBuffer, nullptr);
    pBuffer->m_bFailLock = true;
    // The counters are compared with their values here, so locks made during setup do not matter.
    const size_t nLocks = pBuffer->m_locks.size();
    const int nUnlocks = pBuffer->m_nUnlocks;
    CLineBatch batch(m_context);
    batch.AddSegment({1.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 0.0f}, 0xFFFFFFFF, 0xFFFFFFFF);
    batch.DrawPending();
    EXPECT_EQ(pBuffer->m_locks.size(), nLocks + 1);
    EXPECT_EQ(pBuffer->m_nUnlocks, nUnlocks + 1);
    EXPECT_TRUE(Draws().empty());
    // The vertices are given up rather than kept for another try, so the next batch starts from an
    // empty buffer.
    EXPECT_EQ(m_app.Graphics().GetLineBatch().m_nVertexCount, 0);
}

}  // namespace
