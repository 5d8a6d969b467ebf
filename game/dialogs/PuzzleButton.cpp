/*
 * Draws and animates buttons whose looks are frames of a place object's sprite. Update moves the
 * hover and highlight values between 0 and 1, and Draw turns them into the alphas of looks laid
 * over one another, with the caption last. The animated button plays through the frames instead,
 * the resizable one builds its looks from three pieces, and the hint button fills up with its
 * charge. ParseStyle and OnPlaceObjectSet take their settings from the place object, so both
 * depend on m_pPlaceObject being set.
 */
#include "game/dialogs/PuzzleButton.h"

#include "engine/app/GameApplication.h"
#include "engine/controls/PaintContext.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestDrawing.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

CPuzzleButton::CPuzzleButton()
{
    // The looks may reach past the button: a resizable one narrower than its caps grows on both sides.
    m_bNoClip = true;
}

Engine::ClassTypeNode* CPuzzleButton::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CPuzzleButton, Engine::Controls::CButton>();
}
Engine::ClassTypeNode* CPuzzleButton::GetType() const { return GetStaticType(); }

void CPuzzleButton::ParseStyle()
{
    Engine::Controls::CButton::ParseStyle();
    if (m_pPlaceObject == nullptr)
        return;
    const PlaceSDK::CPlaceObject& object = *m_pPlaceObject;
    if (object.HasProperty("text_left_margin"))
        m_nTextLeftMargin = object.GetIntProperty("text_left_margin");
    if (object.HasProperty("text_top_margin"))
        m_nTextTopMargin = object.GetIntProperty("text_top_margin");
    if (object.HasProperty("hide_first_state")) {
        m_bHideFirstState = object.GetBoolProperty("hide_first_state");
        // The faster fade divides the times by 4: the highlight takes 1/16 s instead of 1/4 s, the
        // hover 0.1 s instead of 0.4 s.
        m_fFadeSpeed = m_bHideFirstState ? 4.0f : 1.0f;
    }
    if (object.HasProperty("right"))
        m_bAlignRight = object.GetBoolProperty("right");
}

bool CPuzzleButton::IsRefusingInput() const { return IsBlockedInChain() || !IsShownInChain(true); }

bool CPuzzleButton::IsTouchInput() const { return IsTouchInputOf(*this); }

void CPuzzleButton::PlayButtonSound(const char* pName) const
{
    Engine::CGameApplication* pApp = GameApplicationOf(*this);
    if (pApp == nullptr)
        return;
    const Engine::CRefPtr<Engine::CReferenced> pPart = pApp->FindSoundPart("common");
    if (auto* pBank = dynamic_cast<Engine::Sound::CSampleBankFile*>(pPart.Get()))
        pBank->PlayFx(pName);
}

bool CPuzzleButton::OnLButtonDown(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode)
{
    // Refused before the sound, so a blocked button neither clicks audibly nor reaches the base
    // class.
    if (IsRefusingInput())
        return false;
    PlayButtonSound("button1");
    return Engine::Controls::CButton::OnLButtonDown(x, y, nModifiers, nHitCode);
}

bool CPuzzleButton::OnMouseEnter()
{
    if (IsRefusingInput())
        return false;
    if (m_bPlayEnterSound)
        PlayButtonSound(m_sEnterSound.CStr());
    return Engine::Controls::CButton::OnMouseEnter();
}

bool CPuzzleButton::OnSetCursor()
{
    if (IsRefusingInput())
        return false;
    if (m_pDesktop)
        m_pDesktop->SetCursorId(kCursorHand);
    return true;
}

bool CPuzzleButton::IsFocusedForLooks() const
{
    if (IsBlockedInChain())
        return false;
    if (m_nStyle & Engine::Controls::BUTTON_FOCUS_ON_HOVER)
        return HasFocus() || IsHovered();
    return HasFocus();
}

