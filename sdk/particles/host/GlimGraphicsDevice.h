#pragma once
// The particle library's renderer, vertex buffers, bitmaps and textures over the engine's renderer: the library's
// blending, texturing and quad drawing become requested render state, bound textures and quad draws of the running
// driver, and its textures live in a texture set of the adapter.

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/DeviceObject.h"
#include "engine/graphics/TextureManager.h"
#include "sdk/particles/GlimHost.h"

#include <cstdint>

namespace Engine::Graphics {
class CGraphics;
}

namespace Engine {

// A bitmap handed to CreateTexture: 32-bit pixels, or with flag bit 0 an encoded image file of m_nSize bytes.
class CGlimTextureDesc : public GlimParticles::GlimGraphics::IGlimBitmap {
public:
    static constexpr int32_t kFlagEncoded = 1;

    CGlimTextureDesc(const void* pData, int32_t nWidth, int32_t nHeight, int32_t nFlags, int32_t nSize)
        : m_pData(pData), m_nFlags(nFlags), m_nSize(nSize)
    {
        m_nWidth = nWidth;
        m_nHeight = nHeight;
    }

    // The library's; it outlives the record.
    const void* m_pData;
    int32_t m_nFlags;
    int32_t m_nSize;
};

// The engine's vertex buffer under a library buffer.
class CGlimVertexBuffer : public GlimParticles::GlimGraphics::IGlimVertexBuffer {
public:
    explicit CGlimVertexBuffer(CRefPtr<Graphics::CVertexBuffer> pBuffer) : m_pBuffer(std::move(pBuffer)) {}

    // Locks the range with the discard flag given, copies and unlocks; -1 for a range outside the buffer or a lock
    // that gives no memory.
    int32_t CopyData(const void* pData, int32_t nOffset, int32_t nCount, int32_t nDiscard) override;
    void Release() override { delete this; }

    const CRefPtr<Graphics::CVertexBuffer>& GetBuffer() const { return m_pBuffer; }

private:
    CRefPtr<Graphics::CVertexBuffer> m_pBuffer;
};

// What both texture kinds hold first: the renderer texture the adapter binds.
class CGlimRendererTexture : public GlimParticles::GlimGraphics::IGlimTexture {
public:
    const CRefPtr<Graphics::CTexture>& GetTexture() const { return m_pTexture; }

protected:
    explicit CGlimRendererTexture(CRefPtr<Graphics::CTexture> pTexture) : m_pTexture(std::move(pTexture)) {}

    CRefPtr<Graphics::CTexture> m_pTexture;
};

// A texture the adapter made from a bitmap; it stays in the adapter's set until it is restored or released.
class CGlimTexture : public CGlimRendererTexture {
public:
    CGlimTexture(CRefPtr<Graphics::CTexture> pTexture, CRefPtr<Graphics::CBitmap> pBitmap, Graphics::CTextureSet* pSet)
        : CGlimRendererTexture(std::move(pTexture)), m_pBitmap(std::move(pBitmap)), m_pSet(pSet)
    {
    }
    ~CGlimTexture() override;

    // Gives the renderer texture and its bitmap back; the library makes a new texture when it prepares again.
    int32_t Restore() override;
    void Release() override { delete this; }
    // The renderer texture's device memory goes into the video figure; the system figure is left alone.
    void GetMemoryUsage(uint32_t& nSystem, uint32_t& nVideo) override;

    const CRefPtr<Graphics::CBitmap>& GetBitmap() const { return m_pBitmap; }

private:
    bool IsAlive() const { return m_pTexture && m_pTexture->GetHardwareTexture() != nullptr; }

    CRefPtr<Graphics::CBitmap> m_pBitmap;
    Graphics::CTextureSet* m_pSet;
};

// The page texture of a sprite frame; the sprite file owns it.
class CGlimFrameTexture : public CGlimRendererTexture {
public:
    explicit CGlimFrameTexture(CRefPtr<Graphics::CTexture> pTexture) : CGlimRendererTexture(std::move(pTexture)) {}

    int32_t Restore() override { return 0; }
    void Release() override { delete this; }
    void GetMemoryUsage(uint32_t& /*nSystem*/, uint32_t& /*nVideo*/) override {}
};

class CGlimGraphicsDevice : public GlimParticles::GlimGraphics::IGlimGraphics {
public:
    explicit CGlimGraphicsDevice(Graphics::CGraphics* pGraphics);
    // Gives back every texture made here and drops the current one.
    ~CGlimGraphicsDevice() override;
    CGlimGraphicsDevice(const CGlimGraphicsDevice&) = delete;
    CGlimGraphicsDevice& operator=(const CGlimGraphicsDevice&) = delete;

    // State 0 requests blending on or off; other states are ignored.
    int32_t SetRenderState(int32_t nState, int32_t nValue) override;
    // Requests the renderer's factors of the library's; a factor outside 0..8 leaves both as they are.
    int32_t SetBlendFactors(int32_t nSource, int32_t nDestination) override;
    int32_t Unused3() override { return -1; }
    // A dynamic renderer buffer with the library's format bits in the renderer's places.
    int32_t CreateVertexBuffer(GlimParticles::GlimGraphics::IGlimVertexBuffer** ppBuffer, int32_t nVertexCount,
                               int32_t nStride, uint32_t nFormat, int32_t nReserved = 0) override;
    // Makes a renderer index buffer of the count and lets it go at once.
    int32_t CreateIndexBuffer(int32_t nReserved, int32_t nFormat, int32_t nCount) override;
    // -1, making nothing, for undecodable data, a side of 0 or less or a pixel size that does not fit.
    int32_t CreateTexture(GlimParticles::GlimGraphics::IGlimTexture** ppTexture,
                          GlimParticles::GlimGraphics::IGlimBitmap* pBitmap, int32_t nReserved = 0) override;
    int32_t CreateBitmap(GlimParticles::GlimGraphics::IGlimBitmap** ppBitmap, void* pPixels, int32_t nWidth,
                         int32_t nHeight, int32_t nFlags = 0) override;
    int32_t CreateEncodedBitmap(GlimParticles::GlimGraphics::IGlimBitmap** ppBitmap, const void* pBytes,
                                int32_t nCount, int32_t nFlags = 1) override;
    int32_t SetMeshTransform(const float* /*pMatrix*/) override { return 0; }
    // Binds the texture with linear filtering and no mip filter, or unbinds for none.
    int32_t SetTexture(int32_t nStage, GlimParticles::GlimGraphics::IGlimTexture* pTexture) override;
    int32_t Unused11() override { return -1; }
    int32_t DrawQuads(GlimParticles::GlimGraphics::IGlimVertexBuffer* pBuffer, int32_t nFirstQuad, int32_t nQuadCount,
                      int32_t nReserved = 0) override;
    int32_t IsColorABGR() override;

    // The renderer's numbering of a library blend factor; 0 outside 0..8.
    static int32_t RendererBlendFactor(int32_t nFactor);

    Graphics::CGraphics* GetGraphics() const { return m_pGraphics; }
    const CRefPtr<Graphics::CTexture>& GetCurrentTexture() const { return m_pTexture; }
    Graphics::CTextureSet& GetTextureSet() { return m_textures; }

private:
    Graphics::CGraphics* m_pGraphics;
    CRefPtr<Graphics::CTexture> m_pTexture;
    Graphics::CTextureSet m_textures;
};

}  // namespace Engine
