// The sample's first chapter as a player meets it, in the game's own states over the null graphics driver (the
// tests' game application; no window, so the time is the engine's own work and the driver's bookkeeping).
//   RoadLoad: from the play command to the first frame of the chapter's first location (the game part made,
//   LoadChapter, StartChapter, one step and one drawn frame), against reading every file that load opened, each
//   with one fread. The start-up content (locale, settings, banks, desktop) is read before the clock starts, as
//   it is when the menu is up.
//   RoadFrames: the location with its inventory and HUD, stepped, updated and drawn for 600 frames, against the
//   same frame's draw items pushed straight into a draw context and flushed (captured from one drawn frame).
// The sample is written at start by the sample's own writers into a folder of its own.

#include "engine/controls/DesktopManager.h"
#include "engine/core/DiskFileOpener.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/QuadBatch.h"
#include "game/part/PartGame.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/TempDir.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using Engine::CRefPtr;
using Engine::Graphics::CDrawContext;
using Engine::Graphics::CDrawItem;
using Engine::Graphics::CQuadBatch;

constexpr int kRoadFrames = 600;
constexpr double kRoadStep = 0.02;

// The files the chapter's load opened, in order, each once.
class CRoadRecordingOpener : public ::CFileManager::IFileOpener {
public:
    ::CStream* Open(const Engine::CString& path) override
    {
        ::CStream* pStream = m_disk.Open(path);
        if (pStream != nullptr) {
            const std::string name = path.CStr();
            bool bSeen = false;
            for (const std::string& seen : m_paths)
                bSeen = bSeen || seen == name;
            if (!bSeen)
                m_paths.push_back(name);
        }
        return pStream;
    }
    ::CFileManager::CDiskFileOpener m_disk;
    std::vector<std::string> m_paths;
};

// The sample's start-up, chapter, mini-game and music files, written once.
const TestSupport::CTempDir& RoadFolder()
{
    static const TestSupport::CTempDir* pDir = [] {
        auto* p = new TestSupport::CTempDir;
        SampleTests::WriteSampleMiniGameFiles(p->Path());
        SampleGame::WriteMusic(p->Path());
        return p;
    }();
    return *pDir;
}

// One application with the start-up content read, and the chapter's game part once started.
class CRoadSession {
public:
    CRoadSession()
    {
        m_app.OpenContent(RoadFolder().Path());
        // The shell makes the batch's buffers when it makes the device; the tests' application does not.
        if (m_app.Graphics().GetQuadBatch().GetVertexBuffer() == nullptr)
            m_app.Graphics().CreateQuadBatch();
    }
    ~CRoadSession()
    {
        if (m_pPart)
            m_pPart->m_questObjects.clear();
        m_app.m_pCurrentState = nullptr;
    }
    // The play command's work up to the first frame of the first location.
    void Play()
    {
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_app.SetLast(true);
        m_pPart->LoadChapter();
        m_app.m_pCurrentState = CRefPtr<Engine::CGameState>(m_pPart.Get());
        m_pPart->StartChapter(false);
        Frame();
    }
    // One frame as the main loop makes it: the desktop's tick, the step, the update and the drawn frame.
    void Frame()
    {
        m_fNow += kRoadStep;
        if (auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(m_app.GetDesktop()))
            pDesktop->Tick(m_fNow, kRoadStep);
        m_app.StepUpdate(m_fNow, kRoadStep);
        m_app.Update(m_fNow, kRoadStep);
        m_app.DrawFrame();
        ForgetDriverRecord();
    }
    // The null driver keeps every call it received; a long run forgets them after each frame.
    void ForgetDriverRecord()
    {
        m_app.Graphics().ClearCalls();
        if (auto* pBuffer =
                dynamic_cast<TestSupport::CNullVertexBuffer*>(m_app.Graphics().GetQuadBatch().GetVertexBuffer()))
            pBuffer->m_locks.clear();
    }

    SampleTests::CSampleMiniGameApp m_app;
    CRefPtr<CPartGame> m_pPart;
    double m_fNow = 1.0;
};

double RoadSeconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The files one load opens, found by a load through the recording opener.
const std::vector<std::string>& RoadLoadFiles()
{
    static const std::vector<std::string> files = [] {
        CRoadSession session;
        auto opener = std::make_unique<CRoadRecordingOpener>();
        CRoadRecordingOpener* pOpener = opener.get();
        ::CFileManager::GetInstance().SetOpener(std::move(opener));
        session.Play();
        std::vector<std::string> paths = pOpener->m_paths;
        ::CFileManager::GetInstance().SetOpener(std::make_unique<::CFileManager::CDiskFileOpener>());
        return paths;
    }();
    return files;
}

