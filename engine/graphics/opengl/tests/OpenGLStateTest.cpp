// The OpenGL driver's state and drawing slots as the calls they make, recorded without a context.

#include "GLRecorder.h"

#include "engine/graphics/opengl/DeviceObjectsOGL.h"
#include "engine/graphics/opengl/GraphicsOGL.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::Graphics;
using GLTest::CRecorder;
using GLTest::SCall;

namespace {

class COpenGLState : public ::testing::Test {
protected:
    COpenGLState() : g(nullptr) {
        CRecorder::Strings().clear();
        CRecorder::Install(g.GL(), false, true);
        g.SetDeviceReadyForTest(true);
        g.m_videoMode.m_nWidth = g.m_videoMode.m_nScreenWidth = 800;
        g.m_videoMode.m_nHeight = g.m_videoMode.m_nScreenHeight = 600;
        g.m_videoMode.m_nViewportRight = 800;
        g.m_videoMode.m_nViewportBottom = 600;
        g.m_videoMode.m_nBitsPerPixel = 24;
        g.SetTextureFormatsOGL(BuildTextureFormats("", false));
        CRecorder::Clear();
    }
    ~COpenGLState() override { g.SetDeviceReadyForTest(false); }

    CRefPtr<CVertexBuffer> Buffer(int32_t nVertices, int32_t nSize, int32_t nFormat) {
        return g.CreateVertexBuffer(nVertices, nSize, nFormat, false);
    }
    SCall Only(const std::string& name) {
        const auto calls = CRecorder::Named(name);
        EXPECT_EQ(calls.size(), 1u) << name;
        return calls.empty() ? SCall{} : calls[0];
    }
    CRefPtr<CHardwareTexture> Texture() {
        CHardwareTextureDesc desc;
        desc.m_pSource = CRefPtr<CBitmap>(new CBitmap);
        desc.m_pSource->Create(4, 4);
        desc.m_bFreePixels = false;
        return g.CreateHardwareTexture(desc);
    }

    CGraphics_OGL g;
};

double Ptr(const void* p) { return CRecorder::Arg(p); }

}  // namespace

TEST_F(COpenGLState, PrimitiveRangesAndTypes) {
    auto pBuffer = Buffer(64, 16, VERTEX_LINE);
    struct {
        int32_t type, first, count;
        double mode, drawnFirst, drawnCount;
    } cases[] = {
        {PRIMITIVE_TRIANGLES, 2, 3, GL_TRIANGLES, 6, 9},        {PRIMITIVE_TRIANGLE_STRIP, 0, 3, GL_TRIANGLE_STRIP, 0, 5},
        {PRIMITIVE_LINE_STRIP, 1, 3, GL_LINE_STRIP, 1, 4},      {PRIMITIVE_LINES, 1, 2, GL_LINES, 2, 4},
        {PRIMITIVE_TRIANGLE_FAN, 0, 2, GL_TRIANGLE_FAN, 0, 4},  {PRIMITIVE_QUADS, 1, 2, GL_QUADS, 4, 8},
        {PRIMITIVE_POINTS, 5, 7, GL_POINTS, 5, 7},
    };
    for (const auto& c : cases) {
        CRecorder::Clear();
        g.gDrawPrimitive({c.type, pBuffer, c.first, c.count, nullptr});
        const SCall draw = Only("glDrawArrays");
        EXPECT_EQ(draw.args, (std::vector<double>{c.mode, c.drawnFirst, c.drawnCount})) << c.type;
    }
    // A range past the end of the buffer draws nothing.
    CRecorder::Clear();
    g.gDrawPrimitive({PRIMITIVE_TRIANGLES, pBuffer, 20, 2, nullptr});
    EXPECT_TRUE(CRecorder::Named("glDrawArrays").empty());
    EXPECT_TRUE(CRecorder::Named("glVertexPointer").empty());
}

