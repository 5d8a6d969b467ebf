#pragma once
// The back end of the 2D draw queue: the queued draw items, the quads committed items turn into (built in system
// memory, copied into one dynamic vertex buffer at a flush) and the batch records that draw each group of equal
// state with one call.

#include "engine/core/Referenced.h"
#include "engine/graphics/DeviceObject.h"
#include "engine/graphics/DrawContext.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {

class CGraphics;

// The 24-byte vertex of the batch (vertex format 0x29).
struct CQuadVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Byte order chosen by the renderer's vertex-colour order flag.
    uint32_t color = 0;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(CQuadVertex) == 24, "the device reads 24-byte vertices");

// One group of items drawn with one call.
struct CBatchRecord {
    int32_t m_nQuads = 0;
    int32_t m_nItems = 0;
};

class CQuadBatch {
public:
    static constexpr int32_t kCapacity = 1024;
    static constexpr int32_t kVertexCapacity = 4096;
    static constexpr int32_t kVertexFormat = 0x29;

    explicit CQuadBatch(CGraphics* pOwner) : m_pOwner(pOwner) {}
    CQuadBatch(const CQuadBatch&) = delete;
    CQuadBatch& operator=(const CQuadBatch&) = delete;

    // Makes the dynamic vertex buffer (restore pass 1) and the vertex copy; throws what the renderer throws.
    void CreateVertexBuffer();
    // Makes the item, order and batch-record arrays.
    void Init();
    void ReleaseVertexBuffer();
    void Free();
    // Draws everything committed, one call per batch record, and empties the queue (uncommitted items are dropped).
    void Flush();
    // Empties the queue without drawing: the items and the batch records are dropped with their textures.
    void Clear();
    // The requested render state of a group with the key flags & 0x7C4.
    static void ApplyItemState(CGraphics& graphics, uint32_t nKey);

    bool IsReady() const { return m_nCapacity > 0; }
    CVertexBuffer* GetVertexBuffer() const { return m_pVertexBuffer.Get(); }

    CGraphics* m_pOwner;
    CRefPtr<CVertexBuffer> m_pVertexBuffer;
    int32_t m_nVertexFormat = kVertexFormat;
    int32_t m_nVertexCapacity = 0;
    std::vector<CQuadVertex> m_vertices;
    // First vertex of the buffer not used since the buffer was last restarted.
    int32_t m_nWritePosition = 0;
    std::vector<CDrawItem> m_items;
    std::vector<int32_t> m_order;
    int32_t m_nCapacity = 0;
    std::vector<CBatchRecord> m_batches;
    int32_t m_nItemCount = 0;
    // Vertices built since the last flush, after the write position.
    int32_t m_nPendingVertices = 0;
    int32_t m_nBatchCount = 0;
    int32_t m_nFirstUncommitted = 0;
};

}  // namespace Engine::Graphics
