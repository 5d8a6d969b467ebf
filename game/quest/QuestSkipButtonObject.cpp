// The skip button's work: its text, its charge, the click that applies it, its drawing and its part of the save.

#include "game/quest/QuestSkipButtonObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/part/QuestObjectHost.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

namespace {

// The picture of a button that is still charging; the last frame when the sprite has fewer.
constexpr int32_t kEmptyFrame = 3;

}  // namespace

// Charges a button over time, accepts a click at full charge and draws the progress as one picture
// uncovered over another. UpdateStep raises m_fCharge and lowers m_fHighlight, OnHover raises the
// highlight, and Render reads both to choose between the filling picture and the full one with its
// glow. The charge is saved after the base state, while the highlight is not. Font and text are
// fetched by UpdateText when the block is read, and Render leaves the text out if either is
// missing.
CQuestSkipButtonObject::~CQuestSkipButtonObject() = default;

void CQuestSkipButtonObject::UpdateText()
{
    Engine::CRefPtr<Engine::Graphics::CFont> pFont = GetObjectHost().GetDialogFont();
    m_pFont = pFont && pFont->GetRefCount() > 0 ? pFont : Engine::CRefPtr<Engine::Graphics::CFont>();
    m_text = GetObjectHost().GetLocale().FindString("SKIP_MINIGAME");
}

void CQuestSkipButtonObject::UpdateStep(double fTime, double fStep, bool bCurrent)
{
    CQuestObject::UpdateStep(fTime, fStep, bCurrent);
    RefreshHover();
    if (bCurrent && m_bActive) {
        double fChargeTime = GetObjectHost().ReadSetting(GetObjectHost().IsPlayerExpert() ? "expert_hint_charge_time"
                                                                                          : "hint_charge_time");
        if (GetObjectHost().AreCheatsOn())
            fChargeTime = 1.0;
        // The clamp ends the charge at exactly 1.0, which OnClick tests with an exact comparison.
        // With a charge time of 40 seconds a step of 0.1 adds 0.0025, so about 400 steps fill the
        // button.
        m_fCharge = std::clamp(static_cast<float>(m_fCharge + fStep / fChargeTime), 0.0f, 1.0f);
    }
    // This fade also runs while the pointer is over the button, where OnHover adds twice the step.
    // A step of 0.1 then gives +0.2 and -0.1, so the glow needs about a second to rise and another
    // to fade.
    m_fHighlight = std::clamp(static_cast<float>(m_fHighlight - fStep), 0.0f, 1.0f);
}

void CQuestSkipButtonObject::OnHover(double /*fTime*/, double fStep)
{
    m_bHovered = true;
    m_bHoverPassed = true;
    // The charge is not tested, so the highlight also builds up while charging; Render shows it
    // only once the button is full.
    if (m_bActive && !GetObjectHost().IsTouchPlay())
        m_fHighlight = std::clamp(static_cast<float>(m_fHighlight + 2.0 * fStep), 0.0f, 1.0f);
}

void CQuestSkipButtonObject::OnClick(double fTime, double fStep)
{
    if (m_fCharge != 1.0f)
        return;
    GetObjectHost().UseSelectionOn(this, fTime, fStep);
    GetObjectHost().PlayButtonClick();
}

// With a frame of 200 and a border of 20, a charge of 0 gives 10, 0.5 gives 100 and 1 gives 190.
// Half the border stays uncovered at the end, but Render has by then switched to drawing the whole
// full picture.
int32_t CQuestSkipButtonObject::ChargedWidth(int32_t nFrameWidth, int32_t nBorder, float fCharge)
{
    return static_cast<int32_t>(static_cast<float>(nFrameWidth - nBorder) * fCharge +
                                static_cast<float>(nBorder) / 2.0f);
}

void CQuestSkipButtonObject::Render(float fAlpha)
{
    if (m_pPlaceObject == nullptr || IsHidden())
        return;
    auto* pSprite =
        Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&PlaceSDK::AsSpriteObject(m_pPlaceObject)->GetObject());
    Engine::Graphics::CSpriteInstance* pInstance = pSprite->GetSpriteInstance();
    Engine::Graphics::CGraphics* pGraphics = GetObjectHost().GetGraphicsDriver();
    if (pInstance == nullptr || pGraphics == nullptr)
        return;
    const Engine::Geometry::CRect rect = PlaceSDK::ObjectScreenRect(m_pPlaceObject->GetObject().GetTransform());
    const int32_t W = Engine::Graphics::SpriteFrameWidth(0, *pInstance);
    const int32_t H = Engine::Graphics::SpriteFrameHeight(0, *pInstance);
    Engine::Graphics::CDrawContext context(pGraphics);
    if (m_fCharge < 1.0f) {
        PlaceSDK::SetFrameClamped(*m_pPlaceObject, kEmptyFrame);
        m_pPlaceObject->Draw(context, 0.0f, 0.0f, false, fAlpha);
        // Both pictures come from the same sprite instance, so the empty one is flushed before the
        // frame changes and stays beneath the fill.
        context.Flush();
        PlaceSDK::SetFrameClamped(*m_pPlaceObject, 0);
        if (W > 0 && H > 0) {
            const int32_t nWidth = ChargedWidth(W, GetObjectHost().ReadSettingInt("hint_border_width"), m_fCharge);
            // The window is given in frame pixels and scaled to the object's screen rectangle: a
            // frame 100 wide shown 150 wide has a scale of 1.5, so a window of 40 covers 60 on
            // screen.
            Engine::Graphics::DrawSpriteScaledWindowAt(
                context, *pInstance, {static_cast<int32_t>(rect.left), static_cast<int32_t>(rect.top)},
                (rect.right - rect.left) / static_cast<float>(W), (rect.bottom - rect.top) / static_cast<float>(H),
                nWidth, H, Engine::CColor::WhiteWithAlpha(std::clamp(fAlpha, 0.0f, 1.0f)));
        }
    } else {
        PlaceSDK::SetFrameClamped(*m_pPlaceObject, 0);
        m_pPlaceObject->Draw(context, 0.0f, 0.0f, false, fAlpha);
        if (m_fHighlight > 0.0f) {
            context.Flush();
            PlaceSDK::SetFrameClamped(*m_pPlaceObject, 1);
            // The glow lies over the full picture with both opacities multiplied: an alpha of 0.8
            // and a highlight of 0.5 draw it at 0.4.
            m_pPlaceObject->Draw(context, 0.0f, 0.0f, false, fAlpha * m_fHighlight);
        }
    }
    // The sprites go out before the text renderer starts, which keeps the text on top.
    context.Flush();
    if (!m_pFont || m_text.IsEmpty())
        return;
    pGraphics->SetGlobalAlpha(std::clamp(fAlpha, 0.0f, 1.0f));
    Engine::Graphics::CTextRenderer renderer(pGraphics);
    renderer.SetFont(m_pFont);
    Engine::Graphics::DrawTextSpan(renderer, rect.left, rect.top, rect.right, rect.bottom, m_text, 33, 4);
    // Global alpha belongs to the shared graphics driver, so it is put back or whatever is drawn
    // next would fade with the button.
    pGraphics->SetGlobalAlpha(1.0f);
}

bool CQuestSkipButtonObject::Serialize(CArchive& ar)
{
    // The base state comes first in both directions; changing this order would misread existing
    // saves.
    CQuestObject::Serialize(ar);
    SerializeFloat(ar, m_fCharge);
    return true;
}
