// The refiner's edits of its tables: new vertices, insertions into triangles, edge splits, edge swaps and their
// undoing, and the removal of a vertex.

#include "sdk/place/modifiers/MeshRefiner.h"
#include "sdk/place/modifiers/MeshRefinerMath.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace PlaceSDK::MeshRefinement {

// Vertex v must belong to t, and the neighbour links around v must already be final, which is why
// the edits call this last. For an interior vertex the turn comes full circle and the reference is
// t itself.
void CMeshRefiner::SetRef(int v, int t)
{
    // A boundary vertex refers to the triangle whose boundary edge leaves it: turn clockwise until one is found.
    int s = t;
    for (int turns = 0; turns <= m_nt; ++turns) {
        int q = Prev(PosOf(s, v));
        int next = m_tri[s].n[q];
        if (next < 0)
            break;
        s = next;
        if (s == t)
            break;
    }
    m_vert[v].tri = s;
}

void CMeshRefiner::GrowArrays(int n)
{
    if (n > kMaxVertices)
        Fatal("glmesh2:  Too many vertices for 16-bit indices.");
    // The tenth of slack spares a reallocation for each new vertex: a request for 100 makes room
    // for about 110. Resizing invalidates references into the tables.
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

int CMeshRefiner::NewVertex(double x, double y, double u, double v, bool region)
{
    EnsureVertexRoom(m_nv + 1);
    SVertex& nv = m_vert[m_nv];
    // The slot may still hold a removed vertex, because RemoveVertexSlot only lowers the count.
    // The triangle reference stays -1 until the caller has linked the new vertex.
    nv = SVertex{};
    nv.x = x;
    nv.y = y;
    nv.u = u;
    nv.v = v;
    nv.region = region;
    // An insertion adds at most two triangles and three edges.
    if (m_nt + 2 > static_cast<int>(m_tri.size()))
        m_tri.resize(static_cast<size_t>(m_nt + 2));
    if (m_ne + 3 > static_cast<int>(m_edgeTri.size()))
        m_edgeTri.resize(static_cast<size_t>(m_ne + 3), -1);
    return m_nv++;
}

// Splits (v0, v1, v2) into t = (v0, v1, P), t1 = (v1, v2, P) and t2 = (v2, v0, P). In a mesh of
// one triangle, P is vertex 3, the new triangles are 1 and 2, and the spokes are edges 3, 4 and 5.
// The old references and edge owners are saved first, for UndoInsertion.
void CMeshRefiner::InsertInTriangle(int t, double b0, double b1, double b2)
{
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
    // A, B and C may dangle after this call, as it can resize m_vert; whatever is needed from them
    // has been computed above.
    int P = NewVertex(x, y, u, v, region);
    int t1 = m_nt, t2 = m_nt + 1;
    int ePA = m_ne, ePB = m_ne + 1, ePC = m_ne + 2;
    m_nt += 2;
    m_ne += 3;
    m_tri[t] = {{old.v[0], old.v[1], P}, {t1, t2, old.n[2]}, {ePB, ePA, old.e[2]}};
    m_tri[t1] = {{old.v[1], old.v[2], P}, {t2, t, old.n[0]}, {ePC, ePB, old.e[0]}};
    m_tri[t2] = {{old.v[2], old.v[0], P}, {t, t1, old.n[1]}, {ePA, ePC, old.e[1]}};
    // The edge opposite v2 stays with t, so only the other two outer neighbours have to be pointed
    // at a new triangle.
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

// Puts P on edge e with weight a for V1 and b for V2. The V1 half keeps the id e and the V2 half
// gets e2. An interior edge costs two triangles and three edge ids; a boundary edge costs one
// triangle and two ids, and adds one to the boundary count.
void CMeshRefiner::SplitEdge(int e, double a, double b)
{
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
    // Slots are taken only after NewVertex, which makes room for them based on the counts as they
    // stood.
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
    // On the boundary this moves P's reference from t on to tn, whose outer edge leaves P.
    SetRef(P, t);
    SetRef(A, t);
    SetRef(V1, t);
    SetRef(V2, tn);
}

// Edge i of t must be interior. Only the edges C-A and B-O change triangle, so only their outer
// neighbours are relinked, and together with e they are the three edges the undo record needs. A-B
// stays with t and O-C with s.
void CMeshRefiner::SwapTri(int t, int i, SSwapUndo* pUndo)
{
    int s = m_tri[t].n[i];
    int e = m_tri[t].e[i];
    const STriangle ot = m_tri[t];
    int j = PosOfEdge(s, e);
    const STriangle os = m_tri[s];
    int A = ot.v[i], B = ot.v[Next(i)], C = ot.v[Prev(i)], O = os.v[j];
    int tB = ot.n[Next(i)], eCA = ot.e[Next(i)];
    int sC = os.n[Next(j)], eBO = os.e[Next(j)];
    if (pUndo) {
        *pUndo = SSwapUndo{t,
                           s,
                           ot,
                           os,
                           {e, eCA, eBO},
                           {m_edgeTri[e], m_edgeTri[eCA], m_edgeTri[eBO]},
                           {A, B, C, O},
                           {m_vert[A].tri, m_vert[B].tri, m_vert[C].tri, m_vert[O].tri}};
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

bool CMeshRefiner::Swap(int e, SSwapUndo* pUndo)
{
    int t = m_edgeTri[e];
    int i = PosOfEdge(t, e);
    int s = m_tri[t].n[i];
    if (s < 0)
        return false;
    int o = m_tri[s].v[PosOfEdge(s, e)];
    // If A and O are already joined, the new diagonal would be a second edge between them. This
    // happens when an end of e is an interior vertex with just three neighbours, among them A and
    // O.
    if (AreAdjacent(m_tri[t].v[i], o)) {
        std::printf("swap:  WARNING:  Failed attempt to connect vertices that are already adjacent.\n");
        return false;
    }
    SwapTri(t, i, pUndo);
    return true;
}

void CMeshRefiner::Unswap(const SSwapUndo& undo)
{
    // Swapping the new diagonal back would give the same triangles with their vertices and edges in other slots.
    m_tri[undo.t] = undo.oldT;
    m_tri[undo.s] = undo.oldS;
    // Two outer neighbours still point at the wrong one of the pair after the swap. The ids in the
    // old triangles find their slots, and relinking the unchanged ones does no harm.
    for (int i = 0; i < 3; ++i) {
        Relink(undo.oldT.n[i], undo.oldT.e[i], undo.t);
        Relink(undo.oldS.n[i], undo.oldS.e[i], undo.s);
    }
    for (int k = 0; k < 3; ++k)
        m_edgeTri[undo.edges[k]] = undo.edgeTris[k];
    for (int k = 0; k < 4; ++k)
        m_vert[undo.vertices[k]].tri = undo.refs[k];
}

// Only valid for the vertex of the latest InsertInTriangle. Each swap record holds the state just
// before its swap, so they are replayed newest first; that brings v back to the three triangles
// RemoveVertex requires. On false the swaps have been undone but v is still there.
bool CMeshRefiner::UndoInsertion(int v)
{
    for (auto it = m_swapLog.rbegin(); it != m_swapLog.rend(); ++it)
        Unswap(*it);
    m_swapLog.clear();
    if (!RemoveVertex(v))
        return false;
    // RemoveVertex picks references and edge owners afresh. The saved ones fit again because the
    // insertion's slots were the last in each table, so their removal renumbered nothing.
    for (int k = 0; k < 3; ++k) {
        m_vert[m_lastInsert.vertices[k]].tri = m_lastInsert.refs[k];
        m_edgeTri[m_lastInsert.edges[k]] = m_lastInsert.edgeTris[k];
    }
    return true;
}

// Walks the triangles around v counterclockwise and tests the edge opposite v in each. A boundary
// vertex refers to the first triangle of its fan, so the walk covers the whole fan before it meets
// the missing neighbour. Encroached boundary edges are queued whatever requeue says; requeue adds
// the triangles left over to the bad queue.
int CMeshRefiner::SwapAround(int v, bool requeue)
{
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
                // After a swap t still holds v but has a new opposite edge, so the same triangle
                // is tested again before moving on.
                continue;
            }
        }
        if (requeue && !queued)
            PushBad(t);
        int next = m_tri[t].n[Next(p)];
        if (next < 0 || next == first)
            break;
        t = next;
    }
    return swaps;
}

// Keeps the table dense by moving the last triangle into slot x. Nothing may need x's old content
// any more. Edge owners are worked out again because the number falls: if triangle 4 moves to 2,
// an edge it shares with 3 now belongs to 3.
void CMeshRefiner::RemoveTriangleSlot(int x)
{
    int last = m_nt - 1;
    if (x != last) {
        m_tri[x] = m_tri[last];
        for (int i = 0; i < 3; ++i) {
            const STriangle& tr = m_tri[x];
            Relink(tr.n[i], tr.e[i], x);
            SetEdgeTri(tr.e[i], x, tr.n[i]);
            if (m_vert[tr.v[i]].tri == last)
                m_vert[tr.v[i]].tri = x;
        }
    }
    --m_nt;
}

// The highest id takes over x in the one or two triangles that carry it, found through m_edgeTri,
// so that entry must be current.
void CMeshRefiner::RemoveEdgeId(int x)
{
    int last = m_ne - 1;
    if (x != last) {
        int t = m_edgeTri[last];
        int i = PosOfEdge(t, last);
        int s = m_tri[t].n[i];
        m_tri[t].e[i] = x;
        if (s >= 0)
            m_tri[s].e[PosOfEdge(s, last)] = x;
        m_edgeTri[x] = t;
    }
    --m_ne;
}

// Vertices have no list of their triangles, so renaming the last one scans the whole triangle
// table. Curve starts and corners hold vertex indices too and have to follow.
void CMeshRefiner::RemoveVertexSlot(int x)
{
    int last = m_nv - 1;
    if (x != last) {
        m_vert[x] = m_vert[last];
        for (int t = 0; t < m_nt; ++t)
            for (int& w : m_tri[t].v)
                if (w == last)
                    w = x;
        std::replace(m_curves.begin(), m_curves.end(), last, x);
        std::replace(m_corners.begin(), m_corners.end(), last, x);
    }
    --m_nv;
}

// Merges the three triangles around an interior vertex into one. It refuses, before changing
// anything, a corner, a boundary vertex or a vertex with another number of triangles.
bool CMeshRefiner::RemoveVertex(int v)
{
    if (v < 0 || v >= m_nv || m_nv <= 3 || m_vert[v].corner)
        return false;
    int ring[3];
    int t = m_vert[v].tri;
    for (int k = 0; k < 3; ++k) {
        ring[k] = t;
        t = m_tri[t].n[Next(PosOf(t, v))];
        if (t < 0)
            return false;
    }
    if (t != ring[0])
        return false;
    // The lowest number is kept because removing the two higher ones then never moves the keeper
    // to another slot.
    int keep = std::min({ring[0], ring[1], ring[2]});
    int p = PosOf(keep, v);
    int ra = m_tri[keep].v[Next(p)], rb = m_tri[keep].v[Prev(p)];
    int spokes[3], others[2], nOthers = 0, third = -1;
    for (int k = 0; k < 3; ++k) {
        int r = ring[k];
        int q = PosOf(r, v);
        spokes[k] = m_tri[r].e[Next(q)];
        if (r == keep)
            continue;
        others[nOthers++] = r;
        for (int w : m_tri[r].v)
            if (w != v && w != ra && w != rb)
                third = w;
    }
    // The keeper takes the third ring vertex in v's place and the outer edges of the other two.
    for (int k = 0; k < 2; ++k) {
        int r = others[k];
        int q = PosOf(r, v);
        int outer = m_tri[r].n[q], eOuter = m_tri[r].e[q];
        bool hasRb = PosOf(r, rb) >= 0;
        // The triangle holding rb brings the outer edge from rb to the third vertex, which lies
        // opposite ra, at Next(p). The other one brings the edge opposite rb.
        int slot = hasRb ? Next(p) : Prev(p);
        m_tri[keep].n[slot] = outer;
        m_tri[keep].e[slot] = eOuter;
        Relink(outer, eOuter, keep);
        SetEdgeTri(eOuter, keep, outer);
    }
    m_tri[keep].v[p] = third;
    SetEdgeTri(m_tri[keep].e[p], keep, m_tri[keep].n[p]);
    m_vert[v].tri = -1;
    // References must leave the two dying triangles before their slots are reused; the final ones
    // are set at the end.
    for (int w : m_tri[keep].v)
        m_vert[w].tri = keep;
    // Highest first, here and for the spokes: removing a lower slot first could move the other
    // doomed one into it. With 3 and 6 of 7 triangles, 6 is simply dropped and triangle 5 then
    // fills slot 3.
    RemoveTriangleSlot(std::max(others[0], others[1]));
    RemoveTriangleSlot(std::min(others[0], others[1]));
    std::sort(spokes, spokes + 3);
    for (int k = 2; k >= 0; --k)
        RemoveEdgeId(spokes[k]);
    RemoveVertexSlot(v);
    // Comes after the renumbering, since the keeper's vertices may have been renamed and SetRef
    // walks the final links.
    for (int w : m_tri[keep].v)
        SetRef(w, keep);
    return true;
}

}  // namespace PlaceSDK::MeshRefinement
