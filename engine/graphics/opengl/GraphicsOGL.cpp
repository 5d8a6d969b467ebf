#include "engine/graphics/opengl/GraphicsOGL.h"

#include "engine/core/Logger.h"
#include "engine/graphics/Bitmap.h"

#include <GL/gl.h>

#include <cstring>

namespace Engine::Graphics {

namespace {

// Offered to the application from the start of the program.
const bool s_bRegistered = [] {
    CApplicationDrivers::SetGraphicsFactory(CApplicationDrivers::GRAPHICS_OPENGL, &CGraphics_OGL::Create);
    return true;
}();

}  // namespace

CGraphicsDriver* CGraphics_OGL::Create(CInput* pInput) { return new CGraphics_OGL(pInput); }

CGraphics_OGL::~CGraphics_OGL() { ReleaseDevice(); }

bool CGraphics_OGL::CreateDevice(const CVideoMode& mode) {
    if (!m_window.CreateGLContext(mode.m_bVSync)) {
        CLogger::GetInstance().Printf("CGraphics_OGL::CreateDevice(...) : FAILED : %s", m_window.GetError().c_str());
        return false;
    }
    const char* pRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* pVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    CLogger::GetInstance().Printf("OpenGL Renderer : %s", pRenderer ? pRenderer : "");
    CLogger::GetInstance().Printf("OpenGL Version : %s", pVersion ? pVersion : "");
    m_bDevice = true;
    SetViewport();
    return true;
}

void CGraphics_OGL::ReleaseDevice() { m_bDevice = false; }

bool CGraphics_OGL::ResetDevice(const CVideoMode& mode) {
    if (!m_bDevice)
        return false;
    const CVideoMode previous = m_videoMode;
    m_videoMode = mode;
    SetViewport();
    m_videoMode = previous;
    return true;
}

void CGraphics_OGL::SetViewport() {
    int w = 0, h = 0;
    m_window.GetClientSize(w, h);
    glViewport(0, 0, w, h);
}

bool CGraphics_OGL::BeginFrame() {
    if (!m_bDevice)
        return false;
    SetViewport();
    glDisable(GL_SCISSOR_TEST);
    glClearColor(m_clearColor[0], m_clearColor[1], m_clearColor[2], m_clearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void CGraphics_OGL::EndFrame() {
    if (m_bDevice)
        glFlush();
}

void CGraphics_OGL::Present() {
    if (m_bDevice)
        m_window.SwapGL();
}

void CGraphics_OGL::ClearViewport() {
    if (!m_bDevice)
        return;
    int w = 0, h = 0;
    m_window.GetClientSize(w, h);
    const CVideoMode& mode = m_videoMode;
    // The bars around the viewport, in OpenGL's bottom-up rows.
    const int bars[4][4] = {
        {0, 0, mode.m_nViewportLeft, h},
        {mode.m_nViewportRight, 0, w - mode.m_nViewportRight, h},
        {0, h - mode.m_nViewportTop, w, mode.m_nViewportTop},
        {0, 0, w, h - mode.m_nViewportBottom},
    };
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    for (const auto& bar : bars) {
        if (bar[2] <= 0 || bar[3] <= 0)
            continue;
        glScissor(bar[0], bar[1], bar[2], bar[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

void CGraphics_OGL::GetBackBufferBitmap(CReferenced* pBitmap) {
    CBitmap* pImage = dynamic_cast<CBitmap*>(pBitmap);
    if (!pImage || !m_bDevice)
        return;
    int w = 0, h = 0;
    m_window.GetClientSize(w, h);
    if (pImage->m_Width != w || pImage->m_Height != h || !pImage->m_pPixels) {
        pImage->m_Format = CPixelFormat::R8G8B8A8;
        if (!pImage->Create(w, h))
            return;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pImage->m_pPixels);
    pImage->FlipVertical();
}

}  // namespace Engine::Graphics
