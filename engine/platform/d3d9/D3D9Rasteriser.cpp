/*
 * Turns one triangle of a vertex buffer into pixels of the device's render target. The constructor
 * fixes the combined matrix once; the other state is read from the device as each triangle is
 * drawn, so a rasteriser made before a change of the world, view or projection transform keeps the
 * old one. DrawTriangle fetches and projects the corners, snaps them into a CCoverage, culls, and
 * limits the pixel box. It then hands the triangle to DrawFast or walks the rows itself, passing
 * each covered pixel through Shade, which calls Sample per stage, and on to WriteFragment. A
 * CCoverage must be used in the order Snap, Reverse if needed, StartRows, then one NextSpan per
 * row.
 */
#include "engine/platform/d3d9/D3D9Rasteriser.h"

#include "engine/platform/d3d9/D3D9PixelMath.h"
#include "engine/platform/d3d9/D3D9TestControls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace D3D9PixelMath;

namespace {

using SColor = CD3D9Rasteriser::SColor;

// Modifier bits set beside the source selector of a stage argument; Shade strips them with
// D3DTA_SELECTMASK to find the source and then applies them to the colour it read.
constexpr uint32_t D3DTA_COMPLEMENT = 0x10;
constexpr uint32_t D3DTA_ALPHAREPLICATE = 0x20;

// Alpha sits in the top byte, then red, green and blue: 0x80FF0000 gives a = 128/255, r = 1 and g
// = b = 0.
SColor FromArgb(uint32_t argb)
{
    const float* t = g_byteFloats.v;
    SColor c;
    c.a = t[argb >> 24];
    c.r = t[(argb >> 16) & 255];
    c.g = t[(argb >> 8) & 255];
    c.b = t[argb & 255];
    return c;
}

// ToByte clamps and rounds, so 0.5 becomes 128 and a channel slightly outside 0..1 cannot spill
// into its neighbour. A colour from FromArgb comes back as the same 32 bits.
uint32_t ToArgb(const SColor& c)
{
    return (ToByte(c.a) << 24) | (ToByte(c.r) << 16) | (ToByte(c.g) << 8) | ToByte(c.b);
}

// Copied rather than read through a cast pointer, because a vertex may start at any byte offset
// and the buffer holds bytes, not floats.
float ReadFloat(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, sizeof(f));
    return f;
}

// Assembled byte by byte, lowest first, so neither the alignment of p nor the byte order of the
// host matters.
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void Multiply(const float a[4][4], const float b[4][4], float out[4][4])
{
    // The product is built in a local array because out may be one of the inputs: the constructor
    // multiplies m_transform into itself.
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    std::memcpy(out, r, sizeof(r));
}

bool Compare(uint32_t func, uint32_t value, uint32_t reference)
{
    switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return value < reference;
    case D3DCMP_EQUAL: return value == reference;
    case D3DCMP_LESSEQUAL: return value <= reference;
    case D3DCMP_GREATER: return value > reference;
    case D3DCMP_NOTEQUAL: return value != reference;
    case D3DCMP_GREATEREQUAL: return value >= reference;
    // D3DCMP_ALWAYS lands here, as does any value that is not a comparison, so the pixel passes.
    default: return true;
    }
}

// The blend factor of one channel; s and d are the source and destination colours.
float Factor(uint32_t blend, const SColor& s, const SColor& d, int channel)
{
    const float sc = channel == 0 ? s.r : channel == 1 ? s.g : channel == 2 ? s.b : s.a;
    const float dc = channel == 0 ? d.r : channel == 1 ? d.g : channel == 2 ? d.b : d.a;
    switch (blend) {
    case D3DBLEND_ZERO: return 0.0f;
    case D3DBLEND_ONE: return 1.0f;
    case D3DBLEND_SRCCOLOR: return sc;
    case D3DBLEND_INVSRCCOLOR: return 1.0f - sc;
    case D3DBLEND_SRCALPHA: return s.a;
    case D3DBLEND_INVSRCALPHA: return 1.0f - s.a;
    case D3DBLEND_DESTALPHA: return d.a;
    case D3DBLEND_INVDESTALPHA: return 1.0f - d.a;
    case D3DBLEND_DESTCOLOR: return dc;
    case D3DBLEND_INVDESTCOLOR: return 1.0f - dc;
    // This factor treats alpha apart from the colours: with s.a = 0.75 and d.a = 0.5 the colours
    // get 0.5 while alpha gets 1.
    case D3DBLEND_SRCALPHASAT: return channel == 3 ? 1.0f : std::min(s.a, 1.0f - d.a);
    default:
        // An invalid factor (0) counts as zero.
        return 0.0f;
    }
}

