#include "engine/app/tests/shell/ShellTestApp.h"

#include "engine/graphics/Graphics.h"

namespace ShellTests {
namespace {

class DisplayFittingTest : public ShellTest {};

Engine::CDisplayMode Display(int w, int h, int bits, int hz) {
    Engine::CDisplayMode mode;
    mode.m_nWidth = w;
    mode.m_nHeight = h;
    mode.m_nBitsPerPixel = bits;
    mode.m_nRefreshRate = hz;
    return mode;
}

// The driver fits the requested mode to the desktop and modes the application read at start-up.
TEST_F(DisplayFittingTest, DriverFitsTheModeToTheDisplayTheApplicationRead) {
    struct SCase {
        const char* settings;
        Engine::CDisplayMode desktop;
        std::vector<Engine::CDisplayMode> modes;
        bool fullscreen;
        int bits;
    };
    const SCase cases[] = {
        // A window takes the desktop's depth, whatever the request asked.
        {"<settings><graphics fullscreen=\"0\" bpp32=\"1\"/></settings>", Display(1920, 1080, 16, 60), {}, false, 16},
        {"<settings><graphics fullscreen=\"0\" bpp32=\"0\"/></settings>", Display(1920, 1080, 32, 60), {}, false, 24},
        // Full screen on a listed mode keeps its depth class.
        {"<settings><graphics fullscreen=\"1\" bpp32=\"1\"/></settings>", Display(1024, 768, 32, 60),
         {Display(1024, 768, 32, 60), Display(1024, 768, 32, 75)}, true, 24},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.settings);
        WriteSettings(c.settings);
        auto app = MakeApp();
        app->m_pFake->m_desktop = c.desktop;
        app->m_pFake->m_modes = c.modes;
        ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
        EXPECT_EQ(app->GetGraphics()->m_videoMode.m_bFullscreen, c.fullscreen);
        EXPECT_EQ(app->GetGraphics()->m_videoMode.m_nBitsPerPixel, c.bits);
        CSoundManager::GetInstance().Shutdown();
    }
}

// A full-screen mode the display cannot show fails the creation through the guard, not the process.
TEST_F(DisplayFittingTest, UnsupportedFullscreenModeFailsTheCreation) {
    WriteSettings("<settings><graphics fullscreen=\"1\" bpp32=\"1\"/></settings>");
    auto app = MakeApp();
    app->m_pFake->m_desktop = Display(1920, 1080, 32, 60);
    app->m_pFake->m_modes = {Display(1024, 768, 32, 60)};
    EXPECT_FALSE(app->Start(m_clock));
    EXPECT_NE(std::string(app->GetFatalMessage().CStr()).find("Unsupported video mode"), std::string::npos)
        << app->GetFatalMessage().CStr();
}

}  // namespace
}  // namespace ShellTests
