#pragma once
// The engine's application: one object per run, made by CreateApplication as the game or the screensaver
// application. It reads "Settings.xml", creates every subsystem in a fixed order, runs the fixed-step main loop,
// turns window messages into input calls, keeps the game clock across suspensions, guards every phase that may fail
// and stops in order.

#include "engine/app/BaseApplication.h"
#include "engine/app/DemoPassThrough.h"
#include "engine/app/VideoMode.h"
#include "engine/core/ClassTypeNode.h"

#include <functional>
#include <memory>
#include <vector>

class CConfigFile;
class CStdGamePlayerProfiles;

namespace Engine {

class CStdGamePlayerProfile;
class CLocaleManager;

class CApplication : public CBaseApplication {
public:
    // Sleeps for a number of milliseconds; tests replace it so the loop runs on a fake clock.
    using SleepFunction = std::function<void(uint32_t nMilliseconds)>;

    CApplication();
    ~CApplication() override;

    // The class node of the application; it names no base.
    static ClassTypeNode* GetStaticType();
    virtual ClassTypeNode* GetTypeNode() const;

    // --- Lifecycle ---
    // Creates every subsystem in order; throws on failure (called through the guard).
    virtual void Create();
    // Runs the main loop (called through the guard).
    virtual void RunMainLoop();
    // Leaves the running state: stop hooks, configuration saved, timer stopped.
    virtual void Close();
    virtual CString GetConfigFilePath() const { return m_configPath; }
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    virtual void OnSuspended() {}
    virtual void OnResumed() {}
    // One frame of the main loop.
    virtual void Tick();
    // Pumps messages and ticks until the pump reports quit.
    virtual void MainLoop();
    // Runs the timed task queue.
    virtual void RunTasks(bool bWait, int32_t nValue);
    // The window became active or inactive.
    virtual void OnActivate(bool bActive);
    virtual void OnKeyDown(int32_t nScanCode);
    virtual void OnKeyUp(int32_t nScanCode);
    virtual void OnChar(int32_t nCharacter);
    virtual void OnMouseWheel(int32_t nDelta);
    // Buttons: 0 left, 1 right, 2 middle.
    virtual void OnMouseDown(int32_t nButton);
    virtual void OnMouseUp(int32_t nButton);
    // A pointer position in logical coordinates.
    virtual void OnMouseMove(int32_t x, int32_t y);
    virtual void OnTouch(int32_t nEvent);
    virtual void OnAcceleration(float x, float y, float z, int32_t nValue1, int32_t nValue2);
    // One frame of a loading run (the loading runner draws it).
    virtual void DrawProgressFrame(int32_t /*nTotal*/, int32_t /*nDone*/) {}
    virtual void ShowLoadingScreen() {}
    // Called by the driver after it made its window; false fails the driver.
    virtual bool OnGraphicsCreate() { return true; }
    virtual void OnHook1() {}
    // Gives a mode its logical size, screen size and viewport (called by the driver when it sets a mode).
    virtual void FitVideoMode(Graphics::CVideoMode& mode);
    // The last step of OnCreate; false fails creation.
    virtual bool OnCreated() { return true; }
    // Called by the driver before it destroys its window.
    virtual void OnGraphicsDestroy() {}
    // The stop hook chain.
    virtual void Stop();
    // A character a font lacks, with the font and the text being drawn (for the missed-character report).
    virtual void AddFontString(const CString& fontId, char16_t character, const CWString& text);
    // Counts suspensions; only crossings of zero suspend or resume.
    virtual void Suspend(bool bUp);
    // Alt+Enter.
    virtual void RequestFullscreenToggle() { m_bFullscreenToggleRequest = true; }
    // The start-up keys read before anything is made.
    virtual void ReadConfig();
    virtual void OnMouseLeave();
    virtual void OnMouseEnter() {}
    // True when another instance holds the single-instance lock.
    virtual bool CheckSingleInstance();
    virtual CString GetConfigFileName() const = 0;
    // One whole life of the application; true when the main loop was reached.
    virtual bool Run();
    // The configuration file, the locale and the localized content.
    virtual void InitLocale();
    virtual void OnHook2() {}
    virtual void CloseConfig();
    virtual void ApplyVolumes();
    virtual void OnHook3() {}
    virtual void GetVideoModeRequest(Graphics::CVideoMode& mode);
    // Called by the entry point before the single-instance check.
    virtual void OnStartup() {}
    virtual bool CanRun() { return true; }
    virtual CString GetPakFileName() const = 0;
    virtual CString GetLocaleFileName() const = 0;
    virtual CConfigFile* CreateConfigFile();
    virtual CStdGamePlayerProfile* CreateProfile();
    virtual void DrawLoadingScreen(float /*fProgress*/, bool /*bValue*/) {}
    virtual void UpdateLoadingScreen(double /*fTime*/, double /*fStep*/) {}
    // The 2D projection over the whole logical screen and the default draw states.
    virtual void ResetViewTransform();
    // Reads the input devices for this frame.
    virtual void PollInput();
    virtual void OnDrawn() {}
    virtual void Startup() {}
    virtual void Finish() {}
    virtual void Update(double /*fTime*/, double /*fElapsed*/) {}
    virtual void EndSteps(double /*fTime*/, double /*fElapsed*/) {}
    virtual void StepUpdate(double /*fTime*/, double /*fStep*/) {}
    // True drops the fullscreen toggle request.
    virtual bool HandleFullscreenToggle() { return true; }
    virtual void OnStep(double /*fTime*/, double /*fStep*/) {}
    virtual void Render() {}

