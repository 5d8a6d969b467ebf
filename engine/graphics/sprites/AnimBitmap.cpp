#include "engine/graphics/sprites/AnimBitmap.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/InFile.h"
#include "engine/graphics/PixelConverter.h"
#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/CompressedDecoders.h"
#include "engine/graphics/image/ImageStreamAdapter.h"
#include "engine/graphics/sprites/SprProfile.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace AnimSDK {

using Engine::CException;
using Engine::Graphics::CBitmapIO;
using Engine::Graphics::CImageBuffer;
using Engine::Graphics::CPixelFormat;

namespace {

const char kLoadPackSizeError[] = "AnimSDK::CAnimBitmap::LoadImageFromSprFile - m_ImagePackSize < 0";
const char kLoadError[] = "AnimSDK::CAnimBitmap::LoadImageFromSprFile - BitmapIO.Load Error";
const char kLoadMemoryError[] = "AnimSDK::CAnimBitmap::LoadImageFromSprFile - Out of memory";

// Image formats whose alpha travels in a block of its own.
bool HasSeparateAlpha(uint32_t imageFormat)
{
    return imageFormat == 1 || imageFormat == 2 || imageFormat == 3 || imageFormat == 5;
}

// A view of the image's pixels in the default format; the view never frees them.
void MakeView(const CImageBuffer& image, CImageBuffer& view)
{
    view.m_Width = image.m_Width;
    view.m_Height = image.m_Height;
    view.m_pPixels = image.m_pPixels;
    view.m_bPixelsNotOwned = true;
    view.m_Format = CPixelFormat::R8G8B8A8;
}

// A copy of the image's 32-bit pixels of its own; false when there are none or no memory.
bool CopyPixels(const CImageBuffer& image, CImageBuffer& copy)
{
    if (image.m_pPixels == nullptr || image.m_Width <= 0 || image.m_Height <= 0)
        return false;
    CImageBuffer view;
    MakeView(image, view);
    return copy.CopyFrom(view);
}

uint8_t* TakeBlock(uint8_t* pBlock, size_t blockSize, size_t& size)
{
    size = pBlock != nullptr ? blockSize : 0;
    return pBlock;
}

}  // namespace

CEncodedImage::CEncodedImage(CEncodedImage&& other) noexcept
    : m_pImage(std::exchange(other.m_pImage, nullptr)),
      m_ImageSize(std::exchange(other.m_ImageSize, 0)),
      m_pAlpha(std::exchange(other.m_pAlpha, nullptr)),
      m_AlphaSize(std::exchange(other.m_AlphaSize, 0))
{
}

CEncodedImage& CEncodedImage::operator=(CEncodedImage&& other) noexcept
{
    if (this != &other) {
        Free();
        m_pImage = std::exchange(other.m_pImage, nullptr);
        m_ImageSize = std::exchange(other.m_ImageSize, 0);
        m_pAlpha = std::exchange(other.m_pAlpha, nullptr);
        m_AlphaSize = std::exchange(other.m_AlphaSize, 0);
    }
    return *this;
}

void CEncodedImage::Free()
{
    std::free(m_pImage);
    std::free(m_pAlpha);
    m_pImage = nullptr;
    m_pAlpha = nullptr;
    m_ImageSize = 0;
    m_AlphaSize = 0;
}

CAnimBitmap::~CAnimBitmap() = default;

void CAnimBitmap::SerializeHeader(CArchive& archive, uint32_t version)
{
    if (archive.IsWriting()) {
        archive.WriteInt32(m_ImagePackSize);
        archive.WriteInt32(m_AlphaPackSize);
        archive.WriteUInt32(m_pProfile != nullptr ? m_pProfile->m_BitDepth : 8u);
        return;
    }

    // A block size is checked as a count of bytes: the block lies further on in the stream, so the stream must still
    // hold it.
    if (version >= 0x101A) {
        m_ImagePackSize = archive.ReadCount(1);
        m_AlphaPackSize = archive.ReadCount(1);
    } else {
        // Old files keep the blocks inline, right after their sizes.
        CStream* stream = archive.GetStream();
        m_ImagePackSize = archive.ReadCount(1);
        m_ImageOffset = stream->Tell();
        stream->Seek(m_ImageOffset + m_ImagePackSize, CStream::SeekBegin);
        m_AlphaPackSize = archive.ReadCount(1);
        m_AlphaOffset = stream->Tell();
        if (m_AlphaPackSize > 0) {
            stream->Seek(m_AlphaOffset + m_AlphaPackSize, CStream::SeekBegin);
            // Formats that carry their alpha in the image block had a leftover alpha block that means nothing.
            if (m_pProfile == nullptr || !HasSeparateAlpha(m_pProfile->m_ImageFormat))
                m_AlphaPackSize = 0;
        }
    }
    const uint32_t bitDepth = archive.ReadUInt32();
    if (m_pProfile != nullptr)
        m_pProfile->m_BitDepth = bitDepth;
}

