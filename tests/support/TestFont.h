#pragma once
// The fixed-metric font the tests draw and measure text with: made in code over one white image, every glyph 10
// pixels wide but the space (5), lines of 20 pixels. Measured widths are then plain arithmetic: "2/5" is 30 pixels.

#include "engine/core/LocaleManager.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/tests/ImageTestSupport.h"

#include <string>

namespace TestSupport {

// The glyphs the font has by default: lower-case letters, "O", "K", the space, the digits and what counters print.
inline constexpr const char16_t* kTestFontCharacters = u"abcdefghijklmnopqrstuvwxyzOK 0123456789/%";

// kCharacters: the characters the font has glyphs for; a character outside them has no glyph.
inline Engine::CRefPtr<Engine::Graphics::CFont> MakeTestFont(Engine::Graphics::CGraphics* pGraphics,
                                                             const char16_t* kCharacters = kTestFontCharacters) {
    using namespace Engine;
    using namespace Engine::Graphics;
    CRefPtr<CSprFile> pFile(new CSprFile("test_font.spr", pGraphics));
    CSprFileData& data = pFile->m_Data;
    data.ReserveImages(1);
    data.ReserveSprites(1);
    auto* pImage = static_cast<SprFile::CImage*>(data.CreateImage());
    ImageTest::Fill(*pImage, 64, 64, [](int32_t, int32_t) { return ImageTest::Pixel{255, 255, 255, 255}; });
    data.AddImage(pImage);
    SprSDK::CAnimSpriteData* pSprite = data.CreateSprite();
    pSprite->m_Name = "font";
    const int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(kCharacters));
    auto width = [](char16_t c) { return c == u' ' ? 5 : 10; };
    for (int32_t i = 0; i < n; ++i) {
        SprSDK::CSprFrame frame(pSprite);
        frame.m_Width = width(kCharacters[i]);
        frame.m_Height = 20;
        SprSDK::CSprFramePart part;
        part.m_pImage = pImage;
        part.m_Right = frame.m_Width;
        part.m_Bottom = frame.m_Height;
        part.m_bTransparent = true;
        frame.m_Parts.push_back(part);
        pSprite->m_Frames.push_back(frame);
    }
    data.AddSprite(pSprite);
    pFile->CreateTextures();
    CLocaleManager::CFontInfo info;
    info.m_id = "test";
    info.m_sprite = "font";
    info.m_nHeight = 20;
    for (int32_t i = 0; i < n; ++i) {
        CLocaleManager::CGlyph glyph;
        glyph.m_nCode = kCharacters[i];
        glyph.m_fHorzAdvance = static_cast<float>(width(kCharacters[i]));
        info.m_glyphs.push_back(glyph);
    }
    return CRefPtr<CFont>(new CFont(pGraphics, pFile, "font", info));
}

}  // namespace TestSupport
