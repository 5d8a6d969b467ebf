// The decoder of one sprite-file image on its own, without the file around it. The input is the image block's
// length (four bytes, little-endian, cut to what follows), the image block, then the alpha block (the rest).
// The image is decoded in place and copied, as the sprite loader does for files in memory and on disk.
// JPEG blocks stating more than kMaxFuzzPixels are skipped: a cut JPEG decodes to its whole stated size, and at the
// engine's own cap (16384 x 16384) that takes longer than the hang limit under the sanitizers without being a hang;
// the decoder's paths are the same at any size, so smaller pictures lose no coverage.

#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/image/CompressedDecoders.h"
#include "engine/graphics/sprites/AnimBitmap.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int32_t kHeaderSize = 4;
constexpr uint64_t kMaxFuzzPixels = 4096 * 4096;

struct SProbeError {
    jpeg_error_mgr m_Manager;
    std::jmp_buf m_Jump;
};

// True when the bytes are a JPEG whose header states more than kMaxFuzzPixels pixels.
bool IsLargeJpeg(const uint8_t* pData, size_t size)
{
    if (size < 3 || pData[0] != 0xFF || pData[1] != 0xD8)
        return false;
    jpeg_decompress_struct info{};
    SProbeError error{};
    info.err = jpeg_std_error(&error.m_Manager);
    error.m_Manager.error_exit = [](j_common_ptr pInfo) {
        std::longjmp(reinterpret_cast<SProbeError*>(pInfo->err)->m_Jump, 1);
    };
    error.m_Manager.output_message = [](j_common_ptr) {};
    volatile bool bLarge = false;
    if (setjmp(error.m_Jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, const_cast<uint8_t*>(pData), static_cast<unsigned long>(size));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK)
            bLarge = uint64_t{info.image_width} * uint64_t{info.image_height} > kMaxFuzzPixels;
    }
    jpeg_destroy_decompress(&info);
    return bLarge;
}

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
    if (IsLargeJpeg(data + kHeaderSize, static_cast<size_t>(imageSize)) ||
        IsLargeJpeg(data + kHeaderSize + imageSize, static_cast<size_t>(rest - imageSize)))
        return 0;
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
