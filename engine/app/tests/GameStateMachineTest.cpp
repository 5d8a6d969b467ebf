/*
 * Checks which screen follows which, and what is saved, released and logged on the way. A test
 * opens a screen, sets the result that the double reports and runs the transitions through Finish
 * or StepUpdate; it then compares the new screen's name and the log. The log is cleared just
 * before the step under test, so it holds only that step's calls. The later tests follow the
 * chapter record through the profile: how it is written, read, refused or left out.
 */
#include "engine/app/tests/GameScreensTestDoubles.h"
#include "engine/app/tests/LoadingTestDoubles.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ScreenTests {
namespace {

class GameStateMachineTest : public ::testing::Test {
protected:
    GameStateMachineTest() { StateLog() = &m_log; }
    // Destroying the application releases its states, which still write to m_log; only then may
    // the pointer be cleared.
    ~GameStateMachineTest() override {
        m_pApp.reset();
        StateLog() = nullptr;
    }
    // The log from now on.
    void Restart() { m_log.clear(); }
    bool Logged(const std::string& line) const { return std::find(m_log.begin(), m_log.end(), line) != m_log.end(); }
    // Sets the current state's result and runs one tick's transitions.
    void Finish(int32_t nResult) {
        // A cast to a reference throws if the current screen is not one of the doubles, so a wrong
        // setup fails here and not in a later comparison.
        dynamic_cast<CTestState&>(*m_pApp->GetCurrentState()).m_nResult = nResult;
        Restart();
        m_pApp->ApplyStateResults(0.0);
    }
    // Gives an empty name when there is no test state, which then fails the comparison instead of
    // crashing.
    std::string CurrentName() const {
        auto* pState = dynamic_cast<CTestState*>(m_pApp->GetCurrentState().Get());
        return pState ? pState->m_name : "";
    }
    // The fixture starts without a driver. Tests that read something stored in it, such as the
    // quit request, call this first, and again after replacing the application.
    void UseDriver() {
        m_pApp->m_pGraphics = new LoadingTests::CRecordingDriver(m_driverLog);
        m_pApp->m_pGraphics->m_videoMode.m_nWidth = 1024;
        m_pApp->m_pGraphics->m_videoMode.m_nHeight = 768;
    }

