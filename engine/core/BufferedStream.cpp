#include "engine/core/BufferedStream.h"

#include <algorithm>
#include <cstring>

CBufferedStream::CBufferedStream(CStream* inner, int bufferSize)
    : m_inner(inner),
      m_buffer(new uint8_t[static_cast<size_t>(std::max(bufferSize, 1))]),
      m_bufferSize(std::max(bufferSize, 1)),
      m_position(inner->Tell()),
      m_ownsBuffer(true)
{
}

CBufferedStream::CBufferedStream(CStream* inner, void* buffer, int bufferSize)
    : m_inner(inner),
      m_buffer(static_cast<uint8_t*>(buffer)),
      m_bufferSize(bufferSize),
      m_position(inner->Tell()),
      m_ownsBuffer(false)
{
}

CBufferedStream::~CBufferedStream()
{
    if (m_ownsBuffer)
        delete[] m_buffer;
}

int CBufferedStream::Read(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int total = std::min(count, m_buffered - m_index);
    if (total > 0) {
        std::memcpy(out, m_buffer + m_index, static_cast<size_t>(total));
        m_index += total;
    } else {
        total = 0;
    }
    int rest = count - total;
    while (rest >= m_bufferSize) {
        // Large reads bypass the buffer, which then holds nothing.
        m_buffered = m_index = 0;
        const int n = m_inner->Read(out + total, m_bufferSize);
        if (n <= 0) {
            m_position += total;
            return total;
        }
        total += n;
        rest -= n;
    }
    if (rest > 0) {
        const int filled = std::max(m_inner->Read(m_buffer, m_bufferSize), 0);
        m_buffered = filled;
        const int n = std::min(rest, filled);
        std::memcpy(out + total, m_buffer, static_cast<size_t>(n));
        m_index = n;
        total += n;
    }
    m_position += total;
    return total;
}

int CBufferedStream::Write(const void* buffer, int count)
{
    // The inner stream is ahead of the position while bytes are buffered: put it back before writing.
    if (m_buffered > 0) {
        m_inner->Seek(m_position, SeekBegin);
        m_buffered = m_index = 0;
    }
    const int n = m_inner->Write(buffer, count);
    if (n > 0)
        m_position += n;
    m_size = -1;
    return n;
}

int CBufferedStream::Seek(int offset, int origin)
{
    if (origin == SeekEnd) {
        m_buffered = m_index = 0;
        m_inner->Seek(offset, SeekEnd);
        m_position = m_inner->Tell();
        return m_position;
    }
    const int64_t target = origin == SeekCurrent ? int64_t{m_position} + offset : offset;
    const int64_t bufferStart = int64_t{m_position} - m_index;
    if (target >= bufferStart && target < bufferStart + m_buffered) {
        m_index = static_cast<int>(target - bufferStart);
        m_position = static_cast<int>(target);
        return m_position;
    }
    m_inner->Seek(static_cast<int>(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX)), SeekBegin);
    m_position = m_inner->Tell();
    m_buffered = m_index = 0;
    return m_position;
}

int CBufferedStream::GetSize()
{
    // Asked once: readers check every string's length against what is left, and for a file on disk each answer is a
    // system call. Writing through the stream asks again; the inner stream is taken not to change under the reader.
    if (m_size < 0)
        m_size = m_inner->GetSize();
    return m_size;
}
