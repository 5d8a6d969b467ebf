/*
 * Tests how animation pages are loaded from a sprite-file stream, encoded under a profile and
 * prepared for compression. The load tests encode a small gradient, place the blocks in a byte
 * buffer behind some filler and point an image at them by offset and size. The encoding tests go
 * the other way: a page and a profile produce a record, which is checked directly or decoded
 * again. The last test forks a child with little address space to see which error a failed
 * allocation gives.
 */
#include "engine/graphics/sprites/AnimBitmap.h"

#include "engine/core/Archive.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/ImageMemoryStream.h"
#include "engine/graphics/sprites/SprProfile.h"
#include "SprTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using AnimSDK::CAnimBitmap;
using AnimSDK::CEncodedImage;
using Engine::Graphics::CBitmapIO;
using Engine::Graphics::CImageBuffer;
using Engine::Graphics::CPixelFormat;
using SprSDK::CSprProfile;
using SprTest::ErrorOf;
using SprTest::FillImage;
using SprTest::Pixel;
using SprTest::PixelAt;

namespace {

// The tests compare these texts with the whole error message, so a change of wording in the loader
// or encoder must be made here too.
const char kPackSizeError[] = "AnimSDK::CAnimBitmap::LoadImageFromSprFile - m_ImagePackSize < 0";
const char kLoadError[] = "AnimSDK::CAnimBitmap::LoadImageFromSprFile - BitmapIO.Load Error";
const char kImageError[] = "CAnimBitmap::Serialize::CompressImage(...) : FAILED : Unable to save bitmap";
const char kAlphaError[] = "CAnimBitmap::Serialize::CompressAlpha(...) : FAILED : Unable to save bitmap";

// Runs a memory encoder (size_t& -> block) and takes over its block.
template <class Encoder>
std::vector<uint8_t> Encoded(const Encoder& encode)
{
    size_t size = 0;
    uint8_t* pBlock = encode(size);
    std::vector<uint8_t> bytes(pBlock, pBlock + size);
    // The block is given back with free, so an encoder passed in here must return malloc memory;
    // its bytes are copied out first.
    std::free(pBlock);
    return bytes;
}

// Red follows x, green follows y and alpha mixes both, so swapped axes or channels show up: pixel
// (1, 2) is {40, 60, 200, 40}.
Pixel Gradient(int32_t x, int32_t y)
{
    return {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 30), 200, static_cast<uint8_t>(x * 20 + y * 10)};
}

// A sprite-file stream: some leading bytes, then the blocks, each remembered by the image.
struct CBlocks {
    // The 16 filler bytes put the first block at offset 16, so a loader that ignored the offset
    // would start in 0xCD bytes.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(16, 0xCD);

    int32_t Add(const std::vector<uint8_t>& block)
    {
        const int32_t offset = static_cast<int32_t>(bytes.size());
        bytes.insert(bytes.end(), block.begin(), block.end());
        return offset;
    }
};

TEST(AnimBitmap, LoadRefusesImagesWithoutImageData)
{
    // A size of 0 is refused like a negative one. The image holds pixels beforehand, so the checks
    // after the error show that a refused load neither replaces nor frees them.
    for (int32_t packSize : {0, -1}) {
        CAnimBitmap image;
        FillImage(image, 2, 2, Gradient);
        uint8_t* pPixels = image.m_pPixels;
        image.m_ImagePackSize = packSize;
        image.m_ImageOffset = 16;
        CMemFile stream;
        EXPECT_EQ(ErrorOf([&] { image.LoadImageFromSprFile(stream, nullptr); }), kPackSizeError) << packSize;
        EXPECT_EQ(image.m_pPixels, pPixels);
        EXPECT_EQ(image.m_Width, 2);
    }
}

