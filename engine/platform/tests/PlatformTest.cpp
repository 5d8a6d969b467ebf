/*
 * Tests the platform layer: key codes, the counted event service, message boxes, display queries,
 * memory figures and the SDL mouse, key and touch source. SDL's services and the environment
 * belong to the whole process, so tests here affect one another: some assert that a service is
 * down before they start, and a test that takes the event service must give it back. SDL's dummy
 * video driver replaces a screen, and where the attempt to reach a real display matters, a local
 * socket plays an X server that refuses everyone.
 */
#include "engine/platform/Display.h"
#include "engine/platform/KeyMouseSource.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/Subsystems.h"
#include "engine/platform/SdlWindow.h"
#include "engine/platform/SystemInfo.h"

#include "tests/support/ScopedEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TEST(ScanCodeFromSdl, MapsKeysToScanCodes) {
    // Extended keys carry the code of their plain partner plus 128: Return is 28 and the keypad's
    // Enter 28 + 128 = 156.
    const struct {
        int sdl;
        int scanCode;
    } cases[] = {
        {SDL_SCANCODE_LSHIFT, 42}, {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_KP_ENTER, 156},
        {SDL_SCANCODE_A, 30},      {SDL_SCANCODE_ESCAPE, 1},  {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_F12, 88},    {SDL_SCANCODE_UP, 200},
        {SDL_SCANCODE_RCTRL, 157}, {SDL_SCANCODE_RALT, 184},  {SDL_SCANCODE_KP_DIVIDE, 181},
    };
    for (const auto& c : cases) EXPECT_EQ(Platform::ScanCodeFromSdl(c.sdl), c.scanCode) << "sdl " << c.sdl;
}

// SDL_NUM_SCANCODES is one past the last index, so it and -1 test both ends of the range, while
// the mute key is a valid scan code that simply has no mapping.
TEST(ScanCodeFromSdl, UnknownAndOutOfRangeGiveMinusOne) {
    EXPECT_EQ(Platform::ScanCodeFromSdl(SDL_SCANCODE_UNKNOWN), -1);
    EXPECT_EQ(Platform::ScanCodeFromSdl(SDL_SCANCODE_AUDIOMUTE), -1);
    EXPECT_EQ(Platform::ScanCodeFromSdl(-1), -1);
    EXPECT_EQ(Platform::ScanCodeFromSdl(SDL_NUM_SCANCODES), -1);
}

TEST(ScanCodeFromSdl, NoTwoKeysShareACodeExceptTheTwoBackslashes) {
    std::set<int> seen;
    for (int sdl = 0; sdl < SDL_NUM_SCANCODES; ++sdl) {
        const int code = Platform::ScanCodeFromSdl(sdl);
        // Unmapped keys all answer -1 and would count as duplicates. The non-US hash key is left
        // out because it shares its code with the backslash.
        if (code < 0 || sdl == SDL_SCANCODE_NONUSHASH) continue;
        // The code must fit as an index into a key array of 256 entries, the size handed to
        // ReadKeys further down.
        EXPECT_LT(code, 256);
        EXPECT_TRUE(seen.insert(code).second) << "scan code " << code << " twice";
    }
}

TEST(Subsystems, EventsStayUpUntilTheLastRelease) {
    // The last argument 0 keeps a driver already set in the environment; the display tests pass 1
    // to force the dummy one.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // Needs every earlier holder to have let go; a reference left over would keep the service up
    // after the second release and fail the last check.
    ASSERT_FALSE(Platform::EventsActive());
    ASSERT_TRUE(Platform::AcquireEvents());
    ASSERT_TRUE(Platform::AcquireEvents());
    Platform::ReleaseEvents();
    EXPECT_TRUE(Platform::EventsActive());
    Platform::ReleaseEvents();
    EXPECT_FALSE(Platform::EventsActive());
}

