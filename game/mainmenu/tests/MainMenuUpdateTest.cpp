// The main menu's update step: the start fade and the result it leaves with, the quit and credits fades, the cheat
// keys, the secret world, the clicks the step hands on, the chain and grave queues and the chapter-view zoom.

#include "engine/app/KeyCodes.h"
#include "engine/graphics/Graphics.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/mainmenu/GraveHints.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "tests/support/SavedProfiles.h"
// The achievements' helpers want the place file whole.
#include "game/dialogs/achievements/Achievements.h"

#include "game/mainmenu/tests/MenuFixture.h"
#include "tools/content/TrophyRoomContent.h"

namespace {

using Engine::Controls::STYLE_CHECKED;
using Engine::Controls::STYLE_DISABLED;
using Engine::Controls::STYLE_INPUT_BLOCKED;
using Engine::Controls::STYLE_VISIBLE;
using M = CMainMenuState;

class MainMenuStep : public CMenuFixture {
protected:
    // A loaded menu (with a profile unless told otherwise), its desktop and the menu's step both run by Step.
    void LoadStepMenu(bool bProfile = true)
    {
        OpenStepContent();
        if (bProfile)
            m_pProfile = &m_app.AddActiveProfile();
        RemakeMenu();
    }
    // A new menu over the content (opened at the first call) with the saved profile loaded as the game's start
    // loads it.
    void LoadSavedStepMenu(const TestSupport::SSavedProfile& saved)
    {
        if (!m_bContentOpen)
            OpenStepContent();
        m_pState = nullptr;
        m_pProfile = &TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
        RemakeMenu();
    }
    void OpenStepContent()
    {
        Content::WriteChapterData(m_dir.Path());
        Content::WriteMenuData(m_dir.Path());
        m_app.OpenContent(m_dir.File("data"));
        static_cast<CGameContent*>(m_app.GetContent())->PrepareSoundPart("mainmenu");
        m_bContentOpen = true;
    }
    // A new menu over the same content, with a new current profile.
    void RemakeMenu(bool bNewProfile = false)
    {
        m_pState = nullptr;
        if (bNewProfile)
            m_pProfile = &m_app.AddActiveProfile();
        m_pState = Engine::CRefPtr<CMainMenuState>(new CMainMenuState(&m_app, true));
        m_pState->Load();
    }
    // One fixed step of dt seconds: the dialogs' fades, then the menu's own step.
    void Step(double dt = 0.02)
    {
        m_fNow += dt;
        Desktop().Tick(m_fNow, dt);
        m_pState->Update(m_fNow, dt);
    }
    // Steps until the fade from black is over and the pending first commands have run.
    void Settle()
    {
        for (int i = 0; i < 200 && (m_pState->IsFadingFromBlack() || m_pState->IsCommandPending()); ++i)
            Step(0.05);
        for (int i = 0; i < 40; ++i)
            Step(0.05);
    }
    CMenuDialog* Dialog(M::EDialog eDialog) const { return m_pState->GetDialog(eDialog); }
    CMenuDialogHost& Host() const { return *m_pState->GetHost(); }
    void Open(M::EDialog eDialog) { Host().OpenDialog(Dialog(eDialog), false, 0.0); }
    int32_t Cursor() const { return Desktop().GetCursorId(); }
    int MenuPlays(const char* pId)
    {
        return TestSupport::CountEffectPlays(
            Engine::DynamicCast<Engine::Sound::CSampleBankFile>(m_app.FindSoundPart("mainmenu").Get()), pId);
    }
    // One step with the key going down.
    void Key(int32_t nKey)
    {
        m_app.PressKey(nKey);
        Step();
        m_app.ReleaseKeys();
    }
    double SceneTime() const { return m_pState->GetSelectorPlace()->GetSceneTimeState().dTime; }