void CAnimBitmap::LoadImageFromSprFile(CStream& stream, const uint8_t* pBase)
{
    if (m_ImagePackSize <= 0 || m_ImageOffset <= 0)
        throw CException("%s", kLoadPackSizeError);

    CImageBuffer decoded;
    int32_t dataPosition = -1;
    {
        std::unique_ptr<CInFile> window;
        try {
            window = std::make_unique<CInFile>(&stream, false, m_ImageOffset, m_ImagePackSize, false);
        } catch (const CException&) {
            throw CException("%s", kLoadError);
        }
        Engine::Graphics::CImageStreamAdapter adapter(*window);
        Engine::Graphics::CImageLoadOptions options;
        options.m_DefaultAlpha = 255;
        if (pBase != nullptr)
            options.m_pDataPosition = &dataPosition;
        // The decoders answer memory they could not get as they answer damaged data; the file is not to blame then.
        Engine::Graphics::TakePixelAllocationFailure();
        if (!CBitmapIO::Load(adapter, decoded, options))
            throw CException("%s", Engine::Graphics::TakePixelAllocationFailure() ? kLoadMemoryError : kLoadError);
    }

    // Texture data left in place must lie inside the image block, or the texture would read past it.
    if (dataPosition >= 0) {
        const uint64_t dataSize = Engine::Graphics::PixelDataSize(decoded.m_Format, decoded.m_Width, decoded.m_Height);
        if (dataSize == 0 || static_cast<uint64_t>(dataPosition) + dataSize > static_cast<uint64_t>(m_ImagePackSize))
            throw CException("%s", kLoadError);
    }

    // The alpha block goes into the alpha of decoded 32-bit pixels only; its failure leaves the image as decoded.
    if (m_AlphaPackSize > 0 && decoded.m_pPixels != nullptr && decoded.m_Format == CPixelFormat::R8G8B8A8) {
        try {
            CInFile window(&stream, false, m_AlphaOffset, m_AlphaPackSize, false);
            Engine::Graphics::CImageStreamAdapter adapter(window);
            Engine::Graphics::CImageLoadOptions options;
            options.m_DefaultAlpha = 255;
            options.m_bAlphaOnly = 1;
            CBitmapIO::Load(adapter, decoded, options);
        } catch (const CException&) {
        }
    }

    Release();
    m_Width = decoded.m_Width;
    m_Height = decoded.m_Height;
    m_Format = decoded.m_Format;
    m_pPixels = std::exchange(decoded.m_pPixels, nullptr);
    m_bPixelsNotOwned = decoded.m_bPixelsNotOwned;
    if (dataPosition >= 0) {
        Release();
        m_pPixels = const_cast<uint8_t*>(pBase) + m_ImageOffset + dataPosition;
        m_bPixelsNotOwned = true;
    }
}

void CAnimBitmap::Serialize(CEncodedImage& record) const
{
    record.Free();
    if (m_pProfile == nullptr)
        throw CException("CAnimBitmap::Serialize::CompressImage(...) : FAILED : Unable to save bitmap");
    const SprSDK::CSprProfile& profile = *m_pProfile;

    uint8_t* pImage = nullptr;
    size_t imageSize = 0;
    if (!CompressImage(pImage, imageSize, profile) ||
        imageSize > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        std::free(pImage);
        throw CException("CAnimBitmap::Serialize::CompressImage(...) : FAILED : Unable to save bitmap");
    }
    uint8_t* pAlpha = nullptr;
    size_t alphaSize = 0;
    if (HasSeparateAlpha(profile.m_ImageFormat) &&
        (!CompressAlpha(pAlpha, alphaSize, profile) ||
         alphaSize > static_cast<size_t>(std::numeric_limits<int32_t>::max()))) {
        std::free(pImage);
        std::free(pAlpha);
        throw CException("CAnimBitmap::Serialize::CompressAlpha(...) : FAILED : Unable to save bitmap");
    }
    record.m_pImage = pImage;
    record.m_ImageSize = imageSize;
    record.m_pAlpha = pAlpha;
    record.m_AlphaSize = pAlpha != nullptr ? alphaSize : 0;
}

