/*
 * Implements a graphics driver on Direct3D 9 that owns a window, the IDirect3D9 object and its
 * device. Create opens the window, makes and tests the device, collects the texture formats it
 * accepts and then tells the application; Destroy runs that sequence backwards. Mode changes and
 * lost devices follow one path: objects in the default pool are dropped, the device is reset with
 * m_presentParameters, and RestoreDeviceObjects rebuilds what was dropped. The time these
 * interruptions take is handed to the game timer through AdvanceClockStart.
 */
#include "engine/graphics/d3d9/GraphicsD3D9.h"

#include "engine/app/Application.h"
#include "engine/core/DirectXDrivers.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/core/Timer.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/d3d9/DeviceObjectsD3D9.h"
#include "engine/graphics/image/BitmapIO.h"

#include <cstring>
#include <vector>

namespace Engine::Graphics {

namespace {

// Offered to the application from the start of the program.
const bool s_bRegistered = [] {
    // Runs during static initialisation, before main, so SetGraphicsFactory cannot count on
    // globals of other source files being constructed yet. The bool exists just to give the lambda
    // something to initialise.
    CApplicationDrivers::SetGraphicsFactory(CApplicationDrivers::GRAPHICS_D3D9, &CGraphics_D3D9::Create);
    return true;
}();

// DXT textures of the software device are sampled through the engine's own decoder.
bool DecodeDxtForDevice(uint32_t* pArgb, const uint8_t* pBlocks, uint32_t nWidth, uint32_t nHeight,
                        int32_t nVariant) {
    // Four bytes per pixel. The cast widens the first factor so that the whole product is computed
    // as size_t, not as uint32_t.
    std::vector<uint8_t> rgba(static_cast<size_t>(nWidth) * nHeight * 4);
    CImageBuffer image;
    image.m_Width = static_cast<int32_t>(nWidth);
    image.m_Height = static_cast<int32_t>(nHeight);
    image.m_pPixels = rgba.data();
    // The pixels belong to the vector. The image is marked as not owning them and is detached
    // again after decoding, on success and failure alike, so the memory has one owner.
    image.m_bPixelsNotOwned = true;
    const bool bDecoded = CBitmapIO::DecodeDXT(image, pBlocks, nVariant);
    image.m_pPixels = nullptr;
    if (!bDecoded)
        return false;
    // Reorders R, G, B, A bytes into one ARGB word: bytes 11 22 33 FF (hex) become 0xFF112233. The
    // shifts make the result independent of the byte order of the machine.
    const uint8_t* p = rgba.data();
    for (size_t i = 0; i < static_cast<size_t>(nWidth) * nHeight; ++i, p += 4)
        pArgb[i] = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
                   (static_cast<uint32_t>(p[1]) << 8) | p[2];
    return true;
}

struct SResultName {
    HRESULT hr;
    const char* name;
};

// Searched from top to bottom by D3D9ErrorToString. Codes missing from this table still get a text
// from DXErrorToString, so a new entry is needed only to override that text.
constexpr SResultName kResultNames[] = {
    {D3D_OK, "D3D_OK"},
    {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
    {D3DERR_MOREDATA, "D3DERR_MOREDATA"},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
};

// Rounds the mode's depth to one of two texture depths: 16 and below give 16, anything above gives
// 32, so a 24-bit mode asks for 32.
int32_t ColorBitsOf(const CVideoMode& mode) { return mode.m_nBitsPerPixel <= 16 ? 16 : 32; }

}  // namespace

// The names are string literals, so a result found in the table stays valid for the whole run and
// must not be freed.
const char* D3D9ErrorToString(HRESULT hr) {
    for (const SResultName& entry : kResultNames)
        if (entry.hr == hr)
            return entry.name;
    return DXErrorToString(static_cast<uint32_t>(hr));
}

// ---- texture-format entries -----------------------------------------------------------------------------------

CRefPtr<CTextureFormat_D3D9> CTextureFormat_D3D9::Plain(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                                                        int32_t nBits, D3DFORMAT code) {
    // The masks tell where each channel sits inside a pixel. A format with unused high bits, such
    // as X8R8G8B8, passes an alpha mask of 0 while still counting 32 bits.
    CRefPtr<CTextureFormat_D3D9> p(new CTextureFormat_D3D9());
    p->m_Format.SetMasks(red, green, blue, alpha);
    p->m_Format.m_BitsPerPixel = nBits;
    p->m_Format.m_Kind = CPixelFormat::KIND_PLAIN;
    p->m_nD3DFormat = code;
    return p;
}

// The variant counts from 0, so DXT1 is 0 and DXT5 is 4. The bits are an average over a 4x4 block:
// DXT1 stores 8 bytes for 16 pixels, 64 / 16 = 4 bits, and the others store 16 bytes, which gives
// 8.
CRefPtr<CTextureFormat_D3D9> CTextureFormat_D3D9::Dxt(int32_t nVariant, int32_t nBits, D3DFORMAT code) {
    CRefPtr<CTextureFormat_D3D9> p(new CTextureFormat_D3D9());
    p->m_Format.m_Kind = CPixelFormat::KIND_DXT;
    p->m_Format.m_DxtType = nVariant;
    p->m_Format.m_BitsPerPixel = nBits;
    p->m_nD3DFormat = code;
    return p;
}

CRefPtr<CTextureFormat_D3D9> CTextureFormat_D3D9::Video(int32_t nYuv, D3DFORMAT code) {
    CRefPtr<CTextureFormat_D3D9> p(new CTextureFormat_D3D9());
    p->m_Format.m_Kind = CPixelFormat::KIND_YUV;
    p->m_Format.m_YuvType = nYuv;
    // Both video formats are 4:2:0: 8 bits of luma per pixel, plus two chroma samples shared by
    // four pixels, 16 / 4 = 4 bits, make 12.
    p->m_Format.m_BitsPerPixel = 12;
    p->m_nD3DFormat = code;
    return p;
}

// ---- construction ---------------------------------------------------------------------------------------------

CGraphicsDriver* CGraphics_D3D9::Create(CInput* pInput) { return new CGraphics_D3D9(pInput); }

// The node is a function-local static, so the parent's node is built first, whatever order the
// source files are initialised in.
ClassTypeNode* CGraphics_D3D9::GetStaticType() {
    static ClassTypeNode s_node{CGraphics::GetStaticType()};
    return &s_node;
}

CGraphics_D3D9::CGraphics_D3D9(CInput* pInput) : CGraphics(pInput) {
    SetD3D9DxtDecoder(&DecodeDxtForDevice);
    // Vertex colours as D3DCOLOR: blue in the low byte.
    m_bVertexColorRGBA = false;
    for (float& c : m_clearColor)
        c = 0.0f;
    // One object serves as default, current and active target from the start. It exists before
    // there is a device; CreateDevice fills it with CreateDefault once the device has passed its
    // tests.
    m_pDefaultTarget = CRefPtr<CRenderTarget>(new CRenderTarget_D3D9(this));
    m_pCurrentTarget = m_pDefaultTarget;
    m_pRenderTarget = m_pDefaultTarget;
}

CGraphics_D3D9::~CGraphics_D3D9() {
    // A driver never destroyed through Destroy still gives its device back.
    if (m_pDevice || m_pD3D) {
        // Resources go before the device that made them. Destroy leaves both pointers null, so
        // this branch is skipped after a regular shutdown.
        InvalidateDeviceObjects(false);
        ReleaseDevice();
    }
    m_pRenderTarget = nullptr;
    m_pCurrentTarget = nullptr;
    m_pDefaultTarget = nullptr;
}

// The downcast relies on the constructor having stored a CRenderTarget_D3D9; anything else put
// into m_pDefaultTarget would break it.
CRenderTarget_D3D9* CGraphics_D3D9::DefaultTarget() const {
    return static_cast<CRenderTarget_D3D9*>(m_pDefaultTarget.Get());
}

// Null when the driver was made without input. ClockTime then reads 0 and AdvanceClockStart does
// nothing, so callers need no check of their own.
CTimer* CGraphics_D3D9::GameClock() const { return m_pInput ? &m_pInput->GetTimer() : nullptr; }

int64_t CGraphics_D3D9::ClockTime() const {
    const CTimer* pClock = GameClock();
    return pClock ? pClock->GetTime() : 0;
}

void CGraphics_D3D9::AdvanceClockStart(int64_t nSpan) const {
    CTimer* pClock = GameClock();
    // A stopped clock is left alone: it did not count the interruption, so there is nothing to
    // make up for.
    if (pClock && pClock->IsRunning())
        pClock->AddOffset(nSpan);
}

// ---- window ---------------------------------------------------------------------------------------------------

bool CGraphics_D3D9::RegisterWindowClass() { return true; }

int64_t CGraphics_D3D9::WindowProc(const Platform::SWindowMessage& message) {
    if (message.msg == Platform::WM_CREATE) {
        // For WM_CREATE, lParam carries the driver's address, as packed by Create. Storing it as
        // the window's owner is what lets later messages get past the check below.
        m_window.SetOwner(reinterpret_cast<void*>(static_cast<uintptr_t>(message.lParam)));
        return HandleWindowMessage(message);
    }
    // Before WM_CREATE and after the window's destruction there is no driver: the default handling only.
    CGraphics_D3D9* pDriver = static_cast<CGraphics_D3D9*>(m_window.GetOwner());
    if (!pDriver || !m_window.IsCreated())
        return 0;
    switch (message.msg) {
    case Platform::WM_DESTROY:
        CLogger::GetInstance().BeginBlock("CGraphics_D3D9::WM_DESTROY()");
        CLogger::GetInstance().EndBlock();
        break;
    case Platform::WM_PAINT:
        // A paint message presents only while the application is inactive; otherwise it just goes
        // on to the common handling.
        if (m_pApp && !m_pApp->IsActive())
            pDriver->Present();
        break;
    default:
        break;
    }
    return pDriver->HandleWindowMessage(message);
}

void CGraphics_D3D9::PlaceWindow(const CVideoMode& mode) {
    if (!m_window.IsCreated())
        return;
    // The screen size wins when it is set; a value of 0 or less falls back to the mode's own size.
    // A screen width of 0 with a width of 640 gives 640.
    const int32_t nWidth = mode.m_nScreenWidth > 0 ? mode.m_nScreenWidth : mode.m_nWidth;
    const int32_t nHeight = mode.m_nScreenHeight > 0 ? mode.m_nScreenHeight : mode.m_nHeight;
    // The software device has no exclusive mode of its own: full screen is the window over the desktop.
    if (mode.m_bFullscreen) {
        m_window.SetBordered(false);
        m_window.SetAlwaysOnTop(mode.m_bTopmost);
        m_window.SetMode(nWidth, nHeight, true);
        return;
    }
    // Full screen is left first, then the border returns, and only then is the client size set, so
    // that the size applies to the window in its final style. The position comes last and needs a
    // known display.
    m_window.SetMode(nWidth, nHeight, false);
    m_window.SetAlwaysOnTop(false);
    m_window.SetBordered(true);
    m_window.SetClientSize(nWidth, nHeight);
    if (m_bHasDisplay) {
        const CWindowPlacement placement = GetWindowPlacement(mode);
        m_window.SetPosition(placement.m_nLeft, placement.m_nTop);
    }
}

// ---- creation -------------------------------------------------------------------------------------------------

bool CGraphics_D3D9::Create(const CString& title, const CVideoMode& request) {
    CLogger& log = CLogger::GetInstance();
    m_bQuit = false;
    if (!CDirectXDrivers::D3D9Init())
        return false;
    // Counts a successful D3D9Init; Destroy takes it back.
    ++m_nLibraryReferences;
    RegisterWindowClass();

    // The application's desktop mode is passed on before the request is adjusted and the window
    // placed, because PlaceWindow positions a window only when m_bHasDisplay is set. A display
    // that is already known is kept.
    if (m_pApp && !m_bHasDisplay) {
        const CDisplayMode& desktop = m_pApp->GetDesktopMode();
        if (desktop.m_nWidth > 0 && desktop.m_nHeight > 0)
            SetDisplay(desktop, m_pApp->GetDisplayModes());
    }
    m_videoMode = request;
    AdjustVideoMode(m_videoMode);

    const int32_t nWidth = m_videoMode.m_nScreenWidth > 0 ? m_videoMode.m_nScreenWidth : m_videoMode.m_nWidth;
    const int32_t nHeight = m_videoMode.m_nScreenHeight > 0 ? m_videoMode.m_nScreenHeight : m_videoMode.m_nHeight;
    if (!m_window.Create("", nWidth, nHeight, false, Platform::CSdlWindow::EKind::Plain)) {
        log.Printf("CGraphics_D3D9::Create() : CreateWindowEx(...) : FAILED : %s", m_window.GetError().c_str());
        return false;
    }
    // The window's creation message hands it the driver.
    WindowProc({Platform::WM_CREATE, 0, static_cast<int64_t>(reinterpret_cast<uintptr_t>(this))});
    if (m_pInput)
        m_pInput->SetWindow(m_window.GetHandle());
    m_window.SetTitle(title.CStr());
    PlaceWindow(m_videoMode);

    log.BeginBlock("Initializing Direct3D9");
    // The window has to exist by now, since its handle becomes the device's focus window. The
    // result is kept because Destroy uses it to decide whether the application must be told and
    // the device torn down.
    m_bDeviceReady = CreateDevice(m_window.GetHandle());
    log.EndBlock();

    if (m_bDeviceReady) {
        // The application is called only with a device that has passed all tests, and before the
        // window is shown, so it can load its resources first.
        if (m_pApp) {
            log.BeginBlock("CApplication::OnGraphicsCreate()");
            m_pApp->OnGraphicsCreate();
            log.EndBlock();
        }
        UpdateCursor();
        m_window.Show();
        // A window shown for the first time is the active one, whether or not a window manager says so.
        Platform::PostWindowMessage({Platform::WM_ACTIVATE, 1, 0});
    }
    // When the device fails, the window stays open and false is returned. Destroy still closes it,
    // as its entry check looks at the window and not at the device.
    return m_window.IsCreated() && m_bDeviceReady;
}

// Fills the whole structure afresh, so nothing of an earlier mode survives. For a windowed mode
// m_displayMode must already be filled, because the back buffer takes over the desktop's format;
// full screen picks its format from the colour depth instead.
void CGraphics_D3D9::BuildPresentParameters(const CVideoMode& mode) {
    m_presentParameters = D3DPRESENT_PARAMETERS();
    int32_t nWidth = mode.m_nScreenWidth > 0 ? mode.m_nScreenWidth : mode.m_nWidth;
    int32_t nHeight = mode.m_nScreenHeight > 0 ? mode.m_nScreenHeight : mode.m_nHeight;
    // Odd orientations exchange the sides: 800 x 600 becomes 600 x 800. Negative sizes lose their
    // sign just below, since the fields are unsigned.
    if (m_nOrientation & 1)
        std::swap(nWidth, nHeight);
    m_presentParameters.BackBufferWidth = static_cast<uint32_t>(nWidth < 0 ? -nWidth : nWidth);
    m_presentParameters.BackBufferHeight = static_cast<uint32_t>(nHeight < 0 ? -nHeight : nHeight);
    if (mode.m_bFullscreen)
        m_presentParameters.BackBufferFormat = mode.m_nBitsPerPixel <= 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    else
        m_presentParameters.BackBufferFormat = m_displayMode.Format;
    m_presentParameters.BackBufferCount = 1;
    m_presentParameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    // With the discard effect the back buffer's content is undefined after Present, so no frame
    // may build on the previous one.
    m_presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_presentParameters.hDeviceWindow = nullptr;
    m_presentParameters.Windowed = mode.m_bFullscreen ? 0 : 1;
    // Any stencil request selects D24S8, whatever the depth: 16 and 8 give D24S8, 16 and 0 give
    // D16, 24 and 0 give D24X8. With both at 0 the automatic buffer is off and the format has no
    // effect.
    const int32_t nDepth = mode.m_nDepthBits, nStencil = mode.m_nStencilBits;
    m_presentParameters.EnableAutoDepthStencil = (nDepth != 0 || nStencil != 0) ? 1 : 0;
    m_presentParameters.AutoDepthStencilFormat =
        nStencil != 0 ? D3DFMT_D24S8 : (nDepth == 16 ? D3DFMT_D16 : D3DFMT_D24X8);
    m_presentParameters.Flags = 0;
    m_presentParameters.FullScreen_RefreshRateInHz = 0;
    m_presentParameters.PresentationInterval =
        mode.m_bVSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
}

// Returns true only with a device that is tested and ready to draw. The ordinary failure exits
// release the device and the IDirect3D9 object and null both pointers; errors thrown while
// building the quad index buffer go through to the caller.
bool CGraphics_D3D9::CreateDevice(HWND window) {
    CLogger& log = CLogger::GetInstance();
    log.PrintfPartial("CGraphics_D3D9::Direct3DCreate9() : ");
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_pD3D) {
        log.PrintfAppend("FAILED");
        return false;
    }
    log.PrintfAppend("OK");

