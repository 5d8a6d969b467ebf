#pragma once
// The renderer: one object per run, made by a driver factory and owned by the application. This part is common to
// the drivers: the window and its message pump, the window procedure that turns window messages into calls on
// the application, the mapping between window pixels and the logical resolution, video-mode changes and frame
// captures. The drivers add the device.

#include "engine/app/ApplicationDrivers.h"
#include "engine/platform/SdlEvents.h"
#include "engine/core/Matrix.h"
#include "engine/core/Matrix44.h"
#include "engine/graphics/DeviceObjectManager.h"
#include "engine/graphics/LineBatch.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/VideoMapping.h"
#include "engine/platform/SdlWindow.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace Engine {
class CApplication;
}

namespace Engine::Graphics {

class CRenderTarget;
class CSpriteInstance;

// The small identifiers of device state that every driver translates into its interface's values.
enum EPrimitiveType : int32_t {
    PRIMITIVE_POINTS = 1,
    PRIMITIVE_LINES = 2,
    PRIMITIVE_LINE_STRIP = 3,
    PRIMITIVE_TRIANGLES = 4,
    PRIMITIVE_TRIANGLE_STRIP = 5,
    PRIMITIVE_TRIANGLE_FAN = 6,
    // Four vertices each.
    PRIMITIVE_QUADS = 7,
};

// Switch ids of gSwitch; 0 and 5 name no switch.
enum ESwitch : int32_t {
    SWITCH_DEPTH_TEST = 1,
    SWITCH_DEPTH_WRITE = 2,
    SWITCH_BLEND = 3,
    SWITCH_LIGHTING = 4,
    SWITCH_FOG = 6,
    SWITCH_NORMALIZE = 7,
    SWITCH_STENCIL_TEST = 8,
    SWITCH_COLOR_MATERIAL = 9,
    SWITCH_ALPHA_TEST = 10,
    SWITCH_DITHER = 11,
    SWITCH_SCISSOR_TEST = 12,
};

// Blend factors of gSetBlendFunc; the destination-colour pair and source-alpha-saturated are source factors only.
enum EBlendFactor : int32_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_DEST_COLOR = 3,
    BLEND_INV_DEST_COLOR = 4,
    BLEND_SRC_ALPHA = 5,
    BLEND_INV_SRC_ALPHA = 6,
    BLEND_DEST_ALPHA = 7,
    BLEND_INV_DEST_ALPHA = 8,
    BLEND_SRC_ALPHA_SAT = 9,
    BLEND_SRC_COLOR = 10,
    BLEND_INV_SRC_COLOR = 11,
};

// Comparisons of the depth, alpha and stencil tests.
enum ECompare : int32_t {
    COMPARE_NEVER = 1,
    COMPARE_LESS = 2,
    COMPARE_LESS_EQUAL = 3,
    COMPARE_EQUAL = 4,
    COMPARE_GREATER = 5,
    COMPARE_NOT_EQUAL = 6,
    COMPARE_GREATER_EQUAL = 7,
    COMPARE_ALWAYS = 8,
};

enum EStencilOp : int32_t {
    STENCIL_KEEP = 1,
    STENCIL_ZERO = 2,
    STENCIL_INCR_SAT = 3,
    STENCIL_REPLACE = 4,
    STENCIL_DECR_SAT = 5,
    STENCIL_INVERT = 6,
    STENCIL_INCR_WRAP = 7,
    STENCIL_DECR_WRAP = 8,
};

enum ETextureAddress : int32_t {
    ADDRESS_WRAP = 1,
    ADDRESS_CLAMP = 2,
    ADDRESS_MIRROR = 3,
};

// Texture filters; as a mip filter 1 means none.
enum ETextureFilter : int32_t {
    FILTER_POINT = 1,
    FILTER_LINEAR = 2,
    FILTER_ANISOTROPIC = 3,
};

enum ECullMode : int32_t {
    CULL_NONE = 0,
    CULL_CCW = 1,
    CULL_CW = 2,
};

