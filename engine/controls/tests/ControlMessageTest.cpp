/*
 * Checks how a message travels through a control tree. Each test builds a few controls under the
 * desktop root, sets what they answer through m_answers, and clears the journal so that it holds
 * only what the dispatch under test delivers. The message is then sent, and the journal shows who
 * received it and in which order. A control with no answer for a kind lets the message go on to
 * its parent, while either answer, true or false, ends the climb and becomes the result.
 */
#include "engine/controls/tests/JournalControl.h"

namespace ControlsTests {
namespace {

using namespace Engine::Controls;

class ControlMessageTest : public DesktopFixture {};

TEST_F(ControlMessageTest, UnhandledCommandsBubbleWithTheSendersId) {
    auto pDialog = Make("dialog", Root(), 0, 0, 200, 200, STYLE_VISIBLE);
    auto pPanel = Make("panel", pDialog.Get(), 0, 0, 100, 100);
    auto pButton = Make("button", pPanel.Get(), 0, 0, 10, 10, kChildVisible, 42);
    // Only the dialog answers CM_COMMAND, so the panel records the command and passes it up, and
    // the dialog's true is the result.
    pDialog->m_answers[CM_COMMAND] = true;
    journal.Clear();
    EXPECT_TRUE(SendCommand(pPanel.Get(), pButton.Get(), 3));
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"panel CM_COMMAND", "dialog CM_COMMAND"}));
    // Entry 1 is the dialog's. It still carries the button's id 42 and pointer, although the
    // command was sent to the panel.
    EXPECT_EQ(journal.entries[1].commandID, 42);
    EXPECT_EQ(journal.entries[1].control, pButton.Get());
}

TEST_F(ControlMessageTest, UnhandledMessagesStopAtTheCaptureHolderOrPastTheRoot) {
    auto pDialog = Make("dialog", Root(), 0, 0, 200, 200, STYLE_VISIBLE);
    auto pEdit = Make("edit", pDialog.Get(), 0, 0, 10, 10);
    // Answering false is not the same as having no answer: it ends the climb and makes Dispatch
    // return false.
    pDialog->m_answers[CM_KEYDOWN] = false;
    desktop.SetCapture(pEdit.Get(), false);
    journal.Clear();
    CControlMessage key{};
    key.m_nKind = CM_KEYDOWN;
    // The edit has no answer, but it holds the capture, so the message ends there with true and
    // the dialog never sees it.
    EXPECT_TRUE(CControlMessage::Dispatch(key, pEdit));
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"edit CM_KEYDOWN"}));

    // Without the capture it reaches the dialog, which answers false; an unknown kind ends true past the root.
    desktop.SetCapture(nullptr, false);
    journal.Clear();
    EXPECT_FALSE(CControlMessage::Dispatch(key, pEdit));
    CControlMessage unknown{};
    unknown.m_nKind = 5;
    EXPECT_TRUE(CControlMessage::Dispatch(unknown, pEdit));
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"edit CM_KEYDOWN", "dialog CM_KEYDOWN", "edit 5", "dialog 5"}));
}

TEST_F(ControlMessageTest, ATrackingControlGetsEveryMessageAsTrackUntilDispatchReturns) {
    auto pWindow = Make("window", Root(), 0, 0, 100, 100, STYLE_VISIBLE);
    pWindow->m_nTrackMode = 1;
    journal.Clear();
    CControlMessage move{};
    move.m_nKind = CM_MOUSEMOVE;
    EXPECT_TRUE(CControlMessage::Dispatch(move, pWindow));
    ASSERT_EQ(journal.entries.size(), 1u);
    EXPECT_EQ(journal.entries[0].kind, CM_TRACK);
    EXPECT_EQ(journal.entries[0].savedKind, CM_MOUSEMOVE);
    // The caller's message has to come back unchanged, so that it can be dispatched again under
    // its real kind.
    EXPECT_EQ(move.m_nKind, CM_MOUSEMOVE);
    EXPECT_EQ(move.m_nSavedKind, 0);
}

