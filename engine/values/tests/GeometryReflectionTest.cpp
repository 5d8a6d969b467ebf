/*
 * Checks the reflection data of the geometry value types from the outside, by looking the types up
 * by name and using what their descriptors hand out. A type found this way supplies the
 * constructor, formatter, parser, comparer and calculator that the tests call with boxed values.
 * Results come back in a CValue and are unboxed for comparison. Much of the checking concerns
 * refusals, since a wrong type, a missing parser and an unsupported operator each raise a
 * different exception.
 */
#include "engine/values/GeometryReflection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Exception.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"
#include "engine/reflection/ValueOperations.h"
#include "engine/reflection/tests/ValueTestSupport.h"

namespace {

using namespace Engine::Reflection;
using Engine::CString;
using Engine::Geometry::CAXYZ;
using Engine::Geometry::CPoint;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using Engine::Geometry::CVector4;
using ValueTest::Boxed;
using ValueTest::Find;
using ValueTest::RaisesUnableToConvert;

// Registration-safe linking: every name of the built-in and geometry value types is in the registry of a program
// that links the libraries and refers to none of the registering files.
TEST(GeometryReflection, EveryBuiltinAndGeometryNameIsRegistered)
{
    // Names must match the registered spelling in full, such as "long int" rather than "long". The
    // ASSERT stops at a missing name, because the next line uses the pointer.
    for (const char* pName :
         {"char", "signed char", "unsigned char", "int", "unsigned int", "long int", "long long int",
          "unsigned long int", "unsigned long long int", "short int", "unsigned short int", "bool", "float", "double",
          "long double", "std::string", "Engine::CString", "Engine::CReferenced", "Engine::CColor",
          "Engine::Geometry::CAXYZ", "Engine::Geometry::CVector2", "Engine::Geometry::CVector3",
          "Engine::Geometry::CVector4", "Engine::Geometry::CPoint"}) {
        CType* pType = Find(pName);
        ASSERT_NE(pType, nullptr) << pName;
        EXPECT_TRUE(pType->IsRegistered()) << pName;
    }
}

TEST(GeometryReflection, DescriptorsAndPointerTypes)
{
    CType* pPoint = Find("Engine::Geometry::CPoint");
    ASSERT_NE(pPoint, nullptr);
    EXPECT_EQ(pPoint->GetClassNode(), TypeKey<CPoint>());
    EXPECT_EQ(pPoint->GetScope(), CString("Engine::Geometry"));
    EXPECT_EQ(pPoint->GetShortName(), CString("CPoint"));
    EXPECT_EQ(pPoint->GetConstPointerType()->GetFullName(), CString("const Engine::Geometry::CPoint *"));
    EXPECT_EQ(pPoint->GetPointerType()->GetFullName(), CString("Engine::Geometry::CPoint *"));
    // Pointer types are reached through their value type, as above, and cannot be found by name.
    // The short name without its scope finds nothing either.
    EXPECT_EQ(Find("Engine::Geometry::CPoint *"), nullptr);
    EXPECT_EQ(Find("const Engine::Geometry::CPoint *"), nullptr);
    EXPECT_EQ(Find("CPoint"), nullptr);

    // Pointer holders: their own type as object type, no class casts, the address as pointer.
    CVector2 v{1, 2};
    // The cast adds const, and that selects the type that gets boxed. Further down, Boxed(&v)
    // without the cast holds a plain pointer, and unboxing it as a const pointer is refused
    // although the address is the same.
    const CValue pointer = Boxed(static_cast<const CVector2*>(&v));
    EXPECT_EQ(pointer.GetHolder()->GetObjectType(), pointer.GetType());
    EXPECT_EQ(pointer.GetHolder()->GetPointer(), &v);
    EXPECT_TRUE(RaisesUnableToConvert([&] { pointer.GetHolder()->Cast(TypeKey<CVector2>()); }));
    EXPECT_EQ(UnboxConstVector2Pointer(pointer), &v);
    EXPECT_TRUE(RaisesUnableToConvert([&] { UnboxConstVector2Pointer(Boxed(&v)); }));
    // Two separate boxes of the same address compare equal. Just the const pointer type has a
    // comparer; callers must expect null from the plain pointer type.
    const CComparer* pComparer = Find("Engine::Geometry::CVector2")->GetConstPointerType()->GetComparer();
    EXPECT_TRUE(pComparer->Equal(pointer, Boxed(static_cast<const CVector2*>(&v))));
    EXPECT_EQ(Find("Engine::Geometry::CVector2")->GetPointerType()->GetComparer(), nullptr);

    // Value holders stay in the room and report the root type as object type.
    CValue rotation;
    BoxAXYZ(rotation, 1, 2, 3, 4);
    EXPECT_TRUE(rotation.IsInRoom());
    EXPECT_EQ(rotation.GetHolder()->GetObjectType(), GetRootType());
    // For a value holder the cast answers null, while the pointer holder above raises an exception
    // for the same kind of request.
    EXPECT_EQ(rotation.GetHolder()->Cast(TypeKey<CAXYZ>()), nullptr);
    const CAXYZ r = UnboxAXYZ(rotation);
    EXPECT_EQ(r, (CAXYZ{1, 2, 3, 4}));
}

TEST(GeometryReflection, ConstructorsCreateDefaultValues)
{
    CValue out;
    // An empty argument list asks for the default value. The same output value is used for each
    // call and takes on a new type each time.
    Find("Engine::Geometry::CVector4")->CreateInstance(CValueList(), nullptr, out);
    EXPECT_EQ(UnboxVector4(out), (CVector4{0, 0, 0, 0}));
    Find("Engine::Geometry::CAXYZ")->CreateInstance(CValueList(), nullptr, out);
    // The default here is not all zeros: its second component is 1.
    EXPECT_EQ(UnboxAXYZ(out), (CAXYZ{0, 1, 0, 0}));
    Find("Engine::Geometry::CPoint")->CreateInstance(CValueList(), nullptr, out);
    EXPECT_EQ(UnboxPoint(out), (CPoint{0, 0}));
    // Creating an instance of a pointer type makes a null pointer, not a new object.
    Find("Engine::Geometry::CVector3")->GetConstPointerType()->CreateInstance(CValueList(), nullptr, out);
    EXPECT_EQ(UnboxConstVector3Pointer(out), nullptr);

    CValueList args;
    args.PushBack(Boxed(1.0f));
    // Passing one argument is refused by throwing a plain int, here 1. A handler for the engine's
    // exception classes would not catch it.
    try {
        Find("Engine::Geometry::CVector4")->CreateInstance(args, nullptr, out);
        ADD_FAILURE() << "created with an argument";
    } catch (int n) {
        EXPECT_EQ(n, 1);
    }
}

TEST(GeometryReflection, Formatters)
{
    // Components are written in member order, separated by a comma and a space. Floats get six
    // decimals, so 2.5 becomes "2.500000", while the integer components of CPoint are written
    // without any.
    const struct {
        const char* pType;
        CValue value;
        const char* pText;
    } cases[] = {
        {"Engine::Geometry::CVector2", Boxed(CVector2{1, -2}), "1.000000, -2.000000"},
        {"Engine::Geometry::CVector3", Boxed(CVector3{1, 2.5f, -3}), "1.000000, 2.500000, -3.000000"},
        {"Engine::Geometry::CVector4", Boxed(CVector4{0.5f, 0, 0, 1}), "0.500000, 0.000000, 0.000000, 1.000000"},
        {"Engine::Geometry::CAXYZ", Boxed(CAXYZ{0.25f, 0, 0, 1}), "0.250000, 0.000000, 0.000000, 1.000000"},
        {"Engine::Geometry::CPoint", Boxed(CPoint{3, -4}), "3, -4"},
    };
    const unsigned char option = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pType);
        CString text;
        Find(c.pType)->GetFormatter()->Format(text, c.value, &option);
        EXPECT_EQ(text, CString(c.pText));
    }
    CString text;
    // A formatter accepts just its own type: a two-component vector is not widened to three.
    EXPECT_TRUE(RaisesUnableToConvert([&] {
        Find("Engine::Geometry::CVector3")->GetFormatter()->Format(text, Boxed(CVector2{}), &option);
    }));
}

