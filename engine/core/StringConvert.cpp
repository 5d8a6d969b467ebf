/*
 * Conversion between UTF-8 text in CString and UTF-16 text in CWString. Utf8ToWide writes straight
 * into a buffer sized by the input length, while WideToUtf8 gathers bytes in a std::string and
 * copies them once the size is known. Stray lead bytes and lone surrogates do not stop the
 * conversion: they are carried over as units of their own. An embedded 0 ends the text for
 * Utf8ToWide, but WideToUtf8 converts it and goes on.
 */
#include "engine/core/String.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace Engine {

CWString Utf8ToWide(const CString& text)
{
    CWString result;
    int32_t length = text.GetLength();
    if (length == 0) {
        return result;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(text.CStr());
    // One unit per input byte is enough: sequences of one to three bytes yield one unit, and four
    // bytes yield at most two.
    CStringHeader* header = CWString::AllocBuffer(-1, length);
    char16_t* out = reinterpret_cast<char16_t*>(header + 1);
    int32_t written = 0;
    int32_t i = 0;
    // A continuation byte that is the terminator means the sequence was cut short: the text ends there.
    auto continuation = [&](int32_t at, uint32_t& bits) {
        if (at >= length || in[at] == 0) {
            return false;
        }
        bits = in[at] & 0x3Fu;
        return true;
    };
    while (i < length && in[i] != 0) {
        uint32_t lead = in[i];
        uint32_t b1 = 0;
        uint32_t b2 = 0;
        uint32_t b3 = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            if (!continuation(i + 1, b1)) {
                break;
            }
            out[written++] = static_cast<char16_t>((lead & 0x1Fu) << 6 | b1);
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (!continuation(i + 1, b1) || !continuation(i + 2, b2)) {
                break;
            }
            // The mask strips the marker bits of the lead: E2 82 AC gives 0xE20AC, cut to 0x20AC.
            out[written++] = static_cast<char16_t>((lead << 12 | b1 << 6 | b2) & 0xFFFFu);
            i += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            if (!continuation(i + 1, b1) || !continuation(i + 2, b2) || !continuation(i + 3, b3)) {
                break;
            }
            uint32_t codePoint = (lead & 0x07u) << 18 | b1 << 12 | b2 << 6 | b3;
            if (codePoint >= 0x10000u && codePoint <= 0x10FFFFu) {
                // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
                codePoint -= 0x10000u;
                out[written++] = static_cast<char16_t>(0xD800u | (codePoint >> 10));
                out[written++] = static_cast<char16_t>(0xDC00u | (codePoint & 0x3FFu));
            } else if (codePoint < 0x10000u) {
                out[written++] = static_cast<char16_t>(codePoint);
            } else {
                // F4 90 80 80 would be 0x110000, past the last code point, so one replacement
                // character takes its place.
                out[written++] = u'\uFFFD';
            }
            i += 4;
        } else {
            out[written++] = static_cast<char16_t>(lead);
            i += 1;
        }
    }
    // Nothing is written when the text starts with 0 or its first sequence is cut short. The
    // result does not own the buffer yet, so it is freed by hand.
    if (written == 0) {
        CWString::FreeBuffer(header);
        return result;
    }
    header->length = written;
    out[written] = 0;
    result.m_chars = out;
    return result;
}

CString WideToUtf8(const CWString& text)
{
    int32_t length = text.GetLength();
    if (length == 0) {
        return CString();
    }
    // Keeps 4 * length + 4, the capacity asked for below, within int32_t.
    if (length > INT32_MAX / 8) {
        throw std::bad_alloc();
    }
    const char16_t* in = text.CStr();
    std::string out;
    out.reserve(static_cast<size_t>(length) * 3);
    for (int32_t i = 0; i < length; ++i) {
        uint32_t unit = in[i];
        // A high surrogate is joined only with a low one right after it: D83D DE00 becomes
        // U+1F600, written as F0 9F 98 80. A lone surrogate falls through to the three-byte case.
        if (unit >= 0xD800u && unit <= 0xDBFFu && i + 1 < length && in[i + 1] >= 0xDC00u && in[i + 1] <= 0xDFFFu) {
            uint32_t codePoint = 0x10000u + ((unit - 0xD800u) << 10) + (in[i + 1] - 0xDC00u);
            out.push_back(static_cast<char>(0xF0u | (codePoint >> 18)));
            out.push_back(static_cast<char>(0x80u | ((codePoint >> 12) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | ((codePoint >> 6) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | (codePoint & 0x3Fu)));
            ++i;
        } else if (unit < 0x80u) {
            out.push_back(static_cast<char>(unit));
        } else if (unit < 0x800u) {
            out.push_back(static_cast<char>(0xC0u | (unit >> 6)));
            out.push_back(static_cast<char>(0x80u | (unit & 0x3Fu)));
        } else {
            out.push_back(static_cast<char>(0xE0u | (unit >> 12)));
            out.push_back(static_cast<char>(0x80u | ((unit >> 6) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | (unit & 0x3Fu)));
        }
    }
    CStringHeader* header = CString::AllocBuffer(4 * length + 4, static_cast<int32_t>(out.size()));
    char* chars = reinterpret_cast<char*>(header + 1);
    std::memcpy(chars, out.data(), out.size());
    return CString::AdoptHeader(header);
}

}  // namespace Engine
