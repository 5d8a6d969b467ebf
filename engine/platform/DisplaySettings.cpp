/*
 * Lists the modes of display 0 and switches a window into and out of full screen through SDL.
 * Unlike the plain display queries, it does not start the video subsystem itself, so listing works
 * only while something else keeps it running.
 */
#include "engine/platform/DisplaySettings.h"

#include "engine/platform/SdlFullscreen.h"
#include "engine/platform/SdlWindow.h"

#include <SDL.h>

namespace Platform {

namespace {

class CSdlDisplaySettings : public IDisplaySettings {
public:
    bool EnumMode(int index, SDisplayMode& mode) override {
        // A failed call leaves the caller's mode untouched.
        if (!SDL_WasInit(SDL_INIT_VIDEO) || index < 0)
            return false;
        SDL_DisplayMode sdl{};
        if (index >= SDL_GetNumDisplayModes(0) || SDL_GetDisplayMode(0, index, &sdl) != 0)
            return false;
        mode.width = sdl.w;
        mode.height = sdl.h;
        mode.refreshRate = sdl.refresh_rate;
        // The 24-bit colour modes are the 32-bit ones of a classic display list.
        const int bits = static_cast<int>(SDL_BITSPERPIXEL(sdl.format));
        mode.bitsPerPixel = bits == 24 ? 32 : bits;
        return true;
    }

    bool ChangeToFullscreen(CSdlWindow& window, const SDisplayMode& mode) override {
        SDL_Window* pWindow = static_cast<SDL_Window*>(window.GetHandle());
        if (!pWindow)
            return false;
        // The depth of the requested mode is not passed on; with no format given, SDL chooses one.
        SDL_DisplayMode wanted{};
        wanted.w = mode.width;
        wanted.h = mode.height;
        wanted.refresh_rate = mode.refreshRate;
        SDL_DisplayMode closest{};
        if (!SDL_GetClosestDisplayMode(0, &wanted, &closest))
            return false;
        if (SDL_SetWindowDisplayMode(pWindow, &closest) != 0)
            return false;
        // SDL may have picked a larger mode than requested, so the window is sized to the chosen
        // one before the switch.
        CoverDisplay(pWindow, closest.w, closest.h);
        return SDL_SetWindowFullscreen(pWindow, SDL_WINDOW_FULLSCREEN) == 0;
    }

    bool RestoreDesktop(CSdlWindow& window) override {
        SDL_Window* pWindow = static_cast<SDL_Window*>(window.GetHandle());
        // Without a window there is nothing to leave, which counts as success.
        if (!pWindow)
            return true;
        return SDL_SetWindowFullscreen(pWindow, 0) == 0;
    }
};

}  // namespace

IDisplaySettings& GetSystemDisplaySettings() {
    static CSdlDisplaySettings s_settings;
    return s_settings;
}

}  // namespace Platform
