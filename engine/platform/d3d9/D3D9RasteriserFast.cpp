// The rasteriser's fast path: the common state (one modulating stage, point sampling, source-alpha blending)
// filled row by row, four or eight pixels at a time where the processor allows, to the general path's bits.

#include "engine/platform/d3d9/D3D9Rasteriser.h"

#include "engine/platform/d3d9/D3D9PixelMath.h"
#include "engine/platform/d3d9/D3D9TestControls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define QV_RASTERISER_SSE2 1
#include <immintrin.h>
#endif

using namespace D3D9PixelMath;

bool CD3D9Rasteriser::FastPathApplies(bool bMinified, bool& bColourTextured, bool& bAlphaTextured) const
{
    if (!GetD3D9TestControls().bRasteriserFastPath)
        return false;
    const uint32_t* rs = m_device.m_renderStates;
    if (rs[D3DRS_ALPHATESTENABLE] || !rs[D3DRS_ALPHABLENDENABLE] || rs[D3DRS_SRCBLEND] != D3DBLEND_SRCALPHA ||
        rs[D3DRS_DESTBLEND] != D3DBLEND_INVSRCALPHA)
        return false;
    const IDirect3DTexture9* pTexture = m_device.m_textures[0];
    if (!pTexture || !pTexture->GetLevel() || pTexture->GetLevel() == m_device.m_pRenderTarget)
        return false;
    const uint32_t* sampler = m_device.m_samplerStates[0];
    const uint32_t filter = bMinified ? sampler[D3DSAMP_MINFILTER] : sampler[D3DSAMP_MAGFILTER];
    if (filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC)
        return false;
    // The stages reduce to a choice per colour and alpha: texture times diffuse, or diffuse alone. The first stage
    // must give texture times diffuse (its current value is the diffuse colour); a later stage without a texture
    // reads white, so modulating by its texture is a multiplication by exactly one, and it either keeps the current
    // value or brings back the diffuse one.
    enum EOperand { kOther, kDiffuse, kCurrent };
    auto operand = [](uint32_t a1, uint32_t a2) {
        const uint32_t other = a1 == D3DTA_TEXTURE ? a2 : a2 == D3DTA_TEXTURE ? a1 : ~0u;
        return other == D3DTA_DIFFUSE ? kDiffuse : other == D3DTA_CURRENT ? kCurrent : kOther;
    };
    const uint32_t* first = m_device.m_stageStates[0];
    if (first[D3DTSS_COLOROP] != D3DTOP_MODULATE || first[D3DTSS_ALPHAOP] != D3DTOP_MODULATE ||
        operand(first[D3DTSS_COLORARG1], first[D3DTSS_COLORARG2]) == kOther ||
        operand(first[D3DTSS_ALPHAARG1], first[D3DTSS_ALPHAARG2]) == kOther ||
        (first[D3DTSS_TEXCOORDINDEX] & 0xFFFF) != 0 || (first[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF) != D3DTTFF_DISABLE)
        return false;
    bColourTextured = bAlphaTextured = true;
    for (uint32_t s = 1; s < kD3DStageCount; ++s) {
        const uint32_t* stage = m_device.m_stageStates[s];
        const uint32_t colorOp = stage[D3DTSS_COLOROP];
        if (colorOp == D3DTOP_DISABLE || colorOp == 0 || ReadsMissingTexture(s))
            break;
        if (m_device.m_textures[s] || colorOp != D3DTOP_MODULATE)
            return false;
        const EOperand colour = operand(stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2]);
        if (colour == kOther)
            return false;
        if (colour == kDiffuse)
            bColourTextured = false;
        const uint32_t alphaOp = stage[D3DTSS_ALPHAOP];
        if (alphaOp == D3DTOP_DISABLE || alphaOp == 0)
            continue;
        const EOperand alpha = operand(stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2]);
        if (alphaOp != D3DTOP_MODULATE || alpha == kOther)
            return false;
        if (alpha == kDiffuse)
            bAlphaTextured = false;
    }
    return true;
}

