/*
 * Sizes, places and paints a speech balloon put together from stretched and flipped sprites. Setup
 * has to come first, since it supplies the sprites, font, metrics and screen size that the other
 * steps read. Fitting changes the dialog, text and button rectangles, and placing then moves them
 * and stores two mirror flags that the later painting uses to swap and flip the pieces. The free
 * functions at the end apply this to a real dialog: they copy the window rectangles of the dialog
 * and its children 1001 and 1002, compute on the copies and write them back with MoveWindow.
 */
#include "game/dialogs/BalloonFrame.h"

#include "engine/app/GameApplication.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/PaintContext.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"

#include <algorithm>

using Engine::Geometry::CIntRect;
using Engine::Graphics::CSpriteInstance;

namespace {

void Shift(CIntRect& rect, int32_t dx, int32_t dy)
{
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

// The child's window rectangle; all zero without the child.
CIntRect ChildRectOf(const Engine::Controls::CBaseControl& dialog, int32_t nID)
{
    const Engine::CRefPtr<Engine::Controls::CBaseControl> pChild = dialog.FindChild(nID);
    return pChild ? pChild->m_rcWindow : CIntRect{};
}

// The display size of the piece's frame (of its image when it has no frames).
int32_t Width(const CSpriteInstance* p) { return p != nullptr ? Engine::Graphics::SpriteFrameWidth(-1, *p) : 0; }
// A null piece counts as size 0, so layout sums can include it without a check of their own.
int32_t Height(const CSpriteInstance* p) { return p != nullptr ? Engine::Graphics::SpriteFrameHeight(-1, *p) : 0; }

}  // namespace

CBalloonFrame::CBalloonFrame() = default;
CBalloonFrame::~CBalloonFrame() = default;

void CBalloonFrame::Setup(int32_t nStyle, Engine::Graphics::CGraphics* pGraphics, const CIntRect& metrics,
                          Engine::Graphics::CSprFile* pSprites, Engine::Graphics::CFont* pFont)
{
    m_pGraphics = pGraphics;
    m_rcMetrics = metrics;
    // The sprite file must be stored before SetTipStyle runs, because that call reads the pieces
    // from m_pSprites and returns at once when it is null.
    m_pSprites = Engine::CRefPtr<Engine::Graphics::CSprFile>(pSprites);
    SetTipStyle(nStyle);
    m_pFont = Engine::CRefPtr<Engine::Graphics::CFont>(pFont);
    // Without graphics the earlier screen size stays, which is 1024 by 768 at first.
    if (pGraphics != nullptr) {
        m_nScreenWidth = pGraphics->GetVideoMode().m_nWidth;
        m_nScreenHeight = pGraphics->GetVideoMode().m_nHeight;
    }
}

void CBalloonFrame::SetTipStyle(int32_t nStyle)
{
    // Without a sprite file the style is not recorded either, so a later call with the same style
    // still loads the pieces once a file is there.
    if (nStyle == m_nTipStyle || !m_pSprites)
        return;
    const Engine::Graphics::CSprFile& file = *m_pSprites;
    const auto piece = [&file](const char* pName) { return file.GetAnimSpriteTexture(Engine::CString(pName)); };
    // The plain pieces are all fetched again first, which also replaces a corner that the previous
    // style had swapped for its tail version.
    m_pTipLeft = piece("tip_left");
    m_pTipRight = piece("tip_right");
    m_pTipLeftTop = piece("tip_left_top");
    m_pTipTop = piece("tip_top");
    m_pTipRightTop = piece("tip_right_top");
    m_pTipLeftBottom = piece("tip_left_bottom");
    m_pTipBottom = piece("tip_bottom");
    m_pTipRightBottom = piece("tip_right_bottom");
    m_pTipCenter = piece("tip_center");
    // Cleared so that the tail of an earlier edge style does not survive a change to a corner
    // style or to none.
    m_pFootnote = nullptr;
    switch (nStyle) {
    case TIP_LEFT_BOTTOM: m_pTipLeftBottom = piece("tip_left_bottom_footnote"); break;
    case TIP_LEFT: m_pFootnote = piece("tip_left_footnote"); break;
    case TIP_RIGHT: m_pFootnote = piece("tip_right_footnote"); break;
    case TIP_LEFT_TOP: m_pTipLeftTop = piece("tip_left_top_footnote"); break;
    case TIP_TOP: m_pFootnote = piece("tip_top_footnote"); break;
    case TIP_RIGHT_TOP: m_pTipRightTop = piece("tip_right_top_footnote"); break;
    case TIP_BOTTOM: m_pFootnote = piece("tip_bottom_footnote"); break;
    case TIP_RIGHT_BOTTOM: m_pTipRightBottom = piece("tip_right_bottom_footnote"); break;
    default: break;
    }
    // Recorded last: if a lookup above throws, the old style number stays and a repeated call
    // tries the load again.
    m_nTipStyle = nStyle;
}

// Paints three rows of three pieces. The size comes from client and the origin from window.
// Mirroring flips each sprite and also swaps the places of the pieces, so the tail moves to the
// opposite side with its piece. m_pFootnote may be null here, as it is for corner styles.
void CBalloonFrame::Draw(Engine::Graphics::CDrawContext& context, const CIntRect& window, const CIntRect& client)
{
    // A frame set up without its pieces has nothing to stand on.
    if (!HasPieces() || m_pTipLeft == nullptr || m_pTipRight == nullptr || m_pTipLeftTop == nullptr ||
        m_pTipTop == nullptr || m_pTipRightTop == nullptr || m_pTipLeftBottom == nullptr || m_pTipBottom == nullptr ||
        m_pTipRightBottom == nullptr)
        return;
    const int32_t W = client.right - client.left;
    const int32_t H = client.bottom - client.top;
    const int32_t x0 = window.left;
    const int32_t y0 = window.top;
    const uint32_t flags = kDrawClamp | (m_bMirrorX ? kDrawFlipX : 0u) | (m_bMirrorY ? kDrawFlipY : 0u);
    const auto draw = [&](const CSpriteInstance* p, int32_t x, int32_t y, float sx, float sy) {
        Engine::Graphics::DrawSpriteScaledAt(context, *p, x0 + x, y0 + y, sx, sy, 0xFFFFFFFFu, flags);
    };
    // Mirrored vertically, the top row goes to the bottom and the bottom row to the top. With H
    // 200, a top row of 30 and a bottom row of 40, the rows start at 0, 30 and 160, or mirrored at
    // 170, 40 and 0 for top, middle and bottom. The middle is 130 high both ways. Its start comes
    // from the corners but its height from the edges, so the rows meet only if the corners and
    // edge of a row are equally high.
    const int32_t topY = m_bMirrorY ? H - Height(m_pTipLeftTop) : 0;
    const int32_t middleY = m_bMirrorY ? Height(m_pTipLeftBottom) : Height(m_pTipLeftTop);
    const int32_t bottomY = m_bMirrorY ? 0 : H - Height(m_pTipLeftBottom);
    const int32_t middleH = H - Height(m_pTipTop) - Height(m_pTipBottom);

    // A horizontal edge between its corners, with the tail in its middle when the tail is shorter than the edge.
    const auto edgeX = [&](CSpriteInstance* pLeft, CSpriteInstance* pEdge, CSpriteInstance* pRight, int32_t y,
                           bool bTail) {
        const int32_t nLeftX = m_bMirrorX ? W - Width(pLeft) : 0;
        const int32_t nRightX = m_bMirrorX ? 0 : W - Width(pRight);
        // The stretch begins after whichever corner stands on the left, which is the right-hand
        // piece when mirrored.
        const int32_t nStart = m_bMirrorX ? Width(pRight) : Width(pLeft);
        const int32_t nSpan = W - Width(pLeft) - Width(pRight);
        draw(pLeft, nLeftX, y, 1.0f, 1.0f);
        const int32_t nTail = bTail && m_pFootnote != nullptr ? Width(m_pFootnote) : 0;
        // With a span of 100 and a tail of 30, each half is 35: edge from 0 to 35, tail from 35 to
        // 65, edge from 65 to 100, counted from nStart. The pixel length is passed as the scale,
        // which fits an edge piece one pixel wide. A tail that does not fit is left out and the
        // edge runs through.
        if (nTail > 0 && nTail < nSpan) {
            const float fHalf = static_cast<float>(nSpan - nTail) * 0.5f;
            draw(pEdge, nStart, y, fHalf, 1.0f);
            draw(m_pFootnote, nStart + static_cast<int32_t>(fHalf), y, 1.0f, 1.0f);
            draw(pEdge, nStart + static_cast<int32_t>(fHalf) + nTail, y, fHalf, 1.0f);
        } else {
            draw(pEdge, nStart, y, static_cast<float>(nSpan), 1.0f);
        }
        draw(pRight, nRightX, y, 1.0f, 1.0f);
    };
    // A vertical edge at x over the middle row, with its tail likewise.
    const auto edgeY = [&](CSpriteInstance* pEdge, int32_t x, bool bTail) {
        const int32_t nTail = bTail && m_pFootnote != nullptr ? Height(m_pFootnote) : 0;
        // The same split downwards: a middle row of 130 and a tail of 30 give halves of 50, with
        // the tail at middleY + 50 and the second half at middleY + 80.
        if (nTail > 0 && nTail < middleH) {
            const float fHalf = static_cast<float>(middleH - nTail) * 0.5f;
            draw(pEdge, x, middleY, 1.0f, fHalf);
            draw(m_pFootnote, x, middleY + static_cast<int32_t>(fHalf), 1.0f, 1.0f);
            draw(pEdge, x, middleY + static_cast<int32_t>(fHalf) + nTail, 1.0f, fHalf);
        } else {
            draw(pEdge, x, middleY, 1.0f, static_cast<float>(middleH));
        }
    };

    // Only the edge that matches the style is told to draw a tail. Corner tails need nothing here,
    // since SetTipStyle has already put them in place of the corner piece.
    edgeX(m_pTipLeftTop, m_pTipTop, m_pTipRightTop, topY, m_nTipStyle == TIP_TOP);
    const int32_t nLeftEdgeX = m_bMirrorX ? W - Width(m_pTipLeft) : 0;
    const int32_t nRightEdgeX = m_bMirrorX ? 0 : W - Width(m_pTipRight);
    edgeY(m_pTipLeft, nLeftEdgeX, m_nTipStyle == TIP_LEFT);
    edgeY(m_pTipRight, nRightEdgeX, m_nTipStyle == TIP_RIGHT);
    // The centre is stretched both ways over what the edges leave free, and starts after the edge
    // that now stands on the left.
    draw(m_pTipCenter, m_bMirrorX ? Width(m_pTipRight) : Width(m_pTipLeft), middleY,
         static_cast<float>(W - Width(m_pTipLeft) - Width(m_pTipRight)), static_cast<float>(middleH));
    edgeX(m_pTipLeftBottom, m_pTipBottom, m_pTipRightBottom, bottomY, m_nTipStyle == TIP_BOTTOM);
    if (context.m_pGraphics != nullptr)
        context.Flush();
}

// Works from the rectangles as passed in, so the dialog is expected at its layout position, where
// its left and top match the metrics. Only the dialog is moved to the anchor; the text and button
// get small fixed offsets.
void CBalloonFrame::PlaceAtAnchor(CIntRect& dialog, CIntRect& button, CIntRect& text, bool bHasButton,
                                  bool bAllowMirror, bool bMirrorY, int32_t x, int32_t y)
{
    // An anchor in the right half puts the balloon to its left, and one in the upper half puts the
    // balloon below it. On a 1024 wide screen x = 512 is not mirrored and 513 is.
    m_bMirrorX = x > m_nScreenWidth / 2;
    m_bMirrorY = y < m_nScreenHeight / 2;
    // Without permission to mirror, the position no longer decides: left-right is off and up-down
    // is the caller's choice.
    if (!bAllowMirror) {
        m_bMirrorX = false;
        m_bMirrorY = bMirrorY;
    }
    const CIntRect& M = m_rcMetrics;
    // With dialog.left and M.left both 20, a width of 300 and x = 800, the mirrored shift is 800 -
    // 340 = 460. The dialog then spans 480 to 780, ending 20 before the anchor just as an
    // unmirrored one starts 20 after it.
    int32_t dx = x;
    if (m_bMirrorX)
        dx -= (dialog.right - dialog.left) + 2 * M.left;
    // Taking off the dialog's height keeps its bottom edge fixed, so a taller balloon grows
    // upwards. With metrics from 10 to 110, a dialog from 10 to 160 and y = 500, dy is 450 and the
    // bottom lands at 610, which is y + M.bottom. Mirrored with y = 100, dy is 50 + 150 = 200 and
    // the top lands at 210, again y + M.bottom.
    int32_t dy = y + (M.bottom - M.top) - (dialog.bottom - dialog.top);
    if (m_bMirrorY)
        dy += dialog.bottom - M.top;
    // Moved only after both offsets are known, because they are computed from the unmoved
    // rectangle.
    Shift(dialog, dx, dy);
    if (!bHasButton) {
        // The button rectangle is all zero here, so the text moves up 15 or 10.
        const int32_t nMove = (button.bottom - button.top) - (m_bMirrorY ? 15 : 10);
        text.top += nMove;
        text.bottom += nMove;
    } else if (m_bMirrorY) {
        Shift(text, 0, 14);
        Shift(button, 0, -10);
    } else {
        Shift(text, -10, 0);
        Shift(button, -10, -10);
    }
}

void CBalloonFrame::FitToMeasuredText(CIntRect& dialog, CIntRect& text, CIntRect& button, float fWidth,
                                      float fHeight, bool bMinimumWidth, bool bButtonBelow)
{
    const auto w = static_cast<int32_t>(fWidth);
    const auto h = static_cast<int32_t>(fHeight);
    // The text box moves in by 20 and 10 and becomes one pixel larger than the truncated size. A
    // box at 0, 0 with a text of 150.6 by 40.2 becomes 20, 10, 171, 51, so 151 by 41.
    text = {text.left + 20, text.top + 10, text.left + w + 21, text.top + h + 11};
    const int32_t nTextWidth = text.right - text.left;
    const int32_t nTextHeight = text.bottom - text.top;
    int32_t nWidth = 0;
    if (bMinimumWidth)
        nWidth = static_cast<int32_t>(std::max(fWidth, 100.0f)) + w + 41;
    else
        nWidth = (w + 41) + (dialog.right - dialog.left) - nTextWidth;
    int32_t nHeight = nTextHeight + 60;
    // The button goes 16 below the text and keeps its height and horizontal place. The 76 is the
    // usual 60 plus that gap: a text 41 high and a button 30 high give a dialog height of 147.
    if (bButtonBelow) {
        const int32_t nButtonHeight = button.bottom - button.top;
        button.top = text.bottom + 16;
        button.bottom = button.top + nButtonHeight;
        nHeight = nButtonHeight + nTextHeight + 76;
    }
    // The top-left corner stays; only the size changes, so placing at an anchor has to come after
    // fitting.
    dialog.right = dialog.left + nWidth;
    dialog.bottom = dialog.top + nHeight;
}

void CBalloonFrame::FitToText(CIntRect& dialog, CIntRect& text, CIntRect& button, int32_t nTextFlags,
                              bool bMinimumWidth, bool bButtonBelow) const
{
    float fWidth = 0.0f, fHeight = 0.0f;
    // Without a font or graphics the measured size stays zero, and the rectangles are still set,
    // with a text box of 1 by 1.
    if (m_pFont && m_pGraphics != nullptr) {
        Engine::Graphics::CTextRenderer renderer(m_pGraphics);
        renderer.SetFont(m_pFont);
        const Engine::Geometry::CVector2 size = Engine::Graphics::MeasureText(
            renderer, m_sText, static_cast<float>(text.right - text.left + 12), nTextFlags);
        fWidth = size.x;
        fHeight = size.y;
    }
    FitToMeasuredText(dialog, text, button, fWidth, fHeight, bMinimumWidth, bButtonBelow);
}

CQuestHintDlg::CQuestHintDlg() = default;
CQuestHintDlg::~CQuestHintDlg() = default;

bool CQuestHintDlg::OnMouseMove(int32_t /*x*/, int32_t /*y*/, int32_t /*nModifiers*/, int32_t /*nHitCode*/)
{
    return true;
}

void CQuestHintDlg::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CDrawContext& dc = context.GetDrawContext();
    Engine::Graphics::CGraphics* pGraphics = dc.m_pGraphics;
    Engine::Geometry::CMatrix23 saved;
    // The matrix in saved is handed back to EndShowTransform below only when this returns true.
    const bool bTransformed = BeginShowTransform(context, saved);
    // The whole balloon fades with the dialog, its button and background included.
    const float fOldAlpha = pGraphics != nullptr ? pGraphics->GetGlobalAlpha() : 1.0f;
    // What is already queued is flushed first so that it is drawn with the old alpha and does not
    // fade with this dialog.
    if (pGraphics != nullptr) {
        dc.Flush();
        pGraphics->SetGlobalAlpha(std::clamp(fOldAlpha * m_fAlpha, 0.0f, 1.0f));
    }
    // Drawn from the client origin, where the window's corner lies at minus the client's offset in it.
    const CIntRect window{-m_ptClientOrigin.x, -m_ptClientOrigin.y, GetWidth() - m_ptClientOrigin.x,
                          GetHeight() - m_ptClientOrigin.y};
    if (!m_bHidden && IsShownInChain(true))
        m_Balloon.Draw(dc, window, m_rcClient);
    // The text is the balloon's own; child 1001 only carries its layout rectangle.
    const Engine::CRefPtr<Engine::Graphics::CFont> pFont = m_Balloon.GetFont() ? m_Balloon.GetFont() : GetFont();
    if (pFont && !m_Balloon.GetText().IsEmpty()) {
        // Only the sizes of these rectangles are used. The text is centred across the window, and
        // vertically in the height left above the button: a window of 340 by 147 with a box of 151
        // by 41 and a button 30 high gives x offset 94 and y offset 38. Without a button its
        // height is 0 and the text is centred in the whole window.
        const CIntRect box = ChildRectOf(*this, 1001);
        const CIntRect button = ChildRectOf(*this, 1002);
        const int32_t nBoxWidth = box.right - box.left;
        const int32_t nBoxHeight = box.bottom - box.top;
        const int32_t x = window.left + (GetWidth() - nBoxWidth) / 2;
        const auto y = static_cast<float>(window.top) +
                       static_cast<float>(GetHeight() - nBoxHeight - (button.bottom - button.top)) * 0.5f;
        Engine::Graphics::CTextRenderer& renderer = context.GetTextRenderer();
        renderer.SetFont(pFont);
        renderer.m_nColor = kTextColour;
        Engine::Graphics::DrawTextUtf8(renderer, static_cast<float>(x), y, m_Balloon.GetText(),
                                       static_cast<float>(nBoxWidth), static_cast<float>(nBoxHeight), 0x61, 0);
        if (pGraphics != nullptr)
            dc.Flush();
    }
    if (bTransformed)
        EndShowTransform(context, saved);
    // The base class draws after the show transform has ended but while the faded alpha is still
    // set.
    CPuzzleDlg::Draw(context);
    if (pGraphics != nullptr) {
        // Flushed before the alpha is put back, otherwise queued drawing of the base class would
        // come out unfaded.
        dc.Flush();
        pGraphics->SetGlobalAlpha(std::clamp(fOldAlpha, 0.0f, 1.0f));
    }
}

