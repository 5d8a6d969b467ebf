// The renderer's common window procedure and its cursors, driven by synthetic messages on CGraphics_Null.

#include "engine/app/ScanCodes.h"
#include "engine/core/Point.h"
#include "engine/platform/SystemCursor.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/graphics/tests/SprFileTestSupport.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/NullGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace Engine;
using namespace Engine::Graphics;
using Platform::SWindowMessage;

namespace {

// The application with the system-cursor flag a test sets.
class CCursorApp : public TestSupport::CFakeAppContext {
public:
    // Writes the flag of the base class, which the renderer consults when it decides between the
    // system cursor and a hidden one.
    void SetSystemCursorShown(bool bShown) { m_nCursorShown = bShown ? 1 : 0; }
};

// A null driver with a real (dummy-driver) window, for what needs a window handle.
class CWindowedNull : public TestSupport::CGraphics_Null {
public:
    using CGraphics_Null::CGraphics_Null;
    bool OpenWindow() { return m_window.Create("QV Window Test", 320, 240, false, Platform::CSdlWindow::EKind::Plain); }
};

// A cursor system that records what the renderer asks of it: standard cursors are their resource ids, custom
// cursors count from 1.
class CRecordingCursors : public Platform::ICursorSystem {
public:
    // Registers itself for the whole process, so only one of these can be in force at a time. The
    // destructor takes the registration back; without that the platform layer would keep a pointer
    // to a dead object.
    CRecordingCursors() { Platform::SetCursorSystem(this); }
    ~CRecordingCursors() override { Platform::SetCursorSystem(nullptr); }

    // Counts like the Windows call of the same name: the cursor is visible while the counter is 0
    // or more, so tests compare its sign and not an exact value.
    int32_t ShowCursor(bool bShow) override { return m_nCounter += bShow ? 1 : -1; }
    void* LoadStandardCursor(int32_t nResourceId) override {
        // The handle is the resource id itself cast to a pointer. It is only ever compared and
        // must not be dereferenced.
        return reinterpret_cast<void*>(static_cast<uintptr_t>(nResourceId));
    }
    void* CreateColorCursor(const uint32_t* pPixels, int32_t nWidth, int32_t nHeight, int32_t, int32_t) override {
        // Copies the pixels, so the test can look at them after the caller has dropped its buffer.
        m_pixels.assign(pPixels, pPixels + nWidth * nHeight);
        return reinterpret_cast<void*>(static_cast<uintptr_t>(++m_nCustom));
    }
    void SetCursor(void* pCursor) override { m_current = reinterpret_cast<uintptr_t>(pCursor); }
    void GetCursorSize(int32_t& nWidth, int32_t& nHeight) const override { nWidth = nHeight = 32; }
    // Reports success even for a position outside the window, so the renderer itself has to judge
    // m_x and m_y against the window's size.
    bool GetPointerInWindow(void*, int32_t& x, int32_t& y) const override {
        x = m_x;
        y = m_y;
        return true;
    }
    bool IsWindowActive(void*) const override { return m_bActive; }

    int32_t m_nCounter = 0;
    int32_t m_nCustom = 0;
    uintptr_t m_current = 0;
    std::vector<uint32_t> m_pixels;
    int32_t m_x = 10, m_y = 10;
    bool m_bActive = true;
};

// The sound groups a window move pauses.
class CFakeSound : public ISoundSystem {
public:
    bool CreateDriver(const CXMLElement*) override { return true; }
    void Shutdown() override {}
    // The mask folds any group number onto the two slots, so the index stays inside m_paused.
    bool IsGroupPaused(int32_t nGroup) const override { return m_paused[nGroup & 1]; }
    void PauseGroup(int32_t nGroup) override {
        m_paused[nGroup & 1] = true;
        m_calls.push_back("Pause " + std::to_string(nGroup));
    }
    void ResumeGroup(int32_t nGroup) override {
        m_paused[nGroup & 1] = false;
        m_calls.push_back("Resume " + std::to_string(nGroup));
    }
    float GetGroupVolume(int32_t) const override { return 1.0f; }
    void SetGroupVolume(int32_t, float) override {}
    void ReapplyGroupSettings(int32_t) override {}
    void ReportFiles() override {}

