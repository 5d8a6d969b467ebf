// The sample's road as a demo, end to end: the road demo tool records the chapter played from the menu by its script
// once, replays it twice on OpenGL and once on Direct3D 9, each with its sound on SDL's audio driver that plays into
// nothing, and the runs are compared: the two OpenGL replays draw the same frames at every checkpoint, the
// Direct3D 9 frames stay within a small tolerance of them, the logs hold no failure, the saved chapter is in the
// profile back in the menu, the resumed game stands where it was left, a hint is given in the hidden-object scene,
// and the chapter end is reached.

#include "tests/support/TempDir.h"
#include "tools/roaddemo/RoadDemo.h"
#include "tools/samplegame/tests/SampleRoadDemoRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using SampleTests::RoadDemoCheckpoints;
using SampleTests::RoadDemoText;
using SampleTests::TimedRoadDemoTool;

// The road recorded once for the program, on the sample's loose "data" folder (so that a replay can be made with
// one of its files taken away).
class SampleRoadDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (std::getenv("DISPLAY") == nullptr)
            return;
        s_pRecorded = std::make_unique<TestSupport::CTempDir>();
        // The game's clock runs eight times as fast and the frames are capped at 20 a second, so that the replays
        // have few frames to draw.
        // Each test runs in a process of its own: the road is recorded by the first and copied by the others.
        s_nRecordStatus = SampleTests::CachedRoadRecording("road1", s_pRecorded->Path(),
                                                           SampleTests::kFirstRoadRecording, s_recordOutput);
    }
    static void TearDownTestSuite() { s_pRecorded.reset(); }

    // A failed test leaves its replays' pictures, lists and logs in QV_ROADDEMO_KEEP when that is set.
    void TearDown() override
    {
        if (HasFailure() && s_pRecorded)
            SampleTests::KeepReplays(s_pRecorded->Path());
    }

    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        ASSERT_EQ(s_nRecordStatus, 0) << s_recordOutput;
    }

    static std::unique_ptr<TestSupport::CTempDir> s_pRecorded;
    static int s_nRecordStatus;
    static std::string s_recordOutput;
};

std::unique_ptr<TestSupport::CTempDir> SampleRoadDemo::s_pRecorded;
int SampleRoadDemo::s_nRecordStatus = -1;
std::string SampleRoadDemo::s_recordOutput;

TEST_F(SampleRoadDemo, TheRecordedRoadReplaysAlikeOnBothDriversToTheChapterEnd)
{
    const std::string folder = s_pRecorded->Path();
    const std::string recordLog = RoadDemoText(folder + "/roaddemo-record.log");

    const std::string at = "\"" + folder + "/";
    // The three replays side by side, each in its own copy of the recording; the software driver draws only the
    // checkpoints' frames (the game still runs every frame).
    std::vector<std::string> outputs;
    const std::vector<int> statuses = SampleTests::RunReplaysTogether(
        folder,
        {{"OpenGL replay 1", "play --loose --out " + at + "gl1.txt\" --frames " + at + "gl\""},
         {"OpenGL replay 2", "play --loose --out " + at + "gl2.txt\""},
         {"Direct3D 9 replay",
          "play --loose --driver D3D9 --sparse --out " + at + "d3d9.txt\" --frames " + at + "d3d9\""}},
        outputs);
    for (size_t i = 0; i < statuses.size(); ++i)
        ASSERT_EQ(statuses[i], 0) << outputs[i];
    const std::string playLog = RoadDemoText(folder + "/gl1.txt.log");

    // Two replays on one driver: the same frames, checksum for checksum.
    const std::vector<RoadDemo::SCheckpoint> first = RoadDemoCheckpoints(folder + "/gl1.txt");
    const std::vector<RoadDemo::SCheckpoint> second = RoadDemoCheckpoints(folder + "/gl2.txt");
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.empty());
    std::map<std::string, RoadDemo::SCheckpoint> byName;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, second[i].name);
        EXPECT_EQ(first[i].frame, second[i].frame) << first[i].name;
        EXPECT_EQ(first[i].checksum, second[i].checksum) << first[i].name;
        EXPECT_EQ(first[i].where, second[i].where) << first[i].name;
        byName[first[i].name] = first[i];
    }

    // The road as the replay drew it: saved into the menu, resumed in the same place, and the next chapter after
    // the piano.
    // The resumed game has what a fresh start lacks: the grapnel made in the hall and the door open (the key was
    // spent on the door).
    EXPECT_EQ(byName["location1"].where, "chapter1:location1");
    EXPECT_EQ(byName["door"].where, "chapter1:location1/door_open");
    // In the hall a caption names the rope's cell, and the rope and the hook are combined into the grapnel.
    EXPECT_EQ(byName["item_caption"].where, "chapter1:location2[rope,hook]");
    EXPECT_EQ(byName["combined"].where, "chapter1:location2[grapnel]");
    EXPECT_NE(byName["combined"].checksum, byName["item_caption"].checksum);
    EXPECT_EQ(byName["menu_after_save"].where, "menu:saved");
    EXPECT_EQ(byName["resumed"].where, "chapter1:location1[grapnel]/door_open");
    EXPECT_EQ(byName["ho1"].where, "chapter1:ho1[grapnel]");
    EXPECT_EQ(byName["hint"].where, "chapter1:ho1[grapnel]");
    EXPECT_EQ(byName["piano"].where, "minigame");
    EXPECT_EQ(byName["chapter_end"].where, "chapter4:location1");
    EXPECT_NE(playLog.find("spr/chapter4/loading.spr"), std::string::npos);
    // The won piano shows its "Puzzle complete!" over the keys.
    EXPECT_NE(byName["piano_won"].checksum, byName["piano"].checksum);

    // Neither run's log reports a failure, and both opened the sound device that the sounds and music play on.
    for (const std::string* pLog : {&recordLog, &playLog}) {
        EXPECT_FALSE(pLog->empty());
        EXPECT_NE(pLog->find("DirectSoundCreate(...) : S_OK"), std::string::npos);
        for (const char* pFailure : {"Exception", "EXCEPTION", "Application Error", "Random syncronization lost"})
            EXPECT_EQ(pLog->find(pFailure), std::string::npos) << pFailure;
    }

    // Direct3D 9 against OpenGL ("Puzzle complete!" is centred on half a pixel while it fades: its edges may fall a
    // row or column apart).
    SampleTests::ExpectDriversAlike(folder, first);
}

