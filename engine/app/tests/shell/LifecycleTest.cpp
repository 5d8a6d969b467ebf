#include "engine/app/ApplicationMain.h"
#include "engine/core/Exception.h"
#include "engine/app/tests/shell/ShellTestApp.h"

#include <sys/wait.h>

#include <stdexcept>

namespace ShellTests {
namespace {

using GuardTest = ShellTest;
using LifecycleTest = ShellTest;

// The factory ApplicationMain calls in these tests: the next application is prepared by the test.
std::unique_ptr<CTestApp> g_pNext;
bool g_bFactoryScreensaver = false;
CTestApp* g_pMade = nullptr;

Engine::CApplication* TakeNext(bool bScreensaver) {
    g_bFactoryScreensaver = bScreensaver;
    g_pMade = g_pNext.get();
    return g_pNext.release();
}

// Throws, in a tick, whatever the test hands it.
template <class Thrower>
void ThrowInStep(CTestApp& app, Thrower thrower) {
    app.m_stepAction = [thrower, &app]() {
        app.m_stepAction = nullptr;
        thrower();
    };
}

TEST_F(GuardTest, ExceptionWithoutMessageIsSwallowedAndTheLoopGoesOn) {
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock));
    app->Activate();
    ThrowInStep(*app, [] { throw Engine::CException("%s", ""); });
    m_clock.Advance(20);
    EXPECT_TRUE(app->GuardedCall(&Engine::CApplication::Tick));
    EXPECT_TRUE(app->GetFatalMessage().IsEmpty());
    EXPECT_FALSE(app->GetGraphics()->m_bQuit);
    for (const std::string& line : LogLines())
        EXPECT_EQ(line.find("EXCEPTION FOUND"), std::string::npos) << line;
}

// Whatever a tick throws stops the run the same way: logged once, stored, the pump told to quit.
TEST_F(GuardTest, AnyThrownValueIsLoggedStoredAndEndsTheLoop) {
    struct SCase {
        const char* name;
        std::function<void()> thrower;
        const char* message;
    };
    const SCase cases[] = {
        {"engine", [] { throw Engine::CException("x"); }, "x"},
        {"standard", [] { throw std::runtime_error("disk on fire"); }, "disk on fire"},
        {"integer", [] { throw 1; }, "Unknown exception"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = MakeApp();
        ASSERT_TRUE(app->Start(m_clock));
        app->Activate();
        ThrowInStep(*app, c.thrower);
        m_clock.Advance(20);
        EXPECT_TRUE(app->GuardedCall(&Engine::CApplication::Tick));
        EXPECT_STREQ(app->GetFatalMessage().CStr(), c.message);
        EXPECT_TRUE(app->GetGraphics()->m_bQuit);
        EXPECT_TRUE(app->GetGraphics()->ProcessMessages(true, 0));
        EXPECT_EQ(CountLog(std::string("EXCEPTION FOUND: ") + c.message), 1);
    }
}

// A failing tick inside a whole run: the loop ends at the next pump, and the message is shown once, at shutdown.
TEST_F(GuardTest, FailedTickEndsTheRunAndIsShownAtShutdown) {
    auto app = MakeApp();
    TestSupport::CNullGraphics::Script().quitAtPump = 50;
    app->GetTimer().SetMillisecondSource([this] {
        m_clock.Advance(5);
        return m_clock.Now();
    });
    app->m_stepAction = [&app] {
        if (app->m_steps.size() == 3)
            throw Engine::CException("x");
    };
    // The window must be active for ticks to run.
    Platform::PostWindowMessage({Platform::WM_ACTIVATE, 1, 0});
    EXPECT_TRUE(app->Run());
    EXPECT_EQ(app->m_steps.size(), 3u);
    EXPECT_LT(app->Null() ? app->Null()->PumpCount() : 0, 50);
    ASSERT_EQ(m_box.Shown().size(), 1u);
    EXPECT_EQ(m_box.Shown()[0].text, "x");
    EXPECT_EQ(CountLog("EXCEPTION FOUND: x"), 1);
}

TEST_F(GuardTest, SilentFailureEndsTheProcessWith255AndShowsNothing) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto app = MakeApp();
        app->m_bSilentFailure = true;
        app->m_bCreatedAnswer = false;
        app->Run();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_TRUE(m_box.Shown().empty());
}

