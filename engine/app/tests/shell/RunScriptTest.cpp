// The one-copy check of ./run.sh: a copy of the game holding the lock stops the script before it builds or writes
// anything. The script runs from a copy of itself in a folder of its own, over a build folder and a "cmake" that
// only note that they were used.

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class RunScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(QV_RUN_SCRIPT, m_dir.File("run.sh"));
        m_dir.Write("build/build.ninja", "");
        const std::string cmake = m_dir.Write("bin/cmake", "#!/bin/sh\necho \"$@\" >> \"" + m_dir.File("built") + "\"\n");
        chmod(cmake.c_str(), 0755);
        mkdir(m_dir.File("runtime").c_str(), 0700);
    }

    // Runs ./run.sh with the runtime folder; its exit status.
    int Run(const std::string& runtime)
    {
        const std::string command = "cd '" + m_dir.Path() + "' && PATH='" + m_dir.File("bin") + "':\"$PATH\" " +
                                    "XDG_RUNTIME_DIR='" + runtime + "' bash ./run.sh > out 2> err < /dev/null";
        const int nStatus = std::system(command.c_str());
        return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    }

    TestSupport::CTempDir m_dir;
};

// The game's lock file in a folder; the descriptor holds it (-1 when another copy holds it already, which the script
// must meet the same way).
int HoldGameLock(const std::string& folder)
{
    const std::string path = folder + "/Gloam Tides: The Hollowed Ashwaker_GlobalMutex.lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A second ./run.sh rebuilt the game and rewrote build/sample (a new archive, the settings back to the defaults)
// under the copy that ran, and only then found the lock; with a runtime folder that is not there it looked for the
// lock where the game never takes it. It now stops first, looking where the game looks.
TEST_F(RunScriptTest, ARunningCopyStopsTheScriptBeforeItBuildsOrWritesAnything)
{
    const std::string perUser = "/tmp/" + std::to_string(getuid());
    mkdir(perUser.c_str(), 0700);
    const struct {
        const char* name;
        std::string runtime;
        // Where the game takes the lock with this runtime folder.
        std::string lockFolder;
    } cases[] = {
        {"the runtime folder", m_dir.File("runtime"), m_dir.File("runtime")},
        {"a runtime folder that is not there", m_dir.File("missing"), perUser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_dir.File("built"));
        const int fd = HoldGameLock(c.lockFolder);
        EXPECT_EQ(Run(c.runtime), 1);
        if (fd >= 0)
            close(fd);
        EXPECT_NE(m_dir.Read("err").find("a copy of it is already running for this user"), std::string::npos)
            << m_dir.Read("err");
        EXPECT_FALSE(m_dir.Exists("built")) << m_dir.Read("built");
        EXPECT_FALSE(m_dir.Exists("build/sample"));
    }
    // Without a copy running the script goes on to the build.
    Run(m_dir.File("runtime"));
    EXPECT_NE(m_dir.Read("built").find("--target GloamTides samplegame"), std::string::npos) << m_dir.Read("err");
}

}  // namespace
