/*
 * Decodes PVRTC data, in its two-bit and four-bit forms, to R8G8B8A8 pixels.
 * CBitmapIO::DecodePVRTC checks the sizes and builds a CPvrtcImage, whose Unpack must run before
 * Decode: it turns every 8-byte block into two colours and a set of 2-bit values. Decode then goes
 * pixel by pixel, because a pixel blends the colours of four blocks and may need the values of its
 * neighbours, so no block can be decoded alone. The lookup tables are shared by all decodes and
 * constant once built; the other state belongs to one call.
 */
#include "engine/graphics/image/BitmapIO.h"
#include "engine/core/ByteOrder.h"
#include "engine/graphics/image/CompressedDecoders.h"

#include <algorithm>
#include <new>
#include <vector>

namespace Engine::Graphics {

namespace {

// Covers 11-bit numbers, hence the 11 steps in the table builder. Larger numbers go through the
// loops in Spread and BitsNeeded.
constexpr int kTableSize = 2048;

struct CPvrtcTables {
    // Entry n: the bits of n moved to the even bit positions.
    uint32_t m_Spread[kTableSize];
    // Entry n: the smallest k with 2^k >= n.
    uint8_t m_BitsNeeded[kTableSize];
};

// Built on first use; the function-local static makes that safe when the first decodes run on several threads.
const CPvrtcTables& PvrtcInitTables()
{
    static const CPvrtcTables tables = [] {
        CPvrtcTables t{};
        for (uint32_t n = 0; n < kTableSize; ++n) {
            uint32_t spread = 0;
            // For n = 5 (binary 101), bits 0 and 2 move to positions 0 and 4, so the entry is 1 +
            // 16 = 17.
            for (int bit = 0; bit < 11; ++bit)
                spread |= ((n >> bit) & 1u) << (2 * bit);
            t.m_Spread[n] = spread;
            uint8_t k = 0;
            while ((1u << k) < n)
                ++k;
            t.m_BitsNeeded[n] = k;
        }
        return t;
    }();
    return tables;
}

uint64_t Spread(const CPvrtcTables& tables, uint32_t n)
{
    if (n < kTableSize)
        return tables.m_Spread[n];
    uint64_t spread = 0;
    for (int bit = 0; bit < 32; ++bit)
        spread |= static_cast<uint64_t>((n >> bit) & 1u) << (2 * bit);
    return spread;
}

int BitsNeeded(const CPvrtcTables& tables, uint32_t n)
{
    if (n < kTableSize)
        return tables.m_BitsNeeded[n];
    int k = 0;
    while ((uint64_t{1} << k) < n)
        ++k;
    return k;
}

// Subtracting 1 clears the single set bit of a power of two and sets those below it: 8 & 7 = 0,
// but 6 & 5 = 4. Zero would pass the AND, so n > 0 is tested as well.
bool IsPowerOfTwo(int64_t n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// A colour of 5-bit red, green, blue and 4-bit alpha.
struct CColour5554 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

enum EModulationMode : uint8_t {
    // Every pixel carries its own value.
    MODULATION_STORED = 0,
    // Two-bit mode: the pixels with x + y odd average their four neighbours, or only left and right, or only the
    // pixels above and below.
    MODULATION_AVERAGE_ALL = 1,
    MODULATION_AVERAGE_HORIZONTAL = 2,
    MODULATION_AVERAGE_VERTICAL = 3,
};

// One unpacked block; kept small, as the whole image's blocks are unpacked at once.
struct CPvrtcBlock {
    CColour5554 m_A;
    CColour5554 m_B;
    // The 2-bit value of each pixel at bits 2i, i in raster order (4 or 8 pixels a row).
    uint64_t m_Values = 0;
    uint8_t m_Mode = MODULATION_STORED;
    // Set only in four-bit images, where value 2 then means a transparent pixel.
    bool m_bPunchThrough = false;

    // ORs into m_Values, so each pixel can be set only once, while its bits are still 0.
    void SetValue(int i, uint32_t value) { m_Values |= static_cast<uint64_t>(value & 3) << (2 * i); }
    int GetValue(int i) const { return static_cast<int>((m_Values >> (2 * i)) & 3); }
};

CColour5554 Colour(int r, int g, int b, int a)
{
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a)};
}

// Colour A is the low half and gives its lowest bit to the mode flag; colour B has the whole high
// half. A set top bit means opaque, a clear one means 3 bits of alpha and narrower colours. Both
// forms are widened to 5554, so Interpolate needs no cases.
void PvrtcUnpackColours(uint32_t colourWord, CPvrtcBlock& block)
{
    const uint32_t a = colourWord & 0xFFFE;
    if (a & 0x8000) {
        // The top bit is repeated at the bottom to fill 5 bits: 15 becomes 31, and 8 (1000)
        // becomes 17 (10001).
        const int blue4 = (a >> 1) & 15;
        block.m_A = Colour((a >> 10) & 31, (a >> 5) & 31, blue4 << 1 | blue4 >> 3, 15);
    } else {
        // Three-bit blue repeats its two top bits: 5 (101) becomes 22 (10110). Doubled alpha ends
        // at 14, so only the opaque form reaches 15.
        const int red4 = (a >> 8) & 15, green4 = (a >> 4) & 15, blue3 = (a >> 1) & 7;
        block.m_A = Colour(red4 << 1 | red4 >> 3, green4 << 1 | green4 >> 3, blue3 << 2 | blue3 >> 1,
                           static_cast<int>((a >> 12) & 7) * 2);
    }
    const uint32_t b = colourWord >> 16;
    if (b & 0x8000) {
        block.m_B = Colour((b >> 10) & 31, (b >> 5) & 31, b & 31, 15);
    } else {
        const int red4 = (b >> 8) & 15, green4 = (b >> 4) & 15, blue4 = b & 15;
        block.m_B = Colour(red4 << 1 | red4 >> 3, green4 << 1 | green4 >> 3, blue4 << 1 | blue4 >> 3,
                           static_cast<int>((b >> 12) & 7) * 2);
    }
}

// Brings the different bit layouts to one 2-bit value a pixel. The block must be freshly
// constructed, since defaults are left alone where they apply.
void PvrtcUnpackModulation(uint32_t modulation, bool modeFlag, bool twoBitMode, CPvrtcBlock& block)
{
    if (!twoBitMode) {
        block.m_Values = modulation;
        block.m_bPunchThrough = modeFlag;
        return;
    }
    if (!modeFlag) {
        for (int i = 0; i < 32; ++i)
            block.SetValue(i, ((modulation >> i) & 1) != 0 ? 3 : 0);
        return;
    }
    block.m_Mode = MODULATION_AVERAGE_ALL;
    if (modulation & 1) {
        // The centre pixel's low bit (bit 20) picks vertical or horizontal averaging; the pixel then takes its
        // high bit for both.
        block.m_Mode = (modulation & (1u << 20)) != 0 ? MODULATION_AVERAGE_VERTICAL : MODULATION_AVERAGE_HORIZONTAL;
        modulation = (modulation & ~(1u << 20)) | ((modulation >> 1) & (1u << 20));
    }
    // Bit 0 served as the flag above, so pixel 0 repeats its high bit and can only be 0 or 3.
    modulation = (modulation & ~1u) | ((modulation >> 1) & 1u);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The sixteen 2-bit values belong to the pixels with x + y even, in raster order;
            // value 10, at bits 20 and 21, is pixel (4, 2). The other pixels stay 0 and are
            // averaged during decoding.
            if (((x ^ y) & 1) == 0) {
                block.SetValue(y * 8 + x, modulation);
                modulation >>= 2;
            }
        }
    }
}

