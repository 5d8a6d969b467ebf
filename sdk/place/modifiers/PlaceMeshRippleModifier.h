#pragma once
// Rings on water: a regular grid over the mesh object whose vertices (or texture coordinates) are pushed radially
// from a centre by a circular sine wave that fades with distance. The wave does not move by itself; scenes animate
// its phase, amplitude, wavelength and centre. Distances are in widths of the mesh object, so the rings stay round
// whatever its proportions. Chunk 0xE934.

#include "engine/core/Point.h"
#include "engine/core/Vector.h"
#include "sdk/place/PlaceMeshModifier.h"

#include <cstdint>

namespace PlaceSDK {

class CPlaceMeshRippleModifier : public CPlaceBaseMeshModifier {
    QV_CLASS_TYPE_NODE(CPlaceMeshRippleModifier, CPlaceBaseMeshModifier)
public:
    static constexpr uint32_t kChunkId = 0xE934;
    static constexpr uint32_t kChunkVersion = 258;

    explicit CPlaceMeshRippleModifier(CPlaceMeshObject* pMeshObject) : CPlaceBaseMeshModifier(pMeshObject) {}

    // Reading throws "Can't read modifier chunk" for another chunk id. Texture is not stored, so a read ripple keeps
    // its own.
    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    // One part over the unit square, displaced by the wave; time and step are not used.
    void Apply(double dTime, double dDelta) override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject() override;

    void SetSprite(CPlaceSpriteRef* pSprite) { m_pSprite = pSprite; }
    CPlaceSpriteRef* GetSprite() const { return m_pSprite; }
    void SetSegments(Engine::Geometry::CPoint segments) { m_segments = segments; }
    Engine::Geometry::CPoint GetSegments() const { return m_segments; }
    void SetPosition(Engine::Geometry::CVector2 position) { m_position = position; }
    Engine::Geometry::CVector2 GetPosition() const { return m_position; }
    void SetWaveAmp(float fAmp) { m_fWaveAmp = fAmp; }
    float GetWaveAmp() const { return m_fWaveAmp; }
    void SetLength(float fLength) { m_fLength = fLength; }
    float GetLength() const { return m_fLength; }
    void SetPhase(float fPhase) { m_fPhase = fPhase; }
    float GetPhase() const { return m_fPhase; }
    void SetDecay(float fDecay) { m_fDecay = fDecay; }
    float GetDecay() const { return m_fDecay; }
    void SetTexture(bool bTexture) { m_bTexture = bTexture; }
    bool GetTexture() const { return m_bTexture; }

private:
    Engine::Geometry::CPoint m_segments{10, 10};
    // The centre of the rings, in the mesh object's normalised space.
    Engine::Geometry::CVector2 m_position{0.5f, 0.5f};
    CPlaceSpriteRef* m_pSprite = nullptr;
    // Displace texture coordinates instead of positions.
    bool m_bTexture = false;
    // Wavelength in widths of the mesh object.
    float m_fLength = 0.2f;
    // In whole periods.
    float m_fPhase = 0.0f;
    // Fall-off over the squared distance; 0 keeps the amplitude everywhere.
    float m_fDecay = 10.0f;
    float m_fWaveAmp = 0.03f;
};

}  // namespace PlaceSDK
