#pragma once
// The road demo tool run by the end-to-end tests: its output, its checkpoint lists and its time.

#include "tools/roaddemo/RoadDemo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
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
