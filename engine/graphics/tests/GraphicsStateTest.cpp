/*
 * Checks how the renderer turns requested state, video mode and orientation into device calls,
 * with neither window nor device behind it. CRecordingGraphics overrides the calls at the device
 * end and appends them as text to a list; a test changes some state, lets the renderer work and
 * compares what TakeCalls returns. Taking the list empties it, so an expectation covers just the
 * calls since the previous one, and the order of steps inside a test matters. The alpha, transform
 * and video mode tests read their results back from the renderer instead.
 */
#include "engine/graphics/Graphics.h"

#include "engine/graphics/DeviceObject.h"

#include "tests/support/ErrorOf.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NullGraphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;

namespace {

// A renderer without window or device that writes down the device-state calls it gets.
// The null driver with its state calls taken over, so that the test sees them in its own form.
class CRecordingGraphics : public TestSupport::CGraphics_Null {
public:
    CRecordingGraphics() : CGraphics_Null(nullptr) {}

    bool BeginFrame() override { return true; }
    void EndFrame() override {}
    void Present() override {}
    void ClearViewport() override {}

    void gSwitch(int32_t nSwitch, bool bOn) override {
        m_calls.push_back("gSwitch(" + std::to_string(nSwitch) + "," + (bOn ? "1" : "0") + ")");
    }
    void gSetBlendFunc(int32_t s, int32_t d, int32_t keep) override {
        m_calls.push_back("gSetBlendFunc(" + Join({s, d, keep}) + ")");
    }
    void gSetTextureFilter(int32_t stage, int32_t mn, int32_t mg, int32_t mp, int32_t keep) override {
        m_calls.push_back("gSetTextureFilter(" + Join({stage, mn, mg, mp, keep}) + ")");
    }
    void gSetViewport(int32_t x, int32_t y, int32_t w, int32_t h) override {
        m_calls.push_back("gSetViewport(" + Join({x, y, w, h}) + ")");
    }
    void gSetScissorRect(int32_t x, int32_t y, int32_t w, int32_t h) override {
        m_calls.push_back("gSetScissorRect(" + Join({x, y, w, h}) + ")");
    }

    // Hands back a null reference, so a test can judge only the size and format that were asked
    // for, not a target.
    CRefPtr<CRenderTarget> CreateRenderTarget(int32_t w, int32_t h, const CPixelFormat& format) override {
        m_calls.push_back("CreateRenderTarget(" + Join({w, h}) + "," + CPixelFormat::GetName(format) + ")");
        return {};
    }

    // Stores the mode directly, past AdjustVideoMode, so a test can set up borders and sizes
    // without giving a display first.
    void SetMode(const CVideoMode& mode) { m_videoMode = mode; }
    void SetOrientation(int32_t n) { m_nOrientation = n; }
    std::vector<std::string> TakeCalls() { return std::exchange(m_calls, {}); }

protected:
    bool CreateDevice(const CVideoMode&) override { return true; }
    void ReleaseDevice() override {}
    bool ResetDevice(const CVideoMode&) override { return true; }
    Platform::CSdlWindow::EKind GetWindowKind() const override { return Platform::CSdlWindow::EKind::Plain; }

private:
    // Puts the comma before every value but the first, so {5, 6, 0} becomes "5,6,0". The expected
    // strings in the tests depend on this exact form, without spaces.
    static std::string Join(std::initializer_list<int32_t> values) {
        std::string s;
        for (int32_t v : values)
            s += (s.empty() ? "" : ",") + std::to_string(v);
        return s;
    }
    std::vector<std::string> m_calls;
};

using Calls = std::vector<std::string>;

// Takes the logical size, the screen size, then the viewport's edges on the screen. Right and
// bottom are edges and not a width and height: 800 logical pixels centred on a 1024 wide screen
// give 112 and 912.
CVideoMode Mode(int32_t lw, int32_t lh, int32_t tw, int32_t th, int32_t l, int32_t t, int32_t r, int32_t b) {
    CVideoMode mode;
    mode.m_nWidth = lw;
    mode.m_nHeight = lh;
    mode.m_nScreenWidth = tw;
    mode.m_nScreenHeight = th;
    mode.m_nViewportLeft = l;
    mode.m_nViewportTop = t;
    mode.m_nViewportRight = r;
    mode.m_nViewportBottom = b;
    return mode;
}

}  // namespace