    bool m_paused[2] = {false, false};
    std::vector<std::string> m_calls;
};

// The logical and screen sizes are equal and the viewport's right and bottom edges reach the full
// size, so window and logical coordinates agree unless a test narrows the viewport afterwards.
CVideoMode Mode(int32_t w, int32_t h, bool bFullscreen) {
    CVideoMode mode;
    mode.m_nWidth = mode.m_nScreenWidth = w;
    mode.m_nHeight = mode.m_nScreenHeight = h;
    mode.m_nViewportRight = w;
    mode.m_nViewportBottom = h;
    mode.m_bFullscreen = bFullscreen;
    return mode;
}

// Returns the hooks recorded since start, so that calls made during setup do not count. The min
// keeps the iterator in range if the list has become shorter than start, in which case the result
// is empty.
std::vector<std::string> HooksFrom(const TestSupport::CFakeAppContext& app, size_t start) {
    return {app.m_hooks.begin() + static_cast<std::ptrdiff_t>(std::min(start, app.m_hooks.size())),
            app.m_hooks.end()};
}

}  // namespace

TEST(GraphicsWindow, KeysAreSplitAndTranslated) {
    TestSupport::CFakeAppContext app;
    CGraphics& g = app.Graphics();
    // Without this table the renderer has no mapping from virtual keys to the scan codes expected
    // below.
    g.m_pVirtualKeyToScanCode = &VirtualKeyToScanCode;
    const size_t start = app.m_hooks.size();
    // Keys 16 and 17 do not say which side was pressed, so each is reported as two keys. For 16
    // the first of the pair has no scan code and arrives as -1; it is still reported, not dropped.
    g.WindowProc({Platform::WM_KEYDOWN, 16, 0});
    g.WindowProc({Platform::WM_KEYDOWN, 17, 0});
    g.WindowProc({Platform::WM_KEYUP, 65, 0});
    EXPECT_EQ(HooksFrom(app, start),
              (std::vector<std::string>{"KeyDown -1", "KeyDown 54", "KeyDown 29", "KeyDown 157", "KeyUp 30"}));
}

TEST(GraphicsWindow, AltEnterSwallowsTheHeldKeysUntilReleased) {
    TestSupport::CFakeAppContext app;
    CGraphics& g = app.Graphics();
    g.m_pVirtualKeyToScanCode = &VirtualKeyToScanCode;
    const size_t start = app.m_hooks.size();
    // Without Alt it is nothing special.
    EXPECT_EQ(g.HandleWindowMessage({Platform::WM_SYSCHAR, 13, 0}), 0);
    // The return value is 0 with and without Alt, so only the "AltEnter" hook tells the two cases
    // apart.
    EXPECT_EQ(g.HandleWindowMessage({Platform::WM_SYSCHAR, 13, Platform::KEY_ALT_DOWN}), 0);
    // From here the keys still held from the combination are ignored: the repeat of Enter, its
    // release and the release of Alt (18). The last key-down has no KEY_WAS_DOWN flag, so it is a
    // new press and gets through as scan code 28.
    g.WindowProc({Platform::WM_KEYDOWN, 13, Platform::KEY_WAS_DOWN});
    g.WindowProc({Platform::WM_KEYUP, 13, 0});
    g.WindowProc({Platform::WM_KEYUP, 18, 0});
    g.WindowProc({Platform::WM_KEYDOWN, 13, 0});
    EXPECT_EQ(HooksFrom(app, start), (std::vector<std::string>{"AltEnter", "KeyDown 28"}));
}

