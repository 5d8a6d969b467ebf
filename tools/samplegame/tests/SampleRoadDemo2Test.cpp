// The sample's second road as a demo, end to end: the road demo tool records once, from the main menu, the options,
// the extras with a music track, the first chapter's quest objects, its combined and composite items, every game of
// its hall (won by the solvers' clicks, one skipped through its question), its quest rooms, the workshop's cabinet
// window and its lift's cutscene, the chapter's end and the trophy room; the recording replays twice on OpenGL with
// the same frames, and once on Direct3D 9 within a small tolerance of them (the software device writes only the
// checkpoints' pixels; the game draws every frame). The logs hold no failure, and every game class the registry
// names is met alive on this road or the first one, but for those the list below excuses with the reason.

#include "engine/reflection/Type.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/controls/BaseControl.h"
#include "game/minigames/MiniGame.h"
#include "game/quest/QuestLogicObject.h"
#include "game/quest/QuestObject.h"
#include "tests/support/TempDir.h"
#include "tools/roaddemo/RoadDemo.h"
#include "tools/samplegame/MiniGamesHall.h"
#include "tools/samplegame/tests/SampleRoadDemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using SampleTests::RoadDemoCheckpoints;
using SampleTests::RoadDemoText;
using SampleTests::TimedRoadDemoTool;

// The second road recorded once for the program.
class SampleRoadDemo2 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (std::getenv("DISPLAY") == nullptr)
            return;
        s_pRecorded = std::make_unique<TestSupport::CTempDir>();
        // The game's clock runs four times as fast and the frames are capped at 20 a second, so that the replays
        // have few frames to draw.
        const SampleTests::CPrivateDisplay display;
        s_nRecordStatus = TimedRoadDemoTool("record road 2", s_pRecorded->Path(), "record --road 2 --speed 4 --fps 20",
                                            display.Name());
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
        ASSERT_EQ(s_nRecordStatus, 0) << RoadDemoText(s_pRecorded->Path() + "/tool-output.txt");
    }

    static std::unique_ptr<TestSupport::CTempDir> s_pRecorded;
    static int s_nRecordStatus;
};

std::unique_ptr<TestSupport::CTempDir> SampleRoadDemo2::s_pRecorded;
int SampleRoadDemo2::s_nRecordStatus = -1;

