#pragma once

#include "engine/core/Matrix44.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

// Splitting an affine placement into translation, rotation and stretch so that two placements can be blended
// without shearing or shrinking on the way (a polar decomposition by Newton iteration), and putting the parts
// back together. Single precision, except where the eigenvalue sweeps need double.

namespace Engine::Geometry {

// The input equals T·F·R·U·K·Uᵀ: T translates by t, F = f·I, R is the rotation of q, U the rotation of u and
// K = diag(k.x, k.y, k.z).
struct CAffineParts
{
    CVector4 t;  // translation; w = 0
    CQuat q;     // essential rotation
    CQuat u;     // stretch rotation: the axes along which the stretch acts
    CVector4 k;  // stretch factors along u's axes; w = 1
    float f = 1; // sign of the determinant: 1 or -1
};

// Reads rows 0-2 of A (the linear part and the translation column).
CAffineParts DecomposeAffine(const CMatrix44& A);
// Rows 0-2 of the result hold the composed map.
CMatrix44 ComposeAffine(const CAffineParts& parts);

// M = Q·S with Q orthogonal (a reflection when the determinant is negative) and S symmetric; returns the
// determinant. Singular inputs take a rank-2 or rank-1 path; a zero matrix gives Q = identity.
float PolarDecompose(const CMatrix44& M, CMatrix44& Q, CMatrix44& S);
// Eigenvectors of the symmetric S as the columns of U; returns the eigenvalues (w = 1).
CVector4 SpectralDecompose(const CMatrix44& S, CMatrix44& U);
// The quaternion of a rotation matrix; entry [3][3] scales the result when it is not 1.
CQuat QuatFromRotationMatrix(const CMatrix44& m);
// The correction p that turns the stretch rotation u into the one closest to the identity (u·p), permuting k to
// match.
CQuat Snuggle(const CQuat& u, CVector4& k);

} // namespace Engine::Geometry
