#pragma once
// The tests' game application drawing through the software Direct3D 9 device (on SDL's dummy video driver) in the
// null driver's place, so that a test reads the frames a player sees pixel by pixel. A test program that includes
// this links the Direct3D 9 driver (qv_graphics_d3d9).
//
//   TestSupport::CSoftwareDeviceApp app;       // before the content is read
//   app.OpenContent(dir.File("data"));
//   app.UseMainLoopFrames();
//   app.Rasterise(true);                      // frames drawn into pixels from here on
//   app.RunFrame(20);
//   const uint32_t nPixel = app.PresentedPixel(512, 384);

#include "engine/graphics/d3d9/GraphicsD3D9.h"
#include "engine/platform/d3d9/D3D9.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "tests/support/GameTestApp.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace TestSupport {

class CSoftwareDeviceApp : public CGameTestApp {
public:
    static constexpr int32_t kWidth = 1024;
    static constexpr int32_t kHeight = 768;

    CSoftwareDeviceApp() { MakeDevice(kWidth, kHeight); }

    // Off, the device runs every call but writes no pixel: only the frames a test looks at need drawing.
    void Rasterise(bool bOn) { Device().SetRasterising(bOn); }
    // As the tests' game application reads a content folder; then the draw queue's buffers and the effects'
    // graphics are made over the device, as the shell makes them with its device (a chapter's load prepares its
    // effects' textures on it).
    void OpenContent(const std::string& folder)
    {
        CGameTestApp::OpenContent(folder);
        auto& graphics = *static_cast<Engine::Graphics::CGraphics_D3D9*>(m_pGraphics);
        if (graphics.GetQuadBatch().GetVertexBuffer() == nullptr)
            graphics.CreateQuadBatch();
        if (auto* pParticles = dynamic_cast<Engine::CGlimFileManager*>(m_pParticles))
            pParticles->InitGraphics();
    }
    // One frame drawn into pixels and presented, for a test that runs the steps itself (without the main loop's
    // frames).
    void DrawSeenFrame()
    {
        const bool bWas = Device().IsRasterising();
        Rasterise(true);
        DrawFrame();
        Rasterise(bWas);
    }
    // The pixel of the frame last presented, as 0xAARRGGBB.
    uint32_t PresentedPixel(int32_t x, int32_t y) const
    {
        return PresentedFrame().at(static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x));
    }
    // The frame last presented, as 0xAARRGGBB rows of the screen's width.
    const std::vector<uint32_t>& PresentedFrame() const
    {
        uint32_t nWidth = 0;
        uint32_t nHeight = 0;
        const std::vector<uint32_t>& frame = Device().GetPresentedFrame(nWidth, nHeight);
        if (nWidth != static_cast<uint32_t>(m_nWidth) || nHeight != static_cast<uint32_t>(m_nHeight))
            throw std::runtime_error("no frame of the screen's size was presented");
        return frame;
    }
    int32_t GetScreenWidth() const { return m_nWidth; }
    int32_t GetScreenHeight() const { return m_nHeight; }

protected:
    // The device of the screen's size in the null driver's place (or the device made before), before the content
    // is read: the desktop and the effects are made over it. A test application whose settings choose another
    // screen (a touch device's) makes it again once it has read them.
    void MakeDevice(int32_t nWidth, int32_t nHeight)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        auto* pDriver = new Engine::Graphics::CGraphics_D3D9(m_pInput.get());
        Engine::Graphics::CVideoMode mode;
        mode.m_nWidth = mode.m_nScreenWidth = nWidth;
        mode.m_nHeight = mode.m_nScreenHeight = nHeight;
        mode.m_nBitsPerPixel = 32;
        mode.m_nViewportRight = nWidth;
        mode.m_nViewportBottom = nHeight;
        // A device made before lets the drawing services made over it go first.
        if (m_bDeviceMade)
            m_pGraphics->Destroy();
        delete m_pGraphics;
        m_pGraphics = pDriver;
        if (!pDriver->Create("Software device", mode))
            throw std::runtime_error("the software Direct3D 9 device was not made");
        m_bDeviceMade = true;
        m_nWidth = nWidth;
        m_nHeight = nHeight;
    }

private:
    IDirect3DDevice9& Device() const
    {
        return *static_cast<Engine::Graphics::CGraphics_D3D9*>(m_pGraphics)->GetDevice();
    }

    bool m_bDeviceMade = false;
    int32_t m_nWidth = kWidth;
    int32_t m_nHeight = kHeight;
};

// The tests' game application started as a player's copy with touch input starts: the "Settings.xml" of the folder
// read as the start reads it (touch input, the device profile it names or the desktop's width chooses, the profile's
// file variant, fonts and screen), and the software device made again at that screen's size. Only the frames looked
// at are written into pixels.
class CTouchDeviceApp : public CSoftwareDeviceApp {
public:
    explicit CTouchDeviceApp(const std::string& settingsFolder)
    {
        ReadSettingsAndDevice(settingsFolder);
        MakeDevice(m_nMinWidth, m_nMinHeight);
        Rasterise(false);
    }
};

// A rectangle of the screen: left and top inside, right and bottom past it.
struct SScreenArea {
    int32_t left, top, right, bottom;
};

// Whether two areas share a pixel.
inline bool Overlaps(const SScreenArea& a, const SScreenArea& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The pixels of the area that differ in a colour channel by more than 24 between two frames the width wide; -1 when
// the frames differ in size or are smaller than the area.
inline int32_t ChangedPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t nWidth,
                             const SScreenArea& area)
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

}  // namespace TestSupport