TEST(GraphicsState, GlobalAlphaIsClamped) {
    CRecordingGraphics g;
    EXPECT_EQ(g.GetGlobalAlpha(), 1.0f);
    // One value below the range, one above it and one inside, which must come back unchanged. All
    // three are exact in binary, so EXPECT_EQ on floats holds.
    const std::pair<float, float> cases[] = {{-0.5f, 0.0f}, {2.0f, 1.0f}, {0.25f, 0.25f}};
    for (const auto& [in, out] : cases) {
        g.SetGlobalAlpha(in);
        EXPECT_EQ(g.GetGlobalAlpha(), out) << in;
    }
}

TEST(GraphicsState, TransformKeepsInverseAndFlags) {
    CRecordingGraphics g;
    EXPECT_TRUE(g.IsTransformIdentity());
    EXPECT_TRUE(g.IsTransformAxisAligned());

    Geometry::CMatrix23 scale;
    scale.a = 2.0f;
    scale.d = 4.0f;
    scale.tx = 10.0f;
    g.SetTransform(scale);
    EXPECT_FALSE(g.IsTransformIdentity());
    EXPECT_TRUE(g.IsTransformAxisAligned());
    EXPECT_FLOAT_EQ(g.GetInverseTransform().a, 0.5f);
    // The inverse of x' = 2x + 10 is x = 0.5x' - 5, so the offset is divided by the scale as well
    // as negated.
    EXPECT_FLOAT_EQ(g.GetInverseTransform().tx, -5.0f);

    // A singular matrix is its own inverse; a flip or a shear is not axis-aligned.
    Geometry::CMatrix23 singular;
    // With a = 0 the determinant is 0, so no inverse exists. The negative d is the flip that also
    // denies axis alignment.
    singular.a = 0.0f;
    singular.d = -1.0f;
    g.SetTransform(singular);
    EXPECT_EQ(g.GetInverseTransform(), singular);
    EXPECT_FALSE(g.IsTransformIdentity());
    EXPECT_FALSE(g.IsTransformAxisAligned());
    Geometry::CMatrix23 shear;
    shear.b = 0.5f;
    g.SetTransform(shear);
    EXPECT_FALSE(g.IsTransformAxisAligned());
    g.SetTransform(Geometry::CMatrix23::Identity());
    EXPECT_TRUE(g.IsTransformIdentity());
}

TEST(GraphicsState, RequestedStateIsPushedOnlyWhenItChanges) {
    CRecordingGraphics g;
    g.ApplyRenderState();
    // A fresh renderer has nothing requested that differs from what is applied, so the first call
    // must stay silent.
    EXPECT_EQ(g.TakeCalls(), Calls{});

    g.m_requestedSwitch[3] = 1;
    g.ApplyRenderState();
    EXPECT_EQ(g.TakeCalls(), Calls{"gSwitch(3,1)"});
    g.ApplyRenderState();
    EXPECT_EQ(g.TakeCalls(), Calls{});

    g.m_requestedBlend[0] = 5;
    g.m_requestedBlend[1] = 6;
    g.ApplyRenderState();
    // The last argument is a bit mask of the values that have not changed. Both factors are new
    // here, so it is 0.
    EXPECT_EQ(g.TakeCalls(), Calls{"gSetBlendFunc(5,6,0)"});
    g.m_requestedBlend[1] = 2;
    g.ApplyRenderState();
    // Only the second factor moved from 6 to 2. The first is still 5, so bit 0 is set and the mask
    // is 1.
    EXPECT_EQ(g.TakeCalls(), Calls{"gSetBlendFunc(5,2,1)"});

    g.m_requestedFilter[1] = 2;
    g.m_requestedSwitch[12] = 0;
    g.ApplyRenderState();
    // Only the middle filter value was requested; the other two stay at -1. Bits 0 and 2 mark
    // those as unchanged, which gives 1 + 4 = 5. Switches go out before filters, and the blend
    // factors, being unchanged, are not sent.
    EXPECT_EQ(g.TakeCalls(), (Calls{"gSwitch(12,0)", "gSetTextureFilter(0,-1,2,-1,5)"}));

    // Forgets what the device was given but not what was requested, so the next call sends every
    // requested value again. The blend mask falls back to 0, while the filter mask stays 5 because
    // its outer values were never requested.
    g.ResetAppliedRenderState();
    g.ApplyRenderState();
    EXPECT_EQ(g.TakeCalls(),
              (Calls{"gSwitch(3,1)", "gSwitch(12,0)", "gSetBlendFunc(5,2,0)", "gSetTextureFilter(0,-1,2,-1,5)"}));
}

