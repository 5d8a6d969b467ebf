/*
 * Builds small PVR files in memory and reads them back through CBitmapIO, keeping the compressed
 * blocks, deferring them or decoding them. A CPvrSpec supplies the header fields, PvrFile turns it
 * and the block data into bytes, and Read runs the loader on them. Damaged headers are made by
 * changing one spec at a time, and writing is expected to fail cleanly.
 */
#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/ImageMemoryStream.h"
#include "engine/graphics/image/PVRFile.h"
#include "engine/graphics/tests/ImageTestSupport.h"
#include "tests/support/ByteWriter.h"

#include <gtest/gtest.h>

#include <functional>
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

// The defaults describe a valid 8 x 8 four-bit image: 64 pixels * 4 bits = 32 bytes, or four
// blocks of 8 bytes. The low byte of flags is the pixel type, here 0x19.
struct CPvrSpec {
    uint32_t height = 8;
    uint32_t width = 8;
    uint32_t flags = 0x219;
    uint32_t dataSize = 32;
};

Bytes PvrFile(const CPvrSpec& s, const Bytes& data)
{
    CByteWriter w;
    // Height comes before width. The header is 13 fields of 4 bytes, 52 in all, which is also its
    // first field and the position where the data starts.
    w.U32(52).U32(s.height).U32(s.width).U32(0).U32(s.flags).U32(s.dataSize).U32(4);
    w.U32(0).U32(0).U32(0).U32(0).Tag("PVR!").U32(1);
    w.Bytes(data.data(), data.size());
    return w.Data();
}

// Four-bit blocks of colour A red and colour B blue under weight 3 everywhere.
Bytes RedBlueBlocks(size_t count)
{
    CByteWriter w;
    for (size_t i = 0; i < count; ++i)
        w.U32(0x55555555).U32(0x801FFC00);
    return w.Data();
}

// A non-null pDataPosition asks for the place of the data instead of the data: the image then gets
// its format but no pixels.
bool Read(const Bytes& file, CImageBuffer& image, bool decode, int32_t* pDataPosition = nullptr)
{
    CImageMemoryStream stream(file.data(), file.size());
    return CBitmapIO::ReadPVR(image, stream, decode, pDataPosition);
}

TEST(PVRRead, KeepsDefersOrDecodes)
{
    const Bytes data = RedBlueBlocks(4);
    for (const auto& [type, format] : {std::pair{0x19u, CPixelFormat::PVR4}, std::pair{0x0Du, CPixelFormat::PVR4},
                                       std::pair{0x18u, CPixelFormat::PVR2}, std::pair{0x0Cu, CPixelFormat::PVR2}}) {
        CPvrSpec spec;
        spec.flags = 0x200 | type;
        // Two-bit data of 16 x 8 is as long as four-bit data of 8 x 8.
        spec.width = format == CPixelFormat::PVR2 ? 16 : 8;
        CImageBuffer image;
        ASSERT_TRUE(Read(PvrFile(spec, data), image, false)) << type;
        EXPECT_EQ(image.m_Format, format);
        EXPECT_EQ(Bytes(image.m_pPixels, image.m_pPixels + data.size()), data);

        int32_t position = -1;
        CImageBuffer deferred;
        ASSERT_TRUE(Read(PvrFile(spec, data), deferred, false, &position));
        EXPECT_EQ(position, 52);
        EXPECT_EQ(deferred.m_pPixels, nullptr);
        EXPECT_EQ(deferred.m_Format, format);
    }

    CImageBuffer decoded;
    ASSERT_TRUE(Read(PvrFile(CPvrSpec{}, data), decoded, true));
    EXPECT_EQ(decoded.m_Format, CPixelFormat::R8G8B8A8);
    // Weight 3 of 8 towards blue gives red 255 * 5 / 8 = 159 and blue 255 * 3 / 8 = 95, both
    // truncated.
    for (const Pixel& p : ImageTest::AllPixels(decoded))
        ASSERT_EQ(p, (Pixel{159, 0, 95, 255}));
}

TEST(PVRRead, RefusesDamagedFiles)
{
    // The two flags differ where a file is good enough to keep compressed but cannot be decoded,
    // as with a width of 12.
    struct CCase {
        const char* name;
        std::function<void(CPvrSpec&)> mutate;
        size_t blocks;
        bool refusedKept;
        bool refusedDecoded;
    };
    // The width of 12 has a matching size, 12 * 8 / 2 = 48 bytes or six blocks, so nothing but the
    // side length is wrong. The huge sides need 2^35 bytes, a size that would wrap to 0 in 32
    // bits.
    const CCase cases[] = {
        {"pixel type 0x10", [](CPvrSpec& s) { s.flags = 0x210; }, 4, true, true},
        {"data size beyond the file", [](CPvrSpec& s) { s.dataSize = 40; }, 4, true, true},
        {"data size short of the blocks", [](CPvrSpec& s) { s.dataSize = 16; }, 4, true, true},
        {"width not a power of two", [](CPvrSpec& s) { s.width = 12; s.dataSize = 48; }, 6, false, true},
        {"width 0", [](CPvrSpec& s) { s.width = 0; }, 4, true, true},
        {"huge sides", [](CPvrSpec& s) { s.width = s.height = 0x40000; }, 4, true, true},
        {"data size 4 GB in a small file", [](CPvrSpec& s) { s.dataSize = 0xFFFFFFFF; }, 4, true, true},
    };
    for (const CCase& c : cases) {
        CPvrSpec spec;
        c.mutate(spec);
        const Bytes file = PvrFile(spec, RedBlueBlocks(c.blocks));
        for (bool decode : {false, true}) {
            CImageBuffer image;
            // Read answers true on success, so its result has to be the opposite of the refusal
            // flag.
            EXPECT_NE(Read(file, image, decode), decode ? c.refusedDecoded : c.refusedKept)
                << c.name << (decode ? " decoded" : " kept");
        }
    }
    CImageBuffer image;
    // Cuts the file inside its 52-byte header.
    const Bytes file = PvrFile(CPvrSpec{}, {});
    EXPECT_FALSE(Read(Bytes(file.begin(), file.begin() + 40), image, false));
}

TEST(PVRWrite, FailsWithoutACompressor)
{
    // A non-square image fails before the compressor is asked; a square one fails in it. Nothing is written.
    for (const auto& [width, height] : {std::pair{64, 32}, std::pair{32, 32}}) {
        CImageBuffer image;
        ImageTest::Fill(image, width, height, [](int32_t, int32_t) { return Pixel{1, 2, 3, 255}; });
        for (bool fourBits : {true, false}) {
            CImageMemoryStream stream;
            EXPECT_FALSE(CBitmapIO::WritePVR(image, stream, fourBits)) << width << "x" << height;
            EXPECT_EQ(stream.GetSize(), 0);
            // Starts at a value other than 0 to show that a failed encode resets it.
            size_t size = 99;
            EXPECT_EQ(CBitmapIO::EncodePVR(image, fourBits, size), nullptr);
            EXPECT_EQ(size, 0u);
        }
    }
}

}  // namespace
