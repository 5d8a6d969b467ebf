/*
 * Scans text at a cursor, and formats and reads numbers independently of the process locale. The
 * scanners share a cursor held by the caller, which moves only past accepted characters, so calls
 * can be chained. Formatting switches the thread's locale for one call, while the number readers
 * hand the same cached C locale object straight to the C library.
 */
#include "engine/reflection/TextParsing.h"

#include <clocale>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

#include "engine/reflection/ReflectionException.h"

namespace Engine::Reflection {

namespace {

// One C locale object for the whole run; never freed, as threads may format until exit.
locale_t CLocale()
{
    static const locale_t s_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_locale;
}

bool IsTextSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::int32_t SkipTextSpaces(const CString& text, std::int32_t& cursor)
{
    const std::int32_t nStart = cursor;
    const std::int32_t nLength = text.GetLength();
    const char* pChars = text.CStr();
    while (cursor >= 0 && cursor < nLength && IsTextSpace(pChars[cursor]))
        ++cursor;
    return cursor - nStart;
}

bool MatchTextLiteral(const CString& text, std::int32_t& cursor, const char* pLiteral)
{
    const std::int32_t nLength = text.GetLength();
    const std::int32_t nLiteral = static_cast<std::int32_t>(std::strlen(pLiteral));
    // Measuring against the remaining length keeps memcmp inside the text: at cursor 3 of a
    // 3-character text, a one-character literal gives 1 > 0 and fails.
    if (cursor < 0 || nLiteral > nLength - cursor)
        return false;
    if (std::memcmp(text.CStr() + cursor, pLiteral, static_cast<std::size_t>(nLiteral)) != 0)
        return false;
    cursor += nLiteral;
    return true;
}

CCLocaleScope::CCLocaleScope()
{
    const locale_t c = CLocale();
    // uselocale affects only the calling thread and returns its former locale. Null means nothing
    // was switched, so the destructor leaves the locale alone.
    m_pPrevious = c != static_cast<locale_t>(nullptr) ? uselocale(c) : nullptr;
}

CCLocaleScope::~CCLocaleScope()
{
    if (m_pPrevious != nullptr)
        uselocale(static_cast<locale_t>(m_pPrevious));
}

CString FormatInCLocale(const char* format, ...)
{
    CCLocaleScope scope;
    va_list args;
    va_start(args, format);
    CString result = CString::FormatV(format, args);
    va_end(args);
    return result;
}

double AtofCLocale(const char* pText)
{
    if (pText == nullptr)
        return 0.0;
    return strtod_l(pText, nullptr, CLocale());
}

std::int32_t AtoiCLocale(const char* pText)
{
    if (pText == nullptr)
        return 0;
    // strtoll_l already clamps at 64 bits, so "3000000000" and far longer numbers alike end at
    // 2147483647.
    const long long nValue = strtoll_l(pText, nullptr, 10, CLocale());
    if (nValue > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (nValue < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(nValue);
}

}  // namespace Engine::Reflection

namespace Engine::Geometry {

void TextNotParsable()
{
    throw Reflection::CTypeFormatException();
}

}  // namespace Engine::Geometry
