#pragma once
// The OpenGL driver: the window's OpenGL context through the system (Mesa here), the driver checks and self test,
// full-screen display settings, render state, drawing and the driver's device objects. Every OpenGL call goes
// through one table of entry points (GLFunctions.h) and every display-settings call through the display seam, so
// tests can record the one and script the other.

#include "engine/graphics/Graphics.h"
#include "engine/graphics/opengl/GLFunctions.h"
#include "engine/platform/DisplaySettings.h"

#include <string>
#include <vector>

namespace Engine::Graphics {

class CHardwareTexture_OGL;
class CRenderTarget_OGL;

// One entry of the driver's texture-format list: the pixel layout and how an upload in it is passed to OpenGL.
class CTextureFormat_OGL : public CReferenced {
public:
    // An uncompressed format from its channel masks and bit count.
    static CRefPtr<CTextureFormat_OGL> Plain(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, int32_t nBits,
                                             GLenum format, GLenum internalFormat, GLenum type);
    // A block-compressed format from its compressed-format index (0 DXT1, 2 DXT3, 4 DXT5) and bits per pixel.
    static CRefPtr<CTextureFormat_OGL> Compressed(int32_t nIndex, int32_t nBits, GLenum internalFormat);

    CPixelFormat m_Format;
    GLenum m_nGLFormat = GL_RGBA;
    GLenum m_nGLInternalFormat = GL_RGBA;
    GLenum m_nGLType = GL_UNSIGNED_BYTE;
};

// The texture formats the driver offers for an extension string: thirteen, or the ten uncompressed ones unless
// both compression extensions are present and the compressed upload was resolved.
std::vector<CRefPtr<CTextureFormat_OGL>> BuildTextureFormats(const char* pExtensions, bool bCompressedUpload);

// Merges a video-memory figure into the application's record {total, free}: a figure replaces an unknown (-1)
// count, or a known non-zero one that is smaller (unsigned).
void MergeVideoMemory(int32_t record[2], int64_t nTotal, int64_t nFree);

// The version check of a GL_VERSION string: an empty message when it passes (below 1.3 fails; a string that does
// not start with two numbers passes).
std::string CheckVersionString(const char* pVersion);

// The full-screen mode for a video mode among the display's modes, enumerated from index 0: the first of the
// mode's size and depth (16 for 16 colour bits or fewer, else 32), replaced by a later one whose refresh rate is
// above the kept one and (when the mode asks for a rate) not above the requested rate. False without a match.
bool FindDisplayModeIn(Platform::IDisplaySettings& display, const CVideoMode& mode, Platform::SDisplayMode& found);

class CGraphics_OGL : public CGraphics {
public:
    explicit CGraphics_OGL(CInput* pInput);
    ~CGraphics_OGL() override;

    // The driver's class node, whose base is the renderer's.
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override { return GetStaticType(); }

    // The driver factory: a new driver for the application that owns the input record.
    static CGraphicsDriver* Create(CInput* pInput);

    // Driver life.
    bool Create(const CString& title, const CVideoMode& request) override;
    void Destroy() override;
    bool ChangeVideoMode(const CVideoMode& mode) override;
    bool LogDriverInfo() override;

    // Frame.
    bool BeginFrame() override;
    void EndFrame() override;
    void Present() override;
    void ClearViewport() override;
    void GetBackBufferBitmap(CReferenced* pBitmap) override;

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
    void gSetTexture(int32_t nStage, CRenderTarget* pTarget) override;
    void gSetTexture(int32_t nStage, CHardwareTexture* pTexture) override;
    using CGraphics::gSetTexture;
    void gSetTextureAddress(int32_t nStage, int32_t nU, int32_t nV) override;
    void gSetCullMode(int32_t nMode) override;
    void gSetFrontFace(int32_t nWinding) override;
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
    void InvalidateDeviceObjects(bool bLost) override;
    void RestoreDeviceObjects() override;

    // Device objects.
    CRefPtr<CVertexBuffer> CreateVertexBuffer(int32_t nVertices, int32_t nVertexSize, int32_t nFormat,
                                              bool bDynamic) override;
    CRefPtr<CIndexBuffer> CreateIndexBuffer(int32_t nIndexSize, int32_t nIndices, bool bDynamic) override;
    CRefPtr<CReferenced> CreatePixelShader() override;
    CRefPtr<CReferenced> CreateVertexShader() override;
    CRefPtr<CHardwareTexture> CreateHardwareTexture(const CHardwareTextureDesc& desc) override;
    CRefPtr<CRenderTarget> CreateRenderTarget(int32_t nWidth, int32_t nHeight, const CPixelFormat& format) override;
    void SetRenderTarget(CRefPtr<CRenderTarget> pTarget) override;
    CRefPtr<CRenderTarget> GetRenderTarget() const override;
    CRefPtr<CRenderTarget> GetDefaultRenderTarget() const override;

    // Driver steps, public for the tests.
    // Reads the driver's strings and resolves the later entry points the extension string offers.
    void LoadDriverInfo();
    // The video-memory estimate and the texture-format list; ends by restoring the device objects.
    void DetermineVideoMemory();
    // The checks that reject a driver; false with the reason logged.
    bool CheckDriver();
    // Makes and releases the objects a frame needs; false when one of them fails.
    bool TestGL();
    // Fills the full-screen display mode for the video mode; false when the display has none.
    bool FindDisplayMode(const CVideoMode& mode);

