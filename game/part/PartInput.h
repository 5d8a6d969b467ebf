#pragma once
// The player's input in a chapter and what it leaves behind between steps: the step's pointer and flags as the
// frame update reads them and the click routing changes them, a tap and a touch-down that wait for the next step, the
// touch's hold, repeat and hover, the dragged item's fade, the misclicks and the cursor freeze with its crash
// animation, whether the pointer lay over the interface, the hidden-object finds in a row, and the
// numbers of the last incorrect-use and incorrect-click texts with the generator that picks them.

#include "engine/core/Rect.h"
#include "engine/core/Vector.h"

#include <array>
#include <cstdint>
#include <random>
#include <utility>

class CQuestObject;

// The step's pointer and flags as the frame update reads them and the routing changes them.
struct SStepInput {
    bool bPress = false;
    bool bHeld = false;
    bool bRelease = false;
    bool bRightPress = false;
    bool bOverUi = false;
    bool bOverHud = false;
    bool bAct = false;
    bool bDragAct = false;
    bool bScenePlaying = false;
    bool bInputAllowed = true;
    bool bTransition = false;
    // On the small touch screens the panel is up (its level is not 0): the HUD lies under the scene and takes no
    // input.
    bool bPanelOpen = false;
    bool bCheatA = false;
    bool bCheatZ = false;
    bool bAutoHintFromKey = false;
    bool bHasDropRect = false;
    bool bSelectedAtStart = false;
    double fGameTime = 0.0;
    double fGameStep = 0.0;
    // The mouse in screen, location, design and HUD space.
    Engine::Geometry::CVector2 mouse;
    Engine::Geometry::CVector2 location;
    Engine::Geometry::CVector2 design;
    Engine::Geometry::CVector2 hud;
    Engine::Geometry::CRect dropRect;
    // The object the routing used this step; null when the press used none.
    CQuestObject* pUsed = nullptr;
};

class CPartInput {
public:
    // --- The step ---
    // A new step starts from the defaults, and the pointer lies over nothing yet.
    SStepInput& BeginStep()
    {
        m_step = SStepInput();
        m_bPointerConsumed = false;
        return m_step;
    }
    SStepInput& GetStep() { return m_step; }
    const SStepInput& GetStep() const { return m_step; }
    // The step ends: the pointer counts as consumed when it lay over the HUD or another control.
    void EndStep() { m_bPointerConsumed = m_step.bOverHud || m_step.bOverUi; }
    // The last step's pointer lay over the HUD or another control (the cursor item is then not drawn).
    bool IsPointerConsumed() const { return m_bPointerConsumed; }

    // The mouse readout of the debug overlay: a position and a rectangle.
    const std::array<int32_t, 2>& GetMousePos() const { return m_mousePos; }
    const std::array<int32_t, 4>& GetMouseRect() const { return m_mouseRect; }

    // --- Taps and touches ---
    // A tap waits for the next animation pass at the point.
    void QueueTap(const Engine::Geometry::CVector2& point)
    {
        m_bTapPending = true;
        m_tapPoint = point;
    }
    void DropTap() { m_bTapPending = false; }
    bool HasPendingTap() const { return m_bTapPending; }
    const Engine::Geometry::CVector2& GetTapPoint() const { return m_tapPoint; }
    // A waiting tap puts the step's pointer at its point, rounded to whole pixels, and is the press of the frame's
    // last step; false when none waits.
    bool ApplyTap(bool bLastStep);

    // The finger went down; TakeTouchDown answers whether it did since the last time it was taken.
    void MarkTouchDown()
    {
        m_bTouchDown = true;
        m_bTouchDragged = false;
    }
    bool TakeTouchDown() { return std::exchange(m_bTouchDown, false); }
    // The finger that went down moved past the view's drag threshold: it drags the view rather than tapping;
    // TakeTouchDrag answers whether it did since it went down.
    void MarkTouchDragged() { m_bTouchDragged = true; }
    bool TakeTouchDrag() { return std::exchange(m_bTouchDragged, false); }
    // How long the finger has been held, grown by the step while held and 0 once it is not.
    float AdvanceTouchHold(bool bHeld, double fStep)
    {
        m_fTouchHoldTime = bHeld ? m_fTouchHoldTime + static_cast<float>(fStep) : 0.0f;
        return m_fTouchHoldTime;
    }
    // Some object was given the touch hover; TakeTouchHover answers whether one was since the last time.
    void MarkTouchHover() { m_bTouchHoverSet = true; }
    bool TakeTouchHover() { return std::exchange(m_bTouchHoverSet, false); }
    // The side of the square a touch covers, in screen pixels.
    int32_t GetTouchSize() const { return m_nTouchSize; }

