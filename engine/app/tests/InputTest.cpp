/*
 * Drives the input layer with a fake key and mouse source, with messages handed straight to it, or
 * with a real SDL event, and checks the keyboard, mouse and touch states afterwards. Flags given
 * to CreateDevices choose between polled and message devices. Key and button tables change at
 * Poll, which first moves the current values into the previous ones, so an edge is a difference
 * between the two and lasts one poll. The start and stop tests also watch a reference count shared
 * by the polled devices and the event service that must end with it.
 */
#include "engine/app/Input.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Mouse.h"
#include "engine/app/TouchDevice.h"
#include "engine/core/DirectXDrivers.h"
#include "engine/platform/Subsystems.h"

#include "tests/support/FakeKeyMouseSource.h"
#include "tests/support/LogCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using Engine::CInput;
using TestSupport::CFakeKeyMouseSource;

bool AllZero(const uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (bytes[i])
            return false;
    return true;
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver already chosen in the environment; otherwise SDL runs
        // without a display. The fixture's members are already built at this point, but no test
        // body has created a device yet.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        source = std::make_shared<CFakeKeyMouseSource>();
    }

    // Declared first and so destroyed last: the capture still exists while input is torn down.
    TestSupport::CLogCapture log;
    std::shared_ptr<CFakeKeyMouseSource> source;
    CInput input{nullptr};
};

TEST_F(InputTest, MessageDevicesIgnoreCodesAndButtonsOutsideTheirTables) {
    Engine::CMessageKeyboard keyboard;
    // If a code were cut down to eight bits instead of rejected, 256 and -256 would land on key 0,
    // -1 on key 255 and 1000 on key 232. The all-zero check below would catch each of them.
    for (int code : {256, -1, 1000, -256}) {
        keyboard.SetKeyDown(code);
        keyboard.SetKeyUp(code);
    }
    uint8_t keys[256];
    // The filler shows that GetState writes all 256 bytes, including those of keys that are up.
    std::memset(keys, 0xEE, sizeof(keys));
    ASSERT_TRUE(keyboard.GetState(keys));
    EXPECT_TRUE(AllZero(keys, sizeof(keys)));
    keyboard.SetKeyDown(255);
    keyboard.GetState(keys);
    EXPECT_EQ(keys[255], 1);

    Engine::CMouseState state(nullptr);
    // The mouse is given the address of state, which is declared earlier and therefore destroyed
    // later.
    Engine::CMessageMouse mouse(&state);
    for (int button : {3, -1, 100})
        mouse.ButtonDown(button);
    int32_t dx = 0, dy = 0, wheel = 0;
    uint8_t buttons[3] = {9, 9, 9};
    ASSERT_TRUE(mouse.GetState(0, 0, 10, 10, dx, dy, wheel, buttons));
    EXPECT_TRUE(AllZero(buttons, 3));
}

TEST_F(InputTest, AbsoluteMouseStopsAtTheAreaEdgeAndReportsTheClampedMove) {
    input.CreateDevices(CInput::CREATE_MOUSE, 800, 600, source);
    Engine::CMouseState& mouse = input.GetMouse();
    mouse.m_x = 790;
    mouse.m_y = 5;
    // 790 + 50 is 840, which stops at 799, the last column of an 800 wide area. 5 - 20 is -15,
    // which stops at 0.
    source->Move(50, -20);
    input.Poll();
    EXPECT_EQ(mouse.m_x, 799);
    EXPECT_EQ(mouse.m_y, 0);
    // The deltas are the distance travelled after clamping, 799 - 790 = 9 and 0 - 5 = -5, not the
    // 50 and -20 the source sent. Position and delta therefore stay consistent.
    EXPECT_EQ(mouse.m_dx, 9);
    EXPECT_EQ(mouse.m_dy, -5);
    source->Move(-2000, 7000);
    input.Poll();
    EXPECT_EQ(mouse.m_x, 0);
    EXPECT_EQ(mouse.m_y, 599);
}

