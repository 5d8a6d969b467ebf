#pragma once
// The fixed-metric font the tests draw and measure text with: a sprite file of one frame a glyph, written by the
// content writer and read by the file's own load, every glyph 10 pixels wide but the space (5), lines of 20 pixels.
// Measured widths are then plain arithmetic: "2/5" is 30 pixels.

#include "engine/core/LocaleManager.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "tests/support/SprWriter.h"

#include <string>

namespace TestSupport {

// The glyphs the font has by default: lower-case letters, "O", "K", the space, the digits and what counters print.
inline constexpr const char16_t* kTestFontCharacters = u"abcdefghijklmnopqrstuvwxyzOK 0123456789/%";

// kCharacters: the characters the font has glyphs for; a character outside them has no glyph.
inline Engine::CRefPtr<Engine::Graphics::CFont> MakeTestFont(Engine::Graphics::CGraphics* pGraphics,
                                                             const char16_t* kCharacters = kTestFontCharacters) {
    using namespace Engine;
    using namespace Engine::Graphics;
    const int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(kCharacters));
    auto width = [](char16_t c) { return c == u' ' ? 5 : 10; };
    // Each glyph white ink on a clear ground: a box one pixel in from its edges.
    Content::SSprite font{"font", {}};
    for (int32_t i = 0; i < n; ++i) {
        Content::SImage& glyph = font.frames.emplace_back(width(kCharacters[i]), 20, 0x00FFFFFFu);
        for (int32_t y = 1; y + 1 < glyph.height; ++y)
            for (int32_t x = 1; x + 1 < glyph.width; ++x)
                glyph.pixels[(static_cast<size_t>(y) * glyph.width + x) * 4 + 3] = 255;
    }
    const CRefPtr<CSprFile> pFile = LoadSprFile(pGraphics, "test_font.spr", {font});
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
