/*
 * Checks what the application reports in its log, and how its display, sound and desktop react to
 * settings and calls. Most tests prepare the fake platform or the settings, run Init or Start, and
 * compare named log blocks picked out by Block. The sound test also steers global DirectSound test
 * controls, which have to be reset around each case. The last test sends key events through the
 * desktop instead of reading the log.
 */
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/app/tests/shell/ShellTestApp.h"
#include "engine/core/DirectXDrivers.h"
#include "engine/platform/dsound/DSoundTestControls.h"

#include <algorithm>
#include <regex>
#include <string>
#include <set>

namespace ShellTests {
namespace {

using ReportsTest = ShellTest;

// Stops at the first end marker, so only the first block of this name is returned. Markers with
// other names are kept as ordinary lines, which is how the nested blocks of the resource report
// can be compared. An absent block gives an empty result.
std::vector<std::string> Block(const std::vector<std::string>& lines, const std::string& name) {
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string& line : lines) {
        if (line == "[" + name + " begin]")
            inside = true;
        else if (line == "[" + name + " end]")
            return out;
        else if (inside)
            out.push_back(line);
    }
    return out;
}

// The depth is 32 bits for each mode made here; fields not set keep what the constructor gave
// them.
Engine::CDisplayMode Mode(int w, int h, int hz) {
    Engine::CDisplayMode mode;
    mode.m_nWidth = w;
    mode.m_nHeight = h;
    mode.m_nBitsPerPixel = 32;
    mode.m_nRefreshRate = hz;
    return mode;
}

// The list fills downwards. Five modes in four columns need two rows, so 640 and 800 make the
// first column, 1024 and 1280 the second, 1920 stands alone in the third and the fourth stays
// empty. Heights are padded to four places and rates to three so that the columns line up; the
// single desktop line has no padding.
TEST_F(ReportsTest, DisplayModesAreLoggedInFourColumnsColumnByColumn) {
    auto app = MakeApp();
    app->m_pFake->m_desktop = Mode(1920, 1080, 60);
    app->m_pFake->m_modes = {Mode(640, 480, 60), Mode(800, 600, 60), Mode(1024, 768, 75), Mode(1280, 1024, 60),
                             Mode(1920, 1080, 144)};
    app->Init();
    const std::vector<std::string> lines = LogLines();
    EXPECT_EQ(CountLog("Desktop Video Mode : 1920x1080x32 60 Hz x1"), 1);
    EXPECT_EQ(Block(lines, "Available Video Modes"),
              (std::vector<std::string>{"640x 480x32  60 Hz x1, 1024x 768x32  75 Hz x1, 1920x1080x32 144 Hz x1",
                                        "800x 600x32  60 Hz x1, 1280x1024x32  60 Hz x1"}));
}

// No modes are given to the fake platform here, so the one line expected comes from the desktop
// mode.
TEST_F(ReportsTest, WithoutModesTheDesktopIsTheOnlyOne) {
    auto app = MakeApp();
    app->m_pFake->m_desktop = Mode(1366, 768, 60);
    app->Init();
    EXPECT_EQ(Block(LogLines(), "Available Video Modes"), std::vector<std::string>{"1366x 768x32  60 Hz x1"});
}

TEST_F(ReportsTest, ApplicationInfoNamesTheApplicationBuildAndLocalTime) {
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock));
    const std::vector<std::string> info = Block(LogLines(), "Application Info");
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[0], "Name : QV Shell Test");
    // A day below ten has a blank in place of its first digit, hence the blank in the character
    // class.
    EXPECT_TRUE(std::regex_match(info[1], std::regex(R"(Compiled at : [A-Z][a-z]{2} [ 1-3]\d \d{4}, \d\d:\d\d:\d\d)")))
        << info[1];
    EXPECT_TRUE(std::regex_match(info[2], std::regex(R"(Date/Time: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d GMT[+-]\d+:\d\d)")))
        << info[2];
    // The contents depend on the machine running the test, so only the number of lines is fixed.
    EXPECT_EQ(Block(LogLines(), "Operation System Info").size(), 4u);
    EXPECT_EQ(Block(LogLines(), "System Info").size(), 5u);
    EXPECT_EQ(Block(LogLines(), "Memory Status").size(), 7u);
}

TEST_F(ReportsTest, ResourceReportEndsWithTheDeviceObjects) {
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock));
    app->ReportResources();
    const std::vector<std::string> report = Block(LogLines(), "CApplication::ReportResources()");
    ASSERT_FALSE(report.empty());
    // Without files the managers that exist write only their block's markers.
    EXPECT_EQ(std::vector<std::string>(report.begin(), report.begin() + 2),
              (std::vector<std::string>{"[SampleFileManager begin]", "[SampleFileManager end]"}));
    // The driver's own objects (back buffer, quad batch) count too.
    ASSERT_NE(app->GetGraphics(), nullptr);
    // The count is taken again after the report was written, so nothing may create or release a
    // device object between the two.
    EXPECT_EQ(report.back(), "Device Objects : " + std::to_string(app->GetGraphics()->GetDeviceObjectCount()));
}

