/*
 * Follows the driver through its life: creation with its checks and self test, present parameters
 * and format lists, loss and reset of the device, mode changes, window messages and destruction.
 * The tests steer the software device through Controls() and read the outcome from the log, the
 * calls counted by the fake application and the game clock. Several tests replace m_pDriver to get
 * a second driver; the new one lacks the restore host and video memory report set in SetUp(), so a
 * test that depends on them sets them again. The application, its clock and the log stay the same
 * across such a change.
 */
#include "D3D9TestSupport.h"

#include "engine/core/Exception.h"

namespace D3D9Test {
namespace {

using CLifeTest = CDriverTest;

TEST_F(CLifeTest, PresentParametersFollowTheMode) {
    // A 16-bit desktop differs from the 24-bit mode of most cases, so the windowed ones show that
    // the format comes from the desktop and not from the mode.
    Controls().displayMode = {1024, 768, 60, D3DFMT_R5G6B5};
    // One device serves for the whole table: the cases only compute parameters and do not reset
    // it.
    ASSERT_TRUE(Create());
    // depthFormat counts only where autoDepth is 1; the rows without a depth buffer carry a filler
    // there.
    struct SCase {
        const char* name;
        int32_t orientation;
        bool fullscreen;
        int32_t bits, depth, stencil;
        bool vsync;
        int32_t refresh;
        uint32_t width, height;
        D3DFORMAT format;
        int32_t autoDepth;
        D3DFORMAT depthFormat;
        uint32_t interval;
    };
    // Orientations 1 and 3 turn 640 x 480 into 480 x 640. A stencil of any size wins over the
    // depth bits and gives D24S8, even with depth 16 or 0; without one, depth 16 gives D16 and 24
    // gives D24X8. A depth buffer is requested when either number is non-zero.
    const SCase cases[] = {
        {"orientation 1 exchanges the sides", 1, false, 24, 0, 0, false, 0, 480, 640, D3DFMT_R5G6B5, 0, D3DFMT_D24X8,
         D3DPRESENT_INTERVAL_IMMEDIATE},
        {"orientation 3 too", 3, false, 24, 0, 0, false, 0, 480, 640, D3DFMT_R5G6B5, 0, D3DFMT_D24X8,
         D3DPRESENT_INTERVAL_IMMEDIATE},
        {"orientation 2 does not", 2, false, 24, 0, 0, false, 0, 640, 480, D3DFMT_R5G6B5, 0, D3DFMT_D24X8,
         D3DPRESENT_INTERVAL_IMMEDIATE},
        {"full screen of 24 bits", 0, true, 24, 0, 0, false, 0, 640, 480, D3DFMT_X8R8G8B8, 0, D3DFMT_D24X8,
         D3DPRESENT_INTERVAL_IMMEDIATE},
        {"full screen of 16 bits", 0, true, 16, 0, 0, false, 0, 640, 480, D3DFMT_R5G6B5, 0, D3DFMT_D24X8,
         D3DPRESENT_INTERVAL_IMMEDIATE},
        {"windowed takes the desktop's format whatever the bits", 0, false, 24, 0, 0, false, 0, 640, 480,
         D3DFMT_R5G6B5, 0, D3DFMT_D24X8, D3DPRESENT_INTERVAL_IMMEDIATE},
        {"depth 16 without stencil", 0, false, 24, 16, 0, false, 0, 640, 480, D3DFMT_R5G6B5, 1, D3DFMT_D16,
         D3DPRESENT_INTERVAL_IMMEDIATE},
        {"depth 24", 0, false, 24, 24, 0, false, 0, 640, 480, D3DFMT_R5G6B5, 1, D3DFMT_D24X8,
         D3DPRESENT_INTERVAL_IMMEDIATE},
        {"any stencil", 0, false, 24, 16, 8, false, 0, 640, 480, D3DFMT_R5G6B5, 1, D3DFMT_D24S8,
         D3DPRESENT_INTERVAL_IMMEDIATE},
        {"stencil alone", 0, false, 24, 0, 1, false, 0, 640, 480, D3DFMT_R5G6B5, 1, D3DFMT_D24S8,
         D3DPRESENT_INTERVAL_IMMEDIATE},
        {"vertical sync", 0, false, 24, 0, 0, true, 0, 640, 480, D3DFMT_R5G6B5, 0, D3DFMT_D24X8,
         D3DPRESENT_INTERVAL_DEFAULT},
        {"a refresh rate of 75 changes nothing", 0, true, 24, 0, 0, false, 75, 640, 480, D3DFMT_X8R8G8B8, 0,
         D3DFMT_D24X8, D3DPRESENT_INTERVAL_IMMEDIATE},
    };
    for (const SCase& c : cases) {
        CVideoMode mode = Mode(640, 480, c.fullscreen);
        mode.m_nBitsPerPixel = c.bits;
        mode.m_nDepthBits = c.depth;
        mode.m_nStencilBits = c.stencil;
        mode.m_bVSync = c.vsync;
        mode.m_nRefreshRate = c.refresh;
        // The orientation belongs to the driver and not to the mode, so it has to be set for each
        // case before the parameters are built.
        Driver().m_nOrientation = c.orientation;
        Driver().BuildPresentParameters(mode);
        const D3DPRESENT_PARAMETERS& p = Driver().GetPresentParameters();
        EXPECT_EQ(p.BackBufferWidth, c.width) << c.name;
        EXPECT_EQ(p.BackBufferHeight, c.height) << c.name;
        EXPECT_EQ(p.BackBufferFormat, c.format) << c.name;
        EXPECT_EQ(p.EnableAutoDepthStencil, c.autoDepth) << c.name;
        if (c.autoDepth) {
            EXPECT_EQ(p.AutoDepthStencilFormat, c.depthFormat) << c.name;
        }
        EXPECT_EQ(p.PresentationInterval, c.interval) << c.name;
        EXPECT_EQ(p.Windowed, c.fullscreen ? 0 : 1) << c.name;
        // 0 leaves the rate to the display, also for the full-screen case that asks for 75.
        EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u) << c.name;
        EXPECT_EQ(p.BackBufferCount, 1u) << c.name;
        EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD) << c.name;
    }
    Driver().m_nOrientation = 0;
}

