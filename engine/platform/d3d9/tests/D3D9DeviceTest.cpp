/*
 * Checks the software Direct3D 9 device through its public interface: reference counts, resets,
 * locks, scripted results, rasterising, texturing, blending, surface copies and presenting. Most
 * tests share a fixture that creates a windowless 16 x 16 device, draws small shapes and compares
 * single back buffer pixels with values worked out by hand. The test controls are global to the
 * program, so the fixture restores them before and after each test. Object lifetimes are part of
 * what is checked: the fixture expects the last releases to bring the counts to zero, so a test
 * that leaks a resource fails at its end.
 */
#include "engine/platform/d3d9/D3D9.h"
#include "engine/platform/d3d9/D3D9TestControls.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

namespace {

// The order of the fields has to follow kRhwFVF: position with rhw, diffuse colour, one texture
// coordinate pair. The seven 4-byte fields make 28 bytes without padding, and sizeof is used as
// the stream's stride.
struct SRhwVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
// XYZRHW marks positions already in screen space, so the world, view and projection matrices and
// the viewport's scaling do not touch these vertices.
constexpr uint32_t kRhwFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Owns one device, its Direct3D object and at most one vertex buffer per test. Whatever else a
// test creates it has to release itself, or the count checks in TearDown fail.
class D3D9DeviceTest : public ::testing::Test {
protected:
    // The controls are reset before anything is created, as a leftover scripted result would be
    // taken by these very calls. A failed ASSERT here skips the test body but still runs TearDown.
    void SetUp() override {
        ResetD3D9TestControls();
        m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_pD3D, nullptr);
        m_params.BackBufferWidth = 16;
        m_params.BackBufferHeight = 16;
        m_params.BackBufferFormat = D3DFMT_X8R8G8B8;
        m_params.BackBufferCount = 1;
        m_params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        m_params.Windowed = 1;
        // With a null window the device still draws into its back buffer, which is all that the
        // fixture's tests read.
        ASSERT_EQ(m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING, &m_params, &m_pDevice),
                  D3D_OK);
        // With culling off, tests may draw either winding; with lighting off, transformed vertices
        // keep their own colour.
        m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_pDevice->SetRenderState(D3DRS_LIGHTING, 0);
    }
    // Releases run from the dependent object to the one it depends on: a live buffer counts its
    // device, and the device counts its Direct3D object. The null checks cover a SetUp that
    // stopped half way.
    void TearDown() override {
        if (m_pVB)
            m_pVB->Release();
        if (m_pDevice) {
            // A count above zero here means that the test left a resource or a reference to the
            // device behind.
            EXPECT_EQ(m_pDevice->Release(), 0u);
        }
        if (m_pD3D) {
            EXPECT_EQ(m_pD3D->Release(), 0u);
        }
        // Also drops the onReset callback, which may refer to a local variable of the finished
        // test.
        ResetD3D9TestControls();
    }

    // Draws a triangle list of pre-transformed vertices.
    void DrawRhw(const std::vector<SRhwVertex>& vertices) {
        // The buffer stays in m_pVB after the draw and is released by the next draw or by
        // TearDown, so a test may call this repeatedly.
        if (m_pVB)
            m_pVB->Release();
        const uint32_t bytes = static_cast<uint32_t>(vertices.size() * sizeof(SRhwVertex));
        // A failed ASSERT returns from this helper only; the calling test goes on and its pixel
        // checks then run without the drawing.
        ASSERT_EQ(m_pDevice->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kRhwFVF, D3DPOOL_MANAGED, &m_pVB, nullptr),
                  D3D_OK);
        void* p = nullptr;
        ASSERT_EQ(m_pVB->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, vertices.data(), bytes);
        m_pVB->Unlock();
        m_pDevice->SetFVF(kRhwFVF);
        m_pDevice->SetStreamSource(0, m_pVB, 0, sizeof(SRhwVertex));
        // Three vertices make one triangle, and the division drops an incomplete last one: the six
        // vertices of Rect give two.
        m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<uint32_t>(vertices.size() / 3));
    }

    // A rectangle as two triangles, texture coordinates over 0..1.
    static std::vector<SRhwVertex> Rect(float x0, float y0, float x1, float y1, D3DCOLOR color, float uMax = 1.0f,
                                        float vMax = 1.0f) {
        // Both triangles share the diagonal from (x0, y0) to (x1, y1) and run clockwise on the
        // screen. uMax and vMax belong to the right and bottom edges, so a uMax of 2 repeats the
        // texture twice across the rectangle.
        return {{x0, y0, 0, 1, color, 0, 0},       {x1, y0, 0, 1, color, uMax, 0}, {x1, y1, 0, 1, color, uMax, vMax},
                {x0, y0, 0, 1, color, 0, 0},       {x1, y1, 0, 1, color, uMax, vMax},
                {x0, y1, 0, 1, color, 0, vMax}};
    }

    // Reads the back buffer as 0xAARRGGBB, even while another render target is set.
    uint32_t Pixel(uint32_t x, uint32_t y) const { return m_pDevice->GetBackBuffer()->ReadPixel(x, y); }

    // Passing no rectangles clears the whole viewport, not necessarily the whole target. Only the
    // colour is cleared; the depth and stencil arguments have no effect without their flags.
    void Clear(D3DCOLOR color) { m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0); }

    // A managed texture filled with one colour per texel from the function.
    template <class F>
    IDirect3DTexture9* MakeTexture(uint32_t w, uint32_t h, F texel) {
        // The caller receives the only reference and must release it. The checks are EXPECT
        // because gtest's ASSERT returns without a value and so cannot be used in a function that
        // returns one.
        IDirect3DTexture9* pTexture = nullptr;
        EXPECT_EQ(m_pDevice->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTexture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(pTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t value = texel(x, y);
                // Rows are found by the pitch in bytes, since the locked rows need not be packed;
                // memcpy writes the texel without assuming the byte pointer's type or alignment.
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &value, 4);
            }
        pTexture->UnlockRect(0);
        return pTexture;
    }

    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
    IDirect3DVertexBuffer9* m_pVB = nullptr;
    // Kept for the tests that reset the device or create a second one with the same settings.
    D3DPRESENT_PARAMETERS m_params;
};

