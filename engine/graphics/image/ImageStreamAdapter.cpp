/*
 * Carries image stream calls over to an engine stream. Reads and writes go in chunks that fit an
 * int and stop at the first short one. An exception ends them with the count of the chunks already
 * finished, and makes the other calls answer -1.
 */
#include "engine/graphics/image/ImageStreamAdapter.h"

#include <algorithm>
#include <climits>

namespace Engine::Graphics {

// Engine streams count in int and may throw; both stop here so that no exception reaches a C library's frames.

size_t CImageStreamAdapter::Read(void* buffer, size_t count)
{
    size_t done = 0;
    try {
        while (done < count) {
            // The cap keeps the cast from turning negative; a larger count takes several rounds.
            const int chunk = static_cast<int>(std::min<size_t>(count - done, INT_MAX));
            const int got = m_Stream.Read(static_cast<uint8_t*>(buffer) + done, chunk);
            if (got <= 0)
                break;
            // Clamped so that done cannot pass count, which would make count - done wrap around.
            done += static_cast<size_t>(std::min(got, chunk));
            if (got < chunk)
                break;
        }
    } catch (...) {
    }
    return done;
}

size_t CImageStreamAdapter::Write(const void* buffer, size_t count)
{
    size_t done = 0;
    try {
        while (done < count) {
            const int chunk = static_cast<int>(std::min<size_t>(count - done, INT_MAX));
            const int put = m_Stream.Write(static_cast<const uint8_t*>(buffer) + done, chunk);
            if (put <= 0)
                break;
            done += static_cast<size_t>(std::min(put, chunk));
            if (put < chunk)
                break;
        }
    } catch (...) {
    }
    return done;
}

int64_t CImageStreamAdapter::GetSize()
{
    try {
        return m_Stream.GetSize();
    } catch (...) {
        return -1;
    }
}

int64_t CImageStreamAdapter::Seek(int64_t offset, int origin)
{
    // The cast would turn a larger offset into a different position.
    if (offset < INT_MIN || offset > INT_MAX)
        return -1;
    try {
        return m_Stream.Seek(static_cast<int>(offset), origin);
    } catch (...) {
        return -1;
    }
}

int64_t CImageStreamAdapter::Tell()
{
    try {
        return m_Stream.Tell();
    } catch (...) {
        return -1;
    }
}

}  // namespace Engine::Graphics