TEST(AnimBitmap, LoadDecodesTheImageBlockAndMergesTheAlphaBlock)
{
    CImageBuffer source;
    FillImage(source, 5, 3, Gradient);
    CBlocks blocks;
    const int32_t colorOffset = blocks.Add(Encoded([&](size_t& n) { return CBitmapIO::EncodePNG(source, false, -1, n); }));
    const int32_t colorSize = static_cast<int32_t>(blocks.bytes.size()) - colorOffset;
    // Both blocks come from the same picture; the one encoded with 3 is handed to the loader as
    // the alpha block.
    const int32_t alphaOffset = blocks.Add(Encoded([&](size_t& n) { return CBitmapIO::EncodePNG(source, false, 3, n); }));
    const int32_t alphaSize = static_cast<int32_t>(blocks.bytes.size()) - alphaOffset;
    CMemFile stream(blocks.bytes.data(), static_cast<int>(blocks.bytes.size()));

    for (bool withAlpha : {false, true}) {
        CAnimBitmap image;
        image.m_ImageOffset = colorOffset;
        image.m_ImagePackSize = colorSize;
        image.m_AlphaOffset = alphaOffset;
        // A pack size of 0 alone switches the alpha block off, since its offset stays set. The
        // pixels must then come out opaque, although the source picture has other alpha values.
        image.m_AlphaPackSize = withAlpha ? alphaSize : 0;
        image.LoadImageFromSprFile(stream, nullptr);
        ASSERT_EQ(image.m_Width, 5);
        ASSERT_EQ(image.m_Height, 3);
        EXPECT_FALSE(image.m_bPixelsNotOwned);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                Pixel expected = Gradient(x, y);
                if (!withAlpha)
                    expected[3] = 255;
                EXPECT_EQ(PixelAt(image, x, y), expected) << withAlpha << " " << x << "," << y;
            }
    }

    // A block that is no image, or lies outside the stream, fails and leaves the image as it was.
    for (const auto& [offset, packSize] : {std::pair{0x2, 8}, std::pair{colorOffset, 100000}}) {
        // The first pair reads bytes 2 to 9, which are filler. The second starts at a real block
        // but claims far more bytes than the stream holds.
        CAnimBitmap image;
        image.m_ImageOffset = offset;
        image.m_ImagePackSize = packSize;
        EXPECT_EQ(ErrorOf([&] { image.LoadImageFromSprFile(stream, nullptr); }), kLoadError);
        EXPECT_EQ(image.m_pPixels, nullptr);
    }
}

TEST(AnimBitmap, CompressedPagesStayInTheFileWhenItIsInMemory)
{
    CImageBuffer source;
    FillImage(source, 8, 8, Gradient);
    const std::vector<uint8_t> dds = Encoded([&](size_t& n) { return CBitmapIO::EncodeDDS(source, 0, n); });
    // A DDS header takes 128 bytes, and 8 x 8 pixels make four DXT1 blocks of 8 bytes each, which
    // is 32.
    ASSERT_EQ(dds.size(), 128u + 32u);
    {
        // A trial load decides whether the rest can run: where the loader cannot read DDS, the
        // test is skipped instead of failing.
        CImageBuffer probe;
        Engine::Graphics::CImageMemoryStream probeStream(dds.data(), dds.size());
        if (!CBitmapIO::Load(probeStream, probe, {}))
            GTEST_SKIP() << "the image loader does not read DDS files yet";
    }
    CBlocks blocks;
    const int32_t offset = blocks.Add(dds);
    CMemFile stream(blocks.bytes.data(), static_cast<int>(blocks.bytes.size()));

    CAnimBitmap image;
    image.m_ImageOffset = offset;
    image.m_ImagePackSize = static_cast<int32_t>(dds.size());
    image.m_AlphaPackSize = 0;
    // The second argument is the address of the file's bytes in memory. The pixels then point
    // straight into that buffer, past the DDS header, so the image must not free them and the
    // buffer has to outlive both the image and the bitmap that takes them over.
    image.LoadImageFromSprFile(stream, blocks.bytes.data());
    EXPECT_TRUE(image.m_bPixelsNotOwned);
    EXPECT_EQ(image.m_pPixels, blocks.bytes.data() + offset + 128);
    EXPECT_TRUE(image.m_Format == CPixelFormat::DXT1);
    EXPECT_EQ(image.m_Width, 8);

    // The bitmap takes the pixels over, ownership flag and format included.
    Engine::Graphics::CBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(2, 2));
    bitmap.TakePixels(image);
    EXPECT_EQ(bitmap.m_pPixels, blocks.bytes.data() + offset + 128);
    EXPECT_TRUE(bitmap.m_bPixelsNotOwned);
    EXPECT_TRUE(bitmap.m_Format == CPixelFormat::DXT1);
    EXPECT_EQ(bitmap.m_Width, 8);
    EXPECT_EQ(image.m_pPixels, nullptr);

    // Data said to lie in place must lie inside the block.
    CAnimBitmap cut;
    cut.m_ImageOffset = offset;
    // One byte short of the 160 the block needs, although the stream itself goes on to hold that
    // byte.
    cut.m_ImagePackSize = 128 + 31;
    cut.m_AlphaPackSize = 0;
    EXPECT_EQ(ErrorOf([&] { cut.LoadImageFromSprFile(stream, blocks.bytes.data()); }), kLoadError);
    EXPECT_EQ(cut.m_pPixels, nullptr);
}

