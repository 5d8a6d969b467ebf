/*
 * Exercises FormatChecked, which fills printf-like conversions from a list of typed values and
 * never takes more values than the list holds. The first test covers conversions that match their
 * values. The second feeds formats with missing, unsupported or mismatched conversions, which have
 * to appear in the result exactly as written.
 */
#include "engine/core/CheckedFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace {

using Engine::CFormatArg;
using Engine::CString;
using Engine::FormatChecked;

std::string Formatted(const char* szFormat, std::initializer_list<CFormatArg> args)
{
    return FormatChecked(szFormat, args).CStr();
}

TEST(CheckedFormat, FillsTheSuppliedConversionsLikePrintf)
{
    const CString name("Ann");
    EXPECT_EQ(Formatted("Welcome, %s!", {name}), "Welcome, Ann!");
    EXPECT_EQ(Formatted("%d / %d", {99, 99}), "99 / 99");
    EXPECT_EQ(Formatted("[%5d|%-4d|%03u]", {7, 8, 9u}), "[    7|8   |009]");
    EXPECT_EQ(Formatted("%x %X %o %+i", {255, 255, 8, 3}), "ff FF 10 +3");
    // The length modifier need not match the C++ type of the value: -5 is an int and is still
    // printed by %lld.
    EXPECT_EQ(Formatted("%ld %lld %hd %zu", {int64_t{1} << 40, -5, 12, size_t{4}}), "1099511627776 -5 12 4");
    // 1.005f is stored slightly below 1.005, so two decimals give 1.00 and not 1.01.
    EXPECT_EQ(Formatted("%.2f %lf %g", {1.005f, 2.5, 0.25}), "1.00 2.500000 0.25");
    EXPECT_EQ(Formatted("%.3s|%5s|%-3s|", {"abcdef", "ab", "x"}), "abc|   ab|x  |");
    EXPECT_EQ(Formatted("Page %d", {int64_t{-1}}), "Page -1");
    EXPECT_EQ(Formatted("100%% of %d%%", {3}), "100% of 3%");
    EXPECT_EQ(Formatted("no conversions", {1, "x"}), "no conversions");
    // A null text counts as an empty one.
    EXPECT_EQ(Formatted("%s", {static_cast<const char*>(nullptr)}), "");
}

TEST(CheckedFormat, HostileTextsAreShownAsWrittenAndReadNothing)
{
    // In "%s has %d" with the value 3, %s finds a number, stays as text and takes nothing, so %d
    // still gets the 3. When the values run out, as in "%d%d%d" with 1 and 2, the remaining
    // conversions stay too.
    const struct {
        const char* szFormat;
        std::initializer_list<CFormatArg> args;
        const char* szExpected;
    } cases[] = {
        // Values are data: a name that looks like a format stays as typed.
        {"Welcome, %s!", {"%s%n"}, "Welcome, %s%n!"},
        {"%d coins %d", {5}, "5 coins %d"},
        {"%s%s%n", {"a"}, "a%s%n"},
        {"%s%s%n", {}, "%s%s%n"},
        {"%n", {7}, "%n"},
        {"%99999d", {1}, "%99999d"},
        {"%.99999f", {1.0}, "%.99999f"},
        {"%", {1}, "%"},
        {"50%", {}, "50%"},
        {"%-", {1}, "%-"},
        {"%------d", {1}, "%------d"},
        {"%*d", {4, 5}, "%*d"},
        {"%1$s", {"a"}, "%1$s"},
        {"%p %c", {1, 2}, "%p %c"},
        {"%ls %Lf %hs", {"w", 1.0, "x"}, "%ls %Lf %hs"},
        // A conversion of another kind is kept and leaves the value for the next one that fits.
        {"%s has %d", {3}, "%s has 3"},
        {"%d %s", {"name"}, "%d name"},
        {"%f", {"text"}, "%f"},
        {"%d%d%d", {1, 2}, "12%d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Formatted(c.szFormat, c.args), c.szExpected) << c.szFormat;
    EXPECT_EQ(FormatChecked(nullptr, {1}).GetLength(), 0);
}

}  // namespace