TEST_F(ControlMessageTest, SetFocusAnswersByTheRefuseFlag) {
    auto pStatic = Make("static", Root(), 0, 0, 10, 10, STYLE_VISIBLE);
    CControlMessage set{};
    set.m_nKind = CM_SETFOCUS;
    pStatic->m_bRefuseFocus = true;
    EXPECT_FALSE(pStatic->HandleMessage(set));
    pStatic->m_bRefuseFocus = false;
    EXPECT_TRUE(pStatic->HandleMessage(set));
    // The default processing made it the caret owner.
    EXPECT_EQ(desktop.GetCaretOwner(), pStatic.Get());
}

TEST_F(ControlMessageTest, NotificationsBubbleToTheParentAndDeadTargetsGetNothing) {
    auto pDialog = Make("dialog", Root(), 0, 0, 200, 200, STYLE_VISIBLE);
    auto pList = Make("list", pDialog.Get(), 0, 0, 10, 10, kChildVisible, 9);
    CRefPtr<Engine::CReferenced> pPayload(new Engine::CReferenced());
    pDialog->m_answers[CM_NOTIFY] = true;
    journal.Clear();
    EXPECT_TRUE(SendNotify(pList.Get(), pList.Get(), 4, pPayload.Get()));
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"list CM_NOTIFY", "dialog CM_NOTIFY"}));

    CControlMessage message{};
    message.m_nKind = CM_KEYDOWN;
    EXPECT_FALSE(CControlMessage::Dispatch(message, nullptr));
}

// A handler list calls every handler, also after one handled the event.
class CCountingHandler : public IControlHandler {
public:
    CCountingHandler(int* pCalls, bool bAnswer) : m_pCalls(pCalls), m_bAnswer(bAnswer) {}
    bool Invoke(CRefPtr<CBaseControl> pControl, void* pArgs) override {
        ++*m_pCalls;
        // The arguments are copied because the test reads them after the dispatch has returned. A
        // null pArgs leaves m_last as it was.
        if (auto* pMouse = static_cast<CMouseEventArgs*>(pArgs))
            m_last = *pMouse;
        return m_bAnswer && pControl;
    }
    int* m_pCalls;
    bool m_bAnswer;
    CMouseEventArgs m_last{};
};

TEST_F(ControlMessageTest, HandlerListsFireEveryHandlerAndAnswerWhetherAnyHandled) {
    auto pButton = Make("button", Root(), 0, 0, 10, 10, STYLE_VISIBLE);
    int nCalls = 0;
    pButton->m_handlers[HANDLERS_LBUTTONDOWN].Add(std::make_unique<CCountingHandler>(&nCalls, true));
    auto pSecond = std::make_unique<CCountingHandler>(&nCalls, false);
    // The raw pointer is taken before the move, since pSecond is empty afterwards. It stays usable
    // while the button's list owns the handler.
    CCountingHandler* pWatched = pSecond.get();
    pButton->m_handlers[HANDLERS_LBUTTONDOWN].Add(std::move(pSecond));
    CControlMessage down{};
    down.m_nKind = CM_LBUTTONDOWN;
    down.m_nX = 3;
    down.m_nY = 4;
    down.m_nModifiers = 5;
    down.m_nHitCode = 1;
    EXPECT_TRUE(CControlMessage::Dispatch(down, pButton));
    // The first handler already answered true, so a count of 2 proves that the second one was
    // called as well.
    EXPECT_EQ(nCalls, 2);
    EXPECT_EQ(pWatched->m_last.m_nX, 3);
    EXPECT_EQ(pWatched->m_last.m_nY, 4);
    EXPECT_EQ(pWatched->m_last.m_nModifiers, 5);
    EXPECT_EQ(pWatched->m_last.m_nHitCode, 1);
}

}  // namespace
}  // namespace ControlsTests
