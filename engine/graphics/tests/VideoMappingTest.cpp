/*
 * Checks the functions that fit a requested video mode to a display, place its window, map points
 * between logical and screen coordinates, and pick a texture format. The display is played by
 * plain values, a desktop mode and a mode list, so the expected results are literal numbers that
 * can be worked out by hand. Small builders fill in the fields a test cares about and leave the
 * rest at their defaults, and some expectations depend on those defaults. Where a function logs or
 * throws, the exact text is part of what is checked.
 */
#include "engine/graphics/VideoMapping.h"

#include "tests/support/ErrorOf.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::Graphics;

namespace {

// The rate comes before the depth here, while Request takes the depth before the rate; swapped
// arguments would still compile.
CDisplayMode Display(int32_t w, int32_t h, int32_t rate, int32_t bits) {
    CDisplayMode m;
    m.m_nWidth = w;
    m.m_nHeight = h;
    m.m_nRefreshRate = rate;
    m.m_nBitsPerPixel = bits;
    return m;
}

const CDisplayMode kDesktop = Display(1920, 1080, 60, 32);
// Both modes share one size and depth and differ only in rate, so the rate a fit ends with shows
// which entry it used. Neither offers 85 Hz, the rate many of the tests ask for.
const std::vector<CDisplayMode> kModes = {Display(1024, 768, 60, 32), Display(1024, 768, 75, 32)};

// Fields not set here keep the defaults of CVideoMode. The placement test counts on that: it
// expects a topmost, centred window without asking for either.
CVideoMode Request(int32_t w, int32_t h, int32_t bits, int32_t rate, bool bFullscreen) {
    CVideoMode mode;
    mode.m_nScreenWidth = w;
    mode.m_nScreenHeight = h;
    mode.m_nBitsPerPixel = bits;
    mode.m_nRefreshRate = rate;
    mode.m_bFullscreen = bFullscreen;
    mode.m_nViewportClear = 1;
    return mode;
}

}  // namespace

TEST(VideoModeFit, FullscreenTakesTheDisplayDepthAndTheBestRateNotAboveTheRequest) {
    // The capture has to exist before the fit runs, because the Before and After lines are logged
    // during that call.
    TestSupport::CLogCapture capture;
    CVideoMode mode = Request(1024, 768, 16, 85, true);
    FitVideoModeToDisplay(mode, kDesktop, kModes, {});
    EXPECT_TRUE(mode.m_bFullscreen);
    // The matching display mode has 32 bits, and the fitted mode reports that as 24. The requested
    // 16 plays no part.
    EXPECT_EQ(mode.m_nBitsPerPixel, 24);
    // Both 60 and 75 are below the requested 85, and the higher one wins.
    EXPECT_EQ(mode.m_nRefreshRate, 75);
    // The application asked for the border to be cleared at every frame end: fitting keeps it.
    EXPECT_EQ(mode.m_nViewportClear, 1);
    EXPECT_TRUE(capture.HasLine("Before: 1024x768x16 85 Hz x1 Fullscreen"));
    EXPECT_TRUE(capture.HasLine("After: 1024x768x24 75 Hz x1 Fullscreen"));

    // A rate equal to the request is allowed: with 60 asked, 75 is too high and 60 is taken.
    CVideoMode slow = Request(1024, 768, 32, 60, true);
    FitVideoModeToDisplay(slow, kDesktop, kModes, {});
    EXPECT_EQ(slow.m_nRefreshRate, 60);
}

TEST(VideoModeFit, WindowedFollowsTheDesktopDepthAndKeepsTheRate) {
    // A 32-bit desktop is reported as 24, as in full screen, while 24 and 16 pass through. The
    // request always says 16, so the first two rows show that the desktop decides.
    struct {
        int32_t desktopBits;
        int32_t expected;
    } cases[] = {{32, 24}, {24, 24}, {16, 16}};
    for (const auto& c : cases) {
        CVideoMode mode = Request(800, 600, 16, 85, false);
        FitVideoModeToDisplay(mode, Display(1920, 1080, 60, c.desktopBits), kModes, {});
        EXPECT_FALSE(mode.m_bFullscreen);
        EXPECT_EQ(mode.m_nBitsPerPixel, c.expected) << c.desktopBits;
        // The desktop runs at 60 Hz and no listed mode has 85, yet a window keeps the requested
        // rate.
        EXPECT_EQ(mode.m_nRefreshRate, 85);
        EXPECT_EQ(mode.m_nViewportClear, 1);
    }
}

