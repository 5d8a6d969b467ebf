/*
 * Splits an affine matrix into translation, sign, rotation, scale factors and the rotation of the
 * scale axes, and builds the matrix again from those parts. DecomposeAffine runs the steps in
 * order: PolarDecompose separates rotation from a symmetric stretch, SpectralDecompose finds the
 * stretch's axes and factors, and Snuggle picks, among equivalent sets of axes, one close to no
 * rotation. ComposeAffine multiplies the parts back together. Matrices act on column vectors, with
 * the translation in the last column.
 */
#include "engine/core/AffineDecompose.h"

#include "engine/core/Matrix.h"

#include <cmath>
#include <utility>

namespace Engine::Geometry {

namespace {

// Inside the decomposition quaternions are kept as (x, y, z, w).
struct SQuat
{
    float x, y, z, w;
};

SQuat ToInternal(const CQuat& q)
{
    return {q.x, q.y, q.z, q.w};
}

// CQuat lists w first and SQuat lists it last. Both are four floats in braces, so a mixed-up order
// would still compile; values should cross between them through these two functions.
CQuat ToPublic(const SQuat& q)
{
    return {q.w, q.x, q.y, q.z};
}

// The product a * b stands for the rotation matrix of a times that of b, so b acts first on a
// vector.
SQuat Mul(const SQuat& a, const SQuat& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// For a unit quaternion this is the inverse rotation.
SQuat Conj(const SQuat& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

using Mat3 = float[3][3];

// An iteration that never meets the tolerance in single precision must still end; ordinary inputs converge in a
// handful of steps.
const int kMaxPolarIterations = 100;
// Relative to the size of the current matrix, not an absolute difference.
const float kPolarTolerance = 1.0e-6f;

// out must not be a or b, because out[0] is written before the inputs have been read for the other
// components.
void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Largest column sum of absolute values.
float NormOne(const Mat3 m)
{
    float best = 0.0f;
    for (int j = 0; j < 3; ++j) {
        const float sum = std::fabs(m[0][j]) + std::fabs(m[1][j]) + std::fabs(m[2][j]);
        if (best < sum)
            best = sum;
    }
    return best;
}

// Largest row sum of absolute values.
float NormInf(const Mat3 m)
{
    float best = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float sum = std::fabs(m[i][0]) + std::fabs(m[i][1]) + std::fabs(m[i][2]);
        if (best < sum)
            best = sum;
    }
    return best;
}

// Each row of the result is the cross product of the other two rows, which makes it the
// determinant times the inverse transpose. It exists even for a singular matrix, and a row of m
// dotted with the same row of the result gives the determinant.
void AdjointTranspose(const Mat3 m, Mat3 out)
{
    Cross(m[1], m[2], out[0]);
    Cross(m[2], m[0], out[1]);
    Cross(m[0], m[1], out[2]);
}

void Copy(const Mat3 from, Mat3 to)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            to[i][j] = from[i][j];
}

void SetIdentity(Mat3 m)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

// The Householder vector that reflects v onto the z axis.
void MakeReflector(const float v[3], float u[3])
{
    // u may be the same array as v, as both callers with rank handling do, because each component
    // is read before it is overwritten. A zero v would divide by zero below.
    float s = std::sqrt(Dot(v, v));
    u[0] = v[0];
    u[1] = v[1];
    // Adding the length with the sign of v[2] avoids cancellation. For v = (0, 3, 4) the length is
    // 5 and u becomes (0, 3, 9) before scaling, and the reflection sends v to (0, 0, -5).
    u[2] = v[2] + (v[2] < 0.0f ? -s : s);
    // Scaled so that u has squared length 2, which makes the reflection simply I - u * uT with no
    // further factor.
    s = std::sqrt(2.0f / Dot(u, u));
    u[0] *= s;
    u[1] *= s;
    u[2] *= s;
}

// Replaces m by the reflection times m; ReflectRows multiplies by the reflection on the other
// side.
void ReflectColumns(Mat3 m, const float u[3])
{
    for (int j = 0; j < 3; ++j) {
        const float s = u[0] * m[0][j] + u[1] * m[1][j] + u[2] * m[2][j];
        for (int i = 0; i < 3; ++i)
            m[i][j] -= u[i] * s;
    }
}

void ReflectRows(Mat3 m, const float u[3])
{
    for (int i = 0; i < 3; ++i) {
        const float s = Dot(u, m[i]);
        for (int j = 0; j < 3; ++j)
            m[i][j] -= u[j] * s;
    }
}

// The column of the entry with the largest magnitude, or -1 for a zero matrix.
int FindMaxColumn(const Mat3 m)
{
    float best = 0.0f;
    int column = -1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const float a = std::fabs(m[i][j]);
            if (a > best) {
                best = a;
                column = j;
            }
        }
    return column;
}

// Polar factor of a matrix of rank 1 or 0; M is used as scratch.
void DoRank1(Mat3 m, Mat3 q)
{
    SetIdentity(q);
    const int column = FindMaxColumn(m);
    if (column < 0)
        return;
    // With rank 1 the columns are multiples of each other, so reflecting the largest onto z leaves
    // nonzero entries in the last row alone. The second reflection, built from that row, then
    // leaves a single entry at [2][2], whose sign is the one thing q needs.
    float v1[3] = {m[0][column], m[1][column], m[2][column]};
    MakeReflector(v1, v1);
    ReflectColumns(m, v1);
    float v2[3] = {m[2][0], m[2][1], m[2][2]};
    MakeReflector(v2, v2);
    ReflectRows(m, v2);
    if (m[2][2] < 0.0f)
        q[2][2] = -1.0f;
    // A reflection is its own inverse, so applying both to q carries the answer back to the
    // original axes.
    ReflectColumns(q, v1);
    ReflectRows(q, v2);
}

// Polar factor of a matrix of rank 2 (or less); M is used as scratch.
void DoRank2(Mat3 m, const Mat3 madjT, Mat3 q)
{
    const int column = FindMaxColumn(madjT);
    if (column < 0) {
        DoRank1(m, q);
        return;
    }
    // For rank 2 the columns of madjT point along the direction that m never reaches. Turning it
    // onto z empties the last row of m, and the cross product of the other two rows then gives the
    // direction to remove from the columns, leaving a 2x2 block.
    float v1[3] = {madjT[0][column], madjT[1][column], madjT[2][column]};
    MakeReflector(v1, v1);
    ReflectColumns(m, v1);
    float v2[3];
    Cross(m[0], m[1], v2);
    MakeReflector(v2, v2);
    ReflectRows(m, v2);

    const float w = m[0][0], x = m[0][1], y = m[1][0], z = m[1][1];
    float c, s, d;
    // A positive determinant of the block calls for a rotation, otherwise a reflection. With w =
    // 2, z = -3 and x = y = 0, c is -5 and s is 0, so after dividing by d = 5 the block of q is
    // diag(1, -1).
    if (w * z > x * y) {
        c = z + w;
        s = y - x;
        d = std::sqrt(c * c + s * s);
        c /= d;
        s /= d;
        q[0][0] = q[1][1] = c;
        q[1][0] = s;
        q[0][1] = -s;
    } else {
        c = z - w;
        s = y + x;
        d = std::sqrt(c * c + s * s);
        c /= d;
        s /= d;
        q[1][1] = c;
        q[0][0] = -c;
        q[0][1] = q[1][0] = s;
    }
    q[0][2] = q[2][0] = q[1][2] = q[2][1] = 0.0f;
    q[2][2] = 1.0f;
    ReflectColumns(q, v1);
    ReflectRows(q, v2);
}

void Pad(const Mat3 from, CMatrix44& to)
{
    // Starting from identity puts 1 in the last corner, which QuatFromRotationMatrix adds to the
    // trace.
    to = CMatrix44::Identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            to.m[i][j] = from[i][j];
}

CMatrix44 Extend(const CMatrix& m)
{
    // Row 3 is not written here, so it keeps what a default-constructed CMatrix44 holds.
    CMatrix44 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m.m[i][j];
    return r;
}

// Cycling forward turns (k0, k1, k2) into (k1, k2, k0), backward into (k2, k0, k1).
void Cycle(float k[3], bool forward)
{
    if (forward)
        k[0] = std::exchange(k[1], std::exchange(k[2], k[0]));
    else
        k[0] = std::exchange(k[2], std::exchange(k[1], k[0]));
}

float Signed(bool negative, float v)
{
    return negative ? -v : v;
}

} // namespace

