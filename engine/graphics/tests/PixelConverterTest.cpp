/*
 * Exercises CPixelConverter on small images whose results can be worked out by hand: format
 * conversion with and without dithering, compressed sources, resizing, blending and copying.
 * ConvertRow drives Convert on raw byte rows, while SImage lends a vector to a context for Resize,
 * Blend and Copy, and PixelsOf reads a context back. Output buffers are often filled with 0xEE
 * first, so bytes that should stay unwritten can be told apart. Contexts that borrow memory must
 * have m_bPixelsNotOwned set, and the vector behind them must outlive their use.
 */
#include "engine/graphics/PixelConverter.h"

#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/image/BitmapIO.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Engine::Graphics::CBitmapIO;
using Engine::Graphics::CImageBuffer;
using Engine::Graphics::CPixelConverter;
using Engine::Graphics::CPixelFormat;
using Engine::Graphics::g_DitherTable128;
using Engine::Graphics::g_DitherTable4x4;
using Bytes = std::vector<uint8_t>;

namespace {

// Converts one row of pixels with tight pitches.
Bytes ConvertRow(const CPixelFormat& from, const Bytes& src, const CPixelFormat& to, int32_t width,
                 int32_t colorDither = 0, int32_t alphaDither = 0)
{
    // The 0xEE filler makes unwritten bytes show up in the comparison. A pitch of 0 stands for
    // rows without padding.
    Bytes dst(static_cast<size_t>(width * to.BytesPerPixel()), 0xEE);
    EXPECT_TRUE(CPixelConverter::Convert(width, 1, from, src.data(), 0, to, dst.data(), 0, colorDither, alphaDither));
    return dst;
}

// An R8G8B8A8 context over a vector it does not own.
struct SImage {
    // The pointer is taken from the member after px has moved into it, so pixels must not be
    // resized while ctx is in use. An empty vector gives a context with a size but a null pixel
    // pointer, which the tests use as a source without pixels.
    SImage(int32_t w, int32_t h, Bytes px) : pixels(std::move(px))
    {
        ctx.m_Width = w;
        ctx.m_Height = h;
        ctx.m_pPixels = pixels.empty() ? nullptr : pixels.data();
        // The memory belongs to the vector, so the context must not free it.
        ctx.m_bPixelsNotOwned = true;
    }
    // Declared before ctx and therefore destroyed after it, so the borrowed pointer stays valid
    // for the whole life of the context.
    Bytes pixels;
    CPixelConverter ctx;
};

// Returns a copy, so the bytes can still be compared after ReleasePixels. It counts 4 bytes per
// pixel whatever the format says, and gives an empty vector for a null pointer.
Bytes PixelsOf(const CPixelConverter& c)
{
    const size_t n = static_cast<size_t>(c.m_Width) * static_cast<size_t>(c.m_Height) * 4;
    return c.m_pPixels ? Bytes(c.m_pPixels, c.m_pPixels + n) : Bytes();
}

TEST(PixelConverter, ConvertsSinglePixelsBetweenFormats)
{
    // Format names list the channels from the lowest bits up, and two-byte pixels are stored low
    // byte first. The bytes {0x57, 0x13} in A4B4G4R4 are thus 0x1357: alpha 7, blue 5, green 3 and
    // red 1, the top nibbles of 0x78, 0x56, 0x34 and 0x12.
    const struct {
        const char* what;
        const CPixelFormat& from;
        Bytes src;
        const CPixelFormat& to;
        Bytes expected;
    } cases[] = {
        {"alpha-only source gives white", CPixelFormat::A8, {0x40}, CPixelFormat::R8G8B8A8, {0xFF, 0xFF, 0xFF, 0x40}},
        {"no source alpha gives opaque", CPixelFormat::R8G8B8, {1, 2, 3}, CPixelFormat::R8G8B8A8, {1, 2, 3, 0xFF}},
        {"565 white expands to 255", CPixelFormat::R5G6B5, {0xFF, 0xFF}, CPixelFormat::R8G8B8A8, {255, 255, 255, 255}},
        {"565 black stays 0", CPixelFormat::R5G6B5, {0x00, 0x00}, CPixelFormat::R8G8B8A8, {0, 0, 0, 255}},
        // red 16 * 541200 >> 16 = 132, green 32 * 266305 >> 16 = 130
        {"565 mid values truncate", CPixelFormat::R5G6B5, {0x10, 0x04}, CPixelFormat::R8G8B8A8, {132, 130, 0, 255}},
        // 8 * 1118481 >> 16 = 136
        {"4444 expands", CPixelFormat::R4G4B4A4, {0x8F, 0x0F}, CPixelFormat::R8G8B8A8, {255, 136, 255, 0}},
        {"8888 to 4444 keeps top nibbles", CPixelFormat::R8G8B8A8, {0x12, 0x34, 0x56, 0x78}, CPixelFormat::A4B4G4R4,
         {0x57, 0x13}},
        {"RGBA to BGRA swaps bytes 0 and 2", CPixelFormat::R8G8B8A8, {1, 2, 3, 4}, CPixelFormat::B8G8R8A8,
         {3, 2, 1, 4}},
        {"BGRA to RGBA swaps back", CPixelFormat::B8G8R8A8, {3, 2, 1, 4}, CPixelFormat::R8G8B8A8, {1, 2, 3, 4}},
        // 0x1234: bits 0-4 = 0x14 and 11-15 = 0x02 trade places, 0x0220 stays
        {"565 to BGR565 swaps the five-bit fields", CPixelFormat::R5G6B5, {0x34, 0x12}, CPixelFormat::B5G6R5,
         {0x22, 0xA2}},
        {"BGR565 to 565 swaps back", CPixelFormat::B5G6R5, {0x22, 0xA2}, CPixelFormat::R5G6B5, {0x34, 0x12}},
        // 31 | 33 << 5 | 1 << 11
        {"8888 to 565 keeps the top bits", CPixelFormat::R8G8B8A8, {0xFF, 0x84, 0x0F, 0x00}, CPixelFormat::R5G6B5,
         {0x3F, 0x0C}},
        {"dropping alpha", CPixelFormat::R8G8B8A8, {9, 8, 7, 6}, CPixelFormat::R8G8B8, {9, 8, 7}},
        {"alpha only", CPixelFormat::R8G8B8A8, {9, 8, 7, 6}, CPixelFormat::A8, {6}},
        {"one-bit alpha from its top bit", CPixelFormat::R8G8B8A8, {0, 0, 0, 0x80}, CPixelFormat::R5G5B5A1,
         {0x00, 0x80}},
        {"channels in any order", CPixelFormat::G8B8A8R8, {0x34, 0x56, 0x78, 0x12}, CPixelFormat::R8G8B8A8,
         {0x12, 0x34, 0x56, 0x78}},
        {"same format copies", CPixelFormat::B8G8R8, {1, 2, 3}, CPixelFormat::B8G8R8, {1, 2, 3}},
        {"RGB to BGR", CPixelFormat::R8G8B8, {1, 2, 3}, CPixelFormat::B8G8R8, {3, 2, 1}},
        {"A1B5G5R5 to RGBA", CPixelFormat::A1B5G5R5, {0x01, 0xF8}, CPixelFormat::R8G8B8A8, {255, 0, 0, 255}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertRow(c.from, c.src, c.to, 1), c.expected) << c.what;
}

TEST(PixelConverter, ZeroAndPaddedPitchesGiveTheSameRows)
{
    // The pairs cover equal formats, swapped channels, and pixels that shrink from 4 to 2, 4 to 3
    // and 3 to 2 bytes.
    const struct {
        const CPixelFormat& from;
        const CPixelFormat& to;
    } pairs[] = {
        {CPixelFormat::R8G8B8A8, CPixelFormat::R8G8B8A8}, {CPixelFormat::R8G8B8A8, CPixelFormat::B8G8R8A8},
        {CPixelFormat::R5G6B5, CPixelFormat::B5G6R5},     {CPixelFormat::R8G8B8A8, CPixelFormat::A4B4G4R4},
        {CPixelFormat::R8G8B8A8, CPixelFormat::R8G8B8},   {CPixelFormat::R8G8B8, CPixelFormat::R5G6B5},
    };
    const int32_t w = 3, h = 2;
    for (const auto& p : pairs) {
        const int32_t sb = p.from.BytesPerPixel(), db = p.to.BytesPerPixel();
        // The source and destination paddings differ, 5 and 3 bytes, so that using one pitch in
        // place of the other gives wrong rows. Three R8G8B8A8 pixels take 12 bytes and get a
        // source pitch of 17.
        const int32_t srcPitch = w * sb + 5, dstPitch = w * db + 3;
        Bytes tight(static_cast<size_t>(w * h * sb));
        // Padding read by mistake as pixels would bring 0xAB into the output.
        Bytes padded(static_cast<size_t>(srcPitch * h), 0xAB);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t i = 0; i < w * sb; ++i) {
                // The factor 17 is odd, so the at most 24 source bytes all differ and a shifted
                // row or column cannot pass unnoticed.
                const uint8_t v = static_cast<uint8_t>(17 * (y * w * sb + i) + 5);
                tight[static_cast<size_t>(y * w * sb + i)] = v;
                padded[static_cast<size_t>(y * srcPitch + i)] = v;
            }

        Bytes expected(static_cast<size_t>(w * h * db));
        // The tight conversion serves as the reference here; whether its values are right is the
        // concern of the single-pixel test.
        ASSERT_TRUE(CPixelConverter::Convert(w, h, p.from, tight.data(), 0, p.to, expected.data(), 0, 0, 0));
        Bytes out(static_cast<size_t>(dstPitch * h), 0xEE);
        ASSERT_TRUE(CPixelConverter::Convert(w, h, p.from, padded.data(), srcPitch, p.to, out.data(), dstPitch, 0, 0));
        for (int32_t y = 0; y < h; ++y) {
            const auto row = out.begin() + y * dstPitch;
            const auto want = expected.begin() + y * w * db;
            EXPECT_EQ(Bytes(row, row + w * db), Bytes(want, want + w * db))
                << CPixelFormat::GetName(p.from) << " to " << CPixelFormat::GetName(p.to) << " row " << y;
            EXPECT_EQ(Bytes(row + w * db, row + dstPitch), Bytes(3, 0xEE)) << "padding must stay untouched";
        }
    }
}

TEST(PixelConverter, FourByFourDitherRoundsUpWhereTheShiftedThresholdIsBelowTheDroppedBits)
{
    // Grey 0x84 drops 100 in red and blue (5 bits kept) and 00 in green (6 bits kept).
    const Bytes grey = [] {
        Bytes b;
        for (int i = 0; i < 16; ++i)
            b.insert(b.end(), {0x84, 0x84, 0x84, 0xFF});
        return b;
    }();
    // The output is 16 pixels of 2 bytes. Alpha dithering stays off, as the target has no alpha.
    const auto convert = [&](int32_t colorDither) {
        Bytes out(32);
        EXPECT_TRUE(CPixelConverter::Convert(4, 4, CPixelFormat::R8G8B8A8, grey.data(), 0, CPixelFormat::R5G6B5,
                                             out.data(), 0, colorDither, 0));
        return out;
    };
    const Bytes plain = convert(0);
    const Bytes dithered = convert(1);
    // Red uses the table at row (y + 33) & 3, column (x + 123) & 3; blue at (y + 177) & 3, (x + 117) & 3.
    const int red[4][4] = {{17, 16, 17, 16}, {16, 17, 16, 17}, {17, 16, 17, 16}, {16, 17, 16, 17}};
    const int blue[4][4] = {{17, 16, 17, 16}, {16, 17, 16, 17}, {17, 16, 17, 16}, {16, 17, 16, 17}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const size_t i = static_cast<size_t>(y * 4 + x) * 2;
            // Puts the 16-bit pixel together from its low and high byte; the shift binds tighter
            // than the bitwise or.
            const int p = plain[i] | plain[i + 1] << 8;
            const int d = dithered[i] | dithered[i + 1] << 8;
            EXPECT_EQ(p & 31, 16);
            EXPECT_EQ((p >> 5) & 63, 33);
            EXPECT_EQ(p >> 11, 16);
            EXPECT_EQ(d & 31, red[y][x]) << x << "," << y;
            // Green drops 0, and no threshold is below 0, so dithering must leave it at 0x84 >> 2
            // = 33.
            EXPECT_EQ((d >> 5) & 63, 33) << x << "," << y;
            EXPECT_EQ(d >> 11, blue[y][x]) << x << "," << y;
        }
}

TEST(PixelConverter, AlphaDitherIsSeparateFromColourDither)
{
    // One bit of alpha from 0x01: the threshold's shift of (1 - 8 + 6) & 31 = 31 makes it 0, below the dropped 1.
    const struct {
        // Colour dithering alone must leave the alpha bit at 0x01 >> 7 = 0, while either alpha
        // mode, 1 or 2, raises it to 1.
        int32_t colorDither, alphaDither;
        uint8_t alphaBit;
    } cases[] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 0}, {1, 1, 1}, {0, 2, 1}};
    for (const auto& c : cases) {
        const Bytes out = ConvertRow(CPixelFormat::R8G8B8A8, {0, 0, 0, 0x01}, CPixelFormat::R5G5B5A1, 1,
                                     c.colorDither, c.alphaDither);
        EXPECT_EQ(out[1] >> 7, c.alphaBit) << "colour " << c.colorDither << " alpha " << c.alphaDither;
        // The other 15 bits are the colour. Its channels are 0 and drop nothing, so they stay 0
        // even with colour dithering on.
        EXPECT_EQ(out[0] | (out[1] & 0x7F) << 8, 0);
    }
}

