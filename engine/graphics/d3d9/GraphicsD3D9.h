#pragma once
// The Direct3D 9 driver over the software device of this platform, which is always present. For now its device
// fills the window with the clear colour, presents it and reads it back; drawing grows here.

#include "engine/graphics/Graphics.h"

namespace Engine::Graphics {

class CGraphics_D3D9 : public CGraphics {
public:
    explicit CGraphics_D3D9(CInput* pInput) : CGraphics(pInput) {}
    ~CGraphics_D3D9() override;

    bool BeginFrame() override;
    void EndFrame() override {}
    void Present() override;
    void ClearViewport() override {}
    void GetBackBufferBitmap(CReferenced* pBitmap) override;

    // The driver factory: a new driver for the application that owns the input record.
    static CGraphicsDriver* Create(CInput* pInput);

protected:
    bool CreateDevice(const CVideoMode& mode) override;
    void ReleaseDevice() override { m_bDevice = false; }
    bool ResetDevice(const CVideoMode& /*mode*/) override { return m_bDevice; }
    Platform::CSdlWindow::EKind GetWindowKind() const override { return Platform::CSdlWindow::EKind::Plain; }

private:
    bool m_bDevice = false;
};

}  // namespace Engine::Graphics