TEST_F(COpenGLState, IndexedDrawsReadTheIndexArray) {
    auto pBuffer = Buffer(8, 16, VERTEX_LINE);
    auto pIndices = g.CreateIndexBuffer(CIndexBuffer::kIndex16, 12, false);
    auto* pGL = static_cast<CIndexBuffer_OGL*>(pIndices.Get());
    g.gDrawPrimitive({PRIMITIVE_TRIANGLES, pBuffer, 1, 2, pIndices});
    const SCall draw = Only("glDrawElements");
    EXPECT_EQ(draw.args, (std::vector<double>{GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, Ptr(pGL->GetArray() + 3 * 2)}));

    // An index range past the buffer, or an index past the vertices, draws nothing.
    CRecorder::Clear();
    g.gDrawPrimitive({PRIMITIVE_TRIANGLES, pBuffer, 3, 2, pIndices});
    pIndices->Lock(0, 0, false);
    static_cast<uint16_t*>(pIndices->GetData())[0] = 8;
    pIndices->Unlock();
    g.gDrawPrimitive({PRIMITIVE_TRIANGLES, pBuffer, 0, 1, pIndices});
    EXPECT_TRUE(CRecorder::Named("glDrawElements").empty());
}

TEST_F(COpenGLState, ClientArraysFollowTheVertexFormat) {
    auto pTexture = Texture();
    g.gSetTexture(0, pTexture.Get());
    auto pQuad = Buffer(4, 24, VERTEX_QUAD);
    const double base = Ptr(pQuad->GetData());
    CRecorder::Clear();
    g.gDrawPrimitive({PRIMITIVE_TRIANGLE_STRIP, pQuad, 0, 2, nullptr});
    EXPECT_EQ(Only("glVertexPointer").args, (std::vector<double>{3, GL_FLOAT, 24, base}));
    EXPECT_EQ(Only("glColorPointer").args, (std::vector<double>{4, GL_UNSIGNED_BYTE, 24, base + 12}));
    EXPECT_EQ(Only("glTexCoordPointer").args, (std::vector<double>{2, GL_FLOAT, 24, base + 16}));
    // Every array enabled is disabled after the draw.
    EXPECT_EQ(CRecorder::Named("glEnableClientState").size(), CRecorder::Named("glDisableClientState").size());
    EXPECT_EQ(CRecorder::Names().back(), "glDisableClientState");

    // With a secondary colour the coordinates sit at 20 whether or not the driver can set that array up.
    auto pSpecular = Buffer(4, 28, VERTEX_QUAD | VERTEX_SPECULAR);
    const double specularBase = Ptr(pSpecular->GetData());
    for (bool bEntry : {true, false}) {
        if (!bEntry)
            g.GL().SecondaryColorPointerEXT = nullptr;
        CRecorder::Clear();
        g.gDrawPrimitive({PRIMITIVE_TRIANGLE_STRIP, pSpecular, 0, 2, nullptr});
        EXPECT_EQ(Only("glTexCoordPointer").args[3], specularBase + 20) << bEntry;
        EXPECT_EQ(CRecorder::Named("glSecondaryColorPointerEXT").size(), bEntry ? 1u : 0u);
    }
}

TEST_F(COpenGLState, ScissorCountsRowsFromTheBottomOfTheBackBuffer) {
    g.gSetScissorRect(10, 20, 100, 50);
    EXPECT_EQ(Only("glScissor").args, (std::vector<double>{10, 530, 100, 50}));

    auto pTarget = g.CreateRenderTarget(256, 256, CPixelFormat::R8G8B8A8);
    g.SetRenderTarget(pTarget);
    CRecorder::Clear();
    g.gSetScissorRect(10, 20, 100, 50);
    EXPECT_EQ(Only("glScissor").args, (std::vector<double>{10, 20, 100, 50}));
}

