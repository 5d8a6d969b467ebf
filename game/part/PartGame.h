#pragma once
// The state that plays one chapter. It owns everything the chapter loads (place, sprite, particle and logic files,
// sample banks, fonts, dialogs), the chapter's locations, logic controllers and interactive objects in its arena,
// and what the application's state machine reads and writes (the result, the continue, saving and location values,
// the play time, the pan/zoom view, the music playlist); it gives the controllers their services and keeps the
// requests they leave for the chapter's play to carry out.

#include "engine/app/GameScreens.h"
#include "engine/app/PanZoomView.h"
#include "engine/controls/BaseControl.h"
#include "engine/core/Matrix23.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector.h"
#include "engine/reflection/TypeNode.h"
#include "game/dialogs/Notebook.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/logic/QuestLogicController.h"
#include "game/quest/InventoryPanel.h"
#include "game/part/MusicPlaylist.h"
#include "game/part/ObjectAnimations.h"
#include "game/part/ObjectPool.h"
#include "game/part/PartChapter.h"
#include "game/part/PartClocks.h"
#include "game/part/PartConnectors.h"
#include "game/part/PartDebugAids.h"
#include "game/part/PartDialogSteps.h"
#include "game/part/PartDialogHost.h"
#include "game/part/PartDialogs.h"
#include "game/part/PartFades.h"
#include "game/part/PartFrame.h"
#include "game/part/PartGuidance.h"
#include "game/part/PartHints.h"
#include "game/part/PartHud.h"
#include "game/part/PartInput.h"
#include "game/part/PartInteraction.h"
#include "game/part/PartLoader.h"
#include "game/part/PartMessages.h"
#include "game/part/PartNavigation.h"
#include "game/part/PartObjectHost.h"
#include "game/part/PartPending.h"
#include "game/part/PartPointer.h"
#include "game/part/PartProgress.h"
#include "game/part/PartRenderer.h"
#include "game/part/PartResources.h"
#include "game/part/PartSelection.h"
#include "game/part/PartSpaces.h"
#include "game/part/PartTransition.h"
#include "game/part/PartWindows.h"
#include "game/part/PartFrameSteps.h"
#include "game/part/PartHintButton.h"
#include "game/part/PartHudControls.h"
#include "game/part/PartHudLayout.h"
#include "game/part/PartChapterRecord.h"
#include "game/part/PartPuzzles.h"
#include "game/part/PartHiddenScenes.h"
#include "game/part/PartDebugChecks.h"
#include "game/part/QuestLogicHost.h"
#include "game/part/QuestObjectHost.h"
#include "game/part/QuestObjectFactory.h"
#include "game/part/PartApplication.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class CGameApplication;
class CLocaleManager;
class CTimer;
}  // namespace Engine
namespace Engine::Graphics {
class CGraphics;
class CSprFile;
class CTextureSet;
}  // namespace Engine::Graphics
namespace Engine::Sound {
class CSampleBankFile;
}
namespace LogicSDK {
class CLogicBlock;
class CLogicConnector;
}  // namespace LogicSDK
namespace PlaceSDK {
class CPlaceCustomProperties;
class CPlaceFile;
class CPlaceFileHolder;
class CPlaceObject;
class CPlaceObjectInstance;
}  // namespace PlaceSDK

class CQuestActionObjectController;
class CQuestHintList;
class CQuestLocationController;
class CQuestMenuDlg;
class CQuestMessageController;
class CQuestObject;
class CQuestProfile;
class CQuestSummatorController;
class CQuestTutorial;
class CLogicActivation;

// The member object that carries the current location number.
class CPartLocation {
public:
    // The number itself, where the application reads it for the chapter's save and writes the saved one back
    // before the chapter's state is restored.
    int32_t* GetValueSlot() { return &m_nLocation; }

private:
    int32_t m_nLocation = 0;
};

