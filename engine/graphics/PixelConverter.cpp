/*
 * Converts, copies, resizes and blends images in memory. Convert is the hub: it tries a plain copy
 * first, unpacks compressed sources through Decode, handles a few common format pairs in their own
 * loops and leaves the rest to ConvertGeneral, which works from bit counts and shifts alone.
 * Resize brings its source to R8G8B8A8 through Convert before it filters, and hands an unchanged
 * size to Copy. Blend takes R8G8B8A8 on both sides and writes into the destination. Copy and
 * Resize replace the destination's pixels through ReleasePixels, which respects the flag for
 * memory the object does not own.
 */
#include "engine/graphics/PixelConverter.h"

#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/CompressedDecoders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace Engine::Graphics {

namespace {

// The 8 x 8 Bayer matrix tiled 16 times across and down: every threshold 0..63 occurs 256 times.
constexpr std::array<uint8_t, 128 * 128> MakeDitherTable128()
{
    constexpr uint8_t bayer8[64] = {0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26,
                                    12, 44, 4,  36, 14, 46, 6,  38, 60, 28, 52, 20, 62, 30, 54, 22,
                                    3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27, 49, 17, 57, 25,
                                    15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};
    std::array<uint8_t, 128 * 128> table{};
    // 128 is a multiple of 8, so the pattern runs on without a seam when a masked index wraps from
    // 127 to 0.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            table[static_cast<size_t>(y * 128 + x)] = bayer8[(y & 7) * 8 + (x & 7)];
    return table;
}

}  // namespace

// The top left quarter of the 8 x 8 matrix. It holds the multiples of four from 0 to 60, on the
// same scale as the large table, so one ditherShift suits both.
constinit const std::array<uint8_t, 16> g_DitherTable4x4 = {0,  32, 8,  40, 48, 16, 56, 24,
                                                             12, 44, 4,  36, 60, 28, 52, 20};
constinit const std::array<uint8_t, 128 * 128> g_DitherTable128 = MakeDitherTable128();

