/*
 * Builds printf-style messages for reflection failures and gives the casts a single place to throw
 * their plain conversion error.
 */
#include "engine/reflection/ReflectionException.h"

#include <cstdarg>

namespace Engine::Reflection {

CReflectionException::CReflectionException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SetMessage(CString::FormatV(format, args));
    va_end(args);
}

void ThrowUnableToConvert()
{
    throw CException("Unable to convert");
}

}  // namespace Engine::Reflection
