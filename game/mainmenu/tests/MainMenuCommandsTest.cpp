// The main menu's deferred commands and what a click on each control id does.

#include "engine/controls/Edit.h"
#include "engine/core/Logger.h"
#include "engine/sound/SoundManager.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/menu/MenuStatic.h"

#include <fstream>
#include <iterator>

#include "game/mainmenu/tests/MenuFixture.h"
#include "tests/support/SavedProfiles.h"

namespace {

using Engine::Controls::STYLE_CHECKED;
using Engine::Controls::STYLE_INPUT_BLOCKED;
using Engine::Controls::STYLE_VISIBLE;
using M = CMainMenuState;

// Drives a loaded main menu through posted commands and control clicks, then checks the current
// dialog, the pending and current command, and what the profile, sound volumes and log hold
// afterwards. LoadMenu writes the content, opens it, sets up the profile and only then builds the
// menu. Click runs everything a click starts; tests that look at a state in between call
// OnControlClicked and RunPendingCommand themselves. Tests that vary an application setting build
// their own application, so that the setting is in place before the content is opened.
class MainMenuCommands : public CMenuFixture {
protected:
    // A loaded menu with a profile (new, or the saved one loaded from the saved profiles), its first dialog faded in.
    void LoadMenu(bool bProfile = true, const TestSupport::SSavedProfile* pSaved = nullptr)
    {
        // The files have to exist before OpenContent is pointed at their directory.
        Content::WriteChapterData(m_dir.Path());
        Content::WriteMenuData(m_dir.Path());
        m_app.OpenContent(m_dir.File("data"));
        // A saved profile takes precedence over bProfile. With neither, m_pProfile stays null and
        // the menu opens by asking for a first profile.
        if (pSaved != nullptr)
            m_pProfile = &TestSupport::LoadSavedProfile(m_app, m_dir.Path(), *pSaved);
        else if (bProfile)
            m_pProfile = &m_app.AddActiveProfile();
        m_pState = Engine::CRefPtr<CMainMenuState>(new CMainMenuState(&m_app, true));
        m_pState->Load();
        Settle();
    }
    // A new menu over the same content with the saved profile loaded as the game's start loads it.
    void ReloadMenu(const TestSupport::SSavedProfile& saved)
    {
        // The old menu is released before the profiles are loaded again, so it does not live on
        // beside the new one.
        m_pState = nullptr;
        m_pProfile = &TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
        m_pState = Engine::CRefPtr<CMainMenuState>(new CMainMenuState(&m_app, true));
        m_pState->Load();
        Settle();
    }
    // The update step's command part until nothing is pending and no dialog fades.
    void Settle() { SettleCommands(); }
    // A click, then everything it starts.
    void Click(int32_t nId)
    {
        // Settling at once hides the steps in between: by the time this returns, a posted command
        // has run and the fades are over.
        m_pState->OnControlClicked(nId);
        Settle();
    }
    CMenuDialogHost& Host() const { return *m_pState->GetHost(); }
    CMenuDialog* Dialog(M::EDialog eDialog) const { return m_pState->GetDialog(eDialog); }
    Engine::Controls::CBaseControl& ChildOf(M::EDialog eDialog, int32_t nId) const
    {
        // The dialog must have a child of that id, as the result is dereferenced directly. Ids are
        // looked up within one dialog, so 1201 can name a field in both the create and the rename
        // dialog.
        return *Dialog(eDialog)->GetChildByID(nId);
    }
    static bool Shown(const Engine::Controls::CBaseControl& control) { return (control.m_nStyle & STYLE_VISIBLE) != 0; }
    // Makes the dialog current at once.
    void Open(M::EDialog eDialog) { Host().OpenDialog(Dialog(eDialog), false, 0.0); }

