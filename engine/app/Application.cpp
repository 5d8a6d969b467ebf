/*
 * Takes an application from its settings file to a running main loop and back down again. Run
 * calls Init, which opens the settings, the log and the crash reporter, then Create, which builds
 * graphics first and the input, sound and control parts after it, and at the end Shutdown. Create,
 * the main loop and Close run through GuardedCall, whose true result is treated as a failure to
 * report. Destroy can be entered from both Shutdown and the destructor, so it nulls pointers and
 * clears flags as it goes. Window events come in through the On... methods and mostly pass
 * straight to CInput.
 */
#include "engine/app/Application.h"

#include "engine/app/DemoPlayer.h"
#include "engine/app/GameContent.h"
#include "engine/app/Mouse.h"
#include "engine/app/WindowsServices.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/Display.h"
#include "engine/core/CpuInfo.h"
#include "engine/core/DirectXDrivers.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/platform/SdlWindow.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace Engine {

namespace {

// Applications that got through OnCreate and have not been destroyed. m_bCounted lets one object
// add and remove itself once.
int s_nCreatedApplications = 0;

// Accepts a null element, so the readers can be given the result of a FindChild that found
// nothing. The pointer returned points into the element's own attribute list.
const CXMLAttr* FindAttr(const CXMLElement* pElement, const char* pName) {
    if (!pElement)
        return nullptr;
    const int index = pElement->GetAttributes().FindIndex(pName);
    return index < 0 ? nullptr : &pElement->GetAttributes()[index];
}

// The length test comes first so that the start given to Mid is not negative. For "a.url" and
// ".url" it compares the 4 characters from index 1.
bool EndsWithNoCase(const CString& text, const char* pSuffix) {
    const int32_t n = static_cast<int32_t>(std::char_traits<char>::length(pSuffix));
    return text.GetLength() >= n && text.Mid(text.GetLength() - n, n).CompareNoCaseCStr(pSuffix) == 0;
}

}  // namespace

// Readers of start-up settings: a missing attribute or one that does not parse leaves the value as it was.
bool ReadSettingBool(const CXMLElement* pElement, const char* pName, bool& value) {
    const CXMLAttr* pAttr = FindAttr(pElement, pName);
    return pAttr && pAttr->TryGetBoolValue(value);
}

bool ReadSettingInt(const CXMLElement* pElement, const char* pName, int32_t& value) {
    const CXMLAttr* pAttr = FindAttr(pElement, pName);
    return pAttr && pAttr->TryGetIntValue(value);
}

bool ReadSettingDouble(const CXMLElement* pElement, const char* pName, double& value) {
    const CXMLAttr* pAttr = FindAttr(pElement, pName);
    return pAttr && pAttr->TryGetDoubleValue(value);
}

bool ReadSettingText(const CXMLElement* pElement, const char* pName, CString& value) {
    const CXMLAttr* pAttr = FindAttr(pElement, pName);
    if (!pAttr)
        return false;
    // An attribute that is present but empty still counts as read and empties value, so the driver
    // lookup in Create tests for empty text itself.
    value = pAttr->GetValue();
    return true;
}

CApplication::CApplication() {
    m_pInput = std::make_unique<CInput>(this);
    m_pDemo = std::make_unique<CDemoPassThrough>(this);
    // Needs m_pInput made first, as it takes that object's timer.
    m_pTaskQueue = std::make_unique<CTaskQueue>(this, m_pInput->GetTimer());
    m_sleep = [](uint32_t nMilliseconds) { usleep(static_cast<useconds_t>(nMilliseconds) * 1000u); };
    MakeConfigObjects();
}

CApplication::~CApplication() {
    m_pDemoPlayer.reset();
    m_pDemo.reset();
    ReleaseConfigObjects();
    m_pCaptureBitmap = nullptr;
    // Destroy still uses the graphics, the input and the log, so these go after it. When Shutdown
    // has run already, the nulled pointers and cleared flags keep the second Destroy from
    // releasing the same parts twice.
    Destroy();
    delete m_pGraphics;
    m_pGraphics = nullptr;
    m_pInput.reset();
    m_pServices.reset();
    CLogger::GetInstance().Close();
    m_pCrashReporter.reset();
    m_pTaskQueue.reset();
}

