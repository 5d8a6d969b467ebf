#pragma once
// A decoded image: what every image reader and block decoder fills.

#include "engine/graphics/PixelFormat.h"

#include <cstdint>

namespace Engine::Graphics {

class CImageBuffer {
public:
    CImageBuffer() = default;
    CImageBuffer(const CImageBuffer&) = delete;
    CImageBuffer& operator=(const CImageBuffer&) = delete;
    // Frees the pixels it owns, as the other holders of pixel memory do.
    ~CImageBuffer() { Release(); }

    // Frees the pixel memory unless it is not owned; the size stays.
    void Release();
    // Frees the pixel memory (unless not owned) and forgets the size.
    void Clear();
    // Becomes a copy of another image: its size, its format and pixels of its own. False (and cleared) when the
    // memory cannot be had.
    bool CopyFrom(const CImageBuffer& other);
    // Frees what it holds and takes over pixel memory from AllocatePixels (may be null) with its size and format.
    void Adopt(uint8_t* pPixels, int32_t width, int32_t height, const CPixelFormat& format);
    // The bytes the pixels take: (height * bits per pixel * width + 7) / 8.
    uint64_t GetPixelBytes() const;

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint8_t* m_pPixels = nullptr;
    bool m_bPixelsNotOwned = false;
    CPixelFormat m_Format = CPixelFormat::R8G8B8A8;
};

}  // namespace Engine::Graphics
