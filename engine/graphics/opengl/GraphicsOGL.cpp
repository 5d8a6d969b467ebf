/*
 * Runs the OpenGL driver from window to context and back. Create makes the window with its pixel
 * format, then the context, reads the driver's strings, builds the texture formats, tests the
 * result and only then tells the application. Window messages and Destroy meet in OnWindowDestroy,
 * which undoes this in reverse while the context still exists. The flag m_bDeviceReady separates a
 * working device from a rejected one and decides how much teardown runs. Device objects are
 * invalidated before a mode change or the loss of the context and restored afterwards.
 */
#include "engine/graphics/opengl/GraphicsOGL.h"

#include "engine/app/Application.h"
#include "engine/core/DirectXDrivers.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/opengl/DeviceObjectsOGL.h"

#include <cstdio>
#include <cstring>

namespace Engine::Graphics {

namespace {

// Offered to the application from the start of the program.
const bool s_bRegistered = [] {
    // The initialiser of a namespace-scope constant runs this lambda, so the factory is registered
    // during static initialisation without an explicit call.
    CApplicationDrivers::SetGraphicsFactory(CApplicationDrivers::GRAPHICS_OPENGL, &CGraphics_OGL::Create);
    return true;
}();

// The driver whose context answers the video-memory query (the query is a plain function).
CGraphics_OGL* g_pMemoryDriver = nullptr;

// These query tokens belong to the two vendor extensions and mean something only when the context
// lists the matching one, which QueryVideoMemory checks first.
constexpr GLenum kGpuMemoryTotalNVX = 0x9048;
constexpr GLenum kGpuMemoryFreeNVX = 0x9049;
constexpr GLenum kTextureFreeMemoryATI = 0x87FC;

// Video memory as the OpenGL driver reports it through one of the two vendor extensions (in kilobytes).
bool QueryVideoMemory(int64_t& total, int64_t& free) {
    CGraphics_OGL* pDriver = g_pMemoryDriver;
    if (!pDriver || !pDriver->IsDeviceReady() || !pDriver->GL().GetIntegerv)
        return false;
    const std::string& extensions = pDriver->GetExtensions();
    if (extensions.find("GL_NVX_gpu_memory_info") != std::string::npos) {
        // glGetIntegerv leaves its output alone when it raises an error, so a value that is still
        // -1 means the driver did not answer.
        GLint nTotal = -1, nFree = -1;
        pDriver->GL().GetIntegerv(kGpuMemoryTotalNVX, &nTotal);
        pDriver->GL().GetIntegerv(kGpuMemoryFreeNVX, &nFree);
        if (nTotal < 0 || nFree < 0)
            return false;
        // Widened before the multiplication: 4 GB is reported as 4194304 kilobytes, and times 1024
        // that is 4294967296, one more than 32 bits can hold.
        total = static_cast<int64_t>(nTotal) * 1024;
        free = static_cast<int64_t>(nFree) * 1024;
        return true;
    }
    if (extensions.find("GL_ATI_meminfo") != std::string::npos) {
        // This query writes four integers, so the array needs all four places although only the
        // first is used.
        GLint info[4] = {-1, -1, -1, -1};
        pDriver->GL().GetIntegerv(kTextureFreeMemoryATI, info);
        if (info[0] < 0)
            return false;
        // The extension tells only what is free; the total stays unknown.
        total = -1;
        free = static_cast<int64_t>(info[0]) * 1024;
        return true;
    }
    return false;
}

// Fits a byte count into 32 bits and keeps 0xFFFFFFFF free for "unknown", which a record stores as
// -1. A count of 6442450944 (6 GB) therefore becomes 0xFFFFFFFE and not 0xFFFFFFFF.
uint32_t ClampCount(int64_t value) {
    if (value < 0)
        return 0xFFFFFFFFu;
    return value >= 0xFFFFFFFFll ? 0xFFFFFFFEu : static_cast<uint32_t>(value);
}

const char* const kChangeDisplayFailed = "Engine::Graphics::CGraphics_OGL::WindowProc()::ChangeDisplaySettings(...) : FAILED";

}  // namespace

// The masks describe a pixel read as one integer of nBits, while format and type tell OpenGL how
// to read the same bytes. The two descriptions must agree: red 0xF800, green 0x07E0 and blue
// 0x001F go with GL_RGB and GL_UNSIGNED_SHORT_5_6_5, whose first component sits in the top bits.
CRefPtr<CTextureFormat_OGL> CTextureFormat_OGL::Plain(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                                                      int32_t nBits, GLenum format, GLenum internalFormat,
                                                      GLenum type) {
    CRefPtr<CTextureFormat_OGL> p(new CTextureFormat_OGL);
    p->m_Format.SetMasks(red, green, blue, alpha);
    p->m_Format.m_BitsPerPixel = nBits;
    p->m_nGLFormat = format;
    p->m_nGLInternalFormat = internalFormat;
    p->m_nGLType = type;
    return p;
}

// nIndex is the DXT number less one, so DXT1, DXT3 and DXT5 are 0, 2 and 4. DXT1 packs a block of
// 4 x 4 pixels into 8 bytes, which gives 4 bits a pixel; the other two use 16 bytes and give 8.
// The type is 0 because a compressed upload takes no pixel type.
CRefPtr<CTextureFormat_OGL> CTextureFormat_OGL::Compressed(int32_t nIndex, int32_t nBits, GLenum internalFormat) {
    CRefPtr<CTextureFormat_OGL> p(new CTextureFormat_OGL);
    p->m_Format.m_Kind = CPixelFormat::KIND_DXT;
    p->m_Format.m_DxtType = nIndex;
    p->m_Format.m_BitsPerPixel = nBits;
    p->m_nGLFormat = GL_RGBA;
    p->m_nGLInternalFormat = internalFormat;
    p->m_nGLType = 0;
    return p;
}

// The position in the returned list is the format's index throughout the driver. It is not the
// same on every machine: the first reversed 4444 format is at 3 without the compressed formats and
// at 6 with them. Compressed formats need both extensions as well as a resolved upload function.
std::vector<CRefPtr<CTextureFormat_OGL>> BuildTextureFormats(const char* pExtensions, bool bCompressedUpload) {
    const std::string extensions = pExtensions ? pExtensions : "";
    const bool bCompressed = bCompressedUpload &&
                             extensions.find("GL_ARB_texture_compression") != std::string::npos &&
                             extensions.find("GL_EXT_texture_compression_s3tc") != std::string::npos;
    using F = CTextureFormat_OGL;
    std::vector<CRefPtr<CTextureFormat_OGL>> formats;
    formats.push_back(F::Plain(0xF800, 0x07E0, 0x001F, 0, 16, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5));
    formats.push_back(F::Plain(0xF000, 0x0F00, 0x00F0, 0x000F, 16, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4));
    formats.push_back(F::Plain(0xF800, 0x07C0, 0x003E, 0x0001, 16, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1));
    if (bCompressed) {
        formats.push_back(F::Compressed(0, 4, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT));
        formats.push_back(F::Compressed(2, 8, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT));
        formats.push_back(F::Compressed(4, 8, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT));
    }
    formats.push_back(F::Plain(0x000F, 0x00F0, 0x0F00, 0xF000, 16, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4_REV));
    formats.push_back(F::Plain(0x001F, 0x07E0, 0xF800, 0, 16, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5_REV));
    formats.push_back(F::Plain(0x001F, 0x03E0, 0x7C00, 0x8000, 16, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_1_5_5_5_REV));
    formats.push_back(F::Plain(0xFF000000u, 0x00FF0000, 0x0000FF00, 0x000000FF, 32, GL_RGBA, GL_RGBA,
                               GL_UNSIGNED_INT_8_8_8_8));
    formats.push_back(F::Plain(0, 0, 0, 0xFF, 8, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE));
    // The pixels have four bytes, but the internal format is GL_RGB, so the fourth byte is read
    // and dropped. The zero alpha mask records the same thing.
    formats.push_back(F::Plain(0x000000FF, 0x0000FF00, 0x00FF0000, 0, 32, GL_RGBA, GL_RGB, GL_UNSIGNED_BYTE));
    // With GL_UNSIGNED_BYTE the components follow in memory order, red first. Read as a
    // little-endian integer, red is then the lowest byte, the reverse of GL_UNSIGNED_INT_8_8_8_8
    // above.
    formats.push_back(F::Plain(0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000u, 32, GL_RGBA, GL_RGBA,
                               GL_UNSIGNED_BYTE));
    return formats;
}

// The record holds total and free bytes as unsigned numbers in signed fields, with -1 for unknown;
// a negative argument leaves its field alone. Known values only grow: a free count of 300 MB
// followed by one of 200 MB stays at 300 MB.
void MergeVideoMemory(int32_t record[2], int64_t nTotal, int64_t nFree) {
    const uint32_t recordTotal = static_cast<uint32_t>(record[0]);
    const uint32_t recordFree = static_cast<uint32_t>(record[1]);
    if (nTotal >= 0) {
        const uint32_t total = ClampCount(nTotal);
        // A recorded total of 0 is kept, and a new total of 0 replaces only an unknown one.
        if (record[0] == -1 || (recordTotal != 0 && total != 0 && total > recordTotal))
            record[0] = static_cast<int32_t>(total);
    }
    if (nFree >= 0) {
        const uint32_t free = ClampCount(nFree);
        if (record[1] == -1 || free > recordFree)
            record[1] = static_cast<int32_t>(free);
    }
}

// Returns an empty string when there is no objection, which includes a version that is null or
// does not start with two numbers. The parts are compared as numbers: "1.2.1" is refused, while
// "1.10" passes because 10 is not below 3.
std::string CheckVersionString(const char* pVersion) {
    int nMajor = 0, nMinor = 0;
    if (!pVersion || std::sscanf(pVersion, "%d.%d", &nMajor, &nMinor) != 2)
        return {};
    if (nMajor < 1 || (nMajor == 1 && nMinor < 3)) {
        char text[256];
        std::snprintf(text, sizeof(text), "Unsupported driver version (Found : %s, Required : %d.%d)", pVersion, 1, 3);
        return text;
    }
    return {};
}

// The first entry with the right size and depth is kept whatever its rate. A later one replaces it
// only with a higher rate that, when a rate was asked for, does not exceed it: entries of 60, 75
// and 85 Hz give 75 for a request of 75 and 85 for a request of 0. Without a match, found is left
// untouched.
bool FindDisplayModeIn(Platform::IDisplaySettings& display, const CVideoMode& mode, Platform::SDisplayMode& found) {
    const int32_t nWidth = mode.m_nScreenWidth > 0 ? mode.m_nScreenWidth : mode.m_nWidth;
    const int32_t nHeight = mode.m_nScreenHeight > 0 ? mode.m_nScreenHeight : mode.m_nHeight;
    const int32_t nBits = mode.m_nBitsPerPixel <= 16 ? 16 : 32;
    bool bFound = false;
    Platform::SDisplayMode kept;
    Platform::SDisplayMode entry;
    for (int index = 0; display.EnumMode(index, entry); ++index) {
        if (entry.width != nWidth || entry.height != nHeight || entry.bitsPerPixel != nBits)
            continue;
        if (!bFound) {
            kept = entry;
            bFound = true;
        } else if (mode.m_nRefreshRate != 0) {
            if (entry.refreshRate <= mode.m_nRefreshRate && entry.refreshRate > kept.refreshRate)
                kept = entry;
        } else if (entry.refreshRate > kept.refreshRate) {
            kept = entry;
        }
    }
    if (bFound)
        found = kept;
    return bFound;
}

ClassTypeNode* CGraphics_OGL::GetStaticType() {
    // Built on the first call, and the base class's node is fetched while it is built, so the
    // parent exists before the child in any order of use.
    static ClassTypeNode s_node{CGraphics::GetStaticType()};
    return &s_node;
}

CGraphics_OGL::CGraphics_OGL(CInput* pInput) : CGraphics(pInput), m_gl(SGLFunctions::System()) {
    m_pDefaultTarget = CRefPtr<CRenderTarget>(new CRenderTarget_OGL(this));
    m_pDefaultTarget->m_nRestorePass = CDeviceObject::kRestorePassRenderer;
    m_pCurrentTarget = m_pDefaultTarget;
}

CGraphicsDriver* CGraphics_OGL::Create(CInput* pInput) { return new CGraphics_OGL(pInput); }

// The cast holds because the constructor makes the default target as a CRenderTarget_OGL.
CRenderTarget_OGL* CGraphics_OGL::DefaultTarget() const { return static_cast<CRenderTarget_OGL*>(m_pDefaultTarget.Get()); }

CRenderTarget_OGL* CGraphics_OGL::CurrentTarget() const { return static_cast<CRenderTarget_OGL*>(m_pCurrentTarget.Get()); }

CGraphics_OGL::~CGraphics_OGL() {
    // The query is a plain function that reaches the driver through a global pointer, so both go
    // before this object does. If another driver has registered since, its registration stays.
    if (g_pMemoryDriver == this) {
        g_pMemoryDriver = nullptr;
        CDirectXDrivers::SetVideoMemoryQuery(nullptr);
    }
    // A window that was never destroyed through Destroy still takes its device objects' names and its context with
    // it, so nothing that outlives this part of the driver touches OpenGL.
    if (m_window.HasGLContext()) {
        // Deleting texture and framebuffer names needs the current context, so the objects let go
        // of them before DestroyContext.
        if (m_bDeviceReady)
            InvalidateDeviceObjects(false);
        DestroyContext();
    }
    m_bDeviceReady = false;
    // The targets reach their driver through a cast to CGraphics_OGL, so they are dropped while
    // this part of the object still exists.
    m_pCurrentTarget = nullptr;
    m_pDefaultTarget = nullptr;
    for (CWeakPtr<CDeviceObject>& slot : m_boundTextures)
        slot = nullptr;
}

// The context comes and goes with the window, in Create and OnWindowDestroy. These three device
// methods therefore make and free nothing; two of them only report whether the device is ready.
bool CGraphics_OGL::CreateDevice(const CVideoMode& /*mode*/) { return m_bDeviceReady; }

void CGraphics_OGL::ReleaseDevice() {}

bool CGraphics_OGL::ResetDevice(const CVideoMode& /*mode*/) { return m_bDeviceReady; }

// Returns true only when the window exists, the device passed its tests and the application
// accepted it. Reject clears m_bDeviceReady, so each later stage is skipped after a refusal
// without a jump.
bool CGraphics_OGL::Create(const CString& title, const CVideoMode& request) {
    CLogger& log = CLogger::GetInstance();
    m_bQuit = false;
    bool bRejected = false;

    if (m_pApp && !m_bHasDisplay) {
        const CDisplayMode& desktop = m_pApp->GetDesktopMode();
        if (desktop.m_nWidth > 0 && desktop.m_nHeight > 0)
            SetDisplay(desktop, m_pApp->GetDisplayModes());
    }
    m_videoMode = request;
    m_videoMode.m_flags[VIDEO_FLAG_FORCE_FULLSCREEN] = false;
    m_videoMode.m_flags[VIDEO_FLAG_FORCE_WINDOWED] = false;
    AdjustVideoMode(m_videoMode);

    // The pixel format is asked for before the window exists: the system fixes it with the window.
    const int32_t nColorBits = m_videoMode.m_nBitsPerPixel == 16 ? 16 : 32;
    // A depth of 0 stays 0, 16 stays 16 and anything else asks for 24, so a request of 32 becomes
    // 24. SetupPixelFormat repeats these rules for its log, and the two must stay in step.
    const int32_t nDepth = m_videoMode.m_nDepthBits == 0 ? 0 : (m_videoMode.m_nDepthBits == 16 ? 16 : 24);
    m_window.SetGLPixelFormat(nColorBits, nDepth, m_videoMode.m_nStencilBits);
    const int32_t nWidth = m_videoMode.m_nScreenWidth > 0 ? m_videoMode.m_nScreenWidth : m_videoMode.m_nWidth;
    const int32_t nHeight = m_videoMode.m_nScreenHeight > 0 ? m_videoMode.m_nScreenHeight : m_videoMode.m_nHeight;
    if (!m_window.Create("", nWidth, nHeight, false, Platform::CSdlWindow::EKind::OpenGL)) {
        log.Printf("Engine::Graphics::CGraphics_OGL::Create() : CreateWindow(...) : FAILED : %s",
                   m_window.GetError().c_str());
        return false;
    }
    m_window.SetOwner(this);
    if (m_pInput)
        m_pInput->SetWindow(m_window.GetHandle());
    m_window.SetTitle(title.CStr());
    PlaceWindow(m_videoMode);

    log.BeginBlock("Engine::Graphics::CGraphics_OGL::Create()");
    if (SetupPixelFormat(m_videoMode)) {
        m_bDeviceReady = true;
        LoadDriverInfo();
    }
    if (m_bDeviceReady && m_videoMode.m_flags[VIDEO_FLAG_HARDWARE_ONLY] &&
        std::strcmp(GLString(m_gl, GL_RENDERER), "GDI Generic") == 0) {
        log.Printf("Hardware Acceleration Not Found");
        Reject();
        bRejected = true;
    }
    if (m_bDeviceReady) {
        // Must come before the tests: it fills the memory report and the format list that
        // CheckDriver reads.
        DetermineVideoMemory();
        bool bPassed = true;
        if (m_bCheckVideoMemory)
            bPassed = CheckDriver();
        if (bPassed)
            bPassed = TestGL();
        if (!bPassed) {
            Reject();
            bRejected = true;
        }
    }
    if (m_bDeviceReady) {
        Platform::CSdlWindow::SetGLSwapInterval(m_videoMode.m_bVSync ? 1 : 0);
        if (m_videoMode.m_bFullscreen) {
            // When no mode matches, m_fullscreenMode keeps its former value. A failed switch is
            // only logged, and creation goes on.
            FindDisplayMode(m_videoMode);
            if (!Display().ChangeToFullscreen(m_window, m_fullscreenMode))
                log.Printf("Engine::Graphics::CGraphics_OGL::Create()::ChangeDisplaySettings(...) : FAILED");
        }
        m_window.Show();
        SetFullViewport(nWidth, nHeight);
        DefaultTarget()->MakeBackBuffer();
        UpdateCursor();
        // A window shown for the first time is the active one, whether or not a window manager says so.
        Platform::PostWindowMessage({Platform::WM_ACTIVATEAPP, 1, 0});
        Platform::PostWindowMessage({Platform::WM_ACTIVATE, 1, 0});
        if (m_pApp) {
            log.BeginBlock("CApplication::OnGraphicsCreate()");
            // A refusal here makes Create return false but does not go through Reject, so the
            // window and the context stay until Destroy or the destructor takes them.
            const bool bCreated = m_pApp->OnGraphicsCreate();
            log.EndBlock();
            if (!bCreated)
                bRejected = true;
        }
    }
    log.EndBlock();
    return !bRejected && m_window.IsCreated() && m_bDeviceReady;
}

// Runs before the application has heard of OnGraphicsCreate, and clearing the flag first also
// keeps OnWindowDestroy from calling OnGraphicsDestroy. The application pointer is dropped, so it
// has to be set again before another attempt.
void CGraphics_OGL::Reject() {
    m_bDeviceReady = false;
    // The window's destruction tears the device down; with the device no longer ready only the context goes.
    OnWindowDestroy();
    m_window.Destroy();
    if (m_pInput)
        m_pInput->SetWindow(nullptr);
    m_pApp = nullptr;
}

// In fullscreen only the border and the stacking change here; the size comes with the display
// switch. A windowed mode gets its border and client size in any case, but its position only when
// the desktop is known.
void CGraphics_OGL::PlaceWindow(const CVideoMode& mode) {
    if (!m_window.IsCreated())
        return;
    const int32_t nWidth = mode.m_nScreenWidth > 0 ? mode.m_nScreenWidth : mode.m_nWidth;
    const int32_t nHeight = mode.m_nScreenHeight > 0 ? mode.m_nScreenHeight : mode.m_nHeight;
    if (mode.m_bFullscreen) {
        m_window.SetBordered(false);
        m_window.SetAlwaysOnTop(mode.m_bTopmost);
        return;
    }
    m_window.SetAlwaysOnTop(false);
    m_window.SetBordered(true);
    m_window.SetClientSize(nWidth, nHeight);
    if (m_bHasDisplay) {
        const CWindowPlacement placement = GetWindowPlacement(mode);
        m_window.SetPosition(placement.m_nLeft, placement.m_nTop);
    }
}

// Expects the window to exist already with its pixel format, and adds the context and makes it
// current. The descriptor is only written to the log, not passed to the system. Every way out
// closes the log block it opened.
bool CGraphics_OGL::SetupPixelFormat(const CVideoMode& mode) {
    CLogger& log = CLogger::GetInstance();
    log.Printf("GetDC() : 0x%08x", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_window.GetHandle())));
    log.BeginBlock("Engine::Graphics::CGraphics_OGL::SetupPixelFormat");

    // The request as the classic pixel-format descriptor reads: 32 colour bits stand for 8/8/8.
    const int32_t nColorBits = mode.m_nBitsPerPixel == 16 ? 16 : 32;
    const int32_t nDepth = mode.m_nDepthBits == 0 ? 0 : (mode.m_nDepthBits == 16 ? 16 : 24);
    log.BeginBlock("PIXELFORMATDESCRIPTOR");
    log.Printf("nSize        = %d", 40);
    log.Printf("nVersion     = %d", 1);
    log.Printf("dwFlags      = %d", 0x25);
    log.Printf("iPixelType   = %d", 0);
    log.Printf("cColorBits   = %d", nColorBits);
    log.Printf("cDepthBits   = %d", nDepth);
    log.Printf("cAccumBits   = %d", 0);
    log.Printf("cStencilBits = %d", mode.m_nStencilBits);
    log.EndBlock();
    // The window was made with this format: the system chose it then, or the window would not exist.
    const bool bFormat = m_window.IsCreated();
    log.Printf("ChoosePixelFormat() : %d", bFormat ? 1 : 0);
    if (!bFormat) {
        log.EndBlock();
        return false;
    }
    log.Printf("SetPixelFormat() : %s", "OK");

    if (!m_window.CreateGLContext(mode.m_bVSync)) {
        log.Printf("wglCreateContext(...) : FAILED (%s)", m_window.GetError().c_str());
        log.EndBlock();
        return false;
    }
    log.Printf("wglCreateContext(...) : 0x%08x",
               static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_window.GetGLContextHandle())));
    log.Printf("OK");
    if (!m_window.MakeGLCurrent(true)) {
        // Deleted at once, so a failed setup leaves no context behind for OnWindowDestroy or the
        // destructor to find.
        m_window.DeleteGLContext();
        log.Printf("wglMakeCurrent(...) : FAILED");
        log.EndBlock();
        return false;
    }
    log.Printf("wglMakeCurrent(...) : OK");
    log.EndBlock();
    return true;
}

