/*
 * Checks how the loading runner collects work items, spreads their units over drawn frames,
 * sleeps, restarts and recovers from a failure. The fixture wires five recording sources, a fake
 * clock and a recording driver to one runner, and the driver, services and work items write to the
 * shared m_log, so a test reads the order of a run back as a list of strings. A test sets unit
 * counts and hooks on the sources, starts a run, then compares the log, the progress values or the
 * sleeps. The settings must be in place before the run, because items are built from them when
 * work is collected.
 */
#include "engine/app/Application.h"
#include "engine/app/DemoPlayer.h"
#include "engine/app/LoadingRunner.h"
#include "engine/app/tests/LoadingTestDoubles.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace LoadingTests {
namespace {

// The application the runner works on, with a driver and services that write to the given log.
// Driver() casts m_pGraphics back without a check, which holds because the constructor stores a
// CRecordingDriver there.
class CRunnerApp : public Engine::CApplication {
public:
    explicit CRunnerApp(Log& log) {
        m_pGraphics = new CRecordingDriver(log);
        SetSystemServices(std::make_unique<CRecordingServices>(log));
    }
    Engine::CString GetConfigFileName() const override { return "Test.cfg"; }
    Engine::CString GetPakFileName() const override { return ""; }
    Engine::CString GetLocaleFileName() const override { return ""; }
    CRecordingDriver* Driver() const { return static_cast<CRecordingDriver*>(m_pGraphics); }
};

class LoadingRunnerTest : public ::testing::Test {
protected:
    LoadingRunnerTest() : m_app(m_log), m_runner(&m_app), m_sprites(m_log, "spr"), m_particles(m_log, "glim"),
                          m_samples(m_log, "snd"), m_places(m_log, "place"), m_maps(m_log, "map") {
        // The order of this list is the order in which the sources' units run, and several tests
        // compare against it.
        m_runner.SetSources({&m_sprites, &m_particles, &m_samples, &m_places, &m_maps});
        // Sleeps are noted instead of waited for, so the tests can compare the requested
        // milliseconds without taking that time.
        m_runner.SetSleepFunction([this](uint32_t ms) { m_sleeps.push_back(ms); });
        // The fake source is set before Start so that the timer starts from the clock the tests
        // advance.
        m_app.GetTimer().SetMillisecondSource(m_clock.Source());
        m_app.GetTimer().Start();
    }
    // The log entries that start with the prefix, in order.
    Log Only(const std::string& prefix) const {
        Log out;
        for (const std::string& s : m_log)
            if (s.compare(0, prefix.size(), prefix) == 0)
                out.push_back(s);
        return out;
    }
    // How many units ran between consecutive drawn frames (and after the last).
    std::vector<int> UnitsBetweenPresents() const {
        // Each "present" opens a new counter and each unit entry adds to the latest one, so units
        // logged before the first present are dropped. Prepare and finish entries hold a dot too
        // and have to be filtered out by name. For example present, snd.0, snd.1, present gives
        // {2, 0}.
        std::vector<int> counts;
        for (const std::string& s : m_log) {
            if (s == "present")
                counts.push_back(0);
            else if (!counts.empty() && s.find('.') != std::string::npos && s.find("prepare") == std::string::npos &&
                     s.find("finish") == std::string::npos)
                ++counts.back();
        }
        return counts;
    }

