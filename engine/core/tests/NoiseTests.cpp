/*
 * Checks lattice noise in one and three dimensions, and the closed-form integral of the 1D noise,
 * against fixed values, a numeric integral and a cell-by-cell sum. A coordinate is shifted by
 * 10000 and split into a cell number and a fraction; the cell, modulo 512, picks a gradient
 * through the permutation table. The noise functions build the tables on first use, but
 * GetNoiseTables alone doesn't, so tests that read the tables directly call InitNoise first.
 */
#include "engine/core/Noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

using namespace Engine::Geometry;

namespace {

// The reference's cell gradient: g(c) = 1D gradient[permutation[c & 511]].
float Gradient(int c)
{
    const CNoiseTables& t = GetNoiseTables();
    // The mask is the remainder modulo 512: the cell of coordinate 0 is 10000, which gives entry
    // 272.
    return t.gradient1[t.permutation[c & 511]];
}

// Simpson's rule on a fine grid, in double.
double NumericIntegral(float a, float b)
{
    // Simpson's rule needs an even number of steps. Inner points weigh 4 and 2 in turn, and the
    // two ends weigh 1.
    const int steps = 20000;
    const double h = (static_cast<double>(b) - a) / steps;
    double sum = Noise1D(a) + Noise1D(b);
    for (int i = 1; i < steps; ++i)
        sum += (i % 2 ? 4.0 : 2.0) * Noise1D(static_cast<float>(a + i * h));
    return sum * h / 3.0;
}

} // namespace

TEST(Noise, FirstUseBuildsTheSameTables)
{
    // A fresh process, so that no other test has built the tables yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the tables are all zero before the first Noise1D call and
    // filled after it. The reference is taken before that call, so the tables must be filled in
    // place.
    EXPECT_EXIT(
        {
            const CNoiseTables& t = GetNoiseTables();
            bool zero = true;
            for (int i = 0; i < CNoiseTables::kEntries; ++i)
                zero = zero && t.permutation[i] == 0 && t.gradient1[i] == 0.0f;
            const bool same = Noise1D(0.5f) == -0.06982421875f && t.permutation[1] == 366;
            std::exit(zero && same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Noise, TablesFollowTheFixedSeed)
{
    InitNoise();
    const CNoiseTables& t = GetNoiseTables();
    const int32_t permutation[] = {0, 366, 470, 268};
    const float gradient[] = {-0.642578125f, 0.8671875f, -0.25f, -0.779296875f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.permutation[i], permutation[i]) << i;
        EXPECT_EQ(t.gradient1[i], gradient[i]) << i;
    }

    bool seen[512] = {};
    for (int i = 0; i < 512; ++i) {
        // Fatal checks, because the value is used as an index into seen just below. With 512
        // values in range and none repeated, the table is a permutation.
        ASSERT_GE(t.permutation[i], 0);
        ASSERT_LT(t.permutation[i], 512);
        EXPECT_FALSE(seen[t.permutation[i]]) << "repeated " << t.permutation[i];
        seen[t.permutation[i]] = true;
        const float* g = t.gradient3[i];
        EXPECT_NEAR(std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]), 1.0f, 1e-6f) << i;
        EXPECT_GE(t.gradient1[i], -1.0f);
        EXPECT_LT(t.gradient1[i], 1.0f);
    }
    // Entries 512 to 1025 repeat entries 0 to 513, and the last two of these are themselves
    // repeats of 0 and 1.
    for (int i = 0; i <= 513; ++i) {
        EXPECT_EQ(t.permutation[512 + i], t.permutation[i]) << i;
        EXPECT_EQ(t.gradient1[512 + i], t.gradient1[i]) << i;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(t.gradient3[512 + i][c], t.gradient3[i][c]) << i;
    }
}

TEST(Noise, Noise1DValues)
{
    for (float whole : {-3000.0f, -1.0f, 0.0f, 1.0f, 2.0f, 511.0f, 512.0f, 6000.0f})
        EXPECT_EQ(Noise1D(whole), 0.0f) << whole;
    EXPECT_EQ(Noise1D(0.5f), -0.06982421875f);
    EXPECT_EQ(Noise1D(1.5f), 0.43798828125f);
    // 10000.0004 is not a float: t rounds onto the lattice point.
    EXPECT_EQ(Noise1D(0.0004f), Noise1D(0.0f));
    // One lattice period on, the same cell comes back.
    EXPECT_EQ(Noise1D(0.25f + 512.0f), Noise1D(0.25f));
}

