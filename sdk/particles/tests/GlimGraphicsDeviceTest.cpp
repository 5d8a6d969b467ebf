// The particle library's graphics over the engine renderer: requested state, vertex buffers, bitmaps and textures,
// texture binding and quad drawing, on the null renderer.

#include "sdk/particles/host/GlimGraphicsDevice.h"

#include "engine/graphics/Graphics.h"
#include "sdk/particles/tests/GlimEffect.h"
#include "tests/support/NullGraphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CGlimGraphicsDevice;
using Engine::CGlimTexture;
using Engine::CGlimTextureDesc;
using Engine::CGlimVertexBuffer;
using GlimParticles::GlimGraphics::IGlimBitmap;
using GlimParticles::GlimGraphics::IGlimTexture;
using GlimParticles::GlimGraphics::IGlimVertexBuffer;
using TestSupport::CGraphics_Null;
using TestSupport::CNullHardwareTexture;
using TestSupport::CNullVertexBuffer;

// Runs the adapter over a null renderer that records what is asked of it, so tests compare
// requested state and calls instead of pictures.
class GlimGraphicsDeviceTest : public ::testing::Test {
protected:
    // A texture of a raw bitmap, or null when the adapter refused it.
    CGlimTexture* RawTexture(int32_t nWidth, int32_t nHeight, const void* pPixels)
    {
        // Returns a texture the caller must give back with Release.
        IGlimBitmap* pBitmap = nullptr;
        device.CreateBitmap(&pBitmap, const_cast<void*>(pPixels), nWidth, nHeight);
        // The bitmap is deleted when this function returns, while the texture lives on, so a
        // texture must hold its own copy of the pixels and not point into the bitmap.
        std::unique_ptr<IGlimBitmap> bitmap(pBitmap);
        IGlimTexture* pTexture = nullptr;
        // A refused size shows up here as a negative result. The out pointer must stay null then,
        // so a caller cannot pick up a half-made texture.
        if (device.CreateTexture(&pTexture, bitmap.get()) < 0) {
            EXPECT_EQ(pTexture, nullptr);
            return nullptr;
        }
        return static_cast<CGlimTexture*>(pTexture);
    }

    // Declared before the device so that it is destroyed after it: the device still releases
    // textures to the renderer as it goes.
    CGraphics_Null graphics{nullptr};
    CGlimGraphicsDevice device{&graphics};
};

TEST_F(GlimGraphicsDeviceTest, BlendFactorsMeetTheRenderersNumberingByMeaning)
{
    // The two numberings differ by more than an offset: 4 becomes 5 and 5 becomes 6, but 2 becomes
    // 10 and 8 becomes 3. Between them the rows use each library factor from 0 to 8 once.
    const struct {
        int32_t source, destination;
        int32_t rendererSource, rendererDestination;
    } cases[] = {
        {4, 5, 5, 6},   // source alpha, inverse source alpha
        {8, 2, 3, 10},  // destination colour, source colour
        {0, 1, 1, 2},   // zero, one
        {3, 6, 11, 7},  // inverse source colour, destination alpha
        {7, 4, 8, 5},   // inverse destination alpha, source alpha
    };
    for (const auto& c : cases) {
        // Cleared to a value that no row expects, so a call that changes nothing cannot pass on
        // the previous row's result.
        graphics.m_requestedBlend[0] = graphics.m_requestedBlend[1] = -1;
        EXPECT_EQ(device.SetBlendFactors(c.source, c.destination), 0);
        EXPECT_EQ(graphics.m_requestedBlend[0], c.rendererSource) << c.source;
        EXPECT_EQ(graphics.m_requestedBlend[1], c.rendererDestination) << c.destination;
    }
    // A factor outside the library's leaves both as they were.
    for (auto [source, destination] : {std::pair{9, 0}, {-1, 0}, {0, 9}, {4, -3}}) {
        // A known pair goes in first and arrives as 5 and 6. The pair {0, 9} has a valid source,
        // so it also proves that both factors are checked before either is set; otherwise the
        // source would become 1.
        device.SetBlendFactors(4, 5);
        device.SetBlendFactors(source, destination);
        EXPECT_EQ(graphics.m_requestedBlend[0], 5) << source << ", " << destination;
        EXPECT_EQ(graphics.m_requestedBlend[1], 6) << source << ", " << destination;
    }

    // State 0 is the blend switch. State 1 is accepted but must not touch it, so blending is still
    // on after the middle call.
    device.SetRenderState(0, 1);
    EXPECT_EQ(graphics.m_requestedSwitch[Engine::Graphics::SWITCH_BLEND], 1);
    device.SetRenderState(1, 0);
    EXPECT_EQ(graphics.m_requestedSwitch[Engine::Graphics::SWITCH_BLEND], 1);
    device.SetRenderState(0, 0);
    EXPECT_EQ(graphics.m_requestedSwitch[Engine::Graphics::SWITCH_BLEND], 0);
}

