/*
 * Drives the parts of the renderer that need no particular device: opening the window, pumping its
 * messages, fitting and changing video modes, tracking render state and drawing letterbox bars.
 * Device work goes out through virtual calls such as CreateDevice, ResetDevice and the g-prefixed
 * functions, which a driver supplies. Drawing code writes requested state, and the next
 * gDrawPrimitive pushes what differs from the applied copy, so a restored device needs that copy
 * reset first. The current mode, m_videoMode, is shared by coordinate mapping, texture choices and
 * full-target drawing, which rewrites its viewport for the time of a draw.
 */
#include "engine/graphics/Graphics.h"

#include "engine/app/Application.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/DeviceObject.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/graphics/sprites/SpriteInstance.h"

#include <algorithm>
#include <utility>

namespace Engine::Graphics {

// The function-local static is made on the first call and lives to the end of the program, so the
// node's address can serve as the identity of the class.
ClassTypeNode* CGraphics::GetStaticType() {
    static ClassTypeNode s_node;
    return &s_node;
}

// Without an input record there is no application either, which is why the methods here test
// m_pApp and m_pInput before use. The texture manager's callback makes a virtual call when it runs
// and so reaches the driver's CreateHardwareTexture; it must not run while this base is still
// being constructed.
CGraphics::CGraphics(CInput* pInput)
    : m_pInput(pInput), m_pApp(pInput ? pInput->GetOwner() : nullptr),
      m_pTextureManager(
          new CTextureManager(this, [this](const CHardwareTextureDesc& d) { return CreateHardwareTexture(d); })) {}

// The batches' buffers go before the registry reports what is left over.
CGraphics::~CGraphics() {
    // The sprite files hold textures of the texture manager, which goes with this object.
    ReleaseSpriteFiles();
    // Members are destroyed in reverse order of declaration, and the device object registry is
    // declared after the batches, the render target and the plain instance. Left to the automatic
    // order, these would go after the registry, so they are let go by hand.
    m_quadBatch.ReleaseVertexBuffer();
    m_quadBatch.Free();
    m_lineBatch.Release();
    m_pRenderTarget = nullptr;
    m_pPlainInstance.reset();
}

bool CGraphics::CreateWindowFor(const CString& title, const CVideoMode& mode) {
    return m_window.Create(title.CStr(), mode.m_nWidth, mode.m_nHeight, mode.m_bFullscreen, GetWindowKind());
}

// The window comes first, since the input record needs its handle and the device draws into it.
// The mode is then fitted and stored before CreateDevice sees it. False means that the window, the
// application or the device refused.
bool CGraphics::Create(const CString& title, const CVideoMode& request) {
    m_bQuit = false;
    if (!CreateWindowFor(title, request))
        return false;
    if (m_pInput)
        m_pInput->SetWindow(m_window.GetHandle());
    m_window.SetTitle(title.CStr());
    if (m_pApp && !m_pApp->OnGraphicsCreate())
        return false;
    UpdateCursor();

    // The application read the desktop and its modes at start-up; a driver given no display of its own fits its
    // modes to those (an unknown desktop leaves the fitting to the application alone).
    if (m_pApp && !m_bHasDisplay) {
        // A call to SetDisplay before Create keeps this step from replacing the display given
        // there with the application's.
        const CDisplayMode& desktop = m_pApp->GetDesktopMode();
        if (desktop.m_nWidth > 0 && desktop.m_nHeight > 0)
            SetDisplay(desktop, m_pApp->GetDisplayModes());
    }
    CVideoMode mode = request;
    AdjustVideoMode(mode);
    m_videoMode = mode;
    // The window was made from the request, before the fitting, so a windowed mode takes on the
    // fitted screen size here, ahead of the window being shown.
    if (m_window.IsCreated() && !mode.m_bFullscreen && mode.m_nScreenWidth > 0 && mode.m_nScreenHeight > 0)
        m_window.SetMode(mode.m_nScreenWidth, mode.m_nScreenHeight, false);
    m_window.Show();
    // A window shown for the first time is the active one, whether or not a window manager says so.
    if (m_window.IsCreated())
        Platform::PostWindowMessage({Platform::WM_ACTIVATE, 1, 0});
    return CreateDevice(m_videoMode);
}

CRefPtr<CHardwareTexture> CGraphics::CreateHardwareTexture(const CHardwareTextureDesc& /*desc*/) {
    return nullptr;
}

void CGraphics::InvalidateDeviceObjects(bool bLost) {
    m_deviceObjects.InvalidateAll(bLost);
}

// The order matters: with the applied state forgotten first, draws made during or after the
// restore push their state again instead of relying on values the device no longer holds.
void CGraphics::RestoreDeviceObjects() {
    ResetAppliedRenderState();
    RestoreResources();
}

namespace {

// Without an application side there is no particle system, no loading run and no reload hook: both passes come
// back at once.
class CNoRestoreHost : public IDeviceRestoreHost {
public:
    // These answers are the neutral ones: no loading run to wait for and no current state to
    // reload.
    void RestoreParticleObjects() override {}
    bool IsInLoadingRun() const override { return false; }
    void SetRestorePending() override {}
    bool HasCurrentState() const override { return false; }
    void OnDeviceRestored() override {}
};

}  // namespace

void CGraphics::RestoreResources() {
    if (m_pRestoreHost) {
        RestoreDeviceObjectsInOrder(m_deviceObjects, *m_pRestoreHost);
        return;
    }
    CNoRestoreHost host;
    RestoreDeviceObjectsInOrder(m_deviceObjects, host);
}

// Takes things down from the outside in: the application hears of it while the device and window
// still exist, the device goes before the window it draws into, and the input record drops the
// handle last.
void CGraphics::Destroy() {
    if (m_pApp)
        m_pApp->OnGraphicsDestroy();
    ReleaseDevice();
    ReleaseBatches();
    m_window.Destroy();
    if (m_pInput)
        m_pInput->SetWindow(nullptr);
}

namespace {

class CPlatformMessageSource : public IWindowMessageSource {
public:
    bool Take(Platform::SWindowMessage& message, bool bWait) override {
        return Platform::PeekWindowMessage(message, bWait);
    }
};

}  // namespace

// Handles messages until the source is empty, then runs the application's tasks once and returns
// false. True means quitting, either by WM_QUIT or because a handler set m_bQuit; once that flag
// is set, later calls leave the queue alone and only run the tasks.
bool CGraphics::ProcessMessages(bool bWait, int32_t nValue) {
    auto idle = [&] {
        if (m_pApp)
            m_pApp->RunTasks(bWait, nValue);
    };
    if (m_bQuit) {
        idle();
        return true;
    }
    CPlatformMessageSource platformSource;
    IWindowMessageSource& source = m_pMessageSource ? *m_pMessageSource : platformSource;
    Platform::SWindowMessage message;
    for (;;) {
        // An application that is neither active nor just suspended has nothing to do until a message comes.
        const bool bBlock = bWait && m_pApp && !m_pApp->IsActive() && !m_pApp->IsJustSuspended();
        if (!source.Take(message, bBlock)) {
            idle();
            return false;
        }
        if (message.msg == Platform::WM_QUIT)
            return true;
        DriverWindowProc(message);
        if (m_bQuit)
            return true;
    }
}

void CGraphics::ScreenToLogical(int32_t x, int32_t y, int32_t& lx, int32_t& ly) const {
    MapScreenToLogical(m_videoMode, m_nOrientation, x, y, lx, ly);
}

void CGraphics::LogicalToScreen(int32_t x, int32_t y, int32_t& sx, int32_t& sy) const {
    MapLogicalToScreen(m_videoMode, m_nOrientation, x, y, sx, sy);
}

// Falls back on the stored mode when there is no window. A screen size of 0 or less counts as not
// set, and each dimension then falls back to the logical size by itself.
void CGraphics::GetClientSize(int32_t& width, int32_t& height) const {
    if (m_window.IsCreated()) {
        int w = 0, h = 0;
        m_window.GetClientSize(w, h);
        width = w;
        height = h;
        return;
    }
    width = m_videoMode.m_nScreenWidth > 0 ? m_videoMode.m_nScreenWidth : m_videoMode.m_nWidth;
    height = m_videoMode.m_nScreenHeight > 0 ? m_videoMode.m_nScreenHeight : m_videoMode.m_nHeight;
}

// Until a display is known the application's hook has the last word. With one, the hook is passed
// on, so that FitVideoModeToDisplay runs it as a step of its own fitting.
void CGraphics::AdjustVideoMode(CVideoMode& mode) {
    auto hook = [this](CVideoMode& m) {
        if (m_pApp)
            m_pApp->FitVideoMode(m);
    };
    if (!m_bHasDisplay) {
        hook(mode);
        return;
    }
    FitVideoModeToDisplay(mode, m_desktop, m_displayModes, hook);
}

// Setting the flag switches AdjustVideoMode from the application-only path to the full fitting.
void CGraphics::SetDisplay(const CDisplayMode& desktop, const std::vector<CDisplayMode>& modes) {
    m_desktop = desktop;
    m_displayModes = modes;
    m_bHasDisplay = true;
}

CWindowPlacement CGraphics::GetWindowPlacement(const CVideoMode& mode) const {
    return ComputeWindowPlacement(mode, m_desktop, m_nOrientation);
}

void CGraphics::SetGlobalAlpha(float fAlpha) {
    m_fGlobalAlpha = fAlpha < 0.0f ? 0.0f : (fAlpha > 1.0f ? 1.0f : fAlpha);
}

void CGraphics::SetClearColor(float r, float g, float b, float a) {
    m_clearColor[0] = r;
    m_clearColor[1] = g;
    m_clearColor[2] = b;
    m_clearColor[3] = a;
}

// Keeps the inverse and both flags in step with the transform, so the view transform should be
// changed only through here.
void CGraphics::SetTransform(const Geometry::CMatrix23& transform) {
    m_viewTransform = transform;
    m_inverseViewTransform = Geometry::CMatrix23::Invert(transform);
    m_bViewIdentity = transform.IsIdentity();
    // Exact tests: a scale by 2 is aligned though not the identity, while a mirror (a = -1) or a
    // rotation that leaves a tiny rounding rest in b or c is not.
    m_bViewAxisAligned = transform.b == 0.0f && transform.c == 0.0f && transform.a > 0.0f && transform.d > 0.0f;
}

void CGraphics::SetFullViewport(int32_t nWidth, int32_t nHeight) {
    // A quarter turn maps (w, h) to (h, -w); only the sizes matter, so odd turns swap them.
    if (m_nOrientation & 1)
        std::swap(nWidth, nHeight);
    // With orientation 1 a 640 x 480 target gives a viewport of 480 x 640. Negative sizes lose
    // their sign here, since the device call takes plain extents.
    gSetViewport(0, 0, nWidth < 0 ? -nWidth : nWidth, nHeight < 0 ? -nHeight : nHeight);
}

void CGraphics::ApplyRenderState() {
    // A switch nobody has requested is -1 on both sides and is therefore not sent. That also
    // covers entries 0 and 5, which name no switch, as long as they are left alone.
    for (int32_t i = 0; i < SWITCH_COUNT; ++i) {
        if (m_requestedSwitch[i] != m_appliedSwitch[i]) {
            gSwitch(i, m_requestedSwitch[i] != 0);
            m_appliedSwitch[i] = m_requestedSwitch[i];
        }
    }
    if (m_requestedBlend[0] != m_appliedBlend[0] || m_requestedBlend[1] != m_appliedBlend[1]) {
        // Each bit marks a factor that already matches. Requested (5, 6) over applied (5, 2) gives
        // keep = 1, so the driver changes only the destination factor; after a reset both differ
        // and keep is 0.
        const int32_t keep =
            (m_requestedBlend[0] == m_appliedBlend[0] ? 1 : 0) | (m_requestedBlend[1] == m_appliedBlend[1] ? 2 : 0);
        gSetBlendFunc(m_requestedBlend[0], m_requestedBlend[1], keep);
        m_appliedBlend[0] = m_requestedBlend[0];
        m_appliedBlend[1] = m_requestedBlend[1];
    }
    // The same scheme with three bits, for stage 0 only: requested (2, 2, 1) over applied (2, 1,
    // 1) gives 1 | 4 = 5 and changes just the magnification filter. A mask of 7 means nothing
    // differs, and the call is skipped.
    int32_t keep = 0;
    for (int32_t i = 0; i < 3; ++i)
        if (m_requestedFilter[i] == m_appliedFilter[i])
            keep |= 1 << i;
    if (keep != 7)
        gSetTextureFilter(0, m_requestedFilter[0], m_requestedFilter[1], m_requestedFilter[2], keep);
    for (int32_t i = 0; i < 3; ++i)
        m_appliedFilter[i] = m_requestedFilter[i];
}

// No real state value is -1, so each value requested since start-up differs from the applied one
// afterwards. The requested values stay as they are, and drawing code need not set them again.
void CGraphics::ResetAppliedRenderState() {
    for (int32_t& v : m_appliedSwitch)
        v = -1;
    m_appliedBlend[0] = m_appliedBlend[1] = -1;
    m_appliedFilter[0] = m_appliedFilter[1] = m_appliedFilter[2] = -1;
}

// The inverse is passed only for a view that is not the identity; null stands for no view
// transform.
CFloatRect CGraphics::MapToScreen() const {
    return ComputeMapToScreen(m_videoMode, m_bMapFullTarget, m_bViewIdentity ? nullptr : &m_inverseViewTransform);
}

// Two opposite corners are enough, because the orientation turns the rectangle by quarter turns at
// most. A turn can swap which corner is the smaller, so the mapped points are sorted: (300, 50)
// and (100, 200) become left 100, top 50, size 200 x 150.
void CGraphics::SetClipRect(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight) {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    LogicalToScreen(x, y, x0, y0);
    LogicalToScreen(x + nWidth, y + nHeight, x1, y1);
    const int32_t left = x0 < x1 ? x0 : x1;
    const int32_t top = y0 < y1 ? y0 : y1;
    gSetScissorRect(left, top, (x0 < x1 ? x1 : x0) - left, (y0 < y1 ? y1 : y0) - top);
}

// An empty list throws here, so callers may use the returned index on m_textureFormats without a
// check of their own.
int32_t CGraphics::ChooseTextureFormat(const CPixelFormat& wanted, int32_t nColorBits, int32_t nAlphaBits) const {
    if (m_textureFormats.empty())
        throw CException("CGraphics::ChooseTextureFormat(...) : FAILED : No available texture formats were found");
    return ChooseTextureFormatIndex(m_textureFormats, wanted, nColorBits, nAlphaBits);
}

const CPixelFormat& CGraphics::GetTextureFormat(int32_t nIndex) const {
    // The sign is tested before the cast, which would turn -1 into a huge unsigned index.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_textureFormats.size())
        throw CException("CGraphics::GetTextureFormat(%d) : FAILED : No such texture format", nIndex);
    return m_textureFormats[static_cast<size_t>(nIndex)];
}

CRefPtr<CRenderTarget> CGraphics::CreateRenderTarget(int32_t /*nWidth*/, int32_t /*nHeight*/,
                                                     const CPixelFormat& /*format*/) {
    throw CException("CGraphics::CreateRenderTarget(...) : FAILED : Not implemented");
}

CRefPtr<CRenderTarget> CGraphics::CreateOffscreenTarget() {
    const int32_t nIndex = ChooseTextureFormat(CPixelFormat::G8B8A8R8, GetTextureColorBits(), 8);
    return CreateRenderTarget(256, 256, m_textureFormats[static_cast<size_t>(nIndex)]);
}

// Turns the exception for an empty format list into null by testing the list beforehand. An
// exception from the driver's CreateRenderTarget still reaches the caller.
CRefPtr<CReferenced> CGraphics::CreateSharedRenderTarget() {
    if (m_textureFormats.empty())
        return nullptr;
    return CreateOffscreenTarget();
}

void CGraphics::LogTextureFormats() const {
    LogFormatTable("AvailableTextureFormats", m_textureFormats);
    LogFormatTable("AvailableVideoTextureFormats", m_videoTextureFormats);
}

// Either the whole change takes effect or the previous mode is set again. The fitting works on a
// copy, so an exception from AdjustVideoMode leaves the window, the device and m_videoMode as they
// were.
bool CGraphics::ChangeVideoMode(const CVideoMode& request) {
    const CVideoMode previous = m_videoMode;
    CVideoMode mode = request;
    AdjustVideoMode(mode);
    const int32_t w = mode.m_nScreenWidth > 0 ? mode.m_nScreenWidth : mode.m_nWidth;
    const int32_t h = mode.m_nScreenHeight > 0 ? mode.m_nScreenHeight : mode.m_nHeight;
    // The window is resized before the device, and the device is not touched if the window
    // refuses. With no window the device alone decides. m_videoMode changes only after both
    // succeed.
    if ((!m_window.IsCreated() || m_window.SetMode(w, h, mode.m_bFullscreen)) && ResetDevice(mode)) {
        m_videoMode = mode;
        UpdateCursor();
        return true;
    }
    // The way back repeats the same two steps with the old values. Their results are not looked
    // at: the caller gets false in either case.
    const int32_t pw = previous.m_nScreenWidth > 0 ? previous.m_nScreenWidth : previous.m_nWidth;
    const int32_t ph = previous.m_nScreenHeight > 0 ? previous.m_nScreenHeight : previous.m_nHeight;
    if (m_window.IsCreated())
        m_window.SetMode(pw, ph, previous.m_bFullscreen);
    ResetDevice(previous);
    m_videoMode = previous;
    return false;
}

void CGraphics::SetOrtho2D(int32_t nWidth, int32_t nHeight, float fNear, float fFar) {
    m_ortho[0] = static_cast<float>(nWidth);
    m_ortho[1] = static_cast<float>(nHeight);
    m_ortho[2] = fNear;
    m_ortho[3] = fFar;
}

// Each element is written, so the zero matrix does not depend on what a new CMatrix44 holds.
Geometry::CMatrix44 CGraphics::GetProjectionMatrix() const {
    Geometry::CMatrix44 zero;
    for (auto& row : zero.m)
        for (float& v : row)
            v = 0.0f;
    return zero;
}

// Pure virtual in the class but given a body: a driver has to override it and can call this one to
// push the pending state before its own draw.
void CGraphics::gDrawPrimitive(CDrawPrimitive /*draw*/) { ApplyRenderState(); }

CRefPtr<CVertexBuffer> CGraphics::CreateVertexBuffer(int32_t /*nVertices*/, int32_t /*nVertexSize*/,
                                                     int32_t /*nFormat*/, bool /*bDynamic*/) {
    throw CException("CGraphics::CreateVertexBuffer(...) : FAILED : Not implemented");
}

CRefPtr<CIndexBuffer> CGraphics::CreateIndexBuffer(int32_t /*nIndexSize*/, int32_t /*nIndices*/, bool /*bDynamic*/) {
    throw CException("CGraphics::CreateIndexBuffer(...) : FAILED : Not implemented");
}

CRefPtr<CHardwareVideoTexture> CGraphics::CreateHardwareVideoTexture(CRefPtr<CReferenced> /*pFormat*/,
                                                                     int32_t /*nWidth*/, int32_t /*nHeight*/) {
    throw CException("CGraphics::CreateHardwareVideoTexture(...) : NOT IMPLEMENTED");
}

CRefPtr<CReferenced> CGraphics::CreatePixelShader() {
    throw CException("CGraphics::CreatePixelShader(...) : FAILED : NOT IMPLEMENTED");
}

CRefPtr<CReferenced> CGraphics::CreateVertexShader() {
    throw CException("CGraphics::CreateVertexShader(...) : FAILED : NOT IMPLEMENTED");
}

void CGraphics::SetRenderTarget(CRefPtr<CRenderTarget> pTarget) { m_pRenderTarget = pTarget; }

CRefPtr<CRenderTarget> CGraphics::GetRenderTarget() const { return m_pRenderTarget; }

void CGraphics::gSetTexture(int32_t /*nStage*/, CHardwareVideoTexture* /*pTexture*/) {
    throw CException("CGraphics::gSetTexture(...) : FAILED : Not implemented for video texture");
}

void CGraphics::BindTexture(const CTexture* pTexture) {
    // gSetTexture is overloaded on three pointer types. The typed null keeps the unbinding case on
    // the CHardwareTexture overload, as a video texture would throw in the base.
    gSetTexture(0, pTexture ? pTexture->GetHardwareTexture() : static_cast<CHardwareTexture*>(nullptr));
}

// Made on first use and then shared by every caller, so a lasting change to it would show in the
// bars and the viewport fill alike. The reference holds until the graphics object is destroyed.
CSpriteInstance& CGraphics::GetPlainInstance() {
    if (!m_pPlainInstance)
        m_pPlainInstance = std::make_unique<CSpriteInstance>(nullptr, nullptr, this);
    return *m_pPlainInstance;
}

// Goes straight to gDrawPrimitive and leaves the quad batch alone, so items waiting there are not
// drawn by this call. With no index buffer set, the quads are drawn unindexed.
void CGraphics::DrawQuads(CRefPtr<CVertexBuffer> pBuffer, int32_t nFirstQuad, int32_t nQuads) {
    CDrawPrimitive draw;
    draw.m_nType = PRIMITIVE_QUADS;
    draw.m_pVertexBuffer = pBuffer;
    draw.m_nFirst = nFirstQuad;
    draw.m_nCount = nQuads;
    gDrawPrimitive(draw);
}

namespace {

// Full-target drawing: the whole target as viewport and projection, no view transform and no culling, for the
// time of one draw; everything comes back afterwards.
class CFullTargetScope {
public:
    // The initialisers save the old mode, projection, view and cull flag before the body
    // overwrites them. The changes go into the live m_videoMode, so code that needs the real
    // viewport has to read it before making a scope.
    explicit CFullTargetScope(CGraphics& graphics)
        : m_graphics(graphics), m_mode(graphics.m_videoMode), m_projection(graphics.GetProjectionMatrix()),
          m_view(graphics.GetTransform()), m_bCull(graphics.m_bCullOffscreen) {
        CVideoMode& mode = graphics.m_videoMode;
        mode.m_nViewportLeft = 0;
        mode.m_nViewportTop = 0;
        mode.m_nViewportRight = mode.m_nScreenWidth;
        mode.m_nViewportBottom = mode.m_nScreenHeight;
        graphics.SetOrtho2D(mode.m_nScreenWidth, mode.m_nScreenHeight, -1.0f, 1.0f);
        graphics.SetTransform(Geometry::CMatrix23::Identity());
        graphics.m_bCullOffscreen = false;
    }
    // Only the four viewport edges are copied back, not the whole mode. Queued items must be
    // flushed before this runs, or they would be drawn under the restored projection and view.
    ~CFullTargetScope() {
        m_graphics.SetProjectionMatrix(m_projection);
        m_graphics.SetTransform(m_view);
        m_graphics.m_bCullOffscreen = m_bCull;
        CVideoMode& mode = m_graphics.m_videoMode;
        mode.m_nViewportLeft = m_mode.m_nViewportLeft;
        mode.m_nViewportTop = m_mode.m_nViewportTop;
        mode.m_nViewportRight = m_mode.m_nViewportRight;
        mode.m_nViewportBottom = m_mode.m_nViewportBottom;
    }

private:
    CGraphics& m_graphics;
    const CVideoMode m_mode;
    const Geometry::CMatrix44 m_projection;
    const Geometry::CMatrix23 m_view;
    const bool m_bCull;
};

}  // namespace

void CGraphics::ClearViewport() {
    const CVideoMode& mode = m_videoMode;
    // Copied out ahead of the scope: mode refers to the live m_videoMode, whose viewport the scope
    // widens to the full target.
    const float left = static_cast<float>(mode.m_nViewportLeft), top = static_cast<float>(mode.m_nViewportTop);
    const float width = static_cast<float>(mode.m_nViewportRight - mode.m_nViewportLeft);
    const float height = static_cast<float>(mode.m_nViewportBottom - mode.m_nViewportTop);
    CFullTargetScope scope(*this);
    CDrawContext context(this);
    // Source alpha and one: the colour stays, the alpha saturates.
    DrawSpriteScaled(context, GetPlainInstance(), left, top, width, height, 0xFF000000u, DRAW_BLEND_ADD_ALPHA);
    context.Flush();
}

void CGraphics::DrawLetterboxBars() {
    const CVideoMode& mode = m_videoMode;
    const int32_t tw = mode.m_nScreenWidth, th = mode.m_nScreenHeight;
    // Copies, not references, for the same reason as in ClearViewport: the scope below overwrites
    // the edges.
    const int32_t l = mode.m_nViewportLeft, t = mode.m_nViewportTop;
    const int32_t r = mode.m_nViewportRight, b = mode.m_nViewportBottom;
    // Nothing to do when the bars are switched off, the mode is not scaled or the viewport already
    // fills the target.
    if (!m_bLetterbox || !mode.m_bScaled || (l == 0 && t == 0 && r == tw && b == th))
        return;
    CFullTargetScope scope(*this);
    CDrawContext context(this);
    CSpriteInstance& plain = GetPlainInstance();
    const auto bar = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
        DrawSpriteScaled(context, plain, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                         static_cast<float>(h), 0xFF000000u, DRAW_OPAQUE);
    };
    // The side bars take the full height and the other two only the span between them, so no
    // corner is covered twice. For a 1280 x 720 target with a viewport from 160 to 1120 and full
    // height, the sides are 160 wide each and the top and bottom bars have height 0.
    bar(0, 0, l, th);
    bar(r, 0, tw - r, th);
    bar(l, 0, r - l, t);
    bar(l, b, r - l, th - b);
    context.Flush();
}

