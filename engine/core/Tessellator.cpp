/*
 * Turns polygon contours into vertices and a triangle list of 16-bit indices with the GLU
 * tessellator. The caller goes through BeginPolygon, BeginContour, AddVertex, EndContour and
 * EndPolygon; Tessellate does this for one polyline. GLU answers through CGluBridge, whose calls
 * reach the OnTess members, and these break fans and strips up into plain triangles in m_Indices.
 * GLU knows a vertex by its index in m_Vertices, so that array must not be reordered while a
 * polygon is open. BeginPolygon does not clear the output, so polygons add up, whereas Tessellate
 * starts afresh.
 */
#include "engine/core/Tessellator.h"

#include "engine/core/Exception.h"
#include "engine/core/Polyline.h"
#include "engine/platform/GluTessellator.h"

namespace Engine::Geometry {

namespace {

// Grows a full array as 32, 64, 128, ... elements, so that reused tessellators settle on one block.
template <typename T>
void ReserveForOneMore(std::vector<T>& array)
{
    if (array.size() < array.capacity())
        return;
    size_t nCapacity = array.capacity() == 0 ? 16 : array.capacity();
    array.reserve(nCapacity * 2);
}

} // namespace

// Passes the listener's calls to the owning tessellator. m_Glu is built with the bridge itself as
// its listener, so the bridge must stay at one address.
struct CTessellator::CGluBridge final : Platform::IGluTessListener
{
    explicit CGluBridge(CTessellator& owner) : m_Owner(owner), m_Glu(*this) {}

    void OnTessBegin(int nType) override { m_Owner.OnTessBegin(nType); }
    void OnTessVertex(int nIndex) override { m_Owner.OnTessVertex(nIndex); }
    int OnTessCombine(const double adCoords[3], const int anNeighbours[4], const float afWeights[4]) override
    {
        return m_Owner.OnTessCombine(adCoords, anNeighbours, afWeights);
    }
    void OnTessEnd() override { m_Owner.OnTessEnd(); }

