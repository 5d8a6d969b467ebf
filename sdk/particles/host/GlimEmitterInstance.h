#pragma once
// One running effect of a loaded particle file: the library's live emitter with the times and place its owner
// gives it.

#include "engine/core/Referenced.h"
#include "sdk/particles/GlimParticles.h"

#include <cstdint>

namespace Engine {

// One running effect: a live emitter of a file with the times and place its owner gives it.
class CGlimEmitterInstance : public CReferenced {
public:
    // Takes the emitter; start and last-alive time are the creation time.
    CGlimEmitterInstance(GlimParticles::IGlimEmitter* pEmitter, float fStartTime);
    ~CGlimEmitterInstance() override;
    CGlimEmitterInstance(const CGlimEmitterInstance&) = delete;
    CGlimEmitterInstance& operator=(const CGlimEmitterInstance&) = delete;

    GlimParticles::IGlimEmitter* GetEmitter() const { return m_pEmitter; }

    bool m_bFinished = false;
    float m_fStartTime;
    float m_fLastAliveTime;
    // Whether the last drawing showed any particle.
    uint8_t m_nAlive = 0;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    uint8_t m_nEmitting = 1;

private:
    GlimParticles::IGlimEmitter* m_pEmitter;
};

}  // namespace Engine
