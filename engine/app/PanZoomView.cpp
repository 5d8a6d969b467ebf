/*
 * Keeps the scale and offset of a zoomable picture and changes them by wheel, pinch, drag or a fit
 * to a rectangle. CPanZoomArea does the geometry, and CPanZoomView turns input and time into calls
 * on it. Update runs once a frame: it first advances an animation that FitRect has set up, and
 * reads input only when none is running. During a zoom animation the stored offsets are relative
 * to a pivot, so drawing needs GetEffectiveOffset.
 */
#include "engine/app/PanZoomView.h"

#include "engine/app/BaseApplication.h"
#include "engine/app/Input.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

namespace {

constexpr double kAnimationDuration = 1.0;
// Marks a start time not yet known. NaN compares unequal even to itself, so it has to be tested
// with isnan.
const double kNotStarted = std::numeric_limits<double>::quiet_NaN();

// Ease in and out over [0, 1]: quadratic acceleration up to the half, mirrored deceleration after it.
float Ease(double elapsed, double duration)
{
    // Runs from 0 to 2 over the duration. A quarter of the way a = 0.5 gives 0.125, three quarters
    // a = 1.5 gives 0.875, and both formulas meet at 0.5 when a = 1.
    const double a = 2.0 * elapsed / duration;
    if (a < 1.0)
        return static_cast<float>(0.5 * a * a);
    return static_cast<float>(-0.5 * ((a - 1.0) * (a - 3.0) - 1.0));
}

// Seconds since the animation's start; its first step fixes the start at that step's time.
double Elapsed(double& start, double time)
{
    // FitRect is given no time, so the clock starts with the first Update after it.
    if (std::isnan(start))
        start = time;
    return time - start;
}

}  // namespace

CPanZoomArea::CPanZoomArea(const Geometry::CRect& content, float viewportWidth, float viewportHeight)
    : m_content(content), m_viewportWidth(viewportWidth), m_viewportHeight(viewportHeight)
{
}

float CPanZoomArea::GetMinScale() const
{
    const float w = m_content.right - m_content.left;
    const float h = m_content.bottom - m_content.top;
    if (w == 0.0f || h == 0.0f)
        return 1.0f;
    // The larger ratio covers both axes: content of 2000 x 1000 in a viewport of 800 x 600 gives
    // 0.4 and 0.6, hence 0.6. The zero test above keeps the divisions valid.
    return std::max(m_viewportHeight / h, m_viewportWidth / w);
}

Geometry::CVector2 CPanZoomArea::GetEffectiveOffset() const
{
    // Draws the content point m_pivot at m_offset + m_pivot whatever the scale, so an animation
    // has to change only m_scale. With a zero pivot this is the plain offset.
    return {m_offsetX + m_pivot.x - m_scale * m_pivot.x, m_offsetY + m_pivot.y - m_scale * m_pivot.y};
}

void CPanZoomArea::ClampOffsets(float scale, float& offsetX, float& offsetY) const
{
    // The upper bound first so that the lower one wins whenever the content is smaller than the viewport;
    // otherwise which edge the picture sticks to would depend on where it was dragged from.
    auto clampAxis = [scale](float& offset, float lo, float hi, float extent) {
        // v is the viewport's near edge in scaled content units. At scale 1 with content 0 to 1000
        // and an extent of 800 it may run from 0 to 200, so an offset of 50 becomes 0 and one of
        // -300 becomes -200.
        float v = -offset;
        v = std::min(v, scale * hi - extent);
        v = std::max(v, scale * lo);
        offset = -v;
    };
    clampAxis(offsetX, m_content.left, m_content.right, m_viewportWidth);
    clampAxis(offsetY, m_content.top, m_content.bottom, m_viewportHeight);
}

void CPanZoomArea::Clamp()
{
    ClampOffsets(m_scale, m_offsetX, m_offsetY);
}

void CPanZoomArea::Zoom(const Geometry::CVector2& point, float factor)
{
    float c = factor * m_scale;
    const float minScale = GetMinScale();
    // The lower limit is tested first and wins if m_maxScale is smaller, because the content must
    // cover the viewport.
    if (minScale > c)
        c = minScale;
    else if (c > m_maxScale)
        c = m_maxScale;
    // Keeps the content point under the given point in place. From scale 1 to 2 with offset 0 and
    // point 100 the offset becomes -100, and 100 x 2 - 100 is 100 again. Both lines need the old
    // m_scale, so it is replaced after them; Clamp may still shift the picture at an edge.
    m_offsetX += ((point.x - m_offsetX) / m_scale) * (m_scale - c);
    m_offsetY += ((point.y - m_offsetY) / m_scale) * (m_scale - c);
    m_scale = c;
    Clamp();
}

void CPanZoomArea::FinishZoomAnimation()
{
    // Adds the same pivot term as GetEffectiveOffset and then zeroes the pivot, so the picture
    // does not jump.
    m_offsetX += m_pivot.x - m_scale * m_pivot.x;
    m_offsetY += m_pivot.y - m_scale * m_pivot.y;
    m_pivot = {};
    m_bZoomAnimating = 0;
}

