#pragma once
// The OpenGL driver: the window's OpenGL context through the system (Mesa here). For now its device clears,
// presents and reads its back buffer; drawing grows here.

#include "engine/graphics/Graphics.h"

namespace Engine::Graphics {

class CGraphics_OGL : public CGraphics {
public:
    explicit CGraphics_OGL(CInput* pInput) : CGraphics(pInput) {}
    ~CGraphics_OGL() override;

    bool BeginFrame() override;
    void EndFrame() override;
    void Present() override;
    void ClearViewport() override;
    void GetBackBufferBitmap(CReferenced* pBitmap) override;

    // The driver factory: a new driver for the application that owns the input record.
    static CGraphicsDriver* Create(CInput* pInput);

protected:
    bool CreateDevice(const CVideoMode& mode) override;
    void ReleaseDevice() override;
    bool ResetDevice(const CVideoMode& mode) override;
    Platform::CSdlWindow::EKind GetWindowKind() const override { return Platform::CSdlWindow::EKind::OpenGL; }

private:
    void SetViewport();

    bool m_bDevice = false;
};

}  // namespace Engine::Graphics