    // Refers to a profile the application provides; ReloadMenu points it at the newly loaded one.
    CQuestProfile* m_pProfile = nullptr;
};

// Pending commands have one slot, not a queue: the exit posted second overwrites the extras, and
// RunPendingCommand leaves the slot alone as long as the current dialog fades.
TEST_F(MainMenuCommands, ACommandWaitsForTheCurrentDialogsTransitionAndALaterPostReplacesIt)
{
    LoadMenu();
    CMenuDialog& main = *Dialog(M::DLG_MAIN);
    // LoadMenu has already settled the fades, so a new one is started to give the command
    // something to wait for.
    main.Show(0.0);
    ASSERT_TRUE(main.IsFading());
    m_pState->PostCommand(M::CMD_SHOW_EXTRAS);
    m_pState->PostCommand(M::CMD_SHOW_EXIT);
    m_pState->RunPendingCommand();
    EXPECT_TRUE(m_pState->IsCommandPending()) << "waits while the dialog fades";
    EXPECT_EQ(m_pState->GetCurrentCommand(), M::CMD_IDLE);
    while (main.IsFading())
        Tick(0.05);
    // Blocked by hand, so that the cleared flag below can only come from running the command.
    SetControlBlocked(main, true);
    m_pState->RunPendingCommand();
    EXPECT_FALSE(m_pState->IsCommandPending());
    EXPECT_EQ(main.m_nStyle & STYLE_INPUT_BLOCKED, 0u) << "unblocked before the command runs";
    EXPECT_EQ(m_pState->GetCurrentCommand(), M::CMD_SHOW_EXIT);
    EXPECT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_EXIT));
    EXPECT_NE(Host().GetCurrentDialog(), Dialog(M::DLG_EXTRAS)) << "the replaced command never ran";
    // Once run it stays the current command.
    m_pState->RunPendingCommand();
    EXPECT_EQ(m_pState->GetCurrentCommand(), M::CMD_SHOW_EXIT);
}

TEST_F(MainMenuCommands, UnknownCommandsAndIdsDoNothing)
{
    LoadMenu();
    CMenuDialog* pBefore = Host().GetCurrentDialog();
    // The numbers are still recorded as the current command and leave the pending slot, even a
    // negative one; only the dialog stays as it was.
    for (int32_t nCommand : {int32_t{M::CMD_INSTALL_FINISHED}, 49, -3}) {
        m_pState->PostCommand(nCommand);
        Settle();
        EXPECT_EQ(m_pState->GetCurrentCommand(), nCommand);
        EXPECT_EQ(Host().GetCurrentDialog(), pBefore);
        EXPECT_FALSE(m_pState->IsCommandPending());
    }
    Click(4242);
    EXPECT_EQ(Host().GetCurrentDialog(), pBefore);
}

TEST_F(MainMenuCommands, CancellingTheExitClosesItAndReturnsToTheMainDialog)
{
    LoadMenu();
    Click(1003);
    ASSERT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_EXIT));
    // Not Click, which would settle and so hide both the closing fade and the waiting command.
    m_pState->OnControlClicked(1011);
    EXPECT_TRUE(Dialog(M::DLG_EXIT)->IsClosing());
    EXPECT_EQ(m_pState->GetPendingCommand(), M::CMD_CANCEL_EXIT);
    // The command is offered at every step of the fade, which shows that it is refused right up to
    // the end and not just at the start.
    while (Dialog(M::DLG_EXIT)->IsFading()) {
        m_pState->RunPendingCommand();
        ASSERT_NE(m_pState->GetCurrentCommand(), M::CMD_CANCEL_EXIT) << "ran before the closing ended";
        Tick(0.05);
    }
    m_pState->RunPendingCommand();
    EXPECT_EQ(m_pState->GetCurrentCommand(), M::CMD_CANCEL_EXIT);
    EXPECT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_MAIN));
    EXPECT_EQ(Dialog(M::DLG_MAIN)->GetAlpha(), 1.0f) << "opened at once";
    EXPECT_FALSE(Shown(*Dialog(M::DLG_EXIT)));
    // Running the cancel posts the idle command in turn. Nothing settles here, so that follow-up
    // is still waiting.
    EXPECT_TRUE(m_pState->IsCommandPending());
    EXPECT_EQ(m_pState->GetPendingCommand(), M::CMD_IDLE);
}

TEST_F(MainMenuCommands, TheProfileDialogsFillTheirNameFields)
{
    LoadMenu(false);
    // The load asked for the first profile: its edit holds the proposed name, all selected, ten at most.
    EXPECT_EQ(m_pState->GetCurrentCommand(), M::CMD_SHOW_FIRST_PROFILE);
    auto& first = dynamic_cast<Engine::Controls::CEdit&>(ChildOf(M::DLG_FIRST_PROFILE, 1701));
    EXPECT_STREQ(first.GetText().CStr(), "Player");
    EXPECT_EQ(first.m_nSelStart, 0);
    // "Player" has six characters, so a selection from 0 to 6 covers the whole name and typing
    // replaces it.
    EXPECT_EQ(first.m_nSelEnd, 6);
    EXPECT_EQ(first.m_nMaxLength, 10);
    EXPECT_STREQ(ChildOf(M::DLG_FIRST_PROFILE, 1702).GetText().CStr(), "Enter your name");

    // OK of the profiles dialog without a profile does nothing.
    Open(M::DLG_PROFILES);
    Click(1104);
    EXPECT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_PROFILES));
    EXPECT_FALSE(Dialog(M::DLG_PROFILES)->IsClosing());

    auto& name = dynamic_cast<Engine::Controls::CEdit&>(ChildOf(M::DLG_PROFILE_CREATE, 1201));
    // Leftover text makes the check meaningful: opening the create dialog has to clear the field,
    // not merely find it empty.
    name.SetText("old");
    Click(1101);
    EXPECT_STREQ(name.GetText().CStr(), "");
    EXPECT_STREQ(ChildOf(M::DLG_PROFILE_CREATE, 1203).GetText().CStr(), "New player");
    EXPECT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_PROFILE_CREATE));
    EXPECT_EQ(name.m_nMaxLength, 10);
    EXPECT_TRUE(name.HasFocus());
    EXPECT_EQ(m_pState->GetCurrentCommand(), M::CMD_SHOW_CREATE_PROFILE);
}

