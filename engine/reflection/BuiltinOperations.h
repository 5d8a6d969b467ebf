#pragma once
// The comparers and calculators of the built-in value types. Each reads both operands with the exact-type cast of
// its own type (a value of any other type raises "Unable to convert", even one with the same representation), then
// computes; calculators box the result into the caller's value.

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "engine/core/Color.h"
#include "engine/core/String.h"
#include "engine/reflection/BuiltinTypes.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/ValueOperations.h"

namespace Engine::Reflection {

// True when x sorts after y: unsigned bytes up to the first difference or the terminating zero.
bool CStringGreater(const CString& x, const CString& y);
// Unsigned bytes over the common length; with no difference the shorter string is the smaller.
bool StdStringLess(const std::string& a, const std::string& b);

// The plain number behind a built-in number type ("long int" is an int32_t underneath).
template <class T>
struct CNumberRepresentation {
    using Type = T;
};
template <class T, class TTag>
struct CNumberRepresentation<CDistinctNumber<T, TTag>> {
    using Type = T;
};
template <class T>
using NumberOf = typename CNumberRepresentation<T>::Type;

template <class T>
NumberOf<T> UnboxNumber(const CValue& value)
{
    return static_cast<NumberOf<T>>(Unbox<T>(value));
}

// Integers, truth values and floating-point numbers: the language's own = and <=, which for floats already give
// false for NaN and equate 0.0 with -0.0.
template <class T>
class CNumberComparer final : public CComparer {
public:
    bool Equal(const CValue& a, const CValue& b) const override
    {
        const NumberOf<T> x = UnboxNumber<T>(a);
        const NumberOf<T> y = UnboxNumber<T>(b);
        return x == y;
    }
    bool LessOrEqual(const CValue& a, const CValue& b) const override
    {
        const NumberOf<T> x = UnboxNumber<T>(a);
        const NumberOf<T> y = UnboxNumber<T>(b);
        return x <= y;
    }
};

// Integer arithmetic that wraps modulo 2^width: narrow types compute in 32 bits and keep the low bits; signed
// results are computed in unsigned arithmetic and read back, so no overflow is undefined. Division by zero, and the
// smallest value of a 32- or 64-bit signed type divided by -1, have no result and raise
// CCalculationNotPermittedException.
template <class T>
class CIntegerCalculator final : public CCalculator {
    using N = NumberOf<T>;
    static_assert(std::is_integral_v<N> && !std::is_same_v<N, bool>);
    // The width the computation runs in: at least 32 bits.
    using W = std::conditional_t<(sizeof(N) < 4), std::conditional_t<std::is_signed_v<N>, std::int32_t, std::uint32_t>,
                                 N>;
    using U = std::make_unsigned_t<W>;

public:
    CValue& Add(CValue& result, const CValue& a, const CValue& b) const override
    {
        return Calculate(result, a, b, [](U x, U y) { return x + y; });
    }
    CValue& Subtract(CValue& result, const CValue& a, const CValue& b) const override
    {
        return Calculate(result, a, b, [](U x, U y) { return x - y; });
    }
    CValue& Multiply(CValue& result, const CValue& a, const CValue& b) const override
    {
        return Calculate(result, a, b, [](U x, U y) { return static_cast<U>(x * y); });
    }
    CValue& Divide(CValue& result, const CValue& a, const CValue& b) const override
    {
        const W x = UnboxNumber<T>(a);
        const W y = UnboxNumber<T>(b);
        if (y == 0)
            throw CCalculationNotPermittedException();
        if constexpr (std::is_signed_v<W>) {
            if (x == std::numeric_limits<W>::min() && y == -1)
                throw CCalculationNotPermittedException();
        }
        return Box(result, T(static_cast<N>(x / y)));
    }

private:
    template <class TOperation>
    static CValue& Calculate(CValue& result, const CValue& a, const CValue& b, TOperation operation)
    {
        const U x = static_cast<U>(static_cast<W>(UnboxNumber<T>(a)));
        const U y = static_cast<U>(static_cast<W>(UnboxNumber<T>(b)));
        return Box(result, T(static_cast<N>(operation(x, y))));
    }
};

// Truth values: + and - are exclusive or, * and / are and.
class CBoolCalculator final : public CCalculator {
public:
    CValue& Add(CValue& result, const CValue& a, const CValue& b) const override;
    CValue& Subtract(CValue& result, const CValue& a, const CValue& b) const override;
    CValue& Multiply(CValue& result, const CValue& a, const CValue& b) const override;
    CValue& Divide(CValue& result, const CValue& a, const CValue& b) const override;
};

// IEEE arithmetic in the type's own precision: division by zero gives an infinity or NaN.
template <class T>
class CFloatCalculator final : public CCalculator {
    using N = NumberOf<T>;

public:
    CValue& Add(CValue& result, const CValue& a, const CValue& b) const override
    {
        const N x = UnboxNumber<T>(a);
        const N y = UnboxNumber<T>(b);
        return Box(result, T(static_cast<N>(x + y)));
    }
    CValue& Subtract(CValue& result, const CValue& a, const CValue& b) const override
    {
        const N x = UnboxNumber<T>(a);
        const N y = UnboxNumber<T>(b);
        return Box(result, T(static_cast<N>(x - y)));
    }
    CValue& Multiply(CValue& result, const CValue& a, const CValue& b) const override
    {
        const N x = UnboxNumber<T>(a);
        const N y = UnboxNumber<T>(b);
        return Box(result, T(static_cast<N>(x * y)));
    }
    CValue& Divide(CValue& result, const CValue& a, const CValue& b) const override
    {
        const N x = UnboxNumber<T>(a);
        const N y = UnboxNumber<T>(b);
        return Box(result, T(static_cast<N>(x / y)));
    }
};

class CStdStringComparer final : public CComparer {
public:
    bool Equal(const CValue& a, const CValue& b) const override;
    bool LessOrEqual(const CValue& a, const CValue& b) const override;
};

class CEngineStringComparer final : public CComparer {
public:
    bool Equal(const CValue& a, const CValue& b) const override;
    bool LessOrEqual(const CValue& a, const CValue& b) const override;
};

// Texts cannot be calculated with: every operation reads its operands as T and then refuses.
template <class T>
class CStringCalculator final : public CCalculator {
public:
    CValue& Add(CValue& result, const CValue& a, const CValue& b) const override { return Refuse(result, a, b); }
    CValue& Subtract(CValue& result, const CValue& a, const CValue& b) const override { return Refuse(result, a, b); }
    CValue& Multiply(CValue& result, const CValue& a, const CValue& b) const override { return Refuse(result, a, b); }
    CValue& Divide(CValue& result, const CValue& a, const CValue& b) const override { return Refuse(result, a, b); }

private:
    static CValue& Refuse(CValue&, const CValue& a, const CValue& b)
    {
        Unbox<T>(a);
        Unbox<T>(b);
        throw CCalculationNotPermittedException();
    }
};

// Colours are equal component by component; they have no order.
class CColorComparer final : public CComparer {
public:
    bool Equal(const CValue& a, const CValue& b) const override;
    bool LessOrEqual(const CValue& a, const CValue& b) const override;
};

// Component-wise sums and differences, not clamped; no products or quotients.
class CColorCalculator final : public CCalculator {
public:
    CValue& Add(CValue& result, const CValue& a, const CValue& b) const override;
    CValue& Subtract(CValue& result, const CValue& a, const CValue& b) const override;
    CValue& Multiply(CValue& result, const CValue& a, const CValue& b) const override;
    CValue& Divide(CValue& result, const CValue& a, const CValue& b) const override;
};

}  // namespace Engine::Reflection
