#pragma once
// The 128-byte header of DDS texture files, read and written field by field. The readers and writers themselves are
// CBitmapIO::ReadDDS, ReadATC, ReadETC, WriteDDS, WriteATC and WriteETC.

#include "engine/graphics/image/ImageStream.h"

#include <cstddef>
#include <cstdint>

namespace Engine::Graphics {

// A four-character code as the little-endian word it is stored as.
constexpr uint32_t DDSFourCC(const char (&code)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24;
}

struct CDDSHeader {
    static constexpr size_t kFileBytes = 128;
    static constexpr uint32_t kHeaderSize = 124;
    static constexpr uint32_t kPixelFormatSize = 32;

    // Header flags: caps, height, width, pixel format, mipmap count and linear size, as written.
    static constexpr uint32_t kWrittenFlags = 0x000A1007;
    static constexpr uint32_t FLAG_PITCH = 0x8;
    static constexpr uint32_t FLAG_LINEAR_SIZE = 0x80000;
    // Pixel-format flags.
    static constexpr uint32_t PIXEL_ALPHA = 0x1;
    static constexpr uint32_t PIXEL_FOURCC = 0x4;
    // Caps.
    static constexpr uint32_t CAPS_COMPLEX = 0x8;
    static constexpr uint32_t CAPS_TEXTURE = 0x1000;
    static constexpr uint32_t CAPS2_VOLUME = 0x200000;

    uint32_t m_Magic = DDSFourCC("DDS ");
    uint32_t m_HeaderSize = kHeaderSize;
    uint32_t m_Flags = kWrittenFlags;
    uint32_t m_Height = 0;
    uint32_t m_Width = 0;
    uint32_t m_PitchOrLinearSize = 0;
    uint32_t m_Depth = 0;
    uint32_t m_MipMapCount = 1;
    uint32_t m_Reserved[11] = {};
    uint32_t m_PixelFormatSize = kPixelFormatSize;
    uint32_t m_PixelFormatFlags = PIXEL_FOURCC;
    uint32_t m_FourCC = 0;
    uint32_t m_BitCount = 0;
    uint32_t m_RedMask = 0;
    uint32_t m_GreenMask = 0;
    uint32_t m_BlueMask = 0;
    uint32_t m_AlphaMask = 0;
    uint32_t m_Caps = CAPS_TEXTURE;
    uint32_t m_Caps2 = 0;
    uint32_t m_Caps3 = 0;
    uint32_t m_Caps4 = 0;
    uint32_t m_Reserved2 = 0;

    // Reads all 128 bytes; false on a short read. The magic is not compared: recognition has seen it.
    bool Read(CImageStream& stream);
    // Writes the 128 bytes; false on a short write.
    bool Write(CImageStream& stream) const;
    // What every reader demands: header size 124, pixel-format size 32, neither side 0.
    bool IsAccepted() const;
    bool HasFourCC() const { return (m_PixelFormatFlags & PIXEL_FOURCC) != 0; }
};

}  // namespace Engine::Graphics
