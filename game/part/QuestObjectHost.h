#pragma once
// What the quest objects and the hint steps ask of the game part beyond the logic: the notebook opening, the
// hint-coins tip, a part put into its place, the nothing-to-do reaction, where a hint's tail starts, the hint list's
// step (its freshness and the automatic hint), and what the hint search reads of the chapter (the current location,
// the quest objects, the logic document, the inventory panel, the combine hints' switch, which objects are only
// clicked and which actions a location offers). The game part answers them itself unless a test set another host
// through CPartGame::SetObjectHost; QuestObjectHostOf() gives the host its callers go through. Beside them, what the
// quest objects read and set off in the game part: its application, the open puzzle's events, the cursor, the
// location change under way, the notebook and the heads-up display, the screen's and the inventory's effects, a
// collected crystal.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine {
class CGameApplication;
class CGlimEmitterInstance;
}  // namespace Engine

namespace LogicSDK {
class CLogicDocument;
}

class CInventoryPanel;
class CNotebook;
class CQuestMenuDlg;
class CPartGame;
class CQuestActionController;
class CQuestActionObjectController;
class CQuestLocationController;
class CQuestObject;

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
    // The named effect of the screen's own effect file, or of the inventory's; null when the file lacks it.
    virtual Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateScreenEmitter(const Engine::CString& name) = 0;
    virtual Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateInventoryEffect(const Engine::CString& name) = 0;
    // A crystal went into the player's hands.
    virtual void OnCrystalCollected() = 0;
};

// The object host of the game part: its own answers, or the host a test set.
IQuestObjectHost& QuestObjectHostOf(CPartGame& part);
