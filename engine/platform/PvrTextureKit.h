#pragma once
// The PVRTC texture kit: holds a texture and transcodes it to a PVRTC pixel type. No PVRTC compressor is available on
// this platform, so transcoding reports failure; the texture keeps its original pixels.

#include <cstdint>
#include <vector>

namespace Platform {

// Pixel types a texture can be transcoded to.
enum EPvrPixelType : uint64_t {
    PVR_PIXEL_PVRTC_2BPP_RGB = 0,
    PVR_PIXEL_PVRTC_2BPP_RGBA = 1,
    PVR_PIXEL_PVRTC_4BPP_RGB = 2,
    PVR_PIXEL_PVRTC_4BPP_RGBA = 3,
};

// An uncompressed pixel type: four channel letters in the low bytes, their bit counts in the high bytes.
constexpr uint64_t PvrPixelType(char c0, char c1, char c2, char c3, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    return static_cast<uint64_t>(static_cast<uint8_t>(c0)) | static_cast<uint64_t>(static_cast<uint8_t>(c1)) << 8 |
           static_cast<uint64_t>(static_cast<uint8_t>(c2)) << 16 | static_cast<uint64_t>(static_cast<uint8_t>(c3)) << 24 |
           static_cast<uint64_t>(b0) << 32 | static_cast<uint64_t>(b1) << 40 | static_cast<uint64_t>(b2) << 48 |
           static_cast<uint64_t>(b3) << 56;
}
inline constexpr uint64_t kPvrPixelRGBA8888 = PvrPixelType('r', 'g', 'b', 'a', 8, 8, 8, 8);

enum EPvrColourSpace : uint32_t { PVR_COLOUR_SPACE_LINEAR = 0, PVR_COLOUR_SPACE_SRGB = 1 };
enum EPvrChannelType : uint32_t { PVR_CHANNEL_UNSIGNED_BYTE_NORM = 0 };

struct CPvrTextureHeader {
    uint64_t m_PixelType = kPvrPixelRGBA8888;
    uint32_t m_Height = 0;
    uint32_t m_Width = 0;
    uint32_t m_Depth = 1;
    uint32_t m_MipMapCount = 1;
    uint32_t m_ArraySize = 1;
    uint32_t m_FaceCount = 1;
    uint32_t m_ColourSpace = PVR_COLOUR_SPACE_LINEAR;
    uint32_t m_ChannelType = PVR_CHANNEL_UNSIGNED_BYTE_NORM;
    bool m_bPremultiplied = false;
};

class CPvrTexture {
public:
    // A texture of the header's kind over a copy of the pixels (width * height * 4 bytes for RGBA8888; nothing is
    // copied for another type or a null pointer).
    CPvrTexture(const CPvrTextureHeader& header, const void* pPixels);

    // Transcodes to a PVRTC pixel type at a quality of 0..4; false when that cannot be done (always, here).
    bool Transcode(uint64_t pixelType, uint32_t channelType, uint32_t colourSpace, uint32_t quality, bool dither);
    // Bytes of every level, member and face of the texture's current data.
    uint64_t GetDataSize() const { return m_Data.size(); }
    // The data of one level, array member and face; null when absent.
    const uint8_t* GetData(uint32_t mipLevel, uint32_t arrayMember, uint32_t face) const;
    const CPvrTextureHeader& GetHeader() const { return m_Header; }

private:
    CPvrTextureHeader m_Header;
    std::vector<uint8_t> m_Data;
};

}  // namespace Platform
