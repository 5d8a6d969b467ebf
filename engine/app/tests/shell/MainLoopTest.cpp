#include "engine/app/tests/shell/ShellTestApp.h"

#include <sys/stat.h>

namespace ShellTests {
namespace {

using MainLoopTest = ShellTest;

// Elapsed time is used up in whole steps of 1 / min_fps seconds and one shorter step for the rest; only the
// very last step of a tick is flagged last.
TEST_F(MainLoopTest, ElapsedTimeRunsWholeStepsThenTheRemainder) {
    struct SCase {
        int minFps;
        uint64_t elapsedMs;
        std::vector<std::pair<int64_t, bool>> steps;  // length, last
    };
    const SCase cases[] = {
        {30, 50, {{33333, false}, {16667, true}}},
        {5, 350, {{200000, false}, {150000, true}}},
        {30, 100, {{33333, false}, {33333, false}, {33333, false}, {1, true}}},
        {50, 40, {{20000, false}, {20000, true}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.minFps);
        auto app = MakeApp();
        WriteSettings("<settings><graphics min_fps=\"" + std::to_string(c.minFps) + "\"/></settings>");
        ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
        app->Activate();
        m_clock.Advance(c.elapsedMs);
        app->Tick();
        ASSERT_EQ(app->m_steps.size(), c.steps.size());
        int64_t t = app->m_steps[0].time;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(app->m_steps[i].length, c.steps[i].first) << i;
            EXPECT_EQ(app->m_steps[i].last, c.steps[i].second) << i;
            EXPECT_EQ(app->m_steps[i].time, t) << i;
            t += app->m_steps[i].length;
        }
        ASSERT_EQ(app->m_updates.size(), 1u);
        EXPECT_EQ(app->m_updates[0].length, static_cast<int64_t>(c.elapsedMs) * 1000);
        EXPECT_EQ(app->m_nRenders, 1);
    }
}

TEST_F(MainLoopTest, MoreThanHundredStepsRunExactlyOne) {
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock));
    app->Activate();
    // min_fps 30: 101 whole steps of 33333 us.
    m_clock.Advance(3367);
    app->Tick();
    EXPECT_EQ(CountLog("nTickCount is too big: 101"), 1);
    ASSERT_EQ(app->m_steps.size(), 1u);
    EXPECT_EQ(app->m_steps[0].length, 33333);
    EXPECT_TRUE(app->m_steps[0].last);

    // The dropped time is gone: the next tick sees only its own time.
    app->m_steps.clear();
    m_clock.Advance(10);
    app->Tick();
    ASSERT_EQ(app->m_steps.size(), 1u);
    EXPECT_EQ(app->m_steps[0].length, 10000);
}

TEST_F(MainLoopTest, MaxFpsWaitsUntilMoreThanThePaceHasPassed) {
    auto app = MakeApp();
    WriteSettings("<settings><graphics max_fps=\"60\"/></settings>");
    ASSERT_TRUE(app->Start(m_clock));
    app->Activate();
    // Every reading of the clock moves it on by one millisecond: the tick spins until 17 ms (more than 16665 us).
    uint64_t readings = 0;
    const uint64_t start = m_clock.Now();
    auto shared = std::make_shared<uint64_t>(start);
    app->GetTimer().SetMillisecondSource([shared, &readings] {
        ++readings;
        return (*shared)++;
    });
    readings = 0;
    app->Tick();
    ASSERT_EQ(app->m_updates.size(), 1u);
    EXPECT_EQ(app->m_updates[0].length, 17000);
    EXPECT_EQ(readings, 18u);
    // The overshoot is under a millisecond: a zero sleep.
    EXPECT_EQ(app->m_sleeps, std::vector<uint32_t>{0});
}

TEST_F(MainLoopTest, NoPacingUpdatesAsSoonAsTimePassed) {
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock));
    app->Activate();
    m_clock.Advance(1);
    app->Tick();
    ASSERT_EQ(app->m_updates.size(), 1u);
    EXPECT_EQ(app->m_updates[0].length, 1000);
    EXPECT_TRUE(app->m_sleeps.empty());
}

TEST_F(MainLoopTest, ClockBehindTheLastUpdateSkipsTheFrame) {
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock));
    app->Activate();
    m_clock.Advance(100);
    app->Tick();
    ASSERT_EQ(app->m_nRenders, 1);

    m_clock.Set(m_clock.Now() - 60);
    app->Tick();
    EXPECT_EQ(CountLog("CurrentTimer < LastTimer : FAILED : 40000 < 100000"), 1);
    EXPECT_EQ(app->m_nRenders, 1);
    EXPECT_EQ(app->m_updates.size(), 1u);

    // Resynchronised: the next tick runs normally from the new time.
    m_clock.Advance(20);
    app->Tick();
    EXPECT_EQ(app->m_nRenders, 2);
    ASSERT_EQ(app->m_updates.size(), 2u);
    EXPECT_EQ(app->m_updates[1].length, 20000);
}

// A min_fps past a million would make the step 0 microseconds long: the value read is clamped into 1 .. 1,000,000.
TEST_F(MainLoopTest, MinFpsOutOfRangeIsClamped) {
    const std::pair<const char*, int32_t> cases[] = {{"2000000", 1000000}, {"2147483647", 1000000}, {"0", 1},
                                                     {"-5", 1}};
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        auto app = MakeApp();
        WriteSettings(std::string("<settings><graphics min_fps=\"") + text + "\"/></settings>");
        ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
        EXPECT_EQ(app->m_nMinFps, expected);
        app->Activate();
        m_clock.Advance(20);
        app->Tick();
        EXPECT_EQ(app->m_nRenders, 1);
        ASSERT_FALSE(app->m_steps.empty());
    }
}

