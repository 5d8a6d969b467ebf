/*
 * Answers a request for the 256-entry key table, either by reading a key source on the spot or
 * from marks that key messages left since the last reading. The polled device delivers keys only
 * after a successful Init and while acquired.
 */
#include "engine/app/Keyboard.h"

#include "engine/app/PolledDevice.h"
#include "engine/platform/KeyMouseSource.h"

#include <cstring>

namespace Engine {

CDirectInputKeyboard::CDirectInputKeyboard(std::shared_ptr<Platform::IKeyMouseSource> source)
    : m_source(PolledSourceOrSystem(std::move(source)))
{
}

CDirectInputKeyboard::~CDirectInputKeyboard() { Done(); }

bool CDirectInputKeyboard::Init(const CInputDeviceParams& params)
{
    if (!StartPolledDevice(dynamic_cast<const CDirectInputKeyboardParams*>(&params), *m_source, "GUID_SysKeyboard"))
        return false;
    m_bStarted = true;
    m_bAcquired = true;
    return true;
}

void CDirectInputKeyboard::Done()
{
    // Makes a second Done, or one after a failed Init, do nothing, so the source is stopped once
    // per start.
    if (!m_bStarted)
        return;
    m_bStarted = false;
    m_bAcquired = false;
    StopPolledDevice(*m_source);
}

void CDirectInputKeyboard::Acquire() { m_bAcquired = m_bStarted; }

void CDirectInputKeyboard::Unacquire() { m_bAcquired = false; }

bool CDirectInputKeyboard::GetState(uint8_t keys[256])
{
    if (m_bAcquired && m_source->ReadKeys(keys))
        return true;
    std::memset(keys, 0, 256);
    return false;
}

bool CMessageKeyboard::Init(const CInputDeviceParams& params)
{
    return dynamic_cast<const CMessageKeyboardParams*>(&params) != nullptr;
}

bool CMessageKeyboard::GetState(uint8_t keys[256])
{
    for (int i = 0; i < 256; ++i) {
        // A key pressed and released since the last reading has 0 in m_keys but 1 in m_pressed: it
        // reads 1 now and 0 next time.
        keys[i] = m_keys[i] | m_pressed[i];
        m_pressed[i] = 0;
    }
    return true;
}

void CMessageKeyboard::SetKeyDown(int32_t scanCode)
{
    if (scanCode >= 0 && scanCode <= 255)
        m_keys[scanCode] = m_pressed[scanCode] = 1;
}

void CMessageKeyboard::SetKeyUp(int32_t scanCode)
{
    // m_pressed stays set, or the tap would vanish before GetState sees it.
    if (scanCode >= 0 && scanCode <= 255)
        m_keys[scanCode] = 0;
}

}  // namespace Engine
