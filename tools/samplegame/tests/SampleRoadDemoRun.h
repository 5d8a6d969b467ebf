#pragma once
// The road demo tool run by the end-to-end tests: its output, its checkpoint lists and its time.

#include "tests/support/TempDir.h"
#include "tools/roaddemo/RoadDemo.h"
#include "tools/samplegame/tests/SampleContentCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace SampleTests {

inline std::string RoadDemoText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The tool in the folder with the arguments, on the X display of the test run (unattended: a failure's box answers
// at once) and on SDL's audio driver that plays into nothing; its exit status (its output goes to a file beside the
// sample).
// The display may name another X display for this run.
inline int RunRoadDemoTool(const std::string& folder, const std::string& arguments, const std::string& display = "")
{
    const std::string command = (display.empty() ? std::string() : "DISPLAY=" + display + " ") +
                                "QV_UNATTENDED=1 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \"" QV_ROADDEMO_PROGRAM
                                "\" \"" + folder +
                                "\" " + arguments + " >>\"" + folder + "/tool-output.txt\" 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tool run as above, its time printed (the program's runs are long: the figures show where the time goes).
inline int TimedRoadDemoTool(const std::string& what, const std::string& folder, const std::string& arguments,
                             const std::string& display = "")
{
    const auto start = std::chrono::steady_clock::now();
    const int status = RunRoadDemoTool(folder, arguments, display);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("roaddemo %-18s %6.1f s (status %d)\n", what.c_str(), took.count(), status);
    std::fflush(stdout);
    return status;
}

// An X server of its own (Xvfb) for one run of the tool, so that runs side by side neither draw on one screen nor
// take each other's focus. Name() is empty when none could be started.
class CPrivateDisplay {
public:
    CPrivateDisplay()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        // Made before the fork: the child only duplicates descriptors and starts the server.
        const std::string fd = std::to_string(fds[1]);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::fcntl(fds[1], F_SETFD, 0);
            const int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                ::dup2(quiet, STDOUT_FILENO);
                ::dup2(quiet, STDERR_FILENO);
            }
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-noreset", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            return;
        }
        m_pid = pid;
        // The server writes its display's number once it takes connections, and nothing when it fails.
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            Stop();
        else
            m_name = ":" + number;
    }
    ~CPrivateDisplay() { Stop(); }
    CPrivateDisplay(const CPrivateDisplay&) = delete;
    CPrivateDisplay& operator=(const CPrivateDisplay&) = delete;

    const std::string& Name() const { return m_name; }

private:
    void Stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    pid_t m_pid = -1;
    std::string m_name;
};

// The first road's recording as its tests make it: the game's clock eight times as fast, the frames capped at 20 a
// second, the sample's loose data folder read.
inline constexpr const char* kFirstRoadRecording = "record --loose --speed 8 --fps 20";

// A recording made by the tool with the arguments (on an X server of its own when one starts), put into folder:
// made once for this build of the test program and of the tool, and copied by later test processes (a failed
// recording is not kept). The tool's status, and its
// output when it failed.
inline int CachedRoadRecording(const std::string& key, const std::string& folder, const std::string& arguments,
                               std::string& output)
{
    struct SFailed {
        int status;
        std::string output;
    };
    const std::filesystem::path tool = QV_ROADDEMO_PROGRAM;
    const std::string toolBuild =
        std::to_string(std::filesystem::file_size(tool)) + "-" +
        std::to_string(static_cast<uint64_t>(std::filesystem::last_write_time(tool).time_since_epoch().count()));
    try {
        WriteCached(key + "-" + toolBuild, folder, [&](const std::string& into) {
            const CPrivateDisplay display;
            const int status = TimedRoadDemoTool("record " + key, into, arguments, display.Name());
            if (status != 0)
                throw SFailed{status, RoadDemoText(into + "/tool-output.txt")};
        });
    } catch (const SFailed& failed) {
        output = failed.output;
        return failed.status;
    }
    return 0;
}

