/*
 * Checks the split of an affine matrix into translation t, sign f, rotation q and a stretch by
 * factors k along the axes given by u. The helpers build matrices with the translation in the
 * fourth column and compare parts within float tolerances. Known placements pin exact parts. Other
 * inputs are decomposed and composed again, since different parts can describe one matrix.
 * Snuggle, PolarDecompose and QuatFromRotationMatrix are also called directly, so a failure there
 * shows apart from the full round trip.
 */
#include "engine/core/AffineDecompose.h"
#include "engine/core/Matrix.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

using namespace Engine::Geometry;

namespace {

// Cosine and sine of 45 degrees: the w and z of a quarter turn about z, because a quaternion holds
// half the angle.
const float kHalfSqrt2 = 0.70710678f;

// Fills rows 0 to 2 only; the last row stays as default construction leaves it.
CMatrix44 FromRows(const float rows[3][4])
{
    CMatrix44 m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = rows[i][j];
    return m;
}

// Sets three entries and relies on default construction for the zeros elsewhere.
CMatrix44 Diagonal(float a, float b, float c)
{
    CMatrix44 m;
    m.m[0][0] = a;
    m.m[1][1] = b;
    m.m[2][2] = c;
    return m;
}

CMatrix44 Extend(const CMatrix& r)
{
    CMatrix44 m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = r.m[i][j];
    return m;
}

// The angle is in radians. The axis may have any length except zero, which would divide by zero
// here.
CMatrix44 Rotation(float angle, float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    return Extend(CMatrix::FromQuat(QuatFromAXYZ({angle, x / length, y / length, z / length})));
}

// The product a·b in that order, so with the translation in the last column b acts on a point
// first.
CMatrix44 Mul(const CMatrix44& a, const CMatrix44& b)
{
    return CMatrix44::Multiply(a, b);
}

// Compares component by component, so q and -q count as different although they turn alike; use it
// only where the sign is settled.
void ExpectQuat(const CQuat& q, float w, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(q.w, w, 1e-6f) << what;
    EXPECT_NEAR(q.x, x, 1e-6f) << what;
    EXPECT_NEAR(q.y, y, 1e-6f) << what;
    EXPECT_NEAR(q.z, z, 1e-6f) << what;
}

// w is compared exactly because it is a constant, 0 for a translation and 1 for stretch factors,
// not a computed result.
void ExpectVector(const CVector4& v, float x, float y, float z, float w, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-6f) << what;
    EXPECT_NEAR(v.y, y, 1e-6f) << what;
    EXPECT_NEAR(v.z, z, 1e-6f) << what;
    EXPECT_EQ(v.w, w) << what;
}

// Rows 0-2 agree within float precision, relative to the matrix's size.
void ExpectRoundTrip(const CMatrix44& m, const std::string& what)
{
    const CMatrix44 back = ComposeAffine(DecomposeAffine(m));
    // Starting at 1 keeps the tolerance from shrinking below 2e-5 for small matrices; entries near
    // 1000 are allowed an error of about 0.02.
    float scale = 1.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            scale = std::max(scale, std::fabs(m.m[i][j]));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(back.m[i][j], m.m[i][j], 2e-5f * scale) << what << " entry " << i << "," << j;
}

bool AllFinite(const CAffineParts& p)
{
    const float values[] = {p.t.x, p.t.y, p.t.z, p.t.w, p.q.w, p.q.x, p.q.y, p.q.z,
                            p.u.w, p.u.x, p.u.y, p.u.z, p.k.x, p.k.y, p.k.z, p.k.w, p.f};
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Expands the upper 3x3 part along its first row. A negative result means the matrix mirrors,
// which is what f must report.
float Determinant(const CMatrix44& m)
{
    const auto& l = m.m;
    return l[0][0] * (l[1][1] * l[2][2] - l[1][2] * l[2][1]) - l[0][1] * (l[1][0] * l[2][2] - l[1][2] * l[2][0]) +
           l[0][2] * (l[1][0] * l[2][1] - l[1][1] * l[2][0]);
}

} // namespace

