/*
 * Checks the textures, render targets, buffers and video textures of the driver against the
 * resources of the software device beneath them. Objects come from the driver's factory methods,
 * except for one DXT texture made directly on the device, and are cast to their Direct3D 9 types
 * to inspect sizes, usages, lock flags and pixels. Failures are provoked by queueing results in
 * Controls() or by changing its capabilities, and the exception text is then compared. A queued
 * result is used up by the next matching device call, so it is set just before the call under
 * test.
 */
#include "D3D9TestSupport.h"

#include "engine/core/Exception.h"

#include <cstring>

namespace D3D9Test {
namespace {

class CObjectsTest : public CDriverTest {
protected:
    // An R8G8B8A8 bitmap whose every pixel is the colour (red in the low byte).
    static CRefPtr<CBitmap> Bitmap(int32_t w, int32_t h, uint32_t rgba = 0xFF336699u) {
        CRefPtr<CBitmap> pBitmap(new CBitmap());
        pBitmap->Create(w, h);
        // The pixels lie packed at 4 bytes each, with no padding between rows, so one index runs
        // over the whole bitmap.
        for (int32_t i = 0; i < w * h; ++i)
            std::memcpy(pBitmap->m_pPixels + i * 4, &rgba, 4);
        return pBitmap;
    }
    // With bFreePixels the driver gives up the bitmap's pixels once they are uploaded, and the
    // texture can then not be rebuilt from it.
    CRefPtr<CHardwareTexture> Texture(CRefPtr<CBitmap> pBitmap, bool bFreePixels = false) {
        CHardwareTextureDesc desc;
        desc.m_pSource = pBitmap;
        desc.m_bFreePixels = bFreePixels;
        return Driver().CreateHardwareTexture(desc);
    }
    // The cast is unchecked, so the pointer must be non-null and come from this driver.
    static CHardwareTexture_D3D9& D3D9(CRefPtr<CHardwareTexture>& p) { return *static_cast<CHardwareTexture_D3D9*>(p.Get()); }
    // Gives back a fixed text when nothing is thrown, so a missing exception shows up as a plain
    // mismatch in the comparison. Exceptions of other types pass through and fail the test.
    static std::string MessageOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const Engine::CException& e) {
            return e.GetMessage().CStr();
        }
        return "(no exception)";
    }
};

TEST_F(CObjectsTest, TexturesAreSquarePowersOfTwoResampledWhenNeeded) {
    // The limit of 2048 is what the 4096 case runs into.
    Controls().caps.MaxTextureWidth = 2048;
    Controls().caps.MaxTextureHeight = 2048;
    ASSERT_TRUE(Create());
    // The side is the smallest power of two that holds the longer side, cut to the device's limit:
    // 300 x 200 gives 512, 256 x 64 gives 256 because the height grows to the width, and 4096
    // comes down to 2048. Only 256 x 256 already fits and is not resampled.
    const struct {
        int32_t w, h, side;
        bool resized;
    } cases[] = {{300, 200, 512, true}, {256, 64, 256, true}, {256, 256, 256, false}, {4096, 4096, 2048, true}};
    for (const auto& c : cases) {
        const std::string line = "Resizing bitmap from (" + std::to_string(c.w) + ", " + std::to_string(c.h) + ") to (" +
                                 std::to_string(c.side) + ", " + std::to_string(c.side) + ")";
        // The log runs on through the loop, so only lines added by this case are counted.
        const int before = CountLine(line);
        CRefPtr<CHardwareTexture> pTexture = Texture(Bitmap(c.w, c.h));
        ASSERT_TRUE(pTexture) << c.w;
        D3DSURFACE_DESC desc;
        D3D9(pTexture).GetTexture()->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, static_cast<uint32_t>(c.side)) << c.w << "x" << c.h;
        EXPECT_EQ(desc.Height, static_cast<uint32_t>(c.side)) << c.w << "x" << c.h;
        EXPECT_EQ(CountLine(line) - before, c.resized ? 1 : 0) << line;
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        // Four bytes per texel: a side of 512 is accounted as 512 * 512 * 4 = 1048576 bytes.
        EXPECT_EQ(pTexture->m_nVideoMemory, static_cast<uint32_t>(c.side * c.side * 4));
    }
    // Uploaded through the chosen format: the pixel reads back as it was.
    CRefPtr<CHardwareTexture> pTexture = Texture(Bitmap(4, 4, 0xFF336699u));
    // In 0xFF336699 red is 0x99, green 0x66 and blue 0x33. ReadPixel() puts red above green and
    // blue, hence 0xFF996633; a copy without conversion would leave red and blue exchanged.
    EXPECT_EQ(D3D9(pTexture).GetTexture()->GetLevel()->ReadPixel(1, 1), 0xFF996633u) << "red in the low byte";
    const std::string conversion = std::string("CHardwareTexture_D3D9::Restore() : WARNING : Texture conversion ") +
                                   CPixelFormat::GetName(CPixelFormat::R8G8B8A8) + " -> " +
                                   CPixelFormat::GetName(CPixelFormat::B8G8R8A8);
    EXPECT_TRUE(HasLine(conversion)) << conversion;
}

