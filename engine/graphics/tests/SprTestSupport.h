#pragma once
// Helpers shared by the sprite-file tests: reading sprite files from bytes, catching their failures, and pages
// drawn in code.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/sprites/AnimBitmap.h"
#include "engine/graphics/sprites/SprFile.h"

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace SprTest {

using Pixel = std::array<uint8_t, 4>;

// Loads a whole file from bytes into the sprite file.
inline void LoadSpr(const std::vector<uint8_t>& bytes, SprSDK::CSprFile& file)
{
    CMemFile stream(bytes.data(), static_cast<int>(bytes.size()));
    CArchive archive(&stream, false);
    file.Load(archive);
}

// The message of the engine exception f throws, or nothing when it throws none.
inline std::optional<std::string> ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Engine::CException& e) {
        return std::string(e.GetMessage().CStr());
    }
    return std::nullopt;
}

inline std::optional<std::string> LoadError(const std::vector<uint8_t>& bytes)
{
    SprSDK::CSprFile file;
    return ErrorOf([&] { LoadSpr(bytes, file); });
}

// Gives the image w x h R8G8B8A8 pixels from f(x, y).
inline void FillImage(Engine::Graphics::CImageBuffer& image, int32_t w, int32_t h,
                      const std::function<Pixel(int32_t, int32_t)>& f)
{
    image.Clear();
    image.m_pPixels = Engine::Graphics::AllocatePixels(static_cast<uint64_t>(w) * h * 4);
    image.m_bPixelsNotOwned = false;
    image.m_Width = w;
    image.m_Height = h;
    image.m_Format = Engine::Graphics::CPixelFormat::R8G8B8A8;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const Pixel p = f(x, y);
            std::memcpy(image.m_pPixels + (static_cast<size_t>(y) * w + x) * 4, p.data(), 4);
        }
}

inline Pixel PixelAt(const Engine::Graphics::CImageBuffer& image, int32_t x, int32_t y)
{
    Pixel p{};
    std::memcpy(p.data(), image.m_pPixels + (static_cast<size_t>(y) * image.m_Width + x) * 4, 4);
    return p;
}

}  // namespace SprTest
