// The sample's whole story as a demo, end to end: the road demo tool records once, from a new profile, every chapter
// of the chapter order played by clicks (the first two through their key, door, safe, scene and piano, the story
// rooms through their one thing each), the credits after the fifth and the menu they lead back to, and the bonus
// chapter the menu then opens, back into the menu. The recording replays twice on OpenGL with the same frames.
//
// The finished chapters are kept on disk as soon as each ends: the recording replayed without a later chapter's logic
// stops after the chapter before it with the message naming the file, and the game program killed right after a
// chapter's end leaves a configuration file whose profile the next start's Play continues after that chapter.

#include "engine/app/QuestProfile.h"
#include "engine/core/FileManager.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/mainmenu/MainMenuState.h"
#include "game/mainmenu/MenuDialogHost.h"
#include "game/part/PartGame.h"
#include "tests/support/GameProcess.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/TempDir.h"
#include "tools/content/StartupContent.h"
#include "tools/roaddemo/RoadDemo.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleRoadDemoRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using SampleTests::RoadDemoCheckpoints;
using SampleTests::RoadDemoText;
using SampleTests::TimedRoadDemoTool;

// The third road recorded once for this build, on the sample's loose "data" folder (so that a replay can be made
// with one of its files taken away): the game's clock eight times as fast, the frames capped at 20 a second.
constexpr const char* kStoryRoadRecording = "record --road 3 --loose --speed 8 --fps 20";

// What the profile stored in a folder's configuration file holds, read by a new application as the game's start
// reads it, and the chapter (by its number in file names) that the menu's Play of that start plays.
struct SNextStart {
    std::vector<int32_t> chapters;
    int32_t nStorySlot = -1;
    int32_t nPlayedChapter = 0;
};

// The next start on the folder's sample and configuration: the menu, its Play clicked through the window, frames
// until the chapter's game part runs.
SNextStart StartAgainAndPlay(const std::string& folder)
{
    SNextStart next;
    TestSupport::CGameTestApp app;
    app.OpenContent(folder + "/data");
    app.LoadConfigFrom(RoadDemo::AppDataFolder(folder));
    const CQuestProfile* pProfile = app.GetProfileObject();
    if (pProfile == nullptr) {
        ADD_FAILURE() << "the configuration file holds no active profile";
        return next;
    }
    next.chapters = pProfile->m_chapters;
    next.nStorySlot = pProfile->m_nStoryChapterSlot;

    app.UseMainLoopFrames();
    app.ShowMainMenu(false);
    const auto mainDialog = [&]() -> CMenuDialog* {
        CMainMenuState* pMenu = app.Current<CMainMenuState>();
        return pMenu != nullptr ? pMenu->GetDialog(CMainMenuState::DLG_MAIN) : nullptr;
    };
    // Play is clicked once it takes clicks (the menu's fade from black and its graves' opening block it), and again
    // while no chapter starts.
    const auto started = [&] { return app.Current<CPartGame>() != nullptr; };
    for (int nAttempt = 0; nAttempt < 30 && !started(); ++nAttempt) {
        CMenuDialog* pMain = mainDialog();
        Engine::Controls::CBaseControl* pPlay = pMain != nullptr ? pMain->GetChildByID(1001).Get() : nullptr;
        if (pPlay != nullptr && pPlay->IsShownInChain(false) && !pPlay->IsBlockedInChain() &&
            !pPlay->IsDisabledInChain())
            app.Click(TestSupport::CentreOf(*pPlay));
        for (int i = 0; i < 100 && !started(); ++i)
            app.RunFrame(20);
    }
    if (!started()) {
        ADD_FAILURE() << "the menu's Play started no chapter";
        return next;
    }
    next.nPlayedChapter = app.Current<CPartGame>()->GetChapterId() + 1;
    app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>());
    CFileManager::GetInstance().Reset();
    return next;
}

// The recorded folder copied for a run of its own, with the application data of a fresh start but the recorded
// demo.
void CopyForReplay(const std::string& from, const std::string& to)
{
    SampleTests::CopyRecording(from, to);
    const fs::path appData = RoadDemo::AppDataFolder(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(appData))
        if (entry.path().filename() != "Application.demo")
            fs::remove_all(entry.path());
}

