#pragma once
// The game's application: the engine's application with everything the game needs beyond it (the chapter order,
// the configuration keys of the game, the current screen state and the running mini-game, the loading runner, the
// system cursors) and the services it offers to the states of the other subsystems.

#include "engine/app/Application.h"
#include "engine/app/GameState.h"
#include "engine/app/LoadingRunner.h"
#include "engine/app/QuestProfile.h"

#include <cstdint>
#include <vector>

namespace Engine {

// What the game application draws and registers through the graphics layer above it; the graphics subsystem
// implements it over the driver, the common sprite file and the draw queue.
class IGameGraphics {
public:
    virtual ~IGameGraphics() = default;
    // Registers the shared instance of the common sprite file's animated sprite as a hardware cursor; false when
    // the graphics layer refuses it.
    virtual bool RegisterCursor(const CString& sprite, int32_t nCursorId, int32_t nHotX, int32_t nHotY) = 0;
    // Replaces the view transform by the identity; RestoreViewTransform undoes it.
    virtual void SetIdentityViewTransform() = 0;
    // Puts back the view transform in force before SetIdentityViewTransform.
    virtual void RestoreViewTransform() = 0;
    // Fills a rectangle of logical pixels with a packed colour (red in the low byte, alpha in the high byte).
    virtual void FillRect(float x, float y, float fWidth, float fHeight, uint32_t nColour) = 0;
    // Draws a line of debug text with the default text renderer in the box of the whole screen.
    virtual void DrawDebugText(const CString& text, uint32_t nColour, float fScale) = 0;
};

// A rectangle of a place object in logical pixels.
struct SRegion {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

// A 2x3 affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct STransform2x3 {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;
};

// The parts of a place-object reference "first:second:third" or "first:second:fourth:third".
struct SPlaceObjectName {
    CString first;
    CString second;
    CString third;
    CString fourth;
    bool bHasFourth = false;
};

// One system cursor: the sprite of the common sprite file, the cursor id and the hot spot.
struct SSystemCursor {
    const char* pSprite;
    int32_t nId;
    int32_t nHotX;
    int32_t nHotY;
};

class CGameApplication : public CApplication, public IQuestProfileOwner {
public:
    static constexpr const char* kProductName = "Gloam Tides: The Hollowed Ashwaker";
    static constexpr const char* kMakerName = "Quorvel Games";
    static constexpr int kChapterSlots = 6;
    // The cursors registered in this order; the first decides whether hardware cursors are used at all.
    static const SSystemCursor kSystemCursors[18];

    CGameApplication();
    ~CGameApplication() override;

    // The class node, with the engine application's node as primary base.
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetTypeNode() const override;

    // Writes the game's factory settings over the base's defaults (name, maker, window, bounds, ratios, rates).
    void ApplyFactorySettings();
    // A fatal failure ends the process without a message (the screensaver's way).
    void SetSilentFailure(bool bSilent) { m_bSilentFailure = bSilent; }

    // --- Operations of the base the game overrides ---
    // The base keys, then the game's; both demo switches at once fail the start.
    void ReadConfig() override;
    CString GetConfigFileName() const override { return "GloamTides.cfg"; }
    CString GetPakFileName() const override { return "GloamTides.pak"; }
    CString GetLocaleFileName() const override { return "xml/Locale.xml"; }
    // The configuration's fullscreen flag (when loaded) and 32 bits per pixel.
    void GetVideoModeRequest(Graphics::CVideoMode& mode) override;
    // The game's configuration file with the volume defaults of the settings.
    CConfigFile* CreateConfigFile() override;
    // A progress profile bound to this application.
    CStdGamePlayerProfile* CreateProfile() override;
    void DrawProgressFrame(int32_t nTotal, int32_t nDone) override;
    void ShowLoadingScreen() override;

    // --- Progress profile owner ---
    bool IsTouchInputEnabled() const override { return m_bTouchInput; }
    bool AreAchievementsEnabled() const override { return m_bAchievements; }

    // --- Loading ---
    CLoadingRunner& GetLoadingRunner() { return m_runner; }
    // Runs the pending work with the application's loading screen; the time it took stays out of the game clock.
    int64_t RunLoadingJob(bool bProgressive, bool bTickControls, int32_t nFrames, double fSpread);

