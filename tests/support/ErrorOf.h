#pragma once
// The message of the engine exception an action throws, for tests that compare messages.

#include "engine/core/Exception.h"

#include <functional>
#include <string>

namespace TestSupport {

// The message of the Engine::CException the action throws, or "" when it throws none.
inline std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Engine::CException& e) {
        return e.GetMessage().CStr();
    }
    return "";
}

}  // namespace TestSupport
