#pragma once
// The Direct3D 9 driver: the window, the device with its parameters and fallbacks, the formats, checks and self
// test, the shared quad index buffer, mode changes and the lost device (GraphicsD3D9.cpp); render state, matrices,
// projections and drawing (GraphicsD3D9State.cpp); the device objects (DeviceObjectsD3D9.h). On this platform the
// device is the software one of engine/platform/d3d9.

#include "engine/core/Timer.h"
#include "engine/graphics/Graphics.h"
#include "engine/platform/d3d9/D3D9.h"

#include <vector>

namespace Engine::Graphics {

class CRenderTarget_D3D9;

// The name of a Direct3D result: D3D_OK and the D3DERR_ codes here, the others as DXErrorToString names them.
const char* D3D9ErrorToString(HRESULT hr);

// One entry of the driver's texture-format or video-format list: the pixel layout and the device format a
// texture of it is made in.
class CTextureFormat_D3D9 : public CReferenced {
public:
    // An uncompressed format from its channel masks and bit count.
    static CRefPtr<CTextureFormat_D3D9> Plain(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                                              int32_t nBits, D3DFORMAT code);
    // A DXT format of variant 0..4 (DXT1..DXT5).
    static CRefPtr<CTextureFormat_D3D9> Dxt(int32_t nVariant, int32_t nBits, D3DFORMAT code);
    // A video format: 0 "YV12", 1 "NV12".
    static CRefPtr<CTextureFormat_D3D9> Video(int32_t nYuv, D3DFORMAT code);

    CPixelFormat m_Format;
    D3DFORMAT m_nD3DFormat = D3DFMT_UNKNOWN;
};

class CGraphics_D3D9 : public CGraphics {
public:
    explicit CGraphics_D3D9(CInput* pInput);
    ~CGraphics_D3D9() override;

    // The driver's class node, whose base is the renderer's.
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override { return GetStaticType(); }

    // The driver factory: a new driver for the application that owns the input record.
    static CGraphicsDriver* Create(CInput* pInput);

    // Driver life.
    bool Create(const CString& title, const CVideoMode& request) override;
    void Destroy() override;
    bool ChangeVideoMode(const CVideoMode& mode) override;
    bool LogDriverInfo() override { return false; }
    void InvalidateDeviceObjects(bool bLost) override;
    void RestoreDeviceObjects() override;

    // Frame.
    bool BeginFrame() override;
    void EndFrame() override;
    void Present() override;
    void ClearViewport() override {}

    // Matrices and projections.
    Geometry::CMatrix44 GetProjectionMatrix() const override;
    void SetProjectionMatrix(const Geometry::CMatrix44& projection) override;
    void SetViewMatrix(const Geometry::CMatrix& view) override;
    void SetWorldMatrix(const Geometry::CMatrix& world) override;
    void SetPerspective(float fWidth, float fHeight, float fNear, float fFar) override;
    void SetOrtho(float fWidth, float fHeight, float fNear, float fFar) override;
    void SetOrtho2D(int32_t nWidth, int32_t nHeight, float fNear, float fFar) override;

    // Drawing and state.
    void gDrawPrimitive(CDrawPrimitive draw) override;
    void gClear(int32_t nFlags) override;
    void gSetTexture(int32_t nStage, CHardwareVideoTexture* pTexture) override;
    void gSetTexture(int32_t nStage, CRenderTarget* pTarget) override;
    void gSetTexture(int32_t nStage, CHardwareTexture* pTexture) override;
    void gSetTextureAddress(int32_t nStage, int32_t nU, int32_t nV) override;
    void gSetCullMode(int32_t nMode) override;
    void gSetFrontFace(int32_t /*nWinding*/) override {}
    void gSetDepthFunc(int32_t nCompare) override;
    void gSetColorWriteMask(bool bRed, bool bGreen, bool bBlue, bool bAlpha) override;
    void gSetAlphaTest(int32_t nCompare, float fReference) override;
    void gSetStencilWriteMask(uint32_t nMask) override;
    void gSetStencilOp(int32_t nFail, int32_t nDepthFail, int32_t nPass) override;
    void gSetStencilFunc(int32_t nCompare, int32_t nReference, uint32_t nMask) override;
    void gSetTextureMatrix(int32_t nStage, const Geometry::CMatrix& matrix) override;
    void gSetTextureStage(int32_t nStage, int32_t nOperation, int32_t nChannel, int32_t nSource1,
                          const float* pConstant1, int32_t nSource2, const float* pConstant2) override;
    void gSetViewport(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight) override;
    void gSetBlendFunc(int32_t nSource, int32_t nDest, int32_t nKeep) override;
    void gSwitch(int32_t nSwitch, bool bOn) override;
    void gSetTextureFilter(int32_t nStage, int32_t nMin, int32_t nMag, int32_t nMip, int32_t nKeep) override;
    void gSetScissorRect(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight) override;

