#include "engine/graphics/LineBreak.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine::Graphics;

namespace {

TEST(LineBreakClasses, SpotChecks)
{
    struct Case {
        char16_t code;
        int expected;
    };
    const Case cases[] = {
        {u'\u0020', 31}, {u'\u0009', 16}, {u'\u000A', 33}, {u'\u000D', 34}, {u'\u0085', 29}, {u'\u000B', 30},
        {u'\u000C', 30}, {u'\u2028', 30}, {u'\u2029', 30}, {u'\uFFFC', 35}, {u'\u200B', 19}, {u'\u2060', 21},
        {u'\uFEFF', 21}, {u'\u0029', 2},  {u'\u005D', 2},  {u'\u00A0', 4},  {u'\u3000', 13}, {u'\u0E01', 32},
        {u'\u00A7', 28}, {u'\u00B7', 28}, {u'\u2016', 28},
        // Hangul syllables, the B2 dash, private use, a surrogate and an unassigned code unit are all unknown.
        {u'\uAC00', 27}, {u'\uAC01', 27}, {u'\u2014', 27}, {u'\uE000', 27}, {u'\uF8FF', 27},
        {static_cast<char16_t>(0xD800), 27}, {static_cast<char16_t>(0xDFFF), 27}, {u'\u0378', 27},
        // Classes of newer data folded into older ones.
        {u'\u05D0', 12}, {u'\u3041', 5}, {u'\u200D', 20}, {u'\u261D', 13},
        {u'a', 12}, {u'(', 0}, {u'-', 15}, {u'1', 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLineBreakClass(c.code), c.expected) << std::hex << static_cast<int>(c.code);
}

TEST(LineBreakClasses, NoCodeUnitCarriesAClassOutsideTheLayoutsList)
{
    for (int c = 0; c < 65536; ++c) {
        const int cls = g_lineBreakClasses[c];
        ASSERT_TRUE(cls <= LB_CB && cls != LB_B2 && cls != LB_H2 && cls != LB_H3) << std::hex << c << " " << cls;
    }
}

TEST(LineBreakPairs, TableCellsAsTyped)
{
    struct Case {
        uint8_t before, after;
        int expected;
    };
    const Case cases[] = {
        {LB_OP, LB_CM, 3}, {LB_OP, LB_AL, 4}, {LB_CL, LB_OP, 0}, {LB_AL, LB_AL, 1}, {LB_AL, LB_CM, 2},
        {LB_ZW, LB_ZW, 4}, {LB_ZW, LB_AL, 0}, {LB_B2, LB_B2, 4}, {LB_JL, LB_JT, 0}, {LB_JT, LB_JT, 1},
        {LB_H2, LB_JV, 1}, {LB_H3, LB_JV, 0}, {LB_HY, LB_GL, 0}, {LB_ID, LB_PO, 1},
        // Classes without a row are never looked up past the table.
        {LB_XX, LB_AL, 4}, {LB_AL, LB_CB, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLineBreakAction(c.before, c.after), c.expected) << int(c.before) << " " << int(c.after);
}

std::vector<int> Breaks(const std::u16string& text)
{
    std::vector<uint8_t> values(text.size(), 0);
    FindLineBreaks(text.data(), static_cast<int32_t>(text.size()), values.data());
    return {values.begin(), values.end()};
}

TEST(FindLineBreaks, BreakValuesAfterEachCodeUnit)
{
    struct Case {
        std::u16string text;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {u"a", {1}},
        {u"a b", {3, 2, 1}},
        {u"a-b", {3, 2, 1}},
        {u"a\r\nb", {3, 3, 1, 1}},
        {u"a\rb", {3, 1, 1}},
        {u"a\nb", {3, 1, 1}},
        {u"a\u200Bb", {3, 2, 1}},
        // A run of spaces stays with the word before it; the break comes after the last space.
        {u"ab  cd", {3, 3, 3, 2, 3, 1}},
        // A no-break space and a word joiner hold their neighbours together.
        {u"a\u00A0b", {3, 3, 1}},
        {u"a\u2060b", {3, 3, 1}},
        // Opening punctuation binds to what follows, closing to what precedes.
        {u"a (b) c", {3, 2, 3, 3, 3, 2, 1}},
        // The first code unit never counts as a space before a break.
        {u" a", {3, 1}},
        // Ideographs may break between each other.
        {u"\u4E00\u4E01\u4E02", {2, 2, 1}},
        // An object replacement allows a break before it.
        {u"a\uFFFCb", {2, 2, 1}},
        // Line separators end the line after them.
        {u"a\u2028b", {3, 1, 1}},
        {u"a\u0085b", {3, 1, 1}},
        // Texts that start with code units without a row of their own.
        {u"\uAC00\uAC01", {3, 1}},
        {u"\u00A7a", {2, 1}},
        {u"\uFFFCa", {2, 1}},
        {u"\u0E01\u0E02", {3, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Breaks(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
}

TEST(FindLineBreaks, EmptyOrNullTextWritesNothing)
{
    uint8_t value = 7;
    FindLineBreaks(u"", 0, &value);
    FindLineBreaks(nullptr, 3, &value);
    EXPECT_EQ(value, 7);
}

}  // namespace
