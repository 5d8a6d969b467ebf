// The refiner's steps and the tests they make: triangle quality, encroached and swappable edges, point location and
// off-centre points, then the barycentric and Delaunay refinements, the swap passes and the smoothing.

#include "sdk/place/modifiers/MeshRefiner.h"
#include "sdk/place/modifiers/MeshRefinerMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace PlaceSDK::MeshRefinement {

// Returns true when the triangle may stay. Only squared cosines are compared, and losing their
// sign does no harm, because the smallest angle of a triangle has the largest squared cosine:
// angles of 120, 30 and 30 degrees give 0.25, 0.75 and 0.75. key and k are set on either result,
// to the squared length of the shortest edge and the index of the corner opposite it.
bool CMeshRefiner::TriQuality(int t, double& key, int& k) const
{
    const STriangle& tr = m_tri[t];
    double ex[3], ey[3], len[3];
    for (int i = 0; i < 3; ++i) {
        ex[i] = m_vert[tr.v[Prev(i)]].x - m_vert[tr.v[Next(i)]].x;
        ey[i] = m_vert[tr.v[Prev(i)]].y - m_vert[tr.v[Next(i)]].y;
        len[i] = ex[i] * ex[i] + ey[i] * ey[i];
    }
    k = 0;
    for (int i = 1; i < 3; ++i)
        if (len[i] < len[k])
            k = i;
    key = len[k];
    // Two coincident vertices would make the division below 0 / 0, so such a triangle is reported
    // as bad with key 0.
    if (key == 0.0)
        return false;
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
    // A sharp corner between two boundary edges is accepted: its angle belongs to the outline, and
    // no inserted vertex can widen it.
    return worstCos <= m_Q || (tr.n[Next(worst)] < 0 && tr.n[Prev(worst)] < 0);
}

// True when boundary edge i is seen from the opposite corner at 90 degrees or more, which puts
// that corner inside or on the circle having the edge as diameter. For a = (0, 0), b = (2, 0) and
// p = (1, 1) the sum is -1 + 1 = 0, so a corner exactly on the circle counts.
bool CMeshRefiner::Encroached(int t, int i) const
{
    const STriangle& tr = m_tri[t];
    if (tr.n[i] >= 0)
        return false;
    const SVertex& p = m_vert[tr.v[i]];
    const SVertex& a = m_vert[tr.v[Next(i)]];
    const SVertex& b = m_vert[tr.v[Prev(i)]];
    return (a.x - p.x) * (b.x - p.x) + (a.y - p.y) * (b.y - p.y) <= 0.0;
}

// Applies the Delaunay rule: swap when the two angles facing the edge add up to more than 180
// degrees. c1, s1 and c2, s2 are the cosines and sines of those angles times a positive length
// factor. Two angles of at most 90 degrees never swap and two obtuse ones do; a mixed pair is
// decided by the sign of sin(angle1 + angle2).
bool CMeshRefiner::SwapTest(int t, int i) const
{
    const STriangle& tr = m_tri[t];
    int s = tr.n[i];
    if (s < 0)
        return false;
    const SVertex& o1 = m_vert[tr.v[i]];
    const SVertex& p1 = m_vert[tr.v[Next(i)]];
    const SVertex& p2 = m_vert[tr.v[Prev(i)]];
    const SVertex& o2 = m_vert[m_tri[s].v[PosOfEdge(s, tr.e[i])]];
    double c1 = (p1.x - o1.x) * (p2.x - o1.x) + (p1.y - o1.y) * (p2.y - o1.y);
    double c2 = (p1.x - o2.x) * (p2.x - o2.x) + (p1.y - o2.y) * (p2.y - o2.y);
    if (c1 >= 0.0 && c2 >= 0.0)
        return false;
    if (c1 < 0.0 && c2 < 0.0)
        return true;
    double s1 = Cross(p1.x - o1.x, p1.y - o1.y, p2.x - o1.x, p2.y - o1.y);
    double s2 = Cross(p2.x - o2.x, p2.y - o2.y, p1.x - o2.x, p1.y - o2.y);
    // The limit lies just below zero so that rounding cannot make four nearly cocircular corners
    // swap back and forth.
    return c1 * s2 + s1 * c2 < -2.2e-15;
}

// Circles v in one direction only, crossing the edge between v and the corner before it. At a
// boundary vertex the whole fan is therefore seen only if m_vert[v].tri is the fan's first
// triangle, the one with no neighbour on the other side; SplitEdges and SmoothMesh rely on the
// same rule. The turn limit ends the walk if the links never lead back to the start.
bool CMeshRefiner::AreAdjacent(int v, int w) const
{
    int t = m_vert[v].tri;
    if (t < 0)
        return false;
    int first = t;
    for (int turns = 0; turns <= m_nt; ++turns) {
        int p = PosOf(t, v);
        if (m_tri[t].v[Next(p)] == w || m_tri[t].v[Prev(p)] == w)
            return true;
        t = m_tri[t].n[Next(p)];
        if (t < 0 || t == first)
            break;
    }
    return false;
}

