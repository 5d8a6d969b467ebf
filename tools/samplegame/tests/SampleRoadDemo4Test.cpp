// The fourth road as a demo, end to end: the road demo tool records once, from a new profile with touch input on the
// device "4" (a 960 x 640 screen), the first chapter played by a finger's touches and the mouse's button the
// platform makes of them: the menu, the view pinched open with two fingers and dragged along the wall, the key
// tapped up and carried from its cell to the door, the coin raising the panel, the workshop's cabinet (a window
// location), the pause menu's guide, the safe, the hidden-object scene of twelve words and the piano, to the next
// chapter. The recording replays twice on OpenGL with the same frames, and once on Direct3D 9 within a small
// tolerance of them at the checkpoints (the software device writes only their pixels).

#include "tests/support/TempDir.h"
#include "tools/roaddemo/RoadDemo.h"
#include "tools/samplegame/tests/SampleRoadDemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using SampleTests::RoadDemoCheckpoints;
using SampleTests::RoadDemoText;

// The fourth road recorded once for this build: the game's clock eight times as fast, the frames capped at 20 a
// second, the sample's loose "data" folder read.
constexpr const char* kTouchRoadRecording = "record --road 4 --loose --speed 8 --fps 20";

class SampleRoadDemo4 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        std::string output;
        ASSERT_EQ(SampleTests::CachedRoadRecording("road4", m_recorded.Path(), kTouchRoadRecording, output), 0)
            << output;
    }
    void TearDown() override
    {
        if (HasFailure())
            SampleTests::KeepReplays(m_recorded.Path());
    }

    TestSupport::CTempDir m_recorded;
};

// The count of pixels that differ between two frames of one size.
int64_t ChangedPixels(const RoadDemo::SFrame& a, const RoadDemo::SFrame& b)
{
    const RoadDemo::SFrameDiff diff = RoadDemo::CompareFrames(a, b, 16);
    return diff.pixels - diff.within;
}

// The count of pixels above the screen's last rows that differ between two frames of one size by more than 16 in a
// channel: the panel's strip at the foot of the small screen stays where it is while the room behind it moves.
int64_t ChangedPixelsAbove(const RoadDemo::SFrame& a, const RoadDemo::SFrame& b, int32_t nBottom)
{
    int64_t nChanged = 0;
    if (a.width != b.width || a.height != b.height)
        return -1;
    for (int32_t y = 0; y < std::min(nBottom, a.height); ++y)
        for (int32_t x = 0; x < a.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 3;
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(static_cast<int>(a.rgb[i + c]) - static_cast<int>(b.rgb[i + c])) > 16) {
                    ++nChanged;
                    break;
                }
        }
    return nChanged;
}

TEST_F(SampleRoadDemo4, TheTouchRoadReplaysAlikeToTheChaptersEnd)
{
    const std::string folder = m_recorded.Path();
    std::vector<std::string> outputs;
    const std::vector<int> statuses = SampleTests::RunOpenGlAndSparseReplays(folder, outputs);
    for (size_t i = 0; i < statuses.size(); ++i)
        ASSERT_EQ(statuses[i], 0) << outputs[i];

    // The recording and both OpenGL replays: the same checkpoints, frames and places; the replays' frames alike.
    const std::vector<RoadDemo::SCheckpoint> first = RoadDemoCheckpoints(folder + "/gl1.txt");
    std::map<std::string, RoadDemo::SCheckpoint> byName = SampleTests::ExpectOpenGlReplaysAlike(folder, first);
    ASSERT_FALSE(byName.empty());
    const std::map<std::string, std::string> places = {
        {"menu", "menu"},
        {"location1", "chapter1:location1"},
        {"zoomed", "chapter1:location1"},
        {"panned", "chapter1:location1"},
        {"door", "chapter1:location1/door_open"},
        {"panel", "chapter1:location1/door_open"},
        {"window", "chapter1:cabinet"},
        {"guide", "chapter1:cabinet"},
        {"twelve_words", "chapter1:ho1"},
        {"chapter_end", "chapter4:location1"},
    };
    for (const auto& [name, where] : places) {
        ASSERT_EQ(byName.count(name), 1u) << name;
        EXPECT_EQ(byName[name].where, where) << name;
    }

    // What each step shows: the pinch enlarges the room (most of the screen changes), the drag moves it again, the
    // risen panel, the window over the workshop, the guide over the pause, the scene's list of words.
    const auto frame = [&](const std::string& name) {
        RoadDemo::SFrame picture;
        EXPECT_TRUE(RoadDemo::ReadPpm(folder + "/gl/" + name + ".ppm", picture)) << name;
        EXPECT_EQ(picture.width, 960) << name;
        EXPECT_EQ(picture.height, 640) << name;
        return picture;
    };
    const int64_t nScreen = 960 * 640;
    // The room above the panel's strip, 150 high at the foot, changes in most of its pixels as it is enlarged.
    EXPECT_GT(ChangedPixelsAbove(frame("location1"), frame("zoomed"), 640 - 150), 960 * (640 - 150) / 2)
        << "the pinch enlarges the room";
    EXPECT_GT(ChangedPixels(frame("zoomed"), frame("panned")), nScreen / 4) << "the drag moves the enlarged room";
    EXPECT_GT(ChangedPixels(frame("door"), frame("panel")), nScreen / 100) << "the panel rises";
    EXPECT_GT(ChangedPixels(frame("window"), frame("guide")), nScreen / 10) << "the guide shows over the pause";

    for (const char* pLog : {"/roaddemo-record.log", "/gl1.txt.log", "/d3d9.txt.log"}) {
        const std::string log = RoadDemoText(folder + pLog);
        EXPECT_FALSE(log.empty()) << pLog;
        for (const char* pFailure : {"Exception", "EXCEPTION", "Application Error", "Random syncronization lost"})
            EXPECT_EQ(log.find(pFailure), std::string::npos) << pLog << ": " << pFailure;
    }

    // Direct3D 9 against OpenGL at every checkpoint, with the first road's tolerance.
    SampleTests::ExpectDriversAlike(folder, first);
}

}  // namespace
