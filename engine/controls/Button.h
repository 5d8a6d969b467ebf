#pragma once
// The push button of the control library, and also its radio button, check box and auto-repeat button, chosen by
// the low style bits. It clicks on release (or repeatedly while held, for auto-repeat buttons), sends CM_COMMAND to
// its parent and runs its click handlers. The slider uses it for its arrows.

#include "engine/controls/BaseControl.h"
#include "engine/controls/DesktopManager.h"

namespace Engine::Controls {

// Class style bits of CButton (low bits of m_nStyle).
enum EButtonStyle : uint32_t {
    BUTTON_AUTO_REPEAT = 0x1,
    BUTTON_RADIO = 0x2,
    BUTTON_CHECK = 0x4,
    BUTTON_FOCUS_ON_HOVER = 0x8,
    BUTTON_DEFAULT = 0x10,
    BUTTON_CANCEL = 0x20,
    // Key presses are swallowed without effect.
    BUTTON_IGNORE_KEYS = 0x40,
};

class CButton : public CBaseControl {
public:
    static constexpr uint32_t kDefaultStyle = 0x68000008;
    // Desktop cursor ids the button asks for.
    static constexpr int32_t kCursorHand = 12;
    static constexpr int32_t kCursorArrow = 1;
    // The desktop's repeat pair the auto-repeat uses.
    static constexpr int32_t kRepeatPair = 1;

    CButton();
    ~CButton() override;

    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    // The button's action: radio and check buttons change their checked state, then CM_COMMAND (id, 0) goes to the
    // parent and the click handlers run with (button, 0).
    void Click();
    // 0 for radio, check and key-swallowing buttons; otherwise 1 for "default" plus 2 for "cancel".
    int32_t GetDialogCode() override;

    void ParseStyle() override;
    bool OnCreate() override { return true; }
    bool OnDestroy() override;
    bool OnMouseEnter() override;
    bool OnMouseLeave() override;
    bool OnSetCursor() override;
    bool OnCaptureCancelled() override;
    bool OnLButtonDown(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode) override;
    bool OnLButtonUp(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode) override;
    bool OnMouseMove(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode) override;
    bool OnKeyDown(int32_t nKey, int32_t nModifiers) override;
    bool OnKeyUp(int32_t nKey, int32_t nModifiers) override;
    bool OnChar(char16_t /*nChar*/, int32_t /*nModifiers*/) override { return false; }
    void Update(double fNow, double fElapsed) override;
    void Draw(CPaintContext& context) override;
    bool HandleMessage(CControlMessage& message) override;

    bool IsPressed() const { return m_bPressed; }
    bool IsChecked() const { return (m_nStyle & STYLE_CHECKED) != 0; }
    bool IsRadio() const { return (m_nStyle & (BUTTON_RADIO | BUTTON_CHECK)) == BUTTON_RADIO; }
    bool IsCheckBox() const { return (m_nStyle & (BUTTON_RADIO | BUTTON_CHECK)) == BUTTON_CHECK; }
    CControlTimer* GetRepeatTimer() const { return m_pRepeatTimer.Get(); }
    // The sprite frame the sprite look shows now; -1 when the look draws nothing.
    int32_t GetSpriteFrame() const;

    CRefPtr<CControlTimer> m_pRepeatTimer;
    bool m_bKeyPressed = false;
    bool m_bKeyReleaseArmed = true;
    bool m_bPressed = false;
    // Non-zero: the button draws as this frame-control kind with these state flags (3 with 0-3 for scroll arrows).
    int32_t m_nFrameControlType = 0;
    int32_t m_nFrameControlState = 0;
    CHandlerList m_clickHandlers;

private:
    bool IgnoresInput() const;
    bool IsAcceptedKey(int32_t nKey) const;
    // Removes the repeat timer from the desktop and drops it.
    void StopRepeat();
    void CheckInGroup();
};

// Reads the button words of the place object into the low style bits: present word, bit = value.
void ParseButtonStyle(CBaseControl& control);

}  // namespace Engine::Controls
