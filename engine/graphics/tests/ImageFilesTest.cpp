/*
 * Tests the image layer from the byte streams up through recognition of file kinds, the JPEG, PNG
 * and JPEG 2000 readers and writers, to loading a CBitmap. Files are mostly produced in memory by
 * the layer's own encoders, or by libpng and OpenJPEG directly for layouts those encoders do not
 * make, then often cut or patched at known byte offsets and read back. Helpers such as ReadJpeg
 * and ReadPng wrap the bytes in a memory stream that borrows them. For damaged input the tests
 * check the failure result and, for many cases, that the image was cleared; CHeapWatchingStream
 * adds a limit on memory taken meanwhile.
 */
#include "engine/core/MemFile.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/ImageFileStream.h"
#include "engine/graphics/image/ImageMemoryStream.h"
#include "engine/graphics/image/ImageStreamAdapter.h"
#include "engine/graphics/tests/ImageTestSupport.h"
#include "tests/support/ByteWriter.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <openjpeg.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using Engine::Graphics::CBitmap;
using Engine::Graphics::CBitmapIO;
using Engine::Graphics::CImageBuffer;
using Engine::Graphics::CImageFileStream;
using Engine::Graphics::CImageLoadOptions;
using Engine::Graphics::CImageMemoryStream;
using Engine::Graphics::CImageStream;
using Engine::Graphics::CImageStreamAdapter;
using Engine::Graphics::CPixelFormat;
using Engine::Graphics::CPngChunkHandler;
using Engine::Graphics::ImageFileType;
using ImageTest::At;
using ImageTest::Pixel;
using ImageTest::Take;
using TestSupport::CByteWriter;

namespace {

// Streams --------------------------------------------------------------------------------------------------------

TEST(ImageStreamTest, MemoryStreamSeeksWritesAndHandsOverItsBuffer)
{
    // Starts without a buffer, so the stream allocates and owns what is written, and can give it
    // away with Detach.
    CImageMemoryStream stream;
    EXPECT_EQ(stream.Write("abc", 3), 3u);
    // A gap left by seeking past the end reads as zeros.
    EXPECT_EQ(stream.Seek(6, CImageStream::SeekBegin), 6);
    EXPECT_EQ(stream.Write("z", 1), 1u);
    EXPECT_EQ(stream.GetSize(), 7);
    // The length is given on both sides because the text has zero bytes inside, where a plain C
    // string would end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData()), 7), std::string("abc\0\0\0z", 7));
    // A negative position is refused and the position stays; the end origin ignores its offset.
    EXPECT_EQ(stream.Seek(-8, CImageStream::SeekCurrent), -1);
    EXPECT_EQ(stream.Tell(), 7);
    EXPECT_EQ(stream.Seek(-3, CImageStream::SeekEnd), 7);
    EXPECT_EQ(stream.Seek(1, CImageStream::SeekBegin), 1);
    char two[2];
    EXPECT_EQ(stream.Read(two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "bc");
    // Growth past the first 128 bytes keeps what was written.
    const std::vector<uint8_t> big(300, 0x5A);
    stream.Seek(0, CImageStream::SeekEnd);
    EXPECT_EQ(stream.Write(big.data(), big.size()), big.size());
    size_t size = 0;
    // Ownership passes to the caller, and Take receives the bytes from here. The stream is left
    // empty, which the last check confirms by its size of 0.
    uint8_t* pDetached = stream.Detach(size);
    const std::vector<uint8_t> bytes = Take(pDetached, size);
    // 7 bytes from before plus 300, with the last one at index 306.
    ASSERT_EQ(bytes.size(), 307u);
    EXPECT_EQ(bytes[0], 'a');
    EXPECT_EQ(bytes[306], 0x5A);
    EXPECT_EQ(stream.GetSize(), 0);
}

TEST(ImageStreamTest, MemoryStreamNeverWritesABorrowedBuffer)
{
    const char original[] = "1234";
    CImageMemoryStream stream(original, 4);
    EXPECT_EQ(stream.Seek(1, CImageStream::SeekBegin), 1);
    // The first write has to move the stream to a copy of its own. The copy still holds the
    // untouched bytes, so the result is "1x34" and not just the "x".
    EXPECT_EQ(stream.Write("x", 1), 1u);
    EXPECT_EQ(std::string(original), "1234");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData()), 4), "1x34");
}

TEST(ImageStreamTest, FileStreamAndAdapterForwardEveryOperation)
{
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    CImageFileStream fileStream(file);
    CMemFile memFile;
    CImageStreamAdapter adapter(memFile);
    // Both streams go through the same steps by way of the base class, so a forwarding method that
    // drops an argument or a result shows up in either.
    for (CImageStream* stream : {static_cast<CImageStream*>(&fileStream), static_cast<CImageStream*>(&adapter)}) {
        EXPECT_EQ(stream->Write("hello", 5), 5u);
        EXPECT_EQ(stream->GetSize(), 5);
        EXPECT_EQ(stream->Tell(), 5);
        EXPECT_EQ(stream->Seek(1, CImageStream::SeekBegin), 1);
        char buffer[8] = {};
        // Asks for 8 bytes where only 4 remain and must report 4. The buffer was zeroed, so the
        // text still ends after "ello".
        EXPECT_EQ(stream->Read(buffer, sizeof buffer), 4u);
        EXPECT_EQ(std::string(buffer), "ello");
        EXPECT_EQ(stream->Seek(2, CImageStream::SeekBegin), 2);
        EXPECT_EQ(stream->BytesLeft(), 3u);
    }
    std::fclose(file);  // the stream leaves the file open
}

TEST(ImageBufferTest, CopyFromTakesSizeFormatAndItsOwnPixels)
{
    struct Case {
        CPixelFormat format;
        int32_t width;
        int32_t height;
        size_t bytes;
    };
    // Rows are packed without padding: 3 * 2 * 4 = 24 and 3 * 2 * 3 = 18. DXT1 is counted at 4
    // bits per pixel and rounded up to a byte, 107 / 8 = 13, and not in whole blocks.
    const Case cases[] = {
        {CPixelFormat::R8G8B8A8, 3, 2, 24},
        {CPixelFormat::R8G8B8, 3, 2, 18},
        {CPixelFormat::DXT1, 5, 5, 13},  // (5 * 4 * 5 + 7) / 8
    };
    for (const Case& c : cases) {
        CImageBuffer source;
        source.m_Width = c.width;
        source.m_Height = c.height;
        source.m_Format = c.format;
        source.m_pPixels = Engine::Graphics::AllocatePixels(c.bytes);
        // Counts from 1, so a zeroed or shifted copy cannot pass the comparison.
        for (size_t i = 0; i < c.bytes; ++i)
            source.m_pPixels[i] = static_cast<uint8_t>(i + 1);
        CImageBuffer copy;
        ASSERT_TRUE(copy.CopyFrom(source));
        EXPECT_EQ(copy.m_Width, c.width);
        EXPECT_EQ(copy.m_Height, c.height);
        EXPECT_EQ(copy.m_Format, c.format);
        EXPECT_EQ(copy.GetPixelBytes(), c.bytes);
        // The pointers must differ: each buffer owns its pixels, and sharing them would leave both
        // responsible for the same memory.
        ASSERT_NE(copy.m_pPixels, source.m_pPixels);
        EXPECT_EQ(std::memcmp(copy.m_pPixels, source.m_pPixels, c.bytes), 0);
    }
}

