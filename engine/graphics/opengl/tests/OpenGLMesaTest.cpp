// The OpenGL driver on Mesa: its life around the window, textures, render targets and frames read back.

#include "MesaTestSupport.h"

#include "engine/graphics/image/CompressedDecoders.h"
#include "tests/support/ErrorOf.h"

using namespace Engine;
using namespace Engine::Graphics;
using GLTest::CRecorder;

namespace {

// Red is the lowest byte and alpha the highest, the same packing that PixelAt returns and Quad
// takes apart. 0xFF0000FF is therefore opaque red, not blue.
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlack = 0xFF000000;

using CMesaDriver = GLTest::CMesaTest;

}  // namespace

TEST_F(CMesaDriver, CreatesAndDestroysTheContext) {
    ASSERT_TRUE(CreateWindowed(800, 600));
    EXPECT_TRUE(m_pDriver->IsDeviceReady());
    // The window was asked for 24 colour bits and 32 depth bits. The log gives what was obtained,
    // which need not equal the request.
    EXPECT_TRUE(m_log.HasLine("cColorBits   = 32"));
    EXPECT_TRUE(m_log.HasLine("cDepthBits   = 24"));
    EXPECT_TRUE(m_log.HasLine("[OpenGL Driver Info begin]"));
    EXPECT_TRUE(m_log.HasLine("TestOGL() : OK"));
    const size_t nFormats = m_pDriver->m_textureFormats.size();
    // Thirteen formats when the system offers S3TC compression and ten when it does not; both are
    // valid results on Mesa.
    EXPECT_TRUE(nFormats == 13 || nFormats == 10) << nFormats;
    EXPECT_EQ(m_app.Count("OnGraphicsCreate"), 1);
    // The self test released what it made: only the default render target is left.
    EXPECT_EQ(m_pDriver->GetDeviceObjectCount(), 1);

    // Destroy is called by hand so that its effects can be checked. TearDown then skips its own
    // call because the device is no longer ready.
    m_pDriver->Destroy();
    EXPECT_FALSE(m_pDriver->IsDeviceReady());
    EXPECT_TRUE(m_log.HasLine("[Engine::Graphics::CGraphics_OGL::WM_DESTROY() begin]"));
    EXPECT_EQ(m_app.Count("OnGraphicsDestroy"), 1);
    // A second Destroy and the destructor find nothing left to tear down.
    m_pDriver->Destroy();
    EXPECT_EQ(m_app.Count("OnGraphicsDestroy"), 1);
}

TEST_F(CMesaDriver, FailedCheckRejectsTheDriverAndDropsTheContext) {
    int32_t memory[2] = {300, 100};
    m_pDriver->m_pVideoMemoryReport = memory;
    m_pDriver->m_bCheckVideoMemory = true;
    m_pDriver->m_nRequiredVideoMemory = 200;
    // Create is called directly and not through CreateWindowed, which would report the expected
    // refusal as a test failure. The refusal comes from 100 free against the 200 required.
    EXPECT_FALSE(m_pDriver->Create("QV OpenGL Test", GLTest::WindowedMode(320, 240)));
    EXPECT_FALSE(m_pDriver->IsDeviceReady());
    EXPECT_FALSE(m_pDriver->GetWindow().IsCreated());
    EXPECT_FALSE(m_pDriver->GetWindow().HasGLContext());
    EXPECT_EQ(m_app.Count("OnGraphicsCreate"), 0);
    // The application destroys a driver that failed; nothing is left to tear down and no hook runs.
    m_pDriver->Destroy();
    EXPECT_EQ(m_app.Count("OnGraphicsDestroy"), 0);
}

