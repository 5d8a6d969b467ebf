/*
 * Converts textures between BGRA8 rows and packed 4 x 4 blocks, decoding ETC1 and ATC and encoding
 * ETC1 by exhaustive search. TextureKitConvert checks both records, picks a direction and hands
 * over to a loop that walks the image block by block; between the two layouts a block is always 16
 * RGB triples in raster order. RequiredBytes is the one place that knows how much memory a texture
 * takes, so the loops check no bounds on their buffers and must run only after it has been
 * consulted. No state is kept between calls.
 */
#include "engine/platform/TextureKit.h"

#include <algorithm>
#include <cstring>

namespace Platform {

namespace {

constexpr uint32_t kEtcBlockBytes = 8;
constexpr uint32_t kAtcSmallBlockBytes = 8;
constexpr uint32_t kAtcLargeBlockBytes = 16;

// Intensity modifiers of ETC1, by table codeword and pixel index (0: +small, 1: +large, 2: -small, 3: -large).
constexpr int kEtcModifiers[8][4] = {
    {2, 8, -2, -8},       {5, 17, -5, -17},     {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60},   {24, 80, -24, -80},   {33, 106, -33, -106}, {47, 183, -47, -183},
};

// Base plus modifier can run from -183 to 438, so the sum must be limited before it is stored in a
// byte.
int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Widens 4 bits to 8 by repeating them, so that 0 stays 0 and 15 becomes 255; 8 gives 136. The
// input must lie in 0..15.
int Expand4(int c)
{
    return (c << 4) | c;
}

// Widens 5 bits to 8 by filling the low three with the top three: 31 gives 255, 16 gives 132. The
// input must lie in 0..31.
int Expand5(int c)
{
    return (c << 3) | (c >> 2);
}

// Which half of the block a pixel belongs to: left and right halves, or top and bottom when flipped.
int SubBlockOf(int x, int y, bool flip)
{
    return flip ? (y >= 2 ? 1 : 0) : (x >= 2 ? 1 : 0);
}

// Decodes one 8-byte ETC1 block into 16 RGB triples in raster order.
void DecodeEtcBlock(const uint8_t* b, uint8_t rgb[16][3])
{
    const bool diff = (b[3] & 2) != 0;
    const bool flip = (b[3] & 1) != 0;
    int base[2][3];
    for (int c = 0; c < 3; ++c) {
        // Differential mode stores a 5-bit colour for half 0 and a signed 3-bit step to half 1;
        // individual mode stores two independent 4-bit colours.
        if (diff) {
            const int c1 = b[c] >> 3;
            int delta = b[c] & 7;
            // The step is in two's complement, so 4..7 stand for -4..-1. A byte of 0x87 gives c1 =
            // 16 and a step of -1, hence c2 = 15 and bases of 132 and 123.
            if (delta >= 4)
                delta -= 8;
            // A sum outside 0..31 is not valid ETC1; clamping keeps such data harmless.
            const int c2 = std::clamp(c1 + delta, 0, 31);
            base[0][c] = Expand5(c1);
            base[1][c] = Expand5(c2);
        } else {
            base[0][c] = Expand4(b[c] >> 4);
            base[1][c] = Expand4(b[c] & 15);
        }
    }
    const int table[2] = {b[3] >> 5, (b[3] >> 2) & 7};
    // The 2-bit indices are split into two big-endian 16-bit planes, one for the high bits and one
    // for the low bits.
    const unsigned msb = static_cast<unsigned>(b[4]) << 8 | b[5];
    const unsigned lsb = static_cast<unsigned>(b[6]) << 8 | b[7];
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Index bits run down the columns while the output runs along the rows: the pixel at x
            // = 1, y = 2 has bit 6 but is triple 9.
            const int bit = x * 4 + y;
            const int index = static_cast<int>(((msb >> bit) & 1) << 1 | ((lsb >> bit) & 1));
            const int sub = SubBlockOf(x, y, flip);
            const int modifier = kEtcModifiers[table[sub]][index];
            for (int c = 0; c < 3; ++c)
                rgb[y * 4 + x][c] = static_cast<uint8_t>(Clamp255(base[sub][c] + modifier));
        }
    }
}

