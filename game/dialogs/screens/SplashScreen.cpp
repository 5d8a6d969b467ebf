/*
 * Runs a queue of full-screen pictures as a small state machine with one tween live at a time.
 * Load fills the queue, Update moves phase and picture on and copies the tween's value into
 * m_fFade, and Render draws the current picture and lays black over it by whatever m_fFade lacks
 * to 1. Load has to run before the first Update: with m_nCount still 0, the end of the first
 * fade-out would already set the done flag.
 */
#include "game/dialogs/screens/SplashScreen.h"

#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "game/dialogs/screens/ScreenInput.h"
#include "game/dialogs/screens/ScreenView.h"

#include <algorithm>
#include <cstdio>

namespace {

// The bool exists so that its initialiser runs at program start and stores the maker; whoever
// needs the screen goes through the maker table and not through this class.
const bool s_bSplashScreenRegistered = [] {
    Engine::GetGameScreenMakers().pSplashScreen = [](Engine::CGameApplication* pApp) {
        return Engine::CRefPtr<Engine::CGameState>(new CSplashScreen(pApp));
    };
    return true;
}();

bool CanReadLocalFile(const Engine::CString& path) {
    std::FILE* pFile = std::fopen(path.CStr(), "rb");
    if (pFile == nullptr)
        return false;
    std::fclose(pFile);
    return true;
}

}  // namespace

CSplashScreen::CSplashScreen(Engine::CGameApplication* pApp) : CGameState(pApp), m_pGameApp(pApp) {}

// m_Pictures holds bare pointers to sprites that belong to m_pSprFile, so the list is emptied
// before the file is let go.
CSplashScreen::~CSplashScreen() {
    m_Pictures.clear();
    m_pTween = nullptr;
    m_pSprFile = nullptr;
    m_pSprites = nullptr;
}

void CSplashScreen::Load() {
    OutsideGameTime(m_pGameApp, [&] {
        m_fFade = 0.0f;
        m_pSprites = MakeSprFiles(m_pGameApp);
        m_pSprFile = GetSprFile(m_pSprites.Get(), "spr/splash.spr");
        if (m_pGameApp != nullptr)
            m_pGameApp->RunLoadingJob(false, false, -1, 0.0);
        SetScreenCursorMode(m_pGameApp, 15);
        Engine::Graphics::SprFile::CAnimSprite* pSplash = m_pSprFile->FindAnimSprite("splash");
        Engine::Graphics::CSpriteInstance* pInstance = pSplash->GetSharedInstance();
        if (CanReadLocalFile(m_localPicturePath)) {
            Engine::Graphics::CSpriteInstance* pLocal = m_pSprFile->CreateSpriteFromLocalBitmap(
                Engine::CString::Format("external_splash%d", 0), m_localPicturePath);
            m_Pictures.push_back({pLocal, 0});
        }
        // One entry per frame, all sharing the same sprite instance; a local picture and three
        // frames make a queue of four.
        const int32_t nFrames = Engine::Graphics::SpriteFrameCount(*pInstance);
        for (int32_t i = 0; i < nFrames; ++i)
            m_Pictures.push_back({pInstance, i});
        m_nCount = static_cast<int32_t>(m_Pictures.size());
        if (m_nCount == 0) {
            m_nDone = 1;
            SetScreenCursorMode(m_pGameApp, 1);
        }
    });
}

// The tween has no parent clock, so Update must advance it by hand. The hold phase runs from 1 to
// 1 and serves as a one-second timer. With touch input the first picture skips the rise from black
// and starts at full opacity.
void CSplashScreen::StartPhase(double fNow) {
    float fFrom = 1.0f;
    float fTo = 1.0f;
    if (m_nPhase == PHASE_FADE_IN) {
        const bool bNoFadeIn = m_nPicture == 0 && m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled();
        fFrom = bNoFadeIn ? 1.0f : 0.0f;
    } else if (m_nPhase == PHASE_FADE_OUT) {
        // A fade-in cut short fades out from where it got to.
        fFrom = m_fFade;
        fTo = 0.0f;
    }
    m_pTween = Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(
        new Engine::CTweenFloatAccelDecel(nullptr, fFrom, fTo, fNow, 1.0, 1.0, 1.0));
}