namespace {

// The kinds Decode can unpack. Convert accepts them as a source only, apart from the block copy
// between equal DXT types.
bool IsCompressedKind(int32_t kind)
{
    return kind == CPixelFormat::KIND_DXT || kind == CPixelFormat::KIND_PVRTC || kind == CPixelFormat::KIND_ATC ||
           kind == CPixelFormat::KIND_ETC;
}

// Zero bits mean that the pixel lacks the channel. The sum is taken in 64 bits so that a huge
// shift cannot overflow and slip under the limit.
bool IsValidChannel(int32_t bits, int32_t shift, int32_t bitsPerPixel)
{
    if (bits == 0)
        return true;
    return bits > 0 && shift >= 0 && int64_t{shift} + bits <= bitsPerPixel;
}

// A plain format whose channels all lie inside a pixel of at most 32 bits; anything else (a format read from a
// damaged file) could drive the shifts below out of range.
bool IsValidPlain(const CPixelFormat& f)
{
    return f.m_Kind == CPixelFormat::KIND_PLAIN && f.m_BitsPerPixel >= 1 && f.m_BitsPerPixel <= 32 &&
           IsValidChannel(f.m_RedBits, f.m_RedShift, f.m_BitsPerPixel) &&
           IsValidChannel(f.m_GreenBits, f.m_GreenShift, f.m_BitsPerPixel) &&
           IsValidChannel(f.m_BlueBits, f.m_BlueShift, f.m_BitsPerPixel) &&
           IsValidChannel(f.m_AlphaBits, f.m_AlphaShift, f.m_BitsPerPixel);
}

// Puts the pixel together from the lowest byte up, so the result depends neither on the byte order
// of the machine nor on the alignment of p. At most 4 bytes fit.
inline uint32_t ReadPixel(const uint8_t* p, int32_t bytes)
{
    uint32_t v = 0;
    for (int32_t i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

// The counterpart of ReadPixel: lowest byte first, and bits above the given byte count are
// dropped.
inline void WritePixel(uint8_t* p, int32_t bytes, uint32_t v)
{
    for (int32_t i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A mask of the lowest bits, for example 5 gives 0x1F. Both ends are handled apart because
// shifting a 64-bit value by 64 or by a negative count is undefined.
inline uint64_t LowOnes(int32_t bits)
{
    return bits <= 0 ? 0 : bits >= 64 ? ~0ull : ((1ull << bits) - 1);
}

// What ConvertGeneral works out once per channel, so that the pixel loop only masks, multiplies
// and shifts. The first four fields are the source bits and shift, then the destination bits and
// shift.
struct SChannelPlan {
    int32_t sb = 0, ss = 0, db = 0, ds = 0;
    bool reduced = false;
    bool expanded = false;
    bool dither = false;
    uint64_t srcMask = 0;
    uint64_t dstMask = 0;
    // Fixed-point scale with 16 fraction bits from the source range to the destination range.
    uint64_t factor = 0;
    uint64_t maxValue = 0;
    // Mask of the low source bits that a narrower destination loses, before it is moved to the
    // channel's place.
    uint64_t droppedOnes = 0;
    int32_t ditherShift = 0;
    int32_t rowOffset = 0, columnOffset = 0;
    const uint8_t* table = nullptr;
    int32_t tableMask = 0;
    int32_t tableStride = 0;
};

// Handles a pair of plain formats that Convert has checked with IsValidPlain. It first builds a
// plan per channel, then picks one of two ways for the whole image: bare shifts when nothing
// widens and nothing is dithered, otherwise scaling with optional dithering. Both pitches must be
// the real row steps, since 0 is not replaced here.
bool ConvertGeneral(int32_t width, int32_t height, const CPixelFormat& sf, const uint8_t* pSrc, ptrdiff_t srcPitch,
                    const CPixelFormat& df, uint8_t* pDst, ptrdiff_t dstPitch, int32_t colorDither,
                    int32_t alphaDither)
{
    // Row and column offsets into the dither table differ per channel, so the channels do not round up together.
    static const int32_t kOffsets[4][2] = {{33, 123}, {117, 177}, {177, 117}, {123, 33}};
    const int32_t srcBits[4] = {sf.m_RedBits, sf.m_GreenBits, sf.m_BlueBits, sf.m_AlphaBits};
    const int32_t srcShift[4] = {sf.m_RedShift, sf.m_GreenShift, sf.m_BlueShift, sf.m_AlphaShift};
    const int32_t dstBits[4] = {df.m_RedBits, df.m_GreenBits, df.m_BlueBits, df.m_AlphaBits};
    const int32_t dstShift[4] = {df.m_RedShift, df.m_GreenShift, df.m_BlueShift, df.m_AlphaShift};

    SChannelPlan plan[4];
    bool anyReduced = false;
    bool anyExpanded = false;
    for (int c = 0; c < 4; ++c) {
        SChannelPlan& p = plan[c];
        p.sb = srcBits[c];
        p.ss = srcShift[c];
        p.db = dstBits[c];
        p.ds = dstShift[c];
        // A channel missing from the destination counts as reduced too; its dstMask is 0, so it
        // adds nothing to the result.
        p.reduced = p.db < p.sb;
        p.expanded = p.sb > 0 && p.sb < p.db;
        anyReduced = anyReduced || p.reduced;
        anyExpanded = anyExpanded || p.expanded;
        p.srcMask = LowOnes(p.sb) << p.ss;
        p.dstMask = LowOnes(p.db) << p.ds;
        p.maxValue = LowOnes(p.db);
        // The - 1 keeps the largest input inside the range. From 5 to 8 bits the factor is
        // 16777215 / 31 = 541200, so 31 becomes 16777200 / 65536 = 255 and 16 becomes 132. The
        // guard avoids a division by zero for a channel the source lacks.
        if (p.sb > 0)
            p.factor = ((1ull << p.db) * 65536ull - 1) / LowOnes(p.sb);
        if (p.reduced)
            p.droppedOnes = LowOnes(p.sb - p.db);
        // An x86 shift takes its count modulo 32: when more than six bits are dropped the threshold becomes 0.
        p.ditherShift = (p.db - p.sb + 6) & 31;
        p.rowOffset = kOffsets[c][0];
        p.columnOffset = kOffsets[c][1];
    }

    // Bits that are set in each output pixel: full alpha when the source has none, and white when
    // the source has no colour at all, as with an alpha-only image. If just some of the colours
    // are missing, those stay 0.
    uint64_t constant = 0;
    const bool srcHasColour = sf.m_RedBits > 0 || sf.m_GreenBits > 0 || sf.m_BlueBits > 0;
    const bool dstHasColour = df.m_RedBits > 0 || df.m_GreenBits > 0 || df.m_BlueBits > 0;
    if (df.m_AlphaBits > 0 && sf.m_AlphaBits == 0)
        constant |= plan[3].dstMask;
    if (dstHasColour && !srcHasColour)
        constant |= plan[0].dstMask | plan[1].dstMask | plan[2].dstMask;

    // Dithering spreads the error of lost bits, so it is pointless when no channel gets narrower.
    const bool ditherOn = anyReduced && (colorDither != 0 || alphaDither != 0);
    for (int c = 0; c < 4; ++c) {
        SChannelPlan& p = plan[c];
        const int32_t mode = c < 3 ? colorDither : alphaDither;
        // Colour and alpha have separate modes, so one may be dithered while the other is cut off.
        p.dither = ditherOn && p.reduced && p.sb > 0 && mode != 0;
        if (mode == CPixelConverter::DITHER_128) {
            p.table = g_DitherTable128.data();
            p.tableMask = 127;
            p.tableStride = 128;
        } else {
            p.table = g_DitherTable4x4.data();
            p.tableMask = 3;
            p.tableStride = 4;
        }
    }

    const int32_t srcBytes = sf.BytesPerPixel();
    const int32_t dstBytes = df.BytesPerPixel();
    // A widened channel needs scaling: a bare shift would turn the 5-bit 31 into 248 instead of
    // 255.
    const bool shiftPath = !ditherOn && !anyExpanded;

    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = pSrc + srcPitch * y;
        uint8_t* d = pDst + dstPitch * y;
        for (int32_t x = 0; x < width; ++x, s += srcBytes, d += dstBytes) {
            const uint64_t pixel = ReadPixel(s, srcBytes);
            uint64_t result = constant;
            if (shiftPath) {
                for (const SChannelPlan& p : plan) {
                    // A channel the source lacks contributes nothing; the constant fills it when it must.
                    if (p.sb == 0 || p.db == 0)
                        continue;
                    // A narrowed channel keeps its top bits: from 8 bits at shift 0 to 5 bits,
                    // from is 3 and 100 becomes 12. The mask then removes bits of higher channels
                    // that came down with the shift.
                    const int32_t from = p.reduced ? p.ss + p.sb - p.db : p.ss;
                    result |= ((pixel >> from) << p.ds) & p.dstMask;
                }
            } else {
                for (const SChannelPlan& p : plan) {
                    if (p.sb == 0)
                        continue;
                    // Even a 32-bit channel scaled to 32 bits keeps this product below 2 to the
                    // 48th, so 64 bits are enough.
                    uint64_t value = ((pixel & p.srcMask) >> p.ss) * p.factor / 65536;
                    if (p.dither) {
                        const int32_t row = (y + p.rowOffset) & p.tableMask;
                        const int32_t column = (x + p.columnOffset) & p.tableMask;
                        // From 8 to 5 bits ditherShift is 3, which brings thresholds 0..63 down to
                        // 0..7, the range of the three dropped bits. For 100 the value is 12 and
                        // the dropped part 4, so thresholds 0..3 round up to 13, half of the
                        // pixels.
                        const uint32_t threshold = p.table[row * p.tableStride + column] >> p.ditherShift;
                        const uint64_t dropped = (pixel & (p.droppedOnes << p.ss)) >> p.ss;
                        // A channel already at its maximum must not be raised: 31 + 1 in 5 bits
                        // would be masked to 0 and turn full brightness black.
                        if (threshold < dropped && value < p.maxValue)
                            ++value;
                    }
                    result |= (value << p.ds) & p.dstMask;
                }
            }
            WritePixel(d, dstBytes, static_cast<uint32_t>(result));
        }
    }
    return true;
}

// Unpacks a compressed image into the buffer that image already points to; Convert sets its size
// and memory beforehand. Type numbers are checked first for the kinds that pass them on, and a
// plain format gives false.
bool Decode(const CPixelFormat& format, CImageBuffer& image, const uint8_t* pSrc)
{
    switch (format.m_Kind) {
    case CPixelFormat::KIND_DXT:
        return format.m_DxtType >= 0 && format.m_DxtType <= 4 && CBitmapIO::DecodeDXT(image, pSrc, format.m_DxtType);
    case CPixelFormat::KIND_PVRTC:
        return CBitmapIO::DecodePVRTC(image, pSrc, format.m_PvrtcType == 0);
    case CPixelFormat::KIND_ATC:
        return format.m_AtcType >= 0 && format.m_AtcType <= 2 && CBitmapIO::DecodeATC(image, pSrc, format.m_AtcType);
    case CPixelFormat::KIND_ETC:
        return CBitmapIO::DecodeETC(image, pSrc);
    default:
        return false;
    }
}

}  // namespace


// Fills the table that maps a byte to 0..1, with 255 giving exactly 1.
CPixelConverter::CPixelConverter()
{
    for (int i = 0; i < 256; ++i)
        m_UnitTable[i] = static_cast<float>(i) / 255.0f;
}

// Frees the pixels only if the object owns them and otherwise just forgets the pointer. The flag
// is cleared as well, so a buffer stored afterwards counts as owned.
void CPixelConverter::ReleasePixels()
{
    if (!m_bPixelsNotOwned)
        FreePixels(m_pPixels);
    m_pPixels = nullptr;
    m_bPixelsNotOwned = false;
}

bool CPixelConverter::Convert(int32_t width, int32_t height, const CPixelFormat& srcFormat, const void* pSrc,
                              int32_t srcPitch, const CPixelFormat& dstFormat, void* pDst, int32_t dstPitch,
                              int32_t colorDither, int32_t alphaDither)
{
    // An empty image counts as converted, even with null pointers, so this test has to come before
    // the one for null.
    if (width <= 0 || height <= 0)
        return true;
    if (pSrc == nullptr || pDst == nullptr)
        return false;
    const uint8_t* s = static_cast<const uint8_t*>(pSrc);
    uint8_t* d = static_cast<uint8_t*>(pDst);

    // This has to come before the test of the destination, which accepts plain formats only. The
    // pitches play no part, as the blocks are copied in one piece.
    if (srcFormat.m_Kind == CPixelFormat::KIND_DXT && dstFormat.m_Kind == CPixelFormat::KIND_DXT &&
        srcFormat.m_DxtType == dstFormat.m_DxtType) {
        // Compressed data comes in whole 4 x 4 blocks: a 1 x 1 DXT1 image is one 8-byte block, not 0 bytes.
        std::memmove(d, s, static_cast<size_t>(PixelDataSize(srcFormat, width, height)));
        return true;
    }

    if (!IsValidPlain(dstFormat))
        return false;
    const ptrdiff_t dstRow = static_cast<ptrdiff_t>(width) * dstFormat.BytesPerPixel();
    // A pitch of 0 stands for rows without padding.
    const ptrdiff_t dstStep = dstPitch != 0 ? dstPitch : dstRow;

    // The source pitch is not used for compressed data.
    if (IsCompressedKind(srcFormat.m_Kind)) {
        // Decoders write R8G8B8A8 rows without padding: straight into the destination when it is exactly that.
        const bool direct = dstFormat == CPixelFormat::R8G8B8A8 && dstStep == dstRow;
        CImageBuffer image;
        image.m_Width = width;
        image.m_Height = height;
        // The memory belongs to the caller or is freed by hand below, so the image must not count
        // as its owner.
        image.m_bPixelsNotOwned = true;
        image.m_pPixels = direct ? d : AllocatePixels(static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4);
        if (image.m_pPixels == nullptr)
            return false;
        bool ok = Decode(srcFormat, image, s);
        if (!direct) {
            // The decoded pixels are plain and unpadded, so the inner call gets pitch 0 and cannot
            // come back to this branch.
            ok = ok && Convert(width, height, CPixelFormat::R8G8B8A8, image.m_pPixels, 0, dstFormat, d, dstPitch,
                               colorDither, alphaDither);
            FreePixels(image.m_pPixels);
            image.m_pPixels = nullptr;
        }
        return ok;
    }

    if (!IsValidPlain(srcFormat))
        return false;
    const ptrdiff_t srcRow = static_cast<ptrdiff_t>(width) * srcFormat.BytesPerPixel();
    const ptrdiff_t srcStep = srcPitch != 0 ? srcPitch : srcRow;

    // Copying bytes works only when a pixel fills whole bytes; other equal formats go on to the
    // general path.
    if (srcFormat == dstFormat && srcFormat.m_BitsPerPixel % 8 == 0) {
        if (srcStep == srcRow && dstStep == dstRow) {
            std::memmove(d, s, static_cast<size_t>(srcRow) * static_cast<size_t>(height));
        } else {
            // Only the pixels of each row are copied, so the padding in the destination keeps its
            // content.
            for (int32_t y = 0; y < height; ++y)
                std::memmove(d + dstStep * y, s + srcStep * y, static_cast<size_t>(srcRow));
        }
        return true;
    }

    // Swapping red and blue is its own inverse, so one loop serves both directions of a pair. No
    // channel loses bits here, which is why the dither modes can be ignored.
    const auto isPair = [&](const CPixelFormat& a, const CPixelFormat& b) {
        return (srcFormat == a && dstFormat == b) || (srcFormat == b && dstFormat == a);
    };
    if (isPair(CPixelFormat::R8G8B8A8, CPixelFormat::B8G8R8A8)) {
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* sp = s + srcStep * y;
            uint8_t* dp = d + dstStep * y;
            for (int32_t x = 0; x < width; ++x, sp += 4, dp += 4) {
                // All four bytes are read before the first is written, so the loop also works in
                // place.
                const uint8_t b0 = sp[0], b1 = sp[1], b2 = sp[2], b3 = sp[3];
                dp[0] = b2;
                dp[1] = b1;
                dp[2] = b0;
                dp[3] = b3;
            }
        }
        return true;
    }
    if (isPair(CPixelFormat::R5G6B5, CPixelFormat::B5G6R5)) {
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* sp = s + srcStep * y;
            uint8_t* dp = d + dstStep * y;
            for (int32_t x = 0; x < width; ++x, sp += 2, dp += 2) {
                const uint32_t v = ReadPixel(sp, 2);
                // The outer 5-bit fields trade places and the 6 green bits stay: 0xF800 becomes
                // 0x001F.
                WritePixel(dp, 2, ((v & 0x1F) << 11) | (v & 0x07E0) | ((v >> 11) & 0x1F));
            }
        }
        return true;
    }
    // Each channel drops from 8 to 4 bits, so this shortcut is limited to calls without dithering;
    // the others need ConvertGeneral.
    if (colorDither == 0 && alphaDither == 0 && srcFormat == CPixelFormat::R8G8B8A8 &&
        dstFormat == CPixelFormat::A4B4G4R4) {
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* sp = s + srcStep * y;
            uint8_t* dp = d + dstStep * y;
            for (int32_t x = 0; x < width; ++x, sp += 4, dp += 2) {
                // The high half of each byte is kept, the first byte on top: 0x12, 0x34, 0x56,
                // 0x78 become 0x1357.
                const uint32_t v = (static_cast<uint32_t>(sp[0] >> 4) << 12) |
                                   (static_cast<uint32_t>(sp[1] >> 4) << 8) |
                                   (static_cast<uint32_t>(sp[2] >> 4) << 4) | static_cast<uint32_t>(sp[3] >> 4);
                WritePixel(dp, 2, v);
            }
        }
        return true;
    }

