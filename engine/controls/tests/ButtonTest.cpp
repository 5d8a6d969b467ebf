/*
 * Exercises CButton on a simulated desktop: mouse, keyboard, auto-repeat, focus, dialog codes,
 * check and radio state, and drawing. Input is set as mouse or key state and takes effect when
 * Route delivers it, while time advances through desktop.Tick with made-up clock values. What the
 * button does in answer lands in a shared journal, in order, as commands to the parent and calls
 * of the click handler, so a test clears the journal just before the step it measures. The drawing
 * tests create a quad batch first, clear the recorded calls, draw the desktop once and compare the
 * quads.
 */
#include "engine/controls/Button.h"
#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/tests/ControlsTestFont.h"
#include "engine/controls/tests/JournalControl.h"
#include "tests/support/PlaceBuilder.h"

#include <tuple>

namespace ControlsTests {
namespace {

using namespace Engine::Controls;
using Engine::CRefPtr;
using Engine::CWeakPtr;

// These are the event kinds that Key hands to KeyEvent; a keyboard click needs one of each, in
// this order.
constexpr int32_t kKeyDown = 1;
constexpr int32_t kKeyUp = 2;

// A dialog at (100, 100) with one button at (10, 10), 50 x 20 in its client area: the button covers the desktop
// points (110, 110) to (160, 130).
class ButtonTest : public DesktopFixture {
protected:
    void SetUp() override { pDialog = Make("dialog", Root(), 100, 100, 200, 200, STYLE_VISIBLE); }

    // Without pParent the button goes into the dialog. The top stays at 10, so buttons made with
    // the default x cover each other, and loops that send mouse input destroy theirs before making
    // the next.
    CRefPtr<CButton> MakeButton(uint32_t nStyle = CButton::kDefaultStyle, int32_t nID = 7, int32_t x = 10,
                                CBaseControl* pParent = nullptr) {
        CRefPtr<CButton> pButton(new CButton());
        pButton->Create(&desktop, CRefPtr<CBaseControl>(pParent ? pParent : pDialog.Get()), x, 10, 50, 20,
                        Engine::CString("OK"), nStyle, nID);
        // The handler writes to the same journal as the dialog, which is what lets a test check
        // the order of command and click.
        pButton->m_clickHandlers.Add(std::make_unique<CJournalHandler>(&journal, "clicked"));
        return pButton;
    }
    // The left mouse button at a desktop point, down or up; the mouse moved there since the last update.
    void LeftAt(int32_t x, int32_t y, bool bDown) {
        const Engine::CMouseState& mouse = input.GetMouse();
        // The movement is the new point less the one still stored, so it must be worked out before
        // the state changes: from (300, 300) to (120, 120) it is (-180, -180).
        Mouse(x, y, x - mouse.m_x, y - mouse.m_y);
        // The old state is passed along with the new one. Down after up is a press, and down after
        // down is a held button being dragged, which is how repeated calls with bDown true are
        // meant.
        Buttons({mouse.m_buttons[0]}, {bDown ? 1 : 0});
        Route();
    }
    void Key(int32_t nKind, int32_t nCode) {
        KeyEvent(nKind, nCode);
        Route();
    }
    // What happened since the last clear: the parent's commands and the click handlers, in order.
    std::vector<std::string> Clicks() const {
        std::vector<std::string> lines;
        for (const SEntry& entry : journal.entries) {
            // Entries of other kinds are skipped, so focus or mouse messages in the journal do not
            // disturb the comparison. A handler called with an argument gives a different line, so
            // expecting plain "clicked" also checks that none was passed.
            if (entry.kind == Engine::Controls::CM_COMMAND)
                lines.push_back(entry.who + " command " + std::to_string(entry.commandID));
            else if (entry.kind == -20)
                lines.push_back(entry.who + (entry.key ? " with argument" : ""));
        }
        return lines;
    }
    int ClickCount() const { return static_cast<int>(journal.OfKind(-20).size()); }

