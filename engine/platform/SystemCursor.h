#pragma once
// The system pointer as the renderer drives it: a show counter (the pointer shows while it is 0 or more, one value
// for the process), the standard shapes by their classic resource ids, and colour cursors made from pixels. Tests
// put a recording implementation in place of the system's.

#include <cstdint>

namespace Platform {

// Classic resource ids of the standard cursors.
enum EStandardCursor : int32_t {
    IDC_ARROW = 32512,
    IDC_IBEAM = 32513,
    IDC_WAIT = 32514,
    IDC_CROSS = 32515,
    IDC_UPARROW = 32516,
    IDC_SIZENWSE = 32642,
    IDC_SIZENESW = 32643,
    IDC_SIZEWE = 32644,
    IDC_SIZENS = 32645,
    IDC_SIZEALL = 32646,
    IDC_NO = 32648,
    IDC_HAND = 32649,
    IDC_APPSTARTING = 32650,
    IDC_HELP = 32651,
};

class ICursorSystem {
public:
    virtual ~ICursorSystem() = default;
    // Adds one to the show counter (bShow) or takes one away; answers the new value.
    virtual int32_t ShowCursor(bool bShow) = 0;
    // The standard cursor of a resource id; null when the system cannot make it.
    virtual void* LoadStandardCursor(int32_t nResourceId) = 0;
    // A cursor from width x height pixels, top row first, each a word 0xAARRGGBB; a pixel with alpha 0 is
    // transparent. Null when the system cannot make it.
    virtual void* CreateColorCursor(const uint32_t* pPixels, int32_t nWidth, int32_t nHeight, int32_t nHotX,
                                    int32_t nHotY) = 0;
    // Makes the cursor current (null: leave it).
    virtual void SetCursor(void* pCursor) = 0;
    // The size every cursor has.
    virtual void GetCursorSize(int32_t& nWidth, int32_t& nHeight) const = 0;
    // The pointer in the client area of the window (an SDL window); false when it cannot be told.
    virtual bool GetPointerInWindow(void* pWindow, int32_t& x, int32_t& y) const = 0;
    // Whether the window (an SDL window) is the active one, the one with the keyboard focus.
    virtual bool IsWindowActive(void* pWindow) const = 0;
};

// The process's cursor system: the one given to SetCursorSystem, else the system's own.
ICursorSystem& GetCursorSystem();
// Replaces the cursor system (not owned); null puts the system's own back.
void SetCursorSystem(ICursorSystem* pSystem);

// The SDL system cursor (an SDL_SystemCursor value) that stands for a resource id: the arrow for ids SDL has no
// shape for (IDC_UPARROW, IDC_HELP and unknown ids).
int32_t SdlSystemCursorOf(int32_t nResourceId);

}  // namespace Platform