TEST_F(InputTest, RelativeMouseIsNotClamped) {
    input.CreateDevices(CInput::CREATE_MOUSE | CInput::MOUSE_RELATIVE, 800, 600, source);
    Engine::CMouseState& mouse = input.GetMouse();
    EXPECT_EQ(mouse.m_bAbsolute, 0);
    // Starting from 0, the raw moves are added as they are, so x may go negative and y may pass
    // the height of 600.
    source->Move(-30, 900);
    input.Poll();
    EXPECT_EQ(mouse.m_x, -30);
    EXPECT_EQ(mouse.m_y, 900);
    EXPECT_EQ(mouse.m_dy, 900);
}

TEST_F(InputTest, PolledMouseReportsWheelAndButtonsAndKeepsMotionButNoButtonWhenAReadFails) {
    input.CreateDevices(CInput::CREATE_MOUSE, 800, 600, source);
    Engine::CMouseState& mouse = input.GetMouse();
    source->Move(3, 4);
    source->Wheel(120);
    source->SetButton(1, true);
    input.Poll();
    EXPECT_EQ(mouse.m_nWheel, 120);
    EXPECT_EQ(mouse.m_nWheelTotal, 120);
    EXPECT_EQ(mouse.m_buttons[1], 1);
    EXPECT_EQ(mouse.m_prevButtons[1], 0);
    source->SetFailReads(true);
    input.Poll();
    EXPECT_EQ(mouse.m_dx, 3) << "a failed read leaves motion and wheel at their last values";
    EXPECT_EQ(mouse.m_nWheel, 120);
    EXPECT_EQ(mouse.m_prevButtons[1], 1) << "previous buttons still advance";
    EXPECT_TRUE(AllZero(mouse.m_buttons, sizeof(mouse.m_buttons))) << "a failed read leaves every button up";
    // A second failing poll copies the cleared table into the previous one. The button thus looks
    // released for one poll only, even though the source keeps failing.
    input.Poll();
    EXPECT_TRUE(AllZero(mouse.m_prevButtons, sizeof(mouse.m_prevButtons)));
}

TEST_F(InputTest, TwoWheelMessagesBetweenPollsReportTheirSumOnce) {
    // No source is passed, because message devices are fed through the On... calls instead of
    // reading one.
    input.CreateDevices(CInput::CREATE_MOUSE | CInput::MESSAGE_MOUSE, 800, 600);
    input.OnMouseWheel(120);
    input.OnMouseWheel(-360);
    // Wheel steps add up until the poll: 120 - 360 = -240. The poll hands over the sum and empties
    // it, so the next one reports 0 while the running total keeps -240.
    input.Poll();
    EXPECT_EQ(input.GetMouse().m_nWheel, -240);
    input.Poll();
    EXPECT_EQ(input.GetMouse().m_nWheel, 0);
    EXPECT_EQ(input.GetMouse().m_nWheelTotal, -240);
}

TEST_F(InputTest, MessageMouseTakesItsPositionFromMovesOnlyWhileAbsolute) {
    input.CreateDevices(CInput::CREATE_MOUSE | CInput::MESSAGE_MOUSE, 800, 600);
    Engine::CMouseState& mouse = input.GetMouse();
    input.OnMouseMove(100, 200);
    input.OnMouseDown(0);
    input.Poll();
    EXPECT_EQ(mouse.m_x, 100);
    EXPECT_EQ(mouse.m_y, 200);
    EXPECT_EQ(mouse.m_dx, 100);
    EXPECT_EQ(mouse.m_buttons[0], 1);
    // The mode is switched on the live state without recreating the device. Only movement depends
    // on it: the move to 5, 5 is dropped, but the button release below still arrives.
    mouse.m_bAbsolute = 0;
    input.OnMouseMove(5, 5);
    input.OnMouseUp(0);
    input.Poll();
    EXPECT_EQ(mouse.m_x, 100) << "moves are not stored while relative";
    EXPECT_EQ(mouse.m_buttons[0], 0);
}

