/*
 * Checks demo playback from both ends: real recordings are replayed and compared, and hand-built
 * files test loading, frame division, pausing, the overlay and pacing. Play writes a file and
 * starts it in an application with fake keys and a recorded sleep function, while LoadError only
 * loads. In the hand-built files each command is a kind number followed by its fields, with 6
 * starting a frame and 5 drawing it. Tests then follow the player through its next command index,
 * the log and the driver calls.
 */
#include "engine/app/DemoCommand.h"
#include "engine/app/DemoPlayer.h"
#include "engine/app/DemoRecorder.h"
#include "engine/core/Exception.h"
#include "engine/core/Random.h"

#include "engine/app/tests/DemoFileTestApp.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/FakeKeyMouseSource.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <dirent.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using DemoTestSupport::CDemoTestApp;
using Engine::CDemoPlayer;
using TestSupport::CByteWriter;

struct SDrawnText {
    std::string text;
    int32_t x;
    int32_t y;
    uint32_t color;
};

// The player owns its font, so the texts go to one shared list that tests can reach; SetUp empties
// it before each test.
std::vector<SDrawnText>& DrawnTexts()
{
    static std::vector<SDrawnText> s_texts;
    return s_texts;
}

class CRecordingFont : public Engine::IDemoOverlayFont {
public:
    void DrawText(const Engine::CString& text, int32_t x, int32_t y, uint32_t nColor) override
    {
        DrawnTexts().push_back({text.CStr(), x, y, nColor});
    }
};

// Checks the request as well as serving it. A mismatch fails the running test, but a font is still
// returned so that playback goes on.
std::unique_ptr<Engine::IDemoOverlayFont> MakeRecordingFont(Engine::CGraphicsDriver*,
                                                             const Engine::CDemoOverlayFontRequest& request)
{
    EXPECT_STREQ(request.m_pName, "info_font");
    EXPECT_STREQ(request.m_pFace, "Arial");
    EXPECT_EQ(request.m_nSize, 12);
    return std::make_unique<CRecordingFont>();
}

// The count includes the two dot entries and the descriptor opendir itself uses, so only the
// difference between two calls has a meaning. Without /proc it is 0.
int CountOpenFiles()
{
    int n = 0;
    if (DIR* pDir = opendir("/proc/self/fd")) {
        while (readdir(pDir))
            ++n;
        closedir(pDir);
    }
    return n;
}

// Starts a demo file; the commands a test appends follow directly. The version decides how wide
// their kinds and masks are, so both must be written to match.
CByteWriter Header(uint32_t nVersion = 0x6000, const char* pMagic = "DEMO")
{
    CByteWriter w;
    w.Tag(pMagic).U32(nVersion).U32(77);
    return w;
}

class DemoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DrawnTexts().clear();
        keys = std::make_shared<TestSupport::CFakeKeyMouseSource>();
    }
    // The factory is static, so one left in place would carry over into the next test.
    void TearDown() override { CDemoPlayer::SetOverlayFontFactory(nullptr); }

    // Loads a hand-built file into the application's player.
    CDemoPlayer* Play(CDemoTestApp& app, const CByteWriter& file)
    {
        // The name is fixed, so a second call in the same test overwrites the first file.
        const std::string path = dir.File("Application.demo");
        EXPECT_TRUE(file.WriteFile(path));
        EXPECT_TRUE(Engine::StartDemoPlayback(app, path.c_str()));
        CDemoPlayer* pPlayer = app.GetDemoPlayer();
        // Null means that playback did not start; callers assert on the result before using it.
        if (pPlayer) {
            pPlayer->SetKeySource(keys);
            pPlayer->SetSleepFunction([this, &app](uint32_t ms) {
                // Recording the sleep is not enough: the clock must move too, or the player would
                // find the same lead again on its next call.
                sleeps.push_back(ms);
                app.clock.Advance(ms);
            });
        }
        return pPlayer;
    }

    // Loads a file into a player of its own; the load's exception message, or "" when it loaded.
    std::string LoadError(const CByteWriter& file, int32_t* pCommands = nullptr)
    {
        const std::string path = dir.File("load.demo");
        file.WriteFile(path);
        // The application is declared before the player, so it outlives the player that points to
        // it.
        CDemoTestApp app;
        CDemoPlayer player(&app);
        try {
            EXPECT_TRUE(player.Load(path.c_str()));
        } catch (const Engine::CException& e) {
            return e.GetMessage().CStr();
        }
        if (pCommands)
            *pCommands = player.GetCommandCount();
        return "";
    }

    TestSupport::CLogCapture capture;
    TestSupport::CTempDir dir;
    // Shared with the player, so a test can press and release keys after handing it over.
    std::shared_ptr<TestSupport::CFakeKeyMouseSource> keys;
    std::vector<uint32_t> sleeps;
};

