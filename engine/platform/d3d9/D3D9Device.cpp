// The software device and its Direct3D object: states, resources, clearing, scenes and presentation into the
// window. Drawing hands triangles to the rasteriser (D3D9Rasteriser.cpp, its fast path in D3D9RasteriserFast.cpp).

#include "engine/platform/d3d9/D3D9.h"
#include "engine/platform/d3d9/D3D9Rasteriser.h"
#include "engine/platform/d3d9/D3D9TestControls.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

// Hands out the one process-wide control block that steers this device, read afresh at each use so
// a test can change it between calls. Entry points that take scripted results consume one before
// checking most of their arguments, then validate, then act. Creation runs from Direct3DCreate9
// through CreateDevice, which builds the back buffer and default states. Draws and clears then
// write to the current render target, and Present copies the back buffer out. Bindings are plain
// pointers without references, and RemoveResource unhooks them.
SD3D9TestControls& Controls() { return GetD3D9TestControls(); }

// Writes just the diagonal, so the result is an identity matrix only while a default-constructed
// D3DMATRIX starts with zeros elsewhere.
D3DMATRIX Identity()
{
    D3DMATRIX m;
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

bool IsYuvFormat(D3DFORMAT format) { return format == D3DFMT_YV12 || format == D3DFMT_NV12; }

// A format counts as known when four pixels of it have a non-zero row pitch. The creation and
// query checks here therefore follow D3D9RowPitch: a format it gives no pitch is refused by all of
// them.
bool IsKnownFormat(D3DFORMAT format) { return D3D9RowPitch(format, 4) != 0; }

// Rectangles that don't overlap give an inverted result, with left past right or top past bottom,
// not a zeroed one. Clear depends on its loops running zero times for such a rectangle, so a
// caller that computes a width from it must test for this first.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r;
    r.left = std::max(a.left, b.left);
    r.top = std::max(a.top, b.top);
    r.right = std::min(a.right, b.right);
    r.bottom = std::min(a.bottom, b.bottom);
    return r;
}

// Sets right and bottom alone; left and top keep the values RECT starts with, which must be zero
// for the rectangle to cover the surface.
RECT WholeOf(const IDirect3DSurface9* pSurface)
{
    RECT r;
    r.right = static_cast<int32_t>(pSurface->GetWidth());
    r.bottom = static_cast<int32_t>(pSurface->GetHeight());
    return r;
}

// Demands a non-empty rectangle fully within the surface. The signed tests come first for a
// reason: once left is at least 0 and right is greater than left, right is positive and its cast
// to unsigned can't turn a negative number into a huge one. On a 64 by 64 surface, 0..64 passes,
// while 0..65 and 10..10 fail.
bool Inside(const RECT& r, const IDirect3DSurface9* pSurface)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           static_cast<uint32_t>(r.right) <= pSurface->GetWidth() &&
           static_cast<uint32_t>(r.bottom) <= pSurface->GetHeight();
}

}  // namespace

// ---- test controls --------------------------------------------------------------------------------------------

namespace {

// Builds the state a test starts from. Several of these values are enforced by the device as well
// as reported, so changing one alters what calls accept.
SD3D9TestControls MakeDefaultControls()
{
    SD3D9TestControls c;
    c.caps.DeviceType = D3DDEVTYPE_HAL;
    c.caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    // StretchRect tests this bit before it copies from a surface that belongs to a texture.
    c.caps.DevCaps2 = D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES;
    c.caps.RasterCaps = D3DPRASTERCAPS_SCISSORTEST;
    c.caps.SrcBlendCaps = 0x7FF;
    c.caps.DestBlendCaps = 0x7FF;
    c.caps.TextureCaps = D3DPTEXTURECAPS_POW2;
    c.caps.TextureFilterCaps =
        D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    c.caps.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                           D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD;
    // CreateTexture compares against these two limits, so with the defaults a width of 4096 passes
    // and 4097 fails.
    c.caps.MaxTextureWidth = 4096;
    c.caps.MaxTextureHeight = 4096;
    c.caps.MaxTextureRepeat = 8192;
    // Matches the bound that SetTexture and the sampler and stage state calls check, so every
    // stage promised here can be set.
    c.caps.MaxSimultaneousTextures = kD3DStageCount;
    std::strcpy(c.identifier.Description, "Software Direct3D 9 device");
    std::strcpy(c.identifier.Driver, "qvsoftd3d9");
    std::strcpy(c.identifier.DeviceName, "\\\\.\\DISPLAY1");
    c.identifier.DriverVersionHighPart = 0x00090000;
    c.identifier.DriverVersionLowPart = 0x00000001;
    // CheckDeviceFormat refuses these, and CreateOffscreenPlainSurface refuses the YUV ones among
    // them. A test that wants YUV surfaces must take the format out of this set.
    c.refusedFormats = {D3DFMT_YV12, D3DFMT_NV12};
    return c;
}

SD3D9TestControls g_controls = MakeDefaultControls();

}  // namespace

SD3D9TestControls& GetD3D9TestControls() { return g_controls; }

// Assigns over the existing object, so references obtained earlier stay valid and see the
// defaults. Scripted results still queued are dropped, and pLastD3D and pLastDevice are forgotten
// even if those objects are still alive.
void ResetD3D9TestControls() { g_controls = MakeDefaultControls(); }

// Takes the next scripted result, with an empty queue meaning success. Each call uses up one
// entry: a queue of D3D_OK then D3DERR_DEVICELOST lets the first call through, fails the second
// and lets the third through again. A scripted success doesn't skip the caller's own checks, since
// callers return early only on failure.
HRESULT TakeD3D9Scripted(std::deque<HRESULT>& queue)
{
    if (queue.empty())
        return D3D_OK;
    const HRESULT hr = queue.front();
    queue.pop_front();
    return hr;
}

