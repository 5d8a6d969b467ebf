#include "engine/app/DemoCommand.h"
#include "engine/app/DemoRecorder.h"
#include "engine/core/Random.h"

#include "engine/app/tests/DemoFileTestApp.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using DemoTestSupport::CDemoTestApp;
using TestSupport::CByteWriter;

class DemoRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::CDemoRecorder::SetSeedSource([] { return 0x1234u; });
        path = dir.File("Application.demo");
        ASSERT_TRUE(Engine::StartDemoRecording(app, path.c_str()));
    }
    void TearDown() override { Engine::CDemoRecorder::SetSeedSource(nullptr); }

    // The bytes written after the header and the commands already checked.
    std::string Written(size_t nFrom) const { return dir.Read("Application.demo").substr(nFrom); }

    // Runs one tick after the clock moved on.
    void TickAfter(uint64_t nMilliseconds)
    {
        app.clock.Advance(nMilliseconds);
        app.Tick();
    }

    TestSupport::CLogCapture capture;
    TestSupport::CTempDir dir;
    std::string path;
    CDemoTestApp app;
};

// The bytes of one update as the recorder writes them: random count, update, the steps, end of steps.
void AppendUpdate(CByteWriter& w, uint32_t nRandomCount, int64_t nLast, int64_t nNow,
                  const std::vector<std::pair<int64_t, bool>>& steps)
{
    w.U8(8).U32(nRandomCount);
    w.U8(2).F64(static_cast<double>(nLast) * 1e-6).F64(static_cast<double>(nNow - nLast) * 1e-6);
    int64_t t = nLast;
    for (const auto& [nStep, bLast] : steps) {
        w.U8(1).F64(static_cast<double>(t) * 1e-6).F64(static_cast<double>(nStep) * 1e-6).U8(bLast ? 1 : 0);
        t += nStep;
    }
    w.U8(3).F64(static_cast<double>(nNow) * 1e-6).F64(static_cast<double>(nNow - nLast) * 1e-6);
}

TEST_F(DemoRecorderTest, HeaderSeedAndTheCommandsOfOneFrameInOrder)
{
    EXPECT_EQ(app.GetDemoPassThrough()->GetType(), Engine::CDemoRecorder::GetStaticType());
    // The generator was seeded with the recording's seed.
    Engine::CRandom expected(0x1234u);
    Engine::CRandom& global = Engine::GetGlobalRandom();
    const uint32_t nFirst = global.Next();
    EXPECT_EQ(nFirst, expected.Next());
    const uint32_t nCalls = global.GetCalls();

    TickAfter(50);

    CByteWriter w;
    w.Tag("DEMO").U32(0x6000).U32(0x1234);
    w.U8(6);
    // The first input record: the area differs from the all-zero record before it (absolute flag on).
    w.U8(4).U8(8).I32(800).I32(600).U8(1).U8(0);
    // 30 steps a second and 50 ms: a whole step, then the rest, which is the last.
    AppendUpdate(w, nCalls, 0, 50000, {{33333, false}, {16667, true}});
    w.U8(5);
    EXPECT_EQ(dir.Read("Application.demo"), w.Str());
    EXPECT_EQ(app.graphics->Count("Present"), 1);
}

