/*
 * Drives a desktop manager through faked mouse, button and keyboard input and checks which
 * controls hear about it, in what order, and what state is left behind. The controls write the
 * messages they receive into one shared journal, so a typical test builds its controls, clears the
 * journal of setup entries, feeds input, calls Route or Tick and compares journal lines with an
 * expected list. Focus, hover, capture, modal root and cursor live in the desktop and carry over
 * between the calls of one test, so the order of the steps matters.
 */
#include "engine/controls/tests/JournalControl.h"

#include <algorithm>

namespace ControlsTests {
namespace {

using namespace Engine::Controls;

class DesktopManagerTest : public DesktopFixture {
protected:
    // The journal lines of the given kinds, in order.
    std::vector<std::string> LinesOf(std::initializer_list<int32_t> kinds) const {
        std::vector<std::string> lines;
        for (const SEntry& entry : journal.entries) {
            // The order comes from the journal and not from kinds, which serves as a plain set.
            // The right messages in the wrong sequence therefore still fail a comparison.
            if (std::find(kinds.begin(), kinds.end(), entry.kind) != kinds.end())
                lines.push_back(entry.who + " " + KindName(entry.kind));
        }
        return lines;
    }
};

TEST_F(DesktopManagerTest, ClickingAControlThatRefusesTheFocusLeavesTheFocusWhereItWas) {
    auto pDialog = Make("dialog", Root(), 0, 0, 400, 400, STYLE_VISIBLE);
    auto pEdit = Make("edit", pDialog.Get(), 10, 10, 50, 20);
    auto pStatic = Make("static", pDialog.Get(), 100, 10, 50, 20);
    pStatic->m_bRefuseFocus = true;
    ASSERT_TRUE(desktop.SetFocus(pEdit.Get()));
    journal.Clear();
    Mouse(125, 20);
    // A 1 found only in the first triple comes out as a release, one found only in the second as a
    // press. The places stand for the left, right and middle button, as the update-order test
    // below shows.
    Buttons({0, 0, 0}, {1, 0, 0});
    Route();
    // The edit gives up the focus, the static is offered it and declines, and the edit is told
    // that it has the focus again. Without that last message the edit would believe itself
    // unfocused while the desktop still names it.
    EXPECT_EQ(LinesOf({CM_KILLFOCUS, CM_SETFOCUS}),
              (std::vector<std::string>{"edit CM_KILLFOCUS", "static CM_SETFOCUS", "edit CM_SETFOCUS"}));
    // CM_KILLFOCUS carries the control that is about to take over, so the old focus can base its
    // answer on it.
    EXPECT_EQ(journal.OfKind(CM_KILLFOCUS)[0].control, pStatic.Get());
    EXPECT_EQ(desktop.GetFocus(), pEdit.Get());
    // The press itself still reaches the static.
    EXPECT_EQ(journal.OfKind(CM_LBUTTONDOWN).front().who, "static");
}

TEST_F(DesktopManagerTest, FocusChangesAreRefusedByTheOldFocusAndRedirectedByTheNew) {
    auto pA = Make("a", Root(), 0, 0, 10, 10, STYLE_VISIBLE);
    auto pB = Make("b", Root(), 20, 0, 10, 10, STYLE_VISIBLE);
    auto pC = Make("c", Root(), 40, 0, 10, 10, STYLE_VISIBLE);
    ASSERT_TRUE(desktop.SetFocus(pA.Get()));
    // Focusing the control that already has the focus reports false, so a false result does not by
    // itself mean a refusal.
    EXPECT_FALSE(desktop.SetFocus(pA.Get()));
    pA->m_answers[CM_KILLFOCUS] = false;
    EXPECT_FALSE(desktop.SetFocus(pB.Get()));
    EXPECT_EQ(desktop.GetFocus(), pA.Get());
    pA->m_answers.clear();
    // The message is handed over by reference, so a handler can write another control into
    // m_pControl and pass the focus on. The call for b still reports true, although c ends up
    // focused.
    pB->m_onMessage = [&](CControlMessage& m) {
        if (m.m_nKind == CM_SETFOCUS)
            m.m_pControl = pC.Get();
    };
    EXPECT_TRUE(desktop.SetFocus(pB.Get()));
    EXPECT_EQ(desktop.GetFocus(), pC.Get());
    EXPECT_TRUE(desktop.SetFocus(nullptr));
    EXPECT_EQ(desktop.GetFocus(), nullptr);
}

TEST_F(DesktopManagerTest, AClickOutsideTheModalRootDoesNothingWithoutACapture) {
    auto pDialog = Make("dialog", Root(), 0, 0, 200, 200, STYLE_VISIBLE);
    auto pEdit = Make("edit", pDialog.Get(), 10, 10, 50, 20);
    auto pOther = Make("other", Root(), 400, 400, 200, 200, STYLE_VISIBLE);
    desktop.SetFocus(pEdit.Get());
    desktop.SetModalRoot(pDialog.Get());
    desktop.SetCursorId(7);
    journal.Clear();
    Mouse(500, 500, 5, 5);
    Buttons({0, 0, 0}, {1, 0, 0});
    Route();
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_EQ(desktop.GetHover(), nullptr);
    EXPECT_EQ(desktop.GetFocus(), pEdit.Get());
    EXPECT_EQ(desktop.GetCursorId(), 7);

    // With a capture the same click is delivered, to the capture holder.
    desktop.SetCapture(pEdit.Get(), false);
    journal.Clear();
    Buttons({1, 0, 0}, {0, 0, 0});
    Route();
    // Both kinds of release are asked for, to show that the capture holder gets the client one
    // although (500, 500) is far outside its rectangle.
    EXPECT_EQ(LinesOf({CM_LBUTTONUP, CM_NCLBUTTONUP}), (std::vector<std::string>{"edit CM_LBUTTONUP"}));
}

TEST_F(DesktopManagerTest, KeyEventsAfterTheFocusLeftTheModalRootAreDropped) {
    auto pDialog = Make("dialog", Root(), 0, 0, 200, 200, STYLE_VISIBLE);
    auto pEdit = Make("edit", pDialog.Get(), 10, 10, 50, 20);
    auto pOutside = Make("outside", Root(), 400, 400, 20, 20, STYLE_VISIBLE);
    desktop.SetFocus(pEdit.Get());
    desktop.SetModalRoot(pDialog.Get());
    // The focus moves while the first key is still being handled. SetFocus itself lets it leave
    // the modal dialog; the limit applies when the next key is delivered.
    pEdit->m_onMessage = [&](CControlMessage& m) {
        if (m.m_nKind == CM_KEYDOWN)
            desktop.SetFocus(pOutside.Get());
    };
    journal.Clear();
    KeyEvent(1, 30);
    KeyEvent(1, 31);
    Mouse(-10, -10);
    Route();
    // The first key bubbles from the edit to the dialog; the second reaches nobody.
    EXPECT_EQ(LinesOf({CM_KEYDOWN}), (std::vector<std::string>{"edit CM_KEYDOWN", "dialog CM_KEYDOWN"}));
    EXPECT_EQ(desktop.GetFocus(), pOutside.Get());
    // A dropped event is consumed like a delivered one, so it cannot turn up again at the next
    // Route.
    EXPECT_TRUE(input.GetKeyboard().m_events.empty());
}

TEST_F(DesktopManagerTest, OneUpdateDeliversKeysReleasesPressesTheMoveAndTheCursorInThatOrder) {
    auto pWindow = Make("window", Root(), 100, 100, 200, 200, STYLE_VISIBLE | STYLE_BORDER);
    desktop.SetFocus(pWindow.Get());
    input.GetKeyboard().m_keys[42] = 1;
    // The first argument selects the message: 1 arrives as CM_KEYDOWN, 3 as CM_CHAR and 2 as
    // CM_KEYUP.
    KeyEvent(1, 30);
    KeyEvent(3, 0, u'a');
    KeyEvent(2, 30);
    Mouse(150, 160, 5, 5);
    Buttons({1, 1, 0}, {0, 0, 1});
    journal.Clear();
    Route();
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{
                                   "window CM_KEYDOWN", "window CM_CHAR", "window CM_KEYUP", "window CM_MOUSEENTER",
                                   "window CM_LBUTTONUP", "window CM_RBUTTONUP", "window CM_MBUTTONDOWN",
                                   "window CM_MOUSEMOVE", "window CM_SETCURSOR"}));
    const SEntry& character = journal.entries[1];
    EXPECT_EQ(character.character, u'a');
    EXPECT_EQ(character.key, 0);
    EXPECT_EQ(journal.entries[0].key, 30);
    for (const SEntry& entry : journal.entries) {
        // The range test leans on the numeric order of the message constants, so a kind added
        // between these two gets the same checks. CM_MOUSEENTER is exempt.
        if (entry.kind >= CM_MOUSEMOVE && entry.kind <= CM_MBUTTONUP && entry.kind != CM_MOUSEENTER) {
            SCOPED_TRACE(entry.who + " " + KindName(entry.kind));
            // Client coordinates: the border puts the client origin at (101, 101).
            EXPECT_EQ(entry.x, 49);
            // For the pointer at (150, 160) that gives 150 - 101 = 49 and 160 - 101 = 59.
            EXPECT_EQ(entry.y, 59);
            EXPECT_EQ(entry.modifiers, 1);
            EXPECT_EQ(entry.hitCode, 1);
        }
    }
    EXPECT_TRUE(input.GetKeyboard().m_events.empty());
    EXPECT_EQ(desktop.GetHover(), pWindow.Get());
}