TEST_F(DemoPlayerTest, RecordedRunReplaysTheSameCallsTimesFlagsAndInput)
{
    const std::string path = dir.File("Application.demo");
    // Playback must start from the generator's state at recording time, as a fresh process would.
    const Engine::CRandom before = Engine::GetGlobalRandom();
    std::vector<std::string> recorded;
    int nFrames = 0;
    {
        CDemoTestApp app;
        ASSERT_TRUE(Engine::StartDemoRecording(app, path.c_str()));
        // Moves the clock, runs one frame and counts it, so the replay knows how many frames to
        // expect.
        auto tick = [&](uint64_t ms) {
            app.clock.Advance(ms);
            app.Tick();
            ++nFrames;
        };
        tick(40);
        app.OnMouseMove(100, 50);
        app.OnMouseDown(0);
        tick(33);
        app.OnKeyDown(30);
        app.OnChar('a');
        tick(50);
        app.OnKeyUp(30);
        app.OnMouseUp(0);
        // This press and release both fall between two frames, so the replay has to reproduce
        // input that begins and ends within one frame.
        app.OnKeyDown(44);
        app.OnKeyUp(44);
        tick(250);
        // The clock is set back, so the next frame finds a time earlier than the last one and its
        // drawing is left out.
        app.clock.Set(app.clock.Now() - 100);
        tick(0);
        tick(120);
        recorded = app.log;
    }
    // Two nearly empty logs would also be equal, so the recording must have produced something
    // worth comparing.
    ASSERT_GT(recorded.size(), 20u);

    Engine::GetGlobalRandom() = before;
    CDemoTestApp replay;
    ASSERT_TRUE(Engine::StartDemoPlayback(replay, path.c_str()));
    replay.GetDemoPlayer()->SetKeySource(keys);
    replay.GetDemoPlayer()->SetSleepFunction([&replay](uint32_t ms) { replay.clock.Advance(ms); });
    // The two extra ticks would lengthen the log if anything still ran after the last command.
    for (int i = 0; i < nFrames + 2; ++i)
        replay.Tick();
    EXPECT_EQ(replay.log, recorded);
    EXPECT_EQ(replay.GetDemoPlayer()->GetNextCommandIndex(), replay.GetDemoPlayer()->GetCommandCount());
    // The recorded pointer position is where the system pointer goes (window pixels).
    EXPECT_GE(replay.graphics->Count("MoveSystemCursor 200 100"), 1);
    // The frame whose clock ran behind drew nothing, in both runs.
    EXPECT_EQ(replay.graphics->Count("Present"), nFrames - 1);
}

