#include "engine/app/Keyboard.h"

#include "engine/core/DirectXDrivers.h"
#include "engine/core/Logger.h"
#include "engine/platform/KeyMouseSource.h"

#include <cstring>

namespace Engine {

namespace {
constexpr uint32_t kOk = 0x00000000;
constexpr uint32_t kGenericFailure = 0x80004005;
constexpr uint32_t kInvalidParam = 0x80070057;
}  // namespace

CDirectInputKeyboard::CDirectInputKeyboard(std::shared_ptr<Platform::IKeyMouseSource> source)
    : m_source(source ? std::move(source) : std::shared_ptr<Platform::IKeyMouseSource>(
                                                Platform::CreateSdlKeyMouseSource())) {}

CDirectInputKeyboard::~CDirectInputKeyboard() { Done(); }

bool CDirectInputKeyboard::Init(const CInputDeviceParams& params) {
    CLogger& log = CLogger::GetInstance();
    if (!dynamic_cast<const CDirectInputKeyboardParams*>(&params)) {
        log.Printf("CreateDevice(GUID_SysKeyboard,...) : %s", DXErrorToString(kInvalidParam));
        return false;
    }
    if (!CDirectXDrivers::DIInit())
        return false;
    const bool opened = m_source->Open();
    log.Printf("CreateDevice(GUID_SysKeyboard,...) : %s", DXErrorToString(opened ? kOk : kGenericFailure));
    if (!opened) {
        // The reference taken above would otherwise keep the input service up for a device that never ran.
        CDirectXDrivers::DIDone();
        return false;
    }
    log.Printf("SetDataFormat(...) : %s", DXErrorToString(kOk));
    log.Printf("SetCooperativeLevel(...) : %s", DXErrorToString(kOk));
    m_bStarted = true;
    m_bAcquired = true;
    return true;
}

void CDirectInputKeyboard::Done() {
    if (!m_bStarted)
        return;
    m_source->Close();
    m_bStarted = false;
    m_bAcquired = false;
    CDirectXDrivers::DIDone();
}

void CDirectInputKeyboard::Acquire() { m_bAcquired = m_bStarted; }

void CDirectInputKeyboard::Unacquire() { m_bAcquired = false; }

bool CDirectInputKeyboard::GetState(uint8_t keys[256]) {
    if (m_bAcquired && m_source->ReadKeys(keys))
        return true;
    std::memset(keys, 0, 256);
    return false;
}

bool CMessageKeyboard::Init(const CInputDeviceParams& params) {
    return dynamic_cast<const CMessageKeyboardParams*>(&params) != nullptr;
}

bool CMessageKeyboard::GetState(uint8_t keys[256]) {
    std::memcpy(keys, m_keys, 256);
    return true;
}

void CMessageKeyboard::SetKeyDown(int32_t scanCode) {
    if (scanCode >= 0 && scanCode <= 255)
        m_keys[scanCode] = 1;
}

void CMessageKeyboard::SetKeyUp(int32_t scanCode) {
    if (scanCode >= 0 && scanCode <= 255)
        m_keys[scanCode] = 0;
}

}  // namespace Engine