TEST_F(CLifeTest, CreationRunsTheApplicationHookOnceInsideItsBlock) {
    ASSERT_TRUE(Create());
    EXPECT_TRUE(Driver().IsDeviceReady());
    EXPECT_EQ(m_pApp->Count("OnGraphicsCreate"), 1);
    const int begin = IndexOf("[CApplication::OnGraphicsCreate() begin]");
    ASSERT_GE(begin, 0);
    // The fake application's hook logs nothing, so its closing line follows directly on the
    // opening one.
    EXPECT_EQ(IndexOf("[CApplication::OnGraphicsCreate() end]"), begin + 1);
    EXPECT_TRUE(HasLine("CGraphics_D3D9::Direct3DCreate9() : OK"));
    EXPECT_TRUE(HasLine("CGraphics_D3D9::CreateDevice() : D3D_OK"));
    EXPECT_TRUE(HasLine("TestD3D() : OK"));
    // Hardware vertex processing is tried first and is kept when it works.
    EXPECT_EQ(Device().GetBehaviorFlags(), D3DCREATE_HARDWARE_VERTEXPROCESSING);
    EXPECT_EQ(Device().GetFocusWindow(), Driver().GetWindow().GetHandle());
    // Input and device share the driver's window, so both follow the same focus.
    EXPECT_EQ(m_pApp->GetInput()->GetWindow(), Driver().GetWindow().GetHandle());
    // The device's own cursor is never shown.
    EXPECT_EQ(Device().GetCursorShowCount(), 0);
}

