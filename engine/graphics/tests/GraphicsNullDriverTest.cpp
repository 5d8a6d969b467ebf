// The renderer base as the null driver and the fake application run it: the message pump, the deferred render state
// reaching the device through gDrawPrimitive, device loss with the application's restore flags, the line batch and
// texture binding.

#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/NullGraphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;
using TestSupport::CFakeAppContext;
using TestSupport::CGraphics_Null;
using TestSupport::SGraphicsCall;

namespace {

// Flattens the call log into text so a test can compare names, arguments and order in one
// expectation. A recorded gSwitch with arguments 3 and 1 becomes "gSwitch 3 1". Draws are skipped
// because these checks concern only what is sent besides them.
std::vector<std::string> StateCalls(const CGraphics_Null& graphics) {
    std::vector<std::string> out;
    for (const SGraphicsCall& call : graphics.Calls()) {
        if (call.name == "gDrawPrimitive")
            continue;
        std::string text = call.name;
        // Arguments are recorded as doubles; the cast drops the fraction, so values that differ
        // only after the decimal point give the same text.
        for (double v : call.args)
            text += " " + std::to_string(static_cast<int>(v));
        out.push_back(text);
    }
    return out;
}

// First and count are in quads, not vertices: the 8-vertex buffers used with this helper hold quad
// 0 (vertices 0 to 3) and quad 1 (vertices 4 to 7).
CDrawPrimitive QuadsOf(const CRefPtr<CVertexBuffer>& buffer, int32_t first, int32_t count) {
    CDrawPrimitive draw;
    draw.m_nType = PRIMITIVE_QUADS;
    draw.m_pVertexBuffer = buffer;
    draw.m_nFirst = first;
    draw.m_nCount = count;
    return draw;
}

}  // namespace

// Each case fixes the return value, how the queue was read, what stays in it and whether the idle
// hook ran. A true result means the application should stop. The quit and close cases stop after
// one read, leaving the second message queued and skipping idle, whereas the close flag runs idle
// without reading at all.
TEST(GraphicsPump, ScriptedQueueCases) {
    struct SCase {
        const char* name;
        bool bActive;
        bool bQuitFlag;
        std::vector<uint32_t> queue;
        bool bExpected;
        // The wait argument of each queue read.
        std::vector<bool> takes;
        // Messages still queued after the call, which shows whether the pump stopped early or
        // drained the queue.
        size_t nLeft;
        int nIdle;
    };
    const SCase cases[] = {
        {"close flag: idle hook, quit, queue unread", true, true, {Platform::WM_NULL}, true, {}, 1, 1},
        {"inactive application waits", false, false, {}, false, {true}, 0, 1},
        {"active application polls", true, false, {}, false, {false}, 0, 1},
        {"messages then an empty queue", true, false, {Platform::WM_NULL, Platform::WM_NULL}, false,
         {false, false, false}, 0, 1},
        {"quit message", true, false, {Platform::WM_QUIT, Platform::WM_NULL}, true, {false}, 1, 0},
        {"closing the window", true, false, {Platform::WM_CLOSE, Platform::WM_NULL}, true, {false}, 1, 0},
    };
    // A new application per case keeps the hook log, the scripted queue and the quit flag from
    // carrying over.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeAppContext app;
        CGraphics_Null& graphics = app.Graphics();
        app.SetActive(c.bActive);
        graphics.m_bQuit = c.bQuitFlag;
        for (uint32_t msg : c.queue)
            graphics.Messages().Push(msg);
        // The qualified name runs the base class pump directly, without virtual dispatch. Its
        // arguments true and 7 come back in the hook text "Idle 1 7" counted below.
        EXPECT_EQ(graphics.CGraphics::ProcessMessages(true, 7), c.bExpected);
        // Two queued messages need three reads, because the pump learns that the queue is empty
        // only from a read that finds nothing.
        EXPECT_EQ(graphics.Messages().m_takes, c.takes);
        EXPECT_EQ(graphics.Messages().m_queue.size(), c.nLeft);
        EXPECT_EQ(app.Count("Idle 1 7"), c.nIdle);
    }
}

// An inactive application normally makes a waiting read. With the keep-running flag set the single
// read must carry false instead, so the pump does not block while in the background.
TEST(GraphicsPump, KeepRunningFlagPollsWhileInactive) {
    CFakeAppContext app;
    CGraphics_Null& graphics = app.Graphics();
    app.SetActive(false);
    app.SetKeepRunning(true);
    EXPECT_FALSE(graphics.CGraphics::ProcessMessages(true, 0));
    EXPECT_EQ(graphics.Messages().m_takes, std::vector<bool>{false});
}

