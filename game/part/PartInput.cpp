/*
 * Turns what waits between steps into values for the current one: a queued tap becomes the step's
 * pointer, and the timers advance by the step's length. The misclick count and the freeze share
 * one reset, so a freeze that runs out also forgives. AdvanceFreeze also lets the next crash
 * capture its place, since that place is taken only once.
 */
#include "game/part/PartInput.h"

#include <algorithm>
#include <chrono>
#include <cmath>

bool CPartInput::ApplyTap(bool bLastStep)
{
    if (!m_bTapPending)
        return false;
    // The tap waits until the frame's animation pass, so every step of a slow frame sees it: like a mouse press it
    // presses once, on the last of them.
    m_step.bPress = bLastStep;
    m_step.mouse = Engine::Geometry::CVector2{std::floor(m_tapPoint.x + 0.5f), std::floor(m_tapPoint.y + 0.5f)};
    return true;
}

void CPartInput::AdvanceDragFade(double fStep, bool bLastStep)
{
    const float fFade = m_fDragFade + (m_bDragFadeUp ? 3.0f : -3.0f) * static_cast<float>(fStep);
    m_fDragFade = std::clamp(fFade, 0.0f, 1.0f);
    if (bLastStep)
        m_bDragFadeUp = false;
}

void CPartInput::ForgiveMisclicks(double fStep, double fResetTime)
{
    if (m_nMisclicks == 0)
        return;
    m_fMisclickResetTime += fStep;
    if (fResetTime < m_fMisclickResetTime)
        ClearMisclicks();
}

double CPartInput::AdvanceFreeze(double fStep)
{
    m_fFreezeTime -= fStep;
    const double fLeft = m_fFreezeTime;
    if (fLeft <= 0.0)
        m_bCrashPositionCaptured = false;
    // IsCursorFrozen tests for anything but 0, so a negative rest would still read as frozen; the
    // reset puts it back to exactly 0.
    if (fLeft < 0.0)
        ClearMisclicks();
    return fLeft;
}

void CPartInput::CaptureCrashPosition(int32_t x, int32_t y)
{
    if (m_bCrashPositionCaptured)
        return;
    m_freezePos = {x, y};
    m_bCrashPositionCaptured = true;
}

int32_t CPartInput::PickMessageNumber(int32_t nCount, int32_t nPrevious)
{
    if (!m_bMessageRandomSeeded)
        SeedMessageRandom(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    // A single text has to return here: with a previous number of 1 the loop below would never
    // end.
    if (nCount <= 1)
        return 1;
    std::uniform_int_distribution<int32_t> pick(1, nCount);
    int32_t nPick = 0;
    do {
        nPick = pick(m_messageRandom);
    } while (nPick == nPrevious);
    return nPick;
}
