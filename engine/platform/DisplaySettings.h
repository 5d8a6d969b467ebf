#pragma once
// Full-screen display settings of the main display: its modes in the system's order, switching the window to one
// of them and going back to the desktop. Drivers take it through this interface so tests can script the display.

#include "engine/platform/Display.h"

namespace Platform {

class CSdlWindow;

class IDisplaySettings {
public:
    virtual ~IDisplaySettings() = default;
    // The mode at that index of the main display's list; false past the end.
    virtual bool EnumMode(int index, SDisplayMode& mode) = 0;
    // Shows the window full screen in the mode; false when the display refuses it.
    virtual bool ChangeToFullscreen(CSdlWindow& window, const SDisplayMode& mode) = 0;
    // Leaves full screen, so the desktop's own mode is back; false when the system refuses.
    virtual bool RestoreDesktop(CSdlWindow& window) = 0;
};

// The display as the system reports and switches it.
IDisplaySettings& GetSystemDisplaySettings();

}  // namespace Platform
