/*
 * Tests the slider's layout, dragging, clamping, arrow buttons and painting, and the progress
 * bar's fill. Mouse input goes through the desktop's routing as in real use, so hit testing and
 * capture take part. The slider keeps a position in its range and a thumb offset in pixels.
 * SetPosition derives the offset from the position, and SetThumbOffset derives the position from
 * the offset, while SetRange alone touches neither. Changes arrive in the journal, first as a
 * notification to the parent dialog and then from the change handler.
 */
#include "engine/controls/Slider.h"
#include "engine/controls/tests/ControlsTestFont.h"
#include "engine/controls/tests/JournalControl.h"
#include "tests/support/PlaceBuilder.h"

#include <tuple>

namespace ControlsTests {
namespace {

using namespace Engine::Controls;
using Engine::CRefPtr;

// As a vector a rectangle can be compared with a braced list, and a failure prints all four
// numbers.
std::vector<int32_t> Rect(const Engine::Geometry::CIntRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A dialog at (100, 100); sliders are placed at (10, 10) in its client area, so a slider-relative point (x, y) is
// the desktop point (110 + x, 110 + y).
class SliderTest : public DesktopFixture {
protected:
    // Puts the parent dialog in place before each test; MakeSlider and the desktop coordinates in
    // LeftAt rely on it.
    void SetUp() override { pDialog = Make("dialog", Root(), 100, 100, 400, 400, STYLE_VISIBLE); }

    // The size decides the track length, and most tests use 148 x 16 because its track is 100
    // pixels long. With the default range of 0 to 100, one pixel is then one position.
    CRefPtr<CSlider> MakeSlider(int32_t nWidth, int32_t nHeight, uint32_t nStyle = CSlider::kDefaultStyle) {
        CRefPtr<CSlider> pSlider(new CSlider());
        pSlider->Create(&desktop, CRefPtr<CBaseControl>(pDialog.Get()), 10, 10, nWidth, nHeight, Engine::CString(),
                        nStyle, 5);
        pSlider->m_changeHandlers.Add(std::make_unique<CJournalHandler>(&journal, "changed"));
        return pSlider;
    }
    void LeftAt(int32_t x, int32_t y, bool bDown) {
        // The movement is worked out from where the mouse was before this call, so successive
        // calls form one continuous path.
        const Engine::CMouseState& mouse = input.GetMouse();
        Mouse(110 + x, 110 + y, 110 + x - mouse.m_x, 110 + y - mouse.m_y);
        // Passes the button's old state and its new one. Calling with bDown true twice in a row is
        // therefore a press followed by a move with the button held.
        Buttons({mouse.m_buttons[0]}, {bDown ? 1 : 0});
        Route();
    }
    // The parent's notifications and the change handlers, in order.
    std::vector<std::string> Changes() const {
        std::vector<std::string> lines;
        // Other journal entries are skipped, so the result shows just the order of the parent's
        // notifications and the handler's calls.
        for (const SEntry& entry : journal.entries) {
            if (entry.kind == CM_NOTIFY)
                lines.push_back(entry.who + " notify");
            else if (entry.kind == -20)
                lines.push_back(entry.who);
        }
        return lines;
    }

    CRefPtr<CJournalControl> pDialog;
};

// Runs the same checks on a horizontal and a vertical slider, first at the created size and then
// after a resize.
TEST_F(SliderTest, TheArrowsAreAutoRepeatChildrenDrawnAsScrollArrowsAndFollowTheSize) {
    struct SCase {
        uint32_t nStyle;
        int32_t nWidth, nHeight;
        std::vector<int32_t> decrease, increase;
        std::string texts;
        int32_t nDecreaseState, nIncreaseState;
    };
    // The arrows are 16 x 16 squares at both ends, centred across the slider: in a height of 20
    // they start at (20 - 16) / 2 = 2. The increase arrow starts at 148 - 16 = 132.
    const SCase cases[] = {
        {CSlider::kDefaultStyle, 148, 20, {0, 2, 16, 18}, {132, 2, 148, 18}, "<>", 2, 3},
        {CSlider::kDefaultStyle | CSlider::kStyleVertical, 20, 148, {2, 0, 18, 16}, {2, 132, 18, 148}, "^u", 0, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.texts);
        auto pSlider = MakeSlider(c.nWidth, c.nHeight, c.nStyle);
        // Asserted first, because the children are then read by index. The decrease arrow has to
        // be child 0.
        ASSERT_EQ(pSlider->GetChildCount(), 2);
        CButton* pArrows[2] = {pSlider->m_pDecrease.Get(), pSlider->m_pIncrease.Get()};
        EXPECT_EQ(pSlider->GetChildAt(0).Get(), pArrows[0]);
        EXPECT_EQ(pSlider->GetChildAt(1).Get(), pArrows[1]);
        for (CButton* pArrow : pArrows) {
            EXPECT_EQ(pArrow->m_nStyle, 0x60000001u);
            EXPECT_EQ(pArrow->m_nID, -1);
            EXPECT_EQ(pArrow->m_nFrameControlType, 3);
        }
        EXPECT_EQ(Rect(pArrows[0]->m_rcWindow), c.decrease);
        EXPECT_EQ(Rect(pArrows[1]->m_rcWindow), c.increase);
        EXPECT_EQ(std::string(pArrows[0]->GetText().CStr()) + pArrows[1]->GetText().CStr(), c.texts);
        EXPECT_EQ(std::make_pair(pArrows[0]->m_nFrameControlState, pArrows[1]->m_nFrameControlState),
                  std::make_pair(c.nDecreaseState, c.nIncreaseState));

        // Grown by 10 each way: the far arrow moves to the new end, both stay centred across.
        pSlider->MoveWindow(10, 10, 10 + c.nWidth + 10, 10 + c.nHeight + 10);
        // MoveWindow takes edges, not a size, so the horizontal slider becomes 158 x 30. The far
        // arrow then starts at 158 - 16 = 142 along the slider and at (30 - 16) / 2 = 7 across it.
        std::vector<int32_t> increase = c.increase;
        if (c.nStyle & CSlider::kStyleVertical)
            increase = {7, 148 + 10 - 16, 23, 158};
        else
            increase = {148 + 10 - 16, 7, 158, 23};
        EXPECT_EQ(Rect(pArrows[1]->m_rcWindow), increase);
        // The near arrow stays at 0 along the slider and moves to 7 across it, so the sum of left
        // and top is 7 in both directions.
        EXPECT_EQ(pArrows[0]->m_rcWindow.left + pArrows[0]->m_rcWindow.top, 7);
        pSlider->Destroy();
    }
}

// Follows one drag from press to release, including a pointer far outside the slider, which still
// moves the thumb because the slider holds the capture.
TEST_F(SliderTest, DraggingTheThumbMapsItsOffsetOntoTheRange) {
    // 148 wide: a track of 148 - 2 x 16 - 16 = 100 pixels.
    auto pSlider = MakeSlider(148, 16);
    ASSERT_EQ(pSlider->GetTrackLength(), 100);
    pSlider->SetRange(10, 20);
    // At offset 0 the thumb covers x from 16 up to but not including 32. The bottom edge is
    // exclusive too: y = 16 in a slider 16 high no longer hits the thumb.
    EXPECT_EQ(pSlider->HitTestFrame(16, 5), CSlider::kHitThumb);
    EXPECT_EQ(pSlider->HitTestFrame(32, 5), CSlider::kHitTrack);
    EXPECT_EQ(pSlider->HitTestFrame(20, 16), CSlider::kHitTrack);

    LeftAt(20, 5, true);
    EXPECT_EQ(desktop.GetCapture(), pSlider.Get());
    EXPECT_TRUE(pSlider->m_bDragging);
    // The grab offset is the distance from the thumb's edge to the pointer, 20 - 16 = 4. It is
    // kept during the drag so that the thumb does not jump under the pointer.
    EXPECT_EQ(pSlider->m_nGrabOffset, 4);
    journal.Clear();
    LeftAt(70, 9, true);
    // The offset is 70 - 16 - 4 = 50 of 100 pixels, which maps to 10 + 50 x (20 - 10) / 100 = 15.
    EXPECT_EQ(pSlider->m_nThumbOffset, 50);
    EXPECT_EQ(pSlider->m_nPosition, 15);
    EXPECT_EQ(Changes(), (std::vector<std::string>{"dialog notify", "changed"}));
    // Far past the end the thumb stops at the track's end.
    LeftAt(400, 9, true);
    // Unclamped, the offset would be 400 - 16 - 4 = 380. It stops at 100, which is the maximum
    // position 20.
    EXPECT_EQ(std::make_pair(pSlider->m_nThumbOffset, pSlider->m_nPosition), std::make_pair(100, 20));
    LeftAt(400, 9, false);
    EXPECT_EQ(desktop.GetCapture(), nullptr);
}

TEST_F(SliderTest, ATrackClickCentresTheThumbOnThePointerAndStartsADrag) {
    auto pSlider = MakeSlider(148, 16);
    LeftAt(100, 5, true);
    // The thumb is 16 wide, so its start lies 8 left of the pointer, and the arrow takes another
    // 16: 100 - 8 - 16 = 76.
    EXPECT_EQ(pSlider->m_nThumbOffset, 100 - 8 - 16);
    EXPECT_EQ(pSlider->m_nPosition, 76);
    EXPECT_TRUE(pSlider->m_bDragging);
    // The drag goes on with a grab offset of 8, so moving the pointer by 10 moves the thumb by 10
    // without a second press.
    LeftAt(90, 5, true);
    EXPECT_EQ(pSlider->m_nThumbOffset, 90 - 8 - 16);
}

TEST_F(SliderTest, SetPositionClampsMovesTheThumbAndNotifiesOnlyChanges) {
    auto pSlider = MakeSlider(148, 16);
    // 150 is clamped to 100 before it is stored. The return value tells whether anything changed.
    EXPECT_TRUE(pSlider->SetPositionNotify(150));
    EXPECT_EQ(std::make_pair(pSlider->m_nPosition, pSlider->m_nThumbOffset), std::make_pair(100, 100));
    EXPECT_EQ(Changes(), (std::vector<std::string>{"dialog notify", "changed"}));
    journal.Clear();
    // The position is already 100, so the result is false and neither the parent nor the handler
    // hears of it.
    EXPECT_FALSE(pSlider->SetPositionNotify(100));
    EXPECT_TRUE(Changes().empty());
    EXPECT_TRUE(pSlider->SetPosition(-5));
    EXPECT_EQ(std::make_pair(pSlider->m_nPosition, pSlider->m_nThumbOffset), std::make_pair(0, 0));

    // The range alone moves nothing.
    pSlider->SetPosition(50);
    // The position stays at 50 although it now lies outside 60 to 70; it is not clamped until a
    // position is set again.
    pSlider->SetRange(60, 70);
    EXPECT_EQ(std::make_pair(pSlider->m_nPosition, pSlider->m_nThumbOffset), std::make_pair(50, 50));
}

TEST_F(SliderTest, AnEmptyRangeOrATrackWithoutRoomKeepsTheThumbAtTheStart) {
    auto pSlider = MakeSlider(148, 16);
    pSlider->SetRange(5, 5);
    // 7 is clamped to 5, the one value in the range. A range of length 0 has no proportion to work
    // out, so the thumb stays at 0.
    EXPECT_TRUE(pSlider->SetPosition(7));
    EXPECT_EQ(std::make_pair(pSlider->m_nPosition, pSlider->m_nThumbOffset), std::make_pair(5, 0));
    // The thumb can still be moved along the track, but each offset maps to the same position 5.
    // The result is true because the offset changed.
    EXPECT_TRUE(pSlider->SetThumbOffset(40));
    EXPECT_EQ(std::make_pair(pSlider->m_nPosition, pSlider->m_nThumbOffset), std::make_pair(5, 40));

    // Shrunk below two arrows and a thumb (track -8).
    pSlider->SetRange(0, 100);
    pSlider->SetPosition(50);
    // The new width is 50 - 10 = 40, which leaves 40 - 2 x 16 - 16 = -8 pixels of track.
    pSlider->MoveWindow(10, 10, 50, 26);
    ASSERT_LT(pSlider->GetTrackLength(), 0);
    EXPECT_TRUE(pSlider->SetPosition(60));
    EXPECT_EQ(std::make_pair(pSlider->m_nPosition, pSlider->m_nThumbOffset), std::make_pair(60, 0));
    // Set directly, because SetPosition keeps the offset at 0 on such a track. SetThumbOffset then
    // has a change to make, and it brings both the offset and the position back to the start.
    pSlider->m_nThumbOffset = 20;
    EXPECT_TRUE(pSlider->SetThumbOffset(30));
    EXPECT_EQ(std::make_pair(pSlider->m_nPosition, pSlider->m_nThumbOffset), std::make_pair(0, 0));
}

TEST_F(SliderTest, HoldingTheIncreaseArrowStepsUpToTheMaximum) {
    auto pSlider = MakeSlider(148, 16);
    pSlider->SetRange(0, 3);
    // x = 140 lies on the increase arrow, which covers 132 to 148. The press itself makes the
    // first step, before any time has passed.
    LeftAt(140, 5, true);
    EXPECT_EQ(pSlider->m_nPosition, 1);
    // Almost a second of ticks with the button held lets the arrow repeat.
    for (double fNow = 1.01; fNow < 2.0; fNow += 0.05)
        desktop.Tick(fNow, 0.05);
    EXPECT_EQ(pSlider->m_nPosition, 3);
    // One call each for the positions 1, 2 and 3. Repeats at the maximum change nothing and so
    // report nothing.
    EXPECT_EQ(journal.OfKind(-20).size(), 3u);
    LeftAt(140, 5, false);

    // The decrease arrow steps down.
    LeftAt(3, 5, true);
    LeftAt(3, 5, false);
    // Press and release follow each other without a tick between them, so there is a single step
    // from 3 to 2.
    EXPECT_EQ(pSlider->m_nPosition, 2);
}

TEST_F(SliderTest, TheTrackIsFilledBetweenTheArrowsWithTheThumbFaceOnIt) {
    ASSERT_TRUE(graphics.CreateQuadBatch());
    auto pSlider = MakeSlider(148, 16);
    pSlider->SetPosition(50);
    graphics.ClearCalls();
    // The pass ends before the increase arrow. If that arrow were drawn, its quads right of the
    // track would push fRight beyond the thumb's edge.
    desktop.DrawWindow(pSlider.Get(), pSlider->m_pIncrease.Get());
    const std::vector<SDrawnQuad> quads = QuadsDrawn(graphics);
    ASSERT_GE(quads.size(), 2u);
    // At (110, 110): the track from 16 to 132, the thumb face from 16 + 50 over 16 pixels.
    EXPECT_EQ(std::vector<float>({quads[0].left, quads[0].top, quads[0].right, quads[0].bottom}),
              std::vector<float>({126, 110, 242, 126}));
    // The track has to be the first quad, with the thumb drawn over it.
    EXPECT_EQ(quads[0].color, CSlider::kTrackColor);
    // The thumb face may consist of several quads, so the test gathers their common extent. The
    // start values are chosen so that any quad replaces them.
    float fLeft = 1e9f, fRight = -1e9f;
    for (size_t i = 1; i < quads.size(); ++i) {
        // The decrease arrow is drawn too, left of the track.
        if (quads[i].left < 126)
            continue;
        fLeft = std::min(fLeft, quads[i].left);
        fRight = std::max(fRight, quads[i].right);
    }
    // The thumb spans 110 + 16 + 50 = 176 to 176 + 16 = 192 on the desktop.
    EXPECT_EQ(std::make_pair(fLeft, fRight), std::make_pair(176.0f, 192.0f));
}

// A progress bar that writes down the frame parts it draws: frame, left, right, height and flags.
class CPartRecordingBar : public CProgressBar {
public:
    using Part = std::tuple<int32_t, int32_t, int32_t, int32_t, uint32_t>;
    std::vector<Part> m_parts;

protected:
    void DrawFramePart(CPaintContext& context, int32_t nFrame, int32_t nLeft, int32_t nRight, int32_t nHeight,
                       uint32_t nFlags) override {
        // Records the call and then still draws, so a test can compare both the requested parts
        // and the quads that came out.
        m_parts.emplace_back(nFrame, nLeft, nRight, nHeight, nFlags);
        CProgressBar::DrawFramePart(context, nFrame, nLeft, nRight, nHeight, nFlags);
    }
};

// Compares the parts asked for with the extent really drawn, for sprites of one, two and four
// frames.
TEST_F(SliderTest, TheProgressBarFillsItsPartOfTheWidthWithTheSpriteFrames) {
    using Part = CPartRecordingBar::Part;
    struct SCase {
        int32_t nFrames, nMinimum, nMaximum, nPosition;
        std::vector<Part> parts;
        // The horizontal extent of what was drawn.
        float fLeft, fRight;
    };
    // Position 30 of 0 to 100 fills 200 x 30 / 100 = 60 pixels. With two frames the second one
    // covers the rest, and at 100 it is still requested with an empty width from 200 to 200. The
    // empty range 50 to 50 counts as full, and a sprite with four frames draws nothing.
    const SCase cases[] = {
        {2, 0, 100, 30, {Part{0, 0, 60, 20, 0x1840}, Part{1, 60, 200, 20, 0x1840}}, 0, 200},
        {1, 0, 100, 30, {Part{0, 0, 60, 20, 0x40}}, 0, 60},
        {1, 50, 50, 0, {Part{0, 0, 200, 20, 0x40}}, 0, 200},
        {2, 0, 100, 100, {Part{0, 0, 200, 20, 0x1840}, Part{1, 200, 200, 20, 0x1840}}, 0, 200},
        {4, 0, 100, 30, {}, 0, 0},
    };
    ASSERT_TRUE(graphics.CreateQuadBatch());
    TestSupport::CPlaceBuilder place(&graphics);
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nFrames << " frames at " << c.nPosition);
        place.Object().Size(200, 20).Sprite(c.nFrames);
        CRefPtr<CPartRecordingBar> pBar(new CPartRecordingBar());
        pBar->CreateFromPlaceObject(&desktop, CRefPtr<CBaseControl>(pDialog.Get()), place.Last(), nullptr,
                                    Engine::CString(), CProgressBar::kDefaultStyle, 0);
        // The range and position are set after creation, so the values of the table row are the
        // ones in force when the bar is painted.
        pBar->m_nMinimum = c.nMinimum;
        pBar->m_nMaximum = c.nMaximum;
        pBar->m_nPosition = c.nPosition;
        graphics.ClearCalls();
        desktop.DrawWindow(nullptr, nullptr);
        EXPECT_EQ(pBar->m_parts, c.parts);
        // The bar stands at the dialog's corner (100, 100).
        float fLeft = 0.0f, fRight = 0.0f;
        for (const TestSupport::SDrawnQuad& quad : graphics.DrawnQuads()) {
            // An fRight of 0 means that no quad has been seen yet. The first quad's left edge is
            // then taken as it is, because the minimum with the initial 0 would stay 0.
            fLeft = fRight == 0.0f ? quad.left : std::min(fLeft, quad.left);
            fRight = std::max(fRight, quad.right);
        }
        // A right edge of 0 in the table marks the case in which nothing may be drawn; fRight then
        // keeps its initial 0.
        if (c.fRight > 0.0f)
            EXPECT_EQ(std::make_pair(fLeft, fRight), std::make_pair(100.0f + c.fLeft, 100.0f + c.fRight));
        else
            EXPECT_EQ(fRight, 0.0f);
        // Removes the bar, so the next round's paint pass does not draw it again.
        pBar->Destroy();
    }
    CProgressBar bar;
    // The bar is never created on a desktop: ValueToPixels needs just its fields and the width
    // passed in. The default range of 0 to 100 gives 30 x 200 / 100 = 60, and a width of 0 gives
    // 0.
    bar.m_nPosition = 30;
    EXPECT_EQ(bar.ValueToPixels(200), 60);
    EXPECT_EQ(bar.ValueToPixels(0), 0);
}

}  // namespace
}  // namespace ControlsTests