TEST(VideoModeFit, ForceFlagsAndTheHookComeBeforeTheFit) {
    CVideoMode mode = Request(1024, 768, 32, 85, true);
    mode.m_flags[VIDEO_FLAG_FORCE_WINDOWED] = true;
    FitVideoModeToDisplay(mode, kDesktop, kModes, {});
    EXPECT_FALSE(mode.m_bFullscreen);

    CVideoMode forced = Request(1024, 768, 32, 85, false);
    // With both force flags set, full screen wins over windowed.
    forced.m_flags[VIDEO_FLAG_FORCE_WINDOWED] = true;
    forced.m_flags[VIDEO_FLAG_FORCE_FULLSCREEN] = true;
    FitVideoModeToDisplay(forced, kDesktop, kModes, {});
    EXPECT_TRUE(forced.m_bFullscreen);

    CVideoMode hooked = Request(800, 600, 32, 85, false);
    // The hook turns an 800x600 window into a 1024x768 full-screen request. The rate of 75 proves
    // that it ran before the fit: a mode fitted as a window would have kept 85.
    FitVideoModeToDisplay(hooked, kDesktop, kModes, [](CVideoMode& m) {
        m.m_nScreenWidth = 1024;
        m.m_nScreenHeight = 768;
        m.m_bFullscreen = true;
    });
    EXPECT_TRUE(hooked.m_bFullscreen);
    EXPECT_EQ(hooked.m_nRefreshRate, 75);
}

TEST(VideoModeFit, MissingDisplayModeFallsBackToAWindowOrThrows) {
    // Smaller than the desktop: a window instead, marked so that later switches keep it one.
    CVideoMode mode = Request(1280, 1024, 32, 85, true);
    // The window fallback is stronger than this flag. It clears the flag and sets the opposite
    // one.
    mode.m_flags[VIDEO_FLAG_FORCE_FULLSCREEN] = true;
    FitVideoModeToDisplay(mode, kDesktop, kModes, {});
    EXPECT_FALSE(mode.m_bFullscreen);
    EXPECT_TRUE(mode.m_flags[VIDEO_FLAG_FORCE_WINDOWED]);
    EXPECT_FALSE(mode.m_flags[VIDEO_FLAG_FORCE_FULLSCREEN]);
    // After the fallback the usual window rules apply: the requested rate stays, and the 32-bit
    // desktop gives a depth of 24.
    EXPECT_EQ(mode.m_nRefreshRate, 85);
    EXPECT_EQ(mode.m_nBitsPerPixel, 24);

    // Larger than the desktop, even when asked as a window: fullscreen is needed and there is no such mode.
    CVideoMode huge = Request(2560, 1440, 32, 60, false);
    // The message ends in -1 where a depth would stand, although the request asked for 32 bits.
    EXPECT_EQ(TestSupport::ErrorOf([&] { FitVideoModeToDisplay(huge, kDesktop, kModes, {}); }),
              "Engine::Graphics::CGraphics::AdjustVideoMode(...) : Unsupported video mode 2560x1440x-1");
    // As large as the desktop in one direction is not smaller: no window fallback either.
    CVideoMode wide = Request(1920, 768, 32, 60, true);
    EXPECT_EQ(TestSupport::ErrorOf([&] { FitVideoModeToDisplay(wide, kDesktop, kModes, {}); }),
              "Engine::Graphics::CGraphics::AdjustVideoMode(...) : Unsupported video mode 1920x768x-1");
}

