/*
 * Implements the cursor interface on SDL and lets the process swap in another implementation.
 * GetCursorSystem hands out the replacement if one is set, else a single built-in object, which
 * holds the show counter and a cache of standard cursors. The built-in methods check that SDL's
 * video service is up before they call SDL, so they can be used before a window exists.
 */
#include "engine/platform/SystemCursor.h"

#include <SDL.h>

#include <map>

namespace Platform {

namespace {

class CSdlCursorSystem : public ICursorSystem {
public:
    int32_t ShowCursor(bool bShow) override {
        // The counter moves even without video, and calls must balance: from 0, two hides give -2,
        // the first show gives -1 and the pointer stays hidden, the second gives 0 and it appears.
        m_nCounter += bShow ? 1 : -1;
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_ShowCursor(m_nCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
        return m_nCounter;
    }

    void* LoadStandardCursor(int32_t nResourceId) override {
        if (!SDL_WasInit(SDL_INIT_VIDEO))
            return nullptr;
        // Standard cursors are shared and never destroyed, as the system's are.
        const int32_t nShape = SdlSystemCursorOf(nResourceId);
        // Cached by SDL shape and not by resource id, so IDC_ARROW, IDC_UPARROW and IDC_HELP share
        // one arrow cursor.
        auto it = m_standard.find(nShape);
        if (it != m_standard.end())
            return it->second;
        SDL_Cursor* pCursor = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(nShape));
        // A failure is not stored, so the next request tries again.
        if (pCursor)
            m_standard[nShape] = pCursor;
        return pCursor;
    }

    void* CreateColorCursor(const uint32_t* pPixels, int32_t nWidth, int32_t nHeight, int32_t nHotX,
                            int32_t nHotY) override {
        if (!SDL_WasInit(SDL_INIT_VIDEO) || !pPixels || nWidth <= 0 || nHeight <= 0)
            return nullptr;
        // The surface borrows the caller's pixels without copying, with rows packed at 4 bytes a
        // pixel; the const_cast only satisfies SDL's signature. ARGB8888 matches words of the form
        // 0xAARRGGBB.
        SDL_Surface* pSurface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pPixels), nWidth, nHeight,
                                                                   32, nWidth * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!pSurface)
            return nullptr;
        SDL_Cursor* pCursor = SDL_CreateColorCursor(pSurface, nHotX, nHotY);
        // The finished cursor does not need the surface, and freeing it leaves the borrowed pixels
        // to the caller.
        SDL_FreeSurface(pSurface);
        return pCursor;
    }

    void SetCursor(void* pCursor) override {
        if (pCursor && SDL_WasInit(SDL_INIT_VIDEO))
            SDL_SetCursor(static_cast<SDL_Cursor*>(pCursor));
    }

    void GetCursorSize(int32_t& nWidth, int32_t& nHeight) const override { nWidth = nHeight = 32; }

    bool GetPointerInWindow(void* pWindow, int32_t& x, int32_t& y) const override {
        if (!pWindow || !SDL_WasInit(SDL_INIT_VIDEO))
            return false;
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(static_cast<SDL_Window*>(pWindow), &wx, &wy);
        // Desktop position minus window position: a pointer at (500, 300) over a window at (400,
        // 250) gives (100, 50). Outside the window the result may be negative or exceed its size,
        // and the method still answers true.
        x = gx - wx;
        y = gy - wy;
        return true;
    }

    bool IsWindowActive(void* pWindow) const override {
        return pWindow && SDL_WasInit(SDL_INIT_VIDEO) &&
               (SDL_GetWindowFlags(static_cast<SDL_Window*>(pWindow)) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }

private:
    int32_t m_nCounter = 0;
    std::map<int32_t, SDL_Cursor*> m_standard;
};

// Null selects the built-in system. The pointer is not owned, so a replacement must outlive its
// use or be taken out first.
ICursorSystem* g_pCursorSystem = nullptr;

}  // namespace

ICursorSystem& GetCursorSystem() {
    // Constructed at the first call, and it keeps its counter and cache while a replacement is in
    // use.
    static CSdlCursorSystem s_system;
    return g_pCursorSystem ? *g_pCursorSystem : s_system;
}

void SetCursorSystem(ICursorSystem* pSystem) { g_pCursorSystem = pSystem; }

int32_t SdlSystemCursorOf(int32_t nResourceId) {
    switch (nResourceId) {
    case IDC_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
    case IDC_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
    case IDC_CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case IDC_SIZENWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case IDC_SIZENESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case IDC_SIZEWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case IDC_SIZENS: return SDL_SYSTEM_CURSOR_SIZENS;
    case IDC_SIZEALL: return SDL_SYSTEM_CURSOR_SIZEALL;
    case IDC_NO: return SDL_SYSTEM_CURSOR_NO;
    case IDC_HAND: return SDL_SYSTEM_CURSOR_HAND;
    case IDC_APPSTARTING: return SDL_SYSTEM_CURSOR_WAITARROW;
    // Also serves IDC_ARROW itself, which has no case of its own.
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

}  // namespace Platform
