#pragma once
// A stream over a C runtime FILE.

#include "engine/core/Stream.h"

#include <cstdio>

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

private:
    FILE* m_file;
    bool m_ownsFile;
};
