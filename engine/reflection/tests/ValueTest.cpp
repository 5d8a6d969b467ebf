/*
 * Checks boxed values and lists of them: where the content is stored, what copies share, and which
 * side's comparer or calculator handles an operation on two values. For the last question the test
 * registers four small types whose operations write their name and argument types to a common log.
 * Each case clears the log, runs one operation and compares the entry, so a wrong choice of side
 * shows even when the result is right. The content of these types plays no part in the logged
 * operations.
 */
#include "engine/reflection/Value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflection/BuiltinTypes.h"
#include "engine/reflection/Registrar.h"
#include "engine/reflection/ValueOperations.h"
#include "tests/support/BoxedValues.h"

namespace {

using TestSupport::Boxed;

using namespace Engine::Reflection;
using Engine::CString;

// Value types of this test with comparers and calculators that record what they were asked.
struct CFirst {
    int n;
};
// Has a comparer and calculator of its own, so that pairs with CFirst show which side is asked
// first.
struct CSecond {
    int n;
};
// Has a comparer but no calculator, so it can be compared but not calculated with.
struct CThird {
    int n;
};
// Gets neither comparer nor calculator. Paired with another type it forces the choice to the other
// side; paired with itself it makes the comparison throw.
struct CNoOperations {
    int n;
};

// Both logging classes append to one record, which keeps the order of calls across them.
struct CCallLog {
    std::vector<std::string> calls;
};
// Shared by the dispatch tests, so each case has to clear it first.
CCallLog g_log;

class CLoggingComparer final : public CComparer {
public:
    // Keeps the pointer and does not copy the text, so the name must outlive the comparer; string
    // literals do.
    explicit CLoggingComparer(const char* pName) : m_pName(pName) {}
    bool Equal(const CValue& a, const CValue& b) const override
    {
        // Gives entries such as "first.Equal(CFirst,CSecond)": whose comparer ran, then the types
        // in the order they were passed.
        g_log.calls.push_back(std::string(m_pName) + ".Equal(" + a.GetType()->GetShortName().CStr() + "," +
                              b.GetType()->GetShortName().CStr() + ")");
        // True whatever the values are, so CFirst{1} and CFirst{2} count as equal in the table
        // below.
        return true;
    }
    bool LessOrEqual(const CValue&, const CValue&) const override { return true; }

private:
    const char* m_pName;
};

// All four operations go through Log under their own names, so a test can tell that Subtract was
// called and not another.
class CLoggingCalculator final : public CCalculator {
public:
    explicit CLoggingCalculator(const char* pName) : m_pName(pName) {}
    CValue& Add(CValue& out, const CValue& a, const CValue& b) const override { return Log("Add", out, a, b); }
    CValue& Subtract(CValue& out, const CValue& a, const CValue& b) const override
    {
        return Log("Subtract", out, a, b);
    }
    CValue& Multiply(CValue& out, const CValue& a, const CValue& b) const override
    {
        return Log("Multiply", out, a, b);
    }
    CValue& Divide(CValue& out, const CValue& a, const CValue& b) const override { return Log("Divide", out, a, b); }

private:
    // Records the call and puts a boxed int 0 into out, which lets the caller see that the result
    // was really written.
    CValue& Log(const char* pOperation, CValue& out, const CValue& a, const CValue& b) const
    {
        g_log.calls.push_back(std::string(m_pName) + "." + pOperation + "(" + a.GetType()->GetShortName().CStr() +
                              "," + b.GetType()->GetShortName().CStr() + ")");
        return Box(out, 0);
    }
    const char* m_pName;
};

// Runs during static initialisation, before the tests. The types are registered first, then the
// operations are set on their descriptors, and carving the operation objects from the registry
// means no test has to delete them.
const bool s_bRegistered = [] {
    CTypeRegistry& registry = Registry();
    CValueTypeRegistration<CFirst>("CFirst");
    CValueTypeRegistration<CSecond>("CSecond");
    CValueTypeRegistration<CThird>("CThird");
    CValueTypeRegistration<CNoOperations>("CNoOperations");
    CComparer* pShared = registry.Carve<CLoggingComparer>("shared");
    DescriptorOf<CFirst>()->SetComparer(registry.Carve<CLoggingComparer>("first"));
    DescriptorOf<CSecond>()->SetComparer(registry.Carve<CLoggingComparer>("second"));
    DescriptorOf<CFirst>()->SetCalculator(registry.Carve<CLoggingCalculator>("first"));
    DescriptorOf<CSecond>()->SetCalculator(registry.Carve<CLoggingCalculator>("second"));
    // CThird shares one comparer object with the "Third" twin below.
    DescriptorOf<CThird>()->SetComparer(pShared);
    return true;
}();

TEST(Value, EmptyValueCopiesAsEmptyWithTheRootType)
{
    CValue empty;
    CValue copy(empty);
    EXPECT_TRUE(copy.IsEmpty());
    // An empty value still has a type, the root type for void, so GetType can be used without a
    // null check.
    EXPECT_EQ(copy.GetType(), GetRootType());
    EXPECT_EQ(copy.GetType()->GetClassNode(), TypeNodeOf<void>());
}

TEST(Value, OnlyTheStandardStringHolderLivesOnTheHeap)
{
    const CValue values[] = {Boxed(std::int8_t{1}), Boxed(true), Boxed(1.5f), Boxed(2.5), Boxed(7LL),
                             Boxed(CString("text")), Boxed(Engine::CColor(1, 2, 3, 4)), Boxed(CLongDouble(1.0)),
                             Boxed(static_cast<const int*>(nullptr))};
    for (const CValue& value : values) {
        // The copy is checked as well: copying must build the holder in the copy's own room and
        // not move it to the heap.
        CValue copy(value);
        EXPECT_TRUE(value.IsInRoom()) << value.GetType()->GetClassNode();
        EXPECT_TRUE(copy.IsInRoom());
    }
    CValue text = Boxed(std::string("a longer standard string"));
    CValue copy(text);
    EXPECT_FALSE(text.IsInRoom());
    EXPECT_FALSE(copy.IsInRoom());
    // Each value owns its holder. Sharing one would make the Reset below destroy the text of the
    // original.
    EXPECT_NE(copy.GetHolder(), text.GetHolder());
    EXPECT_EQ(Unbox<std::string>(copy), "a longer standard string");
    copy.Reset();
    EXPECT_EQ(Unbox<std::string>(text), "a longer standard string");
}

TEST(Value, BoxedLongLongKeepsAllBitsThroughCopies)
{
    // The upper and lower 32 bits differ, so a cut to 32 bits would leave 0x9abcdef0 and be
    // noticed. The value goes through a copy construction and then an assignment.
    const long long nValue = 0x123456789abcdef0LL;
    CValue value = Boxed(nValue);
    CValue copy(value);
    CValue assigned;
    assigned = copy;
    EXPECT_EQ(Unbox<long long>(assigned), nValue);
    EXPECT_EQ(Unbox<unsigned long long>(Boxed(~0ULL)), ~0ULL);
}

TEST(ValueList, TwoValuesStayInTheRoomAndTheThirdMovesAllToTheHeap)
{
    CValueList list;
    EXPECT_TRUE(list.IsInRoom());
    EXPECT_EQ(list.Capacity(), 2u);
    list.PushBack(Boxed(1));
    list.PushBack(Boxed(CString("two")));
    EXPECT_TRUE(list.IsInRoom());
    // The room holds two values, so this push moves the first two to the heap. Growth is by half,
    // at least one: from 2 to 3 here, and from 3 to 4 with the next push.
    list.PushBack(Boxed(std::string("three")));
    EXPECT_FALSE(list.IsInRoom());
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_EQ(list.Capacity(), 3u);
    EXPECT_EQ(Unbox<int>(list[0]), 1);
    EXPECT_STREQ(Unbox<CString>(list[1]).CStr(), "two");
    EXPECT_EQ(Unbox<std::string>(list[2]), "three");
    list.PushBack(Boxed(4));
    EXPECT_EQ(list.Capacity(), 4u);  // half again of 3, at least one more
    CValueList copy(list);
    EXPECT_EQ(copy.Size(), 4u);
    EXPECT_EQ(Unbox<int>(copy[3]), 4);
}

TEST(ValueList, PushingOwnElementWhileFullAppendsACorrectCopy)
{
    CValueList list;
    list.PushBack(Boxed(CString("first")));
    list.PushBack(Boxed(std::string("second")));
    list.PushBack(list[0]);  // the storage moves while the source is one of its elements
    ASSERT_EQ(list.Size(), 3u);
    EXPECT_STREQ(Unbox<CString>(list[2]).CStr(), "first");
    // The list is full again at three, so this push also moves the storage. This time the source
    // is a string whose holder lives on the heap, while list[0] was held in the value's room.
    list.PushBack(list[1]);
    EXPECT_EQ(Unbox<std::string>(list[3]), "second");
    list.PushBack(CValue());
    EXPECT_TRUE(list[4].IsEmpty());
}

TEST(Value, EqualsDispatch)
{
    // Two empty values are equal and an empty one differs from a filled one, all without a
    // comparer. Otherwise a's comparer is taken if it has one, then b's, and the arguments keep
    // their order even when b's side does the work.
    const struct {
        const char* pName;
        CValue a;
        CValue b;
        const char* pCall;  // null: no comparer consulted
        bool bResult;
    } cases[] = {
        {"both empty", CValue(), CValue(), nullptr, true},
        {"one empty", CValue(), Boxed(CFirst{1}), nullptr, false},
        {"other empty", Boxed(CFirst{1}), CValue(), nullptr, false},
        {"same type", Boxed(CFirst{1}), Boxed(CFirst{2}), "first.Equal(CFirst,CFirst)", true},
        {"a's side first", Boxed(CFirst{1}), Boxed(CSecond{2}), "first.Equal(CFirst,CSecond)", true},
        {"b's side", Boxed(CNoOperations{1}), Boxed(CSecond{2}), "second.Equal(CNoOperations,CSecond)", true},
        {"a only", Boxed(CFirst{1}), Boxed(CNoOperations{2}), "first.Equal(CFirst,CNoOperations)", true},
    };
    for (const auto& c : cases) {
        g_log.calls.clear();
        EXPECT_EQ(CValue::Equals(c.a, c.b), c.bResult) << c.pName;
        if (c.pCall == nullptr)
            EXPECT_TRUE(g_log.calls.empty()) << c.pName;
        else
            EXPECT_EQ(g_log.calls, std::vector<std::string>{c.pCall}) << c.pName;
    }
    // With no comparer on either side the answer is an exception, not false, even for the same
    // type and value.
    EXPECT_THROW(CValue::Equals(Boxed(CNoOperations{1}), Boxed(CNoOperations{1})), CComparisonNotPermittedException);
}

TEST(Value, CalculateAlwaysSubtractsThroughASideThatCan)
{
    // The same order of sides as for Equals: a's calculator first, then b's, with the operands
    // left in their places.
    const struct {
        const char* pName;
        CValue a;
        CValue b;
        const char* pCall;
    } cases[] = {
        {"same type", Boxed(CFirst{1}), Boxed(CFirst{2}), "first.Subtract(CFirst,CFirst)"},
        {"a's side first", Boxed(CFirst{1}), Boxed(CSecond{2}), "first.Subtract(CFirst,CSecond)"},
        {"b's side", Boxed(CNoOperations{1}), Boxed(CSecond{2}), "second.Subtract(CNoOperations,CSecond)"},
    };
    for (const auto& c : cases) {
        g_log.calls.clear();
        CValue out;
        CValue::Calculate(out, c.a, c.b);
        EXPECT_EQ(g_log.calls, std::vector<std::string>{c.pCall}) << c.pName;
        EXPECT_EQ(Unbox<int>(out), 0);
    }
    g_log.calls.clear();
    CValue out;
    // An empty operand is refused even when the other side has a calculator, unlike in Equals,
    // where it gives an answer.
    EXPECT_THROW(CValue::Calculate(out, CValue(), CValue()), CCalculationNotPermittedException);
    EXPECT_THROW(CValue::Calculate(out, Boxed(CFirst{1}), CValue()), CCalculationNotPermittedException);
    EXPECT_THROW(CValue::Calculate(out, CValue(), Boxed(CFirst{1})), CCalculationNotPermittedException);
    // CThird has a comparer, but that is of no help here: neither side has a calculator.
    EXPECT_THROW(CValue::Calculate(out, Boxed(CNoOperations{1}), Boxed(CThird{1})), CCalculationNotPermittedException);
    // The refused calls must not have reached a calculator or written to out.
    EXPECT_TRUE(g_log.calls.empty());
    EXPECT_TRUE(out.IsEmpty());
}

TEST(Value, ConstPointerAddressComparer)
{
    // Two elements of one array, so that the order of their addresses is defined: values[0] lies
    // below values[1].
    CFirst values[2] = {{1}, {2}};
    const CFirst* pLow = &values[0];
    const CFirst* pHigh = &values[1];
    CComparer* pComparer = DescriptorOf<const CFirst*>()->GetComparer();
    ASSERT_NE(pComparer, nullptr);
    EXPECT_EQ(DescriptorOf<CFirst*>()->GetComparer(), nullptr);
    EXPECT_TRUE(CValue::Equals(Boxed(pLow), Boxed(pLow)));
    // CFirst's logging comparer would say true here, so false shows that the pointer type's own
    // comparer ran and looked at the addresses.
    EXPECT_FALSE(CValue::Equals(Boxed(pLow), Boxed(pHigh)));
    EXPECT_TRUE(pComparer->LessOrEqual(Boxed(pLow), Boxed(pHigh)));
    EXPECT_FALSE(pComparer->LessOrEqual(Boxed(pHigh), Boxed(pLow)));
    // A value type's const pointer accepts only its exact type, not the non-const pointer.
    EXPECT_THROW(pComparer->Equal(Boxed(&values[0]), Boxed(pLow)), Engine::CException);
}

}  // namespace