    CTessellator& m_Owner;
    Platform::CGluTessellator m_Glu;
};

CTessellator::CTessellator() : m_pGlu(std::make_unique<CGluBridge>(*this))
{
    m_pGlu->m_Glu.SetBoundaryOnly(false);
    m_pGlu->m_Glu.SetWindingRule(Platform::CGluTessellator::WINDING_ODD);
    // A fixed normal spares GLU from deriving one from the points and keeps the orientation of the
    // output the same for each polygon.
    m_pGlu->m_Glu.SetNormal(0.0, 0.0, 1.0);
}

// Defined here because destroying m_pGlu needs the complete CGluBridge.
CTessellator::~CTessellator() = default;

void CTessellator::SetWindingAbsGeqTwo()
{
    m_pGlu->m_Glu.SetWindingRule(Platform::CGluTessellator::WINDING_ABS_GEQ_TWO);
}

void CTessellator::Tessellate(const CPolyline& polyline)
{
    // The rule stays set afterwards and also applies to polygons later built by hand on this
    // object.
    m_pGlu->m_Glu.SetWindingRule(Platform::CGluTessellator::WINDING_NONZERO);
    m_Vertices.clear();
    m_Indices.clear();
    BeginPolygon();
    BeginContour();
    for (const CVector3& p : polyline.GetPoints())
        AddVertex(p.x, p.y, p.z, 0, 0.0f, 0.0f);
    EndContour();
    EndPolygon();
}

void CTessellator::BeginPolygon()
{
    m_bTooManyVertices = false;
    m_pGlu->m_Glu.BeginPolygon();
}

void CTessellator::BeginContour()
{
    m_pGlu->m_Glu.BeginContour();
}

void CTessellator::AddVertex(float x, float y, float z, uint32_t attribute, float u, float v)
{
    // Past the 16-bit range the vertex is dropped and the failure reported when the polygon ends, never from here
    // in the middle of a contour.
    if (!AppendVertex({x, y, z, attribute, u, v}))
        return;
    // GLU works on the flat x, y outline, while the stored vertex keeps its z.
    m_pGlu->m_Glu.Vertex(x, y, 0.0, GetVertexCount() - 1);
}

void CTessellator::EndContour()
{
    m_pGlu->m_Glu.EndContour();
}

void CTessellator::EndPolygon()
{
    const int nError = m_pGlu->m_Glu.EndPolygon();
    // The flag is copied and cleared before either throw, so a failed polygon does not mark the
    // next one. A GLU error takes precedence.
    const bool bTooMany = m_bTooManyVertices;
    m_bTooManyVertices = false;
    if (nError != 0)
        throw CException("TessError(...) : FAILED : %d", nError);
    if (bTooMany)
        throw CException("CTessellator::AddVertex(...) : FAILED : Too many vertices");
}

void CTessellator::RemoveUnusedVertices()
{
    const int nVertices = GetVertexCount();
    // An entry is 0xFFFF for an unused vertex and 0 for a used one, until the second loop puts the
    // new index in place of the 0.
    std::vector<uint16_t> map(nVertices, 0xFFFF);
    int nUsed = 0;
    for (uint16_t nIndex : m_Indices) {
        if (nIndex >= nVertices)
            continue;
        if (map[nIndex] == 0xFFFF)
            ++nUsed;
        map[nIndex] = 0;
    }
    if (nUsed == nVertices)
        return;
    int nNext = 0;
    for (int i = 0; i < nVertices; ++i) {
        if (map[i] == 0) {
            // nNext never passes i, so a move overwrites only slots already dealt with. With four
            // vertices and indices 0, 3, 1, vertex 3 moves to slot 2 and the indices become 0, 2,
            // 1.
            m_Vertices[nNext] = m_Vertices[i];
            map[i] = static_cast<uint16_t>(nNext);
            ++nNext;
        }
    }
    m_Vertices.resize(nUsed);
    for (uint16_t& nIndex : m_Indices) {
        if (nIndex < nVertices)
            nIndex = map[nIndex];
    }
}

void CTessellator::FreeBuffers()
{
    // Swapping with an empty vector gives the memory back, which clear() would keep.
    std::vector<CVertex>().swap(m_Vertices);
    std::vector<uint16_t>().swap(m_Indices);
}

void CTessellator::OnTessBegin(int nType)
{
    m_nPrimitiveType = nType;
    m_nPrimitiveCounter = 0;
    m_nFirstVertex = -1;
}

void CTessellator::OnTessVertex(int nIndex)
{
    if (nIndex < 0)
        return;
    if (m_nPrimitiveType == PRIMITIVE_TRIANGLES) {
        AppendIndex(nIndex);
    } else if (m_nPrimitiveType == PRIMITIVE_TRIANGLE_FAN) {
        if (m_nPrimitiveCounter == 0)
            m_nFirstVertex = nIndex;
        if (m_nPrimitiveCounter < 3) {
            AppendIndex(nIndex);
        } else {
            // Read before the appends change the end of the array. A fan 0, 1, 2, 3 gives 0 1 2
            // and 0 2 3.
            const int nLast = m_Indices.back();
            AppendIndex(m_nFirstVertex);
            AppendIndex(nLast);
            AppendIndex(nIndex);
        }
    } else {
        if (m_nPrimitiveCounter < 3) {
            AppendIndex(nIndex);
        } else {
            // Every other triangle of a strip turns the other way; swapping two corners keeps one winding.
            const size_t nCount = m_Indices.size();
            int nA, nB;
            // A strip 0 to 4 gives 0 1 2, then 2 1 3, then 2 3 4. Both corners come from the
            // previous triangle and are fetched before the appends shift the end.
            if (m_nPrimitiveCounter % 2 == 0) {
                nA = m_Indices[nCount - 3];
                nB = m_Indices[nCount - 1];
            } else {
                nA = m_Indices[nCount - 1];
                nB = m_Indices[nCount - 2];
            }
            AppendIndex(nA);
            AppendIndex(nB);
            AppendIndex(nIndex);
        }
    }
    ++m_nPrimitiveCounter;
}

int CTessellator::OnTessCombine(const double adCoords[3], const int anNeighbours[4], const float afWeights[4])
{
    CVertex vertex;
    vertex.x = static_cast<float>(adCoords[0]);
    vertex.y = static_cast<float>(adCoords[1]);
    vertex.z = static_cast<float>(adCoords[2]);
    // Merged points come with fewer than four neighbours; the missing ones carry no weight.
    bool bFirst = true;
    for (int i = 0; i < 4; ++i) {
        const int n = anNeighbours[i];
        if (n < 0 || n >= GetVertexCount())
            continue;
        const CVertex& neighbour = m_Vertices[n];
        if (bFirst) {
            // The attribute is copied whole from the first valid neighbour, while u and v are
            // summed by weight.
            vertex.attribute = neighbour.attribute;
            bFirst = false;
        }
        vertex.u += afWeights[i] * neighbour.u;
        vertex.v += afWeights[i] * neighbour.v;
    }
    // OnTessVertex skips the -1, and the overflow surfaces in EndPolygon.
    if (!AppendVertex(vertex))
        return -1;
    return GetVertexCount() - 1;
}

void CTessellator::OnTessEnd()
{
    m_nPrimitiveCounter = -1;
    m_nPrimitiveType = -1;
    m_nFirstVertex = -1;
}

bool CTessellator::AppendVertex(const CVertex& vertex)
{
    if (GetVertexCount() >= MAX_VERTICES) {
        m_bTooManyVertices = true;
        return false;
    }
    ReserveForOneMore(m_Vertices);
    m_Vertices.push_back(vertex);
    return true;
}

void CTessellator::AppendIndex(int nIndex)
{
    ReserveForOneMore(m_Indices);
    m_Indices.push_back(static_cast<uint16_t>(nIndex));
}

} // namespace Engine::Geometry