class CPvrtcImage {
public:
    CPvrtcImage(bool twoBitMode, uint32_t blocksX, uint32_t blocksY)
        : m_bTwoBit(twoBitMode), m_BlockWidth(twoBitMode ? 8 : 4), m_BlocksX(blocksX), m_BlocksY(blocksY),
          m_Width(blocksX * m_BlockWidth), m_Height(blocksY * 4), m_Blocks(static_cast<size_t>(blocksX) * blocksY)
    {
    }

    // Both sides of the grid must be powers of two, or the index would leave the data: on a 3 x 3
    // grid, block (2, 2) would get index 12.
    void Unpack(const uint8_t* pData)
    {
        const CPvrtcTables& tables = PvrtcInitTables();
        const int f = BitsNeeded(tables, std::min(m_BlocksX, m_BlocksY));
        const uint32_t low = (1u << f) - 1;
        const bool yLonger = m_BlocksY >= m_BlocksX;
        for (uint32_t y = 0; y < m_BlocksY; ++y) {
            for (uint32_t x = 0; x < m_BlocksX; ++x) {
                // Blocks are in Morton order within squares of the shorter side, y in the even
                // bits and x in the odd ones, and the squares follow each other along the longer
                // side. On a grid 4 wide and 8 high, f is 2 and block (1, 6) lies in square 1, so
                // its index is 16 + 2 + 4 = 22.
                const uint64_t longer = yLonger ? y : x;
                const uint64_t index = ((longer >> f) << (2 * f)) | (Spread(tables, x & low) << 1) |
                                       Spread(tables, y & low);
                const uint8_t* p = pData + index * 8;
                const uint32_t colourWord = GetLE32(p + 4);
                CPvrtcBlock& block = Block(x, y);
                PvrtcUnpackColours(colourWord, block);
                PvrtcUnpackModulation(GetLE32(p), (colourWord & 1) != 0, m_bTwoBit, block);
            }
        }
    }

