#include "game/minigames/tests/MiniGameFixture.h"

#include "engine/app/KeyCodes.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Stream.h"
#include "engine/core/XMLFile.h"
#include "game/dialogs/PuzzleButton.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SavedProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The game's "Settings.xml" with the achievements switch, read by the application as its start reads it.
void UseSettings(CMiniGameHarness& world, bool bAchievements)
{
    const std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings enable_achievments=\"") +
                            (bAchievements ? "1" : "0") + "\"/>\n";
    Content::WriteContentFile(world.m_dir.Path(), "Settings.xml", xml);
    ASSERT_NO_THROW(world.m_app.ReadSettings(world.m_dir.Path()));
    ASSERT_EQ(world.m_app.AreAchievementsEnabled(), bAchievements);
}

class MiniGameFlow : public CMiniGameFixture {
protected:
    // A game of the test class whose own part holds "own_tick" and, like "minigame", "minigame_complete"; the abandon
    // sound comes with the start.
    CMiniGameTest& StartWithOwnSounds(bool bCanWin = true, const char* pAbandonSound = "")
    {
        Content::SMiniGameData data;
        data.ownSounds = {"own_tick", "minigame_complete"};
        OpenContent(data);
        CMiniGameTest& game = Start(bCanWin, true, false, false, pAbandonSound);
        FadeIn();
        return game;
    }
    // A player's click on the frame's child; the skip button is waited for until it has charged.
    void Press(int32_t nId)
    {
        if (nId == CMiniGame::kSkipButton)
            ChargeSkip();
        ClickFrame(nId);
    }
    bool RootDisabled() { return (Game().GetFrame()->m_nStyle & Engine::Controls::STYLE_DISABLED) != 0; }
    bool Logged(TestSupport::CLogCapture& log, const std::string& line)
    {
        const std::vector<std::string> lines = log.Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(line) != std::string::npos; });
    }
};

TEST_F(MiniGameFlow, SoundsComeFromTheOwnPartFirstAndUnknownNamesFail)
{
    TestSupport::CLogCapture log;
    CMiniGameTest& game = StartWithOwnSounds();
    game.PlaySoundFX("own_tick");
    game.PlaySoundFX("minigame_close");
    EXPECT_EQ(Plays("CMiniGameTest", "own_tick"), 1);
    EXPECT_EQ(Plays("minigame", "minigame_close"), 1);
    EXPECT_EQ(TestSupport::ErrorOf([&] { game.PlaySoundFX("nothing"); }), "Sound FX not found : nothing");
    EXPECT_TRUE(Logged(log, "Sound FX not found : nothing"));

    // Present only: unknown names pass; a name of both parts plays twice (each time from the own part).
    EXPECT_NO_THROW(game.PlaySoundIfPresent("nothing", false));
    game.PlaySoundIfPresent("minigame_complete", false);
    EXPECT_EQ(Plays("CMiniGameTest", "minigame_complete"), 2);
    // Once: skipped while the sound it started last lasts on the game's clock, whatever the sound device says.
    SetLength("CMiniGameTest", "own_tick", 1.0);
    game.PlaySoundIfPresent("own_tick", true);
    EXPECT_EQ(Plays("CMiniGameTest", "own_tick"), 2);
    SetPlaying("CMiniGameTest", "own_tick", false);
    game.PlaySoundIfPresent("own_tick", true);
    EXPECT_EQ(Plays("CMiniGameTest", "own_tick"), 2);
    game.PlaySoundIfPresent("own_tick", false);
    EXPECT_EQ(Plays("CMiniGameTest", "own_tick"), 3);
    SetPlaying("CMiniGameTest", "own_tick", true);
    for (int i = 0; i < 20; ++i)
        Step();
    game.PlaySoundIfPresent("own_tick", true);
    EXPECT_EQ(Plays("CMiniGameTest", "own_tick"), 4);
}