TEST(VideoModeFit, DepthFallsBackToTheLastModeOfTheSize) {
    // The deepest mode sits in the middle, so choosing by depth would give 24 bits at 60 Hz. Going
    // by the last entry gives 16 bits, and of the 16-bit rates 70 and 85 the higher one still fits
    // under 100.
    const std::vector<CDisplayMode> modes = {Display(1024, 768, 70, 16), Display(1024, 768, 60, 24),
                                             Display(1024, 768, 85, 16)};
    // No 32-bit mode: the last mode of the size gives the depth (16), and its rates decide.
    CVideoMode mode = Request(1024, 768, 32, 100, true);
    FitVideoModeToDisplay(mode, kDesktop, modes, {});
    EXPECT_EQ(mode.m_nBitsPerPixel, 16);
    EXPECT_EQ(mode.m_nRefreshRate, 85);
}

TEST(WindowPlacement, StylesAndRectangle) {
    CVideoMode full = Request(1024, 768, 32, 60, true);
    CWindowPlacement p = ComputeWindowPlacement(full, kDesktop, 0);
    EXPECT_EQ(p.m_nStyle, 0x80000000u);
    EXPECT_EQ(p.m_nExStyle, 0x40008u);
    EXPECT_TRUE(p.m_bTopmost);
    full.m_bTopmost = false;
    // Clearing m_bTopmost drops just the bit 0x8 from the extended style; 0x40000 stays.
    EXPECT_EQ(ComputeWindowPlacement(full, kDesktop, 0).m_nExStyle, 0x40000u);

    CVideoMode windowed = Request(1024, 768, 32, 60, false);
    // The two offsets differ, so a mix-up of x and y would show in the results.
    windowed.m_nWindowX = 5;
    windowed.m_nWindowY = 7;
    p = ComputeWindowPlacement(windowed, kDesktop, 0);
    EXPECT_EQ(p.m_nStyle, 0x10CA0000u);
    EXPECT_EQ(p.m_nExStyle, 0x40000u);
    // Centred: the mode's offsets plus the centring offsets (448, 156).
    EXPECT_EQ(p.m_nLeft, 5 + 448);
    EXPECT_EQ(p.m_nTop, 7 + 156);
    EXPECT_EQ(p.m_nRight, 5 + 448 + 1024);
    EXPECT_EQ(p.m_nBottom, 7 + 156 + 768);

    // Odd orientations measure the desktop turned: 1080 x 1920.
    p = ComputeWindowPlacement(windowed, kDesktop, 1);
    // Here the spare space is (1080 - 1024) / 2 = 28 across and (1920 - 768) / 2 = 576 down.
    EXPECT_EQ(p.m_nLeft, 5 + 28);
    EXPECT_EQ(p.m_nTop, 7 + 576);

    // Not centred: the window lands at the mode's offsets.
    windowed.m_flags[VIDEO_FLAG_CENTRE] = false;
    p = ComputeWindowPlacement(windowed, kDesktop, 0);
    EXPECT_EQ(p.m_nLeft, 5);
    EXPECT_EQ(p.m_nTop, 7);
    EXPECT_EQ(p.m_nRight, 5 + 1024);
    // With centring already off, this flag leaves the rectangle as it was.
    windowed.m_flags[VIDEO_FLAG_KEEP_RECT] = true;
    p = ComputeWindowPlacement(windowed, kDesktop, 0);
    EXPECT_EQ(p.m_nLeft, 5);
    EXPECT_EQ(p.m_nTop, 7);
    EXPECT_EQ(p.m_nRight, 5 + 1024);

    // A window as large as the desktop gets another style than the smaller one above, and with no
    // space left over the centring adds nothing.
    CVideoMode large = Request(1920, 1080, 32, 60, false);
    p = ComputeWindowPlacement(large, kDesktop, 0);
    EXPECT_EQ(p.m_nStyle, 0x90000000u);
    EXPECT_EQ(p.m_nLeft, 0);
    EXPECT_EQ(p.m_nTop, 0);
}

namespace {

// Logical 800 x 600 pillar-boxed into a 1024 x 600 target.
CVideoMode PillarBox() {
    CVideoMode mode;
    mode.m_nWidth = 800;
    mode.m_nHeight = 600;
    mode.m_nScreenWidth = 1024;
    mode.m_nScreenHeight = 600;
    mode.m_nViewportLeft = 112;
    mode.m_nViewportTop = 0;
    mode.m_nViewportRight = 912;
    mode.m_nViewportBottom = 600;
    return mode;
}

}  // namespace

