#pragma once
// A stream over a C runtime FILE.

#include "engine/core/Stream.h"

#include <cstdint>
#include <cstdio>
#include <memory>

class CStdioFileStream : public CStream {
public:
    // ownsFile: the FILE is closed with the stream.
    CStdioFileStream(FILE* file, bool ownsFile);
    ~CStdioFileStream() override;
    CStdioFileStream(const CStdioFileStream&) = delete;
    CStdioFileStream& operator=(const CStdioFileStream&) = delete;

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    int Seek(int offset, int origin) override;
    int Tell() override;
    int GetSize() override;

    FILE* GetFile() const { return m_file; }

    // For a FILE of the stream's own, opened for reading only and never touched through the FILE again: from here on
    // the stream keeps its position itself and reads the file's descriptor at that position (pread). Reads of at
    // least a block go straight into the caller's memory, smaller ones through a block buffer of the stream's own;
    // there is no seek before a read and no partial block around large ones. size is the file's size when the caller
    // has measured it already (an archive, when it was mounted), which saves a system call; -1 asks the file, and a
    // file that is not a regular one is refused. False, and nothing changes, when the stream does not own its FILE.
    bool UsePositionalReads(int64_t size = -1);
    bool HasPositionalReads() const { return m_positional; }

    // The block of a positional stream, also the smallest read that bypasses it.
    static constexpr int kPositionalBlockSize = 4096;

private:
    int ReadPositional(uint8_t* out, int count);

    FILE* m_file;
    bool m_ownsFile;
    bool m_positional = false;
    int m_descriptor = -1;
    int64_t m_size = 0;
    int64_t m_position = 0;
    // The block buffer, allocated on the first small read: [m_blockStart, m_blockStart + m_blockFill) of the file.
    std::unique_ptr<uint8_t[]> m_block;
    int64_t m_blockStart = 0;
    int m_blockFill = 0;
};
