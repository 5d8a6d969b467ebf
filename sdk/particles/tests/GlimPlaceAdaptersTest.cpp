// What places hand the particle library: their running effects as one emitter list, and their spawn handler.

#include "sdk/particles/host/GlimPlaceAdapters.h"

#include "sdk/particles/tests/GlimEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace GlimTest;
using Engine::CGlimEmitterInstance;
using Engine::CGlimEmitterListAdapter;
using Engine::CRefPtr;

// Something a place object derives from before the particle interfaces, so that a pointer to the object is not a
// pointer to either interface.
class CPlaceObjectBase {
public:
    virtual ~CPlaceObjectBase() = default;
    virtual int32_t GetKind() { return m_nKind; }
    int32_t m_nKind = 7;
};

// A place owner holding running effects; every spawn it is told of is moved by the shift.
class CFakePlaceOwner : public CPlaceObjectBase,
                        public Engine::IGlimEmitterInstanceList,
                        public Engine::IGlimSpawnHandler {
public:
    int32_t GetEmitterInstanceCount() override { return static_cast<int32_t>(instances.size()); }
    CRefPtr<CGlimEmitterInstance> GetEmitterInstanceAt(int32_t nIndex) override
    {
        asked.push_back(nIndex);
        return instances.at(static_cast<size_t>(nIndex));
    }
    void OnParticleSpawn(GlimParticles::CGlimSpawnInfo& info) override
    {
        ++spawns;
        info.m_fX += shift;
    }

    std::vector<CRefPtr<CGlimEmitterInstance>> instances;
    std::vector<int32_t> asked;
    int32_t spawns = 0;
    float shift = 100.0f;
};

TEST(GlimPlaceAdapters, TheListAdapterHandsTheOwnersEmittersInOrder)
{
    SEffect effect(BurstOf(1, {{"Life", GlimConstant(1000.0f)}}));
    CFakePlaceOwner owner;
    for (float x : {10.0f, -30.0f, 50.0f}) {
        owner.instances.emplace_back(new CGlimEmitterInstance(effect.file->CreateEmitter("Emitter"), 0.0f));
        owner.instances.back()->GetEmitter()->Move(0.0f, 0.05f, x, 0.0f, 0.0f, 1);
    }
    CGlimEmitterListAdapter adapter(owner);
    EXPECT_EQ(adapter.GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(adapter.GetAt(i), owner.instances[static_cast<size_t>(i)]->GetEmitter());
    owner.asked.clear();

    effect.graphics.calls.clear();
    EXPECT_EQ(effect.file->RenderEmitters(&adapter), 3);
    EXPECT_EQ(owner.asked, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(effect.graphics.CallsNamed("DrawQuads"), (std::vector<std::string>{"DrawQuads(0, 3, 0)"}));
}

TEST(GlimPlaceAdapters, TheTrampolineSendsSpawnsToTheOwnersHandlerUntilCleared)
{
    SEffect effect(BurstOf(1, {{"Life", GlimConstant(1000.0f)}}));
    CFakePlaceOwner owner;
    Engine::SetGlimSpawnHandler(*effect.live, &owner);
    effect.live->Move(0.0f, 0.05f, 5.0f, 0.0f, 0.0f, 1);
    ASSERT_EQ(effect.Particles().size(), 1u);
    EXPECT_EQ(owner.spawns, 1);
    EXPECT_NEAR(effect.Particles()[0]->m_aPosition[0], 105.0f, 0.01f);
    EXPECT_EQ(owner.GetKind(), 7) << "the owner's other base is untouched";

    Engine::SetGlimSpawnHandler(*effect.live, nullptr);
    effect.live->ClearParticles();
    effect.live->Move(0.0f, 0.05f, 5.0f, 0.0f, 0.0f, 1);
    ASSERT_EQ(effect.Particles().size(), 1u);
    EXPECT_EQ(owner.spawns, 1);
    EXPECT_NEAR(effect.Particles()[0]->m_aPosition[0], 5.0f, 0.01f);
}

}  // namespace
