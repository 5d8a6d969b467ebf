#pragma once
// The input record the rest of the system reads once per frame: key tables by scan code (this frame and the one
// before), this frame's key events, the mouse, the touch points and the accelerometer. The window layer feeds it
// through the message route (OnKeyDown ... OnMouseWheel); the application polls the devices once a frame (Poll).

#include "engine/core/Timer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {
class IKeyMouseSource;
}

namespace Engine {

class CApplication;
class CInput;
class CKeyboard;
class CMouse;
class CTouchDevice;

struct CKeyEvent {
    enum EKind : int32_t { KEY_DOWN = 1, KEY_UP = 2, CHARACTER = 3 };
    int32_t m_nKind = 0;
    int32_t m_nScanCode = 0;    // 0 for characters
    uint16_t m_nCharacter = 0;  // a UTF-16 unit; 0 for key events
};

class CKeyboardState {
public:
    explicit CKeyboardState(CInput* pOwner);
    ~CKeyboardState();
    CKeyboardState(const CKeyboardState&) = delete;
    CKeyboardState& operator=(const CKeyboardState&) = delete;

    std::unique_ptr<CKeyboard> m_pDevice;
    uint8_t m_keys[256] = {};
    uint8_t m_prevKeys[256] = {};
    CInput* m_pOwner;
    std::vector<CKeyEvent> m_events;
};

// Whether the key went down in the last poll: down now, up in the frame before.
bool KeyWentDown(const CKeyboardState& keyboard, int scanCode);

class CMouseState {
public:
    explicit CMouseState(CInput* pOwner);
    ~CMouseState();
    CMouseState(const CMouseState&) = delete;
    CMouseState& operator=(const CMouseState&) = delete;

    // Reads the device and moves the position by what it reports (clamped to the area while absolute).
    void Update();

    std::unique_ptr<CMouse> m_pDevice;
    // The area the position lives in: the current video mode's size.
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    CInput* m_pOwner;
    uint8_t m_buttons[3] = {};
    uint8_t m_prevButtons[3] = {};
    // Carried through demo files only.
    uint8_t m_bSpare = 0;
    // While set the position is clamped to the area and the message mouse takes it from move messages.
    uint8_t m_bAbsolute = 1;
    int32_t m_dx = 0;
    int32_t m_dy = 0;
    int32_t m_nWheel = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_nWheelTotal = 0;
};

struct CTouchPoint {
    // Phases 1 and 2 mark a touch that is gone after this frame.
    enum EPhase : int32_t { PHASE_BEGAN = 0, PHASE_ENDED = 1, PHASE_CANCELLED = 2, PHASE_MOVED = 3 };
    int32_t m_x = 0;
    int32_t m_y = 0;
    // Where the touch was before its last move.
    int32_t m_prevX = 0;
    int32_t m_prevY = 0;
    int32_t m_nValue = 0;
    int32_t m_nPhase = PHASE_BEGAN;
    int32_t m_nId = 0;
};

class CTouchState {
public:
    explicit CTouchState(CInput* pOwner);
    ~CTouchState();
    CTouchState(const CTouchState&) = delete;
    CTouchState& operator=(const CTouchState&) = delete;

    // Drops the touches that ended last frame, reads the device's new reports and merges them by id.
    void Update();

    CInput* m_pOwner;
    std::unique_ptr<CTouchDevice> m_pDevice;
    std::vector<CTouchPoint> m_newReports;
    std::vector<CTouchPoint> m_points;
};

// No accelerometer exists on this platform; the record stays at rest.
struct CAccelerometerState {
    CInput* m_pOwner = nullptr;
    void* m_pDevice = nullptr;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = 0.0f;
    int32_t m_nValue1 = 0;
    int32_t m_nValue2 = 0;
};

// Sees window input before the input record does; answering true consumes the event.
class CInputHook {
public:
    virtual ~CInputHook() = default;
    // A key went down (scan code).
    virtual bool OnKeyDown(int32_t scanCode) = 0;
    // A key went up (scan code).
    virtual bool OnKeyUp(int32_t scanCode) = 0;
    // A character was typed (a UTF-16 unit).
    virtual bool OnChar(int32_t character) = 0;
    // The pointer moved to a position in the design area.
    virtual bool OnMouseMove(int32_t x, int32_t y) = 0;
    // The left button went down.
    virtual bool OnMouseDown(int32_t button) = 0;
    // The left button went up.
    virtual bool OnMouseUp(int32_t button) = 0;
    // The application was suspended, or resumed.
    virtual void OnSuspended() = 0;
    virtual void OnResumed() = 0;
};

class CInput {
public:
    // Creation flags of the application that choose the devices.
    enum ECreateFlags : uint32_t {
        CREATE_MOUSE = 0x1,
        CREATE_KEYBOARD = 0x2,
        KEYBOARD_EXCLUSIVE = 0x20,
        MOUSE_EXCLUSIVE = 0x40,
        MESSAGE_KEYBOARD = 0x100,
        MESSAGE_MOUSE = 0x200,
        MOUSE_RELATIVE = 0x2000,
        CREATE_TOUCH = 0x4000,
    };

    explicit CInput(CApplication* pOwner);
    CInput(const CInput&) = delete;
    CInput& operator=(const CInput&) = delete;
    ~CInput();

    // Creates the devices the flags ask for. Polled devices read the given source (the system's when null); a
    // polled device that cannot start is replaced by the message device of its kind. The mouse area is the video
    // mode's size.
    void CreateDevices(uint32_t flags, int32_t videoWidth, int32_t videoHeight,
                       std::shared_ptr<Platform::IKeyMouseSource> source = nullptr);
    // Ends and destroys the devices (the application's Close).
    void DestroyDevices();

    // The per-frame poll: mouse, keys, touches. The application skips it while a demo plays and hands the record to
    // the demo recorder after it.
    void Poll();

    // The message route.
    void OnKeyDown(int32_t scanCode);
    void OnKeyUp(int32_t scanCode);
    void OnChar(int32_t character);
    void OnMouseMove(int32_t x, int32_t y);
    void OnMouseDown(int32_t button);
    void OnMouseUp(int32_t button);
    void OnMouseWheel(int32_t delta);

    // The hook that sees the routed events first (not owned; null for none).
    void SetHook(CInputHook* pHook) { m_pHook = pHook; }
    CInputHook* GetHook() const { return m_pHook; }

    CApplication* GetOwner() const { return m_pOwner; }
    CTimer& GetTimer() { return m_timer; }
    const CTimer& GetTimer() const { return m_timer; }
    CMouseState& GetMouse() { return *m_pMouse; }
    CKeyboardState& GetKeyboard() { return *m_pKeyboard; }
    CTouchState& GetTouch() { return *m_pTouch; }
    CAccelerometerState& GetAccelerometer() { return *m_pAccelerometer; }
    // The application window (the system's window handle); null until the window exists.
    void* GetWindow() const { return m_pWindow; }
    void SetWindow(void* pWindow) { m_pWindow = pWindow; }

private:
    CApplication* m_pOwner;
    CTimer m_timer;
    std::unique_ptr<CMouseState> m_pMouse;
    std::unique_ptr<CKeyboardState> m_pKeyboard;
    std::unique_ptr<CTouchState> m_pTouch;
    std::unique_ptr<CAccelerometerState> m_pAccelerometer;
    void* m_pWindow = nullptr;
    CInputHook* m_pHook = nullptr;
};

}  // namespace Engine
