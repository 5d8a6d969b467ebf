#pragma once
// What the game part reads of the application it runs in: the cheat mode, the "enable_achievments" option, the
// locale, the screen width, a chapter's ordinal and the debug auto-play; and the loading jobs it runs there. The application's own (CPartApplication)
// unless a test set another through CPartGame::SetEnvironment.

#include <cstdint>

namespace Engine {
class CLocaleManager;
}

class IPartEnvironment {
public:
    virtual ~IPartEnvironment() = default;

    virtual bool AreCheatsActive() const = 0;
    virtual bool AreAchievementsEnabled() const = 0;
    virtual Engine::CLocaleManager& GetLocaleManager() const = 0;
    // The screen width; 0 without a graphics driver.
    virtual int32_t GetScreenWidth() const = 0;
    // The 1-based position of the chapter in the chapter order; -1 when absent.
    virtual int32_t FindChapterOrdinal(int32_t nChapterId) const = 0;
    virtual bool IsAutoPlayActive() const = 0;
    virtual void SetAutoPlayActive(bool bActive) = 0;
    // A loading job of the application: its pending work runs (progressively, drawing frames, when asked), out of
    // the game clock.
    virtual void RunLoadingJob(bool bProgressive, bool bTickControls, int32_t nFrames, double fMinTime) = 0;
};
