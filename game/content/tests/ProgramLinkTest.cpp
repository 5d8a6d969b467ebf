// The game program's link: every library whose classes content names by class name is in it, so the names are
// registered and a place whose scene animates an object loads as it does in the tests of its libraries.

#include "engine/anim/AniPlaceBaseObject.h"
#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/ArenaAllocator.h"
#include "engine/scene/Scene.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "tests/support/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Looks up one class name per library. A library that the linker left out registers nothing, so
// FindType gives null for its name. EXPECT_NE with the name streamed in lets the loop run on, so
// one run reports each missing library by its class.
TEST(ProgramLink, TheRegistryKnowsAClassOfEveryLibraryContentNames) {
    Engine::Reflection::CTypeRegistry& registry = Engine::Reflection::GetTypeRegistry().GetInstance();
    const char* const names[] = {
        "Engine::Scene::CLinearFloatCtrl",      // a scene controller
        "CAniPointObject",                      // an animation wrapper
        "CAniMeshRippleModifier",               // a mesh modifier's wrapper
        "PlaceSDK::CPlaceMeshRippleModifier",   // a mesh modifier
        "Engine::Controls::CButton",            // a control
        "LogicSDK::CLogicBlock",                // a logic block
    };
    for (const char* pName : names)
        EXPECT_NE(registry.FindType(Engine::CString(pName)), nullptr) << pName;
}

// Each kind is created through the document, put on a layer and asked for its wrapper. The check
// compares the wrapper's runtime type name, so a wrapper of some other class fails as well as a
// missing one.
TEST(ProgramLink, EveryPlaceObjectKindMakesItsAnimationWrapper) {
    Engine::CRefPtr<PlaceSDK::CPlaceFile> pFile(new PlaceSDK::CPlaceFile());
    PlaceSDK::CPlaceDocument& document = pFile->GetDocument();
    PlaceSDK::CPlaceLayer* pLayer = pFile->CreateLayer(document);
    pFile->AddLayer(document, pLayer, -1);
    const std::pair<uint32_t, const char*> kinds[] = {
        {PlaceSDK::CPlaceObject::TYPE_POINT, "CAniPointObject"},
        {PlaceSDK::CPlaceObject::TYPE_SPRITE, "CAniSpriteObject"},
        {PlaceSDK::CPlaceObject::TYPE_MESH, "CAniMeshObject"},
    };
    for (const auto& [nType, pWrapper] : kinds) {
        PlaceSDK::CPlaceObject* pObject = PlaceSDK::CPlaceDocument::CreateObjectByType(document, nType);
        pLayer->AddObject(pObject);
        // The wrapper is made in the arena of the file's own scene holder, so pFile has to outlive
        // the use of pMade.
        Engine::CRefPtr<PlaceSDK::CPlaceAnimObject> pMade =
            pObject->EnsureAnimObject(&pFile->GetSceneHolder().GetArena());
        // ASSERT rather than EXPECT, because the next line dereferences pMade.
        ASSERT_NE(pMade, nullptr) << pWrapper;
        EXPECT_STREQ(pMade->GetType()->m_pType->GetFullName().CStr(), pWrapper);
    }
}

// A round trip: build a place with one animated point object, write it to bytes, load those into a
// second file and check that the scene still leads to the object.
TEST(ProgramLink, APlaceWhoseSceneAnimatesAnObjectLoads) {
    // Declared outside the block so that only the bytes outlive the first file. What the loaded
    // file holds must then come from reading, not from objects still in memory.
    std::vector<uint8_t> bytes;
    {
        Engine::CRefPtr<PlaceSDK::CPlaceFile> pFile(new PlaceSDK::CPlaceFile());
        PlaceSDK::CPlaceDocument& document = pFile->GetDocument();
        PlaceSDK::CPlaceLayer* pLayer = pFile->CreateLayer(document);
        pFile->AddLayer(document, pLayer, -1);
        PlaceSDK::CPlaceObject* pLamp =
            PlaceSDK::CPlaceDocument::CreateObjectByType(document, PlaceSDK::CPlaceObject::TYPE_POINT);
        pLamp->SetName("lamp");
        pLayer->AddObject(pLamp);
        Engine::Scene::CObjectArena& arena = pFile->GetSceneHolder().GetArena();
        Engine::Scene::CArenaAllocator allocator(&arena);
        // Placement new into arena memory, so there is no matching delete here. The creation
        // parameters name the same arena.
        auto* pSubScene = new (allocator.Allocate(sizeof(Engine::Scene::CSubScene)))
            Engine::Scene::CSubScene(Engine::Scene::CCreationParams{&arena, nullptr});
        // This reference from the sub-scene to the lamp's wrapper is what makes the scene animate
        // an object, which is the case under test.
        pSubScene->AddObject(pLamp->EnsureAnimObject(&arena).Get());
        pFile->GetScene()->AddSubScene(pSubScene);
        bytes = TestSupport::WritePlaceBytes(document, *pFile->GetScene());
    }

    Engine::CRefPtr<PlaceSDK::CPlaceFile> pLoaded(new PlaceSDK::CPlaceFile());
    CMemFile memory(bytes.data(), static_cast<int>(bytes.size()));
    CArchive ar(&memory, false);
    pLoaded->Load(ar, true, false);
    Engine::Scene::CScene* pScene = pLoaded->GetScene();
    ASSERT_NE(pScene, nullptr);
    // The counts are asserted first, since the code below indexes sub-scene 0 and its object 0.
    ASSERT_EQ(pScene->GetNumSubScenes(), 1);
    Engine::Scene::CSubScene* pSubScene = pScene->GetSubScene(0);
    ASSERT_EQ(pSubScene->GetNumSubAnims(), 1);
    // The cast gives null when the loaded object is of an unrelated class, so the assertion below
    // covers both a missing object and a wrong one.
    auto* pWrapper = Engine::DynamicCast<CAniPlaceBaseObject>(pSubScene->GetObject(0).Get());
    ASSERT_NE(pWrapper, nullptr);
    EXPECT_STREQ(pWrapper->GetType()->m_pType->GetFullName().CStr(), "CAniPointObject");
    // The wrapper must also be joined to its place object again; the name "lamp" shows that it is
    // the one that was written.
    ASSERT_NE(pWrapper->GetPlaceObject(), nullptr);
    EXPECT_STREQ(pWrapper->GetPlaceObject()->GetName().CStr(), "lamp");
}

}  // namespace
