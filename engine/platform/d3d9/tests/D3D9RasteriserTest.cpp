#include "engine/platform/d3d9/D3D9.h"
#include "engine/platform/d3d9/D3D9TestControls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

struct SVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
constexpr uint32_t kFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr uint32_t kWidth = 61, kHeight = 47;

// A target format and a texture size: odd sizes make wrapping, clamping and mirroring land on different texels,
// powers of two take the masked wrap.
struct SSetup {
    D3DFORMAT target;
    uint32_t textureWidth, textureHeight;
};

// The common drawing state has a fast path in the rasteriser; these scenes are drawn with and without it and must
// come out the same to the bit.
class D3D9RasteriserTest : public ::testing::TestWithParam<SSetup> {
protected:
    void SetUp() override {
        ResetD3D9TestControls();
        m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_pD3D, nullptr);
        D3DPRESENT_PARAMETERS params;
        params.BackBufferWidth = kWidth;
        params.BackBufferHeight = kHeight;
        params.BackBufferFormat = GetParam().target;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = 1;
        ASSERT_EQ(m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &m_pDevice),
                  D3D_OK);
        std::mt19937 random(7);
        const uint32_t w = GetParam().textureWidth, h = GetParam().textureHeight;
        ASSERT_EQ(m_pDevice->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pTexture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(m_pTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t value = static_cast<uint32_t>(random());
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &value, 4);
            }
        m_pTexture->UnlockRect(0);
        m_pDevice->SetTexture(0, m_pTexture);
        ApplyCommonState();
    }

    // The state the 2D renderer draws with.
    void ApplyCommonState() {
        m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_pDevice->SetRenderState(D3DRS_LIGHTING, 0);
        m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        m_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        m_pDevice->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
        m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        m_pDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        m_pDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
        m_pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    }
    void TearDown() override {
        if (m_pDevice)
            m_pDevice->SetTexture(0, nullptr);
        if (m_pTexture) {
            EXPECT_EQ(m_pTexture->Release(), 0u);
        }
        if (m_pDevice) {
            EXPECT_EQ(m_pDevice->Release(), 0u);
        }
        if (m_pD3D) {
            EXPECT_EQ(m_pD3D->Release(), 0u);
        }
        ResetD3D9TestControls();
    }

    // The kinds of quads drawn.
    enum EShapes {
        // Corners anywhere near the target, perspective weights, translucent colours, texture coordinates well
        // outside 0..1.
        kPerspective,
        // The same with every rhw 1, as 2D drawing has it.
        kFlat,
        // Sprites as the 2D renderer draws them: axis-aligned, on whole or half pixels, rhw 1, the whole texture,
        // one colour, some partly off the target.
        kSprites,
        // Corners far beyond the target (past 2^24), where rows are not narrowed to the triangle first.
        kHuge,
    };

    // Random quads of the kind (two triangles each) from the seed, over a noisy background, drawn through the
    // general pipeline (nLanes 0) or through the fast path shading at most nLanes pixels at once.
    std::vector<uint32_t> Render(uint32_t seed, uint32_t nLanes, EShapes shapes = kPerspective) {
        GetD3D9TestControls().bRasteriserFastPath = nLanes != 0;
        GetD3D9TestControls().nRasteriserLanes = nLanes;
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> px(-12.0f, kWidth + 12.0f), py(-12.0f, kHeight + 12.0f);
        std::uniform_real_distribution<float> tex(-2.5f, 3.5f), rhw(0.25f, 2.0f), side(1.0f, 24.0f);
        std::vector<SVertex> vertices;
        for (int q = 0; q < 40; ++q) {
            SVertex corner[4];
            for (SVertex& c : corner)
                c = {px(random), py(random), 0.0f, rhw(random), static_cast<uint32_t>(random()), tex(random), tex(random)};
            // Every fifth quad sits on whole and half pixels, where the fill rule decides.
            if (q % 5 == 0)
                for (SVertex& c : corner) {
                    c.x = static_cast<float>(static_cast<int>(c.x * 2.0f)) * 0.5f;
                    c.y = static_cast<float>(static_cast<int>(c.y * 2.0f)) * 0.5f;
                }
            if (shapes != kPerspective)
                for (SVertex& c : corner)
                    c.rhw = 1.0f;
            if (shapes == kSprites) {
                const float x = static_cast<float>(static_cast<int>(corner[0].x)) - (q % 2 ? 0.5f : 0.0f);
                const float y = static_cast<float>(static_cast<int>(corner[0].y)) - (q % 3 ? 0.5f : 0.0f);
                const float w = static_cast<float>(static_cast<int>(side(random))), h = side(random);
                const uint32_t colour = corner[0].color;
                corner[0] = {x, y, 0.0f, 1.0f, colour, 0.0f, 0.0f};
                corner[1] = {x + w, y, 0.0f, 1.0f, colour, 1.0f, 0.0f};
                corner[2] = {x + w, y + h, 0.0f, 1.0f, colour, 1.0f, 1.0f};
                corner[3] = {x, y + h, 0.0f, 1.0f, colour, 0.0f, 1.0f};
            }
            if (shapes == kHuge && q % 2 == 0)
                corner[q % 4].x = q % 4 < 2 ? -3.0e7f : 3.0e7f;
            for (int i : {0, 1, 2, 0, 2, 3})
                vertices.push_back(corner[i]);
        }
        IDirect3DSurface9* pTarget = m_pDevice->GetBackBuffer();
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                pTarget->WritePixel(x, y, static_cast<uint32_t>(random()));
        const uint32_t bytes = static_cast<uint32_t>(vertices.size() * sizeof(SVertex));
        IDirect3DVertexBuffer9* pVB = nullptr;
        EXPECT_EQ(m_pDevice->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kFVF, D3DPOOL_MANAGED, &pVB, nullptr), D3D_OK);
        void* p = nullptr;
        EXPECT_EQ(pVB->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, vertices.data(), bytes);
        pVB->Unlock();
        m_pDevice->SetFVF(kFVF);
        m_pDevice->SetStreamSource(0, pVB, 0, sizeof(SVertex));
        m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<uint32_t>(vertices.size() / 3));
        m_pDevice->SetStreamSource(0, nullptr, 0, 0);
        pVB->Release();
        std::vector<uint32_t> pixels;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                pixels.push_back(pTarget->ReadPixel(x, y));
        return pixels;
    }

    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
    IDirect3DTexture9* m_pTexture = nullptr;
};