TEST_F(DemoRecorderTest, IdleFramesKeyEventsAndAClockBehind)
{
    TickAfter(40);
    const size_t nAfterFirst = dir.Read("Application.demo").size();
    uint32_t nCalls = Engine::GetGlobalRandom().GetCalls();

    // Nothing changed: the input record is a single zero mask byte.
    TickAfter(40);
    CByteWriter idle;
    idle.U8(6).U8(4).U8(0);
    AppendUpdate(idle, nCalls, 40000, 80000, {{33333, false}, {6667, true}});
    idle.U8(5);
    EXPECT_EQ(Written(nAfterFirst), idle.Str());

    // A key that went down and up between two polls: events of kinds 1 and 2, and the key down in the table for
    // this poll, so that its press is not lost.
    const size_t nAfterIdle = nAfterFirst + idle.Size();
    nCalls = Engine::GetGlobalRandom().GetCalls();
    app.OnKeyDown(30);
    app.OnKeyUp(30);
    TickAfter(20);
    CByteWriter keys;
    keys.U8(6).U8(4).U8(16).U32(1).U32(30).U8(0).U8(1).U32(2).I32(1).I32(30).I32(2).I32(30);
    AppendUpdate(keys, nCalls, 80000, 100000, {{20000, true}});
    keys.U8(5);
    EXPECT_EQ(Written(nAfterIdle), keys.Str());

    // A key held over a poll: a table entry {code, previous, current}, beside the tapped key's release.
    const size_t nAfterKeys = nAfterIdle + keys.Size();
    app.OnKeyDown(57);
    TickAfter(10);
    const std::string held = Written(nAfterKeys);
    CByteWriter heldInput;
    heldInput.U8(6).U8(4).U8(16).U32(2).U32(30).U8(1).U8(0).U32(57).U8(0).U8(1).U32(1).I32(1).I32(57);
    EXPECT_EQ(held.substr(0, heldInput.Size()), heldInput.Str());

    // The clock found behind the last update: only the frame and the input record are written.
    const size_t nAfterHeld = nAfterKeys + held.size();
    app.clock.Set(app.clock.Now() - 500);
    app.Tick();
    CByteWriter behind;
    behind.U8(6).U8(4).U8(16).U32(2).U32(30).U8(0).U8(0).U32(57).U8(1).U8(1).U32(0);
    EXPECT_EQ(Written(nAfterHeld), behind.Str());
}

TEST_F(DemoRecorderTest, MouseMotionButtonsAndVideoMode)
{
    TickAfter(40);
    const size_t nStart = dir.Read("Application.demo").size();
    app.OnMouseMove(100, 50);
    app.OnMouseDown(0);
    TickAfter(40);
    CByteWriter w;
    w.U8(6).U8(4).U8(1 | 2 | 4).I32(100).I32(50).I32(0).I32(100).I32(50).I32(0);
    w.U8(1).U8(0).U8(0).U8(0).U8(0).U8(0);
    EXPECT_EQ(Written(nStart).substr(0, w.Size()), w.Str());

    const size_t nBeforeMode = dir.Read("Application.demo").size();
    app.graphics->m_videoMode.m_nWidth = 1024;
    app.graphics->m_videoMode.m_nHeight = 768;
    app.graphics->m_videoMode.m_nScreenWidth = 1280;
    app.graphics->m_videoMode.m_nScreenHeight = 1024;
    app.graphics->m_videoMode.m_bFullscreen = true;
    app.graphics->m_videoMode.m_nBitsPerPixel = 24;
    app.GetDemoPassThrough()->OnVideoMode(app.graphics);
    app.graphics->m_videoMode.m_bFullscreen = false;
    app.graphics->m_videoMode.m_nBitsPerPixel = 16;
    app.GetDemoPassThrough()->OnVideoMode(app.graphics);
    CByteWriter modes;
    modes.U8(7).I32(1024).I32(768).I32(1280).I32(1024).I32(3);
    modes.U8(7).I32(1024).I32(768).I32(1280).I32(1024).I32(0);
    EXPECT_EQ(Written(nBeforeMode), modes.Str());
}

TEST(DemoRecorderOpenTest, AFileThatCannotBeCreatedKeepsThePlainPassThrough)
{
    TestSupport::CLogCapture capture;
    TestSupport::CTempDir dir;
    CDemoTestApp app;
    EXPECT_FALSE(Engine::StartDemoRecording(app, dir.File("missing/folder/Application.demo").c_str()));
    EXPECT_EQ(app.GetDemoPassThrough()->GetType(), Engine::CDemoPassThrough::GetStaticType());
    app.clock.Advance(40);
    app.Tick();
    EXPECT_EQ(app.graphics->Count("Present"), 1);
}

}  // namespace