class SampleRoadDemo3 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (std::getenv("DISPLAY") == nullptr)
            return;
        s_pRecorded = std::make_unique<TestSupport::CTempDir>();
        // Each test runs in a process of its own: the road is recorded by the first and copied by the others.
        s_nRecordStatus =
            SampleTests::CachedRoadRecording("road3", s_pRecorded->Path(), kStoryRoadRecording, s_recordOutput);
    }
    static void TearDownTestSuite() { s_pRecorded.reset(); }

    // A failed test leaves its replays' pictures, lists and logs in QV_ROADDEMO_KEEP when that is set.
    void TearDown() override
    {
        if (HasFailure() && s_pRecorded)
            SampleTests::KeepReplays(s_pRecorded->Path(), m_dir.Path());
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
    // A run's own copy of the recording.
    TestSupport::CTempDir m_dir;
};

std::unique_ptr<TestSupport::CTempDir> SampleRoadDemo3::s_pRecorded;
int SampleRoadDemo3::s_nRecordStatus = -1;
std::string SampleRoadDemo3::s_recordOutput;

TEST_F(SampleRoadDemo3, TheWholeStoryReplaysAlikeFromANewProfileThroughTheCreditsAndTheBonusChapter)
{
    const std::string folder = s_pRecorded->Path();
    const std::string recordLog = RoadDemoText(folder + "/roaddemo-record.log");
    const std::string at = "\"" + folder + "/";
    std::vector<std::string> outputs;
    const std::vector<int> statuses = SampleTests::RunReplaysTogether(
        folder,
        {{"OpenGL replay 1", "play --loose --out " + at + "gl1.txt\" --frames " + at + "gl\""},
         {"OpenGL replay 2", "play --loose --out " + at + "gl2.txt\""}},
        outputs);
    for (size_t i = 0; i < statuses.size(); ++i)
        ASSERT_EQ(statuses[i], 0) << outputs[i];
    const std::string playLog = RoadDemoText(folder + "/gl1.txt.log");

    // The recording and both replays: the same checkpoints, frames and places; the replays' frames alike.
    const std::vector<RoadDemo::SCheckpoint> recorded = RoadDemoCheckpoints(RoadDemo::RecordedCheckpointsPath(folder));
    const std::vector<RoadDemo::SCheckpoint> first = RoadDemoCheckpoints(folder + "/gl1.txt");
    const std::vector<RoadDemo::SCheckpoint> second = RoadDemoCheckpoints(folder + "/gl2.txt");
    ASSERT_EQ(first.size(), recorded.size());
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, second[i].name);
        EXPECT_EQ(first[i].frame, second[i].frame) << first[i].name;
        EXPECT_EQ(first[i].checksum, second[i].checksum) << first[i].name;
        EXPECT_EQ(first[i].where, second[i].where) << first[i].name;
        EXPECT_EQ(first[i].where, recorded[i].where) << first[i].name;
    }

    // Every chapter of the order in its turn, each in its own room; the credits after the fifth, then the menu; the
    // bonus chapter (the order's last slot) from the menu, the menu again, and its chapter view, which looks otherwise.
    const std::vector<std::pair<std::string, std::string>> road = {
        {"chapter1", "chapter1:location1"}, {"chapter4", "chapter4:location1"}, {"chapter3", "chapter3:location1"},
        {"chapter2", "chapter2:location1"}, {"chapter5", "chapter5:location1"}, {"credits", "credits"},
        {"menu_after_credits", "menu"},     {"chapter6", "chapter6:location1"}, {"menu_after_bonus", "menu"},
        {"chapter_view", "menu"}};
    ASSERT_EQ(first.size(), road.size());
    std::set<uint64_t> screens;
    for (size_t i = 0; i < road.size(); ++i) {
        EXPECT_EQ(first[i].name, road[i].first);
        EXPECT_EQ(first[i].where, road[i].second) << first[i].name;
        if (first[i].where != "menu")
            screens.insert(first[i].checksum);
    }
    EXPECT_EQ(screens.size(), 7u) << "every chapter's room and the credits look otherwise";
    EXPECT_NE(first[road.size() - 1].checksum, first[road.size() - 2].checksum) << "the chapter view is the menu's own";
    // Each chapter's files were read: its logic, and its loading screen's picture.
    for (const char* pChapter : {"chapter1", "chapter4", "chapter3", "chapter2", "chapter5", "chapter6"})
        EXPECT_NE(playLog.find(std::string("spr/") + pChapter + "/loading.spr"), std::string::npos) << pChapter;

    // Neither run's log reports a failure.
    for (const std::string* pLog : {&recordLog, &playLog}) {
        EXPECT_FALSE(pLog->empty());
        for (const char* pFailure : {"Exception", "EXCEPTION", "Application Error", "Random syncronization lost"})
            EXPECT_EQ(pLog->find(pFailure), std::string::npos) << pFailure;
    }
}