    CRefPtr<CJournalControl> pDialog;
};

// The press captures the mouse, so the button still follows it outside its area: leaving lifts the
// pressed look, coming back restores it, and the place of the release decides whether there is a
// click.
TEST_F(ButtonTest, AMouseClickNeedsTheReleaseOverTheButton) {
    auto pButton = MakeButton();
    LeftAt(120, 120, true);
    EXPECT_TRUE(pButton->IsPressed());
    EXPECT_EQ(desktop.GetCapture(), pButton.Get());
    LeftAt(250, 250, true);
    EXPECT_FALSE(pButton->IsPressed());
    journal.Clear();
    // Released outside: no command and no handler call, but the capture must still be given up.
    LeftAt(250, 250, false);
    EXPECT_TRUE(Clicks().empty());
    EXPECT_EQ(desktop.GetCapture(), nullptr);

    LeftAt(120, 120, true);
    LeftAt(250, 250, true);
    LeftAt(121, 121, true);
    EXPECT_TRUE(pButton->IsPressed());
    journal.Clear();
    // The release point differs from the press point by one pixel and still clicks, as both lie on
    // the button. The parent hears of it before the handlers do.
    LeftAt(121, 121, false);
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"dialog command 7", "clicked"}));
    EXPECT_EQ(journal.OfKind(-20)[0].control, pButton.Get());
}

TEST_F(ButtonTest, FocusOnHoverTakesTheFocusWhenTheMouseMovesOverTheButton) {
    // Holds the focus at the start of each case. It covers (200, 200) to (220, 220), away from
    // both mouse points used below, so the mouse cannot give it the focus.
    auto pOther = Make("other", pDialog.Get(), 100, 100, 20, 20);
    for (const auto& [nStyle, bFocused] : {std::pair<uint32_t, bool>{CButton::kDefaultStyle, true},
                                           {CButton::kDefaultStyle & ~BUTTON_FOCUS_ON_HOVER, false}}) {
        SCOPED_TRACE(nStyle);
        auto pButton = MakeButton(nStyle);
        desktop.SetFocus(pOther.Get());
        // The mouse is first put off the button, so that the next call is a real movement onto it.
        // No button is down, so a change of focus comes from hovering and not from a click.
        Mouse(300, 300);
        Route();
        LeftAt(120, 120, false);
        EXPECT_EQ(desktop.GetFocus() == pButton.Get(), bFocused);
        pButton->Destroy();
    }
}

// Each case tries one mouse click and one key press on the same button. The last tuple value is
// the expected cursor: blocked input leaves the normal 12, while the disabled bit, on the button
// or on the dialog, gives 1.
TEST_F(ButtonTest, ADisabledOrBlockedButtonIgnoresInputAndDisabledShowsTheArrow) {
    for (const auto& [nStyle, nDialogStyle, nCursor] :
         {std::tuple<uint32_t, uint32_t, int32_t>{CButton::kDefaultStyle, 0, 12},
          {CButton::kDefaultStyle | STYLE_DISABLED, 0, 1},
          {CButton::kDefaultStyle, STYLE_INPUT_BLOCKED, 12},
          // A disabled window takes no input for its buttons either.
          {CButton::kDefaultStyle, STYLE_DISABLED, 1}}) {
        SCOPED_TRACE(nStyle | nDialogStyle);
        // Assigned as a whole, not or-ed in, so the bits of the previous case are gone.
        pDialog->m_nStyle = STYLE_VISIBLE | nDialogStyle;
        auto pButton = MakeButton(nStyle);
        const bool bIgnores = (nStyle & STYLE_DISABLED) || nDialogStyle;
        // Keys go to the focused control, so the focus is set directly instead of relying on the
        // mouse, which some cases ignore.
        desktop.SetFocus(pButton.Get());
        journal.Clear();
        LeftAt(120, 120, true);
        EXPECT_EQ(desktop.GetCursorId(), nCursor);
        LeftAt(120, 120, false);
        Key(kKeyDown, 57);
        Key(kKeyUp, 57);
        // Two clicks when input is accepted: one from the mouse release and one from the release
        // of key 57.
        EXPECT_EQ(ClickCount(), bIgnores ? 0 : 2);
        pButton->Destroy();
    }
}

