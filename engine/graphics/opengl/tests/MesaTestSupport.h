#pragma once
// A driver on the system's OpenGL (Mesa) in a real window, for the tests that need a context. They need a display:
// ./test.sh gives them Xvfb; without one they skip.

#include "GLRecorder.h"

#include "engine/graphics/opengl/DeviceObjectsOGL.h"
#include "engine/graphics/opengl/GraphicsOGL.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace GLTest {

inline Engine::Graphics::CVideoMode WindowedMode(int32_t w, int32_t h) {
    Engine::Graphics::CVideoMode mode;
    mode.m_nWidth = mode.m_nScreenWidth = w;
    mode.m_nHeight = mode.m_nScreenHeight = h;
    mode.m_nViewportRight = w;
    mode.m_nViewportBottom = h;
    mode.m_nBitsPerPixel = 24;
    mode.m_nDepthBits = 32;  // depth bits asked for
    mode.m_bFullscreen = false;
    return mode;
}

// One vertex of the quad batch's format 0x29.
struct SQuadVertex {
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};

class CMesaTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* pDisplay = std::getenv("DISPLAY");
        if (!pDisplay || !*pDisplay)
            GTEST_SKIP() << "no display for OpenGL";
        // The other tests run on SDL's dummy video driver, which has no OpenGL.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // One window kept for the whole process holds the connection to the display, so the tests' windows do not
        // each open and close it (Xvfb now and then refuses a connection made right after one was closed).
        static Platform::CSdlWindow s_keeper;
        if (!s_keeper.IsCreated())
            s_keeper.Create("", 1, 1, false, Platform::CSdlWindow::EKind::Plain);
        m_pDriver = std::make_unique<Engine::Graphics::CGraphics_OGL>(m_app.GetInput());
    }
    void TearDown() override {
        if (m_pDriver && m_pDriver->IsDeviceReady())
            m_pDriver->Destroy();
        m_pDriver.reset();
    }

    // Creates the driver in a window of that size; false when OpenGL cannot be had here.
    bool CreateWindowed(int32_t w, int32_t h) { return Create(WindowedMode(w, h)); }
    bool Create(const Engine::Graphics::CVideoMode& mode) {
        if (m_pDriver->Create("QV OpenGL Test", mode))
            return true;
        std::string text;
        for (const std::string& line : m_log.Lines())
            text += line + "\n";
        ADD_FAILURE() << text;
        return false;
    }

    // A vertex buffer holding one quad (four vertices, strip order) over the logical rectangle, texture 0..1.
    Engine::CRefPtr<Engine::Graphics::CVertexBuffer> Quad(float x0, float y0, float x1, float y1, uint32_t rgba) {
        auto pBuffer = m_pDriver->CreateVertexBuffer(4, 24, Engine::Graphics::VERTEX_QUAD, true);
        const uint8_t r = rgba & 0xFF, g = (rgba >> 8) & 0xFF, b = (rgba >> 16) & 0xFF, a = rgba >> 24;
        const SQuadVertex vertices[4] = {{x0, y0, 0, r, g, b, a, 0, 0},
                                         {x1, y0, 0, r, g, b, a, 1, 0},
                                         {x0, y1, 0, r, g, b, a, 0, 1},
                                         {x1, y1, 0, r, g, b, a, 1, 1}};
        pBuffer->Lock(0, sizeof(vertices), true);
        std::memcpy(pBuffer->GetData(), vertices, sizeof(vertices));
        pBuffer->Unlock();
        return pBuffer;
    }

    void DrawQuad(const Engine::CRefPtr<Engine::Graphics::CVertexBuffer>& pBuffer) {
        Engine::Graphics::CDrawPrimitive draw;
        draw.m_nType = Engine::Graphics::PRIMITIVE_TRIANGLE_STRIP;
        draw.m_pVertexBuffer = pBuffer;
        draw.m_nFirst = 0;
        draw.m_nCount = 2;
        m_pDriver->gDrawPrimitive(draw);
    }

    // The back buffer pixel at a window point counted from the top, as RGBA bytes.
    uint32_t PixelAt(int32_t x, int32_t y) {
        int w = 0, h = 0;
        m_pDriver->GetClientSize(w, h);
        uint8_t p[4] = {};
        m_pDriver->GL().PixelStorei(GL_PACK_ALIGNMENT, 1);
        m_pDriver->GL().ReadPixels(x, h - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }

    // A bitmap of one colour (R8G8B8A8 bytes).
    static Engine::CRefPtr<Engine::Graphics::CBitmap> SolidBitmap(int32_t w, int32_t h, uint32_t rgba) {
        Engine::CRefPtr<Engine::Graphics::CBitmap> pBitmap(new Engine::Graphics::CBitmap);
        pBitmap->m_Format = Engine::Graphics::CPixelFormat::R8G8B8A8;
        pBitmap->Create(w, h);
        for (int32_t i = 0; i < w * h; ++i)
            std::memcpy(pBitmap->m_pPixels + i * 4, &rgba, 4);
        return pBitmap;
    }

    TestSupport::CLogCapture m_log;
    TestSupport::CFakeAppContext m_app;
    std::unique_ptr<Engine::Graphics::CGraphics_OGL> m_pDriver;
};

}  // namespace GLTest