    // The entry points every OpenGL call goes through; tests replace them.
    SGLFunctions& GL() { return m_gl; }
    const SGLFunctions& GL() const { return m_gl; }
    // Where the later entry points come from; the current context's by default.
    void SetProcResolver(void* (*resolver)(const char* name)) { m_pResolver = resolver; }
    // The display the full-screen modes come from (not owned); null for the system's.
    void SetDisplaySettings(Platform::IDisplaySettings* pDisplay) { m_pDisplay = pDisplay; }
    // Whether the window has a pixel format and a current context.
    bool IsDeviceReady() const { return m_bDeviceReady; }
    bool IsFrameReady() const { return m_bFrameReady; }
    // Pretends a context exists, for tests that drive the state slots over a recording table.
    void SetDeviceReadyForTest(bool bReady) { m_bDeviceReady = bReady; }
    const std::string& GetExtensions() const { return m_extensions; }
    const Platform::SDisplayMode& GetFullscreenMode() const { return m_fullscreenMode; }
    // The OpenGL-side format of an available texture format.
    CRefPtr<CTextureFormat_OGL> GetFormatOGL(int32_t nIndex) const;
    // The format list entry that describes the pixel format; null when the list has none.
    CRefPtr<CTextureFormat_OGL> FindFormatOGL(const CPixelFormat& format) const;
    // Replaces the available texture formats (both lists of the renderer stay in step).
    void SetTextureFormatsOGL(const std::vector<CRefPtr<CTextureFormat_OGL>>& formats);
    // Whether the render targets are drawn through framebuffer objects.
    bool HasFramebufferObjects() const { return m_gl.FramebufferTexture2DEXT != nullptr; }
    // True while drawing into a texture render target.
    bool IsRenderingToTexture() const;
    // The unit-0 filter cache of the renderer: the filters applied to the texture bound at unit 0.
    const int32_t* GetUnitFilterCache() const { return m_appliedFilter; }
    // The texture or render target bound at a unit; null for an empty slot.
    CDeviceObject* GetBoundTexture(int32_t nUnit) const;
    bool IsUnitDisabled(int32_t nUnit) const { return m_unitDisabled[nUnit & 3]; }
    int32_t GetFrontFace() const { return m_nFrontFace; }

    // Used by the device objects.
    // Selects the unit when it differs from the last one and the driver can address units.
    void SelectUnit(int32_t nUnit);
    // Takes the object out of every unit where it is bound.
    void UnbindEverywhere(const CDeviceObject* pObject);
    // The framebuffer object the driver draws into (0: the window).
    GLuint GetCurrentFramebuffer() const { return m_nFramebuffer; }

protected:
    bool CreateDevice(const CVideoMode& mode) override;
    void ReleaseDevice() override;
    bool ResetDevice(const CVideoMode& mode) override;
    Platform::CSdlWindow::EKind GetWindowKind() const override { return Platform::CSdlWindow::EKind::OpenGL; }
    void DriverWindowProc(const Platform::SWindowMessage& message) override;

public:
    // The driver's window procedure: its own messages first, then the common procedure, whose result it answers.
    int64_t OpenGLWindowProc(const Platform::SWindowMessage& message);

private:
    // The window's pixel format request, its context and the swap interval; false when one fails.
    bool SetupPixelFormat(const CVideoMode& mode);
    // Deletes the context; the window stays.
    void DestroyContext();
    // The teardown of the window's destruction: the device objects and the context go.
    void OnWindowDestroy();
    // Restyles and places the window for a mode.
    void PlaceWindow(const CVideoMode& mode);
    Platform::IDisplaySettings& Display() { return m_pDisplay ? *m_pDisplay : Platform::GetSystemDisplaySettings(); }
    // Rejection during Create: the window and the application's link go.
    void Reject();

    // Projections.
    void BeginProjection();
    void ApplyProjectionOffset(bool bPerspective);
    void ApplyProjectionOrientation(float fWidth, float fHeight, float fTop, float fBottom, bool bPerspective);
    void UpdateModelView();
    void LoadMatrix(GLenum mode, const float m[16]);
    // Texture units.
    void SaveUnitFilter(int32_t nUnit);
    void ResetTextureUnits();
    // Render targets.
    void BindRenderTarget(CRenderTarget_OGL* pTarget);
    void CopyStagingRegion(CRenderTarget_OGL* pTarget);

    SGLFunctions m_gl;
    void* (*m_pResolver)(const char* name) = &Platform::CSdlWindow::GetGLProcAddress;
    Platform::IDisplaySettings* m_pDisplay = nullptr;
    Platform::SDisplayMode m_fullscreenMode;
    std::string m_extensions;
    bool m_bDeviceReady = false;
    bool m_bFrameReady = false;
    std::vector<CRefPtr<CTextureFormat_OGL>> m_formatsOGL;
    // Texture units: the active one (-1 unknown), what is bound, whether GL_TEXTURE_2D is off.
    int32_t m_nActiveUnit = -1;
    CWeakPtr<CDeviceObject> m_boundTextures[4];
    bool m_unitDisabled[4] = {true, true, true, true};
    int32_t m_nArrayBuffer = -1;
    int32_t m_nElementBuffer = -1;
    int32_t m_nDepthWrite = -1;
    GLenum m_nFrontFace = GL_CCW;
    GLuint m_nFramebuffer = 0;
    // Both are CRenderTarget_OGL objects.
    CRefPtr<CRenderTarget> m_pDefaultTarget;
    CRefPtr<CRenderTarget> m_pCurrentTarget;
    CRenderTarget_OGL* DefaultTarget() const;
    CRenderTarget_OGL* CurrentTarget() const;
};

}  // namespace Engine::Graphics