CRefPtr<CReferenced> CGraphics::CreateBitmap() { return CRefPtr<CReferenced>(new CBitmap()); }

void CGraphics::GetBackBufferBitmap(CReferenced* /*pBitmap*/) {
    throw CException("CGraphics::GetBackBufferBitmap(...) : FAILED: Not implemented");
}

// The cast gives null for a null pointer as well as for an object that is no CBitmap; both answer
// false without touching the file.
bool CGraphics::SaveBitmap(CReferenced* pBitmap, const CString& path) {
    const CBitmap* pImage = dynamic_cast<const CBitmap*>(pBitmap);
    return pImage && pImage->SaveBMP(path.CStr());
}

// Both the global alpha and the clear colour keep their new values after the call. For 0xFF0000FF
// the channels come out as red 1, green 0, blue 0 and alpha 1, an opaque red.
void CGraphics::ClearScreen(uint32_t nColour) {
    SetGlobalAlpha(1.0f);
    const auto channel = [nColour](int nShift) { return static_cast<float>((nColour >> nShift) & 0xFFu) / 255.0f; };
    SetClearColor(channel(0), channel(8), channel(16), channel(24));
    gClear(0x1);
}

// Answers null for anything but a CBitmap with pixels. When the size already fits, the result is
// the source itself and not a copy, so writing to one changes the other.
CRefPtr<CReferenced> CGraphics::FitBitmap(CReferenced* pBitmap, int32_t nWidth, int32_t nHeight) {
    CBitmap* pSource = dynamic_cast<CBitmap*>(pBitmap);
    if (pSource == nullptr || pSource->m_pPixels == nullptr)
        return nullptr;
    if (pSource->m_Width == nWidth && pSource->m_Height == nHeight)
        return CRefPtr<CReferenced>(pSource);
    // The temporary returned by CreateResized lives to the end of the statement, which keeps the
    // new bitmap alive until the returned reference has taken its own count.
    return CRefPtr<CReferenced>(pSource->CreateResized(nWidth, nHeight).Get());
}

