/*
 * Checks what happens when a chapter ends: survey lines, achievements, the record in the profile
 * and the configuration file, the closing fade and the review prompt. The fixture writes chapter
 * content into a temporary folder and opens it in a test application. Tests then mark a chapter
 * done on a recording or a fully loaded game part and call the update steps by hand. Results are
 * read from the captured log, the profile and the fake system services. Game parts take chapter
 * ids from 0, while the content counts chapters from 1.
 */
#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/mainmenu/MainMenuState.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "tests/support/FakeSystemServices.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/SavedProfiles.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;

// The default chapter order is 0, 3, 2, 1, 4, 5: chapter 2 stands at index 2, chapter 4 at index 4.
class ChapterEnd : public ::testing::Test {
protected:
    // The application takes over the fake services, so a plain pointer is kept before the move for
    // tests to set answers and read what was shown. Survey logging is a switch on the shared
    // logger and outlives the fixture unless it is turned off.
    ChapterEnd()
    {
        auto services = std::make_unique<TestSupport::CFakeSystemServices>();
        m_pServices = services.get();
        m_app.SetSystemServices(std::move(services));
        m_pProfile = &m_app.AddActiveProfile();
        Engine::CLogger::GetInstance().SetSurveyLogging(true);
    }
    // The body runs before the members are destroyed, so the switch is already off when the
    // remaining game parts go, and their teardown reports add no survey lines.
    ~ChapterEnd() override { Engine::CLogger::GetInstance().SetSurveyLogging(false); }
    // Writes the content of the chapter (one-based; the content names the chapter's banks and title) and opens it,
    // once a test; the game parts that are not loaded take the first chapter's.
    void Open(int32_t nChapter)
    {
        ASSERT_EQ(m_nOpenChapter, 0) << "the content opens once";
        Content::SChapterData chapter;
        chapter.nChapter = nChapter;
        Content::WriteChapterData(m_dir.Path(), chapter);
        m_app.OpenContent(m_dir.File("data"));
        m_nOpenChapter = nChapter;
    }
    // Opens chapter 1's content when the test has opened none, so a test that needs another
    // chapter's must call Open first. The returned reference stays valid as more parts are added,
    // because the vector moves the pointers and not the parts.
    TestSupport::CRecordingPartGame& Part(int32_t nChapter)
    {
        if (m_nOpenChapter == 0)
            Open(1);
        m_parts.push_back(std::make_unique<TestSupport::CRecordingPartGame>(&m_app, nChapter));
        TestSupport::CRecordingPartGame& part = *m_parts.back();
        part.SetLocaleStrings({{"WINDOW_TITLE", "Gloam Tides"},
                               {"REVIEW_POST_TEXT", "Enjoying %s? %d%% of players leave a review"},
                               {"REVIEW_POST_NEXT_TIME", "Later"},
                               {"REVIEW_POST_YES", "Review"}});
        return part;
    }
    // The chapter of the id as the application loads it, from the content written for it (opened here unless the
    // test opened it first), with the achievements on as the application starts with them: the load makes the game
    // part's achievements object from the achievements' place and sprites.
    CPartGame& Loaded(int32_t nChapterId)
    {
        if (m_nOpenChapter == 0)
            Open(nChapterId + 1);
        EXPECT_EQ(m_nOpenChapter, nChapterId + 1) << "the content written is the chapter's";
        m_loaded.push_back(CRefPtr<CPartGame>(new CPartGame(&m_app, nChapterId)));
        // The message goes into the test's output before the exception travels on; the rethrow
        // keeps a half-loaded game part from reaching the test.
        try {
            m_loaded.back()->LoadChapter();
        } catch (const Engine::CException& e) {
            ADD_FAILURE() << e.GetMessage().CStr();
            throw;
        }
        return *m_loaded.back();
    }
    std::vector<std::string> Survey() const
    {
        std::vector<std::string> lines;
        // Searching backwards from position 0 can match only at the start, so a line that has the
        // prefix further on is left out.
        for (const std::string& line : m_log.Lines())
            if (line.rfind("SURVEY: ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // Members are destroyed from the last to the first: the game parts go before the application
    // they point at, and the application before its folder and the log capture.
    TestSupport::CLogCapture m_log;
    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    TestSupport::CFakeSystemServices* m_pServices = nullptr;
    CQuestProfile* m_pProfile = nullptr;
    std::vector<std::unique_ptr<TestSupport::CRecordingPartGame>> m_parts;
    std::vector<CRefPtr<CPartGame>> m_loaded;
    int32_t m_nOpenChapter = 0;
};

// The first ten lines get ten different numbers, so two lines with swapped sources would show. Id
// 3 stands second in the chapter order, hence CHAPTER2. The hidden-object average is 5.0 / 2 =
// 2.5; with no mini-game recorded the mini-game averages are 0 and not a division by zero.
TEST_F(ChapterEnd, TheReportIsSeventeenLinesInOrderWithZeroAveragesWithoutMiniGames)
{
    TestSupport::CRecordingPartGame& part = Part(3);
    part.GetHints().SetPresses(1, 2);
    part.GetHints().SetBookAndMapPresses(3, 4);
    SChapterCounts counts;
    counts.nIncorrectClicks = 5;
    counts.nIncorrectUses = 6;
    part.GetProgress().RestorePlayTime(7.5);
    counts.nEmptyClicksInLocations = 8;
    counts.nEmptyClicksInHO = 9;
    counts.nCursorFreezesInHO = 10;
    counts.nHOScenes = 2;
    counts.fHOTime = 5.0;
    part.GetProgress().RestoreCounts(counts);
    part.GetChapterRecord().ReportStatistics();
    EXPECT_EQ(Survey(), (std::vector<std::string>{"SURVEY: CHAPTER2_TOTAL_HINT_PRESSED_TIMES_IN_GAME = 1",
                                                  "SURVEY: CHAPTER2_TOTAL_HINT_PRESSED_TIMES_IN_HO = 2",
                                                  "SURVEY: CHAPTER2_BOOK_PRESSED_TIMES = 3",
                                                  "SURVEY: CHAPTER2_MAP_PRESSED_TIMES = 4",
                                                  "SURVEY: CHAPTER2_INCORRECT_CLICK_COUNT = 5",
                                                  "SURVEY: CHAPTER2_INCORRECT_USE_COUNT = 6",
                                                  "SURVEY: CHAPTER2_PLAY_TIME = 7.500000",
                                                  "SURVEY: CHAPTER2_TOTAL_EMPTY_CLICKS_IN_GAME = 8",
                                                  "SURVEY: CHAPTER2_TOTAL_EMPTY_CLICKS_IN_HO = 9",
                                                  "SURVEY: CHAPTER2_TOTAL_CURSOR_FREEZ_IN_HO = 10",
                                                  "SURVEY: CHAPTER2_AVG_HO_TIME = 2.500000",
                                                  "SURVEY: CHAPTER2_TOTAL_MINIGAME_SKIP = 0",
                                                  "SURVEY: CHAPTER2_TOTAL_MINIGAME_WIN = 0",
                                                  "SURVEY: CHAPTER2_MAX_MINIGAME_WIN_TIME = 0.000000",
                                                  "SURVEY: CHAPTER2_MAX_MINIGAME_SKIP_TIME = 0.000000",
                                                  "SURVEY: CHAPTER2_AVG_MINIGAME_TIME = 0.000000",
                                                  "SURVEY: CHAPTER2_AVG_WIN_MINIGAME_TIME = 0.000000"}));
}

// Id 7 is not in the order, so the lines carry -1. The average over all three games is (10 + 20 +
// 30) / 3 = 20. The average over wins is (10 + 20) / 2 = 15, so false as the first argument counts
// as a win and true does not.
TEST_F(ChapterEnd, TheAveragesDivideByTheirCountsAndAChapterOutsideTheOrderIsMinusOne)
{
    TestSupport::CRecordingPartGame& part = Part(7);
    part.RecordMiniGameResult(false, 10.0, 0);
    part.RecordMiniGameResult(false, 20.0, 0);
    part.RecordMiniGameResult(true, 30.0, 0);
    part.GetChapterRecord().ReportStatistics();
    const std::vector<std::string> lines = Survey();
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "SURVEY: CHAPTER-1_TOTAL_HINT_PRESSED_TIMES_IN_GAME = 0");
    EXPECT_EQ(lines[15], "SURVEY: CHAPTER-1_AVG_MINIGAME_TIME = 20.000000");
    EXPECT_EQ(lines[16], "SURVEY: CHAPTER-1_AVG_WIN_MINIGAME_TIME = 15.000000");
}

// Clearing the list destroys the game part, and its teardown writes the report. The second round
// repeats the steps with the switch on, which shows that the first was silent because of the
// switch and not for want of a report.
TEST_F(ChapterEnd, WithTheSurveyOffTheTeardownWritesNothing)
{
    Engine::CLogger::GetInstance().SetSurveyLogging(false);
    Part(3);
    m_parts.clear();
    EXPECT_TRUE(Survey().empty());
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    Part(3);
    m_parts.clear();
    EXPECT_EQ(Survey().size(), 17u) << "the teardown reports";
}

// Content 5 has to be opened before the first game part, since Part would otherwise open chapter 1
// and the later load of id 4 would not match it. Calling OnChapterEnd twice must leave one done
// line and one entry for each achievement.
TEST_F(ChapterEnd, TheDoneLineIsWrittenOnceAndTheFifthChapterUnlocksItsAchievements)
{
    m_app.ReadAchievementsSetting(true);
    Open(5);
    TestSupport::CRecordingPartGame& part = Part(4);
    part.GetProgress().RestorePlayTime(90.0);
    part.OnChapterEnd();
    part.OnChapterEnd();
    EXPECT_EQ(Survey(), std::vector<std::string>{"SURVEY: CHAPTER5_DONE_TOTAL_PLAY_TIME = 90.000000"});
    EXPECT_TRUE(part.GetProgress().IsChapterDone());
    EXPECT_EQ(m_pProfile->m_pendingIds, (std::vector<int32_t>{605, 701}));
    // 701 is looked at on every call: once earned it is not unlocked again, and a bonus run never unlocks it. The
    // loaded fifth chapter's achievements object takes what is unlocked. Both were earned by an earlier unlock.
    CAchievements earlier(&part, &m_app, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Both ids go into the profile's earned list here, which sets up the case where marking the
    // chapter done leaves nothing to unlock.
    earlier.Unlock(605);
    earlier.Unlock(701);
    ASSERT_EQ(m_pProfile->m_earnedAchievements, (std::vector<int32_t>{605, 701}));
    CPartGame& loaded = Loaded(4);
    ASSERT_TRUE(loaded.GetHud().GetAchievementsView());
    loaded.SetChapterDone(true);
    EXPECT_TRUE(loaded.GetHud().GetAchievementsView()->GetPending().empty());
    // A player who has earned none of them, loaded from the saved profiles.
    m_pProfile = &TestSupport::LoadSavedProfile(m_app, m_dir.Path(), TestSupport::SSavedProfile());
    ASSERT_TRUE(m_pProfile->m_earnedAchievements.empty());
    // The loaded part is already marked done, so marking it again brings only 701, although this
    // profile has earned neither; 605 does not come back on a repeated call.
    loaded.SetChapterDone(true);
    EXPECT_EQ(loaded.GetHud().GetAchievementsView()->GetPending(), std::vector<int32_t>{701});
    // The run turned into the bonus chapter's replay, as the menu asks for it.
    CRefPtr<CMainMenuState> pMenu(new CMainMenuState(&m_app, false));
    pMenu->PlayBonusChapter();
    ASSERT_TRUE(m_pProfile->m_bReplay);
    loaded.SetChapterDone(true);
    EXPECT_EQ(loaded.GetHud().GetAchievementsView()->GetPending(), std::vector<int32_t>{701});
}

// With the order 0, 3, 2, 1, 4, 5, chapter 2 stands at index 2 and moves the story to index 3, and
// chapter 4 moves it from 4 to 5. Chapter 5 is last, so the story goes back to 0. The final and
// bonus marks are expected for chapters 4 and 5, not for 2.
TEST_F(ChapterEnd, RecordingMarksTheChapterDoneMovesTheStoryOnAndClearsTheSavedState)
{
    struct SCase {
        int32_t nChapter;
        int32_t nSlot;
        bool bFinal;
    };
    Open(1);
    for (const SCase& c : {SCase{2, 3, false}, SCase{4, 5, true}, SCase{5, 0, true}}) {
        SCOPED_TRACE(c.nChapter);
        // A story saved in its running chapter with no chapter done; the application starts the story's chapter
        // and writes its state in this run.
        TestSupport::SSavedProfile saved;
        saved.storySave = "state";
        m_pProfile = &TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
        m_app.StartGamePart(false);
        m_app.SaveChapterState();
        // A saved state must exist at this point, or the checks that it is cleared would pass on a
        // profile that never had one.
        ASSERT_TRUE(m_pProfile->m_bChapterSaved);
        ASSERT_GT(m_pProfile->m_storySave.GetSize(), 0);
        TestSupport::CRecordingPartGame& part = Part(c.nChapter);
        part.GetChapterRecord().CompleteChapterProgress(false);
        // FindChapterSlot counts from 1 and the profile's chapter list is indexed from 0.
        const int32_t nIndex = m_app.FindChapterSlot(c.nChapter) - 1;
        EXPECT_EQ(m_pProfile->m_chapters[static_cast<size_t>(nIndex)], 1);
        EXPECT_EQ(m_pProfile->m_nStoryChapterSlot, c.nSlot);
        EXPECT_FALSE(m_pProfile->m_bChapterSaved);
        EXPECT_EQ(m_pProfile->m_storySave.GetSize(), 0);
        EXPECT_EQ(m_pProfile->m_bFinalChapter, c.bFinal);
        EXPECT_EQ(m_pProfile->m_bBonus, c.bFinal);
        EXPECT_TRUE(part.GetProgress().IsChapterRecorded());
    }
}

// The recorded end is in the configuration file at once: a new application reading the file (as after a crash
// before the next chapter's load) finds the chapter done and the story moved on.
TEST_F(ChapterEnd, TheRecordedEndIsInTheConfigurationFileAtOnce)
{
    Open(1);
    m_pProfile = &TestSupport::LoadSavedProfile(m_app, m_dir.Path(), TestSupport::SSavedProfile());
    TestSupport::CRecordingPartGame& part = Part(3);
    part.SetChapterDone(true);
    // An update may be spent on posting waiting achievements before a later one records the end,
    // so up to three are allowed. The bound turns a record that never comes into a failure instead
    // of an endless loop.
    for (int32_t i = 0; i < 3 && !part.GetProgress().IsChapterRecorded(); ++i)
        part.GetChapterRecord().UpdateChapterEnd();
    ASSERT_TRUE(part.GetProgress().IsChapterRecorded());

    // The first application is still alive and has not been closed, so a save made only at
    // shutdown would not be seen here.
    TestSupport::CGameTestApp next;
    next.LoadConfigFrom(m_dir.Path());
    const CQuestProfile* pStored = next.GetProfileObject();
    ASSERT_NE(pStored, nullptr);
    EXPECT_EQ(pStored->m_chapters, (std::vector<int32_t>{0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(pStored->m_nStoryChapterSlot, 2);
}

// A recorded end whose configuration file cannot be written (a folder stands at its path) is reported as every
// failed save is: a line on standard error and one in the log, each naming the file; the chapter is recorded all the
// same.
TEST_F(ChapterEnd, AFailedSaveOfTheRecordedEndIsReported)
{
    Open(1);
    m_pProfile = &TestSupport::LoadSavedProfile(m_app, m_dir.Path(), TestSupport::SSavedProfile());
    const std::string path = m_dir.File("GloamTides.cfg");
    // The folder takes the file's place only after the profile is loaded, so it is the save at the
    // chapter's end that meets it and fails.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    TestSupport::CRecordingPartGame& part = Part(3);
    part.SetChapterDone(true);
    ::testing::internal::CaptureStderr();
    for (int32_t i = 0; i < 3 && !part.GetProgress().IsChapterRecorded(); ++i)
        part.GetChapterRecord().UpdateChapterEnd();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(part.GetProgress().IsChapterRecorded());
    EXPECT_NE(errors.find("Configuration file '" + path + "' was not saved"), std::string::npos) << errors;
    bool bLogged = false;
    for (const std::string& line : m_log.Lines())
        bLogged = bLogged || line.find("'" + path + "' was not saved") != std::string::npos;
    EXPECT_TRUE(bLogged);
}

// Two things hold back the record of a done chapter: the open result dialog, then the achievements
// waiting to be posted. The test removes them in that order with an update after each, and the
// fade must appear only together with the record.
TEST_F(ChapterEnd, AnOpenHiddenResultDialogDelaysTheRecordAndTheTwoSecondEndTween)
{
    CPartGame& part = Loaded(2);
    ASSERT_TRUE(part.GetHud().GetAchievementsView());
    part.StepUpdate(1.0, 0.01);
    CQuestObject reward(&part);
    part.GetHiddenScenes().OpenHiddenResultDialog(&reward);
    ASSERT_TRUE(part.GetDialogs().GetHiddenResult());
    part.SetChapterDone(true);
    EXPECT_EQ(part.GetHud().GetAchievementsView()->GetPending(), std::vector<int32_t>{603}) << "the third chapter's";
    part.GetChapterRecord().UpdateChapterEnd();
    EXPECT_FALSE(part.GetProgress().IsChapterRecorded());
    EXPECT_FALSE(part.GetFades().GetChapterEndFade());
    // The result dialog fades out and its step lets it go.
    part.GetDialogs().GetHiddenResult()->Hide();
    auto* pDesktop = static_cast<Engine::Controls::CDesktopManager*>(m_app.m_pDesktop);
    // Hiding takes several desktop ticks; thirty steps of 0.1 allow up to three seconds.
    for (int32_t i = 1; i <= 30 && !part.GetDialogs().GetHiddenResult()->IsHidden(); ++i)
        pDesktop->Tick(1.0 + 0.1 * i, 0.1);
    bool bOverHud = false;
    part.GetDialogSteps().UpdateHiddenResultDialog(bOverHud);
    ASSERT_FALSE(part.GetDialogs().IsHiddenResultOpen());
    part.GetChapterRecord().UpdateChapterEnd();
    EXPECT_FALSE(part.GetProgress().IsChapterRecorded()) << "the achievements waiting to be posted go first";
    EXPECT_TRUE(part.GetHud().GetAchievementsView()->GetPending().empty());
    part.GetChapterRecord().UpdateChapterEnd();
    EXPECT_TRUE(part.GetProgress().IsChapterRecorded());
    ASSERT_TRUE(part.GetFades().GetChapterEndFade());
    EXPECT_EQ(part.GetFades().GetChapterEndFade()->m_dDuration, 2.0);
    EXPECT_EQ(part.GetFades().GetChapterEndFade()->m_fFrom, 0.0f);
    EXPECT_EQ(part.GetFades().GetChapterEndFade()->m_fTo, 1.0f);
}

// The step at time 1.0 records the end and starts the two-second fade. At 2.9 only 1.9 seconds
// have passed and the result is still 0; at 3.2 it is 2.2 seconds and the result becomes 1. The
// fade goes by the time argument, as the step lengths add up to just 0.81.
TEST_F(ChapterEnd, TheUpdateLeavesWithResultOneOnceTheEndTweenHasRunOut)
{
    TestSupport::CRecordingPartGame& part = Part(2);
    part.SetChapterDone(true);
    part.StepUpdate(1.0, 0.01);
    EXPECT_TRUE(part.GetProgress().IsChapterRecorded());
    ASSERT_TRUE(part.GetFades().GetChapterEndFade());
    part.StepUpdate(2.9, 0.5);
    EXPECT_EQ(part.GetResult(), 0);
    part.StepUpdate(3.2, 0.3);
    EXPECT_EQ(part.GetResult(), 1);
}

TEST_F(ChapterEnd, TheReviewPromptShowsOnceAndItsYesOpensTheStorePage)
{
    m_app.ReadAchievementsSetting(true);
    TestSupport::SSavedProfile saved;
    // The story has to stand past the first chapter, or a done chapter alone would not bring up
    // the prompt.
    saved.nStoryChapterSlot = 2;
    m_pProfile = &TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
    // The answer is the index of the chosen label: 1 is "Review", 0 is "Later".
    m_pServices->m_boxAnswer = 1;
    TestSupport::CRecordingPartGame& part = Part(2);
    part.GetChapterRecord().UpdateReviewPrompt();
    EXPECT_TRUE(m_pServices->m_boxes.empty()) << "not before the chapter is done";
    part.SetChapterDone(true);
    part.GetChapterRecord().UpdateReviewPrompt();
    ASSERT_EQ(m_pServices->m_boxes.size(), 1u);
    EXPECT_EQ(m_pServices->m_boxes[0].text, "Enjoying Gloam Tides? %d% of players leave a review");
    EXPECT_EQ(m_pServices->m_boxes[0].labels, (std::vector<std::string>{"Later", "Review"}));
    // A yes leaves the review state at 0 and the other answer leaves it at 1, which lets a later
    // game part ask again.
    EXPECT_EQ(m_pProfile->m_nReviewState, 0);
    ASSERT_EQ(m_pServices->m_opened.size(), 1u);
    EXPECT_EQ(m_pServices->m_opened[0].rfind("https://", 0), 0u);
    part.GetChapterRecord().UpdateReviewPrompt();
    EXPECT_EQ(m_pServices->m_boxes.size(), 1u);

    // Answered: the next chapter's part never asks.
    TestSupport::CRecordingPartGame& next = Part(1);
    next.SetChapterDone(true);
    next.GetChapterRecord().UpdateReviewPrompt();
    EXPECT_EQ(m_pServices->m_boxes.size(), 1u);
}

TEST_F(ChapterEnd, TheOtherAnswerAsksAgainNextTimeAndAutomaticPlayNeverShowsIt)
{
    m_app.ReadAchievementsSetting(true);
    TestSupport::SSavedProfile saved;
    saved.nStoryChapterSlot = 2;
    m_pProfile = &TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
    m_pServices->m_boxAnswer = 0;
    TestSupport::CRecordingPartGame& part = Part(2);
    part.SetChapterDone(true);
    part.GetChapterRecord().UpdateReviewPrompt();
    EXPECT_EQ(m_pProfile->m_nReviewState, 1);
    EXPECT_TRUE(m_pServices->m_opened.empty());

    // The call under automatic play shows no box but still uses up this game part's one question,
    // so switching automatic play off does not bring it up. The new game part further down asks
    // again, and the count goes from 1 to 2.
    TestSupport::CRecordingPartGame& automatic = Part(1);
    automatic.m_bAutoPlay = true;
    automatic.SetChapterDone(true);
    automatic.GetChapterRecord().UpdateReviewPrompt();
    EXPECT_EQ(m_pServices->m_boxes.size(), 1u);
    automatic.m_bAutoPlay = false;
    automatic.GetChapterRecord().UpdateReviewPrompt();
    EXPECT_EQ(m_pServices->m_boxes.size(), 1u) << "asked once per game part";

    TestSupport::CRecordingPartGame& later = Part(1);
    later.SetChapterDone(true);
    later.GetChapterRecord().UpdateReviewPrompt();
    EXPECT_EQ(m_pServices->m_boxes.size(), 2u);
}

// With the story at slot 0 a done chapter is not enough for the prompt. The request mark in the
// profile is the other way in: it works without a done chapter, and showing the box clears it.
TEST_F(ChapterEnd, BeforeTheFirstChapterIsDoneOnlyTheRequestMarkAsks)
{
    m_app.ReadAchievementsSetting(true);
    TestSupport::SSavedProfile saved;
    saved.nStoryChapterSlot = 0;
    m_pProfile = &TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
    TestSupport::CRecordingPartGame& part = Part(0);
    part.SetChapterDone(true);
    part.GetChapterRecord().UpdateReviewPrompt();
    EXPECT_TRUE(m_pServices->m_boxes.empty());
    // A connector of the chapter's logic marks the request as the game part fires it.
    LogicSDK::CLogicDocument logic;
    LogicSDK::CLogicLayer* pLayer = TestSupport::AddLayer(logic);
    LogicSDK::CLogicConnector* pConnector =
        TestSupport::Wire(logic, TestSupport::AddBlock(logic, pLayer, logic.CreateActionBlock(), "ask"), 1,
                          TestSupport::AddBlock(logic, pLayer, logic.CreateObjectBlock(), "review"), 0);
    TestSupport::SetBool(pConnector->m_properties, "ShowVxReviewPostDlg", true);
    part.GetConnectors().ExecuteActionBlock(pConnector, false, -1, true, false, false, 1.0, 0.0);
    ASSERT_TRUE(m_pProfile->m_bReviewRequested);
    // Done is taken back so that the mark alone accounts for the box. The earlier call on this
    // game part, which showed nothing, must not block it.
    part.GetProgress().SetChapterDone(false);
    part.GetChapterRecord().UpdateReviewPrompt();
    EXPECT_EQ(m_pServices->m_boxes.size(), 1u);
    EXPECT_FALSE(m_pProfile->m_bReviewRequested);
}

}  // namespace
