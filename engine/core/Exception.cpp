/*
 * Builds the exception's message and, on request, the report text made from it and the file name.
 * GetReport passes both through EscapeForReport, which copies readable text and writes other bytes
 * as hex. The stored message and path stay raw, so escaping happens afresh for each report.
 */
#include "engine/core/Exception.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Engine {

CException::CException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_message.AssignFormatV(format, args);
    va_end(args);
}

CException::~CException() = default;

void CException::NameFile(const CString& path)
{
    if (m_file.IsEmpty())
        m_file = path;
}

namespace {

// The length of the well-formed UTF-8 sequence at p (end excluded), 0 when the bytes there are none.
size_t Utf8SequenceLength(const unsigned char* p, const unsigned char* pEnd)
{
    const unsigned char c = p[0];
    size_t nLength = 0;
    unsigned char nLow = 0x80, nHigh = 0xBF;
    // C0 and C1 could only start overlong forms, and bytes above F4 would pass U+10FFFF, so
    // neither is accepted as a lead byte.
    if (c >= 0xC2 && c <= 0xDF) {
        nLength = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        nLength = 3;
        // The second byte's range excludes overlong forms after E0 and surrogates after ED: ED A0
        // 80 would be U+D800 and is refused.
        nLow = c == 0xE0 ? 0xA0 : 0x80;
        nHigh = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        nLength = 4;
        nLow = c == 0xF0 ? 0x90 : 0x80;
        nHigh = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is checked first, so a sequence cut off by the end of the text is never read past
    // it.
    if (static_cast<size_t>(pEnd - p) < nLength || p[1] < nLow || p[1] > nHigh)
        return 0;
    for (size_t i = 2; i < nLength; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return nLength;
}

}  // namespace

CString EscapeForReport(const CString& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.CStr());
    const unsigned char* pEnd = p + text.GetLength();
    std::string out;
    out.reserve(static_cast<size_t>(text.GetLength()));
    bool bChanged = false;
    while (p < pEnd) {
        const unsigned char c = *p;
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++p;
            continue;
        }
        if (c >= 0x80) {
            if (const size_t nLength = Utf8SequenceLength(p, pEnd)) {
                out.append(reinterpret_cast<const char*>(p), nLength);
                p += nLength;
                continue;
            }
        } else if (c == '\n' || c == '\r' || c == '\t') {
            out += static_cast<char>(c);
            ++p;
            continue;
        }
        // Only one byte is consumed, and the next is judged afresh: C3 28 becomes "\xC3(".
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
        out += escaped;
        bChanged = true;
        ++p;
    }
    return bChanged ? CString(out.c_str()) : text;
}

CString CException::GetReport() const
{
    // Names read from a damaged file may hold any bytes: the report shows them as \xNN, never raw.
    const CString message = EscapeForReport(m_message);
    if (m_file.IsEmpty())
        return message;
    const CString file = EscapeForReport(m_file);
    if (message.IsEmpty())
        return CString::Format("Invalid or corrupted file '%s'", file.CStr());
    // The name is compared in its escaped form, as the message is, and with its quotes, so
    // 'bigmap.dat' does not count as naming 'map.dat'.
    if (message.Find(CString::Format("'%s'", file.CStr()).CStr()) >= 0)
        return message;
    return CString::Format("%s (file '%s')", message.CStr(), file.CStr());
}

}  // namespace Engine