class CPartGame : public Engine::CGameState, public Engine::IPartGame, public Engine::CPanZoomListener {
    // The application's view of the game part is its second base in the class tree, at its offset in the layout.
    QV_CLASS_TYPE_NODE(CPartGame, Engine::CGameState, Engine::IPartGame)

public:
    // Every member starts as listed below; the file lists are made over the application's file managers (none
    // without a graphics driver), and with achievements on and a profile the mini-game win counter and the
    // hidden-object-without-hints counter start from the profile's carried values.
    CPartGame(Engine::CGameApplication* pApp, int32_t nChapterId);
    // Banks first; then the dialogs, the hidden-object logic, the pan/zoom view and every pooled object (each
    // destructor once); the other members in reverse order; the arena's blocks last.
    ~CPartGame() override;

    // --- The state ---
    // The screen was laid out again (the options' full-screen switch): the inventory, the heads-up display, the
    // transforms and the open dialogs follow it.
    void Refresh() override;
    // The per-tick animation pass.
    void Update(double fTime, double fElapsed) override { UpdateAnimations(fTime, fElapsed); }
    // The per-step game update, once per fixed step (phases A to G).
    void StepUpdate(double fTime, double fStep) override;
    void Load() override { LoadChapter(); }
    // Reads every file of the chapter and builds its objects (GetLoader()).
    void LoadChapter() { m_loader.LoadChapter(); }

    // --- Lifecycle ---
    // Steps 1 to 8 of the animation pass; steps 1 to 5 only once the first update made the game clock.
    void UpdateAnimations(double fTime, double fStep);
    // The current location's scenes advance on its own clock (with the host of a window, or during a change the
    // location being left); the places they set are then refreshed at those clocks.
    void PrepareLocationScenes(double fStep);
    // Shows control 1011 of the heads-up display unless the guide holds at most one entry or touch input is on.
    void UpdateGuideButton();
    // Lets the chapter's images of the loading place go and runs a loading step.
    void FinishLoadingScreen();
    // The application goes back to no chapter loading place.
    void ClearLoadingScreen();
    // Lets the images of the announcement sprite file go and runs a loading step.
    void ReleaseExtraImages(Engine::Graphics::CSprFile& file);

    // --- Pan and zoom listener ---
    // A tap, a touch down and a drag are the interaction's (GetInteraction()).
    void OnClick(const Engine::Geometry::CVector2& point) override { m_interaction.OnTap(point); }
    bool CanStartDrag(const Engine::Geometry::CVector2& point) override { return m_interaction.OnTouchDown(point); }
    void OnDragStart(const Engine::Geometry::CVector2& /*pressPoint*/,
                     const Engine::Geometry::CVector2& currentPoint) override
    {
        m_interaction.OnTouchUp(currentPoint);
    }

    // --- Small objects ---
    // The "click" effect at the mouse, in the absolute effect file.
    void ShowClickEffect();
    // The music playlist's section: "chapter%d" of the chapter's 1-based position in the chapter order, "chapter0"
    // for a chapter outside it.
    Engine::CString GetPlaylistSection() const;

