#pragma once
// The animated scenes the screensaver plays, with the sample bank their sounds come from. For now it keeps what
// the screensaver hands it and plays nothing; the scenes themselves come with the dialogs' own work.

#include "engine/app/ScreensaverApplication.h"
#include "engine/sound/SampleBank.h"

class CScreensaverScenes : public Engine::IScreensaverScenes {
public:
    explicit CScreensaverScenes(Engine::CScreensaverApplication* pApp) : m_pApp(pApp) {}

    // Sets the bank's file prefix, reads the bank file (throws for a missing file) and attaches the bank to the
    // sound manager.
    void LoadSoundBanks(const Engine::CString& folder, const Engine::CString& bankFile) override;
    void ClearSoundBanks() override { Engine::Sound::CSampleBank::Clear(m_sampleBank); }
    void SetContext(CConfigFile* pConfig, Engine::CLocaleManager* pLocale, bool bFlag) override;
    void LoadScenes() override {}
    void Update(double, double) override {}
    void Step(double, double) override {}
    void Draw() override {}

    Engine::Sound::CSampleBank m_sampleBank;
    CConfigFile* m_pConfig = nullptr;
    Engine::CLocaleManager* m_pLocale = nullptr;
    bool m_bFlag = false;

private:
    Engine::CScreensaverApplication* m_pApp;
};
