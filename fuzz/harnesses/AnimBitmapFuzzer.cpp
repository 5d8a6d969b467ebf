// The decoder of one sprite-file image on its own, without the file around it. The input is the image block's
// length (four bytes, little-endian, cut to what follows), the image block, then the alpha block (the rest).
// The image is decoded in place and copied, as the sprite loader does for files in memory and on disk.

#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/image/CompressedDecoders.h"
#include "engine/graphics/sprites/AnimBitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int32_t kHeaderSize = 4;

void CheckImage(const AnimSDK::CAnimBitmap& image, const uint8_t* data, size_t size)
{
    if (image.m_pPixels == nullptr)
        return;
    const uint64_t bytes = Engine::Graphics::PixelDataSize(image.m_Format, image.m_Width, image.m_Height);
    if (bytes == 0)
        __builtin_trap();
    // Pixels left in place must lie inside the image block itself.
    if (image.m_bPixelsNotOwned &&
        (image.m_pPixels < data + image.m_ImageOffset ||
         static_cast<uint64_t>(image.m_pPixels - data) + bytes >
             static_cast<uint64_t>(image.m_ImageOffset) + static_cast<uint64_t>(image.m_ImagePackSize) ||
         static_cast<uint64_t>(image.m_pPixels - data) + bytes > size))
        __builtin_trap();
    volatile uint8_t sink = 0;
    sink = sink ^ image.m_pPixels[0] ^ image.m_pPixels[bytes - 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize || size > (1u << 24))
        return 0;
    const int32_t rest = static_cast<int32_t>(size) - kHeaderSize;
    const uint32_t stated = uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                            uint32_t{data[3]} << 24;
    const int32_t imageSize = static_cast<int32_t>(std::min<uint32_t>(stated, static_cast<uint32_t>(rest)));
    CMemFile stream(data, static_cast<int>(size));
    for (const uint8_t* pBase : {data, static_cast<const uint8_t*>(nullptr)}) {
        AnimSDK::CAnimBitmap image;
        image.m_ImageOffset = kHeaderSize;
        image.m_ImagePackSize = imageSize;
        image.m_AlphaOffset = kHeaderSize + imageSize;
        image.m_AlphaPackSize = rest - imageSize;
        try {
            image.LoadImageFromSprFile(stream, pBase);
        } catch (const Engine::CException&) {
            continue;
        }
        CheckImage(image, data, size);
    }
    return 0;
}