// The disabled bit is looked for as the input-blocked bit is: on the button, up its child-style panels and on the
// top-level window that holds them; the desktop's root above that window plays no part.
TEST_F(ButtonTest, ADisabledWindowOrPanelDisablesTheButtonsInsideIt) {
    // The panel sits at the dialog's origin, so the button inside it still starts at (110, 110)
    // and the same mouse point hits it.
    auto pPanel = Make("panel", pDialog.Get(), 0, 0, 100, 100);
    auto pButton = MakeButton(CButton::kDefaultStyle, 7, 10, pPanel.Get());
    const struct {
        const char* pWhere;
        CBaseControl* pDisabled;
        bool bClicks;
    } cases[] = {{"nothing", nullptr, true},
                 {"the panel", pPanel.Get(), false},
                 {"the window", pDialog.Get(), false},
                 {"the desktop's root", Root(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pWhere);
        if (c.pDisabled != nullptr)
            c.pDisabled->m_nStyle |= STYLE_DISABLED;
        // The query and the routed click are checked separately, so both must agree on which
        // ancestors count.
        EXPECT_EQ(pButton->IsDisabledInChain(), !c.bClicks);
        journal.Clear();
        LeftAt(120, 120, true);
        LeftAt(120, 120, false);
        EXPECT_EQ(ClickCount(), c.bClicks ? 1 : 0);
        // Taken off again so that each case has a single disabled control.
        if (c.pDisabled != nullptr)
            c.pDisabled->m_nStyle &= ~STYLE_DISABLED;
    }
}

TEST_F(ButtonTest, AnAutoRepeatButtonClicksAtThePressAfterTheDelayAndThenAtTheInterval) {
    auto pButton = MakeButton(CButton::kDefaultStyle | BUTTON_AUTO_REPEAT);
    LeftAt(120, 120, true);
    // Unlike a plain button, this one clicks on the press, before any Tick.
    EXPECT_EQ(ClickCount(), 1);
    ASSERT_NE(pButton->GetRepeatTimer(), nullptr);
    // The first Tick starts the timer; the delay counts from there.
    const std::vector<std::pair<double, int>> ticks = {
        {1.01, 1}, {1.30, 1}, {1.505, 1}, {1.515, 2}, {1.545, 2}, {1.556, 3}, {1.597, 4}, {1.62, 4}, {1.638, 5}};
    // Starting at 1.01, the first repeat falls between 0.495 and 0.505 later: 1.505 is too early
    // and 1.515 clicks. After that an interval of 0.04 fits the values: 1.545 is 0.03 after the
    // last click and adds nothing, 1.556 is 0.041 after it and clicks.
    for (const auto& [fNow, nClicks] : ticks) {
        desktop.Tick(fNow, 0.01);
        EXPECT_EQ(ClickCount(), nClicks) << "at " << fNow;
    }

    // Off the button the timer runs without clicking; back on it clicks at once and goes on at the interval.
    LeftAt(250, 250, true);
    // Both ticks come more than one interval after their predecessor, so a click would be due if
    // the mouse were still over the button.
    desktop.Tick(1.70, 0.01);
    desktop.Tick(1.75, 0.01);
    EXPECT_EQ(ClickCount(), 5);
    LeftAt(120, 120, true);
    EXPECT_EQ(ClickCount(), 6);
    // The interval counts anew from the first Tick after the return, at 1.81: 1.845 is 0.035 later
    // and too early, 1.855 is 0.045 later and clicks. The long first delay is not repeated.
    for (const auto& [fNow, nClicks] : std::vector<std::pair<double, int>>{{1.81, 6}, {1.845, 6}, {1.855, 7}}) {
        desktop.Tick(fNow, 0.01);
        EXPECT_EQ(ClickCount(), nClicks) << "at " << fNow;
    }

    // The release adds no click, since the press has already made its own, and it removes the
    // timer from the desktop.
    LeftAt(120, 120, false);
    EXPECT_EQ(ClickCount(), 7);
    EXPECT_EQ(pButton->GetRepeatTimer(), nullptr);
    EXPECT_EQ(desktop.GetTimerCount(), 0);
}

TEST_F(ButtonTest, ACancelledCaptureOrADestroyedButtonStopsTheRepeat) {
    auto pButton = MakeButton(CButton::kDefaultStyle | BUTTON_AUTO_REPEAT);
    LeftAt(120, 120, true);
    desktop.Tick(1.01, 0.01);
    // Takes the capture away while the mouse button is still down; the press has to end here
    // without waiting for a release.
    desktop.SetCapture(nullptr, true);
    EXPECT_FALSE(pButton->IsPressed());
    EXPECT_EQ(desktop.GetTimerCount(), 0);
    // Runs well past the first delay, so a repeat that was still pending would show up. The one
    // click is that of the press.
    for (double fNow = 1.05; fNow < 2.0; fNow += 0.05)
        desktop.Tick(fNow, 0.05);
    EXPECT_EQ(ClickCount(), 1);

    // Held again, then destroyed: the timer goes with it and no longer keeps it alive.
    LeftAt(120, 120, false);
    // The release just before is needed: without it this call would be a drag with the button
    // held, not a new press.
    LeftAt(120, 120, true);
    EXPECT_EQ(desktop.GetTimerCount(), 1);
    CWeakPtr<CButton> pWeak(pButton.Get());
    pButton->Destroy();
    // Drops the test's own reference. If the timer still held one, the weak pointer would stay
    // live.
    pButton.Reset();
    EXPECT_EQ(desktop.GetTimerCount(), 0);
    EXPECT_FALSE(pWeak.IsLive());
}

TEST_F(ButtonTest, SpaceAndEnterPressTheFocusedButtonAndTheReleaseClicks) {
    auto pButton = MakeButton(CButton::kDefaultStyle | BUTTON_CANCEL);
    desktop.SetFocus(pButton.Get());
    // All four keys behave alike: going down presses and captures without a click, going up clicks
    // and frees the capture. The button carries BUTTON_CANCEL because key 1 needs it.
    for (int32_t nKey : {57, 28, 1, 240}) {
        SCOPED_TRACE(nKey);
        journal.Clear();
        Key(kKeyDown, nKey);
        EXPECT_TRUE(pButton->IsPressed());
        EXPECT_EQ(desktop.GetCapture(), pButton.Get());
        EXPECT_EQ(ClickCount(), 0);
        Key(kKeyUp, nKey);
        EXPECT_EQ(ClickCount(), 1);
        EXPECT_EQ(desktop.GetCapture(), nullptr);
    }

    // Escape presses only a cancel button; with 0x40 the accepted keys are taken without effect.
    for (const auto& [nStyle, nKey] : {std::pair<uint32_t, int32_t>{CButton::kDefaultStyle, 1},
                                       {CButton::kDefaultStyle | BUTTON_CANCEL | BUTTON_IGNORE_KEYS, 57},
                                       {CButton::kDefaultStyle | BUTTON_CANCEL | BUTTON_IGNORE_KEYS, 1}}) {
        SCOPED_TRACE(nKey);
        // The style is rewritten on the same focused button, so a missing press is due to the bits
        // and not to keys going elsewhere.
        pButton->m_nStyle = nStyle;
        journal.Clear();
        Key(kKeyDown, nKey);
        EXPECT_FALSE(pButton->IsPressed());
        EXPECT_EQ(desktop.GetCapture(), nullptr);
        Key(kKeyUp, nKey);
        EXPECT_EQ(ClickCount(), 0);
    }
}

TEST_F(ButtonTest, AButtonHiddenAndShownAgainClicksFromTheKeyboardAgain) {
    auto pButton = MakeButton();
    desktop.SetFocus(pButton.Get());
    Key(kKeyDown, 57);
    // Hidden while pressed: the press is cancelled and its release does not click.
    pDialog->m_nStyle &= ~STYLE_VISIBLE;
    // The visibility bit was cleared directly in the dialog's style, so this Tick is the step at
    // which the held press has to be cancelled.
    desktop.Tick(1.0, 0.01);
    EXPECT_FALSE(pButton->IsPressed());
    Key(kKeyUp, 57);
    EXPECT_EQ(ClickCount(), 0);

    pDialog->m_nStyle |= STYLE_VISIBLE;
    desktop.Tick(1.1, 0.01);
    // Makes sure that no capture is in force before the next key press. The focus is not set
    // again: the button must receive keys after being shown without that help.
    desktop.SetCapture(nullptr, false);
    Key(kKeyDown, 57);
    Key(kKeyUp, 57);
    EXPECT_EQ(ClickCount(), 1);
}

TEST_F(ButtonTest, DialogCodes) {
    auto pButton = MakeButton();
    // The default bit counts 1 and the cancel bit 2, so both give 3. A radio, check or ignore-keys
    // bit brings the result to 0 whatever else is set.
    const std::vector<std::pair<uint32_t, int32_t>> cases = {
        {0, 0},
        {BUTTON_DEFAULT, 1},
        {BUTTON_CANCEL, 2},
        {BUTTON_DEFAULT | BUTTON_CANCEL, 3},
        {BUTTON_DEFAULT | BUTTON_CANCEL | BUTTON_RADIO, 0},
        {BUTTON_DEFAULT | BUTTON_CHECK, 0},
        {BUTTON_CANCEL | BUTTON_IGNORE_KEYS, 0},
    };
    for (const auto& [nBits, nCode] : cases) {
        pButton->m_nStyle = CButton::kDefaultStyle | nBits;
        EXPECT_EQ(pButton->GetDialogCode(), nCode) << nBits;
    }
}

TEST_F(ButtonTest, ACheckBoxTogglesAndARadioButtonUnchecksItsGroup) {
    auto pCheck = MakeButton(CButton::kDefaultStyle | BUTTON_CHECK);
    // Click is called directly, so neither position nor focus matters here, nor that the buttons
    // below overlap.
    pCheck->Click();
    EXPECT_TRUE(pCheck->IsChecked());
    pCheck->Click();
    EXPECT_FALSE(pCheck->IsChecked());

    const uint32_t kRadio = CButton::kDefaultStyle | BUTTON_RADIO;
    // A group starts at a button with STYLE_GROUP and ends before the next one that has it, in
    // order of creation: 1, 2 and 3 belong together, 4 starts another. The first two both start
    // checked, to show that the click clears the whole group and not just one button.
    auto pFirst = MakeButton(kRadio | STYLE_GROUP | STYLE_CHECKED, 1);
    auto pSecond = MakeButton(kRadio | STYLE_CHECKED, 2);
    auto pThird = MakeButton(kRadio, 3);
    auto pNextGroup = MakeButton(kRadio | STYLE_GROUP | STYLE_CHECKED, 4);
    journal.Clear();
    pThird->Click();
    EXPECT_EQ((std::vector<bool>{pFirst->IsChecked(), pSecond->IsChecked(), pThird->IsChecked(),
                                 pNextGroup->IsChecked()}),
              (std::vector<bool>{false, false, true, true}));
    // Unchecking the others is silent: the one command and the one handler call come from button
    // 3.
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"dialog command 3", "clicked"}));
}

