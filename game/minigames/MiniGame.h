#pragma once
// The base of the chapter mini-games. A mini-game runs over the game part, is created by class name with the
// application as its one constructor argument, takes its start parameters from the logic block that started it and
// reports won, skipped or lost; the application ends it.
//
// The base owns what every game shares: its own sprite, place, map and particle files, the scene place and the
// frame around it (the "bg" layer of the menu place: 1001 close, 1002 skip, 1003 label, 1004 hint, 1005 clip), the
// fonts, the fade in and out with zoom, the window placement and its transforms, the skip charge, the hint and
// confirmation dialogs, the completion text and the finished flags. A game calls the base's Load and StepUpdate
// first in its own, draws its scene in its own coordinates (0..place width, 0..place height) in Render and calls
// OnComplete when solved.
//
// The application drives it: Update once a tick is the scene step; StepUpdate once a fixed step is the base step
// (games override it), after which the application reads IsDone / IsLost; BeginDraw, Render, EndDraw once a frame.

#include "engine/app/GameApplication.h"
#include "engine/app/GameScreens.h"
#include "engine/core/Matrix23.h"
#include "engine/core/Polyline.h"
#include "engine/core/Random.h"
#include "engine/reflection/TypeNode.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Engine {
namespace Controls {
class CBaseControl;
}
class CGlimParticleFile;
class CGlimParticleSystem;
class CTweenFloatAccelDecel;
namespace Graphics {
class CFont;
class CSprFile;
class CSprFileHolder;
}  // namespace Graphics
namespace Scene {
class CScene;
}
namespace Sound {
class CSampleBankFile;
}
}  // namespace Engine

namespace LogicSDK {
class CLogicBlock;
}

namespace PlaceSDK {
class CMapFileHolder;
class CPlaceFile;
class CPlaceFileHolder;
class CPlaceLayer;
class CPlaceObject;
class CPlaceObjectInstance;
}  // namespace PlaceSDK

class CPuzzleDlg;
class CScenePlayer;
class CTweenGroup;

class CMiniGame : public Engine::CGameState, public Engine::IMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGame, Engine::CGameState)