    // --- What the application asks ---
    int32_t GetResult() const override { return m_progress.GetResult(); }
    void SetContinueFlags() override { m_progress.SetContinueFlags(); }
    int32_t* GetLocationValue() override { return m_pLocation ? m_pLocation->GetValueSlot() : nullptr; }
    Engine::CPanZoomView* GetPanZoomView() override { return m_windows.GetPanZoomView(); }
    double GetPlayTime() const override { return m_progress.GetPlayTime(); }
    bool IsSaveBlocked() const override { return m_progress.IsSaveBlocked(); }
    bool IsChapterRunning() const override { return m_progress.IsChapterRunning(); }
    bool GetDoNotSave(int32_t nIndex) const override { return m_progress.GetDoNotSave(nIndex); }
    void PrepareForSaving(bool bMiniGame) override;
    void FinishPendingStep() override {}
    // The record's and the mini-games' work (GetChapterRecord(), GetPuzzles()).
    void AfterStateLoad(bool bLoaded) override { m_record.AfterStateLoad(bLoaded); }
    void CompleteMiniGameBlock() override { m_puzzles.CompleteMiniGameBlock(); }
    void CancelMiniGameBlock() override { m_puzzles.CancelMiniGameBlock(); }
    void DrawOverlay(bool /*bFlag*/, Engine::CReferenced* /*pObject*/) override { m_renderer.DrawOverlay(); }
    int32_t GetChapterOrdinal() const override { return m_pEnvironment->FindChapterOrdinal(m_nChapterId); }
    void RecordMiniGameResult(bool bSkipped, double fSeconds, int32_t nValue) override
    {
        m_puzzles.RecordMiniGameResult(bSkipped, fSeconds, nValue);
    }
    void RestoreAfterMiniGame() override {}
    void SerializeState(CArchive& archive, uint32_t nVersion) override { m_record.SerializeState(archive, nVersion); }
    void UpdateBehindMiniGame(double fTime, double fStep) override;
    void PlayCurrentTrack() override;
    Engine::CRefPtr<Engine::CReferenced> GetCommonSprites() const override;
    Engine::CRefPtr<Engine::CReferenced> GetCommonPlace() const override;

