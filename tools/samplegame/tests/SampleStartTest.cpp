#include "tests/support/GameProcess.h"
#include "tests/support/TempDir.h"
#include "tools/content/StartupContent.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleContentCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

// The sample is written once per test program, from source, and copied into a fresh folder for each start.
class SampleStartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pSample = std::make_unique<TestSupport::CTempDir>();
        SampleTests::WriteWholeSample(s_pSample->Path());
    }
    static void TearDownTestSuite() { s_pSample.reset(); }

    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        std::filesystem::copy(s_pSample->Path(), m_dir.Path(), std::filesystem::copy_options::recursive);
    }

    // The game on the copy with these settings (none: no settings file), on SDL's audio driver that plays into
    // nothing.
    std::unique_ptr<TestSupport::CGameProcess> Start(const SampleGame::SSettings* pSettings) {
        std::filesystem::remove(m_dir.File("Settings.xml"));
        if (pSettings != nullptr)
            Content::WriteContentFile(m_dir.Path(), "Settings.xml", SampleGame::SettingsXml(*pSettings));
        auto pGame =
            std::make_unique<TestSupport::CGameProcess>(QV_GAME_PROGRAM, m_dir.Path(),
                                                        std::vector<std::string>{"SDL_AUDIODRIVER=dummy"});
        EXPECT_TRUE(pGame->Start());
        return pGame;
    }

    // Waits until the log shows `pFirst` and after it `pThen`, lets the main loop draw a second longer and closes the
    // game; true when the log showed both in time.
    static bool WaitForLogThenClose(TestSupport::CGameProcess& game, const char* pFirst, const char* pThen) {
        const bool bShown = game.WaitForLog(
            [&](const std::string& log) {
                const size_t first = log.find(pFirst);
                return first != std::string::npos && log.find(pThen, first) != std::string::npos;
            },
            60.0);
        if (!game.HasEnded())
            std::this_thread::sleep_for(std::chrono::seconds(1));
        game.Close(30.0);
        return bShown;
    }

    static std::unique_ptr<TestSupport::CTempDir> s_pSample;
    TestSupport::CTempDir m_dir;
};

std::unique_ptr<TestSupport::CTempDir> SampleStartTest::s_pSample;

struct SStart {
    const char* pName;
    const char* pDriver;
    bool bLooseData;
};

// CTest lists a case by its name, not by the bytes of its parameter.
void PrintTo(const SStart& start, std::ostream* pOut) { *pOut << start.pName; }

class SampleStartsTest : public SampleStartTest, public ::testing::WithParamInterface<SStart> {};

// The start-up steps in the order the log shows them: the locale list read from "xml/Locale.xml", the sound driver
// the banks play through, the memory mode, and the textures of the common and the fonts sprite files; then the stop.
const char* const kStartupSteps[] = {
    "[Available locales begin]",
    "[Initializing Sound begin]",
    "[Initializing 'DirectSound'... begin]",
    "LOW_MEM=",
    "File : spr/common.spr",
    "File : spr/fonts.spr",
    "[CApplication::ReportResources() begin]",
    "[Destroying Standard Application end]",
};

