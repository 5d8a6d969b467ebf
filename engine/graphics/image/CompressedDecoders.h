#pragma once
// What the texture container readers share: the size of an image's pixel data in any pixel format (what they read
// and keep, and what a caller that reads deferred data later must read), the formats without constants, and the
// handling of pixel memory while a read may still fail.

#include "engine/graphics/PixelFormat.h"
#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/image/ImageBuffer.h"

#include <cstdint>
#include <utility>

namespace Engine::Graphics {

// Bytes of width x height pixels: whole 4 x 4 blocks for DXT (8 bytes for DXT1, else 16), ATC (8 for RGB, else 16)
// and ETC (8); whole blocks of 8 bytes, at least 2 x 2 of them, for PVRTC (4 x 4 pixels, or 8 x 4 at two bits per
// pixel); height rows of width whole bytes-per-pixel for plain formats. Never less than width * height * bits per
// pixel / 8. 0 for a side below 1, a YUV or unknown kind, or an unknown variant.
uint64_t PixelDataSize(const CPixelFormat& format, int64_t width, int64_t height);

// The ATC formats for variants 0..2 (RGB at 4 bits per pixel, explicit and interpolated alpha at 8) and the ETC
// format (4 bits per pixel), which have no predefined constants.
CPixelFormat AtcPixelFormat(int32_t variant);
CPixelFormat EtcPixelFormat();

// Pixel memory that is freed on every early return unless handed over.
class CPixelBlock {
public:
    explicit CPixelBlock(uint64_t bytes) : m_pPixels(AllocatePixels(bytes)) {}
    ~CPixelBlock() { FreePixels(m_pPixels); }
    CPixelBlock(const CPixelBlock&) = delete;
    CPixelBlock& operator=(const CPixelBlock&) = delete;

    uint8_t* Get() const { return m_pPixels; }
    uint8_t* Release() { return std::exchange(m_pPixels, nullptr); }

private:
    uint8_t* m_pPixels;
};

// Gives a successfully read image its size, pixels (null when the data was deferred) and format, releasing what
// it held; until then a failing reader leaves the image as it was.
void CommitImage(CImageBuffer& image, int32_t width, int32_t height, uint8_t* pPixels, const CPixelFormat& format);

// Commits compressed data that was read whole: kept in its format, or (decode) decoded by decoder(target, data)
// into fresh R8G8B8A8 pixels. False, the image unchanged, when the pixels cannot be had or the decoder refuses.
template <typename Decoder>
bool KeepOrDecode(CImageBuffer& image, int32_t width, int32_t height, const CPixelFormat& format, CPixelBlock& data,
                  bool decode, Decoder decoder)
{
    if (!decode) {
        CommitImage(image, width, height, data.Release(), format);
        return true;
    }
    CPixelBlock pixels(static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4);
    if (pixels.Get() == nullptr)
        return false;
    CImageBuffer decoded;
    decoded.m_Width = width;
    decoded.m_Height = height;
    decoded.m_pPixels = pixels.Get();
    decoded.m_bPixelsNotOwned = true;
    if (!decoder(decoded, static_cast<const uint8_t*>(data.Get())))
        return false;
    CommitImage(image, width, height, pixels.Release(), CPixelFormat::R8G8B8A8);
    return true;
}

}  // namespace Engine::Graphics