    // --- Accessors (new counted references, or values) ---
    Engine::CRefPtr<CPuzzleDlg> GetGameDialog() const;
    // Control 1005 of the heads-up display; null without one.
    Engine::CRefPtr<Engine::Controls::CBaseControl> GetBookButton() const;
    CObjectPool& GetObjectPool() { return m_ObjectPool; }
    // The marks that guide the player (tutorial balloon, hint anchor, map click).
    CPartGuidance& GetGuidance() { return m_guidance; }
    const CPartGuidance& GetGuidance() const { return m_guidance; }
    // The game part as its chapter map and tutorial see it.
    IChapterDialogHost& GetDialogHost() { return m_dialogHost; }
    // The view, window and HUD transforms.
    CPartSpaces& GetSpaces() { return m_spaces; }
    const CPartSpaces& GetSpaces() const { return m_spaces; }
    // The real-time and the game clock of the tweens.
    CPartClocks& GetClocks() { return m_clocks; }
    const CPartClocks& GetClocks() const { return m_clocks; }
    // The cursor kind the step's objects ask for.
    CPartPointer& GetPointer() { return m_pointer; }
    const CPartPointer& GetPointer() const { return m_pointer; }
    // The chapter's files: holders, shared sprite files and places, effect files, sample banks.
    CPartResources& GetResources() { return m_resources; }
    const CPartResources& GetResources() const { return m_resources; }
    // The hint button's charge and presses, its glow, the hint markers' start and the hint state's freshness.
    CPartHints& GetHints() { return m_hints; }
    const CPartHints& GetHints() const { return m_hints; }
    // The object fades on the game clock.
    CObjectAnimations& GetObjectAnimations() { return m_objectAnimations; }
    const CObjectAnimations& GetObjectAnimations() const { return m_objectAnimations; }
    // The location change in progress: the locations left and faded from, its tweens and overlays, the cutscene
    // chain and its sound, the held entry and message, the back buttons, the files let go at its end.
    CPartTransition& GetTransition() { return m_transition; }
    const CPartTransition& GetTransition() const { return m_transition; }
    // The player's input: the step's pointer and flags, waiting taps and touches, the drag's fade, the misclicks and
    // the cursor freeze, the idle time, the find streak and the incorrect-use and incorrect-click texts.
    CPartInput& GetInput() { return m_input; }
    const CPartInput& GetInput() const { return m_input; }
    // The dialogs open over the chapter, the options' saved volumes, the notebook's wish and the balloons' marks.
    CPartDialogs& GetDialogs() { return m_dialogs; }
    const CPartDialogs& GetDialogs() const { return m_dialogs; }
    // The character dialog's message, its voice and lips, the characters on screen and the HUD's floating text.
    CPartMessages& GetMessages() { return m_messages; }
    const CPartMessages& GetMessages() const { return m_messages; }
    // How the chapter is being left, its flags, play time and counts, and where its end stands.
    CPartProgress& GetProgress() { return m_progress; }
    const CPartProgress& GetProgress() const { return m_progress; }
    // The HUD and its menu button, the achievements view, the HUD fader, the trophy room and its dialogs.
    CPartHud& GetHud() { return m_hud; }
    const CPartHud& GetHud() const { return m_hud; }
    // The debug view's switches.
    CPartDebugAids& GetDebugAids() { return m_debugAids; }
    const CPartDebugAids& GetDebugAids() const { return m_debugAids; }
    // The queued connectors, the pickup waiters, the queued object actions, the deferred summators and the marks
    // the connectors leave.
    CPartPending& GetPending() { return m_pending; }
    const CPartPending& GetPending() const { return m_pending; }
    // The inventory selection as the game part keeps it: the cursor item, the item scale, the combine requests.
    CPartSelection& GetSelection() { return m_selection; }
    const CPartSelection& GetSelection() const { return m_selection; }
    // The chapter's logic documents, locations, interactive objects and played scenes.
    CPartChapter& GetChapter() { return m_chapter; }
    const CPartChapter& GetChapter() const { return m_chapter; }
    // The frame's drawing.
    CPartRenderer& GetRenderer() { return m_renderer; }
    const CPartRenderer& GetRenderer() const { return m_renderer; }
    // The dialogs' building and steps.
    CPartDialogSteps& GetDialogSteps() { return m_dialogSteps; }
    const CPartDialogSteps& GetDialogSteps() const { return m_dialogSteps; }
    // The firing of connectors and action blocks, their scenes and fades, and the controllers' requests.
    CPartConnectors& GetConnectors() { return m_connectors; }
    const CPartConnectors& GetConnectors() const { return m_connectors; }
    // Moving between the locations and entering them.
    CPartNavigation& GetNavigation() { return m_navigation; }
    const CPartNavigation& GetNavigation() const { return m_navigation; }
    // What a press, a tap or a drag does.
    CPartInteraction& GetInteraction() { return m_interaction; }
    const CPartInteraction& GetInteraction() const { return m_interaction; }
    // Reading the chapter's files and building its objects.
    CPartLoader& GetLoader() { return m_loader; }
    const CPartLoader& GetLoader() const { return m_loader; }
    // The chapter's windows and services: inventory panel, notebook, tutorial, hint list, guide, map, scene player,
    // pan/zoom view.
    CPartWindows& GetWindows() { return m_windows; }
    const CPartWindows& GetWindows() const { return m_windows; }
    // The start, end, chapter-end and exit fades.
    CPartFades& GetFades() { return m_fades; }
    const CPartFades& GetFades() const { return m_fades; }
    // What the frames keep between steps.
    CPartFrame& GetFrame() { return m_frame; }
    const CPartFrame& GetFrame() const { return m_frame; }
    // The HUD's place on the screen: its matrix, the inventory's rectangles through it, the menu bar's layout and
    // caption.
    CPartHudLayout& GetHudLayout() { return m_hudLayout; }
    const CPartHudLayout& GetHudLayout() const { return m_hudLayout; }
    // What the HUD's controls do: the menu's commands, the coin board and the trophy room.
    CPartHudControls& GetHudControls() { return m_hudControls; }
    const CPartHudControls& GetHudControls() const { return m_hudControls; }
    // The hint button's charge, press, glow and overlay, and the debug auto-play's step.
    CPartHintButton& GetHintButton() { return m_hintButton; }
    const CPartHintButton& GetHintButton() const { return m_hintButton; }
    // The steps the frame update orders, the game part's own unless a test put its recording ones in their place
    // (null puts the game part's back).
    IPartFrameSteps& GetFrameSteps() { return *m_pFrameSteps; }
    void SetFrameSteps(IPartFrameSteps* pSteps) { m_pFrameSteps = pSteps != nullptr ? pSteps : &m_frameSteps; }
    // The chapter's record in the player's progress, its statistics and its end.
    CPartChapterRecord& GetChapterRecord() { return m_record; }
    const CPartChapterRecord& GetChapterRecord() const { return m_record; }
    // The ends of the puzzles and mini-games, the skip confirmation and the start at a marked block.
    CPartPuzzles& GetPuzzles() { return m_puzzles; }
    const CPartPuzzles& GetPuzzles() const { return m_puzzles; }
    // The hidden-object scenes' start and completion, and what belongs to a location.
    CPartHiddenScenes& GetHiddenScenes() { return m_hiddenScenes; }
    const CPartHiddenScenes& GetHiddenScenes() const { return m_hiddenScenes; }
    // The checks of the level data and the logic dump.
    CPartDebugChecks& GetDebugChecks() { return m_debugChecks; }
    const CPartDebugChecks& GetDebugChecks() const { return m_debugChecks; }
    // What the logic controllers and quest objects ask of the game part: its connectors, or the host a test set.
    IQuestLogicHost& GetLogicHost() { return m_pLogicHost != nullptr ? *m_pLogicHost : m_connectors; }
    void SetLogicHost(IQuestLogicHost* pHost) { m_pLogicHost = pHost; }
    // What the quest objects and the hint steps ask of the game part: its own answers, or the host a test set.
    IQuestObjectHost& GetObjectHost() { return m_pObjectHost != nullptr ? *m_pObjectHost : m_ownObjectHost; }
    void SetObjectHost(IQuestObjectHost* pHost) { m_pObjectHost = pHost; }
    // What makes the chapter's objects and location controllers of its logic: its loader, or the factory a test set.
    IQuestObjectFactory& GetObjectFactory() { return m_pObjectFactory != nullptr ? *m_pObjectFactory : m_loader; }
    void SetObjectFactory(IQuestObjectFactory* pFactory) { m_pObjectFactory = pFactory; }
    // What the game part reads of its application (cheats, achievements, locale, screen width, auto-play ...).
    IPartEnvironment& GetEnvironment() const { return *m_pEnvironment; }
    // What the location controllers ask of the game part: its navigation, or the host a test set.
    IQuestLocationHost& GetLocationHost() { return m_pLocationHost != nullptr ? *m_pLocationHost : m_navigation; }
    void SetLocationHost(IQuestLocationHost* pHost) { m_pLocationHost = pHost; }
    void SetEnvironment(IPartEnvironment* pEnvironment)
    {
        m_pEnvironment = pEnvironment ? pEnvironment : &m_application;
    }
    // The player confirmed leaving: the one-second exit fade starts on the interface clock (none before the clocks
    // run).
    void StartExitFade();

