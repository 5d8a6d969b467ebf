/*
 * Builds, combines and applies 3D affine maps stored as three rows of four. The missing fourth row
 * is taken as (0, 0, 0, 1) throughout, which is why the translation column gets its own treatment
 * in products and inverses. The static functions return new matrices, while the scaling and
 * TranslateLocal methods change the matrix in place.
 */
#include "engine/core/Matrix.h"

#include "engine/core/Matrix23.h"
#include "engine/core/Quaternion.h"

#include <cmath>

namespace Engine::Geometry {

CMatrix CMatrix::Multiply(const CMatrix& A, const CMatrix& B)
{
    CMatrix r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = A.m[i][0] * B.m[0][j] + A.m[i][1] * B.m[1][j] + A.m[i][2] * B.m[2][j];
            // The implied bottom row of B has its 1 in column 3, so A's translation enters the sum
            // only there.
            if (j == 3)
                sum += A.m[i][3];
            r.m[i][j] = sum;
        }
    }
    return r;
}

CMatrix CMatrix::Invert(const CMatrix& M)
{
    const float (*l)[4] = M.m;
    const float det = l[0][0] * (l[1][1] * l[2][2] - l[1][2] * l[2][1]) -
                      l[0][1] * (l[1][0] * l[2][2] - l[1][2] * l[2][0]) +
                      l[0][2] * (l[1][0] * l[2][1] - l[1][1] * l[2][0]);
    // The limit is on the absolute determinant, so it depends on scale: a uniform scale of 0.02
    // gives 0.000008 and returns M, while 0.03 gives 0.000027 and is inverted.
    if (std::fabs(det) < 0.00001f)
        return M;
    const float k = 1.0f / det;
    CMatrix r;
    r.m[0][0] = k * (l[1][1] * l[2][2] - l[1][2] * l[2][1]);
    r.m[0][1] = k * (l[0][2] * l[2][1] - l[0][1] * l[2][2]);
    r.m[0][2] = k * (l[0][1] * l[1][2] - l[0][2] * l[1][1]);
    r.m[1][0] = k * (l[1][2] * l[2][0] - l[1][0] * l[2][2]);
    r.m[1][1] = k * (l[0][0] * l[2][2] - l[0][2] * l[2][0]);
    r.m[1][2] = k * (l[0][2] * l[1][0] - l[0][0] * l[1][2]);
    r.m[2][0] = k * (l[1][0] * l[2][1] - l[1][1] * l[2][0]);
    r.m[2][1] = k * (l[0][1] * l[2][0] - l[0][0] * l[2][1]);
    r.m[2][2] = k * (l[0][0] * l[1][1] - l[0][1] * l[1][0]);
    // Solving q = L·p + t for p gives a translation of minus the inverse of L times t, so the nine
    // linear entries of r must be complete first.
    for (int i = 0; i < 3; ++i)
        r.m[i][3] = -(r.m[i][0] * l[0][3] + r.m[i][1] * l[1][3] + r.m[i][2] * l[2][3]);
    return r;
}

CMatrix CMatrix::FromMatrix23(const CMatrix23& M)
{
    return {{{M.a, M.b, 0.0f, M.tx}, {M.c, M.d, 0.0f, M.ty}, {0.0f, 0.0f, 1.0f, 0.0f}}};
}

// The angle is in radians; a positive quarter turn takes +y to +z.
CMatrix CMatrix::RotationX(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, c, -s, 0.0f}, {0.0f, s, c, 0.0f}}};
}

CMatrix CMatrix::RotationZ(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {{{c, -s, 0.0f, 0.0f}, {s, c, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}}};
}

// With w = z = 0.7071 the first two rows become (0, -1, 0) and (1, 0, 0), the same as RotationZ of
// a quarter turn.
CMatrix CMatrix::FromQuat(const CQuat& q)
{
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    return {{{1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y - 2.0f * z * w, 2.0f * x * z + 2.0f * y * w, 0.0f},
             {2.0f * x * y + 2.0f * z * w, 1.0f - 2.0f * x * x - 2.0f * z * z, 2.0f * y * z - 2.0f * x * w, 0.0f},
             {2.0f * x * z - 2.0f * y * w, 2.0f * y * z + 2.0f * x * w, 1.0f - 2.0f * x * x - 2.0f * y * y, 0.0f}}};
}

CMatrix CMatrix::FromQuatTransposed(const CQuat& q)
{
    // Negating x, y and z flips only the products with w, which swaps each pair of mirrored
    // entries and so gives the transpose.
    return FromQuat({q.w, -q.x, -q.y, -q.z});
}

CVector3 CMatrix::TransformPoint(const CVector3& p) const
{
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

void CMatrix::ScaleRows(float sx, float sy, float sz)
{
    const float s[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] *= s[i];
}

void CMatrix::ScaleRows(const CVector3& s)
{
    ScaleRows(s.x, s.y, s.z);
}

void CMatrix::ScaleColumns(float s0, float s1, float s2, float s3)
{
    const float s[4] = {s0, s1, s2, s3};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] *= s[j];
}

void CMatrix::TranslateLocal(const CVector3& v)
{
    // Only column 3 changes. With no rotation, a translation of 5 along x and v.x = 2, it becomes
    // 3, so the local point 2 now lands on 5.
    for (int i = 0; i < 3; ++i)
        m[i][3] -= m[i][0] * v.x + m[i][1] * v.y + m[i][2] * v.z;
}

bool CMatrix::operator==(const CMatrix& o) const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != o.m[i][j])
                return false;
    return true;
}

} // namespace Engine::Geometry