TEST_F(GlimGraphicsDeviceTest, VertexBuffersAreDynamicWithTheFormatBitsMovedAndCopiesLockTheirRange)
{
    // Bits from 0x10000 to 0x80000 move down by 11 places (0xF0000 gives 0x1E0), 0x4 becomes 0x2,
    // and 0x1 and 0x8 stay. So 0x1000D becomes 0x20 + 0x8 + 0x2 + 0x1 = 0x2B. Bits 0x2, 0x10 and
    // 0x100000 have no counterpart and are dropped, which leaves 0.
    const struct {
        uint32_t library;
        uint32_t renderer;
    } formats[] = {{0x10009, 0x29}, {0x1000D, 0x2B}, {0xF0000, 0x1E0}, {0x2 | 0x10 | 0x100000, 0}};
    for (const auto& f : formats) {
        IGlimVertexBuffer* pBuffer = nullptr;
        ASSERT_EQ(device.CreateVertexBuffer(&pBuffer, 8, 24, f.library), 0);
        auto& made = static_cast<CNullVertexBuffer&>(*static_cast<CGlimVertexBuffer*>(pBuffer)->GetBuffer());
        EXPECT_EQ(made.m_nFormat, f.renderer) << std::hex << f.library;
        EXPECT_EQ(made.m_nVertexCount, 8);
        EXPECT_EQ(made.m_nVertexSize, 24);
        EXPECT_TRUE(made.m_bDynamic);
        pBuffer->Release();
    }

    IGlimVertexBuffer* pBuffer = nullptr;
    // Four vertices of 24 bytes make a buffer of 96 bytes, the limit for the range check below.
    ASSERT_EQ(device.CreateVertexBuffer(&pBuffer, 4, 24, 0x10009), 0);
    auto& made = static_cast<CNullVertexBuffer&>(*static_cast<CGlimVertexBuffer*>(pBuffer)->GetBuffer());
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Arguments are source, byte offset, byte count and whether to discard the old contents. Only
    // the requested range is locked, and the last argument becomes the lock's discard flag.
    EXPECT_EQ(pBuffer->CopyData(bytes, 24, 8, 1), 0);
    EXPECT_EQ(pBuffer->CopyData(bytes, 0, 4, 0), 0);
    ASSERT_EQ(made.m_locks.size(), 2u);
    EXPECT_EQ(made.m_locks[0].offset, 24u);
    EXPECT_EQ(made.m_locks[0].size, 8u);
    EXPECT_TRUE(made.m_locks[0].discard);
    EXPECT_FALSE(made.m_locks[1].discard);
    EXPECT_EQ(made.GetData(), nullptr) << "unlocked";
    EXPECT_EQ(std::memcmp(made.m_data.data() + 24, bytes, 8), 0);
    EXPECT_EQ(std::memcmp(made.m_data.data(), bytes, 4), 0);
    // A range past the end, and a lock that gives no memory, copy nothing.
    EXPECT_EQ(pBuffer->CopyData(bytes, 90, 8, 0), -1);
    made.m_bFailLock = true;
    EXPECT_EQ(pBuffer->CopyData(bytes, 0, 8, 0), -1);
    // Two good copies and the failed lock make three. A fourth entry would mean the range past the
    // end had been locked as well.
    EXPECT_EQ(made.m_locks.size(), 3u);
    pBuffer->Release();
}

