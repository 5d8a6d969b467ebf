#pragma once
// The game's application: the engine's application with everything the game needs beyond it (the chapter order,
// the configuration keys of the game, the current screen state and the running mini-game, the loading runner, the
// system cursors) and the services it offers to the states of the other subsystems.

#include "engine/app/Application.h"
#include "engine/app/GameContent.h"
#include "engine/app/GameScreens.h"
#include "engine/app/GameState.h"
#include "engine/app/LoadingRunner.h"
#include "engine/app/QuestProfile.h"
#include "engine/app/SocialHooks.h"

#include "engine/core/Rect.h"
#include "engine/values/GameSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine::Graphics {
class CSpriteInstance;
class CSprFile;
class CSprFileHolder;
namespace SprFile {
class CImage;
}
}  // namespace Engine::Graphics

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
    // Makes the cursor of the id the graphics layer's cursor.
    virtual void SetCursor(int32_t nCursorId) = 0;
    // The cursor id the controls desktop asks for now.
    virtual int32_t GetDesktopCursor() const = 0;
    // Sets the global opacity and the clear colour (packed as FillRect's) and clears the screen.
    virtual void ClearScreen(uint32_t nColour) = 0;
    // Toggles one of the three debug highlight switches (0 flagged quads, 1 scaled sprites, 2 text boxes).
    virtual void ToggleDebugHighlight(int32_t nSwitch) = 0;
    // The controls desktop's view transform becomes the identity (touch-input mode, after a mini-game).
    virtual void ResetDesktopTransform() = 0;
    // Hands the accepted characters of text entry to the desktop control.
    virtual void SetAcceptedCharacters(const CString& characters) = 0;
    // The sprite-file manager as the loading runner collects from it; null when there is none.
    virtual ILoadingWorkSource* GetSpriteWorkSource() = 0;
    // The place loader tasks as the loading runner collects from them; null when there are none.
    virtual ILoadingWorkSource* GetPlaceWorkSource() = 0;
    // Restores the device objects whose restore a device reset left to the end of a loading run.
    virtual void RestorePendingDeviceObjects() = 0;
    // A horizontal bar of the sprite's three frames (left cap, middle, right cap) over the rectangle, vertically
    // centred in it; nothing when the colour is fully transparent.
    virtual void DrawSpriteStrip(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, uint32_t nColour,
                                 Graphics::CSpriteInstance& sprite) = 0;
    // The distinct files of the holder, in the order they joined it.
    virtual std::vector<Graphics::CSprFile*> GetHolderFiles(const Graphics::CSprFileHolder& holder) = 0;
    // Every image of the file is wanted again: the next loading run decodes it and makes its texture.
    virtual void MarkFileEntries(Graphics::CSprFile& file) = 0;
    // No image of the file is wanted any more: the next loading run drops its pixels and texture.
    virtual void ReleaseFileEntries(Graphics::CSprFile& file) = 0;
    // Gives the textures of the file back to the texture manager now.
    virtual void ReleaseFileTextures(Graphics::CSprFile& file) = 0;
    // Makes the image's texture again from what the image holds.
    virtual void RecreateImageTexture(Graphics::SprFile::CImage& image) = 0;
};

// A graphic item whose image may need its texture made again; only items of kind 1 have one.
struct SGraphicItem {
    static constexpr int32_t kImageKind = 1;
    int32_t nKind = 0;
    Graphics::SprFile::CImage* pImage = nullptr;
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

// Where and how the loading bar's sprite frame is drawn.
struct SLoadingBar {
    int32_t x = 0;
    int32_t y = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    uint32_t nColour = 0xFFFFFFFFu;
    int32_t nFlags = 2112;
};

// One system cursor: the sprite of the common sprite file, the cursor id and the hot spot.
struct SSystemCursor {
    const char* pSprite;
    int32_t nId;
    int32_t nHotX;
    int32_t nHotY;
};

class CGameApplication : public CApplication, public IQuestProfileOwner, public Social::ISocialCallback {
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

