// The sample's first chapter as a player meets it, in the game's own states over the null graphics driver (the
// tests' game application; no window, so the time is the engine's own work and the driver's bookkeeping).
//   RoadLoad: from the play command to the first frame of the chapter's first location (the game part made,
//   LoadChapter, StartChapter, one step and one drawn frame), against reading every file that load opened, each
//   with one fread. The start-up content (locale, settings, banks, desktop) is read before the clock starts, as
//   it is when the menu is up.
//   RoadFrames: the location with its inventory and HUD, stepped, updated and drawn for 600 frames, against the
//   same frame's draw items pushed straight into a draw context and flushed (captured from one drawn frame).
// The sample is written at start by the sample's own writers into a folder of its own.

#include "engine/core/DiskFileOpener.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemFile.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/sound/SampleDecoder.h"
#include "engine/sound/SamplePartList.h"
#include "engine/sound/SoundManager.h"
#include "tools/samplegame/tests/SampleRoadSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fstream>

#include <sys/stat.h>

namespace {

using Engine::CRefPtr;
using Engine::Graphics::CDrawContext;
using Engine::Graphics::CDrawItem;
using Engine::Graphics::CQuadBatch;

constexpr int kRoadFrames = 600;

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

using SampleTests::CRoadSession;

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
        // The driver keeps no record of the calls: what is timed is the game's and the queue's work.
        p->m_app.Graphics().m_bRecording = false;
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

// Not a timing: 400 frames of the running location as the null driver records them (every call's name and
// arguments and the bytes of every vertex drawn), hashed with FNV-1a into the label, so that a change meant to make
// the frame faster can show that it draws the same.
void RoadRecord(benchmark::State& state)
{
    uint64_t nHash = 0xcbf29ce484222325u;
    size_t nCalls = 0;
    const auto mix = [&nHash](const void* pData, size_t nSize) {
        for (size_t i = 0; i < nSize; ++i) {
            nHash ^= static_cast<const uint8_t*>(pData)[i];
            nHash *= 0x100000001b3u;
        }
    };
    for (auto _ : state) {
        nHash = 0xcbf29ce484222325u;
        nCalls = 0;
        CRoadSession session;
        session.Play();
        for (int i = 0; i < 400; ++i) {
            session.Update();
            session.m_app.DrawFrame();
            for (const TestSupport::SGraphicsCall& call : session.m_app.Graphics().Calls()) {
                mix(call.name.data(), call.name.size());
                mix(call.args.data(), call.args.size() * sizeof(double));
                mix(call.vertices.data(), call.vertices.size());
                ++nCalls;
            }
            session.ForgetDriverRecord();
        }
    }
    char label[40];
    std::snprintf(label, sizeof(label), "fnv1a=%016llx", static_cast<unsigned long long>(nHash));
    state.SetLabel(label);
    state.counters["calls"] = static_cast<double>(nCalls);
}
BENCHMARK(RoadRecord)->Iterations(1)->Unit(benchmark::kMillisecond);

// The textures the device holds now, in bytes.
uint64_t RoadTextureBytes(Engine::Graphics::CGraphics& graphics)
{
    uint64_t nBytes = 0;
    Engine::Graphics::CDeviceObjectManager& objects = graphics.GetDeviceObjectManager();
    for (int32_t i = 0; i < objects.GetCount(); ++i)
        if (auto* pTexture = dynamic_cast<Engine::Graphics::CHardwareTexture*>(objects.GetAt(i)))
            nBytes += pTexture->m_nVideoMemory;
    return nBytes;
}

// A sound file decoded whole, in bytes: its frames times the bytes of a frame of its format.
uint64_t RoadDecodedSoundBytes(const std::string& name)
{
    Engine::Sound::CSamplePartList list;
    Engine::Sound::CSampleDecoderBase* pDecoder =
        Engine::Sound::CSampleDecoderBase::OpenSampleFile(list, Engine::CString(name.c_str()));
    if (pDecoder == nullptr || !list.Prepare())
        return 0;
    return static_cast<uint64_t>(pDecoder->GetLength()) *
           static_cast<uint64_t>(Engine::Sound::GetBytesPerFrame(pDecoder->GetFormat()));
}

// The sound files among the files opened.
std::vector<std::string> RoadSoundFiles(const std::vector<std::string>& paths)
{
    std::vector<std::string> sounds;
    for (const std::string& path : paths) {
        const std::string extension = path.size() > 4 ? path.substr(path.size() - 4) : std::string();
        if (extension == ".ogg" || extension == ".wav")
            sounds.push_back(path);
    }
    return sounds;
}

// The process's peak resident memory (VmHWM), in bytes.
uint64_t RoadPeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024u;
    return 0;
}

