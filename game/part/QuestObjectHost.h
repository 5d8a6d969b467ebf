#pragma once
// What the quest layer (the quest objects, the puzzles, the location controllers, the inventory panel) and the hint
// steps ask of the game part beyond the logic: the notebook, the tips and the parts put, the hint list's step and
// what the hint search reads of the chapter; the game's settings and the application's switches, the transforms and
// the tween clocks they draw and move with, the sounds, the chapter's files and effects, the player's selection and
// the tutorial, the hint visuals, and the puzzles' and lists' ends. The game part answers them itself
// (CPartObjectHost) unless a test set another host through CPartGame::SetObjectHost; QuestObjectHostOf() gives the
// host its callers go through.

#include "engine/core/Matrix23.h"
#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Engine {
class CGameApplication;
class CGlimEmitterInstance;
class CGlimParticleFile;
class CGlimParticleSystem;
class CLocaleManager;
}  // namespace Engine

namespace Engine::Graphics {
class CFont;
class CGraphics;
class CSprFile;
class CTextureSet;
}  // namespace Engine::Graphics

namespace Engine::Sound {
class CSampleBankFile;
}

namespace LogicSDK {
class CLogicBlock;
class CLogicDocument;
}  // namespace LogicSDK

namespace PlaceSDK {
class CPlaceFile;
class CPlaceFileHolder;
class CPlaceObject;
}  // namespace PlaceSDK

class CInventoryPanel;
class CNotebook;
class CPartGame;
class CQuestActionController;
class CQuestActionObjectController;
class CQuestHintList;
class CQuestLocationController;
class CQuestMenuDlg;
class CQuestObject;
class CQuestTutorial;
class CTweenGroup;
struct SObjectAnimation;

class IQuestObjectHost {
public:
    virtual ~IQuestObjectHost() = default;

    // Opens the notebook window on its current tab; while the game part is busy only once it is free.
    virtual void OpenNotebook() = 0;
    // Shows the "HINT_COINS" balloon, once per profile.
    virtual void ShowHintCoinsTip() = 0;
    // A part was put into its place: it leaves the inventory and counts as done.
    virtual void OnHiddenPartPut(CQuestObject* pObject, bool bPut, double fTime, double fStep) = 0;
    // The reaction when there is nothing left to do.
    virtual void ShowNothingToDo() = 0;
    // The hint visuals shown next start their flight at the hint button.
    virtual void StartHintsAtHintButton() = 0;
    // Whether the hints found so far went stale (the hint list then starts again); the mark is cleared.
    virtual bool TakeStaleHintsMark() = 0;
    // The automatic hint of this step, when one is due: without the debug auto-play the hint button is pressed; with
    // it the pending work ends and the object the auto-play picks is clicked at its place (the pointer moved there),
    // or, with nothing left to do and bMayOpenMap, the chapter map opens.
    virtual void PlayAutoHint(bool bMayOpenMap, double fGameTime, double fGameStep) = 0;

    // --- What the hint search reads ---
    // The location the player is in; null before the first.
    virtual CQuestLocationController* GetPlayerLocation() const = 0;
    // The chapter's quest objects, in creation order.
    virtual const std::vector<CQuestObject*>& GetChapterObjects() const = 0;
    // The chapter's own logic document; null before the load.
    virtual LogicSDK::CLogicDocument* GetChapterLogic() const = 0;
    // The inventory panel; null without one.
    virtual Engine::CRefPtr<CInventoryPanel> GetInventoryPanel() const = 0;
    // Hints may name two inventory items to combine.
    virtual bool AreCombineHintsOn() const = 0;
    // The object is only clicked, never used (a window's back button).
    virtual bool IsOnlyClicked(const CQuestObject* pObject) const = 0;
    // Whether the action, or the action object's puzzle, can be done in the location.
    virtual bool IsActionAvailableIn(const CQuestActionController& action,
                                     const CQuestLocationController& location) = 0;
    virtual bool IsActionObjectAvailableIn(const CQuestActionObjectController& actionObject,
                                           const CQuestLocationController& location) = 0;