TEST(GraphicsWindow, MovesAreMappedClampedAndEnterFirst) {
    TestSupport::CFakeAppContext app;
    CGraphics& g = app.Graphics();
    g.m_videoMode = Mode(800, 600, false);
    g.m_videoMode.m_nWidth = 600;  // pillar-boxed: the logical screen starts 100 pixels in
    g.m_videoMode.m_nViewportLeft = 100;
    g.m_videoMode.m_nViewportRight = 700;
    const size_t start = app.m_hooks.size();
    // Left of the logical screen: 10 - 100 = -90 is clamped to 0. This first move also has to
    // produce "MouseEnter" ahead of its own report.
    g.WindowProc({Platform::WM_MOUSEMOVE, 0, Platform::MakeParam(10, 50)});
    g.WindowProc({Platform::WM_MOUSEMOVE, 0, Platform::MakeParam(400, 50)});
    // Past both far edges: 799 - 100 = 699 is clamped to 599, the last logical column, and 700 to
    // 599, the last row.
    g.WindowProc({Platform::WM_MOUSEMOVE, 0, Platform::MakeParam(799, 700)});
    g.WindowProc({Platform::WM_MOUSELEAVE, 0, 0});
    EXPECT_EQ(HooksFrom(app, start), (std::vector<std::string>{"MouseEnter", "Move 0 50", "Move 300 50",
                                                               "Move 599 599", "MouseLeave"}));
}

TEST(GraphicsWindow, SystemCommandsByMode) {
    TestSupport::CFakeAppContext app;
    CGraphics& g = app.Graphics();
    CRecordingCursors cursors;
    cursors.m_x = 30;
    cursors.m_y = 40;
    // The queue is shared by the process, so messages left by earlier tests have to go before the
    // checks on what is queued.
    Platform::FlushWindowMessages();

    g.m_videoMode = Mode(800, 600, true);
    // The added 2 stands in for the low bits, which Windows uses for itself in a system command.
    // The renderer must ignore them when it compares, or none of these would be recognised.
    for (uint32_t command : {Platform::SC_SIZE, Platform::SC_MAXIMIZE, Platform::SC_MONITORPOWER, Platform::SC_MOVE})
        EXPECT_EQ(g.HandleWindowMessage({Platform::WM_SYSCOMMAND, command | 2, 0}), 1) << command;
    EXPECT_EQ(g.HandleWindowMessage({Platform::WM_SYSCOMMAND, Platform::SC_KEYMENU, 0}), 0);
    Platform::SWindowMessage message;
    // Commands refused in fullscreen must not queue a mouse move either.
    EXPECT_FALSE(Platform::PeekWindowMessage(message, false));

    g.m_videoMode = Mode(800, 600, false);
    EXPECT_EQ(g.HandleWindowMessage({Platform::WM_SYSCOMMAND, Platform::SC_SIZE, 0}), 0);
    EXPECT_EQ(g.HandleWindowMessage({Platform::WM_SYSCOMMAND, Platform::SC_MOVE, 0}), 0);
    // In a window the commands pass through, and a mouse move with the pointer's present position
    // is queued, so the application learns where the pointer is without a real movement. The
    // position comes from the recording cursor system set up above.
    ASSERT_TRUE(Platform::PeekWindowMessage(message, false));
    EXPECT_EQ(message.msg, Platform::WM_MOUSEMOVE);
    EXPECT_EQ(message.lParam, Platform::MakeParam(30, 40));

    EXPECT_EQ(g.HandleWindowMessage({Platform::WM_POWERBROADCAST, 0, 0}), 1);
    EXPECT_EQ(g.HandleWindowMessage({Platform::WM_POWERBROADCAST, 7, 0}), 1);
    EXPECT_EQ(g.HandleWindowMessage({Platform::WM_POWERBROADCAST, 4, 0}), 0);
    EXPECT_EQ(g.HandleWindowMessage({Platform::WM_ENTERMENULOOP, 0, 0}), 1);
}

