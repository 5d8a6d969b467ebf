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

INSTANTIATE_TEST_SUITE_P(TargetsAndTextures, D3D9RasteriserTest,
                         ::testing::Values(SSetup{D3DFMT_A8R8G8B8, 7, 5}, SSetup{D3DFMT_X8R8G8B8, 8, 4},
                                           SSetup{D3DFMT_R5G6B5, 16, 2}));

}  // namespace
