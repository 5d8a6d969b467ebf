/*
 * Turns pointer events and elapsed time into the look of the menu's buttons. The event handlers
 * filter out buttons that cannot react, Update converts hover and press state into weights between
 * 0 and 1, and the Draw overrides blend sprite frames by those weights. The weights and the pulse
 * phase are fields shared with the subclasses, so a variant can replace the painting alone. A
 * sprite instance holds its current frame, so code that needs a particular frame sets it right
 * before drawing.
 */
#include "game/dialogs/menu/MenuButton.h"

#include "engine/app/GameApplication.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/PaintContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/menu/MenuDrawing.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using Engine::Controls::STYLE_DISABLED;
using Engine::Geometry::CIntRect;
using Engine::Geometry::CPoint;

namespace {

constexpr uint32_t kMenuButtonWhite = 0xFFFFFFFFu;

}  // namespace

CMenuButton::CMenuButton() : CMenuControlExt(false) {}

CMenuButton::~CMenuButton() = default;

void CMenuButton::ParseStyle()
{
    Engine::Controls::CButton::ParseStyle();
    static const SStyleWord s_alignment[] = {{"top", 0x01}, {"bottom", 0x02}, {"left", 0x04},
                                             {"right", 0x08}, {"wordwrap", 0x10}, {"middle", 0x20}};
    ApplyStyleWords(s_alignment, std::size(s_alignment));
    if (m_pPlaceObject != nullptr) {
        const PlaceSDK::CPlaceObject& object = *m_pPlaceObject;
        if (object.HasProperty("position_center"))
            SetPositionCentre(object.GetBoolProperty("position_center"));
        if (object.HasProperty("preserve_scale"))
            m_bPreserveScale = object.GetBoolProperty("preserve_scale");
        if (object.HasProperty("help_hover_highlight"))
            m_bHelpHoverHighlight = object.GetBoolProperty("help_hover_highlight");
        ReadIntSetting("text_shift_x", m_nTextShiftX);
        ReadIntSetting("text_shift_y", m_nTextShiftY);
        ReadIntSetting("icon_shift_y", m_nIconShiftY);
    }
    // Bit 0x08 is cleared last; cleared earlier, the word "right" in the table above could set it
    // again.
    m_nStyle &= ~0x08u;
}

// Opacity counts as zero below 0.001, so a tiny remainder above 0 still hides the button. The
// check changes nothing, so OnMouseEnter can ask first.
bool CMenuButton::RefusesHover() const
{
    if ((m_nStyle & STYLE_DISABLED) || IsBlockedInChain() || !IsShownInChain(true))
        return true;
    const Engine::Controls::CBaseControl* pParent = GetParent();
    if (pParent != nullptr && !pParent->IsShownInChain(true))
        return true;
    return GetAlpha() < 0.001f;
}

void CMenuButton::PlaySound(const char* pName) const { PlayMenuSound(*this, pName); }

bool CMenuButton::OnMouseEnter()
{
    // Refusing before the sound and the base call keeps the button silent and the entry
    // unreported. Muting drops only the sound.
    if (RefusesHover())
        return false;
    if (!m_bMuteHover || UsesSecondRules())
        PlaySound("button2");
    return Engine::Controls::CButton::OnMouseEnter();
}

bool CMenuButton::OnSetCursor()
{
    // A disabled button still answers true and shows the arrow; a transparent or blocked one
    // answers false and leaves the cursor alone.
    if (GetAlpha() < 0.001f || IsBlockedInChain())
        return false;
    if (m_pDesktop != nullptr)
        m_pDesktop->SetCursorId((m_nStyle & STYLE_DISABLED) ? kCursorArrow : kCursorHand);
    return true;
}

bool CMenuButton::OnLButtonDown(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode)
{
    if ((m_nStyle & STYLE_DISABLED) || IsBlockedInChain())
        return false;
    PlaySound("button1");
    if (!UsesSecondRules())
        m_bHelpHover = false;
    return Engine::Controls::CButton::OnLButtonDown(x, y, nModifiers, nHitCode);
}