    // --- Phases outside the virtual table ---
    // Log, display modes, crash reporter and the start-up files; always true.
    bool Init();
    // Closes, reports a stored failure and destroys.
    void Shutdown();
    // Releases every subsystem in a fixed order; may run again and then releases nothing.
    void Destroy();
    // Creates the devices, sound, internet, controls and builder the flags ask for; returns the flags made.
    int32_t OnCreate(int32_t nFlags);

    // Runs one operation of the application; true when it threw. Engine exceptions with a message, standard
    // exceptions and anything else stop the run: the message is logged, stored and the pump told to quit.
    bool GuardedCall(void (CApplication::*pOperation)());
    // Shows the stored failure (or ends the process quietly with the silent-failure flag).
    void ReportFatalError();
    // The "Application Info" report.
    void WriteApplicationInfo();

    // Draws one frame; false when the frame could not begin.
    bool DrawFrame();
    // The application's part of a frame, with video capture.
    void RenderFrame();

    // Chooses and creates the graphics driver; returns the parts made (mask bits 1, 2, 4).
    int32_t CreateGraphics(const Graphics::CVideoMode& request, const CGraphicsDriverRecord* pChosen,
                           int32_t nParts, int32_t nRequiredVideoMemory);
    bool InitGraphicsDriver(const CGraphicsDriverRecord& record, const Graphics::CVideoMode& request,
                            const CString& title, int32_t nRequiredVideoMemory, bool bCheckMemory,
                            int32_t* pVideoMemoryReport);
    void FindBestVideoMode(int32_t tw, int32_t th, int32_t n, int32_t d, int32_t& width, int32_t& height) const;
    void SetFullscreen(bool bFullscreen, bool bCursorHidden);
    // Logs the desktop mode and the available modes.
    void ReadDisplayModes();
    // The "System Requirements" box.
    void ShowGraphicsFailureDialog();

    // The configuration file, made and loaded once.
    void LoadConfig();
    void SaveConfig();
    // 1 for "On"/"1", 0 for "Off"/"0", -1 otherwise.
    int32_t ReadUseSystemLocale() const;
    static void AddLocaleAlias(std::vector<CString>& list, const CString& locale);

    // The localized title, else the application name.
    CString GetTitle() const;
    // The data folder name, else the application name with ":" made " -".
    CString GetDataFolderName() const;
    // The running executable's name without folder and extension; "Application" when unknown.
    static CString GetExecutableName();
    // A box through the services; the game clock skips the time it was open.
    int ShowMessageBox(const CString& caption, const CString& text, const std::vector<CString>& labels);
    // Opens a link; a ".url" file is resolved to its "URL=" line first.
    void OpenLink(const CString& target);
    // Moves the pointer to a logical point.
    void SetMousePosition(int32_t x, int32_t y);
    CString GetClipboardText();