TEST_F(DesktopManagerTest, CaptureAndHoverChangesNotifyTheOldControlThenTheNew) {
    auto pA = Make("a", Root(), 0, 0, 10, 10, STYLE_VISIBLE);
    auto pB = Make("b", Root(), 20, 0, 10, 10, STYLE_VISIBLE);
    journal.Clear();
    desktop.SetCapture(pA.Get(), false);
    desktop.SetCapture(pB.Get(), false);
    desktop.SetCapture(pB.Get(), false);
    // The second argument picks the farewell: true sends CM_CAPTURECANCELLED, while false sent
    // CM_CAPTURERELEASED to a.
    desktop.SetCapture(nullptr, true);
    desktop.SetHover(pA.Get());
    desktop.SetHover(pB.Get());
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"a CM_CAPTUREGAINED", "a CM_CAPTURERELEASED",
                                                         "b CM_CAPTUREGAINED", "b CM_CAPTURECANCELLED",
                                                         "a CM_MOUSEENTER", "a CM_MOUSELEAVE", "b CM_MOUSEENTER"}));
    // The loser is told who comes next. Entry 1 is a's release and names b; entry 3 is b's
    // cancellation and names nobody, because the capture was simply dropped.
    EXPECT_EQ(journal.entries[1].control, pB.Get());
    EXPECT_EQ(journal.entries[3].control, nullptr);
    EXPECT_EQ(desktop.GetCapture(), nullptr);
    EXPECT_EQ(desktop.GetHover(), pB.Get());
}

