#pragma once
// Frame and caption drawing shared by every control, owned by the desktop manager: edges in the system colours,
// caption bars, button faces, bevels and the symbol glyphs of caption buttons, scroll arrows, check boxes and radio
// buttons. Every rectangle is left, top, right, bottom in the draw context's current origin; every operation
// flushes the draw queue when it is done (DrawEdge not while only adjusting).

#include "engine/core/Rect.h"

#include <cstdint>

namespace Engine::Graphics {
class CDrawContext;
class CFont;
class CTextRenderer;
}  // namespace Engine::Graphics

namespace Engine::Controls {

class CDesktopManager;

class CControlsDrawing {
public:
    // Edge bits of DrawEdge.
    enum EEdge : uint32_t {
        EDGE_RAISED_OUTER = 0x1,
        EDGE_SUNKEN_OUTER = 0x2,
        EDGE_RAISED_INNER = 0x4,
        EDGE_SUNKEN_INNER = 0x8,
        EDGE_RAISED = 0x5,
        EDGE_SUNKEN = 0xA,
    };
    // Side and option flags of DrawEdge.
    static constexpr uint32_t EDGE_LEFT = 0x1;
    static constexpr uint32_t EDGE_TOP = 0x2;
    static constexpr uint32_t EDGE_RIGHT = 0x4;
    static constexpr uint32_t EDGE_BOTTOM = 0x8;
    static constexpr uint32_t EDGE_RECT = 0xF;
    static constexpr uint32_t EDGE_MIDDLE = 0x800;
    static constexpr uint32_t EDGE_SOFT = 0x1000;
    static constexpr uint32_t EDGE_ADJUST = 0x2000;
    static constexpr uint32_t EDGE_FLAT = 0x4000;
    static constexpr uint32_t EDGE_MONO = 0x8000;
    // Kinds of DrawFrameControl.
    enum EFrameControlKind : int32_t {
        FRAME_CAPTION = 1,
        FRAME_SCROLL = 3,
        FRAME_BUTTON = 4,
    };
    // State of DrawFrameControl: the low bits choose the glyph, the high bits the look.
    using CFrameControlDrawingFlags = uint32_t;
    static constexpr CFrameControlDrawingFlags C_DFCS_CAPTIONCLOSE = 0;
    // Kind 4: a radio button; any other low five bits give a check box.
    static constexpr CFrameControlDrawingFlags C_DFCS_BUTTONRADIO = 4;
    static constexpr CFrameControlDrawingFlags C_DFCS_INACTIVE = 0x100;
    static constexpr CFrameControlDrawingFlags C_DFCS_PUSHED = 0x200;
    static constexpr CFrameControlDrawingFlags C_DFCS_CHECKED = 0x400;
    static constexpr CFrameControlDrawingFlags C_DFCS_TRANSPARENT = 0x800;
    static constexpr CFrameControlDrawingFlags C_DFCS_MEASURE = 0x2000;
    static constexpr CFrameControlDrawingFlags C_DFCS_FLAT = 0x4000;
    static constexpr CFrameControlDrawingFlags C_DFCS_MONO = 0x8000;

    explicit CControlsDrawing(CDesktopManager* pDesktop) : m_pDesktop(pDesktop) {}
    virtual ~CControlsDrawing() = default;

    // An edge from the edge bits on the flagged sides; with EDGE_ADJUST or an allowed EDGE_MIDDLE the rectangle
    // shrinks by the edge's width on those sides.
    virtual void DrawEdge(Graphics::CDrawContext& context, Geometry::CIntRect& rect, uint32_t nEdge, uint32_t nFlags);
    // The caption bar in the active caption colour.
    virtual void DrawCaption(Graphics::CDrawContext& context, const Geometry::CIntRect& rect, uint32_t nFlags);
    // A filled button face with a two-pixel raised or pushed border.
    virtual void DrawButtonFrame(Graphics::CDrawContext& context, const Geometry::CIntRect& rect, bool bPushed);
    // A two-pixel sunken or raised border without fill.
    virtual void DrawBevel(Graphics::CDrawContext& context, const Geometry::CIntRect& rect, bool bSunken);
    // A symbol glyph with a button edge; with C_DFCS_MEASURE the rectangle becomes (0, 0, width, height) instead.
    virtual void DrawFrameControl(Graphics::CDrawContext& context, Geometry::CIntRect& rect, int32_t nKind,
                                  CFrameControlDrawingFlags nState);

    CDesktopManager* GetDesktop() const { return m_pDesktop; }

private:
    // The glyph's size in the symbol font; false without a font.
    bool MeasureGlyph(uint32_t nCode, int32_t& nWidth, int32_t& nHeight) const;
    void DrawGlyph(Graphics::CDrawContext& context, uint32_t nCode, int32_t x, int32_t y, int32_t nWidth,
                   int32_t nHeight, uint32_t nColor);
    uint32_t SysColor(int32_t nIndex) const;

    CDesktopManager* m_pDesktop;
};

}  // namespace Engine::Controls
