/*
 * Turns raw vertex and index arrays into linked tables, runs a list of refinement steps on them
 * and writes the outcome back with 16-bit indices. glmesh2 drives one refiner per call through
 * Setup, Run for each step, and Output. The order inside Setup is fixed: shared edges are paired
 * first, the unpaired ones are traced as closed curves, the counts are checked, and only then are
 * vertex references and corners derived. Positions are held as double and narrowed to float on
 * output.
 */
#include "sdk/place/modifiers/MeshRefinement.h"

#include "sdk/place/modifiers/MeshRefiner.h"
#include "sdk/place/modifiers/MeshRefinerMath.h"

#include "engine/core/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace PlaceSDK {

namespace MeshRefinement {

void CMeshRefiner::Setup(int indexCount, const CPlaceMeshVertex* vertices, int vertexCount, const uint16_t* indices)
{
    m_nv = vertexCount;
    m_nt = indexCount / 3;
    m_capacity = 4 * vertexCount;
    try {
        m_vert.resize(static_cast<size_t>(std::max(m_capacity, m_nv)));
        // A planar triangulation has fewer than 2 triangles and 3 edges per vertex, hence the
        // factors. The larger-of terms cover input that is still unchecked and may list more
        // triangles than its vertices allow.
        m_tri.resize(static_cast<size_t>(std::max(2 * m_capacity, m_nt)));
        m_edgeTri.assign(static_cast<size_t>(std::max(3 * m_capacity, 3 * m_nt)), -1);
    } catch (const std::bad_alloc&) {
        Fatal("Unable to allocate sufficient memory");
    }
    for (int i = 0; i < m_nv; ++i) {
        m_vert[i].x = vertices[i].x;
        m_vert[i].y = vertices[i].y;
        m_vert[i].u = vertices[i].u;
        m_vert[i].v = vertices[i].v;
    }
    for (int t = 0; t < m_nt; ++t)
        for (int i = 0; i < 3; ++i) {
            int v = indices[3 * t + i];
            if (v >= m_nv)
                Fatal("glmesh2:  Vertex index out of range.");
            m_tri[t].v[i] = v;
        }
    JoinNeighbours();
    NumberBoundary();
    // Euler's relations for a region with m_nc closed curves. One triangle has nv 3, nb 3, nc 1,
    // nt 1 and ne 3, so 3 + 6 = 3 + 9 - 3 and 1 + 3 = 2 * (1 + 3 - 2). A fourth vertex that no
    // triangle uses raises the first right-hand side to 12 and is rejected.
    if (m_nb < 3 * m_nc || m_ne + 6 != 3 * m_nc + 3 * m_nv - m_nb || m_nt + m_nb != 2 * (m_nc + m_nv - 2))
        throw Engine::CException("glmesh2:  Inconsistent counts:  nv = %d, nb = %d, nc = %d, nt = %d, ne = %d", m_nv,
                                 m_nb, m_nc, m_nt, m_ne);
    for (int t = 0; t < m_nt; ++t)
        for (int i = 0; i < 3; ++i) {
            m_vert[m_tri[t].v[i]].tri = t;
            SetEdgeTri(m_tri[t].e[i], t, m_tri[t].n[i]);
        }
    // Must follow the loop above so that its choice wins. The boundary edge opposite v[i] starts
    // at v[Next(i)], and FindCorners relies on these references to step along a curve.
    for (int t = 0; t < m_nt; ++t)
        for (int i = 0; i < 3; ++i)
            if (m_tri[t].n[i] < 0)
                m_vert[m_tri[t].v[Next(i)]].tri = t;

    m_xmin = m_xmax = m_vert[0].x;
    m_ymin = m_ymax = m_vert[0].y;
    for (int i = 1; i < m_nv; ++i) {
        m_xmin = std::min(m_xmin, m_vert[i].x);
        m_xmax = std::max(m_xmax, m_vert[i].x);
        m_ymin = std::min(m_ymin, m_vert[i].y);
        m_ymax = std::max(m_ymax, m_vert[i].y);
    }
    m_S = 1.2 * (m_xmax - m_xmin);
    const double c20 = std::cos(20.0 * M_PI / 180.0);
    // The squared cosine of 20 degrees is about 0.883; m_K is 0.48 times the cotangent of half
    // that angle, about 2.72.
    m_Q = c20 * c20;
    m_K = 0.48 * std::sqrt((1.0 + c20) / (1.0 - c20));
    FindCorners();
    // Every input vertex lies inside the widened bounding box, so all of them take part in every step.
    for (int i = 0; i < m_nv; ++i)
        m_vert[i].region = true;
}

// Compares each pair of triangles once, so the cost grows with the square of m_nt. Consistently
// oriented neighbours run along their shared edge in opposite directions: (0,1,2) has 1 to 2 and
// (2,1,3) has 2 to 1, so they are linked and the edge takes the next id. Edges whose id stays -1
// belong to the boundary.
void CMeshRefiner::JoinNeighbours()
{
    for (int j = 1; j < m_nt; ++j) {
        STriangle& tj = m_tri[j];
        for (int l = 0; l < j; ++l) {
            STriangle& tl = m_tri[l];
            for (int i = 0; i < 3; ++i) {
                int a = tj.v[Next(i)], b = tj.v[Prev(i)];
                for (int k = 0; k < 3; ++k) {
                    int c = tl.v[Next(k)], d = tl.v[Prev(k)];
                    if (a == c && b == d)
                        Fatal("glmesh2:  Two or more triangles have the same pair of adjacent vertex indices.");
                    if (a != d || b != c)
                        continue;
                    if (tj.v[i] == tl.v[k])
                        Fatal("glmesh2:  The same triple of vertex indices occurs\n with both cyclical orderings.");
                    if (tl.n[k] >= 0) {
                        if (m_tri[tl.n[k]].v[i] == tj.v[i])
                            Fatal("glmesh2:  Duplicate vertex index triples.");
                        Fatal("glmesh2:  Two or more triangles have the same pair of adjacent vertex indices.");
                    }
                    tj.n[i] = l;
                    tl.n[k] = j;
                    tj.e[i] = tl.e[k] = m_ne++;
                }
            }
        }
    }
}

// Needs JoinNeighbours first, because an id of -1 is what marks a boundary edge here. Each such
// edge starts a new curve, which is walked until it returns to that edge, so boundary ids follow
// the interior ones.
void CMeshRefiner::NumberBoundary()
{
    for (int t0 = 0; t0 < m_nt; ++t0)
        for (int i0 = 0; i0 < 3; ++i0) {
            if (m_tri[t0].e[i0] >= 0)
                continue;
            ++m_nc;
            m_curves.push_back(m_tri[t0].v[Prev(i0)]);
            int t = t0, i = i0, length = 0;
            for (;;) {
                m_tri[t].e[i] = m_ne++;
                ++m_nb;
                if (++length > m_nv)
                    Fatal("glmesh2:  Open boundary curve.");
                // Rotate about the edge's end vertex to the boundary edge that leaves it.
                int b = m_tri[t].v[Prev(i)];
                int s = t, q = Next(i), turns = 0;
                while (m_tri[s].n[q] >= 0) {
                    s = m_tri[s].n[q];
                    q = Prev(PosOf(s, b));
                    if (++turns > m_nt)
                        Fatal("glmesh2:  Open boundary curve.");
                }
                if (s == t)
                    std::printf("glmesh2:  WARNING:  Triangle %d has two boundary edges.\n", t);
                t = s;
                i = q;
                // The closing test has to come before the check for an edge that already has an
                // id: the starting edge was numbered on the first round, and closing the curve
                // would otherwise count as an error.
                if (t == t0 && i == i0)
                    break;
                if (m_tri[t].e[i] >= 0)
                    Fatal("glmesh2:  Open boundary curve.");
            }
        }
}

// A boundary vertex is a corner unless it lies on the segment between its two curve neighbours,
// within a tolerance scaled by m_S. On a unit square, (0.5, 0) between (0, 0) and (1, 0) is no
// corner. RemoveVertex refuses corners.
void CMeshRefiner::FindCorners()
{
    const double T = 1e-7 * m_S;
    for (int start : m_curves) {
        // The curve's vertices in counterclockwise order, following boundary edges from the start vertex.
        std::vector<int> curve;
        int v = start;
        do {
            curve.push_back(v);
            const STriangle& t = m_tri[m_vert[v].tri];
            v = t.v[Next(PosOf(m_vert[v].tri, v))];
        } while (v != start && static_cast<int>(curve.size()) <= m_nv);
        const int n = static_cast<int>(curve.size());
        for (int i = 0; i < n; ++i) {
            const SVertex& p = m_vert[curve[i]];
            const SVertex& a = m_vert[curve[(i + n - 1) % n]];
            const SVertex& b = m_vert[curve[(i + 1) % n]];
            if (!OnSegment(p.x, p.y, a.x, a.y, b.x, b.y, T * T)) {
                m_vert[curve[i]].corner = true;
                m_corners.push_back(curve[i]);
            }
        }
    }
}

void CMeshRefiner::Run(EMeshRefineStep step)
{
    switch (step) {
    case EMeshRefineStep::refineBary: RefineBary(); break;
    case EMeshRefineStep::refineRd: RefineRd(); break;
    case EMeshRefineStep::swapPass: SwapPass(); break;
    case EMeshRefineStep::smoothMesh: SmoothMesh(); break;
    }
}

void CMeshRefiner::Output(CMeshRefineResult& result) const
{
    if (m_nv > kMaxVertices)
        Fatal("glmesh2:  Too many vertices for 16-bit indices.");
    result.vertices.resize(static_cast<size_t>(m_nv));
    for (int i = 0; i < m_nv; ++i) {
        CPlaceMeshVertex& out = result.vertices[i];
        out.x = static_cast<float>(m_vert[i].x);
        out.y = static_cast<float>(m_vert[i].y);
        out.z = 0.0f;
        out.nColor = 0xFFFFFFFFu;
        out.u = static_cast<float>(m_vert[i].u);
        out.v = static_cast<float>(m_vert[i].v);
    }
    result.indices.resize(static_cast<size_t>(3 * m_nt));
    for (int t = 0; t < m_nt; ++t)
        for (int i = 0; i < 3; ++i)
            result.indices[3 * t + i] = static_cast<uint16_t>(m_tri[t].v[i]);
}

}  // namespace MeshRefinement

