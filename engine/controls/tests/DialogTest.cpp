/*
 * Checks how a dialog steers the focus from the keyboard, along with free functions for walking
 * children, scoring directions and handling radio groups. Key dispatches a key press to the
 * focused control, from where it bubbles to the dialog when unhandled; the result is read back
 * through FocusName and, from the journal shared by buttons and dialogs, through KeysOf. Children
 * are searched in the order of their creation, and making one that is a tab stop can already move
 * the focus, so the order of the Make calls is part of the setup.
 */
#include "engine/controls/Dialog.h"
#include "engine/controls/tests/JournalControl.h"
#include "engine/graphics/Graphics.h"
#include "tests/support/PlaceBuilder.h"

#include <string>
#include <vector>

namespace ControlsTests {
namespace {

using namespace Engine::Controls;
using Engine::Geometry::CIntRect;

constexpr uint32_t kTabStop = kChildVisible | STYLE_TABSTOP;

// A journal control that answers a dialog code, as default and cancel buttons do.
class CCodeButton : public CJournalControl {
public:
    using CJournalControl::CJournalControl;
    int32_t GetDialogCode() override { return m_nDialogCode; }
    // In the tests below 1 makes a button the one for Enter and 2 the one for Escape; 0 is a plain
    // control.
    int32_t m_nDialogCode = 0;
};

// A dialog that writes down the messages it receives.
class CJournalDialog : public CDialog {
public:
    explicit CJournalDialog(CJournal* pJournal) : m_pJournal(pJournal) {}
    // Writes the entry before the base class acts, so messages sent from within its handling land
    // in the journal after their cause. Handled and unhandled messages are recorded alike.
    bool HandleMessage(CControlMessage& message) override {
        SEntry entry{"dialog", message.m_nKind};
        entry.key = message.m_nKey;
        m_pJournal->entries.push_back(entry);
        return CDialog::HandleMessage(message);
    }
    // Borrowed from the fixture, so the journal has to outlive the dialog.
    CJournal* m_pJournal;
};

class DialogTest : public DesktopFixture {
protected:
    CRefPtr<CJournalDialog> MakeDialog(CBaseControl* pParent, uint32_t nStyle = STYLE_VISIBLE) {
        CRefPtr<CJournalDialog> pDialog(new CJournalDialog(&journal));
        pDialog->Create(&desktop, CRefPtr<CBaseControl>(pParent), 0, 0, 300, 200, Engine::CString(), nStyle, 0);
        return pDialog;
    }
    CRefPtr<CCodeButton> MakeButton(const std::string& sName, CBaseControl* pParent, int32_t x, int32_t y,
                                    uint32_t nStyle = kTabStop, int32_t nCode = 0) {
        CRefPtr<CCodeButton> pButton(new CCodeButton(&journal, sName));
        // Set before Create, since the dialog can react to a new child while it is being added,
        // for instance by giving it the focus.
        pButton->m_nDialogCode = nCode;
        pButton->Create(&desktop, CRefPtr<CBaseControl>(pParent), x, y, 40, 20, Engine::CString(), nStyle, 0);
        return pButton;
    }
    // A key pressed while the focus has it: unhandled keys bubble from the focus to its dialog.
    bool Key(int32_t nKey, int32_t nModifiers = 0, CBaseControl* pTarget = nullptr) {
        // An explicit target starts the key at another control without moving the focus first.
        CBaseControl* pReceiver = pTarget ? pTarget : desktop.GetFocus();
        CControlMessage message{};
        message.m_nKind = CM_KEYDOWN;
        message.m_nKey = nKey;
        message.m_nModifiers = nModifiers;
        message.m_pTarget = pReceiver;
        return CControlMessage::Dispatch(message, CRefPtr<CBaseControl>(pReceiver));
    }
    std::string FocusName() {
        auto* pFocus = dynamic_cast<CJournalControl*>(desktop.GetFocus());
        // The name "other" stands for a focus on something that is not a journal control, such as
        // the dialog itself, and "none" for no focus at all.
        return pFocus ? pFocus->m_sName : desktop.GetFocus() ? "other" : "none";
    }
    // Repeated deliveries are kept, so a key that reaches a control twice shows up as two entries.
    std::vector<int32_t> KeysOf(const std::string& sWho) const {
        std::vector<int32_t> keys;
        for (const SEntry& entry : journal.OfKind(CM_KEYDOWN))
            if (entry.who == sWho)
                keys.push_back(entry.key);
        return keys;
    }
};

TEST_F(DialogTest, TabAndShiftTabCycleThroughTheTabStops) {
    auto pDialog = MakeDialog(Root());
    auto pFirst = MakeButton("first", pDialog.Get(), 0, 0);
    // Sits between two tab stops without being one, so the walks have to step over it.
    auto pLabel = MakeButton("label", pDialog.Get(), 0, 30, kChildVisible);
    auto pSecond = MakeButton("second", pDialog.Get(), 0, 60);
    auto pThird = MakeButton("third", pDialog.Get(), 0, 90);
    EXPECT_EQ(FocusName(), "first");
    std::vector<std::string> order;
    // As many presses as there are tab stops, so the last one wraps from third back to first.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Key(15));
        order.push_back(FocusName());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"second", "third", "first"}));
    EXPECT_TRUE(Key(15, MOD_SHIFT));
    EXPECT_EQ(FocusName(), "third");
    EXPECT_TRUE(Key(15, MOD_SHIFT));
    EXPECT_EQ(FocusName(), "second");
}

