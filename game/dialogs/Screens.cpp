/*
 * Fills the engine's table of screen makers while static objects are initialised, so the
 * application can create these screens without naming their classes. CChapterIntro::Load records a
 * finished game in the profile.
 */
#include "game/dialogs/Screens.h"

namespace {

// The application makes these screens through the makers.
const bool s_bRegistered = [] {
    Engine::SGameScreenMakers& makers = Engine::GetGameScreenMakers();
    makers.pSplashScreen = [](Engine::CGameApplication* pApp) {
        return Engine::CRefPtr<Engine::CGameState>(new CSplashScreen(pApp));
    };
    makers.pVideoScreen = [](Engine::CGameApplication* pApp, int32_t nVideo) {
        return Engine::CRefPtr<Engine::CGameState>(new CVideoScreen(pApp, nVideo));
    };
    makers.pCreditsScreen = [](Engine::CGameApplication* pApp) {
        return Engine::CRefPtr<Engine::CGameState>(new CCreditsScreen(pApp));
    };
    makers.pChapterIntro = [](Engine::CGameApplication* pApp, int32_t nChapterId) {
        return Engine::CRefPtr<Engine::CGameState>(new CChapterIntro(pApp, nChapterId));
    };
    return true;
}();

}  // namespace

void CChapterIntro::Load() {
    if (m_pGameApp == nullptr)
        return;
    // The flag is only raised here: when the chapters are not all done it keeps its earlier value,
    // and without a profile nothing happens.
    if (CQuestProfile* pProfile = m_pGameApp->GetProfileObject())
        if (pProfile->AreChaptersDone(false))
            pProfile->m_bCompleted = true;
}
