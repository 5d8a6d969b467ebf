/*
 * An image stream over memory that starts out borrowed and becomes its own on the first write.
 * Reading works on the caller's bytes directly; Write has Reserve copy them into a malloc block,
 * which then grows by doubling. Detach hands that block over and leaves the stream empty.
 */
#include "engine/graphics/image/ImageMemoryStream.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace Engine::Graphics {

// Casting const away is possible because Write changes bytes only after Reserve has moved them to
// an owned block. Borrowed data must outlive its use here.
CImageMemoryStream::CImageMemoryStream(const void* data, size_t size)
    : m_pBuffer(static_cast<uint8_t*>(const_cast<void*>(data))),
      m_Size(data != nullptr ? size : 0),
      m_Capacity(m_Size),
      m_bOwnsBuffer(false)
{
}

CImageMemoryStream::~CImageMemoryStream()
{
    if (m_bOwnsBuffer)
        std::free(m_pBuffer);
}

size_t CImageMemoryStream::Read(void* buffer, size_t count)
{
    // Seek may place the position past the end; without this test the subtraction below would
    // wrap.
    if (m_Position >= m_Size || count == 0)
        return 0;
    const size_t n = count < m_Size - m_Position ? count : m_Size - m_Position;
    std::memcpy(buffer, m_pBuffer + m_Position, n);
    m_Position += n;
    return n;
}

bool CImageMemoryStream::Reserve(size_t end)
{
    // Borrowed memory never takes this exit, even when it is large enough, since it must not be
    // written to.
    if (m_bOwnsBuffer && end <= m_Capacity)
        return true;
    size_t capacity = m_bOwnsBuffer ? m_Capacity : 0;
    if (capacity == 0)
        capacity = 128;
    // Doubling from 128, an end of 300 gives 512. The test inside stops before the multiplication
    // could overflow.
    while (capacity < end) {
        if (capacity > std::numeric_limits<size_t>::max() / 2)
            return false;
        capacity *= 2;
    }
    uint8_t* pBuffer = nullptr;
    if (m_bOwnsBuffer) {
        pBuffer = static_cast<uint8_t*>(std::realloc(m_pBuffer, capacity));
    } else {
        pBuffer = static_cast<uint8_t*>(std::malloc(capacity));
        if (pBuffer != nullptr && m_Size > 0)
            std::memcpy(pBuffer, m_pBuffer, m_Size);
    }
    // After a failed realloc the old block is still valid, and the members still describe it.
    if (pBuffer == nullptr)
        return false;
    m_pBuffer = pBuffer;
    m_Capacity = capacity;
    m_bOwnsBuffer = true;
    return true;
}

size_t CImageMemoryStream::Write(const void* buffer, size_t count)
{
    if (count == 0)
        return 0;
    // The first test keeps m_Position + count from wrapping before Reserve sees it.
    if (count > std::numeric_limits<size_t>::max() - m_Position || !Reserve(m_Position + count))
        return 0;
    // A write after seeking past the end fills the gap with zeros: size 10 and position 16 clear
    // bytes 10 to 15.
    if (m_Position > m_Size)
        std::memset(m_pBuffer + m_Size, 0, m_Position - m_Size);
    std::memcpy(m_pBuffer + m_Position, buffer, count);
    m_Position += count;
    if (m_Position > m_Size)
        m_Size = m_Position;
    return count;
}

int64_t CImageMemoryStream::Seek(int64_t offset, int origin)
{
    int64_t position = 0;
    if (origin == SeekBegin)
        position = offset;
    else if (origin == SeekCurrent)
        position = static_cast<int64_t>(m_Position) + offset;
    else
        position = static_cast<int64_t>(m_Size);
    // A write at a negative position would copy in front of the buffer.
    if (position < 0)
        return -1;
    m_Position = static_cast<size_t>(position);
    return position;
}

// Returns null for borrowed or empty streams. The caller frees the block with std::free.
uint8_t* CImageMemoryStream::Detach(size_t& size)
{
    size = 0;
    if (!m_bOwnsBuffer || m_pBuffer == nullptr || m_Size == 0)
        return nullptr;
    uint8_t* pBuffer = static_cast<uint8_t*>(std::realloc(m_pBuffer, m_Size));
    if (pBuffer == nullptr)
        pBuffer = m_pBuffer;  // the larger block still holds the bytes
    size = m_Size;
    m_pBuffer = nullptr;
    // Ownership stays set with a null buffer, so a later Write starts again through realloc, which
    // then acts as malloc.
    m_Size = m_Capacity = m_Position = 0;
    return pBuffer;
}

}  // namespace Engine::Graphics
