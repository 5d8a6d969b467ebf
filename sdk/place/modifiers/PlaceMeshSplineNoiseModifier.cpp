/*
 * Turns the closed region inside a mesh object's mask spline into a triangle mesh and makes it
 * wobble with noise. Apply drives the work: when no rest mesh exists it has BuildRestMesh outline,
 * triangulate and refine the spline, has CopyRestMesh put the result into the owner's geometry,
 * and then writes displaced positions over that copy. Displacement starts from the rest vertices
 * on every update, so it does not add up over time. Weights are matched to rest vertices by index
 * and outlive a reset. Serialize stores the rest mesh with the settings, so a loaded shape that
 * has vertices is not rebuilt until Reset.
 */
#include "sdk/place/modifiers/PlaceMeshSplineNoiseModifier.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Noise.h"
#include "engine/core/PlaceException.h"
#include "engine/core/Polyline.h"
#include "engine/core/Tessellator.h"
#include "engine/core/TriangleList.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceSpriteFiles.h"
#include "sdk/place/modifiers/MeshRefinement.h"
#include "sdk/place/modifiers/ModifierChunk.h"
#include "sdk/place/modifiers/PlaceModifierRegistration.h"

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace PlaceSDK {
namespace {

using TSplineNoiseSelf = CPlaceMeshSplineNoiseModifier;

// The constant exists for its initializer: running the lambda during static initialization
// registers the class and its properties without an explicit call.
const bool s_bMeshSplineNoiseModifierRegistered = [] {
    CModifierRegistration<TSplineNoiseSelf>("PlaceSDK::CPlaceMeshSplineNoiseModifier", "Spline Noise Modifier")
        .SpriteProperty<&TSplineNoiseSelf::SetSprite, &TSplineNoiseSelf::GetSprite>("Sprite")
        .Property<&TSplineNoiseSelf::SetVertexWeights, &TSplineNoiseSelf::GetVertexWeights>("VertexWeights")
        .Property<&TSplineNoiseSelf::SetFrequency, &TSplineNoiseSelf::GetFrequency>("Frequency")
        .Property<&TSplineNoiseSelf::SetSpeed, &TSplineNoiseSelf::GetSpeed>("Speed")
        .Property<&TSplineNoiseSelf::SetStrenghtX, &TSplineNoiseSelf::GetStrenghtX>("StrenghtX")
        .Property<&TSplineNoiseSelf::SetStrenghtY, &TSplineNoiseSelf::GetStrenghtY>("StrenghtY")
        .Property<&TSplineNoiseSelf::SetMeshRefinements, &TSplineNoiseSelf::GetMeshRefinements>("MeshRefinements")
        .Property<&TSplineNoiseSelf::SetMeshOptimizations, &TSplineNoiseSelf::GetMeshOptimizations>("MeshOptimizations")
        .Property<&TSplineNoiseSelf::SetSplineSubdivideDistance, &TSplineNoiseSelf::GetSplineSubdivideDistance>("SplineSubdivideDistance")
        .Property<&TSplineNoiseSelf::Set3DNoise, &TSplineNoiseSelf::Get3DNoise>("3DNoise");
    return true;
}();

// Thrown directly for a wrong chunk id or vertex index, and also handed to ReadModifierCount as
// its failure handler, so these cases give the same message.
[[noreturn]] void SplineNoiseModifierFailChunk() { throw CPlaceException("Can't read modifier chunk"); }

// With a margin of 1/2048 this accepts about -0.00049 to 1.00049. NaN fails both comparisons and
// so counts as out of range.
bool InRange(float f) { return f >= -TSplineNoiseSelf::kRangeMargin && f <= 1.0f + TSplineNoiseSelf::kRangeMargin; }

// The tessellator keeps an outline point that lies on the line between its neighbours as the corner of a triangle of
// no area. Refinement cannot better such a triangle: every split puts new points on its long side, which then counts
// as encroached and is split again, until all insertions went to the sliver. Without it the region is the same, and
// a point that only it used goes too.
void DropZeroAreaTriangles(std::vector<CPlaceMeshVertex>& vertices, std::vector<uint16_t>& indices)
{
    // Differences and products of floats are exact in double: a zero here is exact collinearity.
    const auto isFlat = [&](const uint16_t* t) {
        const CPlaceMeshVertex &a = vertices[t[0]], &b = vertices[t[1]], &c = vertices[t[2]];
        // Compares the two products of the xy cross product; z plays no part. Points (0,0), (1,1),
        // (2,2) give 1*2 == 1*2 and are flat, while (0,0), (1,0), (0,1) give 1 against 0 and are
        // kept.
        return (double(b.x) - a.x) * (double(c.y) - a.y) == (double(b.y) - a.y) * (double(c.x) - a.x);
    };
    std::vector<uint16_t> kept;
    kept.reserve(indices.size());
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (!isFlat(&indices[i]))
            kept.insert(kept.end(), indices.begin() + static_cast<std::ptrdiff_t>(i),
                        indices.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    // Nothing was dropped, so the vertices keep their numbering, including any that no triangle
    // uses.
    if (kept.size() == indices.size())
        return;
    // Vertices are renumbered in order of first use, with -1 marking one not met yet. Kept indices
    // 4,2,7,7,2,9 become 0,1,2,2,1,3, and the vertex list shrinks to four entries. At most 65536
    // distinct indices can occur, so each new number still fits 16 bits.
    std::vector<int32_t> renumbered(vertices.size(), -1);
    std::vector<CPlaceMeshVertex> used;
    for (uint16_t& nIndex : kept) {
        if (renumbered[nIndex] < 0) {
            renumbered[nIndex] = static_cast<int32_t>(used.size());
            used.push_back(vertices[nIndex]);
        }
        nIndex = static_cast<uint16_t>(renumbered[nIndex]);
    }
    // Both lists are replaced together, because the new indices only make sense against the
    // compacted vertices.
    vertices = std::move(used);
    indices = std::move(kept);
}

}  // namespace

// Gives the rest position, not the displaced one that Apply writes into the owner's geometry.
Engine::Geometry::CVector3 CPlaceMeshSplineNoiseModifier::GetVertexPosition(int32_t nIndex) const
{
    if (nIndex < 0 || nIndex >= GetVertexCount())
        return Engine::Geometry::CVector3();
    const CPlaceMeshVertex& v = m_vertices[nIndex];
    return Engine::Geometry::CVector3{v.x, v.y, v.z};
}

float CPlaceMeshSplineNoiseModifier::GetVertexWeight(int32_t nIndex) const
{
    // The bound is the number of weights, not of vertices: after Reset the weights can still be
    // read although GetVertexCount returns 0.
    return (nIndex >= 0 && nIndex < static_cast<int32_t>(m_weights.size())) ? m_weights[nIndex] : 0.0f;
}

// Needs no rebuild, since Apply reads the weights afresh on every update.
void CPlaceMeshSplineNoiseModifier::SetVertexWeight(int32_t nIndex, float fWeight)
{
    if (nIndex >= 0 && nIndex < static_cast<int32_t>(m_weights.size()))
        m_weights[nIndex] = fWeight;
}

// Leaves the owner's geometry alone; the next Apply replaces it. Clearing the failure flag is what
// permits another build attempt.
void CPlaceMeshSplineNoiseModifier::Reset()
{
    m_indices.clear();
    m_vertices.clear();
    m_bBuildFailed = false;
}

// Requires a mask, which Apply checks before calling. Work goes into local objects, and the rest
// mesh is replaced only once refinement has succeeded or emptied when a step fails.
void CPlaceMeshSplineNoiseModifier::BuildRestMesh()
{
    CPlaceMeshObject& mesh = *GetMeshObject();
    Engine::Geometry::CPolyline outline;
    outline.BuildFromSpline(*mesh.GetMask(), m_fSplineSubdivideDistance);
    // Flipping mirrors the outline about 0.5 in the unit square, so x = 0.2 becomes 0.8. It
    // happens before triangulation, so the rest positions and the texture coordinates taken from
    // them are both flipped.
    if (mesh.HasFlag(CPlaceObject::FLAG_FLIP_X) || mesh.HasFlag(CPlaceObject::FLAG_FLIP_Y)) {
        Engine::Geometry::CPolyline flipped;
        for (Engine::Geometry::CVector3 point : outline.GetPoints()) {
            if (mesh.HasFlag(CPlaceObject::FLAG_FLIP_X))
                point.x = 1.0f - point.x;
            if (mesh.HasFlag(CPlaceObject::FLAG_FLIP_Y))
                point.y = 1.0f - point.y;
            flipped.AddPoint(point);
        }
        outline = flipped;
    }
    CMeshRefineResult result;
    try {
        // The tessellator cannot sort points that are not numbers.
        for (const Engine::Geometry::CVector3& point : outline.GetPoints()) {
            if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
                throw Engine::CException("Mesh modifier spline in mesh object '%s' has a point that is not a number",
                                         mesh.GetName().CStr());
        }
        // An outline the tessellator cannot take would hold the place's load for minutes: it fails the load as an
        // area emitter's does, naming the mesh object.
        try {
            Engine::Geometry::CheckTessellatableOutline(outline);
        } catch (const CPlaceException& e) {
            throw CPlaceException("Mesh modifier spline in mesh object '%s' : %s", mesh.GetName().CStr(),
                                  e.GetMessage().CStr());
        }
        // The refinement and optimization counts matter only here, so changing them shows no
        // effect until the rest mesh is built again.
        const std::vector<EMeshRefineStep> steps = MeshRefineSteps(m_nMeshRefinements, m_nMeshOptimizations);
        Engine::Geometry::CTessellator tessellator;
        tessellator.Tessellate(outline);
        tessellator.RemoveUnusedVertices();
        std::vector<CPlaceMeshVertex> input(static_cast<size_t>(tessellator.GetVertexCount()));
        for (size_t i = 0; i < input.size(); ++i) {
            const auto& v = tessellator.GetVertices()[i];
            input[i] = CPlaceMeshVertex{v.x, v.y, v.z, 0xFFFFFFFFu, v.x, v.y};
        }
        std::vector<uint16_t> indices(tessellator.GetIndices(), tessellator.GetIndices() + tessellator.GetIndexCount());
        // Must come before refinement, which would otherwise spend its insertions on the slivers.
        DropZeroAreaTriangles(input, indices);
        result = glmesh2(static_cast<int>(indices.size()), steps, input.data(), static_cast<int>(input.size()),
                         indices.data());
    } catch (const CPlaceException&) {
        // An outline refused by the check above leaves this method as an exception, with the
        // failure flag still unset. Only the other engine exceptions turn into an empty shape
        // below.
        throw;
    } catch (const Engine::CException& e) {
        // A degenerate outline from content must not stop the place: the shape stays empty until the next Reset,
        // and the place's reporter gets the reason at once (the sprite check may never come).
        m_bBuildFailed = true;
        m_sBuildError = e.GetMessage();
        m_vertices.clear();
        m_indices.clear();
        if (IPlaceMessageSink* pReporter = mesh.GetDocument().GetReporter())
            pReporter->OnMessage(m_sBuildError);
        return;
    }
    m_sBuildError = Engine::CString();
    m_vertices.resize(result.vertices.size());
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        const CPlaceMeshVertex& v = result.vertices[i];
        // Texture coordinates are set from the refined positions, so the sprite spans the unit
        // square whatever refinement did to the coordinates it was given.
        m_vertices[i] = CPlaceMeshVertex{v.x, v.y, v.z, 0xFFFFFFFFu, v.x, v.y};
    }
    // Keeps whole triangles only: 10 indices would be cut to 9.
    m_indices.assign(result.indices.begin(), result.indices.begin() + (result.indices.size() / 3) * 3);
    // Existing weights stay at their index, surplus ones are cut and new ones start at 1. With 4
    // weights and 6 vertices, the last two get 1.
    m_weights.resize(m_vertices.size(), 1.0f);
}

void CPlaceMeshSplineNoiseModifier::CopyRestMesh()
{
    CPlaceMeshGeometry& geometry = GetMeshObject()->GetGeometry();
    // Both resizes must precede the copies, which write through iterators and do not grow the
    // target.
    geometry.ResizeVertices(m_vertices.size());
    geometry.ResizeIndices(m_indices.size());
    std::copy(m_vertices.begin(), m_vertices.end(), geometry.vertices.begin());
    std::copy(m_indices.begin(), m_indices.end(), geometry.indices.begin());
}

void CPlaceMeshSplineNoiseModifier::Apply(double dTime, double)
{
    CPlaceMeshObject& mesh = *GetMeshObject();
    // The whole shape is drawn as one part, which has to exist before its sprite is set and its
    // triangle count is written.
    mesh.GetParts().resize(1);
    const CPlaceTexRect frame = SetPartSprite(*this, 0, m_pSprite);
    const Engine::Geometry::CSpline* pMask = mesh.GetMask();
    // Fewer than three keys enclose no area to fill. The rest mesh is built only while it is
    // empty, so later changes to the spline wait for a Reset.
    if (pMask && pMask->GetKeyCount() >= 3 && m_vertices.empty() && !m_bBuildFailed) {
        BuildRestMesh();
        // Copied here even if the vertex count already matches, because the size check below would
        // then miss a rebuilt mesh with different triangles.
        CopyRestMesh();
    }
    CPlaceMeshGeometry& geometry = mesh.GetGeometry();
    // Another modifier on the same mesh may have left another vertex count behind.
    if (geometry.vertices.size() != m_vertices.size())
        CopyRestMesh();
    mesh.GetParts()[0].nTriangles = static_cast<int32_t>(geometry.indices.size() / 3);
    // Multiplied in double and narrowed afterwards. Speed 0.15 at time 10 gives a phase of 1.5.
    const float fPhase = static_cast<float>(m_fSpeed * dTime);
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        const CPlaceMeshVertex& rest = m_vertices[i];
        CPlaceMeshVertex& out = geometry.vertices[i];
        const float fWeight = i < m_weights.size() ? m_weights[i] : 1.0f;
        const float hx = fWeight * m_fStrenghtX;
        const float hy = fWeight * m_fStrenghtY;
        if (m_b3DNoise) {
            // Both axes sample the noise at the vertex's xy position with the phase as third
            // coordinate, so the pattern changes in place. The added 77 takes y from another
            // slice, which keeps the two axes from moving in step.
            const float fx = rest.x * m_fFrequency, fy = rest.y * m_fFrequency;
            out.x = hx != 0.0f ? rest.x + hx * Engine::Geometry::Noise3D(fx, fy, fPhase) : rest.x;
            out.y = hy != 0.0f ? rest.y + hy * Engine::Geometry::Noise3D(fx, fy, fPhase + 77.0f) : rest.y;
        } else {
            if (hx != 0.0f)
                out.x = rest.x + hx * Engine::Geometry::Noise1D(fPhase + rest.x * m_fFrequency);
            if (hy != 0.0f)
                out.y = rest.y + hy * Engine::Geometry::Noise1D(m_fFrequency * rest.y + fPhase + 577.0f);
        }
        // Maps the rest coordinate into the sprite's frame: with u0 = 0.25 and u1 = 0.5, a rest u
        // of 0.5 becomes 0.375.
        out.u = rest.u * (frame.u1 - frame.u0) + frame.u0;
        out.v = rest.v * (frame.v1 - frame.v0) + frame.v0;
        out.nColor = rest.nColor;
    }
}

