#pragma once
// The particle library as its host sees it: the library object, loaded files and emitters, and the two functions
// that make and end a library.

#include "sdk/particles/GlimException.h"
#include "sdk/particles/GlimHost.h"

#include <array>
#include <cstdint>

namespace GlimParticles {

// Version 1.1.15: major in bits 16-23, minor in 8-15, build in 0-7.
constexpr uint32_t kGlimSdkVersion = 0x1010F;

// Emitter-time curves and lifetimes count ticks of 1/50 second.
constexpr float kGlimTicksPerSecond = 50.0f;

// What a spawn callback may change about a new particle.
struct CGlimSpawnInfo {
    float m_fX, m_fY, m_fZ;
    float m_fDirectionX, m_fDirectionY, m_fDirectionZ;
    float m_fAngle;
    float m_fEmitterX, m_fEmitterY, m_fEmitterZ;
};
static_assert(sizeof(CGlimSpawnInfo) == 40, "the spawn record is ten floats");

using GlimSpawnCallback = void (*)(CGlimSpawnInfo* pInfo, void* pUserData);

// A live emitter, or an emitter template as a file lists it. Times are seconds since the emitter started, dt is the
// step in seconds. Templates answer the operations that only make sense for particles with nothing, 0 or false.
class IGlimEmitter {
public:
    // Returns every particle to the pool and re-arms bursts.
    virtual void ClearParticles() = 0;
    // Draws up to nMaxParticles (-1 all), a random subset when nRandomSubset is non-zero; the particles drawn.
    virtual int32_t Render(int32_t nMaxParticles, int32_t nRandomSubset) = 0;
    // Draws everything unless the colour's alpha is 0; the particles drawn.
    virtual int32_t RenderAll() = 0;
    // Places the emitter, emits when bEmit is non-zero and ages the particles.
    virtual int32_t Move(float fTime, float fDt, float x, float y, float z, int32_t nEmit) = 0;
    // Move at the position last given, emitting.
    virtual int32_t Update(float fTime, float fDt) = 0;
    // Moves every particle.
    virtual void Simulate(float fTime, float fDt) = 0;
    // Whether the root template draws in 3D.
    virtual bool Is3D() = 0;
    // The template's name.
    virtual const char* GetName() = 0;
    // The 3x3 part of a 3x4 matrix (rows of 4) orients 3D emission; sub-emitters get it too.
    virtual void SetOrientation(const float* pMatrix) = 0;
    // A 3x4 matrix (rows of 4, translation last) every drawn vertex passes through.
    virtual void SetTransform(const float* pMatrix) = 0;
    virtual void SetForce(float x, float y, float z) = 0;
    virtual void GetForce(float& x, float& y, float& z) = 0;
    // The colour new particles move toward.
    virtual void SetTint(float r, float g, float b, float a) = 0;
    virtual void GetTint(float& r, float& g, float& b, float& a) = 0;
    // Multiplies every drawn vertex's colour.
    virtual void SetColor(float r, float g, float b, float a) = 0;
    virtual void GetColor(float& r, float& g, float& b, float& a) = 0;
    virtual bool HasParticles() = 0;
    // Particles of all layers and of the sub-emitters they carry.
    virtual int32_t GetParticleCount() = 0;
    // Adds a deflector the emitter does not own.
    virtual void AddDeflector(IGlimDeflector* pDeflector) = 0;
    // Added to every drawn vertex after the scale.
    virtual void SetDrawOffset(float x, float y, float z) = 0;
    virtual void GetDrawOffset(float& x, float& y, float& z) = 0;
    virtual void SetScale(float fScale) = 0;
    virtual float GetScale() = 0;
    // Called for every new particle.
    virtual void SetSpawnCallback(GlimSpawnCallback pCallback, void* pUserData) = 0;
    // One value kept for the host.
    virtual void SetUserData(int32_t nValue) = 0;
    virtual int32_t GetUserData() = 0;
    // The template's user value.
    virtual float GetUserValue() = 0;
    // Whether any layer's particles never die.
    virtual bool HasImmortalLayer() = 0;
    virtual ~IGlimEmitter() = default;
    // The draw offset by value.
    virtual std::array<float, 3> GetDrawOffsetValue() = 0;
    // Ticks per second of every emitter-time curve and lifetime: 50.
    virtual float GetTimeScale() = 0;
};

// A loaded ".glim" file.
class IGlimFile {
public:
    // Makes the textures of the shapes layers use (all with library flag 4) and of the mesh bitmaps.
    virtual void CreateDeviceObjects() = 0;
    // Releases every shape frame's texture.
    virtual void ReleaseDeviceObjects() = 0;
    // A new live emitter of the named template, owned by the caller; throws when there is none.
    virtual IGlimEmitter* CreateEmitter(const char* pName) = 0;
    virtual int32_t GetEmitterCount() = 0;
    // The first template of the name (case-sensitive), or null.
    virtual IGlimEmitter* FindEmitter(const char* pName) = 0;
    // The template at an index in file order, or null outside them.
    virtual IGlimEmitter* GetEmitter(int32_t nIndex) = 0;
    // Restores every shape frame's texture after a lost device.
    virtual void RestoreDeviceObjects() = 0;
    // Draws live emitters of one template of this file together; the particles drawn.
    virtual int32_t RenderEmitters(IGlimEmitterList* pList) = 0;
    virtual ~IGlimFile() = default;
    // Memory the shape frame textures take.
    virtual void GetMemoryUsage(uint32_t& nSystem, uint32_t& nVideo) = 0;
    // One value kept for the host.
    virtual void SetUserData(int32_t nValue) = 0;
    virtual int32_t GetUserData() = 0;
};

class IGlimParticleLibrary {
public:
    // Reads a file from the stream's position; the stream must end where the file does.
    virtual IGlimFile* LoadFileFromMemory(IGlimStream* pStream) = 0;
    // Reads a file from disk.
    virtual IGlimFile* LoadFile(const char* pPath) = 0;
    // Stores the host's renderer and shape provider and makes the shared particle vertex buffer.
    virtual void InitGraphics(GlimGraphics::IGlimGraphics* pGraphics, IGlimShapeProvider* pProvider) = 0;
    // Frees the particle vertex buffer and its CPU copy.
    virtual void ReleaseGraphics() = 0;
    // Quads per batch: 512.
    virtual int32_t GetBatchSize() = 0;
    virtual ~IGlimParticleLibrary() = default;
};

// A new library for a host built against nSdkVersion; throws unless that is kGlimSdkVersion.
IGlimParticleLibrary* CreateParticleLibrary(uint32_t nSdkVersion, uint32_t nFlags);
// Ends a library; nothing for null.
void DestroyParticleLibrary(IGlimParticleLibrary* pLibrary);

}  // namespace GlimParticles