TEST_F(SampleRoadDemo2, TheSecondRoadReplaysAlikeTwiceToItsEnd)
{
    const std::string folder = s_pRecorded->Path();
    const std::string recordLog = RoadDemoText(folder + "/roaddemo-record.log");
    // The three replays side by side, each in its own copy of the recording; lists, pictures and logs come back
    // beside the recording.
    std::vector<std::string> outputs;
    const std::vector<int> statuses = SampleTests::RunOpenGlAndSparseReplays(folder, outputs);
    for (size_t i = 0; i < statuses.size(); ++i)
        ASSERT_EQ(statuses[i], 0) << outputs[i];
    const std::string playLog = RoadDemoText(folder + "/gl1.txt.log");
    const std::string d3d9Log = RoadDemoText(folder + "/d3d9.txt.log");
    // The recording and both OpenGL replays: the same checkpoints, frames and places; the replays' frames alike.
    const std::vector<RoadDemo::SCheckpoint> first = RoadDemoCheckpoints(folder + "/gl1.txt");
    std::map<std::string, RoadDemo::SCheckpoint> byName = SampleTests::ExpectOpenGlReplaysAlike(folder, first);
    ASSERT_FALSE(byName.empty());

    // Where the replay stood: the menu's dialogs, the chapter's items, every game of the hall and the next
    // chapter.
    for (const char* pMenu : {"menu", "options", "options_changed", "options_reopened", "extras", "music_track",
                              "trophy_room", "road_end"})
        EXPECT_EQ(byName[pMenu].where.rfind("menu", 0), 0u) << pMenu << ": " << byName[pMenu].where;
    EXPECT_NE(byName["options_changed"].checksum, byName["options"].checksum);
    EXPECT_EQ(byName["location1"].where, "chapter1:location1");
    EXPECT_EQ(byName["door"].where, "chapter1:location1/door_open");
    EXPECT_NE(byName["combined"].where.find("grapnel"), std::string::npos) << byName["combined"].where;
    EXPECT_NE(byName["composite"].where.find("map"), std::string::npos) << byName["composite"].where;
    for (const SampleGame::SHallGame& game : SampleGame::HallGames(1)) {
        EXPECT_EQ(byName["game_" + game.name].where, "minigame") << game.name;
        if (game.name == "stones") {
            EXPECT_EQ(byName["skip_asked"].where, "minigame");
            EXPECT_EQ(byName["stones_skipped"].where.rfind("chapter1:location2", 0), 0u);
            continue;
        }
        EXPECT_EQ(byName["won_" + game.name].where, "minigame") << game.name;
        // "Puzzle complete!" shows over the won game.
        EXPECT_NE(byName["won_" + game.name].checksum, byName["game_" + game.name].checksum) << game.name;
    }
    // The open door shows the slider, carried to its answer; the charged skip button goes when clicked.
    EXPECT_EQ(byName["slider"].where, "chapter1:location1/door_open");
    EXPECT_NE(byName["slider"].checksum, byName["door"].checksum);
    EXPECT_EQ(byName["skip_button_used"].where.rfind("chapter1:location1", 0), 0u) << byName["skip_button_used"].where;
    EXPECT_NE(byName["skip_button_used"].checksum, byName["skip_button_charged"].checksum);
    // The crypt's skulls taken from its floor go into the skull lock, which opens once each faces its target.
    EXPECT_EQ(byName["skulls_taken"].where.rfind("chapter1:crypt", 0), 0u) << byName["skulls_taken"].where;
    for (const char* pSkull : {"skull_item_1", "skull_item_2", "skull_item_3"}) {
        EXPECT_NE(byName["skulls_taken"].where.find(pSkull), std::string::npos) << byName["skulls_taken"].where;
        EXPECT_EQ(byName["skull_lock_open"].where.find(pSkull), std::string::npos) << byName["skull_lock_open"].where;
    }
    EXPECT_EQ(byName["skull_lock_open"].where.rfind("chapter1:crypt", 0), 0u) << byName["skull_lock_open"].where;
    EXPECT_NE(byName["skull_lock_open"].checksum, byName["skulls_taken"].checksum);
    // The canvases: the workshop's painting coloured in with the brush from under it, the tower's lens wiped with
    // the soft brush (which the telescope takes) and its rings turned into focus, the study's chalk board wiped with
    // the cloth; each puzzle closes (the road waits for it) and the frame shows it.
    const std::map<std::string, std::pair<std::string, std::string>> canvases = {
        {"painting_done", {"chapter1:workshop", "dial_and_lever"}},
        {"lens_wiped", {"chapter1:tower", "tower"}},
        {"telescope_focused", {"chapter1:tower", "lens_wiped"}},
        {"board_wiped", {"chapter1:study", "study"}},
    };
    for (const auto& [name, before] : canvases) {
        ASSERT_EQ(byName.count(name), 1u) << name;
        EXPECT_EQ(byName[name].where.rfind(before.first, 0), 0u) << name << ": " << byName[name].where;
        EXPECT_NE(byName[name].checksum, byName[before.second].checksum) << name;
    }
    EXPECT_EQ(byName["lens_wiped"].where.find("brush_soft"), std::string::npos) << byName["lens_wiped"].where;
    // The workshop's cabinet opens as a window over it, the crank on its shelf; taken, the crank is the player's and
    // the back button closes the window into the workshop. The crank used on the lift rides its cutscene (the road
    // goes on only once the cutscene's rumble plays) into location1.
    const auto standsAt = [&](const char* pName, const char* pWhere) {
        EXPECT_EQ(byName[pName].where.rfind(pWhere, 0), 0u) << pName << ": " << byName[pName].where;
    };
    const auto holdsCrank = [&](const char* pName) { return byName[pName].where.find("crank") != std::string::npos; };
    standsAt("cabinet_open", "chapter1:cabinet");
    standsAt("cabinet_crank", "chapter1:cabinet");
    standsAt("cabinet_closed", "chapter1:workshop");
    standsAt("lift_cutscene", "chapter1:lift");
    standsAt("lift_arrived", "chapter1:location1");
    EXPECT_FALSE(holdsCrank("cabinet_open"));
    EXPECT_TRUE(holdsCrank("cabinet_crank"));
    EXPECT_TRUE(holdsCrank("cabinet_closed"));
    EXPECT_FALSE(holdsCrank("lift_cutscene")) << "used up on the lift";
    EXPECT_NE(byName["cabinet_crank"].checksum, byName["cabinet_open"].checksum);
    EXPECT_NE(byName["cabinet_closed"].checksum, byName["cabinet_open"].checksum);
    EXPECT_NE(byName["lift_arrived"].checksum, byName["lift_cutscene"].checksum);
    EXPECT_EQ(byName["ho1"].where.rfind("chapter1:ho1", 0), 0u);
    EXPECT_EQ(byName["chapter_end"].where, "chapter4:location1");

    for (const std::string* pLog : {&recordLog, &playLog, &d3d9Log}) {
        EXPECT_FALSE(pLog->empty());
        for (const char* pFailure : {"Exception", "EXCEPTION", "Application Error", "Random syncronization lost"})
            EXPECT_EQ(pLog->find(pFailure), std::string::npos) << pFailure;
    }

    // Direct3D 9 against OpenGL at every checkpoint, with the first road's tolerance: nearly every pixel within 8 of
    // each channel, all but a few when an edge on a pixel centre falls a row or column apart. The full-screen
    // checkpoints (options_kept, options_reopened) are compared like the others: both drivers show the whole screen.
    // "Puzzle complete!" at its largest: its glyphs' edges are drawn a shade apart over more pixels. The painting
    // coloured in: not its canvas, but the inventory's item icons (key, grapnel, map), drawn smaller than their
    // sprites, have thicker strokes on Direct3D 9, and the hint button's glow differs a little (99.935% measured, the
    // largest difference 158; the cause of the icons' difference is not known yet).
    const std::map<std::string, double> looser = {{"won_lamps", 99.8}, {"painting_done", 99.9}};
    SampleTests::ExpectDriversAlike(folder, first, looser);
}