TEST_F(MainMenuCommands, TheNameDialogsSitHigherWithTouchInput)
{
    // Each pass has its own directory and application, because touch input is set before the
    // content is opened and the menu is built.
    for (int32_t nTouch : {0, 1}) {
        TestSupport::CTempDir dir;
        TestSupport::CGameTestApp app;
        app.SetTouch(nTouch);
        Content::WriteChapterData(dir.Path());
        Content::WriteMenuData(dir.Path());
        app.OpenContent(dir.File("data"));
        Engine::CRefPtr<CMainMenuState> pState(new CMainMenuState(&app, false));
        pState->Load();
        pState->PostCommand(M::CMD_SHOW_CREATE_PROFILE);
        pState->RunPendingCommand();
        CMenuDialog& dialog = *pState->GetDialog(M::DLG_PROFILE_CREATE);
        const int32_t nHeight = dialog.m_rcWindow.bottom - dialog.m_rcWindow.top;
        // On a screen 768 high, touch input raises the dialog by a quarter of that, 192. A dialog
        // 300 high would have its top at 234 when centred and at 42 with touch.
        const int32_t nCentred = (768 - nHeight) / 2;
        EXPECT_EQ(dialog.m_rcWindow.top, nTouch != 0 ? nCentred - 768 / 4 : nCentred) << "touch " << nTouch;
    }
}

TEST_F(MainMenuCommands, TheChapterViewButtonOfTheExtrasFollowsTheBonusChapterLock)
{
    // A new player's bonus chapter is locked.
    LoadMenu();
    ASSERT_FALSE(m_pProfile->m_bBonus);
    Open(M::DLG_EXTRAS);
    // While locked, the button leads to a dialog with an explanation, and the chapter view stays
    // off. Button 1807 goes back to the extras.
    Click(1806);
    EXPECT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_EXTRAS_CLOSED));
    EXPECT_STREQ(ChildOf(M::DLG_EXTRAS_CLOSED, 1808).GetText().CStr(), "The chapter view opens once the story is told");
    EXPECT_FALSE(m_pState->IsChapterView());
    Click(1807);
    EXPECT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_EXTRAS));
    EXPECT_FALSE(Shown(*Dialog(M::DLG_EXTRAS_CLOSED)));

    // A player saved with the story finished once has it open: the menu the application makes next for them.
    TestSupport::SSavedProfile finished;
    finished.bBonus = true;
    ReloadMenu(finished);
    ASSERT_TRUE(m_pProfile->m_bBonus);
    Open(M::DLG_EXTRAS);
    // Clicked without settling, so that the command can be seen in the pending slot before it
    // runs.
    m_pState->OnControlClicked(1806);
    EXPECT_EQ(m_pState->GetPendingCommand(), M::CMD_SHOW_CHAPTER_VIEW);
    Settle();
    EXPECT_TRUE(m_pState->IsChapterView());
    EXPECT_TRUE(Shown(*Dialog(M::DLG_BACK)->GetChildByID(1113))) << "the trophy button shows with achievements";
}