// Stage operations of gSetTextureStage.
enum EStageOp : int32_t {
    STAGE_DISABLE = 0,
    STAGE_SELECT_ARG1 = 1,
    STAGE_SELECT_ARG1_ALT = 2,
    STAGE_MODULATE = 3,
    STAGE_MODULATE_2X = 4,
    STAGE_MODULATE_4X = 5,
    STAGE_ADD = 6,
    STAGE_ADD_SIGNED = 7,
    STAGE_SUBTRACT = 8,
    STAGE_BLEND_VERTEX_ALPHA = 9,
    STAGE_BLEND_TEXTURE_ALPHA = 10,
    STAGE_BLEND_CURRENT_ALPHA = 11,
    STAGE_DOT_PRODUCT = 12,
};

enum EStageSource : int32_t {
    SOURCE_CURRENT = 1,
    SOURCE_TEXTURE = 2,
    SOURCE_CONSTANT = 3,
    SOURCE_DIFFUSE = 4,
    // Direct3D 9 only.
    SOURCE_SPECULAR = 5,
};

// Vertex format bits of CreateVertexBuffer.
enum EVertexFormat : int32_t {
    VERTEX_POSITION = 0x1,
    VERTEX_POSITION_RHW = 0x2,
    VERTEX_NORMAL = 0x4,
    VERTEX_DIFFUSE = 0x8,
    VERTEX_SPECULAR = 0x10,
    VERTEX_TEX1 = 0x20,
    VERTEX_TEX2 = 0x40,
    VERTEX_TEX3 = 0x80,
    VERTEX_TEX4 = 0x100,
    // The 24-byte vertex of the quad batch and the 16-byte vertex of the line batch.
    VERTEX_QUAD = VERTEX_POSITION | VERTEX_DIFFUSE | VERTEX_TEX1,
    VERTEX_LINE = VERTEX_POSITION | VERTEX_DIFFUSE,
};

// One draw of gDrawPrimitive: count primitives of the type from the first one of the buffer.
struct CDrawPrimitive {
    int32_t m_nType = PRIMITIVE_TRIANGLES;
    CRefPtr<CVertexBuffer> m_pVertexBuffer;
    int32_t m_nFirst = 0;
    int32_t m_nCount = 0;
    // Empty for unindexed drawing.
    CRefPtr<CIndexBuffer> m_pIndexBuffer;
};

// Where ProcessMessages takes window messages from; the platform's queue unless a test scripts its own.
class IWindowMessageSource {
public:
    virtual ~IWindowMessageSource() = default;
    // The next message; with bWait, blocks until there is one. False when there is none (or the wait ended
    // without one).
    virtual bool Take(Platform::SWindowMessage& message, bool bWait) = 0;
};

class CGraphics : public CGraphicsDriver {
public:
    // The driver works for the application that owns the input record.
    explicit CGraphics(CInput* pInput);
    ~CGraphics() override;

    // The renderer's class node, without a base: the root of the drivers' nodes.
    static ClassTypeNode* GetStaticType();
    // The node of the object's class; each driver answers a node of its own.
    virtual ClassTypeNode* GetType() const { return GetStaticType(); }

