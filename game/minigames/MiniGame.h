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
    bool GetBlockFlag1() const override { return m_start.bCanWin; }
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
    bool IsWon() const { return m_start.bCanWin && m_bWon; }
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

    // --- The start parameters, as SetStartParameters took them ---
    struct SStart {
        // The class name.
        Engine::CString name;
        Engine::CString placeFile;
        Engine::CString particleFile;
        Engine::CString menuPlaceFile;
        Engine::CString stringParam;
        int32_t nIntParam = -1;
        // The game part's chapter id.
        int32_t nChapter = 0;
        // Disable zoom-in: the fade in starts at full size.
        bool bNoZoomIn = false;
        bool bDelayBlackBelow = false;
        // The starting block (not owned; its name goes into the statistics); null without one.
        LogicSDK::CLogicBlock* pBlock = nullptr;
        // Can win, and skip allowed (false hides the skip button).
        bool bCanWin = true;
        bool bCanSkip = true;
        // The hint's text (the game part resolves the block's id).
        Engine::CString hintTextId;
        // The game part's inventory panel on the screen: left, top, right, bottom.
        int32_t anInventoryRect[4] = {};
    };
    const SStart& GetStart() const { return m_start; }

    // --- The run, as the frame and the games see it ---
    EState GetState() const { return m_nState; }
    // Closed through the frame's close (or Abandon) before a win.
    bool IsAbandoned() const { return m_bAbandoned; }
    // The skip button's charge, 0 to 1; the button works when it is full.
    float GetSkipCharge() const { return m_fSkipCharge; }
    // The text shown on completion; empty before it.
    const Engine::CString& GetCompleteText() const { return m_completeText; }
    float GetCompleteTextAlpha() const { return m_fCompleteTextAlpha; }
    // The complete text's fade out is followed by the game's fade out.
    bool ClosesAfterText() const { return m_bCloseAfterText; }
    // The seconds from the win to its end (fade out delay, wait after win, fade time, complete text delay), and the
    // countdown of them that is left.
    double GetEndTime() const { return m_fEndTime; }
    double GetCountdown() const { return m_fCountdown; }
    // The frame (the menu place's "bg" layer) and the three dialogs; null while not open.
    const Engine::CRefPtr<CPuzzleDlg>& GetFrame() const { return m_pRoot; }
    const Engine::CRefPtr<CPuzzleDlg>& GetHintDialog() const { return m_pHintDialog; }
    const Engine::CRefPtr<CPuzzleDlg>& GetSkipConfirm() const { return m_pSkipConfirm; }
    const Engine::CRefPtr<CPuzzleDlg>& GetCloseConfirm() const { return m_pCloseConfirm; }

    // --- The view ---
    // The game's window on the screen: its left top corner, the transform from the game's coordinates to the
    // screen, its inverse for the pointer, and the frame's.
    int32_t GetWindowLeft() const { return m_nX0; }
    int32_t GetWindowTop() const { return m_nY0; }
    const Engine::Geometry::CMatrix23& GetWindowTransform() const { return m_windowTransform; }
    const Engine::Geometry::CMatrix23& GetInputTransform() const { return m_inputTransform; }
    const Engine::Geometry::CMatrix23& GetFrameTransform() const { return m_frameTransform; }
    bool IsFadingIn() const { return m_bFadingIn; }
    bool IsFadingOut() const { return m_bFadingOut; }
    // The fade out has ended.
    bool IsFadedOut() const { return m_bFadedOut; }
    // The delay before the fade out (none after an abandon).
    float GetFadeOutDelay() const { return m_fFadeOutDelay; }
    // The alpha of the game's drawing during the fades.
    float GetFadeAlpha() const { return m_fFadeAlpha; }
    // The scale of the fades' zoom (1 while playing; in the phone layout times the fit).
    float GetZoom() const { return m_fZoom; }

protected:
    // The dialog of the common place's layer with the common sprites, the font on it.
    Engine::CRefPtr<CPuzzleDlg> CreateHintDialog(PlaceSDK::CPlaceFile& commonPlace, Engine::Graphics::CFont* pFont);
    Engine::CRefPtr<CPuzzleDlg> CreateSkipConfirm(PlaceSDK::CPlaceFile& commonPlace, Engine::Graphics::CFont* pFont);
    Engine::CRefPtr<CPuzzleDlg> CreateCloseConfirm(PlaceSDK::CPlaceFile& commonPlace, Engine::Graphics::CFont* pFont);
    // Drawn by EndRender with the frame transform set.
    void DrawCompleteText();

    Engine::CGameApplication* GameApp() const { return m_pGameApp; }
    // The scene place (null before Load) and the place files it came from.
    const Engine::CRefPtr<PlaceSDK::CPlaceFile>& ScenePlace() const { return m_pPlace; }
    PlaceSDK::CPlaceFileHolder& PlaceFiles() const { return *m_pPlaceFiles; }
    // The game part's music stays off when the game ends (the games that play music of their own).
    void SetKeepMusic(bool bKeep) { m_bKeepMusic = bKeep; }
    // Won at once, without the win sound or the complete text: a game that has nothing left to solve at load.
    void MarkWon() { m_bWon = true; }
    // The sound of the win ("minigame_complete" unless set) and of an abandon (none unless set).
    void SetWinSound(const Engine::CString& name) { m_winSound = name; }
    void SetAbandonSound(const Engine::CString& name) { m_abandonSound = name; }
    // A game whose view is more than the base's: the window transform is multiplied by the matrix (after the base's
    // ResetView) and the input transform becomes its inverse.
    void MultiplyWindowTransform(const Engine::Geometry::CMatrix23& matrix);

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
    SStart m_start;

    // --- Result ---
    bool m_bWon = false;
    // Finished after win: won and the countdown ran out.
    bool m_bDone = false;
    bool m_bAbandoned = false;
    // Finished after abandon.
    bool m_bLost = false;
    bool m_bSkipped = false;
    bool m_bKeepMusic = false;
    bool m_bCloseAfterText = true;
    EState m_nState = STATE_FADING;
    float m_fSkipCharge = 0.0f;
    Engine::Geometry::CMatrix23 m_inputTransform;
    Engine::CRefPtr<CPuzzleDlg> m_pRoot;
    Engine::CRefPtr<CPuzzleDlg> m_pSkipConfirm;
    double m_fEndTime = 0.0;
    // The game clock of the current step, and when each sound PlaySoundIfPresent started ends on it.
    double m_fStepClock = 0.0;
    std::map<std::string, double> m_soundEnds;
    double m_fCountdown = 0.0;
    double m_fWaitAfterWin = 0.0;
    Engine::CString m_winSound;
    Engine::CString m_abandonSound;
    Engine::CString m_completeText;

    // --- View and fades ---
    int32_t m_nX0 = 0;
    int32_t m_nY0 = 0;
    Engine::Geometry::CMatrix23 m_windowTransform;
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
    Engine::CRefPtr<CPuzzleDlg> m_pHintDialog;
    Engine::CRefPtr<CPuzzleDlg> m_pCloseConfirm;

    // --- Files, tweens, fonts ---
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
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pFontSprites;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pMenuFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pDialogFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pCompleteFont;
    Engine::CRefPtr<CScenePlayer> m_pScenePlayer;
    int32_t m_nPlaceWidth = 0;
    int32_t m_nPlaceHeight = 0;
};
