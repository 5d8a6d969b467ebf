/*
 * Builds quaternions from axis-angle or Euler angles, turns them back into axis-angle and blends
 * two of them, keeping no state between calls.
 */
#include "engine/core/Quaternion.h"

#include <cmath>

namespace Engine::Geometry {

CQuat QuatFromAXYZ(const CAXYZ& r)
{
    const float half = r.angle * 0.5f;
    const float s = std::sin(half);
    return {std::cos(half), r.x * s, r.y * s, r.z * s};
}

CAXYZ AXYZFromQuat(const CQuat& q)
{
    // The half angle lies in 0..pi, so w = 0.5 gives about 1.047 and a returned angle of 2.094.
    const float h = std::acos(q.w);
    const float s = std::sin(h);
    // Also taken for |w| slightly above 1 from rounding, where acos gives NaN.
    if (!(std::fabs(s) > 0.0001f))
        return {0.0f, 0.0f, 0.0f, 0.0f};
    const float k = 1.0f / s;
    return {2.0f * h, q.x * k, q.y * k, q.z * k};
}

CQuat QuatSlerp(const CQuat& from, const CQuat& to, float t)
{
    CQuat target = to;
    float d = from.w * to.w + from.x * to.x + from.y * to.y + from.z * to.z;
    // q and -q are the same rotation; flipping the target picks the shorter arc.
    if (d < 0.0f) {
        d = -d;
        target = {-to.w, -to.x, -to.y, -to.z};
    }
    float k0, k1;
    // Nearly equal inputs would divide by a sine close to zero, so they blend linearly; d rounded
    // above 1 also goes there, not to acos.
    if (1.0f - d > 0.00001f) {
        const float omega = std::acos(d);
        const float s = std::sin(omega);
        k0 = std::sin((1.0f - t) * omega) / s;
        k1 = std::sin(t * omega) / s;
    } else {
        k0 = 1.0f - t;
        k1 = t;
    }
    return {k0 * from.w + k1 * target.w, k0 * from.x + k1 * target.x, k0 * from.y + k1 * target.y,
            k0 * from.z + k1 * target.z};
}

CQuat QuatFromEuler(float ax, float ay, float az)
{
    const float ca = std::cos(ax * 0.5f), sa = std::sin(ax * 0.5f);
    const float cb = std::cos(ay * 0.5f), sb = std::sin(ay * 0.5f);
    const float cc = std::cos(az * 0.5f), sc = std::sin(az * 0.5f);
    // The product qz * qy * qx written out.
    return {cc * ca * cb + sc * sa * sb, cc * sa * cb - sc * ca * sb, cc * ca * sb + sc * sa * cb,
            sc * ca * cb - cc * sa * sb};
}

} // namespace Engine::Geometry