// The best table and pixel indices of one half block for a given base colour.
struct CHalfFit {
    // Tables and indices are kept as the block stores them; entries of m_Indices for pixels of the
    // other half stay 0 and are not read by PackBlock.
    int m_Table = 0;
    int m_Indices[16] = {};
    int64_t m_Error = 0;
};

// Tries all 8 tables and, within a table, picks the nearest of the four modifiers for each pixel
// on its own. Base must already be widened to 8 bits; the sum is clamped as in DecodeEtcBlock, so
// the error measured is that of the decoded result. On a tie the lower table stays.
CHalfFit FitHalf(const uint8_t rgb[16][3], int sub, bool flip, const int base[3])
{
    CHalfFit best;
    // Real errors are never negative, so -1 marks that no table has been tried yet.
    best.m_Error = -1;
    for (int t = 0; t < 8; ++t) {
        CHalfFit fit;
        fit.m_Table = t;
        for (int i = 0; i < 16; ++i) {
            if (SubBlockOf(i % 4, i / 4, flip) != sub)
                continue;
            int64_t bestPixel = -1;
            for (int m = 0; m < 4; ++m) {
                int64_t e = 0;
                for (int c = 0; c < 3; ++c) {
                    const int d = Clamp255(base[c] + kEtcModifiers[t][m]) - rgb[i][c];
                    e += d * d;
                }
                if (bestPixel < 0 || e < bestPixel) {
                    bestPixel = e;
                    fit.m_Indices[i] = m;
                }
            }
            fit.m_Error += bestPixel;
        }
        if (best.m_Error < 0 || fit.m_Error < best.m_Error)
            best = fit;
    }
    return best;
}

// A candidate block with its squared error over all 16 pixels; a negative error means that nothing
// has been packed yet.
struct CBlockFit {
    uint8_t m_Bytes[8] = {};
    int64_t m_Error = -1;
};

// The inverse of DecodeEtcBlock. Colours come in at their stored precision, 0..31 in differential
// and 0..15 in individual mode, not widened. In differential mode the step from half 0 to half 1
// must lie in -4..3, since the mask keeps just three bits: 16 and 15 pack to 0x87.
void PackBlock(bool diff, bool flip, const int colour[2][3], const CHalfFit half[2], CBlockFit& fit)
{
    uint8_t* out = fit.m_Bytes;
    for (int c = 0; c < 3; ++c) {
        if (diff)
            out[c] = static_cast<uint8_t>(colour[0][c] << 3 | ((colour[1][c] - colour[0][c]) & 7));
        else
            out[c] = static_cast<uint8_t>(colour[0][c] << 4 | colour[1][c]);
    }
    out[3] = static_cast<uint8_t>(half[0].m_Table << 5 | half[1].m_Table << 2 | (diff ? 2 : 0) | (flip ? 1 : 0));
    unsigned msb = 0, lsb = 0;
    for (int i = 0; i < 16; ++i) {
        const int x = i % 4, y = i / 4;
        // The index comes from the fit of the half that owns this pixel, so flip must be the value
        // both halves were fitted with.
        const int index = half[SubBlockOf(x, y, flip)].m_Indices[i];
        const int bit = x * 4 + y;
        msb |= static_cast<unsigned>(index >> 1) << bit;
        lsb |= static_cast<unsigned>(index & 1) << bit;
    }
    out[4] = static_cast<uint8_t>(msb >> 8);
    out[5] = static_cast<uint8_t>(msb);
    out[6] = static_cast<uint8_t>(lsb >> 8);
    out[7] = static_cast<uint8_t>(lsb);
    fit.m_Error = half[0].m_Error + half[1].m_Error;
}