TEST(GraphicsPump, PlatformQueueDeliversTheQuitMessage) {
    // Without a scripted source the pump reads the platform's queue (SDL_QUIT arrives there as WM_QUIT).
    CGraphics_Null graphics(nullptr);
    // The platform queue is shared by the whole process, so messages left by earlier tests are
    // dropped before the quit message is posted.
    Platform::FlushWindowMessages();
    Platform::PostWindowMessage({Platform::WM_QUIT, 0, 0});
    EXPECT_TRUE(graphics.ProcessMessages(false, 0));
    // The first call took the message out of the queue, and the quit result is not remembered for
    // the next call.
    EXPECT_FALSE(graphics.ProcessMessages(false, 0));
}

// Requested values are only stored when written; gDrawPrimitive compares them with what the device
// last got and sends the differences. Code that changes a request therefore sees no device call
// until the next draw.
TEST(NullDriverState, DeferredStateReachesTheDeviceOnlyWhenItChanges) {
    CGraphics_Null graphics(nullptr);
    CRefPtr<CVertexBuffer> buffer = graphics.CreateVertexBuffer(8, 24, VERTEX_QUAD, true);
    graphics.ClearCalls();

    graphics.gDrawPrimitive(QuadsOf(buffer, 0, 1));
    // The starting requests already match the assumed device state, so a first draw sends nothing.
    EXPECT_TRUE(StateCalls(graphics).empty());

    graphics.m_requestedSwitch[SWITCH_BLEND] = 1;
    graphics.gDrawPrimitive(QuadsOf(buffer, 0, 1));
    // The second draw has the same blend switch request, so only one gSwitch is expected for both
    // draws.
    graphics.gDrawPrimitive(QuadsOf(buffer, 1, 1));
    EXPECT_EQ(StateCalls(graphics), (std::vector<std::string>{"gSwitch 3 1"}));

    graphics.ClearCalls();
    graphics.m_requestedBlend[0] = BLEND_SRC_ALPHA;
    graphics.m_requestedBlend[1] = BLEND_INV_SRC_ALPHA;
    graphics.gDrawPrimitive(QuadsOf(buffer, 0, 1));
    // Changing one factor resends the pair: source 5 stays and the destination goes from 6 to 2.
    // The last argument is 0 on the first push and 1 on the later change, then 0 again after the
    // restore below.
    graphics.m_requestedBlend[1] = BLEND_ONE;
    graphics.gDrawPrimitive(QuadsOf(buffer, 0, 1));
    EXPECT_EQ(StateCalls(graphics), (std::vector<std::string>{"gSetBlendFunc 5 6 0", "gSetBlendFunc 5 2 1"}));

    // A restore forgets what the device got: every requested value is pushed once more.
    graphics.RestoreDeviceObjects();
    // Clearing after the restore leaves only what the next draw sends. The requests themselves
    // survive the restore, which is why blend 5 2 returns without being set again.
    graphics.ClearCalls();
    graphics.gDrawPrimitive(QuadsOf(buffer, 0, 1));
    EXPECT_EQ(StateCalls(graphics), (std::vector<std::string>{"gSwitch 3 1", "gSetBlendFunc 5 2 0"}));
}

