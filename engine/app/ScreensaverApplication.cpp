/*
 * Runs the game's scenes as a full-screen screensaver and ends when the quit rules accept a key or
 * mouse event. Startup loads the locale, then the content with its sound banks, then the scenes,
 * which receive pointers to the other two; teardown therefore releases the scenes first. Each
 * frame is cleared to black before the scenes draw, and stays black without them. Drawing goes
 * through a service object that is either made for the driver or supplied by the caller, and only
 * the former is deleted here.
 */
#include "engine/app/ScreensaverApplication.h"

#include "engine/app/ApplicationDrivers.h"
#include "engine/app/GameApplication.h"
#include "engine/app/GameConfigFile.h"
#include "engine/app/Input.h"
#include "engine/app/QuestProfile.h"
#include "engine/core/ConfigFile.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Noise.h"
#include "engine/core/ValueHelpers.h"
#include "engine/platform/MessageBox.h"

namespace Engine {

namespace {

// Kept inside a function so that a maker can be registered during another file's static
// initialisation, whatever order the files are initialised in.
ScreensaverScenesMaker& ScenesMaker() {
    static ScreensaverScenesMaker s_maker = nullptr;
    return s_maker;
}

const char* const kLocaleFile = "xml/Locale.xml";

}  // namespace

void SetScreensaverScenesMaker(ScreensaverScenesMaker maker) { ScenesMaker() = maker; }
ScreensaverScenesMaker GetScreensaverScenesMaker() { return ScenesMaker(); }

CScreensaverApplication::CScreensaverApplication() : m_pOwnLocale(std::make_unique<CLocaleManager>()) {
    // The game's factory settings: the screensaver shows the same content on the same screens.
    m_appName = CGameApplication::kProductName;
    m_makerName = CGameApplication::kMakerName;
    m_nWindowWidth = 1024;
    m_nWindowHeight = 768;
    m_nMinWidth = 1024;
    m_nMinHeight = 768;
    m_nMaxWidth = 1680;
    m_nMaxHeight = 1050;
    m_minRatio = ReduceFraction(5, 4);
    // 16100 / 9000 is about 1.789, slightly above the 1.778 of a 16:9 screen.
    m_maxRatio = ReduceFraction(16100, 9000);
    m_nMinFps = 5;
    m_nRequiredVideoMemory = 0;
    // A screensaver that cannot run ends without a box.
    m_bSilentFailure = true;
}

// The order is spelled out because automatic destruction runs against the declaration order and
// would delete the locale manager and the content while the scenes that were given them still
// exist.
CScreensaverApplication::~CScreensaverApplication() {
    ReleaseScenesAndContent();
    m_pOwnLocale.reset();
    m_pShielding.reset();
    // The base deletes the driver later; the services made over it go first.
    ReleaseScreensaverGraphics();
}

ClassTypeNode* CScreensaverApplication::GetStaticType() {
    static ClassTypeNode s_node{CApplication::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CScreensaverApplication::GetTypeNode() const { return GetStaticType(); }

// Only raises a flag on the driver and returns, so the calling handler finishes normally. Without
// a driver it does nothing.
void CScreensaverApplication::Quit() {
    if (m_pGraphics != nullptr)
        m_pGraphics->m_bQuit = true;
}

void CScreensaverApplication::OnKeyDown(int32_t nScanCode) {
    CApplication::OnKeyDown(nScanCode);
    if (m_quitRules.OnKeyDown())
        Quit();
}

// Here the quit rules are asked before the base class, unlike in the other two handlers, so a
// refused button never reaches the base.
void CScreensaverApplication::OnMouseDown(int32_t nButton) {
    if (!m_quitRules.OnMouseDown(nButton))
        return;
    CApplication::OnMouseDown(nButton);
    Quit();
}

void CScreensaverApplication::OnMouseMove(int32_t x, int32_t y) {
    CApplication::OnMouseMove(x, y);
    if (m_quitRules.OnMouseMove(x, y))
        Quit();
}

bool CScreensaverApplication::OnGraphicsCreate() {
    m_pShielding = std::make_unique<CScreensaverWindows>();
    // The callback holds a plain pointer to this application, so the windows must be gone before
    // it is; both OnGraphicsDestroy and the destructor drop them.
    m_pShielding->Create([this] { Quit(); }, m_pInput ? m_pInput->GetWindow() : nullptr);
    // Services already set by the caller take precedence, and the factory is then not asked.
    // Having no factory is no failure: the method still returns true.
    if (m_pSaverGraphics == nullptr && m_pGraphics != nullptr) {
        if (CApplicationDrivers::ScreensaverGraphicsFactory factory =
                CApplicationDrivers::GetScreensaverGraphicsFactory()) {
            m_pOwnedSaverGraphics.reset(factory(m_pGraphics));
            SetScreensaverGraphics(m_pOwnedSaverGraphics.get());
        }
    }
    return true;
}

void CScreensaverApplication::OnGraphicsDestroy() {
    m_pShielding.reset();
    ReleaseScreensaverGraphics();
}

void CScreensaverApplication::SetScreensaverGraphics(IScreensaverGraphics* pGraphics) {
    m_pSaverGraphics = pGraphics;
    // The current set is fetched and changed in two places, so the runner's other sources are
    // kept.
    CLoadingRunner::SSources sources = m_runner.GetSources();
    sources.m_pSprites = pGraphics != nullptr ? pGraphics->GetSpriteWorkSource() : nullptr;
    sources.m_pPlaces = pGraphics != nullptr ? pGraphics->GetPlaceWorkSource() : nullptr;
    m_runner.SetSources(sources);
}

void CScreensaverApplication::ReleaseScreensaverGraphics() {
    if (!m_pOwnedSaverGraphics)
        return;
    // The runner must lose its pointers into the services before they are deleted. If the caller
    // has since put in services of its own, those and their sources stay in place.
    if (m_pSaverGraphics == m_pOwnedSaverGraphics.get())
        SetScreensaverGraphics(nullptr);
    m_pOwnedSaverGraphics.reset();
}

void CScreensaverApplication::OnStartup() { EnterExecutableFolder(); }

bool CScreensaverApplication::CanRun() {
    // The about box is passed as a callback, so it opens only if the command line check calls it.
    return ScreensaverCanRun(GetCommandLine().CStr(), [this] { return ShowAbout(); });
}

void CScreensaverApplication::GetVideoModeRequest(Graphics::CVideoMode& mode) {
    if (m_pConfigFile)
        mode.m_bFullscreen = m_pConfigFile->IsFullscreen();
    mode.m_bFullscreen = true;
    mode.m_nBitsPerPixel = 24;
}

// Ownership passes to the caller as a plain pointer.
CConfigFile* CScreensaverApplication::CreateConfigFile() { return CGameConfigFile::CreateForScreensaver().release(); }

CStdGamePlayerProfile* CScreensaverApplication::CreateProfile() { return new CQuestProfile(nullptr); }

void CScreensaverApplication::DrawLoadingScreen(float /*fProgress*/, bool /*bValue*/) {
    if (m_pSaverGraphics != nullptr)
        m_pSaverGraphics->ClearToBlack();
}

void CScreensaverApplication::Startup() {
    g_bSceneCodeGeneration = true;
    ReportResources();
    m_pOwnLocale->Load(kLocaleFile, GetActiveLocale());
    m_pOwnLocale->SetActiveLocale(GetActiveLocale());
    Geometry::InitNoise();
    // The banks come first, so that a missing bank file stops the screensaver whether or not it has scenes.
    if (GameContentMaker maker = GetGameContentMaker()) {
        // A registered maker has to return an object, since the result is used at once.
        m_pContent.reset(maker(this));
        m_pContent->LoadSoundBanks("ogg/", "xml/sound.xml");
    }
    if (ScreensaverScenesMaker maker = GetScreensaverScenesMaker())
        m_pScenes = maker(this);
    if (m_pScenes) {
        // The scenes need their context before LoadScenes. The content pointer is null when no
        // content maker is registered, and scenes must cope with that.
        m_pScenes->SetContext(m_pContent.get(), m_pConfigFile, m_pOwnLocale.get(), false);
        m_pScenes->LoadScenes();
    }
    m_bCursorHidden = true;
    SetCursorShown(0);
    m_pOwnLocale->Load(kLocaleFile, GetActiveLocale());
    m_pOwnLocale->SetActiveLocale(GetActiveLocale());
    if (m_pBuilder != nullptr)
        m_pBuilder->SetLocaleManager(m_pOwnLocale.get());
    // The screensaver never writes the player's configuration.
    m_bConfigAutoSave = false;
}

// Runs from both Finish and the destructor; the second run finds null pointers and does nothing.
// The scenes go first because they were handed the content's address.
void CScreensaverApplication::ReleaseScenesAndContent() {
    m_pScenes = nullptr;
    if (m_pContent) {
        m_pContent->Release();
        m_pContent.reset();
    }
}

void CScreensaverApplication::Finish() {
    ReleaseScenesAndContent();
    if (m_pSaverGraphics != nullptr)
        m_pSaverGraphics->ClearDrawLists();
    // Comes after the release, as the counterpart of the report made at the beginning of Startup.
    ReportResources();
}

void CScreensaverApplication::Update(double fTime, double fElapsed) {
    if (m_pScenes)
        m_pScenes->Update(fTime, fElapsed);
}

void CScreensaverApplication::StepUpdate(double fTime, double fStep) {
    if (m_pScenes)
        m_pScenes->Step(fTime, fStep);
}

void CScreensaverApplication::Render() {
    // Clearing does not depend on the scenes, so a run without a registered scenes maker still
    // produces black frames.
    if (m_pSaverGraphics != nullptr)
        m_pSaverGraphics->ClearToBlack();
    if (m_pScenes)
        m_pScenes->Draw();
}

bool CScreensaverApplication::ShowAbout() {
    Platform::SMessageBox box;
    box.caption = kAboutCaption;
    box.text = std::string(CGameApplication::kProductName) + " - animated scenes from the game, by " +
               CGameApplication::kMakerName + ".";
    box.icon = Platform::EMessageBoxIcon::Information;
    Platform::ShowMessageBox(box);
    // CanRun's callback passes this answer on to the command line check, so showing the box does
    // not count as a request to run.
    return false;
}

}  // namespace Engine
