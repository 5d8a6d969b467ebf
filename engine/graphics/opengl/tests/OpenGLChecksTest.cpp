// The OpenGL driver's checks without a context: driver strings come from the recorder's glGetString, display
// modes from a scripted display.

#include "GLRecorder.h"

#include "engine/graphics/opengl/DeviceObjectsOGL.h"
#include "engine/graphics/opengl/GraphicsOGL.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Engine;
using namespace Engine::Graphics;
using GLTest::CRecorder;

namespace {

// A display with a scripted mode list and scripted answers to full-screen switches.
class CScriptedDisplay : public Platform::IDisplaySettings {
public:
    // An index past the end answers false and leaves the mode untouched, which tells a caller
    // walking the list from 0 upwards that it is finished.
    bool EnumMode(int index, Platform::SDisplayMode& mode) override {
        if (index < 0 || static_cast<size_t>(index) >= m_modes.size())
            return false;
        mode = m_modes[static_cast<size_t>(index)];
        return true;
    }
    bool ChangeToFullscreen(Platform::CSdlWindow&, const Platform::SDisplayMode& mode) override {
        // The request is noted before its answer is looked up, so refused switches show up in
        // m_calls as well.
        m_calls.push_back("Fullscreen " + std::to_string(mode.width) + "x" + std::to_string(mode.height) + "@" +
                          std::to_string(mode.refreshRate));
        // Answers are used up from the front, one per switch. An empty list accepts, so a test
        // scripts only as many answers as it needs refusals for, plus any acceptance that follows
        // one.
        const bool bAnswer = m_answers.empty() ? true : m_answers.front();
        if (!m_answers.empty())
            m_answers.erase(m_answers.begin());
        return bAnswer;
    }
    bool RestoreDesktop(Platform::CSdlWindow&) override {
        m_calls.push_back("Desktop");
        return true;
    }

    std::vector<Platform::SDisplayMode> m_modes;
    std::vector<bool> m_answers;
    std::vector<std::string> m_calls;
};

// The logical size, the screen size and the viewport all agree here, so there are no bars and no
// scaling to consider.
CVideoMode Mode(int32_t w, int32_t h, int32_t bits, int32_t rate, bool bFullscreen) {
    CVideoMode mode;
    mode.m_nWidth = mode.m_nScreenWidth = w;
    mode.m_nHeight = mode.m_nScreenHeight = h;
    mode.m_nViewportRight = w;
    mode.m_nViewportBottom = h;
    mode.m_nBitsPerPixel = bits;
    mode.m_nRefreshRate = rate;
    mode.m_bFullscreen = bFullscreen;
    return mode;
}

// A driver without a context: every OpenGL call is recorded and answered with zero.
struct SDriver {
    SDriver() : driver(nullptr) {
        // The string table is static and outlives each test, so it is emptied here. Otherwise a
        // version or extension list set by one test would still be answered in the next.
        CRecorder::Strings().clear();
        CRecorder::Install(driver.GL(), false, false);
        driver.SetDisplaySettings(&display);
    }
    CGraphics_OGL driver;
    CScriptedDisplay display;
};

}  // namespace