// Follows the counts through each kind of ownership: a plain reference, a resource on its device,
// a level on its texture and the back buffer on the device.
TEST_F(D3D9DeviceTest, ReleaseAnswersTheNewCountAndResourcesHoldTheirDevice) {
    EXPECT_EQ(m_pDevice->AddRef(), 2u);
    EXPECT_EQ(m_pDevice->Release(), 1u);
    IDirect3DTexture9* pTexture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pTexture,
                                       nullptr),
              D3D_OK);
    EXPECT_EQ(m_pDevice->GetRefCount(), 2u) << "a live resource counts its device";
    IDirect3DSurface9* pLevel = nullptr;
    ASSERT_EQ(pTexture->GetSurfaceLevel(0, &pLevel), D3D_OK);
    EXPECT_EQ(pTexture->GetRefCount(), 2u) << "a level surface shares its texture's count";
    // Releasing the level answers the texture's remaining count, 1, because the two share one
    // counter; the next release ends both.
    EXPECT_EQ(pLevel->Release(), 1u);
    EXPECT_EQ(pTexture->Release(), 0u);
    EXPECT_EQ(m_pDevice->GetRefCount(), 1u);

    IDirect3DSurface9* pBackBuffer = nullptr;
    ASSERT_EQ(m_pDevice->GetRenderTarget(0, &pBackBuffer), D3D_OK);
    EXPECT_EQ(m_pDevice->GetRefCount(), 2u) << "an outside reference to the back buffer holds the device";
    // Zero here means that no outside reference is left. The device still owns the back buffer, so
    // the surface itself lives on.
    EXPECT_EQ(pBackBuffer->Release(), 0u);
    EXPECT_EQ(m_pDevice->GetRefCount(), 1u);
    // One reference is the fixture's and the other the device's, which is why TearDown releases
    // the device first.
    EXPECT_EQ(m_pD3D->GetRefCount(), 2u) << "the device holds its Direct3D object";
}

// Removes the obstacles one at a time, so that each refused Reset has exactly one cause.
TEST_F(D3D9DeviceTest, ResetIsRefusedWhileDefaultPoolResourcesLive) {
    IDirect3DIndexBuffer9* pIndices = nullptr;
    ASSERT_EQ(m_pDevice->CreateIndexBuffer(64, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &pIndices,
                                           nullptr),
              D3D_OK);
    IDirect3DTexture9* pManaged = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pManaged, nullptr), D3D_OK);
    IDirect3DSurface9* pDepth = nullptr;
    // EnableAutoDepthStencil is left at 0 in the fixture's parameters, so there is no surface to
    // give.
    EXPECT_EQ(m_pDevice->GetDepthStencilSurface(&pDepth), D3DERR_NOTFOUND) << "no depth buffer was asked for";

    // A copy, so the fixture's own parameters stay at 16 x 16; the new width of 32 later proves
    // that the Reset took effect.
    D3DPRESENT_PARAMETERS params = m_params;
    params.BackBufferWidth = 32;
    // Only the index buffer in the default pool stands in the way here. The managed texture is
    // alive too, but it is still alive when Reset succeeds below.
    EXPECT_EQ(m_pDevice->Reset(&params), D3DERR_INVALIDCALL);
    EXPECT_EQ(pIndices->Release(), 0u);
    IDirect3DSurface9* pBackBuffer = nullptr;
    m_pDevice->GetRenderTarget(0, &pBackBuffer);
    EXPECT_EQ(m_pDevice->Reset(&params), D3DERR_INVALIDCALL) << "the back buffer is held too";
    pBackBuffer->Release();
    EXPECT_EQ(m_pDevice->Reset(&params), D3D_OK) << "managed resources survive a reset";
    EXPECT_EQ(m_pDevice->GetBackBuffer()->GetWidth(), 32u);
    EXPECT_EQ(pManaged->Release(), 0u);
}

