#pragma once
// The buttons of the quest dialogs and the HUD: each draws its place object's sprite frames (0 normal, 1 hover,
// 2 highlight, 3 disabled), fades between those looks, plays the button sounds and refuses input while blocked or
// hidden in its chain. The animated button plays its sprite while hovered or pressed, the resizable one stretches
// three pieces per look, and the hint button fills its normal look from the left as the hint recharges.

#include "engine/controls/Button.h"
#include "engine/core/Polyline.h"
#include "engine/core/String.h"
#include "engine/graphics/TextEffects.h"
#include "engine/reflection/TypeNode.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Engine::Graphics {
class CSpriteInstance;
}

namespace PlaceSDK {
class CPlaceObject;
}

class CPuzzleButton : public Engine::Controls::CButton {
public:
    CPuzzleButton();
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
    // A check button with at most two frames shows its checked frame and no caption; a disabled one its disabled
    // frame; otherwise the normal, hover and highlight frames at their fades. Then the caption.
    void Draw(Engine::Controls::CPaintContext& context) override;
    // Built from its place object, the button takes the object's outline as its hit shape.
    void CreateFromPlaceObject(Engine::Controls::CDesktopManager* pDesktop,
                               Engine::CRefPtr<Engine::Controls::CBaseControl> pParent,
                               PlaceSDK::CPlaceObject* pObject, PlaceSDK::CPlaceObject* pReference,
                               const Engine::CString& sText, uint32_t nStyle, int32_t nID) override;
    // Points outside the outline take no clicks.
    int32_t HitTestClient(int32_t x, int32_t y) override;
    // With an outline: the window-relative point, moved into place coordinates, lies outside it (even-odd rule).
    // Without one the whole rectangle counts.
    bool IsPointOutside(int32_t x, int32_t y) const;
    // The place object's outline, in place coordinates and flattened, becomes the hit shape.
    void OnPlaceObjectSet();

    // The cursor shown while the pointer is over the button.
    void SetHoverCursorName(const Engine::CString& name) { m_hoverCursorName = name; }
    const Engine::CString& GetHoverCursorName() const { return m_hoverCursorName; }
    // Blocked or hidden in its chain: the button takes no input.
    bool IsRefusingInput() const;
    // Pixels from the top to the text; the owner's locale may move it.
    void SetTextTopMargin(int32_t nPixels) { m_nTextTopMargin = nPixels; }
    // Frames per second of the button's picture; 0 keeps it still.
    void SetAnimationFps(float fFps) { m_fAnimationFps = fFps; }
    // The button shows its open look (the notebook button while the notebook is open).
    void SetOpenLook(bool bOpen) { m_bOpenLook = bOpen; }
    // The picture drawn at the caption's centre; not owned (its place is held by the button's owner).
    void SetPicture(PlaceSDK::CPlaceObject* pPicture) { m_pPicture = pPicture; }
    PlaceSDK::CPlaceObject* GetPicture() const { return m_pPicture; }

    // The bar's pictures (shared instances of their sprite file), left to right.
    void SetBarPictures(std::vector<Engine::Graphics::CSpriteInstance*> sprites) { m_sprites = std::move(sprites); }

    // The looks' weights, 0 to 1: the hover look (while focused) and the highlight (while pressed).
    float GetHover() const { return m_fHover; }
    float GetHighlight() const { return m_fHighlight; }
    // 4 with "hide_first_state", else 1: how fast the looks fade.
    float GetFadeSpeed() const { return m_fFadeSpeed; }
    bool HidesFirstState() const { return m_bHideFirstState; }
    bool PlaysEnterSound() const { return m_bPlayEnterSound; }
    const Engine::CString& GetEnterSound() const { return m_sEnterSound; }
    // The place object has a shape: the pointer hits the button inside it only.
    bool HasHitShape() const { return m_bHasHitShape; }
    // Entering stays quiet. Nothing in the game silences a button yet; the tests do.
    void MuteEnterSound(bool bMute) { m_bPlayEnterSound = !bMute; }

protected:
    // One step of the two looks with the speed factor.
    void UpdateLooks(double fElapsed, float fSpeed);
    // Focus, pressed flag and touch input as the looks see them.
    bool IsFocusedForLooks() const;
    bool IsTouchInput() const;
    // Plays the effect through the application's common sound part; nothing without one.
    void PlayButtonSound(const char* pName) const;
    // The normal, hover and highlight looks (0, 1, 2) at their alphas: each is handed to drawLook with its alpha,
    // the hover and highlight only while they show.
    void DrawLooks(const std::function<void(int32_t, float)>& drawLook) const;
    // The caption in the control's font, centred (or right-aligned) with the margins, the picture at its centre;
    // dimmed to half alpha while disabled when asked.
    void DrawCaption(Engine::Controls::CPaintContext& context, bool bDimmed);
    bool IsDisabled() const { return (m_nStyle & Engine::Controls::STYLE_DISABLED) != 0; }

