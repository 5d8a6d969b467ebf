#pragma once
// Moving between the chapter's locations and entering them: the location change and its end, the way back out of a
// window or a hidden-object scene, the map command's settle, the start of the chapter, the place-to-screen fits of
// the location, its ambient music, the entry actions and the effect emitters its objects make, and the low-memory
// residency of the locations' sprite files. It works on the game part it belongs to.

#include "engine/core/Matrix23.h"
#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"
#include "game/part/QuestLocationHost.h"

#include <cstdint>
#include <vector>

namespace Engine {
class CGlimEmitterInstance;
}
namespace Engine::Graphics {
class CSprFile;
class CSprFileHolder;
}  // namespace Engine::Graphics
namespace LogicSDK {
class CLogicBlock;
}
namespace PlaceSDK {
class CPlaceFile;
}

class CPartGame;
class CQuestLocationController;

class CPartNavigation final : public IQuestLocationHost {
public:
    explicit CPartNavigation(CPartGame& game) : m_game(game) {}
    CPartNavigation(const CPartNavigation&) = delete;
    CPartNavigation& operator=(const CPartNavigation&) = delete;

    // --- The location's place-to-screen fits ---
    // The place-to-screen fits of the location: the view matrix (and its inverse, the window matrix), the view
    // offset and scale, and in touch input the fit before the pan/zoom view. Throws when the place lacks "bg" or
    // "workspace" (or "rect" for the window fits) or when "workspace" has no area.
    // The location's window is fitted like a mini-game ("TransformLikeMiniGame", or "TransformLikeMiniGameUpper"
    // present).
    static bool IsShownLikeMiniGame(const CQuestLocationController& location);
    void ComputeWindowTransforms(CQuestLocationController* pLocation, bool bZoom, float fFactor, bool bOvershoot,
                                 float fProgress);
    // Leaves a window location through the back action when the player clicks outside the window; without a click
    // the back button shows its hover cursor.
    void HandleEmptySpace(bool bClicked, CQuestLocationController* pLocation, bool bOverUi, bool bOverHud,
                          const Engine::Geometry::CVector2& locationPoint, const Engine::Geometry::CRect& blockingRect,
                          const Engine::Geometry::CVector2& screenPoint, bool& bPress, bool& bAct,
                          const Engine::Geometry::CMatrix23& viewMatrix, double fGameTime, double fGameStep);
    // One is the other's parent.
    static bool AreLocationsRelated(const CQuestLocationController* pA, const CQuestLocationController* pB);
    // Appends the location and the cutscene locations its connectors move to, first found first; a location already
    // in the chain ends it, so that a cycle of cutscenes is collected once.
    void CollectCutsceneChain(CQuestLocationController* pLocation);
    // Ambient music of the location's "AmbientSound"; none silences the ambient channel.
    void PlayAmbient(CQuestLocationController* pLocation);
    // In touch input: the view shows the rectangle, within the back buffer.
    void FitViewToRect(const Engine::Geometry::CRect& rect, bool bAnimate = true);
    // Running emitters of the five effect files, started on the real-time clock; never null: a name the file lacks
    // (an empty one too), or a file not loaded, throws "Unable to find Glim emitter '%s'".
    Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateChapterObjectEmitter(const Engine::CString& name);
    Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateCommonObjectEmitter(const Engine::CString& name);
    Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateEmitter(const Engine::CString& name);
    Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateAbsEmitter(const Engine::CString& name);
    Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateInventoryEmitter(const Engine::CString& name);
    // Every emitter of the in-game-created effect file stops emitting.
    void ResetCreatedEmitters();

    // --- The way back, the map command and the pending work ---
    // Records the exit button of a window location; throws when a window location's logic has none (not looked
    // for on small touch devices).
    void FindBackButton(PlaceSDK::CPlaceFile* pPlace, CQuestLocationController* pLocation);
    // The back action: the window's exit button is clicked when no result, fading or character dialog is in the
    // way (in exit mode; only the result dialog otherwise); without one, touch input goes to the window's parent.
    // (The frame update calls it through its steps, GetFrameSteps().)
    void GoBack(bool bExitMode, double fGameTime, double fGameStep);
    // Whether work waits: queued connectors (not while bHold), pickup waiters, object animations.
    bool IsAnythingPending(bool bHold) const;
    // Every location's scenes run to their end and leave.
    void FinishAllLocationScenes();
    // The map command: settles the pending work and opens nothing; a due location-complete dialog only comes at
    // once.
    void GoToChapterMap(double fGameTime, double fGameStep);
    // Leaves the current hidden-object scene through its exit connectors; the last one wins. An exit whose action
    // leads to no object with a location is passed over. (The frame update calls it through its steps.)
    void LeaveHiddenObjectScene(double fGameTime, double fGameStep);
    // Ends the location change once its transition ran out (or at once when forced).
    void FinishLocationChange(bool bTransition, double fGameTime, double fGameStep);
    // Drops what the player was doing: the message, the location's hints, the selection (the idle flag asks for
    // nothing more: no idle time is kept); whether it could (a location change goes ahead only after a cancel that
    // succeeded).
    bool CancelInteraction(bool bClearMessage, bool bClearHints, bool bDropSelection, bool bResetIdle) override;
    // Whether the map button may act now.
    bool CanOpenMap() const;
    // Brings the chapter to rest before its state is stored: the interaction is dropped (the selection kept), the
    // object animations and scenes run out, the queued connectors fire and the pending work settles.
    void SettleForSave(bool bMiniGameWasRunning);