    return ConvertGeneral(width, height, srcFormat, s, srcStep, dstFormat, d, dstStep, colorDither, alphaDither);
}

// Makes a deep copy that the destination owns, whether or not the source owned its pixels. If the
// allocation fails, the destination still takes the size and format, but with null pixels, and the
// result is false.
bool CPixelConverter::Copy(CPixelConverter& destination, const CPixelConverter& source)
{
    if (&destination == &source)
        return true;
    uint8_t* pCopy = nullptr;
    bool ok = true;
    if (source.m_pPixels != nullptr && source.m_Width > 0 && source.m_Height > 0) {
        const uint64_t count = static_cast<uint64_t>(source.m_Width) * static_cast<uint64_t>(source.m_Height);
        // A source of fewer than 32 bits per pixel holds fewer bytes than the buffer it is copied into.
        const uint64_t used = (count * static_cast<uint64_t>(std::max(source.m_Format.m_BitsPerPixel, 0)) + 7) / 8;
        // At least 4 bytes per pixel are reserved. For 3 x 1 pixels of 16 bits, used is 6 and size
        // is 12, and the 6 bytes left over are zeroed.
        const uint64_t size = std::max(count * 4, used);
        pCopy = AllocatePixels(size);
        if (pCopy != nullptr) {
            std::memcpy(pCopy, source.m_pPixels, static_cast<size_t>(used));
            std::memset(pCopy + used, 0, static_cast<size_t>(size - used));
        } else {
            ok = false;
        }
    }
    // The old pixels go only after the copy is made, because the source may borrow the
    // destination's memory.
    destination.ReleasePixels();
    destination.m_pPixels = pCopy;
    destination.m_Width = source.m_Width;
    destination.m_Height = source.m_Height;
    destination.m_Format = source.m_Format;
    return ok;
}

