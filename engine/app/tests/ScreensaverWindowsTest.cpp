/*
 * These tests cover what a program needs to act as a Windows screensaver: reading its command
 * line, deciding whether to run, choosing which input ends it, shielding the other displays and
 * moving to its own folder. The parsing and quit rules are driven with plain values and made-up
 * messages, so only the shielding window test opens a real window. Quit rules keep the last mouse
 * position between messages, so the order of calls inside a test matters, and a fresh object is
 * used wherever old state would blur the answer.
 */
#include "engine/app/ScreensaverWindows.h"

#include "engine/platform/SdlShieldingWindows.h"
#include "engine/platform/SdlWindow.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using Engine::EScreensaverAction;
using Platform::SWindowMessage;

// The position is packed into the second parameter, as a window receives it, so negative
// coordinates must survive the packing too.
SWindowMessage Move(int32_t x, int32_t y) { return {Platform::WM_MOUSEMOVE, 0, Platform::MakeParam(x, y)}; }
SWindowMessage Message(uint32_t msg) { return {msg, 0, 0}; }

// Reading stops at the first character that is not a digit, and neither a sign nor a leading space
// is skipped: "12 34" gives 12, while "-5" and " 12" give 0. Null counts as no digits, and a
// number too large for 32 bits is held at INT32_MAX instead of wrapping.
TEST(ParseDecimal, ReadsTheLeadingDigitsOnly) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"123abc", 123}, {"abc", 0}, {"", 0},     {nullptr, 0},  {"007", 7}, {"-5", 0},
        {" 12", 0},      {"12 34", 12}, {"2147483647", INT32_MAX}, {"99999999999999999999", INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::ParseDecimal(c.text), c.value) << (c.text ? c.text : "(null)");
}

// The letters s, c, p and a are matched in either case. Without one of them, an empty or null line
// means Run, but a line with other characters, such as "/" or "-- 42", means About. The window
// number is read only for preview and password, after blanks alone: "/P\t \t77" gives 77, while
// "/A:9" gives 0 because the colon stops the reading.
TEST(ScreensaverCommandLine, FirstKnownLetterDecides) {
    const struct {
        const char* line;
        EScreensaverAction action;
        int32_t window;
    } cases[] = {
        {"", EScreensaverAction::Run, 0},          {nullptr, EScreensaverAction::Run, 0},
        {"/s", EScreensaverAction::Run, 0},        {"-S", EScreensaverAction::Run, 0},
        {"s", EScreensaverAction::Run, 0},         {"/c", EScreensaverAction::About, 0},
        {"/C:1234", EScreensaverAction::About, 0}, {"/", EScreensaverAction::About, 0},
        {"-- 42", EScreensaverAction::About, 0},   {"/p 123", EScreensaverAction::Preview, 123},
        {"/P\t \t77", EScreensaverAction::Preview, 77}, {"/p", EScreensaverAction::Preview, 0},
        {"/a 5", EScreensaverAction::Password, 5}, {"/A:9", EScreensaverAction::Password, 0},
        // Letters outside the four are skipped like the prefixes, so the later "s" decides.
        {"/xs", EScreensaverAction::Run, 0},
    };
    for (const auto& c : cases) {
        const Engine::SScreensaverCommand command = Engine::ParseScreensaverCommandLine(c.line);
        EXPECT_EQ(command.action, c.action) << (c.line ? c.line : "(null)");
        EXPECT_EQ(command.window, c.window) << (c.line ? c.line : "(null)");
    }
}

// Preview and password requests are refused without calling the box, so a false answer alone does
// not tell that the box was shown; the counter does.
TEST(ScreensaverCommandLine, OnlyRunAnswersTrueAndOnlyAboutShowsTheBox) {
    const struct {
        const char* line;
        bool canRun;
        int aboutShown;
    } cases[] = {
        {"/s", true, 0}, {"-S", true, 0}, {"s", true, 0}, {"", true, 0},
        {"/c", false, 1}, {"/", false, 1}, {"/p 123", false, 0}, {"/a 5", false, 0},
    };
    for (const auto& c : cases) {
        int shown = 0;
        const bool canRun = Engine::ScreensaverCanRun(c.line, [&] {
            ++shown;
            return false;
        });
        EXPECT_EQ(canRun, c.canRun) << c.line;
        EXPECT_EQ(shown, c.aboutShown) << c.line;
    }
    // The box's answer is the answer.
    EXPECT_TRUE(Engine::ScreensaverCanRun("/c", [] { return true; }));
}

TEST(ScreensaverQuitRules, MainWindowInput) {
    const struct {
        uint32_t msg;
        bool quits;
    } cases[] = {
        {Platform::WM_KEYDOWN, true},    {Platform::WM_SYSKEYDOWN, true},  {Platform::WM_LBUTTONDOWN, true},
        {Platform::WM_RBUTTONDOWN, true}, {Platform::WM_MBUTTONDOWN, false}, {Platform::WM_KEYUP, false},
        {Platform::WM_CHAR, false},      {Platform::WM_MOUSEWHEEL, false},
    };
    for (const auto& c : cases) {
        // Rules are made anew for each message, so no case can depend on the one before it.
        Engine::CScreensaverQuitRules rules;
        EXPECT_EQ(rules.OnMessage(Message(c.msg)), c.quits) << "message " << c.msg;
    }
}