void CSplashScreen::Update(double fTime, double fElapsed) {
    if (m_nDone != 0)
        return;
    // A button held down counts on every update, so that holding one keeps skipping picture after picture.
    if (IsButtonDown(m_pGameApp, 0) || IsButtonDown(m_pGameApp, 1) || IsButtonDown(m_pGameApp, 2))
        m_bClicked = true;
    if (m_pTween) {
        const bool bEnded = m_pTween->m_dStartTime + m_pTween->m_dDuration < m_pTween->m_dCurrentTime;
        // A press cuts the fade-in and the hold but not the fade-out; one made during the fade-out
        // stays pending and is used up when that phase ends.
        if (bEnded || (m_nPhase <= PHASE_HOLD && m_bClicked)) {
            m_pTween = nullptr;
            if (m_bClicked) {
                m_bClicked = false;
                // A cut fade-in jumps over the hold (0 to 2), while a cut hold goes from 1 to 2.
                m_nPhase = m_nPhase == PHASE_FADE_IN ? PHASE_FADE_OUT : m_nPhase + 1;
            } else {
                ++m_nPhase;
            }
            if (m_nPhase >= PHASE_END) {
                m_nPhase = PHASE_FADE_IN;
                if (++m_nPicture >= m_nCount) {
                    m_nDone = 1;
                    SetScreenCursorMode(m_pGameApp, 1);
                    return;
                }
            }
        }
    }
    if (!m_pTween)
        StartPhase(fTime);
    // Cleared after StartPhase, which still needs the last value when a fade-in was cut short.
    m_fFade = 0.0f;
    if (m_pTween) {
        m_pTween->Update(fTime, fElapsed);
        m_fFade = m_pTween->GetValue();
    }
}

// The width plays no part in the scale: a 540-high frame on a 1080-high screen gets 2.0. A height
// of zero or less gives 1 and so avoids the division.
float CSplashScreen::PictureScale(int32_t nFrameWidth, int32_t nFrameHeight, int32_t nScreenHeight) {
    if ((nFrameWidth == Engine::CGameApplication::kDesignWidth &&
         nFrameHeight == Engine::CGameApplication::kDesignHeight) || nFrameHeight <= 0)
        return 1.0f;
    return static_cast<float>(nScreenHeight) / static_cast<float>(nFrameHeight);
}

void CSplashScreen::Render() {
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pGameApp);
    if (pGraphics == nullptr)
        return;
    pGraphics->ClearScreen(0xFF000000u);
    if (m_nDone != 0 || m_nPicture >= static_cast<int32_t>(m_Pictures.size()))
        return;
    const SPicture& picture = m_Pictures[static_cast<size_t>(m_nPicture)];
    Engine::Graphics::CSpriteInstance& instance = *picture.pInstance;
    const int32_t nFrames = Engine::Graphics::SpriteFrameCount(instance);
    // Set before each draw because the queue's entries share an instance.
    instance.m_Item.m_nFrame = std::clamp(picture.nFrame, 0, std::max(0, nFrames - 1));
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    ScreenSize(m_pGameApp, nWidth, nHeight);
    int32_t nFrameWidth = 0;
    int32_t nFrameHeight = 0;
    Engine::Graphics::SpriteFrameSize(-1, instance, nFrameWidth, nFrameHeight);
    const float g = PictureScale(nFrameWidth, nFrameHeight, nHeight);
    Engine::Graphics::CDrawContext context(pGraphics);
    Engine::Graphics::DrawSpriteScaledCentered(
        context, instance, Engine::Geometry::CVector2{static_cast<float>(nWidth) * 0.5f, static_cast<float>(nHeight) * 0.5f},
        Engine::Geometry::CVector2{g, g}, 0xFFFFFFFFu);
    // The picture goes out before the overlay so that the black lies on top; a fade of 0.25 gives
    // black of 0.75.
    context.Flush();
    if (m_pGameApp != nullptr)
        m_pGameApp->DrawBlackOverlay(std::clamp(1.0f - m_fFade, 0.0f, 1.0f));
}