TEST_F(MiniGameFlow, TheSkipButtonChargesOverItsTime)
{
    const struct {
        bool bExpert;
        bool bCheats;
        int nStepsToFull;
    } cases[] = {{false, false, 64}, {true, false, 128}, {false, true, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nStepsToFull);
        CMiniGameHarness world;
        world.OpenContent();
        // The player of the mode, loaded from the saved profiles.
        TestSupport::SSavedProfile player;
        player.bGameModeChosen = true;
        player.bExpertMode = c.bExpert;
        TestSupport::LoadSavedProfile(world.m_app, world.m_dir.Path(), player);
        CMiniGameTest& game = world.Start();
        world.m_app.SetCheats(c.bCheats);
        auto* pSkip = Engine::DynamicCast<CPuzzleHintButton>(game.GetFrame()->FindChild(CMiniGame::kSkipButton).Get());
        ASSERT_NE(pSkip, nullptr);
        // The charge also rises while the game fades in.
        world.Step(c.nStepsToFull - 1, 0.125);
        EXPECT_TRUE(pSkip->m_nStyle & Engine::Controls::STYLE_DISABLED);
        EXPECT_LT(pSkip->GetCharge(), 1.0f);
        EXPECT_EQ(pSkip->GetMargin(), 4);
        world.Step(1, 0.125);
        EXPECT_FALSE(pSkip->m_nStyle & Engine::Controls::STYLE_DISABLED);
        EXPECT_EQ(pSkip->GetCharge(), 1.0f);
        world.Step(1, 0.125);
        EXPECT_EQ(game.GetSkipCharge(), 1.0f);
    }
}

TEST_F(MiniGameFlow, CompletionShowsItsTextAndReportsTheWinOnceItsTimeIsOut)
{
    TestSupport::CLogCapture log;
    CMiniGameTest& game = StartWithOwnSounds();
    EXPECT_FALSE(game.IsActive());
    game.OnComplete();
    EXPECT_EQ(Plays("CMiniGameTest", "minigame_complete"), 1);
    EXPECT_DOUBLE_EQ(game.GetCountdown(), game.GetEndTime());
    EXPECT_EQ(game.GetState(), CMiniGame::STATE_TEXT_IN);
    EXPECT_STREQ(game.GetCompleteText().CStr(), "Puzzle complete!");
    EXPECT_TRUE(game.IsWon() && game.IsActive());
    game.OnComplete();
    EXPECT_EQ(Plays("CMiniGameTest", "minigame_complete"), 1);
    EXPECT_DOUBLE_EQ(game.GetCountdown(), game.GetEndTime());

    // The text rises over half the wait, then falls; the game fades out as the countdown runs out.
    Step(8);
    EXPECT_GT(game.GetCompleteTextAlpha(), 0.5f);
    Step(40);
    EXPECT_FALSE(game.IsDone());
    EXPECT_EQ(game.GetState(), CMiniGame::STATE_FADING);
    Step();
    EXPECT_TRUE(game.IsDone());
    EXPECT_FALSE(game.IsLost());

    // The application reports it with the tween group's span and ends it.
    const int32_t nSeconds = game.GetPlaySeconds();
    EXPECT_EQ(nSeconds, static_cast<int32_t>(m_fNow - 10.0 - kStep));
    ScreenTests::Log notes;
    ScreenTests::StateLog() = &notes;
    ASSERT_TRUE(RunToEnd());
    ScreenTests::StateLog() = nullptr;
    EXPECT_TRUE(Logged(log, "SURVEY: CHAPTER3_MINIGAME_<@puzzle>_WIN = 12.500000"));
    EXPECT_TRUE(Logged(log, "SURVEY: CHAPTER3_MINIGAME_<@puzzle>_WIN_TIME = " + std::to_string(nSeconds)));
    EXPECT_NE(std::find(notes.begin(), notes.end(), "part1 complete-block"), notes.end());
}

