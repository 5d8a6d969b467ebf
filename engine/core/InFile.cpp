/*
 * Clips reads, writes and seeks to a fixed range of the parent stream and forwards them.
 * m_position holds the window's place as an absolute parent offset: Read, Write and Seek move it,
 * and m_start is subtracted from what callers get back. The constructor settles the range before
 * any other method relies on it.
 */
#include "engine/core/InFile.h"

#include "engine/core/Exception.h"

#include <algorithm>
#include <cstdint>

CInFile::CInFile(CStream* parent, bool reseek, int start, int size, bool ownsParent)
    : m_start(start), m_size(size), m_parent(parent), m_position(start), m_ownsParent(ownsParent), m_reseek(reseek)
{
    const int64_t available = int64_t{parent->GetSize()} - start;
    if (m_size < 0)
        m_size = static_cast<int>(std::max<int64_t>(available, 0));
    if (start < 0 || available < 0 || available < size) {
        // A destructor does not run for an object whose constructor throws, so an owned parent is
        // deleted here.
        if (ownsParent)
            delete parent;
        throw Engine::CException("CInFile : Requested size is invalid (%d < %d)", static_cast<int>(available), size);
    }
    m_parent->Seek(start, SeekBegin);
}

CInFile::~CInFile()
{
    if (m_ownsParent)
        delete m_parent;
}

int CInFile::Read(void* buffer, int count)
{
    if (m_reseek && m_parent->Tell() != m_position)
        m_parent->Seek(m_position, SeekBegin);
    // Start 100, size 50 and position 140 leave 10 bytes, so a request for 20 becomes 10; at 150
    // nothing is left and 0 is returned.
    const int n = std::min(count, m_start + m_size - m_position);
    if (n <= 0)
        return 0;
    const int got = m_parent->Read(buffer, n);
    if (got > 0)
        m_position += got;
    return got;
}

int CInFile::Write(const void* buffer, int count)
{
    const int n = std::min(count, m_start + m_size - m_position);
    if (n <= 0)
        return 0;
    const int written = m_parent->Write(buffer, n);
    if (written > 0)
        m_position += written;
    return written;
}

int CInFile::Seek(int offset, int origin)
{
    int64_t target = m_position;
    switch (origin) {
    case SeekBegin: target = int64_t{m_start} + offset; break;
    case SeekCurrent: target = int64_t{m_position} + offset; break;
    case SeekEnd: target = int64_t{m_start} + m_size; break;
    default: break;
    }
    // Clamping in 64 bits before narrowing keeps a large offset from wrapping.
    m_position = static_cast<int>(std::clamp<int64_t>(target, m_start, int64_t{m_start} + m_size));
    return m_parent->Seek(m_position, SeekBegin) - m_start;
}

int CInFile::Tell()
{
    // Kept by the window itself: a parent shared with other windows may stand anywhere.
    return m_position - m_start;
}