    // Must come before BuildPresentParameters, which reads the desktop format from m_displayMode.
    m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &m_displayMode);
    D3DCAPS9 caps;
    if (SUCCEEDED(m_pD3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) {
        log.BeginBlock("Device Caps");
        log.Printf("DevCaps : 0x%08x", caps.DevCaps);
        log.Printf("RasterCaps : 0x%08x", caps.RasterCaps);
        log.Printf("TextureCaps : 0x%08x", caps.TextureCaps);
        log.Printf("TextureFilterCaps : 0x%08x", caps.TextureFilterCaps);
        log.Printf("MaxTextureWidth : %d", static_cast<int32_t>(caps.MaxTextureWidth));
        log.Printf("MaxTextureHeight : %d", static_cast<int32_t>(caps.MaxTextureHeight));
        log.Printf("MaxTextureRepeat : %d", static_cast<int32_t>(caps.MaxTextureRepeat));
        log.EndBlock();
        m_videoMode.m_flags[VIDEO_FLAG_FORCE_FULLSCREEN] = false;
    }
    BuildPresentParameters(m_videoMode);

    // Hardware vertex processing is tried first. If it is refused, the same parameters are tried
    // once more with software processing, and only the second result decides.
    HRESULT hr = m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &m_presentParameters, &m_pDevice);
    if (FAILED(hr)) {
        log.Printf("CGraphics_D3D9::CreateDevice() : [HARDWARE_VERTEXPROCESSING] : %s", D3D9ErrorToString(hr));
        hr = m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                  &m_presentParameters, &m_pDevice);
    }
    log.Printf("CGraphics_D3D9::CreateDevice() : %s", D3D9ErrorToString(hr));
    if (FAILED(hr)) {
        m_pDevice = nullptr;
        m_pD3D->Release();
        m_pD3D = nullptr;
        return false;
    }

    log.BeginBlock("Video memory determination");
    // Optional information: if DirectDraw or the query fails, the memory report keeps its old
    // values and creation goes on.
    if (CDirectXDrivers::DDInit()) {
        int64_t nTotal = -1, nFree = -1;
        if (CDirectXDrivers::GetVideoMemory(nTotal, nFree)) {
            MergeTotalVideoMemory(static_cast<uint32_t>(nTotal));
            MergeFreeVideoMemory(static_cast<uint32_t>(nFree));
            log.Printf("Total Video Memory (local) : %u", static_cast<uint32_t>(nTotal));
            log.Printf("Free Video Memory (local) : %u", static_cast<uint32_t>(nFree));
        }
        CDirectXDrivers::DDDone();
    }
    log.EndBlock();

    log.BeginBlock("Device Info");
    // The system-version check for the adapter block passes here: the version counts as 5.1.
    D3DADAPTER_IDENTIFIER9 identifier;
    if (SUCCEEDED(m_pD3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier))) {
        log.BeginBlock("Adapter Identifier");
        log.Printf("Description : %s", identifier.Description);
        log.Printf("VendorId : 0x%08x", identifier.VendorId);
        log.Printf("Driver : %s", identifier.Driver);
        log.Printf("DriverVersion : 0x%08x%08x", static_cast<uint32_t>(identifier.DriverVersionHighPart),
                   identifier.DriverVersionLowPart);
        log.Printf("Revision : %d", static_cast<int32_t>(identifier.Revision));
        log.Printf("DeviceId : 0x%08x", identifier.DeviceId);
        // Joins the first four bytes of the GUID with the lowest first, which gives its leading
        // 32-bit field: bytes 78 56 34 12 (hex) are logged as 0x12345678.
        const uint32_t nIdentifier = static_cast<uint32_t>(identifier.DeviceIdentifier[0]) |
                                     (static_cast<uint32_t>(identifier.DeviceIdentifier[1]) << 8) |
                                     (static_cast<uint32_t>(identifier.DeviceIdentifier[2]) << 16) |
                                     (static_cast<uint32_t>(identifier.DeviceIdentifier[3]) << 24);
        log.Printf("DeviceIdentifier : 0x%08x", nIdentifier);
        log.Printf("SubSysId : 0x%08x", identifier.SubSysId);
        log.Printf("WHQLLevel : %d", static_cast<int32_t>(identifier.WHQLLevel));
        log.EndBlock();
    }
    log.Printf("Available Texture Memory : %u", m_pDevice->GetAvailableTextureMem());
    log.EndBlock();

    // Texture formats: each candidate the device takes, in this order.
    ClearTextureFormats();
    m_videoFormatsD3D9.clear();
    m_videoTextureFormats.clear();
    const D3DFORMAT backBuffer = m_presentParameters.BackBufferFormat;
    // Tests against the chosen back buffer format, so the resulting lists hold for this device and
    // mode, not for the adapter in general.
    auto supports = [&](D3DRESOURCETYPE type, D3DFORMAT format) {
        return SUCCEEDED(m_pD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, backBuffer, 0, type, format));
    };
    const struct {
        D3DFORMAT code;
        int32_t nVariant;
        int32_t nBits;
    } dxt[] = {{D3DFMT_DXT1, 0, 4}, {D3DFMT_DXT2, 1, 8}, {D3DFMT_DXT3, 2, 8}, {D3DFMT_DXT4, 3, 8}, {D3DFMT_DXT5, 4, 8}};
    for (const auto& d : dxt)
        if (supports(D3DRTYPE_TEXTURE, d.code))
            AddTextureFormat(CTextureFormat_D3D9::Dxt(d.nVariant, d.nBits, d.code));
    // Asks for a conversion from D3DFMT_UNKNOWN. A device that agrees even to this gives no usable
    // answer about conversions, so no video format is taken from it.
    const bool bPlainConversion = SUCCEEDED(
        m_pD3D->CheckDeviceFormatConversion(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_UNKNOWN, backBuffer));
    const D3DFORMAT video[] = {D3DFMT_YV12, D3DFMT_NV12};
    // The loop index doubles as the YUV type of the entry, 0 for YV12 and 1 for NV12, so the order
    // of the array matters.
    for (int32_t i = 0; i < 2; ++i)
        if (supports(D3DRTYPE_SURFACE, video[i]) && !bPlainConversion &&
            SUCCEEDED(m_pD3D->CheckDeviceFormatConversion(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, video[i], backBuffer)))
            AddVideoFormat(CTextureFormat_D3D9::Video(i, video[i]));
    const struct {
        D3DFORMAT code;
        uint32_t r, g, b, a;
        int32_t nBits;
    } plain[] = {
        {D3DFMT_A4R4G4B4, 0x0F00, 0x00F0, 0x000F, 0xF000, 16},
        {D3DFMT_A8R8G8B8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 32},
        {D3DFMT_X8R8G8B8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, 32},
        {D3DFMT_R8G8B8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, 24},
        {D3DFMT_R5G6B5, 0xF800, 0x07E0, 0x001F, 0, 16},
        {D3DFMT_A1R5G5B5, 0x7C00, 0x03E0, 0x001F, 0x8000, 16},
    };
    for (const auto& p : plain)
        if (supports(D3DRTYPE_TEXTURE, p.code))
            AddTextureFormat(CTextureFormat_D3D9::Plain(p.r, p.g, p.b, p.a, p.nBits, p.code));
    LogTextureFormats();

    // Needs the format lists above, because CheckDriver looks for a usable format and one with
    // alpha.
    if (m_bCheckVideoMemory && !CheckDriver()) {
        ReleaseDevice();
        return false;
    }
    // The index buffer and the default states come before the test, and the default target is made
    // only after the test has passed.
    EnsureQuadIndexBuffer();
    SetDefaultDeviceStates();
    if (!TestD3D()) {
        ReleaseDevice();
        return false;
    }
    DefaultTarget()->CreateDefault();
    return true;
}