TEST_F(MiniGameFlow, WithAchievementsTheSkipAsksFirstAndOnlyYesSkips)
{
    TestSupport::CLogCapture log;
    CMiniGameTest& game = StartWithOwnSounds();
    ASSERT_TRUE(m_app.AreAchievementsEnabled());
    Press(CMiniGame::kSkipButton);
    Step();
    ASSERT_TRUE(game.GetSkipConfirm());
    EXPECT_TRUE(RootDisabled());
    EXPECT_TRUE(game.IsBusy());
    EXPECT_FALSE(game.IsSkipped());
    // Another answer closes it and gives the frame back.
    Answer(game.GetSkipConfirm(), 1002);
    EXPECT_FALSE(game.GetSkipConfirm());
    EXPECT_FALSE(RootDisabled());
    EXPECT_FALSE(game.IsSkipped());

    // Yes skips.
    Press(CMiniGame::kSkipButton);
    Step();
    Answer(game.GetSkipConfirm(), 1001);
    EXPECT_FALSE(game.GetSkipConfirm());
    EXPECT_TRUE(game.IsSkipped() && game.IsWon());
    EXPECT_TRUE(RootDisabled());
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(Logged(log, "SURVEY: CHAPTER3_MINIGAME_<@puzzle>_SKIPPED = "));
}

// While its confirmation is up the frame is disabled: its buttons take no click, so a second press of the skip
// button neither answers the question nor skips, and the close button opens nothing.
TEST_F(MiniGameFlow, WhileTheSkipAsksTheFrameTakesNoSecondCommand)
{
    CMiniGameTest& game = StartWithOwnSounds();
    Press(CMiniGame::kSkipButton);
    Step();
    const Engine::CRefPtr<CPuzzleDlg> pConfirm = game.GetSkipConfirm();
    ASSERT_TRUE(pConfirm);
    SettleDialog(pConfirm.Get());
    for (int32_t nId : {CMiniGame::kSkipButton, CMiniGame::kCloseButton, CMiniGame::kHintButton}) {
        SCOPED_TRACE(nId);
        ClickFrame(nId);
        Step(4);
        EXPECT_FALSE(game.IsSkipped() || game.IsWon());
        EXPECT_EQ(game.GetSkipConfirm(), pConfirm);
        EXPECT_TRUE(pConfirm->IsAlive());
        EXPECT_FALSE(game.GetCloseConfirm());
        EXPECT_FALSE(game.GetHintDialog()->m_nStyle & Engine::Controls::STYLE_VISIBLE);
    }
    // The question's own answer gives the frame back.
    Answer(pConfirm, 1002);
    EXPECT_FALSE(game.GetSkipConfirm());
    EXPECT_FALSE(RootDisabled());
    EXPECT_FALSE(game.IsSkipped());
}

// A win is a win: a skip pressed after it, or a "yes" to a skip asked before it, neither reports the game as
// skipped nor changes its text, with or without the confirmation.
TEST_F(MiniGameFlow, ASkipAfterTheWinKeepsTheWin)
{
    for (bool bAchievements : {false, true}) {
        for (bool bAskedBefore : {false, true}) {
            if (bAskedBefore && !bAchievements)
                continue;
            SCOPED_TRACE(std::string(bAchievements ? "asks" : "no question") + (bAskedBefore ? ", asked before" : ""));
            TestSupport::CLogCapture log;
            CMiniGameHarness world;
            world.OpenContent();
            UseSettings(world, bAchievements);
            CMiniGameTest& game = world.Start();
            world.FadeIn();
            world.ChargeSkip();
            Engine::CRefPtr<CPuzzleDlg> pConfirm;
            if (bAskedBefore) {
                world.ClickFrame(CMiniGame::kSkipButton);
                pConfirm = game.GetSkipConfirm();
                ASSERT_TRUE(pConfirm);
            }
            // The game's own rules find it solved.
            game.OnComplete();
            if (bAskedBefore)
                world.Answer(pConfirm, 1001);
            else
                world.ClickFrame(CMiniGame::kSkipButton);
            world.Step();
            EXPECT_FALSE(game.GetSkipConfirm());
            EXPECT_FALSE(game.IsSkipped());
            EXPECT_STREQ(game.GetCompleteText().CStr(), "Puzzle complete!");
            ASSERT_TRUE(world.RunToEnd());
            EXPECT_TRUE(Logged(log, "SURVEY: CHAPTER3_MINIGAME_<@puzzle>_WIN = "));
            EXPECT_FALSE(Logged(log, "_SKIPPED"));
        }
    }
}

