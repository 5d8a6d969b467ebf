#pragma once
// Sprite files for the run-time tests: sprites drawn in code, cut into pages by the page builder and written with
// the engine's writer into a temporary data folder that the file manager reads.

#include "engine/core/FileManager.h"
#include "engine/graphics/sprites/SprDocument.h"
#include "engine/graphics/sprites/SprFile.h"
#include "engine/graphics/sprites/SprProfile.h"
#include "engine/graphics/tests/ImageTestSupport.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/SprWriter.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <string>
#include <vector>

namespace SprRuntimeTest {

using Pixel = ImageTest::Pixel;
using PixelFunction = std::function<Pixel(int32_t, int32_t)>;

struct CSpriteSpec {
    std::string name;
    std::vector<std::pair<int32_t, int32_t>> frames;
    PixelFunction pixels;
    bool freeAfterCreate = false;
    uint16_t scale = 256;
    // Frames are cropped to their visible pixels; off, every frame is one whole part from its corner.
    bool autoCrop = true;
    // Frames are cut into parts by this split mode on a 2 x 2 grid; -1 keeps them whole.
    int32_t splitMode = -1;
};

// Each pixel tells its position; opaque.
inline Pixel Numbered(int32_t x, int32_t y)
{
    return {static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 5), static_cast<uint8_t>(x + y), 255};
}

// The bytes of a sprite file of the sprites on pages of the given size (PNG pages with alpha).
inline std::vector<uint8_t> BuildSpr(const std::vector<CSpriteSpec>& sprites, uint32_t page = 128,
                                     uint32_t imageFormat = 6, bool partBorder = true, uint32_t pageHeight = 0)
{
    SprSDK::CSprDocument document;
    SprSDK::CSprProfile* pProfile = document.AddProfile("test");
    pProfile->m_PageWidth = page;
    pProfile->m_PageHeight = pageHeight != 0 ? pageHeight : page;
    pProfile->m_ImageFormat = imageFormat;
    pProfile->m_bPartBorder = partBorder;
    pProfile->m_bAlignTo8 = partBorder;
    for (const CSpriteSpec& spec : sprites) {
        SprSDK::CSprDocumentSprite* pSprite = document.AddSprite(spec.name.c_str());
        pSprite->m_bFreeAfterCreate = spec.freeAfterCreate;
        pSprite->m_Scale = spec.scale;
        pSprite->m_bAutoCrop = spec.autoCrop;
        if (spec.splitMode >= 0) {
            pSprite->m_bOptimizeParts = true;
            pSprite->m_SplitMode = spec.splitMode;
            pSprite->m_GridColumns = 2;
            pSprite->m_GridRows = 2;
        }
        int index = 0;
        for (const auto& [w, h] : spec.frames) {
            Engine::Graphics::CImageBuffer pixels;
            ImageTest::Fill(pixels, w, h, spec.pixels ? spec.pixels : PixelFunction(Numbered));
            pSprite->AddFrame(pixels, std::to_string(index++).c_str());
        }
    }
    SprSDK::CSprFile file;
    int64_t estimate = 0;
    document.BuildPages(estimate, file);
    return TestSupport::WriteSprBytes(file);
}

// A temporary data folder the global file manager reads loose files from, and a null renderer.
class CSprDataFolder {
public:
    CSprDataFolder()
    {
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(m_dir.Path().c_str());
    }
    ~CSprDataFolder()
    {
        m_graphics.ReleaseSpriteFiles();
        CFileManager::GetInstance().Reset();
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        m_dir.Write(name, std::string(bytes.begin(), bytes.end()));
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGraphics_Null m_graphics{nullptr};
};

}  // namespace SprRuntimeTest
