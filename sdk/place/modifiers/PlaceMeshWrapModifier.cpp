/*
 * Bends a flat textured grid over patches spanned by control points. Once both patch counts are
 * set, ResetGrid lays the points out so that they describe the flat rectangle; Serialize can
 * replace counts and points together. On each update Apply first builds the flat vertex grid and,
 * if points, splits and vertices agree in number, lets BendGrid move the vertices onto the
 * patches. BendGrid indexes without checks of its own and relies on that test.
 */
#include "sdk/place/modifiers/PlaceMeshWrapModifier.h"

#include "engine/core/Archive.h"
#include "engine/core/PlaceException.h"
#include "sdk/place/modifiers/ModifierChunk.h"
#include "sdk/place/modifiers/PlaceModifierRegistration.h"

#include <cstdint>

namespace PlaceSDK {
namespace {

using Engine::Geometry::CVector2;
using Engine::Scene::CPointList;
using Engine::Scene::CPointWithControls;

// Handles a third of a cell long space a cubic's control points evenly, which makes it a straight
// line run at even speed; a freshly reset grid therefore stays flat.
constexpr float kThird = 0.33333334f;
// Ten floats a point.
constexpr int64_t kPointBytes = 40;

const bool s_bMeshWrapModifierRegistered = [] {
    using T = CPlaceMeshWrapModifier;
    CModifierRegistration<T>("PlaceSDK::CPlaceMeshWrapModifier", "Wrap Modifier")
        .SpriteProperty<&T::SetSprite, &T::GetSprite>("Sprite")
        .Property<&T::SetSegmentSplitX, &T::GetSegmentSplitX>("SegmentSplitX")
        .Property<&T::SetSegmentSplitY, &T::GetSegmentSplitY>("SegmentSplitY")
        .Property<&T::SetSegmentsX, &T::GetSegmentsX>("SegmentsX")
        .Property<&T::SetSegmentsY, &T::GetSegmentsY>("SegmentsY");
    return true;
}();

[[noreturn]] void WrapModifierFailChunk() { throw CPlaceException("Can't read modifier chunk"); }

// The points of a grid of both patch counts; 0 while either is unset.
int64_t PointCount(int32_t nSegmentsX, int32_t nSegmentsY)
{
    if (nSegmentsX <= 0 || nSegmentsY <= 0)
        return 0;
    // Widening to 64 bits comes before the additions, so even two counts of INT32_MAX give 2^62
    // without overflow; 3 by 2 patches give 4 * 3 = 12 points.
    return (int64_t{nSegmentsX} + 1) * (int64_t{nSegmentsY} + 1);
}

// Vertex steps across the whole grid; -1 (no grid) when the product leaves the int range.
int32_t GridSteps(int32_t nSplit, int32_t nSegments)
{
    const int64_t nSteps = int64_t{nSplit} * nSegments;
    return (nSteps < 0 || nSteps > INT32_MAX) ? -1 : static_cast<int32_t>(nSteps);
}

CVector2 operator*(float s, const CVector2& a) { return a * s; }

const CVector2& Position(const CPointWithControls& point) { return point.vectors[CPlaceMeshWrapModifier::POSITION]; }
CVector2 Handle(const CPointWithControls& point, CPlaceMeshWrapModifier::EHandle handle)
{
    return Position(point) + point.vectors[handle];
}

// Weights of a cubic Bezier's four control points at t. They sum to 1, and at t = 0 or 1 the first
// or last point alone counts; t = 0.5 gives 0.125, 0.375, 0.375 and 0.125.
struct SBernstein {
    float b[4];
    explicit SBernstein(float t)
    {
        const float s = 1.0f - t;
        b[0] = s * s * s;
        b[1] = 3.0f * t * s * s;
        b[2] = 3.0f * t * t * s;
        b[3] = t * t * t;
    }
    CVector2 Blend(const CVector2 (&p)[4]) const { return b[0] * p[0] + b[1] * p[1] + b[2] * p[2] + b[3] * p[3]; }
};

}  // namespace

void CPlaceMeshWrapModifier::SetSegmentsX(int32_t nSegments)
{
    if (nSegments <= 0 || m_nSegmentsX != 0)
        return;
    m_nSegmentsX = nSegments;
    // Whichever count arrives second builds the grid, since ResetGrid divides by both. After a
    // chunk has supplied two non-zero counts the setters no longer act, so loaded points are not
    // flattened.
    if (m_nSegmentsY != 0)
        ResetGrid();
}

void CPlaceMeshWrapModifier::SetSegmentsY(int32_t nSegments)
{
    if (nSegments <= 0 || m_nSegmentsY != 0)
        return;
    m_nSegmentsY = nSegments;
    if (m_nSegmentsX != 0)
        ResetGrid();
}

void CPlaceMeshWrapModifier::ResetGrid()
{
    // Needs both counts positive. With 2 by 1 patches dx is 0.5, so each row of points lies at x =
    // 0, 0.5 and 1 with horizontal handles of about 0.167 either way.
    m_points.assign(static_cast<size_t>(PointCount(m_nSegmentsX, m_nSegmentsY)), CPointWithControls());
    const float dx = 1.0f / static_cast<float>(m_nSegmentsX);
    const float dy = 1.0f / static_cast<float>(m_nSegmentsY);
    CPointWithControls* pPoint = m_points.data();
    for (int32_t i = 0; i <= m_nSegmentsY; ++i) {
        for (int32_t j = 0; j <= m_nSegmentsX; ++j, ++pPoint) {
            pPoint->vectors[POSITION] = {static_cast<float>(j) * dx, static_cast<float>(i) * dy};
            pPoint->vectors[HANDLE_A] = {-dx * kThird, 0.0f};
            pPoint->vectors[HANDLE_B] = {0.0f, -dy * kThird};
            pPoint->vectors[HANDLE_C] = {dx * kThird, 0.0f};
            pPoint->vectors[HANDLE_D] = {0.0f, dy * kThird};
        }
    }
}

void CPlaceMeshWrapModifier::SetAnimObject()
{
    if (m_nSegmentsX == 0 || m_nSegmentsY == 0)
        return;
    CPlaceBaseMeshModifier::SetAnimObject();
}

void CPlaceMeshWrapModifier::Serialize(CArchive& ar, int32_t)
{
    if (ar.IsWriting()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        SerializeSpriteKey(ar, *GetMeshObject(), m_pSprite);
        ar.WritePair32(m_nSegmentsX, m_nSegmentsY);
        ar.WritePair32(m_nSegmentSplitX, m_nSegmentSplitY);
        ar.WriteUInt32(static_cast<uint32_t>(m_points.size()));
        for (const CPointWithControls& point : m_points) {
            for (const CVector2& vector : point.vectors)
                ar.WriteVector2(vector.x, vector.y);
        }
        ar.EndChunk();
        return;
    }
    if (ar.ReadChunkHeader().id != kChunkId)
        WrapModifierFailChunk();
    CPlaceSpriteRef* pSprite = nullptr;
    SerializeSpriteKey(ar, *GetMeshObject(), pSprite);
    int32_t nSegmentsX = 0;
    int32_t nSegmentsY = 0;
    int32_t nSplitX = 0;
    int32_t nSplitY = 0;
    ar.ReadPair32(nSegmentsX, nSegmentsY);
    ar.ReadPair32(nSplitX, nSplitY);
    if (nSegmentsX < 0 || nSegmentsY < 0 || nSplitX < 0 || nSplitY < 0)
        WrapModifierFailChunk();
    const uint32_t nPoints = ReadModifierCount(ar, kPointBytes, WrapModifierFailChunk);
    // With 3 by 2 patches 12 points pass, and so does 0, which leaves the picture flat; with
    // either count at 0, a non-empty list is refused.
    if (nPoints != 0 && nPoints != PointCount(nSegmentsX, nSegmentsY))
        WrapModifierFailChunk();
    CPointList points(nPoints);
    for (CPointWithControls& point : points) {
        for (CVector2& vector : point.vectors)
            ar.ReadPair32(vector.x, vector.y);
    }
    // Members change from here on, after the last read that can throw. A new field must be read
    // into a local above this point, or a failed load would leave old and new values mixed.
    m_pSprite = pSprite;
    m_nSegmentsX = nSegmentsX;
    m_nSegmentsY = nSegmentsY;
    m_nSegmentSplitX = nSplitX;
    m_nSegmentSplitY = nSplitY;
    m_points = std::move(points);
}

void CPlaceMeshWrapModifier::Apply(double, double)
{
    CPlaceMeshObject& mesh = *GetMeshObject();
    mesh.GetParts().resize(1);
    const CPlaceTexRect frame = SetPartSprite(*this, 0, m_pSprite);
    CPlaceMeshGeometry& geometry = mesh.GetGeometry();
    const int32_t nStepsX = GridSteps(m_nSegmentSplitX, m_nSegmentsX);
    const int32_t nStepsY = GridSteps(m_nSegmentSplitY, m_nSegmentsY);
    BuildGrid(geometry, 1.0f, 1.0f, nStepsX, nStepsY, 0.0f, 0.0f, frame.u0, frame.v0, frame.u1, frame.v1);
    // The samples are written by computed index, so the grid must be the one the patches and splits describe.
    const int64_t nGridVertices = (int64_t{nStepsX} + 1) * (int64_t{nStepsY} + 1);
    // GetPoints hands out the list for writing and the splits are set unchecked, so the sizes are
    // compared on each update. Patches of 3 by 2 with splits of 4 need 12 points and 13 * 9 = 117
    // vertices.
    if (!m_points.empty() && m_points.size() == static_cast<size_t>(PointCount(m_nSegmentsX, m_nSegmentsY)) &&
        m_nSegmentSplitX > 0 && m_nSegmentSplitY > 0 && nStepsX >= 0 && nStepsY >= 0 &&
        geometry.vertices.size() == static_cast<size_t>(nGridVertices))
        BendGrid(geometry);
    mesh.GetParts()[0].nTriangles = static_cast<int32_t>(geometry.indices.size() / 3);
}

void CPlaceMeshWrapModifier::BendGrid(CPlaceMeshGeometry& geometry) const
{
    const size_t nWidth = static_cast<size_t>(m_nSegmentSplitX) * static_cast<size_t>(m_nSegmentsX) + 1;
    const size_t nRow = static_cast<size_t>(m_nSegmentsX) + 1;
    for (int32_t j = 0; j < m_nSegmentsY; ++j) {
        for (int32_t k = 0; k < m_nSegmentsX; ++k) {
            const size_t nTopLeft = static_cast<size_t>(k) + static_cast<size_t>(j) * nRow;
            const CPointWithControls& tl = m_points[nTopLeft];
            const CPointWithControls& tr = m_points[nTopLeft + 1];
            const CPointWithControls& bl = m_points[nTopLeft + nRow];
            const CPointWithControls& br = m_points[nTopLeft + nRow + 1];

            // The Bezier net: its boundary from the corners and their handles, its inside bilinearly blended.
            CVector2 net[4][4];
            net[0][0] = Position(tl);
            net[0][1] = Handle(tl, HANDLE_C);
            net[0][2] = Handle(tr, HANDLE_A);
            net[0][3] = Position(tr);
            net[3][0] = Position(bl);
            net[3][1] = Handle(bl, HANDLE_C);
            net[3][2] = Handle(br, HANDLE_A);
            net[3][3] = Position(br);
            net[1][0] = Handle(tl, HANDLE_D);
            net[2][0] = Handle(bl, HANDLE_B);
            net[1][3] = Handle(tr, HANDLE_D);
            net[2][3] = Handle(br, HANDLE_B);
            for (int r = 1; r <= 3; ++r) {
                const float v = static_cast<float>(r) * kThird;
                for (int c = 1; c <= 3; ++c) {
                    const float u = static_cast<float>(c) * kThird;
                    // A Coons blend: the blends between opposite edges are added, and the bilinear
                    // corner part, then counted twice, is taken off once. At r or c = 3 this gives
                    // the edge point back apart from rounding, so in effect the four inner points
                    // are filled in.
                    const CVector2 corners = (1.0f - v) * ((1.0f - u) * net[0][0] + u * net[0][3]) +
                                             v * ((1.0f - u) * net[3][0] + u * net[3][3]);
                    net[r][c] = (1.0f - v) * net[0][c] + v * net[3][c] + (1.0f - u) * net[r][0] + u * net[r][3] -
                                corners;
                }
            }

            // Just the last row and column of patches write their far edge; elsewhere the next
            // patch writes it as its own start. Both patches derive the shared edge from the same
            // two points and handles, so no gap opens. Three patches at split 4 write 4 + 4 + 5 =
            // 13 columns.
            const int32_t nRows = m_nSegmentSplitY + (j == m_nSegmentsY - 1 ? 1 : 0);
            const int32_t nColumns = m_nSegmentSplitX + (k == m_nSegmentsX - 1 ? 1 : 0);
            for (int32_t m = 0; m < nRows; ++m) {
                const SBernstein weightsV(static_cast<float>(m) / static_cast<float>(m_nSegmentSplitY));
                // The net is reduced along v once per vertex row, leaving four points whose cubic
                // along u yields the row's vertices. That costs four blends a row and one a
                // vertex, instead of five a vertex.
                CVector2 columns[4];
                for (int c = 0; c < 4; ++c) {
                    const CVector2 column[4] = {net[0][c], net[1][c], net[2][c], net[3][c]};
                    columns[c] = weightsV.Blend(column);
                }
                const size_t nVertexRow = static_cast<size_t>(j) * static_cast<size_t>(m_nSegmentSplitY) +
                                          static_cast<size_t>(m);
                for (int32_t i = 0; i < nColumns; ++i) {
                    const SBernstein weightsU(static_cast<float>(i) / static_cast<float>(m_nSegmentSplitX));
                    const CVector2 point = weightsU.Blend(columns);
                    CPlaceMeshVertex& vertex =
                        geometry.vertices[static_cast<size_t>(k) * static_cast<size_t>(m_nSegmentSplitX) +
                                          static_cast<size_t>(i) + nWidth * nVertexRow];
                    // Position alone is replaced; the texture coordinates stay as BuildGrid set
                    // them, so the picture stretches with the vertices.
                    vertex.x = point.x;
                    vertex.y = point.y;
                }
            }
        }
    }
}

Engine::CRefPtr<CPlaceAnimObject> CPlaceMeshWrapModifier::CreateAnimObject()
{
    return CreateModifierAnimObject(ANIM_WRAP_MODIFIER, *this);
}

}  // namespace PlaceSDK
