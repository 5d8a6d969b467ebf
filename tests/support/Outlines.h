#pragma once
// Closed outlines for the tests of what fills them (the tessellator, area emitters, mesh masks): plain ones and ones
// that cross themselves a great many times, at any size.

#include "engine/core/Vector.h"

#include <cmath>
#include <vector>

namespace TestSupport {

// A star of points alternately far from (fOuter) and near (fInner) the centre (fCentre, fCentre), each turned by
// nearly 137.5 degrees from the last: its long edges cross each other about n * n / 4 times.
inline std::vector<Engine::Geometry::CVector3> CrossingStar(int nPoints, float fCentre = 50.0f, float fOuter = 50.0f,
                                                            float fInner = 5.0f)
{
    std::vector<Engine::Geometry::CVector3> points;
    points.reserve(static_cast<size_t>(nPoints));
    for (int i = 0; i < nPoints; ++i) {
        const float fRadius = i % 2 == 1 ? fOuter : fInner;
        const double dAngle = i * 2.39996;
        points.push_back({fCentre + fRadius * static_cast<float>(std::cos(dAngle)),
                          fCentre + fRadius * static_cast<float>(std::sin(dAngle)), 0.0f});
    }
    return points;
}

// A circle of n points round (fCentre, fCentre): an outline that never crosses itself.
inline std::vector<Engine::Geometry::CVector3> CirclePoints(int nPoints, float fCentre = 50.0f, float fRadius = 50.0f)
{
    std::vector<Engine::Geometry::CVector3> points;
    points.reserve(static_cast<size_t>(nPoints));
    for (int i = 0; i < nPoints; ++i) {
        const double dAngle = 2.0 * M_PI * i / nPoints;
        points.push_back({fCentre + fRadius * static_cast<float>(std::cos(dAngle)),
                          fCentre + fRadius * static_cast<float>(std::sin(dAngle)), 0.0f});
    }
    return points;
}

}  // namespace TestSupport
