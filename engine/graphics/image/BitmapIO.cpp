/*
 * Recognises an image by its first bytes, passes the stream to the matching reader, and encodes
 * images into memory buffers. Load depends on DetectType, which looks ahead and then seeks back so
 * that the reader starts at the image's first byte; for TGA the position is the one IsTGA leaves.
 * The Encode methods share EncodeBuffer, which runs a stream writer against a memory stream and
 * turns every failure into null.
 */
#include "engine/graphics/image/BitmapIO.h"
#include "engine/core/ByteOrder.h"

#include "engine/graphics/image/ImageMemoryStream.h"

#include <cstdlib>
#include <cstring>

namespace Engine::Graphics {

namespace {

// The first character goes into the lowest byte, to match words read with GetLE32: "DDS " becomes
// 0x20534444. The array type accepts only literals of four characters plus the terminator.
constexpr uint32_t Tag(const char (&name)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[3])) << 24;
}

// The DDS offsets count from the start of the file, so the 128 bytes include the four of the "DDS
// " tag.
constexpr size_t kDdsHeaderSize = 128;
constexpr size_t kDdsPixelFormatFlags = 80;
constexpr size_t kDdsFourCC = 84;
constexpr uint32_t kDdsFourCCFlag = 0x4;
constexpr int64_t kPvrTagOffset = 44;
constexpr uint32_t kPvrHeaderSize = 52;

// The stream is put back before the header is judged, so every result leaves it at start. A DDS
// file whose pixel format has no four-character code, such as an uncompressed one, is reported as
// unknown.
ImageFileType DetectDDS(CImageStream& stream, int64_t start)
{
    uint8_t header[kDdsHeaderSize];
    const bool whole = stream.Seek(start, CImageStream::SeekBegin) == start && stream.ReadAll(header, sizeof header);
    stream.Seek(start, CImageStream::SeekBegin);
    // The test of whole must stay first, because after a failed seek or read the header array is
    // not fully set.
    if (!whole || (GetLE32(header + kDdsPixelFormatFlags) & kDdsFourCCFlag) == 0)
        return ImageFileUnknown;
    const uint32_t fourCC = GetLE32(header + kDdsFourCC);
    if (fourCC == Tag("ATC ") || fourCC == Tag("ATCA") || fourCC == Tag("ATCI"))
        return ImageFileATC;
    if (fourCC == Tag("ETC "))
        return ImageFileETC;
    if (fourCC == Tag("DXT1") || fourCC == Tag("DXT2") || fourCC == Tag("DXT3") || fourCC == Tag("DXT4") ||
        fourCC == Tag("DXT5"))
        return ImageFileDDS;
    return ImageFileUnknown;
}

// Leaves the stream wherever the seek and read took it; DetectType seeks back afterwards.
bool HasPvrTag(CImageStream& stream, int64_t start)
{
    uint8_t tag[4];
    const bool found = stream.Seek(start + kPvrTagOffset, CImageStream::SeekBegin) == start + kPvrTagOffset &&
                       stream.ReadAll(tag, sizeof tag) && GetLE32(tag) == Tag("PVR!");
    return found;
}

}  // namespace

// Each side is checked before the product is formed, so huge sides are refused without being
// multiplied. The limit is exclusive: an image of exactly kMaxPixels pixels is refused.
bool CBitmapIO::IsSizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width < kMaxPixels && height < kMaxPixels && width * height < kMaxPixels;
}

// Only the upper end of channel is tested, so negative values pass.
bool CBitmapIO::IsWritable(const CImageBuffer& image, int32_t channel)
{
    return channel <= 3 && image.m_pPixels != nullptr && image.m_Format == CPixelFormat::R8G8B8A8 &&
           IsSizeAllowed(image.m_Width, image.m_Height);
}

ImageFileType CBitmapIO::DetectType(CImageStream& stream)
{
    return DetectType(stream, nullptr);
}