TEST_F(ButtonTest, TheSpriteLookShowsTheFrameOfTheState) {
    ASSERT_TRUE(graphics.CreateQuadBatch());
    TestSupport::CPlaceBuilder place(&graphics);
    struct SCase {
        int32_t nFrames;
        uint32_t nBits;
        bool bPressed, bFocused;
        int32_t nFrame;  // -1: nothing drawn
    };
    // With four frames, 0 is the normal look, 1 focused, 2 pressed and 3 disabled; pressed wins
    // over focused, and disabled wins over both. With fewer frames the listed states fall back to
    // 0. Check and radio buttons show frame 0 when checked, whatever their other state, and an
    // unchecked check box draws nothing.
    const SCase cases[] = {
        {4, 0, false, false, 0},           {4, 0, false, true, 1},
        {4, 0, true, true, 2},             {4, STYLE_DISABLED, true, true, 3},
        {2, STYLE_DISABLED, false, false, 0}, {2, 0, true, false, 0},
        {1, 0, false, true, 0},            {4, BUTTON_CHECK, false, false, -1},
        {4, uint32_t{BUTTON_CHECK} | STYLE_CHECKED, true, true, 0},
        {4, uint32_t{BUTTON_RADIO} | STYLE_CHECKED | STYLE_DISABLED, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nFrames << " frames, bits " << c.nBits);
        place.Object().At(30, 40).Size(50, 20).Sprite(c.nFrames);
        TestSupport::CTestSpriteObject* pObject = place.Last();
        // A value that no state selects, so that "left alone" can be told from "set to frame 0".
        pObject->SetFrame(-1);
        CRefPtr<CButton> pButton(new CButton());
        pButton->CreateFromPlaceObject(&desktop, CRefPtr<CBaseControl>(pDialog.Get()), pObject, nullptr,
                                       Engine::CString(), CButton::kDefaultStyle | c.nBits, 0);
        // Set directly, which gives combinations that input could not, such as a disabled button
        // that is pressed.
        pButton->m_bPressed = c.bPressed;
        // The cast gives both branches a common pointer type; CButton and CJournalControl pointers
        // would not convert to each other.
        desktop.SetFocus(c.bFocused ? static_cast<CBaseControl*>(pButton.Get()) : pDialog.Get());
        graphics.ClearCalls();
        desktop.DrawWindow(nullptr, nullptr);
        const std::vector<TestSupport::SDrawnQuad> quads = graphics.DrawnQuads();
        if (c.nFrame < 0) {
            EXPECT_TRUE(quads.empty());
            EXPECT_EQ(pObject->GetFrame(), -1);
        } else {
            // The state's frame over the button's own area (the dialog is at 100, 100), fully opaque.
            EXPECT_EQ(pObject->GetFrame(), c.nFrame);
            ASSERT_EQ(quads.size(), 1u);
            EXPECT_EQ(std::make_tuple(quads[0].left, quads[0].top, quads[0].right, quads[0].bottom, quads[0].color),
                      std::make_tuple(130.0f, 140.0f, 180.0f, 160.0f, 0xFFFFFFFFu));
        }
        pButton->Destroy();
    }
}

