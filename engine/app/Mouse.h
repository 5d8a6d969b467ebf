#pragma once
// Mouse devices: the polled one reads relative motion, buttons and the wheel from a mouse source; the message one
// collects what the window's mouse messages report.

#include "engine/app/InputDeviceParams.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Platform {
class IKeyMouseSource;
}

namespace Engine {

class CMouseState;

class CMouse {
public:
    virtual ~CMouse() = default;
    // Sets the device up with its own parameter class; false when it cannot be used.
    virtual bool Init(const CInputDeviceParams& params) = 0;
    // Lets go of what Init took.
    virtual void Done() = 0;
    // Takes the device for the application (after activation).
    virtual void Acquire() = 0;
    // Gives the device back (on deactivation).
    virtual void Unacquire() = 0;
    // Motion since the last poll, wheel and the three buttons, given the current position and area; false (no
    // motion, buttons up) when the device cannot be read.
    virtual bool GetState(int32_t x, int32_t y, int32_t width, int32_t height, int32_t& dx, int32_t& dy,
                          int32_t& wheel, uint8_t buttons[3]) = 0;
    // A wheel message.
    virtual void AddWheel(int32_t /*delta*/) {}
    // A button message: the button is up.
    virtual void ButtonUp(int32_t /*button*/) {}
    // A button message: the button is down.
    virtual void ButtonDown(int32_t /*button*/) {}
    // A move message, in design coordinates.
    virtual void SetPosition(int32_t /*x*/, int32_t /*y*/) {}
};

class CDirectInputMouse : public CMouse {
public:
    // Reads the given source; the system mouse when null.
    CDirectInputMouse(CMouseState* pState, std::shared_ptr<Platform::IKeyMouseSource> source = nullptr);
    ~CDirectInputMouse() override;

    // Exclusive use confines the pointer to the window.
    bool Init(const CInputDeviceParams& params) override;
    void Done() override;
    void Acquire() override;
    void Unacquire() override;
    bool GetState(int32_t x, int32_t y, int32_t width, int32_t height, int32_t& dx, int32_t& dy, int32_t& wheel,
                  uint8_t buttons[3]) override;

private:
    CMouseState* m_pState;
    std::shared_ptr<Platform::IKeyMouseSource> m_source;
    bool m_bStarted = false;
    bool m_bExclusive = false;
    void* m_pWindow = nullptr;
};

class CMessageMouse : public CMouse {
public:
    // Where the pointer is now in design coordinates, for the relative mode; false when unknown.
    using CursorReader = std::function<bool(int32_t& x, int32_t& y)>;

    explicit CMessageMouse(CMouseState* pState) : m_pState(pState) {}

    bool Init(const CInputDeviceParams& params) override;
    void Done() override {}
    void Acquire() override {}
    void Unacquire() override {}
    bool GetState(int32_t x, int32_t y, int32_t width, int32_t height, int32_t& dx, int32_t& dy, int32_t& wheel,
                  uint8_t buttons[3]) override;
    void AddWheel(int32_t delta) override { m_nWheel += delta; }
    // Buttons outside 0..2 are ignored.
    void ButtonUp(int32_t button) override;
    void ButtonDown(int32_t button) override;
    // Kept only while the mouse state is absolute.
    void SetPosition(int32_t x, int32_t y) override;

    // The graphics layer supplies the cursor position (window to design transform) for the relative mode.
    void SetCursorReader(CursorReader reader) { m_cursorReader = std::move(reader); }

private:
    CMouseState* m_pState;
    int32_t m_nWheel = 0;
    uint8_t m_buttons[3] = {};
    // Presses not yet reported: a button pressed and released between two polls (a quick tap) is still down for
    // one poll, or the click would be lost.
    uint8_t m_pressed[3] = {};
    int32_t m_x = 0;
    int32_t m_y = 0;
    CursorReader m_cursorReader;
};

}  // namespace Engine
