/*
 * Checks reading and writing of FIMG images: a 68-byte header of seventeen 32-bit words, then the
 * pixel bytes. CFimgSpec describes a header and FimgFile turns it into bytes without going through
 * the writer, so reader and writer are held against a layout of their own. Read wraps such bytes
 * in a memory stream and hands them to CBitmapIO. The refusal test damages a valid spec case by
 * case, and CShortStream makes the writer run out of room at chosen points.
 */
#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/FIMGFile.h"
#include "engine/graphics/image/ImageMemoryStream.h"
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
using TestSupport::CByteWriter;

namespace {

using Bytes = std::vector<uint8_t>;

// The defaults describe a file the reader accepts with 16 pixel bytes: 4 x 2 pixels of 16 bits. If
// a default stopped being valid, the refusal cases would pass for the wrong reason.
struct CFimgSpec {
    uint32_t version = 0x10000;
    uint32_t count = 1;
    uint32_t version2 = 0x10000;
    uint32_t bitsPerPixel = 16;
    uint32_t bits[4] = {4, 4, 4, 4};
    uint32_t shifts[4] = {12, 8, 4, 0};
    uint32_t width = 4;
    uint32_t height = 2;
    const char* magic = "FIMG";
};

Bytes FimgFile(const CFimgSpec& s, size_t pixelBytes)
{
    CByteWriter w;
    w.Tag(s.magic).U32(s.version).U32(s.count).U32(s.version2).U32(s.bitsPerPixel);
    for (uint32_t b : s.bits)
        w.U32(b);
    for (uint32_t shift : s.shifts)
        w.U32(shift);
    w.U32(255).U32(0).U32(s.width).U32(s.height);
    // Byte i holds i + 1, so pixel byte 15 reads 16. The count is independent of the sides, which
    // lets a header promise more pixels than follow.
    for (size_t i = 0; i < pixelBytes; ++i)
        w.U8(static_cast<uint8_t>(i + 1));
    return w.Data();
}

bool Read(const Bytes& file, CImageBuffer& image, bool loadPixels, int32_t* pDataPosition = nullptr)
{
    CImageMemoryStream stream(file.data(), file.size());
    return CBitmapIO::ReadFIMG(image, stream, loadPixels, pDataPosition);
}

TEST(FIMGFile, RoundTripKeepsTheFormat)
{
    // 4 x 2 pixels of A4B4G4R4: 17 words, then 16 bytes.
    Bytes pixels(16);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(0xF0 - i);
    CImageBuffer image;
    image.m_Width = 4;
    image.m_Height = 2;
    image.m_Format = CPixelFormat::A4B4G4R4;
    image.m_pPixels = pixels.data();
    // The vector owns the bytes, so the image must not free them.
    image.m_bPixelsNotOwned = true;
    CImageMemoryStream stream;
    ASSERT_TRUE(CBitmapIO::WriteFIMG(image, stream));
    const Bytes file(stream.GetData(), stream.GetData() + stream.GetSize());
    ASSERT_EQ(file.size(), 17u * 4 + 16);
    EXPECT_EQ(FimgFile(CFimgSpec{}, 0), Bytes(file.begin(), file.begin() + 68));
    EXPECT_EQ(Bytes(file.begin() + 68, file.end()), pixels);
    EXPECT_EQ(ImageTest::Encoded([&](size_t& size) { return CBitmapIO::EncodeFIMG(image, size); }), file);

    CImageBuffer back;
    // The pixels arrive although loadPixels is false, because no position pointer is passed;
    // deferring them takes both, as the next test shows.
    ASSERT_TRUE(Read(file, back, false));
    EXPECT_EQ(back.m_Format, CPixelFormat::A4B4G4R4);
    EXPECT_EQ(back.m_Format.m_Kind, CPixelFormat::KIND_PLAIN);
    EXPECT_EQ(back.m_Width, 4);
    EXPECT_EQ(back.m_Height, 2);
    EXPECT_EQ(Bytes(back.m_pPixels, back.m_pPixels + 16), pixels);
}

TEST(FIMGFile, DefersPixelsUnlessAskedToLoadThem)
{
    const Bytes file = FimgFile(CFimgSpec{}, 16);
    CImageBuffer image;
    int32_t position = -1;
    ASSERT_TRUE(Read(file, image, false, &position));
    EXPECT_EQ(position, 68);
    EXPECT_EQ(image.m_pPixels, nullptr);
    EXPECT_EQ(image.m_Width, 4);

    ASSERT_TRUE(Read(file, image, true, &position));
    ASSERT_NE(image.m_pPixels, nullptr);
    EXPECT_EQ(image.m_pPixels[15], 16);
}

TEST(FIMGFile, RefusesDamagedHeaders)
{
    struct CCase {
        const char* name;
        std::function<void(CFimgSpec&)> mutate;
    };
    // The 5-bit channel at shift 14 would end at bit 19 of a 16-bit pixel. Height 3 needs 4 * 3 *
    // 2 = 24 bytes where 16 follow. Sides of 0x10000 make 2^32 pixels, a product that wraps to 0
    // in 32 bits and would then seem to fit.
    const CCase cases[] = {
        {"magic", [](CFimgSpec& s) { s.magic = "FIMH"; }},
        {"version 0x10001", [](CFimgSpec& s) { s.version = 0x10001; }},
        {"second version 0x10001", [](CFimgSpec& s) { s.version2 = 0x10001; }},
        {"count 2", [](CFimgSpec& s) { s.count = 2; }},
        {"count 0", [](CFimgSpec& s) { s.count = 0; }},
        {"12 bits per pixel", [](CFimgSpec& s) { s.bitsPerPixel = 12; }},
        {"64 bits per pixel", [](CFimgSpec& s) { s.bitsPerPixel = 64; }},
        {"channel 9 bits wide", [](CFimgSpec& s) { s.bits[0] = 9; s.bitsPerPixel = 32; }},
        {"width 5 at shift 14", [](CFimgSpec& s) { s.bits[0] = 5; s.shifts[0] = 14; }},
        {"negative shift", [](CFimgSpec& s) { s.shifts[2] = 0xFFFFFFFF; }},
        {"width 0", [](CFimgSpec& s) { s.width = 0; }},
        {"pixels beyond the file", [](CFimgSpec& s) { s.height = 3; }},
        {"huge sides", [](CFimgSpec& s) { s.width = s.height = 0x10000; }},
        {"width beyond 32-bit signed", [](CFimgSpec& s) { s.width = 0x80000000u; s.height = 1; }},
    };
    for (const CCase& c : cases) {
        CFimgSpec spec;
        c.mutate(spec);
        CImageBuffer image;
        EXPECT_FALSE(Read(FimgFile(spec, 16), image, true)) << c.name;
        EXPECT_EQ(image.m_pPixels, nullptr) << c.name;
    }
    // A header cut short, and a writer that will not write a format the reader refuses.
    CImageBuffer image;
    const Bytes file = FimgFile(CFimgSpec{}, 16);
    // 60 bytes hold 15 words, so the header ends before the width and height.
    EXPECT_FALSE(Read(Bytes(file.begin(), file.begin() + 60), image, true));
    // One 8-byte block is exactly a 4 x 4 DXT1 image, which leaves the format as the reason for
    // the refusal.
    Bytes blocks(8);
    image.m_Width = image.m_Height = 4;
    image.m_Format = CPixelFormat::DXT1;
    image.m_pPixels = blocks.data();
    image.m_bPixelsNotOwned = true;
    CImageMemoryStream stream;
    EXPECT_FALSE(CBitmapIO::WriteFIMG(image, stream));
    // The format has to be checked before the header goes out, or a failed write would leave a
    // partial file.
    EXPECT_EQ(stream.GetSize(), 0);
}

// A stream that takes only so many bytes.
class CShortStream : public CImageMemoryStream {
public:
    explicit CShortStream(size_t limit) : m_Limit(limit) {}
    size_t Write(const void* buffer, size_t count) override
    {
        // Writes are cut to the room left, so the size cannot pass the limit and the subtraction
        // cannot wrap. With a limit of 10, a 68-byte write would take 10 bytes and return 10, the
        // short count the writer has to notice.
        const size_t room = m_Limit - static_cast<size_t>(GetSize());
        return CImageMemoryStream::Write(buffer, count < room ? count : room);
    }

private:
    size_t m_Limit;
};

TEST(FIMGFile, WriteErrorsFail)
{
    Bytes pixels(4 * 2 * 4, 7);
    CImageBuffer image;
    image.m_Width = 4;
    image.m_Height = 2;
    image.m_pPixels = pixels.data();
    image.m_bPixelsNotOwned = true;
    // The room ends inside the header, right after it, and one byte before the end of the 32 pixel
    // bytes.
    for (size_t limit : {size_t{10}, size_t{68}, size_t{68 + 31}}) {
        CShortStream stream(limit);
        EXPECT_FALSE(CBitmapIO::WriteFIMG(image, stream)) << limit;
    }
    CShortStream enough(68 + 32);
    EXPECT_TRUE(CBitmapIO::WriteFIMG(image, enough));
}

}  // namespace
