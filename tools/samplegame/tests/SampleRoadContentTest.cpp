// The road's files, one from each area (start-up, splash and video, menu, chapter load, the next chapter): the game
// program started on the sample without that file stops with the message that names it and a failure status. With
// every file there, the menu and the chapter the order plays second start without an exception.

#include "tests/support/GameProcess.h"
#include "tests/support/TempDir.h"
#include "tools/content/StartupContent.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleContentCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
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
        SampleTests::WriteWholeSample(s_pRoadSample->Path());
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

// The settings of a start of the road on the loose data, without sound unless asked.
SampleGame::SSettings RoadStartSettings(ERoadStart eStart, bool bSound = false)
{
    SampleGame::SSettings settings;
    settings.looseData = true;
    settings.sound = bSound;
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

// What a damaged file must lead to: the stop with the message naming the file and a failure status; or (for what the
// game can do without: a sound, a video's timing) a log line naming it while the game runs on; or, for a file that
// is unusual but sound, its use with no line naming it as failing. A list read only in part, whose missing entries
// other files miss, stops the game naming the list as malformed.
enum class EDamageOutcome { Stops, Logs, Plays };

// The damage done to the file's bytes.
using DamageFn = std::function<void(std::string&)>;

// Keeps the first nBytes; a negative count keeps half.
DamageFn CutTo(int nBytes)
{
    return [nBytes](std::string& bytes) { bytes.resize(nBytes < 0 ? bytes.size() / 2 : static_cast<size_t>(nBytes)); };
}

// Inverts nCount bytes from nOffset; a negative offset counts back from the end.
DamageFn Flip(int nOffset, int nCount)
{
    return [nOffset, nCount](std::string& bytes) {
        const size_t nAt = nOffset < 0 ? bytes.size() - static_cast<size_t>(-nOffset) : static_cast<size_t>(nOffset);
        for (size_t i = nAt; i < nAt + static_cast<size_t>(nCount) && i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(~bytes[i]);
    };
}

// Inverts nCount bytes from nSkip bytes into the first occurrence of the anchor, wherever the writers put it.
DamageFn FlipIn(std::string anchor, size_t nSkip, int nCount)
{
    return [anchor, nSkip, nCount](std::string& bytes) {
        const size_t nAt = bytes.find(anchor);
        if (nAt == std::string::npos)
            throw std::runtime_error("no '" + anchor + "' in the file to damage");
        Flip(static_cast<int>(nAt + nSkip), nCount)(bytes);
    };
}

// Writes a little-endian 32-bit value at the offset.
DamageFn Put32(size_t nOffset, uint32_t nValue)
{
    return [nOffset, nValue](std::string& bytes) {
        for (size_t i = 0; i < 4; ++i)
            bytes[nOffset + i] = static_cast<char>((nValue >> (8 * i)) & 0xFF);
    };
}

// Puts text right after the first occurrence of the anchor.
DamageFn InsertAfter(std::string anchor, std::string text)
{
    return [anchor, text](std::string& bytes) {
        const size_t nAt = bytes.find(anchor);
        if (nAt != std::string::npos)
            bytes.insert(nAt + anchor.size(), text);
    };
}

// Forty entries of two minutes of silence each in the "common" part of the sound banks.
std::string LongSilences()
{
    std::string entries;
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        entries += "<sample id=\"silence" + n + "\" file=\"common/silence" + n + ".wav\" delay=\"60\" post_delay=\"60\"/>";
    }
    return entries;
}

struct SDamagedFile {
    const char* pName;
    ERoadStart eStart;
    bool bSound;
    // The file damaged, under the sample's "data" folder.
    const char* pFile;
    DamageFn damage;
    EDamageOutcome eOutcome;
    // What the message or log line says besides the file's name.
    const char* pText;
    // A log line that must follow while the game runs on (the file's use, for Plays), or null.
    const char* pThen = nullptr;
};

// Puts a chunk of odd size (with its pad byte) before the "data" chunk of a WAV file, as editors write their notes.
void AddOddWavChunk(std::string& bytes)
{
    const size_t nAt = bytes.find("data");
    if (nAt == std::string::npos)
        throw std::runtime_error("no data chunk in the file to change");
    bytes.insert(nAt, std::string("LIST\x05\0\0\0INFO!\0", 14));
    Put32(4, static_cast<uint32_t>(bytes.size() - 8))(bytes);
}

void PrintTo(const SDamagedFile& file, std::ostream* pOut) { *pOut << file.pName; }

class SampleRoadDamageTest : public ::testing::TestWithParam<SDamagedFile> {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        std::filesystem::copy(Sample().Path(), m_dir.Path(), std::filesystem::copy_options::recursive);
    }
    static const TestSupport::CTempDir& Sample() {
        static const TestSupport::CTempDir* pSample = [] {
            auto* p = new TestSupport::CTempDir;
            SampleTests::WriteWholeSample(p->Path());
            std::filesystem::remove(p->File("GloamTides.pak"));
            return p;
        }();
        return *pSample;
    }

    TestSupport::CTempDir m_dir;
};

