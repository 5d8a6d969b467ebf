#pragma once
// One image of a sprite file: a texture page whose pixels the frame parts are cut from. In the file it is a packed
// image block and an optional packed alpha block, each in the image format its profile chooses.

#include "engine/graphics/image/ImageBuffer.h"

#include <cstddef>
#include <cstdint>

class CArchive;
class CStream;

namespace SprSDK {
class CSprFile;
class CSprProfile;
}  // namespace SprSDK

namespace AnimSDK {

// The two packed blocks of one image, ready to be written. The blocks are malloc'ed; Free releases them.
struct CEncodedImage {
    CEncodedImage() = default;
    CEncodedImage(const CEncodedImage&) = delete;
    CEncodedImage& operator=(const CEncodedImage&) = delete;
    CEncodedImage(CEncodedImage&& other) noexcept;
    CEncodedImage& operator=(CEncodedImage&& other) noexcept;
    ~CEncodedImage() { Free(); }
    void Free();

    uint8_t* m_pImage = nullptr;
    size_t m_ImageSize = 0;
    uint8_t* m_pAlpha = nullptr;
    size_t m_AlphaSize = 0;
};

// Width, height, pixels and pixel format come from the plain image record it extends.
class CAnimBitmap : public Engine::Graphics::CImageBuffer {
public:
    explicit CAnimBitmap(SprSDK::CSprFile* pOwner = nullptr) : m_pOwner(pOwner) {}
    // Frees the pixels unless they are not owned.
    virtual ~CAnimBitmap();

    // Reads or writes the image's header record of a sprite file body of format version `version`.
    void SerializeHeader(CArchive& archive, uint32_t version);

    // Decodes the image's blocks from the sprite-file stream into its size, pixels and format. pBase is the address
    // of the file's bytes when the whole file is in memory, else null: texture data that can go to the texture as
    // stored is then left in place. On failure the image keeps what it had.
    void LoadImageFromSprFile(CStream& stream, const uint8_t* pBase);

    // Encodes the image into its packed image block and, for image formats 1, 2, 3 and 5, its alpha block.
    void Serialize(CEncodedImage& record) const;

    // Encodes the pixels by the profile's image format into a malloc'ed block; false for an unsupported format or a
    // failing encoder.
    bool CompressImage(uint8_t*& pBlock, size_t& size, const SprSDK::CSprProfile& profile) const;
    // Encodes the quantised alpha channel as a grey image by the profile's alpha format; alpha format 0 gives no
    // block and succeeds.
    bool CompressAlpha(uint8_t*& pBlock, size_t& size, const SprSDK::CSprProfile& profile) const;

    // Keeps the top `bits` bits of every pixel's alpha, filling the dropped bits with the lowest kept one. 8 bits
    // and more leave the alpha as it is; 0 gives alpha 0. The image holds R8G8B8A8 pixels.
    static void QuantizeAlpha(uint32_t bits, Engine::Graphics::CImageBuffer& image);
    // Bits per pixel of a profile's encoded pages, for memory estimates.
    static int32_t GetBitsPerPixel(const SprSDK::CSprProfile& profile);
    // The pixel format of a raw pixel-format number of image format 17; an empty format (0 bits) when unknown.
    static Engine::Graphics::CPixelFormat GetRawPixelFormat(uint32_t number);
    // Gives every fully transparent pixel the colour of its nearest visible pixels (alpha stays 0), so that block
    // compression does not pull black into the edges of shapes. R8G8B8A8 pixels.
    static void FillTransparentColor(Engine::Graphics::CImageBuffer& image);

    // The sprite file that created the image.
    SprSDK::CSprFile* m_pOwner = nullptr;
    // Byte sizes of the packed blocks (alpha 0: none) and their positions in the sprite-file stream.
    int32_t m_ImagePackSize = -1;
    int32_t m_AlphaPackSize = -1;
    int32_t m_ImageOffset = -1;
    int32_t m_AlphaOffset = -1;
    SprSDK::CSprProfile* m_pProfile = nullptr;
    // Position in the owner's image list; frame parts refer to images by it.
    int32_t m_Index = -1;
    // Index of the image's texture in its run-time file (CSprFile::GetTexture), -1 while it has none.
    int32_t m_TextureIndex = -1;
};

}  // namespace AnimSDK