TEST_F(DesktopManagerTest, AReleaseOverAnotherControlArrivesOnlyWithACapture) {
    auto pA = Make("a", Root(), 0, 0, 10, 10, STYLE_VISIBLE);
    auto pB = Make("b", Root(), 20, 0, 10, 10, STYLE_VISIBLE);
    Mouse(5, 5);
    Buttons({0, 0, 0}, {1, 0, 0});
    Route();
    ASSERT_EQ(desktop.GetFocus(), pA.Get());
    journal.Clear();
    // The button goes up over b, which spans x 20 to 30. Neither control hears of it: the pointer
    // has left a, and b did not get the press.
    Mouse(25, 5, 20, 0);
    Buttons({1, 0, 0}, {0, 0, 0});
    Route();
    EXPECT_TRUE(LinesOf({CM_LBUTTONUP, CM_NCLBUTTONUP}).empty());

    Mouse(5, 5, -20, 0);
    Buttons({0, 0, 0}, {1, 0, 0});
    Route();
    desktop.SetCapture(pA.Get(), false);
    journal.Clear();
    Mouse(25, 5, 20, 0);
    Buttons({1, 0, 0}, {0, 0, 0});
    Route();
    EXPECT_EQ(LinesOf({CM_LBUTTONUP, CM_NCLBUTTONUP}), (std::vector<std::string>{"a CM_LBUTTONUP"}));
}

TEST_F(DesktopManagerTest, ModifiersComeFromEitherKeyOfAPair) {
    const struct {
        std::vector<int> keys;
        // The values add up, so one key from each pair gives 1 + 2 + 4 = 7, and key 30 contributes
        // nothing.
        int32_t modifiers;
    } cases[] = {
        {{}, 0},  {{42}, 1}, {{54}, 1}, {{56}, 2}, {{184}, 2}, {{29}, 4}, {{157}, 4}, {{54, 184, 157}, 7}, {{30}, 0},
    };
    for (const auto& c : cases) {
        uint8_t keys[256] = {};
        for (int key : c.keys)
            keys[key] = 1;
        EXPECT_EQ(CDesktopManager::ModifiersOf(keys), c.modifiers) << ::testing::PrintToString(c.keys);
    }
}