void CPuzzleButton::UpdateLooks(double fElapsed, float fSpeed)
{
    const auto dt = static_cast<float>(fElapsed);
    // Drops both values at once instead of fading, so a button shown or enabled again starts from
    // its plain look.
    if (!IsShownInChain(true) || (m_nStyle & Engine::Controls::STYLE_DISABLED)) {
        m_fHover = 0.0f;
        m_fHighlight = 0.0f;
        return;
    }
    const bool bPressed = m_bPressed && !IsBlockedInChain();
    // A press raises the highlight by 4 per second at speed 1: after 0.1 s it stands at 0.4, and
    // from 0.25 s the clamp holds it at 1.
    m_fHighlight = std::clamp(m_fHighlight + (bPressed ? 1.0f : -1.0f) * dt * 4.0f * fSpeed, 0.0f, 1.0f);
    const bool bHovered = IsFocusedForLooks() && !IsTouchInput();
    const float fStep = dt / (0.4f / fSpeed);
    // Pressing makes the hover fall while the highlight rises, so the two looks cross over. At
    // speed 1 an update of 0.1 s moves the hover by 0.25.
    if (bHovered && !bPressed)
        m_fHover = std::min(1.0f, m_fHover + fStep);
    else
        m_fHover = std::max(0.0f, m_fHover - fStep);
}

void CPuzzleButton::Update(double fNow, double fElapsed)
{
    Engine::Controls::CButton::Update(fNow, fElapsed);
    m_TextEffect.Advance(fElapsed);
    UpdateLooks(fElapsed, m_fFadeSpeed);
}

void CPuzzleButton::CreateFromPlaceObject(Engine::Controls::CDesktopManager* pDesktop,
                                          Engine::CRefPtr<Engine::Controls::CBaseControl> pParent,
                                          PlaceSDK::CPlaceObject* pObject, PlaceSDK::CPlaceObject* pReference,
                                          const Engine::CString& sText, uint32_t nStyle, int32_t nID)
{
    Engine::Controls::CButton::CreateFromPlaceObject(pDesktop, std::move(pParent), pObject, pReference, sText, nStyle,
                                                     nID);
    OnPlaceObjectSet();
}

void CPuzzleButton::OnPlaceObjectSet()
{
    // Cleared first so that an object without a mask does not keep the previous shape; without a
    // shape no point counts as outside.
    m_HitShape.Clear();
    m_bHasHitShape = false;
    if (m_pPlaceObject == nullptr || m_pPlaceObject->GetMask() == nullptr ||
        m_pPlaceObject->GetMask()->GetKeyCount() == 0)
        return;
    m_HitShape.BuildFromSpline(PlaceSDK::GetWorldRegion(*m_pPlaceObject), 2.0f);
    m_bHasHitShape = true;
}

bool CPuzzleButton::IsPointOutside(int32_t x, int32_t y) const
{
    if (!m_bHasHitShape || m_pPlaceObject == nullptr)
        return false;
    // The shape is in place coordinates and the point is relative to the button: for an object at
    // (100, 50), point (10, 5) is tested as (110, 55).
    const Engine::Geometry::CIntRect rect = PlaceObjectRect(*m_pPlaceObject);
    return !m_HitShape.ContainsPoint(static_cast<float>(x + rect.left), static_cast<float>(y + rect.top));
}

int32_t CPuzzleButton::HitTestClient(int32_t x, int32_t y) { return IsPointOutside(x, y) ? 1 : 0; }

void CPuzzleButton::DrawLooks(const std::function<void(int32_t, float)>& drawLook) const
{
    const float a = m_Color.a;
    // With "hide_first_state" and both values at 0.5, look 0 gets 1 - 0.25 - 0.25 = 0.5 of the
    // alpha, look 1 gets 0.5 * 0.75 = 0.375 and look 2 gets 0.5. With both at 1 the sum would be
    // negative, hence the limit at 0.
    const float fHover2 = m_fHover * m_fHover;
    const float fHighlight2 = m_fHighlight * m_fHighlight;
    // With "hide_first_state" the normal look gives way to the other two.
    drawLook(0, m_bHideFirstState ? a * std::max(0.0f, 1.0f - fHover2 - fHighlight2) : a);
    if (m_fHover > 0.0f)
        drawLook(1, a * m_fHover * (m_bHideFirstState ? 1.0f - fHighlight2 : 1.0f));
    const bool bCheckedLook =
        IsChecked() && (m_nStyle & (Engine::Controls::BUTTON_RADIO | Engine::Controls::BUTTON_CHECK)) != 0;
    const float fHighlight = bCheckedLook ? 1.0f : m_fHighlight;
    if (fHighlight > 0.0f)
        drawLook(2, a * fHighlight);
}