TEST(AnimBitmap, TakePixelsMovesOwnedPixels)
{
    CAnimBitmap image;
    FillImage(image, 3, 2, Gradient);
    uint8_t* pPixels = image.m_pPixels;
    Engine::Graphics::CBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(5, 5));
    bitmap.TakePixels(image);
    // The same address proves that the buffer was handed over and not copied. The image must end
    // up without it, or two objects would own one buffer. The bitmap's earlier 5 x 5 size gives
    // way to the size of the image.
    EXPECT_EQ(bitmap.m_pPixels, pPixels);
    EXPECT_EQ(bitmap.m_Width, 3);
    EXPECT_EQ(bitmap.m_Height, 2);
    EXPECT_FALSE(bitmap.m_bPixelsNotOwned);
    EXPECT_TRUE(bitmap.m_Format == CPixelFormat::R8G8B8A8);
    EXPECT_EQ(image.m_pPixels, nullptr);
}

TEST(AnimBitmap, AlphaQuantisationKeepsTheTopBits)
{
    // The kept top bits stay and the bits below them repeat the lowest kept one. With 4 bits, 0x9F
    // keeps 1001 and fills with ones to 0x9F, while 0xA5 keeps 1010 and fills with zeros to 0xA0.
    // With 7 bits, 0x02 becomes 0x03. A depth of 0 leaves no alpha, and 8 or more changes nothing.
    const struct {
        uint32_t bits;
        uint8_t alpha, expected;
    } cases[] = {
        {4, 0x9F, 0x9F}, {4, 0xA5, 0xA0}, {1, 0x80, 0xFF}, {1, 0x7F, 0x00}, {0, 0xFF, 0x00},
        {8, 0x5A, 0x5A}, {12, 0x5A, 0x5A}, {7, 0x03, 0x03}, {7, 0x02, 0x03}, {7, 0x04, 0x04},
    };
    for (const auto& c : cases) {
        CImageBuffer image;
        // Blue carries x, so the two pixels differ and a change to the colour channels would be
        // noticed.
        FillImage(image, 2, 1, [&](int32_t x, int32_t) { return Pixel{1, 2, static_cast<uint8_t>(x), c.alpha}; });
        CAnimBitmap::QuantizeAlpha(c.bits, image);
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(PixelAt(image, x, 0), (Pixel{1, 2, static_cast<uint8_t>(x), c.expected}))
                << c.bits << " bits, alpha " << int(c.alpha);
    }
}

// Encodes a page under a profile.
CEncodedImage Encode(const CImageBuffer& pixels, const CSprProfile& profile)
{
    CAnimBitmap image;
    image.CopyFrom(pixels);
    // The image holds a plain pointer to the profile, not a copy, so the profile has to live until
    // Serialize returns. The cast is needed because the member is not a pointer to const.
    image.m_pProfile = const_cast<CSprProfile*>(&profile);
    CEncodedImage record;
    image.Serialize(record);
    return record;
}

