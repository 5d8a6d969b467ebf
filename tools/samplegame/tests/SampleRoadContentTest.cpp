// The road's files, one from each area (start-up, splash and video, menu, chapter load, the next chapter): the game
// program started on the sample without that file stops with the message that names it and a failure status. With
// every file there, the menu and the chapter the order plays second start without an exception.

#include "tests/support/GameProcess.h"
#include "tests/support/TempDir.h"
#include "tools/content/StartupContent.h"
#include "tools/samplegame/SampleGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Where the run starts: the splash screen (the whole road), the main menu, or a chapter by its place in the order.
enum class ERoadStart { Splash, Menu, FirstChapter, SecondChapter };

struct SRoadFile {
    const char* pName;
    ERoadStart eStart;
    // The file taken away, under the sample's "data" folder.
    const char* pFile;
    // The message the stop reports.
    const char* pMessage;
};

void PrintTo(const SRoadFile& file, std::ostream* pOut) { *pOut << file.pName; }

class SampleRoadContentTest : public ::testing::TestWithParam<SRoadFile> {
protected:
    static void SetUpTestSuite() {
        s_pRoadSample = std::make_unique<TestSupport::CTempDir>();
        SampleGame::WriteSample(s_pRoadSample->Path(), SampleGame::SSettings());
    }
    static void TearDownTestSuite() { s_pRoadSample.reset(); }

    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        std::filesystem::copy(s_pRoadSample->Path(), m_dir.Path(), std::filesystem::copy_options::recursive);
    }

    static std::unique_ptr<TestSupport::CTempDir> s_pRoadSample;
    TestSupport::CTempDir m_dir;
};

std::unique_ptr<TestSupport::CTempDir> SampleRoadContentTest::s_pRoadSample;

// The settings of a start of the road on the loose data, without sound.
SampleGame::SSettings RoadStartSettings(ERoadStart eStart)
{
    SampleGame::SSettings settings;
    settings.looseData = true;
    settings.sound = false;
    settings.menu = eStart == ERoadStart::Menu;
    settings.chapter = eStart == ERoadStart::FirstChapter || eStart == ERoadStart::SecondChapter;
    settings.chapterSlot = eStart == ERoadStart::SecondChapter ? 2 : 1;
    return settings;
}

TEST_P(SampleRoadContentTest, AMissingFileStopsTheGameWithTheMessageNamingIt) {
    const SRoadFile& road = GetParam();
    ASSERT_TRUE(std::filesystem::remove(m_dir.File(std::string("data/") + road.pFile))) << road.pFile;
    std::filesystem::remove(m_dir.File("GloamTides.pak"));
    Content::WriteContentFile(m_dir.Path(), "Settings.xml", SampleGame::SettingsXml(RoadStartSettings(road.eStart)));

    TestSupport::CGameProcess game(QV_GAME_PROGRAM, m_dir.Path(), {"SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForEnd(90.0)) << game.Log();
    const std::string message = road.pMessage;
    EXPECT_NE(game.Log().find("EXCEPTION FOUND: " + message), std::string::npos) << game.Log();
    EXPECT_NE(game.Errors().find("Application Error: " + message), std::string::npos) << game.Errors();
    ASSERT_TRUE(game.Exited());
    EXPECT_NE(game.ExitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    RoadFiles, SampleRoadContentTest,
    ::testing::Values(
        SRoadFile{"StartupSettings", ERoadStart::Splash, "xml/game.xml",
                  "CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/game.xml'"},
        SRoadFile{"SplashPictures", ERoadStart::Splash, "spr/splash.spr", "Unable to open .spr file 'spr/splash.spr'"},
        SRoadFile{"IntroVideo", ERoadStart::Splash, "video/intro.ivf",
                  "CFileManager::CFile::Open(...) : FAILED : Can't open file 'video/intro.ivf'"},
        SRoadFile{"MenuScene", ERoadStart::Menu, "place/selector.place",
                  "Unable to open .place file 'place/selector.place'"},
        SRoadFile{"ChapterLogic", ERoadStart::FirstChapter, "logic/chapter1.logic",
                  "CFileManager::CFile::Open(...) : FAILED : Can't open file 'logic/chapter1.logic'"},
        SRoadFile{"FirstLocation", ERoadStart::FirstChapter, "place/chapter1/location1.place",
                  "Unable to open .place file 'place/chapter1/location1.place'"},
        SRoadFile{"HiddenObjectScene", ERoadStart::FirstChapter, "place/chapter1/ho1.place",
                  "Unable to open .place file 'place/chapter1/ho1.place'"},
        SRoadFile{"NextChapterLogic", ERoadStart::SecondChapter, "logic/chapter4.logic",
                  "CFileManager::CFile::Open(...) : FAILED : Can't open file 'logic/chapter4.logic'"}),
    [](const auto& info) { return std::string(info.param.pName); });

struct SRoadStart {
    const char* pName;
    ERoadStart eStart;
    // What the log shows once the start has come through, in this order.
    const char* pFirst;
    const char* pThen;
};

class SampleRoadStartTest : public SampleRoadContentTest {};

TEST_F(SampleRoadStartTest, TheMenuAndTheSecondChapterStartWithoutAnException) {
    const SRoadStart starts[] = {
        {"Menu", ERoadStart::Menu, "File : spr/extras_common.spr", "[CSprFile::CreateTextures(...) end]"},
        {"SecondChapter", ERoadStart::SecondChapter, "'place/chapter4/location1.place'",
         "[CApplication::ReportResources() end]"}};
    for (const SRoadStart& start : starts) {
        SCOPED_TRACE(start.pName);
        std::filesystem::remove_all(m_dir.File("share"));
        Content::WriteContentFile(m_dir.Path(), "Settings.xml", SampleGame::SettingsXml(RoadStartSettings(start.eStart)));
        TestSupport::CGameProcess game(QV_GAME_PROGRAM, m_dir.Path(), {"SDL_AUDIODRIVER=dummy"});
        ASSERT_TRUE(game.Start());
        const bool bShown = game.WaitForLog(
            [&](const std::string& log) {
                const size_t first = log.find(start.pFirst);
                return first != std::string::npos && log.find(start.pThen, first) != std::string::npos;
            },
            90.0);
        game.Close(60.0);
        EXPECT_TRUE(bShown) << game.Log();
        EXPECT_EQ(game.Log().find("EXCEPTION"), std::string::npos) << game.Log();
        ASSERT_TRUE(game.Exited());
        EXPECT_EQ(game.ExitStatus(), 0);
    }
}

}  // namespace