TEST_F(COpenGLState, ClearTurnsDepthWritesOnForTheDepthClearOnly) {
    g.gSwitch(SWITCH_DEPTH_WRITE, false);
    CRecorder::Clear();
    g.gClear(2);
    EXPECT_EQ(CRecorder::Names(), (std::vector<std::string>{"glClearColor", "glDepthMask", "glClear", "glDepthMask"}));
    EXPECT_EQ(CRecorder::Calls()[1].args[0], 1);
    EXPECT_EQ(CRecorder::Calls()[2].args[0], GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(CRecorder::Calls()[3].args[0], 0);
    CRecorder::Clear();
    g.gClear(8);
    EXPECT_TRUE(CRecorder::Calls().empty());
    g.gClear(5);
    EXPECT_EQ(Only("glClear").args[0], GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

TEST_F(COpenGLState, TextureAddressFilterAndCulling) {
    g.gSetTextureAddress(0, ADDRESS_WRAP, ADDRESS_MIRROR);
    auto params = CRecorder::Named("glTexParameteri");
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].args[2], GL_REPEAT);
    EXPECT_EQ(params[1].args[2], GL_CLAMP_TO_EDGE);

    struct {
        int32_t min, mag, mip;
        std::vector<double> minMag;
    } filters[] = {
        {2, 1, 1, {GL_LINEAR, GL_NEAREST}},
        {2, 2, 2, {GL_LINEAR_MIPMAP_LINEAR}},
        {1, 2, 3, {GL_NEAREST_MIPMAP_LINEAR}},
        {2, 1, 2, {GL_LINEAR_MIPMAP_NEAREST}},
        {2, 7, 2, {GL_NEAREST, GL_NEAREST}},
        {2, 2, 9, {GL_NEAREST, GL_NEAREST}},
    };
    for (const auto& f : filters) {
        CRecorder::Clear();
        g.gSetTextureFilter(0, f.min, f.mag, f.mip, 0);
        std::vector<double> values;
        for (const SCall& call : CRecorder::Named("glTexParameteri"))
            values.push_back(call.args[2]);
        EXPECT_EQ(values, f.minMag) << f.min << f.mag << f.mip;
    }

    struct {
        int32_t winding, mode;
        double face;
    } culls[] = {{2, CULL_CCW, GL_FRONT}, {1, CULL_CCW, GL_BACK}, {1, CULL_CW, GL_FRONT}, {2, CULL_CW, GL_BACK}};
    for (const auto& c : culls) {
        g.gSetFrontFace(c.winding);
        CRecorder::Clear();
        g.gSetCullMode(c.mode);
        EXPECT_EQ(CRecorder::Names(), (std::vector<std::string>{"glCullFace", "glEnable"}));
        EXPECT_EQ(CRecorder::Calls()[0].args[0], c.face);
    }
}

TEST_F(COpenGLState, TextureStages) {
    auto envValue = [](GLenum pname) {
        double value = -1;
        for (const SCall& call : CRecorder::Calls())
            if ((call.name == "glTexEnvi" || call.name == "glTexEnvf") && call.args[1] == pname)
                value = call.args[2];
        return value;
    };
    g.gSetTextureStage(0, STAGE_MODULATE_2X, 1, SOURCE_TEXTURE, nullptr, SOURCE_DIFFUSE, nullptr);
    EXPECT_EQ(envValue(GL_COMBINE_RGB), GL_MODULATE);
    EXPECT_EQ(envValue(GL_RGB_SCALE), 2);
    EXPECT_EQ(envValue(GL_SOURCE0_RGB), GL_TEXTURE);
    EXPECT_EQ(envValue(GL_SOURCE1_RGB), GL_PRIMARY_COLOR);

    CRecorder::Clear();
    const float constant[3] = {0.25f, 0.5f, 1.0f};
    g.gSetTextureStage(0, STAGE_BLEND_TEXTURE_ALPHA, 2, SOURCE_CONSTANT, constant, SOURCE_CURRENT, nullptr);
    EXPECT_EQ(envValue(GL_COMBINE_ALPHA), GL_INTERPOLATE);
    EXPECT_EQ(envValue(GL_SOURCE2_RGB), GL_TEXTURE);
    EXPECT_EQ(envValue(GL_SOURCE2_ALPHA), GL_TEXTURE);
    EXPECT_EQ(envValue(GL_ALPHA_SCALE), 1);
    EXPECT_EQ(CRecorder::Named("glTexEnvfv").size(), 1u);

    // An operation above 12 makes no call.
    CRecorder::Clear();
    g.gSetTextureStage(0, 13, 1, SOURCE_TEXTURE, nullptr, SOURCE_DIFFUSE, nullptr);
    EXPECT_TRUE(CRecorder::Calls().empty());
}

TEST_F(COpenGLState, BlendStencilAndCompareTranslations) {
    g.gSetBlendFunc(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA, 3);
    EXPECT_EQ(Only("glBlendFunc").args, (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    CRecorder::Clear();
    for (int32_t nDest : {3, 4, 9, 12})
        g.gSetBlendFunc(BLEND_ONE, nDest, 0);
    EXPECT_TRUE(CRecorder::Calls().empty());

    g.gSetStencilOp(STENCIL_INCR_SAT, STENCIL_INCR_WRAP, STENCIL_DECR_WRAP);
    EXPECT_EQ(Only("glStencilOp").args, (std::vector<double>{GL_INCR, GL_INCR_WRAP, GL_DECR_WRAP}));
    g.gSetDepthFunc(COMPARE_LESS_EQUAL);
    EXPECT_EQ(Only("glDepthFunc").args[0], GL_LEQUAL);
    g.gSetAlphaTest(COMPARE_EQUAL, 0.5f);
    EXPECT_EQ(Only("glAlphaFunc").args, (std::vector<double>{GL_EQUAL, 0.5}));
}

TEST_F(COpenGLState, BindingCachesTexturesAndTheirFilters) {
    auto pFirst = Texture();
    auto pSecond = Texture();
    CRecorder::Clear();
    g.gSetTexture(0, pFirst.Get());
    const size_t nFirstBind = CRecorder::Calls().size();
    EXPECT_GT(nFirstBind, 0u);
    g.gSetTexture(0, pFirst.Get());
    EXPECT_EQ(CRecorder::Calls().size(), nFirstBind);

    // The filters applied at unit 0 go with the texture that leaves and come back with it.
    g.m_appliedFilter[0] = 2;
    g.m_appliedFilter[1] = 2;
    g.m_appliedFilter[2] = 1;
    g.gSetTexture(0, pSecond.Get());
    EXPECT_EQ(g.GetUnitFilterCache()[0], -1);
    g.gSetTexture(0, pFirst.Get());
    EXPECT_EQ(g.GetUnitFilterCache()[0], 2);
    EXPECT_EQ(g.GetUnitFilterCache()[2], 1);

    // A texture destroyed while bound leaves an empty slot, and the next bind works.
    auto* pRaw = pFirst.Get();
    pFirst = nullptr;
    EXPECT_EQ(g.GetBoundTexture(0), nullptr);
    CRecorder::Clear();
    g.gSetTexture(0, pSecond.Get());
    EXPECT_EQ(g.GetBoundTexture(0), pSecond.Get());
    EXPECT_EQ(CRecorder::Named("glBindTexture").size(), 1u);
    (void)pRaw;

    // A render target is bound again every time.
    auto pTarget = g.CreateRenderTarget(64, 64, CPixelFormat::R8G8B8A8);
    CRecorder::Clear();
    g.gSetTexture(0, pTarget.Get());
    g.gSetTexture(0, pTarget.Get());
    EXPECT_EQ(CRecorder::Named("glBindTexture").size(), 2u);
}

TEST_F(COpenGLState, RenderTargetSizesAndSelection) {
    auto pTarget = g.CreateRenderTarget(300, 100, CPixelFormat::R8G8B8A8);
    EXPECT_EQ(static_cast<CRenderTarget_OGL*>(pTarget.Get())->GetSide(), 512);
    const auto images = CRecorder::Named("glTexImage2D");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].args[3], 512);
    EXPECT_EQ(images[0].args[4], 512);
    CRecorder::Clear();
    g.SetRenderTarget(pTarget);
    EXPECT_EQ(Only("glViewport").args, (std::vector<double>{0, 0, 300, 100}));
    CRecorder::Clear();
    g.SetRenderTarget(pTarget);
    EXPECT_TRUE(CRecorder::Calls().empty());
    g.SetRenderTarget(g.GetDefaultRenderTarget());
    EXPECT_EQ(Only("glBindFramebufferEXT").args[1], 0);
    EXPECT_EQ(Only("glViewport").args, (std::vector<double>{0, 0, 800, 600}));
}

TEST_F(COpenGLState, RestoreResetsTheTextureUnits) {
    g.gSetTexture(0, Texture().Get());
    g.gSetFrontFace(1);
    CRecorder::Clear();
    g.RestoreDeviceObjects();
    EXPECT_EQ(g.GetFrontFace(), static_cast<GLenum>(GL_CCW));
    for (int32_t nUnit = 0; nUnit < 4; ++nUnit) {
        EXPECT_TRUE(g.IsUnitDisabled(nUnit));
        EXPECT_EQ(g.GetBoundTexture(nUnit), nullptr);
    }
    const auto units = CRecorder::Named("glActiveTextureARB");
    ASSERT_EQ(units.size(), 4u);
    EXPECT_EQ(units[0].args[0], GL_TEXTURE3);
    EXPECT_EQ(units[3].args[0], GL_TEXTURE0);
    EXPECT_EQ(g.m_appliedSwitch[SWITCH_BLEND], -1);
}