// The third chapter of the order ("chapter3") without its logic: the replay plays the first two chapters and stops
// where the third loads, with the message naming the file and a failure status. The two finished chapters are in
// the configuration file, and the next start's Play (the file back in place) plays the third.
TEST_F(SampleRoadDemo3, AMissingLaterChapterStopsTheGameAfterTheChapterBeforeItWhichTheNextStartKeeps)
{
    const std::string folder = m_dir.Path();
    SampleTests::CopyRecording(s_pRecorded->Path(), folder);
    const std::string logic = folder + "/data/logic/chapter3.logic";
    const std::string kept = folder + "/chapter3.logic";
    fs::rename(logic, kept);

    const SampleTests::CPrivateDisplay display;
    EXPECT_NE(TimedRoadDemoTool("play without chapter3.logic", folder, "play --loose --out \"" + folder + "/play.txt\"",
                                display.Name()),
              0);
    const std::string message = "CFileManager::CFile::Open(...) : FAILED : Can't open file 'logic/chapter3.logic'";
    const std::string log = RoadDemoText(folder + "/roaddemo-play.log");
    EXPECT_NE(log.find("EXCEPTION FOUND: " + message), std::string::npos) << log;
    const std::string output = RoadDemoText(folder + "/tool-output.txt");
    EXPECT_NE(output.find("Application Error: " + message), std::string::npos) << output;
    EXPECT_NE(output.find("the game stopped with status 1 "), std::string::npos) << output;

    fs::rename(kept, logic);
    const SNextStart next = StartAgainAndPlay(folder);
    EXPECT_EQ(next.chapters, (std::vector<int32_t>{1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(next.nStorySlot, 2);
    EXPECT_EQ(next.nPlayedChapter, 3);
}

// The game program replays the recorded road and is killed (SIGKILL) as soon as its log shows the second chapter's
// loading: the first chapter, ended moments before, is in the configuration file, and the next start's Play plays
// the second.
TEST_F(SampleRoadDemo3, AGameKilledRightAfterAChaptersEndKeepsTheChapterForTheNextStart)
{
    const std::string folder = m_dir.Path();
    CopyForReplay(s_pRecorded->Path(), folder);
    SampleGame::SSettings settings;
    settings.looseData = true;
    std::string xml = SampleGame::SettingsXml(settings);
    xml.insert(xml.find("<settings") + 9, " play_demo=\"1\"");
    Content::WriteContentFile(folder, "Settings.xml", xml);

    // The game keeps its log and its configuration file where the road demo keeps them.
    TestSupport::CGameProcess game(QV_GAME_PROGRAM, folder, {"SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(game.Start());
    const bool bNextChapter = game.WaitForLog(
        [](const std::string& text) { return text.find("spr/chapter4/loading.spr") != std::string::npos; }, 600.0);
    game.Kill();
    ASSERT_TRUE(bNextChapter) << game.Log();
    EXPECT_FALSE(game.Exited());
    EXPECT_EQ(game.Log().find("EXCEPTION"), std::string::npos) << game.Log();

    const SNextStart next = StartAgainAndPlay(folder);
    EXPECT_EQ(next.chapters, (std::vector<int32_t>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(next.nStorySlot, 1);
    EXPECT_EQ(next.nPlayedChapter, 4);
}

}  // namespace
