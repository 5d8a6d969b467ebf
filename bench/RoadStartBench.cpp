// Start-up of the sample game as a player meets it: from the start of the game's process to the first presented
// frame of the main menu (the sample written by the samplegame tool, its settings going straight to the menu, the
// OpenGL driver, no sound), against a bare SDL2 program that opens a window of the same size with an OpenGL context
// and presents one cleared frame. Both programs run with the frame probe preloaded (bench/FrameProbe.c): it notes
// the clock right after the first counted present and ends the process. The game's loading-screen frames (presented
// from inside the loading runner) do not count. Each iteration is one process, timed from just before the fork to
// the probe's clock (the same monotonic clock); the time the main thread slept before that frame and the peak
// resident memory of the process are counters.
// Needs a display (bench/run.sh gives it Xvfb).

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int64_t StartNowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct SStartRun {
    bool ok = false;
    double seconds = 0.0;
    int frames = 0;
    double sleptSeconds = 0.0;
    long peakKb = 0;
    std::string error;
};

// What a child run gave: everything it wrote into the pipe, its wait status and its resource use.
struct SChildRun {
    std::string output;
    int status = 0;
    rusage usage{};
};

// Forks a child that runs setup with the pipe's write end, then the program (looked up on the PATH when asked);
// reads all the child writes into the pipe and waits for it. False when the pipe cannot be made.
bool RunChild(const std::vector<std::string>& argv, bool bSearchPath, const std::function<void(int)>& setup,
              SChildRun& result)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setup(fds[1]);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        if (bSearchPath)
            execvp(args[0], args.data());
        else
            execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    char buffer[4096];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    wait4(pid, &result.status, 0, &result.usage);
    return true;
}

// Runs the program in the folder with the extra environment; the probe writes its line into a pipe.
SStartRun StartProgram(const std::vector<std::string>& argv, const std::string& folder,
                       const std::vector<std::string>& extraEnv)
{
    SStartRun run;
    const int64_t start = StartNowNs();
    SChildRun child;
    const bool bRan = RunChild(argv, false, [&](int fd) {
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        for (const std::string& entry : extraEnv)
            putenv(const_cast<char*>(entry.c_str()));
        // putenv keeps the pointer until the exec: a copy that outlives the lambda.
        putenv(strdup(("QV_PROBE_FD=" + std::to_string(fd)).c_str()));
    }, child);
    if (!bRan) {
        run.error = "pipe failed";
        return run;
    }
    run.peakKb = child.usage.ru_maxrss;
    long long stamp = 0, slept = 0;
    if (child.output.empty() ||
        std::sscanf(child.output.c_str(), "%lld %d %lld", &stamp, &run.frames, &slept) != 3) {
        run.error = "no frame was presented (exit status " + std::to_string(child.status) + ")";
        return run;
    }
    run.seconds = static_cast<double>(stamp - start) * 1e-9;
    run.sleptSeconds = static_cast<double>(slept) * 1e-9;
    run.ok = true;
    return run;
}

// Runs a command and returns what it printed.
std::string StartOutputOf(const std::vector<std::string>& argv)
{
    SChildRun child;
    if (!RunChild(argv, true, [](int fd) {
            dup2(fd, 1);
            close(fd);
        }, child))
        return {};
    return WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0 ? child.output : std::string();
}

// The sample written once into a folder of its own, with settings that start at the main menu.
class CStartSample {
public:
    static CStartSample& Get()
    {
        static CStartSample sample;
        return sample;
    }
    const std::string& Folder() const { return m_folder; }
    const std::string& Skip() const { return m_skip; }
    const std::string& Error() const { return m_error; }

private:
    CStartSample()
    {
        char pattern[] = "/tmp/qv_road_start_XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            m_error = "cannot make a folder";
            return;
        }
        m_folder = pattern;
        mkdir((m_folder + "/run").c_str(), 0700);
        if (StartOutputOf({QV_SAMPLE_TOOL, m_folder}).empty() && access((m_folder + "/GloamTides.pak").c_str(), 0)) {
            m_error = "the samplegame tool failed";
            return;
        }
        std::ofstream settings(m_folder + "/Settings.xml", std::ios::trunc);
        settings << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<settings debug_mode=\"0\" move_to_menu=\"1\">\n"
                    "  <graphics driver=\"OpenGL\" window_width=\"1024\" window_height=\"768\" fullscreen=\"0\"/>\n"
                    "  <sound driver=\"NoSound\"/>\n"
                    "</settings>\n";
        // The loading runner's code, where the loading screen's frames are presented.
        std::istringstream symbols(StartOutputOf({"nm", "-S", QV_GAME_PROGRAM}));
        std::string line;
        while (std::getline(symbols, line)) {
            std::istringstream fields(line);
            std::string offset, size, kind, name;
            if (fields >> offset >> size >> kind >> name && name.find("CLoadingRunner10RunLoading") != std::string::npos)
                m_skip += (m_skip.empty() ? "" : ",") + offset + ":" + size;
        }
        if (m_skip.empty())
            m_error = "the loading runner's code was not found in the game's symbols (nm)";
    }
    ~CStartSample()
    {
        if (!m_folder.empty())
            StartOutputOf({"rm", "-rf", m_folder});
    }
    std::string m_folder;
    std::string m_skip;
    std::string m_error;
};

void RunStartPair(benchmark::State& state, bool bEngine)
{
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no X display (bench/run.sh runs this program under xvfb-run)");
        return;
    }
    CStartSample& sample = CStartSample::Get();
    if (!sample.Error().empty()) {
        state.SkipWithError(sample.Error().c_str());
        return;
    }
    // The game's instance lock and its data go into the sample's folder: a copy of the game that the user runs
    // meanwhile must not make this one leave at once, nor this one write the user's configuration.
    const std::vector<std::string> env = {std::string("LD_PRELOAD=") + QV_FRAME_PROBE,
                                          "SDL_AUDIODRIVER=dummy",
                                          "QV_UNATTENDED=1",
                                          "XDG_RUNTIME_DIR=" + sample.Folder() + "/run",
                                          "XDG_DATA_HOME=" + sample.Folder() + "/share",
                                          "QV_PROBE_SKIP=" + (bEngine ? sample.Skip() : std::string())};
    const std::vector<std::string> argv =
        bEngine ? std::vector<std::string>{QV_GAME_PROGRAM} : std::vector<std::string>{QV_BARE_GL, "1024", "768"};
    long peakKb = 0;
    int frames = 0;
    double slept = 0.0;
    for (auto _ : state) {
        const SStartRun run = StartProgram(argv, sample.Folder(), env);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        peakKb = std::max(peakKb, run.peakKb);
        frames = run.frames;
        slept += run.sleptSeconds;
    }
    // The main thread's sleeps before the frame (the loading run's spread), a mean over the runs.
    state.counters["asleep_ms"] = slept * 1e3 / static_cast<double>(state.iterations());
    state.counters["peak_rss_mb"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["frames_presented"] = frames;
}

void RoadStart_Engine(benchmark::State& state) { RunStartPair(state, true); }
BENCHMARK(RoadStart_Engine)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void RoadStart_Reference(benchmark::State& state) { RunStartPair(state, false); }
BENCHMARK(RoadStart_Reference)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
