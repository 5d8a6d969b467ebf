// The sprite file reader: the whole file is loaded, then every image it names is decoded from the same bytes, once
// in place (pixels left in the file's memory where the format allows) and once copied.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/image/CompressedDecoders.h"
#include "engine/graphics/sprites/AnimBitmap.h"
#include "engine/graphics/sprites/SprFile.h"

#include <cstddef>
#include <cstdint>

namespace {

// A decoded image must own or point at every pixel byte it claims; pixels left in place lie inside the input.
void CheckImage(const AnimSDK::CAnimBitmap& image, const uint8_t* data, size_t size)
{
    if (image.m_pPixels == nullptr)
        return;
    const uint64_t bytes = Engine::Graphics::PixelDataSize(image.m_Format, image.m_Width, image.m_Height);
    if (bytes == 0)
        __builtin_trap();
    if (image.m_bPixelsNotOwned &&
        (image.m_pPixels < data || static_cast<uint64_t>(image.m_pPixels - data) + bytes > size))
        __builtin_trap();
    volatile uint8_t sink = 0;
    sink = sink ^ image.m_pPixels[0] ^ image.m_pPixels[bytes - 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    SprSDK::CSprFile file;
    try {
        CMemFile stream(data, static_cast<int>(size));
        CArchive archive(&stream, false);
        file.Load(archive);
    } catch (const Engine::CException&) {
        return 0;
    }
    CMemFile stream(data, static_cast<int>(size));
    for (AnimSDK::CAnimBitmap* pImage : file.m_Images) {
        for (const uint8_t* pBase : {data, static_cast<const uint8_t*>(nullptr)}) {
            try {
                pImage->LoadImageFromSprFile(stream, pBase);
            } catch (const Engine::CException&) {
                continue;
            }
            CheckImage(*pImage, data, size);
        }
    }
    return 0;
}