// Encodes 16 RGB triples (raster order) as one ETC1 block: both splits, in individual and, where the two averages
// are close enough, differential mode; the one with the least squared error wins.
void EncodeEtcBlock(const uint8_t rgb[16][3], uint8_t out[8])
{
    // Individual mode has no limit on the distance between the colours, so the first pass always
    // yields a candidate and best is filled by the time it is copied out.
    CBlockFit best;
    for (int f = 0; f < 2; ++f) {
        const bool flip = f == 1;
        // Either split gives each half 8 pixels, so adding eighths sums up to the mean.
        double average[2][3] = {};
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < 3; ++c)
                average[SubBlockOf(i % 4, i / 4, flip)][c] += rgb[i][c] / 8.0;

        for (int d = 0; d < 2; ++d) {
            const bool diff = d == 1;
            const int levels = diff ? 31 : 15;
            int colour[2][3];
            int base[2][3];
            bool fits = true;
            for (int s = 0; s < 2; ++s) {
                for (int c = 0; c < 3; ++c) {
                    // Rounds the mean to the nearest stored level. A mean of 100 becomes level 12
                    // in differential mode, which widens to 99, and level 6 in individual mode,
                    // which widens to 102.
                    colour[s][c] = std::clamp(static_cast<int>(average[s][c] * levels / 255.0 + 0.5), 0, levels);
                    base[s][c] = diff ? Expand5(colour[s][c]) : Expand4(colour[s][c]);
                }
            }
            if (diff) {
                for (int c = 0; c < 3; ++c) {
                    const int delta = colour[1][c] - colour[0][c];
                    // One channel out of range rules out differential mode for this split, because
                    // the mode bit covers the whole block.
                    fits = fits && delta >= -4 && delta <= 3;
                }
            }
            if (!fits)
                continue;
            const CHalfFit half[2] = {FitHalf(rgb, 0, flip, base[0]), FitHalf(rgb, 1, flip, base[1])};
            CBlockFit fit;
            PackBlock(diff, flip, colour, half, fit);
            // Being strict, the comparison keeps the earlier candidate on a tie: the unflipped
            // split before the flipped one, and individual mode before differential.
            if (best.m_Error < 0 || fit.m_Error < best.m_Error)
                best = fit;
        }
    }
    std::memcpy(out, best.m_Bytes, 8);
}

// Built from single bytes, so neither the alignment of the pointer nor the byte order of the
// machine matters.
uint32_t GetLE16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

// Decodes the 8-byte colour part of an ATC block into 16 RGB triples in raster order. Colour A (bytes 0-1) is
// 5-5-5 with the mode in bit 15, colour B (bytes 2-3) 5-6-5, both widened by repeating their high bits; then 2-bit
// indices, pixel i at bits 2i. Mode 0 blends: A, 5/8 A + 3/8 B, 3/8 A + 5/8 B, B. Mode 1: black, A - B / 4 (not
// below 0), A, B.
void DecodeAtcColourPart(const uint8_t* part, uint8_t rgb[16][3])
{
    const uint32_t a = GetLE16(part), b = GetLE16(part + 2);
    const int colourA[3] = {Expand5(static_cast<int>((a >> 10) & 31)), Expand5(static_cast<int>((a >> 5) & 31)),
                            Expand5(static_cast<int>(a & 31))};
    // Green of colour B has 6 bits, so it is widened by its top two: 63 gives 255.
    const int g6 = static_cast<int>((b >> 5) & 63);
    const int colourB[3] = {Expand5(static_cast<int>((b >> 11) & 31)), (g6 << 2) | (g6 >> 4),
                            Expand5(static_cast<int>(b & 31))};
    int table[4][3];
    for (int c = 0; c < 3; ++c) {
        // With A at 255 and B at 0 in a channel, mode 0 yields 255, 159, 95, 0. With both at 255,
        // mode 1 yields 0, 192, 255, 255.
        if ((a & 0x8000u) == 0) {
            table[0][c] = colourA[c];
            table[1][c] = (5 * colourA[c] + 3 * colourB[c]) / 8;
            table[2][c] = (3 * colourA[c] + 5 * colourB[c]) / 8;
        } else {
            table[0][c] = 0;
            table[1][c] = std::max(colourA[c] - colourB[c] / 4, 0);
            table[2][c] = colourA[c];
        }
        table[3][c] = colourB[c];
    }
    const uint32_t indices = GetLE16(part + 4) | GetLE16(part + 6) << 16;
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i][c] = static_cast<uint8_t>(table[(indices >> (2 * i)) & 3][c]);
}