TEST_F(ReportsTest, FullscreenSwitchAsksTheDriverForTheStandardWindow) {
    auto app = MakeApp();
    WriteSettings("<settings><graphics fullscreen=\"0\" bpp32=\"1\"/></settings>");
    ASSERT_TRUE(app->Start(m_clock));
    ASSERT_FALSE(app->GetGraphics()->m_videoMode.m_bFullscreen);
    // Already windowed in true colour: nothing changes.
    app->SetFullscreen(false, false);
    EXPECT_EQ(app->GetGraphics()->m_videoMode.m_nWidth, 800);
    app->SetFullscreen(true, true);
    EXPECT_TRUE(app->GetGraphics()->m_videoMode.m_bFullscreen);
    // True colour reads back as 24 bits here, although the setting is called bpp32.
    EXPECT_EQ(app->GetGraphics()->m_videoMode.m_nBitsPerPixel, 24);
    EXPECT_EQ(app->GetCursorShown(), 0);
}

TEST_F(ReportsTest, SoundDriverIsChosenByNameOrFallsBackToTheFirstThatStarts) {
    struct SCase {
        // Put as it stands inside the settings element; empty leaves the choice of driver to the
        // application.
        const char* sound;
        // Whether the audio output can be opened.
        bool output;
        bool unknownLogged;
        // Drivers whose initialization must show in the log. Only membership is checked, not the
        // order.
        std::vector<std::string> tried;
        const char* made;
    };
    // Without output both DirectSound drivers fail and NoSound, the last in the list, is made.
    // "nosound" shows that case does not matter, and "DSoundMixer" that DirectSoundMixer answers
    // to a second name. "DirectSound3D" matches nothing, so it is logged and the first driver is
    // used.
    const SCase cases[] = {
        {"", true, false, {"DirectSound"}, "DirectSound"},
        {"", false, false, {"DirectSound", "DirectSoundMixer", "NoSound"}, "NoSound"},
        {"<sound driver=\"nosound\" output_samplerate=\"22050\"/>", true, false, {"NoSound"}, "NoSound"},
        {"<sound driver=\"DirectSound3D\"/>", true, true, {"DirectSound"}, "DirectSound"},
        {"<sound driver=\"DSoundMixer\"/>", true, false, {"DirectSoundMixer"}, "DirectSoundMixer"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.sound) + (c.output ? "" : " without output"));
        // The controls are global, so a failure switched on by one case would carry over into the
        // next.
        ResetDSoundTestControls();
        GetDSoundTestControls().bCreateFails = !c.output;
        WriteSettings(std::string("<settings>") + c.sound + "</settings>");
        auto app = MakeApp();
        ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
        ASSERT_NE(CSoundManager::GetInstance().GetDriver(), nullptr);
        EXPECT_EQ(CountLog("Can't find sound driver by name 'DirectSound3D', using default"), c.unknownLogged ? 1 : 0);
        EXPECT_EQ(Block(LogLines(), "Available Sound Drivers"),
                  (std::vector<std::string>{"DirectSound", "DirectSoundMixer", "NoSound"}));
        // Goes through all three drivers, not just the expected ones, so that a driver tried
        // needlessly is noticed too.
        for (const char* name : {"DirectSound", "DirectSoundMixer", "NoSound"}) {
            SCOPED_TRACE(name);
            const bool tried = std::find(c.tried.begin(), c.tried.end(), name) != c.tried.end();
            EXPECT_EQ(CountLog(std::string("[Initializing '") + name + "'... begin]"), tried ? 1 : 0);
            // A driver that was tried but not made must have failed exactly once. Without output
            // that is 1 for DirectSound and DirectSoundMixer, and 0 for NoSound.
            EXPECT_EQ(CountLog(std::string("Initialization of '") + name + "' failed"),
                      tried && std::string(name) != c.made ? 1 : 0);
        }
        // Destroying the application must also take down the sound driver and its DirectSound
        // references; the two checks below would otherwise see what is left.
        app.reset();
        EXPECT_EQ(CSoundManager::GetInstance().GetDriver(), nullptr);
        EXPECT_EQ(Engine::CDirectXDrivers::GetDSReferences(), 0);
    }
    ResetDSoundTestControls();
}

TEST_F(ReportsTest, DesktopHandsKeyEventsOnAndKeepsItsAcceptedCharacters) {
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock));
    auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(app->GetDesktop());
    ASSERT_NE(pDesktop, nullptr);
    ASSERT_NE(pDesktop->GetRoot(), nullptr);
    const Engine::Geometry::CIntRect root = pDesktop->GetRoot()->m_rcWindow;
    EXPECT_EQ(std::vector<int32_t>({root.left, root.top, root.right, root.bottom}),
              std::vector<int32_t>({0, 0, 800, 600}));
    app->OnKeyDown(30);
    app->OnChar('a');
    app->OnKeyUp(30);
    // Routing comes first and the posted messages after it; once both are done the keyboard may
    // hold no event.
    pDesktop->RouteInput(pDesktop->GetInputTransform());
    pDesktop->ProcessPostedMessages();
    EXPECT_TRUE(app->GetInput()->GetKeyboard().m_events.empty());
    // The last two bytes are one character in UTF-8, U+00E9, so four bytes give a set of three
    // characters.
    pDesktop->SetAllowedChars(Engine::CString("ab\xC3\xA9"));
    EXPECT_EQ(pDesktop->GetAllowedChars(), (std::set<char16_t>{u'a', u'b', u'\u00E9'}));
}

}  // namespace
}  // namespace ShellTests