TEST_F(DesktopManagerTest, FrameClicksAreNonClientAndWindowRelative) {
    auto pWindow = Make("window", Root(), 100, 100, 100, 100, STYLE_VISIBLE | STYLE_BORDER);
    desktop.SetFocus(pWindow.Get());
    // The window's corner pixel belongs to its border. Non-client messages count from the window's
    // corner, so it is (0, 0) here; counted from the client origin at (101, 101) it would be (-1,
    // -1).
    Mouse(100, 100);
    Buttons({0, 0, 0}, {1, 0, 0});
    journal.Clear();
    Route();
    ASSERT_EQ(journal.OfKind(CM_NCLBUTTONDOWN).size(), 1u);
    EXPECT_EQ(journal.OfKind(CM_NCLBUTTONDOWN)[0].x, 0);
    EXPECT_EQ(journal.OfKind(CM_NCLBUTTONDOWN)[0].y, 0);
    EXPECT_EQ(journal.OfKind(CM_NCLBUTTONDOWN)[0].hitCode, 1);

    // A capture holder gets client messages wherever the mouse is, and is no longer hovered outside itself.
    desktop.SetCapture(pWindow.Get(), false);
    journal.Clear();
    Mouse(300, 300, 10, 0);
    Buttons({1, 0, 0}, {0, 0, 0});
    Route();
    EXPECT_EQ(LinesOf({CM_MOUSELEAVE, CM_LBUTTONUP, CM_MOUSEMOVE}),
              (std::vector<std::string>{"window CM_MOUSELEAVE", "window CM_LBUTTONUP", "window CM_MOUSEMOVE"}));
    // Client coordinates may exceed the window while it holds the capture: 300 - 101 = 199, for a
    // window 100 wide.
    EXPECT_EQ(journal.OfKind(CM_MOUSEMOVE)[0].x, 199);
    EXPECT_EQ(desktop.GetHover(), nullptr);
}