// Recognition ----------------------------------------------------------------------------------------------------

std::vector<uint8_t> DdsHeader(uint32_t pixelFormatFlags, const char* fourCC)
{
    CByteWriter w;
    w.Tag("DDS ").U32(124).U32(0x000A1007).U32(4).U32(4).U32(8).U32(0).U32(1).Fill(0, 44);
    w.U32(32).U32(pixelFormatFlags).Tag(fourCC).Fill(0, 20).U32(0x1000).Fill(0, 16);
    return w.Data();
}

// An 18-byte header for an uncompressed 24-bit picture one row high, followed by the three bytes
// of a single pixel. TGA has no signature at its start, so recognition has to rest on whether
// these fields make sense.
std::vector<uint8_t> TgaHeaderBytes(uint16_t width)
{
    CByteWriter w;
    w.U8(0).U8(0).U8(2).U16(0).U16(0).U8(0).U16(0).U16(0).U16(width).U16(1).U8(24).U8(0);
    w.Fill(7, 3);
    return w.Data();
}

// Copies the first n bytes; n must not exceed the size, or the end iterator would lie outside the
// vector.
std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t n)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

TEST(ImageDetectTest, RecognisesEachKindFromAnyPosition)
{
    CByteWriter pvr;
    // 4 + 40 + 4 + 4 = 52 bytes, the length that the first field states.
    pvr.U32(52).Fill(0, 40).Tag("PVR!").U32(1);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ImageFileType expected;
        int64_t endOffset;  // where the stream is left, relative to the start
    };
    // The first entry begins like a JPEG but has only 7 bytes, so it must stay unknown. The end
    // offset is 0 except for a recognised TGA, where the stream is left behind the 18-byte header.
    const Case cases[] = {
        {"under 8 bytes", {0xFF, 0xD8, 0, 0, 0, 0, 0}, Engine::Graphics::ImageFileUnknown, 0},
        {"DDS without FourCC flag", DdsHeader(0x40, "DXT3"), Engine::Graphics::ImageFileUnknown, 0},
        {"DDS DXT3", DdsHeader(4, "DXT3"), Engine::Graphics::ImageFileDDS, 0},
        {"DDS DXT9", DdsHeader(4, "DXT9"), Engine::Graphics::ImageFileUnknown, 0},
        {"DDS ATCI", DdsHeader(4, "ATCI"), Engine::Graphics::ImageFileATC, 0},
        {"DDS ETC", DdsHeader(4, "ETC "), Engine::Graphics::ImageFileETC, 0},
        {"DDS header cut short", Prefix(DdsHeader(4, "DXT1"), 100), Engine::Graphics::ImageFileUnknown, 0},
        {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, Engine::Graphics::ImageFilePNG, 0},
        {"JPEG", {0xFF, 0xD8, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, Engine::Graphics::ImageFileJPEG, 0},
        {"PSD", {'8', 'B', 'P', 'S', 0, 1, 0, 0}, Engine::Graphics::ImageFilePSD, 0},
        {"FIMG", {'F', 'I', 'M', 'G', 0, 0, 1, 0}, Engine::Graphics::ImageFileFIMG, 0},
        {"JP2 signature box", {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A},
         Engine::Graphics::ImageFileJPEG2000, 0},
        {"PVR", pvr.Data(), Engine::Graphics::ImageFilePVR, 0},
        {"TGA", TgaHeaderBytes(2), Engine::Graphics::ImageFileTGA, 18},
        {"TGA of width 0", TgaHeaderBytes(0), Engine::Graphics::ImageFileUnknown, 0},
        {"anything else", {'h', 'e', 'l', 'l', 'o', ' ', 'y', 'o'}, Engine::Graphics::ImageFileUnknown, 0},
    };
    // The image begins behind five filler bytes. Detection that read from position 0, or went back
    // to 0 afterwards, would fail here.
    const int64_t p = 5;
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(p, 0xEE);
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        CImageMemoryStream stream(bytes.data(), bytes.size());
        ASSERT_EQ(stream.Seek(p, CImageStream::SeekBegin), p);
        EXPECT_EQ(CBitmapIO::DetectType(stream), c.expected) << c.name;
        EXPECT_EQ(stream.Tell(), p + c.endOffset) << c.name;
    }
}

TEST(ImageDetectTest, LoadFailsForUnknownKindsAndHeaderOnlyContainers)
{
    const std::vector<uint8_t> unknown = {'x', 'y', 'z', 0, 1, 2, 3, 4, 5};
    // The DDS header is recognised by DetectType, yet loading it must fail as it does for the
    // unknown bytes. Recognition alone does not promise that pixels come out.
    for (const std::vector<uint8_t>& bytes : {DdsHeader(4, "DXT1"), unknown}) {
        CImageBuffer image;
        EXPECT_FALSE(ImageTest::LoadBytes(bytes, image));
        EXPECT_EQ(image.m_pPixels, nullptr);
    }
}

// Heap in use now: the main arena and the blocks mapped on their own (where a huge allocation lands).
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A memory stream that notes the most heap in use at any read. Readers allocate their pixels between the header and
// the image data, so a read of the data sees that allocation.
class CHeapWatchingStream : public CImageMemoryStream {
public:
    // Borrows the vector's bytes, so the vector must outlive the stream. The starting level is
    // taken after the base class has been constructed and so includes what that allocated.
    explicit CHeapWatchingStream(const std::vector<uint8_t>& bytes)
        : CImageMemoryStream(bytes.data(), bytes.size()), m_Start(HeapInUse())
    {
    }
    size_t Read(void* buffer, size_t count) override
    {
        // Samples before passing the read on. An allocation made after the last read is therefore
        // not seen.
        m_Peak = std::max(m_Peak, HeapInUse());
        return CImageMemoryStream::Read(buffer, count);
    }
    // The growth of the heap over the reads, from where it stood when the stream was made.
    size_t Growth() const { return m_Peak > m_Start ? m_Peak - m_Start : 0; }

private:
    size_t m_Start;
    size_t m_Peak = 0;
};

// Far below what the damaged headers claim (over a gigabyte), far above what their few bytes decode to.
constexpr size_t kSmallFileHeapLimit = size_t{64} << 20;

// JPEG -----------------------------------------------------------------------------------------------------------

std::vector<uint8_t> EncodeJpeg(const CImageBuffer& image, int32_t channel, int32_t quality = 95)
{
    size_t size = 0;
    uint8_t* p = CBitmapIO::EncodeJPEG(image, quality, channel, size);
    EXPECT_NE(p, nullptr);
    return Take(p, size);
}