// Call this only after the device objects have been invalidated, because their names cannot be
// deleted once no context is current.
void CGraphics_OGL::DestroyContext() {
    CLogger& log = CLogger::GetInstance();
    log.Printf("wglMakeCurrent(...)");
    m_window.MakeGLCurrent(false);
    log.Printf("wglDeleteContext(...)");
    m_window.DeleteGLContext();
}

// Needs a current context, since glGetString answers null without one. The extension string is
// kept, because the format list and the memory query search it later.
void CGraphics_OGL::LoadDriverInfo() {
    CLogger& log = CLogger::GetInstance();
    m_extensions = GLString(m_gl, GL_EXTENSIONS);
    log.BeginBlock("OpenGL Driver Info");
    log.Printf("GL_VENDOR : %s", GLString(m_gl, GL_VENDOR));
    log.Printf("GL_VERSION : %s", GLString(m_gl, GL_VERSION));
    log.Printf("GL_RENDERER : %s", GLString(m_gl, GL_RENDERER));
    log.BeginBlock("GL_EXTENSIONS");
    size_t start = 0;
    while (start < m_extensions.size()) {
        const size_t end = m_extensions.find_first_of(" \t\r\n", start);
        const size_t stop = end == std::string::npos ? m_extensions.size() : end;
        // Two separators in a row give an empty piece, which is skipped. Moving to stop + 1 also
        // ends the loop, as it passes the end of the string after the last name.
        if (stop > start)
            log.Printf("%s", m_extensions.substr(start, stop - start).c_str());
        start = stop + 1;
    }
    log.EndBlock();
    log.EndBlock();

    auto has = [this](const char* name) { return m_extensions.find(name) != std::string::npos; };
    // Cleared first, so a group whose extension is missing reads as null and keeps no address from
    // an earlier call.
    m_gl.ClearExtensions();
    m_gl.Resolve(SGLFunctions::GROUP_BASE, m_pResolver);
    if (has("GL_ARB_texture_compression"))
        m_gl.Resolve(SGLFunctions::GROUP_COMPRESSION, m_pResolver);
    if (has("GL_EXT_framebuffer_object"))
        m_gl.Resolve(SGLFunctions::GROUP_FRAMEBUFFER, m_pResolver);
    if (has("GL_EXT_draw_range_elements"))
        m_gl.Resolve(SGLFunctions::GROUP_DRAW_RANGE, m_pResolver);
    if (has("GL_ARB_fragment_program"))
        m_gl.Resolve(SGLFunctions::GROUP_PROGRAM, m_pResolver);
    if (has("GL_ARB_vertex_buffer_object"))
        m_gl.Resolve(SGLFunctions::GROUP_BUFFER, m_pResolver);
}

