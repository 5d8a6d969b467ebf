#pragma once
// What a caller asks of an image load, and the receiver of the PNG chunks the PNG library does not know.

#include <cstddef>
#include <cstdint>

namespace Engine::Graphics {

// Receives unknown PNG chunks. A chunk name is its four bytes in file order read as a little-endian word
// (PngChunkName("teSt")). Called from inside the PNG library: neither operation may throw.
class CPngChunkHandler {
public:
    virtual ~CPngChunkHandler() = default;
    // True when the handler wants the chunk of this name.
    virtual bool Wants(uint32_t name) = 0;
    // Takes a wanted chunk's data; the chunk then counts as handled.
    virtual void Handle(uint32_t name, const uint8_t* data, size_t size) = 0;
};

constexpr uint32_t PngChunkName(const char (&name)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[3])) << 24;
}

struct CImageLoadOptions {
    // Alpha of every pixel of a file without alpha (JPEG, PNG, TGA, JPEG 2000).
    uint8_t m_DefaultAlpha = 0;
    // JPEG and PNG: load the picture into the alpha of the existing image instead of replacing it.
    uint8_t m_bAlphaOnly = 0;
    // JPEG in alpha-only mode: which of the three colour components (0..2) becomes the alpha.
    int32_t m_AlphaComponent = 0;
    // DDS with DXT: decode to R8G8B8A8 (else kept compressed).
    uint8_t m_bDecodeDDS = 0;
    // PVR: decode to R8G8B8A8.
    uint8_t m_bDecodePVR = 0;
    // FIMG: read the pixel data even when m_pDataPosition is set.
    uint8_t m_bLoadFIMG = 0;
    // DDS with ATC: decode to R8G8B8A8.
    uint8_t m_bDecodeATC = 0;
    // DDS with ETC: decode to R8G8B8A8.
    uint32_t m_bDecodeETC = 0;
    // When set and a texture container is kept compressed (or FIMG without m_bLoadFIMG), receives the stream position
    // of the pixel data, which is then left unread.
    int32_t* m_pDataPosition = nullptr;
    // Optional receiver of the PNG chunks the PNG library does not know.
    CPngChunkHandler* m_pChunkHandler = nullptr;
};

}  // namespace Engine::Graphics