void CPuzzleButton::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CDrawContext& dc = context.GetDrawContext();
    const PlaceSDK::CPlaceSpriteObject* pSprite = GetPlaceSprite();
    const int32_t nFrames = pSprite != nullptr ? pSprite->GetSpriteFrameCount() : 0;
    const float a = m_Color.a;
    // A check button with at most two frames has no fading looks: frame 1 is checked, frame 0
    // unchecked, and no caption is drawn.
    if ((m_nStyle & Engine::Controls::BUTTON_CHECK) && nFrames <= 2) {
        DrawPlaceLook(*this, dc, IsChecked() ? 1 : 0, a);
        dc.Flush();
        return;
    }
    // The disabled look is frame 3, or the last frame of a shorter sprite: 3 frames give min(3, 2)
    // = 2.
    if (IsDisabled())
        DrawPlaceLook(*this, dc, std::min(3, nFrames - 1), a);
    else
        DrawLooks([&](int32_t nLook, float fAlpha) { DrawPlaceLook(*this, dc, nLook, fAlpha); });
    dc.Flush();
    DrawCaption(context, false);
}

void CPuzzleButton::DrawCaption(Engine::Controls::CPaintContext& context, bool bDimmed)
{
    const Engine::CRefPtr<Engine::Graphics::CFont> pFont = GetFont();
    if (!pFont)
        return;
    Engine::Graphics::CDrawContext& dc = context.GetDrawContext();
    Engine::Graphics::CTextRenderer& renderer = context.GetTextRenderer();
    renderer.SetFont(pFont);
    const int32_t nFlags = m_bAlignRight ? 0x22 : 0x21;
    const Engine::Geometry::CIntRect& client = m_rcClient;
    const auto fClientWidth = static_cast<float>(client.right - client.left);
    const auto fClientHeight = static_cast<float>(client.bottom - client.top);
    const int32_t nCentreX = (client.left + client.right) / 2;
    const int32_t nCentreY = (client.top + client.bottom) / 2;
    float x = static_cast<float>(client.left);
    float y = static_cast<float>(client.top);
    float w = fClientWidth;
    float h = fClientHeight;
    // The text is placed in one of three ways. With the mouse it gets a box of its measured size,
    // centred and moved by the margins: client 0 to 200, width 80 and left margin 5 give x = 100 -
    // 40 + 5 = 65. With touch it gets the whole client moved by the margins, and right-aligned
    // text gets the whole client unmoved.
    if (!m_bAlignRight && !IsTouchInput()) {
        const Engine::Geometry::CVector2 size =
            Engine::Graphics::MeasureText(renderer, m_sText, fClientWidth, nFlags & ~kHorizontalAlignment);
        w = size.x;
        h = size.y;
        x = std::round(static_cast<float>(nCentreX) - w / 2.0f + static_cast<float>(m_nTextLeftMargin));
        y = std::round(static_cast<float>(nCentreY) - h / 2.0f + static_cast<float>(m_nTextTopMargin));
    } else if (!m_bAlignRight) {
        x += static_cast<float>(m_nTextLeftMargin);
        y += static_cast<float>(m_nTextTopMargin);
    }
    if (m_pPicture != nullptr)
        if (auto* pPicture = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(m_pPicture))
            if (Engine::Graphics::CSpriteInstance* pInstance = pPicture->GetSpriteInstance()) {
                const PlaceSDK::CPlaceTransform& t = m_pPicture->GetTransform();
                Engine::Graphics::DrawSpriteRotated(
                    dc, *pInstance,
                    Engine::Geometry::CVector2{static_cast<float>(nCentreX + m_nTextLeftMargin),
                                               static_cast<float>(nCentreY + m_nTextTopMargin)},
                    0.0f, t.scale.x, t.scale.y, 0xFFFFFFFFu, kQuestDrawFlags);
                dc.Flush();
            }

    Engine::CColor colour = m_Color;
    // The caller decides whether a disabled caption drops to half alpha: the animated and
    // resizable buttons ask for it, the plain and hint buttons do not.
    if (bDimmed && IsDisabled())
        colour.a *= 0.5f;
    m_fTextCenterX = x + w / 2.0f;
    m_fTextCenterY = y + h / 2.0f;
    m_fTextScale = 1.0f;
    m_TextEffect.m_fOriginX = m_fTextCenterX;
    m_TextEffect.m_fOriginY = m_fTextCenterY;
    m_TextEffect.m_fZoom = m_fTextScale;
    renderer.m_nColor = Engine::CColor::Pack(colour);
    // Glyphs are gathered rather than emitted so that the effect can change them before
    // EmitGlyphs. The list is emptied and the flag dropped afterwards because the renderer comes
    // from the context and must not carry this caption into later text.
    renderer.m_bCollect = true;
    renderer.m_Glyphs.clear();
    Engine::Graphics::DrawTextUtf8(renderer, x, y, m_sText, w, h, nFlags, 0);
    m_TextEffect.Apply(renderer.m_Glyphs);
    renderer.EmitGlyphs();
    renderer.m_Glyphs.clear();
    renderer.m_bCollect = false;
    dc.Flush();
}

