#pragma once

#include "engine/core/Vector.h"

#include <cstdint>

namespace Engine::Geometry {

// An integer point, for pixels and grid cells.
struct CPoint
{
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint& o) const { return !(*this == o); }
};

// Rounds each component to the nearest integer, halves upwards (also below zero: -2.5 gives -2). Values outside the
// int32 range saturate and NaN gives 0, so a stray float never turns into undefined behaviour.
CPoint RoundPoint(const CVector2& v);

// The rounding of RoundPoint for one value.
int32_t RoundHalfUp(float value);

} // namespace Engine::Geometry
