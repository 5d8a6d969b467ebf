/*
 * Checks the pan and zoom view: clicks and drags, wheel and pinch zoom, clamping, and fitting a
 * rectangle at once or by animation. Most tests write straight into the application's mouse state
 * and call Update with a time of their choosing, while the pinch test goes through a fake device
 * source and the input's Poll. Update compares the current buttons with the previous ones, so a
 * test must carry the old state over before it sets the new one. A content point appears on screen
 * at its coordinate times the scale plus the offset, and the expected numbers follow from that.
 */
#include "engine/app/Application.h"
#include "engine/app/Input.h"
#include "engine/app/PanZoomView.h"
#include "tests/support/FakeKeyMouseSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;

// Supplies just the file names the base class asks for; the tests need the application for its
// input and mouse state.
class CBareApp : public Engine::CApplication {
public:
    Engine::CString GetConfigFileName() const override { return "Test.cfg"; }
    Engine::CString GetPakFileName() const override { return ""; }
    Engine::CString GetLocaleFileName() const override { return ""; }
};

// Keeps the reported points and lets a test refuse a press through the allow flag.
class CRecordingListener : public Engine::CPanZoomListener {
public:
    void OnClick(const CVector2& p) override { clicks.push_back(p); }
    bool CanStartDrag(const CVector2&) override { return allow; }
    void OnDragStart(const CVector2& press, const CVector2& current) override
    {
        dragStarts.push_back({press, current});
    }
    bool allow = true;
    std::vector<CVector2> clicks;
    std::vector<std::pair<CVector2, CVector2>> dragStarts;
};

// Content 1000 x 800 seen through a 400 x 300 viewport: the minimum scale is 0.4.
class PanZoomViewTest : public ::testing::Test {
protected:
    // The view gets the application and the mouse is a reference into that application's input, so
    // what a test writes to it is what the view reads. The minimum scale is the larger of 400/1000
    // and 300/800, so the content covers the viewport on both axes.
    PanZoomViewTest() : view(CRect{0, 0, 1000, 800}, 400, 300, &app), mouse(app.GetInput()->GetMouse())
    {
        view.m_pListener = &listener;
    }

    // One poll of the mouse followed by one frame of the view.
    void Frame(int x, int y, bool down)
    {
        // The old button state has to be saved before it is overwritten: a press or a release
        // shows as a difference between the two.
        mouse.m_prevButtons[0] = mouse.m_buttons[0];
        mouse.m_buttons[0] = down;
        mouse.m_x = x;
        mouse.m_y = y;
        view.Update(time);
        time += 0.02;
    }

    // Declared before view and mouse, which are initialised from it.
    CBareApp app;
    Engine::CPanZoomView view;
    Engine::CMouseState& mouse;
    CRecordingListener listener;
    double time = 3.0;
};

struct CPoll {
    int x, y;
    bool down;
};

