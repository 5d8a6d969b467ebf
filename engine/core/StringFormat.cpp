/*
 * printf-style formatting into a CString. Format and FormatV both end in AssignFormatV, which
 * formats straight into the string's own buffer and retries with a larger one until the text fits.
 * A buffer that is unshared and large enough is reused, so repeated formatting into one string
 * need not allocate.
 */
#include "engine/core/String.h"
#include "engine/core/StringBuffers.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace Engine {

using namespace StringBuffers;

CString CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString result = FormatV(format, args);
    va_end(args);
    return result;
}

CString CString::FormatV(const char* format, va_list args)
{
    CString result;
    result.AssignFormatV(format, args);
    return result;
}

int32_t CString::AssignFormatV(const char* format, va_list args)
{
    if (format == nullptr) {
        // A null format empties the text: a shared buffer is let go, since other strings still
        // read it, and a sole owner keeps its buffer for later use.
        if (Header()->shareCount.load(std::memory_order_acquire) > 1) {
            Clear();
        }
        if (!IsSharedEmpty()) {
            Header()->length = 0;
            m_chars[0] = 0;
        }
        return 0;
    }
    MakeOwn();
    size_t formatLength = std::strlen(format);
    if (formatLength > static_cast<size_t>(INT32_MAX / 8)) {
        throw std::bad_alloc();
    }
    int32_t wanted = static_cast<int32_t>(formatLength) + 1;
    if (IsSharedEmpty() || Header()->shareCount.load(std::memory_order_acquire) > 1 || Header()->capacity < wanted) {
        Clear();
        m_chars = CharsOf<char>(AllocBufferT<char>(wanted, wanted));
    }
    for (;;) {
        int32_t capacity = Header()->capacity;
        // A va_list is consumed by each attempt, so every attempt formats from a fresh copy.
        va_list attempt;
        va_copy(attempt, args);
        int produced = std::vsnprintf(m_chars, static_cast<size_t>(capacity), format, attempt);
        va_end(attempt);
        if (produced < 0) {
            // An encoding error: the result is the empty text rather than garbage.
            produced = 0;
            m_chars[0] = 0;
        }
        // vsnprintf returns the full length even when it cuts the text. A result of exactly
        // capacity characters has lost its last one to the terminator, so it goes round again.
        if (produced < capacity) {
            Header()->length = produced;
            m_chars[produced] = 0;
            return produced;
        }
        if (capacity > INT32_MAX / 8) {
            throw std::bad_alloc();
        }
        Clear();
        m_chars = CharsOf<char>(AllocBufferT<char>(capacity * 2, capacity * 2));
    }
}

}  // namespace Engine
