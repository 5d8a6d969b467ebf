// The window location's close button at work: its glow under the pointer, its push on a click and its drawing.

#include "engine/app/GameApplication.h"
#include "game/quest/QuestExitButtonObject.h"

#include "engine/core/ValueHelpers.h"
#include "engine/graphics/DrawContext.h"
#include "game/part/QuestObjectHost.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceQueries.h"

// Draws a button as three layered frames whose opacities come from a hover level and a push level.
// OnHover raises the hover level and UpdateStep lowers it, so it needs no separate event for the
// pointer leaving. OnClick starts the push tween, UpdateStep turns its value into the push level
// and drops it when it is over, and Render reads both levels.
CQuestExitButtonObject::~CQuestExitButtonObject() = default;

void CQuestExitButtonObject::UpdateStep(double fTime, double fStep, bool bCurrent)
{
    CQuestObject::UpdateStep(fTime, fStep, bCurrent);
    RefreshHover();
    // At the rate of 2 a step of 0.1 s takes off 0.2 while OnHover adds 0.4, so a hovered button
    // gains 0.2.
    m_fHover = Engine::ClampToRange(m_fHover - static_cast<float>(fStep) * m_fHoverSpeed, 0.0f, 1.0f);
    if (!m_pPushTween) {
        m_fPush = 0.0f;
        return;
    }
    // Without the game part's clock the tween keeps its own.
    if (m_pPushTween->m_bRelative)
        m_pPushTween->Update(fTime, fStep);
    // The end is checked before the value is read, so the tween's last value cannot leave the
    // pushed frame lit.
    if (m_pPushTween->m_dStartTime + m_pPushTween->m_dDuration < m_pPushTween->m_dCurrentTime) {
        m_pPushTween = nullptr;
        m_fPush = 0.0f;
        return;
    }
    m_fPush = Engine::ClampToRange(m_pPushTween->GetValue(), 0.0f, 1.0f);
}

void CQuestExitButtonObject::OnHover(double /*fTime*/, double fStep)
{
    m_bHovered = true;
    m_bHoverPassed = true;
    const Engine::CGameApplication* pApp = GetGame() != nullptr ? GetObjectHost().GetApplication() : nullptr;
    const bool bTouch = pApp != nullptr && pApp->IsTouchInputEnabled();
    // The hover flags above are set even for an inactive button or touch input; only the glow is
    // held back.
    if (!m_bActive || bTouch)
        return;
    m_fHover = Engine::ClampToRange(m_fHover + m_fHoverSpeed * static_cast<float>(fStep) * 2.0f, 0.0f, 1.0f);
}

void CQuestExitButtonObject::OnClick(double fTime, double fStep)
{
    CQuestObject::OnClick(fTime, fStep);
    GetObjectHost().PlayRequiredButtonClick();
    const double fSpeedUp = GetObjectHost().ReadSetting("window_location_close_push_speedup");
    const double fZoomTime = GetObjectHost().ReadSetting("window_location_zoom_time");
    // With a speed-up of 2 and a zoom time of 0.5 the value goes from 0 to 2 in 0.25 s, and
    // UpdateStep holds the level at 1 once it is passed. The speed-up is a divisor and must be
    // above zero.
    m_pPushTween = CQuestLogicObject::StartTween(GetObjectHost().GetGameTweenGroup(), 0.0f,
                                                 static_cast<float>(fSpeedUp), fZoomTime / fSpeedUp, 0.0, 0.0);
    // Set only when there is no game tween group, which makes UpdateStep advance the tween itself.
    m_pPushTween->m_bRelative = !GetObjectHost().GetGameTweenGroup();
}

void CQuestExitButtonObject::Render(float fAlpha)
{
    if (m_pPlaceObject == nullptr || IsHidden())
        return;
    PlaceSDK::CPlaceObjectInstance& button = *PlaceSDK::AsSpriteObject(m_pPlaceObject);
    Engine::Graphics::CGraphics* pGraphics = GetObjectHost().GetGraphicsDriver();
    if (pGraphics == nullptr)
        return;
    Engine::Graphics::CDrawContext context(pGraphics);
    const float afLevel[3] = {1.0f, m_fHover, m_fPush};
    for (int32_t nFrame = 0; nFrame < 3; ++nFrame) {
        if (afLevel[nFrame] <= 0.0f)
            continue;
        PlaceSDK::SetFrameClamped(button, nFrame);
        button.Draw(context, 0.0f, 0.0f, false, fAlpha * afLevel[nFrame]);
        context.Flush();
    }
}