// The sound system as the game makes it from the sample's settings ("DirectSound"), over SDL's dummy audio driver
// unless the environment names another; gone again with the object.
class CRoadSoundSystem {
public:
    CRoadSoundSystem()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const std::string text = SampleGame::SettingsXml(SampleGame::SSettings());
        CMemFile stream(text.data(), static_cast<int>(text.size()));
        CXMLFile settings;
        settings.Parse(stream);
        m_bMade = CSoundManager::GetInstance().CreateDriver(settings.GetRoot()->FindChild("sound"));
    }
    ~CRoadSoundSystem() { CSoundManager::GetInstance().Shutdown(); }
    CRoadSoundSystem(const CRoadSoundSystem&) = delete;
    CRoadSoundSystem& operator=(const CRoadSoundSystem&) = delete;

    bool m_bMade = false;
};

// Memory of the played road with its sounds: the sound system made as the game makes it, the start-up content read,
// the chapter played into its first location and 600 frames of it, against the sum of the textures the device held
// at most and every sound file the chapter opened, decoded whole.
// The process's peak is reset first (clear_refs), so what ran before in this program does not count; run the
// benchmark on its own (--benchmark_filter=RoadMemory) so that nothing else shares the process's heap.
void RoadMemory(benchmark::State& state)
{
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    uint64_t nPeak = 0, nTextures = 0, nSounds = 0;
    size_t nSoundFiles = 0;
    for (auto _ : state) {
        CRoadSoundSystem sound;
        if (!sound.m_bMade) {
            state.SkipWithError("the sound system could not be made");
            return;
        }
        CRoadSession session;
        // Opening the content resets the file manager: the opener that notes the files comes after it. The manager
        // owns it and the session's end resets the manager again, so its list is read while the session stands.
        auto opener = std::make_unique<CRoadRecordingOpener>();
        const CRoadRecordingOpener& recorder = *opener;
        ::CFileManager::GetInstance().SetOpener(std::move(opener));
        session.m_app.Graphics().m_bRecording = false;
        session.Play();
        nTextures = RoadTextureBytes(session.m_app.Graphics());
        for (int i = 0; i < kRoadFrames; ++i) {
            session.Frame();
            if (i % 60 == 0)
                nTextures = std::max(nTextures, RoadTextureBytes(session.m_app.Graphics()));
        }
        nPeak = RoadPeakResidentBytes();
        // The sounds are sized through the session's file manager, which serves its folder's names.
        const std::string folder = SampleTests::RoadSessionFolder().Path() + "/";
        nSounds = 0;
        const std::vector<std::string> soundFiles = RoadSoundFiles(recorder.m_paths);
        nSoundFiles = soundFiles.size();
        for (const std::string& path : soundFiles) {
            const std::string name = path.rfind(folder, 0) == 0 ? path.substr(folder.size()) : path;
            nSounds += RoadDecodedSoundBytes(name);
        }
        if (nSoundFiles == 0) {
            state.SkipWithError("the road opened no sound file");
            return;
        }
    }
    state.counters["sound_files"] = static_cast<double>(nSoundFiles);
    state.counters["peak_rss_mb"] = static_cast<double>(nPeak) / 1048576.0;
    state.counters["textures_mb"] = static_cast<double>(nTextures) / 1048576.0;
    state.counters["sounds_mb"] = static_cast<double>(nSounds) / 1048576.0;
    state.counters["ratio"] =
        nTextures + nSounds > 0 ? static_cast<double>(nPeak) / static_cast<double>(nTextures + nSounds) : 0.0;
}
BENCHMARK(RoadMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
