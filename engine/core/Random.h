#pragma once
// Seeded pseudo-random numbers. The demo recorder and player reproduce the program-wide generator's sequence
// exactly and compare its draw count, so its arithmetic must not change.

#include <cstdint>

namespace Engine {

class CRandom {
public:
    static constexpr int kStateWords = 17;

    explicit CRandom(uint32_t nSeed = 0) { Seed(nSeed); }

    // Refills the state from the seed and restarts the index pair; the draw count is kept.
    void Seed(uint32_t nSeed);
    // The next 32-bit value.
    uint32_t Next();
    // Next() / 4294967295 as a float: both 0 and 1 can occur.
    float NextFloat();
    // a when b equals a (nothing is drawn); else a + Next() / 4294967295 * (b - a).
    float NextInRange(float a, float b);

    // Values drawn since the generator was made.
    uint32_t GetCalls() const { return m_nCalls; }
    uint32_t GetState(int nIndex) const { return m_aState[nIndex]; }
    int GetIndexI() const { return m_nI; }
    int GetIndexJ() const { return m_nJ; }

private:
    uint32_t m_nCalls = 0;
    uint32_t m_aState[kStateWords] = {};
    int m_nI = 0;
    int m_nJ = 1;
};

// The program-wide generator, made on first use and seeded from the wall clock. Draw from it on the main thread
// only: every draw advances the sequence that demo playback checks.
CRandom& GetGlobalRandom();

// The C runtime's linear congruential generator (state * 214013 + 2531011, value (state >> 16) & 0x7FFF), kept
// because stored content depends on its exact sequence (the noise tables). Each thread has its own state, which
// starts as if seeded with 1; seeding replaces the calling thread's state, and later draws on that thread continue
// from it.
class CRuntimeRandom {
public:
    static constexpr int kMax = 0x7FFF;

    // Replaces the calling thread's state.
    static void Seed(uint32_t nSeed);
    // The next value of the calling thread, 0..kMax.
    static int Next();
};

}  // namespace Engine