TEST_F(ButtonTest, ThePushButtonCentresItsCaptionAndShiftsItWhilePressed) {
    ASSERT_TRUE(graphics.CreateQuadBatch());
    auto pButton = MakeButton();
    // No font anywhere: the face is drawn, the caption is not.
    graphics.ClearCalls();
    desktop.DrawWindow(nullptr, nullptr);
    // Collects the top left corners of the caption's glyphs by width and colour. It reads the
    // calls recorded since the last ClearCalls, so it is called after each drawing.
    auto glyphs = [this] {
        std::vector<std::pair<float, float>> corners;
        for (const SDrawnQuad& quad : QuadsDrawn(graphics)) {
            // Glyphs are 10 wide (the pressed ones clipped at the client's bottom); the black frame lines are not.
            if (quad.right - quad.left == 10 && quad.color == 0xff000000u)
                corners.emplace_back(quad.left, quad.top);
        }
        return corners;
    };
    EXPECT_TRUE(glyphs().empty());

    pDialog->SetFontRecursive(MakeTestFont(&graphics).Get(), false);
    for (bool bPressed : {false, true}) {
        // The pressed look is switched on without input, so nothing but the caption's offset
        // should differ between the two rounds.
        pButton->m_bPressed = bPressed;
        graphics.ClearCalls();
        desktop.DrawWindow(nullptr, nullptr);
        // "OK" is 20 wide in a client 50 wide at (110, 110); the line is as high as the client.
        const float d = bPressed ? 1.0f : 0.0f;
        // Centred, the text starts at 110 + (50 - 20) / 2 = 125 and the second glyph follows 10
        // further on. Pressed, both move one pixel right and one down.
        EXPECT_EQ(glyphs(), (std::vector<std::pair<float, float>>{{125 + d, 110 + d}, {135 + d, 110 + d}}));
    }
}

