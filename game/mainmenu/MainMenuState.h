#pragma once
// The main menu. It sets a result of 1 to 8 when the player leaves it; the application reads it once a tick and
// makes the next screen. Profiles, options and extras come with the menu's own work.

#include "engine/app/GameApplication.h"
#include "engine/app/GameScreens.h"
#include "engine/core/Matrix23.h"
#include "engine/core/Polyline.h"
#include "engine/core/Rect.h"
#include "engine/reflection/TypeNode.h"
#include "game/dialogs/BalloonFrame.h"
#include "game/mainmenu/MenuResources.h"

#include <array>
#include <cstdint>
#include <vector>

class CGraveHints;
class CMenuDialog;
class CMenuDialogHost;
class CPlayersList;
class CTrophyRoom;
class CTweenGroup;

namespace Engine {
class CTweenFloatAccelDecel;
}  // namespace Engine
namespace Engine::Controls {
class CBaseControl;
}
namespace Engine::Graphics {
class CFont;
class CSprFile;
class CSprFileHolder;
class CSpriteInstance;
}  // namespace Engine::Graphics
namespace PlaceSDK {
class CPlaceFile;
class CPlaceLayer;
class CPlaceObject;
}  // namespace PlaceSDK

// A grave's hit area of the menu scene, for the grave hints.
struct SGraveArea {
    Engine::CString name;
    float fLeft = 0.0f;
    float fTop = 0.0f;
    float fRight = 0.0f;
    float fBottom = 0.0f;
    float fAlpha = 0.0f;
    int32_t nGrave = 0;
    bool bEnabled = false;
    Engine::Geometry::CPolyline outline;
};

// Fills the area: the name and edges as given, hidden and disabled, and the outline of the object's region in the
// place's coordinates.
void BuildGraveArea(SGraveArea& area, const Engine::CString& name, const PlaceSDK::CPlaceObject& object,
                    int32_t nGrave, float fLeft, float fTop, float fRight, float fBottom);

