/*
 * Wraps one SDL window, with an optional OpenGL context or a plain surface, and adds process-wide
 * helpers for the pointer and the monitor count. Create takes a reference on SDL's video service,
 * makes the window hidden and leaves showing it to Show; Destroy undoes this in reverse order. The
 * pixel format has to be given before Create, and a context can only be made once the window
 * exists. Window methods do nothing or answer false, null or zero while there is no window.
 * Several of the calls that can fail keep SDL's text in the error member.
 */
#include "engine/platform/SdlWindow.h"

#include "engine/platform/SdlFullscreen.h"

#include <SDL.h>

#include <cstring>

namespace Platform {

namespace {

// A 32x32 icon drawn in code, so the executable needs no resource file.
void SetBuiltInIcon(SDL_Window* window) {
    constexpr int kSize = 32;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (!icon)
        return;
    auto* pixels = static_cast<uint8_t*>(icon->pixels);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Rows are stepped by the surface's pitch, which may be larger than 32 * 4 bytes.
            uint8_t* p = pixels + y * icon->pitch + x * 4;
            const int dx = x - kSize / 2, dy = y - kSize / 2;
            // A disc of radius 15 around (16, 16): at y = 16, x = 2 gives 196 < 225 and is opaque,
            // while x = 1 gives 225 and is transparent.
            const bool inside = dx * dx + dy * dy < (kSize / 2 - 1) * (kSize / 2 - 1);
            // The gradients stay within a byte: at most 40 + 31 * 3 = 133 here and 60 + 31 * 2 =
            // 122 for green.
            p[0] = static_cast<uint8_t>(40 + y * 3);
            p[1] = static_cast<uint8_t>(60 + x * 2);
            p[2] = 150;
            p[3] = inside ? 255 : 0;
        }
    }
    SDL_SetWindowIcon(window, icon);
    // SDL keeps its own copy of the icon, so the surface can go at once.
    SDL_FreeSurface(icon);
}

}  // namespace

void CoverDisplay(SDL_Window* pWindow, int width, int height) {
    if (!pWindow || width <= 0 || height <= 0 || (SDL_GetWindowFlags(pWindow) & SDL_WINDOW_FULLSCREEN) != 0)
        return;
    SDL_Rect bounds{};
    // The corner is that of the display SDL reports for the window. If its bounds cannot be read,
    // the desktop origin (0, 0) is used.
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(pWindow), &bounds) != 0)
        bounds = SDL_Rect{};
    SDL_SetWindowPosition(pWindow, bounds.x, bounds.y);
    SDL_SetWindowSize(pWindow, width, height);
}

CSdlWindow::~CSdlWindow() { Destroy(); }

bool CSdlWindow::Create(const char* title, int width, int height, bool fullscreen, EKind kind) {
    // A second Create replaces the first window, and gives back its video reference before a new
    // one is taken.
    Destroy();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        m_error = SDL_GetError();
        return false;
    }
    // Set before the window is made, so that Destroy on the failure path below returns the
    // reference.
    m_bVideo = true;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (kind == EKind::OpenGL) {
        flags |= SDL_WINDOW_OPENGL;
        // Without a call to SetGLPixelFormat, SDL's current attributes are left as they are.
        if (m_bGLFormatGiven) {
            // The attributes hold for the windows made after them; one request, no second try with others.
            SDL_GL_ResetAttributes();
            // Only 16 selects 5/6/5; any other value, 24 and 32 alike, asks for 8/8/8.
            const bool b16 = m_glColorBits == 16;
            SDL_GL_SetAttribute(SDL_GL_RED_SIZE, b16 ? 5 : 8);
            SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, b16 ? 6 : 8);
            SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, b16 ? 5 : 8);
            SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, m_glDepthBits);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, m_glStencilBits);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        }
    }
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window =
        SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        // The text is copied before Destroy, whose SDL calls could replace it.
        m_error = SDL_GetError();
        Destroy();
        return false;
    }
    m_pWindow = window;
    SetBuiltInIcon(window);
    return true;
}