    // Declared first because m_app and the sources are given references to it: it is built before
    // them and destroyed after them.
    Log m_log;
    TestSupport::CFakeClock m_clock;
    CRunnerApp m_app;
    Engine::CLoadingRunner m_runner;
    CRecordingSource m_sprites, m_particles, m_samples, m_places, m_maps;
    CRecordingCallback m_callback;
    std::vector<uint32_t> m_sleeps;
};

TEST_F(LoadingRunnerTest, WorkListNumbersUnitsAcrossItemsAndPreparesOnAdd) {
    Log log;
    Engine::ClassTypeNode node{Engine::CLoadingWork::GetStaticType()};
    Engine::CLoadingWorkList list;
    list.Add(Engine::CRefPtr<Engine::CLoadingWork>(new CRecordingWork(log, "a", 2, &node)));
    list.Add(Engine::CRefPtr<Engine::CLoadingWork>(new CRecordingWork(log, "b", 0, &node)));
    // Position 1 puts c between a and b, so the five units are numbered a.0, a.1, c.0, c.1, c.2.
    // Add has already prepared a and b by then, which is why the prepare order is a, b, c but the
    // finish order is a, c, b.
    list.Add(Engine::CRefPtr<Engine::CLoadingWork>(new CRecordingWork(log, "c", 3, &node)), 1);
    EXPECT_EQ(list.CountUnits(), 5);
    // Unit numbers run from 0 to 4 here, so 5 and -1 fall outside and must leave no entry in the
    // log.
    for (int k : {0, 1, 2, 4, 5, -1})
        list.RunUnit(k);
    list.FinishAll();
    EXPECT_EQ(log, (Log{"a.prepare", "b.prepare", "c.prepare", "a.0", "a.1", "c.0", "c.2", "a.finish", "c.finish",
                        "b.finish"}));
    EXPECT_TRUE(list.Items().empty());
}

TEST_F(LoadingRunnerTest, TenUnitsInFourFramesFollowTheAccumulator) {
    m_samples.m_nSpreadUnits = 10;
    // Ten units over four frames make 2.5 a frame. The half is carried over, so the frames run 2,
    // 3, 2 and 3 units and progress reaches 0.2, 0.5, 0.7 and 1. An opening frame at 0 is shown
    // before any unit runs, which makes five presents in all.
    m_runner.RunLoading(m_callback, true, false, 4, false, 0.0);
    EXPECT_EQ(m_callback.m_progress, (std::vector<float>{0.0f, 0.2f, 0.5f, 0.7f, 1.0f}));
    EXPECT_EQ(UnitsBetweenPresents(), (std::vector<int>{2, 3, 2, 3, 0}));
    EXPECT_EQ(m_log.front(), "busy");
    EXPECT_EQ(m_log.back(), "idle");
    EXPECT_FALSE(m_runner.IsBusy());
    EXPECT_EQ(Only("snd.finish"), Log{"snd.finish"});
}

TEST_F(LoadingRunnerTest, WithoutFramesEveryFrameRunsOneUnitAndSpreadSleeps) {
    m_sprites.m_nSpreadUnits = 2;
    // Half a second shared by two units gives 250 ms. Three sleeps are expected, as many as there
    // are progress values, because the opening frame at 0 counts too.
    m_runner.RunLoading(m_callback, true, false, -1, true, 0.5);
    EXPECT_EQ(m_callback.m_progress, (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(m_sleeps, (std::vector<uint32_t>{250, 250, 250}));
}

TEST_F(LoadingRunnerTest, NothingPendingDrawsNoFrame) {
    m_runner.RunLoading(m_callback, true, true, 4, false, 0.0);
    EXPECT_TRUE(m_callback.m_progress.empty());
    // The busy state is still switched on and off, but without units there is neither a message
    // pump nor a begun frame.
    EXPECT_EQ(m_log, (Log{"busy", "idle"}));
}

TEST_F(LoadingRunnerTest, ImmediateWorkRunsFirstInManagerOrder) {
    // The counts are set in a different order from the list given to SetSources, so the order
    // checked below can only come from that list.
    m_maps.m_nNowUnits = 1;
    m_sprites.m_nNowUnits = 1;
    m_samples.m_nNowUnits = 1;
    m_particles.m_nNowUnits = 1;
    m_places.m_nNowUnits = 1;
    m_runner.RunWorkNow();
    EXPECT_EQ(Only("spr!."), (Log{"spr!.prepare", "spr!.0", "spr!.finish"}));
    Log units;
    // Each item has a single unit, so the entries ending in ".0" give one per source. The size
    // test keeps the subtraction from wrapping on short entries.
    for (const std::string& s : m_log)
        if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0)
            units.push_back(s);
    EXPECT_EQ(units, (Log{"spr!.0", "glim!.0", "snd!.0", "place!.0", "map!.0"}));
}

TEST_F(LoadingRunnerTest, NotProgressiveRunsEveryUnitWithoutFrame) {
    m_sprites.m_nSpreadUnits = 2;
    m_places.m_nSpreadUnits = 1;
    m_runner.RunLoading(m_callback, false, false, -1, false, 0.0);
    EXPECT_TRUE(m_callback.m_progress.empty());
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "begin"), 0);
    EXPECT_EQ(Only("spr."), (Log{"spr.prepare", "spr.0", "spr.1", "spr.finish"}));
    EXPECT_EQ(Only("place."), (Log{"place.prepare", "place.0", "place.finish"}));
}