CRefPtr<CReferenced> CGraphics::CreateSprFileHolder() {
    return CRefPtr<CReferenced>(new CSprFileHolder(GetSprFileManager().Get()));
}

// The buffer is made before Init. If either throws a CException, both are undone and the failure
// is logged, so no half-made batch remains; other exception types pass through.
bool CGraphics::CreateQuadBatch() {
    try {
        m_quadBatch.CreateVertexBuffer();
        m_quadBatch.Init();
    } catch (const CException& e) {
        CLogger::GetInstance().Printf("CGraphics::CreateQuadBatch() : FAILED : %s", e.GetMessage().CStr());
        m_quadBatch.ReleaseVertexBuffer();
        m_quadBatch.Free();
        return false;
    }
    m_bQuadBatch = true;
    return true;
}

bool CGraphics::CreateLineBatch(int32_t nVertices) {
    try {
        m_lineBatch.Init(*this, nVertices);
    } catch (const CException& e) {
        CLogger::GetInstance().Printf("CGraphics::CreateLineBatch(%d) : FAILED : %s", nVertices, e.GetMessage().CStr());
        m_lineBatch.Release();
        return false;
    }
    // The batch's own capacity is recorded, not the requested count.
    m_nLineBatchVertices = m_lineBatch.GetCapacity();
    return true;
}