// Rounds each side up to whole blocks, so 5 x 4 pixels take 2 blocks. Widening to 64 bits first
// keeps the + 3 from wrapping for sides near the 32-bit limit.
uint64_t BlockCount(uint32_t width, uint32_t height)
{
    return ((static_cast<uint64_t>(width) + 3) / 4) * ((static_cast<uint64_t>(height) + 3) / 4);
}

uint64_t BgraPitch(const CTextureKitTexture& texture)
{
    return texture.m_Pitch != 0 ? texture.m_Pitch : static_cast<uint64_t>(texture.m_Width) * 4;
}

// Answers 0 for a description that cannot be converted: a zero side, an unknown format or a pitch
// shorter than a row. The pitch counts for BGRA8 alone; blocks are packed without gaps.
uint64_t RequiredBytes(const CTextureKitTexture& texture)
{
    if (texture.m_Width == 0 || texture.m_Height == 0)
        return 0;
    switch (texture.m_Format) {
    case TEXTURE_KIT_BGRA8:
        if (BgraPitch(texture) < static_cast<uint64_t>(texture.m_Width) * 4)
            return 0;
        // The last row needs its pixels but not its padding: 3 x 2 pixels with a pitch of 16 take
        // 16 + 12 = 28 bytes.
        return BgraPitch(texture) * (texture.m_Height - 1) + static_cast<uint64_t>(texture.m_Width) * 4;
    case TEXTURE_KIT_ETC_RGB:
        return BlockCount(texture.m_Width, texture.m_Height) * kEtcBlockBytes;
    case TEXTURE_KIT_ATC_RGB:
        return BlockCount(texture.m_Width, texture.m_Height) * kAtcSmallBlockBytes;
    case TEXTURE_KIT_ATC_RGBA_EXPLICIT:
    case TEXTURE_KIT_ATC_RGBA_INTERPOLATED:
        return BlockCount(texture.m_Width, texture.m_Height) * kAtcLargeBlockBytes;
    default:
        return 0;
    }
}

bool IsUsable(const CTextureKitTexture& texture)
{
    const uint64_t bytes = RequiredBytes(texture);
    return texture.m_Size == CTextureKitTexture::kRecordSize && bytes != 0 && texture.m_pData != nullptr &&
           texture.m_DataSize >= bytes;
}

