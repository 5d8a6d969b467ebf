/*
 * Keeps the origin and clip in force while controls paint and copies them to two draw contexts, so
 * that both place and cut their output alike. m_state is the working copy: PushClip and PopClip
 * change it and call Apply, and code that edits it directly must call Apply itself. Each push
 * needs a matching pop, or later drawing keeps the moved origin.
 */
#include "engine/controls/PaintContext.h"

#include "engine/controls/DesktopManager.h"
#include "engine/graphics/Graphics.h"

namespace Engine::Controls {

CPaintContext::CPaintContext(CDesktopManager* pDesktop, Graphics::CGraphics* pGraphics)
    : m_pDesktop(pDesktop), m_drawContext(pGraphics), m_secondContext(pGraphics), m_textRenderer(m_drawContext) {}

CPaintContext::~CPaintContext() = default;

void CPaintContext::PushClip(int32_t dx, int32_t dy, const Geometry::CIntRect& rect) {
    SSaved saved;
    saved.m_before = m_state;
    if (m_state.m_bClip) {
        m_state.m_ptOrigin.x += dx;
        m_state.m_ptOrigin.y += dy;
        // The old clip is first restated relative to the new origin, then cut with the rectangle.
        // A clip from 0 to 100 moved by dx = 30 becomes -30 to 70; a rectangle from 0 to 90 then
        // leaves 0 to 70.
        Geometry::CIntRect clip = m_state.m_rcClip;
        clip.left -= dx;
        clip.right -= dx;
        clip.top -= dy;
        clip.bottom -= dy;
        m_state.m_rcClip = Geometry::IntersectIntRect(clip, rect);
    } else {
        m_state.m_ptOrigin = {dx, dy};
    }
    m_state.m_bClip = true;
    saved.m_after = m_state;
    m_stack.push_back(saved);
    Apply();
}

bool CPaintContext::PopClip() {
    if (m_stack.empty())
        return false;
    m_state = m_stack.back().m_before;
    m_stack.pop_back();
    Apply();
    return true;
}

void CPaintContext::Reset() {
    m_stack.clear();
    // Only m_state changes; the draw contexts follow at the next Apply. The old origin may stay,
    // since a push with the clip off replaces it.
    m_state.m_bClip = false;
}

void CPaintContext::Apply() {
    for (Graphics::CDrawContext* pContext : {&m_drawContext, &m_secondContext}) {
        pContext->m_fOffsetX = static_cast<float>(m_state.m_ptOrigin.x);
        pContext->m_fOffsetY = static_cast<float>(m_state.m_ptOrigin.y);
        if (m_state.m_bClip) {
            pContext->m_fClipX = static_cast<float>(m_state.m_rcClip.left);
            pContext->m_fClipY = static_cast<float>(m_state.m_rcClip.top);
            pContext->m_fClipWidth = static_cast<float>(m_state.m_rcClip.right - m_state.m_rcClip.left);
            pContext->m_fClipHeight = static_cast<float>(m_state.m_rcClip.bottom - m_state.m_rcClip.top);
        }
        pContext->m_bClip = m_state.m_bClip;
    }
}

void CPaintContext::ResetForControl() {
    if (Graphics::CGraphics* pGraphics = m_drawContext.m_pGraphics)
        pGraphics->m_requestedSwitch[Graphics::SWITCH_BLEND] = 0;
    // What one control left in the text renderer must not reach the next; the font stays, each control sets its
    // own before it draws text.
    m_textRenderer.m_Glyphs.clear();
    m_textRenderer.m_bCollect = false;
    m_textRenderer.m_nColor = 0xFFFFFFFF;
    m_textRenderer.m_fCharSpacing = 0.0f;
    m_textRenderer.m_fLineSpacing = 0.0f;
}

void CPaintContext::FillRect(const Geometry::CIntRect& rect, uint32_t nColor) {
    Graphics::CGraphics* pGraphics = m_drawContext.m_pGraphics;
    // Without graphics, or with an empty or inverted rectangle, nothing is queued.
    if (!pGraphics || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    Graphics::DrawSpriteWindow(m_drawContext, pGraphics->GetPlainInstance(), rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, nColor, Graphics::DRAW_BLEND_ALPHA);
    m_drawContext.Flush();
}

}  // namespace Engine::Controls
