#pragma once
// The first screen: full-screen pictures one after another, each fading in from black, staying a second and fading
// out, then the done flag. The pictures are an optional local "splash.png" beside the program (shown first) and the
// frames of the animated sprite "splash" of "spr/splash.spr"; a press cuts the current picture short.

#include "engine/app/GameApplication.h"
#include "engine/app/GameScreens.h"
#include "engine/reflection/TypeNode.h"
#include "engine/scene/Tween.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CSprFile;
class CSprFileHolder;
class CSpriteInstance;
}  // namespace Engine::Graphics

class CSplashScreen : public Engine::CGameState, public Engine::ISplashScreen {
    QV_CLASS_TYPE_NODE(CSplashScreen, Engine::CGameState)

public:
    // The phases of one picture; the end of the fade-out moves on to the next picture.
    enum EPhase { PHASE_FADE_IN = 0, PHASE_HOLD = 1, PHASE_FADE_OUT = 2, PHASE_END = 3 };

    struct SPicture {
        Engine::Graphics::CSpriteInstance* pInstance = nullptr;
        int32_t nFrame = 0;
    };

    explicit CSplashScreen(Engine::CGameApplication* pApp);
    ~CSplashScreen() override;

    // The phase tweens and the press that cuts a picture short (once a frame).
    void Update(double fTime, double fElapsed) override;
    void Render() override;
    // The sprite file and the pictures, outside the game clock; the pointer hides.
    void Load() override;
    // 1 when done.
    int32_t GetResult() const override { return m_nDone; }

    // The scale that makes a frame as high as the screen; 1 for a frame of exactly the design size.
    static float PictureScale(int32_t nFrameWidth, int32_t nFrameHeight, int32_t nScreenHeight);

    int32_t GetPictureCount() const { return m_nCount; }
    const SPicture& GetPicture(int32_t nIndex) const { return m_Pictures.at(static_cast<size_t>(nIndex)); }
    // The picture shown and its phase.
    int32_t GetPictureIndex() const { return m_nPicture; }
    int32_t GetPhase() const { return m_nPhase; }
    // The picture's opacity over black.
    float GetFade() const { return m_fFade; }
    // A press is waiting for the current phase's end.
    bool IsClicked() const { return m_bClicked; }
    // The sprite file of the pictures (the local picture's sprite among them).
    Engine::Graphics::CSprFile* GetPicturesSprFile() const { return m_pSprFile.Get(); }

private:
    // The local picture shown first when it can be read: beside the program, in its working folder.
    Engine::CString m_localPicturePath = "splash.png";

    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pSprFile;
    Engine::CRefPtr<Engine::Graphics::CSprFileHolder> m_pSprites;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pTween;
    int32_t m_nDone = 0;
    float m_fFade = 0.0f;
    int32_t m_nCount = 0;
    int32_t m_nPhase = PHASE_FADE_IN;
    int32_t m_nPicture = 0;
    bool m_bClicked = false;
    std::vector<SPicture> m_Pictures;

    // The tween of the current phase, starting now.
    void StartPhase(double fNow);
    Engine::CGameApplication* m_pGameApp;
};
