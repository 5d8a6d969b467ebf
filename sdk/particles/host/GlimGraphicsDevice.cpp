/*
 * Carries out the particle library's drawing calls on the engine's renderer. Picture data is
 * wrapped in a bitmap record first; CreateTexture turns that record into a renderer texture in the
 * adapter's set, and the library gets back an object to pass to SetTexture. Blend state, blend
 * factors and filters are only written into the renderer's requested state, while DrawQuads does
 * the drawing with the texture SetTexture last chose. Objects handed out belong to the library,
 * which ends them through Release, and texture objects point back into the adapter's set, so they
 * have to go before the adapter does.
 */
#include "sdk/particles/host/GlimGraphicsDevice.h"

#include "engine/core/MemFile.h"
#include "engine/graphics/Graphics.h"

#include <cstring>

namespace Engine {

using Graphics::CGraphics;

int32_t CGlimVertexBuffer::CopyData(const void* pData, int32_t nOffset, int32_t nCount, int32_t nDiscard)
{
    // An empty copy succeeds before the pointer is looked at, so null data is accepted with a
    // count of 0.
    if (nCount == 0)
        return 0;
    // Offset and count are bytes, not vertices, and the sums are made in 64 bits so that large
    // values cannot wrap past the check. For 100 vertices of 24 bytes the capacity is 2400: offset
    // 2376 with count 24 just fits, offset 2388 with the same count reaches 2412 and is refused.
    const int64_t nCapacity = int64_t{m_pBuffer->m_nVertexCount} * m_pBuffer->m_nVertexSize;
    if (!pData || nOffset < 0 || nCount < 0 || int64_t{nOffset} + nCount > nCapacity)
        return -1;
    m_pBuffer->Lock(static_cast<uint32_t>(nOffset), static_cast<uint32_t>(nCount), nDiscard != 0);
    void* pTarget = m_pBuffer->GetData();
    if (!pTarget)
        return -1;
    std::memcpy(pTarget, pData, static_cast<size_t>(nCount));
    m_pBuffer->Unlock();
    return 0;
}

CGlimTexture::~CGlimTexture()
{
    // Null after a Restore that already took the texture out of the set, so it is not removed a
    // second time.
    if (m_pTexture)
        m_pSet->RemoveTexture(m_pTexture);
}

int32_t CGlimTexture::Restore()
{
    // The set is told while the pointer is still held, and only then is it cleared. A second
    // Restore finds nothing alive and does nothing; until the library makes a new texture, binding
    // this one binds null.
    if (IsAlive()) {
        m_pBitmap = nullptr;
        m_pSet->RemoveTexture(m_pTexture);
        m_pTexture = nullptr;
    }
    return 0;
}

void CGlimTexture::GetMemoryUsage(uint32_t& /*nSystem*/, uint32_t& nVideo)
{
    // Without a hardware texture the figure is not written, so the caller has to start it at a
    // value of its own.
    if (IsAlive())
        nVideo = m_pTexture->GetHardwareTexture()->m_nVideoMemory;
}

CGlimGraphicsDevice::CGlimGraphicsDevice(CGraphics* pGraphics)
    : m_pGraphics(pGraphics), m_textures(pGraphics->GetTextureManager())
{
}

CGlimGraphicsDevice::~CGlimGraphicsDevice()
{
    m_textures.ReleaseAll();
    m_pTexture = nullptr;
}

int32_t CGlimGraphicsDevice::SetRenderState(int32_t nState, int32_t nValue)
{
    // Ignored states also answer 0, so the library sees success for them.
    if (nState == 0)
        m_pGraphics->m_requestedSwitch[Graphics::SWITCH_BLEND] = nValue != 0 ? 1 : 0;
    return 0;
}

int32_t CGlimGraphicsDevice::RendererBlendFactor(int32_t nFactor)
{
    // The library's zero, one, source colour, inverse source colour, source alpha, inverse source alpha,
    // destination alpha, inverse destination alpha and destination colour.
    static constexpr int32_t kFactors[] = {
        Graphics::BLEND_ZERO,      Graphics::BLEND_ONE,           Graphics::BLEND_SRC_COLOR,
        Graphics::BLEND_INV_SRC_COLOR, Graphics::BLEND_SRC_ALPHA, Graphics::BLEND_INV_SRC_ALPHA,
        Graphics::BLEND_DEST_ALPHA, Graphics::BLEND_INV_DEST_ALPHA, Graphics::BLEND_DEST_COLOR,
    };
    // The index is checked at both ends before the table is read; 0 tells SetBlendFactors that
    // there is no counterpart.
    return nFactor >= 0 && nFactor <= 8 ? kFactors[nFactor] : 0;
}

int32_t CGlimGraphicsDevice::SetBlendFactors(int32_t nSource, int32_t nDestination)
{
    const int32_t nRendererSource = RendererBlendFactor(nSource);
    const int32_t nRendererDestination = RendererBlendFactor(nDestination);
    // Both factors change together or not at all. Library factors 4 and 1 request source alpha and
    // one; 4 and 9 request nothing, since 9 lies outside the table, and the earlier pair stays in
    // force.
    if (nRendererSource != 0 && nRendererDestination != 0) {
        m_pGraphics->m_requestedBlend[0] = nRendererSource;
        m_pGraphics->m_requestedBlend[1] = nRendererDestination;
    }
    return 0;
}

int32_t CGlimGraphicsDevice::CreateVertexBuffer(GlimParticles::GlimGraphics::IGlimVertexBuffer** ppBuffer,
                                                int32_t nVertexCount, int32_t nStride, uint32_t nFormat,
                                                int32_t /*nReserved*/)
{
    // Library bit -> renderer bit.
    static constexpr struct {
        uint32_t library;
        uint32_t renderer;
    } kBits[] = {
        {0x1, Graphics::VERTEX_POSITION}, {0x4, Graphics::VERTEX_POSITION_RHW}, {0x8, Graphics::VERTEX_DIFFUSE},
        {0x10000, Graphics::VERTEX_TEX1}, {0x20000, Graphics::VERTEX_TEX2},     {0x40000, Graphics::VERTEX_TEX3},
        {0x80000, Graphics::VERTEX_TEX4},
    };
    uint32_t nRendererFormat = 0;
    // Each known bit is translated by itself and bits not in the table are dropped. 0x10009, for
    // example, is 0x10000, 0x8 and 0x1, and becomes VERTEX_TEX1, VERTEX_DIFFUSE and
    // VERTEX_POSITION.
    for (const auto& bit : kBits)
        if (nFormat & bit.library)
            nRendererFormat |= bit.renderer;
    CRefPtr<Graphics::CVertexBuffer> pBuffer =
        m_pGraphics->CreateVertexBuffer(nVertexCount, nStride, static_cast<int32_t>(nRendererFormat), true);
    // On failure the caller's pointer is left unwritten, so the result has to be checked before
    // the buffer is used.
    if (!pBuffer)
        return -1;
    *ppBuffer = new CGlimVertexBuffer(std::move(pBuffer));
    return 0;
}

int32_t CGlimGraphicsDevice::CreateIndexBuffer(int32_t /*nReserved*/, int32_t /*nFormat*/, int32_t nCount)
{
    m_pGraphics->CreateIndexBuffer(Graphics::CIndexBuffer::kIndex16, nCount, false);
    return 0;
}

int32_t CGlimGraphicsDevice::CreateTexture(GlimParticles::GlimGraphics::IGlimTexture** ppTexture,
                                           GlimParticles::GlimGraphics::IGlimBitmap* pBitmap, int32_t /*nReserved*/)
{
    // Only records made by CreateBitmap or CreateEncodedBitmap pass the cast; a null bitmap fails
    // it too.
    auto* pDesc = dynamic_cast<CGlimTextureDesc*>(pBitmap);
    if (!pDesc || !pDesc->m_pData)
        return -1;
    CRefPtr<Graphics::CBitmap> pPixels(new Graphics::CBitmap());
    if (pDesc->m_nFlags & CGlimTextureDesc::kFlagEncoded) {
        if (pDesc->m_nSize <= 0)
            return -1;
        CMemFile stream(pDesc->m_pData, pDesc->m_nSize);
        if (!pPixels->Load(stream) || !pPixels->m_pPixels || pPixels->m_Width <= 0 || pPixels->m_Height <= 0)
            return -1;
        // An encoded record starts with a size of 0 by 0, so the decoded size is written back for
        // the library to read from its bitmap.
        pDesc->m_nWidth = pPixels->m_Width;
        pDesc->m_nHeight = pPixels->m_Height;
    } else {
        const int32_t nWidth = pDesc->m_nWidth;
        const int32_t nHeight = pDesc->m_nHeight;
        // Create refuses what does not fit its own limit; the product is taken wide so that it cannot wrap first.
        if (nWidth <= 0 || nHeight <= 0 || int64_t{nWidth} * nHeight * 4 > INT32_MAX ||
            !pPixels->Create(nWidth, nHeight) || !pPixels->m_pPixels)
            return -1;
        // The rows are read as tightly packed, four bytes to a pixel: 64 by 32 takes 8192 bytes.
        // CreateBitmap records no byte count, so the library's memory must really hold that many.
        std::memcpy(pPixels->m_pPixels, pDesc->m_pData, static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) * 4);
    }
    CRefPtr<Graphics::CTexture> pTexture;
    // The pixels stay with the texture object, so the renderer can make the texture again after a lost device.
    m_textures.AddTexture(pTexture, pPixels, false, nullptr, false, 0, -1, 1);
    *ppTexture = new CGlimTexture(std::move(pTexture), std::move(pPixels), &m_textures);
    return 0;
}

