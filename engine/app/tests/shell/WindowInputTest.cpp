#include "engine/graphics/Bitmap.h"
#include "engine/graphics/DrawContext.h"
#include "engine/app/WindowsServices.h"
#include "engine/platform/Clipboard.h"
#include "engine/app/tests/shell/ScreenPixels.h"
#include "engine/app/tests/shell/ShellTestApp.h"

#include <SDL.h>

#include <cstdlib>

namespace ShellTests {
namespace {

class CWindowApp : public CTestApp {
public:
    bool HandleFullscreenToggle() override {
        ++m_nToggles;
        return true;
    }
    void RequestFullscreenToggle() override {
        ++m_nToggleRequests;
        CTestApp::RequestFullscreenToggle();
    }
    // On a display without a window manager other programs' windows take the focus at will: a window test keeps
    // its application active once the window was shown.
    void OnActivate(bool bActive) override {
        if (bActive || !m_bKeepActive)
            CTestApp::OnActivate(bActive);
    }
    void Suspend(bool bUp) override {
        if (!bUp || !m_bKeepActive)
            CTestApp::Suspend(bUp);
    }
    void Render() override {
        CTestApp::Render();
        if (m_nRenders == m_nStopAfter)
            Platform::PostWindowMessage({Platform::WM_CLOSE, 0, 0});
    }
    int m_nToggles = 0;
    int m_nToggleRequests = 0;
    int m_nStopAfter = 3;
    bool m_bKeepActive = false;
};

class WindowInputTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        ShellTest::TearDown();
    }
    static void PushKey(SDL_Scancode code, Uint16 mod, bool down = true) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = code;
        event.key.keysym.sym = SDL_GetKeyFromScancode(code);
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }
    static void PushText(const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
        SDL_PushEvent(&event);
    }
    // Whether a real window can be made here: OpenGL needs a display (Xvfb in the test run), a plain window is
    // content with SDL's dummy driver too. The OpenGL case uses the display even where dummy is the default.
    bool CanOpenWindows(bool bOpenGL, TestSupport::CScopedEnv& env) {
        const char* pDriver = std::getenv("SDL_VIDEODRIVER");
        const bool bDummy = pDriver && std::string(pDriver) == "dummy";
        const bool bDisplay = std::getenv("DISPLAY") != nullptr;
        if (bOpenGL && bDummy && bDisplay)
            env.Set("SDL_VIDEODRIVER", "x11");
        return bOpenGL ? bDisplay : (bDummy || bDisplay);
    }
};

TEST_F(WindowInputTest, SdlEventsReachTheApplicationAsInputCalls) {
    auto owned = std::make_unique<CWindowApp>();
    owned->m_pFake->m_appDataPath = m_dir.File("appdata") + "/";
    CWindowApp& app = *owned;
    ASSERT_TRUE(app.Start(m_clock));
    app.Activate();
    Engine::CGraphicsDriver* pGraphics = app.GetGraphics();

    PushKey(SDL_SCANCODE_A, KMOD_NONE);
    PushKey(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
    PushKey(SDL_SCANCODE_V, KMOD_LCTRL);
    PushText("a\xC3\xA9\xF0\x9F\x98\x80");
    PushKey(SDL_SCANCODE_ESCAPE, KMOD_NONE);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 5000;
    motion.motion.y = -20;
    SDL_PushEvent(&motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    SDL_PushEvent(&wheel);
    EXPECT_FALSE(pGraphics->ProcessMessages(false, 0));

    // The left Shift key stands for both shift keys; -1 is the left one's missing table entry.
    EXPECT_EQ(app.m_keys, (std::vector<int32_t>{30, -1, 54, 47, 1}));
    EXPECT_EQ(app.m_chars, (std::vector<int32_t>{22, 'a', 0xE9, 0xD83D, 0xDE00, 27}));
    ASSERT_EQ(app.m_moves.size(), 1u);
    EXPECT_EQ(app.m_moves[0], std::make_pair(799, 0));

    // Alt+Enter asks for the toggle once; the held keys stay unreported until released.
    app.m_keys.clear();
    PushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
    PushKey(SDL_SCANCODE_RETURN, KMOD_NONE);
    PushKey(SDL_SCANCODE_RETURN, KMOD_NONE, false);
    PushKey(SDL_SCANCODE_RETURN, KMOD_NONE);
    EXPECT_FALSE(pGraphics->ProcessMessages(false, 0));
    EXPECT_EQ(app.m_nToggleRequests, 1);
    EXPECT_EQ(app.m_keys, (std::vector<int32_t>{28}));
    m_clock.Advance(20);
    app.Tick();
    EXPECT_EQ(app.m_nToggles, 1);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(pGraphics->ProcessMessages(false, 0));
}

TEST_F(WindowInputTest, KeyEventsReachTheControlsDesktopOnTheNextTick) {
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock));
    app->Activate();
    PushKey(SDL_SCANCODE_B, KMOD_NONE);
    PushText("b");
    app->GetGraphics()->ProcessMessages(false, 0);
    EXPECT_EQ(app->GetInput()->GetKeyboard().m_events.size(), 2u);
    m_clock.Advance(20);
    app->Tick();
    EXPECT_TRUE(app->GetInput()->GetKeyboard().m_events.empty());
}