TEST_F(DialogTest, AddedTabStopsTakeTheFocusOnlyWhenNoChildOfTheDialogHasIt) {
    auto pDialog = MakeDialog(Root());
    auto pLabel = MakeButton("label", pDialog.Get(), 0, 0, kChildVisible);
    EXPECT_EQ(desktop.GetFocus(), Root());
    // The label left the focus with the root, so this first tab stop takes it. The second one then
    // finds the focus already inside the dialog and leaves it there.
    auto pFirst = MakeButton("first", pDialog.Get(), 0, 30);
    auto pSecond = MakeButton("second", pDialog.Get(), 0, 60);
    EXPECT_EQ(FocusName(), "first");
    // The focus on the label (a child of the dialog) stays there.
    desktop.SetFocus(pLabel.Get());
    auto pThird = MakeButton("third", pDialog.Get(), 0, 90);
    EXPECT_EQ(FocusName(), "label");
}

TEST_F(DialogTest, FocusNextTabStopFromOutsideTakesTheFirstOrClearsTheFocus) {
    auto pOutside = Make("outside", Root(), 500, 0, 10, 10, STYLE_VISIBLE);
    auto pDialog = MakeDialog(Root());
    auto pLabel = MakeButton("label", pDialog.Get(), 0, 0, kChildVisible);
    auto pFirst = MakeButton("first", pDialog.Get(), 0, 30);
    auto pSecond = MakeButton("second", pDialog.Get(), 0, 60);
    desktop.SetFocus(pOutside.Get());
    pDialog->FocusNextTabStop();
    EXPECT_EQ(FocusName(), "first");
    desktop.SetFocus(pOutside.Get());
    // Going backwards from outside starts at the end of the list, so the last tab stop is chosen.
    pDialog->FocusPrevTabStop();
    EXPECT_EQ(FocusName(), "second");
    // From the label (no tab stop) to the next tab stop after it.
    desktop.SetFocus(pLabel.Get());
    pDialog->FocusNextTabStop();
    EXPECT_EQ(FocusName(), "first");

    auto pEmpty = MakeDialog(Root());
    MakeButton("plain", pEmpty.Get(), 0, 0, kChildVisible);
    desktop.SetFocus(pOutside.Get());
    // With no tab stop to go to, the focus does not stay outside but is cleared.
    pEmpty->FocusNextTabStop();
    EXPECT_EQ(desktop.GetFocus(), nullptr);
    // Without any focus nothing happens.
    pDialog->FocusNextTabStop();
    EXPECT_EQ(desktop.GetFocus(), nullptr);
}

