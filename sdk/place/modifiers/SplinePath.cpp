/*
 * Finds a spline's point and direction at a parameter, mirrors both for a flipped owner, then
 * normalises the direction.
 */
#include "sdk/place/modifiers/SplinePath.h"

#include "sdk/place/PlaceObject.h"

namespace PlaceSDK {

CSplinePathPoint GetSplinePathPoint(const CPlaceObject& owner, const Engine::Geometry::CSpline& spline, float p,
                                    bool bNormalize)
{
    const Engine::Geometry::CSpline::CSegmentPos pos = bNormalize ? spline.GetPoint(p) : spline.ParameterToSegment(p);
    CSplinePathPoint result{spline.GetSegmentPoint(pos.segment, pos.t), spline.GetSegmentTangent(pos.segment, pos.t)};
    // Mirroring maps x = 0.25 to 0.75; a direction has no position, so its sign alone flips.
    if (owner.HasFlag(CPlaceObject::FLAG_FLIP_X)) {
        result.point.x = 1.0f - result.point.x;
        result.tangent.x = -result.tangent.x;
    }
    if (owner.HasFlag(CPlaceObject::FLAG_FLIP_Y)) {
        result.point.y = 1.0f - result.point.y;
        result.tangent.y = -result.tangent.y;
    }
    // A near-zero tangent is left unscaled, which avoids dividing by zero.
    const float fLength = result.tangent.Length();
    if (fLength > 0.00001f)
        result.tangent = result.tangent * (1.0f / fLength);
    return result;
}

}  // namespace PlaceSDK
