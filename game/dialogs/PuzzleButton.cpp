#include "game/dialogs/PuzzleButton.h"

#include "engine/app/GameApplication.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/PuzzleDlg.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>
#include <cmath>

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
    if (!IsShownInChain(true) || (m_nStyle & Engine::Controls::STYLE_DISABLED)) {
        m_fHover = 0.0f;
        m_fHighlight = 0.0f;
        return;
    }
    const bool bPressed = m_bPressed && !IsBlockedInChain();
    m_fHighlight = std::clamp(m_fHighlight + (bPressed ? 1.0f : -1.0f) * dt * 4.0f * fSpeed, 0.0f, 1.0f);
    const bool bHovered = IsFocusedForLooks() && !IsTouchInput();
    const float fStep = dt / (0.4f / fSpeed);
    if (bHovered && !bPressed)
        m_fHover = std::min(1.0f, m_fHover + fStep);
    else
        m_fHover = std::max(0.0f, m_fHover - fStep);
}

void CPuzzleButton::Update(double fNow, double fElapsed)
{
    Engine::Controls::CButton::Update(fNow, fElapsed);
    UpdateLooks(fElapsed, m_fFadeSpeed);
}

void CPuzzleAnimatedButton::ParseStyle()
{
    CPuzzleButton::ParseStyle();
    if (m_pPlaceObject == nullptr)
        return;
    const PlaceSDK::CPlaceObject& object = *m_pPlaceObject;
    if (object.HasProperty("animation_type"))
        m_nAnimationType = object.GetIntProperty("animation_type");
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
    const int32_t nFrames = GetPlaceSprite() != nullptr ? std::max(GetPlaceSprite()->GetSpriteFrameCount(), 1) : 1;
    const auto n = static_cast<float>(nFrames);
    const float fStep = m_fAnimationSpeed * static_cast<float>(fElapsed);
    switch (m_nAnimationType) {
    case 0:
        m_fFramePos = std::clamp(m_fFramePos + (bActive ? fStep : -fStep), 0.0f, n);
        break;
    case 1: {
        if (!m_bLooping && bActive)
            m_bLooping = true;
        if (m_bLooping) {
            const float fOld = m_fFramePos;
            m_fFramePos = std::fmod(m_fFramePos + fStep, n);
            // A loop that lost its hover ends at its next wrap.
            if (!bActive && m_fFramePos < fOld) {
                m_bLooping = false;
                m_fFramePos = 0.0f;
            }
        }
        break;
    }
    case 2:
        switch (m_nPhase) {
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

int32_t CPuzzleAnimatedButton::GetShownFrame() const
{
    const int32_t nFrames = GetPlaceSprite() != nullptr ? std::max(GetPlaceSprite()->GetSpriteFrameCount(), 1) : 1;
    return std::clamp(static_cast<int32_t>(m_fFramePos), 0, nFrames - 1);
}

Engine::Geometry::CIntRect CPuzzleResizableButton::GetPieceRect(Engine::Geometry::CIntRect rect, int32_t nCapsWidth)
{
    const int32_t nWidth = rect.right - rect.left;
    if (nWidth < nCapsWidth) {
        const int32_t nGrow = (nCapsWidth - nWidth) / 2 + 1;
        rect.left -= nGrow;
        rect.right += nGrow;
    }
    return rect;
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
    Engine::Controls::CButton::Update(fNow, fElapsed);
    UpdateLooks(fElapsed, 1.0f);
}

float CPuzzleHintButton::GetChargedSourceWidth(float fFrameWidth) const
{
    const auto fMargin = static_cast<float>(m_nMargin);
    return (fFrameWidth - fMargin) * m_fCharge + fMargin / 2.0f;
}
