#pragma once
// The screensaver's scene: one animated background place of the game, chosen by the configuration, scaled to
// cover the screen, its sub-scene "main" playing on; it fades in from black when it appears and out to black when
// the player clicks, and then stays black (the screensaver application's quit rules end the program on that click).

#include "engine/app/ScreensaverApplication.h"
#include "engine/core/Matrix23.h"
#include "engine/values/GameSettings.h"
#include "game/dialogs/screens/TweenGroup.h"

#include <memory>

class CConfigFile;

namespace Engine {
class CGlimParticleSystem;
class CLocaleManager;
}  // namespace Engine

namespace Engine::Graphics {
class CSprFile;
class CSprFileHolder;
}  // namespace Engine::Graphics

namespace Engine::Sound {
class CSampleBank;
}

namespace PlaceSDK {
class CPlaceFile;
class CPlaceFileHolder;
}  // namespace PlaceSDK

class CScreensaverScene;

// The background being shown, with the files it loaded.
class CScreensaverBackground {
public:
    CScreensaverBackground();
    ~CScreensaverBackground();

    // Loads "spr/common.spr" and the background place of the index (0-based) into its own sets.
    void Setup(Engine::CApplication* pApp, Engine::CLocaleManager* pLocale, CScreensaverScene* pScene, int32_t nIndex,
               Engine::Sound::CSampleBank* pSoundBank);
    // The path of the background place of the index.
    static Engine::CString PlacePath(int32_t nIndex);
    // The place of the background comes into use.
    void AcquirePlace();

    // The background place once in use, else null.
    PlaceSDK::CPlaceFile* GetPlace() const { return m_pPlace.Get(); }
    Engine::CGlimParticleSystem* GetParticles() const { return m_pParticles.get(); }

private:
    Engine::CLocaleManager* m_pLocale = nullptr;
    Engine::CApplication* m_pApp = nullptr;
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> m_pPlaces;
    Engine::CRefPtr<Engine::Graphics::CSprFileHolder> m_pSprites;
    std::unique_ptr<Engine::CGlimParticleSystem> m_pParticles;
    Engine::Sound::CSampleBank* m_pSoundBank = nullptr;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pCommonSprites;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    CScreensaverScene* m_pScene = nullptr;
    int32_t m_nIndex = -1;
};

class CScreensaverScene : public Engine::IScreensaverScenes {
public:
    explicit CScreensaverScene(Engine::CApplication* pApp);
    ~CScreensaverScene() override;

    // The sound bank (the content's sample banks), the configuration object and the locale manager.
    void SetContext(Engine::IGameContent* pContent, CConfigFile* pConfig, Engine::CLocaleManager* pLocale,
                    bool bFlag) override;
    // Loads the game settings.
    void LoadScenes() override;
    // Makes the background on the first call; plays its "main" on the scene's clock.
    void Update(double fTime, double fElapsed) override;
    // The click, the fades and the place's arrival.
    void Step(double fTime, double fStep) override;
    // The background fitted over the screen, then the black of the fade (after the application cleared the screen).
    void Draw() override;

    // The view that makes a workspace of (w, h) with its top-left corner at (x, y) cover a W x H screen, centred.
    static Engine::Geometry::CMatrix23 FitWorkspace(int32_t w, int32_t h, int32_t x, int32_t y, int32_t W, int32_t H);

    // The background being shown; null before the first update and after the click's fade-out.
    const CScreensaverBackground* GetBackground() const { return m_pBackground.get(); }
    // The configuration's background index the background was made of.
    int32_t GetIndex() const { return m_nIndex; }
    bool IsFading() const { return m_bFading; }
    // 0 fading in, 1 fading out.
    int32_t GetFadeDirection() const { return m_nFadeDir; }
    // The background's opacity over black.
    float GetFade() const { return m_fFade; }
    // A click has asked to leave.
    bool IsExitRequested() const { return m_bExitRequested; }
    // The scene's clock (null before the place arrives and once the background is gone).
    const CTweenGroup* GetClock() const { return m_pTweenRoot.Get(); }

private:
    std::unique_ptr<CScreensaverBackground> m_pBackground;
    Engine::Sound::CSampleBank* m_pSoundBank = nullptr;
    Engine::CLocaleManager* m_pLocale = nullptr;
    CGameSettings m_Settings;
    Engine::CRefPtr<CTweenGroup> m_pTweenRoot;
    bool m_bFading = false;
    float m_fFade = 0.0f;
    int32_t m_nFadeDir = 0;
    int32_t m_nIndex = -1;
    Engine::Geometry::CMatrix23 m_View;
    Engine::CApplication* m_pApp;
    CConfigFile* m_pConfig = nullptr;
    bool m_bExitRequested = false;
    // The click's fade-out has ended: the background is gone for good and the screen stays black.
    bool m_bExited = false;
};