ClassTypeNode* CApplication::GetStaticType() {
    static ClassTypeNode s_node{};
    return &s_node;
}

ClassTypeNode* CApplication::GetTypeNode() const { return GetStaticType(); }

int CApplication::GetCreatedCount() { return s_nCreatedApplications; }

// Before the graphics exist the state is just remembered. The early return also means that an
// unchanged value does not refresh the cursor.
void CApplication::SetCursorShown(int32_t nShown) {
    if (nShown == m_nCursorShown)
        return;
    m_nCursorShown = nShown;
    if (m_pGraphics != nullptr)
        m_pGraphics->UpdateCursor();
}

// ---------------------------------------------------------------------------------------------------------------
// Lifecycle

bool CApplication::Run() {
    if (!CanRun())
        return false;
    if (!Init()) {
        ReportFatalError();
        return false;
    }
    // A failure in Init or Create returns without Shutdown, so whatever Create had made by then is
    // released by the destructor.
    if (GuardedCall(&CApplication::Create)) {
        ReportFatalError();
        return false;
    }
    // The result is not looked at here: a message left in m_fatalMessage makes Shutdown report it
    // and skip Close.
    GuardedCall(&CApplication::RunMainLoop);
    Shutdown();
    return true;
}

bool CApplication::Init() {
    std::unique_ptr<CStream> pSettings(CFileManager::GetInstance().GetOpener().Open("Settings.xml"));
    CString settingsError;
    if (pSettings) {
        m_bHasSettings = false;
        try {
            ReadNamingFile("Settings.xml", [&] { m_settings.Parse(*pSettings, "Settings.xml"); });
        } catch (const CException& e) {
            // The log is not open yet, so the report is kept until it can be logged.
            settingsError = e.GetReport();
        }
        m_bHasSettings = m_settings.GetRoot() != nullptr;
    }
    // A damaged settings file leaves every setting at its default, the log's folder among them, so that the failure
    // is logged and shown like any other before the run stops.
    OpenLog();
    // Read before the log opened: a settings file kept only in part was said on standard error, and goes into the
    // log now as well.
    if (!m_settings.GetMalformation().IsEmpty())
        CLogger::GetInstance().Printf("%s", m_settings.GetMalformation().CStr());
    ReadDisplayModes();
    m_pCrashReporter = std::make_unique<CCrashReporter>(m_appName, CString());
    m_pCrashReporter->AttachFile(m_logPath, "Application Log File");
    m_pCrashReporter->AttachFile(GetConfigFilePath(), "Application Config File");
    m_pCrashReporter->AttachFile("Settings.xml", "Application Settings File");
    if (!settingsError.IsEmpty()) {
        CLogger::GetInstance().Printf("EXCEPTION FOUND: %s", settingsError.CStr());
        m_fatalMessage = settingsError;
        return false;
    }
    return true;
}

void CApplication::OpenLog() {
    // ReadSettingText leaves its target alone when the attribute is missing, so an old name has to
    // be cleared first. An empty name makes GetDataFolderName fall back to the application's name.
    m_appDataDirName.Clear();
    ReadSettingText(GetSettingsRoot(), "appdata_dir_name", m_appDataDirName);
    m_appDataPath = m_pServices->GetAppDataPath();
    // The parts are joined without a separator, so m_appDataPath has to end in a slash. An
    // executable Game.bin with an empty suffix logs to Game.log in that folder.
    m_logPath = m_appDataPath + GetExecutableName() + m_logNameSuffix + ".log";
    CLogger& log = CLogger::GetInstance();
    log.Close();
    log.SetPath(m_logPath.CStr());
    log.Open(m_bLogAppend);
}

void CApplication::RunMainLoop() { MainLoop(); }

void CApplication::Close() {
    m_bRunning = false;
    Stop();
    CloseConfig();
    GetTimer().Stop();
}

void CApplication::Stop() {
    if (m_pDemoPlayer)
        m_pDemoPlayer->Clear();
    Finish();
    ReportMissedCharacters();
}

void CApplication::Shutdown() {
    if (!m_fatalMessage.IsEmpty())
        ReportFatalError();
    else if (GuardedCall(&CApplication::Close))
        ReportFatalError();
    Destroy();
    m_pCrashReporter.reset();
}