void CGraphics_D3D9::ClearTextureFormats() {
    // Both lists are parallel: entry i of one describes the same format as entry i of the other.
    // They must be cleared and extended together, or GetFormatD3D9 returns the wrong format for an
    // index.
    m_formatsD3D9.clear();
    m_textureFormats.clear();
}

void CGraphics_D3D9::AddTextureFormat(CRefPtr<CTextureFormat_D3D9> pFormat) {
    m_textureFormats.push_back(pFormat->m_Format);
    m_formatsD3D9.push_back(pFormat);
}

void CGraphics_D3D9::AddVideoFormat(CRefPtr<CTextureFormat_D3D9> pFormat) {
    m_videoTextureFormats.push_back(pFormat->m_Format);
    m_videoFormatsD3D9.push_back(pFormat);
}

CRefPtr<CTextureFormat_D3D9> CGraphics_D3D9::GetFormatD3D9(int32_t nIndex) const {
    // An index outside the list, including negative ones such as -1, gives null instead of an
    // out-of-range read.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_formatsD3D9.size())
        return nullptr;
    return m_formatsD3D9[static_cast<size_t>(nIndex)];
}

void CGraphics_D3D9::MergeTotalVideoMemory(uint32_t nBytes) {
    if (!m_pVideoMemoryReport)
        return;
    // Slot 0 holds the total and -1 means not known yet. A known value is replaced only by a
    // larger one, compared unsigned: 64 MB recorded and 128 MB reported gives 128 MB, the other
    // way round nothing changes. A recorded or reported 0 leaves a known value as it is.
    const uint32_t recorded = static_cast<uint32_t>(m_pVideoMemoryReport[0]);
    if (m_pVideoMemoryReport[0] == -1 || (nBytes != 0 && recorded != 0 && nBytes > recorded))
        m_pVideoMemoryReport[0] = static_cast<int32_t>(nBytes);
}