bool CAnimBitmap::CompressImage(uint8_t*& pBlock, size_t& size, const SprSDK::CSprProfile& profile) const
{
    pBlock = nullptr;
    size = 0;
    CImageBuffer view;
    MakeView(*this, view);
    size_t blockSize = 0;
    uint8_t* pResult = nullptr;
    switch (profile.m_ImageFormat) {
    case 1:
    case 4:
        pResult = CBitmapIO::EncodeTGA(view, blockSize);
        break;
    case 2:
    case 5:
        pResult = CBitmapIO::EncodeJPEG(view, static_cast<int32_t>(profile.m_ImageQuality), -1, blockSize);
        break;
    case 3:
        pResult = CBitmapIO::EncodePNG(view, false, -1, blockSize);
        break;
    case 6:
        pResult = CBitmapIO::EncodePNG(view, true, -1, blockSize);
        break;
    case 10: {
        const int32_t variant = static_cast<int32_t>(profile.m_DxtVariant);
        if (variant != 0) {
            pResult = CBitmapIO::EncodeDDS(view, variant, blockSize);
            break;
        }
        // DXT1 keeps one bit of alpha: decide it here by the threshold instead of leaving it to the encoder.
        CImageBuffer copy;
        if (!CopyPixels(*this, copy))
            return false;
        const size_t count = static_cast<size_t>(copy.m_Width) * static_cast<size_t>(copy.m_Height);
        for (size_t i = 0; i < count; ++i) {
            uint8_t& alpha = copy.m_pPixels[i * 4 + 3];
            alpha = alpha >= profile.m_AlphaThreshold ? 255 : 0;
        }
        pResult = CBitmapIO::EncodeDDS(copy, 0, blockSize);
        break;
    }
    case 15:
        pResult = CBitmapIO::EncodeJPEG2000(view, static_cast<float>(profile.m_ImageQuality), -1, blockSize);
        break;
    case 17: {
        const CPixelFormat format = GetRawPixelFormat(profile.m_RawPixelFormat);
        if (format.m_BitsPerPixel == 0 || m_pPixels == nullptr || m_Width <= 0 || m_Height <= 0)
            return false;
        CImageBuffer raw;
        const uint64_t bytes = Engine::Graphics::PixelDataSize(format, m_Width, m_Height);
        raw.m_pPixels = Engine::Graphics::AllocatePixels(bytes);
        if (raw.m_pPixels == nullptr)
            return false;
        raw.m_Width = m_Width;
        raw.m_Height = m_Height;
        raw.m_Format = format;
        if (!Engine::Graphics::CPixelConverter::Convert(m_Width, m_Height, CPixelFormat::R8G8B8A8, m_pPixels, 0,
                                                        format, raw.m_pPixels, 0,
                                                        static_cast<int32_t>(profile.m_ColorDither),
                                                        static_cast<int32_t>(profile.m_AlphaDither)))
            return false;
        pResult = CBitmapIO::EncodeFIMG(raw, blockSize);
        break;
    }
    case 18:
        pResult = CBitmapIO::EncodePVR(view, profile.m_PvrtcVariant != 0, blockSize);
        break;
    case 19:
        pResult = CBitmapIO::EncodeATC(view, static_cast<int32_t>(profile.m_AtcVariant), blockSize);
        break;
    case 20:
        pResult = CBitmapIO::EncodeETC(view, blockSize);
        break;
    default:
        return false;
    }
    pBlock = TakeBlock(pResult, blockSize, size);
    return pBlock != nullptr;
}

bool CAnimBitmap::CompressAlpha(uint8_t*& pBlock, size_t& size, const SprSDK::CSprProfile& profile) const
{
    pBlock = nullptr;
    size = 0;
    const uint32_t format = profile.m_AlphaFormat;
    if (format == 0)
        return true;
    if (format != 7 && format != 8 && format != 9 && format != 16)
        return false;

    CImageBuffer copy;
    if (!CopyPixels(*this, copy))
        return false;
    QuantizeAlpha(profile.m_BitDepth, copy);

    constexpr int32_t kAlphaChannel = 3;
    size_t blockSize = 0;
    uint8_t* pResult = nullptr;
    switch (format) {
    case 7:
    case 9:
        pResult = CBitmapIO::EncodePNG(copy, false, kAlphaChannel, blockSize);
        break;
    case 8:
        pResult = CBitmapIO::EncodeJPEG(copy, static_cast<int32_t>(profile.m_AlphaQuality), kAlphaChannel, blockSize);
        break;
    default:
        pResult = CBitmapIO::EncodeJPEG2000(copy, static_cast<float>(profile.m_AlphaQuality), kAlphaChannel,
                                            blockSize);
        break;
    }
    pBlock = TakeBlock(pResult, blockSize, size);
    return pBlock != nullptr;
}

