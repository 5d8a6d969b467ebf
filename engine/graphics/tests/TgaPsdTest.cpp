/*
 * Tests TGA reading and writing and PSD reading on whole files that are built byte by byte in
 * memory. A spec structure holds the header fields with valid defaults, a test changes the few it
 * is about, and a builder turns the spec and the sample data into bytes. The loader decodes those
 * bytes into an image buffer, whose pixels are compared with values worked out by hand. Refused
 * input must leave a buffer without pixels, and the last tests check this by cutting and altering
 * complete files at each position.
 */
#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/ImageMemoryStream.h"
#include "engine/graphics/image/PsdDocument.h"
#include "engine/graphics/tests/ImageTestSupport.h"
#include "tests/support/ByteWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using Engine::Graphics::CBitmapIO;
using Engine::Graphics::CImageBuffer;
using Engine::Graphics::CImageMemoryStream;
using Engine::Graphics::CPixelFormat;
using Engine::Graphics::CTgaHeader;
using ImageTest::At;
using ImageTest::LoadBytes;
using ImageTest::Pixel;
using TestSupport::CByteWriter;

namespace {

// TGA ------------------------------------------------------------------------------------------------------------

struct CTgaSpec {
    // The defaults describe a 1 x 1 uncompressed true-colour image of 24 bits, with no id field
    // and no colour map, stored bottom-up.
    uint8_t idLength = 0;
    uint8_t mapType = 0;
    // 1 is colour-mapped, 2 true colour and 3 grey; adding 8 means run-length encoded, so 10 is
    // RLE true colour.
    uint8_t imageType = 2;
    uint16_t mapLength = 0;
    uint8_t mapBits = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t depth = 24;
    uint8_t descriptor = 0;
};

// Writes the 18 header bytes, with 16-bit fields low byte first. The image type lands at offset 2
// and the pixel depth at offset 16, which the test of damaged files relies on. The zeros are the
// index of the first map entry and the image origin.
CByteWriter TgaHeader(const CTgaSpec& s)
{
    CByteWriter w;
    w.U8(s.idLength).U8(s.mapType).U8(s.imageType).U16(0).U16(s.mapLength).U8(s.mapBits);
    w.U16(0).U16(0).U16(s.width).U16(s.height).U8(s.depth).U8(s.descriptor);
    return w;
}

// Loads through the same function as the PSD tests, so the format is recognised from the bytes.
// The default alpha is for pixels whose stored form carries none.
bool ReadTga(const std::vector<uint8_t>& bytes, CImageBuffer& image, uint8_t defaultAlpha = 255)
{
    return LoadBytes(bytes, image, defaultAlpha);
}

TEST(TgaReadTest, BottomUpFileGivesItsLastRowAsRowZero)
{
    // 1 x 2, 24 bits: the file's first row (blue, green, red = 1, 2, 3) is the image's bottom row.
    CTgaSpec spec;
    spec.height = 2;
    CByteWriter w = TgaHeader(spec);
    w.U8(1).U8(2).U8(3).U8(4).U8(5).U8(6);
    CImageBuffer image;
    // An alpha of 77 can only come from the argument, as the file has no such byte.
    ASSERT_TRUE(ReadTga(w.Data(), image, 77));
    EXPECT_EQ(image.m_Format, CPixelFormat::R8G8B8A8);
    EXPECT_EQ(At(image, 0, 0), (Pixel{6, 5, 4, 77}));
    EXPECT_EQ(At(image, 0, 1), (Pixel{3, 2, 1, 77}));
}

TEST(TgaReadTest, DescriptorBitsFlipColumnsAndRows)
{
    // Grey 2 x 2 pixels 10, 20, 30, 40 in file order; where each lands for every descriptor.
    struct Case {
        uint8_t descriptor;
        uint8_t topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {0x00, 30, 40, 10, 20},  // bottom-up, left to right
        {0x10, 40, 30, 20, 10},  // bottom-up, right to left
        {0x20, 10, 20, 30, 40},  // top-down, left to right
        {0x30, 20, 10, 40, 30},  // top-down, right to left
    };
    for (const Case& c : cases) {
        CTgaSpec spec;
        spec.imageType = 3;
        spec.depth = 8;
        spec.width = spec.height = 2;
        spec.descriptor = c.descriptor;
        CByteWriter w = TgaHeader(spec);
        w.U8(10).U8(20).U8(30).U8(40);
        CImageBuffer image;
        ASSERT_TRUE(ReadTga(w.Data(), image)) << int(c.descriptor);
        EXPECT_EQ(At(image, 0, 0)[0], c.topLeft) << int(c.descriptor);
        EXPECT_EQ(At(image, 1, 0)[0], c.topRight) << int(c.descriptor);
        EXPECT_EQ(At(image, 0, 1)[0], c.bottomLeft) << int(c.descriptor);
        // The whole pixel is checked once here: a grey value is copied to red, green and blue, and
        // alpha takes the default.
        EXPECT_EQ(At(image, 1, 1), (Pixel{c.bottomRight, c.bottomRight, c.bottomRight, 255})) << int(c.descriptor);
    }
}

TEST(TgaReadTest, RunPacketContinuesOnTheNextRow)
{
    // 2 x 2 top-down RLE grey: a run of 3 crosses the first row's end, then one literal.
    CTgaSpec spec;
    spec.imageType = 3 | 8;
    spec.depth = 8;
    spec.width = spec.height = 2;
    spec.descriptor = 0x20;
    CByteWriter w = TgaHeader(spec);
    // The top bit of a packet byte marks a run and the low seven bits hold the count less one. So
    // 0x82 repeats the value 50 three times, and 0x00 announces one literal, 60.
    w.U8(0x82).U8(50).U8(0x00).U8(60);
    CImageBuffer image;
    ASSERT_TRUE(ReadTga(w.Data(), image));
    EXPECT_EQ(At(image, 0, 0)[0], 50);
    EXPECT_EQ(At(image, 1, 0)[0], 50);
    EXPECT_EQ(At(image, 0, 1)[0], 50);
    EXPECT_EQ(At(image, 1, 1)[0], 60);
}

TEST(TgaReadTest, PixelDepthsConvertToRgba)
{
    struct Case {
        const char* name;
        uint8_t imageType;
        uint8_t depth;
        std::vector<uint8_t> pixel;
        Pixel expected;
    };
    // Sixteen-bit pixels are stored low byte first with five bits per channel, red highest, and a
    // channel is shifted left by 3. 0x7FFF has 31 in each channel and gives 248; 0xFC1F has red
    // 31, green 0 and blue 31. Bit 15 is clear in the first and set in the second, yet both take
    // the default alpha of 9.
    const Case cases[] = {
        {"16-bit ignores bit 15", 2, 16, {0xFF, 0x7F}, {248, 248, 248, 9}},
        {"16-bit channels", 2, 16, {0x1F, 0x80 | 0x7C}, {248, 0, 248, 9}},
        {"24-bit", 2, 24, {1, 2, 3}, {3, 2, 1, 9}},
        {"32-bit keeps alpha", 2, 32, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {"8-bit grey", 3, 8, {200}, {200, 200, 200, 9}},
    };
    for (const Case& c : cases) {
        CTgaSpec spec;
        spec.imageType = c.imageType;
        spec.depth = c.depth;
        CByteWriter w = TgaHeader(spec);
        w.Bytes(c.pixel.data(), c.pixel.size());
        CImageBuffer image;
        ASSERT_TRUE(ReadTga(w.Data(), image, 9)) << c.name;
        EXPECT_EQ(At(image, 0, 0), c.expected) << c.name;
    }
}

TEST(TgaReadTest, ColourMapsKeep256EntriesAndSkipTheRest)
{
    // 300 entries of 24 bits: entry i is (blue, green, red) = (i, 1, 2) for i < 256. Pixels use 0, 255 and an
    // index past a short map elsewhere; the id field comes first.
    CTgaSpec spec;
    spec.idLength = 3;
    spec.mapType = 1;
    spec.imageType = 1;
    spec.mapLength = 300;
    spec.mapBits = 24;
    spec.width = 2;
    spec.depth = 8;
    CByteWriter w = TgaHeader(spec);
    w.Bytes("abc");
    // Entries 256 to 299 take 132 bytes that must be passed over although they are not kept. If
    // reading stopped after entry 255, the two pixels would be taken from entry 256 as 0 and 1,
    // and the second would show blue 1 instead of 255.
    for (int i = 0; i < 300; ++i)
        w.U8(static_cast<uint8_t>(i)).U8(1).U8(2);
    w.U8(0).U8(255);
    CImageBuffer image;
    ASSERT_TRUE(ReadTga(w.Data(), image, 9));
    EXPECT_EQ(At(image, 0, 0), (Pixel{2, 1, 0, 9}));
    EXPECT_EQ(At(image, 1, 0), (Pixel{2, 1, 255, 9}));

    // A 2-entry map of 16-bit entries: index 5 is past it and gives 0.
    CTgaSpec small;
    small.mapType = 1;
    small.imageType = 1;
    small.mapLength = 2;
    small.mapBits = 16;
    small.width = 2;
    small.depth = 8;
    // The image from the first half is loaded into again, so a load also has to replace earlier
    // contents.
    CByteWriter s = TgaHeader(small);
    s.U16(0x7FFF).U16(0);
    s.U8(0).U8(5);
    ASSERT_TRUE(ReadTga(s.Data(), image, 9));
    EXPECT_EQ(At(image, 0, 0), (Pixel{248, 248, 248, 9}));
    // An index past the map gives alpha 0 as well, not the default of 9.
    EXPECT_EQ(At(image, 1, 0), (Pixel{0, 0, 0, 0}));
}

TEST(TgaReadTest, ColourMapInATrueColourFileIsSkipped)
{
    CTgaSpec spec;
    spec.mapType = 1;
    spec.mapLength = 2;
    spec.mapBits = 32;
    CByteWriter w = TgaHeader(spec);
    // Two entries of 32 bits make 8 bytes. The filler differs from the pixel bytes, so a reader
    // that did not skip the map would return 0xEE in the colours.
    w.Fill(0xEE, 8);
    w.U8(1).U8(2).U8(3);
    CImageBuffer image;
    ASSERT_TRUE(ReadTga(w.Data(), image));
    EXPECT_EQ(At(image, 0, 0), (Pixel{3, 2, 1, 255}));
}

TEST(TgaReadTest, ShortOrOversizedFilesFailWithTheImageCleared)
{
    struct Case {
        const char* name;
        CTgaSpec spec;
        size_t dataBytes;
    };
    CTgaSpec truncated;
    truncated.width = truncated.height = 4;
    CTgaSpec giant;
    // At 3 bytes a pixel this is 2,700,000,000 bytes, more than a signed 32-bit integer holds, so
    // the size check must not overflow.
    giant.width = giant.height = 30000;
    CTgaSpec giantRle = giant;
    // Even if the 100 bytes were all run packets, 4 bytes for at most 128 pixels each, they would
    // give 3200 of the 900,000,000 pixels.
    giantRle.imageType = 10;
    CTgaSpec badMap;
    badMap.mapType = 1;
    badMap.imageType = 1;
    badMap.mapLength = 1;
    // The four data bytes would cover a one-byte map entry and the single pixel, so it is the
    // entry size that gets this file refused.
    badMap.mapBits = 8;
    badMap.depth = 8;
    // The raw case needs 4 * 4 * 3 = 48 bytes and gets 47, the nearest miss there is.
    const Case cases[] = {
        {"truncated raw", truncated, 4 * 4 * 3 - 1},
        {"30000 x 30000 over 100 bytes", giant, 100},
        {"30000 x 30000 RLE over 100 bytes", giantRle, 100},
        {"map entry size 8", badMap, 4},
    };
    for (const Case& c : cases) {
        CByteWriter w = TgaHeader(c.spec);
        w.Fill(0x01, c.dataBytes);
        CImageBuffer image;
        // The image starts with a pixel of its own, so the checks below prove that a failed read
        // clears it.
        ImageTest::Fill(image, 1, 1, [](int32_t, int32_t) { return Pixel{1, 2, 3, 4}; });
        CImageMemoryStream stream(w.Data().data(), w.Size());
        CTgaHeader header;
        // The header test accepts these files and fills in the header that ReadTGA takes; the
        // refusal has to come from reading the data.
        ASSERT_TRUE(CBitmapIO::IsTGA(stream, header)) << c.name;
        EXPECT_FALSE(CBitmapIO::ReadTGA(image, stream, header, 255)) << c.name;
        EXPECT_EQ(image.m_pPixels, nullptr) << c.name;
        EXPECT_EQ(image.m_Width, 0) << c.name;
        EXPECT_EQ(image.m_Height, 0) << c.name;
    }

    // An RLE file that ends inside its packets.
    CTgaSpec rle;
    rle.imageType = 10;
    rle.width = 4;
    CByteWriter w = TgaHeader(rle);
    // The row needs four pixels. 0x81 gives a run of two, then 0x01 promises two literals, which
    // take 6 bytes, but only 2 follow.
    w.U8(0x81).U8(1).U8(2).U8(3).U8(0x01).U8(1).U8(2);
    CImageBuffer image;
    EXPECT_FALSE(ReadTga(w.Data(), image));
    EXPECT_EQ(image.m_pPixels, nullptr);
}

TEST(TgaWriteTest, WritesTheFixedHeaderAndBottomRowFirst)
{
    CImageBuffer image;
    // Red and alpha depend on the position, so each pixel is different and a swapped row or column
    // would show. Pixel (1, 1) has red 11 and alpha 111.
    ImageTest::Fill(image, 2, 2, [](int32_t x, int32_t y) {
        return Pixel{static_cast<uint8_t>(10 * x + y), 2, 3, static_cast<uint8_t>(100 + 10 * y + x)};
    });
    CImageMemoryStream stream;
    ASSERT_TRUE(CBitmapIO::WriteTGA(image, stream));
    const std::vector<uint8_t> expected = {
        0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0,
        3, 2, 1, 110, 3, 2, 11, 111,  // bottom row (y = 1): blue, green, red, alpha
        3, 2, 0, 100, 3, 2, 10, 101,  // top row
    };
    // Must stop the test on a mismatch, because the next line reads expected.size() bytes from the
    // stream.
    ASSERT_EQ(static_cast<size_t>(stream.GetSize()), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(stream.GetData(), stream.GetData() + expected.size()), expected);

    const std::vector<uint8_t> encoded =
        ImageTest::Encoded([&](size_t& size) { return CBitmapIO::EncodeTGA(image, size); });
    EXPECT_EQ(encoded, expected);

    // With 32 bits a pixel the alpha is stored too, so the image read back must equal the original
    // in full.
    CImageBuffer back;
    ASSERT_TRUE(ReadTga(encoded, back));
    EXPECT_EQ(ImageTest::AllPixels(back), ImageTest::AllPixels(image));
}

TEST(TgaWriteTest, RefusesAnImageWithoutPixels)
{
    CImageBuffer empty;
    CImageMemoryStream stream;
    EXPECT_FALSE(CBitmapIO::WriteTGA(empty, stream));
    // Starts at a value other than zero, so the reset to 0 on failure can be seen.
    size_t size = 7;
    EXPECT_EQ(CBitmapIO::EncodeTGA(empty, size), nullptr);
    EXPECT_EQ(size, 0u);
}

// PSD ------------------------------------------------------------------------------------------------------------

enum { Raw = 0, Rle = 1, Zip = 2, ZipPredicted = 3 };

// Header fields in file order, with height before width. The defaults give one RGB pixel of 8 bits
// per sample; mode 3 is RGB and mode 4 is CMYK.
struct CPsdSpec {
    uint16_t version = 1;
    uint16_t channels = 3;
    uint32_t height = 1;
    uint32_t width = 1;
    uint16_t depth = 8;
    uint16_t mode = 3;
};

// Writes everything up to the compression method, high byte first. The fixed part takes 26 bytes,
// with the version at 4 and the depth at 22. The three section lengths and the 3 filler bytes take
// 15 more, so the compression method starts at offset 41.
CByteWriter PsdHeader(const CPsdSpec& s)
{
    CByteWriter w;
    w.Tag("8BPS").U16BE(s.version).Fill(0, 6).U16BE(s.channels).U32BE(s.height).U32BE(s.width);
    w.U16BE(s.depth).U16BE(s.mode);
    // Colour-mode data, image resources (with a few bytes to skip), layers.
    w.U32BE(0).U32BE(3).Bytes("xyz").U32BE(0);
    return w;
}

// Literal PackBits packets of up to 128 bytes.
std::vector<uint8_t> PackLiteral(const uint8_t* p, size_t n)
{
    // A literal packet is a byte holding the count less one, followed by the data. So 300 bytes
    // become packets of 128, 128 and 44 with count bytes 127, 127 and 43, 303 bytes in all.
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; i += 128) {
        const size_t k = std::min<size_t>(128, n - i);
        out.push_back(static_cast<uint8_t>(k - 1));
        out.insert(out.end(), p + i, p + i + k);
    }
    return out;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data)
{
    // The bound is the largest size the output can have; compress replaces it with the real size,
    // to which the buffer is then cut.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress(out.data(), &size, data.data(), static_cast<uLong>(data.size())), Z_OK);
    out.resize(size);
    return out;
}

// A whole PSD whose planes (big-endian samples, one per channel) are stored with the given compression.
std::vector<uint8_t> BuildPsd(const CPsdSpec& s, int compression, const std::vector<std::vector<uint8_t>>& planes)
{
    CByteWriter w = PsdHeader(s);
    w.U16BE(static_cast<uint16_t>(compression));
    // Used for the RLE and predicted forms, where the depth has to be a multiple of 8. The raw
    // form copies the planes as they are, so a test may pass planes that do not match the header.
    const size_t rowBytes = static_cast<size_t>(s.width) * s.depth / 8;
    if (compression == Raw) {
        for (const auto& plane : planes)
            w.Bytes(plane.data(), plane.size());
    } else if (compression == Rle) {
        // The file holds the packed sizes of the rows of all channels first and the row data after
        // them, so the rows are packed and kept before either part is written.
        std::vector<std::vector<uint8_t>> rows;
        for (const auto& plane : planes)
            for (uint32_t y = 0; y < s.height; ++y)
                rows.push_back(PackLiteral(plane.data() + y * rowBytes, rowBytes));
        for (const auto& row : rows)
            w.U16BE(static_cast<uint16_t>(row.size()));
        for (const auto& row : rows)
            w.Bytes(row.data(), row.size());
    } else {
        // Taken by value, because the prediction works in place and the caller uses the same
        // planes for the other compressions.
        for (auto plane : planes) {
            if (compression == ZipPredicted) {
                for (uint32_t y = 0; y < s.height; ++y) {
                    uint8_t* row = plane.data() + y * rowBytes;
                    if (s.depth == 16) {
                        // Runs from right to left so that the left neighbour still has its
                        // original value. For 0x1234, 0x5678 the second becomes 0x4444.
                        // Differences wrap at 16 bits. The width must be at least 1, or the start
                        // value would wrap around.
                        for (size_t x = s.width - 1; x > 0; --x) {
                            const uint16_t v = static_cast<uint16_t>((row[2 * x] << 8 | row[2 * x + 1]) -
                                                                     (row[2 * x - 2] << 8 | row[2 * x - 1]));
                            row[2 * x] = static_cast<uint8_t>(v >> 8);
                            row[2 * x + 1] = static_cast<uint8_t>(v);
                        }
                    } else {
                        if (s.depth == 32) {
                            // All first bytes of the row's values, then all second bytes, and so on.
                            std::vector<uint8_t> grouped(rowBytes);
                            for (size_t x = 0; x < s.width; ++x)
                                for (size_t b = 0; b < 4; ++b)
                                    grouped[b * s.width + x] = row[x * 4 + b];
                            std::copy(grouped.begin(), grouped.end(), row);
                        }
                        // Bytes are differenced over the whole row, across the borders of the four
                        // groups too. An 8-bit row 1, 2, 3 becomes 1, 1, 1. A negative difference
                        // wraps, so 0x3E after 0x3F is stored as 0xFF.
                        for (size_t i = rowBytes - 1; i > 0; --i)
                            row[i] = static_cast<uint8_t>(row[i] - row[i - 1]);
                    }
                }
            }
            // Each plane is a zlib stream of its own, written straight after the one before with
            // no length between them.
            const std::vector<uint8_t> packed = Deflate(plane);
            w.Bytes(packed.data(), packed.size());
        }
    }
    return w.Data();
}

TEST(PsdReadTest, UnpackBitsStopsAtTheRowAndTheData)
{
    struct Case {
        std::vector<uint8_t> packed;
        size_t rowBytes;
        std::vector<uint8_t> expected;
    };
    // A control byte n below 128 means n + 1 literal bytes, and one above 128 means a run of 257 -
    // n. So 0xFE gives 3 copies, 0xFF gives 2 and 0x81 gives 128.
    const Case cases[] = {
        {{0xFE, 0xAA}, 3, {0xAA, 0xAA, 0xAA}},
        {{0x02, 0x01, 0x02, 0x03}, 3, {0x01, 0x02, 0x03}},
        {{0x80, 0x00, 0x07}, 1, {0x07}},                 // 128 is skipped
        {{0x81, 0x05}, 4, {0x05, 0x05, 0x05, 0x05}},     // a run of 128 stops at the row's end
        {{0x05, 0x01, 0x02}, 4, {0x01, 0x02, 0, 0}},     // literal cut off by the data's end
        {{0xFF}, 2, {0, 0}},                             // a run without its byte
    };
    for (const Case& c : cases) {
        // Starts as zeros, so the zeros expected in the last two cases are bytes that UnpackBits
        // left alone.
        std::vector<uint8_t> row(c.rowBytes, 0);
        CBitmapIO::UnpackBits(c.packed.data(), c.packed.size(), row.data(), row.size());
        EXPECT_EQ(row, c.expected);
    }
}

TEST(PsdReadTest, RefusesBadHeadersAndShortData)
{
    struct Case {
        const char* name;
        CPsdSpec spec;
    };
    CPsdSpec v2;
    v2.version = 2;
    CPsdSpec many;
    many.channels = 25;
    CPsdSpec depth1;
    depth1.depth = 1;
    CPsdSpec wide;
    wide.width = 0x7FFFFFFF;
    CPsdSpec grey;
    grey.mode = 1;
    grey.channels = 1;
    const Case cases[] = {{"version 2", v2}, {"25 channels", many}, {"depth 1", depth1},
                          {"width 0x7FFFFFFF", wide}, {"grey mode", grey}};
    for (const Case& c : cases) {
        // One byte per plane is all that a 1 x 1 image needs, so every case but the wide one has
        // enough data and can be refused only for its header.
        const std::vector<uint8_t> file =
            BuildPsd(c.spec, Raw, std::vector<std::vector<uint8_t>>(c.spec.channels, std::vector<uint8_t>(1, 9)));
        CImageBuffer image;
        EXPECT_FALSE(LoadBytes(file, image)) << c.name;
        EXPECT_EQ(image.m_pPixels, nullptr) << c.name;
    }

    // An RLE row count beyond the data, a raw plane cut short and a section longer than the file.
    CPsdSpec spec;
    CByteWriter rle = PsdHeader(spec);
    // Three rows claim 2, 2 and 200 bytes. The first two are complete, and only 2 bytes are left
    // for the third.
    rle.U16BE(Rle).U16BE(2).U16BE(2).U16BE(200).U8(0).U8(1).U8(0).U8(2).U8(0).U8(3);
    CByteWriter raw = PsdHeader(spec);
    raw.U16BE(Raw).U8(1).U8(2);
    CByteWriter section;
    section.Tag("8BPS").U16BE(1).Fill(0, 6).U16BE(3).U32BE(1).U32BE(1).U16BE(8).U16BE(3).U32BE(1000);
    // The last file declares 1000 bytes of colour-mode data and ends right there.
    for (const CByteWriter* w : {&rle, &raw, &section}) {
        CImageBuffer image;
        EXPECT_FALSE(LoadBytes(w->Data(), image));
    }
}

TEST(PsdReadTest, DecodesEveryCompression)
{
    // A 3 x 2 RGB image at 8 bits: red counts up, green counts down, blue is 0x40.
    CPsdSpec spec;
    spec.width = 3;
    spec.height = 2;
    const std::vector<std::vector<uint8_t>> planes = {
        {1, 2, 3, 4, 5, 6}, {60, 50, 40, 30, 20, 10}, {0x40, 0x40, 0x40, 0x40, 0x40, 0x40}};
    // The same planes must give the same pixels however they are stored. Pixel (2, 1) is sample 1
    // * 3 + 2 = 5 of each plane, so red is 6 and green is 10; with three channels alpha is 255.
    for (int compression : {Raw, Rle, Zip, ZipPredicted}) {
        CImageBuffer image;
        ASSERT_TRUE(LoadBytes(BuildPsd(spec, compression, planes), image)) << compression;
        EXPECT_EQ(image.m_Width, 3);
        EXPECT_EQ(image.m_Height, 2);
        EXPECT_EQ(At(image, 0, 0), (Pixel{1, 60, 0x40, 255})) << compression;
        EXPECT_EQ(At(image, 2, 1), (Pixel{6, 10, 0x40, 255})) << compression;
    }
}

TEST(PsdReadTest, SixteenBitSamplesKeepTheirHighByte)
{
    CPsdSpec spec;
    spec.width = 2;
    spec.depth = 16;
    spec.channels = 4;
    const std::vector<std::vector<uint8_t>> planes = {
        {0x12, 0x34, 0x56, 0x78}, {0x00, 0xFF, 0x10, 0x01}, {0xAB, 0xCD, 0xFF, 0xFF}, {0x80, 0x00, 0x7F, 0xFF}};
    for (int compression : {Raw, Rle, Zip, ZipPredicted}) {
        CImageBuffer image;
        ASSERT_TRUE(LoadBytes(BuildPsd(spec, compression, planes), image)) << compression;
        // Samples are cut, not rounded: green 0x00FF gives 0x00, and alpha 0x7FFF of the next
        // pixel gives 0x7F.
        EXPECT_EQ(At(image, 0, 0), (Pixel{0x12, 0x00, 0xAB, 0x80})) << compression;
        EXPECT_EQ(At(image, 1, 0), (Pixel{0x56, 0x10, 0xFF, 0x7F})) << compression;
    }
}

TEST(PsdReadTest, ComposesCmykAlphaAndFloatSamples)
{
    struct Case {
        const char* name;
        CPsdSpec spec;
        std::vector<std::vector<uint8_t>> planes;
        Pixel expected;
    };
    CPsdSpec cmyk;
    cmyk.mode = 4;
    cmyk.channels = 4;
    CPsdSpec cmykAlpha = cmyk;
    cmykAlpha.channels = 5;
    CPsdSpec rgbAlpha;
    rgbAlpha.channels = 4;
    CPsdSpec extra;
    extra.channels = 5;
    CPsdSpec floats;
    floats.depth = 32;
    // CMYK samples are stored inverted, 255 meaning no ink, and the results match colour * black /
    // 256 rounded down: 255 * 255 / 256 is 254, 128 * 128 / 256 is 64 and 255 * 128 / 256 is 127.
    // Transparency is the channel right after the colours, the fifth for CMYK and the fourth for
    // RGB.
    const Case cases[] = {
        {"CMYK without ink", cmyk, {{255}, {255}, {255}, {255}}, {254, 254, 254, 255}},
        {"CMYK with transparency", cmykAlpha, {{128}, {255}, {0}, {128}, {7}}, {64, 127, 0, 7}},
        {"RGB with transparency", rgbAlpha, {{1}, {2}, {3}, {99}}, {1, 2, 3, 99}},
        {"extra channel ignored", extra, {{1}, {2}, {3}, {99}, {55}}, {1, 2, 3, 99}},
        // 1.0f, 0.5f, 0.0f big-endian.
        {"32-bit floats", floats, {{0x3F, 0x80, 0, 0}, {0x3F, 0, 0, 0}, {0, 0, 0, 0}}, {255, 127, 0, 255}},
    };
    for (const Case& c : cases) {
        CImageBuffer image;
        ASSERT_TRUE(LoadBytes(BuildPsd(c.spec, Raw, c.planes), image)) << c.name;
        EXPECT_EQ(At(image, 0, 0), c.expected) << c.name;
    }
}

TEST(PsdReadTest, FloatSamplesSurviveEveryCompression)
{
    // 3 x 1 RGB at 32 bits: red 1.0, 0.5, 0.25; green 0.0; blue 2.0 (whose low byte is kept: 511 -> 255).
    CPsdSpec spec;
    spec.width = 3;
    spec.depth = 32;
    const std::vector<std::vector<uint8_t>> planes = {
        {0x3F, 0x80, 0, 0, 0x3F, 0, 0, 0, 0x3E, 0x80, 0, 0},
        std::vector<uint8_t>(12, 0),
        {0x40, 0, 0, 0, 0x40, 0, 0, 0, 0x40, 0, 0, 0}};
    for (int compression : {Raw, Rle, Zip, ZipPredicted}) {
        CImageBuffer image;
        ASSERT_TRUE(LoadBytes(BuildPsd(spec, compression, planes), image)) << compression;
        // The red values 255, 127 and 63 are rounded down. A plain factor of 255 would turn blue
        // 2.0 into 510, whose low byte is 254, so the scale has to be slightly larger to reach
        // 511.
        EXPECT_EQ(At(image, 0, 0), (Pixel{255, 0, 255, 255})) << compression;
        EXPECT_EQ(At(image, 1, 0), (Pixel{127, 0, 255, 255})) << compression;
        EXPECT_EQ(At(image, 2, 0), (Pixel{63, 0, 255, 255})) << compression;
    }
}

TEST(PsdReadTest, ZipDataThatCannotFillAPlaneFails)
{
    // A 64 x 64 plane from three bytes of input, and a deflate stream that ends early.
    CPsdSpec spec;
    spec.width = spec.height = 64;
    CByteWriter tiny = PsdHeader(spec);
    // A plane needs 4096 bytes, but the input has only the two-byte zlib header and one byte of
    // compressed data.
    tiny.U16BE(Zip).U8(0x78).U8(0x9C).U8(0x03);
    CPsdSpec small;
    small.width = 4;
    CByteWriter shortStream = PsdHeader(small);
    // The stream is complete but unpacks to 2 bytes, while a plane of this image needs 4.
    const std::vector<uint8_t> packed = Deflate({1, 2});
    shortStream.U16BE(Zip).Bytes(packed.data(), packed.size());
    for (const CByteWriter* w : {&tiny, &shortStream}) {
        CImageBuffer image;
        EXPECT_FALSE(LoadBytes(w->Data(), image));
        EXPECT_EQ(image.m_pPixels, nullptr);
    }
}

// Damaged copies of a whole file: every truncation fails, and so does an inverted byte of a field that no valid file
// can hold (the offsets in fatalBytes); any other inverted byte may load or fail, but a failure leaves no pixels and
// a load gives a whole image. The address sanitizer build runs the same cases for reads out of bounds. Only a cut
// in the last uncheckedTail bytes may load: the ZIP reader stops once the planes are full, without the stream's end
// and checksum.
void ExpectDamagedVariantsRefused(const std::vector<uint8_t>& file, const std::set<size_t>& fatalBytes,
                                  size_t uncheckedTail = 0)
{
    // Starts at 0, so an empty file is among the cuts.
    for (size_t n = 0; n < file.size(); ++n) {
        CImageBuffer image;
        const bool bLoaded =
            LoadBytes(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)), image);
        // Written as a sum because the sizes are unsigned: subtracting the tail from a shorter
        // file would wrap to a huge number.
        if (n + uncheckedTail < file.size()) {
            EXPECT_FALSE(bLoaded) << "cut at " << n;
            EXPECT_EQ(image.m_pPixels, nullptr) << "cut at " << n;
        } else if (bLoaded) {
            EXPECT_NE(image.m_pPixels, nullptr) << "cut at " << n;
        }
    }
    for (size_t i = 0; i < file.size(); ++i) {
        std::vector<uint8_t> damaged = file;
        // The copy is not restored between the two changes, so the second differs from the
        // original by 0xFF ^ 0x81 = 0x7E. A byte of 3 becomes 0xFC and then 0x7D.
        for (const uint8_t flip : {0xFF, 0x81}) {
            damaged[i] ^= flip;  // inverted, then a small change of a size field too
            CImageBuffer image;
            const bool bLoaded = LoadBytes(damaged, image);
            if (fatalBytes.count(i) != 0) {
                EXPECT_FALSE(bLoaded) << "byte " << i << " changed to " << int{damaged[i]};
            }
            if (bLoaded) {
                EXPECT_NE(image.m_pPixels, nullptr) << "byte " << i;
                EXPECT_GT(image.m_Width, 0) << "byte " << i;
                EXPECT_GT(image.m_Height, 0) << "byte " << i;
            } else {
                EXPECT_EQ(image.m_pPixels, nullptr) << "byte " << i;
            }
        }
    }
}