TEST_F(CLifeTest, AFailedHardwareDeviceFallsBackToSoftwareVertexProcessing) {
    // Only the hardware attempt has a failure queued; the software attempt finds its queue empty
    // and succeeds.
    Controls().createDeviceHardware = {D3DERR_NOTAVAILABLE};
    ASSERT_TRUE(Create());
    const int hardware = IndexOf("CGraphics_D3D9::CreateDevice() : [HARDWARE_VERTEXPROCESSING] : D3DERR_NOTAVAILABLE");
    ASSERT_GE(hardware, 0);
    // Adjacent lines show that the second attempt follows at once. The failed first attempt is
    // logged with its kind in brackets, the final result without.
    EXPECT_EQ(IndexOf("CGraphics_D3D9::CreateDevice() : D3D_OK"), hardware + 1);
    EXPECT_EQ(Device().GetBehaviorFlags(), D3DCREATE_SOFTWARE_VERTEXPROCESSING);
}

TEST_F(CLifeTest, ADeviceThatCannotBeMadeReleasesDirect3DAndKeepsTheWindow) {
    // Each of the two attempts takes one failure, so no way to a device is left and Create()
    // returns false.
    Controls().createDeviceHardware = {D3DERR_NOTAVAILABLE};
    Controls().createDeviceSoftware = {D3DERR_NOTAVAILABLE};
    EXPECT_FALSE(Create());
    EXPECT_TRUE(HasLine("CGraphics_D3D9::CreateDevice() : D3DERR_NOTAVAILABLE"));
    EXPECT_EQ(Driver().GetD3D(), nullptr);
    // The pointer is cleared when the last reference to the Direct3D object goes, so null proves
    // that the failed creation kept none.
    EXPECT_EQ(Controls().pLastD3D, nullptr) << "the Direct3D object's count reached 0";
    EXPECT_TRUE(Driver().GetWindow().IsCreated());
    // The application must not be told of a graphics device it does not have.
    EXPECT_EQ(m_pApp->Count("OnGraphicsCreate"), 0);

    // Fails one step earlier, before a Direct3D object exists. The same driver accepts a second
    // Create() after the first has failed.
    Controls().bCreateFails = true;
    EXPECT_FALSE(Create());
    EXPECT_TRUE(HasLine("CGraphics_D3D9::Direct3DCreate9() : FAILED"));
}

TEST_F(CLifeTest, TheFormatListsFollowTheDevice) {
    ASSERT_TRUE(Create());
    const CPixelFormat expected[] = {
        CPixelFormat::DXT1,     CPixelFormat::DXT2,     CPixelFormat::DXT3, CPixelFormat::DXT4,
        CPixelFormat::DXT5,     CPixelFormat::A4B4G4R4, CPixelFormat::B8G8R8A8,
    };
    // Five DXT formats and six plain ones. The DXT formats are compared by identity, the plain
    // ones below by their masks. The video list is empty because the default controls refuse YV12
    // and NV12.
    ASSERT_EQ(Driver().m_textureFormats.size(), 11u);
    EXPECT_TRUE(Driver().m_videoTextureFormats.empty()) << "video falls back";
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Driver().m_textureFormats[i], expected[i]) << i;
    // The rows stand in the order of the driver's list. Formats without alpha have a mask of 0
    // there: X8R8G8B8 has 32 bits but uses only 24, and R5G6B5 spends its extra bit on green, as
    // 0x07E0 shows.
    const struct {
        D3DFORMAT code;
        uint32_t r, g, b, a;
        int32_t bits;
    } plain[] = {
        {D3DFMT_A4R4G4B4, 0x0F00, 0x00F0, 0x000F, 0xF000, 16},
        {D3DFMT_A8R8G8B8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 32},
        {D3DFMT_X8R8G8B8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, 32},
        {D3DFMT_R8G8B8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, 24},
        {D3DFMT_R5G6B5, 0xF800, 0x07E0, 0x001F, 0, 16},
        {D3DFMT_A1R5G5B5, 0x7C00, 0x03E0, 0x001F, 0x8000, 16},
    };
    // The plain formats begin at index 5, after the DXT ones. The same index is used for both
    // lists, so the pixel format and the device format at one place must belong together.
    for (size_t i = 0; i < 6; ++i) {
        const CPixelFormat& f = Driver().m_textureFormats[5 + i];
        EXPECT_EQ(f.RedMask(), plain[i].r) << i;
        EXPECT_EQ(f.GreenMask(), plain[i].g) << i;
        EXPECT_EQ(f.BlueMask(), plain[i].b) << i;
        EXPECT_EQ(f.AlphaMask(), plain[i].a) << i;
        EXPECT_EQ(f.m_BitsPerPixel, plain[i].bits) << i;
        EXPECT_EQ(Driver().GetFormatD3D9(static_cast<int32_t>(5 + i))->m_nD3DFormat, plain[i].code) << i;
    }
    Driver().Destroy();

    // With the YUV formats offered the video list has both, in order.
    Controls().refusedFormats.clear();
    m_pDriver = std::make_unique<CGraphics_D3D9>(m_pApp->GetInput());
    ASSERT_TRUE(Create());
    ASSERT_EQ(Driver().m_videoTextureFormats.size(), 2u);
    EXPECT_EQ(Driver().m_videoTextureFormats[0], CPixelFormat::YV12);
    EXPECT_EQ(Driver().m_videoTextureFormats[1], CPixelFormat::NV12);
}