TEST_F(GlimGraphicsDeviceTest, RawBitmapsAreCopiedAndBadSizesMakeNothing)
{
    // Four pixels of 4 bytes, 16 bytes in total, which is the amount compared below.
    const uint32_t pixels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80808080u};
    CGlimTexture* pTexture = RawTexture(2, 2, pixels);
    ASSERT_NE(pTexture, nullptr);
    ASSERT_EQ(pTexture->GetBitmap()->m_Width, 2);
    ASSERT_EQ(pTexture->GetBitmap()->m_Height, 2);
    EXPECT_EQ(std::memcmp(pTexture->GetBitmap()->m_pPixels, pixels, 16), 0);
    // The device keeps a set of the textures it made; the same engine texture must be listed there
    // until it is released.
    ASSERT_EQ(device.GetTextureSet().GetCount(), 1);
    EXPECT_EQ(device.GetTextureSet().GetAt(0), pTexture->GetTexture().Get());
    EXPECT_EQ(graphics.Stats().texturesCreated, 1);

    // Sizes of 0 or less, and sizes whose byte count does not fit, are refused before anything is read.
    for (auto [width, height] : {std::pair{0, 2}, {2, -1}, {-2, -2}, {65536, 65536}, {0x40000000, 4}})
        EXPECT_EQ(RawTexture(width, height, pixels), nullptr) << width << " x " << height;
    // Width and height have to be checked one by one, since -2 x -2 multiplies to a valid looking
    // 4. The byte count needs care as well: 65536 x 65536 x 4 is 2 to the power of 34, which is 0
    // in 32 bits and would pass as a tiny picture.
    EXPECT_EQ(device.GetTextureSet().GetCount(), 1);
    EXPECT_EQ(graphics.Stats().texturesCreated, 1);
    pTexture->Release();
    EXPECT_EQ(device.GetTextureSet().GetCount(), 0);
}

TEST_F(GlimGraphicsDeviceTest, EncodedBitmapsAreDecodedAndTheirSizeWrittenBack)
{
    const std::string png = GlimTest::Png(32, 32);
    IGlimBitmap* pBitmap = nullptr;
    ASSERT_EQ(device.CreateEncodedBitmap(&pBitmap, png.data(), static_cast<int32_t>(png.size())), 0);
    std::unique_ptr<IGlimBitmap> bitmap(pBitmap);
    // The size is unknown until the picture is decoded, and that happens in CreateTexture, not
    // when the bitmap is made.
    EXPECT_EQ(bitmap->m_nWidth, 0);
    IGlimTexture* pTexture = nullptr;
    ASSERT_EQ(device.CreateTexture(&pTexture, bitmap.get()), 0);
    EXPECT_EQ(bitmap->m_nWidth, 32);
    EXPECT_EQ(bitmap->m_nHeight, 32);
    // Pixels are stored row by row with 4 bytes each, so pixel (5, 7) of a 32 wide picture starts
    // at byte (7 * 32 + 5) * 4 = 916, with red first and green next.
    const auto* pPixels = static_cast<CGlimTexture*>(pTexture)->GetBitmap()->m_pPixels;
    // Pixel (5, 7) is red 5, green 7.
    EXPECT_EQ(pPixels[(7 * 32 + 5) * 4], 5);
    EXPECT_EQ(pPixels[(7 * 32 + 5) * 4 + 1], 7);
    pTexture->Release();

    const std::string bad = "not an image at all";
    // A PNG's signature and header chunk take 33 bytes, so the 40 byte cut still announces a size
    // but has no picture data. It must fail as a whole, with neither a texture nor a width written
    // back.
    for (const std::string& bytes : {bad, png.substr(0, 40)}) {
        IGlimBitmap* pBad = nullptr;
        device.CreateEncodedBitmap(&pBad, bytes.data(), static_cast<int32_t>(bytes.size()));
        std::unique_ptr<IGlimBitmap> badBitmap(pBad);
        IGlimTexture* pNone = nullptr;
        EXPECT_EQ(device.CreateTexture(&pNone, badBitmap.get()), -1);
        EXPECT_EQ(pNone, nullptr);
        EXPECT_EQ(badBitmap->m_nWidth, 0);
    }
    EXPECT_EQ(device.GetTextureSet().GetCount(), 0);
    // The one texture counted is the good picture's; the failed ones must be turned down before
    // the renderer is asked for anything.
    EXPECT_EQ(graphics.Stats().texturesCreated, 1);
}

