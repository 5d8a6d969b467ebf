/*
 * Converts small pictures with hand-picked luma and chroma through CYuvConverter and compares the
 * bytes written. Convert takes the target layout by reference and writes back the one it really
 * used, so the tests check the format as well as the pixels. One converter is reused across cases,
 * because its tables depend on the layout and must follow each change.
 */
#include "engine/video/YuvConverter.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using Engine::Graphics::CPixelFormat;
using Engine::Video::CVideoFrame;
using Engine::Video::CYuvConverter;

namespace {

// A picture of one colour.
struct SSolid {
    // The frame points into these vectors, so a copied SSolid would still refer to the original's
    // planes.
    std::vector<uint8_t> y, u, v;
    CVideoFrame frame;
    // Chroma sizes round up, so an odd edge still has its sample: 3 x 3 luma gets 2 x 2 chroma.
    SSolid(int32_t w, int32_t h, uint8_t Y, uint8_t U, uint8_t V)
        : y(size_t(w * h), Y), u(size_t((w + 1) / 2 * ((h + 1) / 2)), U), v(u.size(), V) {
        frame.m_pY = y.data();
        frame.m_pU = u.data();
        frame.m_pV = v.data();
        frame.m_nYStride = w;
        frame.m_nUStride = frame.m_nVStride = (w + 1) / 2;
        frame.m_nWidth = w;
        frame.m_nHeight = h;
    }
};

// Returns the first pixel of a 2 x 2 picture, the area one chroma sample covers. The caller's
// format may be changed.
std::array<uint8_t, 4> ConvertOne(CYuvConverter& converter, uint8_t Y, uint8_t U, uint8_t V, CPixelFormat& format) {
    SSolid solid(2, 2, Y, U, V);
    std::array<uint8_t, 16> out{};
    converter.Convert(solid.frame, 2, 2, out.data(), 8, format);
    return {out[0], out[1], out[2], out[3]};
}

}  // namespace

TEST(YuvConverterTest, StudioRangeColoursConvertAsTheTablesSay) {
    struct SCase {
        uint8_t y, u, v;
        std::array<uint8_t, 4> rgba;
    };
    // The greys fit 1.164 * (Y - 16) cut to a whole number: 128 gives 130.4, stored as 130. Luma
    // 255 gives the same white as 235, so the top is capped too.
    const SCase cases[] = {
        {16, 128, 128, {0, 0, 0, 255}},
        {235, 128, 128, {254, 254, 254, 255}},
        {255, 128, 128, {254, 254, 254, 255}},
        {81, 90, 240, {254, 0, 0, 255}},
        {145, 54, 34, {0, 255, 0, 255}},
        {41, 240, 110, {0, 0, 255, 255}},
        // Below 10 reads as 10.
        {5, 128, 128, {0, 0, 0, 255}},
        {128, 128, 128, {130, 130, 130, 255}},
    };
    CYuvConverter converter;
    for (const SCase& c : cases) {
        CPixelFormat format = CPixelFormat::R8G8B8A8;
        EXPECT_EQ(ConvertOne(converter, c.y, c.u, c.v, format), c.rgba) << int(c.y) << " " << int(c.u) << " " << int(c.v);
    }
    CPixelFormat format = CPixelFormat::R8G8B8A8;
    // With neutral chroma, luma 5, 10 and 11 would all be black and prove nothing. Strong red
    // chroma lifts red to about 171 at luma 10 and 172 at 11, so the limit shows.
    EXPECT_EQ(ConvertOne(converter, 5, 90, 240, format), ConvertOne(converter, 10, 90, 240, format));
    EXPECT_NE(ConvertOne(converter, 11, 90, 240, format), ConvertOne(converter, 10, 90, 240, format));
}

TEST(YuvConverterTest, BytesFollowTheTargetLayoutAndTablesFollowItsChanges) {
    CPixelFormat noAlpha = CPixelFormat::R8G8B8A8;
    noAlpha.m_AlphaBits = 0;
    struct SCase {
        const char* name;
        CPixelFormat format;
        std::array<uint8_t, 4> bytes;
        CPixelFormat recorded;
    };
    // Pure red (254, 0, 0) in each layout, one after the other through the same converter.
    const SCase cases[] = {
        {"red in byte 0", CPixelFormat::R8G8B8A8, {254, 0, 0, 255}, CPixelFormat::R8G8B8A8},
        {"red in byte 2", CPixelFormat::B8G8R8A8, {0, 0, 254, 255}, CPixelFormat::B8G8R8A8},
        {"alpha first", CPixelFormat::A8B8G8R8, {255, 0, 0, 254}, CPixelFormat::A8B8G8R8},
        {"no alpha bits", noAlpha, {254, 0, 0, 0}, noAlpha},
        {"16-bit target gets the default layout", CPixelFormat::R5G6B5, {0, 0, 254, 255}, CPixelFormat::B8G8R8A8},
        {"back to red in byte 0", CPixelFormat::R8G8B8A8, {254, 0, 0, 255}, CPixelFormat::R8G8B8A8},
    };
    CYuvConverter converter;
    for (const SCase& c : cases) {
        // A copy, because Convert may replace it: R5G6B5 comes back as B8G8R8A8.
        CPixelFormat format = c.format;
        EXPECT_EQ(ConvertOne(converter, 81, 90, 240, format), c.bytes) << c.name;
        EXPECT_EQ(format, c.recorded) << c.name;
    }
}

TEST(YuvConverterTest, OddSizesConvertTheLastColumnAndRowWithTheirBlocksChroma) {
    // 3 x 3: the chroma planes are 2 x 2; the right column and bottom row use the second chroma column and row.
    SSolid picture(3, 3, 81, 128, 128);
    // In both chroma rows the first column is neutral and the second red, so the colour depends on
    // x alone: x = 2 reads chroma column 1.
    picture.u = {128, 90, 128, 90};
    picture.v = {128, 240, 128, 240};
    // Set again because assigning to a vector may move its storage.
    picture.frame.m_pU = picture.u.data();
    picture.frame.m_pV = picture.v.data();
    // Rows are 16 bytes, four pixels, for a picture three wide. The fill of 7 shows whether the
    // fourth is touched.
    std::vector<uint8_t> out(4 * 4 * 3, 7);
    CPixelFormat format = CPixelFormat::R8G8B8A8;
    CYuvConverter converter;
    converter.Convert(picture.frame, 3, 3, out.data(), 16, format);
    const auto pixel = [&](int x, int y) {
        const uint8_t* p = &out[size_t(y * 16 + x * 4)];
        return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    const std::array<uint8_t, 4> grey = {75, 75, 75, 255}, red = {254, 0, 0, 255};
    EXPECT_EQ(pixel(0, 0), grey);
    EXPECT_EQ(pixel(2, 0), red);
    EXPECT_EQ(pixel(2, 2), red);
    EXPECT_EQ(pixel(0, 2), grey);
    // The pitch's spare pixel is left alone.
    EXPECT_EQ(out[12], 7);
}
