/*
 * Builds a textured ribbon and an optional small square along the owner's mask spline. The
 * settings are registered by name at load, and Serialize stores the same settings in a chunk.
 * Apply turns them into vertices and indices in two member arrays, then copies these into the mesh
 * geometry and sets a triangle count for each part. Refresh remeasures the spline, whose length
 * table Apply takes as it finds it; Reset drops the arrays, which the next Apply sizes again.
 */
#include "sdk/place/modifiers/PlaceMeshSplineRayModifier.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "sdk/place/modifiers/ModifierChunk.h"
#include "sdk/place/modifiers/PlaceModifierRegistration.h"
#include "sdk/place/modifiers/SplinePath.h"

#include <algorithm>

namespace PlaceSDK {
namespace {

using TSplineRaySelf = CPlaceMeshSplineRayModifier;

// The constant exists for its initialiser, which runs the registration once at load. DisplayScale
// acts on the property added last, so it must directly follow its property; a Length of 0.5 is
// shown as 50.
const bool s_bMeshSplineRayModifierRegistered = [] {
    CModifierRegistration<TSplineRaySelf>("PlaceSDK::CPlaceMeshSplineRayModifier", "Spline Ray Modifier")
        .Property<&TSplineRaySelf::SetSegments, &TSplineRaySelf::GetSegments>("Segments")
        .SpriteProperty<&TSplineRaySelf::SetSprite, &TSplineRaySelf::GetSprite>("Sprite")
        .Property<&TSplineRaySelf::SetLength, &TSplineRaySelf::GetLength>("Length").DisplayScale(100.0f)
        .Property<&TSplineRaySelf::SetOffset, &TSplineRaySelf::GetOffset>("Offset").DisplayScale(100.0f)
        .Property<&TSplineRaySelf::SetWidth, &TSplineRaySelf::GetWidth>("Width").DisplayScale(100.0f)
        .Property<&TSplineRaySelf::SetShowParticle, &TSplineRaySelf::GetShowParticle>("ShowParticle")
        .SpriteProperty<&TSplineRaySelf::SetParticleSprite, &TSplineRaySelf::GetParticleSprite>("ParticleSprite")
        .Property<&TSplineRaySelf::SetParticleOffset, &TSplineRaySelf::GetParticleOffset>("ParticleOffset").DisplayScale(100.0f)
        .Property<&TSplineRaySelf::SetParticleSize, &TSplineRaySelf::GetParticleSize>("ParticleSize").DisplayScale(100.0f)
        .Property<&TSplineRaySelf::SetNormalizeSpline, &TSplineRaySelf::GetNormalizeSpline>("NormalizeSpline");
    return true;
}();

[[noreturn]] void SplineRayModifierFailChunk() { throw Engine::CException("Can't read modifier chunk"); }

constexpr uint8_t kFlagShowParticle = 1u << 0;
// Stored inverted, so a flag byte of 0 means a normalised spline and no particle, which are also
// the members' defaults.
constexpr uint8_t kFlagNotNormalized = 1u << 1;

}  // namespace

CPlaceMeshSplineRayModifier::CPlaceMeshSplineRayModifier(CPlaceMeshObject* pMeshObject)
    : CPlaceBaseMeshModifier(pMeshObject)
{
    Refresh();
}

void CPlaceMeshSplineRayModifier::Refresh()
{
    if (Engine::Geometry::CSpline* pMask = GetMeshObject() ? GetMeshObject()->GetMask() : nullptr)
        pMask->RebuildLengthTable();
}

void CPlaceMeshSplineRayModifier::Reset()
{
    // Swapping with an empty temporary releases the memory, whereas clear() would keep the
    // capacity.
    std::vector<uint16_t>().swap(m_indices);
    std::vector<CPlaceMeshVertex>().swap(m_vertices);
    m_nIndexCount = 0;
}

void CPlaceMeshSplineRayModifier::Serialize(CArchive& ar, int32_t)
{
    CPlaceMeshObject& mesh = *GetMeshObject();
    if (ar.IsWriting()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        SerializeSpriteKey(ar, mesh, m_pSprite);
        ar.WriteInt32(m_nSegments);
        ar.WriteFloat(m_fLength);
        ar.WriteFloat(m_fOffset);
        ar.WriteFloat(m_fWidth);
        SerializeSpriteKey(ar, mesh, m_pParticleSprite);
        ar.WriteInt8(static_cast<int8_t>((m_bShowParticle ? kFlagShowParticle : 0) |
                                         (m_bNormalizeSpline ? 0 : kFlagNotNormalized)));
        ar.WriteFloat(m_fParticleOffset);
        ar.WriteFloat(m_fParticleSize);
        ar.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != kChunkId)
        SplineRayModifierFailChunk();
    SerializeSpriteKey(ar, mesh, m_pSprite);
    m_nSegments = ar.ReadInt32();
    m_fLength = ar.ReadFloat();
    m_fOffset = ar.ReadFloat();
    m_fWidth = ar.ReadFloat();
    if (header.version < 258)
        return;
    SerializeSpriteKey(ar, mesh, m_pParticleSprite);
    const uint8_t nFlags = static_cast<uint8_t>(ar.ReadInt8());
    m_bShowParticle = (nFlags & kFlagShowParticle) != 0;
    m_bNormalizeSpline = (nFlags & kFlagNotNormalized) == 0;
    m_fParticleOffset = ar.ReadFloat();
    m_fParticleSize = ar.ReadFloat();
}

void CPlaceMeshSplineRayModifier::Apply(double, double)
{
    CPlaceMeshObject& mesh = *GetMeshObject();
    // Both parts must exist before SetPartSprite addresses them by index; the rectangles it
    // returns supply the texture coordinates below.
    mesh.GetParts().resize(2);
    const CPlaceTexRect ribbon = SetPartSprite(*this, 0, m_pSprite);
    const CPlaceTexRect particle = SetPartSprite(*this, 1, m_pParticleSprite);
    const Engine::Geometry::CSpline* pSpline = mesh.GetMask();
    CPlaceMeshGeometry& geometry = mesh.GetGeometry();
    // The geometry is emptied along with the counts, so no triangles of an earlier update remain.
    // The upper limit keeps the last vertex index at 2 * 32765 + 5 = 65535, the largest a uint16_t
    // holds.
    if (!pSpline || pSpline->GetKeyCount() < 2 || m_nSegments <= 0 || m_nSegments > kMaxSegments) {
        mesh.GetParts()[0].nTriangles = 0;
        mesh.GetParts()[1].nTriangles = 0;
        geometry.ResizeVertices(0);
        geometry.ResizeIndices(0);
        return;
    }
    const int32_t nSegments = m_nSegments;
    // Six indices a quad plus six for the square, and two vertices for each of the nSegments + 1
    // rings plus four: 10 segments take 66 indices and 26 vertices.
    m_indices.resize(static_cast<size_t>(nSegments) * 6 + 6);
    m_vertices.resize(static_cast<size_t>(nSegments) * 2 + 6);

    const bool bClosed = pSpline->IsClosed();
    const float fStep = m_fLength / static_cast<float>(nSegments);
    const float fStart = bClosed ? WrapUnit(m_fOffset) : m_fOffset;

    m_nIndexCount = 0;
    int32_t nTriangles = 0;
    for (int32_t i = 0; i < nSegments; ++i) {
        // An open spline drops quads beyond its ends. With Offset 0.75, Length 0.5 and 4 segments
        // the step is 0.125: the quads starting at 0.75, 0.875 and 1.0 are kept, the one at 1.125
        // is dropped. Its vertices are still written, so vertex numbers depend on i alone.
        if (!bClosed && !(fStart + fStep * static_cast<float>(i + 1) >= 0.0f && fStart + fStep * static_cast<float>(i) <= 1.0f))
            continue;
        const uint16_t n = static_cast<uint16_t>(2 * i);
        const uint16_t quad[6] = {n, static_cast<uint16_t>(n + 1), static_cast<uint16_t>(n + 2),
                                  static_cast<uint16_t>(n + 2), static_cast<uint16_t>(n + 1),
                                  static_cast<uint16_t>(n + 3)};
        std::copy(std::begin(quad), std::end(quad), m_indices.begin() + m_nIndexCount);
        m_nIndexCount += 6;
        nTriangles += 2;
    }
    mesh.GetParts()[0].nTriangles = nTriangles;

    const CPlaceTransform& transform = mesh.GetTransform();
    const float fAspect = (transform.size.x * transform.scale.x) / (transform.size.y * transform.scale.y);
    for (int32_t i = 0; i <= nSegments; ++i) {
        float p = fStart + fStep * static_cast<float>(i);
        // Clamping cuts a quad that straddles an open end short at that end; on a closed spline
        // 1.25 becomes 0.25 and the ribbon runs on.
        p = bClosed ? WrapUnit(p) : std::clamp(p, 0.0f, 1.0f);
        const CSplinePathPoint at = GetSplinePathPoint(mesh, *pSpline, p, m_bNormalizeSpline);
        // The tangent is turned by a quarter to point across the path. Coordinates are fractions
        // of the owner's size, so y takes the aspect: on a 200 by 100 owner with Width 0.02, a
        // horizontal path is offset by 0.04 * 100 = 4 units and a vertical one by 0.02 * 200 = 4.
        const Engine::Geometry::CVector3 offset{-at.tangent.y * m_fWidth, at.tangent.x * fAspect * m_fWidth,
                                                at.tangent.z * m_fWidth};
        const float u = ribbon.u0 + static_cast<float>(i) * (ribbon.u1 - ribbon.u0) / static_cast<float>(nSegments);
        const Engine::Geometry::CVector3 low = at.point - offset;
        const Engine::Geometry::CVector3 high = at.point + offset;
        m_vertices[2 * i] = CPlaceMeshVertex{low.x, low.y, low.z, 0xFFFFFFFFu, u, ribbon.v0};
        m_vertices[2 * i + 1] = CPlaceMeshVertex{high.x, high.y, high.z, 0xFFFFFFFFu, u, ribbon.v1};
    }

    // Offset 0.2, Length 0.5 and ParticleOffset 0.1 give 0.2 + 0.5 - 0.05 = 0.65. On an open
    // spline a result outside 0..1 hides the square rather than parking it at the end.
    float q = m_fOffset + m_fLength - m_fLength * m_fParticleOffset;
    bool bShown = m_bShowParticle;
    if (bClosed)
        q = WrapUnit(q);
    else if (q < 0.0f || q > 1.0f)
        bShown = false;
    mesh.GetParts()[1].nTriangles = bShown ? 2 : 0;
    // The square is written even when hidden, so the vertex count does not depend on it.
    const Engine::Geometry::CVector3 centre =
        m_bShowParticle ? GetSplinePathPoint(mesh, *pSpline, q, m_bNormalizeSpline).point : Engine::Geometry::CVector3{};
    const float a = m_fParticleSize;
    const float b = m_fParticleSize * fAspect;
    const size_t nFirst = static_cast<size_t>(nSegments) * 2 + 2;
    m_vertices[nFirst] = CPlaceMeshVertex{centre.x + a, centre.y + b, centre.z, 0xFFFFFFFFu, particle.u0, particle.v0};
    m_vertices[nFirst + 1] = CPlaceMeshVertex{centre.x - a, centre.y + b, centre.z, 0xFFFFFFFFu, particle.u1, particle.v0};
    m_vertices[nFirst + 2] = CPlaceMeshVertex{centre.x - a, centre.y - b, centre.z, 0xFFFFFFFFu, particle.u1, particle.v1};
    m_vertices[nFirst + 3] = CPlaceMeshVertex{centre.x + a, centre.y - b, centre.z, 0xFFFFFFFFu, particle.u0, particle.v1};
    const uint16_t n = static_cast<uint16_t>(nFirst);
    const uint16_t square[6] = {n, static_cast<uint16_t>(n + 1), static_cast<uint16_t>(n + 2),
                                static_cast<uint16_t>(n + 2), n, static_cast<uint16_t>(n + 3)};
    // The square's indices go right behind those of the kept quads, not at a fixed place, so the
    // two parts' index ranges touch.
    std::copy(std::begin(square), std::end(square), m_indices.begin() + m_nIndexCount);
    m_nIndexCount += 6;

    geometry.ResizeVertices(m_vertices.size());
    geometry.ResizeIndices(static_cast<size_t>(m_nIndexCount));
    std::copy(m_vertices.begin(), m_vertices.end(), geometry.vertices.begin());
    // Just the first m_nIndexCount entries are current: dropped quads leave a tail of zeros or of
    // indices from an earlier update.
    std::copy(m_indices.begin(), m_indices.begin() + m_nIndexCount, geometry.indices.begin());
}

Engine::CRefPtr<CPlaceAnimObject> CPlaceMeshSplineRayModifier::CreateAnimObject()
{
    return CreateModifierAnimObject(ANIM_SPLINE_RAY_MODIFIER, *this);
}

}  // namespace PlaceSDK
