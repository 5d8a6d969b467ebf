/*
 * Converts between R8G8B8A8 pixels and DXT blocks, one 4 x 4 block at a time, row by row. Decoding
 * builds a table of four colours for each block, looks every pixel up in it, drops the pixels
 * beyond the right and bottom edges, and divides the colour by alpha in a second pass for the
 * premultiplied variants. Encoding runs the other way: GatherBlock fills a whole block,
 * premultiplying where the variant asks for it, and squish compresses it. Both directions expect
 * rows without padding, width * 4 bytes each.
 */
#include "engine/graphics/image/DXTCodec.h"
#include "engine/core/ByteOrder.h"

#include "engine/graphics/image/BitmapIO.h"
#include "engine/platform/TextureKit.h"

#include <squish.h>

#include <algorithm>

namespace Engine::Graphics {

namespace {

// A 5-6-5 colour as 8-bit channels, widened by a plain shift so that the low bits stay 0.
void Unpack565(uint32_t c, int rgb[3])
{
    // Full red 0xF800 gives 31 * 8 = 248 and full green 63 * 4 = 252, so no channel reaches 255
    // here.
    rgb[0] = static_cast<int>((c >> 11) & 31) * 8;
    rgb[1] = static_cast<int>((c >> 5) & 63) * 4;
    rgb[2] = static_cast<int>(c & 31) * 8;
}

// The four RGBA colours of a colour part. Three colours and a transparent fourth only for DXT1 with c0 <= c1.
void ColourTable(const uint8_t* part, bool dxt1, uint8_t table[4][4])
{
    const uint32_t c0 = GetLE16(part), c1 = GetLE16(part + 2);
    int a[3], b[3];
    Unpack565(c0, a);
    Unpack565(c1, b);
    // Variants with an alpha part keep four opaque colours even when c0 <= c1, because their alpha
    // is not taken from this table.
    const bool four = !dxt1 || c0 > c1;
    for (int c = 0; c < 3; ++c) {
        table[0][c] = static_cast<uint8_t>(a[c]);
        table[1][c] = static_cast<uint8_t>(b[c]);
        // The + 1 rounds thirds to the nearest value: ends 248 and 0 give 165 here and 83 in the
        // next entry. The midpoint of the three-colour case is cut, not rounded.
        table[2][c] = static_cast<uint8_t>(four ? (2 * a[c] + b[c] + 1) / 3 : (a[c] + b[c]) / 2);
        table[3][c] = static_cast<uint8_t>((a[c] + 2 * b[c] + 1) / 3);
    }
    table[0][3] = table[1][3] = table[2][3] = 255;
    // In the three-colour case entry 3 keeps its blended colour and only its alpha becomes 0.
    table[3][3] = four ? 255 : 0;
}

bool IsPremultiplied(int32_t variant)
{
    return variant == 1 || variant == 3;
}

}  // namespace

// Writes four bytes per pixel whatever the image's format says, so the caller provides width *
// height * 4 bytes. The input must hold whole blocks for partly covered edges too: a 5 x 5 image
// reads four of them.
bool CBitmapIO::DecodeDXT(CImageBuffer& image, const uint8_t* pBlocks, int32_t variant)
{
    if (variant < 0 || variant > 4 || pBlocks == nullptr || image.m_pPixels == nullptr || image.m_Width <= 0 ||
        image.m_Height <= 0)
        return false;
    const int32_t width = image.m_Width, height = image.m_Height;
    const size_t blockBytes = variant == 0 ? 8 : 16;
    const uint8_t* block = pBlocks;
    for (int32_t by = 0; by < height; by += 4) {
        for (int32_t bx = 0; bx < width; bx += 4, block += blockBytes) {
            uint8_t alpha[16];
            if (variant == 1 || variant == 2)
                Platform::DecodeExplicitAlphaPart(block, alpha);
            else if (variant == 3 || variant == 4)
                Platform::DecodeInterpolatedAlphaPart(block, alpha);
            // The 16-byte blocks store alpha in the first 8 bytes and colour in the last 8.
            const uint8_t* colourPart = variant == 0 ? block : block + 8;
            uint8_t table[4][4];
            ColourTable(colourPart, variant == 0, table);
            const uint32_t indices = GetLE32(colourPart + 4);
            for (int32_t j = 0; j < 4 && by + j < height; ++j) {
                uint8_t* row = image.m_pPixels + (static_cast<size_t>(by + j) * static_cast<size_t>(width)) * 4;
                for (int32_t i = 0; i < 4 && bx + i < width; ++i) {
                    // Two bits per pixel, lowest first: column 1 of row 2 is pixel 9 and uses bits
                    // 18 and 19.
                    const uint8_t* colour = table[(indices >> (2 * (4 * j + i))) & 3];
                    uint8_t* p = row + static_cast<size_t>(bx + i) * 4;
                    p[0] = colour[0];
                    p[1] = colour[1];
                    p[2] = colour[2];
                    p[3] = variant == 0 ? colour[3] : alpha[4 * j + i];
                }
            }
        }
    }
    if (IsPremultiplied(variant)) {
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        for (size_t i = 0; i < count; ++i) {
            uint8_t* p = image.m_pPixels + 4 * i;
            const int a = p[3];
            // Alpha 0 would divide by zero; such a pixel keeps its stored colour.
            if (a == 0)
                continue;
            // Channel 100 at alpha 128 becomes 200; 200 at alpha 128 would be 400 and is held at
            // 255.
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::min(p[c] * 256 / a, 255));
        }
    }
    return true;
}

