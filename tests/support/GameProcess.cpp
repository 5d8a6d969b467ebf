/*
 * Spawns the program with a rebuilt environment, then follows it by reading its files back and by
 * its wait status. Start sets m_pid, and Poll, Close or Kill collects the ended child and sets
 * m_bEnded. That flag marks m_status as valid and bars further signals, since a collected pid may
 * pass to another process.
 */
#include "tests/support/GameProcess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

namespace {

// A file that does not exist yet reads as an empty string, so the log can be polled before the
// program has made it.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

CGameProcess::CGameProcess(std::string program, std::string folder, std::vector<std::string> environment)
    : m_program(std::move(program)), m_folder(std::move(folder)), m_environment(std::move(environment)) {}

CGameProcess::~CGameProcess() {
    // Without a started child m_pid is -1, and kill(-1) would signal every process the user may
    // signal.
    if (m_pid > 0 && !m_bEnded) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &m_status, 0);
    }
}

bool CGameProcess::Start() {
    std::vector<std::string> env;
    for (char** p = environ; *p != nullptr; ++p) {
        const std::string entry = *p;
        // rfind at position 0 is a prefix test: "XDG_SESSION_TYPE=x" is dropped, "MY_XDG_A=x"
        // stays.
        if (entry.rfind("SDL_VIDEODRIVER=", 0) != 0 && entry.rfind("XDG_", 0) != 0)
            env.push_back(entry);
    }
    // The test's own entries win over the defaults (the dummy video driver for a run that needs no display).
    const bool bOwnVideoDriver = std::any_of(m_environment.begin(), m_environment.end(),
                                             [](const std::string& entry) { return entry.rfind("SDL_VIDEODRIVER=", 0) == 0; });
    if (!bOwnVideoDriver)
        env.push_back("SDL_VIDEODRIVER=x11");
    // Nobody is at the screen: a fatal error's box must not hold the program where SDL could show it.
    env.push_back("QV_UNATTENDED=1");
    env.push_back("XDG_DATA_HOME=" + m_folder + "/share");
    env.push_back("XDG_RUNTIME_DIR=" + m_folder);
    env.insert(env.end(), m_environment.begin(), m_environment.end());
    // The pointers lead into the strings of env, so env must be complete before this point: a
    // later push_back could move them.
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {m_program.data(), nullptr};
    const std::string errors = m_folder + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child runs these actions in the order added, so the stderr path and the program's path
    // are resolved after the change of folder; absolute paths are unaffected.
    posix_spawn_file_actions_addchdir_np(&actions, m_folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int nError = posix_spawn(&m_pid, m_program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error and leaves the pid unspecified on failure, so it is set back
    // to -1 for the later checks.
    if (nError != 0)
        m_pid = -1;
    return m_pid > 0;
}

std::string CGameProcess::Log() const { return ReadAll(m_folder + "/" + kLogPath); }

std::string CGameProcess::Errors() const { return ReadAll(m_folder + "/stderr.txt"); }

bool CGameProcess::Poll() {
    // WNOHANG gives 0 while the child runs and its pid once, when it is collected.
    if (!m_bEnded && m_pid > 0 && waitpid(m_pid, &m_status, WNOHANG) == m_pid)
        m_bEnded = true;
    return m_bEnded;
}

bool CGameProcess::WaitForLog(const std::function<bool(const std::string&)>& condition, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (condition(Log()))
            return true;
        // The program may write its last lines between the first read and its end, so the log is
        // read once more.
        if (Poll() || std::chrono::steady_clock::now() > end)
            return condition(Log());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool CGameProcess::WaitForEnd(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!Poll() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return m_bEnded;
}

void CGameProcess::Close(double seconds) {
    // A child that ended but is not yet collected keeps its pid, so the signal after this check
    // cannot reach a stranger.
    if (m_pid <= 0 || Poll())
        return;
    kill(m_pid, SIGINT);
    if (!WaitForEnd(seconds)) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &m_status, 0);
        m_bEnded = true;
    }
}

void CGameProcess::Kill() {
    if (m_pid <= 0 || Poll())
        return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &m_status, 0);
    m_bEnded = true;
}

// m_status starts at 0, which would read as a clean exit, hence the test of m_bEnded. After
// SIGKILL this is false and ExitStatus gives -1, which no real status (0 to 255) can be.
bool CGameProcess::Exited() const { return m_bEnded && WIFEXITED(m_status); }

int CGameProcess::ExitStatus() const { return Exited() ? WEXITSTATUS(m_status) : -1; }

}  // namespace TestSupport
