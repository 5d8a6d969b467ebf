#pragma once
// The engine's application: one object per run, made by CreateApplication as the game or the screensaver
// application. It reads "Settings.xml", creates every subsystem in a fixed order, runs the fixed-step main loop,
// turns window messages into input calls, keeps the game clock across suspensions, guards every phase that may fail
// and stops in order.

#include "engine/app/BaseApplication.h"
#include "engine/app/DemoPassThrough.h"
#include "engine/app/LoadingRunner.h"
#include "engine/app/VideoMode.h"
#include "engine/core/ClassTypeNode.h"

#include <functional>
#include <memory>
#include <vector>

class CConfigFile;
class CStdGamePlayerProfiles;

namespace Platform {
class CDisplayQueryScope;
}

namespace Engine {

class CStdGamePlayerProfile;
class CLocaleManager;
class CDemoPlayer;
class CApplication;

// A tool's view of the frame loop: what drives the game from outside (a scripted demo) or looks at its frames.
class IFrameObserver {
public:
    virtual ~IFrameObserver() = default;
    // A tick is about to run a frame: after the activation check, before the demo objects and the input poll.
    virtual void OnTickFrame(CApplication& app) = 0;
    // The application has drawn a frame into the back buffer, which is not shown yet.
    virtual void OnFrameDrawn(CApplication& app) = 0;
    // Whether a replayed frame is drawn at all: a tool that only looks at some frames skips the others' drawing
    // (the game still runs every frame).
    virtual bool ShouldDrawReplayedFrame(CApplication& app) = 0;
};

class CApplication : public CBaseApplication {
public:
    // Sleeps for a number of milliseconds; tests replace it so the loop runs on a fake clock.
    using SleepFunction = std::function<void(uint32_t nMilliseconds)>;

    CApplication();
    ~CApplication() override;

    // The class node of the application; it names no base.
    static ClassTypeNode* GetStaticType();
    // The class node of the object's own class.
    virtual ClassTypeNode* GetTypeNode() const;

