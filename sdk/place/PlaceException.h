#pragma once
// The failure of reading or building a place: format errors (a wrong chunk id, a damaged record), often with an empty
// message. Header only, so that code below the place library that reads place records can throw it too.

#include "engine/core/Exception.h"
#include "engine/core/String.h"

#include <cstdarg>

namespace PlaceSDK {

class CPlaceException : public Engine::CException {
public:
    // The empty message.
    CPlaceException() = default;
    // The message is formatted printf-style.
    explicit CPlaceException(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        SetMessage(Engine::CString::FormatV(format, args));
        va_end(args);
    }
};

}  // namespace PlaceSDK