void CGraphics::ReleaseBatches() {
    m_quadBatch.ReleaseVertexBuffer();
    m_quadBatch.Free();
    m_bQuadBatch = false;
    ReleaseLineBatch();
    m_nLineBatchVertices = 0;
    // The capacities go to zero along with the buffers, so the next EnsureSharedMeshBuffers makes
    // both anew. The remembered vertex size may stay, since a capacity of 0 adds nothing to the
    // new size.
    m_pMeshVertexBuffer = nullptr;
    m_pMeshIndexBuffer = nullptr;
    m_nMeshVertices = 0;
    m_nMeshIndices = 0;
}

// Failures are logged and not passed on, so callers have to check the buffers or capacities before
// drawing. A failed vertex buffer also skips the index part.
void CGraphics::EnsureSharedMeshBuffers(int32_t nVertices, int32_t nVertexSize, int32_t nIndices) {
    // Only ever grown: a buffer too small (or of another vertex size) is replaced by one of the larger size.
    try {
        if (!m_pMeshVertexBuffer || m_nMeshVertices < nVertices || m_nMeshVertexSize != nVertexSize) {
            // The old capacity counts only for the same vertex size. Going from 100 vertices of 24
            // bytes to 60 of 32 makes room for 60; with a missing buffer the old capacity is 0.
            const int32_t nCapacity = std::max(nVertices, m_nMeshVertexSize == nVertexSize ? m_nMeshVertices : 0);
            // The old buffer is let go and its capacity cleared before the new one is made, so the
            // two need not exist at once and an exception leaves an empty pair rather than a stale
            // count.
            m_pMeshVertexBuffer = nullptr;
            m_nMeshVertices = 0;
            m_pMeshVertexBuffer = CreateVertexBuffer(nCapacity, nVertexSize, VERTEX_QUAD, true);
            m_nMeshVertices = nCapacity;
            m_nMeshVertexSize = nVertexSize;
        }
        if (!m_pMeshIndexBuffer || m_nMeshIndices < nIndices) {
            const int32_t nCapacity = std::max(nIndices, m_nMeshIndices);
            m_pMeshIndexBuffer = nullptr;
            m_nMeshIndices = 0;
            m_pMeshIndexBuffer = CreateIndexBuffer(CIndexBuffer::kIndex16, nCapacity, true);
            m_nMeshIndices = nCapacity;
        }
    } catch (const CException& e) {
        CLogger::GetInstance().Printf("CGraphics::EnsureSharedMeshBuffers(%d, %d, %d) : FAILED : %s", nVertices,
                                      nVertexSize, nIndices, e.GetMessage().CStr());
    }
}

}  // namespace Engine::Graphics