void CApplication::Destroy() {
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("Destroying Standard Application");
    // Closing the descriptor drops the lock, so another copy may start from here on, before the
    // rest is torn down.
    if (m_nInstanceLock >= 0) {
        close(m_nInstanceLock);
        m_nInstanceLock = -1;
    }
    // The builder was made with the desktop as its argument, so it goes first.
    delete m_pBuilder;
    m_pBuilder = nullptr;
    if (m_pDesktop) {
        m_pDesktop->DestroyContent();
        delete m_pDesktop;
        m_pDesktop = nullptr;
    }
    m_bInternet = false;
    if (m_pParticles) {
        m_pParticles->Shutdown();
        delete m_pParticles;
        m_pParticles = nullptr;
    }
    // Done while the graphics are still usable; their own Destroy follows after sound and input.
    // The object itself stays allocated until the destructor, and m_bGraphicsDestroyed marks it as
    // finished.
    if (m_pGraphics && !m_bGraphicsDestroyed)
        m_pGraphics->ReleaseBatches();
    if (m_bSoundCreated) {
        if (ISoundSystem* pSound = CApplicationDrivers::GetSoundSystem())
            pSound->Shutdown();
        m_bSoundCreated = false;
    }
    if (m_pInput)
        m_pInput->DestroyDevices();
    if (m_pGraphics && !m_bGraphicsDestroyed) {
        m_bGraphicsDestroyed = true;
        m_pGraphics->Destroy();
    }
    Platform::ShowSystemCursor(true);
    log.EndBlock();
    if (m_bCounted) {
        m_bCounted = false;
        --s_nCreatedApplications;
    }
}

CString CApplication::GetInstanceLockPath(const CString& appName) {
    std::string folder;
    const char* pRuntime = std::getenv("XDG_RUNTIME_DIR");
    // A runtime folder that is not there (or where no file can be made) would leave the lock unopened and every
    // copy free to run: the per-user folder takes it then, as when the variable is unset.
    struct stat info = {};
    if (pRuntime && *pRuntime && stat(pRuntime, &info) == 0 && S_ISDIR(info.st_mode) &&
        access(pRuntime, W_OK | X_OK) == 0) {
        folder = pRuntime;
    } else {
        folder = "/tmp/" + std::to_string(getuid());
        // When the folder exists already, mkdir fails and the folder is used as it is. With user
        // id 1000 and the title "My/Game" the path becomes /tmp/1000/My_Game_GlobalMutex.lock.
        mkdir(folder.c_str(), 0700);
    }
    // The name is the product title: keep it one file name.
    std::string name = appName.CStr();
    for (char& c : name)
        if (c == '/')
            c = '_';
    return CString((folder + "/" + name + "_GlobalMutex.lock").c_str());
}

void CApplication::MountArchive(const CString& path, int32_t nPosition) {
    // An archive that is not there is left out, as its content may come from elsewhere; one that is there but
    // damaged would only fail later on some file inside it, under that file's name.
    CFileManager& files = CFileManager::GetInstance();
    if (!files.AddPakFile(path, nPosition) && !files.GetMountError().IsEmpty())
        throw CException("CFileManager::AddPakFile(...) : FAILED : Invalid or corrupted archive '%s' : %s", path.CStr(),
                         files.GetMountError().CStr());
}

