/*
 * Plays a screensaver background from fade-in to exit, and registers itself with the engine at
 * program start. Update loads the background, Step then takes its place file and starts the
 * fade-in, and from there Update animates the place while Draw fits it to the screen. A mouse
 * click asks for the exit; Step fades out, drops the background and leaves the screen black. The
 * methods share m_fFade, where 0 is black and 1 is fully visible, and a null place marks a
 * background that is loaded but not yet shown.
 */
#include "game/dialogs/screens/ScreensaverScene.h"

#include "engine/app/GameConfigFile.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "game/content/GameContent.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "game/dialogs/screens/ScreenInput.h"
#include "game/dialogs/screens/ScreenView.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>

namespace {

// The lambda runs during static initialisation for its side effect; the constant exists only to
// give it an initialiser to run in.
const bool s_bScreensaverSceneRegistered = [] {
    Engine::SetScreensaverScenesMaker([](Engine::CScreensaverApplication* pApp) {
        return Engine::CRefPtr<Engine::IScreensaverScenes>(new CScreensaverScene(pApp));
    });
    return true;
}();

}  // namespace

CScreensaverBackground::CScreensaverBackground() = default;

CScreensaverBackground::~CScreensaverBackground() {
    // The place and sprites came out of the sets, so they are released before them, and the
    // particle system goes before the sets too.
    m_pPlace = nullptr;
    m_pCommonSprites = nullptr;
    m_pParticles.reset();
    m_pSprites = nullptr;
    m_pPlaces = nullptr;
}

Engine::CString CScreensaverBackground::PlacePath(int32_t nIndex) {
    // Indexes count from 0 and file names from 1, so index 0 is background1.place.
    return Engine::CString::Format("place/screensaver/background%i.place", nIndex + 1);
}

void CScreensaverBackground::Setup(Engine::CApplication* pApp, Engine::CLocaleManager* pLocale,
                                   CScreensaverScene* pScene, int32_t nIndex, Engine::Sound::CSampleBank* pSoundBank) {
    m_pApp = pApp;
    m_pLocale = pLocale;
    m_pScene = pScene;
    m_nIndex = nIndex;
    m_pSoundBank = pSoundBank;
    m_pPlaces = MakePlaceFiles(pApp);
    m_pSprites = MakeSprFiles(pApp);
    // Without a particle manager of this class the background has no particle system, and drawing
    // goes on with a null one.
    if (auto* pManager = pApp != nullptr ? dynamic_cast<Engine::CGlimFileManager*>(pApp->GetParticles()) : nullptr)
        m_pParticles = std::make_unique<Engine::CGlimParticleSystem>(pManager);
    m_pCommonSprites = GetSprFile(m_pSprites.Get(), "spr/common.spr");
    // The result is dropped on purpose: the load puts the file in the set, while m_pPlace stays
    // null until Step calls AcquirePlace.
    GetPlaceFile(m_pPlaces.Get(), PlacePath(nIndex).CStr());
}

CScreensaverScene::CScreensaverScene(Engine::CApplication* pApp) : m_pApp(pApp) {}

CScreensaverScene::~CScreensaverScene() {
    m_pTweenRoot = nullptr;
    m_pBackground.reset();
}

void CScreensaverScene::SetContext(Engine::IGameContent* pContent, CConfigFile* pConfig,
                                   Engine::CLocaleManager* pLocale, bool /*bFlag*/) {
    auto* pGameContent = dynamic_cast<CGameContent*>(pContent);
    // This is the address of an object inside the content, so the content has to outlive its use
    // by the scene.
    m_pSoundBank = pGameContent != nullptr ? &pGameContent->GetSampleBanks() : nullptr;
    m_pConfig = pConfig;
    m_pLocale = pLocale;
}

void CScreensaverScene::LoadScenes() { m_Settings.Load("xml/game.xml"); }

