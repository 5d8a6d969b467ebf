/*
 * Tests the bitmap class: creating, flipping, copying rectangles, blending and saving as BMP. The
 * copy tests fill both bitmaps with words that name their own position, snapshot the destination,
 * copy, and then compare each destination pixel with a simple per-pixel model of what should have
 * arrived. The model tells where a pixel comes from, and a shared checker does the clipping to the
 * source. Operations on unsuitable bitmaps are expected to leave the destination bytes alone.
 */
#include "engine/graphics/Bitmap.h"

#include "engine/graphics/PixelConverter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Engine::CRefPtr;
using Engine::Geometry::CPoint;
using Engine::Graphics::CBitmap;
using Engine::Graphics::CPixelFormat;
using TestSupport::CByteWriter;
using TestSupport::CLogCapture;
using TestSupport::CTempDir;

namespace {

// A w x h bitmap whose pixel (x, y) is the word 0xAA00yyxx + tag << 16, so every copied pixel names its origin.
CRefPtr<CBitmap> MakeNumbered(int32_t w, int32_t h, uint32_t tag)
{
    CRefPtr<CBitmap> b(new CBitmap);
    // A googletest ASSERT can only be used in a function returning void, so a helper that returns
    // a value uses EXPECT.
    EXPECT_TRUE(b->Create(w, h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // With tag 1, pixel (3, 2) is 0xAA010203. Position and tag take one byte each, so
            // sides up to 256 stay unambiguous.
            const uint32_t v = 0xAA000000u | (tag << 16) | (static_cast<uint32_t>(y) << 8) | static_cast<uint32_t>(x);
            std::memcpy(b->m_pPixels + (y * w + x) * 4, &v, 4);
        }
    return b;
}

uint32_t PixelAt(const CBitmap& b, int32_t x, int32_t y)
{
    uint32_t v;
    std::memcpy(&v, b.m_pPixels + (y * b.m_Width + x) * 4, 4);
    return v;
}

TEST(Bitmap, CreateAllocatesZeroedPixelsAndKeepsTheFormat)
{
    CBitmap b;
    EXPECT_TRUE(b.m_Format == CPixelFormat::R8G8B8A8);
    b.m_Format = CPixelFormat::A8;
    ASSERT_TRUE(b.Create(3, 2));
    EXPECT_EQ(b.m_Width, 3);
    EXPECT_EQ(b.m_Height, 2);
    EXPECT_TRUE(b.m_Format == CPixelFormat::A8);
    ASSERT_NE(b.m_pPixels, nullptr);
    // The 24 bytes are 3 x 2 x 4: the buffer has four bytes for a pixel even though the format is
    // A8.
    EXPECT_EQ(std::vector<uint8_t>(b.m_pPixels, b.m_pPixels + 24), std::vector<uint8_t>(24, 0));
    ASSERT_TRUE(b.Create(5, 5));  // a second Create gives up the first buffer
    EXPECT_EQ(b.m_Width, 5);
}

TEST(Bitmap, CreateThatCannotAllocateLogsTheTrueByteCountAndHoldsNoPixels)
{
    // The byte counts do not fit in 32 bits: 4800000000 would wrap to 505032704 and 4294967296 to
    // 0, which could pass for a small request that succeeds. The negative width must be refused
    // and logged with its sign.
    const struct {
        int32_t w, h;
        const char* line;
    } cases[] = {
        {40000, 30000, "Engine::Graphics::CBitmap::Create() : Can't allocate 4800000000 bytes!"},
        {32768, 32768, "Engine::Graphics::CBitmap::Create() : Can't allocate 4294967296 bytes!"},
        {-10, 10, "Engine::Graphics::CBitmap::Create() : Can't allocate -400 bytes!"},
    };
    for (const auto& c : cases) {
        CLogCapture log;
        CBitmap b;
        // The bitmap owns pixels before the failing call, so the null check below shows that the
        // old buffer is given up as well.
        ASSERT_TRUE(b.Create(2, 2));
        EXPECT_FALSE(b.Create(c.w, c.h));
        EXPECT_EQ(b.m_pPixels, nullptr);
        EXPECT_TRUE(log.HasLine(c.line)) << c.line;
    }
}

TEST(Bitmap, FlipVerticalSwapsRowsAroundTheMiddle)
{
    // With three rows the outer two change places and the middle one stays.
    CRefPtr<CBitmap> odd = MakeNumbered(1, 3, 0);
    odd->FlipVertical();
    EXPECT_EQ(PixelAt(*odd, 0, 0), 0xAA000200u);
    EXPECT_EQ(PixelAt(*odd, 0, 1), 0xAA000100u);
    EXPECT_EQ(PixelAt(*odd, 0, 2), 0xAA000000u);

    CRefPtr<CBitmap> even = MakeNumbered(2, 2, 0);
    even->FlipVertical();
    EXPECT_EQ(PixelAt(*even, 0, 0), 0xAA000100u);
    EXPECT_EQ(PixelAt(*even, 1, 0), 0xAA000101u);
    EXPECT_EQ(PixelAt(*even, 1, 1), 0xAA000001u);

    // Rows are width * bits per pixel / 8 bytes: a 16-bit 2 x 2 bitmap swaps 4-byte rows.
    CBitmap narrow;
    ASSERT_TRUE(narrow.Create(2, 2));
    narrow.m_Format = CPixelFormat::R5G6B5;
    // Only the first 8 of the 16 bytes allocated hold pixels once the format is 16-bit. Rows of 8
    // bytes would swap the wrong halves of the buffer.
    const uint8_t before[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(narrow.m_pPixels, before, 8);
    narrow.FlipVertical();
    EXPECT_EQ(std::vector<uint8_t>(narrow.m_pPixels, narrow.m_pPixels + 8),
              (std::vector<uint8_t>{5, 6, 7, 8, 1, 2, 3, 4}));
}

// The expected result of a copy: every pixel of the rectangle whose source and destination both lie inside their
// bitmaps is copied, nothing else changes.
void ExpectCopied(const CBitmap& dst, const CBitmap& src, const std::vector<uint32_t>& before,
                  const std::function<bool(int32_t dx, int32_t dy, int32_t& sx, int32_t& sy)>& origin,
                  const std::string& what)
{
    for (int32_t y = 0; y < dst.m_Height; ++y)
        for (int32_t x = 0; x < dst.m_Width; ++x) {
            int32_t sx = 0, sy = 0;
            const bool copied = origin(x, y, sx, sy) && sx >= 0 && sy >= 0 && sx < src.m_Width && sy < src.m_Height;
            // A pixel without an origin inside the source must still hold its value from before
            // the copy, so stray writes are caught as well as missing ones.
            const uint32_t expected = copied ? PixelAt(src, sx, sy) : before[static_cast<size_t>(y * dst.m_Width + x)];
            EXPECT_EQ(PixelAt(dst, x, y), expected) << what << " at " << x << "," << y;
        }
}

std::vector<uint32_t> PixelsOf(const CBitmap& b)
{
    std::vector<uint32_t> v(static_cast<size_t>(b.m_Width * b.m_Height));
    std::memcpy(v.data(), b.m_pPixels, v.size() * 4);
    return v;
}

TEST(Bitmap, CopyRectIsClippedToBothBitmaps)
{
    // Clipping on one side shifts the other. With the source at (-3, -1), destination pixel (3, 1)
    // takes source (0, 0), and with the destination at (-2, -1), destination pixel (0, 0) takes
    // source (2, 1). In the far-away row, position plus size exceeds 32 bits, so clipping must not
    // wrap there.
    const struct {
        const char* what;
        CPoint srcPos, dstPos, size;
    } cases[] = {
        {"inside", {1, 1}, {0, 2}, {2, 2}},
        {"4 x 4 at (2, 2) writes the 2 x 2 overlap", {0, 0}, {2, 2}, {4, 4}},
        {"destination left and above", {0, 0}, {-2, -1}, {4, 4}},
        {"source left and above", {-3, -1}, {0, 0}, {5, 5}},
        {"source past its right edge", {4, 0}, {0, 0}, {3, 3}},
        {"wholly outside", {0, 0}, {10, 10}, {4, 4}},
        {"far away", {2147483000, 0}, {-2147483000, 0}, {2147483000, 1}},
        {"empty size", {0, 0}, {0, 0}, {0, 4}},
        {"negative size", {0, 0}, {0, 0}, {-3, 4}},
    };
    for (const auto& c : cases) {
        CRefPtr<CBitmap> src = MakeNumbered(6, 5, 1);
        CRefPtr<CBitmap> dst = MakeNumbered(4, 4, 2);
        const std::vector<uint32_t> before = PixelsOf(*dst);
        CBitmap::CopyRect(c.srcPos, c.dstPos, *dst, src, c.size);
        // The call receives its own counted reference, so the count is back at 1 only if that one
        // was dropped.
        EXPECT_EQ(src->GetRefCount(), 1) << "the handed-over reference is released: " << c.what;
        const auto origin = [&](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
            const int64_t j = int64_t{x} - c.dstPos.x, i = int64_t{y} - c.dstPos.y;
            if (j < 0 || i < 0 || j >= c.size.x || i >= c.size.y)
                return false;
            const int64_t fx = c.srcPos.x + j, fy = c.srcPos.y + i;
            // The bound of 1000 lies above the sides of these bitmaps and just keeps the cast to
            // 32 bits in range; the exact limits are tested in ExpectCopied.
            if (fx < 0 || fy < 0 || fx >= 1000 || fy >= 1000)
                return false;
            sx = static_cast<int32_t>(fx);
            sy = static_cast<int32_t>(fy);
            return true;
        };
        ExpectCopied(*dst, *src, before, origin, c.what);
    }
}

TEST(Bitmap, CopyRectTransposedSwapsAxesAndIsClipped)
{
    // The destination comes first here, while CopyRect takes the source position first. The size
    // is measured along the destination's axes. In the first row, destination (3, 1) has j = 2 and
    // i = 1 and so takes source (0 + 1, 1 + 2) = (1, 3).
    const struct {
        const char* what;
        CPoint dstPos, srcPos, size;
    } cases[] = {
        {"inside", {1, 0}, {0, 1}, {3, 2}},
        {"destination overhang", {2, 2}, {0, 0}, {4, 4}},
        {"negative positions", {-1, -2}, {-1, 0}, {5, 5}},
        {"source overhang", {0, 0}, {4, 3}, {4, 4}},
        {"wholly outside", {0, 0}, {100, 0}, {4, 4}},
    };
    for (const auto& c : cases) {
        CRefPtr<CBitmap> src = MakeNumbered(6, 4, 1);
        CRefPtr<CBitmap> dst = MakeNumbered(4, 5, 2);
        const std::vector<uint32_t> before = PixelsOf(*dst);
        dst->CopyRectTransposed(c.dstPos, src, c.srcPos, c.size);
        EXPECT_EQ(src->GetRefCount(), 1) << c.what;
        // Destination (dx + j, dy + i) takes source (sx + i, sy + j).
        const auto origin = [&](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
            const int32_t j = x - c.dstPos.x, i = y - c.dstPos.y;
            if (j < 0 || i < 0 || j >= c.size.x || i >= c.size.y)
                return false;
            sx = c.srcPos.x + i;
            sy = c.srcPos.y + j;
            return true;
        };
        ExpectCopied(*dst, *src, before, origin, c.what);
    }
}

TEST(Bitmap, RectanglesAreNotCopiedBetweenBitmapsWithoutFourBytePixels)
{
    CRefPtr<CBitmap> src = MakeNumbered(4, 4, 1);
    CRefPtr<CBitmap> dst = MakeNumbered(4, 4, 2);
    const std::vector<uint32_t> before = PixelsOf(*dst);
    // Create has already made a four-byte buffer, so only the format tells the copy that these
    // pixels are not four-byte ones.
    src->m_Format = CPixelFormat::DXT1;
    CBitmap::CopyRect({0, 0}, {0, 0}, *dst, src, {4, 4});
    dst->CopyRectTransposed({0, 0}, src, {0, 0}, {4, 4});
    EXPECT_EQ(PixelsOf(*dst), before);
    // A bitmap on which Create was never called has no pixels to read, and the copy must do
    // nothing.
    CBitmap::CopyRect({0, 0}, {0, 0}, *dst, CRefPtr<CBitmap>(new CBitmap), {4, 4});
    EXPECT_EQ(PixelsOf(*dst), before);
}

TEST(Bitmap, BlendAppliesTheModeOnlyToMatchingBitmaps)
{
    const auto make = [](int32_t w, int32_t h, uint8_t value) {
        CRefPtr<CBitmap> b(new CBitmap);
        EXPECT_TRUE(b->Create(w, h));
        std::memset(b->m_pPixels, value, static_cast<size_t>(w * h * 4));
        return b;
    };
    CRefPtr<CBitmap> dst = make(2, 2, 20);
    CRefPtr<CBitmap> src = make(2, 2, 10);
    dst->Blend(src, Engine::Graphics::CPixelConverter::BLEND_ADD);
    EXPECT_EQ(src->GetRefCount(), 1);
    EXPECT_EQ(std::vector<uint8_t>(dst->m_pPixels, dst->m_pPixels + 16), std::vector<uint8_t>(16, 30));

    // A cross-fade at 255 is expected to give the source alone, 200, with nothing left of the
    // earlier 30.
    dst->Blend(make(2, 2, 200), Engine::Graphics::CPixelConverter::BLEND_CROSS_FADE, 255);
    EXPECT_EQ(std::vector<uint8_t>(dst->m_pPixels, dst->m_pPixels + 16), std::vector<uint8_t>(16, 200));

    CRefPtr<CBitmap> small = make(2, 2, 7);
    // Four sources have to be refused in turn: another size, another pixel format, a bitmap
    // without pixels and a null reference. A single one that got through would change the 7s.
    small->Blend(make(8, 8, 1), Engine::Graphics::CPixelConverter::BLEND_ADD);
    CRefPtr<CBitmap> odd = make(2, 2, 1);
    odd->m_Format = CPixelFormat::B8G8R8A8;
    small->Blend(odd, Engine::Graphics::CPixelConverter::BLEND_ADD);
    small->Blend(CRefPtr<CBitmap>(new CBitmap), Engine::Graphics::CPixelConverter::BLEND_ADD);
    small->Blend(CRefPtr<CBitmap>(), Engine::Graphics::CPixelConverter::BLEND_ADD);
    EXPECT_EQ(std::vector<uint8_t>(small->m_pPixels, small->m_pPixels + 16), std::vector<uint8_t>(16, 7));
}

TEST(Bitmap, SaveBmpWritesA24BitBottomUpFile)
{
    CBitmap b;
    ASSERT_TRUE(b.Create(3, 2));
    // Pixel (x, y) = red 10x + y, green 100 + y, blue 200 + x, alpha 99 (dropped).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = b.m_pPixels + (y * 3 + x) * 4;
            p[0] = static_cast<uint8_t>(10 * x + y);
            p[1] = static_cast<uint8_t>(100 + y);
            p[2] = static_cast<uint8_t>(200 + x);
            p[3] = 99;
        }
    CTempDir dir;
    ASSERT_TRUE(b.SaveBMP(dir.File("shot.bmp").c_str()));

    CByteWriter expected;
    // A row of 3 pixels takes 9 bytes and is padded to 12, so two rows make 24 and the file is 54
    // + 24 = 78 bytes long.
    expected.Bytes("BM").U32(78).U32(0).U32(54);
    expected.U32(40).I32(3).I32(2).U16(1).U16(24).U32(0).U32(24).I32(2834).I32(2834).U32(0).U32(0);
    // The lower row comes first, and each pixel is written as blue, green, red.
    for (int y = 1; y >= 0; --y) {
        for (int x = 0; x < 3; ++x)
            expected.U8(static_cast<uint8_t>(200 + x))
                .U8(static_cast<uint8_t>(100 + y))
                .U8(static_cast<uint8_t>(10 * x + y));
        expected.Fill(0, 3);
    }
    EXPECT_EQ(dir.Read("shot.bmp"), expected.Str());
}

TEST(Bitmap, SaveBmpAnswersFalseWhenItCannotWriteAWholeFile)
{
    CTempDir dir;
    CBitmap good;
    ASSERT_TRUE(good.Create(2, 2));
    CBitmap empty;
    CBitmap wide;
    // The sides of 65536 are one more than 16 bits can hold; both are refused, although the pixel
    // buffers themselves are small enough to create.
    ASSERT_TRUE(wide.Create(65536, 1));
    CBitmap tall;
    ASSERT_TRUE(tall.Create(1, 65536));
    CBitmap other;
    ASSERT_TRUE(other.Create(2, 2));
    other.m_Format = CPixelFormat::B8G8R8A8;

    const struct {
        const char* what;
        const CBitmap& bitmap;
        std::string path;
    } cases[] = {
        {"unopenable path", good, dir.File("missing/folder/x.bmp")},
        {"no pixels", empty, dir.File("keep.bmp")},
        {"65536 wide", wide, dir.File("keep.bmp")},
        {"65536 high", tall, dir.File("keep.bmp")},
        {"not R8G8B8A8", other, dir.File("keep.bmp")},
        {"write error", good, "/dev/full"},
    };
    // The file exists before the refused saves, so opening it for writing ahead of the checks
    // would empty it and be noticed. Writing to /dev/full covers the other order: it opens
    // normally and then fails for lack of space.
    dir.Write("keep.bmp", "old");
    for (const auto& c : cases) {
        EXPECT_FALSE(c.bitmap.SaveBMP(c.path.c_str())) << c.what;
        EXPECT_EQ(dir.Read("keep.bmp"), "old") << "a refused bitmap must not touch the file: " << c.what;
    }
}

}  // namespace
