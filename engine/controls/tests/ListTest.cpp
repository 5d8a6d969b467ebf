/*
 * Tests the list control inside a running desktop: layout, scrolling, hit testing, tree
 * collapsing, selection, notifications and drawing. Most tests build a list in the dialog with
 * MakeList, act on it through routed mouse input or direct calls, and then compare item boxes,
 * selection and the notifications gathered by the dialog's callback. That callback accepts only
 * messages from the list held in the fixture, which each MakeList call replaces. Tests that need
 * several lists therefore destroy one before making the next.
 */
#include "engine/controls/List.h"
#include "engine/controls/tests/ControlsTestFont.h"
#include "engine/controls/tests/JournalControl.h"

#include <string>
#include <tuple>
#include <vector>

namespace ControlsTests {
namespace {

using namespace Engine::Controls;
using Engine::CRefPtr;

// A notification as the dialog received it.
struct SNotify {
    int32_t code;
    CBaseControl* sender;
    Engine::CReferenced* object;
    // Lets EXPECT_EQ compare whole vectors of notifications. Sender and object match by address,
    // not by content.
    bool operator==(const SNotify& o) const {
        return std::tie(code, sender, object) == std::tie(o.code, o.sender, o.object);
    }
};

// Counts the clicks its actions saw, by item text.
class CRecordingActions : public IListItemActionFactory {
public:
    class CAction : public IListItemAction {
    public:
        // The log belongs to the factory, so an action must not be invoked once its factory is
        // gone.
        explicit CAction(std::vector<std::string>* pLog) : m_pLog(pLog) {}
        void Invoke(CListItem* pItem) override { m_pLog->push_back(pItem->m_sText.CStr()); }
        std::vector<std::string>* m_pLog;
    };
    std::unique_ptr<IListItemAction> CreateAction() override { return std::make_unique<CAction>(&clicks); }
    std::vector<std::string> clicks;
};

// A dialog at (100, 100); lists are placed at (10, 10) in it, so a list point (x, y) is the desktop point
// (110 + x, 110 + y). The test font makes every row 20 pixels high and every letter 10 wide.
class ListTest : public DesktopFixture {
protected:
    void SetUp() override {
        pDialog = Make("dialog", Root(), 100, 100, 400, 400, STYLE_VISIBLE);
        // The font is set on the dialog before any list exists in it. The test without a font has
        // to put its list elsewhere for this reason.
        pDialog->SetFontRecursive(MakeTestFont(&graphics).Get(), false);
        pDialog->m_onMessage = [this](CControlMessage& message) {
            // The sender check keeps out notifications from other controls, such as the scroll
            // bar's, which reach the dialog too.
            if (message.m_nKind == CM_NOTIFY && message.m_pControl == pList.Get())
                notifies.push_back({message.m_nNotifyCode, message.m_pControl, message.m_pObject});
        };
    }
    void TearDown() override {
        // The callback is dropped first because it may refer to the list, and messages sent while
        // the list is destroyed should not reach it. A test that has already destroyed its last
        // list gets a second Destroy here.
        pDialog->m_onMessage = nullptr;
        if (pList)
            pList->Destroy();
    }

    CList* MakeList(int32_t nWidth, int32_t nHeight, uint32_t nBits = 0) {
        // Stored in the fixture before Create, so the dialog's callback already knows the sender
        // if a notification comes during creation.
        pList = CRefPtr<CList>(new CList());
        pList->Create(&desktop, CRefPtr<CBaseControl>(pDialog.Get()), 10, 10, nWidth, nHeight, Engine::CString(),
                      CList::kDefaultStyle | nBits, 7);
        return pList.Get();
    }
    void MoveTo(int32_t x, int32_t y) {
        const Engine::CMouseState& mouse = input.GetMouse();
        // The movement is worked out from the old position before Mouse overwrites it. Going from
        // list point (20, 30) to (20, 90) gives the desktop point (130, 200) with a movement of 0,
        // 60.
        Mouse(110 + x, 110 + y, 110 + x - mouse.m_x, 110 + y - mouse.m_y);
        Buttons({0}, {0});
        Route();
    }
    // Takes three passes: a move with the button up, a press and a release. Route clears the
    // movement after the first, so press and release happen with the mouse at rest.
    void ClickAt(int32_t x, int32_t y) {
        MoveTo(x, y);
        Buttons({0}, {1});
        Route();
        Buttons({1}, {0});
        Route();
    }
    // The order is left, top, right, bottom. Boxes are in content coordinates and do not shift
    // with scrolling.
    static std::vector<int32_t> Box(const CListItem* pItem) {
        return {pItem->left, pItem->top, pItem->right, pItem->bottom};
    }