void GatherBlock(const CImageBuffer& image, int32_t x, int32_t y, int32_t variant, uint8_t block[64])
{
    for (int32_t j = 0; j < 4; ++j) {
        const int32_t sy = std::min(y + j, image.m_Height - 1);
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t sx = std::min(x + i, image.m_Width - 1);
            const uint8_t* p =
                image.m_pPixels + (static_cast<size_t>(sy) * static_cast<size_t>(image.m_Width) + sx) * 4;
            uint8_t* q = block + (4 * j + i) * 4;
            for (int c = 0; c < 4; ++c)
                q[c] = p[c];
            // Needs q[3], so it runs after all four channels are copied. Opaque white comes out as
            // 255 * 255 / 256 = 254.
            if (IsPremultiplied(variant)) {
                for (int c = 0; c < 3; ++c)
                    q[c] = static_cast<uint8_t>(q[c] * q[3] / 256);
            }
        }
    }
}

bool EncodeDXT(const CImageBuffer& image, int32_t variant, uint8_t* pBlocks)
{
    // The format is checked because GatherBlock copies four bytes per pixel in red, green, blue,
    // alpha order.
    if (variant < 0 || variant > 4 || pBlocks == nullptr || image.m_pPixels == nullptr || image.m_Width <= 0 ||
        image.m_Height <= 0 || !(image.m_Format == CPixelFormat::R8G8B8A8))
        return false;
    // Cluster fit is named explicitly: this squish reads 0x100 as its slower iterative fit.
    int flags = squish::kColourClusterFit;
    // Variants 1 and 2 share one block layout, as do 3 and 4; within a pair only the
    // premultiplying in GatherBlock differs.
    if (variant == 0)
        flags |= squish::kDxt1;
    else if (variant <= 2)
        flags |= squish::kDxt3;
    else
        flags |= squish::kDxt5;
    const size_t blockBytes = variant == 0 ? 8 : 16;
    uint8_t* out = pBlocks;
    for (int32_t y = 0; y < image.m_Height; y += 4) {
        for (int32_t x = 0; x < image.m_Width; x += 4, out += blockBytes) {
            uint8_t rgba[64];
            GatherBlock(image, x, y, variant, rgba);
            squish::Compress(rgba, out, flags);
        }
    }
    return true;
}

}  // namespace Engine::Graphics
