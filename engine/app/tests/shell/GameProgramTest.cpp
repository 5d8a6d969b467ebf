#include "tests/support/GameProcess.h"
#include "tests/support/TempDir.h"
#include "tools/content/StartupContent.h"
#include "tools/content/WavWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <dirent.h>

namespace {

// The frames the program captured into its working folder.
int CapturedFrames(const std::string& folder) {
    int nFrames = 0;
    if (DIR* pDir = opendir(folder.c_str())) {
        while (dirent* pEntry = readdir(pDir))
            if (std::string(pEntry->d_name).rfind("video", 0) == 0)
                ++nFrames;
        closedir(pDir);
    }
    return nFrames;
}

// The dummy video driver has no display, so a box the program shows cannot wait for a click.
TEST(GameProgramTest, StartedInAnEmptyFolderItReportsTheMissingLocaleAndExitsWithStatusOne) {
    TestSupport::CTempDir dir;
    TestSupport::CGameProcess game(QV_GAME_PROGRAM, dir.Path(), {"SDL_VIDEODRIVER=dummy"});
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForEnd(60.0));
    ASSERT_TRUE(game.Exited());
    EXPECT_EQ(game.ExitStatus(), 1);
    EXPECT_NE(game.Errors().find("Application Error: Engine::CLocaleManager::LoadLocaleList(...) : FAILED : "
                                 "Can't open 'xml/Locale.xml' for reading"),
              std::string::npos)
        << game.Errors();
}

// A damaged "Settings.xml" left only an unnamed parse error on standard error and no log.
TEST(GameProgramTest, ADamagedSettingsFileIsReportedNamingItAndLogged)
{
    TestSupport::CTempDir dir;
    dir.Write("Settings.xml", "<settings debug_mo");
    TestSupport::CGameProcess game(QV_GAME_PROGRAM, dir.Path(), {"SDL_VIDEODRIVER=dummy"});
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForEnd(60.0));
    ASSERT_TRUE(game.Exited());
    EXPECT_EQ(game.ExitStatus(), 1);
    const std::string message = "CXMLFile::Parse(...) : FAILED : Can't parse xml file (file 'Settings.xml')";
    EXPECT_NE(game.Errors().find("Application Error: " + message), std::string::npos) << game.Errors();
    EXPECT_NE(game.Log().find("EXCEPTION FOUND: " + message), std::string::npos) << game.Log();
}

// A "Settings.xml" cut after its root element's start is read as far as it goes, as any XML file is, but it started
// the game on defaults without a word: the parser's line was lost, the log opening only after the settings are read.
// The file is named on standard error and then in the log.
TEST(GameProgramTest, ASettingsFileCutAfterItsRootsStartIsNamedOnStandardErrorAndInTheLog)
{
    TestSupport::CTempDir dir;
    dir.Write("Settings.xml", "<settings debug_mode=\"1\"><graphics driver=\"OpenGL\" window_wid");
    TestSupport::CGameProcess game(QV_GAME_PROGRAM, dir.Path(), {"SDL_VIDEODRIVER=dummy"});
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForEnd(60.0));
    const std::string line = "CXMLFile::Parse(...) : malformed xml file 'Settings.xml' : unclosed token at line 1, "
                             "column 25";
    EXPECT_NE(game.Errors().find(line), std::string::npos) << game.Errors();
    EXPECT_NE(game.Log().find(line), std::string::npos) << game.Log();
    // What was read holds: the game goes on to the start-up's own failure, the empty folder's missing locale.
    EXPECT_NE(game.Errors().find("Application Error: Engine::CLocaleManager::LoadLocaleList(...)"), std::string::npos)
        << game.Errors();
}