// Restoring rebuilds the device texture from the bitmap, so once the pixels are gone Restore() can
// only throw. The size kept in the bitmap still appears in the message.
TEST_F(CObjectsTest, ATextureWhosePixelsWereFreedCannotComeBack) {
    ASSERT_TRUE(Create());
    CRefPtr<CBitmap> pBitmap = Bitmap(300, 200);
    CRefPtr<CHardwareTexture> pTexture = Texture(pBitmap, true);
    ASSERT_TRUE(pTexture);
    EXPECT_EQ(pBitmap->m_pPixels, nullptr);
    EXPECT_EQ(pBitmap->m_Width, 300) << "the size stays";
    // Invalidating drops the device texture and its memory accounting but keeps the object, which
    // is the state Restore() starts from.
    pTexture->Invalidate(false);
    EXPECT_FALSE(pTexture->IsCreated());
    EXPECT_EQ(pTexture->m_nVideoMemory, 0u);
    EXPECT_EQ(MessageOf([&] { pTexture->Restore(); }),
              "Graphics::CHardwareTexture_D3D9::CreateInternal(...) : Bitmap is not loaded (300, 200)");
}

TEST_F(CObjectsTest, AFailedCreationThrowsAndLeavesNoObject) {
    ASSERT_TRUE(Create());
    const int32_t nObjects = Driver().GetDeviceObjectCount();
    // Queued after Create(), because the self test within creation makes a texture too and would
    // take the failure itself.
    Controls().createTexture = {E_OUTOFMEMORY};
    EXPECT_EQ(MessageOf([&] { Texture(Bitmap(8, 8)); }),
              "CHardwareTexture_D3D9::CreateFromBitmap()::CreateTexture() : D3DPOOL_MANAGED : E_OUTOFMEMORY");
    // An object whose creation throws must not stay registered with the driver, or later
    // invalidate and restore passes would reach an object that no longer exists.
    EXPECT_EQ(Driver().GetDeviceObjectCount(), nObjects);
    EXPECT_EQ(MessageOf([&] { Driver().CreatePixelShader(); }),
              "Engine::Graphics::CPixelShader_D3D9 : FAILED : NOT IMPLEMENTED");
    EXPECT_EQ(MessageOf([&] { Driver().CreateVertexShader(); }),
              "Engine::Graphics::CVertexShader_D3D9 : FAILED : NOT IMPLEMENTED");
    EXPECT_EQ(Driver().GetDeviceObjectCount(), nObjects);
}