TEST(DisplayMapping, RotationOfAPointInABox) {
    // The start is (3, 4) in a box 9 wide and 10 high, counted in pixels, so the last ones are 8
    // and 9. One turn gives (y, 9 - x) = (4, 6), two give (8 - x, 9 - y) = (5, 5), and three give
    // (8 - y, x) = (4, 3).
    struct {
        int32_t turns, x, y;
    } cases[] = {{0, 3, 4}, {1, 4, 6}, {2, 5, 5}, {3, 4, 3}};
    for (const auto& c : cases) {
        // RotateInBox changes the point in place, so each case needs a fresh one.
        int32_t x = 3, y = 4;
        RotateInBox(x, y, 9, 10, c.turns);
        EXPECT_EQ(x, c.x) << c.turns;
        EXPECT_EQ(y, c.y) << c.turns;
    }
}

TEST(DisplayMapping, LogicalToScreenAndBackUnderEveryOrientation) {
    const CVideoMode mode = PillarBox();
    int32_t sx = 0, sy = 0;
    // Logical (0, 0) first lands at (112, 0) in the viewport. The half turn in the 1024x600 target
    // then gives 1023 - 112 = 911 and 599 - 0 = 599.
    MapLogicalToScreen(mode, 2, 0, 0, sx, sy);
    EXPECT_EQ(sx, 911);
    EXPECT_EQ(sy, 599);
    MapLogicalToScreen(mode, 0, 400, 300, sx, sy);
    EXPECT_EQ(sx, 512);
    EXPECT_EQ(sy, 300);

    // Both directions turn within the same target box, so odd turns come back exactly on a square target.
    CVideoMode square = mode;
    square.m_nScreenWidth = square.m_nScreenHeight = 1000;
    // This viewport is again 800x600, so the scale stays 1 and the round trip can be compared
    // exactly.
    square.m_nViewportLeft = 100;
    square.m_nViewportTop = 125;
    square.m_nViewportRight = 900;
    square.m_nViewportBottom = 725;
    for (int32_t orientation = 0; orientation < 4; ++orientation) {
        const CVideoMode& m = orientation & 1 ? square : mode;
        // The first and last logical pixels would reveal an error of one at the edges; the third
        // is an uneven inner point.
        for (const auto& p : {std::pair{0, 0}, std::pair{799, 599}, std::pair{400, 123}}) {
            MapLogicalToScreen(m, orientation, p.first, p.second, sx, sy);
            // Starting at -1 makes an output that was never written fail, even for the point (0,
            // 0).
            int32_t lx = -1, ly = -1;
            MapScreenToLogical(m, orientation, sx, sy, lx, ly);
            EXPECT_EQ(lx, p.first) << orientation;
            EXPECT_EQ(ly, p.second) << orientation;
        }
    }
}

TEST(DisplayMapping, EmptyViewportOrLogicalSizeLeavesPointsUnchanged) {
    // Three ways to have no usable area: a viewport of zero width, a logical width of zero, and a
    // viewport whose bottom lies above its top.
    CVideoMode noViewport = PillarBox();
    noViewport.m_nViewportRight = noViewport.m_nViewportLeft;
    CVideoMode noLogical = PillarBox();
    noLogical.m_nWidth = 0;
    CVideoMode negative = PillarBox();
    negative.m_nViewportBottom = -5;
    for (const CVideoMode& mode : {noViewport, noLogical, negative}) {
        int32_t x = 0, y = 0;
        // The point must come back unturned as well as unscaled, though orientations 2 and 1 are
        // passed. The outputs start at 0, so they must be written in this case too.
        MapLogicalToScreen(mode, 2, 17, 23, x, y);
        EXPECT_EQ(x, 17);
        EXPECT_EQ(y, 23);
        MapScreenToLogical(mode, 1, 17, 23, x, y);
        EXPECT_EQ(x, 17);
        EXPECT_EQ(y, 23);
        const CFloatRect r = ComputeMapToScreen(mode, false, nullptr);
        EXPECT_EQ(r.m_fLeft, 0.0f);
        // The rectangle falls back to the logical screen itself, so its width is 0 for the mode
        // without a logical width and 800 for the others.
        EXPECT_EQ(r.m_fRight, static_cast<float>(mode.m_nWidth));
        EXPECT_EQ(r.m_fBottom, 600.0f);
    }
}