// A failed test's replays (the recorded folder with their pictures, lists and logs, and a run's own folder when it has
// one, under "run") copied into QV_ROADDEMO_KEEP when that is set.
inline void KeepReplays(const std::string& recorded, const std::string& run = std::string())
{
    const char* pKeep = std::getenv("QV_ROADDEMO_KEEP");
    if (pKeep == nullptr)
        return;
    using std::filesystem::copy_options;
    std::error_code error;
    std::filesystem::copy(recorded, pKeep, copy_options::recursive | copy_options::overwrite_existing, error);
    if (!run.empty())
        std::filesystem::copy(run, std::string(pKeep) + "/run",
                              copy_options::recursive | copy_options::overwrite_existing, error);
    std::printf("the replays are kept in %s%s\n", pKeep, error ? " (copy failed)" : "");
}

// The recorded folder copied for a replay of its own (the game keeps its instance lock, profiles and log in the
// folder it runs in), without the pictures of earlier replays.
inline void CopyRecording(const std::string& from, const std::string& to)
{
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name != "gl" && name != "d3d9")
            std::filesystem::copy(entry.path(), to + "/" + name, std::filesystem::copy_options::recursive);
    }
}

struct SReplay {
    std::string what;
    std::string arguments;
};

// The replays of the recorded folder run side by side, each in a copy of the folder on an X server of its own
// (the checkpoint lists and pictures go where their arguments say); one after another on the test run's display
// when a server cannot be started. Their statuses in order; the output of each goes to outputs.
inline std::vector<int> RunReplaysTogether(const std::string& folder, const std::vector<SReplay>& replays,
                                           std::vector<std::string>& outputs)
{
    std::vector<std::unique_ptr<TestSupport::CTempDir>> copies;
    std::vector<std::unique_ptr<CPrivateDisplay>> displays;
    bool bOwnDisplays = true;
    for (size_t i = 0; i < replays.size(); ++i) {
        copies.push_back(std::make_unique<TestSupport::CTempDir>());
        CopyRecording(folder, copies.back()->Path());
        displays.push_back(std::make_unique<CPrivateDisplay>());
        bOwnDisplays = bOwnDisplays && !displays.back()->Name().empty();
    }
    std::vector<int> statuses(replays.size(), -1);
    if (bOwnDisplays) {
        std::vector<std::future<int>> running;
        for (size_t i = 0; i < replays.size(); ++i)
            running.push_back(std::async(std::launch::async, [&, i] {
                return TimedRoadDemoTool(replays[i].what, copies[i]->Path(), replays[i].arguments,
                                         displays[i]->Name());
            }));
        for (size_t i = 0; i < replays.size(); ++i)
            statuses[i] = running[i].get();
    } else {
        std::printf("no X server of their own: the replays run one after another\n");
        for (size_t i = 0; i < replays.size(); ++i)
            statuses[i] = TimedRoadDemoTool(replays[i].what, copies[i]->Path(), replays[i].arguments);
    }
    outputs.clear();
    for (const auto& pCopy : copies)
        outputs.push_back(RoadDemoText(pCopy->Path() + "/tool-output.txt"));
    return statuses;
}

// The recording of the folder replayed three times side by side: twice on OpenGL (the lists "gl1.txt", with the
// pictures in "gl/", and "gl2.txt") and once on Direct3D 9 writing only the checkpoints' pixels ("d3d9.txt" and
// "d3d9/"); lists, pictures and logs come back beside the recording. Their statuses in order; their outputs go to
// outputs.
inline std::vector<int> RunOpenGlAndSparseReplays(const std::string& folder, std::vector<std::string>& outputs)
{
    const std::string at = "\"" + folder + "/";
    return RunReplaysTogether(
        folder,
        {{"OpenGL replay 1", "play --out " + at + "gl1.txt\" --frames " + at + "gl\""},
         {"OpenGL replay 2", "play --out " + at + "gl2.txt\""},
         {"Direct3D 9 replay", "play --driver D3D9 --sparse --out " + at + "d3d9.txt\" --frames " + at + "d3d9\""}},
        outputs);
}

inline std::vector<RoadDemo::SCheckpoint> RoadDemoCheckpoints(const std::string& path)
{
    std::vector<RoadDemo::SCheckpoint> checkpoints;
    std::string error;
    EXPECT_TRUE(RoadDemo::ParseCheckpoints(RoadDemoText(path), checkpoints, error)) << path << ": " << error;
    return checkpoints;
}