namespace {

// What the common state's pixels need of one triangle, read once. Edge k is the edge facing vertex k; its function
// is measured from vertex (k + 1) % 3, as the general path's is.
struct SFastTriangle {
    float area = 0.0f;
    float ox[3] = {}, oy[3] = {}, dx[3] = {}, dy[3] = {};
    float rhw[3] = {}, u[3] = {}, t[3] = {}, r[3] = {}, g[3] = {}, b[3] = {}, a[3] = {};
    bool bColourTextured = false, bAlphaTextured = false;
    const uint32_t* texels = nullptr;
    int32_t w = 0, h = 0;
    float fw = 0.0f, fh = 0.0f;
    uint32_t modeU = 0, modeV = 0;
    // Per axis, how the wide kernels address several texel numbers at once: a mask (wrapping a power of two), a
    // clamp, or one at a time through FastAddress; and the shift from a texel row to its first texel (-1 when the
    // width is no power of two, which also leaves addressing to FastAddress).
    int addressU = 0, addressV = 0;
    int32_t rowShift = 0;
    IDirect3DSurface9* pTarget = nullptr;
    // The target's bytes when it is a 32-bit one read and written in place, otherwise null.
    uint8_t* bits = nullptr;
    size_t pitch = 0;
    uint32_t alphaForced = 0, keep = 0;
    // The values above repeated in eight lanes, read by the kernels that shade four or eight pixels at once.
    struct SLanes {
        alignas(32) float area[8], fw[8], fh[8];
        alignas(32) float dy[3][8], ox[3][8], rhw[3][8], u[3][8], t[3][8], r[3][8], g[3][8], b[3][8], a[3][8];
        alignas(32) uint32_t keep[8], alphaForced[8];
    } lanes;
};

#if defined(QV_RASTERISER_SSE2)
// Fills SFastTriangle::lanes from the values of one lane.
void FillLanes(SFastTriangle& s)
{
    SFastTriangle::SLanes& c = s.lanes;
    for (int l = 0; l < 8; ++l) {
        c.area[l] = s.area;
        c.fw[l] = s.fw;
        c.fh[l] = s.fh;
        for (int k = 0; k < 3; ++k) {
            c.dy[k][l] = s.dy[k];
            c.ox[k][l] = s.ox[k];
            c.rhw[k][l] = s.rhw[k];
            c.u[k][l] = s.u[k];
            c.t[k][l] = s.t[k];
            c.r[k][l] = s.r[k];
            c.g[k][l] = s.g[k];
            c.b[k][l] = s.b[k];
            c.a[k][l] = s.a[k];
        }
        c.keep[l] = s.keep;
        c.alphaForced[l] = s.alphaForced;
    }
}
#endif

// Wrapping a power-of-two size is a mask and clamping a compare, with Address's results.
int32_t FastAddress(int32_t i, int32_t size, uint32_t mode)
{
    if (mode == D3DTADDRESS_CLAMP || mode == D3DTADDRESS_BORDER)
        return i < 0 ? 0 : i >= size ? size - 1 : i;
    if (mode == D3DTADDRESS_WRAP && size > 0 && (size & (size - 1)) == 0)
        return i & (size - 1);
    return Address(i, size, mode);
}

enum EFastAddress { kAddressOther, kAddressMask, kAddressClamp };

int FastAddressClass(int32_t size, uint32_t mode)
{
    if (mode == D3DTADDRESS_CLAMP || mode == D3DTADDRESS_BORDER)
        return kAddressClamp;
    if (mode == D3DTADDRESS_WRAP && size > 0 && (size & (size - 1)) == 0)
        return kAddressMask;
    return kAddressOther;
}

uint32_t FastTexel(const SFastTriangle& s, int32_t i, int32_t j)
{
    return s.texels[static_cast<size_t>(FastAddress(j, s.h, s.modeV)) * static_cast<size_t>(s.w) +
                    static_cast<size_t>(FastAddress(i, s.w, s.modeU))];
}

float EdgeAt(const SFastTriangle& s, const float row[3], int k, int32_t x)
{
    return row[k] - s.dy[k] * (static_cast<float>(x) - s.ox[k]);
}

uint32_t ReadTarget(const SFastTriangle& s, int32_t x, int32_t y)
{
    if (!s.bits)
        return s.pTarget->ReadPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    const uint8_t* p = s.bits + static_cast<size_t>(y) * s.pitch + static_cast<size_t>(x) * 4;
    return (static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
            (static_cast<uint32_t>(p[3]) << 24)) |
           s.alphaForced;
}

void WriteTarget(const SFastTriangle& s, int32_t x, int32_t y, uint32_t written)
{
    if (!s.bits) {
        s.pTarget->WritePixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y), written);
        return;
    }
    const uint32_t stored = written | s.alphaForced;
    uint8_t* p = s.bits + static_cast<size_t>(y) * s.pitch + static_cast<size_t>(x) * 4;
    p[0] = static_cast<uint8_t>(stored);
    p[1] = static_cast<uint8_t>(stored >> 8);
    p[2] = static_cast<uint8_t>(stored >> 16);
    p[3] = static_cast<uint8_t>(stored >> 24);
}

