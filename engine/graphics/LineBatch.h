#pragma once
// The renderer's batch for points and line segments: one dynamic buffer of 16-byte vertices (position and colour)
// and a system-memory copy of them that drawing code fills before it hands them to the device.

#include "engine/core/Referenced.h"
#include "engine/graphics/DeviceObject.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {

class CGraphics;

// One collected vertex, as the device takes it.
struct CLineVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t colour = 0;
};

class CLineBatch {
public:
    static constexpr int32_t kVertexSize = 16;
    static_assert(sizeof(CLineVertex) == kVertexSize);
    static constexpr int32_t kVertexFormat = CVertexBuffer::FORMAT_POSITION | CVertexBuffer::FORMAT_DIFFUSE;

    // Makes the buffer of nVertices through the renderer (restore pass 1, since the renderer draws with it) and a
    // zeroed copy; throws what the renderer's CreateVertexBuffer throws.
    void Init(CGraphics& graphics, int32_t nVertices);
    // Frees the copy, releases the buffer and sets the capacity to 0.
    void Release();

    int32_t GetCapacity() const { return m_nCapacity; }
    CVertexBuffer* GetVertexBuffer() const { return m_pVertexBuffer.Get(); }
    uint8_t* GetVertices() { return m_vertices.empty() ? nullptr : m_vertices.data(); }
    CLineVertex* GetLineVertices() { return reinterpret_cast<CLineVertex*>(GetVertices()); }

    // What drawing code collected so far, and the ends and point count of the primitive it is adding.
    int32_t m_nVertexCount = 0;
    CLineVertex m_firstPoint;
    CLineVertex m_lastPoint;
    int32_t m_nPointCount = 0;

private:
    CRefPtr<CVertexBuffer> m_pVertexBuffer;
    std::vector<uint8_t> m_vertices;
    int32_t m_nCapacity = 0;
};

}  // namespace Engine::Graphics