float PolarDecompose(const CMatrix44& M, CMatrix44& Q, CMatrix44& S)
{
    Mat3 mk, madjTk, ek;
    // The iteration works on the transpose of M, and the result is transposed back into q at the
    // end.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            mk[i][j] = M.m[j][i];
    float mOne = NormOne(mk);
    float mInf = NormInf(mk);
    float det = 0.0f;
    for (int iteration = 0; iteration < kMaxPolarIterations; ++iteration) {
        AdjointTranspose(mk, madjTk);
        det = Dot(mk[0], madjTk[0]);
        // A singular matrix has no inverse to average with, so its factor is built directly from
        // reflections. The test also comes before the division by mOne * mInf, which would be zero
        // for a zero matrix.
        if (det == 0.0f) {
            Mat3 q;
            DoRank2(mk, madjTk, q);
            Copy(q, mk);
            break;
        }
        const float madjTOne = NormOne(madjTk);
        const float madjTInf = NormInf(madjTk);
        const float gamma = std::sqrt(std::sqrt((madjTOne * madjTInf) / (mOne * mInf)) / std::fabs(det));
        const float g1 = 0.5f * gamma;
        const float g2 = 0.5f / (gamma * det);
        Copy(mk, ek);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                mk[i][j] = g1 * mk[i][j] + g2 * madjTk[i][j];
                ek[i][j] -= mk[i][j];
            }
        const float eOne = NormOne(ek);
        mOne = NormOne(mk);
        mInf = NormInf(mk);
        // Written as a negated comparison so that a NaN also ends the loop.
        if (!(eOne > mOne * kPolarTolerance))
            break;
    }

    Mat3 q, s;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            q[i][j] = mk[j][i];
            // Since mk is the transpose of Q, this is QT * M, the stretch that remains once the
            // rotation is removed.
            s[i][j] = mk[i][0] * M.m[0][j] + mk[i][1] * M.m[1][j] + mk[i][2] * M.m[2][j];
        }
    // Rounding leaves S slightly asymmetric, and SpectralDecompose reads one entry of each
    // mirrored pair, so both are set to their mean.
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            s[i][j] = s[j][i] = 0.5f * (s[i][j] + s[j][i]);
    Pad(q, Q);
    Pad(s, S);
    return det;
}