void CPuzzleAnimatedButton::ParseStyle()
{
    CPuzzleButton::ParseStyle();
    if (m_pPlaceObject == nullptr)
        return;
    const PlaceSDK::CPlaceObject& object = *m_pPlaceObject;
    if (object.HasProperty("animation_type"))
        m_nAnimationType = object.GetIntProperty("animation_type");
    // Each name is tied to the member it sets, and an absent property leaves that member as it
    // was. The pushed and hovered ranges must run from low to high, because Update passes them to
    // std::clamp.
    const struct {
        const char* pName;
        float* pValue;
    } floats[] = {{"animation_speed", &m_fAnimationSpeed},
                  {"animation_pushed_from", &m_fPushedFrom},
                  {"animation_pushed_to", &m_fPushedTo},
                  {"animation_hovered_from", &m_fHoveredFrom},
                  {"animation_hovered_to", &m_fHoveredTo}};
    for (const auto& f : floats)
        if (object.HasProperty(f.pName))
            *f.pValue = object.GetFloatProperty(f.pName);
}

void CPuzzleAnimatedButton::SetPhase(int32_t nPhase)
{
    m_nPhase = nPhase;
    m_fPhaseStart = m_fFramePos;
}

void CPuzzleAnimatedButton::Update(double fNow, double fElapsed)
{
    CPuzzleButton::Update(fNow, fElapsed);
    if (!m_bForceHover && (!IsShownInChain(true) || (m_nStyle & Engine::Controls::STYLE_DISABLED))) {
        m_fFramePos = 0.0f;
        return;
    }
    const bool bActive = m_bForceHover || IsFocusedForLooks();
    const bool bPushed = m_bPressed && !IsBlockedInChain();
    // At least 1, so that std::fmod below never divides by zero.
    const int32_t nFrames = GetPlaceSprite() != nullptr ? std::max(GetPlaceSprite()->GetSpriteFrameCount(), 1) : 1;
    const auto n = static_cast<float>(nFrames);
    const float fStep = m_fAnimationSpeed * static_cast<float>(fElapsed);
    switch (m_nAnimationType) {
    case 0:
        // Plays forward while active and back when not, stopping at either end. The end is n, not
        // n - 1, so the last frame gets its full time; GetShownFrame maps n back to the last
        // frame.
        m_fFramePos = std::clamp(m_fFramePos + (bActive ? fStep : -fStep), 0.0f, n);
        break;
    case 1: {
        if (!m_bLooping && bActive)
            m_bLooping = true;
        if (m_bLooping) {
            const float fOld = m_fFramePos;
            // With 10 frames, 9.5 + 1 wraps to 0.5; a position below the old one is how the wrap
            // is noticed.
            m_fFramePos = std::fmod(m_fFramePos + fStep, n);
            // A loop that lost its hover ends at its next wrap.
            if (!bActive && m_fFramePos < fOld) {
                m_bLooping = false;
                m_fFramePos = 0.0f;
            }
        }
        break;
    }
    // Two ranges, each played both ways: phases 2 and 3 run the hovered range forward and back, 0
    // and 1 the pushed range. A press during phase 2 switches to 3 on that update and, if still
    // held, to 0 on the next.
    case 2:
        switch (m_nPhase) {
        // Also the resting phase: without hover or press the position stays at m_fHoveredFrom. A
        // press leaves it at once, wherever the position is.
        case 3:
            m_fFramePos = std::clamp(m_fFramePos - fStep, m_fHoveredFrom, m_fHoveredTo);
            if (bPushed)
                SetPhase(0);
            else if (m_fFramePos <= m_fHoveredFrom && bActive)
                SetPhase(2);
            break;
        case 2:
            m_fFramePos = std::clamp(m_fFramePos + fStep, m_fHoveredFrom, m_fHoveredTo);
            if (bPushed || (m_fFramePos >= m_fHoveredTo && !bActive))
                SetPhase(3);
            break;
        // The clamp jumps into the pushed range at once, and the position waits at its end while
        // the button is held; even a short press plays the range to its end.
        case 0:
            m_fFramePos = std::clamp(m_fFramePos + fStep, m_fPushedFrom, m_fPushedTo);
            if (m_fFramePos >= m_fPushedTo && !bPushed)
                SetPhase(1);
            break;
        case 1:
            m_fFramePos = std::clamp(m_fFramePos - fStep, m_fPushedFrom, m_fPushedTo);
            if (m_fFramePos <= m_fPushedFrom) {
                m_fFramePos = m_fHoveredFrom;
                SetPhase(bActive ? 2 : 3);
            }
            break;
        default: break;
        }
        break;
    default: break;
    }
}