    // --- Start-up, frame and stop ---
    // The demo file path, the device profile (touch input), the demos, the base's locale set-up, the window title.
    void InitLocale() override;
    // Touch input only: the device profile of the settings' active device (or, without one that matches, of the
    // desktop's width); its name becomes the files' variant and, but for "ipad", the locale's device, and its size
    // the virtual size.
    void ChooseDeviceProfile();
    // Social hooks, low-memory mode, content, fonts, cursors and the first state.
    void Startup() override;
    // Social hooks, cheats, the states' updates and the transitions of their results.
    void Update(double fTime, double fElapsed) override;
    // Cheat chords, the current state's or the mini-game's step, the ends of mini-games, the cheat keys.
    void StepUpdate(double fTime, double fStep) override;
    // Frame counting, the current state and the mini-game over it, the desktop's cursor.
    void Render() override;
    // The loading place with its bar and text, faded in and out.
    void DrawLoadingScreen(float fProgress, bool bValue) override;
    // The frame-rate lines, the chapter's state saved, everything of start-up released.
    void Finish() override;
    // The loading bar at a progress: the frame's width times the progress (truncated), its full height, in white,
    // at the bar object's top-left corner on the screen rounded to whole pixels.
    static SLoadingBar LayoutLoadingBar(float fLeft, float fTop, int32_t nFrameWidth, int32_t nFrameHeight,
                                        float fProgress);
    // The loading bar's soft right edge after w drawn pixels at (x, y): the bar frame's column at source offset w,
    // then the next ones, 0.05 fainter each, while the frame is at least w + 2 wide and the alpha at least 0.05.
    static void DrawProgressEdge(int32_t nFrameWidth, int32_t x, int32_t y, int32_t w,
                                 const std::function<void(int32_t nSourceX, int32_t x, int32_t y, float fAlpha)>& column);
    // Posts an achievement of the active profile to the social feed; false when refused (always, here).
    bool PostAchievement(int32_t nAchievement);
    // Notices of the social listener; the game needs none of them.
    void OnSocialEvent(const char* /*szEvent*/) override {}

    // --- Screen states ---
    // The state the settings start in (the chapter at the start slot, its intro, the video, the menu, the credits)
    // for the active profile, else the splash screen.
    void ShowFirstState();
    void ShowSplashScreen();
    void ShowVideoScreen(bool bFirstFlag, bool bSecondFlag, int32_t nVideo);
    void ShowCredits(bool bFromMenu);
    void ShowChapterIntro();
    void ShowBonusChapterIntro();
    // Takes the music over from the state (when alive) before showing the bonus chapter's introduction.
    void ShowBonusChapterIntroFromMenu(CGameState* pState);
    void ShowMainMenu(bool bFlag);
    void StartGamePart(bool bContinue);
    // Makes the mini-game class of the record by name and starts it over the game part.
    void StartMiniGame(const SMiniGameParams& params);
    // Ends the running mini-game.
    void CloseMiniGame(CGameState* pPartGame, double fTime, double fStep);
    // Reads the saved chapter state of the active profile into the current game part; true when a state was there.
    bool LoadChapterState();
    // Writes the current game part's state into the active profile.
    void SaveChapterState();
    // Turns the current state's result into the next state (once a tick).
    void ApplyStateResults(double fTime);
    // The chapter id the active profile plays: the order list's entry at its slot, 5 outside the list.
    int32_t GetProfileChapterId() const;
    // Overwrites the chapter order with a survey variant (0..3); other variants leave it.
    void ApplySurveyOrder(int32_t nVariant);
    const CString& GetDemoPath() const { return m_demoPath; }
    void SetLoadingText(const CString& text) { m_loadingText = text; }
    // The named part of the sample banks; throws "Can't find sound part '%s'" (also when there is no content).
    CRefPtr<CReferenced> FindSoundPart(const CString& name);
    // The chapter's loading place (a place file, or null for the global one); see IGameContent::SetLoadingPlace.
    void SetLoadingPlace(CReferenced* pPlace);
    bool AreCheatsActive() const { return m_bCheatsActive; }
    // --- Screens outside a chapter: the video skip cheat and the size their pictures are made for ---
    // While set, a video that is not yet ending skips.
    bool IsVideoSkipCheat() const { return m_bVideoSkipCheat; }
    void SetVideoSkipCheat(bool bSkip) { m_bVideoSkipCheat = bSkip; }
    static constexpr int32_t kDesignWidth = 1024;
    static constexpr int32_t kDesignHeight = 768;
    // The frames drawn in the last whole second.
    int32_t GetFramesLastSecond() const { return m_nFramesLastSecond; }
    // The debug auto-play: the game part clicks what the hint search finds.
    bool IsAutoPlayActive() const { return m_bAutoPlay; }
    void SetAutoPlayActive(bool bActive) { m_bAutoPlay = bActive; }
    bool IsAutoPlayThroughPuzzles() const { return m_bAutoPlayThroughPuzzles; }
    bool IsAutoPlayStopAtWindows() const { return m_bAutoPlayStopAtWindows; }
    bool IsAutoPlayStopAtMiniGames() const { return m_bAutoPlayStopAtMiniGames; }
    bool IsCheatPanelOpen() const { return m_bCheatPanel; }
    // --- Debug aid: while set, the open mini-game counts as won at its next step after the fades ---
    bool IsAutoSolveActive() const { return m_bAutoSolve; }
    void SetAutoSolveActive(bool bActive) { m_bAutoSolve = bActive; }
    const bool* GetCheatPanelFlags() const { return m_cheatPanelFlags; }
    bool GetVideoReturn() const { return m_bVideoReturn; }
    IGameContent* GetContent() const { return m_pContent.get(); }
    // The tunables of "xml/game.xml", loaded at start-up.
    CGameSettings& GetGameSettings() { return m_gameSettings; }
    Social::CSocialBaseReportItem* GetSocialListener() const { return m_pSocialListener.get(); }
    CSocialConnection* GetSocialConnection() const { return m_pSocialConnection.get(); }
    // The keys of the two cheat chords.
    static const int32_t kCheatChords[2][3];

