#pragma once
// The game program started as a process in a folder of its own: its environment is the test's with the display of
// the test run (SDL's X11 video), unattended (its boxes answer at once), the data home and runtime folder inside the
// folder and any further entries given; its standard error goes to a file there. The test watches its log, asks it
// to close (SIGINT, which SDL turns into a quit event) and reads its exit status.

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace TestSupport {

class CGameProcess {
public:
    // The program's log under the data home of the folder.
    static constexpr const char* kLogPath = "share/Quorvel Games/Gloam Tides - The Hollowed Ashwaker/GloamTides.log";

    CGameProcess(std::string program, std::string folder, std::vector<std::string> environment = {});
    // Ends a program still running, so that no test leaves one behind.
    ~CGameProcess();
    CGameProcess(const CGameProcess&) = delete;
    CGameProcess& operator=(const CGameProcess&) = delete;

    bool Start();
    std::string Log() const;
    std::string Errors() const;
    // Polls the log until the condition holds or the program ends, for at most the time given; true when it held.
    bool WaitForLog(const std::function<bool(const std::string&)>& condition, double seconds);
    // Waits for the end for at most the time given; false when it still runs.
    bool WaitForEnd(double seconds);
    // Asks the program to close and waits for its end (killed after the time given).
    void Close(double seconds);
    // Ends the program at once (SIGKILL), as a crash or a power cut would, and waits for its end.
    void Kill();

    bool HasEnded() const { return m_bEnded; }
    // Whether it ended by exit and with which status.
    bool Exited() const;
    int ExitStatus() const;

private:
    bool Poll();

    std::string m_program;
    std::string m_folder;
    std::vector<std::string> m_environment;
    pid_t m_pid = -1;
    bool m_bEnded = false;
    int m_status = 0;
};

}  // namespace TestSupport