TEST_F(InputTest, MessageMouseReportsAPressReleasedBeforeThePollForOnePoll) {
    input.CreateDevices(CInput::CREATE_MOUSE | CInput::MESSAGE_MOUSE, 800, 600);
    Engine::CMouseState& mouse = input.GetMouse();
    // A tap: pressed and released between two polls.
    input.OnMouseDown(0);
    input.OnMouseUp(0);
    input.Poll();
    // The release is held back until the press has been seen by one poll. The tap thus gives two
    // clean edges, up to down here and down to up at the next poll; applying both at once would
    // lose it.
    EXPECT_EQ(mouse.m_buttons[0], 1);
    EXPECT_EQ(mouse.m_prevButtons[0], 0);
    input.Poll();
    EXPECT_EQ(mouse.m_buttons[0], 0);
    EXPECT_EQ(mouse.m_prevButtons[0], 1);
    // A press held over polls and its release are reported as they come.
    input.OnMouseDown(1);
    input.Poll();
    input.Poll();
    EXPECT_EQ(mouse.m_buttons[1], 1);
    input.OnMouseUp(1);
    input.Poll();
    EXPECT_EQ(mouse.m_buttons[1], 0);
    // One poll more shows that no held-back press or release is left over to be replayed.
    input.Poll();
    EXPECT_TRUE(AllZero(mouse.m_buttons, sizeof(mouse.m_buttons)));
}

TEST_F(InputTest, MessageKeyboardReportsAKeyReleasedBeforeThePollForOnePoll) {
    input.CreateDevices(CInput::CREATE_KEYBOARD | CInput::MESSAGE_KEYBOARD, 800, 600);
    Engine::CKeyboardState& keyboard = input.GetKeyboard();
    // A tap: down and up between two polls.
    input.OnKeyDown(1);
    input.OnKeyUp(1);
    input.Poll();
    // The key counts as having gone down because it is down in the current table and up in the
    // previous one. As with mouse buttons, the early release waits for the next poll.
    EXPECT_TRUE(Engine::KeyWentDown(keyboard, 1));
    input.Poll();
    EXPECT_EQ(keyboard.m_keys[1], 0);
    EXPECT_EQ(keyboard.m_prevKeys[1], 1);
    // A key held over polls and its release are reported as they come.
    input.OnKeyDown(30);
    input.Poll();
    input.Poll();
    EXPECT_EQ(keyboard.m_keys[30], 1);
    // After two polls the key is down in both tables, so it is held but no longer newly pressed.
    EXPECT_FALSE(Engine::KeyWentDown(keyboard, 30));
    input.OnKeyUp(30);
    input.Poll();
    EXPECT_TRUE(AllZero(keyboard.m_keys, sizeof(keyboard.m_keys)));
}

TEST_F(InputTest, KeyWentDownHoldsForExactlyOnePoll) {
    input.CreateDevices(CInput::CREATE_KEYBOARD | CInput::MESSAGE_KEYBOARD, 800, 600);
    Engine::CKeyboardState& keyboard = input.GetKeyboard();
    input.OnKeyDown(30);
    EXPECT_FALSE(Engine::KeyWentDown(keyboard, 30)) << "nothing changes before the poll";
    input.Poll();
    EXPECT_TRUE(Engine::KeyWentDown(keyboard, 30));
    input.Poll();
    EXPECT_FALSE(Engine::KeyWentDown(keyboard, 30));
    EXPECT_EQ(keyboard.m_keys[30], 1);
    input.OnKeyUp(30);
    input.Poll();
    EXPECT_EQ(keyboard.m_keys[30], 0);
    // Codes just outside the 256 entries, on either side, answer false.
    EXPECT_FALSE(Engine::KeyWentDown(keyboard, -1));
    EXPECT_FALSE(Engine::KeyWentDown(keyboard, 256));
}

