// Scene chunks: the input is read as the scene of a small place (sub-scenes, intervals, objects by class name and
// shared tag, controllers with their parameter blocks, key tables and curve lists, and the wrappers of the place's
// objects, its mesh's modifier list and its morph targets), played at times inside, outside and far outside any key
// range and at times that are not numbers, written out again and read back into a second place of the same make-up,
// which must take the rewrite whole. Playing a scene that was read must not fail.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/scene/SceneSerialize.h"
#include "fuzz/harnesses/ScenePlace.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

// Reads the bytes as the place's scene, with the place's document resolving the wrappers' object ids.
bool ReadScene(QVFuzz::CScenePlace& place, const uint8_t* data, size_t size)
{
    PlaceSDK::CAniCurrentPlace::Set(&place.file->GetDocument());
    bool bRead = true;
    try {
        CMemFile file(data, static_cast<int>(size));
        CArchive archive(&file, false);
        Engine::Scene::SerializeScene(archive, *place.file->GetScene());
    } catch (const Engine::CException&) {
        bRead = false;
    }
    PlaceSDK::CAniCurrentPlace::Set(nullptr);
    return bRead;
}

void Play(Engine::Scene::CScene& scene)
{
    static const double kTimes[] = {0.0,
                                    0.5,
                                    3.25,
                                    -7.5,
                                    1e6,
                                    -1e12,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity()};
    for (double dTime : kTimes) {
        scene.SetTime(dTime);
        scene.EvaluateSubScenes(dTime, -1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    QVFuzz::CScenePlace place = QVFuzz::MakeScenePlace();
    if (!ReadScene(place, data, size))
        return 0;
    Play(*place.file->GetScene());
    CMemFile rewritten;
    {
        CArchive archive(&rewritten, true);
        Engine::Scene::SerializeScene(archive, *place.file->GetScene());
    }
    QVFuzz::CScenePlace copy = QVFuzz::MakeScenePlace();
    if (!ReadScene(copy, rewritten.GetData(), static_cast<size_t>(rewritten.GetSize())))
        __builtin_trap();  // what the writer made of a scene must read back
    return 0;
}