TEST_F(LifecycleTest, SecondInstanceEndsAtOnceWithExitCodeZero) {
    auto first = MakeApp();
    ASSERT_FALSE(first->CheckSingleInstance());

    g_pNext = MakeApp();
    char name[] = "game";
    char* argv[] = {name};
    EXPECT_EQ(Engine::ApplicationMain(1, argv, &TakeNext), 0);
    EXPECT_TRUE(m_box.Shown().empty());
    EXPECT_FALSE(m_dir.Exists("appdata/" + std::string(Engine::CApplication::GetExecutableName().CStr()) + ".log"));

    // The lock goes with the first application's Destroy.
    first->Destroy();
    auto third = MakeApp();
    EXPECT_FALSE(third->CheckSingleInstance());
}

TEST_F(LifecycleTest, ScreensaverModeComesFromTheProgramName) {
    const std::pair<const char*, bool> cases[] = {
        {"X.SCR", true}, {"/opt/game/Gloam.scr", true}, {"saver.Scr", true},
        {"game", false}, {"game.scrx", false},   {"scr", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Engine::IsScreensaverName(name), expected) << name;

    g_pNext = MakeApp();
    g_pNext->m_bCreatedAnswer = false;
    std::string program = "X.SCR", a = "/s", b = "42";
    char* argv[] = {program.data(), a.data(), b.data()};
    Engine::ApplicationMain(3, argv, &TakeNext);
    EXPECT_TRUE(g_bFactoryScreensaver);
}

// Sees the command line at the single-instance check, then refuses to run.
class CCommandLineApp : public CTestApp {
public:
    bool CheckSingleInstance() override {
        s_seen = GetCommandLine().CStr();
        return true;
    }
    static std::string s_seen;
};
std::string CCommandLineApp::s_seen;

TEST_F(LifecycleTest, CommandLineIsTheArgumentsJoinedBySpaces) {
    std::string program = "game", a = "-window", b = "two words";
    char* argv[] = {program.data(), a.data(), b.data()};
    EXPECT_EQ(Engine::ApplicationMain(3, argv, [](bool) -> Engine::CApplication* { return new CCommandLineApp(); }),
              0);
    EXPECT_EQ(CCommandLineApp::s_seen, "-window two words");
    EXPECT_EQ(Engine::ApplicationMain(1, argv, [](bool) -> Engine::CApplication* { return new CCommandLineApp(); }),
              0);
    EXPECT_EQ(CCommandLineApp::s_seen, "");
}

TEST_F(LifecycleTest, MissingSettingsLeaveEveryDefault) {
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
    EXPECT_EQ(app->GetMinFps(), 30);
    EXPECT_EQ(app->GetMaxFps(), 0);
    EXPECT_EQ(app->m_nWindowWidth, 800);
    EXPECT_EQ(app->m_nWindowHeight, 600);
    EXPECT_FALSE(app->IsDebugMode());
    EXPECT_FALSE(app->m_bCaptureVideo);
    EXPECT_TRUE(app->IsRunning());
    EXPECT_EQ(app->GetLastRequest().m_nBitsPerPixel, 16);
    EXPECT_TRUE(app->GetLastRequest().m_bFullscreen);
}

TEST_F(LifecycleTest, StartupKeysReachTheirPlaces) {
    WriteSettings("<settings debug_mode=\"TRUE\" scenecodegen=\"on\" timer_multiplier=\"2\">"
                  "<graphics min_fps=\"50\" max_fps=\"120\" window_width=\"1024\" window_height=\"768\" "
                  "vsynch=\"yes\" fullscreen=\"no\" fullscreen_topmost=\"0\"/></settings>");
    Engine::g_bSceneCodeGeneration = false;
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
    EXPECT_TRUE(app->IsDebugMode());
    EXPECT_TRUE(CFileManager::GetInstance().GetLooseFiles());
    EXPECT_TRUE(Engine::g_bSceneCodeGeneration);
    EXPECT_EQ(app->GetTimer().GetMultiplier(), 2.0);
    EXPECT_EQ(app->GetMinFps(), 50);
    EXPECT_EQ(app->GetMaxFps(), 120);
    const Engine::Graphics::CVideoMode& request = app->GetLastRequest();
    EXPECT_EQ(request.m_nWidth, 1024);
    EXPECT_EQ(request.m_nHeight, 768);
    EXPECT_TRUE(request.m_bVSync);
    EXPECT_FALSE(request.m_bFullscreen);
    EXPECT_FALSE(request.m_bTopmost);
    // The doubled clock: 10 ms of the system clock are 20 ms of game time.
    app->Activate();
    m_clock.Advance(10);
    app->Tick();
    ASSERT_EQ(app->m_updates.size(), 1u);
    EXPECT_EQ(app->m_updates[0].length, 20000);
    Engine::g_bSceneCodeGeneration = false;
}

TEST_F(LifecycleTest, MinFpsBelowOneCountsAsOne) {
    auto app = MakeApp();
    WriteSettings("<settings><graphics min_fps=\"0\"/></settings>");
    ASSERT_TRUE(app->Start(m_clock));
    app->Activate();
    m_clock.Advance(1500);
    app->Tick();
    ASSERT_EQ(app->m_steps.size(), 2u);
    EXPECT_EQ(app->m_steps[0].length, 1000000);
    EXPECT_EQ(app->m_steps[1].length, 500000);
}

TEST_F(LifecycleTest, ThrowingCreateReportsAndExitsZero) {
    g_pNext = MakeApp();
    g_pNext->m_bCreatedAnswer = false;
    char name[] = "game";
    char* argv[] = {name};
    EXPECT_EQ(Engine::ApplicationMain(1, argv, &TakeNext), 0);
    ASSERT_EQ(m_box.Shown().size(), 1u);
    EXPECT_EQ(m_box.Shown()[0].text, "Engine::CApplication::OnCreate() : FAILED");
}

TEST_F(LifecycleTest, UnreadableSettingsEndTheProcessWithExitCodeOne) {
    WriteSettings("this is not xml");
    g_pNext = MakeApp();
    char name[] = "game";
    char* argv[] = {name};
    testing::internal::CaptureStderr();
    EXPECT_EQ(Engine::ApplicationMain(1, argv, &TakeNext), 1);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

TEST_F(LifecycleTest, SecondDestroyOnlyWritesItsBlock) {
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock));
    const int created = Engine::CApplication::GetCreatedCount();
    app->Destroy();
    EXPECT_EQ(Engine::CApplication::GetCreatedCount(), created - 1);
    ASSERT_NE(app->Null(), nullptr);
    EXPECT_EQ(app->Null()->Count("ReleaseDevice"), 1);
    app->Destroy();
    EXPECT_EQ(Engine::CApplication::GetCreatedCount(), created - 1);
    EXPECT_EQ(app->Null()->Count("ReleaseDevice"), 1);
    EXPECT_EQ(CountLog("[Destroying Standard Application begin]"), 2);
}

TEST_F(LifecycleTest, WholeRunStopsInOrder) {
    auto app = MakeApp();
    TestSupport::CNullGraphics::Script().quitAtPump = 4;
    app->GetTimer().SetMillisecondSource([this] {
        m_clock.Advance(5);
        return m_clock.Now();
    });
    Platform::PostWindowMessage({Platform::WM_ACTIVATE, 1, 0});
    EXPECT_TRUE(app->Run());
    EXPECT_TRUE(app->GetFatalMessage().IsEmpty());
    EXPECT_EQ(app->m_nRenders, 3);
    EXPECT_FALSE(app->IsRunning());
    EXPECT_TRUE(m_box.Shown().empty());
    // The configuration file is saved at the close.
    EXPECT_TRUE(m_dir.Exists("appdata/Test.cfg"));
    const std::vector<std::string> lines = LogLines();
    auto find = [&lines](const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == text)
                return static_cast<int>(i);
        return -1;
    };
    EXPECT_LT(find("[Application Info begin]"), find("[Initializing Standard Application begin]"));
    EXPECT_LT(find("[Initializing Standard Application begin]"), find("[Destroying Standard Application begin]"));
}

}  // namespace
}  // namespace ShellTests