    // --- What the quest objects read and set off ---
    // The application the game part runs in; null without one.
    virtual Engine::CGameApplication* GetApplication() const = 0;
    // The event goes to the puzzle open in the current location; whether one took it.
    virtual bool NotifyOpenPuzzle(intptr_t nEvent) = 0;
    // The step's pointer asks for the cursor of the kind.
    virtual void RequestCursor(int32_t nKind) = 0;
    // A location change (its transition) is under way.
    virtual bool IsLocationChanging() const = 0;
    // The notebook window and the heads-up display's dialog; null without them.
    virtual Engine::CRefPtr<CNotebook> GetNotebookWindow() const = 0;
    virtual Engine::CRefPtr<CQuestMenuDlg> GetHudDialog() const = 0;
    // A new instance of the named effect of the screen's own effect file, or of the inventory's; never null: a name
    // the file lacks, or a file not loaded, throws "Unable to find Glim emitter '%s'".
    virtual Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateScreenEmitter(const Engine::CString& name) = 0;
    virtual Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateInventoryEffect(const Engine::CString& name) = 0;
    // A crystal went into the player's hands.
    virtual void OnCrystalCollected() = 0;

    // --- The game's settings, the player's device and the game part's state ---
    // A number of "xml/game.xml", read at the moment of use; throws "Can't find setting named '%s'" without it.
    virtual double ReadSetting(const char* pName) const = 0;
    // The same as a whole number.
    virtual int32_t ReadSettingInt(const char* pName) const = 0;
    // Touch input is on.
    virtual bool IsTouchPlay() const = 0;
    // Touch input on a small device (profile 1 or 2).
    virtual bool IsSmallScreenLayout() const = 0;
    // The active profile plays in expert mode.
    virtual bool IsPlayerExpert() const = 0;
    // Something plays that the player waits for, or work is pending.
    virtual bool IsPartBusy() const = 0;
    // The player's input goes nowhere now.
    virtual bool IsPlayerInputBlocked() const = 0;
    // The mouse button went down, or came up, this step.
    virtual bool WasMouseButtonPressed(int32_t nButton) const = 0;
    virtual bool WasMouseButtonReleased(int32_t nButton) const = 0;
    // The last step of the frame.
    virtual bool IsFrameLastStep() const = 0;
    // The back buffer's size; 0 x 0 without graphics.
    virtual void GetDisplaySize(int32_t& nWidth, int32_t& nHeight) const = 0;
    // The screen's height; 0 without graphics.
    virtual int32_t GetDisplayHeight() const = 0;
    // The chapter's play time in seconds.
    virtual double GetChapterPlayTime() const = 0;
    // The 1-based position of the chapter in the chapter order; -1 when absent.
    virtual int32_t GetChapterPosition() const = 0;

    // --- Drawing: the graphics, the transforms, the tween clocks ---
    // The graphics driver as the game part draws with it; null without one.
    virtual Engine::Graphics::CGraphics* GetGraphicsDriver() const = 0;
    // Sets the 2D transform on the graphics and the same view on the particle systems.
    virtual void SetDrawTransform(const Engine::Geometry::CMatrix23& transform) = 0;
    // The view (place to screen), window, HUD and inverse HUD transforms, and the zoomed background's.
    virtual const Engine::Geometry::CMatrix23& GetViewTransform() const = 0;
    virtual const Engine::Geometry::CMatrix23& GetWindowTransform() const = 0;
    virtual const Engine::Geometry::CMatrix23& GetHudTransform() const = 0;
    virtual const Engine::Geometry::CMatrix23& GetHudInverseTransform() const = 0;
    virtual const Engine::Geometry::CMatrix23& GetZoomedBackgroundTransform() const = 0;
    // The view's scale.
    virtual const Engine::Geometry::CVector2& GetViewScale() const = 0;
    // The transforms put aside and back around a look at another location's.
    virtual void KeepTransformsAside() = 0;
    virtual void PutTransformsBack() = 0;
    // The set the canvases make their textures in; null without graphics.
    virtual Engine::Graphics::CTextureSet* GetCanvasTextureSet() = 0;
    // The tweens on the game clock and on the interface clock; null before the clocks run.
    virtual CTweenGroup* GetGameTweenGroup() const = 0;
    virtual CTweenGroup* GetUiTweenGroup() const = 0;