// Queues the triangle only if it fails TriQuality. Its corners are stored with its index, because
// later swaps and insertions can reuse the index for another triangle; RefineRd compares them
// before using the record. The reversed comparison puts the shortest edge on top of the heap.
void CMeshRefiner::PushBad(int t)
{
    SBadTriangle rec;
    if (TriQuality(t, rec.key, rec.k))
        return;
    rec.tri = t;
    for (int i = 0; i < 3; ++i)
        rec.v[i] = m_tri[t].v[i];
    m_badQueue.push_back(rec);
    std::push_heap(m_badQueue.begin(), m_badQueue.end(),
                   [](const SBadTriangle& a, const SBadTriangle& b) { return a.key > b.key; });
}

// Walks from triangle t towards the point. result is 1 when a triangle was found, with its
// barycentric weights in b; 0 when a boundary edge was met first, with that edge in edge; and 2
// when the walk did not end or the triangle found has no area.
SLocation CMeshRefiner::Trfind(int t, double px, double py) const
{
    SLocation loc;
    auto inner = [&](int tri, int i) {
        const SVertex& a = m_vert[m_tri[tri].v[Next(i)]];
        const SVertex& b = m_vert[m_tri[tri].v[Prev(i)]];
        return Cross(b.x - a.x, b.y - a.y, px - a.x, py - a.y) >= 0.0;
    };
    int out = -1;
    for (int i = 0; i < 3 && out < 0; ++i)
        if (!inner(t, i))
            out = i;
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
            // The line from the pivot to the point enters through edge k and leaves by one of the
            // two others. If F and the corner after k lie on the same side of it, it passes
            // between F and the corner before k, which is the edge opposite Next(k).
            int exit = (sF * s1 > 0.0) ? Next(k) : Prev(k);
            cur = next;
            edge = exit;
            if (inner(cur, exit))
                break;
        }
        t = cur;
    }
    loc.tri = t;
    double area[3], sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const SVertex& a = m_vert[m_tri[t].v[Next(i)]];
        const SVertex& b = m_vert[m_tri[t].v[Prev(i)]];
        // Twice the signed area of the part facing corner i; divided by the sum it is the weight
        // of that corner.
        area[i] = Cross(a.x - px, a.y - py, b.x - px, b.y - py);
        sum += area[i];
    }
    if (sum == 0.0) {
        std::printf("\n  trfind:  insertion at barycenter of null triangle %d.\n", t);
        loc.b[0] = loc.b[1] = loc.b[2] = 1.0 / 3.0;
        loc.result = 2;
        return loc;
    }
    for (int i = 0; i < 3; ++i)
        loc.b[i] = area[i] / sum;
    loc.result = 1;
    return loc;
}

