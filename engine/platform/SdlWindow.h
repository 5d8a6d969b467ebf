#pragma once
// The application's one window: made hidden, shown once the driver is ready, with a plain surface or an OpenGL
// context. The system cursor and the monitor count live here too.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

class CSdlWindow {
public:
    enum class EKind { Plain, OpenGL };

    CSdlWindow() = default;
    CSdlWindow(const CSdlWindow&) = delete;
    CSdlWindow& operator=(const CSdlWindow&) = delete;
    ~CSdlWindow();

    // Makes a hidden window with the client size and the built-in icon; false, with the reason in GetError, when
    // the system cannot make it.
    bool Create(const char* title, int width, int height, bool fullscreen, EKind kind);
    // Destroys the context and the window.
    void Destroy();
    bool IsCreated() const { return m_pWindow != nullptr; }
    // The system's window handle (an SDL window); null before Create.
    void* GetHandle() const { return m_pWindow; }
    void Show();
    // The title in UTF-8; an empty one clears it.
    void SetTitle(const char* title);
    void GetClientSize(int& width, int& height) const;
    // Resizes the client area and switches fullscreen (the desktop's own mode) on or off.
    bool SetMode(int width, int height, bool fullscreen);
    // Moves the pointer to a client point.
    void WarpMouse(int x, int y);

    // The pixel format an OpenGL window asks for: colour bits (16: 5/6/5, else 8/8/8), depth bits (0, 16 or 24),
    // stencil bits, double-buffered, compatibility profile. Taken by the next Create.
    void SetGLPixelFormat(int colorBits, int depthBits, int stencilBits);
    // Makes the window's OpenGL context current; false when the system has no OpenGL for it.
    bool CreateGLContext(bool vsync);
    // Makes the context current again (or, with false, no context current); false when it cannot.
    bool MakeGLCurrent(bool current);
    // Deletes the context; the window stays.
    void DeleteGLContext();
    bool HasGLContext() const { return m_pContext != nullptr; }
    // The context (an SDL_GLContext); null without one.
    void* GetGLContextHandle() const { return m_pContext; }
    // An OpenGL entry point of the current context; null when the driver has none.
    static void* GetGLProcAddress(const char* name);
    // 1 waits for the vertical retrace; false when the driver cannot set it.
    static bool SetGLSwapInterval(int interval);
    // Shows the OpenGL back buffer.
    void SwapGL();

    // Window style: a frame or none, the outer position, the client size, kept above other windows.
    void SetBordered(bool bordered);
    void SetPosition(int x, int y);
    void SetClientSize(int width, int height);
    void SetAlwaysOnTop(bool onTop);
    // Minimizes the window, or shows it normally again.
    void Minimize();
    void Restore();
    // The object that owns the window, kept with it (the graphics driver).
    void SetOwner(void* pOwner);
    void* GetOwner() const;
    // Whether the window has the keyboard focus.
    bool HasFocus() const;
    // Fills a plain window's surface with a colour and shows it.
    bool FillAndPresent(uint8_t r, uint8_t g, uint8_t b);
    // The last shown contents of a plain window as RGBA rows, top first; false when not available.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    const std::string& GetError() const { return m_error; }

private:
    void* m_pWindow = nullptr;
    void* m_pContext = nullptr;
    int m_glColorBits = 32;
    int m_glDepthBits = 24;
    int m_glStencilBits = 0;
    bool m_bGLFormatGiven = false;
    bool m_bVideo = false;
    std::string m_error;
};

// Shows or hides the system pointer over the application's window.
void ShowSystemCursor(bool show);
// Keeps (or stops keeping) the pointer's events for the application while a button is held outside the window.
void CaptureMouse(bool capture);
// Whether the application keeps the pointer's events.
bool HasMouseCapture();
// The number of monitors; 1 when the system cannot tell.
int GetMonitorCount();

}  // namespace Platform