TEST_F(MainMenuCommands, CancellingTheOptionsRestoresTheVolumesOnlyWithAchievements)
{
    // The same steps run under both settings; only with achievements are the volumes from the
    // dialog's opening put back.
    for (bool bAchievements : {true, false}) {
        TestSupport::CTempDir dir;
        TestSupport::CGameTestApp app;
        app.ReadAchievementsSetting(bAchievements);
        Content::WriteChapterData(dir.Path());
        Content::WriteMenuData(dir.Path());
        app.OpenContent(dir.File("data"));
        app.AddActiveProfile();
        Engine::CRefPtr<CMainMenuState> pState(new CMainMenuState(&app, false));
        pState->Load();
        CSoundManager& sound = CSoundManager::GetInstance();
        // The sound manager is one instance shared by both passes, so each pass sets its starting
        // volumes itself, before the options open and can note them.
        sound.SetGroupVolume(0, 0.5f);
        sound.SetGroupVolume(1, 0.25f);
        pState->PostCommand(M::CMD_SHOW_OPTIONS);
        pState->RunPendingCommand();
        // Stands in for the player changing the volumes while the dialog is open.
        sound.SetGroupVolume(0, 0.9f);
        sound.SetGroupVolume(1, 0.8f);
        pState->PostCommand(M::CMD_CANCEL_OPTIONS);
        // The options dialog's fade in ends; the cancel waits for it.
        CMenuDialog* pOptions = pState->GetHost()->GetCurrentDialog();
        // Bounded at 100 steps of 0.05, five seconds of fading, so a fade that never ends fails
        // the assertion below instead of hanging the test.
        for (int i = 0; i < 100 && pOptions->IsFading(); ++i)
            pOptions->Update(0.0, 0.05);
        ASSERT_FALSE(pOptions->IsFading());
        pState->RunPendingCommand();
        // Group 0 goes from 0.5 to 0.9 while the dialog is open: the cancel gives 0.5 again with
        // achievements and leaves 0.9 without them.
        EXPECT_FLOAT_EQ(sound.GetGroupVolume(0), bAchievements ? 0.5f : 0.9f);
        EXPECT_FLOAT_EQ(sound.GetGroupVolume(1), bAchievements ? 0.25f : 0.8f);
        EXPECT_EQ(pState->GetHost()->GetCurrentDialog(), pState->GetDialog(M::DLG_MAIN));
        EXPECT_EQ(pState->GetPendingCommand(), M::CMD_IDLE);
    }
}

TEST_F(MainMenuCommands, ApplyingTheGameModeStoresItAndStartsTheGame)
{
    LoadMenu();
    TestSupport::CTempDir logDir;
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    const std::string logPath = logDir.File("survey.log");
    log.SetPath(logPath.c_str());
    log.SetSurveyLogging(true);
    // Closing after each write lets the test read the file back although the logger itself lives
    // on.
    log.SetCloseAfterWrite(true);

    Click(1001);
    ASSERT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_GAME_MODE)) << "no mode chosen yet";
    // The choice is made by setting the button's checked flag directly; button 1506 then reads it
    // and applies the mode.
    ChildOf(M::DLG_GAME_MODE, 1509).m_nStyle |= STYLE_CHECKED;
    Click(1506);
    // The logger is a single shared instance, so it is turned away from the temporary directory's
    // file before the results are checked.
    log.SetSurveyLogging(false);
    log.SetPath("");
    EXPECT_TRUE(m_pProfile->m_bExpertMode);
    EXPECT_TRUE(m_pProfile->m_bGameModeChosen);
    EXPECT_TRUE(m_pState->IsStartGameRequested() && m_pState->IsStartingGame());
    EXPECT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_MAIN));
    // The main dialog is current again but takes no input, so no further click can interfere with
    // the starting game.
    EXPECT_NE(Dialog(M::DLG_MAIN)->m_nStyle & STYLE_INPUT_BLOCKED, 0u);
    EXPECT_FALSE(Shown(*Dialog(M::DLG_GAME_MODE)));
    std::ifstream in(logPath);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("SURVEY: GAME_MODE_EXPERT = 1"), std::string::npos) << text;

    // With the mode chosen, play starts the game at once: in the menu the application makes next for the profile.
    m_pState = nullptr;
    m_pState = Engine::CRefPtr<CMainMenuState>(new CMainMenuState(&m_app, true));
    m_pState->Load();
    Settle();
    // A new menu begins with neither flag set, though its profile has a mode; the click alone has
    // to raise them.
    ASSERT_FALSE(m_pState->IsStartGameRequested() || m_pState->IsStartingGame());
    Click(1602);
    EXPECT_TRUE(m_pState->IsStartGameRequested() && m_pState->IsStartingGame());
}

