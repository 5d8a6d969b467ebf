#pragma once
// The screensaver's share of the application shell: its command line, its working folder, the black windows over
// the other monitors and the rules by which any input ends it. The rules are plain functions over message records
// so that they hold the same for the main window and the shielding windows.

#include "engine/platform/SdlEvents.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {

// The value of the decimal digits at the start of the text; 0 when it does not start with a digit. Values beyond
// the 32-bit range stop at its largest value.
int32_t ParseDecimal(const char* pText);

// What the system asks of the screensaver through its command line.
enum class EScreensaverAction {
    Run,       // "s": play full screen (also an empty command line)
    About,     // "c", or no known letter at all: the information box
    Preview,   // "p <window>": a still picture inside the settings dialog
    Password,  // "a <window>": a password change
};

struct SScreensaverCommand {
    EScreensaverAction action = EScreensaverAction::Run;
    // The window number after "p" or "a"; 0 when none was given.
    int32_t window = 0;
};

// Reads the command line: the first of the letters s, c, p, a (any case) decides; every other character before it
// ("/", "-") is skipped.
SScreensaverCommand ParseScreensaverCommandLine(const char* pCommandLine);

// Whether the screensaver may run for the command line. The information box is shown through showAbout and its
// answer returned; a preview or password request answers false (there is no preview window to draw into here, and
// no password change is offered).
bool ScreensaverCanRun(const char* pCommandLine, const std::function<bool()>& showAbout);

// Makes the executable's folder the current one, so that the archive and the settings next to it are found when
// the system starts the screensaver from elsewhere; false when the folder cannot be told or entered.
bool EnterExecutableFolder();

// The main window's rules: a key or the left or right button ends the screensaver, the middle one does not, and a
// pointer move ends it only when both coordinates changed since the last one seen.
class CScreensaverQuitRules {
public:
    // Each answers whether the input ends the screensaver.
    bool OnKeyDown() const { return true; }
    bool OnMouseDown(int32_t nButton) const { return nButton < 2; }
    bool OnMouseMove(int32_t x, int32_t y);
    // The same over a main-window message record; messages that are no input answer false.
    bool OnMessage(const Platform::SWindowMessage& message);

private:
    static constexpr int32_t kNoPosition = -10000;
    int32_t m_lastX = kNoPosition;
    int32_t m_lastY = kNoPosition;
};

struct SShieldingRecord {
    void* window = nullptr;
    int32_t lastX = -1;
    int32_t lastY = -1;
};

// The shielding windows and the rules for their input: a pointer move is remembered the first time and ignored while
// it stays put; any other key, button or pointer message ends the screensaver.
class CShieldingList {
public:
    void Add(void* pWindow) { m_records.push_back({pWindow, -1, -1}); }
    void Clear() { m_records.clear(); }
    const std::vector<SShieldingRecord>& GetRecords() const { return m_records; }
    // Whether the message to one of the windows ends the screensaver; a move over an unknown window does not.
    bool OnMessage(void* pWindow, const Platform::SWindowMessage& message);

private:
    std::vector<SShieldingRecord> m_records;
};

// The shielding windows of one run: made once the graphics driver's window exists, destroyed before it goes. Input
// over them that ends the screensaver calls the quit callback (which sets the driver's quit flag).
class CScreensaverWindows {
public:
    CScreensaverWindows() = default;
    CScreensaverWindows(const CScreensaverWindows&) = delete;
    CScreensaverWindows& operator=(const CScreensaverWindows&) = delete;
    ~CScreensaverWindows() { Destroy(); }

    // Covers every monitor but the primary one, then brings the main window (its handle, may be null) to the front.
    bool Create(std::function<void()> quit, void* pMainWindow);
    void Destroy();
    const CShieldingList& GetList() const { return m_list; }

private:
    CShieldingList m_list;
    std::function<void()> m_quit;
    bool m_bCreated = false;
};

}  // namespace Engine