    // --- The location change ---
    // The options of one location change.
    using SLocationChange = ::SLocationChange;
    // Makes the location current: schedules the transition, swaps the locations, loads the location's bank and
    // ambient sound, runs or defers its entry actions, follows cutscene chains and plays the change's sound. A call
    // during a transition, or for the current location, only sets the location-entered flag. The time it takes is
    // not counted by the game clock.
    void ChangeLocation(CQuestLocationController* pTarget, const SLocationChange& options) override;
    // Actions held while the pending-actions mark is set; running them settles the pending work and answers false
    // while a dialog (the character's or the hidden-object result) stays open.
    bool RunPendingActions(double fTime1, double fTime2) override;
    // Takes the mark the connectors leave for held actions.
    bool TakePendingActionsMark() override;
    // Before a change the logic asks for: drops the interaction (the selection too, unless the move keeps it), lands
    // flights and ends the presses on the HUD and the inventory; true when no notebook, guide or message dialog is
    // in the way.
    bool PrepareLocationChange(bool bKeepSelection, double fNow, double fStep) override;
    // The pointer asks for the inventory panel: it lies over the panel's rectangle while the panel is up.
    bool IsInventoryRequested(float fPanelVisibility) const override;
    // Into the chapter's played scenes.
    void RecordPlayedScene(const Engine::CString& key, bool bForward, const Engine::CString& interval) override;
    // Fires every output connector of the block, list by list, as an action.
    void RunLocationEntryActions(LogicSDK::CLogicBlock* pBlock, double fNow, double fStep, int32_t nDirection = -1);
    // Every object of the location that needs it prepares for it.
    void PrepareLocationObjects(CQuestLocationController* pLocation);

    // --- Low-memory residency of the locations' sprite files ---
    // The sprite files the places of the location and of its sub-locations hold (its resource list).
    std::vector<Engine::Graphics::CSprFile*> GetResourceFiles(const CQuestLocationController* pLocation) const;
    // The file's images are given up now, unless it is one of the files kept for the whole chapter.
    void ReleaseResourceFile(Engine::Graphics::CSprFile& file);
    // Every file of another holder (a mini-game's places) gives up its images, except the chapter's own sprite
    // files and the files kept for the whole chapter: the part draws them again as soon as the other screen is gone.
    void ReleaseFilesExceptTheChapters(Engine::Graphics::CSprFileHolder& holder);
    // --- end of low-memory residency ---

    // --- The start of the chapter and the location's state ---
    // Finishes the start of the chapter once it is loaded and (when restored) its state read: a fresh start enters
    // the second location at once; a restored one keeps its location, refreshes the hidden-object lists and hides
    // the objects marked "hide_after_load". The music starts off a cutscene item unless the chapter starts in a
    // cutscene. The time it takes is not counted. A fresh start of fewer than two locations throws.
    void StartChapter(bool bRestored);
    void RefreshHiddenObjectLists();
    // The location's block has "Cutscene" set.
    static bool IsCutsceneLocation(const CQuestLocationController* pLocation);
    // The scale about the centre that the background of a window location takes while the window fades: from 1
    // with the change's progress by up to "window_location_bacground_max_zoom" (easing out with the flag).
    Engine::Geometry::CMatrix23 GetWindowZoomMatrix(float fCenterX, float fCenterY, bool bEaseOut) const;
    // Fits the trophy room place to the screen: uniform when the place is at least as wide as the screen's aspect,
    // stretched otherwise. Throws when the place has no area.
    void ComputeTrophyRoomMatrix();
    // Lands every object still flying to the inventory or to its slot.
    void FinishFlights(double fNow, double fStep);
    // Some object still flies, or has landed and waits to be reported.
    bool IsFlightPending() const;
    // The map command's settle: the interaction ends (the selection stays) and flights land.
    void EnterMapMode(double fGameTime, double fGameStep);
    // The location-complete dialog is due after its pause; the location's map entry is complete.
    void OnLocationComplete(CQuestLocationController* pLocation);
    // The open puzzle of every location that is done completes its block.
    void CompleteDonePuzzles(double fNow, double fStep);
    // While the inventory shows the current hidden-object scene's list, its classic hidden objects that fly to the
    // inventory or were taken count as found.
    void MarkCollectedHoObjects();
    // Touch input after a change: a window shows its rectangle (or the whole screen when it is shown like a
    // mini-game); a location goes back to the whole screen.
    void FitTouchViewAfterChange(CQuestLocationController* pTarget, bool bZoomEffect, bool bTweens, bool bViewRestored);

private:
    CPartGame& m_game;
};