// Jacobi's method: plane rotations cancel the off-diagonal entries one by one while U collects
// them. S must be symmetric. The columns of U end up as the axes belonging to the returned
// factors, which are not sorted. Being a product of rotations, U never contains a reflection and
// can be turned into a quaternion.
CVector4 SpectralDecompose(const CMatrix44& S, CMatrix44& U)
{
    static const int next[3] = {1, 2, 0};
    U = CMatrix44::Identity();
    double diag[3] = {S.m[0][0], S.m[1][1], S.m[2][2]};
    // offD[i] is the entry in the row and column other than i, so i = 2 goes with S[0][1] and the
    // plane p = 0, q = 1.
    double offD[3] = {S.m[1][2], S.m[2][0], S.m[0][1]};
    for (int sweep = 0; sweep < 20; ++sweep) {
        if (std::fabs(offD[0]) + std::fabs(offD[1]) + std::fabs(offD[2]) == 0.0)
            break;
        for (int i = 2; i >= 0; --i) {
            const int p = next[i];
            const int q = next[p];
            const double absOffDi = std::fabs(offD[i]);
            if (!(absOffDi > 0.0))
                continue;
            const double g = 100.0 * absOffDi;
            const double h = diag[q] - diag[p];
            const double absH = std::fabs(h);
            double t;
            // When the entry is too small to change h even a hundredfold, the short formula is
            // accurate enough and avoids squaring a huge theta.
            if (absH + g == absH) {
                t = offD[i] / h;
            } else {
                const double theta = 0.5 * h / offD[i];
                // This is the smaller of the two possible tangents, so a step turns by at most 45
                // degrees. With both diagonal entries 2 and an off-diagonal 1, theta is 0 and t is
                // 1, and the diagonal becomes 1 and 3.
                t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                if (theta < 0.0)
                    t = -t;
            }
            const double c = 1.0 / std::sqrt(t * t + 1.0);
            const double s = t * c;
            const double tau = s / (c + 1.0);
            const double ta = t * offD[i];
            offD[i] = 0.0;
            diag[p] -= ta;
            diag[q] += ta;
            // Saved because offD[q] is overwritten before offD[p] is computed from its old value.
            const double offDq = offD[q];
            offD[q] -= s * (offD[p] + tau * offD[q]);
            offD[p] += s * (offDq - tau * offD[p]);
            for (int j = 2; j >= 0; --j) {
                const double a = U.m[j][p];
                const double b = U.m[j][q];
                U.m[j][p] = static_cast<float>(U.m[j][p] - s * (b + tau * a));
                U.m[j][q] = static_cast<float>(U.m[j][q] + s * (a - tau * b));
            }
        }
    }
    return {static_cast<float>(diag[0]), static_cast<float>(diag[1]), static_cast<float>(diag[2]), 1.0f};
}