TEST(AnimBitmap, DxtOneBitAlphaIsCutAtTheThreshold)
{
    CImageBuffer source;
    // The alpha values 127 and 128 sit on either side of the threshold of 128: the left two
    // columns must decode as 0 and the right two as 255.
    FillImage(source, 4, 4, [](int32_t x, int32_t) { return Pixel{90, 90, 90, static_cast<uint8_t>(x < 2 ? 127 : 128)}; });
    CSprProfile profile;
    profile.m_ImageFormat = 10;
    profile.m_DxtVariant = 0;
    profile.m_AlphaThreshold = 128;
    const CEncodedImage record = Encode(source, profile);
    // The one-bit alpha travels inside the DXT data, so no separate alpha block may appear.
    EXPECT_EQ(record.m_pAlpha, nullptr);
    Engine::Graphics::CImageMemoryStream stream(record.m_pImage, record.m_ImageSize);
    CImageBuffer decoded;
    ASSERT_TRUE(CBitmapIO::ReadDDS(decoded, stream, true, nullptr));
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(PixelAt(decoded, x, 1)[3], x < 2 ? 0 : 255) << x;
}

TEST(AnimBitmap, AlphaBlocksFollowTheImageFormat)
{
    CImageBuffer source;
    FillImage(source, 4, 4, Gradient);
    // Whether an alpha block is written depends on both numbers. Alpha format 8 yields one with
    // image format 2 but none with 4 or 6, and image format 3 yields one with alpha format 7 but
    // none with 0.
    const struct {
        uint32_t imageFormat, alphaFormat;
        bool hasAlpha;
    } cases[] = {
        {6, 8, false}, {6, 5, false}, {3, 0, false}, {3, 7, true}, {2, 8, true}, {1, 9, true}, {5, 16, true},
        {4, 8, false}, {15, 8, false}, {17, 8, false}, {20, 8, false},
    };
    for (const auto& c : cases) {
        CSprProfile profile;
        profile.m_ImageFormat = c.imageFormat;
        profile.m_AlphaFormat = c.alphaFormat;
        const CEncodedImage record = Encode(source, profile);
        EXPECT_NE(record.m_pImage, nullptr) << c.imageFormat;
        EXPECT_GT(record.m_ImageSize, 0u) << c.imageFormat;
        EXPECT_EQ(record.m_pAlpha != nullptr, c.hasAlpha) << c.imageFormat << "/" << c.alphaFormat;
        // Pointer and size have to agree, so that a missing block is also recorded with size 0.
        EXPECT_EQ(record.m_AlphaSize > 0, c.hasAlpha) << c.imageFormat << "/" << c.alphaFormat;
    }
}

TEST(AnimBitmap, UnsupportedFormatsFailEncodingWithTheirMessage)
{
    CImageBuffer source;
    FillImage(source, 4, 4, Gradient);
    // The first four rows fail on the image and the last two on the alpha. Image formats 2 and 3
    // encode in the test above with other alpha formats, so there the alpha format is what fails.
    // Format 17 encodes in the next test with raw format 4 and fails here with 9.
    const struct {
        uint32_t imageFormat, alphaFormat, rawFormat;
        const char* message;
    } cases[] = {
        {16, 8, 0, kImageError}, {7, 0, 0, kImageError}, {12, 0, 0, kImageError},
        {17, 0, 9, kImageError}, {3, 5, 0, kAlphaError},  {2, 1, 0, kAlphaError},
    };
    for (const auto& c : cases) {
        CSprProfile profile;
        profile.m_ImageFormat = c.imageFormat;
        profile.m_AlphaFormat = c.alphaFormat;
        profile.m_RawPixelFormat = c.rawFormat;
        EXPECT_EQ(ErrorOf([&] { Encode(source, profile); }), c.message) << c.imageFormat << "/" << c.alphaFormat;
    }
}

