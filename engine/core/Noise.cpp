/*
 * Fills one set of shuffled gradient tables from a seeded generator and evaluates gradient noise,
 * and the integral of its one-variable form, from them. A coordinate is split into a lattice cell
 * and a position inside it; the corner gradients are looked up through the permutation and blended
 * with a smooth curve. The integral adds closed forms for a partial first cell, the whole cells
 * between and a partial last cell. Noise1D, Noise3D and NoiseIntegral1D call InitNoise before they
 * read the shared tables.
 */
#include "engine/core/Noise.h"

#include "engine/core/Random.h"

#include <cmath>

namespace Engine::Geometry {

namespace {

const int kMask = CNoiseTables::kCells - 1;
const float kOffset = 10000.0f;

CNoiseTables g_tables;
bool g_initialised = false;

float CoordinateDraw()
{
    // The factor is 1/512, so a remainder of 768 gives 256/512 = 0.5.
    return static_cast<float>(CRuntimeRandom::Next() % 1024 - 512) * 0.001953125f;
}

// One axis of a lattice look-up. The cell is reduced modulo the lattice in floating point before it becomes an
// integer, so that NaN, infinities and huge coordinates pick a cell instead of overflowing the conversion.
struct CLatticeAxis
{
    int b0;
    int b1;
    float r0;
    float r1;
};

int CellIndex(float cell)
{
    float reduced = std::fmod(cell, static_cast<float>(CNoiseTables::kCells));
    if (!std::isfinite(reduced))
        return 0;
    // fmod keeps the sign of its argument: cell -1 stays -1 and becomes 511 here.
    if (reduced < 0.0f)
        reduced += static_cast<float>(CNoiseTables::kCells);
    return static_cast<int>(reduced) & kMask;
}

// Splits x into its two corner cells and the signed distances from them. For x = 0.25, t is
// 10000.25, so b0 is 10000 mod 512 = 272, b1 is 273, r0 is 0.25 and r1 is -0.75.
CLatticeAxis Setup(float x)
{
    const float t = x + kOffset;
    const float cell = std::floor(t);
    CLatticeAxis axis;
    axis.b0 = CellIndex(cell);
    axis.b1 = (axis.b0 + 1) & kMask;
    axis.r0 = t - cell;
    axis.r1 = axis.r0 - 1.0f;
    return axis;
}

// 3r^2 - 2r^3 runs from 0 to 1 with zero slope at both ends, so neighbouring cells join without a
// crease.
float SCurve(float r)
{
    return r * r * (3.0f - 2.0f * r);
}

float Lerp(float s, float a, float b)
{
    return a + s * (b - a);
}

float Dot(const float g[3], float x, float y, float z)
{
    return g[0] * x + g[1] * y + g[2] * z;
}

// Takes an unreduced cell number. The mask wraps negative cells as CellIndex does (-1 gives 511),
// so the integral reads the same gradients as Noise1D.
float CellGradient(int64_t cell)
{
    return g_tables.gradient1[g_tables.permutation[cell & kMask]];
}

} // namespace

void InitNoise()
{
    if (g_initialised)
        return;
    g_initialised = true;
    CRuntimeRandom::Seed(548485);

    for (int i = 0; i < CNoiseTables::kCells; ++i) {
        g_tables.permutation[i] = i;
        g_tables.gradient1[i] = CoordinateDraw();
        float* g = g_tables.gradient3[i];
        float sum;
        // Draws outside the unit ball are rejected, so directions do not crowd towards the corners
        // of the cube.
        do {
            g[0] = CoordinateDraw();
            g[1] = CoordinateDraw();
            g[2] = CoordinateDraw();
            sum = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
        } while (sum > 1.0f);
        const float k = 1.0f / std::sqrt(sum);
        g[0] *= k;
        g[1] *= k;
        g[2] *= k;
    }

    // Swapping keeps the table a permutation of 0..511. The order of the draws and the range of j
    // determine the result, so changing either changes the noise.
    for (int i = CNoiseTables::kCells - 1; i > 0; --i) {
        const int j = CRuntimeRandom::Next() % CNoiseTables::kCells;
        const int32_t swap = g_tables.permutation[i];
        g_tables.permutation[i] = g_tables.permutation[j];
        g_tables.permutation[j] = swap;
    }

    // The tables repeat past 512 so that a permutation value plus a cell index, at most 511 + 511
    // = 1022, needs no mask in Noise3D.
    for (int i = 0; i < CNoiseTables::kCells + 2; ++i) {
        const int k = CNoiseTables::kCells + i;
        g_tables.permutation[k] = g_tables.permutation[i];
        g_tables.gradient1[k] = g_tables.gradient1[i];
        for (int c = 0; c < 3; ++c)
            g_tables.gradient3[k][c] = g_tables.gradient3[i][c];
    }
}

// Both corner ramps are weighted to vanish at their own corner, so the noise is 0 at whole x.
// Halfway between gradients 0.5 and -0.5 both ramps give 0.25, and so does the blend.
float Noise1D(float x)
{
    InitNoise();
    const CLatticeAxis a = Setup(x);
    const float u = a.r0 * g_tables.gradient1[g_tables.permutation[a.b0]];
    const float v = a.r1 * g_tables.gradient1[g_tables.permutation[a.b1]];
    return Lerp(SCurve(a.r0), u, v);
}

float Noise3D(float x, float y, float z)
{
    InitNoise();
    const CLatticeAxis ax = Setup(x);
    const CLatticeAxis ay = Setup(y);
    const CLatticeAxis az = Setup(z);
    const int32_t* p = g_tables.permutation;
    // The corner hash is chained: x picks an entry, y is added for the next look-up, and z is
    // added when indexing the gradients.
    const int i = p[ax.b0];
    const int j = p[ax.b1];
    const int b00 = p[i + ay.b0];
    const int b10 = p[j + ay.b0];
    const int b01 = p[i + ay.b1];
    const int b11 = p[j + ay.b1];
    const auto& g = g_tables.gradient3;

    const float sx = SCurve(ax.r0);
    const float sy = SCurve(ay.r0);
    const float sz = SCurve(az.r0);

    float u = Dot(g[b00 + az.b0], ax.r0, ay.r0, az.r0);
    float v = Dot(g[b10 + az.b0], ax.r1, ay.r0, az.r0);
    const float a0 = Lerp(sx, u, v);
    u = Dot(g[b01 + az.b0], ax.r0, ay.r1, az.r0);
    v = Dot(g[b11 + az.b0], ax.r1, ay.r1, az.r0);
    const float b0 = Lerp(sx, u, v);
    const float c = Lerp(sy, a0, b0);

    u = Dot(g[b00 + az.b1], ax.r0, ay.r0, az.r1);
    v = Dot(g[b10 + az.b1], ax.r1, ay.r0, az.r1);
    const float a1 = Lerp(sx, u, v);
    u = Dot(g[b01 + az.b1], ax.r0, ay.r1, az.r1);
    v = Dot(g[b11 + az.b1], ax.r1, ay.r1, az.r1);
    const float b1 = Lerp(sx, u, v);
    const float d = Lerp(sy, a1, b1);

    return Lerp(sz, c, d);
}

float NoiseCellIntegralHead(float ga, float gb, float x)
{
    const float x2 = x * x;
    const float x3 = x2 * x;
    const float x4 = x3 * x;
    const float x5 = x4 * x;
    return 0.5f * ga * x2 - gb * x3 + (1.25f * gb - 0.75f * ga) * x4 + 0.4f * (ga - gb) * x5;
}

float NoiseCellIntegralTail(float ga, float gb, float x)
{
    const float x2 = x * x;
    const float x3 = x2 * x;
    const float x4 = x3 * x;
    const float x5 = x4 * x;
    return 0.5f * ga * (1.0f - x2) - gb * (1.0f - x3) + (1.25f * gb - 0.75f * ga) * (1.0f - x4) +
           0.4f * (ga - gb) * (1.0f - x5);
}

float NoiseCellIntegralSpan(float ga, float gb, float x, float y)
{
    const float x2 = x * x, y2 = y * y;
    const float x3 = x2 * x, y3 = y2 * y;
    const float x4 = x3 * x, y4 = y3 * y;
    const float x5 = x4 * x, y5 = y4 * y;
    return 0.5f * ga * (y2 - x2) - gb * (y3 - x3) + (1.25f * gb - 0.75f * ga) * (y4 - x4) +
           0.4f * (ga - gb) * (y5 - x5);
}

float NoiseIntegral1D(float a, float b)
{
    InitNoise();
    // Bounds that cannot be a lattice cell give zero rather than convert out of range.
    const float limit = 2147483648.0f - 2.0f * kOffset;
    // Written as negated comparisons so that NaN, which compares false, is rejected too.
    if (!(std::fabs(a) < limit) || !(std::fabs(b) < limit))
        return 0.0f;
    if (a > b) {
        const float swap = a;
        a = b;
        b = swap;
    }

    // For a = 0.25 and b = 3.5 the cells are 10000 and 10003: the tail covers cell 10000 from
    // 0.25, the telescoped sum covers 10001 and 10002, and the head covers 10003 up to 0.5.
    const float ta = a + kOffset;
    const float tb = b + kOffset;
    const float floorA = std::floor(ta);
    const float floorB = std::floor(tb);
    const int64_t ca = static_cast<int64_t>(floorA);
    const int64_t cb = static_cast<int64_t>(floorB);
    const float fa = ta - floorA;
    const float fb = tb - floorB;

    if (ca == cb)
        return NoiseCellIntegralSpan(CellGradient(ca), CellGradient(ca + 1), fa, fb);

    // The whole cells between the bounds telescope: the sum of 0.15 * (g(c) - g(c + 1)) over c = ca + 1 .. cb - 1 is
    // 0.15 * (g(ca + 1) - g(cb)). Gradients are multiples of 1/512, so the difference itself is exact.
    const float sum = cb - ca > 1 ? 0.15f * (CellGradient(ca + 1) - CellGradient(cb)) : 0.0f;
    const float tail = NoiseCellIntegralTail(CellGradient(ca), CellGradient(ca + 1), fa);
    const float head = NoiseCellIntegralHead(CellGradient(cb), CellGradient(cb + 1), fb);
    return (tail + sum) + head;
}

const CNoiseTables& GetNoiseTables()
{
    return g_tables;
}

} // namespace Engine::Geometry