public:
    // The frame's children by id.
    static constexpr int32_t kCloseButton = 1001;
    static constexpr int32_t kSkipButton = 1002;
    static constexpr int32_t kLabel = 1003;
    static constexpr int32_t kHintButton = 1004;
    static constexpr int32_t kClipControl = 1005;
    // The state field.
    enum EState : int32_t { STATE_PLAYING = 0, STATE_TEXT_IN = 1, STATE_TEXT_OUT = 2, STATE_FADING = 3 };

    // Makes the own sprite-, place- and map-file lists and particle system, loads "spr/fonts.spr" (throws "Couldn't
    // find spr file '%s'" when the content lacks it) and the scene player.
    explicit CMiniGame(Engine::CGameApplication* pApp);
    ~CMiniGame() override;

    // --- The state, as the application drives it ---
    // The scene step: the scene place's sprite frames, instances and emitters; in the phone layout the desktop's
    // input transform.
    void Update(double fTime, double fStep) override;
    // The base step: cheats, tweens, fades, complete text, frame commands, skip charge, countdown, dialogs,
    // particles and cursor. Games override it and call it first.
    void StepUpdate(double fTime, double fStep) override;
    // The game's own drawing in its own coordinates.
    void Render() override = 0;
    // Sound parts, places, particle file, fonts, frame, settings, window, hint dialog, then the fade in. Games
    // override it and call it first.
    void Load() override;
    // Recomputes the window and frame transforms from the zoom.
    virtual void ResetView();
    virtual bool CanClose() const { return true; }
    // The centre of the clip control (1005) on the screen; the root control's centre without one.
    virtual void GetScreenCenter(float& x, float& y) const;

    // --- What the application asks ---
    void SetStartParameters(const Engine::SMiniGameParams& params) override;
    // Finished after win (the application reports WIN or SKIPPED).
    bool IsDone() const override { return m_bDone; }
    bool IsSkipped() const override { return m_bSkipped; }
    // Finished after abandon (the application reports LOSE).
    bool IsLost() const override { return m_bLost; }
    // Won and not yet reported: a save while it runs counts its result.
    bool IsActive() const override { return m_bWon; }
    bool KeepsMusic() const override { return m_bKeepMusic; }
    // Can win.
    bool GetBlockFlag1() const override { return m_bBlockFlag1; }
    // The black alpha (the application draws it at half).
    float GetBackdropOpacity() const override { return m_fBackdropOpacity; }
    // The tween group's current time minus its start time, truncated.
    int32_t GetPlaySeconds() const override;
    // Destroys the frame and the three dialogs; games release their own objects and call it.
    void CloseDialogs() override;
    // Low-memory mode: the place graphics go, except the game part's files; then the frame and the hint dialog.
    void ReleaseScenes() override;
    void BeginDraw() override { BeginRender(); }
    void EndDraw() override { EndRender(); }

    // --- Placement and the fades ---
    // Centres the game's window over the space above half the inventory panel, then ResetView.
    void PlaceWindow(PlaceSDK::CPlaceFile& place);
    void BeginFadeIn();
    void BeginFadeOut();
    // The window transform and fade alpha for the game's drawing.
    void BeginRender();
    // The frame, the complete text, the dialogs; the saved view and global alpha 1 back.
    void EndRender();

    // --- Completion, skip, close (the frame's buttons) ---
    // Won, with the win sound and the complete text; nothing when already won or the game cannot be won.
    void OnComplete();
    // With achievements the first press only opens "skip-confirm"; otherwise the game is skipped.
    void OnSkipPressed();
    bool IsWon() const { return m_bBlockFlag1 && m_bWon; }
    // The frame is disabled or a dialog opens or closes: games ignore their input then.
    bool IsBusy() const;
    void Abandon();
    void CloseNow();
    void ShowHintDialog();
    // The cheat middle-click: won and skipped.
    void CheatAutoComplete();

    // --- Services to the games ---
    // Plays from the own part (volume 1), else from "minigame"; logs and throws "Sound FX not found : %s" otherwise.
    void PlaySoundFX(const Engine::CString& name);
    // Plays the name from each part that holds it ("minigame" first), unless once is set and it still plays.
    void PlaySoundIfPresent(const Engine::CString& name, bool bOnce);
    // Whether the sound last started by PlaySoundIfPresent still plays: its length counted on the game's clock from
    // the step that started it. The sound device is not asked, since how far it got depends on the wall clock: a
    // replayed demo would make other choices (and draw other random values) at another speed.
    bool IsSoundStillPlaying(const Engine::CString& name) const;
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> GetOwnSampleBank() const;
    Engine::CGlimParticleSystem* GetParticleSystem() const { return m_pParticles.get(); }
    Engine::CRefPtr<CTweenGroup> GetTweenGroup() const;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> GetPlace() const;
    // "<scene place file name with '/' and '.' as '_'>_<name>".
    Engine::CString MakeSettingKey(const char* pName) const;
    int32_t GetIntSetting(const char* pName) const;
    float GetFloatSetting(const char* pName) const;
    // The scene place's layer, clipped to its object "clip" when it has one; nothing for a missing layer.
    void RenderLayerByName(const char* pLayer);
    // Clipped to the rectangle when it is not empty.
    void RenderLayerClipped(PlaceSDK::CPlaceLayer& layer, int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom);
    // A sprite object clipped to the "clip" object of its top-level parent's layer.
    void DrawObjectClipped(PlaceSDK::CPlaceObjectInstance& object);
    // The game's own coordinates. The mouse cursor of the latest input poll through the input transform (the
    // origin without an input record); the device's scissor test over a rectangle of the game (left, top, right,
    // bottom) mapped through the window transform, on until EndGameClip.
    Engine::Geometry::CVector2 GetPointerInGame() const;
    void BeginGameClip(const Engine::Geometry::CRect& rect);
    void EndGameClip();
    // The button (0 left, 1 right, 2 middle) went down, or came up, in this frame's input. A frame runs one or more
    // fixed steps and its input's edges hold in each of them; these answer in the frame's last step only, so that a
    // click is handled once however long the frame took.
    bool IsButtonPressedInFrame(int32_t nButton) const;
    bool IsButtonReleasedInFrame(int32_t nButton) const;
    // Children 1003 and 1002 of the control get the font.
    static void SetButtonFonts(Engine::Controls::CBaseControl& control, Engine::Graphics::CFont* pFont);

    // --- Start parameters ---
    Engine::CString m_name;
    Engine::CString m_placeFile;
    Engine::CString m_particleFile;
    Engine::CString m_menuPlaceFile;
    Engine::CString m_stringParam;
    int32_t m_nIntParam = -1;
    // The game part's chapter id.
    int32_t m_nSecondInt = 0;
    // Disable zoom-in: the fade in starts at full size.
    bool m_bFlag = false;
    bool m_bDelayBlackBelow = false;
    // The starting block (not owned; its name goes into the statistics); null without one.
    LogicSDK::CLogicBlock* m_pBlock = nullptr;
    // Can win, and skip allowed (false hides the skip button).
    bool m_bBlockFlag1 = true;
    bool m_bBlockFlag2 = true;
    // The hint's text (the game part resolves the block's id).
    Engine::CString m_hintTextId;
    // The game part's inventory panel on the screen: left, top, right, bottom.
    int32_t m_anInventoryRect[4] = {};

    // --- Result ---
    bool m_bWon = false;
    // Finished after win: won and the countdown ran out.
    bool m_bDone = false;
    bool m_bAbandoned = false;
    // Finished after abandon.
    bool m_bLost = false;
    bool m_bSkipped = false;
    bool m_bKeepMusic = false;
    // Free for the games; the base never reads it.
    bool m_bSpareFlag = false;
    bool m_bCloseAfterText = true;
    double m_fEndTime = 0.0;
    // The game clock of the current step, and when each sound PlaySoundIfPresent started ends on it.
    double m_fStepClock = 0.0;
    std::map<std::string, double> m_soundEnds;
    double m_fCountdown = 0.0;
    double m_fWaitAfterWin = 0.0;
    Engine::CString m_winSound;
    Engine::CString m_abandonSound;
    Engine::CString m_completeText;
    float m_fSkipCharge = 0.0f;
    int32_t m_nState = STATE_FADING;

    // --- View and fades ---
    int32_t m_nX0 = 0;
    int32_t m_nY0 = 0;
    Engine::Geometry::CMatrix23 m_windowTransform;
    Engine::Geometry::CMatrix23 m_inputTransform;
    Engine::Geometry::CMatrix23 m_frameTransform;
    Engine::Geometry::CMatrix23 m_savedView;
    float m_fZoom = 0.0f;
    float m_fFadeTime = 0.0f;
    float m_fFadeMinZoom = 0.0f;
    float m_fFadeInDelay = 0.0f;
    float m_fFadeOutDelay = 0.0f;
    float m_fCompleteTextDelay = 0.0f;
    float m_fCompleteTextDelaySetting = 0.0f;
    bool m_bFadingIn = false;
    bool m_bFadingOut = false;
    bool m_bFadedOut = false;
    float m_fFadeAlpha = 0.0f;
    // The black alpha under the game.
    float m_fBackdropOpacity = 0.0f;
    float m_fCompleteTextAlpha = 0.0f;

    // --- Frame and dialogs ---
    Engine::CRefPtr<CPuzzleDlg> m_pRoot;
    Engine::CRefPtr<CPuzzleDlg> m_pHintDialog;
    Engine::CRefPtr<CPuzzleDlg> m_pSkipConfirm;
    Engine::CRefPtr<CPuzzleDlg> m_pCloseConfirm;

