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

    // Makes the window's OpenGL context current; false when the system has no OpenGL for it.
    bool CreateGLContext(bool vsync);
    // Shows the OpenGL back buffer.
    void SwapGL();
    // Fills a plain window's surface with a colour and shows it.
    bool FillAndPresent(uint8_t r, uint8_t g, uint8_t b);
    // The last shown contents of a plain window as RGBA rows, top first; false when not available.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    const std::string& GetError() const { return m_error; }

private:
    void* m_pWindow = nullptr;
    void* m_pContext = nullptr;
    bool m_bVideo = false;
    std::string m_error;
};

// Shows or hides the system pointer over the application's window.
void ShowSystemCursor(bool show);
// The number of monitors; 1 when the system cannot tell.
int GetMonitorCount();

}  // namespace Platform
