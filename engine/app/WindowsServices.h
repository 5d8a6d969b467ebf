#pragma once
// The system services of this platform. The name stays the one every caller knows.

#include "engine/app/SystemServices.h"

#include <functional>
#include <memory>
#include <string>

namespace Platform {
class IClipboard;
}

namespace Engine {

class CWindowsServices : public CSystemServices {
public:
    // Hands an address to the desktop; false when that fails.
    using UrlOpener = std::function<bool(const std::string& url)>;

    // The clipboard and the address opener default to the system's.
    explicit CWindowsServices(const ISystemServicesOwner* pOwner,
                              std::unique_ptr<Platform::IClipboard> clipboard = nullptr, UrlOpener opener = nullptr);
    ~CWindowsServices() override;

    uint64_t GetProcessMemoryUsage() override;
    uint64_t GetAvailableMemory() override;
    CDisplayMode GetCurrentDisplayMode() override;
    std::vector<CDisplayMode> GetDisplayModes() override;
    // The system has no screensaver setting to read: false, with a log line.
    bool IsScreensaverInstalled(const CString& name) override;
    // The system has no screensaver setting to write: a log line only.
    void InstallScreensaver(const CString& name) override;
    // At most 520 UTF-16 units of the joined labels are kept; an empty caption reads "Error".
    int ShowMessageBox(const CString& caption, const CString& text, const std::vector<CString>& labels) override;
    // From LANGUAGE (its first entry), LC_ALL, LC_MESSAGES or LANG, the first one set; "EN" for any language
    // without a code of its own.
    CString GetSystemLanguage(int index) override;
    bool SetClipboardText(const CString& text) override;
    CString GetClipboardText() override;
    // The system has no wallpaper setting: false, with a log line.
    bool SetWallpaper(CReferenced* pImage, const CString& name) override;
    // ($XDG_DATA_HOME or ~/.local/share)/<maker>/<data folder>/, the folders made private to the user.
    CString GetAppDataPath() override;
    // Opens only http and https addresses and the read-me "Doc/ReadMe.htm" beside the executable; anything else is
    // refused with a log line.
    void OpenDocument(const CString& path) override;
    CModeFlags GetModeFlags() override;
    CLaunchItem GetLaunchItem() override { return CLaunchItem(); }
    void SetBusy(bool) override {}
    CString GetPlatformString(const CString&) override { return CString(); }

private:
    const ISystemServicesOwner* m_pOwner;
    int32_t m_nMode = 0;
    std::unique_ptr<Platform::IClipboard> m_clipboard;
    UrlOpener m_opener;
};

}  // namespace Engine