void CGraphics_D3D9::MergeFreeVideoMemory(uint32_t nBytes) {
    if (!m_pVideoMemoryReport)
        return;
    // Slot 1 holds the free memory. It also keeps the larger value, but here a recorded 0 can be
    // replaced, while a reported -1 never displaces a known amount.
    const uint32_t recorded = static_cast<uint32_t>(m_pVideoMemoryReport[1]);
    if (m_pVideoMemoryReport[1] == -1 ||
        (static_cast<int32_t>(nBytes) != -1 && nBytes > recorded))
        m_pVideoMemoryReport[1] = static_cast<int32_t>(nBytes);
}

bool CGraphics_D3D9::CheckDriver() {
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("CGraphics_D3D9::CheckDriver");
    bool bPassed = true;
    try {
        // The test is skipped when there is no report, no requirement or no known free amount, the
        // last two marked by -1. The comparison is unsigned, so amounts of 2 GB and more, which
        // are negative as int32_t, still compare correctly.
        if (m_pVideoMemoryReport && m_nRequiredVideoMemory != -1 && m_pVideoMemoryReport[1] != -1 &&
            static_cast<uint32_t>(m_pVideoMemoryReport[1]) < static_cast<uint32_t>(m_nRequiredVideoMemory))
            throw CException("Not enough free video memory (Free : %d, Minimum : %d, Total : %d)",
                             m_pVideoMemoryReport[1], m_nRequiredVideoMemory, m_pVideoMemoryReport[0]);
        D3DCAPS9 caps;
        if (SUCCEEDED(m_pDevice->GetDeviceCaps(&caps))) {
            // Each row pairs a capability field with the bit it must contain. The first missing
            // bit throws, so the log names one failure and later rows are not looked at.
            const struct {
                uint32_t field;
                uint32_t bit;
                const char* message;
            } checks[] = {
                {caps.SrcBlendCaps, D3DPBLENDCAPS_ZERO, "Checking for SrcBlendCaps : ZERO : FAILED"},
                {caps.SrcBlendCaps, D3DPBLENDCAPS_ONE, "Checking for SrcBlendCaps : ONE : FAILED"},
                {caps.SrcBlendCaps, D3DPBLENDCAPS_SRCALPHA, "Checking for SrcBlendCaps : SRCALPHA : FAILED"},
                {caps.DestBlendCaps, D3DPBLENDCAPS_ZERO, "Checking for DestBlendCaps : ZERO : FAILED"},
                {caps.DestBlendCaps, D3DPBLENDCAPS_ONE, "Checking for DestBlendCaps : ONE : FAILED"},
                {caps.DestBlendCaps, D3DPBLENDCAPS_INVSRCALPHA, "Checking for DestBlendCaps : INVSRCALPHA : FAILED"},
                {caps.TextureOpCaps, D3DTEXOPCAPS_MODULATE, "Checking for TextureOpCaps : MODULATE : FAILED"},
            };
            for (const auto& c : checks)
                if (!(c.field & c.bit))
                    throw CException("%s", c.message);
        }
        // The empty list is ruled out first, so that the choice below has something to choose
        // from.
        if (m_textureFormats.empty())
            throw CException("There are no available texture formats");
        const int32_t nIndex = ChooseTextureFormat(CPixelFormat::R8G8B8A8, ColorBitsOf(m_videoMode), 1);
        if (GetTextureFormat(nIndex).m_AlphaBits == 0)
            throw CException("There are no available alpha texture formats");
    } catch (const CException& e) {
        log.Printf("%s", e.GetMessage().CStr());
        bPassed = false;
    }
    log.EndBlock();
    return bPassed;
}