    bool Create(const CString& title, const CVideoMode& request) override;
    void Destroy() override;
    bool ProcessMessages(bool bWait, int32_t nValue) override;
    bool ChangeVideoMode(const CVideoMode& mode) override;
    void UpdateCursor() override;
    void SetOrtho2D(int32_t nWidth, int32_t nHeight, float fNear, float fFar) override;
    void SetCullMode(int32_t nMode) override { m_nCullMode = nMode; }
    void LogicalToScreen(int32_t x, int32_t y, int32_t& sx, int32_t& sy) const override;
    void GetClientSize(int32_t& width, int32_t& height) const override;
    void MoveSystemCursor(int32_t x, int32_t y) override { m_window.WarpMouse(x, y); }
    CRefPtr<CReferenced> CreateBitmap() override;
    // Drivers that can read their back buffer override it; here it throws.
    void GetBackBufferBitmap(CReferenced* pBitmap) override;
    bool SaveBitmap(CReferenced* pBitmap, const CString& path) override;
    CRefPtr<CReferenced> FitBitmap(CReferenced* pBitmap, int32_t nWidth, int32_t nHeight) override;
    CRefPtr<CReferenced> CreateSprFileHolder() override;
    bool CreateQuadBatch() override;
    bool CreateLineBatch(int32_t nVertices) override;
    void ReleaseBatches() override;
    void EnsureSharedMeshBuffers(int32_t nVertices, int32_t nVertexSize, int32_t nIndices) override;
    int32_t GetDeviceObjectCount() const override { return m_deviceObjects.GetCount(); }
    // The blocks of the place, sprite and map file managers that were made, in that order.
    void ReportFiles() override;
    // CreateOffscreenTarget; null when no texture format can take it.
    CRefPtr<CReferenced> CreateSharedRenderTarget() override;

    // Makes the device texture behind a texture of the texture manager; null when it cannot (this base has no
    // device, so it always answers null).
    virtual CRefPtr<CHardwareTexture> CreateHardwareTexture(const CHardwareTextureDesc& desc) = 0;
    // Drops (bLost false) or forgets (bLost true) the resources of every registered device object.
    virtual void InvalidateDeviceObjects(bool bLost);
    // Forgets the applied render state, so that the next draw pushes all of it, then brings the device objects
    // back (RestoreResources).
    virtual void RestoreDeviceObjects();
    // The device-independent end of every RestoreDeviceObjects: the objects come back in the order the host
    // allows (renderer objects first; the content after the application's reload, or later when loading).
    void RestoreResources();
    // The application side of RestoreResources; null restores both passes with no hooks. Not owned.
    void SetRestoreHost(IDeviceRestoreHost* pHost) { m_pRestoreHost = pHost; }
    // Every device object made by the driver registers here.
    CDeviceObjectManager& GetDeviceObjectManager() { return m_deviceObjects; }
    CTextureManager* GetTextureManager() const { return m_pTextureManager.Get(); }

    // The window procedure common to the drivers; messages a driver does not handle itself end here.
    void WindowProc(const Platform::SWindowMessage& message);
    // A point in window-client pixels in the logical coordinates of the current mode.
    void ScreenToLogical(int32_t x, int32_t y, int32_t& lx, int32_t& ly) const;
    // Lets the application fit a mode to the screen before it is set, then fits it to the display given by
    // SetDisplay (depth, refresh rate, fullscreen or window); throws when the display cannot show it.
    void AdjustVideoMode(CVideoMode& mode);
    // The desktop and the display modes the fitting works with; until given, a mode is fitted by the application
    // alone.
    void SetDisplay(const CDisplayMode& desktop, const std::vector<CDisplayMode>& modes);
    // The window's style words and outer rectangle for a mode on the desktop given by SetDisplay.
    CWindowPlacement GetWindowPlacement(const CVideoMode& mode) const;
    const CVideoMode& GetVideoMode() const { return m_videoMode; }

