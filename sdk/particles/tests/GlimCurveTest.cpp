/*
 * Checks the particle curves and the random variation helpers against values worked out by hand.
 * The curve tests build key lists directly and compare single evaluations. The random tests share
 * the global generator, so each seeds it first; where exact results matter, a private generator
 * with the same seed runs in step and predicts every draw.
 */
#include "engine/core/Random.h"
#include "sdk/particles/GlimCurve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GlimParticles;

namespace {

// Each key is a position followed by its value, so {3, 7} holds the value 7 at position 3.
CGlimCurve Curve(std::vector<CGlimCurve::SKey> keys, bool bSmooth = false)
{
    CGlimCurve curve;
    curve.m_keys = std::move(keys);
    curve.m_bSmooth = bSmooth;
    return curve;
}

}  // namespace

TEST(GlimCurve, EvaluatesBetweenAndBeyondItsKeys)
{
    struct SCase {
        const char* what;
        CGlimCurve curve;
        float x;
        float expected;
    };
    // The smooth quarter follows t * t * (3 - 2t): at 0.25 that is 0.0625 * 2.5 = 0.15625, while
    // at 0.5 it meets the straight line. In the third segment, 3 lies halfway between the keys at
    // 2 and 4, so 20 falling to 0 gives 10.
    const SCase cases[] = {
        {"no keys", Curve({}), 0.5f, 0.0f},
        {"one key, before", Curve({{3, 7}}), -10.0f, 7.0f},
        {"one key, after, smooth", Curve({{3, 7}}, true), 10.0f, 7.0f},
        {"linear middle", Curve({{0, 0}, {1, 1}}), 0.5f, 0.5f},
        {"smooth middle", Curve({{0, 0}, {1, 1}}, true), 0.5f, 0.5f},
        {"linear quarter", Curve({{0, 0}, {1, 1}}), 0.25f, 0.25f},
        {"smooth quarter", Curve({{0, 0}, {1, 1}}, true), 0.25f, 0.15625f},
        {"before the first key", Curve({{2, 5}, {4, 9}}), 1.0f, 5.0f},
        {"after the last key", Curve({{2, 5}, {4, 9}}), 6.0f, 9.0f},
        {"span of 2 divides", Curve({{2, 0}, {4, 10}}), 3.0f, 5.0f},
        {"third segment", Curve({{0, 0}, {1, 10}, {2, 20}, {4, 0}}), 3.0f, 10.0f},
        {"on a middle key", Curve({{0, 0}, {1, 10}, {2, 20}}), 1.0f, 10.0f},
    };
    for (const SCase& c : cases)
        EXPECT_FLOAT_EQ(c.curve.Evaluate(c.x), c.expected) << c.what;
    EXPECT_TRUE(Curve({{3, 7}}).IsConstant());
    EXPECT_FALSE(Curve({{0, 0}, {1, 1}}).IsConstant());
}

TEST(GlimColorCurve, RepeatsItsSpanAndHasNoColourWithoutKeys)
{
    CGlimColorCurve curve;
    const SGlimColor none = curve.Evaluate(0.5f);
    EXPECT_EQ(none.m_fRed + none.m_fGreen + none.m_fBlue + none.m_fAlpha, 0.0f);

    curve.m_keys = {{0.0f, {1.0f, 0.0f, 0.0f, 1.0f}}, {1.0f, {0.0f, 1.0f, 0.0f, 0.0f}}};
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f).m_fGreen, 0.25f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f).m_fAlpha, 0.75f);
    // Past the last key the colour holds that key's value, as long as no repeat has been set.
    EXPECT_EQ(curve.Evaluate(2.0f).m_fGreen, 1.0f);

    // With a repeat of 2 the position is doubled and wrapped: 0.25 reads the middle of the span,
    // and 0.5 lands on the start again, giving the first key's red rather than the last key's
    // green.
    curve.m_nRepeat = 2;
    for (float x : {0.0f, 0.5f}) {
        const SGlimColor color = curve.Evaluate(x);
        EXPECT_EQ(color.m_fRed, 1.0f) << x;
        EXPECT_EQ(color.m_fGreen, 0.0f) << x;
    }
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f).m_fGreen, 0.5f);
}

