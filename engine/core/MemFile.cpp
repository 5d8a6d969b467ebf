/*
 * Keeps a byte stream in memory, with one position shared by reading, writing and seeking. The
 * buffer is either owned and grown on demand, or wrapped from the caller and replaced by an owned
 * copy at the first write. Sizes and positions are 32-bit, so sums that could overflow are worked
 * out in 64 bits and capped at kMaxSize.
 */
#include "engine/core/MemFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
constexpr int64_t kMaxSize = std::numeric_limits<int32_t>::max();
}

CMemFile::CMemFile() = default;

CMemFile::CMemFile(int initialCapacity)
{
    // Doubles from 16, so a request for 100 reserves 128. Capacity is recorded only if the
    // allocation succeeds.
    int64_t capacity = 16;
    while (capacity < initialCapacity)
        capacity *= 2;
    capacity = std::min(capacity, kMaxSize);
    m_data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
    if (m_data)
        m_capacity = static_cast<int>(capacity);
}

CMemFile::CMemFile(const void* data, int size)
    : m_size(data ? std::max(size, 0) : 0),
      m_data(static_cast<uint8_t*>(const_cast<void*>(data))),
      m_ownsData(false)
{
}

CMemFile::~CMemFile()
{
    if (m_ownsData)
        std::free(m_data);
}

void CMemFile::Reset()
{
    if (m_ownsData)
        std::free(m_data);
    m_size = m_capacity = m_position = 0;
    m_data = nullptr;
    m_ownsData = true;
}

int CMemFile::Read(void* buffer, int count)
{
    if (m_position < 0 || count <= 0)
        return 0;
    const int n = std::min(count, m_size - m_position);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, m_data + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

bool CMemFile::Grow(int64_t end)
{
    // An overwrite near the start of a wrapped buffer may end before m_size, yet the copy below
    // must hold all the old content.
    end = std::max<int64_t>(end, m_size);
    int64_t capacity = m_capacity == 0 ? 128 : m_capacity;
    while (capacity < end)
        capacity *= 2;
    capacity = std::min(capacity, kMaxSize);
    uint8_t* data;
    if (m_ownsData) {
        // The result goes to a local first: when realloc fails, the old block stays valid and
        // still belongs to this object.
        data = static_cast<uint8_t*>(std::realloc(m_data, static_cast<size_t>(capacity)));
    } else {
        // A wrapped buffer belongs to the caller: copy it out instead of growing it.
        data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
        if (data && m_size > 0)
            std::memcpy(data, m_data, static_cast<size_t>(m_size));
    }
    if (!data)
        return false;
    m_data = data;
    m_capacity = static_cast<int>(capacity);
    m_ownsData = true;
    return true;
}

int CMemFile::Write(const void* buffer, int count)
{
    if (m_position < 0 || count <= 0)
        return 0;
    // Nothing is written past the largest position a 32-bit stream can address.
    const int64_t end = std::min<int64_t>(int64_t{m_position} + count, kMaxSize);
    // At position 2147483640, a request for 100 bytes is cut to 7.
    const int n = static_cast<int>(end - m_position);
    if (n <= 0)
        return 0;
    if (end >= m_capacity || !m_ownsData) {
        if (!Grow(end))
            return 0;
    }
    // Seeking past the end leaves a gap that must not expose uninitialised memory: with size 10
    // and position 16, bytes 10 to 15 are zeroed.
    if (m_position > m_size)
        std::memset(m_data + m_size, 0, static_cast<size_t>(m_position - m_size));
    std::memcpy(m_data + m_position, buffer, static_cast<size_t>(n));
    m_position += n;
    m_size = std::max(m_size, m_position);
    return n;
}

int CMemFile::Seek(int offset, int origin)
{
    // The position may end up negative or beyond the data; Read and Write deal with that when they
    // are called.
    switch (origin) {
    case SeekBegin: m_position = offset; break;
    case SeekCurrent: m_position = static_cast<int>(std::clamp<int64_t>(int64_t{m_position} + offset, INT32_MIN, INT32_MAX)); break;
    case SeekEnd: m_position = m_size; break;
    default: break;
    }
    return m_position;
}
