#include "sdk/particles/host/GlimPlaceAdapters.h"

namespace Engine {

GlimParticles::IGlimEmitter* CGlimEmitterListAdapter::GetAt(int32_t nIndex)
{
    const CRefPtr<CGlimEmitterInstance> pInstance = m_owner.GetEmitterInstanceAt(nIndex);
    // The owner's list keeps the instance alive while the library draws it.
    return pInstance ? pInstance->GetEmitter() : nullptr;
}

void GlimSpawnCallbackTrampoline(GlimParticles::CGlimSpawnInfo* pInfo, void* pUserData)
{
    if (pInfo && pUserData)
        static_cast<IGlimSpawnHandler*>(pUserData)->OnParticleSpawn(*pInfo);
}

void SetGlimSpawnHandler(GlimParticles::IGlimEmitter& emitter, IGlimSpawnHandler* pHandler)
{
    // The user pointer is the interface's own address, whatever else the handler's class derives from.
    if (pHandler)
        emitter.SetSpawnCallback(&GlimSpawnCallbackTrampoline, static_cast<void*>(pHandler));
    else
        emitter.SetSpawnCallback(nullptr, nullptr);
}

}  // namespace Engine