TEST_F(CObjectsTest, UpdateFromBitmapKeepsInsideBothAndSkipsEmptyRectangles) {
    ASSERT_TRUE(Create());
    CRefPtr<CBitmap> pBitmap = Bitmap(64, 64, 0xFF000000u);
    CRefPtr<CHardwareTexture> pTexture = Texture(pBitmap);
    IDirect3DTexture9* pDevice = D3D9(pTexture).GetTexture();
    // Taken as a base because creating the texture uploads the bitmap and may have locked already.
    const size_t locks = pDevice->GetLockHistory().size();
    // The rectangles are left, top, right, bottom: the first has no width, the second no height,
    // and the third lies outside the 64 x 64 texture, so nothing is left of it after clipping.
    pTexture->UpdateFromBitmap({5, 0, 5, 10}, false);
    pTexture->UpdateFromBitmap({0, 7, 10, 7}, false);
    pTexture->UpdateFromBitmap({70, 70, 90, 90}, false);
    EXPECT_EQ(pDevice->GetLockHistory().size(), locks) << "empty rectangles do not lock";

    const uint32_t white = 0xFFFFFFFFu;
    // Changes the last pixel only: (63 * 64 + 63) * 4 = 16380 is the offset of its first byte in a
    // bitmap of 16384 bytes.
    std::memcpy(pBitmap->m_pPixels + (63 * 64 + 63) * 4, &white, 4);
    // The rectangle is cut to {60, 60, 64, 64}, which still holds the changed pixel. Without the
    // cut the copy would read and write past both images. The last argument asks for a discarding
    // lock.
    pTexture->UpdateFromBitmap({60, 60, 200, 200}, true);
    EXPECT_EQ(pDevice->GetLockHistory().size(), locks + 1);
    EXPECT_EQ(pDevice->GetLastLockFlags(), D3DLOCK_DISCARD);
    EXPECT_EQ(pDevice->GetLevel()->ReadPixel(63, 63), 0xFFFFFFFFu);
    EXPECT_EQ(pDevice->GetLevel()->ReadPixel(62, 62), 0xFF000000u);

    int32_t nPitch = 0;
    // A null rectangle locks the whole level; the pitch of 256 bytes shows rows without padding.
    void* p = pTexture->Lock(nPitch, nullptr, false);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(nPitch, 64 * 4);
    pTexture->Unlock();
    Controls().lock = {D3DERR_INVALIDCALL};
    EXPECT_EQ(MessageOf([&] { pTexture->Lock(nPitch, nullptr, false); }),
              "CHardwareTexture_D3D9::Lock() : LockRect(...) : D3DERR_INVALIDCALL");
}

TEST_F(CObjectsTest, RenderTargetsKeepASavedPictureThroughAReset) {
    ASSERT_TRUE(Create(Mode(640, 480)));
    // The texture is larger than the target: 640 x 480 lies in a square of 1024, the next power of
    // two above the longer side. Format 6 is A8R8G8B8 in the driver's list under the default
    // controls.
    CRefPtr<CRenderTarget> pTarget = Driver().CreateRenderTargetIn(640, 480, Driver().GetFormatD3D9(6));
    CRenderTarget_D3D9& target = *static_cast<CRenderTarget_D3D9*>(pTarget.Get());
    EXPECT_EQ(target.m_nTextureWidth, 1024);
    EXPECT_EQ(target.m_nTextureHeight, 1024);
    D3DSURFACE_DESC desc;
    target.GetTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 1024u);
    EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);

    // The viewport must follow the target's own 640 x 480 and not the 1024 x 1024 texture, or
    // drawing would be scaled to the wrong area.
    Driver().SetRenderTarget(pTarget);
    D3DVIEWPORT9 viewport;
    Device().GetViewport(&viewport);
    EXPECT_EQ(viewport.X, 0u);
    EXPECT_EQ(viewport.Y, 0u);
    EXPECT_EQ(viewport.Width, 640u);
    EXPECT_EQ(viewport.Height, 480u);
    // Makes the picture pure red and keeps a copy, since a render target's contents do not survive
    // a device reset.
    Device().Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    target.SaveImage();
    Driver().SetRenderTarget(Driver().GetDefaultRenderTarget());
    Device().GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 640u) << "the back buffer's whole viewport";

    // The next BeginFrame() finds a device that can be reset, resets it and restores the device
    // objects, among them this target with its saved picture.
    Controls().testCooperativeLevel = {D3DERR_DEVICENOTRESET};
    ASSERT_TRUE(Driver().BeginFrame());
    EXPECT_EQ(Device().GetResetCount(), 1);
    // The surface is fetched again after the reset, because the earlier one was given up for it.
    ASSERT_NE(target.GetSurface(), nullptr);
    // The mask leaves alpha out of the comparison.
    EXPECT_EQ(target.GetSurface()->ReadPixel(100, 100) & 0xFFFFFF, 0xFF0000u) << "the saved picture came back";
    Driver().EndFrame();

    try {
        // Written out instead of using MessageOf() because only part of the message is checked.
        Driver().SetRenderTarget(nullptr);
        ADD_FAILURE() << "a render target must be given";
    } catch (const Engine::CException& e) {
        EXPECT_NE(std::string(e.GetMessage().CStr()).find("SetRenderTarget"), std::string::npos);
    }
}