TEST_F(CMesaDriver, TexturesArePowerOfTwoAndKeepTheirFormat) {
    ASSERT_TRUE(CreateWindowed(320, 240));
    // The recorder wraps the entries the table holds at this moment, so it goes in after creation.
    // It forwards every call, so the textures are really made while their arguments are kept.
    CRecorder::Install(m_pDriver->GL(), true, false);
    struct {
        int32_t w, h, uploadW, uploadH;
        bool bResized;
    } cases[] = {{100, 50, 128, 64, true}, {64, 64, 64, 64, false}, {64, 256, 64, 256, false}};
    for (const auto& c : cases) {
        CHardwareTextureDesc desc;
        desc.m_pSource = SolidBitmap(c.w, c.h, kRed);
        CRecorder::Clear();
        auto pTexture = m_pDriver->CreateHardwareTexture(desc);
        ASSERT_TRUE(pTexture);
        auto* pGL = static_cast<CHardwareTexture_OGL*>(pTexture.Get());
        EXPECT_EQ(pGL->GetUploadWidth(), c.uploadW);
        EXPECT_EQ(pGL->GetUploadHeight(), c.uploadH);
        const auto uploads = CRecorder::Named("glTexImage2D");
        ASSERT_EQ(uploads.size(), 1u);
        // Arguments 3 and 4 of glTexImage2D are the width and the height, after the target, the
        // level and the internal format.
        EXPECT_EQ(uploads[0].args[3], c.uploadW);
        EXPECT_EQ(uploads[0].args[4], c.uploadH);
        const std::string line = "Resizing bitmap from (" + std::to_string(c.w) + ", " + std::to_string(c.h) +
                                 ") to (" + std::to_string(c.uploadW) + ", " + std::to_string(c.uploadH) + ")";
        EXPECT_EQ(m_log.HasLine(line), c.bResized) << line;
        // Free pixels is the default: the bitmap gave its pixels up.
        EXPECT_EQ(desc.m_pSource->m_pPixels, nullptr);
    }
    // A 32-bit mode takes R8G8B8A8 as it is.
    bool bWarned = false;
    for (const std::string& line : m_log.Lines())
        bWarned |= line.find("Texture conversion") != std::string::npos;
    EXPECT_FALSE(bWarned);

    CHardwareTextureDesc mip;
    mip.m_pSource = SolidBitmap(32, 32, kRed);
    mip.m_bMipmaps = true;
    CRecorder::Clear();
    auto pMipmapped = m_pDriver->CreateHardwareTexture(mip);
    EXPECT_EQ(CRecorder::Named("gluBuild2DMipmaps").size(), 1u);
    bool bMinification = false;
    // The arguments of glTexParameteri are target, parameter and value. Without a mipmap
    // minification filter the smaller levels would be built but never sampled.
    for (const auto& call : CRecorder::Named("glTexParameteri"))
        bMinification |= call.args[1] == GL_TEXTURE_MIN_FILTER && call.args[2] == GL_LINEAR_MIPMAP_LINEAR;
    EXPECT_TRUE(bMinification);

    // With the list emptied, choosing a format has nothing to return, and creating a texture
    // throws instead of returning null.
    m_pDriver->SetTextureFormatsOGL({});
    CHardwareTextureDesc none;
    none.m_pSource = SolidBitmap(8, 8, kRed);
    EXPECT_EQ(TestSupport::ErrorOf([&] { m_pDriver->CreateHardwareTexture(none); }),
              "CGraphics::ChooseTextureFormat(...) : FAILED : No available texture formats were found");
}

// A device without ATC formats gets an ATC page decoded into one of its own formats: the page has a texture.
TEST_F(CMesaDriver, AtcPagesAreDecodedForADeviceWithoutAtc) {
    ASSERT_TRUE(CreateWindowed(320, 240));
    CRecorder::Install(m_pDriver->GL(), true, false);
    for (int32_t variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        CHardwareTextureDesc desc;
        desc.m_pSource = CRefPtr<CBitmap>(new CBitmap);
        desc.m_pSource->m_Format = AtcPixelFormat(variant);
        ASSERT_TRUE(desc.m_pSource->Create(8, 8));
        // ATC packs 4x4 pixel blocks, so 8x8 pixels are four blocks. Variant 0 uses 8 bytes a
        // block, 32 in all, and the other two use 16 bytes, 64 in all. A longer fill would write
        // past the pixels.
        std::memset(desc.m_pSource->m_pPixels, 0x5A, variant == 0 ? 32 : 64);
        CRecorder::Clear();
        auto pTexture = m_pDriver->CreateHardwareTexture(desc);
        ASSERT_TRUE(pTexture);
        EXPECT_EQ(CRecorder::Named("glTexImage2D").size(), 1u);
    }
    // The log gathers lines over all three variants, so one conversion message for each texture
    // adds up to 3.
    int nConversions = 0;
    for (const std::string& line : m_log.Lines())
        nConversions += line.find("Texture conversion") != std::string::npos;
    EXPECT_EQ(nConversions, 3);
}