// Does more than measure memory: it also replaces the texture formats and restores the device
// objects. The global pointer is set before the query is installed, because the query reads it.
// The formats are replaced before the restore, so objects come back with the new list in place.
void CGraphics_OGL::DetermineVideoMemory() {
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("Video memory determination");
    g_pMemoryDriver = this;
    CDirectXDrivers::SetVideoMemoryQuery(&QueryVideoMemory);
    int64_t nTotal = -1, nFree = -1;
    if (CDirectXDrivers::GetVideoMemory(nTotal, nFree) && m_pVideoMemoryReport)
        MergeVideoMemory(m_pVideoMemoryReport, nTotal, nFree);
    log.EndBlock();

    SetTextureFormatsOGL(BuildTextureFormats(m_extensions.c_str(), m_gl.CompressedTexImage2DARB != nullptr));
    LogTextureFormats();
    RestoreDeviceObjects();
}

// Each failed condition throws, and the one handler logs the text and turns it into false, so no
// CException leaves this method.
bool CGraphics_OGL::CheckDriver() {
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("CGraphics_OGL::CheckDriver");
    try {
        // The check is skipped when either number is -1, for no requirement or an unknown amount.
        // Both are compared as unsigned, so a clamped count stored as -2 counts as 4294967294
        // bytes and not as too little.
        if (m_pVideoMemoryReport && m_nRequiredVideoMemory != -1 && m_pVideoMemoryReport[1] != -1 &&
            static_cast<uint32_t>(m_pVideoMemoryReport[1]) < static_cast<uint32_t>(m_nRequiredVideoMemory)) {
            throw CException("Not enough free video memory (Free : %d, Minimum : %d, Total : %d)",
                             m_pVideoMemoryReport[1], m_nRequiredVideoMemory, m_pVideoMemoryReport[0]);
        }
        if (m_textureFormats.empty())
            throw CException("There are no available texture formats");
        const int32_t nIndex = ChooseTextureFormat(CPixelFormat::R8G8B8A8, GetTextureColorBits(), 1);
        if (nIndex < 0 || GetTextureFormat(nIndex).m_AlphaBits == 0)
            throw CException("There are no available alpha texture formats");
        const std::string version = CheckVersionString(GLString(m_gl, GL_VERSION));
        if (!version.empty())
            throw CException("%s", version.c_str());
    } catch (const CException& e) {
        log.Printf("%s", e.GetMessage().CStr());
        log.EndBlock();
        return false;
    }
    log.EndBlock();
    return true;
}

