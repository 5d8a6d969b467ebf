// Drawing live emitters: one coloured, textured quad per particle, written into the library's shared vertex buffer
// behind the write position and drawn in batches that break only at texture changes and at the buffer's end.

#include "engine/core/Random.h"
#include "sdk/particles/GlimEmitter.h"
#include "sdk/particles/GlimException.h"
#include "sdk/particles/GlimFile.h"
#include "sdk/particles/GlimLibrary.h"
#include "sdk/particles/GlimMesh.h"
#include "sdk/particles/GlimParticle.h"
#include "sdk/particles/GlimShape.h"
#include "sdk/particles/GlimVertex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace GlimParticles {

namespace {

using Vector = std::array<float, 3>;

// Particles this transparent or less are not drawn.
constexpr float kLeastOpacity = 0.01f;

Vector Add(const Vector& a, const Vector& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

Vector Scale(const Vector& a, float s)
{
    return {a[0] * s, a[1] * s, a[2] * s};
}

Vector Row(const std::array<float, 9>& matrix, int nRow)
{
    return {matrix[nRow * 3], matrix[nRow * 3 + 1], matrix[nRow * 3 + 2]};
}

// v turned by a about the unit axis k.
Vector Turn(const Vector& v, const Vector& k, float a)
{
    // Rodrigues' formula: the part of v along k stays, the rest turns. (1, 0, 0) about (0, 0, 1)
    // by π/2 gives (0, 1, 0).
    const float c = std::cos(a);
    const float s = std::sin(a);
    const Vector cross{k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    const float dot = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    return Add(Add(Scale(v, c), Scale(cross, s)), Scale(k, dot * (1.0f - c)));
}

std::array<float, 9> Multiply(const std::array<float, 9>& a, const std::array<float, 9>& b)
{
    std::array<float, 9> product{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            product[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    return product;
}

// One colour component as a byte; values outside 0..1 (a colour above 1, a negative curve) are held at the ends.
uint32_t PackComponent(float c)
{
    // NaN is caught first: clamp would pass it on, and its conversion to an integer is undefined.
    // Adding 0.5 rounds to nearest, so 0.5 packs to 128.
    const float fClamped = std::isnan(c) ? 0.0f : std::clamp(c, 0.0f, 1.0f);
    return static_cast<uint32_t>(fClamped * 255.0f + 0.5f);
}

// Opaque red packs to 0xFF0000FF with bABGR and to 0xFFFF0000 without; alpha keeps the top byte.
uint32_t PackColor(const float (&rgba)[4], bool bABGR)
{
    const uint32_t r = PackComponent(rgba[0]);
    const uint32_t g = PackComponent(rgba[1]);
    const uint32_t b = PackComponent(rgba[2]);
    const uint32_t a = PackComponent(rgba[3]);
    return bABGR ? (a << 24 | b << 16 | g << 8 | r) : (a << 24 | r << 16 | g << 8 | b);
}

const CGlimShapeFrame* FrameOf(const CGlimParticle& particle)
{
    const CGlimShape* pShape = particle.m_pLayer->m_pTemplate->m_pShape;
    if (!pShape || pShape->m_frames.empty())
        return nullptr;
    // With 5 frames, 7 gives the last frame and -1 the first. An empty list must be turned away
    // before this, since clamp needs an upper bound no lower than 0.
    const auto nFrame = static_cast<size_t>(std::clamp(particle.m_nFrame, 0, pShape->GetFrameCount() - 1));
    return pShape->m_frames[nFrame].get();
}

// The quads waiting in the library's CPU array behind its write position, and their way into the vertex buffer.
class CQuadBatch {
public:
    explicit CQuadBatch(CGlimLibrary& library)
        : m_library(library),
          m_pGraphics(library.GetGraphics()),
          m_nStride(library.GetVertexStride()),
          m_b3D((library.GetFlags() & CGlimLibrary::kFlag3D) != 0)
    {
        if (!m_pGraphics || !library.GetVertexBuffer() || library.GetVertexArray().empty())
            throw CGlimException("CGlimEmitter::Render(...) : FAILED : the particle library has no graphics");
        m_bABGR = m_pGraphics->IsColorABGR() != 0;
        if (m_library.m_nWritePosition < 0 || m_library.m_nWritePosition >= CGlimLibrary::kBatchVertices)
            m_library.m_nWritePosition = 0;
    }

    GlimGraphics::IGlimGraphics& Graphics() { return *m_pGraphics; }
    bool IsABGR() const { return m_bABGR; }

    // Appends one quad of corners top-left, top-right, bottom-right, bottom-left.
    void Write(const Vector (&corners)[4], uint32_t nColor, const CGlimLayer& layer)
    {
        const float u[4] = {layer.m_fLeft, layer.m_fRight, layer.m_fRight, layer.m_fLeft};
        const float v[4] = {layer.m_fTop, layer.m_fTop, layer.m_fBottom, layer.m_fBottom};
        // Position 8 with 3 pending quads puts this one at vertex 20. The flush at kBatchVertices
        // below wraps the position to 0, so the next quad starts in range again.
        const int32_t nFirst = m_library.m_nWritePosition + m_nPending * 4;
        uint8_t* pOut = m_library.GetVertexArray().data() + static_cast<size_t>(nFirst) * m_nStride;
        for (int i = 0; i < 4; ++i, pOut += m_nStride) {
            if (m_b3D) {
                const SGlimVertex3D vertex{corners[i][0], corners[i][1], corners[i][2], nColor, u[i], v[i]};
                std::memcpy(pOut, &vertex, sizeof(vertex));
            } else {
                const SGlimVertexTransformed vertex{corners[i][0], corners[i][1], corners[i][2], 1.0f,
                                                    nColor,        u[i],          v[i]};
                std::memcpy(pOut, &vertex, sizeof(vertex));
            }
        }
        ++m_nPending;
        if (nFirst + 4 >= CGlimLibrary::kBatchVertices)
            Flush();
    }

    // Copies the pending quads into the vertex buffer and draws them.
    void Flush()
    {
        if (m_nPending == 0)
            return;
        const int32_t nPosition = m_library.m_nWritePosition;
        const int32_t nQuads = m_nPending;
        // Cleared before the copy, which can throw: a failed batch is dropped rather than sent
        // again, and the write position stays put.
        m_nPending = 0;
        // Position 20, 2 quads and a stride of 24 copy 192 bytes to byte 480, draw from quad 5 and
        // leave the position at 28. The position has to move in whole quads for the division by 4.
        const int32_t nResult = m_library.GetVertexBuffer()->CopyData(
            m_library.GetVertexArray().data() + static_cast<size_t>(nPosition) * m_nStride, nPosition * m_nStride,
            nQuads * 4 * m_nStride, nPosition == 0 ? 1 : 0);
        if (nResult < 0)
            throw GlimGraphics::CGlimGraphicsException(nResult, "Can't copy data to particles vertex buffer");
        m_pGraphics->DrawQuads(m_library.GetVertexBuffer(), nPosition / 4, nQuads, 0);
        const int32_t nEnd = nPosition + nQuads * 4;
        m_library.m_nWritePosition = nEnd >= CGlimLibrary::kBatchVertices ? 0 : nEnd;
    }

private:
    CGlimLibrary& m_library;
    GlimGraphics::IGlimGraphics* m_pGraphics;
    // Bytes per vertex. Write steps by this but copies sizeof(vertex), so it must match the vertex
    // type m_b3D selects.
    int32_t m_nStride;
    bool m_b3D;
    bool m_bABGR = false;
    // Quads written since the last flush. Destruction does not flush, so whoever fills a batch
    // must end with Flush.
    int32_t m_nPending = 0;
};

// The quad of one particle (WriteQuad).
void WriteQuad(CQuadBatch& batch, const CGlimParticle& p)
{
    const CGlimLayer& layer = *p.m_pLayer;
    const CGlimLayerTemplate& t = *layer.m_pTemplate;
    CGlimEmitter& emitter = *layer.m_pEmitter;
    CGlimEmitter& root = *emitter.GetRoot();

    // Strengths 0 and 1 take one colour as it is; 0.25 between 0.8 and 0.4 gives 0.7. Opacity then
    // scales alpha alone.
    const float s = p.m_fTintStrength;
    const float emitterColor[4] = {emitter.m_color.m_fRed, emitter.m_color.m_fGreen, emitter.m_color.m_fBlue,
                                   emitter.m_color.m_fAlpha};
    float color[4];
    for (int i = 0; i < 4; ++i) {
        const float c = s == 0.0f ? p.m_aColor[i] : s == 1.0f ? p.m_aTint[i]
                                                              : (1.0f - s) * p.m_aColor[i] + s * p.m_aTint[i];
        color[i] = c * emitterColor[i];
    }
    color[3] *= p.m_fOpacity;
    const uint32_t nColor = PackColor(color, batch.IsABGR());

    const float fWidth = layer.m_fFrameWidth * p.m_fWidth;
    const float fHeight = layer.m_fFrameHeight * p.m_fHeight;

    Vector anchor{p.m_aPosition[0], p.m_aPosition[1], p.m_aPosition[2]};
    // At 0 the quad stays at the particle's position, at 1 it keeps its birth offset from the
    // emitter's present position; from 10 toward 20 at 0.25 gives 12.5.
    const float f = t.FollowEmitter;
    if (f != 0.0f) {
        const Vector follow{emitter.m_position[0] + p.m_aOffset[0], emitter.m_position[1] + p.m_aOffset[1],
                            emitter.m_position[2] + p.m_aOffset[2]};
        for (size_t i = 0; i < 3; ++i)
            anchor[i] = f == 1.0f ? follow[i] : anchor[i] + (follow[i] - anchor[i]) * f;
    }

    const float a = p.m_fAngle;
    // Oriented quads lie along rows 0 and 1 of the layer's orientation and turn about row 2. The
    // modes tested here are those for which RefreshOrientation fills that matrix, so the two must
    // change together.
    const bool bOriented =
        root.Is3D() && (t.OrientationMode == 1 || t.OrientationMode == 2 || layer.m_bHasRotation);
    Vector U;
    Vector V;
    if (bOriented) {
        const Vector axis = Row(layer.m_orientation, 2);
        U = Scale(Turn(Row(layer.m_orientation, 0), axis, a), fWidth);
        V = Scale(Turn(Row(layer.m_orientation, 1), axis, a), fHeight);
    } else if (a == 0.0f) {
        U = {fWidth, 0.0f, 0.0f};
        V = {0.0f, fHeight, 0.0f};
    } else {
        const float c = std::cos(a);
        const float sn = std::sin(a);
        U = {fWidth * c, fWidth * sn, 0.0f};
        V = {-fHeight * sn, fHeight * c, 0.0f};
    }

    // Pivots are fractions of the quad: 0.5, 0.5 centres it on the anchor. Stepping back along the
    // turned U and V makes the quad turn about its pivot.
    const Vector topLeft = Add(anchor, Add(Scale(U, -layer.m_fPivotX), Scale(V, -layer.m_fPivotY)));
    Vector corners[4] = {topLeft, Add(topLeft, U), Add(Add(topLeft, U), V), Add(topLeft, V)};
    // The scale acts on whole positions, not just the size, and the offset is added unscaled: 10
    // with scale 2 and offset 3 gives 23.
    const float fScale = emitter.m_fScale;
    const Vector& offset = root.m_drawOffset;
    for (Vector& corner : corners)
        corner = Add(offset, Scale(corner, fScale));
    if (!bOriented && !root.m_bIdentityTransform) {
        const std::array<float, 12>& m = root.m_transform;
        for (Vector& c : corners)
            c = {m[0] * c[0] + m[1] * c[1] + m[2] * c[2] + m[3], m[4] * c[0] + m[5] * c[1] + m[6] * c[2] + m[7],
                 m[8] * c[0] + m[9] * c[1] + m[10] * c[2] + m[11]};
    }
    batch.Write(corners, nColor, layer);

    if (bOriented && p.m_pMesh) {
        // Meshes are not drawn; the graphics only gets their place.
        const Vector axis{p.m_aMeshAxis[0], p.m_aMeshAxis[1], p.m_aMeshAxis[2]};
        const Vector drawn = Add(offset, Scale(anchor, fScale));
        float matrix[12];
        // Each column is a unit axis, turned and stretched by the shape's and the particle's
        // scale; the fourth column places the mesh at the drawn anchor.
        for (int column = 0; column < 3; ++column) {
            Vector unit{};
            unit[static_cast<size_t>(column)] = 1.0f;
            const Vector turned =
                Scale(Turn(unit, axis, p.m_fMeshAngle), p.m_pMesh->m_aScale[column] * p.m_fMeshScale);
            for (int row = 0; row < 3; ++row)
                matrix[row * 4 + column] = turned[static_cast<size_t>(row)];
        }
        for (int row = 0; row < 3; ++row)
            matrix[row * 4 + 3] = drawn[static_cast<size_t>(row)];
        const float zero[12] = {};
        batch.Graphics().SetMeshTransform(matrix);
        batch.Graphics().SetMeshTransform(zero);
    }
}

// m_bFirstDeath holds from birth until the particle first reaches the end of its life, so one kept
// after that is skipped. NaN opacity fails the comparison and is skipped too; a negative size
// passes and mirrors the quad.
bool IsDrawn(const CGlimParticle& p)
{
    return p.m_fOpacity > kLeastOpacity && p.m_bFirstDeath && p.m_fWidth != 0.0f && p.m_fHeight != 0.0f;
}

}  // namespace

// Combines the layer's own rotation with the root matrix its mode selects. With neither,
// m_orientation keeps its old value, which WriteQuad does not read in that case. The matrix is a
// copy, so a change in the root takes another call to show.
void CGlimLayer::RefreshOrientation()
{
    const CGlimLayerTemplate& t = *m_pTemplate;
    m_bHasRotation = t.RotationX != 0.0f || t.RotationY != 0.0f || t.RotationZ != 0.0f;
    if (m_bHasRotation) {
        // Radians, turning about x, then y, then z for column vectors. WriteQuad uses the rows:
        // RotationZ of π/2 alone gives rows (0, -1, 0) and (1, 0, 0).
        const float sa = std::sin(t.RotationX), ca = std::cos(t.RotationX);
        const float sb = std::sin(t.RotationY), cb = std::cos(t.RotationY);
        const float sc = std::sin(t.RotationZ), cc = std::cos(t.RotationZ);
        m_rotation = {cc * cb, cc * sb * sa - sc * ca, sc * sa + cc * sb * ca,
                      cb * sc, cc * ca + sc * sb * sa, sc * sb * ca - cc * sa,
                      -sb,     cb * sa,                cb * ca};
    }
    const CGlimEmitter& root = *m_pEmitter->GetRoot();
    const std::array<float, 9>* pOther = t.OrientationMode == 1   ? &root.m_orientation
                                         : t.OrientationMode == 2 ? &root.m_directionMatrix
                                                                  : nullptr;
    if (m_bHasRotation)
        m_orientation = pOther ? Multiply(m_rotation, *pOther) : m_rotation;
    else if (pOther)
        m_orientation = *pOther;
}

// Fills the fields that Write and WriteQuad read, so it must run before the first quad of a layer
// or frame. Each call starts from the frame's own edges, so the swaps do not pile up.
void CGlimLayer::SetDrawingRectangle(const CGlimShapeFrame* pFrame)
{
    const CGlimLayerTemplate& t = *m_pTemplate;
    if (pFrame) {
        m_fLeft = pFrame->m_fLeft;
        m_fTop = pFrame->m_fTop;
        m_fRight = pFrame->m_fRight;
        m_fBottom = pFrame->m_fBottom;
        m_fFrameWidth = pFrame->m_fWidth;
        m_fFrameHeight = pFrame->m_fHeight;
    } else {
        m_fLeft = 0.0f;
        m_fTop = 0.0f;
        m_fRight = 1.0f;
        m_fBottom = 1.0f;
        m_fFrameWidth = kGlimFrameUnits;
        m_fFrameHeight = kGlimFrameUnits;
    }
    if (t.FlipU)
        std::swap(m_fLeft, m_fRight);
    // Swaps when just one of the two holds: 3D without FlipV, or 2D with it.
    if (m_pEmitter->GetRoot()->Is3D() != t.FlipV)
        std::swap(m_fTop, m_fBottom);
    m_fPivotX = t.PivotX;
    m_fPivotY = t.PivotY;
}

// Each layer gets the whole limit, not a share of it.
int32_t CGlimEmitter::Render(int32_t nMaxParticles, int32_t nRandomSubset)
{
    int32_t nDrawn = 0;
    for (const std::unique_ptr<CGlimLayer>& pLayer : m_layers) {
        const SChain chain{pLayer->m_pNewest, pLayer->m_pOldest};
        nDrawn += RenderLayer(*pLayer, &chain, 1, nMaxParticles, nRandomSubset);
    }
    return nDrawn;
}

// Draws the chains as if they were one list, with the blending and order of the given layer's
// template. A negative m means no limit. Several chains come only with m = -1, so the counts of
// the one layer, used just for limits, are enough.
int32_t CGlimEmitter::RenderLayer(CGlimLayer& layer, const SChain* pChains, size_t nChains, int32_t m, int32_t r)
{
    if (layer.m_nParticleCount == 0 || m == 0)
        return 0;
    const CGlimLayerTemplate& t = *layer.m_pTemplate;
    int32_t nDrawn = 0;

    // Sub-emitters draw before the batch below exists: they open batches on the same array and
    // write position, which would overwrite quads pending here, and they set their own blend
    // factors.
    if (!t.m_subEmitters.empty()) {
        const int64_t nTotal = m > 0 ? layer.GetParticleCount() : 0;
        for (size_t c = 0; c < nChains; ++c)
            for (CGlimParticle* p = pChains[c].m_pNewest; p; p = p == pChains[c].m_pOldest ? nullptr : p->m_pNext)
                for (int32_t i = 0; i < p->m_nSubEmitterCount; ++i) {
                    CGlimEmitter& sub = *p->m_pSubEmitters[i].m_pEmitter;
                    if (m < 0) {
                        nDrawn += sub.Render(-1, r);
                        continue;
                    }
                    // The sub-emitter's part of the limit, by particle count and rounded down: m =
                    // 100 with 30 of 120 particles gives 25. 64 bits keep the product from
                    // overflowing.
                    const int64_t nShare = nTotal > 0 ? int64_t{m} * sub.GetParticleCount() / nTotal : 0;
                    if (nShare != 0)
                        nDrawn += sub.Render(static_cast<int32_t>(nShare), r);
                }
    }

    CGlimLibrary* pLibrary = m_pTemplate->GetLibrary();
    if (!pLibrary)
        throw CGlimException("CGlimEmitter::Render(...) : FAILED : the particle library has no graphics");
    CQuadBatch batch(*pLibrary);
    batch.Graphics().SetRenderState(0, 1);
    batch.Graphics().SetBlendFactors(t.UseSourceAlpha ? 4 : 1, t.Additive ? 1 : 5);

    // What is drawn later lands on top, so old-on-top starts from the newest. Additive sums do not
    // depend on order, so those layers keep to oldest first.
    const bool bNewestFirst = t.OldOnTop && !t.Additive;
    const int32_t nCount = layer.m_nParticleCount;
    // Visiting oldest first with a limit and no random subset starts m places from the newest.
    CGlimParticle* pStart = nullptr;
    size_t nStartChain = bNewestFirst ? 0 : nChains - 1;
    if (!bNewestFirst && m > 0 && r == 0 && nChains == 1) {
        pStart = pChains[0].m_pNewest;
        for (int32_t i = 0; i < m && pStart != pChains[0].m_pOldest; ++i)
            pStart = pStart->m_pNext;
    }

    int32_t nVisited = 0;
    const CGlimLayer* pPreviousLayer = nullptr;
    const CGlimShapeFrame* pBound = nullptr;
    // Null is also a valid frame: without this flag a first particle that has none would match
    // pBound and leave the previous texture set.
    bool bAnyBound = false;
    for (size_t step = 0; step < nChains; ++step) {
        const size_t c = bNewestFirst ? step : nStartChain - step;
        const SChain& chain = pChains[c];
        CGlimParticle* p = bNewestFirst ? chain.m_pNewest : (pStart && step == 0 ? pStart : chain.m_pOldest);
        while (p) {
            CGlimParticle* pNext = nullptr;
            if (bNewestFirst)
                pNext = p == chain.m_pOldest ? nullptr : p->m_pNext;
            else
                pNext = p == chain.m_pNewest ? nullptr : p->m_pPrev;

            bool bCandidate = true;
            if (m > 0) {
                // A particle is kept with a chance of m in nCount: 100 of 400 keeps about a
                // quarter, so the number drawn varies. The sequential limit counts visits, so
                // particles that IsDrawn rejects use up places.
                if (r != 0)
                    bCandidate = m >= nCount || static_cast<int64_t>(Engine::GetGlobalRandom().Next() %
                                                                     static_cast<uint32_t>(nCount)) < m;
                else if (nVisited++ >= m)
                    break;
            }
            if (bCandidate && IsDrawn(*p)) {
                const CGlimShapeFrame* pFrame = FrameOf(*p);
                // Joined chains hold particles of several emitters' layers, each with its own
                // rectangle, so a change of layer sets it even when the texture stays.
                if (p->m_pLayer != pPreviousLayer) {
                    p->m_pLayer->SetDrawingRectangle(pFrame);
                    pPreviousLayer = p->m_pLayer;
                }
                if (!bAnyBound || pFrame != pBound) {
                    // Pending quads belong to the texture bound so far, so they go out before it
                    // changes.
                    batch.Flush();
                    batch.Graphics().SetTexture(0, pFrame ? pFrame->m_pTexture : nullptr);
                    p->m_pLayer->SetDrawingRectangle(pFrame);
                    pBound = pFrame;
                    bAnyBound = true;
                }
                WriteQuad(batch, *p);
                ++nDrawn;
            }
            p = pNext;
        }
        if (m > 0 && r == 0 && nVisited > m)
            break;
    }
    batch.Flush();
    return nDrawn;
}

int32_t CGlimFile::RenderEmitters(IGlimEmitterList* pList)
{
    if (!pList)
        return 0;
    std::vector<CGlimEmitter*> emitters;
    const int32_t nCount = pList->GetCount();
    // Every item is checked before anything is drawn, so a bad one throws with no quad out. The
    // shared template is what lets one layer index serve all emitters below; an emitter listed
    // twice is drawn twice.
    for (int32_t i = 0; i < nCount; ++i) {
        auto* pEmitter = dynamic_cast<CGlimEmitter*>(pList->GetAt(i));
        if (!pEmitter || pEmitter->GetTemplate()->GetFile() != this ||
            (!emitters.empty() && pEmitter->GetTemplate() != emitters.front()->GetTemplate()))
            throw CGlimException("CGlimFile::RenderEmitters(...) : FAILED : item %d is not a live emitter of the "
                                 "list's template in this file",
                                 i);
        emitters.push_back(pEmitter);
    }
    if (emitters.empty())
        return 0;

    // The lists are walked as if joined, newest emitter list first, without relinking them: no emitter ever
    // holds another's particles, whatever the drawing throws.
    int32_t nDrawn = 0;
    std::vector<CGlimEmitter::SChain> chains;
    for (size_t nLayer = 0; nLayer < emitters.front()->GetLayerCount(); ++nLayer) {
        chains.clear();
        CGlimLayer* pFirst = nullptr;
        for (CGlimEmitter* pEmitter : emitters) {
            CGlimLayer& layer = pEmitter->GetLayer(nLayer);
            if (layer.m_nParticleCount == 0)
                continue;
            // RenderLayer returns at once when its layer is empty, so the first one with particles
            // has to stand for the group.
            if (!pFirst)
                pFirst = &layer;
            chains.push_back({layer.m_pNewest, layer.m_pOldest});
        }
        if (pFirst)
            nDrawn += pFirst->m_pEmitter->RenderLayer(*pFirst, chains.data(), chains.size(), -1, 0);
    }
    return nDrawn;
}

}  // namespace GlimParticles