    // Writes the pixels of the top-left width x height part as R8G8B8A8.
    void Decode(uint8_t* pPixels, uint32_t width, uint32_t height) const
    {
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                uint8_t* out = pPixels + (static_cast<size_t>(y) * width + x) * 4;
                int a[4], b[4];
                Interpolate(x, y, a, b);
                bool transparent = false;
                const int weight = PvrtcModulationValue(x, y, transparent);
                // The weight counts eighths of the way from A to B: 100 and 200 with weight 3 give
                // (800 + 300) >> 3 = 137. The sum stays between 8a and 8b, so the result fits a
                // byte.
                for (int c = 0; c < 4; ++c)
                    out[c] = static_cast<uint8_t>((a[c] * 8 + weight * (b[c] - a[c])) >> 3);
                if (transparent)
                    out[3] = 0;
            }
        }
    }

private:
    CPvrtcBlock& Block(uint32_t x, uint32_t y) { return m_Blocks[static_cast<size_t>(y) * m_BlocksX + x]; }
    const CPvrtcBlock& Block(uint32_t x, uint32_t y) const
    {
        return m_Blocks[static_cast<size_t>(y) * m_BlocksX + x];
    }

    // The 2-bit value of pixel (x, y), wrapping around the image's edges.
    int Value(int64_t x, int64_t y) const
    {
        // The remainder of a negative number is negative in C++, hence the second step: -1 at
        // width 8 gives (-1 + 8) % 8 = 7.
        const uint32_t px = static_cast<uint32_t>((x % m_Width + m_Width) % m_Width);
        const uint32_t py = static_cast<uint32_t>((y % m_Height + m_Height) % m_Height);
        const CPvrtcBlock& block = Block(px / m_BlockWidth, py / 4);
        return block.GetValue(static_cast<int>((py % 4) * m_BlockWidth + px % m_BlockWidth));
    }

    // Returns the weight of colour B, 0 to 8. It writes transparent only for punch-through blocks,
    // so the caller sets it to false beforehand.
    int PvrtcModulationValue(uint32_t x, uint32_t y, bool& transparent) const
    {
        static constexpr int kWeights[4] = {0, 3, 5, 8};
        static constexpr int kPunchThroughWeights[4] = {0, 4, 4, 8};
        const CPvrtcBlock& block = Block(x / m_BlockWidth, y / 4);
        const int value = Value(x, y);
        if (!m_bTwoBit) {
            if (!block.m_bPunchThrough)
                return kWeights[value];
            transparent = value == 2;
            return kPunchThroughWeights[value];
        }
        // The neighbours of a pixel with x + y odd have x + y even, even across the wrapped edges
        // because both sides are even, so each of them holds a stored value whatever its block's
        // mode.
        if (block.m_Mode == MODULATION_STORED || ((x ^ y) & 1) == 0)
            return kWeights[value];
        const int64_t sx = x, sy = y;
        const int left = kWeights[Value(sx - 1, sy)], right = kWeights[Value(sx + 1, sy)];
        const int above = kWeights[Value(sx, sy - 1)], below = kWeights[Value(sx, sy + 1)];
        switch (block.m_Mode) {
        case MODULATION_AVERAGE_ALL: return (left + right + above + below + 2) / 4;
        case MODULATION_AVERAGE_HORIZONTAL: return (left + right + 1) / 2;
        default: return (above + below + 1) / 2;
        }
    }

    // Colours A and B of pixel (x, y), bilinear between the four nearest block centres and widened to 8 bits.
    void Interpolate(uint32_t x, uint32_t y, int a[4], int b[4]) const
    {
        // A pixel lies between block centres, so it is moved back half a block to find the
        // upper-left one; adding the full size first avoids unsigned underflow. In a four-bit grid
        // 8 pixels wide, x = 0 gives column (0 + 8 - 2) / 4 = 1 with gx = 2, and x = 2 gives
        // column 0 with gx = 0.
        const uint32_t half = m_BlockWidth / 2;
        const uint32_t x0 = ((x + m_Width - half) % m_Width) / m_BlockWidth;
        const uint32_t y0 = ((y + m_Height - 2) % m_Height) / 4;
        const uint32_t x1 = (x0 + 1) % m_BlocksX;
        const uint32_t y1 = (y0 + 1) % m_BlocksY;
        const int gx = static_cast<int>((x + half) % m_BlockWidth);
        const int gy = static_cast<int>((y + 2) % 4);
        const int bw = static_cast<int>(m_BlockWidth);
        const CPvrtcBlock* corners[4] = {&Block(x0, y0), &Block(x1, y0), &Block(x0, y1), &Block(x1, y1)};
        // The corner weights add up to 16, or 32 in two-bit mode, hence the larger shifts there. A
        // colour of 31 gives 496 >> 1 = 248, then 248 + 7 = 255; an alpha of 15 gives 240 + 15 =
        // 255.
        const int colourShift = m_bTwoBit ? 2 : 1;
        const int alphaShift = m_bTwoBit ? 1 : 0;
        for (int which = 0; which < 2; ++which) {
            int* out = which == 0 ? a : b;
            int channels[4][4];
            for (int k = 0; k < 4; ++k) {
                const CColour5554& c = which == 0 ? corners[k]->m_A : corners[k]->m_B;
                channels[k][0] = c.r;
                channels[k][1] = c.g;
                channels[k][2] = c.b;
                channels[k][3] = c.a;
            }
            for (int c = 0; c < 4; ++c) {
                const int top = channels[0][c] * (bw - gx) + channels[1][c] * gx;
                const int bottom = channels[2][c] * (bw - gx) + channels[3][c] * gx;
                int v = top * (4 - gy) + bottom * gy;
                if (c < 3) {
                    v >>= colourShift;
                    out[c] = v + (v >> 5);
                } else {
                    v >>= alphaShift;
                    out[c] = v + (v >> 4);
                }
            }
        }
    }

    bool m_bTwoBit;
    // The constructor computes m_Width from this member, so it must stay declared before m_Width.
    uint32_t m_BlockWidth;
    uint32_t m_BlocksX;
    uint32_t m_BlocksY;
    uint32_t m_Width;
    uint32_t m_Height;
    std::vector<CPvrtcBlock> m_Blocks;
};

}  // namespace