void CMenuButton::Update(double fNow, double fElapsed)
{
    // Slide and text effects advance ahead of the early returns below, so they keep running on a
    // hidden or disabled button.
    UpdateEffect(fNow, fElapsed);
    Engine::Controls::CButton::Update(fNow, fElapsed);
    const auto dt = static_cast<float>(fElapsed);
    const bool bDisabled = (m_nStyle & STYLE_DISABLED) != 0;
    // Both weights drop to 0 at once, so a button shown or enabled again starts from its normal
    // look.
    if (!IsShownInChain(true) || (bDisabled && !m_bAnimateDisabled)) {
        m_fHoverAlpha = 0.0f;
        m_fPressAlpha = 0.0f;
        return;
    }
    if (m_bHelpHover && m_bHelpHoverHighlight) {
        m_fHelpPhase += dt;
        // The sine is mapped to 0..1, with 0.5 at phase 0. One breath lasts 2 pi / m_fHelpSpeed
        // seconds, about 6.3 s at speed 1.
        m_fHoverAlpha = 0.5f + 0.5f * std::sin(m_fHelpPhase * m_fHelpSpeed);
        m_fPulse = 0.0f;
        return;
    }
    // Uses the phase left by the previous update: 0.25 gives a caption scale of 1.05, 0.75 gives
    // 0.95, and the rest phase 1 gives practically 1.
    m_fPulse = 0.05f * std::sin(2.0f * std::numbers::pi_v<float> * m_fPulsePhase);
    m_fPressAlpha = std::clamp(m_fPressAlpha + (m_bPressed ? dt : -dt) * 4.0f, 0.0f, 1.0f);
    if (IsHovered() && !m_bPressed && !IsBlockedInChain() && !IsTouchInputOf(*this)) {
        m_fHoverAlpha = std::min(m_fHoverAlpha + dt / 0.4f, 1.0f);
        // Keeping only the fraction makes a pulse last one second. From rest at 1, a step of 0.1
        // wraps to 0.1, so the caption starts by growing.
        const float fPhase = m_fPulsePhase + dt;
        m_fPulsePhase = fPhase - std::floor(fPhase);
        return;
    }
    m_fHoverAlpha = std::max(m_fHoverAlpha - dt / 0.4f, 0.0f);
    if (m_bPressed) {
        // At 0.75 the sine is -1, so from the next update a held button shows its caption at 0.95
        // size.
        m_fPulsePhase = 0.75f;
        return;
    }
    // Once hover or press ends, the pulse runs on to its next zero crossing, at 0.5 or 1, and
    // parks at 1. The sine is zero at both, so the jump does not show: from 0.25 in steps of 0.125
    // the phase goes 0.375, then 1.
    const float p = m_fPulsePhase;
    m_fPulsePhase = ((p < 0.5f && p + dt >= 0.5f) || p + dt >= 1.0f) ? 1.0f : p + dt;
}

int32_t CMenuButton::GetStateIndex() const
{
    if (m_nStyle & STYLE_DISABLED)
        return 3;
    if (m_bPressed)
        return 2;
    return IsHovered() ? 1 : 0;
}

// Disabled and blocked buttons share m_dwHoverColor with the hover look, so changing that colour
// alters all three.
uint32_t CMenuButton::GetCaptionColour() const
{
    if ((m_nStyle & STYLE_DISABLED) || IsBlockedInChain())
        return Engine::Graphics::ScaleColorAlpha(m_dwHoverColor, GetAlpha());
    if (m_bPressed)
        return Engine::Graphics::ScaleColorAlpha(m_dwPressedColor, GetAlpha());
    if (IsHovered())
        return Engine::Graphics::ScaleColorAlpha(m_dwHoverColor, GetAlpha());
    return Engine::Graphics::ScaleColorAlpha(Engine::CColor::Pack(m_Color), GetAlpha());
}

