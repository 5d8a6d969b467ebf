/*
 * Shares, copies, joins and edits the text buffers behind the 8-bit and 16-bit strings. Templates
 * over the character type do the work on m_chars, whose header lies just in front of it, and most
 * class members only forward to them. Copying a counted buffer adds a share, so code that changes
 * characters first needs a count of at most 1 and enough room, or moves to a fresh buffer. The
 * shared empty string has no room for text, so paths that store characters replace it first.
 * Append, insert and concatenation release the old buffer only after copying, because their source
 * may lie inside it.
 */
#include "engine/core/String.h"
#include "engine/core/StringBuffers.h"

#include <cstring>
#include <new>

namespace Engine {

using namespace StringBuffers;

namespace {

// The caller already reaches the buffer through a live share, so the increment needs no ordering
// with other memory. The shared empty string is skipped and keeps its negative count.
template <typename T>
void AddShare(T* chars)
{
    CStringHeader* header = HeaderOf(chars);
    if (header != TWidth<T>::Empty()) {
        header->shareCount.fetch_add(1, std::memory_order_relaxed);
    }
}

template <typename T>
void ClearT(T*& chars)
{
    ReleaseHeaderT<T>(HeaderOf(chars));
    chars = EmptyChars<T>();
}

// Gives the string a buffer no other string shares (the write rule).
template <typename T>
void MakeOwnT(T*& chars)
{
    CStringHeader* header = HeaderOf(chars);
    // Uncounted buffers have a negative count and pass this test too, so they stay as they are.
    if (header->shareCount.load(std::memory_order_acquire) <= 1) {
        return;
    }
    int32_t length = header->length;
    CStringHeader* fresh = AllocBufferT<T>(-1, length);
    if (length > 0) {
        std::memcpy(CharsOf<T>(fresh), chars, static_cast<size_t>(length) * sizeof(T));
    }
    // The old share goes last: until then it keeps alive the characters being copied.
    ReleaseHeaderT<T>(header);
    chars = CharsOf<T>(fresh);
}

// Assignment normally just moves dst to src's buffer with one more share. If either side is
// uncounted, the characters are copied instead. The shared empty string counts as an uncounted
// source, but not as an uncounted target.
template <typename T>
void AssignT(T*& dst, T* src)
{
    // Equal pointers mean self-assignment or two strings already sharing one buffer; neither needs
    // a count change.
    if (dst == src) {
        return;
    }
    CStringHeader* hd = HeaderOf(dst);
    CStringHeader* hs = HeaderOf(src);
    bool dstUncounted = hd->shareCount.load(std::memory_order_relaxed) < 0 && hd != TWidth<T>::Empty();
    if (dstUncounted || hs->shareCount.load(std::memory_order_relaxed) < 0) {
        int32_t n = hs->length;
        if (hd == TWidth<T>::Empty()) {
            if (n == 0) {
                return;
            }
            // A length of 0 must not get here, since the shared empty string is never written.
            dst = CharsOf<T>(AllocBufferT<T>(-1, n));
        } else if (!(hd->shareCount.load(std::memory_order_acquire) <= 1 && hd->capacity >= n)) {
            // ClearT leaves dst on the shared empty string, so dst stays valid if the allocation
            // below throws.
            ClearT(dst);
            dst = CharsOf<T>(AllocBufferT<T>(-1, n));
        }
        // Reached when a shared dst is given an empty source: the allocation for length 0 returned
        // the shared empty string, which must not be written.
        if (HeaderOf(dst) == TWidth<T>::Empty()) {
            return;
        }
        std::memmove(dst, src, static_cast<size_t>(n) * sizeof(T));
        // When dst kept its own buffer and n is 0, it ends as a length-0 string in that buffer, so
        // IsSharedEmpty is false for it.
        HeaderOf(dst)->length = n;
        dst[n] = 0;
        return;
    }
    AddShare(src);
    ReleaseHeaderT<T>(hd);
    dst = src;
}

// Copies n units into the string, regrowing only when shared or too small.
template <typename T>
void AssignBufferT(T*& dst, const T* data, int32_t n)
{
    if (data == nullptr || n <= 0) {
        ClearT(dst);
        return;
    }
    CStringHeader* header = HeaderOf(dst);
    if (header == TWidth<T>::Empty() || header->shareCount.load(std::memory_order_acquire) > 1 || header->capacity < n) {
        // The text may lie in the old buffer: keep that alive until it is copied.
        T* old = dst;
        dst = CharsOf<T>(AllocBufferT<T>(-1, n));
        std::memcpy(dst, data, static_cast<size_t>(n) * sizeof(T));
        ReleaseHeaderT<T>(HeaderOf(old));
    } else {
        // The source may be part of this same buffer and overlap the target, which memcpy does not
        // allow.
        std::memmove(dst, data, static_cast<size_t>(n) * sizeof(T));
    }
    HeaderOf(dst)->length = n;
    dst[n] = 0;
}

// A total of 7 gives 8, but 8 gives 16, because the loop runs on while capacity equals the total.
// Totals from 268435456 up would need 536870912, one more than INT32_MAX / 4, and throw. The
// 64-bit arithmetic keeps the doubling from overflowing.
int32_t ConcatCapacityT(int64_t total)
{
    int64_t capacity = 8;
    while (capacity <= total) {
        capacity *= 2;
    }
    if (capacity > INT32_MAX / 4) {
        throw std::bad_alloc();
    }
    return static_cast<int32_t>(capacity);
}

template <typename T>
void ConcatBuffersT(T*& target, const T* left, int32_t leftLength, const T* right, int32_t rightLength)
{
    if (leftLength < 0) {
        leftLength = 0;
    }
    if (rightLength < 0) {
        rightLength = 0;
    }
    // Widened before adding, so two large lengths cannot wrap around.
    int64_t total = static_cast<int64_t>(leftLength) + rightLength;
    if (total == 0) {
        return;
    }
    CStringHeader* fresh = AllocBufferT<T>(ConcatCapacityT(total), static_cast<int32_t>(total));
    T* chars = CharsOf<T>(fresh);
    if (leftLength > 0) {
        std::memcpy(chars, left, static_cast<size_t>(leftLength) * sizeof(T));
    }
    if (rightLength > 0) {
        std::memcpy(chars + leftLength, right, static_cast<size_t>(rightLength) * sizeof(T));
    }
    // left or right may point into target's old buffer, as when AppendBufferT calls this, so it is
    // released only after both copies. The terminator was already set by the allocation.
    ReleaseHeaderT<T>(HeaderOf(target));
    target = chars;
}

// Writes in place when the string is the sole owner and the result fits, otherwise regrows with
// doubled capacity. With capacity 16 and length 10, appending 6 fits exactly; appending 7 makes 17
// and moves to a buffer of 32, which later appends can fill.
template <typename T>
void AppendBufferT(T*& chars, const T* data, int32_t n)
{
    if (data == nullptr || n <= 0) {
        return;
    }
    CStringHeader* header = HeaderOf(chars);
    int32_t length = header->length;
    if (header != TWidth<T>::Empty() && header->shareCount.load(std::memory_order_acquire) <= 1 &&
        static_cast<int64_t>(header->capacity) >= static_cast<int64_t>(length) + n) {
        std::memmove(chars + length, data, static_cast<size_t>(n) * sizeof(T));
        header->length = length + n;
        chars[length + n] = 0;
        return;
    }
    ConcatBuffersT<T>(chars, chars, length, data, n);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// CString

CString::CString() : m_chars(EmptyChars<char>()) {}

// The pointer must be valid before the assignment, which reads the header of the current buffer.
CString::CString(const char* text) : m_chars(EmptyChars<char>())
{
    AssignCStr(text);
}

CString::CString(const CString& other) : m_chars(EmptyChars<char>())
{
    AssignT(m_chars, other.m_chars);
}

// The share passes over with the pointer, so no count changes; other goes to the shared empty
// string so that its destructor releases nothing.
CString::CString(CString&& other) noexcept : m_chars(other.m_chars)
{
    other.m_chars = EmptyChars<char>();
}

CString::~CString()
{
    ReleaseHeaderT<char>(Header());
}

CString& CString::operator=(const CString& other)
{
    AssignT(m_chars, other.m_chars);
    return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
    // Without this test a self-move would release the buffer and leave the string empty.
    if (this != &other) {
        ReleaseHeaderT<char>(Header());
        m_chars = other.m_chars;
        other.m_chars = EmptyChars<char>();
    }
    return *this;
}

CString& CString::operator=(const char* text)
{
    AssignCStr(text);
    return *this;
}

void CString::Clear()
{
    ClearT(m_chars);
}

void CString::Assign(const CString& other)
{
    AssignT(m_chars, other.m_chars);
}

void CString::AssignCStr(const char* text)
{
    if (text == nullptr) {
        Clear();
        return;
    }
    size_t n = std::strlen(text);
    // Checked before the narrowing cast, so the length always fits in 32 bits.
    if (n > static_cast<size_t>(INT32_MAX / 4)) {
        throw std::bad_alloc();
    }
    AssignBufferT(m_chars, text, static_cast<int32_t>(n));
}

// Zero bytes inside the data are kept, as n and not a terminator sets the length. Null data or n
// of 0 or less gives the shared empty string.
CString CString::FromBuffer(const char* data, int32_t n)
{
    CString result;
    if (data != nullptr && n > 0) {
        result.m_chars = CharsOf<char>(AllocBufferT<char>(-1, n));
        std::memcpy(result.m_chars, data, static_cast<size_t>(n));
    }
    return result;
}

// Works through shares, so counted buffers change hands without copying characters; temp keeps
// this string's old buffer alive in between.
void CString::Swap(CString& other)
{
    CString temp(*this);
    *this = other;
    other = temp;
}

bool CString::IsSharedEmpty() const
{
    return Header() == TWidth<char>::Empty();
}

// A length-0 string in a buffer of its own returns a pointer to "", not null.
const char* CString::GetCStrOrNull() const
{
    return IsSharedEmpty() ? nullptr : m_chars;
}

const char* CString::CharPtrAt(int32_t index) const
{
    if (IsSharedEmpty()) {
        return "";
    }
    // The index is not checked; the caller keeps it within 0..length.
    return m_chars + index;
}

void CString::AppendBuffer(const char* data, int32_t n)
{
    AppendBufferT(m_chars, data, n);
}

void CString::AppendCStr(const char* text)
{
    if (text == nullptr || text[0] == 0) {
        return;
    }
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(INT32_MAX / 4)) {
        throw std::bad_alloc();
    }
    AppendBuffer(text, static_cast<int32_t>(n));
}

CString CString::Concat(const CString& left, const CString& right)
{
    CString result;
    result.ConcatBuffers(left.m_chars, left.GetLength(), right.m_chars, right.GetLength());
    return result;
}

CString CString::ConcatCStr(const CString& left, const char* right)
{
    // A null right side counts as empty text, since strlen must not be given null.
    size_t n = right == nullptr ? 0 : std::strlen(right);
    if (n > static_cast<size_t>(INT32_MAX / 4)) {
        throw std::bad_alloc();
    }
    CString result;
    result.ConcatBuffers(left.m_chars, left.GetLength(), right, static_cast<int32_t>(n));
    return result;
}

void CString::ConcatBuffers(const char* left, int32_t leftLength, const char* right, int32_t rightLength)
{
    ConcatBuffersT(m_chars, left, leftLength, right, rightLength);
}

int32_t CString::ConcatCapacity(int32_t total)
{
    return ConcatCapacityT(total);
}

// Opens a gap of n bytes at the position and copies the text into it. Inserting "XY" at 2 in
// "abcd" moves "cd" from 2 to 4, then fills 2 and 3, giving "abXYcd".
int32_t CString::Insert(int32_t position, const CString& text)
{
    int32_t length = GetLength();
    int32_t n = text.GetLength();
    if (n == 0) {
        return length;
    }
    if (position < 0) {
        position = 0;
    }
    if (position > length) {
        position = length;
    }
    // Holding a share of the inserted text makes a self-insert copy instead of reading what it overwrites.
    CString keep(text);
    // For a self-insert keep has raised the count to 2, so this moves the string to a copy and
    // leaves the old characters to keep.
    MakeOwn();
    int32_t newLength = length + n;
    CStringHeader* header = Header();
    if (IsSharedEmpty() || header->shareCount.load(std::memory_order_acquire) > 1 || header->capacity < newLength) {
        CStringHeader* fresh = AllocBufferT<char>(-1, newLength);
        char* chars = CharsOf<char>(fresh);
        std::memcpy(chars, m_chars, static_cast<size_t>(position));
        std::memcpy(chars + position + n, m_chars + position, static_cast<size_t>(length - position));
        ReleaseHeaderT<char>(header);
        m_chars = chars;
    } else {
        // The tail overlaps its new place whenever it is longer than n, hence memmove.
        std::memmove(m_chars + position + n, m_chars + position, static_cast<size_t>(length - position));
    }
    std::memcpy(m_chars + position, keep.m_chars, static_cast<size_t>(n));
    Header()->length = newLength;
    m_chars[newLength] = 0;
    return newLength;
}

CString& CString::operator+=(const CString& other)
{
    AppendBuffer(other.m_chars, other.GetLength());
    return *this;
}

CString& CString::operator+=(const char* text)
{
    AppendCStr(text);
    return *this;
}

// The objects stay constructed, so their destructors may still run afterwards and find nothing to
// release.
void CString::DestroyRange(CString* first, CString* last)
{
    for (; first != last; ++first) {
        first->Clear();
    }
}

void CString::MakeOwn()
{
    MakeOwnT(m_chars);
}

CString operator+(const CString& left, const CString& right)
{
    return CString::Concat(left, right);
}

CString operator+(const CString& left, const char* right)
{
    return CString::ConcatCStr(left, right);
}

// ---------------------------------------------------------------------------------------------------------------
// CWString

CWString::CWString() : m_chars(EmptyChars<char16_t>()) {}

CWString::CWString(const CWString& other) : m_chars(EmptyChars<char16_t>())
{
    AssignT(m_chars, other.m_chars);
}

CWString::CWString(CWString&& other) noexcept : m_chars(other.m_chars)
{
    other.m_chars = EmptyChars<char16_t>();
}

CWString::~CWString()
{
    ReleaseHeaderT<char16_t>(Header());
}

CWString& CWString::operator=(const CWString& other)
{
    AssignT(m_chars, other.m_chars);
    return *this;
}

CWString& CWString::operator=(CWString&& other) noexcept
{
    if (this != &other) {
        ReleaseHeaderT<char16_t>(Header());
        m_chars = other.m_chars;
        other.m_chars = EmptyChars<char16_t>();
    }
    return *this;
}

void CWString::Clear()
{
    ClearT(m_chars);
}

void CWString::Assign(const CWString& other)
{
    AssignT(m_chars, other.m_chars);
}

void CWString::AssignBuffer(const char16_t* data, int32_t n)
{
    AssignBufferT(m_chars, data, n);
}

// Length is counted in 16-bit units, so a surrogate pair counts as two.
CWString CWString::FromUtf16(const char16_t* text)
{
    CWString result;
    if (text != nullptr) {
        size_t n = 0;
        while (text[n] != 0) {
            ++n;
        }
        if (n > static_cast<size_t>(INT32_MAX / 4)) {
            throw std::bad_alloc();
        }
        result.AssignBuffer(text, static_cast<int32_t>(n));
    }
    return result;
}

const char16_t* CWString::GetCStrOrNull() const
{
    return IsSharedEmpty() ? nullptr : m_chars;
}

bool CWString::IsSharedEmpty() const
{
    return Header() == TWidth<char16_t>::Empty();
}

void CWString::ConcatBuffers(const char16_t* left, int32_t leftLength, const char16_t* right, int32_t rightLength)
{
    ConcatBuffersT(m_chars, left, leftLength, right, rightLength);
}

}  // namespace Engine
