#pragma once
// The animated scenes the screensaver plays, with their sounds from the sample banks of the screensaver's content.
// For now it keeps what the screensaver hands it and plays nothing; the scenes themselves come with the dialogs' own
// work.

#include "engine/app/ScreensaverApplication.h"
#include "engine/sound/SampleBank.h"

class CScreensaverScenes : public Engine::IScreensaverScenes {
public:
    explicit CScreensaverScenes(Engine::CScreensaverApplication* pApp) : m_pApp(pApp) {}

    void SetContext(Engine::IGameContent* pContent, CConfigFile* pConfig, Engine::CLocaleManager* pLocale,
                    bool bFlag) override;
    void LoadScenes() override {}
    void Update(double, double) override {}
    void Step(double, double) override {}
    void Draw() override {}

    // The sample banks of the content handed over; null without content.
    Engine::Sound::CSampleBank* GetSampleBanks() const;

    Engine::IGameContent* m_pContent = nullptr;
    CConfigFile* m_pConfig = nullptr;
    Engine::CLocaleManager* m_pLocale = nullptr;
    bool m_bFlag = false;

private:
    Engine::CScreensaverApplication* m_pApp;
};