void RoadLoad_Engine(benchmark::State& state)
{
    for (auto _ : state) {
        auto pSession = std::make_unique<CRoadSession>();
        const auto start = std::chrono::steady_clock::now();
        pSession->Play();
        state.SetIterationTime(RoadSeconds(start));
        if (pSession->m_pPart->GetCurrentLocation() == nullptr) {
            state.SkipWithError("the chapter has no current location after its load");
            return;
        }
    }
    state.counters["files"] = static_cast<double>(RoadLoadFiles().size());
}
BENCHMARK(RoadLoad_Engine)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void RoadLoad_Reference(benchmark::State& state)
{
    const std::vector<std::string>& files = RoadLoadFiles();
    std::vector<char> buffer;
    size_t nBytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        nBytes = 0;
        for (const std::string& path : files) {
            FILE* pFile = std::fopen(path.c_str(), "rb");
            if (pFile == nullptr)
                continue;
            struct stat info {};
            fstat(fileno(pFile), &info);
            buffer.resize(static_cast<size_t>(info.st_size) + 1);
            nBytes += std::fread(buffer.data(), 1, static_cast<size_t>(info.st_size), pFile);
            std::fclose(pFile);
        }
        benchmark::DoNotOptimize(buffer.data());
        state.SetIterationTime(RoadSeconds(start));
    }
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["bytes"] = static_cast<double>(nBytes);
}
BENCHMARK(RoadLoad_Reference)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The location running: the chapter loaded and stepped for a second.
CRoadSession& RunningRoad()
{
    static CRoadSession* pSession = [] {
        auto* p = new CRoadSession;
        p->Play();
        for (int i = 0; i < 50; ++i)
            p->Frame();
        return p;
    }();
    return *pSession;
}

void RoadFrames_Engine(benchmark::State& state)
{
    CRoadSession& session = RunningRoad();
    for (auto _ : state)
        for (int i = 0; i < kRoadFrames; ++i)
            session.Frame();
    state.SetItemsProcessed(state.iterations() * kRoadFrames);
}
BENCHMARK(RoadFrames_Engine)->Unit(benchmark::kMillisecond);

// Stands in front of the batch's vertex buffer for one frame and notes the items of every flush that draws.
class CRoadCaptureBuffer : public Engine::Graphics::CVertexBuffer {
public:
    CRoadCaptureBuffer(CQuadBatch& batch, CRefPtr<Engine::Graphics::CVertexBuffer> pInner)
        : CVertexBuffer(batch.m_pOwner, nullptr, pInner->m_nVertexCount, pInner->m_nVertexSize, pInner->m_nFormat,
                        pInner->m_bDynamic),
          m_batch(batch), m_pInner(std::move(pInner))
    {
    }
    int32_t Lock(uint32_t nOffset, uint32_t nSize, bool bDiscard) override
    {
        m_flushes.emplace_back(m_batch.m_items.begin(), m_batch.m_items.begin() + m_batch.m_nItemCount);
        return m_pInner->Lock(nOffset, nSize, bDiscard);
    }
    void Unlock() override { m_pInner->Unlock(); }
    void* GetData() override { return m_pInner->GetData(); }

    CQuadBatch& m_batch;
    CRefPtr<Engine::Graphics::CVertexBuffer> m_pInner;
    std::vector<std::vector<CDrawItem>> m_flushes;
};

void RoadFrames_Reference(benchmark::State& state)
{
    CRoadSession& session = RunningRoad();
    Engine::Graphics::CGraphics& graphics = session.m_app.Graphics();
    CQuadBatch& batch = graphics.GetQuadBatch();
    const CRefPtr<Engine::Graphics::CVertexBuffer> pInner = batch.m_pVertexBuffer;
    CRefPtr<CRoadCaptureBuffer> pCapture(new CRoadCaptureBuffer(batch, pInner));
    batch.m_pVertexBuffer = pCapture.Get();
    session.Frame();
    batch.m_pVertexBuffer = pInner;
    const std::vector<std::vector<CDrawItem>> flushes = pCapture->m_flushes;
    size_t nItems = 0;
    for (const auto& flush : flushes)
        nItems += flush.size();
    if (nItems == 0) {
        state.SkipWithError("the location's frame drew nothing");
        return;
    }
    CDrawContext context(&graphics);
    for (auto _ : state) {
        for (int i = 0; i < kRoadFrames; ++i) {
            graphics.m_bInFrame = graphics.BeginFrame();
            for (const auto& flush : flushes) {
                const int32_t nFirst = batch.m_nItemCount;
                for (const CDrawItem& item : flush)
                    context.PushItem() = item;
                context.CommitItems(true, nFirst);
                batch.Flush();
            }
            graphics.EndFrame();
            graphics.m_bInFrame = false;
            graphics.Present();
            session.ForgetDriverRecord();
        }
    }
    state.counters["items_per_frame"] = static_cast<double>(nItems);
    state.counters["flushes_per_frame"] = static_cast<double>(flushes.size());
    state.SetItemsProcessed(state.iterations() * kRoadFrames);
}
BENCHMARK(RoadFrames_Reference)->Unit(benchmark::kMillisecond);

}  // namespace
