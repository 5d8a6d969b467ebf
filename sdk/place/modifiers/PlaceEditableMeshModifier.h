#pragma once
// A fixed, hand-made triangle mesh stored in the place file and copied into its mesh object on every update, with
// the texture coordinates mapped into the frame of the modifier's sprite. Chunk 0x21F3.

#include "sdk/place/PlaceMeshModifier.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {

class CPlaceEditableMeshModifier : public CPlaceBaseMeshModifier {
    QV_CLASS_TYPE_NODE(CPlaceEditableMeshModifier, CPlaceBaseMeshModifier)
public:
    static constexpr uint32_t kChunkId = 0x21F3;
    static constexpr uint32_t kChunkVersion = 257;

    explicit CPlaceEditableMeshModifier(CPlaceMeshObject* pMeshObject) : CPlaceBaseMeshModifier(pMeshObject) {}

    // Reading throws "Can't read modifier chunk" for another chunk id, a count the rest of the chunk cannot hold or
    // an index past the vertices.
    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    // One part of k / 3 triangles over the stored mesh; u and v map into the sprite's frame.
    void Apply(double dTime, double dDelta) override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject() override;

    void SetSprite(CPlaceSpriteRef* pSprite) { m_pSprite = pSprite; }
    CPlaceSpriteRef* GetSprite() const { return m_pSprite; }

    // The mesh; u and v run over the sprite's frame.
    std::vector<uint16_t> m_indices;
    std::vector<CPlaceMeshVertex> m_vertices;

private:
    CPlaceSpriteRef* m_pSprite = nullptr;
};

}  // namespace PlaceSDK
