/*
 * Checks how the desktop walks its control tree when painting and updating: which controls are
 * visited, in what order, at which origin and under which clip. Journalling controls record their
 * visits, and the tests compare the recorded names or positions with the expected ones. Several
 * tests change the tree from inside a handler, to fix what a walk does when its list of children
 * changes under it. The caret test reads the quads that reached the graphics object instead, and
 * the last test drives the paint context's stack directly.
 */
#include "engine/controls/tests/JournalControl.h"

#include "engine/graphics/QuadBatch.h"

#include <cstring>
#include <functional>
#include <utility>

namespace ControlsTests {
namespace {

using namespace Engine::Controls;

class PaintTest : public DesktopFixture {
protected:
    // Controls a test made along the way, held until it ends.
    std::vector<CRefPtr<CJournalControl>> m_kept;
    // The controls whose content was painted, in order.
    std::vector<std::string> Painted() const {
        std::vector<std::string> names;
        // Kind -2 is the journal's entry for painted content, -3 for a painted frame and -1 for an
        // update.
        for (const SEntry& entry : journal.OfKind(-2))
            names.push_back(entry.who);
        return names;
    }
    std::vector<std::string> Framed() const {
        std::vector<std::string> names;
        for (const SEntry& entry : journal.OfKind(-3))
            names.push_back(entry.who);
        return names;
    }
};

TEST_F(PaintTest, AWindowPaintsOnlyItsOwnSubtreeAndAHiddenOneNothing) {
    auto pFirst = Make("first", Root(), 0, 0, 100, 100, STYLE_VISIBLE);
    auto pInFirst = Make("inFirst", pFirst.Get(), 0, 0, 10, 10);
    auto pSecond = Make("second", Root(), 200, 0, 100, 100, STYLE_VISIBLE);
    auto pInSecond = Make("inSecond", pSecond.Get(), 0, 0, 10, 10);
    auto pHidden = Make("hidden", Root(), 400, 0, 100, 100, 0);
    // Empties the journal after the controls are made, so the check for no entries sees only the
    // drawing.
    journal.Clear();

    // The hidden window is named directly as the one to draw, and still neither it nor a frame may
    // be recorded.
    desktop.DrawWindow(pHidden.Get(), nullptr);
    EXPECT_TRUE(journal.entries.empty());

    desktop.DrawWindow(pSecond.Get(), nullptr);
    EXPECT_EQ(Painted(), (std::vector<std::string>{"second", "inSecond"}));
    EXPECT_EQ(Framed(), (std::vector<std::string>{"second", "inSecond"}));

    journal.Clear();
    // A null window draws the whole tree from the root. The windows come in the order they were
    // made, each followed by its own children before the next, and the hidden one is passed over.
    desktop.DrawWindow(nullptr, nullptr);
    EXPECT_EQ(Painted(), (std::vector<std::string>{"first", "inFirst", "second", "inSecond"}));
}

TEST_F(PaintTest, TheExcludedControlIsLeftOutWithItsChildren) {
    auto pWindow = Make("window", Root(), 0, 0, 100, 100, STYLE_VISIBLE);
    auto pPanel = Make("panel", pWindow.Get(), 0, 0, 50, 50);
    auto pInPanel = Make("inPanel", pPanel.Get(), 0, 0, 10, 10);
    auto pButton = Make("button", pWindow.Get(), 60, 0, 10, 10);
    // The second argument names the control to leave out. The panel's child goes with it, while
    // its sibling, the button, is still painted.
    desktop.DrawWindow(pWindow.Get(), pPanel.Get());
    EXPECT_EQ(Painted(), (std::vector<std::string>{"window", "button"}));
    // The next pass paints it again.
    journal.Clear();
    desktop.DrawWindow(pWindow.Get(), nullptr);
    EXPECT_EQ(Painted(), (std::vector<std::string>{"window", "panel", "inPanel", "button"}));
}

TEST_F(PaintTest, ContentIsPaintedAtTheClientOriginAndNoClipTurnsTheClipOff) {
    auto pWindow = Make("window", Root(), 100, 50, 200, 200, STYLE_VISIBLE | 0xA00000);
    auto pChild = Make("child", pWindow.Get(), 10, 20, 30, 30, kChildVisible | STYLE_BORDER);
    // At x 500 this control lies wholly outside its 200-pixel-wide window, so it is a case where
    // the clip matters.
    auto pFree = Make("free", pWindow.Get(), 500, 20, 30, 30);
    pFree->m_bNoClip = true;
    desktop.DrawWindow(nullptr, nullptr);
    const std::vector<SEntry> draws = journal.OfKind(-2);
    ASSERT_EQ(draws.size(), 3u);
    // window client origin (1, 19); the child's border adds (1, 1).
    EXPECT_EQ(std::vector<int32_t>({draws[0].x, draws[0].y, draws[0].key}), std::vector<int32_t>({101, 69, 1}));
    // The origins add up level by level: 101 + 10 + 1 = 112 across and 69 + 20 + 1 = 90 down. The
    // entry's key holds the clip flag, 1 for on.
    EXPECT_EQ(std::vector<int32_t>({draws[1].x, draws[1].y, draws[1].key}), std::vector<int32_t>({112, 90, 1}));
    // Without a border the origin is 101 + 500 = 601 and 69 + 20 = 89, and the key of 0 shows that
    // m_bNoClip turned the clip off for this control.
    EXPECT_EQ(std::vector<int32_t>({draws[2].x, draws[2].y, draws[2].key}), std::vector<int32_t>({601, 89, 0}));
    // Painting leaves the context as the root found it.
    EXPECT_EQ(desktop.GetPaintContext().m_state.m_ptOrigin.x, 0);
    EXPECT_EQ(desktop.GetPaintContext().GetDepth(), 1);
}

TEST_F(PaintTest, DrawingHandlersMayDestroyControlsStillToBePainted) {
    auto pWindow = Make("window", Root(), 0, 0, 100, 100, STYLE_VISIBLE);
    auto pFirst = Make("first", pWindow.Get(), 0, 0, 10, 10);
    auto pSecond = Make("second", pWindow.Get(), 20, 0, 10, 10);
    struct CDestroyingControl : CJournalControl {
        using CJournalControl::CJournalControl;
        CBaseControl* m_pVictim = nullptr;
        // The victim goes before this control records its own drawing, so "killer" in the journal
        // proves that its own visit went on afterwards.
        void Draw(CPaintContext& context) override {
            if (m_pVictim)
                m_pVictim->Destroy();
            CJournalControl::Draw(context);
        }
    };
    CRefPtr<CDestroyingControl> pKiller(new CDestroyingControl(&journal, "killer"));
    pKiller->Create(&desktop, CRefPtr<CBaseControl>(pWindow.Get()), 40, 0, 10, 10, Engine::CString(), kChildVisible,
                    0);
    // Controls in front are painted later, so this moves "second" behind "killer" in the painting
    // order. Without it, "second" would already be painted when it is destroyed.
    BringToFrontInList(pWindow.Get(), pSecond.Get());
    // The raw pointer stays valid because pSecond holds a reference until the test ends.
    pKiller->m_pVictim = pSecond.Get();
    desktop.DrawWindow(nullptr, nullptr);
    EXPECT_EQ(Painted(), (std::vector<std::string>{"window", "first", "killer"}));
}

// Children added, removed or reordered while the tree is drawn or updated: each level walks its children as the
// list was when its walk began, skipping those that left meanwhile, and reaches none added meanwhile.
TEST_F(PaintTest, ChildrenChangedDuringAWalkAreWalkedAsTheListWasWhenTheWalkBegan) {
    struct CHookControl : CJournalControl {
        using CJournalControl::CJournalControl;
        std::function<void()> m_onVisit;
        // The hook runs before the drawing is recorded, so the list of children changes in the
        // middle of the parent's walk, with "second" and "third" still to come.
        void Draw(CPaintContext& context) override {
            if (m_onVisit)
                m_onVisit();
            CJournalControl::Draw(context);
        }
    };
    // One change to the children and the names expected after it, without the window itself. The
    // same expectation serves for drawing and for updating.
    struct SCase {
        const char* name;
        std::function<void(CBaseControl* pWindow, CBaseControl* pHook, CBaseControl* pFirst, CBaseControl* pSecond)>
            change;
        std::vector<std::string> walked;
    };
    const std::vector<SCase> cases = {
        {"nothing changes", [](CBaseControl*, CBaseControl*, CBaseControl*, CBaseControl*) {},
         {"first", "hook", "second", "third"}},
        {"a new child is added",
         [this](CBaseControl* pWindow, CBaseControl*, CBaseControl*, CBaseControl*) {
             // The new child is kept in the fixture because the handle returned by Make would
             // otherwise end with this lambda.
             m_kept.push_back(Make("late", pWindow, 0, 0, 10, 10));
         },
         {"first", "hook", "second", "third"}},
        {"one walked already comes to the front",
         [](CBaseControl* pWindow, CBaseControl*, CBaseControl* pFirst, CBaseControl*) {
             // "first" moves to the end of the list but must not be visited a second time.
             BringToFrontInList(pWindow, pFirst);
         },
         {"first", "hook", "second", "third"}},
        {"one still to walk comes to the front",
         [](CBaseControl* pWindow, CBaseControl*, CBaseControl*, CBaseControl* pSecond) {
             // "second" keeps its turn before "third", although the list now has it last.
             BringToFrontInList(pWindow, pSecond);
         },
         {"first", "hook", "second", "third"}},
        {"one still to walk leaves",
         [](CBaseControl* pWindow, CBaseControl*, CBaseControl*, CBaseControl* pSecond) {
             pWindow->RemoveChild(pSecond);
         },
         {"first", "hook", "third"}},
        {"one still to walk leaves and comes back",
         [](CBaseControl* pWindow, CBaseControl*, CBaseControl*, CBaseControl* pSecond) {
             // A child that left and came back counts as present when its turn comes, and is
             // visited in its old place rather than at the end.
             pWindow->RemoveChild(pSecond);
             pWindow->AddChild(pSecond);
         },
         {"first", "hook", "second", "third"}},
        {"the walked one leaves",
         [](CBaseControl* pWindow, CBaseControl* pHook, CBaseControl*, CBaseControl*) { pWindow->RemoveChild(pHook); },
         {"first", "hook", "second", "third"}},
        {"one still to walk is destroyed",
         [](CBaseControl*, CBaseControl*, CBaseControl*, CBaseControl* pSecond) { pSecond->Destroy(); },
         {"first", "hook", "third"}},
    };
    for (const bool bDraw : {true, false}) {
        for (const SCase& test : cases) {
            SCOPED_TRACE(std::string(bDraw ? "drawn: " : "updated: ") + test.name);
            auto pWindow = Make("window", Root(), 0, 0, 100, 100, STYLE_VISIBLE);
            auto pFirst = Make("first", pWindow.Get(), 0, 0, 10, 10);
            CRefPtr<CHookControl> pHook(new CHookControl(&journal, "hook"));
            pHook->Create(&desktop, CRefPtr<CBaseControl>(pWindow.Get()), 20, 0, 10, 10, Engine::CString(),
                          kChildVisible, 0);
            auto pSecond = Make("second", pWindow.Get(), 40, 0, 10, 10);
            auto pThird = Make("third", pWindow.Get(), 60, 0, 10, 10);
            // The change runs once, at the hook's first visit.
            bool bChanged = false;
            auto change = [&] {
                // The flag is set before the change runs, so a visit caused by the change itself
                // could not start it again.
                if (!std::exchange(bChanged, true))
                    test.change(pWindow.Get(), pHook.Get(), pFirst.Get(), pSecond.Get());
            };
            // Both hooks get the same closure: m_onVisit fires when the control is drawn,
            // m_onUpdate when it is updated. A round does only one of the two.
            pHook->m_onVisit = change;
            pHook->m_onUpdate = change;
            journal.Clear();
            std::vector<std::string> walked;
            if (bDraw) {
                desktop.DrawWindow(pWindow.Get(), nullptr);
                walked = Painted();
            } else {
                // A tick updates the whole desktop, not one window, so the result depends on no
                // earlier window being left.
                desktop.Tick(1.0, 0.1);
                for (const SEntry& entry : journal.OfKind(-1))
                    walked.push_back(entry.who);
            }
            ASSERT_TRUE(bChanged);
            // Stops here on an empty list, because front() and erase() need at least one entry.
            ASSERT_FALSE(walked.empty());
            ASSERT_EQ(walked.front(), "window");
            walked.erase(walked.begin());
            EXPECT_EQ(walked, test.walked);
            // Takes this round's window off the desktop, or the next round's tick would visit its
            // children too. The kept child is then let go.
            pWindow->Destroy();
            m_kept.clear();
        }
    }
}

// The quads the renderer drew: corners and colour of each.
using SQuad = TestSupport::SDrawnQuad;

std::vector<SQuad> DrawnQuads(const TestSupport::CNullGraphics& graphics) { return graphics.DrawnQuads(); }

TEST_F(PaintTest, TheCaretOwnersCaretIsFilledInTheCaretColourWhileItBlinksOn) {
    ASSERT_TRUE(graphics.CreateQuadBatch());
    auto pEdit = Make("edit", Root(), 100, 100, 50, 20, STYLE_VISIBLE | STYLE_BORDER);
    pEdit->m_rcCaret = {2, 3, 4, 13};
    desktop.SetCaretOwner(pEdit.Get());
    // The clock is set after the caret has its owner, and the check below makes sure the blink is
    // in its visible half before anything is drawn.
    desktop.Tick(1.0, 0.0);
    ASSERT_TRUE(desktop.IsCaretVisible());
    // Drops the calls recorded so far, so the quads counted are those of the next pass alone. The
    // later passes do the same.
    graphics.ClearCalls();
    desktop.DrawWindow(nullptr, nullptr);
    std::vector<SQuad> quads = DrawnQuads(graphics);
    ASSERT_EQ(quads.size(), 1u);
    // Relative to the client origin (101, 101).
    EXPECT_EQ(std::vector<float>({quads[0].left, quads[0].top, quads[0].right, quads[0].bottom}),
              std::vector<float>({103, 104, 105, 114}));
    EXPECT_EQ(quads[0].color, 0xff000000u);

    // The client area clips it: the client is 48 wide.
    pEdit->m_rcCaret = {40, 3, 60, 13};
    graphics.ClearCalls();
    desktop.DrawWindow(nullptr, nullptr);
    quads = DrawnQuads(graphics);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].left, 141);
    EXPECT_EQ(quads[0].right, 149);

