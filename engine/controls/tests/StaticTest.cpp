/*
 * Tests a static control that shows text or a sprite, created from a place object inside a visible
 * dialog. A test describes the object through the shared place builder, turns the newest one into
 * a control with MakeStatic, then checks its style bits, the focus or the quads recorded by the
 * fixture's graphics. The drawing tests need a quad batch first, and clear the recorded calls just
 * before drawing the desktop.
 */
#include "engine/controls/Static.h"
#include "engine/controls/tests/ControlsTestFont.h"
#include "engine/controls/tests/JournalControl.h"
#include "tests/support/PlaceBuilder.h"

#include <tuple>

namespace ControlsTests {
namespace {

using namespace Engine::Controls;
using Engine::CRefPtr;

class StaticTest : public DesktopFixture {
protected:
    // The dialog's origin of (100, 100) is added to each object's position in the expected desktop
    // coordinates below.
    void SetUp() override { pDialog = Make("dialog", Root(), 100, 100, 400, 400, STYLE_VISIBLE); }

    // The text is fixed to "ok" so that the border test can predict two glyphs. Callers pass
    // nStyle when they need bits set before the object's own words are applied.
    CRefPtr<CStatic> MakeStatic(PlaceSDK::CPlaceObject* pObject, uint32_t nStyle = CStatic::kDefaultStyle) {
        CRefPtr<CStatic> pStatic(new CStatic());
        pStatic->CreateFromPlaceObject(&desktop, CRefPtr<CBaseControl>(pDialog.Get()), pObject, nullptr,
                                       Engine::CString("ok"), nStyle, 3);
        return pStatic;
    }

    TestSupport::CPlaceBuilder place{&graphics};
    CRefPtr<CJournalControl> pDialog;
};

TEST_F(StaticTest, TextStyleWordsGiveTheLayoutFlags) {
    // The pairs fix the precedence: top beats bottom, and left beats right and middle, whatever
    // the order of the words. Each axis is resolved separately, so middle, wordwrap and bottom
    // give 0x04 + 0x40 + 0x10 = 0x54.
    const std::vector<std::pair<std::vector<const char*>, int32_t>> cases = {
        {{}, 0x21},
        {{"top"}, 0x01},
        {{"bottom"}, 0x11},
        {{"top", "bottom"}, 0x01},
        {{"left"}, 0x20},
        {{"right"}, 0x22},
        {{"middle"}, 0x24},
        {{"left", "right"}, 0x20},
        {{"left", "middle"}, 0x20},
        {{"right", "middle", "left"}, 0x20},
        {{"wordwrap"}, 0x61},
        {{"middle", "wordwrap", "bottom"}, 0x54},
    };
    for (const auto& [words, nFlags] : cases) {
        place.Object().Size(100, 40);
        std::string sName;
        for (const char* sWord : words) {
            // Bool acts on the object most recently started by Object(), so the words of one case
            // pile up on one object.
            place.Bool(sWord, true);
            sName += std::string(sWord) + " ";
        }
        SCOPED_TRACE(sName);
        auto pStatic = MakeStatic(place.Last());
        EXPECT_EQ(CStatic::LayoutFlags(pStatic->m_nStyle), nFlags);
        pStatic->Destroy();
    }
    // A word present as false clears the bit the creator set.
    place.Object().Size(100, 40).Bool("top", false).Bool("visible", false);
    // TEXT_RIGHT survives because the object has no "right" word at all; an absent word leaves the
    // creator's bit alone.
    auto pStatic = MakeStatic(place.Last(), CStatic::kDefaultStyle | TEXT_TOP | TEXT_RIGHT);
    EXPECT_EQ(pStatic->m_nStyle, 0x40000000u | TEXT_RIGHT);
}

TEST_F(StaticTest, AClickOnAStaticLeavesTheFocusWhereItWas) {
    auto pOther = Make("other", pDialog.Get(), 200, 0, 50, 50);
    ASSERT_TRUE(desktop.SetFocus(pOther.Get()));
    place.Object().At(10, 10).Size(100, 40);
    auto pStatic = MakeStatic(place.Last());
    // The static covers (110, 110) to (210, 150) on the desktop, so this point hits it.
    Mouse(130, 130);
    Buttons({0}, {1});
    Route();
    EXPECT_EQ(desktop.GetFocus(), pOther.Get());
    EXPECT_FALSE(pStatic->SetFocus());
}

TEST_F(StaticTest, TheSpriteFrameIndexIsClampedAndNegativeLeavesTheFrame) {
    ASSERT_TRUE(graphics.CreateQuadBatch());
    // Pairs of requested frame and frame shown. With five frames the last index is 4, so 7 becomes
    // 4; -1 keeps the frame 1 set on the object below.
    for (const auto& [nIndex, nShown] : {std::pair<int32_t, int32_t>{7, 4}, {2, 2}, {-1, 1}}) {
        SCOPED_TRACE(nIndex);
        place.Object().At(10, 30).Size(100, 40).Sprite(5);
        place.Last()->SetFrame(1);
        place.Last()->SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, 0.5f));
        auto pStatic = MakeStatic(place.Last());
        pStatic->m_nSpriteFrame = nIndex;
        graphics.ClearCalls();
        desktop.DrawWindow(nullptr, nullptr);
        EXPECT_EQ(place.Last()->GetFrame(), nShown);
        EXPECT_EQ(place.Last()->GetSpriteInstance()->m_Item.m_nFrame, nShown);
        // The object's frame over the static's client area (the dialog is at 100, 100), at the object's own opacity.
        const std::vector<TestSupport::SDrawnQuad> quads = graphics.DrawnQuads();
        // Stops the test here if nothing was drawn, since quads[0] is read next.
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(std::make_tuple(quads[0].left, quads[0].top, quads[0].right, quads[0].bottom, quads[0].color >> 24),
                  std::make_tuple(110.0f, 130.0f, 210.0f, 170.0f, Engine::CColor::Pack(place.Last()->GetColor()) >> 24));
        // Without this the static would stay in the dialog and add its own quad to the next pass.
        pStatic->Destroy();
    }
}