TEST(GraphicsWindow, MoveLoopPausesSoundAndKeepsTheGameClock) {
    TestSupport::CFakeAppContext app;
    uint64_t nNow = 1000;
    // The timer reads nNow through a reference, so assigning to nNow moves the clock.
    app.GetTimer().SetMillisecondSource([&] { return nNow; });
    app.GetTimer().Start();
    CGraphics& g = app.Graphics();
    CFakeSound sound;
    sound.m_paused[1] = true;  // music was paused already and stays so
    g.m_pSound = &sound;
    nNow = 2000;
    const int64_t nBefore = app.GetTimer().GetTime();
    g.WindowProc({Platform::WM_ENTERSIZEMOVE, 0, 0});
    // Seven seconds pass inside the move loop. The game time must not show them, so it is compared
    // with the value taken just before the loop began.
    nNow = 9000;
    g.WindowProc({Platform::WM_EXITSIZEMOVE, 0, 0});
    EXPECT_EQ(app.GetTimer().GetTime(), nBefore);
    EXPECT_EQ(sound.m_calls, (std::vector<std::string>{"Pause 0", "Resume 0"}));
    EXPECT_TRUE(sound.m_paused[1]);

    // Now neither group is paused beforehand, so both are paused and then resumed, in group order.
    // The earlier run resumed only what the move itself had paused.
    sound.m_paused[1] = false;
    sound.m_calls.clear();
    g.WindowProc({Platform::WM_ENTERSIZEMOVE, 0, 0});
    g.WindowProc({Platform::WM_EXITSIZEMOVE, 0, 0});
    EXPECT_EQ(sound.m_calls, (std::vector<std::string>{"Pause 0", "Pause 1", "Resume 0", "Resume 1"}));
}

TEST(GraphicsWindow, CloseEndsTheMessagePumpAndActivationIsReportedOnce) {
    TestSupport::CFakeAppContext app;
    TestSupport::CGraphics_Null& g = app.Graphics();
    // The application has to start inactive, or the two activation messages would change nothing
    // and no hook could be counted.
    app.SetActive(false);
    const size_t start = app.m_hooks.size();
    g.WindowProc({Platform::WM_ACTIVATEAPP, 1, 0});
    g.WindowProc({Platform::WM_ACTIVATE, 1, 0});
    const std::vector<std::string> hooks = HooksFrom(app, start);
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "Activate 1"), 1);
    EXPECT_EQ(g.HandleWindowMessage({Platform::WM_CLOSE, 0, 0}), 1);
    // Clears what the direct call may have left behind, so that the true result below has to come
    // from the queued close message.
    g.m_bQuit = false;
    g.Messages().Push(Platform::WM_CLOSE);
    EXPECT_TRUE(g.ProcessMessages(false, 0));
}

TEST(GraphicsWindow, CursorModeInsideAndArrowOutside) {
    CCursorApp app;
    app.SetSystemCursorShown(false);
    CRecordingCursors cursors;
    // A renderer of its own with a real window, because the inside and outside checks need a
    // window handle. It shares the application's input.
    CWindowedNull g(app.GetInput());
    ASSERT_TRUE(g.OpenWindow());
    g.m_videoMode = Mode(320, 240, false);

    g.SetCursorMode(15);
    // Mode 15 stays in effect although nothing is shown: the pointer is inside at (10, 10) and the
    // system-cursor flag is off.
    EXPECT_LT(cursors.m_nCounter, 0);
    EXPECT_EQ(g.GetCursorInEffect(), 15);

    // Just outside the left edge of the window, while the mode remains 15. The arrow must appear
    // there, so cursor 1 is in effect without a new SetCursorMode.
    cursors.m_x = -5;
    g.UpdateCursor();
    EXPECT_GE(cursors.m_nCounter, 0);
    EXPECT_EQ(cursors.m_current, static_cast<uintptr_t>(Platform::IDC_ARROW));
    EXPECT_EQ(g.GetCursorInEffect(), 1);

    // An inactive window counts as outside; the system-cursor flag shows the cursor of the mode inside.
    cursors.m_x = 10;
    cursors.m_bActive = false;
    // The mode is stored although the window is inactive; it shows up as the hand once the window
    // is active and UpdateCursor runs.
    g.SetCursorMode(12);
    EXPECT_EQ(g.GetCursorInEffect(), 1);
    cursors.m_bActive = true;
    app.SetSystemCursorShown(true);
    g.UpdateCursor();
    EXPECT_GE(cursors.m_nCounter, 0);
    EXPECT_EQ(cursors.m_current, static_cast<uintptr_t>(Platform::IDC_HAND));
}