// Works on one channel at a time. The four alphas are passed separately because the blend
// operations weigh every channel by the same alpha, whichever channel a1 and a2 come from. Results
// that can leave 0..1 by design, the scaled products, sums and differences, are saturated here,
// before the next stage reads them.
float Op(uint32_t op, float a1, float a2, float diffuseA, float textureA, float currentA, float factorA)
{
    switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return a1 * a2;
    case D3DTOP_MODULATE2X: return Saturate(a1 * a2 * 2.0f);
    case D3DTOP_MODULATE4X: return Saturate(a1 * a2 * 4.0f);
    case D3DTOP_ADD: return Saturate(a1 + a2);
    case D3DTOP_ADDSIGNED: return Saturate(a1 + a2 - 0.5f);
    case D3DTOP_SUBTRACT: return Saturate(a1 - a2);
    case D3DTOP_BLENDDIFFUSEALPHA: return a1 * diffuseA + a2 * (1.0f - diffuseA);
    case D3DTOP_BLENDTEXTUREALPHA: return a1 * textureA + a2 * (1.0f - textureA);
    case D3DTOP_BLENDCURRENTALPHA: return a1 * currentA + a2 * (1.0f - currentA);
    case D3DTOP_BLENDFACTORALPHA: return a1 * factorA + a2 * (1.0f - factorA);
    default: return a1;
    }
}

// Signed doubled area; positive for triangles that turn clockwise on the screen (y down).
float Edge(float ax, float ay, float bx, float by, float px, float py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// The top-left rule for clockwise triangles: pixels exactly on a top or left edge belong to the triangle.
bool IsTopLeft(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return (ay == by && bx > ax) || by < ay; }

// Corners are held in units of 1/256 pixel, so areas come out in units of 1/65536. DrawTriangle
// divides by that 65536 as a literal, which has to change together with this constant.
constexpr int kSubpixelBits = 8;

// n / d rounded down, for d > 0.
__int128 FloorDiv(__int128 n, __int128 d)
{
    // Operands that fit comfortably in 64 bits take the much cheaper 64-bit division; the result
    // is the same on both paths.
    constexpr __int128 kSmall = static_cast<__int128>(1) << 62;
    if (n > -kSmall && n < kSmall && d < kSmall) {
        const int64_t n64 = static_cast<int64_t>(n), d64 = static_cast<int64_t>(d);
        const int64_t q = n64 / d64;
        return q - ((n64 % d64 != 0 && n64 < 0) ? 1 : 0);
    }
    // Integer division truncates towards zero, so a negative inexact quotient is one too high: -7
    // / 2 gives -3 with remainder -1, corrected to -4.
    const __int128 q = n / d;
    return q - ((n % d != 0 && n < 0) ? 1 : 0);
}

// Compares in 128 bits before narrowing, so a crossing far off the screen ends at a bound instead
// of wrapping into the visible range. Needs lo <= hi.
int32_t ClampToInt32(__int128 v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v);
}

}  // namespace

bool CD3D9Rasteriser::CCoverage::Snap(const float x[3], const float y[3])
{
    constexpr double kLimit = 1099511627776.0;  // 2^40
    for (int i = 0; i < 3; ++i) {
        // Written as a negated <= so that NaN, for which every ordered comparison is false, is
        // rejected along with infinities and huge values.
        if (!(std::fabs(x[i]) <= kLimit) || !(std::fabs(y[i]) <= kLimit))
            return false;
        // Scaled in double, where multiplying a float by 256 is exact, so the only rounding is to
        // the nearest subpixel: 10.3 becomes 2636.8 and then 2637.
        m_x[i] = std::llround(static_cast<double>(x[i]) * (1 << kSubpixelBits));
        m_y[i] = std::llround(static_cast<double>(y[i]) * (1 << kSubpixelBits));
    }
    return true;
}

__int128 CD3D9Rasteriser::CCoverage::DoubleArea() const
{
    // Snapped coordinates reach 2^48, their differences 2^49 and the products 2^98, so each
    // product must be widened before it is multiplied.
    return static_cast<__int128>(m_x[1] - m_x[0]) * (m_y[2] - m_y[0]) -
           static_cast<__int128>(m_y[1] - m_y[0]) * (m_x[2] - m_x[0]);
}

void CD3D9Rasteriser::CCoverage::Reverse()
{
    std::swap(m_x[1], m_x[2]);
    std::swap(m_y[1], m_y[2]);
}