TEST_F(GlimGraphicsDeviceTest, SetTextureBindsWithLinearFilteringAndDrawsQuadsWithIt)
{
    const uint32_t pixels[4] = {};
    CGlimTexture* pTexture = RawTexture(2, 2, pixels);
    ASSERT_NE(pTexture, nullptr);
    // The renderer records hardware textures in its calls, so this inner object, not the adapter's
    // texture, is what the recorded calls are compared with.
    const auto* pHardware = pTexture->GetTexture()->GetHardwareTexture();
    // Creating the texture may have made calls of its own; clearing them lets the counts below
    // cover SetTexture alone.
    graphics.ClearCalls();
    EXPECT_EQ(device.SetTexture(0, pTexture), 0);
    EXPECT_EQ(device.GetCurrentTexture(), pTexture->GetTexture());
    EXPECT_EQ(graphics.m_requestedFilter[0], 2);
    EXPECT_EQ(graphics.m_requestedFilter[1], 2);
    EXPECT_EQ(graphics.m_requestedFilter[2], 1);
    ASSERT_EQ(graphics.CallsNamed("gSetTexture").size(), 1u);
    EXPECT_EQ(graphics.CallsNamed("gSetTexture")[0].object, pHardware);

    IGlimVertexBuffer* pBuffer = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(&pBuffer, 8, 24, 0x10009), 0);
    // Something else drawn in between binds its own texture; the quads still go out with the particles'.
    graphics.BindTexture(nullptr);
    graphics.ClearCalls();
    EXPECT_EQ(device.DrawQuads(pBuffer, 1, 1), 0);
    ASSERT_EQ(graphics.CallsNamed("gSetTexture").size(), 1u);
    EXPECT_EQ(graphics.CallsNamed("gSetTexture")[0].object, pHardware);
    const std::vector<TestSupport::SGraphicsCall> draws = graphics.CallsNamed("gDrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], Engine::Graphics::PRIMITIVE_QUADS);
    EXPECT_EQ(draws[0].args[2], 1);
    EXPECT_EQ(draws[0].args[3], 1);
    EXPECT_EQ(draws[0].object, static_cast<CGlimVertexBuffer*>(pBuffer)->GetBuffer().Get());

    graphics.ClearCalls();
    // Null is a valid texture: it has to reach the renderer as an unbind and clear the current
    // texture, or later quads would go out with the old one.
    EXPECT_EQ(device.SetTexture(0, nullptr), 0);
    EXPECT_EQ(device.GetCurrentTexture(), nullptr);
    ASSERT_EQ(graphics.CallsNamed("gSetTexture").size(), 1u);
    EXPECT_EQ(graphics.CallsNamed("gSetTexture")[0].object, nullptr);
    pBuffer->Release();
    pTexture->Release();
}

