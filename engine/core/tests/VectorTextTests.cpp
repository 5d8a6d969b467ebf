/*
 * Checks the text form of vectors, axis rotations and points, and the parser that reads a
 * two-component vector back. Formatting has a fixed layout, while parsing is looser about blanks
 * but strict about everything else.
 */
#include "engine/core/VectorText.h"

#include <gtest/gtest.h>

using namespace Engine::Geometry;
using Engine::CString;

TEST(VectorText, FormatsWithSixDecimals)
{
    EXPECT_STREQ(Vector2ToText({1, -2}).CStr(), "1.000000, -2.000000");
    EXPECT_STREQ(Vector3ToText({1, 2.5f, -3}).CStr(), "1.000000, 2.500000, -3.000000");
    EXPECT_STREQ(Vector4ToText({0.25f, 0, -0.5f, 8}).CStr(), "0.250000, 0.000000, -0.500000, 8.000000");
    EXPECT_STREQ(AXYZToText({1.5f, 0, 0, 1}).CStr(), "1.500000, 0.000000, 0.000000, 1.000000");
    EXPECT_STREQ(PointToText({12, -3}).CStr(), "12, -3");
}

TEST(VectorText, ParsesTwoNumbersSeparatedByAComma)
{
    // Blanks may surround either number. A first number without digits counts as zero if a comma
    // or a sign stands there, but the second needs digits. Exponents, other separators and a third
    // number are refused.
    struct Case { const char* text; bool ok; CVector2 value; };
    const Case cases[] = {
        {"\t4 ,-1.5\n", true, {4, -1.5f}},
        {",5", true, {0, 5}},
        {"  0.25,\r\n7  ", true, {0.25f, 7}},
        {"-,2", true, {-0.0f, 2}},
        {"4;-1.5", false, {}},
        {"1, 2, 3", false, {}},
        {"3,", false, {}},
        {"3, ", false, {}},
        {"", false, {}},
        {"1e3, 2", false, {}},
        {".,2", false, {}},
        {"1 2", false, {}},
    };
    for (const Case& c : cases) {
        // No row expects 99, so a partial assignment on failure would show.
        CVector2 out{99, 99};
        EXPECT_EQ(TryVector2FromText(CString(c.text), out), c.ok) << '"' << c.text << '"';
        if (c.ok)
            EXPECT_EQ(out, c.value) << '"' << c.text << '"';
        else
            EXPECT_EQ(out, (CVector2{99, 99})) << "nothing is assigned on failure: \"" << c.text << '"';
    }
}