    CQuestProfile* m_pProfile = nullptr;
    bool m_bContentOpen = false;
};

TEST_F(MainMenuStep, TheMenuOpensBlackAndFadesInForASecondDeceleratingBeforeItTakesInput)
{
    LoadStepMenu();
    EXPECT_EQ(m_pState->GetBlackLevel(), 1.0f);
    CMenuDialog& main = *Dialog(M::DLG_MAIN);
    ASSERT_NE(main.m_nStyle & STYLE_INPUT_BLOCKED, 0u);
    float fLast = 1.0f;
    for (int i = 0; i < 25; ++i) {
        Step();
        EXPECT_LE(m_pState->GetBlackLevel(), fLast);
        fLast = m_pState->GetBlackLevel();
    }
    // Half way the deceleration has already taken three quarters of the way.
    EXPECT_NEAR(m_pState->GetBlackLevel(), 0.25f, 0.03f);
    EXPECT_NE(main.m_nStyle & STYLE_INPUT_BLOCKED, 0u) << "blocked until the fade ends";
    for (int i = 0; i < 27; ++i)
        Step();
    EXPECT_EQ(m_pState->GetBlackLevel(), 0.0f);
    EXPECT_EQ(main.m_nStyle & STYLE_INPUT_BLOCKED, 0u);
    EXPECT_FALSE(m_pState->IsFadingFromBlack());
    EXPECT_EQ(m_pState->GetResult(), 0) << "no game was asked for";
}

TEST_F(MainMenuStep, TheFadeToBlackLeavesForANewGameOrTheSavedOneAndKeepsClicksMeanwhile)
{
    // The profile is saved with the chapters done and the running chapter's state; Play then asks for the game once
    // the player has chosen the mode (normal) in the dialog it opens, the bonus chapter asks for it at once. What the
    // profile holds when the fade ends decides the result.
    struct SCase {
        const char* pName;
        bool bSaved;
        bool bFirstDone;
        // Every chapter but the last done.
        bool bMainDone;
        bool bBonus;
        // The mode dropped while the game fades in: the chapter cheat does it when the achievements find the main
        // chapters done.
        bool bModeDropped;
        int32_t nResult;
    };
    ASSERT_TRUE(m_app.AreAchievementsEnabled());
    for (const SCase& c : {SCase{"mode chosen, nothing done", false, false, false, false, false, 1},
                           SCase{"main chapters done, mode dropped", false, true, true, false, true, 1},
                           SCase{"saved chapter", true, false, false, false, false, 2},
                           SCase{"mode chosen, first chapter done", false, true, false, false, false, 2},
                           SCase{"bonus chapter asked for", false, false, false, true, false, 2}}) {
        SCOPED_TRACE(c.pName);
        TestSupport::SSavedProfile saved;
        saved.chapters[0] = c.bFirstDone ? 1 : 0;
        if (c.bMainDone)
            std::fill(saved.chapters.begin(), saved.chapters.end() - 1, 1);
        if (c.bSaved)
            saved.storySave = "state";
        LoadSavedStepMenu(saved);
        Settle();
        if (c.bBonus) {
            m_pState->PlayBonusChapter();
            ASSERT_FALSE(m_pProfile->m_bGameModeChosen);
        } else {
            Dialog(M::DLG_MAIN)->Answer(1001);
            Step();
            ASSERT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_GAME_MODE)) << "no mode chosen yet";
            Settle();
            m_pState->OnControlClicked(1506);
            for (int i = 0; i < 200 && !m_pState->IsStartGameRequested(); ++i)
                Step(0.05);
            ASSERT_TRUE(m_pProfile->m_bGameModeChosen);
        }
        ASSERT_TRUE(m_pState->IsStartGameRequested() && m_pState->IsStartingGame());
        if (c.bModeDropped) {
            m_app.SetCheats(true);
            Key(Engine::KEY_F5);
            m_app.SetCheats(false);
            ASSERT_FALSE(m_pProfile->m_bGameModeChosen);
            ASSERT_TRUE(m_pState->IsStartGameRequested() && m_pState->IsStartingGame());
        }
        Dialog(M::DLG_MAIN)->Answer(1003);
        Step();
        EXPECT_EQ(Cursor(), 1);
        Step();
        EXPECT_EQ(Dialog(M::DLG_MAIN)->GetResult(), 1003) << "the click stays with the host";
        EXPECT_GT(m_pState->GetBlackLevel(), 0.0f);
        for (int i = 0; i < 60 && m_pState->GetResult() == 0; ++i)
            Step();
        EXPECT_EQ(m_pState->GetResult(), c.nResult);
        EXPECT_EQ(m_pState->GetBlackLevel(), 1.0f);
        EXPECT_FALSE(m_pState->IsStartingGame());
    }
}