TEST_F(DesktopManagerTest, MousePositionsPassThroughTheInputTransform) {
    auto pWindow = Make("window", Root(), 100, 100, 100, 100, STYLE_VISIBLE);
    Engine::Geometry::CMatrix23 scale;
    // Doubles both axes and shifts x by 0.4, so the pointer at (60, 70) becomes (120.4, 140). Less
    // the window's corner at (100, 100) this is (20, 40), with the fraction dropped.
    scale.a = 2.0f;
    scale.d = 2.0f;
    scale.tx = 0.4f;
    desktop.SetViewTransform(scale);
    Mouse(60, 70, 1, 0);
    journal.Clear();
    Route();
    ASSERT_EQ(journal.OfKind(CM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(journal.OfKind(CM_MOUSEMOVE)[0].x, 20);
    EXPECT_EQ(journal.OfKind(CM_MOUSEMOVE)[0].y, 40);
    EXPECT_EQ(desktop.GetInputState().m_ptDelta.x, 2);
}

TEST_F(DesktopManagerTest, AnUnhandledSetCursorReachesTheRootWhichAsksForTheArrow) {
    auto pWindow = Make("window", Root(), 0, 0, 100, 100, STYLE_VISIBLE);
    Mouse(50, 50);
    desktop.SetCursorId(12);
    Route();
    EXPECT_EQ(desktop.GetCursorId(), 1);
    // Answering CM_SETCURSOR with true ends the bubbling at the window, so the root does not get
    // to replace the 12.
    pWindow->m_answers[CM_SETCURSOR] = true;
    desktop.SetCursorId(12);
    Route();
    EXPECT_EQ(desktop.GetCursorId(), 12);
}

TEST_F(DesktopManagerTest, DestroyTakesTheSubtreeOutOfTheTreeAndTheManager) {
    const int nLiveBefore = CJournalControl::LiveCount();
    auto pDialog = Make("dialog", Root(), 0, 0, 200, 200, STYLE_VISIBLE);
    auto pChild = Make("child", pDialog.Get(), 10, 10, 50, 20);
    // The child takes focus, hover, capture and caret at once, so destroying its parent has to
    // release all four.
    desktop.SetFocus(pChild.Get());
    desktop.SetHover(pChild.Get());
    desktop.SetCapture(pChild.Get(), false);
    desktop.SetCaretOwner(pChild.Get());
    journal.Clear();
    pDialog->Destroy();
    // The subtree is told from the top down that it is going, and only then are hover, capture and
    // focus withdrawn from the child. Handlers of those later messages thus run on controls that
    // have already seen CM_DESTROY.
    EXPECT_EQ(journal.Lines(),
              (std::vector<std::string>{"dialog CM_DESTROY", "child CM_DESTROY", "child CM_MOUSELEAVE",
                                        "child CM_CAPTURERELEASED", "child CM_KILLFOCUS"}));
    EXPECT_EQ(desktop.GetFocus(), Root());
    EXPECT_EQ(desktop.GetHover(), nullptr);
    EXPECT_EQ(desktop.GetCapture(), nullptr);
    // The root took the focus, and with it the caret.
    EXPECT_EQ(desktop.GetCaretOwner(), Root());
    EXPECT_EQ(Root()->IndexOfChild(pDialog.Get()), -1);
    for (CJournalControl* pControl : {pDialog.Get(), pChild.Get()}) {
        EXPECT_EQ(pControl->GetParent(), nullptr);
        EXPECT_EQ(pControl->GetChildCount(), 0);
        EXPECT_EQ(pControl->m_nStyle, 0u);
    }
    // Destroying takes controls apart but does not free them: the two references held here keep
    // both objects alive, which is why their fields can be read above.
    EXPECT_EQ(CJournalControl::LiveCount(), nLiveBefore + 2);
    pDialog = nullptr;
    pChild = nullptr;
    // With these references gone both objects are freed, which shows that neither the tree nor the
    // desktop still holds one.
    EXPECT_EQ(CJournalControl::LiveCount(), nLiveBefore);
}

TEST_F(DesktopManagerTest, DestroyEndsWhenAChildStaysListedAfterItsOwnStep) {
    auto pDialog = Make("dialog", Root(), 0, 0, 200, 200, STYLE_VISIBLE);
    auto pChild = Make("child", pDialog.Get(), 10, 10, 50, 20);
    // The child forgets its parent while being destroyed, so it cannot take itself out of the parent's list.
    pChild->m_onMessage = [&](CControlMessage& m) {
        if (m.m_nKind == CM_DESTROY)
            pChild->m_pParent = nullptr;
    };
    // Returning at all is half of the check: a loop that waited for the child to unlink itself
    // would not end.
    pDialog->Destroy();
    EXPECT_EQ(pDialog->GetChildCount(), 0);
}

TEST_F(DesktopManagerTest, TheCaretBlinksFromTheFirstTick) {
    auto pEdit = Make("edit", Root(), 0, 0, 10, 10, STYLE_VISIBLE);
    desktop.SetCaretOwner(pEdit.Get());
    const double T = 10.0;
    // The offsets below count from this first Tick: the caret is still shown at 0.25, gone at 0.3
    // and back at 0.45.
    desktop.Tick(T, 0.0);
    const struct {
        double dt;
        bool visible;
    } cases[] = {{0.1, true}, {0.25, true}, {0.3, false}, {0.45, true}};
    for (const auto& c : cases) {
        desktop.Tick(T + c.dt, 0.01);
        EXPECT_EQ(desktop.IsCaretVisible(), c.visible) << c.dt;
    }
}

TEST_F(DesktopManagerTest, TimersFireOncePerIntervalAtMostOncePerTick) {
    auto pTarget = Make("target", Root(), 0, 0, 10, 10, STYLE_VISIBLE);
    CRefPtr<CControlTimer> pTimer = desktop.CreateTimer(pTarget.Get(), 0.5);
    const double T = 10.0;
    const struct {
        double dt;
        int fired;
    } ticks[] = {{0.0, 0}, {0.4, 0}, {0.5, 1}, {0.9, 1}, {1.0, 2}, {5.0, 3}, {5.1, 3}};
    // The expected numbers are totals. With an interval of 0.5, the first tick only starts the
    // timer, 0.5 brings the first firing and 1.0 the second. The jump to 5.0 spans eight intervals
    // yet adds one firing, and 5.1 shows that the missed ones are not made up later.
    for (const auto& t : ticks) {
        desktop.Tick(T + t.dt, 0.1);
        EXPECT_EQ(static_cast<int>(journal.OfKind(CM_TIMER).size()), t.fired) << t.dt;
    }
    desktop.RemoveTimer(pTimer.Get());
    desktop.Tick(T + 10.0, 0.1);
    EXPECT_EQ(journal.OfKind(CM_TIMER).size(), 3u);
}

TEST_F(DesktopManagerTest, ATimerRemovedByAnotherTimersHandlerDoesNotFire) {
    auto pTarget = Make("target", Root(), 0, 0, 10, 10, STYLE_VISIBLE);
    CRefPtr<CControlTimer> pFirst = desktop.CreateTimer(pTarget.Get(), 0.5);
    CRefPtr<CControlTimer> pSecond = desktop.CreateTimer(pTarget.Get(), 0.5);
    pTarget->m_onMessage = [&](CControlMessage& m) {
        if (m.m_nKind == CM_TIMER && m.m_pTimer == pFirst.Get())
            desktop.RemoveTimer(pSecond.Get());
    };
    desktop.Tick(1.0, 0.0);
    // Both timers are due in this tick, but the first one's handler removes the second before its
    // turn. Being due when the tick begins is therefore not enough to fire.
    desktop.Tick(2.0, 1.0);
    ASSERT_EQ(journal.OfKind(CM_TIMER).size(), 1u);
    EXPECT_EQ(desktop.GetTimerCount(), 1);
}

TEST_F(DesktopManagerTest, UpdateReachesHiddenControlsAndSkipsThoseDestroyedMeanwhile) {
    auto pDialog = Make("dialog", Root(), 0, 0, 200, 200, 0);
    auto pHidden = Make("hidden", pDialog.Get(), 0, 0, 10, 10, STYLE_CHILD);
    auto pDoomed = Make("doomed", pDialog.Get(), 0, 0, 10, 10);
    auto pDoomedChild = Make("doomedChild", pDoomed.Get(), 0, 0, 10, 10);
    // Runs before doomed has had its turn. Neither doomed nor its child may be updated after that,
    // although both were in the tree when the tick began.
    pHidden->m_onUpdate = [&] { pDoomed->Destroy(); };
    desktop.Tick(1.0, 0.1);
    EXPECT_EQ(LinesOf({-1}), (std::vector<std::string>{"dialog update", "hidden update"}));
}

TEST_F(DesktopManagerTest, PostedMessagesReachLiveTargetsOnlyAndIncludeThosePostedMeanwhile) {
    auto pLive = Make("live", Root(), 0, 0, 10, 10, STYLE_VISIBLE);
    // Without a parent, the control lives by this reference, so clearing it later ends the control
    // while its message is still queued.
    auto pGone = Make("gone", nullptr, 0, 0, 10, 10, STYLE_VISIBLE);
    CControlMessage command{};
    command.m_nKind = CM_COMMAND;
    pLive->m_answers[CM_COMMAND] = true;
    int nPosts = 0;
    pLive->m_onMessage = [&](CControlMessage& m) {
        // Only the first delivery posts again. Messages posted during processing are handled in
        // the same call, so an unconditional post would keep that call going for ever.
        if (m.m_nKind == CM_COMMAND && nPosts++ == 0)
            desktop.PostMessage(command, pLive.Get());
    };
    desktop.PostMessage(command, pGone.Get());
    desktop.PostMessage(command, pLive.Get());
    pGone = nullptr;
    desktop.ProcessPostedMessages();
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"live CM_CREATE", "gone CM_CREATE", "live CM_COMMAND",
                                                         "live CM_COMMAND"}));
    EXPECT_EQ(desktop.GetPostedCount(), 0);
}

