/*
 * Lets a test read what a loading run did, and in which order, from one list of strings. The
 * driver, the services and the work items append to the same Log through references, so that Log
 * must outlive them. A source builds a new work item on each collection that has units, passing on
 * its name, its type node and its hook; the runner then drives the item, which writes its own
 * entries. The callback stands apart and keeps progress and step values in its own lists.
 */
#pragma once
// Doubles for the loading runner and the game application tests: a graphics driver that records its calls, work
// items that record Prepare, RunUnit and Finish, managers that hand them out, and system services that record
// SetBusy.

#include "engine/app/ApplicationDrivers.h"
#include "engine/app/LoadingRunner.h"
#include "engine/app/SystemServices.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace LoadingTests {

using Log = std::vector<std::string>;

// Five calls leave an entry: pump, begin, end, present and clear. The other overrides do nothing
// or return a fixed or plain value, so the log holds just the steps of a frame.
class CRecordingDriver : public Engine::CGraphicsDriver {
public:
    explicit CRecordingDriver(Log& log) : m_log(log) {}
    bool Create(const Engine::CString&, const Engine::Graphics::CVideoMode&) override { return true; }
    void Destroy() override {}
    bool ProcessMessages(bool, int32_t) override {
        m_log.push_back("pump");
        return false;
    }
    bool BeginFrame() override {
        m_log.push_back("begin");
        // The old value is tested before it is lowered. With 1 set, the first call sees 1 and
        // fails, the second sees 0 and succeeds, and later calls see negative numbers and succeed
        // too. The default 0 means no failure.
        return m_nBeginFailures-- <= 0;
    }
    void EndFrame() override { m_log.push_back("end"); }
    void Present() override { m_log.push_back("present"); }
    void ClearViewport() override { m_log.push_back("clear"); }
    bool ChangeVideoMode(const Engine::Graphics::CVideoMode&) override { return true; }
    void UpdateCursor() override {}
    void SetOrtho2D(int32_t, int32_t, float, float) override {}
    void SetCullMode(int32_t) override {}
    // Logical and screen coordinates are the same here, so positions pass through unscaled.
    void LogicalToScreen(int32_t x, int32_t y, int32_t& sx, int32_t& sy) const override {
        sx = x;
        sy = y;
    }
    void GetClientSize(int32_t& width, int32_t& height) const override {
        width = m_videoMode.m_nWidth;
        height = m_videoMode.m_nHeight;
    }
    void MoveSystemCursor(int32_t, int32_t) override {}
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

    Log& m_log;
    int m_nBeginFailures = 0;
};

// SetBusy is the one call that leaves an entry; the rest answer with empty or default values.
class CRecordingServices : public Engine::CSystemServices {
public:
    explicit CRecordingServices(Log& log) : m_log(log) {}
    Engine::CDisplayMode GetCurrentDisplayMode() override { return Engine::CDisplayMode(); }
    std::vector<Engine::CDisplayMode> GetDisplayModes() override { return {}; }
    bool IsScreensaverInstalled(const Engine::CString&) override { return false; }
    void InstallScreensaver(const Engine::CString&) override {}
    int ShowMessageBox(const Engine::CString&, const Engine::CString&, const std::vector<Engine::CString>&) override {
        return -1;
    }
    Engine::CString GetSystemLanguage(int) override { return ""; }
    bool SetClipboardText(const Engine::CString&) override { return false; }
    Engine::CString GetClipboardText() override { return ""; }
    bool SetWallpaper(Engine::CReferenced*, const Engine::CString&) override { return false; }
    Engine::CString GetAppDataPath() override { return ""; }
    void OpenDocument(const Engine::CString&) override {}
    Engine::CModeFlags GetModeFlags() override { return Engine::CModeFlags(); }
    Engine::CLaunchItem GetLaunchItem() override { return Engine::CLaunchItem(); }
    void SetBusy(bool bBusy) override { m_log.push_back(bBusy ? "busy" : "idle"); }
    Engine::CString GetPlatformString(const Engine::CString&) override { return ""; }
    Log& m_log;
};

