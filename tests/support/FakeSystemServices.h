#pragma once
// System services for application tests: a set desktop and mode list, scripted languages, a data folder of the
// test's choosing, and records of the boxes shown and the documents opened.

#include "engine/app/SystemServices.h"

#include <string>
#include <vector>

namespace TestSupport {

class CFakeSystemServices : public Engine::CSystemServices {
public:
    struct SBox {
        std::string caption;
        std::string text;
        std::vector<std::string> labels;
    };

    Engine::CDisplayMode GetCurrentDisplayMode() override { return m_desktop; }
    std::vector<Engine::CDisplayMode> GetDisplayModes() override { return m_modes; }
    // Answers m_bScreensaverAnswer for the name installed last.
    bool IsScreensaverInstalled(const Engine::CString& name) override {
        return m_bScreensaverAnswer && m_screensaverName == name.CStr();
    }
    // Keeps the name.
    void InstallScreensaver(const Engine::CString& name) override { m_screensaverName = name.CStr(); }
    int ShowMessageBox(const Engine::CString& caption, const Engine::CString& text,
                       const std::vector<Engine::CString>& labels) override;
    Engine::CString GetSystemLanguage(int index) override;
    bool SetClipboardText(const Engine::CString& text) override;
    Engine::CString GetClipboardText() override { return m_clipboard.c_str(); }
    // Keeps the image and the name; answers m_bWallpaperAnswer.
    bool SetWallpaper(Engine::CReferenced* pImage, const Engine::CString& name) override {
        m_wallpaper = Engine::CRefPtr<Engine::CReferenced>(pImage);
        m_wallpaperName = name.CStr();
        return m_bWallpaperAnswer;
    }
    Engine::CString GetAppDataPath() override { return m_appDataPath.c_str(); }
    void OpenDocument(const Engine::CString& path) override { m_opened.push_back(path.CStr()); }
    Engine::CModeFlags GetModeFlags() override { return Engine::CModeFlags(); }
    Engine::CLaunchItem GetLaunchItem() override { return Engine::CLaunchItem(); }
    void SetBusy(bool) override {}
    Engine::CString GetPlatformString(const Engine::CString&) override { return Engine::CString(); }
    // Platform achievements, recorded.
    void ReportAchievement(const Engine::CString& identifier, int32_t nCompleted, const Engine::CString& description,
                           int32_t nFlags) override
    {
        m_achievementReports.push_back(std::string(identifier.CStr()) + " " + std::to_string(nCompleted) + " " +
                                       description.CStr() + " " + std::to_string(nFlags));
    }
    void RunScriptCommand(const Engine::CString& command) override { m_scriptCommands.push_back(command.CStr()); }

    Engine::CDisplayMode m_desktop;
    std::vector<Engine::CDisplayMode> m_modes;
    // The codes GetSystemLanguage answers for index 0, 1, ...; "" after them.
    std::vector<std::string> m_languages{"EN"};
    // Ends with a separator.
    std::string m_appDataPath;
    std::string m_clipboard;
    int m_boxAnswer = -1;
    std::vector<SBox> m_boxes;
    std::vector<std::string> m_opened;
    int m_languageQueries = 0;
    Engine::CRefPtr<Engine::CReferenced> m_wallpaper;
    std::string m_wallpaperName;
    bool m_bWallpaperAnswer = true;
    std::string m_screensaverName;
    bool m_bScreensaverAnswer = false;
    std::vector<std::string> m_achievementReports;
    std::vector<std::string> m_scriptCommands;
};

}  // namespace TestSupport
