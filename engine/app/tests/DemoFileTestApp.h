/*
 * Gives demo tests an application whose time, input and drawing they control and can compare
 * afterwards. The fake clock drives the timer, and sleeping moves that clock on, so no real time
 * passes. Game callbacks and desktop events go as text into the application's log, while driver
 * calls go into a separate list in the graphics object. Comparing two logs therefore compares
 * order, times and input together.
 */
#pragma once
// A small application for demo tests: it runs the real tick on a fake clock with a recording graphics driver and
// desktop (the application itself hosts the demo recorder or player), and logs every update, step, end of steps
// and render call with its times, its last-step flag and the input record it saw.

#include "engine/app/Application.h"
#include "engine/app/DemoPlayer.h"
#include "engine/core/Random.h"

#include "tests/support/FakeClock.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace DemoTestSupport {

// A driver that draws nothing. The calls tests care about are recorded by name; the rest succeed,
// do nothing or return null.
class CRecordingGraphics : public Engine::CGraphicsDriver {
public:
    bool Create(const Engine::CString&, const Engine::Graphics::CVideoMode&) override { return true; }
    void Destroy() override {}
    bool ProcessMessages(bool, int32_t) override
    {
        // The call is recorded before the hook runs, so a hook that counts pumps and the list
        // agree. The hook may change the application's state in the middle of a wait.
        calls.push_back("ProcessMessages");
        if (pOnPump)
            pOnPump();
        return m_bQuit;
    }
    bool BeginFrame() override
    {
        calls.push_back("BeginFrame");
        return beginFrameWorks;
    }
    void EndFrame() override { calls.push_back("EndFrame"); }
    void Present() override { calls.push_back("Present"); }
    void ClearViewport() override { calls.push_back("ClearViewport"); }
    bool ChangeVideoMode(const Engine::Graphics::CVideoMode&) override { return true; }
    void UpdateCursor() override {}
    void SetOrtho2D(int32_t, int32_t, float, float) override {}
    void SetCullMode(int32_t) override {}
    void LogicalToScreen(int32_t x, int32_t y, int32_t& sx, int32_t& sy) const override
    {
        // Screen pixels are twice the logical ones, in line with the 800 x 600 input area and the
        // 1600 x 1200 client area. The pointer at 100, 50 is therefore recorded as
        // "MoveSystemCursor 200 100", which also shows whether the conversion took place.
        sx = x * 2;
        sy = y * 2;
    }
    void GetClientSize(int32_t& width, int32_t& height) const override
    {
        width = 1600;
        height = 1200;
    }
    void MoveSystemCursor(int32_t x, int32_t y) override
    {
        calls.push_back("MoveSystemCursor " + std::to_string(x) + " " + std::to_string(y));
    }
    Engine::CRefPtr<Engine::CReferenced> CreateBitmap() override { return nullptr; }
    void GetBackBufferBitmap(Engine::CReferenced*) override {}
    bool SaveBitmap(Engine::CReferenced*, const Engine::CString&) override { return false; }
    Engine::CRefPtr<Engine::CReferenced> FitBitmap(Engine::CReferenced*, int32_t, int32_t) override { return nullptr; }
    Engine::CRefPtr<Engine::CReferenced> CreateSprFileHolder() override { return nullptr; }
    bool CreateQuadBatch() override { return true; }
    bool CreateLineBatch(int32_t) override { return true; }
    void ReleaseBatches() override {}
    void EnsureSharedMeshBuffers(int32_t, int32_t, int32_t) override {}
    int32_t GetDeviceObjectCount() const override { return 0; }
    void ReportFiles() override {}
    Engine::CRefPtr<Engine::CReferenced> CreateSharedRenderTarget() override { return nullptr; }

    int Count(const std::string& call) const
    {
        int n = 0;
        // The comparison adds 0 or 1. It matches the whole text, so cursor moves are found only
        // together with their coordinates.
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }

    std::vector<std::string> calls;
    // Set to false to make BeginFrame fail.
    bool beginFrameWorks = true;
    // Runs inside each message pump; leave it empty for none.
    std::function<void()> pOnPump;
};

// Takes the frame's input as the controls desktop does: the queued key events are used up.
class CRecordingDesktop : public Engine::IControlsDesktop {
public:
    // Both pointers are borrowed from the application, which must keep the log and the input alive
    // while this desktop is in use.
    CRecordingDesktop(std::vector<std::string>* pLog, Engine::CInput* pInput) : m_pLog(pLog), m_pInput(pInput) {}
    bool Create() override { return true; }
    void Tick(double fTime, double fStep) override
    {
        char text[96];
        std::snprintf(text, sizeof(text), "DesktopTick %.6f %.6f", fTime, fStep);
        m_pLog->push_back(text);
    }
    // Without this, a key event would still be in the queue on the next frame and appear in two
    // input digests.
    void RouteInput(const Engine::Geometry::CMatrix23&) override { m_pInput->GetKeyboard().m_events.clear(); }
    const Engine::Geometry::CMatrix23& GetInputTransform() const override { return m_transform; }
    void ProcessPostedMessages() override {}
    void OnPointerLeft() override { m_pLog->push_back("PointerLeft"); }
    void DestroyContent() override {}
    void SetViewTransform(const Engine::Geometry::CMatrix23& transform) override { m_transform = transform; }
    void SetAllowedChars(const Engine::CString&) override {}

private:
    std::vector<std::string>* m_pLog;
    Engine::CInput* m_pInput;
    Engine::Geometry::CMatrix23 m_transform;
};