// Tests both sides of each limit: a range one byte or one column too long is refused, and one that
// ends exactly at the edge is accepted.
TEST_F(D3D9DeviceTest, LocksOutsideTheResourceOrOfUnlockableResourcesAreRefused) {
    IDirect3DVertexBuffer9* pVB = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(100, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &pVB,
                                            nullptr),
              D3D_OK);
    void* p = nullptr;
    // Bytes 90 to 100 would need 101 bytes, but the buffer has 100. The pointer must stay null
    // after a refusal.
    EXPECT_EQ(pVB->Lock(90, 11, &p, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(p, nullptr);
    // Size 0 asks for everything from the offset to the end, so the offset has to be checked by
    // itself: 101 is already past the end.
    EXPECT_EQ(pVB->Lock(101, 0, &p, 0), D3DERR_INVALIDCALL);
    // 90 + 10 is exactly 100, the longest range possible from this offset.
    ASSERT_EQ(pVB->Lock(90, 10, &p, D3DLOCK_NOOVERWRITE), D3D_OK);
    EXPECT_EQ(pVB->Lock(0, 0, &p, 0), D3DERR_INVALIDCALL) << "locked twice";
    EXPECT_EQ(pVB->Unlock(), D3D_OK);
    EXPECT_EQ(pVB->Unlock(), D3DERR_INVALIDCALL);
    // The refused second lock passed flags 0 and replaced the NOOVERWRITE of the lock before it,
    // so refused calls are recorded as well.
    EXPECT_EQ(pVB->GetLastLockFlags(), 0u);
    // Four calls to Lock were made, three refused and one granted, and all four are in the
    // history.
    EXPECT_EQ(pVB->GetLockHistory().size(), 4u);
    pVB->Release();

    IDirect3DTexture9* pTexture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTexture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    // The right edge of 9 lies one column past the 8-texel width.
    const RECT outside{4, 4, 9, 8};
    EXPECT_EQ(pTexture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    const RECT inside{4, 2, 8, 8};
    ASSERT_EQ(pTexture->LockRect(0, &locked, &inside, 0), D3D_OK);
    // The pitch is that of the whole level, 8 texels of 4 bytes, and not of the 4 texels locked.
    EXPECT_EQ(locked.Pitch, 32);
    // pBits points at the rectangle's own corner, so element 0 is texel (4, 2) of the level, as
    // the read below confirms.
    static_cast<uint32_t*>(locked.pBits)[0] = 0xFF123456u;
    pTexture->UnlockRect(0);
    EXPECT_EQ(pTexture->GetLevel()->ReadPixel(4, 2), 0xFF123456u);
    pTexture->Release();

    IDirect3DTexture9* pTarget = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pTarget,
                                       nullptr),
              D3D_OK);
    // A render target in the default pool cannot be locked; its pixels are read through
    // GetRenderTargetData instead.
    EXPECT_EQ(pTarget->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    pTarget->Release();
}

// Fills the queues of several calls and checks that each entry is used once, in order, by its own
// kind of call, after which the call works normally.
TEST_F(D3D9DeviceTest, ScriptedResultsAreTakenOnceInOrder) {
    SD3D9TestControls& controls = GetD3D9TestControls();
    controls.testCooperativeLevel = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // The queue is empty by now, so the device gives its real answer.
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3D_OK);

    controls.createIndexBuffer = {E_OUTOFMEMORY};
    IDirect3DIndexBuffer9* pIndices = nullptr;
    EXPECT_EQ(m_pDevice->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &pIndices, nullptr), E_OUTOFMEMORY);
    // A scripted failure must not leave a pointer behind, since callers may test the pointer
    // instead of the result.
    EXPECT_EQ(pIndices, nullptr);
    controls.createTexture = {D3DERR_OUTOFVIDEOMEMORY};
    IDirect3DTexture9* pTexture = nullptr;
    EXPECT_EQ(m_pDevice->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTexture, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    // Queued before the texture is made: CreateTexture takes from its own queue, so this entry is
    // still there for the first LockRect.
    controls.lock = {D3DERR_INVALIDCALL};
    ASSERT_EQ(m_pDevice->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTexture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(pTexture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    // Succeeds only if the scripted failure did not leave the texture marked as locked, for a
    // second lock would be refused.
    EXPECT_EQ(pTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    pTexture->UnlockRect(0);
    pTexture->Release();

    int resets = 0;
    // Captures a local by reference, so the callback must not be called once this test has ended;
    // TearDown removes it with the other controls.
    controls.onReset = [&resets] { ++resets; };
    controls.reset = {D3DERR_DEVICELOST};
    EXPECT_EQ(m_pDevice->Reset(&m_params), D3DERR_DEVICELOST);
    EXPECT_EQ(m_pDevice->Reset(&m_params), D3D_OK);
    // The callback ran for the failed Reset as well as for the good one, as it comes before the
    // result is decided.
    EXPECT_EQ(resets, 2);

    // Device creation is scripted per vertex-processing flag.
    controls.createDeviceHardware = {D3DERR_NOTAVAILABLE};
    IDirect3DDevice9* pOther = nullptr;
    EXPECT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &m_params, &pOther),
              D3DERR_NOTAVAILABLE);
    // The earlier hardware failure has been used up by its own queue, so this software attempt
    // needs an entry of its own.
    controls.createDeviceSoftware = {D3DERR_NOTAVAILABLE};
    EXPECT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &m_params, &pOther),
              D3DERR_NOTAVAILABLE);
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &m_params, &pOther),
              D3D_OK);
    EXPECT_EQ(pOther->GetBehaviorFlags(), D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    // The second device is released here, because TearDown knows only the fixture's device and
    // then expects the shared Direct3D object to reach zero.
    EXPECT_EQ(pOther->Release(), 0u);

    // Set last, after every object this test needs has been created; TearDown clears it again
    // before the next fixture starts.
    controls.bCreateFails = true;
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
}