    // --- Sound ---
    // Plays the effect from the current location's bank when it has it, else from the chapter's bank; logs and throws
    // "Sound FX not found : %s" when neither has it.
    virtual void PlayEffectSound(const char* pName) = 0;
    // A sound of the interface bank ("game"); nothing without it.
    virtual void PlayInterfaceEffect(const char* pName) = 0;
    // "button1" of the application's "common" sound part; the same for a button that requires it ("Can't find FX by id
    // = '%s'" when the part lacks it).
    virtual void PlayButtonClick() = 0;
    virtual void PlayRequiredButtonClick() = 0;
    // The chapter's common bank, the current location's bank and the music playlist's bank; null without them.
    virtual Engine::CRefPtr<Engine::Sound::CSampleBankFile> GetCommonSoundBank() = 0;
    virtual Engine::CRefPtr<Engine::Sound::CSampleBankFile> GetLocationSoundBank() = 0;
    virtual Engine::CRefPtr<Engine::Sound::CSampleBankFile> GetMusicSoundBank() = 0;

    // --- The chapter's files: places, sprites, fonts and effects ---
    // The file holder of the chapter's places; null without the application's file managers.
    virtual Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> GetPlaceFileHolder() = 0;
    // The application's common place and common sprite file; null without them.
    virtual Engine::CRefPtr<PlaceSDK::CPlaceFile> GetCommonPlaceFile() const = 0;
    virtual Engine::CRefPtr<Engine::Graphics::CSprFile> GetCommonSpriteFile() const = 0;
    // The chapter's text and dialog fonts; null before the load.
    virtual Engine::CRefPtr<Engine::Graphics::CFont> GetTextFont() const = 0;
    virtual Engine::CRefPtr<Engine::Graphics::CFont> GetDialogFont() const = 0;
    // The particle systems of the game's own effects and of the effect files; null without them.
    virtual Engine::CGlimParticleSystem* GetGameEffects() const = 0;
    virtual Engine::CGlimParticleSystem* GetEffectFiles() const = 0;
    // The effects made in the game; null without them.
    virtual Engine::CRefPtr<Engine::CGlimParticleFile> GetCreatedEffects() const = 0;
    // The effect systems take the view.
    virtual void SetEffectsView(const std::array<float, 12>& view) = 0;
    // One emitter drawn by the objects' effect system, or by the system of the effects made in the game.
    virtual void RenderObjectEmitter(const Engine::CGlimEmitterInstance* pEmitter) = 0;
    virtual void RenderCreatedEmitter(const Engine::CGlimEmitterInstance* pEmitter) = 0;

    // --- The player's actions and the object fades ---
    // The hint balloon with the text: at the point (screen coordinates) when bUsePoint, kept there when bKeepPoint,
    // above it when bAbove, with the tip's kind and the high placement.
    virtual void ShowHintBalloonText(const Engine::CString& text, bool bUsePoint, bool bKeepPoint, bool bAbove,
                                     int32_t nTipKind, bool bHigh, int32_t x, int32_t y) = 0;
    // The inventory's selected item, or the press itself, is used on the object.
    virtual void UseSelectionOn(CQuestObject* pTarget, double fNow, double fStep) = 0;
    // The object's running fade ends without its finish; false when it has none.
    virtual bool StopObjectFade(const CQuestObject* pObject) = 0;
    // A fade of an object joins the game part's fades on the game clock.
    virtual void StartObjectFade(const SObjectAnimation& fade) = 0;

    // --- The inventory's selection and combining ---
    // The scale the held and flying inventory items are drawn at.
    virtual float GetHeldItemScale() const = 0;
    // The held item's time starts again.
    virtual void ResetHeldItemTime() = 0;
    // A selection in the panel swaps with the held item.
    virtual bool IsSwapOnSelect() const = 0;
    // A dialog lies over the inventory panel.
    virtual bool IsDialogOverPanel() const = 0;
    // The item rides on the cursor.
    virtual void AttachCursorItem(CQuestObject* pObject) = 0;
    // The two items' shared action runs (combining them); false when they have none.
    virtual bool CombineItems(CQuestObject* pFirst, CQuestObject* pSecond, double fNow, double fStep) = 0;
    // A combine from the panel closes the combine views.
    virtual void CloseCombineWindows() = 0;