// Makes one object of each basic kind and locks both buffers over their full length, 1024 * 24 =
// 24576 bytes of vertices and 1024 * 2 = 2048 bytes of indices. Only a thrown CException counts as
// failure; the results of Lock are not looked at.
bool CGraphics_OGL::TestGL() {
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("CGraphics_OGL::TestGL()");
    bool bOK = true;
    try {
        CRefPtr<CVertexBuffer> pVertices = CreateVertexBuffer(1024, 24, VERTEX_QUAD, true);
        CRefPtr<CIndexBuffer> pIndices = CreateIndexBuffer(CIndexBuffer::kIndex16, 1024, false);
        CRefPtr<CBitmap> pBitmap(new CBitmap);
        pBitmap->m_Format = CPixelFormat::R8G8B8A8;
        pBitmap->Create(256, 256);
        CHardwareTextureDesc desc;
        desc.m_pSource = pBitmap;
        CRefPtr<CHardwareTexture> pTexture = CreateHardwareTexture(desc);
        pVertices->Lock(0, 1024 * 24, true);
        pVertices->Unlock();
        pIndices->Lock(0, 1024 * 2, true);
        pIndices->Unlock();
        pTexture = nullptr;
        pIndices = nullptr;
        pVertices = nullptr;
    } catch (const CException& e) {
        log.Printf("%s", e.GetMessage().CStr());
        bOK = false;
    }
    log.Printf("TestOGL() : %s", bOK ? "OK" : "FAILED");
    log.EndBlock();
    return bOK;
}