// Window pixels map through the viewport onto the logical screen; points in the bars clamp to its edge.
TEST_F(WindowInputTest, PointerPositionsMapThroughTheViewportAndClamp) {
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock));
    Engine::Graphics::CGraphics* pGraphics = app->Graphics();
    Engine::Graphics::CVideoMode& mode = pGraphics->m_videoMode;
    // 1680 x 939 pillar-boxed on a 2560 x 1080 screen.
    mode.m_nWidth = 1680;
    mode.m_nHeight = 939;
    mode.m_nViewportLeft = 314;
    mode.m_nViewportTop = 0;
    mode.m_nViewportRight = 2246;
    mode.m_nViewportBottom = 1080;
    const struct {
        int x, y, lx, ly;
    } cases[] = {{100, 500, 0, 434}, {314, 0, 0, 0}, {1280, 540, 840, 469}, {2500, 1079, 1679, 938}};
    for (const auto& c : cases) {
        app->m_moves.clear();
        pGraphics->WindowProc({Platform::WM_MOUSEMOVE, 0, Platform::MakeParam(c.x, c.y)});
        ASSERT_EQ(app->m_moves.size(), 1u);
        EXPECT_EQ(app->m_moves[0], std::make_pair(c.lx, c.ly)) << c.x << "," << c.y;
    }
    int32_t sx = 0, sy = 0;
    pGraphics->LogicalToScreen(840, 469, sx, sy);
    EXPECT_EQ(sx, 1280);
    EXPECT_EQ(sy, 539);
}

// Each driver's factory makes a renderer whose class node is the driver's own, under the renderer's root node.
TEST_F(WindowInputTest, EachDriverHasAClassNodeUnderTheRenderersRoot) {
    Engine::ClassTypeNode* pRoot = Engine::Graphics::CGraphics::GetStaticType();
    EXPECT_EQ(pRoot->m_pPrimaryBase, nullptr);
    std::vector<Engine::ClassTypeNode*> nodes;
    for (const int32_t kind : {3, 0}) {
        std::unique_ptr<Engine::CGraphicsDriver> pDriver(Engine::CApplicationDrivers::GetGraphicsFactory(kind)(nullptr));
        auto* pGraphics = dynamic_cast<Engine::Graphics::CGraphics*>(pDriver.get());
        ASSERT_NE(pGraphics, nullptr) << kind;
        Engine::ClassTypeNode* pNode = pGraphics->GetType();
        EXPECT_NE(pNode, pRoot) << kind;
        EXPECT_EQ(pNode->m_pPrimaryBase, pRoot) << kind;
        nodes.push_back(pNode);
    }
    EXPECT_NE(nodes[0], nodes[1]);
}

