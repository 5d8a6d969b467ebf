#pragma once

// A picture larger than its viewport (a map, a zoomable scene) that the user drags around and zooms with the
// wheel or, on a touch screen, by pinching it with two fingers, and that the program fits to a rectangle at once or
// with an eased animation. Screen = content x scale +
// offset; the viewport is kept inside the content after every change. Owners read and set the fields directly.

#include "engine/core/Rect.h"
#include "engine/core/Vector.h"

#include <cstdint>

namespace Engine {

class CBaseApplication;
class CMouseState;

// Receives the view's clicks and drag starts and may veto a press. Points are in viewport coordinates.
class CPanZoomListener {
public:
    // Owners destroy listeners through this base.
    virtual ~CPanZoomListener() = default;
    // The button was released before the cursor left the drag threshold.
    virtual void OnClick(const Geometry::CVector2& point) = 0;
    // Whether a press at this point may become a click or a drag.
    virtual bool CanStartDrag(const Geometry::CVector2& point) = 0;
    // The cursor left the threshold around the press point.
    virtual void OnDragStart(const Geometry::CVector2& pressPoint, const Geometry::CVector2& currentPoint) = 0;
};

class CPanZoomArea {
public:
    CPanZoomArea(const Geometry::CRect& content, float viewportWidth, float viewportHeight);
    CPanZoomArea(const CPanZoomArea&) = delete;
    CPanZoomArea& operator=(const CPanZoomArea&) = delete;

    // Forgets a press or drag in progress.
    virtual void ResetPressState() = 0;
    virtual ~CPanZoomArea() = default;
    // Turns user input on or off.
    virtual void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }

    // The scale at which the content just covers the viewport (1 for content without extent).
    float GetMinScale() const;
    // The offset to draw with: differs from the stored one while a zoom animation runs about its pivot.
    Geometry::CVector2 GetEffectiveOffset() const;
    bool IsAnimating() const { return m_bZoomAnimating || m_bPanAnimating; }

    // Zooms by factor about a viewport point, keeping the content point under it in place.
    void Zoom(const Geometry::CVector2& point, float factor);
    // Moves the offsets back so that the viewport lies inside the content at the current scale.
    void Clamp();

    Geometry::CVector2 m_pivot;
    Geometry::CRect m_content;
    float m_viewportWidth;
    float m_viewportHeight;
    uint8_t m_bEnabled = 1;
    uint8_t m_bDragPanAllowed = 1;
    uint8_t m_bWheelZoomInAllowed = 1;
    uint8_t m_bWheelZoomOutAllowed = 1;
    // The owner's permission for a double tap to zoom; the view itself has no double-tap gesture.
    uint8_t m_bDoubleTapAllowed = 1;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_scale = 1.0f;
    float m_maxScale = 1.0f;
    // Viewport units the cursor must move from the press point before a press becomes a drag.
    float m_dragThreshold = 0.5f;
    // When set a drag counts its movement from where it crossed the threshold, not from the press point.
    uint8_t m_bRestartDragAtThreshold = 0;

    uint8_t m_bZoomAnimating = 0;
    float m_zoomFrom = 1.0f;
    float m_zoomTo = 1.0f;
    // NaN until the animation's first step takes that step's time.
    double m_zoomStart = 0.0;
    double m_zoomDuration = 0.0;

    uint8_t m_bPanAnimating = 0;
    float m_panFromX = 0.0f;
    float m_panFromY = 0.0f;
    float m_panToX = 0.0f;
    float m_panToY = 0.0f;
    double m_panStart = 0.0;
    double m_panDuration = 0.0;

    CPanZoomListener* m_pListener = nullptr;

protected:
    // Ends a zoom animation where it stands, folding the pivot into the offsets.
    void FinishZoomAnimation();
    // Clamps an offset pair for the given scale.
    void ClampOffsets(float scale, float& offsetX, float& offsetY) const;
};

class CPanZoomView : public CPanZoomArea {
public:
    CPanZoomView(const Geometry::CRect& content, float viewportWidth, float viewportHeight,
                 CBaseApplication* pApplication);

    void ResetPressState() override;
    void SetEnabled(bool bEnabled) override;

    // One frame: advances a running animation, otherwise reads the mouse (time in seconds, one clock for all calls).
    void Update(double time);
    // Shows the rectangle as large as the scale limits allow, centred; animated over one second when asked.
    void FitRect(const Geometry::CRect& rect, bool bAnimate);

    CBaseApplication* m_pApplication;
    CMouseState* m_pMouse;
    // Button down, threshold not yet passed.
    uint8_t m_bPressed = 0;
    uint8_t m_bDragging = 0;
    float m_lastX = 0.0f;
    float m_lastY = 0.0f;
    float m_pressX = 0.0f;
    float m_pressY = 0.0f;
    int32_t m_nLastWheelTotal = 0;
    float m_wheelZoomFactor = 0.95f;
    // 0 drags with button 0, anything else with button 1.
    uint8_t m_nButton = 0;
    // Two fingers are on the screen, and how far apart they were at the last frame.
    uint8_t m_bPinching = 0;
    float m_pinchDistance = 0.0f;

private:
    // Two fingers on the screen zoom the view about their middle by how much their distance changed since the frame
    // before, as the wheel zooms about the cursor (the wheel's permissions hold for the pinch); true while they are
    // down, when the mouse is not read.
    bool UpdatePinch();
};

}  // namespace Engine
