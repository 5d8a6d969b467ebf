/*
 * Turns ATC and ETC block data into R8G8B8A8 pixels through the platform's texture kit, and works
 * out how many bytes an image occupies in a given pixel format. The size calculation is the shared
 * base: the decoders use it to tell the kit how much source data to expect, and the container
 * readers use it to know how much to read. Both decoders go through one helper that writes
 * straight into pixel memory the caller has already attached to the image.
 */
#include "engine/graphics/image/CompressedDecoders.h"

#include "engine/graphics/image/BitmapIO.h"
#include "engine/platform/TextureKit.h"

#include <algorithm>
#include <utility>

namespace Engine::Graphics {

namespace {

// Rounds each side up to whole 4 x 4 blocks, since a partly covered block is still stored whole: 5
// x 9 pixels take 2 x 3 = 6 blocks.
uint64_t Blocks(int64_t width, int64_t height)
{
    return static_cast<uint64_t>((width + 3) / 4) * static_cast<uint64_t>((height + 3) / 4);
}

// Decodes kit data of one format into the image's R8G8B8A8 pixels. The kit delivers blue first, so bytes 0 and 2
// of every pixel are exchanged afterwards.
bool DecodeWithKit(CImageBuffer& image, const uint8_t* pData, uint32_t kitFormat, const CPixelFormat& format)
{
    if (pData == nullptr || image.m_pPixels == nullptr || !CBitmapIO::IsSizeAllowed(image.m_Width, image.m_Height))
        return false;
    const uint64_t dataSize = PixelDataSize(format, image.m_Width, image.m_Height);
    const uint64_t pixelBytes = static_cast<uint64_t>(image.m_Width) * static_cast<uint64_t>(image.m_Height) * 4;
    // The kit's descriptors take 32-bit sizes, so larger counts are refused instead of being cut.
    // Block data can pass that limit before the pixels do: an image one pixel wide stores 16
    // pixels per block and uses 4.
    if (dataSize == 0 || dataSize > UINT32_MAX || pixelBytes > UINT32_MAX)
        return false;

    Platform::CTextureKitTexture source;
    source.m_Width = static_cast<uint32_t>(image.m_Width);
    source.m_Height = static_cast<uint32_t>(image.m_Height);
    source.m_Format = kitFormat;
    source.m_DataSize = static_cast<uint32_t>(dataSize);
    // The kit only reads its source.
    source.m_pData = const_cast<uint8_t*>(pData);

    Platform::CTextureKitTexture destination;
    destination.m_Width = source.m_Width;
    destination.m_Height = source.m_Height;
    destination.m_Format = Platform::TEXTURE_KIT_BGRA8;
    destination.m_DataSize = static_cast<uint32_t>(pixelBytes);
    // The kit writes directly into the image's memory, which must therefore hold width * height *
    // 4 bytes.
    destination.m_pData = image.m_pPixels;

    if (Platform::TextureKitConvert(source, destination, nullptr) != Platform::TEXTURE_KIT_OK)
        return false;
    for (uint64_t i = 0; i < pixelBytes; i += 4)
        std::swap(image.m_pPixels[i], image.m_pPixels[i + 2]);
    return true;
}

}  // namespace

CPixelFormat AtcPixelFormat(int32_t variant)
{
    return Detail::MakeCoded(CPixelFormat::KIND_ATC, variant == 0 ? 4 : 8, variant);
}

CPixelFormat EtcPixelFormat()
{
    return Detail::MakeCoded(CPixelFormat::KIND_ETC, 4, 0);
}

void CommitImage(CImageBuffer& image, int32_t width, int32_t height, uint8_t* pPixels, const CPixelFormat& format)
{
    image.Adopt(pPixels, width, height, format);
}

uint64_t PixelDataSize(const CPixelFormat& format, int64_t width, int64_t height)
{
    if (width < 1 || height < 1)
        return 0;
    switch (format.m_Kind) {
    case CPixelFormat::KIND_PLAIN:
        if (format.m_BitsPerPixel < 1 || format.m_BitsPerPixel > 32)
            return 0;
        return static_cast<uint64_t>(height) * static_cast<uint64_t>(format.BytesPerPixel()) *
               static_cast<uint64_t>(width);
    case CPixelFormat::KIND_DXT:
        if (format.m_DxtType < 0 || format.m_DxtType > 4)
            return 0;
        return Blocks(width, height) * (format.m_DxtType == 0 ? 8 : 16);
    case CPixelFormat::KIND_ATC:
        if (format.m_AtcType < 0 || format.m_AtcType > 2)
            return 0;
        return Blocks(width, height) * (format.m_AtcType == 0 ? 8 : 16);
    case CPixelFormat::KIND_ETC:
        return Blocks(width, height) * 8;
    case CPixelFormat::KIND_PVRTC: {
        if (format.m_PvrtcType < 0 || format.m_PvrtcType > 1)
            return 0;
        // Sides are powers of two in valid data; rounding up keeps any other size's bits inside the blocks too.
        const int64_t blockWidth = format.m_PvrtcType == 0 ? 8 : 4;
        // The minimum of two blocks per side matters for small images: 4 x 4 pixels at four bits
        // per pixel still take 2 x 2 x 8 = 32 bytes, as many as 16 x 8 at two bits.
        return static_cast<uint64_t>(std::max<int64_t>((width + blockWidth - 1) / blockWidth, 2)) *
               static_cast<uint64_t>(std::max<int64_t>((height + 3) / 4, 2)) * 8;
    }
    default:
        return 0;
    }
}

bool CBitmapIO::DecodeATC(CImageBuffer& image, const uint8_t* pData, int32_t variant)
{
    if (variant < 0 || variant > 2)
        return false;
    // Adding the variant relies on the kit's three ATC codes being consecutive and in variant
    // order.
    return DecodeWithKit(image, pData, Platform::TEXTURE_KIT_ATC_RGB + static_cast<uint32_t>(variant),
                         AtcPixelFormat(variant));
}

bool CBitmapIO::DecodeETC(CImageBuffer& image, const uint8_t* pData)
{
    return DecodeWithKit(image, pData, Platform::TEXTURE_KIT_ETC_RGB, EtcPixelFormat());
}

}  // namespace Engine::Graphics