    // --- The dragged item's second pass ---
    // It fades in while it lies over something it can be used on (the routing says so each step).
    void FadeDragIn() { m_bDragFadeUp = true; }
    // The fade moves three units a second toward its direction, within 0 to 1; the last step of a frame clears the
    // direction.
    void AdvanceDragFade(double fStep, bool bLastStep);
    float GetDragFade() const { return m_fDragFade; }
    // The selection was cleared: the next dragged item starts without the second pass.
    void DropDragFade()
    {
        m_fDragFade = 0.0f;
        m_bDragFadeUp = false;
    }
    bool IsDragFadingIn() const { return m_bDragFadeUp; }

    // --- Misclicks and the cursor freeze ---
    // One more press on nothing; the forgiving time starts again. The count so far.
    int32_t CountMisclick()
    {
        m_fMisclickResetTime = 0.0;
        return ++m_nMisclicks;
    }
    int32_t GetMisclicks() const { return m_nMisclicks; }
    // A quiet spell forgives the misclicks once it lasts longer than the reset time.
    void ForgiveMisclicks(double fStep, double fResetTime);
    // The cursor is held at the point for the seconds.
    void FreezeCursor(double fSeconds, int32_t x, int32_t y)
    {
        m_fFreezeTime = fSeconds;
        m_freezePos = {x, y};
    }
    bool IsCursorFrozen() const { return m_fFreezeTime != 0.0; }
    double GetFreezeTime() const { return m_fFreezeTime; }
    // Where the cursor is held (screen pixels).
    const std::array<int32_t, 2>& GetFreezePos() const { return m_freezePos; }
    // The freeze runs down by the step; the time it has left. At its end the crash's place may be taken again, and
    // past it the cursor is free again with no misclicks.
    double AdvanceFreeze(double fStep);
    // In the freeze's second half the crash stays where the cursor was when the half began: the first call takes the
    // point, the later ones keep it.
    void CaptureCrashPosition(int32_t x, int32_t y);
    bool IsCrashPositionCaptured() const { return m_bCrashPositionCaptured; }
    // The crash animation's time, as last shown.
    void SetCrashTime(double fTime) { m_fCrashTime = fTime; }
    double GetCrashTime() const { return m_fCrashTime; }
    // The cursor is free again and the misclicks count from none.
    void ClearMisclicks()
    {
        m_fFreezeTime = 0.0;
        m_nMisclicks = 0;
        m_fMisclickResetTime = 0.0;
    }

    // --- Hidden-object items found in a row (an achievement's progress) ---
    // One more find at the game time (the first of a streak starts its clock); the streak so far.
    int32_t CountFind(double fGameTime)
    {
        if (m_nFindStreak == 0)
            m_fFindStreakStart = fGameTime;
        return ++m_nFindStreak;
    }
    void BreakFindStreak() { m_nFindStreak = 0; }
    int32_t GetFindStreak() const { return m_nFindStreak; }
    double GetFindStreakStart() const { return m_fFindStreakStart; }
    // The streak a saved chapter carries.
    void RestoreFindStreak(int32_t nCount) { m_nFindStreak = nCount; }

    // --- The incorrect-use and incorrect-click texts ---
    enum class EFailMessage { IncorrectUse, IncorrectClick };
    // The number of the kind's text shown last (0 before any).
    int32_t GetPreviousMessage(EFailMessage kind) const { return m_anPreviousMessage[Index(kind)]; }
    void SetPreviousMessage(EFailMessage kind, int32_t nNumber) { m_anPreviousMessage[Index(kind)] = nNumber; }
    // A number from 1 to the count (at least 1), never the previous one twice in a row when there is a choice.
    int32_t PickMessageNumber(int32_t nCount, int32_t nPrevious);
    // The generator of the texts starts from the seed; unseeded, it starts from the wall clock at its first pick.
    void SeedMessageRandom(uint32_t nSeed)
    {
        m_messageRandom.seed(nSeed);
        m_bMessageRandomSeeded = true;
    }

private:
    static size_t Index(EFailMessage kind) { return kind == EFailMessage::IncorrectUse ? 0 : 1; }

    SStepInput m_step;
    bool m_bPointerConsumed = false;
    std::array<int32_t, 2> m_mousePos{0, 0};
    std::array<int32_t, 4> m_mouseRect{0, 0, 0, 0};

    bool m_bTapPending = false;
    Engine::Geometry::CVector2 m_tapPoint;
    bool m_bTouchDown = false;
    bool m_bTouchDragged = false;
    float m_fTouchHoldTime = 0.0f;
    bool m_bTouchHoverSet = false;
    int32_t m_nTouchSize = 30;

    float m_fDragFade = 0.0f;
    bool m_bDragFadeUp = false;

    int32_t m_nMisclicks = 0;
    double m_fMisclickResetTime = 0.0;
    double m_fFreezeTime = 0.0;
    std::array<int32_t, 2> m_freezePos{0, 0};
    bool m_bCrashPositionCaptured = false;
    double m_fCrashTime = 0.0;

    int32_t m_nFindStreak = 0;
    double m_fFindStreakStart = 0.0;

    std::array<int32_t, 2> m_anPreviousMessage{0, 0};
    bool m_bMessageRandomSeeded = false;
    std::mt19937 m_messageRandom;
};