void CPuzzleAnimatedButton::Draw(Engine::Controls::CPaintContext& context)
{
    DrawPlaceLook(*this, context.GetDrawContext(), GetShownFrame(), m_Color.a);
    context.GetDrawContext().Flush();
    DrawCaption(context, true);
}

int32_t CPuzzleAnimatedButton::GetShownFrame() const
{
    const int32_t nFrames = GetPlaceSprite() != nullptr ? std::max(GetPlaceSprite()->GetSpriteFrameCount(), 1) : 1;
    // Truncates, then limits: with 10 frames, position 3.9 shows frame 3 and 10.0 shows frame 9.
    return std::clamp(static_cast<int32_t>(m_fFramePos), 0, nFrames - 1);
}

Engine::Geometry::CIntRect CPuzzleResizableButton::GetPieceRect(Engine::Geometry::CIntRect rect, int32_t nCapsWidth)
{
    const int32_t nWidth = rect.right - rect.left;
    if (nWidth < nCapsWidth) {
        // The + 1 makes up for the integer division: width 50 with caps of 81 grows by 31 / 2 + 1
        // = 16 on each side to 82, so the caps fit.
        const int32_t nGrow = (nCapsWidth - nWidth) / 2 + 1;
        rect.left -= nGrow;
        rect.right += nGrow;
    }
    return rect;
}

