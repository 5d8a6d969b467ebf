#pragma once
// A scroll bar: an integer position in a range, shown as a thumb on a track between two auto-repeat arrow buttons,
// moved by the arrows, by dragging the thumb and by clicking the track; and the progress bar, which draws the
// filled part of a range with the frames of a sprite.

#include "engine/controls/BaseControl.h"
#include "engine/controls/Button.h"

namespace Engine::Controls {

class CSlider : public CBaseControl {
public:
    static constexpr uint32_t kDefaultStyle = 0x68000000;
    static constexpr uint32_t kStyleVertical = 0x1;
    // Style and id of the arrow buttons.
    static constexpr uint32_t kArrowStyle = 0x60000001;
    static constexpr int32_t kArrowID = -1;
    // Hit codes of HitTestFrame.
    static constexpr int32_t kHitThumb = 11;
    static constexpr int32_t kHitTrack = 12;
    static constexpr uint32_t kTrackColor = 0xFFE3E8E9;

    CSlider();
    ~CSlider() override;

    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    void CreateChildControls() override;
    void Draw(CPaintContext& context) override;
    int32_t HitTestFrame(int32_t x, int32_t y) override;
    void OnSize(int32_t nClientWidth, int32_t nClientHeight) override;
    bool HandleMessage(CControlMessage& message) override;
    virtual void CreateArrowButtons();
    // The client extent along the slider less two arrows and the thumb.
    virtual int32_t GetTrackLength() const;

    // Clamps into the range; false when nothing changes. The thumb follows.
    bool SetPosition(int32_t nPosition);
    // Clamps onto the track; false when nothing changes. The position follows.
    bool SetThumbOffset(int32_t nOffset);
    // The same, telling the parent (CM_NOTIFY code 0) and the change handlers when something changed.
    bool SetPositionNotify(int32_t nPosition);
    bool SetThumbOffsetNotify(int32_t nOffset);
    // Sets the range alone: neither the position nor the thumb moves.
    void SetRange(int32_t nMinimum, int32_t nMaximum) {
        m_nMinimum = nMinimum;
        m_nMaximum = nMaximum;
    }
    bool IsVertical() const { return (m_nStyle & kStyleVertical) != 0; }

    int32_t m_nMinimum = 0;
    int32_t m_nMaximum = 100;
    int32_t m_nPosition = 0;
    int32_t m_nThumbOffset = 0;
    bool m_bDragging = false;
    int32_t m_nGrabOffset = 0;
    int32_t m_nStep = 1;
    // Kept for users of the class; the slider itself pages nowhere.
    int32_t m_nPage = 10;
    int32_t m_nArrowLength = 16;
    int32_t m_nArrowThickness = 16;
    CRefPtr<CButton> m_pDecrease;
    CRefPtr<CButton> m_pIncrease;
    CHandlerList m_changeHandlers;

private:
    int32_t ThumbSize() const;
    // The arrow rectangles for a client size.
    void ArrowRects(int32_t nWidth, int32_t nHeight, Geometry::CIntRect& decrease, Geometry::CIntRect& increase) const;
    void Notify();
};

class CProgressBar : public CBaseControl {
public:
    static constexpr uint32_t kDefaultStyle = 0x60000000;

    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    void Draw(CPaintContext& context) override;
    // The filled part of a width: the whole width for an empty range or no width.
    int32_t ValueToPixels(int32_t nWidth) const;

    int32_t m_nMinimum = 0;
    int32_t m_nMaximum = 100;
    int32_t m_nPosition = 0;

protected:
    // Shows frame nFrame over x from nLeft to nRight of the client area, its pixels from the same source offset.
    virtual void DrawFramePart(CPaintContext& context, int32_t nFrame, int32_t nLeft, int32_t nRight, int32_t nHeight,
                               uint32_t nFlags);
};

}  // namespace Engine::Controls