    // --- The chapter's logic ---
    CQuestControllerTable& GetControllerTable() { return m_controllerTable; }
    // The controller registered for the block; null when it has none.
    CQuestLogicController* FindControllerByBlock(const LogicSDK::CLogicBlock* pBlock);
    // The black end fade over "map_fade_time" on the real-time clock.
    void StartEndFade();
    // The location whose place file has the name, null when none.
    CQuestLocationController* FindLocationByPlaceFileName(const Engine::CString& name) const;

    // --- Hidden-object scenes (GetHiddenScenes()) ---
    // The profile earns the achievement and its notification waits to be shown.
    void UnlockAchievement(int32_t nId);

    // --- Connectors and action blocks ---
    // The firing of connectors and action blocks is GetConnectors()' work; what the controllers ask of the game part
    // goes through GetLogicHost().
    // The quest object of a place object, null when none.
    CQuestObject* FindQuestObject(const PlaceSDK::CPlaceObject* pObject);
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> GetCommonSampleBank();
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> GetChapterSampleBank();
    // Plays the effect from the current location's bank when it has it, else from the chapter's bank; logs and
    // throws "Sound FX not found : %s" when neither has it. The state's own bank is not searched.
    void PlaySoundFX(const char* pName);
    // Whether the pending sound of a cutscene chain can be heard: sound on, a driver, and an effect of some length
    // in the chapter's bank (a name the bank lacks throws "Can't find FX by id = '%s'").
    bool IsTransitionSoundPlayable();
    // The chain sound's length minus the time since it started (the delays of the chain so far), never below 0.
    double GetTransitionSoundRemainingTime();
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> GetPlaceFileManager();
    Engine::CRefPtr<CQuestTutorial> GetTutorial();