void CPlaceMeshSplineNoiseModifier::VisitMarkedSprites(IPlaceMessageSink& reporter)
{
    CPlaceBaseMeshModifier::VisitMarkedSprites(reporter);
    CPlaceMeshObject& mesh = *GetMeshObject();
    const Engine::Geometry::CSpline* pMask = mesh.GetMask();
    if (!pMask)
        return;
    for (const auto& key : pMask->GetKeys()) {
        const Engine::Geometry::CVector3* points[] = {&key.position, &key.inHandle, &key.outHandle};
        for (const Engine::Geometry::CVector3* p : points) {
            if (InRange(p->x) && InRange(p->y))
                continue;
            reporter.OnMessage(Engine::CString::Format("Mesh modifier spline in mesh object '%s' is out of range",
                                                       mesh.GetName().CStr()));
            // One message per mesh object is enough, so the search ends at the first stray point.
            return;
        }
    }
}

// Writing uses the current version, while reading also takes older layouts by testing the version
// field by field. The order of reads must mirror the order of writes.
void CPlaceMeshSplineNoiseModifier::Serialize(CArchive& ar, int32_t)
{
    if (ar.IsWriting()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        SerializeSpriteKey(ar, *GetMeshObject(), m_pSprite);
        ar.WriteFloat(m_fStrenghtX);
        ar.WriteFloat(m_fStrenghtY);
        ar.WriteFloat(m_fSpeed);
        ar.WriteFloat(m_fFrequency);
        ar.WriteInt32(m_nMeshRefinements);
        ar.WriteInt32(m_nMeshOptimizations);
        ar.WriteFloat(m_fSplineSubdivideDistance);
        ar.WriteUInt32(m_b3DNoise ? 1u : 0u);
        ar.WriteUInt32(static_cast<uint32_t>(m_vertices.size()));
        for (const CPlaceMeshVertex& v : m_vertices) {
            ar.WriteVector3(v.x, v.y, v.z);
            ar.WriteUInt32(v.nColor);
            ar.WriteVector2(v.u, v.v);
        }
        ar.WriteUInt32(static_cast<uint32_t>(m_weights.size()));
        for (float w : m_weights)
            ar.WriteFloat(w);
        ar.WriteUInt32(static_cast<uint32_t>(m_indices.size()));
        // The cast keeps the 16 bits unchanged: index 40000 is written as -25536 and the reader's
        // cast turns it back into 40000.
        for (uint16_t n : m_indices)
            ar.WriteInt16(static_cast<int16_t>(n));
        ar.EndChunk();
        return;
    }
    const auto header = ar.ReadChunkHeader();
    if (header.id != kChunkId)
        SplineNoiseModifierFailChunk();
    const uint32_t nVersion = header.version;
    // Everything is read into locals and assigned at the end, so a chunk that fails halfway leaves
    // the members as they were.
    CPlaceSpriteRef* pSprite = nullptr;
    SerializeSpriteKey(ar, *GetMeshObject(), pSprite);
    float fStrenghtX = ar.ReadFloat();
    // Chunks before version 259 hold one strength, which serves both axes.
    float fStrenghtY = nVersion >= 259 ? ar.ReadFloat() : fStrenghtX;
    float fSpeed = ar.ReadFloat();
    float fFrequency = ar.ReadFloat();
    // Settings that an older chunk lacks keep the modifier's present values.
    int32_t nRefinements = m_nMeshRefinements, nOptimizations = m_nMeshOptimizations;
    float fSubdivide = m_fSplineSubdivideDistance;
    if (nVersion >= 258) {
        nRefinements = ar.ReadInt32();
        nOptimizations = ar.ReadInt32();
        fSubdivide = ar.ReadFloat();
    }
    bool b3DNoise = m_b3DNoise;
    if (nVersion >= 260)
        b3DNoise = (ar.ReadUInt32() & 1u) != 0;
    std::vector<float> weights = m_weights;
    // The size per vertex is 24 bytes: three floats of position, a 32-bit color and two floats of
    // texture coordinates. Before version 261 a weight followed each vertex, making 28.
    const uint32_t nVertices = ReadModifierCount(ar, nVersion >= 261 ? 24 : 28, SplineNoiseModifierFailChunk);
    std::vector<CPlaceMeshVertex> vertices(nVertices);
    if (nVersion < 261)
        weights.resize(nVertices, 1.0f);
    for (uint32_t i = 0; i < nVertices; ++i) {
        CPlaceMeshVertex& v = vertices[i];
        ar.ReadTriple32(v.x, v.y, v.z);
        v.nColor = ar.ReadUInt32();
        ar.ReadPair32(v.u, v.v);
        if (nVersion < 261)
            weights[i] = ar.ReadFloat();
    }
    if (nVersion >= 261) {
        weights.resize(ReadModifierCount(ar, 4, SplineNoiseModifierFailChunk), 1.0f);
        for (float& w : weights)
            w = ar.ReadFloat();
        // A chunk with fewer weights than vertices leaves the rest at full strength.
        if (weights.size() < vertices.size())
            weights.resize(vertices.size(), 1.0f);
    }
    std::vector<uint16_t> indices(ReadModifierCount(ar, 2, SplineNoiseModifierFailChunk));
    for (uint16_t& n : indices) {
        n = static_cast<uint16_t>(ar.ReadInt16());
        // With 4 vertices the highest valid index is 3, so 4 is refused; later code can then use
        // the indices without checking them.
        if (n >= vertices.size())
            SplineNoiseModifierFailChunk();
    }
    m_pSprite = pSprite;
    m_fStrenghtX = fStrenghtX;
    m_fStrenghtY = fStrenghtY;
    m_fSpeed = fSpeed;
    m_fFrequency = fFrequency;
    m_nMeshRefinements = nRefinements;
    m_nMeshOptimizations = nOptimizations;
    m_fSplineSubdivideDistance = fSubdivide;
    m_b3DNoise = b3DNoise;
    m_vertices = std::move(vertices);
    m_weights = std::move(weights);
    m_indices = std::move(indices);
    // Apply copies only when vertex counts differ, so without this a loaded mesh with the same
    // count as the old geometry would keep the old triangles.
    CopyRestMesh();
}

Engine::CRefPtr<CPlaceAnimObject> CPlaceMeshSplineNoiseModifier::CreateAnimObject()
{
    return CreateModifierAnimObject(ANIM_SPLINE_NOISE_MODIFIER, *this);
}

}  // namespace PlaceSDK