    // Device objects.
    CRefPtr<CHardwareTexture> CreateHardwareTexture(const CHardwareTextureDesc& desc) override;
    CRefPtr<CReferenced> GetVideoTextureFormatEntry(int32_t nIndex) const override;
    CRefPtr<CHardwareVideoTexture> CreateHardwareVideoTexture(CRefPtr<CReferenced> pFormat, int32_t nWidth,
                                                              int32_t nHeight) override;
    CRefPtr<CRenderTarget> CreateRenderTarget(int32_t nWidth, int32_t nHeight, const CPixelFormat& format) override;
    // A render target in the device format of a format entry.
    CRefPtr<CRenderTarget> CreateRenderTargetIn(int32_t nWidth, int32_t nHeight, CRefPtr<CTextureFormat_D3D9> pEntry);
    CRefPtr<CVertexBuffer> CreateVertexBuffer(int32_t nVertices, int32_t nVertexSize, int32_t nFormat,
                                              bool bDynamic) override;
    CRefPtr<CIndexBuffer> CreateIndexBuffer(int32_t nIndexSize, int32_t nIndices, bool bDynamic) override;
    CRefPtr<CReferenced> CreatePixelShader() override;
    CRefPtr<CReferenced> CreateVertexShader() override;
    void SetRenderTarget(CRefPtr<CRenderTarget> pTarget) override;
    CRefPtr<CRenderTarget> GetRenderTarget() const override;
    CRefPtr<CRenderTarget> GetDefaultRenderTarget() const override;

    // Driver steps, public for the tests.
    // Registers the window class; on this platform there is none to register, so it only answers true.
    bool RegisterWindowClass();
    // The driver's window procedure: WM_CREATE, WM_DESTROY and WM_PAINT, then the common procedure's result.
    int64_t WindowProc(const Platform::SWindowMessage& message);
    // Makes the Direct3D object and the device for the window, with everything creation checks and builds.
    bool CreateDevice(HWND window);
    void BuildPresentParameters(const CVideoMode& mode);
    // The checks that reject a device; false with the reason logged.
    bool CheckDriver();
    // Makes and releases the objects a frame needs; false when one of them fails.
    bool TestD3D();
    void EnsureQuadIndexBuffer();
    void ResizeQuadIndexBuffer();
    void SetDefaultDeviceStates();
    void ResetStateCache();
    // Releases the default target's surfaces, the quad index buffer, the device and the Direct3D object.
    void ReleaseDevice() override;
    void ClearTextureFormats();
    void AddTextureFormat(CRefPtr<CTextureFormat_D3D9> pFormat);
    void AddVideoFormat(CRefPtr<CTextureFormat_D3D9> pFormat);
    void MergeTotalVideoMemory(uint32_t nBytes);
    void MergeFreeVideoMemory(uint32_t nBytes);

    IDirect3D9* GetD3D() const { return m_pD3D; }
    IDirect3DDevice9* GetDevice() const { return m_pDevice; }
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_presentParameters; }
    const D3DDISPLAYMODE& GetDisplayMode() const { return m_displayMode; }
    IDirect3DIndexBuffer9* GetQuadIndexBuffer() const { return m_pQuadIndices; }
    int32_t GetQuadCapacity() const { return m_nQuadCapacity; }
    bool IsDeviceReady() const { return m_bDeviceReady; }
    bool IsFrameReady() const { return m_bFrameReady; }
    // The device format of an available texture format; null for an index outside the list.
    CRefPtr<CTextureFormat_D3D9> GetFormatD3D9(int32_t nIndex) const;
    const std::vector<CRefPtr<CTextureFormat_D3D9>>& GetVideoFormatsD3D9() const { return m_videoFormatsD3D9; }
    // Whether the current render target is a texture (not the back buffer).
    bool IsRenderingToTexture() const;

protected:
    // The base's device steps: this driver makes its device in its own Create.
    bool CreateDevice(const CVideoMode& /*mode*/) override { return m_bDeviceReady; }
    bool ResetDevice(const CVideoMode& /*mode*/) override { return m_bDeviceReady; }
    Platform::CSdlWindow::EKind GetWindowKind() const override { return Platform::CSdlWindow::EKind::Plain; }
    void DriverWindowProc(const Platform::SWindowMessage& message) override { WindowProc(message); }

private:
    // Binds a device texture (or none) to a stage; a given texture starts point filtered.
    void BindTextureToStage(int32_t nStage, IDirect3DTexture9* pTexture, bool bGiven);
    // Restyles and places the window for a mode.
    void PlaceWindow(const CVideoMode& mode);
    // The game clock of the application, or null without one.
    CTimer* GameClock() const;
    int64_t ClockTime() const;
    void AdvanceClockStart(int64_t nSpan) const;
    CRenderTarget_D3D9* DefaultTarget() const;
    // The steps of Projections: the half-pixel offset, the orientation, the depth range.
    void BuildProjection(float fWidth, float fHeight, float fNear, float fFar, bool bPerspective);
    void LoadTransform(D3DTRANSFORMSTATETYPE state, const float m[4][4]);

    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
    D3DDISPLAYMODE m_displayMode;
    D3DPRESENT_PARAMETERS m_presentParameters;
    IDirect3DIndexBuffer9* m_pQuadIndices = nullptr;
    int32_t m_nQuadCapacity = 0;
    bool m_bDeviceReady = false;
    bool m_bFrameReady = false;
    // The game-clock time the current device loss began; -1 while none is timed. Per driver, so a driver destroyed
    // during a loss leaves nothing behind for the next one.
    int64_t m_nLossStart = -1;
    // References to the Direct3D library: one per Create, dropped by Destroy.
    int32_t m_nLibraryReferences = 0;
    std::vector<CRefPtr<CTextureFormat_D3D9>> m_formatsD3D9;
    std::vector<CRefPtr<CTextureFormat_D3D9>> m_videoFormatsD3D9;
    // Both are CRenderTarget_D3D9 objects.
    CRefPtr<CRenderTarget> m_pDefaultTarget;
    CRefPtr<CRenderTarget> m_pCurrentTarget;
};

}  // namespace Engine::Graphics