bool CGraphics_D3D9::TestD3D() {
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("CGraphics_D3D9::TestD3D()");
    bool bPassed = true;
    // Tries out the resources that drawing depends on. They are held by references local to the
    // try block, so they are released on success and also when a CException is thrown part way.
    try {
        CRefPtr<CVertexBuffer> pVertices = CreateVertexBuffer(1024, 24, VERTEX_QUAD, true);
        CRefPtr<CIndexBuffer> pIndices = CreateIndexBuffer(CIndexBuffer::kIndex16, 1024, false);
        CRefPtr<CBitmap> pBitmap(new CBitmap());
        pBitmap->m_Format = CPixelFormat::R8G8B8A8;
        if (!pBitmap->Create(256, 256))
            throw CException("CGraphics_D3D9::TestD3D() : CBitmap::Create(...) : FAILED");
        CHardwareTextureDesc desc;
        desc.m_pSource = pBitmap;
        desc.m_bMipmaps = false;
        desc.m_bFreePixels = false;
        desc.m_bDynamic = false;
        desc.m_nFormatRequest = -1;
        desc.m_nColorDither = 1;
        desc.m_nAlphaDither = 0;
        CRefPtr<CHardwareTexture> pTexture = CreateHardwareTexture(desc);
        if (!pTexture)
            throw CException("CGraphics_D3D9::TestD3D() : CreateHardwareTexture(...) : FAILED");
        // The locks cover the complete buffers: 1024 vertices of 24 bytes are 24576 bytes, 1024
        // indices of 16 bits are 2048.
        pVertices->Lock(0, 1024 * 24, true);
        pVertices->Unlock();
        pIndices->Lock(0, 1024 * 2, false);
        pIndices->Unlock();
    } catch (const CException&) {
        bPassed = false;
    }
    log.Printf("TestD3D() : %s", bPassed ? "OK" : "FAILED");
    log.EndBlock();
    return bPassed;
}