// The window's size stands when there is a sprite and m_bSizeByCaption is off; otherwise
// MeasureMenuText overwrites it. The icon's share must match what DrawIcon returns as the caption
// offset: width 24, left 4 and gap 6 make 34 in both.
CPoint CMenuButton::GetContentSize(bool bWithMargins)
{
    CPoint size{m_rcWindow.right - m_rcWindow.left, m_rcWindow.bottom - m_rcWindow.top};
    if (m_bSizeByCaption || GetPlaceSprite() == nullptr)
        MeasureMenuText(GetFont().Get(), m_sText, GetTextWidth(), true, size, m_nStyle);
    if (m_pIcon != nullptr)
        size.x += Engine::Graphics::SpriteFrameWidth(-1, *m_pIcon) + m_nIconLeft + m_nIconGap;
    return AddMargins(size, bWithMargins);
}

void CMenuButton::DrawStateFrame(Engine::Controls::CPaintContext& context, int32_t nFrame, float fWeight)
{
    DrawPlaceFrame(*this, context, nFrame, fWeight * GetAlpha(), m_bPreserveScale);
}

// Frame 0 is drawn at full weight and the hover and press frames are blended over it, so the
// normal look shows through while they fade. A check or radio button draws nothing until checked,
// then draws these layers even when disabled.
void CMenuButton::DrawStateFrames(Engine::Controls::CPaintContext& context, bool bWithDisabled)
{
    PlaceSDK::CPlaceSpriteObject* pSprite = GetPlaceSprite();
    if (pSprite == nullptr)
        return;
    const bool bMarked = (m_nStyle & (Engine::Controls::BUTTON_CHECK | Engine::Controls::BUTTON_RADIO)) != 0;
    if (bMarked && !IsChecked())
        return;
    const int32_t nFrames = pSprite->GetSpriteFrameCount();
    if ((m_nStyle & STYLE_DISABLED) && !bMarked) {
        // Sprites without a frame 3 fall back to frame 0. With bWithDisabled false, the caller
        // draws the disabled look itself.
        if (bWithDisabled)
            DrawStateFrame(context, nFrames > 3 ? 3 : 0, 1.0f);
        return;
    }
    DrawStateFrame(context, 0, 1.0f);
    if (m_fHoverAlpha > 0.0f)
        DrawStateFrame(context, 1, m_fHoverAlpha);
    if (m_fPressAlpha > 0.0f)
        DrawStateFrame(context, 2, m_fPressAlpha);
}

int32_t CMenuButton::DrawIcon(Engine::Controls::CPaintContext& context, const CIntRect& rect)
{
    if (m_pIcon == nullptr)
        return 0;
    const int32_t nWidth = Engine::Graphics::SpriteFrameWidth(-1, *m_pIcon);
    const int32_t nHeight = Engine::Graphics::SpriteFrameHeight(-1, *m_pIcon);
    // With both insets at 0, an icon 40 high in a rectangle 60 high starts 10 below its top.
    const int32_t y = (rect.bottom - rect.top - m_nIconBottom - m_nIconTop - nHeight) / 2;
    Engine::Graphics::DrawSpriteInt(context.GetDrawContext(), *m_pIcon, rect.left + m_nIconLeft, rect.top + y,
                                    Engine::Graphics::ScaleColorAlpha(kMenuButtonWhite, GetAlpha()), 4);
    return m_nIconLeft + nWidth + m_nIconGap;
}

void CMenuButton::DrawCaption(Engine::Controls::CPaintContext& context, int32_t nOffset, float fScale,
                              int32_t nLineSpacing, const CIntRect& rect)
{
    CMenuCaption caption{*this, context, GetCaptionColour(), MenuTextFlags(0), nLineSpacing};
    const CIntRect box{rect.left + nOffset, rect.top + m_nTextShiftY, rect.right, rect.bottom + m_nTextShiftY};
    caption.Draw(m_sText, box, nullptr);
    caption.Scale(GetScaleEffect(), box, fScale);
}