    // --- Progress profile owner ---
    bool IsTouchInputEnabled() const override { return m_bTouchInput; }
    bool AreAchievementsEnabled() const override { return m_bAchievements; }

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
    // The 256 x 256 render target the states share for off-screen drawing (the talking character's face), made
    // on first use with the graphics driver and dropped with it; null without a driver.
    CRefPtr<CReferenced> GetSharedObject();
    // Scales a region uniformly to fit the screen and centres it.
    STransform2x3 ComputeRegionFitTransform(const SRegion& region) const;
    // In touch-input mode with cheats active: the frames of the last full second and the working set in MiB.
    void DrawFps();
    // The base's mode switch, then the pointer's area follows the new screen and the current state re-lays out.
    void SetFullscreen(bool bFullscreen, bool bCursorHidden);
    // --- The options' video settings ---
    // Full screen or a 1024 x 768 window through SetFullscreen (which switches only when the state differs or the
    // depth is 16 bits or less); the system cursor shows exactly when the game's own cursor is not wanted. True.
    bool SetVideoOptions(bool bFullscreen, bool bOwnCursor);
    // Splits a place-object reference at its colons; throws "Incorrect place object name '%s'".
    static SPlaceObjectName FindPlaceObjectByName(const CString& reference);
    // The sprite's three frames as a bar over the rectangle (see IGameGraphics::DrawSpriteStrip).
    void DrawSpriteStrip(const Geometry::CIntRect& rect, uint32_t nColour, Graphics::CSpriteInstance& sprite);
    // Moves a control (anything with a window rectangle and MoveWindow) so that its rectangle is centred on the
    // screen, in whole pixels.
    template <class TControl>
    void CentreControl(TControl& control) const {
        const Geometry::CIntRect& rect = control.m_rcWindow;
        const int32_t nWidth = rect.right - rect.left;
        const int32_t nHeight = rect.bottom - rect.top;
        const Geometry::CIntRect target = CentredRect(nWidth, nHeight);
        control.MoveWindow(target.left, target.top, target.right, target.bottom);
    }
    // A rectangle of the size centred on the screen (integer halves); placed at (0, 0) without a screen.
    Geometry::CIntRect CentredRect(int32_t nWidth, int32_t nHeight) const;
    // The target gets the current game part's common sprite file and common place file; both empty when no game
    // part is current.
    void AttachCommonResources(SCommonResources& target) const;

    // --- Resource holders (the sprite files an owner keeps) ---
    // Every image of every file of the holder is wanted again.
    void MarkHolderEntries(Graphics::CSprFileHolder& holder);
    // Every file of the holder that is neither excluded nor (when pSecond is given) one of pSecond's files has its
    // images given up; true when any file was so treated.
    bool ReleaseHolderEntriesExcept(Graphics::CSprFileHolder& holder, const Graphics::CSprFileHolder* pSecond,
                                    const std::vector<Graphics::CSprFile*>& exclusions);
    // ReleaseHolderEntriesExcept with the owner's own files excluded.
    bool ReleaseHolderEntriesExceptOwned(Graphics::CSprFileHolder& holder, const Graphics::CSprFileHolder& owner);
    // True when the file is one of the holder's files.
    bool IsFileInHolder(const Graphics::CSprFileHolder& holder, const Graphics::CSprFile* pFile);
    // False when the keep list holds the live file; otherwise the file's textures are released and true.
    bool ReleaseFileUnlessListed(const Graphics::CSprFileHolder& keep, Graphics::CSprFile& file);
    // Makes the textures of the items' images again, then runs all pending loading work at once without
    // progress frames; the time it took stays out of the game clock.
    void RestoreTexturesWithLoading(const std::vector<SGraphicItem>& items);

