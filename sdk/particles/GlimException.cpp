/*
 * Turns printf-style arguments into the exceptions' message text. Each variadic constructor
 * formats once and stores the finished string through SetMessage, where GetExceptionMessage reads
 * it later.
 */
#include "sdk/particles/GlimException.h"

#include <cstdarg>

namespace GlimParticles {

CGlimException::CGlimException() = default;

CGlimException::CGlimException(const CGlimException& other) = default;

CGlimException::CGlimException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SetMessage(Engine::CString::FormatV(format, args));
    va_end(args);
}

CGlimException::~CGlimException() = default;

const char* CGlimException::GetExceptionMessage() const
{
    return GetMessage().CStr();
}

void ThrowInvalidGlimFile()
{
    throw CGlimException("Invalid or corrupted .glim file ");
}

namespace GlimGraphics {

// The base starts without text and the formatting is repeated here, because an argument list
// cannot be handed on to the base's variadic constructor.
CGlimGraphicsException::CGlimGraphicsException(int32_t nResultCode, const char* format, ...)
    : m_nResultCode(nResultCode)
{
    va_list args;
    va_start(args, format);
    SetMessage(Engine::CString::FormatV(format, args));
    va_end(args);
}

}  // namespace GlimGraphics

}  // namespace GlimParticles