void CMenuButton::Draw(Engine::Controls::CPaintContext& context)
{
    DrawStateFrames(context, true);
    const int32_t nOffset = DrawIcon(context, m_rcClient);
    DrawCaption(context, nOffset + m_nTextShiftX, 1.0f + m_fPulse, 0, m_rcClient);
}

// Each group holds three frames, for left, middle and right. A group counts as present when its
// third frame exists, because DrawThreePatch uses nFirst to nFirst + 2.
int32_t CMenuResizebleButton::GroupFrame(int32_t nState, int32_t nFrameCount)
{
    if (nState == 3) {
        // Searches from the highest group down to the last complete one: 12 frames give 9, 10 give
        // 6, 3 give 0, and 2 give -1.
        for (int32_t s = 3; s >= 0; --s)
            if (s * 3 + 2 < nFrameCount)
                return s * 3;
        return -1;
    }
    if (nState == 0)
        return nFrameCount >= 3 ? 0 : -1;
    if (nFrameCount < 4)
        return 0;
    // A sprite of 4 to 8 frames has no press group: nothing of the press look is drawn.
    const int32_t nFirst = nState == 1 ? 3 : 6;
    return nFirst + 2 < nFrameCount ? nFirst : -1;
}

void CMenuResizebleButton::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CGraphics* pGraphics = m_pDesktop != nullptr ? m_pDesktop->GetGraphics() : nullptr;
    const float fSavedAlpha = pGraphics != nullptr ? pGraphics->GetGlobalAlpha() : 1.0f;
    // The opacity goes into the global alpha for the whole draw, so the bars pass only their state
    // weight. An early return before the restore at the end would leave the altered alpha for
    // later drawing.
    if (pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(fSavedAlpha * std::clamp(GetAlpha(), 0.0f, 1.0f));
    // With an overhang of 18, a client from 100 to 300 gives a bar from 82 to 318; icon and
    // caption are laid out in this wider rectangle too.
    const CIntRect rect{m_rcClient.left - m_nOverhangX, m_rcClient.top - m_nOverhangY,
                        m_rcClient.right + m_nOverhangX, m_rcClient.bottom + m_nOverhangY};
    PlaceSDK::CPlaceSpriteObject* pPlace = GetPlaceSprite();
    Engine::Graphics::CSpriteInstance* pSprite = pPlace != nullptr ? pPlace->GetSpriteInstance() : nullptr;
    Engine::Graphics::CDrawContext& draw = context.GetDrawContext();
    const int32_t nFrames = pPlace != nullptr ? pPlace->GetSpriteFrameCount() : 0;
    const auto bar = [&](int32_t nState, float fWeight) {
        const int32_t nFirst = GroupFrame(nState, nFrames);
        if (pSprite != nullptr && nFirst >= 0)
            DrawThreePatch(*pSprite, draw, nFirst, Engine::Graphics::ScaleColorAlpha(kMenuButtonWhite, fWeight), rect.left,
                           rect.top, rect.right, rect.bottom);
    };
    const bool bDisabled = (m_nStyle & STYLE_DISABLED) != 0;
    if (bDisabled) {
        bar(3, 1.0f);
    } else {
        bar(0, 1.0f);
        if (m_fHoverAlpha > 0.0f)
            bar(1, m_fHoverAlpha);
        if (m_fPressAlpha > 0.0f)
            bar(2, m_fPressAlpha);
    }
    draw.Flush();
    const int32_t nOffset = DrawIcon(context, rect);
    {
        CMenuCaption caption{*this, context, GetCaptionColour(), MenuTextFlags(0), 0};
        const CIntRect box{rect.left + nOffset + m_nTextShiftX, rect.top + m_nTextShiftY, rect.right,
                           rect.bottom + m_nTextShiftY};
        caption.Draw(m_sText, box, !m_bScaleCaption ? GetAppearEffect() : nullptr);
        if (m_bScaleCaption)
            caption.Scale(GetScaleEffect(), box, 1.0f);
    }
    // A single frame beyond the whole groups is the overlay: with 10 frames, frame 9 is centred
    // over the bar made of frames 6 to 8.
    if (bDisabled && m_bDisabledOverlay && pSprite != nullptr && nFrames % 3 == 1) {
        pSprite->m_Item.m_nFrame = nFrames - 1;
        Engine::Graphics::DrawSpriteCenteredAt(draw, *pSprite, (rect.left + rect.right) / 2,
                                               (rect.top + rect.bottom) / 2, kMenuButtonWhite, 4);
        draw.Flush();
    }
    if (pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(fSavedAlpha);
}

CMenuResizebleButton2::CMenuResizebleButton2()
{
    m_bScaleCaption = true;
    m_nOverhangX = 0;
    m_nOverhangY = 0;
}

void CMenuTextButton::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CFont* pFont = IsHovered() && m_pHoverFont ? m_pHoverFont.Get() : nullptr;
    CMenuCaption caption{*this, context, GetCaptionColour(), MenuTextFlags(m_nStyle), m_nFontLeading, pFont};
    caption.Draw(m_sText, m_rcClient, GetAppearEffect());
}