    const Engine::CRefPtr<CMusicPlaylist>& GetMusicPlaylist() const { return m_pPlaylist; }
    void SetMusicPlaylist(const Engine::CRefPtr<CMusicPlaylist>& pPlaylist) { m_pPlaylist = pPlaylist; }
    int32_t GetChapterId() const { return m_nChapterId; }
    Engine::CGameApplication* GetGameApplication() const { return m_pGameApp; }

    // The application's loading step (GetEnvironment()), which the loads of the chapter, of a location and of the
    // books run between their parts.
    void RunLoadingStep(bool bProgress, bool bTickControls, int32_t nFrames, double fMinTime);

    // --- Hints: the list the hint search fills, the hint button's step and charge, the debug auto-play, and what
    // the search reads of the game part ---
    // The chapter's hint list, made on first use.
    CQuestHintList& GetHintList();
    CQuestLocationController* GetCurrentLocation() const { return m_chapter.GetCurrentLocation(); }
    Engine::CRefPtr<CInventoryPanel> GetInventory() const { return m_windows.GetInventory(); }
    Engine::CRefPtr<CNotebook> GetNotebook() const { return m_windows.GetNotebook(); }
    // What the quest objects and the hint steps ask of the game part (GetObjectHost() reaches them, or the host a
    // test set): the notebook opens on its current tab (while the game part is busy only once it is free); the
    // "HINT_COINS" balloon, once per profile; a part put into its place leaves the inventory and counts as done; the
    // reaction when there is nothing left to do.
    void OpenNotebook();
    void ShowHintCoinsTip();
    void OnHiddenPartPut(CQuestObject* pObject, bool bPut, double fTime, double fStep);
    void ShowNothingToDo();
    // Something of the game part plays that the player waits for, or work is pending.
    bool IsBusy() const { return m_interaction.IsBusyWith(false); }
    bool HasPendingWork() const { return m_pending.HasPendingWork(); }

    // --- What the inventory panel's selection asks of the game part ---
    // A combine from the panel closes the combine views.
    void CloseCombineViews();
    // --- end of what the inventory panel's selection asks ---
    // --- end of hints ---

    // --- Location spaces, location entry and pending work ---
    // Moving between locations and entering them is the navigation's (GetNavigation()).
    using SLocationChange = CPartNavigation::SLocationChange;
    static constexpr int32_t kMaxPendingRounds = 10000;
    // The back buffer's size; 0 x 0 without graphics.
    void GetBackBufferSize(int32_t& nWidth, int32_t& nHeight) const;

    // The window's back button is only clicked, never used: a hint on it keeps the charge, and automatic play
    // presses the HUD's back command instead.
    bool IsMerelyClickable(const CQuestObject* pObject) const
    {
        return pObject != nullptr && pObject == m_transition.GetBackButton();
    }

