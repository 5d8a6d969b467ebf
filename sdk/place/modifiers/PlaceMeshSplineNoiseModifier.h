#pragma once
// A sprite-textured shape that fills the outline of its mesh's spline mask and wobbles: the outline is triangulated
// and refined into a rest mesh, and every update displaces each rest vertex by drifting noise scaled by its weight.
// Chunk 0x22F4.

#include "sdk/place/PlaceMeshModifier.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {

// The per-vertex weights an editor paints.
class IPlaceVertexWeights {
public:
    virtual ~IPlaceVertexWeights() = default;
    virtual int32_t GetVertexCount() const = 0;
    virtual Engine::Geometry::CVector3 GetVertexPosition(int32_t nIndex) const = 0;
    // An index outside the rest mesh reads 0 and writes nothing.
    virtual float GetVertexWeight(int32_t nIndex) const = 0;
    virtual void SetVertexWeight(int32_t nIndex, float fWeight) = 0;
};

class CPlaceMeshSplineNoiseModifier : public CPlaceBaseMeshModifier, public IPlaceVertexWeights {
    QV_CLASS_TYPE_NODE(CPlaceMeshSplineNoiseModifier, CPlaceBaseMeshModifier)
public:
    static constexpr uint32_t kChunkId = 0x22F4;
    static constexpr uint32_t kChunkVersion = 261;
    // Key points and handles may stray this far outside 0..1 before the spline is reported.
    static constexpr float kRangeMargin = 1.0f / 2048.0f;

    explicit CPlaceMeshSplineNoiseModifier(CPlaceMeshObject* pMeshObject) : CPlaceBaseMeshModifier(pMeshObject) {}

    // Reading throws "Can't read modifier chunk" for another chunk id, a count the rest of the chunk cannot hold or
    // an index past the vertices.
    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    // Builds the rest mesh from the spline when there is none, then displaces it into the mesh's geometry. A build
    // that fails hands its reason to the place's reporter and leaves the shape empty until the next Reset.
    void Apply(double dTime, double dDelta) override;
    // The sprite check, then the spline's key points and handles against 0..1.
    void VisitMarkedSprites(IPlaceMessageSink& reporter) override;
    // Drops the rest mesh so that the next Apply builds it from the spline; the weights stay.
    void Reset() override;
    void Refresh() override { Reset(); }
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject() override;

    int32_t GetVertexCount() const override { return static_cast<int32_t>(m_vertices.size()); }
    Engine::Geometry::CVector3 GetVertexPosition(int32_t nIndex) const override;
    float GetVertexWeight(int32_t nIndex) const override;
    void SetVertexWeight(int32_t nIndex, float fWeight) override;

    void SetSprite(CPlaceSpriteRef* pSprite) { m_pSprite = pSprite; }
    CPlaceSpriteRef* GetSprite() const { return m_pSprite; }
    // The value is not used: setting drops the rest mesh, which the next Apply rebuilds.
    void SetVertexWeights(IPlaceVertexWeights*) { Reset(); }
    IPlaceVertexWeights* GetVertexWeights() { return this; }
    void SetFrequency(float f) { m_fFrequency = f; }
    float GetFrequency() const { return m_fFrequency; }
    void SetSpeed(float f) { m_fSpeed = f; }
    float GetSpeed() const { return m_fSpeed; }
    void SetStrenghtX(float f) { m_fStrenghtX = f; }
    float GetStrenghtX() const { return m_fStrenghtX; }
    void SetStrenghtY(float f) { m_fStrenghtY = f; }
    float GetStrenghtY() const { return m_fStrenghtY; }
    void SetMeshRefinements(int32_t n) { m_nMeshRefinements = n; }
    int32_t GetMeshRefinements() const { return m_nMeshRefinements; }
    void SetMeshOptimizations(int32_t n) { m_nMeshOptimizations = n; }
    int32_t GetMeshOptimizations() const { return m_nMeshOptimizations; }
    void SetSplineSubdivideDistance(float f) { m_fSplineSubdivideDistance = f; }
    float GetSplineSubdivideDistance() const { return m_fSplineSubdivideDistance; }
    void Set3DNoise(bool b) { m_b3DNoise = b; }
    bool Get3DNoise() const { return m_b3DNoise; }

    const std::vector<CPlaceMeshVertex>& GetRestVertices() const { return m_vertices; }
    const std::vector<uint16_t>& GetRestIndices() const { return m_indices; }
    const std::vector<float>& GetWeights() const { return m_weights; }
    // Why the last build from the spline failed; empty when it did not. The place's reporter has had it already.
    const Engine::CString& GetBuildError() const { return m_sBuildError; }

private:
    void BuildRestMesh();
    void CopyRestMesh();

    CPlaceSpriteRef* m_pSprite = nullptr;
    std::vector<uint16_t> m_indices;
    std::vector<CPlaceMeshVertex> m_vertices;
    float m_fSplineSubdivideDistance = 0.1f;
    int32_t m_nMeshRefinements = 0;
    int32_t m_nMeshOptimizations = 2;
    float m_fSpeed = 0.15f;
    float m_fFrequency = 2.0f;
    float m_fStrenghtX = 0.2f;
    float m_fStrenghtY = 0.2f;
    std::vector<float> m_weights;
    bool m_b3DNoise = false;
    // A failed build is not retried until the next Reset.
    bool m_bBuildFailed = false;
    Engine::CString m_sBuildError;
};

}  // namespace PlaceSDK
