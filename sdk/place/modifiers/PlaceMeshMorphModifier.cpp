/*
 * Blends a triangle mesh from weighted sets of positions and moves it to and from archives. Apply
 * rebuilds the mesh object's vertices from the shared vertex table and the targets' positions, so
 * its earlier output does not feed back into a later call. The modifier keeps raw pointers to its
 * targets but owns them: AppendTarget takes a target over and RemoveFirstTarget destroys it. A
 * target points back to its modifier for the vertex count and the wrapper. Adding and removing are
 * both announced to the modifier's wrapper while that is live.
 */
#include "sdk/place/modifiers/PlaceMeshMorphModifier.h"

#include "engine/core/Archive.h"
#include "engine/core/PlaceException.h"
#include "engine/scene/ReferenceTarget.h"
#include "sdk/place/modifiers/ModifierChunk.h"
#include "sdk/place/modifiers/PlaceModifierRegistration.h"

#include <memory>

namespace PlaceSDK {
namespace {

const bool s_bMeshMorphModifierRegistered = [] {
    CModifierRegistration<CPlaceMeshMorphModifier>("PlaceSDK::CPlaceMeshMorphModifier", "Morph Modifier")
        .SpriteProperty<&CPlaceMeshMorphModifier::SetSprite, &CPlaceMeshMorphModifier::GetSprite>("Sprite");
    return true;
}();

[[noreturn]] void MorphModifierFailChunk() { throw CPlaceException("Unable to deserialize morph modifier"); }

void NotifyWrapper(const Engine::CRefPtr<CPlaceAnimObject>& pWrapper, int nMessage)
{
    if (IsLiveWrapper(pWrapper.Get()))
        pWrapper->NotifyDependents(nMessage, true);
}

}  // namespace

// --- target ---------------------------------------------------------------------------------------------------

CPlaceMeshMorphTarget::CPlaceMeshMorphTarget(CPlaceMeshMorphModifier& owner)
    : m_positions(owner.m_vertices.size()), m_pOwner(&owner)
{
}

CPlaceMeshMorphTarget::~CPlaceMeshMorphTarget() { ReleaseAnimObject(); }

void CPlaceMeshMorphTarget::Serialize(CArchive& ar)
{
    if (ar.IsWriting()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        ar.WriteFloat(m_fWeight);
        // No count is stored. The reader takes it from the owner's vertices, so m_positions must
        // be as long as the owner's vertex table when it is written.
        for (const Engine::Geometry::CVector3& position : m_positions)
            ar.WriteVector3(position.x, position.y, position.z);
        ar.EndChunk();
        return;
    }
    Read(ar, m_pOwner->m_vertices.size());
}

void CPlaceMeshMorphTarget::Read(CArchive& ar, size_t nCount)
{
    if (ar.ReadChunkHeader().id != kChunkId)
        MorphModifierFailChunk();
    m_fWeight = ar.ReadFloat();
    // A position is three 4-byte floats, so 100 vertices need 1200 bytes. The test comes before
    // the allocation, and in 64 bits so that the product does not wrap.
    if (int64_t(nCount) * 12 > ar.GetBytesLeft())
        MorphModifierFailChunk();
    m_positions.assign(nCount, Engine::Geometry::CVector3());
    for (Engine::Geometry::CVector3& position : m_positions)
        ar.ReadTriple32(position.x, position.y, position.z);
}

void CPlaceMeshMorphTarget::SetAnimObject()
{
    const Engine::CRefPtr<CPlaceAnimObject> pOwnerWrapper = m_pOwner->GetAnimObject();
    if (!IsLiveWrapper(pOwnerWrapper.Get()))
        return;
    // The old wrapper is detached before its successor is made, so the target is not left with two
    // attached wrappers.
    ReleaseAnimObject();
    m_pAnimObject = CreateAnimObject();
    // A wrapper without the morph interface is not given the target's wrapper, but its dependents
    // are still notified below.
    if (auto* pMorphAnim = dynamic_cast<IPlaceMorphAnimObject*>(pOwnerWrapper.Get()); pMorphAnim && m_pAnimObject)
        pMorphAnim->AddTargetWrapper(m_pAnimObject.Get());
    pOwnerWrapper->NotifyDependents(kWrapperAdded, true);
}

Engine::CRefPtr<CPlaceAnimObject> CPlaceMeshMorphTarget::CreateAnimObject()
{
    return CreateModifierAnimObject(ANIM_MORPH_TARGET, *this);
}

void CPlaceMeshMorphTarget::ReleaseAnimObject()
{
    if (!m_pAnimObject)
        return;
    // Detaching comes before the reference is dropped: another holder may keep the wrapper alive
    // after the target is gone.
    m_pAnimObject->DetachFromObject();
    m_pAnimObject = nullptr;
}

// --- modifier -------------------------------------------------------------------------------------------------

CPlaceMeshMorphModifier::~CPlaceMeshMorphModifier()
{
    while (!m_targets.empty())
        RemoveFirstTarget();
}

CPlaceMeshMorphTarget* CPlaceMeshMorphModifier::AddTarget()
{
    return AppendTarget(std::make_unique<CPlaceMeshMorphTarget>(*this));
}

CPlaceMeshMorphTarget* CPlaceMeshMorphModifier::AppendTarget(std::unique_ptr<CPlaceMeshMorphTarget> pTarget)
{
    m_targets.push_back(pTarget.get());
    NotifyWrapper(GetAnimObject(), kWrapperAdded);
    // Ownership passes to m_targets only here, so a push_back that throws still destroys the
    // target.
    return pTarget.release();
}

void CPlaceMeshMorphModifier::RemoveFirstTarget()
{
    if (m_targets.empty())
        return;
    // Holds the target until the function ends, so it is destroyed after it has left the list and
    // the wrapper has been told.
    std::unique_ptr<CPlaceMeshMorphTarget> pTarget(m_targets.front());
    m_targets.erase(m_targets.begin());
    NotifyWrapper(GetAnimObject(), kWrapperRemoved);
    if (IsLiveWrapper(pTarget->GetAnimObject().Get()))
        pTarget->ReleaseAnimObject();
}

void CPlaceMeshMorphModifier::Serialize(CArchive& ar, int32_t)
{
    if (ar.IsWriting()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        SerializeSpriteKey(ar, *GetMeshObject(), m_pSprite);
        ar.WriteUInt32(static_cast<uint32_t>(m_vertices.size()));
        for (const SVertex& vertex : m_vertices) {
            ar.WriteUInt32(vertex.nColor);
            ar.WriteVector2(vertex.u, vertex.v);
        }
        ar.WriteUInt32(static_cast<uint32_t>(m_indices.size()));
        // The 16 bits are stored unchanged: index 40000 is written as -25536, and the cast on
        // reading turns it back into 40000.
        for (uint16_t nIndex : m_indices)
            ar.WriteInt16(static_cast<int16_t>(nIndex));
        ar.WriteUInt32(static_cast<uint32_t>(m_targets.size()));
        for (CPlaceMeshMorphTarget* pTarget : m_targets)
            pTarget->Serialize(ar);
        ar.EndChunk();
        return;
    }
    if (ar.ReadChunkHeader().id != kChunkId)
        MorphModifierFailChunk();
    // Only the key is kept for now; the sprite is looked up once the whole chunk has been read.
    uint32_t nKey = ar.ReadUInt32();
    // A stored vertex takes 12 bytes: 4 for the colour and 8 for u and v.
    std::vector<SVertex> vertices(ReadModifierCount(ar, 12, MorphModifierFailChunk));
    for (SVertex& vertex : vertices) {
        vertex.nColor = ar.ReadUInt32();
        ar.ReadPair32(vertex.u, vertex.v);
    }
    std::vector<uint16_t> indices(ReadModifierCount(ar, 2, MorphModifierFailChunk));
    for (uint16_t& nIndex : indices) {
        nIndex = static_cast<uint16_t>(ar.ReadInt16());
        if (nIndex >= vertices.size())
            MorphModifierFailChunk();
    }
    // A target chunk is at least its header and its weight.
    const uint32_t nTargets = ReadModifierCount(ar, 16, MorphModifierFailChunk);
    // The targets are read aside: a chunk that fails leaves the modifier as it was.
    std::vector<std::unique_ptr<CPlaceMeshMorphTarget>> targets;
    targets.reserve(nTargets);
    for (uint32_t i = 0; i < nTargets; ++i) {
        // The constructor sizes the positions by the old vertex table; Read assigns them again for
        // the new count.
        targets.push_back(std::make_unique<CPlaceMeshMorphTarget>(*this));
        targets.back()->Read(ar, vertices.size());
    }
    // The old targets leave before the vertex table changes, and the new ones arrive after it, so
    // notified dependents do not meet targets sized for another table.
    while (!m_targets.empty())
        RemoveFirstTarget();
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    for (std::unique_ptr<CPlaceMeshMorphTarget>& pTarget : targets)
        AppendTarget(std::move(pTarget));
    m_pSprite = GetMeshObject()->GetDocument().FindByKey(nKey);
}

void CPlaceMeshMorphModifier::Apply(double, double)
{
    // The loop below writes one geometry vertex per entry of m_vertices and relies on this call to
    // have made room for them.
    const CPlaceTexRect frame = SetSinglePartMesh(*this, m_pSprite, m_vertices.size(), m_indices);
    CPlaceMeshGeometry& geometry = GetMeshObject()->GetGeometry();
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        const SVertex& base = m_vertices[i];
        geometry.vertices[i] = CPlaceMeshVertex{0.0f, 0.0f, 0.0f, base.nColor,
                                                frame.u0 + (frame.u1 - frame.u0) * base.u,
                                                frame.v0 + (frame.v1 - frame.v0) * base.v};
    }
    float fSum = 0.0f;
    for (const CPlaceMeshMorphTarget* pTarget : m_targets)
        fSum += pTarget->m_fWeight;
    // Weights 1 and 3 give a scale of 0.25 and shares of 0.25 and 0.75, so x positions 0 and 8
    // blend to 6. Weights 1 and -1 add up to 0, and the scale of 0 avoids the division.
    const float fScale = (m_targets.empty() || fSum == 0.0f) ? 0.0f : 1.0f / fSum;
    for (const CPlaceMeshMorphTarget* pTarget : m_targets) {
        const float w = fScale * pTarget->m_fWeight;
        if (w == 0.0f)
            continue;
        // The shorter length bounds the loop, as m_positions can be changed from outside. Vertices
        // past it get nothing from this target, though its weight still counts in the sum.
        const size_t nCount = std::min(pTarget->m_positions.size(), geometry.vertices.size());
        for (size_t j = 0; j < nCount; ++j) {
            CPlaceMeshVertex& vertex = geometry.vertices[j];
            vertex.x += w * pTarget->m_positions[j].x;
            vertex.y += w * pTarget->m_positions[j].y;
            vertex.z += w * pTarget->m_positions[j].z;
        }
    }
}

Engine::CRefPtr<CPlaceAnimObject> CPlaceMeshMorphModifier::CreateAnimObject()
{
    return CreateModifierAnimObject(ANIM_MORPH_MODIFIER, *this);
}

}  // namespace PlaceSDK
