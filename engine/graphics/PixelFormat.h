#pragma once
// The description of one pixel layout: where each colour channel sits inside a little-endian pixel word, or which
// block codec a compressed layout uses.

#include <cstdint>

namespace Engine::Graphics {

class CPixelFormat {
public:
    // Values of m_Kind.
    enum EKind : int32_t {
        KIND_PLAIN = 0,
        KIND_DXT = 1,
        KIND_PVRTC = 2,
        KIND_ATC = 3,
        KIND_ETC = 4,
        KIND_YUV = 5,
    };

    // Bit count and position of the lowest bit of each channel; a channel of 0 bits is absent. All zero for the
    // compressed and YUV kinds.
    int32_t m_RedBits = 0;
    int32_t m_RedShift = 0;
    int32_t m_GreenBits = 0;
    int32_t m_GreenShift = 0;
    int32_t m_BlueBits = 0;
    int32_t m_BlueShift = 0;
    int32_t m_AlphaBits = 0;
    int32_t m_AlphaShift = 0;
    int32_t m_BitsPerPixel = 0;
    int32_t m_Kind = KIND_PLAIN;
    // 0..4 for DXT1..DXT5.
    int32_t m_DxtType = 0;
    // 0 two bits per pixel, 1 four bits per pixel.
    int32_t m_PvrtcType = 0;
    // 0 RGB, 1 RGBA with explicit alpha, 2 RGBA with interpolated alpha.
    int32_t m_AtcType = 0;
    // 0 YV12, 1 NV12.
    int32_t m_YuvType = 0;

    static const CPixelFormat R8G8B8A8;
    static const CPixelFormat B8G8R8A8;
    static const CPixelFormat A8B8G8R8;
    static const CPixelFormat G8B8A8R8;
    static const CPixelFormat R8G8B8;
    static const CPixelFormat B8G8R8;
    static const CPixelFormat R5G6B5;
    static const CPixelFormat B5G6R5;
    static const CPixelFormat R5G5B5A1;
    static const CPixelFormat A1B5G5R5;
    static const CPixelFormat R4G4B4A4;
    static const CPixelFormat A4B4G4R4;
    static const CPixelFormat A8;
    static const CPixelFormat DXT1;
    static const CPixelFormat DXT2;
    static const CPixelFormat DXT3;
    static const CPixelFormat DXT4;
    static const CPixelFormat DXT5;
    static const CPixelFormat PVR2;
    static const CPixelFormat PVR4;
    static const CPixelFormat YV12;
    static const CPixelFormat NV12;

    // Sets the four channel pairs from bit masks; the bits per pixel, kind and variants are left to the caller.
    void SetMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask);

    // The format's name ("R8G8B8A8", "DXT3", "ATC_RGB" ...), or null for an unknown kind or variant. A channel
    // name lives in a per-thread buffer that the next call on the same thread overwrites.
    static const char* GetName(const CPixelFormat& format);
    // GetName for log lines: "?" for a format without a name.
    static const char* GetLogName(const CPixelFormat& format)
    {
        const char* pName = GetName(format);
        return pName ? pName : "?";
    }

    // Mask of a channel of this many bits at this position (0 for an absent channel).
    static constexpr uint32_t ChannelMask(int32_t bits, int32_t shift)
    {
        if (bits <= 0 || shift < 0 || shift >= 32)
            return 0;
        const uint64_t ones = bits >= 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1);
        return static_cast<uint32_t>((ones << shift) & 0xFFFFFFFFull);
    }
    uint32_t RedMask() const { return ChannelMask(m_RedBits, m_RedShift); }
    uint32_t GreenMask() const { return ChannelMask(m_GreenBits, m_GreenShift); }
    uint32_t BlueMask() const { return ChannelMask(m_BlueBits, m_BlueShift); }
    uint32_t AlphaMask() const { return ChannelMask(m_AlphaBits, m_AlphaShift); }

    // Bytes of one pixel of a plain format as stored in memory: 1, 2, 3 or 4.
    int32_t BytesPerPixel() const { return (m_BitsPerPixel + 7) / 8; }

    bool operator==(const CPixelFormat& other) const = default;
};

