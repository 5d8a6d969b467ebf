#pragma once
// Where a spline modifier's path runs: a point and a direction of the owner's mask spline at a parameter, in the
// owner's normalised space and with the owner's mirroring applied.

#include "engine/core/Spline.h"

#include <cmath>

namespace PlaceSDK {

class CPlaceObject;

struct CSplinePathPoint {
    Engine::Geometry::CVector3 point;
    // Unit length, unless the spline stands still there (then as the spline gives it).
    Engine::Geometry::CVector3 tangent;
};

// The spline at p: by arc length (bNormalize) or by equal shares per segment; an open spline clamps p to 0..1, a
// closed one wraps it. A mirrored owner mirrors the point and the direction.
CSplinePathPoint GetSplinePathPoint(const CPlaceObject& owner, const Engine::Geometry::CSpline& spline, float p,
                                    bool bNormalize);

// The floating remainder of p by 1, moved into 0..1 when negative.
inline float WrapUnit(float p)
{
    p = std::fmod(p, 1.0f);
    return p < 0.0f ? p + 1.0f : p;
}

}  // namespace PlaceSDK