TEST(PixelConverter, LargeDitherTableHoldsEachThresholdEquallyOftenAndDrivesMode2)
{
    int counts[64] = {};
    for (uint8_t v : g_DitherTable128) {
        // Must stop the test on failure, because v is the index into the 64 counters on the next
        // line.
        ASSERT_LT(v, 64);
        ++counts[v];
    }
    // The table has 128 * 128 = 16384 entries, and 16384 / 64 thresholds = 256 of each.
    for (int v = 0; v < 64; ++v)
        EXPECT_EQ(counts[v], 256) << v;

    // Two bits of red from 0x01 drop 1 with a threshold shift of (2 - 8 + 6) = 0: the pixel rounds up exactly
    // where the table holds 0, which the 4 x 4 table does at other places than the large one.
    CPixelFormat r2;
    // An 8-bit pixel with two bits of red, so each output byte can be compared directly with 0 or
    // 1.
    r2.m_BitsPerPixel = 8;
    r2.m_RedBits = 2;
    // The column is (x + 123) & 127: it wraps to 0 at x = 5, and x = 128 uses column 123 again, as
    // x = 0 does.
    const int32_t w = 130, h = 9;  // wider than the table, so the column wraps
    Bytes dark;
    for (int i = 0; i < w * h; ++i)
        dark.insert(dark.end(), {0x01, 0x00, 0x00, 0xFF});
    Bytes out(static_cast<size_t>(w * h));
    ASSERT_TRUE(CPixelConverter::Convert(w, h, CPixelFormat::R8G8B8A8, dark.data(), 0, r2, out.data(), 0, 2, 0));
    // Counts the pixels where the two tables would give different results. Were it 0, the
    // comparison with the large table would also pass for a converter that used the small one.
    int differsFrom4x4 = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int large = g_DitherTable128[static_cast<size_t>(((y + 33) & 127) * 128 + ((x + 123) & 127))];
            const int small = g_DitherTable4x4[static_cast<size_t>(((y + 33) & 3) * 4 + ((x + 123) & 3))];
            EXPECT_EQ(out[static_cast<size_t>(y * w + x)], large == 0 ? 1 : 0) << x << "," << y;
            differsFrom4x4 += (large == 0) != (small == 0);
        }
    EXPECT_GT(differsFrom4x4, 0);
}