TEST_F(LoadingRunnerTest, GraphicsOnlyLeavesSamplesPlacesAndMaps) {
    m_sprites.m_nSpreadUnits = 1;
    m_samples.m_nSpreadUnits = 1;
    m_runner.RunLoading(m_callback, false, false, -1, true, 0.0);
    // A prepare entry would match this prefix as well, so the sample item was not even added,
    // although its source had a unit to offer.
    EXPECT_EQ(Only("snd."), Log{});
    EXPECT_EQ(Only("spr.0"), Log{"spr.0"});
}

TEST_F(LoadingRunnerTest, RestartReplacesSpriteAndParticleItemsInPlace) {
    m_samples.m_nSpreadUnits = 1;
    m_sprites.m_nSpreadUnits = 1;
    m_particles.m_nSpreadUnits = 1;
    bool bAsked = false;
    // bAsked lives outside the hook, so the second run of the sample unit does not ask again.
    // Without it each pass would request another restart and the loading would not end.
    m_samples.m_onUnit = [&](int32_t) {
        if (!bAsked) {
            bAsked = true;
            m_runner.RequestRestart();
        }
    };
    bool bRestored = false;
    m_runner.SetRestoreFunction([&] { bRestored = true; });
    // The sprite and particle sources keep their unit counts, so collecting again yields new
    // items, marked with "'". The old items are finished before their replacements are prepared.
    m_runner.RunLoading(m_callback, true, false, -1, false, 0.0);
    // The first pass ran spr.0 and glim.0 before the sample unit asked for the restart.
    EXPECT_EQ(Only("spr"), (Log{"spr.prepare", "spr.0", "spr.finish", "spr'.prepare", "spr'.0", "spr'.finish"}));
    EXPECT_EQ(Only("glim"),
              (Log{"glim.prepare", "glim.0", "glim.finish", "glim'.prepare", "glim'.0", "glim'.finish"}));
    // The sample item stays and its unit runs again in the second pass.
    EXPECT_EQ(Only("snd"), (Log{"snd.prepare", "snd.0", "snd.0", "snd.finish"}));
    // The frame open when the restart was seen ends without being shown.
    const auto firstEndWithoutPresent = std::adjacent_find(m_log.begin(), m_log.end(), [](auto& a, auto& b) {
        return a == "end" && b != "present";
    });
    EXPECT_NE(firstEndWithoutPresent, m_log.end());
    EXPECT_TRUE(bRestored);
    EXPECT_EQ(m_callback.m_progress.back(), 1.0f);
}

TEST_F(LoadingRunnerTest, JobLeavesTheLoadingTimeOutOfTheGameClock) {
    m_samples.m_nSpreadUnits = 3;
    bool bLoadingSeen = false;
    m_samples.m_onUnit = [&](int32_t) {
        m_clock.Advance(250);
        bLoadingSeen = m_runner.IsLoading();
    };
    // Moves the game time off its starting point, so the comparison below would also notice a
    // clock that was reset.
    m_clock.Advance(40);
    const int64_t nBefore = m_app.GetTimer().GetTime();
    const int64_t nTook = m_runner.RunLoadingJob(m_callback, true, false, -1, 0.0);
    // Three units of 250 ms take 750 ms, reported in microseconds.
    EXPECT_EQ(nTook, 750000);
    EXPECT_EQ(m_app.GetTimer().GetTime(), nBefore);
    EXPECT_TRUE(bLoadingSeen);
    EXPECT_FALSE(m_runner.IsLoading());
}

