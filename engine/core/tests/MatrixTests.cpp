/*
 * Checks the 2x3, 3x4 and 4x4 matrices against values worked out by hand and against the identity
 * that a matrix times its inverse must give. Points are column vectors: in a product the right
 * operand acts on the point first, and the translation sits in the last column. Results built from
 * small whole numbers are compared exactly, while rotated or inverted ones get a tolerance.
 */
#include "engine/core/Matrix.h"
#include "engine/core/Matrix23.h"
#include "engine/core/Matrix44.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine::Geometry;

namespace {

const float kHalfPi = static_cast<float>(M_PI / 2);

void ExpectNear(const CMatrix& a, const CMatrix& b, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << "entry " << i << "," << j;
}

void ExpectNear(const CVector3& a, const CVector3& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

} // namespace

TEST(Matrix23, MultiplyAppliesRightOperandFirst)
{
    const CMatrix23 translate{1, 0, 5, 0, 1, 7};
    const CMatrix23 scale{2, 0, 0, 0, 3, 0};
    const CVector2 p{1, 1};
    // Scaling first takes (1, 1) to (2, 3), and the translation then moves it to (7, 10). In the
    // other order the point moves to (6, 8) and is then scaled to (12, 24).
    EXPECT_EQ(CMatrix23::Multiply(translate, scale).TransformPoint(p), (CVector2{7, 10}));
    EXPECT_EQ(CMatrix23::Multiply(scale, translate).TransformPoint(p), (CVector2{12, 24}));
    EXPECT_TRUE(CMatrix23::Identity().IsIdentity());
    EXPECT_FALSE(translate.IsIdentity());
}

TEST(Matrix23, InvertReturnsSingularInputUnchanged)
{
    const CMatrix23 singular{2, 0, 1, 0, 0, 3};
    EXPECT_EQ(CMatrix23::Invert(singular), singular);
    // A determinant that is small but not zero counts as singular too, so the input comes back
    // instead of huge entries.
    const CMatrix23 nearlySingular{0.001f, 0, 4, 0, 0.001f, 5}; // det 1e-6
    EXPECT_EQ(CMatrix23::Invert(nearlySingular), nearlySingular);

    // The determinant is 2*4 - 1*(-1) = 9, so the inverse holds ninths, which floats can't store
    // exactly.
    const CMatrix23 m{2, 1, 3, -1, 4, -2};
    const CMatrix23 product = CMatrix23::Multiply(m, CMatrix23::Invert(m));
    const float expected[6] = {1, 0, 0, 0, 1, 0};
    const float got[6] = {product.a, product.b, product.tx, product.c, product.d, product.ty};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-6f) << i;
}

TEST(Matrix23, ScaleActsAfterAndRotateBefore)
{
    CMatrix23 m{1, 0, 5, 0, 1, 7};
    // Whole rows are multiplied, translation included: 5*2 = 10 and 7*3 = 21.
    m.Scale(2, 3);
    EXPECT_EQ(m, (CMatrix23{2, 0, 10, 0, 3, 21}));

    CMatrix23 r{1, 0, 5, 0, 1, 7};
    r.Rotate(kHalfPi);
    EXPECT_EQ(r.tx, 5.0f);
    EXPECT_EQ(r.ty, 7.0f);
    const CVector2 p = r.TransformPoint({1, 0}); // rotated to (0, 1) first, then translated
    EXPECT_NEAR(p.x, 5.0f, 1e-6f);
    EXPECT_NEAR(p.y, 8.0f, 1e-6f);

    CMatrix23 t{2, 0, 10, 0, 3, 20};
    // The translation becomes 10 - 2*1 = 8 and 20 - 3*2 = 14, so the offset is subtracted after
    // passing through the matrix.
    t.TranslateLocal(CVector2{1, 2});
    EXPECT_EQ(t.TransformPoint({1, 2}), (CVector2{10, 20})); // the local point lands on the old origin
    t.TranslateLocal(-1, -2);
    EXPECT_EQ(t, (CMatrix23{2, 0, 10, 0, 3, 20}));
}