TEST_P(SampleStartsTest, ReadsEveryStartupFileShowsTheFirstScreenAndStopsInOrderOnAQuit) {
    SampleGame::SSettings settings;
    settings.driver = GetParam().pDriver;
    settings.looseData = GetParam().bLooseData;
    if (!settings.looseData)
        std::filesystem::remove_all(m_dir.File("data"));
    const auto pGame = Start(&settings);
    // The cursors and the first screen follow the loading run at once; a quit from then on reaches the main loop,
    // which draws the first screen's frames until it comes.
    const bool bLoaded = WaitForLogThenClose(*pGame, "File : spr/fonts.spr", "[CSprFile::CreateTextures(...) end]");
    const std::string log = pGame->Log();
    EXPECT_TRUE(bLoaded) << log << pGame->Errors();
    if (!GetParam().bLooseData) {
        EXPECT_NE(log.find("[Adding PAK File 'GloamTides.pak' begin]"), std::string::npos);
    }
    size_t at = 0;
    for (const char* pStep : kStartupSteps) {
        const size_t found = log.find(pStep, at);
        EXPECT_NE(found, std::string::npos) << "no '" << pStep << "' after the steps before it";
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_EQ(log.find("EXCEPTION"), std::string::npos) << log;
    EXPECT_EQ(pGame->Errors().find("Application Error"), std::string::npos) << pGame->Errors();
    ASSERT_TRUE(pGame->Exited());
    EXPECT_EQ(pGame->ExitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SampleStartsTest,
                         ::testing::Values(SStart{"OpenGLLooseData", "OpenGL", true},
                                           SStart{"D3D9LooseData", "D3D9", true},
                                           SStart{"OpenGLArchive", "OpenGL", false},
                                           SStart{"D3D9Archive", "D3D9", false}),
                         [](const auto& info) { return std::string(info.param.pName); });

TEST_F(SampleStartTest, LoadsTheFirstChapterWhenAskedToStartThereAndStopsInOrder)
{
    SampleGame::SSettings settings;
    settings.looseData = true;
    settings.chapter = true;
    const auto pGame = Start(&settings);
    // The report after the chapter's load lists its places.
    const bool bLoaded =
        WaitForLogThenClose(*pGame, "'place/chapter1/location1.place'", "[CApplication::ReportResources() end]");
    const std::string log = pGame->Log();
    EXPECT_TRUE(bLoaded) << log << pGame->Errors();
    for (const char* pFile : {"place/chapter1/ho1.place", "spr/chapter1/items.spr",
                              "glim/in-game-created-abs.glim", "place/strategy_guide.place"})
        EXPECT_NE(log.find(pFile), std::string::npos) << pFile;
    EXPECT_EQ(log.find("EXCEPTION"), std::string::npos) << log;
    ASSERT_TRUE(pGame->Exited());
    EXPECT_EQ(pGame->ExitStatus(), 0);
}

struct SMissing {
    const char* pName;
    // The file taken away, under the working folder.
    const char* pFile;
    // The message the stop reports.
    const char* pMessage;
};

void PrintTo(const SMissing& missing, std::ostream* pOut) { *pOut << missing.pName; }

class SampleMissingFileTest : public SampleStartTest, public ::testing::WithParamInterface<SMissing> {};

TEST_P(SampleMissingFileTest, StopsWithTheMessageThatNamesItAndAFailureStatus) {
    std::filesystem::remove(m_dir.File(GetParam().pFile));
    // No archive: the run without settings takes the archive route and must find nothing there either.
    std::filesystem::remove(m_dir.File("GloamTides.pak"));
    SampleGame::SSettings settings;
    settings.looseData = true;
    const bool bSettings = std::string(GetParam().pFile) != "Settings.xml";
    const auto pGame = Start(bSettings ? &settings : nullptr);
    ASSERT_TRUE(pGame->WaitForEnd(60.0)) << pGame->Log();
    const std::string message = GetParam().pMessage;
    EXPECT_NE(pGame->Log().find("EXCEPTION FOUND: " + message), std::string::npos) << pGame->Log();
    EXPECT_NE(pGame->Errors().find("Application Error: " + message), std::string::npos) << pGame->Errors();
    ASSERT_TRUE(pGame->Exited());
    // A failed start is a failure to whoever started the program.
    EXPECT_NE(pGame->ExitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    StartupFiles, SampleMissingFileTest,
    ::testing::Values(
        SMissing{"Settings", "Settings.xml",
                 "Engine::CLocaleManager::LoadLocaleList(...) : FAILED : Can't open 'xml/Locale.xml' for reading"},
        SMissing{"Locale", "data/xml/Locale.xml",
                 "Engine::CLocaleManager::LoadLocaleList(...) : FAILED : Can't open 'xml/Locale.xml' for reading"},
        SMissing{"SoundBanks", "data/xml/sound.xml",
                 "CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/sound.xml'"},
        SMissing{"GameSettings", "data/xml/game.xml",
                 "CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/game.xml'"},
        SMissing{"LoadingPlace", "data/place/global_loading.place",
                 "Unable to open .place file 'place/global_loading.place'"},
        // The loading place is read first and draws from the common sprite file: its sprites are missing there.
        // The sprite file the loading place could not open comes before the sprites it then lacks.
        SMissing{"CommonSprites", "data/spr/common.spr",
                 "Unable to open .spr file 'spr/common.spr'\nChecking references failed for "
                 "'place/global_loading.place' : Can't find sprite named 'loading_backdrop' in 'spr/common.spr'"},
        SMissing{"Fonts", "data/spr/fonts.spr", "Unable to open .spr file 'spr/fonts.spr'"}),
    [](const auto& info) { return std::string(info.param.pName); });

}  // namespace