// A data folder written by the content writer's start-up set, with settings for the OpenGL driver and no sound. The
// debug mode reads the loose files of the data folder instead of the package; the frame capture, which only the
// OpenGL driver can do, shows the frames of the main loop, which runs once start-up made the first state.
void WriteStartupFolder(const TestSupport::CTempDir& dir)
{
    dir.Write("Settings.xml", "<settings debug_mode=\"1\" capture_video=\"1\"><graphics driver=\"OpenGL\"/>"
                              "<sound driver=\"NoSound\"/></settings>");
    dir.Write("data/xml/Locale.xml", Content::GameLocaleXml());
    dir.Write("data/xml/game.xml", "<game><settings speed=\"1.5\"/></game>");
    Content::WriteGameData(dir.Path());
    // A sample of the common part gives the loading run of start-up work spread over frames of the loading screen.
    dir.Write("data/xml/sound.xml", "<sounds><parts><part name=\"common\"><sample id=\"click\" file=\"click.wav\"/>"
                                    "</part><part name=\"menu\"/></parts></sounds>");
    dir.Write("data/ogg/click.wav", Content::WriteWav(Content::PcmWav(1, 16, 22050, std::string(64, '\0'))).Str());
}

// Waits until the program has captured a few frames of its main loop; false when it ended first or took too long.
bool WaitForFrames(TestSupport::CGameProcess& game, const std::string& folder)
{
    for (int i = 0; i < 600 && !game.HasEnded(); ++i) {
        if (CapturedFrames(folder) >= 3)
            return true;
        game.WaitForEnd(0.05);
    }
    return false;
}

// The game program itself, started in a data folder written by the content writer's start-up set, on the X display
// of the test run with the sound driver that plays nothing.
TEST(GameProgramTest, ReachesItsFirstStateRunsItsFramesAndExitsWithStatusZeroOnAClose)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    TestSupport::CTempDir dir;
    WriteStartupFolder(dir);

    TestSupport::CGameProcess game(QV_GAME_PROGRAM, dir.Path());
    ASSERT_TRUE(game.Start());
    const bool bRunning = WaitForFrames(game, dir.Path());
    game.Close(30.0);
    const std::string log = game.Log();
    EXPECT_TRUE(bRunning) << "no frames of the main loop";
    ASSERT_TRUE(game.Exited());
    EXPECT_EQ(game.ExitStatus(), 0);
    EXPECT_EQ(log.find("EXCEPTION"), std::string::npos) << log;
    EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
    EXPECT_EQ(game.Errors().find("Application Error"), std::string::npos);
    // The loading run of start-up made the textures of the common and the fonts sprite files before the first state.
    const std::string mark = "[CSprFile::CreateTextures(...) end]";
    const size_t first = log.find(mark);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find(mark, first + mark.size()), std::string::npos);
    // The stop of a started game: its resource report, then the application goes.
    const size_t report = log.find("[CApplication::ReportResources() begin]");
    ASSERT_NE(report, std::string::npos);
    EXPECT_NE(log.find("[Destroying Standard Application end]", report), std::string::npos);
}

// The configuration saved as the game closes could not be written, and the game closed as if it had been: nothing
// on standard error, nothing in the log. The folder of the data home holds a folder where the save's temporary file
// goes.
TEST(GameProgramTest, AConfigurationThatCannotBeSavedAtTheCloseIsReported)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    TestSupport::CTempDir dir;
    WriteStartupFolder(dir);
    const std::string config = dir.File("share/Quorvel Games/Gloam Tides - The Hollowed Ashwaker/GloamTides.cfg");
    dir.Write("share/Quorvel Games/Gloam Tides - The Hollowed Ashwaker/GloamTides.cfg.tmp/in-the-way", "");
    TestSupport::CGameProcess game(QV_GAME_PROGRAM, dir.Path());
    ASSERT_TRUE(game.Start());
    EXPECT_TRUE(WaitForFrames(game, dir.Path())) << "no frames of the main loop";
    game.Close(30.0);
    ASSERT_TRUE(game.Exited());
    const std::string report = "Configuration file '" + config +
                               "' was not saved : cannot create its temporary "
                               "file (Is a directory)";
    EXPECT_NE(game.Errors().find(report), std::string::npos) << game.Errors();
    EXPECT_NE(game.Log().find(report), std::string::npos) << game.Log();
}

}  // namespace