// Changes the controls after the device exists and expects the answers to change at once, so they
// are read at the time of each call.
TEST_F(D3D9DeviceTest, FormatsAndDisplayModeFollowTheControls) {
    // The two YUV formats are refused by the default controls. The number 999 names no format and
    // must be refused without being listed there.
    const struct {
        D3DFORMAT format;
        D3DRESOURCETYPE type;
        HRESULT expected;
    } cases[] = {
        {D3DFMT_DXT1, D3DRTYPE_TEXTURE, D3D_OK},           {D3DFMT_DXT5, D3DRTYPE_TEXTURE, D3D_OK},
        {D3DFMT_A4R4G4B4, D3DRTYPE_TEXTURE, D3D_OK},       {D3DFMT_R8G8B8, D3DRTYPE_TEXTURE, D3D_OK},
        {D3DFMT_A1R5G5B5, D3DRTYPE_TEXTURE, D3D_OK},       {D3DFMT_YV12, D3DRTYPE_SURFACE, D3DERR_NOTAVAILABLE},
        {D3DFMT_NV12, D3DRTYPE_SURFACE, D3DERR_NOTAVAILABLE}, {static_cast<D3DFORMAT>(999), D3DRTYPE_TEXTURE,
                                                               D3DERR_NOTAVAILABLE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, c.type, c.format), c.expected)
            << c.format;
    EXPECT_EQ(m_pD3D->CheckDeviceFormatConversion(0, D3DDEVTYPE_HAL, D3DFMT_UNKNOWN, D3DFMT_X8R8G8B8),
              D3DERR_NOTAVAILABLE);
    // Conversion has its own switch: it succeeds for YV12 although CheckDeviceFormat still refuses
    // that format at this point.
    EXPECT_EQ(m_pD3D->CheckDeviceFormatConversion(0, D3DDEVTYPE_HAL, D3DFMT_YV12, D3DFMT_X8R8G8B8), D3D_OK);

    GetD3D9TestControls().refusedFormats.clear();
    EXPECT_EQ(m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE, D3DFMT_NV12), D3D_OK);

    D3DDISPLAYMODE mode;
    ASSERT_EQ(m_pD3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
    // The desktop's mode depends on the machine, so only its format is limited, and to two
    // possibilities.
    EXPECT_TRUE(mode.Format == D3DFMT_X8R8G8B8 || mode.Format == D3DFMT_R5G6B5);
    // Any format other than D3DFMT_UNKNOWN makes the controls' mode replace the one read from SDL.
    GetD3D9TestControls().displayMode = {800, 600, 60, D3DFMT_R5G6B5};
    ASSERT_EQ(m_pD3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 800u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);

    D3DCAPS9 caps;
    GetD3D9TestControls().caps.MaxTextureWidth = 2048;
    ASSERT_EQ(m_pDevice->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.MaxTextureWidth, 2048u);
    GetD3D9TestControls().bCapsFail = true;
    EXPECT_EQ(m_pDevice->GetDeviceCaps(&caps), D3DERR_INVALIDCALL);
}

// Checks the two rules that decide which pixels a triangle owns, so that shapes sharing an edge
// neither overlap nor leave a gap.
TEST_F(D3D9DeviceTest, PixelCentresAreAtIntegersWithATopLeftFillRule) {
    Clear(0xFF000000u);
    // ONE and ONE add each fragment to what is there, which makes a pixel drawn twice visible as a
    // brighter one.
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // Additive: a pixel drawn by both triangles of the rectangle would read 0x80, not 0x40.
    DrawRhw(Rect(-0.5f, -0.5f, 9.5f, 9.5f, 0xFF404040u));
    // Edges at -0.5 and 9.5 enclose the centres 0 to 9 and pass through none, so exactly 10 x 10
    // pixels are covered. The shared diagonal does pass through centres, and each of those must
    // still be drawn just once.
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            ASSERT_EQ(Pixel(x, y), (x < 10 && y < 10) ? 0xFF404040u : 0xFF000000u) << x << "," << y;
    // Edges through pixel centres: the left and top ones belong to the rectangle, the right and bottom ones not.
    Clear(0xFF000000u);
    // Centres 2, 3 and 4 are covered across and 2 and 3 down; 5 and 4, which lie on the right and
    // bottom edges, are left out.
    DrawRhw(Rect(2.0f, 2.0f, 5.0f, 4.0f, 0xFF404040u));
    EXPECT_EQ(Pixel(2, 2), 0xFF404040u);
    EXPECT_EQ(Pixel(4, 3), 0xFF404040u);
    EXPECT_EQ(Pixel(5, 3), 0xFF000000u);
    EXPECT_EQ(Pixel(4, 4), 0xFF000000u);
}

// Uses a red-free blue and a grey so that the old black, the clear and the rectangle can be told
// apart at two pixels, one inside the rectangle and one outside.
TEST_F(D3D9DeviceTest, WithoutRasterisingCallsAreRecordedAndNoPixelIsWritten) {
    Clear(0xFF000000u);
    m_pDevice->SetRasterising(false);
    Clear(0xFF0000FFu);
    DrawRhw(Rect(0.0f, 0.0f, 8.0f, 8.0f, 0xFF404040u));
    // The draw is recorded although it writes nothing, and the clears do not add to this list.
    EXPECT_EQ(m_pDevice->GetDrawCalls().size(), 1u);
    // Still the black from before the switch: neither the blue clear nor the grey rectangle
    // reached the buffer.
    EXPECT_EQ(Pixel(2, 2), 0xFF000000u);
    EXPECT_EQ(Pixel(12, 12), 0xFF000000u);
    EXPECT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Presenting is counted with rasterising off as well, so code that only drives the device can
    // still be followed.
    EXPECT_EQ(m_pDevice->GetPresentCount(), 1);
    // Back on, the same calls write their pixels.
    m_pDevice->SetRasterising(true);
    Clear(0xFF0000FFu);
    DrawRhw(Rect(0.0f, 0.0f, 8.0f, 8.0f, 0xFF404040u));
    EXPECT_EQ(Pixel(2, 2), 0xFF404040u);
    EXPECT_EQ(Pixel(12, 12), 0xFF0000FFu);
}