// ---- the quad index buffer ------------------------------------------------------------------------------------

void CGraphics_D3D9::EnsureQuadIndexBuffer() {
    if (m_nQuadCapacity >= 2048)
        return;
    // Doubling cannot leave 0, so the capacity starts at 1 and grows 1, 2, 4 up to 2048.
    if (m_nQuadCapacity == 0)
        m_nQuadCapacity = 1;
    while (m_nQuadCapacity < 2048)
        m_nQuadCapacity *= 2;
    if (m_pQuadIndices) {
        m_pQuadIndices->Release();
        m_pQuadIndices = nullptr;
    }
    ResizeQuadIndexBuffer();
}

// Builds the buffer for the current m_nQuadCapacity, replacing an existing one. The content is
// derived from the capacity alone, so it can be rebuilt at any time after a reset. Failure throws
// with m_pQuadIndices null.
void CGraphics_D3D9::ResizeQuadIndexBuffer() {
    if (m_pQuadIndices) {
        m_pQuadIndices->Release();
        m_pQuadIndices = nullptr;
    }
    // Six 16-bit indices per quad make 12 bytes: 2048 quads take 24576. As each quad uses four
    // vertices, 16-bit indices reach no further than 16384 quads.
    const uint32_t nBytes = static_cast<uint32_t>(m_nQuadCapacity) * 12;
    if (FAILED(m_pDevice->CreateIndexBuffer(nBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                            &m_pQuadIndices, nullptr)))
        throw CException("CGraphics_D3D9::ResizeQuadIndexBuffer() : FAILED");
    void* pData = nullptr;
    if (FAILED(m_pQuadIndices->Lock(0, nBytes, &pData, 0)) || !pData) {
        m_pQuadIndices->Release();
        m_pQuadIndices = nullptr;
        throw CException("CGraphics_D3D9::ResizeQuadIndexBuffer() : Lock(...) : FAILED");
    }
    uint8_t* p = static_cast<uint8_t*>(pData);
    for (int32_t i = 0; i < m_nQuadCapacity; ++i) {
        const uint16_t v = static_cast<uint16_t>(i * 4);
        // Two triangles share the diagonal from the first to the third corner. Quad 1 starts at
        // vertex 4 and gives 4, 6, 7 and 4, 5, 6. Vertices must therefore be supplied in order
        // around the quad.
        const uint16_t indices[6] = {v, static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3), v,
                                     static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2)};
        // Written low byte first, the layout in which D3DFMT_INDEX16 is read.
        for (uint16_t index : indices) {
            *p++ = static_cast<uint8_t>(index & 0xFF);
            *p++ = static_cast<uint8_t>(index >> 8);
        }
    }
    m_pQuadIndices->Unlock();
}