    CRefPtr<CJournalControl> pDialog;
    CRefPtr<CList> pList;
    std::vector<SNotify> notifies;
};

TEST_F(ListTest, RowsThatDoNotFitShowTheScrollBarUntilTheItemsAreCleared) {
    // This local hides the fixture's counted pointer of the same name. Both refer to the same
    // list, and the fixture's one keeps it alive.
    CList* pList = MakeList(200, 100);
    CSlider* pBar = pList->GetScrollBar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->GetParent(), pList);
    const auto& bar = pBar->m_rcWindow;
    // The rectangle is relative to the list: 16 pixels wide against the right edge of 200, over
    // the full height.
    EXPECT_EQ(std::vector<int32_t>({bar.left, bar.top, bar.right, bar.bottom}),
              std::vector<int32_t>({184, 0, 200, 100}));
    EXPECT_FALSE(pBar->m_nStyle & STYLE_VISIBLE);
    for (int i = 0; i < 10; ++i)
        pList->AddItem("row", i);
    EXPECT_EQ(pList->GetRowCount(), 10);
    // Row 9 starts at 9 * 20 = 180. A column whose width was never set is 10000 wide, hence the
    // right edge.
    EXPECT_EQ(Box(pList->GetItem(9)), (std::vector<int32_t>{0, 180, 10000, 200}));
    EXPECT_EQ(pList->GetItem(9)->m_nData, 9);
    // Rows ending at 20, 40, 60 and 80 fit; the fifth ends at 100, not below it.
    EXPECT_TRUE(pBar->m_nStyle & STYLE_VISIBLE);
    // The highest position is 10 rows less the 4 that count as fitting, which is 6.
    EXPECT_EQ(std::make_pair(pBar->m_nMinimum, pBar->m_nMaximum), std::make_pair(0, 6));

    // The scroll position picks the first visible row; a click hits the rows from there on.
    pBar->SetPosition(3);
    EXPECT_EQ(pList->GetFirstVisibleItem(), 3);
    EXPECT_EQ(pList->GetViewOrigin(), 60);
    // With the origin at 60, row 7 covers 140 to 160 and ends exactly at the list's bottom edge,
    // which still counts as visible. Row 8 starts there and does not.
    EXPECT_TRUE(pList->IsItemVisible(pList->GetItem(7)));
    EXPECT_FALSE(pList->IsItemVisible(pList->GetItem(8)));
    EXPECT_FALSE(pList->IsItemVisible(pList->GetItem(2)));
    // The point's y of 25 plus the origin of 60 is 85, inside row 4, which covers 80 to 100.
    ClickAt(50, 25);
    EXPECT_EQ(pList->GetSelection(), pList->GetItem(4));

