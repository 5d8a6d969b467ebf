/*
 * Collects the generator's results in public members and, when a font is attached, copies
 * characters, kerning and metrics into it as well. Each image is first allocated, then filled by
 * the caller through the returned address, and finally stored by AddGlyph.
 */
#include "engine/graphics/fonts/FontGlyphSink.h"

#include "engine/core/Exception.h"

namespace Engine::Graphics {

void CGeneratedFontSink::Reserve(int32_t glyphCount)
{
    // A negative count would turn into a huge size_t.
    if (glyphCount <= 0)
        return;
    m_Bitmaps.reserve(static_cast<size_t>(glyphCount));
    m_Chars.reserve(static_cast<size_t>(glyphCount));
}

CFontGlyphSink::CGlyphBitmap CGeneratedFontSink::AllocateGlyphBitmap(int32_t width, int32_t height)
{
    // Summed in 64 bits so that large sides cannot overflow before the range check.
    const int64_t fullWidth = int64_t{width} + m_PaddingLeft + m_PaddingRight;
    const int64_t fullHeight = int64_t{height} + m_PaddingTop + m_PaddingBottom;
    CRefPtr<CBitmap> bitmap(new CBitmap);
    bitmap->m_Format = CPixelFormat::R8G8B8A8;
    // Create refuses sides that are negative or too large together; the sides must also fit its int32 arguments.
    if (width < 0 || height < 0 || fullWidth > INT32_MAX || fullHeight > INT32_MAX ||
        !bitmap->Create(static_cast<int32_t>(fullWidth), static_cast<int32_t>(fullHeight)) || !bitmap->m_pPixels)
        throw CException("Engine::Graphics::CFontGenerator(...) : FAILED : AllocateGlyphBitmap");
    CGlyphBitmap result;
    result.pitch = bitmap->m_Width * 4;
    // Skips the top and left padding. A glyph 10 pixels wide with paddings of 1 has a pitch of 48,
    // so its first pixel is at byte 52.
    result.pPixels = bitmap->m_pPixels + static_cast<size_t>(m_PaddingTop) * static_cast<size_t>(result.pitch) +
                     static_cast<size_t>(m_PaddingLeft) * 4;
    result.bitmap = bitmap;
    return result;
}

void CGeneratedFontSink::AddGlyph(int32_t glyph, const CGlyphBitmap& bitmap, int32_t left, int32_t top,
                                  uint32_t code, float advance)
{
    // Images are appended, so glyphs must arrive in number order for the number to serve as image
    // index.
    m_Bitmaps.push_back(bitmap.bitmap);
    m_Chars.push_back(CCharEntry{code, glyph, left, top, advance});
    if (m_pFont)
        m_pFont->AddChar(glyph, code, left, top, advance);
}

void CGeneratedFontSink::SetKerningPairs(const std::vector<CKerningPair>& pairs)
{
    m_KerningPairs = pairs;
    if (!m_pFont)
        return;
    m_pFont->m_kerning.clear();
    m_pFont->m_kerning.reserve(pairs.size());
    for (const CKerningPair& pair : pairs)
        m_pFont->m_kerning.push_back(CFont::KerningPair{pair.first, pair.second, pair.amount});
    // The list was just replaced, so any earlier sorted state no longer applies.
    m_pFont->m_bKerningSorted = false;
}

void CGeneratedFontSink::SetMetrics(int32_t ascent, int32_t lineHeight, int32_t lineGap)
{
    m_Ascent = ascent;
    m_LineHeight = lineHeight;
    m_Leading = static_cast<float>(lineGap);
    if (m_pFont) {
        m_pFont->m_nAscent = ascent;
        m_pFont->m_nLineHeight = lineHeight;
        m_pFont->m_fLeading = m_Leading;
    }
}

}  // namespace Engine::Graphics
