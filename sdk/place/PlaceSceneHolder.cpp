/*
 * Constructs a scene inside the holder's own arena and takes it apart again before that arena is
 * destroyed.
 */
#include "sdk/place/PlaceSceneHolder.h"

#include "engine/scene/ArenaAllocator.h"

namespace PlaceSDK {

using Engine::Scene::CScene;

CPlaceSceneHolder::~CPlaceSceneHolder()
{
    ReleaseScene();
}

void CPlaceSceneHolder::CreateScene()
{
    Engine::Scene::CArenaAllocator allocator(&m_arena);
    void* pMemory = allocator.Allocate(sizeof(CScene));
    CScene* pScene = nullptr;
    // The raw block has no owner until the constructor succeeds, so a throw must give it back to
    // the arena before it goes on to the caller.
    try {
        pScene = new (pMemory) CScene(Engine::Scene::CCreationParams{&m_arena, nullptr});
    } catch (...) {
        allocator.Free(pMemory);
        throw;
    }
    m_scene = Engine::CRefPtr<CScene>(pScene);
}

void CPlaceSceneHolder::ReleaseScene()
{
    // Lets the destructor follow an explicit ReleaseScene, which leaves m_scene null.
    if (m_scene.Get() == nullptr)
        return;
    // Kept alive until its children are detached: the table may hold the last other reference.
    Engine::CRefPtr<CScene> scene = m_scene;
    m_arena.ClearObjects();
    for (int i = 0; i < scene->GetNumSubAnims(); ++i) {
        if (Engine::CRefPtr<Engine::Scene::CAnimatable> child = scene->GetSubAnim(i))
            child->DeleteMe();
        scene->SetParamController(nullptr, i);
    }
    scene->DeleteAllReferences();
    m_scene = nullptr;
}

void DeleteSceneHolder(CPlaceSceneHolder*& pHolder)
{
    if (pHolder == nullptr)
        return;
    delete pHolder;
    pHolder = nullptr;
}

}  // namespace PlaceSDK
