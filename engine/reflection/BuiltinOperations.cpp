/*
 * Compares and calculates with boxed truth values, strings and colours. An operation first unboxes
 * both operands as its own type, so a wrong type raises "Unable to convert" before any result or
 * refusal. Calculators then box into the caller's result, while comparers answer from the two
 * string orderings below or from component equality.
 */
#include "engine/reflection/BuiltinOperations.h"

#include <algorithm>
#include <cstring>

namespace Engine::Reflection {

bool CStringGreater(const CString& x, const CString& y)
{
    // Both are zero-terminated, so the walk stops at the shorter text's terminator (an embedded zero ends a text).
    const unsigned char* pX = reinterpret_cast<const unsigned char*>(x.CStr());
    // Plain char is signed here; read as unsigned, byte 0xE9 (233) sorts after 'z' (122) instead
    // of before it.
    const unsigned char* pY = reinterpret_cast<const unsigned char*>(y.CStr());
    while (*pX != 0 && *pX == *pY) {
        ++pX;
        ++pY;
    }
    // The walk ends at a difference or at both terminators. "abc" against "ab" compares 'c' with 0
    // and gives true; equal texts compare 0 with 0 and give false.
    return *pX > *pY;
}

bool StdStringLess(const std::string& a, const std::string& b)
{
    const std::size_t nCommon = std::min(a.size(), b.size());
    // With an empty operand there are no common bytes, so the sizes alone decide: "" sorts before
    // "a".
    const int nOrder = nCommon == 0 ? 0 : std::memcmp(a.data(), b.data(), nCommon);
    if (nOrder != 0)
        return nOrder < 0;
    return a.size() < b.size();
}

CValue& CBoolCalculator::Add(CValue& result, const CValue& a, const CValue& b) const
{
    const bool x = Unbox<bool>(a);
    const bool y = Unbox<bool>(b);
    // Addition modulo 2: true + true is false. The operands were copied out first, so result may
    // be the same object as a or b.
    return Box(result, x != y);
}

CValue& CBoolCalculator::Subtract(CValue& result, const CValue& a, const CValue& b) const
{
    // Modulo 2, subtracting equals adding: false - true is true.
    return Add(result, a, b);
}

CValue& CBoolCalculator::Multiply(CValue& result, const CValue& a, const CValue& b) const
{
    const bool x = Unbox<bool>(a);
    const bool y = Unbox<bool>(b);
    return Box(result, x && y);
}

CValue& CBoolCalculator::Divide(CValue& result, const CValue& a, const CValue& b) const
{
    // There is no zero check as in the integer calculator: true / false gives false and raises
    // nothing.
    return Multiply(result, a, b);
}

bool CStdStringComparer::Equal(const CValue& a, const CValue& b) const
{
    const std::string x = Unbox<std::string>(a);
    const std::string y = Unbox<std::string>(b);
    return x == y;
}

bool CStdStringComparer::LessOrEqual(const CValue& a, const CValue& b) const
{
    const std::string x = Unbox<std::string>(a);
    const std::string y = Unbox<std::string>(b);
    // a <= b holds exactly when b does not sort before a, so one strict ordering serves and equal
    // strings give true.
    return !StdStringLess(y, x);
}

bool CEngineStringComparer::Equal(const CValue& a, const CValue& b) const
{
    const CString x = Unbox<CString>(a);
    const CString y = Unbox<CString>(b);
    // Equality follows the ordering, so texts that differ only after an embedded zero count as
    // equal.
    return !CStringGreater(x, y) && !CStringGreater(y, x);
}

bool CEngineStringComparer::LessOrEqual(const CValue& a, const CValue& b) const
{
    const CString x = Unbox<CString>(a);
    const CString y = Unbox<CString>(b);
    return !CStringGreater(x, y);
}

bool CColorComparer::Equal(const CValue& a, const CValue& b) const
{
    const CColor x = Unbox<CColor>(a);
    const CColor y = Unbox<CColor>(b);
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

bool CColorComparer::LessOrEqual(const CValue& a, const CValue& b) const
{
    // The values are dropped; the casts run so that an operand of another type raises "Unable to
    // convert" rather than the refusal below.
    Unbox<CColor>(a);
    Unbox<CColor>(b);
    throw CComparisonOperatorNotSupportedException();
}

CValue& CColorCalculator::Add(CValue& result, const CValue& a, const CValue& b) const
{
    const CColor x = Unbox<CColor>(a);
    const CColor y = Unbox<CColor>(b);
    return Box(result, CColor(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a));
}

CValue& CColorCalculator::Subtract(CValue& result, const CValue& a, const CValue& b) const
{
    const CColor x = Unbox<CColor>(a);
    const CColor y = Unbox<CColor>(b);
    return Box(result, CColor(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a));
}

CValue& CColorCalculator::Multiply(CValue&, const CValue& a, const CValue& b) const
{
    Unbox<CColor>(a);
    Unbox<CColor>(b);
    throw CCalculationNotPermittedException();
}

CValue& CColorCalculator::Divide(CValue& result, const CValue& a, const CValue& b) const
{
    // Shares the type checks and the refusal, leaving result untouched.
    return Multiply(result, a, b);
}

}  // namespace Engine::Reflection
