#pragma once
// A textured ribbon of constant width along a stretch of the owner's mask spline, with an optional small textured
// square, the particle, near the stretch's end. Offset and Length pick the stretch as spline parameters, so animating
// them makes the ribbon travel. The geometry is rebuilt on every update. Chunk 0x29F4.

#include "sdk/place/PlaceMeshModifier.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {

class CPlaceMeshSplineRayModifier : public CPlaceBaseMeshModifier {
    QV_CLASS_TYPE_NODE(CPlaceMeshSplineRayModifier, CPlaceBaseMeshModifier)
public:
    static constexpr uint32_t kChunkId = 0x29F4;
    static constexpr uint32_t kChunkVersion = 258;
    // Two vertices a ring and the particle's four must stay within 16-bit indices.
    static constexpr int32_t kMaxSegments = 32765;

    // Measures the owner's mask spline when it has one.
    explicit CPlaceMeshSplineRayModifier(CPlaceMeshObject* pMeshObject);

    // Reading throws "Can't read modifier chunk" for another chunk id; a chunk before version 258 keeps the particle
    // settings.
    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    // Part 0 is the ribbon of Segments quads, part 1 the particle square. Without a spline of two keys, or with a
    // segment count below 1 or beyond kMaxSegments, both parts draw nothing.
    void Apply(double dTime, double dDelta) override;
    // Frees the built arrays.
    void Reset() override;
    // Measures the owner's mask spline again.
    void Refresh() override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject() override;

    void SetSegments(int32_t nSegments) { m_nSegments = nSegments; }
    int32_t GetSegments() const { return m_nSegments; }
    void SetSprite(CPlaceSpriteRef* pSprite) { m_pSprite = pSprite; }
    CPlaceSpriteRef* GetSprite() const { return m_pSprite; }
    void SetLength(float fLength) { m_fLength = fLength; }
    float GetLength() const { return m_fLength; }
    void SetOffset(float fOffset) { m_fOffset = fOffset; }
    float GetOffset() const { return m_fOffset; }
    void SetWidth(float fWidth) { m_fWidth = fWidth; }
    float GetWidth() const { return m_fWidth; }
    void SetShowParticle(bool bShow) { m_bShowParticle = bShow; }
    bool GetShowParticle() const { return m_bShowParticle; }
    void SetParticleSprite(CPlaceSpriteRef* pSprite) { m_pParticleSprite = pSprite; }
    CPlaceSpriteRef* GetParticleSprite() const { return m_pParticleSprite; }
    void SetParticleOffset(float fOffset) { m_fParticleOffset = fOffset; }
    float GetParticleOffset() const { return m_fParticleOffset; }
    void SetParticleSize(float fSize) { m_fParticleSize = fSize; }
    float GetParticleSize() const { return m_fParticleSize; }
    void SetNormalizeSpline(bool bNormalize) { m_bNormalizeSpline = bNormalize; }
    bool GetNormalizeSpline() const { return m_bNormalizeSpline; }

private:
    CPlaceSpriteRef* m_pSprite = nullptr;
    CPlaceSpriteRef* m_pParticleSprite = nullptr;
    // Reused from update to update.
    std::vector<uint16_t> m_indices;
    std::vector<CPlaceMeshVertex> m_vertices;
    int32_t m_nIndexCount = 0;
    int32_t m_nSegments = 10;
    float m_fLength = 0.5f;
    float m_fOffset = 0.0f;
    // Back from the stretch's end, as a fraction of Length.
    float m_fParticleOffset = 0.0f;
    // Half-width of the ribbon.
    float m_fWidth = 0.02f;
    // Half-size of the particle square.
    float m_fParticleSize = 0.02f;
    bool m_bShowParticle = false;
    bool m_bNormalizeSpline = true;
};

}  // namespace PlaceSDK