// ---- teardown -------------------------------------------------------------------------------------------------

void CGraphics_D3D9::ReleaseDevice() {
    CLogger& log = CLogger::GetInstance();
    // Surfaces and buffers are released before the device, and the device before the IDirect3D9
    // object that created it. Each pointer is tested and then nulled, so a repeated call does
    // nothing further to them.
    if (m_pDefaultTarget)
        DefaultTarget()->ReleaseAll();
    if (m_pQuadIndices) {
        m_pQuadIndices->Release();
        m_pQuadIndices = nullptr;
    }
    if (m_pDevice) {
        // Release returns the references that remain, so a number above 0 in the log means that
        // something still holds the device.
        log.Printf("m_pd3dDevice->Release() : %d", static_cast<int32_t>(m_pDevice->Release()));
        m_pDevice = nullptr;
    }
    if (m_pD3D) {
        log.Printf("m_pd3d->Release() : %d", static_cast<int32_t>(m_pD3D->Release()));
        m_pD3D = nullptr;
    }
}

void CGraphics_D3D9::Destroy() {
    // Makes a second call harmless: once the window is gone there is nothing left to do.
    if (!m_window.IsCreated())
        return;
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("CGraphics_D3D9::Destroy()");
    if (m_bDeviceReady) {
        // The application is told while the device still exists, so it can release its own
        // resources properly.
        if (m_pApp) {
            log.BeginBlock("CApplication::OnGraphicsDestroy()");
            m_pApp->OnGraphicsDestroy();
            log.EndBlock();
        }
        InvalidateDeviceObjects(false);
        ReleaseDevice();
        m_bDeviceReady = false;
    }
    // Has to precede the removal of the owner, since WindowProc ignores messages for a window
    // without one.
    WindowProc({Platform::WM_DESTROY, 0, 0});
    m_window.SetOwner(nullptr);
    m_window.Destroy();
    if (m_pInput)
        m_pInput->SetWindow(nullptr);
    m_pApp = nullptr;
    log.EndBlock();
    // A device that failed creation was never released through the teardown above.
    if (m_pD3D) {
        m_pD3D->Release();
        m_pD3D = nullptr;
    }
    if (m_nLibraryReferences > 0)
        --m_nLibraryReferences;
}

