/*
 * Rasterises one face at one size in the constructor and keeps the glyph images, metrics and
 * kerning for two uses. LocaleRecord writes the numbers out as a font element, while Draw blends
 * the same images into a picture. Both rely on glyph i having its image in frame i, so the two
 * lists must keep the generator's order. Nothing changes after construction, so the other methods
 * can be called in any order.
 */
#include "tools/samplegame/SampleFonts.h"

#include "engine/graphics/fonts/FontGenerator.h"
#include "engine/graphics/fonts/FontGlyphSink.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace SampleGame {

namespace {

// The results stand inside double-quoted attributes, so the quote is replaced along with the
// markup characters. All four occur in the printable set, so an unescaped symbol list would break
// the XML.
std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A whole number when the value is one, else as the locale reader parses decimals.
std::string Number(float value) {
    // The stream's default format drops trailing zeros: 7.0 becomes "7" and 7.25 stays "7.25",
    // where std::to_string would give "7.000000".
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

const std::string& CSampleFont::Characters() {
    // Built on the first call and shared afterwards. The codes run from 32 (space) to 126 (tilde),
    // which makes 95 characters.
    static const std::string characters = [] {
        std::string text;
        for (char c = 32; c < 127; ++c)
            text += c;
        return text;
    }();
    return characters;
}

CSampleFont::CSampleFont(const std::string& sprite, float fPointSize) {
    using Engine::Graphics::CFontGenerator;
    CFontGenerator::CParams params;
    params.m_fSize = fPointSize;
    params.m_Characters = Engine::Utf8ToWide(Characters().c_str());
    // The font's own hinter, as the renderer's generated fonts use.
    params.m_nHintingMode = 2;
    const CFontGenerator::CFontData data =
        CFontGenerator::CFontData::CreateFromSystemFont(Engine::Utf8ToWide(kFace), fPointSize);
    // Constructing the generator does the whole job: the sink is read right after it, with no
    // further call.
    Engine::Graphics::CGeneratedFontSink sink;
    CFontGenerator generator(data, sink, params);

    // The left padding stands for all four sides: LocaleRecord writes it for each, and Draw
    // subtracts it on both axes.
    m_nPadding = sink.m_PaddingLeft;
    m_nAscent = sink.m_Ascent;
    m_nLineHeight = sink.m_LineHeight;
    m_nLeading = static_cast<int32_t>(sink.m_Leading);
    m_sprite.name = sprite;
    for (const auto& pBitmap : sink.m_Bitmaps) {
        Content::SImage& frame = m_sprite.frames.emplace_back();
        frame.width = pBitmap->m_Width;
        frame.height = pBitmap->m_Height;
        // Four bytes a pixel, so a 10 by 12 glyph takes 480. The bytes are copied because the sink
        // ends with this constructor.
        const size_t nBytes = static_cast<size_t>(frame.width) * frame.height * 4;
        frame.pixels.assign(pBitmap->m_pPixels, pBitmap->m_pPixels + nBytes);
    }
    m_glyphs = sink.m_Chars;
    m_kerning = sink.m_KerningPairs;
}

std::string CSampleFont::LocaleRecord(const std::string& id, const std::string& device) const {
    std::string symbols, offsetsX, offsetsY, advances;
    for (const SGlyph& glyph : m_glyphs) {
        symbols += static_cast<char>(glyph.code);
        // Read before anything is appended, so the offsets' list is empty for the first glyph only
        // and one test serves all three lists. The numbers are parted by spaces, the symbols by
        // nothing, and the nth number belongs to the nth symbol.
        const char* pSeparator = offsetsX.empty() ? "" : " ";
        offsetsX += pSeparator + std::to_string(glyph.offsetX);
        offsetsY += pSeparator + std::to_string(glyph.offsetY);
        advances += pSeparator + Number(glyph.advance);
    }
    std::string xml = "<font id=\"" + id + "\"" + (device.empty() ? "" : " device=\"" + device + "\"") +
                      " sprite=\"" + m_sprite.name + "\" ascent=\"" +
                      std::to_string(m_nAscent) + "\" height=\"" + std::to_string(m_nLineHeight) +
                      "\" external_leading=\"" + std::to_string(m_nLeading) + "\"";
    for (const char* pSide : {"left", "top", "right", "bottom"})
        xml += std::string(" texture_padding_") + pSide + "=\"" + std::to_string(m_nPadding) + "\"";
    xml += ">\n  <chars symbol=\"" + XmlEscaped(symbols) + "\" bitmap_offset_x=\"" + offsetsX +
           "\" bitmap_offset_y=\"" + offsetsY + "\" horz_advance=\"" + advances + "\"/>\n";
    // Without pairs the element is left out rather than written with empty attributes.
    if (!m_kerning.empty()) {
        std::string first, second, amounts;
        for (const auto& pair : m_kerning) {
            first += static_cast<char>(pair.first);
            second += static_cast<char>(pair.second);
            amounts += (amounts.empty() ? "" : " ") + Number(pair.amount);
        }
        xml += "  <kern_pairs first=\"" + XmlEscaped(first) + "\" second=\"" + XmlEscaped(second) + "\" amount=\"" +
               amounts + "\"/>\n";
    }
    return xml + "</font>\n";
}

// Returns null for a character without a glyph and then leaves the index as it was. On a hit the
// index is also the frame number.
const CSampleFont::SGlyph* CSampleFont::Find(uint32_t code, size_t* pIndex) const {
    for (size_t i = 0; i < m_glyphs.size(); ++i)
        if (m_glyphs[i].code == code) {
            *pIndex = i;
            return &m_glyphs[i];
        }
    return nullptr;
}

// Rounds once, after adding up: three advances of 7.4 make 22.2 and give 22, where rounding each
// would give 21. Characters without a glyph add nothing.
int32_t CSampleFont::TextWidth(const std::string& text) const {
    float width = 0.0f;
    for (char c : text) {
        size_t index = 0;
        if (const SGlyph* pGlyph = Find(static_cast<uint8_t>(c), &index))
            width += pGlyph->advance;
    }
    return static_cast<int32_t>(std::lround(width));
}

void CSampleFont::Draw(Content::SImage& image, int32_t x, int32_t y, const std::string& text, uint32_t color) const {
    // The pen keeps its fraction from glyph to glyph, and only the place of each image is rounded.
    float pen = static_cast<float>(x);
    uint32_t previous = 0;
    for (char c : text) {
        const uint32_t code = static_cast<uint8_t>(c);
        for (const auto& pair : m_kerning)
            if (pair.first == previous && pair.second == code)
                pen += pair.amount;
        // Set before the glyph is looked up, so a character that is skipped still parts its
        // neighbours and they are not kerned as a pair.
        previous = code;
        size_t index = 0;
        const SGlyph* pGlyph = Find(code, &index);
        if (pGlyph == nullptr)
            continue;
        const Content::SImage& glyph = m_sprite.frames[index];
        // The image includes its border, so the padding is taken off to put the ink at the offset:
        // pen 20.6, offset 1 and padding 1 give 21.
        const int32_t left = static_cast<int32_t>(std::lround(pen)) + pGlyph->offsetX - m_nPadding;
        const int32_t top = y + pGlyph->offsetY - m_nPadding;
        for (int32_t gy = 0; gy < glyph.height; ++gy)
            for (int32_t gx = 0; gx < glyph.width; ++gx) {
                const int32_t px = left + gx, py = top + gy;
                if (px < 0 || py < 0 || px >= image.width || py >= image.height)
                    continue;
                // The glyph's coverage is its alpha; the text's colour is blended over the picture with it.
                const uint32_t coverage = glyph.pixels[(static_cast<size_t>(gy) * glyph.width + gx) * 4 + 3];
                // The colour's top byte scales the coverage: 128 under an opacity of 128 gives 64.
                const uint32_t alpha = coverage * (color >> 24) / 255;
                uint8_t* pPixel = &image.pixels[(static_cast<size_t>(py) * image.width + px) * 4];
                for (int32_t channel = 0; channel < 3; ++channel) {
                    const uint32_t source = (color >> (8 * channel)) & 0xFF;
                    // With source 255, alpha 64 and 100 in the picture this is (16320 + 19100) /
                    // 255, which gives 138.
                    pPixel[channel] = static_cast<uint8_t>((source * alpha + pPixel[channel] * (255 - alpha)) / 255);
                }
                // The larger alpha stays, so text never makes an opaque picture see-through, yet
                // shows on a transparent one.
                pPixel[3] = static_cast<uint8_t>(std::max<uint32_t>(pPixel[3], alpha));
            }
        pen += pGlyph->advance;
    }
}

void CSampleFont::DrawCentred(Content::SImage& image, int32_t x, int32_t y, const std::string& text,
                              uint32_t color) const {
    Draw(image, x - TextWidth(text) / 2, y, text, color);
}

}  // namespace SampleGame