// Only the pointer is recorded. The pixels are copied in CreateTexture and must stay valid until
// then.
int32_t CGlimGraphicsDevice::CreateBitmap(GlimParticles::GlimGraphics::IGlimBitmap** ppBitmap, void* pPixels,
                                          int32_t nWidth, int32_t nHeight, int32_t nFlags)
{
    *ppBitmap = new CGlimTextureDesc(pPixels, nWidth, nHeight, nFlags, 0);
    return 0;
}

// The size is unknown until CreateTexture decodes the bytes. The flags must include bit 0, or the
// record is taken as raw pixels of no size and refused.
int32_t CGlimGraphicsDevice::CreateEncodedBitmap(GlimParticles::GlimGraphics::IGlimBitmap** ppBitmap,
                                                 const void* pBytes, int32_t nCount, int32_t nFlags)
{
    *ppBitmap = new CGlimTextureDesc(pBytes, 0, 0, nFlags, nCount);
    return 0;
}

int32_t CGlimGraphicsDevice::SetTexture(int32_t /*nStage*/, GlimParticles::GlimGraphics::IGlimTexture* pTexture)
{
    // The cast goes to the shared base, so textures made here and sprite frame textures are both
    // accepted. Null or a foreign texture unbinds, leaving the filters as they were.
    auto* pOurs = dynamic_cast<CGlimRendererTexture*>(pTexture);
    if (!pOurs) {
        m_pTexture = nullptr;
        m_pGraphics->BindTexture(nullptr);
        return 0;
    }
    // The adapter keeps a reference of its own, because DrawQuads binds this texture again before
    // each draw.
    m_pTexture = pOurs->GetTexture();
    m_pGraphics->BindTexture(m_pTexture.Get());
    m_pGraphics->m_requestedFilter[0] = Graphics::FILTER_LINEAR;
    m_pGraphics->m_requestedFilter[1] = Graphics::FILTER_LINEAR;
    // As a mip filter, point means none.
    m_pGraphics->m_requestedFilter[2] = Graphics::FILTER_POINT;
    return 0;
}

int32_t CGlimGraphicsDevice::DrawQuads(GlimParticles::GlimGraphics::IGlimVertexBuffer* pBuffer, int32_t nFirstQuad,
                                       int32_t nQuadCount, int32_t /*nReserved*/)
{
    auto* pOurs = dynamic_cast<CGlimVertexBuffer*>(pBuffer);
    if (!pOurs)
        return -1;
    // Other drawing may have bound its own texture since SetTexture.
    m_pGraphics->BindTexture(m_pTexture.Get());
    m_pGraphics->DrawQuads(pOurs->GetBuffer(), nFirstQuad, nQuadCount);
    return 0;
}

int32_t CGlimGraphicsDevice::IsColorABGR()
{
    return m_pGraphics->m_bVertexColorRGBA ? 1 : 0;
}

}  // namespace Engine