TEST_F(DialogTest, TabStopWalksWrapToTheStartAndFindNothingFromNone) {
    auto pDialog = MakeDialog(Root());
    auto pA = MakeButton("a", pDialog.Get(), 0, 0, kChildVisible);
    auto pB = MakeButton("b", pDialog.Get(), 0, 30, kChildVisible);
    auto pC = MakeButton("c", pDialog.Get(), 0, 60, kChildVisible);
    auto pStranger = Make("stranger", Root(), 500, 0, 10, 10, STYLE_VISIBLE);
    CBaseControl* d = pDialog.Get();
    // No tab stop at all: from none there is nothing, from a real start the start itself when wrapping.
    EXPECT_EQ(GetNextTabStop(d, nullptr, true), nullptr);
    EXPECT_EQ(GetPrevTabStop(d, nullptr, true), nullptr);
    // A control that is no child of the dialog counts as no start at all, even with wrapping.
    EXPECT_EQ(GetNextTabStop(d, pStranger.Get(), true), nullptr);
    // A wrapped walk that finds nothing ends at its start and returns it, although b is no tab
    // stop.
    EXPECT_EQ(GetNextTabStop(d, pB.Get(), true), pB);
    EXPECT_EQ(GetPrevTabStop(d, pB.Get(), true), pB);
    EXPECT_EQ(GetNextTabStop(d, pB.Get(), false), nullptr);

    pA->m_nStyle |= STYLE_TABSTOP;
    EXPECT_EQ(GetNextTabStop(d, nullptr, false), pA);
    EXPECT_EQ(GetNextTabStop(d, pB.Get(), false), nullptr);
    // The only tab stop lies before b, so going forwards reaches it by wrapping alone; without
    // that the search ends after c.
    EXPECT_EQ(GetNextTabStop(d, pB.Get(), true), pA);
    EXPECT_EQ(GetPrevTabStop(d, nullptr, false), pA);
    EXPECT_EQ(GetPrevTabStop(d, pA.Get(), false), nullptr);
    EXPECT_EQ(GetPrevTabStop(d, pA.Get(), true), pA);

    // These walk the bare child list and ignore the tab-stop bit. From null, forwards gives the
    // first child and backwards the last.
    EXPECT_EQ(GetNextChild(d, nullptr, false), pA);
    EXPECT_EQ(GetNextChild(d, pC.Get(), false), nullptr);
    EXPECT_EQ(GetNextChild(d, pC.Get(), true), pA);
    EXPECT_EQ(GetPrevChild(d, nullptr, false), pC);
    EXPECT_EQ(GetPrevChild(d, pA.Get(), true), pC);
    EXPECT_EQ(GetPrevChild(d, pA.Get(), false), nullptr);
}

TEST_F(DialogTest, EscapeAndEnterPressTheCancelAndDefaultButtonsWhenTheyCanAct) {
    auto pDialog = MakeDialog(Root());
    auto pParentSpy = Make("spy", Root(), 500, 0, 10, 10, STYLE_VISIBLE);
    auto pEdit = MakeButton("edit", pDialog.Get(), 0, 0);
    // Not a tab stop: never the default button.
    auto pHidden = MakeButton("notab", pDialog.Get(), 0, 30, kChildVisible, 1);
    ASSERT_EQ(FocusName(), "edit");

    journal.Clear();
    // There is no cancel button yet, and the one candidate for Enter is no tab stop. The dialog
    // still reports both keys as handled, so they do not bubble on to its parent.
    EXPECT_TRUE(Key(1));
    EXPECT_TRUE(Key(28));
    EXPECT_EQ(FocusName(), "edit");
    EXPECT_TRUE(KeysOf("notab").empty());

    auto pOk = MakeButton("ok", pDialog.Get(), 0, 60, kTabStop | STYLE_DISABLED, 1);
    auto pCancel = MakeButton("cancel", pDialog.Get(), 60, 60, kTabStop, 2);
    journal.Clear();
    EXPECT_TRUE(Key(28));
    EXPECT_EQ(FocusName(), "edit");
    pOk->m_nStyle &= ~STYLE_DISABLED;
    pOk->m_nStyle |= STYLE_INPUT_BLOCKED;
    EXPECT_TRUE(Key(28));
    EXPECT_EQ(FocusName(), "edit");
    EXPECT_TRUE(KeysOf("ok").empty());
    // Nor while the dialog itself is disabled.
    pOk->m_nStyle &= ~STYLE_INPUT_BLOCKED;
    pDialog->m_nStyle |= STYLE_DISABLED;
    EXPECT_TRUE(Key(28));
    EXPECT_EQ(FocusName(), "edit");
    EXPECT_TRUE(KeysOf("ok").empty());

    pDialog->m_nStyle &= ~STYLE_DISABLED;
    // The key starts at the edit and bubbles to the dialog, which focuses the default button and
    // hands it the same key.
    EXPECT_TRUE(Key(28, 0, pEdit.Get()));
    EXPECT_EQ(FocusName(), "ok");
    EXPECT_EQ(KeysOf("ok"), (std::vector<int32_t>{28}));

    desktop.SetFocus(pEdit.Get());
    // Key 240 is treated like key 1 and goes to the cancel button.
    EXPECT_TRUE(Key(240));
    EXPECT_EQ(FocusName(), "cancel");
    EXPECT_EQ(KeysOf("cancel"), (std::vector<int32_t>{240}));
    EXPECT_TRUE(Key(1, 0, pDialog.Get()));
    EXPECT_EQ(KeysOf("cancel"), (std::vector<int32_t>{240, 1}));
    // A default button that leaves Enter unhandled gets it once: the key bubbling up from it is not sent back.
    journal.Clear();
    EXPECT_TRUE(Key(28, 0, pOk.Get()));
    EXPECT_EQ(KeysOf("ok"), (std::vector<int32_t>{28}));
    EXPECT_EQ(FocusName(), "ok");
}

