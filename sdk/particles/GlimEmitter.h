#pragma once
// Live emitters: one per effect instance, made from a template by IGlimFile::CreateEmitter or carried by a
// particle as a sub-emitter. Each holds one layer state per template layer, and the layer states hold the
// particles.

#include "sdk/particles/GlimCurve.h"
#include "sdk/particles/GlimParticles.h"
#include "sdk/particles/GlimTemplate.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace GlimParticles {

class CGlimEmitter;
class CGlimParticle;
class CGlimShapeFrame;
struct SGlimEmitValues;

class CGlimLayer {
public:
    CGlimLayer(CGlimLayerTemplate* pTemplate, CGlimEmitter* pEmitter);
    CGlimLayer(const CGlimLayer&) = delete;
    CGlimLayer& operator=(const CGlimLayer&) = delete;
    // Returns the particles to the pool.
    ~CGlimLayer();

    // Puts a particle at the head of the list, as the newest.
    void AddNewest(CGlimParticle* pParticle);
    // Takes a particle out of the list and returns it to the pool, destroying its sub-emitters.
    void Remove(CGlimParticle* pParticle);
    // Returns every particle to the pool, zeroes the count and the emission carry and re-arms the burst.
    void ClearParticles();
    // The layer's particles and, when the template has sub-emitters, theirs.
    int32_t GetParticleCount() const;
    // Refreshes the layer's own rotation and the orientation its quads are drawn with (3D emitters).
    void RefreshOrientation();
    // Takes the texture rectangle, size in units and pivot of a frame (none: a 64 x 64 quad of the whole texture).
    void SetDrawingRectangle(const CGlimShapeFrame* pFrame);

    CGlimLayerTemplate* m_pTemplate;
    CGlimEmitter* m_pEmitter;
    bool m_bBurstDone = false;
    // Fraction of a particle owed by the last emission.
    float m_fEmissionCarry = 0.0f;
    // The layer's own 3D rotation, when it has one (3 rows of 3).
    std::array<float, 9> m_rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool m_bHasRotation = false;
    // The orientation quads are drawn with in 3D.
    std::array<float, 9> m_orientation{1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t m_nParticleCount = 0;
    CGlimParticle* m_pNewest = nullptr;
    CGlimParticle* m_pOldest = nullptr;
    // The frame bound for drawing: texture rectangle, size in units and pivot.
    float m_fLeft = 0.0f;
    float m_fTop = 0.0f;
    float m_fRight = 1.0f;
    float m_fBottom = 1.0f;
    float m_fFrameWidth = 64.0f;
    float m_fFrameHeight = 64.0f;
    float m_fPivotX = 0.0f;
    float m_fPivotY = 0.0f;
};

class CGlimEmitter : public IGlimEmitter {
public:
    // pParent is the live emitter whose particle carries this one, none at the top.
    CGlimEmitter(CGlimEmitterTemplate* pTemplate, CGlimEmitter* pParent);
    CGlimEmitter(const CGlimEmitter&) = delete;
    CGlimEmitter& operator=(const CGlimEmitter&) = delete;
    ~CGlimEmitter() override;

    // Evaluates every emitter curve at a time in ticks into the values particles are born with.
    void EvaluateCurves(float fTicks);
    float GetCurveValue(EGlimEmitterCurve eCurve) const { return m_curveValues[eCurve]; }
    // The top of the parent chain.
    CGlimEmitter* GetRoot();
    // Draws particles of one layer; pChains are lists of particles (newest, oldest) drawn as one, as
    // IGlimFile::RenderEmitters does for several emitters. The particles drawn, those of sub-emitters included.
    struct SChain {
        CGlimParticle* m_pNewest;
        CGlimParticle* m_pOldest;
    };
    int32_t RenderLayer(CGlimLayer& layer, const SChain* pChains, size_t nChains, int32_t nMaxParticles,
                        int32_t nRandomSubset);
    CGlimEmitterTemplate* GetTemplate() const { return m_pTemplate; }
    CGlimEmitter* GetParent() const { return m_pParent; }
    CGlimLayer& GetLayer(size_t nIndex) { return *m_layers[nIndex]; }
    size_t GetLayerCount() const { return m_layers.size(); }