void CScreensaverScene::Update(double fTime, double fElapsed) {
    // The exit flag matters here: after the fade-out the background is null again, and without the
    // flag it would be loaded anew.
    if (!m_pBackground && !m_bExited) {
        OutsideGameTime(m_pApp, [&] {
            auto* pConfig = dynamic_cast<CGameConfigFile*>(m_pConfig);
            m_nIndex = pConfig != nullptr ? pConfig->m_nBackgroundIndex : 0;
            auto pBackground = std::make_unique<CScreensaverBackground>();
            pBackground->Setup(m_pApp, m_pLocale, this, m_nIndex, m_pSoundBank);
            // The member is set only after Setup has returned, so a load that throws leaves no
            // half-made background behind.
            m_pBackground = std::move(pBackground);
            if (m_pApp != nullptr)
                m_pApp->RunLoadingJob(false, true, -1, 0.0);
        });
    }
    PlaceSDK::CPlaceFile* pPlace = m_pBackground ? m_pBackground->GetPlace() : nullptr;
    if (pPlace == nullptr)
        return;
    if (!m_pTweenRoot)
        m_pTweenRoot = Engine::CRefPtr<CTweenGroup>(new CTweenGroup(nullptr, fTime));
    else
        m_pTweenRoot->Advance(fTime, fElapsed);
    // One elapsed time drives the sub-scene, meshes, sprite frames and emitters, which keeps them
    // in step with each other.
    const double t = m_pTweenRoot->GetElapsed();
    pPlace->SetSubSceneTimeByName("main", t);
    pPlace->UpdateMeshes(false, 0.0f, 0.0f, false, t, fElapsed);
    pPlace->UpdateSpriteFrames(t);
    pPlace->UpdateEmitters(false, 0.0f, 0.0f, true, t, fElapsed);
}

void CScreensaverBackground::AcquirePlace()
{
    // Setup must have run: the set is used unchecked, and the same index rebuilds the path that
    // was loaded there.
    m_pPlace = m_pPlaces->GetPlaceFile(PlacePath(m_nIndex));
    m_pPlace->GetDocument().MarkGraphicsDirty();
}

void CScreensaverScene::Step(double fTime, double fStep) {
    if (WentDown(m_pApp, 0) || WentDown(m_pApp, 1))
        m_bExitRequested = true;
    // The request is remembered, so a click during the fade-in does not cut it short; the fade-out
    // begins on a step after it has ended.
    if (m_bExitRequested && !m_bFading && !m_bExited) {
        m_bFading = true;
        m_nFadeDir = 1;
    }
    bool bFadeOutEnded = false;
    if (m_bFading) {
        const float fStepF = static_cast<float>(fStep);
        if (m_nFadeDir == 0) {
            // The fade grows by the step itself. Steps of 0.25 bring it from 0 to 1 in four, and
            // the fifth ends the fade. A larger step may overshoot 1 for a moment, which this snap
            // corrects and Draw clamps.
            if (m_fFade < 0.999f) {
                m_fFade += fStepF;
            } else {
                m_fFade = 1.0f;
                m_bFading = false;
            }
        } else if (m_fFade > 0.001f) {
            m_fFade -= fStepF;
        } else {
            m_fFade = 0.0f;
            m_bFading = false;
            bFadeOutEnded = true;
        }
    }
    // A running fade ends the step here; the step that finishes a fade-out has cleared m_bFading
    // and so goes on to the clean-up.
    if (m_bFading || m_bExited)
        return;
    if (bFadeOutEnded) {
        // Gone for good: nothing is loaded again, the screen stays black until the application quits.
        m_pTweenRoot = nullptr;
        m_pBackground.reset();
        m_bExited = true;
        return;
    }
    if (!m_pBackground)
        return;
    // First step with a loaded background: its place is taken while the fade stands at 0, so the
    // picture comes up out of black.
    if (!m_pBackground->GetPlace()) {
        if (!m_pTweenRoot)
            m_pTweenRoot = Engine::CRefPtr<CTweenGroup>(new CTweenGroup(nullptr, fTime));
        m_pBackground->AcquirePlace();
        m_fFade = 0.0f;
        m_bFading = true;
        m_nFadeDir = 0;
    } else if (m_pTweenRoot) {
        m_pTweenRoot->Advance(fTime, fStep);
    }
}

