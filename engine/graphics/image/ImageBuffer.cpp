/*
 * Manages the pixel memory of an image, which is either owned or borrowed according to
 * m_bPixelsNotOwned. Every path that replaces the pixels goes through Release first, while the
 * flag still describes the old block.
 */
#include "engine/graphics/image/ImageBuffer.h"

#include "engine/graphics/PixelMemory.h"

#include <cstring>

namespace Engine::Graphics {

void CImageBuffer::Release()
{
    if (!m_bPixelsNotOwned)
        FreePixels(m_pPixels);
    // Cleared for borrowed pixels too, so a second Release does nothing.
    m_pPixels = nullptr;
}

void CImageBuffer::Clear()
{
    Release();
    m_Width = 0;
    m_Height = 0;
}

uint64_t CImageBuffer::GetPixelBytes() const
{
    if (m_Width <= 0 || m_Height <= 0 || m_Format.m_BitsPerPixel <= 0)
        return 0;
    // Rounds up over the whole image, not per row: 3 x 3 pixels of 4 bits take (36 + 7) / 8 = 5
    // bytes.
    return (static_cast<uint64_t>(m_Height) * static_cast<uint64_t>(m_Format.m_BitsPerPixel) *
                static_cast<uint64_t>(m_Width) + 7) / 8;
}

void CImageBuffer::Adopt(uint8_t* pPixels, int32_t width, int32_t height, const CPixelFormat& format)
{
    Release();
    m_bPixelsNotOwned = false;
    m_Width = width;
    m_Height = height;
    m_pPixels = pPixels;
    m_Format = format;
}

bool CImageBuffer::CopyFrom(const CImageBuffer& other)
{
    if (&other == this)
        return true;
    Clear();
    m_bPixelsNotOwned = false;
    m_Format = other.m_Format;
    const uint64_t bytes = other.GetPixelBytes();
    if (other.m_pPixels != nullptr && bytes > 0) {
        m_pPixels = AllocatePixels(bytes);
        if (m_pPixels == nullptr)
            return false;
        std::memcpy(m_pPixels, other.m_pPixels, static_cast<size_t>(bytes));
    }
    // Set last, so a failed allocation leaves the size at 0 x 0.
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    return true;
}

}  // namespace Engine::Graphics
