/*
 * Fits a requested video mode to a screen and turns points and vectors by quarter turns.
 * FitVideoMode settles the screen size first, compares its ratio with the allowed range, and then
 * asks FindBestVideoMode for a logical size at the screen's own ratio or at the limit it passed.
 * The same mode object carries the request in and the result out, so the requested size is read
 * before it is overwritten.
 */
#include "engine/app/VideoMode.h"

#include "engine/app/SystemServices.h"
#include "engine/core/Exception.h"

#include <cstdlib>

namespace Engine {

namespace {

// a < b for two fractions with positive denominators.
bool RatioLess(const CFraction& a, const CFraction& b) {
    // Cross-multiplying in 64 bits avoids both rounding and overflow: 4/3 < 16/9 because 4 * 9 =
    // 36 is below 16 * 3 = 48.
    return static_cast<int64_t>(a.numerator) * b.denominator < static_cast<int64_t>(b.numerator) * a.denominator;
}

}  // namespace

void FindBestVideoMode(const CVideoModeLimits& limits, int32_t tw, int32_t th, int32_t n, int32_t d, int32_t& width,
                       int32_t& height) {
    if (n < 1 || d < 1 || tw < 1 || th < 1)
        throw CException("Can't find best video mode for ratio %d/%d and size %dx%d", n, d, tw, th);

    int32_t minW = limits.m_nMinWidth, minH = limits.m_nMinHeight;
    int32_t maxW = limits.m_nMaxWidth, maxH = limits.m_nMaxHeight;
    // One negative bound replaces all four, so each range shrinks to a single value, the window's
    // own size.
    if (limits.HasNegativeBound()) {
        minW = maxW = limits.m_nWindowWidth;
        minH = maxH = limits.m_nWindowHeight;
    }

    const int64_t area = static_cast<int64_t>(tw) * th;
    bool found = false;
    int64_t best = 0;
    auto consider = [&](int64_t w, int64_t h) {
        const int64_t diff = std::llabs(area - w * h);
        if (!found || diff < best) {
            found = true;
            best = diff;
            width = static_cast<int32_t>(w);
            height = static_cast<int32_t>(h);
        }
    };
    for (int64_t w = minW; w <= maxW; ++w) {
        // The division truncates: at 4:3 a width of 801 gives 600, not 600.75.
        const int64_t h = w * d / n;
        if (h >= minH && h <= maxH)
            consider(w, h);
    }
    // Walking the heights finds sizes that the truncation above passes over: at 4:3 a height of
    // 601 gives 801 x 601, which no width produced.
    for (int64_t h = minH; h <= maxH; ++h) {
        const int64_t w = h * n / d;
        if (w >= minW && w <= maxW)
            consider(w, h);
    }
    if (!found)
        throw CException("Can't find best video mode for ratio %d/%d and size %dx%d", n, d, tw, th);
}

void FitVideoMode(const CVideoModeLimits& limits, const CDisplayMode& desktop, Graphics::CVideoMode& mode) {
    const int32_t W = mode.m_nWidth;
    const int32_t H = mode.m_nHeight;
    mode.m_bScaled = false;
    mode.m_fScale = desktop.m_fScale;
    mode.m_nDesktopReserved = desktop.m_nReserved1;

    int32_t screenW = W, screenH = H;
    // Fullscreen takes the desktop size whatever was requested; a window keeps its request unless
    // it exceeds the reduced desktop area.
    if (mode.m_bFullscreen) {
        screenW = desktop.m_nWidth;
        screenH = desktop.m_nHeight;
    } else {
        const int32_t areaW = desktop.m_nWidth - static_cast<int32_t>(64.0f * desktop.m_fScale);
        const int32_t areaH = desktop.m_nHeight - static_cast<int32_t>(64.0f * desktop.m_fScale);
        if (W > areaW || H > areaH) {
            const CFraction window = ReduceFraction(W, H);
            const CFraction area = ReduceFraction(areaW, areaH);
            // A window narrower in ratio than the area is limited by height. On a 1920 x 1080
            // desktop at scale 1 the area is 1856 x 1016, so a 1600 x 1200 window becomes 1354 x
            // 1016.
            if (static_cast<int64_t>(window.numerator) * area.denominator <
                static_cast<int64_t>(window.denominator) * area.numerator) {
                screenH = areaH;
                screenW = window.denominator > 0 ? static_cast<int32_t>(static_cast<int64_t>(window.numerator) *
                                                                        areaH / window.denominator)
                                                 : areaW;
            } else {
                screenW = areaW;
                screenH = window.numerator > 0 ? static_cast<int32_t>(static_cast<int64_t>(window.denominator) *
                                                                      areaW / window.numerator)
                                               : areaH;
            }
        }
    }
    mode.m_nScreenWidth = screenW;
    mode.m_nScreenHeight = screenH;
    mode.m_nViewportLeft = 0;
    mode.m_nViewportTop = 0;
    mode.m_nViewportRight = screenW;
    mode.m_nViewportBottom = screenH;

    const CFraction sr = ReduceFraction(screenW, screenH);
    CFraction minRatio = limits.m_minRatio;
    CFraction maxRatio = limits.m_maxRatio;
    // FindBestVideoMode will allow only the window size here, so the ratio limits must collapse to
    // the window's ratio as well.
    if (limits.HasNegativeBound())
        minRatio = maxRatio = ReduceFraction(limits.m_nWindowWidth, limits.m_nWindowHeight);

    int32_t logicalW = 0, logicalH = 0;
    if (RatioLess(maxRatio, sr)) {
        // Wider than allowed: pillar-boxed.
        FindBestVideoMode(limits, screenW, screenH, maxRatio.numerator, maxRatio.denominator, logicalW, logicalH);
        mode.m_bScaled = true;
        // An 800 x 600 logical size on a 1920 x 1080 screen is shown 1440 wide, from 240 to 1680.
        const int32_t shown = static_cast<int32_t>(static_cast<int64_t>(logicalW) * screenH / logicalH);
        const int32_t left = (screenW - shown) / 2;
        mode.m_nViewportLeft = left;
        mode.m_nViewportRight = left + shown;
    } else if (RatioLess(sr, minRatio)) {
        // Narrower than allowed: letter-boxed.
        FindBestVideoMode(limits, screenW, screenH, minRatio.numerator, minRatio.denominator, logicalW, logicalH);
        mode.m_bScaled = true;
        // On a 1280 x 1024 screen, 800 x 600 is shown 960 high, from 32 to 992.
        const int32_t shown = static_cast<int32_t>(static_cast<int64_t>(logicalH) * screenW / logicalW);
        const int32_t top = (screenH - shown) / 2;
        mode.m_nViewportTop = top;
        mode.m_nViewportBottom = top + shown;
    } else {
        FindBestVideoMode(limits, screenW, screenH, sr.numerator, sr.denominator, logicalW, logicalH);
        mode.m_bScaled = logicalW != screenW || logicalH != screenH;
    }
    mode.m_nWidth = logicalW;
    mode.m_nHeight = logicalH;
}

void ApplyAlignmentFlags(int32_t& x, int32_t& y, int32_t width, int32_t height, int32_t orientation) {
    const int32_t px = x, py = y;
    // The second modulo lifts negative remainders, so -1 selects case 3.
    switch (((orientation % 4) + 4) % 4) {
    case 1:
        x = py;
        y = height - 1 - px;
        break;
    case 2:
        x = width - 1 - px;
        y = height - 1 - py;
        break;
    case 3:
        x = width - 1 - py;
        y = px;
        break;
    default:
        break;
    }
}

void RotateByOrientation(float& x, float& y, int32_t orientation) {
    // Orientation 1 makes three turns of (x, y) to (-y, x), taking (1, 0) to (0, -1).
    const int32_t turns = (((4 - orientation) % 4) + 4) % 4;
    for (int32_t i = 0; i < turns; ++i) {
        const float px = x;
        x = -y;
        y = px;
    }
}

}  // namespace Engine
