// Opening place files: a place of 1,000, 5,000 or 20,000 objects, each with a position, a size and three custom
// properties (an integer, a float and a string), written at start by the place document writer into a loose data
// folder. The engine opens it by path through a place-file set, as a scene does (file manager, document, scene and
// the post-load steps, with the graphics of a fake application); the reference reads the same bytes with one fread.
// bench/run.sh prints the ratio and the engine's time per object for each size.
//
// Loading and freeing a place of 4,000 point objects over 10 layers, each object but the first the transform child
// of an object of another layer (a binary tree, so chains stay short), against the same place without parent
// links: links are checked for loops and unset when the place goes, and neither may cost more than the objects do.

#include "engine/core/FileManager.h"
#include "sdk/place/PlaceObject.h"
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

constexpr int kLinkedObjects = 4000;
constexpr int kLinkedLayers = 10;

std::string LinkedPath(bool bParents) { return bParents ? "place/parented.place" : "place/unparented.place"; }

// Object i sits on layer i % 10 and, with parents, has object (i - 1) / 2 for its transform parent.
std::vector<uint8_t> LinkedPlaceBytes(bool bParents)
{
    Engine::CRefPtr<PlaceSDK::CPlaceFile> pFile(new PlaceSDK::CPlaceFile());
    PlaceSDK::CPlaceDocument& document = pFile->GetDocument();
    std::vector<PlaceSDK::CPlaceLayer*> layers;
    for (int i = 0; i < kLinkedLayers; ++i) {
        layers.push_back(pFile->CreateLayer(document));
        pFile->AddLayer(document, layers.back(), -1);
    }
    std::vector<PlaceSDK::CPlaceObject*> objects;
    for (int i = 0; i < kLinkedObjects; ++i) {
        PlaceSDK::CPlaceObject* pObject =
            PlaceSDK::CPlaceDocument::CreateObjectByType(document, PlaceSDK::CPlaceObject::TYPE_POINT);
        pObject->SetName(Engine::CString(("object" + std::to_string(i)).c_str()));
        pObject->GetTransform().position = {static_cast<float>(i % 64), static_cast<float>(i / 64), 0.0f};
        layers[i % kLinkedLayers]->AddObject(pObject);
        if (bParents && i > 0)
            PlaceSDK::CPlaceObject::SetTransformParent(objects[(i - 1) / 2], pObject, false);
        objects.push_back(pObject);
    }
    return TestSupport::WritePlaceBytes(document, *pFile->GetScene());
}

// The data folder with the places, made once.
const TestSupport::CTempDir& DataFolder()
{
    static const std::unique_ptr<TestSupport::CTempDir> pDir = [] {
        auto pFolder = std::make_unique<TestSupport::CTempDir>();
        for (const bool bParents : {true, false}) {
            const std::vector<uint8_t> bytes = LinkedPlaceBytes(bParents);
            pFolder->Write(LinkedPath(bParents), std::string(bytes.begin(), bytes.end()));
        }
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

// Opens the place by path through a set of its own each round: when the set goes, so does its file, and the next
// open reads it again. Each round is one load and one teardown.
void OpenAndFree(benchmark::State& state, const std::string& path, int nObjects)
{
    CFileManager& files = CFileManager::GetInstance();
    files.Reset();
    files.SetLooseFiles(true);
    files.GetFolders().push_back(DataFolder().Path().c_str());
    TestSupport::CFakeAppContext app;
    int32_t nLoaded = 0;
    for (auto _ : state) {
        CRefPtr<PlaceSDK::CPlaceFileHolder> pSet(new PlaceSDK::CPlaceFileHolder(&app.Graphics()));
        CRefPtr<PlaceSDK::CPlaceFile> pFile = pSet->LoadPlaceFile(path.c_str(), false);
        nLoaded = pFile->GetDocument().CountObjects();
        benchmark::DoNotOptimize(pFile.Get());
    }
    if (nLoaded != nObjects)
        state.SkipWithError("the place did not load its objects");
    app.Graphics().ReleaseSpriteFiles();
    files.Reset();
    state.SetItemsProcessed(state.iterations() * nObjects);
}

void PlaceFile_Engine(benchmark::State& state)
{
    const int nObjects = static_cast<int>(state.range(0));
    OpenAndFree(state, PlacePath(nObjects), nObjects);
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

void PlaceLinks_Engine(benchmark::State& state) { OpenAndFree(state, LinkedPath(true), kLinkedObjects); }
BENCHMARK(PlaceLinks_Engine)->Unit(benchmark::kMillisecond);

void PlaceLinks_Reference(benchmark::State& state) { OpenAndFree(state, LinkedPath(false), kLinkedObjects); }
BENCHMARK(PlaceLinks_Reference)->Unit(benchmark::kMillisecond);

}  // namespace
