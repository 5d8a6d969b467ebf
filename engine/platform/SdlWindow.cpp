#include "engine/platform/SdlWindow.h"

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
            uint8_t* p = pixels + y * icon->pitch + x * 4;
            const int dx = x - kSize / 2, dy = y - kSize / 2;
            const bool inside = dx * dx + dy * dy < (kSize / 2 - 1) * (kSize / 2 - 1);
            p[0] = static_cast<uint8_t>(40 + y * 3);
            p[1] = static_cast<uint8_t>(60 + x * 2);
            p[2] = 150;
            p[3] = inside ? 255 : 0;
        }
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace

CSdlWindow::~CSdlWindow() { Destroy(); }

bool CSdlWindow::Create(const char* title, int width, int height, bool fullscreen, EKind kind) {
    Destroy();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        m_error = SDL_GetError();
        return false;
    }
    m_bVideo = true;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (kind == EKind::OpenGL)
        flags |= SDL_WINDOW_OPENGL;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window =
        SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        m_error = SDL_GetError();
        Destroy();
        return false;
    }
    m_pWindow = window;
    SetBuiltInIcon(window);
    return true;
}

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
    width = height = 0;
    if (m_pWindow)
        SDL_GetWindowSize(static_cast<SDL_Window*>(m_pWindow), &width, &height);
}

bool CSdlWindow::SetMode(int width, int height, bool fullscreen) {
    if (!m_pWindow)
        return false;
    SDL_Window* window = static_cast<SDL_Window*>(m_pWindow);
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        m_error = SDL_GetError();
        return false;
    }
    if (!fullscreen)
        SDL_SetWindowSize(window, width, height);
    return true;
}

void CSdlWindow::WarpMouse(int x, int y) {
    if (m_pWindow)
        SDL_WarpMouseInWindow(static_cast<SDL_Window*>(m_pWindow), x, y);
}

bool CSdlWindow::CreateGLContext(bool vsync) {
    if (!m_pWindow)
        return false;
    SDL_GLContext context = SDL_GL_CreateContext(static_cast<SDL_Window*>(m_pWindow));
    if (!context) {
        m_error = SDL_GetError();
        return false;
    }
    m_pContext = context;
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    return true;
}

void CSdlWindow::SwapGL() {
    if (m_pWindow && m_pContext)
        SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_pWindow));
}

bool CSdlWindow::FillAndPresent(uint8_t r, uint8_t g, uint8_t b) {
    if (!m_pWindow)
        return false;
    SDL_Window* window = static_cast<SDL_Window*>(m_pWindow);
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
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    return SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                             SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
}

void ShowSystemCursor(bool show) {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

int GetMonitorCount() {
    // Asked before any window exists: the video service is held only for the question.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return 1;
    const int count = SDL_GetNumVideoDisplays();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return count > 0 ? count : 1;
}

}  // namespace Platform
