#pragma once
// Argument lists as the game's creators box them: one value boxed by its own type, and a list of such values.

#include "engine/reflection/Holders.h"
#include "engine/reflection/Value.h"

#include <initializer_list>

namespace RegistryTest {

template <class T>
Engine::Reflection::CValue BoxedArgument(T value)
{
    Engine::Reflection::CValue boxed;
    Engine::Reflection::Box(boxed, value);
    return boxed;
}

inline Engine::Reflection::CValueList ArgumentList(std::initializer_list<Engine::Reflection::CValue> values)
{
    Engine::Reflection::CValueList args;
    for (const Engine::Reflection::CValue& value : values)
        args.PushBack(value);
    return args;
}

}  // namespace RegistryTest
