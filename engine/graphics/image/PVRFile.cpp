/*
 * Reads and writes PVR texture files that hold PVRTC data at two or four bits per pixel. Reading
 * takes the header, settles the format and size from it, and then either reports where the data
 * starts or loads it, to be kept compressed or decoded. Writing has the platform's texture kit
 * compress the pixels first, because the header must state the size of the result, and then writes
 * the header and the data.
 */
#include "engine/graphics/image/PVRFile.h"
#include "engine/core/ByteOrder.h"

#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/CompressedDecoders.h"
#include "engine/platform/PvrTextureKit.h"

#include <limits>
#include <new>
#include <utility>

namespace Engine::Graphics {

namespace {

}  // namespace

bool CPVRHeader::Read(CImageStream& stream)
{
    uint8_t bytes[kFileBytes];
    if (!stream.ReadAll(bytes, sizeof bytes))
        return false;
    // The order is the order in the file and must match the list in Write. The thirteen fields
    // take 52 bytes; index 2, the width, comes from bytes 8 to 11.
    uint32_t* const fields[13] = {&m_HeaderSize, &m_Height,   &m_Width,     &m_MipMapCount, &m_PixelFormatFlags,
                                  &m_DataSize,   &m_BitsPerPixel, &m_RedMask, &m_GreenMask, &m_BlueMask,
                                  &m_AlphaMask,  &m_Tag,      &m_SurfaceCount};
    for (size_t i = 0; i < 13; ++i)
        *fields[i] = GetLE32(bytes + 4 * i);
    return true;
}

bool CPVRHeader::Write(CImageStream& stream) const
{
    const uint32_t fields[13] = {m_HeaderSize, m_Height,    m_Width,   m_MipMapCount, m_PixelFormatFlags,
                                 m_DataSize,   m_BitsPerPixel, m_RedMask, m_GreenMask, m_BlueMask,
                                 m_AlphaMask,  m_Tag,       m_SurfaceCount};
    uint8_t bytes[kFileBytes];
    // Stored byte by byte as little-endian, so the file does not depend on the machine's byte
    // order or the struct's layout.
    for (size_t i = 0; i < 13; ++i)
        PutLE32(bytes + 4 * i, fields[i]);
    return stream.WriteAll(bytes, sizeof bytes);
}

bool CBitmapIO::ReadPVR(CImageBuffer& image, CImageStream& stream, bool decode, int32_t* pDataPosition)
{
    CPVRHeader header;
    if (!header.Read(stream))
        return false;
    // Each bit depth has two type values in the header; both lead to the same format, and any
    // other type is refused.
    bool twoBit = false;
    switch (header.PixelType()) {
    case CPVRHeader::PIXEL_PVRTC2:
    case CPVRHeader::PIXEL_PVRTC2_GL: twoBit = true; break;
    case CPVRHeader::PIXEL_PVRTC4:
    case CPVRHeader::PIXEL_PVRTC4_GL: twoBit = false; break;
    default: return false;
    }
    const int64_t width = header.m_Width, height = header.m_Height;
    if (!IsSizeAllowed(width, height))
        return false;
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    const CPixelFormat& format = twoBit ? CPixelFormat::PVR2 : CPixelFormat::PVR4;

    // The caller wants only the place of the data: the stream stands just after the header, and
    // the image gets its size and format but no pixels. Without pDataPosition the data is loaded
    // as usual.
    if (!decode && pDataPosition != nullptr) {
        const int64_t position = stream.Tell();
        if (position < 0 || position > std::numeric_limits<int32_t>::max())
            return false;
        *pDataPosition = static_cast<int32_t>(position);
        CommitImage(image, w, h, nullptr, format);
        return true;
    }
    // Data short of a whole first level is refused: kept, it would later be decoded or uploaded past its end, and
    // it must not make the decoded image's allocation.
    const uint64_t size = header.m_DataSize;
    // At four bits, a 64 by 64 level needs 64 * 64 * 4 / 8 = 2048 bytes. More is accepted and read
    // along, as long as the stream holds it.
    if (size < PixelDataSize(format, width, height) || size > stream.BytesLeft())
        return false;
    CPixelBlock data(size);
    if (data.Get() == nullptr || !stream.ReadAll(data.Get(), static_cast<size_t>(size)))
        return false;
    // The decoder is passed as a callback that uses size and twoBit from this frame.
    return KeepOrDecode(image, w, h, format, data, decode, [&](CImageBuffer& target, const uint8_t* pData) {
        return DecodePVRTC(target, pData, static_cast<size_t>(size), twoBit);
    });
}

// Takes only square images. Returns false before anything reaches the stream if the image is
// refused or the compression fails.
bool CBitmapIO::WritePVR(const CImageBuffer& image, CImageStream& stream, bool bFourBitsPerPixel)
{
    if (!IsWritable(image, -1) || image.m_Width != image.m_Height)
        return false;
    const uint64_t pixelCount = static_cast<uint64_t>(image.m_Width) * static_cast<uint64_t>(image.m_Height);
    // One pixel with alpha below 255 is enough, so the scan stops there; a fully opaque image is
    // scanned to its end.
    bool hasAlpha = false;
    for (uint64_t i = 0; i < pixelCount && !hasAlpha; ++i)
        hasAlpha = image.m_pPixels[4 * i + 3] < 255;

    try {
        Platform::CPvrTextureHeader kitHeader;
        kitHeader.m_PixelType = Platform::kPvrPixelRGBA8888;
        kitHeader.m_Height = static_cast<uint32_t>(image.m_Height);
        kitHeader.m_Width = static_cast<uint32_t>(image.m_Width);
        Platform::CPvrTexture texture(kitHeader, image.m_pPixels);
        // The alpha scan picks between the RGB and RGBA encodings, so opaque images are compressed
        // without an alpha channel.
        uint64_t pixelType;
        if (bFourBitsPerPixel)
            pixelType = hasAlpha ? Platform::PVR_PIXEL_PVRTC_4BPP_RGBA : Platform::PVR_PIXEL_PVRTC_4BPP_RGB;
        else
            pixelType = hasAlpha ? Platform::PVR_PIXEL_PVRTC_2BPP_RGBA : Platform::PVR_PIXEL_PVRTC_2BPP_RGB;
        if (!texture.Transcode(pixelType, Platform::PVR_CHANNEL_UNSIGNED_BYTE_NORM,
                               Platform::PVR_COLOUR_SPACE_LINEAR, 3, false))
            return false;
        const uint64_t size = texture.GetDataSize();
        const uint8_t* pData = texture.GetData(0, 0, 0);
        // The header stores the size in 32 bits, so a larger result cannot be described.
        if (pData == nullptr || size == 0 || size > UINT32_MAX)
            return false;

        // Fields not set below keep the values the header is constructed with.
        CPVRHeader header;
        header.m_Height = static_cast<uint32_t>(image.m_Height);
        header.m_Width = static_cast<uint32_t>(image.m_Width);
        header.m_MipMapCount = 0;
        // The type records only the bit depth; it is the same with and without alpha.
        header.m_PixelFormatFlags = CPVRHeader::FLAG_TWIDDLED |
                                    (bFourBitsPerPixel ? CPVRHeader::PIXEL_PVRTC4 : CPVRHeader::PIXEL_PVRTC2);
        header.m_DataSize = static_cast<uint32_t>(size);
        header.m_BitsPerPixel = bFourBitsPerPixel ? 4 : 2;
        // Like every texture writer but the FIMG one, this leaves stream write errors unchecked.
        header.Write(stream);
        stream.Write(pData, static_cast<size_t>(size));
        return true;
    } catch (const std::bad_alloc&) {
        // The kit copies the pixels; without the memory there is nothing to write.
        return false;
    }
}

// Runs WritePVR on a stream supplied by EncodeBuffer, so the buffer holds the same bytes as a file
// would.
uint8_t* CBitmapIO::EncodePVR(const CImageBuffer& image, bool bFourBitsPerPixel, size_t& size)
{
    return EncodeBuffer([&](CImageStream& s) { return WritePVR(image, s, bFourBitsPerPixel); }, size);
}

}  // namespace Engine::Graphics
