#pragma once
// What places hand the particle library: an owner's running effects as the library's emitter list, for drawing the
// effects of one file together, and a spawn handler the library calls for every new particle of an effect. Places
// implement both interfaces; the particle layer knows nothing of places.

#include "sdk/particles/GlimParticles.h"
#include "sdk/particles/host/GlimEmitterInstance.h"

#include <cstdint>

namespace Engine {

// An owner's list of running effects.
class IGlimEmitterInstanceList {
public:
    virtual ~IGlimEmitterInstanceList() = default;
    virtual int32_t GetEmitterInstanceCount() = 0;
    virtual CRefPtr<CGlimEmitterInstance> GetEmitterInstanceAt(int32_t nIndex) = 0;
};

// Told of every particle an effect spawns; what it leaves in the record is what the particle starts with.
class IGlimSpawnHandler {
public:
    virtual ~IGlimSpawnHandler() = default;
    virtual void OnParticleSpawn(GlimParticles::CGlimSpawnInfo& info) = 0;
};

// The owner's effects as the library's list, for CGlimParticleFile's library file RenderEmitters.
class CGlimEmitterListAdapter : public GlimParticles::IGlimEmitterList {
public:
    explicit CGlimEmitterListAdapter(IGlimEmitterInstanceList& owner) : m_owner(owner) {}

    int32_t GetCount() override { return m_owner.GetEmitterInstanceCount(); }
    // The library emitter of the owner's instance at the index; null when the owner has none there.
    GlimParticles::IGlimEmitter* GetAt(int32_t nIndex) override;

private:
    IGlimEmitterInstanceList& m_owner;
};

// The library's spawn callback whose user pointer is an IGlimSpawnHandler; install it with SetGlimSpawnHandler,
// which makes sure the pointer is one.
void GlimSpawnCallbackTrampoline(GlimParticles::CGlimSpawnInfo* pInfo, void* pUserData);
// Sends the emitter's spawns to the handler; none clears the callback.
void SetGlimSpawnHandler(GlimParticles::IGlimEmitter& emitter, IGlimSpawnHandler* pHandler);

}  // namespace Engine