// Formats with a signature at the front are tested first, then TGA, which has none there, and PVR
// last. The TGA header is copied out only when the type is TGA and the caller asked for it.
ImageFileType CBitmapIO::DetectType(CImageStream& stream, CTgaHeader* pTgaHeader)
{
    const int64_t start = stream.Tell();
    if (start < 0)
        return ImageFileUnknown;
    uint8_t words[8];
    // A stream with fewer than 8 bytes left is reported as unknown, whatever it begins with.
    if (!stream.ReadAll(words, sizeof words)) {
        stream.Seek(start, CImageStream::SeekBegin);
        return ImageFileUnknown;
    }
    const uint32_t w0 = GetLE32(words);
    // JPEG 2000 files begin with a box length, so their "jP  " mark is in the second word.
    const uint32_t w1 = GetLE32(words + 4);

    ImageFileType type = ImageFileUnknown;
    if (w0 == Tag("DDS "))
        return DetectDDS(stream, start);
    // JPEG is recognised by its first two bytes alone, FF D8, which appear as 0xD8FF in the low
    // half of the little-endian word.
    if (w0 == Tag("\x89PNG"))
        type = ImageFilePNG;
    else if ((w0 & 0xFFFF) == 0xD8FF)
        type = ImageFileJPEG;
    else if (w0 == Tag("8BPS"))
        type = ImageFilePSD;
    else if (w0 == Tag("FIMG"))
        type = ImageFileFIMG;
    else if (w1 == Tag("jP  "))
        type = ImageFileJPEG2000;
    if (type != ImageFileUnknown) {
        stream.Seek(start, CImageStream::SeekBegin);
        return type;
    }

    stream.Seek(start, CImageStream::SeekBegin);
    CTgaHeader header;
    if (IsTGA(stream, header)) {
        if (pTgaHeader != nullptr)
            *pTgaHeader = header;
        return ImageFileTGA;
    }
    // The first word of the file must be the header size of 52 and the tag must stand at offset
    // 44. The cheap comparison runs first and saves the extra seek for other files.
    if (w0 == kPvrHeaderSize && HasPvrTag(stream, start))
        type = ImageFilePVR;
    stream.Seek(start, CImageStream::SeekBegin);
    return type;
}

// The header parsed during detection is handed to ReadTGA. An unknown type returns false and
// leaves the image untouched.
bool CBitmapIO::Load(CImageStream& stream, CImageBuffer& image, const CImageLoadOptions& options)
{
    CTgaHeader tgaHeader;
    switch (DetectType(stream, &tgaHeader)) {
    case ImageFileJPEG:
        return ReadJPEG(image, stream, options.m_DefaultAlpha, options.m_bAlphaOnly != 0, options.m_AlphaComponent);
    case ImageFileJPEG2000:
        return ReadJPEG2000(image, stream, options.m_DefaultAlpha);
    case ImageFileTGA:
        return ReadTGA(image, stream, tgaHeader, options.m_DefaultAlpha);
    case ImageFilePSD:
        return ReadPSD(image, stream);
    case ImageFilePNG:
        return ReadPNG(image, stream, options.m_DefaultAlpha, options.m_bAlphaOnly != 0, options.m_pChunkHandler);
    case ImageFileDDS:
        return ReadDDS(image, stream, options.m_bDecodeDDS != 0, options.m_pDataPosition);
    case ImageFileFIMG:
        return ReadFIMG(image, stream, options.m_bLoadFIMG != 0, options.m_pDataPosition);
    case ImageFilePVR:
        return ReadPVR(image, stream, options.m_bDecodePVR != 0, options.m_pDataPosition);
    case ImageFileATC:
        return ReadATC(image, stream, options.m_bDecodeATC != 0, options.m_pDataPosition);
    case ImageFileETC:
        return ReadETC(image, stream, options.m_bDecodeETC != 0, options.m_pDataPosition);
    default:
        return false;
    }
}

// A writer that returns false and one that throws look the same to the caller: null with a size of
// 0. The size is cleared first so that this holds on every failing path.
uint8_t* CBitmapIO::EncodeBuffer(const std::function<bool(CImageStream&)>& writer, size_t& size)
{
    size = 0;
    CImageMemoryStream stream;
    bool written = false;
    try {
        written = writer(stream);
    } catch (...) {
        written = false;
    }
    if (!written)
        return nullptr;
    return stream.Detach(size);
}

uint8_t* CBitmapIO::EncodeJPEG(const CImageBuffer& image, int32_t quality, int32_t channel, size_t& size)
{
    // Capturing by reference works because EncodeBuffer calls the writer before it returns and
    // does not keep it.
    return EncodeBuffer([&](CImageStream& s) { return WriteJPEG(image, s, quality, channel); }, size);
}

uint8_t* CBitmapIO::EncodePNG(const CImageBuffer& image, bool withAlpha, int32_t channel, size_t& size)
{
    return EncodeBuffer([&](CImageStream& s) { return WritePNG(image, s, withAlpha, channel); }, size);
}

uint8_t* CBitmapIO::EncodeJPEG2000(const CImageBuffer& image, float rate, int32_t channel, size_t& size)
{
    return EncodeBuffer([&](CImageStream& s) { return WriteJPEG2000(image, s, rate, channel); }, size);
}

uint8_t* CBitmapIO::EncodeTGA(const CImageBuffer& image, size_t& size)
{
    return EncodeBuffer([&](CImageStream& s) { return WriteTGA(image, s); }, size);
}

}  // namespace Engine::Graphics