bool CBitmapIO::DecodePVRTC(CImageBuffer& image, const uint8_t* pBlocks, bool bTwoBitMode)
{
    // Callers of this form hold the whole data of the image's size.
    const uint64_t size = PixelDataSize(bTwoBitMode ? CPixelFormat::PVR2 : CPixelFormat::PVR4, image.m_Width,
                                        image.m_Height);
    return DecodePVRTC(image, pBlocks, static_cast<size_t>(size), bTwoBitMode);
}

// The caller supplies the pixel memory, 4 bytes a pixel. Every false return comes before the first
// pixel is written.
bool CBitmapIO::DecodePVRTC(CImageBuffer& image, const uint8_t* pBlocks, size_t dataSize, bool bTwoBitMode)
{
    if (pBlocks == nullptr || image.m_pPixels == nullptr || !IsSizeAllowed(image.m_Width, image.m_Height) ||
        !IsPowerOfTwo(image.m_Width) || !IsPowerOfTwo(image.m_Height))
        return false;
    const uint64_t needed = PixelDataSize(bTwoBitMode ? CPixelFormat::PVR2 : CPixelFormat::PVR4, image.m_Width,
                                          image.m_Height);
    if (needed == 0 || dataSize < needed)
        return false;
    const uint32_t blockWidth = bTwoBitMode ? 8 : 4;
    // The grid has at least 2 blocks each way. A 4 x 4 four-bit image unpacks four blocks and
    // wraps at 8 pixels, while Decode writes only its 16 pixels.
    const uint32_t blocksX = std::max<uint32_t>(static_cast<uint32_t>(image.m_Width) / blockWidth, 2);
    const uint32_t blocksY = std::max<uint32_t>(static_cast<uint32_t>(image.m_Height) / 4, 2);
    try {
        CPvrtcImage decoder(bTwoBitMode, blocksX, blocksY);
        decoder.Unpack(pBlocks);
        decoder.Decode(image.m_pPixels, static_cast<uint32_t>(image.m_Width), static_cast<uint32_t>(image.m_Height));
    } catch (const std::bad_alloc&) {
        NotePixelAllocationFailure();
        return false;
    }
    return true;
}

}  // namespace Engine::Graphics
