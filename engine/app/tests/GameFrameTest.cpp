/*
 * Runs the application one frame at a time against recording doubles and compares what they logged
 * with the expected lists. The fixture sends drawing calls to the graphics log, video mode changes
 * to the driver log and the screens' calls to the state log. A test presses keys or opens a
 * screen, calls StepUpdate, Update or Render itself, then reads the logs or the application's
 * getters. The layouts of the progress edge and the loading bar are static functions, so their
 * tests need no fixture.
 */
#include "tests/support/NullGameGraphics.h"
#include "engine/app/tests/GameScreensTestDoubles.h"
#include "engine/app/tests/LoadingTestDoubles.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace ScreenTests {
namespace {

// Records what the application draws and asks of the graphics layer.
class CFrameGraphics : public TestSupport::CNullGameGraphics {
public:
    bool RegisterCursor(const Engine::CString&, int32_t, int32_t, int32_t) override { return true; }
    void SetIdentityViewTransform() override {}
    void RestoreViewTransform() override {}
    // The rectangle is dropped and the colour kept as eight hex digits, the first two being the
    // alpha: black at half opacity is logged as "fill 7F000000".
    void FillRect(float, float, float, float, uint32_t nColour) override {
        char text[32];
        snprintf(text, sizeof(text), "fill %08X", nColour);
        m_log.push_back(text);
    }
    void DrawDebugText(const Engine::CString&, uint32_t, float) override {}
    void SetCursor(int32_t nId) override { m_log.push_back("cursor " + std::to_string(nId)); }
    // The number differs from the loading screen's cursor 1, so "cursor 12" in the log can only
    // have come from here.
    int32_t GetDesktopCursor() const override { return 12; }
    void ClearScreen(uint32_t) override { m_log.push_back("clear"); }
    void ToggleDebugHighlight(int32_t n) override { m_log.push_back("highlight " + std::to_string(n)); }
    // Counted rather than logged, so the exact comparisons of m_log do not depend on these resets.
    void ResetDesktopTransform() override { ++m_nDesktopResets; }
    void SetAcceptedCharacters(const Engine::CString& characters) override { m_accepted = characters.CStr(); }
    Log m_log;
    int m_nDesktopResets = 0;
    std::string m_accepted;
};

class CModeDriver : public LoadingTests::CRecordingDriver {
public:
    using CRecordingDriver::CRecordingDriver;
    // Logs the requested mode and reports success, but leaves m_videoMode as it was.
    bool ChangeVideoMode(const Engine::Graphics::CVideoMode& mode) override {
        m_log.push_back(mode.m_bFullscreen ? "mode fullscreen" : "mode windowed");
        return true;
    }
};

class GameFrameTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the application's own construction is not in
    // m_log. The driver starts windowed at 1024 by 768, which is why the first toggle in a test
    // must ask for fullscreen.
    GameFrameTest() {
        StateLog() = &m_log;
        m_pApp->SetGameGraphics(&m_graphics);
        m_pApp->m_pGraphics = new CModeDriver(m_driverLog);
        m_pApp->m_pGraphics->m_videoMode.m_nWidth = 1024;
        m_pApp->m_pGraphics->m_videoMode.m_nHeight = 768;
        m_pApp->m_pGraphics->m_videoMode.m_nBitsPerPixel = 32;
        m_pApp->m_pGraphics->m_videoMode.m_bFullscreen = false;
    }
    // The application goes first, while m_log is still the target, because its states log a "gone"
    // line when they are destroyed. Clearing the pointer afterwards keeps later notes from
    // reaching a dead log.
    ~GameFrameTest() override {
        m_pApp.reset();
        StateLog() = nullptr;
    }
    // One step and one drawn frame at the time.
    void Frame(double fTime, double fStep) {
        m_pApp->StepUpdate(fTime, fStep);
        m_pApp->Render();
    }

    // The order of these members matters: m_pApp comes last, so it is built once the test makers
    // are installed and the logs and graphics it refers to exist.
    Log m_log;
    Log m_driverLog;
    CFrameGraphics m_graphics;
    CScopedTestMakers m_makers;
    std::unique_ptr<CScreenTestApp> m_pApp = std::make_unique<CScreenTestApp>();
};

