#include "game/dialogs/QuestStatics.h"

#include "sdk/place/PlaceObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

CPuzzleStatic::CPuzzleStatic()
{
    m_bNoClip = true;
    m_Color = Engine::CColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void CPuzzleStatic::ParseStyle()
{
    Engine::Controls::CStatic::ParseStyle();
    if (m_pPlaceObject == nullptr)
        return;
    const PlaceSDK::CPlaceObject& object = *m_pPlaceObject;
    if (object.HasProperty("new_line_step"))
        m_nLineStep = object.GetIntProperty("new_line_step");
    if (object.HasProperty("text_left_margin"))
        m_nTextLeftMargin = object.GetIntProperty("text_left_margin");
    if (object.HasProperty("text_top_margin"))
        m_nTextTopMargin = object.GetIntProperty("text_top_margin");
}

int32_t CPuzzleStatic::GetTextLineStep(float fMeasuredHeight, float fLineHeight) const
{
    if (!m_bCompress)
        return m_nLineStep;
    const auto nLineHeight = static_cast<int32_t>(fLineHeight);
    if (nLineHeight <= 0)
        return 0;
    const int32_t nLines = static_cast<int32_t>(fMeasuredHeight) / nLineHeight;
    if (nLines <= m_nMaxLines)
        return 0;
    return -static_cast<int32_t>(static_cast<float>(nLines - m_nMaxLines) * m_fCompressRatio * fLineHeight);
}

void CPuzzleVerticalCompressStatic::ParseStyle()
{
    CPuzzleStatic::ParseStyle();
    if (m_pPlaceObject == nullptr)
        return;
    if (m_pPlaceObject->HasProperty("MaxLines"))
        m_nMaxLines = m_pPlaceObject->GetIntProperty("MaxLines");
    if (m_pPlaceObject->HasProperty("NextLineCompressRatio"))
        m_fCompressRatio = m_pPlaceObject->GetFloatProperty("NextLineCompressRatio");
}

void CPuzzleHOResultStatic::Update(double fNow, double fElapsed)
{
    CPuzzleStatic::Update(fNow, fElapsed);
    m_dTime = fNow;
}

float CPuzzleHOResultStatic::GetPulseScale() const
{
    return m_fBaseScale + static_cast<float>(std::sin(0.35 * std::numbers::pi * m_dTime)) * m_fScalePulse;
}

void CQuestCombineStatic::Update(double fNow, double fElapsed)
{
    CPuzzleStatic::Update(fNow, fElapsed);
    m_dTime = fNow;
    m_fFlash = std::clamp(m_fFlash - static_cast<float>(fElapsed), 0.0f, 1.0f);
}

float CQuestCombineStatic::GetFlashAlpha() const
{
    return static_cast<float>(std::sin(static_cast<double>(m_fFlash) * std::numbers::pi));
}

int32_t CPuzzleBaloonStatic::GetTailCentre(int32_t nWidth) const
{
    if (m_nTailPos == 0)
        return 0;
    if (m_bTailCentre)
        return nWidth / 2;
    if (m_nTailPos == 1)
        return nWidth / 3;
    if (m_nTailPos == 2)
        return 2 * (nWidth / 3);
    return 0;
}
