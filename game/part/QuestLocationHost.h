#pragma once
// What a location controller asks of the game part when the logic moves the player to it: drop what the player was
// doing, run the actions held under the pending mark, get ready for the change and change to the location; and, each
// step, whether the pointer asks for the inventory panel; and the record of the scenes it plays. The game part's navigation (CPartNavigation) does the work;
// CPartGame::GetLocationHost() gives the host its callers go through.

#include "engine/core/String.h"
#include "engine/core/Vector.h"

#include <cstdint>

class CPartGame;
class CQuestLocationController;

// The options of one location change.
struct SLocationChange {
    // No transition tweens (unless bHudOverlay).
    bool bInstant = false;
    // The location being left zooms toward the zoom offset while it fades.
    bool bZoom = false;
    // The transition's black overlays draw after the HUD; forces a transition even when instant.
    bool bHudOverlay = false;
    bool bBlackOverlay = false;
    // A black overlay fades out when the transition ends.
    bool bEndFade = false;
    double fNow = 0.0;
    double fStep = 0.0;
    Engine::Geometry::CVector2 zoomOffset;
    // --- What a location's move-here activation asks of the change ---
    int32_t nConnectorFlags = 0;
    bool bFadeOut = false;
    bool bFadeIn = false;
    // --- end of the move-here activation ---
};

class IQuestLocationHost {
public:
    virtual ~IQuestLocationHost() = default;

    // Drops what the player was doing; whether it could.
    virtual bool CancelInteraction(bool bClearMessage, bool bClearHints, bool bDropSelection, bool bResetIdle) = 0;
    // Whether the connectors left the pending-actions mark; the mark is cleared.
    virtual bool TakePendingActionsMark() = 0;
    // Runs the actions held while the pending-actions mark is set; false while a dialog stays open.
    virtual bool RunPendingActions(double fTime1, double fTime2) = 0;
    // Lands the flights and drops the held message, the hints' effects, the selection (unless the move keeps it),
    // the menus' results and the presses on the HUD and the inventory before a change; false while the books or a
    // character dialog stay on screen, which keeps the player where he is.
    virtual bool PrepareLocationChange(bool bKeepSelection, double fNow, double fStep) = 0;
    // Makes the location current.
    virtual void ChangeLocation(CQuestLocationController* pTarget, const SLocationChange& options) = 0;
    // The pointer asks for the inventory panel.
    virtual bool IsInventoryRequested(float fPanelVisibility) const = 0;
    // A scene the location played goes into the chapter's record (its key, direction and interval), so that a
    // restored chapter plays it to its end again.
    virtual void RecordPlayedScene(const Engine::CString& key, bool bForward, const Engine::CString& interval) = 0;
};

// The location host of the game part: its navigation, or the host a test set.
IQuestLocationHost& QuestLocationHostOf(CPartGame& part);