TEST_F(DemoPlayerTest, ARandomCountOutOfStepStopsTheRunThroughTheGuard)
{
    const std::string path = dir.File("Application.demo");
    // Recording draws from the global generator, so its state is saved here and put back before
    // the replay.
    const Engine::CRandom before = Engine::GetGlobalRandom();
    {
        CDemoTestApp app;
        ASSERT_TRUE(Engine::StartDemoRecording(app, path.c_str()));
        for (int i = 0; i < 3; ++i) {
            app.clock.Advance(40);
            app.Tick();
        }
    }
    Engine::GetGlobalRandom() = before;
    CDemoTestApp replay;
    ASSERT_TRUE(Engine::StartDemoPlayback(replay, path.c_str()));
    replay.GetDemoPlayer()->SetKeySource(keys);
    replay.GetDemoPlayer()->SetSleepFunction([&replay](uint32_t ms) { replay.clock.Advance(ms); });
    // GuardedCall returns false while the tick raises nothing; the first frame still matches the
    // recording.
    EXPECT_FALSE(replay.GuardedCall(&Engine::CApplication::Tick));
    // One draw outside the recording puts the generator a step ahead, so the next synchronisation
    // command has to fail.
    Engine::GetGlobalRandom().Next();
    EXPECT_TRUE(replay.GuardedCall(&Engine::CApplication::Tick));
    EXPECT_STREQ(replay.GetFatalMessage().CStr(),
                 "CDemoCommandSyncRandom::Execute(...) : FAILED : Random syncronization lost");
    // The guard turns the exception into a stored message, a log line and the driver's quit flag.
    EXPECT_TRUE(replay.graphics->m_bQuit);
    EXPECT_TRUE(capture.HasLine("EXCEPTION FOUND: CDemoCommandSyncRandom::Execute(...) : FAILED : Random "
                                "syncronization lost"));
}

TEST_F(DemoPlayerTest, LoadingKeepsTheCommandsBeforeDamageAndRefusesForeignFiles)
{
    // The command count is checked only for cases with an empty error text.
    struct Case {
        const char* pName;
        CByteWriter file;
        std::string error;
        int32_t nCommands;
    };
    std::vector<Case> cases;
    cases.push_back({"header only", Header(), "", 0});
    {
        CByteWriter w = Header();
        // Kinds 6, 5 and 2 are complete and make three commands. Kind 1 has just one of its two
        // times, so it is dropped.
        w.U8(6).U8(5).U8(2).F64(1.0).F64(0.5).U8(1).F64(1.0);  // the step is cut inside its second field
        cases.push_back({"cut last command", w, "", 3});
    }
    cases.push_back({"newer version", Header(0x6001), "Invalid demo file version", 0});
    cases.push_back({"wrong magic", Header(0x6000, "OMED"), "Invalid demo file ID", 0});
    {
        CByteWriter w = Header();
        // Mask 16 announces key data: one entry with scan code 300, outside the 256 keys. The
        // whole input command goes, and so does the draw command behind it, which leaves the frame
        // command alone.
        w.U8(6).U8(4).U8(16).U32(1).U32(300).U8(0).U8(1).U32(0).U8(5);
        cases.push_back({"scan code outside the tables", w, "", 1});
    }
    {
        CByteWriter w = Header();
        // No key entries, but a number of events that the remaining bytes cannot hold.
        w.U8(6).U8(4).U8(16).U32(0).U32(0x10000000).U8(5);
        cases.push_back({"key event count beyond the file", w, "", 1});
    }
    {
        CByteWriter w = Header();
        // The largest 32-bit count, where a size computed in 32 bits would wrap around.
        w.U8(6).U8(4).U8(16).U32(0xFFFFFFFF).U8(5);
        cases.push_back({"key entry count beyond the file", w, "", 1});
    }
    {
        CByteWriter w = Header();
        // Mask 32 announces touches, of which the file holds none.
        w.U8(6).U8(4).U8(32).U32(1000).U8(5);
        cases.push_back({"touch count beyond the file", w, "", 1});
    }
    {
        CByteWriter w = Header();
        // Nothing tells how long an unknown command is, so the draw command behind it cannot be
        // reached.
        w.U8(6).U8(9).U8(5);
        cases.push_back({"unknown kind", w, "", 1});
    }
    for (Case& c : cases) {
        // Counted around each load, so a file left open shows up, including after a load that
        // ended in an exception.
        const int nOpenBefore = CountOpenFiles();
        int32_t nCommands = -1;
        EXPECT_EQ(LoadError(c.file, &nCommands), c.error) << c.pName;
        if (c.error.empty()) {
            EXPECT_EQ(nCommands, c.nCommands) << c.pName;
        }
        EXPECT_EQ(CountOpenFiles(), nOpenBefore) << c.pName;
    }

    CDemoTestApp app;
    CDemoPlayer player(&app);
    // A missing file is reported by false and not by an exception, and StartDemoPlayback then
    // leaves the application without a player.
    EXPECT_FALSE(player.Load(dir.File("absent.demo").c_str()));
    EXPECT_FALSE(Engine::StartDemoPlayback(app, dir.File("absent.demo").c_str()));
    EXPECT_EQ(app.GetDemoPlayer(), nullptr);
}