    Log m_log;
    Log m_driverLog;
    CScopedTestMakers m_makers;
    std::unique_ptr<CScreenTestApp> m_pApp = std::make_unique<CScreenTestApp>();
};

TEST_F(GameStateMachineTest, ResultsOfTheScreensLeadToTheirNextScreens) {
    struct SCase {
        const char* name;
        // Makes the state the case starts from.
        void (*start)(CScreenTestApp& app);
        int32_t nResult;
        std::string next;
        std::vector<std::string> lines;
    };
    // Each row gives the starting screen, the result it reports, the expected next screen and
    // lines that must appear. "menu reopens" asks for both a load and a "gone", because the name
    // alone could not tell a new menu from the old one. The number after "v" in the write line is
    // the version handed to the game part.
    const SCase cases[] = {
        {"splash done", [](CScreenTestApp& a) { a.ShowSplashScreen(); }, 1, "video0", {"splash gone", "video0 load"}},
        {"intro starts the chapter", [](CScreenTestApp& a) { a.ShowChapterIntro(); }, 1, "part0",
         {"part0 load", "part0 after-load(false)"}},
        {"intro shows the credits", [](CScreenTestApp& a) { a.ShowChapterIntro(); }, 2, "credits",
         {"credits not-from-menu"}},
        {"credits end in the menu", [](CScreenTestApp& a) { a.ShowCredits(false); }, 1, "menu", {"menu load"}},
        {"video starts the game", [](CScreenTestApp& a) { a.ShowVideoScreen(false, false, 0); }, 2, "part0",
         {"part0 after-load(false)", "part0 continue"}},
        {"menu plays the video", [](CScreenTestApp& a) { a.ShowMainMenu(false); }, 1, "video1", {"video1 second"}},
        {"menu starts the game", [](CScreenTestApp& a) { a.ShowMainMenu(false); }, 2, "part0", {"part0 load"}},
        {"menu reopens", [](CScreenTestApp& a) { a.ShowMainMenu(false); }, 5, "menu", {"menu load", "menu gone"}},
        {"menu opens the bonus chapter", [](CScreenTestApp& a) { a.ShowMainMenu(false); }, 6, "intro9",
         {"intro9 load"}},
        {"menu shows the extras video", [](CScreenTestApp& a) { a.ShowMainMenu(false); }, 8, "video0",
         {"video0 first", "video0 load", "video0 clear-time"}},
        {"part back to the menu", [](CScreenTestApp& a) { a.StartGamePart(false); }, 2, "menu", {"part0 write 0 v65545"}},
        {"unknown results keep the state", [](CScreenTestApp& a) { a.ShowMainMenu(false); }, 9, "menu", {}},
        {"a running part stays", [](CScreenTestApp& a) { a.StartGamePart(false); }, 0, "part0", {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own application and profile, so nothing saved or opened by one row
        // can affect the next.
        m_pApp = std::make_unique<CScreenTestApp>();
        m_pApp->AddActiveProfile();
        c.start(*m_pApp);
        Finish(c.nResult);
        EXPECT_EQ(CurrentName(), c.next);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Logged(line)) << line;
        // A row without lines expects complete silence: the state stays and no call reaches it.
        if (c.lines.empty()) {
            EXPECT_TRUE(m_log.empty());
        }
    }
}

// The whole log is compared, so the order counts: the old screen is destroyed before the new one
// loads, and the two are not held together.
TEST_F(GameStateMachineTest, OldStateIsReleasedBeforeTheNewOneLoads) {
    m_pApp->ShowSplashScreen();
    Finish(1);
    EXPECT_EQ(m_log, (Log{"splash gone", "video0 load"}));
}

TEST_F(GameStateMachineTest, VideoResultOneOpensTheMenuUnlessTheBonusChapterIsDue) {
    CQuestProfile& profile = m_pApp->AddActiveProfile();
    m_pApp->ShowVideoScreen(false, false, 0);
    Finish(1);
    EXPECT_EQ(CurrentName(), "menu");
    EXPECT_TRUE(m_pApp->GetVideoReturn());

    // A second application for the opposite case. Here the six chapters are marked 1 and the bonus
    // flag is set, so the same result leads to "intro9" and the video return stays off.
    m_pApp = std::make_unique<CScreenTestApp>();
    CQuestProfile& done = m_pApp->AddActiveProfile();
    done.m_chapters.assign(6, 1);
    done.m_bBonus = true;
    m_pApp->ShowVideoScreen(false, false, 0);
    Finish(1);
    EXPECT_EQ(CurrentName(), "intro9");
    EXPECT_FALSE(m_pApp->GetVideoReturn());
    (void)profile;
}

TEST_F(GameStateMachineTest, QuitResultsSetTheDriversQuitRequest) {
    for (const bool bPart : {false, true}) {
        SCOPED_TRACE(bPart ? "part" : "video");
        m_pApp = std::make_unique<CScreenTestApp>();
        UseDriver();
        if (bPart)
            m_pApp->StartGamePart(false);
        else
            m_pApp->ShowVideoScreen(false, false, 0);
        Finish(3);
        EXPECT_TRUE(m_pApp->m_pGraphics->m_bQuit);
    }
}

// Variant 3 puts its own chapter order in place and replaces both profiles with a single one named
// "test", which becomes the active one.
TEST_F(GameStateMachineTest, SurveyVariantRewritesTheChapterOrderAndLeavesOneTestProfile) {
    m_pApp->AddActiveProfile("anna");
    m_pApp->AddActiveProfile("bert");
    m_pApp->ShowMainMenu(false);
    m_pApp->Current<CTestMenu>()->m_nVariant = 3;
    Finish(3);
    EXPECT_EQ(m_pApp->GetChapterOrder(), (std::vector<int32_t>{4, 3, 1, 0, 2, 5}));
    ASSERT_EQ(m_pApp->m_pProfiles->GetProfileCount(), 1);
    EXPECT_STREQ(m_pApp->m_pProfiles->GetActiveProfile()->GetName().CStr(), "test");
    EXPECT_EQ(CurrentName(), "menu");

    // Variant 7 leaves the order as variant 3 set it. The menu is fetched again rather than kept
    // in a variable, since a transition can replace it.
    m_pApp->Current<CTestMenu>()->m_nVariant = 7;
    Finish(3);
    EXPECT_EQ(m_pApp->GetChapterOrder(), (std::vector<int32_t>{4, 3, 1, 0, 2, 5}));
}

TEST_F(GameStateMachineTest, MenuCreditsNeedTheCreditsFlagAndKeepTheMusicPlaying) {
    m_pApp->ShowMainMenu(false);
    // The test keeps no reference of its own, so "music gone" is logged as soon as the application
    // side has let go of the channel.
    m_pApp->GetCurrentState()->SetMusicChannel(Engine::CRefPtr<Engine::CReferenced>(new CTestMusic(0.25)));
    Finish(7);
    EXPECT_EQ(CurrentName(), "menu");

    // The first result 7 changed nothing because the flag was off. Now the same result opens the
    // credits, and the application stores the channel's progress of 0.25 for the way back.
    m_pApp->Current<CTestMenu>()->m_bCredits = true;
    Finish(7);
    EXPECT_EQ(CurrentName(), "credits");
    EXPECT_DOUBLE_EQ(m_pApp->GetMusicProgress(), 0.25);
    // The music outlives the menu and goes once the credits screen has loaded.
    const auto load = std::find(m_log.begin(), m_log.end(), "credits load");
    const auto menuGone = std::find(m_log.begin(), m_log.end(), "menu gone");
    const auto musicGone = std::find(m_log.begin(), m_log.end(), "music gone");
    // Must be an assertion: if the line were missing, the iterator would be the end of the log and
    // both comparisons below could pass without proving anything.
    ASSERT_NE(musicGone, m_log.end());
    EXPECT_LT(load, musicGone);
    EXPECT_LT(menuGone, musicGone);

    // On the way back the stored progress goes to the new menu, and the application's own value
    // returns to -1.0, so it is handed over once.
    Finish(1);
    EXPECT_EQ(CurrentName(), "menu");
    EXPECT_DOUBLE_EQ(m_pApp->Current<CTestMenu>()->m_fMusicProgress, 0.25);
    EXPECT_DOUBLE_EQ(m_pApp->GetMusicProgress(), -1.0);
}

TEST_F(GameStateMachineTest, ReturnToMenuFlagIsUsedOnce) {
    m_pApp->ShowMainMenu(false);
    m_pApp->m_bReturnToMenu = true;
    // The first transition passes the flag to the menu and clears it, so the second, with the same
    // result, opens a plain menu.
    Finish(4);
    EXPECT_EQ(CurrentName(), "menu(true)");
    EXPECT_FALSE(m_pApp->GetReturnToMenu());
    Finish(4);
    EXPECT_EQ(CurrentName(), "menu");
}

TEST_F(GameStateMachineTest, FinishedChapterDependsOnReplayAndTheFinalChapter) {
    struct SCase {
        const char* name;
        bool bReplay;
        bool bFinal;
        int32_t nSlot;
        std::string next;
        bool bCleared;
    };
    // The part's name carries the chapter id and not the slot: slot 1 holds chapter 3, so playing
    // on there gives "part3", while slot 4 holds chapter 4. The final-chapter flag alone does not
    // end the game; at slot 4 play goes on, and only at slot 5 do the credits come and the
    // progress get cleared.
    const SCase cases[] = {
        {"replay returns to the menu", true, false, 2, "menu", false},
        {"final chapter at slot 5 shows the credits", false, true, 5, "credits", true},
        {"final chapter at slot 4 plays on", false, true, 4, "part4", false},
        {"an ordinary chapter plays on", false, false, 1, "part3", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_pApp = std::make_unique<CScreenTestApp>();
        CQuestProfile& profile = m_pApp->AddActiveProfile();
        // The chapters start at 1 so that clearing them to 0 can be seen.
        profile.m_chapters.assign(6, 1);
        profile.m_bReplay = c.bReplay;
        profile.m_nReplayChapterSlot = c.nSlot;
        profile.m_bFinalChapter = c.bFinal;
        profile.m_nStoryChapterSlot = c.nSlot;
        m_pApp->StartGamePart(false);
        Finish(1);
        EXPECT_EQ(CurrentName(), c.next);
        EXPECT_TRUE(m_pApp->GetProfileObject()->m_bChapterSaved);
        // Cleared means both things together, story slot 0 and six zero chapters. The comparison
        // with bCleared also fails when progress is wiped in a case that should keep it.
        EXPECT_EQ(profile.m_nStoryChapterSlot == 0 && profile.m_chapters == std::vector<int32_t>(6, 0), c.bCleared);
    }
}

// Slots 0, 1 and 3 give chapters 0, 3 and 1. Slots 6 and -1 lie just outside the six slots, and
// both give chapter 5.
TEST_F(GameStateMachineTest, ChapterOfTheProfileComesFromTheOrderList) {
    CQuestProfile& profile = m_pApp->AddActiveProfile();
    for (const auto& [nSlot, bReplay, nChapter] :
         std::vector<std::tuple<int32_t, bool, int32_t>>{{0, false, 0}, {1, false, 3}, {3, true, 1}, {6, false, 5},
                                                          {-1, true, 5}}) {
        // The slot that is not in use is set to 0, which holds chapter 0. Reading the wrong one of
        // the two fields would therefore give 0 and fail in the rows that expect another chapter.
        profile.m_nStoryChapterSlot = bReplay ? 0 : nSlot;
        profile.m_nReplayChapterSlot = bReplay ? nSlot : 0;
        profile.m_bReplay = bReplay;
        EXPECT_EQ(m_pApp->GetProfileChapterId(), nChapter) << nSlot;
    }
}

// One game part stays open underneath while three mini-games run over it and end as skipped, won
// and lost. The survey lines are built from the doubles' fixed values: chapter 3, the block's name
// in angle brackets, 12.5 as play time and 42 seconds.
TEST_F(GameStateMachineTest, MiniGamesStartOverThePartAndEndWithTheirSurveyLines) {
    TestSupport::CLogCapture capture;
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    m_pApp->AddActiveProfile();
    m_pApp->StartGamePart(false);

    // The inner handler checks the message and throws again, so that EXPECT_THROW can still check
    // the type. Afterwards no mini-game may be left open.
    EXPECT_THROW(
        {
            try {
                Engine::SMiniGameParams unknown;
                unknown.className = "NoSuchGame";
                m_pApp->StartMiniGame(unknown);
            } catch (const Engine::CException& e) {
                EXPECT_STREQ(e.GetMessage().CStr(), "Can't find mini-game class 'NoSuchGame'");
                throw;
            }
        },
        Engine::CException);
    EXPECT_EQ(m_pApp->GetCurrentMiniGame(), nullptr);

    struct SCase {
        const char* name;
        bool bSkipped;
        bool bLost;
        std::vector<std::string> lines;
        std::vector<std::string> calls;
    };
    const SCase cases[] = {
        {"skipped", true, false,
         {"SURVEY: CHAPTER3_MINIGAME_<Block 7>_SKIPPED = 12.500000", "SURVEY: CHAPTER3_MINIGAME_<Block 7>_SKIPPED_TIME = 42"},
         {"part0 record skipped 42", "part0 complete-block", "mini TestMiniGame close-dialogs",
          "part0 play-track", "mini TestMiniGame gone"}},
        {"won", false, false,
         {"SURVEY: CHAPTER3_MINIGAME_<Block 7>_WIN = 12.500000", "SURVEY: CHAPTER3_MINIGAME_<Block 7>_WIN_TIME = 42"},
         {"part0 record won 42", "part0 complete-block", "mini TestMiniGame gone"}},
        {"lost", false, true,
         {"SURVEY: CHAPTER3_MINIGAME_<Block 7>_LOSE = 12.500000", "SURVEY: CHAPTER3_MINIGAME_<Block 7>_LOSE_TIME = 42"},
         {"part0 cancel-block", "mini TestMiniGame gone"}},
    };
    // Declared outside the loop because the parameters hold only a pointer to it, and the block
    // has to outlive each mini-game that uses it.
    Engine::SMiniGameBlock block;
    block.name = "Block 7";
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::SMiniGameParams params;
        params.className = "TestMiniGame";
        params.placeFile = "place/mini.place";
        params.pBlock = &block;
        Restart();
        m_pApp->StartMiniGame(params);
        // The parameters must arrive before loading, as the name and the block flag are set from
        // them.
        EXPECT_EQ(m_log, (Log{"mini TestMiniGame params place/mini.place", "mini TestMiniGame load"}));
        // A lost game is not done, while a skipped one is both done and skipped. The lost row
        // therefore shows that losing closes the mini-game by itself and cancels the block instead
        // of completing it.
        m_pApp->MiniGame()->m_bDone = !c.bLost;
        m_pApp->MiniGame()->m_bSkipped = c.bSkipped;
        m_pApp->MiniGame()->m_bLost = c.bLost;
        Restart();
        m_pApp->StepUpdate(10.0, 0.2);
        EXPECT_EQ(m_pApp->GetCurrentMiniGame(), nullptr);
        // With a mini-game open, the step begins with the part's "behind" update. The normal step
        // is left out for the whole call, even though the mini-game ends during it.
        EXPECT_EQ(m_log.front(), "part0 behind");
        for (const std::string& call : c.calls)
            EXPECT_TRUE(Logged(call)) << call;
        EXPECT_FALSE(Logged("part0 step"));
        // The capture collects over all three rows, but SKIPPED, WIN and LOSE occur in one row
        // each, so lines from an earlier case cannot satisfy a later one.
        const std::vector<std::string> lines = capture.Lines();
        for (const std::string& line : c.lines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
    Engine::CLogger::GetInstance().SetSurveyLogging(false);
}

// The counterpart of the skipped case above, where the part starts its track again. With the music
// kept, that call is left out, but the dialogs are still closed.
TEST_F(GameStateMachineTest, MiniGameKeepingTheMusicLeavesThePlaylistAlone) {
    m_pApp->StartGamePart(false);
    Engine::SMiniGameParams params;
    params.className = "TestMiniGame";
    m_pApp->StartMiniGame(params);
    m_pApp->MiniGame()->m_bKeepMusic = true;
    m_pApp->MiniGame()->m_bDone = true;
    Restart();
    m_pApp->StepUpdate(1.0, 0.2);
    EXPECT_FALSE(Logged("part0 play-track"));
    EXPECT_TRUE(Logged("mini TestMiniGame close-dialogs"));
}

// Back from a mini-game with resource freeing (low memory), the game part marks what its places use, after its own
// restore and before the application's loading job frees the rest.
TEST_F(GameStateMachineTest, BackFromAMiniGameInLowMemoryTheGamePartMarksItsPlacesInUse) {
    // Set before the part starts, so that the whole sequence runs in low-memory mode.
    m_pApp->m_bLowMemory = true;
    m_pApp->StartGamePart(false);
    Engine::SMiniGameParams params;
    params.className = "TestMiniGame";
    m_pApp->StartMiniGame(params);
    m_pApp->MiniGame()->m_bDone = true;
    Restart();
    m_pApp->StepUpdate(1.0, 0.2);
    const auto restore = std::find(m_log.begin(), m_log.end(), "part0 restore");
    const auto marked = std::find(m_log.begin(), m_log.end(), "part0 places-in-use");
    // Guards the comparison below: a missing mark would be the end of the log, which any earlier
    // line precedes. A missing restore needs no guard, since the end is not less than the mark.
    ASSERT_NE(marked, m_log.end());
    EXPECT_LT(restore, marked);
}

// The record is 9 bytes long: four for the version, lowest byte first, one that is 1 when a state
// follows, and four for the part's number. The bytes 04 00 01 00 give 65540. This is the record's
// own version and differs from the 65545 handed to the part. The location is kept in the profile,
// outside the record.
TEST_F(GameStateMachineTest, ChapterStateIsSavedAndLoadedThroughTheProfile) {
    CQuestProfile& profile = m_pApp->AddActiveProfile();
    m_pApp->StartGamePart(false);
    m_pApp->Current<CTestPart>()->m_nState = 77;
    m_pApp->Current<CTestPart>()->m_nLocation = 4;
    m_pApp->SaveChapterState();
    CMemFile& save = profile.m_storySave;
    ASSERT_EQ(save.GetSize(), 9);
    const uint8_t* p = save.GetData();
    EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24, 65540);
    EXPECT_EQ(p[4], 1);
    EXPECT_EQ(p[5], 77);
    EXPECT_EQ(profile.m_nSavedLocation, 4);
    EXPECT_TRUE(profile.m_bChapterSaved);

    Restart();
    // A new part begins with state 0 and location 0, so 77 and 4 can only have come from the
    // profile.
    m_pApp->StartGamePart(false);
    EXPECT_EQ(m_pApp->Current<CTestPart>()->m_nState, 77u);
    EXPECT_EQ(m_pApp->Current<CTestPart>()->m_nLocation, 4);
    EXPECT_TRUE(Logged("part0 after-load(true)"));

    // Held F9 or the settings switch read the state as absent.
    for (const bool bKey : {true, false}) {
        if (bKey)
            m_pApp->PressKey(0x43, true);
        else
            m_pApp->m_bSkipSavedState = true;
        Restart();
        m_pApp->StartGamePart(false);
        EXPECT_EQ(m_pApp->Current<CTestPart>()->m_nState, 0u);
        EXPECT_TRUE(Logged("part0 after-load(false)"));
        // Without this the key would still be held in the second round, and the settings switch
        // would not be tested by itself.
        m_pApp->ReleaseKeys();
    }
}

// An empty record and one with another version are answered with false, but one that ends inside
// the version throws. A caller has to handle both.
TEST_F(GameStateMachineTest, ChapterStateLoadRefusesEmptyForeignAndCutStreams) {
    CQuestProfile& profile = m_pApp->AddActiveProfile();
    m_pApp->StartGamePart(false);
    EXPECT_FALSE(m_pApp->LoadChapterState());

    // Complete in length and with its flag set, but the version is 65541, one above the 65540 that
    // is written, so the version alone causes the refusal.
    const uint8_t foreign[] = {0x05, 0x00, 0x01, 0x00, 0x01, 0x09, 0, 0, 0};
    profile.m_storySave.Write(foreign, sizeof(foreign));
    EXPECT_FALSE(m_pApp->LoadChapterState());

    // Emptied first, so that the three bytes form the whole record and are not added to the
    // previous one.
    profile.m_storySave.Reset();
    const uint8_t cut[] = {0x04, 0x00, 0x01};
    profile.m_storySave.Write(cut, sizeof(cut));
    try {
        m_pApp->LoadChapterState();
        ADD_FAILURE() << "no exception";
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "Archive serialization error: Cannot read 4 bytes, 3 readed");
    }
}

// A record cut inside the game part's state (damaged, or written by an older version) no longer ends the program
// on every "Continue": it is refused with its reason in the log, the chapter starts on a fresh game part, and the
// record and the other chapters' records stay as they were until the next save. (The profile's progress kept and
// the chapter played on saved over the refused record: ChapterRoad.ADamagedSave..., on a chapter played by clicks.)
TEST_F(GameStateMachineTest, ADamagedChapterRecordIsRefusedAndTheChapterStartsAnew) {
    TestSupport::CLogCapture capture;
    CQuestProfile& profile = m_pApp->AddActiveProfile();
    // Another chapter's record, as the profile file carries it.
    const uint8_t other[] = {0x04, 0x00, 0x01, 0x00, 0x01, 0x07, 0x00, 0x00, 0x00};
    // Slot 2 holds a valid record that nothing here uses; the end of the test checks that it is
    // unchanged.
    profile.m_replaySaves[2].Write(other, sizeof(other));
    // The chapter's record as the program writes it on leaving, then cut inside the game part's state.
    m_pApp->StartGamePart(false);
    m_pApp->SaveChapterState();
    ASSERT_EQ(profile.m_storySave.GetSize(), 9);
    // Seven of the nine bytes remain: the version, the flag and two of the state's four. The
    // failure therefore happens inside the part's own reading, with "2 readed" in the message.
    const std::vector<uint8_t> cut(profile.m_storySave.GetData(), profile.m_storySave.GetData() + 7);
    profile.m_storySave.Reset();
    profile.m_storySave.Write(cut.data(), static_cast<int32_t>(cut.size()));
    Restart();
    m_pApp->StartGamePart(true);
    ASSERT_NE(m_pApp->Current<CTestPart>(), nullptr);
    EXPECT_EQ(m_pApp->Current<CTestPart>()->m_nState, 0u) << "a fresh game part";
    // One load belongs to the part started before the cut. The other is the new start, so no
    // further part is loaded after the refusal.
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "part0 load"), 2);
    EXPECT_TRUE(Logged("part0 after-load(false)"));
    EXPECT_TRUE(Logged("part0 continue"));
    const std::vector<std::string> lines = capture.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "CGameApplication::StartGamePart(...) : FAILED : saved chapter state refused, the chapter "
                        "starts anew : Archive serialization error: Cannot read 4 bytes, 2 readed"),
              lines.end());
    // Compared byte by byte: neither the refusal nor the new start may write to the record.
    EXPECT_EQ(std::vector<uint8_t>(profile.m_storySave.GetData(),
                                   profile.m_storySave.GetData() + profile.m_storySave.GetSize()),
              cut);
    ASSERT_EQ(profile.m_replaySaves[2].GetSize(), sizeof(other));
    EXPECT_TRUE(std::equal(other, other + sizeof(other), profile.m_replaySaves[2].GetData()));
}

