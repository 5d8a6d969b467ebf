#pragma once
// The tests' game application drawing through the software Direct3D 9 device on SDL's dummy video driver, in the
// null driver's place: the frames it presents are read back pixel by pixel.

#include "engine/graphics/d3d9/GraphicsD3D9.h"
#include "engine/platform/d3d9/D3D9.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace SampleTests {

class CSoftwareDeviceApp : public CSampleMiniGameApp {
public:
    Engine::Graphics::CGraphics_D3D9& Driver() const
    {
        return *static_cast<Engine::Graphics::CGraphics_D3D9*>(m_pGraphics);
    }

protected:
    // The device of the size, made in the null driver's place before the content is opened: the application's
    // drawing services are made over the driver it holds.
    void UseSoftwareDevice(int32_t nWidth, int32_t nHeight, const char* pTitle)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        auto* pDriver = new Engine::Graphics::CGraphics_D3D9(m_pInput.get());
        Engine::Graphics::CVideoMode mode;
        mode.m_nWidth = mode.m_nScreenWidth = nWidth;
        mode.m_nHeight = mode.m_nScreenHeight = nHeight;
        mode.m_nBitsPerPixel = 32;
        mode.m_nViewportRight = nWidth;
        mode.m_nViewportBottom = nHeight;
        delete m_pGraphics;
        m_pGraphics = pDriver;
        if (!pDriver->Create(pTitle, mode))
            throw std::runtime_error("the software Direct3D 9 device was not made");
    }
};

}  // namespace SampleTests