TEST(PsdReadTest, DamagedFilesAreRefused)
{
    CPsdSpec spec;
    spec.width = 5;
    spec.height = 3;
    spec.channels = 4;
    spec.depth = 16;
    // A plane takes 5 * 3 samples of 2 bytes, which is 30 bytes.
    const std::vector<std::vector<uint8_t>> planes(4, std::vector<uint8_t>(30, 0x37));
    // The signature, the version, the sample depth and the compression method.
    const std::set<size_t> fatal = {0, 1, 2, 3, 4, 5, 22, 23, 41, 42};
    for (int compression : {Raw, Rle, Zip, ZipPredicted}) {
        SCOPED_TRACE(compression);
        const bool bZip = compression == Zip || compression == ZipPredicted;
        // The last 5 bytes of a zlib stream are the end of the compressed data and the 4-byte
        // checksum. Raw and RLE files have no such tail, so a cut anywhere must fail.
        ExpectDamagedVariantsRefused(BuildPsd(spec, compression, planes), fatal, bZip ? 5 : 0);
    }

    // An RLE TGA of 8 x 2 with a run and a literal packet; the image type and the pixel depth are fatal.
    CTgaSpec tga;
    tga.imageType = 10;
    tga.width = 8;
    tga.height = 2;
    CByteWriter w = TgaHeader(tga);
    // 0x89 is a run of 10 pixels, which crosses into the second row, and 0x05 announces 6 literals
    // of 3 bytes, 18 in all. Together they fill the 16 pixels exactly, so a shorter file cannot
    // load.
    w.U8(0x89).U8(1).U8(2).U8(3).U8(0x05).Fill(9, 18);
    ExpectDamagedVariantsRefused(w.Data(), {2, 16});
}

TEST(PsdReadTest, ComposeOfAnEmptyRectangleSucceedsWithoutPixels)
{
    Engine::Graphics::CPSDDocument document;
    EXPECT_TRUE(CBitmapIO::ComposePSD(document));
    EXPECT_EQ(document.m_pComposite, nullptr);
    // The rectangle is now 1 x 1 and has an area to fill, so the missing channels become an error.
    document.m_Right = document.m_Bottom = 1;
    EXPECT_FALSE(CBitmapIO::ComposePSD(document));  // no channels
}

}  // namespace
