/*
 * Exercises the frame around a window: hit testing, resizing by an edge, moving by the caption,
 * caption buttons and loss of capture. A press on the frame starts tracking and gives the window
 * the desktop's capture; mouse moves then reshape or move it until the button is released or the
 * capture is lost. Press and Send dispatch messages straight to the window, while the last test
 * goes through the fixture's input routing. The window class used here records its sizing calls,
 * so tests can compare their order and sizes.
 */
#include "engine/controls/tests/JournalControl.h"

#include <string>
#include <vector>

namespace ControlsTests {
namespace {

using namespace Engine::Controls;
using Engine::Geometry::CIntRect;

// A window that writes down its sizing calls and may set its own size limits.
class CSizingWindow : public CBaseControl {
public:
    // pLimits arrives filled with the defaults and is ordered minimum width, minimum height,
    // maximum width, maximum height. The copy into m_seenLimits is taken last, so it shows the
    // values that the drag will use.
    void GetMinMaxSize(int32_t* pLimits) override {
        if (m_bOwnLimits)
            std::copy(std::begin(m_limits), std::end(m_limits), pLimits);
        m_seenLimits.assign(pLimits, pLimits + 4);
    }
    void OnEnterSizing(int32_t w, int32_t h) override { m_calls.push_back("enter " + Size(w, h)); }
    // The size comes by pointer so that an override can change it; this one leaves it as proposed
    // and just records it.
    void OnSizing(int32_t* w, int32_t* h) override { m_calls.push_back("sizing " + Size(*w, *h)); }
    void OnExitSizing(int32_t w, int32_t h) override { m_calls.push_back("exit " + Size(w, h)); }

