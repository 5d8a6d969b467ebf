#pragma once
// What the font generator hands its results to, and the sink that gathers them for a generated font: padded 32-bit
// glyph images in glyph order, the character entries, the kerning pairs and the metrics.

#include "engine/core/Referenced.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Font.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Engine::Graphics {

class CFontGlyphSink {
public:
    // An image made for one glyph: the address of its first inner pixel, the row pitch in bytes and the bitmap.
    struct CGlyphBitmap {
        uint8_t* pPixels = nullptr;
        int32_t pitch = 0;
        CRefPtr<CBitmap> bitmap;
    };

    struct CKerningPair {
        uint32_t first = 0;
        uint32_t second = 0;
        // In pixels.
        float amount = 0.0f;
    };

    virtual ~CFontGlyphSink() = default;

    // Makes room for the number of glyphs about to be added.
    virtual void Reserve(int32_t glyphCount) = 0;
    // A transparent 32-bit image with room for a glyph of width x height pixels.
    virtual CGlyphBitmap AllocateGlyphBitmap(int32_t width, int32_t height) = 0;
    // Adds glyph number glyph: its image, its offsets from the pen position, its character and advance in pixels.
    virtual void AddGlyph(int32_t glyph, const CGlyphBitmap& bitmap, int32_t left, int32_t top, uint32_t code,
                          float advance) = 0;
    // Takes the kerning pairs, ordered by first and then second character.
    virtual void SetKerningPairs(const std::vector<CKerningPair>& pairs) = 0;
    // Takes the ascent, the line height and the gap between lines, in whole pixels.
    virtual void SetMetrics(int32_t ascent, int32_t lineHeight, int32_t lineGap) = 0;
};

// Gathers a generated font. Every glyph image carries a transparent border of the paddings around it so that
// filtering never bleeds a neighbour into it once the images share a texture. With a font, the characters, kerning
// pairs and metrics also go into it as they arrive; the glyph images wait for BuildGeneratedFontSprite.
class CGeneratedFontSink : public CFontGlyphSink {
public:
    CGeneratedFontSink() = default;
    explicit CGeneratedFontSink(CRefPtr<CFont> pFont) : m_pFont(std::move(pFont)) {}

    // One character of the font; frame is the glyph number, which is also the glyph's image index.
    struct CCharEntry {
        uint32_t code = 0;
        int32_t frame = 0;
        int32_t offsetX = 0;
        int32_t offsetY = 0;
        float advance = 0.0f;
    };

    void Reserve(int32_t glyphCount) override;
    // Throws "Engine::Graphics::CFontGenerator(...) : FAILED : AllocateGlyphBitmap" when the image cannot be made.
    CGlyphBitmap AllocateGlyphBitmap(int32_t width, int32_t height) override;
    void AddGlyph(int32_t glyph, const CGlyphBitmap& bitmap, int32_t left, int32_t top, uint32_t code,
                  float advance) override;
    void SetKerningPairs(const std::vector<CKerningPair>& pairs) override;
    void SetMetrics(int32_t ascent, int32_t lineHeight, int32_t lineGap) override;

    int32_t m_PaddingLeft = 1;
    int32_t m_PaddingTop = 1;
    int32_t m_PaddingRight = 1;
    int32_t m_PaddingBottom = 1;

    // Glyph images, paddings included, in glyph order.
    std::vector<CRefPtr<CBitmap>> m_Bitmaps;
    std::vector<CCharEntry> m_Chars;
    std::vector<CKerningPair> m_KerningPairs;
    int32_t m_Ascent = 0;
    int32_t m_LineHeight = 0;
    float m_Leading = 0.0f;
    // The font being filled; may be null.
    CRefPtr<CFont> m_pFont;
};

}  // namespace Engine::Graphics