// One pixel of the triangle through the general path's float operations, in its order.
void FastPixel(const SFastTriangle& s, const float row[3], int32_t x, int32_t y)
{
    const float* bytes = g_byteFloats.v;
    const float e0 = EdgeAt(s, row, 0, x), e1 = EdgeAt(s, row, 1, x), e2 = EdgeAt(s, row, 2, x);
    const float w0 = e0 / s.area * s.rhw[0], w1 = e1 / s.area * s.rhw[1], w2 = e2 / s.area * s.rhw[2];
    const float sum = w0 + w1 + w2;
    const float b0 = w0 / sum, b1 = w1 / sum, b2 = w2 / sum;
    auto lerp = [&](const float p[3]) { return p[0] * b0 + p[1] * b1 + p[2] * b2; };
    const float u = lerp(s.u), t = lerp(s.t);
    const uint32_t texel =
        FastTexel(s, static_cast<int32_t>(std::floor(u * s.fw)), static_cast<int32_t>(std::floor(t * s.fh)));
    float sr = lerp(s.r), sg = lerp(s.g), sb = lerp(s.b), sa = lerp(s.a);
    if (s.bColourTextured) {
        sr = bytes[(texel >> 16) & 255] * sr;
        sg = bytes[(texel >> 8) & 255] * sg;
        sb = bytes[texel & 255] * sb;
    }
    if (s.bAlphaTextured)
        sa = bytes[texel >> 24] * sa;
    const uint32_t previous = ReadTarget(s, x, y);
    const float inv = 1.0f - sa;
    const uint32_t out = (ToByte(Saturate(sa * sa + bytes[previous >> 24] * inv)) << 24) |
                         (ToByte(Saturate(sr * sa + bytes[(previous >> 16) & 255] * inv)) << 16) |
                         (ToByte(Saturate(sg * sa + bytes[(previous >> 8) & 255] * inv)) << 8) |
                         ToByte(Saturate(sb * sa + bytes[previous & 255] * inv));
    WriteTarget(s, x, y, (out & ~s.keep) | (previous & s.keep));
}

// The pixels lo..hi of row y, all inside the triangle.
void FastRowScalar(const SFastTriangle& s, const float row[3], int32_t y, int32_t lo, int32_t hi)
{
    for (int32_t x = lo; x <= hi; ++x)
        FastPixel(s, row, x, y);
}

#if defined(QV_RASTERISER_SSE2)

// Four pixels at a time with the same single-precision operations in the same order, so the same bits.

// std::floor then the conversion to int32_t: out of range and NaN give 0x80000000, as the scalar conversion does.
__m128i FloorToInt(__m128 f)
{
    const __m128i i = _mm_cvttps_epi32(f);
    const __m128i above = _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(i), f));
    const __m128i invalid = _mm_cmpeq_epi32(i, _mm_set1_epi32(INT32_MIN));
    return _mm_add_epi32(i, _mm_andnot_si128(invalid, above));
}

