// The games hall of the sample's chapter, played as a player plays it: through the door of location1 into the hall,
// a click on each stand starts its game from the chapter's action-object block (the registry makes the class the
// block names), and the game is won by clicks at its pieces; one game ends by its skip, asked and confirmed in the
// frame. Everything runs in the application's own frames.

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/logic/QuestHintList.h"
#include "tests/support/LogCapture.h"
#include "tools/samplegame/tests/SampleHallPlayer.h"
#include "tools/samplegame/tests/SampleHallWins.h"
#include "tools/samplegame/tests/SampleRoadSession.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using SampleTests::CSamplePlayer;

bool HasLine(const TestSupport::CLogCapture& log, const std::string& text)
{
    const std::vector<std::string> lines = log.Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Through the door of location1 into the hall.
void EnterHall(CSamplePlayer& player)
{
    ASSERT_EQ(player.Location(), "location1");
    player.ClickObject(SampleGame::HallDoor());
    ASSERT_TRUE(player.FramesUntil([&] { return player.Location() == "location2"; }, 10.0));
    player.Wait(1.0);
}

// A click on the stand opens its game, which then fades in.
CMiniGame* OpenStand(CSamplePlayer& player, size_t nStand)
{
    player.ClickObject(SampleGame::HallStand(nStand));
    if (!player.FramesUntil([&] { return player.Game() != nullptr; }, 5.0))
        return nullptr;
    player.FramesUntil([&] { return player.Game()->GetState() == CMiniGame::STATE_PLAYING; }, 5.0);
    player.Wait(1.0);
    return player.Game();
}

class SampleMiniGamesHall : public ::testing::Test {
protected:
    SampleMiniGamesHall() { Engine::CLogger::GetInstance().SetSurveyLogging(true); }
    ~SampleMiniGamesHall() override
    {
        Engine::CLogger::GetInstance().SetSurveyLogging(false);
        CFileManager::GetInstance().Reset();
    }
};

// Each stand's game is made by the class its block names, won by clicks and reported as won; the player is back in
// the hall for the next one.
TEST_F(SampleMiniGamesHall, EveryGameIsStartedFromItsStandAndWonByClicks)
{
    TestSupport::CLogCapture log;
    CSamplePlayer player(SampleTests::RoadSessionFolder().Path());
    EnterHall(player);
    const std::vector<SampleGame::SHallGame> games = SampleGame::HallGames(1);
    ASSERT_EQ(games.size(), 18u);
    for (size_t i = 0; i < games.size(); ++i) {
        const SampleGame::SHallGame& hall = games[i];
        SCOPED_TRACE(hall.name);
        CMiniGame* pGame = OpenStand(player, i);
        ASSERT_NE(pGame, nullptr);
        EXPECT_STREQ(pGame->GetStart().name.CStr(), hall.className.c_str());
        EXPECT_STREQ(pGame->GetStart().placeFile.CStr(), hall.placeFile.c_str());
        SampleTests::HallWinners().at(hall.name)(player);
        ASSERT_TRUE(player.FramesUntil([&] { return player.Game() == nullptr; }, 30.0))
            << "won " << pGame->IsWon() << ", state " << pGame->GetState();
        EXPECT_TRUE(HasLine(log, "SURVEY: CHAPTER1_MINIGAME_<game_" + hall.name + ">_WIN = "));
        EXPECT_EQ(player.Location(), "location2");
        player.Wait(0.5);
    }
    EXPECT_FALSE(HasLine(log, "_SKIPPED = "));
    EXPECT_FALSE(HasLine(log, "_LOSE = "));
    // The plate at the bottom leads back.
    player.ClickObject(SampleGame::HallBack());
    EXPECT_TRUE(player.FramesUntil([&] { return player.Location() == "location1"; }, 10.0));
}

// The skip asks first: its confirmation's "yes" skips the game, which is then reported as skipped.
TEST_F(SampleMiniGamesHall, AGameEndsByItsSkipOnceTheQuestionIsConfirmed)
{
    TestSupport::CLogCapture log;
    CSamplePlayer player(SampleTests::RoadSessionFolder().Path());
    EnterHall(player);
    const std::vector<SampleGame::SHallGame> games = SampleGame::HallGames(1);
    const size_t nStones = 8;
    ASSERT_EQ(games[nStones].name, "stones");
    CMiniGame* pGame = OpenStand(player, nStones);
    ASSERT_NE(pGame, nullptr);
    const Engine::CRefPtr<Engine::Controls::CBaseControl> pSkip = pGame->GetFrame()->GetChildByID(CMiniGame::kSkipButton);
    ASSERT_TRUE(player.FramesUntil([&] { return pGame->GetSkipCharge() >= 1.0f; }, 20.0, 100));
    player.Wait(0.2);
    player.ClickControl(*pSkip);
    ASSERT_TRUE(pGame->GetSkipConfirm());
    const Engine::CRefPtr<CPuzzleDlg> pConfirm = pGame->GetSkipConfirm();
    player.FramesUntil([&] { return pConfirm->IsFullyShown(); }, 3.0);
    player.Wait(0.2);
    EXPECT_FALSE(pGame->IsSkipped());
    player.ClickControl(*pConfirm->GetChildByID(1001));
    EXPECT_TRUE(player.FramesUntil([&] { return player.Game() == nullptr; }, 15.0));
    EXPECT_TRUE(HasLine(log, "SURVEY: CHAPTER1_MINIGAME_<game_stones>_SKIPPED = "));
    EXPECT_EQ(player.Location(), "location2");
}

// Left by its close button and the question's "yes", a game fades out and is gone as the fade ends: the player's
// next click in the hall starts another game instead of being swallowed.
TEST_F(SampleMiniGamesHall, AGameLeftByItsCloseIsGoneAsItsFadeEndsAndTheHallTakesTheNextClick)
{
    CSamplePlayer player(SampleTests::RoadSessionFolder().Path());
    EnterHall(player);
    CMiniGame* pGame = OpenStand(player, 0);
    ASSERT_NE(pGame, nullptr);
    player.ClickControl(*pGame->GetFrame()->GetChildByID(CMiniGame::kCloseButton));
    ASSERT_TRUE(pGame->GetCloseConfirm());
    const Engine::CRefPtr<CPuzzleDlg> pConfirm = pGame->GetCloseConfirm();
    ASSERT_TRUE(player.FramesUntil([&] { return pConfirm->IsFullyShown(); }, 3.0));
    player.ClickControl(*pConfirm->GetChildByID(1001));
    // The question fades out, then the game; it is gone with the last of its fade.
    ASSERT_TRUE(player.FramesUntil([&] { return player.Game() == nullptr || pGame->GetFadeAlpha() <= 0.0f; }, 5.0));
    EXPECT_TRUE(player.FramesUntil([&] { return player.Game() == nullptr; }, 0.1));
    player.ClickObject(SampleGame::HallStand(1));
    EXPECT_TRUE(player.FramesUntil([&] { return player.Game() != nullptr; }, 0.2));
}

// In the hall the hint search finds every stand (the click's action hands its stand out through the object's list
// 1, where the search looks), and not the grapnel, which lies there unseen until the rope and the hook make it.
TEST_F(SampleMiniGamesHall, TheHallsHintSearchFindsEveryStandButNotTheUnmadeGrapnel)
{
    CSamplePlayer player(SampleTests::RoadSessionFolder().Path());
    EnterHall(player);
    CQuestHintList& list = player.Part().GetHintList();
    ASSERT_TRUE(list.Search(player.Part().GetCurrentLocation(), true));
    std::vector<std::string> found;
    for (const CQuestHintEntry& entry : list.GetEntries())
        if (entry.GetObject() != nullptr)
            found.push_back(entry.GetObject()->GetObjectBlock()->m_sName.CStr());
    for (const SampleGame::SHallGame& game : SampleGame::HallGames(1)) {
        const std::string stand = "stand_" + game.name;
        EXPECT_NE(std::find(found.begin(), found.end(), stand), found.end()) << stand;
    }
    EXPECT_EQ(std::find(found.begin(), found.end(), "grapnel"), found.end());
    list.Clear();
}

// Every game's Hint button opens its hint dialog with the game's own hint: the chapter's block names its text.
TEST_F(SampleMiniGamesHall, EveryGamesHintButtonShowsItsOwnHint)
{
    CSamplePlayer player(SampleTests::RoadSessionFolder().Path());
    EnterHall(player);
    const std::vector<SampleGame::SHallGame> games = SampleGame::HallGames(1);
    for (size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE(games[i].name);
        CMiniGame* pGame = OpenStand(player, i);
        ASSERT_NE(pGame, nullptr);
        player.ClickControl(*pGame->GetFrame()->GetChildByID(CMiniGame::kHintButton));
        const Engine::CRefPtr<CPuzzleDlg> pHint = pGame->GetHintDialog();
        ASSERT_TRUE(player.FramesUntil([&] { return pHint->IsFullyShown(); }, 3.0));
        EXPECT_FALSE(games[i].hint.empty());
        EXPECT_EQ(std::string(pHint->GetChildByID(CMiniGame::kCloseButton)->GetText().CStr()), games[i].hint);
        // Its button closes it; then the frame's close and the question's yes leave the game.
        player.ClickControl(*pHint->GetChildByID(CMiniGame::kSkipButton));
        ASSERT_TRUE(player.FramesUntil([&] { return !pHint->IsShownInChain(true); }, 3.0));
        player.ClickControl(*pGame->GetFrame()->GetChildByID(CMiniGame::kCloseButton));
        const Engine::CRefPtr<CPuzzleDlg> pConfirm = pGame->GetCloseConfirm();
        ASSERT_TRUE(pConfirm);
        ASSERT_TRUE(player.FramesUntil([&] { return pConfirm->IsFullyShown(); }, 3.0));
        player.ClickControl(*pConfirm->GetChildByID(1001));
        ASSERT_TRUE(player.FramesUntil([&] { return player.Game() == nullptr; }, 5.0));
        player.Wait(0.2);
    }
}

// The hint panel closes on a click anywhere on it, its "Click to close" line and its corners too: a player clicks
// the words that say so. Each point is a share of the width and height of the panel or of its close line.
TEST_F(SampleMiniGamesHall, TheHintPanelClosesOnAClickAnywhereOnIt)
{
    CSamplePlayer player(SampleTests::RoadSessionFolder().Path());
    EnterHall(player);
    CMiniGame* pGame = OpenStand(player, 0);
    ASSERT_NE(pGame, nullptr);
    const Engine::CRefPtr<CPuzzleDlg> pHint = pGame->GetHintDialog();
    struct SPoint {
        const char* pWhere;
        int32_t nControl;  // 0: the panel itself
        float fx, fy;
    };
    ASSERT_EQ(std::string(pHint->GetChildByID(1009)->GetText().CStr()), "Click to close");
    const SPoint points[] = {{"the close line", 1009, 0.5f, 0.5f},
                             {"the top left", 0, 0.01f, 0.02f},
                             {"the bottom right", 0, 0.99f, 0.98f},
                             {"the text", 0, 0.5f, 0.3f}};
    for (const SPoint& point : points) {
        SCOPED_TRACE(point.pWhere);
        player.Wait(0.3);
        player.ClickControl(*pGame->GetFrame()->GetChildByID(CMiniGame::kHintButton));
        ASSERT_TRUE(player.FramesUntil([&] { return pHint->IsFullyShown(); }, 3.0));
        const Engine::Geometry::CIntRect r =
            point.nControl == 0 ? pHint->GetScreenOffset() : pHint->GetChildByID(point.nControl)->GetScreenOffset();
        player.Click(r.left + static_cast<int32_t>(point.fx * static_cast<float>(r.right - r.left)),
                     r.top + static_cast<int32_t>(point.fy * static_cast<float>(r.bottom - r.top)));
        EXPECT_TRUE(player.FramesUntil([&] { return !pHint->IsShownInChain(true); }, 3.0));
        EXPECT_FALSE(pGame->IsBusy());
    }
}

}  // namespace