class CMainMenuState : public Engine::CGameState, public Engine::IMainMenu {
    QV_CLASS_TYPE_NODE(CMainMenuState, Engine::CGameState)

public:
    // The menu's dialogs, in the order the load makes them.
    enum EDialog : int32_t {
        DLG_MAIN,
        DLG_BACK,
        DLG_RESET_PROFILE,
        DLG_PROFILES,
        DLG_PROFILE_CREATE,
        DLG_PROFILE_RENAME,
        DLG_PROFILE_DELETE,
        DLG_OPTIONS,
        DLG_GAME_MODE,
        DLG_FIRST_PROFILE,
        DLG_PROFILE_CORRUPTED,
        DLG_EXTRAS,
        DLG_EXTRAS_VIEW,
        DLG_EXTRAS_CLOSED,
        DLG_MUSIC_PLAYER,
        DLG_ACHIEVEMENTS,
        DLG_ACHIEVEMENT_VIEW,
        DLG_ACHIEVEMENT_POST,
        DLG_TROPHY_ROOM,
        DLG_TROPHY_BUY,
        DLG_TROPHY_ERROR,
        DLG_NAME_ERROR,
        DLG_INSTALL_RESULT,
        DLG_EXIT,
        DLG_COUNT
    };
    // The menu's deferred commands; other values run nothing.
    enum ECommand : int32_t {
        CMD_IDLE = 0,
        CMD_SHOW_PROFILES = 1,
        CMD_SHOW_CREATE_PROFILE = 2,
        CMD_BACK_TO_PROFILES = 3,
        CMD_SHOW_RENAME_PROFILE = 4,
        CMD_BACK_TO_PROFILES_RENAMED = 5,
        CMD_CLOSE_PROFILES = 6,
        CMD_SHOW_DELETE_PROFILE = 7,
        CMD_BACK_TO_PROFILES_DELETED = 8,
        CMD_PROFILE_CREATED = 9,
        CMD_SHOW_OPTIONS = 10,
        CMD_CANCEL_OPTIONS = 11,
        CMD_APPLY_OPTIONS = 12,
        CMD_SHOW_CREDITS = 13,
        CMD_PLAY = 14,
        CMD_SHOW_FIRST_PROFILE = 15,
        CMD_FIRST_PROFILE_CREATED = 16,
        CMD_SHOW_CHAPTER_VIEW = 17,
        CMD_SHOW_NAME_ERROR = 18,
        CMD_SHOW_PROFILE_CORRUPTED = 19,
        CMD_AFTER_PROFILE_CORRUPTED = 20,
        CMD_SHOW_EXIT = 21,
        CMD_CONFIRM_EXIT = 22,
        CMD_CANCEL_EXIT = 23,
        CMD_CANCEL_GAME_MODE = 24,
        CMD_APPLY_GAME_MODE = 25,
        CMD_SHOW_EXTRAS = 26,
        CMD_CLOSE_EXTRAS = 27,
        CMD_SHOW_EXTRAS_VIEW = 28,
        CMD_CLOSE_EXTRAS_VIEW = 29,
        CMD_CLOSE_EXTRAS_CLOSED = 30,
        CMD_SHOW_MUSIC_PLAYER = 31,
        CMD_CLOSE_MUSIC_PLAYER = 32,
        CMD_SHOW_TROPHY_ROOM = 33,
        CMD_CLOSE_TROPHY_ROOM = 34,
        CMD_SHOW_TROPHY_BUY = 35,
        CMD_TROPHY_BOUGHT = 36,
        CMD_CANCEL_TROPHY_BUY = 37,
        CMD_SHOW_TROPHY_ERROR = 38,
        CMD_CLOSE_TROPHY_ERROR = 39,
        CMD_CLOSE_NAME_ERROR = 40,
        CMD_INSTALL_FINISHED = 41,
        CMD_CLOSE_INSTALL_RESULT = 42,
        CMD_SHOW_ACHIEVEMENTS = 43,
        CMD_CLOSE_ACHIEVEMENTS = 44,
        CMD_SHOW_ACHIEVEMENT_VIEW = 45,
        CMD_CLOSE_ACHIEVEMENT_VIEW = 46,
        CMD_POST_ACHIEVEMENT = 47,
        CMD_SHOW_ACHIEVEMENT_POST = 48,
    };
    // The menu's fonts, made from the locale's font ids at the menu's start.
    enum EFont : int32_t {
        FONT_MAIN_MENU,
        FONT_DIALOG,
        FONT_DEBUG,
        FONT_GAME_MODE,
        FONT_GAME_MODE_BODY,
        FONT_HELLO,
        FONT_CHANGE_PLAYER,
        FONT_ENTER_NAME,
        FONT_PLAYER_NAME,
        FONT_PERSON_LARGE_YELLOW,
        FONT_PERSON_SMALL_YELLOW,
        FONT_PERSON_SMALL_WHITE,
        kFontCount
    };
    static constexpr int32_t kNameLength = 10;

    CMainMenuState(Engine::CGameApplication* pApp, bool bFlag);
    // Destroys the dialogs still alive, empties the host, then lets everything else go.
    ~CMainMenuState() override;
    // The menu's fixed step: tweens, fades, effects, scenes, cheats, hover, clicks and the pending command.
    void Update(double fTime, double fElapsed) override;
    // The frame: the menu (unless the trophy room covers it), the room, the name error, the black overlay.
    void Render() override;
    // Builds the whole menu: resources, host, fonts, dialogs, sound, view, the first command and the music. The
    // time it takes stays out of the game clock.
    void Load() override;

