// Opening place files: a place of 1,000, 5,000 or 20,000 objects, each with a position, a size and three custom
// properties (an integer, a float and a string), written at start by the place document writer into a loose data
// folder. The engine opens it by path through a place-file set, as a scene does (file manager, document, scene and
// the post-load steps, with the graphics of a fake application); the reference reads the same bytes with one fread.
// bench/run.sh prints the ratio and the engine's time per object for each size.

#include "engine/core/FileManager.h"
#include "sdk/place/PlaceFileManager.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;

std::string PlacePath(int nObjects) { return "place/p" + std::to_string(nObjects) + ".place"; }

// The data folder with the three places, made once.
const TestSupport::CTempDir& DataFolder()
{
    static const std::unique_ptr<TestSupport::CTempDir> pDir = [] {
        auto pFolder = std::make_unique<TestSupport::CTempDir>();
        for (const int nObjects : {1000, 5000, 20000}) {
            TestSupport::CPlaceBuilder place;
            for (int i = 0; i < nObjects; ++i) {
                const std::string name = "object" + std::to_string(i);
                const std::string tag = "tag" + std::to_string(i % 97);
                place.Object(name.c_str())
                    .At(static_cast<float>(i % 200) * 10.0f, static_cast<float>(i / 200) * 10.0f)
                    .Size(16.0f, 16.0f)
                    .Int("hits", i)
                    .Float("speed", static_cast<float>(i) * 0.25f)
                    .String("tag", tag.c_str());
            }
            const std::vector<uint8_t> bytes = TestSupport::WritePlaceBytes(place.Document(), *place.File()->GetScene());
            pFolder->Write(PlacePath(nObjects), std::string(bytes.begin(), bytes.end()));
        }
        return pFolder;
    }();
    return *pDir;
}

void PlaceFile_Engine(benchmark::State& state)
{
    const int nObjects = static_cast<int>(state.range(0));
    const std::string path = PlacePath(nObjects);
    CFileManager& files = CFileManager::GetInstance();
    files.Reset();
    files.SetLooseFiles(true);
    files.GetFolders().push_back(DataFolder().Path().c_str());
    TestSupport::CFakeAppContext app;
    int32_t nLoaded = 0;
    for (auto _ : state) {
        // A set of its own each time: when it goes, so does its file, and the next open reads it again.
        CRefPtr<PlaceSDK::CPlaceFileHolder> pSet(new PlaceSDK::CPlaceFileHolder(&app.Graphics()));
        CRefPtr<PlaceSDK::CPlaceFile> pFile = pSet->LoadPlaceFile(path.c_str(), false);
        nLoaded = pFile->GetDocument().GetLayer(0)->GetObjectCount();
        benchmark::DoNotOptimize(pFile.Get());
    }
    if (nLoaded != nObjects)
        state.SkipWithError("the place did not load its objects");
    app.Graphics().ReleaseSpriteFiles();
    files.Reset();
    state.SetItemsProcessed(state.iterations() * nObjects);
}
BENCHMARK(PlaceFile_Engine)->ArgName("objects")->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void PlaceFile_Reference(benchmark::State& state)
{
    const int nObjects = static_cast<int>(state.range(0));
    const std::string path = DataFolder().Path() + "/" + PlacePath(nObjects);
    std::vector<char> buffer;
    for (auto _ : state) {
        std::FILE* pFile = std::fopen(path.c_str(), "rb");
        if (!pFile)
            std::abort();
        std::fseek(pFile, 0, SEEK_END);
        buffer.resize(static_cast<size_t>(std::ftell(pFile)));
        std::fseek(pFile, 0, SEEK_SET);
        if (std::fread(buffer.data(), 1, buffer.size(), pFile) != buffer.size())
            std::abort();
        std::fclose(pFile);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * nObjects);
}
BENCHMARK(PlaceFile_Reference)->ArgName("objects")->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
