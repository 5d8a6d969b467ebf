/*
 * Turns float coordinates into integers by taking the floor of value + 0.5.
 */
#include "engine/core/Point.h"

#include <cmath>

namespace Engine::Geometry {

int32_t RoundHalfUp(float value)
{
    const float rounded = std::floor(value + 0.5f);
    if (!(rounded == rounded))
        return 0;
    // A float cannot hold INT32_MAX exactly; 2147483648 is the next value it can.
    if (rounded >= 2147483648.0f)
        return INT32_MAX;
    if (rounded < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

CPoint RoundPoint(const CVector2& v)
{
    return {RoundHalfUp(v.x), RoundHalfUp(v.y)};
}

} // namespace Engine::Geometry
