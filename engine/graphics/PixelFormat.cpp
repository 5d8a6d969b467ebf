/*
 * Derives each channel's bit count and shift from a bit mask, and builds the printable name of a
 * format. Plain formats are named from their channels, read from the lowest bit upwards, so the
 * name follows from the stored layout; other kinds pick a fixed string by their variant.
 */
#include "engine/graphics/PixelFormat.h"

#include <bit>
#include <cstdio>

namespace Engine::Graphics {

namespace {

void MaskToChannel(uint32_t mask, int32_t& bits, int32_t& shift)
{
    // Zero has to be caught first: both zero counts would be 32, and the bit count would come out
    // as -32.
    if (mask == 0) {
        bits = 0;
        shift = 0;
        return;
    }
    shift = std::countr_zero(mask);
    // The width runs from the lowest to the highest set bit, so a mask has to be one unbroken run:
    // 0x07E0 has 5 zeros below and 21 above, giving 32 - 21 - 5 = 6 bits.
    bits = 32 - std::countl_zero(mask) - shift;
}

const char* CodedName(const CPixelFormat& format)
{
    switch (format.m_Kind) {
    case CPixelFormat::KIND_DXT: {
        static const char* const names[] = {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5"};
        // The variant is checked before it indexes the table; a value outside it gives null.
        return format.m_DxtType >= 0 && format.m_DxtType < 5 ? names[format.m_DxtType] : nullptr;
    }
    case CPixelFormat::KIND_PVRTC:
        return format.m_PvrtcType == 0 ? "PVR2" : format.m_PvrtcType == 1 ? "PVR4" : nullptr;
    case CPixelFormat::KIND_ATC: {
        static const char* const names[] = {"ATC_RGB", "ATC_RGBA_EXPLICIT", "ATC_RGBA_INTERPOLATED"};
        return format.m_AtcType >= 0 && format.m_AtcType < 3 ? names[format.m_AtcType] : nullptr;
    }
    case CPixelFormat::KIND_ETC:
        return "ETC";
    case CPixelFormat::KIND_YUV:
        return format.m_YuvType == 0 ? "YV12" : format.m_YuvType == 1 ? "NV12" : nullptr;
    default:
        return nullptr;
    }
}

}  // namespace

void CPixelFormat::SetMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask)
{
    MaskToChannel(redMask, m_RedBits, m_RedShift);
    MaskToChannel(greenMask, m_GreenBits, m_GreenShift);
    MaskToChannel(blueMask, m_BlueBits, m_BlueShift);
    MaskToChannel(alphaMask, m_AlphaBits, m_AlphaShift);
}

const char* CPixelFormat::GetName(const CPixelFormat& format)
{
    if (format.m_Kind != KIND_PLAIN)
        return CodedName(format);

    struct SChannel {
        char letter;
        int32_t bits;
        int32_t shift;
    };
    // For B8G8R8A8 the shifts are 16, 8, 0 and 24, which sort to B, G, R, A.
    SChannel channels[4] = {{'R', format.m_RedBits, format.m_RedShift},
                            {'G', format.m_GreenBits, format.m_GreenShift},
                            {'B', format.m_BlueBits, format.m_BlueShift},
                            {'A', format.m_AlphaBits, format.m_AlphaShift}};
    // Swapping only on a strictly greater shift keeps channels of equal shift in the order R, G, B, A.
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i + 1 < 4 - pass; ++i)
            if (channels[i].shift > channels[i + 1].shift) {
                const SChannel t = channels[i];
                channels[i] = channels[i + 1];
                channels[i + 1] = t;
            }

    // Room for four channels of the longest 32-bit count, so a format read from a file can never overrun it. Per
    // thread, so the compression workers may name formats at the same time.
    thread_local char buffer[64];
    size_t used = 0;
    buffer[0] = '\0';
    for (const SChannel& c : channels) {
        if (c.bits == 0)
            continue;
        const int n = std::snprintf(buffer + used, sizeof(buffer) - used, "%c%d", c.letter, static_cast<int>(c.bits));
        // snprintf reports the length it wanted, not what fitted, so the total can pass the
        // buffer's end; the check below stops before the remaining size would wrap.
        if (n > 0)
            used += static_cast<size_t>(n);
        if (used >= sizeof(buffer))
            break;
    }
    return buffer;
}

}  // namespace Engine::Graphics