// With steps of 0.125, which binary fractions hold exactly, frames 1 to 8 fall in the state's
// first second, 9 to 16 in the next, and frame 17 is drawn at exactly 102.0. That frame closes the
// counted second, giving the first sample with 8 frames.
TEST_F(GameFrameTest, FramesAreCountedOnlyAfterAStatesFirstSecond) {
    m_pApp->ShowMainMenu(false);
    // Eight frames a second from the game time 100; frame k is drawn at 100 + (k - 1) / 8.
    int k = 1;
    // The frame number k is captured by reference and lives outside the lambda, so each call goes
    // on from the time where the previous one stopped.
    const auto frames = [&](int nCount) {
        for (int i = 0; i < nCount; ++i, ++k)
            Frame(100.0 + (k - 1) * 0.125, 0.125);
    };
    frames(8);
    EXPECT_EQ(m_pApp->m_nFramesLastSecond, 0);
    EXPECT_EQ(m_pApp->m_nFpsSamples, 0);
    // The state's second second is counted, but the first counted second gives no sample.
    frames(8);
    EXPECT_EQ(m_pApp->m_nFpsSamples, 0);
    frames(1);
    EXPECT_EQ(m_pApp->m_nFpsSamples, 1);
    EXPECT_EQ(m_pApp->m_nFramesLastSecond, 8);
}

