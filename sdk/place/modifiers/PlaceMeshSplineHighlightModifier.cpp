/*
 * Cuts a band along the mesh object's mask spline to the shape of the sprite's frame parts and
 * fades it by vertex alpha. BuildBand does the costly work and caches vertices, indices, triangle
 * counts per part and one spline parameter per vertex. Apply copies that cache into the geometry
 * and derives the alphas from offset, length and direction mode, so animating those needs no
 * rebuild. Changing sprite, segments or width rebuilds the band at once; Refresh also remeasures
 * the mask first. Serialize stores the finished band, and reading takes it over without building
 * it again.
 */
#include "sdk/place/modifiers/PlaceMeshSplineHighlightModifier.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Tessellator.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "sdk/place/PlaceSpriteFiles.h"
#include "sdk/place/modifiers/ModifierChunk.h"
#include "sdk/place/modifiers/PlaceModifierRegistration.h"
#include "sdk/place/modifiers/SplinePath.h"

#include <algorithm>
#include <cmath>

namespace PlaceSDK {
namespace {

using Self = CPlaceMeshSplineHighlightModifier;
using Engine::Geometry::CSpline;
using Engine::Geometry::CVector3;

const bool s_bMeshSplineHighlightModifierRegistered = [] {
    // The band uses every frame part, so its sprite is not held to whole frames.
    CModifierRegistration<Self>("PlaceSDK::CPlaceMeshSplineHighlightModifier", "Spline Highlight Modifier")
        .Property<&Self::SetSprite, &Self::GetSprite>("Sprite")
        .Property<&Self::SetSegments, &Self::GetSegments>("Segments")
        .Property<&Self::SetOffset, &Self::GetOffset>("Offset").DisplayScale(100.0f)
        .Property<&Self::SetLength, &Self::GetLength>("Length").DisplayScale(100.0f)
        .Property<&Self::SetWidth, &Self::GetWidth>("Width").DisplayScale(100.0f)
        .Property<&Self::SetNormalizeSpline, &Self::GetNormalizeSpline>("NormalizeSpline")
        .Property<&Self::SetBothDirections, &Self::GetBothDirections>("BothDirections");
    return true;
}();

[[noreturn]] void SplineHighlightModifierFailChunk() { throw Engine::CException("Can't read modifier chunk"); }

// These bits are part of the stored chunk from version 259 on, so their positions must stay as
// they are.
constexpr uint32_t kFlagNormalizeSpline = 1u << 0;
constexpr uint32_t kFlagBothDirections = 1u << 1;
// As many vertices as a 16-bit index can address, 0 to 65535. The segment limit below follows from
// it as 21845.
constexpr size_t kMaxBandVertices = 65536;
// A piece that crosses a part gives it at least a triangle: more pieces than this could only be stored if nearly
// all of them missed every part, and tessellating each would take the loader minutes.
constexpr int32_t kMaxSegments = static_cast<int32_t>(kMaxBandVertices / 3);

// A curve needs two keys to have a segment, and BuildBand divides by the segment count, so it must
// be above 0. BuildBand and Apply share this test.
const CSpline* UsableMask(const CPlaceMeshObject& mesh, int32_t nSegments)
{
    const CSpline* pMask = mesh.GetMask();
    return (pMask && pMask->GetKeyCount() >= 2 && nSegments > 0) ? pMask : nullptr;
}

bool IsFinite(const CVector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The first frame of the sprite, when it has sprite data with a frame.
const SprSDK::CSprFrame* FirstFrame(const CPlaceSpriteRef* pSprite)
{
    if (!pSprite || !pSprite->m_pSprite || pSprite->m_pSprite->m_Frames.empty())
        return nullptr;
    return &*pSprite->m_pSprite->m_Frames.begin();
}

// Where a frame part lies in the normalised space and in its texture.
struct SPartArea {
    // The defaults stand for an object without a sprite frame: one area over the whole unit
    // square, where every texture coordinate comes out as 0.
    float x0 = 0.0f, y0 = 0.0f, x1 = 1.0f, y1 = 1.0f;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    bool bRotated = false;
    // A frame of no width or height covers nothing.
    bool bEmpty = false;

    // A rotated part runs u along y and v along x.
    void TexCoords(float x, float y, float& u, float& v) const
    {
        // The position as a fraction of the part. At fx 0.25 and fy 0.75 an upright part samples a
        // quarter along u and three quarters along v; a rotated one does the reverse.
        const float fx = (x - x0) / (x1 - x0);
        const float fy = (y - y0) / (y1 - y0);
        u = u0 + (bRotated ? fy : fx) * (u1 - u0);
        v = v0 + (bRotated ? fx : fy) * (v1 - v0);
    }
};

SPartArea AreaOf(const SprSDK::CSprFramePart& part, float fFrameWidth, float fFrameHeight)
{
    SPartArea area;
    // Written as a negated test so that a size that is not a number counts as empty too. It guards
    // the divisions below.
    if (!(fFrameWidth > 0.0f && fFrameHeight > 0.0f)) {
        area.bEmpty = true;
        return area;
    }
    area.x0 = static_cast<float>(part.m_OffsetX) / fFrameWidth;
    area.y0 = static_cast<float>(part.m_OffsetY) / fFrameHeight;
    // The offset places the part in the frame and its rectangle gives the size: offset 10, left
    // 100 and right 150 in a frame 200 wide span 0.05 to 0.3.
    area.x1 = static_cast<float>(part.m_OffsetX + part.m_Right - part.m_Left) / fFrameWidth;
    area.y1 = static_cast<float>(part.m_OffsetY + part.m_Bottom - part.m_Top) / fFrameHeight;
    const Engine::Graphics::SprFile::CFrameUV uv = Engine::Graphics::SprFile::CAnimSprite::GetFrameUV(part);
    area.u0 = uv.m_Left;
    area.v0 = uv.m_Top;
    area.u1 = uv.m_Right;
    area.v1 = uv.m_Bottom;
    area.bRotated = part.m_bRotated;
    return area;
}

}  // namespace

CPlaceMeshSplineHighlightModifier::CPlaceMeshSplineHighlightModifier(CPlaceMeshObject* pMeshObject)
    : CPlaceBaseMeshModifier(pMeshObject)
{
    // The length table has to be current before BuildBand, which copies the mask with its table to
    // turn nearest points into parameters.
    if (CSpline* pMask = GetMeshObject()->GetMask())
        pMask->RebuildLengthTable();
    BuildBand();
}

void CPlaceMeshSplineHighlightModifier::SetSprite(CPlaceSpriteRef* pSprite)
{
    // An unchanged pointer skips the rebuild, which would tessellate every piece against every
    // part. If the data behind the same sprite changes, Reset builds the band again.
    if (pSprite == m_pSprite)
        return;
    m_pSprite = pSprite;
    BuildBand();
}

void CPlaceMeshSplineHighlightModifier::SetSegments(int32_t nSegments)
{
    if (nSegments == m_nSegments)
        return;
    m_nSegments = nSegments;
    BuildBand();
}

void CPlaceMeshSplineHighlightModifier::SetWidth(float fWidth)
{
    // NaN is never equal, so it rebuilds too.
    if (fWidth == m_fWidth)
        return;
    m_fWidth = fWidth;
    BuildBand();
}

// Leaves the mask's length table alone; after a change to the mask itself Refresh is the one to
// call.
void CPlaceMeshSplineHighlightModifier::Reset() { BuildBand(); }

void CPlaceMeshSplineHighlightModifier::Refresh()
{
    if (CSpline* pMask = GetMeshObject()->GetMask())
        pMask->RebuildLengthTable();
    BuildBand();
}

void CPlaceMeshSplineHighlightModifier::ClearBand()
{
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<uint16_t>().swap(m_bandIndices);
    std::vector<CPlaceMeshVertex>().swap(m_bandVertices);
    std::vector<float>().swap(m_bandParameters);
}

std::pair<CVector3, CVector3> CPlaceMeshSplineHighlightModifier::GetBandEdgePoints(float s) const
{
    const CPlaceMeshObject& mesh = *GetMeshObject();
    // Without any key there is no path to follow, and both edge points are (0, 0, 0).
    if (!mesh.GetMask() || mesh.GetMask()->GetKeyCount() == 0)
        return {};
    const CSplinePathPoint at = GetSplinePathPoint(mesh, *mesh.GetMask(), s, m_bNormalizeSpline);
    const CPlaceTransform& transform = mesh.GetTransform();
    const float fWidth = transform.size.x * transform.scale.x;
    const float fHeight = transform.size.y * transform.scale.y;
    // The tangent turned by 90 degrees, with y stretched by width over height because normalised y
    // spans the height. On a 200 by 100 object the tangent (1, 0) gives the normal (0, 2); a width
    // of 0.1 then puts the edges 0.2 to either side, which is 20 units, or 0.1 of the object's
    // width. m_fWidth is therefore half the band's full width.
    const CVector3 normal{-at.tangent.y, at.tangent.x * fWidth / fHeight, at.tangent.z};
    return {at.point - normal * m_fWidth, at.point + normal * m_fWidth};
}

void CPlaceMeshSplineHighlightModifier::BuildBand()
{
    CPlaceMeshObject& mesh = *GetMeshObject();
    const CSpline* pMask = UsableMask(mesh, m_nSegments);
    if (!pMask || m_nSegments > kMaxSegments) {
        ClearBand();
        return;
    }
    Engine::Geometry::CTessellator tessellator;
    // Keeps only what both contours cover. They run the same way round, so their overlap has
    // winding number 2, while a region inside just one of them has 1 and is dropped. This is what
    // clips a piece to its part.
    tessellator.SetWindingAbsGeqTwo();

    const SprSDK::CSprFrame* pFrame = FirstFrame(m_pSprite);
    std::vector<SPartArea> areas;
    if (pFrame) {
        for (const SprSDK::CSprFramePart& part : pFrame->m_Parts)
            areas.push_back(AreaOf(part, static_cast<float>(pFrame->m_Width), static_cast<float>(pFrame->m_Height)));
    } else {
        areas.push_back(SPartArea{});
    }
    // One entry per area, even for an area that receives no triangles, because Apply matches
    // counts and textures by index.
    m_partTriangles.assign(areas.size(), 0);
    ClearBand();

    const float fStep = 1.0f / static_cast<float>(m_nSegments);
    // Any failure leaves an empty band rather than a partial one.
    auto abandon = [&] {
        ClearBand();
        std::fill(m_partTriangles.begin(), m_partTriangles.end(), 0);
    };
    // Parts form the outer loop so that each part's triangles lie in one unbroken run of the index
    // list, in part order.
    for (size_t i = 0; i < areas.size(); ++i) {
        const SPartArea& area = areas[i];
        size_t nPartIndices = 0;
        // An empty area skips all pieces but keeps its place and a count of 0, so the parts after
        // it keep their index.
        for (int32_t j = 0; j < m_nSegments && !area.bEmpty; ++j) {
            // With 20 segments a step is 0.05, and piece 3 spans 0.15 to 0.2.
            const float s0 = static_cast<float>(j) * fStep;
            const float s1 = fStep + static_cast<float>(j) * fStep;
            const auto [p0Low, p0High] = GetBandEdgePoints(s0);
            const auto [p1Low, p1High] = GetBandEdgePoints(s1);
            // The tessellator cannot sort points that are not numbers (a NaN width, an owner of no height).
            if (!IsFinite(p0Low) || !IsFinite(p0High) || !IsFinite(p1Low) || !IsFinite(p1High)) {
                abandon();
                return;
            }
            // The buffers must hold this piece alone, since everything in them is appended to the
            // band below.
            tessellator.FreeBuffers();
            try {
                tessellator.BeginPolygon();
                tessellator.BeginContour();
                // This order gives the piece the same direction as the part's contour. Reversed,
                // the windings would cancel to 0 in the overlap and nothing would be left. Corners
                // may lie outside the part; their texture coordinates are then extrapolated, which
                // suits interpolation along the cut edges because the mapping is linear.
                for (const CVector3& p : {p0High, p0Low, p1Low, p1High}) {
                    float u = 0.0f;
                    float v = 0.0f;
                    area.TexCoords(p.x, p.y, u, v);
                    tessellator.AddVertex(p.x, p.y, p.z, 0xFFFFFFFFu, u, v);
                }
                tessellator.EndContour();
                tessellator.BeginContour();
                tessellator.AddVertex(area.x0, area.y0, 0.0f, 0xFFFFFFFFu, area.u0, area.v0);
                // The corners carry the values TexCoords would give. For a rotated part, (x1, y0)
                // has fx 1 and fy 0 and so gets u0 and v1.
                if (area.bRotated) {
                    tessellator.AddVertex(area.x1, area.y0, 0.0f, 0xFFFFFFFFu, area.u0, area.v1);
                    tessellator.AddVertex(area.x1, area.y1, 0.0f, 0xFFFFFFFFu, area.u1, area.v1);
                    tessellator.AddVertex(area.x0, area.y1, 0.0f, 0xFFFFFFFFu, area.u1, area.v0);
                } else {
                    tessellator.AddVertex(area.x1, area.y0, 0.0f, 0xFFFFFFFFu, area.u1, area.v0);
                    tessellator.AddVertex(area.x1, area.y1, 0.0f, 0xFFFFFFFFu, area.u1, area.v1);
                    tessellator.AddVertex(area.x0, area.y1, 0.0f, 0xFFFFFFFFu, area.u0, area.v1);
                }
                tessellator.EndContour();
                tessellator.EndPolygon();
            } catch (const Engine::CException&) {
                abandon();
                return;
            }
            // Done before the count is taken, so vertices that no triangle uses do not count
            // toward the limit.
            tessellator.RemoveUnusedVertices();
            const size_t nBase = m_bandVertices.size();
            const size_t nVertices = static_cast<size_t>(tessellator.GetVertexCount());
            // Beyond 16-bit indices the band could not be drawn as stored.
            if (nBase + nVertices > kMaxBandVertices) {
                abandon();
                return;
            }
            const Engine::Geometry::CTessellator::CVertex* pVertices = tessellator.GetVertices();
            for (size_t k = 0; k < nVertices; ++k) {
                const auto& t = pVertices[k];
                m_bandVertices.push_back(CPlaceMeshVertex{t.x, t.y, t.z, t.attribute, t.u, t.v});
            }
            const uint16_t* pIndices = tessellator.GetIndices();
            for (int k = 0; k < tessellator.GetIndexCount(); ++k)
                m_bandIndices.push_back(static_cast<uint16_t>(pIndices[k] + nBase));
            nPartIndices += static_cast<size_t>(tessellator.GetIndexCount());
        }
        m_partTriangles[i] = static_cast<int32_t>(nPartIndices / 3);
    }

    // Nearest points are searched where the spline is measured as wide as high, so that the owner's aspect does
    // not pull them toward one axis; the arc-length table stays the unscaled one.
    const CPlaceTransform& transform = mesh.GetTransform();
    const float fAspect = (transform.size.y * transform.scale.y) / (transform.size.x * transform.scale.x);
    // Works on a copy, as the mask itself must not change. Keys and handles are scaled alike,
    // which stretches the curve as a whole, so a segment and its t still name the same point on
    // the unscaled spline.
    CSpline scaled = *pMask;
    for (CSpline::CKeyPoint& key : scaled.GetKeys()) {
        key.position.y *= fAspect;
        key.inHandle.y *= fAspect;
        key.outHandle.y *= fAspect;
    }
    m_bandParameters.resize(m_bandVertices.size());
    for (size_t k = 0; k < m_bandVertices.size(); ++k) {
        CVector3 p{m_bandVertices[k].x, m_bandVertices[k].y, m_bandVertices[k].z};
        // The copied keys come straight from the mask without the object's flips, so the vertex is
        // mirrored back first: 0.2 becomes 0.8. This must precede the aspect scaling, since 1 - y
        // mirrors only while y runs from 0 to 1.
        if (mesh.HasFlag(CPlaceObject::FLAG_FLIP_Y))
            p.y = 1.0f - p.y;
        if (mesh.HasFlag(CPlaceObject::FLAG_FLIP_X))
            p.x = 1.0f - p.x;
        p.y *= fAspect;
        int nSegment = 0;
        float t = 0.0f;
        scaled.FindNearestPoint(p, nSegment, t);
        m_bandParameters[k] = scaled.SegmentToParameter(nSegment, t);
    }
}

void CPlaceMeshSplineHighlightModifier::Apply(double, double)
{
    CPlaceMeshObject& mesh = *GetMeshObject();
    CPlaceMeshGeometry& geometry = mesh.GetGeometry();
    const CSpline* pMask = UsableMask(mesh, m_nSegments);
    if (!pMask) {
        // Without a usable mask the mesh becomes one empty part, even when a band is still cached.
        mesh.GetParts().assign(1, CPlaceMeshPart{});
        geometry.ResizeVertices(0);
        geometry.ResizeIndices(0);
        return;
    }
    geometry.ResizeVertices(m_bandVertices.size());
    geometry.ResizeIndices(m_bandIndices.size());
    std::copy(m_bandVertices.begin(), m_bandVertices.end(), geometry.vertices.begin());
    std::copy(m_bandIndices.begin(), m_bandIndices.end(), geometry.indices.begin());

    const SprSDK::CSprFrame* pFrame = FirstFrame(m_pSprite);
    std::vector<CPlaceMeshPart>& parts = mesh.GetParts();
    // The cached counts decide how many parts there are; the sprite only supplies their textures.
    parts.assign(m_partTriangles.size(), CPlaceMeshPart{});
    size_t nPart = 0;
    if (pFrame) {
        for (const SprSDK::CSprFramePart& framePart : pFrame->m_Parts) {
            // The frame can have more parts than the band, for instance when the band came from an
            // archive; the surplus is ignored. Band parts beyond the frame's keep the default
            // texture.
            if (nPart >= parts.size())
                break;
            parts[nPart++].pTexture = framePart.m_pImage;
        }
    }
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i].nTriangles = m_partTriangles[i];