// The alpha argument fills the alpha of a normal read. With alphaOnly the image must already have
// pixels of the file's size, and component says which colour of the file goes into their alpha.
bool ReadJpeg(const std::vector<uint8_t>& bytes, CImageBuffer& image, uint8_t alpha, bool alphaOnly = false,
              int32_t component = 0)
{
    CImageMemoryStream stream(bytes.data(), bytes.size());
    return CBitmapIO::ReadJPEG(image, stream, alpha, alphaOnly, component);
}

TEST(JpegTest, GreyFileReadsAsGreyWithTheDefaultAlpha)
{
    CImageBuffer source;
    // Only channel 0 carries a value, so a result near 100 in all three colours shows that this
    // channel was encoded and then spread.
    ImageTest::Fill(source, 16, 16, [](int32_t, int32_t) { return Pixel{100, 0, 0, 0}; });
    CImageBuffer image;
    ASSERT_TRUE(ReadJpeg(EncodeJpeg(source, 0), image, 128));
    ASSERT_EQ(image.m_Width, 16);
    ASSERT_EQ(image.m_Height, 16);
    EXPECT_EQ(image.m_Format, CPixelFormat::R8G8B8A8);
    for (const Pixel& p : ImageTest::AllPixels(image)) {
        // JPEG is lossy, hence the tolerance. Green and blue are copies of red and must match it
        // exactly.
        EXPECT_NEAR(p[0], 100, 2);
        EXPECT_EQ(p[1], p[0]);
        EXPECT_EQ(p[2], p[0]);
        EXPECT_EQ(p[3], 128);
    }
}

TEST(JpegTest, AlphaOnlyModeTakesOneComponentAndKeepsTheColours)
{
    CImageBuffer source;
    ImageTest::Fill(source, 16, 8, [](int32_t, int32_t) { return Pixel{40, 150, 220, 0}; });
    const std::vector<uint8_t> file = EncodeJpeg(source, -1);

    CImageBuffer image;
    ImageTest::Fill(image, 16, 8, [](int32_t, int32_t) { return Pixel{1, 2, 3, 4}; });
    // Component 1 is green, 150 in the source. It goes into alpha while the colours 1, 2, 3
    // prepared in the image stay as they are.
    ASSERT_TRUE(ReadJpeg(file, image, 0, true, 1));
    for (const Pixel& p : ImageTest::AllPixels(image)) {
        EXPECT_EQ(p[0], 1);
        EXPECT_EQ(p[1], 2);
        EXPECT_EQ(p[2], 3);
        EXPECT_NEAR(p[3], 150, 4);
    }

    // A component outside the pixel, or an image of another size, fails and clears the image.
    struct Case {
        int32_t width;
        int32_t component;
    };
    for (const Case c : {Case{16, 3}, Case{16, -1}, Case{15, 0}}) {
        // Refilled for each case because a failure clears the image, and a cleared one would fail
        // the next case for the wrong reason.
        ImageTest::Fill(image, c.width, 8, [](int32_t, int32_t) { return Pixel{1, 2, 3, 4}; });
        EXPECT_FALSE(ReadJpeg(file, image, 0, true, c.component)) << c.width << " " << c.component;
        EXPECT_EQ(image.m_pPixels, nullptr);
        EXPECT_EQ(image.m_Width, 0);
    }
}

// Position of the first marker of this type (0xFF, type) in a JPEG file.
size_t FindJpegMarker(const std::vector<uint8_t>& file, uint8_t type)
{
    for (size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == type)
            return i;
    ADD_FAILURE() << "no marker " << int{type};
    return 0;
}

// A file cut inside its scan data loads at its full size: the rows it still holds are right and libjpeg fills the
// rest (a flat grey once the data is gone). A file cut inside its header, empty or damaged fails.
TEST(JpegTest, CutScanDataLoadsWithTheRestFilledButCutHeadersFail)
{
    CImageBuffer source;
    ImageTest::Fill(source, 64, 64, [](int32_t x, int32_t y) {
        return Pixel{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), static_cast<uint8_t>(x ^ y), 0};
    });
    const std::vector<uint8_t> file = EncodeJpeg(source, -1);
    const size_t scan = FindJpegMarker(file, 0xDA);
    // The two bytes after the marker hold the segment's length, high byte first, and that length
    // counts itself. Marker position + 2 + length is therefore the first byte of compressed data.
    const size_t scanData = scan + 2 + (size_t{file[scan + 2]} << 8 | file[scan + 3]);
    CImageBuffer image;
    // The midpoint between the start of the scan data and the end of the file, so headers are
    // whole and about half of the picture's data is left.
    ASSERT_TRUE(ReadJpeg(std::vector<uint8_t>(file.begin(), file.begin() + (scanData + file.size()) / 2), image, 77));
    ASSERT_EQ(image.m_Width, 64);
    ASSERT_EQ(image.m_Height, 64);
    // These rows lie in the first 8, whose data comes at the start of the scan and so survives the
    // cut.
    for (const int32_t y : {0, 3, 7})
        for (const int32_t x : {0, 20, 63}) {
            const Pixel p = At(image, x, y);
            const Pixel q = At(source, x, y);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p[c], q[c], 16) << x << "," << y << " channel " << c;
            EXPECT_EQ(p[3], 77);
        }
    for (const int32_t x : {0, 31, 63}) {
        const Pixel p = At(image, x, 63);
        // Colour 128 is what the decoder leaves where the data has run out. The alpha is still the
        // requested default, so filled rows are handled like decoded ones.
        EXPECT_EQ(p, (Pixel{128, 128, 128, 77})) << x;
    }
    // Only the end marker missing: every row is there.
    ASSERT_TRUE(ReadJpeg(std::vector<uint8_t>(file.begin(), file.end() - 2), image, 255));
    EXPECT_EQ(image.m_Width, 64);
    EXPECT_NEAR(At(image, 63, 63)[1], 252, 16);

    // Ends six bytes into the frame header, between the two bytes of the height, so no size can be
    // known.
    const std::vector<uint8_t> cutHeader(file.begin(), file.begin() + FindJpegMarker(file, 0xC0) + 6);
    const std::vector<uint8_t> cutBeforeScan(file.begin(), file.begin() + scan);
    // A frame header that states a length of 3, too short for the size fields it has to hold.
    const std::vector<uint8_t> damaged = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 0x00, 0x00};
    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>{}, damaged, std::vector<uint8_t>{0xFF, 0xD8}, cutHeader, cutBeforeScan}) {
        // Starts from an image with pixels, so that the checks below prove the failed read cleared
        // it.
        ImageTest::Fill(image, 4, 4, [](int32_t, int32_t) { return Pixel{1, 2, 3, 4}; });
        EXPECT_FALSE(ReadJpeg(bytes, image, 255)) << bytes.size();
        EXPECT_EQ(image.m_pPixels, nullptr);
        EXPECT_EQ(image.m_Width, 0);
    }
}