TEST_F(CMesaDriver, FrameDrawsTexturedQuadsWhereTheOrientationPutsThem) {
    struct {
        int32_t orientation;
        // The quad covers 0 to 40 both ways, so its centre is at (20, 20). Orientation 2 turns the
        // picture by half a turn, which moves that centre to (320 - 20, 240 - 20) = (300, 220).
        int32_t x, y;
    } cases[] = {{0, 20, 20}, {2, 300, 220}};
    for (const auto& c : cases) {
        // The orientation is set before the driver is created, and each case ends with a new
        // driver, so no state passes from one to the next.
        m_pDriver->m_nOrientation = c.orientation;
        ASSERT_TRUE(CreateWindowed(320, 240));
        CHardwareTextureDesc desc;
        desc.m_pSource = SolidBitmap(2, 2, kRed);
        auto pTexture = m_pDriver->CreateHardwareTexture(desc);
        ASSERT_TRUE(pTexture);
        ASSERT_TRUE(m_pDriver->BeginFrame());
        m_pDriver->SetOrtho2D(320, 240, -1.0f, 1.0f);
        m_pDriver->gClear(1);
        m_pDriver->gSetTexture(0, pTexture.Get());
        // White vertices leave the texture's colour unchanged, so the pixel read back must be
        // exactly the bitmap's red.
        DrawQuad(Quad(0, 0, 40, 40, 0xFFFFFFFF));
        m_pDriver->EndFrame();
        EXPECT_EQ(PixelAt(c.x, c.y), kRed) << c.orientation;
        EXPECT_EQ(PixelAt(160, 120), kBlack) << c.orientation;
        // The reference is dropped while the driver that made the texture still exists and has its
        // context.
        pTexture = nullptr;
        m_pDriver->Destroy();
        m_pDriver = std::make_unique<CGraphics_OGL>(m_app.GetInput());
    }
}

TEST_F(CMesaDriver, PillarBoxBarsStayBlack) {
    CVideoMode mode = GLTest::WindowedMode(320, 240);
    mode.m_nWidth = 240;  // the logical screen is square: bars of 40 pixels left and right
    mode.m_nViewportLeft = 40;
    mode.m_nViewportRight = 280;
    ASSERT_TRUE(Create(mode));
    m_pDriver->SetOrtho2D(240, 240, -1.0f, 1.0f);
    m_pDriver->gClear(1);
    m_pDriver->gSetTexture(0, static_cast<CHardwareTexture*>(nullptr));
    // The quad fills the logical screen, which the viewport places at window columns 40 to 280.
    // Columns 20 and 300 lie in the bars and must not be touched, while 60 and 260 lie just inside
    // the picture. With no texture set, the vertex colour is what shows.
    DrawQuad(Quad(0, 0, 240, 240, kGreen));
    m_pDriver->EndFrame();
    EXPECT_EQ(PixelAt(20, 120), kBlack);
    EXPECT_EQ(PixelAt(300, 120), kBlack);
    EXPECT_EQ(PixelAt(60, 120), kGreen);
    EXPECT_EQ(PixelAt(260, 120), kGreen);
}

TEST_F(CMesaDriver, PresentSwapsOnlyAFinishedFrame) {
    ASSERT_TRUE(CreateWindowed(320, 240));
    // A new driver has no finished frame. EndFrame is what marks one as ready, here even without a
    // BeginFrame before it, and Present follows only then.
    EXPECT_FALSE(m_pDriver->IsFrameReady());
    m_pDriver->EndFrame();
    EXPECT_TRUE(m_pDriver->IsFrameReady());
    m_pDriver->Present();
}

