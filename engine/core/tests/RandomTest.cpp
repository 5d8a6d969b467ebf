/*
 * Pins the exact output of two generators. CRandom is an object with a ring of 17 state words, two
 * indices that walk it and a count of draws; CRuntimeRandom is static and keeps its state per
 * thread. A change in seeding, step order or scaling shows up as a different literal here. The
 * CRuntimeRandom tests seed before drawing on the test thread, since its state carries over from
 * one test to the next.
 */
#include "engine/core/Random.h"

#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using Engine::CRandom;
using Engine::CRuntimeRandom;

TEST(Random, SeedingFillsTheStateFromTheRotatedSeed) {
    CRandom random(0);
    // Seed 0 is used as it is for the first word: 0xFA2B30BD ^ 0x14593BF1, where the left side is
    // 0 - 0x05D4CF43 wrapped to 32 bits.
    EXPECT_EQ(random.GetState(0), 0xEE720B4Cu);
    // The second word comes from the next seed value, 0x6768EB15.
    EXPECT_EQ(random.GetState(1), (0x6768EB15u - 0x05D4CF43u) ^ (0x6768EB15u + 0x14593BF1u));
    // The same word as a literal: 0x61941BD2 ^ 0x7BC22706.
    EXPECT_EQ(random.GetState(1), 0x1A563CD4u);
    EXPECT_EQ(CRandom(12345).GetState(16), 0x3A2EF4D4u);
    EXPECT_EQ(random.GetIndexI(), 0);
    EXPECT_EQ(random.GetIndexJ(), 1);
}

TEST(Random, SequenceIsFixedBySeedAndReseedingKeepsTheDrawCount) {
    CRandom random(0);
    const uint32_t aExpected[] = {0xD37C61C6u, 0x4050A169u, 0x3CC1DF59u};
    for (uint32_t nExpected : aExpected)
        EXPECT_EQ(random.Next(), nExpected);
    EXPECT_EQ(random.GetCalls(), 3u);

    // Seeding resets the words and both indices but not the counter, which runs over the object's
    // whole life.
    random.Seed(0);
    EXPECT_EQ(random.GetCalls(), 3u);
    EXPECT_EQ(random.GetIndexI(), 0);
    EXPECT_EQ(random.GetIndexJ(), 1);
    EXPECT_EQ(random.Next(), aExpected[0]);
    EXPECT_EQ(random.GetCalls(), 4u);
}

TEST(Random, IndexPairWalksTheRingAndNeverMeets) {
    // (draws made, i, j)
    const struct {
        int nDraws;
        int i;
        // When j wraps from 16 to 0 at draw 16, i stays at 15, so the gap grows from 1 to 2. By
        // draw 270 it has grown to 16, and draw 271 brings it back to 1.
        int j;
    } aCases[] = {
        {0, 0, 1}, {1, 1, 2}, {15, 15, 16}, {16, 15, 0}, {17, 16, 1}, {18, 0, 2},
        // Sixteen laps later i would land on j: the advance repeats until they part.
        {270, 0, 16}, {271, 16, 0},
    };
    CRandom random(7);
    // Draws add up across the cases, so the rows must stay in ascending order of nDraws.
    int nDrawn = 0;
    for (const auto& c : aCases) {
        while (nDrawn < c.nDraws) {
            random.Next();
            ++nDrawn;
            ASSERT_NE(random.GetIndexI(), random.GetIndexJ()) << "after " << nDrawn << " draws";
        }
        EXPECT_EQ(std::make_pair(random.GetIndexI(), random.GetIndexJ()), std::make_pair(c.i, c.j))
            << "after " << c.nDraws << " draws";
    }
    // Goes many times past the 271 draws after which the gap starts again.
    for (int n = 0; n < 5000; ++n) {
        random.Next();
        ASSERT_NE(random.GetIndexI(), random.GetIndexJ());
    }
}

