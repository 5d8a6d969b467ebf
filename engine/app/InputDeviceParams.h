#pragma once
// Set-up parameters of the input devices. Each device takes its own parameter class and refuses any other.

namespace Engine {

class CInputDeviceParams {
public:
    virtual ~CInputDeviceParams() = default;
};

// For the polled keyboard and mouse.
class CPolledDeviceParams : public CInputDeviceParams {
public:
    CPolledDeviceParams(bool bExclusive, void* pWindow) : m_bExclusive(bExclusive), m_pWindow(pWindow) {}
    bool m_bExclusive;
    // The application window (the system's window handle).
    void* m_pWindow;
};

class CDirectInputKeyboardParams : public CPolledDeviceParams {
public:
    using CPolledDeviceParams::CPolledDeviceParams;
};

class CDirectInputMouseParams : public CPolledDeviceParams {
public:
    using CPolledDeviceParams::CPolledDeviceParams;
};

class CMessageKeyboardParams : public CInputDeviceParams {};

class CMessageMouseParams : public CInputDeviceParams {};

}  // namespace Engine