// True means that another holder has the lock. A lock file that cannot be opened, or a flock
// failure of another kind, gives false and lets this copy run.
bool CApplication::CheckSingleInstance() {
    const CString path = GetInstanceLockPath(m_appName);
    const int fd = open(path.CStr(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before close, which may overwrite it.
        const bool bHeld = errno == EWOULDBLOCK;
        close(fd);
        return bHeld;
    }
    if (m_nInstanceLock >= 0)
        close(m_nInstanceLock);
    // Kept open until Destroy, because the lock lasts as long as the descriptor.
    m_nInstanceLock = fd;
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Creation

void CApplication::Create() {
    CLogger::GetInstance().SetCloseAfterWrite(true);
    CCpuInfo::Measure();
    LogCpuInfo();
    CTimer& timer = GetTimer();
    timer.Start();

    const CXMLElement* pRoot = GetSettingsRoot();
    const CXMLElement* pGraphics = GetGraphicsSettings();
    if (pRoot) {
        ReadConfig();
        ReadSettingBool(pRoot, "debug_mode", m_bDebugMode);
        ReadSettingInt(pGraphics, "min_fps", m_nMinFps);
        ReadSettingInt(pGraphics, "max_fps", m_nMaxFps);
        ReadSettingInt(pGraphics, "window_width", m_nWindowWidth);
        ReadSettingInt(pGraphics, "window_height", m_nWindowHeight);
        // The step is 1 / min_fps seconds in whole microseconds: below 1 there is no step, above 1,000,000 it
        // would be 0 long.
        m_nMinFps = std::clamp<int32_t>(m_nMinFps, 1, 1000000);
    }

    CFileManager& files = CFileManager::GetInstance();
    if (m_bDebugMode) {
        files.SetLooseFiles(true);
        files.SetDataFolder();
    } else {
        files.SetLooseFiles(false);
        const CString pak = GetPakFileName();
        if (!pak.IsEmpty())
            MountArchive(pak, -1);
    }

    InitLocale();
    OnLocaleReady();
    WriteApplicationInfo();

    Graphics::CVideoMode request;
    request.m_nWidth = m_nWindowWidth;
    request.m_nHeight = m_nWindowHeight;
    request.m_nBitsPerPixel = 16;
    request.m_nRefreshRate = 85;
    request.m_bFullscreen = true;
    request.m_bVSync = m_bModeVSync;
    request.m_nDepthBits = m_nModeDepthBits;
    request.m_bTopmost = true;
    request.m_fScale = 1.0f;
    // The order gives precedence: built-in defaults, then this call, then the attributes of the
    // settings file, so the file has the last word on topmost, fullscreen, vsync and colour depth.
    GetVideoModeRequest(request);

    const CGraphicsDriverRecord* pChosen = nullptr;
    if (pRoot) {
        double fMultiplier = timer.GetMultiplier();
        if (ReadSettingDouble(pRoot, "timer_multiplier", fMultiplier)) {
            // A multiplier of 0, below 0 or not finite stops the clock or runs it backwards: no frame would be drawn.
            if (!(std::isfinite(fMultiplier) && fMultiplier > 0.0)) {
                CString text;
                ReadSettingText(pRoot, "timer_multiplier", text);
                CLogger::GetInstance().Printf("timer_multiplier : FAILED : '%s' is not a positive number, keeping %g",
                                              text.CStr(), timer.GetMultiplier());
            } else if (fMultiplier != timer.GetMultiplier()) {
                const double fOld = timer.GetMultiplier();
                const int64_t nStart = timer.GetStart();
                // The start mark is rescaled along with the multiplier: with a start of 1,000,000
                // and a change from 1 to 2 the offset added is 2,000,000 - 1,000,000 = 1,000,000.
                // The old multiplier is needed for this, so it is read before SetMultiplier.
                timer.AddOffset(static_cast<int64_t>(static_cast<double>(nStart) * fMultiplier / fOld) - nStart);
                timer.SetMultiplier(fMultiplier);
            }
        }
        ReadSettingBool(pRoot, "scenecodegen", g_bSceneCodeGeneration);
        CString driver;
        if (ReadSettingText(pGraphics, "driver", driver) && !driver.IsEmpty()) {
            // An unknown name leaves pChosen null, so CreateGraphics is called without a chosen
            // driver. If two records share the name, the later one is taken, as the loop goes on
            // after a match.
            for (const CGraphicsDriverRecord& record : m_graphicsDrivers)
                if (driver.CompareNoCaseCStr(record.m_pName) == 0)
                    pChosen = &record;
        }
        ReadSettingBool(pGraphics, "fullscreen_topmost", request.m_bTopmost);
        ReadSettingBool(pGraphics, "fullscreen", request.m_bFullscreen);
        ReadSettingBool(pGraphics, "vsynch", request.m_bVSync);
        // Starts from the current request so that a missing bpp32 keeps the choice made so far.
        // The depth is then set to one of two values: a request for 32 bits comes out as 24.
        bool bTrueColour = request.m_nBitsPerPixel > 16;
        ReadSettingBool(pGraphics, "bpp32", bTrueColour);
        request.m_nBitsPerPixel = bTrueColour ? 24 : 16;
    }
    m_lastRequest = request;

    int32_t nParts = 0;
    try {
        nParts = CreateGraphics(request, pChosen, 7, m_nRequiredVideoMemory);
    } catch (...) {
        // The hold has to end whether or not graphics creation succeeds, so the throwing path
        // releases it too before passing the exception on.
        ReleaseDisplayHold();
        throw;
    }
    ReleaseDisplayHold();
    if (!m_pGraphics || nParts != 7)
        throw CException("Unable to Init Graphics Window");

    const int32_t nFlags = (m_bAbsoluteMouseOff ? 0x3B18 : 0x1B18) | 0xC003;
    // OnCreate returns the requested bits that it managed, so any missing bit makes the result
    // smaller. Without m_bAbsoluteMouseOff the request is 0xDB1B; if sound fails, its bit 0x8 is
    // absent and 0xDB13 < 0xDB1B throws.
    if (OnCreate(nFlags) < nFlags)
        throw CException("Unable to Init Application");

    m_pGraphics->EnsureSharedMeshBuffers(1024, 24, 4096);
    m_pDemo->OnVideoMode(m_pGraphics);

    SetCursorShown(m_bCursorHidden ? 0 : 1);
    m_pInput->GetMouse().m_nWidth = m_pGraphics->m_videoMode.m_nWidth;
    m_pInput->GetMouse().m_nHeight = m_pGraphics->m_videoMode.m_nHeight;

    ApplyVolumes();
    Startup();
    OnStartupDone();

    // Read after Startup, so that the time spent loading is not owed to the first frames. Times
    // are in microseconds: 2,500,000 gives a start time of 2.5 seconds.
    m_nLastTime = timer.GetTime();
    m_nPending = 0;
    m_nTime2 = m_nLastTime;
    m_fStartTime = static_cast<float>(static_cast<double>(m_nLastTime) * 1e-6);
    m_bUpdatePending = true;
    m_bDrawPending = false;
    m_bRunning = true;
}

// Goes through the flag bits in a fixed order and collects in nMade what is there afterwards.
// Keyboard, mouse and touch bits are recorded as requested, without a result from CreateDevices;
// sound, internet, desktop and builder bits are recorded when their step succeeds. The graphics
// have to exist before it for the input size and the desktop factory.
int32_t CApplication::OnCreate(int32_t nFlags) {
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("Initializing Standard Application");
    int32_t nMade = 0;
    const int32_t nWidth = m_pGraphics ? m_pGraphics->m_videoMode.m_nWidth : 0;
    const int32_t nHeight = m_pGraphics ? m_pGraphics->m_videoMode.m_nHeight : 0;

    if (nFlags & 0x2) {
        log.BeginBlock("Initializing Keyboard");
        m_pInput->CreateDevices(0x2 | (nFlags & 0x120), nWidth, nHeight);
        nMade |= 0x2 | (nFlags & 0x120);
        log.EndBlock();
    }
    if (nFlags & 0x1) {
        log.BeginBlock("Initializing Mouse");
        m_pInput->CreateDevices(0x1 | (nFlags & 0x2240), nWidth, nHeight);
        nMade |= 0x1 | (nFlags & 0x2240);
        log.EndBlock();
    }
    if (nFlags & 0x4000) {
        log.BeginBlock("Initializing Touch Screen");
        m_pInput->CreateDevices(0x4000, nWidth, nHeight);
        nMade |= 0x4000;
        log.EndBlock();
    }
    if (nFlags & 0x8000) {
        log.BeginBlock("Initializing Accelerometer");
        nMade |= 0x8000;
        log.EndBlock();
    }
    if (nFlags & 0x8) {
        log.BeginBlock("Initializing Sound");
        ISoundSystem* pSound = CApplicationDrivers::GetSoundSystem();
        const CXMLElement* pRoot = GetSettingsRoot();
        if (pSound && pSound->CreateDriver(pRoot ? pRoot->FindChild("sound") : nullptr)) {
            m_bSoundCreated = true;
            nMade |= 0x8;
        }
        log.EndBlock();
    }
    if (nFlags & 0x10) {
        log.BeginBlock("Initializing Internet");
        if (InitWinsock()) {
            m_bInternet = true;
            nMade |= 0x10;
        }
        log.EndBlock();
    }
    if (nFlags & 0x800) {
        log.BeginBlock("Initializing Controls");
        if (CApplicationDrivers::DesktopFactory factory = CApplicationDrivers::GetDesktopFactory()) {
            m_pDesktop = factory(m_pGraphics);
            // m_pDesktop keeps the object even if Create fails, so Destroy can still delete it;
            // just the flag bit is withheld.
            if (m_pDesktop && m_pDesktop->Create())
                nMade |= 0x800;
        }
        log.EndBlock();
    }
    if (nFlags & 0x1000) {
        log.BeginBlock("Initializing Controls Builder");
        CApplicationDrivers::BuilderFactory factory = CApplicationDrivers::GetBuilderFactory();
        if (factory && m_pDesktop) {
            m_pBuilder = factory(m_pDesktop);
            if (m_pBuilder)
                nMade |= 0x1000;
        }
        log.EndBlock();
    }
    if (nFlags & 0x400)
        nMade |= 0x400;
    log.EndBlock();

    // A refusal by OnCreated throws before the application is counted, so Destroy does not lower
    // the count for it.
    if (!OnCreated())
        throw CException("Engine::CApplication::OnCreate() : FAILED");
    if (!m_bCounted) {
        m_bCounted = true;
        ++s_nCreatedApplications;
    }
    m_nCreateFlags = nMade;
    return nMade;
}

// ---------------------------------------------------------------------------------------------------------------
// Activation and input

void CApplication::OnActivate(bool bActive) {
    // The two flags mark changes: a repeated activation sets both to false and calls neither hook,
    // although the mouse is acquired again.
    m_bBecameActive = !m_bActive && bActive;
    m_bBecameInactive = m_bActive && !bActive;
    m_bActive = bActive;
    if (bActive && m_pInput->GetMouse().m_pDevice)
        m_pInput->GetMouse().m_pDevice->Acquire();
    if (m_bBecameActive)
        OnActivated();
    if (m_bBecameInactive)
        OnDeactivated();
}

// Calls nest, and work is done just when the count crosses between 0 and 1. For up, up, down, down
// the count goes 1, 2, 1, 0: the first call suspends and the last resumes.
void CApplication::Suspend(bool bUp) {
    const int32_t nBefore = m_nSuspendCount;
    m_nSuspendCount += bUp ? 1 : -1;
    CTimer& timer = GetTimer();
    ISoundSystem* pSound = m_bSoundCreated ? CApplicationDrivers::GetSoundSystem() : nullptr;
    if (nBefore <= 0 && m_nSuspendCount > 0) {
        m_bJustSuspended = true;
        OnSuspended();
        if (m_pGraphics && m_pGraphics->m_videoMode.m_bFullscreen) {
            PauseSoundGroups();
            m_bJustSuspended = false;
        }
        m_nSuspendStart = timer.GetTime();
        m_bSuspendRecorded = true;
    } else if (nBefore > 0 && m_nSuspendCount <= 0) {
        m_bJustResumed = true;
        OnResumed();
        if (pSound && m_bSoundPausedBySuspend)
            pSound->ResumeGroup(0);
        m_bSoundPausedBySuspend = false;
        // Hands the length of the pause to the timer: suspended at 5,000,000 and resumed at
        // 8,000,000 adds 3,000,000. It is skipped when the timer is stopped or no start was
        // recorded.
        if (m_bSuspendRecorded && timer.IsRunning())
            timer.AddOffset(timer.GetTime() - m_nSuspendStart);
        m_bSuspendRecorded = false;
        m_nSuspendStart = 0;
    }
}

void CApplication::PauseSoundGroups() {
    ISoundSystem* pSound = m_bSoundCreated ? CApplicationDrivers::GetSoundSystem() : nullptr;
    if (!pSound)
        return;
    if (!pSound->IsGroupPaused(0)) {
        pSound->PauseGroup(0);
        // Marks that the pause was made here; a group 0 paused beforehand stays unmarked, and
        // resuming then leaves it paused.
        m_bSoundPausedBySuspend = true;
    }
    if (!pSound->IsGroupPaused(1))
        pSound->PauseGroup(1);
}

void CApplication::OnKeyDown(int32_t nScanCode) { m_pInput->OnKeyDown(nScanCode); }
void CApplication::OnKeyUp(int32_t nScanCode) { m_pInput->OnKeyUp(nScanCode); }
void CApplication::OnChar(int32_t nCharacter) { m_pInput->OnChar(nCharacter); }
void CApplication::OnMouseWheel(int32_t nDelta) { m_pInput->OnMouseWheel(nDelta); }
void CApplication::OnMouseDown(int32_t nButton) { m_pInput->OnMouseDown(nButton); }
void CApplication::OnMouseUp(int32_t nButton) { m_pInput->OnMouseUp(nButton); }
void CApplication::OnMouseMove(int32_t x, int32_t y) { m_pInput->OnMouseMove(x, y); }

void CApplication::OnTouch(int32_t /*nEvent*/) {
    // Touches arrive through the polled touch device on this platform.
}

void CApplication::OnAcceleration(float x, float y, float z, int32_t nValue1, int32_t nValue2) {
    CAccelerometerState& state = m_pInput->GetAccelerometer();
    if (!state.m_pDevice)
        return;
    state.m_x = x;
    state.m_y = y;
    state.m_z = z;
    state.m_nValue1 = nValue1;
    state.m_nValue2 = nValue2;
}

void CApplication::OnMouseLeave() {
    // While a demo plays, the recorded input alone drives the controls: the real pointer leaving the window (the
    // replay moves it, and the window system reports it whenever it likes) would clear the hover at a frame of its
    // own choosing, and no two replays would draw alike.
    if (m_pDemoPlayer)
        return;
    if (m_pDesktop)
        m_pDesktop->OnPointerLeft();
}

// Null is ignored, as Create calls m_pDemo without testing it.
void CApplication::SetDemoPassThrough(std::unique_ptr<CDemoPassThrough> pDemo) {
    if (pDemo)
        m_pDemo = std::move(pDemo);
}

void CApplication::SetDemoPlayer(std::unique_ptr<CDemoPlayer> pPlayer) { m_pDemoPlayer = std::move(pPlayer); }

void CApplication::RunTasks(bool /*bWait*/, int32_t /*nValue*/) { m_pTaskQueue->Run(); }

// ---------------------------------------------------------------------------------------------------------------
// Services

CString CApplication::GetTitle() const { return m_windowTitle.IsEmpty() ? m_appName : m_windowTitle; }

CString CApplication::GetDataFolderName() const {
    if (!m_appDataDirName.IsEmpty())
        return m_appDataDirName;
    CString name = m_appName;
    // Applied to the fallback name alone: "Game: Gold" becomes "Game - Gold".
    name.ReplaceAll(":", " -");
    return name;
}

CString CApplication::GetExecutableName() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return "Application";
    // readlink adds no terminating zero, so the length it returns is used.
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos)
        path.erase(0, slash + 1);
    const size_t dot = path.find_last_of('.');
    // Cuts at the last dot: "game.x86.bin" gives "game.x86". A name whose one dot comes first is
    // kept whole, as cutting would empty it.
    if (dot != std::string::npos && dot > 0)
        path.erase(dot);
    return CString(path.c_str());
}

