#pragma once
// A particle emitter placed in the scene: its emission shape, its restart rules and its runtime.

#include "engine/core/TriangleList.h"
#include "sdk/place/PlaceEmitterRuntime.h"
#include "sdk/place/PlaceObject.h"

#include <cstdint>

namespace PlaceSDK {

class CPlaceDocument;

// A particle emitter placed in the scene.
class CPlaceGlimObject : public CPlaceObject {
    QV_CLASS_TYPE_NODE(CPlaceGlimObject, CPlaceObject)
public:
    enum EEmitterFlag : uint8_t {
        EMITTER_PAUSE_OFFSCREEN = 1u << 0,
        // Restart by activity instead of by lifetime.
        EMITTER_ACTIVITY_MODE = 1u << 1,
        EMITTER_CULL_BY_RADIUS = 1u << 2,
        EMITTER_RESERVED_3 = 1u << 3,
        EMITTER_NO_RESTART = 1u << 4,
        EMITTER_OBJECT_SPACE = 1u << 5,
        EMITTER_ALONG_SPLINE = 1u << 6,
        EMITTER_FROM_KEY_POINTS = 1u << 7,
    };
    enum EShapeFlag : uint8_t {
        // Emit from the spline's interior.
        SHAPE_AREA_MASK = 1u << 0,
        SHAPE_RATE_MODE = 1u << 1,
    };

    explicit CPlaceGlimObject(CPlaceDocument& document) : CPlaceObject(document) {}
    // Releases the runtime before the object's own part goes.
    ~CPlaceGlimObject() override;

    void CopyTo(CPlaceObject& target) const override;
    // Triangulates the spline for area emission, or measures it for emission along it.
    void RebuildShape() override;
    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject(Engine::Scene::CObjectArena* pArena) override
    {
        return CreateAnimObjectOfKind(ANIM_GLIM, pArena);
    }

    // The time window: restarts the time (and the last active time) at 0 when the lifetime or the inactivity ran out.
    void UpdateTime(float& fTime, bool bAlive);
    // An emission point relative to the object's world origin; random draws come from the global generator.
    Engine::Geometry::CVector3 GetEmitPoint(int32_t nIndex) const;

    CPlaceEmitterRuntime* GetEmitter() const { return m_pEmitter.Get(); }
    void SetEmitter(const Engine::CRefPtr<CPlaceEmitterRuntime>& pEmitter) { m_pEmitter = pEmitter; }
    const Engine::Geometry::CTriangleList& GetTriangles() const { return m_triangles; }

    float m_fShapeOffset = 0.0f;
    float m_fShapeSpread = 1.0f;
    float m_fMinimumAge = 0.0f;
    float m_fInactiveTime = 0.2f;
    float m_fLifetime = 3.0f;
    float m_fLastActiveTime = 0.0f;
    uint8_t m_nEmitterFlags = EMITTER_ACTIVITY_MODE | EMITTER_RESERVED_3;
    uint8_t m_nShapeFlags = SHAPE_AREA_MASK;
    float m_fSpawnRate = 10.0f;
    int32_t m_nMaxSlots = 100;

private:
    void SerializeLink(CArchive& ar);

    Engine::Geometry::CTriangleList m_triangles;
    Engine::CRefPtr<CPlaceEmitterRuntime> m_pEmitter;
};

}  // namespace PlaceSDK
