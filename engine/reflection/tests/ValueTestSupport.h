#pragma once
// Helpers of the tests that look types up by name and work on boxed values.

#include "engine/core/Exception.h"
#include "engine/core/String.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"
#include "tests/support/BoxedValues.h"

#include <functional>

namespace ValueTest {

// The registered type of that full name, or null.
inline Engine::Reflection::CType* Find(const char* pName)
{
    return Engine::Reflection::GetTypeRegistry().GetInstance().FindType(Engine::CString(pName));
}

using TestSupport::Boxed;

// Whether the action throws the engine's "Unable to convert".
inline bool RaisesUnableToConvert(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Engine::CException& e) {
        return e.GetMessage().EqualsCStr("Unable to convert");
    }
    return false;
}

}  // namespace ValueTest