// A multiplier that would stop the clock, run it backwards or make it not a number is refused with a log line;
// the clock keeps running at the speed in force and frames are drawn.
TEST_F(MainLoopTest, TimerMultiplierThatStopsOrReversesTheClockIsRefused) {
    for (const char* text : {"0", "nan", "-1", "inf", "-0"}) {
        SCOPED_TRACE(text);
        auto app = MakeApp();
        WriteSettings(std::string("<settings timer_multiplier=\"") + text + "\"/>");
        ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
        EXPECT_EQ(CountLog(std::string("timer_multiplier : FAILED : '") + text + "' is not a positive number, keeping 1"),
                  1);
        EXPECT_EQ(app->GetTimer().GetMultiplier(), 1.0);
        app->Activate();
        for (int i = 0; i < 2; ++i) {
            m_clock.Advance(20);
            app->Tick();
        }
        EXPECT_EQ(app->m_nRenders, 2);
        ASSERT_EQ(app->m_updates.size(), 2u);
        EXPECT_EQ(app->m_updates[1].length, 20000);
    }
}

// A positive multiplier is taken: the game clock runs at that speed.
TEST_F(MainLoopTest, PositiveTimerMultiplierScalesTheClock) {
    auto app = MakeApp();
    WriteSettings("<settings timer_multiplier=\"2.5\"/>");
    ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
    EXPECT_EQ(app->GetTimer().GetMultiplier(), 2.5);
    app->Activate();
    m_clock.Advance(20);
    app->Tick();
    m_clock.Advance(20);
    app->Tick();
    ASSERT_EQ(app->m_updates.size(), 2u);
    EXPECT_EQ(app->m_updates[1].length, 50000);
}

TEST_F(MainLoopTest, InactiveApplicationDoesNotTick) {
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock));
    m_clock.Advance(50);
    app->Tick();
    EXPECT_EQ(app->m_nRenders, 0);
    EXPECT_TRUE(app->IsSuspended());
}

TEST_F(MainLoopTest, VideoCaptureWritesOneNumberedBitmapPerFrame) {
    auto app = MakeApp();
    WriteSettings("<settings capture_video=\"yes\"><graphics window_width=\"64\" window_height=\"48\"/></settings>");
    ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
    app->Activate();
    for (int i = 0; i < 2; ++i) {
        m_clock.Advance(20);
        app->Tick();
    }
    EXPECT_TRUE(m_dir.Exists("video00000.bmp"));
    EXPECT_TRUE(m_dir.Exists("video00001.bmp"));
    EXPECT_FALSE(m_dir.Exists("video00002.bmp"));
    const std::string bmp = m_dir.Read("video00001.bmp");
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // Width and height of the 64x48 logical screen.
    EXPECT_EQ(static_cast<uint8_t>(bmp[18]), 64);
    EXPECT_EQ(static_cast<uint8_t>(bmp[22]), 48);
}

// A driver that keeps the renderer's own back-buffer read, which throws.
class CNoBackBufferGraphics : public TestSupport::CNullGraphics {
public:
    using CGraphics_Null::CGraphics_Null;
    void GetBackBufferBitmap(Engine::CReferenced* pBitmap) override {
        Engine::Graphics::CGraphics::GetBackBufferBitmap(pBitmap);
    }
    static Engine::CGraphicsDriver* Factory(Engine::CInput* pInput) { return new CNoBackBufferGraphics(pInput); }
};

// Capturing with a driver that cannot read its back buffer logs one line, stops capturing and goes on drawing.
TEST_F(MainLoopTest, VideoCaptureStopsWhenTheDriverCannotReadItsBackBuffer) {
    auto app = MakeApp();
    for (Engine::CGraphicsDriverRecord& record : app->GetGraphicsDriverList())
        record.m_factory = &CNoBackBufferGraphics::Factory;
    WriteSettings("<settings capture_video=\"yes\"/>");
    ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
    app->Activate();
    for (int i = 0; i < 3; ++i) {
        m_clock.Advance(20);
        app->Tick();
    }
    EXPECT_EQ(app->m_nRenders, 3);
    EXPECT_TRUE(app->GetFatalMessage().IsEmpty()) << app->GetFatalMessage().CStr();
    EXPECT_FALSE(app->m_bCaptureVideo);
    EXPECT_FALSE(m_dir.Exists("video00000.bmp"));
    EXPECT_EQ(CountLog("CApplication::RenderFrame() : video capture stopped : "
                       "CGraphics::GetBackBufferBitmap(...) : FAILED: Not implemented"),
              1);
}

TEST_F(MainLoopTest, UnparsableCaptureFlagFailsTheStart) {
    auto app = MakeApp();
    WriteSettings("<settings capture_video=\"sometimes\"/>");
    EXPECT_FALSE(app->Start(m_clock));
    EXPECT_FALSE(app->GetFatalMessage().IsEmpty());
}

// After a suspension the music waits for the device: BeginFrame is polled every 100 ms until it succeeds.
TEST_F(MainLoopTest, LostDeviceIsPolledBeforeTheMusicResumes) {
    TestSupport::CNullGraphics::Script().beginFrameFailures = 3;
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
    app->Activate();
    CSoundManager& sound = CSoundManager::GetInstance();
    ASSERT_NE(sound.GetDriver(), nullptr);
    sound.PauseGroup(1);
    m_clock.Advance(20);
    app->Tick();
    EXPECT_EQ(app->m_sleeps, (std::vector<uint32_t>{100, 100, 100}));
    EXPECT_EQ(app->Null()->Count("BeginFrame"), 5);
    EXPECT_FALSE(sound.IsGroupPaused(1));
    EXPECT_EQ(app->m_nRenders, 1);
}

}  // namespace
}  // namespace ShellTests