TEST_P(D3D9RasteriserTest, FastPathGivesTheGeneralPipelinesPixelsExactly) {
    struct SState {
        const char* name;
        uint32_t stage, state, value;  // stage ~0u: a render state; 100 + n: a sampler state of stage n
    };
    const uint32_t kRender = ~0u, kSampler = 100;
    const std::vector<std::vector<SState>> cases = {
        {{"wrap", kSampler, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP}, {"wrap", kSampler, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP}},
        {{"clamp", kSampler, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
         {"clamp", kSampler, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP}},
        {{"mirror u, clamp v", kSampler, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR},
         {"", kSampler, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP}},
        {{"arguments swapped", 0, D3DTSS_COLORARG1, D3DTA_DIFFUSE}, {"", 0, D3DTSS_COLORARG2, D3DTA_TEXTURE},
         {"", 0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE}, {"", 0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE}},
        {{"write mask red and alpha", kRender, D3DRS_COLORWRITEENABLE,
          D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA}},
        // Shrunk triangles filter linearly and so leave the fast path; grown ones stay on it.
        {{"linear minification", kSampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR}},
        {{"linear magnification", kSampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR}},
        {{"scissor", kRender, D3DRS_SCISSORTESTENABLE, 1}},
        {{"alpha test", kRender, D3DRS_ALPHATESTENABLE, 1}, {"", kRender, D3DRS_ALPHAREF, 0x60},
         {"", kRender, D3DRS_ALPHAFUNC, D3DCMP_GREATER}},
        {{"additive blend", kRender, D3DRS_DESTBLEND, D3DBLEND_ONE}},
        // Later stages without a texture modulate by white: they keep the current value or bring the diffuse one back.
        {{"later stages as the 2D renderer leaves them", 0, D3DTSS_ALPHAARG2, D3DTA_CURRENT},
         {"", 1, D3DTSS_COLOROP, D3DTOP_MODULATE}, {"", 1, D3DTSS_COLORARG1, D3DTA_TEXTURE},
         {"", 1, D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {"", 1, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
         {"", 1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {"", 1, D3DTSS_ALPHAARG2, D3DTA_CURRENT},
         {"", 2, D3DTSS_COLOROP, D3DTOP_MODULATE}, {"", 2, D3DTSS_COLORARG1, D3DTA_TEXTURE},
         {"", 2, D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {"", 2, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
         {"", 2, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {"", 2, D3DTSS_ALPHAARG2, D3DTA_CURRENT}},
        {{"later stage keeps colour, takes diffuse alpha", 1, D3DTSS_COLOROP, D3DTOP_MODULATE},
         {"", 1, D3DTSS_COLORARG1, D3DTA_CURRENT}, {"", 1, D3DTSS_COLORARG2, D3DTA_TEXTURE},
         {"", 1, D3DTSS_ALPHAOP, D3DTOP_MODULATE}, {"", 1, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
         {"", 1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE}},
        {{"later stage without alpha operation", 1, D3DTSS_COLOROP, D3DTOP_MODULATE},
         {"", 1, D3DTSS_COLORARG1, D3DTA_TEXTURE}, {"", 1, D3DTSS_COLORARG2, D3DTA_CURRENT},
         {"", 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}},
        {{"second stage", 1, D3DTSS_COLOROP, D3DTOP_ADD}, {"", 1, D3DTSS_COLORARG1, D3DTA_CURRENT},
         {"", 1, D3DTSS_COLORARG2, D3DTA_DIFFUSE}},
    };
    RECT scissor = {5, 3, 40, 30};
    m_pDevice->SetScissorRect(&scissor);
    for (const auto& states : cases) {
        ApplyCommonState();
        for (const SState& s : states) {
            if (s.stage == kRender)
                m_pDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), s.value);
            else if (s.stage >= kSampler)
                m_pDevice->SetSamplerState(s.stage - kSampler, static_cast<D3DSAMPLERSTATETYPE>(s.state), s.value);
            else
                m_pDevice->SetTextureStageState(s.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), s.value);
        }
        for (EShapes shapes : {kPerspective, kFlat, kSprites, kHuge})
            for (uint32_t seed = 1; seed <= 4; ++seed) {
                const std::vector<uint32_t> general = Render(seed, 0, shapes);
                // One pixel at a time, four (SSE2) and eight (AVX2), as far as the processor has them.
                for (uint32_t nLanes : {1u, 4u, 8u}) {
                    const std::vector<uint32_t> fast = Render(seed, nLanes, shapes);
                    size_t nDiffering = 0, nFirst = 0;
                    for (size_t i = fast.size(); i-- > 0;)
                        if (fast[i] != general[i]) {
                            ++nDiffering;
                            nFirst = i;
                        }
                    EXPECT_EQ(nDiffering, 0u)
                        << states[0].name << ", shapes " << shapes << ", lanes " << nLanes << ", seed " << seed
                        << ": first at (" << nFirst % kWidth << ", " << nFirst / kWidth << ") " << std::hex
                        << fast[nFirst] << " against " << general[nFirst];
                }
            }
    }
}

// The renderer leaves every unit modulating its texture by the diffuse colour; units without a texture end the
// cascade, so the picture is the one of the first unit alone, on both paths.
TEST_P(D3D9RasteriserTest, UnitsWithoutATextureEndTheCascade) {
    for (uint32_t nLanes : {0u, 1u, 8u}) {
        SCOPED_TRACE(nLanes);
        ApplyCommonState();
        const std::vector<uint32_t> firstOnly = Render(11, nLanes);
        for (uint32_t unit = 1; unit < 8; ++unit) {
            m_pDevice->SetTextureStageState(unit, D3DTSS_COLOROP, D3DTOP_MODULATE);
            m_pDevice->SetTextureStageState(unit, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            m_pDevice->SetTextureStageState(unit, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            m_pDevice->SetTextureStageState(unit, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        }
        EXPECT_EQ(Render(11, nLanes), firstOnly);
    }
}

// Which pixels a triangle covers, on a target as large as the game's: white at half opacity over black, so a pixel
// filled once reads 128 and one filled twice 192.
class D3D9CoverageTest : public ::testing::Test {
protected:
    static constexpr uint32_t kTargetWidth = 1024, kTargetHeight = 768;
    static constexpr uint32_t kOnce = 128, kTwice = 192;

    void SetUp() override {
        ResetD3D9TestControls();
        m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_pD3D, nullptr);
        D3DPRESENT_PARAMETERS params;
        params.BackBufferWidth = kTargetWidth;
        params.BackBufferHeight = kTargetHeight;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = 1;
        ASSERT_EQ(m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &m_pDevice),
                  D3D_OK);
        ASSERT_EQ(m_pDevice->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pTexture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(m_pTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        const uint32_t white = 0xFFFFFFFFu;
        std::memcpy(locked.pBits, &white, 4);
        m_pTexture->UnlockRect(0);
        m_pDevice->SetTexture(0, m_pTexture);
        m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_pDevice->SetRenderState(D3DRS_LIGHTING, 0);
        m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        m_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    }
    void TearDown() override {
        if (m_pDevice)
            m_pDevice->SetTexture(0, nullptr);
        if (m_pTexture)
            m_pTexture->Release();
        if (m_pDevice)
            m_pDevice->Release();
        if (m_pD3D)
            m_pD3D->Release();
        ResetD3D9TestControls();
    }

    // Draws the triangles (three corners each, in screen coordinates) over black through the general pipeline
    // (nLanes 0) or the fast path, and gives each pixel's blue byte.
    std::vector<uint32_t> Fill(const std::vector<std::pair<float, float>>& corners, uint32_t nLanes) {
        GetD3D9TestControls().bRasteriserFastPath = nLanes != 0;
        GetD3D9TestControls().nRasteriserLanes = nLanes;
        IDirect3DSurface9* pTarget = m_pDevice->GetBackBuffer();
        for (uint32_t y = 0; y < kTargetHeight; ++y)
            for (uint32_t x = 0; x < kTargetWidth; ++x)
                pTarget->WritePixel(x, y, 0xFF000000u);
        std::vector<SVertex> vertices;
        for (const auto& [x, y] : corners)
            vertices.push_back({x, y, 0.0f, 1.0f, 0x80FFFFFFu, 0.0f, 0.0f});
        const uint32_t bytes = static_cast<uint32_t>(vertices.size() * sizeof(SVertex));
        IDirect3DVertexBuffer9* pVB = nullptr;
        EXPECT_EQ(m_pDevice->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kFVF, D3DPOOL_MANAGED, &pVB, nullptr), D3D_OK);
        void* p = nullptr;
        EXPECT_EQ(pVB->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, vertices.data(), bytes);
        pVB->Unlock();
        m_pDevice->SetFVF(kFVF);
        m_pDevice->SetStreamSource(0, pVB, 0, sizeof(SVertex));
        m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<uint32_t>(vertices.size() / 3));
        m_pDevice->SetStreamSource(0, nullptr, 0, 0);
        pVB->Release();
        std::vector<uint32_t> blue;
        for (uint32_t y = 0; y < kTargetHeight; ++y)
            for (uint32_t x = 0; x < kTargetWidth; ++x)
                blue.push_back(pTarget->ReadPixel(x, y) & 0xFF);
        return blue;
    }

    struct SCount {
        size_t once = 0, twice = 0, other = 0;
    };
    static SCount Count(const std::vector<uint32_t>& blue) {
        SCount c;
        for (uint32_t b : blue)
            if (b != 0)
                ++(b == kOnce ? c.once : b == kTwice ? c.twice : c.other);
        return c;
    }

    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
    IDirect3DTexture9* m_pTexture = nullptr;
};

// The main menu's texture page under the first-profile dialog: the device's transform leaves its top edge
// 1/32768 of a pixel above 251.5, and the diagonal both triangles share ran through pixel centres that each
// triangle's own edge function counted as inside, a dark line where the page is translucent.
TEST_F(D3D9CoverageTest, TheTwoTrianglesOfAQuadFillEachPixelOfTheirSharedDiagonalOnce) {
    const float top = 251.499969f, left = 503.5f, right = 755.5f, bottom = 503.5f;
    const std::vector<std::pair<float, float>> quad = {{left, top},  {right, top},    {right, bottom},
                                                       {left, top},  {right, bottom}, {left, bottom}};
    for (uint32_t nLanes : {0u, 1u, 4u, 8u}) {
        const SCount c = Count(Fill(quad, nLanes));
        EXPECT_EQ(c.twice, 0u) << "lanes " << nLanes;
        EXPECT_EQ(c.other, 0u) << "lanes " << nLanes;
        // Pixel centres 504..755 across and 252..503 down.
        EXPECT_EQ(c.once, 252u * 252u) << "lanes " << nLanes;
    }
}

// Triangles of no area once their corners are on the device's sub-pixel grid fill nothing, however the float
// corners round; thin ones fill only the pixel centres they hold.
TEST_F(D3D9CoverageTest, DegenerateAndSliverTrianglesFillOnlyThePixelCentresInside) {
    struct SCase {
        const char* name;
        std::vector<std::pair<float, float>> corners;
        size_t nFilled;
    };
    // clang-format off
    const std::vector<SCase> cases = {
        {"the menu's diagonal with its middle", {{503.5f, 251.499969f}, {755.5f, 503.5f}, {629.5f, 377.5f}}, 0},
        {"the same, reversed", {{629.5f, 377.5f}, {755.5f, 503.5f}, {503.5f, 251.499969f}}, 0},
        {"a zero-width column transformed", {{700.000061f, 100.5f}, {700.0f, 300.5f}, {699.999939f, 200.5f}}, 0},
        {"a zero-height row transformed", {{100.5f, 400.000031f}, {300.5f, 399.999969f}, {200.5f, 400.0f}}, 0},
        {"a point", {{10.25f, 10.25f}, {10.25f, 10.25f}, {10.25f, 10.25f}}, 0},
        {"a 1/64 pixel sliver between pixel centres", {{20.25f, 30.5f}, {60.25f, 30.5f}, {40.25f, 30.515625f}}, 0},
        // A shallow sliver along a row of pixel centres: its top edge holds them and is a top edge.
        {"a sliver whose top edge holds pixel centres", {{20.0f, 40.0f}, {60.0f, 40.0f}, {40.0f, 40.25f}}, 40},
        // The same turned upside down: now the centres lie on its bottom edge, which is not its own.
        {"a sliver whose bottom edge holds pixel centres", {{20.0f, 40.0f}, {60.0f, 40.0f}, {40.0f, 39.75f}}, 0},
        {"a diagonal sliver whose left edge holds pixel centres", {{100.0f, 100.0f}, {140.0f, 140.0f}, {100.1f, 100.0f}}, 40},
        {"a diagonal sliver whose right edge holds pixel centres", {{100.0f, 100.0f}, {140.0f, 140.0f}, {99.9f, 100.0f}}, 0},
    };
    // clang-format on
    for (const SCase& c : cases)
        for (uint32_t nLanes : {0u, 1u, 4u, 8u}) {
            const SCount n = Count(Fill(c.corners, nLanes));
            EXPECT_EQ(n.once, c.nFilled) << c.name << ", lanes " << nLanes;
            EXPECT_EQ(n.twice + n.other, 0u) << c.name << ", lanes " << nLanes;
        }
}

// A mesh of triangles with corners jittered inside and on half pixels (as a transform leaves them) around the
// outside: every pixel centre of the rectangle is filled once, whichever triangle's edges it lies near.
TEST_F(D3D9CoverageTest, AMeshFillsEveryPixelOfItsRectangleOnce) {
    constexpr int kColumns = 9, kRows = 7;
    const float x0 = 40.5f, y0 = 30.5f, cell = 97.0f;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> jitter(-0.2f * cell, 0.2f * cell);
        // The outside corners off their half pixels by what a transform's rounding leaves.
        std::uniform_int_distribution<int> noise(-2, 2);
        std::pair<float, float> grid[kRows + 1][kColumns + 1];
        for (int j = 0; j <= kRows; ++j)
            for (int i = 0; i <= kColumns; ++i) {
                const bool inner = i > 0 && i < kColumns && j > 0 && j < kRows;
                const float nx = static_cast<float>(noise(random)) / 32768.0f;
                const float ny = static_cast<float>(noise(random)) / 32768.0f;
                grid[j][i] = {x0 + static_cast<float>(i) * cell + (inner ? jitter(random) : nx),
                              y0 + static_cast<float>(j) * cell + (inner ? jitter(random) : ny)};
            }
        std::vector<std::pair<float, float>> corners;
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kColumns; ++i) {
                const auto a = grid[j][i], b = grid[j][i + 1], c = grid[j + 1][i + 1], d = grid[j + 1][i];
                // Both diagonals, and both turning directions.
                if ((i + j) % 2)
                    corners.insert(corners.end(), {a, b, c, a, c, d});
                else
                    corners.insert(corners.end(), {a, d, b, b, d, c});
            }
        for (uint32_t nLanes : {0u, 1u, 8u}) {
            const std::vector<uint32_t> blue = Fill(corners, nLanes);
            size_t nWrong = 0, nFirst = 0;
            for (uint32_t y = 0; y < kTargetHeight; ++y)
                for (uint32_t x = 0; x < kTargetWidth; ++x) {
                    const bool inside = x >= 41 && x <= 40 + kColumns * 97 && y >= 31 && y <= 30 + kRows * 97;
                    if (blue[y * kTargetWidth + x] != (inside ? kOnce : 0u) && nWrong++ == 0)
                        nFirst = y * kTargetWidth + x;
                }
            EXPECT_EQ(nWrong, 0u) << "seed " << seed << ", lanes " << nLanes << ", first at (" << nFirst % kTargetWidth
                                  << ", " << nFirst / kTargetWidth << ") " << blue[nFirst];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TargetsAndTextures, D3D9RasteriserTest,
                         ::testing::Values(SSetup{D3DFMT_A8R8G8B8, 7, 5}, SSetup{D3DFMT_X8R8G8B8, 8, 4},
                                           SSetup{D3DFMT_R5G6B5, 16, 2}));

}  // namespace
