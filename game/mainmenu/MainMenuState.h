#pragma once
// The main menu. It sets a result of 1 to 8 when the player leaves it; the application reads it once a tick and
// makes the next screen. Profiles, options and extras come with the menu's own work.

#include "engine/app/GameApplication.h"
#include "engine/app/GameScreens.h"
#include "engine/reflection/TypeNode.h"
#include "game/mainmenu/MenuResources.h"

#include <cstdint>

class CMainMenuState : public Engine::CGameState, public Engine::IMainMenu {
    QV_CLASS_TYPE_NODE(CMainMenuState, Engine::CGameState)

public:
    CMainMenuState(Engine::CGameApplication* pApp, bool bFlag) : CGameState(pApp), m_bFlag(bFlag) {}
    void Update(double, double) override {}
    void Render() override {}
    void Load() override {}

    // 1 video, 2 game, 3 survey reset, 4 and 5 menu again, 6 bonus chapter, 7 credits, 8 extras video.
    int32_t GetResult() const override { return m_nResult; }
    void SetMusicProgress(double fProgress) override { m_fMusicProgress = fProgress; }
    int32_t GetSurveyVariant() const override { return m_nSurveyVariant; }
    bool HasCreditsFlag() const override { return m_bCredits; }
    bool GetFlag() const { return m_bFlag; }

    // The menu's resources become the state's owner and load their files; a missing file throws its set's error.
    void LoadResources();
    // The resources while the state owns them.
    CMenuResourceSet* GetResources() const;

    // Where the menu's music resumes; -1 from the start.
    double m_fMusicProgress = -1.0;
    int32_t m_nResult = 0;
    int32_t m_nSurveyVariant = 0;
    bool m_bCredits = false;

private:
    bool m_bFlag;
};
