#include "game/dialogs/screens/SceneFader.h"

#include "sdk/place/PlaceFile.h"

#include <utility>

CSceneFader::CSceneFader(PlaceSDK::CPlaceFile* pPlace, std::vector<SScene> scenes)
    : m_pPlace(pPlace), m_scenes(std::move(scenes))
{
}

void CSceneFader::SetTarget(float fTarget, double fTime)
{
    if (m_bHasTarget && fTarget == m_fTarget)
        return;
    m_bHasTarget = true;
    m_fTarget = fTarget;
    m_fStartTime = fTime;
    m_bRunning = m_fValue != fTarget;
}

void CSceneFader::Reset()
{
    m_fValue = m_fTarget;
    m_bRunning = false;
}