// The recorded draw carries primitive type, buffer serial, first quad and quad count, plus a copy
// of just the vertex bytes it covers.
TEST(NullDriverState, DrawRecordsItsArgumentsAndTheVerticesDrawn) {
    CGraphics_Null graphics(nullptr);
    CRefPtr<CVertexBuffer> buffer = graphics.CreateVertexBuffer(8, 24, VERTEX_QUAD, true);
    ASSERT_GE(buffer->Lock(0, 0, true), 1);
    auto* pBytes = static_cast<uint8_t*>(buffer->GetData());
    // Each byte holds its own offset. The buffer has 8 * 24 = 192 bytes, so the values fit in a
    // byte without wrapping and identify their position.
    for (int i = 0; i < 8 * 24; ++i)
        pBytes[i] = static_cast<uint8_t>(i);
    buffer->Unlock();

    graphics.gDrawPrimitive(QuadsOf(buffer, 1, 1));
    const std::vector<SGraphicsCall> draws = graphics.CallsNamed("gDrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    const auto* pNull = dynamic_cast<TestSupport::CNullVertexBuffer*>(buffer.Get());
    ASSERT_NE(pNull, nullptr);
    EXPECT_EQ(draws[0].args, (std::vector<double>{7, double(pNull->m_nSerial), 1, 1}));
    ASSERT_EQ(draws[0].vertices.size(), 4u * 24u);
    // Quad 1 starts at vertex 4, so its bytes run from 4 * 24 = 96 to 96 + 96 - 1 = 191.
    EXPECT_EQ(draws[0].vertices.front(), 96);
    EXPECT_EQ(draws[0].vertices.back(), 191);
}

TEST(NullDriverDeviceObjects, LossAndRestoreReachEveryKindOfObject) {
    CGraphics_Null graphics(nullptr);
    auto stats = graphics.SharedStats();
    CRefPtr<CVertexBuffer> vertices = graphics.CreateVertexBuffer(4, 24, VERTEX_QUAD, true);
    CRefPtr<CIndexBuffer> indices = graphics.CreateIndexBuffer(CIndexBuffer::kIndex16, 6, false);
    CRefPtr<CBitmap> bitmap(new CBitmap());
    bitmap->Create(300, 200);
    CHardwareTextureDesc desc;
    desc.m_pSource = bitmap;
    CRefPtr<CHardwareTexture> texture = graphics.CreateHardwareTexture(desc);
    CRefPtr<CRenderTarget> target = graphics.CreateRenderTarget(256, 256, CPixelFormat::R8G8B8A8);
    // The four are the vertex buffer, index buffer, hardware texture and render target. The bitmap
    // is not a device object and does not count.
    EXPECT_EQ(graphics.GetDeviceObjectCount(), 4);
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(stats->texturesCreated, 1);

    graphics.InvalidateDeviceObjects(true);
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(vertices->Lock(0, 0, true), 0) << "a dynamic buffer has no memory until it is restored";
    EXPECT_EQ(vertices->GetData(), nullptr);
    graphics.RestoreDeviceObjects();
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(stats->texturesRestored, 2);
    EXPECT_EQ(stats->buffersRestored, 2);
    // A nonzero result means the lock was granted and has to be paired with Unlock; the failed
    // lock during the loss returned 0 and gets none.
    EXPECT_NE(vertices->Lock(0, 0, true), 0);
    vertices->Unlock();

    // Dropping the last reference releases the texture and also takes it off the device object
    // list, so the count falls from 4 to 3.
    texture = nullptr;
    EXPECT_EQ(stats->texturesReleased, 1);
    EXPECT_EQ(graphics.GetDeviceObjectCount(), 3);
}

// Restoring works in passes. Objects marked for the renderer pass come back in every case, while
// the others wait if the application asks to defer, which leaves the pending flag set. Otherwise
// the hooks run, particles before DeviceRestored.
TEST(NullDriverDeviceObjects, RestoreFollowsTheApplicationsFlags) {
    struct SCase {
        const char* name;
        bool bDefer;
        bool bParticles;
        std::vector<std::string> hooks;
        bool bPending;
        bool bContentRestored;
    };
    const SCase cases[] = {
        {"loading: only the renderer's objects", true, false, {}, true, false},
        {"running: the hook, then the content", false, false, {"DeviceRestored"}, false, true},
        {"particles first", false, true, {"RestoreParticles", "DeviceRestored"}, false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeAppContext app;
        CGraphics_Null& graphics = app.Graphics();
        app.m_bDeferRestore = c.bDefer;
        app.m_bHasParticles = c.bParticles;
        CRefPtr<CVertexBuffer> renderer = graphics.CreateVertexBuffer(4, 24, VERTEX_QUAD, true);
        // The pass is set after creation but before the restore that reads it. The second buffer
        // keeps its default pass and so stands for application content.
        renderer->m_nRestorePass = CDeviceObject::kRestorePassRenderer;
        CRefPtr<CVertexBuffer> content = graphics.CreateVertexBuffer(4, 24, VERTEX_QUAD, true);
        graphics.InvalidateDeviceObjects(false);
        graphics.RestoreDeviceObjects();
        EXPECT_EQ(app.m_hooks, c.hooks);
        EXPECT_EQ(app.m_bRestorePending, c.bPending);
        EXPECT_NE(renderer->Lock(0, 0, false), 0);
        // Lock returning 0 shows that the buffer still has no memory, which is the expected state
        // of content while loading.
        EXPECT_EQ(content->Lock(0, 0, false) != 0, c.bContentRestored);
    }
}

// The batch pairs one dynamic device buffer with a copy in system memory. Only the buffer is
// counted as a device object, and it uses the renderer pass, so it returns even when content is
// deferred.
TEST(NullDriverDeviceObjects, LineBatchIsARendererObjectWithAZeroedCopy) {
    CGraphics_Null graphics(nullptr);
    ASSERT_TRUE(graphics.CreateLineBatch(1024));
    CLineBatch& batch = graphics.GetLineBatch();
    EXPECT_EQ(batch.GetCapacity(), 1024);
    ASSERT_NE(batch.GetVertexBuffer(), nullptr);
    EXPECT_EQ(batch.GetVertexBuffer()->m_nVertexSize, 16);
    EXPECT_EQ(batch.GetVertexBuffer()->m_nFormat, 9u);
    EXPECT_TRUE(batch.GetVertexBuffer()->m_bDynamic);
    EXPECT_EQ(batch.GetVertexBuffer()->m_nRestorePass, CDeviceObject::kRestorePassRenderer);
    ASSERT_NE(batch.GetVertices(), nullptr);
    // With 16 bytes per vertex, offset 1024 * 16 - 1 = 16383 is the last byte of the copy, so the
    // check also covers its far end.
    EXPECT_EQ(batch.GetVertices()[1024 * 16 - 1], 0);
    EXPECT_EQ(graphics.GetDeviceObjectCount(), 1);

    graphics.ReleaseLineBatch();
    // The batch object itself outlives the release, so the reference taken above can still be
    // read; only its storage is gone.
    EXPECT_EQ(batch.GetCapacity(), 0);
    EXPECT_EQ(batch.GetVertices(), nullptr);
    EXPECT_EQ(graphics.GetDeviceObjectCount(), 0);
}

TEST(NullDriverDeviceObjects, LineBatchFailsCleanlyWithoutADevice) {
    // The base renderer has no device: its buffer request throws, and the batch is simply not made.
    struct CNoDevice : CGraphics_Null {
        using CGraphics_Null::CGraphics_Null;
        CRefPtr<CVertexBuffer> CreateVertexBuffer(int32_t n, int32_t s, int32_t f, bool d) override {
            return CGraphics::CreateVertexBuffer(n, s, f, d);
        }
    } graphics(nullptr);
    // CreateLineBatch reports the thrown error as false and leaves the capacity at 0.
    EXPECT_FALSE(graphics.CreateLineBatch(1024));
    EXPECT_EQ(graphics.GetLineBatch().GetCapacity(), 0);
}

// One pair of buffers serves many meshes, so asking again must not shrink or needlessly replace
// them. The vertex and index buffers are judged separately.
TEST(NullDriverDeviceObjects, SharedMeshBuffersAreMadeOnceAndOnlyGrow) {
    CGraphics_Null graphics(nullptr);
    graphics.EnsureSharedMeshBuffers(1024, 24, 4096);
    CVertexBuffer* pVertices = graphics.GetMeshVertexBuffer();
    CIndexBuffer* pIndices = graphics.GetMeshIndexBuffer();
    ASSERT_NE(pVertices, nullptr);
    ASSERT_NE(pIndices, nullptr);
    EXPECT_EQ(pVertices->m_nVertexCount, 1024);
    EXPECT_EQ(pVertices->m_nVertexSize, 24);
    EXPECT_TRUE(pVertices->m_bDynamic);
    EXPECT_EQ(pIndices->m_nIndexCount, 4096);
    EXPECT_EQ(pIndices->m_nIndexSize, CIndexBuffer::kIndex16);

    // Smaller asks keep the pair; a larger one replaces only the buffer that is too small.
    graphics.EnsureSharedMeshBuffers(10, 24, 10);
    EXPECT_EQ(graphics.GetMeshVertexBuffer(), pVertices);
    EXPECT_EQ(graphics.GetMeshIndexBuffer(), pIndices);
    // 2000 vertices exceed 1024, so that buffer is replaced, while 100 indices fit in 4096. From
    // here pVertices must not be used, since the buffer it pointed to has been given up; the count
    // of 2 below confirms that.
    graphics.EnsureSharedMeshBuffers(2000, 24, 100);
    EXPECT_EQ(graphics.GetMeshVertexBuffer()->m_nVertexCount, 2000);
    EXPECT_EQ(graphics.GetMeshVertexCapacity(), 2000);
    EXPECT_EQ(graphics.GetMeshIndexBuffer(), pIndices);
    EXPECT_EQ(graphics.GetDeviceObjectCount(), 2);

    graphics.ReleaseBatches();
    EXPECT_EQ(graphics.GetMeshVertexBuffer(), nullptr);
    EXPECT_EQ(graphics.GetMeshIndexCapacity(), 0);
}

// Binding resolves a texture to its hardware texture, and binding null clears the slot. The second
// half calls base class versions that a driver is expected to replace.
TEST(NullDriverState, BindTextureAndBaseStubs) {
    CGraphics_Null graphics(nullptr);
    CRefPtr<CBitmap> bitmap(new CBitmap());
    bitmap->Create(4, 4);
    CRefPtr<CTexture> texture;
    graphics.GetTextureManager()->Create(texture, bitmap, false, "t", false, -1, 1, 0, false);
    // Creating the texture may itself be recorded, so the log is emptied to leave exactly the two
    // binds.
    graphics.ClearCalls();
    graphics.BindTexture(texture.Get());
    graphics.BindTexture(nullptr);
    const std::vector<SGraphicsCall> binds = graphics.CallsNamed("gSetTexture");
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0].object, texture->GetHardwareTexture());
    EXPECT_EQ(binds[1].object, nullptr);
    // Braces with one value make a vector of a single element 0, not an empty one.
    EXPECT_EQ(binds[1].args, std::vector<double>{0});
    graphics.GetTextureManager()->Release(texture);

    CGraphics& base = graphics;
    // The cast selects the video texture overload, as a bare nullptr would not say which one is
    // meant. Qualifying the call keeps it from reaching the driver's override.
    EXPECT_THROW(base.CGraphics::gSetTexture(0, static_cast<CHardwareVideoTexture*>(nullptr)), CException);
    EXPECT_THROW(base.CGraphics::CreateHardwareVideoTexture(nullptr, 64, 64), CException);
    EXPECT_EQ(TestSupport::ErrorOf([&] { base.CGraphics::GetBackBufferBitmap(bitmap.Get()); }),
              "CGraphics::GetBackBufferBitmap(...) : FAILED: Not implemented");
    EXPECT_FALSE(base.IsSortingDisabled());
    EXPECT_TRUE(base.IsOperational());
}