    // 1 video, 2 game, 3 survey reset, 4 and 5 menu again, 6 bonus chapter, 7 credits, 8 extras video.
    int32_t GetResult() const override { return m_nResult; }
    void SetMusicProgress(double fProgress) override { m_fMusicProgress = fProgress; }
    int32_t GetSurveyVariant() const override { return m_nSurveyVariant; }
    bool HasCreditsFlag() const override { return m_bCreditsFadeDone; }
    bool GetFlag() const { return m_bFlag; }

    // The menu's resources become the state's owner and load their files; a missing file throws its set's error.
    void LoadResources();
    // The resources while the state owns them.
    CMenuResourceSet* GetResources() const;
    CMainMenuResources* GetMenuResources() const;

    // The view map from the menu scene to the screen: the scene fills the screen's height and is centred; a scene
    // narrower than the screen is stretched to fill it.
    static Engine::Geometry::CMatrix23 ComputeViewFit(int32_t nScreenWidth, int32_t nScreenHeight,
                                                      int32_t nSceneWidth, int32_t nSceneHeight);
    void FitView();
    // "backDlg" over the whole screen, its first child on the bottom edge, 1112 and 1113 placed and hidden.
    void LayoutBackDialog();
    // The point (screen pixels) lies on the scene's "secret_world" while the main dialog is current.
    bool HitSecretWorld(float x, float y);
    // The secret world's rectangle in the scene's coordinates.
    Engine::Geometry::CRect GetSecretWorldRect() const;

    // --- Commands ---
    // Replaces any pending command.
    void PostCommand(int32_t nCommand);
    // Runs the pending command once the current dialog's transition has ended; it then becomes the current one.
    void RunPendingCommand();
    // Runs the current command.
    void OnDialogCommand();
    // The effects of a click on the control of the id, with the command it posts; unknown ids do nothing.
    void OnControlClicked(int32_t nId);

    // --- Operations of the profile, chapter view and extras screens ---
    void ApplyProfile(CQuestProfile* pProfile);
    void RefillPlayers();
    // The players list's selected profile becomes current (applied when asked).
    void SelectListedProfile(bool bApply);
    void PrepareChapterView();
    void PlayBonusChapter();
    // --- Extras: the picture viewer, its installation and the music player ---
    // The viewer shows the extras sprite's frames (ready to draw) from the first; mode 0 wallpapers, 1 screensavers.
    void OpenExtrasView(const char* pSprite, int32_t nMode);
    void StepExtrasView(bool bNext);
    // Installs the picture shown as the screensaver or as the wallpaper (composed with the logo unless touch input
    // is on) and tells the outcome in "InstallResultDlg"; the time stays out of the game clock.
    void InstallExtrasPicture();
    void LoadWallpaperFiles(int32_t nNumber);
    void ReleaseWallpaperFiles();
    // The wallpaper sprite of the number at its frame nearest the desktop's aspect ratio (the earlier on a tie).
    Engine::Graphics::CSpriteInstance* PickWallpaperFrame(int32_t nNumber, int32_t nDesktopWidth,
                                                          int32_t nDesktopHeight);
    // Remembers where the menu music is, stops it and lists the tracks.
    void OpenMusicPlayer();
    // Plays "track<n>" from its start with its row marked; the stop clears both.
    void PlayMusicTrack(int32_t nTrack);
    void StopMusicTrack();
    // The start (seconds) of the menu's "music" for a played fraction: -1 keeps the music's own start.
    double MusicStartOf(double fProgress);

    // --- The trophy room's purchases ---
    // The room takes the current profile (or none) before it is shown.
    void PrepareTrophyRoom();
    // The purchase question: "TROPHY_BUY", the title, "?" and the room's cost line.
    static Engine::CString ShowTrophyBuyDialog(Engine::CApplication& app, const CTrophyRoom& room);
    // Closes the question, buys the selected trophy with its sound and starts its scene on the room's place.
    void BuySelectedTrophy();
    void DeleteSelectedProfile();
    // The name rules of the name dialogs; true when the name was taken.
    bool AcceptProfileName(int32_t nEditId);
    // Saves the configuration after a change of the player's; a save that fails is told to the player once the
    // command under way has settled, in the name error dialog ("CONFIG_SAVE_ERROR"), which then returns to the
    // dialog that was current.
    void SaveConfig();
    // A failed save waits to be told.
    bool IsSaveFailureUntold() const { return m_bSaveFailed; }
    void LayoutTrophyRoom();