TEST_F(DemoPlayerTest, OldVersionsUseWideKindsAndMasksAndLackTheLastStepFlag)
{
    {
        // Version 0x1000: four-byte kinds and masks; the steps have no flag and count as last.
        CByteWriter w = Header(0x1000);
        // The input command has mask 1 and three numbers: x, y and the wheel total. The step takes
        // 0.5 and 0.25, and the next four bytes must already be the draw kind.
        w.U32(6).U32(4).U32(1).I32(7).I32(8).I32(9).U32(1).F64(0.5).F64(0.25).U32(5);
        const std::string path = dir.File("old.demo");
        w.WriteFile(path);
        CDemoTestApp app;
        CDemoPlayer player(&app);
        ASSERT_TRUE(player.Load(path.c_str()));
        ASSERT_EQ(player.GetCommandCount(), 4);
        // The cast checks the kind of the command as well: a wrong type gives null and stops the
        // test.
        auto* pInput = dynamic_cast<Engine::CDemoCommandInput*>(player.GetCommand(1));
        ASSERT_NE(pInput, nullptr);
        EXPECT_EQ(pInput->m_snapshot.m_x, 7);
        EXPECT_EQ(pInput->m_snapshot.m_y, 8);
        EXPECT_EQ(pInput->m_snapshot.m_nWheelTotal, 9);
        auto* pStep = dynamic_cast<Engine::CDemoCommandStep*>(player.GetCommand(2));
        ASSERT_NE(pStep, nullptr);
        EXPECT_DOUBLE_EQ(pStep->m_fStep, 0.25);
        EXPECT_TRUE(pStep->m_bLastStep);
        EXPECT_EQ(player.GetCommand(3)->GetType(), Engine::CDemoCommandDraw::GetStaticType());
    }
    {
        // Version 0x4FFF: one-byte kinds, steps still without the flag.
        CByteWriter w = Header(0x4FFF);
        // If a flag were expected, the kind byte of the second step would be taken for it and the
        // rest would be read out of place. Three commands show that it is not.
        w.U8(1).F64(0.0).F64(0.1).U8(1).F64(0.1).F64(0.1).U8(5);
        const std::string path = dir.File("old2.demo");
        w.WriteFile(path);
        CDemoTestApp app;
        CDemoPlayer player(&app);
        ASSERT_TRUE(player.Load(path.c_str()));
        ASSERT_EQ(player.GetCommandCount(), 3);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(static_cast<Engine::CDemoCommandStep*>(player.GetCommand(i))->m_bLastStep);
        // Commands live in the arena, each aligned for any type.
        for (int i = 0; i < player.GetCommandCount(); ++i)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(player.GetCommand(i)) % alignof(std::max_align_t), 0u);
        EXPECT_EQ(player.GetArena().GetBlockSize(), 32764u);
    }
}