// Every case runs twice, with and without the check flag. Without it a failing check is neither
// logged nor a reason to refuse the device.
TEST_F(CLifeTest, TheChecksRejectADeviceOnlyWithTheCheckFlag) {
    struct SCase {
        const char* name;
        std::function<void()> arrange;
        int32_t freeMemory, minimum;
        const char* message;  // null: accepted
    };
    // Leaves only ZERO and ONE, so the source list lacks SRCALPHA and the destination list
    // INVSRCALPHA; the lambdas take a copy of the value.
    const uint32_t kAllButAlpha = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE;
    // The opaque case leaves X8R8G8B8 and R5G6B5, which have no alpha bits. For memory, 63 << 20
    // is 66060288 and 64 << 20 is 67108864; free memory equal to the minimum is enough, and -1 on
    // either side switches the comparison off.
    const SCase cases[] = {
        {"missing source alpha blending", [=] { Controls().caps.SrcBlendCaps = kAllButAlpha; }, -1, -1,
         "Checking for SrcBlendCaps : SRCALPHA : FAILED"},
        {"missing inverse source alpha", [=] { Controls().caps.DestBlendCaps = kAllButAlpha; }, -1, -1,
         "Checking for DestBlendCaps : INVSRCALPHA : FAILED"},
        {"missing modulate", [] { Controls().caps.TextureOpCaps = D3DTEXOPCAPS_SELECTARG1; }, -1, -1,
         "Checking for TextureOpCaps : MODULATE : FAILED"},
        {"only opaque formats",
         [] {
             Controls().refusedFormats = {D3DFMT_DXT1,     D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,
                                          D3DFMT_DXT5,     D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_R8G8B8,
                                          D3DFMT_A1R5G5B5, D3DFMT_YV12,     D3DFMT_NV12};
         },
         -1, -1, "There are no available alpha texture formats"},
        {"no formats",
         [] {
             Controls().refusedFormats = {D3DFMT_DXT1,     D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,
                                          D3DFMT_DXT5,     D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8,
                                          D3DFMT_R8G8B8,   D3DFMT_R5G6B5,   D3DFMT_A1R5G5B5, D3DFMT_YV12,
                                          D3DFMT_NV12};
         },
         -1, -1, "There are no available texture formats"},
        {"63 MB free against 64 MB", [] {}, 63 << 20, 64 << 20,
         "Not enough free video memory (Free : 66060288, Minimum : 67108864, Total : -1)"},
        {"no minimum", [] {}, 63 << 20, -1, nullptr},
        {"free memory unknown", [] {}, -1, 64 << 20, nullptr},
        {"enough memory", [] {}, 64 << 20, 64 << 20, nullptr},
    };
    for (const SCase& c : cases) {
        for (bool bCheck : {true, false}) {
            // The reset clears what the previous case arranged. It also undoes the display mode,
            // which therefore has to be set again before the case makes its own changes.
            ResetD3D9TestControls();
            Controls().displayMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
            c.arrange();
            // The total stays unknown, which is why the expected message ends in -1.
            m_videoMemory[0] = -1;
            m_videoMemory[1] = c.freeMemory;
            // A new driver for each run, with the report, flag and minimum set before Create(),
            // where the checks take place.
            m_pDriver = std::make_unique<CGraphics_D3D9>(m_pApp->GetInput());
            m_pDriver->m_pVideoMemoryReport = m_videoMemory;
            m_pDriver->m_bCheckVideoMemory = bCheck;
            m_pDriver->m_nRequiredVideoMemory = c.minimum;
            // The runs share one log, so a message from the checked run must not count for the
            // unchecked one.
            const int before = c.message ? CountLine(c.message) : 0;
            const bool bFails = bCheck && c.message;
            // A device without formats fails its self test whether checked or not.
            const bool bNoFormats = std::string(c.name) == "no formats";
            EXPECT_EQ(Create(), !bFails && !bNoFormats) << c.name << " check " << bCheck;
            if (c.message) {
                // Also holds for the device without formats: unchecked, it fails in the self test,
                // and the message of the check does not appear.
                EXPECT_EQ(CountLine(c.message) - before, bCheck ? 1 : 0) << c.name << " check " << bCheck;
            }
            if (bFails) {
                EXPECT_EQ(Driver().GetDevice(), nullptr) << c.name << ": the device was released";
            }
            m_pDriver->Destroy();
        }
    }
}

