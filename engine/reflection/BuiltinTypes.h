#pragma once
// The C++ types behind the eighteen built-in value types and their typed casts. "long int", "unsigned long int"
// and "long double" have their own widths (32, 32 and 64 bits) whatever the compiler's long and long double are,
// and each is a type of its own, so a boxed "long int" is never read as an "int".

#include <cstdint>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/reflection/Holders.h"

namespace Engine::Reflection {

// A number type distinct from its representation T.
template <class T, class TTag>
struct CDistinctNumber {
    T value;

    constexpr CDistinctNumber(T nValue = T()) : value(nValue) {}  // NOLINT: converts like the number it wraps
    constexpr operator T() const { return value; }                // NOLINT
};

struct CLongIntTag;
struct CULongIntTag;
struct CLongDoubleTag;
// "long int": a signed 32-bit integer.
using CLongInt = CDistinctNumber<std::int32_t, CLongIntTag>;
// "unsigned long int": an unsigned 32-bit integer.
using CULongInt = CDistinctNumber<std::uint32_t, CULongIntTag>;
// "long double": the representation of "double".
using CLongDouble = CDistinctNumber<double, CLongDoubleTag>;

static_assert(sizeof(CLongInt) == 4 && sizeof(CULongInt) == 4 && sizeof(CLongDouble) == 8);
static_assert(sizeof(long long) == 8 && sizeof(double) == 8 && sizeof(float) == 4);

// Every built-in holder except the standard string's lives in a boxed value's room; the colour is the largest.
static_assert(CValue::FitsRoom<CTypedValueHolder<CColor>>());
static_assert(CValue::FitsRoom<CTypedValueHolder<CString>>());
static_assert(CValue::FitsRoom<CTypedValueHolder<long long>>());
static_assert(!CValue::FitsRoom<CTypedValueHolder<std::string>>());

inline float UnboxFloat(const CValue& value) { return Unbox<float>(value); }
inline CColor UnboxColor(const CValue& value) { return Unbox<CColor>(value); }
inline std::int32_t UnboxInt(const CValue& value) { return Unbox<int>(value); }
inline bool UnboxBool(const CValue& value) { return Unbox<bool>(value); }

// The node of "bool", for registrations elsewhere that need it.
inline ClassTypeNode* TypeNodeOfBool() { return TypeNodeOf<bool>(); }

}  // namespace Engine::Reflection
