/*
 * Describes five geometry value types to the reflection registry, so that boxed values of them can
 * be compared, added, subtracted and turned into text. Each registration fills the class templates
 * below with one type and hands the resulting comparer, calculator and formatter to the registry,
 * with a parser where one is given. Static initialisers at the end run the registrations. Later
 * calls arrive with boxed operands, unbox them to the exact type, work on the copies and box a
 * result into the caller's value.
 */
#include "engine/values/GeometryReflection.h"

#include "engine/core/VectorText.h"
#include "engine/reflection/BuiltinConverters.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TextParsing.h"

namespace Engine::Reflection {

using Geometry::CAXYZ;
using Geometry::CPoint;
using Geometry::CVector2;
using Geometry::CVector3;
using Geometry::CVector4;

// The holders of the five types and of their pointer types, built once here.
template class CTypedValueHolder<CAXYZ>;
template class CTypedValueHolder<CVector2>;
template class CTypedValueHolder<CVector3>;
template class CTypedValueHolder<CVector4>;
template class CTypedValueHolder<CPoint>;
template class CPointerHolder<CAXYZ*>;
template class CPointerHolder<const CAXYZ*>;
template class CPointerHolder<CVector2*>;
template class CPointerHolder<const CVector2*>;
template class CPointerHolder<CVector3*>;
template class CPointerHolder<const CVector3*>;
template class CPointerHolder<CVector4*>;
template class CPointerHolder<const CVector4*>;
template class CPointerHolder<CPoint*>;
template class CPointerHolder<const CPoint*>;

// Boxing builds the holder inside the value's own room, so a type that outgrows it must stop the
// build here. CVector2 and CVector3 have fewer components than CVector4, which stands for them.
static_assert(CValue::FitsRoom<CTypedValueHolder<CAXYZ>>() && CValue::FitsRoom<CTypedValueHolder<CVector4>>() &&
              CValue::FitsRoom<CTypedValueHolder<CPoint>>());

CAXYZ UnboxAXYZ(const CValue& value) { return Unbox<CAXYZ>(value); }
CVector2 UnboxVector2(const CValue& value) { return Unbox<CVector2>(value); }
CVector3 UnboxVector3(const CValue& value) { return Unbox<CVector3>(value); }
CVector4 UnboxVector4(const CValue& value) { return Unbox<CVector4>(value); }
CPoint UnboxPoint(const CValue& value) { return Unbox<CPoint>(value); }
const CAXYZ* UnboxConstAXYZPointer(const CValue& value) { return Unbox<const CAXYZ*>(value); }
const CVector2* UnboxConstVector2Pointer(const CValue& value) { return Unbox<const CVector2*>(value); }
const CVector3* UnboxConstVector3Pointer(const CValue& value) { return Unbox<const CVector3*>(value); }
const CVector4* UnboxConstVector4Pointer(const CValue& value) { return Unbox<const CVector4*>(value); }
const CPoint* UnboxConstPointPointer(const CValue& value) { return Unbox<const CPoint*>(value); }

CValue& BoxVector2(CValue& out, float x, float y) { return Box(out, CVector2{x, y}); }

CValue& BoxAXYZ(CValue& out, float angle, float x, float y, float z) { return Box(out, CAXYZ{angle, x, y, z}); }

CValue& BoxVector4(CValue& out, float x, float y, float z, float w) { return Box(out, CVector4{x, y, z, w}); }

namespace {

// Exact equality of every component (a NaN component is never equal); geometry values have no order.
template <class T>
class CGeometryComparer final : public CComparer {
public:
    bool Equal(const CValue& a, const CValue& b) const override
    {
        // Both sides are unboxed before the comparison, so an operand of another type raises
        // "Unable to convert" instead of counting as unequal.
        const T x = Unbox<T>(a);
        const T y = Unbox<T>(b);
        return x == y;
    }
    bool LessOrEqual(const CValue& a, const CValue& b) const override
    {
        // Unboxed only for the type check: a wrong type raises the conversion error first, and two
        // operands of the right type still end in the exception below.
        Unbox<T>(a);
        Unbox<T>(b);
        throw CComparisonOperatorNotSupportedException();
    }
};

CPoint AddPoints(const CPoint& a, const CPoint& b, bool bSubtract)
{
    // Unsigned arithmetic wraps instead of overflowing.
    const auto combine = [bSubtract](std::int32_t x, std::int32_t y) {
        const std::uint32_t ux = static_cast<std::uint32_t>(x);
        const std::uint32_t uy = static_cast<std::uint32_t>(y);
        // For example, 2147483647 + 1 is 2147483648 unsigned, which comes back as -2147483648;
        // signed addition would be undefined there.
        return static_cast<std::int32_t>(bSubtract ? ux - uy : ux + uy);
    };
    CPoint result;
    result.x = combine(a.x, b.x);
    result.y = combine(a.y, b.y);
    return result;
}

// Lets the calculator template compile for this type too. Operands and flag are ignored, so a sum
// and a difference give the same result.
CAXYZ Combine(const CAXYZ&, const CAXYZ&, bool)
{
    // Rotations do not add component by component; animation gets the null rotation.
    return CAXYZ{};
}
// The calculator picks one of these overloads by its T. They must stand above it: lookup through
// the argument's type searches Engine::Geometry, not this namespace.
CVector2 Combine(const CVector2& a, const CVector2& b, bool bSubtract) { return bSubtract ? a - b : a + b; }
CVector3 Combine(const CVector3& a, const CVector3& b, bool bSubtract) { return bSubtract ? a - b : a + b; }
CVector4 Combine(const CVector4& a, const CVector4& b, bool bSubtract) { return bSubtract ? a - b : a + b; }
CPoint Combine(const CPoint& a, const CPoint& b, bool bSubtract) { return AddPoints(a, b, bSubtract); }

template <class T>
class CGeometryCalculator final : public CCalculator {
public:
    CValue& Add(CValue& result, const CValue& a, const CValue& b) const override
    {
        // The copies are taken before Box releases what result held, so result may be the same
        // object as a or b.
        const T x = Unbox<T>(a);
        const T y = Unbox<T>(b);
        return Box(result, Combine(x, y, false));
    }
    CValue& Subtract(CValue& result, const CValue& a, const CValue& b) const override
    {
        const T x = Unbox<T>(a);
        const T y = Unbox<T>(b);
        // The order of operands counts: points (5, 7) and (2, 10) give (3, -3).
        return Box(result, Combine(x, y, true));
    }
    CValue& Multiply(CValue&, const CValue& a, const CValue& b) const override
    {
        // As in LessOrEqual, the casts only decide which exception is raised; result is left
        // untouched.
        Unbox<T>(a);
        Unbox<T>(b);
        throw CCalculationNotPermittedException();
    }
    // Ends in the same exceptions as Multiply whatever the divisor holds, zero included.
    CValue& Divide(CValue& result, const CValue& a, const CValue& b) const override { return Multiply(result, a, b); }
};

CString ToText(const CAXYZ& value) { return Geometry::AXYZToText(value); }
CString ToText(const CVector2& value) { return Geometry::Vector2ToText(value); }
CString ToText(const CVector3& value) { return Geometry::Vector3ToText(value); }
CString ToText(const CVector4& value) { return Geometry::Vector4ToText(value); }
CString ToText(const CPoint& value) { return Geometry::PointToText(value); }

// The last parameter of Format is ignored, so a type has a single text form.
template <class T>
class CGeometryFormatter final : public CFormatter {
public:
    CString& Format(CString& result, const CValue& value, const unsigned char*) const override
    {
        const T v = Unbox<T>(value);
        // Lives until the return and so covers the whole conversion in ToText.
        CCLocaleScope scope;
        result = ToText(v);
        return result;
    }
};

class CVector2Parser final : public CParser {
public:
    CValue& Parse(CValue& result, const CString& text) const override
    {
        // Boxing comes only after a successful parse, so rejected text throws and leaves result
        // with its old value.
        CVector2 v;
        if (!Geometry::TryVector2FromText(text, v))
            throw CTypeFormatException();
        return BoxVector2(result, v.x, v.y);
    }
};

// TParser left as void means that no parser is handed over at all, which differs from passing
// CNotParsableParser, a parser registered like any other.
template <class T, class TParser = void>
CRegistrar& RegisterGeometryType(const CString& fullName)
{
    CValueTypeRegistration<T> registration(fullName);
    registration.template Comparer<CGeometryComparer<T>>()
        .template Calculator<CGeometryCalculator<T>>()
        .template Formatter<CGeometryFormatter<T>>();
    // Must be a compile-time test: with a plain if, Parser<void> would be instantiated as well.
    if constexpr (!std::is_void_v<TParser>)
        registration.template Parser<TParser>();
    registration.DefaultConstructor();
    return registration.GetRegistrar();
}

}  // namespace

}  // namespace Engine::Reflection