// A header claiming 20000 x 20000 pixels (1.6 GB as R8G8B8A8) in front of the data of a 64 x 64 image, whole or
// cut inside the scan: sides above 16384 fail before any pixel memory is taken. The fuzzer's 552-byte file is the
// second case.
TEST(JpegTest, HeaderClaimingMoreThanTheDataHoldsFailsWithoutAHugeAllocation)
{
    CImageBuffer source;
    ImageTest::Fill(source, 64, 64, [](int32_t x, int32_t y) {
        return Pixel{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 9, 0};
    });
    // A colour file and a grey one, as they differ in their number of components and so in how
    // rows are converted.
    for (const int32_t channel : {-1, 0}) {
        std::vector<uint8_t> whole = EncodeJpeg(source, channel);
        const size_t frame = FindJpegMarker(whole, 0xC0);
        // In the frame header the height follows the marker, the length and the precision byte, at
        // offset 5, and the width is at offset 7. 20000 is 0x4E20, stored as 0x4E and then 0x20.
        for (const size_t at : {frame + 5, frame + 7}) {
            whole[at] = 20000 >> 8;
            whole[at + 1] = 20000 & 0xFF;
        }
        const size_t scan = FindJpegMarker(whole, 0xDA);
        const size_t scanData = scan + 2 + (size_t{whole[scan + 2]} << 8 | whole[scan + 3]);
        // Keeps all headers and four bytes of the scan data.
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + scanData + 4);
        const std::vector<uint8_t>* files[] = {&whole, &cut};
        for (const std::vector<uint8_t>* pFile : files) {
            CHeapWatchingStream stream(*pFile);
            CImageBuffer image;
            EXPECT_FALSE(CBitmapIO::ReadJPEG(image, stream, 255, false, 0)) << pFile->size() << " bytes";
            EXPECT_EQ(image.m_pPixels, nullptr);
            // The failure alone would not show when it was found out; the heap limit shows that
            // the claimed size was never allocated.
            EXPECT_LT(stream.Growth(), kSmallFileHeapLimit) << pFile->size() << " bytes";
        }
    }
}

// Within the side cap a cut file gets the size its header states; one pixel past it in either direction fails.
TEST(JpegTest, StatedSizeIsKeptUpToTheSideCap)
{
    CImageBuffer source;
    ImageTest::Fill(source, 64, 64, [](int32_t, int32_t) { return Pixel{50, 50, 50, 0}; });
    const std::vector<uint8_t> file = EncodeJpeg(source, 0);
    const size_t frame = FindJpegMarker(file, 0xC0);
    const struct {
        int32_t width, height;
        bool loads;
    } cases[] = {{1500, 700, true}, {16385, 8, false}, {8, 16385, false}};
    for (const auto& c : cases) {
        std::vector<uint8_t> claimed = file;
        // High byte first and the height before the width: 1500 is stored as 5 and 220, since 5 *
        // 256 + 220 = 1500.
        claimed[frame + 5] = static_cast<uint8_t>(c.height >> 8);
        claimed[frame + 6] = static_cast<uint8_t>(c.height);
        claimed[frame + 7] = static_cast<uint8_t>(c.width >> 8);
        claimed[frame + 8] = static_cast<uint8_t>(c.width);
        CImageBuffer image;
        EXPECT_EQ(ReadJpeg(claimed, image, 255), c.loads) << c.width << "x" << c.height;
        EXPECT_EQ(image.m_Width, c.loads ? c.width : 0);
        EXPECT_EQ(image.m_Height, c.loads ? c.height : 0);
    }
}

// Rows past the first block of new pixels land where they belong.
TEST(JpegTest, LargeImageReadsWholeAcrossGrowth)
{
    constexpr int32_t kSide = 1100;  // 4.8 MB of pixels
    CImageBuffer source;
    // Three grey bands. Rows that ended up in the wrong place when the pixel block grew would show
    // the grey of another band.
    ImageTest::Fill(source, kSide, kSide, [](int32_t, int32_t y) {
        const uint8_t v = y < 400 ? 40 : y < 1000 ? 200 : 120;
        return Pixel{v, v, v, 0};
    });
    CImageBuffer image;
    ASSERT_TRUE(ReadJpeg(EncodeJpeg(source, 0), image, 77));
    ASSERT_EQ(image.m_Width, kSide);
    ASSERT_EQ(image.m_Height, kSide);
    // Both ends of the image and rows ten away from each change of band, so that blur at an edge
    // does not affect the tolerance.
    for (const int32_t y : {0, 390, 410, 990, 1010, kSide - 1})
        for (const int32_t x : {0, 555, kSide - 1}) {
            const Pixel p = At(image, x, y);
            EXPECT_NEAR(p[0], y < 400 ? 40 : y < 1000 ? 200 : 120, 3) << x << "," << y;
            EXPECT_EQ(p[3], 77);
        }
}

// PNG ------------------------------------------------------------------------------------------------------------

struct CPngSpec {
    uint32_t width = 1;
    uint32_t height = 1;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    int interlace = PNG_INTERLACE_NONE;
    std::vector<png_color> palette;
    std::vector<uint8_t> transparency;
    // Rows as libpng takes them (16-bit samples big-endian, low depths packed).
    std::vector<std::vector<uint8_t>> rows;
};

