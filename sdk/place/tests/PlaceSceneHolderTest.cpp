#include "sdk/place/PlaceSceneHolder.h"

#include <gtest/gtest.h>

#include "engine/scene/ArenaAllocator.h"

namespace {

using namespace Engine::Scene;
using Engine::CRefPtr;
using PlaceSDK::CPlaceSceneHolder;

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
    arena.AddObject(1, first.Get());
    CRefPtr<CScene> scene(holder.GetScene());

    holder.ReleaseScene();
    EXPECT_EQ(holder.GetScene(), nullptr);
    EXPECT_EQ(arena.GetObjectCount(), 0u);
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

TEST(PlaceSceneHolderTest, DeleteSceneHolderTwiceIsHarmless)
{
    auto* pHolder = new CPlaceSceneHolder;
    pHolder->CreateScene();
    PlaceSDK::DeleteSceneHolder(pHolder);
    EXPECT_EQ(pHolder, nullptr);
    PlaceSDK::DeleteSceneHolder(pHolder);
    EXPECT_EQ(pHolder, nullptr);
}

}  // namespace