Engine::Geometry::CMatrix23 CScreensaverScene::FitWorkspace(int32_t w, int32_t h, int32_t x, int32_t y, int32_t W,
                                                           int32_t H) {
    const Engine::CFraction workspace = Engine::ReduceFraction(w, h);
    const Engine::CFraction screen = Engine::ReduceFraction(W, H);
    float s = 1.0f;
    // Compares w/h with W/H by cross-multiplying, in 64 bits so that the products cannot overflow.
    // A relatively wider screen scales by width: 1024 x 768 on 1920 x 1080 gives 36 < 48, so s is
    // 1.875 and the height becomes 1440. Otherwise the height decides, unless the screen is lower
    // than the workspace, which then keeps scale 1. The screen is covered in each case and the
    // excess is cut off.
    if (static_cast<int64_t>(workspace.numerator) * screen.denominator <
        static_cast<int64_t>(workspace.denominator) * screen.numerator)
        s = static_cast<float>(W) / static_cast<float>(w);
    else if (H >= h)
        s = static_cast<float>(H) / static_cast<float>(h);
    Engine::Geometry::CMatrix23 view;
    view.a = s;
    view.d = s;
    // Moves the workspace's corner to the origin, then centres it by half the difference. In the
    // 1920 x 1080 example with y = 0, ty is (1080 - 1440) / 2 = -180.
    view.tx = s * static_cast<float>(-x) + (static_cast<float>(W) - s * static_cast<float>(w)) / 2.0f;
    view.ty = s * static_cast<float>(-y) + (static_cast<float>(H) - s * static_cast<float>(h)) / 2.0f;
    return view;
}

void CScreensaverScene::Draw() {
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pApp);
    if (pGraphics == nullptr)
        return;
    int32_t W = 0;
    int32_t H = 0;
    ScreenSize(m_pApp, W, H);
    PlaceSDK::CPlaceFile* pPlace = m_pBackground ? m_pBackground->GetPlace() : nullptr;
    Engine::CGlimParticleSystem* pParticles = m_pBackground ? m_pBackground->GetParticles() : nullptr;
    if (pPlace != nullptr) {
        // Both lookups are used unchecked, so a background place must have a layer "bg" with an
        // object "workspace" in it.
        const PlaceSDK::CPlaceObject& workspace = pPlace->GetLayer("bg")->GetObject("workspace")->GetObject();
        const Engine::Geometry::CIntRect size = PlaceSDK::PlaceObjectScaledSize(workspace);
        const Engine::Geometry::CIntRect rect = PlaceSDK::PlaceObjectScreenRect(workspace);
        // A workspace without area cannot be fitted; the view stays as it was.
        if (size.right > 0 && size.bottom > 0)
            m_View = FitWorkspace(size.right, size.bottom, rect.left, rect.top, W, H);
        ApplyViewTransform(m_pApp, m_View, pParticles);
        pPlace->Render(0.0f, 0.0f, 1.0f);
    }
    // Back to screen pixels, so the cover below spans the whole W x H whatever the fit was.
    ApplyViewTransform(m_pApp, Engine::Geometry::CMatrix23::Identity(), pParticles);
    if (m_bFading || m_bExited) {
        // The cover is the reverse of the fade: at 0.25 the alpha is 0.75, which gives 191 in the
        // top byte over black. After the exit the fade stays at 0, so the cover is opaque.
        const float fAlpha = std::clamp(1.0f - m_fFade, 0.0f, 1.0f);
        Engine::Graphics::CDrawContext context(pGraphics);
        Engine::Graphics::DrawSpriteScaled(context, pGraphics->GetPlainInstance(), 0.0f, 0.0f, static_cast<float>(W),
                                           static_cast<float>(H), static_cast<uint32_t>(fAlpha * 255.0f) << 24,
                                           Engine::Graphics::DRAW_BLEND_ALPHA);
        context.Flush();
    }
}
