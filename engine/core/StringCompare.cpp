/*
 * Equality and ordering for CString, plus equality for CWString, worked out from the length in the
 * buffer header and the characters behind it. Equals goes by length and bytes alone, while Less,
 * CompareNoCase and the members that take a C string settle the shared empty string first: it
 * stands for a null pointer and sorts before other text. LessNoCase has an order of its own, by
 * length first, so it cannot stand in for CompareNoCase.
 */
#include "engine/core/String.h"
#include "engine/core/StringBuffers.h"

#include <cstring>

namespace Engine {

using namespace StringBuffers;

namespace {

template <typename T>
bool EqualsT(const T* a, const T* b)
{
    CStringHeader* ha = HeaderOf(const_cast<T*>(a));
    CStringHeader* hb = HeaderOf(const_cast<T*>(b));
    if (ha->length != hb->length) {
        return false;
    }
    // memcmp covers the full stored length, so characters after an embedded 0 count here, unlike
    // in the strcmp-based members.
    return a == b || std::memcmp(a, b, static_cast<size_t>(ha->length) * sizeof(T)) == 0;
}

inline int Sign(int value)
{
    return (value > 0) - (value < 0);
}

inline unsigned char StringFoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The case-insensitive comparison of the C library, ASCII letters folded, whatever the process locale.
int CompareNoCaseRaw(const char* a, const char* b)
{
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb) {
        int ca = StringFoldAscii(*pa);
        int cb = StringFoldAscii(*pb);
        if (ca != cb || ca == 0) {
            return Sign(ca - cb);
        }
    }
}

}  // namespace

bool CString::Equals(const CString& other) const
{
    return EqualsT<char>(m_chars, other.m_chars);
}

bool CString::EqualsCStr(const char* text) const
{
    // The shared empty string matches a null pointer but not "", whereas an owned buffer of length
    // 0 matches "" and not null.
    if (IsSharedEmpty()) {
        return text == nullptr;
    }
    if (text == nullptr) {
        return false;
    }
    size_t n = std::strlen(text);
    return n == static_cast<size_t>(GetLength()) && std::memcmp(m_chars, text, n) == 0;
}

bool CString::Less(const CString& other) const
{
    // Tested before this string's own state, so that two shared empties give false, as a strict
    // ordering needs.
    if (other.IsSharedEmpty()) {
        return false;
    }
    if (IsSharedEmpty()) {
        return true;
    }
    return std::strcmp(m_chars, other.m_chars) < 0;
}

int CString::CompareCStr(const char* text) const
{
    if (IsSharedEmpty()) {
        return text == nullptr ? 0 : -1;
    }
    if (text == nullptr) {
        return 1;
    }
    return Sign(std::strcmp(m_chars, text));
}

int CString::CompareNoCase(const CString& other) const
{
    bool emptyA = IsSharedEmpty();
    bool emptyB = other.IsSharedEmpty();
    if (emptyA || emptyB) {
        return emptyA == emptyB ? 0 : (emptyA ? -1 : 1);
    }
    return CompareNoCaseRaw(m_chars, other.m_chars);
}

int CString::CompareNoCaseCStr(const char* text) const
{
    if (IsSharedEmpty()) {
        return text == nullptr ? 0 : -1;
    }
    if (text == nullptr) {
        return 1;
    }
    return CompareNoCaseRaw(m_chars, text);
}

bool CString::LessNoCase(const CString& other) const
{
    // Shorter sorts first whatever the letters: "b" comes before "aa".
    int32_t la = GetLength();
    int32_t lb = other.GetLength();
    if (la != lb) {
        return la < lb;
    }
    for (int32_t i = 0; i < la; ++i) {
        auto fold = [](char c) -> signed char {
            if (c >= 'A' && c <= 'Z') {
                return static_cast<signed char>(c - 'A' + 'a');
            }
            // Both path separators count as one, so "a\b" and "A/b" are equivalent in this order.
            if (c == '\\') {
                return '/';
            }
            return static_cast<signed char>(c);
        };
        signed char a = fold(m_chars[i]);
        signed char b = fold(other.m_chars[i]);
        if (a != b) {
            return a < b;
        }
    }
    return false;
}

bool CWString::Equals(const CWString& other) const
{
    return EqualsT<char16_t>(m_chars, other.m_chars);
}

}  // namespace Engine