    // --- State ---
    const std::vector<int32_t>& GetChapterOrder() const { return m_chapterOrder; }
    std::vector<int32_t>& GetChapterOrder() { return m_chapterOrder; }
    const CRefPtr<CGameState>& GetCurrentState() const { return m_pCurrentState; }
    // Makes the state current (the previous one is released only after), then loads it.
    void SetCurrentState(const CRefPtr<CGameState>& pState);
    const CRefPtr<CGameState>& GetCurrentMiniGame() const { return m_pMiniGame; }
    // Uses the given drawing services (not owned) instead of those made with the driver.
    void SetGameGraphics(IGameGraphics* pGraphics) { m_pGameGraphics = pGraphics; }
    IGameGraphics* GetGameGraphics() const { return m_pGameGraphics; }
    // Makes the drawing services of the driver (by the factory the graphics layer registered) unless a test gave
    // its own, and hands the loading runner the driver's sources of work.
    bool OnGraphicsCreate() override;
    // Drops the drawing services and the runner's sources made for the driver that goes.
    void OnGraphicsDestroy() override;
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
    // --- The game part went back to the main menu; the menu uses the mark up once its start fade ends ---
    bool HasReturnedFromChapter() const { return m_bReturnedFromChapter; }
    void SetReturnedFromChapter(bool bReturned) { m_bReturnedFromChapter = bReturned; }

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
    bool m_bVideoSkipCheat = false;
    bool m_bAutoPlay = false;
    // How far automatic play goes: through puzzles, stopping at windows, stopping at mini-games.
    bool m_bAutoPlayThroughPuzzles = false;
    bool m_bAutoPlayStopAtWindows = false;
    bool m_bAutoPlayStopAtMiniGames = false;
    bool m_bAutoSolve = false;
    CRefPtr<CGameState> m_pCurrentState;
    CRefPtr<CGameState> m_pMiniGame;
    bool m_bVideoReturn = false;
    double m_fStateRunTime = 0.0;
    // The game time of the last update (seconds).
    double m_fGameTime = 0.0;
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
    bool m_bReturnedFromChapter = false;

    // Makes the state current and loads it; the previous one is released only after.
    void MakeCurrent(const CRefPtr<CGameState>& pState);
    // The chord, the cheat panel and the debug keys.
    void UpdateCheats(double fElapsed);
    void UpdateCheatChords();
    void UpdateCheatKeys();
    // Reports the end of the running mini-game over the game part and closes it.
    void EndMiniGame(IPartGame& part, CGameState* pPart, IMiniGame& miniGame, const char* szOutcome, double fTime,
                     double fStep);
    // The save stream of the active profile (replay or story); null without a profile.
    CMemFile* GetChapterStream() const;
    bool KeyDown(int32_t nScanCode) const;
    bool KeyHeld(int32_t nScanCode) const;

    CString m_demoPath;
    CString m_bankFile;
    CString m_loadingText;
    // The name of the logic block that started the running mini-game.
    CString m_miniGameBlockName;
    bool m_bCheatPanel = false;
    bool m_cheatPanelFlags[3] = {};
    double m_fTouchHold = 0.0;
    std::unique_ptr<IGameContent> m_pContent;
    CGameSettings m_gameSettings;
    std::unique_ptr<Social::CSocialBaseReportItem> m_pSocialListener;
    std::unique_ptr<CSocialConnection> m_pSocialConnection;

    // The particle file manager as a source of loading work. The manager comes after the driver (and may be
    // missing), so it is looked up whenever the runner asks.
    class CParticleWorkSource : public ILoadingWorkSource {
    public:
        explicit CParticleWorkSource(CGameApplication* pApp) : m_pApp(pApp) {}
        CRefPtr<CLoadingWork> CollectWork(int32_t nMode) override;
        const ClassTypeNode* GetWorkType() const override;

    private:
        ILoadingWorkSource* Find() const;
        CGameApplication* m_pApp;
    };

    // A manager of the content (samples, maps) as a source of loading work; the content is made at start-up, so
    // it is looked up whenever the runner asks.
    class CContentWorkSource : public ILoadingWorkSource {
    public:
        using Getter = ILoadingWorkSource* (IGameContent::*)();
        CContentWorkSource(CGameApplication* pApp, Getter getter) : m_pApp(pApp), m_getter(getter) {}
        CRefPtr<CLoadingWork> CollectWork(int32_t nMode) override;
        const ClassTypeNode* GetWorkType() const override;

    private:
        ILoadingWorkSource* Find() const;
        CGameApplication* m_pApp;
        Getter m_getter;
    };

    // Drops the drawing services made for the driver and the runner's sources they gave.
    void ReleaseGameGraphics();

    CParticleWorkSource m_particleSource{this};
    CContentWorkSource m_sampleSource{this, &IGameContent::GetSampleWorkSource};
    CContentWorkSource m_mapSource{this, &IGameContent::GetMapWorkSource};
    IGameGraphics* m_pGameGraphics = nullptr;
    CRefPtr<CReferenced> m_pSharedTarget;
    // The drawing services made for the current driver; m_pGameGraphics points at them unless a test gave its own.
    std::unique_ptr<IGameGraphics> m_pOwnedGameGraphics;
};

}  // namespace Engine
