#pragma once
// The 52-byte header of legacy PVR texture files, read and written field by field. The reader and writer are
// CBitmapIO::ReadPVR and CBitmapIO::WritePVR.

#include "engine/graphics/image/ImageStream.h"

#include <cstddef>
#include <cstdint>

namespace Engine::Graphics {

struct CPVRHeader {
    static constexpr size_t kFileBytes = 52;
    // Pixel types (the low byte of the pixel-format flags).
    static constexpr uint32_t PIXEL_PVRTC2 = 0x0C;
    static constexpr uint32_t PIXEL_PVRTC4 = 0x0D;
    static constexpr uint32_t PIXEL_PVRTC2_GL = 0x18;
    static constexpr uint32_t PIXEL_PVRTC4_GL = 0x19;
    static constexpr uint32_t FLAG_TWIDDLED = 0x200;
    // "PVR!" as its little-endian word.
    static constexpr uint32_t kTag = 0x21525650;

    uint32_t m_HeaderSize = kFileBytes;
    uint32_t m_Height = 0;
    uint32_t m_Width = 0;
    uint32_t m_MipMapCount = 0;
    uint32_t m_PixelFormatFlags = 0;
    uint32_t m_DataSize = 0;
    uint32_t m_BitsPerPixel = 0;
    uint32_t m_RedMask = 0;
    uint32_t m_GreenMask = 0;
    uint32_t m_BlueMask = 0;
    uint32_t m_AlphaMask = 0;
    uint32_t m_Tag = kTag;
    uint32_t m_SurfaceCount = 1;

    // Reads the 52 bytes; false on a short read. Nothing is checked.
    bool Read(CImageStream& stream);
    // Writes the 52 bytes; false on a short write.
    bool Write(CImageStream& stream) const;
    uint32_t PixelType() const { return m_PixelFormatFlags & 0xFF; }
};

}  // namespace Engine::Graphics