TEST(GraphicsWindow, CursorsById) {
    TestSupport::CFakeAppContext app;
    CGraphics& g = app.Graphics();
    // Ids 15 and -1 have no shape of their own and fall back to the arrow.
    struct {
        int32_t id, resource;
    } cases[] = {{1, Platform::IDC_ARROW},  {2, Platform::IDC_IBEAM},       {5, Platform::IDC_UPARROW},
                 {12, Platform::IDC_HAND},  {13, Platform::IDC_APPSTARTING}, {14, Platform::IDC_HELP},
                 {15, Platform::IDC_ARROW}, {-1, Platform::IDC_ARROW}};
    for (const auto& c : cases)
        EXPECT_EQ(g.GetStandardCursorResource(c.id), c.resource) << c.id;
    // The shapes the system has none of show as the arrow.
    EXPECT_EQ(Platform::SdlSystemCursorOf(Platform::IDC_UPARROW), Platform::SdlSystemCursorOf(Platform::IDC_ARROW));
    EXPECT_EQ(Platform::SdlSystemCursorOf(Platform::IDC_HELP), Platform::SdlSystemCursorOf(Platform::IDC_ARROW));
    EXPECT_NE(Platform::SdlSystemCursorOf(Platform::IDC_HAND), Platform::SdlSystemCursorOf(Platform::IDC_ARROW));
}

TEST(GraphicsWindow, CustomCursorsFromBitmaps) {
    TestSupport::CFakeAppContext app;
    CGraphics& g = app.Graphics();
    CRecordingCursors cursors;
    // Fills only the first bytes of the bitmap, so the list must not be longer than w * h * 4. An
    // empty list leaves the pixels as Create made them.
    auto bitmap = [](int32_t w, int32_t h, std::vector<uint8_t> first) {
        CRefPtr<CBitmap> p(new CBitmap);
        p->Create(w, h);
        std::copy(first.begin(), first.end(), p->m_pPixels);
        return p;
    };
    // Red and blue exchange places; a pixel below half alpha is transparent.
    ASSERT_TRUE(g.CreateCursorFromBitmap(bitmap(2, 1, {10, 20, 30, 200, 10, 20, 30, 0x7F}), 20, {1, 1}));
    // The 2 x 1 bitmap is placed in a cursor of the system's size, 32 x 32 as the recording cursor
    // system reports it.
    ASSERT_EQ(cursors.m_pixels.size(), 32u * 32u);
    uint8_t first[4];
    std::memcpy(first, &cursors.m_pixels[0], 4);
    // Red 10 and blue 30 are swapped, so the bytes in memory read blue, green, red, alpha. On a
    // little-endian machine that is 0xC80A141E as one 0xAARRGGBB value.
    EXPECT_EQ(std::vector<uint8_t>(first, first + 4), (std::vector<uint8_t>{30, 20, 10, 200}));
    EXPECT_EQ(cursors.m_pixels[1], 0u);
    EXPECT_EQ(g.GetCursorById(20), reinterpret_cast<void*>(1));
    // A custom cursor takes the place of a standard one, and a second one replaces the first.
    ASSERT_TRUE(g.CreateCursorFromBitmap(bitmap(32, 32, {}), 12, {0, 0}));
    ASSERT_TRUE(g.CreateCursorFromBitmap(bitmap(4, 4, {}), 12, {0, 0}));
    // Id 20 took handle 1, and the two cursors for id 12 took handles 2 and 3, so the later one
    // must be found.
    EXPECT_EQ(g.GetCursorById(12), reinterpret_cast<void*>(3));

    // From here the requests must fail: larger than the cursor size, a format with alpha alone, a
    // size without pixels, and no bitmap at all. Id 21 therefore stays without a custom cursor and
    // shows the arrow.
    EXPECT_FALSE(g.CreateCursorFromBitmap(bitmap(48, 48, {}), 21, {0, 0}));
    CRefPtr<CBitmap> pAlpha = bitmap(4, 4, {});
    pAlpha->m_Format = CPixelFormat::A8;
    EXPECT_FALSE(g.CreateCursorFromBitmap(pAlpha, 21, {0, 0}));
    CRefPtr<CBitmap> pEmpty(new CBitmap);
    pEmpty->m_Width = pEmpty->m_Height = 4;
    EXPECT_FALSE(g.CreateCursorFromBitmap(pEmpty, 21, {0, 0}));
    EXPECT_FALSE(g.CreateCursorFromBitmap(nullptr, 21, {0, 0}));
    EXPECT_EQ(g.GetCursorById(21), reinterpret_cast<void*>(static_cast<uintptr_t>(Platform::IDC_ARROW)));
    // Still 3, so no refused bitmap got as far as the cursor system.
    EXPECT_EQ(cursors.m_nCustom, 3);
    // An instance without a sprite has no frame to make a cursor of.
    EXPECT_FALSE(g.AddCursor(nullptr, 22, {0, 0}));
}

