/*
 * Runs the application shell from start to close and checks what it leaves behind: log lines,
 * message boxes, exit codes, locks, settings and calls to the graphics driver. Some tests drive an
 * application directly, with MakeApp, Start, Activate and then Tick, or with Run for the whole
 * loop; others enter through ApplicationMain, which gets its application from a factory. For
 * TakeNext, g_pNext has to be filled before each call, because the factory empties it. Ticks need
 * an active window, so a test calls Activate or posts WM_ACTIVATE before Run. The scripted
 * graphics, the clock and the message box stand in for the real ones, which lets a run end at a
 * chosen pump.
 */
#include "sdk/place/MapFileManager.h"
#include "sdk/place/PlaceFileManager.h"
#include "engine/app/ApplicationMain.h"
#include "engine/core/Exception.h"
#include "engine/app/tests/shell/ShellTestApp.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/sprites/SprFileManager.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace ShellTests {
namespace {

using GuardTest = ShellTest;
using LifecycleTest = ShellTest;

// The factory ApplicationMain calls in these tests: the next application is prepared by the test.
std::unique_ptr<CTestApp> g_pNext;
// Holds the flag from the latest TakeNext call and is not reset between tests, so read it only
// after the test's own ApplicationMain call.
bool g_bFactoryScreensaver = false;
CTestApp* g_pMade = nullptr;

// Ownership leaves g_pNext here and goes to the caller, so a second call without a new MakeApp
// would hand out null.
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
    // An exception without a message is the quiet way to abandon a tick: no fatal text is stored,
    // the graphics are not told to quit and the log gets no exception line.
    ThrowInStep(*app, [] { throw Engine::CException("%s", ""); });
    m_clock.Advance(20);
    // GuardedCall answers true here and also for the fatal exceptions of the next test. The fatal
    // message and the quit flag tell the two outcomes apart, not this result.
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
    // The three throwers cover the engine's own exception, a standard one and a value that is no
    // exception at all. The last carries no text, so a fixed message takes its place.
    const SCase cases[] = {
        {"engine", [] { throw Engine::CException("x"); }, "x"},
        {"standard", [] { throw std::runtime_error("disk on fire"); }, "disk on fire"},
        {"integer", [] { throw 1; }, "Unknown exception"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh application for each case, since the fatal message and the quit flag stay set
        // once a tick has failed.
        auto app = MakeApp();
        ASSERT_TRUE(app->Start(m_clock));
        app->Activate();
        ThrowInStep(*app, c.thrower);
        m_clock.Advance(20);
        EXPECT_TRUE(app->GuardedCall(&Engine::CApplication::Tick));
        EXPECT_STREQ(app->GetFatalMessage().CStr(), c.message);
        EXPECT_TRUE(app->GetGraphics()->m_bQuit);
        EXPECT_TRUE(app->GetGraphics()->ProcessMessages(true, 0));
        // The messages differ from case to case, so a count of 1 holds for this case whatever the
        // earlier ones logged.
        EXPECT_EQ(CountLog(std::string("EXCEPTION FOUND: ") + c.message), 1);
    }
}

// A failing tick inside a whole run: the loop ends at the next pump, and the message is shown once, at shutdown.
TEST_F(GuardTest, FailedTickEndsTheRunAndIsShownAtShutdown) {
    auto app = MakeApp();
    // A backstop: if the failure did not end the loop, the script would at pump 50. The check for
    // fewer than 50 pumps below therefore shows that the exception stopped the run.
    TestSupport::CNullGraphics::Script().quitAtPump = 50;
    // Each reading of the clock moves it on by 5 ms, so game time passes inside Run without any
    // real waiting.
    app->GetTimer().SetMillisecondSource([this] {
        m_clock.Advance(5);
        return m_clock.Now();
    });
    // Throws once three steps are on record. The count is still 3 after the run, so no further
    // step was taken once the exception was out.
    app->m_stepAction = [&app] {
        if (app->m_steps.size() == 3)
            throw Engine::CException("x");
    };
    // The window must be active for ticks to run.
    Platform::PostWindowMessage({Platform::WM_ACTIVATE, 1, 0});
    // Run answers true even when a tick has failed; the failure shows in the exit code, 1 here
    // against 0 for a run that ends normally.
    EXPECT_TRUE(app->Run());
    EXPECT_EQ(app->m_steps.size(), 3u);
    EXPECT_LT(app->Null() ? app->Null()->PumpCount() : 0, 50);
    ASSERT_EQ(m_box.Shown().size(), 1u);
    EXPECT_EQ(m_box.Shown()[0].text, "x");
    EXPECT_EQ(CountLog("EXCEPTION FOUND: x"), 1);
    EXPECT_EQ(app->GetExitCode(), 1);
}

TEST_F(GuardTest, SilentFailureEndsTheProcessWith255AndShowsNothing) {
    // The silent failure ends the whole process, so it runs in a child; in the test process it
    // would take the test runner down with it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto app = MakeApp();
        app->m_bSilentFailure = true;
        // Makes the creation fail, which is the failure that has to end the child.
        app->m_bCreatedAnswer = false;
        app->Run();
        // Reached only if Run returns. Status 0 then fails the check for 255, and _exit keeps the
        // child from running the exit handlers and flushing the stream buffers it inherited from
        // the test runner.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Rules out a child killed by a signal, for which WEXITSTATUS has no meaning.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_TRUE(m_box.Shown().empty());
}

TEST_F(LifecycleTest, SecondInstanceEndsAtOnceWithExitCodeZero) {
    auto first = MakeApp();
    // The check also takes the lock: false means no other instance held it, and from here on the
    // first application does. It must stay alive through the ApplicationMain call below.
    ASSERT_FALSE(first->CheckSingleInstance());

    g_pNext = MakeApp();
    char name[] = "game";
    char* argv[] = {name};
    EXPECT_EQ(Engine::ApplicationMain(1, argv, &TakeNext), 0);
    EXPECT_TRUE(m_box.Shown().empty());
    // The second instance must leave before it opens a log, which would carry the same name as
    // that of the running one.
    EXPECT_FALSE(m_dir.Exists("appdata/" + std::string(Engine::CApplication::GetExecutableName().CStr()) + ".log"));

    // The lock goes with the first application's Destroy.
    first->Destroy();
    auto third = MakeApp();
    EXPECT_FALSE(third->CheckSingleInstance());
}

// A shell test application of a name no other run shares, since its lock may lie in the per-user folder.
class CPerUserLockApp : public CTestApp {
public:
    // The process id makes the name unique among running processes, yet two objects in one process
    // share it: process 4242 gives both "QV Shell Test 4242", so they compete for one lock.
    CPerUserLockApp() { m_appName = Engine::CString::Format("QV Shell Test %d", static_cast<int>(getpid())); }
    const Engine::CString& GetName() const { return m_appName; }
};

// A runtime folder that is not there left the lock file unopened: the check answered "not held" and every copy ran
// side by side, each rewriting the same configuration. The per-user folder takes the lock then, as when the variable
// is unset.
TEST_F(LifecycleTest, ARuntimeFolderThatCannotHoldTheLockLeavesItToThePerUserFolder) {
    // An ordinary file in place of a folder: the path exists, but no lock file can be created
    // beneath it.
    m_dir.Write("a file", "");
    const std::string perUser = "/tmp/" + std::to_string(getuid());
    // Three ways to have no usable runtime folder: a path that does not exist, a path that is a
    // file, and the empty entry, which stands for the variable being unset.
    for (const std::string& runtime : {m_dir.File("missing"), m_dir.File("a file"), std::string()}) {
        SCOPED_TRACE(runtime);
        if (runtime.empty())
            m_env.Unset("XDG_RUNTIME_DIR");
        else
            m_env.Set("XDG_RUNTIME_DIR", runtime);
        CPerUserLockApp first;
        // For user 1000 and process 4242 the path is "/tmp/1000/QV Shell Test
        // 4242_GlobalMutex.lock".
        EXPECT_EQ(std::string(Engine::CApplication::GetInstanceLockPath(first.GetName()).CStr()),
                  perUser + "/" + first.GetName().CStr() + "_GlobalMutex.lock");
        ASSERT_FALSE(first.CheckSingleInstance());
        CPerUserLockApp second;
        // Both applications live in one process, so the lock has to exclude a second holder there
        // too. A lock owned by the process, as fcntl record locks are, would let the second one
        // through.
        EXPECT_TRUE(second.CheckSingleInstance());
        first.Destroy();
        EXPECT_FALSE(second.CheckSingleInstance());
        second.Destroy();
        // The per-user folder lies outside the test's own directory, so the lock file is removed
        // by hand.
        std::remove(Engine::CApplication::GetInstanceLockPath(first.GetName()).CStr());
    }
    // A folder that is there keeps the lock.
    m_env.Set("XDG_RUNTIME_DIR", m_dir.Path());
    EXPECT_EQ(std::string(Engine::CApplication::GetInstanceLockPath("x").CStr()), m_dir.Path() + "/x_GlobalMutex.lock");
}

TEST_F(LifecycleTest, ScreensaverModeComesFromTheProgramName) {
    // The ending is compared without regard to case and has to close the name: "game.scrx" goes on
    // after it, and "scr" lacks the dot.
    const std::pair<const char*, bool> cases[] = {
        {"X.SCR", true}, {"/opt/game/Gloam.scr", true}, {"saver.Scr", true},
        {"game", false}, {"game.scrx", false},   {"scr", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Engine::IsScreensaverName(name), expected) << name;

    g_pNext = MakeApp();
    // A failed creation brings ApplicationMain back at once. The factory has been called with the
    // flag by then, and the flag is what the test looks at.
    g_pNext->m_bCreatedAnswer = false;
    std::string program = "X.SCR", a = "/s", b = "42";
    char* argv[] = {program.data(), a.data(), b.data()};
    Engine::ApplicationMain(3, argv, &TakeNext);
    EXPECT_TRUE(g_bFactoryScreensaver);
}

// Sees the command line at the single-instance check, then refuses to run.
class CCommandLineApp : public CTestApp {
public:
    // Answering true claims that another instance is running, so ApplicationMain returns 0 without
    // starting this one. The command line must already be set at this point.
    bool CheckSingleInstance() override {
        s_seen = GetCommandLine().CStr();
        return true;
    }
    // Static because the test gets no pointer to the object its factory creates inside
    // ApplicationMain.
    static std::string s_seen;
};
std::string CCommandLineApp::s_seen;

TEST_F(LifecycleTest, CommandLineIsTheArgumentsJoinedBySpaces) {
    std::string program = "game", a = "-window", b = "two words";
    char* argv[] = {program.data(), a.data(), b.data()};
    EXPECT_EQ(Engine::ApplicationMain(3, argv, [](bool) -> Engine::CApplication* { return new CCommandLineApp(); }),
              0);
    // The program name is left out and no quotes are added, so the boundary of an argument that
    // contains a space is lost: "-window" and "two words" become "-window two words".
    EXPECT_EQ(CCommandLineApp::s_seen, "-window two words");
    // The same argv with a count of 1: the count decides what is joined, and the two entries after
    // it are ignored.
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
    // The flags are spelled differently on purpose: TRUE, on and yes all switch on, no and 0
    // switch off.
    WriteSettings("<settings debug_mode=\"TRUE\" scenecodegen=\"on\" timer_multiplier=\"2\">"
                  "<graphics min_fps=\"50\" max_fps=\"120\" window_width=\"1024\" window_height=\"768\" "
                  "vsynch=\"yes\" fullscreen=\"no\" fullscreen_topmost=\"0\"/></settings>");
    // This global outlives the application, so it is cleared before the start, to prove that the
    // settings set it, and again at the end for the tests that follow.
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
    // Update and step lengths are in microseconds, so 20 ms reads as 20000.
    EXPECT_EQ(app->m_updates[0].length, 20000);
    Engine::g_bSceneCodeGeneration = false;
}

TEST_F(LifecycleTest, MinFpsBelowOneCountsAsOne) {
    auto app = MakeApp();
    // Written after the application is made and still honoured, so the settings are read in Start
    // and not in the constructor.
    WriteSettings("<settings><graphics min_fps=\"0\"/></settings>");
    ASSERT_TRUE(app->Start(m_clock));
    app->Activate();
    m_clock.Advance(1500);
    app->Tick();
    // The minimum rate sets the longest step. At 1 per second that is 1000000 microseconds, so a
    // tick of 1500 ms splits into a full step and a rest of 500000. A rate of 0 would give no
    // longest step at all.
    ASSERT_EQ(app->m_steps.size(), 2u);
    EXPECT_EQ(app->m_steps[0].length, 1000000);
    EXPECT_EQ(app->m_steps[1].length, 500000);
}

TEST_F(LifecycleTest, ThrowingCreateReportsAndExitsWithStatusOne) {
    g_pNext = MakeApp();
    g_pNext->m_bCreatedAnswer = false;
    char name[] = "game";
    char* argv[] = {name};
    EXPECT_EQ(Engine::ApplicationMain(1, argv, &TakeNext), 1);
    ASSERT_EQ(m_box.Shown().size(), 1u);
    EXPECT_EQ(m_box.Shown()[0].text, "Engine::CApplication::OnCreate() : FAILED");
}

// A damaged "Settings.xml" ended the process with a message on standard error only, naming no file: nobody who
// started the game from a desktop saw anything. It is reported like any other failure now: logged, shown in the
// box and on standard error, naming the file.
TEST_F(LifecycleTest, UnreadableSettingsAreReportedNamingTheFileAndEndTheProcessWithExitCodeOne)
{
    const std::string expected = "CXMLFile::Parse(...) : FAILED : Can't parse xml file (file 'Settings.xml')";
    for (const char* pSettings : {"this is not xml", "", "<settin", "<\x01settings debug_mode=\"1\"/>"}) {
        SCOPED_TRACE(pSettings);
        WriteSettings(pSettings);
        // The box keeps its messages across the rounds, so each round checks for one more than
        // before.
        const size_t nShown = m_box.Shown().size();
        g_pNext = MakeApp();
        char name[] = "game";
        char* argv[] = {name};
        // Googletest allows one capture of a stream at a time, so each round has to collect its
        // own before the next begins.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Engine::ApplicationMain(1, argv, &TakeNext), 1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(expected), std::string::npos);
        ASSERT_EQ(m_box.Shown().size(), nShown + 1);
        EXPECT_EQ(m_box.Shown().back().text, expected);
        // Every round logs the same text and still finds it once, so each run has to begin its log
        // anew.
        EXPECT_EQ(CountLog("EXCEPTION FOUND: " + expected), 1);
    }
}

TEST_F(LifecycleTest, SecondDestroyOnlyWritesItsBlock) {
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock));
    // The count covers every application in the process, so the test compares against this value
    // instead of a fixed number.
    const int created = Engine::CApplication::GetCreatedCount();
    app->Destroy();
    EXPECT_EQ(Engine::CApplication::GetCreatedCount(), created - 1);
    ASSERT_NE(app->Null(), nullptr);
    EXPECT_EQ(app->Null()->Count("ReleaseDevice"), 1);
    app->Destroy();
    EXPECT_EQ(Engine::CApplication::GetCreatedCount(), created - 1);
    // The second Destroy must neither release the device again nor lower the count again; its one
    // trace is another block in the log.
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
    // The quit comes at the fourth pump, before that round renders, so pumps 1 to 3 give three
    // renders.
    EXPECT_EQ(app->m_nRenders, 3);
    EXPECT_FALSE(app->IsRunning());
    EXPECT_TRUE(m_box.Shown().empty());
    EXPECT_EQ(app->GetExitCode(), 0);
    // The configuration file is saved at the close.
    EXPECT_TRUE(m_dir.Exists("appdata/Test.cfg"));
    const std::vector<std::string> lines = LogLines();
    // Looks for a line equal to the whole text and gives the index of the first match, or -1 if
    // there is none.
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

namespace ShellTests {
namespace {

// Hears what the application tells its input hook and consumes nothing.
class CListeningHook : public Engine::CInputHook {
public:
    // False tells the application that the hook did not consume the event, here and in the
    // handlers below.
    bool OnKeyDown(int32_t) override { return false; }
    bool OnKeyUp(int32_t) override { return false; }
    bool OnChar(int32_t) override { return false; }
    bool OnMouseMove(int32_t, int32_t) override { return false; }
    bool OnMouseDown(int32_t) override { return false; }
    bool OnMouseUp(int32_t) override { return false; }
    void OnSuspended() override { m_events.push_back("suspended"); }
    void OnResumed() override { m_events.push_back("resumed"); }
    std::vector<std::string> m_events;
};

TEST_F(LifecycleTest, SuspensionAndResumptionReachTheInputHook) {
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
    CListeningHook hook;
    app->SetInputHook(&hook);
    EXPECT_EQ(app->GetInputHook(), &hook);
    app->Activate();
    // Losing activation and the two suspensions together give a single "suspended": the hook hears
    // changes of state, not calls.
    app->OnActivate(false);
    app->Suspend(true);
    // A second suspension crosses no edge.
    app->Suspend(true);
    EXPECT_EQ(hook.m_events, (std::vector<std::string>{"resumed", "suspended"}));
    // The hook is a local declared after the application and so is destroyed first; the
    // application must not keep its address. The two calls below undo both suspensions with no
    // hook to hear them.
    app->SetInputHook(nullptr);
    app->Suspend(false);
    app->Suspend(false);
    EXPECT_EQ(hook.m_events.size(), 2u);
}

// Fitting makes a copy of the desktop's size; an image of that size, or one not to be fitted, goes as it is.
TEST_F(LifecycleTest, WallpaperIsFittedToTheDesktopBeforeTheServicesGetIt) {
    auto app = MakeApp();
    Engine::CRefPtr<Engine::CReferenced> image(new Engine::Graphics::CBitmap());
    EXPECT_FALSE(app->SetWallpaper(image, "Wallpaper1", true)) << "no driver to fit it with";
    // The size is set before Start and differs from that of the 2 by 1 image, so fitting has
    // something to do.
    app->m_pFake->m_desktop.m_nWidth = 8;
    app->m_pFake->m_desktop.m_nHeight = 4;
    ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
    auto* pBitmap = static_cast<Engine::Graphics::CBitmap*>(image.Get());
    ASSERT_TRUE(pBitmap->Create(2, 1));
    // Four bytes a pixel: the left one has 200 in its first byte, the right one 100 in its third,
    // which makes the two ends of the fitted row easy to tell apart.
    const uint8_t pixels[8] = {200, 0, 0, 255, 0, 0, 100, 255};
    std::memcpy(pBitmap->m_pPixels, pixels, sizeof(pixels));

    EXPECT_TRUE(app->SetWallpaper(image, "Wallpaper1", true));
    auto* pFitted = dynamic_cast<Engine::Graphics::CBitmap*>(app->m_pFake->m_wallpaper.Get());
    ASSERT_NE(pFitted, nullptr);
    EXPECT_NE(pFitted, pBitmap);
    EXPECT_EQ(pFitted->m_Width, 8);
    EXPECT_EQ(pFitted->m_Height, 4);
    EXPECT_EQ(pFitted->m_pPixels[0], 200);
    // Byte 30 is the third byte of pixel 7, the last in the top row. It holds 100, so the image
    // was stretched over the full width and not just copied into a corner.
    EXPECT_EQ(pFitted->m_pPixels[(7 * 4) + 2], 100);
    EXPECT_EQ(app->m_pFake->m_wallpaperName, "Wallpaper1");
    EXPECT_EQ(pBitmap->m_Width, 2) << "the image itself is left as it was";

    EXPECT_TRUE(app->SetWallpaper(image, "Wallpaper2", false));
    EXPECT_EQ(app->m_pFake->m_wallpaper.Get(), image.Get());
    app->m_pFake->m_bWallpaperAnswer = false;
    // A refusal by the services comes back as the result of SetWallpaper.
    EXPECT_FALSE(app->SetWallpaper(image, "Wallpaper3", false));

    Engine::CRefPtr<Engine::CReferenced> desktopSized(new Engine::Graphics::CBitmap());
    ASSERT_TRUE(static_cast<Engine::Graphics::CBitmap*>(desktopSized.Get())->Create(8, 4));
    app->m_pFake->m_bWallpaperAnswer = true;
    EXPECT_TRUE(app->SetWallpaper(desktopSized, "Wallpaper4", true));
    // The same pointer although fitting was asked for: at 8 by 4 the image already matches the
    // desktop, so no copy is made.
    EXPECT_EQ(app->m_pFake->m_wallpaper.Get(), desktopSized.Get());
}

TEST_F(LifecycleTest, FileListsOfEveryKindAreMadeOverTheDriver) {
    auto app = MakeApp();
    // Before Start there is no driver to make a list over, so all three calls give null.
    EXPECT_FALSE(app->CreateSprFileHolder());
    EXPECT_FALSE(app->CreatePlaceFileHolder());
    EXPECT_FALSE(app->CreateMapFileHolder());
    ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
    Engine::CRefPtr<Engine::CReferenced> first = app->CreateSprFileHolder();
    Engine::CRefPtr<Engine::CReferenced> second = app->CreateSprFileHolder();
    auto* pHolder = dynamic_cast<Engine::Graphics::CSprFileHolder*>(first.Get());
    ASSERT_NE(pHolder, nullptr);
    EXPECT_NE(first.Get(), second.Get());
    // Each call makes a list of its own, but the manager behind it is the one the driver holds.
    EXPECT_EQ(pHolder->GetManager(), app->Graphics()->GetSprFileManager().Get());
    // The place and map lists come from the game library, which knows those files.
    Engine::CRefPtr<Engine::CReferenced> pPlaces = app->CreatePlaceFileHolder();
    EXPECT_NE(dynamic_cast<PlaceSDK::CPlaceFileHolder*>(pPlaces.Get()), nullptr);
    // pPlaces is still held here, so the second list cannot reuse its address and the comparison
    // does prove two objects.
    EXPECT_NE(pPlaces.Get(), app->CreatePlaceFileHolder().Get());
    Engine::CRefPtr<Engine::CReferenced> pMaps = app->CreateMapFileHolder();
    auto* pMapHolder = dynamic_cast<PlaceSDK::CMapFileHolder*>(pMaps.Get());
    ASSERT_NE(pMapHolder, nullptr);
    EXPECT_EQ(pMapHolder->GetManager(), PlaceSDK::CMapFileManager::Of(app->Graphics()));
}

}  // namespace
}  // namespace ShellTests
