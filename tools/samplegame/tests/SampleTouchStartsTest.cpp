// A new player's start with touch input on each device, through the game program with the Settings.xml it reads
// (the road demo tool's short touch start, recorded with its checkpoints' frames): the menu drawn, then the first
// location of the chapter; then a tap 25 place units left of the wall clock's face. On the two smallest screens the
// clock, a group of the location's "bg" layer, shows its face's last picture (the golden dial drawn for them) and the
// finger's square of the tap reaches the rectangle half as large again the face has there, which stops the clock:
// its pendulum goes. On the larger ones the face keeps its first picture and the tap misses.

#include "tools/roaddemo/RoadDemo.h"
#include "tools/samplegame/TouchScreensArea.h"
#include "tools/samplegame/tests/SampleRoadDemoRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct STouchStart {
    const char* pName;
    // The device named in the settings ("" lets the desktop's width choose).
    const char* pDevice;
    // The game's screen the device gives.
    int32_t nWidth;
    int32_t nHeight;
    bool bSmall;
};

void PrintTo(const STouchStart& start, std::ostream* pOut) { *pOut << start.pName; }

class SampleTouchStarts : public ::testing::TestWithParam<STouchStart> {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
    }

    // The frame of a checkpoint of the run.
    RoadDemo::SFrame Frame(const std::string& checkpoint) const
    {
        RoadDemo::SFrame frame;
        EXPECT_TRUE(RoadDemo::ReadPpm(m_dir.File("frames/" + checkpoint + ".ppm"), frame)) << checkpoint;
        return frame;
    }

    TestSupport::CTempDir m_dir;
};

// The pixel's channels; black outside the frame.
struct SPixel {
    int r = 0, g = 0, b = 0;
};

SPixel PixelAt(const RoadDemo::SFrame& frame, float x, float y)
{
    const int32_t px = static_cast<int32_t>(std::lround(x));
    const int32_t py = static_cast<int32_t>(std::lround(y));
    if (px < 0 || py < 0 || px >= frame.width || py >= frame.height)
        return {};
    const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(frame.width) + static_cast<size_t>(px)) * 3;
    return {frame.rgb[i], frame.rgb[i + 1], frame.rgb[i + 2]};
}

// A point of location1's place (1024 x 768) where the screen shows it: the place fills the screen's width, its
// middle at the screen's (the screens of 3:2 cut its top and bottom alike).
SPixel PlacePixel(const RoadDemo::SFrame& frame, float x, float y)
{
    const float fScale = static_cast<float>(frame.width) / 1024.0f;
    const float fTop = (static_cast<float>(frame.height) - 768.0f * fScale) / 2.0f;
    return PixelAt(frame, x * fScale, fTop + y * fScale);
}

TEST_P(SampleTouchStarts, TheMenuThenTheFirstLocationAreDrawnAndTheClockAnswersTheSmallScreensTap)
{
    const STouchStart& start = GetParam();
    // The sample written once for this build, then the tool's settings and run on an X server of its own.
    SampleTests::WriteWholeSample(m_dir.Path());
    const SampleTests::CPrivateDisplay display;
    const std::string arguments = std::string("record --road 5 --loose --speed 8 --fps 20 --nosound --touch ") +
                                  start.pDevice + " --frames \"" + m_dir.File("frames") + "\"";
    const int status = SampleTests::TimedRoadDemoTool(std::string("touch start ") + start.pName, m_dir.Path(),
                                                      arguments, display.Name());
    ASSERT_EQ(status, 0) << SampleTests::RoadDemoText(m_dir.File("tool-output.txt"));

    const std::vector<RoadDemo::SCheckpoint> checkpoints =
        SampleTests::RoadDemoCheckpoints(RoadDemo::RecordedCheckpointsPath(m_dir.Path()));
    ASSERT_EQ(checkpoints.size(), 3u);
    EXPECT_EQ(checkpoints[0].where, "menu");
    EXPECT_EQ(checkpoints[1].where, "chapter1:location1");

    // The menu's night sky at the top of the screen's middle: dark blue, not the black of an empty frame.
    const RoadDemo::SFrame menu = Frame("menu");
    ASSERT_EQ(menu.width, start.nWidth);
    ASSERT_EQ(menu.height, start.nHeight);
    const SPixel sky = PixelAt(menu, static_cast<float>(start.nWidth) / 2.0f, 4.0f);
    EXPECT_GT(sky.b, sky.r) << "the menu's sky";
    EXPECT_GT(sky.b, 24) << "the menu's sky";

    // Location1's wall beside the clock, and the clock's dial left of its hands.
    const RoadDemo::SFrame location = Frame("location1");
    ASSERT_EQ(location.width, start.nWidth);
    ASSERT_EQ(location.height, start.nHeight);
    const SampleGame::SClockPart face = SampleGame::WallClockFace();
    const SPixel wall = PlacePixel(location, face.x + face.w + 40.0f, face.y + face.h / 2.0f);
    EXPECT_GT(wall.b, wall.r) << "location1's wall";
    EXPECT_LT(wall.r, 80) << "location1's wall";
    const SPixel dial = PlacePixel(location, face.x + face.w / 2.0f - 14.0f, face.y + face.h / 2.0f + 8.0f);
    EXPECT_GT(dial.r, 180) << "the clock's dial";
    if (start.bSmall)
        EXPECT_LT(dial.b, 110) << "the small screens' golden dial";
    else
        EXPECT_GT(dial.b, 160) << "the desktop's cream dial";

    // The pendulum's bob after the tap beside the face.
    const SampleGame::SClockPart pendulum = SampleGame::WallClockPendulum();
    const SPixel bob = PlacePixel(Frame("clock"), pendulum.x + pendulum.w / 2.0f, pendulum.y + pendulum.h - 10.0f);
    if (start.bSmall)
        EXPECT_LT(bob.r, 80) << "the stopped clock's pendulum is gone: the wall shows";
    else
        EXPECT_GT(bob.r, 180) << "the pendulum's golden bob still swings";
}

INSTANTIATE_TEST_SUITE_P(Devices, SampleTouchStarts,
                         ::testing::Values(STouchStart{"Phone3G", "3g", 480, 320, true},
                                           STouchStart{"Phone4", "4", 960, 640, true},
                                           STouchStart{"Tablet", "ipad", 1024, 768, false},
                                           STouchStart{"Tablet3", "ipad3", 1024, 768, false},
                                           STouchStart{"WideDesktop", "", 1024, 768, false}),
                         [](const auto& info) { return std::string(info.param.pName); });

}  // namespace