TEST_F(StaticTest, ABorderTakesNoRoomButIsPaintedAndTheTextIsBlackAndCentred) {
    ASSERT_TRUE(graphics.CreateQuadBatch());
    pDialog->SetFontRecursive(MakeTestFont(&graphics).Get(), false);
    place.Object().At(10, 10).Size(100, 40).Bool("border", true);
    auto pStatic = MakeStatic(place.Last());
    // A client area as large as the object, with its origin at 0, shows that the border is painted
    // over the client area instead of shrinking it.
    EXPECT_EQ(std::make_tuple(pStatic->m_rcClient.right, pStatic->m_rcClient.bottom, pStatic->m_ptClientOrigin.x),
              std::make_tuple(100, 40, 0));
    EXPECT_EQ(Engine::CColor::Pack(pStatic->m_Color), 0xff000000u);
    graphics.ClearCalls();
    desktop.DrawWindow(nullptr, nullptr);
    std::vector<std::tuple<float, float, float, float>> black;
    for (const SDrawnQuad& quad : QuadsDrawn(graphics)) {
        if (quad.color == 0xff000000u)
            black.emplace_back(quad.left, quad.top, quad.right, quad.bottom);
    }
    // The window covers (110, 110) to (210, 150): the border's four lines, then "ok" (20 x 20) in the middle.
    using Q = std::tuple<float, float, float, float>;
    // The side lines run from 111 to 149 because the top and bottom lines already cover the
    // corners. The text starts at 110 + (100 - 20) / 2 = 150 across and 110 + (40 - 20) / 2 = 120
    // down, with glyphs 10 wide.
    EXPECT_EQ(black, (std::vector<Q>{Q{110, 110, 210, 111}, Q{110, 149, 210, 150}, Q{110, 111, 111, 149},
                                     Q{209, 111, 210, 149}, Q{150, 120, 160, 140}, Q{160, 120, 170, 140}}));
}

}  // namespace
}  // namespace ControlsTests
