#pragma once
// A small software Direct3D 9 device: the interfaces and methods the engine's driver calls, reference counted as
// the real ones (Release answers the new count), resources in memory with Lock and Unlock, a rasteriser for
// textured and vertex-coloured triangles, frames presented into an SDL window and kept for reading back. Every
// state and transform is recorded, and the test controls (D3D9TestControls.h) script results and capabilities.

#include "engine/platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class IDirect3D9;
class IDirect3DDevice9;
class IDirect3DTexture9;

// The common counting of every interface: AddRef and Release answer the new count; the last Release frees.
class CD3D9Counted {
public:
    CD3D9Counted() = default;
    CD3D9Counted(const CD3D9Counted&) = delete;
    CD3D9Counted& operator=(const CD3D9Counted&) = delete;

    virtual uint32_t AddRef();
    virtual uint32_t Release();
    uint32_t GetRefCount() const { return m_nRefs; }

protected:
    virtual ~CD3D9Counted() = default;
    // Runs when the count reaches zero; frees the object unless the owner keeps it.
    virtual void OnFinalRelease() { delete this; }

    uint32_t m_nRefs = 1;
};

// What every resource of a device shares: the device (counted while the resource lives), its pool and usage.
class CD3D9Resource : public CD3D9Counted {
public:
    D3DPOOL GetPool() const { return m_pool; }
    uint32_t GetUsage() const { return m_nUsage; }
    IDirect3DDevice9* GetOwnerDevice() const { return m_pDevice; }
    // The device went away first: nothing left to tell.
    void DetachDevice() { m_pDevice = nullptr; }
    // The flags of the last Lock or LockRect, for tests.
    uint32_t GetLastLockFlags() const { return m_nLastLockFlags; }
    // Every Lock or LockRect so far, by flags.
    const std::vector<uint32_t>& GetLockHistory() const { return m_lockHistory; }

protected:
    CD3D9Resource(IDirect3DDevice9* pDevice, D3DPOOL pool, uint32_t nUsage, bool bCountsDevice);
    ~CD3D9Resource() override;
    void NoteLock(uint32_t nFlags);

    IDirect3DDevice9* m_pDevice = nullptr;
    D3DPOOL m_pool = D3DPOOL_DEFAULT;
    uint32_t m_nUsage = 0;
    uint32_t m_nLastLockFlags = 0;
    std::vector<uint32_t> m_lockHistory;
    bool m_bCountsDevice = true;
};

class IDirect3DSurface9 : public CD3D9Resource {
public:
    // A surface of its own (off-screen, depth, back buffer) or level 0 of a texture (pContainer set).
    IDirect3DSurface9(IDirect3DDevice9* pDevice, uint32_t nWidth, uint32_t nHeight, D3DFORMAT format, D3DPOOL pool,
                      uint32_t nUsage, IDirect3DTexture9* pContainer, bool bImplicit);

    // A level surface shares its texture's count.
    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) const;
    HRESULT LockRect(D3DLOCKED_RECT* pLocked, const RECT* pRect, uint32_t nFlags);
    HRESULT UnlockRect();

    // The stand-in's own access for the device and tests.
    uint32_t GetWidth() const { return m_nWidth; }
    uint32_t GetHeight() const { return m_nHeight; }
    D3DFORMAT GetFormat() const { return m_format; }
    int32_t GetPitch() const { return m_nPitch; }
    uint8_t* GetBits() { return m_bits.data(); }
    const uint8_t* GetBits() const { return m_bits.data(); }
    bool IsLocked() const { return m_bLocked; }
    bool IsImplicit() const { return m_bImplicit; }
    IDirect3DTexture9* GetContainer() const { return m_pContainer; }
    // The pixel as A8R8G8B8 (YUV and DXT formats decoded).
    uint32_t ReadPixel(uint32_t x, uint32_t y) const;
    // Writes an A8R8G8B8 colour in the surface's format; formats that cannot be written are left alone.
    void WritePixel(uint32_t x, uint32_t y, uint32_t argb);
    // The whole surface as A8R8G8B8, rows top first; kept until the next lock or write.
    const std::vector<uint32_t>& GetDecoded() const;
    void Invalidate() { m_bDecodedValid = false; }
    // The implicit surface of a device that the device keeps (back buffer, depth buffer).
    void Orphan() { m_bOwnedByDevice = false; }

protected:
    void OnFinalRelease() override;

