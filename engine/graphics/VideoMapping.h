#pragma once
// The device-independent arithmetic of the display: fitting a requested video mode to what the display offers, the
// window's style and outer rectangle, the mapping between the logical screen and target pixels under the display
// orientation, and the choice of a device texture format. Kept free of any window or device so that both drivers
// and the tests use the same rules.
//
// Fields of CVideoMode as used here: m_nWidth/m_nHeight the logical size, m_nBitsPerPixel the colour bits,
// m_nScreenWidth/m_nScreenHeight the target size, m_nViewportLeft..m_nViewportBottom the viewport (right and bottom
// exclusive), m_nWindowX/m_nWindowY the window offsets; m_flags holds, in order, keep-rectangle, centre,
// hardware-only, force-fullscreen and force-windowed. Fitting leaves m_nViewportClear as the application set it.

#include "engine/app/SystemServices.h"
#include "engine/app/VideoMode.h"
#include "engine/core/Matrix23.h"
#include "engine/graphics/PixelFormat.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine::Graphics {

// Indexes into CVideoMode::m_flags.
enum EVideoModeFlag : int32_t {
    VIDEO_FLAG_KEEP_RECT = 0,
    VIDEO_FLAG_CENTRE = 1,
    VIDEO_FLAG_HARDWARE_ONLY = 2,
    VIDEO_FLAG_FORCE_FULLSCREEN = 3,
    VIDEO_FLAG_FORCE_WINDOWED = 4,
};

// Window style words, with the values the window system gives them.
constexpr uint32_t WINDOW_STYLE_POPUP = 0x80000000u;
constexpr uint32_t WINDOW_STYLE_POPUP_VISIBLE = 0x90000000u;
constexpr uint32_t WINDOW_STYLE_FRAMED = 0x10CA0000u;
constexpr uint32_t WINDOW_EXSTYLE_TOPMOST = 0x8u;
constexpr uint32_t WINDOW_EXSTYLE_APPWINDOW = 0x40000u;

// The style words and outer rectangle of the window showing a mode.
struct CWindowPlacement {
    uint32_t m_nStyle = 0;
    uint32_t m_nExStyle = 0;
    int32_t m_nLeft = 0;
    int32_t m_nTop = 0;
    int32_t m_nRight = 0;
    int32_t m_nBottom = 0;
    // Fullscreen and topmost: the window goes above every other.
    bool m_bTopmost = false;
};

struct CFloatRect {
    float m_fLeft = 0.0f;
    float m_fTop = 0.0f;
    float m_fRight = 0.0f;
    float m_fBottom = 0.0f;
};

// Fits the mode in place to the desktop and its display modes; pHook (may be empty) lets the application change the
// request first. Logs the mode before and after. Throws Engine::CException when a fullscreen mode is needed and the
// display has no mode of the target size.
void FitVideoModeToDisplay(CVideoMode& mode, const CDisplayMode& desktop, const std::vector<CDisplayMode>& modes,
                           const std::function<void(CVideoMode&)>& hook);

// The window's styles and outer rectangle for a mode on the desktop (its size swapped for odd orientations).
CWindowPlacement ComputeWindowPlacement(const CVideoMode& mode, const CDisplayMode& desktop, int32_t nOrientation);

// Turns a pixel point within a width x height box by n quarter turns (0..3).
void RotateInBox(int32_t& x, int32_t& y, int32_t nWidth, int32_t nHeight, int32_t nTurns);

// True when the viewport and the logical size are both non-empty, so the mappings can divide by them.
bool HasMapping(const CVideoMode& mode);
// A logical point in target pixels; unchanged when the mode has no mapping.
void MapLogicalToScreen(const CVideoMode& mode, int32_t nOrientation, int32_t x, int32_t y, int32_t& sx, int32_t& sy);
// A target pixel in logical coordinates; unchanged when the mode has no mapping.
void MapScreenToLogical(const CVideoMode& mode, int32_t nOrientation, int32_t x, int32_t y, int32_t& lx, int32_t& ly);
// The part of the logical plane the whole target shows (the logical screen itself when bFullTarget or when the mode
// has no mapping); pInverseView, when not null, is the inverse view transform of a view that is not the identity.
CFloatRect ComputeMapToScreen(const CVideoMode& mode, bool bFullTarget, const Geometry::CMatrix23* pInverseView);

// The index of the best format of a non-empty list for the wanted format at the given colour bits (16 or 32) and
// alpha bits (negative: 8).
int32_t ChooseTextureFormatIndex(const std::vector<CPixelFormat>& formats, const CPixelFormat& wanted,
                                 int32_t nColorBits, int32_t nAlphaBits);

// The rows of a format list printed in four columns, column-major.
std::vector<std::string> FormatTableRows(const std::vector<CPixelFormat>& formats);
// Writes the rows of a format list inside a named log block.
void LogFormatTable(const char* blockName, const std::vector<CPixelFormat>& formats);

}  // namespace Engine::Graphics