// Unlike the other drawing tests, this one uses XYZ vertices, so that each matrix and the viewport
// have a visible effect on where the pixels land.
TEST_F(D3D9DeviceTest, TransformedVerticesGoThroughWorldViewProjectionAndViewport) {
    // An orthographic projection of 16 x 16 units, y down, with the half-pixel shift of Direct3D.
    D3DMATRIX projection;
    // Together with row 3 this gives clip x = x/8 - 1 - 1/16, which the 16-pixel viewport turns
    // into screen x - 0.5. Whole units thus fall between pixel centres, and an edge never hits
    // one.
    projection.m[0][0] = 2.0f / 16;
    projection.m[1][1] = -2.0f / 16;
    projection.m[2][2] = 1.0f;
    projection.m[3][0] = -1.0f - 1.0f / 16;
    projection.m[3][1] = 1.0f + 1.0f / 16;
    // The matrix starts as all zeros, so without this entry w would be 0 and the division by it
    // would have no meaning.
    projection.m[3][3] = 1.0f;
    m_pDevice->SetTransform(D3DTS_PROJECTION, &projection);
    // Starts as all zeros too; the loop makes it the identity before the translation goes into row
    // 3.
    D3DMATRIX world;
    for (int i = 0; i < 4; ++i)
        world.m[i][i] = 1.0f;
    world.m[3][0] = 4.0f;  // four units to the right
    m_pDevice->SetTransform(D3DTS_WORLD, &world);
    struct SXyzVertex {
        float x, y, z;
        D3DCOLOR color;
    };
    const SXyzVertex quad[] = {{0, 0, 0, 0xFFFF0000u}, {4, 0, 0, 0xFFFF0000u}, {4, 2, 0, 0xFFFF0000u},
                               {0, 0, 0, 0xFFFF0000u}, {4, 2, 0, 0xFFFF0000u}, {0, 2, 0, 0xFFFF0000u}};
    // Created without a vertex format: the SetFVF call below is what tells the device how to read
    // the 16-byte vertices.
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(sizeof(quad), 0, 0, D3DPOOL_MANAGED, &m_pVB, nullptr), D3D_OK);
    void* p = nullptr;
    m_pVB->Lock(0, 0, &p, 0);
    std::memcpy(p, quad, sizeof(quad));
    m_pVB->Unlock();
    Clear(0xFF000000u);
    m_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    m_pDevice->SetStreamSource(0, m_pVB, 0, sizeof(SXyzVertex));
    m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    // The quad spans x 0 to 4, the world matrix moves it to 4 to 8, and the half-pixel shift to
    // 3.5 to 7.5, which covers pixels 4 to 7. Down the screen, -0.5 to 1.5 covers rows 0 and 1.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 10; ++x)
            EXPECT_EQ(Pixel(x, y), (x >= 4 && x < 8 && y < 2) ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;

    // The viewport places the picture: half the target, from (8, 8).
    D3DVIEWPORT9 viewport;
    viewport.X = 8;
    viewport.Y = 8;
    viewport.Width = 8;
    viewport.Height = 8;
    ASSERT_EQ(m_pDevice->SetViewport(&viewport), D3D_OK);
    Clear(0xFF000000u);
    // This pixel is left from the first draw and lies outside the new viewport, so the clear must
    // not touch it.
    EXPECT_EQ(Pixel(4, 0), 0xFFFF0000u) << "Clear keeps to the viewport";
    m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    // At half scale the quad reaches from 8 + 3.5/2 = 9.75 to 8 + 7.5/2 = 11.75, which covers
    // pixels 10 and 11. Row 8 is its only row, and pixel 12 stays black.
    EXPECT_EQ(Pixel(10, 8), 0xFFFF0000u);
    EXPECT_EQ(Pixel(12, 8), 0xFF000000u);
    // 9 + 8 = 17 passes the 16-pixel width of the target.
    viewport.X = 9;
    EXPECT_EQ(m_pDevice->SetViewport(&viewport), D3DERR_INVALIDCALL) << "outside the target";
}

// Draws one square in three ways from the same four corners, listed clockwise from the top left,
// and then checks that ranges outside the buffers draw nothing.
TEST_F(D3D9DeviceTest, StripsFansAndIndexedListsCoverTheSameRectangle) {
    const std::vector<SRhwVertex> corners = {{-0.5f, -0.5f, 0, 1, 0xFF00FF00u, 0, 0},
                                             {3.5f, -0.5f, 0, 1, 0xFF00FF00u, 0, 0},
                                             {3.5f, 3.5f, 0, 1, 0xFF00FF00u, 0, 0},
                                             {-0.5f, 3.5f, 0, 1, 0xFF00FF00u, 0, 0}};
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(4 * sizeof(SRhwVertex), 0, kRhwFVF, D3DPOOL_MANAGED, &m_pVB, nullptr),
              D3D_OK);
    void* p = nullptr;
    m_pVB->Lock(0, 0, &p, 0);
    std::memcpy(p, corners.data(), 4 * sizeof(SRhwVertex));
    m_pVB->Unlock();
    IDirect3DIndexBuffer9* pIndices = nullptr;
    ASSERT_EQ(m_pDevice->CreateIndexBuffer(12 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &pIndices, nullptr), D3D_OK);
    // The first six entries are a list of two triangles. The strip starts at entry 6 with 0, 1, 3,
    // 2, and the two zeros at the end only fill the buffer to 12.
    const uint16_t indices[] = {0, 2, 3, 0, 1, 2, 0, 1, 3, 2, 0, 0};
    pIndices->Lock(0, 0, &p, 0);
    std::memcpy(p, indices, sizeof(indices));
    pIndices->Unlock();
    m_pDevice->SetFVF(kRhwFVF);
    m_pDevice->SetStreamSource(0, m_pVB, 0, sizeof(SRhwVertex));
    m_pDevice->SetIndices(pIndices);
    // Culling makes winding count: the strip's second triangle, 1, 3, 2, runs counter-clockwise as
    // written, so it appears only if the device turns every other strip triangle round.
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    const struct {
        const char* name;
        bool indexed;
        D3DPRIMITIVETYPE type;
        uint32_t start;
    } cases[] = {
        {"fan", false, D3DPT_TRIANGLEFAN, 0},
        {"indexed list", true, D3DPT_TRIANGLELIST, 0},
        {"indexed strip", true, D3DPT_TRIANGLESTRIP, 6},
    };
    for (const auto& c : cases) {
        Clear(0xFF000000u);
        if (c.indexed)
            m_pDevice->DrawIndexedPrimitive(c.type, 0, 0, 4, c.start, 2);
        else
            m_pDevice->DrawPrimitive(c.type, c.start, 2);
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 5; ++x)
                ASSERT_EQ(Pixel(x, y), (x < 4 && y < 4) ? 0xFF00FF00u : 0xFF000000u) << c.name << " " << x << "," << y;
    }
    // The strip is the last case in the table, so the last recorded call must be the indexed one
    // that starts at 6. Reordering the cases changes what is expected here.
    const SD3D9DrawCall& last = m_pDevice->GetDrawCalls().back();
    EXPECT_TRUE(last.bIndexed);
    EXPECT_EQ(last.nStart, 6u);
    EXPECT_EQ(last.nFVF, kRhwFVF);
    EXPECT_EQ(last.nStride, sizeof(SRhwVertex));

    // Indices past the buffer or vertices past the stream draw nothing instead of reading past them.
    Clear(0xFF000000u);
    // Two triangles from index 10 would need indices 10 to 15, but the buffer holds 12.
    m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 10, 2);
    // The indices themselves are valid here; the base of 100 moves them past the four vertices of
    // the stream.
    m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 100, 0, 4, 0, 1);
    // Needs vertices 3 to 5, and only vertex 3 exists.
    m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 3, 1);
    EXPECT_EQ(Pixel(1, 1), 0xFF000000u);
    // Answers 0 although the buffer is still set on the device, so being set there does not add to
    // the count.
    EXPECT_EQ(pIndices->Release(), 0u);
}