constexpr uint8_t kOpaque[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

// Writes a decoded 4 x 4 block (RGB triples and alphas in raster order) at (bx, by) of a BGRA8 texture, leaving out
// the pixels past the texture's edge.
void StoreBgraBlock(CTextureKitTexture& destination, uint32_t bx, uint32_t by, const uint8_t rgb[16][3],
                    const uint8_t alpha[16])
{
    const uint64_t pitch = BgraPitch(destination);
    // Both loops stop at the texture's edge: at a width of 6, the block at bx = 4 writes columns 4
    // and 5 only. Padding between rows is left untouched.
    for (uint32_t y = 0; y < 4 && by + y < destination.m_Height; ++y) {
        uint8_t* row = destination.m_pData + pitch * (by + y);
        for (uint32_t x = 0; x < 4 && bx + x < destination.m_Width; ++x) {
            uint8_t* p = row + static_cast<uint64_t>(bx + x) * 4;
            const uint8_t* c = rgb[y * 4 + x];
            // Triples hold red first, while BGRA8 holds blue first.
            p[0] = c[2];
            p[1] = c[1];
            p[2] = c[0];
            p[3] = alpha[y * 4 + x];
        }
    }
}

// The block pointer moves on once per step of the inner loop, partial blocks at the right edge
// included, which matches the rounding in BlockCount.
void EtcToBgra(const CTextureKitTexture& source, CTextureKitTexture& destination)
{
    const uint32_t width = source.m_Width, height = source.m_Height;
    const uint8_t* block = source.m_pData;
    for (uint32_t by = 0; by < height; by += 4) {
        for (uint32_t bx = 0; bx < width; bx += 4, block += kEtcBlockBytes) {
            uint8_t rgb[16][3];
            DecodeEtcBlock(block, rgb);
            StoreBgraBlock(destination, bx, by, rgb, kOpaque);
        }
    }
}

// ATC RGB blocks are the colour part alone; the formats with alpha put an alpha part of 8 bytes before it.
void AtcToBgra(const CTextureKitTexture& source, CTextureKitTexture& destination)
{
    const uint32_t width = source.m_Width, height = source.m_Height;
    // Holds only because TextureKitConvert sends nothing but the three ATC formats here.
    const bool hasAlpha = source.m_Format != TEXTURE_KIT_ATC_RGB;
    const uint32_t blockBytes = hasAlpha ? kAtcLargeBlockBytes : kAtcSmallBlockBytes;
    const uint8_t* block = source.m_pData;
    for (uint32_t by = 0; by < height; by += 4) {
        for (uint32_t bx = 0; bx < width; bx += 4, block += blockBytes) {
            uint8_t alpha[16];
            if (source.m_Format == TEXTURE_KIT_ATC_RGBA_EXPLICIT)
                DecodeExplicitAlphaPart(block, alpha);
            else if (source.m_Format == TEXTURE_KIT_ATC_RGBA_INTERPOLATED)
                DecodeInterpolatedAlphaPart(block, alpha);
            else
                std::memcpy(alpha, kOpaque, sizeof(alpha));
            uint8_t rgb[16][3];
            DecodeAtcColourPart(hasAlpha ? block + 8 : block, rgb);
            StoreBgraBlock(destination, bx, by, rgb, alpha);
        }
    }
}

// The source's alpha is not read, as ETC1 has no room for it; a round trip through EtcToBgra comes
// back opaque.
void BgraToEtc(const CTextureKitTexture& source, CTextureKitTexture& destination)
{
    const uint32_t width = source.m_Width, height = source.m_Height;
    const uint64_t pitch = BgraPitch(source);
    uint8_t* block = destination.m_pData;
    for (uint32_t by = 0; by < height; by += 4) {
        for (uint32_t bx = 0; bx < width; bx += 4, block += kEtcBlockBytes) {
            // Pixels past the image's edge repeat its last column and row.
            uint8_t rgb[16][3];
            for (uint32_t y = 0; y < 4; ++y) {
                // Needs a nonzero height, and the column below a nonzero width, or the subtraction
                // would wrap; TextureKitConvert has turned such sizes away. At a width of 5, the
                // second block reads column 4 four times.
                const uint32_t sy = std::min(by + y, height - 1);
                for (uint32_t x = 0; x < 4; ++x) {
                    const uint32_t sx = std::min(bx + x, width - 1);
                    const uint8_t* p = source.m_pData + pitch * sy + static_cast<uint64_t>(sx) * 4;
                    rgb[y * 4 + x][0] = p[2];
                    rgb[y * 4 + x][1] = p[1];
                    rgb[y * 4 + x][2] = p[0];
                }
            }
            EncodeEtcBlock(rgb, block);
        }
    }
}

}  // namespace