TEST_F(CMesaDriver, RenderTargetThroughFramebufferObject) {
    ASSERT_TRUE(CreateWindowed(320, 240));
    if (!m_pDriver->HasFramebufferObjects())
        GTEST_SKIP() << "no framebuffer objects";
    auto pTarget = m_pDriver->CreateRenderTarget(300, 100, CPixelFormat::R8G8B8A8);
    auto* pGL = static_cast<CRenderTarget_OGL*>(pTarget.Get());
    // The texture behind the target is a square whose side is a power of two that holds the larger
    // dimension: 300 needs 512. The target uses only part of it, so the texture rectangle ends at
    // 300/512 across and 100/512 down.
    EXPECT_EQ(pGL->GetSide(), 512);
    const Geometry::CRect rect = pTarget->GetTextureRect();
    EXPECT_FLOAT_EQ(rect.right, 300.0f / 512.0f);
    EXPECT_FLOAT_EQ(rect.bottom, 100.0f / 512.0f);

    m_pDriver->SetRenderTarget(pTarget);
    m_pDriver->SetOrtho2D(300, 100, -1.0f, 1.0f);
    m_pDriver->gClear(1);
    m_pDriver->gSetTexture(0, static_cast<CHardwareTexture*>(nullptr));
    DrawQuad(Quad(0, 0, 150, 50, kGreen));
    // Drawing goes back to the window before the image is saved, so the target is read when
    // nothing is being drawn into it.
    m_pDriver->SetRenderTarget(m_pDriver->GetDefaultRenderTarget());
    pTarget->SaveImage();
    const std::vector<uint8_t>& pixels = pGL->GetSavedPixels();
    ASSERT_EQ(pixels.size(), 512u * 512u * 4u);
    // Rows are 512 pixels apart, the side of the texture, and not 300, the width of the target.
    // The point (75, 25) is the middle of the 150 by 50 quad, and (225, 75) lies in the cleared
    // part of the target.
    auto at = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, pixels.data() + (static_cast<size_t>(y) * 512 + x) * 4, 4);
        return v;
    };
    // Stored upright: the quad at the top-left of the target is in the first rows.
    EXPECT_EQ(at(75, 25), kGreen);
    EXPECT_EQ(at(225, 75), kBlack);
}

TEST_F(CMesaDriver, RenderTargetWithoutFramebufferObjectsCollectsItsStagingRegion) {
    ASSERT_TRUE(CreateWindowed(320, 240));
    // A null entry makes the driver take the path without framebuffer objects. It has to be
    // cleared before the target is created, and the recorder is installed without fake extensions,
    // so the entry stays null.
    m_pDriver->GL().FramebufferTexture2DEXT = nullptr;
    auto pTarget = m_pDriver->CreateRenderTarget(64, 32, CPixelFormat::R8G8B8A8);
    CRecorder::Install(m_pDriver->GL(), true, false);
    m_pDriver->SetRenderTarget(pTarget);
    EXPECT_EQ(CRecorder::Names(), (std::vector<std::string>{"glViewport"}));
    // OpenGL counts window rows from the bottom, so a region 32 high at the top of a 240 high
    // window starts at 208. The target is drawn there first and copied into its texture later.
    EXPECT_EQ(CRecorder::Calls()[0].args, (std::vector<double>{0, 240 - 32, 64, 32}));
    CRecorder::Clear();
    m_pDriver->SetRenderTarget(pTarget);
    // Setting the target that is already current must do nothing.
    EXPECT_TRUE(CRecorder::Calls().empty());

    m_pDriver->SetRenderTarget(m_pDriver->GetDefaultRenderTarget());
    const auto copies = CRecorder::Named("glCopyTexSubImage2D");
    ASSERT_EQ(copies.size(), 1u);
    // The arguments are target, level, texture offset x and y, window x and y, width and height.
    // The copy reads the same region the viewport covered.
    EXPECT_EQ(copies[0].args, (std::vector<double>{GL_TEXTURE_2D, 0, 0, 0, 0, 240 - 32, 64, 32}));
    // The viewport of the window comes after the copy, so the picture is collected before the
    // driver moves on to the next target.
    EXPECT_EQ(CRecorder::Names().back(), "glViewport");
}