protected:
    // The dialog of the common place's layer with the common sprites, the font on it.
    Engine::CRefPtr<CPuzzleDlg> CreateHintDialog(PlaceSDK::CPlaceFile& commonPlace, Engine::Graphics::CFont* pFont);
    Engine::CRefPtr<CPuzzleDlg> CreateSkipConfirm(PlaceSDK::CPlaceFile& commonPlace, Engine::Graphics::CFont* pFont);
    Engine::CRefPtr<CPuzzleDlg> CreateCloseConfirm(PlaceSDK::CPlaceFile& commonPlace, Engine::Graphics::CFont* pFont);
    // Drawn by EndRender with the frame transform set.
    void DrawCompleteText();

    Engine::CGameApplication* m_pGameApp;
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> m_pOwnSounds;
    Engine::CRefPtr<Engine::Graphics::CSprFileHolder> m_pSprFiles;
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> m_pPlaceFiles;
    std::unique_ptr<Engine::CGlimParticleSystem> m_pParticles;
    Engine::CRefPtr<PlaceSDK::CMapFileHolder> m_pMapFiles;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pMenuPlace;
    Engine::CRefPtr<Engine::CGlimParticleFile> m_pParticleFile;
    Engine::CRefPtr<CTweenGroup> m_pTweens;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pCompleteTextTween;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pZoomTween;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pAlphaTween;
    // Free for the games; released with the game.
    Engine::CRefPtr<Engine::CReferenced> m_pSpareTween;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pFontSprites;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pMenuFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pDialogFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pCompleteFont;
    Engine::CRefPtr<CScenePlayer> m_pScenePlayer;