TEST_F(D3D9DeviceTest, CullModesFollowScreenWinding) {
    // Clockwise on the screen: drawn unless clockwise faces are culled.
    const std::vector<SRhwVertex> clockwise = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                                               {8, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                                               {0, 8, 0, 1, 0xFFFFFFFFu, 0, 0}};
    // Swapping the last two corners reverses the winding and leaves the covered area the same, so
    // one pixel serves both triangles.
    const std::vector<SRhwVertex> counter = {clockwise[0], clockwise[2], clockwise[1]};
    const struct {
        uint32_t cull;
        bool clockwiseDrawn, counterDrawn;
    } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
    // Each mode meets both windings, with a clear before each draw so that a white pixel cannot
    // come from the previous one.
    for (const auto& c : cases) {
        m_pDevice->SetRenderState(D3DRS_CULLMODE, c.cull);
        Clear(0xFF000000u);
        DrawRhw(clockwise);
        EXPECT_EQ(Pixel(1, 1) == 0xFFFFFFFFu, c.clockwiseDrawn) << c.cull;
        Clear(0xFF000000u);
        DrawRhw(counter);
        EXPECT_EQ(Pixel(1, 1) == 0xFFFFFFFFu, c.counterDrawn) << c.cull;
    }
}

// Stretches a two-texel texture over a single row of pixels, so that each expected colour can be
// worked out from the pixel's u alone.
TEST_F(D3D9DeviceTest, TexturesAreAddressedAndFilteredAsTheSamplerSays) {
    // 2 x 1 texture: red, green.
    IDirect3DTexture9* pTexture = MakeTexture(2, 1, [](uint32_t x, uint32_t) {
        static const uint32_t texels[2] = {0xFFFF0000u, 0xFF00FF00u};
        return texels[x];
    });
    m_pDevice->SetTexture(0, pTexture);
    const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u;
    // Eight pixels across u = 0..2 (point sampled), so each texel covers two pixels.
    const struct {
        uint32_t address;
        uint32_t expected[8];
    } cases[] = {
        {D3DTADDRESS_WRAP, {red, red, green, green, red, red, green, green}},
        {D3DTADDRESS_CLAMP, {red, red, green, green, green, green, green, green}},
        {D3DTADDRESS_MIRROR, {red, red, green, green, green, green, red, red}},
    };
    for (const auto& c : cases) {
        m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
        Clear(0xFF000000u);
        // Pixel x samples u = (x + 0.5) / 4. Pixel 4 has u = 1.125, which wraps to 0.125 (red),
        // clamps to the edge (green) or mirrors to 0.875 (green). The white vertex colour leaves
        // the texel unchanged.
        DrawRhw(Rect(-0.5f, -0.5f, 7.5f, 0.5f, 0xFFFFFFFFu, 2.0f, 1.0f));
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(Pixel(x, 0), c.expected[x]) << "address " << c.address << " pixel " << x;
    }
    // Linear filtering mixes neighbours: halfway between the two texel centres is half red, half green.
    m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    // The magnifying filter is the one that counts, as two texels are spread over four pixels.
    m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    Clear(0xFF000000u);
    // Four pixels over u = 0..1: pixel centres at u = 1/8, 3/8, 5/8, 7/8; texel centres at 1/4 and 3/4.
    DrawRhw(Rect(-0.5f, -0.5f, 3.5f, 0.5f, 0xFFFFFFFFu));
    // Pixel 1 samples u = 3/8, a quarter of the way from the red centre at 1/4 to the green one at
    // 3/4. It is therefore three quarters red (191) and one quarter green (64).
    const uint32_t mid = Pixel(1, 0);
    EXPECT_NEAR(static_cast<int>((mid >> 16) & 255), 191, 1);
    EXPECT_NEAR(static_cast<int>((mid >> 8) & 255), 64, 1);
    // u = 1/8 lies left of the first texel centre, where clamping makes both neighbours the red
    // texel.
    EXPECT_EQ(Pixel(0, 0), red) << "clamped at the edge";
    m_pDevice->SetTexture(0, nullptr);
    EXPECT_EQ(pTexture->Release(), 0u);
}