namespace {

void SetChildRect(CPuzzleDlg& dialog, int32_t nID, const CIntRect& rect)
{
    // A child that does not exist is skipped, so callers may pass the id of an optional one.
    if (const Engine::CRefPtr<Engine::Controls::CBaseControl> pChild = dialog.FindChild(nID))
        pChild->MoveWindow(rect.left, rect.top, rect.right, rect.bottom);
}

}  // namespace

// Computes on copies of the three rectangles and writes them back at the end. The balloon needs
// its final size beforehand, since the anchor sums use the dialog's width and height.
void PlaceBalloonDialog(CQuestHintDlg& dialog, bool bAllowMirror, bool bTailUpOnTouch, bool bAnchorTopLeft,
                        bool bKeepOnScreen, int32_t x, int32_t y)
{
    CIntRect D = dialog.m_rcWindow;
    CIntRect T = ChildRectOf(dialog, 1001);
    CIntRect B = ChildRectOf(dialog, 1002);
    const bool bHasButton = static_cast<bool>(dialog.FindChild(1002));
    const bool bTouch = IsTouchInputOf(dialog);
    if (bTouch)
        dialog.m_Balloon.PlaceAtAnchor(D, B, T, bHasButton, false, bTailUpOnTouch, x, y);
    else
        dialog.m_Balloon.PlaceAtAnchor(D, B, T, bHasButton, bAllowMirror, true, x, y);
    // Replaces the position but keeps the size. The mirror flags and the offsets of the text and
    // button stay as PlaceAtAnchor left them.
    if (bAnchorTopLeft)
        D = {x, y, x + (D.right - D.left), y + (D.bottom - D.top)};
    // Checked after the corner may have been moved, so it acts on the final position. A bottom at
    // 800 on a screen 768 high moves the dialog up by 32; the top edge is not tested.
    if (bKeepOnScreen && D.bottom > dialog.m_Balloon.GetScreenHeight())
        Shift(D, 0, dialog.m_Balloon.GetScreenHeight() - D.bottom);
    dialog.MoveWindow(D.left, D.top, D.right, D.bottom);
    const Engine::CGameApplication* pGameApp = GameApplicationOf(dialog);
    // Adjusts only the copy, so it has to come before the button's rectangle is written, and it
    // has no effect without a button.
    if (bTouch && pGameApp != nullptr && pGameApp->GetDeviceProfile() == 2)
        Shift(B, 10, -40);
    if (bHasButton)
        SetChildRect(dialog, 1002, B);
    SetChildRect(dialog, 1001, T);
}

void FitBalloonDialogToText(CQuestHintDlg& dialog)
{
    CIntRect D = dialog.m_rcWindow;
    CIntRect T = ChildRectOf(dialog, 1001);
    CIntRect B = ChildRectOf(dialog, 1002);
    const bool bHasButton = static_cast<bool>(dialog.FindChild(1002));
    // Having a button also decides the layout: it is then put below the text and adds to the
    // height.
    dialog.m_Balloon.FitToText(D, T, B, 0x41, false, bHasButton);
    dialog.MoveWindow(D.left, D.top, D.right, D.bottom);
    SetChildRect(dialog, 1001, T);
    if (bHasButton)
        SetChildRect(dialog, 1002, B);
}

// Child 1001 has to exist, since its pointer is used directly.
void SetBalloonDialogText(CQuestHintDlg& dialog, const Engine::CString& text)
{
    const Engine::CRefPtr<Engine::Controls::CBaseControl> pText = dialog.GetChildByID(1001);
    pText->SetText(text);
    // Only the visible bit is cleared, so the text is not painted twice while the child can still
    // be found and keeps carrying the layout rectangle.
    pText->m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_VISIBLE);
    dialog.m_Balloon.SetText(text);
}
