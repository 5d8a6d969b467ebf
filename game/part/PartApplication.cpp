// The game part's environment read from its application: the cheat mode, the achievements option, the locale, the
// screen width, a chapter's ordinal, the debug auto-play and the loading jobs.

#include "game/part/PartApplication.h"

#include "engine/app/GameApplication.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"

int32_t CPartApplication::FindChapterOrdinal(int32_t nChapterId) const
{
    return m_pApp != nullptr ? m_pApp->FindChapterSlot(nChapterId) : -1;
}

bool CPartApplication::AreCheatsActive() const { return m_pApp != nullptr && m_pApp->AreCheatsActive(); }

bool CPartApplication::AreAchievementsEnabled() const { return m_pApp != nullptr && m_pApp->AreAchievementsEnabled(); }

Engine::CLocaleManager& CPartApplication::GetLocaleManager() const
{
    if (m_pApp == nullptr)
        throw Engine::CException("CPartGame::GetLocaleManager(...) : FAILED : No application");
    return m_pApp->GetLocaleManager();
}

int32_t CPartApplication::GetScreenWidth() const
{
    if (m_pApp == nullptr || m_pApp->GetGraphics() == nullptr)
        return 0;
    return m_pApp->GetGraphics()->m_videoMode.m_nWidth;
}

bool CPartApplication::IsAutoPlayActive() const { return m_pApp != nullptr && m_pApp->IsAutoPlayActive(); }

void CPartApplication::SetAutoPlayActive(bool bActive)
{
    if (m_pApp != nullptr)
        m_pApp->SetAutoPlayActive(bActive);
}

void CPartApplication::RunLoadingJob(bool bProgressive, bool bTickControls, int32_t nFrames, double fMinTime)
{
    if (m_pApp != nullptr)
        m_pApp->RunLoadingJob(bProgressive, bTickControls, nFrames, fMinTime);
}
