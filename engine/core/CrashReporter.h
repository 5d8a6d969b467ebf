#pragma once
// What happens when the program fails. Caught failures are written to standard error and then shown in an error
// box; while it is up, SIGINT and SIGTERM end the program with status 1. A processor fault (bad memory access,
// illegal instruction, arithmetic trap) is caught by a signal handler that the first reporter of the process
// installs: it writes "HARD EXCEPTION" to the log and to stderr and lets the process die by that signal, so the
// system still records the crash. No report library exists on this platform, so reports are always boxes.

#include "engine/core/String.h"

#include <csignal>

namespace Engine {

class CCrashReporterBase {
public:
    virtual ~CCrashReporterBase() = default;
    // Names a file that belongs in a crash report (log, configuration, settings).
    virtual void AttachFile(const CString& path, const CString& description) = 0;
    // Reports a failure the application caught; an empty message reports nothing.
    virtual void Report(const CString& message) = 0;
};

class CCrashReporter : public CCrashReporterBase {
public:
    CCrashReporter(const CString& appName, const CString& secondName);
    CCrashReporter(const CCrashReporter&) = delete;
    CCrashReporter& operator=(const CCrashReporter&) = delete;
    ~CCrashReporter() override;

    // The attached file described as "Application Log File" also receives the fault line.
    void AttachFile(const CString& path, const CString& description) override;
    void Report(const CString& message) override;

    // Whether this reporter installed the fault handler (only the first reporter of the process does).
    bool IsActive() const { return m_bActive; }
    // Whether a processor fault was caught.
    static bool HasHardFault();

    // The number of reporters alive in the process.
    static int GetReporterCount() { return s_nReporters; }

private:
    void Init();
    void Done();

    CString m_appName;
    CString m_secondName;
    bool m_bActive = false;
    struct sigaction m_previous[4];

    static int s_nReporters;
};

}  // namespace Engine