    static std::string Size(int32_t w, int32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

    bool m_bOwnLimits = false;
    int32_t m_limits[4] = {0, 0, 0, 0};
    std::vector<int32_t> m_seenLimits;
    std::vector<std::string> m_calls;
};

class WindowFrameTest : public DesktopFixture {
protected:
    // Sizes given here are outer sizes, while the sizing calls and limits speak of the client
    // area, which is 2 pixels smaller each way with a thick frame alone.
    CRefPtr<CSizingWindow> MakeWindow(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t nStyle) {
        CRefPtr<CSizingWindow> pWindow(new CSizingWindow());
        pWindow->Create(&desktop, CRefPtr<CBaseControl>(Root()), x, y, w, h, Engine::CString(),
                        STYLE_VISIBLE | nStyle, 0);
        return pWindow;
    }
    // A press on the frame at a window-relative point, as input routing sends it.
    bool Press(CBaseControl* pWindow, int32_t x, int32_t y) {
        CControlMessage message{};
        message.m_nKind = CM_NCLBUTTONDOWN;
        message.m_nX = x;
        message.m_nY = y;
        // The hit code decides what the press starts, so it is computed from the window's current
        // style and size rather than passed in by the test.
        message.m_nHitCode = pWindow->HitTestFrame(x, y);
        message.m_pTarget = pWindow;
        return CControlMessage::Dispatch(message, CRefPtr<CBaseControl>(pWindow));
    }
    // A mouse message to the capture holder at a desktop point (it receives client coordinates).
    bool Send(CBaseControl* pWindow, int32_t nKind, int32_t x, int32_t y) {
        // Read afresh for each message, because a drag may have moved the window since the last
        // one and the same desktop point then has other client coordinates.
        const CIntRect screen = pWindow->GetScreenOffset();
        CControlMessage message{};
        message.m_nKind = nKind;
        message.m_nX = x - screen.left - pWindow->m_ptClientOrigin.x;
        message.m_nY = y - screen.top - pWindow->m_ptClientOrigin.y;
        message.m_pTarget = pWindow;
        return CControlMessage::Dispatch(message, CRefPtr<CBaseControl>(pWindow));
    }
};

TEST_F(WindowFrameTest, HitCodesFollowTheFrameBits) {
    auto pWindow = MakeWindow(0, 0, 200, 100, STYLE_CAPTION | STYLE_THICKFRAME | STYLE_CAPTION_BUTTONS);
    // The edge band is one pixel here, so a corner code needs both edges: (199, 99) gives 20 but
    // (199, 98) gives 14. The caption buttons are boxes inside the caption: (181, 3) gives 3,
    // while (180, 5) beside it and (181, 16) below it fall back to 2.
    const struct {
        int32_t x, y, code;
    } cases[] = {
        {0, 0, 16},  {100, 0, 15},  {199, 99, 20}, {199, 98, 14}, {0, 50, 13},  {100, 99, 18}, {100, 50, 1},
        {5, 1, 2},   {190, 5, 3},   {170, 5, 4},   {150, 5, 5},   {180, 5, 2},  {199, 0, 17},  {0, 99, 19},
        {163, 5, 4}, {146, 5, 2},   {181, 3, 3},   {181, 16, 2},  {100, 19, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pWindow->HitTestFrame(c.x, c.y), c.code) << c.x << ", " << c.y;

    // The whole inset sum belongs to the edge band: border + client edge + thick frame = 4.
    pWindow->m_nStyle = STYLE_VISIBLE | STYLE_BORDER | STYLE_CLIENTEDGE | STYLE_THICKFRAME;
    // With a band of 4, x = 3 is the last column of the left edge and x = 4 the first of the
    // client. The bottom right corner likewise starts at 200 - 4 = 196 and 100 - 4 = 96.
    EXPECT_EQ(pWindow->HitTestFrame(3, 50), HIT_LEFT);
    EXPECT_EQ(pWindow->HitTestFrame(4, 50), HIT_CLIENT);
    EXPECT_EQ(pWindow->HitTestFrame(196, 96), HIT_BOTTOMRIGHT);

    // Borders without a thick frame or caption offer nothing to grab, so even the outermost pixels
    // count as client.
    pWindow->m_nStyle = STYLE_VISIBLE | STYLE_BORDER | STYLE_DLGFRAME;
    for (const auto& c : cases)
        EXPECT_EQ(pWindow->HitTestFrame(c.x, c.y), HIT_CLIENT) << c.x << ", " << c.y;
}

TEST_F(WindowFrameTest, DraggingTheLeftEdgeStopsAtTheMinimumWidthAndMovesTheRightEdge) {
    // Thick frame only: a 102-pixel window has a 100-pixel client.
    auto pWindow = MakeWindow(100, 100, 102, 52, STYLE_THICKFRAME);
    ASSERT_EQ(pWindow->m_rcClient.right, 100);
    EXPECT_TRUE(Press(pWindow.Get(), 0, 20));
    EXPECT_EQ(pWindow->m_nTrackMode, CM_TRACK);
    EXPECT_EQ(desktop.GetCapture(), pWindow.Get());
    EXPECT_EQ(pWindow->m_seenLimits, (std::vector<int32_t>{64, 0, 10000, 10000}));

    // The press was at desktop x = 100, so moving to 150 asks for a client width of 100 - 50 = 50,
    // which is raised to 64. The left edge still follows the mouse to 150, and the right edge
    // lands at 150 + 64 + 2 = 216.
    EXPECT_TRUE(Send(pWindow.Get(), CM_MOUSEMOVE, 150, 120));
    EXPECT_EQ(pWindow->m_rcClient.right, 64);
    EXPECT_EQ(pWindow->m_rcWindow, (CIntRect{150, 100, 216, 152}));
    EXPECT_TRUE(Send(pWindow.Get(), CM_LBUTTONUP, 150, 120));
    // The release adds no sizing call of its own; the exit call reports the size reached by the
    // last move.
    EXPECT_EQ(pWindow->m_calls, (std::vector<std::string>{"enter 100x50", "sizing 64x50", "exit 64x50"}));
    EXPECT_EQ(pWindow->m_nTrackMode, 0);
    EXPECT_EQ(desktop.GetCapture(), nullptr);
}

TEST_F(WindowFrameTest, SizingFollowsTheMouseOnTheDraggedAxesWithinTheLimits) {
    auto pWindow = MakeWindow(100, 100, 102, 52, STYLE_THICKFRAME);
    pWindow->m_bOwnLimits = true;
    pWindow->m_limits[0] = 10;
    pWindow->m_limits[1] = 10;
    pWindow->m_limits[2] = 150;
    pWindow->m_limits[3] = 60;
    // The bottom-right corner, dragged in steps; each step starts again from the rectangle at the press.
    Press(pWindow.Get(), 101, 51);
    // The press was at desktop (201, 151), so this is 20 right and 10 down: the client grows from
    // 100x50 to 120x60, exactly the maximum height.
    Send(pWindow.Get(), CM_MOUSEMOVE, 221, 161);
    EXPECT_EQ(pWindow->m_rcWindow, (CIntRect{100, 100, 222, 162}));
    // The width stops at the limit of 150, giving a right edge of 100 + 150 + 2 = 252.
    Send(pWindow.Get(), CM_MOUSEMOVE, 400, 400);
    EXPECT_EQ(pWindow->m_rcWindow, (CIntRect{100, 100, 252, 162}));
    Send(pWindow.Get(), CM_LBUTTONUP, 400, 400);
    // The bottom edge moves only vertically.
    Press(pWindow.Get(), 60, 61);
    Send(pWindow.Get(), CM_MOUSEMOVE, 500, 140);
    EXPECT_EQ(pWindow->m_rcWindow, (CIntRect{100, 100, 252, 141}));
    Send(pWindow.Get(), CM_LBUTTONUP, 500, 140);

    // The next window dragged starts from the default limits, not from what this one wrote.
    auto pOther = MakeWindow(0, 0, 102, 52, STYLE_THICKFRAME);
    Press(pOther.Get(), 0, 20);
    EXPECT_EQ(pOther->m_seenLimits, (std::vector<int32_t>{64, 0, 10000, 10000}));
    Send(pOther.Get(), CM_LBUTTONUP, 0, 20);
}

TEST_F(WindowFrameTest, DraggingTheCaptionMovesTheWindowWithTheMouse) {
    auto pWindow = MakeWindow(100, 100, 200, 100, STYLE_CAPTION | STYLE_BORDER);
    // The press is at desktop (150, 105). Later moves are measured from there and not from the
    // previous move: (180, 125) is 30 and 20 away, so the window's origin becomes (130, 120).
    Press(pWindow.Get(), 50, 5);
    Send(pWindow.Get(), CM_MOUSEMOVE, 160, 115);
    EXPECT_EQ(pWindow->m_rcWindow, (CIntRect{110, 110, 310, 210}));
    Send(pWindow.Get(), CM_MOUSEMOVE, 180, 125);
    EXPECT_EQ(pWindow->m_rcWindow, (CIntRect{130, 120, 330, 220}));
    // Moving by the caption keeps the size, so none of the sizing calls is made.
    EXPECT_TRUE(pWindow->m_calls.empty());
    // Other kinds are swallowed while tracking.
    journal.Clear();
    EXPECT_TRUE(Send(pWindow.Get(), CM_RBUTTONDOWN, 0, 0));
    EXPECT_EQ(pWindow->m_nTrackMode, CM_TRACK);
    Send(pWindow.Get(), CM_LBUTTONUP, 180, 125);
    EXPECT_EQ(pWindow->m_nTrackMode, 0);
    EXPECT_EQ(desktop.GetCapture(), nullptr);
    // A press on the client area starts nothing.
    Press(pWindow.Get(), 50, 50);
    EXPECT_EQ(pWindow->m_nTrackMode, 0);
    EXPECT_EQ(desktop.GetCapture(), nullptr);
}

TEST_F(WindowFrameTest, ALostCaptureEndsTheDragAsTheButtonReleaseWould) {
    for (bool bCancel : {true, false}) {
        SCOPED_TRACE(bCancel ? "cancelled" : "released");
        auto pWindow = MakeWindow(100, 100, 102, 52, STYLE_THICKFRAME);
        auto pThief = Make("thief", Root(), 0, 0, 10, 10, STYLE_VISIBLE);
        Press(pWindow.Get(), 0, 20);
        Send(pWindow.Get(), CM_MOUSEMOVE, 90, 120);
        // Both ways of taking the capture away have to finish the drag, including the exit call
        // with the last size.
        desktop.SetCapture(pThief.Get(), bCancel);
        EXPECT_EQ(pWindow->m_nTrackMode, 0);
        EXPECT_EQ(pWindow->m_calls, (std::vector<std::string>{"enter 100x50", "sizing 110x50", "exit 110x50"}));
        EXPECT_EQ(desktop.GetCapture(), pThief.Get());
        // The mouse no longer drags it.
        const CIntRect before = pWindow->m_rcWindow;
        // The message is sent straight to the window although another control holds the capture,
        // so an unchanged rectangle shows that tracking itself has stopped.
        Send(pWindow.Get(), CM_MOUSEMOVE, 50, 120);
        EXPECT_EQ(pWindow->m_rcWindow, before);
        // Leaves the desktop without a capture holder before pThief goes out of scope and the next
        // pass begins.
        desktop.SetCapture(nullptr, false);
    }
    // A caption drag too; the next press then starts a move, not a resize.
    auto pWindow = MakeWindow(100, 100, 200, 100, STYLE_CAPTION | STYLE_THICKFRAME);
    Press(pWindow.Get(), 0, 50);
    desktop.SetCapture(nullptr, true);
    EXPECT_EQ(pWindow->m_nTrackMode, 0);
    Press(pWindow.Get(), 50, 5);
    Send(pWindow.Get(), CM_MOUSEMOVE, 160, 115);
    // The size is still 200x100, so nothing of the abandoned left edge resize has carried over
    // into the move.
    EXPECT_EQ(pWindow->m_rcWindow, (CIntRect{110, 110, 310, 210}));
    Send(pWindow.Get(), CM_LBUTTONUP, 160, 115);
}

TEST_F(WindowFrameTest, ACaptionButtonShowsPressedOnlyWhileTheMouseIsOnIt) {
    auto pWindow = MakeWindow(0, 0, 200, 100, STYLE_CAPTION | STYLE_THICKFRAME | STYLE_CAPTION_BUTTONS);
    Press(pWindow.Get(), 190, 5);
    EXPECT_EQ(pWindow->m_nPressedCaptionButton, 1);
    EXPECT_EQ(desktop.GetCapture(), pWindow.Get());
    // The capture keeps moves coming to the window while the mouse is away from the button, which
    // is how the button can show released and later pressed again.
    Send(pWindow.Get(), CM_MOUSEMOVE, 100, 50);
    EXPECT_EQ(pWindow->m_nPressedCaptionButton, 0);
    // Another caption button under the mouse does not show pressed either.
    Send(pWindow.Get(), CM_MOUSEMOVE, 170, 5);
    EXPECT_EQ(pWindow->m_nPressedCaptionButton, 0);
    Send(pWindow.Get(), CM_MOUSEMOVE, 191, 6);
    EXPECT_EQ(pWindow->m_nPressedCaptionButton, 1);
    const CIntRect before = pWindow->m_rcWindow;
    journal.Clear();
    Send(pWindow.Get(), CM_LBUTTONUP, 191, 6);
    EXPECT_EQ(pWindow->m_nPressedCaptionButton, 0);
    EXPECT_EQ(pWindow->m_nTrackMode, 0);
    // Pressing and releasing the button neither moves, resizes nor destroys the window.
    EXPECT_EQ(pWindow->m_rcWindow, before);
    EXPECT_TRUE(pWindow->IsAlive());
    EXPECT_TRUE(pWindow->m_calls.empty());

    // The other two buttons press as 2 and 4.
    Press(pWindow.Get(), 170, 5);
    EXPECT_EQ(pWindow->m_nPressedCaptionButton, 2);
    Send(pWindow.Get(), CM_LBUTTONUP, 170, 5);
    Press(pWindow.Get(), 150, 5);
    EXPECT_EQ(pWindow->m_nPressedCaptionButton, 4);
    Send(pWindow.Get(), CM_LBUTTONUP, 150, 5);
    EXPECT_EQ(pWindow->m_nPressedCaptionButton, 0);
}

TEST_F(WindowFrameTest, AFrameDragRunsThroughInputRouting) {
    auto pWindow = MakeWindow(100, 100, 200, 100, STYLE_CAPTION | STYLE_BORDER);
    Mouse(150, 105);
    // The first list is the previous button state and the second the current one, so a change from
    // 0 to 1 is a press and from 1 to 0 a release.
    Buttons({0, 0, 0}, {1, 0, 0});
    Route();
    EXPECT_EQ(desktop.GetCapture(), pWindow.Get());
    // The last two arguments are the movement since the previous position, (20, 30), and the
    // window's origin moves by the same amount.
    Mouse(170, 135, 20, 30);
    Buttons({1, 0, 0}, {1, 0, 0});
    Route();
    EXPECT_EQ(pWindow->m_rcWindow, (CIntRect{120, 130, 320, 230}));
    Buttons({1, 0, 0}, {0, 0, 0});
    Route();
    EXPECT_EQ(pWindow->m_nTrackMode, 0);
    EXPECT_EQ(desktop.GetCapture(), nullptr);
}

}  // namespace
}  // namespace ControlsTests