TEST_F(DialogTest, KeysTheDialogDoesNotKnowBubbleAndFocusMessagesStopAtIt) {
    auto pOuter = Make("outer", Root(), 0, 0, 400, 400, STYLE_VISIBLE);
    // Placed under a journal control, so that keys the dialog lets through are seen by outer.
    auto pDialog = MakeDialog(pOuter.Get(), kChildVisible);
    auto pButton = MakeButton("button", pDialog.Get(), 0, 0);
    journal.Clear();
    EXPECT_TRUE(Key(1));
    EXPECT_TRUE(KeysOf("outer").empty());
    Key(30);
    EXPECT_EQ(KeysOf("outer"), (std::vector<int32_t>{30}));
    desktop.SetFocus(pDialog.Get());
    EXPECT_EQ(desktop.GetFocus(), pDialog.Get());
    // The dialog never becomes the caret owner.
    EXPECT_NE(desktop.GetCaretOwner(), pDialog.Get());
}

TEST_F(DialogTest, ArrowKeysMoveToTheNearestTabStopInTheirDirection) {
    auto pDialog = MakeDialog(Root());
    auto pLeft = MakeButton("left", pDialog.Get(), 0, 0);
    auto pRight = MakeButton("right", pDialog.Get(), 60, 0);
    auto pLower = MakeButton("lower", pDialog.Get(), 30, 40);
    struct SCase {
        CBaseControl* from;
        int32_t key;
        std::string to;
    };
    // The centres are (20, 10) for left, (80, 10) for right and (50, 50) for lower. Going up from
    // lower, both upper buttons are 30 off to the side; left wins, in line with the scorers below,
    // where an offset of -30 ranks 60 and one of 30 ranks 61. With nothing in a direction the
    // focus stays.
    const SCase cases[] = {
        {pLeft.Get(), 205, "right"}, {pRight.Get(), 203, "left"}, {pLeft.Get(), 208, "lower"},
        {pRight.Get(), 208, "lower"}, {pLower.Get(), 200, "left"}, {pLeft.Get(), 203, "left"},
        {pLower.Get(), 208, "lower"},
    };
    for (const SCase& c : cases) {
        desktop.SetFocus(c.from);
        EXPECT_TRUE(Key(c.key));
        EXPECT_EQ(FocusName(), c.to) << "key " << c.key;
    }
    // Nearer on the right: the right one.
    pLower->MoveWindow(50, 40, 90, 60);
    // The centre of lower is now at x 70, which is 10 from right and 50 from left.
    desktop.SetFocus(pLower.Get());
    Key(200);
    EXPECT_EQ(FocusName(), "right");
    // With the focus outside the dialog arrows do nothing.
    auto pOutside = Make("outside", Root(), 500, 0, 10, 10, STYLE_VISIBLE);
    desktop.SetFocus(pOutside.Get());
    EXPECT_TRUE(Key(205, 0, pDialog.Get()));
    EXPECT_EQ(FocusName(), "outside");
}

TEST_F(DialogTest, ScorersRankStraightLinesFirstThenCrossOffsetThenDistance) {
    const CIntRect from{0, 0, 20, 20};  // centre (10, 10)
    struct SCase {
        FDirectionScorer scorer;
        CIntRect candidate;
        int64_t score;
    };
    // A score is the rank of the sideways offset times 65536 plus the distance between the
    // centres, so the offset outweighs the distance. The rank is twice the offset's size, plus one
    // when it is not negative: 1 for a straight line, 20 for e = -10, 21 for e = 10. Smaller
    // scores are better, except that 0 means no candidate in that direction.
    const SCase cases[] = {
        {ScoreRight, {30, 0, 50, 20}, 1 * 65536 + 30},   // straight: e = 0
        {ScoreRight, {30, -10, 50, 10}, 20 * 65536 + 30}, // above: e = -10
        {ScoreRight, {30, 10, 50, 30}, 21 * 65536 + 30},  // below: e = 10
        {ScoreRight, {-30, 0, -10, 20}, 0},               // wrong side
        {ScoreRight, {0, 0, 20, 20}, 0},                  // itself
        {ScoreLeft, {-30, 0, -10, 20}, 1 * 65536 + 30},
        {ScoreUp, {5, -40, 25, -20}, 11 * 65536 + 40},
        {ScoreDown, {-5, 30, 15, 50}, 10 * 65536 + 30},
        {ScoreDown, {0, -1, 20, 19}, 0},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.scorer(from, c.candidate), c.score) << c.candidate.left << ", " << c.candidate.top;
}

