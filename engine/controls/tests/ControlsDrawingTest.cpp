/*
 * Checks the pixels and glyphs that the standard control drawing produces. Lines and fills go
 * through the quad batch into the recording graphics, where Drawn() collects them as rectangles
 * with colours. Glyphs are gathered by the text renderer once AtOrigin() has switched collecting
 * on, and Glyphs() reads them back. The tests start with edges, bevels and frame controls drawn
 * directly and end with DrawFrame, which combines them into a window's border and caption. Both
 * recorders keep state between drawings, so a test has to empty them before its next comparison.
 */
#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/PaintContext.h"
#include "engine/controls/tests/JournalControl.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/QuadBatch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace ControlsTests {
namespace {

using namespace Engine::Controls;
using Engine::Geometry::CIntRect;
using Fills = std::map<std::array<int, 4>, uint32_t>;
using D = CControlsDrawing;

// A symbol font for the frame-control glyphs whose metrics differ from the sizes used without one.
Engine::CRefPtr<Engine::Graphics::CFont> MakeSymbolFont(Engine::Graphics::CGraphics* pGraphics) {
    // Every glyph is 12 wide and 11 high. The sizes used without a font start from 10 x 10, so a
    // measured result shows which source it came from.
    Engine::CRefPtr<Engine::Graphics::CFont> pFont(new Engine::Graphics::CFont(pGraphics));
    for (uint32_t nCode = 48; nCode <= 55; ++nCode)
        pFont->AddChar(0, nCode, 0, 0, 12.0f);
    for (uint32_t nCode = 98; nCode <= 115; ++nCode)
        pFont->AddChar(0, nCode, 0, 0, 12.0f);
    pFont->m_nLineHeight = 11;
    return pFont;
}

class ControlsDrawingTest : public DesktopFixture {
protected:
    ControlsDrawingTest() {
        EXPECT_TRUE(graphics.CreateQuadBatch());
        // Drops the calls made while creating the batch, so that counts and quads start from
        // nothing.
        graphics.ClearCalls();
    }

    // The one-pixel runs and fills the renderer drew, as x, y, width, height → colour (the batch may reorder
    // equal quads, so the order is not compared).
    Fills Drawn() {
        // The rectangle is the key, so two quads over the same rectangle leave one entry with the
        // later colour. Reading also clears the recorded calls, and a test may call this just to
        // discard them.
        Fills fills;
        for (const TestSupport::SDrawnQuad& q : graphics.DrawnQuads())
            fills[{int(q.left), int(q.top), int(q.right - q.left), int(q.bottom - q.top)}] = q.color;
        graphics.ClearCalls();
        return fills;
    }

