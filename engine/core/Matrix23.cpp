/*
 * Combines, inverts and applies 2D affine maps held as six floats, with an implied bottom row of
 * (0, 0, 1). Multiply and Invert return new maps, while Scale, Rotate and TranslateLocal edit the
 * map in place, and the order of those edits affects the result.
 */
#include "engine/core/Matrix23.h"

#include <cmath>

namespace Engine::Geometry {

CMatrix23 CMatrix23::Multiply(const CMatrix23& A, const CMatrix23& B)
{
    CMatrix23 r;
    r.a = A.a * B.a + A.b * B.c;
    r.b = A.a * B.b + A.b * B.d;
    r.tx = A.a * B.tx + A.b * B.ty + A.tx;
    r.c = A.c * B.a + A.d * B.c;
    r.d = A.c * B.b + A.d * B.d;
    r.ty = A.c * B.tx + A.d * B.ty + A.ty;
    return r;
}

CMatrix23 CMatrix23::Invert(const CMatrix23& M)
{
    const float det = M.a * M.d - M.c * M.b;
    if (std::fabs(det) < 0.00001f)
        return M;
    const float k = 1.0f / det;
    CMatrix23 r;
    r.a = k * M.d;
    r.b = -k * M.b;
    r.c = -k * M.c;
    r.d = k * M.a;
    // The inverse translation is built from the inverted linear part, so r.a to r.d must be set
    // before these two lines.
    r.tx = -(r.a * M.tx + r.b * M.ty);
    r.ty = -(r.c * M.tx + r.d * M.ty);
    return r;
}

CVector2 CMatrix23::TransformPoint(const CVector2& p) const
{
    return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty};
}

bool CMatrix23::IsIdentity() const
{
    return a == 1.0f && b == 0.0f && tx == 0.0f && c == 0.0f && d == 1.0f && ty == 0.0f;
}

void CMatrix23::Scale(float sx, float sy)
{
    a *= sx;
    b *= sx;
    tx *= sx;
    c *= sy;
    d *= sy;
    ty *= sy;
}

void CMatrix23::Rotate(float angle)
{
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    // Each new value needs both old entries of its row, hence the temporaries. A quarter turn of
    // the identity gives a = 0, b = -1, c = 1, d = 0.
    const float na = a * cs + b * sn;
    const float nb = b * cs - a * sn;
    const float nc = c * cs + d * sn;
    const float nd = d * cs - c * sn;
    a = na;
    b = nb;
    c = nc;
    d = nd;
}

void CMatrix23::TranslateLocal(const CVector2& offset)
{
    TranslateLocal(offset.x, offset.y);
}

void CMatrix23::TranslateLocal(float ox, float oy)
{
    tx -= a * ox + b * oy;
    ty -= c * ox + d * oy;
}

} // namespace Engine::Geometry
