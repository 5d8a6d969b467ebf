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
#include "tests/support/TempDir.h"

#include <string>

namespace TestSupport {

// The game application with a configuration file, its profiles and an input record fed through the window's message
// mouse and keyboard, but no window; the switches the states read (touch input and its device class, low memory, the
// chapter order) are set directly, the achievements come from the settings the application reads.
class CScreenTestApp : public Engine::CGameApplication {
public:
    CScreenTestApp() {
        ApplyFactorySettings();
        // A configuration of defaults that saves into a folder of its own, as the application's start leaves one
        // whose file is not there yet.
        m_appDataPath = (m_dataFolder.Path() + "/").c_str();
        m_configPath = m_appDataPath + GetConfigFileName();
        m_pConfigFile = CreateConfigFile();
        m_pProfiles = new CTestProfiles(this);
        m_pConfigFile->SetProfiles(m_pProfiles);
        // The window's message mouse and keyboard over the 1024 x 768 screen: the helpers below hand their input
        // to them.
        m_pInput->CreateDevices(Engine::CInput::CREATE_MOUSE | Engine::CInput::MESSAGE_MOUSE |
                                    Engine::CInput::CREATE_KEYBOARD | Engine::CInput::MESSAGE_KEYBOARD,
                                1024, 768);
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
    // ReadSettings, then the device profile chosen as the start chooses it under touch input: the one the settings
    // name, its file variant, its fonts' device name and its screen size.
    void ReadSettingsAndDevice(const std::string& folder)
    {
        ReadSettings(folder);
        ChooseDeviceProfile();
    }
    // Reads settings that hold only the achievements switch, on or off, as the start reads a copy's "Settings.xml"
    // (from a folder of their own, gone after the read).
    void ReadAchievementsSetting(bool bOn);
    template <class T>
    T* Current() const {
        return dynamic_cast<T*>(m_pCurrentState.Get());
    }
    // The key down now, and down or up in the step before; the other keys as they were.
    void PressKey(int32_t nScanCode, bool bBefore = false) {
        SWindowInput input = CurrentInput();
        input.keysNow[nScanCode] = 1;
        input.keysBefore[nScanCode] = bBefore ? 1 : 0;
        Reach(input);
    }
    // Every key up now and before.
    void ReleaseKeys() {
        SWindowInput input = CurrentInput();
        for (int i = 0; i < 256; ++i)
            input.keysNow[i] = input.keysBefore[i] = 0;
        Reach(input);
    }

    // The application has just lost the focus (the flag lives for one tick).
    void SetJustSuspended(bool bSuspended) { m_bJustSuspended = bSuspended; }
    // The mouse at (x, y) with the buttons (0 left, 1 right, 2 middle) down now and in the step before; the buttons
    // and the keys keep what they were, now and before.
    void SetMouse(int32_t x, int32_t y) {
        SWindowInput input = CurrentInput();
        input.x = x;
        input.y = y;
        Reach(input);
    }
    void SetButton(int32_t nButton, bool bNow, bool bBefore) {
        SWindowInput input = CurrentInput();
        input.buttonsNow[nButton] = bNow ? 1 : 0;
        input.buttonsBefore[nButton] = bBefore ? 1 : 0;
        Reach(input);
    }
    // A left press at (x, y): down now, up before.
    void PressLeft(int32_t x, int32_t y) {
        SWindowInput input = CurrentInput();
        input.x = x;
        input.y = y;
        input.buttonsNow[0] = 1;
        input.buttonsBefore[0] = 0;
        Reach(input);
    }
    // Both buttons up now and before.
    void ReleaseButtons() {
        SWindowInput input = CurrentInput();
        for (int i = 0; i < 2; ++i)
            input.buttonsNow[i] = input.buttonsBefore[i] = 0;
        Reach(input);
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
    // Where the configuration saves until LoadConfigFrom names another folder.
    CTempDir m_dataFolder;

    // What the input record answers after the helpers above: the pointer, the buttons and the keys now and in the
    // step before.
    struct SWindowInput {
        int32_t x = 0;
        int32_t y = 0;
        uint8_t buttonsNow[3] = {};
        uint8_t buttonsBefore[3] = {};
        uint8_t keysNow[256] = {};
        uint8_t keysBefore[256] = {};
    };

    SWindowInput CurrentInput() const
    {
        const Engine::CMouseState& mouse = m_pInput->GetMouse();
        const Engine::CKeyboardState& keyboard = m_pInput->GetKeyboard();
        SWindowInput input;
        input.x = mouse.m_x;
        input.y = mouse.m_y;
        for (int i = 0; i < 3; ++i) {
            input.buttonsNow[i] = mouse.m_buttons[i] != 0 ? 1 : 0;
            input.buttonsBefore[i] = mouse.m_prevButtons[i] != 0 ? 1 : 0;
        }
        for (int i = 0; i < 256; ++i) {
            input.keysNow[i] = keyboard.m_keys[i] != 0 ? 1 : 0;
            input.keysBefore[i] = keyboard.m_prevKeys[i] != 0 ? 1 : 0;
        }
        return input;
    }
    // The input reaches the record as the window hands it over: in a first poll the pointer moves to its place with
    // the buttons and keys as they are to be before, in a second one (the pointer resting) they change to what they
    // are now. Each change is a message of the window's message mouse or keyboard.
    void Reach(const SWindowInput& input)
    {
        m_pInput->OnMouseMove(input.x, input.y);
        SendChanges(input.buttonsBefore, input.keysBefore);
        m_pInput->Poll();
        SendChanges(input.buttonsNow, input.keysNow);
        m_pInput->Poll();
    }
    // Button and key messages for what differs from the record's present state.
    void SendChanges(const uint8_t buttons[3], const uint8_t keys[256])
    {
        const Engine::CMouseState& mouse = m_pInput->GetMouse();
        const Engine::CKeyboardState& keyboard = m_pInput->GetKeyboard();
        for (int32_t i = 0; i < 3; ++i) {
            if ((mouse.m_buttons[i] != 0) == (buttons[i] != 0))
                continue;
            if (buttons[i])
                m_pInput->OnMouseDown(i);
            else
                m_pInput->OnMouseUp(i);
        }
        for (int32_t i = 0; i < 256; ++i) {
            if ((keyboard.m_keys[i] != 0) == (keys[i] != 0))
                continue;
            if (keys[i])
                m_pInput->OnKeyDown(i);
            else
                m_pInput->OnKeyUp(i);
        }
    }

    class CTestProfiles : public CStdGamePlayerProfiles {
    public:
        explicit CTestProfiles(CGameApplication* pApp) : m_pApp(pApp) {}
        Engine::CStdGamePlayerProfile* CreateProfile() override { return m_pApp->CreateProfile(); }
        CGameApplication* m_pApp;
    };
};

}  // namespace TestSupport
