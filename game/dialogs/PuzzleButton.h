#pragma once
// The buttons of the quest dialogs and the HUD: each draws its place object's sprite frames (0 normal, 1 hover,
// 2 highlight, 3 disabled), fades between those looks, plays the button sounds and refuses input while blocked or
// hidden in its chain. The animated button plays its sprite while hovered or pressed, the resizable one stretches
// three pieces per look, and the hint button fills its normal look from the left as the hint recharges.

#include "engine/controls/Button.h"
#include "engine/core/String.h"
#include "engine/reflection/TypeNode.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CSpriteInstance;
}

namespace PlaceSDK {
class CPlaceObject;
}

class CPuzzleButton : public Engine::Controls::CButton {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // The button's words, then "text_left_margin", "text_top_margin", "hide_first_state" and "right".
    void ParseStyle() override;
    // "button1", then the library's press.
    bool OnLButtonDown(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode) override;
    // The enter sound, then the library's enter.
    bool OnMouseEnter() override;
    // The desktop's hand cursor (kind 12).
    bool OnSetCursor() override;
    // The highlight follows the pressed flag at 4 per second, the hover the focus over 0.4 s (both times the fade
    // speed); touch input never shows the hover.
    void Update(double fNow, double fElapsed) override;

    // The cursor shown while the pointer is over the button.
    void SetHoverCursorName(const Engine::CString& name) { m_hoverCursorName = name; }
    const Engine::CString& GetHoverCursorName() const { return m_hoverCursorName; }
    // Blocked or hidden in its chain: the button takes no input.
    bool IsRefusingInput() const;

    bool m_bAlignRight = false;
    bool m_bPlayEnterSound = true;
    float m_fHover = 0.0f;
    float m_fHighlight = 0.0f;
    int32_t m_nTextLeftMargin = 0;
    // Pixels from the top to the text.
    int32_t m_nTextTopMargin = 0;
    bool m_bHideFirstState = false;
    // 4 with "hide_first_state".
    float m_fFadeSpeed = 1.0f;
    Engine::CString m_sEnterSound = "button2";

    // Frames per second of the button's picture; 0 keeps it still.
    float m_fAnimationFps = 0.0f;
    // The button shows its open look (the notebook button while the notebook is open).
    bool m_bOpenLook = false;
    // The picture drawn at the caption's centre; not owned (its place is held by the button's owner).
    PlaceSDK::CPlaceObject* m_pPicture = nullptr;
    // The bar's pictures (shared instances of their sprite file), left to right.
    std::vector<Engine::Graphics::CSpriteInstance*> m_sprites;

protected:
    // One step of the two looks with the speed factor.
    void UpdateLooks(double fElapsed, float fSpeed);
    // Focus, pressed flag and touch input as the looks see them.
    bool IsFocusedForLooks() const;
    bool IsTouchInput() const;
    // Plays the effect through the application's common sound part; nothing without one.
    void PlayButtonSound(const char* pName) const;

private:
    Engine::CString m_hoverCursorName;
};

// A button whose sprite plays while it is hovered or pressed: 0 holds at the end, 1 loops, 2 runs the hover and
// push frame ranges.
class CPuzzleAnimatedButton : public CPuzzleButton {
    QV_CLASS_TYPE_NODE(CPuzzleAnimatedButton, CPuzzleButton)
public:
    void ParseStyle() override;
    void Update(double fNow, double fElapsed) override;
    // The frame shown: the position's integer part within the frames.
    int32_t GetShownFrame() const;

    int32_t m_nAnimationType = 0;
    float m_fFramePos = 0.0f;
    float m_fAnimationSpeed = 20.0f;
    float m_fPushedFrom = 0.0f;
    float m_fPushedTo = 0.0f;
    float m_fHoveredFrom = 0.0f;
    float m_fHoveredTo = 0.0f;
    float m_fPhaseStart = 0.0f;
    bool m_bLooping = false;
    // Set by owners to keep the button animating as if hovered.
    bool m_bForceHover = false;
    int32_t m_nPhase = 3;

private:
    void SetPhase(int32_t nPhase);
};

// A three-piece button (left cap, tiled middle, right cap per look) of any width.
class CPuzzleResizableButton : public CPuzzleButton {
    QV_CLASS_TYPE_NODE(CPuzzleResizableButton, CPuzzleButton)
public:
    // The rectangle the pieces cover: one narrower than its two caps grows on both sides.
    static Engine::Geometry::CIntRect GetPieceRect(Engine::Geometry::CIntRect rect, int32_t nCapsWidth);
};

// The hint button: its normal look fills from the left with the charge.
class CPuzzleHintButton : public CPuzzleButton {
    QV_CLASS_TYPE_NODE(CPuzzleHintButton, CPuzzleButton)
public:
    // The hand cursor only when charged and enabled.
    bool OnSetCursor() override;
    void Update(double fNow, double fElapsed) override;
    // Source pixels of the normal look drawn at the charge.
    float GetChargedSourceWidth(float fFrameWidth) const;

    int32_t m_nMargin = 0;
    float m_fCharge = 0.0f;
};