TEST_F(DesktopManagerTest, CreateMakesAFocusedRootOverTheLogicalScreen) {
    CBaseControl* pRoot = Root();
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->m_rcWindow.right, 800);
    EXPECT_EQ(pRoot->m_rcWindow.bottom, 600);
    EXPECT_EQ(pRoot->m_nStyle, STYLE_VISIBLE);
    EXPECT_EQ(pRoot->m_nID, -1);
    EXPECT_EQ(desktop.GetFocus(), pRoot);
    EXPECT_EQ(desktop.GetCaretColor(), 0xff000000u);
    EXPECT_EQ(desktop.GetSysColor(1), 0xffa56e3au);
    EXPECT_EQ(desktop.GetSysColor(27), 0xfff0caa6u);
    EXPECT_EQ(desktop.GetMetric(CDesktopManager::METRIC_CAPTION_HEIGHT), 18);
    EXPECT_EQ(desktop.GetRepeatDelay(1), 0.5);
    EXPECT_EQ(desktop.GetRepeatInterval(1), 0.04);
    // The four bytes after the a are one character beyond the 16-bit range. The set holds UTF-16
    // units, so it becomes two surrogates, stored as separate entries.
    desktop.SetAllowedChars(Engine::CString("a\xF0\x9F\x98\x80"));
    EXPECT_EQ(desktop.GetAllowedChars(), (std::set<char16_t>{u'a', 0xD83D, 0xDE00}));
}

}  // namespace
}  // namespace ControlsTests
