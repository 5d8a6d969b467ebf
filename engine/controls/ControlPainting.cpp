// The base painting of the control tree: each child's frame, then its content, then its own children, clipped to
// where its parent lets it show.

#include "engine/controls/BaseControl.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/PaintContext.h"

namespace Engine::Controls {

namespace {

Geometry::CIntRect Offset(const Geometry::CIntRect& r, int32_t dx, int32_t dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Zero and inverted extents both count as empty.
bool IsEmpty(const Geometry::CIntRect& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

// Paints the children, not this control itself: on entry the context already stands on this
// control's client area. The state found on entry is put back and applied at the end.
void CBaseControl::Draw(CPaintContext& context) {
    if (!(m_nStyle & STYLE_VISIBLE))
        return;
    const CPaintContext::SState saved = context.m_state;
    // The stored clip is relative to the origin and is turned absolute here: {0, 0, 50, 20} at
    // origin (100, 40) becomes {100, 40, 150, 60}.
    const Geometry::CIntRect clipInForce = Offset(saved.m_rcClip, saved.m_ptOrigin.x, saved.m_ptOrigin.y);
    CDesktop* pRoot = m_pDesktop ? m_pDesktop->GetRoot() : nullptr;

    // Painting code may add and destroy controls: the walk skips children that died or left meanwhile.
    CChildWalk walk(*this);
    while (CBaseControl* pChild = walk.Next()) {
        if (pChild->m_bSkipDraw || !(pChild->m_nStyle & STYLE_VISIBLE))
            continue;

        // A window without STYLE_CHILD keeps this zero origin: its rectangle is already absolute,
        // and the root's window clips it instead of this control.
        Geometry::CPoint parentOrigin{0, 0};
        Geometry::CIntRect clip;
        if (pChild->m_nStyle & STYLE_CHILD) {
            // This control's own client origin, which a child's window rectangle is relative to.
            // With a parent origin of 10, a window left of 5 and a client origin of 2, children
            // start at x = 17.
            parentOrigin = {saved.m_ptParentOrigin.x + m_rcWindow.left + m_ptClientOrigin.x,
                            saved.m_ptParentOrigin.y + m_rcWindow.top + m_ptClientOrigin.y};
            clip = clipInForce;
        } else {
            clip = pRoot ? pRoot->m_rcWindow : clipInForce;
        }
        const bool bNoClip = pChild->m_bNoClip;
        const Geometry::CIntRect window = Offset(pChild->m_rcWindow, parentOrigin.x, parentOrigin.y);
        const Geometry::CIntRect windowClip = Geometry::IntersectIntRect(window, clip);
        // Skipping here drops the whole subtree, so a child with m_bNoClip must get past even when
        // nothing of its window shows.
        if (IsEmpty(windowClip) && !bNoClip)
            continue;

        if (pChild->m_bPaintSelf) {
            context.m_state.m_ptOrigin = {window.left, window.top};
            context.m_state.m_ptParentOrigin = parentOrigin;
            context.m_state.m_rcClip = Offset(windowClip, -window.left, -window.top);
            context.m_state.m_bClip = !bNoClip;
            context.Apply();
            context.ResetForControl();
            pChild->DrawFrame(context);
            // Only the clip flag needs resetting, because the client pass below overwrites the
            // origins and the clip rectangle.
            context.m_state.m_bClip = saved.m_bClip;
        }

        const int32_t nClientLeft = window.left + pChild->m_ptClientOrigin.x;
        const int32_t nClientTop = window.top + pChild->m_ptClientOrigin.y;
        // The right and bottom of m_rcClient serve as width and height; its left and top are not
        // read.
        const Geometry::CIntRect client{nClientLeft, nClientTop, nClientLeft + pChild->m_rcClient.right,
                                        nClientTop + pChild->m_rcClient.bottom};
        const Geometry::CIntRect clientClip = Geometry::IntersectIntRect(client, clip);
        if (!IsEmpty(clientClip) || bNoClip) {
            context.m_state.m_ptOrigin = {nClientLeft, nClientTop};
            context.m_state.m_ptParentOrigin = parentOrigin;
            context.m_state.m_rcClip = Offset(clientClip, -nClientLeft, -nClientTop);
            if (pChild->m_bPaintSelf) {
                context.m_state.m_bClip = !bNoClip;
                context.Apply();
                context.ResetForControl();
                pChild->Draw(context);
            } else {
                context.Apply();
                // The qualified call bypasses the child's own Draw: it shows no content of its
                // own, yet its children are still painted.
                pChild->CBaseControl::Draw(context);
            }
            // The child's painting may have left another state behind, so the caret's state is set
            // afresh. The caret comes last to lie over the content, and only if the child is still
            // alive by then.
            context.m_state.m_ptOrigin = {nClientLeft, nClientTop};
            context.m_state.m_rcClip = Offset(clientClip, -nClientLeft, -nClientTop);
            context.m_state.m_bClip = pChild->m_bPaintSelf ? !bNoClip : saved.m_bClip;
            const Geometry::CIntRect& caret = pChild->m_rcCaret;
            if (m_pDesktop && pChild->IsAlive() && m_pDesktop->GetCaretOwner() == pChild &&
                m_pDesktop->IsCaretVisible() && caret.left != caret.right && caret.top != caret.bottom) {
                context.Apply();
                context.FillRect(caret, m_pDesktop->GetCaretColor());
            }
        }
        context.m_state = saved;
    }
    context.m_state = saved;
    // The loop puts back the record alone; this makes the entry state effective again for the
    // caller.
    context.Apply();
}

}  // namespace Engine::Controls
