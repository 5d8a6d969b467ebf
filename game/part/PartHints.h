#pragma once
// The hint button's state in a chapter: its charge (0 right after a hint, 1 when it may show one), the presses
// counted in locations and in hidden-object scenes, the periodic glow's timer and place, where a hint's tail starts
// when no object sends it, whether the hint state is out of date, and the combine hint's switch and its one showing.

#include "engine/core/Point.h"
#include "engine/core/Vector.h"

#include <algorithm>
#include <cstdint>
#include <utility>

class CPartHints {
public:
    // --- The charge ---
    float GetCharge() const { return m_fCharge; }
    bool IsCharged() const { return m_fCharge == 1.0f; }
    void SetCharge(float fCharge) { m_fCharge = fCharge; }
    // The charge grows by the amount, kept within 0 to 1.
    void AddCharge(float fAmount) { m_fCharge = std::clamp(m_fCharge + fAmount, 0.0f, 1.0f); }

    // --- The presses (the statistics' two counters, saved with the chapter) ---
    void CountPress(bool bHiddenObjectScene) { ++(bHiddenObjectScene ? m_nHOPresses : m_nLocationPresses); }
    int32_t GetLocationPresses() const { return m_nLocationPresses; }
    int32_t GetHOPresses() const { return m_nHOPresses; }
    int32_t GetPresses() const { return m_nLocationPresses + m_nHOPresses; }
    void SetPresses(int32_t nLocation, int32_t nHiddenObject)
    {
        m_nLocationPresses = nLocation;
        m_nHOPresses = nHiddenObject;
    }
    // The reaction to nothing left to do came this often.
    void CountNothingToDo() { ++m_nNothingToDo; }
    int32_t GetNothingToDoCount() const { return m_nNothingToDo; }

    // The book and the map buttons' presses in the chapter (saved with the chapter).
    int32_t GetBookPresses() const { return m_nBookPresses; }
    int32_t GetMapPresses() const { return m_nMapPresses; }
    void CountBookPress() { ++m_nBookPresses; }
    void CountMapPress() { ++m_nMapPresses; }
    void SetBookAndMapPresses(int32_t nBook, int32_t nMap)
    {
        m_nBookPresses = nBook;
        m_nMapPresses = nMap;
    }
    // The debug auto-play's hint timer (seconds to the next hint) and the hints it asked for.
    float GetAutoHintTimer() const { return m_fAutoHintTimer; }
    void SetAutoHintTimer(float fSeconds) { m_fAutoHintTimer = fSeconds; }
    void AdvanceAutoHintTimer(float fStep) { m_fAutoHintTimer -= fStep; }
    int32_t GetAutoHintCount() const { return m_nAutoHintCount; }
    void CountAutoHint() { ++m_nAutoHintCount; }

    // --- The periodic glow ---
    float GetGlowTimer() const { return m_fGlowTimer; }
    void SetGlowTimer(float fSeconds) { m_fGlowTimer = fSeconds; }
    void AdvanceGlowTimer(float fStep) { m_fGlowTimer -= fStep; }
    // Where the glow was drawn last (screen pixels).
    const Engine::Geometry::CPoint& GetGlowPos() const { return m_glowPos; }
    void SetGlowPos(int32_t x, int32_t y) { m_glowPos = {x, y}; }

    // --- The hint markers ---
    // Where a hint's tail starts when no object sends it (scene coordinates; the view maps it to the screen).
    const Engine::Geometry::CVector2& GetStartPoint() const { return m_startPoint; }
    void SetStartPoint(const Engine::Geometry::CVector2& point) { m_startPoint = point; }
    // A connector fired into an object puts the hint state out of date until the hint search rebuilds it.
    void MarkStale() { m_bStale = true; }
    bool IsStale() const { return m_bStale; }
    // Whether the state was out of date; it is no longer.
    bool TakeStale() { return std::exchange(m_bStale, false); }

    // --- This step's automatic hint (a key, automatic play or the debug timer asked for a hint) ---
    void RequestAutoHint() { m_bAutoHintNow = true; }
    bool IsAutoHintNow() const { return m_bAutoHintNow; }
    // The step is over: the next one asks again.
    void EndAutoHintStep() { m_bAutoHintNow = false; }

    // --- The combine hint ---
    bool AreCombineHintsOn() const { return m_bCombineHints; }
    void SetCombineHintsOn(bool bOn) { m_bCombineHints = bOn; }
    bool WasCombineHintShown() const { return m_bCombineHintShown; }
    void MarkCombineHintShown() { m_bCombineHintShown = true; }

private:
    float m_fCharge = 0.0f;
    int32_t m_nLocationPresses = 0;
    int32_t m_nHOPresses = 0;
    int32_t m_nNothingToDo = 0;
    int32_t m_nBookPresses = 0;
    int32_t m_nMapPresses = 0;
    float m_fAutoHintTimer = 0.0f;
    int32_t m_nAutoHintCount = 0;
    float m_fGlowTimer = 0.0f;
    Engine::Geometry::CPoint m_glowPos{0, 0};
    Engine::Geometry::CVector2 m_startPoint;
    bool m_bStale = false;
    bool m_bCombineHints = false;
    bool m_bCombineHintShown = false;
    bool m_bAutoHintNow = false;
};