// The order matters: the context belongs to the window, and the window needs the video service.
// Each member is cleared once released, so a repeated call, such as the destructor's after an
// explicit Destroy, does nothing.
void CSdlWindow::Destroy() {
    if (m_pContext) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_pContext));
        m_pContext = nullptr;
    }
    if (m_pWindow) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(m_pWindow));
        m_pWindow = nullptr;
    }
    if (m_bVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_bVideo = false;
    }
}

void CSdlWindow::Show() {
    if (m_pWindow) {
        SDL_ShowWindow(static_cast<SDL_Window*>(m_pWindow));
        SDL_RaiseWindow(static_cast<SDL_Window*>(m_pWindow));
    }
}

void CSdlWindow::SetTitle(const char* title) {
    if (m_pWindow)
        SDL_SetWindowTitle(static_cast<SDL_Window*>(m_pWindow), title ? title : "");
}

void CSdlWindow::GetClientSize(int& width, int& height) const {
    // Both outputs are set even without a window, so callers read 0 x 0 and not stale values.
    width = height = 0;
    if (m_pWindow)
        SDL_GetWindowSize(static_cast<SDL_Window*>(m_pWindow), &width, &height);
}

// The width and height count only when going windowed; full screen takes the size of the display
// the window is on.
bool CSdlWindow::SetMode(int width, int height, bool fullscreen) {
    if (!m_pWindow)
        return false;
    SDL_Window* window = static_cast<SDL_Window*>(m_pWindow);
    if (fullscreen) {
        SDL_Rect bounds{};
        // This must come before the switch, because CoverDisplay leaves a window alone once it is
        // full screen. On a 1920x1080 display the window first becomes 1920x1080 at that display's
        // corner.
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) == 0)
            CoverDisplay(window, bounds.w, bounds.h);
    }
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        m_error = SDL_GetError();
        return false;
    }
    // Sized after full screen has been left, so that the size applies to the ordinary window.
    if (!fullscreen)
        SDL_SetWindowSize(window, width, height);
    return true;
}

void CSdlWindow::WarpMouse(int x, int y) {
    if (m_pWindow)
        SDL_WarpMouseInWindow(static_cast<SDL_Window*>(m_pWindow), x, y);
}

void CSdlWindow::SetGLPixelFormat(int colorBits, int depthBits, int stencilBits) {
    m_glColorBits = colorBits;
    m_glDepthBits = depthBits;
    m_glStencilBits = stencilBits;
    // Stays set, so later calls to Create ask for the same format until it is given again.
    m_bGLFormatGiven = true;
}

bool CSdlWindow::CreateGLContext(bool vsync) {
    if (!m_pWindow)
        return false;
    // The window holds one context at a time; an earlier one is deleted before its successor is
    // made.
    DeleteGLContext();
    SDL_GLContext context = SDL_GL_CreateContext(static_cast<SDL_Window*>(m_pWindow));
    if (!context) {
        m_error = SDL_GetError();
        return false;
    }
    m_pContext = context;
    // The interval applies to the current context, and SDL makes a new context current on
    // creation. The result is not checked, so a driver that refuses the interval does not make the
    // call fail.
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    return true;
}

bool CSdlWindow::MakeGLCurrent(bool current) {
    if (!m_pWindow)
        return false;
    // Letting go of the current context needs only the window; making one current also needs a
    // context.
    if (current && !m_pContext)
        return false;
    if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_pWindow), current ? m_pContext : nullptr) != 0) {
        m_error = SDL_GetError();
        return false;
    }
    return true;
}

void CSdlWindow::DeleteGLContext() {
    if (!m_pContext)
        return;
    // The context is detached first if it is current on the calling thread. Another context that
    // is current there is left alone.
    if (SDL_GL_GetCurrentContext() == m_pContext)
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_pWindow), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_pContext));
    m_pContext = nullptr;
}