TEST_F(DemoPlayerTest, FramesRunUpToTheNextFrameCommandAndNothingAfterTheEnd)
{
    CDemoTestApp app;
    CByteWriter w = Header();
    // Kind 7 with its five integers and an update make two commands ahead of any frame command.
    w.U8(7).I32(1).I32(2).I32(3).I32(4).I32(0).U8(2).F64(0.0).F64(0.0);  // before the first frame
    w.U8(6).U8(3).F64(1.0).F64(0.5).U8(5);
    w.U8(6).U8(5);
    CDemoPlayer* pPlayer = Play(app, w);
    ASSERT_NE(pPlayer, nullptr);
    // The first tick runs the two leading commands, the second a frame of three and the third a
    // frame of two. After that the index stays at the end.
    const std::vector<int32_t> expectedIndex = {2, 5, 7, 7, 7};
    for (int32_t nIndex : expectedIndex) {
        app.Tick();
        EXPECT_EQ(pPlayer->GetNextCommandIndex(), nIndex);
    }
    EXPECT_EQ(app.log.size(), 4u);  // update; end of steps, render; render
    EXPECT_EQ(app.graphics->Count("Present"), 2);

    // A header-only file: nothing runs, nothing draws.
    CDemoTestApp empty;
    // With no commands to run, the tick does not even pump messages or begin a frame, as the empty
    // call list shows.
    ASSERT_NE(Play(empty, Header()), nullptr);
    empty.Tick();
    empty.Tick();
    EXPECT_TRUE(empty.log.empty());
    EXPECT_TRUE(empty.graphics->calls.empty());
}

// A tool watching the frames: told of every tick and every drawn frame, and asked before a replayed frame draws.
class CCountingFrameObserver : public Engine::IFrameObserver {
public:
    void OnTickFrame(Engine::CApplication&) override { ++m_nTicks; }
    void OnFrameDrawn(Engine::CApplication&) override { ++m_nDrawn; }
    // The counter rises before the comparison, so only the second question is answered with false.
    bool ShouldDrawReplayedFrame(Engine::CApplication&) override { return ++m_nAsked != 2; }
    int m_nTicks = 0;
    int m_nDrawn = 0;
    int m_nAsked = 0;
};

TEST_F(DemoPlayerTest, AFrameObserverSeesEveryTickAndMaySkipAReplayedFramesDrawing)
{
    CDemoTestApp app;
    CCountingFrameObserver observer;
    app.SetFrameObserver(&observer);
    CByteWriter w = Header();
    for (int i = 0; i < 3; ++i)
        w.U8(6).U8(3).F64(1.0 + i).F64(0.5).U8(5);
    CDemoPlayer* pPlayer = Play(app, w);
    ASSERT_NE(pPlayer, nullptr);
    // One tick more than there are frames: the observer hears of it, but is not asked about
    // drawing because nothing is left to replay.
    for (int i = 0; i < 4; ++i)
        app.Tick();
    EXPECT_EQ(observer.m_nTicks, 4);
    EXPECT_EQ(observer.m_nAsked, 3);
    // The second frame's game update ran, but it was not drawn.
    EXPECT_EQ(observer.m_nDrawn, 2);
    EXPECT_EQ(app.graphics->Count("Present"), 2);
    // All nine commands were passed, so a skipped drawing still uses up its draw command.
    EXPECT_EQ(pPlayer->GetNextCommandIndex(), 9);
    app.SetFrameObserver(nullptr);
}

// The pointer leaving the window reaches the controls in a live run, but not while a demo plays: the window system
// reports it at moments of its own, and the replay must draw from the recorded input alone.
TEST_F(DemoPlayerTest, ThePointerLeavingTheWindowDoesNotReachTheControlsDuringAReplay)
{
    CDemoTestApp app;
    // The live call shows first that the event does arrive, so the unchanged count after playback
    // starts has a meaning.
    app.OnMouseLeave();
    EXPECT_EQ(std::count(app.log.begin(), app.log.end(), "PointerLeft"), 1);
    ASSERT_NE(Play(app, Header()), nullptr);
    app.OnMouseLeave();
    EXPECT_EQ(std::count(app.log.begin(), app.log.end(), "PointerLeft"), 1);
}