void CAnimBitmap::QuantizeAlpha(uint32_t bits, CImageBuffer& image)
{
    // A depth above 8 would shift by a negative count: it keeps every bit, as 8 does.
    if (bits >= 8 || image.m_pPixels == nullptr || image.m_Width <= 0 || image.m_Height <= 0)
        return;
    const uint32_t dropped = 8 - bits;
    const uint32_t keptMask = (0xFFu << dropped) & 0xFFu;
    const uint32_t lowMask = (1u << dropped) - 1u;
    const size_t count = static_cast<size_t>(image.m_Width) * static_cast<size_t>(image.m_Height);
    for (size_t i = 0; i < count; ++i) {
        uint8_t& alpha = image.m_pPixels[i * 4 + 3];
        uint32_t value = alpha & keptMask;
        if (bits > 0 && ((alpha >> dropped) & 1u) != 0)
            value |= lowMask;
        alpha = static_cast<uint8_t>(value);
    }
}

int32_t CAnimBitmap::GetBitsPerPixel(const SprSDK::CSprProfile& profile)
{
    switch (profile.m_ImageFormat) {
    case 10:
        return profile.m_DxtVariant == 0 ? 4 : 8;
    case 17:
        switch (profile.m_RawPixelFormat) {
        case 0:
        case 7: return 32;
        case 1: return 24;
        case 8: return 8;
        default: return 16;
        }
    case 18:
        return profile.m_PvrtcVariant == 0 ? 2 : 4;
    case 19:
        if (profile.m_AtcVariant == 0)
            return 4;
        return profile.m_AtcVariant <= 2 ? 8 : 32;
    case 20:
        return 4;
    default:
        return 32;
    }
}

CPixelFormat CAnimBitmap::GetRawPixelFormat(uint32_t number)
{
    switch (number) {
    case 0: return CPixelFormat::R8G8B8A8;
    case 1: return CPixelFormat::R8G8B8;
    case 2: return CPixelFormat::R4G4B4A4;
    case 3: return CPixelFormat::R5G5B5A1;
    case 4: return CPixelFormat::R5G6B5;
    case 5: return CPixelFormat::A1B5G5R5;
    case 6: return CPixelFormat::A4B4G4R4;
    case 7: return CPixelFormat::A8B8G8R8;
    case 8: return CPixelFormat::A8;
    default: return CPixelFormat{};
    }
}

void CAnimBitmap::FillTransparentColor(CImageBuffer& image)
{
    if (image.m_pPixels == nullptr || image.m_Width <= 0 || image.m_Height <= 0 ||
        image.m_Format != CPixelFormat::R8G8B8A8)
        return;
    const int32_t width = image.m_Width;
    const int32_t height = image.m_Height;
    uint8_t* const pixels = image.m_pPixels;
    const auto index = [width](int32_t x, int32_t y) { return static_cast<size_t>(y) * width + x; };
    const auto isTransparent = [pixels](size_t i) { return pixels[i * 4 + 3] == 0; };

    static constexpr int32_t kNeighbours[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

    // -1: transparent and not yet labelled; 0: visible; above 0: steps to the nearest visible pixel.
    std::vector<int32_t> distance(static_cast<size_t>(width) * height, -1);
    std::vector<uint8_t> queued(distance.size(), 0);
    std::deque<std::pair<int32_t, int32_t>> queue;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (!isTransparent(index(x, y)))
                distance[index(x, y)] = 0;

    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            if (distance[index(x, y)] == 0)
                continue;
            for (const auto& d : kNeighbours) {
                const int32_t nx = x + d[0], ny = y + d[1];
                if (nx >= 0 && ny >= 0 && nx < width && ny < height && distance[index(nx, ny)] == 0) {
                    queue.emplace_back(x, y);
                    queued[index(x, y)] = 1;
                    break;
                }
            }
        }

    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        int32_t best = std::numeric_limits<int32_t>::max();
        for (const auto& d : kNeighbours) {
            const int32_t nx = x + d[0], ny = y + d[1];
            if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                continue;
            const size_t n = index(nx, ny);
            if (distance[n] >= 0) {
                if (distance[n] < best)
                    best = distance[n];
            } else if (!queued[n]) {
                queued[n] = 1;
                queue.emplace_back(nx, ny);
            }
        }
        if (best == std::numeric_limits<int32_t>::max())
            continue;
        uint32_t sum[3] = {0, 0, 0};
        uint32_t count = 0;
        for (const auto& d : kNeighbours) {
            const int32_t nx = x + d[0], ny = y + d[1];
            if (nx < 0 || ny < 0 || nx >= width || ny >= height || distance[index(nx, ny)] != best)
                continue;
            const uint8_t* p = pixels + index(nx, ny) * 4;
            for (int c = 0; c < 3; ++c)
                sum[c] += p[c];
            ++count;
        }
        uint8_t* p = pixels + index(x, y) * 4;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>(sum[c] / count);
        distance[index(x, y)] = best + 1;
    }
}

}  // namespace AnimSDK
