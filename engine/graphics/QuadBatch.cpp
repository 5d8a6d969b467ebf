/*
 * Draws queued 2D items as groups of quads from one dynamic vertex buffer. A flush copies the
 * pending vertices in at the write position, walks the batch records with a running quad and item
 * position, and then empties the queue. Records, order entries and vertices must therefore be
 * filled in the same sequence. The write position outlives a flush, so later vertices land behind
 * those already drawn.
 */
#include "engine/graphics/QuadBatch.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"

#include <cstring>

namespace Engine::Graphics {

void CQuadBatch::CreateVertexBuffer() {
    // Letting go of the old buffer first means the two need not exist at once, and a throw from
    // the renderer leaves null here.
    m_pVertexBuffer = nullptr;
    m_pVertexBuffer = m_pOwner->CreateVertexBuffer(kVertexCapacity, static_cast<int32_t>(sizeof(CQuadVertex)),
                                                   m_nVertexFormat, true);
    if (m_pVertexBuffer)
        m_pVertexBuffer->m_nRestorePass = CDeviceObject::kRestorePassRenderer;
    m_nVertexCapacity = kVertexCapacity;
    // The system copy is as long as the buffer, so one vertex index addresses the same vertex in
    // both.
    m_vertices.assign(static_cast<size_t>(kVertexCapacity), CQuadVertex());
    m_nWritePosition = 0;
}

void CQuadBatch::Init() {
    m_items.assign(static_cast<size_t>(kCapacity), CDrawItem());
    m_order.assign(static_cast<size_t>(kCapacity), 0);
    // One record per possible item is enough even when no two neighbours share their state.
    m_batches.assign(static_cast<size_t>(kCapacity), CBatchRecord());
    m_nCapacity = kCapacity;
    m_nItemCount = m_nPendingVertices = m_nBatchCount = m_nFirstUncommitted = 0;
}

void CQuadBatch::ReleaseVertexBuffer() {
    m_pVertexBuffer = nullptr;
    m_vertices.clear();
    m_vertices.shrink_to_fit();
    m_nVertexCapacity = 0;
    m_nWritePosition = 0;
    // Pending vertices lived in the copy just dropped. Until a buffer is made again, a flush draws
    // nothing and only empties the queue.
    m_nPendingVertices = 0;
}

void CQuadBatch::Free() {
    m_items.clear();
    m_order.clear();
    m_batches.clear();
    m_nCapacity = 0;
    m_nItemCount = m_nPendingVertices = m_nBatchCount = m_nFirstUncommitted = 0;
}

void CQuadBatch::ApplyItemState(CGraphics& graphics, uint32_t nKey) {
    if (nKey & DRAW_FILTER) {
        graphics.m_requestedFilter[0] = FILTER_LINEAR;
        graphics.m_requestedFilter[1] = FILTER_LINEAR;
        graphics.m_requestedFilter[2] = FILTER_POINT;
    }
    // Without a blend bit the requested blend state stays as the previous group or caller left it.
    if ((nKey & DRAW_BLEND_MASK) == 0)
        return;
    if (nKey & DRAW_OPAQUE) {
        graphics.m_requestedSwitch[SWITCH_BLEND] = 0;
        return;
    }
    graphics.m_requestedSwitch[SWITCH_BLEND] = 1;
    // This pair stays in force when a blend bit other than the three tested below is set. If
    // several are set, the first test that matches wins.
    int32_t source = BLEND_ONE, dest = BLEND_INV_SRC_ALPHA;
    if (nKey & DRAW_BLEND_ALPHA) {
        source = BLEND_SRC_ALPHA;
        dest = BLEND_INV_SRC_ALPHA;
    } else if (nKey & DRAW_BLEND_ADD) {
        source = BLEND_ONE;
        dest = BLEND_ONE;
    } else if (nKey & DRAW_BLEND_ADD_ALPHA) {
        source = BLEND_SRC_ALPHA;
        dest = BLEND_ONE;
    }
    graphics.m_requestedBlend[0] = source;
    graphics.m_requestedBlend[1] = dest;
}

void CQuadBatch::Flush() {
    CGraphics& graphics = *m_pOwner;
    const int32_t nFirstQuad = m_nWritePosition / 4;

    // Debug highlighting recolours whole groups and draws them blended.
    if ((graphics.m_bHighlightOpaque || graphics.m_bHighlightScaled) && !m_vertices.empty()) {
        // Opaque blue in either byte order: with RGBA order red is the lowest byte and blue the
        // third, otherwise blue is the lowest.
        const uint32_t blue = graphics.m_bVertexColorRGBA ? 0xFFFF0000u : 0xFF0000FFu;
        int32_t nQuad = nFirstQuad, nPosition = 0;
        for (int32_t r = 0; r < m_nBatchCount; ++r) {
            const CBatchRecord& record = m_batches[static_cast<size_t>(r)];
            if (record.m_nItems > 0) {
                CDrawItem& item = m_items[static_cast<size_t>(m_order[static_cast<size_t>(nPosition)])];
                const CSpriteInstance* pSource = item.m_pFrameSource;
                const bool bScaled = pSource && pSource->m_pSprite && pSource->m_pSprite->m_Scale != 256;
                if ((graphics.m_bHighlightOpaque && (item.m_nFlags & DRAW_OPAQUE)) ||
                    (graphics.m_bHighlightScaled && bScaled)) {
                    for (int32_t v = nQuad * 4; v < (nQuad + record.m_nQuads) * 4; ++v)
                        if (v >= 0 && static_cast<size_t>(v) < m_vertices.size())
                            m_vertices[static_cast<size_t>(v)].color = blue;
                    // Only the group's first item is changed, because the draw loop below reads
                    // the state from that one. The opaque bit must go, since ApplyItemState tests
                    // it before the blend bits.
                    item.m_nFlags = (item.m_nFlags & ~static_cast<uint32_t>(DRAW_OPAQUE)) | DRAW_BLEND_ALPHA;
                }
            }
            nQuad += record.m_nQuads;
            nPosition += record.m_nItems;
        }
    }

    // The pending vertices go into the buffer after those of earlier flushes; a new fill discards the old one.
    bool bCanDraw = m_pVertexBuffer && !m_vertices.empty();
    if (bCanDraw && m_nPendingVertices > 0) {
        // With the write position at 400 and 40 vertices pending, this locks 960 bytes from offset
        // 9600.
        const uint32_t offset = static_cast<uint32_t>(m_nWritePosition) * sizeof(CQuadVertex);
        const uint32_t size = static_cast<uint32_t>(m_nPendingVertices) * sizeof(CQuadVertex);
        m_pVertexBuffer->Lock(offset, size, m_nWritePosition == 0);
        void* pData = m_pVertexBuffer->GetData();
        if (pData) {
            std::memcpy(pData, &m_vertices[static_cast<size_t>(m_nWritePosition)], size);
            m_pVertexBuffer->Unlock();
        } else {
            // A lock that failed gives nothing to write into: this flush draws nothing.
            bCanDraw = false;
        }
    }

    if (bCanDraw) {
        int32_t nQuad = nFirstQuad, nPosition = 0;
        for (int32_t r = 0; r < m_nBatchCount; ++r) {
            const CBatchRecord& record = m_batches[static_cast<size_t>(r)];
            if (record.m_nQuads > 0 && record.m_nItems > 0) {
                // The first item in draw order stands for its whole group, giving the texture and
                // the state key.
                const CDrawItem& item = m_items[static_cast<size_t>(m_order[static_cast<size_t>(nPosition)])];
                const uint32_t key = item.m_nFlags & DRAW_KEY_MASK;
                graphics.BindTexture(item.m_pTexture.Get());
                ApplyItemState(graphics, key);
                CDrawPrimitive draw;
                draw.m_nType = PRIMITIVE_QUADS;
                draw.m_pVertexBuffer = m_pVertexBuffer;
                // Start and count are in quads, not vertices.
                draw.m_nFirst = nQuad;
                draw.m_nCount = record.m_nQuads;
                graphics.gDrawPrimitive(draw);
                // ApplyItemState never asks for point filtering, so it is restored here; otherwise
                // later groups without the filter bit would be drawn with linear filtering.
                if (key & DRAW_FILTER) {
                    graphics.m_requestedFilter[0] = FILTER_POINT;
                    graphics.m_requestedFilter[1] = FILTER_POINT;
                    graphics.m_requestedFilter[2] = FILTER_POINT;
                }
            }
            // Both positions advance even for a record that was skipped, to stay in step. After a
            // record of 3 quads and 2 items, the next starts 3 quads and 2 order entries further
            // on.
            nQuad += record.m_nQuads;
            nPosition += record.m_nItems;
        }
    }

    // After a failed lock the position stays put, so the next flush writes to the same place.
    if (bCanDraw)
        m_nWritePosition += m_nPendingVertices;
    Clear();
}

void CQuadBatch::Clear() {
    // Items keep no texture alive once they were drawn or dropped.
    for (int32_t i = 0; i < m_nItemCount && static_cast<size_t>(i) < m_items.size(); ++i)
        m_items[static_cast<size_t>(i)].m_pTexture = nullptr;
    // The write position is left alone, because the buffer still holds the vertices of earlier
    // draws in front of it.
    m_nItemCount = m_nFirstUncommitted = m_nPendingVertices = m_nBatchCount = 0;
}

}  // namespace Engine::Graphics