void CPuzzleResizableButton::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CDrawContext& dc = context.GetDrawContext();
    Engine::Graphics::CSpriteInstance* pInstance = PlaceInstanceOf(*this);
    if (pInstance != nullptr && m_pPlaceObject != nullptr) {
        const Engine::Geometry::CIntRect object = PlaceObjectRect(*m_pPlaceObject);
        const int32_t nCaps =
            Engine::Graphics::SpriteFrameWidth(0, *pInstance) + Engine::Graphics::SpriteFrameWidth(2, *pInstance);
        const Engine::Geometry::CIntRect rect =
            GetPieceRect({0, 0, object.right - object.left, object.bottom - object.top}, nCaps);
        const auto strip = [&](int32_t nLook, float fAlpha) {
            // A look takes three consecutive frames, so look 2 starts at frame 6 and the disabled
            // look 3 at frame 9.
            DrawThreePieceStrip(dc, *pInstance, nLook * 3, rect.left, rect.top, rect.right,
                                Engine::CColor::Pack(WithAlpha(m_Color, fAlpha)));
            FlushLayer(dc);
        };
        if (IsDisabled())
            strip(3, m_Color.a);
        else
            DrawLooks(strip);
        dc.Flush();
    }
    DrawCaption(context, true);
}

bool CPuzzleHintButton::OnSetCursor()
{
    if (IsRefusingInput())
        return false;
    if (m_pDesktop && m_fCharge >= 1.0f && !(m_nStyle & Engine::Controls::STYLE_DISABLED))
        m_pDesktop->SetCursorId(kCursorHand);
    return true;
}

void CPuzzleHintButton::Update(double fNow, double fElapsed)
{
    // Calls CButton directly: CPuzzleButton::Update would run the text effect and the fades as
    // well, and they would advance twice per update.
    Engine::Controls::CButton::Update(fNow, fElapsed);
    m_TextEffect.Advance(fElapsed);
    UpdateLooks(fElapsed, 1.0f);
}

void CPuzzleHintButton::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CDrawContext& dc = context.GetDrawContext();
    Engine::Graphics::CSpriteInstance* pInstance = PlaceInstanceOf(*this);
    const float a = m_Color.a;
    if (pInstance != nullptr && m_fCharge < 1.0f) {
        DrawPlaceLook(*this, dc, std::min(3, FrameCountOf(pInstance) - 1), a);
        int32_t nFrameWidth = 0, nFrameHeight = 0;
        Engine::Graphics::SpriteFrameSize(0, *pInstance, nFrameWidth, nFrameHeight);
        // An empty frame would make the scales below divide by zero.
        if (nFrameWidth > 0 && nFrameHeight > 0) {
            // The normal look fills up from the left as the hint recharges.
            const int32_t nOldFrame = pInstance->m_Item.m_nFrame;
            // The instance is the place object's and keeps its frame, so the old number is put
            // back after the draw.
            pInstance->m_Item.m_nFrame = 0;
            Engine::Graphics::DrawSpriteScaledWindowAt(
                dc, *pInstance, Engine::Geometry::CPoint{m_rcClient.left, m_rcClient.top},
                static_cast<float>(m_rcClient.right - m_rcClient.left) / static_cast<float>(nFrameWidth),
                static_cast<float>(m_rcClient.bottom - m_rcClient.top) / static_cast<float>(nFrameHeight),
                static_cast<int32_t>(GetChargedSourceWidth(static_cast<float>(nFrameWidth))), nFrameHeight,
                Engine::CColor::Pack(m_Color));
            pInstance->m_Item.m_nFrame = nOldFrame;
        }
    } else if (pInstance != nullptr) {
        DrawPlaceLook(*this, dc, 0, a);
        if (m_fHover > 0.0f)
            DrawPlaceLook(*this, dc, 1, a * m_fHover);
        if (m_fHighlight > 0.0f)
            DrawPlaceLook(*this, dc, 2, a * m_fHighlight);
    }
    dc.Flush();
    DrawCaption(context, false);
}

float CPuzzleHintButton::GetChargedSourceWidth(float fFrameWidth) const
{
    // Half the margin is left out at each end: frame width 100 and margin 20 give 10 at charge 0,
    // 50 at 0.5 and nearly 90 just before 1. The result is in pixels of the frame, before scaling
    // to the button.
    const auto fMargin = static_cast<float>(m_nMargin);
    return (fFrameWidth - fMargin) * m_fCharge + fMargin / 2.0f;
}
