/*
 * Checks the arithmetic that chooses a video mode and places it on a screen, without opening a
 * window. Limits and a desktop size go into FitVideoMode, which changes the mode given to it, or
 * into FindBestVideoMode, which returns a size for a wanted ratio or throws. The last test covers
 * the turning of points and vectors by quarter turns. The tests share no state, only the two
 * builders for limits and desktop.
 */
#include "engine/app/SystemServices.h"
#include "engine/app/VideoMode.h"
#include "engine/core/Exception.h"

#include <gtest/gtest.h>

namespace {

using Engine::CDisplayMode;
using Engine::CVideoModeLimits;
using Engine::Graphics::CVideoMode;

// Ratios from 5:4 (1.25) to 161:90 (about 1.789) are allowed, so 16:9 (about 1.778) lies just
// inside.
CVideoModeLimits GameLimits() {
    CVideoModeLimits limits;
    limits.m_nWindowWidth = 1024;
    limits.m_nWindowHeight = 768;
    limits.m_nMinWidth = 1024;
    limits.m_nMinHeight = 768;
    limits.m_nMaxWidth = 1680;
    limits.m_nMaxHeight = 1050;
    limits.m_minRatio = {5, 4};
    limits.m_maxRatio = {161, 90};
    return limits;
}

CDisplayMode Desktop(int w, int h) {
    CDisplayMode mode;
    mode.m_nWidth = w;
    mode.m_nHeight = h;
    mode.m_nBitsPerPixel = 32;
    mode.m_fScale = 1.0f;
    return mode;
}

// Width, height and fullscreen are the mode asked for. Right and bottom are exclusive: a viewport
// over a whole 1680 x 1050 screen ends at 1680, 1050.
struct SFitCase {
    const char* name;
    CVideoModeLimits limits;
    CDisplayMode desktop;
    int width, height;
    bool fullscreen;
    // Expected: logical size, screen size, viewport, scaled.
    int logicalW, logicalH, screenW, screenH;
    int left, top, right, bottom;
    bool scaled;
};

TEST(VideoModeTest, FitGivesLogicalSizeAndViewportForTheScreen) {
    CVideoModeLimits unbounded;
    unbounded.m_nWindowWidth = 1024;
    unbounded.m_nWindowHeight = 768;
    // For the 2560 x 1080 desktop the ratio is capped at 161:90, so the logical size is 1680 x 939
    // (1680 * 90 / 161). At full height the picture is 1080 * 1680 / 939 = 1932 wide, which leaves
    // 628 pixels, 314 on each side. The portrait desktop is held at 5:4: 1050 * 5 / 4 gives 1313
    // rounded, the picture is 1080 * 1050 / 1313 = 863 high and starts at (1920 - 863) / 2 = 528.
    // The 1280 x 1024 desktop is exactly 5:4 and needs no bars.
    const SFitCase cases[] = {
        {"16:10 desktop inside the ratios", GameLimits(), Desktop(1680, 1050), 1024, 768, true,
         1680, 1050, 1680, 1050, 0, 0, 1680, 1050, false},
        {"wide desktop is pillar-boxed", GameLimits(), Desktop(2560, 1080), 1024, 768, true,
         1680, 939, 2560, 1080, 314, 0, 2246, 1080, true},
        {"tall desktop is letter-boxed", GameLimits(), Desktop(1280, 1024), 1024, 768, true,
         1280, 1024, 1280, 1024, 0, 0, 1280, 1024, false},
        {"portrait desktop is letter-boxed", GameLimits(), Desktop(1080, 1920), 1024, 768, true,
         1313, 1050, 1080, 1920, 0, 528, 1080, 1391, true},
        {"unbounded window keeps its size", unbounded, Desktop(1920, 1080), 1024, 768, false,
         1024, 768, 1024, 768, 0, 0, 1024, 768, false},
        {"window larger than the desktop shrinks", unbounded, Desktop(1280, 800), 1024, 768, false,
         1024, 768, 981, 736, 0, 0, 981, 735, true},
    };
    for (const SFitCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVideoMode mode;
        mode.m_nWidth = c.width;
        mode.m_nHeight = c.height;
        mode.m_bFullscreen = c.fullscreen;
        // The mode is both input and output: the requested size is replaced by the logical one.
        Engine::FitVideoMode(c.limits, c.desktop, mode);
        EXPECT_EQ(mode.m_nWidth, c.logicalW);
        EXPECT_EQ(mode.m_nHeight, c.logicalH);
        EXPECT_EQ(mode.m_nScreenWidth, c.screenW);
        EXPECT_EQ(mode.m_nScreenHeight, c.screenH);
        EXPECT_EQ(mode.m_nViewportLeft, c.left);
        EXPECT_EQ(mode.m_nViewportTop, c.top);
        EXPECT_EQ(mode.m_nViewportRight, c.right);
        EXPECT_EQ(mode.m_nViewportBottom, c.bottom);
        // In these cases the mode is scaled just when its logical size differs from its screen
        // size.
        EXPECT_EQ(mode.m_bScaled, c.scaled);
    }
}

TEST(VideoModeTest, BestModeWithAllBoundsNegativeIsTheWindowSize) {
    CVideoModeLimits limits;
    limits.m_nWindowWidth = 1024;
    limits.m_nWindowHeight = 768;
    int w = 0, h = 0;
    // The 1920 x 1080 size doesn't matter for the result here: 1024 x 768 is the one candidate,
    // and it has the wanted 4:3.
    Engine::FindBestVideoMode(limits, 1920, 1080, 4, 3, w, h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // Only the window size exists: a ratio it does not have has no mode.
    EXPECT_THROW(Engine::FindBestVideoMode(limits, 1920, 1080, 16, 9, w, h), Engine::CException);
}

TEST(VideoModeTest, RatioOrSizeTermsBelowOneHaveNoMode) {
    // Each row holds the ratio first and the size second, while the function takes the size first.
    const int cases[][4] = {{0, 1, 800, 600}, {4, 0, 800, 600}, {-4, 3, 800, 600}, {4, 3, 0, 600}, {4, 3, 800, -1}};
    for (const auto& c : cases) {
        int w = 0, h = 0;
        // Caught by hand because the message is compared too; it must repeat the ratio and size as
        // they were passed.
        try {
            Engine::FindBestVideoMode(GameLimits(), c[2], c[3], c[0], c[1], w, h);
            ADD_FAILURE() << "no exception for " << c[0] << "/" << c[1];
        } catch (const Engine::CException& e) {
            EXPECT_STREQ(e.GetMessage().CStr(), Engine::CString::Format("Can't find best video mode for ratio %d/%d "
                                                                         "and size %dx%d",
                                                                         c[0], c[1], c[2], c[3])
                                                     .CStr());
        }
    }
    // A desktop of no size can not be fitted either, and says so instead of dividing by zero.
    CVideoMode mode;
    mode.m_nWidth = 1024;
    mode.m_nHeight = 768;
    EXPECT_THROW(Engine::FitVideoMode(GameLimits(), Desktop(0, 0), mode), Engine::CException);
}

TEST(VideoModeTest, OrientationRotatesPointsIntoTheArea) {
    struct SCase {
        int orientation;
        int x, y;
    };
    // The point (10, 20) in a 100 x 50 area.
    const SCase cases[] = {{0, 10, 20}, {1, 20, 39}, {2, 89, 29}, {3, 79, 10}, {-1, 79, 10}, {5, 20, 39}};
    // With w = 100 and h = 50, one turn gives (y, h - 1 - x) = (20, 39), two give (w - 1 - x, h -
    // 1 - y) = (89, 29) and three give (w - 1 - y, x) = (79, 10). Values outside 0 to 3 wrap
    // around by four, so -1 acts as 3 and 5 as 1.
    for (const SCase& c : cases) {
        int x = 10, y = 20;
        Engine::ApplyAlignmentFlags(x, y, 100, 50, c.orientation);
        EXPECT_EQ(x, c.x) << c.orientation;
        EXPECT_EQ(y, c.y) << c.orientation;
    }
    // A direction has no area to stay in, so one turn is just (y, -x), without the h - 1 offset.
    float vx = 1.0f, vy = 0.0f;
    Engine::RotateByOrientation(vx, vy, 1);
    EXPECT_FLOAT_EQ(vx, 0.0f);
    EXPECT_FLOAT_EQ(vy, -1.0f);
}

}  // namespace