// The request names a rate and depth that the display does not list. Creation keeps the size and
// fullscreen flag but adjusts the rest.
TEST(NullDriverWithApplication, CreateFitsTheModeToTheApplicationsDisplayAndCallsItsHooks) {
    CFakeAppContext app;
    auto mode = [](int32_t w, int32_t h, int32_t rate, int32_t bits) {
        CDisplayMode m;
        m.m_nWidth = w;
        m.m_nHeight = h;
        m.m_nRefreshRate = rate;
        m.m_nBitsPerPixel = bits;
        return m;
    };
    // The display has to be set before CreateGraphics, because its modes are consulted there.
    app.SetDisplay(mode(1920, 1080, 60, 32), {mode(1024, 768, 60, 32), mode(1024, 768, 75, 32)});
    CVideoMode request;
    request.m_nWidth = request.m_nScreenWidth = 1024;
    request.m_nHeight = request.m_nScreenHeight = 768;
    request.m_nBitsPerPixel = 16;
    request.m_nRefreshRate = 85;
    request.m_bFullscreen = true;
    ASSERT_TRUE(app.CreateGraphics(request));
    const CVideoMode& made = app.Graphics().m_videoMode;
    EXPECT_EQ(made.m_nBitsPerPixel, 24);
    // At 1024 by 768 the display lists 60 and 75, so the requested 85 becomes the nearest, 75. The
    // requested 16 bits come out as 24.
    EXPECT_EQ(made.m_nRefreshRate, 75);
    EXPECT_TRUE(made.m_bFullscreen);
    EXPECT_EQ(app.Count("OnGraphicsCreate"), 1);
    EXPECT_EQ(app.Count("VideoMode"), 1) << "the application sees the request before the display fitting";

    app.Graphics().Destroy();
    EXPECT_EQ(app.Count("OnGraphicsDestroy"), 1);
}