    // Clearing scrolls to the top, telling the list's parent through the scroll bar, and leaves the bar shown.
    journal.Clear();
    pList->ClearItems();
    EXPECT_EQ(pBar->m_nPosition, 0);
    EXPECT_EQ(pList->GetSelection(), nullptr);
    EXPECT_EQ(pList->GetItemCount(), 0);
    // The journal was emptied just before ClearItems, so notifications from SetPosition and the
    // click are not counted.
    EXPECT_EQ(journal.OfKind(CM_NOTIFY).size(), 1u);
    EXPECT_TRUE(pBar->m_nStyle & STYLE_VISIBLE);
    // The bar's visibility follows the row count only when the layout runs, so it takes this call
    // to hide it.
    pList->Layout();
    EXPECT_FALSE(pBar->m_nStyle & STYLE_VISIBLE);
    EXPECT_EQ(pList->HitTestItem(5, 5), nullptr);
}

TEST_F(ListTest, CellsTakeTheirColumnsWidthsAndGridLinesAddAPixel) {
    struct SCase {
        uint32_t nBits;
        int32_t nHeadSpan;
        std::vector<int32_t> head, second, third, nextRow;
    };
    // Columns are 50 and 30 wide, so their edges are at 50 and 80. Grid lines do not move these
    // edges: the line takes the first pixel of the following cell, which then covers 51 to 80.
    // Between rows the line adds a pixel instead, so the next row runs from 21 to 41 and keeps its
    // full height of 20.
    const SCase cases[] = {
        {0, 1, {0, 0, 50, 20}, {50, 0, 80, 20}, {80, 0, 10080, 20}, {0, 20, 50, 40}},
        {CList::kStyleGridLines, 1, {0, 0, 50, 20}, {51, 0, 80, 20}, {81, 0, 10080, 20}, {0, 21, 50, 41}},
        // A cell spanning two columns takes both widths; the next cell starts after them.
        {0, 2, {0, 0, 80, 20}, {80, 0, 10080, 20}, {10080, 0, 20080, 20}, {0, 20, 50, 40}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "bits " << c.nBits << ", span " << c.nHeadSpan);
        CList* pList = MakeList(200, 100, c.nBits);
        pList->GetColumn(0).m_nWidth = 50;
        pList->GetColumn(1).m_nWidth = 30;
        CListItem* pHead = pList->AddItem("ab");
        pHead->m_nColumnSpan = c.nHeadSpan;
        // The head item stands in column 0 and owns a chain of further cells, linked through
        // m_pNextCell. Each cell also needs m_pRowHead set by hand to lead back to the head.
        pHead->m_pFirstCell = pList->CreateCellItem();
        pHead->m_pFirstCell->m_sText = "cd";
        pHead->m_pFirstCell->m_pRowHead = pHead;
        pHead->m_pFirstCell->m_pNextCell = pList->CreateCellItem();
        pHead->m_pFirstCell->m_pNextCell->m_pRowHead = pHead;
        CListItem* pNext = pList->AddItem("x");
        // Widths, span and cells were changed directly on the objects, so the boxes are worked out
        // again before they are compared.
        pList->Layout();
        EXPECT_EQ(Box(pHead), c.head);
        EXPECT_EQ(Box(pHead->m_pFirstCell.get()), c.second);
        EXPECT_EQ(Box(pHead->m_pFirstCell->m_pNextCell.get()), c.third);
        EXPECT_EQ(Box(pNext), c.nextRow);
        // A point in the second cell hits that cell; past the last cell's right edge nothing is hit.
        EXPECT_EQ(pList->HitTestItem(c.second[0] + 1, 5), pHead->m_pFirstCell.get());
        EXPECT_EQ(pList->HitTestItem(c.third[2], 5), nullptr);
        // The next case puts its list in the same place in the same dialog, so this one must go
        // first.
        pList->Destroy();
    }
}

TEST_F(ListTest, CollapsingAnItemRemovesItsDescendantsRows) {
    CList* pList = MakeList(200, 200, CList::kStyleTreeLines);
    CListItem* a = pList->AddItem("a", -1, CListItem::FLAG_HAS_CHILDREN);
    CListItem* b = pList->AddItem("b", -1, CListItem::FLAG_HAS_CHILDREN);
    CListItem* c = pList->AddItem("c");
    CListItem* d = pList->AddItem("d");
    // Parents are linked after the items are added. The list order stays a, b, c, d, with c two
    // levels deep and d at the top level.
    b->m_pParentItem = a;
    c->m_pParentItem = b;
    pList->Layout();
    EXPECT_EQ(c->GetDepth(), 2);
    EXPECT_EQ(pList->GetRowCount(), 4);

    // The expand box of depth n spans x [12n + 2, 12n + 10) and 4 pixels around the row's middle.
    EXPECT_EQ(pList->HitTestExpandBox(2, 10), a);
    EXPECT_EQ(pList->HitTestExpandBox(10, 10), nullptr);
    EXPECT_EQ(pList->HitTestExpandBox(5, 15), nullptr);
    // b has depth 1, so its box starts at x = 12 + 2 = 14. Its row has its middle at 30, so 26 is
    // the first y that hits.
    EXPECT_EQ(pList->HitTestExpandBox(14, 26), b);
    EXPECT_EQ(pList->HitTestExpandBox(14, 45), nullptr);

    // rowItems gives the item index shown in each row, and itemRows the row of each item. A hidden
    // item reports the number of shown rows before it, which is also the row of the next shown
    // item: once b is collapsed, c and d both give 2.
    struct SStep {
        int32_t x, y;
        std::vector<int32_t> rowItems, itemRows;
    };
    const SStep steps[] = {
        // Collapsing b hides c; collapsing a hides b and c; opening a shows b again with c still hidden.
        {15, 30, {0, 1, 3}, {0, 1, 2, 2}},
        {5, 10, {0, 3}, {0, 1, 1, 1}},
        {5, 10, {0, 1, 3}, {0, 1, 2, 2}},
    };
    // The steps build on each other, since a collapsed state carries over to the next click. The
    // points (15, 30) and (5, 10) lie in the boxes of b and a.
    for (const SStep& step : steps) {
        SCOPED_TRACE(testing::Message() << "click " << step.x << ", " << step.y);
        ClickAt(step.x, step.y);
        std::vector<int32_t> rowItems, itemRows;
        for (int32_t r = 0; r < pList->GetRowCount(); ++r)
            rowItems.push_back(pList->GetRowItem(r));
        for (int32_t i = 0; i < pList->GetItemCount(); ++i)
            itemRows.push_back(pList->GetItemRow(i));
        EXPECT_EQ(rowItems, step.rowItems);
        EXPECT_EQ(itemRows, step.itemRows);
    }
    // d is in the third shown row, so its top is 2 * 20 = 40.
    EXPECT_EQ(d->top, 40);
    // Toggling a box selects nothing and tells nobody.
    EXPECT_EQ(pList->GetSelection(), nullptr);
    EXPECT_TRUE(notifies.empty());
}

TEST_F(ListTest, AClickSelectsTheRowHeadNotifiesTheParentAndRunsTheItemsAction) {
    CList* pList = MakeList(300, 100);
    // With this width x = 150 falls in the second cell and x = 50 in the head item, while y = 25
    // is the second row for both.
    pList->GetColumn(0).m_nWidth = 100;
    CRecordingActions actions;
    pList->AddItem("first");
    CListItem* pHead = pList->AddItem("second");
    pHead->m_pFirstCell = pList->CreateCellItem();
    pHead->m_pFirstCell->m_sText = "cell";
    pHead->m_pFirstCell->m_pRowHead = pHead;
    // Cell and head share one factory, so the logged text is what tells whose action ran.
    pHead->m_pFirstCell->m_pActionFactory = &actions;
    pHead->m_pActionFactory = &actions;
    pList->Layout();

    ClickAt(150, 25);
    // A click on a cell selects the head of its row, yet the action that runs is the cell's own.
    EXPECT_EQ(pList->GetSelection(), pHead);
    EXPECT_EQ(notifies, (std::vector<SNotify>{{0, pList, nullptr}}));
    EXPECT_EQ(actions.clicks, std::vector<std::string>{"cell"});
    ClickAt(50, 25);
    EXPECT_EQ(actions.clicks, (std::vector<std::string>{"cell", "second"}));
    pHead->ReleaseAction();
    EXPECT_EQ(pHead->m_pAction, nullptr);

    // Below the last row nothing changes and nobody is told.
    notifies.clear();
    // The two rows end at 40, so 70 is empty space inside the list.
    ClickAt(50, 70);
    EXPECT_EQ(pList->GetSelection(), pHead);
    EXPECT_TRUE(notifies.empty());
}

TEST_F(ListTest, AParentThatClearsTheListOnTheNotificationDoesNotCrashTheClick) {
    CList* pList = MakeList(300, 100);
    CRecordingActions actions;
    pList->AddItem("first")->m_pActionFactory = &actions;
    // Replaces the fixture's callback, so notifies stays empty here. Clearing the list inside the
    // notification removes the clicked item while its click is still being handled. The empty log
    // shows that the notification comes before the action and that the action is then skipped.
    pDialog->m_onMessage = [pList](CControlMessage& message) {
        if (message.m_nKind == CM_NOTIFY && message.m_nNotifyCode == 0 && message.m_pControl == pList)
            pList->ClearItems();
    };
    ClickAt(5, 5);
    EXPECT_EQ(pList->GetItemCount(), 0);
    EXPECT_TRUE(actions.clicks.empty());
}

TEST_F(ListTest, HotTrackingSelectsTheRowUnderAMovingPointer) {
    // The run without the style is the control case: the same moves must select nothing.
    for (uint32_t nBits : {0u, CList::kStyleHotTrack}) {
        SCOPED_TRACE(nBits);
        CList* pList = MakeList(200, 100, nBits);
        pList->AddItem("a");
        CListItem* b = pList->AddItem("b");
        MoveTo(20, 30);
        EXPECT_EQ(pList->GetSelection(), nBits ? b : nullptr);
        // Off the rows the selection stays.
        MoveTo(20, 90);
        EXPECT_EQ(pList->GetSelection(), nBits ? b : nullptr);
        // Selecting by hot tracking is silent, unlike a click, which sends code 0.
        EXPECT_TRUE(notifies.empty());
        pList->Destroy();
    }
}

TEST_F(ListTest, LosingTheFocusNotifiesCodeTwoWithTheNewFocus) {
    CList* pList = MakeList(200, 100);
    auto pOther = Make("other", pDialog.Get(), 250, 10, 50, 50);
    // The list must hold the focus before it can lose it. Gaining it sends the dialog no
    // notification, as the single entry expected below shows.
    ASSERT_TRUE(desktop.SetFocus(pList));
    ASSERT_TRUE(desktop.SetFocus(pOther.Get()));
    EXPECT_EQ(desktop.GetFocus(), pOther.Get());
    EXPECT_EQ(notifies, (std::vector<SNotify>{{2, pList, pOther.Get()}}));
}

TEST_F(ListTest, KeyCodesInCharMessagesMoveTheSelectionAndScroll) {
    CList* pList = MakeList(200, 100);
    for (int i = 0; i < 10; ++i)
        pList->AddItem("row");
    // Dispatches straight to the list, bypassing the keyboard record and Route. The result tells
    // whether the message was handled.
    auto key = [&](int32_t nKey) {
        CControlMessage message{};
        message.m_nKind = CM_CHAR;
        message.m_nKey = nKey;
        message.m_pTarget = pList;
        return CControlMessage::Dispatch(message, CRefPtr<CBaseControl>(pList));
    };
    // Without a selection the keys do nothing but are handled.
    EXPECT_TRUE(key(208));
    EXPECT_EQ(pList->GetSelection(), nullptr);
    pList->SetSelection(pList->GetItem(0));
    struct SStep {
        int32_t nKey;
        int32_t nSelected, nPosition;
    };
    // Each step starts from the selection the last one left. 208 goes one item down and stops at
    // the last, while 207 and 199 go to the last and the first. With item 9 selected the position
    // is 5, not the maximum of 6, since rows 5 to 9 just fill the 100 pixels. 209 moves the
    // position along with the selection, so item 4 becomes the top row though it was already in
    // view.
    const SStep steps[] = {
        {200, 0, 0}, {208, 1, 0}, {207, 9, 5}, {208, 9, 5}, {199, 0, 0},
        // Five rows are wholly in view (the fifth ends at 100): a page is four items.
        {209, 4, 4}, {201, 0, 0},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.nKey);
        EXPECT_TRUE(key(step.nKey));
        EXPECT_EQ(pList->IndexOfItem(pList->GetSelection()), step.nSelected);
        EXPECT_EQ(pList->GetScrollBar()->m_nPosition, step.nPosition);
    }
    EXPECT_TRUE(key(28));
    // Key 28 sends the same code 0 as a click. It is the only entry, so none of the moves before
    // it notified the dialog.
    EXPECT_EQ(notifies, (std::vector<SNotify>{{0, pList, nullptr}}));
}