    // --- The tutorial, the messages, the hints and the view ---
    // The chapter's tutorial; null without one.
    virtual Engine::CRefPtr<CQuestTutorial> GetTutorialWindow() = 0;
    // The tutorial hears that the item was used (on the target, or alone).
    virtual void TellTutorialOfUse(CQuestObject* pItem, CQuestObject* pTarget) = 0;
    // A character came on screen, or went.
    virtual void CountCharacterShown(bool bShown) = 0;
    // How far the characters' dimming of the location has come (0 to 1).
    virtual float GetCharacterDim() const = 0;
    // A message of the HUD is on screen.
    virtual bool IsHudMessageShown() const = 0;
    // The incorrect-click message.
    virtual void ShowIncorrectClick() = 0;
    // The hints found so far are stale.
    virtual void MarkHintsStale() = 0;
    // Where the hint visuals start (place coordinates).
    virtual Engine::Geometry::CVector2 GetHintStartPoint() const = 0;
    // Where the hint visuals fly from and to: the hint button's centre (see CPartHintButton::GetHudControlPosition).
    virtual void GetHintButtonPosition(Engine::Geometry::CVector2& out, const CQuestObject* pReference,
                                       Engine::Geometry::CVector2* pOut1, Engine::Geometry::CVector2* pOut2,
                                       bool bScreenSpace) const = 0;
    // The chapter's hint list.
    virtual CQuestHintList& GetChapterHintList() = 0;
    // The view moves to show the point (place coordinates).
    virtual void FocusViewOn(const Engine::Geometry::CVector2& point) = 0;
    // The touch square about a screen point.
    virtual Engine::Geometry::CRect GetTouchSquare(const Engine::Geometry::CVector2& point) const = 0;
    // The touch hit area of the place object; null without one.
    virtual const Engine::Geometry::CRect* FindTouchHitArea(const PlaceSDK::CPlaceObject* pObject) const = 0;
    // The pointer asks for no cursor kind this step.
    virtual void ClearCursorRequest() = 0;
    // A line of the debug view's text.
    virtual void DrawDebugLine(const Engine::CString& text, int32_t nFlags, uint32_t nColour, float fAlpha, float x,
                               float y) = 0;
    // The window transforms of the location, as the location change computes them.
    virtual void ComputeWindowTransforms(CQuestLocationController* pLocation, bool bZoom, float fFactor,
                                         bool bOvershoot, float fProgress) = 0;
    // A new instance of the named effect of the location's, the common place's or the chapter's effect files; never
    // null: a name the file lacks, or a file not loaded, throws "Unable to find Glim emitter '%s'".
    virtual Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateLocationEmitter(const Engine::CString& name) = 0;
    virtual Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateCommonEmitter(const Engine::CString& name) = 0;
    virtual Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateChapterEmitter(const Engine::CString& name) = 0;

    // --- The locations' puzzles and lists ---
    // The summators waiting for a hidden-object scene's end fire.
    virtual void FireDeferredSummators() = 0;
    // A finished puzzle's block fires its outputs.
    virtual void FirePuzzleBlockOutputs(LogicSDK::CLogicBlock* pBlock) = 0;
    // The puzzle's result goes into the chapter's statistics (as the application's mini-game results).
    virtual void RecordPuzzleResult(bool bSkipped, double fSeconds, int32_t nDoNotCount) = 0;
    // The pointer lies over the coin panel, grown by the expansion.
    virtual bool IsCoinPanelHovered(float fExpansion) const = 0;
    // The location is done: its dialog is due after its pause and its map entry is complete.
    virtual void OnLocationComplete(CQuestLocationController* pLocation) = 0;

    // --- The pan and zoom view ---
    // The pan/zoom view's matrix (screen = content x scale + offset); the identity without a view.
    virtual Engine::Geometry::CMatrix23 GetPanZoomMatrix() const = 0;

    // --- What the game part reads of its application ---
    // The cheat mode, the "enable_achievments" option and the debug auto-play, as the game part's environment tells.
    virtual bool AreCheatsOn() const = 0;
    virtual bool AreAchievementsOn() const = 0;
    virtual bool IsAutoPlayOn() const = 0;
    // The locale the texts are looked up in.
    virtual Engine::CLocaleManager& GetLocale() const = 0;
    // The screen width; 0 without a graphics driver.
    virtual int32_t GetDisplayWidth() const = 0;
};

// The object host of the game part: its own answers, or the host a test set.
IQuestObjectHost& QuestObjectHostOf(CPartGame& part);