    // --- Services to the states ---
    // Registers the system cursors unless touch input is on (then none, and hardware cursors stay unavailable).
    void RegisterSystemCursors();
    // The active profile as a progress profile; null when none or of another class.
    CQuestProfile* GetProfileObject() const;
    bool IsDeviceSmall() const { return m_nDeviceProfile == 1 || m_nDeviceProfile == 2; }
    bool IsDeviceLarge() const { return m_nDeviceProfile == 3 || m_nDeviceProfile == 4; }
    // The screen corner under the pointer in touch-input mode: 0 top left, 1 top right, 2 bottom left, 3 bottom
    // right; -1 elsewhere and always outside touch-input mode.
    int32_t GetCursorCorner() const;
    // The localized text of the id as a decimal integer; throws for a missing id or a text that is no integer.
    int32_t GetLocaleInt(const CString& id);
    // The one-based slot of the chapter id in the chapter order; -1 when absent.
    int32_t FindChapterSlot(int32_t nChapterId) const;
    // The whole screen in black at the opacity; nothing at 0.
    void DrawBlackOverlay(float fAlpha);
    // Scales a region uniformly to fit the screen and centres it.
    STransform2x3 ComputeRegionFitTransform(const SRegion& region) const;
    // In touch-input mode with cheats active: the frames of the last full second and the working set in MiB.
    void DrawFps();
    // The base's mode switch, then the pointer's area follows the new screen and the current state re-lays out.
    void SetFullscreen(bool bFullscreen, bool bCursorHidden);
    // Splits a place-object reference at its colons; throws "Incorrect place object name '%s'".
    static SPlaceObjectName FindPlaceObjectByName(const CString& reference);

    // --- State ---
    const std::vector<int32_t>& GetChapterOrder() const { return m_chapterOrder; }
    std::vector<int32_t>& GetChapterOrder() { return m_chapterOrder; }
    const CRefPtr<CGameState>& GetCurrentState() const { return m_pCurrentState; }
    // Makes the state current (the previous one is released only after), then loads it.
    void SetCurrentState(const CRefPtr<CGameState>& pState);
    const CRefPtr<CGameState>& GetCurrentMiniGame() const { return m_pMiniGame; }
    void SetGameGraphics(IGameGraphics* pGraphics) { m_pGameGraphics = pGraphics; }
    bool AreHardwareCursorsAvailable() const { return m_bHardwareCursors; }
    int32_t GetDeviceProfile() const { return m_nDeviceProfile; }
    const CString& GetActiveDevice() const { return m_activeDevice; }
    int32_t GetStartChapterIndex() const { return m_nStartChapter; }
    bool AreCheatsLocked() const { return m_bCheatsLocked; }
    bool IsLowMemory() const { return m_bLowMemory; }
    bool IsRecordDemo() const { return m_bRecordDemo; }
    bool IsPlayDemo() const { return m_bPlayDemo; }
    bool SkipsSavedState() const { return m_bSkipSavedState; }
    float GetEffectsVolume() const { return m_fEffectsVolume; }
    float GetMusicVolume() const { return m_fMusicVolume; }
    // The first-state switches: game, intro, video, menu, scroller.
    const bool* GetFirstStateSwitches() const { return m_firstState; }
    bool HasSurveyChangeChapters() const { return m_bSurveyChangeChaptersSet; }
    bool GetSurveyChangeChapters() const { return m_bSurveyChangeChapters; }
    bool GetReturnToMenu() const { return m_bReturnToMenu; }
    void SetReturnToMenu(bool bValue) { m_bReturnToMenu = bValue; }
    double GetMusicProgress() const { return m_fMusicProgress; }
    void SetMusicProgress(double fProgress) { m_fMusicProgress = fProgress; }

protected:
    enum EFirstState { FIRST_GAME, FIRST_INTRO, FIRST_VIDEO, FIRST_MENU, FIRST_SCROLLER, FIRST_STATE_COUNT };

    int32_t m_nDeviceProfile = 0;
    bool m_bLoadingScreen = true;
    CString m_activeDevice;
    bool m_bReturnToMenu = false;
    bool m_firstState[FIRST_STATE_COUNT] = {};
    int32_t m_nStartChapter = 0;
    bool m_bAchievements = true;
    bool m_bTouchInput = false;
    bool m_bSkipSavedState = false;
    bool m_bCheatsLocked = true;
    bool m_bCheatChordArmed = false;
    bool m_bCheatsActive = false;
    CRefPtr<CGameState> m_pCurrentState;
    CRefPtr<CGameState> m_pMiniGame;
    bool m_bVideoReturn = false;
    double m_fStateRunTime = 0.0;
    // Frame-rate statistics, kept by the per-frame update.
    int32_t m_nFpsHighest = 0;
    int32_t m_nFpsLowest = 999999;
    int32_t m_nFpsSamples = 0;
    int32_t m_nFpsSeconds = 0;
    int32_t m_nFpsSum = 0;
    int32_t m_nFramesThisSecond = 0;
    int32_t m_nFramesLastSecond = 0;
    int32_t m_nFpsSecond = 0;
    bool m_bLowMemory = false;
    bool m_bRecordDemo = false;
    bool m_bPlayDemo = false;
    bool m_bSurveyChangeChapters = false;
    bool m_bSurveyChangeChaptersSet = false;
    float m_fEffectsVolume = 0.8f;
    float m_fMusicVolume = 0.7f;
    std::vector<int32_t> m_chapterOrder{0, 3, 2, 1, 4, 5};
    bool m_bHardwareCursors = false;
    double m_fMusicProgress = -1.0;

    CLoadingRunner m_runner;
    CApplicationLoadingCallback m_loadingCallback;
    IGameGraphics* m_pGameGraphics = nullptr;
};

}  // namespace Engine