// A blocked save writes nothing at all. The other three rows write 5 bytes, the version and a flag
// of 0, which says that no state follows. The calls show the order of the checks: the second
// do-not-save flag stops the save after the preparation, the first only after the pending step is
// finished too.
TEST_F(GameStateMachineTest, SavingFollowsTheGamePartsFlags) {
    struct SCase {
        const char* name;
        bool bBlocked;
        bool bRunning;
        bool doNotSave[2];
        int32_t nBytes;
        std::vector<std::string> calls;
    };
    const SCase cases[] = {
        {"blocked", true, true, {false, false}, 0, {}},
        {"no chapter running", false, false, {false, false}, 5, {}},
        {"first do-not-save", false, true, {true, false}, 5, {"part0 prepare", "part0 finish-pending"}},
        {"second do-not-save", false, true, {false, true}, 5, {"part0 prepare"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_pApp = std::make_unique<CScreenTestApp>();
        CQuestProfile& profile = m_pApp->AddActiveProfile();
        m_pApp->StartGamePart(false);
        CTestPart* pPart = m_pApp->Current<CTestPart>();
        pPart->m_bSaveBlocked = c.bBlocked;
        pPart->m_bRunning = c.bRunning;
        pPart->m_doNotSave[0] = c.doNotSave[0];
        pPart->m_doNotSave[1] = c.doNotSave[1];
        // Leaves out the lines from starting the part, since the log is compared as a whole below.
        Restart();
        m_pApp->SaveChapterState();
        EXPECT_EQ(profile.m_storySave.GetSize(), c.nBytes);
        if (c.nBytes == 5) {
            EXPECT_EQ(profile.m_storySave.GetData()[4], 0);
        }
        // A record without a state does not count as a saved chapter, even when its 5 bytes were
        // written.
        EXPECT_FALSE(profile.m_bChapterSaved);
        EXPECT_EQ(m_log, c.calls);
    }
}

// The open mini-game is recorded before the part prepares, so its result is already known to the
// part when the state is written. It counts as "won" because the double was not skipped. The
// part's pending step is not finished in this case.
TEST_F(GameStateMachineTest, SavingWithAnActiveMiniGameReportsItFirst) {
    m_pApp->AddActiveProfile();
    m_pApp->StartGamePart(false);
    Engine::SMiniGameParams params;
    params.className = "TestMiniGame";
    m_pApp->StartMiniGame(params);
    Restart();
    m_pApp->SaveChapterState();
    EXPECT_EQ(m_log, (Log{"part0 record won 42", "part0 prepare(mini)", "part0 write 0 v65545"}));
}

TEST_F(GameStateMachineTest, CommonResourcesComeFromTheCurrentGamePartOnly) {
    const Engine::CRefPtr<Engine::CReferenced> pSprites(new Engine::CReferenced());
    const Engine::CRefPtr<Engine::CReferenced> pPlace(new Engine::CReferenced());
    m_pApp->AddActiveProfile();
    m_pApp->StartGamePart(false);
    auto& part = dynamic_cast<CTestPart&>(*m_pApp->GetCurrentState());
    part.m_pCommonSprites = pSprites;
    part.m_pCommonPlace = pPlace;

    Engine::SCommonResources target;
    m_pApp->AttachCommonResources(target);
    EXPECT_EQ(target.pSprites.Get(), pSprites.Get());
    EXPECT_EQ(target.pPlace.Get(), pPlace.Get());
    // The three references are the test's own, the part's and the target's.
    EXPECT_EQ(pSprites->GetRefCount(), 3) << "the target holds its own reference";

    // Over the menu the target is left with nothing, not with what it held before.
    m_pApp->ShowMainMenu(false);
    // The same target is used again while still filled, so the null pointers show that old
    // contents are removed.
    m_pApp->AttachCommonResources(target);
    EXPECT_EQ(target.pSprites.Get(), nullptr);
    EXPECT_EQ(target.pPlace.Get(), nullptr);
}

}  // namespace
}  // namespace ScreenTests
