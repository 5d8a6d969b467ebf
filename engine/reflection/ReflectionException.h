#pragma once
// The reflection failures. Wrong value types and impossible class conversions are not among them: those raise the
// plain CException "Unable to convert".

#include "engine/core/Exception.h"

namespace Engine::Reflection {

// Duplicate type names, missing formatters and parsers.
class CReflectionException : public CException {
public:
    explicit CReflectionException(const char* format, ...) __attribute__((format(printf, 2, 3)));

protected:
    // The derived failures carry the empty message.
    CReflectionException() = default;
};

// Neither operand's type can compare values.
class CComparisonNotPermittedException : public CReflectionException {
public:
    CComparisonNotPermittedException() = default;
};

// Neither operand's type can calculate, or the type refuses the operation.
class CCalculationNotPermittedException : public CReflectionException {
public:
    CCalculationNotPermittedException() = default;
};

// The comparer supports equality only.
class CComparisonOperatorNotSupportedException : public CReflectionException {
public:
    CComparisonOperatorNotSupportedException() = default;
};

// A method binder was invoked in a form it cannot serve (no member function for it, too few arguments).
class CInvokeNotImplementedException : public CReflectionException {
public:
    CInvokeNotImplementedException() = default;
};

// A parser was given text it cannot read.
class CTypeFormatException : public CReflectionException {
public:
    CTypeFormatException() = default;
};

// Throws CException "Unable to convert": a value of another type, or a class its object does not reach.
[[noreturn]] void ThrowUnableToConvert();

}  // namespace Engine::Reflection
