#pragma once
// Emitter and layer templates: what a file says an effect is. Live emitters are made from them; the curve roles are
// those of the particle parameters, and a template's fields keep the names the effect editor shows.

#include "engine/core/String.h"
#include "sdk/particles/GlimCurve.h"
#include "sdk/particles/GlimParticles.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CArchive;

namespace GlimParticles {

class CGlimFile;
class CGlimLibrary;
class CGlimShape;
class CGlimMeshShape;
class CGlimEmitterTemplate;

// What reading a template needs besides the archive: the file version and the file whose shapes and mesh shapes
// layers link to.
struct SGlimReadContext {
    CArchive& archive;
    uint32_t nVersion;
    CGlimFile* pFile;
};

// The emitter curves, in the order a live emitter keeps their values.
enum EGlimEmitterCurve {
    kCurveLifeScale,
    kCurveSizeScale,
    kCurveNumberScale,
    kCurveSpinScale,
    kCurveVelocityScale,
    kCurveOpacityScale,
    kCurveMotionRandomScale,
    kCurveDirection,
    kCurveSpread,
    kCurveWeightScale,
    kCurveZoom,
    kCurveShapeAngle,
    kCurveShapeWidth,
    kCurveShapeHeight,
    kCurveTintStrength,
    kCurveForceResponseScale,
    kCurveReservedScale,
    kCurveOrbitScale,
    kCurveAttractionScale,
    kCurveMeshSpinScale,
    kEmitterCurveCount
};

// Emitter shapes.
enum EGlimShapeType { kShapePoint = 0, kShapeLine = 1, kShapeEllipse = 2, kShapeRings = 3, kShapeRectangle = 4 };

struct SGlimMeshChoice {
    uint32_t m_nMeshShapeId = 0;
    CGlimMeshShape* m_pMeshShape = nullptr;
    uint32_t m_nWeight = 0;
    float m_fScale = 1.0f;
    bool m_bRandomAxis = false;
};

class CGlimLayerTemplate {
public:
    CGlimLayerTemplate();
    ~CGlimLayerTemplate();

    void Read(const SGlimReadContext& context, int32_t nDepth);

    Engine::CString Name;
    CGlimEmitterTemplate* m_pEmitter = nullptr;
    bool m_bHasShape = false;
    uint32_t m_nShapeId = 0;
    CGlimShape* m_pShape = nullptr;
    std::vector<SGlimMeshChoice> m_meshChoices;
    // Sum of the choices' weights.
    uint64_t m_nMeshWeightTotal = 0;

    // Drawing.
    bool Additive = true;
    bool UseSourceAlpha = true;
    bool OldOnTop = false;
    bool FlipU = false;
    bool FlipV = false;
    float PivotX = 0.0f;
    float PivotY = 0.0f;
    float FollowEmitter = 0.0f;
    uint32_t OrientationMode = 1;
    float RotationX = 0.0f;
    float RotationY = 0.0f;
    float RotationZ = 0.0f;
    // Emission.
    bool Burst = false;
    uint32_t BurstCount = 1;
    uint32_t AngleMode = 0;
    // Whole degrees.
    int32_t Angle = 0;
    // Life.
    bool Immortal = false;
    bool RandomSpinSign = false;
    bool RandomOrbitSign = false;
    bool SeparateSizeY = false;

    CGlimColorCurve Color;
    CGlimCurve Life, Size, Spin, Velocity, Number, Opacity, MotionRandom;
    CGlimCurve LifeVariation, SizeVariation, NumberVariation, MotionRandomVariation, VelocityVariation;
    CGlimCurve SizeOverLife, MotionRandomOverLife, VelocityOverLife, SpinOverLife;
    CGlimCurve SizeY, SizeYVariation, SizeYOverLife;
    CGlimCurve Weight, WeightOverLife, WeightVariation;
    CGlimCurve ForceResponse, ForceResponseVariation, ForceResponseOverLife;
    CGlimCurve OpacityOverLife, OpacityVariation;
    CGlimCurve Reserved, ReservedVariation, ReservedC;
    CGlimCurve ElevationMin, ElevationMax, Orbit, Attraction, ReservedA, ReservedB;
    CGlimCurve OrbitOverLife, AttractionOverLife, SpinVariation;
    CGlimCurve MeshSpin, MeshSpinVariation, MeshSpinOverLife;

