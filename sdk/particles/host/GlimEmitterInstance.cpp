/*
 * Ties a live emitter to a counted instance, which owns the pointer and deletes it when destroyed.
 */
#include "sdk/particles/host/GlimEmitterInstance.h"

namespace Engine {

CGlimEmitterInstance::CGlimEmitterInstance(GlimParticles::IGlimEmitter* pEmitter, float fStartTime)
    : m_fStartTime(fStartTime), m_fLastAliveTime(fStartTime), m_pEmitter(pEmitter)
{
}

CGlimEmitterInstance::~CGlimEmitterInstance()
{
    delete m_pEmitter;
}

}  // namespace Engine