TEST(GraphicsState, FullViewportTurnsWithTheDisplay) {
    CRecordingGraphics g;
    for (int32_t orientation = 0; orientation < 4; ++orientation) {
        g.SetOrientation(orientation);
        g.SetFullViewport(1024, 600);
        // Odd orientations are quarter turns, so width and height change places; 0 and 2 keep
        // them.
        EXPECT_EQ(g.TakeCalls(), Calls{orientation & 1 ? "gSetViewport(0,0,600,1024)" : "gSetViewport(0,0,1024,600)"});
    }
}

TEST(GraphicsMapping, ClipRectAndMapToScreen) {
    CRecordingGraphics g;
    g.SetMode(Mode(800, 600, 800, 600, 0, 0, 800, 600));
    g.SetClipRect(10, 20, -5, 30);
    // A negative width extends to the left of x: 10 - 5 = 5 becomes the left edge and the width
    // turns to 5.
    EXPECT_EQ(g.TakeCalls(), Calls{"gSetScissorRect(5,20,5,30)"});

    // Pillar box turned half way: the corners swap, the rectangle stays positive.
    g.SetMode(Mode(800, 600, 1024, 600, 112, 0, 912, 600));
    g.SetOrientation(2);
    int32_t sx = 0, sy = 0;
    g.LogicalToScreen(0, 0, sx, sy);
    // Left border 112 turned on a 1024 wide screen: 1024 - 1 - 112 = 911. Vertically there is no
    // border, so 600 - 1 - 0 = 599.
    EXPECT_EQ(sx, 911);
    EXPECT_EQ(sy, 599);
    int32_t lx = -1, ly = -1;
    // Starts from the point just computed, so the two mappings are checked as inverses of each
    // other under borders and rotation.
    g.ScreenToLogical(sx, sy, lx, ly);
    EXPECT_EQ(lx, 0);
    EXPECT_EQ(ly, 0);
    g.SetClipRect(0, 0, 400, 300);
    // Corner (0, 0) lands on (911, 599) and corner (400, 300) on (511, 299). The smaller
    // coordinates become the origin and the differences, 400 and 300, the size.
    EXPECT_EQ(g.TakeCalls(), Calls{"gSetScissorRect(511,299,400,300)"});

    EXPECT_FLOAT_EQ(g.MapToScreen().m_fLeft, 0.0f);
    // With the flag off, the result covers the whole screen in logical units, borders included:
    // from 0 - 112 = -112 to 1024 - 112 = 912.
    g.m_bMapFullTarget = false;
    CFloatRect r = g.MapToScreen();
    EXPECT_FLOAT_EQ(r.m_fLeft, -112.0f);
    EXPECT_FLOAT_EQ(r.m_fTop, 0.0f);
    EXPECT_FLOAT_EQ(r.m_fRight, 912.0f);
    EXPECT_FLOAT_EQ(r.m_fBottom, 600.0f);
    // A view that doubles the scene shows half as much of the logical plane.
    Geometry::CMatrix23 zoom;
    zoom.a = 2.0f;
    zoom.d = 2.0f;
    g.SetTransform(zoom);
    r = g.MapToScreen();
    // Both edges are halved by the zoom: -112 / 2 = -56 and 912 / 2 = 456.
    EXPECT_FLOAT_EQ(r.m_fLeft, -56.0f);
    EXPECT_FLOAT_EQ(r.m_fRight, 456.0f);
}