TEST_F(DemoPlayerTest, SpaceTogglesPauseOncePerPressAndPausedFramesRedrawWithoutCommands)
{
    CDemoPlayer::SetOverlayFontFactory(&MakeRecordingFont);
    CDemoTestApp app;
    CByteWriter w = Header();
    // Six frames of three commands, so each played frame moves the index by 3.
    for (int i = 0; i < 6; ++i)
        w.U8(6).U8(2).F64(1.5).F64(0.0).U8(5);
    CDemoPlayer* pPlayer = Play(app, w);
    ASSERT_NE(pPlayer, nullptr);
    app.Tick();
    EXPECT_EQ(pPlayer->GetNextCommandIndex(), 3);

    // Held over three frames: one toggle.
    keys->SetKey(57, true);
    for (int i = 0; i < 3; ++i) {
        app.Tick();
        EXPECT_TRUE(pPlayer->IsPaused());
        EXPECT_EQ(pPlayer->GetNextCommandIndex(), 3);
    }
    // One played frame and three paused ones: the picture is drawn again although no command runs.
    EXPECT_EQ(app.graphics->Count("Present"), 4);
    ASSERT_FALSE(DrawnTexts().empty());
    EXPECT_EQ(DrawnTexts().back().text, "Time: 1.500\nPaused");

    // Releasing the key changes nothing by itself, but the next press counts as new only after it.
    keys->SetKey(57, false);
    app.Tick();
    EXPECT_TRUE(pPlayer->IsPaused());
    keys->SetKey(57, true);
    // The tick that ends the pause also plays the next frame, which takes the index from 3 to 6.
    app.Tick();
    EXPECT_FALSE(pPlayer->IsPaused());
    EXPECT_EQ(pPlayer->GetNextCommandIndex(), 6);
}

TEST_F(DemoPlayerTest, OverlayDrawsTheDemoTimeWithAShadow)
{
    CDemoPlayer::SetOverlayFontFactory(&MakeRecordingFont);
    CDemoTestApp app;
    CByteWriter w = Header();
    w.U8(6).U8(2).F64(1.5).F64(0.0).U8(5);
    w.U8(6).U8(2).F64(2.25).F64(0.0);
    // A hundred draw commands in one frame, enough for fast-forward to reach its next drawn one
    // within a single tick.
    for (int i = 0; i < 100; ++i)
        w.U8(5);
    CDemoPlayer* pPlayer = Play(app, w);
    ASSERT_NE(pPlayer, nullptr);
    app.Tick();
    // Two texts per drawn frame: the black one, offset by a pixel, comes first so that the white
    // one lies on top.
    ASSERT_EQ(DrawnTexts().size(), 2u);
    EXPECT_EQ(DrawnTexts()[0].text, "Time: 1.500");
    EXPECT_EQ(DrawnTexts()[0].x, 11);
    EXPECT_EQ(DrawnTexts()[0].y, 11);
    EXPECT_EQ(DrawnTexts()[0].color, 0xFF000000u);
    EXPECT_EQ(DrawnTexts()[1].text, "Time: 1.500");
    EXPECT_EQ(DrawnTexts()[1].x, 10);
    EXPECT_EQ(DrawnTexts()[1].y, 10);
    EXPECT_EQ(DrawnTexts()[1].color, 0xFFFFFFFFu);

    // Fast-forward: the mark, and one frame drawn in a hundred draw commands (the counter started at the first).
    keys->SetKey(205, true);
    DrawnTexts().clear();
    app.Tick();
    EXPECT_TRUE(pPlayer->IsFastForward());
    EXPECT_EQ(app.graphics->Count("Present"), 2);
    // Two texts again mean that only one of the hundred draw commands put anything on the screen.
    ASSERT_EQ(DrawnTexts().size(), 2u);
    EXPECT_EQ(DrawnTexts()[0].text, "Time: 2.250 >>>");
}