TEST_F(DialogTest, CheckRadioButtonClearsOnlyTheButtonsGroup) {
    auto pDialog = MakeDialog(Root());
    const uint32_t kChecked = kChildVisible | STYLE_CHECKED;
    // The group bit marks where a group begins, so a, b and c form one group and d and e the next.
    // The buttons share one spot, since the order of the children decides and not their position.
    auto pA = MakeButton("a", pDialog.Get(), 0, 0, kChecked | STYLE_GROUP);
    auto pB = MakeButton("b", pDialog.Get(), 0, 0, kChildVisible);
    auto pC = MakeButton("c", pDialog.Get(), 0, 0, kChecked);
    auto pD = MakeButton("d", pDialog.Get(), 0, 0, kChecked | STYLE_GROUP);
    auto pE = MakeButton("e", pDialog.Get(), 0, 0, kChecked);
    CheckRadioButton(pB.Get());
    auto checked = [](const CRefPtr<CCodeButton>& p) { return (p->m_nStyle & STYLE_CHECKED) != 0; };
    EXPECT_EQ(std::vector<bool>({checked(pA), checked(pB), checked(pC), checked(pD), checked(pE)}),
              std::vector<bool>({false, true, false, true, true}));
    EXPECT_EQ(GetGroupFirst(pC.Get()), pA);
    EXPECT_EQ(GetGroupLast(pA.Get()), pC);
    EXPECT_EQ(GetGroupFirst(pE.Get()), pD);
    EXPECT_EQ(GetGroupLast(pD.Get()), pE);
    // Without any group style the whole list is one group.
    pA->m_nStyle &= ~STYLE_GROUP;
    pD->m_nStyle &= ~STYLE_GROUP;
    CheckRadioButton(pE.Get());
    EXPECT_EQ(std::vector<bool>({checked(pA), checked(pB), checked(pC), checked(pD), checked(pE)}),
              std::vector<bool>({false, false, false, false, true}));
}

TEST_F(DialogTest, TheBackgroundSpriteStaysAtItsPlaceAndFollowsTheDialog) {
    ASSERT_TRUE(graphics.CreateQuadBatch());
    TestSupport::CPlaceBuilder place(&graphics);
    place.Object().At(100, 50).Size(200, 100).Sprite(1);
    TestSupport::CTestSpriteObject* pObject = place.Last();
    CRefPtr<CJournalDialog> pDialog(new CJournalDialog(&journal));
    pDialog->CreateFromPlaceObject(&desktop, CRefPtr<CBaseControl>(Root()), pObject, nullptr,
                                   Engine::CString(), STYLE_VISIBLE, 0);
    auto pChild = MakeButton("child", pDialog.Get(), 0, 0);
    journal.Clear();
    // Collects over all draws: two entries after two draws mean one background quad each, and a
    // third draw without a sprite must leave the count at 2.
    std::vector<std::pair<float, float>> at;
    const auto draw = [&] {
        graphics.ClearCalls();
        desktop.DrawWindow(nullptr, nullptr);
        // The background: one opaque quad of the whole object's size.
        for (const TestSupport::SDrawnQuad& quad : graphics.DrawnQuads()) {
            // Picked by exact size. The child measures 40 by 20, so it cannot be taken for the
            // background.
            if (quad.right - quad.left == 200.0f && quad.bottom - quad.top == 100.0f) {
                EXPECT_EQ(quad.color, 0xFFFFFFFFu);
                at.emplace_back(quad.left, quad.top);
            }
        }
    };
    draw();
    // A reference to the live rectangle; the four sums below are worked out before MoveWindow
    // changes it.
    const CIntRect& w = pDialog->m_rcWindow;
    pDialog->MoveWindow(w.left + 10, w.top + 10, w.right + 10, w.bottom + 10);
    draw();
    EXPECT_EQ(at, (std::vector<std::pair<float, float>>{{100.0f, 50.0f}, {110.0f, 60.0f}}));
    // The children are painted after it.
    EXPECT_EQ(journal.OfKind(-2).size(), 2u);

    // Without a sprite nothing is drawn.
    pObject->m_nFrameCount = 0;
    draw();
    EXPECT_EQ(at.size(), 2u);
}

}  // namespace
}  // namespace ControlsTests