// No frame has been drawn, so there are no samples: the minimum is still its start value 999999
// and the average is written as 0. Survey logging belongs to the one shared logger and is switched
// off again for the tests that follow.
TEST_F(GameFrameTest, FinishWritesTheFrameRateLinesAndAnEmptyAverage) {
    TestSupport::CLogCapture capture;
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    m_pApp->Finish();
    Engine::CLogger::GetInstance().SetSurveyLogging(false);
    const std::vector<std::string> lines = capture.Lines();
    for (const char* line : {"SURVEY: MIN_FPS = 999999", "SURVEY: AVG_FPS = 0", "SURVEY: MAX_FPS = 0"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

TEST_F(GameFrameTest, LoadingScreenFadesInAndOut) {
    // A null fill means that no rectangle may be drawn, not one with alpha 0. At 0.075, halfway to
    // the clear picture at 0.15, the alpha is 3F, about a quarter of FF, so the fade is not
    // linear.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "fill FF000000"}, {0.075f, "fill 3F000000"}, {0.15f, nullptr},
        {0.5f, nullptr},         {0.85f, nullptr},          {1.0f, "fill FF000000"},
    };
    for (const auto& [fProgress, pFill] : cases) {
        SCOPED_TRACE(fProgress);
        m_graphics.m_log.clear();
        m_pApp->DrawLoadingScreen(fProgress, false);
        Log expected{"cursor 1", "clear"};
        if (pFill != nullptr)
            expected.push_back(pFill);
        EXPECT_EQ(m_graphics.m_log, expected);
    }
    EXPECT_EQ(m_pApp->GetCursorShown(), 1);
}

// Chord 1 before chord 0 counts for nothing: after 1 and then 0 the cheats are still off, and only
// a chord 1 that follows chord 0 turns them on. Releasing the keys first makes sure that each
// chord is held alone.
TEST_F(GameFrameTest, LockedCheatsNeedBothChordsAndUnlockedOnesOne) {
    const auto holdChord = [this](int n) {
        m_pApp->ReleaseKeys();
        for (int32_t key : Engine::CGameApplication::kCheatChords[n])
            m_pApp->PressKey(key);
        m_pApp->StepUpdate(1.0, 0.1);
    };
    holdChord(1);
    EXPECT_FALSE(m_pApp->AreCheatsActive());
    holdChord(0);
    EXPECT_FALSE(m_pApp->AreCheatsActive());
    holdChord(1);
    EXPECT_TRUE(m_pApp->AreCheatsActive());

    // A new application forgets the chords entered so far. With the lock off, chord 0 is enough by
    // itself.
    m_pApp = std::make_unique<CScreenTestApp>();
    m_pApp->m_bCheatsLocked = false;
    holdChord(0);
    EXPECT_TRUE(m_pApp->AreCheatsActive());
}

TEST_F(GameFrameTest, ActiveCheatsToggleFullscreenAndTheDebugHighlights) {
    m_pApp->ShowMainMenu(false);
    m_pApp->PressKey(0x4A);
    m_pApp->Update(1.0, 0.1);
    EXPECT_TRUE(m_driverLog.empty());

    // The key pressed above still counts as newly pressed, as Update does not use it up, so
    // turning the cheats on is the only change between the two calls.
    m_pApp->m_bCheatsActive = true;
    m_pApp->Update(1.0, 0.1);
    EXPECT_EQ(m_driverLog, (Log{"mode fullscreen"}));
    // Held, it does not toggle again.
    m_pApp->PressKey(0x4A, true);
    m_pApp->Update(1.0, 0.1);
    EXPECT_EQ(m_driverLog.size(), 1u);
}

TEST_F(GameFrameTest, CheatPanelKeysOutsideTouchMode) {
    m_pApp->m_bCheatsActive = true;
    m_pApp->PressKey(0x26);
    m_pApp->Update(1.0, 0.1);
    EXPECT_TRUE(m_pApp->IsCheatPanelOpen());
    // Without the release, the opening key would still be down when the closing key is checked.
    m_pApp->ReleaseKeys();
    m_pApp->PressKey(0x28);
    m_pApp->Update(1.0, 0.1);
    EXPECT_FALSE(m_pApp->IsCheatPanelOpen());
}

// In touch mode a profile named "player" leaves the cheats off, and adding the second profile
// turns them on at the next Update. The panel also has its own keys here, 0x15 to open and 0x27 to
// close, instead of 0x26 and 0x28.
TEST_F(GameFrameTest, TouchCheatsComeWithTheCheatProfileAndOpenTheirPanelByKey) {
    m_pApp->m_bTouchInput = true;
    m_pApp->AddActiveProfile("player");
    m_pApp->Update(1.0, 0.1);
    EXPECT_FALSE(m_pApp->AreCheatsActive());
    m_pApp->AddActiveProfile("K7QWMZ");
    m_pApp->Update(1.0, 0.1);
    EXPECT_TRUE(m_pApp->AreCheatsActive());

    m_pApp->PressKey(0x15);
    m_pApp->Update(1.0, 0.1);
    EXPECT_TRUE(m_pApp->IsCheatPanelOpen());
    EXPECT_TRUE(m_pApp->GetCheatPanelFlags()[1] && m_pApp->GetCheatPanelFlags()[2]);
    m_pApp->ReleaseKeys();
    m_pApp->PressKey(0x27);
    m_pApp->Update(1.0, 0.1);
    EXPECT_FALSE(m_pApp->IsCheatPanelOpen());
}

TEST_F(GameFrameTest, UpdateRunsTheStateThenTheMiniGameThenTheTransitions) {
    m_pApp->StartGamePart(false);
    Engine::SMiniGameParams params;
    params.className = "TestMiniGame";
    m_pApp->StartMiniGame(params);
    m_log.clear();
    m_pApp->Update(1.0, 0.1);
    EXPECT_EQ(m_log, (Log{"part0 update", "mini TestMiniGame update"}));

    m_log.clear();
    // The mini-game double gives a backdrop opacity of 1.0; half of it is 0.5 * 255 = 127.5, cut
    // to 127, which is 7F. The overlay of the part is drawn last, above the mini-game.
    m_graphics.m_log.clear();
    m_pApp->Render();
    EXPECT_EQ(m_log, (Log{"part0 render", "mini TestMiniGame begin-draw", "mini TestMiniGame render",
                          "mini TestMiniGame end-draw", "part0 overlay"}));
    // Half the backdrop's opacity under the mini-game.
    EXPECT_EQ(m_graphics.m_log, (Log{"fill 7F000000"}));
}

TEST_F(GameFrameTest, MenuTakesTheDesktopsCursor) {
    m_pApp->ShowMainMenu(false);
    m_pApp->Render();
    EXPECT_EQ(m_graphics.m_log, (Log{"cursor 12"}));
    // Cleared before the credits open, so the empty log shows that neither the change of screen
    // nor its drawing sets a cursor.
    m_graphics.m_log.clear();
    m_pApp->ShowCredits(false);
    m_pApp->Render();
    EXPECT_TRUE(m_graphics.m_log.empty());
}

}  // namespace
}  // namespace ScreenTests

