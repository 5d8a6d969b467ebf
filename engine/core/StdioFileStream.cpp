#include "engine/core/StdioFileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Past 2 GiB the 32-bit positions of the stream interface cannot follow; report the largest one instead of a wrapped value.
int ToStreamPosition(int64_t value)
{
    return static_cast<int>(std::min<int64_t>(value, INT32_MAX));
}

// Reads until count bytes, the end of the file or an error; the number of bytes read.
int64_t ReadAt(int descriptor, uint8_t* out, int64_t count, int64_t offset)
{
    int64_t done = 0;
    while (done < count) {
        const ssize_t got =
            pread(descriptor, out + done, static_cast<size_t>(count - done), static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}
}  // namespace

CStdioFileStream::CStdioFileStream(FILE* file, bool ownsFile) : m_file(file), m_ownsFile(ownsFile) {}

CStdioFileStream::~CStdioFileStream()
{
    if (m_ownsFile && m_file)
        std::fclose(m_file);
}

bool CStdioFileStream::UsePositionalReads(int64_t size)
{
    if (m_positional)
        return true;
    if (!m_file || !m_ownsFile)
        return false;
    const int descriptor = fileno(m_file);
    if (descriptor < 0)
        return false;
    if (size < 0) {
        struct stat info;
        if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        size = static_cast<int64_t>(info.st_size);
    }
    m_descriptor = descriptor;
    m_size = size;
    m_position = 0;
    m_blockFill = 0;
    m_positional = true;
    return true;
}

int CStdioFileStream::ReadPositional(uint8_t* out, int count)
{
    int done = 0;
    if (m_position >= m_blockStart && m_position < m_blockStart + m_blockFill) {
        done = static_cast<int>(std::min<int64_t>(count, m_blockStart + m_blockFill - m_position));
        std::memcpy(out, m_block.get() + (m_position - m_blockStart), static_cast<size_t>(done));
        m_position += done;
    }
    const int rest = count - done;
    if (rest == 0)
        return done;
    if (rest >= kPositionalBlockSize) {
        const int64_t got = ReadAt(m_descriptor, out + done, rest, m_position);
        m_position += got;
        return done + static_cast<int>(got);
    }
    if (!m_block)
        m_block = std::make_unique<uint8_t[]>(kPositionalBlockSize);
    m_blockStart = m_position;
    m_blockFill = static_cast<int>(ReadAt(m_descriptor, m_block.get(), kPositionalBlockSize, m_position));
    const int n = std::min(rest, m_blockFill);
    std::memcpy(out + done, m_block.get(), static_cast<size_t>(n));
    m_position += n;
    return done + n;
}

int CStdioFileStream::Read(void* buffer, int count)
{
    if (!m_file || count <= 0)
        return 0;
    if (m_positional)
        return ReadPositional(static_cast<uint8_t*>(buffer), count);
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), m_file));
}

int CStdioFileStream::Write(const void* buffer, int count)
{
    if (!m_file || count <= 0 || m_positional)
        return 0;
    return static_cast<int>(std::fwrite(buffer, 1, static_cast<size_t>(count), m_file));
}

int CStdioFileStream::Seek(int offset, int origin)
{
    if (!m_file)
        return -1;
    if (m_positional) {
        // As fseek: a target before the start fails and leaves the position; past the end is allowed.
        const int64_t base = origin == SeekCurrent ? m_position : origin == SeekEnd ? m_size : 0;
        if (base + offset >= 0)
            m_position = base + offset;
        return Tell();
    }
    const int whence = origin == SeekCurrent ? SEEK_CUR : origin == SeekEnd ? SEEK_END : SEEK_SET;
    std::fseek(m_file, offset, whence);
    return Tell();
}

int CStdioFileStream::Tell()
{
    if (!m_file)
        return -1;
    return ToStreamPosition(m_positional ? m_position : static_cast<int64_t>(std::ftell(m_file)));
}

int CStdioFileStream::GetSize()
{
    if (!m_file)
        return 0;
    if (m_positional)
        return ToStreamPosition(m_size);
    // Unless bytes written may still wait in the buffer, the file's own size is the answer: seeking to the end and
    // back costs several system calls and a block read, on every entry opened from an archive.
    struct stat info;
    if (!__fwriting(m_file) && fstat(fileno(m_file), &info) == 0 && S_ISREG(info.st_mode))
        return ToStreamPosition(static_cast<int64_t>(info.st_size));
    const long position = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_END);
    const long size = std::ftell(m_file);
    std::fseek(m_file, position, SEEK_SET);
    return ToStreamPosition(size);
}
