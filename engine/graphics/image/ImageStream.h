#pragma once
// The byte stream the image codec layer reads and writes through. Positions and sizes are 64-bit; a failed seek or
// size query answers -1. No operation throws: the codecs call it from inside C libraries.

#include <cstddef>
#include <cstdint>

namespace Engine::Graphics {

class CImageStream {
public:
    enum Origin { SeekBegin = 0, SeekCurrent = 1, SeekEnd = 2 };

    virtual ~CImageStream() = default;
    // Copies up to count bytes into buffer; returns the number copied.
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Writes up to count bytes from buffer; returns the number written.
    virtual size_t Write(const void* buffer, size_t count) = 0;
    // The total size in bytes, or -1 when it cannot be found.
    virtual int64_t GetSize() = 0;
    // Moves the position relative to origin; returns the new position, or -1 when the move is refused.
    virtual int64_t Seek(int64_t offset, int origin) = 0;
    // The current position, or -1 when it cannot be found.
    virtual int64_t Tell() = 0;

    // Bytes between the position and the end; 0 when either is unknown.
    uint64_t BytesLeft();
    // Reads exactly count bytes; false on a short read.
    bool ReadAll(void* buffer, size_t count) { return Read(buffer, count) == count; }
    // Writes exactly count bytes; false on a short write.
    bool WriteAll(const void* buffer, size_t count) { return Write(buffer, count) == count; }
};

}  // namespace Engine::Graphics