// The write callback: libpng hands over the file in pieces, and each is appended to the vector
// registered as its io pointer.
void CollectPng(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Has to exist although it does nothing: given no flush function, libpng uses one that takes the
// io pointer for a FILE, and here it is a vector.
void NoFlush(png_structp)
{
}

// The libpng calls, in a frame whose locals are all trivially destructible, as a longjmp target needs.
bool WritePngWith(png_structp png, png_infop info, const CPngSpec& s, png_bytep* rows, std::vector<uint8_t>* out)
{
    // libpng reports an error by jumping back here, where setjmp then returns a value other than
    // 0. The caller still owns both structures and frees them on either outcome.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_write_fn(png, out, CollectPng, NoFlush);
    // The header fields must be set before the palette and transparency, and all of them before
    // png_write_info, which writes those chunks out.
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType, s.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.transparency.empty())
        png_set_tRNS(png, info, s.transparency.data(), static_cast<int>(s.transparency.size()), nullptr);
    png_write_info(png, info);
    // Goes through the rows as often as the interlacing needs, so the caller passes plain rows
    // even for an interlaced file.
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// Writes PNGs the layer's own writer never makes.
std::vector<uint8_t> WriteSpecialPng(const CPngSpec& s)
{
    std::vector<uint8_t> out;
    std::vector<png_bytep> rows;
    // libpng wants pointers to non-const bytes here. They point into s.rows, which must stay
    // unchanged until writing is done.
    for (const auto& row : s.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    EXPECT_TRUE(WritePngWith(png, info, s, rows.data(), &out)) << "libpng failed writing a fixture";
    png_destroy_write_struct(&png, &info);
    return out;
}

// The chunk handler may be null, in which case chunks unknown to libpng go unreported.
bool ReadPng(const std::vector<uint8_t>& bytes, CImageBuffer& image, uint8_t alpha = 255, bool alphaOnly = false,
             CPngChunkHandler* handler = nullptr)
{
    CImageMemoryStream stream(bytes.data(), bytes.size());
    return CBitmapIO::ReadPNG(image, stream, alpha, alphaOnly, handler);
}

TEST(PngTest, ExpandsDepthsAndPalettes)
{
    CPngSpec sixteen;
    sixteen.bitDepth = 16;
    // One pixel of three 16-bit samples. 0x00FF tells dropping the low byte, which gives 0, from
    // rounding, which would give 1.
    sixteen.rows = {{0x12, 0x34, 0xAB, 0xCD, 0x00, 0xFF}};
    CPngSpec palette;
    palette.width = 2;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{10, 20, 30}, {40, 50, 60}};
    // Alpha values by palette index. The pixels use index 1 and then 0, so the second entry's
    // colour and alpha 200 come first in the result.
    palette.transparency = {7, 200};
    palette.rows = {{1, 0}};
    CPngSpec paletteOpaque = palette;
    paletteOpaque.transparency.clear();
    CPngSpec grey2;
    grey2.width = 4;
    grey2.colorType = PNG_COLOR_TYPE_GRAY;
    grey2.bitDepth = 2;
    // The byte is 11 10 01 00 in binary. Two-bit greys are spread over the full range by 85: 255,
    // 170, 85 and 0.
    grey2.rows = {{0xE4}};  // 3, 2, 1, 0
    CPngSpec greyAlpha16;
    greyAlpha16.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha16.bitDepth = 16;
    greyAlpha16.rows = {{0x80, 0x01, 0x40, 0x02}};
    CPngSpec rgba16;
    rgba16.width = 2;
    rgba16.colorType = PNG_COLOR_TYPE_RGBA;
    rgba16.bitDepth = 16;
    rgba16.rows = {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8}};
    CPngSpec rgba8;
    rgba8.width = 2;
    rgba8.colorType = PNG_COLOR_TYPE_RGBA;
    rgba8.rows = {{1, 2, 3, 4, 250, 251, 252, 0}};
    CPngSpec grey8;
    grey8.width = 2;
    grey8.colorType = PNG_COLOR_TYPE_GRAY;
    grey8.rows = {{9, 200}};
    struct Case {
        const char* name;
        // Refers to the specs declared above and does not copy them, so they must live as long as
        // the table.
        const CPngSpec& spec;
        std::vector<Pixel> expected;
    };
    const Case cases[] = {
        {"16-bit RGB keeps the high byte", sixteen, {{0x12, 0xAB, 0x00, 33}}},
        {"palette with tRNS", palette, {{40, 50, 60, 200}, {10, 20, 30, 7}}},
        {"palette without tRNS", paletteOpaque, {{40, 50, 60, 33}, {10, 20, 30, 33}}},
        {"2-bit grey", grey2, {{255, 255, 255, 33}, {170, 170, 170, 33}, {85, 85, 85, 33}, {0, 0, 0, 33}}},
        {"16-bit grey with alpha", greyAlpha16, {{0x80, 0x80, 0x80, 0x40}}},
        {"16-bit RGBA keeps the high bytes", rgba16, {{0x01, 0x03, 0x05, 0x07}, {0xF1, 0xF3, 0xF5, 0xF7}}},
        {"8-bit RGBA as it is, the default alpha unused", rgba8, {{1, 2, 3, 4}, {250, 251, 252, 0}}},
        {"8-bit grey", grey8, {{9, 9, 9, 33}, {200, 200, 200, 33}}},
    };
    for (const Case& c : cases) {
        CImageBuffer image;
        // The default alpha of 33 may appear only where the file has no alpha of its own.
        ASSERT_TRUE(ReadPng(WriteSpecialPng(c.spec), image, 33)) << c.name;
        EXPECT_EQ(ImageTest::AllPixels(image), c.expected) << c.name;
    }
}

TEST(PngTest, InterlacedImageEqualsItsPlainTwin)
{
    // Narrow and short images leave some of the seven passes empty.
    struct Size {
        uint32_t width;
        uint32_t height;
    };
    for (const Size size : {Size{13, 9}, Size{1, 1}, Size{3, 2}, Size{2, 17}, Size{4, 5}}) {
        CPngSpec plain;
        plain.width = size.width;
        plain.height = size.height;
        plain.colorType = PNG_COLOR_TYPE_RGBA;
        for (uint32_t y = 0; y < plain.height; ++y) {
            std::vector<uint8_t> row;
            // The factors make neighbouring pixels differ in red and green, so a pixel put in the
            // wrong place by a pass changes the result. Products above 255 simply wrap: 16 * 27 =
            // 432 becomes 176.
            for (uint32_t x = 0; x < plain.width; ++x)
                row.insert(row.end(), {static_cast<uint8_t>(x * 19), static_cast<uint8_t>(y * 27),
                                       static_cast<uint8_t>(x * y), static_cast<uint8_t>(255 - x)});
            plain.rows.push_back(row);
        }
        CPngSpec interlaced = plain;
        interlaced.interlace = PNG_INTERLACE_ADAM7;
        CImageBuffer a;
        CImageBuffer b;
        ASSERT_TRUE(ReadPng(WriteSpecialPng(plain), a)) << size.width << "x" << size.height;
        ASSERT_TRUE(ReadPng(WriteSpecialPng(interlaced), b)) << size.width << "x" << size.height;
        EXPECT_EQ(ImageTest::AllPixels(a), ImageTest::AllPixels(b)) << size.width << "x" << size.height;
        // Checks the last pixel against its formula as well. Comparing the two reads alone would
        // pass if both were wrong in the same way.
        const uint32_t x = size.width - 1;
        const uint32_t y = size.height - 1;
        EXPECT_EQ(At(b, x, y), (Pixel{static_cast<uint8_t>(x * 19), static_cast<uint8_t>(y * 27),
                                      static_cast<uint8_t>(x * y), static_cast<uint8_t>(255 - x)}));
    }
}

// Inserts a chunk after the 8-byte signature and the 25-byte IHDR chunk.
std::vector<uint8_t> InsertChunk(std::vector<uint8_t> png, const char* type, const std::string& data)
{
    CByteWriter chunk;
    // The length field counts the data only, without the type and the checksum.
    chunk.U32BE(static_cast<uint32_t>(data.size())).Tag(type).Bytes(data);
    // The checksum covers type and data, so the four length bytes at the front are skipped. libpng
    // would otherwise see a damaged chunk.
    const uLong crc = crc32(0, chunk.Data().data() + 4, static_cast<uInt>(chunk.Size() - 4));
    chunk.U32BE(static_cast<uint32_t>(crc));
    // 8 + 25 = 33. Each new chunk goes directly behind IHDR, so the one inserted last comes first
    // in the file.
    png.insert(png.begin() + 33, chunk.Data().begin(), chunk.Data().end());
    return png;
}

