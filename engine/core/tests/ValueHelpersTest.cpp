/*
 * Pins the results of the small fraction, rectangle, clamping, minimum and easing helpers. Most
 * checks run from tables whose loops stream the input into the failure message, so a broken row
 * can be told from its neighbours. The tests share no state and can run in any order.
 */
#include "engine/core/ValueHelpers.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

using Engine::Geometry::CIntRect;
using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;

// Both parts are divided by their greatest common divisor and the sign stays on the numerator:
// -1280/720 share 80 and give -16/9. With one part zero the other is the divisor, so 5/0 becomes
// 1/0. INT32_MIN is there because its absolute value does not fit in int32_t.
TEST(ValueHelpers, ReduceFraction) {
    const struct {
        int32_t nNumerator, nDenominator;
        int32_t nExpectedNumerator, nExpectedDenominator;
    } aCases[] = {
        {800, 600, 4, 3},
        {-1280, 720, -16, 9},
        {1920, 1080, 16, 9},
        {5, 0, 1, 0},
        {0, 7, 0, 1},
        {7, 13, 7, 13},
        {0, 0, 0, 0},  // no divisor: left as it is rather than dividing by zero
        {INT32_MIN, 2, INT32_MIN / 2, 1},
    };
    for (const auto& c : aCases) {
        const Engine::CFraction result = Engine::ReduceFraction(c.nNumerator, c.nDenominator);
        EXPECT_EQ(result.numerator, c.nExpectedNumerator) << c.nNumerator << "/" << c.nDenominator;
        EXPECT_EQ(result.denominator, c.nExpectedDenominator) << c.nNumerator << "/" << c.nDenominator;
    }
}

TEST(ValueHelpers, FloatRectangles) {
    const CRect rect = Engine::RectIntToFloat(CIntRect{-2, 3, 10, 20});
    EXPECT_EQ(rect, (CRect{-2.0f, 3.0f, 10.0f, 20.0f}));

    // All four edges are inside.
    const struct {
        CVector2 point;
        bool bInside;
    } aCases[] = {
        {{-2.0f, 3.0f}, true},  {{10.0f, 20.0f}, true},  {{10.0f, 3.0f}, true},   {{0.0f, 10.0f}, true},
        {{10.01f, 10.0f}, false}, {{0.0f, 20.01f}, false}, {{-2.01f, 10.0f}, false}, {{0.0f, 2.99f}, false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(Engine::RectContainsPointF(c.point, rect), c.bInside) << c.point.x << ", " << c.point.y;

    // Only the sides the point lies beyond move: (5, -3) takes right from 1 to 5 and top from 0 to
    // -3. The last point is inside and changes nothing.
    CRect grown{0.0f, 0.0f, 1.0f, 1.0f};
    Engine::RectIncludePoint(CVector2{5.0f, -3.0f}, grown);
    EXPECT_EQ(grown, (CRect{0.0f, -3.0f, 5.0f, 1.0f}));
    Engine::RectIncludePoint(CVector2{-1.0f, 4.0f}, grown);
    EXPECT_EQ(grown, (CRect{-1.0f, -3.0f, 5.0f, 4.0f}));
    Engine::RectIncludePoint(CVector2{2.0f, 2.0f}, grown);
    EXPECT_EQ(grown, (CRect{-1.0f, -3.0f, 5.0f, 4.0f}));
}

TEST(ValueHelpers, ClampMinAndEasing) {
    EXPECT_EQ(Engine::ClampToRange(-1.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(Engine::ClampToRange(2.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Engine::ClampToRange(0.25f, 0.0f, 1.0f), 0.25f);
    EXPECT_EQ(Engine::MinFloat(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(Engine::MinFloat(3.0f, 2.0f), 2.0f);
    // Equal values give the second: +0 and -0 tell them apart.
    EXPECT_TRUE(std::signbit(Engine::MinFloat(0.0f, -0.0f)));

    // The values follow 2t² up to one half and 1 - 2(1 - t)² after it, so 0.25 gives 0.125 and
    // 0.75 gives 0.875.
    const struct {
        float t, fExpected;
    } aEase[] = {
        {0.0f, 0.0f}, {0.25f, 0.125f}, {0.5f, 0.5f}, {0.75f, 0.875f}, {1.0f, 1.0f},
    };
    for (const auto& c : aEase)
        EXPECT_FLOAT_EQ(Engine::EaseInOutQuad(c.t), c.fExpected) << c.t;
    // Steps of 0.01 would show a drop where the two halves meet.
    float fPrevious = 0.0f;
    for (int n = 1; n <= 100; ++n) {
        const float fValue = Engine::EaseInOutQuad(n / 100.0f);
        ASSERT_GE(fValue, fPrevious);
        fPrevious = fValue;
    }
}
