#pragma once

namespace Engine::Geometry {

// A 4x4 matrix for projections and the affine decomposition: row-major, translation in column 3 of rows 0-2,
// projective row in row 3. Multiply(A, B) applies B first.
struct CMatrix44
{
    float m[4][4] = {{1.0f, 0.0f, 0.0f, 0.0f},
                     {0.0f, 1.0f, 0.0f, 0.0f},
                     {0.0f, 0.0f, 1.0f, 0.0f},
                     {0.0f, 0.0f, 0.0f, 1.0f}};

    static CMatrix44 Identity() { return {}; }
    static CMatrix44 Multiply(const CMatrix44& A, const CMatrix44& B);
    // Orthographic projection of the box [l, r] × [b, t] × [-n, -f] onto the unit cube.
    static CMatrix44 Ortho(float l, float r, float b, float t, float n, float f);
    // Perspective projection of the frustum with the near rectangle [l, r] × [b, t] at distance n.
    static CMatrix44 Frustum(float l, float r, float b, float t, float n, float f);

    // Scales columns 0-2 (M × diag(sx, sy, sz, 1)): the scale acts before this map.
    void Scale(float sx, float sy, float sz);

    bool operator==(const CMatrix44& o) const;
    bool operator!=(const CMatrix44& o) const { return !(*this == o); }
};

} // namespace Engine::Geometry
