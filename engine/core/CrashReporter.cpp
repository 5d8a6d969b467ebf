#include "engine/core/CrashReporter.h"

#include "engine/platform/MessageBox.h"

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace Engine {

int CCrashReporter::s_nReporters = 0;

namespace {

const int kFaultSignals[4] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

// The handler may use only async-signal-safe calls: no allocation, no stdio, no locks, no localtime. Everything it
// needs is prepared here beforehand.
char g_logPath[4096];
volatile sig_atomic_t g_logPathSet = 0;
volatile sig_atomic_t g_hardFault = 0;
long g_utcOffsetSeconds = 0;

// Room to run the handler when the fault is a stack overflow.
alignas(16) char g_altStack[64 * 1024];

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written <= 0)
            return;
        data += written;
        size -= static_cast<size_t>(written);
    }
}

// "[hh:mm:ss] HARD EXCEPTION\n" in local time, the logger's line form.
size_t FormatFaultLine(char* line) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    long secondsOfDay = static_cast<long>((now.tv_sec + g_utcOffsetSeconds) % 86400);
    if (secondsOfDay < 0)
        secondsOfDay += 86400;
    const int parts[3] = {static_cast<int>(secondsOfDay / 3600), static_cast<int>(secondsOfDay / 60 % 60),
                          static_cast<int>(secondsOfDay % 60)};
    size_t n = 0;
    line[n++] = '[';
    for (int i = 0; i < 3; ++i) {
        line[n++] = static_cast<char>('0' + parts[i] / 10);
        line[n++] = static_cast<char>('0' + parts[i] % 10);
        line[n++] = i < 2 ? ':' : ']';
    }
    static const char kText[] = " HARD EXCEPTION\n";
    std::memcpy(line + n, kText, sizeof(kText) - 1);
    return n + sizeof(kText) - 1;
}

void FaultHandler(int signal, siginfo_t*, void*) {
    g_hardFault = 1;
    static const char kStderrLine[] = "HARD EXCEPTION\n";
    WriteAll(STDERR_FILENO, kStderrLine, sizeof(kStderrLine) - 1);
    if (g_logPathSet) {
        const int fd = open(g_logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            char line[32];
            WriteAll(fd, line, FormatFaultLine(line));
            close(fd);
        }
    }
    // Die by the same signal with its default action, so the parent and the system see the real cause. The signal
    // is blocked while this handler runs; it is delivered as soon as the handler returns.
    struct sigaction defaultAction;
    std::memset(&defaultAction, 0, sizeof(defaultAction));
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signal, &defaultAction, nullptr);
    raise(signal);
}

// While the error box is up the program has nothing left to do but wait for it, and SDL's own handlers only queue a
// quit event that no loop reads any more: a signal to stop ends the program at once with the failure's status.
volatile sig_atomic_t g_errorBoxUp = 0;
pid_t g_errorBoxOwner = 0;

void EndDuringErrorBox(int) { _exit(1); }

// SDL shows its X11 box from a child process of its own, which would outlive a program ended by a signal and keep
// the box open; a child forked while the error box is up dies with the program instead. Its faults are not the
// program's (SDL's box crashes there when the video subsystem runs on its dummy driver): they stay out of the log.
void AfterForkInChild() {
    if (!g_errorBoxUp)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_errorBoxOwner)
        _exit(1);
    g_logPathSet = 0;
    struct sigaction defaultAction;
    std::memset(&defaultAction, 0, sizeof(defaultAction));
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    for (int i = 0; i < 4; ++i)
        sigaction(kFaultSignals[i], &defaultAction, nullptr);
}

class CErrorBoxSignals {
public:
    CErrorBoxSignals() {
        static const bool s_bRegistered = pthread_atfork(nullptr, nullptr, &AfterForkInChild) == 0;
        (void)s_bRegistered;
        g_errorBoxOwner = getpid();
        g_errorBoxUp = 1;
        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_handler = &EndDuringErrorBox;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < 2; ++i)
            sigaction(kStopSignals[i], &action, &m_previous[i]);
    }
    ~CErrorBoxSignals() {
        for (int i = 0; i < 2; ++i)
            sigaction(kStopSignals[i], &m_previous[i], nullptr);
        g_errorBoxUp = 0;
    }
    CErrorBoxSignals(const CErrorBoxSignals&) = delete;
    CErrorBoxSignals& operator=(const CErrorBoxSignals&) = delete;

private:
    static constexpr int kStopSignals[2] = {SIGINT, SIGTERM};
    struct sigaction m_previous[2];
};

void ShowErrorBox(const char* text) {
    // Written before the box, which waits for a person who may not be there (a launcher, a test, a terminal).
    std::string line = "Application Error: ";
    line += text;
    line += '\n';
    WriteAll(STDERR_FILENO, line.data(), line.size());
    Platform::SMessageBox box;
    box.caption = "Application Error";
    box.text = text;
    box.icon = Platform::EMessageBoxIcon::Error;
    CErrorBoxSignals signals;
    Platform::ShowMessageBox(box);
}

}  // namespace

CCrashReporter::CCrashReporter(const CString& appName, const CString& secondName)
    : m_appName(appName), m_secondName(secondName) {
    std::memset(m_previous, 0, sizeof(m_previous));
    Init();
}

CCrashReporter::~CCrashReporter() { Done(); }

void CCrashReporter::Init() {
    ++s_nReporters;
    if (s_nReporters != 1)
        return;

    const time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local))
        g_utcOffsetSeconds = local.tm_gmtoff;

    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t alternate{};
        alternate.ss_sp = g_altStack;
        alternate.ss_size = sizeof(g_altStack);
        sigaltstack(&alternate, nullptr);
    }

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = &FaultHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 4; ++i)
        sigaction(kFaultSignals[i], &action, &m_previous[i]);
    m_bActive = true;
}

void CCrashReporter::Done() {
    if (m_bActive) {
        for (int i = 0; i < 4; ++i)
            sigaction(kFaultSignals[i], &m_previous[i], nullptr);
        g_logPathSet = 0;
        m_bActive = false;
    }
    --s_nReporters;
}

void CCrashReporter::AttachFile(const CString& path, const CString& description) {
    if (!m_bActive || !description.EqualsCStr("Application Log File"))
        return;
    const size_t length = static_cast<size_t>(path.GetLength());
    g_logPathSet = 0;
    if (length == 0 || length >= sizeof(g_logPath))
        return;
    std::memcpy(g_logPath, path.CStr(), length);
    g_logPath[length] = '\0';
    g_logPathSet = 1;
}

bool CCrashReporter::HasHardFault() { return g_hardFault != 0; }

void CCrashReporter::Report(const CString& message) {
    if (g_hardFault) {
        ShowErrorBox("Fatal exception occurred.");
        return;
    }
    if (message.IsEmpty())
        return;
    ShowErrorBox(message.CStr());
}

}  // namespace Engine
