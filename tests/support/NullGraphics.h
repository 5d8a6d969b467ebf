#pragma once
// A graphics driver without window or device for application tests: it records every call, can be told to fail
// its creation or a number of BeginFrame calls, ends the message pump after a set number of pumps, and hands out
// back buffers of one colour.

#include "engine/graphics/Graphics.h"

#include <string>
#include <vector>

namespace TestSupport {

class CNullGraphics : public Engine::Graphics::CGraphics {
public:
    // What the next drivers made by Factory do; tests set it before the application creates its driver.
    struct SScript {
        bool createFails = false;
        // BeginFrame fails this many times before it succeeds.
        int beginFrameFailures = 0;
        // ProcessMessages answers quit from this pump on (counted from 1); 0 never.
        int quitAtPump = 0;
        // The colour of captured back buffers, R8G8B8A8.
        uint32_t backBufferColour = 0xFF336699;
    };

    explicit CNullGraphics(Engine::CInput* pInput);
    ~CNullGraphics() override;

    // The factory to put into the application's driver records.
    static Engine::CGraphicsDriver* Factory(Engine::CInput* pInput);
    static SScript& Script();
    // The driver made last (null once it was deleted).
    static CNullGraphics* Last();
    // Drivers made since the last ResetCounts.
    static int CreatedCount();
    static void ResetCounts();

    bool BeginFrame() override;
    void EndFrame() override { m_calls.push_back("EndFrame"); }
    void Present() override { m_calls.push_back("Present"); }
    void ClearViewport() override { m_calls.push_back("ClearViewport"); }
    bool ProcessMessages(bool bWait, int32_t nValue) override;
    void GetBackBufferBitmap(Engine::CReferenced* pBitmap) override;

    const std::vector<std::string>& Calls() const { return m_calls; }
    int Count(const std::string& call) const;
    int PumpCount() const { return m_nPumps; }

protected:
    bool CreateWindowFor(const Engine::CString& title, const Engine::Graphics::CVideoMode& mode) override;
    bool CreateDevice(const Engine::Graphics::CVideoMode& mode) override;
    void ReleaseDevice() override { m_calls.push_back("ReleaseDevice"); }
    bool ResetDevice(const Engine::Graphics::CVideoMode&) override { return true; }
    Platform::CSdlWindow::EKind GetWindowKind() const override { return Platform::CSdlWindow::EKind::Plain; }

private:
    SScript m_script;
    std::vector<std::string> m_calls;
    int m_nPumps = 0;
};

}  // namespace TestSupport
