#pragma once
// The ATC and ETC texture kit: converts texture data between a plain 32-bit layout and the handheld block formats.
// ETC1 works both ways; the three ATC formats decode to BGRA8, but there is no ATC encoder on this platform.

#include <cstdint>

namespace Platform {

// Format codes of a kit texture.
enum ETextureKitFormat : uint32_t {
    // Four bytes per pixel: blue, green, red, alpha.
    TEXTURE_KIT_BGRA8 = 1,
    TEXTURE_KIT_ATC_RGB = 33,
    TEXTURE_KIT_ATC_RGBA_EXPLICIT = 34,
    TEXTURE_KIT_ATC_RGBA_INTERPOLATED = 35,
    TEXTURE_KIT_ETC_RGB = 36,
};

// Results of a conversion: anything but TEXTURE_KIT_OK is a failure.
enum ETextureKitResult : int32_t {
    TEXTURE_KIT_OK = 0,
    TEXTURE_KIT_BAD_ARGUMENT = 1,
    TEXTURE_KIT_UNSUPPORTED = 2,
    TEXTURE_KIT_SHORT_BUFFER = 3,
};

// One texture as the kit takes it. The size tag comes first so that the record can grow without breaking callers.
struct CTextureKitTexture {
    static constexpr uint32_t kRecordSize = 28;

    uint32_t m_Size = kRecordSize;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    // Bytes per row of a BGRA8 texture; 0 means width * 4.
    uint32_t m_Pitch = 0;
    uint32_t m_Format = 0;
    uint32_t m_DataSize = 0;
    uint8_t* m_pData = nullptr;
};

// Options of a conversion; every field but the size tag is 0 for the defaults, which are all this kit knows.
struct CTextureKitOptions {
    static constexpr uint32_t kRecordSize = 56;

    uint32_t m_Size = kRecordSize;
    uint32_t m_Reserved[13] = {};
};

// The bytes a texture of this format and size takes (whole 4 x 4 blocks for the block formats); 0 for an unknown
// format, a zero side or a size beyond 32 bits.
uint32_t TextureKitBufferSize(const CTextureKitTexture& texture);

// Converts the source texture into the destination, which has its format, size and a buffer of m_DataSize bytes.
// BGRA8 to ETC and back and each ATC format to BGRA8 work; every other pair, BGRA8 to ATC included, answers
// TEXTURE_KIT_UNSUPPORTED. pOptions may be null.
int32_t TextureKitConvert(const CTextureKitTexture& source, CTextureKitTexture& destination,
                          const CTextureKitOptions* pOptions);

// The alpha parts of 16-byte blocks, shared by the DXT and ATC formats with alpha; each gives the block's 16 alphas
// in raster order from its first 8 bytes.
// Explicit: four little-endian 16-bit rows of 4-bit values, the leftmost pixel lowest; a value a gives a x 17.
void DecodeExplicitAlphaPart(const uint8_t part[8], uint8_t alpha[16]);
// Interpolated: alpha 0, alpha 1, then 48 little-endian bits of 3-bit indices into the eight values made from them
// (six interpolated when alpha 0 > alpha 1, else four interpolated, 0 and 255).
void DecodeInterpolatedAlphaPart(const uint8_t part[8], uint8_t alpha[16]);

}  // namespace Platform