// ToByte(Saturate(v)) as bytes. The maximum gives its second operand for a NaN and for two zeros, so a NaN comes
// out as 0 (the scalar conversion's low 32 bits of 0x8000000000000000) and -0 as +0 (both give 0).
__m128i ToByte4(__m128 v)
{
    const __m128 saturated = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(saturated, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
}

// Four texel numbers on one axis, addressed as FastAddress would.
__m128i Address4(__m128i i, int nClass, int32_t size)
{
    if (nClass == kAddressMask)
        return _mm_and_si128(i, _mm_set1_epi32(size - 1));
    const __m128i below = _mm_cmpgt_epi32(_mm_setzero_si128(), i);
    const __m128i last = _mm_set1_epi32(size - 1);
    const __m128i above = _mm_cmpgt_epi32(i, last);
    return _mm_or_si128(_mm_andnot_si128(_mm_or_si128(below, above), i), _mm_and_si128(above, last));
}

// The byte table's values: the same division, correctly rounded either way.
__m128 ByteFloats4(__m128i bytes) { return _mm_div_ps(_mm_cvtepi32_ps(bytes), _mm_set1_ps(255.0f)); }

void FastRowSse2(const SFastTriangle& s, const float row[3], int32_t y, int32_t lo, int32_t hi)
{
    const SFastTriangle::SLanes& c = s.lanes;
    auto f4 = [](const float* p) { return _mm_load_ps(p); };
    auto i4 = [](const uint32_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 rowE[3] = {_mm_set1_ps(row[0]), _mm_set1_ps(row[1]), _mm_set1_ps(row[2])};
    const __m128i byteMask = _mm_set1_epi32(255);
    uint8_t* const line = s.bits ? s.bits + static_cast<size_t>(y) * s.pitch : nullptr;
    const bool bAddress4 = s.addressU != kAddressOther && s.addressV != kAddressOther && s.rowShift >= 0;
    for (int32_t x = lo; x <= hi; x += 4) {
        const int32_t n = std::min(4, hi - x + 1);
        const int inside = (1 << n) - 1;
        const __m128 px = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3)));
        __m128 e[3];
        for (int k = 0; k < 3; ++k)
            e[k] = _mm_sub_ps(rowE[k], _mm_mul_ps(f4(c.dy[k]), _mm_sub_ps(px, f4(c.ox[k]))));
        const __m128 w0 = _mm_mul_ps(_mm_div_ps(e[0], f4(c.area)), f4(c.rhw[0]));
        const __m128 w1 = _mm_mul_ps(_mm_div_ps(e[1], f4(c.area)), f4(c.rhw[1]));
        const __m128 w2 = _mm_mul_ps(_mm_div_ps(e[2], f4(c.area)), f4(c.rhw[2]));
        const __m128 sum = _mm_add_ps(_mm_add_ps(w0, w1), w2);
        const __m128 b0 = _mm_div_ps(w0, sum), b1 = _mm_div_ps(w1, sum), b2 = _mm_div_ps(w2, sum);
        auto lerp = [&](const float(&p)[3][8]) {
            return _mm_add_ps(_mm_add_ps(_mm_mul_ps(f4(p[0]), b0), _mm_mul_ps(f4(p[1]), b1)), _mm_mul_ps(f4(p[2]), b2));
        };
        const __m128i iu = FloorToInt(_mm_mul_ps(lerp(c.u), f4(c.fw)));
        const __m128i it = FloorToInt(_mm_mul_ps(lerp(c.t), f4(c.fh)));
        alignas(16) uint32_t texel[4] = {}, previous[4] = {};
        if (bAddress4) {
            alignas(16) int32_t index[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(index),
                            _mm_add_epi32(_mm_slli_epi32(Address4(it, s.addressV, s.h), s.rowShift),
                                          Address4(iu, s.addressU, s.w)));
            // Addressed lanes are always within the texture, so all four are read.
            for (int32_t l = 0; l < 4; ++l)
                texel[l] = s.texels[index[l]];
        } else {
            alignas(16) int32_t au[4], at[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(au), iu);
            _mm_store_si128(reinterpret_cast<__m128i*>(at), it);
            for (int32_t l = 0; l < n; ++l)
                texel[l] = FastTexel(s, au[l], at[l]);
        }
        // Whole groups of four are read (and written back) even past the span's end while they stay in the row;
        // pixels outside the triangle get their own bytes back.
        const bool bWhole = line && static_cast<size_t>(x + 4) * 4 <= s.pitch;
        __m128i raw = _mm_setzero_si128(), pv;
        if (bWhole) {
            raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + static_cast<size_t>(x) * 4));
            pv = _mm_or_si128(raw, i4(c.alphaForced));
        } else {
            for (int32_t l = 0; l < n; ++l)
                previous[l] = ReadTarget(s, x + l, y);
            pv = _mm_load_si128(reinterpret_cast<const __m128i*>(previous));
        }
        const __m128i tx = _mm_load_si128(reinterpret_cast<const __m128i*>(texel));
        __m128 sr = lerp(c.r), sg = lerp(c.g), sb = lerp(c.b), sa = lerp(c.a);
        if (s.bColourTextured) {
            sr = _mm_mul_ps(ByteFloats4(_mm_and_si128(_mm_srli_epi32(tx, 16), byteMask)), sr);
            sg = _mm_mul_ps(ByteFloats4(_mm_and_si128(_mm_srli_epi32(tx, 8), byteMask)), sg);
            sb = _mm_mul_ps(ByteFloats4(_mm_and_si128(tx, byteMask)), sb);
        }
        if (s.bAlphaTextured)
            sa = _mm_mul_ps(ByteFloats4(_mm_srli_epi32(tx, 24)), sa);
        const __m128 inv = _mm_sub_ps(one, sa);
        auto blend = [&](__m128 source, __m128 factor, __m128i destination) {
            return ToByte4(_mm_add_ps(_mm_mul_ps(source, factor), _mm_mul_ps(ByteFloats4(destination), inv)));
        };
        const __m128i outA = blend(sa, sa, _mm_srli_epi32(pv, 24));
        const __m128i outR = blend(sr, sa, _mm_and_si128(_mm_srli_epi32(pv, 16), byteMask));
        const __m128i outG = blend(sg, sa, _mm_and_si128(_mm_srli_epi32(pv, 8), byteMask));
        const __m128i outB = blend(sb, sa, _mm_and_si128(pv, byteMask));
        const __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(outA, 24), _mm_slli_epi32(outR, 16)),
                                         _mm_or_si128(_mm_slli_epi32(outG, 8), outB));
        const __m128i written = _mm_or_si128(_mm_andnot_si128(i4(c.keep), out), _mm_and_si128(pv, i4(c.keep)));
        if (bWhole) {
            const __m128i lanes =
                _mm_cmpgt_epi32(_mm_and_si128(_mm_set1_epi32(inside), _mm_setr_epi32(1, 2, 4, 8)), _mm_setzero_si128());
            const __m128i stored = _mm_or_si128(written, i4(c.alphaForced));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + static_cast<size_t>(x) * 4),
                             _mm_or_si128(_mm_and_si128(lanes, stored), _mm_andnot_si128(lanes, raw)));
            continue;
        }
        alignas(16) uint32_t result[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(result), written);
        for (int32_t l = 0; l < n; ++l)
            if (inside & (1 << l))
                WriteTarget(s, x + l, y, result[l]);
    }
}

