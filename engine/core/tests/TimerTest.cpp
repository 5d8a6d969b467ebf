/*
 * Drives a timer from a millisecond clock moved by hand and checks the scaled microseconds it
 * reports. Start notes the current time, and GetTime gives what has passed since, times the
 * multiplier. AddOffset moves the start forward, so that span is left out; MarkPause followed by
 * ResumeFromMark does the same for a measured pause. The last test uses the real monotonic clock
 * and so checks bounds instead of exact values.
 */
#include "engine/core/Timer.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using Engine::CTimer;

namespace {

// A timer on a hand-moved millisecond clock.
struct CFakeClockTimer {
    uint64_t nMilliseconds = 1000;
    // The lambda holds this object's address, so a copied or moved instance would still read the
    // old clock.
    CTimer timer{[this] { return nMilliseconds; }};
};

}  // namespace

TEST(Timer, CountsScaledMicrosecondsFromStart) {
    // (multiplier, elapsed milliseconds, expected microseconds)
    const struct {
        // For the case {0.25, 3, 750}, 3 ms are 3000 us, and a quarter of that is 750.
        double fMultiplier;
        uint64_t nElapsed;
        int64_t nExpected;
    } aCases[] = {
        {1.0, 10, 10000},
        {2.0, 10, 20000},
        {0.5, 10, 5000},
        {0.25, 3, 750},
        {1.0, 0, 0},
    };
    for (const auto& c : aCases) {
        CFakeClockTimer clock;
        clock.timer.SetMultiplier(c.fMultiplier);
        clock.timer.Start();
        clock.nMilliseconds += c.nElapsed;
        EXPECT_EQ(clock.timer.GetTime(), c.nExpected) << "multiplier " << c.fMultiplier;
    }
}

TEST(Timer, NeverStartedOrStoppedTimerReadsMinusItsStart) {
    CFakeClockTimer clock;
    EXPECT_FALSE(clock.timer.IsRunning());
    EXPECT_EQ(clock.timer.GetTime(), 0);

    clock.timer.Start();  // start = 1000 ms
    clock.nMilliseconds = 1500;
    EXPECT_EQ(clock.timer.GetTime(), 500000);
    clock.timer.Stop();
    // A stopped timer counts as standing at 0, and its start of 1000 ms is still subtracted.
    EXPECT_EQ(clock.timer.GetTime(), -1000000);
    // A stopped timer ignores offsets.
    clock.timer.AddOffset(123);
    EXPECT_EQ(clock.timer.GetStart(), 1000000);
}

TEST(Timer, OffsetsLeaveTimeOutWhileRunning) {
    CFakeClockTimer clock;
    clock.timer.Start();
    clock.nMilliseconds += 100;
    clock.timer.AddOffset(40000);
    EXPECT_EQ(clock.timer.GetTime(), 60000);
}

TEST(Timer, ResumeFromMarkLeavesTheClockWhereTheMarkWasTaken) {
    CFakeClockTimer clock;
    clock.timer.SetMultiplier(2.0);
    clock.timer.Start();
    clock.nMilliseconds += 5;
    const CTimer::CPauseMark mark = CTimer::MarkPause(&clock.timer);
    EXPECT_EQ(mark.m_nMark, 10000);
    EXPECT_EQ(mark.m_pTimer, &clock.timer);

    clock.nMilliseconds += 250;  // a chapter loads
    // The 250 ms count double, so 500000 us are returned and added to the start, which puts the
    // timer back at the mark of 10000.
    EXPECT_EQ(CTimer::ResumeFromMark(mark), 500000);
    EXPECT_EQ(clock.timer.GetTime(), 10000);
    clock.nMilliseconds += 1;
    EXPECT_EQ(clock.timer.GetTime(), 12000);

    // On a stopped timer the span is measured but nothing moves.
    CFakeClockTimer stopped;
    const CTimer::CPauseMark stoppedMark = CTimer::MarkPause(&stopped.timer);
    stopped.nMilliseconds += 10;
    EXPECT_EQ(CTimer::ResumeFromMark(stoppedMark), 0);
    EXPECT_EQ(stopped.timer.GetStart(), 0);
    EXPECT_EQ(CTimer::ResumeFromMark(CTimer::MarkPause(nullptr)), 0);
}

TEST(Timer, UnusableMultipliersGiveDefinedTimes) {
    CFakeClockTimer clock;
    clock.nMilliseconds = 1000;
    // Each of these makes the scaled time NaN or too large for int64_t, and converting such a
    // double to an integer is undefined in C++.
    const double aMultipliers[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                   1e300, -1e300};
    for (double fMultiplier : aMultipliers) {
        clock.timer.SetMultiplier(fMultiplier);
        clock.timer.Start();
        EXPECT_EQ(clock.timer.GetTime(), 0) << fMultiplier;
    }
}

TEST(Timer, DefaultSourceIsTheMonotonicClock) {
    CTimer timer;
    const uint64_t nBefore = CTimer::MonotonicMilliseconds();
    timer.Start();
    const int64_t nTime = timer.GetTime();
    EXPECT_GE(nTime, 0);
    EXPECT_LT(nTime, 5 * 1000 * 1000);
    // nBefore was read ahead of Start, so the start cannot lie before it.
    EXPECT_GE(timer.GetStart(), static_cast<int64_t>(nBefore * 1000));

    // Clearing an injected source goes back to the monotonic clock.
    timer.SetMillisecondSource([] { return uint64_t{0}; });
    timer.Start();
    EXPECT_EQ(timer.GetStart(), 0);
    timer.SetMillisecondSource(nullptr);
    // Start is not called again, so the start is still 0 and the timer reads the whole monotonic
    // clock.
    EXPECT_GE(timer.GetTime(), static_cast<int64_t>(nBefore * 1000));
}
