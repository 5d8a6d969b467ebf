/*
 * Searching, cutting and editing of CString text by character position. Positions below 0 are
 * taken as 0 and ranges that run past the end are cut to it, so out-of-range arguments yield
 * shorter or empty results instead of errors. ReadLine and TokenToColon find the end of a piece
 * and leave its extraction to Mid. ReplaceAll and Erase change the string in place and call
 * MakeOwn before they write.
 */
#include "engine/core/String.h"
#include "engine/core/StringBuffers.h"

#include <cstring>
#include <new>
#include <string>

namespace Engine {

using namespace StringBuffers;

int32_t CString::Find(const char* text) const
{
    if (text == nullptr || GetLength() == 0) {
        return -1;
    }
    // strstr stops at an embedded 0, so a match behind one is not found; FindChar scans the full
    // length. An empty text matches at 0.
    const char* match = std::strstr(m_chars, text);
    return match == nullptr ? -1 : static_cast<int32_t>(match - m_chars);
}

int32_t CString::FindChar(int32_t start, char c) const
{
    int32_t length = GetLength();
    if (start < 0) {
        start = 0;
    }
    for (int32_t i = start; i < length; ++i) {
        if (m_chars[i] == c) {
            return i;
        }
    }
    return -1;
}

int32_t CString::ReplaceAll(const CString& find, const CString& replacement)
{
    int32_t length = GetLength();
    if (find.GetLength() == 0 || length == 0) {
        return 0;
    }
    // Private copies: either argument may share this string's buffer.
    std::string what(find.m_chars);
    // The replacement keeps embedded zeros, while what ends at its first 0, so a find text that
    // starts with 0 replaces nothing.
    std::string with(replacement.m_chars, static_cast<size_t>(replacement.GetLength()));
    if (what.empty()) {
        return 0;
    }
    // The C-library search stops at an embedded 0, so each 0-terminated piece is searched in turn.
    std::string result;
    int32_t count = 0;
    int32_t pos = 0;
    while (pos < length) {
        const char* piece = m_chars + pos;
        const char* match = std::strstr(piece, what.c_str());
        if (match != nullptr) {
            int32_t at = static_cast<int32_t>(match - m_chars);
            result.append(m_chars + pos, static_cast<size_t>(at - pos));
            result.append(with);
            // The search goes on behind the match, so matches do not overlap and inserted text is
            // not searched: "aa" to "b" in "aaa" gives "ba" and a count of 1.
            pos = at + static_cast<int32_t>(what.size());
            ++count;
        } else {
            int32_t end = pos + static_cast<int32_t>(std::strlen(piece));
            if (end >= length) {
                result.append(m_chars + pos, static_cast<size_t>(length - pos));
                pos = length;
            } else {
                result.append(m_chars + pos, static_cast<size_t>(end - pos + 1));
                pos = end + 1;
            }
        }
    }
    if (count == 0) {
        return 0;
    }
    if (result.size() > static_cast<size_t>(INT32_MAX / 4)) {
        throw std::bad_alloc();
    }
    int32_t newLength = static_cast<int32_t>(result.size());
    MakeOwn();
    CStringHeader* header = Header();
    if (newLength == 0) {
        if (!IsSharedEmpty()) {
            header->length = 0;
            m_chars[0] = 0;
        }
        return count;
    }
    if (IsSharedEmpty() || header->shareCount.load(std::memory_order_acquire) > 1 || header->capacity < newLength) {
        // Allocated before the old buffer is let go, so a failed allocation leaves the string with
        // its text.
        CStringHeader* fresh = AllocBufferT<char>(-1, newLength);
        ReleaseHeaderT<char>(header);
        m_chars = CharsOf<char>(fresh);
    }
    std::memcpy(m_chars, result.data(), result.size());
    Header()->length = newLength;
    m_chars[newLength] = 0;
    return count;
}

CString CString::Mid(int32_t start, int32_t count) const
{
    int32_t length = GetLength();
    if (start < 0) {
        start = 0;
    }
    if (start > length) {
        start = length;
    }
    // Comparing with the room left avoids start + count, which could overflow for a count such as
    // INT32_MAX. Mid(3, 10) of "hello" comes down to two characters, "lo".
    if (count > length - start) {
        count = length - start;
    }
    if (count <= 0) {
        return CString();
    }
    if (count == length) {
        return *this;
    }
    return FromBuffer(m_chars + start, count);
}

int32_t CString::Erase(int32_t start, int32_t count)
{
    int32_t length = GetLength();
    if (start < 0) {
        start = 0;
    }
    if (count <= 0 || start >= length) {
        return length;
    }
    if (count > length - start) {
        count = length - start;
    }
    MakeOwn();
    // The extra 1 moves the terminator along: Erase(1, 3) on "hello" moves 2 bytes and leaves
    // "ho". The return value is the length from before the erase, 5 here.
    std::memmove(m_chars + start, m_chars + start + count, static_cast<size_t>(length - start - count + 1));
    Header()->length = length - count;
    return length;
}

CString CString::ReadLine(int32_t& cursor) const
{
    int32_t length = GetLength();
    if (cursor < 0) {
        cursor = 0;
    }
    if (length == 0 || cursor >= length) {
        // A blank line also comes back empty, so a reading loop must end on the cursor reaching
        // the length, not on an empty result.
        return CString();
    }
    int32_t start = cursor;
    int32_t end = start;
    while (end < length && m_chars[end] != '\n' && m_chars[end] != '\r' && m_chars[end] != 0) {
        ++end;
    }
    if (end >= length) {
        cursor = length;
    } else if (m_chars[end] == '\r' && end + 1 < length && m_chars[end + 1] == '\n') {
        // A \r\n pair is one break: "a\r\nb" gives "a" with the cursor at 3, then "b".
        cursor = end + 2;
    } else {
        // An embedded 0 ends the line like a break, so a reading loop always moves on.
        cursor = end + 1;
    }
    return Mid(start, end - start);
}

CString CString::TokenToColon(int32_t start) const
{
    int32_t length = GetLength();
    if (start < 0) {
        start = 0;
    }
    if (length == 0 || start >= length) {
        return CString();
    }
    int32_t colon = FindChar(start, ':');
    // On "key:value", start 0 gives "key" and start 4 gives "value", which runs to the end for
    // want of a colon.
    int32_t end = colon < 0 ? length : colon;
    return Mid(start, end - start);
}

}  // namespace Engine
