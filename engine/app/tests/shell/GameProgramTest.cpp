#include "tests/support/GameDataWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The game program itself, started in a data folder written by the tests' writers, on the X display of the test
// run with the sound driver that plays nothing.
class GameProgramTest : public ::testing::Test {
protected:
    std::string LogText() const {
        std::ifstream in(m_dir.File("share/Quorvel Games/Gloam Tides - The Hollowed Ashwaker/GloamTides.log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Starts the program in the test folder; its environment is ours with the display, data and runtime folders.
    pid_t Start() {
        std::vector<std::string> env;
        for (char** p = environ; *p != nullptr; ++p) {
            const std::string entry = *p;
            if (entry.rfind("SDL_VIDEODRIVER=", 0) != 0 && entry.rfind("XDG_", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("SDL_VIDEODRIVER=x11");
        env.push_back("XDG_DATA_HOME=" + m_dir.File("share"));
        env.push_back("XDG_RUNTIME_DIR=" + m_dir.Path());
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = QV_GAME_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, m_dir.Path().c_str());
        pid_t pid = -1;
        const int nError = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return nError == 0 ? pid : -1;
    }

    TestSupport::CTempDir m_dir;
};

TEST_F(GameProgramTest, ReachesItsFirstStateAndStopsInOrderOnAClose) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    // The debug mode reads the loose files of the data folder instead of the package.
    m_dir.Write("Settings.xml", "<settings debug_mode=\"1\"><sound driver=\"NoSound\"/></settings>");
    m_dir.Write("data/xml/Locale.xml", TestSupport::GameLocaleXml());
    m_dir.Write("data/xml/game.xml", "<game><settings speed=\"1.5\"/></game>");
    TestSupport::WriteGameData(m_dir);

    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    // The loading run of start-up makes the textures of the common and the fonts sprite files; the cursors and the
    // first state follow at once, and a close request from then on is handled by the main loop.
    const auto texturesMade = [this] {
        const std::string log = LogText();
        const std::string mark = "[CSprFile::CreateTextures(...) end]";
        const size_t first = log.find(mark);
        return first != std::string::npos && log.find(mark, first + 1) != std::string::npos;
    };
    bool bStarted = false;
    int status = 0;
    bool bEnded = false;
    for (int i = 0; i < 600 && !bStarted && !bEnded; ++i) {
        bStarted = texturesMade();
        bEnded = waitpid(pid, &status, WNOHANG) == pid;
        if (!bStarted && !bEnded)
            usleep(50000);
    }
    if (!bEnded) {
        usleep(500000);
        kill(pid, SIGINT);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    const std::string log = LogText();
    EXPECT_TRUE(bStarted);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(log.find("EXCEPTION"), std::string::npos);
    EXPECT_EQ(log.find("FAILED"), std::string::npos);
    // The stop of a started game: its resource report, then the application goes.
    const size_t report = log.find("[CApplication::ReportResources() begin]");
    ASSERT_NE(report, std::string::npos);
    EXPECT_NE(log.find("[Destroying Standard Application end]", report), std::string::npos);
}

}  // namespace