// Scales with an area average: each new pixel is the mean of the source rectangle it covers,
// weighted by how much of each source pixel lies inside. Scaled results are R8G8B8A8, whereas an
// unchanged size goes through Copy and keeps the source format. Empty input gives an empty
// destination and true; a failed allocation or conversion gives an empty destination and false.
bool CPixelConverter::Resize(const CPixelConverter& source, int32_t newWidth, int32_t newHeight,
                             CPixelConverter& destination)
{
    const int32_t w0 = source.m_Width;
    const int32_t h0 = source.m_Height;
    const auto makeEmpty = [&destination]() {
        destination.ReleasePixels();
        destination.m_Width = 0;
        destination.m_Height = 0;
        destination.m_Format = CPixelFormat::R8G8B8A8;
    };
    if (newWidth <= 0 || newHeight <= 0 || w0 <= 0 || h0 <= 0 || source.m_pPixels == nullptr) {
        makeEmpty();
        return true;
    }
    if (newWidth == w0 && newHeight == h0)
        return Copy(destination, source);

    const uint8_t* pSource = source.m_pPixels;
    uint8_t* pConverted = nullptr;
    if (source.m_Format != CPixelFormat::R8G8B8A8) {
        pConverted = AllocatePixels(static_cast<uint64_t>(w0) * static_cast<uint64_t>(h0) * 4);
        if (pConverted == nullptr || !Convert(w0, h0, source.m_Format, source.m_pPixels, 0, CPixelFormat::R8G8B8A8,
                                              pConverted, 0, DITHER_NONE, DITHER_NONE)) {
            FreePixels(pConverted);
            makeEmpty();
            return false;
        }
        pSource = pConverted;
    }

    // The old memory is kept only when it already holds newWidth x newHeight 32-bit pixels and is not the source.
    const bool reuse = destination.m_pPixels != nullptr && destination.m_Width == newWidth &&
                       destination.m_Height == newHeight && destination.m_Format.m_BitsPerPixel == 32 &&
                       &destination != &source;
    uint8_t* pOut = reuse ? destination.m_pPixels
                          : AllocatePixels(static_cast<uint64_t>(newWidth) * static_cast<uint64_t>(newHeight) * 4);
    if (pOut == nullptr) {
        FreePixels(pConverted);
        makeEmpty();
        return false;
    }

    const float sy = static_cast<float>(h0) / static_cast<float>(newHeight);
    const float sx = static_cast<float>(w0) / static_cast<float>(newWidth);
    // The weights of one output pixel add up to the area sx * sy, so this factor turns the sum
    // into a mean.
    const float norm = 1.0f / (sx * sy);
    const size_t srcStride = static_cast<size_t>(w0) * 4;

    for (int32_t i = 0; i < newHeight; ++i) {
        const float y0 = sy * static_cast<float>(i);
        const float y1 = sy * static_cast<float>(i + 1);
        // Capped like the last row, in case float rounding ever puts a start on the edge of a huge source.
        const int32_t k0 = std::min(static_cast<int32_t>(std::floor(y0)), h0 - 1);
        // For the last row y1 equals the source height, one past the final index, hence the cap.
        const int32_t k1 = std::min(static_cast<int32_t>(std::floor(y1)), h0 - 1);
        for (int32_t j = 0; j < newWidth; ++j) {
            const float x0 = sx * static_cast<float>(j);
            const float x1 = sx * static_cast<float>(j + 1);
            const int32_t l0 = std::min(static_cast<int32_t>(std::floor(x0)), w0 - 1);
            const int32_t l1 = std::min(static_cast<int32_t>(std::floor(x1)), w0 - 1);
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int32_t k = k0; k <= k1; ++k) {
                // The first row counts from y0 to its lower edge, the last one up to y1, and those
                // between in full. From 5 rows to 2, sy is 2.5: the first output row weighs rows
                // 0, 1 and 2 with 1, 1 and 0.5, the second weighs rows 2, 3 and 4 with 0.5, 1 and
                // 1. The cap at y1 - y0 matters when enlarging, where the span may end inside the
                // row it starts in.
                const float wy = k == k0 ? std::min(1.0f - (y0 - std::floor(y0)), y1 - y0)
                                 : k == k1 ? y1 - static_cast<float>(k)
                                           : 1.0f;
                const uint8_t* row = pSource + srcStride * static_cast<size_t>(k);
                for (int32_t l = l0; l <= l1; ++l) {
                    // The same rule across: from 3 columns to 2, the weights are 1 and 0.5, then
                    // 0.5 and 1.
                    const float wx = l == l0 ? std::min(1.0f - (x0 - std::floor(x0)), x1 - x0)
                                     : l == l1 ? x1 - static_cast<float>(l)
                                               : 1.0f;
                    const float w = wy * wx;
                    const uint8_t* p = row + static_cast<size_t>(l) * 4;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += w * static_cast<float>(p[c]);
                }
            }
            uint8_t* out = pOut + (static_cast<size_t>(i) * static_cast<size_t>(newWidth) + static_cast<size_t>(j)) * 4;
            for (int c = 0; c < 4; ++c) {
                const float v = sum[c] * norm;
                // Rounding can push the mean slightly past 255, and converting a float outside the
                // byte range is undefined, so the ends are caught first. Fractions are cut off,
                // not rounded.
                out[c] = v >= 255.0f ? 255 : v <= 0.0f ? 0 : static_cast<uint8_t>(v);
            }
        }
    }

    FreePixels(pConverted);
    // Releasing has to wait until the loop is done, since the destination may be the source that
    // pSource reads from. Reused memory stays in place with its ownership flag unchanged.
    if (!reuse) {
        destination.ReleasePixels();
        destination.m_pPixels = pOut;
    }
    destination.m_Width = newWidth;
    destination.m_Height = newHeight;
    destination.m_Format = CPixelFormat::R8G8B8A8;
    return true;
}