private:
    uint32_t m_nWidth;
    uint32_t m_nHeight;
    D3DFORMAT m_format;
    int32_t m_nPitch = 0;
    std::vector<uint8_t> m_bits;
    IDirect3DTexture9* m_pContainer;
    bool m_bImplicit;
    bool m_bOwnedByDevice;
    bool m_bLocked = false;
    mutable std::vector<uint32_t> m_decoded;
    mutable bool m_bDecodedValid = false;
};

class IDirect3DTexture9 : public CD3D9Resource {
public:
    IDirect3DTexture9(IDirect3DDevice9* pDevice, uint32_t nWidth, uint32_t nHeight, D3DFORMAT format, D3DPOOL pool,
                      uint32_t nUsage);
    ~IDirect3DTexture9() override;

    uint32_t GetLevelCount() const { return 1; }
    HRESULT GetLevelDesc(uint32_t nLevel, D3DSURFACE_DESC* pDesc) const;
    HRESULT LockRect(uint32_t nLevel, D3DLOCKED_RECT* pLocked, const RECT* pRect, uint32_t nFlags);
    HRESULT UnlockRect(uint32_t nLevel);
    HRESULT GetSurfaceLevel(uint32_t nLevel, IDirect3DSurface9** ppSurface);

    IDirect3DSurface9* GetLevel() const { return m_pLevel; }

private:
    IDirect3DSurface9* m_pLevel;
};

// Vertex and index buffers: bytes in memory.
class CD3D9Buffer : public CD3D9Resource {
public:
    HRESULT Lock(uint32_t nOffset, uint32_t nSize, void** ppData, uint32_t nFlags);
    HRESULT Unlock();

    uint32_t GetLength() const { return static_cast<uint32_t>(m_bytes.size()); }
    const uint8_t* GetBytes() const { return m_bytes.data(); }
    bool IsLocked() const { return m_bLocked; }

protected:
    CD3D9Buffer(IDirect3DDevice9* pDevice, uint32_t nLength, uint32_t nUsage, D3DPOOL pool);

private:
    std::vector<uint8_t> m_bytes;
    bool m_bLocked = false;
};

class IDirect3DVertexBuffer9 : public CD3D9Buffer {
public:
    IDirect3DVertexBuffer9(IDirect3DDevice9* pDevice, uint32_t nLength, uint32_t nUsage, uint32_t nFVF, D3DPOOL pool)
        : CD3D9Buffer(pDevice, nLength, nUsage, pool), m_nFVF(nFVF) {}
    uint32_t GetFVF() const { return m_nFVF; }

private:
    uint32_t m_nFVF;
};

class IDirect3DIndexBuffer9 : public CD3D9Buffer {
public:
    IDirect3DIndexBuffer9(IDirect3DDevice9* pDevice, uint32_t nLength, uint32_t nUsage, D3DFORMAT format,
                          D3DPOOL pool)
        : CD3D9Buffer(pDevice, nLength, nUsage, pool), m_format(format) {}
    D3DFORMAT GetFormat() const { return m_format; }

private:
    D3DFORMAT m_format;
};

// One draw call as the device received it.
struct SD3D9DrawCall {
    bool bIndexed = false;
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    int32_t nBaseVertex = 0;
    uint32_t nMinIndex = 0;
    uint32_t nNumVertices = 0;
    // The start index (indexed) or the start vertex.
    uint32_t nStart = 0;
    uint32_t nPrimitiveCount = 0;
    uint32_t nFVF = 0;
    uint32_t nStride = 0;
};

class IDirect3DDevice9 : public CD3D9Counted {
public:
    IDirect3DDevice9(IDirect3D9* pD3D, HWND window, uint32_t nBehavior, const D3DPRESENT_PARAMETERS& params);

    HRESULT TestCooperativeLevel();
    HRESULT Reset(D3DPRESENT_PARAMETERS* pParams);
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Present(const RECT* pSource, const RECT* pDest, HWND override, const void* pDirty);
    HRESULT GetDeviceCaps(D3DCAPS9* pCaps) const;
    uint32_t GetAvailableTextureMem() const;
    int32_t ShowCursor(int32_t bShow);

    HRESULT CreateTexture(uint32_t nWidth, uint32_t nHeight, uint32_t nLevels, uint32_t nUsage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** ppTexture, void* pShared);
    HRESULT CreateVertexBuffer(uint32_t nLength, uint32_t nUsage, uint32_t nFVF, D3DPOOL pool,
                               IDirect3DVertexBuffer9** ppBuffer, void* pShared);
    HRESULT CreateIndexBuffer(uint32_t nLength, uint32_t nUsage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** ppBuffer, void* pShared);
    HRESULT CreateOffscreenPlainSurface(uint32_t nWidth, uint32_t nHeight, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** ppSurface, void* pShared);

