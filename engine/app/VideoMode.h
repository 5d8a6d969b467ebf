#pragma once
// The video mode record the application hands to the graphics driver, and the arithmetic that picks a logical
// resolution and a viewport for a screen from the application's aspect-ratio limits and resolution bounds.

#include "engine/core/ValueHelpers.h"

#include <cstdint>

namespace Engine {

struct CDisplayMode;

namespace Graphics {

// A plain value copied field by field. The reserved words have no reader; they pass through unchanged.
struct CVideoMode {
    // Where a window of the mode is placed, added to its position on the desktop.
    int32_t m_nWindowX = 0;
    int32_t m_nWindowY = 0;
    // The logical resolution (the request: the window size).
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    // 16, or 24 for true colour.
    int32_t m_nBitsPerPixel = 16;
    // Above 0: every frame ends by clearing the area outside the viewport (the shell and the demo player read it;
    // fitting the mode keeps it).
    int32_t m_nViewportClear = 0;
    // Bits of the depth and stencil buffers the drivers make (0: none).
    int32_t m_nDepthBits = 0;
    int32_t m_nStencilBits = 0;
    int32_t m_nReserved0 = 0;
    int32_t m_nRefreshRate = 85;
    bool m_bFullscreen = true;
    bool m_bVSync = false;
    // Indexed by Engine::Graphics::EVideoModeFlag: keep the window rectangle, centre the window, hardware only,
    // force fullscreen, force windowed.
    bool m_flags[5] = {false, true, true, false, false};
    bool m_bTopmost = true;
    // The size of the window client area or of the screen the mode is shown on.
    int32_t m_nScreenWidth = 0;
    int32_t m_nScreenHeight = 0;
    int32_t m_nReserved1 = 0;
    int32_t m_nReserved2 = 1;
    // Where the logical image lands on the screen.
    int32_t m_nViewportLeft = 0;
    int32_t m_nViewportTop = 0;
    int32_t m_nViewportRight = 0;
    int32_t m_nViewportBottom = 0;
    // The logical size differs from the screen size.
    bool m_bScaled = false;
    float m_fScale = 1.0f;
    // The desktop display mode's last reserved word, copied by FitVideoMode.
    int32_t m_nDesktopReserved = 0;
};

}  // namespace Graphics

// What the mode arithmetic needs of the application: its window size, its resolution bounds (any negative bound
// means "the window size") and its aspect-ratio limits (reduced fractions).
struct CVideoModeLimits {
    int32_t m_nWindowWidth = 800;
    int32_t m_nWindowHeight = 600;
    int32_t m_nMinWidth = -1;
    int32_t m_nMinHeight = -1;
    int32_t m_nMaxWidth = -1;
    int32_t m_nMaxHeight = -1;
    CFraction m_minRatio{4, 3};
    CFraction m_maxRatio{4, 3};

    bool HasNegativeBound() const { return m_nMinWidth < 0 || m_nMinHeight < 0 || m_nMaxWidth < 0 || m_nMaxHeight < 0; }
};

// The size within the bounds with the ratio n:d whose area is closest to tw x th (widths tried first, then
// heights; the first of equal candidates wins). Throws Engine::CException when none exists, also for a ratio or a
// size term below 1, which has no such size.
void FindBestVideoMode(const CVideoModeLimits& limits, int32_t tw, int32_t th, int32_t n, int32_t d, int32_t& width,
                       int32_t& height);

// Gives the mode its logical size, screen size, viewport and scaled flag for the desktop it is shown on.
void FitVideoMode(const CVideoModeLimits& limits, const CDisplayMode& desktop, Graphics::CVideoMode& mode);

// Rotates a point by quarter turns (taken modulo 4, also below 0) and shifts it back into a W x H area.
void ApplyAlignmentFlags(int32_t& x, int32_t& y, int32_t width, int32_t height, int32_t orientation);
// Rotates a vector back by the given quarter turns, without shifting.
void RotateByOrientation(float& x, float& y, int32_t orientation);

}  // namespace Engine
