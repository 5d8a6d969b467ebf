/*
 * Lays UTF-16 text out line by line and passes stretches of it to DrawLine, which measures,
 * collects or queues the glyphs. DrawText picks the plain layout, which breaks at newlines only,
 * or the wrapping one, which cuts the text into pairs of blanks and word before placing them. For
 * an animated text the caller turns collecting on, calls DrawText, applies a glyph transform to
 * m_Glyphs and then calls EmitGlyphs. The scratch tables are static and reused, so one wrapping
 * layout must not start inside another.
 */
#include "engine/graphics/TextRenderer.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/LineBreak.h"
#include "engine/graphics/sprites/SpriteInstance.h"

#include <algorithm>
#include <cmath>

namespace Engine::Graphics {

namespace {

// Shared by every wrapping layout and never shrunk, so that wrapping allocates only for a text longer than any
// before it.
std::vector<uint8_t> s_Breaks;
std::vector<CTextRenderer::SSegment> s_Segments;

// Serves the wrapping layout, where a lone carriage return ends a line too.
bool IsLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

int32_t TextLength(const char16_t* pText)
{
    int32_t n = 0;
    while (pText[n] != 0)
        ++n;
    return n;
}

// Raises the font's character spacing by the renderer's for the span of a measurement.
class CSpacingScope {
public:
    // The font is shared by reference, so the raised spacing would leak into other texts if it
    // outlived the measurement.
    CSpacingScope(CFont& font, float fExtra) : m_Font(font), m_fSaved(font.m_fCharacterSpacing)
    {
        font.m_fCharacterSpacing += fExtra;
    }
    // Putting the saved value back, rather than subtracting the extra, leaves no rounding drift in
    // the font.
    ~CSpacingScope() { m_Font.m_fCharacterSpacing = m_fSaved; }

private:
    CFont& m_Font;
    float m_fSaved;
};

}  // namespace

// m_pContext points into this very object, which is why the class cannot be copied: a copy would
// draw through the other renderer's context.
CTextRenderer::CTextRenderer(CGraphics* pGraphics) : m_OwnContext(pGraphics), m_pContext(&m_OwnContext)
{
    Reset();
}

// The own context is still built on the same graphics, because DrawText reads the font-name switch
// through it; the drawing goes to the given context.
CTextRenderer::CTextRenderer(CDrawContext& context) : m_OwnContext(context.m_pGraphics), m_pContext(&context)
{
    Reset();
}

CTextRenderer::~CTextRenderer()
{
    // A flush does nothing when no item was queued since the last one.
    if (m_pContext->m_pGraphics != nullptr)
        m_pContext->Flush();
    // When the renderer draws through its own context, the flush above has already covered it.
    if (m_pContext != &m_OwnContext && m_OwnContext.m_pGraphics != nullptr)
        m_OwnContext.Flush();
}

// The collected glyphs and the measured extent are left alone; a caller that reuses the renderer
// must deal with those itself.
void CTextRenderer::Reset()
{
    m_bCollect = false;
    m_pFont = nullptr;
    m_nColor = 0xFFFFFFFF;
    m_fTabWidth = 16.0f;
    m_fCharSpacing = 0.0f;
    m_fLineSpacing = 0.0f;
}

void CTextRenderer::SetFont(const CRefPtr<CFont>& pFont)
{
    m_pFont = pFont;
}

// Needs a font, as do the other layout helpers; DrawText checks for one before it calls them.
float CTextRenderer::LineHeight() const
{
    return m_pFont->GetLineHeightPixels();
}

float CTextRenderer::LineGap() const
{
    return m_pFont->GetLeading() + m_fLineSpacing;
}

float CTextRenderer::LinesHeight(int32_t nLines) const
{
    // The gap lies only between lines: three lines of height 20 with a gap of 4 take 60 + 8 = 68.
    return LineHeight() * static_cast<float>(nLines) + LineGap() * static_cast<float>(nLines - 1);
}

void CTextRenderer::DrawText(float x, float y, const char16_t* pText, int32_t nLength, float fBoxWidth,
                             float fBoxHeight, int32_t nLayoutFlags, uint32_t nDrawFlags)
{
    // Without a font there is nothing to lay out with; the measured extent stays as it was.
    if (!m_pFont)
        return;
    const CGraphics* pGraphics = m_OwnContext.m_pGraphics;
    if (pGraphics != nullptr && pGraphics->m_bShowFontNames) {
        // The font's name is drawn in place of the text. With no report text set, characters
        // missing from the name skip the reporting lookup.
        pText = m_pFont->GetWideId().CStr();
        nLength = -1;
        m_pReportText = nullptr;
    } else {
        // This is the whole text, not the current line, so a report about a missing character
        // shows its context.
        m_pReportText = pText;
    }
    m_bReportTextMade = false;
    if (pText == nullptr || pText[0] == 0)
        return;
    if (nLength < 0)
        nLength = TextLength(pText);
    if (nLayoutFlags & kWordWrap)
        LayoutWrapped(x, y, pText, nLength, fBoxWidth, fBoxHeight, nLayoutFlags, nDrawFlags);
    else
        LayoutPlain(x, y, pText, fBoxWidth, fBoxHeight, nLayoutFlags, nDrawFlags);
    m_pReportText = nullptr;
}

void CTextRenderer::LayoutPlain(float x, float y, const char16_t* pText, float fBoxWidth, float fBoxHeight,
                                int32_t nFlags, uint32_t nDrawFlags)
{
    const bool bMeasure = (nFlags & kMeasureOnly) != 0;
    float offset = 0.0f;
    // Lines are counted ahead because the first pen position depends on the total height. With a
    // box height of 100 and a text height of 68, bottom alignment starts at 32 and centring at 16;
    // a text taller than the box gets a negative offset and sticks out above.
    if (nFlags & kVerticalMask) {
        int32_t lines = 1;
        for (const char16_t* p = pText; *p != 0; ++p)
            lines += *p == u'\n' ? 1 : 0;
        const float m = fBoxHeight - LinesHeight(lines);
        offset = (nFlags & kVerticalMask) == kAlignBottom ? m : std::floor(m * 0.5f);
    }
    // With both bits set neither alignment matches below, and the line is placed at the left.
    const int32_t align = nFlags & 3;
    const float lineStep = LineHeight() + LineGap();
    const char16_t* pLine = pText;
    for (;;) {
        const char16_t* pEnd = pLine;
        while (*pEnd != 0 && *pEnd != u'\n')
            ++pEnd;
        const int32_t count = static_cast<int32_t>(pEnd - pLine);
        // An empty line draws nothing but still moves the offset down by one step.
        if (count > 0) {
            // A left-aligned line starts at the box's edge: its width is not needed.
            float penX = 0.0f;
            if (align == kAlignCentre || align == kAlignRight) {
                float width;
                {
                    // DrawLine adds the renderer's spacing between characters, so the width must
                    // include it or the aligned line would be off.
                    CSpacingScope spacing(*m_pFont, m_fCharSpacing);
                    width = m_pFont->GetTextWidth(pLine, m_fTabWidth, count, 1.0f);
                }
                const float r = fBoxWidth - width;
                // Rounded to a whole pixel, halves upward: 15 units of free room put a centred
                // line at 8.
                penX = align == kAlignCentre ? std::floor(r * 0.5f + 0.5f) : std::floor(r + 0.5f);
            }
            DrawLine(x, y, penX, offset, pLine, count, bMeasure, nDrawFlags);
        }
        if (*pEnd == 0)
            break;
        offset += lineStep;
        pLine = pEnd + 1;
    }
}

// Cuts the text into pairs of a blank run and a word, either of which may be empty. The counts of
// all segments add up to nLength, and LayoutWrapped relies on that to find each word by adding
// counts.
void CTextRenderer::SplitWords(const char16_t* pText, int32_t nLength, const uint8_t* pBreaks,
                               std::vector<SSegment>& segments)
{
    segments.clear();
    CFont& font = *m_pFont;
    const float spacing = font.m_fCharacterSpacing + m_fCharSpacing;
    int32_t i = 0;
    while (i < nLength) {
        SSegment run;
        while (i < nLength) {
            const char16_t c = pText[i];
            if (IsLineEnd(c)) {
                run.lineEnd = 1;
                run.whitespaceBeforeLineEnd = run.count;
                // Blanks before a line end take no room, but they stay in the count so that the
                // text position remains right.
                run.width = 0.0f;
                ++run.count;
                ++i;
                // A carriage return and newline pair is one line end of two code units; taken
                // apart it would give an extra empty line.
                if (c == u'\r' && i < nLength && pText[i] == u'\n') {
                    ++run.count;
                    ++i;
                }
                break;
            }
            // A blank after which no break is allowed belongs to the word, which keeps the two
            // together when lines wrap.
            if ((c != u'\t' && c != u' ') || pBreaks[i] == LB_BREAK_PROHIBITED)
                break;
            run.width += c == u'\t' ? m_fTabWidth : font.GetCharAdvance(c) + spacing;
            ++run.count;
            ++i;
        }
        SSegment word;
        char16_t previous = 0;
        // Blanks that follow a line end arrive here, since the run stopped at that line end; the
        // new line's indentation is thus kept as part of its first word.
        while (i < nLength && !IsLineEnd(pText[i])) {
            const char16_t c = pText[i];
            word.width += font.GetCharAdvance(c) + (word.count > 0 ? font.GetKerning(previous, c) : 0.0f) + spacing;
            ++word.count;
            previous = c;
            // The break value speaks for the place after the character, so the character is taken
            // first and then the word may end.
            if (pBreaks[i++] != LB_BREAK_PROHIBITED)
                break;
        }
        segments.push_back(run);
        segments.push_back(word);
    }
}

// Works in two passes: the first decides the line breaks and the position of each word in its
// line, the second aligns and draws. They cannot be merged, because vertical alignment needs the
// number of lines and horizontal alignment the width of a whole line.
void CTextRenderer::LayoutWrapped(float x, float y, const char16_t* pText, int32_t nLength, float fBoxWidth,
                                  float fBoxHeight, int32_t nFlags, uint32_t nDrawFlags)
{
    if (s_Breaks.size() < static_cast<size_t>(nLength))
        s_Breaks.resize(static_cast<size_t>(nLength));
    FindLineBreaks(pText, nLength, s_Breaks.data());
    SplitWords(pText, nLength, s_Breaks.data(), s_Segments);

    // Lines: word pieces, and marker pieces where a line ends (wrap set when the box width ended it).
    static std::vector<SLinePiece> s_Pieces;
    // The pieces point into the caller's text, so those left from an earlier call must go before
    // anything reads them.
    s_Pieces.clear();
    int32_t lines = 1;
    float pen = 0.0f;
    // False for the first line, so blanks that open the text keep their width; after a wrap they
    // are dropped.
    bool atLineStart = false;
    const char16_t* pPos = pText;
    for (size_t s = 0; s + 1 < s_Segments.size(); s += 2) {
        const SSegment& run = s_Segments[s];
        const SSegment& word = s_Segments[s + 1];
        if (run.lineEnd) {
            s_Pieces.push_back(SLinePiece{nullptr, 0, 0.0f, 0.0f, 0.0f, 1, 0});
            ++lines;
            pen = 0.0f;
            atLineStart = true;
        } else if (!atLineStart && pen != 0.0f && pen + run.width + word.width > fBoxWidth) {
            // With a box of 100, a pen at 70, blanks of 5 and a word of 30, the sum of 105 wraps
            // the word to 0. A word at pen 0 is not wrapped, however wide it is, so a word wider
            // than the box sticks out instead of leaving an empty line before it.
            s_Pieces.push_back(SLinePiece{nullptr, 0, 0.0f, 0.0f, 0.0f, 1, 1});
            ++lines;
            pen = 0.0f;
            atLineStart = true;
        }
        SLinePiece piece;
        piece.pText = pPos + run.count;
        piece.count = word.count;
        piece.wordWidth = word.width;
        if (atLineStart) {
            piece.x = pen;
            piece.spaceWidth = 0.0f;
            pen += word.width;
        } else {
            piece.x = pen + run.width;
            piece.spaceWidth = run.width;
            pen += run.width + word.width;
        }
        atLineStart = false;
        s_Pieces.push_back(piece);
        // Dropped blanks count here too, otherwise the next word would start too early in the
        // text.
        pPos += run.count + word.count;
    }

    float penY = 0.0f;
    if (nFlags & kVerticalMask) {
        const float m = fBoxHeight - LinesHeight(lines);
        penY = (nFlags & kVerticalMask) == kAlignBottom ? std::floor(m + 0.5f) : std::floor(m * 0.5f + 0.5f);
    }
    const bool bMeasure = (nFlags & kMeasureOnly) != 0;
    const bool bJustify = (nFlags & kJustify) != 0;
    const int32_t part = nFlags & 7;
    const float lineStep = LineHeight() + LineGap();
    float penX = 0.0f;
    bool lineStart = true;
    for (size_t p = 0; p < s_Pieces.size(); ++p) {
        if (s_Pieces[p].lineBreak) {
            // Markers that follow each other each add a step, which is how empty lines keep their
            // height.
            penY += lineStep;
            lineStart = true;
            continue;
        }
        if (lineStart) {
            lineStart = false;
            penX = 0.0f;
            if (part != 0) {
                size_t end = p;
                while (end < s_Pieces.size() && !s_Pieces[end].lineBreak)
                    ++end;
                // A line closed by a line end or by the end of the text is not wrapped and so is
                // not stretched.
                const bool wrapped = end < s_Pieces.size() && s_Pieces[end].wrap;
                const size_t words = end - p;
                float sum = 0.0f;
                for (size_t q = p; q < end; ++q) {
                    sum += s_Pieces[q].wordWidth;
                    if (q + 1 != end && !bJustify)
                        sum += s_Pieces[q].spaceWidth;
                }
                if (bJustify && words > 1 && wrapped) {
                    // Here sum holds the words alone: three words of 70 in all in a box of 100 get
                    // gaps of 15. At least two words are required, which also keeps the divisor
                    // above zero.
                    const float gap = (fBoxWidth - sum) / static_cast<float>(words - 1);
                    for (size_t q = p; q < end; ++q) {
                        s_Pieces[q].spaceWidth = gap;
                        // Each position builds on the one before it, so the pieces must be moved
                        // from left to right.
                        if (q > p)
                            s_Pieces[q].x = s_Pieces[q - 1].x + s_Pieces[q - 1].wordWidth + gap;
                    }
                }
                // Justification with an alignment leaves the pen at the box's left edge.
                if (part == kAlignCentre)
                    penX = std::floor((fBoxWidth - sum) * 0.5f + 0.5f);
                else if (part == kAlignRight)
                    penX = std::floor(fBoxWidth - sum + 0.5f);
            }
        }
        const SLinePiece& piece = s_Pieces[p];
        if (piece.count > 0)
            DrawLine(x, y, piece.x + penX, penY, piece.pText, piece.count, bMeasure, nDrawFlags);
    }
}

// Walks the pen over the characters and gives each glyph found to one of three outputs. Measuring
// wins over collecting, and both leave the draw context untouched. The pen itself is never
// rounded, only the positions taken from it, so rounding errors do not add up along the line.
void CTextRenderer::DrawLine(float x, float y, float px, float py, const char16_t* pLine, int32_t nCount,
                             bool bMeasure, uint32_t nDrawFlags)
{
    CFont& font = *m_pFont;
    const float s = font.GetSpriteScale();
    CSpriteInstance* pSprite = font.GetSprite();
    const float f = pSprite != nullptr ? SpriteResolutionFactor(*pSprite) : 1.0f;
    const float lineHeight = LineHeight();
    const float padLeft = static_cast<float>(font.m_nLetterPaddingLeft);
    const float padRight = static_cast<float>(font.m_nLetterPaddingRight);
    const float padTop = static_cast<float>(font.m_nLetterPaddingTop);
    const float padBottom = static_cast<float>(font.m_nLetterPaddingBottom);
    int32_t count = 0;
    char16_t previous = 0;
    for (int32_t i = 0; i < nCount; ++i) {
        const char16_t c = pLine[i];
        float step = 0.0f;
        if (c == u'\t') {
            step = m_fTabWidth;
            // Starting the count again keeps kerning and character spacing away from the first
            // character after a tab.
            count = 0;
        } else {
            if (++count > 1) {
                step = font.m_fCharacterSpacing + m_fCharSpacing;
                px += s * font.GetKerning(previous, c) + step;
            }
            CFont::SGlyph glyph;
            bool found = font.FindGlyph(c, false, nullptr, glyph);
            if (!found && m_pReportText != nullptr) {
                // The text is copied for the report only when a character is missing.
                if (!m_bReportTextMade) {
                    // One copy serves every missing character of the same DrawText call, which
                    // clears the flag at its start.
                    m_ReportText = CWString::FromUtf16(m_pReportText);
                    m_bReportTextMade = true;
                }
                found = font.FindGlyph(c, true, &m_ReportText, glyph);
            }
            const int32_t frame = glyph.m_nFrame;
            const float advance = glyph.m_fAdvance;
            float sx, sy;
            if (s == 1.0f) {
                sx = std::floor(px + 0.5f);
                sy = std::floor(py + 0.5f);
            } else {
                // Snaps to the sprite's stored pixels instead of whole display pixels: with f = 2
                // and s = 0.5 a pen at 10.3 becomes 21 stored pixels, or 10.5.
                sx = std::floor(f * px + 0.5f) * s;
                sy = std::floor(f * py + 0.5f) * s;
            }
            if (found) {
                // Replaces the spacing held in step, which was already added to the pen above.
                step = s * (padLeft + advance + padRight);
                const float cornerX =
                    x + sx + s * (padLeft + static_cast<float>(glyph.m_nBitmapOffsetX - font.m_nTexturePaddingLeft));
                // The frame's corner moves back by the texture padding: with scale 1, letter
                // padding 1, bitmap offset 2 and texture padding 1 it lies 2 below the rounded
                // pen.
                const float cornerY =
                    y + sy + s * (padTop + static_cast<float>(glyph.m_nBitmapOffsetY - font.m_nTexturePaddingTop));
                if (bMeasure) {
                    // The top and bottom paddings are in the line height already and count once more here.
                    const float right = sx + s * advance + s * (padLeft + padRight);
                    const float bottom = sy + lineHeight + s * (padTop + padBottom);
                    // The extent is relative to the box's corner and only ever grows, so it covers
                    // all lines of the layout, and earlier layouts too unless it is reset.
                    m_fMeasuredWidth = std::max(m_fMeasuredWidth, right);
                    m_fMeasuredHeight = std::max(m_fMeasuredHeight, bottom);
                } else if (m_bCollect) {
                    CTextGlyph record;
                    record.x = cornerX;
                    record.y = cornerY;
                    // The pivot is half a step from the pen, not half a frame from the corner, so
                    // glyphs of different shapes turn about the middle of their cells.
                    record.pivotX = x + sx + step / 2.0f;
                    record.pivotY = y + sy + lineHeight / 2.0f;
                    record.pSprite = pSprite;
                    record.frame = frame;
                    record.code = static_cast<uint16_t>(c);
                    record.colour = m_nColor;
                    record.drawFlags = nDrawFlags;
                    m_Glyphs.push_back(record);
                } else if (pSprite != nullptr) {
                    // All glyphs of the font share this one sprite instance, so the frame must be
                    // set right before each draw.
                    pSprite->m_Item.m_nFrame = frame;
                    DrawSprite(*m_pContext, *pSprite, cornerX, cornerY, m_nColor, nDrawFlags);
                }
            }
        }
        px += step;
        previous = c;
    }
}

void CTextRenderer::EmitGlyphs()
{
    // The list is not emptied, so a second call queues the same glyphs again. Colour and flags
    // come from the records, and a later change of m_nColor has no effect on them.
    for (const CTextGlyph& glyph : m_Glyphs) {
        if (glyph.pSprite == nullptr)
            continue;
        glyph.pSprite->m_Item.m_nFrame = glyph.frame;
        DrawSpritePivot(*m_pContext, *glyph.pSprite, Geometry::CVector2{glyph.x, glyph.y}, glyph.angle,
                        Geometry::CVector2{glyph.scaleX, glyph.scaleY}, Geometry::CVector2{glyph.pivotX, glyph.pivotY},
                        glyph.colour, glyph.drawFlags);
    }
}

void DrawTextUtf8(CTextRenderer& renderer, float x, float y, const CString& text, float fBoxWidth, float fBoxHeight,
                  int32_t nLayoutFlags, uint32_t nDrawFlags)
{
    // The converted text has to live until DrawText returns; collected glyphs keep character codes
    // and no pointer into it.
    const CWString wide = Utf8ToWide(text);
    renderer.DrawText(x, y, wide.CStr(), wide.GetLength(), fBoxWidth, fBoxHeight, nLayoutFlags, nDrawFlags);
}

void DrawTextString(CTextRenderer& renderer, float x, float y, const CString& text, float fBoxWidth, float fBoxHeight,
                    int32_t nLayoutFlags, uint32_t nDrawFlags)
{
    DrawTextUtf8(renderer, x, y, text, fBoxWidth, fBoxHeight, nLayoutFlags, nDrawFlags);
}

void DrawTextSpan(CTextRenderer& renderer, float fLeft, float fTop, float fRight, float fBottom, const CString& text,
                  int32_t nLayoutFlags, uint32_t nDrawFlags)
{
    DrawTextString(renderer, fLeft, fTop, text, fRight - fLeft, fBottom - fTop, nLayoutFlags, nDrawFlags);
}

Geometry::CVector2 MeasureText(CTextRenderer& renderer, const CString& text, float fBoxWidth, int32_t nLayoutFlags)
{
    // DrawLine only raises these maxima, so an old, larger extent would hide the new one.
    renderer.m_fMeasuredWidth = 0.0f;
    renderer.m_fMeasuredHeight = 0.0f;
    // The box height is 0 here, so vertical alignment would push the lines above the box and spoil
    // the height; its bits are removed. Horizontal alignment stays in force: a centred line of 40
    // in a box of 100 reaches from 30 to 70 and gives a width of 70 when paddings are 0.
    DrawTextUtf8(renderer, 0.0f, 0.0f, text, fBoxWidth, 0.0f,
                   (nLayoutFlags & ~CTextRenderer::kVerticalMask) | CTextRenderer::kMeasureOnly, 0);
    return {renderer.m_fMeasuredWidth, renderer.m_fMeasuredHeight};
}

Geometry::CVector2 MeasureText(CTextRenderer& renderer, const char* szText, float fBoxWidth, int32_t nLayoutFlags)
{
    return MeasureText(renderer, CString(szText != nullptr ? szText : ""), fBoxWidth, nLayoutFlags);
}

}  // namespace Engine::Graphics