    HRESULT SetRenderTarget(uint32_t nIndex, IDirect3DSurface9* pSurface);
    HRESULT GetRenderTarget(uint32_t nIndex, IDirect3DSurface9** ppSurface);
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppSurface);
    HRESULT StretchRect(IDirect3DSurface9* pSource, const RECT* pSourceRect, IDirect3DSurface9* pDest,
                        const RECT* pDestRect, D3DTEXTUREFILTERTYPE filter);
    HRESULT UpdateSurface(IDirect3DSurface9* pSource, const RECT* pSourceRect, IDirect3DSurface9* pDest,
                          const POINT* pDestPoint);
    HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDest);

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t nValue);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* pValue) const;
    HRESULT SetSamplerState(uint32_t nSampler, D3DSAMPLERSTATETYPE type, uint32_t nValue);
    HRESULT GetSamplerState(uint32_t nSampler, D3DSAMPLERSTATETYPE type, uint32_t* pValue) const;
    HRESULT SetTextureStageState(uint32_t nStage, D3DTEXTURESTAGESTATETYPE type, uint32_t nValue);
    HRESULT GetTextureStageState(uint32_t nStage, D3DTEXTURESTAGESTATETYPE type, uint32_t* pValue) const;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* pMatrix);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* pMatrix) const;
    HRESULT SetViewport(const D3DVIEWPORT9* pViewport);
    HRESULT GetViewport(D3DVIEWPORT9* pViewport) const;
    HRESULT SetScissorRect(const RECT* pRect);
    HRESULT GetScissorRect(RECT* pRect) const;
    HRESULT SetTexture(uint32_t nStage, IDirect3DTexture9* pTexture);
    HRESULT SetFVF(uint32_t nFVF);
    HRESULT SetStreamSource(uint32_t nStream, IDirect3DVertexBuffer9* pBuffer, uint32_t nOffset, uint32_t nStride);
    HRESULT SetIndices(IDirect3DIndexBuffer9* pBuffer);
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t nStartVertex, uint32_t nPrimitiveCount);
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t nBaseVertex, uint32_t nMinIndex,
                                 uint32_t nNumVertices, uint32_t nStartIndex, uint32_t nPrimitiveCount);
    HRESULT Clear(uint32_t nRects, const RECT* pRects, uint32_t nFlags, D3DCOLOR color, float z, uint32_t nStencil);

    // What tests read back.
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_params; }
    uint32_t GetBehaviorFlags() const { return m_nBehavior; }
    HWND GetFocusWindow() const { return m_window; }
    IDirect3DSurface9* GetBackBuffer() const { return m_pBackBuffer; }
    IDirect3DSurface9* GetCurrentRenderTarget() const { return m_pRenderTarget; }
    IDirect3DTexture9* GetTexture(uint32_t nStage) const { return nStage < kD3DStageCount ? m_textures[nStage] : nullptr; }
    uint32_t GetFVF() const { return m_nFVF; }
    uint32_t GetStreamStride() const { return m_nStride; }
    IDirect3DIndexBuffer9* GetIndices() const { return m_pIndices; }
    const std::vector<SD3D9DrawCall>& GetDrawCalls() const { return m_drawCalls; }
    // Every SetRenderState in order, as (state, value).
    const std::vector<std::pair<uint32_t, uint32_t>>& GetRenderStateLog() const { return m_renderStateLog; }
    bool HasTransform(D3DTRANSFORMSTATETYPE state) const { return m_transforms.count(state) != 0; }
    int32_t GetSceneCount() const { return m_nScenes; }
    int32_t GetPresentCount() const { return m_nPresents; }
    int32_t GetResetCount() const { return m_nResets; }
    bool IsInScene() const { return m_bInScene; }
    int32_t GetCursorShowCount() const { return m_nCursorShow; }
    // The last presented frame as A8R8G8B8 rows; empty before the first Present.
    const std::vector<uint32_t>& GetPresentedFrame(uint32_t& nWidth, uint32_t& nHeight) const;
    // Resources in the default pool that still hold a reference (a Reset fails while there are any).
    int32_t GetLiveDefaultPoolCount() const;
    void ClearRecords();
    // Off, the device takes, checks and records every call as before but writes no pixel: draws, clears and
    // presents leave the surfaces as they are. A replay that only needs some frames' pictures runs the others'
    // drawing this way, so that the game does the same work whichever frames are looked at.
    void SetRasterising(bool bRasterising) { m_bRasterising = bRasterising; }
    bool IsRasterising() const { return m_bRasterising; }

    // Resources register here while they live.
    void AddResource(CD3D9Resource* pResource) { m_resources.insert(pResource); }
    // A resource going away is also unbound wherever the device uses it.
    void RemoveResource(CD3D9Resource* pResource);