TEST_F(InputTest, PolledKeyboardReadsTheSourceAndReadsAllUpWhenItFails) {
    input.CreateDevices(CInput::CREATE_KEYBOARD, 800, 600, source);
    Engine::CKeyboardState& keyboard = input.GetKeyboard();
    source->SetKey(42, true);
    input.Poll();
    EXPECT_TRUE(Engine::KeyWentDown(keyboard, 42));
    // The source still has key 42 down, yet a failed read clears the table. The key therefore
    // appears released, with its previous entry still set, instead of staying stuck down.
    source->SetFailReads(true);
    input.Poll();
    EXPECT_TRUE(AllZero(keyboard.m_keys, 256));
    EXPECT_EQ(keyboard.m_prevKeys[42], 1);
}

TEST_F(InputTest, RouteRecordsKeyEventsInOrder) {
    input.CreateDevices(CInput::CREATE_KEYBOARD | CInput::MESSAGE_KEYBOARD, 800, 600);
    input.OnKeyDown(16);
    input.OnChar(0x0451);
    input.OnKeyUp(16);
    const std::vector<Engine::CKeyEvent>& events = input.GetKeyboard().m_events;
    // No poll has run: key events are appended as the messages arrive, unlike the key table, which
    // waits for Poll.
    ASSERT_EQ(events.size(), 3u);
    // Kind 1 is a key going down, 2 a key going up and 3 a character. A character event carries 0
    // as its scan code, so the scan code alone does not tell which key produced it.
    EXPECT_EQ(events[0].m_nKind, 1);
    EXPECT_EQ(events[0].m_nScanCode, 16);
    EXPECT_EQ(events[1].m_nKind, 3);
    EXPECT_EQ(events[1].m_nScanCode, 0);
    EXPECT_EQ(events[1].m_nCharacter, 0x0451);
    EXPECT_EQ(events[2].m_nKind, 2);
}

// Counts the input calls it gets and consumes all of them except key releases, so a single hook
// covers both the consumed and the passed-on path.
class CConsumingHook : public Engine::CInputHook {
public:
    bool OnKeyDown(int32_t) override { return ++calls, true; }
    bool OnKeyUp(int32_t) override { return ++calls, false; }
    bool OnChar(int32_t) override { return ++calls, true; }
    bool OnMouseMove(int32_t, int32_t) override { return ++calls, true; }
    bool OnMouseDown(int32_t) override { return ++calls, true; }
    bool OnMouseUp(int32_t) override { return ++calls, true; }
    void OnSuspended() override {}
    void OnResumed() override {}
    int calls = 0;
};

TEST_F(InputTest, HookSeesEventsFirstAndConsumesThoseItAnswersTrue) {
    input.CreateDevices(CInput::CREATE_KEYBOARD | CInput::MESSAGE_KEYBOARD | CInput::CREATE_MOUSE |
                            CInput::MESSAGE_MOUSE,
                        800, 600);
    CConsumingHook hook;
    input.SetHook(&hook);
    input.OnKeyDown(30);  // consumed
    input.OnKeyUp(30);    // passed on
    input.OnChar('a');    // consumed
    input.OnMouseDown(1); // the hook is offered the left button only
    input.Poll();
    // The three calls are the key press, the key release and the character. The press of button 1
    // bypasses the hook and so reaches the mouse state below.
    EXPECT_EQ(hook.calls, 3);
    ASSERT_EQ(input.GetKeyboard().m_events.size(), 1u);
    // Only the release was passed on, so it is the sole event recorded. The consumed press never
    // reached the device, which leaves key 30 up after the poll.
    EXPECT_EQ(input.GetKeyboard().m_events[0].m_nKind, 2);
    EXPECT_EQ(input.GetKeyboard().m_keys[30], 0);
    EXPECT_EQ(input.GetMouse().m_buttons[1], 1);
}

