/*
 * Checks the control tree as a whole: hit testing, painting order and clipping, creation from
 * numbers and from place objects, moving, text, fonts and the queries along the parent chain. The
 * controls write their messages and paints into one shared journal. A test builds its tree, clears
 * the journal where the entries of the setup would disturb, acts, and compares what was written. A
 * child's rectangle counts from its parent's client origin, so the expected points and screen
 * rectangles are sums along the chain.
 */
#include "engine/controls/tests/JournalControl.h"

#include "engine/core/Exception.h"
#include "tests/support/PlaceBuilder.h"

#include <algorithm>

namespace ControlsTests {
namespace {

using Engine::CException;
using Engine::Controls::STYLE_CHILD;
using Engine::Controls::STYLE_VISIBLE;

// As a vector, all four edges are compared at once and a failure prints them together.
std::vector<int32_t> Rect(const Engine::Geometry::CIntRect& r) { return {r.left, r.top, r.right, r.bottom}; }

std::string Message(const CException& e) { return e.GetMessage().CStr(); }

class BaseControlTest : public DesktopFixture {};

// A control that is not a journal control is reported as "root", the only such control these tests
// expect to meet; null gives "none".
std::string NameOf(CBaseControl* pControl) {
    auto* pJournal = dynamic_cast<CJournalControl*>(pControl);
    return pJournal ? pJournal->m_sName : (pControl ? "root" : "none");
}

// Which control is painted, in painting order.
std::vector<std::string> Painted(const CJournal& journal) {
    std::vector<std::string> names;
    for (const SEntry& entry : journal.entries) {
        // Kind -2 marks a paint entry; messages and other notes in the journal are passed over.
        if (entry.kind == -2)
            names.push_back(entry.who);
    }
    return names;
}

TEST_F(BaseControlTest, TheLaterOfTwoChildrenIsHitAndPaintedLastUntilBroughtToFront) {
    auto pDialog = Make("dialog", Root(), 100, 100, 200, 200, STYLE_VISIBLE);
    auto pFirst = Make("first", pDialog.Get(), 10, 10, 50, 50);
    auto pSecond = Make("second", pDialog.Get(), 20, 20, 50, 50);
    // The point is (35, 35) inside the dialog, where first covers 10 to 60 and second 20 to 70 on
    // both axes. Both contain it, so the order of the children alone decides.
    EXPECT_EQ(NameOf(Root()->ChildFromPoint(135, 135)), "second");
    desktop.DrawWindow(nullptr, nullptr);
    EXPECT_EQ(Painted(journal), (std::vector<std::string>{"dialog", "first", "second"}));

    // Moving first to the front puts it behind second in the painting order, and the hit test has
    // to agree with what is seen on top.
    Engine::Controls::BringToFrontInList(pDialog.Get(), pFirst.Get());
    EXPECT_EQ(NameOf(Root()->ChildFromPoint(135, 135)), "first");
    journal.Clear();
    desktop.DrawWindow(nullptr, nullptr);
    EXPECT_EQ(Painted(journal), (std::vector<std::string>{"dialog", "second", "first"}));
}

// Hit-testing of one tree: a top-level window at (100, 100) with a border (client origin (1, 1)), children placed
// in its client area.
TEST_F(BaseControlTest, HitTestingFollowsStyleAndRectangles) {
    auto pDialog = Make("dialog", Root(), 100, 100, 200, 200, STYLE_VISIBLE | Engine::Controls::STYLE_BORDER);
    auto pPanel = Make("panel", pDialog.Get(), 0, 0, 100, 100, kChildVisible | Engine::Controls::STYLE_TRANSPARENT);
    auto pInPanel = Make("inPanel", pPanel.Get(), 10, 10, 20, 20);
    auto pHidden = Make("hidden", pDialog.Get(), 120, 0, 50, 50, STYLE_CHILD);
    auto pUnderHidden = Make("underHidden", pHidden.Get(), 0, 0, 50, 50);
    // With the dialog's client origin at (101, 101) on the root, hole starts at (221, 201),
    // exactly the point tested in the table below.
    auto pHole = Make("hole", pDialog.Get(), 120, 100, 50, 50);
    pHole->m_nHitClient = 1;
    // wide covers x 101 to 111 and its child x 121 to 131, so no point of the child lies within
    // the parent. Only the extra style bit lets the search go on into the child there.
    auto pWide = Make("wide", pDialog.Get(), 0, 150, 10, 10, kChildVisible | 0x1000000);
    auto pWideChild = Make("wideChild", pWide.Get(), 20, 0, 10, 10);

    const struct {
        int x, y;
        const char* expected;
    } cases[] = {
        {111, 111, "inPanel"},      // the child of a panel that is never hit itself
        {151, 151, "dialog"},       // inside the panel but outside its child: the panel is never the answer
        {221, 101, "dialog"},       // a hidden child and its visible child are not hit
        {221, 201, "dialog"},       // a client hit test answering 1 makes the point transparent
        {121, 251, "wideChild"},    // outside its parent's rectangle, reached through bit 0x1000000
        {100, 100, "dialog"},       // left and top edges are inside
        {300, 300, "root"},         // right and bottom edges are outside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(NameOf(Root()->ChildFromPoint(c.x, c.y)), c.expected);
    }
    // Hiding the top-level window takes its whole subtree out of the search: the same point
    // answered "inPanel" in the table above.
    pDialog->m_nStyle &= ~STYLE_VISIBLE;
    EXPECT_EQ(NameOf(Root()->ChildFromPoint(111, 111)), "root");
}

// The hidden control keeps its child from being painted as well. Two further children lie at x
// 250, beyond the dialog's width of 200, and differ in m_bNoClip.
TEST_F(BaseControlTest, HiddenSubtreesAndClippedChildrenAreNotPainted) {
    auto pDialog = Make("dialog", Root(), 100, 100, 200, 200, STYLE_VISIBLE);
    auto pHidden = Make("hidden", pDialog.Get(), 0, 0, 50, 50, STYLE_CHILD);
    auto pUnderHidden = Make("underHidden", pHidden.Get(), 0, 0, 10, 10);
    auto pOutside = Make("outside", pDialog.Get(), 250, 10, 20, 20);
    auto pOutsideNoClip = Make("outsideNoClip", pDialog.Get(), 250, 40, 20, 20);
    // Lifts the clipping test for this control, so it is painted although it lies wholly outside
    // its parent.
    pOutsideNoClip->m_bNoClip = true;
    auto pInside = Make("inside", pDialog.Get(), 10, 10, 20, 20);
    desktop.DrawWindow(nullptr, nullptr);
    EXPECT_EQ(Painted(journal), (std::vector<std::string>{"dialog", "outsideNoClip", "inside"}));
}

TEST_F(BaseControlTest, ChildLookupsThrowTheirMessages) {
    auto pDialog = Make("dialog", Root(), 0, 0, 100, 100, STYLE_VISIBLE);
    // Two children share ID 0 on purpose: FindChild has to return the one added first.
    auto pA = Make("a", pDialog.Get(), 0, 0, 10, 10, kChildVisible, 0);
    auto pB = Make("b", pDialog.Get(), 0, 0, 10, 10, kChildVisible, 0);
    auto pStranger = Make("stranger", Root(), 0, 0, 10, 10, STYLE_VISIBLE, 5);
    EXPECT_EQ(pDialog->FindChild(0).Get(), pA.Get());
    EXPECT_EQ(pDialog->FindChild(7).Get(), nullptr);
    // FindChild answers null for an ID that is not there, while GetChildByID throws. The failure
    // recorded after the call is reached only if nothing was thrown.
    try {
        pDialog->GetChildByID(7);
        ADD_FAILURE() << "no exception";
    } catch (const CException& e) {
        EXPECT_EQ(Message(e), "Controls::CBaseControl::GetChildByID(...) : FAILED : Can't find child by id '7'");
    }
    try {
        // The stranger is a child of the root and not of the dialog, so the search through the
        // dialog's children fails and the message names the stranger's own ID, 5.
        Engine::Controls::BringToFrontInList(pDialog.Get(), pStranger.Get());
        ADD_FAILURE() << "no exception";
    } catch (const CException& e) {
        EXPECT_EQ(Message(e), "Can't find child with ID = 5");
    }
}

TEST_F(BaseControlTest, CreateDerivesTheClientAreaFromTheFrameInsets) {
    // border 0x800000 and caption 0x200000: insets 1 on every side, 18 more on top.
    auto pWindow = Make("window", Root(), 10, 20, 100, 80, 0xA00000);
    EXPECT_EQ(Rect(pWindow->m_rcWindow), (std::vector<int32_t>{10, 20, 110, 100}));
    EXPECT_EQ(pWindow->m_ptClientOrigin.x, 1);
    EXPECT_EQ(pWindow->m_ptClientOrigin.y, 19);
    // The client area starts at 0 in its own coordinates: 100 - 1 - 1 = 98 wide and 80 - 1 - 18 -
    // 1 = 60 high.
    EXPECT_EQ(Rect(pWindow->m_rcClient), (std::vector<int32_t>{0, 0, 98, 60}));

    const struct {
        uint32_t style;
        int left, top, right, bottom;
    } insets[] = {
        {0, 0, 0, 0, 0},
        {0x800000, -1, -1, 1, 1},
        {0x400000, -2, -2, 2, 2},
        {0x80000, -2, -2, 2, 2},
        {0x40000, -1, -1, 1, 1},
        {0x200000, 0, -18, 0, 0},
        {0xEC0000, -6, -24, 6, 6},
    };
    for (const auto& c : insets) {
        SCOPED_TRACE(c.style);
        Engine::Geometry::CIntRect r{0, 0, 0, 0};
        pWindow->m_nStyle = c.style;
        // Applied to an empty rectangle, the result is the insets themselves, with left and top
        // negative because the rectangle grows outwards. The last row sets all the bits: 1 + 2 + 2
        // + 1 = 6 on each side and 6 + 18 = 24 on top.
        pWindow->AdjustWindowRect(&r);
        EXPECT_EQ(Rect(r), (std::vector<int32_t>{c.left, c.top, c.right, c.bottom}));
    }
}

TEST_F(BaseControlTest, ScreenOffsetAddsParentsAndClientOrigins) {
    auto pDialog = Make("dialog", Root(), 100, 50, 300, 300, STYLE_VISIBLE | 0xA00000);
    auto pPanel = Make("panel", pDialog.Get(), 10, 10, 200, 200, kChildVisible | 0x800000);
    auto pButton = Make("button", pPanel.Get(), 5, 6, 30, 20);
    // dialog client origin (1, 19); panel's (1, 1).
    EXPECT_EQ(Rect(pDialog->GetScreenOffset()), (std::vector<int32_t>{100, 50, 400, 350}));
    // The panel's left edge is 100 + 1 + 10 = 111 and its top 50 + 19 + 10 = 79.
    EXPECT_EQ(Rect(pPanel->GetScreenOffset()), (std::vector<int32_t>{111, 79, 311, 279}));
    // One level deeper the panel's client origin is added too: 111 + 1 + 5 = 117 and 79 + 1 + 6 =
    // 86. A control's own client origin does not count towards its own offset.
    EXPECT_EQ(Rect(pButton->GetScreenOffset()), (std::vector<int32_t>{117, 86, 147, 106}));
}

TEST_F(BaseControlTest, PlaceObjectsGiveTheRectangleAndTheStyleWords) {
    TestSupport::CPlaceBuilder place;
    place.Object("reference").At(20, 10).Size(10, 10);
    // Scaled, the object is 60 by 20, and the pivot in its middle lies at (30, 10). The left top
    // corner is therefore (100 - 30, 50 - 10) = (70, 40).
    place.Object("button").At(100, 50).Size(40, 20).Scale(1.5f, 1.0f).Pivot(0.5f, 0.5f);

    auto pPlaced = CRefPtr<CJournalControl>(new CJournalControl(&journal, "placed"));
    pPlaced->CreateFromPlaceObject(&desktop, CRefPtr<CBaseControl>(Root()), place.ObjectAt(1), nullptr,
                                   Engine::CString(), STYLE_VISIBLE, 1);
    EXPECT_EQ(Rect(pPlaced->m_rcWindow), (std::vector<int32_t>{70, 40, 130, 60}));
    EXPECT_EQ(pPlaced->m_pPlaceObject, place.ObjectAt(1));

    auto pRelative = CRefPtr<CJournalControl>(new CJournalControl(&journal, "relative"));
    // With a reference object the rectangle is shifted by that object's position: (70 - 20, 40 -
    // 10) = (50, 30), with the size unchanged.
    pRelative->CreateFromPlaceObject(&desktop, CRefPtr<CBaseControl>(Root()), place.ObjectAt(1), place.ObjectAt(0),
                                     Engine::CString(), STYLE_VISIBLE, 2);
    EXPECT_EQ(Rect(pRelative->m_rcWindow), (std::vector<int32_t>{50, 30, 110, 50}));

    // Each word present sets or clears its bit; absent words keep the style passed in.
    const struct {
        const char* word;
        bool value;
        uint32_t before, after;
    } words[] = {
        {"visible", false, 0x20000000, 0},          {"visible", true, 0, 0x20000000},
        {"child", true, 0, 0x40000000},             {"checked", true, 0, 0x10000000},
        {"tabstop", true, 0, 0x8000000},            {"group", true, 0, 0x4000000},
        {"disabled", true, 0, 0x2000000},           {"border", true, 0, 0x800000},
        {"dlgframe", true, 0, 0x80000},             {"caption", true, 0, 0x200000},
        {"thickframe", true, 0, 0x40000},           {"clientedge", false, 0x400000, 0},
        {"unknown_word", true, 0x20000000, 0x20000000},
    };
    for (const auto& c : words) {
        SCOPED_TRACE(c.word);
        // A fresh place object for each row keeps the words of one case out of the next.
        TestSupport::CPlaceBuilder one;
        one.Object().Size(10, 10).Bool(c.word, c.value);
        auto pControl = CRefPtr<CJournalControl>(new CJournalControl(&journal, "styled"));
        pControl->CreateFromPlaceObject(&desktop, nullptr, one.Last(), nullptr, Engine::CString(), c.before, 0);
        EXPECT_EQ(pControl->m_nStyle, c.after);
    }
    TestSupport::CPlaceBuilder noClip;
    noClip.Object().Size(10, 10).Bool("no_clip", true);
    auto pNoClip = CRefPtr<CJournalControl>(new CJournalControl(&journal, "noClip"));
    // no_clip is read into a member of its own, so the style must come out just as it was passed
    // in.
    pNoClip->CreateFromPlaceObject(&desktop, nullptr, noClip.Last(), nullptr, Engine::CString(), STYLE_VISIBLE, 0);
    EXPECT_TRUE(pNoClip->m_bNoClip);
    EXPECT_EQ(pNoClip->m_nStyle, STYLE_VISIBLE);
}

TEST_F(BaseControlTest, MoveWindowReportsOnlyChangedClientSizesAndAddsUpTheMoves) {
    auto pWindow = Make("window", Root(), 10, 20, 100, 80, 0xA00000);
    // Creation has written to the journal too; clearing it leaves only what the moves report.
    journal.Clear();
    // Shifts the window by (5, 7) at the same size, so no entry of kind -4, the size report, may
    // appear.
    pWindow->MoveWindow(15, 27, 115, 107);
    EXPECT_TRUE(journal.OfKind(-4).empty());
    EXPECT_EQ(pWindow->m_ptPlaceOffset.x, 5);
    EXPECT_EQ(pWindow->m_ptPlaceOffset.y, 7);
    // The step from the last position is (-10, -20), which brings the running total to (-5, -13).
    // The client area is now 120 - 2 = 118 wide and 100 - 20 = 80 high.
    pWindow->MoveWindow(5, 7, 125, 107);
    ASSERT_EQ(journal.OfKind(-4).size(), 1u);
    EXPECT_EQ(journal.OfKind(-4)[0].x, 118);
    EXPECT_EQ(journal.OfKind(-4)[0].y, 80);
    EXPECT_EQ(pWindow->m_ptPlaceOffset.x, -5);
    EXPECT_EQ(pWindow->m_ptPlaceOffset.y, -13);
    // A style change does not move the client origin until the control is created again.
    pWindow->m_nStyle = 0;
    // The same rectangle as before, yet the client area is worked out again from the new style:
    // without insets it fills the whole 120 by 100.
    pWindow->MoveWindow(5, 7, 125, 107);
    EXPECT_EQ(pWindow->m_ptClientOrigin.y, 19);
    EXPECT_EQ(Rect(pWindow->m_rcClient), (std::vector<int32_t>{0, 0, 120, 100}));
}

TEST_F(BaseControlTest, ASecondCreateAppendsTheControlAgain) {
    auto pDialog = Make("dialog", Root(), 0, 0, 100, 100, STYLE_VISIBLE);
    auto pChild = Make("child", pDialog.Get(), 0, 0, 10, 10);
    journal.Clear();
    pChild->Create(&desktop, CRefPtr<CBaseControl>(pDialog.Get()), 5, 5, 20, 20, "again", kChildVisible, 3);
    // The child list does not look for duplicates: the one child now stands in it twice.
    EXPECT_EQ(pDialog->GetChildCount(), 2);
    EXPECT_EQ(pChild->m_nID, 3);
    // The unhandled CM_CREATE bubbles to the parent like any other message.
    EXPECT_EQ(journal.Lines(),
              (std::vector<std::string>{"child CM_CREATE", "dialog CM_CREATE", "dialog CM_CHILDADDED"}));
    // The notice to the parent carries the child that was added.
    EXPECT_EQ(journal.entries[2].control, pChild.Get());
    pDialog->Destroy();
}

TEST_F(BaseControlTest, TextKeepsAWideCopyUntilItIsSetAgain) {
    auto pControl = Make("text", Root(), 0, 0, 10, 10, STYLE_VISIBLE);
    // The bytes C3 A9 are one character in UTF-8, so the wide text has two characters and not
    // three.
    pControl->SetText("h\xC3\xA9");
    EXPECT_EQ(pControl->GetWideText(), Engine::CWString::FromUtf16(u"h\u00E9"));
    journal.Clear();
    pControl->SetText("h\xC3\xA9");
    // Setting an equal text still drops the wide copy and still reports a change; the member is
    // read directly because GetWideText would build the copy again.
    EXPECT_EQ(pControl->m_wsText.GetLength(), 0);
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"text textchanged"}));
}