// Runs each stage operation on fixed colours, with the draw made anew for every row of the table.
TEST_F(D3D9DeviceTest, StageOperationsCombineTextureDiffuseCurrentAndFactor) {
    IDirect3DTexture9* pTexture = MakeTexture(1, 1, [](uint32_t, uint32_t) { return 0x80FF8000u; });
    m_pDevice->SetTexture(0, pTexture);
    m_pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF0000FFu);
    const D3DCOLOR diffuse = 0xFF808080u;
    // For the texture FF8000 and the diffuse 808080, modulate gives FF*80/FF = 80, 80*80/FF = 40
    // and 0. Add saturates the first two channels at FF and leaves 80 in the third.
    const struct {
        const char* name;
        uint32_t colorOp, arg1, arg2;
        uint32_t expectedRgb;
    } cases[] = {
        {"disable draws the diffuse colour", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x808080u},
        {"select texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF8000u},
        {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x804000u},
        {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFFF80u},
        {"factor", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0x0000FFu},
        {"current is the diffuse colour at stage 0", D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TFACTOR, 0x000080u},
    };
    for (const auto& c : cases) {
        m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
        Clear(0xFF000000u);
        DrawRhw(Rect(-0.5f, -0.5f, 1.5f, 1.5f, diffuse));
        // Alpha is cut off, since only the colour operation is under test.
        const uint32_t rgb = Pixel(0, 0) & 0xFFFFFFu;
        // Compares channel by channel with a tolerance of 1, which leaves room for rounding in the
        // products.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((rgb >> shift) & 255), static_cast<int>((c.expectedRgb >> shift) & 255), 1)
                << c.name;
    }
    m_pDevice->SetTexture(0, nullptr);
    pTexture->Release();
}

TEST_F(D3D9DeviceTest, BlendingAlphaTestScissorAndWriteMask) {
    // Half-transparent white over black: half intensity.
    m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Clear(0xFF000000u);
    DrawRhw(Rect(-0.5f, -0.5f, 1.5f, 1.5f, 0x80FFFFFFu));
    // White at alpha 128/255 over black gives 255 * 128/255 = 128.
    EXPECT_NEAR(static_cast<int>(Pixel(0, 0) & 255), 128, 1);

    // The alpha test drops fragments that fail it.
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    m_pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    m_pDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // GREATER is strict, so a fragment whose alpha equals the reference of 0x80 is dropped and
    // 0x81 is the lowest that passes.
    m_pDevice->SetRenderState(D3DRS_ALPHAREF, 0x80);
    Clear(0xFF000000u);
    DrawRhw(Rect(-0.5f, -0.5f, 1.5f, 1.5f, 0x80FFFFFFu));
    EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
    DrawRhw(Rect(-0.5f, -0.5f, 1.5f, 1.5f, 0x81FFFFFFu));
    // Alpha reads as 0xFF although 0x81 was drawn: the back buffer's X8R8G8B8 format stores none.
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFFFu);
    m_pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, 0);

    // The scissor rectangle limits drawing and clearing while enabled.
    const RECT scissor{2, 2, 4, 4};
    m_pDevice->SetScissorRect(&scissor);
    // Cleared before the scissor test is switched on, so the pixels around the rectangle are known
    // to be black.
    Clear(0xFF000000u);
    m_pDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    DrawRhw(Rect(-0.5f, -0.5f, 8.5f, 8.5f, 0xFFFFFFFFu));
    EXPECT_EQ(Pixel(1, 1), 0xFF000000u);
    EXPECT_EQ(Pixel(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFFFu);
    // Right and bottom of the rectangle are exclusive: 2 and 3 are drawn, 4 is not.
    EXPECT_EQ(Pixel(4, 4), 0xFF000000u);
    m_pDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);

    // The write mask keeps the channels it leaves out.
    m_pDevice->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_GREEN);
    Clear(0xFF000000u);
    DrawRhw(Rect(-0.5f, -0.5f, 1.5f, 1.5f, 0xFFFFFFFFu));
    // White was drawn, but red and blue keep the 0 of the cleared pixel.
    EXPECT_EQ(Pixel(0, 0), 0xFF00FF00u);
}