// Each kind of the sample's files damaged in turn as a player's damaged install would have it (cut short, bytes
// inverted, a header field made up) and the game program started on the sample with that one file damaged: never a
// crash, a hang or a silent success.
TEST_P(SampleRoadDamageTest, ADamagedFileStopsTheGameNamingItOrIsLoggedWithItsName) {
    const SDamagedFile& damaged = GetParam();
    const std::string path = m_dir.File(std::string("data/") + damaged.pFile);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << damaged.pFile;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    damaged.damage(bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    Content::WriteContentFile(m_dir.Path(), "Settings.xml",
                              SampleGame::SettingsXml(RoadStartSettings(damaged.eStart, damaged.bSound)));

    TestSupport::CGameProcess game(QV_GAME_PROGRAM, m_dir.Path(), {"SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(game.Start());
    const std::string file = std::string("'") + damaged.pFile + "'";
    const auto named = [&](const std::string& text, const char* pPrefix) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.find(pPrefix) != std::string::npos && line.find(file) != std::string::npos &&
                line.find(damaged.pText) != std::string::npos)
                return true;
        return false;
    };
    if (damaged.eOutcome == EDamageOutcome::Stops) {
        ASSERT_TRUE(game.WaitForEnd(60.0)) << game.Log();
        EXPECT_TRUE(named(game.Log(), "EXCEPTION FOUND: ")) << game.Log();
        EXPECT_TRUE(named(game.Errors(), "Application Error: ")) << game.Errors();
        ASSERT_TRUE(game.Exited()) << "ended by a signal";
        EXPECT_EQ(game.ExitStatus(), 1);
        return;
    }
    if (damaged.eOutcome == EDamageOutcome::Plays) {
        const bool bUsed = game.WaitForLog(
            [&](const std::string& log) { return log.find(damaged.pThen) != std::string::npos; }, 60.0);
        game.Close(60.0);
        EXPECT_TRUE(bUsed) << game.Log();
        EXPECT_FALSE(named(game.Log(), "")) << game.Log();
        ASSERT_TRUE(game.Exited()) << "ended by a signal";
        EXPECT_EQ(game.ExitStatus(), 0);
        return;
    }
    const bool bLogged = game.WaitForLog([&](const std::string& log) { return named(log, ""); }, 60.0);
    // The line that shows the game going on after it (the next track of a playlist, say).
    const bool bThen = damaged.pThen == nullptr || game.WaitForLog([&](const std::string& log) {
        const size_t nNamed = log.find(damaged.pText);
        return nNamed != std::string::npos && log.find(damaged.pThen, nNamed) != std::string::npos;
    }, 60.0);
    game.Close(60.0);
    EXPECT_TRUE(bLogged) << game.Log();
    EXPECT_TRUE(bThen) << game.Log();
    EXPECT_EQ(game.Log().find("EXCEPTION"), std::string::npos) << game.Log();
    ASSERT_TRUE(game.Exited()) << "ended by a signal";
    EXPECT_EQ(game.ExitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    DamagedFiles, SampleRoadDamageTest,
    ::testing::Values(
        SDamagedFile{"PlaceCut", ERoadStart::FirstChapter, false, "place/chapter1/location1.place", CutTo(-1),
                     EDamageOutcome::Stops, "Archive serialization error"},
        SDamagedFile{"PlaceFlipped", ERoadStart::FirstChapter, false, "place/chapter1/location1.place",
                     Flip(64, 12), EDamageOutcome::Stops, "Invalid or corrupted file"},
        SDamagedFile{"LogicCut", ERoadStart::FirstChapter, false, "logic/chapter1.logic", CutTo(-1),
                     EDamageOutcome::Stops, "Archive serialization error"},
        SDamagedFile{"LogicFlipped", ERoadStart::FirstChapter, false, "logic/chapter1.logic", Flip(40, 12),
                     EDamageOutcome::Stops, "Invalid or corrupted file"},
        // The bytes of the controller's class name: shown escaped, not raw.
        SDamagedFile{"LogicClassName", ERoadStart::FirstChapter, false, "logic/chapter1.logic",
                     FlipIn("LogicSDK::CLogicHO", 12, 4),
                     EDamageOutcome::Stops, "Invalid logic controller class 'LogicSDK::CL\\x90\\x98\\x96\\x9CHO"},
        // The list read up to the cut lacks the later locations, whose places the logic names: the stop says
        // why, naming the list as cut, not only the place file that then was missing.
        SDamagedFile{"ChapterListCut", ERoadStart::FirstChapter, false, "xml/chapter1.xml", CutTo(-1),
                     EDamageOutcome::Stops, "CXMLFile::Parse(...) : malformed xml file"},
        // An object's name in a block, shown escaped and blamed on the logic file, not on the intact place.
        SDamagedFile{"LogicObjectName", ERoadStart::FirstChapter, false, "logic/chapter1.logic",
                     FlipIn("stand_books\xFF", 8, 1), EDamageOutcome::Stops, "Can't find object 'stand_bo\\x90ks'"},
        // The list read up to the damage holds no location: the first location block's place, which the content
        // holds, is missing from it, and the stop says why.
        SDamagedFile{"ChapterListFlipped", ERoadStart::FirstChapter, false, "xml/chapter1.xml",
                     FlipIn("<location ", 3, 1), EDamageOutcome::Stops, "malformed xml file"},
        SDamagedFile{"LocaleFlipped", ERoadStart::Splash, false, "xml/Locale.xml", Flip(40, 4), EDamageOutcome::Stops,
                     "Unable to parse locale file"},
        SDamagedFile{"SettingsCut", ERoadStart::FirstChapter, false, "xml/game.xml", CutTo(-1),
                     EDamageOutcome::Stops, "Can't find setting named"},
        SDamagedFile{"SoundBankCut", ERoadStart::FirstChapter, true, "xml/sound.xml", CutTo(-1),
                     EDamageOutcome::Stops, "Can't find sound part"},
        // Cut inside its table of contents, before the chapters' element begins.
        SDamagedFile{"GuideCut", ERoadStart::FirstChapter, false, "xml/guide.xml", CutTo(100), EDamageOutcome::Stops,
                     "Can't find child"},
        SDamagedFile{"ParticlePictureFlipped", ERoadStart::FirstChapter, false, "glim/objects.glim",
                     FlipIn("\x89PNG", 60, 8), EDamageOutcome::Stops, "Can't create shape texture"},
        SDamagedFile{"SettingsFlipped", ERoadStart::Splash, false, "xml/game.xml", Flip(0, 12),
                     EDamageOutcome::Stops, "Can't parse xml file"},
        SDamagedFile{"SpritesCut", ERoadStart::FirstChapter, false, "spr/chapter1/scenes.spr", CutTo(-1),
                     EDamageOutcome::Stops, "Archive serialization error"},
        SDamagedFile{"SpritesFlipped", ERoadStart::FirstChapter, false, "spr/chapter1/scenes.spr", Flip(24, 32),
                     EDamageOutcome::Stops, "SPR File ID is wrong"},
        SDamagedFile{"SpritesFlippedImage", ERoadStart::FirstChapter, false, "spr/chapter1/scenes.spr",
                     Flip(-2000, 32), EDamageOutcome::Stops, "LoadImageFromSprFile"},
        SDamagedFile{"VideoCut", ERoadStart::Splash, false, "video/intro.ivf", CutTo(-1), EDamageOutcome::Stops,
                     "Archive serialization error"},
        SDamagedFile{"VideoWithoutFrameRate", ERoadStart::Splash, false, "video/intro.ivf",
                     [](std::string& bytes) { Put32(16, 0)(bytes); Put32(20, 0)(bytes); }, EDamageOutcome::Logs,
                     "No frame rate"},
        SDamagedFile{"VideoFrameCount", ERoadStart::Splash, false, "video/intro.ivf", Put32(24, 0xFFFFFFFFu),
                     EDamageOutcome::Logs, "The header states 4294967295 frames"},
        SDamagedFile{"SoundRate", ERoadStart::Menu, true, "ogg/common/button1.wav", Put32(24, 0x7FFFFFFFu),
                     EDamageOutcome::Logs, "Sample rate 2147483647 is outside"},
        SDamagedFile{"SoundCut", ERoadStart::FirstChapter, true, "ogg/chapter1/coin_put.wav", CutTo(22),
                     EDamageOutcome::Logs, "Can't decode sound file"},
        SDamagedFile{"SoundFlipped", ERoadStart::FirstChapter, true, "ogg/chapter1/coin_put.wav", Flip(8, 12),
                     EDamageOutcome::Logs, "Can't decode sound file"},
        SDamagedFile{"MusicCut", ERoadStart::FirstChapter, true, "ogg/game/chapter_theme_1.wav", CutTo(26),
                     EDamageOutcome::Logs, "Can't decode sound file"},
        // A sound of no known format (an empty file too) stopped the game with the reader's message, naming nothing.
        SDamagedFile{"SoundEmpty", ERoadStart::Menu, true, "ogg/common/button1.wav", CutTo(0), EDamageOutcome::Logs,
                     "Can't detect sample format"},
        SDamagedFile{"SoundOfNoKnownFormat", ERoadStart::FirstChapter, true, "ogg/chapter1/coin_put.wav",
                     Flip(0, 4), EDamageOutcome::Logs, "Can't delete sample format"},
        // A track that cannot be played (no known format, no frames) was the playlist's last: one "Play music" line,
        // then silence for the rest of the chapter. The next track plays.
        SDamagedFile{"MusicOfNoKnownFormat", ERoadStart::FirstChapter, true, "ogg/game/chapter_theme_1.wav",
                     Flip(0, 4), EDamageOutcome::Logs, "Can't play music : chapter_theme_1",
                     "Play music : chapter_theme_2"},
        SDamagedFile{"MusicWithoutFrames", ERoadStart::FirstChapter, true, "ogg/game/chapter_theme_1.wav", CutTo(44),
                     EDamageOutcome::Logs, "Can't play music : chapter_theme_1", "Play music : chapter_theme_2"},
        // A chunk of odd size before the data was read without its pad byte and refused the whole sound.
        SDamagedFile{"MusicWithAnOddChunk", ERoadStart::FirstChapter, true, "ogg/game/chapter_theme_1.wav",
                     AddOddWavChunk, EDamageOutcome::Plays, "Can't", "Play music : chapter_theme_1"},
        SDamagedFile{"SoundBankSilences", ERoadStart::Menu, true, "xml/sound.xml",
                     InsertAfter("<part name=\"common\">", LongSilences()), EDamageOutcome::Stops,
                     "Delays of sound part 'common' add up to"}),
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