    CControlsDrawing& Drawing() { return *desktop.GetDrawing(); }
    Engine::Graphics::CDrawContext& Context() { return desktop.GetPaintContext().GetDrawContext(); }
    Engine::Graphics::CTextRenderer& Text() { return desktop.GetPaintContext().GetTextRenderer(); }
    // The paint context at the desktop origin, collecting glyphs instead of drawing them.
    void AtOrigin() {
        // Call this before each drawing whose glyphs are compared, since it also starts with an
        // empty glyph list. Two drawings after one call add up, which the centring check uses on
        // purpose.
        CPaintContext& paint = desktop.GetPaintContext();
        paint.Reset();
        paint.m_state.m_ptOrigin = {0, 0};
        paint.Apply();
        paint.ResetForControl();
        Text().m_bCollect = true;
    }
    std::vector<std::array<int, 4>> Glyphs() {
        std::vector<std::array<int, 4>> glyphs;
        // Positions are cut to whole pixels, and the fourth value is 1 for a black glyph and 0 for
        // another colour.
        for (const auto& glyph : desktop.GetPaintContext().GetTextRenderer().m_Glyphs)
            glyphs.push_back({glyph.code, int(glyph.x), int(glyph.y), int(glyph.colour == 0xff000000u)});
        return glyphs;
    }
};

TEST_F(ControlsDrawingTest, EdgesTakeTheirColoursFromTheTablesTheFlagsChoose) {
    constexpr uint32_t kFace = 0xffc8d0d4, kWhite = 0xffffffff, kShadow = 0xff808080, kDark = 0xff404040,
                       kBlack = 0xff000000;
    // Rectangle (10, 20)-(40, 60): runs are outer top, outer left, outer bottom, outer right, then the inner ones.
    struct SCase {
        uint32_t edge;
        uint32_t flags;
        Fills expected;
    };
    // Edge 5 is light at the top left and dark at the bottom right, and edge 10 is the reverse. In
    // the flags, 1 is left, 2 top, 4 right and 8 bottom; 0x800 fills the middle and 0x8000 selects
    // the black and white colours. The outer runs of the 30 x 40 rectangle use its full length, so
    // the bottom one lies at y = 59, and the inner ones measure 28 and 38.
    const SCase cases[] = {
        {5, 0xf, {{{10, 20, 30, 1}, kFace}, {{10, 20, 1, 40}, kFace}, {{10, 59, 30, 1}, kDark},
                  {{39, 20, 1, 40}, kDark}, {{11, 21, 28, 1}, kWhite}, {{11, 21, 1, 38}, kWhite},
                  {{11, 58, 28, 1}, kShadow}, {{38, 21, 1, 38}, kShadow}}},
        {10, 0xf, {{{10, 20, 30, 1}, kShadow}, {{10, 20, 1, 40}, kShadow}, {{10, 59, 30, 1}, kWhite},
                   {{39, 20, 1, 40}, kWhite}, {{11, 21, 28, 1}, kDark}, {{11, 21, 1, 38}, kDark},
                   {{11, 58, 28, 1}, kFace}, {{38, 21, 1, 38}, kFace}}},
        {5, 0x800f, {{{10, 20, 30, 1}, kBlack}, {{10, 20, 1, 40}, kBlack}, {{10, 59, 30, 1}, kBlack},
                     {{39, 20, 1, 40}, kBlack}, {{11, 21, 28, 1}, kWhite}, {{11, 21, 1, 38}, kWhite},
                     {{11, 58, 28, 1}, kWhite}, {{38, 21, 1, 38}, kWhite}}},
        // The middle, two pixels in from each side.
        {5, 0x80f, {{{10, 20, 30, 1}, kFace}, {{10, 20, 1, 40}, kFace}, {{10, 59, 30, 1}, kDark},
                    {{39, 20, 1, 40}, kDark}, {{11, 21, 28, 1}, kWhite}, {{11, 21, 1, 38}, kWhite},
                    {{11, 58, 28, 1}, kShadow}, {{38, 21, 1, 38}, kShadow}, {{12, 22, 26, 36}, kFace}}},
        // Left and top only: the inner runs start past the top-left corner and reach the far ends.
        {5, 0x3, {{{10, 20, 30, 1}, kFace}, {{10, 20, 1, 40}, kFace}, {{11, 21, 29, 1}, kWhite},
                  {{11, 21, 1, 39}, kWhite}}},
        // Both inner bits: no inner runs in the normal tables and no middle fill.
        {13, 0x80f, {{{10, 20, 30, 1}, kFace}, {{10, 20, 1, 40}, kFace}, {{10, 59, 30, 1}, kDark},
                     {{39, 20, 1, 40}, kDark}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "edge " << c.edge << " flags 0x" << std::hex << c.flags);
        // Made anew for each case, because DrawEdge can shrink the rectangle it is given.
        CIntRect rect{10, 20, 40, 60};
        Drawing().DrawEdge(Context(), rect, c.edge, c.flags);
        EXPECT_EQ(Drawn(), c.expected);
    }
}

TEST_F(ControlsDrawingTest, MiddleFillAndAdjustShrinkTheRectangleByTheEdgeWidth) {
    CIntRect rect{10, 20, 40, 60};
    Drawing().DrawEdge(Context(), rect, 5, 0x80f);
    // An outer and an inner run take two pixels from each side: 10 + 2 = 12 on the left and 40 - 2
    // = 38 on the right.
    EXPECT_EQ(rect, (CIntRect{12, 22, 38, 58}));
    Drawn();
    // Adjusting only the left and bottom sides of a one-pixel edge, without a flush.
    rect = {10, 20, 40, 60};
    // Edge 1 has only an outer run, so a side moves by one pixel. The side bits 1 and 8 mean left
    // and bottom, which leaves top and right at 20 and 40.
    Drawing().DrawEdge(Context(), rect, 1, 0x2009);
    EXPECT_EQ(rect, (CIntRect{11, 20, 40, 59}));
    // The two runs are still waiting in the batch here; they reach the graphics only with the
    // Flush below.
    EXPECT_EQ(graphics.Count("gDrawPrimitive"), 0);
    Context().Flush();
    EXPECT_EQ(Drawn().size(), 2u);
}

TEST_F(ControlsDrawingTest, BevelsButtonFramesAndCaptionsDrawTheirFixedColours) {
    constexpr uint32_t kFace = 0xffc8d0d4, kWhite = 0xffffffff, kShadow = 0xff808080, kBlack = 0xff000000;
    // (0, 0)-(20, 10): outer top, outer left, inner top, inner left, outer bottom, outer right, inner bottom,
    // inner right.
    auto border = [](uint32_t otl, uint32_t itl, uint32_t obr, uint32_t ibr) {
        // The outer runs share no corner pixel: 19 + 8 + 19 + 10 = 56, exactly the outline of a 20
        // x 10 rectangle. DrawEdge differs here, as its runs overlap at the corners.
        return Fills{{{0, 0, 19, 1}, otl}, {{0, 1, 1, 8}, otl},  {{1, 1, 18, 1}, itl}, {{1, 2, 1, 7}, itl},
                     {{0, 9, 19, 1}, obr}, {{19, 0, 1, 10}, obr}, {{1, 8, 17, 1}, ibr}, {{18, 1, 1, 8}, ibr}};
    };
    const CIntRect rect{0, 0, 20, 10};
    Drawing().DrawBevel(Context(), rect, true);
    EXPECT_EQ(Drawn(), border(kShadow, kBlack, kWhite, kFace));
    Drawing().DrawBevel(Context(), rect, false);
    EXPECT_EQ(Drawn(), border(kFace, kWhite, kBlack, kShadow));

    Fills pushed = border(kBlack, kShadow, kBlack, kShadow);
    // The face fills what the two-pixel border leaves: 20 - 4 = 16 wide and 10 - 4 = 6 high.
    pushed[{2, 2, 16, 6}] = kFace;
    Drawing().DrawButtonFrame(Context(), rect, true);
    EXPECT_EQ(Drawn(), pushed);
    Fills raised = border(kFace, kWhite, kBlack, kShadow);
    raised[{2, 2, 16, 6}] = kFace;
    Drawing().DrawButtonFrame(Context(), rect, false);
    EXPECT_EQ(Drawn(), raised);

    Drawing().DrawCaption(Context(), {5, 6, 105, 24}, 0);
    EXPECT_EQ(Drawn(), (Fills{{{5, 6, 100, 18}, 0xff6a240au}}));
}

TEST_F(ControlsDrawingTest, FrameControlsMeasureByTheSymbolFontOrFixedSizesWithoutOne) {
    struct SCase {
        int32_t kind;
        uint32_t state;
        int32_t width, height;
        int32_t fontWidth, fontHeight;
    };
    // Caption and scroll buttons add 6 to the width and 3 to the height of their glyph: 10 x 10
    // gives 16 x 13 without a font, and 12 x 11 gives 18 x 14 with one. Check boxes and radio
    // buttons take the glyph size as it is.
    const SCase cases[] = {
        {D::FRAME_CAPTION, 0, 16, 13, 18, 14},
        {D::FRAME_CAPTION, 3, 16, 13, 18, 14},
        {D::FRAME_SCROLL, 5, 16, 13, 18, 14},
        {D::FRAME_BUTTON, 0, 10, 10, 12, 11},
        {D::FRAME_BUTTON, D::C_DFCS_BUTTONRADIO, 10, 10, 12, 11},
    };
    for (bool bFont : {false, true}) {
        // The test's own reference ends with this statement, so the desktop's reference has to
        // keep the font alive through the loop below.
        desktop.SetSymbolFont(bFont ? MakeSymbolFont(&graphics).Get() : nullptr);
        for (const SCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " state " << c.state << " font " << bFont);
            // The rectangle starts away from zero to show that measuring replaces it with a size
            // at (0, 0) and does not merely shrink it.
            CIntRect rect{5, 5, 50, 50};
            Drawing().DrawFrameControl(Context(), rect, c.kind, c.state | D::C_DFCS_MEASURE);
            const CIntRect expected = bFont ? CIntRect{0, 0, c.fontWidth, c.fontHeight} : CIntRect{0, 0, c.width, c.height};
            EXPECT_EQ(rect, expected);
        }
    }
    EXPECT_EQ(graphics.Count("gDrawPrimitive"), 0);
}

TEST_F(ControlsDrawingTest, FrameControlsDrawTheGlyphOfTheirKindAndState) {
    auto pFont = MakeSymbolFont(&graphics);
    desktop.SetSymbolFont(pFont.Get());
    struct SCase {
        int32_t kind;
        uint32_t state;
        std::vector<int> codes;
    };
    // Check boxes and radio buttons are stacked from several glyphs, listed in drawing order. A
    // check mark adds a sixth glyph on top, and the inactive state leaves out the first one, 103.
    // The radio codes are the check box codes plus 7, for example 98 and 105. Scroll state 4 has
    // no glyph at all.
    const SCase cases[] = {
        {D::FRAME_CAPTION, 0, {114}},
        {D::FRAME_CAPTION, 1, {50}},
        {D::FRAME_CAPTION, 2, {49}},
        {D::FRAME_CAPTION, 3, {48}},
        {D::FRAME_CAPTION, 4, {115}},
        {D::FRAME_SCROLL, 0, {53}},
        {D::FRAME_SCROLL, 1, {54}},
        {D::FRAME_SCROLL, 2, {51}},
        {D::FRAME_SCROLL, 3, {52}},
        {D::FRAME_SCROLL, 5, {55}},
        {D::FRAME_SCROLL, 4, {}},
        {D::FRAME_BUTTON, 0, {103, 99, 100, 101, 102}},
        {D::FRAME_BUTTON, D::C_DFCS_CHECKED, {103, 99, 100, 101, 102, 98}},
        {D::FRAME_BUTTON, D::C_DFCS_INACTIVE, {99, 100, 101, 102}},
        {D::FRAME_BUTTON, D::C_DFCS_BUTTONRADIO, {110, 106, 107, 108, 109}},
        {D::FRAME_BUTTON, D::C_DFCS_BUTTONRADIO | D::C_DFCS_CHECKED, {110, 106, 107, 108, 109, 105}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " state " << c.state);
        AtOrigin();
        CIntRect rect{0, 0, 30, 20};
        Drawing().DrawFrameControl(Context(), rect, c.kind, c.state);
        std::vector<int> codes;
        for (const auto& glyph : Glyphs())
            codes.push_back(glyph[0]);
        EXPECT_EQ(codes, c.codes);
        // Without the measure flag the caller's rectangle must stay as it was.
        EXPECT_EQ(rect, (CIntRect{0, 0, 30, 20}));
    }
    // The layers in white, grey, white, black, face and black.
    AtOrigin();
    CIntRect rect{0, 0, 30, 20};
    Drawing().DrawFrameControl(Context(), rect, D::FRAME_BUTTON, D::C_DFCS_CHECKED);
    std::vector<uint32_t> colours;
    for (const auto& glyph : Text().m_Glyphs)
        colours.push_back(glyph.colour);
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xffffffff, 0xff808080, 0xffffffff, 0xff000000, 0xffc8d0d4,
                                              0xff000000}));
    // Centred in the rectangle, one pixel further right and down when pushed; the caller's font is kept.
    auto pOwn = MakeSymbolFont(&graphics);
    AtOrigin();
    Text().SetFont(pOwn);
    Drawing().DrawFrameControl(Context(), rect, D::FRAME_CAPTION, 0);
    Drawing().DrawFrameControl(Context(), rect, D::FRAME_CAPTION, D::C_DFCS_PUSHED);
    // Centring gives (30 - 12) / 2 = 9 across and (20 - 11) / 2 = 4.5 down, which Glyphs() cuts to
    // 4. The pushed glyph follows at (10, 5).
    EXPECT_EQ(Glyphs(), (std::vector<std::array<int, 4>>{{114, 9, 4, 1}, {114, 10, 5, 1}}));
    EXPECT_EQ(Text().GetFont(), pOwn.Get());
}