class CRecordingHandler : public CPngChunkHandler {
public:
    // Notes every name it is asked about but wants only one. Comparing the two lists then shows
    // that Handle is called just for chunks that were accepted.
    bool Wants(uint32_t name) override
    {
        asked.push_back(name);
        return name == Engine::Graphics::PngChunkName("teSt");
    }
    void Handle(uint32_t name, const uint8_t* data, size_t size) override
    {
        handled.push_back(name);
        // Copies the data with its length, as it is only lent for the duration of the call and
        // need not end with a zero.
        payload.assign(reinterpret_cast<const char*>(data), size);
    }
    std::vector<uint32_t> asked;
    std::vector<uint32_t> handled;
    std::string payload;
};

TEST(PngTest, ChunkHandlerReceivesUnknownChunks)
{
    CPngSpec spec;
    spec.rows = {{1, 2, 3}};
    const std::vector<uint8_t> file =
        InsertChunk(InsertChunk(WriteSpecialPng(spec), "teSt", "payload"), "noPe", "other");
    CRecordingHandler handler;
    CImageBuffer image;
    ASSERT_TRUE(ReadPng(file, image, 255, false, &handler));
    EXPECT_EQ(handler.handled, std::vector<uint32_t>{Engine::Graphics::PngChunkName("teSt")});
    EXPECT_EQ(handler.payload, "payload");
    // Asked once for each of the two inserted chunks, and not for the standard ones.
    EXPECT_EQ(handler.asked.size(), 2u);
    EXPECT_EQ(At(image, 0, 0), (Pixel{1, 2, 3, 255}));
}

TEST(PngTest, DamagedTruncatedOrMismatchedFilesFailAndClear)
{
    CPngSpec spec;
    spec.width = spec.height = 8;
    spec.colorType = PNG_COLOR_TYPE_GRAY;
    spec.rows.assign(8, std::vector<uint8_t>(8, 0x42));
    const std::vector<uint8_t> file = WriteSpecialPng(spec);
    std::vector<uint8_t> corrupt = file;
    // Signature and IHDR end at 33 and the IDAT length and type at 41, so this is the fifth byte
    // of its data.
    corrupt[45] ^= 0xFF;  // inside the IDAT data: the chunk's CRC no longer matches
    // The first file ends halfway and the second inside IHDR; the third has its full length but
    // fails the checksum.
    const std::vector<uint8_t> inputs[] = {
        std::vector<uint8_t>(file.begin(), file.begin() + file.size() / 2),
        std::vector<uint8_t>(file.begin(), file.begin() + 20),
        corrupt,
    };
    for (const auto& bytes : inputs) {
        CImageBuffer image;
        ImageTest::Fill(image, 8, 8, [](int32_t, int32_t) { return Pixel{1, 2, 3, 4}; });
        EXPECT_FALSE(ReadPng(bytes, image));
        EXPECT_EQ(image.m_pPixels, nullptr);
    }

    // Alpha-only: a grey picture of the image's size goes into its alpha; another size fails.
    CImageBuffer image;
    ImageTest::Fill(image, 8, 8, [](int32_t, int32_t) { return Pixel{1, 2, 3, 4}; });
    ASSERT_TRUE(ReadPng(file, image, 255, true));
    // 0x42 is the grey of the file. It replaces the alpha of 4, while the default of 255 passed in
    // is not used and the colours stay.
    EXPECT_EQ(At(image, 7, 7), (Pixel{1, 2, 3, 0x42}));
    ImageTest::Fill(image, 4, 4, [](int32_t, int32_t) { return Pixel{1, 2, 3, 4}; });
    EXPECT_FALSE(ReadPng(file, image, 255, true));
    EXPECT_EQ(image.m_pPixels, nullptr);
    EXPECT_EQ(image.m_Width, 0);
}

// A header claiming 30000 x 30000 pixels (3.6 GB as R8G8B8A8) in front of the data of an 8 x 8 image, plain or
// interlaced: fails without ever holding much memory. The fuzzer's 100-byte file is of this kind.
TEST(PngTest, HeaderClaimingMoreThanTheDataHoldsFailsWithoutAHugeAllocation)
{
    for (const int interlace : {PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7}) {
        CPngSpec spec;
        spec.width = spec.height = 8;
        spec.colorType = PNG_COLOR_TYPE_RGBA;
        spec.interlace = interlace;
        // 32 bytes a row, 8 pixels of 4 bytes.
        spec.rows.assign(8, std::vector<uint8_t>(32, 0x42));
        std::vector<uint8_t> file = WriteSpecialPng(spec);
        // IHDR: width and height at 16, its CRC over type and data at 29.
        for (const size_t at : {size_t{16}, size_t{20}}) {
            const uint32_t side = 30000;
            // Four bytes, the highest first: 30000 is 0x7530 and is stored as 0, 0, 0x75, 0x30.
            for (size_t i = 0; i < 4; ++i)
                file[at + i] = static_cast<uint8_t>(side >> (24 - 8 * i));
        }
        // Computed again over the 4 type bytes and 13 data bytes starting at 12. With the old
        // checksum the file would be refused as damaged, and the claimed size would never be put
        // to the test.
        const uLong crc = crc32(0, file.data() + 12, 17);
        for (size_t i = 0; i < 4; ++i)
            file[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        CHeapWatchingStream stream(file);
        CImageBuffer image;
        EXPECT_FALSE(CBitmapIO::ReadPNG(image, stream, 255, false, nullptr)) << interlace;
        EXPECT_EQ(image.m_pPixels, nullptr);
        // Read samples the heap each time more data is wanted, so pixels allocated for the stated
        // size ahead of the image data would show up here.
        EXPECT_LT(stream.Growth(), kSmallFileHeapLimit) << interlace;
    }
}

// Rows past the first block of new pixels land where they belong, plain or interlaced.
TEST(PngTest, LargeImageReadsExactlyAcrossGrowth)
{
    CPngSpec plain;
    plain.width = 1200;  // 4.8 MB of pixels
    plain.height = 1000;
    plain.colorType = PNG_COLOR_TYPE_RGB;
    for (uint32_t y = 0; y < plain.height; ++y) {
        std::vector<uint8_t> row;
        // Red gives the column and green the row, but green repeats every 256 rows. Blue, the high
        // byte of y, tells row 10 from row 266.
        for (uint32_t x = 0; x < plain.width; ++x)
            row.insert(row.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(y >> 8)});
        plain.rows.push_back(row);
    }
    CPngSpec interlaced = plain;
    interlaced.interlace = PNG_INTERLACE_ADAM7;
    // R8G8B8A8 rows are decoded straight into the image's rows, which move when the block grows.
    CPngSpec withAlpha = plain;
    withAlpha.colorType = PNG_COLOR_TYPE_RGBA;
    for (uint32_t y = 0; y < withAlpha.height; ++y) {
        // A reference, so the copied RGB row is rebuilt in place with four bytes to a pixel.
        std::vector<uint8_t>& row = withAlpha.rows[y];
        row.clear();
        for (uint32_t x = 0; x < withAlpha.width; ++x)
            row.insert(row.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(y >> 8), 5});
    }
    for (const CPngSpec* pSpec : {&plain, &interlaced, &withAlpha}) {
        CImageBuffer image;
        // The default alpha equals the 5 stored in the RGBA file, so one expected pixel serves all
        // three files.
        ASSERT_TRUE(ReadPng(WriteSpecialPng(*pSpec), image, 5)) << pSpec->interlace << " " << pSpec->colorType;
        ASSERT_EQ(image.m_Width, 1200);
        ASSERT_EQ(image.m_Height, 1000);
        // Stops at the first difference and reports it once per file; a check on each of the 1.2
        // million pixels could flood the output.
        bool same = true;
        for (int32_t y = 0; y < image.m_Height && same; ++y)
            for (int32_t x = 0; x < image.m_Width && same; ++x)
                same = At(image, x, y) == Pixel{static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                                static_cast<uint8_t>(y >> 8), 5};
        EXPECT_TRUE(same) << pSpec->interlace << " " << pSpec->colorType;
    }
}