TEST_F(MiniGameFlow, WithoutAchievementsTheSkipIsImmediate)
{
    OpenContent();
    UseSettings(*this, false);
    CMiniGameTest& game = Start();
    FadeIn();
    Press(CMiniGame::kSkipButton);
    Step();
    EXPECT_FALSE(game.GetSkipConfirm());
    EXPECT_TRUE(game.IsSkipped() && game.IsWon());
    // The frame stays disabled after the skip: the game ends by itself.
    Step(2);
    Press(CMiniGame::kCloseButton);
    Step();
    EXPECT_FALSE(game.IsFadingOut());
    EXPECT_FALSE(game.GetCloseConfirm());
    EXPECT_TRUE(RootDisabled());
    EXPECT_TRUE(RunToEnd());
}

TEST_F(MiniGameFlow, ClosingAWonGameFadesOutAtOnce)
{
    OpenContent();
    CMiniGameTest& game = Start();
    FadeIn();
    game.OnComplete();
    Step(2);
    Press(CMiniGame::kCloseButton);
    Step();
    // It is done once the wait after win has passed.
    EXPECT_TRUE(game.IsFadingOut());
    EXPECT_DOUBLE_EQ(game.GetCountdown(), 2.0 - kStep);
    EXPECT_FALSE(game.GetCloseConfirm());
}

TEST_F(MiniGameFlow, ClosingAnUnsolvedGameAsksAndYesLoses)
{
    TestSupport::CLogCapture log;
    CMiniGameTest& game = StartWithOwnSounds(true, "own_tick");
    Press(CMiniGame::kCloseButton);
    Step();
    ASSERT_TRUE(game.GetCloseConfirm());
    EXPECT_TRUE(RootDisabled());
    Answer(game.GetCloseConfirm(), 1002);
    EXPECT_FALSE(game.GetCloseConfirm());
    EXPECT_FALSE(RootDisabled());
    EXPECT_FALSE(game.IsAbandoned());

    Press(CMiniGame::kCloseButton);
    Step();
    Answer(game.GetCloseConfirm(), 1001);
    EXPECT_TRUE(game.IsAbandoned());
    EXPECT_TRUE(game.IsFadingOut());
    EXPECT_FLOAT_EQ(game.GetFadeOutDelay(), 0.0f);
    EXPECT_EQ(Plays("CMiniGameTest", "own_tick"), 1);
    ScreenTests::Log notes;
    ScreenTests::StateLog() = &notes;
    ASSERT_TRUE(RunToEnd());
    ScreenTests::StateLog() = nullptr;
    EXPECT_TRUE(Logged(log, "SURVEY: CHAPTER3_MINIGAME_<@puzzle>_LOSE = 12.500000"));
    EXPECT_NE(std::find(notes.begin(), notes.end(), "part1 cancel-block"), notes.end());
}

