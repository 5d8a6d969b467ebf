#pragma once
// The animated scenes the screensaver plays, with the sample banks their sounds come from. For now it keeps what
// the screensaver hands it and plays nothing; the scenes themselves come with the dialogs' own work.

#include "engine/app/ScreensaverApplication.h"
#include "engine/sound/SampleBank.h"

class CScreensaverScenes : public Engine::IScreensaverScenes {
public:
    explicit CScreensaverScenes(Engine::CScreensaverApplication* pApp) : m_pApp(pApp) {}

    // Sets the banks' folder and reads the bank file into them (throws for a missing file).
    void LoadSoundBanks(const Engine::CString& folder, const Engine::CString& bankFile) override;
    void ClearSoundBanks() override { m_sampleBanks.Clear(); }
    void SetContext(CConfigFile* pConfig, Engine::CLocaleManager* pLocale, bool bFlag) override;
    void LoadScenes() override {}
    void Update(double, double) override {}
    void Step(double, double) override {}
    void Draw() override {}

    Engine::Sound::CSampleBankList m_sampleBanks;
    CConfigFile* m_pConfig = nullptr;
    Engine::CLocaleManager* m_pLocale = nullptr;
    bool m_bFlag = false;

private:
    Engine::CScreensaverApplication* m_pApp;
};
