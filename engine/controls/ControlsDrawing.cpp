/*
 * Draws edges, captions, button frames and check marks from plain filled rectangles and glyphs of
 * the desktop's symbol font. Rectangles go through Fill and symbols through DrawGlyph; both
 * collect in the draw context until a Flush. DrawFrameControl joins the two: it lets DrawEdge
 * paint the border, then measures a glyph and centres it, or only reports the size when asked to
 * measure. DrawEdge takes its colours from the desktop, while the other shapes use the constants
 * below.
 */
#include "engine/controls/ControlsDrawing.h"

#include "engine/controls/DesktopManager.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"

namespace Engine::Controls {

namespace {

using Geometry::CIntRect;

constexpr uint32_t kControlsDrawingBlack = 0xff000000;
constexpr uint32_t kControlsDrawingWhite = 0xffffffff;
constexpr uint32_t kShadow = 0xff808080;
constexpr uint32_t kFace = 0xffc8d0d4;
constexpr uint32_t kActiveCaption = 0xff6a240a;

// System colour indices of the edges, by the low four edge bits; -1 draws nothing.
constexpr int8_t kTopLeftInner[16] = {-1, -1, -1, -1, -1, 20, 20, -1, -1, 21, 21, -1, -1, -1, -1, -1};
// With an edge value of 5, for example, the top and left sides get colour 22 outside and colour 20
// inside.
constexpr int8_t kTopLeftOuter[16] = {-1, 22, 16, -1, 20, 22, 16, -1, 21, 22, 16, -1, -1, 22, 16, -1};
constexpr int8_t kBottomRightInner[16] = {-1, -1, -1, -1, -1, 16, 16, -1, -1, 22, 22, -1, -1, -1, -1, -1};
constexpr int8_t kBottomRightOuter[16] = {-1, 21, 20, -1, 16, 21, 20, -1, 22, 21, 20, -1, -1, 21, 20, -1};
constexpr int8_t kTopLeftInnerSoft[16] = {-1, -1, -1, -1, -1, 22, 22, -1, -1, 16, 16, -1, -1, -1, -1, -1};
constexpr int8_t kTopLeftOuterSoft[16] = {-1, 20, 21, -1, 22, 20, 21, -1, 16, 20, 21, -1, -1, 20, 21, -1};
// The two mono tables also give the border width in every mode, as DrawEdge counts their entries
// that are not -1. A -1 added or removed here therefore moves the interior of the other modes too.
constexpr int8_t kOuterMono[16] = {-1, 6, 6, 6, 5, 6, 6, 6, 5, 6, 6, 6, 5, 6, 6, 6};
constexpr int8_t kInnerMono[16] = {-1, -1, -1, -1, -1, 5, 5, 5, -1, 5, 5, 5, -1, 5, 5, 5};
constexpr int8_t kOuterFlat[16] = {-1, 16, 16, 16, 15, 16, 16, 16, 15, 16, 16, 16, 15, 16, 16, 16};
constexpr int8_t kInnerFlat[16] = {-1, -1, -1, -1, -1, 15, 15, 15, -1, 15, 15, 15, -1, 15, 15, 15};

// Glyph codes of the symbol font.
constexpr uint32_t kCaptionGlyphs[5] = {114, 50, 49, 48, 115};
// The layers are drawn from first to last over one another, each in the colour at the same index
// of kLayerColors; the three arrays must keep the same length and order.
constexpr uint32_t kRadioLayers[6] = {110, 106, 107, 108, 109, 105};
constexpr uint32_t kCheckLayers[6] = {103, 99, 100, 101, 102, 98};
constexpr uint32_t kLayerColors[6] = {kControlsDrawingWhite, kShadow, kControlsDrawingWhite, kControlsDrawingBlack, kFace, kControlsDrawingBlack};

// Ignores empty and negative sizes, so callers can subtract border widths without checking that
// the rectangle is large enough.
void Fill(Graphics::CDrawContext& context, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, uint32_t nColor) {
    Graphics::CGraphics* pGraphics = context.m_pGraphics;
    if (!pGraphics || nWidth <= 0 || nHeight <= 0)
        return;
    Graphics::DrawSpriteWindow(context, pGraphics->GetPlainInstance(), x, y, nWidth, nHeight, nColor,
                               Graphics::DRAW_BLEND_ALPHA);
}

void Flush(Graphics::CDrawContext& context) {
    if (context.m_pGraphics)
        context.Flush();
}

// The eight one-pixel runs of a two-pixel border: outer top/left, inner top/left, outer bottom/right, inner
// bottom/right.
void TwoPixelBorder(Graphics::CDrawContext& context, const CIntRect& r, uint32_t nOuterTopLeft,
                    uint32_t nInnerTopLeft, uint32_t nOuterBottomRight, uint32_t nInnerBottomRight) {
    // On a 10 by 10 rectangle at 0 the outer runs meet without overlap, the right one taking both
    // of its corners. The inner runs share the pixels (8, 1) and (1, 8), where the bottom/right
    // colour wins because it is painted later.
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    Fill(context, r.left, r.top, w - 1, 1, nOuterTopLeft);
    Fill(context, r.left, r.top + 1, 1, h - 2, nOuterTopLeft);
    Fill(context, r.left + 1, r.top + 1, w - 2, 1, nInnerTopLeft);
    Fill(context, r.left + 1, r.top + 2, 1, h - 3, nInnerTopLeft);
    Fill(context, r.left, r.top + h - 1, w - 1, 1, nOuterBottomRight);
    Fill(context, r.right - 1, r.top, 1, h, nOuterBottomRight);
    Fill(context, r.left + 1, r.top + h - 2, w - 3, 1, nInnerBottomRight);
    Fill(context, r.right - 2, r.top + 1, 1, h - 2, nInnerBottomRight);
}

// The glyph code of a frame control; 0 when the kind and state give none.
uint32_t GlyphCode(int32_t nKind, uint32_t nState) {
    // Only the low byte selects the symbol; the higher state bits change how the control is drawn,
    // not which glyph it gets.
    const uint32_t nLow = nState & 0xff;
    if (nKind == CControlsDrawing::FRAME_CAPTION)
        return nLow < 5 ? kCaptionGlyphs[nLow] : 0;
    if (nKind == CControlsDrawing::FRAME_SCROLL) {
        switch (nLow) {
        case 0: return 53;
        case 1: return 54;
        case 2: return 51;
        case 3: return 52;
        case 5: return 55;
        default: return 0;
        }
    }
    return 0;
}

}  // namespace

uint32_t CControlsDrawing::SysColor(int32_t nIndex) const { return m_pDesktop ? m_pDesktop->GetSysColor(nIndex) : 0; }

// Picks four colour indices, paints up to eight one-pixel runs for the requested sides, and then
// shrinks and fills the interior if asked. Mono takes precedence over flat, and either one makes
// EDGE_SOFT irrelevant.
void CControlsDrawing::DrawEdge(Graphics::CDrawContext& context, Geometry::CIntRect& rect, uint32_t nEdge,
                                uint32_t nFlags) {
    const uint32_t e = nEdge & 0xf;
    const bool bMono = (nFlags & EDGE_MONO) != 0;
    const bool bFlat = (nFlags & EDGE_FLAT) != 0;
    int32_t nOuterTL, nOuterBR, nInnerTL, nInnerBR;
    if (bMono) {
        nOuterTL = nOuterBR = kOuterMono[e];
        nInnerTL = nInnerBR = kInnerMono[e];
    } else if (bFlat) {
        nOuterTL = nOuterBR = kOuterFlat[e];
        nInnerTL = nInnerBR = kInnerFlat[e];
    } else {
        // Soft changes the top and left sides only; the bottom and right tables are shared.
        const bool bSoft = (nFlags & EDGE_SOFT) != 0;
        nOuterTL = bSoft ? kTopLeftOuterSoft[e] : kTopLeftOuter[e];
        nInnerTL = bSoft ? kTopLeftInnerSoft[e] : kTopLeftInner[e];
        nOuterBR = kBottomRightOuter[e];
        nInnerBR = kBottomRightInner[e];
    }
    // The low two bits describe the outer line and the next two the inner one. When both bits of a
    // pair are set, the middle is not filled, except in flat or mono mode.
    const bool bBothInner = (e & 0xc) == 0xc;
    const bool bBothOuter = (e & 0x3) == 0x3;
    const bool bMiddleAllowed = !((bBothInner || bBothOuter) && !bFlat && !bMono);

    const bool bLeft = (nFlags & EDGE_LEFT) != 0;
    const bool bTop = (nFlags & EDGE_TOP) != 0;
    const bool bRight = (nFlags & EDGE_RIGHT) != 0;
    const bool bBottom = (nFlags & EDGE_BOTTOM) != 0;
    // One pixel for each corner where two requested sides meet. It keeps an inner run clear of the
    // neighbouring outer line: the inner top run starts at l + 1 when there is a left side, but at
    // l when there is none.
    const int32_t nExtTL = bLeft && bTop ? 1 : 0;
    const int32_t nExtTR = bTop && bRight ? 1 : 0;
    const int32_t nExtBL = bLeft && bBottom ? 1 : 0;
    const int32_t nExtBR = bRight && bBottom ? 1 : 0;

    const int32_t l = rect.left;
    const int32_t t = rect.top;
    const int32_t r = rect.right;
    const int32_t b = rect.bottom;
    auto run = [&](bool bSide, int32_t nIndex, int32_t x, int32_t y, int32_t w, int32_t h) {
        if (bSide && nIndex >= 0)
            Fill(context, x, y, w, h, SysColor(nIndex));
    };
    // The order settles the corners: a later run covers an earlier one, so the bottom colour takes
    // the lower left corner and the right colour takes both corners on its side.
    run(bTop, nOuterTL, l, t, r - l, 1);
    run(bLeft, nOuterTL, l, t, 1, b - t);
    run(bBottom, nOuterBR, l, b - 1, r - l, 1);
    run(bRight, nOuterBR, r - 1, t, 1, b - t);
    run(bTop, nInnerTL, l + nExtTL, t + 1, r - l - nExtTR - nExtTL, 1);
    run(bLeft, nInnerTL, l + 1, t + nExtTL, 1, b - t - nExtTL - nExtBL);
    run(bBottom, nInnerBR, l + nExtBL, b - 2, r - l - nExtBR - nExtBL, 1);
    run(bRight, nInnerBR, r - 2, t + nExtTR, 1, b - t - nExtBR - nExtTR);

    const bool bMiddle = (nFlags & EDGE_MIDDLE) != 0 && bMiddleAllowed;
    const bool bAdjust = (nFlags & EDGE_ADJUST) != 0;
    if (bMiddle || bAdjust) {
        // The width is 0, 1 or 2. An edge value of 1 has an outer line only and gives 1; a value
        // of 5 has both lines and gives 2.
        const int32_t nWidth = (kOuterMono[e] >= 0 ? 1 : 0) + (kInnerMono[e] >= 0 ? 1 : 0);
        // This changes the caller's rectangle, even when only the middle was requested. With edge
        // 5 and four sides, {0, 0, 20, 20} becomes {2, 2, 18, 18}, which is also the area filled
        // below. A caller that still needs the full rectangle passes a copy.
        if (bLeft)
            rect.left += nWidth;
        if (bTop)
            rect.top += nWidth;
        if (bRight)
            rect.right -= nWidth;
        if (bBottom)
            rect.bottom -= nWidth;
        if (bMiddle)
            Fill(context, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SysColor(bMono ? 5 : 15));
    }
    // With EDGE_ADJUST the runs stay in the context, and flushing them is left to the caller.
    if (!bAdjust)
        Flush(context);
}

void CControlsDrawing::DrawCaption(Graphics::CDrawContext& context, const Geometry::CIntRect& rect,
                                   uint32_t /*nFlags*/) {
    Fill(context, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, kActiveCaption);
    Flush(context);
}

void CControlsDrawing::DrawButtonFrame(Graphics::CDrawContext& context, const Geometry::CIntRect& rect,
                                       bool bPushed) {
    // The face is inset by the two pixels that the border takes on each side; a rectangle four
    // pixels wide or high has no face left to fill.
    Fill(context, rect.left + 2, rect.top + 2, rect.right - rect.left - 4, rect.bottom - rect.top - 4, kFace);
    // Pushing changes only the top and left colours; the bottom and right ones are the same in
    // both states.
    TwoPixelBorder(context, rect, bPushed ? kControlsDrawingBlack : kFace, bPushed ? kShadow : kControlsDrawingWhite, kControlsDrawingBlack, kShadow);
    Flush(context);
}

// Only the border is drawn, so whatever the rectangle already shows inside it remains.
void CControlsDrawing::DrawBevel(Graphics::CDrawContext& context, const Geometry::CIntRect& rect, bool bSunken) {
    if (bSunken)
        TwoPixelBorder(context, rect, kShadow, kControlsDrawingBlack, kControlsDrawingWhite, kFace);
    else
        TwoPixelBorder(context, rect, kFace, kControlsDrawingWhite, kControlsDrawingBlack, kShadow);
    Flush(context);
}

// On failure the outputs are left alone, so the caller's starting values remain its fallback size.
bool CControlsDrawing::MeasureGlyph(uint32_t nCode, int32_t& nWidth, int32_t& nHeight) const {
    Graphics::CFont* pFont = m_pDesktop ? m_pDesktop->GetSymbolFont().Get() : nullptr;
    if (!pFont)
        return false;
    nWidth = static_cast<int32_t>(pFont->GetCharAdvance(nCode));
    nHeight = static_cast<int32_t>(pFont->GetLineHeightPixels());
    return true;
}

void CControlsDrawing::DrawGlyph(Graphics::CDrawContext& context, uint32_t nCode, int32_t x, int32_t y,
                                 int32_t nWidth, int32_t nHeight, uint32_t nColor) {
    CRefPtr<Graphics::CFont> pFont = m_pDesktop ? m_pDesktop->GetSymbolFont() : nullptr;
    if (!pFont)
        return;
    // One UTF-16 unit and a terminator: the code must fit in 16 bits.
    const char16_t text[2] = {static_cast<char16_t>(nCode), 0};
    // Through the paint context's renderer when it draws into this context, so the glyphs queue in painting order;
    // the caller's font and colour are given back.
    Graphics::CTextRenderer* pShared = nullptr;
    // The address decides: only the very context that the desktop paints with may use its shared
    // renderer.
    if (m_pDesktop && &m_pDesktop->GetPaintContext().GetDrawContext() == &context)
        pShared = &m_pDesktop->GetPaintContext().GetTextRenderer();
    if (pShared) {
        // Holding a counted reference keeps the previous font alive while the symbol font is in
        // its place.
        const CRefPtr<Graphics::CFont> pSavedFont = pShared->m_pFont;
        const uint32_t nSavedColor = pShared->m_nColor;
        pShared->SetFont(pFont);
        pShared->m_nColor = nColor;
        pShared->DrawText(static_cast<float>(x), static_cast<float>(y), text, 1, static_cast<float>(nWidth),
                          static_cast<float>(nHeight), 0, 0);
        pShared->SetFont(pSavedFont);
        pShared->m_nColor = nSavedColor;
    } else {
        // This renderer is local to the call, so there is no font or colour to put back.
        Graphics::CTextRenderer renderer(context);
        renderer.SetFont(pFont);
        renderer.m_nColor = nColor;
        renderer.DrawText(static_cast<float>(x), static_cast<float>(y), text, 1, static_cast<float>(nWidth),
                          static_cast<float>(nHeight), 0, 0);
    }
}

// Works in two modes. With C_DFCS_MEASURE it draws nothing and overwrites rect with the needed
// size, starting at 0, 0; otherwise rect is only read. Button kinds stack glyph layers without an
// edge, while the other kinds get an edge and at most one glyph.
void CControlsDrawing::DrawFrameControl(Graphics::CDrawContext& context, Geometry::CIntRect& rect, int32_t nKind,
                                        CFrameControlDrawingFlags nState) {
    const bool bMeasure = (nState & C_DFCS_MEASURE) != 0;
    if (nKind == FRAME_BUTTON) {
        // The low five bits hold the button's form; anything other than the radio value is drawn
        // as a check box.
        const uint32_t* pLayers = (nState & 0x1f) == C_DFCS_BUTTONRADIO ? kRadioLayers : kCheckLayers;
        // Without a symbol font a measurement reports this 10 by 10 size, whereas drawing stops
        // below.
        int32_t nWidth = 10;
        int32_t nHeight = 10;
        const bool bFont = MeasureGlyph(pLayers[0], nWidth, nHeight);
        if (bMeasure) {
            rect = {0, 0, nWidth, nHeight};
            return;
        }
        if (!bFont)
            return;
        // An odd remainder is rounded towards the top left: a glyph 13 wide in a space of 20
        // starts 3 pixels in.
        const int32_t x = rect.left + (rect.right - rect.left - nWidth) / 2;
        const int32_t y = rect.top + (rect.bottom - rect.top - nHeight) / 2;
        for (int32_t i = 0; i < 6; ++i) {
            // The first layer is left out for an inactive control, and the last one, the mark
            // itself, appears only on a checked one.
            if (i == 0 && (nState & C_DFCS_INACTIVE))
                continue;
            if (i == 5 && !(nState & C_DFCS_CHECKED))
                continue;
            DrawGlyph(context, pLayers[i], x, y, nWidth, nHeight, kLayerColors[i]);
        }
        Flush(context);
        return;
    }

    if (!bMeasure) {
        // A flat control takes the sunken edge as well, not only a pushed or checked one.
        const uint32_t nEdge = (nState & (C_DFCS_PUSHED | C_DFCS_CHECKED | C_DFCS_FLAT)) ? EDGE_SUNKEN : EDGE_RAISED;
        // Mono overrides the other looks. Of the remaining states, a checked control gets the soft
        // edge and no filled middle, so its background shows through, and an unchecked one is
        // filled unless it is transparent.
        uint32_t nFlags;
        if (nState & C_DFCS_MONO)
            nFlags = EDGE_MONO | EDGE_ADJUST | EDGE_MIDDLE | EDGE_RECT;
        else if (!(nState & C_DFCS_CHECKED))
            nFlags = EDGE_RECT | ((nState & C_DFCS_TRANSPARENT) ? 0 : EDGE_MIDDLE) |
                     ((nState & C_DFCS_FLAT) ? EDGE_FLAT : 0);
        else
            nFlags = EDGE_RECT | EDGE_SOFT | EDGE_ADJUST | ((nState & C_DFCS_FLAT) ? EDGE_FLAT : 0);
        // The edge may adjust its rectangle; the glyph is centred in the whole one.
        CIntRect edge = rect;
        DrawEdge(context, edge, nEdge, nFlags);
    }
    const uint32_t nCode = GlyphCode(nKind, nState);
    if (nCode == 0) {
        // The same size that a 10 by 10 glyph gets from the margins below, so a control without a
        // symbol measures like one whose font is missing.
        if (bMeasure)
            rect = {0, 0, 16, 13};
        return;
    }
    int32_t nWidth = 10;
    int32_t nHeight = 10;
    const bool bFont = MeasureGlyph(nCode, nWidth, nHeight);
    if (bMeasure) {
        rect = {0, 0, nWidth + 6, nHeight + 3};
        return;
    }
    if (!bFont)
        return;
    int32_t x = rect.left + (rect.right - rect.left - nWidth) / 2;
    int32_t y = rect.top + (rect.bottom - rect.top - nHeight) / 2;
    // A pushed control shifts its symbol one pixel right and down; the edge itself does not move.
    if (nState & C_DFCS_PUSHED) {
        ++x;
        ++y;
    }
    DrawGlyph(context, nCode, x, y, nWidth, nHeight, kControlsDrawingBlack);
    Flush(context);
}

}  // namespace Engine::Controls