TEST(PixelConverter, SameDxtVariantIsCopiedByteForByte)
{
    // 8 x 4 pixels of DXT1 are two 8-byte blocks.
    Bytes blocks(16);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<uint8_t>(i * 13 + 1);
    Bytes out(16, 0xEE);
    // Dithering is switched on for both colour and alpha to show that it has no effect on copied
    // blocks.
    EXPECT_TRUE(CPixelConverter::Convert(8, 4, CPixelFormat::DXT1, blocks.data(), 0, CPixelFormat::DXT1, out.data(),
                                         0, 1, 1));
    EXPECT_EQ(out, blocks);

    // DXT5 blocks are 16 bytes, so the same 8 x 4 pixels take 32.
    Bytes dxt5(32, 0x5A), out5(32, 0);
    EXPECT_TRUE(CPixelConverter::Convert(8, 4, CPixelFormat::DXT5, dxt5.data(), 0, CPixelFormat::DXT5, out5.data(),
                                         0, 0, 0));
    EXPECT_EQ(out5, dxt5);

    // Partial blocks still copy whole blocks: 1 x 1 and 5 x 5 DXT1 images hold one and four blocks.
    Bytes one(8, 0x77), oneOut(8, 0);
    EXPECT_TRUE(CPixelConverter::Convert(1, 1, CPixelFormat::DXT1, one.data(), 0, CPixelFormat::DXT1, oneOut.data(),
                                         0, 0, 0));
    EXPECT_EQ(oneOut, one);
    // Each side of 5 pixels rounds up to two blocks, and 2 * 2 * 8 = 32 bytes.
    Bytes four(32, 0x33), fourOut(32, 0);
    EXPECT_TRUE(CPixelConverter::Convert(5, 5, CPixelFormat::DXT1, four.data(), 0, CPixelFormat::DXT1,
                                         fourOut.data(), 0, 0, 0));
    EXPECT_EQ(fourOut, four);
}

