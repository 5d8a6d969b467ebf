/*
 * Reads and writes TGA images, turning each accepted pixel layout into R8G8B8A8 and back into
 * 32-bit files. IsTGA parses the 18-byte header and leaves the stream just behind it, which is
 * where ReadTGA expects to start. From there the order follows the file: image id, colour map,
 * then pixels, which CTgaPixelReader hands out one at a time whether they are raw or packed. The
 * descriptor bits decide where each pixel lands, so the result has its top row first. WriteTGA
 * goes the other way with an uncompressed bottom-up file.
 */
#include "engine/graphics/image/BitmapIO.h"
#include "engine/core/ByteOrder.h"

#include "engine/graphics/PixelMemory.h"

#include <cstring>

namespace Engine::Graphics {

namespace {

constexpr size_t kTgaHeaderSize = 18;
constexpr uint8_t kTgaRleBit = 0x08;
constexpr uint8_t kTgaGreyType = 3;
constexpr uint8_t kTgaRightToLeft = 0x10;
constexpr uint8_t kTgaTopToBottom = 0x20;
constexpr int kPaletteSize = 256;

// 16-bit pixels and palette entries: 5 bits each of red, green and blue; bit 15 is not used.
void Store16(uint8_t* pOut, uint16_t t, uint8_t alpha)
{
    // Multiplying by 8 moves 5 bits to the top of the byte, so full intensity 31 becomes 248, not
    // 255. For t = 0x7C00 the result is 248, 0, 0.
    pOut[0] = static_cast<uint8_t>(((t >> 10) & 0x1F) * 8);
    pOut[1] = static_cast<uint8_t>(((t >> 5) & 0x1F) * 8);
    pOut[2] = static_cast<uint8_t>((t & 0x1F) * 8);
    pOut[3] = alpha;
}

// Pixels of one TGA file, raw or in run-length packets that may span rows. All state is the call's own.
class CTgaPixelReader {
public:
    // bytesPerPixel must be 1 to 4, because m_Repeated and the caller's pixel buffer hold four
    // bytes. The stream is kept by reference and has to outlive the reader.
    CTgaPixelReader(CImageStream& stream, size_t bytesPerPixel, bool rle)
        : m_Stream(stream), m_BytesPerPixel(bytesPerPixel), m_bRle(rle)
    {
    }

