/*
 * Reads and writes FIMG images: a header of 68 bytes followed directly by the raw pixels. Reading
 * parses the header, checks it, checks the size, and only then either reports where the pixels
 * start or loads them. Writing tests the image against the same format and size rules before the
 * first byte goes out, then fills a header from it. IsStorableFormat is the shared rule that keeps
 * the two sides in step.
 */
#include "engine/graphics/image/FIMGFile.h"
#include "engine/core/ByteOrder.h"

#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/CompressedDecoders.h"

#include <limits>

namespace Engine::Graphics {

namespace {

// Works in 64 bits because the reader passes raw file words: a shift of 0xFFFFFFFF plus 8 bits
// would wrap to 7 in 32 bits and pass. The tests for negative values matter to the writer, whose
// fields are signed. Eight bits at shift 16 fit a 24-bit pixel; at shift 17 they end at 25 and are
// refused.
bool IsStorableFormat(int64_t bitsPerPixel, const int64_t bits[4], const int64_t shifts[4])
{
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return false;
    for (int c = 0; c < 4; ++c) {
        if (bits[c] < 0 || bits[c] > 8 || shifts[c] < 0 || bits[c] + shifts[c] > bitsPerPixel)
            return false;
    }
    return true;
}

}  // namespace

bool CFIMGHeader::Read(CImageStream& stream)
{
    // The header is taken in one piece before any member is set, so a short read leaves the
    // members unchanged.
    uint8_t bytes[kWordCount * 4];
    if (!stream.ReadAll(bytes, sizeof bytes))
        return false;
    uint32_t words[kWordCount];
    for (size_t i = 0; i < kWordCount; ++i)
        words[i] = GetLE32(bytes + 4 * i);
    m_Magic = words[0];
    m_Version = words[1];
    m_Count = words[2];
    m_Version2 = words[3];
    m_BitsPerPixel = words[4];
    // The four widths come first, then the four shifts: red is words 5 and 9, alpha words 8 and
    // 12.
    for (int c = 0; c < 4; ++c) {
        m_Bits[c] = words[5 + c];
        m_Shifts[c] = words[9 + c];
    }
    m_Reserved = words[13];
    m_ReservedFlag = words[14];
    m_Width = words[15];
    m_Height = words[16];
    return true;
}

bool CFIMGHeader::Write(CImageStream& stream) const
{
    // The order must match the indices in Read.
    const uint32_t words[kWordCount] = {m_Magic,     m_Version,   m_Count,     m_Version2,  m_BitsPerPixel, m_Bits[0],
                                        m_Bits[1],   m_Bits[2],   m_Bits[3],   m_Shifts[0], m_Shifts[1],    m_Shifts[2],
                                        m_Shifts[3], m_Reserved,  m_ReservedFlag, m_Width,  m_Height};
    // Splitting by shifts gives little-endian bytes whatever the byte order of the host.
    for (uint32_t word : words) {
        const uint8_t bytes[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                                  static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
        if (!stream.WriteAll(bytes, sizeof bytes))
            return false;
    }
    return true;
}

bool CFIMGHeader::IsAccepted() const
{
    // Versions are upper limits, so lower ones pass too. The two reserved words are not looked at.
    if (m_Magic != kMagic || m_Version > kVersion || m_Count != 1 || m_Version2 > kVersion)
        return false;
    const int64_t bits[4] = {m_Bits[0], m_Bits[1], m_Bits[2], m_Bits[3]};
    const int64_t shifts[4] = {m_Shifts[0], m_Shifts[1], m_Shifts[2], m_Shifts[3]};
    return IsStorableFormat(m_BitsPerPixel, bits, shifts);
}

// Call it only after IsAccepted, which bounds the widths and shifts so that the casts keep their
// values. The arguments alternate width and shift, unlike the file, which groups them.
CPixelFormat CFIMGHeader::GetFormat() const
{
    return Detail::MakePlain(static_cast<int32_t>(m_Bits[0]), static_cast<int32_t>(m_Shifts[0]),
                             static_cast<int32_t>(m_Bits[1]), static_cast<int32_t>(m_Shifts[1]),
                             static_cast<int32_t>(m_Bits[2]), static_cast<int32_t>(m_Shifts[2]),
                             static_cast<int32_t>(m_Bits[3]), static_cast<int32_t>(m_Shifts[3]),
                             static_cast<int32_t>(m_BitsPerPixel));
}

// Leaves magic, versions, count and reserved words at their defaults. Negative values would turn
// into huge words, so WriteFIMG checks the image first.
void CFIMGHeader::SetImage(int32_t width, int32_t height, const CPixelFormat& format)
{
    m_BitsPerPixel = static_cast<uint32_t>(format.m_BitsPerPixel);
    const int32_t bits[4] = {format.m_RedBits, format.m_GreenBits, format.m_BlueBits, format.m_AlphaBits};
    const int32_t shifts[4] = {format.m_RedShift, format.m_GreenShift, format.m_BlueShift, format.m_AlphaShift};
    for (int c = 0; c < 4; ++c) {
        m_Bits[c] = static_cast<uint32_t>(bits[c]);
        m_Shifts[c] = static_cast<uint32_t>(shifts[c]);
    }
    m_Width = static_cast<uint32_t>(width);
    m_Height = static_cast<uint32_t>(height);
}

bool CBitmapIO::ReadFIMG(CImageBuffer& image, CImageStream& stream, bool loadPixels, int32_t* pDataPosition)
{
    CFIMGHeader header;
    if (!header.Read(stream) || !header.IsAccepted())
        return false;
    // Held in 64 bits so that a stored side above the int32_t range reaches the size check as a
    // large number, not a negative one. The narrowing below comes after that check.
    const int64_t width = header.m_Width, height = header.m_Height;
    if (!IsSizeAllowed(width, height))
        return false;
    const CPixelFormat format = header.GetFormat();
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    // The image gets its size and format but no pixels, and the stream stays just behind the
    // header. Without a place for the position, the pixels are loaded even if loadPixels is false.
    if (!loadPixels && pDataPosition != nullptr) {
        const int64_t position = stream.Tell();
        if (position < 0 || position > std::numeric_limits<int32_t>::max())
            return false;
        *pDataPosition = static_cast<int32_t>(position);
        CommitImage(image, w, h, nullptr, format);
        return true;
    }
    const uint64_t size = PixelDataSize(format, width, height);
    // Comparing with the bytes left before allocating keeps a short file with a huge stated size
    // from costing memory.
    if (size == 0 || size > stream.BytesLeft())
        return false;
    CPixelBlock pixels(size);
    if (pixels.Get() == nullptr || !stream.ReadAll(pixels.Get(), static_cast<size_t>(size)))
        return false;
    // The image is first touched here, once every pixel has arrived, so a failed load leaves it as
    // it was.
    CommitImage(image, w, h, pixels.Release(), format);
    return true;
}

bool CBitmapIO::WriteFIMG(const CImageBuffer& image, CImageStream& stream)
{
    const CPixelFormat& format = image.m_Format;
    const int64_t bits[4] = {format.m_RedBits, format.m_GreenBits, format.m_BlueBits, format.m_AlphaBits};
    const int64_t shifts[4] = {format.m_RedShift, format.m_GreenShift, format.m_BlueShift, format.m_AlphaShift};
    // Nothing is written that the reader would refuse.
    if (format.m_Kind != CPixelFormat::KIND_PLAIN || !IsStorableFormat(format.m_BitsPerPixel, bits, shifts) ||
        image.m_pPixels == nullptr || !IsSizeAllowed(image.m_Width, image.m_Height))
        return false;
    CFIMGHeader header;
    header.SetImage(image.m_Width, image.m_Height, format);
    // If this or the pixel write below fails, the bytes already written stay in the stream.
    if (!header.Write(stream))
        return false;
    const uint64_t size = PixelDataSize(format, image.m_Width, image.m_Height);
    return stream.WriteAll(image.m_pPixels, static_cast<size_t>(size));
}

// Goes through WriteFIMG, so the buffer follows the same checks and layout as a written stream.
uint8_t* CBitmapIO::EncodeFIMG(const CImageBuffer& image, size_t& size)
{
    return EncodeBuffer([&](CImageStream& s) { return WriteFIMG(image, s); }, size);
}

}  // namespace Engine::Graphics
