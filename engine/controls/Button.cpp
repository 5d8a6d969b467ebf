/*
 * Turns mouse, keyboard and timer input into clicks, and paints the button in its sprite,
 * frame-control, push or indicator look. A press sets m_bPressed and takes the capture; the
 * matching release calls Click(), while auto-repeat buttons click on the press instead and then
 * again from a desktop timer handled in HandleMessage(). Click() first updates the checked state,
 * then tells the parent and the handlers. Those may destroy the button, so callers that touch
 * members afterwards hold a reference to it. Update(), OnDestroy() and OnCaptureCancelled() end a
 * press without a click.
 */
#include "engine/controls/Button.h"

#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/PaintContext.h"
#include "engine/core/Color.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextRenderer.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <iterator>

namespace Engine::Controls {

namespace {

constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeyEnter = 28;
constexpr int32_t kKeySpace = 57;
// Some keyboards report Escape under this code as well.
constexpr int32_t kKeyEscapeAlt = 240;

constexpr uint32_t kFaceColor = 0xFFC8D0D4;
constexpr uint32_t kTextColor = 0xFF000000;

}  // namespace

void ParseButtonStyle(CBaseControl& control) {
    static const CBaseControl::SStyleWord s_words[] = {
        {"auto_repeat", BUTTON_AUTO_REPEAT}, {"radio", BUTTON_RADIO},     {"check", BUTTON_CHECK},
        {"focus_on_hover", BUTTON_FOCUS_ON_HOVER}, {"default", BUTTON_DEFAULT}, {"cancel", BUTTON_CANCEL},
    };
    control.ApplyStyleWords(s_words, std::size(s_words));
}

ClassTypeNode* CButton::GetStaticType() {
    // Built on the first call; asking for the base node here makes sure that one exists first.
    static ClassTypeNode s_node{CBaseControl::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CButton::GetType() const { return GetStaticType(); }

CButton::CButton() = default;

CButton::~CButton() = default;

void CButton::ParseStyle() {
    CBaseControl::ParseStyle();
    ParseButtonStyle(*this);
}

bool CButton::IgnoresInput() const { return IsDisabledInChain() || IsBlockedInChain(); }

bool CButton::IsAcceptedKey(int32_t nKey) const {
    if (nKey == kKeySpace || nKey == kKeyEnter)
        return true;
    // Escape, under either code, counts only for a button with BUTTON_CANCEL; elsewhere
    // OnKeyDown() returns false for it.
    return (m_nStyle & BUTTON_CANCEL) && (nKey == kKeyEscape || nKey == kKeyEscapeAlt);
}

// May be called with no timer running. The desktop finds the timer by its pointer, so removal has
// to come before the Reset().
void CButton::StopRepeat() {
    if (!m_pRepeatTimer)
        return;
    if (m_pDesktop)
        m_pDesktop->RemoveTimer(m_pRepeatTimer.Get());
    m_pRepeatTimer.Reset();
}

// Checks this button and unchecks the rest of its group. A group starts at a child with
// STYLE_GROUP and runs to just before the next such child. With six children and the bit on 0 and
// 3, a click on child 4 gives nFirst = 3, so 3 and 5 are cleared, 4 is set and 0 to 2 stay as they
// are.
void CButton::CheckInGroup() {
    CBaseControl* pParent = GetParent();
    const int32_t nSelf = pParent ? pParent->IndexOfChild(this) : -1;
    if (nSelf < 0)
        return;
    // If no child up to this one carries STYLE_GROUP, the group starts at the first child.
    int32_t nFirst = 0;
    for (int32_t i = nSelf; i >= 0; --i) {
        if (pParent->GetChildAt(i)->m_nStyle & STYLE_GROUP) {
            nFirst = i;
            break;
        }
    }
    const int32_t nCount = pParent->GetChildCount();
    for (int32_t i = nFirst; i < nCount; ++i) {
        CRefPtr<CBaseControl> pSibling = pParent->GetChildAt(i);
        // The test i > nFirst keeps the group's own starting bit from ending the loop at once.
        if (i > nFirst && (pSibling->m_nStyle & STYLE_GROUP))
            break;
        if (pSibling.Get() == this)
            pSibling->m_nStyle |= STYLE_CHECKED;
        else
            pSibling->m_nStyle &= ~STYLE_CHECKED;
    }
}

void CButton::Click() {
    // Handlers may destroy the button or its parent.
    CRefPtr<CButton> pSelf(this);
    // With both the radio and check bits set, IsRadio() and IsCheckBox() are both false and the
    // checked state stays unchanged. The state changes before anyone is notified, so handlers read
    // the new value.
    if (IsRadio() && GetParent())
        CheckInGroup();
    else if (IsCheckBox())
        m_nStyle ^= STYLE_CHECKED;
    CRefPtr<CBaseControl> pParent(GetParent());
    // Without a parent neither the command nor the click handlers run, though a check box has
    // already toggled.
    if (!pParent)
        return;
    SendCommand(pParent.Get(), this, 0);
    m_clickHandlers.Fire(this, nullptr);
}

int32_t CButton::GetDialogCode() {
    if (m_nStyle & (BUTTON_RADIO | BUTTON_CHECK | BUTTON_IGNORE_KEYS))
        return 0;
    // Both bits together give 1 | 2 = 3.
    return ((m_nStyle & BUTTON_DEFAULT) ? 1 : 0) | ((m_nStyle & BUTTON_CANCEL) ? 2 : 0);
}

bool CButton::OnDestroy() {
    // A held auto-repeat timer would keep the button alive and clicking after it left the tree.
    StopRepeat();
    m_bPressed = false;
    return true;
}

bool CButton::OnCaptureCancelled() {
    // The application took the mouse away: the press ends without a click.
    StopRepeat();
    m_bPressed = false;
    return true;
}

bool CButton::OnLButtonDown(int32_t, int32_t, int32_t, int32_t) {
    if (IgnoresInput())
        return false;
    CRefPtr<CButton> pSelf(this);
    SetCapture();
    m_bPressed = true;
    if ((m_nStyle & BUTTON_AUTO_REPEAT) && m_pDesktop) {
        // Drops a timer left from an earlier press, which would otherwise stay registered with the
        // desktop after m_pRepeatTimer is overwritten.
        StopRepeat();
        // The first wait is the longer-term repeat delay; HandleMessage() switches to the repeat
        // interval after the first timed click. The timer is stored before Click(), so that if a
        // handler destroys the button, OnDestroy() can still remove it.
        m_pRepeatTimer = m_pDesktop->CreateTimer(this, m_pDesktop->GetRepeatDelay(kRepeatPair));
        Click();
    }
    return true;
}

bool CButton::OnMouseLeave() {
    if (IgnoresInput())
        return false;
    // Dragging off only suspends the press: capture and timer stay, and OnMouseEnter() resumes it.
    // A release outside finds m_bPressed false and does not click.
    if (m_pDesktop && m_pDesktop->GetCapture() == this)
        m_bPressed = false;
    return true;
}

bool CButton::OnMouseEnter() {
    if (IgnoresInput())
        return false;
    if (m_pDesktop && m_pDesktop->GetCapture() == this) {
        CRefPtr<CButton> pSelf(this);
        // A held auto-repeat button clicks at once on return and goes straight to the repeat
        // interval, without the initial delay.
        if (m_pRepeatTimer) {
            m_pRepeatTimer->m_fInterval = m_pDesktop->GetRepeatInterval(kRepeatPair);
            m_pRepeatTimer->m_fLastFire = 0.0;
            Click();
        }
        m_bPressed = true;
    }
    return true;
}

bool CButton::OnLButtonUp(int32_t, int32_t, int32_t, int32_t) {
    if (IgnoresInput())
        return false;
    CRefPtr<CButton> pSelf(this);
    if (m_bPressed) {
        // Cleared before Click(), so handlers already see the button as released.
        m_bPressed = false;
        // Auto-repeat buttons have clicked on the press, so a click here would be one too many.
        if (!(m_nStyle & BUTTON_AUTO_REPEAT))
            Click();
    }
    StopRepeat();
    ReleaseCapture();
    return true;
}

bool CButton::OnMouseMove(int32_t, int32_t, int32_t, int32_t) {
    if (IgnoresInput())
        return false;
    // While any control holds the capture, hovering leaves the focus alone, so a drag does not
    // move it.
    if ((m_nStyle & BUTTON_FOCUS_ON_HOVER) && m_pDesktop && !m_pDesktop->GetCapture()) {
        if (CBaseControl* pHover = m_pDesktop->GetHover())
            m_pDesktop->SetFocus(pHover);
    }
    return true;
}

bool CButton::OnSetCursor() {
    // Only the disabled state matters here: a blocked but enabled button still asks for the hand.
    if (m_pDesktop)
        m_pDesktop->SetCursorId(IsDisabledInChain() ? kCursorArrow : kCursorHand);
    return true;
}

bool CButton::OnKeyDown(int32_t nKey, int32_t) {
    if (IgnoresInput() || !IsAcceptedKey(nKey))
        return false;
    // Returning true reports the key as handled; as m_bKeyPressed is not set here, no press is
    // started for OnKeyUp() to finish.
    if (m_nStyle & BUTTON_IGNORE_KEYS)
        return true;
    CRefPtr<CButton> pSelf(this);
    m_bPressed = true;
    m_bKeyPressed = true;
    // Armed again on every press, so that a button once hidden or blocked clicks from the keyboard again.
    m_bKeyReleaseArmed = true;
    SetCapture();
    // Keys start no timer: each further key-down that arrives while the key is held clicks again.
    if (m_nStyle & BUTTON_AUTO_REPEAT)
        Click();
    return true;
}

bool CButton::OnKeyUp(int32_t nKey, int32_t) {
    // The release counts only after a press this button saw itself, so a key pressed elsewhere and
    // let go here does not click.
    if (IgnoresInput() || !IsAcceptedKey(nKey) || !m_bKeyReleaseArmed || !m_bKeyPressed)
        return false;
    CRefPtr<CButton> pSelf(this);
    // The press is fully ended and the capture given back before Click(), as handlers may open or
    // destroy controls.
    m_bKeyPressed = false;
    m_bPressed = false;
    ReleaseCapture();
    if (!(m_nStyle & BUTTON_AUTO_REPEAT))
        Click();
    return true;
}

void CButton::Update(double, double) {
    // Hiding or blocking the button drops a key press in progress, and its later release does not
    // click until OnKeyDown() arms it again.
    if (!IsShownInChain(true) || IsBlockedInChain()) {
        m_bKeyPressed = false;
        m_bKeyReleaseArmed = false;
        m_bPressed = false;
    }
}

bool CButton::HandleMessage(CControlMessage& message) {
    if (message.m_nKind == CM_TIMER && m_pRepeatTimer && message.m_pTimer == m_pRepeatTimer.Get()) {
        // With the pointer off the button the timer message is consumed without a click, which
        // pauses the repeat.
        if (m_pDesktop && m_pDesktop->GetHover() == this) {
            CRefPtr<CButton> pSelf(this);
            Click();
            // Checked again because a handler run by Click() may have led to StopRepeat().
            if (m_pRepeatTimer)
                m_pRepeatTimer->m_fInterval = m_pDesktop->GetRepeatInterval(kRepeatPair);
        }
        return true;
    }
    return CBaseControl::HandleMessage(message);
}

// Picks the frame by priority: disabled 3, pressed 2, focused 1, otherwise 0. A sprite with too
// few frames falls back to 0: pressed with two frames gives 2 < 2, which is false, so frame 0
// shows.
int32_t CButton::GetSpriteFrame() const {
    if (!GetPlaceSprite())
        return -1;
    int32_t nFrame = 0;
    if (m_nStyle & (BUTTON_RADIO | BUTTON_CHECK)) {
        // Radio and check sprites show only the mark: frame 0 when checked, nothing when not.
        if (!IsChecked())
            return -1;
    } else if (m_nStyle & STYLE_DISABLED) {
        nFrame = 3;
    } else if (m_bPressed) {
        nFrame = 2;
    } else if (HasFocus()) {
        nFrame = 1;
    }
    return nFrame < m_pPlaceObject->GetSpriteFrameCount() ? nFrame : 0;
}

void CButton::Draw(CPaintContext& context) {
    Graphics::CDrawContext& drawContext = context.GetDrawContext();
    // A sprite replaces the whole look, text included, even when its frame is -1 and nothing is
    // painted.
    if (PlaceSDK::CPlaceSpriteObject* pSprite = GetPlaceSprite()) {
        const int32_t nFrame = GetSpriteFrame();
        if (nFrame >= 0) {
            pSprite->SetFrame(nFrame);
            DrawPlaceSpriteAtClient(drawContext);
            drawContext.Flush();
        }
        return;
    }

    CControlsDrawing* pDrawing = m_pDesktop ? m_pDesktop->GetDrawing() : nullptr;
    Geometry::CIntRect client = m_rcClient;
    if (m_nFrameControlType != 0) {
        if (pDrawing)
            pDrawing->DrawFrameControl(drawContext, client, m_nFrameControlType,
                                       static_cast<uint32_t>(m_nFrameControlState) |
                                           (m_bPressed ? CControlsDrawing::C_DFCS_PUSHED : 0));
    } else {
        Graphics::CTextRenderer& renderer = context.GetTextRenderer();
        const CRefPtr<Graphics::CFont> pFont = GetFont();
        const float fHeight = static_cast<float>(m_rcClient.bottom - m_rcClient.top);
        const float fWidth = static_cast<float>(m_rcClient.right - m_rcClient.left);
        if (!(m_nStyle & (BUTTON_RADIO | BUTTON_CHECK))) {
            if (pDrawing)
                pDrawing->DrawButtonFrame(drawContext, client, m_bPressed);
            // A pressed or checked button moves its text one unit right and down. With height 20
            // and line height 14, y is 3, or 4 when pressed.
            const float fOffset = (m_bPressed || IsChecked()) ? 1.0f : 0.0f;
            if (pFont) {
                renderer.SetFont(pFont);
                renderer.m_nColor = kTextColor;
                const float y = (fHeight - pFont->GetLineHeightPixels()) * 0.5f + fOffset;
                Graphics::DrawTextUtf8(renderer, fOffset, y, m_sText, fWidth, fHeight - y,
                                       Graphics::CTextRenderer::kAlignCentre, 0);
            }
        } else {
            context.FillRect(client, kFaceColor);
            // The indicator shows a press with its inactive look.
            const uint32_t nFlags = (IsChecked() ? CControlsDrawing::C_DFCS_CHECKED : 0) |
                                    (m_bPressed ? CControlsDrawing::C_DFCS_INACTIVE : 0) |
                                    ((m_nStyle & BUTTON_RADIO) ? CControlsDrawing::C_DFCS_BUTTONRADIO : 0);
            Geometry::CIntRect indicator{0, 0, 0, 0};
            // This call only asks for the indicator's size, which places both text and mark.
            // Without a drawing object the size stays 0 and the text starts at the left edge.
            if (pDrawing)
                pDrawing->DrawFrameControl(drawContext, indicator, CControlsDrawing::FRAME_BUTTON,
                                           nFlags | CControlsDrawing::C_DFCS_MEASURE);
            const int32_t nWidth = indicator.right - indicator.left;
            const int32_t nIndicatorHeight = indicator.bottom - indicator.top;
            const int32_t nTop = (m_rcClient.bottom - nIndicatorHeight) / 2;
            if (pFont) {
                renderer.SetFont(pFont);
                renderer.m_nColor = kTextColor;
                // Leaves a gap of half the indicator's width: for a width of 13, x = 13 + 6 = 19.
                const float x = static_cast<float>(nWidth + nWidth / 2);
                const float y = (fHeight - pFont->GetLineHeightPixels()) * 0.5f;
                Graphics::DrawTextUtf8(renderer, x, y, m_sText, 0.0f, 0.0f, 0, 0);
            }
            Geometry::CIntRect place{0, nTop, nWidth, nTop + nIndicatorHeight};
            if (pDrawing)
                pDrawing->DrawFrameControl(drawContext, place, CControlsDrawing::FRAME_BUTTON, nFlags);
        }
    }
    drawContext.Flush();
}

}  // namespace Engine::Controls
