#include "engine/graphics/d3d9/GraphicsD3D9.h"

#include "engine/core/Logger.h"
#include "engine/graphics/Bitmap.h"

#include <cstring>
#include <vector>

namespace Engine::Graphics {

namespace {

// Offered to the application from the start of the program.
const bool s_bRegistered = [] {
    CApplicationDrivers::SetGraphicsFactory(CApplicationDrivers::GRAPHICS_D3D9, &CGraphics_D3D9::Create);
    return true;
}();

uint8_t ToByte(float value) {
    return static_cast<uint8_t>(value <= 0.0f ? 0 : value >= 1.0f ? 255 : value * 255.0f + 0.5f);
}

}  // namespace

CGraphicsDriver* CGraphics_D3D9::Create(CInput* pInput) { return new CGraphics_D3D9(pInput); }

CGraphics_D3D9::~CGraphics_D3D9() = default;

bool CGraphics_D3D9::CreateDevice(const CVideoMode& /*mode*/) {
    // The software device keeps its frames in system memory: it reports no video memory of its own.
    if (m_pVideoMemoryReport)
        m_pVideoMemoryReport[1] = -1;
    m_bDevice = m_window.IsCreated();
    if (!m_bDevice)
        CLogger::GetInstance().Printf("CGraphics_D3D9::CreateDevice(...) : FAILED : no window");
    return m_bDevice;
}

bool CGraphics_D3D9::BeginFrame() { return m_bDevice; }

void CGraphics_D3D9::Present() {
    if (m_bDevice)
        m_window.FillAndPresent(ToByte(m_clearColor[0]), ToByte(m_clearColor[1]), ToByte(m_clearColor[2]));
}

void CGraphics_D3D9::GetBackBufferBitmap(CReferenced* pBitmap) {
    CBitmap* pImage = dynamic_cast<CBitmap*>(pBitmap);
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!pImage || !m_window.ReadPixels(pixels, w, h))
        return;
    pImage->m_Format = CPixelFormat::R8G8B8A8;
    if (!pImage->Create(w, h) || !pImage->m_pPixels)
        return;
    std::memcpy(pImage->m_pPixels, pixels.data(), pixels.size());
}

}  // namespace Engine::Graphics
