#pragma once
// The text forms of the built-in value types: formatters write a boxed value as text, parsers read the whole of a
// text into a new boxed value and raise CTypeFormatException (empty message) when they cannot.

#include "engine/reflection/ValueOperations.h"

namespace Engine::Reflection {

// "%d".
class CIntFormatter final : public CFormatter {
public:
    CString& Format(CString& result, const CValue& value, const unsigned char* pOption) const override;
};

// "true" or "false".
class CBoolFormatter final : public CFormatter {
public:
    CString& Format(CString& result, const CValue& value, const unsigned char* pOption) const override;
};

// "%f": six decimals.
class CFloatFormatter final : public CFormatter {
public:
    CString& Format(CString& result, const CValue& value, const unsigned char* pOption) const override;
};

// "%lf": six decimals.
class CDoubleFormatter final : public CFormatter {
public:
    CString& Format(CString& result, const CValue& value, const unsigned char* pOption) const override;
};

// The text itself, shared.
class CEngineStringFormatter final : public CFormatter {
public:
    CString& Format(CString& result, const CValue& value, const unsigned char* pOption) const override;
};

// "0x%08x" of the packed colour (alpha in the high byte, red in the low one).
class CColorFormatter final : public CFormatter {
public:
    CString& Format(CString& result, const CValue& value, const unsigned char* pOption) const override;
};

// Blanks, an optional "-", decimal digits, blanks; nothing else.
class CIntParser final : public CParser {
public:
    CValue& Parse(CValue& result, const CString& text) const override;
};

// Blanks, an optional "-", digits with an optional fraction (no exponent, no "+"), blanks. A lone "-" reads as -0.
class CFloatParser final : public CParser {
public:
    CValue& Parse(CValue& result, const CString& text) const override;
};

// "true" or "false" between blanks, letter case exact.
class CBoolParser final : public CParser {
public:
    CValue& Parse(CValue& result, const CString& text) const override;
};

// The whole text, blanks kept.
class CEngineStringParser final : public CParser {
public:
    CValue& Parse(CValue& result, const CString& text) const override;
};

// For types that have a parser slot but no text to read: always raises CTypeFormatException.
class CNotParsableParser final : public CParser {
public:
    CValue& Parse(CValue& result, const CString& text) const override;
};

}  // namespace Engine::Reflection