void CApplication::DrawProgressFrame(int32_t nTotal, int32_t nDone) { m_runner.DrawProgressFrame(nTotal, nDone); }

void CApplication::ShowLoadingScreen() { m_runner.ShowLoadingScreen(m_loadingCallback); }

int64_t CApplication::RunLoadingJob(bool bProgressive, bool bTickControls, int32_t nFrames, double fSpread) {
    // Clears m_bLoading when the job ends by an exception as well, which a plain assignment after
    // the call would miss.
    struct SLoadingGuard {
        bool& bLoading;
        ~SLoadingGuard() { bLoading = false; }
    } guard{m_bLoading};
    m_bLoading = true;
    return m_runner.RunLoadingJob(m_loadingCallback, bProgressive, bTickControls, nFrames, fSpread);
}

bool CApplication::SetWallpaper(const CRefPtr<CReferenced>& pImage, const CString& style, bool bFitToDesktop) {
    CRefPtr<CReferenced> image = pImage;
    if (bFitToDesktop) {
        if (!m_pGraphics)
            return false;
        image = m_pGraphics->FitBitmap(pImage.Get(), m_desktopMode.m_nWidth, m_desktopMode.m_nHeight);
        if (!image)
            return false;
    }
    return m_pServices->SetWallpaper(image.Get(), style);
}

