#pragma once
// The test controls of the software Direct3D 9 device: its capabilities and formats, the display mode it reports,
// and results scripted call by call. A scripted queue gives its front result to the next call of its kind (and is
// then shortened); an empty queue lets the call run normally. Defaults: every call succeeds, SDL's desktop mode,
// every format but "YV12" and "NV12".

#include "engine/platform/d3d9/D3D9.h"

#include <deque>
#include <functional>
#include <set>

struct SD3D9TestControls {
    // Direct3DCreate9 answers null.
    bool bCreateFails = false;
    // GetDeviceCaps (of the adapter and of the device) fails.
    bool bCapsFail = false;
    D3DCAPS9 caps;
    D3DADAPTER_IDENTIFIER9 identifier;
    // The adapter's display mode; while Format is D3DFMT_UNKNOWN the desktop's mode is read from SDL.
    D3DDISPLAYMODE displayMode;
    // Formats that CheckDeviceFormat refuses.
    std::set<uint32_t> refusedFormats;
    // CheckDeviceFormatConversion from a YUV format to the back buffer succeeds (from D3DFMT_UNKNOWN it never does).
    bool bYuvConversion = true;
    uint32_t nAvailableTextureMem = 256u << 20;

    std::deque<HRESULT> createDeviceHardware;
    std::deque<HRESULT> createDeviceSoftware;
    std::deque<HRESULT> testCooperativeLevel;
    std::deque<HRESULT> reset;
    std::deque<HRESULT> createIndexBuffer;
    std::deque<HRESULT> createVertexBuffer;
    std::deque<HRESULT> createTexture;
    std::deque<HRESULT> createSurface;
    // Lock and LockRect of every kind of resource.
    std::deque<HRESULT> lock;
    std::deque<HRESULT> stretchRect;
    // The rasteriser may take its fast path for the common state (one modulated texture, point filtering, source
    // alpha blending); off forces every pixel through the general pipeline, which must give the same pixels.
    bool bRasteriserFastPath = true;
    // The most pixels the fast path shades at once: 8 (x86's AVX2), 4 (SSE2) or 1; the processor may allow fewer.
    // Every width must give the same pixels.
    uint32_t nRasteriserLanes = 8;
    // Runs inside every Reset before its result is decided (a test advances its clock here).
    std::function<void()> onReset;

    // The last device made (not counted); null when none was.
    IDirect3DDevice9* pLastDevice = nullptr;
    // The last IDirect3D9 made (not counted).
    IDirect3D9* pLastD3D = nullptr;
};

// The controls in force; tests change them freely.
SD3D9TestControls& GetD3D9TestControls();
// Back to the defaults (the capabilities of a device that has every feature the engine asks for).
void ResetD3D9TestControls();
// The front of a queue, or D3D_OK when it is empty.
HRESULT TakeD3D9Scripted(std::deque<HRESULT>& queue);
