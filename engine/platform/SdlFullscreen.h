#pragma once
// Going full screen on SDL's windows, shared by the window's own switch and the display settings' mode change.

struct SDL_Window;

namespace Platform {

// Places a window that is not full screen yet over the main display's top-left corner at the given size, so that
// the full-screen window covers the display although no window manager may take SDL's full-screen request (then
// the window keeps its place and size, and a larger picture lies partly outside it). A full-screen window is left
// as it is: SDL keeps its size for the way back.
void CoverDisplay(SDL_Window* pWindow, int width, int height);

}  // namespace Platform