    // Accessors: an added reference, or none.
    Engine::CRefPtr<PlaceSDK::CPlaceFile> GetSelectorPlace() const;
    // The menu scene for the operations that cannot go on without it; throws when the resources have none.
    PlaceSDK::CPlaceFile& GetMenuScene() const;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> GetTrophyRoomPlace() const;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> GetTrophyMenuPlace() const;
    Engine::CRefPtr<Engine::Graphics::CSprFile> GetFontSprites() const;
    Engine::CRefPtr<Engine::Graphics::CSprFile> GetTrophyRoomSprites() const;
    Engine::CRefPtr<Engine::Graphics::CSprFile> GetExtrasSprites() const;
    Engine::CRefPtr<CTweenGroup> GetTweens() const;
    Engine::CRefPtr<CMenuDialogHost> GetHost() const;

    CMenuDialog* GetDialog(EDialog eDialog) const;
    Engine::Graphics::CFont* GetFont(EFont eFont) const;
    Engine::CGameApplication* GetGameApp() const;

    // --- Profiles, players list, graves, chains, chapter view and bonus chapter ---
    // Buttons 1101 to 1104 of "ProfilesDlg" follow the number of profiles.
    void UpdateProfileButtons();
    // Greets the current player in static 1009 and centres it and button 1006 on the welcome rectangle.
    void UpdateWelcomeText();
    // The main dialog over the screen with its buttons in a column below the anchor height; then the welcome text.
    void LayoutMenuButtons(int32_t nAnchorHeight);
    // After a change of screen size: the view, the welcome text, the back bar, the button column, the trophy room.
    void Refresh() override;
    // The anchor point's height on screen.
    int32_t GetButtonAnchorHeight() const;
    // The screen rectangle of the scene's logo centre, through the view.
    void UpdateWelcomeRect();
    // Shows or hides one of the bonus chapter's two pictures of the chapter view.
    void SetBonusChapterPicture(bool bMain, bool bShown);
    // The bonus chapter's balloon over "secret_world" (or at the pointer over the extras).
    void DrawBonusChapterHint();
    // Counted references to controls of the dialogs; they throw when the child is missing.
    Engine::CRefPtr<Engine::Controls::CBaseControl> GetChildRef(EDialog eDialog, int32_t nId) const;
    Engine::CRefPtr<CPlayersList> GetPlayersList(EDialog eDialog) const;
    Engine::CRefPtr<Engine::Controls::CBaseControl> GetSocialButton() const;
    Engine::CRefPtr<Engine::Controls::CBaseControl> GetExtrasViewButton() const;

    // --- The update step, its fades, cheats and chapter-view zoom, and the frame's drawing ---
    // The black overlay fades from black at the start and to black before a chapter; at the end of the latter the
    // result becomes 2 with a saved game (or the bonus chapter) and 1 without.
    void UpdateStartFade(bool bHasSavedGame);
    // A current profile with a saved chapter, or with its game mode chosen and its first chapter done.
    bool HasSavedGame() const;
    // The cheat keys (only in cheat mode); true when the chapter cheat ends the step.
    bool RunCheatKeys();
    // Marks the profile's current chapter done and resets its game; true when the menu is to be made anew.
    bool RunChapterCheat(CQuestProfile& profile);
    // Starts the zoom into (or out of) the chapter view over the length of the menu scene's sub-scene "zoom";
    // with bLayer the chapter view's layer fades with it.
    void StartChapterZoom(bool bIn, bool bLayer);
    // One step of the running zoom; its end shows or hides the chapter view.
    void UpdateChapterZoom();
    // The chain's break and the queued graves, one after another; the grave hints while none plays.
    void UpdateSceneQueues(double fTime, double fElapsed, const Engine::Geometry::CVector2& cursor);
    // The menu scene through its camera, the main dialog (zoomed while it changes), the back bar, the reset question
    // and the balloons.
    void DrawFrame();
    // The trophy room's scene, dialog, coins and its message dialogs, at the room dialog's alpha.
    void DrawTrophyRoom();
    // The cheat: every achievement earned and shown, the icons rebuilt.
    void EarnAllAchievements();
    // The scene's size in its own units: its camera's view, else the size menu scenes are drawn for.
    void GetSceneSize(int32_t& nWidth, int32_t& nHeight) const;