// Writers and encoders -------------------------------------------------------------------------------------------

void FillPattern(CImageBuffer& image)
{
    ImageTest::Fill(image, 7, 5, [](int32_t x, int32_t y) {
        return Pixel{static_cast<uint8_t>(x * 31), static_cast<uint8_t>(y * 47), static_cast<uint8_t>(x * y * 5),
                     static_cast<uint8_t>(200 - x * 10)};
    });
}

TEST(ImageEncodeTest, PngRoundTripsExactly)
{
    CImageBuffer source;
    FillPattern(source);
    struct Case {
        const char* name;
        bool withAlpha;
        int32_t channel;
    };
    for (const Case c : {Case{"RGBA", true, -1}, Case{"RGB", false, -1}, Case{"grey of channel 2", false, 2}}) {
        const std::vector<uint8_t> file =
            ImageTest::Encoded([&](size_t& n) { return CBitmapIO::EncodePNG(source, c.withAlpha, c.channel, n); });
        CImageBuffer image;
        ASSERT_TRUE(ReadPng(file, image, 9)) << c.name;
        for (int32_t y = 0; y < source.m_Height; ++y)
            for (int32_t x = 0; x < source.m_Width; ++x) {
                const Pixel s = At(source, x, y);
                // A grey file spreads blue over all colours. Both files without alpha come back
                // with the default of 9, and only the RGBA file keeps the source's own.
                const Pixel expected = c.channel == 2  ? Pixel{s[2], s[2], s[2], 9}
                                       : c.withAlpha ? s
                                                     : Pixel{s[0], s[1], s[2], 9};
                ASSERT_EQ(At(image, x, y), expected) << c.name << " at " << x << "," << y;
            }
    }
}

TEST(ImageEncodeTest, Jpeg2000AtRateZeroRoundTripsExactly)
{
    CImageBuffer source;
    FillPattern(source);
    // Colour first, then the green channel alone as a grey picture.
    for (int32_t channel : {-1, 1}) {
        const std::vector<uint8_t> file =
            ImageTest::Encoded([&](size_t& n) { return CBitmapIO::EncodeJPEG2000(source, 0.0f, channel, n); });
        CImageBuffer image;
        ASSERT_TRUE(ImageTest::LoadBytes(file, image, 66)) << channel;
        ASSERT_EQ(image.m_Width, 7);
        ASSERT_EQ(image.m_Height, 5);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                const Pixel s = At(source, x, y);
                // Alpha is not stored in either case, so the loader's default of 66 takes its
                // place.
                const Pixel expected = channel < 0 ? Pixel{s[0], s[1], s[2], 66} : Pixel{s[1], s[1], s[1], 66};
                ASSERT_EQ(At(image, x, y), expected) << channel << " at " << x << "," << y;
            }
    }
}

TEST(ImageEncodeTest, EncodersReturnExactlyTheWritersFile)
{
    CImageBuffer source;
    FillPattern(source);
    struct Case {
        const char* name;
        std::function<uint8_t*(size_t&)> encode;
        std::function<bool(CImageStream&)> write;
    };
    // Each format is encoded once to memory and once through a stream on a real file with the same
    // settings. The bytes must agree, so an encoder cannot differ from its writer in the header or
    // in how it finishes the file.
    const Case cases[] = {
        {"PNG", [&](size_t& n) { return CBitmapIO::EncodePNG(source, true, -1, n); },
         [&](CImageStream& s) { return CBitmapIO::WritePNG(source, s, true, -1); }},
        {"JPEG", [&](size_t& n) { return CBitmapIO::EncodeJPEG(source, 80, -1, n); },
         [&](CImageStream& s) { return CBitmapIO::WriteJPEG(source, s, 80, -1); }},
        {"JPEG 2000", [&](size_t& n) { return CBitmapIO::EncodeJPEG2000(source, 20.0f, -1, n); },
         [&](CImageStream& s) { return CBitmapIO::WriteJPEG2000(source, s, 20.0f, -1); }},
        {"TGA", [&](size_t& n) { return CBitmapIO::EncodeTGA(source, n); },
         [&](CImageStream& s) { return CBitmapIO::WriteTGA(source, s); }},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> encoded = ImageTest::Encoded(c.encode);
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        CImageFileStream stream(file);
        ASSERT_TRUE(c.write(stream)) << c.name;
        std::vector<uint8_t> written(static_cast<size_t>(stream.GetSize()));
        // Writing leaves the position at the end of the file, where a read would return nothing.
        stream.Seek(0, CImageStream::SeekBegin);
        EXPECT_EQ(stream.Read(written.data(), written.size()), written.size());
        std::fclose(file);
        // Without this check two empty results would count as equal.
        EXPECT_FALSE(encoded.empty()) << c.name;
        EXPECT_EQ(encoded, written) << c.name;
    }
}