// An index buffer passes the discard request on only when it is dynamic and otherwise locks with
// 0. A vertex buffer uses discard or no-overwrite, here even though it was created without the
// dynamic usage.
TEST_F(CObjectsTest, BufferLocksUseTheFlagsOfTheirKind) {
    ASSERT_TRUE(Create());
    CRefPtr<CIndexBuffer> pDynamic = Driver().CreateIndexBuffer(CIndexBuffer::kIndex16, 12, true);
    CRefPtr<CIndexBuffer> pStatic = Driver().CreateIndexBuffer(CIndexBuffer::kIndex32, 12, false);
    CRefPtr<CVertexBuffer> pVertices = Driver().CreateVertexBuffer(16, 24, 0x29, false);
    auto* pDynamicD3D9 = static_cast<CIndexBuffer_D3D9*>(pDynamic.Get());
    auto* pStaticD3D9 = static_cast<CIndexBuffer_D3D9*>(pStatic.Get());
    auto* pVerticesD3D9 = static_cast<CVertexBuffer_D3D9*>(pVertices.Get());
    // 12 indices of 32 bits take 48 bytes.
    EXPECT_EQ(pStaticD3D9->GetBuffer()->GetLength(), 48u);
    EXPECT_EQ(pStaticD3D9->GetBuffer()->GetFormat(), D3DFMT_INDEX32);
    EXPECT_EQ(pDynamicD3D9->GetBuffer()->GetUsage(), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
    EXPECT_EQ(pVerticesD3D9->GetBuffer()->GetUsage(), D3DUSAGE_WRITEONLY);
    const struct {
        const char* name;
        std::function<void()> lock;
        const CD3D9Resource* buffer;
        uint32_t flags;
    } cases[] = {
        {"dynamic index buffer with discard", [&] { pDynamic->Lock(0, 0, true); }, pDynamicD3D9->GetBuffer(),
         D3DLOCK_DISCARD},
        {"dynamic index buffer without", [&] { pDynamic->Lock(0, 0, false); }, pDynamicD3D9->GetBuffer(), 0},
        {"static index buffer with discard", [&] { pStatic->Lock(0, 0, true); }, pStaticD3D9->GetBuffer(), 0},
        {"vertex buffer with discard", [&] { pVertices->Lock(0, 0, true); }, pVerticesD3D9->GetBuffer(),
         D3DLOCK_DISCARD},
        {"vertex buffer without", [&] { pVertices->Lock(0, 0, false); }, pVerticesD3D9->GetBuffer(),
         D3DLOCK_NOOVERWRITE},
    };
    // One lock is taken per case and its flags are read from the device buffer. Unlocking all
    // three afterwards leaves no buffer locked for the next case, without the table having to name
    // the one in use.
    for (const auto& c : cases) {
        c.lock();
        EXPECT_EQ(c.buffer->GetLastLockFlags(), c.flags) << c.name;
        pDynamic->Unlock();
        pStatic->Unlock();
        pVertices->Unlock();
    }
    // The data pointer is valid only between Lock() and Unlock(), and is null again here.
    EXPECT_EQ(pVertices->GetData(), nullptr);
    Controls().createVertexBuffer = {E_OUTOFMEMORY};
    EXPECT_EQ(MessageOf([&] { Driver().CreateVertexBuffer(10, 24, 0x29, true); }),
              "CVertexBuffer_D3D9::CreateVertexBuffer() : FAILED : E_OUTOFMEMORY, nVertices = 10, VertexSize = 24");
    Controls().createIndexBuffer = {E_OUTOFMEMORY};
    EXPECT_EQ(MessageOf([&] { Driver().CreateIndexBuffer(CIndexBuffer::kIndex32, 10, true); }),
              "CIndexBuffer_D3D9::CreateIndexBuffer() : FAILED : E_OUTOFMEMORY, Indices = 10, IndexSize = 4");
    // The buffer holds 16 vertices of 24 bytes, 384 bytes in all, so a range of 1000 runs past its
    // end and the device itself refuses it; nothing is queued for this failure.
    EXPECT_EQ(MessageOf([&] { pVertices->Lock(0, 1000, false); }), "CVertexBuffer_D3D9::Lock() : D3DERR_INVALIDCALL");
}

TEST_F(CObjectsTest, DxtTexturesSampleThroughTheEnginesDecoder) {
    ASSERT_TRUE(Create());
    // A plain device pointer without a CRefPtr, so the test has to release it itself at the end. A
    // reference left over would keep the device from reaching a count of 0 in TearDown().
    IDirect3DTexture9* pTexture = nullptr;
    ASSERT_EQ(Device().CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &pTexture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(pTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // One block: colour 0 pure red (5:6:5), colour 1 black, every texel colour 0.
    const uint8_t block[8] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    std::memcpy(locked.pBits, block, sizeof(block));
    pTexture->UnlockRect(0);
    const uint32_t texel = pTexture->GetLevel()->ReadPixel(2, 3);
    EXPECT_EQ(texel & 0xFF00FFFFu, 0xFF000000u) << "opaque, no green or blue";
    // Five bits of red at their maximum may widen to 0xF8 or 0xFF depending on how the decoder
    // fills the low bits, so both are accepted.
    EXPECT_GE((texel >> 16) & 255, 0xF8u) << "red";
    pTexture->Release();
}

TEST_F(CObjectsTest, VideoTexturesNeedStretchRectAndPadTheirSurface) {
    // The default controls refuse the YUV formats. They must be offered before Create(), which
    // builds the driver's video format list.
    Controls().refusedFormats.clear();
    ASSERT_TRUE(Create());
    ASSERT_EQ(Driver().GetVideoFormatsD3D9().size(), 2u);
    CRefPtr<CTextureFormat_D3D9> pYV12 = Driver().GetVideoFormatsD3D9()[0];
    CRefPtr<CHardwareVideoTexture> pVideo = Driver().CreateHardwareVideoTexture(pYV12, 720, 576);
    auto& video = *static_cast<CHardwareVideoTexture_D3D9*>(pVideo.Get());
    // The width of 720 is padded to 1024, but the surface keeps the height of 576.
    EXPECT_EQ(video.m_nWidth, 1024);
    EXPECT_EQ(video.GetSurface()->GetWidth(), 1024u);
    EXPECT_EQ(video.GetSurface()->GetHeight(), 576u);
    EXPECT_EQ(video.GetSurface()->GetFormat(), D3DFMT_YV12);
    D3DSURFACE_DESC desc;
    video.GetTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 1024u);
    EXPECT_TRUE(HasLine("[Testing video surface begin]"));

    // A grey frame written into the planes reaches the texture through Update.
    int32_t nPitch = 0;
    uint8_t* p = static_cast<uint8_t*>(pVideo->Lock({0, 0, 720, 576}, nPitch));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(nPitch, 1024);
    // YV12 has a full luma plane and two chroma planes of a quarter each, so the frame takes 1024
    // * 576 * 3 / 2 = 884736 bytes. Filling them all with 128 gives a medium luma and neutral
    // chroma.
    std::memset(p, 128, static_cast<size_t>(nPitch) * 576 * 3 / 2);
    pVideo->Unlock();
    pVideo->Update({0, 0, 720, 576});
    const uint32_t grey = video.GetTexture()->GetLevel()->ReadPixel(10, 10);
    // Video luma starts at 16, so 128 becomes about 1.164 * (128 - 16) = 130; the tolerance of 2
    // allows for rounding.
    EXPECT_NEAR(static_cast<int>(grey & 255), 130, 2);
    // Binding a video texture has to bind its RGB texture, the one Update() fills, and not the YUV
    // surface.
    Driver().gSetTexture(0, pVideo.Get());
    EXPECT_EQ(Device().GetTexture(0), video.GetTexture());

    // Changed after the driver was created, and still noticed: the capability is asked for again
    // whenever a video texture is made.
    Controls().caps.DevCaps2 = 0;
    EXPECT_EQ(MessageOf([&] { Driver().CreateHardwareVideoTexture(pYV12, 720, 576); }),
              "CHardwareVideoTexture_D3D9::Create() : GetDeviceCaps(...) : FAILED : "
              "D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES isn't supported");
}

}  // namespace
}  // namespace D3D9Test