TEST_F(BaseControlTest, FontsComeFromTheNearestAncestorThatHasOne) {
    auto pDialog = Make("dialog", Root(), 0, 0, 100, 100, STYLE_VISIBLE);
    auto pChild = Make("child", pDialog.Get(), 0, 0, 10, 10);
    // No ancestor has a font yet, so the search up the chain ends with null.
    EXPECT_EQ(pChild->GetFont().Get(), nullptr);
    CRefPtr<Engine::Graphics::CFont> pFont(new Engine::Graphics::CFont(&graphics));
    pDialog->SetFontRecursive(pFont.Get(), false);
    // The font was set on the dialog without recursion, and the child is expected to find it by
    // asking upwards.
    EXPECT_EQ(pChild->GetFont().Get(), pFont.Get());
    CRefPtr<Engine::Graphics::CFont> pOther(new Engine::Graphics::CFont(&graphics));
    pDialog->SetFontRecursive(pOther.Get(), true);
    // With recursion the font must be stored in the child itself, so its own member is checked and
    // not the result of the search.
    EXPECT_EQ(pChild->m_pFont.Get(), pOther.Get());
}

TEST_F(BaseControlTest, ChainQueriesStopAtAMissingParent) {
    auto pDialog = Make("dialog", Root(), 0, 0, 100, 100, STYLE_VISIBLE | 0x20000);
    auto pPanel = Make("panel", pDialog.Get(), 0, 0, 50, 50);
    auto pButton = Make("button", pPanel.Get(), 0, 0, 10, 10);
    auto pLoose = Make("loose", nullptr, 0, 0, 10, 10, STYLE_VISIBLE);
    // The bit 0x20000 is set only on the dialog, two levels above the button, so the query has to
    // climb past the panel to see it.
    EXPECT_TRUE(pButton->IsBlockedInChain());
    EXPECT_FALSE(pLoose->IsBlockedInChain());
    EXPECT_TRUE(pButton->IsSelfOrDescendantOf(pDialog.Get()));
    // A null ancestor is accepted for any control, so callers can pass null to mean no
    // restriction.
    EXPECT_TRUE(pButton->IsSelfOrDescendantOf(nullptr));
    EXPECT_FALSE(pDialog->IsSelfOrDescendantOf(pButton.Get()));
    EXPECT_TRUE(pLoose->IsShownInChain(true));
    pDialog->m_nStyle &= ~STYLE_VISIBLE;
    // The argument chooses whether the ancestors count: the button's own visible bit is still set,
    // and only the query with true notices the hidden dialog.
    EXPECT_TRUE(pButton->IsShownInChain(false));
    EXPECT_FALSE(pButton->IsShownInChain(true));
    pLoose->Destroy();
}

}  // namespace
}  // namespace ControlsTests