TEST(Noise, Noise3DIsZeroOnLatticePointsAndSmoothBetween)
{
    const float points[][3] = {{0, 0, 0}, {1, 2, 3}, {-4, 7, 100}, {511, 512, -513}};
    for (const auto& p : points)
        EXPECT_EQ(Noise3D(p[0], p[1], p[2]), 0.0f);

    const float v = Noise3D(0.3f, 1.7f, -2.2f);
    EXPECT_NE(v, 0.0f);
    EXPECT_LT(std::fabs(v), 1.5f);
    EXPECT_NEAR(Noise3D(0.3f + 0.001f, 1.7f, -2.2f), v, 0.01f);
    // Exact equality is possible because floats near 10000 are 1/1024 apart, which is coarser than
    // the rounding that adding 512 leaves on the fraction.
    EXPECT_EQ(Noise3D(0.3f + 512.0f, 1.7f, -2.2f - 512.0f), v);
    EXPECT_EQ(Noise3D(0.0004f, 0.0f, 0.0f), Noise3D(0.0f, 0.0f, 0.0f));
}

TEST(Noise, NonFiniteAndHugeInputsReturn)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // These calls only have to return, so no result is compared. 3e9 is finite but lies beyond the
    // range of a 32-bit int.
    for (float x : {nan, inf, -inf, 1e30f, -1e30f, 3e9f}) {
        (void)Noise1D(x);
        (void)Noise3D(x, 0.5f, 0.5f);
        (void)Noise3D(0.5f, x, x);
    }
    // Huge whole values are lattice points.
    EXPECT_EQ(Noise1D(1e30f), 0.0f);
    EXPECT_EQ(Noise3D(1e30f, -1e30f, 3e9f), 0.0f);
}

TEST(NoiseIntegral, CellPolynomialsAgree)
{
    const float ga = -0.642578125f;
    const float gb = 0.8671875f;
    // With the fade 3f^2 - 2f^3, the near gradient's share of a whole cell is 1/2 - 3/4 + 2/5 =
    // 0.15, and the far gradient's is the same with the sign turned.
    const float whole = 0.15f * (ga - gb);
    EXPECT_NEAR(NoiseCellIntegralHead(ga, gb, 1.0f), whole, 1e-6f);
    EXPECT_NEAR(NoiseCellIntegralTail(ga, gb, 0.0f), whole, 1e-6f);
    EXPECT_EQ(NoiseCellIntegralHead(ga, gb, 0.0f), 0.0f);
    EXPECT_EQ(NoiseCellIntegralTail(ga, gb, 1.0f), 0.0f);
    EXPECT_EQ(NoiseCellIntegralSpan(ga, gb, 0.3f, 0.3f), 0.0f);
    for (float x : {0.1f, 0.35f, 0.8f}) {
        // Head covers the cell from 0 to x and Tail from x to 1, so together they give the whole
        // cell. Span is the difference of two heads.
        EXPECT_NEAR(NoiseCellIntegralHead(ga, gb, x) + NoiseCellIntegralTail(ga, gb, x), whole, 1e-6f);
        EXPECT_NEAR(NoiseCellIntegralSpan(ga, gb, x, 0.9f),
                    NoiseCellIntegralHead(ga, gb, 0.9f) - NoiseCellIntegralHead(ga, gb, x), 1e-6f);
    }
}

TEST(NoiseIntegral, MatchesNumericIntegration)
{
    InitNoise();
    EXPECT_EQ(NoiseIntegral1D(2.5f, 2.5f), 0.0f);
    for (int k : {-7, 0, 3, 300}) {
        const float expected = 0.15f * (Gradient(k + 10000) - Gradient(k + 10001));
        EXPECT_NEAR(NoiseIntegral1D(static_cast<float>(k), static_cast<float>(k + 1)), expected, 1e-6f) << k;
    }

    struct Span { float a, b; };
    const Span spans[] = {{0.2f, 0.7f}, {0.25f, 1.75f}, {-2.3f, 4.6f}, {10.125f, 17.5f}, {-40.5f, -31.25f}};
    for (const Span& s : spans) {
        const float forward = NoiseIntegral1D(s.a, s.b);
        // Swapped bounds give the same value, unlike the usual convention for integrals.
        EXPECT_EQ(NoiseIntegral1D(s.b, s.a), forward) << "bounds are ordered, not negated";
        EXPECT_NEAR(forward, NumericIntegral(s.a, s.b), 1e-4) << s.a << ".." << s.b;
    }
}

