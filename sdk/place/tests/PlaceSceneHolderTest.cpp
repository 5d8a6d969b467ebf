/*
 * Checks how a place's scene holder creates, fills and releases its scene, and that nothing in its
 * arena outlives the release. Scene objects are constructed in the holder's arena and linked under
 * the scene, and the later tests write such scenes to memory and read them back, cut short or with
 * an object in a wrong place. After a failed read the test calls ReleaseScene and then counts the
 * live objects of the arena, which is how references left between half-read objects show up.
 */
#include "sdk/place/PlaceSceneHolder.h"

#include <gtest/gtest.h>

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/scene/ArenaAllocator.h"
#include "engine/scene/SceneSerialize.h"
#include "engine/scene/ValueControllers.h"

#include <string>
#include <vector>

namespace {

using namespace Engine::Scene;
using Engine::CRefPtr;
using PlaceSDK::CPlaceSceneHolder;

// Constructs a scene object in the arena's memory by placement new. The result is a bare pointer,
// so the caller either wraps it in a CRefPtr or passes it straight to a parent, and it must be
// gone before the arena is.
template <class T>
T* NewIn(CObjectArena& arena)
{
    CArenaAllocator allocator(&arena);
    return new (allocator.Allocate(sizeof(T))) T(CCreationParams{&arena, nullptr});
}

TEST(PlaceSceneHolderTest, CreateSceneUsesTheHoldersArena)
{
    CPlaceSceneHolder holder;
    EXPECT_EQ(holder.GetScene(), nullptr);
    // Releasing before a scene exists is allowed and leaves the live count at 0.
    holder.ReleaseScene();
    EXPECT_EQ(holder.GetArena().GetLiveCount(), 0);
    holder.CreateScene();
    ASSERT_NE(holder.GetScene(), nullptr);
    EXPECT_STREQ(holder.GetScene()->GetSceneName(), "Default Scene");
    EXPECT_EQ(holder.GetScene()->GetArena(), &holder.GetArena());
    EXPECT_GE(holder.GetArena().GetLiveCount(), 1);
}

TEST(PlaceSceneHolderTest, ReleaseSceneEmptiesTheTableAndDetachesTheChildren)
{
    CPlaceSceneHolder holder;
    holder.CreateScene();
    CObjectArena& arena = holder.GetArena();
    CRefPtr<CSubScene> first(NewIn<CSubScene>(arena));
    CRefPtr<CSubScene> second(NewIn<CSubScene>(arena));
    CRefPtr<CSubScene> object(NewIn<CSubScene>(arena));
    first->AddObject(object.Get());
    holder.GetScene()->AddSubScene(first.Get());
    holder.GetScene()->AddSubScene(second.Get());
    // Puts one entry into the arena's object table, so the count of 0 after the release proves
    // that the table was emptied.
    arena.AddObject(1, first.Get());
    // This extra reference keeps the scene alive through the release, so its children can still be
    // looked at afterwards.
    CRefPtr<CScene> scene(holder.GetScene());

    holder.ReleaseScene();
    EXPECT_EQ(holder.GetScene(), nullptr);
    EXPECT_EQ(arena.GetObjectCount(), 0u);
    // The two slots stay in the scene, but each now holds null. The sub-scene lets go of its own
    // dependent too, which breaks the links below the first level.
    ASSERT_EQ(scene->GetNumSubScenes(), 2);
    EXPECT_EQ(scene->GetSubScene(0), nullptr);
    EXPECT_EQ(scene->GetSubScene(1), nullptr);
    EXPECT_EQ(first->GetFirstDependent().Get(), nullptr);
    // Dropped before the arena that holds their memory goes.
    object = nullptr;
    first = nullptr;
    second = nullptr;
    scene = nullptr;
}

// Objects read before a damaged part of a scene file hold each other: a failed read must not leave them alive once
// the holder lets its scene go.
TEST(PlaceSceneHolderTest, ACutSceneFileLeavesNothingAliveAfterRelease)
{
    std::vector<uint8_t> bytes;
    {
        CPlaceSceneHolder source;
        source.CreateScene();
        CObjectArena& arena = source.GetArena();
        CRefPtr<CSubScene> subScene(NewIn<CSubScene>(arena));
        subScene->GetIntervals().push_back({"loop", 1.0, 2.0});
        // Two sub-scenes hold this controller, so the file also covers an object reached from more
        // than one parent.
        CRefPtr<CVector2Controller> shared(NewIn<CVector2Controller>(arena));
        subScene->AddObject(shared.Get());
        subScene->AddObject(NewIn<CRGBAController>(arena));
        CRefPtr<CSubScene> other(NewIn<CSubScene>(arena));
        other->AddObject(shared.Get());
        source.GetScene()->AddSubScene(subScene.Get());
        source.GetScene()->AddSubScene(other.Get());
        CMemFile file;
        {
            // The archive's scope ends before the bytes are taken from the file, so anything it
            // still writes on closing is among them.
            CArchive ar(&file, true);
            SerializeScene(ar, *source.GetScene());
        }
        bytes.assign(file.GetData(), file.GetData() + file.GetSize());
        source.ReleaseScene();
    }
    // Tries every shorter, non-empty length: a file of 100 bytes would be read with 99 bytes down
    // to 1. Each length must throw, and each gets a new holder, so a leftover object is blamed on
    // the right cut.
    for (size_t nCut = 1; nCut < bytes.size(); ++nCut) {
        CPlaceSceneHolder holder;
        holder.CreateScene();
        CMemFile file(bytes.data(), static_cast<int>(bytes.size() - nCut));
        CArchive ar(&file, false);
        EXPECT_THROW(SerializeScene(ar, *holder.GetScene()), Engine::CException) << nCut;
        holder.ReleaseScene();
        ASSERT_EQ(holder.GetArena().GetLiveCount(), 0) << "cut " << nCut << " bytes short";
    }
}

// An object of a class its place does not take is refused after it was read whole, parts and all.
TEST(PlaceSceneHolderTest, AnObjectRefusedByItsPlaceLeavesNothingAliveAfterRelease)
{
    // Writes the holder's scene to bytes and releases that scene, so the source cannot be written
    // a second time.
    const auto write = [](CPlaceSceneHolder& source) {
        CMemFile file;
        {
            CArchive ar(&file, true);
            SerializeScene(ar, *source.GetScene());
        }
        std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetSize());
        source.ReleaseScene();
        return bytes;
    };
    std::vector<std::vector<uint8_t>> files;
    {
        // A sub-scene with its own objects where a curve list wants controllers.
        CPlaceSceneHolder source;
        source.CreateScene();
        CObjectArena& arena = source.GetArena();
        CRefPtr<CSubScene> outer(NewIn<CSubScene>(arena));
        CRefPtr<CEaseCurveList> curves(NewIn<CEaseCurveList>(arena));
        CRefPtr<CSubScene> inner(NewIn<CSubScene>(arena));
        inner->AddObject(NewIn<CRGBAController>(arena));
        // AddChild and the writer both let the wrong class through; it is the read that refuses
        // it.
        curves->AddChild(inner.Get());
        outer->AddObject(curves.Get());
        source.GetScene()->AddSubScene(outer.Get());
        files.push_back(write(source));
    }
    {
        // A controller with its parameter controllers where the scene wants a sub-scene.
        CPlaceSceneHolder source;
        source.CreateScene();
        CRefPtr<CRGBAController> color(NewIn<CRGBAController>(source.GetArena()));
        source.GetScene()->AddChild(color.Get());
        files.push_back(write(source));
    }
    for (const std::vector<uint8_t>& bytes : files) {
        CPlaceSceneHolder holder;
        holder.CreateScene();
        CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
        CArchive ar(&file, false);
        try {
            SerializeScene(ar, *holder.GetScene());
            // Reached only when the read did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << "read";
        } catch (const Engine::CException& e) {
            EXPECT_NE(std::string(e.GetMessage().CStr()).find("can't be used here"), std::string::npos)
                << e.GetMessage().CStr();
        }
        holder.ReleaseScene();
        EXPECT_EQ(holder.GetArena().GetLiveCount(), 0);
    }
}

TEST(PlaceSceneHolderTest, DeleteSceneHolderTwiceIsHarmless)
{
    auto* pHolder = new CPlaceSceneHolder;
    pHolder->CreateScene();
    // The call sets the caller's pointer to null, so the second call receives null and has nothing
    // to delete.
    PlaceSDK::DeleteSceneHolder(pHolder);
    EXPECT_EQ(pHolder, nullptr);
    PlaceSDK::DeleteSceneHolder(pHolder);
    EXPECT_EQ(pHolder, nullptr);
}

}  // namespace
