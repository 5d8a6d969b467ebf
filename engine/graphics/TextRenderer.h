#pragma once
// Text drawing: UTF-16 text laid out in a box with a sprite font, each visible character queued as one sprite of
// the font's glyph frame. The same layout measures text (measure-only mode) or keeps the glyphs for a glyph
// transform (collecting mode). Layout flags: bits 0-1 horizontal alignment (1 centred, 2 right), 0x4 justify
// wrapped lines, 0x30 vertical alignment (0x10 bottom, 0x20 or 0x30 centred), 0x40 word wrap, 0x100 measure only.
// Main thread only: wrapping layouts share static scratch tables.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextEffects.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {

class CGraphics;

class CTextRenderer {
public:
    static constexpr int32_t kAlignCentre = 0x1;
    static constexpr int32_t kAlignRight = 0x2;
    static constexpr int32_t kJustify = 0x4;
    static constexpr int32_t kVerticalMask = 0x30;
    static constexpr int32_t kAlignBottom = 0x10;
    static constexpr int32_t kAlignMiddle = 0x20;
    static constexpr int32_t kWordWrap = 0x40;
    static constexpr int32_t kMeasureOnly = 0x100;

    // Draws through a draw context of its own on the graphics.
    explicit CTextRenderer(CGraphics* pGraphics);
    // Draws through the given context (which must outlive the renderer).
    explicit CTextRenderer(CDrawContext& context);
    // Flushes what is still queued; releases the font.
    ~CTextRenderer();
    CTextRenderer(const CTextRenderer&) = delete;
    CTextRenderer& operator=(const CTextRenderer&) = delete;

    // Collect off, no font, white, tab width 16, no extra spacing.
    void Reset();
    void SetFont(const CRefPtr<CFont>& pFont);
    CFont* GetFont() const { return m_pFont.Get(); }
    // Lays the NUL-terminated text out in the box with top-left corner (x, y); a negative length means up to the
    // terminator. Without a font nothing happens.
    void DrawText(float x, float y, const char16_t* pText, int32_t nLength, float fBoxWidth, float fBoxHeight,
                  int32_t nLayoutFlags, uint32_t nDrawFlags);
    // Queues the collected glyphs, centred on their positions (a glyph transform made them centres).
    void EmitGlyphs();
    CDrawContext* GetDrawContext() const { return m_pContext; }

    // Filled only while collecting; it grows with every draw until the renderer goes.
    std::vector<CTextGlyph> m_Glyphs;
    bool m_bCollect = false;
    CRefPtr<CFont> m_pFont;
    float m_fTabWidth = 16.0f;
    uint32_t m_nColor = 0xFFFFFFFF;
    // Added between two characters, on top of the font's own spacing.
    float m_fCharSpacing = 0.0f;
    // Added between two lines, on top of the font's leading.
    float m_fLineSpacing = 0.0f;
    // The extent found by measure-only layouts; callers reset it before measuring.
    float m_fMeasuredWidth = 0.0f;
    float m_fMeasuredHeight = 0.0f;

    // Segments of a wrapping layout: a whitespace run (possibly a line end) followed by a word.
    struct SSegment {
        float width = 0.0f;
        int32_t count = 0;
        // Whitespace characters before a line end (their width is not counted).
        int32_t whitespaceBeforeLineEnd = 0;
        uint8_t lineEnd = 0;
    };
    // Splits the text into pairs of segments (run, word) by the break values; segments.size() is even.
    void SplitWords(const char16_t* pText, int32_t nLength, const uint8_t* pBreaks, std::vector<SSegment>& segments);

private:
    struct SLinePiece {
        const char16_t* pText = nullptr;
        int32_t count = 0;
        float x = 0.0f;
        float wordWidth = 0.0f;
        float spaceWidth = 0.0f;
        uint8_t lineBreak = 0;
        uint8_t wrap = 0;
    };

    float LineHeight() const;
    float LineGap() const;
    float LinesHeight(int32_t nLines) const;
    void LayoutPlain(float x, float y, const char16_t* pText, float fBoxWidth, float fBoxHeight, int32_t nFlags,
                     uint32_t nDrawFlags);
    void LayoutWrapped(float x, float y, const char16_t* pText, int32_t nLength, float fBoxWidth, float fBoxHeight,
                       int32_t nFlags, uint32_t nDrawFlags);
    // Draws nCount code units from pen (px, py), relative to the box origin (x, y).
    void DrawLine(float x, float y, float px, float py, const char16_t* pLine, int32_t nCount, bool bMeasure,
                  uint32_t nDrawFlags);

    CDrawContext m_OwnContext;
    CDrawContext* m_pContext;
    // What the current DrawText reports missing characters with (null while the font-name switch is on).
    const char16_t* m_pReportText = nullptr;
    CWString m_ReportText;
    bool m_bReportTextMade = false;
};

// The UTF-8 text converted and drawn in the box at (x, y); the two names are one operation.
void DrawTextUtf8(CTextRenderer& renderer, float x, float y, const CString& text, float fBoxWidth, float fBoxHeight,
                  int32_t nLayoutFlags, uint32_t nDrawFlags);
void DrawTextString(CTextRenderer& renderer, float x, float y, const CString& text, float fBoxWidth, float fBoxHeight,
                    int32_t nLayoutFlags, uint32_t nDrawFlags);
// The same in the box (left, top, right, bottom).
void DrawTextSpan(CTextRenderer& renderer, float fLeft, float fTop, float fRight, float fBottom, const CString& text,
                  int32_t nLayoutFlags, uint32_t nDrawFlags);
// The extent of the text laid out in a box of that width (vertical alignment ignored), nothing drawn.
Geometry::CVector2 MeasureText(CTextRenderer& renderer, const CString& text, float fBoxWidth, int32_t nLayoutFlags);
Geometry::CVector2 MeasureText(CTextRenderer& renderer, const char* szText, float fBoxWidth, int32_t nLayoutFlags);

}  // namespace Engine::Graphics
