#pragma once
// What the polled keyboard and mouse share: the key/mouse source they read, and starting and stopping it the way the
// system's input devices were started (a reference on the input service, the device creation log lines).

#include "engine/app/InputDeviceParams.h"

#include <memory>

namespace Platform {
class IKeyMouseSource;
}

namespace Engine {

// The given source, or the system's keyboard and mouse when none is given.
std::shared_ptr<Platform::IKeyMouseSource> PolledSourceOrSystem(std::shared_ptr<Platform::IKeyMouseSource> source);

// Takes a reference on the input service and opens the source for the named device ("GUID_SysKeyboard"), logging
// each step. Null parameters (not the device's own kind) are refused with a log line; a failed start gives the
// reference back.
bool StartPolledDevice(const CPolledDeviceParams* pParams, Platform::IKeyMouseSource& source, const char* szDevice);

// Closes the source and gives the input service reference back.
void StopPolledDevice(Platform::IKeyMouseSource& source);

}  // namespace Engine
