/*
 * Implements a slider with two arrow buttons and a draggable thumb, and a progress bar painted
 * from sprite frames. The slider holds its value twice, as m_nPosition in the caller's units and
 * as m_nThumbOffset in pixels along the track; SetPosition and SetThumbOffset each set one and
 * derive the other. Input from buttons, mouse and keys goes through the Notify variants, which
 * tell the parent and the subscribers only when something changed. Drawing and hit testing both
 * work from the pixel offset.
 */
#include "engine/controls/Slider.h"

#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/PaintContext.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>

namespace Engine::Controls {

namespace {

// Metrics of the desktop manager: arrow length, arrow thickness, thumb size.
constexpr int32_t kMetricThumbSize = 0;
constexpr int32_t kMetricArrowLength = 1;
constexpr int32_t kMetricArrowThickness = 2;
// Stands in for the thumb size while the slider has no desktop to ask.
constexpr int32_t kSliderDefaultMetric = 16;

// Scroll-arrow states of the frame-control look.
constexpr int32_t kArrowUp = 0;
constexpr int32_t kArrowDown = 1;
constexpr int32_t kArrowLeft = 2;
constexpr int32_t kArrowRight = 3;

constexpr uint32_t kProgressTiledFlags = 0x1840;
constexpr uint32_t kProgressPlainFlags = 0x40;

// a × b / c in integers, without overflowing on the way.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    // The 64-bit product is what prevents the overflow: 100000 × 50000 is 5000000000, too large
    // for int32_t. The division drops the fraction, and c must not be 0, which the callers check
    // first.
    return static_cast<int32_t>(static_cast<int64_t>(a) * static_cast<int64_t>(b) / static_cast<int64_t>(c));
}

}  // namespace

