/*
 * Supplies mouse readings in two ways. The polled device opens its source through the shared start
 * and stop helpers, grabs the pointer for exclusive use and copies out each reading. The message
 * device gathers button and wheel messages between polls; its GetState hands them over and clears
 * what must be reported only once.
 */
#include "engine/app/Mouse.h"

#include "engine/app/Input.h"
#include "engine/app/PolledDevice.h"
#include "engine/platform/KeyMouseSource.h"

namespace Engine {

CDirectInputMouse::CDirectInputMouse(CMouseState* pState, std::shared_ptr<Platform::IKeyMouseSource> source)
    : m_pState(pState), m_source(PolledSourceOrSystem(std::move(source))) {}

CDirectInputMouse::~CDirectInputMouse() { Done(); }

bool CDirectInputMouse::Init(const CInputDeviceParams& params) {
    const CDirectInputMouseParams* pParams = dynamic_cast<const CDirectInputMouseParams*>(&params);
    // Parameters of another class make the cast give null, which the helper logs and refuses.
    if (!StartPolledDevice(pParams, *m_source, "GUID_SysMouse"))
        return false;
    // Set before Acquire, which does nothing on a device that is not started.
    m_bStarted = true;
    m_bExclusive = pParams->m_bExclusive;
    m_pWindow = pParams->m_pWindow;
    Acquire();
    return true;
}

void CDirectInputMouse::Done() {
    if (!m_bStarted)
        return;
    // Must come before m_bStarted is cleared, or the grab would not be released. A second call,
    // such as the destructor's after an explicit Done, returns above.
    Unacquire();
    m_bStarted = false;
    StopPolledDevice(*m_source);
}

void CDirectInputMouse::Acquire() {
    if (m_bStarted && m_bExclusive)
        m_source->SetGrab(m_pWindow, true);
}

void CDirectInputMouse::Unacquire() {
    if (m_bStarted && m_bExclusive)
        m_source->SetGrab(m_pWindow, false);
}

bool CDirectInputMouse::GetState(int32_t, int32_t, int32_t, int32_t, int32_t& dx, int32_t& dy, int32_t& wheel,
                                 uint8_t buttons[3]) {
    Platform::SMouseReading reading;
    if (!m_bStarted || !m_source->ReadMouse(reading)) {
        dx = dy = 0;
        buttons[0] = buttons[1] = buttons[2] = 0;
        return false;
    }
    dx = reading.dx;
    dy = reading.dy;
    wheel = reading.wheel;
    for (int i = 0; i < 3; ++i)
        buttons[i] = reading.buttons[i] ? 1 : 0;
    return true;
}

bool CMessageMouse::Init(const CInputDeviceParams& params) {
    return dynamic_cast<const CMessageMouseParams*>(&params) != nullptr;
}

bool CMessageMouse::GetState(int32_t x, int32_t y, int32_t, int32_t, int32_t& dx, int32_t& dy, int32_t& wheel,
                             uint8_t buttons[3]) {
    // The wheel sum is taken and reset, so each turn is reported once.
    wheel = m_nWheel;
    m_nWheel = 0;
    for (int i = 0; i < 3; ++i) {
        // After a quick tap m_buttons is 0 and m_pressed is 1: this poll reports 1, the next one
        // 0.
        buttons[i] = m_buttons[i] | m_pressed[i];
        m_pressed[i] = 0;
    }
    int32_t nx = m_x, ny = m_y;
    if (!(m_pState && m_pState->m_bAbsolute)) {
        int32_t cursorX = 0, cursorY = 0;
        if (m_cursorReader && m_cursorReader(cursorX, cursorY)) {
            nx = cursorX;
            ny = cursorY;
        }
    }
    // Motion is measured from the caller's position: x = 100 with the pointer at 130 gives dx =
    // 30.
    dx = nx - x;
    dy = ny - y;
    return true;
}

void CMessageMouse::ButtonUp(int32_t button) {
    // Leaves m_pressed alone, so that a press not yet polled survives its release.
    if (button >= 0 && button <= 2)
        m_buttons[button] = 0;
}

void CMessageMouse::ButtonDown(int32_t button) {
    if (button >= 0 && button <= 2)
        m_buttons[button] = m_pressed[button] = 1;
}

void CMessageMouse::SetPosition(int32_t x, int32_t y) {
    if (m_pState && m_pState->m_bAbsolute) {
        m_x = x;
        m_y = y;
    }
}

}  // namespace Engine
