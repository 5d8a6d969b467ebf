#include "engine/graphics/PixelConverter.h"
#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/CompressedDecoders.h"
#include "engine/graphics/image/DXTCodec.h"
#include "engine/graphics/tests/ImageTestSupport.h"
#include "engine/platform/TextureKit.h"
#include "tests/support/ByteWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using Engine::Graphics::CBitmapIO;
using Engine::Graphics::CImageBuffer;
using Engine::Graphics::CPixelConverter;
using Engine::Graphics::CPixelFormat;
using Engine::Graphics::PixelDataSize;
using ImageTest::Pixel;
using TestSupport::CByteWriter;

namespace {

using Bytes = std::vector<uint8_t>;

// Decodes into a caller-owned buffer of width x height pixels with 16 guard bytes on each side.
class CDecodeTarget {
public:
    CDecodeTarget(int32_t width, int32_t height)
        : m_Bytes(kGuard * 2 + static_cast<size_t>(width) * height * 4, kGuardValue)
    {
        m_Image.m_Width = width;
        m_Image.m_Height = height;
        m_Image.m_pPixels = m_Bytes.data() + kGuard;
        m_Image.m_bPixelsNotOwned = true;
    }
    CImageBuffer& Image() { return m_Image; }
    Pixel At(int32_t x, int32_t y) const { return ImageTest::At(m_Image, x, y); }
    bool GuardsIntact() const
    {
        for (size_t i = 0; i < kGuard; ++i)
            if (m_Bytes[i] != kGuardValue || m_Bytes[m_Bytes.size() - 1 - i] != kGuardValue)
                return false;
        return true;
    }

private:
    static constexpr size_t kGuard = 16;
    static constexpr uint8_t kGuardValue = 0xA5;
    Bytes m_Bytes;
    CImageBuffer m_Image;
};

// A DXT colour part: two 5-6-5 colours, then every pixel's 2-bit index (pixel i of the block at bits 2i).
CByteWriter& ColourPart(CByteWriter& w, uint16_t c0, uint16_t c1, uint32_t indices)
{
    return w.U16(c0).U16(c1).U32(indices);
}

// The same index for all 16 pixels.
uint32_t AllIndices(uint32_t index)
{
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= index << (2 * i);
    return bits;
}

// 48 bits of 3-bit alpha indices: pixel i gets index i % 8.
CByteWriter& RampAlphaIndices(CByteWriter& w)
{
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= static_cast<uint64_t>(i % 8) << (3 * i);
    for (int i = 0; i < 6; ++i)
        w.U8(static_cast<uint8_t>(bits >> (8 * i)));
    return w;
}

TEST(DecodeDXT, BlockCases)
{
    // Pixel i of a 4 x 4 block is (i % 4, i / 4).
    struct CCase {
        const char* name;
        int32_t variant;
        Bytes block;
        int pixel;
        Pixel expected;
    };
    CByteWriter red_blue_indices;
    ColourPart(red_blue_indices, 0xF800, 0x001F, 0xE4);  // pixels 0..3 use indices 0, 1, 2, 3
    CByteWriter equal;
    ColourPart(equal, 0x07E0, 0x07E0, 0xE4);
    CByteWriter three;  // c0 < c1: three colours and a transparent fourth
    ColourPart(three, 0x001F, 0xF800, 0xE4);
    CByteWriter dxt5;  // a0 = 0 <= a1 = 255: the six-value ramp with 0 and 255 at indices 6 and 7
    RampAlphaIndices(dxt5.U8(0).U8(255));
    ColourPart(dxt5, 0xFFFF, 0x0000, 0);
    CByteWriter dxt5Eight;  // a0 = 255 > a1 = 0: eight values
    RampAlphaIndices(dxt5Eight.U8(255).U8(0));
    ColourPart(dxt5Eight, 0xFFFF, 0x0000, 0);
    CByteWriter dxt3;  // explicit alpha: row 0 holds 0, 1, 14, 15 (leftmost lowest)
    dxt3.U16(0xFE10).U16(0).U16(0).U16(0);
    ColourPart(dxt3, 0x001F, 0xF800, 0xE4);  // DXT3 always has four colours, even with c0 < c1
    CByteWriter dxt4;  // premultiplied colour 200 under alpha 200 is 255, not a wrapped byte
    RampAlphaIndices(dxt4.U8(200).U8(0));
    ColourPart(dxt4, 25 << 11, 0, 0);
    CByteWriter dxt2;  // premultiplied: red 200 under alpha 12 * 17 = 204 is 200 * 256 / 204 = 250
    dxt2.U16(0xCCCC).U16(0xCCCC).U16(0xCCCC).U16(0xCCCC);
    ColourPart(dxt2, 25 << 11, 0, 0);
    CByteWriter dxt2Clear;  // alpha 0 leaves the colour as stored
    dxt2Clear.U16(0).U16(0).U16(0).U16(0);
    ColourPart(dxt2Clear, 25 << 11, 0, 0);

    const CCase cases[] = {
        {"dxt1 c0", 0, red_blue_indices.Data(), 0, {248, 0, 0, 255}},
        {"dxt1 c1", 0, red_blue_indices.Data(), 1, {0, 0, 248, 255}},
        {"dxt1 two thirds c0", 0, red_blue_indices.Data(), 2, {165, 0, 83, 255}},
        {"dxt1 two thirds c1", 0, red_blue_indices.Data(), 3, {83, 0, 165, 255}},
        {"dxt1 green widened by shift", 0, equal.Data(), 0, {0, 252, 0, 255}},
        {"dxt1 equal colours: index 3 transparent", 0, equal.Data(), 3, {0, 252, 0, 0}},
        {"dxt1 three colours: midpoint", 0, three.Data(), 2, {124, 0, 124, 255}},
        {"dxt1 three colours: index 3", 0, three.Data(), 3, {165, 0, 83, 0}},
        {"dxt5 six-value a0", 4, dxt5.Data(), 0, {248, 252, 248, 0}},
        {"dxt5 six-value a1", 4, dxt5.Data(), 1, {248, 252, 248, 255}},
        {"dxt5 six-value index 2", 4, dxt5.Data(), 2, {248, 252, 248, 51}},
        {"dxt5 six-value index 5", 4, dxt5.Data(), 5, {248, 252, 248, 204}},
        {"dxt5 six-value index 6", 4, dxt5.Data(), 6, {248, 252, 248, 0}},
        {"dxt5 six-value index 7", 4, dxt5.Data(), 7, {248, 252, 248, 255}},
        {"dxt5 eight-value index 2", 4, dxt5Eight.Data(), 2, {248, 252, 248, 219}},
        {"dxt5 eight-value index 7", 4, dxt5Eight.Data(), 7, {248, 252, 248, 36}},
        {"dxt3 alpha 1", 2, dxt3.Data(), 1, {248, 0, 0, 17}},
        {"dxt3 alpha 14, four colours", 2, dxt3.Data(), 2, {83, 0, 165, 238}},
        {"dxt3 alpha 15", 2, dxt3.Data(), 3, {165, 0, 83, 255}},
        {"dxt4 premultiplied capped", 3, dxt4.Data(), 0, {255, 0, 0, 200}},
        {"dxt2 premultiplied", 1, dxt2.Data(), 0, {250, 0, 0, 204}},
        {"dxt2 alpha 0", 1, dxt2Clear.Data(), 0, {200, 0, 0, 0}},
    };
    for (const CCase& c : cases) {
        CDecodeTarget target(4, 4);
        ASSERT_TRUE(CBitmapIO::DecodeDXT(target.Image(), c.block.data(), c.variant)) << c.name;
        EXPECT_EQ(target.At(c.pixel % 4, c.pixel / 4), c.expected) << c.name;
    }
}

TEST(DecodeDXT, PartialBlocksStayInsideTheImage)
{
    // 5 x 7 pixels are 2 x 2 blocks; each block a flat colour, so every pixel shows which block it came from.
    const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (int32_t variant : {0, 4}) {
        CByteWriter w;
        for (uint16_t colour : colours) {
            if (variant == 4)
                w.U8(255).U8(255).Fill(0, 6);
            ColourPart(w, colour, colour, 0);
        }
        CDecodeTarget target(5, 7);
        ASSERT_TRUE(CBitmapIO::DecodeDXT(target.Image(), w.Data().data(), variant));
        EXPECT_TRUE(target.GuardsIntact()) << variant;
        EXPECT_EQ(target.At(3, 3), (Pixel{248, 0, 0, 255}));
        EXPECT_EQ(target.At(4, 0), (Pixel{0, 252, 0, 255}));
        EXPECT_EQ(target.At(0, 6), (Pixel{0, 0, 248, 255}));
        EXPECT_EQ(target.At(4, 6), (Pixel{248, 252, 248, 255}));
    }
}

TEST(DecodeDXT, RefusesUnknownVariantsAndMissingBuffers)
{
    const Bytes block(16, 0);
    CDecodeTarget target(4, 4);
    EXPECT_FALSE(CBitmapIO::DecodeDXT(target.Image(), block.data(), 5));
    EXPECT_FALSE(CBitmapIO::DecodeDXT(target.Image(), block.data(), -1));
    EXPECT_FALSE(CBitmapIO::DecodeDXT(target.Image(), nullptr, 0));
    CImageBuffer empty;
    empty.m_Width = 4;
    empty.m_Height = 4;
    EXPECT_FALSE(CBitmapIO::DecodeDXT(empty, block.data(), 0));
    EXPECT_TRUE(target.GuardsIntact());
}

TEST(DecodeDXT, ConverterDecodesThroughTheHook)
{
    // Through a temporary image into R8G8B8A8 with padded rows, and into 5-6-5.
    CByteWriter w;
    ColourPart(w, 0xF800, 0x001F, AllIndices(1));
    Bytes rgba(4 * 4 * 8, 0);
    ASSERT_TRUE(CPixelConverter::Convert(4, 4, CPixelFormat::DXT1, w.Data().data(), 0, CPixelFormat::R8G8B8A8,
                                         rgba.data(), 32, 0, 0));
    EXPECT_EQ((Bytes(rgba.begin() + 32, rgba.begin() + 36)), (Bytes{0, 0, 248, 255}));
    Bytes rgb565(4 * 4 * 2, 0);
    ASSERT_TRUE(CPixelConverter::Convert(4, 4, CPixelFormat::DXT1, w.Data().data(), 0, CPixelFormat::B5G6R5,
                                         rgb565.data(), 0, 0, 0));
    EXPECT_EQ(rgb565[0] | rgb565[1] << 8, 0x001F);
}

TEST(EncodeDXT, GatherBlockRepeatsTheEdgeAndPremultiplies)
{
    CImageBuffer image;
    ImageTest::Fill(image, 2, 3, [](int32_t x, int32_t y) {
        return Pixel{static_cast<uint8_t>(10 * x + 100 * y), 200, 100, static_cast<uint8_t>(128 + 64 * x)};
    });
    uint8_t block[64];
    Engine::Graphics::GatherBlock(image, 0, 0, 2, block);
    // Pixel (3, 3) of the block repeats the image's last column and row, (1, 2).
    EXPECT_EQ((Bytes(block + 60, block + 64)), (Bytes{210, 200, 100, 192}));
    Engine::Graphics::GatherBlock(image, 0, 0, 3, block);
    // Premultiplied for DXT4: c * a / 256, truncated.
    EXPECT_EQ((Bytes(block + 60, block + 64)), (Bytes{157, 150, 75, 192}));
    EXPECT_EQ((Bytes(block, block + 4)), (Bytes{0, 100, 50, 128}));
}

// PVRTC ----------------------------------------------------------------------------------------------------------

// Blocks of PVRTC data, each {modulation word, colour word}.
Bytes PvrtcBlocks(const std::vector<std::pair<uint32_t, uint32_t>>& blocks)
{
    CByteWriter w;
    for (const auto& [modulation, colour] : blocks)
        w.U32(modulation).U32(colour);
    return w.Data();
}

// Colour A opaque red, colour B opaque blue, no mode flag.
constexpr uint32_t kRedBlue = 0x801FFC00;

TEST(DecodePVRTC, FourBitModulationWeights)
{
    struct CCase {
        uint32_t modulation;
        Pixel expected;
    };
    const CCase cases[] = {
        {0x00000000, {255, 0, 0, 255}},  // weight 0: colour A
        {0x55555555, {159, 0, 95, 255}},  // weight 3
        {0xAAAAAAAA, {95, 0, 159, 255}},  // weight 5
        {0xFFFFFFFF, {0, 0, 255, 255}},  // weight 8: colour B
    };
    for (const CCase& c : cases) {
        // 8 x 8 at four bits per pixel still takes 2 x 2 blocks.
        const Bytes data = PvrtcBlocks(std::vector<std::pair<uint32_t, uint32_t>>(4, {c.modulation, kRedBlue}));
        CDecodeTarget target(8, 8);
        ASSERT_TRUE(CBitmapIO::DecodePVRTC(target.Image(), data.data(), data.size(), false));
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                ASSERT_EQ(target.At(x, y), c.expected) << std::hex << c.modulation << " at " << x << "," << y;
        EXPECT_TRUE(target.GuardsIntact());
    }
}

TEST(DecodePVRTC, PunchThroughAndTranslucentColours)
{
    // Mode flag set: value 2 is weight 4 with alpha 0, value 1 weight 4 with its alpha.
    const Bytes punch = PvrtcBlocks(std::vector<std::pair<uint32_t, uint32_t>>(4, {0x000000E4, kRedBlue | 1}));
    CDecodeTarget target(8, 8);
    ASSERT_TRUE(CBitmapIO::DecodePVRTC(target.Image(), punch.data(), punch.size(), false));
    EXPECT_EQ(target.At(1, 0), (Pixel{127, 0, 127, 255}));
    EXPECT_EQ(target.At(2, 0), (Pixel{127, 0, 127, 0}));
    EXPECT_EQ(target.At(3, 0), (Pixel{0, 0, 255, 255}));

    // Translucent colours: A = 0x7F00 (alpha 7 * 2, red 15, green 0, blue 0), B = 0x70F0 (alpha 14, green 15).
    const Bytes translucent = PvrtcBlocks(std::vector<std::pair<uint32_t, uint32_t>>(4, {0, 0x70F07F00}));
    CDecodeTarget clear(8, 8);
    ASSERT_TRUE(CBitmapIO::DecodePVRTC(clear.Image(), translucent.data(), translucent.size(), false));
    EXPECT_EQ(clear.At(5, 5), (Pixel{255, 0, 0, 238}));
}

TEST(DecodePVRTC, BlocksAreTwiddled)
{
    // 16 x 8 at four bits: 4 x 2 blocks. Block (2, 0) is stored at index 4, block (1, 1) at index 3; a pixel at a
    // block's centre (x = 4X + 2, y = 4Y + 2) shows that block's colour A alone.
    std::vector<std::pair<uint32_t, uint32_t>> blocks(8, {0, 0x8000FC00});
    blocks[4] = {0, 0x800083E0};  // green
    blocks[3] = {0, 0x8000801E};  // blue
    const Bytes data = PvrtcBlocks(blocks);
    CDecodeTarget target(16, 8);
    ASSERT_TRUE(CBitmapIO::DecodePVRTC(target.Image(), data.data(), data.size(), false));
    EXPECT_EQ(target.At(10, 2), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(target.At(6, 6), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(target.At(2, 2), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(target.At(14, 6), (Pixel{255, 0, 0, 255}));
}

TEST(DecodePVRTC, TwoBitModes)
{
    // 16 x 8 at two bits: 2 x 2 blocks of 8 x 4 pixels, all alike.
    struct CCase {
        const char* name;
        uint32_t modulation;
        uint32_t colour;
        int32_t x, y;
        Pixel expected;
    };
    const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // With the mode flag the stored pixels (x + y even) of rows 0 and 2 are 3 and those of rows 1 and 3 are 0.
    // Bit 20 (the centre pixel's low bit) set: odd pixels average above and below; clear: left and right.
    const uint32_t vertical = 0x00FF00FF, horizontal = 0x00EF00FF;
    const CCase cases[] = {
        {"one bit per pixel, 0", 0xFFFFFFFE, kRedBlue, 0, 0, red},
        {"one bit per pixel, 1", 0xFFFFFFFE, kRedBlue, 1, 0, blue},
        {"stored pixel", vertical, kRedBlue | 1, 2, 0, blue},
        {"vertical average, row 0", vertical, kRedBlue | 1, 1, 0, red},
        {"vertical average, row 1", vertical, kRedBlue | 1, 0, 1, blue},
        {"horizontal average, row 0", horizontal, kRedBlue | 1, 1, 0, blue},
        {"horizontal average across blocks", horizontal, kRedBlue | 1, 0, 1, red},
        // Low bit clear: all four neighbours, (8 + 8 + 0 + 0 + 2) / 4 = 4.
        {"average of four", 0x00FF00FE, kRedBlue | 1, 1, 0, {127, 0, 127, 255}},
    };
    for (const CCase& c : cases) {
        const Bytes data = PvrtcBlocks(std::vector<std::pair<uint32_t, uint32_t>>(4, {c.modulation, c.colour}));
        CDecodeTarget target(16, 8);
        ASSERT_TRUE(CBitmapIO::DecodePVRTC(target.Image(), data.data(), data.size(), true)) << c.name;
        EXPECT_EQ(target.At(c.x, c.y), c.expected) << c.name;
    }
}

TEST(DecodePVRTC, RefusesShortDataAndSidesNotPowersOfTwo)
{
    const Bytes data = PvrtcBlocks(std::vector<std::pair<uint32_t, uint32_t>>(8, {0, kRedBlue}));
    CDecodeTarget square(8, 8);
    EXPECT_FALSE(CBitmapIO::DecodePVRTC(square.Image(), data.data(), 16, false));
    EXPECT_FALSE(CBitmapIO::DecodePVRTC(square.Image(), data.data(), 31, false));
    EXPECT_TRUE(CBitmapIO::DecodePVRTC(square.Image(), data.data(), 32, false));
    CDecodeTarget wide(12, 8);
    EXPECT_FALSE(CBitmapIO::DecodePVRTC(wide.Image(), data.data(), data.size(), false));
    // A small image still needs 2 x 2 blocks and decodes only its own pixels.
    CDecodeTarget tiny(2, 1);
    EXPECT_FALSE(CBitmapIO::DecodePVRTC(tiny.Image(), data.data(), 24, true));
    EXPECT_TRUE(CBitmapIO::DecodePVRTC(tiny.Image(), data.data(), 32, true));
    EXPECT_TRUE(tiny.GuardsIntact());
}

// ETC and ATC through the texture kit ------------------------------------------------------------------------------

TEST(DecodeETC, BlockCases)
{
    struct CCase {
        const char* name;
        Bytes block;
        int32_t x, y;
        Pixel expected;
    };
    // Differential, flipped: top half base (31, 0, 16) table 0, bottom half base + (-1, +3, 0) table 7. Pixel
    // (1, 2) has index 3 (-183); every other pixel index 0 (+small).
    const Bytes differential = {0xFF, 0x03, 0x80, 0x1F, 0x00, 0x40, 0x00, 0x40};
    // Individual, side by side: left 4-bit (1, 2, 3) table 1, right (15, 14, 13) table 0; all index 2 (-small).
    const Bytes individual = {0x1F, 0x2E, 0x3D, 0x20, 0xFF, 0xFF, 0x00, 0x00};
    const CCase cases[] = {
        {"all zero", Bytes(8, 0), 0, 0, {2, 2, 2, 255}},
        {"all zero, last pixel", Bytes(8, 0), 3, 3, {2, 2, 2, 255}},
        {"differential top", differential, 3, 1, {255, 2, 134, 255}},
        {"differential bottom", differential, 0, 3, {255, 71, 179, 255}},
        {"differential index 3", differential, 1, 2, {64, 0, 0, 255}},
        {"individual left", individual, 1, 3, {12, 29, 46, 255}},
        {"individual right", individual, 2, 0, {253, 236, 219, 255}},
    };
    for (const CCase& c : cases) {
        CDecodeTarget target(4, 4);
        ASSERT_TRUE(CBitmapIO::DecodeETC(target.Image(), c.block.data())) << c.name;
        EXPECT_EQ(target.At(c.x, c.y), c.expected) << c.name;
    }
}

TEST(DecodeETC, PartialBlocksAndTheConverter)
{
    const Bytes blocks(4 * 8, 0);  // a 5 x 5 image is 2 x 2 blocks
    CDecodeTarget target(5, 5);
    ASSERT_TRUE(CBitmapIO::DecodeETC(target.Image(), blocks.data()));
    EXPECT_TRUE(target.GuardsIntact());
    EXPECT_EQ(target.At(4, 4), (Pixel{2, 2, 2, 255}));

    Bytes rgb(5 * 5 * 3, 0);
    ASSERT_TRUE(CPixelConverter::Convert(5, 5, Engine::Graphics::EtcPixelFormat(), blocks.data(), 0,
                                         CPixelFormat::R8G8B8, rgb.data(), 0, 0, 0));
    EXPECT_EQ(rgb[rgb.size() - 1], 2);
}

// Pixels 0 to 3 of the first row take colour indices 0 to 3; every other pixel index 0.
constexpr uint32_t kFirstRowRamp = 0xE4;

TEST(DecodeATC, BlockCases)
{
    struct CCase {
        const char* name;
        int32_t variant;
        Bytes block;
        Pixel expected[5];  // pixels (0, 0), (1, 0), (2, 0), (3, 0), (3, 1)
    };
    // Mode 0, colour A 5-5-5 red (31, 0, 0), colour B 5-6-5 blue (0, 0, 31): A, 5/8 A + 3/8 B, 3/8 A + 5/8 B, B.
    CByteWriter blendWriter;
    const Bytes blend = ColourPart(blendWriter, 0x7C00, 0x001F, kFirstRowRamp).Data();
    // Mode 1 (bit 15), A (16, 8, 4) = (132, 66, 33), B 5-6-5 (8, 32, 20) = (66, 130, 165): black, A - B / 4 with
    // blue held at 0 (33 - 41), A, B.
    CByteWriter offsetWriter;
    const Bytes offset = ColourPart(offsetWriter, 0xC104, 0x4414, kFirstRowRamp).Data();
    // Explicit alpha: first row 0, 5, 10, 15 (x 17), the rest 0.
    CByteWriter explicitWriter;
    const Bytes explicitAlpha = explicitWriter.U16(0xFA50).U16(0).U16(0).U16(0).Bytes(blend.data(), 8).Data();
    // Interpolated alpha 200 > 100, pixel i index i % 8: 200, 100, 186, 171, 157, 143, 129, 114.
    CByteWriter interpolated;
    interpolated.U8(200).U8(100);
    RampAlphaIndices(interpolated).Bytes(blend.data(), 8);
    const CCase cases[] = {
        {"RGB blend", 0, blend,
         {{255, 0, 0, 255}, {159, 0, 95, 255}, {95, 0, 159, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}}},
        {"RGB offset", 0, offset,
         {{0, 0, 0, 255}, {116, 34, 0, 255}, {132, 66, 33, 255}, {66, 130, 165, 255}, {0, 0, 0, 255}}},
        {"explicit alpha", 1, explicitAlpha,
         {{255, 0, 0, 0}, {159, 0, 95, 85}, {95, 0, 159, 170}, {0, 0, 255, 255}, {255, 0, 0, 0}}},
        {"interpolated alpha", 2, interpolated.Data(),
         {{255, 0, 0, 200}, {159, 0, 95, 100}, {95, 0, 159, 186}, {0, 0, 255, 171}, {255, 0, 0, 114}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDecodeTarget target(4, 4);
        ASSERT_TRUE(CBitmapIO::DecodeATC(target.Image(), c.block.data(), c.variant));
        EXPECT_EQ(target.At(0, 0), c.expected[0]);
        EXPECT_EQ(target.At(1, 0), c.expected[1]);
        EXPECT_EQ(target.At(2, 0), c.expected[2]);
        EXPECT_EQ(target.At(3, 0), c.expected[3]);
        EXPECT_EQ(target.At(3, 1), c.expected[4]);
        EXPECT_TRUE(target.GuardsIntact());
    }
}

TEST(DecodeATC, PartialBlocksUnknownVariantsAndTheConverter)
{
    // A 5 x 3 image is 2 x 1 blocks; the second block is all colour B (index 3) of the blend block.
    CByteWriter w;
    ColourPart(ColourPart(w, 0x7C00, 0x001F, 0), 0x7C00, 0x001F, 0xFFFFFFFF);
    const Bytes& blocks = w.Data();
    CDecodeTarget target(5, 3);
    ASSERT_TRUE(CBitmapIO::DecodeATC(target.Image(), blocks.data(), 0));
    EXPECT_TRUE(target.GuardsIntact());
    EXPECT_EQ(target.At(3, 2), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(target.At(4, 2), (Pixel{0, 0, 255, 255}));

    CDecodeTarget unknown(4, 4);
    EXPECT_FALSE(CBitmapIO::DecodeATC(unknown.Image(), blocks.data(), 3));
    EXPECT_FALSE(CBitmapIO::DecodeATC(unknown.Image(), nullptr, 0));

    Bytes rgb(5 * 3 * 3, 0);
    ASSERT_TRUE(CPixelConverter::Convert(5, 3, Engine::Graphics::AtcPixelFormat(0), blocks.data(), 0,
                                         CPixelFormat::R8G8B8, rgb.data(), 0, 0, 0));
    EXPECT_EQ(rgb[rgb.size() - 1], 255);
    EXPECT_EQ(rgb[rgb.size() - 3], 0);
}

TEST(TextureKit, EtcRoundTripAndRefusals)
{
    using namespace Platform;
    // A 6 x 5 BGRA image with rows padded to 32 bytes: left half one colour, right half another, in every block.
    const uint32_t width = 6, height = 5, pitch = 32;
    Bytes bgra(pitch * height, 0xCD);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &bgra[y * pitch + x * 4];
            const bool left = x % 4 < 2;
            p[0] = left ? 30 : 200;
            p[1] = left ? 90 : 180;
            p[2] = left ? 160 : 20;
            p[3] = 255;
        }
    CTextureKitTexture source{CTextureKitTexture::kRecordSize, width, height, pitch, TEXTURE_KIT_BGRA8,
                              static_cast<uint32_t>(bgra.size()), bgra.data()};
    CTextureKitTexture etc{CTextureKitTexture::kRecordSize, width, height, 0, TEXTURE_KIT_ETC_RGB, 0, nullptr};
    ASSERT_EQ(TextureKitBufferSize(etc), 2u * 2u * 8u);
    Bytes blocks(TextureKitBufferSize(etc));
    etc.m_DataSize = static_cast<uint32_t>(blocks.size());
    etc.m_pData = blocks.data();
    const CTextureKitOptions options;
    ASSERT_EQ(TextureKitConvert(source, etc, &options), TEXTURE_KIT_OK);

    Bytes decoded(width * height * 4, 0);
    CTextureKitTexture back{CTextureKitTexture::kRecordSize, width, height, 0, TEXTURE_KIT_BGRA8,
                            static_cast<uint32_t>(decoded.size()), decoded.data()};
    ASSERT_EQ(TextureKitConvert(etc, back, nullptr), TEXTURE_KIT_OK);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(decoded[(y * width + x) * 4 + c], bgra[y * pitch + x * 4 + c], 8)
                    << x << "," << y << " channel " << c;

    // Short buffers, a wrong record size and encoding ATC all fail.
    CTextureKitTexture shortEtc = etc;
    shortEtc.m_DataSize = 31;
    EXPECT_EQ(TextureKitConvert(shortEtc, back, nullptr), TEXTURE_KIT_SHORT_BUFFER);
    CTextureKitTexture oddSize = etc;
    oddSize.m_Size = 32;
    EXPECT_NE(TextureKitConvert(oddSize, back, nullptr), TEXTURE_KIT_OK);
    CTextureKitTexture atc = etc;
    atc.m_Format = TEXTURE_KIT_ATC_RGBA_EXPLICIT;
    EXPECT_EQ(TextureKitBufferSize(atc), 2u * 2u * 16u);
    EXPECT_EQ(TextureKitConvert(source, atc, &options), TEXTURE_KIT_UNSUPPORTED);
}

TEST(PixelDataSize, WholeBlocksPerFormat)
{
    struct CCase {
        CPixelFormat format;
        int64_t width, height;
        uint64_t expected;
    };
    const CCase cases[] = {
        {CPixelFormat::DXT1, 1, 1, 8},
        {CPixelFormat::DXT1, 5, 5, 32},
        {CPixelFormat::DXT1, 256, 128, 16384},
        {CPixelFormat::DXT5, 5, 7, 64},
        {Engine::Graphics::AtcPixelFormat(0), 8, 4, 16},
        {Engine::Graphics::AtcPixelFormat(1), 8, 4, 32},
        {Engine::Graphics::EtcPixelFormat(), 6, 6, 32},
        {CPixelFormat::PVR4, 8, 8, 32},
        {CPixelFormat::PVR4, 2, 2, 32},
        {CPixelFormat::PVR2, 32, 8, 64},
        {CPixelFormat::PVR4, 8, 11, 48},  // not valid PVRTC, but its bits still fit
        {CPixelFormat::R8G8B8, 3, 2, 18},
        {CPixelFormat::R5G6B5, 3, 2, 12},
        {CPixelFormat::DXT1, 0, 4, 0},
        {CPixelFormat::YV12, 4, 4, 0},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(PixelDataSize(c.format, c.width, c.height), c.expected)
            << CPixelFormat::GetName(c.format) << " " << c.width << "x" << c.height;
}

}  // namespace
