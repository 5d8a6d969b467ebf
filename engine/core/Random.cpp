#include "engine/core/Random.h"

#include <chrono>

namespace Engine {

namespace {

uint32_t RotateRight(uint32_t n, int nBits) { return (n >> nBits) | (n << (32 - nBits)); }

thread_local uint32_t t_nRuntimeState = 1;

}  // namespace

void CRandom::Seed(uint32_t nSeed) {
    uint32_t s = nSeed;
    for (uint32_t& nWord : m_aState) {
        nWord = (s - 0x05D4CF43u) ^ (s + 0x14593BF1u);
        s = RotateRight(s, 7) + 0x6768EB15u;
    }
    m_nI = 0;
    m_nJ = 1;
}

uint32_t CRandom::Next() {
    ++m_nCalls;
    const uint32_t x = m_aState[m_nJ];
    const uint32_t y = m_aState[m_nI];
    const uint32_t t = ((x + y) << 7) ^ (x >> 7);
    const uint32_t r = x + t * 371u - 0x4B1AFE69u;
    m_aState[m_nI] = y ^ r;
    m_aState[m_nJ] = m_aState[m_nJ] + r * r * 317u + t + 0x23BF9Cu;
    // j walks the ring; i follows it except when j wraps, so the distance between them grows by one each lap.
    // When i would land on j the step is taken again from there.
    do {
        if (++m_nJ == kStateWords)
            m_nJ = 0;
        else if (++m_nI == kStateWords)
            m_nI = 0;
    } while (m_nI == m_nJ);
    return r;
}

float CRandom::NextFloat() { return static_cast<float>(Next() / 4294967295.0); }

float CRandom::NextInRange(float a, float b) {
    if (b == a)
        return a;
    return static_cast<float>(a + Next() / 4294967295.0 * (static_cast<double>(b) - a));
}

CRandom& GetGlobalRandom() {
    // The wall clock, not the processor time used so far: the latter is nearly the same at every start.
    static CRandom s_random(static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count()));
    return s_random;
}

void CRuntimeRandom::Seed(uint32_t nSeed) { t_nRuntimeState = nSeed; }

int CRuntimeRandom::Next() {
    t_nRuntimeState = t_nRuntimeState * 214013u + 2531011u;
    return static_cast<int>((t_nRuntimeState >> 16) & kMax);
}

}  // namespace Engine