TEST(AffineDecompose, KnownPlacements)
{
    const CAffineParts identity = DecomposeAffine(CMatrix44::Identity());
    ExpectVector(identity.t, 0, 0, 0, 0, "identity t");
    ExpectQuat(identity.q, 1, 0, 0, 0, "identity q");
    ExpectQuat(identity.u, 1, 0, 0, 0, "identity u");
    ExpectVector(identity.k, 1, 1, 1, 1, "identity k");
    EXPECT_EQ(identity.f, 1.0f);

    CMatrix44 scaled = Diagonal(2, 2, 2);
    scaled.m[0][3] = 5;
    scaled.m[1][3] = 6;
    scaled.m[2][3] = 7;
    const CAffineParts s = DecomposeAffine(scaled);
    ExpectVector(s.t, 5, 6, 7, 0, "scale t");
    ExpectVector(s.k, 2, 2, 2, 1, "scale k");
    ExpectQuat(s.q, 1, 0, 0, 0, "scale q");
    ExpectQuat(s.u, 1, 0, 0, 0, "scale u");
    EXPECT_EQ(s.f, 1.0f);

    // With f = -1 the sign negates all three axes, so the rotation left over is diag(1, -1, -1),
    // and the stretch stays positive.
    const CAffineParts mirror = DecomposeAffine(Diagonal(-1, 1, 1));
    EXPECT_EQ(mirror.f, -1.0f);
    ExpectQuat(mirror.q, 0, 1, 0, 0, "mirror q"); // F·R must equal the mirror: a half turn about x
    ExpectVector(mirror.k, 1, 1, 1, 1, "mirror k");

    const CAffineParts stretch = DecomposeAffine(Diagonal(3, 2, 1));
    ExpectVector(stretch.k, 3, 2, 1, 1, "stretch k");
    ExpectQuat(stretch.q, 1, 0, 0, 0, "stretch q");
    ExpectQuat(stretch.u, 1, 0, 0, 0, "stretch u");
    EXPECT_EQ(stretch.f, 1.0f);

    // Maps x to y and y to -x, a quarter turn about z, hence equal w and z in the quaternion.
    const float turnRows[3][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};
    const CAffineParts turn = DecomposeAffine(FromRows(turnRows));
    ExpectQuat(turn.q, kHalfSqrt2, 0, 0, kHalfSqrt2, "turn q");
    ExpectVector(turn.k, 1, 1, 1, 1, "turn k");
}

TEST(AffineDecompose, RoundTripReachesEverySnuggleCase)
{
    struct Case { const char* what; CMatrix44 m; };
    const CMatrix44 turnZ = Rotation(1.5707964f, 0, 0, 1);
    const CMatrix44 oblique = Rotation(0.9f, 1, 2, -0.5f);
    const CMatrix44 stretchAxes = Rotation(0.6f, -0.3f, 1, 0.2f);
    // U·K·Uᵀ: turning by -0.6 about the same axis undoes the first turn, so the result is a
    // symmetric stretch whose axes are not the coordinate axes.
    const CMatrix44 stretched = Mul(Mul(stretchAxes, Diagonal(3, 0.5f, 1.5f)), Rotation(-0.6f, -0.3f, 1, 0.2f));
    const float shearRows[3][4] = {{1, 0.7f, -0.2f, 4}, {0, 1, 0.4f, -3}, {0.1f, 0, 1, 2}};
    const std::vector<Case> cases = {
        {"three equal", Mul(oblique, Diagonal(1.5f, 1.5f, 1.5f))},
        {"x = y", Mul(turnZ, Diagonal(2, 2, 3))},
        {"x = z", Mul(turnZ, Diagonal(2, 3, 2))},
        {"y = z", Mul(turnZ, Diagonal(3, 2, 2))},
        {"all different", Mul(oblique, Diagonal(0.5f, 2, 4))},
        {"stretch along oblique axes", Mul(oblique, stretched)},
        {"shear", FromRows(shearRows)},
        {"mirror with turn", Mul(oblique, Diagonal(-1, 2, 1))},
        {"point mirror", Diagonal(-2, -2, -2)},
        {"mirrored shear", Mul(Diagonal(1, -1, 1), FromRows(shearRows))},
        {"tiny", Mul(oblique, Diagonal(0.001f, 0.002f, 0.003f))},
        {"large", Mul(oblique, Diagonal(1000, 10, 250))},
    };
    for (const Case& c : cases) {
        ExpectRoundTrip(c.m, c.what);
        const CAffineParts p = DecomposeAffine(c.m);
        // The expected sign comes from the matrix itself: the point mirror has determinant -8 and
        // needs -1, while the tiny case is about 6e-9, still positive, and needs 1.
        EXPECT_EQ(p.f, Determinant(c.m) < 0 ? -1.0f : 1.0f) << c.what;
        EXPECT_NEAR(p.q.w * p.q.w + p.q.x * p.q.x + p.q.y * p.q.y + p.q.z * p.q.z, 1.0f, 1e-5f) << c.what;
        EXPECT_NEAR(p.u.w * p.u.w + p.u.x * p.u.x + p.u.y * p.u.y + p.u.z * p.u.z, 1.0f, 1e-5f) << c.what;
    }
}