// Both coordinates must differ from the stored position in a single move, and the stored position
// follows every move, including those that do not quit.
TEST(ScreensaverQuitRules, OnlyADiagonalMoveQuits) {
    Engine::CScreensaverQuitRules rules;
    EXPECT_FALSE(rules.OnMessage(Move(100, 100))) << "the first position is only remembered";
    EXPECT_FALSE(rules.OnMessage(Move(150, 100))) << "along x";
    // Measured from the first position (100, 100) this move would differ on both axes and quit, so
    // it proves that the move along x was stored.
    EXPECT_FALSE(rules.OnMessage(Move(150, 40))) << "along y, from the stored (150, 100)";
    EXPECT_FALSE(rules.OnMessage(Move(150, 40))) << "standing still";
    EXPECT_TRUE(rules.OnMessage(Move(151, 41))) << "diagonal";

    // Negative client positions are real positions, not "none yet".
    Engine::CScreensaverQuitRules negative;
    // If a negative coordinate were taken for "no position yet", the second move would only be
    // remembered and the answer would stay false.
    EXPECT_FALSE(negative.OnMouseMove(-5, -5));
    EXPECT_TRUE(negative.OnMouseMove(-6, -6));
}

// Each shielding window has its own record, found by its handle, and is stricter than the main
// window: a change on one axis is enough to quit. The addresses of local integers serve as handles
// here.
TEST(ShieldingList, FirstMoveIsStoredTheSameIgnoredAnotherQuits) {
    int a = 0, b = 0;
    Engine::CShieldingList list;
    list.Add(&a);
    list.Add(&b);

    EXPECT_FALSE(list.OnMessage(&a, Move(10, 20)));
    EXPECT_EQ(list.GetRecords()[0].lastX, 10);
    // -1 is what a record holds until its window sees a first move.
    EXPECT_EQ(list.GetRecords()[1].lastX, -1) << "each window keeps its own position";
    EXPECT_FALSE(list.OnMessage(&a, Move(10, 20)));
    EXPECT_FALSE(list.OnMessage(&b, Move(300, 300))) << "first move over the other window";
    EXPECT_TRUE(list.OnMessage(&a, Move(10, 21))) << "one axis is enough over a shielding window";

    // A message for a handle that was not added is ignored instead of being matched to some
    // record.
    int unknown = 0;
    EXPECT_FALSE(list.OnMessage(&unknown, Move(1, 1)));
}

// Releases and the middle button quit here, whereas the main window's rules ignore WM_KEYUP and
// WM_MBUTTONDOWN.
TEST(ShieldingList, KeysAndEveryButtonQuit) {
    int a = 0;
    Engine::CShieldingList list;
    list.Add(&a);
    for (uint32_t msg : {Platform::WM_KEYDOWN, Platform::WM_KEYUP, Platform::WM_LBUTTONDOWN, Platform::WM_LBUTTONUP,
                         Platform::WM_RBUTTONDOWN, Platform::WM_RBUTTONUP, Platform::WM_MBUTTONDOWN,
                         Platform::WM_MBUTTONUP})
        EXPECT_TRUE(list.OnMessage(&a, Message(msg))) << "message " << msg;
    for (uint32_t msg : {Platform::WM_PAINT, Platform::WM_CHAR, Platform::WM_ACTIVATE})
        EXPECT_FALSE(list.OnMessage(&a, Message(msg))) << "message " << msg;
}

TEST(ScreensaverWindows, OneDisplayGivesNoShieldingWindow) {
    // The dummy video driver has a single display, which holds the main window.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    Platform::CSdlWindow mainWindow;
    ASSERT_TRUE(mainWindow.Create("main", 64, 48, false, Platform::CSdlWindow::EKind::Plain)) << mainWindow.GetError();
    // The rest holds only for a single display. The setenv call above does not replace a driver
    // already chosen in the environment, so the count is checked first.
    ASSERT_EQ(Platform::GetDisplayRects().size(), 1u);
    bool bQuit = false;
    Engine::CScreensaverWindows windows;
    // Having no other display to cover counts as success, with an empty list.
    EXPECT_TRUE(windows.Create([&] { bQuit = true; }, mainWindow.GetHandle()));
    EXPECT_TRUE(windows.GetList().GetRecords().empty());
    windows.Destroy();
    EXPECT_FALSE(bQuit);
}

TEST(ScreensaverWorkingFolder, IsTheExecutablesFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    // Starting from the root makes sure the folder is reached by the call and was not the current
    // one already. The working folder belongs to the whole process, so the old one is put back at
    // the end.
    std::filesystem::current_path("/");
    ASSERT_TRUE(Engine::EnterExecutableFolder());
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
    std::filesystem::current_path(before);
}

}  // namespace