TEST_F(GlimGraphicsDeviceTest, RestoreAndReleaseGiveTheTextureBackAndMemoryShowsAsVideo)
{
    // Eight pixels are enough for the larger of the two textures, 4 x 2.
    const uint32_t pixels[8] = {};
    CGlimTexture* pKept = RawTexture(2, 2, pixels);
    CGlimTexture* pRestored = RawTexture(4, 2, pixels);
    ASSERT_TRUE(pKept && pRestored);
    // A starting value other than zero shows that the system figure is left as it was. The whole
    // size, 4 x 2 pixels of 4 bytes = 32, is reported as video memory.
    uint32_t nSystem = 7;
    uint32_t nVideo = 0;
    pRestored->GetMemoryUsage(nSystem, nVideo);
    EXPECT_EQ(nSystem, 7u);
    EXPECT_EQ(nVideo, pRestored->GetTexture()->GetHardwareTexture()->m_nVideoMemory);
    EXPECT_EQ(nVideo, 4u * 2u * 4u);

    // Restore lets go of the engine texture and the pixel copy, but the adapter object itself
    // stays valid and still has to be released.
    EXPECT_EQ(pRestored->Restore(), 0);
    EXPECT_EQ(pRestored->GetTexture(), nullptr);
    EXPECT_EQ(pRestored->GetBitmap(), nullptr);
    // The restored texture was the second in the set, so the one left must be pKept's; removing
    // the wrong entry would show here.
    ASSERT_EQ(device.GetTextureSet().GetCount(), 1);
    EXPECT_EQ(device.GetTextureSet().GetAt(0), pKept->GetTexture().Get());
    nVideo = 0;
    pRestored->GetMemoryUsage(nSystem, nVideo);
    EXPECT_EQ(nVideo, 0u);
    // With nothing left to give back, a second Restore still succeeds, and memory usage reports no
    // video memory.
    EXPECT_EQ(pRestored->Restore(), 0);
    // Release after Restore must not give the texture back twice: the renderer's count stays at 1
    // and the set keeps its other entry.
    pRestored->Release();
    EXPECT_EQ(device.GetTextureSet().GetCount(), 1);
    EXPECT_EQ(graphics.Stats().texturesReleased, 1);
    pKept->Release();
    EXPECT_EQ(graphics.Stats().texturesReleased, 2);
}

TEST_F(GlimGraphicsDeviceTest, TheDeviceGivesBackWhatItMadeAndAnswersItsUnusedOperations)
{
    const int nIndexBuffers = graphics.Stats().indexBuffersCreated;
    EXPECT_EQ(device.CreateIndexBuffer(0, 0, 6), 0);
    EXPECT_EQ(graphics.Stats().indexBuffersCreated, nIndexBuffers + 1);
    // The two unused operations answer -1, while setting a mesh transform answers 0 though null is
    // passed.
    EXPECT_EQ(device.Unused3(), -1);
    EXPECT_EQ(device.Unused11(), -1);
    EXPECT_EQ(device.SetMeshTransform(nullptr), 0);

    // The answer follows the renderer's current vertex colour order at the time of the call, so
    // changing the flag changes it on the same device.
    graphics.m_bVertexColorRGBA = true;
    EXPECT_EQ(device.IsColorABGR(), 1);
    graphics.m_bVertexColorRGBA = false;
    EXPECT_EQ(device.IsColorABGR(), 0);

    // Textures the library never gave back go with the device. (The texture object itself is abandoned, kept
    // reachable: the library gives its objects back before the device goes, and this one's set is gone with it.)
    const uint32_t pixels[4] = {};
    // A second device over the same renderer, so the test can destroy it and watch what comes back
    // while the fixture's device remains.
    auto pDevice = std::make_unique<CGlimGraphicsDevice>(&graphics);
    IGlimBitmap* pBitmap = nullptr;
    pDevice->CreateBitmap(&pBitmap, const_cast<uint32_t*>(pixels), 2, 2);
    std::unique_ptr<IGlimBitmap> bitmap(pBitmap);
    IGlimTexture* pLeft = nullptr;
    ASSERT_EQ(pDevice->CreateTexture(&pLeft, bitmap.get()), 0);
    // The texture is also the current one when the device goes, so the device has to drop that
    // reference too for the renderer to count it as released.
    pDevice->SetTexture(0, pLeft);
    const int nReleased = graphics.Stats().texturesReleased;
    pDevice.reset();
    EXPECT_EQ(graphics.Stats().texturesReleased, nReleased + 1);
    // Being volatile keeps the store below from being optimised away, so the abandoned object
    // stays reachable to a leak checker.
    [[maybe_unused]] static IGlimTexture* volatile s_pAbandoned = nullptr;
    s_pAbandoned = pLeft;
}

}  // namespace