TEST_F(MainMenuStep, TheQuitAndCreditsFadesReachOneInTwentyFiveStepsAndStayThere)
{
    LoadStepMenu();
    Settle();
    // The credits and the confirmed exit start their fades from 0 together.
    for (int32_t nCommand : {M::CMD_SHOW_CREDITS, M::CMD_CONFIRM_EXIT}) {
        m_pState->PostCommand(nCommand);
        m_pState->RunPendingCommand();
        ASSERT_EQ(m_pState->GetCurrentCommand(), nCommand);
    }
    ASSERT_TRUE(m_pState->IsQuitFading() && m_pState->IsCreditsFading());
    ASSERT_EQ(m_pState->GetQuitFadeLevel(), 0.0f);
    ASSERT_EQ(m_pState->GetCreditsFadeLevel(), 0.0f);
    for (int i = 1; i <= 30; ++i) {
        Step(0.02);
        EXPECT_EQ(m_app.m_pGraphics->m_bQuit, i >= 25) << i;
        EXPECT_EQ(m_pState->HasCreditsFlag(), i >= 25) << i;
        EXPECT_GE(m_pState->GetQuitFadeLevel(), 0.0f);
        EXPECT_LE(m_pState->GetQuitFadeLevel(), 1.0f);
    }
    EXPECT_EQ(m_pState->GetQuitFadeLevel(), 1.0f);
    EXPECT_EQ(m_pState->GetCreditsFadeLevel(), 1.0f);
}

TEST_F(MainMenuStep, TheCheatKeysActOnlyInCheatModeAndOnlyOnTheCurrentProfile)
{
    LoadStepMenu();
    Settle();
    CQuestProfile& other = *dynamic_cast<CQuestProfile*>(m_app.m_pProfiles->AddProfile("other"));
    for (int32_t nKey : {Engine::KEY_F9, Engine::KEY_F5, Engine::KEY_SCROLL})
        Key(nKey);
    EXPECT_FALSE(m_pProfile->m_bBonus);
    EXPECT_EQ(m_pState->GetResult(), 0);
    EXPECT_TRUE(m_pProfile->m_earnedAchievements.empty());

    m_app.SetCheats(true);
    Key(Engine::KEY_SCROLL);
    EXPECT_TRUE(m_pProfile->m_bBonus);
    EXPECT_FALSE(m_pProfile->m_bFinalChapter) << "Scroll Lock unlocks the bonus chapter only";

    // F9 without the trophy room: the chain, the four graves and, with achievements, the missing five ids.
    // 205 was earned in play before, as the achievements unlock it.
    CAchievements earlier(nullptr, &m_app, nullptr, nullptr, nullptr, nullptr, nullptr);
    earlier.Unlock(205);
    ASSERT_EQ(m_pProfile->m_earnedAchievements, std::vector<int32_t>{205});
    Key(Engine::KEY_F9);
    EXPECT_TRUE(m_pProfile->m_bBonus);
    EXPECT_FALSE(m_pProfile->m_bFinalChapter) << "applied: the break is under way";
    EXPECT_EQ(m_pState->GetChainBreak(), 1);
    for (int32_t nGrave : {3, 4, 5, 6})
        EXPECT_TRUE(m_pProfile->HasId(nGrave)) << nGrave;
    EXPECT_EQ(m_pProfile->m_earnedAchievements, (std::vector<int32_t>{205, 103, 301, 501, 601}));
    EXPECT_EQ(m_pProfile->m_nSharedCounter, 0);
    EXPECT_FALSE(other.HasId(3));

    // With the trophy room shown the same key gives one coin each time.
    Open(M::DLG_TROPHY_ROOM);
    SetControlVisible(*Dialog(M::DLG_TROPHY_ROOM), true);
    ASSERT_FALSE(m_pProfile->m_bFinalChapter);
    Key(Engine::KEY_F9);
    Key(Engine::KEY_F9);
    EXPECT_EQ(m_pProfile->m_nSharedCounter, 2);
    EXPECT_FALSE(m_pProfile->m_bFinalChapter);
    EXPECT_EQ(other.m_nSharedCounter, 0);

    // Held keys do not count again.
    m_app.PressKey(Engine::KEY_F9, true);
    Step();
    m_app.ReleaseKeys();
    EXPECT_EQ(m_pProfile->m_nSharedCounter, 2);

    // Over the achievements every achievement is earned, and the ones earned before count as shown.
    Open(M::DLG_ACHIEVEMENTS);
    Key(Engine::KEY_F9);
    std::vector<int32_t> all;
    FillAchievementIds(all);
    EXPECT_EQ(m_pProfile->m_earnedAchievements.size(), all.size());
    for (int32_t nId : {205, 103, 601})
        EXPECT_NE(std::find(m_pProfile->m_announcedAchievements.begin(), m_pProfile->m_announcedAchievements.end(), nId),
                  m_pProfile->m_announcedAchievements.end())
            << nId;
    EXPECT_EQ(m_pProfile->m_nSharedCounter, 3);
}

