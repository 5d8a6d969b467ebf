// Saving the configuration where the disk refuses it: the old file stays, and the failure is told in the log and on
// standard error, naming the file, where it used to be dropped without a word.

#include "engine/app/tests/shell/ShellTestApp.h"
#include "engine/core/ConfigFile.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace ShellTests {
namespace {

class ConfigSaveTest : public ShellTest {
protected:
    // The test application's configuration file.
    std::string ConfigPath() const { return m_dir.File("appdata/Test.cfg"); }
    std::string Bytes(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

// The temporary file beside the configuration cannot be made: a folder stands in its place.
TEST_F(ConfigSaveTest, ASaveWhoseTemporaryFileCannotBeMadeKeepsTheOldFileAndSaysSo)
{
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock));
    ASSERT_TRUE(app->SaveConfig());
    const std::string old = Bytes(ConfigPath());
    ASSERT_FALSE(old.empty());
    ASSERT_EQ(mkdir((ConfigPath() + ".tmp").c_str(), 0700), 0);

    app->GetConfigFile()->SetVolume(0, 0.25f);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app->SaveConfig());
    const std::string report =
        "Configuration file '" + ConfigPath() + "' was not saved : cannot create its temporary file (Is a directory)";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), report + "\n");
    EXPECT_EQ(CountLog(report), 1);
    EXPECT_EQ(Bytes(ConfigPath()), old);
    CSoundManager::GetInstance().Shutdown();
}

// Where the test may mount a file system of its own (as root, or in a user namespace of its own), a small one filled
// to the last byte: the new content cannot reach the disk, the old file stays whole and no temporary file is left.
// The save runs in a child process that holds the mount; its findings come back in its exit status and a file.
TEST_F(ConfigSaveTest, ASaveOnAFullDiskKeepsTheOldFileAndSaysSo)
{
    const std::string folder = m_dir.File("appdata");
    const std::string findings = m_dir.File("findings.txt");
    const std::string errors = m_dir.File("stderr.txt");
    constexpr int kCannotMount = 77;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWNS) != 0) {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                _exit(kCannotMount);
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
            _exit(kCannotMount);
        std::ofstream out(findings);
        auto app = MakeApp();
        if (!app->Start(m_clock) || !app->SaveConfig()) {
            out << "the first save failed\n";
            _exit(1);
        }
        const std::string old = Bytes(ConfigPath());
        // Every byte left goes to a filler.
        const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, block.data(), 1) > 0) {
        }
        close(fd);

        app->GetConfigFile()->SetVolume(0, 0.25f);
        std::fflush(stderr);
        const int saved = dup(2);
        const int capture = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(capture, 2);
        const bool bSaved = app->SaveConfig();
        std::fflush(stderr);
        dup2(saved, 2);
        if (bSaved)
            out << "the save on the full disk answered true\n";
        if (Bytes(ConfigPath()) != old)
            out << "the old file changed\n";
        if (access((ConfigPath() + ".tmp").c_str(), F_OK) == 0)
            out << "the temporary file was left\n";
        out.flush();
        CSoundManager::GetInstance().Shutdown();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotMount)
        GTEST_SKIP() << "no file system of the test's own can be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Bytes(findings), "");
    EXPECT_EQ(Bytes(errors), "Configuration file '" + ConfigPath() +
                                 "' was not saved : cannot put its temporary file in its place (No space left on "
                                 "device)\n");
}

}  // namespace
}  // namespace ShellTests