TEST_F(DemoPlayerTest, SyncTimeKeepsTheRecordedPace)
{
    CDemoTestApp app;
    CDemoPlayer* pPlayer = Play(app, Header());
    ASSERT_NE(pPlayer, nullptr);
    // Each row is one call, and the clock carries over from row to row, including the time slept.
    struct Step {
        double fDemoTime;
        uint64_t nClockAdvanceMs;  // real time that passed before the call
        std::vector<uint32_t> sleeps;
    };
    // Times in 256ths of a second, so that the leads are exact.
    const Step steps[] = {
        {10.0, 0, {}},                 // first call: only the offset is taken
        {10.0 + 1 / 256.0, 0, {}},     // a lead of 3.9 ms is not worth a sleep
        {10.0 + 2 / 256.0, 0, {}},     // 7.8 ms
        {10.0 + 3 / 256.0, 0, {11}},   // 11.7 ms now, slept in whole milliseconds
        {10.0 + 5 / 256.0, 8, {}},     // the clock kept up
        {10.0 + 26 / 256.0, 20, {62}}, // 82 ms recorded since the last sleep, 28 ms passed
    };
    // Row four is 11.7 ms ahead and sleeps 11, leaving the fraction for later. By the last row
    // 101.6 ms are recorded and 11 + 8 + 20 = 39 have passed, so 62 of the remaining 62.6 are
    // slept.
    for (const Step& s : steps) {
        sleeps.clear();
        app.clock.Advance(s.nClockAdvanceMs);
        pPlayer->SyncTime(s.fDemoTime);
        EXPECT_EQ(sleeps, s.sleeps) << s.fDemoTime;
        EXPECT_DOUBLE_EQ(pPlayer->GetDemoTime(), s.fDemoTime);
    }

    // Fast-forward sleeps a hundredth of the lead and moves the rest into the clock offset.
    keys->SetKey(205, true);
    // Keys are read in the tick, so one is needed before SyncTime behaves differently; the file
    // has no commands that could disturb the timing.
    app.Tick();
    ASSERT_TRUE(pPlayer->IsFastForward());
    // Continues from the last time above, so the leads in this table are measured from a player
    // that has almost caught up.
    const double fBase = 10.0 + 26 / 256.0;
    const Step fast[] = {
        {fBase + 2.0, 0, {20}},  // 2 s ahead: 20 ms
        {fBase + 2.5, 0, {}},    // 0.5 s ahead: 5 ms, kept for later
        {fBase + 3.05, 0, {10}},  // 1.05 s ahead in all: 10 ms
    };
    // The clock is not advanced here; only the player's own sleeps move it.
    for (const Step& s : fast) {
        sleeps.clear();
        pPlayer->SyncTime(s.fDemoTime);
        EXPECT_EQ(sleeps, s.sleeps) << s.fDemoTime;
    }
}

TEST_F(DemoPlayerTest, FrameCommandWaitsWhileTheApplicationIsInactive)
{
    CDemoTestApp app;
    CByteWriter w = Header();
    w.U8(6).U8(5);
    CDemoPlayer* pPlayer = Play(app, w);
    ASSERT_NE(pPlayer, nullptr);
    app.SetActive(false);
    int nPumps = 0;
    // The third pump makes the application active again; without it the wait would have no end.
    app.graphics->pOnPump = [&] {
        if (++nPumps == 3)
            app.SetActive(true);
    };
    // Called directly instead of through Tick, so the pumps counted are those of the frame itself.
    pPlayer->PlayFrame();
    EXPECT_EQ(app.graphics->Count("ProcessMessages"), 3);
    // Drawing follows once the wait is over, and just once.
    EXPECT_EQ(app.graphics->Count("Present"), 1);
}

}  // namespace