    // Blinked off, or with an empty caret, nothing is filled.
    desktop.Tick(1.3, 0.3);
    graphics.ClearCalls();
    desktop.DrawWindow(nullptr, nullptr);
    EXPECT_TRUE(DrawnQuads(graphics).empty());
    desktop.Tick(1.4, 0.1);
    // Left and right are both 2, so the caret has no width.
    pEdit->m_rcCaret = {2, 3, 2, 13};
    graphics.ClearCalls();
    desktop.DrawWindow(nullptr, nullptr);
    EXPECT_TRUE(DrawnQuads(graphics).empty());
}

TEST_F(PaintTest, PushAndPopClipNestOriginsAndClips) {
    CPaintContext& context = desktop.GetPaintContext();
    // Starts from an empty stack, which is why the first PopClip has nothing to take off and
    // returns false.
    context.Reset();
    EXPECT_FALSE(context.PopClip());
    context.PushClip(10, 20, {});
    // Sets the clip of the current level by hand, so the next push has a known rectangle to
    // narrow.
    context.m_state.m_rcClip = {0, 0, 100, 100};
    context.PushClip(5, 5, {50, 50, 200, 200});
    // Origins add up: 10 + 5 = 15 and 20 + 5 = 25. The clip is kept relative to the current
    // origin, so the outer 0..100 becomes -5..95 after the push, and its overlap with 50..200 is
    // 50..95.
    EXPECT_EQ(context.m_state.m_ptOrigin, (Engine::Geometry::CPoint{15, 25}));
    EXPECT_EQ(context.m_state.m_rcClip, (Engine::Geometry::CIntRect{50, 50, 95, 95}));
    EXPECT_TRUE(context.PopClip());
    EXPECT_EQ(context.m_state.m_ptOrigin, (Engine::Geometry::CPoint{10, 20}));
    EXPECT_TRUE(context.PopClip());
    // With both pushes undone the clip is off again, and one more PopClip returns false.
    EXPECT_FALSE(context.m_state.m_bClip);
    EXPECT_FALSE(context.PopClip());
}

}  // namespace
}  // namespace ControlsTests