// The integral with the whole cells summed one by one, as the lattice defines it.
float LoopIntegral(float a, float b)
{
    // The tables must be built before this runs. For 0.25 to 1.75 the cells are 10000 and 10001:
    // the tail from 0.25 and the head up to 0.75 are added, with no whole cell between.
    const float ta = a + 10000.0f, tb = b + 10000.0f;
    const int ca = static_cast<int>(std::floor(ta)), cb = static_cast<int>(std::floor(tb));
    const float fa = ta - std::floor(ta), fb = tb - std::floor(tb);
    if (ca == cb)
        return NoiseCellIntegralSpan(Gradient(ca), Gradient(ca + 1), fa, fb);
    float sum = 0.0f;
    // Neighbouring terms cancel, leaving 0.15 * (Gradient(ca + 1) - Gradient(cb)), which is why a
    // closed form needs no loop.
    for (int c = ca + 1; c < cb; ++c)
        sum += 0.15f * (Gradient(c) - Gradient(c + 1));
    // The order of the additions matters, because short spans are compared for exact equality.
    return (NoiseCellIntegralTail(Gradient(ca), Gradient(ca + 1), fa) + sum) +
           NoiseCellIntegralHead(Gradient(cb), Gradient(cb + 1), fb);
}

TEST(NoiseIntegral, WholeCellsInClosedFormMatchTheCellByCellSum)
{
    InitNoise();
    // Up to one whole cell the two are the same arithmetic.
    const float near[][2] = {{0.2f, 0.7f}, {0.25f, 1.75f}, {-0.5f, 1.5f}, {3.0f, 5.0f}, {-1.0f, 0.0f}};
    for (const auto& s : near)
        EXPECT_EQ(NoiseIntegral1D(s[0], s[1]), LoopIntegral(s[0], s[1])) << s[0] << ".." << s[1];

    // Longer spans differ only by the loop's rounding, one step per cell.
    std::srand(7);
    for (int i = 0; i < 500; ++i) {
        // Multiples of 1/8 stay exact after the shift by 10000, so the bounds add no rounding of
        // their own. Spans reach 399.875.
        const float a = static_cast<float>(std::rand() % 4000 - 2000) / 8.0f;
        const float b = a + static_cast<float>(std::rand() % 3200) / 8.0f;
        EXPECT_NEAR(NoiseIntegral1D(a, b), LoopIntegral(a, b), 2e-5f) << a << ".." << b;
    }
}

TEST(NoiseIntegral, HugeSpansAreTheSumOfTheirParts)
{
    InitNoise();
    // At this size the bounds lie on cell corners, so only the gradients at the two ends remain.
    const auto corner = [](float x) { return static_cast<int>(static_cast<int64_t>(x + 10000.0f) & 511); };
    const float spans[][2] = {{-2e9f, 2e9f}, {-2e9f, 1.5e9f}, {-1.5e9f, 2e9f}};
    for (const auto& s : spans) {
        // From -2e9 to 2e9 there are about four billion cells, more than a 32-bit int can count.
        const float whole = NoiseIntegral1D(s[0], s[1]);
        EXPECT_NEAR(whole, 0.15f * (Gradient(corner(s[0])) - Gradient(corner(s[1]))), 1e-6f) << s[0] << ".." << s[1];
        EXPECT_NEAR(whole, NoiseIntegral1D(s[0], 0.5f) + NoiseIntegral1D(0.5f, s[1]), 1e-6f) << s[0] << ".." << s[1];
        EXPECT_NEAR(whole, NoiseIntegral1D(s[0], -1e9f) + NoiseIntegral1D(-1e9f, s[1]), 1e-6f) << s[0] << ".." << s[1];
    }
    // Not the zero of a refused bound.
    EXPECT_NE(NoiseIntegral1D(-2e9f, 1.5e9f), 0.0f);
}

TEST(NoiseIntegral, UnusableBoundsGiveZeroAtOnce)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each pair has a bound that is not finite or is too large. 3e9 is refused, while the 2e9 used
    // in the test above is still accepted.
    const float cases[][2] = {{nan, 1.0f}, {1.0f, nan}, {-inf, 0.0f}, {0.0f, inf}, {-1e30f, 1e30f}, {0.0f, 3e9f}};
    for (const auto& c : cases)
        EXPECT_EQ(NoiseIntegral1D(c[0], c[1]), 0.0f) << c[0] << ".." << c[1];
}