// ---- IDirect3D9 -----------------------------------------------------------------------------------------------

IDirect3D9* Direct3DCreate9(uint32_t nSdkVersion)
{
    if (Controls().bCreateFails || nSdkVersion != D3D_SDK_VERSION)
        return nullptr;
    IDirect3D9* pD3D = new IDirect3D9();
    // Kept without a reference, which is why the destructor has to clear it.
    Controls().pLastD3D = pD3D;
    return pD3D;
}

// Clears the pointer only if it still names this object; a later Direct3DCreate9 may have replaced
// it, and that newer object must stay reachable.
IDirect3D9::~IDirect3D9()
{
    if (Controls().pLastD3D == this)
        Controls().pLastD3D = nullptr;
}

// Picks the mode from three sources in order: the one set in the controls, the SDL desktop, then a
// fixed fallback that lets the call succeed without any video system.
HRESULT IDirect3D9::GetAdapterDisplayMode(uint32_t nAdapter, D3DDISPLAYMODE* pMode) const
{
    if (nAdapter != D3DADAPTER_DEFAULT || !pMode)
        return D3DERR_INVALIDCALL;
    // D3DFMT_UNKNOWN marks the scripted mode as not set, so a test must fill in Format for its
    // width and height to count.
    if (Controls().displayMode.Format != D3DFMT_UNKNOWN) {
        *pMode = Controls().displayMode;
        return D3D_OK;
    }
    SDL_DisplayMode desktop;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        pMode->Width = static_cast<uint32_t>(desktop.w);
        pMode->Height = static_cast<uint32_t>(desktop.h);
        pMode->RefreshRate = static_cast<uint32_t>(desktop.refresh_rate);
        // Reduces the desktop to two possible formats by depth: 15 and 16 bits both become R5G6B5,
        // and anything deeper becomes X8R8G8B8.
        pMode->Format = SDL_BITSPERPIXEL(desktop.format) <= 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
        return D3D_OK;
    }
    pMode->Width = 1024;
    pMode->Height = 768;
    pMode->RefreshRate = 60;
    pMode->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

HRESULT IDirect3D9::GetDeviceCaps(uint32_t nAdapter, D3DDEVTYPE /*type*/, D3DCAPS9* pCaps) const
{
    if (nAdapter != D3DADAPTER_DEFAULT || !pCaps || Controls().bCapsFail)
        return D3DERR_INVALIDCALL;
    *pCaps = Controls().caps;
    return D3D_OK;
}

// Nulls the output before the other checks, so a caller sees a null device after any later
// failure. The scripted result is consumed before the back buffer parameters are looked at, which
// means a call with a bad size still uses up an entry.
HRESULT IDirect3D9::CreateDevice(uint32_t nAdapter, D3DDEVTYPE /*type*/, HWND focusWindow, uint32_t nBehavior,
                                 D3DPRESENT_PARAMETERS* pParams, IDirect3DDevice9** ppDevice)
{
    if (!ppDevice)
        return D3DERR_INVALIDCALL;
    *ppDevice = nullptr;
    if (nAdapter != D3DADAPTER_DEFAULT || !pParams)
        return D3DERR_INVALIDCALL;
    // Hardware and software vertex processing have separate queues, so a test can fail the
    // hardware attempt and let a software retry succeed. If both flags are given the hardware
    // queue is used; with neither the call is invalid.
    if (nBehavior & D3DCREATE_HARDWARE_VERTEXPROCESSING) {
        const HRESULT hr = TakeD3D9Scripted(Controls().createDeviceHardware);
        if (FAILED(hr))
            return hr;
    } else if (nBehavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING) {
        const HRESULT hr = TakeD3D9Scripted(Controls().createDeviceSoftware);
        if (FAILED(hr))
            return hr;
    } else {
        return D3DERR_INVALIDCALL;
    }
    // The constructor can't report failure, so the back buffer's format and size must be proved
    // usable here.
    if (!IsKnownFormat(pParams->BackBufferFormat) || pParams->BackBufferWidth == 0 || pParams->BackBufferHeight == 0)
        return D3DERR_INVALIDCALL;
    *ppDevice = new IDirect3DDevice9(this, focusWindow, nBehavior, *pParams);
    Controls().pLastDevice = *ppDevice;
    return D3D_OK;
}

HRESULT IDirect3D9::GetAdapterIdentifier(uint32_t nAdapter, uint32_t /*nFlags*/,
                                         D3DADAPTER_IDENTIFIER9* pIdentifier) const
{
    if (nAdapter != D3DADAPTER_DEFAULT || !pIdentifier)
        return D3DERR_INVALIDCALL;
    *pIdentifier = Controls().identifier;
    return D3D_OK;
}