    // Plays a sound of the state's interface bank ("game"); nothing without it.
    void PlayInterfaceSound(const char* pName);
    // The application's timer; null without an application.
    Engine::CTimer* GetAppTimer() const;
    // A number of "xml/game.xml", read at the moment of use; throws "Can't find setting named '%s'" without it.
    double GetSetting(const char* pName) const;
    // Picks the object of the current location that shows the periodic hint sparkle: at random, or in touch input
    // each candidate in turn. Nothing in a hidden-object scene or a window.
    void ChooseSparkleObject();
    // Every queued object action runs once, first queued first; the queue empties.
    void FlushQueuedActions(double fNow, double fStep);
    // Marks the sprite files of the places in use (the current location's, its background's and its windows') so
    // that the application's resource freeing keeps them.
    void FlagPlacesInUse() override;
    // --- end of location spaces ---

    // --- Dialogs, character dialogs and messages, balloons, books and combine ---
    // The dialogs' building and steps are the dialog steps' (GetDialogSteps()); the frame update orders its steps
    // through GetFrameSteps().
    Engine::CRefPtr<CPuzzleDlg> CreateSkipConfirmDialog() { return m_dialogSteps.CreateSkipConfirmDialog(); }
    bool IsTransitionRunning() const { return m_transition.IsRunning(); }
    // The screen size (0 x 0 without graphics).
    int32_t GetScreenHeight() const;
    // --- end of dialogs ---
    // --- Puzzles and mini-games, statistics, the chapter record and the chapter end ---
    // Their work is GetPuzzles()' and GetChapterRecord()'.
    // Sets the chapter-done flag and unlocks the chapter's achievements.
    void SetChapterDone(bool bDone);
    // The profile of the application, null without one.
    CQuestProfile* GetProfile() const;
    // --- end of puzzles and mini-games ---
    // --- Frame rendering and the HUD ---
    // One frame, drawn by the renderer.
    void Render() override { m_renderer.Render(); }
    // Sets the 2D transform on the graphics and the same view on the particle systems.
    void ApplyTransform(const Engine::Geometry::CMatrix23& transform);
    // The graphics driver as the game part draws with it; null without one.
    Engine::Graphics::CGraphics* GetDrawGraphics() const;
    // The control drawn alone through the desktop (skipped when missing or not alive).
    void DrawControl(Engine::Controls::CBaseControl* pControl);
    // Touch input on a device of profile 1 or 2.
    bool IsSmallLayout() const;
    // --- end of frame rendering ---

    // --- The HUD: its layout and caption (GetHudLayout()), its controls' commands, the coins and the trophy room
    // (GetHudControls()), the hint button (GetHintButton()) ---
    // The small queries the HUD's work and many layers ask.
    // The active profile's coins; 0 without a profile.
    int32_t GetCoinCount() const;
    // The rounded mouse position of the application's input.
    void GetMousePosition(int32_t& x, int32_t& y) const;
    // The expert mode of the active profile.
    bool IsExpertMode() const;
    // The HUD is up: no flagged scene plays and the inventory is not hidden after a scene.
    bool IsHudShown() const;
    // The location transition is under way.
    bool IsTransitionLive() const;
    // A game setting by name; throws "Can't find setting named '%s'" when missing.
    int32_t GetSettingInt(const char* pName) const;
    // --- end of the HUD ---

    // --- Debug aids: the checks and the logic dump (GetDebugChecks()); the overlay's lines are the renderer's ---

    // --- Frame update, click routing, use and pickup, misclicks and touch input ---
    // What a press, a tap or a drag does is the interaction's (GetInteraction()); the small queries below are asked
    // by many layers and stay here.
    // The cursor id of the pointer kind of this step.
    int32_t GetCursorKind() const;
    // The player's input goes nowhere now.
    bool IsInputBlocked() const;
    // Puts the system mouse at the screen point.
    void MoveMouseTo(int32_t x, int32_t y);
    // The application's input: a key or button went down this step, is down, and the last step of a frame.
    bool KeyWentDown(int32_t nScanCode) const;
    bool IsLastStep() const;
    bool IsTouchInput() const;