TEST(Random, FloatsAndRanges) {
    CRandom random(0);
    const uint32_t nFirst = CRandom(0).Next();
    // The divisor is 2^32 - 1, so the largest draw gives exactly 1.0. Both ends of the range can
    // occur, which is why the checks below are inclusive.
    EXPECT_FLOAT_EQ(random.NextFloat(), static_cast<float>(nFirst / 4294967295.0));

    // An empty range draws nothing.
    const uint32_t nCalls = random.GetCalls();
    EXPECT_EQ(random.NextInRange(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(random.GetCalls(), nCalls);

    for (int n = 0; n < 1000; ++n) {
        const float f = random.NextFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        const float fRanged = random.NextInRange(-3.0f, 5.0f);
        ASSERT_GE(fRanged, -3.0f);
        ASSERT_LE(fRanged, 5.0f);
        // Bounds given in reverse order are accepted and cover the same interval.
        const float fReversed = random.NextInRange(1.0f, -1.0f);
        ASSERT_GE(fReversed, -1.0f);
        ASSERT_LE(fReversed, 1.0f);
    }
    // Three draws in each of the 1000 passes, one per call.
    EXPECT_EQ(random.GetCalls(), nCalls + 3000);
}

TEST(Random, GlobalGeneratorIsOneObject) {
    Engine::CRandom& a = Engine::GetGlobalRandom();
    // Other code in the process may already have drawn from the shared object, so only the
    // difference is checked.
    const uint32_t nCalls = a.GetCalls();
    Engine::GetGlobalRandom().Next();
    EXPECT_EQ(&a, &Engine::GetGlobalRandom());
    EXPECT_EQ(a.GetCalls(), nCalls + 1);
}

TEST(RuntimeRandom, MatchesTheOldRuntimeSequence) {
    CRuntimeRandom::Seed(1);
    // From seed 1 the new state is 214013 + 2531011 = 2745024, and shifting that right by 16 gives
    // 41.
    EXPECT_EQ(CRuntimeRandom::Next(), 41);
    EXPECT_EQ(CRuntimeRandom::Next(), 18467);
    EXPECT_EQ(CRuntimeRandom::Next(), 6334);
    // Seeding replaces the state; the sequence restarts.
    CRuntimeRandom::Seed(1);
    EXPECT_EQ(CRuntimeRandom::Next(), 41);
    CRuntimeRandom::Seed(548485);
    const int nFirst = CRuntimeRandom::Next();
    EXPECT_EQ(nFirst, static_cast<int>(((548485u * 214013u + 2531011u) >> 16) & 0x7FFF));
    for (int n = 0; n < 1000; ++n) {
        const int nValue = CRuntimeRandom::Next();
        ASSERT_GE(nValue, 0);
        ASSERT_LE(nValue, CRuntimeRandom::kMax);
    }
}

TEST(RuntimeRandom, EachThreadHasItsOwnState) {
    // This thread moves its own state first, so a new thread that shared or inherited it would not
    // start at 41.
    CRuntimeRandom::Seed(99);
    CRuntimeRandom::Next();
    std::vector<int> freshThread;
    std::vector<int> seededThread;
    std::thread a([&] {
        // A thread that never seeded starts as if seeded with 1.
        for (int n = 0; n < 3; ++n)
            freshThread.push_back(CRuntimeRandom::Next());
    });
    std::thread b([&] {
        CRuntimeRandom::Seed(1);
        for (int n = 0; n < 3; ++n)
            seededThread.push_back(CRuntimeRandom::Next());
    });
    a.join();
    b.join();
    EXPECT_EQ(freshThread, (std::vector<int>{41, 18467, 6334}));
    EXPECT_EQ(seededThread, (std::vector<int>{41, 18467, 6334}));

    // This thread's sequence went on untouched.
    CRuntimeRandom::Seed(99);
    CRuntimeRandom::Next();
    const int nExpected = CRuntimeRandom::Next();
    CRuntimeRandom::Seed(99);
    CRuntimeRandom::Next();
    std::thread c([] { CRuntimeRandom::Seed(5); });
    c.join();
    EXPECT_EQ(CRuntimeRandom::Next(), nExpected);
}
