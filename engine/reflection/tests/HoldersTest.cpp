/*
 * Boxes C++ values and pointers and checks which types they can be read back as. Unbox wants the
 * exact type for plain values and for pointers to plain types, but a pointer to a class may be
 * read as another class of the same object, with its address adjusted. ValueCast follows the same
 * class links and is stricter about values that are no pointer. Refusals are recognised by their
 * message, which RaisesUnableToConvert compares.
 */
#include "engine/reflection/Holders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Exception.h"
#include "engine/reflection/BuiltinTypes.h"
#include "engine/reflection/tests/TestClasses.h"
#include "tests/support/BoxedValues.h"

namespace {

using TestSupport::Boxed;

using namespace ReflectionTest;
using namespace Engine::Reflection;
using Engine::CReferenced;
using Engine::CString;

// True only for an engine exception with exactly this message. An action that returns normally or
// raises another engine message gives false, and a foreign exception type passes through to the
// test.
bool RaisesUnableToConvert(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Engine::CException& e) {
        return e.GetMessage().EqualsCStr("Unable to convert");
    }
    return false;
}

TEST(Holders, UnboxIsExactEvenForTheSameRepresentation)
{
    const CValue seven = Boxed(7);
    EXPECT_EQ(Unbox<int>(seven), 7);
    EXPECT_EQ(UnboxInt(seven), 7);
    // The conversions are stored as callables so that none runs before the loop wraps it. Type
    // identity decides, not range or layout: a CLongInt holding 7 would fit an int and is still
    // refused, and int * does not become const int *.
    const struct {
        const char* pCast;
        std::function<void()> unbox;
    } refused[] = {
        {"long int", [&] { Unbox<CLongInt>(seven); }},
        {"unsigned int", [&] { Unbox<unsigned int>(seven); }},
        {"float", [&] { Unbox<float>(seven); }},
        {"short int", [&] { Unbox<short>(seven); }},
        {"const int *", [&] { Unbox<const int*>(seven); }},
        {"double as long double", [] { Unbox<CLongDouble>(Boxed(2.5)); }},
        {"double as float", [] { Unbox<float>(Boxed(2.5)); }},
        {"char as signed char", [] { Unbox<signed char>(Boxed('x')); }},
        {"long int as int", [] { Unbox<int>(Boxed(CLongInt(7))); }},
        {"empty value", [] { Unbox<int>(CValue()); }},
        {"int * as const int *", [] {
             int n = 0;
             Unbox<const int*>(Boxed(&n));
         }},
    };
    for (const auto& c : refused)
        EXPECT_TRUE(RaisesUnableToConvert(c.unbox)) << c.pCast;

    EXPECT_EQ(Unbox<double>(Boxed(2.5)), 2.5);
    EXPECT_EQ(static_cast<std::int32_t>(Unbox<CLongInt>(Boxed(CLongInt(-9)))), -9);
    EXPECT_EQ(static_cast<double>(Unbox<CLongDouble>(Boxed(CLongDouble(0.5)))), 0.5);
    EXPECT_TRUE(UnboxBool(Boxed(true)));
    const Engine::CColor color = UnboxColor(Boxed(Engine::CColor(0.1f, 0.2f, 0.3f, 0.4f)));
    EXPECT_EQ(color.a, 0.4f);
}

TEST(Holders, BoxedEngineStringSharesItsBuffer)
{
    CString text = CString::Format("%s", "shared text");
    // Declared outside the block so that it outlives the boxed value. The share count goes from 1
    // for text alone to 2 with the boxed copy and 3 with the unboxed result, then back to 2 when
    // the block ends.
    CString result;
    {
        CValue boxed = Boxed(text);  // one share
        EXPECT_EQ(text.GetHeader()->shareCount.load(), 2);
        result = Unbox<CString>(boxed);
        EXPECT_EQ(text.GetHeader()->shareCount.load(), 3);
        // Equal addresses prove that the characters were shared; equal text alone would also pass
        // for a copy.
        EXPECT_EQ(result.CStr(), text.CStr());
    }
    EXPECT_EQ(text.GetHeader()->shareCount.load(), 2);
    EXPECT_STREQ(result.CStr(), "shared text");
}

