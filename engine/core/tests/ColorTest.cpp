/*
 * Pins the arithmetic of CColor and of the byte multiply table. Pack turns float components into a
 * 32-bit word with red in the lowest byte and alpha in the highest, and Unpack reverses it.
 * Rounding is always downwards, so the tests pick values next to the steps.
 */
#include "engine/core/Color.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using Engine::CColor;

TEST(Color, PackTruncatesTimes255Point5AndClamps) {
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    const struct {
        CColor color;
        uint32_t nExpected;
    } aCases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, 0xFF007FFFu},
        {{-0.2f, 2.0f, 0.0f, 0.0f}, 0x0000FF00u},
        {{1.0f, 0.0f, 0.0f, 1.0f}, 0xFF0000FFu},
        // From 255 / 255.5 upwards every component is 255; just below it is 254.
        {{255.0f / 255.5f, std::nextafter(255.0f / 255.5f, 0.0f), 0.0f, 0.0f}, 0x0000FEFFu},
        {{fNaN, fInf, -fInf, 1e30f}, 0xFF00FF00u},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(CColor::Pack(c.color), c.nExpected) << std::hex << c.nExpected;
}

TEST(Color, UnpackDividesEachByteBy255) {
    const CColor color = CColor::Unpack(0x80FF0000u);
    EXPECT_EQ(color.r, 0.0f);
    EXPECT_EQ(color.g, 0.0f);
    EXPECT_EQ(color.b, 1.0f);
    EXPECT_FLOAT_EQ(color.a, 128.0f / 255.0f);
    // Every packed value survives a round trip.
    for (uint32_t n = 0; n < 256; ++n) {
        // Each channel gets its own pattern, so swapped channels would show: n = 1 gives
        // 0x5B07FE01.
        const uint32_t nPacked = n | ((255 - n) << 8) | ((n * 7 % 256) << 16) | ((n ^ 0x5A) << 24);
        // A byte k becomes k / 255 * 255.5 = k + k / 510. That small surplus absorbs float
        // rounding and stays below k + 1, so cutting gives k again.
        ASSERT_EQ(CColor::Pack(CColor::Unpack(nPacked)), nPacked);
    }
}

TEST(Color, WhiteWithAlphaAndClamp) {
    const struct {
        float fAlpha;
        uint32_t nExpected;
    } aCases[] = {
        {0.5f, 0x7FFFFFFFu},  {-0.5f, 0x00FFFFFFu},
        {1.0f, 0xFFFFFFFFu},  {7.0f, 0xFFFFFFFFu},
        {std::numeric_limits<float>::quiet_NaN(), 0x00FFFFFFu},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(CColor::WhiteWithAlpha(c.fAlpha), c.nExpected) << c.fAlpha;

    CColor color(-1.0f, 0.25f, 1.5f, 1.0f);
    color.Clamp();
    EXPECT_EQ(color.r, 0.0f);
    EXPECT_EQ(color.g, 0.25f);
    EXPECT_EQ(color.b, 1.0f);
    EXPECT_EQ(color.a, 1.0f);
}

TEST(Color, MultiplyTableAndModulation) {
    const Engine::MultiplyByteTable& table = Engine::GetMultiplyByteTable();
    EXPECT_EQ(table[255][255], 255);
    EXPECT_EQ(table[128][255], 128);
    EXPECT_EQ(table[1][254], 0);
    EXPECT_EQ(table[0][200], 0);
    // Rounding to the nearest would give the same result here; 1 * 254 is the case that tells them
    // apart, with 0 instead of 1.
    EXPECT_EQ(table[200][128], 100);  // 25600 / 255 = 100.39
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
            ASSERT_EQ(table[i][j], i * j / 255) << i << " " << j;

    // White leaves a colour as it is; channels are modulated independently.
    EXPECT_EQ(Engine::ModulateColor(0x80402010u, 0xFFFFFFFFu), 0x80402010u);
    // Per channel from the top: FF * 80 gives 80, 00 * FF gives 00, FF * 00 gives 00 and 80 * FF
    // gives 80.
    EXPECT_EQ(Engine::ModulateColor(0xFF00FF80u, 0x80FF00FFu), 0x80000080u);
}