TEST_F(ControlsDrawingTest, WithoutASymbolFontFrameControlsDrawOnlyTheirEdge) {
    AtOrigin();
    CIntRect rect{0, 0, 30, 20};
    Drawing().DrawFrameControl(Context(), rect, D::FRAME_CAPTION, 0);
    EXPECT_TRUE(Text().m_Glyphs.empty());
    // These are the colours of edge 5 in the table test, and the pushed button below has those of
    // edge 10. Only a few runs are looked up, because the full edges are compared there.
    const Fills fills = Drawn();
    // A raised edge with its face filled.
    EXPECT_EQ(fills.at({0, 0, 30, 1}), 0xffc8d0d4u);
    EXPECT_EQ(fills.at({0, 19, 30, 1}), 0xff404040u);
    EXPECT_EQ(fills.at({2, 2, 26, 16}), 0xffc8d0d4u);
    // Pushed: sunken; transparent: no face.
    Drawing().DrawFrameControl(Context(), rect, D::FRAME_CAPTION, D::C_DFCS_PUSHED | D::C_DFCS_TRANSPARENT);
    const Fills sunken = Drawn();
    EXPECT_EQ(sunken.at({0, 0, 30, 1}), 0xff808080u);
    EXPECT_EQ(sunken.count({2, 2, 26, 16}), 0u);
    // Check boxes have no edge and nothing to draw without the font.
    Drawing().DrawFrameControl(Context(), rect, D::FRAME_BUTTON, D::C_DFCS_CHECKED);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(ControlsDrawingTest, TheBaseFramePaintsItsBorderBevelsAndCaption) {
    AtOrigin();
    auto pWindow = Make("window", Root(), 0, 0, 50, 30, STYLE_VISIBLE | STYLE_BORDER);
    // The qualified call runs the base class's painting even where the test control overrides
    // DrawFrame.
    pWindow->CBaseControl::DrawFrame(desktop.GetPaintContext());
    EXPECT_EQ(Drawn(), (Fills{{{0, 0, 50, 1}, 0xff000000u},
                              {{0, 29, 50, 1}, 0xff000000u},
                              {{0, 1, 1, 28}, 0xff000000u},
                              {{49, 1, 1, 28}, 0xff000000u}}));

    // Border, client edge, thick frame and caption nest inside each other.
    pWindow->m_nStyle = STYLE_VISIBLE | STYLE_BORDER | STYLE_CLIENTEDGE | STYLE_THICKFRAME | STYLE_CAPTION;
    pWindow->CBaseControl::DrawFrame(desktop.GetPaintContext());
    // Each layer starts where the one outside it ends. The border takes 1 pixel and the bevel 2,
    // so the thick frame starts at 3 and is 50 - 6 = 44 wide, with its bottom at 30 - 3 - 1 = 26.
    // The caption starts at 4 and is 50 - 8 = 42 wide. The bevel's top run is 47 instead of 48
    // because the right run owns the corner.
    const Fills fills = Drawn();
    EXPECT_EQ(fills.at({1, 1, 47, 1}), 0xff808080u);   // sunken bevel, outer top
    EXPECT_EQ(fills.at({3, 3, 44, 1}), 0xffc8d0d4u);   // thick frame, top
    EXPECT_EQ(fills.at({3, 26, 44, 1}), 0xffc8d0d4u);  // thick frame, bottom
    EXPECT_EQ(fills.at({4, 4, 42, 18}), 0xff6a240au);  // caption from the thick frame's inside

    // Without frame bits nothing is painted.
    pWindow->m_nStyle = STYLE_VISIBLE;
    pWindow->CBaseControl::DrawFrame(desktop.GetPaintContext());
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(ControlsDrawingTest, CaptionButtonsAreDrawnRightToLeftWithThePressedOnePushed) {
    auto pFont = MakeSymbolFont(&graphics);
    desktop.SetSymbolFont(pFont.Get());
    EXPECT_EQ(desktop.GetSymbolFont().Get(), pFont.Get());
    auto pWindow = Make("window", Root(), 0, 0, 200, 100,
                        STYLE_VISIBLE | STYLE_CAPTION | STYLE_THICKFRAME | STYLE_CAPTION_BUTTONS);
    // Buttons 18 x 14 from the right of (1, 1)-(199, ...): close at 179, the second at 159, the third at 141;
    // glyphs 12 x 11 centred in them.
    AtOrigin();
    pWindow->CBaseControl::DrawFrame(desktop.GetPaintContext());
    // The glyph stands (18 - 12) / 2 = 3 pixels inside its button: 179 + 3 = 182, 159 + 3 = 162
    // and 141 + 3 = 144. The first two buttons have a gap of 2 pixels, while the second and third
    // touch.
    EXPECT_EQ(Glyphs(), (std::vector<std::array<int, 4>>{{114, 182, 4, 1}, {49, 162, 4, 1}, {48, 144, 4, 1}}));

    AtOrigin();
    // Value 4 marks the third button drawn and value 1, used below, the first. Only the marked
    // glyph moves, by one pixel right and down: 144 becomes 145 and 4 becomes 5.
    pWindow->m_nPressedCaptionButton = 4;
    pWindow->CBaseControl::DrawFrame(desktop.GetPaintContext());
    EXPECT_EQ(Glyphs(), (std::vector<std::array<int, 4>>{{114, 182, 4, 1}, {49, 162, 4, 1}, {48, 145, 5, 1}}));
    AtOrigin();
    pWindow->m_nPressedCaptionButton = 1;
    pWindow->CBaseControl::DrawFrame(desktop.GetPaintContext());
    EXPECT_EQ(Glyphs(), (std::vector<std::array<int, 4>>{{114, 183, 5, 1}, {49, 162, 4, 1}, {48, 144, 4, 1}}));

    // Setting null removes the font, and the getter then returns an empty pointer.
    desktop.SetSymbolFont(nullptr);
    EXPECT_FALSE(desktop.GetSymbolFont());
}

}  // namespace
}  // namespace ControlsTests