TEST_F(CLifeTest, VideoMemoryMergesKeepTheirRules) {
    ASSERT_TRUE(Create());
    struct SCase {
        int32_t recorded;
        uint32_t given;
        int32_t totalAfter, freeAfter;
    };
    // Total: replaced when unknown, or when both are non-zero and the new one is larger. Free: replaced when unknown,
    // or when neither is unknown and the new one is larger.
    const SCase cases[] = {
        {-1, 100, 100, 100},
        {50, 100, 100, 100},
        {100, 50, 100, 100},
        {0, 100, 0, 100},
        {50, 0, 50, 50},
        {50, 0xFFFFFFFFu, -1, 50},
    };
    for (const SCase& c : cases) {
        // Total and free start from the same value, so a row shows directly where the two rules
        // part.
        m_videoMemory[0] = m_videoMemory[1] = c.recorded;
        // They part twice. A recorded total of 0 stays although 100 is given, while the free
        // amount takes the 100. Given 0xFFFFFFFF, the total compares it unsigned with 50, finds it
        // larger and stores it as -1, while the free amount treats it as unknown and keeps 50.
        Driver().MergeTotalVideoMemory(c.given);
        Driver().MergeFreeVideoMemory(c.given);
        EXPECT_EQ(m_videoMemory[0], c.totalAfter) << c.recorded << " " << c.given;
        EXPECT_EQ(m_videoMemory[1], c.freeAfter) << c.recorded << " " << c.given;
    }
}