TEST(GeometryReflection, Parsers)
{
    CParser* pParser = Find("Engine::Geometry::CVector2")->GetParser();
    // The text needs exactly two components separated by one comma, with whitespace allowed around
    // them. The two sides are not treated alike: an empty first component reads as 0, so ",5"
    // gives {0, 5}, but an empty second one, as in "3,", is an error.
    const struct {
        const char* pText;
        bool bOk;
        CVector2 value;
    } cases[] = {
        {"\t4 ,-1.5\n", true, {4, -1.5f}},
        {",5", true, {0, 5}},
        {"1.5, 2", true, {1.5f, 2}},
        {"1; 2", false, {}},
        {"1, 2, 3", false, {}},
        {"3,", false, {}},
        {"", false, {}},
        {"a, b", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pText);
        // A new value for each case, so that the check for emptiness below shows that a failed
        // parse stored nothing.
        CValue out;
        if (c.bOk) {
            pParser->Parse(out, CString(c.pText));
            EXPECT_EQ(UnboxVector2(out), c.value);
        } else {
            try {
                pParser->Parse(out, CString(c.pText));
                ADD_FAILURE() << "parsed";
            } catch (const CTypeFormatException& e) {
                // The format exception carries no text, so a caller who wants to report the bad
                // input has to add it.
                EXPECT_TRUE(e.GetMessage().IsEmpty());
            }
            EXPECT_TRUE(out.IsEmpty());
        }
    }
    CValue out;
    // These two types refuse even text in the shape that their own formatters write, so formatted
    // values of them cannot be read back this way.
    EXPECT_THROW(Find("Engine::Geometry::CPoint")->GetParser()->Parse(out, CString("1, 2")), CTypeFormatException);
    EXPECT_THROW(Find("Engine::Geometry::CAXYZ")->GetParser()->Parse(out, CString("0, 1, 0, 0")),
                 CTypeFormatException);
    // For these types asking for the parser already fails, before any text is involved. Handlers
    // are tried in order, so the format exception is listed first to be told apart whatever its
    // base class is.
    for (const char* pName : {"Engine::Geometry::CVector3", "Engine::Geometry::CVector4"}) {
        try {
            Find(pName)->GetParser();
            ADD_FAILURE() << pName;
        } catch (const CTypeFormatException&) {
            ADD_FAILURE() << "the format exception instead of the missing parser";
        } catch (const CReflectionException& e) {
            EXPECT_EQ(std::string(e.GetMessage().CStr()), std::string("Can't find parser for type '") + pName + "'");
        }
    }
}

