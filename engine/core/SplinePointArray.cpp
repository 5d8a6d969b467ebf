#include "engine/core/SplinePointArray.h"

namespace PlaceSDK {

using Engine::Geometry::CSpline;
using Engine::Geometry::CVector3;

void CSplinePointArray::UpdateHandles()
{
    m_spline.RebuildLengthTable();
}

void CSplinePointArray::MoveCurveTo(int nSegment, float t, const CVector3& point)
{
    if (nSegment < 0 || nSegment >= m_spline.GetSegmentCount())
        return;
    std::vector<CSpline::CKeyPoint>& keys = m_spline.GetKeys();
    CSpline::CKeyPoint& from = keys[static_cast<std::size_t>(nSegment)];
    CSpline::CKeyPoint& to = keys[static_cast<std::size_t>(nSegment + 1) % keys.size()];
    const CVector3 current = m_spline.GetSegmentPoint(nSegment, t);
    const CVector3 miss{point.x - current.x, point.y - current.y, point.z - current.z};
    auto move = [&miss](CVector3& v, float f) {
        v.x += miss.x * f;
        v.y += miss.y * f;
        v.z += miss.z * f;
    };
    // Moving both inner handles by d moves the point at t by 3t(1 - t)d; near an end that weight vanishes, so the
    // end's key point (with its handles) is what moves.
    const float fWeight = 3.0f * t * (1.0f - t);
    if (fWeight > 0.01f) {
        move(from.outHandle, 1.0f / fWeight);
        move(to.inHandle, 1.0f / fWeight);
    } else {
        CSpline::CKeyPoint& end = t < 0.5f ? from : to;
        move(end.position, 1.0f);
        move(end.inHandle, 1.0f);
        move(end.outHandle, 1.0f);
    }
    UpdateHandles();
}

}  // namespace PlaceSDK