void CD3D9Rasteriser::CCoverage::StartRows(int32_t y)
{
    // Rows are tested at whole pixel coordinates: the centre of pixel row y lies at y itself, not
    // at y + 0.5.
    const __int128 py = static_cast<__int128>(y) << kSubpixelBits;
    for (int k = 0; k < 3; ++k) {
        const int64_t ax = m_x[(k + 1) % 3], ay = m_y[(k + 1) % 3];
        const int64_t bx = m_x[(k + 2) % 3], by = m_y[(k + 2) % 3];
        const int64_t dx = bx - ax, dy = by - ay;
        SEdge& e = m_edges[k];
        // The edge function dx (py - ay) - dy (px - ax) with the part that depends on px left out.
        // What remains is constant along a row, and px = 256 x supplies the rest.
        __int128 t = static_cast<__int128>(dx) * (py - ay) + static_cast<__int128>(dy) * ax;
        // The function takes only whole values, so subtracting one turns "greater than 0" into "at
        // least 0". A pixel exactly on a right or bottom edge then gives -1 and is left to the
        // neighbouring triangle.
        if (!IsTopLeft(ax, ay, bx, by))
            t -= 1;
        // A horizontal edge does not limit x; it accepts or rejects whole rows, so only its sign
        // per row is kept. This branch also keeps the division below from dividing by zero.
        if (dy == 0) {
            e.nSide = 0;
            e.t = t;
            e.tStep = static_cast<__int128>(dx) << kSubpixelBits;
            continue;
        }
        const int64_t ady = dy > 0 ? dy : -dy;
        e.nSide = dy > 0 ? 1 : -1;
        e.d = ady << kSubpixelBits;
        // The quotient stays in 128 bits because a nearly horizontal edge can cross a distant row
        // far beyond the 64-bit range. The remainder lies in [0, d), which NextSpan relies on.
        e.q = FloorDiv(t, e.d);
        e.r = static_cast<int64_t>(t - e.q * e.d);
        // Each row adds 256 dx to t.
        e.qStep = static_cast<int64_t>(FloorDiv(dx, ady));
        // t / d grows by dx / |dy| per row, split into a whole part and a remainder scaled to d.
        // With dx = -3 and |dy| = 2, qStep is -2, rStep is 256 and d is 512: -2 + 256/512 = -1.5
        // pixels per row.
        e.rStep = (dx - e.qStep * ady) << kSubpixelBits;
    }
}

bool CD3D9Rasteriser::CCoverage::NextSpan(int32_t x0, int32_t x1, int32_t& lo, int32_t& hi)
{
    lo = x0;
    hi = x1;
    bool bInside = true;
    // All three edges are visited and stepped even once the row is known to be empty; leaving
    // early would put the remaining edges a row behind for the rest of the triangle.
    for (SEdge& e : m_edges) {
        if (e.nSide == 0) {
            bInside = bInside && e.t >= 0;
            e.t += e.tStep;
            continue;
        }
        // Each edge can only narrow the span. The bounds x0 - 1 and x1 + 1 let an edge wholly to
        // one side leave lo > hi, which marks the row as empty, while keeping the values small.
        if (e.nSide > 0)
            hi = ClampToInt32(e.q, x0 - 1, hi);
        else
            lo = ClampToInt32(-e.q, lo, x1 + 1);
        e.q += e.qStep;
        e.r += e.rStep;
        // Both r and rStep are below d, so their sum is below 2d and a single carry is enough to
        // bring r back into range.
        if (e.r >= e.d) {
            e.r -= e.d;
            ++e.q;
        }
    }
    return bInside && lo <= hi;
}

// Keeps a reference to the device, which must outlive the rasteriser. Vertices are row vectors, so
// the product runs world, view, projection from left to right.
CD3D9Rasteriser::CD3D9Rasteriser(const IDirect3DDevice9& device) : m_device(device)
{
    D3DMATRIX world, view, projection;
    device.GetTransform(D3DTS_WORLD, &world);
    device.GetTransform(D3DTS_VIEW, &view);
    device.GetTransform(D3DTS_PROJECTION, &projection);
    Multiply(world.m, view.m, m_transform);
    Multiply(m_transform, projection.m, m_transform);
}

