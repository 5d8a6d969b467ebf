#include "engine/core/StdioFileStream.h"

#include <algorithm>
#include <cstdint>

#include <stdio_ext.h>
#include <sys/stat.h>

namespace {
// Past 2 GiB the 32-bit positions of the stream interface cannot follow; report the largest one instead of a wrapped value.
int ToStreamPosition(long value)
{
    return static_cast<int>(std::min<long>(value, INT32_MAX));
}
}  // namespace

CStdioFileStream::CStdioFileStream(FILE* file, bool ownsFile) : m_file(file), m_ownsFile(ownsFile) {}

CStdioFileStream::~CStdioFileStream()
{
    if (m_ownsFile && m_file)
        std::fclose(m_file);
}

int CStdioFileStream::Read(void* buffer, int count)
{
    if (!m_file || count <= 0)
        return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), m_file));
}

int CStdioFileStream::Write(const void* buffer, int count)
{
    if (!m_file || count <= 0)
        return 0;
    return static_cast<int>(std::fwrite(buffer, 1, static_cast<size_t>(count), m_file));
}

int CStdioFileStream::Seek(int offset, int origin)
{
    if (!m_file)
        return -1;
    const int whence = origin == SeekCurrent ? SEEK_CUR : origin == SeekEnd ? SEEK_END : SEEK_SET;
    std::fseek(m_file, offset, whence);
    return Tell();
}

int CStdioFileStream::Tell()
{
    return m_file ? ToStreamPosition(std::ftell(m_file)) : -1;
}

int CStdioFileStream::GetSize()
{
    if (!m_file)
        return 0;
    // Unless bytes written may still wait in the buffer, the file's own size is the answer: seeking to the end and
    // back costs several system calls and a block read, on every entry opened from an archive.
    struct stat info;
    if (!__fwriting(m_file) && fstat(fileno(m_file), &info) == 0 && S_ISREG(info.st_mode))
        return ToStreamPosition(static_cast<long>(info.st_size));
    const long position = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_END);
    const long size = std::ftell(m_file);
    std::fseek(m_file, position, SEEK_SET);
    return ToStreamPosition(size);
}
