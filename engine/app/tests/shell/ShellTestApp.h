/*
 * Lets a test drive a whole application by hand and then look at what it did. A test calls
 * MakeApp, Start and Activate, moves the clock and ticks; the engine's callbacks land in
 * CTestApp's vectors, in the order they came. Input and suspend callbacks are also passed on to
 * the engine, so its own handling still takes place. The file manager, sound manager, logger,
 * window messages and null driver script are shared by the whole process, so the fixture resets
 * them around each test, and an application must not outlive the test body that made it.
 */
#pragma once
// The application the shell tests run: the engine's application with the null graphics driver in every driver
// record, fake system services, a fake clock and sleep, and records of what the loop called. The fixture gives
// every test its own working folder, data folder, lock folder and message box.

#include "engine/app/Application.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMessageBox.h"
#include "tests/support/FakeSystemServices.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ShellTests {

// One recorded update call, in whole microseconds so that expected lists compare exactly. The last
// flag has a meaning for StepUpdate records only; Update records carry false.
struct SStep {
    int64_t time;
    int64_t length;
    bool last;
    bool operator==(const SStep& other) const {
        return time == other.time && length == other.length && last == other.last;
    }
};

// Rounds to the nearest instead of cutting off, so the error of a floating-point time doesn't
// show: 1/60 s gives 16667, not 16666.
inline int64_t Micro(double seconds) { return std::llround(seconds * 1e6); }

class CTestApp : public Engine::CApplication {
public:
    // Every driver record gets the null factory, so whichever driver the settings name, no real
    // one is opened. The sleep function holds this object's address, so the object must stay where
    // it was made.
    CTestApp() {
        m_appName = "QV Shell Test";
        auto services = std::make_unique<TestSupport::CFakeSystemServices>();
        m_pFake = services.get();
        SetSystemServices(std::move(services));
        for (Engine::CGraphicsDriverRecord& record : GetGraphicsDriverList())
            record.m_factory = &TestSupport::CNullGraphics::Factory;
        SetSleepFunction([this](uint32_t ms) { m_sleeps.push_back(ms); });
    }

    Engine::CString GetConfigFileName() const override { return "Test.cfg"; }
    Engine::CString GetPakFileName() const override { return m_pak.c_str(); }
    Engine::CString GetLocaleFileName() const override { return m_locale.c_str(); }
    bool OnCreated() override { return m_bCreatedAnswer; }
    void Update(double fTime, double fElapsed) override { m_updates.push_back({Micro(fTime), Micro(fElapsed), false}); }
    // The step is recorded before the action runs, so an action finds its own step at the end of
    // m_steps.
    void StepUpdate(double fTime, double fStep) override {
        m_steps.push_back({Micro(fTime), Micro(fStep), IsLastStep()});
        if (m_stepAction)
            m_stepAction();
    }
    // Counts without drawing. An override has to call this one if the test relies on m_nRenders.
    void Render() override { ++m_nRenders; }
    void OnActivated() override { m_events.push_back("activated"); }
    void OnDeactivated() override { m_events.push_back("deactivated"); }
    // Recorded before the engine's handling, so events that this handling sets off come later in
    // the list.
    void OnSuspended() override {
        m_events.push_back("suspended");
        CApplication::OnSuspended();
    }
    void OnResumed() override {
        m_events.push_back("resumed");
        CApplication::OnResumed();
    }
    // Passing the key on is what fills the engine's keyboard queue; recording alone would leave
    // the controls without input.
    void OnKeyDown(int32_t nScanCode) override {
        m_keys.push_back(nScanCode);
        CApplication::OnKeyDown(nScanCode);
    }
    void OnChar(int32_t nCharacter) override {
        m_chars.push_back(nCharacter);
        CApplication::OnChar(nCharacter);
    }
    void OnMouseMove(int32_t x, int32_t y) override {
        m_moves.push_back({x, y});
        CApplication::OnMouseMove(x, y);
    }

    // Init and Create as Run does them, with the clock given first; false when Create failed.
    bool Start(TestSupport::CFakeClock& clock) {
        GetTimer().SetMillisecondSource(clock.Source());
        Init();
        return !GuardedCall(&Engine::CApplication::Create);
    }
    // The window became active: the first activation resumes the application.
    void Activate() {
        OnActivate(true);
        Suspend(false);
    }
    // Unchecked cast, valid for drivers derived from CGraphics; Null instead answers null when the
    // driver is not the null one.
    Engine::Graphics::CGraphics* Graphics() const { return static_cast<Engine::Graphics::CGraphics*>(GetGraphics()); }
    TestSupport::CNullGraphics* Null() const { return dynamic_cast<TestSupport::CNullGraphics*>(GetGraphics()); }