TEST(Holders, PlainValueHoldersHaveNoObject)
{
    // A plain value reports the root type as its object type and a null object pointer, so casting
    // it to a class gives null instead of raising.
    const CValue value = Boxed(5);
    EXPECT_EQ(value.GetHolder()->GetObjectType(), GetRootType());
    EXPECT_EQ(value.GetHolder()->GetPointer(), nullptr);
    EXPECT_EQ(value.GetHolder()->Cast(TypeNodeOf<A>()), nullptr);
    EXPECT_EQ(Unbox<const CReferenced*>(value), nullptr);  // a plain value is no object: null, not an error

    // A pointer to a plain type is a third case: it has an address, but its object type is the
    // pointer type itself. Every cast in the loop is refused, even the one to char.
    char c = 'x';
    const CValue pointer = Boxed(&c);
    EXPECT_EQ(pointer.GetHolder()->GetPointer(), &c);
    EXPECT_EQ(pointer.GetHolder()->GetObjectType(), pointer.GetType());
    for (Engine::ClassTypeNode* pTarget : {TypeNodeOf<char>(), TypeNodeOf<A>(), TypeNodeOf<CReferenced>()})
        EXPECT_TRUE(RaisesUnableToConvert([&] { pointer.GetHolder()->Cast(pTarget); }));
}

TEST(Holders, CountedPointerCastFindsTheCountedPartAtItsOffset)
{
    CCountedSecond object;
    const CValue boxed = Boxed(&object);
    const CReferenced* pCounted = Unbox<const CReferenced*>(boxed);
    EXPECT_EQ(pCounted, static_cast<const CReferenced*>(&object));
    // The counted part must lie at a nonzero offset, or the test would also pass if Unbox handed
    // back the boxed address unadjusted.
    EXPECT_NE(static_cast<const void*>(pCounted), static_cast<const void*>(&object));
    EXPECT_EQ(Unbox<A*>(boxed), static_cast<A*>(&object));
    EXPECT_EQ(Unbox<const CCountedSecond*>(boxed), &object);

    // Two pointers of different classes to one object read as the same counted part.
    const CValue throughA = Boxed(static_cast<A*>(&object));
    EXPECT_EQ(Unbox<const CReferenced*>(throughA), pCounted);
}

TEST(Holders, CountedPointerToAControlReportsTheControl)
{
    CTestControl control;
    const CValue boxed = Boxed(static_cast<CReferenced*>(&control));
    const CValueHolder* pHolder = boxed.GetHolder();
    // The value keeps the static type it was boxed with, while the holder asks the object for its
    // real class. That is why a CReferenced pointer can be cast down to CTestControl here.
    EXPECT_EQ(boxed.GetType(), DescriptorOf<CReferenced*>());
    EXPECT_EQ(pHolder->GetObjectType(), DescriptorOf<CTestControl>());
    EXPECT_EQ(pHolder->Cast(TypeNodeOf<CTestControl>()), &control);
    EXPECT_EQ(Unbox<CTestControl*>(boxed), &control);
    EXPECT_TRUE(RaisesUnableToConvert([&] { pHolder->Cast(TypeNodeOf<CUnrelated>()); }));
    EXPECT_TRUE(RaisesUnableToConvert([&] { Unbox<A*>(boxed); }));

    // A null pointer has no object to ask, so the object type falls back to the pointee class
    // CReferenced, and the cast returns null without checking the target.
    const CValue null = Boxed(static_cast<CReferenced*>(nullptr));
    EXPECT_EQ(null.GetHolder()->Cast(TypeNodeOf<CTestControl>()), nullptr);
    EXPECT_EQ(null.GetHolder()->GetObjectType(), DescriptorOf<CReferenced>());
}

