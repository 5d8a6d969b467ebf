/*
 * Turns a millisecond source into a scaled microsecond clock measured from one stored start value.
 * Starting, reading and resuming all work through that value: moving it forward by a span hides
 * the span from later readings.
 */
#include "engine/core/Timer.h"

#include <cmath>
#include <ctime>

namespace Engine {

uint64_t CTimer::MonotonicMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

int64_t CTimer::ReadClock() const {
    // A source reading of 5 ms gives 5000, or 10000 with a multiplier of 2.0.
    const uint64_t nMicro = (m_source ? m_source() : MonotonicMilliseconds()) * 1000u;
    if (m_fMultiplier == 1.0)
        return static_cast<int64_t>(nMicro);
    // The multiplier comes from a settings file: a value that leaves the 64-bit range (or is not a number) must
    // not reach an undefined conversion.
    const double fScaled = static_cast<double>(nMicro) * m_fMultiplier;
    if (!std::isfinite(fScaled))
        return 0;
    // This bound is the largest double below 2^63, so what passes both range tests converts
    // without overflow.
    if (fScaled >= 9.2233720368547748e18)
        return INT64_MAX;
    if (fScaled <= -9.2233720368547758e18)
        return INT64_MIN;
    return static_cast<int64_t>(fScaled);
}

void CTimer::Start() {
    m_bRunning = true;
    m_nStart = ReadClock();
}

int64_t CTimer::GetTime() const { return (m_bRunning ? ReadClock() : 0) - m_nStart; }

void CTimer::AddOffset(int64_t nSpan) {
    if (m_bRunning)
        m_nStart += nSpan;
}

CTimer::CPauseMark CTimer::MarkPause(CTimer* pTimer) { return CPauseMark{pTimer ? pTimer->GetTime() : 0, pTimer}; }

int64_t CTimer::ResumeFromMark(const CPauseMark& mark) {
    if (!mark.m_pTimer)
        return 0;
    // A mark at 1000 resumed at 4000 gives 3000; a running timer then reads 1000 again.
    const int64_t nSpan = mark.m_pTimer->GetTime() - mark.m_nMark;
    mark.m_pTimer->AddOffset(nSpan);
    return nSpan;
}

}  // namespace Engine