TEST_F(MainMenuStep, TheChapterCheatRebuildsTheMenuUnlessAchievementsFindTheStoryFinished)
{
    struct SCase {
        const char* pName;
        bool bAchievements;
        bool bAllMainDone;
        int32_t nResult;
        bool bFinished;
        bool bModeChosen;
    };
    for (const SCase& c : {SCase{"without achievements", false, true, 5, false, true},
                           SCase{"achievements, a chapter open", true, false, 5, false, false},
                           SCase{"achievements, story finished", true, true, 0, true, false}}) {
        SCOPED_TRACE(c.pName);
        m_app.ReadAchievementsSetting(c.bAchievements);
        // A story saved in expert mode in its running chapter, its main chapters done or the first two of them.
        TestSupport::SSavedProfile saved;
        for (size_t i = 0; i + 1 < saved.chapters.size(); ++i)
            saved.chapters[i] = c.bAllMainDone ? 1 : (i < 2 ? 1 : 0);
        saved.storySave = "state";
        saved.bExpertMode = true;
        LoadSavedStepMenu(saved);
        Settle();
        m_app.SetCheats(true);
        const int32_t nSlot = m_pProfile->m_nStoryChapterSlot;
        const double fBefore = m_pState->GetLastUpdateTime();
        Key(Engine::KEY_F5);
        EXPECT_EQ(m_pState->GetResult(), c.nResult);
        EXPECT_EQ(m_pProfile->m_bCompleted, c.bFinished);
        EXPECT_EQ(m_pProfile->m_bGameModeChosen, c.bModeChosen);
        EXPECT_FALSE(m_pProfile->m_bExpertMode);
        EXPECT_EQ(m_pProfile->m_storySave.GetSize(), 0);
        if (c.nResult == 5) {
            EXPECT_EQ(m_pState->GetLastUpdateTime(), fBefore) << "the step ends at the cheat";
        }
        if (c.bAchievements && !c.bAllMainDone) {
            EXPECT_EQ(m_pProfile->m_nStoryChapterSlot, nSlot + 1);
        }
    }
    m_app.ReadAchievementsSetting(true);
}

TEST_F(MainMenuStep, InTouchModeTheChapterCheatAlsoWantsTheButtonHeldInTheLowerLeftCorner)
{
    m_app.SetTouch(3);
    LoadStepMenu();
    Settle();
    m_app.SetCheats(true);
    m_app.m_pInput->GetMouse().m_nWidth = 1024;
    m_app.m_pInput->GetMouse().m_nHeight = 768;
    m_app.SetMouse(10, 760);
    Key(Engine::KEY_F5);
    EXPECT_EQ(m_pState->GetResult(), 0) << "no button";
    m_app.SetMouse(1014, 760);
    m_app.SetButton(0, true, true);
    Key(Engine::KEY_F5);
    EXPECT_EQ(m_pState->GetResult(), 0) << "another corner";
    m_app.SetMouse(10, 760);
    Key(Engine::KEY_F5);
    EXPECT_EQ(m_pState->GetResult(), 5);
    m_app.ReleaseButtons();
}

TEST_F(MainMenuStep, NothingCheatsWithoutAProfile)
{
    LoadStepMenu(false);
    m_app.SetCheats(true);
    for (int32_t nKey : {Engine::KEY_F9, Engine::KEY_F5, Engine::KEY_SCROLL})
        EXPECT_NO_THROW(Key(nKey));
    EXPECT_EQ(m_pState->GetResult(), 0);
}