// Loading frames follow the game clock; while a demo plays they stand at the demo's time, however long the units
// take, so that every replay ticks the loading screen and the controls alike.
TEST_F(LoadingRunnerTest, LoadingFramesTakeTheDemosTimeWhileADemoPlays) {
    m_samples.m_onUnit = [&](int32_t) { m_clock.Advance(250); };
    m_samples.m_nSpreadUnits = 2;
    m_clock.Advance(1000);
    // The opening frame stands at 1000 ms, so its time is 1.0. The first unit then adds 250 ms,
    // which gives the second frame 1.25 and a step of 0.25.
    m_runner.RunLoading(m_callback, true, false, -1, false, 0.0);
    ASSERT_EQ(m_callback.m_steps.size(), 3u);
    EXPECT_DOUBLE_EQ(m_callback.m_steps[0].first, 1.0);
    EXPECT_DOUBLE_EQ(m_callback.m_steps[1].first, 1.25);
    EXPECT_DOUBLE_EQ(m_callback.m_steps[1].second, 0.25);

    auto pPlayer = std::make_unique<Engine::CDemoPlayer>(&m_app);
    pPlayer->SetSleepFunction([](uint32_t) {});
    // The player is set up before the move below, which leaves pPlayer empty.
    pPlayer->SyncTime(7.5);
    m_app.SetDemoPlayer(std::move(pPlayer));
    m_callback.m_steps.clear();
    m_samples.m_nSpreadUnits = 2;
    m_runner.RunLoading(m_callback, true, false, -1, false, 0.0);
    EXPECT_EQ(m_callback.m_steps,
              (std::vector<std::pair<double, double>>{{7.5, 0.0}, {7.5, 0.0}, {7.5, 0.0}}));
    m_app.SetDemoPlayer(nullptr);
}

TEST_F(LoadingRunnerTest, ProgressFrameDrawsOnlyWithWorkAndAnOpenFrame) {
    m_runner.DrawProgressFrame(0, 0);
    EXPECT_TRUE(m_log.empty());
    // With one failure set, the first BeginFrame returns false and the log must stop at "begin": a
    // frame that did not open is neither ended nor shown.
    m_app.Driver()->m_nBeginFailures = 1;
    m_runner.DrawProgressFrame(4, 1);
    EXPECT_EQ(m_log, Log{"begin"});
    m_app.Driver()->m_videoMode.m_nViewportClear = 1;
    m_runner.DrawProgressFrame(4, 1);
    EXPECT_EQ(m_log, (Log{"begin", "begin", "clear", "end", "present"}));
    EXPECT_FALSE(m_app.Driver()->m_bInFrame);
}

TEST_F(LoadingRunnerTest, AFailingUnitEndsTheRunWithoutLeavingItBusy) {
    m_samples.m_nSpreadUnits = 2;
    m_samples.m_onUnit = [](int32_t nIndex) {
        if (nIndex == 1)
            throw std::runtime_error("decoder failed");
    };
    // The exception must reach the caller, yet both flags are cleared and "idle" is logged on the
    // way out.
    EXPECT_THROW(m_runner.RunLoadingJob(m_callback, false, false, -1, 0.0), std::runtime_error);
    EXPECT_FALSE(m_runner.IsBusy());
    EXPECT_FALSE(m_runner.IsLoading());
    EXPECT_EQ(m_log.back(), "idle");
    // The next run works again.
    m_samples.m_onUnit = nullptr;
    // This run collects a new item, named snd', which takes the emptied hook and so gets past the
    // index that threw before.
    m_runner.RunLoading(m_callback, false, false, -1, false, 0.0);
    EXPECT_EQ(Only("snd'.1"), Log{"snd'.1"});
}

TEST_F(LoadingRunnerTest, ARunStartedFromInsideARunDoesNothing) {
    m_samples.m_nSpreadUnits = 2;
    // Starts at -1 so that a 0 also proves the hook ran. Comparing the log's size means that even
    // a "busy" entry from the inner call would fail the test.
    int nInnerUnits = -1;
    m_samples.m_onUnit = [&](int32_t nIndex) {
        if (nIndex == 0) {
            const size_t nBefore = m_log.size();
            m_runner.RunLoading(m_callback, false, false, -1, false, 0.0);
            nInnerUnits = static_cast<int>(m_log.size() - nBefore);
        }
    };
    m_runner.RunLoading(m_callback, true, false, -1, false, 0.0);
    EXPECT_EQ(nInnerUnits, 0);
    EXPECT_EQ(Only("snd."), (Log{"snd.prepare", "snd.0", "snd.1", "snd.finish"}));
}

}  // namespace
}  // namespace LoadingTests
