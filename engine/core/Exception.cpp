#include "engine/core/Exception.h"

#include <cstdarg>

namespace Engine {

CException::CException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_message.AssignFormatV(format, args);
    va_end(args);
}

CException::~CException() = default;

}  // namespace Engine
