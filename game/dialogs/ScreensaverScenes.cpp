#include "game/dialogs/ScreensaverScenes.h"

namespace {

// The screensaver makes its scenes through this maker.
const bool s_bRegistered = [] {
    Engine::SetScreensaverScenesMaker([](Engine::CScreensaverApplication* pApp) {
        return Engine::CRefPtr<Engine::IScreensaverScenes>(new CScreensaverScenes(pApp));
    });
    return true;
}();

}  // namespace

void CScreensaverScenes::LoadSoundBanks(const Engine::CString& folder, const Engine::CString& bankFile) {
    m_sampleBank.SetFilePrefix(folder);
    Engine::Sound::CSampleBank::LoadFile(bankFile, m_sampleBank, false);
    m_sampleBank.SetFilePath(bankFile);
    CSoundManager::GetInstance().AttachSampleBank(&m_sampleBank);
}

void CScreensaverScenes::SetContext(CConfigFile* pConfig, Engine::CLocaleManager* pLocale, bool bFlag) {
    m_pConfig = pConfig;
    m_pLocale = pLocale;
    m_bFlag = bFlag;
}