namespace Engine::Geometry {

Reflection::CRegistrar& RegisterAXYZ(const CString& fullName)
{
    return Reflection::RegisterGeometryType<CAXYZ, Reflection::CNotParsableParser>(fullName);
}

Reflection::CRegistrar& RegisterVector2(const CString& fullName)
{
    return Reflection::RegisterGeometryType<CVector2, Reflection::CVector2Parser>(fullName);
}

Reflection::CRegistrar& RegisterVector3(const CString& fullName)
{
    // No parser argument, so the Parser step is skipped, as for CVector4.
    return Reflection::RegisterGeometryType<CVector3>(fullName);
}

Reflection::CRegistrar& RegisterVector4(const CString& fullName)
{
    return Reflection::RegisterGeometryType<CVector4>(fullName);
}

Reflection::CRegistrar& RegisterPoint(const CString& fullName)
{
    return Reflection::RegisterGeometryType<CPoint, Reflection::CNotParsableParser>(fullName);
}

namespace {

// Returns a value only so that a namespace-scope constant can be initialised by the call; the
// registrar is dropped.
bool Register(Reflection::CRegistrar& (*pRegister)(const CString&), const char* pName)
{
    const CString name(pName);
    pRegister(name);
    return true;
}

// In one file, so that they run in this order.
const bool s_bAXYZ = Register(&RegisterAXYZ, "Engine::Geometry::CAXYZ");
const bool s_bVector2 = Register(&RegisterVector2, "Engine::Geometry::CVector2");
const bool s_bVector3 = Register(&RegisterVector3, "Engine::Geometry::CVector3");
const bool s_bVector4 = Register(&RegisterVector4, "Engine::Geometry::CVector4");
const bool s_bPoint = Register(&RegisterPoint, "Engine::Geometry::CPoint");

}  // namespace

}  // namespace Engine::Geometry
