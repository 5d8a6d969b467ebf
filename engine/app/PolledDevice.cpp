/*
 * Starts and stops devices that are read from a key and mouse source. A successful start holds a
 * reference to the input service and an open source, and StopPolledDevice gives up both, so it
 * belongs only after a start that returned true.
 */
#include "engine/app/PolledDevice.h"

#include "engine/core/DirectXDrivers.h"
#include "engine/core/Logger.h"
#include "engine/platform/KeyMouseSource.h"

namespace Engine {

namespace {
constexpr uint32_t kOk = 0x00000000;
constexpr uint32_t kGenericFailure = 0x80004005;
constexpr uint32_t kInvalidParam = 0x80070057;
}  // namespace

// The caller's source is used if there is one; otherwise a new SDL source is created and owned by
// the returned pointer.
std::shared_ptr<Platform::IKeyMouseSource> PolledSourceOrSystem(std::shared_ptr<Platform::IKeyMouseSource> source) {
    return source ? std::move(source)
                  : std::shared_ptr<Platform::IKeyMouseSource>(Platform::CreateSdlKeyMouseSource());
}

bool StartPolledDevice(const CPolledDeviceParams* pParams, Platform::IKeyMouseSource& source, const char* szDevice) {
    CLogger& log = CLogger::GetInstance();
    // Callers may pass the result of a failed cast; it is logged as an invalid parameter before
    // anything is opened.
    if (!pParams) {
        log.Printf("CreateDevice(%s,...) : %s", szDevice, DXErrorToString(kInvalidParam));
        return false;
    }
    if (!CDirectXDrivers::DIInit())
        return false;
    const bool opened = source.Open();
    log.Printf("CreateDevice(%s,...) : %s", szDevice, DXErrorToString(opened ? kOk : kGenericFailure));
    if (!opened) {
        // The reference taken above would otherwise keep the input service up for a device that never ran.
        CDirectXDrivers::DIDone();
        return false;
    }
    log.Printf("SetDataFormat(...) : %s", DXErrorToString(kOk));
    log.Printf("SetCooperativeLevel(...) : %s", DXErrorToString(kOk));
    return true;
}

void StopPolledDevice(Platform::IKeyMouseSource& source) {
    // Undoes the start in reverse order: the source closes before the service reference goes.
    source.Close();
    CDirectXDrivers::DIDone();
}

}  // namespace Engine