ClassTypeNode* CSlider::GetStaticType() {
    static ClassTypeNode s_node{CBaseControl::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CSlider::GetType() const { return GetStaticType(); }

CSlider::CSlider() = default;

CSlider::~CSlider() = default;

int32_t CSlider::ThumbSize() const { return m_pDesktop ? m_pDesktop->GetMetric(kMetricThumbSize) : kSliderDefaultMetric; }

// The distance the thumb can travel, not the visible track: a slider 200 long with arrows of 16
// and a thumb of 16 gives 200 - 32 - 16 = 152. A short slider can give 0 or less, so callers test
// for that before dividing.
int32_t CSlider::GetTrackLength() const {
    const int32_t nExtent = IsVertical() ? m_rcClient.bottom - m_rcClient.top : m_rcClient.right - m_rcClient.left;
    return nExtent - 2 * m_nArrowLength - ThumbSize();
}

void CSlider::CreateArrowButtons() {
    m_pDecrease = CRefPtr<CButton>(new CButton());
    m_pIncrease = CRefPtr<CButton>(new CButton());
}

// The buttons sit at the two ends, centred across the slider: a vertical one 20 wide with arrows
// 16 thick puts them at x = 2 to 18. The decrease button is at the top or left.
void CSlider::ArrowRects(int32_t nWidth, int32_t nHeight, Geometry::CIntRect& decrease,
                         Geometry::CIntRect& increase) const {
    if (IsVertical()) {
        const int32_t c = (nWidth - m_nArrowThickness) / 2;
        decrease = {c, 0, c + m_nArrowThickness, m_nArrowLength};
        increase = {c, nHeight - m_nArrowLength, c + m_nArrowThickness, nHeight};
    } else {
        const int32_t e = (nHeight - m_nArrowThickness) / 2;
        decrease = {0, e, m_nArrowLength, e + m_nArrowThickness};
        increase = {nWidth - m_nArrowLength, e, nWidth, e + m_nArrowThickness};
    }
}

void CSlider::CreateChildControls() {
    if (m_pDesktop) {
        // The metrics have to be read before ArrowRects, which places the buttons by them. Without
        // a desktop the fields keep their earlier values.
        m_nArrowLength = m_pDesktop->GetMetric(kMetricArrowLength);
        m_nArrowThickness = m_pDesktop->GetMetric(kMetricArrowThickness);
    }
    CreateArrowButtons();
    Geometry::CIntRect decrease, increase;
    ArrowRects(m_rcClient.right, m_rcClient.bottom, decrease, increase);
    const bool bVertical = IsVertical();
    CRefPtr<CBaseControl> pSelf(this);
    const struct {
        CButton* pButton;
        const Geometry::CIntRect& rect;
        const char* sText;
        int32_t nState;
    } arrows[] = {
        {m_pDecrease.Get(), decrease, bVertical ? "^" : "<", bVertical ? kArrowUp : kArrowLeft},
        {m_pIncrease.Get(), increase, bVertical ? "u" : ">", bVertical ? kArrowDown : kArrowRight},
    };
    for (const auto& arrow : arrows) {
        // A button that CreateArrowButtons left null is skipped, and the slider works without it.
        if (!arrow.pButton)
            continue;
        arrow.pButton->m_nFrameControlType = CControlsDrawing::FRAME_SCROLL;
        arrow.pButton->m_nFrameControlState = arrow.nState;
        // Both buttons get the same id, so HandleMessage tells their commands apart by the control
        // pointer. Create is given a width and a height here, whereas OnSize passes MoveWindow the
        // right and bottom edges.
        arrow.pButton->Create(m_pDesktop, pSelf, arrow.rect.left, arrow.rect.top, arrow.rect.right - arrow.rect.left,
                              arrow.rect.bottom - arrow.rect.top, CString(arrow.sText), kArrowStyle, kArrowID);
    }
}

void CSlider::OnSize(int32_t nClientWidth, int32_t nClientHeight) {
    Geometry::CIntRect decrease, increase;
    ArrowRects(nClientWidth, nClientHeight, decrease, increase);
    // A button may not exist yet or may already be destroyed when a size change arrives, so each
    // is checked by itself.
    if (m_pDecrease.IsLive())
        m_pDecrease->MoveWindow(decrease.left, decrease.top, decrease.right, decrease.bottom);
    if (m_pIncrease.IsLive())
        m_pIncrease->MoveWindow(increase.left, increase.top, increase.right, increase.bottom);
}

// Clamps the value and moves the thumb to match: on a range of 0 to 100 with a track of 152,
// position 25 puts the thumb at 38. False means the clamped value equals the current one, and then
// the thumb is not recomputed either.
bool CSlider::SetPosition(int32_t nPosition) {
    nPosition = std::min(std::max(nPosition, m_nMinimum), m_nMaximum);
    if (nPosition == m_nPosition)
        return false;
    m_nPosition = nPosition;
    const int32_t nRange = m_nMaximum - m_nMinimum;
    const int32_t nTrack = GetTrackLength();
    // An empty range or a track with no room has no thumb mapping: the thumb rests at the start.
    m_nThumbOffset = (nRange > 0 && nTrack > 0) ? MulDiv(nTrack, nPosition - m_nMinimum, nRange) : 0;
    return true;
}

// The thumb stays at the pixel it was dragged to and does not snap to the value. On a range of 0
// to 10 with a track of 152, offset 40 gives position 2, although SetPosition(2) would place the
// thumb at 30. True means that the thumb moved, even if the position came out the same.
bool CSlider::SetThumbOffset(int32_t nOffset) {
    const int32_t nTrack = GetTrackLength();
    nOffset = nTrack > 0 ? std::min(std::max(nOffset, 0), nTrack) : 0;
    if (nOffset == m_nThumbOffset)
        return false;
    m_nThumbOffset = nOffset;
    const int32_t nRange = m_nMaximum - m_nMinimum;
    m_nPosition = (nTrack > 0 && nRange > 0) ? m_nMinimum + MulDiv(nRange, nOffset, nTrack) : m_nMinimum;
    return true;
}

void CSlider::Notify() {
    // The parent hears of the change before the subscribers, and its handler may release the
    // slider; this reference keeps m_changeHandlers valid for the second step.
    CRefPtr<CSlider> pSelf(this);
    if (CRefPtr<CBaseControl> pParent = CRefPtr<CBaseControl>(GetParent()))
        SendNotify(pParent.Get(), this, 0, nullptr);
    m_changeHandlers.Fire(this, nullptr);
}

// Because SetPosition clamps first, pressing an arrow at the end of the range changes nothing and
// sends nothing.
bool CSlider::SetPositionNotify(int32_t nPosition) {
    if (!SetPosition(nPosition))
        return false;
    Notify();
    return true;
}

bool CSlider::SetThumbOffsetNotify(int32_t nOffset) {
    if (!SetThumbOffset(nOffset))
        return false;
    Notify();
    return true;
}

int32_t CSlider::HitTestFrame(int32_t x, int32_t y) {
    const bool bVertical = IsVertical();
    const int32_t nAlong = bVertical ? y : x;
    const int32_t nCross = bVertical ? x : y;
    const int32_t nCrossExtent = bVertical ? m_rcClient.right : m_rcClient.bottom;
    // The thumb's start in client coordinates, computed as in Draw so that the hit area matches
    // the picture. With an arrow of 16, an offset of 38 and a thumb of 16, the thumb takes 54 to
    // 69; any other point counts as track.
    const int32_t t = m_nArrowLength + m_nThumbOffset;
    if (nAlong >= t && nAlong < t + ThumbSize() && nCross >= 0 && nCross < nCrossExtent)
        return kHitThumb;
    return kHitTrack;
}

bool CSlider::HandleMessage(CControlMessage& message) {
    CRefPtr<CSlider> pSelf(this);
    const int32_t nAlong = IsVertical() ? message.m_nY : message.m_nX;
    switch (message.m_nKind) {
    case CM_COMMAND:
        // The null test matters: a message without a control would otherwise match a button that
        // does not exist.
        if (message.m_pControl && message.m_pControl == m_pDecrease.Get()) {
            SetPositionNotify(m_nPosition - m_nStep);
            return true;
        }
        if (message.m_pControl && message.m_pControl == m_pIncrease.Get()) {
            SetPositionNotify(m_nPosition + m_nStep);
            return true;
        }
        break;
    case CM_LBUTTONDOWN: {
        SetCapture();
        m_bDragging = false;
        const int32_t nThumb = ThumbSize();
        if (message.m_nHitCode == kHitThumb) {
            m_bDragging = true;
            // Remembers where on the thumb it was grabbed, so it does not jump to the pointer.
            // With an arrow of 16 and an offset of 38, a press at 60 stores 6; moving to 70 then
            // gives 70 - 16 - 6 = 48.
            m_nGrabOffset = nAlong - m_nArrowLength - m_nThumbOffset;
        } else if (message.m_nHitCode == kHitTrack) {
            // A press on the track centres the thumb on the pointer and goes straight into a drag,
            // held by its middle.
            SetThumbOffsetNotify(nAlong - nThumb / 2 - m_nArrowLength);
            m_bDragging = true;
            m_nGrabOffset = nThumb / 2;
        }
        break;
    }
    case CM_MOUSEMOVE:
        // m_bDragging stays set when the button goes up, so it is the capture test that ends the
        // drag. The next press sets the flag afresh.
        if (m_bDragging && m_pDesktop && m_pDesktop->GetCapture() == this)
            SetThumbOffsetNotify(nAlong - m_nArrowLength - m_nGrabOffset);
        break;
    case CM_LBUTTONUP:
        ReleaseCapture();
        break;
    case CM_CHAR:
        // Keys arrive in CM_KEYDOWN, so the routing never brings a key code here; the map stays for senders that
        // put one into a CM_CHAR.
        if (!(m_pDesktop && m_pDesktop->GetCapture())) {
            // These codes count as handled even when the position is already at its limit and
            // nothing changes.
            switch (message.m_nKey) {
            case 199: SetPositionNotify(m_nMinimum); return true;
            case 203: SetPositionNotify(m_nPosition - m_nStep); return true;
            case 205: SetPositionNotify(m_nPosition + m_nStep); return true;
            case 207: SetPositionNotify(m_nMaximum); return true;
            default: break;
            }
        }
        break;
    default: break;
    }
    return CBaseControl::HandleMessage(message);
}

void CSlider::Draw(CPaintContext& context) {
    if (!IsShownInChain(true))
        return;
    const int32_t w = m_rcClient.right;
    const int32_t h = m_rcClient.bottom;
    const int32_t L = m_nArrowLength;
    const int32_t t = L + m_nThumbOffset;
    const int32_t nThumb = ThumbSize();
    Geometry::CIntRect track, face;
    if (IsVertical()) {
        // The track is filled between the arrows only and the thumb is drawn over it, so this
        // order has to stay.
        track = {0, L, w, h - L};
        face = {0, t, w, t + nThumb};
    } else {
        track = {L, 0, w - L, h};
        face = {t, 0, t + nThumb, h};
    }
    context.FillRect(track, kTrackColor);
    // Without a desktop or its drawing object the thumb face is left out, but the track is still
    // painted.
    if (CControlsDrawing* pDrawing = m_pDesktop ? m_pDesktop->GetDrawing() : nullptr)
        pDrawing->DrawButtonFrame(context.GetDrawContext(), face, false);
    context.GetDrawContext().Flush();
    CBaseControl::Draw(context);
}

ClassTypeNode* CProgressBar::GetStaticType() {
    static ClassTypeNode s_node{CBaseControl::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CProgressBar::GetType() const { return GetStaticType(); }

// Scales the position to the filled width: 50 on a range of 0 to 200 in a bar 120 wide gives 30.
// An empty range counts as full, which also keeps the division from meeting a zero.
int32_t CProgressBar::ValueToPixels(int32_t nWidth) const {
    const int32_t nRange = m_nMaximum - m_nMinimum;
    if (nRange == 0 || nWidth == 0)
        return nWidth;
    return MulDiv(m_nPosition - m_nMinimum, nWidth, nRange);
}

void CProgressBar::Draw(CPaintContext& context) {
    if (GetPlaceSprite()) {
        const int32_t nWidth = m_rcClient.right - m_rcClient.left;
        const int32_t nHeight = m_rcClient.bottom - m_rcClient.top;
        const int32_t nFilled = ValueToPixels(nWidth);
        const int32_t nFrames = m_pPlaceObject->GetSpriteFrameCount();
        // With two frames, frame 0 covers the filled part and frame 1 the rest. With a single
        // frame only the filled part is painted, and a sprite with more than two draws no bar.
        if (nFrames == 2) {
            DrawFramePart(context, 0, 0, nFilled, nHeight, kProgressTiledFlags);
            DrawFramePart(context, 1, nFilled, nWidth, nHeight, kProgressTiledFlags);
        } else if (nFrames <= 1) {
            DrawFramePart(context, 0, 0, nFilled, nHeight, kProgressPlainFlags);
        }
    }
    CBaseControl::Draw(context);
}

void CProgressBar::DrawFramePart(CPaintContext& context, int32_t nFrame, int32_t nLeft, int32_t nRight,
                                 int32_t nHeight, uint32_t nFlags) {
    // One part is empty at either end of the range: at the minimum frame 0 has no width, at the
    // maximum frame 1 has none.
    if (nRight <= nLeft || nHeight <= 0)
        return;
    // The frame is drawn over the part with the flags, so that a frame narrower than the bar repeats (whole tiles
    // and a cut last one) at the source offset of the part's position.
    PlaceSDK::CPlaceSpriteObject* pSprite = GetPlaceSprite();
    if (pSprite == nullptr || pSprite->GetSpriteInstance() == nullptr)
        return;
    // Both parts use the same sprite object, so the frame has to be selected again before each one
    // is drawn.
    pSprite->SetFrame(nFrame);
    Graphics::CDrawContext& drawContext = context.GetDrawContext();
    Graphics::DrawSpriteWindow(drawContext, *pSprite->GetSpriteInstance(), nLeft, nLeft, nRight - nLeft, nHeight,
                               nFlags);
    drawContext.Flush();
}

}  // namespace Engine::Controls