protected:
    ~IDirect3DDevice9() override;

private:
    void CreateImplicitSurfaces();
    void ReleaseImplicitSurfaces();
    void SetDefaultStates();
    void Draw(D3DPRIMITIVETYPE type, const IDirect3DIndexBuffer9* pIndices, int32_t nBaseVertex, uint32_t nStart,
              uint32_t nPrimitiveCount);

    IDirect3D9* m_pD3D;
    HWND m_window;
    uint32_t m_nBehavior;
    D3DPRESENT_PARAMETERS m_params;
    IDirect3DSurface9* m_pBackBuffer = nullptr;
    IDirect3DSurface9* m_pDepth = nullptr;
    // Counted while set, as the real device does.
    IDirect3DSurface9* m_pRenderTarget = nullptr;
    IDirect3DTexture9* m_textures[kD3DStageCount] = {};
    IDirect3DVertexBuffer9* m_pStream = nullptr;
    uint32_t m_nStreamOffset = 0;
    uint32_t m_nStride = 0;
    IDirect3DIndexBuffer9* m_pIndices = nullptr;
    uint32_t m_nFVF = 0;
    uint32_t m_renderStates[kD3DRenderStateCount] = {};
    uint32_t m_samplerStates[kD3DStageCount][kD3DSamplerStateCount] = {};
    uint32_t m_stageStates[kD3DStageCount][kD3DStageStateCount] = {};
    std::map<uint32_t, D3DMATRIX> m_transforms;
    D3DVIEWPORT9 m_viewport;
    RECT m_scissor;
    bool m_bInScene = false;
    bool m_bRasterising = true;
    int32_t m_nScenes = 0;
    int32_t m_nPresents = 0;
    int32_t m_nResets = 0;
    int32_t m_nCursorShow = 0;
    std::vector<SD3D9DrawCall> m_drawCalls;
    std::vector<std::pair<uint32_t, uint32_t>> m_renderStateLog;
    std::vector<uint32_t> m_presented;
    uint32_t m_nPresentedWidth = 0;
    uint32_t m_nPresentedHeight = 0;
    std::set<CD3D9Resource*> m_resources;

    friend class CD3D9Rasteriser;
};

class IDirect3D9 : public CD3D9Counted {
public:
    HRESULT GetAdapterDisplayMode(uint32_t nAdapter, D3DDISPLAYMODE* pMode) const;
    HRESULT GetDeviceCaps(uint32_t nAdapter, D3DDEVTYPE type, D3DCAPS9* pCaps) const;
    HRESULT CreateDevice(uint32_t nAdapter, D3DDEVTYPE type, HWND focusWindow, uint32_t nBehavior,
                         D3DPRESENT_PARAMETERS* pParams, IDirect3DDevice9** ppDevice);
    HRESULT GetAdapterIdentifier(uint32_t nAdapter, uint32_t nFlags, D3DADAPTER_IDENTIFIER9* pIdentifier) const;
    HRESULT CheckDeviceFormat(uint32_t nAdapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t nUsage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) const;
    HRESULT CheckDeviceFormatConversion(uint32_t nAdapter, D3DDEVTYPE type, D3DFORMAT sourceFormat,
                                        D3DFORMAT targetFormat) const;

protected:
    ~IDirect3D9() override;
};

// The entry point; null when the test controls say so.
IDirect3D9* Direct3DCreate9(uint32_t nSdkVersion);

// Decodes DXT1..DXT5 (variant 0..4) blocks of a width x height image into A8R8G8B8 pixels; the engine provides it,
// since the platform keeps no texture codecs of its own. Without one, DXT textures sample as opaque magenta.
using D3D9DxtDecoder = bool (*)(uint32_t* pArgb, const uint8_t* pBlocks, uint32_t nWidth, uint32_t nHeight,
                                int32_t nVariant);
void SetD3D9DxtDecoder(D3D9DxtDecoder decoder);
D3D9DxtDecoder GetD3D9DxtDecoder();

// Bytes of one row of a surface of the format (block rows for DXT, the luma row for YUV); 0 for formats the
// device cannot hold.
uint32_t D3D9RowPitch(D3DFORMAT format, uint32_t nWidth);
// Bytes of a whole surface of the format.
uint32_t D3D9SurfaceBytes(D3DFORMAT format, uint32_t nWidth, uint32_t nHeight);
