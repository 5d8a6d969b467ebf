// The base window frame: where its parts are hit, how it is painted from the style bits, and how a press on the
// caption or a thick frame moves or resizes the window while the mouse is captured.

#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/PaintContext.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"

#include <algorithm>

namespace Engine::Controls {

namespace {

using Geometry::CIntRect;

// The bits that put something on the frame; with none of them set DrawFrame has nothing to paint
// and leaves at once.
constexpr uint32_t kFrameBits = STYLE_BORDER | STYLE_CLIENTEDGE | STYLE_CAPTION | STYLE_CAPTION_BUTTONS |
                                STYLE_DLGFRAME | STYLE_THICKFRAME;
constexpr int32_t kDefaultLimits[4] = {64, 0, 10000, 10000};

// The one drag in progress: the mouse capture lets only one window be dragged at a time.
struct SFrameDrag {
    bool m_bMoving = false;
    bool m_bSizing = false;
    // Window-relative point of the press.
    Geometry::CPoint m_ptStart;
    // The window rectangle at the press. Sizing computes every step from it and not from the last
    // step, so a size cut by the limits does not shift the later ones.
    CIntRect m_rcStart;
    // Which edge follows the mouse on each axis: -1 for left or top, 1 for right or bottom, 0 when
    // that axis keeps its size.
    int32_t m_nDirX = 0;
    int32_t m_nDirY = 0;
    // Minimum width and height, maximum width and height.
    int32_t m_limits[4] = {64, 0, 10000, 10000};
    // The caption button pressed at the start (1, 2 or 4); 0 for none.
    int32_t m_nPressedButton = 0;
};

// Shared by all windows, so BeginFrameDrag has to reset whatever an earlier drag of another window
// may have left here.
SFrameDrag s_drag;

// The sum of the side insets of the frame bits (the caption is not a side).
int32_t SideInset(uint32_t nStyle) {
    // All four bits together give 1 + 2 + 1 + 2 = 6. DrawFrame steps inwards by the same amounts;
    // a width changed in one place must change in the other, or hits and painting drift apart.
    int32_t n = 0;
    if (nStyle & STYLE_BORDER)
        n += 1;
    if (nStyle & STYLE_CLIENTEDGE)
        n += 2;
    if (nStyle & STYLE_THICKFRAME)
        n += 1;
    if (nStyle & STYLE_DLGFRAME)
        n += 2;
    return n;
}

int32_t CaptionHeight(const CDesktopManager* pDesktop) {
    return pDesktop ? pDesktop->GetMetric(CDesktopManager::METRIC_CAPTION_HEIGHT)
                    : CDesktopManager::kDefaultCaptionHeight;
}

bool Inside(int32_t x, int32_t y, int32_t l, int32_t t, int32_t r, int32_t b) {
    // Half-open: the left and top edges belong to the rectangle, the right and bottom ones do not,
    // so adjoining rectangles never both claim a point.
    return x >= l && x < r && y >= t && y < b;
}

// The pressed-button value of a caption button hit code; 0 for other codes.
int32_t ButtonOfHit(int32_t nHit) {
    switch (nHit) {
    case HIT_CLOSE: return 1;
    case HIT_BUTTON2: return 2;
    case HIT_BUTTON3: return 4;
    default: return 0;
    }
}

void Line(Graphics::CDrawContext& context, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t nColor) {
    // Very small windows lead to zero or negative lengths, such as h - 2 for the side lines, and
    // those are dropped here.
    if (!context.m_pGraphics || w <= 0 || h <= 0)
        return;
    Graphics::DrawSpriteWindow(context, context.m_pGraphics->GetPlainInstance(), x, y, w, h, nColor,
                               Graphics::DRAW_BLEND_ALPHA);
}

}  // namespace

// Asks the desktop's drawing for the size: with the measure flag the empty rectangle comes back
// holding the button's extent. Without a desktop or a drawing the size stays 16 by 13. Hit testing
// and painting both call this, which keeps their buttons equal in size.
void CBaseControl::MeasureCaptionButton(int32_t& nWidth, int32_t& nHeight) {
    nWidth = 16;
    nHeight = 13;
    if (!m_pDesktop || !m_pDesktop->GetDrawing())
        return;
    CIntRect rect{0, 0, 0, 0};
    m_pDesktop->GetDrawing()->DrawFrameControl(m_pDesktop->GetPaintContext().GetDrawContext(), rect,
                                               CControlsDrawing::FRAME_CAPTION,
                                               CControlsDrawing::C_DFCS_CAPTIONCLOSE | CControlsDrawing::C_DFCS_MEASURE);
    nWidth = rect.right - rect.left;
    nHeight = rect.bottom - rect.top;
}

// Takes a point relative to the window's top left corner. The order of the tests matters: the
// buttons lie on the caption and must be tried before it, and the caption before the thick frame.
// What none of them claims is client area.
int32_t CBaseControl::HitTestFrame(int32_t x, int32_t y) {
    const int32_t nInset = SideInset(m_nStyle);
    const int32_t L = nInset;
    const int32_t T = nInset;
    const int32_t R = (m_rcWindow.right - m_rcWindow.left) - nInset;
    const int32_t B = (m_rcWindow.bottom - m_rcWindow.top) - nInset;
    if (m_nStyle & STYLE_CAPTION_BUTTONS) {
        int32_t bw = 0;
        int32_t bh = 0;
        MeasureCaptionButton(bw, bh);
        // The buttons are laid out from the right edge. In a window 100 wide with inset 1 and
        // buttons 16 wide, R is 99, the close button covers x 81 to 97, the second 63 to 79 and
        // the third 47 to 63: a gap of 2 after the first, none between the other two.
        int32_t nLeft = R - 2 - bw;
        int32_t nRight = R - 2;
        if (Inside(x, y, nLeft, T + 2, nRight, T + 2 + bh))
            return HIT_CLOSE;
        nLeft -= bw + 2;
        nRight -= bw + 2;
        if (Inside(x, y, nLeft, T + 2, nRight, T + 2 + bh))
            return HIT_BUTTON2;
        nLeft -= bw;
        nRight -= bw;
        if (Inside(x, y, nLeft, T + 2, nRight, T + 2 + bh))
            return HIT_BUTTON3;
    }
    if ((m_nStyle & STYLE_CAPTION) && Inside(x, y, L, T, R, T + CaptionHeight(m_pDesktop)))
        return HIT_CAPTION;
    // Without a thick frame the remaining frame pixels, a plain border included, also answer
    // HIT_CLIENT, so they start no sizing.
    if (!(m_nStyle & STYLE_THICKFRAME))
        return HIT_CLIENT;
    // The sizing zone is the whole side inset, not just the thick frame's own pixel. A corner is
    // hit only where both insets overlap: with an inset of 6 that is a square of 6 by 6.
    if (y < T)
        return x < L ? HIT_TOPLEFT : x >= R ? HIT_TOPRIGHT : HIT_TOP;
    if (y >= B)
        return x < L ? HIT_BOTTOMLEFT : x >= R ? HIT_BOTTOMRIGHT : HIT_BOTTOM;
    return x < L ? HIT_LEFT : x >= R ? HIT_RIGHT : HIT_CLIENT;
}

// Paints from the outside in. l, t, r and b hold the rectangle still free, and each part present
// shrinks it before the next is drawn, so the order of the blocks is the order of the layers. A
// local drawing object steps in when the desktop has none.
void CBaseControl::DrawFrame(CPaintContext& context) {
    if (!(m_nStyle & kFrameBits))
        return;
    Graphics::CDrawContext& dc = context.GetDrawContext();
    CControlsDrawing fallback(m_pDesktop);
    CControlsDrawing* pDrawing = m_pDesktop && m_pDesktop->GetDrawing() ? m_pDesktop->GetDrawing() : &fallback;
    const int32_t w = m_rcWindow.right - m_rcWindow.left;
    const int32_t h = m_rcWindow.bottom - m_rcWindow.top;
    int32_t l = 0;
    int32_t t = 0;
    int32_t r = w;
    int32_t b = h;
    if (m_nStyle & STYLE_BORDER) {
        Line(dc, 0, 0, w, 1, 0xff000000);
        Line(dc, 0, h - 1, w, 1, 0xff000000);
        // The side lines start at 1 and are h - 2 long because the top and bottom lines already
        // cover the corners.
        Line(dc, 0, 1, 1, h - 2, 0xff000000);
        Line(dc, w - 1, 1, 1, h - 2, 0xff000000);
        ++l, ++t, --r, --b;
    }
    if (m_nStyle & STYLE_CLIENTEDGE) {
        pDrawing->DrawBevel(dc, {l, t, r, b}, true);
        l += 2, t += 2, r -= 2, b -= 2;
    }
    if (m_nStyle & STYLE_DLGFRAME) {
        pDrawing->DrawBevel(dc, {l, t, r, b}, false);
        l += 2, t += 2, r -= 2, b -= 2;
    }
    if (m_nStyle & STYLE_THICKFRAME) {
        Line(dc, l, t, r - l, 1, 0xffc8d0d4);
        Line(dc, l, b - 1, r - l, 1, 0xffc8d0d4);
        Line(dc, l, t, 1, b - t, 0xffc8d0d4);
        Line(dc, r - 1, t, 1, b - t, 0xffc8d0d4);
        // b stays as it is because nothing further down uses it: the caption and the buttons are
        // placed from l, t and r.
        ++l, ++t, --r;
    }
    if (m_nStyle & STYLE_CAPTION)
        pDrawing->DrawCaption(dc, {l, t, r, t + CaptionHeight(m_pDesktop)}, 0);
    if (m_nStyle & STYLE_CAPTION_BUTTONS) {
        int32_t bw = 0;
        int32_t bh = 0;
        MeasureCaptionButton(bw, bh);
        // Must follow the same arithmetic as HitTestFrame, here and in the two shifts below, or a
        // press would land beside the button that is shown.
        CIntRect button{r - bw - 2, t + 2, r - 2, t + 2 + bh};
        // State 0 is the close button, 2 and 3 the second and third; 0x200 shows one pressed.
        static const struct {
            uint32_t nState;
            int32_t nPressedBit;
        } s_buttons[3] = {{0, 1}, {2, 2}, {3, 4}};
        for (int32_t i = 0; i < 3; ++i) {
            if (i == 1) {
                button.left -= bw + 2;
                button.right -= bw + 2;
            } else if (i == 2) {
                button.left -= bw;
                button.right -= bw;
            }
            uint32_t nState = s_buttons[i].nState;
            if (m_nPressedCaptionButton & s_buttons[i].nPressedBit)
                nState |= CControlsDrawing::C_DFCS_PUSHED;
            // A copy, because the drawing call can write to the rectangle it is given, as it does
            // when measuring; the next button is placed relative to the untouched one.
            CIntRect rect = button;
            pDrawing->DrawFrameControl(dc, rect, CControlsDrawing::FRAME_CAPTION, nState);
        }
    }
    if (dc.m_pGraphics)
        dc.Flush();
}

// Decides from the hit code whether the press moves the window, sizes it or holds a caption
// button. Only these three take the capture and enter track mode; for any other code the window is
// left as it was, apart from the cleared drag state.
void CBaseControl::BeginFrameDrag(const CControlMessage& message) {
    m_nPressedCaptionButton = 0;
    s_drag.m_bMoving = false;
    // A press must not inherit the sizing of a drag that ended without a button release.
    s_drag.m_bSizing = false;
    const int32_t nHit = message.m_nHitCode;
    switch (nHit) {
    case HIT_CAPTION:
        s_drag.m_ptStart = {message.m_nX, message.m_nY};
        s_drag.m_bMoving = true;
        break;
    case HIT_CLOSE:
    case HIT_BUTTON2:
    case HIT_BUTTON3: m_nPressedCaptionButton = ButtonOfHit(nHit); break;
    case HIT_LEFT:
    case HIT_RIGHT:
    case HIT_TOP:
    case HIT_TOPLEFT:
    case HIT_TOPRIGHT:
    case HIT_BOTTOM:
    case HIT_BOTTOMLEFT:
    case HIT_BOTTOMRIGHT: {
        // Indexed by the distance from HIT_LEFT, so the eight codes must stay consecutive and in
        // the order of these rows. The fifth row, {1, -1}, drags the right and top edges together.
        static const int32_t s_dirs[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {-1, -1}, {1, -1}, {0, 1}, {-1, 1}, {1, 1}};
        s_drag.m_nDirX = s_dirs[nHit - HIT_LEFT][0];
        s_drag.m_nDirY = s_dirs[nHit - HIT_LEFT][1];
        s_drag.m_ptStart = {message.m_nX, message.m_nY};
        // Fresh limits for every drag: what one window wrote must not constrain the next.
        std::copy(std::begin(kDefaultLimits), std::end(kDefaultLimits), s_drag.m_limits);
        // The window may overwrite the defaults here. The four values limit the client size, not
        // the window size, since TrackFrame applies them after taking the frame off.
        GetMinMaxSize(s_drag.m_limits);
        s_drag.m_bSizing = true;
        s_drag.m_rcStart = m_rcWindow;
        CIntRect client = m_rcWindow;
        WindowToClientRect(client);
        OnEnterSizing(client.right - client.left, client.bottom - client.top);
        break;
    }
    default: break;
    }
    if (m_nPressedCaptionButton != 0 || s_drag.m_bMoving || s_drag.m_bSizing) {
        s_drag.m_nPressedButton = m_nPressedCaptionButton;
        SetCapture();
        m_nTrackMode = CM_TRACK;
    }
}

// Handles the messages that arrive while the drag holds the capture, reading the original kind
// from m_nSavedKind. The answer is true for every kind, so none goes on to normal handling during
// a drag.
bool CBaseControl::TrackFrame(CControlMessage& message) {
    switch (message.m_nSavedKind) {
    case CM_MOUSEMOVE: {
        // The capture holder receives client coordinates.
        const int32_t x = message.m_nX + m_ptClientOrigin.x;
        const int32_t y = message.m_nY + m_ptClientOrigin.y;
        if (s_drag.m_bMoving) {
            // The point is relative to the window, which itself follows the mouse, so the
            // difference is only the step since the last move. Pressed at x 10 and now at 14, the
            // window shifts by 4 and the pointer is over 10 again.
            const int32_t dx = x - s_drag.m_ptStart.x;
            const int32_t dy = y - s_drag.m_ptStart.y;
            MoveWindow(m_rcWindow.left + dx, m_rcWindow.top + dy, m_rcWindow.right + dx, m_rcWindow.bottom + dy);
        } else if (s_drag.m_bSizing) {
            // Sizing can move the window's own left and top edges, so the point is first brought
            // into the parent's coordinates, where the start rectangle is a fixed reference. A
            // window from 100 to 200 pressed at 199 with the pointer now at 220 grows by 21, to a
            // right edge of 221.
            const int32_t px = x + m_rcWindow.left;
            const int32_t py = y + m_rcWindow.top;
            const int32_t dx = s_drag.m_nDirX == 0 ? 0 : px - (s_drag.m_rcStart.left + s_drag.m_ptStart.x);
            const int32_t dy = s_drag.m_nDirY == 0 ? 0 : py - (s_drag.m_rcStart.top + s_drag.m_ptStart.y);
            CIntRect rect = s_drag.m_rcStart;
            // Direction 0 takes the else branch too, harmlessly, because its delta is 0.
            if (s_drag.m_nDirX < 0)
                rect.left += dx;
            else
                rect.right += dx;
            if (s_drag.m_nDirY < 0)
                rect.top += dy;
            else
                rect.bottom += dy;
            WindowToClientRect(rect);
            int32_t w = rect.right - rect.left;
            int32_t h = rect.bottom - rect.top;
            w = std::min(std::max(w, s_drag.m_limits[0]), s_drag.m_limits[2]);
            h = std::min(std::max(h, s_drag.m_limits[1]), s_drag.m_limits[3]);
            // Called after the limits, so a size changed by OnSizing is used as it is and not
            // limited again.
            OnSizing(&w, &h);
            rect.right = rect.left + w;
            rect.bottom = rect.top + h;
            AdjustWindowRect(&rect);
            MoveWindow(rect.left, rect.top, rect.right, rect.bottom);
        } else if (s_drag.m_nPressedButton != 0) {
            // The button looks pressed only while the pointer is over the one the press began on;
            // sliding off releases it and coming back presses it again.
            const int32_t nButton = ButtonOfHit(HitTestFrame(x, y));
            m_nPressedCaptionButton = nButton == s_drag.m_nPressedButton ? nButton : 0;
        }
        break;
    }
    case CM_LBUTTONUP: EndFrameDrag(true); break;
    case CM_CAPTURECANCELLED:
    case CM_CAPTURERELEASED:
        // The capture is gone already: staying in track mode would swallow every message and follow the mouse
        // with no button held.
        EndFrameDrag(false);
        break;
    default: break;
    }
    return true;
}

void CBaseControl::EndFrameDrag(bool bReleaseCapture) {
    // The flag is tested before it is cleared, so the release that re-enters this method finds it
    // false and OnExitSizing runs once for a drag.
    if (s_drag.m_bSizing) {
        CIntRect client = m_rcWindow;
        WindowToClientRect(client);
        OnExitSizing(client.right - client.left, client.bottom - client.top);
    }
    m_nPressedCaptionButton = 0;
    s_drag.m_bMoving = false;
    s_drag.m_bSizing = false;
    s_drag.m_nPressedButton = 0;
    // The flags are clear first: the release comes back here as CM_CAPTURERELEASED.
    if (bReleaseCapture && m_pDesktop && m_pDesktop->GetCapture() == this)
        ReleaseCapture();
    // Track mode ends last: it has to be on still when the release arrives, for TrackFrame to
    // receive it.
    m_nTrackMode = 0;
}

}  // namespace Engine::Controls