// Looks at format, sides and pitch but not at the size tag, data pointer or m_DataSize, so it can
// be asked before a buffer exists.
uint32_t TextureKitBufferSize(const CTextureKitTexture& texture)
{
    const uint64_t bytes = RequiredBytes(texture);
    return bytes > UINT32_MAX ? 0 : static_cast<uint32_t>(bytes);
}

int32_t TextureKitConvert(const CTextureKitTexture& source, CTextureKitTexture& destination,
                          const CTextureKitOptions* pOptions)
{
    // Only the size tag of the options is looked at, and it must match exactly; the reserved
    // fields have no effect.
    if (pOptions != nullptr && pOptions->m_Size != CTextureKitOptions::kRecordSize)
        return TEXTURE_KIT_BAD_ARGUMENT;
    // Conversion does not scale, so both sides must agree.
    if (source.m_Size != CTextureKitTexture::kRecordSize || destination.m_Size != CTextureKitTexture::kRecordSize ||
        source.m_Width != destination.m_Width || source.m_Height != destination.m_Height)
        return TEXTURE_KIT_BAD_ARGUMENT;
    const bool etcToBgra = source.m_Format == TEXTURE_KIT_ETC_RGB && destination.m_Format == TEXTURE_KIT_BGRA8;
    const bool bgraToEtc = source.m_Format == TEXTURE_KIT_BGRA8 && destination.m_Format == TEXTURE_KIT_ETC_RGB;
    const bool atcToBgra = (source.m_Format == TEXTURE_KIT_ATC_RGB ||
                            source.m_Format == TEXTURE_KIT_ATC_RGBA_EXPLICIT ||
                            source.m_Format == TEXTURE_KIT_ATC_RGBA_INTERPOLATED) &&
                           destination.m_Format == TEXTURE_KIT_BGRA8;
    // Tested before the sizes, so an unsupported pair answers TEXTURE_KIT_UNSUPPORTED even when a
    // side is zero.
    if (!etcToBgra && !bgraToEtc && !atcToBgra)
        return TEXTURE_KIT_UNSUPPORTED;
    // Must come before IsUsable, which also fails on these textures and would have them reported
    // as a short buffer.
    if (RequiredBytes(source) == 0 || RequiredBytes(destination) == 0)
        return TEXTURE_KIT_BAD_ARGUMENT;
    // A null data pointer is reported as a short buffer too. Up to here nothing has been written
    // to the destination.
    if (!IsUsable(source) || !IsUsable(destination))
        return TEXTURE_KIT_SHORT_BUFFER;
    if (etcToBgra)
        EtcToBgra(source, destination);
    else if (atcToBgra)
        AtcToBgra(source, destination);
    else
        BgraToEtc(source, destination);
    return TEXTURE_KIT_OK;
}

void DecodeExplicitAlphaPart(const uint8_t part[8], uint8_t alpha[16])
{
    for (int row = 0; row < 4; ++row) {
        // Two bytes make a row of four pixels. Multiplying by 17 repeats the 4 bits, so 8 becomes
        // 136 and 15 becomes 255.
        const uint32_t bits = GetLE16(part + 2 * row);
        for (int col = 0; col < 4; ++col)
            alpha[row * 4 + col] = static_cast<uint8_t>(((bits >> (4 * col)) & 15) * 17);
    }
}

void DecodeInterpolatedAlphaPart(const uint8_t part[8], uint8_t alpha[16])
{
    const int a0 = part[0], a1 = part[1];
    int values[8] = {a0, a1};
    // The order of the two end values selects the mode, and equal values take the second. Either
    // branch fills entries 2 to 7.
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i)
            values[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    } else {
        for (int i = 1; i <= 4; ++i)
            values[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
        values[6] = 0;
        values[7] = 255;
    }
    // The six bytes are joined first because indices cross byte borders: that of pixel 5 takes
    // bits 15 to 17, from part[3] and part[4].
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(part[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        alpha[i] = static_cast<uint8_t>(values[(bits >> (3 * i)) & 7]);
}

}  // namespace Platform