bool CD3D9Rasteriser::Fetch(const IDirect3DVertexBuffer9& stream, uint32_t nOffset, uint32_t nStride, uint32_t nFVF,
                            int64_t n, SVertex& out) const
{
    // Adds up the bytes the format needs, in the order the fields are read below. A pretransformed
    // position with diffuse and one texture set takes 16 + 4 + 8 = 28 bytes. At most four sets are
    // read, as SVertex holds no more.
    const bool bRhw = (nFVF & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    const uint32_t nTex = std::min<uint32_t>((nFVF & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 4);
    uint32_t size = bRhw ? 16 : 12;
    if (nFVF & D3DFVF_NORMAL)
        size += 12;
    if (nFVF & D3DFVF_DIFFUSE)
        size += 4;
    if (nFVF & D3DFVF_SPECULAR)
        size += 4;
    size += nTex * 8;
    if (n < 0 || nStride < size)
        return false;
    // Worked out in 64 bits, where a 32-bit vertex number times a 32-bit stride plus the offset
    // cannot wrap round and pass the length test below. Negative numbers were turned away above,
    // before the cast.
    const uint64_t at = nOffset + static_cast<uint64_t>(n) * nStride;
    if (at + size > stream.GetLength())
        return false;
    const uint8_t* p = stream.GetBytes() + at;
    const float x = ReadFloat(p), y = ReadFloat(p + 4), z = ReadFloat(p + 8);
    const D3DVIEWPORT9& vp = m_device.m_viewport;
    if (bRhw) {
        out.x = x;
        out.y = y;
        const float rhw = ReadFloat(p + 12);
        // A zero rhw at all three corners would make the sum of the perspective weights zero; 1
        // gives plain linear interpolation instead.
        out.rhw = rhw != 0.0f ? rhw : 1.0f;
        p += 16;
    } else {
        // A vertex rejected here takes the whole triangle with it, since DrawTriangle stops at the
        // first Fetch that fails. The negated test also rejects a NaN w.
        float clip[4];
        for (int j = 0; j < 4; ++j)
            clip[j] = x * m_transform[0][j] + y * m_transform[1][j] + z * m_transform[2][j] + m_transform[3][j];
        // Nothing behind the eye is drawn; 2D drawing never comes near it.
        if (!(clip[3] > 1e-6f))
            return false;
        const float inv = 1.0f / clip[3];
        // Maps -1..1 to the viewport, with y flipped because clip space points up and rows count
        // down. With X = 0 and Width = 640, the middle of clip space lands on 320.
        out.x = static_cast<float>(vp.X) + (clip[0] * inv + 1.0f) * static_cast<float>(vp.Width) * 0.5f;
        out.y = static_cast<float>(vp.Y) + (1.0f - clip[1] * inv) * static_cast<float>(vp.Height) * 0.5f;
        out.rhw = inv;
        p += 12;
    }
    if (nFVF & D3DFVF_NORMAL)
        p += 12;
    // Formats without a diffuse colour draw white, which leaves a texture modulated by diffuse
    // unchanged; a missing specular counts as transparent black.
    out.diffuse = FromArgb(0xFFFFFFFFu);
    if (nFVF & D3DFVF_DIFFUSE) {
        out.diffuse = FromArgb(ReadU32(p));
        p += 4;
    }
    out.specular = FromArgb(0);
    if (nFVF & D3DFVF_SPECULAR) {
        out.specular = FromArgb(ReadU32(p));
        p += 4;
    }
    for (uint32_t t = 0; t < nTex; ++t) {
        out.tex[t][0] = ReadFloat(p);
        out.tex[t][1] = ReadFloat(p + 4);
        p += 8;
    }
    return true;
}

CD3D9Rasteriser::SColor CD3D9Rasteriser::Sample(uint32_t nStage, float u, float v, bool bMinified) const
{
    const IDirect3DTexture9* pTexture = m_device.m_textures[nStage];
    // A stage without a texture reads white, so untextured drawing shows the vertex colours.
    if (!pTexture)
        return FromArgb(0xFFFFFFFFu);
    const IDirect3DSurface9* pLevel = pTexture->GetLevel();
    const std::vector<uint32_t>& texels = pLevel->GetDecoded();
    const int32_t w = static_cast<int32_t>(pLevel->GetWidth()), h = static_cast<int32_t>(pLevel->GetHeight());
    const uint32_t* sampler = m_device.m_samplerStates[nStage];
    const uint32_t modeU = sampler[D3DSAMP_ADDRESSU], modeV = sampler[D3DSAMP_ADDRESSV];
    // Minification only chooses which of the two filters applies; the same texture level is read
    // either way.
    const uint32_t filter = bMinified ? sampler[D3DSAMP_MINFILTER] : sampler[D3DSAMP_MAGFILTER];
    auto texel = [&](int32_t i, int32_t j) {
        return FromArgb(texels[static_cast<size_t>(Address(j, h, modeV)) * static_cast<size_t>(w) +
                               static_cast<size_t>(Address(i, w, modeU))]);
    };
    const float fu = u * static_cast<float>(w), fv = v * static_cast<float>(h);
    // Rounds down with floor, as a plain cast would send -0.3 to texel 0 rather than -1 and so
    // distort the wrap and mirror modes.
    if (filter != D3DTEXF_LINEAR && filter != D3DTEXF_ANISOTROPIC)
        return texel(static_cast<int32_t>(std::floor(fu)), static_cast<int32_t>(std::floor(fv)));
    // Texel centres lie at halves, hence the shift. With w = 4 and u = 0.5, su is 1.5, which mixes
    // texels 1 and 2 equally. At u = 0 it is -0.5, so texel -1 takes part and Address turns it
    // into 0 when clamping or 3 when wrapping.
    const float su = fu - 0.5f, sv = fv - 0.5f;
    const int32_t i0 = static_cast<int32_t>(std::floor(su)), j0 = static_cast<int32_t>(std::floor(sv));
    const float tu = su - static_cast<float>(i0), tv = sv - static_cast<float>(j0);
    const SColor c00 = texel(i0, j0), c10 = texel(i0 + 1, j0), c01 = texel(i0, j0 + 1), c11 = texel(i0 + 1, j0 + 1);
    auto mix = [&](float a, float b, float c, float d) {
        return (a * (1.0f - tu) + b * tu) * (1.0f - tv) + (c * (1.0f - tu) + d * tu) * tv;
    };
    SColor out;
    out.r = mix(c00.r, c10.r, c01.r, c11.r);
    out.g = mix(c00.g, c10.g, c01.g, c11.g);
    out.b = mix(c00.b, c10.b, c01.b, c11.b);
    out.a = mix(c00.a, c10.a, c01.a, c11.a);
    return out;
}

// A stage that reads the texture of a unit with none bound ends the cascade: the renderer leaves every unit
// modulating texture by diffuse, and a unit without a texture must not replace what the stages before it made.
bool CD3D9Rasteriser::ReadsMissingTexture(uint32_t nStage) const
{
    if (m_device.m_textures[nStage])
        return false;
    // Both arguments count, even if the operation uses only one of them. The alpha arguments count
    // only while the alpha operation is active, as Shade does not read them otherwise.
    const uint32_t* stage = m_device.m_stageStates[nStage];
    auto reads = [](uint32_t a) { return (a & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    const uint32_t alphaOp = stage[D3DTSS_ALPHAOP];
    return reads(stage[D3DTSS_COLORARG1]) || reads(stage[D3DTSS_COLORARG2]) ||
           (alphaOp != D3DTOP_DISABLE && alphaOp != 0 &&
            (reads(stage[D3DTSS_ALPHAARG1]) || reads(stage[D3DTSS_ALPHAARG2])));
}

CD3D9Rasteriser::SColor CD3D9Rasteriser::Shade(const SColor& diffuse, const SColor& specular, const float tex[4][2],
                                               const bool minified[4]) const
{
    const SColor factor = FromArgb(m_device.m_renderStates[D3DRS_TEXTUREFACTOR]);
    // The cascade starts from the vertex colour, so with stage 0 disabled or cut off the diffuse
    // colour is the result.
    SColor current = diffuse;
    for (uint32_t s = 0; s < kD3DStageCount; ++s) {
        const uint32_t* stage = m_device.m_stageStates[s];
        const uint32_t colorOp = stage[D3DTSS_COLOROP];
        // The first stage that is off ends the cascade; later stages are not looked at even if
        // they are enabled.
        if (colorOp == D3DTOP_DISABLE || colorOp == 0 || ReadsMissingTexture(s))
            break;
        const uint32_t alphaOp = stage[D3DTSS_ALPHAOP];
        // The low half of the index is the coordinate set; the high half holds generation flags
        // and is masked off. The set is capped at 3, the last one a vertex carries.
        const uint32_t set = std::min<uint32_t>(stage[D3DTSS_TEXCOORDINDEX] & 0xFFFF, 3);
        float u = tex[set][0], v = tex[set][1];
        const uint32_t ttf = stage[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF;
        if (ttf != D3DTTFF_DISABLE) {
            const auto it = m_device.m_transforms.find(D3DTS_TEXTURE0 + s);
            if (it != m_device.m_transforms.end()) {
                // Two coordinates are read as (u, v, 1, 0).
                const float(*m)[4] = it->second.m;
                // The third matrix row acts as the translation, so m[2][0] = 0.25 shifts u by a
                // quarter of the texture. Both results are computed before either is stored, since
                // each needs the old u and v.
                const float tu = u * m[0][0] + v * m[1][0] + m[2][0];
                const float tv = u * m[0][1] + v * m[1][1] + m[2][1];
                u = tu;
                v = tv;
            }
        }
        const SColor texture = Sample(s, u, v, minified[set]);
        auto arg = [&](uint32_t a) {
            SColor c;
            switch (a & D3DTA_SELECTMASK) {
            case D3DTA_DIFFUSE: c = diffuse; break;
            case D3DTA_CURRENT: c = current; break;
            case D3DTA_TEXTURE: c = texture; break;
            case D3DTA_TFACTOR: c = factor; break;
            case D3DTA_SPECULAR: c = specular; break;
            default: c = current; break;
            }
            // With both modifiers set, every channel becomes 1 - a.
            if (a & D3DTA_COMPLEMENT)
                c = SColor{1.0f - c.r, 1.0f - c.g, 1.0f - c.b, 1.0f - c.a};
            if (a & D3DTA_ALPHAREPLICATE)
                c.r = c.g = c.b = c.a;
            return c;
        };
        const SColor c1 = arg(stage[D3DTSS_COLORARG1]), c2 = arg(stage[D3DTSS_COLORARG2]);
        // Gathered apart from current because the alpha operation below may still read the
        // previous stage's colour, which must not yet show this stage's result.
        SColor next;
        next.r = Op(colorOp, c1.r, c2.r, diffuse.a, texture.a, current.a, factor.a);
        next.g = Op(colorOp, c1.g, c2.g, diffuse.a, texture.a, current.a, factor.a);
        next.b = Op(colorOp, c1.b, c2.b, diffuse.a, texture.a, current.a, factor.a);
        if (alphaOp == D3DTOP_DISABLE || alphaOp == 0) {
            // With the alpha operation off, the alpha of the earlier stages passes through while
            // the colour still changes.
            next.a = current.a;
        } else {
            const SColor a1 = arg(stage[D3DTSS_ALPHAARG1]), a2 = arg(stage[D3DTSS_ALPHAARG2]);
            next.a = Op(alphaOp, a1.a, a2.a, diffuse.a, texture.a, current.a, factor.a);
        }
        current = next;
    }
    return current;
}

void CD3D9Rasteriser::WriteFragment(uint32_t x, uint32_t y, SColor color) const
{
    const uint32_t* rs = m_device.m_renderStates;
    // Alpha is compared as the rounded byte, on the same 0..255 scale as the reference: 0.5 counts
    // as 128 and passes GREATEREQUAL 128. A pixel that fails leaves the target untouched.
    if (rs[D3DRS_ALPHATESTENABLE] && !Compare(rs[D3DRS_ALPHAFUNC], ToByte(color.a), rs[D3DRS_ALPHAREF] & 0xFF))
        return;
    IDirect3DSurface9* pTarget = m_device.m_pRenderTarget;
    const uint32_t previous = pTarget->ReadPixel(x, y);
    const SColor dst = FromArgb(previous);
    if (rs[D3DRS_ALPHABLENDENABLE]) {
        // The factors need the unblended source, so it is kept while color is overwritten. With
        // SRCALPHA and INVSRCALPHA, a red of 1 at alpha 0.25 over black gives 0.25, stored as 64.
        const SColor src = color;
        const uint32_t sb = rs[D3DRS_SRCBLEND], db = rs[D3DRS_DESTBLEND];
        color.r = Saturate(src.r * Factor(sb, src, dst, 0) + dst.r * Factor(db, src, dst, 0));
        color.g = Saturate(src.g * Factor(sb, src, dst, 1) + dst.g * Factor(db, src, dst, 1));
        color.b = Saturate(src.b * Factor(sb, src, dst, 2) + dst.b * Factor(db, src, dst, 2));
        color.a = Saturate(src.a * Factor(sb, src, dst, 3) + dst.a * Factor(db, src, dst, 3));
    }
    uint32_t out = ToArgb(color);
    const uint32_t mask = rs[D3DRS_COLORWRITEENABLE];
    if ((mask & 0xF) != 0xF) {
        // Collects the bytes of the channels that may not be written. They are taken from the
        // pixel as it was before blending, so with only alpha masked off, keep is 0xFF000000 and
        // the old alpha survives.
        const uint32_t keep =
            (mask & D3DCOLORWRITEENABLE_RED ? 0 : 0x00FF0000u) | (mask & D3DCOLORWRITEENABLE_GREEN ? 0 : 0x0000FF00u) |
            (mask & D3DCOLORWRITEENABLE_BLUE ? 0 : 0x000000FFu) | (mask & D3DCOLORWRITEENABLE_ALPHA ? 0 : 0xFF000000u);
        out = (out & ~keep) | (previous & keep);
    }
    pTarget->WritePixel(x, y, out);
}

void CD3D9Rasteriser::DrawTriangle(const IDirect3DVertexBuffer9& stream, uint32_t nOffset, uint32_t nStride,
                                   uint32_t nFVF, int64_t a, int64_t b, int64_t c)
{
    SVertex v[3];
    if (!Fetch(stream, nOffset, nStride, nFVF, a, v[0]) || !Fetch(stream, nOffset, nStride, nFVF, b, v[1]) ||
        !Fetch(stream, nOffset, nStride, nFVF, c, v[2]))
        return;
    // Which pixels are covered is decided exactly on the snapped corners; the float area only weighs the corners.
    CCoverage coverage;
    const float xs[3] = {v[0].x, v[1].x, v[2].x}, ys[3] = {v[0].y, v[1].y, v[2].y};
    if (!coverage.Snap(xs, ys))
        return;
    const __int128 exactArea = coverage.DoubleArea();
    if (exactArea == 0)
        return;
    // Must use the sign of the original winding, hence before the corners are swapped below: a
    // positive area is clockwise, a negative one counter-clockwise.
    const uint32_t cull = m_device.m_renderStates[D3DRS_CULLMODE];
    if ((cull == D3DCULL_CCW && exactArea < 0) || (cull == D3DCULL_CW && exactArea > 0))
        return;
    if (exactArea < 0) {
        // The vertices and the snapped corners are swapped together, so corner k means the same
        // vertex in both. exactArea keeps its old sign, which is why its magnitude is taken
        // further down.
        std::swap(v[1], v[2]);
        coverage.Reverse();
    }
    float area = Edge(v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y);
    // A sliver whose float area rounds to nothing (or the wrong way) still needs finite weights.
    if (!(area > 0.0f) || !std::isfinite(area))
        area = static_cast<float>(static_cast<double>(exactArea < 0 ? -exactArea : exactArea) / 65536.0);

    const IDirect3DSurface9* pTarget = m_device.m_pRenderTarget;
    const D3DVIEWPORT9& vp = m_device.m_viewport;
    int32_t left = static_cast<int32_t>(vp.X), top = static_cast<int32_t>(vp.Y);
    // The sum is formed in 64 bits so that it cannot wrap. right and bottom are exclusive: X = 100
    // and Width = 640 on a target 640 wide give right = 640, so the last column is 639.
    int32_t right =
        static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(vp.X) + vp.Width, pTarget->GetWidth()));
    int32_t bottom =
        static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(vp.Y) + vp.Height, pTarget->GetHeight()));
    if (m_device.m_renderStates[D3DRS_SCISSORTESTENABLE]) {
        const RECT& s = m_device.m_scissor;
        left = std::max(left, s.left);
        top = std::max(top, s.top);
        right = std::min(right, s.right);
        bottom = std::min(bottom, s.bottom);
    }
    const float minX = std::min({v[0].x, v[1].x, v[2].x}), maxX = std::max({v[0].x, v[1].x, v[2].x});
    const float minY = std::min({v[0].y, v[1].y, v[2].y}), maxY = std::max({v[0].y, v[1].y, v[2].y});
    // One pixel of margin: snapping may move a corner by up to 1/512 of a pixel past the float box.
    const int32_t x0 = std::max(left, static_cast<int32_t>(std::max(-1e9f, std::ceil(minX) - 1.0f)));
    const int32_t x1 = std::min(right - 1, static_cast<int32_t>(std::min(1e9f, std::floor(maxX) + 1.0f)));
    const int32_t y0 = std::max(top, static_cast<int32_t>(std::max(-1e9f, std::ceil(minY) - 1.0f)));
    const int32_t y1 = std::min(bottom - 1, static_cast<int32_t>(std::min(1e9f, std::floor(maxY) + 1.0f)));
    if (x0 > x1 || y0 > y1)
        return;

    // Per texture set: whether the triangle shrinks its texture on the screen (minification) or grows it.
    bool minified[4] = {};
    // Compares doubled areas in texels and in pixels. Half of a 64 x 64 texture has 4096; drawn at
    // 64 x 64 pixels it matches and counts as magnified, at 32 x 32 it meets 1024 and counts as
    // minified. The small tolerance keeps rounding from pushing one-to-one drawing over to the
    // minification filter.
    for (uint32_t t = 0; t < 4; ++t) {
        const IDirect3DTexture9* pTexture = m_device.m_textures[std::min<uint32_t>(t, kD3DStageCount - 1)];
        if (!pTexture)
            continue;
        const float w = static_cast<float>(pTexture->GetLevel()->GetWidth());
        const float h = static_cast<float>(pTexture->GetLevel()->GetHeight());
        const float texArea = std::fabs(Edge(v[0].tex[t][0] * w, v[0].tex[t][1] * h, v[1].tex[t][0] * w,
                                             v[1].tex[t][1] * h, v[2].tex[t][0] * w, v[2].tex[t][1] * h));
        minified[t] = texArea > area * 1.0001f;
    }

    bool bColourTextured = false, bAlphaTextured = false;
    // Both paths must give the same bits, so a change to the arithmetic below has to be matched in
    // DrawFast. The coverage is handed over with its corners in clockwise order and its row walk
    // not yet started.
    if (FastPathApplies(minified[0], bColourTextured, bAlphaTextured)) {
        DrawFast(v, area, coverage, x0, x1, y0, y1, bColourTextured, bAlphaTextured);
        return;
    }
    // The edge functions split into a part fixed per row and a part per pixel; the operations (and so the rounding)
    // stay those of Edge.
    const float dx0 = v[2].x - v[1].x, dy0 = v[2].y - v[1].y;
    const float dx1 = v[0].x - v[2].x, dy1 = v[0].y - v[2].y;
    const float dx2 = v[1].x - v[0].x, dy2 = v[1].y - v[0].y;
    coverage.StartRows(y0);
    for (int32_t y = y0; y <= y1; ++y) {
        int32_t lo = 0, hi = 0;
        // NextSpan has already moved on to the next row when it returns false, so it must be
        // called exactly once for each y, empty rows included.
        if (!coverage.NextSpan(x0, x1, lo, hi))
            continue;
        const float py = static_cast<float>(y);
        // Each function belongs to the edge opposite its corner: e0 is zero along the edge from
        // corner 1 to corner 2 and equals the area at corner 0, which makes e0 / area the weight
        // of corner 0.
        const float r0 = dx0 * (py - v[1].y), r1 = dx1 * (py - v[2].y), r2 = dx2 * (py - v[0].y);
        for (int32_t x = lo; x <= hi; ++x) {
            const float px = static_cast<float>(x);
            const float e0 = r0 - dy0 * (px - v[1].x);
            const float e1 = r1 - dy1 * (px - v[2].x);
            const float e2 = r2 - dy2 * (px - v[0].x);
            // Perspective-correct weights.
            const float w0 = e0 / area * v[0].rhw, w1 = e1 / area * v[1].rhw, w2 = e2 / area * v[2].rhw;
            // Dividing by the sum makes the weights add up to 1 again. Halfway between corners
            // with rhw 1 and 0.5 the products are 0.5 and 0.25, so the shares are 2/3 and 1/3: the
            // nearer corner counts for more.
            const float sum = w0 + w1 + w2;
            const float b0 = w0 / sum, b1 = w1 / sum, b2 = w2 / sum;
            auto lerp = [&](float p0, float p1, float p2) { return p0 * b0 + p1 * b1 + p2 * b2; };
            // Coverage comes from the snapped corners but the weights from the unsnapped ones, so
            // at an edge a weight may be slightly negative and a colour slightly outside 0..1;
            // ToByte clamps it in the end.
            SColor diffuse, specular;
            diffuse.r = lerp(v[0].diffuse.r, v[1].diffuse.r, v[2].diffuse.r);
            diffuse.g = lerp(v[0].diffuse.g, v[1].diffuse.g, v[2].diffuse.g);
            diffuse.b = lerp(v[0].diffuse.b, v[1].diffuse.b, v[2].diffuse.b);
            diffuse.a = lerp(v[0].diffuse.a, v[1].diffuse.a, v[2].diffuse.a);
            specular.r = lerp(v[0].specular.r, v[1].specular.r, v[2].specular.r);
            specular.g = lerp(v[0].specular.g, v[1].specular.g, v[2].specular.g);
            specular.b = lerp(v[0].specular.b, v[1].specular.b, v[2].specular.b);
            specular.a = lerp(v[0].specular.a, v[1].specular.a, v[2].specular.a);
            float tex[4][2];
            for (int t = 0; t < 4; ++t) {
                tex[t][0] = lerp(v[0].tex[t][0], v[1].tex[t][0], v[2].tex[t][0]);
                tex[t][1] = lerp(v[0].tex[t][1], v[1].tex[t][1], v[2].tex[t][1]);
            }
            WriteFragment(static_cast<uint32_t>(x), static_cast<uint32_t>(y), Shade(diffuse, specular, tex, minified));
        }
    }
}