    const bool bClosed = pMask->IsClosed();
    const float fInverse = 1.0f / m_fLength;
    for (size_t k = 0; k < geometry.vertices.size() && k < m_bandParameters.size(); ++k) {
        float d = m_bandParameters[k] - m_fOffset;
        // On a closed spline the window may run across the start: parameter 0.1 with offset 0.9
        // gives -0.8, which wraps to 0.2 past the offset.
        if (bClosed)
            d = WrapUnit(d);
        float g = 0.0f;
        if (m_fLength == 0.0f) {
            // An empty window is a step at Offset: the ramp is opaque from there on, the bump shows nothing.
            g = (!m_bBothDirections && d >= 0.0f) ? 1.0f : 0.0f;
        } else {
            // The place within the window as a fraction: parameter 0.3, offset 0.2 and length 0.4
            // give 0.25.
            const float e = d * fInverse;
            if (m_bBothDirections) {
                if (e >= 0.0f && e <= 1.0f) {
                    // A tent that peaks at 1 in the middle of the window, rounded by the next
                    // line: at e 0.25 f is 0.5 and g is 0.75. Outside the window g stays 0.
                    const float f = e <= 0.5f ? 2.0f * e : 2.0f - 2.0f * e;
                    g = f * (2.0f - f);
                }
            } else if (e >= 1.0f) {
                // Past its window the ramp stays opaque, unlike the bump.
                g = 1.0f;
            } else if (e >= 0.0f) {
                g = Engine::EaseInOutQuad(e);
            }
        }
        // The cast truncates, so 1 gives 255, the largest value eight bits hold, and 0.75 gives
        // 191. The alpha goes into the top byte over white, replacing the cached colour.
        const uint32_t a = static_cast<uint32_t>(static_cast<int32_t>(g * 255.5f));
        geometry.vertices[k].nColor = (a << 24) | 0x00FFFFFFu;
    }
}

void CPlaceMeshSplineHighlightModifier::Serialize(CArchive& ar, int32_t)
{
    CPlaceMeshObject& mesh = *GetMeshObject();
    if (ar.IsWriting()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        SerializeSpriteKey(ar, mesh, m_pSprite);
        ar.WriteFloat(m_fLength);
        ar.WriteFloat(m_fOffset);
        ar.WriteFloat(m_fWidth);
        ar.WriteInt32(m_nSegments);
        ar.WriteUInt32((m_bNormalizeSpline ? kFlagNormalizeSpline : 0u) |
                       (m_bBothDirections ? kFlagBothDirections : 0u));
        ar.WriteUInt32(static_cast<uint32_t>(m_partTriangles.size()));
        for (int32_t nCount : m_partTriangles)
            ar.WriteInt32(nCount);
        ar.WriteUInt32(static_cast<uint32_t>(m_bandVertices.size()));
        for (size_t k = 0; k < m_bandVertices.size(); ++k) {
            const CPlaceMeshVertex& vertex = m_bandVertices[k];
            ar.WriteVector3(vertex.x, vertex.y, vertex.z);
            ar.WriteUInt32(vertex.nColor);
            ar.WriteVector2(vertex.u, vertex.v);
            // A vertex without a parameter gets 0, so that every vertex record keeps the same
            // size.
            ar.WriteFloat(k < m_bandParameters.size() ? m_bandParameters[k] : 0.0f);
        }
        ar.WriteUInt32(static_cast<uint32_t>(m_bandIndices.size()));
        for (uint16_t nIndex : m_bandIndices)
            ar.WriteInt16(static_cast<int16_t>(nIndex));
        ar.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != kChunkId)
        SplineHighlightModifierFailChunk();
    CPlaceSpriteRef* pSprite = nullptr;
    SerializeSpriteKey(ar, mesh, pSprite);
    const float fLength = ar.ReadFloat();
    const float fOffset = ar.ReadFloat();
    const float fWidth = ar.ReadFloat();
    const int32_t nSegments = ar.ReadInt32();
    bool bNormalize = m_bNormalizeSpline;
    bool bBoth = m_bBothDirections;
    // Chunks before version 259 hold one byte for the normalise switch and nothing for the
    // direction mode, which then keeps its current value.
    if (header.version < 259) {
        bNormalize = ar.ReadInt8() != 0;
    } else {
        const uint32_t nFlags = ar.ReadUInt32();
        bNormalize = (nFlags & kFlagNormalizeSpline) != 0;
        bBoth = (nFlags & kFlagBothDirections) != 0;
    }
    std::vector<int32_t> partTriangles(ReadModifierCount(ar, 4, SplineHighlightModifierFailChunk));
    // Summed in 64 bits so that large counts cannot wrap round and slip under the check against
    // the indices.
    int64_t nTriangles = 0;
    for (int32_t& nCount : partTriangles) {
        nCount = ar.ReadInt32();
        // A negative count could otherwise hide an oversized one in the sum.
        if (nCount < 0)
            SplineHighlightModifierFailChunk();
        nTriangles += nCount;
    }
    // A stored vertex takes 28 bytes: 12 for the position, 4 for the colour, 8 for u and v and 4
    // for its parameter.
    const uint32_t nVertices = ReadModifierCount(ar, 28, SplineHighlightModifierFailChunk);
    std::vector<CPlaceMeshVertex> vertices(nVertices);
    std::vector<float> parameters(nVertices);
    for (uint32_t k = 0; k < nVertices; ++k) {
        CPlaceMeshVertex& vertex = vertices[k];
        ar.ReadTriple32(vertex.x, vertex.y, vertex.z);
        vertex.nColor = ar.ReadUInt32();
        ar.ReadPair32(vertex.u, vertex.v);
        parameters[k] = ar.ReadFloat();
    }
    std::vector<uint16_t> indices(ReadModifierCount(ar, 2, SplineHighlightModifierFailChunk));
    for (uint16_t& nIndex : indices) {
        nIndex = static_cast<uint16_t>(ar.ReadInt16());
        // Compared with the count just read, not with the current band; with no vertices any index
        // fails.
        if (nIndex >= nVertices)
            SplineHighlightModifierFailChunk();
    }
    // The parts draw their runs of triangles one after the other out of the indices.
    if (nTriangles > static_cast<int64_t>(indices.size() / 3))
        SplineHighlightModifierFailChunk();
    // Nothing is assigned before the last check, so a chunk that fails leaves the modifier
    // unchanged. The members are set directly because SetSprite, SetSegments and SetWidth would
    // rebuild the band that was just read.
    m_pSprite = pSprite;
    m_fLength = fLength;
    m_fOffset = fOffset;
    m_fWidth = fWidth;
    m_nSegments = nSegments;
    m_bNormalizeSpline = bNormalize;
    m_bBothDirections = bBoth;
    m_partTriangles = std::move(partTriangles);
    m_bandVertices = std::move(vertices);
    m_bandParameters = std::move(parameters);
    m_bandIndices = std::move(indices);
}

Engine::CRefPtr<CPlaceAnimObject> CPlaceMeshSplineHighlightModifier::CreateAnimObject()
{
    return CreateModifierAnimObject(ANIM_SPLINE_HIGHLIGHT_MODIFIER, *this);
}

}  // namespace PlaceSDK