bool CanUseSse2()
{
    static const bool bSupported = __builtin_cpu_supports("sse2");
    return bSupported;
}

// Eight pixels at a time where the processor has AVX2: the same operations as the four-lane kernel. The target
// adds no FMA, so no multiplication and addition can be fused into one rounding.
#define QV_AVX2 __attribute__((target("avx2")))

// AVX has the floor itself; the conversion then gives 0x80000000 out of range, as the scalar one does.
QV_AVX2 __m256i FloorToInt8(__m256 f)
{
    return _mm256_cvttps_epi32(_mm256_round_ps(f, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}

QV_AVX2 __m256i ToByte8(__m256 v)
{
    const __m256 saturated = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    const __m256 scaled = _mm256_add_ps(_mm256_mul_ps(saturated, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f));
    return _mm256_cvttps_epi32(scaled);
}

QV_AVX2 __m256 ByteFloats8(__m256i bytes) { return _mm256_div_ps(_mm256_cvtepi32_ps(bytes), _mm256_set1_ps(255.0f)); }

QV_AVX2 __m256i Address8(__m256i i, int nClass, int32_t size)
{
    if (nClass == kAddressMask)
        return _mm256_and_si256(i, _mm256_set1_epi32(size - 1));
    const __m256i last = _mm256_set1_epi32(size - 1);
    const __m256i below = _mm256_cmpgt_epi32(_mm256_setzero_si256(), i), above = _mm256_cmpgt_epi32(i, last);
    return _mm256_or_si256(_mm256_andnot_si256(_mm256_or_si256(below, above), i), _mm256_and_si256(above, last));
}

// Lambdas do not take the target of the function they are in, so the kernel's helpers are functions.
QV_AVX2 __m256 f8(const float* p) { return _mm256_load_ps(p); }
QV_AVX2 __m256i i8(const uint32_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }

QV_AVX2 __m256 Lerp8(const float (&p)[3][8], __m256 b0, __m256 b1, __m256 b2)
{
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(f8(p[0]), b0), _mm256_mul_ps(f8(p[1]), b1)),
                         _mm256_mul_ps(f8(p[2]), b2));
}

