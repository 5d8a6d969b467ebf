#include "tests/support/GameProcess.h"
#include "tests/support/TempDir.h"
#include "tools/content/StartupContent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// The game program itself, started in a data folder written by the content writer's start-up set, on the X display
// of the test run with the sound driver that plays nothing.
TEST(GameProgramTest, ReachesItsFirstStateAndStopsInOrderOnAClose) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    TestSupport::CTempDir dir;
    // The debug mode reads the loose files of the data folder instead of the package.
    dir.Write("Settings.xml", "<settings debug_mode=\"1\"><sound driver=\"NoSound\"/></settings>");
    dir.Write("data/xml/Locale.xml", Content::GameLocaleXml());
    dir.Write("data/xml/game.xml", "<game><settings speed=\"1.5\"/></game>");
    Content::WriteGameData(dir.Path());

    TestSupport::CGameProcess game(QV_GAME_PROGRAM, dir.Path());
    ASSERT_TRUE(game.Start());
    // The loading run of start-up makes the textures of the common and the fonts sprite files; the cursors and the
    // first state follow at once, and a close request from then on is handled by the main loop.
    const bool bStarted = game.WaitForLog(
        [](const std::string& log) {
            const std::string mark = "[CSprFile::CreateTextures(...) end]";
            const size_t first = log.find(mark);
            return first != std::string::npos && log.find(mark, first + 1) != std::string::npos;
        },
        30.0);
    if (!game.HasEnded())
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    game.Close(30.0);
    const std::string log = game.Log();
    EXPECT_TRUE(bStarted);
    ASSERT_TRUE(game.Exited());
    EXPECT_EQ(game.ExitStatus(), 0);
    EXPECT_EQ(log.find("EXCEPTION"), std::string::npos);
    EXPECT_EQ(log.find("FAILED"), std::string::npos);
    // The stop of a started game: its resource report, then the application goes.
    const size_t report = log.find("[CApplication::ReportResources() begin]");
    ASSERT_NE(report, std::string::npos);
    EXPECT_NE(log.find("[Destroying Standard Application end]", report), std::string::npos);
}

}  // namespace
