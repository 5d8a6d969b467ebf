#pragma once

// Small float vectors and the axis-angle rotation: plain values, copied by assignment, no invariants.

namespace Engine::Geometry {

struct CVector2
{
    float x = 0.0f;
    float y = 0.0f;

    // Scales to unit length; vectors of length 0.00001 or less are left as they are.
    void Normalize();
    // Rotates in place; a positive angle turns +x towards +y.
    void Rotate(float angle);
    float Length() const;
    static float Distance(const CVector2& a, const CVector2& b);

    // Exact float comparison: a NaN component is never equal.
    bool operator==(const CVector2& other) const { return x == other.x && y == other.y; }
    bool operator!=(const CVector2& other) const { return !(*this == other); }
    CVector2 operator+(const CVector2& o) const { return {x + o.x, y + o.y}; }
    CVector2 operator-(const CVector2& o) const { return {x - o.x, y - o.y}; }
    CVector2 operator*(float s) const { return {x * s, y * s}; }
};

struct CVector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Scales to unit length; vectors of length 0.00001 or less are left as they are.
    void Normalize();
    float Length() const;
    static float Dot(const CVector3& a, const CVector3& b);
    static CVector3 Cross(const CVector3& a, const CVector3& b);

    bool operator==(const CVector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const CVector3& o) const { return !(*this == o); }
    CVector3 operator+(const CVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    CVector3 operator-(const CVector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    CVector3 operator*(float s) const { return {x * s, y * s, z * s}; }
};

struct CVector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    bool operator==(const CVector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const CVector4& o) const { return !(*this == o); }
    CVector4 operator+(const CVector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    CVector4 operator-(const CVector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
};

// A rotation by angle (radians) about the axis (x, y, z); the axis need not be unit length. The default value is
// the null rotation about +x, the form the rest of the engine treats as "no rotation".
struct CAXYZ
{
    float angle = 0.0f;
    float x = 1.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool operator==(const CAXYZ& o) const { return angle == o.angle && x == o.x && y == o.y && z == o.z; }
    bool operator!=(const CAXYZ& o) const { return !(*this == o); }
};

} // namespace Engine::Geometry
