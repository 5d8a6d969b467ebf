#include "engine/core/CrashReporter.h"

#include "tests/support/FakeMessageBox.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Engine::CCrashReporter;

void* CurrentHandler(int signal) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) ? reinterpret_cast<void*>(current.sa_sigaction)
                                           : reinterpret_cast<void*>(current.sa_handler);
}

TEST(CrashReporter, ReportShowsTheMessageInAnErrorBoxAndNothingForAnEmptyOne) {
    TestSupport::CFakeMessageBox boxes;
    CCrashReporter reporter("Test", "");
    reporter.Report("");
    EXPECT_TRUE(boxes.Shown().empty());
    reporter.Report("x");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "x");
    EXPECT_EQ(boxes.Shown()[0].caption, "Application Error");
    EXPECT_EQ(boxes.Shown()[0].icon, Platform::EMessageBoxIcon::Error);
    EXPECT_EQ(boxes.Shown()[0].window, nullptr);
}

TEST(CrashReporter, OnlyTheFirstReporterInstallsTheHandlerAndItsDestructionRestoresThePrevious) {
    void* const original = CurrentHandler(SIGSEGV);
    {
        CCrashReporter first("Test", "");
        EXPECT_TRUE(first.IsActive());
        void* const installed = CurrentHandler(SIGSEGV);
        EXPECT_NE(installed, original);
        for (int signal : {SIGBUS, SIGILL, SIGFPE})
            EXPECT_EQ(CurrentHandler(signal), installed) << "signal " << signal;
        {
            CCrashReporter second("Test", "");
            EXPECT_FALSE(second.IsActive());
            EXPECT_EQ(CCrashReporter::GetReporterCount(), 2);
        }
        EXPECT_EQ(CurrentHandler(SIGSEGV), installed) << "the inert reporter must not remove the first one's handler";
        EXPECT_EQ(CCrashReporter::GetReporterCount(), 1);
    }
    EXPECT_EQ(CurrentHandler(SIGSEGV), original);
    EXPECT_EQ(CCrashReporter::GetReporterCount(), 0);
}

// The fault must be a real one the compiler cannot see through.
void DereferenceNull() {
    volatile int* volatile pointer = nullptr;
    *pointer = 1;
}

// Runs the body in a forked child whose standard error goes to "stderr.txt" of the folder and whose reporter logs to
// its "app.log"; the child ends with the body's status. Answers the child's pid (below 0 when the fork failed).
pid_t ReportInAChild(const TestSupport::CTempDir& dir, const std::function<int(CCrashReporter&)>& body) {
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(dir.File("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        CCrashReporter reporter("Test", "");
        reporter.AttachFile(dir.File("app.log").c_str(), "Application Log File");
        _exit(body(reporter));
    }
    return child;
}

TEST(CrashReporter, FaultInAForkedChildIsLoggedAndTheChildDiesBySegv) {
    TestSupport::CTempDir dir;
    const pid_t child = ReportInAChild(dir, [&](CCrashReporter& reporter) {
        reporter.AttachFile(dir.File("other.cfg").c_str(), "Application Config File");
        DereferenceNull();
        return 0;
    });
    ASSERT_GE(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child exited normally with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const std::string logText = dir.Read("app.log");
    EXPECT_NE(logText.find("] HARD EXCEPTION\n"), std::string::npos) << logText;
    EXPECT_EQ(logText.front(), '[');
    EXPECT_EQ(dir.Read("stderr.txt"), "HARD EXCEPTION\n");
    EXPECT_FALSE(dir.Exists("other.cfg"));
}

// SDL's handler of a stop signal only queues a quit event, which nobody reads while the box is up.
void QueueQuit(int) {}

// Stands for SDL's X11 box: shows itself (a line on standard error with the pid of the process that holds the box)
// from a child process and waits for that child, retrying when a signal interrupts the wait.
int ModalBoxInAChild(const Platform::SMessageBox&) {
    const pid_t box = fork();
    if (box == 0) {
        for (;;)
            pause();
    }
    const std::string line = "box up " + std::to_string(box) + "\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
    int status = 0;
    while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}

// Reads what the pipe gives until the text holds the number of lines or the time is up.
std::string ReadLines(int fd, size_t nLines, double seconds) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) < nLines &&
           std::chrono::steady_clock::now() < end) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

bool WaitForExit(pid_t pid, int& status, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

// Gone, or a zombie that nobody has reaped yet.
bool ProcessIsGone(pid_t pid) {
    if (kill(pid, 0) != 0)
        return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string fields;
    std::getline(stat, fields);
    const size_t close = fields.rfind(')');
    return close != std::string::npos && close + 2 < fields.size() && fields[close + 2] == 'Z';
}

// A fatal error's box waits for a person: the message must already be on standard error, and a stop signal (a
// launcher giving up, a test's close, Ctrl+C) must end the program with the failure's status and take the box with it.
TEST(CrashReporter, TheMessageGoesToStandardErrorBeforeTheBoxAndAStopSignalEndsTheProgramWithStatusOne) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            dup2(fds[1], STDERR_FILENO);
            std::signal(SIGINT, &QueueQuit);
            std::signal(SIGTERM, &QueueQuit);
            Platform::SetMessageBoxFunction(&ModalBoxInAChild);
            CCrashReporter reporter("Test", "");
            reporter.Report("Can't open 'xml/Locale.xml' for reading");
            _exit(0);
        }
        close(fds[1]);
        const std::string text = ReadLines(fds[0], 2, 10.0);
        EXPECT_EQ(text.rfind("Application Error: Can't open 'xml/Locale.xml' for reading\nbox up ", 0), 0u) << text;
        const size_t at = text.find("box up ");
        const pid_t box = at != std::string::npos ? static_cast<pid_t>(std::atoi(text.c_str() + at + 7)) : 0;

        kill(child, signal);
        int status = 0;
        EXPECT_TRUE(WaitForExit(child, status, 10.0)) << "the program waited on with its box up";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
        close(fds[0]);
        if (box > 0) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!ProcessIsGone(box) && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_TRUE(ProcessIsGone(box)) << "the box outlived the program";
            kill(box, SIGKILL);
        }
    }
}

// SDL's box process crashes where the video subsystem runs on the dummy driver; that fault is not the program's.
int BoxThatCrashesInItsChild(const Platform::SMessageBox&) {
    const pid_t box = fork();
    if (box == 0) {
        DereferenceNull();
        _exit(0);
    }
    int status = 0;
    waitpid(box, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV ? -1 : 0;
}

TEST(CrashReporter, AFaultInTheBoxsOwnProcessIsNotLoggedAsTheProgramsHardException) {
    TestSupport::CTempDir dir;
    const pid_t child = ReportInAChild(dir, [](CCrashReporter& reporter) {
        Platform::SetMessageBoxFunction(&BoxThatCrashesInItsChild);
        reporter.Report("x");
        return CCrashReporter::HasHardFault() ? 2 : 0;
    });
    ASSERT_GE(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(dir.Read("stderr.txt"), "Application Error: x\n");
    EXPECT_FALSE(dir.Exists("app.log")) << dir.Read("app.log");
}

}  // namespace