TEST(DisplayMapping, MapToScreenCoversTheWholeTarget) {
    CVideoMode mode = PillarBox();
    // The result is the whole target in logical coordinates: the left edge lies 112 before the
    // viewport, and the right edge is at 1024 - 112 = 912.
    CFloatRect r = ComputeMapToScreen(mode, false, nullptr);
    EXPECT_FLOAT_EQ(r.m_fLeft, -112.0f);
    EXPECT_FLOAT_EQ(r.m_fTop, 0.0f);
    EXPECT_FLOAT_EQ(r.m_fRight, 912.0f);
    EXPECT_FLOAT_EQ(r.m_fBottom, 600.0f);

    // With the flag set, the bars are left out and the rectangle spans just the logical width.
    r = ComputeMapToScreen(mode, true, nullptr);
    EXPECT_FLOAT_EQ(r.m_fLeft, 0.0f);
    EXPECT_FLOAT_EQ(r.m_fRight, 800.0f);

    // Scaled: a 400 x 300 logical screen in the same viewport, through a view that doubles and shifts.
    mode.m_nWidth = 400;
    mode.m_nHeight = 300;
    Geometry::CMatrix23 inverse;
    inverse.a = 0.5f;
    inverse.d = 0.25f;
    inverse.tx = 10.0f;
    inverse.ty = -3.0f;
    inverse.b = 99.0f;  // only the diagonal and the translation take part
    r = ComputeMapToScreen(mode, false, &inverse);
    EXPECT_FLOAT_EQ(r.m_fLeft, 0.5f * -56.0f + 10.0f);
    EXPECT_FLOAT_EQ(r.m_fTop, -3.0f);
    EXPECT_FLOAT_EQ(r.m_fRight, 0.5f * 456.0f + 10.0f);
    EXPECT_FLOAT_EQ(r.m_fBottom, 0.25f * 300.0f - 3.0f);
}

namespace {

// Builds a format from bit counts alone, for cases where the wanted format should have no
// counterpart in the list.
CPixelFormat Plain(int32_t r, int32_t g, int32_t b, int32_t a, int32_t bpp) {
    CPixelFormat f;
    f.m_RedBits = r;
    f.m_GreenBits = g;
    f.m_BlueBits = b;
    f.m_AlphaBits = a;
    f.m_BitsPerPixel = bpp;
    return f;
}

}  // namespace

