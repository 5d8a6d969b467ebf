#pragma once
// A waving flag: a flat textured grid whose vertices are lifted out of their plane by a travelling sine wave, pinned
// to zero along the chosen edges, then tilted by two angles and laid back onto the place through a fixed isometric
// projection. Chunk 0x2312.

#include "engine/core/Point.h"
#include "engine/core/Vector.h"
#include "sdk/place/PlaceMeshModifier.h"

#include <cstdint>

namespace PlaceSDK {

class CPlaceMeshHotelFlagModifier : public CPlaceBaseMeshModifier {
    QV_CLASS_TYPE_NODE(CPlaceMeshHotelFlagModifier, CPlaceBaseMeshModifier)
public:
    static constexpr uint32_t kChunkId = 0x2312;
    static constexpr uint32_t kChunkVersion = 258;
    // Bits of the stored fix flags.
    static constexpr uint32_t kFixLeft = 1;
    static constexpr uint32_t kFixRight = 2;
    static constexpr uint32_t kFixTop = 4;
    static constexpr uint32_t kFixBottom = 8;

    explicit CPlaceMeshHotelFlagModifier(CPlaceMeshObject* pMeshObject) : CPlaceBaseMeshModifier(pMeshObject) {}

    // Reading throws "Can't read modifier chunk" for another chunk id; fields newer than the chunk's version keep
    // their values.
    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    // One part over the grid; each vertex displaced by the wave at time t and projected. The step is not used.
    void Apply(double dTime, double dDelta) override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject() override;

    void SetSprite(CPlaceSpriteRef* pSprite) { m_pSprite = pSprite; }
    CPlaceSpriteRef* GetSprite() const { return m_pSprite; }
    void SetFixTop(bool bFix) { m_bFixTop = bFix; }
    bool GetFixTop() const { return m_bFixTop; }
    void SetFixLeft(bool bFix) { m_bFixLeft = bFix; }
    bool GetFixLeft() const { return m_bFixLeft; }
    void SetFixRight(bool bFix) { m_bFixRight = bFix; }
    bool GetFixRight() const { return m_bFixRight; }
    void SetFixBottom(bool bFix) { m_bFixBottom = bFix; }
    bool GetFixBottom() const { return m_bFixBottom; }
    void SetSpeed(float fSpeed) { m_fSpeed = fSpeed; }
    float GetSpeed() const { return m_fSpeed; }
    void SetWaveAmp(float fAmp) { m_fWaveAmp = fAmp; }
    float GetWaveAmp() const { return m_fWaveAmp; }
    void SetXAngle(float fAngle) { m_fXAngle = fAngle; }
    float GetXAngle() const { return m_fXAngle; }
    void SetYAngle(float fAngle) { m_fYAngle = fAngle; }
    float GetYAngle() const { return m_fYAngle; }
    void SetWaveDir(Engine::Geometry::CVector2 dir) { m_waveDir = dir; }
    Engine::Geometry::CVector2 GetWaveDir() const { return m_waveDir; }
    void SetSegments(Engine::Geometry::CPoint segments) { m_segments = segments; }
    Engine::Geometry::CPoint GetSegments() const { return m_segments; }
    void SetSize(Engine::Geometry::CVector2 size) { m_size = size; }
    Engine::Geometry::CVector2 GetSize() const { return m_size; }
    void SetStart(Engine::Geometry::CVector2 start) { m_start = start; }
    Engine::Geometry::CVector2 GetStart() const { return m_start; }

private:
    Engine::Geometry::CPoint m_segments{10, 10};
    // Radians; the default leans the flag a quarter turn back.
    float m_fXAngle = -1.5707964f;
    float m_fYAngle = 0.0f;
    Engine::Geometry::CVector2 m_size{1.0f, 1.0f};
    Engine::Geometry::CVector2 m_start{0.0f, 0.0f};
    CPlaceSpriteRef* m_pSprite = nullptr;
    bool m_bFixTop = true;
    bool m_bFixLeft = false;
    bool m_bFixRight = false;
    bool m_bFixBottom = false;
    float m_fSpeed = 1.0f;
    Engine::Geometry::CVector2 m_waveDir{0.08f, 0.04f};
    float m_fWaveAmp = 0.03f;
};

}  // namespace PlaceSDK