    // The alpha multiplier of all 2D drawing, kept in 0..1.
    void SetGlobalAlpha(float fAlpha);
    // Full opacity, the colour (red in the low byte, alpha in the high byte) becomes the clear colour, then a clear
    // of the colour target.
    void ClearScreen(uint32_t nColour);
    // Empties the 2D draw queue (its items and its batch records) without drawing anything.
    void ClearDrawLists() { m_quadBatch.Clear(); }
    float GetGlobalAlpha() const { return m_fGlobalAlpha; }
    // The 2D view transform (logical to view coordinates), its inverse and the flags the quad builder reads.
    void SetTransform(const Geometry::CMatrix23& transform);
    const Geometry::CMatrix23& GetTransform() const { return m_viewTransform; }
    const Geometry::CMatrix23& GetInverseTransform() const { return m_inverseViewTransform; }
    bool IsTransformIdentity() const { return m_bViewIdentity; }
    bool IsTransformAxisAligned() const { return m_bViewAxisAligned; }
    // A device viewport over a whole target of the given size, turned by the display orientation.
    void SetFullViewport(int32_t nWidth, int32_t nHeight);
    // Pushes the requested render state that differs from what the device last got.
    void ApplyRenderState();
    // Forgets what the device last got, so that the next draw pushes every requested value again.
    void ResetAppliedRenderState();
    // The part of the logical plane the whole target shows.
    CFloatRect MapToScreen() const;
    // The scissor rectangle, given in logical coordinates.
    void SetClipRect(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight);
    // The index of the available texture format that best serves the wanted one; throws when there is none.
    int32_t ChooseTextureFormat(const CPixelFormat& wanted, int32_t nColorBits, int32_t nAlphaBits) const;
    // An available texture format; throws for an index outside the list.
    const CPixelFormat& GetTextureFormat(int32_t nIndex) const;
    // The colour bits texture choices ask for under the current mode: 16 or 32.
    int32_t GetTextureColorBits() const { return m_videoMode.m_nBitsPerPixel <= 16 ? 16 : 32; }
    // A texture of the given size and available format that can be drawn into; the base has no device and throws.
    virtual CRefPtr<CRenderTarget> CreateRenderTarget(int32_t nWidth, int32_t nHeight,
                                                      const CPixelFormat& format) = 0;
    // A 256 x 256 render target in the format closest to 8 bits per channel with alpha under the current mode.
    CRefPtr<CRenderTarget> CreateOffscreenTarget();
    // Logs both available-format lists; the drivers call it once they filled them.
    void LogTextureFormats() const;

    // Device state by the small identifiers of the renderer; the drivers translate them.
    // Turns a switch (1 depth test ... 12 scissor test) on or off.
    virtual void gSwitch(int32_t nSwitch, bool bOn) = 0;
    // Blend factors; keep flag 0x1 leaves the source, 0x2 the destination factor as it is.
    virtual void gSetBlendFunc(int32_t nSource, int32_t nDest, int32_t nKeep) = 0;
    // Stage filters; keep flags 0x1, 0x2, 0x4 leave minification, magnification and mip filter as they are.
    virtual void gSetTextureFilter(int32_t nStage, int32_t nMin, int32_t nMag, int32_t nMip, int32_t nKeep) = 0;
    // The device viewport in target pixels.
    virtual void gSetViewport(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight) = 0;
    // The scissor rectangle in target pixels; switch 12 enables it.
    virtual void gSetScissorRect(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight) = 0;