// Ignores the hover font, so hovering does not change the reported size. Unlike in the base class,
// the window's size plays no part.
CPoint CMenuTextButton::GetContentSize(bool bWithMargins)
{
    CPoint size;
    MeasureMenuText(GetFont().Get(), m_sText, GetTextWidth(), true, size, m_nStyle);
    return AddMargins(size, bWithMargins);
}

void CMenuCheckButton::CreateChildControls()
{
    CMenuButton::CreateChildControls();
    m_nStyle |= Engine::Controls::BUTTON_CHECK;
}

void CMenuCheckButton::Draw(Engine::Controls::CPaintContext& context)
{
    DrawPlaceFrame(*this, context, IsChecked() ? 1 : 0, 1.0f, m_bPreserveScale);
}

void CMenuRadioButton::CreateChildControls()
{
    CMenuButton::CreateChildControls();
    m_nStyle |= Engine::Controls::BUTTON_RADIO;
}

// Subtracting the chosen frame's own size keeps the bottom right corner fixed even if the checked
// and unchecked frames differ in size.
void CMenuRadioButton::Draw(Engine::Controls::CPaintContext& context)
{
    PlaceSDK::CPlaceSpriteObject* pPlace = GetPlaceSprite();
    Engine::Graphics::CSpriteInstance* pSprite = pPlace != nullptr ? pPlace->GetSpriteInstance() : nullptr;
    if (pSprite == nullptr)
        return;
    const int32_t nFrame = IsChecked() ? 1 : 0;
    pSprite->m_Item.m_nFrame = nFrame;
    Engine::Graphics::DrawSpriteInt(context.GetDrawContext(), *pSprite,
                                    m_rcClient.right - Engine::Graphics::SpriteFrameWidth(nFrame, *pSprite),
                                    m_rcClient.bottom - Engine::Graphics::SpriteFrameHeight(nFrame, *pSprite),
                                    Engine::CColor::Pack(m_Color), 4);
    context.GetDrawContext().Flush();
}

void CMenuExtrasButton::ParseStyle()
{
    CMenuButton::ParseStyle();
    ReadIntSetting("font_leading", m_nFontLeading);
}