// The mouse state is looked up once and its address kept, so the application's input must already
// exist and must outlive the view.
CPanZoomView::CPanZoomView(const Geometry::CRect& content, float viewportWidth, float viewportHeight,
                           CBaseApplication* pApplication)
    : CPanZoomArea(content, viewportWidth, viewportHeight), m_pApplication(pApplication),
      m_pMouse(&pApplication->GetInput()->GetMouse())
{
}

void CPanZoomView::ResetPressState()
{
    m_bPressed = 0;
    m_bDragging = 0;
}

void CPanZoomView::SetEnabled(bool bEnabled)
{
    if (bEnabled == (m_bEnabled != 0))
        return;
    // A drag does not resume on re-enabling with the button still held, since only a fresh press
    // starts one.
    if (!bEnabled)
        m_bDragging = 0;
    m_bEnabled = bEnabled;
}

void CPanZoomView::Update(double time)
{
    if (m_bZoomAnimating) {
        const double elapsed = Elapsed(m_zoomStart, time);
        if (elapsed >= m_zoomDuration) {
            // Land exactly on the target: a slow frame near the end must not leave the view short of it.
            m_scale = m_zoomTo;
            // Needs the final m_scale set first, as the pivot is folded in at the current scale.
            FinishZoomAnimation();
        }
        else
            m_scale = m_zoomFrom + Ease(elapsed, m_zoomDuration) * (m_zoomTo - m_zoomFrom);
    }
    if (m_bPanAnimating) {
        const double elapsed = Elapsed(m_panStart, time);
        if (elapsed >= m_panDuration) {
            m_offsetX = m_panToX;
            m_offsetY = m_panToY;
            m_bPanAnimating = 0;
        } else {
            const float e = Ease(elapsed, m_panDuration);
            m_offsetX = m_panFromX + e * (m_panToX - m_panFromX);
            m_offsetY = m_panFromY + e * (m_panToY - m_panFromY);
        }
    }
    // Input waits while an animation runs; on the frame that ends it, reading goes on below.
    if (IsAnimating())
        return;

    const CMouseState& mouse = *m_pMouse;
    const Geometry::CVector2 cursor{static_cast<float>(mouse.m_x), static_cast<float>(mouse.m_y)};

    if (mouse.m_nWheelTotal != m_nLastWheelTotal && m_bEnabled) {
        // A falling total multiplies the scale by the factor and a rising one divides by it: 0.95
        // enlarges by about 1.053. It is one zoom per frame, however far the total moved.
        if (mouse.m_nWheelTotal < m_nLastWheelTotal) {
            if (m_bWheelZoomOutAllowed)
                Zoom(cursor, m_wheelZoomFactor);
        } else if (m_bWheelZoomInAllowed) {
            Zoom(cursor, 1.0f / m_wheelZoomFactor);
        }
    }
    // Taken even while disabled, so that turns made then are not replayed on re-enabling.
    m_nLastWheelTotal = mouse.m_nWheelTotal;
    if (UpdatePinch())
        return;

    const int b = m_nButton == 0 ? 0 : 1;
    const bool bDown = mouse.m_buttons[b] != 0;
    const bool bWasDown = mouse.m_prevButtons[b] != 0;
    if (bWasDown && !bDown) {
        // A press still pending never crossed the threshold, so its release is a click; otherwise
        // the release ends a drag.
        if (m_bPressed) {
            if (m_pListener)
                m_pListener->OnClick(cursor);
            m_bPressed = 0;
        } else {
            m_bDragging = 0;
        }
    } else {
        if (m_bPressed) {
            const float dx = cursor.x - m_pressX;
            const float dy = cursor.y - m_pressY;
            // Compares squares to spare the root: a move of 3 and 4 with a threshold of 5 gives 25
            // >= 25 and starts the drag.
            if (dx * dx + dy * dy >= m_dragThreshold * m_dragThreshold) {
                m_bPressed = 0;
                m_bDragging = 1;
                if (m_pListener)
                    m_pListener->OnDragStart({m_pressX, m_pressY}, cursor);
                // m_lastX and m_lastY still hold the press point here, so without the restart the
                // first pan covers the whole way since the press. Pressed at 10 and now at 14,
                // that is 4 units; with the restart it is 0.
                if (m_bRestartDragAtThreshold) {
                    m_pressX = m_lastX = cursor.x;
                    m_pressY = m_lastY = cursor.y;
                }
            }
        }
        // Only the frame in which the button goes down counts, and only if a listener, when there
        // is one, agrees.
        if (!m_bPressed && bDown && !bWasDown && (!m_pListener || m_pListener->CanStartDrag(cursor))) {
            m_bPressed = 1;
            m_bDragging = 0;
            m_pressX = m_lastX = cursor.x;
            m_pressY = m_lastY = cursor.y;
        }
    }

    if (m_bDragging) {
        const float dx = cursor.x - m_lastX;
        const float dy = cursor.y - m_lastY;
        // Followed even while panning is not allowed, so that the picture does not jump once it
        // is.
        m_lastX = cursor.x;
        m_lastY = cursor.y;
        if (m_bEnabled && m_bDragPanAllowed) {
            m_offsetX += dx;
            m_offsetY += dy;
            Clamp();
        }
    }
}