TEST_F(MainMenuCommands, CreditsExitAndNameErrorCommands)
{
    LoadMenu();
    m_pState->PostCommand(M::CMD_SHOW_CREDITS);
    Settle();
    EXPECT_EQ(m_pState->GetResult(), 7);
    EXPECT_TRUE(m_pState->IsCreditsFading());
    EXPECT_FALSE(m_pState->HasCreditsFlag());

    Click(1003);
    // Set to another value first, so that the 1 below proves the exit command changed the cursor.
    Desktop().SetCursorId(0);
    m_pState->OnControlClicked(1010);
    m_pState->RunPendingCommand();
    EXPECT_EQ(Desktop().GetCursorId(), 1);
    EXPECT_TRUE(Dialog(M::DLG_EXIT)->IsClosing());
    EXPECT_TRUE(m_pState->IsQuitFading());
    // Nothing has advanced the time since the command ran, so the fade has begun but is still at
    // its starting level.
    EXPECT_EQ(m_pState->GetQuitFadeLevel(), 0.0f);

    // The name error returns to the dialog and command it interrupted: a rename to another profile's name.
    Settle();
    // A second profile gives the rename a name to collide with.
    m_app.m_pProfiles->AddProfile("Bob");
    Click(1004);
    Click(1102);
    ASSERT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_PROFILE_RENAME));
    ChildOf(M::DLG_PROFILE_RENAME, 1201).SetText("Bob");
    Click(1200);
    ASSERT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_NAME_ERROR));
    // The interrupted command is kept apart, because the current command is by now the name error
    // itself. Button 2120 uses it to find the way back.
    ASSERT_EQ(m_pState->GetNameErrorCommand(), M::CMD_SHOW_RENAME_PROFILE);
    ASSERT_EQ(m_pState->GetCurrentCommand(), M::CMD_SHOW_NAME_ERROR);
    Click(2120);
    EXPECT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_PROFILE_RENAME));
    EXPECT_FALSE(Shown(*Dialog(M::DLG_NAME_ERROR)));
    EXPECT_EQ(m_pState->GetCurrentCommand(), M::CMD_SHOW_RENAME_PROFILE);
    EXPECT_TRUE(ChildOf(M::DLG_PROFILE_RENAME, 1201).HasFocus());
}

TEST_F(MainMenuCommands, TheAchievementIconsShowTheProfilesProgressAndAClickedIconFillsTheView)
{
    TestSupport::SSavedProfile saved;
    // One earned tier in the 3xx series and nothing in the first icon's series gives the test an
    // earned and an unearned icon to compare.
    saved.earnedAchievements = {305};
    LoadMenu(true, &saved);
    m_pState->PostCommand(M::CMD_SHOW_ACHIEVEMENTS);
    Settle();
    ASSERT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_ACHIEVEMENTS));
    // The seventh icon stands for the tiered 3xx series and shows its highest earned tier.
    auto& tiered = dynamic_cast<CMenuAchievmentButton&>(ChildOf(M::DLG_ACHIEVEMENTS, 2227));
    EXPECT_EQ(tiered.GetAchievementId(), 305);
    EXPECT_TRUE(tiered.IsEarned());
    // The cast is to a reference, so a control of another type throws and fails the test instead
    // of yielding null.
    auto& first = dynamic_cast<CMenuAchievmentButton&>(ChildOf(M::DLG_ACHIEVEMENTS, 2221));
    EXPECT_EQ(first.GetAchievementId(), 103);
    EXPECT_FALSE(first.IsEarned());

    Click(2227);
    EXPECT_EQ(m_pState->GetSelectedAchievement(), 305);
    EXPECT_EQ(Host().GetCurrentDialog(), Dialog(M::DLG_ACHIEVEMENT_VIEW));
    EXPECT_STREQ(ChildOf(M::DLG_ACHIEVEMENT_VIEW, 2107).GetText().CStr(), "Achievement 305");
    EXPECT_STREQ(ChildOf(M::DLG_ACHIEVEMENT_VIEW, 2103).GetText().CStr(), "Earned by player");
    // The view's picture tells the two states apart by frame: 0 for an earned achievement, 1 for
    // one still to earn.
    EXPECT_EQ(dynamic_cast<CMenuStatic&>(ChildOf(M::DLG_ACHIEVEMENT_VIEW, 2101)).GetSpriteFrame(), 0);

    // An icon of a series not earned yet shows what is still to do.
    Open(M::DLG_ACHIEVEMENTS);
    Click(2221);
    EXPECT_EQ(m_pState->GetSelectedAchievement(), 103);
    EXPECT_STREQ(ChildOf(M::DLG_ACHIEVEMENT_VIEW, 2103).GetText().CStr(), "Still to earn");
    EXPECT_EQ(dynamic_cast<CMenuStatic&>(ChildOf(M::DLG_ACHIEVEMENT_VIEW, 2101)).GetSpriteFrame(), 1);
}

}  // namespace
