#include "tests/support/GameDataWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/WavWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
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
    // Starts the program in the test folder; its environment is ours with the video driver, the data and runtime
    // folders, and its standard error goes to "stderr.txt" there. The dummy video driver has no display, so a box
    // the program shows cannot wait for a click.
    pid_t Start(const char* pVideoDriver) {
        std::vector<std::string> env;
        for (char** p = environ; *p != nullptr; ++p) {
            const std::string entry = *p;
            if (entry.rfind("SDL_VIDEODRIVER=", 0) != 0 && entry.rfind("XDG_", 0) != 0)
                env.push_back(entry);
        }
        env.push_back(std::string("SDL_VIDEODRIVER=") + pVideoDriver);
        env.push_back("XDG_DATA_HOME=" + m_dir.File("share"));
        env.push_back("XDG_RUNTIME_DIR=" + m_dir.Path());
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = QV_GAME_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        const std::string errors = m_dir.File("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, m_dir.Path().c_str());
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int nError = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return nError == 0 ? pid : -1;
    }
    // The exit status of a program that ends by itself within the time; -1 when it had to be killed.
    static int WaitForExit(pid_t pid, int nTenthsOfSeconds) {
        int status = 0;
        for (int i = 0; i < nTenthsOfSeconds; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            usleep(100000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    // The frames the program captured into its working folder.
    int CapturedFrames() const {
        int nFrames = 0;
        if (DIR* pDir = opendir(m_dir.Path().c_str())) {
            while (dirent* pEntry = readdir(pDir))
                if (std::string(pEntry->d_name).rfind("video", 0) == 0)
                    ++nFrames;
            closedir(pDir);
        }
        return nFrames;
    }

    TestSupport::CTempDir m_dir;
};

TEST_F(GameProgramTest, StartedInAnEmptyFolderItReportsTheMissingLocaleAndExitsWithStatusOne) {
    const pid_t pid = Start("dummy");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, 600), 1);
    EXPECT_NE(m_dir.Read("stderr.txt").find("Application Error: Engine::CLocaleManager::LoadLocaleList(...) : FAILED : "
                                            "Can't open 'xml/Locale.xml' for reading"),
              std::string::npos)
        << m_dir.Read("stderr.txt");
}

TEST_F(GameProgramTest, ReachesItsFirstStateRunsItsFramesAndExitsWithStatusZeroOnAClose) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    // The debug mode reads the loose files of the data folder instead of the package; the frame capture, which only
    // the OpenGL driver can do, shows the frames of the main loop, which runs once start-up made the first state.
    m_dir.Write("Settings.xml", "<settings debug_mode=\"1\" capture_video=\"1\"><graphics driver=\"OpenGL\"/>"
                                "<sound driver=\"NoSound\"/></settings>");
    m_dir.Write("data/xml/Locale.xml", TestSupport::GameLocaleXml());
    m_dir.Write("data/xml/game.xml", "<game><settings speed=\"1.5\"/></game>");
    TestSupport::WriteGameData(m_dir);
    // A sample of the common part gives the loading run of start-up work spread over frames of the loading screen.
    m_dir.Write("data/xml/sound.xml", "<sounds><parts><part name=\"common\"><sample id=\"click\" file=\"click.wav\"/>"
                                      "</part><part name=\"menu\"/></parts></sounds>");
    m_dir.Write("data/ogg/click.wav",
                TestSupport::WriteWav(TestSupport::PcmWav(1, 16, 22050, std::string(64, '\0'))).Str());

    const pid_t pid = Start("x11");
    ASSERT_GT(pid, 0);
    bool bRunning = false;
    int status = 0;
    bool bEnded = false;
    for (int i = 0; i < 600 && !bRunning && !bEnded; ++i) {
        bRunning = CapturedFrames() >= 3;
        bEnded = waitpid(pid, &status, WNOHANG) == pid;
        if (!bRunning && !bEnded)
            usleep(50000);
    }
    if (!bEnded) {
        kill(pid, SIGINT);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    const std::string log = LogText();
    EXPECT_TRUE(bRunning) << "no frames of the main loop";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(log.find("EXCEPTION"), std::string::npos) << log;
    EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
    EXPECT_EQ(m_dir.Read("stderr.txt").find("Application Error"), std::string::npos);
    // The loading run of start-up made the textures of the common and the fonts sprite files before the first state.
    const std::string mark = "[CSprFile::CreateTextures(...) end]";
    const size_t first = log.find(mark);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find(mark, first + mark.size()), std::string::npos);
    // The stop of a started game: its resource report, then the application goes.
    const size_t report = log.find("[CApplication::ReportResources() begin]");
    ASSERT_NE(report, std::string::npos);
    EXPECT_NE(log.find("[Destroying Standard Application end]", report), std::string::npos);
}

}  // namespace