TEST(AffineDecompose, RoundTripOfRandomPlacements)
{
    // The fixed seed repeats the same matrices on each run, so the number in a failure message
    // identifies one.
    Engine::CRandom random(20240611);
    int checked = 0;
    while (checked < 200) {
        CMatrix44 m;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                m.m[i][j] = random.NextInRange(-3.0f, 3.0f);
        // Nearly singular matrices are drawn again without being counted, so 200 are still
        // checked. Taking the absolute value keeps mirrored ones in.
        if (std::fabs(Determinant(m)) < 0.05f)
            continue;
        ExpectRoundTrip(m, "random placement " + std::to_string(checked));
        ++checked;
    }
}

TEST(AffineDecompose, SnuggleKeepsTheStretch)
{
    // u·p with k permuted must describe the same stretch U·K·Uᵀ, in every branch.
    const CVector4 factors[] = {{2, 2, 2, 1}, {2, 2, 5, 1}, {2, 5, 2, 1}, {5, 2, 2, 1}, {1, 2, 3, 1}, {3, 1, 2, 1}};
    // These axes go to QuatFromAXYZ without the normalising done in Rotation, so they must be unit
    // length already, as in 0.48² + 0.6² + 0.64² = 1.
    const CAXYZ axes[] = {{0.3f, 0, 0, 1}, {2.5f, 0.6f, 0.8f, 0}, {-1.2f, 0.48f, 0.6f, 0.64f}, {3.1f, 1, 0, 0},
                          {1.7f, 0, 0.6f, -0.8f}, {3.0f, 0.8f, 0, 0.6f}};
    for (const CVector4& k : factors) {
        for (const CAXYZ& axis : axes) {
            const CQuat u = QuatFromAXYZ(axis);
            CMatrix44 before = Extend(CMatrix::FromQuat(u));
            // Scales the columns, giving U·K; the transposed rotation then completes U·K·Uᵀ.
            before.Scale(k.x, k.y, k.z);
            before = Mul(before, Extend(CMatrix::FromQuatTransposed(u)));

            // Snuggle reorders the factors in place, so it gets a copy and k keeps the original
            // order for the failure message.
            CVector4 permuted = k;
            const CQuat p = Snuggle(u, permuted);
            // The quaternion product u·p, written out. Its |w| is the cosine of half the turn's
            // angle, so a larger value below means a smaller turn; the sign is dropped because q
            // and -q are one rotation.
            const CQuat up{u.w * p.w - u.x * p.x - u.y * p.y - u.z * p.z, u.w * p.x + u.x * p.w + u.y * p.z - u.z * p.y,
                           u.w * p.y + u.y * p.w + u.z * p.x - u.x * p.z, u.w * p.z + u.z * p.w + u.x * p.y - u.y * p.x};
            CMatrix44 after = Extend(CMatrix::FromQuat(up));
            after.Scale(permuted.x, permuted.y, permuted.z);
            after = Mul(after, Extend(CMatrix::FromQuatTransposed(up)));

            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(after.m[i][j], before.m[i][j], 2e-5f)
                        << "k (" << k.x << ", " << k.y << ", " << k.z << ") angle " << axis.angle;
            // The snuggled rotation is at least as close to the identity as the one it started from.
            EXPECT_GE(std::fabs(up.w), std::fabs(u.w) - 1e-6f);
        }
    }
}

