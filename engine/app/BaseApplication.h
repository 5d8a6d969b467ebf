#pragma once
// The plain windowed application the engine's application is built on: its name, folders, log, input record,
// graphics driver list, activation state, failure state and the subsystems it owns. All working behaviour is that
// of Engine::CApplication.

#include "engine/app/ApplicationDrivers.h"
#include "engine/app/Input.h"
#include "engine/app/SystemServices.h"
#include "engine/core/CrashReporter.h"
#include "engine/core/String.h"
#include "engine/core/TaskQueue.h"
#include "engine/core/XMLFile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

// One graphics driver the application may choose.
struct CGraphicsDriverRecord {
    int32_t m_nKind = 0;
    const char* m_pName = "";
    const char* m_pDisplayName = "";
    CApplicationDrivers::GraphicsFactory m_factory = nullptr;
    bool m_bNeedsVideoMemory = true;
    bool m_bEnabled = true;
};

class CBaseApplication : public ISystemServicesOwner {
public:
    CBaseApplication();
    CBaseApplication(const CBaseApplication&) = delete;
    CBaseApplication& operator=(const CBaseApplication&) = delete;
    ~CBaseApplication() override;

    // What the system services need of their owner.
    CString GetMakerName() const override { return m_makerName; }
    CString GetApplicationName() const override { return m_appName; }
    CString GetAppDataDirName() const override { return m_appDataDirName; }
    void* GetWindow() const override { return m_pInput ? m_pInput->GetWindow() : nullptr; }

    CSystemServices* GetSystemServices() const { return m_pServices.get(); }
    CInput* GetInput() const { return m_pInput.get(); }
    CTimer& GetTimer() { return m_pInput->GetTimer(); }
    CGraphicsDriver* GetGraphics() const { return m_pGraphics; }
    IControlsDesktop* GetDesktop() const { return m_pDesktop; }
    // The builder the game's screens, menus and mini-games make their dialogs with; null before creation.
    IControlsBuilder* GetBuilder() const { return m_pBuilder; }
    // The particle file manager made with the graphics driver; null without one.
    IParticleFileManager* GetParticles() const { return m_pParticles; }
    const CString& GetFatalMessage() const { return m_fatalMessage; }
    int32_t GetExitCode() const { return m_nExitCode; }
    const CString& GetCommandLine() const { return m_commandLine; }
    void SetCommandLine(const char* pCommandLine) { m_commandLine = pCommandLine ? pCommandLine : ""; }
    std::vector<CGraphicsDriverRecord>& GetGraphicsDriverList() { return m_graphicsDrivers; }
    // The desktop and the display modes as read at start-up; the driver fits its modes to them. A zero-sized
    // desktop is not known.
    const CDisplayMode& GetDesktopMode() const { return m_desktopMode; }
    const std::vector<CDisplayMode>& GetDisplayModes() const { return m_displayModes; }
    // Replaces the system services (tests hand in fakes).
    void SetSystemServices(std::unique_ptr<CSystemServices> services) { m_pServices = std::move(services); }

protected:
    std::unique_ptr<CSystemServices> m_pServices;
    CString m_appName = "Generic Application";
    CString m_appDataDirName;
    CString m_logNameSuffix;
    CString m_makerName = "Quorvel Games";
    CString m_windowTitle;
    bool m_bLogAppend = false;
    int64_t m_nAvailableMemory = -1;
    std::unique_ptr<CInput> m_pInput;
    std::vector<CGraphicsDriverRecord> m_graphicsDrivers;
    bool m_bActive = false;
    bool m_bBecameActive = false;
    bool m_bBecameInactive = false;
    int32_t m_nSuspendCount = 1;
    bool m_bJustSuspended = false;
    bool m_bJustResumed = false;
    int32_t m_nCursorShown = -1;
    bool m_bSilentFailure = false;
    int32_t m_nExitCode = 0;
    CString m_appDataPath;
    int64_t m_nSuspendStart = 0;
    int32_t m_nCreateFlags = 0;
    // The lock file descriptor that keeps other instances out; -1 for none.
    int m_nInstanceLock = -1;
    std::unique_ptr<CCrashReporter> m_pCrashReporter;
    CString m_fatalMessage;
    CString m_logPath;
    IParticleFileManager* m_pParticles = nullptr;
    CGraphicsDriver* m_pGraphics = nullptr;
    bool m_bGraphicsDestroyed = false;
    bool m_bInternet = false;
    IControlsDesktop* m_pDesktop = nullptr;
    IControlsBuilder* m_pBuilder = nullptr;
    CXMLFile m_settings;
    bool m_bHasSettings = false;
    CDisplayMode m_desktopMode;
    std::vector<CDisplayMode> m_displayModes;
    CString m_commandLine;
    // Whether the sound group 0 was paused by a suspension (and is resumed by the next resumption).
    bool m_bSoundPausedBySuspend = false;
};

}  // namespace Engine