// Expects a pure rotation without reflection. Dividing by the largest available component keeps
// the result accurate: w when the trace is not negative, otherwise the axis with the largest
// diagonal entry. A half turn about x, diag(1, -1, -1), has trace -1, picks h = 0 and s = 2, and
// gives x = 1 with the rest 0.
CQuat QuatFromRotationMatrix(const CMatrix44& M)
{
    const auto& m = M.m;
    SQuat r;
    const float tr = m[0][0] + m[1][1] + m[2][2];
    if (tr >= 0.0f) {
        float s = std::sqrt(tr + m[3][3]);
        r.w = 0.5f * s;
        s = 0.5f / s;
        r.x = (m[2][1] - m[1][2]) * s;
        r.y = (m[0][2] - m[2][0]) * s;
        r.z = (m[1][0] - m[0][1]) * s;
    } else {
        int h = 0;
        if (m[1][1] > m[0][0])
            h = 1;
        if (m[2][2] > m[h][h])
            h = 2;
        // The three cases are one with the axes cycled: (i, j, k) = (h, h + 1, h + 2) modulo 3.
        const int i = h, j = (h + 1) % 3, k = (h + 2) % 3;
        float s = std::sqrt((m[i][i] - (m[j][j] + m[k][k])) + m[3][3]);
        float c[3];
        c[i] = 0.5f * s;
        s = 0.5f / s;
        c[j] = (m[i][j] + m[j][i]) * s;
        c[k] = (m[k][i] + m[i][k]) * s;
        r.w = (m[k][j] - m[j][k]) * s;
        r.x = c[0];
        r.y = c[1];
        r.z = c[2];
    }
    if (m[3][3] != 1.0f) {
        const float scale = 1.0f / std::sqrt(m[3][3]);
        r = {r.x * scale, r.y * scale, r.z * scale, r.w * scale};
    }
    return ToPublic(r);
}