TEST(PixelConverter, CompressedSourcesAreDecodedOrReportedAsUndecodable)
{
    // An 8 x 4 DXT1 image; whatever the block decoder makes of it, Convert must agree with it, both when it
    // decodes straight into the destination and when it goes through a temporary buffer.
    const Bytes blocks = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4,
                          0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    Bytes reference(8 * 4 * 4, 0);
    CImageBuffer image;
    image.m_Width = 8;
    image.m_Height = 4;
    // The decoder writes straight into reference through this borrowed pointer, so the image must
    // not free it.
    image.m_pPixels = reference.data();
    image.m_bPixelsNotOwned = true;
    // The result is kept rather than asserted: if the decoder refuses the blocks, Convert has to
    // answer false as well.
    const bool decodable = CBitmapIO::DecodeDXT(image, blocks.data(), 0);

    Bytes direct(8 * 4 * 4, 0);
    EXPECT_EQ(CPixelConverter::Convert(8, 4, CPixelFormat::DXT1, blocks.data(), 0, CPixelFormat::R8G8B8A8,
                                       direct.data(), 0, 0, 0),
              decodable);
    // 32 bytes of pixels and 4 of padding, so the rows are no longer contiguous.
    const int32_t pitch = 8 * 4 + 4;
    Bytes padded(static_cast<size_t>(pitch * 4), 0);
    EXPECT_EQ(CPixelConverter::Convert(8, 4, CPixelFormat::DXT1, blocks.data(), 0, CPixelFormat::R8G8B8A8,
                                       padded.data(), pitch, 0, 0),
              decodable);
    if (decodable) {
        EXPECT_EQ(direct, reference);
        // Compares the 32 pixel bytes of each row and leaves the padding out.
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(Bytes(padded.begin() + y * pitch, padded.begin() + y * pitch + 32),
                      Bytes(reference.begin() + y * 32, reference.begin() + (y + 1) * 32));
    }
}