TEST(GraphicsFormats, ChoiceNeedsAList) {
    CRecordingGraphics g;
    // Both entries are wrapped in std::function because two lambdas have different types and could
    // not share one initializer list. CreateOffscreenTarget must report the same error as the
    // direct choice, since it chooses a format too.
    for (const auto& action : {std::function<void()>([&] { g.ChooseTextureFormat(CPixelFormat::R8G8B8A8, 32, 8); }),
                               std::function<void()>([&] { g.CreateOffscreenTarget(); })})
        EXPECT_EQ(TestSupport::ErrorOf(action),
                  "CGraphics::ChooseTextureFormat(...) : FAILED : No available texture formats were found");
    // The error comes before a target is asked for, so the failed attempts leave no device call.
    EXPECT_EQ(g.TakeCalls(), Calls{});
    g.m_textureFormats = {CPixelFormat::R5G6B5, CPixelFormat::A4B4G4R4, CPixelFormat::B8G8R8A8,
                          CPixelFormat::R8G8B8A8};
    // The wanted format is not in the list. The result is an index into m_textureFormats, and 2 is
    // B8G8R8A8, the earlier of the two 32-bit entries.
    EXPECT_EQ(g.ChooseTextureFormat(CPixelFormat::G8B8A8R8, 32, 8), 2);
    EXPECT_EQ(g.ChooseTextureFormat(CPixelFormat::G8B8A8R8, 16, 8), 2);
    EXPECT_EQ(g.GetTextureFormat(1), CPixelFormat::A4B4G4R4);
    // The list has four entries, so 4 is the first index past its end; this and -1 must raise an
    // error instead of reading outside the list.
    EXPECT_NE(TestSupport::ErrorOf([&] { g.GetTextureFormat(4); }), "");
    EXPECT_NE(TestSupport::ErrorOf([&] { g.GetTextureFormat(-1); }), "");

    // The off-screen target takes the 32-bit format of 8 bits per channel under either depth.
    for (int32_t bits : {32, 16}) {
        CVideoMode mode;
        mode.m_nBitsPerPixel = bits == 32 ? 24 : 16;
        g.SetMode(mode);
        g.CreateOffscreenTarget();
        EXPECT_EQ(g.TakeCalls(), Calls{"CreateRenderTarget(256,256,B8G8R8A8)"}) << bits;
    }

    TestSupport::CLogCapture capture;
    g.m_videoTextureFormats = {CPixelFormat::YV12};
    g.LogTextureFormats();
    EXPECT_TRUE(capture.HasLine("[AvailableTextureFormats begin]"));
    EXPECT_TRUE(capture.HasLine("R5G6B5   A4B4G4R4   B8G8R8A8   R8G8B8A8 "));
    EXPECT_TRUE(capture.HasLine("[AvailableVideoTextureFormats begin]"));
    EXPECT_TRUE(capture.HasLine("YV12 "));
}

TEST(GraphicsModes, AdjustUsesTheDisplayOnceGiven) {
    CRecordingGraphics g;
    CVideoMode mode = Mode(1024, 768, 2560, 1440, 0, 0, 1024, 768);
    mode.m_bFullscreen = false;
    // Without a display the request passes as it stands.
    g.AdjustVideoMode(mode);
    EXPECT_FALSE(mode.m_bFullscreen);

    CDisplayMode desktop;
    desktop.m_nWidth = 1920;
    desktop.m_nHeight = 1080;
    desktop.m_nBitsPerPixel = 32;
    g.SetDisplay(desktop, {});
    // The 2560 x 1440 screen size does not fit the 1920 x 1080 desktop. The trailing -1 is the
    // colour depth, which this mode never had set.
    EXPECT_EQ(TestSupport::ErrorOf([&] { g.AdjustVideoMode(mode); }),
              "Engine::Graphics::CGraphics::AdjustVideoMode(...) : Unsupported video mode 2560x1440x-1");
    CVideoMode small = Mode(1024, 768, 1024, 768, 0, 0, 1024, 768);
    small.m_bFullscreen = false;
    g.AdjustVideoMode(small);
    // The depth was left unset in the request and is filled in from the 32-bit desktop as 24.
    EXPECT_EQ(small.m_nBitsPerPixel, 24);
    const CWindowPlacement p = g.GetWindowPlacement(small);
    EXPECT_EQ(p.m_nStyle, 0x10CA0000u);
    // The window is centred by the mode's own size: (1920 - 1024) / 2 = 448 and (1080 - 768) / 2 =
    // 156.
    EXPECT_EQ(p.m_nLeft, 448);
    EXPECT_EQ(p.m_nTop, 156);
}
