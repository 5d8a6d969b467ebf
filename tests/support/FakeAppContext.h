#pragma once
// An application around a CGraphics_Null for tests of the renderer and of everything that draws: the application
// object the renderer's window procedure and pump talk to, with the display, orientation and activity flags a test
// sets, the restore flags of a device reset, and a record of every hook the renderer calls.
//
//   TestSupport::CFakeAppContext app;
//   app.SetDisplay({1920, 1080, 32, 60}, {...});      // optional: desktop and modes the renderer fits modes to
//   app.m_nOrientation = 2;                          // before the first Graphics()
//   TestSupport::CGraphics_Null& g = app.Graphics(); // made on first use, scripted message queue, restore host set
//   app.CreateGraphics(mode);                        // optional: Create as the shell runs it
//   ... app.m_hooks holds "OnGraphicsCreate", "Idle 1 0", "DeviceRestored", "AltEnter", ...
//
// The application's destructor closes the log: read a CLogCapture before the fake goes.

#include "engine/app/Application.h"
#include "engine/graphics/DeviceObjectManager.h"
#include "tests/support/NullGraphics.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class CFakeSystemServices;

class CFakeAppContext : public Engine::CApplication, public Engine::Graphics::IDeviceRestoreHost {
public:
    struct SMissingCharacter {
        std::string fontId;
        char16_t character;
        std::u16string text;
    };

    CFakeAppContext();
    ~CFakeAppContext() override;

    // The renderer, made on first use with this application's input record and the orientation set so far.
    CGraphics_Null& Graphics();
    // Runs the renderer's Create with a title as the shell does; the result of Create.
    bool CreateGraphics(const Engine::Graphics::CVideoMode& mode);
    // The desktop and display modes the application read at start-up; handed to the renderer when it exists.
    void SetDisplay(const Engine::CDisplayMode& desktop, const std::vector<Engine::CDisplayMode>& modes);
    // The display orientation in quarter turns, here and in the renderer.
    void SetOrientation(int32_t nTurns);
    // The activity flags the pump reads: active, and the second keep-running flag.
    void SetActive(bool bActive) { m_bActive = bActive; }
    void SetKeepRunning(bool bKeepRunning) { m_bJustSuspended = bKeepRunning; }
    CFakeSystemServices& Services() { return *m_pFakeServices; }
    int Count(const std::string& hook) const;
    // Parses the text as "Settings.xml" (its top-level elements are the settings sections).
    void SetSettings(const std::string& xml);

    // Hooks of the application, recorded.
    bool OnGraphicsCreate() override;
    void OnGraphicsDestroy() override { m_hooks.push_back("OnGraphicsDestroy"); }
    void RunTasks(bool bWait, int32_t nValue) override;
    void OnActivate(bool bActive) override;
    void OnKeyDown(int32_t nScanCode) override { m_hooks.push_back("KeyDown " + std::to_string(nScanCode)); }
    void OnKeyUp(int32_t nScanCode) override { m_hooks.push_back("KeyUp " + std::to_string(nScanCode)); }
    void OnChar(int32_t nCharacter) override { m_hooks.push_back("Char " + std::to_string(nCharacter)); }
    void OnMouseWheel(int32_t nDelta) override { m_hooks.push_back("Wheel " + std::to_string(nDelta)); }
    void OnMouseDown(int32_t nButton) override { m_hooks.push_back("MouseDown " + std::to_string(nButton)); }
    void OnMouseUp(int32_t nButton) override { m_hooks.push_back("MouseUp " + std::to_string(nButton)); }
    void OnMouseMove(int32_t x, int32_t y) override;
    void OnMouseEnter() override { m_hooks.push_back("MouseEnter"); }
    void OnMouseLeave() override { m_hooks.push_back("MouseLeave"); }
    void RequestFullscreenToggle() override;
    void FitVideoMode(Engine::Graphics::CVideoMode& mode) override;
    void AddFontString(const Engine::CString& fontId, char16_t character, const Engine::CWString& text) override;

    // What the renderer's restore step needs of the application.
    void RestoreParticleObjects() override;
    bool IsInLoadingRun() const override { return m_bDeferRestore; }
    void SetRestorePending() override { m_bRestorePending = true; }
    bool HasCurrentState() const override { return m_bHasCurrentState; }
    void OnDeviceRestored() override { m_hooks.push_back("DeviceRestored"); }

    Engine::CString GetConfigFileName() const override { return "Test.cfg"; }
    Engine::CString GetPakFileName() const override { return ""; }
    Engine::CString GetLocaleFileName() const override { return ""; }

    int32_t m_nOrientation = 0;
    // Set while loading: a device reset restores only the renderer's own objects and leaves the rest pending.
    bool m_bDeferRestore = false;
    bool m_bRestorePending = false;
    bool m_bHasCurrentState = true;
    // Whether the application holds a particle system whose objects the restore step re-creates.
    bool m_bHasParticles = false;
    // The answer of OnGraphicsCreate.
    bool m_bGraphicsCreateAnswer = true;
    // The video-mode hook: the application's own fitting when set, else this function when given, else nothing.
    bool m_bFitModes = false;
    std::function<void(Engine::Graphics::CVideoMode&)> m_fitMode;
    // Every hook in call order ("Idle <wait> <value>", "Activate <0|1>", "Move <x> <y>", "VideoMode", ...).
    std::vector<std::string> m_hooks;
    std::vector<SMissingCharacter> m_missing;

private:
    CFakeSystemServices* m_pFakeServices = nullptr;
};

}  // namespace TestSupport