TEST_F(ListTest, DrawingFillsTheSelectedRowAndDrawsTreeAndGridLines) {
    ASSERT_TRUE(graphics.CreateQuadBatch());
    CList* pList = MakeList(200, 100, CList::kStyleTreeLines | CList::kStyleGridLines);
    // a starts out collapsed, so b is hidden without any click once a is made its parent.
    CListItem* a = pList->AddItem("a", -1, CListItem::FLAG_HAS_CHILDREN | CListItem::FLAG_COLLAPSED);
    CListItem* b = pList->AddItem("b");
    b->m_pParentItem = a;
    pList->AddItem("c");
    pList->SetSelection(a);
    // Forgets earlier calls, so the quads read below come from this one DrawWindow.
    graphics.ClearCalls();
    desktop.DrawWindow(nullptr, nullptr);
    std::vector<std::vector<float>> fills;
    std::vector<std::pair<float, uint32_t>> glyphs;
    for (const SDrawnQuad& quad : QuadsDrawn(graphics)) {
        // Letters are recognised by their size of 10 by 20, and this check must come before the
        // colour check: the selected row's text is white like the background and would otherwise
        // be taken for a fill. Fills are moved back by 110 into list coordinates, and their fifth
        // number is 1 for the highlight colour.
        if (quad.right - quad.left == 10 && quad.bottom - quad.top == 20)
            glyphs.emplace_back(quad.top, quad.color);
        else if (quad.color == 0xff6a240au || quad.color == 0xff808080u || quad.color == 0xffffffffu)
            fills.push_back({quad.left - 110, quad.top - 110, quad.right - 110, quad.bottom - 110,
                             static_cast<float>(quad.color == 0xff6a240au)});
    }
    // The white background, the highlight right of the indent and expand box, and the row lines under
    // the two shown rows (b is hidden under the collapsed a); the shadow indents are empty at depth 0.
    EXPECT_EQ(fills.front(), (std::vector<float>{0, 0, 200, 100, 0}));
    EXPECT_NE(std::find(fills.begin(), fills.end(), std::vector<float>{12, 0, 200, 20, 1}), fills.end());
    EXPECT_NE(std::find(fills.begin(), fills.end(), std::vector<float>{0, 20, 200, 21, 0}), fills.end());
    EXPECT_NE(std::find(fills.begin(), fills.end(), std::vector<float>{0, 41, 200, 42, 0}), fills.end());
    // "a" in white on the selection, "c" in black on the second shown row.
    EXPECT_EQ(glyphs, (std::vector<std::pair<float, uint32_t>>{{110, 0xffffffffu}, {131, 0xff000000u}}));
}

