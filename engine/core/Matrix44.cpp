/*
 * Multiplies and scales full 4x4 matrices and builds the two projections, which look down the
 * negative z axis and map depth to -1 at the near plane and 1 at the far one.
 */
#include "engine/core/Matrix44.h"

namespace Engine::Geometry {

namespace {
// A new CMatrix44 is the identity, so the projections start from here to avoid leftover ones on
// the diagonal; Frustum needs m[3][3] to stay 0.
CMatrix44 Zero()
{
    CMatrix44 r;
    for (auto& row : r.m)
        for (float& v : row)
            v = 0.0f;
    return r;
}
} // namespace

CMatrix44 CMatrix44::Multiply(const CMatrix44& A, const CMatrix44& B)
{
    CMatrix44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = A.m[i][0] * B.m[0][j] + A.m[i][1] * B.m[1][j] + A.m[i][2] * B.m[2][j] +
                        A.m[i][3] * B.m[3][j];
    return r;
}

// Opposite bounds must differ, as each difference is a divisor. With l = 0 and r = 800, x = 0 goes
// to -1 and x = 800 to 1.
CMatrix44 CMatrix44::Ortho(float l, float r, float b, float t, float n, float f)
{
    CMatrix44 o = Zero();
    o.m[0][0] = 2.0f / (r - l);
    o.m[0][3] = -(r + l) / (r - l);
    o.m[1][1] = 2.0f / (t - b);
    o.m[1][3] = -(t + b) / (t - b);
    o.m[2][2] = -2.0f / (f - n);
    o.m[2][3] = -(f + n) / (f - n);
    o.m[3][3] = 1.0f;
    return o;
}

CMatrix44 CMatrix44::Frustum(float l, float r, float b, float t, float n, float f)
{
    CMatrix44 o = Zero();
    o.m[0][0] = 2.0f * n / (r - l);
    o.m[0][2] = (r + l) / (r - l);
    o.m[1][1] = 2.0f * n / (t - b);
    o.m[1][2] = (t + b) / (t - b);
    o.m[2][2] = -(f + n) / (f - n);
    o.m[2][3] = -2.0f * f * n / (f - n);
    // Makes w equal to -z, so the later divide by w shrinks distant points.
    o.m[3][2] = -1.0f;
    return o;
}

void CMatrix44::Scale(float sx, float sy, float sz)
{
    for (auto& row : m) {
        row[0] *= sx;
        row[1] *= sy;
        row[2] *= sz;
    }
}

bool CMatrix44::operator==(const CMatrix44& o) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != o.m[i][j])
                return false;
    return true;
}

} // namespace Engine::Geometry