    // --- What the menu tells its screens and tests ---
    bool IsChapterView() const { return m_bChapterView; }
    // The zoom into or out of the chapter view runs.
    bool IsZoomRunning() const { return m_bZoomRunning; }
    // The command waiting for the current dialog's transition to end.
    int32_t GetPendingCommand() const { return m_nPendingCommand; }
    int32_t GetSelectedAchievement() const { return m_nSelectedAchievement; }
    // The chapter the chapter view shows (its index and number, -1 before one is shown).
    int32_t GetChapterIndex() const { return m_nChapterIndex; }
    int32_t GetChapterNumber() const { return m_nChapterNumber; }
    // The start fade still runs from black; the time of the last full update step.
    bool IsFadingFromBlack() const { return m_bFadeFromBlack; }
    double GetLastUpdateTime() const { return m_fLastUpdateTime; }
    // Where the menu's music resumes, as a played fraction; -1 keeps the music's own start.
    double GetMusicProgress() const { return m_fMusicProgress; }
    // Automatic play has chosen the game mode once.
    bool HasAutoPlayChosenGameMode() const { return m_bAutoPlayGameMode; }
    // The grave hints, their balloon frame and its width.
    CGraveHints* GetGraveHints() const { return m_pGraveHints.Get(); }
    const CBalloonFrame& GetBalloon() const { return m_Balloon; }
    int32_t GetBalloonWidth() const { return m_nBalloonWidth; }
    // The menu's sprite files, the wallpaper files of the installation under way, the chapter view's zoom.
    Engine::Graphics::CSprFileHolder* GetSprites() const { return m_pSprites.Get(); }
    Engine::Graphics::CSprFile* GetWallpaperFile() const { return m_pWallpaperFile.Get(); }
    Engine::Graphics::CSprFile* GetWallpaperLogoFile() const { return m_pWallpaperLogoFile.Get(); }
    Engine::CTweenFloatAccelDecel* GetZoomTween() const { return m_pZoomTween.Get(); }
    // The trophy room, its model and dialog (null until the menu is loaded).
    CTrophyRoom* GetTrophyRoom() const { return m_pTrophyRoom.Get(); }
    // The command under way and whether it waits for the current dialog's transition; the command a name error
    // returns to and the dialog that reported it.
    int32_t GetCurrentCommand() const { return m_nCurrentCommand; }
    bool IsCommandPending() const { return m_bCommandPending; }
    int32_t GetNameErrorCommand() const { return m_nNameErrorCommand; }
    CMenuDialog* GetNameErrorDialog() const { return m_pNameErrorDialog.Get(); }
    // The game is to start: asked for, and the fade to black before it runs.
    bool IsStartGameRequested() const { return m_bStartGameRequested; }
    bool IsStartingGame() const { return m_bStartGame; }
    // The black overlay's level and the quit and credits fades with their levels.
    float GetBlackLevel() const { return m_fBlackLevel; }
    bool IsQuitFading() const { return m_bQuitFade; }
    float GetQuitFadeLevel() const { return m_fQuitFadeLevel; }
    bool IsCreditsFading() const { return m_bCreditsFade; }
    float GetCreditsFadeLevel() const { return m_fCreditsFadeLevel; }
    // The scene's view on screen; the bonus chapter's outline in the scene and its highlight.
    const Engine::Geometry::CMatrix23& GetView() const { return m_view; }
    const Engine::Geometry::CPolyline& GetSecretWorldOutline() const { return m_secretWorldOutline; }
    float GetSecretWorldHighlight() const { return m_fSecretWorldHighlight; }
    // The menu music's played fraction when the music player opened.
    double GetRememberedMusicPosition() const { return m_fRememberedMusicPosition; }
    // The graves still to play, whether one plays and which; the chain's break still to show (nonzero).
    const std::vector<Engine::CString>& GetPendingGraves() const { return m_pendingGraves; }
    bool IsGraveAnimationRunning() const { return m_bGraveAnimation; }
    int32_t GetGraveIndex() const { return m_nGraveIndex; }
    int16_t GetChainBreak() const { return m_nChainBreak; }
    // An earned achievement is to be raised in the achievements dialog.
    bool AreAchievementsRaised() const { return m_bRaiseAchievements; }

private:
    bool m_bRaiseAchievements = false;
    Engine::CRefPtr<CTrophyRoom> m_pTrophyRoom;
    Engine::Geometry::CPolyline m_secretWorldOutline;
    Engine::Geometry::CMatrix23 m_view;
    bool m_bQuitFade = false;
    float m_fQuitFadeLevel = 0.0f;
    bool m_bCreditsFade = false;
    float m_fCreditsFadeLevel = 0.0f;
    float m_fSecretWorldHighlight = 0.0f;
    bool m_bStartGameRequested = false;
    // The second start-game flag: set together with the first when the game is to start, it fades the menu to black.
    bool m_bStartGame = false;
    float m_fBlackLevel = 1.0f;
    // The menu music's played fraction when the music player opened.
    double m_fRememberedMusicPosition = 0.0;
    int32_t m_nCurrentCommand = CMD_IDLE;
    bool m_bCommandPending = false;
    int32_t m_nNameErrorCommand = CMD_IDLE;
    Engine::CRefPtr<CMenuDialog> m_pNameErrorDialog;
    bool m_bSaveFailed = false;

