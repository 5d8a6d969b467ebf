#pragma once
// The game part's environment as its application gives it; without an application: no cheats, no achievements, no
// auto-play, a screen width of 0, no chapter ordinal (-1), and no locale (GetLocaleManager throws).

#include "game/part/PartEnvironment.h"

namespace Engine {
class CGameApplication;
}

class CPartApplication final : public IPartEnvironment {
public:
    explicit CPartApplication(Engine::CGameApplication* pApp) : m_pApp(pApp) {}
    CPartApplication(const CPartApplication&) = delete;
    CPartApplication& operator=(const CPartApplication&) = delete;

    bool AreCheatsActive() const override;
    bool AreAchievementsEnabled() const override;
    // Throws "CPartGame::GetLocaleManager(...) : FAILED : No application" without one.
    Engine::CLocaleManager& GetLocaleManager() const override;
    int32_t GetScreenWidth() const override;
    int32_t FindChapterOrdinal(int32_t nChapterId) const override;
    bool IsAutoPlayActive() const override;
    void SetAutoPlayActive(bool bActive) override;
    // Nothing without an application.
    void RunLoadingJob(bool bProgressive, bool bTickControls, int32_t nFrames, double fMinTime) override;

private:
    Engine::CGameApplication* m_pApp;
};