// A sprite of a sprite file becomes a custom cursor through the bitmap of its current frame; a sprite whose pixels
// were freed after its textures were made cannot.
TEST(GraphicsWindow, SpriteFramesBecomeCustomCursors) {
    SprRuntimeTest::CSprDataFolder data;
    CRecordingCursors cursors;
    data.Write("cursors.spr", SprRuntimeTest::BuildSpr({{"arrow", {{8, 6}}, nullptr},
                                                        {"freed", {{8, 6}}, nullptr, true}}));
    CRefPtr<CSprFile> pFile = data.m_graphics.GetSprFileManager()->OpenFile("cursors.spr", false);
    ASSERT_TRUE(pFile);
    ASSERT_TRUE(data.m_graphics.AddCursor(pFile->FindAnimSprite("arrow")->GetSharedInstance(), 30, {2, 3}));
    EXPECT_EQ(data.m_graphics.GetCursorById(30), reinterpret_cast<void*>(1));
    ASSERT_EQ(cursors.m_pixels.size(), 32u * 32u);
    // Pixel (x, y) of the frame is (3x, 5y, x + y) opaque, as 0xAARRGGBB; outside the frame transparent.
    EXPECT_EQ(cursors.m_pixels[0], 0xFF000000u);
    // Rows are 32 pixels apart, the cursor's width, and not 8. Pixel (2, 1) is red 3 * 2 = 6,
    // green 5 * 1 = 5, blue 2 + 1 = 3.
    EXPECT_EQ(cursors.m_pixels[1 * 32 + 2], 0xFF060503u);
    EXPECT_EQ(cursors.m_pixels[5 * 32 + 7], 0xFF15190Cu);
    // The first column to the right of the 8 x 6 frame; index 6 * 32 below is the first row under
    // it. Both must stay transparent.
    EXPECT_EQ(cursors.m_pixels[8], 0u);
    EXPECT_EQ(cursors.m_pixels[6 * 32], 0u);

    EXPECT_FALSE(data.m_graphics.AddCursor(pFile->FindAnimSprite("freed")->GetSharedInstance(), 31, {0, 0}));
    EXPECT_EQ(cursors.m_nCustom, 1);
}