namespace Detail {
constexpr CPixelFormat MakePlain(int32_t rb, int32_t rs, int32_t gb, int32_t gs, int32_t bb, int32_t bs, int32_t ab,
                                 int32_t as, int32_t bpp)
{
    CPixelFormat f;
    f.m_RedBits = rb;
    f.m_RedShift = rs;
    f.m_GreenBits = gb;
    f.m_GreenShift = gs;
    f.m_BlueBits = bb;
    f.m_BlueShift = bs;
    f.m_AlphaBits = ab;
    f.m_AlphaShift = as;
    f.m_BitsPerPixel = bpp;
    return f;
}
constexpr CPixelFormat MakeCoded(int32_t kind, int32_t bpp, int32_t variant)
{
    CPixelFormat f;
    f.m_Kind = kind;
    f.m_BitsPerPixel = bpp;
    switch (kind) {
    case CPixelFormat::KIND_DXT: f.m_DxtType = variant; break;
    case CPixelFormat::KIND_PVRTC: f.m_PvrtcType = variant; break;
    case CPixelFormat::KIND_ATC: f.m_AtcType = variant; break;
    case CPixelFormat::KIND_YUV: f.m_YuvType = variant; break;
    default: break;
    }
    return f;
}
}  // namespace Detail

// Constant-initialised, so they hold their values before any static initialiser of another file reads them.
inline constexpr CPixelFormat CPixelFormat::R8G8B8A8 = Detail::MakePlain(8, 0, 8, 8, 8, 16, 8, 24, 32);
inline constexpr CPixelFormat CPixelFormat::B8G8R8A8 = Detail::MakePlain(8, 16, 8, 8, 8, 0, 8, 24, 32);
inline constexpr CPixelFormat CPixelFormat::A8B8G8R8 = Detail::MakePlain(8, 24, 8, 16, 8, 8, 8, 0, 32);
inline constexpr CPixelFormat CPixelFormat::G8B8A8R8 = Detail::MakePlain(8, 24, 8, 0, 8, 8, 8, 16, 32);
inline constexpr CPixelFormat CPixelFormat::R8G8B8 = Detail::MakePlain(8, 0, 8, 8, 8, 16, 0, 0, 24);
inline constexpr CPixelFormat CPixelFormat::B8G8R8 = Detail::MakePlain(8, 16, 8, 8, 8, 0, 0, 0, 24);
inline constexpr CPixelFormat CPixelFormat::R5G6B5 = Detail::MakePlain(5, 0, 6, 5, 5, 11, 0, 0, 16);
inline constexpr CPixelFormat CPixelFormat::B5G6R5 = Detail::MakePlain(5, 11, 6, 5, 5, 0, 0, 0, 16);
inline constexpr CPixelFormat CPixelFormat::R5G5B5A1 = Detail::MakePlain(5, 0, 5, 5, 5, 10, 1, 15, 16);
inline constexpr CPixelFormat CPixelFormat::A1B5G5R5 = Detail::MakePlain(5, 11, 5, 6, 5, 1, 1, 0, 16);
inline constexpr CPixelFormat CPixelFormat::R4G4B4A4 = Detail::MakePlain(4, 0, 4, 4, 4, 8, 4, 12, 16);
inline constexpr CPixelFormat CPixelFormat::A4B4G4R4 = Detail::MakePlain(4, 12, 4, 8, 4, 4, 4, 0, 16);
inline constexpr CPixelFormat CPixelFormat::A8 = Detail::MakePlain(0, 0, 0, 0, 0, 0, 8, 0, 8);
inline constexpr CPixelFormat CPixelFormat::DXT1 = Detail::MakeCoded(CPixelFormat::KIND_DXT, 4, 0);
inline constexpr CPixelFormat CPixelFormat::DXT2 = Detail::MakeCoded(CPixelFormat::KIND_DXT, 8, 1);
inline constexpr CPixelFormat CPixelFormat::DXT3 = Detail::MakeCoded(CPixelFormat::KIND_DXT, 8, 2);
inline constexpr CPixelFormat CPixelFormat::DXT4 = Detail::MakeCoded(CPixelFormat::KIND_DXT, 8, 3);
inline constexpr CPixelFormat CPixelFormat::DXT5 = Detail::MakeCoded(CPixelFormat::KIND_DXT, 8, 4);
inline constexpr CPixelFormat CPixelFormat::PVR2 = Detail::MakeCoded(CPixelFormat::KIND_PVRTC, 2, 0);
inline constexpr CPixelFormat CPixelFormat::PVR4 = Detail::MakeCoded(CPixelFormat::KIND_PVRTC, 4, 1);
inline constexpr CPixelFormat CPixelFormat::YV12 = Detail::MakeCoded(CPixelFormat::KIND_YUV, 12, 0);
inline constexpr CPixelFormat CPixelFormat::NV12 = Detail::MakeCoded(CPixelFormat::KIND_YUV, 12, 1);

}  // namespace Engine::Graphics