    // --- Lifecycle ---
    // Creates every subsystem in order; throws on failure (called through the guard).
    virtual void Create();
    // Runs the main loop (called through the guard).
    virtual void RunMainLoop();
    // Leaves the running state: stop hooks, configuration saved, timer stopped.
    virtual void Close();
    // Where the configuration file lives (known once it was loaded).
    virtual CString GetConfigFilePath() const { return m_configPath; }
    // The window became active.
    virtual void OnActivated() {}
    // The window became inactive.
    virtual void OnDeactivated() {}
    // The application was suspended (the game clock stops counting); tells the input hook, when one is set.
    virtual void OnSuspended();
    // The application was resumed; tells the input hook, when one is set.
    virtual void OnResumed();
    // One frame of the main loop.
    virtual void Tick();
    // Pumps messages and ticks until the pump reports quit.
    virtual void MainLoop();
    // Runs the timed task queue.
    virtual void RunTasks(bool bWait, int32_t nValue);
    // The window became active or inactive.
    virtual void OnActivate(bool bActive);
    // A key went down (scan code): the input hook first, then the key events and the keyboard.
    virtual void OnKeyDown(int32_t nScanCode);
    // A key went up (scan code).
    virtual void OnKeyUp(int32_t nScanCode);
    // A typed character (a UTF-16 unit).
    virtual void OnChar(int32_t nCharacter);
    // The wheel turned (120 a notch).
    virtual void OnMouseWheel(int32_t nDelta);
    // Buttons: 0 left, 1 right, 2 middle.
    virtual void OnMouseDown(int32_t nButton);
    // A button went up.
    virtual void OnMouseUp(int32_t nButton);
    // A pointer position in logical coordinates.
    virtual void OnMouseMove(int32_t x, int32_t y);
    // A touch event for the touch device.
    virtual void OnTouch(int32_t nEvent);
    // An accelerometer reading.
    virtual void OnAcceleration(float x, float y, float z, int32_t nValue1, int32_t nValue2);
    // One loading frame at done / total through DrawLoadingScreen; nothing when total is 0.
    virtual void DrawProgressFrame(int32_t nTotal, int32_t nDone);
    // Pauses the music and runs the pending graphics work progressively, drawing the loading screen.
    virtual void ShowLoadingScreen();
    // Called by the driver after it made its window; false fails the driver.
    virtual bool OnGraphicsCreate() { return true; }
    // Kept in its place among the operations; nothing calls it.
    virtual void OnReservedHook() {}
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
    // The pointer left the window: the controls are told.
    virtual void OnMouseLeave();
    // The pointer came back into the window.
    virtual void OnMouseEnter() {}
    // True when another instance holds the single-instance lock.
    virtual bool CheckSingleInstance();
    // The configuration file's name in the data folder.
    virtual CString GetConfigFileName() const = 0;
    // One whole life of the application; true when the main loop was reached.
    virtual bool Run();
    // The configuration file, the locale and the localized content.
    virtual void InitLocale();
    // Called right after InitLocale.
    virtual void OnLocaleReady() {}
    // Saves the configuration when auto-save is on, then deletes it and the profiles.
    virtual void CloseConfig();
    // Hands the configuration's group volumes to the sound system.
    virtual void ApplyVolumes();
    // Called right after Startup.
    virtual void OnStartupDone() {}
    // The configuration's window options in the video-mode request.
    virtual void GetVideoModeRequest(Graphics::CVideoMode& mode);
    // Called by the entry point before the single-instance check.
    virtual void OnStartup() {}
    // Whether this run may start at all.
    virtual bool CanRun() { return true; }
    // The content archive ("" for none).
    virtual CString GetPakFileName() const = 0;
    // The locale file ("" for none).
    virtual CString GetLocaleFileName() const = 0;
    // A new, empty configuration file object.
    virtual CConfigFile* CreateConfigFile();
    // A new player profile for the profiles list.
    virtual CStdGamePlayerProfile* CreateProfile();
    // Draws the loading screen of one loading frame.
    virtual void DrawLoadingScreen(float /*fProgress*/, bool /*bValue*/) {}
    // Advances the loading screen.
    virtual void UpdateLoadingScreen(double /*fTime*/, double /*fStep*/) {}
    // The 2D projection over the whole logical screen and the default draw states.
    virtual void ResetViewTransform();
    // Reads the input devices for this frame.
    virtual void PollInput();
    // After every application draw.
    virtual void OnDrawn() {}
    // The last step of creation: the game loads its resources.
    virtual void Startup() {}
    // The first step of the stop: the game saves and releases.
    virtual void Finish() {}
    // Once a tick before the update steps (seconds).
    virtual void Update(double /*fTime*/, double /*fElapsed*/) {}
    // Once a tick after the update steps.
    virtual void EndSteps(double /*fTime*/, double /*fElapsed*/) {}
    // One fixed update step.
    virtual void StepUpdate(double /*fTime*/, double /*fStep*/) {}
    // True drops the fullscreen toggle request.
    virtual bool HandleFullscreenToggle() { return true; }
    // After every fixed update step.
    virtual void OnStep(double /*fTime*/, double /*fStep*/) {}
    // Draws the frame (the game draws its current state).
    virtual void Render() {}

    // --- Phases outside the virtual table ---
    // Log, display modes, crash reporter and the start-up files; false, with the failure logged and kept as the
    // fatal message, when "Settings.xml" is there but cannot be read.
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
    // The resource report the game writes after loading chapters and locations.
    void ReportResources();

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
    // Reads and logs the desktop mode and the available modes. The video service started for them stays up until
    // the graphics driver is made (ReleaseDisplayHold), so that the window does not start it a second time.
    void ReadDisplayModes();
    void ReleaseDisplayHold();
    // The "System Requirements" box.
    void ShowGraphicsFailureDialog();