// ---- modes, frames and the lost device ------------------------------------------------------------------------

bool CGraphics_D3D9::ChangeVideoMode(const CVideoMode& request) {
    // Returns true when the new mode is active and false when the previous one had to be restored.
    // If that fails too, or there is no device, it throws.
    const bool bWasWindowed = !m_videoMode.m_bFullscreen;
    CVideoMode mode = request;
    AdjustVideoMode(mode);
    const int64_t nStart = ClockTime();
    // Reset fails while resources of the default pool are alive, so they go first. The clock was
    // read before this, which makes their release part of the interruption.
    InvalidateDeviceObjects(false);
    const CVideoMode previous = m_videoMode;
    m_videoMode = mode;
    PlaceWindow(m_videoMode);
    bool bResult = true;
    BuildPresentParameters(m_videoMode);
    HRESULT hr = m_pDevice ? m_pDevice->Reset(&m_presentParameters) : D3DERR_INVALIDCALL;
    if (FAILED(hr)) {
        CLogger::GetInstance().Printf(
            "CGraphics_D3D9::ChangeVideoMode(...) : Reset(...) : FAILED : %s : Trying to restore previous mode",
            D3D9ErrorToString(hr));
        // The window and the present parameters follow m_videoMode, so both are derived again from
        // the old mode before the second attempt.
        m_videoMode = previous;
        bResult = false;
        PlaceWindow(m_videoMode);
        BuildPresentParameters(m_videoMode);
        hr = m_pDevice ? m_pDevice->Reset(&m_presentParameters) : D3DERR_INVALIDCALL;
        if (FAILED(hr))
            throw CException("CGraphics_D3D9::ChangeVideoMode(...) : Reset(...) : FAILED : %s", D3D9ErrorToString(hr));
    }
    // Repeated after the reset, so that the window matches whichever mode is finally in force.
    PlaceWindow(m_videoMode);
    if (bWasWindowed != !m_videoMode.m_bFullscreen)
        UpdateCursor();
    m_bFrameReady = false;
    RestoreDeviceObjects();
    // Takes the whole change, including the rebuilding of resources, to the timer as one span.
    AdvanceClockStart(ClockTime() - nStart);
    return bResult;
}

// Returns true only if a scene was begun. On false the caller must not draw, but it can call again
// next frame, since each call tests the device anew and resets it as soon as that is possible.
bool CGraphics_D3D9::BeginFrame() {
    if (!m_pDevice)
        return false;
    const int64_t t0 = ClockTime();
    bool bResult = false;
    const HRESULT hr = m_pDevice->TestCooperativeLevel();
    bool bGoOn = true;
    if (hr == D3DERR_DEVICELOST) {
        CLogger::GetInstance().Printf("CGraphics_D3D9::TestCooperativeLevel() : FAILED : D3DERR_DEVICELOST");
        // A lost device cannot be reset yet. It has to report D3DERR_DEVICENOTRESET first, so this
        // frame is given up.
        bGoOn = false;
    } else if (hr == D3DERR_DEVICENOTRESET) {
        const int64_t t1 = ClockTime();
        InvalidateDeviceObjects(false);
        if (m_presentParameters.Windowed) {
            // The desktop may have changed while the device was lost.
            m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &m_displayMode);
            m_presentParameters.BackBufferFormat = m_displayMode.Format;
        }
        const HRESULT reset = m_pDevice->Reset(&m_presentParameters);
        if (FAILED(reset)) {
            CLogger::GetInstance().Printf("CGraphics_D3D9::Reset() : FAILED : %s", D3D9ErrorToString(reset));
            bGoOn = false;
        } else {
            UpdateCursor();
            m_bFrameReady = false;
            RestoreDeviceObjects();
            AdvanceClockStart(ClockTime() - t1);
        }
    }
    if (bGoOn)
        bResult = m_pDevice->BeginScene() == D3D_OK;
    // m_nLossStart is negative while frames succeed. The first failure sets it and later failures
    // keep it, so the span covers the complete outage: a failure at 1000 and the next success at
    // 5000 hand 4000 to the timer.
    if (!bResult && m_nLossStart < 0) {
        m_nLossStart = t0;
    } else if (bResult && m_nLossStart >= 0) {
        AdvanceClockStart(ClockTime() - m_nLossStart);
        m_nLossStart = -1;
    }
    return bResult;
}

void CGraphics_D3D9::InvalidateDeviceObjects(bool /*bLost*/) {
    // Every object drops its resources: a Direct3D 9 reset needs the default pool empty.
    GetDeviceObjectManager().InvalidateAll(false);
    // The quad buffer is in the default pool but is a raw pointer, so it is released by hand.
    // m_nQuadCapacity is kept, and RestoreDeviceObjects rebuilds the buffer at the same size from
    // it.
    if (m_pQuadIndices) {
        m_pQuadIndices->Release();
        m_pQuadIndices = nullptr;
    }
}

// Call after a successful Reset. A reset returns the device to its default states, so the state
// cache is reset before the engine's own defaults are set; otherwise it could still describe the
// states from before. The remaining resources are restored last, on a device that is already set
// up.
void CGraphics_D3D9::RestoreDeviceObjects() {
    ResizeQuadIndexBuffer();
    ResetStateCache();
    SetDefaultDeviceStates();
    RestoreResources();
}

}  // namespace Engine::Graphics
