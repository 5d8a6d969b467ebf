#pragma once
// A fixed triangle mesh whose vertex positions are blended from stored shapes, the morph targets: the drawn position
// of a vertex is the weighted average of its targets' positions. Topology, colours and texture coordinates are
// shared by all targets. Chunk 0x28F3, one chunk 0x28F4 per target.

#include "engine/core/Vector.h"
#include "sdk/place/PlaceMeshModifier.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace PlaceSDK {

class CPlaceMeshMorphModifier;

class CPlaceMeshMorphTarget : public IPlaceEntity {
    QV_CLASS_TYPE_NODE(CPlaceMeshMorphTarget, IPlaceEntity)
public:
    static constexpr uint32_t kChunkId = 0x28F4;
    static constexpr uint32_t kChunkVersion = 257;

    // Weight 1 and one position (0, 0, 0) per vertex of the owner.
    explicit CPlaceMeshMorphTarget(CPlaceMeshMorphModifier& owner);
    // Detaches and releases the wrapper.
    ~CPlaceMeshMorphTarget() override;
    CPlaceMeshMorphTarget(const CPlaceMeshMorphTarget&) = delete;
    CPlaceMeshMorphTarget& operator=(const CPlaceMeshMorphTarget&) = delete;

    // The weight and the owner's vertex count of positions; reading throws "Unable to deserialize morph modifier"
    // for another chunk id.
    void Serialize(CArchive& ar);
    // Reads the target's chunk for an owner of nVertices vertices.
    void Read(CArchive& ar, size_t nVertices);

    // When the owner's wrapper is live: makes the target's wrapper and adds it to the owner's.
    void SetAnimObject();
    Engine::CRefPtr<CPlaceAnimObject> GetAnimObject() const { return m_pAnimObject; }
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject();
    void ReleaseAnimObject();
    // Holds a wrapper read from a scene (or none) in place of the current one, which is detached.
    void AdoptAnimObject(CPlaceAnimObject* pWrapper) { AdoptWrapper(m_pAnimObject, pWrapper); }

    CPlaceMeshMorphModifier& GetOwner() const { return *m_pOwner; }

    float m_fWeight = 1.0f;
    std::vector<Engine::Geometry::CVector3> m_positions;

private:
    Engine::CRefPtr<CPlaceAnimObject> m_pAnimObject;
    CPlaceMeshMorphModifier* m_pOwner;
};

class CPlaceMeshMorphModifier : public CPlaceBaseMeshModifier {
    QV_CLASS_TYPE_NODE(CPlaceMeshMorphModifier, CPlaceBaseMeshModifier)
public:
    static constexpr uint32_t kChunkId = 0x28F3;
    static constexpr uint32_t kChunkVersion = 257;

    // Colour and texture coordinates of one vertex; u and v run over the sprite's frame.
    struct SVertex {
        uint32_t nColor = 0xFFFFFFFFu;
        float u = 0.0f;
        float v = 0.0f;
    };

    explicit CPlaceMeshMorphModifier(CPlaceMeshObject* pMeshObject) : CPlaceBaseMeshModifier(pMeshObject) {}
    // Removes the targets from the front, one by one.
    ~CPlaceMeshMorphModifier() override;

    // Reading throws "Unable to deserialize morph modifier" for another chunk id, a count the rest of the chunk
    // cannot hold or an index past the vertices; the modifier keeps what it had.
    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    // One part of k / 3 triangles; every vertex at the weighted average of the targets' positions, or at (0, 0, 0)
    // without targets or when the weights add up to 0.
    void Apply(double dTime, double dDelta) override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject() override;

    // A target of weight 1 with a position (0, 0, 0) per vertex at the end; a live wrapper hears of it.
    CPlaceMeshMorphTarget* AddTarget();
    // Destroys the first target; a live wrapper hears of it first.
    void RemoveFirstTarget();
    const std::vector<CPlaceMeshMorphTarget*>& GetTargets() const { return m_targets; }

    void SetSprite(CPlaceSpriteRef* pSprite) { m_pSprite = pSprite; }
    CPlaceSpriteRef* GetSprite() const { return m_pSprite; }
    // Never set by the runtime and not stored.
    bool IsMirrored() const { return m_bMirror; }

    std::vector<uint16_t> m_indices;
    std::vector<SVertex> m_vertices;

private:
    // Appends the target and tells a live wrapper, as AddTarget does.
    CPlaceMeshMorphTarget* AppendTarget(std::unique_ptr<CPlaceMeshMorphTarget> pTarget);

    CPlaceSpriteRef* m_pSprite = nullptr;
    bool m_bMirror = false;
    std::vector<CPlaceMeshMorphTarget*> m_targets;
};

}  // namespace PlaceSDK
