#pragma once
// Keyboard devices: the polled one reads the system keyboard through a key source; the message one keeps the table
// the window's key messages set.

#include "engine/app/InputDeviceParams.h"

#include <cstdint>
#include <memory>

namespace Platform {
class IKeyMouseSource;
}

namespace Engine {

class CKeyboard {
public:
    virtual ~CKeyboard() = default;
    // Sets the device up with its own parameter class; false when it cannot be used.
    virtual bool Init(const CInputDeviceParams& params) = 0;
    // Lets go of what Init took.
    virtual void Done() = 0;
    // Takes the device for the application (after activation).
    virtual void Acquire() = 0;
    // Gives the device back (on deactivation).
    virtual void Unacquire() = 0;
    // Fills 256 bytes, 1 for each scan code held down; false (all up) when the device cannot be read.
    virtual bool GetState(uint8_t keys[256]) = 0;
    // A key message: the key is down.
    virtual void SetKeyDown(int32_t /*scanCode*/) {}
    // A key message: the key is up.
    virtual void SetKeyUp(int32_t /*scanCode*/) {}
};

class CDirectInputKeyboard : public CKeyboard {
public:
    // Reads the given source; the system keyboard when null.
    explicit CDirectInputKeyboard(std::shared_ptr<Platform::IKeyMouseSource> source = nullptr);
    ~CDirectInputKeyboard() override;

    bool Init(const CInputDeviceParams& params) override;
    void Done() override;
    void Acquire() override;
    void Unacquire() override;
    bool GetState(uint8_t keys[256]) override;

private:
    std::shared_ptr<Platform::IKeyMouseSource> m_source;
    bool m_bStarted = false;
    bool m_bAcquired = false;
};

class CMessageKeyboard : public CKeyboard {
public:
    bool Init(const CInputDeviceParams& params) override;
    void Done() override {}
    void Acquire() override {}
    void Unacquire() override {}
    bool GetState(uint8_t keys[256]) override;
    // Codes outside 0..255 (a key without a table entry comes as -1) are ignored.
    void SetKeyDown(int32_t scanCode) override;
    void SetKeyUp(int32_t scanCode) override;

private:
    uint8_t m_keys[256] = {};
    // Keys that went down since the last reading: a key tapped between two readings (a slow frame) reads down once,
    // so that its press is not lost.
    uint8_t m_pressed[256] = {};
};

}  // namespace Engine
