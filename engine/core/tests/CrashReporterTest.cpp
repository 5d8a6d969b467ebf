#include "engine/core/CrashReporter.h"

#include "tests/support/FakeMessageBox.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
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

TEST(CrashReporter, FaultInAForkedChildIsLoggedAndTheChildDiesBySegv) {
    TestSupport::CTempDir dir;
    const std::string log = dir.File("app.log");
    const std::string err = dir.File("stderr.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        CCrashReporter reporter("Test", "");
        reporter.AttachFile(log.c_str(), "Application Log File");
        reporter.AttachFile(dir.File("other.cfg").c_str(), "Application Config File");
        DereferenceNull();
        _exit(0);
    }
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

}  // namespace