TEST_F(CLifeTest, TheSelfTestAndTheQuadIndexBuffer) {
    // Queued before Create(), so that the self test's own texture takes the failure. Creation then
    // returns false and releases the device.
    Controls().createTexture = {E_OUTOFMEMORY};
    EXPECT_FALSE(Create());
    EXPECT_TRUE(HasLine("TestD3D() : FAILED"));
    EXPECT_EQ(Driver().GetDevice(), nullptr);
    Driver().Destroy();

    m_pDriver = std::make_unique<CGraphics_D3D9>(m_pApp->GetInput());
    ASSERT_TRUE(Create());
    EXPECT_EQ(Driver().GetQuadCapacity(), 2048);
    IDirect3DIndexBuffer9* pQuads = Driver().GetQuadIndexBuffer();
    ASSERT_NE(pQuads, nullptr);
    // A quad takes six 16-bit indices, 12 bytes, so 2048 quads need 24576 bytes.
    ASSERT_EQ(pQuads->GetLength(), 2048u * 12);
    const uint8_t* p = pQuads->GetBytes();
    // The step of 2047 visits only the first and the last quad. The last one starts at vertex 2047
    // * 4 = 8188 and ends at 8191, well within 16 bits.
    for (uint32_t i = 0; i < 2048; i += 2047) {
        const uint32_t v = i * 4;
        // Two triangles share the diagonal from v to v + 2: the first takes in corner v + 3, the
        // second v + 1.
        const uint32_t expected[6] = {v, v + 2, v + 3, v, v + 1, v + 2};
        for (uint32_t k = 0; k < 6; ++k) {
            // The bytes are put together low byte first, the order in which the index buffer holds
            // them.
            const uint32_t index = p[(i * 6 + k) * 2] | (p[(i * 6 + k) * 2 + 1] << 8);
            EXPECT_EQ(index, expected[k]) << "quad " << i << " index " << k;
        }
    }

    // A pointer to a member picks the queue, so one loop can fail first the creation of the buffer
    // and then its lock.
    const struct {
        std::deque<HRESULT> SD3D9TestControls::*queue;
        const char* message;
    } failures[] = {
        {&SD3D9TestControls::createIndexBuffer, "CGraphics_D3D9::ResizeQuadIndexBuffer() : FAILED"},
        {&SD3D9TestControls::lock, "CGraphics_D3D9::ResizeQuadIndexBuffer() : Lock(...) : FAILED"},
    };
    for (const auto& f : failures) {
        Controls().*(f.queue) = {E_OUTOFMEMORY};
        try {
            Driver().ResizeQuadIndexBuffer();
            ADD_FAILURE() << "no exception for " << f.message;
        } catch (const Engine::CException& e) {
            EXPECT_STREQ(e.GetMessage().CStr(), f.message);
        }
    }
}

// Runs once with an instant reset and once with one of 2000 ms, because both the wait for the
// device and the reset itself have to come off the game clock.
TEST_F(CLifeTest, ALostDeviceLeavesNoGapOnTheGameClock) {
    for (int64_t nResetMilliseconds : {0, 2000}) {
        m_pDriver = std::make_unique<CGraphics_D3D9>(m_pApp->GetInput());
        // The replaced driver knew the application as its restore host; without this call
        // DeviceRestored would not be counted.
        m_pDriver->SetRestoreHost(m_pApp.get());
        ASSERT_TRUE(Create());
        Engine::CTimer& clock = m_pApp->GetInput()->GetTimer();
        // A complete frame before the loss, so that there is a finished one for the reset to drop.
        ASSERT_TRUE(Driver().BeginFrame());
        Driver().EndFrame();
        // This second passes while the device still works. It is game time and stays on the clock,
        // as nFirstLost is read after it.
        m_nMilliseconds += 1000;
        const int64_t nFirstLost = clock.GetTime();
        // BeginFrame() takes one answer per call: ten lost frames, and an eleventh in which the
        // device can be reset.
        Controls().testCooperativeLevel.assign(10, D3DERR_DEVICELOST);
        Controls().testCooperativeLevel.push_back(D3DERR_DEVICENOTRESET);
        // Moves the counter in the middle of the reset, as a slow one would.
        Controls().onReset = [this, nResetMilliseconds] { m_nMilliseconds += nResetMilliseconds; };
        const int lostBefore = CountLine("CGraphics_D3D9::TestCooperativeLevel() : FAILED : D3DERR_DEVICELOST");
        const int restoredBefore = m_pApp->Count("DeviceRestored");
        for (int frame = 0; frame < 10; ++frame) {
            EXPECT_FALSE(Driver().BeginFrame()) << frame;
            // The ten lost frames take 10000 ms. The time moves after the call, so the loss begins
            // exactly at nFirstLost.
            m_nMilliseconds += 1000;
        }
        EXPECT_EQ(CountLine("CGraphics_D3D9::TestCooperativeLevel() : FAILED : D3DERR_DEVICELOST") - lostBefore, 10);
        // A lost device must not be reset before it reports that it can be.
        EXPECT_EQ(Device().GetResetCount(), 0);
        ASSERT_TRUE(Driver().BeginFrame());
        EXPECT_EQ(Device().GetResetCount(), 1);
        EXPECT_EQ(m_pApp->Count("DeviceRestored") - restoredBefore, 1) << "both restore passes ran";
        // 10000 ms of loss, and in the second round another 2000 ms of reset, are gone from the
        // clock; the game goes on at the moment of the loss.
        EXPECT_EQ(clock.GetTime(), nFirstLost) << "reset taking " << nResetMilliseconds << " ms";
        EXPECT_FALSE(Driver().IsFrameReady()) << "a reset drops the finished frame";
        Driver().EndFrame();
        Controls().onReset = nullptr;
        Driver().Destroy();
    }
}