    // Blocks (or unblocks) the control's input; nothing without a control.
    static void SetInputBlocked(Engine::Controls::CBaseControl* pControl, bool bBlocked = true)
    {
        SetStyleBits(pControl, Engine::Controls::STYLE_INPUT_BLOCKED, bBlocked);
    }
    // A counted object is live: set, with a count above 0.
    static bool IsLive(const Engine::CReferenced* pObject) { return pObject != nullptr && pObject->GetRefCount() > 0; }
    // --- end of frame update ---

    // --- Quest widget objects: the paint and erasing canvases ---
    // The set the canvases make their textures in; given back with the game part. Null without graphics.
    Engine::Graphics::CTextureSet* GetTextureSet();
    // Keeps the 2D transforms (view, window, location and zoomed background) aside and puts them back, around a
    // look at the transform another location is drawn with.
    void SaveTransforms();
    void RestoreTransforms();
    struct SCanvasTextures;
    // --- end of quest widget objects ---

private:
    // Destroys a dialog (taken off the desktop) and releases it.
    template <class T>
    static void DestroyDialog(Engine::CRefPtr<T>& pDialog);

    // The arena comes first among the members, so that its blocks are freed last; the windows, the fades and the
    // frame's marks come before the chapter's state and are released after it.
    CObjectPool m_ObjectPool;
    CPartClocks m_clocks;
    CPartResources m_resources;
    CPartWindows m_windows;
    CPartFrame m_frame;
    CPartFades m_fades;
    std::shared_ptr<SCanvasTextures> m_pCanvasTextures;
    Engine::CGameApplication* m_pGameApp;
    int32_t m_nChapterId;
    std::unique_ptr<CPartLocation> m_pLocation;
    Engine::CRefPtr<CMusicPlaylist> m_pPlaylist;
    CQuestControllerTable m_controllerTable{m_ObjectPool};
    CPartGuidance m_guidance;
    CPartDialogHost m_dialogHost{*this};
    CPartSpaces m_spaces;
    CPartPointer m_pointer;
    CObjectAnimations m_objectAnimations;
    CPartHints m_hints;
    CPartTransition m_transition;
    CPartInput m_input;
    CPartDialogs m_dialogs;
    CPartMessages m_messages;
    CPartProgress m_progress;
    CPartHud m_hud;
    CPartDebugAids m_debugAids;
    CPartPending m_pending;
    CPartSelection m_selection;
    CPartChapter m_chapter;
    CPartRenderer m_renderer{*this};
    CPartDialogSteps m_dialogSteps{*this};
    CPartConnectors m_connectors{*this};
    CPartNavigation m_navigation{*this};
    CPartInteraction m_interaction{*this};
    CPartLoader m_loader{*this};
    CPartHudLayout m_hudLayout{*this};
    CPartHudControls m_hudControls{*this};
    CPartHintButton m_hintButton{*this};
    CPartFrameSteps m_frameSteps{*this};
    IPartFrameSteps* m_pFrameSteps = &m_frameSteps;
    CPartChapterRecord m_record{*this};
    CPartPuzzles m_puzzles{*this};
    CPartHiddenScenes m_hiddenScenes{*this};
    CPartDebugChecks m_debugChecks{*this};
    IQuestLogicHost* m_pLogicHost = nullptr;
    // The game part's own answers to its quest objects.
    CPartObjectHost m_ownObjectHost{*this};
    IQuestObjectHost* m_pObjectHost = nullptr;
    IQuestObjectFactory* m_pObjectFactory = nullptr;
    CPartApplication m_application{m_pGameApp};
    IPartEnvironment* m_pEnvironment = &m_application;
    IQuestLocationHost* m_pLocationHost = nullptr;
};

// The pan/zoom view's matrix (screen = content x scale + offset); the identity when the game part has no view.
Engine::Geometry::CMatrix23 GetViewMatrix(const CPartGame& partGame);
// The content rectangle the view shows on its viewport; all zero without a view.
Engine::Geometry::CRect GetViewVisibleRect(const Engine::CPanZoomView* pView);
