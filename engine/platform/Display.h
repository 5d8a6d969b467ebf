#pragma once
// The modes of the main display.

#include <vector>

namespace Platform {

struct SDisplayMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
    int bitsPerPixel = 0;
};

// The mode the desktop uses now; false when it cannot be told.
bool GetDesktopDisplayMode(SDisplayMode& mode);
// Every mode the main display offers, in the system's order, duplicates kept.
std::vector<SDisplayMode> GetDisplayModes();

}  // namespace Platform
