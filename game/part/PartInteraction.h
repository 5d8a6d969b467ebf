#pragma once
// The player's interaction with the chapter: what a press, a tap or a drag does. The frame's routing of the pointer
// to the open puzzle, the quest objects, the exit area and the inventory; the use of the selected item on an object
// and the texts of an incorrect use; misclicks and the cursor's crash; the touch input's taps, drags, edge scrolling
// and view focus; the HUD buttons' state of the step; the automatic save. It works on the game part it belongs to.

#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <vector>

namespace LogicSDK {
class CLogicBlock;
class CLogicConnector;
}  // namespace LogicSDK

class CPartGame;
class CQuestLocationController;
class CQuestObject;

class CPartInteraction {
public:
    explicit CPartInteraction(CPartGame& game) : m_game(game) {}
    CPartInteraction(const CPartInteraction&) = delete;
    CPartInteraction& operator=(const CPartInteraction&) = delete;

    // --- The frame's routing ---
    // The current location's step: its open puzzle takes the pointer (location space) and the press, and a puzzle
    // that used the press clears it; whether a hint marker shows, with the "hint_%i" entries its markers play.
    bool UpdateHoPanel(const Engine::Geometry::CVector2& pointer, bool& bPress, double fGameTime, double fGameStep,
                       std::vector<int32_t>& entries);
    // The location's window transform follows a running transition (or, in touch input, the current location).
    void UpdateWindowTransform();
    // The leave result follows an expired chapter-end fade (1) or exit fade (2, tested second).
    void CheckEndTweens();
    // Saves unless something plays or waits, or the locations do not allow it.
    void CheckAutoSave();
    // Play mode's interaction of the step: which object a press uses, empty space, the exit area, the inventory.
    void RouteClicks(double fNow, double fStep);
    // The hit tests and updates of the quest objects; the object whose block bears the name (when given) points the
    // tutorial's balloon.
    void UpdateQuestObjects(const Engine::CString* pBalloonTarget = nullptr);
    void UpdateQuestObjectsPassive();
    // The tutorial balloon points at the object's centre (or first setting point) on the screen.
    void PointTutorialBalloonAt(const CQuestObject& object);
    // The inventory's share of the step's input; in a picture-list scene the panel only steps and the cheat keys
    // find the scene's items.
    void UpdateInventoryInput(bool bPictureList, bool& bPress, bool& bRightPress, bool bCheatA, bool bCheatZ,
                              bool bRelease, bool bInputAllowed, double fGameTime, double fGameStep,
                              const Engine::Geometry::CVector2& pointer);
    // In a hidden-object scene the rectangle is the way out: the back cursor, and a click there leaves the scene.
    void HandleExitArea(const Engine::Geometry::CRect& rect, float x, float y, bool& bClick, double fGameTime,
                        double fGameStep);
    bool IsPointInExitArea(const Engine::Geometry::CRect& rect, float x, float y) const;
    bool IsObjectClickable(const CQuestObject* pObject, const CQuestLocationController* pLocation) const;
    // The location's puzzle or the inventory's selection claims presses for itself.
    bool IsClickEffectAllowed() const;
    // Automatic play through puzzles goes on into a location whose open puzzle keeps the item panel for its parts.
    static bool PlaysThroughPuzzle(const CQuestLocationController* pLocation);

    // --- Use and pickup ---
    // The click on a quest object: a use of the selected item on it, a plain click, or an incorrect use or click.
    void ApplySelectedObject(CQuestObject* pTarget, double fNow, double fDt);
    // Whether a click on the object would do something.
    bool CanInteractWith(const CQuestObject* pObject) const;
    // The action block through which the item's block reaches the target's block; null when none.
    static LogicSDK::CLogicBlock* FindUseActionBlock(const CQuestObject& item, const CQuestObject& target,
                                                     bool bMarkFired);
    // The input connector of the target's block whose source block has no inputs; null when none.
    static LogicSDK::CLogicConnector* FindClickConnector(const CQuestObject& target);
    // A random numbered locale text of the format ("%i" from 1 up), never the previous number twice in a row when
    // there is a choice; empty when the locale has none.
    Engine::CString PickRandomMessage(const char* pFormat, int32_t& nPrevious);
    // The same for the incorrect-use and the incorrect-click texts, whose previous numbers the input keeps.
    Engine::CString PickIncorrectUseMessage();
    Engine::CString PickIncorrectClickMessage();
    // Something waits for the player (a dialog, a balloon, the darkening behind a character); the flag changes
    // nothing.
    bool IsBusyWith(bool bFlag) const;
    // The value goes to the puzzle open in the current location; its answer, or false without one.
    bool NotifyActiveLogicObject(intptr_t nValue);
    void NotifyTutorialApply(CQuestObject* pItem, CQuestObject* pTarget);
    // A coin was collected: the totals grow, and the chapter's last one completes a set.
    void OnCrystalCollected();
    bool IsHudMessageShown() const;
    // Saves the player's progress outside the game clock; the microseconds the save took.
    int64_t SaveProgress();

    // --- Misclicks: counting, the cursor freeze and its crash animation ---
    void UpdateMisclicks(bool bOverHud, bool bPress, CQuestObject* pUsed, double fStep);
    void AnimateCursorCrash(double fStep);

    // --- Touch input ---
    // With touch input: a tap waits for the next animation pass at the point.
    void OnTap(const Engine::Geometry::CVector2& point);
    // The finger went down (true: the press may pan) and left the threshold.
    bool OnTouchDown(const Engine::Geometry::CVector2& point);
    void OnTouchUp(const Engine::Geometry::CVector2& point);
    bool IsPointInInventoryArea(const Engine::Geometry::CVector2& point) const;
    Engine::Geometry::CRect GetTouchSquare(const Engine::Geometry::CVector2& point) const;
    void ClearTouchHover();
    void UpdateEdgeScroll(const Engine::Geometry::CVector2& point, double fGameStep);
    void UpdateTutorialGestures();
    // The view goes back to the whole screen.
    void ResetView(bool bAnimated);
    // Touch input outside a window location: the visible view rectangle and, in screen space, its inset by 5 %;
    // false when the view does not follow the player.
    bool GetFocusRect(Engine::Geometry::CRect& visible, Engine::Geometry::CRect& inner) const;
    void FocusViewIfOutside(const Engine::Geometry::CVector2& point);
    void FocusViewOnObject(const Engine::Geometry::CVector2& point);
    void ZoomViewTo(const Engine::Geometry::CVector2& point);
    // The dragged item drops on release, is cancelled over the HUD or UI, and acts while dragged.
    void UpdateTouchDrag(bool bLastStep);

    // --- The HUD buttons ---
    // The pointer (HUD space) over the hint button, the menu button, the shown guide button, or the back or combine
    // button under the desktop's hover.
    bool IsOverHudButtons(const Engine::Geometry::CVector2& hud) const;
    // The step's blocking and visibility of the HUD buttons, the hint back text, the coin button and the page arrows;
    // the back button waits for the message fade to be whole.
    void UpdateHudButtons(bool bMayOpen, float fMessageFade);

private:
    // An object's own step and release, and the custom drawing it asks for while it stands in the current location or
    // in the one a transition leaves.
    void StepQuestObject(CQuestObject& object, bool bCurrent);

    CPartGame& m_game;
};