TEST_F(CLifeTest, AFailedResetIsLoggedAndTriedAgainNextFrame) {
    ASSERT_TRUE(Create());
    // Two frames each find a device waiting for a reset. The first one's reset fails and
    // BeginFrame() returns false; the second finds the queue empty and succeeds.
    Controls().testCooperativeLevel = {D3DERR_DEVICENOTRESET, D3DERR_DEVICENOTRESET};
    Controls().reset = {D3DERR_DEVICELOST};
    EXPECT_FALSE(Driver().BeginFrame());
    EXPECT_TRUE(HasLine("CGraphics_D3D9::Reset() : FAILED : D3DERR_DEVICELOST"));
    EXPECT_TRUE(Driver().BeginFrame());
    // The count is 1 after two attempts, so it holds successful resets only.
    EXPECT_EQ(Device().GetResetCount(), 1);
    Driver().EndFrame();
}

TEST_F(CLifeTest, ALossStartDoesNotOutliveItsDriver) {
    ASSERT_TRUE(Create());
    // The driver notes the start of a loss here and is destroyed before the loss has ended.
    Controls().testCooperativeLevel = {D3DERR_DEVICELOST};
    EXPECT_FALSE(Driver().BeginFrame());
    Driver().Destroy();
    // If the start were kept beyond the driver, these 5000 ms would be taken off by the next
    // driver's first frame and the clock would jump back.
    m_nMilliseconds += 5000;
    m_pDriver = std::make_unique<CGraphics_D3D9>(m_pApp->GetInput());
    ASSERT_TRUE(Create());
    const int64_t before = m_pApp->GetInput()->GetTimer().GetTime();
    ASSERT_TRUE(Driver().BeginFrame());
    EXPECT_EQ(m_pApp->GetInput()->GetTimer().GetTime(), before) << "the new driver's first frame takes no time off";
    Driver().EndFrame();
}

TEST_F(CLifeTest, ChangeVideoModeFallsBackAndKeepsSwitchingTimeOffTheClock) {
    ASSERT_TRUE(Create(Mode(64, 48)));
    Engine::CTimer& clock = m_pApp->GetInput()->GetTimer();
    // Gives each reset a length of 500 ms, which a mode change has to keep off the clock.
    Controls().onReset = [this] { m_nMilliseconds += 500; };
    const int64_t before = clock.GetTime();
    ASSERT_TRUE(Driver().ChangeVideoMode(Mode(80, 60)));
    EXPECT_EQ(Device().GetBackBuffer()->GetWidth(), 80u);
    EXPECT_EQ(clock.GetTime(), before) << "switching time is not game time";

    // Only the first reset fails, the one to 96 x 72. The driver then resets to the previous 80 x
    // 60, which works, and reports the failed change by returning false instead of throwing.
    Controls().reset = {D3DERR_INVALIDCALL};
    EXPECT_FALSE(Driver().ChangeVideoMode(Mode(96, 72)));
    EXPECT_TRUE(HasLine(
        "CGraphics_D3D9::ChangeVideoMode(...) : Reset(...) : FAILED : D3DERR_INVALIDCALL : Trying to restore previous "
        "mode"));
    EXPECT_EQ(Driver().GetVideoMode().m_nWidth, 80);
    EXPECT_EQ(Device().GetBackBuffer()->GetWidth(), 80u);

    // Now the return to the previous mode fails too. No usable mode is left, so the call throws,
    // and the message carries the second error and not the first.
    Controls().reset = {D3DERR_INVALIDCALL, D3DERR_DEVICELOST};
    try {
        Driver().ChangeVideoMode(Mode(96, 72));
        ADD_FAILURE() << "a failed fallback must throw";
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "CGraphics_D3D9::ChangeVideoMode(...) : Reset(...) : FAILED : D3DERR_DEVICELOST");
    }
    Controls().onReset = nullptr;
}