TEST(AnimBitmap, RawPagesKeepTheChosenPixelFormat)
{
    CImageBuffer source;
    FillImage(source, 3, 2, [](int32_t x, int32_t y) {
        return Pixel{static_cast<uint8_t>(0xF0 + x), static_cast<uint8_t>(0x80 + y), 0x0F, 0x77};
    });
    CSprProfile profile;
    profile.m_ImageFormat = 17;
    profile.m_RawPixelFormat = 4;
    // The expected word below comes from cutting off low bits, which dithering would disturb.
    profile.m_ColorDither = 0;
    const CEncodedImage record = Encode(source, profile);
    Engine::Graphics::CImageMemoryStream stream(record.m_pImage, record.m_ImageSize);
    CImageBuffer decoded;
    ASSERT_TRUE(CBitmapIO::ReadFIMG(decoded, stream, true, nullptr));
    EXPECT_TRUE(decoded.m_Format == CPixelFormat::R5G6B5);
    // Six pixels of two bytes each.
    ASSERT_EQ(decoded.GetPixelBytes(), 12u);
    // Red 0xF0 keeps its top 5 bits (30), green 0x80 its top 6 (32), blue 0x0F its top 5 (1).
    const uint16_t first = static_cast<uint16_t>(decoded.m_pPixels[0] | decoded.m_pPixels[1] << 8);
    // Red lies in the lowest bits, so the word is 30 + 1024 + 2048 = 3102, or 0x0C1E, stored low
    // byte first.
    EXPECT_EQ(first, 30 | 32 << 5 | 1 << 11);
}

TEST(AnimBitmap, BitsPerPixelOfProfiles)
{
    // The variant goes into four profile fields at once, and the image format decides which of
    // them counts. The variant 99 checks the answer for an unlisted raw format, which is 16 bits,
    // and the rows for formats 6 and 2 expect 32.
    const struct {
        uint32_t format, variant;
        int32_t bits;
    } cases[] = {
        {10, 0, 4}, {10, 3, 8}, {17, 0, 32}, {17, 7, 32}, {17, 1, 24}, {17, 8, 8}, {17, 4, 16}, {17, 99, 16},
        {18, 0, 2}, {18, 1, 4}, {19, 0, 4}, {19, 1, 8}, {19, 2, 8},  {19, 3, 32}, {20, 0, 4}, {6, 0, 32},
        {2, 0, 32},
    };
    for (const auto& c : cases) {
        CSprProfile profile;
        profile.m_ImageFormat = c.format;
        profile.m_DxtVariant = c.variant;
        profile.m_RawPixelFormat = c.variant;
        profile.m_PvrtcVariant = c.variant;
        profile.m_AtcVariant = c.variant;
        EXPECT_EQ(CAnimBitmap::GetBitsPerPixel(profile), c.bits) << c.format << "/" << c.variant;
    }
}

TEST(AnimBitmap, TransparentPixelsTakeTheColourOfTheNearestVisibleOnes)
{
    CImageBuffer page;
    // A single visible pixel has to colour the whole page, out to the far corner, while the alpha
    // of the filled pixels stays 0.
    FillImage(page, 6, 5, [](int32_t x, int32_t y) {
        return x == 2 && y == 1 ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 0, 0};
    });
    CAnimBitmap::FillTransparentColor(page);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(PixelAt(page, x, y), (x == 2 && y == 1 ? Pixel{255, 0, 0, 255} : Pixel{255, 0, 0, 0}))
                << x << "," << y;

    // Between two visible pixels the colours meet; pixels equally near both take their average.
    CImageBuffer two;
    // An alpha of 9 already counts as visible. Pixel 2 is two steps from either end, so it takes
    // (200 + 0) / 2 = 100 red and (0 + 100) / 2 = 50 green, and its own colour {1, 2, 3} is lost.
    FillImage(two, 5, 1, [](int32_t x, int32_t) {
        return x == 0 ? Pixel{200, 0, 0, 255} : x == 4 ? Pixel{0, 100, 0, 9} : Pixel{1, 2, 3, 0};
    });
    CAnimBitmap::FillTransparentColor(two);
    EXPECT_EQ(PixelAt(two, 1, 0), (Pixel{200, 0, 0, 0}));
    EXPECT_EQ(PixelAt(two, 3, 0), (Pixel{0, 100, 0, 0}));
    EXPECT_EQ(PixelAt(two, 2, 0), (Pixel{100, 50, 0, 0}));

    // With no pixel of alpha 0 there is nothing to fill, so the colours must stay as they are even
    // at alpha 1.
    CImageBuffer opaque;
    FillImage(opaque, 3, 3, [](int32_t x, int32_t y) { return Pixel{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 1}; });
    CAnimBitmap::FillTransparentColor(opaque);
    EXPECT_EQ(PixelAt(opaque, 2, 1), (Pixel{2, 1, 7, 1}));
}

}  // namespace