TEST_F(InputTest, TouchesMergeByIdAndEndedOnesGoAtTheNextPoll) {
    input.CreateDevices(CInput::CREATE_TOUCH, 1000, 500, source);
    // Builds a source reading whose coordinates are fractions of the area, from 0 to 1, not
    // pixels.
    const auto touch = [](int64_t id, Platform::ETouchAction action, float x, float y) {
        Platform::STouchReading reading;
        reading.id = id;
        reading.action = action;
        reading.x = x;
        reading.y = y;
        return reading;
    };
    source->Touch(touch(7, Platform::ETouchAction::Down, 0.1f, 0.2f));
    source->Touch(touch(8, Platform::ETouchAction::Down, 0.5f, 0.5f));
    source->Touch(touch(7, Platform::ETouchAction::Move, 0.3f, 0.4f));
    input.Poll();
    // Held by reference, so the checks after later polls see the updated list without fetching it
    // again.
    const std::vector<Engine::CTouchPoint>& points = input.GetTouch().m_points;
    ASSERT_EQ(points.size(), 2u);
    // Both reports for id 7 merge into one point that keeps its place ahead of id 8 and takes the
    // latest position and phase: 0.3 * 1000 = 300 and 0.4 * 500 = 200.
    EXPECT_EQ(points[0].m_nId, 7);
    EXPECT_EQ(points[0].m_x, 300);
    EXPECT_EQ(points[0].m_y, 200);
    EXPECT_EQ(points[0].m_nPhase, Engine::CTouchPoint::PHASE_MOVED);

    source->Touch(touch(8, Platform::ETouchAction::Up, 0.5f, 0.5f));
    input.Poll();
    ASSERT_EQ(points.size(), 2u) << "an ended touch stays for the frame it ended in";
    EXPECT_EQ(points[1].m_nPhase, Engine::CTouchPoint::PHASE_ENDED);
    // This poll removes id 8, which ended in the one before. Id 7 stays although nothing new was
    // reported for it, since a touch lasts until its end is reported.
    input.Poll();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].m_nId, 7);
    EXPECT_TRUE(input.GetTouch().m_newReports.empty());
}

// The system's finger events reach the touch points through the source the touch device opens, which holds the
// event service while the device lives.
TEST_F(InputTest, TheSystemsFingerEventsBecomeTouchPointsWhileTheTouchDeviceLives) {
    input.CreateDevices(CInput::CREATE_TOUCH, 1000, 500);
    ASSERT_TRUE(Platform::EventsActive());
    SDL_Event event{};
    event.type = SDL_FINGERDOWN;
    event.tfinger.fingerId = 3;
    event.tfinger.x = 0.25f;
    event.tfinger.y = 0.5f;
    // SDL_PushEvent returns 1 only when the event was queued, so a filtered or failed push stops
    // the test here instead of showing up as a missing touch.
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    input.Poll();
    const std::vector<Engine::CTouchPoint>& points = input.GetTouch().m_points;
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].m_nId, 3);
    // The event's fractions are scaled by the area: 0.25 * 1000 = 250 and 0.5 * 500 = 250.
    EXPECT_EQ(points[0].m_x, 250);
    EXPECT_EQ(points[0].m_y, 250);
    EXPECT_EQ(points[0].m_nPhase, Engine::CTouchPoint::PHASE_BEGAN);
    input.DestroyDevices();
    EXPECT_FALSE(Platform::EventsActive());
}

TEST_F(InputTest, PolledDevicesThatCannotStartAreReplacedByMessageDevices) {
    // Has to come before CreateDevices, which is where the devices try to open the source.
    source->SetFailOpen(true);
    input.CreateDevices(CInput::CREATE_KEYBOARD | CInput::CREATE_MOUSE, 800, 600, source);
    // The cast yields null for any other device class, so it shows which kind was really installed
    // behind the state.
    EXPECT_NE(dynamic_cast<Engine::CMessageKeyboard*>(input.GetKeyboard().m_pDevice.get()), nullptr);
    EXPECT_NE(dynamic_cast<Engine::CMessageMouse*>(input.GetMouse().m_pDevice.get()), nullptr);
    EXPECT_EQ(Engine::CDirectXDrivers::GetDIReferences(), 0) << "a failed start gives its reference back";
    EXPECT_FALSE(Platform::EventsActive());
    EXPECT_TRUE(log.HasLine("CreateDevice(GUID_SysKeyboard,...) : DXERR_GENERIC"));
    EXPECT_TRUE(log.HasLine("CreateDevice(GUID_SysMouse,...) : DXERR_GENERIC"));
}