TEST(PixelConverter, PairingsWithoutAConversionAnswerFalseAndWriteNothing)
{
    // Each of these starts from a valid format and spoils one field, so the refusal can have no
    // other cause.
    CPixelFormat tooWide = CPixelFormat::R8G8B8A8;
    tooWide.m_BitsPerPixel = 64;
    CPixelFormat outside = CPixelFormat::R5G6B5;
    // Five bits of blue from bit 14 would end at bit 19, past the 16 bits of the pixel.
    outside.m_BlueShift = 14;
    CPixelFormat negative = CPixelFormat::R8G8B8A8;
    negative.m_RedShift = -3;
    CPixelFormat unknownKind = CPixelFormat::R8G8B8A8;
    unknownKind.m_Kind = 9;
    const struct {
        const char* what;
        CPixelFormat from, to;
    } cases[] = {
        {"YUV source", CPixelFormat::YV12, CPixelFormat::R8G8B8A8},
        {"YUV destination", CPixelFormat::R8G8B8A8, CPixelFormat::NV12},
        {"compressed destination", CPixelFormat::R8G8B8A8, CPixelFormat::DXT1},
        {"other DXT variant", CPixelFormat::DXT1, CPixelFormat::DXT3},
        {"compressed to compressed", CPixelFormat::PVR4, CPixelFormat::DXT1},
        {"pixel wider than 32 bits", tooWide, CPixelFormat::R8G8B8A8},
        {"channel outside the pixel", outside, CPixelFormat::R8G8B8A8},
        {"negative shift", CPixelFormat::R8G8B8A8, negative},
        {"unknown kind", unknownKind, CPixelFormat::R8G8B8A8},
    };
    for (const auto& c : cases) {
        // Larger than any 2 x 2 image here needs, even 32 bytes at 64 bits per pixel, so the whole
        // destination can be compared with its filler.
        Bytes src(64, 0x11), dst(64, 0xEE);
        EXPECT_FALSE(CPixelConverter::Convert(2, 2, c.from, src.data(), 0, c.to, dst.data(), 0, 0, 0)) << c.what;
        EXPECT_EQ(dst, Bytes(64, 0xEE)) << c.what;
    }
}