TEST_F(PanZoomViewTest, PressMoveReleaseSequences) {
    struct Case {
        std::string name;
        std::vector<CPoll> polls;
        bool allow;
        bool restart;
        size_t clicks;
        size_t drags;
        CVector2 offset;
    };
    // Offsets are the last cursor position minus the press point: 100 to 40 and 100 to 70 give
    // (-60, -30). With the restart option the drag counts from where it began, so 90 to 80 gives
    // -10 instead of -20. The clamped case asks for -1200 on both axes and stops at 400 - 1000 =
    // -600 and 300 - 800 = -500.
    const Case cases[] = {
        {"click in place", {{100, 100, true}, {100, 100, true}, {100, 100, false}}, true, false, 1, 0, {0, 0}},
        {"one unit starts a drag", {{100, 100, true}, {99, 100, true}, {99, 100, false}}, true, false, 0, 1, {-1, 0}},
        {"drag follows the cursor from the press point",
         {{100, 100, true}, {50, 80, true}, {40, 70, true}, {40, 70, false}}, true, false, 0, 1, {-60, -30}},
        {"drag restarted at the threshold", {{100, 100, true}, {90, 100, true}, {80, 100, true}, {80, 100, false}},
         true, true, 0, 1, {-10, 0}},
        {"drag is clamped to the content", {{300, 300, true}, {0, 0, true}, {-900, -900, true}}, true, false, 0, 1,
         {-600, -500}},
        {"listener vetoes the press", {{100, 100, true}, {50, 50, true}, {50, 50, false}}, false, false, 0, 0, {0, 0}},
        {"moves without the button do nothing", {{100, 100, false}, {10, 10, false}}, true, false, 0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own application and view, so no button, offset or press carries over
        // from the case before.
        CBareApp localApp;
        Engine::CPanZoomView v(CRect{0, 0, 1000, 800}, 400, 300, &localApp);
        Engine::CMouseState& m = localApp.GetInput()->GetMouse();
        CRecordingListener l;
        l.allow = c.allow;
        v.m_pListener = &l;
        v.m_bRestartDragAtThreshold = c.restart;
        double t = 0.0;
        for (const CPoll& p : c.polls) {
            m.m_prevButtons[0] = m.m_buttons[0];
            m.m_buttons[0] = p.down;
            m.m_x = p.x;
            m.m_y = p.y;
            v.Update(t += 0.02);
        }
        EXPECT_EQ(l.clicks.size(), c.clicks);
        EXPECT_EQ(l.dragStarts.size(), c.drags);
        EXPECT_FLOAT_EQ(v.m_offsetX, c.offset.x);
        EXPECT_FLOAT_EQ(v.m_offsetY, c.offset.y);
        // This holds even for the case that ends with the button down: once a drag has started,
        // the press is no longer pending and m_bDragging takes its place.
        EXPECT_FALSE(v.m_bPressed);
    }
}

TEST_F(PanZoomViewTest, ClickAndDragStartReportTheirPoints) {
    Frame(100, 100, true);
    Frame(100, 100, false);
    ASSERT_EQ(listener.clicks.size(), 1u);
    EXPECT_EQ(listener.clicks[0], (CVector2{100, 100}));

    Frame(200, 150, true);
    // A move of 3 by 4 begins the drag, and the listener gets the original press point as well as
    // the current one.
    Frame(203, 154, true);
    ASSERT_EQ(listener.dragStarts.size(), 1u);
    EXPECT_EQ(listener.dragStarts[0].first, (CVector2{200, 150}));
    EXPECT_EQ(listener.dragStarts[0].second, (CVector2{203, 154}));
    EXPECT_TRUE(view.m_bDragging);
    Frame(203, 154, false);
    EXPECT_FALSE(view.m_bDragging);
    // Releasing after a drag does not count as a click, so the number stays at the one from
    // before.
    EXPECT_EQ(listener.clicks.size(), 1u);
}

TEST_F(PanZoomViewTest, SecondButtonSelectorAndDisabledPanning) {
    view.m_nButton = 2;  // any non-zero value selects button 1
    mouse.m_buttons[1] = 1;
    mouse.m_x = 100;
    mouse.m_y = 100;
    view.Update(1.0);
    // Frame drives button 0 only, so the previous state of button 1 is set by hand. Held in both
    // states, the button now counts as dragging, and 100 to 80 moves the view by -20.
    mouse.m_prevButtons[1] = 1;
    mouse.m_x = 80;
    view.Update(1.1);
    EXPECT_FLOAT_EQ(view.m_offsetX, -20);

    // Disabling ends the drag; moves after re-enabling need a new press.
    view.SetEnabled(false);
    EXPECT_FALSE(view.m_bDragging);
    mouse.m_x = 60;
    view.Update(1.2);
    view.SetEnabled(true);
    mouse.m_x = 40;
    // The button is still down in both states, so the view sees no new press and ignores the move
    // from 60 to 40.
    view.Update(1.3);
    EXPECT_FLOAT_EQ(view.m_offsetX, -20);
}

TEST_F(PanZoomViewTest, WheelZoomsAboutCursorOnlyWhileEnabled) {
    view.m_maxScale = 2.0f;
    mouse.m_x = 200;
    mouse.m_y = 150;

    view.SetEnabled(false);
    // The mouse holds a running total and the view acts on its change. The turn made while
    // disabled is still taken in, so the next enabled update finds no difference.
    mouse.m_nWheelTotal = -120;
    view.Update(1.0);
    EXPECT_FLOAT_EQ(view.m_scale, 1.0f);
    view.SetEnabled(true);
    view.Update(1.1);
    EXPECT_FLOAT_EQ(view.m_scale, 1.0f) << "a turn made while disabled is not replayed";

    // The total goes from -120 to 0, a change of +120, which divides the scale by 0.95. Going back
    // to -120 multiplies by 0.95 and returns to 1.
    mouse.m_nWheelTotal = 0;
    view.Update(1.2);
    EXPECT_FLOAT_EQ(view.m_scale, 1.0f / 0.95f);
    mouse.m_nWheelTotal = -120;
    view.Update(1.3);
    EXPECT_FLOAT_EQ(view.m_scale, 1.0f);

    view.m_bWheelZoomInAllowed = 0;
    // The change is +240 from the last total, but zooming in is forbidden, so the scale stays.
    mouse.m_nWheelTotal = 120;
    view.Update(1.4);
    EXPECT_FLOAT_EQ(view.m_scale, 1.0f);
}

// Two fingers through the touch screen and the mouse's button the first one makes, polled as the application polls:
// the view zooms about their middle by the change of their distance, and the first finger's press and move neither
// click nor pan, during the pinch or when the fingers are lifted. The wheel's permissions hold for the pinch.
TEST_F(PanZoomViewTest, TwoFingersPinchTheViewAboutTheirMiddleWithoutAClickOrAPan) {
    auto source = std::make_shared<TestSupport::CFakeKeyMouseSource>();
    Engine::CInput& input = *app.GetInput();
    input.CreateDevices(Engine::CInput::CREATE_MOUSE | Engine::CInput::CREATE_TOUCH, 400, 300, source);
    view.m_maxScale = 4.0f;
    // Touch readings are fractions of the screen, so pixel positions are divided by the 400 by 300
    // size given to CreateDevices.
    const auto finger = [&](int64_t nId, Platform::ETouchAction action, float x, float y) {
        Platform::STouchReading reading;
        reading.id = nId;
        reading.action = action;
        reading.x = x / 400.0f;
        reading.y = y / 300.0f;
        source->Touch(reading);
    };
    // The input is polled before the view is updated, so the view works on this frame's fingers
    // and buttons.
    const auto poll = [&] {
        input.Poll();
        view.Update(time);
        time += 0.02;
    };
    // The fingers 100 apart about (200, 150), the mouse pressed under the first.
    source->Move(150, 150);
    source->SetButton(0, true);
    finger(1, Platform::ETouchAction::Down, 150.0f, 150.0f);
    finger(2, Platform::ETouchAction::Down, 250.0f, 150.0f);
    poll();
    // The first poll with two fingers just sets the distance of 100 to compare with; there is no
    // change to zoom by yet.
    EXPECT_FLOAT_EQ(view.m_scale, 1.0f);
    // Moved 200 apart: twice the scale, the content point (200, 150) still under their middle.
    source->Move(-50, 0);
    // Move on the source takes a change, so -50 keeps the mouse under the first finger as it goes
    // from 150 to 100.
    finger(1, Platform::ETouchAction::Move, 100.0f, 150.0f);
    finger(2, Platform::ETouchAction::Move, 300.0f, 150.0f);
    poll();
    EXPECT_FLOAT_EQ(view.m_scale, 2.0f);
    // Content point 200 lies at 400 when scaled by 2, so an offset of -200 keeps it at screen 200.
    // Vertically, 150 - 300 gives -150.
    EXPECT_FLOAT_EQ(view.m_offsetX, -200.0f);
    EXPECT_FLOAT_EQ(view.m_offsetY, -150.0f);
    finger(2, Platform::ETouchAction::Up, 300.0f, 150.0f);
    poll();
    // One finger and the mouse button are still down here. This move of 20 would pan the view if
    // the press under the pinch had been kept.
    source->Move(-20, 0);
    finger(1, Platform::ETouchAction::Move, 80.0f, 150.0f);
    poll();
    source->SetButton(0, false);
    finger(1, Platform::ETouchAction::Up, 80.0f, 150.0f);
    poll();
    EXPECT_TRUE(listener.clicks.empty());
    EXPECT_TRUE(listener.dragStarts.empty());
    EXPECT_FLOAT_EQ(view.m_scale, 2.0f);
    EXPECT_FLOAT_EQ(view.m_offsetX, -200.0f) << "the finger left after the pinch does not pan";

    // Apart again with zooming in forbidden: nothing; together: zoomed out by the same rule.
    view.m_bWheelZoomInAllowed = 0;
    finger(3, Platform::ETouchAction::Down, 150.0f, 150.0f);
    finger(4, Platform::ETouchAction::Down, 250.0f, 150.0f);
    poll();
    finger(3, Platform::ETouchAction::Move, 100.0f, 150.0f);
    finger(4, Platform::ETouchAction::Move, 300.0f, 150.0f);
    poll();
    EXPECT_FLOAT_EQ(view.m_scale, 2.0f);
    // The distance halves from 200 to 100 and the scale from 2 to 1. The change is measured from
    // the previous poll even though that poll's zoom was refused; measured from the start of the
    // pinch, 100 to 100 would change nothing.
    finger(3, Platform::ETouchAction::Move, 150.0f, 150.0f);
    finger(4, Platform::ETouchAction::Move, 250.0f, 150.0f);
    poll();
    EXPECT_FLOAT_EQ(view.m_scale, 1.0f);
}

TEST_F(PanZoomViewTest, ZoomKeepsPointUnderCursorAndHonoursLimits) {
    view.m_maxScale = 3.0f;
    view.m_offsetX = -300;
    view.m_offsetY = -300;
    // The content point under the cursor is (200 + 300, 150 + 300) = (500, 450). At half scale it
    // lies at (250, 225), so the offset must be (-50, -75) to keep it in place.
    view.Zoom({200, 150}, 0.5f);
    EXPECT_FLOAT_EQ(view.m_scale, 0.5f);
    EXPECT_FLOAT_EQ(view.m_offsetX, -50);
    EXPECT_FLOAT_EQ(view.m_offsetY, -75);

    view.Zoom({200, 150}, 0.1f);
    EXPECT_FLOAT_EQ(view.m_scale, view.GetMinScale());
    EXPECT_FLOAT_EQ(view.GetMinScale(), 0.4f);
    view.Zoom({200, 150}, 100.0f);
    EXPECT_FLOAT_EQ(view.m_scale, 3.0f);

    // Content without width cannot give a ratio, so the minimum scale falls back to 1.
    Engine::CPanZoomView flat(CRect{0, 0, 0, 500}, 400, 300, &app);
    EXPECT_FLOAT_EQ(flat.GetMinScale(), 1.0f);
}

TEST_F(PanZoomViewTest, ClampKeepsViewportInsideContentAndSmallContentAtItsOrigin) {
    struct Case {
        CRect content;
        float scale, x, y;
        CVector2 expected;
    };
    // At scale 2 the content is 2000 by 1600, so offsets down to -1600 and -1300 are allowed and
    // -700, -600 stay. Content that begins at (100, 50) has its upper limit at (-100, -50), which
    // puts its corner at the viewport's corner.
    const Case cases[] = {
        {{0, 0, 1000, 800}, 1.0f, 50, 20, {0, 0}},
        {{0, 0, 1000, 800}, 1.0f, -700, -600, {-600, -500}},
        {{0, 0, 1000, 800}, 2.0f, -700, -600, {-700, -600}},
        {{100, 50, 1100, 850}, 1.0f, 0, 0, {-100, -50}},
        // Content smaller than the viewport sticks to its top-left wherever it came from.
        {{0, 0, 100, 100}, 1.0f, 50, 50, {0, 0}},
        {{0, 0, 100, 100}, 1.0f, -50, -50, {0, 0}},
        {{0, 0, 100, 100}, 1.0f, -500, -500, {0, 0}},
    };
    for (const Case& c : cases) {
        Engine::CPanZoomView v(c.content, 400, 300, &app);
        // The fields are set directly and Clamp is called by itself, so starting positions that
        // are out of range reach it unchanged.
        v.m_scale = c.scale;
        v.m_offsetX = c.x;
        v.m_offsetY = c.y;
        v.Clamp();
        EXPECT_FLOAT_EQ(v.m_offsetX, c.expected.x) << c.x;
        EXPECT_FLOAT_EQ(v.m_offsetY, c.expected.y) << c.y;
    }
}

TEST_F(PanZoomViewTest, FitRectAtOnce) {
    view.m_maxScale = 4.0f;
    // The rectangle is 200 by 150, so both axes ask for scale 2, and its corner at 100 needs an
    // offset of -200.
    view.FitRect(CRect{100, 100, 300, 250}, false);
    EXPECT_FLOAT_EQ(view.m_scale, 2.0f);
    EXPECT_FLOAT_EQ(view.m_offsetX, -200);
    EXPECT_FLOAT_EQ(view.m_offsetY, -200);

    // Larger than the content: the minimum scale wins and the view still covers the content.
    view.FitRect(CRect{-500, -500, 2000, 2000}, false);
    // At 0.4 the content measures 400 by 320. Centring on (750, 750) asks for offsets of -100 and
    // -150, which are clamped to 0 and to 300 - 320 = -20.
    EXPECT_FLOAT_EQ(view.m_scale, 0.4f);
    EXPECT_FLOAT_EQ(view.m_offsetX, 0);
    EXPECT_FLOAT_EQ(view.m_offsetY, -20);

    // A rectangle without extent is limited by the maximum scale, never divided through.
    view.FitRect(CRect{500, 400, 500, 400}, false);
    // The point (500, 400) is centred at scale 4: 200 - 2000 = -1800 and 150 - 1600 = -1450.
    EXPECT_FLOAT_EQ(view.m_scale, 4.0f);
    EXPECT_FLOAT_EQ(view.m_offsetX, -1800);
    EXPECT_FLOAT_EQ(view.m_offsetY, -1450);
    EXPECT_FALSE(view.IsAnimating());
}

TEST_F(PanZoomViewTest, AnimatedFitToCurrentViewSetsOffsetsAtOnce) {
    // The view is already within 0.0005 of the target scale and half a unit of its offsets. So
    // small a difference starts no animation, but the exact values are still taken over.
    view.m_scale = 1.0005f;
    view.m_offsetX = -100.5f;
    view.m_offsetY = -100.2f;
    view.FitRect(CRect{100, 100, 500, 400}, true);
    EXPECT_FALSE(view.IsAnimating());
    EXPECT_FLOAT_EQ(view.m_scale, 1.0f);
    EXPECT_FLOAT_EQ(view.m_offsetX, -100);
    EXPECT_FLOAT_EQ(view.m_offsetY, -100);
}

TEST_F(PanZoomViewTest, AnimatedPanEasesAndLandsOnTarget) {
    // The rectangle has the size of the viewport, so the scale stays at 1 and only the offset
    // moves, towards (-300, -300).
    view.FitRect(CRect{300, 300, 700, 600}, true);
    ASSERT_TRUE(view.m_bPanAnimating);
    EXPECT_FLOAT_EQ(view.m_offsetX, 0);

    // The mouse is ignored while the animation runs.
    mouse.m_buttons[0] = 1;
    view.Update(10.0);  // first step: the clock starts here
    EXPECT_FLOAT_EQ(view.m_offsetX, 0);
    // A quarter of the way through, the eased share is 2 * 0.25 * 0.25 = 0.125. At the half it is
    // 0.5, which gives -150.
    view.Update(10.25);
    EXPECT_FLOAT_EQ(view.m_offsetX, -300 * 0.125f);
    view.Update(10.5);
    EXPECT_FLOAT_EQ(view.m_offsetX, -150);
    EXPECT_FLOAT_EQ(view.m_offsetY, -150);
    EXPECT_FALSE(view.m_bPressed);
    // A late frame past the end still lands on the target.
    view.Update(11.5);
    EXPECT_FALSE(view.IsAnimating());
    EXPECT_FLOAT_EQ(view.m_offsetX, -300);
    EXPECT_FLOAT_EQ(view.m_offsetY, -300);
}

TEST_F(PanZoomViewTest, AnimatedZoomKeepsPictureStillThenLandsOnTarget) {
    // Showing the whole content asks for 0.375, the smaller of 400/1000 and 300/800, but the
    // minimum scale of 0.4 wins.
    view.FitRect(CRect{0, 0, 1000, 800}, true);
    ASSERT_TRUE(view.m_bZoomAnimating);
    // The zoom works about a pivot, so the raw offset alone does not tell where the picture is.
    // The effective offset takes the pivot into account and must not jump when the animation
    // starts.
    CVector2 effective = view.GetEffectiveOffset();
    EXPECT_NEAR(effective.x, 0, 1e-3);
    EXPECT_NEAR(effective.y, 0, 1e-3);

    view.Update(5.0);
    EXPECT_FLOAT_EQ(view.m_scale, 1.0f);
    // The scale moves evenly, without easing: halfway from 1 to 0.4 is 0.7.
    view.Update(5.5);
    EXPECT_FLOAT_EQ(view.m_scale, 0.7f);
    view.Update(6.25);
    EXPECT_FALSE(view.IsAnimating());
    EXPECT_FLOAT_EQ(view.m_scale, 0.4f);
    // At the end the pivot goes back to zero, so the raw offsets describe the view again. Centring
    // on (500, 400) at 0.4 gives 200 - 200 = 0 and 150 - 160 = -10.
    EXPECT_EQ(view.m_pivot, (CVector2{0, 0}));
    EXPECT_NEAR(view.m_offsetX, 0, 1e-3);
    EXPECT_NEAR(view.m_offsetY, -10, 1e-3);
}

TEST_F(PanZoomViewTest, FitDuringZoomAnimationFinishesItWhereItStands) {
    Frame(100, 100, true);
    EXPECT_TRUE(view.m_bPressed);
    view.FitRect(CRect{0, 0, 1000, 800}, true);
    EXPECT_FALSE(view.m_bPressed) << "starting a zoom forgets the press";
    // This time is earlier than the one Frame used. That does not matter, because the animation's
    // clock starts at its first update.
    view.Update(1.0);
    view.Update(1.5);
    view.m_maxScale = 4.0f;
    // The zoom is halfway when the new fit arrives. It has to be closed first, with the pivot back
    // at zero, or the new offsets would be read relative to the old pivot.
    view.FitRect(CRect{100, 100, 300, 250}, false);
    EXPECT_FALSE(view.IsAnimating());
    EXPECT_EQ(view.m_pivot, (CVector2{0, 0}));
    EXPECT_FLOAT_EQ(view.m_scale, 2.0f);
}

}  // namespace