// The first OpenGL replay's checkpoints (the list given, "gl1.txt") against the second's ("gl2.txt") and the
// recording's: the same names, frames and places, and the two replays' frames alike. The first's checkpoints by name;
// none when the lists differ in length.
inline std::map<std::string, RoadDemo::SCheckpoint> ExpectOpenGlReplaysAlike(
    const std::string& folder, const std::vector<RoadDemo::SCheckpoint>& first)
{
    const std::vector<RoadDemo::SCheckpoint> recorded = RoadDemoCheckpoints(RoadDemo::RecordedCheckpointsPath(folder));
    const std::vector<RoadDemo::SCheckpoint> second = RoadDemoCheckpoints(folder + "/gl2.txt");
    std::map<std::string, RoadDemo::SCheckpoint> byName;
    EXPECT_EQ(first.size(), recorded.size());
    EXPECT_EQ(first.size(), second.size());
    if (first.size() != recorded.size() || first.size() != second.size())
        return byName;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, second[i].name);
        EXPECT_EQ(first[i].name, recorded[i].name);
        EXPECT_EQ(first[i].frame, second[i].frame) << first[i].name;
        EXPECT_EQ(first[i].checksum, second[i].checksum) << first[i].name;
        EXPECT_EQ(first[i].where, second[i].where) << first[i].name;
        EXPECT_EQ(first[i].where, recorded[i].where) << first[i].name;
        byName[first[i].name] = first[i];
    }
    return byName;
}

// Direct3D 9 against OpenGL at each checkpoint of the folder's replays (gl/ and d3d9/ pictures, d3d9.txt list):
// nearly every pixel within 8 of each channel, all but a few when an edge that lies on a pixel centre may fall a row
// or column apart (the two fill conventions). A checkpoint of `looser` takes its own share for the pixels allowing a
// shift.
inline void ExpectDriversAlike(const std::string& folder, const std::vector<RoadDemo::SCheckpoint>& openGl,
                               const std::map<std::string, double>& looser = {})
{
    const std::vector<RoadDemo::SCheckpoint> d3d9 = RoadDemoCheckpoints(folder + "/d3d9.txt");
    ASSERT_EQ(d3d9.size(), openGl.size());
    for (size_t i = 0; i < openGl.size(); ++i) {
        const RoadDemo::SCheckpoint& checkpoint = openGl[i];
        EXPECT_EQ(d3d9[i].name, checkpoint.name);
        EXPECT_EQ(d3d9[i].frame, checkpoint.frame) << checkpoint.name;
        EXPECT_EQ(d3d9[i].where, checkpoint.where) << checkpoint.name;
        RoadDemo::SFrame gl;
        RoadDemo::SFrame d3d;
        ASSERT_TRUE(RoadDemo::ReadPpm(folder + "/gl/" + checkpoint.name + ".ppm", gl)) << checkpoint.name;
        ASSERT_TRUE(RoadDemo::ReadPpm(folder + "/d3d9/" + checkpoint.name + ".ppm", d3d)) << checkpoint.name;
        const RoadDemo::SFrameDiff diff = RoadDemo::CompareFrames(gl, d3d, 8);
        ASSERT_GT(diff.pixels, 0) << checkpoint.name;
        const double fWithin = 100.0 * static_cast<double>(diff.within) / static_cast<double>(diff.pixels);
        const double fNear = 100.0 * static_cast<double>(diff.nearWithin) / static_cast<double>(diff.pixels);
        std::printf("%-20s OpenGL vs Direct3D 9: %.3f%% of pixels within 8 (%.3f%% allowing a pixel's shift), "
                    "largest difference %d\n",
                    checkpoint.name.c_str(), fWithin, fNear, diff.maxDiff);
        EXPECT_GE(fWithin, 99.5) << checkpoint.name;
        const auto loose = looser.find(checkpoint.name);
        EXPECT_GE(fNear, loose != looser.end() ? loose->second : 99.95) << checkpoint.name;
    }
}

}  // namespace SampleTests