QV_AVX2 __m256i Blend8(__m256 source, __m256 factor, __m256i destination, __m256 inv)
{
    return ToByte8(_mm256_add_ps(_mm256_mul_ps(source, factor), _mm256_mul_ps(ByteFloats8(destination), inv)));
}

QV_AVX2 void FastRowAvx2(const SFastTriangle& s, const float row[3], int32_t y, int32_t lo, int32_t hi)
{
    const SFastTriangle::SLanes& c = s.lanes;
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 rowE[3] = {_mm256_set1_ps(row[0]), _mm256_set1_ps(row[1]), _mm256_set1_ps(row[2])};
    const __m256i byteMask = _mm256_set1_epi32(255);
    uint8_t* const line = s.bits ? s.bits + static_cast<size_t>(y) * s.pitch : nullptr;
    const bool bAddress8 = s.addressU != kAddressOther && s.addressV != kAddressOther && s.rowShift >= 0;
    for (int32_t x = lo; x <= hi; x += 8) {
        const int32_t n = std::min(8, hi - x + 1);
        const int inside = (1 << n) - 1;
        const __m256 px =
            _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
        __m256 e[3];
        for (int k = 0; k < 3; ++k)
            e[k] = _mm256_sub_ps(rowE[k], _mm256_mul_ps(f8(c.dy[k]), _mm256_sub_ps(px, f8(c.ox[k]))));
        const __m256 w0 = _mm256_mul_ps(_mm256_div_ps(e[0], f8(c.area)), f8(c.rhw[0]));
        const __m256 w1 = _mm256_mul_ps(_mm256_div_ps(e[1], f8(c.area)), f8(c.rhw[1]));
        const __m256 w2 = _mm256_mul_ps(_mm256_div_ps(e[2], f8(c.area)), f8(c.rhw[2]));
        const __m256 sum = _mm256_add_ps(_mm256_add_ps(w0, w1), w2);
        const __m256 b0 = _mm256_div_ps(w0, sum), b1 = _mm256_div_ps(w1, sum), b2 = _mm256_div_ps(w2, sum);
        const __m256i iu = FloorToInt8(_mm256_mul_ps(Lerp8(c.u, b0, b1, b2), f8(c.fw)));
        const __m256i it = FloorToInt8(_mm256_mul_ps(Lerp8(c.t, b0, b1, b2), f8(c.fh)));
        __m256i tx;
        if (bAddress8) {
            // Addressed lanes are always within the texture, so all eight are read.
            const __m256i index =
                _mm256_add_epi32(_mm256_sll_epi32(Address8(it, s.addressV, s.h), _mm_cvtsi32_si128(s.rowShift)),
                                 Address8(iu, s.addressU, s.w));
            tx = _mm256_i32gather_epi32(reinterpret_cast<const int*>(s.texels), index, 4);
        } else {
            alignas(32) int32_t au[8], at[8];
            alignas(32) uint32_t texel[8] = {};
            _mm256_store_si256(reinterpret_cast<__m256i*>(au), iu);
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), it);
            for (int32_t l = 0; l < n; ++l)
                texel[l] = FastTexel(s, au[l], at[l]);
            tx = _mm256_load_si256(reinterpret_cast<const __m256i*>(texel));
        }
        // Whole groups are read (and written back) even past the span's end while they stay in the row; pixels
        // outside the triangle get their own bytes back.
        const bool bWhole = line && static_cast<size_t>(x + 8) * 4 <= s.pitch;
        __m256i raw = _mm256_setzero_si256(), pv;
        if (bWhole) {
            raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + static_cast<size_t>(x) * 4));
            pv = _mm256_or_si256(raw, i8(c.alphaForced));
        } else {
            alignas(32) uint32_t previous[8] = {};
            for (int32_t l = 0; l < n; ++l)
                previous[l] = ReadTarget(s, x + l, y);
            pv = _mm256_load_si256(reinterpret_cast<const __m256i*>(previous));
        }
        __m256 sr = Lerp8(c.r, b0, b1, b2), sg = Lerp8(c.g, b0, b1, b2), sb = Lerp8(c.b, b0, b1, b2);
        __m256 sa = Lerp8(c.a, b0, b1, b2);
        if (s.bColourTextured) {
            sr = _mm256_mul_ps(ByteFloats8(_mm256_and_si256(_mm256_srli_epi32(tx, 16), byteMask)), sr);
            sg = _mm256_mul_ps(ByteFloats8(_mm256_and_si256(_mm256_srli_epi32(tx, 8), byteMask)), sg);
            sb = _mm256_mul_ps(ByteFloats8(_mm256_and_si256(tx, byteMask)), sb);
        }
        if (s.bAlphaTextured)
            sa = _mm256_mul_ps(ByteFloats8(_mm256_srli_epi32(tx, 24)), sa);
        const __m256 inv = _mm256_sub_ps(one, sa);
        const __m256i outA = Blend8(sa, sa, _mm256_srli_epi32(pv, 24), inv);
        const __m256i outR = Blend8(sr, sa, _mm256_and_si256(_mm256_srli_epi32(pv, 16), byteMask), inv);
        const __m256i outG = Blend8(sg, sa, _mm256_and_si256(_mm256_srli_epi32(pv, 8), byteMask), inv);
        const __m256i outB = Blend8(sb, sa, _mm256_and_si256(pv, byteMask), inv);
        const __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(outA, 24), _mm256_slli_epi32(outR, 16)),
                                            _mm256_or_si256(_mm256_slli_epi32(outG, 8), outB));
        const __m256i written = _mm256_or_si256(_mm256_andnot_si256(i8(c.keep), out), _mm256_and_si256(pv, i8(c.keep)));
        if (bWhole) {
            const __m256i lanes = _mm256_cmpgt_epi32(
                _mm256_and_si256(_mm256_set1_epi32(inside), _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128)),
                _mm256_setzero_si256());
            const __m256i stored = _mm256_or_si256(written, i8(c.alphaForced));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + static_cast<size_t>(x) * 4),
                                _mm256_or_si256(_mm256_and_si256(lanes, stored), _mm256_andnot_si256(lanes, raw)));
            continue;
        }
        alignas(32) uint32_t result[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(result), written);
        for (int32_t l = 0; l < n; ++l)
            if (inside & (1 << l))
                WriteTarget(s, x + l, y, result[l]);
    }
}