// A readable version below 1.3 gives the message with the found string in it. A string that does
// not start with a number, an empty one and a null pointer all give no error, so an unreadable
// version never rejects a driver.
TEST(OpenGLChecks, VersionStrings) {
    struct {
        const char* version;
        std::string error;
    } cases[] = {
        {"1.2.5", "Unsupported driver version (Found : 1.2.5, Required : 1.3)"},
        {"0.9", "Unsupported driver version (Found : 0.9, Required : 1.3)"},
        {"1.3.0", ""},
        {"2.1", ""},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", ""},
        {"OpenGL ES", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckVersionString(c.version), c.error) << c.version;
    EXPECT_EQ(CheckVersionString(nullptr), "");
}

TEST(OpenGLChecks, VideoMemoryMerge) {
    // The products are computed in 32 bits: 512 * MB is 536870912 and fits, while 2048 * MB would
    // overflow.
    const int32_t MB = 1024 * 1024;
    // Index 0 of the record is the total and index 1 the free memory, each merged by itself, with
    // the larger figure winning. In the second case the total stays at 512 MB against 256 MB,
    // while the free figure rises from 100 MB to 200 MB. A recorded -1 means unknown and gives way
    // to any reported figure.
    struct {
        int32_t record[2];
        int64_t total, free;
        int32_t expected[2];
    } cases[] = {
        {{-1, -1}, 256 * MB, 200 * MB, {256 * MB, 200 * MB}},
        {{512 * MB, 100 * MB}, 256 * MB, 200 * MB, {512 * MB, 200 * MB}},
        {{128 * MB, 300 * MB}, 256 * MB, 200 * MB, {256 * MB, 300 * MB}},
        // A zero total is kept; an unknown figure changes nothing.
        {{0, 10}, 256 * MB, -1, {0, 10}},
    };
    for (const auto& c : cases) {
        int32_t record[2] = {c.record[0], c.record[1]};
        MergeVideoMemory(record, c.total, c.free);
        EXPECT_EQ(record[0], c.expected[0]);
        EXPECT_EQ(record[1], c.expected[1]);
    }
}

TEST(OpenGLChecks, TextureFormatLists) {
    const auto all = BuildTextureFormats("GL_ARB_texture_compression GL_EXT_texture_compression_s3tc", true);
    // This has to be an ASSERT, because the lines below index up to 12 and would read past the end
    // of a shorter list. The thirteen are ten uncompressed formats and three compressed ones. The
    // compressed ones sit within the list and not at its end, so these positions hold for the full
    // list only.
    ASSERT_EQ(all.size(), 13u);
    EXPECT_EQ(all[3]->m_Format, CPixelFormat::DXT1);
    EXPECT_EQ(all[3]->m_nGLInternalFormat, static_cast<GLenum>(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT));
    EXPECT_EQ(all[5]->m_nGLInternalFormat, static_cast<GLenum>(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT));
    EXPECT_EQ(all[0]->m_Format.RedMask(), 0xF800u);
    EXPECT_EQ(all[0]->m_Format.BlueMask(), 0x001Fu);
    EXPECT_EQ(all[9]->m_Format.RedMask(), 0xFF000000u);
    EXPECT_EQ(all[9]->m_Format.AlphaMask(), 0xFFu);
    EXPECT_EQ(all[12]->m_Format, CPixelFormat::R8G8B8A8);
    EXPECT_EQ(all[12]->m_nGLType, static_cast<GLenum>(GL_UNSIGNED_BYTE));
    EXPECT_EQ(all[11]->m_nGLInternalFormat, static_cast<GLenum>(GL_RGB));
    EXPECT_EQ(all[10]->m_Format, CPixelFormat::A8);

    // Without the S3TC extension, or without the compressed upload, only the ten uncompressed formats.
    EXPECT_EQ(BuildTextureFormats("GL_ARB_texture_compression", true).size(), 10u);
    EXPECT_EQ(BuildTextureFormats("GL_ARB_texture_compression GL_EXT_texture_compression_s3tc", false).size(), 10u);
    EXPECT_EQ(BuildTextureFormats(nullptr, true).size(), 10u);
}

TEST(OpenGLChecks, FindDisplayModeByRefreshRate) {
    CScriptedDisplay display;
    // The fields are width, height, refresh rate and bits per pixel. The 100 Hz entry has 16 bits,
    // so it must not win when a 24-bit mode is looked up.
    display.m_modes = {{1024, 768, 60, 32}, {800, 600, 60, 32}, {800, 600, 75, 32}, {800, 600, 85, 32},
                       {800, 600, 100, 16}};
    struct {
        int32_t rate;
        int expected;
    } cases[] = {{75, 75}, {0, 85}, {50, 60}, {85, 85}, {80, 75}};
    // A 24-bit request is met by the 32-bit entries. Rate 0 takes the highest of them, 85. A rate
    // that is not listed still finds a mode: 50 lies below them all and gives 60, and 80 lies 5
    // away from both 75 and 85 and gives 75.
    for (const auto& c : cases) {
        Platform::SDisplayMode found;
        ASSERT_TRUE(FindDisplayModeIn(display, Mode(800, 600, 24, c.rate, true), found)) << c.rate;
        EXPECT_EQ(found.refreshRate, c.expected) << c.rate;
    }
    Platform::SDisplayMode found{1, 2, 3, 4};
    // A 16-bit mode looks among the 16-bit entries only.
    ASSERT_TRUE(FindDisplayModeIn(display, Mode(800, 600, 16, 0, true), found));
    EXPECT_EQ(found.refreshRate, 100);
    // The marker values are put back so that the check on the width shows a failed search leaves
    // the caller's mode as it was.
    found = {1, 2, 3, 4};
    EXPECT_FALSE(FindDisplayModeIn(display, Mode(640, 480, 24, 0, true), found));
    EXPECT_EQ(found.width, 1);
}

TEST(OpenGLChecks, CheckDriverMessages) {
    TestSupport::CLogCapture log;
    SDriver d;
    CGraphics_OGL& g = d.driver;
    int32_t memory[2] = {300, 100};
    // The driver keeps the address and not a copy, which is why the later change to memory[1]
    // reaches the next CheckDriver.
    g.m_pVideoMemoryReport = memory;
    g.m_nRequiredVideoMemory = 200;
    // The version and the formats are set to values that pass, so that the memory figures alone
    // decide the result. The steps below likewise spoil one condition at a time.
    CRecorder::Strings()[GL_VERSION] = "2.1";
    g.SetTextureFormatsOGL(BuildTextureFormats("", false));
    EXPECT_FALSE(g.CheckDriver());
    EXPECT_TRUE(log.HasLine("Not enough free video memory (Free : 100, Minimum : 200, Total : 300)"));

    // No minimum, or an unknown free count, passes the memory test.
    g.m_nRequiredVideoMemory = -1;
    EXPECT_TRUE(g.CheckDriver());
    g.m_nRequiredVideoMemory = 200;
    memory[1] = -1;
    EXPECT_TRUE(g.CheckDriver());

    g.SetTextureFormatsOGL({});
    EXPECT_FALSE(g.CheckDriver());
    EXPECT_TRUE(log.HasLine("There are no available texture formats"));

    // One 16-bit format with an alpha mask of 0: the list is no longer empty, yet nothing in it
    // can hold alpha, so the second format check is the one that fails.
    g.SetTextureFormatsOGL({CTextureFormat_OGL::Plain(0xF800, 0x07E0, 0x001F, 0, 16, GL_RGB, GL_RGB,
                                                      GL_UNSIGNED_SHORT_5_6_5)});
    EXPECT_FALSE(g.CheckDriver());
    EXPECT_TRUE(log.HasLine("There are no available alpha texture formats"));

    g.SetTextureFormatsOGL(BuildTextureFormats("", false));
    CRecorder::Strings()[GL_VERSION] = "1.2.5";
    EXPECT_FALSE(g.CheckDriver());
    EXPECT_TRUE(log.HasLine("Unsupported driver version (Found : 1.2.5, Required : 1.3)"));
    // A driver that answers null reads as "", which passes.
    CRecorder::Strings().erase(GL_VERSION);
    EXPECT_TRUE(g.CheckDriver());
}

TEST(OpenGLChecks, LoadDriverInfoReadsNullStringsAsEmptyAndResolvesByExtension) {
    TestSupport::CLogCapture log;
    SDriver d;
    // The resolver lambda captures nothing, so it can become a plain function pointer, and it must
    // count in a static. The static outlives the test body, hence the reset, which keeps the count
    // right when the test is repeated in one process.
    static int s_nResolved = 0;
    s_nResolved = 0;
    d.driver.SetProcResolver([](const char*) -> void* {
        ++s_nResolved;
        return nullptr;
    });
    d.driver.LoadDriverInfo();
    EXPECT_TRUE(log.HasLine("GL_VENDOR : "));
    EXPECT_EQ(s_nResolved, 3);  // only the three entry points asked for whatever the extensions

    // The tab checks that the list is split at tabs as well as at spaces: GL_X_y has to appear as
    // a log line of its own. The extensions named here raise the number of resolved entry points
    // from 3 to 21.
    CRecorder::Strings()[GL_EXTENSIONS] = "GL_ARB_texture_compression GL_EXT_framebuffer_object\tGL_X_y";
    s_nResolved = 0;
    d.driver.LoadDriverInfo();
    EXPECT_EQ(s_nResolved, 3 + 2 + 16);
    EXPECT_TRUE(log.HasLine("GL_X_y"));
}

TEST(OpenGLChecks, ChangeVideoModeFallsBackToThePreviousMode) {
    TestSupport::CLogCapture log;
    SDriver d;
    CGraphics_OGL& g = d.driver;
    d.display.m_modes = {{800, 600, 60, 32}, {1024, 768, 60, 32}};
    // The current mode is written straight into the driver because no window is created here. It
    // is what a refused switch falls back to.
    g.m_videoMode = Mode(800, 600, 24, 60, false);

    // Windowed to a refused full-screen mode: the windowed mode stays, and the desktop is restored.
    d.display.m_answers = {false};
    EXPECT_FALSE(g.ChangeVideoMode(Mode(1024, 768, 24, 60, true)));
    EXPECT_TRUE(log.HasLine("Engine::Graphics::CGraphics_OGL::WindowProc()::ChangeDisplaySettings(...) : FAILED : "
                            "Trying to restore previous mode"));
    EXPECT_FALSE(g.GetVideoMode().m_bFullscreen);
    EXPECT_EQ(g.GetVideoMode().m_nWidth, 800);
    EXPECT_EQ(d.display.m_calls, (std::vector<std::string>{"Fullscreen 1024x768@60", "Desktop"}));

    // Full screen to a refused mode, and the old one refused too: the switch throws.
    d.display.m_calls.clear();
    // With no scripted answers the switch is accepted, which makes 800x600 full screen the
    // previous mode for the two refusals below.
    d.display.m_answers = {};
    ASSERT_TRUE(g.ChangeVideoMode(Mode(800, 600, 24, 60, true)));
    // The first refusal is for the new mode and the second for the way back to the old one.
    d.display.m_answers = {false, false};
    EXPECT_EQ(TestSupport::ErrorOf([&] { g.ChangeVideoMode(Mode(1024, 768, 24, 60, true)); }),
              "Engine::Graphics::CGraphics_OGL::WindowProc()::ChangeDisplaySettings(...) : FAILED");

    // Full screen to a refused mode, the old one accepted again.
    d.display.m_calls.clear();
    // The expected calls also show that the failed switch above left the previous mode in place:
    // the way back still leads to 800x600 at 60 Hz.
    d.display.m_answers = {false, true};
    EXPECT_FALSE(g.ChangeVideoMode(Mode(1024, 768, 24, 60, true)));
    EXPECT_EQ(d.display.m_calls, (std::vector<std::string>{"Fullscreen 1024x768@60", "Fullscreen 800x600@60"}));
    EXPECT_EQ(g.GetVideoMode().m_nWidth, 800);
}

TEST(OpenGLChecks, ChangeVideoModeKeepsTheGameClock) {
    TestSupport::CFakeAppContext app;
    CScriptedDisplay display;
    uint64_t nNow = 1000;
    app.GetTimer().SetMillisecondSource([&] { return nNow; });
    app.GetTimer().Start();
    auto pDriver = std::make_unique<CGraphics_OGL>(app.GetInput());
    CRecorder::Install(pDriver->GL(), false, false);
    pDriver->SetDisplaySettings(&display);
    pDriver->m_videoMode = Mode(800, 600, 24, 60, false);
    nNow = 1500;
    // Read at 1500 on the millisecond source. The switch below moves that source to 2200, and the
    // game time must still equal this value afterwards, so the 700 ms are not counted as played
    // time.
    const int64_t nBefore = app.GetTimer().GetTime();
    // The display takes its time switching.
    display.m_modes = {{1024, 768, 60, 32}};
    struct CSlow : CScriptedDisplay {
        uint64_t* pNow = nullptr;
        bool ChangeToFullscreen(Platform::CSdlWindow& w, const Platform::SDisplayMode& m) override {
            *pNow += 700;
            return CScriptedDisplay::ChangeToFullscreen(w, m);
        }
    } slow;
    slow.pNow = &nNow;
    slow.m_modes = display.m_modes;
    pDriver->SetDisplaySettings(&slow);
    EXPECT_TRUE(pDriver->ChangeVideoMode(Mode(1024, 768, 24, 60, true)));
    EXPECT_EQ(app.GetTimer().GetTime(), nBefore);
    // The driver holds a pointer to slow, which was declared later and would therefore be
    // destroyed first. Resetting here ends the driver while its display still exists.
    pDriver.reset();
}

TEST(OpenGLChecks, DeactivatingAWindowedDriverLeavesTheDisplayAlone) {
    SDriver d;
    // The flag makes the driver handle window messages as if it had been created. It is cleared at
    // the end because there is no real device for the destructor to tear down.
    d.driver.SetDeviceReadyForTest(true);
    d.driver.m_videoMode = Mode(800, 600, 24, 60, false);
    // The first parameter of WM_ACTIVATEAPP is 0 when the application loses activation and 1 when
    // it gains it. A windowed driver may neither restore the desktop nor switch to full screen on
    // either, so the display records nothing.
    d.driver.OpenGLWindowProc({Platform::WM_ACTIVATEAPP, 0, 0});
    d.driver.OpenGLWindowProc({Platform::WM_ACTIVATEAPP, 1, 0});
    EXPECT_TRUE(d.display.m_calls.empty());
    d.driver.SetDeviceReadyForTest(false);
}

TEST(OpenGLChecks, ShadersRefuseConstructionAndLeaveNoObject) {
    SDriver d;
    // The count is taken before and after because a constructor that throws must not leave its
    // half-made object in the driver's list of device objects.
    const int32_t nBefore = d.driver.GetDeviceObjectCount();
    EXPECT_EQ(TestSupport::ErrorOf([&] { d.driver.CreatePixelShader(); }),
              "Engine::Graphics::CPixelShader_OGL : FAILED : NOT IMPLEMENTED");
    EXPECT_EQ(TestSupport::ErrorOf([&] { d.driver.CreateVertexShader(); }),
              "Engine::Graphics::CVertexShader_OGL : FAILED : NOT IMPLEMENTED");
    EXPECT_EQ(d.driver.GetDeviceObjectCount(), nBefore);
}