    // Test and tool access.
    void SetSleepFunction(SleepFunction sleep) { m_sleep = std::move(sleep); }
    const Graphics::CVideoMode& GetLastRequest() const { return m_lastRequest; }
    CVideoModeLimits GetVideoModeLimits() const;
    CConfigFile* GetConfigFile() const { return m_pConfigFile; }
    CLocaleManager& GetLocaleManager() { return *m_pLocaleManager; }
    const CString& GetActiveLocale() const { return m_activeLocale; }
    const CString& GetWindowTitle() const { return m_windowTitle; }
    const CString& GetLogPath() const { return m_logPath; }
    bool IsRunning() const { return m_bRunning; }
    bool IsDebugMode() const { return m_bDebugMode; }
    int32_t GetMinFps() const { return m_nMinFps; }
    int32_t GetMaxFps() const { return m_nMaxFps; }
    bool IsLastStep() const { return m_bLastStep; }
    CDemoPassThrough* GetDemoPassThrough() const { return m_pDemo.get(); }
    bool IsSuspended() const { return m_nSuspendCount > 0; }
    bool IsActive() const { return m_bActive; }
    bool IsJustSuspended() const { return m_bJustSuspended; }
    // The pointer visibility last handed to the driver: 1 shown, 0 hidden, -1 not yet.
    int32_t GetCursorShown() const { return m_nCursorShown; }
    // The number of applications that passed OnCreate and were not destroyed yet.
    static int GetCreatedCount();
    // Where the single-instance lock file of a name lives.
    static CString GetInstanceLockPath(const CString& appName);

protected:
    void Sleep(uint32_t nMilliseconds);
    // The element "graphics" of the settings, or null.
    const CXMLElement* GetGraphicsSettings() const;
    const CXMLElement* GetSettingsRoot() const { return m_bHasSettings ? m_settings.GetRoot() : nullptr; }
    // The step's update: the desktop tick, the pass-through's Step and OnStep.
    void RunStep(int64_t t, int64_t d);
    // The end-of-tick clean-up of the activation flags, pausing the sound after a suspension.
    void EndOfTick();
    // Opens the log where the settings and the services say.
    void OpenLog();
    // Pauses sound groups 0 and 1 where not paused yet, remembering a pause of group 0 for the resumption.
    void PauseSoundGroups();
    // The locale manager's report of characters its fonts missed.
    void ReportMissedCharacters();
    // The locale manager, made with the application.
    void MakeConfigObjects();
    // The profiles list, the configuration file and the locale manager, deleted with the application.
    void ReleaseConfigObjects();

    CInputHook* m_pInputHook = nullptr;
    std::unique_ptr<CDemoPassThrough> m_pDemo;
    bool m_bCursorHidden = false;
    bool m_bLoading = false;
    int64_t m_nLastTime = 0;
    int64_t m_nPending = 0;
    int64_t m_nTime2 = 0;
    int64_t m_nTime3 = 0;
    float m_fStartTime = 0.0f;
    bool m_bLastStep = true;
    int32_t m_nWindowWidth = 800;
    int32_t m_nWindowHeight = 600;
    int32_t m_nModeValue = 0;
    bool m_bModeVSync = false;
    int32_t m_nMinWidth = -1;
    int32_t m_nMinHeight = -1;
    int32_t m_nMaxWidth = -1;
    int32_t m_nMaxHeight = -1;
    int32_t m_nMinFps = 30;
    int32_t m_nMaxFps = 0;
    CFraction m_minRatio{4, 3};
    CFraction m_maxRatio{4, 3};
    bool m_bConfigAutoSave = true;
    bool m_bAbsoluteMouseOff = false;
    bool m_bFullscreenToggleRequest = false;
    bool m_bDebugMode = false;
    bool m_bCaptureVideo = false;
    int32_t m_nCaptureFrame = -1;
    CRefPtr<CReferenced> m_pCaptureBitmap;
    int32_t m_nRequiredVideoMemory = 0x1000000;
    CStdGamePlayerProfiles* m_pProfiles = nullptr;
    CConfigFile* m_pConfigFile = nullptr;
    CString m_configPath;
    bool m_bUpdatePending = true;
    bool m_bDrawPending = false;
    bool m_bRunning = false;
    bool m_bFirstTickDone = false;
    CString m_activeLocale;

    std::unique_ptr<CTaskQueue> m_pTaskQueue;
    // Made by the constructor, deleted by the destructor (MakeConfigObjects, ReleaseConfigObjects).
    CLocaleManager* m_pLocaleManager = nullptr;
    Graphics::CVideoMode m_lastRequest;
    SleepFunction m_sleep;
    bool m_bSoundCreated = false;
    // Whether this application is in the count of created applications.
    bool m_bCounted = false;
    bool m_bSuspendRecorded = false;
};

// Readers of start-up settings: false, leaving the value, when the attribute is missing or does not parse.
bool ReadSettingBool(const CXMLElement* pElement, const char* pName, bool& value);
bool ReadSettingInt(const CXMLElement* pElement, const char* pName, int32_t& value);
bool ReadSettingDouble(const CXMLElement* pElement, const char* pName, double& value);
bool ReadSettingText(const CXMLElement* pElement, const char* pName, CString& value);

}  // namespace Engine
