#include "sdk/place/modifiers/MeshRefinement.h"

#include "sdk/place/modifiers/MeshRefiner.h"

#include "engine/core/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace PlaceSDK {

namespace MeshRefinement {

namespace {

constexpr int kMaxInsertions = 300;
constexpr int kMaxVertices = 65536;

inline int Next(int i) { return (i + 1) % 3; }
inline int Prev(int i) { return (i + 2) % 3; }

[[noreturn]] void Fatal(const char* message) { throw Engine::CException("%s", message); }

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

bool OnSegment(double px, double py, double ax, double ay, double bx, double by, double t2) {
    double dx = bx - ax, dy = by - ay;
    double len2 = dx * dx + dy * dy;
    double dot = (px - ax) * dx + (py - ay) * dy;
    if (dot < 0.0 || dot > len2) return false;
    double cross = dx * (py - ay) - dy * (px - ax);
    return cross * cross <= t2 * len2;
}

}  // namespace

void CMeshRefiner::Setup(int indexCount, const CPlaceMeshVertex* vertices, int vertexCount, const uint16_t* indices) {
    m_nv = vertexCount;
    m_nt = indexCount / 3;
    m_capacity = 4 * vertexCount;
    try {
        m_vert.resize(static_cast<size_t>(std::max(m_capacity, m_nv)));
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
            if (v >= m_nv) Fatal("glmesh2:  Vertex index out of range.");
            m_tri[t].v[i] = v;
        }
    JoinNeighbours();
    NumberBoundary();
    if (m_nb < 3 * m_nc || m_ne + 6 != 3 * m_nc + 3 * m_nv - m_nb || m_nt + m_nb != 2 * (m_nc + m_nv - 2))
        throw Engine::CException("glmesh2:  Inconsistent counts:  nv = %d, nb = %d, nc = %d, nt = %d, ne = %d", m_nv,
                                 m_nb, m_nc, m_nt, m_ne);
    for (int t = 0; t < m_nt; ++t)
        for (int i = 0; i < 3; ++i) {
            m_vert[m_tri[t].v[i]].tri = t;
            SetEdgeTri(m_tri[t].e[i], t, m_tri[t].n[i]);
        }
    for (int t = 0; t < m_nt; ++t)
        for (int i = 0; i < 3; ++i)
            if (m_tri[t].n[i] < 0) m_vert[m_tri[t].v[Next(i)]].tri = t;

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
    m_Q = c20 * c20;
    m_K = 0.48 * std::sqrt((1.0 + c20) / (1.0 - c20));
    FindCorners();
    // Every input vertex lies inside the widened bounding box, so all of them take part in every step.
    for (int i = 0; i < m_nv; ++i) m_vert[i].region = true;
}

void CMeshRefiner::JoinNeighbours() {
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
                    if (a != d || b != c) continue;
                    if (tj.v[i] == tl.v[k])
                        Fatal("glmesh2:  The same triple of vertex indices occurs\n with both cyclical orderings.");
                    if (tl.n[k] >= 0) {
                        if (m_tri[tl.n[k]].v[i] == tj.v[i]) Fatal("glmesh2:  Duplicate vertex index triples.");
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

void CMeshRefiner::NumberBoundary() {
    for (int t0 = 0; t0 < m_nt; ++t0)
        for (int i0 = 0; i0 < 3; ++i0) {
            if (m_tri[t0].e[i0] >= 0) continue;
            ++m_nc;
            m_curves.push_back(m_tri[t0].v[Prev(i0)]);
            int t = t0, i = i0, length = 0;
            for (;;) {
                m_tri[t].e[i] = m_ne++;
                ++m_nb;
                if (++length > m_nv) Fatal("glmesh2:  Open boundary curve.");
                // Rotate about the edge's end vertex to the boundary edge that leaves it.
                int b = m_tri[t].v[Prev(i)];
                int s = t, q = Next(i), turns = 0;
                while (m_tri[s].n[q] >= 0) {
                    s = m_tri[s].n[q];
                    q = Prev(PosOf(s, b));
                    if (++turns > m_nt) Fatal("glmesh2:  Open boundary curve.");
                }
                if (s == t) std::printf("glmesh2:  WARNING:  Triangle %d has two boundary edges.\n", t);
                t = s;
                i = q;
                if (t == t0 && i == i0) break;
                if (m_tri[t].e[i] >= 0) Fatal("glmesh2:  Open boundary curve.");
            }
        }
}

void CMeshRefiner::FindCorners() {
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

void CMeshRefiner::SetRef(int v, int t) {
    // A boundary vertex refers to the triangle whose boundary edge leaves it: turn clockwise until one is found.
    int s = t;
    for (int turns = 0; turns <= m_nt; ++turns) {
        int q = Prev(PosOf(s, v));
        int next = m_tri[s].n[q];
        if (next < 0) break;
        s = next;
        if (s == t) break;
    }
    m_vert[v].tri = s;
}

void CMeshRefiner::GrowArrays(int n) {
    if (n > kMaxVertices) Fatal("glmesh2:  Too many vertices for 16-bit indices.");
    int capacity = static_cast<int>(1.1 * n);
    try {
        m_vert.resize(static_cast<size_t>(capacity));
        m_tri.resize(static_cast<size_t>(2 * capacity));
        m_edgeTri.resize(static_cast<size_t>(3 * capacity), -1);
    } catch (const std::bad_alloc&) {
        Fatal("glmesh2:  Unable to allocate sufficient memory.");
    }
    m_capacity = capacity;
}

bool CMeshRefiner::TriQuality(int t, double& key, int& k) const {
    const STriangle& tr = m_tri[t];
    double ex[3], ey[3], len[3];
    for (int i = 0; i < 3; ++i) {
        ex[i] = m_vert[tr.v[Prev(i)]].x - m_vert[tr.v[Next(i)]].x;
        ey[i] = m_vert[tr.v[Prev(i)]].y - m_vert[tr.v[Next(i)]].y;
        len[i] = ex[i] * ex[i] + ey[i] * ey[i];
    }
    k = 0;
    for (int i = 1; i < 3; ++i)
        if (len[i] < len[k]) k = i;
    key = len[k];
    if (key == 0.0) return false;
    int worst = 0;
    double worstCos = -1.0;
    for (int i = 0; i < 3; ++i) {
        // Edges from vertex i: to i+1 is minus the edge opposite i+2, to i+2 is the edge opposite i+1.
        double ax = -ex[Prev(i)], ay = -ey[Prev(i)];
        double bx = ex[Next(i)], by = ey[Next(i)];
        double dot = ax * bx + ay * by;
        double c = dot * dot / (len[Prev(i)] * len[Next(i)]);
        if (c > worstCos) {
            worstCos = c;
            worst = i;
        }
    }
    worstCos = std::min(worstCos, 1.0);
    return worstCos <= m_Q || (tr.n[Next(worst)] < 0 && tr.n[Prev(worst)] < 0);
}

bool CMeshRefiner::Encroached(int t, int i) const {
    const STriangle& tr = m_tri[t];
    if (tr.n[i] >= 0) return false;
    const SVertex& p = m_vert[tr.v[i]];
    const SVertex& a = m_vert[tr.v[Next(i)]];
    const SVertex& b = m_vert[tr.v[Prev(i)]];
    return (a.x - p.x) * (b.x - p.x) + (a.y - p.y) * (b.y - p.y) <= 0.0;
}

bool CMeshRefiner::SwapTest(int t, int i) const {
    const STriangle& tr = m_tri[t];
    int s = tr.n[i];
    if (s < 0) return false;
    const SVertex& o1 = m_vert[tr.v[i]];
    const SVertex& p1 = m_vert[tr.v[Next(i)]];
    const SVertex& p2 = m_vert[tr.v[Prev(i)]];
    const SVertex& o2 = m_vert[m_tri[s].v[PosOfEdge(s, tr.e[i])]];
    double c1 = (p1.x - o1.x) * (p2.x - o1.x) + (p1.y - o1.y) * (p2.y - o1.y);
    double c2 = (p1.x - o2.x) * (p2.x - o2.x) + (p1.y - o2.y) * (p2.y - o2.y);
    if (c1 >= 0.0 && c2 >= 0.0) return false;
    if (c1 < 0.0 && c2 < 0.0) return true;
    double s1 = Cross(p1.x - o1.x, p1.y - o1.y, p2.x - o1.x, p2.y - o1.y);
    double s2 = Cross(p2.x - o2.x, p2.y - o2.y, p1.x - o2.x, p1.y - o2.y);
    return c1 * s2 + s1 * c2 < -2.2e-15;
}

bool CMeshRefiner::AreAdjacent(int v, int w) const {
    int t = m_vert[v].tri;
    if (t < 0) return false;
    int first = t;
    for (int turns = 0; turns <= m_nt; ++turns) {
        int p = PosOf(t, v);
        if (m_tri[t].v[Next(p)] == w || m_tri[t].v[Prev(p)] == w) return true;
        t = m_tri[t].n[Next(p)];
        if (t < 0 || t == first) break;
    }
    return false;
}

int CMeshRefiner::NewVertex(double x, double y, double u, double v, bool region) {
    EnsureVertexRoom(m_nv + 1);
    SVertex& nv = m_vert[m_nv];
    nv = SVertex{};
    nv.x = x;
    nv.y = y;
    nv.u = u;
    nv.v = v;
    nv.region = region;
    // An insertion adds at most two triangles and three edges.
    if (m_nt + 2 > static_cast<int>(m_tri.size())) m_tri.resize(static_cast<size_t>(m_nt + 2));
    if (m_ne + 3 > static_cast<int>(m_edgeTri.size())) m_edgeTri.resize(static_cast<size_t>(m_ne + 3), -1);
    return m_nv++;
}

void CMeshRefiner::InsertInTriangle(int t, double b0, double b1, double b2) {
    const STriangle old = m_tri[t];
    m_swapLog.clear();
    for (int k = 0; k < 3; ++k) {
        m_lastInsert.vertices[k] = old.v[k];
        m_lastInsert.refs[k] = m_vert[old.v[k]].tri;
        m_lastInsert.edges[k] = old.e[k];
        m_lastInsert.edgeTris[k] = m_edgeTri[old.e[k]];
    }
    const SVertex& A = m_vert[old.v[0]];
    const SVertex& B = m_vert[old.v[1]];
    const SVertex& C = m_vert[old.v[2]];
    double x = b0 * A.x + b1 * B.x + b2 * C.x, y = b0 * A.y + b1 * B.y + b2 * C.y;
    double u = b0 * A.u + b1 * B.u + b2 * C.u, v = b0 * A.v + b1 * B.v + b2 * C.v;
    bool region = A.region && B.region && C.region;
    int P = NewVertex(x, y, u, v, region);
    int t1 = m_nt, t2 = m_nt + 1;
    int ePA = m_ne, ePB = m_ne + 1, ePC = m_ne + 2;
    m_nt += 2;
    m_ne += 3;
    m_tri[t] = {{old.v[0], old.v[1], P}, {t1, t2, old.n[2]}, {ePB, ePA, old.e[2]}};
    m_tri[t1] = {{old.v[1], old.v[2], P}, {t2, t, old.n[0]}, {ePC, ePB, old.e[0]}};
    m_tri[t2] = {{old.v[2], old.v[0], P}, {t, t1, old.n[1]}, {ePA, ePC, old.e[1]}};
    Relink(old.n[0], old.e[0], t1);
    Relink(old.n[1], old.e[1], t2);
    SetEdgeTri(old.e[0], t1, old.n[0]);
    SetEdgeTri(old.e[1], t2, old.n[1]);
    SetEdgeTri(old.e[2], t, old.n[2]);
    m_edgeTri[ePA] = t2;
    m_edgeTri[ePB] = t1;
    m_edgeTri[ePC] = t2;
    m_vert[P].tri = t;
    SetRef(old.v[0], t);
    SetRef(old.v[1], t1);
    SetRef(old.v[2], t2);
}

void CMeshRefiner::SplitEdge(int e, double a, double b) {
    int t = m_edgeTri[e];
    int i = PosOfEdge(t, e);
    const STriangle old = m_tri[t];
    // Splits are never taken back: the swaps after one need no log.
    m_swapLog.clear();
    int A = old.v[i], V1 = old.v[Next(i)], V2 = old.v[Prev(i)];
    const SVertex& p1 = m_vert[V1];
    const SVertex& p2 = m_vert[V2];
    int P = NewVertex(a * p1.x + b * p2.x, a * p1.y + b * p2.y, a * p1.u + b * p2.u, a * p1.v + b * p2.v,
                      p1.region && p2.region);
    int s = old.n[i];
    int tn = m_nt++;
    int eAP = m_ne++, e2 = m_ne++;
    int sn = -1, eOP = -1;
    if (s >= 0) {
        sn = m_nt++;
        eOP = m_ne++;
    } else {
        ++m_nb;
    }
    // t keeps the half at V1, the new triangle takes the half at V2.
    m_tri[t].v[Prev(i)] = P;
    m_tri[t].n[i] = sn;
    m_tri[t].n[Next(i)] = tn;
    m_tri[t].e[Next(i)] = eAP;
    m_tri[tn] = {{A, P, V2}, {s, old.n[Next(i)], t}, {e2, old.e[Next(i)], eAP}};
    Relink(old.n[Next(i)], old.e[Next(i)], tn);
    SetEdgeTri(old.e[Next(i)], tn, old.n[Next(i)]);
    m_edgeTri[eAP] = tn;
    if (s >= 0) {
        int j = PosOfEdge(s, e);
        const STriangle olds = m_tri[s];
        int O = olds.v[j];
        m_tri[s].v[Prev(j)] = P;
        m_tri[s].n[j] = tn;
        m_tri[s].e[j] = e2;
        m_tri[s].n[Next(j)] = sn;
        m_tri[s].e[Next(j)] = eOP;
        m_tri[sn] = {{O, P, V1}, {t, olds.n[Next(j)], s}, {e, olds.e[Next(j)], eOP}};
        Relink(olds.n[Next(j)], olds.e[Next(j)], sn);
        SetEdgeTri(olds.e[Next(j)], sn, olds.n[Next(j)]);
        m_edgeTri[eOP] = sn;
        m_edgeTri[e] = std::max(t, sn);
        m_edgeTri[e2] = std::max(s, tn);
        SetRef(O, s);
    } else {
        m_edgeTri[e] = t;
        m_edgeTri[e2] = tn;
    }
    m_vert[P].tri = t;
    SetRef(P, t);
    SetRef(A, t);
    SetRef(V1, t);
    SetRef(V2, tn);
}

void CMeshRefiner::SwapTri(int t, int i, SSwapUndo* pUndo) {
    int s = m_tri[t].n[i];
    int e = m_tri[t].e[i];
    const STriangle ot = m_tri[t];
    int j = PosOfEdge(s, e);
    const STriangle os = m_tri[s];
    int A = ot.v[i], B = ot.v[Next(i)], C = ot.v[Prev(i)], O = os.v[j];
    int tB = ot.n[Next(i)], eCA = ot.e[Next(i)];
    int sC = os.n[Next(j)], eBO = os.e[Next(j)];
    if (pUndo) {
        *pUndo = SSwapUndo{t, s, ot, os, {e, eCA, eBO}, {m_edgeTri[e], m_edgeTri[eCA], m_edgeTri[eBO]},
                           {A, B, C, O}, {m_vert[A].tri, m_vert[B].tri, m_vert[C].tri, m_vert[O].tri}};
    }
    // t becomes (A, B, O) and s becomes (A, O, C), both keeping A.
    m_tri[t].v[Prev(i)] = O;
    m_tri[t].n[i] = sC;
    m_tri[t].e[i] = eBO;
    m_tri[t].n[Next(i)] = s;
    m_tri[t].e[Next(i)] = e;
    m_tri[s].v[j] = A;
    m_tri[s].v[Next(j)] = O;
    m_tri[s].v[Prev(j)] = C;
    m_tri[s].n[j] = os.n[Prev(j)];
    m_tri[s].e[j] = os.e[Prev(j)];
    m_tri[s].n[Next(j)] = tB;
    m_tri[s].e[Next(j)] = eCA;
    m_tri[s].n[Prev(j)] = t;
    m_tri[s].e[Prev(j)] = e;
    Relink(sC, eBO, t);
    Relink(tB, eCA, s);
    SetEdgeTri(eBO, t, sC);
    SetEdgeTri(eCA, s, tB);
    SetEdgeTri(e, t, s);
    SetRef(A, t);
    SetRef(B, t);
    SetRef(C, s);
    SetRef(O, s);
}

bool CMeshRefiner::Swap(int e, SSwapUndo* pUndo) {
    int t = m_edgeTri[e];
    int i = PosOfEdge(t, e);
    int s = m_tri[t].n[i];
    if (s < 0) return false;
    int o = m_tri[s].v[PosOfEdge(s, e)];
    if (AreAdjacent(m_tri[t].v[i], o)) {
        std::printf("swap:  WARNING:  Failed attempt to connect vertices that are already adjacent.\n");
        return false;
    }
    SwapTri(t, i, pUndo);
    return true;
}

void CMeshRefiner::Unswap(const SSwapUndo& undo) {
    // Swapping the new diagonal back would give the same triangles with their vertices and edges in other slots.
    m_tri[undo.t] = undo.oldT;
    m_tri[undo.s] = undo.oldS;
    for (int i = 0; i < 3; ++i) {
        Relink(undo.oldT.n[i], undo.oldT.e[i], undo.t);
        Relink(undo.oldS.n[i], undo.oldS.e[i], undo.s);
    }
    for (int k = 0; k < 3; ++k) m_edgeTri[undo.edges[k]] = undo.edgeTris[k];
    for (int k = 0; k < 4; ++k) m_vert[undo.vertices[k]].tri = undo.refs[k];
}

bool CMeshRefiner::UndoInsertion(int v) {
    for (auto it = m_swapLog.rbegin(); it != m_swapLog.rend(); ++it) Unswap(*it);
    m_swapLog.clear();
    if (!RemoveVertex(v)) return false;
    for (int k = 0; k < 3; ++k) {
        m_vert[m_lastInsert.vertices[k]].tri = m_lastInsert.refs[k];
        m_edgeTri[m_lastInsert.edges[k]] = m_lastInsert.edgeTris[k];
    }
    return true;
}

void CMeshRefiner::PushBad(int t) {
    SBadTriangle rec;
    if (TriQuality(t, rec.key, rec.k)) return;
    rec.tri = t;
    for (int i = 0; i < 3; ++i) rec.v[i] = m_tri[t].v[i];
    m_badQueue.push_back(rec);
    std::push_heap(m_badQueue.begin(), m_badQueue.end(),
                   [](const SBadTriangle& a, const SBadTriangle& b) { return a.key > b.key; });
}

int CMeshRefiner::SwapAround(int v, bool requeue) {
    int swaps = 0;
    int t = m_vert[v].tri;
    const int first = t;
    // Every swap removes a non-Delaunay edge; the bound only guards against rounding that would flip an edge back.
    const int maxVisits = 4 * (m_nt + m_ne) + 16;
    for (int visits = 0; visits < maxVisits; ++visits) {
        int p = PosOf(t, v);
        bool queued = false;
        if (m_tri[t].n[p] < 0) {
            if (Encroached(t, p)) {
                QueueEdge(t, p);
                queued = true;
            }
        } else if (SwapTest(t, p)) {
            int e = m_tri[t].e[p];
            SSwapUndo undo;
            if (Swap(e, &undo)) {
                m_swapLog.push_back(undo);
                ++swaps;
                continue;
            }
        }
        if (requeue && !queued) PushBad(t);
        int next = m_tri[t].n[Next(p)];
        if (next < 0 || next == first) break;
        t = next;
    }
    return swaps;
}

void CMeshRefiner::RemoveTriangleSlot(int x) {
    int last = m_nt - 1;
    if (x != last) {
        m_tri[x] = m_tri[last];
        for (int i = 0; i < 3; ++i) {
            const STriangle& tr = m_tri[x];
            Relink(tr.n[i], tr.e[i], x);
            SetEdgeTri(tr.e[i], x, tr.n[i]);
            if (m_vert[tr.v[i]].tri == last) m_vert[tr.v[i]].tri = x;
        }
    }
    --m_nt;
}

void CMeshRefiner::RemoveEdgeId(int x) {
    int last = m_ne - 1;
    if (x != last) {
        int t = m_edgeTri[last];
        int i = PosOfEdge(t, last);
        int s = m_tri[t].n[i];
        m_tri[t].e[i] = x;
        if (s >= 0) m_tri[s].e[PosOfEdge(s, last)] = x;
        m_edgeTri[x] = t;
    }
    --m_ne;
}

void CMeshRefiner::RemoveVertexSlot(int x) {
    int last = m_nv - 1;
    if (x != last) {
        m_vert[x] = m_vert[last];
        for (int t = 0; t < m_nt; ++t)
            for (int& w : m_tri[t].v)
                if (w == last) w = x;
        std::replace(m_curves.begin(), m_curves.end(), last, x);
        std::replace(m_corners.begin(), m_corners.end(), last, x);
    }
    --m_nv;
}

bool CMeshRefiner::RemoveVertex(int v) {
    if (v < 0 || v >= m_nv || m_nv <= 3 || m_vert[v].corner) return false;
    int ring[3];
    int t = m_vert[v].tri;
    for (int k = 0; k < 3; ++k) {
        ring[k] = t;
        t = m_tri[t].n[Next(PosOf(t, v))];
        if (t < 0) return false;
    }
    if (t != ring[0]) return false;
    int keep = std::min({ring[0], ring[1], ring[2]});
    int p = PosOf(keep, v);
    int ra = m_tri[keep].v[Next(p)], rb = m_tri[keep].v[Prev(p)];
    int spokes[3], others[2], nOthers = 0, third = -1;
    for (int k = 0; k < 3; ++k) {
        int r = ring[k];
        int q = PosOf(r, v);
        spokes[k] = m_tri[r].e[Next(q)];
        if (r == keep) continue;
        others[nOthers++] = r;
        for (int w : m_tri[r].v)
            if (w != v && w != ra && w != rb) third = w;
    }
    // The keeper takes the third ring vertex in v's place and the outer edges of the other two.
    for (int k = 0; k < 2; ++k) {
        int r = others[k];
        int q = PosOf(r, v);
        int outer = m_tri[r].n[q], eOuter = m_tri[r].e[q];
        bool hasRb = PosOf(r, rb) >= 0;
        int slot = hasRb ? Next(p) : Prev(p);
        m_tri[keep].n[slot] = outer;
        m_tri[keep].e[slot] = eOuter;
        Relink(outer, eOuter, keep);
        SetEdgeTri(eOuter, keep, outer);
    }
    m_tri[keep].v[p] = third;
    SetEdgeTri(m_tri[keep].e[p], keep, m_tri[keep].n[p]);
    m_vert[v].tri = -1;
    for (int w : m_tri[keep].v) m_vert[w].tri = keep;
    RemoveTriangleSlot(std::max(others[0], others[1]));
    RemoveTriangleSlot(std::min(others[0], others[1]));
    std::sort(spokes, spokes + 3);
    for (int k = 2; k >= 0; --k) RemoveEdgeId(spokes[k]);
    RemoveVertexSlot(v);
    for (int w : m_tri[keep].v) SetRef(w, keep);
    return true;
}

SLocation CMeshRefiner::Trfind(int t, double px, double py) const {
    SLocation loc;
    auto inner = [&](int tri, int i) {
        const SVertex& a = m_vert[m_tri[tri].v[Next(i)]];
        const SVertex& b = m_vert[m_tri[tri].v[Prev(i)]];
        return Cross(b.x - a.x, b.y - a.y, px - a.x, py - a.y) >= 0.0;
    };
    int out = -1;
    for (int i = 0; i < 3 && out < 0; ++i)
        if (!inner(t, i)) out = i;
    if (out >= 0) {
        const SVertex& pivot = m_vert[m_tri[t].v[out]];
        int cur = t, edge = out;
        for (int steps = 0;; ++steps) {
            int next = m_tri[cur].n[edge];
            if (next < 0) {
                loc.result = 0;
                loc.edge = m_tri[cur].e[edge];
                return loc;
            }
            if (steps > m_nt) {
                loc.result = 2;
                return loc;
            }
            int k = PosOfEdge(next, m_tri[cur].e[edge]);
            const SVertex& F = m_vert[m_tri[next].v[k]];
            const SVertex& v1 = m_vert[m_tri[next].v[Next(k)]];
            double sF = Cross(px - pivot.x, py - pivot.y, F.x - pivot.x, F.y - pivot.y);
            double s1 = Cross(px - pivot.x, py - pivot.y, v1.x - pivot.x, v1.y - pivot.y);
            int exit = (sF * s1 > 0.0) ? Next(k) : Prev(k);
            cur = next;
            edge = exit;
            if (inner(cur, exit)) break;
        }
        t = cur;
    }
    loc.tri = t;
    double area[3], sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const SVertex& a = m_vert[m_tri[t].v[Next(i)]];
        const SVertex& b = m_vert[m_tri[t].v[Prev(i)]];
        area[i] = Cross(a.x - px, a.y - py, b.x - px, b.y - py);
        sum += area[i];
    }
    if (sum == 0.0) {
        std::printf("\n  trfind:  insertion at barycenter of null triangle %d.\n", t);
        loc.b[0] = loc.b[1] = loc.b[2] = 1.0 / 3.0;
        loc.result = 2;
        return loc;
    }
    for (int i = 0; i < 3; ++i) loc.b[i] = area[i] / sum;
    loc.result = 1;
    return loc;
}

void CMeshRefiner::OffCenter(int t, int k, double& x, double& y) const {
    const SVertex& P = m_vert[m_tri[t].v[Next(k)]];
    const SVertex& Q = m_vert[m_tri[t].v[Prev(k)]];
    const SVertex& O = m_vert[m_tri[t].v[k]];
    double dx = Q.x - P.x, dy = Q.y - P.y;
    double cx = P.x + dx / 2.0 + m_K * -dy;
    double cy = P.y + dy / 2.0 + m_K * dx;
    double area = Cross(dx, dy, O.x - P.x, O.y - P.y);
    if (area <= 0.0) {
        std::printf("\n  offCenter:  triangle %d has non-positive signed area.\n", t);
        x = cx;
        y = cy;
        return;
    }
    double ox = O.x - P.x, oy = O.y - P.y;
    double d = 2.0 * area;
    double q2 = dx * dx + dy * dy, o2 = ox * ox + oy * oy;
    double ux = (oy * q2 - dy * o2) / d, uy = (dx * o2 - ox * q2) / d;
    double candX = cx - P.x, candY = cy - P.y;
    if (m_K > 0.0 && ux * ux + uy * uy > candX * candX + candY * candY) {
        x = cx;
        y = cy;
    } else {
        x = P.x + ux;
        y = P.y + uy;
    }
}

void CMeshRefiner::RefineBary() {
    const int listed = m_nt;
    EnsureVertexRoom(m_nv + listed);
    for (int t = 0; t < listed; ++t) InsertInTriangle(t, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0);
}

void CMeshRefiner::SwapPass() {
    std::vector<int> edges;
    for (int t = 0; t < m_nt; ++t)
        for (int i = 0; i < 3; ++i)
            if (m_tri[t].n[i] > t) edges.push_back(m_tri[t].e[i]);
    for (int sweep = 0; sweep < 4; ++sweep) {
        bool swapped = false;
        for (int e : edges) {
            int t = m_edgeTri[e];
            int i = PosOfEdge(t, e);
            if (SwapTest(t, i) && Swap(e)) swapped = true;
        }
        if (!swapped) break;
    }
}

void CMeshRefiner::SplitEdges(bool requeue) {
    while (!m_edgeQueue.empty() && m_insertions < kMaxInsertions) {
        SQueuedEdge q = m_edgeQueue.front();
        m_edgeQueue.pop_front();
        // Undoing an insertion renumbers edges: a queued edge is found again by its endpoints, and one split
        // since it was queued is skipped.
        if (q.a < 0 || q.a >= m_nv || m_vert[q.a].tri < 0) continue;
        int t = m_vert[q.a].tri;
        int i = Prev(PosOf(t, q.a));
        if (m_tri[t].n[i] >= 0 || m_tri[t].v[Prev(i)] != q.b) continue;
        q.edge = m_tri[t].e[i];
        EnsureVertexRoom(m_nv + 1);
        const SVertex& v1 = m_vert[q.a];
        const SVertex& v2 = m_vert[q.b];
        double a = 0.5, b = 0.5;
        bool atFirst = m_tri[t].n[Prev(i)] < 0;
        bool atSecond = m_tri[t].n[Next(i)] < 0;
        if (atFirst || atSecond) {
            double len = std::hypot(v2.x - v1.x, v2.y - v1.y);
            double h = len / 2.0;
            double m = std::exp2(std::floor(std::log2(h)));
            if (h > 1.5 * m) m *= 2.0;
            double f = (len > 0.0) ? m / len : 0.5;
            if (atFirst) {
                a = 1.0 - f;
                b = f;
            } else {
                a = f;
                b = 1.0 - f;
            }
        }
        SplitEdge(q.edge, a, b);
        ++m_insertions;
        int P = m_nv - 1;
        SwapAround(P, requeue);
        // Both halves of the split edge leave the new vertex along the boundary.
        int s = m_vert[P].tri;
        int pos = PosOf(s, P);
        if (m_tri[s].n[Prev(pos)] < 0 && Encroached(s, Prev(pos))) QueueEdge(s, Prev(pos));
        int r = s;
        for (int turns = 0; turns <= m_nt; ++turns) {
            int next = m_tri[r].n[Next(PosOf(r, P))];
            if (next < 0) break;
            r = next;
        }
        int rp = PosOf(r, P);
        if (m_tri[r].n[Next(rp)] < 0 && Encroached(r, Next(rp))) QueueEdge(r, Next(rp));
    }
}

void CMeshRefiner::RefineRd() {
    m_insertions = 0;
    SwapPass();
    m_edgeQueue.clear();
    m_badQueue.clear();
    for (int t = 0; t < m_nt; ++t)
        for (int i = 0; i < 3; ++i)
            if (Encroached(t, i)) QueueEdge(t, i);
    SplitEdges(false);
    if (!m_edgeQueue.empty()) std::printf("\n  splitEdges aborted with neq = %d\n", static_cast<int>(m_edgeQueue.size()));
    for (int t = 0; t < m_nt; ++t) PushBad(t);
    auto later = [](const SBadTriangle& a, const SBadTriangle& b) { return a.key > b.key; };
    while (!m_badQueue.empty() && m_insertions <= kMaxInsertions) {
        std::pop_heap(m_badQueue.begin(), m_badQueue.end(), later);
        SBadTriangle rec = m_badQueue.back();
        m_badQueue.pop_back();
        if (rec.tri >= m_nt || m_tri[rec.tri].v[0] != rec.v[0] || m_tri[rec.tri].v[1] != rec.v[1] ||
            m_tri[rec.tri].v[2] != rec.v[2])
            continue;
        double x = 0.0, y = 0.0;
        OffCenter(rec.tri, rec.k, x, y);
        SLocation loc = Trfind(rec.tri, x, y);
        bool edgesQueued = false;
        if (loc.result == 2) break;
        if (loc.result == 1) {
            if (loc.b[0] < 0.0 || loc.b[1] < 0.0 || loc.b[2] < 0.0 || std::isnan(loc.b[0]) || std::isnan(loc.b[1]) ||
                std::isnan(loc.b[2])) {
                std::printf("\n  trfind:  b1 = %e, b2 = %e, b3 = %e\n", loc.b[0], loc.b[1], loc.b[2]);
                break;
            }
            EnsureVertexRoom(m_nv + 1);
            size_t queuedBefore = m_edgeQueue.size();
            InsertInTriangle(loc.tri, loc.b[0], loc.b[1], loc.b[2]);
            ++m_insertions;
            int P = m_nv - 1;
            SwapAround(P, false);
            if (m_edgeQueue.size() == queuedBefore) {
                SwapAround(P, true);
                continue;
            }
            if (!UndoInsertion(P)) Fatal("glmesh2:  Failure to reverse a vertex insertion in refineRd.");
            --m_insertions;
            edgesQueued = true;
        } else {
            m_edgeQueue.push_back({loc.edge, -1, -1});
            int t = m_edgeTri[loc.edge];
            int i = PosOfEdge(t, loc.edge);
            m_edgeQueue.back().a = m_tri[t].v[Next(i)];
            m_edgeQueue.back().b = m_tri[t].v[Prev(i)];
            edgesQueued = true;
        }
        if (edgesQueued) {
            m_badQueue.push_back(rec);
            std::push_heap(m_badQueue.begin(), m_badQueue.end(), later);
            int before = m_insertions;
            SplitEdges(true);
            if (!m_edgeQueue.empty())
                std::printf("\n  splitEdges aborted with neq = %d\n", static_cast<int>(m_edgeQueue.size()));
            // When nothing could be split (at the insertion limit, or the queued edges are gone) the same triangle
            // would come back for ever.
            if (m_insertions == before) break;
        }
    }
    if (!m_edgeQueue.empty() || !m_badQueue.empty())
        std::printf("\n  refineRd aborted with neq = %d, ntq = %d\n", static_cast<int>(m_edgeQueue.size()),
                    static_cast<int>(m_badQueue.size()));
    m_edgeQueue.clear();
    m_badQueue.clear();
}

void CMeshRefiner::SmoothMesh() {
    const double W = (0.001 * m_S) * (0.001 * m_S);
    std::vector<int> ring, stars;
    for (int v = 0; v < m_nv; ++v) {
        if (m_vert[v].corner || !m_vert[v].region || m_vert[v].tri < 0) continue;
        ring.clear();
        stars.clear();
        int t = m_vert[v].tri;
        bool boundary = false;
        for (int turns = 0; turns <= m_nt; ++turns) {
            int p = PosOf(t, v);
            ring.push_back(m_tri[t].v[Next(p)]);
            stars.push_back(t);
            int next = m_tri[t].n[Next(p)];
            if (next < 0) {
                ring.push_back(m_tri[t].v[Prev(p)]);
                boundary = true;
                break;
            }
            if (next == m_vert[v].tri) {
                ring.push_back(ring.front());
                break;
            }
            t = next;
        }
        SVertex& me = m_vert[v];
        double tx = 0.0, ty = 0.0;
        if (boundary) {
            const SVertex& a = m_vert[ring.front()];
            const SVertex& b = m_vert[ring.back()];
            double dx = b.x - a.x, dy = b.y - a.y;
            if (dx * dx + dy * dy < W) continue;
            tx = (a.x + b.x) / 2.0;
            ty = (a.y + b.y) / 2.0;
        } else {
            double sd = 0.0, sx = 0.0, sy = 0.0;
            for (size_t k = 0; k + 1 < ring.size(); ++k) {
                const SVertex& q = m_vert[ring[k]];
                const SVertex& q2 = m_vert[ring[k + 1]];
                double D = Cross(q2.x - q.x, q2.y - q.y, me.x - q.x, me.y - q.y);
                sd += D;
                sx += D * (q.x + q2.x + me.x);
                sy += D * (q.y + q2.y + me.y);
            }
            if (sd == 0.0) continue;
            tx = sx / (3.0 * sd);
            ty = sy / (3.0 * sd);
        }
        bool ok = true;
        if (stars.size() > 1)
            for (size_t k = 0; k + 1 < ring.size() && ok; ++k) {
                const SVertex& q = m_vert[ring[k]];
                const SVertex& q2 = m_vert[ring[k + 1]];
                ok = Cross(q2.x - q.x, q2.y - q.y, tx - q.x, ty - q.y) >= 0.0001;
            }
        if (ok) {
            me.x = tx;
            me.y = ty;
        }
    }
}

void CMeshRefiner::Run(EMeshRefineStep step) {
    switch (step) {
        case EMeshRefineStep::refineBary: RefineBary(); break;
        case EMeshRefineStep::refineRd: RefineRd(); break;
        case EMeshRefineStep::swapPass: SwapPass(); break;
        case EMeshRefineStep::smoothMesh: SmoothMesh(); break;
    }
}

void CMeshRefiner::Output(CMeshRefineResult& result) const {
    if (m_nv > kMaxVertices) Fatal("glmesh2:  Too many vertices for 16-bit indices.");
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
        for (int i = 0; i < 3; ++i) result.indices[3 * t + i] = static_cast<uint16_t>(m_tri[t].v[i]);
}

}  // namespace MeshRefinement

std::vector<EMeshRefineStep> MeshRefineSteps(int32_t nRefinements, int32_t nOptimizations) {
    if (nRefinements > kMaxMeshRefinements)
        throw Engine::CException("glmesh2:  Too many vertices for 16-bit indices.");
    nOptimizations = std::min(nOptimizations, kMaxMeshOptimizations);
    std::vector<EMeshRefineStep> steps;
    steps.reserve(2 * static_cast<size_t>(std::max(nRefinements, 0) + std::max(nOptimizations, 0)));
    for (int32_t i = 0; i < nRefinements; ++i)
        steps.insert(steps.end(), {EMeshRefineStep::refineBary, EMeshRefineStep::refineRd});
    for (int32_t i = 0; i < nOptimizations; ++i)
        steps.insert(steps.end(), {EMeshRefineStep::swapPass, EMeshRefineStep::smoothMesh});
    return steps;
}

CMeshRefineResult glmesh2(int indexCount, const std::vector<EMeshRefineStep>& steps, const CPlaceMeshVertex* vertices,
                          int vertexCount, const uint16_t* indices) {
    CMeshRefineResult result;
    if (indexCount <= 0 || vertexCount <= 0) return result;
    MeshRefinement::CMeshRefiner refiner;
    refiner.Setup(indexCount, vertices, vertexCount, indices);
    result.nBoundaryEdges = refiner.GetBoundaryEdgeCount();
    result.nCurves = refiner.GetCurveCount();
    result.nEdges = refiner.GetEdgeCount();
    for (EMeshRefineStep step : steps) refiner.Run(step);
    refiner.Output(result);
    return result;
}

}  // namespace PlaceSDK
