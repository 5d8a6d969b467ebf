#pragma once
// Where the control tree is painted: the origin and clip of the control being painted, a stack of saved states,
// and the renderer's drawing context the controls queue their sprites, fills and text into.

#include "engine/core/Point.h"
#include "engine/core/Rect.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/TextRenderer.h"

#include <cstdint>
#include <vector>

namespace Engine::Controls {

class CDesktopManager;

class CPaintContext {
public:
    struct SState {
        // Desktop coordinates where the current control's drawing starts.
        Geometry::CPoint m_ptOrigin;
        // Desktop coordinates where the current control's own coordinates start (its parent's client area).
        Geometry::CPoint m_ptParentOrigin;
        // Relative to the origin.
        Geometry::CIntRect m_rcClip;
        bool m_bClip = false;
    };

    CPaintContext(CDesktopManager* pDesktop, Graphics::CGraphics* pGraphics);
    ~CPaintContext();
    CPaintContext(const CPaintContext&) = delete;
    CPaintContext& operator=(const CPaintContext&) = delete;

    // Saves the state; with the clip on, the origin moves by (dx, dy) and the clip narrows to the rectangle
    // (relative to the new origin); with it off the origin becomes (dx, dy) and the caller sets the clip. The clip
    // is on afterwards and the state is applied.
    void PushClip(int32_t dx, int32_t dy, const Geometry::CIntRect& rect);
    // Restores the state of the latest push; false when nothing was pushed.
    bool PopClip();
    // Hands the origin and, while on, the clip to the drawing context.
    void Apply();
    // Empties the stack and turns the clip off.
    void Reset();
    // The fresh drawing state every control paints in: no blending requested, the text renderer emptied.
    void ResetForControl();
    // Fills a rectangle given relative to the origin with a packed colour and flushes the queue.
    void FillRect(const Geometry::CIntRect& rect, uint32_t nColor);

    CDesktopManager* GetDesktop() const { return m_pDesktop; }
    // Where the controls queue their sprites and fills; the text renderer queues its glyphs there too, in
    // painting order.
    Graphics::CDrawContext& GetDrawContext() { return m_drawContext; }
    // Receives the same origin and clip as the draw context.
    Graphics::CDrawContext& GetSecondContext() { return m_secondContext; }
    Graphics::CTextRenderer& GetTextRenderer() { return m_textRenderer; }
    int32_t GetDepth() const { return static_cast<int32_t>(m_stack.size()); }

    SState m_state;

private:
    struct SSaved {
        SState m_after;
        SState m_before;
    };

    CDesktopManager* m_pDesktop;
    Graphics::CDrawContext m_drawContext;
    Graphics::CDrawContext m_secondContext;
    Graphics::CTextRenderer m_textRenderer;
    std::vector<SSaved> m_stack;
};

}  // namespace Engine::Controls
