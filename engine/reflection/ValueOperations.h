#pragma once
// The value operations a type's descriptor may carry: compare, calculate, to text, from text. All are stateless
// arena objects owned by the descriptor; each reads its operands with the exact-type casts of its own type.

#include "engine/core/String.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/Value.h"

namespace Engine::Reflection {

class CComparer {
public:
    // True when a equals b.
    virtual bool Equal(const CValue& a, const CValue& b) const = 0;
    // True when a <= b.
    virtual bool LessOrEqual(const CValue& a, const CValue& b) const = 0;
    virtual ~CComparer();
};

class CCalculator {
public:
    // result = a + b.
    virtual CValue& Add(CValue& result, const CValue& a, const CValue& b) const = 0;
    // result = a - b.
    virtual CValue& Subtract(CValue& result, const CValue& a, const CValue& b) const = 0;
    // result = a * b.
    virtual CValue& Multiply(CValue& result, const CValue& a, const CValue& b) const = 0;
    // result = a / b.
    virtual CValue& Divide(CValue& result, const CValue& a, const CValue& b) const = 0;
    virtual ~CCalculator();
};

class CFormatter {
public:
    // The text of a boxed value of the formatter's type; pOption points to a byte no built-in formatter reads.
    virtual CString& Format(CString& result, const CValue& value, const unsigned char* pOption) const = 0;
    virtual ~CFormatter();
};

class CParser {
public:
    // A new boxed value of the parser's type read from the whole text; throws CTypeFormatException when it cannot.
    virtual CValue& Parse(CValue& result, const CString& text) const = 0;
    virtual ~CParser();
};

// Compares the addresses held by values of a const pointer type; for a class, pointers to objects of derived
// classes are read as their TPointee part first. A value that holds no pointer cannot be compared.
template <class TPointee>
class CAddressComparer final : public CComparer {
public:
    bool Equal(const CValue& a, const CValue& b) const override
    {
        return ValueCast<const TPointee*>(a) == ValueCast<const TPointee*>(b);
    }
    bool LessOrEqual(const CValue& a, const CValue& b) const override
    {
        return reinterpret_cast<std::uintptr_t>(ValueCast<const TPointee*>(a)) <=
               reinterpret_cast<std::uintptr_t>(ValueCast<const TPointee*>(b));
    }
};

}  // namespace Engine::Reflection
