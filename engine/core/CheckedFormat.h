#pragma once
// printf-style formatting of texts that come from content (locale strings, settings) with the game's own values.
// Such a text is data, not code: a stray "%s" or "%n" in it must never read an argument that was not passed or
// write anywhere. The caller passes the values it has, each naming the one kind of conversion it fills; the text
// decides only where they go and how they look.

#include "engine/core/String.h"

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace Engine {

// One value for FormatChecked: an integer fills %d %i %u %x %X %o (with an optional h, hh, l, ll, j, z or t),
// a floating-point number %f %F %e %E %g %G (with an optional l), a string %s.
class CFormatArg {
public:
    enum class EKind { Integer, Float, String };

    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                            !std::is_same_v<T, char>, int> = 0>
    CFormatArg(T value) : m_kind(EKind::Integer), m_nValue(static_cast<int64_t>(value)) {}  // NOLINT
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    CFormatArg(T value) : m_kind(EKind::Float), m_fValue(static_cast<double>(value)) {}  // NOLINT
    // A null pointer formats as an empty text.
    CFormatArg(const char* szValue) : m_kind(EKind::String), m_szValue(szValue ? szValue : "") {}  // NOLINT
    CFormatArg(const CString& value) : m_kind(EKind::String), m_szValue(value.CStr()) {}  // NOLINT

    EKind GetKind() const { return m_kind; }
    int64_t GetInteger() const { return m_nValue; }
    double GetFloat() const { return m_fValue; }
    const char* GetString() const { return m_szValue; }

private:
    EKind m_kind;
    int64_t m_nValue = 0;
    double m_fValue = 0.0;
    const char* m_szValue = nullptr;
};

// Formats a text from content with the given values. Conversions are filled in order: each one that fits the next
// unused value takes it, with its flags, width and precision; "%%" gives "%". Every other conversion (one of
// another kind, one past the last value, %n, %p, %c, "*" widths, positional "%1$s", widths or precisions above 255,
// a lone "%") is kept in the result exactly as written. Values left over are ignored.
CString FormatChecked(const char* szFormat, std::initializer_list<CFormatArg> args);

}  // namespace Engine