TEST_F(CMesaDriver, ModeChangeRestoresTexturesWithAndWithoutTheirPixels) {
    ASSERT_TRUE(CreateWindowed(320, 240));
    CHardwareTextureDesc kept;
    kept.m_pSource = SolidBitmap(4, 4, kRed);
    // This bitmap keeps its pixels in memory and can be uploaded again after the mode change. The
    // other gives them up at its first upload, as is the default, so only its size and format can
    // be restored.
    kept.m_bFreePixels = false;
    CHardwareTextureDesc freed;
    freed.m_pSource = SolidBitmap(4, 4, kRed);
    auto pKept = m_pDriver->CreateHardwareTexture(kept);
    auto pFreed = m_pDriver->CreateHardwareTexture(freed);
    ASSERT_TRUE(pKept && pFreed);
    CRecorder::Install(m_pDriver->GL(), true, false);
    ASSERT_TRUE(m_pDriver->ChangeVideoMode(GLTest::WindowedMode(400, 300)));
    EXPECT_EQ(CRecorder::Named("glDeleteTextures").size(), 2u);
    const auto uploads = CRecorder::Named("glTexImage2D");
    ASSERT_EQ(uploads.size(), 2u);
    // The one that kept its pixels uploads them; the other comes back empty.
    const int nKept = uploads[0].args[8] != 0 ? 0 : 1;
    // Argument 8 of glTexImage2D is the pixel pointer, recorded as 0 when null. The textures may
    // be restored in either order, so the pointer tells which upload is which.
    EXPECT_NE(uploads[static_cast<size_t>(nKept)].args[8], 0);
    EXPECT_EQ(uploads[static_cast<size_t>(1 - nKept)].args[8], 0);
    EXPECT_TRUE(pKept->IsCreated());
    EXPECT_TRUE(pFreed->IsCreated());
}

TEST_F(CMesaDriver, BackBufferBitmapIsRecreatedInTheDefaultFormat) {
    ASSERT_TRUE(CreateWindowed(64, 32));
    m_pDriver->gClear(1);
    m_pDriver->gSetTexture(0, static_cast<CHardwareTexture*>(nullptr));
    m_pDriver->SetOrtho2D(64, 32, -1.0f, 1.0f);
    DrawQuad(Quad(0, 0, 32, 32, kGreen));
    // A bitmap of the right size in another format would be overrun: it is made anew.
    CRefPtr<CBitmap> pBitmap(new CBitmap);
    pBitmap->m_Format = CPixelFormat::A8;
    pBitmap->Create(64, 32);
    // An A8 bitmap of 64 by 32 holds 2048 bytes, but the back buffer needs 4 bytes a pixel, 8192
    // in all. Comparing the sizes alone would let the read run past the end. The caller's bitmap
    // object stays the same; its format and pixels change.
    m_pDriver->GetBackBufferBitmap(pBitmap.Get());
    ASSERT_EQ(pBitmap->m_Format, CPixelFormat::R8G8B8A8);
    uint32_t left, right;
    // Both samples are in the middle row, 16: column 8 lies in the green left half and column 56
    // in the cleared right half.
    std::memcpy(&left, pBitmap->m_pPixels + (16 * 64 + 8) * 4, 4);
    std::memcpy(&right, pBitmap->m_pPixels + (16 * 64 + 56) * 4, 4);
    EXPECT_EQ(left, kGreen);
    EXPECT_EQ(right, kBlack);
}

namespace {

// The system's strings, with the renderer's name replaced by the one a test gives.
std::string g_renderer;
// The pointer handed out is into a global string, so it stays valid after the return, until the
// next test case assigns a new name.
const GLubyte* RendererNamed(GLenum name) {
    if (name == GL_RENDERER)
        return reinterpret_cast<const GLubyte*>(g_renderer.c_str());
    return glGetString(name);
}

}  // namespace