bool CanUseAvx2()
{
    static const bool bSupported = __builtin_cpu_supports("avx2");
    return bSupported;
}
#endif

}  // namespace

// The general pipeline cut down to one modulating stage, point sampling and source-alpha blending, with the state
// read once per triangle. Every float operation is the one the general path does, in the same order; rows are
// limited to the pixels inside the triangle first, and on x86 four pixels are shaded at once.
void CD3D9Rasteriser::DrawFast(const SVertex v[3], float area, CCoverage& coverage, int32_t x0, int32_t x1,
                               int32_t y0, int32_t y1, bool bColourTextured, bool bAlphaTextured) const
{
    SFastTriangle s;
    s.area = area;
    for (int k = 0; k < 3; ++k) {
        const SVertex& from = v[(k + 1) % 3];
        const SVertex& to = v[(k + 2) % 3];
        s.ox[k] = from.x;
        s.oy[k] = from.y;
        s.dx[k] = to.x - from.x;
        s.dy[k] = to.y - from.y;
        s.rhw[k] = v[k].rhw;
        s.u[k] = v[k].tex[0][0];
        s.t[k] = v[k].tex[0][1];
        s.r[k] = v[k].diffuse.r;
        s.g[k] = v[k].diffuse.g;
        s.b[k] = v[k].diffuse.b;
        s.a[k] = v[k].diffuse.a;
    }
    s.bColourTextured = bColourTextured;
    s.bAlphaTextured = bAlphaTextured;
    const IDirect3DSurface9* pLevel = m_device.m_textures[0]->GetLevel();
    s.texels = pLevel->GetDecoded().data();
    s.w = static_cast<int32_t>(pLevel->GetWidth());
    s.h = static_cast<int32_t>(pLevel->GetHeight());
    s.fw = static_cast<float>(s.w);
    s.fh = static_cast<float>(s.h);
    const uint32_t* sampler = m_device.m_samplerStates[0];
    s.modeU = sampler[D3DSAMP_ADDRESSU];
    s.modeV = sampler[D3DSAMP_ADDRESSV];
    s.addressU = FastAddressClass(s.w, s.modeU);
    s.addressV = FastAddressClass(s.h, s.modeV);
    while (s.rowShift < 31 && (int32_t{1} << s.rowShift) < s.w)
        ++s.rowShift;
    // Rows of texels are found by a shift only when the width is a power of two.
    if ((int32_t{1} << s.rowShift) != s.w)
        s.rowShift = -1;
    IDirect3DSurface9* pTarget = m_device.m_pRenderTarget;
    s.pTarget = pTarget;
    const uint32_t mask = m_device.m_renderStates[D3DRS_COLORWRITEENABLE];
    s.keep = (mask & 0xF) == 0xF ? 0u
                                 : (mask & D3DCOLORWRITEENABLE_RED ? 0 : 0x00FF0000u) |
                                       (mask & D3DCOLORWRITEENABLE_GREEN ? 0 : 0x0000FF00u) |
                                       (mask & D3DCOLORWRITEENABLE_BLUE ? 0 : 0x000000FFu) |
                                       (mask & D3DCOLORWRITEENABLE_ALPHA ? 0 : 0xFF000000u);
    // 32-bit targets are read and written in place (the surface's decoded copy is dropped once at the end).
    const D3DFORMAT format = pTarget->GetFormat();
    if ((format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) && x0 >= 0 && y0 >= 0 &&
        static_cast<uint32_t>(x1) < pTarget->GetWidth() && static_cast<uint32_t>(y1) < pTarget->GetHeight()) {
        s.bits = pTarget->GetBits();
        s.pitch = static_cast<size_t>(pTarget->GetPitch());
        s.alphaForced = format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
    }
    void (*drawRow)(const SFastTriangle&, const float[3], int32_t, int32_t, int32_t) = FastRowScalar;
#if defined(QV_RASTERISER_SSE2)
    const SD3D9TestControls& controls = GetD3D9TestControls();
    if (controls.nRasteriserLanes >= 8 && CanUseAvx2())
        drawRow = FastRowAvx2;
    else if (controls.nRasteriserLanes >= 4 && CanUseSse2())
        drawRow = FastRowSse2;
    if (drawRow != FastRowScalar)
        FillLanes(s);
#endif
    // Small triangles land anywhere on the target, so their rows are mostly not in the cache yet: ask for them a
    // few rows ahead of the shading, whose reads would otherwise wait for each line in turn.
    constexpr int32_t kRowsAhead = 8;
    auto prefetchRow = [&](int32_t y) {
        if (s.bits && y <= y1) {
            const uint8_t* line = s.bits + static_cast<size_t>(y) * s.pitch;
            __builtin_prefetch(line + static_cast<size_t>(x0) * 4, 1);
            __builtin_prefetch(line + static_cast<size_t>(x1) * 4 + 3, 1);
        }
    };
    for (int32_t y = y0; y < y0 + kRowsAhead; ++y)
        prefetchRow(y);
    bool bWritten = false;
    coverage.StartRows(y0);
    for (int32_t y = y0; y <= y1; ++y) {
        prefetchRow(y + kRowsAhead);
        int32_t lo = 0, hi = 0;
        if (!coverage.NextSpan(x0, x1, lo, hi))
            continue;
        const float py = static_cast<float>(y);
        const float row[3] = {s.dx[0] * (py - s.oy[0]), s.dx[1] * (py - s.oy[1]), s.dx[2] * (py - s.oy[2])};
        drawRow(s, row, y, lo, hi);
        bWritten = true;
    }
    if (bWritten && s.bits)
        pTarget->Invalidate();
}