TEST_F(MainMenuStep, TheUnlockedSecretWorldTakesAPressAndEndsTheStepWhileALockedOneOnlyHints)
{
    LoadStepMenu();
    Settle();
    const Engine::Geometry::CVector2 centre = SecretWorldCentre();
    m_app.SetMouse(static_cast<int32_t>(centre.x), static_cast<int32_t>(centre.y));
    // Locked: the hint still rises, by 2 x dt, and the cursor stays.
    Desktop().SetCursorId(1);
    Step(0.1);
    EXPECT_NEAR(m_pState->GetSecretWorldHighlight(), 0.2f, 1e-5f);
    EXPECT_EQ(Cursor(), 1);
    for (int i = 0; i < 10 && m_pState->GetSecretWorldHighlight() < 1.0f; ++i)
        Step(0.1);
    ASSERT_EQ(m_pState->GetSecretWorldHighlight(), 1.0f);
    Step(0.1);
    EXPECT_EQ(m_pState->GetSecretWorldHighlight(), 1.0f) << "never above 1";

    // Away from the spot the hint falls and never below 0.
    m_app.SetMouse(5, 5);
    for (int i = 0; i < 20; ++i)
        Step(0.1);
    EXPECT_EQ(m_pState->GetSecretWorldHighlight(), 0.0f);

    // A player saved with the bonus chapter open, in the menu the application makes next.
    TestSupport::SSavedProfile unlocked;
    unlocked.bBonus = true;
    LoadSavedStepMenu(unlocked);
    Settle();
    ASSERT_TRUE(m_pProfile->m_bBonus);
    // The new menu's scene gets the same spot.
    ASSERT_EQ(SecretWorldCentre(), centre);
    m_app.SetMouse(static_cast<int32_t>(centre.x), static_cast<int32_t>(centre.y));
    Step();
    EXPECT_EQ(Cursor(), 4);
    // A press plays the bonus chapter and ends the step before the command posted earlier runs.
    m_pState->PostCommand(M::CMD_SHOW_EXIT);
    m_app.PressLeft(static_cast<int32_t>(centre.x), static_cast<int32_t>(centre.y));
    Step();
    m_app.ReleaseButtons();
    EXPECT_TRUE(m_pState->IsCommandPending());
    EXPECT_TRUE(m_pState->IsStartGameRequested());
    EXPECT_TRUE(m_pProfile->m_bReplay) << "the bonus chapter is asked for";
}

TEST_F(MainMenuStep, TheStepHandsOnTheClickedIdsAndTheTouchGameModeTexts)
{
    LoadStepMenu();
    Settle();
    // A press outside the settled achievements closes them like their close button.
    Open(M::DLG_TROPHY_ROOM);
    Open(M::DLG_ACHIEVEMENTS);
    SetControlVisible(*Dialog(M::DLG_TROPHY_ROOM), true);
    CMenuDialog& achievements = *Dialog(M::DLG_ACHIEVEMENTS);
    achievements.MoveWindow(300, 200, 700, 500);
    m_app.PressLeft(100, 100);
    Step();
    m_app.ReleaseButtons();
    EXPECT_TRUE(achievements.IsClosing());
    EXPECT_EQ(m_pState->GetPendingCommand(), M::CMD_CLOSE_ACHIEVEMENTS);
    Settle();

    // An achievement icon opens its view.
    m_pState->PostCommand(M::CMD_SHOW_ACHIEVEMENTS);
    Settle();
    achievements.Answer(2221);
    Step();
    EXPECT_EQ(m_pState->GetSelectedAchievement(), 103);
    Settle();
    ASSERT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_ACHIEVEMENT_VIEW));

    // Back in the room, a press on the achievement trophy raises the achievements: the raised 1000 takes the place
    // of another id clicked in the same step.
    Dialog(M::DLG_ACHIEVEMENT_VIEW)->Answer(2402);
    Settle();
    achievements.Answer(2220);
    Settle();
    CMenuDialog& room = *Dialog(M::DLG_TROPHY_ROOM);
    ASSERT_EQ(Host().GetCurrentDialog(), &room);
    ASSERT_FALSE(achievements.IsShown());
    const Content::STrophySample& cup = Content::TrophySamples()[2];
    ASSERT_TRUE(cup.bAchievement);
    room.Answer(2006);
    m_app.PressLeft(static_cast<int32_t>(cup.x) + 70, static_cast<int32_t>(cup.y) + 90);
    Step();
    m_app.ReleaseButtons();
    EXPECT_FALSE(m_pState->AreAchievementsRaised());
    EXPECT_EQ(m_pState->GetPendingCommand(), M::CMD_SHOW_ACHIEVEMENTS);
    Settle();
    EXPECT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_ACHIEVEMENTS));
    EXPECT_FALSE(room.IsClosing()) << "the raised id replaced the room's close";
    Settle();

    // Touch input: the texts of the settled game-mode dialog check their radio buttons.
    m_app.SetTouch(3);
    Open(M::DLG_GAME_MODE);
    CMenuDialog& mode = *Dialog(M::DLG_GAME_MODE);
    Engine::Controls::CBaseControl& normal = *mode.GetChildByID(1508);
    Engine::Controls::CBaseControl& expert = *mode.GetChildByID(1509);
    normal.m_nStyle |= STYLE_CHECKED;
    const Engine::Geometry::CIntRect text = mode.GetChildByID(1516)->GetScreenOffset();
    m_app.PressLeft(text.left + 1, text.top + 1);
    Step();
    m_app.ReleaseButtons();
    EXPECT_NE(expert.m_nStyle & STYLE_CHECKED, 0u);
    EXPECT_EQ(normal.m_nStyle & STYLE_CHECKED, 0u);
    m_app.SetTouch(0);
}

