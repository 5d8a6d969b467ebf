#pragma once
// Reading and writing the text forms of values. Numbers in text are always read and written in the C locale, so a
// player's LANG never turns "1.5" into "1,5" in saved properties or makes content unreadable.

#include <cstdint>

#include "engine/core/String.h"

namespace Engine::Reflection {

// Advances the cursor over blanks, tabs, CRs and LFs inside the text; returns how many were skipped.
std::int32_t SkipTextSpaces(const CString& text, std::int32_t& cursor);
// True, with the cursor behind the literal, when the text holds the literal exactly at the cursor (letter case
// matters); false with the cursor unchanged otherwise.
bool MatchTextLiteral(const CString& text, std::int32_t& cursor, const char* pLiteral);

// CString::Format, with numbers written in the C locale.
CString FormatInCLocale(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Switches the calling thread to the C locale while it lives.
class CCLocaleScope {
public:
    CCLocaleScope();
    ~CCLocaleScope();
    CCLocaleScope(const CCLocaleScope&) = delete;
    CCLocaleScope& operator=(const CCLocaleScope&) = delete;

private:
    void* m_pPrevious;
};

// The C library's atof and atoi, read in the C locale: leading blanks, then as much of a number as there is; text
// without a number gives 0. atoi saturates at the 32-bit range instead of overflowing.
double AtofCLocale(const char* pText);
std::int32_t AtoiCLocale(const char* pText);

}  // namespace Engine::Reflection

namespace Engine::Geometry {

// The parse of a value that has no text form: always raises CTypeFormatException.
[[noreturn]] void TextNotParsable();

}  // namespace Engine::Geometry