    using CApplication::m_bSilentFailure;
    using CApplication::m_desktopMode;
    using CApplication::m_maxRatio;
    using CApplication::m_minRatio;
    using CApplication::m_nMaxHeight;
    using CApplication::m_nMaxWidth;
    using CApplication::m_nMinHeight;
    using CApplication::m_nMinWidth;
    using CApplication::m_nWindowHeight;
    using CApplication::m_nWindowWidth;
    using CApplication::m_nMaxFps;
    using CApplication::m_nMinFps;
    using CApplication::m_bCaptureVideo;

    // Not owned: valid only while the application keeps the services its constructor set.
    TestSupport::CFakeSystemServices* m_pFake = nullptr;
    std::string m_pak;
    std::string m_locale;
    bool m_bCreatedAnswer = true;
    std::vector<SStep> m_steps;
    std::vector<SStep> m_updates;
    std::vector<uint32_t> m_sleeps;
    std::vector<std::string> m_events;
    std::vector<int32_t> m_keys;
    std::vector<int32_t> m_chars;
    std::vector<std::pair<int32_t, int32_t>> m_moves;
    // Optional hook called in each StepUpdate, for acting in the middle of a running loop, such as
    // posting a close message.
    std::function<void()> m_stepAction;
    int m_nRenders = 0;
};

// A folder of its own for everything a test's application touches.
class ShellTest : public ::testing::Test {
protected:
    // The working folder is changed so that relative paths, such as Settings.xml, resolve inside
    // the test's own folder. Script and counts are static and messages may be left over from an
    // earlier test: a stale close message would end the next application at once.
    void SetUp() override {
        char buffer[PATH_MAX];
        m_oldCwd = getcwd(buffer, sizeof(buffer)) ? buffer : ".";
        ASSERT_EQ(chdir(m_dir.Path().c_str()), 0);
        m_env.Set("XDG_RUNTIME_DIR", m_dir.Path());
        m_env.Set("XDG_DATA_HOME", m_dir.File("share"));
        TestSupport::CNullGraphics::Script() = TestSupport::CNullGraphics::SScript();
        TestSupport::CNullGraphics::ResetCounts();
        CFileManager::GetInstance().Reset();
        Platform::FlushWindowMessages();
        mkdir(m_dir.File("appdata").c_str(), 0700);
    }
    // The shared managers and the log are released while the test's folder still exists, since
    // m_dir is destroyed only after this method. Going back to the old working folder also keeps
    // the process from standing in a deleted one.
    void TearDown() override {
        CFileManager::GetInstance().Reset();
        CSoundManager::GetInstance().Shutdown();
        Engine::CLogger::GetInstance().Close();
        Engine::CLogger::GetInstance().SetPath("");
        chdir(m_oldCwd.c_str());
    }

    // The application, its fake services answering with the test's data folder.
    std::unique_ptr<CTestApp> MakeApp() {
        auto app = std::make_unique<CTestApp>();
        app->m_pFake->m_appDataPath = m_dir.File("appdata") + "/";
        return app;
    }
    // Goes into the working folder, so call it before the application starts.
    void WriteSettings(const std::string& xml) const { m_dir.Write("Settings.xml", xml); }
    // The application's log as written.
    std::string LogText() const {
        return m_dir.Read("appdata/" + std::string(Engine::CApplication::GetExecutableName().CStr()) + ".log");
    }
    // The application's log without time stamps and indentation.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::string text = LogText();
        // A UTF-8 byte order mark would hide the '[' of the first line's time stamp.
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            text.erase(0, 3);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            // A stamp is '[', eight characters, ']' and one separator, eleven in all: "[12:34:56]
            // Ready" becomes "Ready". Other lines keep their start.
            if (line.size() >= 11 && line[0] == '[' && line[9] == ']')
                line.erase(0, 11);
            // A line of spaces only becomes an empty string and still counts as a line.
            const size_t first = line.find_first_not_of(' ');
            lines.push_back(first == std::string::npos ? std::string() : line.substr(first));
            // Steps over the line break; a break at the very end of the text adds no empty line.
            start = end + 1;
        }
        return lines;
    }
    // Counts whole-line matches after stripping, not substrings. The log is read afresh on each
    // call.
    int CountLog(const std::string& text) const {
        int n = 0;
        for (const std::string& line : LogLines())
            n += line == text;
        return n;
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CScopedEnv m_env;
    TestSupport::CFakeMessageBox m_box;
    TestSupport::CFakeClock m_clock{1000};
    std::string m_oldCwd;
};

}  // namespace ShellTests
