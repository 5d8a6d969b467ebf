#pragma once
// A band of constant width along the owner's mask spline, cut into pieces that each show the part of the sprite the
// band passes over, one draw part per frame part of the sprite's first frame. The band is generated when its inputs
// change and stored in the chunk; every update copies it into the owner and fades it in along the spline through a
// window given by Offset and Length. Chunk 0x2CF5.

#include "sdk/place/PlaceMeshModifier.h"

#include "engine/core/Vector.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace PlaceSDK {

class CPlaceMeshSplineHighlightModifier : public CPlaceBaseMeshModifier {
    QV_CLASS_TYPE_NODE(CPlaceMeshSplineHighlightModifier, CPlaceBaseMeshModifier)
public:
    static constexpr uint32_t kChunkId = 0x2CF5;
    static constexpr uint32_t kChunkVersion = 259;

    // Measures the owner's mask spline when it has one and builds the band.
    explicit CPlaceMeshSplineHighlightModifier(CPlaceMeshObject* pMeshObject);

    // The stored band is taken as read, without a rebuild. Reading throws "Can't read modifier chunk" for another
    // chunk id, a count the rest of the chunk cannot hold, an index past the band's vertices or part triangle counts
    // that the indices cannot hold; the modifier then keeps what it had.
    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    // Replaces the owner's whole geometry by the band, with each vertex's alpha from the fade window.
    void Apply(double dTime, double dDelta) override;
    // Builds the band anew.
    void Reset() override;
    // Measures the owner's mask spline again and builds the band anew.
    void Refresh() override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject() override;

    // Regenerates the band from the mask spline, the sprite, Width, Segments and NormalizeSpline. A band that would
    // pass 16-bit indices, of more Segments than 16-bit indices could hold triangles for, whose edges are not finite,
    // or that the tessellator fails on, is left empty. A sprite frame of no width or height gives its parts no band.
    void BuildBand();
    // The band's two edge points at spline parameter s, Width either side of the spline; both at the origin without
    // a mask spline.
    std::pair<Engine::Geometry::CVector3, Engine::Geometry::CVector3> GetBandEdgePoints(float s) const;

    void SetSprite(CPlaceSpriteRef* pSprite);
    CPlaceSpriteRef* GetSprite() const { return m_pSprite; }
    void SetSegments(int32_t nSegments);
    int32_t GetSegments() const { return m_nSegments; }
    void SetOffset(float fOffset) { m_fOffset = fOffset; }
    float GetOffset() const { return m_fOffset; }
    void SetLength(float fLength) { m_fLength = fLength; }
    float GetLength() const { return m_fLength; }
    // Any value not exactly equal to the stored one, NaN included, rebuilds the band.
    void SetWidth(float fWidth);
    float GetWidth() const { return m_fWidth; }
    // Takes effect at the next rebuild.
    void SetNormalizeSpline(bool bNormalize) { m_bNormalizeSpline = bNormalize; }
    bool GetNormalizeSpline() const { return m_bNormalizeSpline; }
    void SetBothDirections(bool bBoth) { m_bBothDirections = bBoth; }
    bool GetBothDirections() const { return m_bBothDirections; }

    const std::vector<CPlaceMeshVertex>& GetBandVertices() const { return m_bandVertices; }
    const std::vector<uint16_t>& GetBandIndices() const { return m_bandIndices; }
    // Each band vertex's place along the spline, 0..1 by arc length.
    const std::vector<float>& GetBandParameters() const { return m_bandParameters; }
    // Per frame part, the band triangles cut from it; part i's follow part i - 1's in the indices.
    const std::vector<int32_t>& GetPartTriangleCounts() const { return m_partTriangles; }

private:
    void ClearBand();

    // Half-width of the band.
    float m_fWidth = 0.02f;
    // The fade window along the spline, as fractions of its arc length.
    float m_fLength = 0.5f;
    float m_fOffset = 0.0f;
    int32_t m_nSegments = 10;
    bool m_bNormalizeSpline = true;
    // A bump across the window; otherwise a ramp that stays opaque behind it.
    bool m_bBothDirections = true;
    CPlaceSpriteRef* m_pSprite = nullptr;
    std::vector<uint16_t> m_bandIndices;
    std::vector<CPlaceMeshVertex> m_bandVertices;
    std::vector<float> m_bandParameters;
    std::vector<int32_t> m_partTriangles;
};

}  // namespace PlaceSDK