    // Always true; nothing relies on it.
    virtual bool IsOperational() const { return true; }
    // True keeps draw items in submission order instead of sorting them by texture.
    virtual bool IsSortingDisabled() const { return false; }
    // The projection set on the device; zero in the base.
    virtual Geometry::CMatrix44 GetProjectionMatrix() const;
    // Sets the device projection; nothing in the base.
    virtual void SetProjectionMatrix(const Geometry::CMatrix44& /*projection*/) {}
    // Stores the view matrix; drivers also load it.
    virtual void SetViewMatrix(const Geometry::CMatrix& view) { m_viewMatrix = view; }
    // Stores the world matrix; drivers also load it.
    virtual void SetWorldMatrix(const Geometry::CMatrix& world) { m_worldMatrix = world; }
    // A symmetric frustum of width x height at the near plane.
    virtual void SetPerspective(float fWidth, float fHeight, float fNear, float fFar) = 0;
    // An orthographic projection of a width x height area.
    virtual void SetOrtho(float fWidth, float fHeight, float fNear, float fFar) = 0;
    // Applies the requested render state, then draws; the base has no device and draws nothing.
    virtual void gDrawPrimitive(CDrawPrimitive draw) = 0;
    // A vertex buffer registered as a device object; the base has no device and throws.
    virtual CRefPtr<CVertexBuffer> CreateVertexBuffer(int32_t nVertices, int32_t nVertexSize, int32_t nFormat,
                                                      bool bDynamic) = 0;
    // An index buffer (size code 2: 16-bit, 3: 32-bit indices); the base has no device and throws.
    virtual CRefPtr<CIndexBuffer> CreateIndexBuffer(int32_t nIndexSize, int32_t nIndices, bool bDynamic) = 0;
    // The driver's counted record of video texture format nIndex (an entry of m_videoTextureFormats), as
    // CreateHardwareVideoTexture takes it; null for an index outside the list or a driver that keeps none.
    virtual CRefPtr<CReferenced> GetVideoTextureFormatEntry(int32_t /*nIndex*/) const { return nullptr; }
    // A texture the video player writes frames into; the base throws, the player then uses a plain texture.
    virtual CRefPtr<CHardwareVideoTexture> CreateHardwareVideoTexture(CRefPtr<CReferenced> pFormat, int32_t nWidth,
                                                                      int32_t nHeight);
    // Shaders: no driver makes them; the base throws.
    virtual CRefPtr<CReferenced> CreatePixelShader() = 0;
    virtual CRefPtr<CReferenced> CreateVertexShader() = 0;
    // Clears the current target: 0x1 colour, 0x2 depth, 0x4 stencil.
    virtual void gClear(int32_t nFlags) = 0;
    // Logs the driver and finds the video memory; false where the driver has nothing to tell.
    virtual bool LogDriverInfo() { return false; }
    // Makes the target current; the base only remembers it.
    virtual void SetRenderTarget(CRefPtr<CRenderTarget> pTarget);
    // The current target.
    virtual CRefPtr<CRenderTarget> GetRenderTarget() const;
    // The target of the back buffer.
    virtual CRefPtr<CRenderTarget> GetDefaultRenderTarget() const = 0;
    // Binds a video texture; the base throws.
    virtual void gSetTexture(int32_t nStage, CHardwareVideoTexture* pTexture);
    // Binds the texture of a render target.
    virtual void gSetTexture(int32_t nStage, CRenderTarget* pTarget) = 0;
    // Binds a texture; null unbinds.
    virtual void gSetTexture(int32_t nStage, CHardwareTexture* pTexture) = 0;
    // Addressing of a stage's u and v coordinates.
    virtual void gSetTextureAddress(int32_t nStage, int32_t nU, int32_t nV) = 0;
    // The device cull mode.
    virtual void gSetCullMode(int32_t nMode) = 0;
    // 1 clockwise, 2 counter-clockwise front faces.
    virtual void gSetFrontFace(int32_t /*nWinding*/) {}
    // The depth comparison.
    virtual void gSetDepthFunc(int32_t nCompare) = 0;
    // Which colour channels are written.
    virtual void gSetColorWriteMask(bool bRed, bool bGreen, bool bBlue, bool bAlpha) = 0;
    // The alpha test's comparison and reference (0..1); switch 10 enables it.
    virtual void gSetAlphaTest(int32_t nCompare, float fReference) = 0;
    // The stencil write mask.
    virtual void gSetStencilWriteMask(uint32_t nMask) = 0;
    // The stencil operations on fail, depth fail and pass.
    virtual void gSetStencilOp(int32_t nFail, int32_t nDepthFail, int32_t nPass) = 0;
    // The stencil comparison, reference and mask.
    virtual void gSetStencilFunc(int32_t nCompare, int32_t nReference, uint32_t nMask) = 0;
    // A stage's texture-coordinate transform; the identity switches it off.
    virtual void gSetTextureMatrix(int32_t nStage, const Geometry::CMatrix& matrix) = 0;
    // One combiner of a stage (channel 1 colour, else alpha).
    virtual void gSetTextureStage(int32_t nStage, int32_t nOperation, int32_t nChannel, int32_t nSource1,
                                  const float* pConstant1, int32_t nSource2, const float* pConstant2) = 0;