// Moves one picture from a render target to system memory and back, then converts a YUV surface,
// and checks at each step which surfaces the copy accepts.
TEST_F(D3D9DeviceTest, SurfaceCopiesFollowTheirPoolRules) {
    IDirect3DTexture9* pTarget = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &pTarget,
                                       nullptr),
              D3D_OK);
    IDirect3DSurface9* pLevel = nullptr;
    pTarget->GetSurfaceLevel(0, &pLevel);
    // From here Clear works on the 4 x 4 texture, while Pixel would still read the back buffer;
    // the checks below therefore call ReadPixel on the surfaces.
    ASSERT_EQ(m_pDevice->SetRenderTarget(0, pLevel), D3D_OK);
    D3DVIEWPORT9 viewport;
    m_pDevice->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 4u) << "a new target gets a whole viewport";
    Clear(0xFF336699u);
    IDirect3DSurface9* pCopy = nullptr;
    ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &pCopy, nullptr), D3D_OK);
    ASSERT_EQ(m_pDevice->GetRenderTargetData(pLevel, pCopy), D3D_OK);
    EXPECT_EQ(pCopy->ReadPixel(3, 3), 0xFF336699u);
    // Blackens the target first, so the colour found after UpdateSurface can only have come from
    // the copy.
    Clear(0xFF000000u);
    const POINT origin;
    EXPECT_EQ(m_pDevice->UpdateSurface(pCopy, nullptr, pLevel, &origin), D3D_OK);
    EXPECT_EQ(pLevel->ReadPixel(2, 2), 0xFF336699u);
    EXPECT_EQ(m_pDevice->UpdateSurface(m_pDevice->GetBackBuffer(), nullptr, pLevel, &origin), D3DERR_INVALIDCALL)
        << "only from system memory";

    // A YUV surface is converted into a render target by StretchRect: mid grey stays grey.
    GetD3D9TestControls().refusedFormats.clear();
    IDirect3DSurface9* pVideo = nullptr;
    ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(512, 4, D3DFMT_YV12, D3DPOOL_DEFAULT, &pVideo, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(pVideo->LockRect(&locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    // For this planar format the pitch is that of the luma rows, one byte per pixel.
    EXPECT_EQ(locked.Pitch, 512);
    std::memset(locked.pBits, 128, 512 * 4);
    // After 512 * 4 bytes of luma come two chroma planes of 256 x 2 bytes each, 512 * 2 together.
    // The value 128 is neutral chroma.
    std::memset(static_cast<uint8_t*>(locked.pBits) + 512 * 4, 128, 512 * 2);
    pVideo->UnlockRect();
    const RECT area{0, 0, 4, 4};
    ASSERT_EQ(m_pDevice->StretchRect(pVideo, &area, pLevel, &area, D3DTEXF_POINT), D3D_OK);
    const uint32_t grey = pLevel->ReadPixel(1, 1);
    // Video luma runs from 16 to 235, so 128 becomes (128 - 16) * 255 / 219, about 130. Neutral
    // chroma keeps the three channels equal.
    EXPECT_NEAR(static_cast<int>(grey & 255), 130, 2);
    EXPECT_EQ((grey >> 8) & 255, grey & 255);
    // Takes the capability away while the device is running; the copy is then refused because
    // pLevel belongs to a texture.
    GetD3D9TestControls().caps.DevCaps2 = 0;
    EXPECT_EQ(m_pDevice->StretchRect(pLevel, &area, m_pDevice->GetBackBuffer(), &area, D3DTEXF_POINT),
              D3DERR_INVALIDCALL)
        << "from a texture only with the capability";

    pVideo->Release();
    pCopy->Release();
    // The level shares the texture's count, so it has to go first for the texture's own release to
    // answer 0.
    pLevel->Release();
    EXPECT_EQ(pTarget->Release(), 0u);
    EXPECT_EQ(m_pDevice->GetCurrentRenderTarget(), m_pDevice->GetBackBuffer()) << "a released target is unbound";
}

TEST_F(D3D9DeviceTest, DxtTexturesSampleThroughTheDecoderGiven) {
    IDirect3DTexture9* pTexture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &pTexture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(pTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // A 4 x 4 DXT1 level is a single block of 8 bytes, so the pitch counts one row of blocks and
    // not one row of texels.
    EXPECT_EQ(locked.Pitch, 8);
    pTexture->UnlockRect(0);
    // Without a decoder the texel reads as opaque magenta, so the lack of one shows up in a
    // picture.
    EXPECT_EQ(pTexture->GetLevel()->ReadPixel(0, 0), 0xFFFF00FFu) << "without a decoder";
    SetD3D9DxtDecoder([](uint32_t* argb, const uint8_t*, uint32_t w, uint32_t h, int32_t variant) {
        // Writes blue only for variant 0, so the check below also proves which variant a DXT1
        // texture passes.
        for (uint32_t i = 0; i < w * h; ++i)
            argb[i] = variant == 0 ? 0xFF0000FFu : 0;
        return true;
    });
    // The level has already been read without a decoder; invalidating it makes the next read
    // decode it again.
    pTexture->GetLevel()->Invalidate();
    EXPECT_EQ(pTexture->GetLevel()->ReadPixel(3, 3), 0xFF0000FFu);
    // The decoder is set through a free function and not on the device, so it is removed here to
    // keep it from reaching other tests.
    SetD3D9DxtDecoder(nullptr);
    pTexture->Release();
}

// Stands outside the fixture because it needs a real SDL window, and checks the presented picture
// twice: in the device's kept frame and in the window's surface.
TEST(D3D9Present, ShowsTheBackBufferInTheWindowAndKeepsTheFrame) {
    ResetD3D9TestControls();
    // Has to come before SDL starts its video part. The last argument of 0 keeps a driver that the
    // environment already names.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The window has the size of the back buffer, so the picture needs no scaling.
    SDL_Window* pWindow = SDL_CreateWindow("d3d9", 0, 0, 8, 8, SDL_WINDOW_HIDDEN);
    ASSERT_NE(pWindow, nullptr);
    IDirect3D9* pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = 8;
    params.BackBufferHeight = 8;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.Windowed = 1;
    IDirect3DDevice9* pDevice = nullptr;
    ASSERT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, pWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &pDevice),
              D3D_OK);
    pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
    ASSERT_EQ(pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    uint32_t w = 0, h = 0;
    // The reference leads into the device and is read before the device is released. The call also
    // fills in w and h.
    const std::vector<uint32_t>& frame = pDevice->GetPresentedFrame(w, h);
    ASSERT_EQ(w, 8u);
    ASSERT_EQ(h, 8u);
    // Rows follow one another, so entry 63 of the 8 x 8 frame is the bottom right pixel (7, 7).
    EXPECT_EQ(frame[63], 0xFF204060u);
    SDL_Surface* pSurface = SDL_GetWindowSurface(pWindow);
    ASSERT_NE(pSurface, nullptr);
    uint8_t r = 0, g = 0, b = 0;
    SDL_LockSurface(pSurface);
    // Takes the first pixel as 32 bits wide and lets SDL split it by the surface's own format, so
    // the order of the channels does not matter.
    SDL_GetRGB(static_cast<const uint32_t*>(pSurface->pixels)[0], pSurface->format, &r, &g, &b);
    SDL_UnlockSurface(pSurface);
    EXPECT_EQ(r, 0x20);
    EXPECT_EQ(g, 0x40);
    EXPECT_EQ(b, 0x60);
    // The device goes before the window it presents into, and SDL's video part is closed last.
    EXPECT_EQ(pDevice->Release(), 0u);
    EXPECT_EQ(pD3D->Release(), 0u);
    SDL_DestroyWindow(pWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
