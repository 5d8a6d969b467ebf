/*
 * Reads one pixel of the X11 root window, as finally shown on screen, and returns it as 0xRRGGBB.
 * Returns false, leaving rgb untouched, without an X11 window, outside the root or when no image
 * is delivered.
 */
#include "engine/app/tests/shell/ScreenPixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ShellTests {

bool ReadScreenPixel(void* pSdlWindow, int x, int y, uint32_t& rgb) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!pSdlWindow || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(pSdlWindow), &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return false;
    ::Display* pDisplay = info.info.x11.display;
    // Makes the server finish the requests already sent on this connection before the pixel is
    // read.
    XSync(pDisplay, False);
    const Window root = DefaultRootWindow(pDisplay);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(pDisplay, root, &attributes) || x < 0 || y < 0 || x >= attributes.width ||
        y >= attributes.height)
        return false;
    XImage* pImage = XGetImage(pDisplay, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!pImage)
        return false;
    const unsigned long pixel = XGetPixel(pImage, 0, 0);
    const Visual* pVisual = attributes.visual;
    // The channels by the root visual's masks, each scaled to eight bits.
    const auto channel = [pixel](unsigned long mask) -> uint32_t {
        // An empty mask would keep the loop below from ending.
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        const unsigned long maximum = mask >> shift;
        // With a five-bit mask the maximum is 31, so 31 becomes 255 and 16 becomes 131.
        return static_cast<uint32_t>(((pixel & mask) >> shift) * 255u / maximum);
    };
    rgb = (channel(pVisual->red_mask) << 16) | (channel(pVisual->green_mask) << 8) | channel(pVisual->blue_mask);
    XDestroyImage(pImage);
    return true;
}

}  // namespace ShellTests