bool CGraphics_OGL::FindDisplayMode(const CVideoMode& mode) {
    Platform::SDisplayMode found;
    if (!FindDisplayModeIn(Display(), mode, found))
        return false;
    m_fullscreenMode = found;
    return true;
}

// Switches the mode while the context stays alive. If the display refuses, the previous mode is
// put back and the result is false; if that fails too, the method throws.
bool CGraphics_OGL::ChangeVideoMode(const CVideoMode& request) {
    CVideoMode mode = request;
    AdjustVideoMode(mode);

    CTimer* pTimer = m_pApp ? &m_pApp->GetTimer() : nullptr;
    const bool bTimed = pTimer && pTimer->IsRunning();
    const int64_t nElapsed = bTimed ? pTimer->GetTime() : 0;

    // Device objects let go of their OpenGL names before the window and the display change, and
    // RestoreDeviceObjects below brings them back for the mode that took effect.
    InvalidateDeviceObjects(false);
    const CVideoMode previous = m_videoMode;
    m_videoMode = mode;
    PlaceWindow(m_videoMode);

    bool bResult = true;
    if (m_videoMode.m_bFullscreen) {
        FindDisplayMode(m_videoMode);
        if (!Display().ChangeToFullscreen(m_window, m_fullscreenMode)) {
            CLogger::GetInstance().Printf("%s : Trying to restore previous mode", kChangeDisplayFailed);
            m_videoMode = previous;
            bResult = false;
            PlaceWindow(m_videoMode);
            if (previous.m_bFullscreen) {
                FindDisplayMode(previous);
                if (!Display().ChangeToFullscreen(m_window, m_fullscreenMode))
                    throw CException("%s", kChangeDisplayFailed);
            } else {
                Display().RestoreDesktop(m_window);
            }
        }
        if (m_videoMode.m_bFullscreen)
            Platform::CSdlWindow::SetGLSwapInterval(m_videoMode.m_bVSync ? 1 : 0);
    } else {
        Display().RestoreDesktop(m_window);
    }

    // Placed again after the display switch, so border, size and position belong to the mode that
    // was kept, which may be the previous one.
    PlaceWindow(m_videoMode);
    m_bFrameReady = false;
    RestoreDeviceObjects();
    // Hands the timer the time the switch took: with 5000 before and 5800 after, the offset is
    // 800. A stopped timer is left alone.
    if (bTimed)
        pTimer->AddOffset(pTimer->GetTime() - nElapsed);
    UpdateCursor();
    return bResult;
}

