#pragma once
// Helpers shared by the sprite-file tests: reading sprite files from bytes, catching their failures, and pages
// drawn in code.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/sprites/AnimBitmap.h"
#include "engine/graphics/sprites/SprFile.h"
#include "engine/graphics/tests/ImageTestSupport.h"

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace SprTest {

using Pixel = ImageTest::Pixel;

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

// Pixel images are built and read as in the image codec tests.
inline void FillImage(Engine::Graphics::CImageBuffer& image, int32_t w, int32_t h,
                      const std::function<Pixel(int32_t, int32_t)>& f)
{
    ImageTest::Fill(image, w, h, f);
}

inline Pixel PixelAt(const Engine::Graphics::CImageBuffer& image, int32_t x, int32_t y)
{
    return ImageTest::At(image, x, y);
}

}  // namespace SprTest