    // Binds the texture's hardware texture to stage 0, or unbinds it for none.
    void BindTexture(const CTexture* pTexture);
    // Makes the viewport's alpha opaque without touching its colour: one quad over the viewport, drawn over the
    // whole target, with source-alpha-and-one blending.
    void ClearViewport() override;
    // The black bars around a viewport smaller than the target, when the letterbox flags ask for them.
    void DrawLetterboxBars();
    // Quads of a buffer the caller built itself.
    void DrawQuads(CRefPtr<CVertexBuffer> pBuffer, int32_t nFirstQuad, int32_t nQuads);
    CQuadBatch& GetQuadBatch() { return m_quadBatch; }
    // The plain instance (no sprite, no texture) that bars and fill pieces are drawn with.
    CSpriteInstance& GetPlainInstance();
    // Debug colouring of opaque items, and of items whose sprite is scaled.
    bool m_bHighlightOpaque = false;
    bool m_bHighlightScaled = false;
    // Vertex colours keep the items' byte order (red low); clear: red and blue are swapped.
    bool m_bVertexColorRGBA = true;
    // Frees the line batch's vertex copy and buffer.
    void ReleaseLineBatch() { m_lineBatch.Release(); }
    CLineBatch& GetLineBatch() { return m_lineBatch; }
    // Where ProcessMessages takes its messages; null for the platform queue. Not owned.
    void SetMessageSource(IWindowMessageSource* pSource) { m_pMessageSource = pSource; }
    const Geometry::CMatrix& GetViewMatrix() const { return m_viewMatrix; }
    const Geometry::CMatrix& GetWorldMatrix() const { return m_worldMatrix; }

