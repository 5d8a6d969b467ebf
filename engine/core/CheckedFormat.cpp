#include "engine/core/CheckedFormat.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

// Beyond this a width or precision is taken for damage, not layout: "%99999d" would otherwise fill pages.
constexpr int kMaxField = 255;
// More flags than there are kinds of flag is damage too.
constexpr ptrdiff_t kMaxFlags = 5;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads up to the end of a run of digits; false when their value exceeds kMaxField.
bool ReadField(const char*& p)
{
    int value = 0;
    while (IsDigit(*p)) {
        value = value * 10 + (*p - '0');
        if (value > kMaxField)
            return false;
        ++p;
    }
    return true;
}

// A conversion rebuilt for the C library: flags, width and precision as written, the length modifier of the value
// actually passed, and the conversion letter.
struct SConversion {
    char szSpec[32];
    CFormatArg::EKind kind;
};

// One conversion at p (just behind its '%'). On success p is behind it; on failure nothing that follows the '%'
// counts as part of a conversion.
bool ParseConversion(const char*& p, SConversion& conversion)
{
    const char* const start = p;
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0')
        ++p;
    if (p - start > kMaxFlags || !ReadField(p))
        return false;
    if (*p == '.') {
        ++p;
        if (!ReadField(p))
            return false;
    }
    const char* const fieldEnd = p;
    if ((p[0] == 'h' && p[1] == 'h') || (p[0] == 'l' && p[1] == 'l'))
        p += 2;
    else if (*p == 'h' || *p == 'l' || *p == 'j' || *p == 'z' || *p == 't')
        ++p;
    const ptrdiff_t modifierLength = p - fieldEnd;
    const char letter = *p;
    const char* szModifier = "";
    if (letter == '\0')
        return false;
    if (std::strchr("diuxXo", letter) != nullptr) {
        conversion.kind = CFormatArg::EKind::Integer;
        szModifier = "ll";
    } else if (std::strchr("fFeEgG", letter) != nullptr &&
               (modifierLength == 0 || (modifierLength == 1 && *fieldEnd == 'l'))) {
        conversion.kind = CFormatArg::EKind::Float;
    } else if (letter == 's' && modifierLength == 0) {
        conversion.kind = CFormatArg::EKind::String;
    } else {
        return false;
    }
    std::snprintf(conversion.szSpec, sizeof(conversion.szSpec), "%%%.*s%s%c", static_cast<int>(fieldEnd - start),
                  start, szModifier, letter);
    ++p;
    return true;
}

}  // namespace

CString FormatChecked(const char* szFormat, std::initializer_list<CFormatArg> args)
{
    CString result;
    if (szFormat == nullptr)
        return result;
    const CFormatArg* next = args.begin();
    SConversion conversion{};
    const char* p = szFormat;
    while (*p != '\0') {
        const char* const percent = std::strchr(p, '%');
        if (percent == nullptr) {
            result.AppendCStr(p);
            break;
        }
        result.AppendBuffer(p, static_cast<int32_t>(percent - p));
        if (percent[1] == '%') {
            result.AppendBuffer("%", 1);
            p = percent + 2;
            continue;
        }
        const char* cursor = percent + 1;
        if (next == args.end() || !ParseConversion(cursor, conversion) || conversion.kind != next->GetKind()) {
            // Shown as written: the '%' goes out alone and the rest is read again as plain text.
            result.AppendBuffer("%", 1);
            p = percent + 1;
            continue;
        }
        // The format below is one conversion this function built and checked, with the value of its kind.
        CString piece;
        switch (conversion.kind) {
        case CFormatArg::EKind::Integer:
            piece = CString::Format(conversion.szSpec, static_cast<long long>(next->GetInteger()));
            break;
        case CFormatArg::EKind::Float:
            piece = CString::Format(conversion.szSpec, next->GetFloat());
            break;
        case CFormatArg::EKind::String:
            piece = CString::Format(conversion.szSpec, next->GetString());
            break;
        }
        result += piece;
        ++next;
        p = cursor;
    }
    return result;
}

}  // namespace Engine
