#pragma once
// The hint button's work: its recharge over the game clock, the press that shows one hint of what can be done next,
// the debug auto-play's step and the put of an object a target hint names, the periodic glow that lights an object
// of the location, the hint overlay of the common place, and where the hint visuals fly from. It works on the game
// part it belongs to.

#include "engine/core/Referenced.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <vector>

namespace Engine::Controls {
class CBaseControl;
}

class CPartGame;
class CQuestLocationController;
class CQuestObject;

class CPartHintButton {
public:
    explicit CPartHintButton(CPartGame& game) : m_game(game) {}
    CPartHintButton(const CPartHintButton&) = delete;
    CPartHintButton& operator=(const CPartHintButton&) = delete;

    // Control 1004 of the heads-up display; null without one.
    Engine::CRefPtr<Engine::Controls::CBaseControl> GetControl() const;
    // Where the hint visuals fly from and to: out := the hint button's centre on the screen ((0, 0) without a HUD),
    // mapped to place coordinates by the window matrix unless bScreenSpace. With a reference object and either out
    // point given, the inventory's screen point of the object goes to pOut2 as it is and to pOut1 mapped the same way.
    void GetHudControlPosition(Engine::Geometry::CVector2& out, const CQuestObject* pReference,
                               Engine::Geometry::CVector2* pOut1, Engine::Geometry::CVector2* pOut2,
                               bool bScreenSpace) const;

    // --- Charge, glow and overlay ---
    void UpdateHintCharge(double fGameTime, double fGameStep);
    void UpdateHintGlow(bool bClockRuns, double fStep);
    void UpdateHintOverlay(bool bShown, const std::vector<int32_t>& ids, double fGameTime, double fGameStep);
    // The common place's "hint" layer hidden (the overlay's hidden state).
    void HideHintOverlay();
    // The location's shown hints go, with their markers and the effects they left fading (nothing for null).
    void ReleaseObjectEffects(CQuestLocationController* pLocation);

    // --- The press, the debug auto-play and the hinted put ---
    // The hint button's step: shows one hint of what can be done next and writes its survey line.
    void OnHintPressed();
    // The debug auto-play step (only while the application's auto-play is on): what to click next, a point or an
    // object at its screen position; bFound tells whether there is a target.
    void UpdateAutoPlay(Engine::Geometry::CVector2& point, CQuestObject*& pObject, bool& bFound);
    // The hint list's step when an automatic hint is due: without the debug auto-play the button is pressed; with it
    // the pending work ends and the object the auto-play picks is clicked with the pointer moved onto it, or, with
    // nothing to click and bMayOpenMap, the chapter map opens.
    void PlayAutoHint(bool bMayOpenMap, double fGameTime, double fGameStep);
    // The hint visuals shown next start at the button (its centre in place coordinates).
    void StartHintsAtButton();
    // Puts, for the player, an object that waits to be put into the puzzle (a target hint's datum): a coin's
    // handling and tip, the part-put handling, and a classic hidden-object item's finding.
    void CompleteHintedPut(CQuestObject* pObject);
    // How often the hint button was pressed in the chapter (the statistics' two counters, saved with the chapter).
    int32_t GetHintsPressed() const;

private:
    CPartGame& m_game;
};