// A work item of a named manager; its units write "<name>.<index>" to the log.
class CRecordingWork : public Engine::CLoadingWork {
public:
    // The log and the type node are kept by reference and pointer, not copied, so both must
    // outlive the item.
    CRecordingWork(Log& log, std::string name, int32_t nUnits, const Engine::ClassTypeNode* pNode)
        : m_log(log), m_name(std::move(name)), m_nUnits(nUnits), m_pNode(pNode) {}
    // The cast removes the const that the constructor's parameter added. The nodes passed in by
    // the tests and by CRecordingSource are not const objects themselves.
    Engine::ClassTypeNode* GetType() const override { return const_cast<Engine::ClassTypeNode*>(m_pNode); }
    void Prepare() override { m_log.push_back(m_name + ".prepare"); }
    void Finish() override { m_log.push_back(m_name + ".finish"); }
    int32_t GetUnitCount() override { return m_nUnits; }
    void RunUnit(int32_t nIndex) override {
        // Logged before the hook runs, so the entry is there even when the hook throws or starts
        // another run.
        m_log.push_back(m_name + "." + std::to_string(nIndex));
        if (m_onUnit)
            m_onUnit(nIndex);
    }
    Log& m_log;
    std::string m_name;
    int32_t m_nUnits;
    const Engine::ClassTypeNode* m_pNode;
    std::function<void(int32_t)> m_onUnit;
};

// Hands out one item per collection with the units set for the mode (none: no item).
class CRecordingSource : public Engine::ILoadingWorkSource {
public:
    // Each source has a type node of its own below CLoadingWork's type. Its items carry the
    // address of that node, so an item's GetType matches the GetWorkType of the source that made
    // it.
    CRecordingSource(Log& log, std::string name)
        : m_log(log), m_name(std::move(name)), m_node{Engine::CLoadingWork::GetStaticType()} {}
    Engine::CRefPtr<Engine::CLoadingWork> CollectWork(int32_t nMode) override {
        // Any mode other than MODE_NOW uses the spread count.
        const int32_t nUnits = nMode == MODE_NOW ? m_nNowUnits : m_nSpreadUnits;
        if (nUnits <= 0)
            return nullptr;
        // The name tells which collection an item came from: for "spr" the first spread item is
        // "spr", later ones are "spr'", and an immediate one is "spr!". Immediate items do not
        // raise m_nCollected, and neither does a collection without units.
        std::string name = m_name;
        if (nMode == MODE_NOW)
            name += "!";
        else if (++m_nCollected > 1)
            name += "'";
        auto* pItem = new CRecordingWork(m_log, name, nUnits, &m_node);
        // The hook is copied when the item is made, so changing the source's hook later does not
        // affect items already handed out. Immediate items get none.
        if (nMode != MODE_NOW)
            pItem->m_onUnit = m_onUnit;
        return Engine::CRefPtr<Engine::CLoadingWork>(pItem);
    }
    const Engine::ClassTypeNode* GetWorkType() const override { return &m_node; }

    Log& m_log;
    std::string m_name;
    Engine::ClassTypeNode m_node;
    // Collecting does not use the counts up: a source offers a new item on each collection until
    // its count is set back to 0.
    int32_t m_nNowUnits = 0;
    int32_t m_nSpreadUnits = 0;
    // Spread items handed out so far; the second and later are named with a "'".
    int m_nCollected = 0;
    std::function<void(int32_t)> m_onUnit;
};

// Records what a loading frame passes to its callback. Nothing here goes to the Log, so these
// values have an order among themselves but not relative to the log's entries.
class CRecordingCallback : public Engine::ILoadingCallback {
public:
    void DrawProgress(float fProgress, int32_t) override { m_progress.push_back(fProgress); }
    void UpdateStep(double fTime, double fStep) override { m_steps.emplace_back(fTime, fStep); }
    void PollInput() override { ++m_nPolls; }
    std::vector<float> m_progress;
    // The (time, step) of each loading frame's update.
    std::vector<std::pair<double, double>> m_steps;
    int m_nPolls = 0;
};

}  // namespace LoadingTests