    // The "grave%i" sub-scenes still to play, in order; the update step plays them one after another.
    std::vector<Engine::CString> m_pendingGraves;
    bool m_bGraveAnimation = false;
    int32_t m_nGraveIndex = 0;
    // Nonzero while the chain's break is still to be shown.
    int16_t m_nChainBreak = 0;

    // Makes the dialog of the row under its parent with its fonts and flags.
    void CreateDialogRow(EDialog eDialog, PlaceSDK::CPlaceFile* pPlace);
    // The child of the dialog, which must exist.
    Engine::Controls::CBaseControl& Child(EDialog eDialog, int32_t nId) const;
    void SetChildFont(EDialog eDialog, int32_t nId, EFont eFont) const;
    void LoadExtrasButtons();
    void StartMusic();
    // Opens the dialog centred (a quarter higher when bHigh and touch input is on) with its transition.
    void CenterAndOpen(EDialog eDialog, bool bHigh = false);
    // Hides the dialog, then opens the target at once.
    void BackTo(EDialog eFrom, EDialog eTo);
    // Blocks and hides the dialog.
    void BlockAndHide(EDialog eDialog);
    // The name dialog centred, opened over the others, its edit focused and limited.
    void ShowNameDialog(EDialog eDialog, int32_t nEditId);
    void StartClosing(EDialog eDialog);
    // The achievement view shows the achievement of the clicked icon, which becomes the selected one.
    void FillAchievementView(int32_t nId);
    // The icons of "AchievDlg" show the current profile's achievements.
    void BuildAchievementIcons();