TEST(PixelConverter, ResizeAveragesCoveredPixelsWithBoxWeights)
{
    // Each new pixel is the average of the old ones it covers, weighted by the covered part. From
    // 3 to 2 a new pixel is 1.5 old ones wide: (30 + 60 / 2) / 1.5 = 40 and (60 / 2 + 90) / 1.5 =
    // 80.
    const struct {
        const char* what;
        int32_t w0, h0;
        Bytes red;
        int32_t w1, h1;
        Bytes expectedRed;
    } cases[] = {
        {"halve a row: (0 + 100) / 2, (200 + 255) / 2 truncated", 4, 1, {0, 100, 200, 255}, 2, 1, {50, 227}},
        {"2 x 2 to one pixel: 101 / 4", 2, 2, {10, 20, 30, 41}, 1, 1, {25}},
        {"3 to 2 splits the middle pixel", 3, 1, {30, 60, 90}, 2, 1, {40, 80}},
    };
    for (const auto& c : cases) {
        Bytes px;
        // Red carries the test values, while the other channels are the same in all pixels.
        for (uint8_t r : c.red)
            px.insert(px.end(), {r, 0, 7, 255});
        SImage src(c.w0, c.h0, px);
        CPixelConverter dst;
        ASSERT_TRUE(CPixelConverter::Resize(src.ctx, c.w1, c.h1, dst)) << c.what;
        ASSERT_EQ(dst.m_Width, c.w1);
        ASSERT_EQ(dst.m_Height, c.h1);
        EXPECT_TRUE(dst.m_Format == CPixelFormat::R8G8B8A8);
        const Bytes out = PixelsOf(dst);
        for (size_t i = 0; i < c.expectedRed.size(); ++i) {
            EXPECT_EQ(out[i * 4], c.expectedRed[i]) << c.what << " pixel " << i;
            // Blue is 7 everywhere, so its average is 7 too, but a float sum slightly below that
            // truncates to 6.
            EXPECT_GE(out[i * 4 + 2], 6) << c.what;
            EXPECT_LE(out[i * 4 + 2], 7) << c.what;
        }
        dst.ReleasePixels();
    }
}

TEST(PixelConverter, ResizeToTheSameSizeCopiesAndUpscalingStaysInsideTheSource)
{
    Bytes px;
    for (int i = 0; i < 9; ++i)
        px.insert(px.end(), {200, 100, 50, 255});
    SImage src(3, 3, px);

    CPixelConverter same;
    ASSERT_TRUE(CPixelConverter::Resize(src.ctx, 3, 3, same));
    // Even without a change of size the result needs a buffer of its own and must not share the
    // one of the source.
    EXPECT_NE(same.m_pPixels, src.ctx.m_pPixels);
    EXPECT_EQ(PixelsOf(same), px);
    same.ReleasePixels();

    // A flat picture stays flat (within float rounding) when enlarged; under the address sanitizer this also shows
    // that no source row or column past the edge is read.
    CPixelConverter big;
    // Neither 7 nor 5 is a multiple of 3, so the new pixels straddle the borders of the old ones,
    // including close to the last row and column.
    ASSERT_TRUE(CPixelConverter::Resize(src.ctx, 7, 5, big));
    const Bytes out = PixelsOf(big);
    ASSERT_EQ(out.size(), 7u * 5u * 4u);
    for (size_t i = 0; i < out.size(); i += 4) {
        EXPECT_NEAR(out[i], 200, 1);
        EXPECT_NEAR(out[i + 1], 100, 1);
        EXPECT_NEAR(out[i + 2], 50, 1);
        EXPECT_NEAR(out[i + 3], 255, 1);
    }
    big.ReleasePixels();
}

TEST(PixelConverter, ResizeConvertsOtherFormatsFirst)
{
    // R5G6B5 red 31 and black: 255 and 0 averaged.
    Bytes px = {0x1F, 0x00, 0x00, 0x00};
    // Filled in by hand because SImage leaves the context in its default R8G8B8A8 format.
    CPixelConverter src;
    src.m_Width = 2;
    src.m_Height = 1;
    src.m_pPixels = px.data();
    src.m_bPixelsNotOwned = true;
    src.m_Format = CPixelFormat::R5G6B5;
    CPixelConverter dst;
    ASSERT_TRUE(CPixelConverter::Resize(src, 1, 1, dst));
    // (255 + 0) / 2 is 127 after truncation. Alpha is 255 because R5G6B5 has none and both pixels
    // become opaque before they are averaged.
    EXPECT_EQ(PixelsOf(dst), (Bytes{127, 0, 0, 255}));
    dst.ReleasePixels();
}

