#pragma once
// What the tests that look at the sample's frames share: the tests' game application drawing through the software
// Direct3D 9 device (on SDL's dummy video driver) in the null driver's place, its presented frames read back, and
// the count of the pixels two frames differ in.

#include "engine/graphics/d3d9/GraphicsD3D9.h"
#include "engine/platform/d3d9/D3D9.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace SampleTests {

// Only the frames looked at are written into pixels: the others run through the device without rasterising.
class CSoftwareFramesApp : public CSampleMiniGameApp {
public:
    void Rasterise(bool bOn) { Driver().GetDevice()->SetRasterising(bOn); }
    Engine::Graphics::CGraphics_D3D9& Driver() { return *static_cast<Engine::Graphics::CGraphics_D3D9*>(m_pGraphics); }
    int32_t ScreenWidth() const { return m_nScreenWidth; }
    int32_t ScreenHeight() const { return m_nScreenHeight; }

    // The frame last presented, as 0xAARRGGBB rows.
    std::vector<uint32_t> Presented() const
    {
        uint32_t nWidth = 0;
        uint32_t nHeight = 0;
        const std::vector<uint32_t>& frame = static_cast<Engine::Graphics::CGraphics_D3D9*>(m_pGraphics)
                                                 ->GetDevice()
                                                 ->GetPresentedFrame(nWidth, nHeight);
        if (nWidth != static_cast<uint32_t>(m_nScreenWidth) || nHeight != static_cast<uint32_t>(m_nScreenHeight))
            throw std::runtime_error("no frame of the screen's size was presented");
        return frame;
    }

protected:
    // The device of the screen's size made in the null driver's place, before the application's drawing services
    // are made over the driver it holds.
    void MakeDevice(const char* pName, int32_t nWidth, int32_t nHeight)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        m_nScreenWidth = nWidth;
        m_nScreenHeight = nHeight;
        auto* pDriver = new Engine::Graphics::CGraphics_D3D9(m_pInput.get());
        Engine::Graphics::CVideoMode mode;
        mode.m_nWidth = mode.m_nScreenWidth = nWidth;
        mode.m_nHeight = mode.m_nScreenHeight = nHeight;
        mode.m_nBitsPerPixel = 32;
        mode.m_nViewportRight = nWidth;
        mode.m_nViewportBottom = nHeight;
        delete m_pGraphics;
        m_pGraphics = pDriver;
        if (!pDriver->Create(pName, mode))
            throw std::runtime_error("the software Direct3D 9 device was not made");
        Rasterise(false);
    }

private:
    int32_t m_nScreenWidth = 0;
    int32_t m_nScreenHeight = 0;
};

// A rectangle of the screen: left and top inside, right and bottom past it.
struct SFrameArea {
    int32_t left, top, right, bottom;
};

// The pixels of the area that differ in a colour channel by more than 24 between two frames the width wide; -1 when
// the frames differ in size or are smaller than the area.
inline int32_t ChangedPixelCount(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t nWidth,
                                 const SFrameArea& area)
{
    if (a.size() != b.size() || a.size() < static_cast<size_t>(area.bottom) * static_cast<size_t>(nWidth))
        return -1;
    int32_t nChanged = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) {
            const uint32_t p = a[static_cast<size_t>(y) * nWidth + x];
            const uint32_t q = b[static_cast<size_t>(y) * nWidth + x];
            for (int32_t nShift = 0; nShift < 24; nShift += 8) {
                const int32_t d = static_cast<int32_t>((p >> nShift) & 0xFF) - static_cast<int32_t>((q >> nShift) & 0xFF);
                if (d > 24 || d < -24) {
                    ++nChanged;
                    break;
                }
            }
        }
    return nChanged;
}

}  // namespace SampleTests
