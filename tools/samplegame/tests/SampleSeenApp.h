#pragma once
// The sample's tests that look at what a player sees: the game application of the tests with the software Direct3D 9
// device in the null driver's place, on a 1024 x 768 screen. Every frame runs through the device; only the frames
// looked at are written into pixels.
//
//   SampleTests::CSampleSeenApp app;
//   app.Rasterise(true);
//   app.RunFrame(20);
//   app.Rasterise(false);
//   const std::vector<uint32_t> frame = app.Presented();

#include "engine/core/Rect.h"
#include "engine/graphics/d3d9/GraphicsD3D9.h"
#include "tests/support/SoftwareDeviceApp.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

namespace SampleTests {

constexpr int32_t kSeenWidth = TestSupport::CSoftwareDeviceApp::kWidth;
constexpr int32_t kSeenHeight = TestSupport::CSoftwareDeviceApp::kHeight;

class CSampleSeenApp : public TestSupport::CSoftwareDeviceApp {
public:
    CSampleSeenApp() { Rasterise(false); }
    Engine::Graphics::CGraphics_D3D9& Driver() { return *static_cast<Engine::Graphics::CGraphics_D3D9*>(m_pGraphics); }

    // The application's next frame of the length, drawn into pixels.
    std::vector<uint32_t> NextFrame(uint32_t nMilliseconds = 20)
    {
        Rasterise(true);
        RunFrame(nMilliseconds);
        Rasterise(false);
        return Presented();
    }
    // The frame last presented, as 0xAARRGGBB rows.
    std::vector<uint32_t> Presented() const { return PresentedFrame(); }
};

// Two pixels differ when a channel differs by more than a tenth.
inline bool SeenDiffers(uint32_t a, uint32_t b)
{
    for (int32_t nShift = 0; nShift < 24; nShift += 8) {
        const int32_t d = static_cast<int32_t>((a >> nShift) & 0xFF) - static_cast<int32_t>((b >> nShift) & 0xFF);
        if (d > 24 || d < -24)
            return true;
    }
    return false;
}

// The share of the screen rectangle's pixels (clipped to the screen) that the test takes: 0 for an empty rectangle.
template <class TTake>
float SeenShareOf(const Engine::Geometry::CRect& area, TTake take)
{
    const int32_t left = std::max(0, static_cast<int32_t>(area.left));
    const int32_t top = std::max(0, static_cast<int32_t>(area.top));
    const int32_t right = std::min(kSeenWidth, static_cast<int32_t>(area.right));
    const int32_t bottom = std::min(kSeenHeight, static_cast<int32_t>(area.bottom));
    if (right <= left || bottom <= top)
        return 0.0f;
    int32_t nTaken = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            if (take(static_cast<size_t>(y) * kSeenWidth + static_cast<size_t>(x)))
                ++nTaken;
    return static_cast<float>(nTaken) / static_cast<float>((right - left) * (bottom - top));
}

// The share of the screen rectangle's pixels that differ between the two frames.
inline float SeenShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                       const Engine::Geometry::CRect& area)
{
    return SeenShareOf(area, [&](size_t n) { return SeenDiffers(a[n], b[n]); });
}

// The share of the screen rectangle's pixels that are light enough for words on the sample's dark panels.
inline float LightShare(const std::vector<uint32_t>& frame, const Engine::Geometry::CRect& area)
{
    return SeenShareOf(area, [&](size_t n) {
        const uint32_t pixel = frame[n];
        return ((pixel >> 16) & 0xFF) > 180 && ((pixel >> 8) & 0xFF) > 180 && (pixel & 0xFF) > 180;
    });
}

// The left and right margins, in pixels, between the rectangle's edges and its light pixels (a caption's words).
inline std::pair<int32_t, int32_t> WordMargins(const std::vector<uint32_t>& frame, const Engine::Geometry::CIntRect& r)
{
    int32_t nLeft = r.right - r.left;
    int32_t nRight = nLeft;
    for (int32_t y = std::max(0, r.top); y < std::min(kSeenHeight, r.bottom); ++y)
        for (int32_t x = std::max(0, r.left); x < std::min(kSeenWidth, r.right); ++x) {
            const uint32_t pixel = frame[static_cast<size_t>(y) * kSeenWidth + static_cast<size_t>(x)];
            if (((pixel >> 16) & 0xFF) > 180 && ((pixel >> 8) & 0xFF) > 180 && (pixel & 0xFF) > 180) {
                nLeft = std::min(nLeft, x - r.left);
                nRight = std::min(nRight, r.right - 1 - x);
            }
        }
    return {nLeft, nRight};
}

}  // namespace SampleTests
