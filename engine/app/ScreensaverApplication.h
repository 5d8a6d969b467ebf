#pragma once
// The application the executable runs as a screensaver: the screensaver scenes of the game's content, full screen,
// until a key or mouse input ends it. It shares the game's archive, configuration file and profile classes but
// loads no game settings, common files or screen states, and never writes the configuration file.

#include "engine/app/Application.h"
#include "engine/app/GameContent.h"
#include "engine/app/ScreensaverWindows.h"
#include "engine/core/Referenced.h"

#include <memory>

namespace Engine {

class CScreensaverApplication;

// The scenes the screensaver plays, made by the dialogs library above the shell. They play from the sample banks
// of the content the screensaver loaded before making them.
class IScreensaverScenes : public CReferenced {
public:
    // Hands over the content with its sample banks (null without one), the configuration file, the locale manager
    // and the flag byte.
    virtual void SetContext(IGameContent* pContent, CConfigFile* pConfig, CLocaleManager* pLocale, bool bFlag) = 0;
    virtual void LoadScenes() = 0;
    virtual void Update(double fTime, double fElapsed) = 0;
    virtual void Step(double fTime, double fStep) = 0;
    virtual void Draw() = 0;
};

using ScreensaverScenesMaker = CRefPtr<IScreensaverScenes> (*)(CScreensaverApplication* pApp);
// The maker registered by the dialogs library; null when none is linked (the screensaver then shows black).
void SetScreensaverScenesMaker(ScreensaverScenesMaker maker);
ScreensaverScenesMaker GetScreensaverScenesMaker();

// What the screensaver draws and loads with; the graphics layer implements it over the driver (null: nothing is
// drawn).
class IScreensaverGraphics {
public:
    virtual ~IScreensaverGraphics() = default;
    // Sets the global opacity and the clear colour (opaque black) and clears the screen.
    virtual void ClearToBlack() = 0;
    // Empties the graphics layer's two 2D draw lists.
    virtual void ClearDrawLists() = 0;
    // The sprite-file manager and the place loader tasks as the loading runner collects from them; null when
    // there are none.
    virtual ILoadingWorkSource* GetSpriteWorkSource() = 0;
    virtual ILoadingWorkSource* GetPlaceWorkSource() = 0;
};

class CScreensaverApplication : public CApplication {
public:
    static constexpr const char* kAboutCaption = "Gloam Tides: The Hollowed Ashwaker CE - Screensaver";

    CScreensaverApplication();
    // The scenes object, the content with the sample banks and the locale manager go first, then the base.
    ~CScreensaverApplication() override;

    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetTypeNode() const override;

    // --- Input ends the screensaver ---
    void OnKeyDown(int32_t nScanCode) override;
    // Buttons 2 and above are ignored entirely.
    void OnMouseDown(int32_t nButton) override;
    // Only a move of both coordinates since the last one seen ends it.
    void OnMouseMove(int32_t x, int32_t y) override;

    // --- The screensaver's start ---
    // The shielding windows over the other displays, and the drawing services over the driver, which also give
    // the loading runner its graphics work.
    bool OnGraphicsCreate() override;
    void OnGraphicsDestroy() override;
    // The executable's folder becomes the working folder.
    void OnStartup() override;
    // The command line decides ("/s" runs, "/c" shows the about box, "/p" and "/a" answer false).
    bool CanRun() override;
    // Several screensaver instances may run at once.
    bool CheckSingleInstance() override { return false; }

    // --- The game's files ---
    CString GetConfigFileName() const override { return "GloamTides.cfg"; }
    CString GetPakFileName() const override { return "GloamTides.pak"; }
    CString GetLocaleFileName() const override { return "xml/Locale.xml"; }
    // The configuration's fullscreen byte, then forced on, at 24 bits per pixel.
    void GetVideoModeRequest(Graphics::CVideoMode& mode) override;
    // The game's configuration file without profiles.
    CConfigFile* CreateConfigFile() override;
    // A progress profile without application.
    CStdGamePlayerProfile* CreateProfile() override;

    // --- Running ---
    void DrawLoadingScreen(float fProgress, bool bValue) override;
    void Startup() override;
    void Finish() override;
    void Update(double fTime, double fElapsed) override;
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;
    // The information box; answers false.
    virtual bool ShowAbout();

    // Services of the caller's (not owned) in place of those made for the driver; null for none.
    void SetScreensaverGraphics(IScreensaverGraphics* pGraphics);
    IScreensaverGraphics* GetScreensaverGraphics() const { return m_pSaverGraphics; }
    IScreensaverScenes* GetScenes() const { return m_pScenes.Get(); }
    // The content with the sample banks; null before start-up, after the end and without the game library.
    IGameContent* GetContent() const { return m_pContent.get(); }
    CLocaleManager& GetOwnLocaleManager() { return *m_pOwnLocale; }
    const CScreensaverWindows* GetShieldingWindows() const { return m_pShielding.get(); }

protected:
    // Releases the scenes, then empties the sample banks and drops the content.
    void ReleaseScenesAndContent();
    // Sets the driver's quit flag.
    void Quit();
    // Drops the drawing services made for the driver and the runner's sources they gave.
    void ReleaseScreensaverGraphics();

    std::unique_ptr<CScreensaverWindows> m_pShielding;
    CScreensaverQuitRules m_quitRules;
    CRefPtr<IScreensaverScenes> m_pScenes;
    std::unique_ptr<IGameContent> m_pContent;
    std::unique_ptr<CLocaleManager> m_pOwnLocale;
    IScreensaverGraphics* m_pSaverGraphics = nullptr;
    std::unique_ptr<IScreensaverGraphics> m_pOwnedSaverGraphics;
};

}  // namespace Engine