void CGraphics_OGL::DriverWindowProc(const Platform::SWindowMessage& message) { OpenGLWindowProc(message); }

// The driver does its own part first and then passes the message to HandleWindowMessage. Leaving a
// fullscreen application is the exception: the common handling runs first, then the window is
// minimised and the desktop mode returns. In windowed mode activation goes straight to the common
// handling.
int64_t CGraphics_OGL::OpenGLWindowProc(const Platform::SWindowMessage& message) {
    switch (message.msg) {
    case Platform::WM_DESTROY:
        OnWindowDestroy();
        break;
    case Platform::WM_PAINT:
        // Repaints only while the application is inactive; an active one gets no Present from this
        // message.
        if (m_pApp && !m_pApp->IsActive())
            Present();
        break;
    case Platform::WM_ACTIVATEAPP:
        if (m_bDeviceReady && m_videoMode.m_bFullscreen) {
            if (message.wParam == 0) {
                const int64_t nResult = HandleWindowMessage(message);
                m_window.Minimize();
                Display().RestoreDesktop(m_window);
                return nResult;
            }
            if (!Display().ChangeToFullscreen(m_window, m_fullscreenMode))
                CLogger::GetInstance().Printf("%s", kChangeDisplayFailed);
            m_window.Restore();
            m_window.Show();
        }
        break;
    default:
        break;
    }
    return HandleWindowMessage(message);
}

