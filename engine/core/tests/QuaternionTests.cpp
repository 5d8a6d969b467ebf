#include "engine/core/Matrix.h"
#include "engine/core/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine::Geometry;

namespace {

const float kPi = static_cast<float>(M_PI);

void ExpectNear(const CQuat& a, const CQuat& b, float tolerance = 1e-6f)
{
    EXPECT_NEAR(a.w, b.w, tolerance);
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void ExpectNear(const CAXYZ& a, const CAXYZ& b, float tolerance)
{
    EXPECT_NEAR(a.angle, b.angle, tolerance);
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

} // namespace

TEST(Quaternion, AxisAngleConversions)
{
    ExpectNear(QuatFromAXYZ({kPi, 0, 0, 1}), {0, 0, 0, 1});
    // The axis is used as given: a long axis gives a long quaternion.
    ExpectNear(QuatFromAXYZ({kPi, 0, 2, 0}), {0, 0, 2, 0});
    EXPECT_EQ(AXYZFromQuat({1, 0, 0, 0}), (CAXYZ{0, 0, 0, 0}));
    // Rounding can push w just above 1; that is still no rotation.
    EXPECT_EQ(AXYZFromQuat({1.0000001f, 0, 0, 0}), (CAXYZ{0, 0, 0, 0}));

    const CAXYZ cases[] = {{1, 0, 1, 0}, {0.25f, 1, 0, 0}, {3.0f, 0.6f, 0, 0.8f}, {5.5f, 0, 0, -1}};
    for (const CAXYZ& r : cases)
        ExpectNear(AXYZFromQuat(QuatFromAXYZ(r)), r, 1e-5f);
}

TEST(Quaternion, SlerpTakesTheShorterArcWithoutRenormalising)
{
    ExpectNear(QuatSlerp({1, 0, 0, 0}, {-1, 0, 0, 0}, 0.5f), {1, 0, 0, 0});

    const CQuat from = QuatFromAXYZ({0, 0, 0, 1});
    const CQuat to = QuatFromAXYZ({kPi / 2, 0, 0, 1});
    ExpectNear(QuatSlerp(from, to, 0.0f), from);
    ExpectNear(QuatSlerp(from, to, 1.0f), to);
    ExpectNear(QuatSlerp(from, to, 0.5f), QuatFromAXYZ({kPi / 4, 0, 0, 1}));
    // The far representation of the target is negated first; t = 1 gives it back negated.
    const CQuat far{-to.w, -to.x, -to.y, -to.z};
    ExpectNear(QuatSlerp(from, far, 0.5f), QuatFromAXYZ({kPi / 4, 0, 0, 1}));
    ExpectNear(QuatSlerp(from, far, 1.0f), to);
    // Nearly equal inputs blend linearly, so a non-unit input stays non-unit.
    ExpectNear(QuatSlerp({2, 0, 0, 0}, {2, 0, 0, 0}, 0.3f), {2, 0, 0, 0});
}

TEST(Quaternion, EulerAppliesXThenYThenZ)
{
    ExpectNear(QuatFromEuler(0, 0, kPi / 2), QuatFromAXYZ({kPi / 2, 0, 0, 1}));
    ExpectNear(QuatFromEuler(0.4f, 0, 0), QuatFromAXYZ({0.4f, 1, 0, 0}));
    ExpectNear(QuatFromEuler(0, -0.9f, 0), QuatFromAXYZ({-0.9f, 0, 1, 0}));

    // x by 90°, then z by 90°: +y goes to +z (x turn), and +z stays under the z turn.
    const CMatrix m = CMatrix::FromQuat(QuatFromEuler(kPi / 2, 0, kPi / 2));
    const CVector3 p = m.TransformPoint({0, 1, 0});
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, 0, 1e-6f);
    EXPECT_NEAR(p.z, 1, 1e-6f);
    const CVector3 q = m.TransformPoint({1, 0, 0}); // x turn keeps it, z turn takes it to +y
    EXPECT_NEAR(q.x, 0, 1e-6f);
    EXPECT_NEAR(q.y, 1, 1e-6f);
    EXPECT_NEAR(q.z, 0, 1e-6f);
}

TEST(Quaternion, MatrixFromQuat)
{
    const float h = std::cos(kPi / 4);
    const CMatrix m = CMatrix::FromQuat({h, 0, 0, std::sin(kPi / 4)});
    const CVector3 p = m.TransformPoint({1, 0, 0});
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, 1, 1e-6f);
    EXPECT_NEAR(p.z, 0, 1e-6f);

    const CQuat q = QuatFromAXYZ({1.1f, 0.48f, 0.6f, 0.64f});
    const CMatrix a = CMatrix::FromQuat(q);
    const CMatrix t = CMatrix::FromQuatTransposed(q);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.m[i][3], 0.0f);
        EXPECT_EQ(t.m[i][3], 0.0f);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(t.m[i][j], a.m[j][i]) << i << "," << j;
    }
    const CMatrix product = CMatrix::Multiply(a, t);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-6f);

    // Not normalised: the entries follow the formula for a long quaternion too.
    const CMatrix s = CMatrix::FromQuat({2, 0, 0, 0});
    EXPECT_EQ(s, CMatrix::Identity());
    const CMatrix l = CMatrix::FromQuat({0, 0, 0, 2});
    EXPECT_EQ(l.m[0][0], -7.0f);
    EXPECT_EQ(l.m[2][2], 1.0f);
}