    // Mounts a content archive with the file manager; one that is there but cannot be read (its header or index
    // damaged) stops the start: throws "CFileManager::AddPakFile(...) : FAILED : Invalid or corrupted archive '%s' :
    // %s" with the path and the reason. An archive that is not there is passed over.
    void MountArchive(const CString& path, int32_t nPosition);
    // The configuration file, made and loaded once.
    void LoadConfig();
    // Saves the configuration file, when there is one, over the old one. A save that fails keeps the old file and
    // is reported in the log and on standard error ("Configuration file '<path>' was not saved : <reason>"); false
    // then, so that a caller that shows the player a result can say so.
    bool SaveConfig();
    // 1 for "On"/"1", 0 for "Off"/"0", -1 otherwise.
    int32_t ReadUseSystemLocale() const;
    static void AddLocaleAlias(std::vector<CString>& list, const CString& locale);

    // The localized title, else the application name.
    CString GetTitle() const;
    // The data folder name, else the application name with ":" made " -".
    CString GetDataFolderName() const;
    // The running executable's name without folder and extension; "Application" when unknown.
    static CString GetExecutableName();
    // --- Loading ---
    CLoadingRunner& GetLoadingRunner() { return m_runner; }
    // Runs the pending work with the application's loading screen; the time it took stays out of the game clock.
    int64_t RunLoadingJob(bool bProgressive, bool bTickControls, int32_t nFrames, double fSpread);

    // A box through the services; the game clock skips the time it was open.
    int ShowMessageBox(const CString& caption, const CString& text, const std::vector<CString>& labels);
    // Hands a bitmap of the graphics driver to the services as the desktop wallpaper with the style; when asked,
    // a copy of the desktop's size takes its place first. False when the services refuse it, or when fitting is
    // asked and no driver exists or the copy cannot be made.
    bool SetWallpaper(const CRefPtr<CReferenced>& pImage, const CString& style, bool bFitToDesktop);
    // A new, empty sprite-file holder (Engine::Graphics::CSprFileHolder) bound to the graphics driver; null
    // without a driver.
    CRefPtr<CReferenced> CreateSprFileHolder() const;
    // A new, empty place-file holder (PlaceSDK::CPlaceFileHolder) bound to the graphics driver; null without a driver
    // or without the library that knows place files.
    CRefPtr<CReferenced> CreatePlaceFileHolder() const;
    // A new, empty map-file holder (PlaceSDK::CMapFileHolder) bound to the driver's map files; null as above.
    CRefPtr<CReferenced> CreateMapFileHolder() const;
    // The hook that sees window input first (not owned; null for none); it also hears of suspension and resumption.
    void SetInputHook(CInputHook* pHook);
    CInputHook* GetInputHook() const;
    // Opens a link; a ".url" file is resolved to its "URL=" line first.
    void OpenLink(const CString& target);
    // Moves the pointer to a logical point.
    void SetMousePosition(int32_t x, int32_t y);
    CString GetClipboardText();
    // Replaces the clipboard text; false when the clipboard cannot be used.
    bool SetClipboardText(const CString& text);
    // The on-screen keyboard of touch devices. The Linux desktop has none, so only the request is kept; SDL's own
    // text input stays on, as the character events come from it.
    void ShowTextInput() { m_bTextInputShown = true; }
    void HideTextInput() { m_bTextInputShown = false; }
    bool IsTextInputShown() const { return m_bTextInputShown; }

    // The demo slots: a recorder replaces the pass-through; a player, while installed, replaces the frame's
    // input, update and draw. The previous occupant of a slot is deleted.
    virtual void SetLastStep(bool bLastStep) { m_bLastStep = bLastStep; }
    virtual void SetDemoPassThrough(std::unique_ptr<CDemoPassThrough> pDemo);
    virtual void SetDemoPlayer(std::unique_ptr<CDemoPlayer> pPlayer);
    CDemoPlayer* GetDemoPlayer() const { return m_pDemoPlayer.get(); }

