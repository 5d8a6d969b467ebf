/*
 * Pins down the arithmetic and comparison that reflection offers for built-in types: integers,
 * bool, floating point, strings, colours and const pointers. Operands are boxed, the left one's
 * type supplies the calculator or comparer, and the result is checked for both value and type.
 * Integers wrap in their own width, while operations without a meaningful result are refused with
 * an exception. Operands must match in type exactly, and a mismatch is reported before an
 * operation the type does not support.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/reflection/BuiltinOperations.h"
#include "engine/reflection/BuiltinTypes.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"
#include "engine/reflection/tests/TestClasses.h"
#include "engine/reflection/tests/ValueTestSupport.h"

namespace {

using namespace Engine::Reflection;
using Engine::CColor;
using Engine::CString;
using ValueTest::Boxed;
using ValueTest::RaisesUnableToConvert;

enum class EOperation { Add, Subtract, Multiply, Divide };

// The calculator comes from the left operand alone. The right one is passed on unchecked, which
// lets the tests see how a calculator itself reacts to a foreign type. The result is returned by
// value because out is local.
CValue Calculate(EOperation operation, const CValue& a, const CValue& b)
{
    const CCalculator* pCalculator = a.GetType()->GetCalculator();
    CValue out;
    switch (operation) {
    case EOperation::Add:
        return pCalculator->Add(out, a, b);
    case EOperation::Subtract:
        return pCalculator->Subtract(out, a, b);
    case EOperation::Multiply:
        return pCalculator->Multiply(out, a, b);
    case EOperation::Divide:
        return pCalculator->Divide(out, a, b);
    }
    return out;
}

// Also picks the comparer by the left operand only, so a mismatched right operand is left for the
// comparer to refuse.
bool LessOrEqual(const CValue& a, const CValue& b)
{
    return a.GetType()->GetComparer()->LessOrEqual(a, b);
}

using E = EOperation;

TEST(BuiltinOperations, IntegerAndTruthArithmeticWrapsInTheTypesWidth)
{
    // Expected values are the true result reduced to the type's width: for signed char -100 - 100
    // = -200, and -200 + 256 = 56; for unsigned char 200 * 2 = 400, and 400 - 256 = 144. Division
    // truncates toward zero, so -7 / 2 is -3. Bool counts modulo 2: true + true is 2 and gives
    // false, where an ordinary conversion to bool would give true. The negative char divisions
    // rely on plain char being signed.
    const struct {
        const char* pName;
        E operation;
        CValue a;
        CValue b;
        CValue expected;
    } cases[] = {
        {"char 127 + 1", E::Add, Boxed(char(127)), Boxed(char(1)), Boxed(char(-128))},
        {"char -128 / -1", E::Divide, Boxed(char(-128)), Boxed(char(-1)), Boxed(char(-128))},
        {"char -7 / 2", E::Divide, Boxed(char(-7)), Boxed(char(2)), Boxed(char(-3))},
        {"signed char -100 - 100", E::Subtract, Boxed<signed char>(-100), Boxed<signed char>(100),
         Boxed<signed char>(56)},
        {"unsigned char 0 - 1", E::Subtract, Boxed<unsigned char>(0), Boxed<unsigned char>(1),
         Boxed<unsigned char>(255)},
        {"unsigned char 200 * 2", E::Multiply, Boxed<unsigned char>(200), Boxed<unsigned char>(2),
         Boxed<unsigned char>(144)},
        {"unsigned short 65535 + 1", E::Add, Boxed<unsigned short>(65535), Boxed<unsigned short>(1),
         Boxed<unsigned short>(0)},
        {"short 32767 + 1", E::Add, Boxed<short>(32767), Boxed<short>(1), Boxed<short>(-32768)},
        {"unsigned int 7 / 2", E::Divide, Boxed(7u), Boxed(2u), Boxed(3u)},
        {"unsigned int 0 - 1", E::Subtract, Boxed(0u), Boxed(1u), Boxed(4294967295u)},
        {"int max + 1", E::Add, Boxed(std::numeric_limits<int>::max()), Boxed(1),
         Boxed(std::numeric_limits<int>::min())},
        {"int 65536 * 65536", E::Multiply, Boxed(65536), Boxed(65536), Boxed(0)},
        {"int -7 / 2", E::Divide, Boxed(-7), Boxed(2), Boxed(-3)},
        {"long int 3 * -4", E::Multiply, Boxed(CLongInt(3)), Boxed(CLongInt(-4)), Boxed(CLongInt(-12))},
        {"unsigned long int 0 - 2", E::Subtract, Boxed(CULongInt(0)), Boxed(CULongInt(2)),
         Boxed(CULongInt(4294967294u))},
        {"long long 2^32 * 2^32", E::Multiply, Boxed(4294967296LL), Boxed(4294967296LL), Boxed(0LL)},
        {"long long -9 / 2", E::Divide, Boxed(-9LL), Boxed(2LL), Boxed(-4LL)},
        {"long long min - 1", E::Subtract, Boxed(std::numeric_limits<long long>::min()), Boxed(1LL),
         Boxed(std::numeric_limits<long long>::max())},
        {"unsigned long long 0 - 1", E::Subtract, Boxed(0ULL), Boxed(1ULL), Boxed(~0ULL)},
        {"bool true + true", E::Add, Boxed(true), Boxed(true), Boxed(false)},
        {"bool false - true", E::Subtract, Boxed(false), Boxed(true), Boxed(true)},
        {"bool true * false", E::Multiply, Boxed(true), Boxed(false), Boxed(false)},
        {"bool true / true", E::Divide, Boxed(true), Boxed(true), Boxed(true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        const CValue result = Calculate(c.operation, c.a, c.b);
        // Has to stop the test on a mismatch, because Equals raises an error for operands of
        // different types instead of returning false.
        ASSERT_EQ(result.GetType(), c.expected.GetType());
        EXPECT_TRUE(CValue::Equals(result, c.expected));
        EXPECT_TRUE(result.IsInRoom());
    }
}

TEST(BuiltinOperations, IntegerDivisionsWithoutAResultAreRefused)
{
    // Besides zero divisors, the lowest value of int, long int and long long divided by -1 is
    // refused: for a 32-bit type the quotient would be 2147483648, one above the maximum. The char
    // case -128 / -1 in the table above does wrap, since 128 still fits the wider int in which C++
    // divides chars.
    const struct {
        const char* pName;
        CValue a;
        CValue b;
    } cases[] = {
        {"int / 0", Boxed(1), Boxed(0)},
        {"int min / -1", Boxed(std::numeric_limits<int>::min()), Boxed(-1)},
        {"long int min / -1", Boxed(CLongInt(std::numeric_limits<std::int32_t>::min())), Boxed(CLongInt(-1))},
        {"long long min / -1", Boxed(std::numeric_limits<long long>::min()), Boxed(-1LL)},
        {"char / 0", Boxed(char(5)), Boxed(char(0))},
        {"unsigned long long / 0", Boxed(5ULL), Boxed(0ULL)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        try {
            Calculate(E::Divide, c.a, c.b);
            // Records the failure without leaving the loop, so the remaining rows are still tried.
            ADD_FAILURE() << "divided";
        } catch (const CCalculationNotPermittedException& e) {
            // The exception carries no text; its type alone tells the caller what happened.
            EXPECT_TRUE(e.GetMessage().IsEmpty());
        }
    }
}

TEST(BuiltinOperations, IntegerAndTruthOrder)
{
    // The unsigned rows guard against a signed comparison: 255 read as a signed char would be -1,
    // and 4000000000 read as a 32-bit int would be negative, and both would then wrongly count as
    // not greater than 1.
    const struct {
        const char* pName;
        CValue a;
        CValue b;
        bool bLessOrEqual;
    } cases[] = {
        {"char -1 <= 1", Boxed(char(-1)), Boxed(char(1)), true},
        {"unsigned char 255 <= 1", Boxed<unsigned char>(255), Boxed<unsigned char>(1), false},
        {"unsigned int big <= 1", Boxed(4000000000u), Boxed(1u), false},
        {"long long -5 <= -5", Boxed(-5LL), Boxed(-5LL), true},
        {"bool false <= true", Boxed(false), Boxed(true), true},
        {"bool true <= false", Boxed(true), Boxed(false), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(LessOrEqual(c.a, c.b), c.bLessOrEqual);
    }
}

TEST(BuiltinOperations, FloatingPointFollowsIeee)
{
    const float fInf = std::numeric_limits<float>::infinity();
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // Division by zero is a valid floating point result here, in contrast to the integer
    // calculators, which throw.
    EXPECT_EQ(Unbox<float>(Calculate(E::Divide, Boxed(1.0f), Boxed(0.0f))), fInf);
    // 3.4e38 is just below the largest float, so ten times as much overflows to infinity.
    EXPECT_EQ(Unbox<float>(Calculate(E::Multiply, Boxed(3.4e38f), Boxed(10.0f))), fInf);
    EXPECT_TRUE(std::isnan(Unbox<double>(Calculate(E::Divide, Boxed(0.0), Boxed(0.0)))));
    EXPECT_EQ(Unbox<float>(Calculate(E::Subtract, Boxed(1.5f), Boxed(0.25f))), 1.25f);
    // 0.5, 0.25 and their sum are exact in binary, so the comparison needs no tolerance even after
    // the conversion to double.
    EXPECT_EQ(static_cast<double>(Unbox<CLongDouble>(Calculate(E::Add, Boxed(CLongDouble(0.5)),
                                                               Boxed(CLongDouble(0.25))))),
              0.75);
    // A NaN equals nothing, itself included, and is not ordered either. The two zeros, whose bits
    // differ, are equal. A comparer that looked at raw bytes would get both cases wrong.
    EXPECT_FALSE(CValue::Equals(Boxed(fNaN), Boxed(fNaN)));
    EXPECT_FALSE(LessOrEqual(Boxed(fNaN), Boxed(1.0f)));
    EXPECT_TRUE(CValue::Equals(Boxed(0.0f), Boxed(-0.0f)));
    EXPECT_TRUE(CValue::Equals(Boxed(0.0), Boxed(-0.0)));
    EXPECT_TRUE(LessOrEqual(Boxed(-1.0), Boxed(-0.5)));
}

TEST(BuiltinOperations, StringOrders)
{
    // The two string types differ at an embedded zero: std::string compares its full length, so a,
    // zero, b comes before a, zero, c, while CString stops at the zero and finds them equal. Both
    // compare bytes as unsigned: \xc8 is 200 and sorts after z, although as a signed char it would
    // be -56 and sort before it. A default CString equals one made from an empty literal.
    const struct {
        const char* pName;
        CValue a;
        CValue b;
        bool bEqual;
        bool bLessOrEqual;
    } cases[] = {
        {"std ab, abc", Boxed(std::string("ab")), Boxed(std::string("abc")), false, true},
        {"std abc, ab", Boxed(std::string("abc")), Boxed(std::string("ab")), false, false},
        {"std b, abc", Boxed(std::string("b")), Boxed(std::string("abc")), false, false},
        {"std byte 200 after z", Boxed(std::string("\xc8")), Boxed(std::string("z")), false, false},
        {"std embedded zero counts", Boxed(std::string("a\0b", 3)), Boxed(std::string("a\0c", 3)), false, true},
        {"std equal", Boxed(std::string("same")), Boxed(std::string("same")), true, true},
        {"CString both empty", Boxed(CString()), Boxed(CString("")), true, true},
        {"CString empty, a", Boxed(CString()), Boxed(CString("a")), false, true},
        {"CString a, empty", Boxed(CString("a")), Boxed(CString()), false, false},
        {"CString abc, abd", Boxed(CString("abc")), Boxed(CString("abd")), false, true},
        {"CString byte 200 after z", Boxed(CString("\xc8")), Boxed(CString("z")), false, false},
        {"CString differs after a zero", Boxed(CString::FromBuffer("a\0b", 3)), Boxed(CString::FromBuffer("a\0c", 3)),
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(CValue::Equals(c.a, c.b), c.bEqual);
        EXPECT_EQ(LessOrEqual(c.a, c.b), c.bLessOrEqual);
    }
    // Strings can be compared but have no arithmetic, not even Add as concatenation.
    for (E operation : {E::Add, E::Subtract, E::Multiply, E::Divide}) {
        EXPECT_THROW(Calculate(operation, Boxed(CString("a")), Boxed(CString("b"))),
                     CCalculationNotPermittedException);
        EXPECT_THROW(Calculate(operation, Boxed(std::string("a")), Boxed(std::string("b"))),
                     CCalculationNotPermittedException);
    }
}

TEST(BuiltinOperations, Colors)
{
    const CColor sum =
        Unbox<CColor>(Calculate(E::Add, Boxed(CColor(0.5f, 0.5f, 0.5f, 1)), Boxed(CColor(0.75f, 0, 0, 1))));
    // Components are added one by one without clamping: 0.5 + 0.75 stays 1.25, and alpha is
    // treated like the others, so 1 + 1 gives 2.
    EXPECT_EQ(sum.r, 1.25f);
    EXPECT_EQ(sum.g, 0.5f);
    EXPECT_EQ(sum.b, 0.5f);
    EXPECT_EQ(sum.a, 2.0f);
    const CColor difference = Unbox<CColor>(Calculate(E::Subtract, Boxed(CColor()), Boxed(CColor(1, 1, 1, 1))));
    // A default colour is zero in all four components, alpha included, and the difference is
    // allowed to go below zero.
    EXPECT_EQ(difference.r, -1.0f);
    EXPECT_EQ(difference.g, -1.0f);
    EXPECT_EQ(difference.b, -1.0f);
    EXPECT_EQ(difference.a, -1.0f);
    EXPECT_TRUE(CValue::Equals(Boxed(CColor(1, 2, 3, 4)), Boxed(CColor(1, 2, 3, 4))));
    // Differs in alpha only, so alpha takes part in equality.
    EXPECT_FALSE(CValue::Equals(Boxed(CColor(1, 2, 3, 4)), Boxed(CColor(1, 2, 3, 5))));
    // Components compare as floats, so a single NaN is enough to make a colour unequal to an
    // identical one.
    EXPECT_FALSE(CValue::Equals(Boxed(CColor(NAN, 0, 0, 0)), Boxed(CColor(NAN, 0, 0, 0))));
    // Colours have equality but no order, and the calculator supports only addition and
    // subtraction. Each unsupported use has its own exception type: one for comparisons, one for
    // calculations.
    EXPECT_THROW(LessOrEqual(Boxed(CColor()), Boxed(CColor())), CComparisonOperatorNotSupportedException);
    EXPECT_THROW(Calculate(E::Multiply, Boxed(CColor()), Boxed(CColor())), CCalculationNotPermittedException);
    EXPECT_THROW(Calculate(E::Divide, Boxed(CColor()), Boxed(CColor())), CCalculationNotPermittedException);
}

TEST(BuiltinOperations, CalculateSubtractsAndOperandsMustHaveTheExactType)
{
    CValue out;
    // Calculate takes the second value from the first: 7 - 10 = -3. The result keeps the operand
    // type int.
    CValue::Calculate(out, Boxed(7), Boxed(10));
    EXPECT_EQ(out.GetType()->GetClassNode(), TypeNodeOf<int>());
    EXPECT_EQ(Unbox<int>(out), -3);

    // Equal numbers of different types are an error rather than unequal, and nothing is widened:
    // neither int to CLongInt nor double to CLongDouble.
    EXPECT_TRUE(RaisesUnableToConvert([] { CValue::Equals(Boxed(5), Boxed(CLongInt(5))); }));
    EXPECT_TRUE(RaisesUnableToConvert([] { CValue::Equals(Boxed(1.0), Boxed(CLongDouble(1.0))); }));
    EXPECT_TRUE(RaisesUnableToConvert([] { Calculate(E::Add, Boxed(1.0f), Boxed(1.0)); }));
    // The refusals of strings and colours come after the operands are read.
    EXPECT_TRUE(RaisesUnableToConvert([] { Calculate(E::Add, Boxed(CString("a")), Boxed(1)); }));
    EXPECT_TRUE(RaisesUnableToConvert([] { LessOrEqual(Boxed(CColor()), Boxed(1)); }));
    // An empty operand handed straight to an operation is refused, not read.
    const CComparer* pComparer = DescriptorOf<int>()->GetComparer();
    // The comparer is taken from int's descriptor directly, because an empty left operand's own
    // type would not lead to it.
    EXPECT_TRUE(RaisesUnableToConvert([&] { pComparer->Equal(CValue(), Boxed(1)); }));
}

TEST(BuiltinOperations, ConstPointerComparers)
{
    // Both pointers go into one array, since C++ defines the order of addresses only within the
    // same object.
    const char text[2] = {'a', 'b'};
    EXPECT_TRUE(CValue::Equals(Boxed(&text[0]), Boxed(&text[0])));
    EXPECT_FALSE(CValue::Equals(Boxed(&text[0]), Boxed(&text[1])));
    EXPECT_TRUE(LessOrEqual(Boxed(&text[0]), Boxed(&text[1])));

    // One object seen through two of its registered classes: the comparer converts both to CReferenced first.
    ReflectionTest::CCountedSecond object;
    const Engine::CReferenced* pAsReferenced = &object;
    const ReflectionTest::A* pAsA = &object;
    // Makes sure the two base parts really lie at different addresses. Otherwise comparing the raw
    // pointers would pass as well and the test would prove nothing.
    ASSERT_NE(static_cast<const void*>(pAsReferenced), static_cast<const void*>(pAsA));
    const CComparer* pComparer = DescriptorOf<const Engine::CReferenced*>()->GetComparer();
    EXPECT_TRUE(pComparer->Equal(Boxed(pAsReferenced), Boxed(pAsA)));
    ReflectionTest::CUnrelated unrelated;
    const ReflectionTest::CUnrelated* pUnrelated = &unrelated;
    // CUnrelated cannot be converted to CReferenced, so the comparison is refused instead of
    // answering that the pointers differ.
    EXPECT_TRUE(RaisesUnableToConvert([&] { pComparer->Equal(Boxed(pAsReferenced), Boxed(pUnrelated)); }));
}

}  // namespace