// Returns a rotation p such that u * p describes the same stretch with axes turned as little as
// possible, and reorders k to match. Swapping axes along with their factors, or flipping an axis,
// leaves the stretch unchanged, which is what makes the choice free.
CQuat Snuggle(const CQuat& u, CVector4& k)
{
    const float r = 0.7071067811865476f;
    SQuat q = ToInternal(u);
    SQuat p;
    float ka[3] = {k.x, k.y, k.z};

    enum { None, X, Y, Z, W } turn = None;
    // The letter names the axis whose factor differs from the two equal ones; W means that the
    // three are equal. The comparison is exact, so nearly equal factors count as different.
    if (ka[0] == ka[1])
        turn = ka[0] == ka[2] ? W : Z;
    else if (ka[0] == ka[2])
        turn = Y;
    else if (ka[1] == ka[2])
        turn = X;

    // A uniform stretch looks the same along every set of axes, so u can be cancelled completely
    // and k stays as it is.
    if (turn == W)
        return ToPublic(Conj(q));

    if (turn != None) {
        SQuat qtoz;
        // A quarter turn brings the odd axis to z, so the code below handles a single case: a
        // stretch that may be spun freely about z.
        if (turn == X) {
            qtoz = {0.0f, r, 0.0f, r};
            q = Mul(q, qtoz);
            std::swap(ka[0], ka[2]);
        } else if (turn == Y) {
            qtoz = {r, 0.0f, 0.0f, r};
            q = Mul(q, qtoz);
            std::swap(ka[1], ka[2]);
        } else {
            qtoz = {0.0f, 0.0f, 0.0f, 1.0f};
        }
        q = Conj(q);
        // These are half the entries of the last row of q's rotation matrix, in the order z, x, y.
        // The largest magnitude tells which coordinate axis the odd axis lies nearest to, and its
        // sign tells which end.
        double mag[3] = {double(q.z) * q.z + double(q.w) * q.w - 0.5, double(q.x) * q.z - double(q.y) * q.w,
                         double(q.y) * q.z + double(q.x) * q.w};
        bool neg[3];
        for (int i = 0; i < 3; ++i) {
            neg[i] = mag[i] < 0.0;
            if (neg[i])
                mag[i] = -mag[i];
        }
        int win;
        if (mag[0] > mag[1])
            win = mag[0] > mag[2] ? 0 : 2;
        else
            win = mag[1] > mag[2] ? 1 : 2;
        switch (win) {
        case 0:
            p = neg[0] ? SQuat{1.0f, 0.0f, 0.0f, 0.0f} : SQuat{0.0f, 0.0f, 0.0f, 1.0f};
            break;
        case 1:
            p = neg[1] ? SQuat{0.5f, 0.5f, -0.5f, -0.5f} : SQuat{0.5f, 0.5f, 0.5f, 0.5f};
            Cycle(ka, false);
            break;
        default:
            p = neg[2] ? SQuat{-0.5f, 0.5f, -0.5f, -0.5f} : SQuat{0.5f, 0.5f, 0.5f, -0.5f};
            Cycle(ka, true);
            break;
        }
        const SQuat qp = Mul(q, p);
        const double t = std::sqrt(mag[win] + 0.5);
        // Removes the remaining spin about z, which the equal factors allow. t is the length of
        // the z and w parts of qp, and cannot be zero because the largest of the three magnitudes
        // was chosen.
        p = Mul(p, SQuat{0.0f, 0.0f, static_cast<float>(-qp.z / t), static_cast<float>(qp.w / t)});
        p = Mul(qtoz, Conj(p));
    } else {
        // With three different factors the candidates are the rotations that carry coordinate axes
        // onto coordinate axes. Their quaternions have one component of 1, two of r or four of
        // 0.5, up to signs, and the signs are taken from q.
        float qa[4] = {q.x, q.y, q.z, q.w};
        float pa[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        bool neg[4];
        bool parity = false;
        for (int i = 0; i < 4; ++i) {
            neg[i] = qa[i] < 0.0f;
            if (neg[i])
                qa[i] = -qa[i];
            parity ^= neg[i];
        }
        // The indices of the two largest components.
        int lo = qa[0] > qa[1] ? 0 : 1;
        int hi = qa[2] > qa[3] ? 2 : 3;
        if (qa[lo] > qa[hi]) {
            if (qa[lo ^ 1] > qa[hi]) {
                hi = lo;
                lo ^= 1;
            } else {
                std::swap(hi, lo);
            }
        } else if (qa[hi ^ 1] > qa[lo]) {
            lo = hi ^ 1;
        }
        // The closeness of q to the best candidate of each kind. For q = (0, 0, 0.6, 0.8) they are
        // 0.7, about 0.99 and 0.8, so a quarter turn about z wins and the x and y factors are
        // swapped.
        const double all = (qa[0] + qa[1] + qa[2] + qa[3]) * 0.5;
        const double two = (qa[hi] + qa[lo]) * 0.7071067811865476;
        const double big = qa[hi];
        if (all > two) {
            if (all > big) {
                for (int i = 0; i < 4; ++i)
                    pa[i] = Signed(neg[i], 0.5f);
                // A third of a turn about a diagonal moves the three factors round, and the number
                // of negative signs decides in which direction.
                Cycle(ka, parity);
            } else {
                pa[hi] = Signed(neg[hi], 1.0f);
            }
        } else if (two > big) {
            pa[hi] = Signed(neg[hi], r);
            pa[lo] = Signed(neg[lo], r);
            if (lo > hi)
                std::swap(hi, lo);
            // Index 3 is w, meaning a quarter turn about axis lo, so hi and lo become the two
            // other axes. Without w it is a half turn that exchanges the axes hi and lo
            // themselves.
            if (hi == 3) {
                static const int wrap[3] = {1, 2, 0};
                hi = wrap[lo];
                lo = 3 - hi - lo;
            }
            std::swap(ka[hi], ka[lo]);
        } else {
            // A half turn about an axis, or no turn, leaves the factors in place.
            pa[hi] = Signed(neg[hi], 1.0f);
        }
        p = {-pa[0], -pa[1], -pa[2], pa[3]};
    }
    k.x = ka[0];
    k.y = ka[1];
    k.z = ka[2];
    return ToPublic(p);
}

CAffineParts DecomposeAffine(const CMatrix44& A)
{
    CAffineParts parts;
    parts.t = {A.m[0][3], A.m[1][3], A.m[2][3], 0.0f};
    CMatrix44 Q, S, U;
    const float det = PolarDecompose(A, Q, S);
    // In three dimensions, negating an orthogonal matrix flips the sign of its determinant, so a
    // reflection becomes a rotation and f remembers the sign. For diag(-1, 1, 1), Q becomes
    // diag(1, -1, -1), a half turn about x, with f = -1.
    if (det < 0.0f) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                Q.m[i][j] = -Q.m[i][j];
        parts.f = -1.0f;
    } else {
        parts.f = 1.0f;
    }
    parts.q = QuatFromRotationMatrix(Q);
    parts.k = SpectralDecompose(S, U);
    parts.u = QuatFromRotationMatrix(U);
    // Snuggle reorders parts.k in place, so u has to be multiplied by the p it returns or the
    // factors would belong to the wrong axes.
    const CQuat p = Snuggle(parts.u, parts.k);
    parts.u = ToPublic(Mul(ToInternal(parts.u), ToInternal(p)));
    return parts;
}

CMatrix44 ComposeAffine(const CAffineParts& parts)
{
    // Just the diagonal and the translation are filled in, so the other entries must come from the
    // default constructor as those of an identity matrix.
    CMatrix44 m;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = parts.f;
    m.m[0][3] = parts.t.x;
    m.m[1][3] = parts.t.y;
    m.m[2][3] = parts.t.z;
    m = CMatrix44::Multiply(m, Extend(CMatrix::FromQuat(parts.q)));
    m = CMatrix44::Multiply(m, Extend(CMatrix::FromQuat(parts.u)));
    m.Scale(parts.k.x, parts.k.y, parts.k.z);
    // The transpose of u is its inverse: it turns a vector into the scale axes, where k applies,
    // before u turns it back.
    return CMatrix44::Multiply(m, Extend(CMatrix::FromQuatTransposed(parts.u)));
}

} // namespace Engine::Geometry