TEST_F(ButtonTest, ACheckBoxFillsTheFaceAndPutsItsCaptionAfterTheIndicator) {
    ASSERT_TRUE(graphics.CreateQuadBatch());
    pDialog->SetFontRecursive(MakeTestFont(&graphics).Get(), false);
    auto pCheck = MakeButton(CButton::kDefaultStyle | BUTTON_CHECK | STYLE_CHECKED);
    graphics.ClearCalls();
    desktop.DrawWindow(nullptr, nullptr);
    const std::vector<SDrawnQuad> quads = QuadsDrawn(graphics);
    ASSERT_FALSE(quads.empty());
    // The first quad must be the face over the whole button, since later quads are painted on top
    // of it.
    EXPECT_EQ(std::vector<float>({quads[0].left, quads[0].top, quads[0].right, quads[0].bottom}),
              std::vector<float>({110, 110, 160, 130}));
    EXPECT_EQ(quads[0].color, 0xffc8d0d4u);
    Engine::Geometry::CIntRect indicator{0, 0, 0, 0};
    // Asks the drawing code for the indicator's size through an empty rectangle, so the test does
    // not fix that size itself. The quads were copied before, so what this call draws is not among
    // them.
    desktop.GetDrawing()->DrawFrameControl(desktop.GetPaintContext().GetDrawContext(), indicator, 4, 0x2400);
    // The caption starts one and a half indicator widths in, with the half rounded down: a width
    // of 13 would give 110 + 13 + 6 = 129.
    const float fTextX = 110.0f + static_cast<float>(indicator.right + indicator.right / 2);
    std::vector<float> glyphLefts;
    for (const SDrawnQuad& quad : quads) {
        if (quad.right - quad.left == 10 && quad.bottom - quad.top == 20)
            glyphLefts.push_back(quad.left);
    }
    EXPECT_EQ(glyphLefts, (std::vector<float>{fTextX, fTextX + 10}));
}

}  // namespace
}  // namespace ControlsTests
