/*
 * Sets up and tears down the batch's vertex storage; Init begins with Release, so a second call
 * drops the old buffer and whatever was collected so far.
 */
#include "engine/graphics/LineBatch.h"

#include "engine/graphics/Graphics.h"

namespace Engine::Graphics {

void CLineBatch::Init(CGraphics& graphics, int32_t nVertices) {
    Release();
    // A count of zero or less leaves the batch empty.
    if (nVertices <= 0)
        return;
    m_pVertexBuffer = graphics.CreateVertexBuffer(nVertices, kVertexSize, kVertexFormat, true);
    if (m_pVertexBuffer)
        m_pVertexBuffer->m_nRestorePass = CDeviceObject::kRestorePassRenderer;
    m_vertices.assign(static_cast<size_t>(nVertices) * kVertexSize, 0);
    m_nCapacity = nVertices;
}

void CLineBatch::Release() {
    m_vertices.clear();
    m_vertices.shrink_to_fit();
    m_pVertexBuffer = nullptr;
    m_nCapacity = 0;
    m_nVertexCount = 0;
    m_nPointCount = 0;
}

}  // namespace Engine::Graphics
