#pragma once
// The header of the engine's raw "FIMG" image files: seventeen 32-bit little-endian words, then the pixels in the
// stored plain format. The reader and writer are CBitmapIO::ReadFIMG and CBitmapIO::WriteFIMG.

#include "engine/graphics/PixelFormat.h"
#include "engine/graphics/image/ImageStream.h"

#include <cstddef>
#include <cstdint>

namespace Engine::Graphics {

struct CFIMGHeader {
    static constexpr size_t kWordCount = 17;
    // "FIMG" as its little-endian word.
    static constexpr uint32_t kMagic = 0x474D4946;
    static constexpr uint32_t kVersion = 0x10000;

    uint32_t m_Magic = kMagic;
    uint32_t m_Version = kVersion;
    uint32_t m_Count = 1;
    uint32_t m_Version2 = kVersion;
    uint32_t m_BitsPerPixel = 0;
    // Red, green, blue, alpha.
    uint32_t m_Bits[4] = {};
    uint32_t m_Shifts[4] = {};
    uint32_t m_Reserved = 255;
    uint32_t m_ReservedFlag = 0;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;

    // Reads the seventeen words; false on a short read.
    bool Read(CImageStream& stream);
    // Writes the seventeen words, each whole; false at the first short write.
    bool Write(CImageStream& stream) const;
    // Magic, versions and count as this reader knows them, and a plain format it can hold: 8, 16, 24 or 32 bits
    // per pixel, every channel at most 8 bits wide and inside the pixel.
    bool IsAccepted() const;
    // The stored plain format (kind 0).
    CPixelFormat GetFormat() const;
    // Takes size and format of an image.
    void SetImage(int32_t width, int32_t height, const CPixelFormat& format);
};

}  // namespace Engine::Graphics
