#pragma once
// Bitmap fonts of the sample made by the engine's font generator over FreeType from an installed Debian face: the
// glyph images become the frames of one sprite of "spr/fonts.spr" (frame i is glyph i) and the metrics, offsets,
// advances and kerning become the font record of the locale file. The same glyphs draw the labels of the sample's
// pictures.

#include "engine/graphics/fonts/FontGlyphSink.h"
#include "tools/content/StartupContent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SampleGame {

class CSampleFont {
public:
    // The face the fonts are made from, as fontconfig finds it.
    static constexpr const char* kFace = "DejaVu Sans";
    // The printable ASCII characters: every text of the sample and every typed profile name is made of them.
    static const std::string& Characters();

    // Generates the face at a size in points; the glyphs become the frames of the sprite of that name.
    CSampleFont(const std::string& sprite, float fPointSize);

    const std::string& GetSprite() const { return m_sprite.name; }
    // The sprite of the fonts file, one frame per glyph in glyph order.
    const Content::SSprite& GetGlyphSprite() const { return m_sprite; }
    // The locale's record of this font under an id ("font" element of the locale XML), for the touch device named
    // (none: the font of every other screen).
    std::string LocaleRecord(const std::string& id, const std::string& device = std::string()) const;

    // Draws a line of text into the picture with its top-left corner at (x, y), blended over what is there.
    void Draw(Content::SImage& image, int32_t x, int32_t y, const std::string& text, uint32_t color) const;
    int32_t TextWidth(const std::string& text) const;
    // Draws it centred on x.
    void DrawCentred(Content::SImage& image, int32_t x, int32_t y, const std::string& text, uint32_t color) const;
    int32_t GetLineHeight() const { return m_nLineHeight; }

private:
    using SGlyph = Engine::Graphics::CGeneratedFontSink::CCharEntry;

    const SGlyph* Find(uint32_t code, size_t* pIndex) const;

    Content::SSprite m_sprite;
    // As the generator gave them: glyph i is frame i of the sprite.
    std::vector<SGlyph> m_glyphs;
    std::vector<Engine::Graphics::CFontGlyphSink::CKerningPair> m_kerning;
    int32_t m_nAscent = 0;
    int32_t m_nLineHeight = 0;
    int32_t m_nLeading = 0;
    // The transparent border around every glyph image.
    int32_t m_nPadding = 1;
};

}  // namespace SampleGame