TEST(GlimRandom, VariationStaysInItsRangeAndDrawsOnlyWhenItVaries)
{
    Engine::CRandom& random = Engine::GetGlobalRandom();
    random.Seed(1234);
    struct SCase {
        float b, v, low, high;
    };
    // A variation up to 1 is a fraction of the base: 2 varied by 1 spans 0 to 4. A variation of 2
    // around 1 also spans 0 to 4, not -1 to 3, so the range does not cross zero.
    for (const SCase& c : {SCase{1, 2, 0, 4}, SCase{1, 0.5f, 0.5f, 1.5f}, SCase{2, 1, 0, 4}, SCase{-1, 0.5f, -1.5f,
                                                                                                     -0.5f}}) {
        float lowest = 1e9f;
        float highest = -1e9f;
        for (int i = 0; i < 2000; ++i) {
            const float value = GlimRandomVary(c.b, c.v);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        EXPECT_GE(lowest, c.low) << c.b << " " << c.v;
        EXPECT_LE(highest, c.high) << c.b << " " << c.v;
        // The draws spread over most of the range, so a rule that ignores v is caught.
        EXPECT_LT(lowest, c.low + (c.high - c.low) * 0.1f) << c.b << " " << c.v;
        EXPECT_GT(highest, c.high - (c.high - c.low) * 0.1f) << c.b << " " << c.v;
    }

    // The call counter shows whether a draw was taken; a needless one would shift every later
    // value of a seeded sequence.
    const uint32_t nCalls = random.GetCalls();
    EXPECT_EQ(GlimRandomVary(3, 0), 3.0f);
    EXPECT_EQ(GlimRandomVarySigned(-3, 0), -3.0f);
    EXPECT_EQ(GlimRandomSign(0), 0.0f);
    EXPECT_EQ(random.GetCalls(), nCalls) << "nothing to vary draws nothing";

    // The draw is f = 2u - 1 of the next value: a known sequence gives known results.
    random.Seed(99);
    // Both generators must advance together, so this also fails if GlimRandomVary takes more or
    // fewer than one draw per call.
    Engine::CRandom copy(99);
    const float u = copy.NextFloat();
    EXPECT_FLOAT_EQ(GlimRandomVary(1, 0.5f), 1.0f + 0.5f * (u * 2.0f - 1.0f));
    const float u2 = copy.NextFloat();
    EXPECT_FLOAT_EQ(GlimRandomVary(1, 2), 2.0f * (1.0f + (u2 * 2.0f - 1.0f)));
}

TEST(GlimRandom, SignedVariationKeepsTheSignAndRandomSignFollowsTheDraw)
{
    Engine::CRandom& random = Engine::GetGlobalRandom();
    random.Seed(77);
    for (int i = 0; i < 500; ++i) {
        EXPECT_LT(GlimRandomVarySigned(-1, 0.5f), 0.0f);
        EXPECT_GE(GlimRandomVarySigned(1, 0.5f), 0.0f);
    }

    random.Seed(5);
    Engine::CRandom copy(5);
    int nNegated = 0;
    for (int i = 0; i < 64; ++i) {
        // The lowest bit of the draw picks the sign, and an odd draw negates.
        const bool bOdd = (copy.Next() & 1u) != 0;
        const float value = GlimRandomSign(2.5f);
        EXPECT_EQ(value, bOdd ? -2.5f : 2.5f);
        nNegated += bOdd ? 1 : 0;
    }
    // Both signs must turn up among the 64 draws, or the comparison above would have exercised one
    // branch only.
    EXPECT_GT(nNegated, 0);
    EXPECT_LT(nNegated, 64);
}
