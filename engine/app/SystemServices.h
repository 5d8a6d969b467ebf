#pragma once
// The operating-system services the engine uses (memory figures, display modes, message boxes, the system language,
// the clipboard, the application-data folder, opening documents), behind one interface. All text is UTF-8 engine
// strings. Every operation reports failure only through its result; none throws.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine {

struct CDisplayMode {
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nRefreshRate = 0;
    int32_t m_nBitsPerPixel = 0;
    int32_t m_nReserved0 = 0;
    float m_fScale = 1.0f;
    int32_t m_nReserved1 = 0;
};

struct CModeFlags {
    uint8_t m_nFirst = 1;
    uint8_t m_nSecond = 1;
};

struct CLaunchItem {
    CString m_item;
    int32_t m_nValue = 0;
};

// What the services need of the application that owns them.
class ISystemServicesOwner {
public:
    virtual ~ISystemServicesOwner() = default;
    // The maker's name: the first folder under the user's data folder ("" for none).
    virtual CString GetMakerName() const = 0;
    // The application's name; with ":" made " -" it names the data folder.
    virtual CString GetApplicationName() const = 0;
    // The configured data folder name ("appdata_dir_name"); "" to use the application's name.
    virtual CString GetAppDataDirName() const = 0;
    // The application window (the system's window handle); null until it exists.
    virtual void* GetWindow() const = 0;
};

class CSystemServices {
public:
    virtual ~CSystemServices() = default;
    // Resident memory of this process in bytes; 0 when unknown.
    virtual uint64_t GetProcessMemoryUsage() { return 0; }
    // Physical memory available now in bytes; 0 when unknown.
    virtual uint64_t GetAvailableMemory() { return 0; }
    // The desktop's display mode; all zero (scale 1.0) when it cannot be told.
    virtual CDisplayMode GetCurrentDisplayMode() = 0;
    // Every display mode of at least 16 bits per pixel, in the system's order, duplicates kept.
    virtual std::vector<CDisplayMode> GetDisplayModes() = 0;
    // Whether the named screensaver is the system's current one.
    virtual bool IsScreensaverInstalled(const CString& name) = 0;
    // Makes the named screensaver the system's current one.
    virtual void InstallScreensaver(const CString& name) = 0;
    // A modal box with one button per label; the index of the pressed label, -1 when closed without one.
    virtual int ShowMessageBox(const CString& caption, const CString& text, const std::vector<CString>& labels) = 0;
    // The two-letter code of the system's language for index 0; "" for a positive index.
    virtual CString GetSystemLanguage(int index) = 0;
    // Puts the text on the clipboard (an empty text clears it); false when the clipboard cannot be used.
    virtual bool SetClipboardText(const CString& text) = 0;
    // The clipboard's text, "" when it holds none.
    virtual CString GetClipboardText() = 0;
    // Saves the image (a bitmap of the graphics driver) as the desktop wallpaper under the name.
    virtual bool SetWallpaper(CReferenced* pImage, const CString& name) = 0;
    // The application's data folder, ending in a separator; "" when there is none.
    virtual CString GetAppDataPath() = 0;
    // Opens a web address or the game's read-me with the desktop's handler.
    virtual void OpenDocument(const CString& path) = 0;
    // Platform achievements: the report of one (identifier, completion, description, flags) and the platform's script
    // command. This system has no platform achievement service; both do nothing.
    virtual void ReportAchievement(const CString& /*identifier*/, int32_t /*nCompleted*/, const CString& /*description*/,
                                   int32_t /*nFlags*/)
    {
    }
    virtual void RunScriptCommand(const CString& /*command*/) {}
    // The two mode bytes.
    virtual CModeFlags GetModeFlags() = 0;
    // The item the application was launched for.
    virtual CLaunchItem GetLaunchItem() = 0;
    // Tells the system a loading job starts (true) or ends (false).
    virtual void SetBusy(bool bBusy) = 0;
    // A platform-specific text.
    virtual CString GetPlatformString(const CString& argument) = 0;
};

}  // namespace Engine