    // Test and tool access.
    // The frame observer (not owned; null for none).
    void SetFrameObserver(IFrameObserver* pObserver) { m_pFrameObserver = pObserver; }
    IFrameObserver* GetFrameObserver() const { return m_pFrameObserver; }
    void SetSleepFunction(SleepFunction sleep) { m_sleep = std::move(sleep); }
    const Graphics::CVideoMode& GetLastRequest() const { return m_lastRequest; }
    CVideoModeLimits GetVideoModeLimits() const;
    CConfigFile* GetConfigFile() const { return m_pConfigFile; }
    CStdGamePlayerProfiles* GetProfileList() const { return m_pProfiles; }
    CLocaleManager& GetLocaleManager() { return *m_pLocaleManager; }
    const CString& GetActiveLocale() const { return m_activeLocale; }
    const CString& GetWindowTitle() const { return m_windowTitle; }
    const CString& GetLogPath() const { return m_logPath; }
    bool IsRunning() const { return m_bRunning; }
    bool IsDebugMode() const { return m_bDebugMode; }
    int32_t GetMinFps() const { return m_nMinFps; }
    int32_t GetMaxFps() const { return m_nMaxFps; }
    bool IsLastStep() const { return m_bLastStep; }
    // The step being run carries no time (its length is 0); the step's runner (the main loop, a demo) sets it.
    bool IsStepWithoutTime() const { return m_bStepWithoutTime; }
    void SetStepWithoutTime(bool bWithoutTime) { m_bStepWithoutTime = bWithoutTime; }
    CDemoPassThrough* GetDemoPassThrough() const { return m_pDemo.get(); }
    // The root of "Settings.xml", whose top-level elements are the named settings sections; null without the file.
    const CXMLElement* GetSettingsRoot() const { return m_bHasSettings ? m_settings.GetRoot() : nullptr; }
    bool IsSuspended() const { return m_nSuspendCount > 0; }
    bool IsActive() const { return m_bActive; }
    // The window gained or lost the focus during this tick (cleared at its end, after the frame is drawn).
    bool HasFocusChanged() const { return m_bBecameActive || m_bBecameInactive; }
    bool IsJustSuspended() const { return m_bJustSuspended; }
    // The pointer visibility last handed to the driver: 1 shown, 0 hidden, -1 not yet.
    int32_t GetCursorShown() const { return m_nCursorShown; }
    // Stores the pointer visibility and, when it changed, has the graphics driver show or hide the pointer.
    void SetCursorShown(int32_t nShown);
    // The number of applications that passed OnCreate and were not destroyed yet.
    static int GetCreatedCount();
    // Where the single-instance lock file of a name lives: $XDG_RUNTIME_DIR when it names a folder a file can be made
    // in, else the per-user folder /tmp/<uid> (made when missing).
    static CString GetInstanceLockPath(const CString& appName);

protected:
    void Sleep(uint32_t nMilliseconds);
    // The element "graphics" of the settings, or null.
    const CXMLElement* GetGraphicsSettings() const;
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

    // The runner draws through the callback, which calls back into this application.
    CLoadingRunner m_runner{this};
    CApplicationLoadingCallback m_loadingCallback{this};
    std::unique_ptr<CDemoPassThrough> m_pDemo;
    std::unique_ptr<CDemoPlayer> m_pDemoPlayer;
    IFrameObserver* m_pFrameObserver = nullptr;
    bool m_bCursorHidden = false;
    bool m_bLoading = false;
    int64_t m_nLastTime = 0;
    int64_t m_nPending = 0;
    int64_t m_nTime2 = 0;
    int64_t m_nTime3 = 0;
    float m_fStartTime = 0.0f;
    bool m_bLastStep = true;
    bool m_bStepWithoutTime = false;
    bool m_bTextInputShown = false;
    int32_t m_nWindowWidth = 800;
    int32_t m_nWindowHeight = 600;
    int32_t m_nModeDepthBits = 0;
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
    // The video service held from the display questions to the graphics driver's creation.
    std::unique_ptr<Platform::CDisplayQueryScope> m_pDisplayHold;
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
