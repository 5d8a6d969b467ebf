#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Turns polygons into plain triangle lists through the platform's tessellator, for drawing and for area-weighted
// sampling. Mesh builders drive it contour by contour themselves: BeginPolygon, BeginContour, AddVertex per vertex,
// EndContour, EndPolygon (which throws on any failure), then RemoveUnusedVertices.

namespace Engine::Geometry {

class CPolyline;

class CTessellator
{
public:
    // 24 bytes: a position, one attribute word carried along, and texture coordinates.
    struct CVertex
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        uint32_t attribute = 0;
        float u = 0.0f;
        float v = 0.0f;
    };

    // Primitive kinds the platform tessellator reports.
    static constexpr int PRIMITIVE_TRIANGLES = 4;
    static constexpr int PRIMITIVE_TRIANGLE_STRIP = 5;
    static constexpr int PRIMITIVE_TRIANGLE_FAN = 6;
    // Indices are 16-bit.
    static constexpr int MAX_VERTICES = 65536;

    // Odd winding rule and normal (0, 0, 1) until Tessellate asks for non-zero winding.
    CTessellator();
    ~CTessellator();
    CTessellator(const CTessellator&) = delete;
    CTessellator& operator=(const CTessellator&) = delete;

    // From now on only areas that at least two contours cover (by absolute winding number) are filled, so two
    // contours of one orientation give their common area.
    void SetWindingAbsGeqTwo();

    // Replaces the arrays by the triangles of the polygon (non-zero winding); capacity is kept for reuse.
    void Tessellate(const CPolyline& polyline);

    void BeginPolygon();
    void BeginContour();
    // Appends a vertex and hands (x, y, 0) to the tessellator under the vertex's index.
    void AddVertex(float x, float y, float z, uint32_t attribute, float u, float v);
    void EndContour();
    // Runs the tessellation; throws CException "TessError(...) : FAILED : %d" with the first tessellator error, or
    // "CTessellator::AddVertex(...) : FAILED : Too many vertices" when the 16-bit indices ran out.
    void EndPolygon();

    // Drops the vertices that no index refers to, renumbering the indices.
    void RemoveUnusedVertices();
    // Releases both arrays.
    void FreeBuffers();

    const CVertex* GetVertices() const { return m_Vertices.data(); }
    int GetVertexCount() const { return static_cast<int>(m_Vertices.size()); }
    int GetVertexCapacity() const { return static_cast<int>(m_Vertices.capacity()); }
    const uint16_t* GetIndices() const { return m_Indices.data(); }
    int GetIndexCount() const { return static_cast<int>(m_Indices.size()); }
    int GetIndexCapacity() const { return static_cast<int>(m_Indices.capacity()); }

    // The primitives of the platform tessellator, turned into one triangle list of consistent winding. Public so
    // that producers other than the platform tessellator can feed primitives too.
    void OnTessBegin(int nType);
    void OnTessVertex(int nIndex);
    int OnTessCombine(const double adCoords[3], const int anNeighbours[4], const float afWeights[4]);
    void OnTessEnd();

private:
    // The platform tessellator and the listener that hands its primitives to this object.
    struct CGluBridge;

    void SetWindingNonZero();
    // Appends with the growth 32, 64, 128, ...; false when the 16-bit index range is used up.
    bool AppendVertex(const CVertex& vertex);
    void AppendIndex(int nIndex);

    std::vector<uint16_t> m_Indices;
    std::vector<CVertex> m_Vertices;
    std::unique_ptr<CGluBridge> m_pGlu;
    int m_nPrimitiveCounter = -1;
    int m_nPrimitiveType = -1;
    int m_nFirstVertex = -1;
    bool m_bTooManyVertices = false;
};

} // namespace Engine::Geometry
