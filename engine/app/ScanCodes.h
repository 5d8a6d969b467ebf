#pragma once
// Keys travel through the engine as DirectInput scan codes. The window layer receives virtual keys with its key
// messages and turns them into scan codes here.

namespace Engine {

// The scan code of a virtual key, or -1 when the key has none.
int VirtualKeyToScanCode(int virtualKey);
// The virtual key of a scan code, or -1 when the code has none.
int ScanCodeToVirtualKey(int scanCode);

}  // namespace Engine