TEST_F(MainMenuStep, AutoPlayPressesPlayAndChoosesTheGameModeOnce)
{
    LoadStepMenu();
    Settle();
    m_app.SetAutoPlay(true);
    for (int i = 0; i < 80 && !m_pState->IsStartGameRequested(); ++i)
        Step(0.05);
    EXPECT_TRUE(m_pState->HasAutoPlayChosenGameMode());
    EXPECT_TRUE(m_pProfile->m_bGameModeChosen);
    EXPECT_TRUE(m_pState->IsStartGameRequested());
    m_app.SetAutoPlay(false);
}

TEST_F(MainMenuStep, TheChainBreaksOnceAndTheQueuedGravesPlayOneAfterAnotherWithoutHints)
{
    // The profile as the fifth chapter's end saves it: the bonus chapter unlocked and the graves its connectors
    // showed waiting; the menu the application opens next plays them.
    TestSupport::SSavedProfile saved;
    saved.bFinalChapter = true;
    saved.bBonus = true;
    saved.pendingIds = {3, 5};
    LoadSavedStepMenu(saved);
    // The pointer rests on grave 3's hint area, which the played grave opens: the hint stays dark while the
    // graves play.
    const std::vector<SGraveArea>& areas = m_pState->GetGraveHints()->GetAreas();
    const auto grave3 = std::find_if(areas.begin(), areas.end(), [](const SGraveArea& a) { return a.nGrave == 3; });
    ASSERT_NE(grave3, areas.end());
    const auto nArea = static_cast<size_t>(grave3 - areas.begin());
    m_app.SetMouse(static_cast<int32_t>((grave3->fLeft + grave3->fRight) * 0.5f),
                   static_cast<int32_t>((grave3->fTop + grave3->fBottom) * 0.5f));
    for (int i = 0; i < 200 && m_pState->IsFadingFromBlack(); ++i) {
        Step(0.05);
        if (m_pState->IsFadingFromBlack()) {
            EXPECT_FALSE(CSceneTimeline::HasEntry(*m_pState, "broken_chain")) << "nothing plays under the fade";
            EXPECT_FALSE(CSceneTimeline::HasEntry(*m_pState, "grave3")) << "nothing plays under the fade";
        }
    }
    for (int i = 0; i < 10 && !CSceneTimeline::HasEntry(*m_pState, "broken_chain"); ++i)
        Step();
    const double fStart = m_fNow;
    EXPECT_TRUE(CSceneTimeline::HasEntry(*m_pState, "broken_chain"));
    EXPECT_EQ(MenuPlays("chains_action"), 1);
    EXPECT_TRUE(CSceneTimeline::HasEntry(*m_pState, "grave3"));
    EXPECT_FALSE(CSceneTimeline::HasEntry(*m_pState, "grave5"));
    bool bBoth = false;
    double fChainDone = 0.0;
    for (int i = 0; i < 200 && (m_pState->GetChainBreak() != 0 || m_pState->IsGraveAnimationRunning()); ++i) {
        Step(0.05);
        if (m_pState->GetChainBreak() == 0 && fChainDone == 0.0)
            fChainDone = m_fNow;
        bBoth = bBoth || (CSceneTimeline::HasEntry(*m_pState, "grave3") && CSceneTimeline::HasEntry(*m_pState, "grave5"));
        EXPECT_EQ(m_pState->GetGraveHints()->GetAreas()[nArea].fAlpha, 0.0f);
    }
    EXPECT_EQ(m_pState->GetChainBreak(), 0) << "cleared once the break has played";
    EXPECT_GE(fChainDone - fStart, GetPlaceSubSceneDuration(*m_pState->GetSelectorPlace(), "broken_chain"));
    EXPECT_EQ(MenuPlays("chains_action"), 1);
    EXPECT_FALSE(bBoth) << "one grave at a time";
    EXPECT_FALSE(m_pState->IsGraveAnimationRunning());
    EXPECT_EQ(MenuPlays("mainmenu_grave"), 2);
    EXPECT_GE(m_fNow - fStart, GetPlaceSubSceneDuration(*m_pState->GetSelectorPlace(), "grave3") +
                                   GetPlaceSubSceneDuration(*m_pState->GetSelectorPlace(), "grave5"));
    Step(0.1);
    EXPECT_NEAR(m_pState->GetGraveHints()->GetAreas()[nArea].fAlpha, 0.2f, 1e-5f)
        << "the hints follow the pointer again";
}