namespace {

// A run-length TGA of a grey picture of the side given: four bytes a 128 pixels, while its reader takes the memory of
// the whole picture before it reads them.
std::vector<uint8_t> GreyTga(uint16_t nSide)
{
    // The third byte, 10, marks a run-length true-colour TGA. Width and height follow these twelve
    // bytes, low byte first, then 24 bits a pixel and the flag for a top-left origin, 18 bytes in
    // total.
    std::vector<uint8_t> tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 2; ++i) {
        tga.push_back(static_cast<uint8_t>(nSide & 0xFF));
        tga.push_back(static_cast<uint8_t>(nSide >> 8));
    }
    tga.push_back(24);
    tga.push_back(0x20);
    // Rounds up so that a last partial run is still covered. A side of 8192 gives 524288 packets,
    // about 2 MB of data for a picture of 256 MB at four bytes a pixel.
    const size_t nPackets = (size_t{nSide} * nSide + 127) / 128;
    for (size_t i = 0; i < nPackets; ++i)
        tga.insert(tga.end(), {0xFF, 0x80, 0x80, 0x80});
    return tga;
}

}  // namespace

// The last sprite file version that keeps a picture's blocks inline, right after their sizes.
constexpr uint32_t kInlineBlocksVersion = 0x1019;

// A picture that did not fit in the memory left was reported as "BitmapIO.Load Error", which blamed an intact file.
// The picture's record is read as a sprite file with inline blocks holds it: its image block's size, the block, no
// alpha block and the bit depth. The process is given 64 MB of address space beyond what it uses, a quarter of what
// the picture takes.
TEST(AnimBitmap, APictureTheMemoryCannotHoldIsReportedAsOutOfMemory)
{
    const std::vector<uint8_t> tga = GreyTga(8192);
    std::vector<uint8_t> record;
    const auto addInt32 = [&record](uint32_t nValue) {
        for (int32_t nShift = 0; nShift < 32; nShift += 8)
            record.push_back(static_cast<uint8_t>(nValue >> nShift));
    };
    addInt32(static_cast<uint32_t>(tga.size()));
    record.insert(record.end(), tga.begin(), tga.end());
    addInt32(0);
    addInt32(8);
    CMemFile stream(record.data(), static_cast<int>(record.size()));
    // The limit is set in a child process because a lowered hard limit cannot be raised again
    // without privileges and would starve the tests that follow.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long nPages = 0;
        if (FILE* pStatm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(pStatm, "%ld", &nPages) != 1)
                nPages = 0;
            std::fclose(pStatm);
        }
        // The first number in statm is the size of the address space in pages. The record was
        // built before the fork, so it is already counted and takes nothing from the 64 MB on top.
        const rlim_t nLimit = static_cast<rlim_t>(nPages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
        const rlimit limit{nLimit, nLimit};
        // Exit code 2 stands for a limit that could not be set, 1 for a wrong message and 0 for
        // success. The child leaves through _exit, so it does not return into the test runner or
        // run the parent's exit handlers.
        if (nPages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(2);
        CAnimBitmap image;
        CArchive archive(&stream, false);
        // The header has to be read first, since it gives the empty image the block size the load
        // depends on.
        image.SerializeHeader(archive, kInlineBlocksVersion);
        _exit(ErrorOf([&] { image.LoadImageFromSprFile(stream, nullptr); }) ==
                      "AnimSDK::CAnimBitmap::LoadImageFromSprFile - Out of memory"
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exit code exists only when the child ended by itself, so a child killed by a signal fails
    // here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
