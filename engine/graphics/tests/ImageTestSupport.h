#pragma once
// Small helpers shared by the image codec tests: building R8G8B8A8 images and reading pixels back.

#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/ImageMemoryStream.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace ImageTest {

using Pixel = std::array<uint8_t, 4>;

// Gives the image w x h R8G8B8A8 pixels from f(x, y).
inline void Fill(Engine::Graphics::CImageBuffer& image, int32_t w, int32_t h,
                 const std::function<Pixel(int32_t, int32_t)>& f)
{
    image.Clear();
    image.m_pPixels = Engine::Graphics::AllocatePixels(static_cast<uint64_t>(w) * h * 4);
    image.m_Width = w;
    image.m_Height = h;
    image.m_Format = Engine::Graphics::CPixelFormat::R8G8B8A8;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const Pixel p = f(x, y);
            std::memcpy(image.m_pPixels + (static_cast<size_t>(y) * w + x) * 4, p.data(), 4);
        }
}

inline Pixel At(const Engine::Graphics::CImageBuffer& image, int32_t x, int32_t y)
{
    Pixel p{};
    std::memcpy(p.data(), image.m_pPixels + (static_cast<size_t>(y) * image.m_Width + x) * 4, 4);
    return p;
}

inline std::vector<Pixel> AllPixels(const Engine::Graphics::CImageBuffer& image)
{
    std::vector<Pixel> pixels;
    for (int32_t y = 0; y < image.m_Height; ++y)
        for (int32_t x = 0; x < image.m_Width; ++x)
            pixels.push_back(At(image, x, y));
    return pixels;
}

// Takes over an encoder's buffer.
inline std::vector<uint8_t> Take(uint8_t* pBuffer, size_t size)
{
    std::vector<uint8_t> bytes(pBuffer, pBuffer + size);
    std::free(pBuffer);
    return bytes;
}

// Runs a memory encoder (size_t& -> buffer) and takes over its result.
template <class Encoder>
std::vector<uint8_t> Encoded(const Encoder& encode)
{
    size_t size = 0;
    uint8_t* pBuffer = encode(size);
    return Take(pBuffer, size);
}

// Loads bytes through the dispatcher.
inline bool LoadBytes(const std::vector<uint8_t>& bytes, Engine::Graphics::CImageBuffer& image,
                      uint8_t defaultAlpha = 255)
{
    Engine::Graphics::CImageMemoryStream stream(bytes.data(), bytes.size());
    Engine::Graphics::CImageLoadOptions options;
    options.m_DefaultAlpha = defaultAlpha;
    return Engine::Graphics::CBitmapIO::Load(stream, image, options);
}

// Loads every truncation of a valid file and the file with each byte (every step-th) inverted. Damaged files may
// load or fail; the point is that none crashes, reads out of bounds or leaks (run under the address sanitizer).
inline void LoadDamagedVariants(const std::vector<uint8_t>& file, size_t step = 1)
{
    Engine::Graphics::CImageBuffer image;
    for (size_t n = 0; n < file.size(); ++n)
        LoadBytes(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)), image);
    for (size_t i = 0; i < file.size(); i += step) {
        std::vector<uint8_t> damaged = file;
        damaged[i] ^= 0xFF;
        LoadBytes(damaged, image);
        damaged[i] ^= 0x81;  // a small change of a size field, too
        LoadBytes(damaged, image);
    }
}

}  // namespace ImageTest