HRESULT IDirect3D9::CheckDeviceFormat(uint32_t nAdapter, D3DDEVTYPE /*type*/, D3DFORMAT /*adapterFormat*/,
                                      uint32_t /*nUsage*/, D3DRESOURCETYPE /*resourceType*/,
                                      D3DFORMAT checkFormat) const
{
    if (nAdapter != D3DADAPTER_DEFAULT)
        return D3DERR_INVALIDCALL;
    // A known format can still be refused through the controls. Usage and resource type play no
    // part in the answer.
    if (!IsKnownFormat(checkFormat) || Controls().refusedFormats.count(checkFormat))
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

// YUV sources follow bYuvConversion alone and ignore refusedFormats, so a test can report a format
// as convertible while CheckDeviceFormat denies it, or the reverse.
HRESULT IDirect3D9::CheckDeviceFormatConversion(uint32_t nAdapter, D3DDEVTYPE /*type*/, D3DFORMAT sourceFormat,
                                                D3DFORMAT targetFormat) const
{
    if (nAdapter != D3DADAPTER_DEFAULT)
        return D3DERR_INVALIDCALL;
    if (sourceFormat == D3DFMT_UNKNOWN || !IsKnownFormat(targetFormat))
        return D3DERR_NOTAVAILABLE;
    if (IsYuvFormat(sourceFormat))
        return Controls().bYuvConversion ? D3D_OK : D3DERR_NOTAVAILABLE;
    return IsKnownFormat(sourceFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// ---- device ---------------------------------------------------------------------------------------------------

IDirect3DDevice9::IDirect3DDevice9(IDirect3D9* pD3D, HWND window, uint32_t nBehavior,
                                   const D3DPRESENT_PARAMETERS& params)
    : m_pD3D(pD3D), m_window(window), m_nBehavior(nBehavior), m_params(params)
{
    // The device holds a reference on its creator until the end of its destructor, so the
    // application may release the Direct3D object first.
    m_pD3D->AddRef();
    // Must precede SetDefaultStates, which measures the back buffer to set the scissor rectangle.
    CreateImplicitSurfaces();
    SetDefaultStates();
}

// Resources may outlive the device, so each one still registered is told to drop its link to it.
// The implicit surfaces go first because ReleaseImplicitSurfaces takes them out of m_resources,
// which keeps this loop from touching a deleted surface. The reference on the Direct3D object goes
// last.
IDirect3DDevice9::~IDirect3DDevice9()
{
    ReleaseImplicitSurfaces();
    for (CD3D9Resource* pResource : m_resources)
        pResource->DetachDevice();
    m_resources.clear();
    if (Controls().pLastDevice == this)
        Controls().pLastDevice = nullptr;
    m_pD3D->Release();
}

// Makes the surfaces the device itself owns and points rendering at the back buffer. It overwrites
// the old pointers, so on a reset ReleaseImplicitSurfaces has to run first.
void IDirect3DDevice9::CreateImplicitSurfaces()
{
    m_pBackBuffer =
        new IDirect3DSurface9(this, m_params.BackBufferWidth, m_params.BackBufferHeight, m_params.BackBufferFormat,
                              D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, nullptr, true);
    m_pDepth = nullptr;
    if (m_params.EnableAutoDepthStencil)
        m_pDepth = new IDirect3DSurface9(this, m_params.BackBufferWidth, m_params.BackBufferHeight,
                                         m_params.AutoDepthStencilFormat, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL,
                                         nullptr, true);
    m_pRenderTarget = m_pBackBuffer;
}

// Deletes the back buffer and depth surface, or lets go of them if the application still holds
// references. A reference count of zero means nobody but the device uses the surface, since the
// device takes no counted reference of its own.
void IDirect3DDevice9::ReleaseImplicitSurfaces()
{
    for (IDirect3DSurface9** pp : {&m_pBackBuffer, &m_pDepth}) {
        // The member is cleared before the surface is let go, so nothing reached during the
        // deletion can find the dying surface through it.
        IDirect3DSurface9* p = *pp;
        *pp = nullptr;
        if (!p)
            continue;
        // Unregistered before a possible delete, so m_resources never keeps a dangling pointer.
        m_resources.erase(p);
        if (p->GetRefCount() == 0) {
            p->DetachDevice();
            delete p;
        } else {
            // Someone still holds it: it lives on without the device.
            p->DetachDevice();
            p->Orphan();
        }
    }
    // The target may have been the back buffer just released. CreateImplicitSurfaces sets it again
    // on a reset.
    m_pRenderTarget = nullptr;
}

// Returns states, transforms, viewport and bindings to their starting values, for a new device and
// after a reset. It writes the arrays directly and not through SetRenderState, so m_renderStateLog
// holds just what callers set.
void IDirect3DDevice9::SetDefaultStates()
{
    std::fill(std::begin(m_renderStates), std::end(m_renderStates), 0u);
    // Depth testing starts enabled only if the device was asked to create its own depth surface.
    m_renderStates[D3DRS_ZENABLE] = m_params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    m_renderStates[D3DRS_FILLMODE] = 3;
    m_renderStates[D3DRS_SHADEMODE] = 2;
    m_renderStates[D3DRS_ZWRITEENABLE] = 1;
    m_renderStates[D3DRS_LASTPIXEL] = 1;
    m_renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    m_renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    m_renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    m_renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    m_renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    m_renderStates[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    m_renderStates[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    m_renderStates[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    m_renderStates[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    m_renderStates[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    m_renderStates[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    m_renderStates[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    m_renderStates[D3DRS_LIGHTING] = 1;
    m_renderStates[D3DRS_COLORVERTEX] = 1;
    m_renderStates[D3DRS_COLORWRITEENABLE] = 0xF;
    m_renderStates[D3DRS_BLENDOP] = 1;
    for (uint32_t s = 0; s < kD3DStageCount; ++s) {
        uint32_t* sampler = m_samplerStates[s];
        std::fill(sampler, sampler + kD3DSamplerStateCount, 0u);
        sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        uint32_t* stage = m_stageStates[s];
        std::fill(stage, stage + kD3DStageStateCount, 0u);
        // Stage 0 multiplies texture by current colour and takes its alpha from the texture; later
        // stages start disabled.
        stage[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        stage[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        stage[D3DTSS_COLORARG1] = stage[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stage[D3DTSS_COLORARG2] = stage[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts by reading the texture coordinate set with its own number.
        stage[D3DTSS_TEXCOORDINDEX] = s;
        stage[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        m_textures[s] = nullptr;
    }
    m_transforms.clear();
    for (uint32_t t : {uint32_t(D3DTS_VIEW), uint32_t(D3DTS_PROJECTION), uint32_t(D3DTS_WORLD)})
        m_transforms[t] = Identity();
    for (uint32_t t = D3DTS_TEXTURE0; t <= D3DTS_TEXTURE7; ++t)
        m_transforms[t] = Identity();
    m_viewport = D3DVIEWPORT9();
    m_viewport.Width = m_params.BackBufferWidth;
    m_viewport.Height = m_params.BackBufferHeight;
    m_scissor = WholeOf(m_pBackBuffer);
    // Dropping the bindings needs no Release, because setting them took no reference.
    m_pStream = nullptr;
    m_pIndices = nullptr;
    m_nFVF = 0;
}

HRESULT IDirect3DDevice9::TestCooperativeLevel() { return TakeD3D9Scripted(Controls().testCooperativeLevel); }

// Counts what would block a reset: default-pool resources on which someone still holds a
// reference.
int32_t IDirect3DDevice9::GetLiveDefaultPoolCount() const
{
    int32_t n = 0;
    for (const CD3D9Resource* pResource : m_resources) {
        if (pResource->GetPool() != D3DPOOL_DEFAULT)
            continue;
        const auto* pSurface = dynamic_cast<const IDirect3DSurface9*>(pResource);
        // A surface inside a texture is skipped, as its texture is in the same pool count already
        // and would otherwise be counted twice.
        if (pSurface && pSurface->GetContainer())
            continue;
        if (pResource->GetRefCount() > 0)
            ++n;
    }
    return n;
}

// Rebuilds the implicit surfaces and default states with new parameters. All checks come before
// anything is released, so a refused reset leaves the device as it was. After a success the caller
// has to set its states and bind its resources again, including ones that survived.
HRESULT IDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS* pParams)
{
    // Runs before even the null check and the scripted result, so the hook sees every attempt,
    // with the device still in its old state.
    if (Controls().onReset)
        Controls().onReset();
    if (!pParams)
        return D3DERR_INVALIDCALL;
    const HRESULT scripted = TakeD3D9Scripted(Controls().reset);
    if (FAILED(scripted))
        return scripted;
    // As the real device: every default-pool resource must be gone first.
    if (GetLiveDefaultPoolCount() > 0 || m_bInScene)
        return D3DERR_INVALIDCALL;
    if (!IsKnownFormat(pParams->BackBufferFormat) || pParams->BackBufferWidth == 0 || pParams->BackBufferHeight == 0)
        return D3DERR_INVALIDCALL;
    ReleaseImplicitSurfaces();
    m_params = *pParams;
    CreateImplicitSurfaces();
    SetDefaultStates();
    ++m_nResets;
    return D3D_OK;
}

// Scenes don't nest: a second BeginScene without EndScene fails and isn't counted. An open scene
// also makes Reset fail.
HRESULT IDirect3DDevice9::BeginScene()
{
    if (m_bInScene)
        return D3DERR_INVALIDCALL;
    m_bInScene = true;
    ++m_nScenes;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene()
{
    if (!m_bInScene)
        return D3DERR_INVALIDCALL;
    m_bInScene = false;
    return D3D_OK;
}

// Takes a snapshot of the back buffer, then shows it if there is a window and SDL video is
// running. The snapshot is made either way, so tests can read frames without a window. Problems on
// the SDL side are not reported.
HRESULT IDirect3DDevice9::Present(const RECT* /*pSource*/, const RECT* /*pDest*/, HWND override, const void* /*pDirty*/)
{
    ++m_nPresents;
    // With rasterising off the present is still counted, but m_presented keeps the previous frame.
    if (!m_bRasterising)
        return D3D_OK;
    const uint32_t w = m_pBackBuffer->GetWidth(), h = m_pBackBuffer->GetHeight();
    // m_presented is the device's own storage, so later drawing into the back buffer doesn't
    // change the frame a test reads.
    m_presented = m_pBackBuffer->GetDecoded();
    m_nPresentedWidth = w;
    m_nPresentedHeight = h;
    SDL_Window* pWindow = static_cast<SDL_Window*>(override ? override : m_window);
    if (pWindow && SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Surface* pSurface = SDL_GetWindowSurface(pWindow);
        if (pSurface) {
            // SDL wraps the pixel memory without copying it, so m_presented must stay untouched
            // until pFrame is freed. Rows are tightly packed 32-bit pixels: a width of 640 gives a
            // pitch of 2560 bytes.
            SDL_Surface* pFrame =
                SDL_CreateRGBSurfaceWithFormatFrom(m_presented.data(), static_cast<int>(w), static_cast<int>(h), 32,
                                                   static_cast<int>(w * 4), SDL_PIXELFORMAT_ARGB8888);
            if (pFrame) {
                // SDL would otherwise blend by the alpha channel, and back buffer pixels with low
                // alpha would come out dark or missing.
                SDL_SetSurfaceBlendMode(pFrame, SDL_BLENDMODE_NONE);
                // A plain blit doesn't scale: a frame larger than the window is cut off at its
                // right and bottom edges.
                SDL_BlitSurface(pFrame, nullptr, pSurface, nullptr);
                SDL_FreeSurface(pFrame);
            }
            SDL_UpdateWindowSurface(pWindow);
        }
    }
    return D3D_OK;
}

// Returns a reference to the stored frame, whose contents the next rasterised Present replaces;
// copy it to compare two frames.
const std::vector<uint32_t>& IDirect3DDevice9::GetPresentedFrame(uint32_t& nWidth, uint32_t& nHeight) const
{
    nWidth = m_nPresentedWidth;
    nHeight = m_nPresentedHeight;
    return m_presented;
}

HRESULT IDirect3DDevice9::GetDeviceCaps(D3DCAPS9* pCaps) const
{
    if (!pCaps || Controls().bCapsFail)
        return D3DERR_INVALIDCALL;
    *pCaps = Controls().caps;
    return D3D_OK;
}

uint32_t IDirect3DDevice9::GetAvailableTextureMem() const { return Controls().nAvailableTextureMem; }

// Returns the earlier visibility as 0 or 1. It is a flag and not a nesting count, so one hide
// undoes any number of shows.
int32_t IDirect3DDevice9::ShowCursor(int32_t bShow)
{
    const int32_t previous = m_nCursorShow > 0 ? 1 : 0;
    m_nCursorShow = bShow ? 1 : 0;
    return previous;
}

// Nulls the output, takes a scripted result, then checks the arguments; a call with bad sizes thus
// uses up a queue entry, while one with a null output pointer doesn't.
HRESULT IDirect3DDevice9::CreateTexture(uint32_t nWidth, uint32_t nHeight, uint32_t nLevels, uint32_t nUsage,
                                        D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** ppTexture,
                                        void* /*pShared*/)
{
    if (!ppTexture)
        return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    const HRESULT scripted = TakeD3D9Scripted(Controls().createTexture);
    if (FAILED(scripted))
        return scripted;
    // Level counts of 0 and 1 are both accepted, and the count isn't passed on to the texture. YUV
    // formats are refused here and are available only as plain surfaces.
    if (nWidth == 0 || nHeight == 0 || nLevels > 1 || !IsKnownFormat(format) || IsYuvFormat(format) ||
        nWidth > Controls().caps.MaxTextureWidth || nHeight > Controls().caps.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    // Render targets and dynamic textures exist only in the default pool.
    if ((nUsage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) && pool != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    *ppTexture = new IDirect3DTexture9(this, nWidth, nHeight, format, pool, nUsage);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateVertexBuffer(uint32_t nLength, uint32_t nUsage, uint32_t nFVF, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** ppBuffer, void* /*pShared*/)
{
    if (!ppBuffer)
        return D3DERR_INVALIDCALL;
    *ppBuffer = nullptr;
    const HRESULT scripted = TakeD3D9Scripted(Controls().createVertexBuffer);
    if (FAILED(scripted))
        return scripted;
    if (nLength == 0)
        return D3DERR_INVALIDCALL;
    *ppBuffer = new IDirect3DVertexBuffer9(this, nLength, nUsage, nFVF, pool);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateIndexBuffer(uint32_t nLength, uint32_t nUsage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer9** ppBuffer, void* /*pShared*/)
{
    if (!ppBuffer)
        return D3DERR_INVALIDCALL;
    *ppBuffer = nullptr;
    const HRESULT scripted = TakeD3D9Scripted(Controls().createIndexBuffer);
    if (FAILED(scripted))
        return scripted;
    if (nLength == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    *ppBuffer = new IDirect3DIndexBuffer9(this, nLength, nUsage, format, pool);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateOffscreenPlainSurface(uint32_t nWidth, uint32_t nHeight, D3DFORMAT format, D3DPOOL pool,
                                                      IDirect3DSurface9** ppSurface, void* /*pShared*/)
{
    if (!ppSurface)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    const HRESULT scripted = TakeD3D9Scripted(Controls().createSurface);
    if (FAILED(scripted))
        return scripted;
    // Managed surfaces are refused; the pool decides later use, as UpdateSurface reads from system
    // memory and StretchRect wants the default pool on both sides.
    if (nWidth == 0 || nHeight == 0 || !IsKnownFormat(format) || pool == D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    // Only YUV formats are held to the refused set here. Another known format listed there is
    // denied by CheckDeviceFormat but can still be created.
    if (IsYuvFormat(format) && Controls().refusedFormats.count(format))
        return D3DERR_NOTAVAILABLE;
    *ppSurface = new IDirect3DSurface9(this, nWidth, nHeight, format, pool, 0, nullptr, false);
    return D3D_OK;
}

// Removes every trace of a resource from the device. Because bindings hold no references, a
// pointer missed here would dangle, so any new kind of binding must be cleared here too.
void IDirect3DDevice9::RemoveResource(CD3D9Resource* pResource)
{
    m_resources.erase(pResource);
    // One texture may be bound to several stages, so the search doesn't stop at the first match.
    for (IDirect3DTexture9*& pTexture : m_textures)
        if (pTexture == pResource)
            pTexture = nullptr;
    if (m_pStream == pResource)
        m_pStream = nullptr;
    if (m_pIndices == pResource)
        m_pIndices = nullptr;
    // The target may be a surface inside a texture, so losing that texture counts as losing the
    // target. Rendering then falls back to the back buffer.
    if (m_pRenderTarget && (m_pRenderTarget == pResource || m_pRenderTarget->GetContainer() == pResource))
        m_pRenderTarget = m_pBackBuffer;
}

void IDirect3DDevice9::ClearRecords()
{
    m_drawCalls.clear();
    m_renderStateLog.clear();
}

// ---- render targets and copies --------------------------------------------------------------------------------

HRESULT IDirect3DDevice9::SetRenderTarget(uint32_t nIndex, IDirect3DSurface9* pSurface)
{
    if (nIndex != 0 || !pSurface || !(pSurface->GetUsage() & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    // Stored without a reference; RemoveResource replaces it if the surface goes away.
    m_pRenderTarget = pSurface;
    // As the real device: a new target gets a viewport over all of it.
    m_viewport = D3DVIEWPORT9();
    m_viewport.Width = pSurface->GetWidth();
    m_viewport.Height = pSurface->GetHeight();
    // The scissor is replaced along with the viewport, so callers must set both after choosing the
    // target, not before.
    m_scissor = WholeOf(pSurface);
    return D3D_OK;
}

// Hands out a counted reference, which the caller must release.
HRESULT IDirect3DDevice9::GetRenderTarget(uint32_t nIndex, IDirect3DSurface9** ppSurface)
{
    if (nIndex != 0 || !ppSurface)
        return D3DERR_INVALIDCALL;
    *ppSurface = m_pRenderTarget;
    if (!m_pRenderTarget)
        return D3DERR_NOTFOUND;
    m_pRenderTarget->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDepthStencilSurface(IDirect3DSurface9** ppSurface)
{
    if (!ppSurface)
        return D3DERR_INVALIDCALL;
    *ppSurface = m_pDepth;
    if (!m_pDepth)
        return D3DERR_NOTFOUND;
    m_pDepth->AddRef();
    return D3D_OK;
}

// Copies with nearest-pixel sampling whatever filter is asked for, converting between formats by
// way of decoded 32-bit pixels.
HRESULT IDirect3DDevice9::StretchRect(IDirect3DSurface9* pSource, const RECT* pSourceRect, IDirect3DSurface9* pDest,
                                      const RECT* pDestRect, D3DTEXTUREFILTERTYPE /*filter*/)
{
    const HRESULT scripted = TakeD3D9Scripted(Controls().stretchRect);
    if (FAILED(scripted))
        return scripted;
    if (!pSource || !pDest || pSource == pDest || pSource->GetPool() != D3DPOOL_DEFAULT ||
        pDest->GetPool() != D3DPOOL_DEFAULT || !(pDest->GetUsage() & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    if (pSource->GetContainer() && !(Controls().caps.DevCaps2 & D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES))
        return D3DERR_INVALIDCALL;
    const RECT src = pSourceRect ? *pSourceRect : WholeOf(pSource);
    const RECT dst = pDestRect ? *pDestRect : WholeOf(pDest);
    if (!Inside(src, pSource) || !Inside(dst, pDest))
        return D3DERR_INVALIDCALL;
    // Held by reference through the whole copy, which relies on source and destination being
    // different surfaces, as checked above.
    const std::vector<uint32_t>& pixels = pSource->GetDecoded();
    const int32_t sw = src.right - src.left, sh = src.bottom - src.top;
    const int32_t dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    for (int32_t y = 0; y < dh; ++y) {
        // Maps a destination row to a source row, rounding down. Stretching 2 rows to 4 reads rows
        // 0, 0, 1, 1. Since y is less than dh, the result stays below src.bottom, and the 64-bit
        // product can't overflow.
        const int32_t sy = src.top + static_cast<int32_t>((static_cast<int64_t>(y) * sh) / dh);
        for (int32_t x = 0; x < dw; ++x) {
            const int32_t sx = src.left + static_cast<int32_t>((static_cast<int64_t>(x) * sw) / dw);
            pDest->WritePixel(static_cast<uint32_t>(dst.left + x), static_cast<uint32_t>(dst.top + y),
                              pixels[static_cast<size_t>(sy) * pSource->GetWidth() + static_cast<size_t>(sx)]);
        }
    }
    return D3D_OK;
}

// Copies one to one without scaling, the destination rectangle taking the size of the source
// rectangle.
HRESULT IDirect3DDevice9::UpdateSurface(IDirect3DSurface9* pSource, const RECT* pSourceRect, IDirect3DSurface9* pDest,
                                        const POINT* pDestPoint)
{
    // Only from system memory into the default pool, between surfaces of one format.
    if (!pSource || !pDest || pSource->GetPool() != D3DPOOL_SYSTEMMEM || pDest->GetPool() != D3DPOOL_DEFAULT ||
        pSource->GetFormat() != pDest->GetFormat())
        return D3DERR_INVALIDCALL;
    const RECT src = pSourceRect ? *pSourceRect : WholeOf(pSource);
    // Without a destination point the copy goes where a default-constructed POINT lies, which must
    // be the origin.
    POINT at;
    if (pDestPoint)
        at = *pDestPoint;
    RECT dst;
    dst.left = at.x;
    dst.top = at.y;
    // A source of 10..30 placed at x = 5 covers 5..25. The result must fit the destination
    // entirely, or the call fails before writing a pixel.
    dst.right = at.x + (src.right - src.left);
    dst.bottom = at.y + (src.bottom - src.top);
    if (!Inside(src, pSource) || !Inside(dst, pDest))
        return D3DERR_INVALIDCALL;
    for (int32_t y = src.top; y < src.bottom; ++y)
        for (int32_t x = src.left; x < src.right; ++x)
            pDest->WritePixel(static_cast<uint32_t>(at.x + x - src.left), static_cast<uint32_t>(at.y + y - src.top),
                              pSource->ReadPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
    return D3D_OK;
}

// Reads a target back into system memory. Format, width and height must all match because the
// bytes are copied raw, with no conversion or scaling.
HRESULT IDirect3DDevice9::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDest)
{
    if (!pRenderTarget || !pDest || !(pRenderTarget->GetUsage() & D3DUSAGE_RENDERTARGET) ||
        pDest->GetPool() != D3DPOOL_SYSTEMMEM || pRenderTarget->GetFormat() != pDest->GetFormat() ||
        pRenderTarget->GetWidth() != pDest->GetWidth() || pRenderTarget->GetHeight() != pDest->GetHeight())
        return D3DERR_INVALIDCALL;
    std::memcpy(pDest->GetBits(), pRenderTarget->GetBits(),
                D3D9SurfaceBytes(pDest->GetFormat(), pDest->GetWidth(), pDest->GetHeight()));
    // The bytes were written straight through GetBits, so the surface has to be told its contents
    // changed.
    pDest->Invalidate();
    return D3D_OK;
}

// ---- states ---------------------------------------------------------------------------------------------------

HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, uint32_t nValue)
{
    if (state >= kD3DRenderStateCount)
        return D3DERR_INVALIDCALL;
    m_renderStates[state] = nValue;
    // Every accepted call is logged, even one that sets the value already in place, so tests can
    // spot redundant changes. The log grows until ClearRecords.
    m_renderStateLog.emplace_back(state, nValue);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* pValue) const
{
    if (state >= kD3DRenderStateCount || !pValue)
        return D3DERR_INVALIDCALL;
    *pValue = m_renderStates[state];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetSamplerState(uint32_t nSampler, D3DSAMPLERSTATETYPE type, uint32_t nValue)
{
    if (nSampler >= kD3DStageCount || type >= kD3DSamplerStateCount)
        return D3DERR_INVALIDCALL;
    m_samplerStates[nSampler][type] = nValue;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetSamplerState(uint32_t nSampler, D3DSAMPLERSTATETYPE type, uint32_t* pValue) const
{
    if (nSampler >= kD3DStageCount || type >= kD3DSamplerStateCount || !pValue)
        return D3DERR_INVALIDCALL;
    *pValue = m_samplerStates[nSampler][type];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTextureStageState(uint32_t nStage, D3DTEXTURESTAGESTATETYPE type, uint32_t nValue)
{
    if (nStage >= kD3DStageCount || type >= kD3DStageStateCount)
        return D3DERR_INVALIDCALL;
    m_stageStates[nStage][type] = nValue;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTextureStageState(uint32_t nStage, D3DTEXTURESTAGESTATETYPE type, uint32_t* pValue) const
{
    if (nStage >= kD3DStageCount || type >= kD3DStageStateCount || !pValue)
        return D3DERR_INVALIDCALL;
    *pValue = m_stageStates[nStage][type];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* pMatrix)
{
    if (!pMatrix)
        return D3DERR_INVALIDCALL;
    m_transforms[state] = *pMatrix;
    return D3D_OK;
}

// A transform never set reads back as identity and isn't added to the map.
HRESULT IDirect3DDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* pMatrix) const
{
    if (!pMatrix)
        return D3DERR_INVALIDCALL;
    const auto it = m_transforms.find(state);
    *pMatrix = it != m_transforms.end() ? it->second : Identity();
    return D3D_OK;
}

// The viewport is checked against the current target, so the target has to be set first;
// SetRenderTarget would overwrite the viewport anyway.
HRESULT IDirect3DDevice9::SetViewport(const D3DVIEWPORT9* pViewport)
{
    if (!pViewport || !m_pRenderTarget || pViewport->X + pViewport->Width > m_pRenderTarget->GetWidth() ||
        pViewport->Y + pViewport->Height > m_pRenderTarget->GetHeight())
        return D3DERR_INVALIDCALL;
    m_viewport = *pViewport;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetViewport(D3DVIEWPORT9* pViewport) const
{
    if (!pViewport)
        return D3DERR_INVALIDCALL;
    *pViewport = m_viewport;
    return D3D_OK;
}

// An empty rectangle is accepted, and the target's size isn't checked, so users of the scissor
// must clip it themselves, as Clear does.
HRESULT IDirect3DDevice9::SetScissorRect(const RECT* pRect)
{
    if (!pRect || pRect->left > pRect->right || pRect->top > pRect->bottom)
        return D3DERR_INVALIDCALL;
    m_scissor = *pRect;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetScissorRect(RECT* pRect) const
{
    if (!pRect)
        return D3DERR_INVALIDCALL;
    *pRect = m_scissor;
    return D3D_OK;
}

// Null unbinds the stage. No reference is taken, so a bound texture can be destroyed, and
// RemoveResource then clears the stage.
HRESULT IDirect3DDevice9::SetTexture(uint32_t nStage, IDirect3DTexture9* pTexture)
{
    if (nStage >= kD3DStageCount)
        return D3DERR_INVALIDCALL;
    m_textures[nStage] = pTexture;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetFVF(uint32_t nFVF)
{
    m_nFVF = nFVF;
    return D3D_OK;
}

// Stream 0 is the sole vertex stream. Offset and stride are stored as given and passed to the
// rasteriser with each triangle.
HRESULT IDirect3DDevice9::SetStreamSource(uint32_t nStream, IDirect3DVertexBuffer9* pBuffer, uint32_t nOffset,
                                          uint32_t nStride)
{
    if (nStream != 0)
        return D3DERR_INVALIDCALL;
    m_pStream = pBuffer;
    m_nStreamOffset = nOffset;
    m_nStride = nStride;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetIndices(IDirect3DIndexBuffer9* pBuffer)
{
    m_pIndices = pBuffer;
    return D3D_OK;
}

// ---- drawing --------------------------------------------------------------------------------------------------

HRESULT IDirect3DDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t nStartVertex, uint32_t nPrimitiveCount)
{
    SD3D9DrawCall call;
    call.type = type;
    call.nStart = nStartVertex;
    call.nPrimitiveCount = nPrimitiveCount;
    call.nFVF = m_nFVF;
    call.nStride = m_nStride;
    // Recorded before the stream is checked, so the log also holds draws that fail or produce no
    // pixels.
    m_drawCalls.push_back(call);
    if (!m_pStream)
        return D3DERR_INVALIDCALL;
    Draw(type, nullptr, 0, nStartVertex, nPrimitiveCount);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t nBaseVertex, uint32_t nMinIndex,
                                               uint32_t nNumVertices, uint32_t nStartIndex, uint32_t nPrimitiveCount)
{
    SD3D9DrawCall call;
    call.bIndexed = true;
    call.type = type;
    call.nBaseVertex = nBaseVertex;
    call.nMinIndex = nMinIndex;
    call.nNumVertices = nNumVertices;
    call.nStart = nStartIndex;
    call.nPrimitiveCount = nPrimitiveCount;
    call.nFVF = m_nFVF;
    call.nStride = m_nStride;
    m_drawCalls.push_back(call);
    if (!m_pStream || !m_pIndices)
        return D3DERR_INVALIDCALL;
    Draw(type, m_pIndices, nBaseVertex, nStartIndex, nPrimitiveCount);
    return D3D_OK;
}

// Gathers all vertex numbers of the draw first, then splits them into triangles for the
// rasteriser. Nothing is drawn until the gathering succeeds, so a bad index leaves the target
// unchanged.
void IDirect3DDevice9::Draw(D3DPRIMITIVETYPE type, const IDirect3DIndexBuffer9* pIndices, int32_t nBaseVertex,
                            uint32_t nStart, uint32_t nPrimitiveCount)
{
    // Points and lines are only recorded.
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN)
        return;
    if (!m_pRenderTarget || nPrimitiveCount == 0 || !m_bRasterising)
        return;
    CD3D9Rasteriser rasteriser(*this);
    std::vector<uint32_t> order;
    // A list needs three vertices per triangle; strips and fans need two more than their
    // triangles. Two triangles take 6 elements as a list and 4 as a strip. The 64-bit arithmetic
    // keeps a huge count from wrapping.
    const uint64_t nElements = type == D3DPT_TRIANGLELIST ? static_cast<uint64_t>(nPrimitiveCount) * 3
                                                          : static_cast<uint64_t>(nPrimitiveCount) + 2;
    // Vertex numbers of the draw, each checked against the buffers before use.
    std::vector<int64_t> vertices;
    // The cap limits only the memory reserved up front; larger draws still work, with the vector
    // growing as needed.
    vertices.reserve(static_cast<size_t>(std::min<uint64_t>(nElements, 1u << 24)));
    for (uint64_t i = 0; i < nElements; ++i) {
        int64_t v = 0;
        if (pIndices) {
            const uint32_t size = pIndices->GetFormat() == D3DFMT_INDEX32 ? 4 : 2;
            const uint64_t at = (nStart + i) * size;
            // One index past the end of the buffer abandons the whole draw, though the caller
            // still gets D3D_OK. With 16-bit indices and a length of 12 bytes, index 5 ends at
            // byte 12 and passes, while index 6 doesn't.
            if (at + size > pIndices->GetLength())
                return;
            const uint8_t* p = pIndices->GetBytes() + at;
            // Assembles the index byte by byte, low byte first, which needs no alignment. The cast
            // of the top byte keeps a large 32-bit index from becoming negative.
            v = size == 4
                    ? static_cast<int64_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24))
                    : static_cast<int64_t>(p[0] | (p[1] << 8));
            // The base may be negative: index 5 with base -2 gives vertex 3. The sum is signed and
            // can fall below zero, hence the 64-bit type.
            v += nBaseVertex;
        } else {
            v = static_cast<int64_t>(nStart + i);
        }
        vertices.push_back(v);
    }
    for (uint32_t t = 0; t < nPrimitiveCount; ++t) {
        int64_t a, b, c;
        if (type == D3DPT_TRIANGLELIST) {
            a = vertices[t * 3];
            b = vertices[t * 3 + 1];
            c = vertices[t * 3 + 2];
        } else if (type == D3DPT_TRIANGLESTRIP) {
            // Every second triangle of a strip is turned back to the strip's winding.
            a = vertices[t];
            // Triangle 0 uses vertices 0, 1, 2 and triangle 1 uses 1, 3, 2. Without the swap, odd
            // triangles would face the other way and culling would treat them differently from
            // their neighbours.
            b = vertices[t + ((t & 1) ? 2 : 1)];
            c = vertices[t + ((t & 1) ? 1 : 2)];
        } else {
            // All triangles of a fan share the first vertex: triangle 1 uses 0, 2, 3.
            a = vertices[0];
            b = vertices[t + 1];
            c = vertices[t + 2];
        }
        rasteriser.DrawTriangle(*m_pStream, m_nStreamOffset, m_nStride, m_nFVF, a, b, c);
    }
}

// Fills the part of the target that lies inside the viewport, the enabled scissor and the given
// rectangles. For depth and stencil it checks only that a depth surface exists; the pixels written
// are colour.
HRESULT IDirect3DDevice9::Clear(uint32_t nRects, const RECT* pRects, uint32_t nFlags, D3DCOLOR color, float /*z*/,
                                uint32_t /*nStencil*/)
{
    if (nRects > 0 && !pRects)
        return D3DERR_INVALIDCALL;
    if ((nFlags & D3DCLEAR_STENCIL) && m_pDepth == nullptr)
        return D3DERR_INVALIDCALL;
    if ((nFlags & D3DCLEAR_ZBUFFER) && m_pDepth == nullptr)
        return D3DERR_INVALIDCALL;
    if (!(nFlags & D3DCLEAR_TARGET) || !m_pRenderTarget || !m_bRasterising)
        return D3D_OK;
    RECT area;
    area.left = static_cast<int32_t>(m_viewport.X);
    area.top = static_cast<int32_t>(m_viewport.Y);
    area.right = static_cast<int32_t>(m_viewport.X + m_viewport.Width);
    area.bottom = static_cast<int32_t>(m_viewport.Y + m_viewport.Height);
    // The viewport can be larger than the target, since RemoveResource may switch back to the back
    // buffer without changing it. Clipping here keeps WritePixel within the surface.
    area = Intersect(area, WholeOf(m_pRenderTarget));
    if (m_renderStates[D3DRS_SCISSORTESTENABLE])
        area = Intersect(area, m_scissor);
    // No rectangles means the whole area, handled as a single pass through the loop.
    const uint32_t nAreas = nRects > 0 ? nRects : 1;
    for (uint32_t i = 0; i < nAreas; ++i) {
        // With an area 640 wide, a rectangle of 600..700 clears columns 600 to 639. One that
        // misses the area comes out inverted or empty, and the loops below skip it.
        const RECT r = nRects > 0 ? Intersect(area, pRects[i]) : area;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                m_pRenderTarget->WritePixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y), color);
    }
    return D3D_OK;
}
