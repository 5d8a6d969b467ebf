/*
 * Reads the desktop mode and the mode list of display 0 through SDL. SDL counts the starts of its
 * video subsystem, so each query can hold it for its own duration without shutting it down for a
 * window or an outer scope that also holds it.
 */
#include "engine/platform/Display.h"

#include <SDL.h>

namespace Platform {

namespace {

// Holds the video subsystem for the length of a query, so the modes can be read before any window exists.
class CVideoScope {
public:
    CVideoScope() : m_ok(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
    ~CVideoScope() {
        // Only a successful start may be paired with a quit; otherwise the count would drop for
        // another holder.
        if (m_ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool Ok() const { return m_ok; }

private:
    bool m_ok;
};

SDisplayMode FromSdl(const SDL_DisplayMode& sdl) {
    SDisplayMode mode;
    mode.width = sdl.w;
    mode.height = sdl.h;
    mode.refreshRate = sdl.refresh_rate;
    mode.bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(sdl.format));
    return mode;
}

}  // namespace

bool GetDesktopDisplayMode(SDisplayMode& mode) {
    // A failed query leaves the caller with zeros, not with old values.
    mode = SDisplayMode();
    CVideoScope video;
    if (!video.Ok()) return false;
    SDL_DisplayMode sdl;
    if (SDL_GetDesktopDisplayMode(0, &sdl) != 0) return false;
    mode = FromSdl(sdl);
    return true;
}

std::vector<SDisplayMode> GetDisplayModes() {
    std::vector<SDisplayMode> modes;
    CVideoScope video;
    if (!video.Ok()) return modes;
    const int count = SDL_GetNumDisplayModes(0);
    // SDL reports an error as a negative count, which simply yields an empty list.
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode sdl;
        if (SDL_GetDisplayMode(0, i, &sdl) != 0) break;
        modes.push_back(FromSdl(sdl));
    }
    return modes;
}

CDisplayQueryScope::CDisplayQueryScope() : m_bHeld(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}

CDisplayQueryScope::~CDisplayQueryScope() {
    if (m_bHeld)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace Platform