std::vector<EMeshRefineStep> MeshRefineSteps(int32_t nRefinements, int32_t nOptimizations)
{
    if (nRefinements > kMaxMeshRefinements)
        throw Engine::CException("glmesh2:  Too many vertices for 16-bit indices.");
    nOptimizations = std::min(nOptimizations, kMaxMeshOptimizations);
    std::vector<EMeshRefineStep> steps;
    // Negative counts add no steps, but cast to size_t unclamped they would ask for a huge
    // reserve. Counts of 2 and 1 give 2 * (2 + 1) = 6 steps.
    steps.reserve(2 * static_cast<size_t>(std::max(nRefinements, 0) + std::max(nOptimizations, 0)));
    for (int32_t i = 0; i < nRefinements; ++i)
        steps.insert(steps.end(), {EMeshRefineStep::refineBary, EMeshRefineStep::refineRd});
    for (int32_t i = 0; i < nOptimizations; ++i)
        steps.insert(steps.end(), {EMeshRefineStep::swapPass, EMeshRefineStep::smoothMesh});
    return steps;
}

CMeshRefineResult glmesh2(int indexCount, const std::vector<EMeshRefineStep>& steps, const CPlaceMeshVertex* vertices,
                          int vertexCount, const uint16_t* indices)
{
    CMeshRefineResult result;
    if (indexCount <= 0 || vertexCount <= 0)
        return result;
    MeshRefinement::CMeshRefiner refiner;
    refiner.Setup(indexCount, vertices, vertexCount, indices);
    // Read before the steps run, since those change the tables and the result reports the counts
    // of the input.
    result.nBoundaryEdges = refiner.GetBoundaryEdgeCount();
    result.nCurves = refiner.GetCurveCount();
    result.nEdges = refiner.GetEdgeCount();
    for (EMeshRefineStep step : steps)
        refiner.Run(step);
    refiner.Output(result);
    return result;
}

}  // namespace PlaceSDK
