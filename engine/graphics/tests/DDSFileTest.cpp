/*
 * Tests how containers with a DDS header and DXT, ATC, ETC or plain pixels are read, decoded and
 * written through CBitmapIO. A CDdsSpec describes a header, DdsFile turns it and some data into
 * file bytes, and ReadBytes feeds those to a reader; the other way, Written collects a writer's
 * output so that WordAt can check fields by offset. Reads come in three modes: blocks kept as
 * stored, pixels decoded, or data deferred with its stream position reported. The last tests enter
 * through the general Load calls, which get only the bytes and must find the reader themselves.
 */
#include "engine/core/MemFile.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/CompressedDecoders.h"
#include "engine/graphics/image/DDSFile.h"
#include "engine/graphics/image/FIMGFile.h"
#include "engine/graphics/image/ImageMemoryStream.h"
#include "engine/graphics/tests/ImageTestSupport.h"
#include "tests/support/ByteWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using Engine::Graphics::CBitmapIO;
using Engine::Graphics::CImageBuffer;
using Engine::Graphics::CImageMemoryStream;
using Engine::Graphics::CImageStream;
using Engine::Graphics::CPixelFormat;
using ImageTest::At;
using ImageTest::Pixel;
using TestSupport::CByteWriter;

namespace {

using Bytes = std::vector<uint8_t>;

// The defaults form a valid 4 x 4 DXT1 header that needs one 8-byte block of data. Each test
// changes just the fields it is about, so a refusal can be traced to that change.
struct CDdsSpec {
    uint32_t headerSize = 124;
    uint32_t flags = 0x000A1007;
    uint32_t height = 4;
    uint32_t width = 4;
    uint32_t linearSize = 0;
    uint32_t depth = 0;
    uint32_t pixelFormatSize = 32;
    // 4 marks the FourCC as valid. With 0 or 1 the reader goes by bitCount and masks instead, even
    // though fourCC still holds "DXT1".
    uint32_t pixelFormatFlags = 4;
    std::string fourCC = "DXT1";
    uint32_t bitCount = 0;
    // In the order red, green, blue, alpha.
    uint32_t masks[4] = {};
    uint32_t caps = 0x1000;
    uint32_t caps2 = 0;
};

// Lays the fields out in file order, 128 bytes in all: 4 for the tag and 124 for the header. The
// data follows unchecked, so a test can pass too little of it on purpose.
Bytes DdsFile(const CDdsSpec& s, const Bytes& data)
{
    CByteWriter w;
    w.Tag("DDS ").U32(s.headerSize).U32(s.flags).U32(s.height).U32(s.width).U32(s.linearSize).U32(s.depth).U32(1);
    // Covers offsets 32 to 75, which puts the pixel-format part at 76 and its FourCC at 84, the
    // offsets the writer tests look at.
    w.Fill(0, 44);
    w.U32(s.pixelFormatSize).U32(s.pixelFormatFlags).Tag(s.fourCC).U32(s.bitCount);
    for (uint32_t mask : s.masks)
        w.U32(mask);
    w.U32(s.caps).U32(s.caps2).U32(0).U32(0).U32(0);
    w.Bytes(data.data(), data.size());
    return w.Data();
}

// Data of n bytes that differs from byte to byte.
Bytes Pattern(size_t n)
{
    Bytes bytes(n);
    // 7 is odd, so the values repeat only after 256 bytes; a block that is dropped, moved or read
    // from a wrong offset nearby shows up in a comparison.
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

using Reader = std::function<bool(CImageBuffer&, CImageStream&, bool, int32_t*)>;
// One function type for the three readers lets ReadBytes and the test tables take any of them. A
// std::function carries no default arguments, so callers pass all four.
const Reader kReadDDS = CBitmapIO::ReadDDS;
const Reader kReadATC = CBitmapIO::ReadATC;
const Reader kReadETC = CBitmapIO::ReadETC;

// Runs a reader over a file held in memory. With pDataPosition null the pixels are loaded at once.
// Callers often pass a temporary file, so the image must hold its own copy of the data for the
// checks made after this returns.
bool ReadBytes(const Reader& reader, const Bytes& file, CImageBuffer& image, bool decode,
               int32_t* pDataPosition = nullptr)
{
    CImageMemoryStream stream(file.data(), file.size());
    return reader(image, stream, decode, pDataPosition);
}

// The caller must know that the image holds at least count bytes; nothing here checks it, and
// m_pPixels must not be null.
Bytes PixelBytes(const CImageBuffer& image, size_t count)
{
    return Bytes(image.m_pPixels, image.m_pPixels + count);
}

// Runs a writer on an empty stream and returns what arrived there. A refused write is expected to
// give an empty result as well as false, which pResult passes on when it is wanted.
Bytes Written(const std::function<bool(CImageStream&)>& writer, bool* pResult = nullptr)
{
    CImageMemoryStream stream;
    const bool result = writer(stream);
    if (pResult != nullptr)
        *pResult = result;
    return Bytes(stream.GetData(), stream.GetData() + stream.GetSize());
}

// Reads a little-endian word; offset + 3 must lie inside the bytes, so tests check the file size
// first where it could be short.
uint32_t WordAt(const Bytes& bytes, size_t offset)
{
    // The casts come before the shifts because a byte would otherwise be promoted to int, and a
    // top byte of 0x80 or more shifted by 24 does not fit there.
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// With decode off, the blocks must come through byte for byte while the image keeps the header's
// size, even where that size is no multiple of 4.
TEST(DDSRead, KeepsWholeBlocksInTheContainersFormat)
{
    struct CCase {
        const char* fourCC;
        uint32_t width, height;
        size_t bytes;
        CPixelFormat format;
    };
    // Sizes round up to whole 4 x 4 blocks, of 8 bytes for DXT1 and 16 for the others. So 5 x 5
    // DXT1 is 2 x 2 blocks or 32 bytes, 5 x 7 DXT5 is 2 x 2 x 16 = 64, and a single pixel still
    // takes 8.
    const CCase cases[] = {
        {"DXT1", 256, 128, 16384, CPixelFormat::DXT1},
        {"DXT1", 1, 1, 8, CPixelFormat::DXT1},
        {"DXT1", 5, 5, 32, CPixelFormat::DXT1},
        {"DXT2", 4, 4, 16, CPixelFormat::DXT2},
        {"DXT3", 8, 4, 32, CPixelFormat::DXT3},
        {"DXT5", 5, 7, 64, CPixelFormat::DXT5},
    };
    for (const CCase& c : cases) {
        CDdsSpec spec;
        spec.fourCC = c.fourCC;
        spec.width = c.width;
        spec.height = c.height;
        const Bytes data = Pattern(c.bytes);
        CImageBuffer image;
        ASSERT_TRUE(ReadBytes(kReadDDS, DdsFile(spec, data), image, false)) << c.fourCC << " " << c.width;
        EXPECT_EQ(image.m_Width, static_cast<int32_t>(c.width));
        EXPECT_EQ(image.m_Height, static_cast<int32_t>(c.height));
        EXPECT_EQ(image.m_Format, c.format);
        EXPECT_EQ(PixelBytes(image, c.bytes), data);
    }

    // ATC and ETC keep theirs the same way: "ATCA" is 8 bits per pixel.
    CDdsSpec atc;
    atc.fourCC = "ATCA";
    // 8 x 4 is two blocks of 16 bytes, hence the 32 bytes of data.
    atc.width = 8;
    CImageBuffer image;
    ASSERT_TRUE(ReadBytes(kReadATC, DdsFile(atc, Pattern(32)), image, false));
    EXPECT_EQ(image.m_Format, Engine::Graphics::AtcPixelFormat(1));
    EXPECT_EQ(image.m_Format.m_Kind, CPixelFormat::KIND_ATC);
    EXPECT_EQ(image.m_Format.m_BitsPerPixel, 8);
    EXPECT_EQ(PixelBytes(image, 32), Pattern(32));
    CDdsSpec etc;
    etc.fourCC = "ETC ";
    // Width 6 rounds up to two blocks of 8 bytes. The image still holds the ATC result here, so
    // this also covers reading into a buffer already in use.
    etc.width = 6;
    ASSERT_TRUE(ReadBytes(kReadETC, DdsFile(etc, Pattern(16)), image, false));
    EXPECT_EQ(image.m_Format, Engine::Graphics::EtcPixelFormat());
    EXPECT_EQ(PixelBytes(image, 16), Pattern(16));
}

// A caller that passes a position gets size and format but no pixels, and can fetch the data later
// from the place reported.
TEST(DDSRead, DefersTheDataWhenItsPositionIsWanted)
{
    for (const auto& [reader, fourCC] : {std::pair{kReadDDS, "DXT5"}, std::pair{kReadATC, "ATCI"},
                                         std::pair{kReadETC, "ETC "}}) {
        CDdsSpec spec;
        spec.fourCC = fourCC;
        spec.width = 8;
        // The file starts 10 bytes into the stream.
        CByteWriter w;
        w.Fill(0xEE, 10);
        const Bytes file = DdsFile(spec, Pattern(32));
        w.Bytes(file.data(), file.size());
        CImageMemoryStream stream(w.Data().data(), w.Size());
        stream.Seek(10, CImageStream::SeekBegin);
        CImageBuffer image;
        int32_t position = -1;
        ASSERT_TRUE(reader(image, stream, false, &position)) << fourCC;
        // Counted from the start of the stream, not of the file: 10 bytes of filler plus the
        // 128-byte header.
        EXPECT_EQ(position, 138);
        EXPECT_EQ(image.m_pPixels, nullptr);
        EXPECT_EQ(image.m_Width, 8);
        EXPECT_EQ(image.m_Height, 4);
        EXPECT_NE(image.m_Format.m_Kind, CPixelFormat::KIND_PLAIN);
    }
}

// Each case spoils one thing in the default file and is read both kept and decoded, as the two
// modes do not refuse the same files.
TEST(DDSRead, RefusesDamagedFiles)
{
    struct CCase {
        const char* name;
        std::function<void(CDdsSpec&)> mutate;
        size_t dataBytes;
        bool refusedKept;
        bool refusedDecoded;
    };
    // The data is as long as the case needs for its own fault to be the reason. For "data cut
    // short", 8 x 4 DXT1 needs 16 bytes and gets 15. 65536 x 65536 would need 16384 x 16384 x 8 =
    // 2^31 bytes, one more than a signed 32-bit size can hold.
    const CCase cases[] = {
        {"header size 123", [](CDdsSpec& s) { s.headerSize = 123; }, 8, true, true},
        {"pixel-format size 24", [](CDdsSpec& s) { s.pixelFormatSize = 24; }, 8, true, true},
        {"width 0", [](CDdsSpec& s) { s.width = 0; }, 8, true, true},
        {"height 0", [](CDdsSpec& s) { s.height = 0; }, 8, true, true},
        {"FourCC DXT6", [](CDdsSpec& s) { s.fourCC = "DXT6"; }, 8, true, true},
        {"no FourCC flag", [](CDdsSpec& s) { s.pixelFormatFlags = 0; }, 64, true, true},
        {"data cut short", [](CDdsSpec& s) { s.width = 8; }, 15, true, true},
        {"width 65536 in a 200-byte file", [](CDdsSpec& s) { s.width = 65536; }, 72, true, true},
        {"65536 x 65536", [](CDdsSpec& s) { s.width = s.height = 65536; }, 72, true, true},
        {"width beyond 32-bit signed", [](CDdsSpec& s) { s.width = 0x80000000u; s.height = 1; }, 72, true, true},
        {"uncompressed 12 bits per pixel",
         [](CDdsSpec& s) { s.pixelFormatFlags = 0; s.bitCount = 12; s.masks[0] = 0xF00; }, 64, true, true},
        {"volume missing its second slice",
         [](CDdsSpec& s) { s.depth = 2; s.caps = 0x1008; s.caps2 = 0x200000; }, 8, false, true},
    };
    for (const CCase& c : cases) {
        CDdsSpec spec;
        c.mutate(spec);
        const Bytes file = DdsFile(spec, Pattern(c.dataBytes));
        for (bool decode : {false, true}) {
            CImageBuffer image;
            const bool refused = decode ? c.refusedDecoded : c.refusedKept;
            // The reader returns true on success, so its result has to be the opposite of refused.
            EXPECT_NE(ReadBytes(kReadDDS, file, image, decode), refused) << c.name << (decode ? " decoded" : " kept");
            // A refused read must leave the image empty, without a size that has no pixels behind
            // it.
            if (refused) {
                EXPECT_EQ(image.m_pPixels, nullptr) << c.name;
                EXPECT_EQ(image.m_Width, 0) << c.name;
            }
        }
    }
    // A header cut short.
    const Bytes whole = DdsFile(CDdsSpec{}, Pattern(8));
    CImageBuffer image;
    // 100 bytes end inside the 128-byte header, before caps at offset 108.
    EXPECT_FALSE(ReadBytes(kReadDDS, Bytes(whole.begin(), whole.begin() + 100), image, false));
}

TEST(DDSRead, DecodesCompressedDataFromWholeBlocks)
{
    // Flat blocks of red, green, blue and white: 8 x 8 is 2 x 2 blocks, and so is 5 x 5.
    CByteWriter blocks;
    // Both end colours are the same and the indices are 0, so all 16 pixels of a block get one
    // colour. 0xF800 has red 31, which decodes to 31 * 8 = 248; 0x07E0 has green 63, giving 63 * 4
    // = 252.
    for (uint16_t colour : {0xF800, 0x07E0, 0x001F, 0xFFFF})
        blocks.U16(colour).U16(colour).U32(0);
    for (uint32_t side : {8u, 5u}) {
        CDdsSpec spec;
        // At side 5 the right and lower blocks supply a single column or row, so pixel (4, 4)
        // comes from the fourth block and the rest of it is dropped.
        spec.width = spec.height = side;
        // The size field says one block; the reader goes by the image's size.
        spec.linearSize = 8;
        CImageBuffer image;
        ASSERT_TRUE(ReadBytes(kReadDDS, DdsFile(spec, blocks.Data()), image, true)) << side;
        EXPECT_EQ(image.m_Format, CPixelFormat::R8G8B8A8);
        EXPECT_EQ(At(image, 0, 0), (Pixel{248, 0, 0, 255}));
        EXPECT_EQ(At(image, 4, 3), (Pixel{0, 252, 0, 255}));
        EXPECT_EQ(At(image, 3, 4), (Pixel{0, 0, 248, 255}));
        EXPECT_EQ(At(image, side - 1, side - 1), (Pixel{248, 252, 248, 255}));
    }
}

// Without a FourCC the pixels are taken apart by the masks. Each case is a single pixel, with its
// bytes in file order, low byte first.
TEST(DDSRead, DecodesUncompressedPixels)
{
    struct CCase {
        const char* name;
        uint32_t bitCount;
        uint32_t masks[4];
        bool alphaFlag;
        Bytes pixel;
        Pixel expected;
    };
    // Colours are shifted up to 8 bits, while alpha is widened to the full range: in 4444 the
    // bytes 0x21, 0xA3 make 0xA321, where red 3 becomes 3 * 16 = 48 but alpha 10 becomes 10 * 17 =
    // 170. Without an alpha mask or flag alpha is 255.
    const CCase cases[] = {
        // 5-6-5: r 31, g 10, b 3 -> red = r5 * 8.
        {"565", 16, {0xF800, 0x07E0, 0x001F, 0}, false, {0x43, 0xF9}, {248, 40, 24, 255}},
        {"8888 with alpha", 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, true, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {"8888 alpha mask unused without the flag", 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, false, {1, 2, 3, 4},
         {3, 2, 1, 255}},
        {"888 reads three bytes", 24, {0xFF0000, 0xFF00, 0xFF, 0}, false, {10, 20, 30}, {30, 20, 10, 255}},
        {"1555 alpha set", 16, {0x7C00, 0x03E0, 0x001F, 0x8000}, true, {0x00, 0x80}, {0, 0, 0, 255}},
        {"1555 alpha clear", 16, {0x7C00, 0x03E0, 0x001F, 0x8000}, true, {0xFF, 0x7F}, {248, 248, 248, 0}},
        {"4444 alpha widened", 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, true, {0x21, 0xA3}, {48, 32, 16, 170}},
        {"8-bit alpha only", 8, {0, 0, 0, 0xFF}, true, {77}, {0, 0, 0, 77}},
    };
    for (const CCase& c : cases) {
        CDdsSpec spec;
        spec.width = spec.height = 1;
        spec.pixelFormatFlags = c.alphaFlag ? 1 : 0;
        spec.bitCount = c.bitCount;
        for (int i = 0; i < 4; ++i)
            spec.masks[i] = c.masks[i];
        CImageBuffer image;
        ASSERT_TRUE(ReadBytes(kReadDDS, DdsFile(spec, c.pixel), image, true)) << c.name;
        EXPECT_EQ(At(image, 0, 0), c.expected) << c.name;
    }

    // A volume of two 2 x 1 slices converts its first; without the volume caps the depth is ignored.
    CDdsSpec volume;
    volume.width = 2;
    volume.height = 1;
    volume.depth = 2;
    volume.pixelFormatFlags = 0;
    volume.bitCount = 8;
    volume.masks[0] = 0xFF;
    volume.caps = 0x1008;
    volume.caps2 = 0x200000;
    CImageBuffer image;
    // The slices are 5, 6 and 7, 8, so pixel (1, 0) of the first one has red 6.
    ASSERT_TRUE(ReadBytes(kReadDDS, DdsFile(volume, {5, 6, 7, 8}), image, true));
    EXPECT_EQ(At(image, 1, 0), (Pixel{6, 0, 0, 255}));
    // Only caps changes, depth stays 2. Two bytes are now enough, which shows that a second slice
    // is no longer asked for.
    volume.caps = 0x1000;
    EXPECT_TRUE(ReadBytes(kReadDDS, DdsFile(volume, {5, 6}), image, true));
}

// Fills an image that block compression can hold closely, so round trips can be checked with a
// small tolerance.
void Gradient(CImageBuffer& image, int32_t width, int32_t height, bool withAlpha)
{
    ImageTest::Fill(image, width, height, [&](int32_t x, int32_t y) {
        // The colours of a block lie on one line, which is what a DXT block can hold.
        const int t = x + y;
        // Up to 16 x 16 no channel wraps: t reaches 30, giving red 240, green 15 and blue 160, and
        // alpha falls no lower than 255 - 15 * 8 = 135.
        return Pixel{static_cast<uint8_t>(8 * t), static_cast<uint8_t>(255 - 8 * t), static_cast<uint8_t>(40 + 4 * t),
                     static_cast<uint8_t>(withAlpha ? 255 - y * 8 : 255)};
    });
}

// Checks the header fields at their byte offsets, then the inputs a writer must refuse: an unknown
// variant and a source that is already compressed.
TEST(DDSWrite, WritesTheHeaderOfTheVariant)
{
    CImageBuffer image;
    Gradient(image, 5, 5, false);
    const Bytes file = Written([&](CImageStream& s) { return CBitmapIO::WriteDDS(image, s, 0); });
    // 5 x 5 rounds up to 2 x 2 blocks of 8 bytes, and the size field at offset 20 must say the
    // same 32.
    ASSERT_EQ(file.size(), 128u + 32u);
    EXPECT_EQ(WordAt(file, 0), Engine::Graphics::DDSFourCC("DDS "));
    EXPECT_EQ(WordAt(file, 4), 124u);
    EXPECT_EQ(WordAt(file, 8), 0x000A1007u);
    EXPECT_EQ(WordAt(file, 12), 5u);
    EXPECT_EQ(WordAt(file, 16), 5u);
    EXPECT_EQ(WordAt(file, 20), 32u);
    EXPECT_EQ(WordAt(file, 28), 1u);
    EXPECT_EQ(WordAt(file, 76), 32u);
    EXPECT_EQ(WordAt(file, 80), 4u);
    EXPECT_EQ(WordAt(file, 84), Engine::Graphics::DDSFourCC("DXT1"));
    EXPECT_EQ(WordAt(file, 108), 0x1000u);

    const Bytes dxt3 = Written([&](CImageStream& s) { return CBitmapIO::WriteDDS(image, s, 2); });
    EXPECT_EQ(WordAt(dxt3, 20), 64u);
    EXPECT_EQ(WordAt(dxt3, 84), Engine::Graphics::DDSFourCC("DXT3"));
    EXPECT_EQ(dxt3.size(), 128u + 64u);

    // Starts as true so that the check below proves the writer's false was passed on.
    bool result = true;
    EXPECT_TRUE(Written([&](CImageStream& s) { return CBitmapIO::WriteDDS(image, s, 5); }, &result).empty());
    EXPECT_FALSE(result);
    CImageBuffer compressed;
    compressed.m_Width = compressed.m_Height = 4;
    compressed.m_Format = CPixelFormat::DXT1;
    Bytes blocks(8);
    compressed.m_pPixels = blocks.data();
    // The blocks belong to the vector, so the image must not free them when it is destroyed.
    compressed.m_bPixelsNotOwned = true;
    EXPECT_TRUE(Written([&](CImageStream& s) { return CBitmapIO::WriteDDS(compressed, s, 0); }, &result).empty());
    EXPECT_FALSE(result);
}

// Writes with each variant and reads the file back decoded, comparing pixel by pixel since the
// compression loses detail. Variant 0 is tested with an opaque image.
TEST(DDSWrite, GradientRoundTripsThroughEachVariant)
{
    struct CCase {
        int32_t variant;
        bool withAlpha;
    };
    for (const CCase& c : {CCase{0, false}, CCase{2, true}, CCase{4, true}}) {
        CImageBuffer image;
        Gradient(image, 16, 16, c.withAlpha);
        const Bytes file = Written([&](CImageStream& s) { return CBitmapIO::WriteDDS(image, s, c.variant); });
        CImageBuffer decoded;
        ASSERT_TRUE(ReadBytes(kReadDDS, file, decoded, true)) << c.variant;
        ASSERT_EQ(decoded.m_Width, 16);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const Pixel want = At(image, x, y), got = At(decoded, x, y);
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_NEAR(got[ch], want[ch], 16) << "variant " << c.variant << " at " << x << "," << y;
                // Alpha gets a tighter limit than colour. Variant 2 is DXT3, which stores 4 bits
                // of alpha in steps of 17, so rounding to the nearest step costs at most 8.
                ASSERT_NEAR(got[3], want[3], 8) << "variant " << c.variant << " at " << x << "," << y;
            }
    }
}

// The Encode functions return a buffer and its size instead of writing to a stream; both ways must
// give the same bytes, header included.
TEST(DDSWrite, EncodersGiveTheWritersBytes)
{
    CImageBuffer image;
    Gradient(image, 6, 5, true);
    const Bytes dds = Written([&](CImageStream& s) { return CBitmapIO::WriteDDS(image, s, 4); });
    EXPECT_EQ(ImageTest::Encoded([&](size_t& size) { return CBitmapIO::EncodeDDS(image, 4, size); }), dds);
    const Bytes etc = Written([&](CImageStream& s) { return CBitmapIO::WriteETC(image, s); });
    EXPECT_EQ(ImageTest::Encoded([&](size_t& size) { return CBitmapIO::EncodeETC(image, size); }), etc);

    // 99 is a value no refusal would leave by accident: on failure the encoder must return null
    // and also set the size to 0.
    size_t size = 99;
    EXPECT_EQ(CBitmapIO::EncodeATC(image, 0, size), nullptr);
    EXPECT_EQ(size, 0u);
    size = 99;
    EXPECT_EQ(CBitmapIO::EncodeDDS(image, 7, size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(ETCFile, SolidColourRoundTripsAndTheSourceStaysUntouched)
{
    CImageBuffer image;
    ImageTest::Fill(image, 10, 6, [](int32_t, int32_t) { return Pixel{200, 120, 37, 255}; });
    // Taken before writing, to show that the encoder works on a copy or leaves its input alone; 10
    // x 6 does not fill whole blocks, so the edges need padding.
    const Bytes before = PixelBytes(image, 10 * 6 * 4);
    Bytes file = Written([&](CImageStream& s) { return CBitmapIO::WriteETC(image, s); });
    EXPECT_EQ(PixelBytes(image, before.size()), before);
    // 10 x 6 rounds up to 3 x 2 blocks of 8 bytes, 48 in all.
    ASSERT_EQ(file.size(), 128u + 3 * 2 * 8);
    EXPECT_EQ(WordAt(file, 20), 48u);
    EXPECT_EQ(WordAt(file, 84), Engine::Graphics::DDSFourCC("ETC "));

    // Decoding reads the blocks the size calls for, not the header's size field.
    file[20] = 8;
    CImageBuffer decoded;
    ASSERT_TRUE(ReadBytes(kReadETC, file, decoded, true));
    EXPECT_EQ(decoded.m_Format, CPixelFormat::R8G8B8A8);
    // Flat colour still loses some precision in ETC, so colours may be off by 8, but alpha must be
    // exactly 255.
    for (const Pixel& p : ImageTest::AllPixels(decoded)) {
        EXPECT_NEAR(p[0], 200, 8);
        EXPECT_NEAR(p[1], 120, 8);
        EXPECT_NEAR(p[2], 37, 8);
        EXPECT_EQ(p[3], 255);
    }
    // An ETC file is not ATC, nor the other way round.
    EXPECT_FALSE(ReadBytes(kReadATC, file, decoded, false));
    CDdsSpec atc;
    atc.fourCC = "ATC ";
    EXPECT_FALSE(ReadBytes(kReadETC, DdsFile(atc, Pattern(8)), decoded, false));
}

// Writing ATC fails for each variant without output and without touching the source, while reading
// it with decode on still gives pixels.
TEST(ATCFile, EncodingIsNotAvailableButReadingDecodes)
{
    CImageBuffer image;
    ImageTest::Fill(image, 8, 4, [](int32_t x, int32_t y) {
        return Pixel{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 9, 200};
    });
    const Bytes before = PixelBytes(image, 8 * 4 * 4);
    for (int32_t variant = 0; variant < 3; ++variant) {
        bool result = true;
        EXPECT_TRUE(
            Written([&](CImageStream& s) { return CBitmapIO::WriteATC(image, s, variant); }, &result).empty());
        EXPECT_FALSE(result);
        EXPECT_EQ(PixelBytes(image, before.size()), before);
    }
    CDdsSpec spec;
    spec.fourCC = "ATCA";
    spec.width = 8;
    CImageBuffer decoded;
    ASSERT_TRUE(ReadBytes(kReadATC, DdsFile(spec, Pattern(32)), decoded, true));
    EXPECT_EQ(decoded.m_Format, CPixelFormat::R8G8B8A8);
    ASSERT_NE(decoded.m_pPixels, nullptr);
    // The same pixels as the blocks decoded alone: two explicit-alpha blocks side by side.
    CImageBuffer direct;
    // Gives the target its size and pixel memory before DecodeATC, which is handed only the blocks
    // and the variant.
    ImageTest::Fill(direct, 8, 4, [](int32_t, int32_t) { return Pixel{0, 0, 0, 0}; });
    const Bytes blocks = Pattern(32);
    // Variant 1 is the one that "ATCA" stands for, as in AtcPixelFormat(1).
    ASSERT_TRUE(CBitmapIO::DecodeATC(direct, blocks.data(), 1));
    EXPECT_EQ(PixelBytes(decoded, 8 * 4 * 4), PixelBytes(direct, 8 * 4 * 4));
    // An unknown FourCC is refused even when the blocks would only be kept.
    spec.fourCC = "ATCX";
    EXPECT_FALSE(ReadBytes(kReadATC, DdsFile(spec, Pattern(32)), decoded, false));
}

// Loads each container three ways through CBitmapIO::Load: with default options, with a position
// wanted, and with its decode option set.
TEST(TextureContainerLoad, LoadHandsEachContainerToItsReader)
{
    CDdsSpec dxt;
    dxt.fourCC = "DXT3";
    CDdsSpec etc;
    etc.fourCC = "ETC ";
    CDdsSpec atc;
    atc.fourCC = "ATC ";
    CByteWriter pvr;
    // The header is 52 bytes, followed by 32 bytes of data: 8 x 8 pixels at 4 bits each.
    pvr.U32(52).U32(8).U32(8).U32(0).U32(0x219).U32(32).U32(4).Fill(0, 16).Tag("PVR!").U32(1).Fill(0, 32);
    CByteWriter fimg;
    fimg.Tag("FIMG").U32(0x10000).U32(1).U32(0x10000).U32(8).U32(0).U32(0).U32(0).U32(8).Fill(0, 16);
    // These four words end at offset 68, where the 4 x 4 one-byte pixels begin; that is the
    // position expected below.
    fimg.U32(255).U32(0).U32(4).U32(4).Fill(9, 16);
    struct CCase {
        const char* name;
        Bytes file;
        CPixelFormat kept;
        int32_t dataPosition;
        // Sets the option that decodes the container (or loads the FIMG pixels).
        std::function<void(Engine::Graphics::CImageLoadOptions&)> decode;
    };
    const CCase cases[] = {
        {"DXT3", DdsFile(dxt, Pattern(16)), CPixelFormat::DXT3, 128,
         [](Engine::Graphics::CImageLoadOptions& o) { o.m_bDecodeDDS = 1; }},
        {"ETC", DdsFile(etc, Bytes(8, 0)), Engine::Graphics::EtcPixelFormat(), 128,
         [](Engine::Graphics::CImageLoadOptions& o) { o.m_bDecodeETC = 1; }},
        {"ATC", DdsFile(atc, Pattern(8)), Engine::Graphics::AtcPixelFormat(0), 128,
         [](Engine::Graphics::CImageLoadOptions& o) { o.m_bDecodeATC = 1; }},
        {"PVR", pvr.Data(), CPixelFormat::PVR4, 52,
         [](Engine::Graphics::CImageLoadOptions& o) { o.m_bDecodePVR = 1; }},
        {"FIMG", fimg.Data(), CPixelFormat::A8, 68, [](Engine::Graphics::CImageLoadOptions& o) { o.m_bLoadFIMG = 1; }},
    };
    for (const CCase& c : cases) {
        Engine::Graphics::CImageLoadOptions options;
        CImageBuffer kept;
        ASSERT_TRUE(ImageTest::LoadBytes(c.file, kept)) << c.name;
        EXPECT_EQ(kept.m_Format, c.kept) << c.name;
        EXPECT_NE(kept.m_pPixels, nullptr) << c.name;

        int32_t position = -1;
        options.m_pDataPosition = &position;
        CImageBuffer deferred;
        {
            CImageMemoryStream stream(c.file.data(), c.file.size());
            ASSERT_TRUE(CBitmapIO::Load(stream, deferred, options)) << c.name;
        }
        EXPECT_EQ(position, c.dataPosition) << c.name;
        EXPECT_EQ(deferred.m_pPixels, nullptr) << c.name;

        // The position pointer is still set in options, so this also shows that asking for decoded
        // pixels wins over deferring them.
        c.decode(options);
        CImageBuffer decoded;
        CImageMemoryStream stream(c.file.data(), c.file.size());
        EXPECT_TRUE(CBitmapIO::Load(stream, decoded, options)) << c.name;
        EXPECT_NE(decoded.m_pPixels, nullptr) << c.name;
        // FIMG holds plain A8 pixels with nothing to decompress, so only the compressed kinds must
        // turn into R8G8B8A8.
        if (decoded.m_pPixels != nullptr && c.kept.m_Kind != CPixelFormat::KIND_PLAIN) {
            EXPECT_EQ(decoded.m_Format, CPixelFormat::R8G8B8A8) << c.name;
        }
    }
}

// CBitmap::Load must keep DXT data as stored. A 1 x 1 image is the edge case: counting by pixels
// would give less than the 8 bytes of its one block.
TEST(TextureContainerLoad, BitmapKeepsDxtCompressedInWholeBlocks)
{
    CDdsSpec spec;
    spec.width = spec.height = 1;
    const Bytes file = DdsFile(spec, Pattern(8));
    CMemFile stream(file.data(), static_cast<int>(file.size()));
    Engine::Graphics::CBitmap bitmap;
    ASSERT_TRUE(bitmap.Load(stream));
    EXPECT_EQ(bitmap.m_Format, CPixelFormat::DXT1);
    EXPECT_EQ(Engine::Graphics::PixelDataSize(bitmap.m_Format, bitmap.m_Width, bitmap.m_Height), 8u);
    EXPECT_EQ(Bytes(bitmap.m_pPixels, bitmap.m_pPixels + 8), Pattern(8));
}

}  // namespace