TEST(MessageBox, ReplacedFunctionAnswersAndIsRestored) {
    Platform::SMessageBox seen;
    // The function captures seen by reference, so it must not stay installed after this test
    // returns; the former one is put back at the end. The checks between are EXPECTs, which do not
    // leave the test early and skip that.
    auto previous = Platform::SetMessageBoxFunction([&](const Platform::SMessageBox& box) {
        seen = box;
        return 1;
    });
    Platform::SMessageBox box;
    box.caption = "Caption";
    box.text = "Text";
    box.buttons = {"Yes", "No"};
    EXPECT_EQ(Platform::ShowMessageBox(box), 1);
    EXPECT_EQ(seen.caption, "Caption");
    EXPECT_EQ(seen.buttons.size(), 2u);
    Platform::SetMessageBoxFunction(previous);
}

// An X display that takes every connection and closes it at once, so a client's opening fails at once: it counts
// who tried to show something on it.
class CRefusingDisplay {
public:
    // On success the socket listens, m_nNumber names the display and the thread serves it. If no
    // number could be taken, m_fd stays -1, no thread starts and IsOpen answers false.
    CRefusingDisplay() {
        // Xlib looks for display :N first at the abstract socket of this name.
        for (int nNumber = 4000 + getpid() % 2000; m_nNumber < 0 && nNumber < 6100; ++nNumber) {
            // The first number tried depends on the process id, so test processes running side by
            // side seldom collide: id 12345 starts at 4000 + 345 = 4345. A taken number makes bind
            // fail and the loop moves on.
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(nNumber);
            // The zero byte left at the front of sun_path marks a Linux abstract socket, which
            // leaves no file behind and vanishes when it is closed.
            std::copy(name.begin(), name.end(), address.sun_path + 1);
            // Abstract names are compared by length, trailing zeros included, so the size must
            // cover exactly the zero byte and the name. For X4345 that is 2 + 1 + 20 = 23 bytes,
            // not the size of the whole structure.
            const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(fd, 8) == 0) {
                m_fd = fd;
                m_nNumber = nNumber;
            } else {
                close(fd);
            }
        }
        // Started last, when the descriptor and number are final; Serve reads m_fd without a lock,
        // relying on it not changing while the thread runs.
        if (m_fd >= 0)
            m_thread = std::thread([this] { Serve(); });
    }
    // The order matters: raise the flag, wait for the thread, then close. Closing earlier would
    // let Serve poll a dead descriptor, and destroying a thread that was not joined ends the
    // program.
    ~CRefusingDisplay() {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
    }

    bool IsOpen() const { return m_fd >= 0; }
    std::string Name() const { return ":" + std::to_string(m_nNumber); }
    int Connections() const { return m_nConnections; }

private:
    void Serve() {
        while (!m_bStop) {
            pollfd ready{m_fd, POLLIN, 0};
            // Waits at most 20 ms at a time, so the stop flag is noticed soon; a bare accept would
            // block until someone connected and hold up the destructor.
            if (poll(&ready, 1, 20) <= 0)
                continue;
            const int client = accept(m_fd, nullptr, nullptr);
            if (client >= 0) {
                // Counted before the close, so a client that sees its connection end has already
                // been counted.
                ++m_nConnections;
                close(client);
            }
        }
    }

    int m_fd = -1;
    int m_nNumber = -1;
    // Written by one thread and read by the other while both run, hence atomic, like the counter
    // below.
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nConnections{0};
    std::thread m_thread;
};

