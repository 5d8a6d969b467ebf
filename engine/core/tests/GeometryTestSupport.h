#pragma once
// Shapes the geometry tests build in code.

#include "engine/core/Polyline.h"
#include "engine/core/Spline.h"

#include <initializer_list>

namespace GeometryTest {

// A polygon in the plane z = 0, its points in the given order.
inline Engine::Geometry::CPolyline Polygon(std::initializer_list<Engine::Geometry::CVector2> points)
{
    Engine::Geometry::CPolyline polyline;
    for (const Engine::Geometry::CVector2& p : points)
        polyline.AddPoint({p.x, p.y, 0});
    return polyline;
}

// A spline key with its two handles.
inline Engine::Geometry::CSpline::CKeyPoint Key(Engine::Geometry::CVector3 position,
                                               Engine::Geometry::CVector3 inHandle,
                                               Engine::Geometry::CVector3 outHandle)
{
    Engine::Geometry::CSpline::CKeyPoint key;
    key.position = position;
    key.inHandle = inHandle;
    key.outHandle = outHandle;
    return key;
}

}  // namespace GeometryTest
