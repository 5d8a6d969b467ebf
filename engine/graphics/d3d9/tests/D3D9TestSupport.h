/*
 * Provides the fixture the Direct3D 9 driver tests run on. SetUp() builds a log, an application
 * and a driver but opens no window or device, so a test first arranges Controls() and then calls
 * Create(). Device() and the state readers at the end depend on a successful Create(). The device
 * controls are one shared object that outlives a test, which is why both SetUp() and TearDown()
 * reset them.
 */
#pragma once
// A Direct3D 9 driver over the software device, for one test: the fake application around it, its game clock on a
// millisecond counter the test moves, the log captured, the device's test controls back at their defaults.

#include "engine/core/DirectXDrivers.h"
#include "engine/graphics/d3d9/DeviceObjectsD3D9.h"
#include "engine/graphics/d3d9/GraphicsD3D9.h"
#include "engine/platform/d3d9/D3D9TestControls.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace D3D9Test {

using namespace Engine::Graphics;
using Engine::CRefPtr;

class CDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a value already set in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ResetD3D9TestControls();
        Controls().displayMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
        m_pLog = std::make_unique<TestSupport::CLogCapture>();
        m_pApp = std::make_unique<TestSupport::CFakeAppContext>();
        Engine::CTimer& clock = m_pApp->GetInput()->GetTimer();
        // The clock reads the counter through this pointer, so adding to m_nMilliseconds moves
        // game time without waiting. The source is in place before Start().
        clock.SetMillisecondSource([this] { return m_nMilliseconds; });
        clock.Start();
        m_pDriver = std::make_unique<CGraphics_D3D9>(m_pApp->GetInput());
        m_pDriver->SetRestoreHost(m_pApp.get());
        // The driver gets a pointer to the array, so a test can change the recorded amounts later:
        // index 0 is the total, index 1 the free memory.
        m_pDriver->m_pVideoMemoryReport = m_videoMemory;
    }
    void TearDown() override {
        // The driver goes first because it was given pointers into the application; the log goes
        // last so that it can still take the lines of the teardown.
        if (m_pDriver)
            m_pDriver->Destroy();
        m_pDriver.reset();
        m_pApp.reset();
        m_pLog.reset();
        Engine::CDirectXDrivers::SetVideoMemoryQuery(nullptr);
        ResetD3D9TestControls();
    }

    static SD3D9TestControls& Controls() { return GetD3D9TestControls(); }

    static CVideoMode Mode(int32_t w, int32_t h, bool bFullscreen = false) {
        CVideoMode mode;
        mode.m_nWidth = mode.m_nScreenWidth = w;
        mode.m_nHeight = mode.m_nScreenHeight = h;
        mode.m_nBitsPerPixel = 24;
        mode.m_bFullscreen = bFullscreen;
        mode.m_nViewportRight = w;
        mode.m_nViewportBottom = h;
        return mode;
    }

    bool Create(const CVideoMode& mode) { return m_pDriver->Create("D3D9 Test", mode); }
    bool Create() { return Create(Mode(64, 48)); }

    CGraphics_D3D9& Driver() { return *m_pDriver; }
    // Dereferences the device pointer, which is null before creation and after a failed one.
    IDirect3DDevice9& Device() { return *m_pDriver->GetDevice(); }

    // The log lines without their indentation.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines = m_pLog->Lines();
        // For a line of blanks only the search gives npos, and the erase then empties the line.
        for (std::string& line : lines)
            line.erase(0, line.find_first_not_of(' '));
        return lines;
    }
    // Matches whole lines and counts over the entire test, so a repeated message needs a count
    // taken beforehand and compared.
    int CountLine(const std::string& text) const {
        const std::vector<std::string> lines = Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
    bool HasLine(const std::string& text) const { return CountLine(text) > 0; }
    // The index of the first line equal to the text, -1 without one.
    int IndexOf(const std::string& text) const {
        const std::vector<std::string> lines = Lines();
        const auto it = std::find(lines.begin(), lines.end(), text);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }

public:
    uint32_t RenderState(D3DRENDERSTATETYPE state) {
        uint32_t value = 0;
        Device().GetRenderState(state, &value);
        return value;
    }
    uint32_t SamplerState(uint32_t unit, D3DSAMPLERSTATETYPE state) {
        uint32_t value = 0;
        Device().GetSamplerState(unit, state, &value);
        return value;
    }
    uint32_t StageState(uint32_t unit, D3DTEXTURESTAGESTATETYPE state) {
        uint32_t value = 0;
        Device().GetTextureStageState(unit, state, &value);
        return value;
    }

protected:
    // -1 stands for an unknown amount.
    int32_t m_videoMemory[2] = {-1, -1};
    uint64_t m_nMilliseconds = 1000;
    std::unique_ptr<TestSupport::CLogCapture> m_pLog;
    std::unique_ptr<TestSupport::CFakeAppContext> m_pApp;
    std::unique_ptr<CGraphics_D3D9> m_pDriver;
};

}  // namespace D3D9Test