// The game classes of the registry: the registered classes of the game (outside the engine's scopes) that can be
// made. Each is met alive on one of the two roads (a recording lists the registered classes of the controls on the
// desktop, the game part's quest objects and puzzles, and the mini-game), or is excused below with the reason.
TEST_F(SampleRoadDemo2, EveryGameClassOfTheRegistryIsMetOnTheRoads)
{
    const std::map<std::string, std::string> excused = {
        {"CMenuFacebookButton", "no place of the sample names this class"},
        {"CMenuHintReminderDialog", "no place of the sample names this class"},
        {"CMenuImage", "no place of the sample names this class"},
        {"CMenuIntroDialog", "no place of the sample names this class"},
        {"CMenuList", "no place of the sample names this class"},
        {"CMenuPageMarkStatic", "no place of the sample names this class"},
        {"CMenuResizebleButton", "no place of the sample names this class"},
        {"CMenuResizebleButton2", "no place of the sample names this class"},
        {"CMenuStaticCompleteDescText", "no place of the sample names this class"},
        {"CMenuStaticCompleteText", "no place of the sample names this class"},
        {"CMenuStaticResizable", "no place of the sample names this class"},
        {"CMenuStaticWithBulletText", "no place of the sample names this class"},
        {"CMenuStaticWithZoom", "no place of the sample names this class"},
        {"CMenuTextButton", "no place of the sample names this class"},
        {"CPuzzleDlg", "no place of the sample names this class"},
        {"CPuzzleResizableButton", "no place of the sample names this class"},
        {"CPuzzleResizableStatic", "no place of the sample names this class"},
        {"CPuzzleVerticalCompressStatic", "no place of the sample names this class"},
        {"CQuestAchievDlg", "no place of the sample names this class"},
        {"CQuestAchievmentsPostDlg", "no place of the sample names this class"},
        {"CQuestCrystalMenu", "no place of the sample names this class"},
        {"CQuestNothingToDoDlg", "no place of the sample names this class"},
        {"CQuestReviewPostDlg", "no place of the sample names this class"},
        {"CQuestSurveyCompleteDlg", "no place of the sample names this class"},
        {"CIntroMenuDlg",
         "the chapter intro: besides the start switch, play shows only the closing intro, after the start-up video, "
         "for a profile with all six chapter slots done, its bonus flag set and its completion flag clear; the "
         "sample writes two chapters of the order (the second one's end asks for the third)"},
        {"CPuzzleAnimatedButton", "named by the sample, not opened on either road yet"},
        {"CPuzzleBaloonStatic", "named by the sample, not opened on either road yet"},
        {"CPuzzleHOResultStatic",
         "the hidden-object result's static: named by the sample, not opened on either road yet"},
        {"CQuestCombineDlg", "the combine window: both roads combine in the panel"},
        {"CQuestCombineStatic", "the combine window's static: both roads combine in the panel"},
        {"CQuestGuideDlg", "the strategy guide: named by the sample, not opened on either road yet"},
        {"CQuestGuidePictureDlg", "the strategy guide's picture: named by the sample, not opened on either road yet"},
        {"CQuestHiddenResultDlg", "the hidden-object result: named by the sample, not opened on either road yet"},
        {"CQuestLocationCompleteDlg", "named by the sample, not opened on either road yet"},
        {"CQuestMinigameCloseDlg", "a mini-game's close question: the roads win or skip every game"},
        {"CQuestMsgBoxDlg", "named by the sample, not opened on either road yet"},
        {"CQuestNoteBookDlg", "the notebook: named by the sample, not opened on either road yet"},
        {"CQuestSkipTutorialDlg", "the tutorial's skip question: both roads follow the tutorial"},
    };
    // The first road's recording, made once for this build of the test program, and the second road's.
    const TestSupport::CTempDir firstRoad;
    std::string firstOutput;
    ASSERT_EQ(SampleTests::CachedRoadRecording("road1", firstRoad.Path(), SampleTests::kFirstRoadRecording,
                                               firstOutput),
              0)
        << firstOutput;
    std::set<std::string> seen;
    for (const std::string& folder : {firstRoad.Path(), s_pRecorded->Path()}) {
        std::istringstream lines(RoadDemoText(RoadDemo::SeenClassesPath(folder)));
        size_t nRoad = 0;
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) {
                seen.insert(line);
                ++nRoad;
            }
        ASSERT_GT(nRoad, 0u) << "no classes listed in " << folder;
    }

    // What content makes by name: dialogs and controls, quest objects, puzzles and mini-games.
    using Engine::Reflection::DescriptorOf;
    const Engine::Reflection::CType* const bases[] = {DescriptorOf<Engine::Controls::CBaseControl>(),
                                                      DescriptorOf<CQuestObject>(), DescriptorOf<CQuestLogicObject>(),
                                                      DescriptorOf<CMiniGame>()};
    std::vector<std::string> registered;
    for (const Engine::Reflection::CType* pType : Engine::Reflection::GetTypeRegistry().GetInstance().GetAllTypes()) {
        if (!pType->IsRegistered() || pType->GetPointee() != nullptr || pType->IsConst() ||
            pType->GetConstructors().empty() || !pType->GetScope().IsEmpty())
            continue;
        const bool bGameClass =
            std::any_of(std::begin(bases), std::end(bases), [&](const Engine::Reflection::CType* pBase) {
                return pType == pBase || pType->IsDerivedFrom(pBase);
            });
        if (!bGameClass)
            continue;
        registered.emplace_back(pType->GetShortName().CStr());
    }
    std::printf("%zu registered game classes, %zu met on the roads\n", registered.size(), seen.size());
    ASSERT_GT(registered.size(), 50u);
    for (const std::string& name : registered) {
        if (excused.count(name) != 0) {
            EXPECT_EQ(seen.count(name), 0u) << name << " is met on a road: its excuse is stale";
            continue;
        }
        EXPECT_EQ(seen.count(name), 1u) << name << " is made on neither road";
    }
}

}  // namespace
