#pragma once

#include "engine/core/Vector.h"

namespace Engine::Geometry {

// A 2D affine map for screen-space work: (x, y) goes to (a·x + b·y + tx, c·x + d·y + ty). Points are column
// vectors on the right, so Multiply(A, B) applies B first.
struct CMatrix23
{
    float a = 1.0f;
    float b = 0.0f;
    float tx = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float ty = 0.0f;

    static CMatrix23 Identity() { return {}; }
    static CMatrix23 Multiply(const CMatrix23& A, const CMatrix23& B);
    // A (nearly) singular matrix comes back unchanged, so callers composing with it keep the forward map.
    static CMatrix23 Invert(const CMatrix23& M);

    CVector2 TransformPoint(const CVector2& p) const;
    // Exact comparison with the identity.
    bool IsIdentity() const;
    // Scales after this map, translation included (diag(sx, sy) × M).
    void Scale(float sx, float sy);
    // Rotates before this map, in its local frame (M × R(angle)); the translation stays.
    void Rotate(float angle);
    // Moves the local point at offset onto this map's origin (M × T(-offset)).
    void TranslateLocal(const CVector2& offset);
    void TranslateLocal(float ox, float oy);

    bool operator==(const CMatrix23& o) const
    {
        return a == o.a && b == o.b && tx == o.tx && c == o.c && d == o.d && ty == o.ty;
    }
    bool operator!=(const CMatrix23& o) const { return !(*this == o); }
};

} // namespace Engine::Geometry