private:
    // A confirmation of the common place's layer, the font on it and its buttons 1001 and 1002.
    Engine::CRefPtr<CPuzzleDlg> CreateConfirm(PlaceSDK::CPlaceFile& commonPlace, const char* pLayer,
                                              Engine::Graphics::CFont* pFont);
    // The game part's common place, which holds the dialogs' layers; throws without one.
    PlaceSDK::CPlaceFile& CommonPlace() const;
    // The fade step of state 3.
    void UpdateFade();
    // States 1 and 2.
    void UpdateCompleteText();
    // The root command, the skip charge, the countdown and the three dialogs.
    void UpdateFrame(double fStep);
    void UpdateSkipCharge(double fStep);
    void UpdateDialogs();
    // s: 1, or in the phone layout the screen width over the place width plus 100.
    float FadeScale() const;
    void ScreenSize(int32_t& nWidth, int32_t& nHeight) const;
    int32_t m_nPlaceWidth = 0;
    int32_t m_nPlaceHeight = 0;
};

// Makes the registered mini-game class of that name for the application; throws "Can't find mini-game class '%s'"
// for a name the type registry does not know, and the integer 1 for a class that is no mini-game.
Engine::CRefPtr<Engine::CGameState> CreateMiniGame(Engine::CGameApplication* pApp, const Engine::CString& className);

// The play time of the scene's sub-scene of that name in seconds (its length over the scene's frame rate); throws
// "Can't find child '%s' in place group object" when the scene has none.
double SubSceneDuration(const Engine::Scene::CScene& scene, const Engine::CString& name);

// The generator the mini-games that shuffle share, made on first use and seeded from the wall clock (the program-wide
// generator's draws are counted by demo playback, so the games keep out of it).
Engine::CRandom& MiniGameRandom();
// Tests seed it for a known sequence.
void SeedMiniGameRandom(uint32_t nSeed);

// The object's hit outline in place coordinates: its region moved by its world matrix and flattened with the
// tolerance, or, for an object without a region (or with an empty one), the corners of its world bounds (left, top),
// (right, top), (right, bottom), (left, bottom).
void MiniGameHitOutline(Engine::Geometry::CPolyline& outline, const PlaceSDK::CPlaceObject& object, float fTolerance);

// A value from fFrom to fTo on the game's tween group, starting dDelay after the group's time.
Engine::CRefPtr<Engine::CTweenFloatAccelDecel> MakeGameTween(const CMiniGame& game, float fFrom, float fTo,
                                                             double dDelay, double dDuration, double dAccel,
                                                             double dDecel);
