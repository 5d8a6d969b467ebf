#pragma once
// The road demo tool run by the end-to-end tests: its output, its checkpoint lists and its time.

#include "tools/roaddemo/RoadDemo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace SampleTests {

inline std::string RoadDemoText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The tool in the folder with the arguments, on the X display of the test run (unattended: a failure's box answers
// at once) and on SDL's audio driver that plays into nothing; its exit status (its output goes to a file beside the
// sample).
inline int RunRoadDemoTool(const std::string& folder, const std::string& arguments)
{
    const std::string command = "QV_UNATTENDED=1 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \"" QV_ROADDEMO_PROGRAM
                                "\" \"" + folder +
                                "\" " + arguments + " >>\"" + folder + "/tool-output.txt\" 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tool run as above, its time printed (the program's runs are long: the figures show where the time goes).
inline int TimedRoadDemoTool(const std::string& what, const std::string& folder, const std::string& arguments)
{
    const auto start = std::chrono::steady_clock::now();
    const int status = RunRoadDemoTool(folder, arguments);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("roaddemo %-18s %6.1f s (status %d)\n", what.c_str(), took.count(), status);
    std::fflush(stdout);
    return status;
}

inline std::vector<RoadDemo::SCheckpoint> RoadDemoCheckpoints(const std::string& path)
{
    std::vector<RoadDemo::SCheckpoint> checkpoints;
    std::string error;
    EXPECT_TRUE(RoadDemo::ParseCheckpoints(RoadDemoText(path), checkpoints, error)) << path << ": " << error;
    return checkpoints;
}

}  // namespace SampleTests
