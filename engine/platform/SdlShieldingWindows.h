#pragma once
// Plain black windows that cover the monitors the application's own window leaves uncovered. Their input is
// translated into the same message records as the main window's and handed to one hook together with the window.

#include "engine/platform/SdlEvents.h"

#include <functional>
#include <vector>

namespace Platform {

struct SDisplayRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The desktop rectangle of every monitor, in the system's order; empty when the system cannot tell.
std::vector<SDisplayRect> GetDisplayRects();
// The monitors that need covering: every one except the primary one, the one holding the point (0, 0).
std::vector<SDisplayRect> GetShieldedDisplays(const std::vector<SDisplayRect>& displays);

// Makes a visible, borderless, topmost black window over the rectangle titled "Shielding Window" and hides the
// system cursor; null when the system cannot make it.
void* CreateShieldingWindow(const SDisplayRect& rect);
// Destroys a window made by CreateShieldingWindow; its messages stop reaching the hook.
void DestroyShieldingWindow(void* pWindow);

// Receives the message records of the shielding windows (key, pointer and button messages) with the window they
// belong to. An empty hook stops the delivery.
using ShieldingHook = std::function<void(void* pWindow, const SWindowMessage& message)>;
void SetShieldingHook(ShieldingHook hook);

// Brings a window made by CSdlWindow (its handle) to the front and gives it the input focus.
void RaiseWindowToFront(void* pWindow);

}  // namespace Platform