TEST_F(MainMenuStep, NewIdsWithoutAGravesSubSceneQueueNothingAndEndTheGraveAnimation)
{
    LoadStepMenu();
    Settle();
    // The first coin's achievement and a number past the graves.
    for (int32_t nId : {501, 9}) {
        m_pProfile->AddPendingId(nId);
        m_pState->ApplyProfile(m_pProfile);
        ASSERT_TRUE(m_pState->IsGraveAnimationRunning()) << nId;
        ASSERT_TRUE(m_pState->GetPendingGraves().empty()) << nId;
        ASSERT_EQ(m_pState->GetGraveIndex(), 0) << nId;
        Step();
        EXPECT_FALSE(m_pState->IsGraveAnimationRunning()) << nId;
        EXPECT_FALSE(CSceneTimeline::HasEntry(*m_pState, "grave3")) << nId;
    }
    EXPECT_EQ(MenuPlays("mainmenu_grave"), 0);
}

TEST_F(MainMenuStep, TheZoomPlaysItsSubSceneForwardInAndBackwardOut)
{
    LoadStepMenu();
    Settle();
    PlaceSDK::CPlaceFile& selector = *m_pState->GetSelectorPlace();
    PlaceSDK::CPlaceLayer& freemode = *selector.GetLayer("freemode")->GetLayer();
    PlaceSDK::CPlaceObject& stamp =
        PlaceSDK::CPlaceFile::FindObject(*selector.GetLayer("zoom")->GetLayer(), "complete1")->GetObject();

    m_pState->StartChapterZoom(true, true);
    Step(0.25);
    EXPECT_NEAR(SceneTime(), 0.25, 1e-6);
    EXPECT_NEAR(freemode.GetObjects()[0]->GetColor().a, 0.25f, 0.01f);
    EXPECT_NEAR(stamp.GetColor().a, 0.75f, 0.01f);
    for (int i = 0; i < 4; ++i)
        Step(0.25);
    EXPECT_FALSE(m_pState->GetZoomTween());
    EXPECT_TRUE(m_pState->IsChapterView());
    EXPECT_EQ(freemode.GetObjects()[0]->GetColor().a, 1.0f);
    EXPECT_EQ(stamp.GetColor().a, 0.0f);

    // Out without the layer: backward through the sub-scene, and the main dialog takes input again.
    SetControlBlocked(*Dialog(M::DLG_MAIN), true);
    m_pState->StartChapterZoom(false, false);
    Step(0.25);
    EXPECT_NEAR(SceneTime(), 0.75, 1e-6);
    EXPECT_EQ(freemode.GetObjects()[0]->GetColor().a, 1.0f) << "the layer does not fade";
    EXPECT_NE(Dialog(M::DLG_MAIN)->m_nStyle & STYLE_INPUT_BLOCKED, 0u);
    for (int i = 0; i < 4; ++i)
        Step(0.25);
    EXPECT_FALSE(m_pState->IsChapterView());
    EXPECT_EQ(Dialog(M::DLG_MAIN)->m_nStyle & STYLE_INPUT_BLOCKED, 0u);
}

}  // namespace