    // Render state for 2D drawing: drawing code writes the requested values, ApplyRenderState pushes them at the
    // next draw. -1 means unknown (applied) or not wanted (requested).
    static constexpr int32_t SWITCH_COUNT = 13;
    int32_t m_appliedSwitch[SWITCH_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_appliedBlend[2] = {-1, -1};
    int32_t m_appliedFilter[3] = {-1, -1, -1};
    int32_t m_requestedSwitch[SWITCH_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_requestedBlend[2] = {-1, -1};
    int32_t m_requestedFilter[3] = {-1, -1, -1};
    // MapToScreen answers the logical screen itself while set.
    bool m_bMapFullTarget = true;
    // Letterbox bars are drawn at the end of a frame while set.
    bool m_bLetterbox = true;
    // Quads wholly outside the visible area are dropped while set.
    bool m_bCullOffscreen = true;
    // The formats the device offers for textures and for video textures, filled by the driver.
    std::vector<CPixelFormat> m_textureFormats;
    std::vector<CPixelFormat> m_videoTextureFormats;

    CApplication* GetApplication() const { return m_pApp; }
    CInput* GetInput() const { return m_pInput; }
    const Platform::CSdlWindow& GetWindow() const { return m_window; }
    int32_t GetCullMode() const { return m_nCullMode; }
    float GetClearColor(int nIndex) const { return m_clearColor[nIndex & 3]; }
    // The colour gClear fills the colour target with (components in 0..1).
    void SetClearColor(float r, float g, float b, float a);
    // The one pair of buffers every place mesh is drawn from and their capacities (0 while there is none).
    int32_t GetMeshVertexCapacity() const { return m_nMeshVertices; }
    int32_t GetMeshIndexCapacity() const { return m_nMeshIndices; }
    CVertexBuffer* GetMeshVertexBuffer() const { return m_pMeshVertexBuffer.Get(); }
    CIndexBuffer* GetMeshIndexBuffer() const { return m_pMeshIndexBuffer.Get(); }

    // Window procedure, key forwarding and cursors (GraphicsWindow.cpp).
    // The common window procedure with its result: 0 or 1 where a message is answered, else 0 as the default
    // handling answers.
    int64_t HandleWindowMessage(const Platform::SWindowMessage& message);
    // Called when the window is activated or deactivated; nothing here.
    virtual void OnActivateWindow(bool /*bActive*/) {}
    // Called with the pointer's client position on every pointer move; nothing here.
    virtual void OnPointerMove(int32_t /*x*/, int32_t /*y*/) {}
    // Shows (counter up to 0 or more, then the cursor of the id, or the arrow) or hides (counter below 0) the
    // system cursor; bWasShown is not used.
    virtual void ShowCursor(bool bShow, bool bWasShown, int32_t nCursorId, bool bUseCursorId);
    // The cursor the game wants inside the window (15: none); the cursor is re-evaluated at once.
    virtual void SetCursorMode(int32_t nCursorId);
    int32_t GetCursorMode() const { return m_nCursorMode; }
    // The id last shown, -1 before the first.
    int32_t GetCursorInEffect() const { return m_nCursorInEffect; }
    // The cursor of an id: a custom one registered under it, else the standard cursor of the id.
    void* GetCursorById(int32_t nCursorId) const;
    // The standard cursor's resource id for a cursor id (the arrow for ids without one).
    int32_t GetStandardCursorResource(int32_t nCursorId) const;
    // Registers a custom cursor made from an R8G8B8A8 bitmap no larger than the system's cursor size; false when
    // the bitmap does not fit, has no pixels or the system cannot make the cursor.
    bool CreateCursorFromBitmap(CRefPtr<CBitmap> pBitmap, int32_t nCursorId, const Geometry::CPoint& hotSpot);
    // Registers the current frame of a sprite instance as a custom cursor; false while sprites cannot render their
    // frames into bitmaps.
    bool AddCursor(CSpriteInstance* pInstance, int32_t nCursorId, const Geometry::CPoint& hotSpot);

    // Sprite files, their loader tasks and sprite fonts (GraphicsSprites.cpp).
    // The cache of open sprite files, made on first use.
    CRefPtr<class CSprFileManager> GetSprFileManager();
    // The loader tasks that never have jobs, and those of place files (empty until the place module gives its
    // factory).
    class CLoaderTaskSource* GetEmptyLoaderTasks();
    class CLoaderTaskSource* GetPlaceLoaderTasks();
    // The manager of place files, made on first use by the maker the place module registers (null without one).
    // The place module is above graphics, so the graphics object holds it as a plain counted object.
    using PlaceManagerMaker = CReferenced* (*)(CGraphics& graphics);
    static void SetPlaceManagerMaker(PlaceManagerMaker maker);
    CRefPtr<CReferenced> GetPlaceManager();
    // The manager of map files, made on first use by the maker the place module registers (null without one).
    static void SetMapManagerMaker(PlaceManagerMaker maker);
    CRefPtr<CReferenced> GetMapFileManager();
    // A font over the sprite the record names in the file; throws when the sprite is missing or does not fit the
    // record. Made for CLocaleManager::CFontInfo: a template only so that this header needs no locale manager.
    template <class TFontInfo>
    CRefPtr<class CFont> CreateFont(const TFontInfo& info, const CRefPtr<class CSprFile>& pSprFile);
    // Gives back the sprite files and the loader-task sources; must run before the texture manager goes.
    void ReleaseSpriteFiles();
    // Generated fonts (GraphicsFonts.cpp): the characters of a face at a size in points as a font whose glyphs are
    // the frames of a new sprite file named by the font id, which joins the caller's file list. The face comes from
    // the font data when given (kept by the caller), else from the installed font of the face name. Failures throw
    // and leave no font.
    CRefPtr<class CFont> GenerateFont(class CSprFileHolder& files, const CWString& faceName, const void* pFontData,
                                      size_t nFontDataSize, float fPointSize, const CWString& characters,
                                      const CString& fontId);
    CRefPtr<class CFont> GenerateFont(class CSprFileHolder& files, const CWString& faceName, float fPointSize,
                                      const CWString& characters, const CString& fontId);

    // Text drawing.
    // A debugging aid the application may toggle: every text is drawn as its font's id.
    bool m_bShowFontNames = false;

protected:
    // Makes the window for the request; the plain or OpenGL kind the driver needs.
    virtual bool CreateWindowFor(const CString& title, const CVideoMode& mode);
    // Makes the device once the window exists; false when the driver cannot run here.
    virtual bool CreateDevice(const CVideoMode& mode) = 0;
    // Releases the device (the window still exists).
    virtual void ReleaseDevice() = 0;
    // Resizes the device for a new mode; false when it cannot.
    virtual bool ResetDevice(const CVideoMode& mode) = 0;
    // The kind of window the device draws into.
    virtual Platform::CSdlWindow::EKind GetWindowKind() const = 0;
    // The scan code of a virtual key by the application's key table; -1 for none.
    int32_t TranslateKey(int32_t nVirtualKey) const;
    // A driver's own messages come first; the common procedure handles the rest.
    virtual void DriverWindowProc(const Platform::SWindowMessage& message) { WindowProc(message); }

    CInput* m_pInput;
    CApplication* m_pApp;
    Platform::CSdlWindow m_window;
    int32_t m_nCullMode = 0;
    float m_ortho[4] = {};
    float m_clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Set while the pointer is outside the window.
    bool m_bMouseOutside = true;
    // Keys held through Alt+Enter: their events stay unreported until released.
    std::set<int32_t> m_swallowedKeys;
    // The game clock when a window move began, and which sound groups the move paused.
    int64_t m_nSizeMoveStart = 0;
    bool m_bSizeMovePaused[2] = {false, false};
    bool m_bQuadBatch = false;
    int32_t m_nLineBatchVertices = 0;
    CRefPtr<CVertexBuffer> m_pMeshVertexBuffer;
    CRefPtr<CIndexBuffer> m_pMeshIndexBuffer;
    int32_t m_nMeshVertices = 0;
    int32_t m_nMeshVertexSize = 0;
    int32_t m_nMeshIndices = 0;
    float m_fGlobalAlpha = 1.0f;
    Geometry::CMatrix23 m_viewTransform;
    Geometry::CMatrix23 m_inverseViewTransform;
    bool m_bViewIdentity = true;
    bool m_bViewAxisAligned = true;
    bool m_bHasDisplay = false;
    CDisplayMode m_desktop;
    std::vector<CDisplayMode> m_displayModes;
    Geometry::CMatrix m_viewMatrix;
    Geometry::CMatrix m_worldMatrix;
    CRefPtr<CRenderTarget> m_pRenderTarget;
    CLineBatch m_lineBatch;
    CQuadBatch m_quadBatch{this};
    std::unique_ptr<CSpriteInstance> m_pPlainInstance;
    IWindowMessageSource* m_pMessageSource = nullptr;

    // Window and cursor state.
    // Custom cursors by id (handles of the cursor system; replaced ones are not destroyed).
    std::vector<std::pair<int32_t, void*>> m_cursors;
    int32_t m_nCursorInEffect = -1;
    int32_t m_nCursorMode = 1;
    // The standard cursor of id 12.
    int32_t m_nHandCursorResource = 32649;

    // Sprite-file and font state.
    // Counted references held by hand (released by ReleaseSpriteFiles), so this header needs none of their classes.
    CSprFileManager* m_pSprFileManager = nullptr;
    CLoaderTaskSource* m_pEmptyLoaderTasks = nullptr;
    CLoaderTaskSource* m_pPlaceLoaderTasks = nullptr;
    CReferenced* m_pPlaceManager = nullptr;
    CReferenced* m_pMapManager = nullptr;

private:
    // Declared before the texture manager: the manager's textures unregister from it when the manager goes.
    CDeviceObjectManager m_deviceObjects;
    CRefPtr<CTextureManager> m_pTextureManager;
    IDeviceRestoreHost* m_pRestoreHost = nullptr;
};

}  // namespace Engine::Graphics