    bool m_bFlag;
    // The wallpaper files of one installation.
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pWallpaperFile;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pWallpaperLogoFile;
    int32_t m_nResult = 0;
    bool m_bChapterView = false;
    // "backDlg" was hidden and the chapter view showed it for its way back; the zoom out hides it again.
    bool m_bBackShownForChapterView = false;
    // The extras viewer's mode: 0 wallpapers, 1 screensavers.
    int32_t m_nInstallKind = 0;
    Engine::CRefPtr<CGraveHints> m_pGraveHints;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pDialogPlace;
    std::array<Engine::CRefPtr<Engine::Graphics::CFont>, kFontCount> m_fonts;
    // Where the menu's music resumes, as a played fraction; -1 keeps the music's own start.
    double m_fMusicProgress = -1.0;
    Engine::Geometry::CRect m_welcomeRect;
    int32_t m_nSelectedAchievement = 0;
    Engine::Geometry::CMatrix23 m_viewInverse;
    Engine::CRefPtr<CTweenGroup> m_pTweens;
    bool m_bZoomRunning = false;
    int32_t m_nChapterIndex = -1;
    double m_fGraveStepTime = 0.0;
    int32_t m_nChapterNumber = -1;
    bool m_bCreditsFadeDone = false;
    Engine::CRefPtr<Engine::Graphics::CSprFileHolder> m_pSprites;
    // The frame of the grave hints' balloons, with the pieces of the menu's own sprites.
    CBalloonFrame m_Balloon;
    double m_fLastUpdateTime = 0.0;
    bool m_bFadeFromBlack = true;
    Engine::CRefPtr<CMenuDialogHost> m_pHost;
    std::array<Engine::CRefPtr<CMenuDialog>, DLG_COUNT> m_dialogs;
    float m_fRememberedMusicVolume = 1.0f;
    float m_fRememberedEffectsVolume = 1.0f;
    // The update step lets the extras pictures go once the view is no longer shown.
    bool m_bReleaseExtras = false;
    int32_t m_nBalloonWidth = 400;
    int32_t m_nPendingCommand = CMD_IDLE;
    int32_t m_nSurveyVariant = 0;
    // A scene point whose height on screen is the top of the button column's space.
    Engine::Geometry::CVector2 m_buttonAnchor;
    // 0 while the queue plays.
    int32_t m_nGraveHold = 0;
    bool m_bGraveStarted = false;
    bool m_bChainStarted = false;
    // The zoom of the chapter view: its tween, direction and whether the chapter view's layer fades with it.
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pZoomTween;
    bool m_bZoomIn = false;
    bool m_bZoomLayer = false;
    // The start fade's tween while it lives.
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pStartFade;
    // Automatic play has chosen the game mode once.
    bool m_bAutoPlayGameMode = false;
};

// The menu's view of a dialog: shown and blocked by its style bits.
void SetControlVisible(Engine::Controls::CBaseControl& control, bool bVisible);
void SetControlBlocked(Engine::Controls::CBaseControl& control, bool bBlocked);

// --- Helpers of the profiles, the menu scene and the grave hints ---
// The control's text laid out with its font as one block wrapped at 1024 pixels; (0, 0) without a font.
Engine::Geometry::CVector2 MeasureControlText(Engine::Controls::CBaseControl& control);
// Selects the whole text of an edit (its wide text made from its text first).
void SelectAllText(Engine::Controls::CBaseControl& control);
// Every object of the layer keeps its colour and gets the alpha, in steps of 1/255.
void SetLayerAlpha(PlaceSDK::CPlaceLayer& layer, float fAlpha);
// Every sprite object of the layer that shows the sprite gets the alpha.
void SetSpriteObjectsAlpha(PlaceSDK::CPlaceLayer& layer, float fAlpha, const Engine::CString& sprite);
// "grave%i" with the number.
Engine::CString FormatGraveName(int32_t nGrave);
// Where "save" first occurs in the name, letters compared without case; -1 when it does not.
int32_t FindSaveTag(const Engine::CString& name);