CRefPtr<CReferenced> CApplication::CreateSprFileHolder() const {
    return m_pGraphics ? m_pGraphics->CreateSprFileHolder() : nullptr;
}

CRefPtr<CReferenced> CApplication::CreatePlaceFileHolder() const {
    const FileHolderMaker maker = GetPlaceFileHolderMaker();
    return m_pGraphics && maker ? maker(m_pGraphics) : nullptr;
}

CRefPtr<CReferenced> CApplication::CreateMapFileHolder() const {
    const FileHolderMaker maker = GetMapFileHolderMaker();
    return m_pGraphics && maker ? maker(m_pGraphics) : nullptr;
}

void CApplication::SetInputHook(CInputHook* pHook) { m_pInput->SetHook(pHook); }

CInputHook* CApplication::GetInputHook() const { return m_pInput->GetHook(); }

void CApplication::OnSuspended() {
    if (CInputHook* pHook = m_pInput->GetHook())
        pHook->OnSuspended();
}

void CApplication::OnResumed() {
    if (CInputHook* pHook = m_pInput->GetHook())
        pHook->OnResumed();
}

int CApplication::ShowMessageBox(const CString& caption, const CString& text, const std::vector<CString>& labels) {
    // The box holds up the caller until it returns; the mark taken here is handed back afterwards
    // so the timer can leave that time out.
    const CTimer::CPauseMark mark = CTimer::MarkPause(&GetTimer());
    const int result = m_pServices->ShowMessageBox(caption, text, labels);
    CTimer::ResumeFromMark(mark);
    return result;
}