TEST(GeometryReflection, Operations)
{
    CValue out;
    // Calculate subtracts the second operand from the first: 1 - 0.5 = 0.5, 2 - 2 = 0 and 3 - (-1)
    // = 4.
    CValue::Calculate(out, Boxed(CVector3{1, 2, 3}), Boxed(CVector3{0.5f, 2, -1}));
    EXPECT_EQ(UnboxVector3(out), (CVector3{0.5f, 0, 4}));
    CValue::Calculate(out, Boxed(CPoint{3, 4}), Boxed(CPoint{5, -6}));
    EXPECT_EQ(UnboxPoint(out), (CPoint{-2, 10}));
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int
    // literal. Subtracting 1 from it has to give the largest int.
    CValue::Calculate(out, Boxed(CPoint{-2147483647 - 1, 0}), Boxed(CPoint{1, 0}));
    EXPECT_EQ(UnboxPoint(out).x, 2147483647);  // wraps
    // This type is not subtracted component by component, which would give {0.5, 0, 1, -1}. The
    // expected result equals the type's default value.
    CValue::Calculate(out, Boxed(CAXYZ{1, 0, 1, 0}), Boxed(CAXYZ{0.5f, 0, 0, 1}));
    EXPECT_EQ(UnboxAXYZ(out), (CAXYZ{0, 1, 0, 0}));
    const CCalculator* pVector2 = Find("Engine::Geometry::CVector2")->GetCalculator();
    // Addition is reached through the type's calculator, since Calculate subtracts.
    pVector2->Add(out, Boxed(CVector2{1, 2}), Boxed(CVector2{0.5f, -4}));
    EXPECT_EQ(UnboxVector2(out), (CVector2{1.5f, -2}));
    const CCalculator* pVector4 = Find("Engine::Geometry::CVector4")->GetCalculator();
    pVector4->Add(out, Boxed(CVector4{1, 2, 3, 4}), Boxed(CVector4{1, 1, 1, 1}));
    EXPECT_EQ(UnboxVector4(out), (CVector4{2, 3, 4, 5}));

    EXPECT_TRUE(CValue::Equals(Boxed(CVector2{1, 2}), Boxed(CVector2{1, 2})));
    EXPECT_FALSE(CValue::Equals(Boxed(CVector2{1, 2}), Boxed(CVector2{1, 2.5f})));
    // Components compare as floats, so a vector holding NaN is not equal even to an identical one.
    EXPECT_FALSE(CValue::Equals(Boxed(CVector2{NAN, 0}), Boxed(CVector2{NAN, 0})));
    // Comparing different types raises an exception instead of answering false, even when the
    // numbers agree.
    EXPECT_TRUE(RaisesUnableToConvert([] { CValue::Equals(Boxed(CVector2{1, 2}), Boxed(CPoint{1, 2})); }));

    for (const char* pName : {"Engine::Geometry::CAXYZ", "Engine::Geometry::CVector2", "Engine::Geometry::CVector3",
                              "Engine::Geometry::CVector4", "Engine::Geometry::CPoint"}) {
        SCOPED_TRACE(pName);
        CType* pType = Find(pName);
        CValue zero;
        // Creating the operand through the type lets one loop serve the five types. The values are
        // defaults, so CAXYZ is not all zeros here despite the variable's name.
        pType->CreateInstance(CValueList(), nullptr, zero);
        EXPECT_THROW(pType->GetComparer()->LessOrEqual(zero, zero), CComparisonOperatorNotSupportedException);
        EXPECT_THROW(pType->GetCalculator()->Multiply(out, zero, zero), CCalculationNotPermittedException);
        // The exception type shows that the operator itself is refused, rather than the division
        // failing on a zero.
        EXPECT_THROW(pType->GetCalculator()->Divide(out, zero, zero), CCalculationNotPermittedException);
    }
}

}  // namespace