    // The next pixel's bytes, in file order; false on a short read.
    bool Next(uint8_t* pPixel)
    {
        if (!m_bRle)
            return m_Stream.ReadAll(pPixel, m_BytesPerPixel);
        // A new packet header is read only when the last packet is used up. The count lives in
        // members, not in the row loop, which is what lets a packet run on into the next row.
        if (m_Left == 0) {
            uint8_t h = 0;
            if (!m_Stream.ReadAll(&h, 1))
                return false;
            m_bRun = h >= 128;
            // Both packet kinds cover 1 to 128 pixels: header 130 is a run of 3 (130 - 127),
            // header 2 is 3 literal pixels (2 + 1).
            m_Left = m_bRun ? h - 127 : h + 1;
            if (m_bRun && !m_Stream.ReadAll(m_Repeated, m_BytesPerPixel))
                return false;
        }
        --m_Left;
        if (m_bRun) {
            std::memcpy(pPixel, m_Repeated, m_BytesPerPixel);
            return true;
        }
        return m_Stream.ReadAll(pPixel, m_BytesPerPixel);
    }

private:
    CImageStream& m_Stream;
    size_t m_BytesPerPixel;
    bool m_bRle;
    int m_Left = 0;
    bool m_bRun = false;
    uint8_t m_Repeated[4] = {};
};

// Checks the bytes left before seeking, so a length taken from the file cannot move the position
// past the end. A count of zero succeeds without touching the stream.
bool SkipBytes(CImageStream& stream, uint64_t count)
{
    if (count == 0)
        return true;
    if (count > stream.BytesLeft())
        return false;
    return stream.Seek(static_cast<int64_t>(count), CImageStream::SeekCurrent) >= 0;
}

// Reads the colour map into palette (R8G8B8A8 entries): at most 256 entries are kept, the rest are skipped.
bool ReadColorMap(CImageStream& stream, const CTgaHeader& header, uint8_t defaultAlpha, uint8_t* pPalette)
{
    const int entryBits = header.m_ColorMapEntryBits;
    size_t entryBytes = 0;
    // A 15-bit entry still occupies two bytes. Other sizes are refused, since the length of the
    // map, and so the start of the pixels, would be unknown.
    if (entryBits == 15 || entryBits == 16)
        entryBytes = 2;
    else if (entryBits == 24)
        entryBytes = 3;
    else if (entryBits == 32)
        entryBytes = 4;
    else
        return false;
    const int length = header.m_ColorMapLength;
    const int kept = length < kPaletteSize ? length : kPaletteSize;
    for (int i = 0; i < kept; ++i) {
        uint8_t e[4] = {};
        if (!stream.ReadAll(e, entryBytes))
            return false;
        uint8_t* pOut = pPalette + i * 4;
        if (entryBytes == 2) {
            Store16(pOut, GetLE16(e), defaultAlpha);
        } else {
            // The file stores blue, green, red, so the first and third bytes change places.
            pOut[0] = e[2];
            pOut[1] = e[1];
            pOut[2] = e[0];
            pOut[3] = entryBytes == 4 ? e[3] : defaultAlpha;
        }
    }
    // The surplus must be stepped over or the pixels would be read from inside the map. With 300
    // three-byte entries, 256 are kept and 44 * 3 = 132 bytes are skipped.
    return SkipBytes(stream, static_cast<uint64_t>(length - kept) * entryBytes);
}

// Expects the stream just behind the header and a header that has passed the depth and size checks
// in ReadTGA. On failure the image may be left partly filled; ReadTGA clears it.
bool ReadTgaPixels(CImageBuffer& image, CImageStream& stream, const CTgaHeader& header, uint8_t defaultAlpha)
{
    const size_t bytesPerPixel = header.m_PixelDepth / 8;
    const bool rle = (header.m_ImageType & kTgaRleBit) != 0;
    // With the RLE bit removed, types 3 and 11 both compare equal to kTgaGreyType.
    const uint8_t imageType = header.m_ImageType & static_cast<uint8_t>(~kTgaRleBit);
    const int32_t width = header.m_Width;
    const int32_t height = header.m_Height;

    if (!SkipBytes(stream, header.m_IdLength))
        return false;

    // One-byte pixels are palette indexes unless the type says grey. Deeper pixels carry their own
    // colour.
    const bool mapped = bytesPerPixel == 1 && imageType != kTgaGreyType;
    uint8_t palette[kPaletteSize * 4] = {};  // indexes past the map give 0
    if (mapped && header.m_ColorMapType != 0) {
        if (!ReadColorMap(stream, header, defaultAlpha, palette))
            return false;
    } else if (!mapped && header.m_ColorMapType == 1) {
        // A map in a grey or true-colour file describes nothing we draw.
        if (!SkipBytes(stream, uint64_t{header.m_ColorMapLength} * ((header.m_ColorMapEntryBits + 7u) / 8u)))
            return false;
    }

    // Only allocate what the bytes left can fill: raw data needs every pixel, RLE data a packet per 128 pixels.
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // For 300 RLE pixels of 3 bytes the least possible is 3 packets of 1 + 3 bytes, so 12 bytes;
    // raw data would need 900. This stops a tiny file with huge dimensions from causing a huge
    // allocation.
    const uint64_t needed = rle ? (pixels + 127) / 128 * (1 + bytesPerPixel) : pixels * bytesPerPixel;
    if (needed > stream.BytesLeft())
        return false;

    image.m_pPixels = AllocatePixels(pixels * 4);
    if (image.m_pPixels == nullptr)
        return false;
    image.m_bPixelsNotOwned = false;
    image.m_Width = width;
    image.m_Height = height;
    image.m_Format = CPixelFormat::R8G8B8A8;

    const bool topToBottom = (header.m_Descriptor & kTgaTopToBottom) != 0;
    const bool rightToLeft = (header.m_Descriptor & kTgaRightToLeft) != 0;
    CTgaPixelReader reader(stream, bytesPerPixel, rle);
    for (int32_t row = 0; row < height; ++row) {
        // Without the top-to-bottom bit the first row in the file is the bottom one. In a 4 x 3
        // image its first pixel goes to y = 2, byte offset (2 * 4 + 0) * 4 = 32.
        const int32_t y = topToBottom ? row : height - 1 - row;
        for (int32_t column = 0; column < width; ++column) {
            const int32_t x = rightToLeft ? width - 1 - column : column;
            uint8_t* pOut = image.m_pPixels + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4;
            uint8_t p[4] = {};
            if (!reader.Next(p))
                return false;
            switch (bytesPerPixel) {
            case 1:
                if (mapped) {
                    // p[0] is at most 255, so the index stays inside the 256-entry palette
                    // whatever the map's length was.
                    std::memcpy(pOut, palette + p[0] * 4, 4);
                } else {
                    pOut[0] = pOut[1] = pOut[2] = p[0];
                    pOut[3] = defaultAlpha;
                }
                break;
            case 2:
                Store16(pOut, GetLE16(p), defaultAlpha);
                break;
            default:
                pOut[0] = p[2];
                pOut[1] = p[1];
                pOut[2] = p[0];
                pOut[3] = bytesPerPixel == 4 ? p[3] : defaultAlpha;
                break;
            }
        }
    }
    return true;
}

}  // namespace

// TGA has no signature at its start, so the test rests on a plausible depth and size alone. On
// success the stream stays behind the header; on failure it is sent back to where it was and the
// caller's header is left unchanged.
bool CBitmapIO::IsTGA(CImageStream& stream, CTgaHeader& header)
{
    const int64_t start = stream.Tell();
    uint8_t b[kTgaHeaderSize];
    if (start >= 0 && stream.ReadAll(b, sizeof b)) {
        CTgaHeader h;
        h.m_IdLength = b[0];
        h.m_ColorMapType = b[1];
        h.m_ImageType = b[2];
        h.m_ColorMapFirst = GetLE16(b + 3);
        h.m_ColorMapLength = GetLE16(b + 5);
        h.m_ColorMapEntryBits = b[7];
        h.m_XOrigin = GetLE16(b + 8);
        h.m_YOrigin = GetLE16(b + 10);
        h.m_Width = GetLE16(b + 12);
        h.m_Height = GetLE16(b + 14);
        h.m_PixelDepth = b[16];
        h.m_Descriptor = b[17];
        const int depth = h.m_PixelDepth;
        // The casts to int16_t turn sizes from 32768 up into negative numbers, so the accepted
        // range is 1 to 32767.
        if ((depth == 8 || depth == 16 || depth == 24 || depth == 32) && static_cast<int16_t>(h.m_Width) > 0 &&
            static_cast<int16_t>(h.m_Height) > 0) {
            header = h;
            return true;
        }
    }
    if (start >= 0)
        stream.Seek(start, CImageStream::SeekBegin);
    return false;
}

bool CBitmapIO::ReadTGA(CImageBuffer& image, CImageStream& stream, const CTgaHeader& header, uint8_t defaultAlpha)
{
    image.Clear();
    const int depth = header.m_PixelDepth;
    // The header is checked again because the caller supplies it. The depth test keeps a pixel
    // within the four-byte buffers used during decoding.
    const bool valid = (depth == 8 || depth == 16 || depth == 24 || depth == 32) &&
                       static_cast<int16_t>(header.m_Width) > 0 && static_cast<int16_t>(header.m_Height) > 0;
    if (!valid || !ReadTgaPixels(image, stream, header, defaultAlpha)) {
        image.Clear();
        return false;
    }
    return true;
}

bool CBitmapIO::WriteTGA(const CImageBuffer& image, CImageStream& stream)
{
    // The header stores width and height in 16 bits each; a larger size would be cut off by the
    // casts below.
    if (!IsWritable(image, -1) || image.m_Width > 0xFFFF || image.m_Height > 0xFFFF)
        return false;
    const auto width = static_cast<uint16_t>(image.m_Width);
    const auto height = static_cast<uint16_t>(image.m_Height);
    const uint8_t header[kTgaHeaderSize] = {0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0,
                                            static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                                            static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8),
                                            32, 0};
    if (!stream.WriteAll(header, sizeof header))
        return false;
    const size_t rowBytes = static_cast<size_t>(image.m_Width) * 4;
    uint8_t* pRow = AllocatePixels(rowBytes);
    if (pRow == nullptr)
        return false;
    bool ok = true;
    // Rows go out from last to first because the header's descriptor byte is 0, which means
    // bottom-up. A failed write ends the loop through ok, not through a return, so the row buffer
    // is still freed.
    for (int32_t y = image.m_Height - 1; y >= 0 && ok; --y) {
        const uint8_t* pIn = image.m_pPixels + static_cast<size_t>(y) * rowBytes;
        for (size_t x = 0; x < rowBytes; x += 4) {
            pRow[x] = pIn[x + 2];
            pRow[x + 1] = pIn[x + 1];
            pRow[x + 2] = pIn[x];
            pRow[x + 3] = pIn[x + 3];
        }
        ok = stream.WriteAll(pRow, rowBytes);
    }
    FreePixels(pRow);
    return ok;
}

}  // namespace Engine::Graphics
