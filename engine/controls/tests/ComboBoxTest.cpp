/*
 * Exercises CComboBox in a dialog: its field and drop button, the CList that drops down, choosing
 * a row, losing the focus, drawing, and destruction followed by a second creation. Clicks travel
 * through the simulated desktop, and the notification codes the combo sends to its parent are
 * collected for comparison. The field and its list act as one control, so focus moving between
 * them sends nothing, while focus leaving both closes the list and notifies once. The list belongs
 * to the combo and outlives each closing, which lets tests keep a pointer to it.
 */
#include "engine/controls/ComboBox.h"
#include "engine/controls/tests/ControlsTestFont.h"
#include "engine/controls/tests/JournalControl.h"

#include <string>
#include <vector>

namespace ControlsTests {
namespace {

using namespace Engine::Controls;
using Engine::CRefPtr;

std::vector<int32_t> Rect(const Engine::Geometry::CIntRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A dialog at (100, 100) with the combo box at (10, 10) in it, 150 wide: a combo point (x, y) is the desktop point
// (110 + x, 110 + y). The drop-down asks for 100 pixels; rows of the test font are 20 high.
class ComboBoxTest : public DesktopFixture {
protected:
    void SetUp() override {
        pDialog = Make("dialog", Root(), 100, 100, 400, 400, STYLE_VISIBLE);
        pDialog->SetFontRecursive(MakeTestFont(&graphics).Get(), false);
        // Compares with the fixture's pCombo, so notifications from other controls are left out.
        pDialog->m_onMessage = [this](CControlMessage& message) {
            if (message.m_nKind == CM_NOTIFY && message.m_pControl == pCombo.Get())
                comboNotifies.push_back(message.m_nNotifyCode);
        };
    }
    void TearDown() override {
        // The handler goes first, so nothing sent while closing and destroying reaches the
        // fixture. A test may have destroyed its combo already, so both calls below must also work
        // on a destroyed one.
        pDialog->m_onMessage = nullptr;
        if (pCombo) {
            pCombo->CloseDropDown();
            pCombo->Destroy();
        }
    }

    // The height of 100 goes to the drop-down, not to the field. The fixture keeps the reference;
    // tests hold the returned raw pointer, which is good until the next call replaces it. The rows
    // are 0 "red", 1 "green" and 2 "blue".
    CComboBox* MakeCombo(uint32_t nStyle = CComboBox::kDefaultStyle) {
        pCombo = CRefPtr<CComboBox>(new CComboBox());
        pCombo->Create(&desktop, CRefPtr<CBaseControl>(pDialog.Get()), 10, 10, 150, 100, Engine::CString(), nStyle,
                       3);
        for (const char* sText : {"red", "green", "blue"})
            pCombo->AddItem(sText);
        return pCombo.Get();
    }
    // One update with the left button going to the given state at the desktop point.
    void LeftAt(int32_t x, int32_t y, bool bDown) {
        const Engine::CMouseState& mouse = input.GetMouse();
        // The old state goes in with the new one, so down after down is a held button and a new
        // press needs a release first.
        Mouse(x, y, x - mouse.m_x, y - mouse.m_y);
        Buttons({mouse.m_buttons[0]}, {bDown ? 1 : 0});
        Route();
    }
    void ClickAt(int32_t x, int32_t y) {
        LeftAt(x, y, true);
        LeftAt(x, y, false);
    }

    CRefPtr<CJournalControl> pDialog;
    CRefPtr<CComboBox> pCombo;
    std::vector<int32_t> comboNotifies;
};

TEST_F(ComboBoxTest, TheFieldIsOneButtonHighPlusItsFrameAndKeepsTheDropDownHeight) {
    struct SCase {
        uint32_t nBits;
        int32_t nHeight;
    };
    // The client stays 16 high and the frame is added around it: the border adds 2 and the client
    // edge 4 more, so both give 16 + 2 + 4 = 22.
    const SCase cases[] = {{0, 16}, {STYLE_BORDER, 18}, {STYLE_BORDER | STYLE_CLIENTEDGE, 22}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nBits);
        CComboBox* pCombo = MakeCombo(CComboBox::kDefaultStyle | c.nBits);
        EXPECT_EQ(Rect(pCombo->m_rcWindow), (std::vector<int32_t>{10, 10, 160, 10 + c.nHeight}));
        EXPECT_EQ(pCombo->m_rcClient.bottom, 16);
        EXPECT_EQ(pCombo->GetDropDownHeight(), 100);
        EXPECT_EQ(pCombo->GetItem(1)->GetText(), Engine::CString("green"));
        EXPECT_EQ(pCombo->GetDropDown()->GetItemCount(), 3);
        pCombo->Destroy();
    }
}

TEST_F(ComboBoxTest, OnlyTheDropButtonOpensOneDropDownBelowTheFieldsTopLine) {
    CComboBox* pCombo = MakeCombo();
    pCombo->SetCurrentItem(pCombo->GetItem(2));
    // The drop button takes the last 16 of the 150 columns, so it starts at 134. Column 133 is the
    // last of the field, where a click sets the focus and opens nothing.
    ClickAt(110 + 133, 115);
    EXPECT_FALSE(pCombo->IsOpen());
    EXPECT_EQ(desktop.GetFocus(), pCombo);

    LeftAt(110 + 134, 115, true);
    ASSERT_TRUE(pCombo->IsOpen());
    EXPECT_TRUE(pCombo->IsPressed());
    EXPECT_EQ(desktop.GetCapture(), pCombo);
    CList* pDropDown = pCombo->GetDropDown();
    EXPECT_EQ(pDropDown->GetParent(), pCombo);
    EXPECT_EQ(pCombo->GetChildCount(), 1);
    // The list is a child of the combo, yet its rectangle is in desktop points: it starts at 110 +
    // 16 = 126, right under the field, and is 150 wide and 100 high.
    EXPECT_EQ(Rect(pDropDown->m_rcWindow), (std::vector<int32_t>{110, 126, 260, 226}));
    EXPECT_EQ(pDropDown->m_nStyle, 0x21800001u);
    EXPECT_EQ(pDropDown->m_nID, -1);
    EXPECT_EQ(desktop.GetFocus(), pDropDown);
    EXPECT_EQ(pDropDown->GetSelection(), pCombo->GetItem(2)->m_pListItem);
    // The focus went from the field to its own drop-down: nobody is told.
    EXPECT_TRUE(comboNotifies.empty());

    // Opening an open combo changes nothing; a second list would make the child count 2.
    pCombo->OpenDropDown();
    EXPECT_EQ(pCombo->GetChildCount(), 1);
    // The list opened on the press. The release ends the pressed look and the capture but leaves
    // it open.
    LeftAt(110 + 134, 115, false);
    EXPECT_FALSE(pCombo->IsPressed());
    EXPECT_EQ(desktop.GetCapture(), nullptr);
    EXPECT_TRUE(pCombo->IsOpen());
}

TEST_F(ComboBoxTest, ChoosingARowUpdatesTheFieldAndClosesInTheSameMessage) {
    CComboBox* pCombo = MakeCombo();
    pCombo->SetCurrentItem(pCombo->GetItem(0));
    ClickAt(110 + 140, 115);
    ASSERT_TRUE(pCombo->IsOpen());
    CList* pDropDown = pCombo->GetDropDown();
    // The drop-down's client area starts inside its one-pixel border at (111, 127); "blue" is the third row.
    LeftAt(150, 127 + 45, true);
    // The press was 45 pixels into the client area, and 45 / 20 gives row 2. The choice is made
    // and the list closed on the press already, before the release.
    EXPECT_FALSE(pCombo->IsOpen());
    EXPECT_EQ(pCombo->GetCurrentItem(), pCombo->GetItem(2));
    EXPECT_EQ(pDropDown->GetParent(), nullptr);
    EXPECT_EQ(pCombo->GetChildCount(), 0);
    EXPECT_EQ(desktop.GetFocus(), pCombo);
    EXPECT_TRUE(comboNotifies.empty());
    // Brings the button up again; otherwise the next click would begin as a drag and not as a
    // press.
    LeftAt(150, 127 + 45, false);

    // The list stays for the next opening, with the new current row selected.
    ClickAt(110 + 140, 115);
    ASSERT_TRUE(pCombo->IsOpen());
    EXPECT_EQ(pDropDown->GetSelection(), pCombo->GetItem(2)->m_pListItem);
    EXPECT_EQ(pDropDown->GetItemCount(), 3);
}

TEST_F(ComboBoxTest, FocusLeavingFieldAndDropDownClosesWithoutChangeAndNotifies) {
    CComboBox* pCombo = MakeCombo();
    auto pOther = Make("other", pDialog.Get(), 200, 200, 50, 50);
    pCombo->SetCurrentItem(pCombo->GetItem(1));

    // Open, then a click elsewhere.
    ClickAt(110 + 140, 115);
    ASSERT_TRUE(pCombo->IsOpen());
    // The point is inside the other control, which covers (300, 300) to (350, 350), and outside
    // both the field and the list.
    ClickAt(310, 310);
    EXPECT_FALSE(pCombo->IsOpen());
    EXPECT_EQ(pCombo->GetCurrentItem(), pCombo->GetItem(1));
    EXPECT_EQ(desktop.GetFocus(), pOther.Get());
    // The braces make a list with one element, code 0: exactly one notification, although the
    // focus left the list and the field together.
    EXPECT_EQ(comboNotifies, std::vector<int32_t>{0});

    // Closed: the field losing the focus notifies too.
    comboNotifies.clear();
    ASSERT_TRUE(desktop.SetFocus(pCombo));
    ASSERT_TRUE(desktop.SetFocus(pOther.Get()));
    EXPECT_EQ(comboNotifies, std::vector<int32_t>{0});
}

TEST_F(ComboBoxTest, TheFieldShowsTheCurrentTextAndTheDropButton) {
    ASSERT_TRUE(graphics.CreateQuadBatch());
    CComboBox* pCombo = MakeCombo();
    pCombo->SetCurrentItem(pCombo->GetItem(0));
    graphics.ClearCalls();
    desktop.DrawWindow(nullptr, nullptr);
    std::vector<float> glyphLefts;
    bool bWhiteField = false;
    for (const SDrawnQuad& quad : QuadsDrawn(graphics)) {
        // Glyphs are recognised by their clipped size: 10 wide and 16 high instead of the font's
        // 20.
        if (quad.right - quad.left == 10 && quad.bottom - quad.top == 16 && quad.color == 0xff000000u)
            glyphLefts.push_back(quad.left);
        if (quad.left == 110 && quad.top == 110 && quad.right == 260 && quad.bottom == 126 &&
            quad.color == 0xffffffffu)
            bWhiteField = true;
    }
    EXPECT_TRUE(bWhiteField);
    // "red" in black from the field's left edge, clipped to the 16-pixel field.
    EXPECT_EQ(glyphLefts, (std::vector<float>{110, 120, 130}));

    // Items measure their text in the combo box's font, and nothing without one.
    int32_t w = 0, h = 0;
    // "green" has five glyphs of 10, so it is 50 wide, and one row is 20 high.
    pCombo->GetItem(1)->Measure(w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(50, 20));
    pDialog->SetFontRecursive(nullptr, true);
    // w and h still hold 50 and 20 from before, so Measure has to write the zeros itself.
    pCombo->GetItem(1)->Measure(w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(0, 0));
    graphics.ClearCalls();
    desktop.DrawWindow(nullptr, nullptr);
    // With the font gone no black quad may remain, so this covers the caption as well as anything
    // else drawn in black.
    for (const SDrawnQuad& quad : QuadsDrawn(graphics))
        EXPECT_NE(quad.color, 0xff000000u);
}

TEST_F(ComboBoxTest, DestroyingTheOpenComboTakesTheDropDownWithItAndItOpensAgainWhenRecreated) {
    CComboBox* pCombo = MakeCombo();
    pCombo->OpenDropDown();
    ASSERT_TRUE(pCombo->IsOpen());
    CList* pDropDown = pCombo->GetDropDown();
    pCombo->Destroy();
    EXPECT_FALSE(pCombo->IsOpen());
    EXPECT_EQ(pDropDown->GetParent(), nullptr);
    // The same object is created again, and the check at the end expects the same list under it,
    // not a new one.
    pCombo->Create(&desktop, CRefPtr<CBaseControl>(pDialog.Get()), 10, 10, 150, 100, Engine::CString(),
                   CComboBox::kDefaultStyle, 3);
    pCombo->OpenDropDown();
    EXPECT_TRUE(pCombo->IsOpen());
    EXPECT_EQ(pDropDown->GetParent(), pCombo);
}

}  // namespace
}  // namespace ControlsTests
