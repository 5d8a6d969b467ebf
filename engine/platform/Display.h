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

// Keeps the video service up for its lifetime, so that the display questions asked in a row before any window
// exists share one start of it: each question alone starts and stops the service, which on X opens a connection
// to the display and reads its keyboard map every time. The answers are the same with or without it.
class CDisplayQueryScope {
public:
    CDisplayQueryScope();
    ~CDisplayQueryScope();
    CDisplayQueryScope(const CDisplayQueryScope&) = delete;
    CDisplayQueryScope& operator=(const CDisplayQueryScope&) = delete;

private:
    bool m_bHeld;
};

}  // namespace Platform