TEST_F(MiniGameFlow, TheHintOpensCentredOnTheWindowAndItsButtonClosesIt)
{
    CMiniGameTest& game = StartWithOwnSounds();
    Press(CMiniGame::kHintButton);
    Step();
    CPuzzleDlg& hint = *game.GetHintDialog();
    EXPECT_TRUE(hint.m_nStyle & Engine::Controls::STYLE_VISIBLE);
    EXPECT_TRUE(RootDisabled());
    // 200 x 100 over the 924 x 600 window at (50, 34).
    EXPECT_EQ(hint.m_rcWindow.left, 50 + 462 - 100);
    EXPECT_EQ(hint.m_rcWindow.top, 34 + 300 - 50);
    SettleDialog(&hint);
    Step();
    ClickControl(*hint.GetChildByID(1002));
    EXPECT_TRUE(game.IsBusy());
    SettleDialog(&hint);
    Step();
    EXPECT_FALSE(hint.m_nStyle & Engine::Controls::STYLE_VISIBLE);
    EXPECT_FALSE(RootDisabled());
    EXPECT_FALSE(game.IsBusy());
}

TEST_F(MiniGameFlow, CheatsWinAtOnceOnlyInCheatMode)
{
    {
        CMiniGameHarness world;
        world.OpenContent();
        CMiniGameTest& game = world.Start();
        world.FadeIn();
        world.m_app.PressKey(Engine::KEY_SEMICOLON);
        world.Step();
        EXPECT_FALSE(game.IsWon());
        world.m_app.SetCheats(true);
        world.Step();
        EXPECT_TRUE(game.IsDone());
        EXPECT_FALSE(game.IsSkipped());
        EXPECT_TRUE(game.GetCompleteText().IsEmpty());
    }
    {
        CMiniGameHarness world;
        world.OpenContent();
        CMiniGameTest& game = world.Start();
        world.FadeIn();
        world.m_app.SetCheats(true);
        world.m_app.SetButton(2, true, false);
        world.Step();
        EXPECT_TRUE(game.IsSkipped() && game.IsWon());
    }
}

TEST_F(MiniGameFlow, AGameThatCannotBeWonStaysOpenToClosingAfterASkip)
{
    TestSupport::CLogCapture log;
    OpenContent();
    UseSettings(*this, false);
    CMiniGameTest& game = Start(false);
    FadeIn();
    Press(CMiniGame::kSkipButton);
    Step();
    EXPECT_FALSE(game.IsSkipped());
    EXPECT_FALSE(RootDisabled());

    Press(CMiniGame::kCloseButton);
    Step();
    Answer(game.GetCloseConfirm(), 1001);
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(Logged(log, "SURVEY: CHAPTER3_MINIGAME_<@puzzle>_LOSE = "));
}

TEST_F(MiniGameFlow, AnUnknownFrameCommandDisablesTheFrameForGood)
{
    // The frame's layout adds a button of its own beside the base's: its command is none the game knows.
    Content::SMiniGameData data;
    Content::SPlaceLayer frame = Content::MiniGameFrameLayer(data.fFrameWidth, data.fFrameHeight);
    Content::SPlaceObject extra{"control1099", 450.0f, data.fFrameHeight - 40.0f, 100.0f, 34.0f, "", ""};
    extra.strings = {{"class", "CPuzzleButton"}};
    extra.ints = {{"id", 1099}};
    Content::AddShownButtonWords(extra);
    frame.objects.push_back(extra);
    Content::WriteContentFile(m_dir.File("data"), data.menuPlaceFile, Content::PlaceFileBytes({frame}));
    data.omit.insert(data.menuPlaceFile);
    OpenContent(data);
    UseSettings(*this, false);
    CMiniGameTest& game = Start(false);
    FadeIn();
    ASSERT_TRUE(game.GetFrame()->GetChildByID(1099));
    Press(1099);
    Step();
    EXPECT_TRUE(RootDisabled());
    EXPECT_TRUE(game.IsBusy());
    // No dialog opened that could enable it again: the close button no longer asks.
    Press(CMiniGame::kCloseButton);
    Step(4);
    EXPECT_TRUE(RootDisabled());
    EXPECT_FALSE(game.GetCloseConfirm());
    EXPECT_FALSE(game.IsAbandoned());
}

}  // namespace