void CApplication::OpenLink(const CString& target) {
    if (target.IsEmpty())
        return;
    CString resolved = target;
    if (EndsWithNoCase(target, ".url")) {
        // Cleared so that the shortcut file itself is not opened when no URL= line is found.
        resolved.Clear();
        std::unique_ptr<CStream> pFile(CFileManager::GetInstance().GetOpener().Open(target));
        const int nSize = pFile ? pFile->GetSize() : -1;
        // Files of up to 2048 bytes are read; a larger one is treated like one that cannot be
        // opened.
        if (nSize >= 0 && nSize < 2049) {
            std::string content(static_cast<size_t>(nSize), '\0');
            if (pFile->Read(content.data(), nSize) == nSize) {
                size_t start = 0;
                while (start < content.size()) {
                    size_t end = content.find('\n', start);
                    if (end == std::string::npos)
                        end = content.size();
                    std::string line = content.substr(start, end - start);
                    // Windows line ends leave a carriage return after the split at the newline;
                    // "URL=abc\r" has to give "abc".
                    if (!line.empty() && line.back() == '\r')
                        line.pop_back();
                    if (line.size() >= 4 && CString(line.substr(0, 4).c_str()).CompareNoCaseCStr("URL=") == 0) {
                        resolved = line.substr(4).c_str();
                        break;
                    }
                    start = end + 1;
                }
            }
        }
    }
    m_pServices->OpenDocument(resolved);
}

void CApplication::SetMousePosition(int32_t x, int32_t y) {
    if (m_pGraphics) {
        int32_t sx = 0, sy = 0, w = 0, h = 0;
        m_pGraphics->LogicalToScreen(x, y, sx, sy);
        m_pGraphics->GetClientSize(w, h);
        // Keeps the pointer inside the client area: with a width of 800, 900 becomes 799 and -5
        // becomes 0. OnMouseMove below still gets the unclamped logical position.
        sx = sx < 0 ? 0 : (sx >= w ? w - 1 : sx);
        sy = sy < 0 ? 0 : (sy >= h ? h - 1 : sy);
        m_pGraphics->MoveSystemCursor(sx, sy);
    }
    OnMouseMove(x, y);
}

CString CApplication::GetClipboardText() { return m_pServices->GetClipboardText(); }

bool CApplication::SetClipboardText(const CString& text) { return m_pServices->SetClipboardText(text); }

// May return null; the setting readers accept that and leave their values alone.
const CXMLElement* CApplication::GetGraphicsSettings() const {
    const CXMLElement* pRoot = GetSettingsRoot();
    return pRoot ? pRoot->FindChild("graphics") : nullptr;
}

}  // namespace Engine