bool CPanZoomView::UpdatePinch()
{
    const CTouchState& touch = m_pApplication->GetInput()->GetTouch();
    const CTouchPoint* pFingers[2] = {};
    int32_t nFingers = 0;
    for (const CTouchPoint& point : touch.m_points)
        if (point.m_nPhase != CTouchPoint::PHASE_ENDED && point.m_nPhase != CTouchPoint::PHASE_CANCELLED &&
            nFingers < 2)
            pFingers[nFingers++] = &point;
    // Forgetting the pinch here makes the next one start with a fresh distance.
    if (nFingers < 2) {
        m_bPinching = 0;
        return false;
    }
    const float dx = static_cast<float>(pFingers[1]->m_x - pFingers[0]->m_x);
    const float dy = static_cast<float>(pFingers[1]->m_y - pFingers[0]->m_y);
    const float distance = std::sqrt(dx * dx + dy * dy);
    const Geometry::CVector2 middle{static_cast<float>(pFingers[0]->m_x + pFingers[1]->m_x) / 2.0f,
                                    static_cast<float>(pFingers[0]->m_y + pFingers[1]->m_y) / 2.0f};
    // The first frame of a pinch only records the distance. From then on 100 growing to 110 zooms
    // by 1.1; the zero tests keep the factor finite and positive.
    if (m_bPinching && distance > 0.0f && m_pinchDistance > 0.0f && m_bEnabled) {
        const float factor = distance / m_pinchDistance;
        if ((factor > 1.0f && m_bWheelZoomInAllowed) || (factor < 1.0f && m_bWheelZoomOutAllowed))
            Zoom(middle, factor);
    }
    m_bPinching = 1;
    m_pinchDistance = distance;
    // The first finger's press is the pinch's: it neither clicks nor drags, now or when it is lifted.
    ResetPressState();
    return true;
}

void CPanZoomView::FitRect(const Geometry::CRect& rect, bool bAnimate)
{
    // A pan stops where it stands. A zoom has its pivot folded in first, because the calculations
    // below take the stored offsets as the real ones.
    m_bPanAnimating = 0;
    if (m_bZoomAnimating)
        FinishZoomAnimation();

    // A rectangle without extent along an axis sets no limit there (the scale limits still hold).
    const float rw = rect.right - rect.left;
    const float rh = rect.bottom - rect.top;
    const float inf = std::numeric_limits<float>::infinity();
    // The smaller ratio lets the whole rectangle fit: 200 x 300 in 800 x 600 gives 4 and 2, hence
    // 2. If neither axis has extent, the infinity is cut to m_maxScale below.
    float t = std::min(rw > 0.0f ? m_viewportWidth / rw : inf, rh > 0.0f ? m_viewportHeight / rh : inf);
    t = std::min(t, m_maxScale);
    t = std::max(t, GetMinScale());

    // Puts the rectangle's centre in the middle of the viewport: for 100 to 300 at scale 2 in a
    // width of 800 the offset is -400 + 400 = 0, and the centre 200 lands at 400.
    float targetX = -((rect.left + rect.right) * 0.5f) * t + m_viewportWidth * 0.5f;
    float targetY = -((rect.top + rect.bottom) * 0.5f) * t + m_viewportHeight * 0.5f;
    ClampOffsets(t, targetX, targetY);

    // Nearly equal scales must not reach the pivot division below, whose divisor would be close to
    // zero. The scale is set at once and only the offset is animated, if it has more than one unit
    // to go.
    if (!bAnimate || std::fabs(m_scale - t) < 0.001f) {
        m_scale = t;
        const float dx = targetX - m_offsetX;
        const float dy = targetY - m_offsetY;
        if (bAnimate && dx * dx + dy * dy > 1.0f) {
            m_bPanAnimating = 1;
            m_panFromX = m_offsetX;
            m_panFromY = m_offsetY;
            m_panToX = targetX;
            m_panToY = targetY;
            m_panStart = kNotStarted;
            m_panDuration = kAnimationDuration;
        } else {
            m_offsetX = targetX;
            m_offsetY = targetY;
        }
        return;
    }

    // The button is not read during the animation, so a press kept here would be taken up again
    // after it.
    ResetPressState();
    // Chosen so that the effective offset equals the present one at m_scale and the target at t.
    // From scale 1 to 2 with offset 0 and target -100 the pivot is 100 and the stored offset stays
    // 0; at scale 2 that gives 0 + 100 - 200 = -100.
    m_pivot.x = (targetX - m_offsetX) / (m_scale - t);
    m_pivot.y = (targetY - m_offsetY) / (m_scale - t);
    m_offsetX += m_scale * m_pivot.x - m_pivot.x;
    m_offsetY += m_scale * m_pivot.y - m_pivot.y;
    m_bZoomAnimating = 1;
    m_zoomFrom = m_scale;
    m_zoomTo = t;
    m_zoomStart = kNotStarted;
    m_zoomDuration = kAnimationDuration;
}

}  // namespace Engine
