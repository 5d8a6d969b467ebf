/*
 * Stateless helpers for rectangles, fractions, clamping, easing and searching in a list. They work
 * on their arguments alone, and only RectIncludePoint changes one, the rectangle it grows in
 * place.
 */
#include "engine/core/ValueHelpers.h"

#include <algorithm>

namespace Engine {

Geometry::CRect RectIntToFloat(const Geometry::CIntRect& rect) {
    return Geometry::CRect{static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right),
                           static_cast<float>(rect.bottom)};
}

bool RectContainsPointF(const Geometry::CVector2& point, const Geometry::CRect& rect) {
    return rect.left <= point.x && point.x <= rect.right && rect.top <= point.y && point.y <= rect.bottom;
}

void RectIncludePoint(const Geometry::CVector2& point, Geometry::CRect& rect) {
    rect.left = MinFloat(rect.left, point.x);
    rect.top = MinFloat(rect.top, point.y);
    // A NaN coordinate fails these comparisons as it does those in MinFloat, so it replaces both
    // edges of its axis.
    rect.right = rect.right > point.x ? rect.right : point.x;
    rect.bottom = rect.bottom > point.y ? rect.bottom : point.y;
}

CFraction ReduceFraction(int32_t nNumerator, int32_t nDenominator) {
    // 64-bit so that |INT32_MIN| exists; both zero has no divisor and stays as it is.
    const int64_t nMagnitude = nNumerator < 0 ? -static_cast<int64_t>(nNumerator) : nNumerator;
    if (nMagnitude == 0 && nDenominator == 0)
        return CFraction{0, 0};
    int64_t nA = nMagnitude;
    int64_t nB = nDenominator;
    // Euclid's algorithm: 1920 and 1080 leave 840, 240, 120 and then 0, so the divisor is 120 and
    // the result 16/9. With a zero denominator the loop does not run and the magnitude divides
    // itself, so (-7, 0) gives (-1, 0).
    while (nB != 0) {
        const int64_t nRest = nA % nB;
        nA = nB;
        nB = nRest;
    }
    const int64_t nDivisor = nA;
    int64_t nReducedNumerator = nMagnitude / nDivisor;
    if (nNumerator < 0)
        nReducedNumerator = -nReducedNumerator;
    return CFraction{static_cast<int32_t>(nReducedNumerator), static_cast<int32_t>(nDenominator / nDivisor)};
}

// NaN fails both comparisons and is returned unchanged.
float ClampToRange(float fValue, float fLow, float fHigh) {
    if (fValue < fLow)
        return fLow;
    if (fValue > fHigh)
        return fHigh;
    return fValue;
}

float MinFloat(float a, float b) { return a < b ? a : b; }

float EaseInOutQuad(float t) {
    // The two parabolas meet at t = 0.5: t = 0.25 gives 0.125, and t = 0.75 has u = 0.5 and gives
    // 0.875.
    const float s = 2.0f * t;
    if (s < 1.0f)
        return s * s / 2.0f;
    const float u = s - 1.0f;
    return -(u * (u - 2.0f) - 1.0f) / 2.0f;
}

int32_t IndexOfInt(const std::vector<int32_t>& values, int32_t nKey) {
    const auto it = std::find(values.begin(), values.end(), nKey);
    return it == values.end() ? -1 : static_cast<int32_t>(it - values.begin());
}

}  // namespace Engine
