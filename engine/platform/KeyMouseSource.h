#pragma once
// Where the polled keyboard and mouse devices read from: the live system input, or a scripted source in tests.
// Keys are reported as DirectInput scan codes, the engine's key numbers everywhere.

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

struct SMouseReading {
    int32_t dx = 0;
    int32_t dy = 0;
    // Wheel movement in units of 120 per notch, positive away from the user.
    int32_t wheel = 0;
    uint8_t buttons[3] = {0, 0, 0};
};

enum class ETouchAction : int32_t { Down, Move, Up };

struct STouchReading {
    int64_t id = 0;
    ETouchAction action = ETouchAction::Down;
    // Position and motion as fractions of the window, 0..1.
    float x = 0.0f;
    float y = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
    float pressure = 0.0f;
};

class IKeyMouseSource {
public:
    virtual ~IKeyMouseSource() = default;
    // Starts collecting input; false when the system cannot deliver it.
    virtual bool Open() = 0;
    // Stops collecting and lets go of any grab.
    virtual void Close() = 0;
    // Fills 256 bytes, 1 for each scan code held down; false when the keyboard cannot be read.
    virtual bool ReadKeys(uint8_t keys[256]) = 0;
    // Motion and wheel since the last reading plus the buttons held now; false when the mouse cannot be read.
    virtual bool ReadMouse(SMouseReading& reading) = 0;
    // Appends the touch changes since the last reading, in arrival order.
    virtual void ReadTouches(std::vector<STouchReading>& touches) = 0;
    // Confines the pointer to the window (exclusive use of the mouse) or releases it.
    virtual void SetGrab(void* window, bool grab) = 0;
};

// The live source over SDL's keyboard and mouse state and its wheel and finger events.
std::unique_ptr<IKeyMouseSource> CreateSdlKeyMouseSource();

// The DirectInput scan code of an SDL scancode, or -1 when the key has none.
int ScanCodeFromSdl(int sdlScancode);

}  // namespace Platform
