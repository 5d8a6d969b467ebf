#pragma once
// A read-ahead buffer over another stream, for readers that pull many small values from a file.

#include "engine/core/Stream.h"

#include <cstdint>

class CBufferedStream : public CStream {
public:
    // Reads through a buffer of bufferSize bytes of its own; the inner stream is not owned.
    CBufferedStream(CStream* inner, int bufferSize);
    // Reads through the caller's buffer, which must outlive the stream.
    CBufferedStream(CStream* inner, void* buffer, int bufferSize);
    ~CBufferedStream() override;
    CBufferedStream(const CBufferedStream&) = delete;
    CBufferedStream& operator=(const CBufferedStream&) = delete;

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    int Seek(int offset, int origin) override;
    int Tell() override { return m_position; }
    int GetSize() override;

private:
    CStream* m_inner;
    uint8_t* m_buffer;
    int m_bufferSize;
    int m_buffered = 0;
    int m_index = 0;
    int m_position;
    // The inner stream's size once asked; -1 before, and after a write.
    int m_size = -1;
    bool m_ownsBuffer;
};