TEST_F(CMesaDriver, OnlyTheExactSoftwareRendererNameIsRejected) {
    struct {
        const char* renderer;
        bool bHardwareOnly;
        bool bCreated;
    } cases[] = {{"GDI Generic", true, false}, {"GDI Generic Plus", true, true}, {"GDI Generic", false, true}};
    auto rejections = [this] {
        int n = 0;
        for (const std::string& line : m_log.Lines())
            n += line.find("Hardware Acceleration Not Found") != std::string::npos;
        return n;
    };
    for (const auto& c : cases) {
        const int nBefore = rejections();
        g_renderer = c.renderer;
        // The entry is replaced before Create because the renderer is checked during creation.
        // Every case needs this again, since the loop ends with a new driver and a new table.
        m_pDriver->GL().GetString = &RendererNamed;
        CVideoMode mode = GLTest::WindowedMode(320, 240);
        mode.m_flags[VIDEO_FLAG_HARDWARE_ONLY] = c.bHardwareOnly;
        EXPECT_EQ(m_pDriver->Create("QV OpenGL Test", mode), c.bCreated) << c.renderer;
        // The log keeps the lines of earlier cases, so only the increase counts.
        EXPECT_EQ(rejections() - nBefore, c.bCreated ? 0 : 1) << c.renderer;
        EXPECT_EQ(m_pDriver->GetWindow().HasGLContext(), c.bCreated);
        m_pDriver->Destroy();
        m_pDriver = std::make_unique<CGraphics_OGL>(m_app.GetInput());
    }
}

TEST_F(CMesaDriver, Ortho2DMapsTheLogicalScreenOntoTheViewport) {
    ASSERT_TRUE(CreateWindowed(320, 240));
    m_pDriver->SetOrtho2D(320, 240, -1.0f, 1.0f);
    const Geometry::CMatrix44 p = m_pDriver->GetProjectionMatrix();
    // The top-left corner of the logical screen is the top-left corner of the device, y growing downwards.
    EXPECT_NEAR(p.m[0][3], -1.0f, 1e-5f);
    EXPECT_NEAR(p.m[1][3], 1.0f, 1e-5f);
    // A point x maps to 2x/320 - 1, which takes 0 to -1 and 320 to 1. In the same way y maps to 1
    // - 2y/240, and the negative factor turns the axis downwards. The matrix is indexed by row and
    // then column, with the offsets in the last column.
    EXPECT_NEAR(p.m[0][0], 2.0f / 320.0f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], -2.0f / 240.0f, 1e-6f);
    // And back: what is set is what is read.
    m_pDriver->SetProjectionMatrix(p);
    const Geometry::CMatrix44 q = m_pDriver->GetProjectionMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(q.m[r][c], p.m[r][c]);
}

TEST_F(CMesaDriver, EndFrameDrawsTheLetterboxBarsThroughTheQuadBatch) {
    CVideoMode mode = GLTest::WindowedMode(320, 240);
    mode.m_nWidth = 240;
    mode.m_nViewportLeft = 40;
    mode.m_nViewportRight = 280;
    mode.m_bScaled = true;
    ASSERT_TRUE(Create(mode));
    // The bars are drawn with the quad batch, so it has to exist before EndFrame. It is released
    // again at the end, while the driver still has its context.
    ASSERT_TRUE(m_pDriver->CreateQuadBatch());
    m_pDriver->SetOrtho2D(240, 240, -1.0f, 1.0f);
    m_pDriver->gSetTexture(0, static_cast<CHardwareTexture*>(nullptr));
    // Green over the whole window, bars included: logical x -40 is the window's left edge.
    DrawQuad(Quad(-40, 0, 280, 240, kGreen));
    // This shows the bar really was green before EndFrame. Without it, the black read afterwards
    // could come from a bar that was never drawn over.
    EXPECT_EQ(PixelAt(20, 120), kGreen);
    m_pDriver->EndFrame();
    EXPECT_EQ(PixelAt(20, 120), kBlack);
    EXPECT_EQ(PixelAt(300, 120), kBlack);
    EXPECT_EQ(PixelAt(160, 120), kGreen);
    m_pDriver->ReleaseBatches();
}
