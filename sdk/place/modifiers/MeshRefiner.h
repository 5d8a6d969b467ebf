#pragma once
// The tables of one glmesh2 call and the operations on them. glmesh2 is the way in; the operations are open here so
// that their effect on the tables can be checked one at a time. Every computation on positions lives in the source
// files (MeshRefinement.cpp, MeshRefinerEdits.cpp, MeshRefinerSteps.cpp), which are built without floating-point
// contraction.

#include "sdk/place/modifiers/MeshRefinement.h"

#include <deque>
#include <vector>

namespace PlaceSDK::MeshRefinement {

struct SVertex {
    double x = 0.0, y = 0.0, u = 0.0, v = 0.0;
    // A triangle holding the vertex; for a boundary vertex the one whose boundary edge leaves it counterclockwise.
    int tri = -1;
    bool corner = false;
    bool region = false;
};

// Vertices counterclockwise; n[i] and e[i] are the neighbour and the edge id across the edge opposite v[i].
struct STriangle {
    int v[3] = {-1, -1, -1};
    int n[3] = {-1, -1, -1};
    int e[3] = {-1, -1, -1};
};

struct SBadTriangle {
    int tri = 0;
    int v[3] = {0, 0, 0};
    int k = 0;
    double key = 0.0;
};

struct SQueuedEdge {
    int edge = 0;
    int a = 0;
    int b = 0;
};

struct SLocation {
    int result = 0;
    int tri = -1;
    double b[3] = {0.0, 0.0, 0.0};
    int edge = -1;
};

// What a swap overwrote, so that undoing it puts every slot back as it was: meshes and weights are kept by index, so
// a refinement that tries an insertion and takes it back must leave the tables exactly as it found them.
struct SSwapUndo {
    int t = -1, s = -1;
    STriangle oldT, oldS;
    int edges[3] = {-1, -1, -1};
    int edgeTris[3] = {-1, -1, -1};
    int vertices[4] = {-1, -1, -1, -1};
    int refs[4] = {-1, -1, -1, -1};
};

// What the last insertion into a triangle overwrote outside the slots it appended.
struct SInsertUndo {
    int vertices[3] = {-1, -1, -1};
    int refs[3] = {-1, -1, -1};
    int edges[3] = {-1, -1, -1};
    int edgeTris[3] = {-1, -1, -1};
};

class CMeshRefiner {
public:
    // Checks the input triangulation and fills the tables; bad input throws Engine::CException.
    void Setup(int indexCount, const CPlaceMeshVertex* vertices, int vertexCount, const uint16_t* indices);
    void Run(EMeshRefineStep step);
    void Output(CMeshRefineResult& result) const;

    int GetVertexCount() const { return m_nv; }
    int GetTriangleCount() const { return m_nt; }
    int GetEdgeCount() const { return m_ne; }
    int GetBoundaryEdgeCount() const { return m_nb; }
    int GetCurveCount() const { return m_nc; }
    const SVertex& GetVertex(int v) const { return m_vert[v]; }
    const STriangle& GetTriangle(int t) const { return m_tri[t]; }
    // The triangle an edge id is kept under: the higher-numbered of its two, or its only one on the boundary.
    int GetEdgeTriangle(int e) const { return m_edgeTri[e]; }
    const std::vector<int>& GetCurves() const { return m_curves; }
    const std::vector<int>& GetCorners() const { return m_corners; }

    // A new vertex inside triangle t at the barycentric coordinates; the new vertex is the last one. Starts a new
    // swap log.
    void InsertInTriangle(int t, double b0, double b1, double b2);
    // Replaces an interior edge by the other diagonal of its two triangles; false for a boundary edge or apexes that
    // are already joined. With pUndo, what it overwrites goes there first.
    bool Swap(int e, SSwapUndo* pUndo = nullptr);
    void Unswap(const SSwapUndo& undo);
    // Swaps around vertex v until its star is Delaunay, logging every swap; gives the number of swaps.
    int SwapAround(int v, bool requeue);
    // Undoes the swaps logged since the last insertion into a triangle, newest first, then takes that insertion (of
    // vertex v) back; false when v cannot be removed.
    bool UndoInsertion(int v);

private:
    int PosOf(int t, int v) const
    {
        for (int i = 0; i < 3; ++i)
            if (m_tri[t].v[i] == v)
                return i;
        return -1;
    }
    int PosOfEdge(int t, int e) const
    {
        for (int i = 0; i < 3; ++i)
            if (m_tri[t].e[i] == e)
                return i;
        return -1;
    }
    void Relink(int t, int e, int to)
    {
        if (t < 0)
            return;
        int i = PosOfEdge(t, e);
        if (i >= 0)
            m_tri[t].n[i] = to;
    }
    void SetEdgeTri(int e, int t, int other) { m_edgeTri[e] = t > other ? t : other; }
    void SetRef(int v, int t);
    void GrowArrays(int n);
    void EnsureVertexRoom(int n)
    {
        if (n > m_capacity)
            GrowArrays(n);
    }

    void JoinNeighbours();
    void NumberBoundary();
    void FindCorners();

    bool TriQuality(int t, double& key, int& k) const;
    bool Encroached(int t, int i) const;
    bool SwapTest(int t, int i) const;
    bool AreAdjacent(int v, int w) const;
    int NewVertex(double x, double y, double u, double v, bool region);
    void SplitEdge(int e, double a, double b);
    void SwapTri(int t, int i, SSwapUndo* pUndo);
    bool RemoveVertex(int v);
    void RemoveTriangleSlot(int x);
    void RemoveEdgeId(int x);
    void RemoveVertexSlot(int x);
    SLocation Trfind(int t, double px, double py) const;
    void OffCenter(int t, int k, double& x, double& y) const;
    void QueueEdge(int t, int i)
    {
        m_edgeQueue.push_back({m_tri[t].e[i], m_tri[t].v[(i + 1) % 3], m_tri[t].v[(i + 2) % 3]});
    }
    void PushBad(int t);

    void RefineBary();
    void RefineRd();
    void SwapPass();
    void SmoothMesh();
    void SplitEdges(bool requeue);

    std::vector<SVertex> m_vert;
    std::vector<STriangle> m_tri;
    std::vector<int> m_edgeTri;
    std::vector<int> m_curves;
    std::vector<int> m_corners;
    std::vector<SSwapUndo> m_swapLog;
    SInsertUndo m_lastInsert;
    int m_capacity = 0;
    int m_nv = 0, m_nt = 0, m_ne = 0, m_nb = 0, m_nc = 0;
    double m_xmin = 0.0, m_xmax = 0.0, m_ymin = 0.0, m_ymax = 0.0;
    double m_S = 0.0, m_Q = 0.0, m_K = 0.0;

    std::vector<SBadTriangle> m_badQueue;
    std::deque<SQueuedEdge> m_edgeQueue;
    int m_insertions = 0;
};

}  // namespace PlaceSDK::MeshRefinement