    std::vector<std::unique_ptr<CGlimEmitterTemplate>> m_subEmitters;
};

class CGlimEmitterTemplate : public IGlimEmitter {
public:
    // Sub-emitters nest at most this deep; a file that nests them deeper is refused.
    static constexpr int32_t kMaxSubEmitterDepth = 16;

    CGlimEmitterTemplate(CGlimFile* pFile, CGlimLayerTemplate* pOwnerLayer);
    ~CGlimEmitterTemplate() override;

    // Reads one emitter record; nDepth is 0 for a file's own templates and one more for each sub-emitter level.
    void Read(const SGlimReadContext& context, int32_t nDepth);

    // Bytes the smallest emitter record of the version takes.
    static int GetLeastSize(uint32_t nVersion);

    // Emission points per emission.
    int32_t GetPointCount() const;
    // The curve behind an emitter curve index.
    const CGlimCurve& GetCurve(EGlimEmitterCurve eCurve) const;
    CGlimCurve& GetCurve(EGlimEmitterCurve eCurve);
    // Bit 0 of the emitter flags, of this template alone.
    bool IsOwn3D() const { return (m_nEmitterFlags & 1u) != 0; }
    CGlimFile* GetFile() const { return m_pFile; }
    CGlimLibrary* GetLibrary() const;
    CGlimLayerTemplate* GetOwnerLayer() const { return m_pOwnerLayer; }
    CGlimEmitterTemplate* GetParent() const { return m_pParent; }

    // IGlimEmitter: a template has no particles; what concerns them does nothing.
    void ClearParticles() override {}
    int32_t Render(int32_t, int32_t) override { return 0; }
    int32_t RenderAll() override { return 0; }
    int32_t Move(float, float, float, float, float, int32_t) override { return 0; }
    int32_t Update(float, float) override { return 0; }
    void Simulate(float, float) override {}
    bool Is3D() override;
    const char* GetName() override;
    void SetOrientation(const float*) override {}
    void SetTransform(const float*) override {}
    void SetForce(float x, float y, float z) override;
    void GetForce(float& x, float& y, float& z) override;
    void SetTint(float r, float g, float b, float a) override;
    void GetTint(float& r, float& g, float& b, float& a) override;
    void SetColor(float, float, float, float) override {}
    void GetColor(float&, float&, float&, float&) override {}
    bool HasParticles() override { return false; }
    int32_t GetParticleCount() override { return 0; }
    void AddDeflector(IGlimDeflector*) override {}
    void SetDrawOffset(float, float, float) override {}
    void GetDrawOffset(float&, float&, float&) override {}
    void SetScale(float) override {}
    float GetScale() override { return 1.0f; }
    void SetSpawnCallback(GlimSpawnCallback, void*) override {}
    void SetUserData(int32_t nValue) override { m_nUserData = nValue; }
    int32_t GetUserData() override { return m_nUserData; }
    float GetUserValue() override { return UserValue; }
    bool HasImmortalLayer() override;
    // A template draws nowhere: no offset, and the live emitters' time scale.
    std::array<float, 3> GetDrawOffsetValue() override { return {}; }
    float GetTimeScale() override;

    Engine::CString Name;
    SGlimColor TintColor{0.5f, 0.5f, 0.5f, 1.0f};
    float ForceX = 0.0f;
    float ForceY = 0.0f;
    float m_fForceZ = 0.0f;
    uint32_t ShapeType = kShapePoint;
    uint32_t PointsX = 1;
    uint32_t PointsY = 1;
    bool UniformPoints = false;
    bool TwoSidedFlag1 = false;
    bool TwoSidedFlag2 = true;
    // Bit 0 Is3D; bit 1 reserved.
    uint32_t m_nEmitterFlags = 0;
    // For a sub-emitter: 0 starts at its particle's birth, 1 at its death.
    uint32_t SpawnAt = 0;
    float UserValue = 100.0f;
    int32_t m_nUserData = 0;

    CGlimCurve LifeScale, SizeScale, NumberScale, SpinScale, VelocityScale, OpacityScale, MotionRandomScale;
    CGlimCurve Direction, Spread, WeightScale, Zoom, ShapeAngle, ShapeWidth, ShapeHeight, TintStrength;
    CGlimCurve ForceResponseScale, ReservedScale, OrbitScale, AttractionScale, MeshSpinScale;

    std::vector<std::unique_ptr<CGlimLayerTemplate>> m_layers;

private:
    CGlimFile* m_pFile;
    CGlimLayerTemplate* m_pOwnerLayer;
    CGlimEmitterTemplate* m_pParent;
};

}  // namespace GlimParticles
