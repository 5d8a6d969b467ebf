/*
 * Registers the maker of the screensaver's scenes during static initialisation, keeps the context
 * handed over as plain pointers, and looks up the sample banks through the content.
 */
#include "game/dialogs/ScreensaverScenes.h"

#include "game/content/GameContent.h"

namespace {

// The screensaver makes its scenes through this maker.
const bool s_bRegistered = [] {
    Engine::SetScreensaverScenesMaker([](Engine::CScreensaverApplication* pApp) {
        return Engine::CRefPtr<Engine::IScreensaverScenes>(new CScreensaverScenes(pApp));
    });
    return true;
}();

}  // namespace

void CScreensaverScenes::SetContext(Engine::IGameContent* pContent, CConfigFile* pConfig,
                                    Engine::CLocaleManager* pLocale, bool bFlag) {
    m_pContent = pContent;
    m_pConfig = pConfig;
    m_pLocale = pLocale;
    m_bFlag = bFlag;
}

Engine::Sound::CSampleBank* CScreensaverScenes::GetSampleBanks() const {
    // The cast gives null both for missing content and for content of another class, so callers
    // must expect null.
    auto* pContent = dynamic_cast<CGameContent*>(m_pContent);
    return pContent ? &pContent->GetSampleBanks() : nullptr;
}
