#pragma once
// The game application as the tests of the states drive it: a configuration file with its profiles and an input
// record, no window, and the application's switches open to the test.
//
//   TestSupport::CScreenTestApp app;
//   CQuestProfile& profile = app.AddActiveProfile();
//   app.SetTouch(1);                    // touch input on a small device
//   app.ReadAchievementsSetting(false);  // a copy whose settings turn the achievements off

#include "engine/app/GameApplication.h"
#include "engine/app/GameConfigFile.h"
#include "engine/app/Input.h"
#include "engine/core/PlayerProfile.h"

#include <string>

namespace TestSupport {

// The game application with a configuration file, its profiles and an input record, but no window; the switches the
// states read (touch input and its device class, low memory, the chapter order) are set directly, the achievements
// come from the settings the application reads.
class CScreenTestApp : public Engine::CGameApplication {
public:
    CScreenTestApp() {
        ApplyFactorySettings();
        m_pConfigFile = CreateConfigFile();
        m_pProfiles = new CTestProfiles(this);
        m_pConfigFile->SetProfiles(m_pProfiles);
    }
    ~CScreenTestApp() override {
        m_pMiniGame = nullptr;
        m_pCurrentState = nullptr;
    }
    // Adds a profile, makes it active and answers it as a progress profile.
    CQuestProfile& AddActiveProfile(const char* pName = "player") {
        m_pProfiles->SetActiveProfile(m_pProfiles->AddProfile(pName));
        return *GetProfileObject();
    }
    // Drops the configuration file with its profiles and loads the configuration file of the folder as the
    // application's start does; a file that cannot be read leaves the defaults and no profile.
    void LoadConfigFrom(const std::string& folder)
    {
        m_pConfigFile->SetProfiles(nullptr);
        delete m_pProfiles;
        m_pProfiles = nullptr;
        delete m_pConfigFile;
        m_pConfigFile = nullptr;
        m_appDataPath = (folder + "/").c_str();
        LoadConfig();
    }
    // Parses "Settings.xml" in the folder and reads the configuration from it, the two steps of the application's start
    // that read the game's settings; throws when the folder has no such file.
    void ReadSettings(const std::string& folder);
    // Reads settings that hold only the achievements switch, on or off, as the start reads a copy's "Settings.xml"
    // (from a folder of their own, gone after the read).
    void ReadAchievementsSetting(bool bOn);
    template <class T>
    T* Current() const {
        return dynamic_cast<T*>(m_pCurrentState.Get());
    }
    void PressKey(int32_t nScanCode, bool bBefore = false) {
        m_pInput->GetKeyboard().m_keys[nScanCode] = 0x80;
        m_pInput->GetKeyboard().m_prevKeys[nScanCode] = bBefore ? 0x80 : 0;
    }
    void ReleaseKeys() {
        for (int i = 0; i < 256; ++i)
            m_pInput->GetKeyboard().m_keys[i] = m_pInput->GetKeyboard().m_prevKeys[i] = 0;
    }

    // The application has just lost the focus (the flag lives for one tick).
    void SetJustSuspended(bool bSuspended) { m_bJustSuspended = bSuspended; }
    // The mouse at (x, y) with the buttons (0 left, 1 right) down now and in the step before.
    void SetMouse(int32_t x, int32_t y) {
        m_pInput->GetMouse().m_x = x;
        m_pInput->GetMouse().m_y = y;
    }
    void SetButton(int32_t nButton, bool bNow, bool bBefore) {
        m_pInput->GetMouse().m_buttons[nButton] = bNow ? 1 : 0;
        m_pInput->GetMouse().m_prevButtons[nButton] = bBefore ? 1 : 0;
    }
    // A left press at (x, y): down now, up before.
    void PressLeft(int32_t x, int32_t y) {
        SetMouse(x, y);
        SetButton(0, true, false);
    }
    // Both buttons up now and before.
    void ReleaseButtons() {
        SetButton(0, false, false);
        SetButton(1, false, false);
    }
    // The step is (or is not) the last of its frame.
    void SetLast(bool bLast) { SetLastStep(bLast); }
    void SetCheats(bool bActive) { m_bCheatsActive = bActive; }
    // Automatic play and its through-puzzles, stop-at-windows and stop-at-mini-games bytes.
    void SetAutoPlay(bool bActive, bool bThroughPuzzles = false, bool bStopAtWindows = false,
                     bool bStopAtMiniGames = false) {
        m_bAutoPlay = bActive;
        m_bAutoPlayThroughPuzzles = bThroughPuzzles;
        m_bAutoPlayStopAtWindows = bStopAtWindows;
        m_bAutoPlayStopAtMiniGames = bStopAtMiniGames;
    }

    // Touch input on the device class (1 and 2 small screens, 3 and 4 large ones), or off with 0.
    void SetTouch(int32_t nDevice) {
        m_bTouchInput = nDevice != 0;
        m_nDeviceProfile = nDevice;
    }

    using CGameApplication::m_activeDevice;
    using CGameApplication::m_bCheatsActive;
    using CGameApplication::m_bCheatsLocked;
    using CGameApplication::m_bHardwareCursors;
    using CGameApplication::m_bLowMemory;
    using CGameApplication::m_bReturnToMenu;
    using CGameApplication::m_bSkipSavedState;
    using CGameApplication::m_bTouchInput;
    using CGameApplication::m_chapterOrder;
    using CGameApplication::m_configPath;
    using CGameApplication::m_desktopMode;
    using CGameApplication::m_firstState;
    using CGameApplication::m_fStateRunTime;
    using CGameApplication::m_nDeviceProfile;
    using CGameApplication::m_nFpsSamples;
    using CGameApplication::m_nFramesLastSecond;
    using CGameApplication::m_pConfigFile;
    using CGameApplication::m_pGraphics;
    using CGameApplication::m_pInput;
    using CGameApplication::m_pProfiles;

private:
    class CTestProfiles : public CStdGamePlayerProfiles {
    public:
        explicit CTestProfiles(CGameApplication* pApp) : m_pApp(pApp) {}
        Engine::CStdGamePlayerProfile* CreateProfile() override { return m_pApp->CreateProfile(); }
        CGameApplication* m_pApp;
    };
};

}  // namespace TestSupport