TEST_F(InputTest, PolledDevicesShareTheEventServiceUntilBothAreDone) {
    // Only the address matters: it stands for a window handle and is compared later, never used as
    // a real window.
    int window = 0;
    // The window is set before the devices are created, because the exclusive mouse grabs it while
    // starting.
    input.SetWindow(&window);
    input.CreateDevices(CInput::CREATE_KEYBOARD | CInput::CREATE_MOUSE | CInput::MOUSE_EXCLUSIVE, 640, 480, source);
    EXPECT_NE(dynamic_cast<Engine::CDirectInputKeyboard*>(input.GetKeyboard().m_pDevice.get()), nullptr);
    // The keyboard and the mouse each hold one reference.
    EXPECT_EQ(Engine::CDirectXDrivers::GetDIReferences(), 2);
    EXPECT_TRUE(Platform::EventsActive());
    EXPECT_TRUE(source->IsGrabbed()) << "exclusive use of the mouse grabs the window";
    EXPECT_EQ(source->GrabWindow(), &window);
    EXPECT_EQ(input.GetMouse().m_nWidth, 640);
    EXPECT_TRUE(log.HasLine("CreateDevice(GUID_SysKeyboard,...) : S_OK"));
    EXPECT_TRUE(log.HasLine("SetCooperativeLevel(...) : S_OK"));
    input.DestroyDevices();
    EXPECT_FALSE(source->IsGrabbed());
    EXPECT_EQ(Engine::CDirectXDrivers::GetDIReferences(), 0);
    EXPECT_FALSE(Platform::EventsActive());
}

TEST_F(InputTest, EventServiceOutlivesTheFirstPolledDeviceToStopInEitherOrder) {
    for (bool keyboardFirst : {true, false}) {
        // The devices are used directly, without CInput, so that the test decides which one stops
        // first. Each pass of the loop builds fresh ones.
        Engine::CDirectInputKeyboard keyboard(std::make_shared<CFakeKeyMouseSource>());
        Engine::CMouseState state(nullptr);
        Engine::CDirectInputMouse mouse(&state, std::make_shared<CFakeKeyMouseSource>());
        ASSERT_TRUE(keyboard.Init(Engine::CDirectInputKeyboardParams(false, nullptr)));
        ASSERT_TRUE(mouse.Init(Engine::CDirectInputMouseParams(false, nullptr)));
        EXPECT_EQ(Engine::CDirectXDrivers::GetDIReferences(), 2);
        if (keyboardFirst)
            keyboard.Done();
        else
            mouse.Done();
        // The first Done takes the count from 2 to 1, which keeps events running for the other
        // device. The second takes it to 0 and ends them.
        EXPECT_TRUE(Platform::EventsActive()) << "keyboard first: " << keyboardFirst;
        if (keyboardFirst)
            mouse.Done();
        else
            keyboard.Done();
        EXPECT_FALSE(Platform::EventsActive()) << "keyboard first: " << keyboardFirst;
        // Stopping again gives back nothing more.
        keyboard.Done();
        mouse.Done();
        // Four Done calls have followed two Init calls, and the count is still 0 rather than -2. A
        // device that has already stopped must not give back a reference that another may hold.
        EXPECT_EQ(Engine::CDirectXDrivers::GetDIReferences(), 0);
    }
}

TEST_F(InputTest, DevicesRefuseParametersOfAnotherKind) {
    Engine::CDirectInputKeyboard keyboard(source);
    EXPECT_FALSE(keyboard.Init(Engine::CMessageKeyboardParams()));
    // These arguments are the same as those a keyboard accepts, so the refusal rests on the type
    // of the parameters and not on their values.
    EXPECT_FALSE(keyboard.Init(Engine::CDirectInputMouseParams(false, nullptr)));
    Engine::CMessageKeyboard messageKeyboard;
    EXPECT_FALSE(messageKeyboard.Init(Engine::CDirectInputKeyboardParams(false, nullptr)));
    // A refused Init takes no reference, so there is nothing to give back.
    EXPECT_EQ(Engine::CDirectXDrivers::GetDIReferences(), 0);
}

}  // namespace