TEST(Matrix, MultiplyAndInvertAreAffine)
{
    CMatrix m = CMatrix::RotationX(0.7f);
    m = CMatrix::Multiply(CMatrix::RotationZ(-1.2f), m);
    m.ScaleRows(2.0f, 0.5f, 3.0f);
    // Set after ScaleRows, which would have multiplied this column as well.
    m.m[0][3] = 4;
    m.m[1][3] = -2;
    m.m[2][3] = 9;
    ExpectNear(CMatrix::Multiply(m, CMatrix::Invert(m)), CMatrix::Identity(), 1e-5f);
    ExpectNear(CMatrix::Multiply(CMatrix::Invert(m), m), CMatrix::Identity(), 1e-5f);

    const CVector3 p{1, -2, 3};
    ExpectNear(CMatrix::Invert(m).TransformPoint(m.TransformPoint(p)), p, 1e-5f);

    const CMatrix a{{{1, 2, 3, 4}, {0, 1, 0, 5}, {0, 0, 2, 6}}};
    const CMatrix b{{{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}}};
    // The implied last row 0 0 0 1 adds a's own translation: 1*1 + 2*2 + 3*3 + 4 = 18.
    EXPECT_EQ(CMatrix::Multiply(a, b), (CMatrix{{{2, -1, 3, 18}, {1, 0, 0, 7}, {0, 0, 2, 12}}}));
}

TEST(Matrix, InvertReturnsSingularInputUnchanged)
{
    // The second row of the left 3x3 block is twice the first, so its determinant is 0 whatever
    // the translation holds.
    const CMatrix singular{{{1, 2, 3, 4}, {2, 4, 6, 5}, {0, 0, 1, 6}}};
    EXPECT_EQ(CMatrix::Invert(singular), singular);
}

TEST(Matrix, BuildersAndInPlaceOperations)
{
    ExpectNear(CMatrix::RotationZ(kHalfPi), CMatrix{{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}}, 1e-7f);
    ExpectNear(CMatrix::RotationX(kHalfPi), CMatrix{{{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}}}, 1e-7f);
    EXPECT_EQ(CMatrix::FromMatrix23({1, 2, 3, 4, 5, 6}), (CMatrix{{{1, 2, 0, 3}, {4, 5, 0, 6}, {0, 0, 1, 0}}}));

    const CMatrix base{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}};
    CMatrix rows = base;
    rows.ScaleRows(CVector3{2, 0, -1});
    EXPECT_EQ(rows, (CMatrix{{{2, 4, 6, 8}, {0, 0, 0, 0}, {-9, -10, -11, -12}}}));
    CMatrix cols = base;
    // The fourth factor scales the translation column, so 4 becomes -4.
    cols.ScaleColumns(1, 2, 0, -1);
    EXPECT_EQ(cols, (CMatrix{{{1, 4, 0, -4}, {5, 12, 0, -8}, {9, 20, 0, -12}}}));

    CMatrix t{{{2, 0, 0, 1}, {0, 3, 0, 1}, {0, 0, 4, 1}}};
    t.TranslateLocal({1, 1, 1});
    EXPECT_EQ(t.TransformPoint({1, 1, 1}), (CVector3{1, 1, 1}));
}

TEST(Matrix44, ProjectionsFollowTheirFormulas)
{
    const CMatrix44 o = CMatrix44::Ortho(0, 800, 600, 0, -1, 1);
    // A default matrix is the identity, so just the entries that differ from it need setting.
    CMatrix44 expectedOrtho;
    expectedOrtho.m[0][0] = 2.0f / 800;
    expectedOrtho.m[0][3] = -1;
    expectedOrtho.m[1][1] = -2.0f / 600;
    expectedOrtho.m[1][3] = 1;
    expectedOrtho.m[2][2] = -1;
    expectedOrtho.m[2][3] = 0;
    EXPECT_EQ(o, expectedOrtho);

    // With near 1 and far 5, the depth entries are -(5+1)/(5-1) = -1.5 and -2*5*1/(5-1) = -2.5.
    const CMatrix44 f = CMatrix44::Frustum(-1, 3, -2, 2, 1, 5);
    const float expectedFrustum[4][4] = {
        {0.5f, 0, 0.5f, 0}, {0, 0.5f, 0, 0}, {0, 0, -1.5f, -2.5f}, {0, 0, -1, 0}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FLOAT_EQ(f.m[i][j], expectedFrustum[i][j]) << i << "," << j;
}

TEST(Matrix44, MultiplyAndScale)
{
    CMatrix44 a;
    a.m[0][3] = 5;
    CMatrix44 b;
    b.m[0][0] = 2;
    b.m[3][0] = 1;
    const CMatrix44 p = CMatrix44::Multiply(a, b);
    EXPECT_EQ(p.m[0][0], 7.0f); // 1·2 + 5·1
    EXPECT_EQ(p.m[0][3], 5.0f);
    EXPECT_EQ(p.m[3][0], 1.0f);

    CMatrix44 s = a;
    // Unlike CMatrix23::Scale, this one acts on the point before the matrix does.
    s.Scale(2, 3, 4);
    EXPECT_EQ(s.m[0][0], 2.0f);
    EXPECT_EQ(s.m[1][1], 3.0f);
    EXPECT_EQ(s.m[2][2], 4.0f);
    EXPECT_EQ(s.m[0][3], 5.0f); // the translation column is not scaled
}
