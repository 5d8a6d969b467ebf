/*
 * Length-based and trigonometric operations on the float vectors. Normalize and Rotate change the
 * vector in place, while the others only return a result.
 */
#include "engine/core/Vector.h"

#include <cmath>

namespace Engine::Geometry {

namespace {
// Keeps 1 / length from growing huge or dividing by zero; a NaN length fails the test too, leaving
// the vector alone.
const float kNormalizeThreshold = 0.00001f;
}

void CVector2::Normalize()
{
    const float length = Length();
    if (length > kNormalizeThreshold) {
        const float k = 1.0f / length;
        x *= k;
        y *= k;
    }
}

void CVector2::Rotate(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Both results are computed before either is stored, because ny still needs the old x.
    const float nx = x * c - y * s;
    const float ny = x * s + y * c;
    x = nx;
    y = ny;
}

float CVector2::Length() const
{
    return std::sqrt(x * x + y * y);
}

float CVector2::Distance(const CVector2& a, const CVector2& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

void CVector3::Normalize()
{
    const float length = Length();
    if (length > kNormalizeThreshold) {
        const float k = 1.0f / length;
        x *= k;
        y *= k;
        z *= k;
    }
}

float CVector3::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

float CVector3::Dot(const CVector3& a, const CVector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

CVector3 CVector3::Cross(const CVector3& a, const CVector3& b)
{
    // Order matters: +x cross +y gives +z, and swapping the arguments negates the result.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace Engine::Geometry
