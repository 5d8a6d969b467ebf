/*
 * Looks up built-in types in the registry by name and drives what their descriptors offer:
 * constructors, parsers, formatters and pointer types. Results arrive in a boxed CValue, which
 * Unbox reads back as one exact C++ type. Parsing and formatting fail with engine exceptions,
 * while CreateInstance fails by throwing an int, so the tests catch the two differently. One test
 * changes the process-wide C locale and has to set it back before it ends. The last test works on
 * the text cursor helpers alone and needs no registry.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/core/Referenced.h"
#include "engine/reflection/BuiltinTypes.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TextParsing.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"
#include "engine/reflection/ValueOperations.h"
#include "engine/reflection/tests/ValueTestSupport.h"

namespace {

using namespace Engine::Reflection;
using Engine::CColor;
using Engine::CString;
using ValueTest::Boxed;
using ValueTest::Find;

// The std::string is built within the return expression, so it owns its characters and lets
// EXPECT_EQ compare text rather than pointers.
std::string MessageOf(const Engine::CException& e)
{
    return e.GetMessage().CStr();
}

TEST(BuiltinTypes, EveryNameIsRegisteredWithItsOwnDescriptor)
{
    // Each row pairs a registry name with the node of its C++ type and says which text conversions
    // exist. A double can be written but not read; the other rows have both conversions or
    // neither. A built-in type that gains a parser or formatter needs its flag changed here.
    const struct {
        const char* pName;
        Engine::ClassTypeNode* pNode;
        bool bFormatter;
        bool bParser;
    } types[] = {
        {"char", TypeNodeOf<char>(), false, false},
        {"signed char", TypeNodeOf<signed char>(), false, false},
        {"unsigned char", TypeNodeOf<unsigned char>(), false, false},
        {"int", TypeNodeOf<int>(), true, true},
        {"unsigned int", TypeNodeOf<unsigned int>(), false, false},
        {"long int", TypeNodeOf<CLongInt>(), false, false},
        {"long long int", TypeNodeOf<long long>(), false, false},
        {"unsigned long int", TypeNodeOf<CULongInt>(), false, false},
        {"unsigned long long int", TypeNodeOf<unsigned long long>(), false, false},
        {"short int", TypeNodeOf<short>(), false, false},
        {"unsigned short int", TypeNodeOf<unsigned short>(), false, false},
        {"bool", TypeNodeOf<bool>(), true, true},
        {"float", TypeNodeOf<float>(), true, true},
        {"double", TypeNodeOf<double>(), true, false},
        {"long double", TypeNodeOf<CLongDouble>(), false, false},
        {"std::string", TypeNodeOf<std::string>(), false, false},
        {"Engine::CString", TypeNodeOf<CString>(), true, true},
        {"Engine::CReferenced", TypeNodeOf<Engine::CReferenced>(), false, false},
        {"Engine::CColor", TypeNodeOf<CColor>(), true, true},
    };
    for (const auto& t : types) {
        SCOPED_TRACE(t.pName);
        CType* pType = Find(t.pName);
        // A missing name has to stop the test, because the lines below dereference pType.
        ASSERT_NE(pType, nullptr);
        EXPECT_EQ(pType->GetClassNode(), t.pNode);
        EXPECT_EQ(pType->GetFullName(), CString(t.pName));
        EXPECT_TRUE(pType->IsRegistered());
        // CReferenced is the one abstract row. The flag serves as the expected value: for
        // CReferenced the comparer and calculator must be null and the constructor count 0, for
        // the other rows they must be present and the count 1.
        const bool bReferenced = t.pNode == TypeNodeOf<Engine::CReferenced>();
        EXPECT_EQ(pType->IsAbstract(), bReferenced);
        EXPECT_EQ(pType->GetComparer() == nullptr, bReferenced);
        EXPECT_EQ(pType->GetCalculator() == nullptr, bReferenced);
        EXPECT_EQ(pType->GetConstructors().size(), bReferenced ? 0u : 1u);
        EXPECT_EQ(pType->FindFormatter() != nullptr, t.bFormatter);
        EXPECT_EQ(pType->FindParser() != nullptr, t.bParser);
        ASSERT_NE(pType->GetPointerType(), nullptr);
        ASSERT_NE(pType->GetConstPointerType(), nullptr);
        // This holds for CReferenced too: the const pointer type compares although the class
        // itself has no comparer, and the mutable pointer type has none for any row.
        EXPECT_NE(pType->GetConstPointerType()->GetComparer(), nullptr);
        EXPECT_EQ(pType->GetPointerType()->GetComparer(), nullptr);
    }
    EXPECT_EQ(Find("Engine::CString")->GetScope(), CString("Engine"));
    EXPECT_EQ(Find("std::string")->GetShortName(), CString("string"));
}

TEST(BuiltinTypes, OnlyExactNamesAreFoundAndPointerTypesAreNamedThroughTheirDescriptor)
{
    EXPECT_NE(Find("unsigned short int"), nullptr);
    // Lookup neither completes "unsigned short" to "unsigned short int", nor adds a missing scope
    // to "CString", nor ignores case in "Int". Pointer types exist but are absent from the name
    // index, so they are reached through GetPointerType and GetConstPointerType.
    for (const char* pName : {"unsigned short", "char *", "const char *", "Engine::CString *", "CString", "Int"})
        EXPECT_EQ(Find(pName), nullptr) << pName;
    CType* pString = Find("Engine::CString");
    EXPECT_EQ(pString->GetPointerType()->GetFullName(), CString("Engine::CString *"));
    EXPECT_EQ(pString->GetConstPointerType()->GetFullName(), CString("const Engine::CString *"));
    // An abstract class still has named pointer types, since a pointer to it can be boxed even
    // though an instance cannot be created.
    EXPECT_EQ(Find("Engine::CReferenced")->GetConstPointerType()->GetFullName(),
              CString("const Engine::CReferenced *"));
}

TEST(BuiltinTypes, ConstructorsCreateZeroValues)
{
    // One value is reused throughout, so each successful CreateInstance also has to replace a
    // result of a different type.
    CValue out;
    Find("long long int")->CreateInstance(CValueList(), nullptr, out);
    EXPECT_EQ(out.GetType()->GetClassNode(), TypeNodeOf<long long>());
    EXPECT_EQ(Unbox<long long>(out), 0);

    // Alpha starts at zero like the other channels, so a created colour is not opaque black.
    Find("Engine::CColor")->CreateInstance(CValueList(), nullptr, out);
    const CColor color = Unbox<CColor>(out);
    EXPECT_EQ(color.r, 0.0f);
    EXPECT_EQ(color.g, 0.0f);
    EXPECT_EQ(color.b, 0.0f);
    EXPECT_EQ(color.a, 0.0f);

    Find("std::string")->CreateInstance(CValueList(), nullptr, out);
    EXPECT_EQ(Unbox<std::string>(out), "");
    Find("bool")->CreateInstance(CValueList(), nullptr, out);
    EXPECT_FALSE(Unbox<bool>(out));
    Find("long double")->CreateInstance(CValueList(), nullptr, out);
    // The cast lets the comparison run on plain doubles, whatever type CLongDouble stands for.
    EXPECT_EQ(static_cast<double>(Unbox<CLongDouble>(out)), 0.0);

    // A pointer type creates a null pointer boxed as exactly that pointer type, not an empty value
    // and not a char.
    Find("char")->GetPointerType()->CreateInstance(CValueList(), nullptr, out);
    EXPECT_EQ(out.GetType(), Find("char")->GetPointerType());
    EXPECT_EQ(Unbox<char*>(out), nullptr);

    // The refusal is an int with the value 1. An engine exception would not match this handler and
    // would fail the test by escaping.
    try {
        Find("Engine::CReferenced")->CreateInstance(CValueList(), nullptr, out);
        ADD_FAILURE() << "an abstract class was created";
    } catch (int n) {
        EXPECT_EQ(n, 1);
    }
    // A parameterless constructor takes no arguments.
    CValueList args;
    args.PushBack(Boxed(1));
    EXPECT_THROW(Find("int")->CreateInstance(args, nullptr, out), int);
}

TEST(BuiltinTypes, IntParser)
{
    // Accepted text is an optional minus and decimal digits, with whitespace allowed around them
    // but not inside. In "4 2" the digit 4 and the space are fine, but the 2 left over makes the
    // whole text invalid; "42a" and "1.5" fail on their remainder in the same way.
    const struct {
        const char* pText;
        bool bOk;
        int nValue;
    } cases[] = {
        {"  42 ", true, 42}, {"-7", true, -7},   {"0", true, 0},     {"\t\r\n12\n", true, 12},
        {"+7", false, 0},    {"4 2", false, 0},  {"0x10", false, 0}, {"-", false, 0},
        {"42a", false, 0},   {"", false, 0},     {"   ", false, 0},  {"1.5", false, 0},
    };
    CParser* pParser = Find("int")->GetParser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pText);
        // The output starts as a string, so a failed parse that wrote an int, or cleared the
        // value, would be noticed by the check on "untouched" below.
        CValue out = Boxed(CString("untouched"));
        if (c.bOk) {
            pParser->Parse(out, CString(c.pText));
            EXPECT_EQ(Unbox<int>(out), c.nValue);
        } else {
            try {
                pParser->Parse(out, CString(c.pText));
                ADD_FAILURE() << "parsed";
            } catch (const CTypeFormatException& e) {
                EXPECT_EQ(MessageOf(e), "");
            }
            EXPECT_EQ(Unbox<CString>(out), CString("untouched"));
        }
    }
}

TEST(BuiltinTypes, FloatParser)
{
    // Digits may be missing on one side of the point, so "7." and ".5" are read, but a bare "." is
    // refused. Exponents and a leading plus are refused as well, which makes the accepted form
    // narrower than that of strtod.
    const struct {
        const char* pText;
        bool bOk;
        float fValue;
    } cases[] = {
        {" 1.25 ", true, 1.25f}, {"-3", true, -3.0f}, {"0.5", true, 0.5f}, {"7.", true, 7.0f}, {".5", true, 0.5f},
        {"1e3", false, 0},       {".", false, 0},     {"", false, 0},      {"   ", false, 0}, {"+1", false, 0},
        {"abc", false, 0},       {"1.5x", false, 0},
    };
    CParser* pParser = Find("float")->GetParser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pText);
        CValue out;
        if (c.bOk) {
            pParser->Parse(out, CString(c.pText));
            EXPECT_FLOAT_EQ(Unbox<float>(out), c.fValue);
        } else {
            EXPECT_THROW(pParser->Parse(out, CString(c.pText)), CTypeFormatException);
            // A value that was empty before a failed parse must still be empty after it.
            EXPECT_TRUE(out.IsEmpty());
        }
    }
    // A lone sign reads as negative zero.
    for (const char* pSign : {"-", " - "}) {
        CValue out;
        pParser->Parse(out, CString(pSign));
        // Negative zero compares equal to 0.0f, so this line cannot see the sign; the signbit
        // check is what tells the two apart.
        EXPECT_EQ(Unbox<float>(out), 0.0f) << pSign;
        EXPECT_TRUE(std::signbit(Unbox<float>(out))) << pSign;
    }
}

TEST(BuiltinTypes, BoolAndStringParsers)
{
    // The words are case-sensitive and must make up the whole text apart from surrounding
    // whitespace. "truex" starts with a valid word but leaves an x behind, and "false true" leaves
    // a second word.
    const struct {
        const char* pText;
        bool bOk;
        bool bValue;
    } cases[] = {
        {" true\n", true, true}, {"false", true, false}, {"\tfalse  ", true, false},
        {"True", false, false},  {"1", false, false},    {"truex", false, false},
        {"", false, false},      {"tru", false, false},  {"false true", false, false},
    };
    CParser* pBool = Find("bool")->GetParser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pText);
        CValue out;
        if (c.bOk) {
            pBool->Parse(out, CString(c.pText));
            EXPECT_EQ(Unbox<bool>(out), c.bValue);
        } else {
            EXPECT_THROW(pBool->Parse(out, CString(c.pText)), CTypeFormatException);
        }
    }

    // Unlike the number and bool parsers, the string parser does not trim: both leading spaces and
    // the trailing newline are part of the value.
    CValue text;
    Find("Engine::CString")->GetParser()->Parse(text, CString("  two words \n"));
    EXPECT_EQ(Unbox<CString>(text), CString("  two words \n"));

    // CColor has a parser, but it refuses even "0xff0000ff", the text the colour formatter writes
    // for opaque red. Colours therefore make no round trip through text.
    CValue color;
    EXPECT_THROW(Find("Engine::CColor")->GetParser()->Parse(color, CString("0xff0000ff")), CTypeFormatException);
}

TEST(BuiltinTypes, MissingFormattersAndParsersAreReportedByName)
{
    const struct {
        const char* pName;
        bool bParser;
        const char* pMessage;
    } cases[] = {
        {"double", true, "Can't find parser for type 'double'"},
        {"char", false, "Can't find formatter for type 'char'"},
        {"std::string", true, "Can't find parser for type 'std::string'"},
    };
    // GetParser and GetFormatter throw when nothing is registered, whereas FindParser and
    // FindFormatter return null. Code that only wants to probe a type should use the Find forms.
    for (const auto& c : cases) {
        try {
            if (c.bParser)
                Find(c.pName)->GetParser();
            else
                Find(c.pName)->GetFormatter();
            // Reached only when the getter returned instead of throwing.
            ADD_FAILURE() << c.pName;
        } catch (const CReflectionException& e) {
            EXPECT_EQ(MessageOf(e), c.pMessage);
        }
    }
}

TEST(BuiltinTypes, Formatters)
{
    // Colours are written as alpha, blue, green, red from the highest byte to the lowest, which is
    // why opaque red ends in ff. Channels are clamped, then scaled and truncated: 0.5 * 255 =
    // 127.5 becomes 7f, -1 becomes 00 and 2 becomes ff. So (-1, 0, 2, 1) gives alpha ff, blue ff,
    // green 00, red 00.
    const struct {
        const char* pType;
        CValue value;
        const char* pText;
    } cases[] = {
        {"bool", Boxed(true), "true"},
        {"bool", Boxed(false), "false"},
        {"int", Boxed(-5), "-5"},
        {"float", Boxed(0.1f), "0.100000"},
        {"float", Boxed(1.5f), "1.500000"},
        {"double", Boxed(2.25), "2.250000"},
        {"Engine::CString", Boxed(CString(" kept ")), " kept "},
        {"Engine::CColor", Boxed(CColor(0.5f, 0.5f, 0.5f, 1.0f)), "0xff7f7f7f"},
        {"Engine::CColor", Boxed(CColor(-1.0f, 0.0f, 2.0f, 1.0f)), "0xffff0000"},
        {"Engine::CColor", Boxed(CColor(1.0f, 0.0f, 0.0f, 1.0f)), "0xff0000ff"},
    };
    const unsigned char option = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pText);
        // The text starts out filled to show that Format replaces its target and does not append
        // to it.
        CString text("stale");
        Find(c.pType)->GetFormatter()->Format(text, c.value, &option);
        EXPECT_EQ(text, CString(c.pText));
    }
    // Exact types only: a "long int" is no "int", a "double" no "float".
    CString text;
    EXPECT_THROW(Find("int")->GetFormatter()->Format(text, Boxed(CLongInt(5)), &option), Engine::CException);
    EXPECT_THROW(Find("float")->GetFormatter()->Format(text, Boxed(2.0), &option), Engine::CException);
}

TEST(BuiltinTypes, NumbersAreWrittenInTheCLocaleWhateverThePlayersLocale)
{
    // A locale with a decimal comma, when the system has one; the C locale must win.
    const char* pLocale = std::setlocale(LC_ALL, "de_DE.UTF-8");
    // A failed setlocale returns null and leaves the current locale alone, so the second name can
    // simply be tried next, and skipping leaves nothing to restore.
    if (pLocale == nullptr)
        pLocale = std::setlocale(LC_ALL, "fr_FR.UTF-8");
    if (pLocale == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    CString text;
    const unsigned char option = 0;
    // Both conversions run while the comma locale is active. Under it plain printf would write
    // "1,500000", and atof would stop at the point in "2.5" and return 2.
    Find("float")->GetFormatter()->Format(text, Boxed(1.5f), &option);
    const double fParsed = AtofCLocale("2.5");
    // The locale belongs to the whole process, so it is reset before the results are judged and
    // later tests do not inherit it.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(text, CString("1.500000"));
    EXPECT_EQ(fParsed, 2.5);
}

TEST(TextParsing, SkipSpacesAndMatchLiteral)
{
    // Four whitespace characters and three letters make a length of 7. SkipTextSpaces returns how
    // many characters it passed and moves the cursor by as many; MatchTextLiteral moves the cursor
    // only on a match. At cursor 4, "abcd" would need to end at 8, past the text.
    const CString text(" \t\r\nabc");
    std::int32_t cursor = 0;
    EXPECT_EQ(SkipTextSpaces(text, cursor), 4);
    EXPECT_EQ(cursor, 4);
    EXPECT_EQ(SkipTextSpaces(text, cursor), 0);
    EXPECT_FALSE(MatchTextLiteral(text, cursor, "abcd"));  // must end inside the text
    EXPECT_FALSE(MatchTextLiteral(text, cursor, "ABC"));
    EXPECT_EQ(cursor, 4);
    EXPECT_TRUE(MatchTextLiteral(text, cursor, "ab"));
    EXPECT_EQ(cursor, 6);
    EXPECT_TRUE(MatchTextLiteral(text, cursor, "c"));
    EXPECT_EQ(cursor, 7);
    // At the end of the text skipping is allowed and finds nothing, so callers need no length
    // check of their own first.
    EXPECT_EQ(SkipTextSpaces(text, cursor), 0);
}

}  // namespace
