/*
 * Passes stream calls on to stdio, using the off_t functions for positions and turning failed
 * seeks into -1.
 */
#include "engine/graphics/image/ImageFileStream.h"

#include <sys/types.h>

namespace Engine::Graphics {

size_t CImageFileStream::Read(void* buffer, size_t count)
{
    return count == 0 ? 0 : std::fread(buffer, 1, count, m_pFile);
}

size_t CImageFileStream::Write(const void* buffer, size_t count)
{
    return count == 0 ? 0 : std::fwrite(buffer, 1, count, m_pFile);
}

int64_t CImageFileStream::GetSize()
{
    // The size is found by seeking to the end, so the position is saved and put back; failing to
    // restore it also gives -1.
    const off_t position = ftello(m_pFile);
    if (position < 0 || fseeko(m_pFile, 0, SEEK_END) != 0)
        return -1;
    const off_t size = ftello(m_pFile);
    if (fseeko(m_pFile, position, SEEK_SET) != 0)
        return -1;
    return size;
}

int64_t CImageFileStream::Seek(int64_t offset, int origin)
{
    // An unknown origin counts as the beginning.
    const int whence = origin == SeekCurrent ? SEEK_CUR : origin == SeekEnd ? SEEK_END : SEEK_SET;
    if (fseeko(m_pFile, static_cast<off_t>(offset), whence) != 0)
        return -1;
    // fseeko returns only success or failure, so the new position is asked for separately.
    return ftello(m_pFile);
}

int64_t CImageFileStream::Tell()
{
    return ftello(m_pFile);
}

}  // namespace Engine::Graphics