// The switch to full screen that the options make (the application's SetFullscreen), on each real driver in a
// 1024 x 768 window on the X screen: the screen then shows the game's whole picture as the fitted mode places it,
// over the whole screen when the game's limits take the screen's ratio, between black bars when only the window's
// 4:3 is allowed. What the screen shows is read from the X server, so a picture that lies only partly in its window
// is seen as such.
TEST_F(WindowInputTest, FullScreenShowsTheWholePictureWhereTheFittedModePlacesIt) {
    // The colour the frame fills the logical screen with (red in the low byte), as the screen shows it.
    constexpr uint32_t kFill = 0xFF2080E0u;
    constexpr uint32_t kShown = 0xE08020u;
    struct SCase {
        const char* driver;
        bool bGameLimits;
    };
    for (const SCase& c : {SCase{"OpenGL", true}, SCase{"OpenGL", false}, SCase{"D3D9", true}, SCase{"D3D9", false}}) {
        SCOPED_TRACE(std::string(c.driver) + (c.bGameLimits ? ", the game's limits" : ", the window's ratio"));
        TestSupport::CScopedEnv env;
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        env.Set("SDL_VIDEODRIVER", "x11");
        // The screen as the system reports it is the desktop the application fits its modes to.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_DisplayMode desktop{};
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
        if (desktop.w * desktop.h <= 1024 * 768) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            GTEST_SKIP() << "the screen is not larger than the window";
        }
        WriteSettings(std::string("<settings><graphics driver=\"") + c.driver +
                      "\" fullscreen=\"0\" window_width=\"1024\" window_height=\"768\"/></settings>");

        class CFillApp : public CWindowApp {
        public:
            void Render() override {
                CWindowApp::Render();
                Engine::Graphics::CGraphics* pGraphics = Graphics();
                const Engine::Graphics::CVideoMode& mode = pGraphics->m_videoMode;
                pGraphics->ClearScreen(0xFF000000u);
                Engine::Graphics::CDrawContext context(pGraphics);
                Engine::Graphics::DrawSpriteScaled(context, pGraphics->GetPlainInstance(), 0.0f, 0.0f,
                                                   static_cast<float>(mode.m_nWidth),
                                                   static_cast<float>(mode.m_nHeight), kFill,
                                                   Engine::Graphics::DRAW_OPAQUE);
                context.Flush();
            }
        };
        // The desktop and its modes come from the system, as in the program; the data folder goes under the test's.
        env.Set("XDG_DATA_HOME", m_dir.File("appdata"));
        CFillApp app;
        app.SetSystemServices(std::make_unique<Engine::CWindowsServices>(&app));
        app.m_bKeepActive = true;
        app.m_nStopAfter = -1;
        // The limits a game application starts with (its factory settings), or none beyond the window's ratio.
        if (c.bGameLimits) {
            app.m_nMinWidth = 1024;
            app.m_nMinHeight = 768;
            app.m_nMaxWidth = 1680;
            app.m_nMaxHeight = 1050;
            app.m_minRatio = Engine::ReduceFraction(5, 4);
            app.m_maxRatio = Engine::ReduceFraction(16100, 9000);
        }
        for (Engine::CGraphicsDriverRecord& record : app.GetGraphicsDriverList())
            record.m_factory = Engine::CApplicationDrivers::GetGraphicsFactory(record.m_nKind);
        app.GetTimer().SetMillisecondSource(nullptr);

        // Two frames in the window, the switch between two updates, three full-screen frames, then the screen read.
        int nSwitchedAt = -1;
        Engine::Graphics::CVideoMode mode;
        struct SProbe {
            int x, y;
            bool bPicture;
        };
        std::vector<SProbe> probes;
        std::vector<uint32_t> shown;
        app.m_stepAction = [&] {
            if (app.m_nRenders > 100)
                Platform::PostWindowMessage({Platform::WM_CLOSE, 0, 0});
            if (nSwitchedAt < 0 && app.m_nRenders >= 2) {
                app.SetFullscreen(true, false);
                nSwitchedAt = app.m_nRenders;
            } else if (nSwitchedAt >= 0 && probes.empty() && app.m_nRenders >= nSwitchedAt + 3) {
                mode = app.Graphics()->m_videoMode;
                const int l = mode.m_nViewportLeft, t = mode.m_nViewportTop;
                const int r = mode.m_nViewportRight, b = mode.m_nViewportBottom;
                probes = {{l, t, true}, {r - 1, t, true}, {l, b - 1, true}, {r - 1, b - 1, true},
                          {(l + r) / 2, (t + b) / 2, true}};
                if (t > 0)
                    probes.insert(probes.end(), {{(l + r) / 2, t - 1, false}, {(l + r) / 2, b, false}});
                for (const SProbe& probe : probes) {
                    uint32_t rgb = 0x12345678u;
                    ReadScreenPixel(app.Graphics()->GetWindow().GetHandle(), probe.x, probe.y, rgb);
                    shown.push_back(rgb);
                }
                Platform::PostWindowMessage({Platform::WM_CLOSE, 0, 0});
            }
        };
        const bool bRan = app.Run();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        EXPECT_TRUE(bRan) << (bRan ? std::string() : LogText());
        ASSERT_FALSE(probes.empty()) << LogText();
        EXPECT_TRUE(mode.m_bFullscreen);
        EXPECT_EQ(mode.m_nScreenWidth, desktop.w);
        EXPECT_EQ(mode.m_nScreenHeight, desktop.h);
        // The game's limits take a screen of 5:4 to 16:9 whole; the window's ratio letterboxes any other.
        if (c.bGameLimits)
            EXPECT_EQ(mode.m_nViewportRight - mode.m_nViewportLeft, desktop.w);
        else
            EXPECT_EQ(mode.m_nWidth * 3, mode.m_nHeight * 4);
        for (size_t i = 0; i < probes.size(); ++i)
            EXPECT_EQ(shown[i], probes[i].bPicture ? kShown : 0u)
                << "screen pixel " << probes[i].x << "," << probes[i].y << std::hex << ": 0x" << shown[i];
    }
}

