/*
 * Reads and writes textures in the DDS container: DXT, ATC and ETC blocks, plus uncompressed
 * pixels when a DDS is decoded. A reader parses the header, picks the pixel format from its
 * four-character code or channel masks, and then defers, keeps or decodes the data. The caller's
 * image is changed only by the final commit, so a failed read leaves it as it was. Writers
 * compress the entire image into memory first and only then emit header and data. DXT goes through
 * the engine's own codec, ATC and ETC through the platform's texture kit.
 */
#include "engine/graphics/image/DDSFile.h"
#include "engine/core/ByteOrder.h"

#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/CompressedDecoders.h"
#include "engine/graphics/image/DXTCodec.h"
#include "engine/platform/TextureKit.h"

#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace Engine::Graphics {

namespace {

bool StoreDataPosition(CImageStream& stream, int32_t* pDataPosition)
{
    const int64_t position = stream.Tell();
    // The position is handed out as an int32_t, so data that begins beyond 2^31 - 1 cannot be
    // deferred and the read fails. A negative position is refused too.
    if (position < 0 || position > std::numeric_limits<int32_t>::max())
        return false;
    *pDataPosition = static_cast<int32_t>(position);
    return true;
}

// Indexes without a check, so the caller must have limited variant to 0..4 first. The table holds
// addresses, so the reference returned is to the predefined constant itself and not to a copy.
const CPixelFormat& DxtFormat(int32_t variant)
{
    static const CPixelFormat* const formats[5] = {&CPixelFormat::DXT1, &CPixelFormat::DXT2, &CPixelFormat::DXT3,
                                                   &CPixelFormat::DXT4, &CPixelFormat::DXT5};
    return *formats[variant];
}

// Maps a code to its place in the table, DXT1 to 0 up to DXT5 to 4, or -1 for any other code. The
// order must match DxtFormat and the code table in WriteDDS, because all three share the variant
// number.
int32_t DxtVariant(uint32_t fourCC)
{
    static constexpr uint32_t codes[5] = {DDSFourCC("DXT1"), DDSFourCC("DXT2"), DDSFourCC("DXT3"),
                                          DDSFourCC("DXT4"), DDSFourCC("DXT5")};
    for (int32_t i = 0; i < 5; ++i)
        if (fourCC == codes[i])
            return i;
    return -1;
}

int32_t AtcVariant(uint32_t fourCC)
{
    // The code has four characters, so the one for RGB ends in a space.
    if (fourCC == DDSFourCC("ATC "))
        return 0;
    if (fourCC == DDSFourCC("ATCA"))
        return 1;
    if (fourCC == DDSFourCC("ATCI"))
        return 2;
    return -1;
}

// The pixel data of a compressed DDS after its header: left unread (deferred), kept in its format, or decoded to
// R8G8B8A8. The data is the whole blocks of the image's size, whatever the header's size field says.
template <typename Decoder>
bool ReadCompressedData(CImageBuffer& image, CImageStream& stream, const CDDSHeader& header,
                        const CPixelFormat& format, bool decode, int32_t* pDataPosition, Decoder decoder)
{
    const int64_t width = header.m_Width, height = header.m_Height;
    if (!CBitmapIO::IsSizeAllowed(width, height))
        return false;
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    // Deferring applies only without decoding; with decode set, pDataPosition is ignored. The
    // image gets its size and format but null pixels, and the stream stays at the first data byte.
    if (!decode && pDataPosition != nullptr) {
        if (!StoreDataPosition(stream, pDataPosition))
            return false;
        CommitImage(image, w, h, nullptr, format);
        return true;
    }
    const uint64_t size = PixelDataSize(format, width, height);
    // Comparing with the bytes left before allocating lets a short file that states a huge size
    // fail without a large allocation.
    if (size == 0 || size > stream.BytesLeft())
        return false;
    CPixelBlock data(size);
    if (data.Get() == nullptr || !stream.ReadAll(data.Get(), static_cast<size_t>(size)))
        return false;
    return KeepOrDecode(image, w, h, format, data, decode, decoder);
}

// One channel of an uncompressed DDS pixel as 8 bits: the mask's top 8 bits when it is wider.
struct CChannel {
    // Locates the channel by the mask's lowest and highest set bits: 0x07E0 gives shift 5 and 32 -
    // 21 - 5 = 6 bits. An empty mask is handled apart, because counting its zeros gives 32 and
    // shifting a 32-bit word that far is undefined. m_Bits is computed from m_Shift, so the
    // members must stay declared in this order.
    explicit CChannel(uint32_t mask)
        : m_Mask(mask), m_Shift(mask == 0 ? 0 : std::countr_zero(mask)),
          m_Bits(mask == 0 ? 0 : 32 - std::countl_zero(mask) - m_Shift)
    {
    }
    uint32_t Get(uint32_t word) const
    {
        if (m_Bits == 0)
            return 0;
        const uint32_t v = (word & m_Mask) >> m_Shift;
        // Narrow channels move to the top of the byte with zeros below: a 5-bit 31 gives 31 << 3 =
        // 248. Wide ones lose their low bits: a 10-bit 1023 gives 1023 >> 2 = 255.
        return m_Bits <= 8 ? (v << (8 - m_Bits)) & 0xFF : v >> (m_Bits - 8);
    }
    uint32_t m_Mask;
    int m_Shift;
    int m_Bits;
};

void ConvertUncompressed(const uint8_t* pSrc, uint8_t* pDst, uint64_t pixelCount, int bytesPerPixel,
                         const CDDSHeader& header, bool withAlpha)
{
    const CChannel red(header.m_RedMask), green(header.m_GreenMask), blue(header.m_BlueMask),
        alpha(header.m_AlphaMask);
    for (uint64_t i = 0; i < pixelCount; ++i, pSrc += bytesPerPixel, pDst += 4) {
        uint32_t word = 0;
        // The pixel is assembled low byte first, whatever the machine's byte order: the bytes 0x10
        // 0x20 0x30 become 0x302010, from which a mask of 0xFF0000 takes 0x30.
        for (int b = 0; b < bytesPerPixel; ++b)
            word |= static_cast<uint32_t>(pSrc[b]) << (8 * b);
        pDst[0] = static_cast<uint8_t>(red.Get(word));
        pDst[1] = static_cast<uint8_t>(green.Get(word));
        pDst[2] = static_cast<uint8_t>(blue.Get(word));
        // Without the header's alpha flag each pixel is opaque, whatever the alpha mask holds.
        uint32_t a = 255;
        if (withAlpha) {
            a = alpha.Get(word);
            // Get leaves the low bits of a narrow channel zero, so full alpha would fall short of
            // 255. A single bit is stretched from 128 to 255; a 4-bit 15 arrives as 0xF0, and
            // copying its upper half down makes it 0xFF.
            if (alpha.m_Bits == 1)
                a = a != 0 ? 255 : 0;
            else if (alpha.m_Bits >= 2 && alpha.m_Bits <= 4)
                a |= a >> 4;
        }
        pDst[3] = static_cast<uint8_t>(a);
    }
}

// Converts the first picture of the file to R8G8B8A8, from DXT blocks or from uncompressed pixels.
// On success the stream stands directly behind that picture, before any mipmaps or further slices.
bool DecodeDDS(CImageBuffer& image, CImageStream& stream, const CDDSHeader& header)
{
    const int64_t width = header.m_Width, height = header.m_Height;
    if (!CBitmapIO::IsSizeAllowed(width, height))
        return false;
    int32_t variant = -1;
    int bytesPerPixel = 0;
    uint64_t slice = 0;
    if (header.HasFourCC()) {
        variant = DxtVariant(header.m_FourCC);
        if (variant < 0)
            return false;
        slice = PixelDataSize(DxtFormat(variant), width, height);
    } else {
        // Each pixel is read as its own bytes, so only whole-byte widths a 32-bit word holds are taken.
        if (header.m_BitCount != 8 && header.m_BitCount != 16 && header.m_BitCount != 24 && header.m_BitCount != 32)
            return false;
        bytesPerPixel = static_cast<int>(header.m_BitCount / 8);
        slice = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * static_cast<uint64_t>(bytesPerPixel);
    }
    const bool volume = (header.m_Caps & CDDSHeader::CAPS_COMPLEX) != 0 &&
                        (header.m_Caps2 & CDDSHeader::CAPS2_VOLUME) != 0;
    // The depth field counts only when both the complex and the volume bits are set, and a stated
    // depth of 0 is taken as one slice. The pixel limit keeps a slice at or below 2^32 bytes and
    // depth is below 2^32, so their 64-bit product cannot wrap.
    const uint64_t depth = volume && header.m_Depth > 1 ? header.m_Depth : 1;
    // Every slice must be there, though only the first is converted.
    if (slice == 0 || slice * depth > stream.BytesLeft())
        return false;
    CPixelBlock data(slice);
    if (data.Get() == nullptr || !stream.ReadAll(data.Get(), static_cast<size_t>(slice)))
        return false;
    const uint64_t pixelCount = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    CPixelBlock pixels(pixelCount * 4);
    if (pixels.Get() == nullptr)
        return false;
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    if (variant >= 0) {
        CImageBuffer decoded;
        decoded.m_Width = w;
        decoded.m_Height = h;
        decoded.m_pPixels = pixels.Get();
        // The buffer only borrows this memory: pixels still owns it and frees it when the decoder
        // fails, so the buffer must not free it as well.
        decoded.m_bPixelsNotOwned = true;
        if (!CBitmapIO::DecodeDXT(decoded, data.Get(), variant))
            return false;
    } else {
        ConvertUncompressed(data.Get(), pixels.Get(), pixelCount, bytesPerPixel, header,
                            (header.m_PixelFormatFlags & CDDSHeader::PIXEL_ALPHA) != 0);
    }
    CommitImage(image, w, h, pixels.Release(), CPixelFormat::R8G8B8A8);
    return true;
}

bool WriteDDSFile(const CImageBuffer& image, CImageStream& stream, uint32_t fourCC, const uint8_t* pData,
                  uint64_t size)
{
    // Fields not set below keep the defaults of CDDSHeader. The size must fit 32 bits, which
    // WriteDDS checks and the kit's own uint32_t size ensures.
    CDDSHeader header;
    header.m_Width = static_cast<uint32_t>(image.m_Width);
    header.m_Height = static_cast<uint32_t>(image.m_Height);
    header.m_PitchOrLinearSize = static_cast<uint32_t>(size);
    header.m_FourCC = fourCC;
    // Like every texture writer but the FIMG one, this leaves stream write errors unchecked.
    header.Write(stream);
    stream.Write(pData, static_cast<size_t>(size));
    return true;
}

// Compresses the image through the texture kit into kit format code kitFormat.
bool EncodeWithKit(const CImageBuffer& image, uint32_t kitFormat, std::vector<uint8_t>& out)
{
    // Channel -1 passes the channel test, which leaves the check that R8G8B8A8 pixels are present.
    if (!CBitmapIO::IsWritable(image, -1))
        return false;
    Platform::CTextureKitTexture destination;
    destination.m_Width = static_cast<uint32_t>(image.m_Width);
    destination.m_Height = static_cast<uint32_t>(image.m_Height);
    destination.m_Format = kitFormat;
    // The size is asked for with only the dimensions and format filled in; the same descriptor
    // receives its buffer once that has been allocated.
    const uint32_t size = Platform::TextureKitBufferSize(destination);
    const uint64_t pixelBytes = static_cast<uint64_t>(image.m_Width) * static_cast<uint64_t>(image.m_Height) * 4;
    if (size == 0 || pixelBytes > UINT32_MAX)
        return false;
    // Both vectors can throw when memory runs out, while callers expect a false result, so the
    // exception has to end here.
    try {
        out.assign(size, 0);
        // The kit takes blue first. A copy with red and blue exchanged leaves the caller's image untouched.
        std::vector<uint8_t> bgra(image.m_pPixels, image.m_pPixels + pixelBytes);
        for (size_t i = 0; i < bgra.size(); i += 4)
            std::swap(bgra[i], bgra[i + 2]);
        Platform::CTextureKitTexture source;
        source.m_Width = destination.m_Width;
        source.m_Height = destination.m_Height;
        source.m_Format = Platform::TEXTURE_KIT_BGRA8;
        source.m_DataSize = static_cast<uint32_t>(pixelBytes);
        source.m_pData = bgra.data();
        destination.m_DataSize = size;
        destination.m_pData = out.data();
        const Platform::CTextureKitOptions options;
        return Platform::TextureKitConvert(source, destination, &options) == Platform::TEXTURE_KIT_OK;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool WriteWithKit(const CImageBuffer& image, CImageStream& stream, uint32_t kitFormat, uint32_t fourCC)
{
    // Compression finishes before the first byte is written, so a failed conversion leaves the
    // stream untouched.
    std::vector<uint8_t> data;
    if (!EncodeWithKit(image, kitFormat, data))
        return false;
    return WriteDDSFile(image, stream, fourCC, data.data(), data.size());
}

}  // namespace

bool CDDSHeader::Read(CImageStream& stream)
{
    // The whole header is fetched in one read before any field is set, so a short file leaves the
    // fields as they were. The order of the calls below is the file's layout, height before width,
    // and has to match Write.
    uint8_t bytes[kFileBytes];
    if (!stream.ReadAll(bytes, sizeof bytes))
        return false;
    const uint8_t* p = bytes;
    // Takes the next little-endian 32-bit word. The pointer is captured by reference, so each call
    // goes on where the last one stopped.
    const auto next = [&p] {
        const uint32_t v = GetLE32(p);
        p += 4;
        return v;
    };
    m_Magic = next();
    m_HeaderSize = next();
    m_Flags = next();
    m_Height = next();
    m_Width = next();
    m_PitchOrLinearSize = next();
    m_Depth = next();
    m_MipMapCount = next();
    for (uint32_t& word : m_Reserved)
        word = next();
    m_PixelFormatSize = next();
    m_PixelFormatFlags = next();
    m_FourCC = next();
    m_BitCount = next();
    m_RedMask = next();
    m_GreenMask = next();
    m_BlueMask = next();
    m_AlphaMask = next();
    m_Caps = next();
    m_Caps2 = next();
    m_Caps3 = next();
    m_Caps4 = next();
    m_Reserved2 = next();
    return true;
}

// Mirrors Read word for word: a field moved in one must be moved in the other, or written files
// would read back with shifted values.
bool CDDSHeader::Write(CImageStream& stream) const
{
    uint8_t bytes[kFileBytes];
    uint8_t* p = bytes;
    const auto put = [&p](uint32_t v) {
        PutLE32(p, v);
        p += 4;
    };
    put(m_Magic);
    put(m_HeaderSize);
    put(m_Flags);
    put(m_Height);
    put(m_Width);
    put(m_PitchOrLinearSize);
    put(m_Depth);
    put(m_MipMapCount);
    for (uint32_t word : m_Reserved)
        put(word);
    put(m_PixelFormatSize);
    put(m_PixelFormatFlags);
    put(m_FourCC);
    put(m_BitCount);
    put(m_RedMask);
    put(m_GreenMask);
    put(m_BlueMask);
    put(m_AlphaMask);
    put(m_Caps);
    put(m_Caps2);
    put(m_Caps3);
    put(m_Caps4);
    put(m_Reserved2);
    return stream.WriteAll(bytes, sizeof bytes);
}

// Sets no upper limit on the sides; the readers apply IsSizeAllowed before they allocate or commit
// anything.
bool CDDSHeader::IsAccepted() const
{
    return m_HeaderSize == kHeaderSize && m_PixelFormatSize == kPixelFormatSize && m_Width != 0 && m_Height != 0;
}

bool CBitmapIO::ReadDDS(CImageBuffer& image, CImageStream& stream, bool decode, int32_t* pDataPosition)
{
    CDDSHeader header;
    if (!header.Read(stream) || !header.IsAccepted())
        return false;
    if (decode)
        return DecodeDDS(image, stream, header);
    // Undecoded data is kept in a block format named by the code, so a file without one can be
    // read only with decode set.
    if (!header.HasFourCC())
        return false;
    const int32_t variant = DxtVariant(header.m_FourCC);
    if (variant < 0)
        return false;
    // The decode argument is false, so the lambda is never called; it is there because the
    // template requires a decoder.
    return ReadCompressedData(image, stream, header, DxtFormat(variant), false, pDataPosition,
                              [](CImageBuffer&, const uint8_t*) { return false; });
}

bool CBitmapIO::ReadATC(CImageBuffer& image, CImageStream& stream, bool decode, int32_t* pDataPosition)
{
    CDDSHeader header;
    if (!header.Read(stream) || !header.IsAccepted() || !header.HasFourCC())
        return false;
    const int32_t variant = AtcVariant(header.m_FourCC);
    if (variant < 0)
        return false;
    return ReadCompressedData(image, stream, header, AtcPixelFormat(variant), decode, pDataPosition,
                              [variant](CImageBuffer& out, const uint8_t* pData) {
                                  // The decoder needs the variant again to choose the kit's source
                                  // format, so the lambda carries a copy of it.
                                  return DecodeATC(out, pData, variant);
                              });
}

bool CBitmapIO::ReadETC(CImageBuffer& image, CImageStream& stream, bool decode, int32_t* pDataPosition)
{
    CDDSHeader header;
    // ETC has a single variant, so its code is compared directly, trailing space included.
    if (!header.Read(stream) || !header.IsAccepted() || !header.HasFourCC() || header.m_FourCC != DDSFourCC("ETC "))
        return false;
    return ReadCompressedData(image, stream, header, EtcPixelFormat(), decode, pDataPosition,
                              [](CImageBuffer& out, const uint8_t* pData) { return DecodeETC(out, pData); });
}

bool CBitmapIO::WriteDDS(const CImageBuffer& image, CImageStream& stream, int32_t variant)
{
    if (variant < 0 || variant > 4 || !IsWritable(image, -1))
        return false;
    // A 6 x 6 image as DXT1 takes 2 x 2 blocks of 8 bytes, 32 in all. The upper bound below is
    // needed because the header stores this size in 32 bits.
    const uint64_t size = PixelDataSize(DxtFormat(variant), image.m_Width, image.m_Height);
    if (size == 0 || size > UINT32_MAX)
        return false;
    CPixelBlock blocks(size);
    if (blocks.Get() == nullptr || !EncodeDXT(image, variant, blocks.Get()))
        return false;
    static constexpr uint32_t kCodes[5] = {DDSFourCC("DXT1"), DDSFourCC("DXT2"), DDSFourCC("DXT3"),
                                           DDSFourCC("DXT4"), DDSFourCC("DXT5")};
    return WriteDDSFile(image, stream, kCodes[variant], blocks.Get(), size);
}

bool CBitmapIO::WriteATC(const CImageBuffer& image, CImageStream& stream, int32_t variant)
{
    // Ordered by variant, to agree with AtcVariant when the file is read back and with the kit
    // codes counted up from TEXTURE_KIT_ATC_RGB.
    static constexpr uint32_t kCodes[3] = {DDSFourCC("ATC "), DDSFourCC("ATCA"), DDSFourCC("ATCI")};
    if (variant < 0 || variant > 2)
        return false;
    return WriteWithKit(image, stream, Platform::TEXTURE_KIT_ATC_RGB + static_cast<uint32_t>(variant),
                        kCodes[variant]);
}

bool CBitmapIO::WriteETC(const CImageBuffer& image, CImageStream& stream)
{
    return WriteWithKit(image, stream, Platform::TEXTURE_KIT_ETC_RGB, DDSFourCC("ETC "));
}

uint8_t* CBitmapIO::EncodeDDS(const CImageBuffer& image, int32_t variant, size_t& size)
{
    return EncodeBuffer([&](CImageStream& s) { return WriteDDS(image, s, variant); }, size);
}

uint8_t* CBitmapIO::EncodeATC(const CImageBuffer& image, int32_t variant, size_t& size)
{
    // The variant is checked in WriteATC, so it is passed on as it is.
    return EncodeBuffer([&](CImageStream& s) { return WriteATC(image, s, variant); }, size);
}

uint8_t* CBitmapIO::EncodeETC(const CImageBuffer& image, size_t& size)
{
    return EncodeBuffer([&](CImageStream& s) { return WriteETC(image, s); }, size);
}

}  // namespace Engine::Graphics