    bool m_bAlignRight = false;
    bool m_bPlayEnterSound = true;
    float m_fHover = 0.0f;
    float m_fHighlight = 0.0f;
    int32_t m_nTextLeftMargin = 0;
    bool m_bHideFirstState = false;
    // 4 with "hide_first_state".
    float m_fFadeSpeed = 1.0f;
    Engine::CString m_sEnterSound = "button2";

    // The caption's glyphs are zoomed about its centre.
    Engine::Graphics::CTextZoom m_TextEffect;
    float m_fTextCenterX = 0.0f;
    float m_fTextCenterY = 0.0f;
    float m_fTextScale = 1.0f;
    bool m_bHasHitShape = false;
    Engine::Geometry::CPolyline m_HitShape;

private:
    Engine::CString m_hoverCursorName;
    int32_t m_nTextTopMargin = 0;
    float m_fAnimationFps = 0.0f;
    bool m_bOpenLook = false;
    PlaceSDK::CPlaceObject* m_pPicture = nullptr;
    std::vector<Engine::Graphics::CSpriteInstance*> m_sprites;
};

// A button whose sprite plays while it is hovered or pressed: 0 holds at the end, 1 loops, 2 runs the hover and
// push frame ranges.
class CPuzzleAnimatedButton : public CPuzzleButton {
    QV_CLASS_TYPE_NODE(CPuzzleAnimatedButton, CPuzzleButton)
public:
    void ParseStyle() override;
    void Update(double fNow, double fElapsed) override;
    // The frame shown, then the caption (dimmed while disabled).
    void Draw(Engine::Controls::CPaintContext& context) override;
    // The frame shown: the position's integer part within the frames.
    int32_t GetShownFrame() const;

    float GetFramePos() const { return m_fFramePos; }
    bool IsLooping() const { return m_bLooping; }
    // 3 hovered look falling, 2 rising, 0 pushed look winding on, 1 winding back.
    int32_t GetPhase() const { return m_nPhase; }
    // The pushed look winds back from frame 0, as after a release (a tab taking the page).
    void StartRelease()
    {
        m_fFramePos = 0.0f;
        m_nPhase = 1;
        m_fPhaseStart = 0.0f;
    }

private:
    void SetPhase(int32_t nPhase);

    int32_t m_nAnimationType = 0;
    float m_fFramePos = 0.0f;
    float m_fAnimationSpeed = 20.0f;
    float m_fPushedFrom = 0.0f;
    float m_fPushedTo = 0.0f;
    float m_fHoveredFrom = 0.0f;
    float m_fHoveredTo = 0.0f;
    float m_fPhaseStart = 0.0f;
    bool m_bLooping = false;
    // Animates as if hovered; nothing in the game sets it yet.
    bool m_bForceHover = false;
    int32_t m_nPhase = 3;
};

// A three-piece button (left cap, tiled middle, right cap per look) of any width.
class CPuzzleResizableButton : public CPuzzleButton {
    QV_CLASS_TYPE_NODE(CPuzzleResizableButton, CPuzzleButton)
public:
    // The rectangle the pieces cover: one narrower than its two caps grows on both sides.
    static Engine::Geometry::CIntRect GetPieceRect(Engine::Geometry::CIntRect rect, int32_t nCapsWidth);
    // Each look's three pieces (frames 0, 3, 6; 9 when disabled) across the place object's rectangle, faded as the
    // base button's looks; then the caption.
    void Draw(Engine::Controls::CPaintContext& context) override;
};

// The hint button: its normal look fills from the left with the charge.
class CPuzzleHintButton : public CPuzzleButton {
    QV_CLASS_TYPE_NODE(CPuzzleHintButton, CPuzzleButton)
public:
    // The hand cursor only when charged and enabled.
    bool OnSetCursor() override;
    void Update(double fNow, double fElapsed) override;
    // Below full charge the disabled look under the normal one cut to the charge; charged, the normal, hover and
    // highlight looks. Then the caption.
    void Draw(Engine::Controls::CPaintContext& context) override;
    // Source pixels of the normal look drawn at the charge.
    float GetChargedSourceWidth(float fFrameWidth) const;

    // The charge (0..1) the normal look fills to, inside a border of nMargin pixels.
    void ShowCharge(float fCharge, int32_t nMargin)
    {
        m_fCharge = fCharge;
        m_nMargin = nMargin;
    }
    float GetCharge() const { return m_fCharge; }
    int32_t GetMargin() const { return m_nMargin; }

private:
    int32_t m_nMargin = 0;
    float m_fCharge = 0.0f;
};
