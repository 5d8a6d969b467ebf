#pragma once
// The story before a chapter: steps of "xml/intro.xml", each an animated scene of a place seen through its camera
// and cross-faded into the next, with caption lines typing in at their times, music throughout. A click or the
// dialog's buttons (next, back, skip) move on; at the end the screen fades to black and reports its done code: 1
// starts the chapter, 2 (a closing intro, outside the chapter order) shows the credits.

#include "engine/app/GameApplication.h"
#include "engine/app/GameScreens.h"
#include "engine/core/String.h"
#include "engine/graphics/TextEffects.h"
#include "engine/reflection/TypeNode.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/screens/TweenGroup.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::Graphics {
class CFont;
class CSprFile;
class CSprFileHolder;
}  // namespace Engine::Graphics

namespace Engine::Sound {
class CSampleBankFile;
}

namespace PlaceSDK {
class CPlaceFile;
class CPlaceFileHolder;
}  // namespace PlaceSDK

class CPuzzleDlg;
class CChapterIntro;

// The caption's glyph effect: each glyph only fades in (no growth, no turn).
class CTextFadeEffect : public Engine::Graphics::CTextEffect {
public:
    CTextFadeEffect() : CTextEffect(0.05f, 0.4f) {}
    Engine::Geometry::CVector2 GetScale(float fProgress, int32_t nIndex) override;
    float GetAlpha(float fProgress, int32_t nIndex) override;
    float GetAngle(float fProgress, int32_t nIndex) override;
    // The clock starts again.
    void Restart();
};

// One caption line of a step.
struct CIntroText {
    float m_fStart = 0.0f;
    float m_fEnd = 0.0f;
    Engine::CString m_sId;
    bool m_bShown = false;
    bool m_bPlaySound = false;
    // The last of several lines has passed its end: it stays hidden and silent.
    bool m_bEnded = false;
};

// One step: a sub-scene of a place, its caption lines and its cross-fade.
struct CIntroStep {
    Engine::CString m_sSubSceneName;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    double m_dDuration = 0.0;
    std::vector<CIntroText> m_Texts;
    int32_t m_nText = 0;
    float m_fCrossFadeTime = 0.0f;
    float m_fStartTime = 0.0f;
    bool m_bFinished = false;
    float m_fElapsed = 0.0f;

    // The step's clock and its place's scene, sprites, meshes and emitters.
    void Update(double fNow, double fStep);
};

class CChapterIntro : public Engine::CGameState, public Engine::IChapterIntro {
    QV_CLASS_TYPE_NODE(CChapterIntro, Engine::CGameState)

public:
    CChapterIntro(Engine::CGameApplication* pApp, int32_t nChapterId);
    ~CChapterIntro() override;

    // Steps, captions, input and fades (once a frame).
    void Update(double fTime, double fElapsed) override;
    void Render() override;
    void Load() override;
    // 0 while running; 1 start the chapter, 2 show the credits.
    int32_t GetResult() const override { return m_nDoneCode; }
    int32_t GetChapterId() const { return m_nChapter; }

    // Reads the steps of the chapter from the file.
    void ReadIntroFile(const char* pPath);
    // The dialog's buttons: next, back and skip.
    void NextStep();
    void StepBack();
    void Skip();

    int32_t GetStepCount() const { return static_cast<int32_t>(m_Steps.size()); }
    const CIntroStep& GetStep(int32_t nIndex) const { return *m_Steps.at(static_cast<size_t>(nIndex)); }
    // The step shown (-1 before the first update).
    int32_t GetStepIndex() const { return m_nStep; }
    // The closing intro, outside the chapter order: its end shows the credits.
    bool IsNotInOrder() const { return m_bNotInOrder; }
    const PlaceSDK::CPlaceFile* GetLoadingPlace() const { return m_pLoadingPlace.Get(); }
    // The size the steps' places were laid out for.
    int32_t GetDesignWidth() const { return m_nDesignWidth; }
    int32_t GetDesignHeight() const { return m_nDesignHeight; }
    // The black over the steps (1 black).
    float GetOverlay() const { return m_fOverlay; }
    bool IsEnding() const { return m_bEnding; }
    // The dialog with the next, back and skip buttons (null before the load).
    CPuzzleDlg* GetDialog() const { return m_pDialog.Get(); }
    bool IsDialogShown() const { return m_bDialogShown; }
    // The clicks that moved on outside the dialog's buttons.
    int32_t GetClickCount() const { return m_nClicks; }
    // The cross-fade tweens of the step changes so far.
    int32_t GetCrossFadeCount() const { return static_cast<int32_t>(m_CrossFade.size()); }

private:
    bool m_bNotInOrder = false;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pLoadingPlace;
    int32_t m_nDoneCode = 0;
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> m_pPlaces;
    std::vector<std::unique_ptr<CIntroStep>> m_Steps;
    std::vector<Engine::CRefPtr<Engine::CTweenFloatAccelDecel>> m_CrossFade;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pFadeTween;
    Engine::CRefPtr<CTweenGroup> m_pTweenRoot;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pCaptionFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pDebugFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pDialogFont;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pFontSpr;
    Engine::CRefPtr<Engine::Graphics::CSprFileHolder> m_pSprites;
    Engine::CRefPtr<CPuzzleDlg> m_pDialog;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pGamePlace;
    int32_t m_nClicks = 0;
    int32_t m_nDesignWidth = 0;
    int32_t m_nDesignHeight = 0;
    double m_dLastTime = 0.0;
    float m_CaptionRect[4] = {};
    int32_t m_nChapter;
    int32_t m_nStep = -1;
    bool m_bEnding = false;
    float m_fOverlay = 1.0f;
    float m_fTouchScale = 1.0f;
    double m_dSkipWait = 0.0;
    bool m_bDialogShown = false;
    CTextFadeEffect m_TextEffect;
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> m_pChapterBank;

    // The play position of the chapter for the survey lines (-1 outside the chapter order).
    int32_t PlayPosition() const;
    // Seconds since the tween root started.
    double SinceStart() const;
    // The overlay's one-second fade to the alpha.
    void StartOverlayFade(float fTo);
    void StartCrossFade();
    void UpdateCaption(CIntroStep& step);
    // The profile's game-completed flag once every chapter is done (and its expert mode off).
    void MarkProfileChapters();
    void StopChapterSounds();
    void DrawStep(CIntroStep& step, float fAlpha, bool bOverlay);
    void DrawCaption();
    float LetterboxHeight() const;
    Engine::CGameApplication* m_pGameApp;
};