class CDemoTestApp : public Engine::CApplication {
public:
    explicit CDemoTestApp(int32_t nMinFps = 30)
    {
        // The fake source goes in before the timer starts, so the first reading already comes from
        // the fake clock.
        GetTimer().SetMillisecondSource(clock.Source());
        GetTimer().Start();
        // A wait inside the tick moves the fake clock by the requested time, so it ends at once
        // and exactly.
        SetSleepFunction([this](uint32_t ms) { clock.Advance(ms); });
        m_nMinFps = nMinFps;
        m_nMaxFps = 0;
        m_bRunning = true;
        m_bActive = true;
        m_bFirstTickDone = true;
        // The plain pointer keeps the recording type within reach of the tests, while m_pGraphics
        // is what the application uses.
        graphics = new CRecordingGraphics();
        m_pGraphics = graphics;
        m_pDesktop = new CRecordingDesktop(&log, m_pInput.get());
        // Message devices: the test feeds keys and the mouse through the message route.
        m_pInput->CreateDevices(Engine::CInput::CREATE_MOUSE | Engine::CInput::CREATE_KEYBOARD |
                                    Engine::CInput::MESSAGE_KEYBOARD | Engine::CInput::MESSAGE_MOUSE,
                                800, 600);
    }
    ~CDemoTestApp() override
    {
        // The player goes first, while the application, its input and this class's clock and log
        // still exist. Left to the base class, it would be destroyed after the members declared
        // here.
        m_pDemoPlayer.reset();
        m_pInput->DestroyDevices();
    }

    Engine::CString GetConfigFileName() const override { return "test.cfg"; }
    Engine::CString GetPakFileName() const override { return "test.pak"; }
    Engine::CString GetLocaleFileName() const override { return "xml/Locale.xml"; }

    // Logged operations; Update draws from the random generator as game code does.
    void Update(double fTime, double fElapsed) override
    {
        // One draw per update makes the generator's state depend on how many updates ran, so a
        // replay with a different number falls out of step.
        Engine::GetGlobalRandom().Next();
        char text[128];
        // The digest is taken during the update, so the line holds the input as the game sees it
        // in that frame.
        std::snprintf(text, sizeof(text), "Update %.6f %.6f %s", fTime, fElapsed, InputDigest().c_str());
        log.push_back(text);
    }
    void StepUpdate(double fTime, double fStep) override
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Step %.6f %.6f last=%d", fTime, fStep, IsLastStep() ? 1 : 0);
        log.push_back(text);
    }
    void EndSteps(double fTime, double fElapsed) override
    {
        char text[96];
        std::snprintf(text, sizeof(text), "EndSteps %.6f %.6f", fTime, fElapsed);
        log.push_back(text);
    }
    void Render() override { log.push_back("Render"); }

    // The parts of the input record the game reads.
    std::string InputDigest()
    {
        // Covers the position, the first button, the keys and the key events. Each button or key
        // value is followed by its value in the previous frame, so a change is visible within a
        // single line.
        Engine::CMouseState& mouse = m_pInput->GetMouse();
        std::string text = "mouse " + std::to_string(mouse.m_x) + "," + std::to_string(mouse.m_y) + " b" +
                           std::to_string(mouse.m_buttons[0]) + std::to_string(mouse.m_prevButtons[0]) + " keys";
        Engine::CKeyboardState& keyboard = m_pInput->GetKeyboard();
        // A key is listed when it is down now or was down before. This keeps the frame of its
        // release in the text, and idle keys stay out.
        for (int i = 0; i < 256; ++i)
            if (keyboard.m_keys[i] || keyboard.m_prevKeys[i])
                text += " " + std::to_string(i) + ":" + std::to_string(keyboard.m_keys[i]) +
                        std::to_string(keyboard.m_prevKeys[i]);
        text += " events";
        for (const Engine::CKeyEvent& event : keyboard.m_events)
            text += " " + std::to_string(event.m_nKind) + "/" + std::to_string(event.m_nScanCode);
        return text;
    }

    // Opens the application's active flag to tests.
    void SetActive(bool bActive) { m_bActive = bActive; }

    TestSupport::CFakeClock clock;
    CRecordingGraphics* graphics = nullptr;
    std::vector<std::string> log;
};

}  // namespace DemoTestSupport
