/*
 * Cross-fades one picture into the next and lays a third over both. SetTarget records the two
 * indices and starts a tween, Update advances the tween and the sprite clock, and Draw turns the
 * tween's value into opacities. All sprite entries share that clock, which restarts whenever the
 * target changes.
 */
#include "game/dialogs/screens/SceneFader.h"

#include "engine/core/Color.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>

namespace {

constexpr double kFadeTime = 0.5;

}  // namespace

CSceneFader::CSceneFader(PlaceSDK::CPlaceFile* pPlace) : m_Entries(3), m_pPlace(pPlace) {}

// Defaulted here because the header only forward-declares the tween and place types its counted
// pointers release.
CSceneFader::~CSceneFader() = default;

void CSceneFader::SetEntry(int32_t nIndex, const char* pName, bool bProgress,
                           Engine::Graphics::CSpriteInstance* pSprite, float fFrameRate, bool bPingPong, bool bWrap)
{
    CSceneFaderEntry& entry = m_Entries.at(static_cast<std::size_t>(nIndex));
    entry.m_sName = pName != nullptr ? pName : "";
    entry.m_bProgress = bProgress;
    entry.m_pSprite = pSprite;
    entry.m_fFrameRate = fFrameRate;
    entry.m_bPingPongFrames = bPingPong;
    entry.m_bWrapFrames = bWrap;
}

void CSceneFader::SetTarget(int32_t nIndex, double dStartTime)
{
    // Lets a caller repeat the same target every frame without restarting the fade or the clock.
    if (nIndex == m_nCurrent)
        return;
    m_pFade = Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(
        new Engine::CTweenFloatAccelDecel(nullptr, 0.0f, 1.0f, dStartTime, kFadeTime, 1.0, 1.0));
    m_dTime = 0.0;
    m_nPrevious = m_nCurrent;
    m_nCurrent = nIndex;
}

void CSceneFader::Reset() { m_pFade = nullptr; }

void CSceneFader::Update(double dTime, double dStep)
{
    m_dTime += dStep;
    if (!m_pFade)
        return;
    m_pFade->Update(dTime, dStep);
    // The comparison is strict: a fade started at 10.0 lasts up to and including 10.5.
    if (m_pFade->m_dStartTime + m_pFade->m_dDuration < m_pFade->m_dCurrentTime)
        m_pFade = nullptr;
}

void CSceneFader::SetProgress(float fProgress)
{
    CSceneFaderEntry& entry = m_Entries.at(static_cast<std::size_t>(m_nCurrent));
    if (!entry.m_bProgress || !m_pPlace)
        return;
    entry.m_dAnimTime = fProgress * GetPlaceSubSceneDuration(*m_pPlace, entry.m_sName.CStr());
}

float CSceneFader::GetFadeValue() const { return m_pFade ? m_pFade->GetValue() : 1.0f; }

void CSceneFader::Draw(Engine::Graphics::CDrawContext& context, const Engine::Geometry::CVector2& point)
{
    if (m_pFade) {
        // At a value of 0.25 the current picture has opacity 0.5 and the previous one 0.75. The
        // previous one is drawn on top, so it uncovers the other as it fades.
        const float v = m_pFade->GetValue();
        DrawEntry(context, point, std::clamp(2.0f * v, 0.0f, 1.0f), m_nCurrent);
        DrawEntry(context, point, 1.0f - v, m_nPrevious);
    } else {
        DrawEntry(context, point, 1.0f, m_nCurrent);
    }
    DrawEntry(context, point, m_fOverlayAlpha, 2);
}

void CSceneFader::DrawEntry(Engine::Graphics::CDrawContext& context, const Engine::Geometry::CVector2& point,
                            float fAlpha, int32_t nIndex)
{
    const CSceneFaderEntry& entry = m_Entries.at(static_cast<std::size_t>(nIndex));
    if (entry.m_pSprite != nullptr) {
        // At 12 frames per second and a clock of 1.5 the frame is 18. Wrapping takes precedence
        // over ping-pong, and with neither flag the sprite keeps its present frame.
        const auto nFrame = static_cast<int32_t>(entry.m_fFrameRate * m_dTime);
        if (entry.m_bWrapFrames)
            entry.m_pSprite->SetFrameWrapped(nFrame);
        else if (entry.m_bPingPongFrames)
            entry.m_pSprite->SetFramePingPong(nFrame);
        Engine::Graphics::DrawSpriteColored(context, *entry.m_pSprite, point, Engine::CColor::WhiteWithAlpha(fAlpha));
        return;
    }
    if (entry.m_sName.IsEmpty() || !m_pPlace)
        return;
    PlaceSDK::CPlaceLayerInstance* pLayer = m_pPlace->GetLayer(entry.m_sName.CStr());
    const PlaceSDK::CPlaceObjectInstance* pCenter = pLayer->GetObject("center");
    const PlaceSDK::CPlaceObject& center = pCenter->GetObject();
    // With the point at (400, 300) and the object's centre at (50, 40), the layer is drawn at
    // offset (350, 260).
    m_pPlace->RenderLayerTo(context, *pLayer->GetLayer(), point.x - static_cast<float>(PlaceSDK::ObjectCenterX(center)),
                            point.y - static_cast<float>(PlaceSDK::ObjectCenterY(center)), fAlpha);
}