namespace ScreenTests {
namespace {

// Source columns start at w and screen columns at 100, both rising by one while the alpha falls by
// 0.05. Column s needs a frame of at least s + 2: a frame of 14 ends at column 12, and a frame of
// 11 has no room even for column 10.
TEST(ProgressEdge, ColumnsFadeUntilTheFrameOrTheAlphaEnds) {
    struct SColumn {
        int32_t nSource, x;
        float fAlpha;
    };
    const auto draw = [](int32_t nFrameWidth, int32_t w) {
        std::vector<SColumn> columns;
        Engine::CGameApplication::DrawProgressEdge(nFrameWidth, 100, 50, w, [&](int32_t s, int32_t x, int32_t y, float a) {
            EXPECT_EQ(y, 50);
            columns.push_back({s, x, a});
        });
        return columns;
    };
    // A narrow frame: columns at 10, 11 and 12, the last one needing a frame of 14.
    std::vector<SColumn> columns = draw(14, 10);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].nSource, 10);
    EXPECT_EQ(columns[0].x, 100);
    EXPECT_FLOAT_EQ(columns[0].fAlpha, 1.0f);
    EXPECT_EQ(columns[2].nSource, 12);
    EXPECT_EQ(columns[2].x, 102);
    EXPECT_FLOAT_EQ(columns[2].fAlpha, 0.9f);
    // A wide frame: the alpha ends it after 19 or 20 columns, never below 0.05.
    columns = draw(1000, 0);
    // From 1.0 down to 0.05 there are 20 steps, but the last value sits on the limit, and float
    // rounding decides whether it is still drawn.
    EXPECT_GE(columns.size(), 19u);
    EXPECT_LE(columns.size(), 20u);
    EXPECT_GE(columns.back().fAlpha, 0.05f - 1e-6f);
    EXPECT_TRUE(draw(11, 10).empty());
}

}  // namespace
}  // namespace ScreenTests

namespace ScreenTests {
namespace {

// The corner is rounded, 99.5 to 100 and 20.4 to 20. The width is a whole number of pixels: 301 *
// 0.333 = 100.2 gives 100, and full progress gives the whole 300.
TEST(LoadingBar, IsTheFramesWidthTimesTheProgressAtTheRoundedCorner) {
    const Engine::SLoadingBar bar = Engine::CGameApplication::LayoutLoadingBar(99.5f, 20.4f, 300, 24, 0.5f);
    EXPECT_EQ(bar.x, 100);
    EXPECT_EQ(bar.y, 20);
    EXPECT_EQ(bar.nWidth, 150);
    EXPECT_EQ(bar.nHeight, 24);
    EXPECT_EQ(bar.nFlags, 2112);
    EXPECT_EQ(bar.nColour, 0xFFFFFFFFu);
    EXPECT_EQ(Engine::CGameApplication::LayoutLoadingBar(0, 0, 301, 24, 0.333f).nWidth, 100);
    EXPECT_EQ(Engine::CGameApplication::LayoutLoadingBar(0, 0, 300, 24, 1.0f).nWidth, 300);
}

}  // namespace
}  // namespace ScreenTests

namespace ScreenTests {
namespace {

TEST_F(GameFrameTest, KeypadSevenLogsTheResourceReportOnlyWithCheats) {
    TestSupport::CLogCapture capture;
    // Reads the captured lines afresh on each call, so the same check serves before and after the
    // cheats are turned on.
    const auto reported = [&] {
        const std::vector<std::string> lines = capture.Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.find("ReportResources") != std::string::npos; });
    };
    m_pApp->PressKey(0x47);
    m_pApp->StepUpdate(1.0, 0.1);
    EXPECT_FALSE(reported());
    m_pApp->m_bCheatsActive = true;
    // The key is still pressed from before, so the cheat flag alone makes the difference.
    m_pApp->StepUpdate(1.1, 0.1);
    EXPECT_TRUE(reported());
}

}  // namespace
}  // namespace ScreenTests