// The order matters: the application is told while its device objects still work, then the objects
// give up their names, and only then does the context go. With the flag cleared and no context
// left, a second call does nothing but log.
void CGraphics_OGL::OnWindowDestroy() {
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("Engine::Graphics::CGraphics_OGL::WM_DESTROY()");
    if (m_bDeviceReady) {
        if (m_pApp) {
            log.BeginBlock("CApplication::OnGraphicsDestroy()");
            m_pApp->OnGraphicsDestroy();
            log.EndBlock();
        }
        InvalidateDeviceObjects(false);
        m_pDefaultTarget->Invalidate(false);
        DefaultTarget()->FreeSavedPixels();
        DestroyContext();
        if (m_videoMode.m_bFullscreen)
            Display().RestoreDesktop(m_window);
        m_bDeviceReady = false;
    } else if (m_window.HasGLContext()) {
        // A driver rejected after its context was made still owns that context.
        DestroyContext();
    }
    log.EndBlock();
}

void CGraphics_OGL::Destroy() {
    if (m_window.IsCreated()) {
        // Sent directly and not posted, so the teardown is finished, with the window still there,
        // before m_window.Destroy.
        DriverWindowProc({Platform::WM_DESTROY, 0, 0});
        ReleaseBatches();
        m_window.Destroy();
        if (m_pInput)
            m_pInput->SetWindow(nullptr);
    }
    m_pApp = nullptr;
}

