/*
 * Loads, saves and draws a triangle mesh that is stored whole rather than computed. Serialize
 * fills the sprite, vertices and indices, and Apply copies them into the mesh object's geometry on
 * each update, fitting the texture coordinates to the sprite's current frame. The stored mesh is
 * left unchanged by Apply, so updates do not build on one another.
 */
#include "sdk/place/modifiers/PlaceEditableMeshModifier.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "sdk/place/modifiers/ModifierChunk.h"
#include "sdk/place/modifiers/PlaceModifierRegistration.h"

namespace PlaceSDK {
namespace {

// The flag exists for its initializer, which registers the class and its property during static
// initialization.
const bool s_bEditableMeshModifierRegistered = [] {
    CModifierRegistration<CPlaceEditableMeshModifier>("PlaceSDK::CPlaceEditableMeshModifier", "Editable Mesh Modifier")
        .SpriteProperty<&CPlaceEditableMeshModifier::SetSprite, &CPlaceEditableMeshModifier::GetSprite>("Sprite");
    return true;
}();

[[noreturn]] void FailChunk() { throw Engine::CException("Can't read modifier chunk"); }

}  // namespace

// Reading goes into locals and reaches the members only after every check has passed, so a chunk
// that throws leaves the modifier as it was.
void CPlaceEditableMeshModifier::Serialize(CArchive& ar, int32_t)
{
    if (ar.IsWriting()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        SerializeSpriteKey(ar, *GetMeshObject(), m_pSprite);
        ar.WriteUInt32(static_cast<uint32_t>(m_vertices.size()));
        for (const CPlaceMeshVertex& vertex : m_vertices) {
            ar.WriteVector3(vertex.x, vertex.y, vertex.z);
            ar.WriteUInt32(vertex.nColor);
            ar.WriteVector2(vertex.u, vertex.v);
        }
        ar.WriteUInt32(static_cast<uint32_t>(m_indices.size()));
        // The cast keeps the 16 bits: 40000 is written as -25536 and reads back as 40000.
        for (uint16_t nIndex : m_indices)
            ar.WriteInt16(static_cast<int16_t>(nIndex));
        ar.EndChunk();
        return;
    }
    if (ar.ReadChunkHeader().id != kChunkId)
        FailChunk();
    CPlaceSpriteRef* pSprite = nullptr;
    SerializeSpriteKey(ar, *GetMeshObject(), pSprite);
    // The record size doubles as the stream size: three floats, a colour and two floats make 24
    // bytes.
    std::vector<CPlaceMeshVertex> vertices(ReadModifierCount(ar, sizeof(CPlaceMeshVertex), FailChunk));
    for (CPlaceMeshVertex& vertex : vertices) {
        ar.ReadTriple32(vertex.x, vertex.y, vertex.z);
        vertex.nColor = ar.ReadUInt32();
        ar.ReadPair32(vertex.u, vertex.v);
    }
    std::vector<uint16_t> indices(ReadModifierCount(ar, sizeof(uint16_t), FailChunk));
    for (uint16_t& nIndex : indices) {
        nIndex = static_cast<uint16_t>(ar.ReadInt16());
        // Vertices come first in the chunk so that each index can be checked here; with no
        // vertices, any index fails.
        if (nIndex >= vertices.size())
            FailChunk();
    }
    m_pSprite = pSprite;
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
}

void CPlaceEditableMeshModifier::Apply(double, double)
{
    const CPlaceTexRect frame = SetSinglePartMesh(*this, m_pSprite, m_vertices.size(), m_indices);
    CPlaceMeshGeometry& geometry = GetMeshObject()->GetGeometry();
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        // Works on a copy. In a frame from u0 = 0.25 to u1 = 0.75, a stored u of 0.5 becomes 0.5
        // and a u of 1 becomes 0.75.
        CPlaceMeshVertex vertex = m_vertices[i];
        vertex.u = frame.u0 + (frame.u1 - frame.u0) * vertex.u;
        vertex.v = frame.v0 + (frame.v1 - frame.v0) * vertex.v;
        geometry.vertices[i] = vertex;
    }
}

Engine::CRefPtr<CPlaceAnimObject> CPlaceEditableMeshModifier::CreateAnimObject()
{
    return CreateModifierAnimObject(ANIM_EDITABLE_MESH_MODIFIER, *this);
}

}  // namespace PlaceSDK