// The real drivers open their window, tick and stop in order.
TEST_F(WindowInputTest, RealDriversOpenTickAndStop) {
    for (const char* driver : {"D3D9", "OpenGL"}) {
        SCOPED_TRACE(driver);
        const bool bOpenGL = std::string(driver) == "OpenGL";
        TestSupport::CScopedEnv env;
        if (!CanOpenWindows(bOpenGL, env))
            continue;
        // Only the OpenGL driver reads its back buffer, so only it captures frames; the other stops capturing and
        // goes on drawing.
        WriteSettings(std::string("<settings capture_video=\"1\"><graphics driver=\"") + driver +
                      "\" fullscreen=\"0\" window_width=\"320\" window_height=\"240\"/></settings>");
        CWindowApp app;
        app.m_bKeepActive = true;
        app.m_pFake->m_appDataPath = m_dir.File("appdata") + "/";
        app.m_pFake->m_desktop.m_nWidth = 1920;
        app.m_pFake->m_desktop.m_nHeight = 1080;
        for (Engine::CGraphicsDriverRecord& record : app.GetGraphicsDriverList())
            record.m_factory = Engine::CApplicationDrivers::GetGraphicsFactory(record.m_nKind);
        app.GetTimer().SetMillisecondSource(nullptr);
        const bool bRan = app.Run();
        // A start that fails only now and then is explained by the application's log, so the failure carries it.
        EXPECT_TRUE(bRan) << (bRan ? std::string() : LogText());
        EXPECT_TRUE(app.GetFatalMessage().IsEmpty()) << app.GetFatalMessage().CStr();
        EXPECT_EQ(app.m_nRenders, 3);
        if (bOpenGL) {
            EXPECT_TRUE(m_dir.Exists("video00002.bmp"));
            const std::string bmp = m_dir.Read("video00000.bmp");
            ASSERT_GT(bmp.size(), 26u);
            EXPECT_EQ(static_cast<uint8_t>(bmp[18]) | (static_cast<uint8_t>(bmp[19]) << 8), 320);
            EXPECT_EQ(static_cast<uint8_t>(bmp[22]) | (static_cast<uint8_t>(bmp[23]) << 8), 240);
        } else {
            EXPECT_FALSE(m_dir.Exists("video00000.bmp"));
            EXPECT_EQ(CountLog("CApplication::RenderFrame() : video capture stopped : "
                               "CGraphics::GetBackBufferBitmap(...) : FAILED: Not implemented"),
                      1);
        }
        EXPECT_EQ(app.GetInput()->GetWindow(), nullptr);
        const std::vector<std::string> lines = LogLines();
        EXPECT_EQ(CountLog("[Destroying Standard Application begin]"), 1);
        if (bOpenGL) {
            bool bRenderer = false;
            for (const std::string& line : lines)
                bRenderer = bRenderer || line.rfind("GL_RENDERER : ", 0) == 0;
            EXPECT_TRUE(bRenderer);
        }
        for (int i = 0; i < 3; ++i)
            std::remove(m_dir.File("video0000" + std::to_string(i) + ".bmp").c_str());
    }
}

}  // namespace
}  // namespace ShellTests
