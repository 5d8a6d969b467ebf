#pragma once

#include "engine/core/Vector.h"

namespace Engine::Geometry {

// A rotation quaternion, w first: the rotation by a about the unit axis n is (cos(a/2), n·sin(a/2)).
struct CQuat
{
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool operator==(const CQuat& o) const { return w == o.w && x == o.x && y == o.y && z == o.z; }
    bool operator!=(const CQuat& o) const { return !(*this == o); }
};

// The axis is taken as it is, not normalised.
CQuat QuatFromAXYZ(const CAXYZ& r);
// Rotations too small to carry an axis (|sin(angle/2)| <= 0.0001) give (0, 0, 0, 0), angle included.
CAXYZ AXYZFromQuat(const CQuat& q);
// Spherical interpolation along the shorter arc; the result is not renormalised.
CQuat QuatSlerp(const CQuat& from, const CQuat& to, float t);
// Rotation about x by ax, then about y by ay, then about z by az.
CQuat QuatFromEuler(float ax, float ay, float az);

} // namespace Engine::Geometry
