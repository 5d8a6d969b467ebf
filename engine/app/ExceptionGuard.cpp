/*
 * Handles the application's failures and writes its diagnostic log blocks. GuardedCall runs one
 * member operation and turns an exception into a stored message and a quit request;
 * ReportFatalError shows that message and sets the exit code, and does nothing when none was
 * stored. The two are linked by m_fatalMessage, so the report must come after the guarded work.
 * The other two methods gather facts on the system and on loaded resources for the log.
 */
#include "engine/app/Application.h"

#include "engine/core/DirectXDrivers.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/platform/SystemInfo.h"

#include <cpuid.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <exception>

namespace Engine {

namespace {

void ParseRelease(const char* pRelease, int& major, int& minor, int& build) {
    major = minor = build = 0;
    // Reading stops at the first part that is no number: "6.8.0-45-generic" gives 6, 8, 0, and
    // "6.1" leaves the build at the 0 set above.
    std::sscanf(pRelease, "%d.%d.%d", &major, &minor, &build);
}

}  // namespace

// Returns true when the operation threw, with or without a message, so the caller can tell an
// abandoned step from a finished one.
bool CApplication::GuardedCall(void (CApplication::*pOperation)()) {
    CString message;
    try {
        (this->*pOperation)();
        return false;
    } catch (const CException& e) {
        message = e.GetReport();
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        // The reflection registry signals a failed creation with a bare integer; nothing else is known of it.
        message = "Unknown exception";
    }
    // An exception without a message is how a step is abandoned on purpose: nothing to report.
    if (!message.IsEmpty()) {
        if (m_pGraphics)
            m_pGraphics->m_bQuit = true;
        CLogger::GetInstance().Printf("EXCEPTION FOUND: %s", message.CStr());
        m_fatalMessage = message;
    }
    return true;
}

void CApplication::ReportFatalError() {
    if (m_fatalMessage.IsEmpty())
        return;
    // _exit ends the process at once, without destructors or exit handlers, so the lines below are
    // not reached.
    if (m_bSilentFailure)
        _exit(255);
    // A shell, a launcher or a test must see the failure in the exit status, not only on the screen.
    m_nExitCode = 1;
    if (m_pCrashReporter) {
        m_pCrashReporter->Report(m_fatalMessage);
    } else {
        CCrashReporter reporter(m_appName, CString());
        reporter.Report(m_fatalMessage);
    }
}

void CApplication::WriteApplicationInfo() {
    CLogger& log = CLogger::GetInstance();

    log.BeginBlock("Application Info");
    log.Printf("Name : %s", m_appName.CStr());
    log.Printf("Compiled at : %s, %s", __DATE__, __TIME__);
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    // The offset of local time from UTC, east positive.
    long nOffset = local.tm_gmtoff / 60;
    // The sign is split off first because the hours alone can lose it: 30 minutes west is -30,
    // which must print as -0:30.
    const char sign = nOffset < 0 ? '-' : '+';
    if (nOffset < 0)
        nOffset = -nOffset;
    log.Printf("Date/Time: %d-%02d-%02d %02d:%02d:%02d GMT%c%d:%02d", local.tm_year + 1900, local.tm_mon + 1,
               local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign, static_cast<int>(nOffset / 60),
               static_cast<int>(nOffset % 60));
    log.EndBlock();

    log.BeginBlock("Operation System Info");
    utsname names{};
    int major = 0, minor = 0, build = 0;
    if (uname(&names) == 0)
        ParseRelease(names.release, major, minor, build);
    log.Printf("Version : %d.%d", major, minor);
    log.Printf("Patch Version : %s", names.version);
    log.Printf("Build Number : %d", build);
    // The system family code; this platform has one family.
    log.Printf("Platform : %d", 0);
    log.EndBlock();

    log.BeginBlock("System Info");
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    int family = 0, model = 0, stepping = 0;
    // An eax of 0x906EA gives family 6, low model 0xE and stepping 0xA; the extended bits add
    // 0x90, so the model is 0x9E and the logged revision 0x9E0A, or 40458.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        family = static_cast<int>((eax >> 8) & 0xF);
        model = static_cast<int>((eax >> 4) & 0xF);
        stepping = static_cast<int>(eax & 0xF);
        // The extended family counts only when the base field is full: 0xF plus 8 makes 23.
        if (family == 0xF)
            family += static_cast<int>((eax >> 20) & 0xFF);
        if (family >= 6)
            model |= static_cast<int>((eax >> 12) & 0xF0);
    }
    log.Printf("Number of Processors : %d", static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
    log.Printf("Processor Type : %d", 8664);
    log.Printf("Processor Architecture : %d", 9);
    log.Printf("Processor Level : %d", family);
    log.Printf("Processor Revision : %d", (model << 8) | stepping);
    log.EndBlock();

    log.BeginBlock("Memory Status");
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        // sysinfo counts in units of mem_unit bytes, so each figure is multiplied, in 64 bits,
        // before use.
        const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
        const uint64_t total = info.totalram * unit;
        // What the system could give out, its droppable cache included (the free pages alone are far less).
        const uint64_t reported = Platform::AvailableMemoryBytes();
        const uint64_t avail = reported > 0 ? reported : info.freeram * unit;
        const uint64_t swapTotal = info.totalswap * unit, swapFree = info.freeswap * unit;
        // With 16 GB in all and 4 GB available this logs 75%; a total of zero logs 0 instead of
        // dividing by it.
        log.Printf("Memory Load : %d%%", total ? static_cast<int>(100 - avail * 100 / total) : 0);
        log.Printf("Total Physically : %u MB", static_cast<unsigned>(total >> 20));
        log.Printf("Avail. Physically : %u MB", static_cast<unsigned>(avail >> 20));
        log.Printf("Total Page File : %u MB", static_cast<unsigned>(swapTotal >> 20));
        log.Printf("Avail. Page File : %u MB", static_cast<unsigned>(swapFree >> 20));
        log.Printf("Total Virtual : %u MB", static_cast<unsigned>((total + swapTotal) >> 20));
        log.Printf("Avail. Virtual : %u MB", static_cast<unsigned>((avail + swapFree) >> 20));
    }
    // Outside the test above, so the field is set even when sysinfo fails; m_pServices must exist
    // by now.
    m_nAvailableMemory = static_cast<int64_t>(m_pServices->GetAvailableMemory());
    log.EndBlock();
}

void CApplication::ReportResources() {
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("CApplication::ReportResources()");
    if (ISoundSystem* pSound = m_bSoundCreated ? CApplicationDrivers::GetSoundSystem() : nullptr)
        pSound->ReportFiles();
    if (m_pGraphics)
        m_pGraphics->ReportFiles();
    if (m_pParticles)
        m_pParticles->ReportFiles();
    log.BeginBlock("Video Memory");
    int64_t nTotal = -1, nFree = -1;
    CDirectXDrivers::GetVideoMemory(nTotal, nFree);
    log.EndBlock();
    if (m_pGraphics)
        log.Printf("Device Objects : %d", m_pGraphics->GetDeviceObjectCount());
    log.EndBlock();
}

}  // namespace Engine