    // IGlimEmitter
    void ClearParticles() override;
    int32_t Render(int32_t nMaxParticles, int32_t nRandomSubset) override;
    int32_t RenderAll() override;
    int32_t Move(float fTime, float fDt, float x, float y, float z, int32_t nEmit) override;
    int32_t Update(float fTime, float fDt) override;
    void Simulate(float fTime, float fDt) override;
    bool Is3D() override { return m_pTemplate->Is3D(); }
    const char* GetName() override { return m_pTemplate->Name.CStr(); }
    void SetOrientation(const float* pMatrix) override;
    void SetTransform(const float* pMatrix) override;
    void SetForce(float x, float y, float z) override { m_force = {x, y, z}; }
    void GetForce(float& x, float& y, float& z) override;
    void SetTint(float r, float g, float b, float a) override { m_tint = {r, g, b, a}; }
    void GetTint(float& r, float& g, float& b, float& a) override;
    void SetColor(float r, float g, float b, float a) override { m_color = {r, g, b, a}; }
    void GetColor(float& r, float& g, float& b, float& a) override;
    bool HasParticles() override;
    int32_t GetParticleCount() override;
    void AddDeflector(IGlimDeflector* pDeflector) override { m_deflectors.push_back(pDeflector); }
    void SetDrawOffset(float x, float y, float z) override { m_drawOffset = {x, y, z}; }
    void GetDrawOffset(float& x, float& y, float& z) override;
    void SetScale(float fScale) override { m_fScale = fScale; }
    float GetScale() override { return m_fScale; }
    void SetSpawnCallback(GlimSpawnCallback pCallback, void* pUserData) override;
    void SetUserData(int32_t nValue) override { m_nUserData = nValue; }
    int32_t GetUserData() override { return m_nUserData; }
    float GetUserValue() override { return m_pTemplate->UserValue; }
    bool HasImmortalLayer() override { return m_pTemplate->HasImmortalLayer(); }
    std::array<float, 3> GetDrawOffsetValue() override { return m_drawOffset; }
    float GetTimeScale() override { return kGlimTicksPerSecond; }

    std::array<float, 3> m_position{};
    // (0, 0, 0) counts as +x.
    std::array<float, 3> m_direction{};
    std::array<float, 9> m_directionMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<float, 9> m_orientation{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<float, 12> m_transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    bool m_bIdentityTransform = true;
    SGlimColor m_tint;
    SGlimColor m_color{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 3> m_force{};
    float m_fScale = 1.0f;
    std::array<float, 3> m_drawOffset{};
    bool m_bEmitting = true;
    int32_t m_nUserData = 0;
    GlimSpawnCallback m_pSpawnCallback = nullptr;
    void* m_pSpawnUserData = nullptr;
    // Not owned.
    std::vector<IGlimDeflector*> m_deflectors;

    // Most particles one step of a root emitter makes, its sub-emitters' included. A burst count, the emission
    // points and the sub-emitters multiply, so a damaged file could otherwise ask for billions in one step; real
    // effects make a few thousand at most, and this many particles still fit in tens of megabytes.
    static constexpr int32_t kMaxParticlesPerStep = 65536;

private:
    // Emission of one layer, ending with its life update.
    void EmitLayer(CGlimLayer& layer, float fTime, float fDt, int32_t nEmit);
    // A new particle at emission point nPoint, at the head of the layer's list.
    void CreateParticle(CGlimLayer& layer, int32_t nPoint, float fTime, const SGlimEmitValues& values);
    // Position, motion direction and quad angle of a particle born at emission point nPoint.
    void SpawnParticle(const CGlimLayer& layer, int32_t nPoint, const SGlimEmitValues& values, CGlimSpawnInfo& info);
    // Starts live emitters of the layer's sub-emitter templates that start at nSpawnAt on the particle.
    void StartSubEmitters(const CGlimLayer& layer, CGlimParticle& particle, uint32_t nSpawnAt, float fTime);
    // Ages every particle of the layer, removing those whose life and sub-emitters are over.
    void UpdateLayer(CGlimLayer& layer, float fTime, float fDt);
    // Moves one particle; nIndex is its place in the pass (0 = newest).
    void SimulateParticle(CGlimLayer& layer, CGlimParticle& particle, int32_t nIndex, float fTime, float fDt);

    CGlimEmitterTemplate* m_pTemplate;
    CGlimEmitter* m_pParent;
    // On the root: particles made so far in the current step.
    int32_t m_nMadeThisStep = 0;
    std::array<float, kEmitterCurveCount> m_curveValues{};
    std::vector<std::unique_ptr<CGlimLayer>> m_layers;
};

}  // namespace GlimParticles