// Picks the new vertex for a bad triangle on the perpendicular bisector of its shortest edge PQ:
// the circumcentre, or the point m_K edge lengths from the midpoint if that is nearer. For P = (0,
// 0), Q = (2, 0) and O = (1, 4) the circumcentre is (1, 1.875); an m_K of 0.5 gives (1, 1), which
// is nearer and is taken. An m_K of 0 or less leaves the circumcentre.
void CMeshRefiner::OffCenter(int t, int k, double& x, double& y) const
{
    const SVertex& P = m_vert[m_tri[t].v[Next(k)]];
    const SVertex& Q = m_vert[m_tri[t].v[Prev(k)]];
    const SVertex& O = m_vert[m_tri[t].v[k]];
    double dx = Q.x - P.x, dy = Q.y - P.y;
    double cx = P.x + dx / 2.0 + m_K * -dy;
    double cy = P.y + dy / 2.0 + m_K * dx;
    double area = Cross(dx, dy, O.x - P.x, O.y - P.y);
    // The circumcentre formula divides by the area and needs counter-clockwise corners, so without
    // a positive area only the m_K point can be used.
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

void CMeshRefiner::RefineBary()
{
    // The count is fixed before the loop so that triangles appended by the insertions are not
    // divided in turn.
    const int listed = m_nt;
    EnsureVertexRoom(m_nv + listed);
    for (int t = 0; t < listed; ++t)
        InsertInTriangle(t, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0);
}

void CMeshRefiner::SwapPass()
{
    std::vector<int> edges;
    // Each interior edge is listed once, by the lower-numbered of its two triangles; a boundary
    // edge has a negative neighbour and drops out.
    for (int t = 0; t < m_nt; ++t)
        for (int i = 0; i < 3; ++i)
            if (m_tri[t].n[i] > t)
                edges.push_back(m_tri[t].e[i]);
    for (int sweep = 0; sweep < 4; ++sweep) {
        bool swapped = false;
        for (int e : edges) {
            // The triangle is looked up anew for each edge, since earlier swaps may have changed
            // which triangles lie beside it.
            int t = m_edgeTri[e];
            int i = PosOfEdge(t, e);
            if (SwapTest(t, i) && Swap(e))
                swapped = true;
        }
        if (!swapped)
            break;
    }
}

// Splits queued boundary edges in order of arrival until none is left or kMaxInsertions is
// reached, and queues each half that is still encroached. What remains in the queue tells RefineRd
// that the limit stopped it. requeue is false while RefineRd has yet to fill the bad-triangle
// queue and true afterwards.
void CMeshRefiner::SplitEdges(bool requeue)
{
    while (!m_edgeQueue.empty() && m_insertions < kMaxInsertions) {
        SQueuedEdge q = m_edgeQueue.front();
        m_edgeQueue.pop_front();
        // Undoing an insertion renumbers edges: a queued edge is found again by its endpoints, and one split
        // since it was queued is skipped.
        if (q.a < 0 || q.a >= m_nv || m_vert[q.a].tri < 0)
            continue;
        int t = m_vert[q.a].tri;
        // The triangle stored for q.a starts its fan, so the boundary edge leaving q.a lies
        // opposite the corner before it; the edge is still whole only if it ends at q.b.
        int i = Prev(PosOf(t, q.a));
        if (m_tri[t].n[i] >= 0 || m_tri[t].v[Prev(i)] != q.b)
            continue;
        q.edge = m_tri[t].e[i];
        // Room is made before v1 and v2 are bound, as references into m_vert would not survive its
        // storage moving.
        EnsureVertexRoom(m_nv + 1);
        const SVertex& v1 = m_vert[q.a];
        const SVertex& v2 = m_vert[q.b];
        double a = 0.5, b = 0.5;
        bool atFirst = m_tri[t].n[Prev(i)] < 0;
        bool atSecond = m_tri[t].n[Next(i)] < 0;
        // Where the edge meets another boundary edge of the same triangle, it is cut at a
        // power-of-two distance from the shared corner. Both edges then get cuts at matching
        // distances, and their new vertices do not keep encroaching on each other.
        if (atFirst || atSecond) {
            double len = std::hypot(v2.x - v1.x, v2.y - v1.y);
            double h = len / 2.0;
            // m becomes the power of two near half the length: a length of 10 gives h = 5, m = 4
            // and f = 0.4, while 14 gives h = 7, which is above 6, so m = 8 and f is about 0.57. f
            // thus stays between 1/3 and 2/3.
            double m = std::exp2(std::floor(std::log2(h)));
            if (h > 1.5 * m)
                m *= 2.0;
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
        if (m_tri[s].n[Prev(pos)] < 0 && Encroached(s, Prev(pos)))
            QueueEdge(s, Prev(pos));
        int r = s;
        for (int turns = 0; turns <= m_nt; ++turns) {
            int next = m_tri[r].n[Next(PosOf(r, P))];
            if (next < 0)
                break;
            r = next;
        }
        int rp = PosOf(r, P);
        if (m_tri[r].n[Next(rp)] < 0 && Encroached(r, Next(rp)))
            QueueEdge(r, Next(rp));
    }
}

// Swaps first, then splits encroached boundary edges, and only then treats bad triangles, shortest
// edge first. A new vertex that encroaches on a boundary edge is taken out again and the edge is
// split instead.
void CMeshRefiner::RefineRd()
{
    m_insertions = 0;
    SwapPass();
    m_edgeQueue.clear();
    m_badQueue.clear();
    for (int t = 0; t < m_nt; ++t)
        for (int i = 0; i < 3; ++i)
            if (Encroached(t, i))
                QueueEdge(t, i);
    SplitEdges(false);
    if (!m_edgeQueue.empty())
        std::printf("\n  splitEdges aborted with neq = %d\n", static_cast<int>(m_edgeQueue.size()));
    for (int t = 0; t < m_nt; ++t)
        PushBad(t);
    auto later = [](const SBadTriangle& a, const SBadTriangle& b) { return a.key > b.key; };
    while (!m_badQueue.empty() && m_insertions <= kMaxInsertions) {
        std::pop_heap(m_badQueue.begin(), m_badQueue.end(), later);
        SBadTriangle rec = m_badQueue.back();
        m_badQueue.pop_back();
        // A record whose corners no longer match is stale: its triangle has been changed or
        // replaced since it was queued.
        if (rec.tri >= m_nt || m_tri[rec.tri].v[0] != rec.v[0] || m_tri[rec.tri].v[1] != rec.v[1] ||
            m_tri[rec.tri].v[2] != rec.v[2])
            continue;
        double x = 0.0, y = 0.0;
        OffCenter(rec.tri, rec.k, x, y);
        SLocation loc = Trfind(rec.tri, x, y);
        bool edgesQueued = false;
        if (loc.result == 2)
            break;
        if (loc.result == 1) {
            if (loc.b[0] < 0.0 || loc.b[1] < 0.0 || loc.b[2] < 0.0 || std::isnan(loc.b[0]) || std::isnan(loc.b[1]) ||
                std::isnan(loc.b[2])) {
                std::printf("\n  trfind:  b1 = %e, b2 = %e, b3 = %e\n", loc.b[0], loc.b[1], loc.b[2]);
                break;
            }
            EnsureVertexRoom(m_nv + 1);
            // Sizes are compared rather than testing for an empty queue, because an aborted
            // SplitEdges can leave edges behind.
            size_t queuedBefore = m_edgeQueue.size();
            InsertInTriangle(loc.tri, loc.b[0], loc.b[1], loc.b[2]);
            ++m_insertions;
            int P = m_nv - 1;
            SwapAround(P, false);
            if (m_edgeQueue.size() == queuedBefore) {
                // The insertion stands, so a second pass with true lets the triangles around the
                // vertex be queued. The first pass held this back because the vertex might still
                // have been undone.
                SwapAround(P, true);
                continue;
            }
            if (!UndoInsertion(P))
                Fatal("glmesh2:  Failure to reverse a vertex insertion in refineRd.");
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
            // The triangle goes back on the heap because splitting edges may not have removed it;
            // if it did, the corner check discards the record.
            m_badQueue.push_back(rec);
            std::push_heap(m_badQueue.begin(), m_badQueue.end(), later);
            int before = m_insertions;
            SplitEdges(true);
            if (!m_edgeQueue.empty())
                std::printf("\n  splitEdges aborted with neq = %d\n", static_cast<int>(m_edgeQueue.size()));
            // When nothing could be split (at the insertion limit, or the queued edges are gone) the same triangle
            // would come back for ever.
            if (m_insertions == before)
                break;
        }
    }
    if (!m_edgeQueue.empty() || !m_badQueue.empty())
        std::printf("\n  refineRd aborted with neq = %d, ntq = %d\n", static_cast<int>(m_edgeQueue.size()),
                    static_cast<int>(m_badQueue.size()));
    m_edgeQueue.clear();
    m_badQueue.clear();
}

// Moves each movable vertex once, in index order and in place, so later vertices already see the
// new positions of earlier ones.
void CMeshRefiner::SmoothMesh()
{
    const double W = (0.001 * m_S) * (0.001 * m_S);
    std::vector<int> ring, stars;
    for (int v = 0; v < m_nv; ++v) {
        if (m_vert[v].corner || !m_vert[v].region || m_vert[v].tri < 0)
            continue;
        ring.clear();
        stars.clear();
        int t = m_vert[v].tri;
        bool boundary = false;
        // Collects the neighbours in order around v. An interior ring repeats its first vertex at
        // the end and a boundary ring ends at the other boundary neighbour, so in both cases
        // consecutive pairs are the outer edges of the surrounding triangles.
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
            if (dx * dx + dy * dy < W)
                continue;
            tx = (a.x + b.x) / 2.0;
            ty = (a.y + b.y) / 2.0;
        } else {
            // The target is the centroid of the surrounding polygon, each triangle's centroid
            // weighted by its doubled area. With the ring (0, 0), (2, 0), (2, 2), (0, 2) and the
            // vertex at (0.5, 0.5) the weights are 1, 3, 3 and 1, and x becomes 24 / (3 * 8) = 1.
            double sd = 0.0, sx = 0.0, sy = 0.0;
            for (size_t k = 0; k + 1 < ring.size(); ++k) {
                const SVertex& q = m_vert[ring[k]];
                const SVertex& q2 = m_vert[ring[k + 1]];
                double D = Cross(q2.x - q.x, q2.y - q.y, me.x - q.x, me.y - q.y);
                sd += D;
                sx += D * (q.x + q2.x + me.x);
                sy += D * (q.y + q2.y + me.y);
            }
            if (sd == 0.0)
                continue;
            tx = sx / (3.0 * sd);
            ty = sy / (3.0 * sd);
        }
        bool ok = true;
        if (stars.size() > 1)
            for (size_t k = 0; k + 1 < ring.size() && ok; ++k) {
                const SVertex& q = m_vert[ring[k]];
                const SVertex& q2 = m_vert[ring[k + 1]];
                // A move that would flip a surrounding triangle or leave it almost flat is
                // dropped, and the vertex stays where it is.
                ok = Cross(q2.x - q.x, q2.y - q.y, tx - q.x, ty - q.y) >= 0.0001;
            }
        if (ok) {
            me.x = tx;
            me.y = ty;
        }
    }
}

}  // namespace PlaceSDK::MeshRefinement