TEST(AffineDecompose, SingularAndBrokenInputsReturnFiniteParts)
{
    // The outer rows add up to twice the middle one, so the rank is 2; in rank1 each row is a
    // multiple of the first. The last two matrices have zero rows instead.
    const float rank2[3][4] = {{1, 2, 3, 1}, {4, 5, 6, 2}, {7, 8, 9, 3}};
    const float rank1[3][4] = {{1, 2, 3, 0}, {2, 4, 6, 0}, {3, 6, 9, 0}};
    const float flat[3][4] = {{0, -2, 0, 0}, {3, 0, 0, 0}, {0, 0, 0, 0}};
    const float line[3][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, -4, 0}};
    for (const auto* rows : {rank2, rank1, flat, line}) {
        const CMatrix44 m = FromRows(rows);
        const CAffineParts p = DecomposeAffine(m);
        EXPECT_TRUE(AllFinite(p));
        // A zero determinant is not negative, so singular input must count as unmirrored.
        EXPECT_EQ(p.f, 1.0f);
        // Q·S reproduces a singular input too.
        CMatrix44 q, s;
        // Only the 3x3 part of the product is compared, as the translation is no part of Q·S.
        PolarDecompose(m, q, s);
        const CMatrix44 qs = Mul(q, s);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(qs.m[i][j], m.m[i][j], 1e-4f);
    }

    CMatrix44 zero;
    zero.m[0][0] = zero.m[1][1] = zero.m[2][2] = 0.0f;
    const CAffineParts z = DecomposeAffine(zero);
    EXPECT_TRUE(AllFinite(z));
    // A zero matrix gives no direction to derive a rotation from, so the identity is the expected
    // answer.
    ExpectQuat(z.q, 1, 0, 0, 0, "zero q");

    // A broken entry ends the iteration and shows in the rotation and stretch as not-a-number, never as a plausible
    // placement; the translation, read straight from the input, and the sign stay usable.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        CMatrix44 broken = Diagonal(1, 2, 3);
        broken.m[0][3] = 5.0f;
        broken.m[2][3] = -6.0f;
        // The bad entry sits in the 3x3 part, outside the translation column, which is why t can
        // still be checked exactly.
        broken.m[1][2] = bad;
        const CAffineParts p = DecomposeAffine(broken);
        EXPECT_FALSE(AllFinite(p)) << bad;
        EXPECT_TRUE(std::isnan(p.q.w) && std::isnan(p.q.x) && std::isnan(p.q.y) && std::isnan(p.q.z)) << bad;
        // Which factor turns into not-a-number is left open; one is enough to mark the stretch as
        // unusable.
        EXPECT_TRUE(std::isnan(p.k.x) || std::isnan(p.k.y) || std::isnan(p.k.z)) << bad;
        EXPECT_EQ(p.t.x, 5.0f) << bad;
        EXPECT_EQ(p.t.y, 0.0f) << bad;
        EXPECT_EQ(p.t.z, -6.0f) << bad;
        EXPECT_EQ(p.k.w, 1.0f) << bad;
        // Expanding the determinant multiplies the bad entry by zero, which gives not-a-number and
        // no meaningful sign, so either value passes.
        EXPECT_TRUE(p.f == 1.0f || p.f == -1.0f) << bad;
    }
}

TEST(AffineDecompose, QuaternionOfRotationMatrixTakesEachBranch)
{
    // Near half turns the trace is negative and the largest diagonal entry picks the branch.
    const CAXYZ rotations[] = {{0.4f, 0, 0, 1}, {3.0f, 1, 0, 0}, {3.0f, 0, 1, 0}, {3.0f, 0, 0, 1}, {2.9f, 0.6f, 0, 0.8f}};
    for (const CAXYZ& r : rotations) {
        const CQuat expected = QuatFromAXYZ(r);
        const CQuat q = QuatFromRotationMatrix(Extend(CMatrix::FromQuat(expected)));
        // A matrix cannot tell q from -q, so a negative dot product flips the result before the
        // components are compared.
        const float sign = (q.w * expected.w + q.x * expected.x + q.y * expected.y + q.z * expected.z) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(q.w * sign, expected.w, 1e-5f) << r.angle;
        EXPECT_NEAR(q.x * sign, expected.x, 1e-5f) << r.angle;
        EXPECT_NEAR(q.y * sign, expected.y, 1e-5f) << r.angle;
        EXPECT_NEAR(q.z * sign, expected.z, 1e-5f) << r.angle;
    }
    // A homogeneous weight other than 1 is divided out: 4·I is still no rotation.
    CMatrix44 weighted = Diagonal(4, 4, 4);
    weighted.m[3][3] = 4;
    ExpectQuat(QuatFromRotationMatrix(weighted), 1, 0, 0, 0, "weighted identity");
}