TEST(ImageEncodeTest, WritersRefuseAChannelAboveThreeOrNoPixels)
{
    CImageBuffer source;
    FillPattern(source);
    CImageBuffer empty;
    // Starts at 1 so that the check for 0 proves the failed encoder has set the size itself.
    size_t size = 1;
    // Channels run from 0 to 3, and 4 is the first one outside the pixel. The calls with the empty
    // image use valid settings, so the missing pixels are the only reason left to refuse.
    EXPECT_EQ(CBitmapIO::EncodePNG(source, false, 4, size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(CBitmapIO::EncodeJPEG(source, 90, 4, size), nullptr);
    EXPECT_EQ(CBitmapIO::EncodeJPEG2000(source, 0.0f, 4, size), nullptr);
    EXPECT_EQ(CBitmapIO::EncodePNG(empty, true, -1, size), nullptr);
    EXPECT_EQ(CBitmapIO::EncodeJPEG(empty, 90, -1, size), nullptr);
    EXPECT_EQ(CBitmapIO::EncodeJPEG2000(empty, 0.0f, -1, size), nullptr);
}

TEST(ImageEncodeTest, DamagedFilesOfEveryKindNeverCrash)
{
    CImageBuffer source;
    FillPattern(source);
    using ImageTest::Encoded;
    ImageTest::LoadDamagedVariants(Encoded([&](size_t& n) { return CBitmapIO::EncodeJPEG(source, 80, -1, n); }));
    ImageTest::LoadDamagedVariants(Encoded([&](size_t& n) { return CBitmapIO::EncodePNG(source, true, -1, n); }));
    ImageTest::LoadDamagedVariants(
        ImageTest::Encoded([&](size_t& n) { return CBitmapIO::EncodeJPEG2000(source, 0.0f, -1, n); }), 3);
    ImageTest::LoadDamagedVariants(ImageTest::Encoded([&](size_t& n) { return CBitmapIO::EncodeTGA(source, n); }));
}

// JPEG 2000 files of layouts the layer's writer never makes.
std::vector<uint8_t> WriteSpecialJp2(int components, uint32_t subsampling)
{
    const uint32_t w = 4;
    const uint32_t h = 4;
    std::vector<opj_image_cmptparm_t> parts(components);
    for (int c = 0; c < components; ++c) {
        // Clears the fields that are not set below, so the samples are unsigned and start at the
        // origin.
        parts[c] = {};
        parts[c].dx = parts[c].dy = c == 0 ? 1 : subsampling;
        // Rounds up, so a partly covered step still gets a sample: (4 + 2 - 1) / 2 = 2 with a
        // subsampling of 2, and 4 with 1.
        parts[c].w = (w + parts[c].dx - 1) / parts[c].dx;
        parts[c].h = (h + parts[c].dy - 1) / parts[c].dy;
        parts[c].prec = 8;
    }
    opj_image_t* image = opj_image_create(components, parts.data(), OPJ_CLRSPC_SRGB);
    // The picture's extent is not taken from the components and has to be set by hand.
    image->x1 = w;
    image->y1 = h;
    for (int c = 0; c < components; ++c)
        for (uint32_t i = 0; i < parts[c].w * parts[c].h; ++i)
            image->comps[c].data[i] = 10 * (c + 1);
    CImageMemoryStream sink;
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    // No release function is given because the sink is a local of this function; destroying the
    // stream must not free it.
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, [](void* b, OPJ_SIZE_T n, void* u) -> OPJ_SIZE_T {
        return static_cast<CImageMemoryStream*>(u)->Write(b, n);
    });
    // Skipping reports the distance on success and -1 on failure, unlike the seek function below,
    // which answers only yes or no.
    opj_stream_set_skip_function(stream, [](OPJ_OFF_T n, void* u) -> OPJ_OFF_T {
        return static_cast<CImageMemoryStream*>(u)->Seek(n, CImageStream::SeekCurrent) < 0 ? -1 : n;
    });
    // Seeking back is needed because the length of the code stream's box is filled in only after
    // its contents have been written.
    opj_stream_set_seek_function(stream, [](OPJ_OFF_T n, void* u) -> OPJ_BOOL {
        return static_cast<CImageMemoryStream*>(u)->Seek(n, CImageStream::SeekBegin) >= 0;
    });
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // A rate of 0 asks for no loss, so the samples can be compared exactly after reading.
    parameters.tcp_rates[0] = 0;
    parameters.cp_disto_alloc = 1;
    // Two resolutions mean one halving, from 4 x 4 to 2 x 2, which a picture this small can still
    // take.
    parameters.numresolution = 2;
    // The steps must run in this order, and the chain stops at the first that fails. Ending the
    // compression also writes out what the stream still buffers, so the sink is complete only
    // after it.
    const bool ok = opj_setup_encoder(codec, &parameters, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    EXPECT_TRUE(ok);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    opj_image_destroy(image);
    return std::vector<uint8_t>(sink.GetData(), sink.GetData() + sink.GetSize());
}

TEST(Jpeg2000Test, UsesThreeComponentsAndRefusesSubsampledOnes)
{
    CImageBuffer image;
    ASSERT_TRUE(ImageTest::LoadBytes(WriteSpecialJp2(4, 1), image, 5));
    // The fourth component is 40 everywhere but is not taken for alpha; the default of 5 is used.
    EXPECT_EQ(At(image, 3, 3), (Pixel{10, 20, 30, 5}));
    ASSERT_TRUE(ImageTest::LoadBytes(WriteSpecialJp2(2, 1), image, 5));
    // With two components only the first counts, and it is read as grey.
    EXPECT_EQ(At(image, 3, 3), (Pixel{10, 10, 10, 5}));
    // The second and third components have 2 x 2 samples for 4 x 4 pixels. Such a file is refused,
    // not scaled up.
    EXPECT_FALSE(ImageTest::LoadBytes(WriteSpecialJp2(3, 2), image, 5));

    CImageBuffer source;
    FillPattern(source);
    const std::vector<uint8_t> file =
        ImageTest::Encoded([&](size_t& n) { return CBitmapIO::EncodeJPEG2000(source, 0.0f, -1, n); });
    // A cut JPEG 2000 file fails even halfway through its data, where a cut JPEG still loads with
    // the rest filled.
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>(file.begin(), file.begin() + file.size() / 2),
                                               std::vector<uint8_t>(file.begin(), file.begin() + 40)})
        EXPECT_FALSE(ImageTest::LoadBytes(bytes, image));
}

// Bitmaps --------------------------------------------------------------------------------------------------------

TEST(BitmapLoadTest, LoadsAPngStreamAndLeavesTheBitmapAloneOnFailure)
{
    CImageBuffer source;
    FillPattern(source);
    const std::vector<uint8_t> file =
        ImageTest::Encoded([&](size_t& n) { return CBitmapIO::EncodePNG(source, true, -1, n); });
    CMemFile stream(file.data(), static_cast<int>(file.size()));
    Engine::CRefPtr<CBitmap> bitmap(new CBitmap);
    // Gives the bitmap pixels of another size first, so Load has something to replace and not just
    // an empty bitmap to fill.
    ASSERT_TRUE(bitmap->Create(2, 2));
    ASSERT_TRUE(bitmap->Load(stream));
    EXPECT_EQ(bitmap->m_Width, 7);
    EXPECT_EQ(bitmap->m_Height, 5);
    EXPECT_EQ(bitmap->m_Format, CPixelFormat::R8G8B8A8);
    // The loaded pixels belong to the bitmap, which has to release them.
    EXPECT_FALSE(bitmap->m_bPixelsNotOwned);
    // The raw bytes can be compared because rows are packed without padding: 7 * 5 * 4 = 140
    // bytes.
    EXPECT_EQ(std::memcmp(bitmap->m_pPixels, source.m_pPixels, 7 * 5 * 4), 0);

    const uint8_t* pixels = bitmap->m_pPixels;
    CMemFile unknown("not an image file", 17);
    EXPECT_FALSE(bitmap->Load(unknown));
    // Compares the pointer itself: a failed Load must keep the very same block, not an equal copy.
    // The image readers tested above behave differently and clear their target when they fail.
    EXPECT_EQ(bitmap->m_pPixels, pixels);
    EXPECT_EQ(bitmap->m_Width, 7);
    EXPECT_EQ(bitmap->m_Height, 5);
}

}  // namespace
