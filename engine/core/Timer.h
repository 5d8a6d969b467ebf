#pragma once
// The game clock: microseconds since Start, scaled by a multiplier so the whole game can run faster or slower.
// It reads a millisecond source (a monotonic clock unless one is injected), so tests and demo replays control time.

#include <cstdint>
#include <functional>

namespace Engine {

class CTimer {
public:
    // Milliseconds of some steady clock; only differences matter.
    using MillisecondSource = std::function<uint64_t()>;

    // Where a scope that must not advance the game clock began (see ResumeFromMark).
    struct CPauseMark {
        int64_t m_nMark = 0;
        CTimer* m_pTimer = nullptr;
    };

    CTimer() = default;
    explicit CTimer(MillisecondSource source) : m_source(std::move(source)) {}

    // Replaces the millisecond source; an empty one restores the monotonic clock.
    void SetMillisecondSource(MillisecondSource source) { m_source = std::move(source); }
    // 1.0 is real time; the application sets it from its "timer_multiplier" setting.
    void SetMultiplier(double fMultiplier) { m_fMultiplier = fMultiplier; }
    double GetMultiplier() const { return m_fMultiplier; }

    // Sets running and makes the current clock time 0.
    void Start();
    // Clears running: the clock then reads 0, so GetTime gives minus the start.
    void Stop() { m_bRunning = false; }
    bool IsRunning() const { return m_bRunning; }
    // Current clock (0 when not running) minus the start, in scaled microseconds.
    int64_t GetTime() const;
    // Moves the start forward by a span while running, leaving that span out of the game's time.
    void AddOffset(int64_t nSpan);
    int64_t GetStart() const { return m_nStart; }

    // A mark holding the timer and its current time.
    static CPauseMark MarkPause(CTimer* pTimer);
    // Leaves the time since the mark out of a running timer's clock; returns that span.
    static int64_t ResumeFromMark(const CPauseMark& mark);

    // Milliseconds of the system's monotonic clock, in 64 bits (no wrap).
    static uint64_t MonotonicMilliseconds();

private:
    // The source's milliseconds in scaled microseconds.
    int64_t ReadClock() const;

    MillisecondSource m_source;
    int64_t m_nStart = 0;
    bool m_bRunning = false;
    double m_fMultiplier = 1.0;
};

}  // namespace Engine