TEST(TextureFormatChoice, StepsInOrder) {
    // Two entries have four 8-bit channels, at indices 2 and 3. When both suit equally, the
    // expected answer is the first.
    const std::vector<CPixelFormat> common = {CPixelFormat::R5G6B5, CPixelFormat::A4B4G4R4, CPixelFormat::B8G8R8A8,
                                              CPixelFormat::R8G8B8A8};
    const std::vector<CPixelFormat> withDxt = {CPixelFormat::R5G6B5, CPixelFormat::DXT1, CPixelFormat::B8G8R8A8,
                                               CPixelFormat::DXT5, CPixelFormat::A8};
    // Index 1 has no alpha and index 3 has 8 bits of it, so the wanted alpha decides between them:
    // 0 gives 1, and 1 gives 3.
    const std::vector<CPixelFormat> opaque = {CPixelFormat::A4B4G4R4, CPixelFormat::B8G8R8, CPixelFormat::R5G6B5,
                                              CPixelFormat::R8G8B8A8};
    const std::vector<CPixelFormat> sixteen = {CPixelFormat::A4B4G4R4, CPixelFormat::R5G6B5};
    const std::vector<CPixelFormat> tiny = {Plain(2, 2, 2, 2, 8), Plain(3, 3, 2, 0, 8)};
    // The requested colour depth can outweigh the wanted format: R8G8B8A8 is in the common list at
    // index 3, yet with 16 colour bits and no alpha the answer is R5G6B5 at index 0. The last case
    // returns 0 for a list where nothing fits, so a caller cannot tell that result from a real
    // match at index 0.
    struct {
        const char* name;
        // A reference is enough even for the last case: its temporary vector is bound during brace
        // initialisation and lives as long as the array.
        const std::vector<CPixelFormat>& list;
        CPixelFormat wanted;
        int32_t colorBits, alphaBits, expected;
    } cases[] = {
        {"32-bit same channels", common, CPixelFormat::G8B8A8R8, 32, 8, 2},
        {"16-bit falls to most alpha", common, CPixelFormat::G8B8A8R8, 16, 8, 2},
        {"exact match first", common, CPixelFormat::R8G8B8A8, 32, 8, 3},
        {"16-bit exact", common, CPixelFormat::A4B4G4R4, 16, 4, 1},
        {"16-bit wanted alpha", common, CPixelFormat::R8G8B8A8, 16, 0, 0},
        {"DXT5 present", withDxt, CPixelFormat::DXT5, 32, 8, 3},
        {"DXT5 missing falls through", common, CPixelFormat::DXT5, 32, 8, 2},
        {"alpha only", withDxt, CPixelFormat::A8, 32, 8, 4},
        {"negative alpha is 8", common, Plain(10, 10, 10, 2, 32), 32, -1, 2},
        {"more alpha than wanted", opaque, Plain(10, 10, 10, 2, 32), 32, 1, 3},
        {"opaque 32-bit", opaque, Plain(10, 10, 10, 2, 32), 32, 0, 1},
        {"fewest alpha when none wanted", sixteen, Plain(10, 10, 10, 2, 32), 32, 0, 1},
        {"most alpha when some wanted", sixteen, Plain(10, 10, 10, 2, 32), 32, 8, 0},
        {"below 16 bits only", tiny, CPixelFormat::R8G8B8A8, 32, 0, 1},
        {"nothing fits: index 0", std::vector<CPixelFormat>{CPixelFormat::DXT1}, CPixelFormat::R8G8B8A8, 32, 8, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseTextureFormatIndex(c.list, c.wanted, c.colorBits, c.alphaBits), c.expected) << c.name;
}

TEST(TextureFormatChoice, TableIsColumnMajor) {
    std::vector<CPixelFormat> formats = {CPixelFormat::R8G8B8A8, CPixelFormat::B8G8R8A8, CPixelFormat::A8B8G8R8,
                                         CPixelFormat::G8B8A8R8, CPixelFormat::R8G8B8,   CPixelFormat::B8G8R8,
                                         CPixelFormat::R5G6B5,   CPixelFormat::B5G6R5,   CPixelFormat::R5G5B5A1,
                                         CPixelFormat::A8};
    // Ten formats fill three rows downwards, so a row steps through the list by three: the first
    // holds entries 0, 3, 6 and 9, and the last holds 2, 5 and 8 with no fourth cell. Each name is
    // right-aligned to ten characters and followed by a blank.
    const std::vector<std::string> rows = FormatTableRows(formats);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "  R8G8B8A8   G8B8A8R8     R5G6B5         A8 ");
    EXPECT_EQ(rows[2], "  A8B8G8R8     B8G8R8   R5G5B5A1 ");
    EXPECT_TRUE(FormatTableRows({}).empty());

    TestSupport::CLogCapture capture;
    LogFormatTable("AvailableTextureFormats", formats);
    EXPECT_TRUE(capture.HasLine("[AvailableTextureFormats begin]"));
    // The captured line is expected without the two leading blanks of rows[0], but with its
    // trailing one.
    EXPECT_TRUE(capture.HasLine("R8G8B8A8   G8B8A8R8     R5G6B5         A8 "));
    EXPECT_TRUE(capture.HasLine("[AvailableTextureFormats end]"));
}