TEST(Holders, ValueCastOfAClassPointer)
{
    CTally tally;
    EXPECT_EQ(ValueCast<const CTally*>(Boxed(static_cast<const CTally*>(&tally))), &tally);
    EXPECT_EQ(tally.m_nTypeQueries, 0);  // boxed as exactly that type: the object is not asked
    EXPECT_EQ(ValueCast<const CTally*>(Boxed(&tally)), &tally);
    EXPECT_EQ(tally.m_nTypeQueries, 1);

    M object;
    const Q* pQ = &object;
    // Q must not sit at the start of M, otherwise the casts below would succeed without any
    // address adjustment.
    ASSERT_NE(static_cast<const void*>(pQ), static_cast<const void*>(&object));
    EXPECT_EQ(ValueCast<const Q*>(Boxed(&object)), pQ);
    // A sideways cast: P and Q are not related to each other, so the way leads through the
    // object's real class M. The next line goes back from a const Q pointer to a mutable P, which
    // shows that ValueCast does not hold on to constness.
    EXPECT_EQ(ValueCast<Q*>(Boxed(static_cast<P*>(&object))), pQ);
    EXPECT_EQ(ValueCast<P*>(Boxed(static_cast<const Q*>(&object))), static_cast<P*>(&object));

    CUnrelated unrelated;
    B b;
    // A number is never taken for a pointer here, not even zero, and an empty value is refused
    // too. Unbox differs, as the check after the loop shows.
    const struct {
        const char* pCase;
        std::function<void()> cast;
    } refused[] = {
        {"unrelated class", [&] { ValueCast<const Q*>(Boxed(&unrelated)); }},
        {"class of another tree", [&] { ValueCast<Q*>(Boxed(&b)); }},
        {"float", [] { ValueCast<const Q*>(Boxed(1.5f)); }},
        {"zero", [] { ValueCast<Q*>(Boxed(0)); }},
        {"empty value", [] { ValueCast<const Q*>(CValue()); }},
    };
    for (const auto& c : refused)
        EXPECT_TRUE(RaisesUnableToConvert(c.cast)) << c.pCase;
    // Unbox itself still reads a plain value as no object.
    EXPECT_EQ(Unbox<const Q*>(Boxed(1.5f)), nullptr);

    // A null pointer of any class reads as null.
    EXPECT_EQ(ValueCast<const Q*>(Boxed(static_cast<P*>(nullptr))), nullptr);
    EXPECT_EQ(ValueCast<Q*>(Boxed(static_cast<const CUnrelated*>(nullptr))), nullptr);
}

TEST(Holders, ObjectTypeIsTheMostDerivedClass)
{
    // B is a base of D, so the boxed pointer type and the object's own class differ and both must
    // be reported correctly.
    D object;
    const CValue boxed = Boxed(static_cast<B*>(&object));
    EXPECT_EQ(boxed.GetType(), DescriptorOf<B*>());
    EXPECT_EQ(boxed.GetHolder()->GetObjectType(), DescriptorOf<D>());
}

TEST(Holders, AnOwningValueBoxesAndUnboxesAsIndependentCopies)
{
    // Three copies are pulled apart: the source changes its first item to 9 after boxing, the
    // unboxed copy gains a 4, and the boxed value is reset after being copied. The copy must still
    // read 1, 2, 3, which would fail if any of them shared the vector.
    COwningValue value{{1, 2, 3}};
    CValue boxed = Boxed(value);
    value.items[0] = 9;
    COwningValue unboxed = Unbox<COwningValue>(boxed);
    unboxed.items.push_back(4);
    CValue copy(boxed);
    boxed.Reset();
    EXPECT_EQ(Unbox<COwningValue>(copy).items, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(unboxed.items, (std::vector<int>{1, 2, 3, 4}));
}

TEST(Holders, BoolNodeIsSharedWithItsCasts)
{
    EXPECT_EQ(TypeNodeOfBool(), TypeNodeOf<bool>());
    EXPECT_EQ(Boxed(false).GetType()->GetClassNode(), TypeNodeOfBool());
}

}  // namespace