TEST_F(ListTest, WithoutAFontItemsMeasureNothingAndDrawNoText) {
    ASSERT_TRUE(graphics.CreateQuadBatch());
    pList = CRefPtr<CList>(new CList());
    // The parent is the root and not the dialog, because the dialog was given a font in SetUp. The
    // assertion below makes sure that the list really has none.
    pList->Create(&desktop, CRefPtr<CBaseControl>(Root()), 10, 10, 200, 100, Engine::CString(),
                  CList::kDefaultStyle, 7);
    ASSERT_EQ(pList->GetFont(), nullptr);
    CListItem* a = pList->AddItem("ab");
    pList->AddItem("cd");
    // Starting at -1 shows that Measure itself writes the zeros.
    int32_t w = -1, h = -1;
    a->Measure(w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(0, 0));
    // Items without height still count as rows, but a row with no height has no point that could
    // be hit.
    EXPECT_EQ(pList->GetRowCount(), 2);
    EXPECT_EQ(pList->HitTestItem(0, 0), nullptr);
    pList->SetSelection(a);
    graphics.ClearCalls();
    desktop.DrawWindow(nullptr, nullptr);
    // Background and highlight quads are allowed; only quads of a letter's size would mean that
    // text was drawn.
    for (const SDrawnQuad& quad : QuadsDrawn(graphics))
        EXPECT_FALSE(quad.right - quad.left == 10 && quad.bottom - quad.top == 20);
}

}  // namespace
}  // namespace ControlsTests