void* CSdlWindow::GetGLProcAddress(const char* name) {
    // Entry points are looked up for the calling thread's current context, so a call made before
    // there is one answers null.
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_GL_GetCurrentContext())
        return nullptr;
    return SDL_GL_GetProcAddress(name);
}

bool CSdlWindow::SetGLSwapInterval(int interval) {
    // Acts on whichever context is current on the calling thread, not on a particular CSdlWindow.
    return SDL_GL_GetCurrentContext() && SDL_GL_SetSwapInterval(interval) == 0;
}

void CSdlWindow::SetBordered(bool bordered) {
    if (m_pWindow)
        SDL_SetWindowBordered(static_cast<SDL_Window*>(m_pWindow), bordered ? SDL_TRUE : SDL_FALSE);
}

void CSdlWindow::SetPosition(int x, int y) {
    if (m_pWindow)
        SDL_SetWindowPosition(static_cast<SDL_Window*>(m_pWindow), x, y);
}

void CSdlWindow::SetClientSize(int width, int height) {
    if (m_pWindow && width > 0 && height > 0)
        SDL_SetWindowSize(static_cast<SDL_Window*>(m_pWindow), width, height);
}

void CSdlWindow::SetAlwaysOnTop(bool onTop) {
    if (m_pWindow)
        SDL_SetWindowAlwaysOnTop(static_cast<SDL_Window*>(m_pWindow), onTop ? SDL_TRUE : SDL_FALSE);
}

void CSdlWindow::Minimize() {
    if (m_pWindow)
        SDL_MinimizeWindow(static_cast<SDL_Window*>(m_pWindow));
}

void CSdlWindow::Restore() {
    if (m_pWindow)
        SDL_RestoreWindow(static_cast<SDL_Window*>(m_pWindow));
}

// Only the pointer is kept, attached to the SDL window under the name "owner". It is lost with
// that window, so it must be set again after another Create.
void CSdlWindow::SetOwner(void* pOwner) {
    if (m_pWindow)
        SDL_SetWindowData(static_cast<SDL_Window*>(m_pWindow), "owner", pOwner);
}

void* CSdlWindow::GetOwner() const {
    return m_pWindow ? SDL_GetWindowData(static_cast<SDL_Window*>(m_pWindow), "owner") : nullptr;
}

bool CSdlWindow::HasFocus() const {
    return m_pWindow && (SDL_GetWindowFlags(static_cast<SDL_Window*>(m_pWindow)) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void CSdlWindow::SwapGL() {
    if (m_pWindow && m_pContext)
        SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_pWindow));
}

bool CSdlWindow::FillAndPresent(uint8_t r, uint8_t g, uint8_t b) {
    if (!m_pWindow)
        return false;
    SDL_Window* window = static_cast<SDL_Window*>(m_pWindow);
    // Fetched on each call, because a resize invalidates the surface SDL handed out earlier.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) {
        m_error = SDL_GetError();
        return false;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, r, g, b));
    return SDL_UpdateWindowSurface(window) == 0;
}

bool CSdlWindow::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!m_pWindow)
        return false;
    SDL_Surface* surface = SDL_GetWindowSurface(static_cast<SDL_Window*>(m_pWindow));
    if (!surface)
        return false;
    width = surface->w;
    height = surface->h;
    // The output rows are packed without padding, whatever the surface's pitch: 640x480 gives 640
    // * 480 * 4 = 1228800 bytes. RGBA32 means the byte order R, G, B, A on any machine.
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    return SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                             SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
}

void ShowSystemCursor(bool show) {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void CaptureMouse(bool capture) {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

bool HasMouseCapture() {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    // Only the window with the mouse focus is asked; with none, the answer is false.
    SDL_Window* window = SDL_GetMouseFocus();
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MOUSE_CAPTURE) != 0;
}

int GetMonitorCount() {
    // Asked before any window exists: the video service is held only for the question.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return 1;
    const int count = SDL_GetNumVideoDisplays();
    // Drops just the reference taken above, so a window that holds its own keeps the video service
    // up.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return count > 0 ? count : 1;
}

}  // namespace Platform