// A run nobody watches must not wait for a box, while a person's run still shows it.
TEST(MessageBox, AnUnattendedRunAnswersAtOnceWithoutReachingTheDisplayAndAnAttendedOneReachesIt) {
    CRefusingDisplay display;
    ASSERT_TRUE(display.IsOpen());
    // Only a value that is neither empty nor "0" makes the run unattended; unset, empty and "0"
    // all leave it attended.
    const struct {
        const char* pUnattended;
        bool bReachesDisplay;
    } cases[] = {{"1", false}, {"yes", false}, {nullptr, true}, {"", true}, {"0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pUnattended ? std::string("QV_UNATTENDED=") + c.pUnattended : "QV_UNATTENDED unset");
        TestSupport::CScopedEnv env;
        env.Set("DISPLAY", display.Name());
        if (c.pUnattended)
            env.Set("QV_UNATTENDED", c.pUnattended);
        else
            env.Unset("QV_UNATTENDED");
        // One display serves the whole table, so each case counts from where the previous one
        // stopped.
        const int nBefore = display.Connections();
        // Covers a box without buttons and one with two. The answer is -1 in attended cases too,
        // because the display refuses the connection and the box cannot open.
        for (const std::vector<std::string>& buttons : {std::vector<std::string>{}, {"Yes", "No"}}) {
            Platform::SMessageBox box;
            box.caption = "Application Error";
            box.text = "Can't open 'xml/Locale.xml' for reading";
            box.buttons = buttons;
            EXPECT_EQ(Platform::ShowSystemMessageBox(box), -1);
        }
        // SDL opens its box from a child process; the connection may still be on its way.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(c.bReachesDisplay ? 10 : 0);
        // An unattended case has a deadline of zero seconds, so the loop ends at once; an attended
        // one waits up to 10 seconds for two connections, one for each box.
        while (display.Connections() - nBefore < 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (c.bReachesDisplay)
            EXPECT_GE(display.Connections() - nBefore, 2) << "a box of each kind tries the display";
        else
            EXPECT_EQ(display.Connections() - nBefore, 0);
    }
}

TEST(Display, DummyDriverReportsItsDesktopMode) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Platform::SDisplayMode mode;
    ASSERT_TRUE(Platform::GetDesktopDisplayMode(mode));
    EXPECT_GT(mode.width, 0);
    EXPECT_GT(mode.height, 0);
    EXPECT_FALSE(Platform::GetDisplayModes().empty());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "a query must not leave video running";
}

// The questions asked inside one held start of the video service answer what each asked alone answers, and the
// service is down again once the scope ends.
TEST(Display, QuestionsInAQueryScopeAnswerAsAloneAndLeaveVideoDown) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Platform::SDisplayMode alone;
    ASSERT_TRUE(Platform::GetDesktopDisplayMode(alone));
    const std::vector<Platform::SDisplayMode> modesAlone = Platform::GetDisplayModes();
    const int monitorsAlone = Platform::GetMonitorCount();
    // Compares the four fields of a mode that the test relies on, since the answers come from
    // separate starts of the video service.
    const auto same = [](const Platform::SDisplayMode& a, const Platform::SDisplayMode& b) {
        return a.width == b.width && a.height == b.height && a.refreshRate == b.refreshRate &&
               a.bitsPerPixel == b.bitsPerPixel;
    };
    {
        // The named object holds the video service up until the closing brace; an unnamed
        // temporary would be gone at the end of its own statement.
        const Platform::CDisplayQueryScope scope;
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        Platform::SDisplayMode held;
        ASSERT_TRUE(Platform::GetDesktopDisplayMode(held));
        EXPECT_TRUE(same(held, alone));
        const std::vector<Platform::SDisplayMode> modesHeld = Platform::GetDisplayModes();
        // An ASSERT, since the loop below indexes both lists by the size of one.
        ASSERT_EQ(modesHeld.size(), modesAlone.size());
        for (size_t i = 0; i < modesHeld.size(); ++i)
            EXPECT_TRUE(same(modesHeld[i], modesAlone[i])) << i;
        EXPECT_EQ(Platform::GetMonitorCount(), monitorsAlone);
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "a question inside the scope stopped the service";
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// The available memory is the kernel's estimate with the page cache in it, not the free pages alone: a machine
// that has just read many files has little free memory but plenty to give.
TEST(SystemInfo, AvailableMemoryIsTheKernelsMemAvailableLine) {
    struct SCase {
        const char* pText;
        uint64_t nBytes;
    };
    // The figure is in kB, so 23583628 gives 23583628 * 1024 = 24149635072 bytes. The number with
    // twenty nines does not fit 64 bits and must give 0 rather than a wrapped value.
    const SCase cases[] = {
        {"MemTotal:       24682124 kB\nMemFree:         2648424 kB\nMemAvailable:   23583628 kB\n",
         23583628ull * 1024u},
        {"MemAvailable: 1 kB\n", 1024u},
        // No such line (old kernels), a line that only ends with the name, a wrong unit or no number: none.
        {"MemTotal:       24682124 kB\nMemFree:         2648424 kB\n", 0u},
        {"XMemAvailable:   5 kB\n", 0u},
        {"MemAvailable:   5 MB\n", 0u},
        {"MemAvailable: kB\n", 0u},
        {"MemAvailable:   99999999999999999999 kB\n", 0u},
        {"", 0u},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Platform::MemAvailableBytes(c.pText), c.nBytes) << c.pText;

    // On this machine the figure read is the kernel's line, which is never below the free pages.
    FILE* file = std::fopen("/proc/meminfo", "r");
    ASSERT_NE(file, nullptr);
    std::string text(1 << 16, '\0');
    // Files under /proc report no useful size, so a buffer of 65536 bytes is read into and then
    // cut to the bytes received.
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    const uint64_t fromKernel = Platform::MemAvailableBytes(text);
    // Skipped only here, after the table of fixed texts has been checked, because that part does
    // not depend on the kernel.
    if (fromKernel == 0)
        GTEST_SKIP() << "the kernel gives no MemAvailable line";
    const uint64_t available = Platform::AvailableMemoryBytes();
    // The two reads are moments apart; the figure is the kernel's within what a busy machine moves meanwhile.
    EXPECT_NEAR(static_cast<double>(available), static_cast<double>(fromKernel), 256.0 * 1024 * 1024);
}

TEST(SystemInfo, ReadsTheProcessAndTheMachine) {
    EXPECT_GT(Platform::ProcessResidentBytes(), 0u);
    EXPECT_GT(Platform::AvailableMemoryBytes(), 0u);
    EXPECT_FALSE(Platform::ExecutableFolder().empty());
    // Without a trailing slash, a caller has to add its own separator before a file name.
    EXPECT_NE(Platform::ExecutableFolder().back(), '/');
}

}  // namespace

namespace {

// Notches keep their sign; the flipped flag tells the reader that the direction is reversed, so
// one flipped notch up counts as one down.
SDL_Event WheelEvent(int notches, bool flipped) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return event;
}

SDL_Event FingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

TEST(SdlKeyMouseSource, SumsWheelTurnsAndCollectsTouchesBetweenReadings) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_TRUE(Platform::AcquireEvents());
    {
        // The inner block destroys the source while the event service is still held; the release
        // follows after it.
        std::unique_ptr<Platform::IKeyMouseSource> source = Platform::CreateSdlKeyMouseSource();
        ASSERT_TRUE(source->Open());
        SDL_Event events[] = {WheelEvent(1, false), WheelEvent(2, false), WheelEvent(1, true),
                              FingerEvent(SDL_FINGERDOWN, 5, 0.25f, 0.5f), FingerEvent(SDL_FINGERUP, 5, 0.25f, 0.5f)};
        for (SDL_Event& event : events)
            SDL_PushEvent(&event);

        Platform::SMouseReading reading;
        ASSERT_TRUE(source->ReadMouse(reading));
        // One notch is 120 units: 1 + 2 - 1 flipped = 2 notches, so 240. Reading takes the sum
        // away, which is why the next reading gives 0.
        EXPECT_EQ(reading.wheel, 240);
        ASSERT_TRUE(source->ReadMouse(reading));
        EXPECT_EQ(reading.wheel, 0);

        std::vector<Platform::STouchReading> touches;
        // The two mouse readings before this must not lose the finger events; they are kept, in
        // order, until the touches are asked for.
        source->ReadTouches(touches);
        ASSERT_EQ(touches.size(), 2u);
        EXPECT_EQ(touches[0].id, 5);
        EXPECT_EQ(touches[0].action, Platform::ETouchAction::Down);
        EXPECT_FLOAT_EQ(touches[0].x, 0.25f);
        EXPECT_EQ(touches[1].action, Platform::ETouchAction::Up);

        uint8_t keys[256];
        EXPECT_TRUE(source->ReadKeys(keys));
        source->Close();
        EXPECT_FALSE(source->ReadMouse(reading));
    }
    // Clears events still queued, so that nothing pushed here reaches a later test; done before
    // the service is given back.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Platform::ReleaseEvents();
}

TEST(SdlKeyMouseSource, CannotOpenWithoutTheEventService) {
    // Relies on the test above having released its hold; with the service up, the refusal below
    // would not be what is tested.
    ASSERT_FALSE(Platform::EventsActive());
    EXPECT_FALSE(Platform::CreateSdlKeyMouseSource()->Open());
}

}  // namespace
