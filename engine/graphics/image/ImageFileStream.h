#pragma once
// An image stream over an open stdio file, for the tools that read and write image files on disk.

#include "engine/graphics/image/ImageStream.h"

#include <cstdio>

namespace Engine::Graphics {

class CImageFileStream : public CImageStream {
public:
    // The file stays the caller's: the stream never closes it.
    explicit CImageFileStream(FILE* file) : m_pFile(file) {}

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t GetSize() override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override;

private:
    FILE* m_pFile;
};

}  // namespace Engine::Graphics
