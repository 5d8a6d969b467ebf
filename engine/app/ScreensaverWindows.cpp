/*
 * Decides from the command line whether the screensaver plays, and while it plays decides which
 * input ends it. ScreensaverCanRun turns the parsed request into a yes or no, and only a run
 * request or the answer of the about box can give yes. Two rule sets judge window messages: one
 * remembers the last pointer position of the main window, the other the first position of each
 * shielding window. CScreensaverWindows joins the second set to real windows through a platform
 * hook, which Create installs and Destroy must remove before the object goes.
 */
#include "engine/app/ScreensaverWindows.h"

#include "engine/core/Logger.h"
#include "engine/platform/SdlShieldingWindows.h"

#include <climits>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace Engine {

using Platform::SWindowMessage;

int32_t ParseDecimal(const char* pText) {
    if (!pText)
        return 0;
    int64_t value = 0;
    for (; *pText >= '0' && *pText <= '9'; ++pText) {
        // The cap is applied after each digit, so the 64-bit value cannot overflow however long
        // the number is: 4294967296 passes the limit at its tenth digit and becomes 2147483647,
        // and further digits are capped again.
        value = value * 10 + (*pText - '0');
        if (value > INT32_MAX)
            value = INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

SScreensaverCommand ParseScreensaverCommandLine(const char* pCommandLine) {
    SScreensaverCommand command;
    if (!pCommandLine || !*pCommandLine)
        return command;
    for (const char* p = pCommandLine; *p; ++p) {
        switch (*p) {
        case 'S':
        case 's': command.action = EScreensaverAction::Run; return command;
        case 'C':
        case 'c': command.action = EScreensaverAction::About; return command;
        case 'P':
        case 'p':
        case 'A':
        case 'a': {
            command.action = (*p == 'P' || *p == 'p') ? EScreensaverAction::Preview : EScreensaverAction::Password;
            // Steps past the letter and blanks to the number: "/p 1234" gives Preview with window
            // 1234, and "/p" alone gives window 0 because the digit loop stops at the terminator.
            ++p;
            while (*p == ' ' || *p == '\t')
                ++p;
            command.window = ParseDecimal(p);
            return command;
        }
        default: break;
        }
    }
    command.action = EScreensaverAction::About;
    return command;
}

bool ScreensaverCanRun(const char* pCommandLine, const std::function<bool()>& showAbout) {
    const SScreensaverCommand command = ParseScreensaverCommandLine(pCommandLine);
    switch (command.action) {
    case EScreensaverAction::Run: return true;
    // Calling an empty std::function would throw, so a missing callback counts as a refusal.
    case EScreensaverAction::About: return showAbout ? showAbout() : false;
    case EScreensaverAction::Preview:
        CLogger::GetInstance().Printf("Screensaver preview in window %d is not available on this system",
                                      static_cast<int>(command.window));
        return false;
    case EScreensaverAction::Password: return false;
    }
    return false;
}

bool EnterExecutableFolder() {
    std::error_code error;
    // On Linux this link names the running binary whatever the current folder is. The error_code
    // overload reports failure without throwing.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !exe.has_parent_path())
        return false;
    return chdir(exe.parent_path().c_str()) == 0;
}

bool CScreensaverQuitRules::OnMouseMove(int32_t x, int32_t y) {
    // Only the pair of both start values means that no position is known yet, so the first move
    // after the start just sets the reference.
    const bool bKnown = m_lastX != kNoPosition || m_lastY != kNoPosition;
    const bool bQuit = bKnown && x != m_lastX && y != m_lastY;
    // The reference follows every move, also one that does not quit: after (100,100), a move to
    // (105,100) changes one axis and is ignored, then (106,101) changes both and quits.
    m_lastX = x;
    m_lastY = y;
    return bQuit;
}

bool CScreensaverQuitRules::OnMessage(const SWindowMessage& message) {
    switch (message.msg) {
    case Platform::WM_KEYDOWN:
    case Platform::WM_SYSKEYDOWN: return OnKeyDown();
    case Platform::WM_LBUTTONDOWN: return OnMouseDown(0);
    case Platform::WM_RBUTTONDOWN: return OnMouseDown(1);
    case Platform::WM_MBUTTONDOWN: return OnMouseDown(2);
    case Platform::WM_MOUSEMOVE: return OnMouseMove(Platform::LowWord(message.lParam), Platform::HighWord(message.lParam));
    default: return false;
    }
}

bool CShieldingList::OnMessage(void* pWindow, const SWindowMessage& message) {
    switch (message.msg) {
    case Platform::WM_MOUSEMOVE: {
        for (SShieldingRecord& record : m_records) {
            if (record.window != pWindow)
                continue;
            const int32_t x = Platform::LowWord(message.lParam);
            const int32_t y = Platform::HighWord(message.lParam);
            // A negative lastX marks a window without a remembered position. Once set, the
            // position is not updated, so later moves are compared with the first one.
            if (record.lastX < 0) {
                record.lastX = x;
                record.lastY = y;
                return false;
            }
            return x != record.lastX || y != record.lastY;
        }
        return false;
    }
    case Platform::WM_KEYDOWN:
    case Platform::WM_KEYUP:
    case Platform::WM_SYSKEYDOWN:
    case Platform::WM_SYSKEYUP:
    case Platform::WM_LBUTTONDOWN:
    case Platform::WM_LBUTTONUP:
    case Platform::WM_RBUTTONDOWN:
    case Platform::WM_RBUTTONUP:
    case Platform::WM_MBUTTONDOWN:
    case Platform::WM_MBUTTONUP: return true;
    default: return false;
    }
}

bool CScreensaverWindows::Create(std::function<void()> quit, void* pMainWindow) {
    // A repeated Create first removes the earlier windows and hook, so none are left behind or
    // listed twice.
    Destroy();
    m_quit = std::move(quit);
    for (const Platform::SDisplayRect& rect : Platform::GetShieldedDisplays(Platform::GetDisplayRects()))
        m_list.Add(Platform::CreateShieldingWindow(rect));
    m_bCreated = true;
    // The hook captures this, so it must not outlive the object; the destructor clears it through
    // Destroy.
    Platform::SetShieldingHook([this](void* pWindow, const SWindowMessage& message) {
        if (m_list.OnMessage(pWindow, message) && m_quit)
            m_quit();
    });
    Platform::RaiseWindowToFront(pMainWindow);
    return true;
}

void CScreensaverWindows::Destroy() {
    if (!m_bCreated)
        return;
    // The hook goes first, so that messages raised while the windows are being destroyed no longer
    // reach the list or the quit callback.
    Platform::SetShieldingHook(nullptr);
    for (const SShieldingRecord& record : m_list.GetRecords())
        Platform::DestroyShieldingWindow(record.window);
    m_list.Clear();
    m_quit = nullptr;
    m_bCreated = false;
}

}  // namespace Engine
