#pragma once
// The failure of reading, writing or editing a logic graph. Its message stands as given, without the class and
// method prefix of other engine failures.

#include "engine/core/Exception.h"
#include "engine/core/String.h"

#include <cstdarg>

namespace LogicSDK {

class CLogicException : public Engine::CException {
public:
    // The message is formatted printf-style.
    explicit CLogicException(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        SetMessage(Engine::CString::FormatV(format, args));
        va_end(args);
    }
};

}  // namespace LogicSDK
