/*
 * Converts boxed values of the built-in types to text and back. Formatters unbox exactly their own
 * type and write it in the C locale where numbers are involved, so the output does not vary with
 * the user's settings. The int, float and bool parsers share one path: skip blanks, read one token
 * at a cursor, require that only blanks follow, then box the result. Text that does not fit raises
 * CTypeFormatException before the result is touched.
 */
#include "engine/reflection/BuiltinConverters.h"

#include "engine/core/Color.h"
#include "engine/reflection/BuiltinTypes.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TextParsing.h"

namespace Engine::Reflection {

namespace {

// Fails unless only blanks are left behind the cursor.
void RequireEnd(const CString& text, std::int32_t& cursor)
{
    SkipTextSpaces(text, cursor);
    // "12 " passes because the cursor reaches the end after the blank, while "12x" stops at the x
    // and fails.
    if (cursor != text.GetLength())
        throw CTypeFormatException();
}

}  // namespace

CString& CIntFormatter::Format(CString& result, const CValue& value, const unsigned char*) const
{
    result = FormatInCLocale("%d", Unbox<int>(value));
    return result;
}

CString& CBoolFormatter::Format(CString& result, const CValue& value, const unsigned char*) const
{
    result = Unbox<bool>(value) ? "true" : "false";
    return result;
}

CString& CFloatFormatter::Format(CString& result, const CValue& value, const unsigned char*) const
{
    // Prints six decimals, so 1.5 becomes "1.500000" and smaller fractions are rounded away.
    result = FormatInCLocale("%f", static_cast<double>(Unbox<float>(value)));
    return result;
}

CString& CDoubleFormatter::Format(CString& result, const CValue& value, const unsigned char*) const
{
    result = FormatInCLocale("%lf", Unbox<double>(value));
    return result;
}

CString& CEngineStringFormatter::Format(CString& result, const CValue& value, const unsigned char*) const
{
    result = Unbox<CString>(value);
    return result;
}

CString& CColorFormatter::Format(CString& result, const CValue& value, const unsigned char*) const
{
    // Zero-padded to eight hex digits, so a packed value of 255 gives "0x000000ff".
    result = FormatInCLocale("0x%08x", static_cast<unsigned int>(CColor::Pack(Unbox<CColor>(value))));
    return result;
}

CValue& CIntParser::Parse(CValue& result, const CString& text) const
{
    std::int32_t cursor = 0;
    std::int32_t nValue = 0;
    SkipTextSpaces(text, cursor);
    if (!ParseIntToken(text, cursor, nValue))
        throw CTypeFormatException();
    RequireEnd(text, cursor);
    return Box(result, static_cast<int>(nValue));
}

CValue& CFloatParser::Parse(CValue& result, const CString& text) const
{
    std::int32_t cursor = 0;
    float fValue = 0.0f;
    SkipTextSpaces(text, cursor);
    if (!ParseNumberToken(text, cursor, fValue))
        throw CTypeFormatException();
    RequireEnd(text, cursor);
    return Box(result, fValue);
}

CValue& CBoolParser::Parse(CValue& result, const CString& text) const
{
    std::int32_t cursor = 0;
    SkipTextSpaces(text, cursor);
    bool bValue;
    if (MatchTextLiteral(text, cursor, "false"))
        bValue = false;
    else if (MatchTextLiteral(text, cursor, "true"))
        bValue = true;
    else
        throw CTypeFormatException();
    // Rejects text that goes on after the literal, such as "true 1".
    RequireEnd(text, cursor);
    return Box(result, bValue);
}

CValue& CEngineStringParser::Parse(CValue& result, const CString& text) const
{
    // The text is taken whole, with its blanks, and no content is refused.
    return Box(result, text);
}

CValue& CNotParsableParser::Parse(CValue&, const CString&) const
{
    // This call must not return, as the function has no value to give back after it.
    Geometry::TextNotParsable();
}

}  // namespace Engine::Reflection