// The disabled frame is drawn last, over picture and caption, which is why DrawStateFrames is told
// to leave it out. Small touch devices skip the normal, hover and press frames.
void CMenuExtrasButton::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::CGameApplication* pApp = GameApplicationOf(*this);
    const bool bSmallTouch = pApp != nullptr && pApp->IsTouchInputEnabled() && pApp->IsDeviceSmall();
    if (!bSmallTouch)
        DrawStateFrames(context, false);
    if (m_pIcon != nullptr) {
        Engine::Graphics::CDrawContext& draw = context.GetDrawContext();
        // Both frames are clamped to the last one: with 6 frames, index 4 lights frame 5 over
        // frame 4, while index 5 draws frame 5 twice.
        const int32_t nLast = std::max(Engine::Graphics::SpriteFrameCount(*m_pIcon) - 1, 0);
        const int32_t x = (m_rcClient.left + m_rcClient.right) / 2;
        const int32_t y = (m_rcClient.top + m_rcClient.bottom) / 2 + m_nIconShiftY;
        m_pIcon->m_Item.m_nFrame = std::min(m_nFrameIndex, nLast);
        Engine::Graphics::DrawSpriteCenteredAt(draw, *m_pIcon, x, y,
                                               Engine::Graphics::ScaleColorAlpha(kMenuButtonWhite, GetAlpha()), 4);
        m_pIcon->m_Item.m_nFrame = std::min(m_nFrameIndex + 1, nLast);
        const float fWeight = std::clamp(m_fHoverAlpha + m_fPressAlpha, 0.0f, 1.0f);
        Engine::Graphics::DrawSpriteCenteredAt(
            draw, *m_pIcon, x, y, Engine::Graphics::ScaleColorAlpha(kMenuButtonWhite, fWeight * GetAlpha()), 4);
        draw.Flush();
    }
    CMenuCaption caption{*this, context, GetCaptionColour(), MenuTextFlags(0), m_nFontLeading};
    const CIntRect box{m_rcClient.left + m_nTextShiftX, m_rcClient.top + m_nTextShiftY, m_rcClient.right,
                       m_rcClient.bottom + m_nTextShiftY};
    caption.Draw(m_sText, box, nullptr);
    caption.Flush();
    if (m_nStyle & STYLE_DISABLED)
        DrawStateFrame(context, 3, 1.0f);
}

// With no icon, or one of a single frame, the result is 0 whether earned or not.
int32_t CMenuAchievmentButton::GetIconFrame() const
{
    const int32_t nLast =
        m_pAchievementIcon != nullptr ? std::max(Engine::Graphics::SpriteFrameCount(*m_pAchievementIcon) - 1, 0) : 0;
    return std::min(m_bEarned ? 0 : 1, nLast);
}

void CMenuAchievmentButton::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CDrawContext& draw = context.GetDrawContext();
    const int32_t x = (m_rcClient.left + m_rcClient.right) / 2;
    const int32_t y = (m_rcClient.top + m_rcClient.bottom) / 2;
    if (m_pAchievementIcon != nullptr) {
        const int32_t nFrames = Engine::Graphics::SpriteFrameCount(*m_pAchievementIcon);
        m_pAchievementIcon->m_Item.m_nFrame = GetIconFrame();
        Engine::Graphics::DrawSpriteCenteredAt(draw, *m_pAchievementIcon, x, y, kMenuButtonWhite, 4);
        if (m_fHoverAlpha > 0.0f) {
            // An icon with fewer than three frames uses its last one as the highlight.
            m_pAchievementIcon->m_Item.m_nFrame = nFrames < 3 ? std::max(nFrames - 1, 0) : 2;
            Engine::Graphics::DrawSpriteCenteredAt(draw, *m_pAchievementIcon, x, y,
                                                   Engine::Graphics::ScaleColorAlpha(kMenuButtonWhite, m_fHoverAlpha), 4);
        }
    }
    if (m_bPosted && m_pPostedMark != nullptr)
        Engine::Graphics::DrawSpriteCenteredAt(draw, *m_pPostedMark, x, y, kMenuButtonWhite, 4);
    draw.Flush();
}

// Neither branch reads the hover or press weights, so those looks do not appear here. If the flag
// is set but there is no alternative sprite, the place sprite is drawn.
void CMenuFacebookButton::Draw(Engine::Controls::CPaintContext& context)
{
    if (m_bUseAltSprite && m_pAltSprite != nullptr) {
        Engine::Graphics::DrawSpriteInt(context.GetDrawContext(), *m_pAltSprite, m_rcClient.left, m_rcClient.top,
                                        Engine::CColor::Pack(m_Color), 4);
        context.GetDrawContext().Flush();
        return;
    }
    DrawPlaceFrame(*this, context, -1, GetAlpha(), m_bPreserveScale);
}