// The road's files that the game reads only after the player's input: the recorded road replayed without one of
// them stops where the game first needs it, with the message naming the file and a failure status. (One test for
// the table: each test runs in its own process and would record the road again.)
TEST_F(SampleRoadDemo, AReplayWithoutAFileReadAfterInputStopsWithTheMessageNamingIt)
{
    struct SMissing {
        const char* pName;
        // The file taken away, under the sample's "data" folder.
        const char* pFile;
        // The message the stop reports.
        const char* pMessage;
    };
    const SMissing table[] = {
        {"NewGameVideo", "video/intro2.ivf",
         "CFileManager::CFile::Open(...) : FAILED : Can't open file 'video/intro2.ivf'"},
        {"PianoPlace", "place/chapter1/minigame_piano.place",
         "Unable to open .place file 'place/chapter1/minigame_piano.place'"},
    };
    for (const SMissing& road : table) {
        SCOPED_TRACE(road.pName);
        TestSupport::CTempDir dir;
        const std::string folder = dir.Path();
        // The recorded folder without the other test's frames.
        SampleTests::CopyRecording(s_pRecorded->Path(), folder);
        ASSERT_TRUE(std::filesystem::remove(folder + "/data/" + road.pFile)) << road.pFile;

        const SampleTests::CPrivateDisplay display;
        EXPECT_NE(TimedRoadDemoTool(road.pName, folder, "play --loose --out \"" + folder + "/play.txt\"",
                                    display.Name()),
                  0);
        const std::string message = road.pMessage;
        const std::string log = RoadDemoText(folder + "/roaddemo-play.log");
        EXPECT_NE(log.find("EXCEPTION FOUND: " + message), std::string::npos) << log;
        const std::string output = RoadDemoText(folder + "/tool-output.txt");
        EXPECT_NE(output.find("Application Error: " + message), std::string::npos) << output;
        EXPECT_NE(output.find("the game stopped with status"), std::string::npos) << output;
    }
}

}  // namespace

// The frame comparison: a line drawn one row apart is alike when a pixel's shift is allowed, and a shape that one
// frame lacks, or a dot that only one frame has, is not.
TEST(RoadDemoFrameCompare, AShiftOfOnePixelIsNearlyAlikeAndAMissingShapeIsNot)
{
    constexpr int32_t kSide = 20;
    auto frame = [](auto paint) {
        RoadDemo::SFrame f;
        f.width = kSide;
        f.height = kSide;
        f.rgb.assign(static_cast<size_t>(kSide * kSide * 3), 16);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                if (paint(x, y))
                    for (size_t c = 0; c < 3; ++c)
                        f.rgb[static_cast<size_t>((y * kSide + x) * 3) + c] = 240;
        return f;
    };
    const RoadDemo::SFrame line = frame([](int32_t, int32_t y) { return y == 10; });
    struct SCase {
        const char* pName;
        RoadDemo::SFrame other;
        int64_t within;
        int64_t nearWithin;
    };
    const SCase cases[] = {
        {"the same", line, 400, 400},
        {"a row lower", frame([](int32_t, int32_t y) { return y == 11; }), 360, 400},
        {"two rows lower", frame([](int32_t, int32_t y) { return y == 12; }), 360, 360},
        {"without the line", frame([](int32_t, int32_t) { return false; }), 380, 380},
        {"with a dot beside it", frame([](int32_t x, int32_t y) { return y == 10 || (x == 5 && y == 12); }), 399,
         399},
    };
    for (const SCase& c : cases) {
        const RoadDemo::SFrameDiff diff = RoadDemo::CompareFrames(line, c.other, 8);
        EXPECT_EQ(diff.pixels, 400) << c.pName;
        EXPECT_EQ(diff.within, c.within) << c.pName;
        EXPECT_EQ(diff.nearWithin, c.nearWithin) << c.pName;
    }
}
