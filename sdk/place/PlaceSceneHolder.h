#pragma once
// The scene of a place file and the arena its objects live in.

#include "engine/core/Referenced.h"
#include "engine/scene/ObjectArena.h"
#include "engine/scene/Scene.h"

namespace PlaceSDK {

class CPlaceSceneHolder {
public:
    CPlaceSceneHolder() = default;
    // Releases the scene before the arena it lives in goes.
    ~CPlaceSceneHolder();
    CPlaceSceneHolder(const CPlaceSceneHolder&) = delete;
    CPlaceSceneHolder& operator=(const CPlaceSceneHolder&) = delete;

    // A new scene ("Default Scene") in the holder's arena becomes the holder's scene.
    void CreateScene();
    // Empties the arena's object table, detaches every child of the scene and the scene's references, and drops
    // the scene. Nothing without a scene.
    void ReleaseScene();

    Engine::Scene::CScene* GetScene() const { return m_scene.Get(); }
    Engine::Scene::CObjectArena& GetArena() { return m_arena; }

private:
    // Declared first: the scene must go before its memory does.
    Engine::Scene::CObjectArena m_arena;
    Engine::CRefPtr<Engine::Scene::CScene> m_scene;
};

// Destroys the holder when there is one and nulls the pointer.
void DeleteSceneHolder(CPlaceSceneHolder*& pHolder);

}  // namespace PlaceSDK
