// Scene chunks: the input is read as a place's scene through the scene holder (sub-scenes, intervals, objects by
// class name and shared tag, controllers and their parameter blocks), the scene read is written out again and read
// back into a second holder, which must take the rewrite whole, and both holders release their scenes.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/scene/SceneSerialize.h"
#include "sdk/place/PlaceSceneHolder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    PlaceSDK::CPlaceSceneHolder holder;
    holder.CreateScene();
    try {
        CMemFile file(data, static_cast<int>(size));
        CArchive archive(&file, false);
        Engine::Scene::SerializeScene(archive, *holder.GetScene());
    } catch (const Engine::CException&) {
        holder.ReleaseScene();
        return 0;
    }
    CMemFile rewritten;
    {
        CArchive archive(&rewritten, true);
        Engine::Scene::SerializeScene(archive, *holder.GetScene());
    }
    PlaceSDK::CPlaceSceneHolder copy;
    copy.CreateScene();
    try {
        CMemFile file(rewritten.GetData(), rewritten.GetSize());
        CArchive archive(&file, false);
        Engine::Scene::SerializeScene(archive, *copy.GetScene());
    } catch (const Engine::CException&) {
        __builtin_trap();  // what the writer made of a scene must read back
    }
    copy.ReleaseScene();
    holder.ReleaseScene();
    return 0;
}
