/*
 * Turns device reads and window messages into input records that change once per poll. Poll copies
 * the current buttons and keys to the previous arrays and then reads the devices, so comparing the
 * two gives presses and releases; a second Poll in the same tick would hide the edges of the
 * first. The message handlers feed the devices between polls, and key and character events are
 * queued as well.
 */
#include "engine/app/Input.h"

#include "engine/app/Keyboard.h"
#include "engine/app/Mouse.h"
#include "engine/app/TouchDevice.h"
#include "engine/platform/KeyMouseSource.h"

#include <algorithm>
#include <cstring>

namespace Engine {

CKeyboardState::CKeyboardState(CInput* pOwner) : m_pOwner(pOwner) {}
CKeyboardState::~CKeyboardState() = default;
CMouseState::CMouseState(CInput* pOwner) : m_pOwner(pOwner) {}
CMouseState::~CMouseState() = default;
CTouchState::CTouchState(CInput* pOwner) : m_pOwner(pOwner) {}
CTouchState::~CTouchState() = default;

// Codes outside 0 to 255 give false before the arrays are indexed. A held key is true only for the
// poll in which it first reads down.
bool KeyWentDown(const CKeyboardState& keyboard, int scanCode) {
    if (scanCode < 0 || scanCode > 255)
        return false;
    return keyboard.m_keys[scanCode] && !keyboard.m_prevKeys[scanCode];
}

void CMouseState::Update() {
    std::memcpy(m_prevButtons, m_buttons, sizeof(m_buttons));
    // Without a device the current buttons stay equal to the copy just made, so no press or
    // release shows.
    if (!m_pDevice)
        return;
    int32_t dx = 0, dy = 0, wheel = 0;
    uint8_t buttons[3] = {};
    // A failed read reports every button up: a lost device must not leave a held button down for ever. Motion
    // and wheel keep their last values.
    const bool bRead = m_pDevice->GetState(m_x, m_y, m_nWidth, m_nHeight, dx, dy, wheel, buttons);
    std::memcpy(m_buttons, buttons, sizeof(m_buttons));
    if (!bRead)
        return;
    int32_t nx = m_x + dx;
    int32_t ny = m_y + dy;
    // Motion is taken after the clamp: at x 795 in a width of 800, a dx of 10 gives x 799 and m_dx
    // 4. The inner max keeps the upper bound at 0 for a zero size, since std::clamp needs its
    // bounds in order.
    if (m_bAbsolute) {
        nx = std::clamp(nx, 0, std::max(m_nWidth - 1, 0));
        ny = std::clamp(ny, 0, std::max(m_nHeight - 1, 0));
    }
    m_dx = nx - m_x;
    m_dy = ny - m_y;
    m_nWheel = wheel;
    m_x = nx;
    m_y = ny;
    m_nWheelTotal += wheel;
}

// An ended or cancelled touch stays in m_points until the next Update, so its end can be seen for
// one poll. A report replaces the whole point of the same id; two reports of a new id in one poll
// also merge, the later one winning.
void CTouchState::Update() {
    m_points.erase(std::remove_if(m_points.begin(), m_points.end(),
                                  [](const CTouchPoint& point) {
                                      return point.m_nPhase == CTouchPoint::PHASE_ENDED ||
                                             point.m_nPhase == CTouchPoint::PHASE_CANCELLED;
                                  }),
                   m_points.end());
    m_newReports.clear();
    if (m_pDevice)
        m_pDevice->Poll(m_newReports);
    for (const CTouchPoint& report : m_newReports) {
        bool merged = false;
        for (CTouchPoint& point : m_points) {
            if (point.m_nId == report.m_nId) {
                point = report;
                merged = true;
            }
        }
        if (!merged)
            m_points.push_back(report);
    }
}

CInput::CInput(CApplication* pOwner)
    : m_pOwner(pOwner),
      m_pMouse(std::make_unique<CMouseState>(this)),
      m_pKeyboard(std::make_unique<CKeyboardState>(this)),
      m_pTouch(std::make_unique<CTouchState>(this)),
      m_pAccelerometer(std::make_unique<CAccelerometerState>()) {
    m_timer.SetMultiplier(1.0);
    m_pAccelerometer->m_pOwner = this;
}

CInput::~CInput() { DestroyDevices(); }

// A polled keyboard or mouse that fails Init is replaced by the message-fed one, so a requested
// device exists either way. m_pWindow is read here, so it must be set first.
void CInput::CreateDevices(uint32_t flags, int32_t videoWidth, int32_t videoHeight,
                           std::shared_ptr<Platform::IKeyMouseSource> source) {
    // One source serves every polled device, so wheel turns and touches are collected once.
    if (!source && (flags & (CREATE_KEYBOARD | CREATE_MOUSE | CREATE_TOUCH)))
        source = Platform::CreateSdlKeyMouseSource();

    // The area of the pointer and of touches alike.
    m_pMouse->m_nWidth = videoWidth;
    m_pMouse->m_nHeight = videoHeight;

    if (flags & CREATE_KEYBOARD) {
        std::unique_ptr<CKeyboard> keyboard;
        if (!(flags & MESSAGE_KEYBOARD)) {
            keyboard = std::make_unique<CDirectInputKeyboard>(source);
            if (!keyboard->Init(CDirectInputKeyboardParams((flags & KEYBOARD_EXCLUSIVE) != 0, m_pWindow)))
                keyboard.reset();
        }
        if (!keyboard) {
            keyboard = std::make_unique<CMessageKeyboard>();
            keyboard->Init(CMessageKeyboardParams());
        }
        m_pKeyboard->m_pDevice = std::move(keyboard);
    }

    if (flags & CREATE_MOUSE) {
        std::unique_ptr<CMouse> mouse;
        if (!(flags & MESSAGE_MOUSE)) {
            mouse = std::make_unique<CDirectInputMouse>(m_pMouse.get(), source);
            if (!mouse->Init(CDirectInputMouseParams((flags & MOUSE_EXCLUSIVE) != 0, m_pWindow)))
                mouse.reset();
        }
        if (!mouse) {
            mouse = std::make_unique<CMessageMouse>(m_pMouse.get());
            mouse->Init(CMessageMouseParams());
        }
        m_pMouse->m_pDevice = std::move(mouse);
        m_pMouse->m_bAbsolute = (flags & MOUSE_RELATIVE) ? 0 : 1;
    }

    // Touch has no message-fed fallback. It is given the mouse state, whose size is therefore
    // stored above even when no mouse is requested.
    if (flags & CREATE_TOUCH)
        m_pTouch->m_pDevice = std::make_unique<CPolledTouchDevice>(m_pMouse.get(), source);
}

// Each pointer is reset after use, so a second call, such as the destructor's after an explicit
// one, does nothing.
void CInput::DestroyDevices() {
    if (m_pKeyboard->m_pDevice) {
        m_pKeyboard->m_pDevice->Done();
        m_pKeyboard->m_pDevice.reset();
    }
    if (m_pMouse->m_pDevice) {
        m_pMouse->m_pDevice->Done();
        m_pMouse->m_pDevice.reset();
    }
    m_pTouch->m_pDevice.reset();
}

void CInput::Poll() {
    m_pMouse->Update();
    CKeyboardState& keyboard = *m_pKeyboard;
    std::memcpy(keyboard.m_prevKeys, keyboard.m_keys, sizeof(keyboard.m_keys));
    if (keyboard.m_pDevice)
        keyboard.m_pDevice->GetState(keyboard.m_keys);
    m_pTouch->Update();
}

// A hook that returns true swallows the key: it is neither queued nor passed to the device.
// Key-ups are offered separately, so taking only the down still leaves a KEY_UP in the queue.
void CInput::OnKeyDown(int32_t scanCode) {
    if (m_pHook && m_pHook->OnKeyDown(scanCode))
        return;
    m_pKeyboard->m_events.push_back({CKeyEvent::KEY_DOWN, scanCode, 0});
    if (m_pKeyboard->m_pDevice)
        m_pKeyboard->m_pDevice->SetKeyDown(scanCode);
}

void CInput::OnKeyUp(int32_t scanCode) {
    if (m_pHook && m_pHook->OnKeyUp(scanCode))
        return;
    m_pKeyboard->m_events.push_back({CKeyEvent::KEY_UP, scanCode, 0});
    if (m_pKeyboard->m_pDevice)
        m_pKeyboard->m_pDevice->SetKeyUp(scanCode);
}

void CInput::OnChar(int32_t character) {
    if (m_pHook && m_pHook->OnChar(character))
        return;
    m_pKeyboard->m_events.push_back({CKeyEvent::CHARACTER, 0, static_cast<uint16_t>(character)});
}

void CInput::OnMouseMove(int32_t x, int32_t y) {
    if (m_pHook && m_pHook->OnMouseMove(x, y))
        return;
    if (m_pMouse->m_pDevice)
        m_pMouse->m_pDevice->SetPosition(x, y);
}

// The hook is asked about button 0 only; other buttons go straight to the device.
void CInput::OnMouseDown(int32_t button) {
    if (button == 0 && m_pHook && m_pHook->OnMouseDown(button))
        return;
    if (m_pMouse->m_pDevice)
        m_pMouse->m_pDevice->ButtonDown(button);
}

void CInput::OnMouseUp(int32_t button) {
    if (button == 0 && m_pHook && m_pHook->OnMouseUp(button))
        return;
    if (m_pMouse->m_pDevice)
        m_pMouse->m_pDevice->ButtonUp(button);
}

// Wheel turns are not offered to the hook.
void CInput::OnMouseWheel(int32_t delta) {
    if (m_pMouse->m_pDevice)
        m_pMouse->m_pDevice->AddWheel(delta);
}

}  // namespace Engine