TEST(PixelConverter, ResizeToNothingOrFromNothingLeavesAnEmptyDestination)
{
    SImage src(2, 2, Bytes(16, 9));
    // Has a size of 4 x 4 but a null pixel pointer.
    SImage none(4, 4, Bytes());
    const struct {
        const char* what;
        const CPixelConverter& from;
        int32_t w, h;
    } cases[] = {
        {"0 x 0 target", src.ctx, 0, 0},
        {"zero width", src.ctx, 0, 3},
        {"negative height", src.ctx, 3, -1},
        {"source without pixels", none.ctx, 2, 2},
    };
    for (const auto& c : cases) {
        CPixelConverter dst;
        ASSERT_TRUE(CPixelConverter::Copy(dst, src.ctx));  // owned memory that must be given up
        // The return value is not looked at; what counts is that dst ends up without pixels and
        // with both sides 0, even where one requested side was positive.
        CPixelConverter::Resize(c.from, c.w, c.h, dst);
        EXPECT_EQ(dst.m_pPixels, nullptr) << c.what;
        EXPECT_EQ(dst.m_Width, 0) << c.what;
        EXPECT_EQ(dst.m_Height, 0) << c.what;
    }
}

TEST(PixelConverter, BlendModesCombineSourceAndDestinationPerChannel)
{
    // Mode 0 adds and stops at 255: 200 + 100 gives 255. Mode 1 subtracts the destination from the
    // source and stops at 0: 10 - 20 gives 0, 30 - 20 gives 10. Mode 2 multiplies: 100 * 200 / 255
    // = 78. Mode 6 mixes by the weight, so 128 turns a source of 255 over 0 into 128. Modes 7, 9
    // and -1 leave the destination as it was.
    const struct {
        int32_t mode;
        uint8_t weight;
        Bytes s, d, expected;
    } cases[] = {
        {0, 0, {200, 10, 0, 255}, {100, 20, 0, 1}, {255, 30, 0, 255}},
        {1, 0, {10, 30, 0, 255}, {20, 20, 0, 255}, {0, 10, 0, 0}},
        {2, 0, {255, 100, 0, 255}, {128, 200, 9, 255}, {128, 78, 0, 255}},
        {3, 0, {10, 20, 30, 255}, {200, 200, 200, 100}, {10, 20, 30, 255}},
        {3, 0, {10, 20, 30, 0}, {200, 200, 200, 100}, {200, 200, 200, 100}},
        // (d * 127 + s * 128) / 255; alpha (128 * 128 + 127 * 100) / 255
        {3, 0, {255, 0, 0, 128}, {0, 255, 0, 100}, {128, 127, 0, 114}},
        // (s * (255 - d.a) + d * d.a) / 255; alpha max
        {4, 0, {255, 0, 0, 50}, {0, 255, 0, 128}, {127, 128, 0, 128}},
        {5, 0, {100, 200, 10, 128}, {100, 200, 20, 128}, {72, 255, 0, 128}},
        {6, 255, {1, 2, 3, 4}, {100, 100, 100, 100}, {1, 2, 3, 4}},
        {6, 0, {1, 2, 3, 4}, {100, 100, 100, 100}, {100, 100, 100, 100}},
        {6, 128, {255, 0, 0, 0}, {0, 255, 0, 0}, {128, 127, 0, 0}},
        {7, 0, {1, 2, 3, 4}, {9, 9, 9, 9}, {9, 9, 9, 9}},
        {9, 0, {1, 2, 3, 4}, {9, 9, 9, 9}, {9, 9, 9, 9}},
        {-1, 0, {1, 2, 3, 4}, {9, 9, 9, 9}, {9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        SImage s(1, 1, c.s), d(1, 1, c.d);
        // The weight is read from the source context, not from the destination.
        s.ctx.m_BlendWeight = c.weight;
        CPixelConverter::Blend(s.ctx, c.mode, d.ctx);
        // Blend writes through the borrowed pointer, so the result is found in the vector of d.
        EXPECT_EQ(d.pixels, c.expected) << "mode " << c.mode;
    }
}

TEST(PixelConverter, BlendLeavesTheDestinationAloneWhenTheImagesDoNotMatch)
{
    SImage twoByOne(2, 1, Bytes(8, 10));
    // Holds the same 8 bytes as a 2 x 1 image, so comparing byte or pixel counts would not be
    // enough to tell them apart.
    SImage oneByTwo(1, 2, Bytes(8, 10));
    SImage big(4, 4, Bytes(64, 10));
    SImage empty(2, 1, Bytes());
    SImage other(2, 1, Bytes(8, 10));
    other.ctx.m_Format = CPixelFormat::B8G8R8A8;
    const struct {
        const char* what;
        // Not const, because the same context also serves as the destination in the reversed call.
        CPixelConverter& source;
    } cases[] = {
        {"transposed size", oneByTwo.ctx},
        {"larger source", big.ctx},
        {"source without pixels", empty.ctx},
        {"other format", other.ctx},
    };
    for (const auto& c : cases) {
        // Made anew for each case, with a value that mode 0 would turn into 10 + 20 = 30.
        SImage dst(2, 1, Bytes(8, 20));
        CPixelConverter::Blend(c.source, 0, dst.ctx);
        EXPECT_EQ(dst.pixels, Bytes(8, 20)) << c.what;
        CPixelConverter::Blend(dst.ctx, 0, c.source);  // and the other way round
    }
    // The larger image was the destination of a reversed call and must have kept its values.
    EXPECT_EQ(big.pixels, Bytes(64, 10));
    // An image blended onto itself matches in size and format, so mode 0 does run: 10 + 10 = 20.
    // This also shows that the refusals above come from the mismatch and not from the mode.
    CPixelConverter::Blend(twoByOne.ctx, 0, twoByOne.ctx);
    EXPECT_EQ(twoByOne.pixels, Bytes(8, 20));
}

TEST(PixelConverter, CopyTakesTheSourcesRealByteSizeIntoAFourBytePerPixelBuffer)
{
    // 3 x 1 pixels of 16 bits hold 6 bytes; the copy's buffer has room for 12.
    Bytes px = {1, 2, 3, 4, 5, 6};
    CPixelConverter src;
    src.m_Width = 3;
    src.m_Height = 1;
    src.m_pPixels = px.data();
    src.m_bPixelsNotOwned = true;
    src.m_Format = CPixelFormat::R5G6B5;

    CPixelConverter dst;
    ASSERT_TRUE(CPixelConverter::Copy(dst, src));
    ASSERT_TRUE(CPixelConverter::Copy(dst, src));  // again: the first copy is given up, not leaked
    EXPECT_EQ(dst.m_Width, 3);
    EXPECT_EQ(dst.m_Height, 1);
    EXPECT_TRUE(dst.m_Format == CPixelFormat::R5G6B5);
    EXPECT_FALSE(dst.m_bPixelsNotOwned);
    ASSERT_NE(dst.m_pPixels, nullptr);
    // The first 6 bytes are those of the source and the rest of the 3 * 1 * 4 = 12 are zero.
    // Copying 12 bytes would have read past the end of px.
    EXPECT_EQ(Bytes(dst.m_pPixels, dst.m_pPixels + 12), (Bytes{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0}));

    // A source without pixels is still a successful copy: dst gives up its old buffer and takes
    // over the size with a null pointer.
    CPixelConverter none;
    none.m_Width = 5;
    none.m_Height = 5;
    ASSERT_TRUE(CPixelConverter::Copy(dst, none));
    EXPECT_EQ(dst.m_pPixels, nullptr);
    EXPECT_EQ(dst.m_Width, 5);
}

TEST(PixelConverter, NewContextIsEmptyWithAUnitTable)
{
    CPixelConverter c;
    EXPECT_EQ(c.m_Width, 0);
    EXPECT_EQ(c.m_Height, 0);
    EXPECT_EQ(c.m_pPixels, nullptr);
    EXPECT_FALSE(c.m_bPixelsNotOwned);
    EXPECT_TRUE(c.m_Format == CPixelFormat::R8G8B8A8);
    // Entry i is i / 255, so 51 gives 0.2 and the last entry exactly 1.
    EXPECT_FLOAT_EQ(c.m_UnitTable[0], 0.0f);
    EXPECT_FLOAT_EQ(c.m_UnitTable[51], 0.2f);
    EXPECT_FLOAT_EQ(c.m_UnitTable[255], 1.0f);
}

}  // namespace
