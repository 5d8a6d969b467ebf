#pragma once
// Small value helpers shared across the engine: float-rectangle tests, fraction reduction (aspect ratios of video
// modes), clamping and the in-out easing curve.

#include <cstdint>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Vector.h"

namespace Engine {

struct CFraction {
    int32_t numerator = 0;
    int32_t denominator = 0;
};

// The float rectangle with the same four edges.
Geometry::CRect RectIntToFloat(const Geometry::CIntRect& rect);
// All four edges count as inside (unlike Geometry::PointInRect of integer rectangles).
bool RectContainsPointF(const Geometry::CVector2& point, const Geometry::CRect& rect);
// Grows the rectangle just enough to include the point.
void RectIncludePoint(const Geometry::CVector2& point, Geometry::CRect& rect);

// Divides both by the greatest common divisor of |numerator| and the denominator; the numerator keeps its sign.
// A zero denominator gives (1, 0) for any non-zero numerator, and (0, 0) stays (0, 0).
CFraction ReduceFraction(int32_t nNumerator, int32_t nDenominator);

// low below low, high above high, else the value.
float ClampToRange(float fValue, float fLow, float fHigh);
// The smaller of two floats; b when they compare equal (or either is NaN).
float MinFloat(float a, float b);
// Quadratic ease in and out over 0..1: slow at both ends, 0.5 at the middle.
float EaseInOutQuad(float t);
// The position of the first element equal to the key, or -1.
int32_t IndexOfInt(const std::vector<int32_t>& values, int32_t nKey);

}  // namespace Engine
