#pragma once

#include "engine/core/Vector.h"

namespace Engine::Geometry {

struct CMatrix23;
struct CQuat;

// A 3D affine map for scene and mesh work: three rows of four, the linear part L in columns 0-2 and the translation t
// in column 3; a point p goes to L·p + t. Multiply(A, B) applies B first.
struct CMatrix
{
    float m[3][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};

    static CMatrix Identity() { return {}; }
    static CMatrix Multiply(const CMatrix& A, const CMatrix& B);
    // A (nearly) singular matrix comes back unchanged, so callers composing with it keep the forward map.
    static CMatrix Invert(const CMatrix& M);
    // Embeds a 2D map, leaving z alone.
    static CMatrix FromMatrix23(const CMatrix23& M);
    static CMatrix RotationX(float angle);
    static CMatrix RotationZ(float angle);
    // The rotation of q, translation 0; q is used as it is, not normalised.
    static CMatrix FromQuat(const CQuat& q);
    // The transpose of FromQuat: the inverse rotation for a unit quaternion.
    static CMatrix FromQuatTransposed(const CQuat& q);

    CVector3 TransformPoint(const CVector3& p) const;
    // Scales rows 0, 1, 2, translation included: the scale acts after this map.
    void ScaleRows(float sx, float sy, float sz);
    void ScaleRows(const CVector3& s);
    // Scales column j of every row by sj; s3 scales the translation.
    void ScaleColumns(float s0, float s1, float s2, float s3);
    // Moves the local point v onto this map's origin (M × T(-v)).
    void TranslateLocal(const CVector3& v);

    bool operator==(const CMatrix& o) const;
    bool operator!=(const CMatrix& o) const { return !(*this == o); }
};

} // namespace Engine::Geometry
