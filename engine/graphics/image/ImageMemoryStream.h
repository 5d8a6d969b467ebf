#pragma once
// A growable in-memory image stream: what the memory encoders write into. It can also read a caller's bytes in
// place; the first write then copies them into a buffer of its own, so the caller's memory is never changed.

#include "engine/graphics/image/ImageStream.h"

namespace Engine::Graphics {

class CImageMemoryStream : public CImageStream {
public:
    // An empty stream that owns the buffer it grows.
    CImageMemoryStream() = default;
    // Reads size bytes of the caller's, who keeps them alive while the stream uses them.
    CImageMemoryStream(const void* data, size_t size);
    ~CImageMemoryStream() override;
    CImageMemoryStream(const CImageMemoryStream&) = delete;
    CImageMemoryStream& operator=(const CImageMemoryStream&) = delete;

    size_t Read(void* buffer, size_t count) override;
    // Grows the buffer to 128 bytes, then by doubling; a gap left by a seek past the end reads as zeros.
    size_t Write(const void* buffer, size_t count) override;
    int64_t GetSize() override { return static_cast<int64_t>(m_Size); }
    // The end origin moves to the end itself, whatever the offset; a negative position is refused.
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override { return static_cast<int64_t>(m_Position); }

    // The bytes written so far (GetSize() of them); null while there are none.
    const uint8_t* GetData() const { return m_pBuffer; }
    // Shrinks an owned buffer to the size and hands it over (the caller frees it with free); the stream is then
    // empty. Null for an empty or borrowed buffer.
    uint8_t* Detach(size_t& size);

private:
    // Makes the buffer the stream's own with room for end bytes.
    bool Reserve(size_t end);

    uint8_t* m_pBuffer = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    size_t m_Position = 0;
    bool m_bOwnsBuffer = true;
};

}  // namespace Engine::Graphics
