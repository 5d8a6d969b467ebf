#pragma once
// The Direct3D 9 driver's device objects: textures made from bitmaps, video textures a decoder writes, render
// targets (a texture, or the back buffer), vertex and index buffers, and the shaders no driver implements.

#include "engine/graphics/DeviceObject.h"
#include "engine/graphics/d3d9/GraphicsD3D9.h"

namespace Engine::Graphics {

class CHardwareTexture_D3D9 : public CHardwareTexture {
public:
    explicit CHardwareTexture_D3D9(CGraphics_D3D9* pOwner);
    ~CHardwareTexture_D3D9() override;

    void Invalidate(bool bLost) override;
    void Restore() override;
    void UpdateFromBitmap(const Geometry::CIntRect& rect, bool bDiscard) override;
    void* Lock(int32_t& nPitch, const Geometry::CIntRect* pRect, bool bDiscard) override;
    void Unlock() override;
    void ReleaseTexture() override;
    bool IsCreated() const override { return m_pTexture != nullptr; }
    uintptr_t GetNativeHandle() const override { return reinterpret_cast<uintptr_t>(m_pTexture); }

    // Makes the device texture of side x side texels and uploads the pixels into it.
    void CreateFromBitmap(const void* pPixels, const CPixelFormat& sourceFormat, int32_t nSide,
                          const CTextureFormat_D3D9& entry);

    IDirect3DTexture9* GetTexture() const { return m_pTexture; }
    int32_t GetSide() const { return m_nSide; }
    bool IsLocked() const { return m_bLocked; }

private:
    CGraphics_D3D9* m_pDriver;
    IDirect3DTexture9* m_pTexture = nullptr;
    int32_t m_nSide = 0;
    bool m_bLocked = false;
};

class CHardwareVideoTexture_D3D9 : public CHardwareVideoTexture {
public:
    explicit CHardwareVideoTexture_D3D9(CGraphics_D3D9* pOwner);
    ~CHardwareVideoTexture_D3D9() override;

    void Create(CRefPtr<CTextureFormat_D3D9> pEntry, int32_t nWidth, int32_t nHeight);
    void Invalidate(bool bLost) override;
    void Restore() override;
    void* Lock(const Geometry::CIntRect& rect, int32_t& nPitch) override;
    void Unlock() override;
    void Update(const Geometry::CIntRect& rect) override;
    bool TestSurfaces(IDirect3DSurface9* pSurface, IDirect3DSurface9* pLevel);

    IDirect3DSurface9* GetSurface() const { return m_pSurface; }
    IDirect3DTexture9* GetTexture() const { return m_pTexture; }

private:
    void ReleaseAll();

    CGraphics_D3D9* m_pDriver;
    IDirect3DSurface9* m_pSurface = nullptr;
    IDirect3DTexture9* m_pTexture = nullptr;
    IDirect3DSurface9* m_pLevel = nullptr;
    bool m_bLocked = false;
    bool m_bTested = false;
};

class CRenderTarget_D3D9 : public CRenderTarget {
public:
    explicit CRenderTarget_D3D9(CGraphics_D3D9* pOwner);
    ~CRenderTarget_D3D9() override;

    bool Create(int32_t nWidth, int32_t nHeight, CRefPtr<CReferenced> pFormat) override;
    void Invalidate(bool bLost) override;
    void Restore() override;
    void SaveImage() override;
    void CopyFromBackBuffer() override;
    // Wraps the back buffer once the device exists.
    void CreateDefault();
    // Makes the target the one the device draws into (nothing when it already is the driver's current one).
    void SetActive();
    // Releases everything, the saved copy too.
    void ReleaseAll();

    IDirect3DSurface9* GetSurface() const { return m_pSurface; }
    IDirect3DTexture9* GetTexture() const { return m_pTexture; }
    IDirect3DSurface9* GetSavedCopy() const { return m_pRestoreSurface; }
    D3DFORMAT GetFormat() const { return m_nFormat; }
    bool IsDefault() const { return m_bDefault; }

private:
    CGraphics_D3D9* m_pDriver;
    IDirect3DSurface9* m_pSurface = nullptr;
    IDirect3DTexture9* m_pTexture = nullptr;
    IDirect3DSurface9* m_pZBuffer = nullptr;
    IDirect3DSurface9* m_pRestoreSurface = nullptr;
    D3DFORMAT m_nFormat = D3DFMT_A8R8G8B8;
    bool m_bDefault = false;
};

class CVertexBuffer_D3D9 : public CVertexBuffer {
public:
    CVertexBuffer_D3D9(CGraphics_D3D9* pOwner, int32_t nVertices, int32_t nVertexSize, uint32_t nFormat,
                       bool bDynamic);
    ~CVertexBuffer_D3D9() override;

    void Invalidate(bool bLost) override;
    void Restore() override;
    int32_t Lock(uint32_t nOffset, uint32_t nSize, bool bDiscard) override;
    void Unlock() override;
    void* GetData() override { return m_pLocked; }

    IDirect3DVertexBuffer9* GetBuffer() const { return m_pBuffer; }

private:
    CGraphics_D3D9* m_pDriver;
    IDirect3DVertexBuffer9* m_pBuffer = nullptr;
    void* m_pLocked = nullptr;
    bool m_bLocked = false;
};

class CIndexBuffer_D3D9 : public CIndexBuffer {
public:
    CIndexBuffer_D3D9(CGraphics_D3D9* pOwner, int32_t nIndexSize, int32_t nIndices, bool bDynamic);
    ~CIndexBuffer_D3D9() override;

    void Invalidate(bool bLost) override;
    void Restore() override;
    int32_t Lock(uint32_t nOffset, uint32_t nSize, bool bDiscard) override;
    void Unlock() override;
    void* GetData() override { return m_pLocked; }

    IDirect3DIndexBuffer9* GetBuffer() const { return m_pBuffer; }

private:
    CGraphics_D3D9* m_pDriver;
    IDirect3DIndexBuffer9* m_pBuffer = nullptr;
    void* m_pLocked = nullptr;
    bool m_bLocked = false;
};

// Shaders are not implemented: constructing one registers it and throws, and the unwinding unregisters it.
class CPixelShader_D3D9 : public CDeviceObject {
public:
    explicit CPixelShader_D3D9(CGraphics_D3D9* pOwner);
};

class CVertexShader_D3D9 : public CDeviceObject {
public:
    explicit CVertexShader_D3D9(CGraphics_D3D9* pOwner);
};

// The flexible vertex format of the renderer's vertex format bits.
uint32_t VertexFormatToFVF(uint32_t nFormat);

}  // namespace Engine::Graphics