// Combines two R8G8B8A8 images of equal size, pixel by pixel, into the destination. With any other
// format, size or mode it returns without changing anything.
void CPixelConverter::Blend(const CPixelConverter& source, int32_t mode, CPixelConverter& destination)
{
    if (source.m_pPixels == nullptr || destination.m_pPixels == nullptr || source.m_Width <= 0 ||
        source.m_Height <= 0 || source.m_Width != destination.m_Width || source.m_Height != destination.m_Height ||
        source.m_Format != CPixelFormat::R8G8B8A8 || destination.m_Format != CPixelFormat::R8G8B8A8)
        return;
    // The default case below serves as the cross-fade, so modes outside the range must be stopped
    // here.
    if (mode < BLEND_ADD || mode > BLEND_CROSS_FADE)
        return;

    const size_t count = static_cast<size_t>(source.m_Width) * static_cast<size_t>(source.m_Height);
    // The cross-fade weight comes from the source: 255 shows only the source, 0 only the
    // destination. It has to lie in 0..255 for the result to fit a byte.
    const int32_t w = source.m_BlendWeight;
    const uint8_t* s = source.m_pPixels;
    uint8_t* d = destination.m_pPixels;
    for (size_t i = 0; i < count; ++i, s += 4, d += 4) {
        const int32_t sa = s[3];
        const int32_t da = d[3];
        int32_t out[4];
        for (int c = 0; c < 4; ++c) {
            const int32_t sv = s[c];
            const int32_t dv = d[c];
            const bool alpha = c == 3;
            switch (mode) {
            case BLEND_ADD: out[c] = std::min(sv + dv, 255); break;
            // The destination is taken away from the source, not the other way round.
            case BLEND_SUBTRACT: out[c] = std::max(sv - dv, 0); break;
            case BLEND_MULTIPLY: out[c] = sv * dv / 255; break;
            case BLEND_ALPHA:
                // With sa 128, colours 200 over 100 give (100 * 127 + 200 * 128) / 255 = 150.
                // Alpha is blended by the same weights, so over an opaque pixel it falls to 191.
                out[c] = alpha ? (sa * sa + (255 - sa) * da) / 255 : (dv * (255 - sa) + sv * sa) / 255;
                break;
            // The destination stays in front and the source shows through where da is low; at da
            // 255 the colours do not change.
            case BLEND_BEHIND: out[c] = alpha ? std::max(sa, da) : (sv * (255 - da) + dv * da) / 255; break;
            // 128 is the neutral value: a source of 128 leaves the destination as it is, and 100
            // on 50 gives 22.
            case BLEND_ADD_SIGNED: out[c] = std::clamp(sv + dv - 128, 0, 255); break;
            default: out[c] = (sv * w + dv * (255 - w)) / 255; break;
            }
        }
        for (int c = 0; c < 4; ++c)
            d[c] = static_cast<uint8_t>(out[c]);
    }
}

}  // namespace Engine::Graphics
