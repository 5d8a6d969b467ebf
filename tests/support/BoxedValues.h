#pragma once
// Boxed values and argument lists for the tests that call reflected constructors, methods and properties.

#include "engine/reflection/Holders.h"
#include "engine/reflection/Value.h"

#include <initializer_list>

namespace TestSupport {

// The value boxed in a fresh value.
template <class T>
Engine::Reflection::CValue Boxed(const T& value)
{
    Engine::Reflection::CValue result;
    Box(result, value);
    return result;
}

// An argument list of the values, in order.
inline Engine::Reflection::CValueList Arguments(std::initializer_list<Engine::Reflection::CValue> values)
{
    Engine::Reflection::CValueList list;
    for (const Engine::Reflection::CValue& value : values)
        list.PushBack(value);
    return list;
}

}  // namespace TestSupport
