#pragma once
// One particle, and the pool every library draws particle records from.

#include <cstdint>

namespace GlimParticles {

class CGlimLayer;
class CGlimEmitter;
class CGlimMeshShape;

// A live emitter a particle carries, with the time (seconds) it started.
struct SGlimSubEmitter {
    float m_fBirthTime;
    CGlimEmitter* m_pEmitter;
};

class CGlimParticle {
public:
    union {
        // The layer state that owns the particle.
        CGlimLayer* m_pLayer;
        // While in the pool: the next free record.
        CGlimParticle* m_pNextFree;
    };
    float m_aPosition[3];
    // Position − emitter position, at birth.
    float m_aOffset[3];
    // The point orbit and attraction refer to.
    float m_aEmitterPosition[3];
    // A unit vector at birth.
    float m_aDirection[3];
    float m_fNoisePhase;
    // Never set by the library; handed to deflectors.
    int32_t m_nReserved;
    // Radians.
    float m_fAngle;
    // Over-life products.
    float m_fSpeed, m_fWidth, m_fHeight, m_fSpin, m_fMeshSpin;
    float m_fZoom;
    float m_fMotionRandom, m_fForceResponse, m_fOrbit, m_fAttraction, m_fOpacity;
    // Factors fixed at birth; the birth time and the lifetime in ticks.
    float m_fOpacityFactor, m_fBirthTime, m_fSpeedFactor, m_fSpinFactor, m_fMeshSpinFactor, m_fMotionRandomFactor;
    float m_fWidthFactor, m_fHeightFactor, m_fWeightFactor, m_fForceResponseFactor, m_fOrbitFactor;
    float m_fAttractionFactor, m_fReservedFactor, m_fLifetime;
    float m_aColor[4];
    float m_aTint[4];
    float m_fTintStrength;
    CGlimMeshShape* m_pMesh;
    float m_aMeshAxis[3];
    float m_fMeshAngle;
    float m_fMeshScale;
    // Set at birth, cleared when the particle first reaches the end of its life.
    bool m_bFirstDeath;
    bool m_bColorPicked;
    int32_t m_nFrame;
    int32_t m_nStartFrame;
    int32_t m_nSubEmitterCount;
    SGlimSubEmitter* m_pSubEmitters;
    // Newer and older neighbours in the layer's list.
    CGlimParticle* m_pPrev;
    CGlimParticle* m_pNext;
};

// One free list of particle records shared by every library, filled 64 records at a time. The blocks are freed
// together once the last library is destroyed and no record is out: an owner may still hold an effect then.
class GlimParticlePool {
public:
    static constexpr int32_t kBlockRecords = 64;

    // A zeroed record.
    static CGlimParticle* Allocate();
    // Destroys the particle's sub-emitters and frees their array, then returns the record.
    static void Free(CGlimParticle* pParticle);
    // Frees every block now when no record is out, else when the last one comes back.
    static void ReleaseAll();

    static int32_t GetBlockCount();
    static int32_t GetFreeCount();
};

}  // namespace GlimParticles