TEST_F(CLifeTest, AFullScreenModeMakesAFullScreenDevice) {
    CVideoMode mode = Mode(64, 48, true);
    // A full-screen device takes its format from the mode, so 16 bits give R5G6B5 although the
    // desktop has 32 bits.
    mode.m_nBitsPerPixel = 16;
    ASSERT_TRUE(Create(mode));
    EXPECT_EQ(Device().GetPresentParameters().Windowed, 0);
    EXPECT_EQ(Device().GetPresentParameters().BackBufferFormat, D3DFMT_R5G6B5);
    // Back in a window the desktop's format applies again, the X8R8G8B8 from SetUp().
    ASSERT_TRUE(Driver().ChangeVideoMode(Mode(64, 48, false)));
    EXPECT_EQ(Device().GetPresentParameters().Windowed, 1);
    EXPECT_EQ(Device().GetPresentParameters().BackBufferFormat, D3DFMT_X8R8G8B8);
}

TEST_F(CLifeTest, DestroyTearsDownInOrderAndWithoutAWindowDoesNothing) {
    Driver().Destroy();
    EXPECT_EQ(m_pApp->Count("OnGraphicsDestroy"), 0) << "no window, nothing to do";
    ASSERT_TRUE(Create());
    Driver().Destroy();
    EXPECT_EQ(m_pApp->Count("OnGraphicsDestroy"), 1);
    // The exact line with a count of 0 is looked for: a device object still holding a resource
    // would leave another number there and the line would not be found.
    const int device = IndexOf("m_pd3dDevice->Release() : 0");
    ASSERT_GE(device, 0) << "every device object gave its resources back";
    // The application's hook runs while the device still exists, so it can give up its own
    // graphics objects.
    EXPECT_GT(device, IndexOf("[CApplication::OnGraphicsDestroy() begin]"));
    // The Direct3D object is released directly after the device that was made from it.
    EXPECT_EQ(IndexOf("m_pd3d->Release() : 0"), device + 1);
    EXPECT_FALSE(Driver().GetWindow().IsCreated());
    EXPECT_FALSE(Driver().IsDeviceReady());
    EXPECT_EQ(m_pApp->GetInput()->GetWindow(), nullptr);
    // A second call finds no window and returns before the application's hook.
    Driver().Destroy();
    EXPECT_EQ(m_pApp->Count("OnGraphicsDestroy"), 1);
}

TEST_F(CLifeTest, WindowMessagesWithoutADriverGetTheDefaultHandlingOnly) {
    // Before creation the window holds no driver: WM_CLOSE does not reach the common procedure.
    EXPECT_EQ(Driver().WindowProc({Platform::WM_CLOSE, 0, 0}), 0);
    EXPECT_FALSE(Driver().m_bQuit);
    ASSERT_TRUE(Create());
    // After creation the window knows its driver, so the message reaches the common procedure,
    // which sets m_bQuit and returns 1.
    EXPECT_EQ(Driver().WindowProc({Platform::WM_CLOSE, 0, 0}), 1);
    EXPECT_TRUE(Driver().m_bQuit);

    // WM_PAINT with the application inactive shows the last frame again.
    ASSERT_TRUE(Driver().BeginFrame());
    Driver().EndFrame();
    Driver().Present();
    // Counted after one regular Present(), so only what the paint messages add is measured.
    const int presents = Device().GetPresentCount();
    // An active application draws its own frames, so a paint message must not present an extra
    // one.
    m_pApp->SetActive(true);
    Driver().WindowProc({Platform::WM_PAINT, 0, 0});
    EXPECT_EQ(Device().GetPresentCount(), presents);
    // An inactive one may draw nothing for a while, so the message presents the finished frame
    // once more to fill the window.
    m_pApp->SetActive(false);
    Driver().WindowProc({Platform::WM_PAINT, 0, 0});
    EXPECT_EQ(Device().GetPresentCount(), presents + 1);
}

}  // namespace
}  // namespace D3D9Test