// Needs a current context and is not a read-only call: it resolves the entry points again,
// rebuilds the format list and restores the device objects.
bool CGraphics_OGL::LogDriverInfo() {
    LoadDriverInfo();
    DetermineVideoMemory();
    return true;
}

CRefPtr<CTextureFormat_OGL> CGraphics_OGL::GetFormatOGL(int32_t nIndex) const {
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_formatsOGL.size())
        return nullptr;
    return m_formatsOGL[static_cast<size_t>(nIndex)];
}

// Returns the first format whose description is equal, or null when there is none.
CRefPtr<CTextureFormat_OGL> CGraphics_OGL::FindFormatOGL(const CPixelFormat& format) const {
    for (const CRefPtr<CTextureFormat_OGL>& p : m_formatsOGL)
        if (p->m_Format == format)
            return p;
    return nullptr;
}

// Keeps both lists in the same order, so one index names the same format in m_textureFormats and
// m_formatsOGL. Change them only together, and pass no null entry, as each one is dereferenced.
void CGraphics_OGL::SetTextureFormatsOGL(const std::vector<CRefPtr<CTextureFormat_OGL>>& formats) {
    m_formatsOGL = formats;
    m_textureFormats.clear();
    for (const CRefPtr<CTextureFormat_OGL>& p : formats)
        m_textureFormats.push_back(p->m_Format);
}

}  // namespace Engine::Graphics
