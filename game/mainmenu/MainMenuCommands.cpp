// The menu's screens change only through deferred commands: a click starts the closing of the open dialog and posts
// a command, which runs once that dialog's transition has ended.

#include "game/mainmenu/MainMenuState.h"

#include "engine/controls/DesktopManager.h"
#include "engine/controls/Edit.h"
#include "engine/core/Logger.h"
#include "engine/core/PlayerProfile.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundManager.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/mainmenu/MenuDialogHost.h"
#include "game/mainmenu/QuestOptionsDlg.h"
#include "game/mainmenu/TrophyRoom.h"

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;

namespace {

// OnControlClicked tests this range before its switch, and CMD_POST_ACHIEVEMENT counts from its
// first id to find an icon.
constexpr int32_t kFirstAchievementIcon = 2221;
constexpr int32_t kLastAchievementIcon = 2238;
// What a failed save tells the player when the locale has no "CONFIG_SAVE_ERROR" of its own.
constexpr const char* kSaveFailedText = "The game could not be saved";

Engine::CString LocaleText(Engine::CApplication* pApp, const char* pId)
{
    return pApp->GetLocaleManager().FindString(pId);
}

}  // namespace

// There is a single slot: a second post before the first has run replaces it.
void CMainMenuState::PostCommand(int32_t nCommand)
{
    m_nPendingCommand = nCommand;
    m_bCommandPending = true;
}

// Runs at most one command per call. While the current dialog is fading the command stays pending,
// so this has to be called again until the transition is over.
void CMainMenuState::RunPendingCommand()
{
    if (!m_bCommandPending)
        return;
    CMenuDialog* pCurrent = m_pHost ? m_pHost->GetCurrentDialog() : nullptr;
    if (pCurrent != nullptr && pCurrent->IsFading())
        return;
    // The block is lifted before the command runs, so a block that the command itself sets on this
    // dialog stays in force.
    if (pCurrent != nullptr)
        SetControlBlocked(*pCurrent, false);
    // Cleared before the handler is called, because handlers post follow-up commands; clearing it
    // afterwards would lose them.
    m_bCommandPending = false;
    m_nCurrentCommand = m_nPendingCommand;
    OnDialogCommand();
    // The notice waits until no follow-up is pending, as it would take the only slot. When
    // CMD_APPLY_OPTIONS fails to save, it has already posted CMD_IDLE, so the player is told after
    // CMD_IDLE has run.
    if (m_bSaveFailed && !m_bCommandPending && m_nCurrentCommand != CMD_SHOW_NAME_ERROR) {
        // Told once the command's dialogs stand where it left them, over the one that is current then.
        m_bSaveFailed = false;
        const Engine::CString* pText = GetGameApp()->GetLocaleManager().FindStringPtr("CONFIG_SAVE_ERROR");
        Child(DLG_NAME_ERROR, 2121).SetText(pText != nullptr ? *pText : Engine::CString(kSaveFailedText));
        // The command and the dialog are kept so that CMD_CLOSE_NAME_ERROR can return to both.
        m_nNameErrorCommand = m_nCurrentCommand;
        m_pNameErrorDialog = CRefPtr<CMenuDialog>(m_pHost ? m_pHost->GetCurrentDialog() : nullptr);
        PostCommand(CMD_SHOW_NAME_ERROR);
    }
}

// Only records a failure. RunPendingCommand shows the notice later, so a handler can save in the
// middle of changing dialogs.
void CMainMenuState::SaveConfig()
{
    if (!GetGameApp()->SaveConfig())
        m_bSaveFailed = true;
}

// The high position needs both bHigh and touch input; otherwise the dialog is centred normally.
// The dialog has to exist, as the pointer is dereferenced unchecked.
void CMainMenuState::CenterAndOpen(EDialog eDialog, bool bHigh)
{
    CMenuDialog& dialog = *GetDialog(eDialog);
    if (bHigh && GetGameApp()->IsTouchInputEnabled())
        m_pHost->CenterDialogHigh(dialog);
    else
        m_pHost->CenterDialog(dialog);
    m_pHost->OpenDialog(&dialog, true, 0.0);
}

// Hides one dialog and returns to another. The dialog being left may be absent.
void CMainMenuState::BackTo(EDialog eFrom, EDialog eTo)
{
    if (CMenuDialog* pFrom = GetDialog(eFrom))
        SetControlVisible(*pFrom, false);
    m_pHost->OpenDialog(GetDialog(eTo), false, 0.0);
}

// Does nothing for a dialog that was not built. RunPendingCommand lifts a block only from the
// dialog that is current when a command runs, so a dialog hidden here can stay blocked until it is
// unblocked by name or becomes current.
void CMainMenuState::BlockAndHide(EDialog eDialog)
{
    if (CMenuDialog* pDialog = GetDialog(eDialog)) {
        SetControlBlocked(*pDialog, true);
        SetControlVisible(*pDialog, false);
    }
}

void CMainMenuState::StartClosing(EDialog eDialog)
{
    if (CMenuDialog* pDialog = GetDialog(eDialog))
        pDialog->Close();
}

// Shows a dialog for typing a name: it is placed and shown first, then its edit gets the focus.
// The length limit is set on each showing and applies only if the control really is an edit.
void CMainMenuState::ShowNameDialog(EDialog eDialog, int32_t nEditId)
{
    CMenuDialog& dialog = *GetDialog(eDialog);
    if (GetGameApp()->IsTouchInputEnabled())
        m_pHost->CenterDialogHigh(dialog);
    else
        m_pHost->CenterDialog(dialog);
    m_pHost->ShowDialog(&dialog);
    CBaseControl& edit = Child(eDialog, nEditId);
    edit.SetFocus();
    if (auto* pEdit = dynamic_cast<Engine::Controls::CEdit*>(&edit))
        pEdit->m_nMaxLength = kNameLength;
}

// Carries out m_nCurrentCommand. Commands that open a screen mostly just place and open its
// dialog; those that close one reopen the dialog behind it and usually post a further command,
// CMD_IDLE or the one that shows the parent. That follow-up also replaces m_nCurrentCommand, which
// the name dialogs' buttons read.
void CMainMenuState::OnDialogCommand()
{
    Engine::CGameApplication* pApp = GetGameApp();
    CQuestProfile* pProfile = pApp->GetProfileObject();
    const bool bAchievements = pApp->AreAchievementsEnabled();
    CSoundManager& sound = CSoundManager::GetInstance();
    // Without achievements their dialogs were never built, so their commands (however they were posted, the room's
    // achievement trophy among them) have nothing to show.
    if (m_nCurrentCommand >= CMD_SHOW_ACHIEVEMENTS && m_nCurrentCommand <= CMD_SHOW_ACHIEVEMENT_POST &&
        GetDialog(DLG_ACHIEVEMENTS) == nullptr)
        return;
    switch (m_nCurrentCommand) {
    case CMD_IDLE:
        // The platform's first hook does nothing here.
        break;
    case CMD_SHOW_PROFILES:
        // The name and delete dialogs reopen the list themselves and then post this command, so
        // the list may be current already and must not be opened twice.
        if (m_pHost->GetCurrentDialog() != GetDialog(DLG_PROFILES)) {
            SetControlBlocked(*GetDialog(DLG_PROFILES), false);
            CenterAndOpen(DLG_PROFILES);
        }
        break;
    case CMD_SHOW_CREATE_PROFILE:
        // Control 1201 is the name edit in the create dialog and in the rename dialog alike.
        ShowNameDialog(DLG_PROFILE_CREATE, 1201);
        break;
    case CMD_BACK_TO_PROFILES:
    case CMD_BACK_TO_PROFILES_RENAMED:
    case CMD_BACK_TO_PROFILES_DELETED:
        // Three commands share this way back, so it hides each dialog that may have been open over
        // the list without asking which one it was.
        for (EDialog eDialog : {DLG_PROFILE_CREATE, DLG_PROFILE_RENAME, DLG_PROFILE_DELETE})
            SetControlVisible(*GetDialog(eDialog), false);
        m_pHost->OpenDialog(GetDialog(DLG_PROFILES), false, 0.0);
        // Running this command also moves m_nCurrentCommand off the finished one.
        PostCommand(CMD_SHOW_PROFILES);
        break;
    case CMD_SHOW_RENAME_PROFILE:
        ShowNameDialog(DLG_PROFILE_RENAME, 1201);
        break;
    case CMD_CLOSE_PROFILES:
        BackTo(DLG_PROFILES, DLG_MAIN);
        PostCommand(CMD_IDLE);
        break;
    case CMD_SHOW_DELETE_PROFILE:
        m_pHost->CenterDialog(*GetDialog(DLG_PROFILE_DELETE));
        m_pHost->ShowDialog(GetDialog(DLG_PROFILE_DELETE));
        break;
    case CMD_PROFILE_CREATED:
        SelectListedProfile(true);
        // Creation goes straight to the main menu, so the profile list behind the create dialog
        // has to be hidden too.
        SetControlVisible(*GetDialog(DLG_PROFILES), false);
        BackTo(DLG_PROFILE_CREATE, DLG_MAIN);
        PostCommand(CMD_IDLE);
        break;
    case CMD_SHOW_OPTIONS:
        CenterAndOpen(DLG_OPTIONS);
        if (bAchievements) {
            // Group 1 is the music and group 0 the effects. CMD_CANCEL_OPTIONS puts both values
            // back, undoing changes heard while the dialog was open.
            m_fRememberedMusicVolume = sound.GetGroupVolume(1);
            m_fRememberedEffectsVolume = sound.GetGroupVolume(0);
        }
        break;
    case CMD_CANCEL_OPTIONS:
        BackTo(DLG_OPTIONS, DLG_MAIN);
        PostCommand(CMD_IDLE);
        // What plays takes the remembered volumes again, not only the groups.
        if (bAchievements) {
            sound.SetGroup0Volume(m_fRememberedEffectsVolume);
            sound.SetGroup1Volume(m_fRememberedMusicVolume);
        }
        break;
    case CMD_APPLY_OPTIONS:
        BackTo(DLG_OPTIONS, DLG_MAIN);
        PostCommand(CMD_IDLE);
        // The settings are applied only on this path; cancelling never calls ApplySettings.
        if (auto* pOptions = dynamic_cast<CQuestOptionsDlg*>(GetDialog(DLG_OPTIONS)))
            pOptions->ApplySettings();
        // A failed save here is reported after the CMD_IDLE posted above has run.
        if (pApp->IsTouchInputEnabled())
            SaveConfig();
        break;
    case CMD_SHOW_CREDITS:
        // The credits open no dialog here. The fade is set to start from level 0, with its done
        // flag cleared in case an earlier fade left it set.
        m_bCreditsFade = true;
        m_bCreditsFadeDone = false;
        m_fCreditsFadeLevel = 0.0f;
        m_nResult = 7;
        break;
    case CMD_PLAY:
        Engine::CLogger::GetInstance().SurveyStartSession();
        // A profile that already has a mode starts the game at once. Without a profile, or without
        // a chosen mode, the mode dialog comes first and CMD_APPLY_GAME_MODE makes the start
        // request.
        if (pProfile != nullptr && pProfile->m_bGameModeChosen)
            m_bStartGameRequested = m_bStartGame = true;
        else
            CenterAndOpen(DLG_GAME_MODE);
        break;
    case CMD_SHOW_FIRST_PROFILE: {
        CenterAndOpen(DLG_FIRST_PROFILE, true);
        CBaseControl& edit = Child(DLG_FIRST_PROFILE, 1701);
        edit.SetFocus();
        edit.SetText(LocaleText(pApp, "FIRST_PROFILE_NAME"));
        // The selection has to follow SetText, since it covers the text that the edit holds at
        // that moment.
        SelectAllText(edit);
        if (auto* pEdit = dynamic_cast<Engine::Controls::CEdit*>(&edit))
            pEdit->m_nMaxLength = kNameLength;
        Child(DLG_FIRST_PROFILE, 1702).SetText(LocaleText(pApp, "FIRST_PROFILE_MESSAGE"));
        break;
    }
    case CMD_FIRST_PROFILE_CREATED:
        // The platform's seventh hook does nothing here.
        BackTo(DLG_FIRST_PROFILE, DLG_MAIN);
        m_bFlag = false;
        ApplyProfile(pProfile);
        PostCommand(CMD_IDLE);
        break;
    case CMD_SHOW_CHAPTER_VIEW:
        m_bChapterView = true;
        // The marks are prepared before the zoom starts, so the scene does not move in with marks
        // from an earlier profile or state.
        PrepareChapterView();
        StartChapterZoom(true, true);
        // The view fills the screen: the menu's dialogs, the one it was opened from among them, step aside (and take
        // no clicks) until the scene has zoomed out again.
        if (CMenuDialog* pMain = GetDialog(DLG_MAIN))
            SetControlVisible(*pMain, false);
        // The way back out of the view, with achievements or without: nothing else zooms the scene out.
        if (CMenuDialog* pBack = GetDialog(DLG_BACK))
            if (CBaseControl* pWayBack = pBack->FindChild(1113).Get()) {
                // The button is seen and clicked only while its dialog is shown too.
                if (!pBack->IsShownInChain(true)) {
                    // The flag is set only when this command made the dialog visible, which keeps
                    // that case apart from a dialog that was on show already.
                    SetControlVisible(*pBack, true);
                    m_bBackShownForChapterView = true;
                }
                SetControlVisible(*pWayBack, true);
            }
        break;
    case CMD_SHOW_NAME_ERROR:
        CenterAndOpen(DLG_NAME_ERROR);
        break;
    case CMD_SHOW_PROFILE_CORRUPTED:
        CenterAndOpen(DLG_PROFILE_CORRUPTED);
        break;
    case CMD_AFTER_PROFILE_CORRUPTED:
        // The first-profile dialog is posted, not opened here, so it comes up in a later
        // RunPendingCommand.
        PostCommand(CMD_SHOW_FIRST_PROFILE);
        break;
    case CMD_SHOW_EXIT:
        CenterAndOpen(DLG_EXIT);
        break;
    case CMD_CONFIRM_EXIT:
        if (auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(pApp->GetDesktop()))
            pDesktop->SetCursorId(1);
        // Confirming does not end the program on the spot: the dialog is blocked against further
        // clicks and closes while the fade to quitting starts from level 0.
        SetControlBlocked(*GetDialog(DLG_EXIT), true);
        StartClosing(DLG_EXIT);
        m_bQuitFade = true;
        m_fQuitFadeLevel = 0.0f;
        break;
    case CMD_CANCEL_EXIT:
    case CMD_CANCEL_GAME_MODE:
        // Both cancels lead back to the main menu, and the command itself tells which dialog to
        // hide.
        BlockAndHide(m_nCurrentCommand == CMD_CANCEL_EXIT ? DLG_EXIT : DLG_GAME_MODE);
        m_pHost->OpenDialog(GetDialog(DLG_MAIN), false, 0.0);
        PostCommand(CMD_IDLE);
        break;
    case CMD_APPLY_GAME_MODE: {
        // Only the expert button is read; if it is not checked, the mode is normal. The survey
        // gets the choice even when there is no profile to store it in.
        const bool bExpert = (Child(DLG_GAME_MODE, 1509).m_nStyle & Engine::Controls::STYLE_CHECKED) != 0;
        if (pProfile != nullptr) {
            pProfile->m_bExpertMode = bExpert;
            pProfile->m_bGameModeChosen = true;
        }
        Engine::CLogger::GetInstance().SurveyInt("GAME_MODE_EXPERT", bExpert ? 1 : 0);
        BlockAndHide(DLG_GAME_MODE);
        m_pHost->OpenDialog(GetDialog(DLG_MAIN), false, 0.0);
        // The main menu comes back blocked, so it takes no clicks while the game starts. This
        // branch posts nothing, since the next command would lift the block from the current
        // dialog.
        SetControlBlocked(*GetDialog(DLG_MAIN), true);
        m_bStartGameRequested = m_bStartGame = true;
        break;
    }
    case CMD_SHOW_EXTRAS:
        CenterAndOpen(DLG_EXTRAS);
        break;
    case CMD_CLOSE_EXTRAS:
        BackTo(DLG_EXTRAS, DLG_MAIN);
        PostCommand(CMD_IDLE);
        break;
    case CMD_SHOW_EXTRAS_VIEW:
        CenterAndOpen(DLG_EXTRAS_VIEW);
        break;
    case CMD_CLOSE_MUSIC_PLAYER:
        // The menu's own music goes on from the position that OpenMusicPlayer remembered before it
        // silenced the bank.
        if (auto* pBank = dynamic_cast<Engine::Sound::CSampleBankFile*>(GetMusicChannel().Get()))
            pBank->PlayMusic("music", 0, MusicStartOf(m_fRememberedMusicPosition));
        // The return to the extras is shared with the viewer's.
        [[fallthrough]];
    case CMD_CLOSE_EXTRAS_VIEW:
        SetControlBlocked(*GetDialog(DLG_EXTRAS_VIEW), false);
        StartClosing(DLG_EXTRAS_VIEW);
        m_pHost->OpenDialog(GetDialog(DLG_EXTRAS), false, 0.0);
        m_bReleaseExtras = true;
        PostCommand(CMD_SHOW_EXTRAS);
        break;
    case CMD_CLOSE_EXTRAS_CLOSED:
        // Unblocked as well as hidden, so that it can take clicks when the locked notice is opened
        // again.
        SetControlBlocked(*GetDialog(DLG_EXTRAS_CLOSED), false);
        SetControlVisible(*GetDialog(DLG_EXTRAS_CLOSED), false);
        m_pHost->OpenDialog(GetDialog(DLG_EXTRAS), false, 0.0);
        PostCommand(CMD_SHOW_EXTRAS);
        break;
    case CMD_SHOW_MUSIC_PLAYER:
        CenterAndOpen(DLG_MUSIC_PLAYER);
        break;
    case CMD_SHOW_TROPHY_ROOM:
        CenterAndOpen(DLG_TROPHY_ROOM);
        break;
    case CMD_CLOSE_TROPHY_ROOM:
        BackTo(DLG_TROPHY_ROOM, DLG_MAIN);
        PostCommand(CMD_IDLE);
        break;
    case CMD_SHOW_TROPHY_BUY:
        CenterAndOpen(DLG_TROPHY_BUY);
        // The text comes from the trophy room, so it is filled in only if the room exists.
        if (m_pTrophyRoom)
            Child(DLG_TROPHY_BUY, 2012).SetText(ShowTrophyBuyDialog(*pApp, *m_pTrophyRoom));
        break;
    case CMD_TROPHY_BOUGHT:
    case CMD_CANCEL_TROPHY_BUY:
        // A purchase and a cancel end the same way: the buying itself is started by the click on
        // 2010, not by this command.
        BackTo(DLG_TROPHY_BUY, DLG_TROPHY_ROOM);
        PostCommand(CMD_SHOW_TROPHY_ROOM);
        break;
    case CMD_SHOW_TROPHY_ERROR:
        // The message is the room's own text, a line break and the locale's text about missing
        // coins. If there is no room, the first part is empty.
        if (bAchievements)
            Child(DLG_TROPHY_ERROR, 2012)
                .SetText((m_pTrophyRoom ? m_pTrophyRoom->GetMessage() : Engine::CString()) + "\n" +
                         LocaleText(pApp, "TROPHY_NOT_ENOUGH_COINS"));
        CenterAndOpen(DLG_TROPHY_ERROR);
        break;
    case CMD_CLOSE_TROPHY_ERROR:
        BackTo(DLG_TROPHY_ERROR, DLG_TROPHY_ROOM);
        PostCommand(CMD_SHOW_TROPHY_ROOM);
        break;
    case CMD_CLOSE_NAME_ERROR: {
        SetControlVisible(*GetDialog(DLG_NAME_ERROR), false);
        // The dialog may have died while the notice was up. The reference keeps the object, so
        // IsAlive is asked before the pointer is used; otherwise null goes to the host.
        CMenuDialog* pReturn = m_pNameErrorDialog && m_pNameErrorDialog->IsAlive() ? m_pNameErrorDialog.Get() : nullptr;
        m_pHost->OpenDialog(pReturn, false, 0.0);
        // A name dialog takes the typing again; a failed save's notice returns to a dialog of no name edit.
        if (pReturn != nullptr)
            if (CRefPtr<CBaseControl> pEdit = pReturn->FindChild(pReturn == GetDialog(DLG_FIRST_PROFILE) ? 1701 : 1201))
                pEdit->SetFocus();
        // Without this the current command would stay CMD_CLOSE_NAME_ERROR, and buttons 1200 and
        // 1202 would take a rename for a creation once the player is back in the rename dialog.
        m_nCurrentCommand = m_nNameErrorCommand;
        break;
    }
    case CMD_CLOSE_INSTALL_RESULT:
        // Closing the result also closes the picture viewer behind it; that command in turn posts
        // CMD_SHOW_EXTRAS.
        PostCommand(CMD_CLOSE_EXTRAS_VIEW);
        break;
    case CMD_SHOW_ACHIEVEMENTS:
        // The icons are built again on each showing, so the list follows changes made since the
        // last one, such as a newly earned achievement.
        BuildAchievementIcons();
        m_pHost->CenterDialog(*GetDialog(DLG_ACHIEVEMENTS));
        // The room stays behind this dialog and must not take its clicks. After
        // CMD_CLOSE_ACHIEVEMENTS the posted CMD_IDLE lifts the block, provided the room is current
        // by then.
        if (CMenuDialog* pRoom = GetDialog(DLG_TROPHY_ROOM))
            SetControlBlocked(*pRoom, true);
        m_pHost->OpenDialog(GetDialog(DLG_ACHIEVEMENTS), true, 0.0);
        break;
    case CMD_CLOSE_ACHIEVEMENTS:
        BackTo(DLG_ACHIEVEMENTS, DLG_TROPHY_ROOM);
        PostCommand(CMD_IDLE);
        break;
    case CMD_SHOW_ACHIEVEMENT_VIEW:
        CenterAndOpen(DLG_ACHIEVEMENT_VIEW);
        SetScreenCursorMode(pApp, 1);
        break;
    case CMD_POST_ACHIEVEMENT:
        // The hundreds of the achievement's number select the icon: 300 gives 2221 + 3 = 2224. The
        // icon is marked only if posting succeeded.
        if (pApp->PostAchievement(m_nSelectedAchievement))
            if (auto* pIcon = dynamic_cast<CMenuAchievmentButton*>(
                    GetDialog(DLG_ACHIEVEMENTS)->FindChild(kFirstAchievementIcon + m_nSelectedAchievement / 100).Get()))
                pIcon->MarkPosted();
        // The view closes whether or not the post succeeded.
        [[fallthrough]];
    case CMD_CLOSE_ACHIEVEMENT_VIEW:
        // Unblocked by name, because RunPendingCommand has only unblocked the dialog that was
        // current before this command.
        SetControlBlocked(*GetDialog(DLG_ACHIEVEMENTS), false);
        m_pHost->OpenDialog(GetDialog(DLG_ACHIEVEMENTS), false, 0.0);
        PostCommand(CMD_SHOW_ACHIEVEMENTS);
        break;
    case CMD_SHOW_ACHIEVEMENT_POST:
        CenterAndOpen(DLG_ACHIEVEMENT_POST);
        break;
    default:
        // Values without a handler (an installation's InstallFinished among them) do nothing.
        break;
    }
}

// Turns a click on a control id into a command or a direct action. Work that a dialog needs before
// it appears, such as filling lists or reading settings, is done here, ahead of the post. The id
// ranges are tested first, then the single ids.
void CMainMenuState::OnControlClicked(int32_t nId)
{
    Engine::CGameApplication* pApp = GetGameApp();
    CQuestProfile* pProfile = pApp->GetProfileObject();
    // Closes the open dialog, so that the command waits for the end of its transition.
    const auto closeAndPost = [this](int32_t nCommand) {
        // Close comes first so that the fade is under way when RunPendingCommand next looks; the
        // command then waits for it. With no open dialog the command is simply posted.
        if (CMenuDialog* pCurrent = m_pHost->GetCurrentDialog())
            pCurrent->Close();
        PostCommand(nCommand);
    };
    if (nId >= kFirstAchievementIcon && nId <= kLastAchievementIcon) {
        // The view is filled now, while the clicked id is known; the command carries no parameter.
        FillAchievementView(nId);
        PostCommand(CMD_SHOW_ACHIEVEMENT_VIEW);
        return;
    }
    if (nId >= 3200 && nId <= 3299) {
        // Track numbers count from 1: button 3200 plays track 1 and 3201 plays track 2.
        PlayMusicTrack(nId - 3199);
        return;
    }
    if (nId >= 3300 && nId <= 3399) {
        // The id's place in the range does not matter, since stopping silences whatever track is
        // playing.
        StopMusicTrack();
        return;
    }
    switch (nId) {
    case 1000:
        PostCommand(CMD_SHOW_ACHIEVEMENTS);
        break;
    case 1001:
    case 1602:
        PostCommand(CMD_PLAY);
        break;
    case 1002:
        PostCommand(CMD_SHOW_EXTRAS);
        break;
    case 1003:
        PostCommand(CMD_SHOW_EXIT);
        break;
    case 1004:
    case 1006:
        // The rows and the buttons that depend on them are brought up to date before the list
        // opens.
        RefillPlayers();
        UpdateProfileButtons();
        PostCommand(CMD_SHOW_PROFILES);
        break;
    case 1005:
        // The dialog takes the present settings each time, so values left over from a cancelled
        // visit do not reappear.
        if (auto* pOptions = dynamic_cast<CQuestOptionsDlg*>(GetDialog(DLG_OPTIONS)))
            pOptions->ReadSettings();
        PostCommand(CMD_SHOW_OPTIONS);
        break;
    case 1007:
        PrepareTrophyRoom();
        PostCommand(CMD_SHOW_TROPHY_ROOM);
        break;
    case 1008:
        PostCommand(CMD_SHOW_CHAPTER_VIEW);
        break;
    case 1010:
        PostCommand(CMD_CONFIRM_EXIT);
        break;
    case 1113:
        // The way back out of the chapter view: the scene zooms out, which hides this button again.
        if (m_bChapterView && !m_bZoomRunning)
            StartChapterZoom(false, true);
        break;
    case 1011:
        closeAndPost(CMD_CANCEL_EXIT);
        break;
    case 1012:
    case 1020:
        // The social network and the platform's services are not on this platform: never logged in, nothing to do.
        break;
    case 1101:
        // The edit is emptied because the dialog is reused and may still hold the last name typed.
        Child(DLG_PROFILE_CREATE, 1201).SetText(Engine::CString());
        Child(DLG_PROFILE_CREATE, 1203).SetText(pApp->GetLocaleManager().FindString("CREATE_PROFILE_MESSAGE"));
        PostCommand(CMD_SHOW_CREATE_PROFILE);
        break;
    case 1102:
        SelectListedProfile(false);
        // The profile is fetched again because the selection just above can change it; the pointer
        // taken at the top may belong to the previous one.
        Child(DLG_PROFILE_RENAME, 1201).SetText((pProfile = pApp->GetProfileObject()) != nullptr ? pProfile->GetName()
                                                                                                  : Engine::CString());
        Child(DLG_PROFILE_RENAME, 1203).SetText(pApp->GetLocaleManager().FindString("RENAME_PROFILE_MESSAGE"));
        PostCommand(CMD_SHOW_RENAME_PROFILE);
        break;
    case 1103:
        SelectListedProfile(false);
        PostCommand(CMD_SHOW_DELETE_PROFILE);
        break;
    case 1104:
        // With no profile in the list the click does nothing, so the player cannot leave this way
        // without one.
        if (pApp->GetProfileList() != nullptr && pApp->GetProfileList()->GetProfileCount() > 0) {
            SelectListedProfile(true);
            closeAndPost(CMD_CLOSE_PROFILES);
        }
        break;
    case 1200:
        // A refused name leaves the dialog open. Creating and renaming share this button, and the
        // command that opened the dialog tells them apart.
        if (AcceptProfileName(1201))
            closeAndPost(m_nCurrentCommand == CMD_SHOW_RENAME_PROFILE ? CMD_BACK_TO_PROFILES_RENAMED
                                                                      : CMD_PROFILE_CREATED);
        break;
    case 1202:
        closeAndPost(m_nCurrentCommand == CMD_SHOW_RENAME_PROFILE ? CMD_BACK_TO_PROFILES_RENAMED
                                                                  : CMD_BACK_TO_PROFILES);
        break;
    case 1400:
        // The deletion takes place at the click; the command only handles the way back, which is
        // why declining with 1401 can post the same one.
        DeleteSelectedProfile();
        closeAndPost(CMD_BACK_TO_PROFILES_DELETED);
        break;
    case 1401:
        closeAndPost(CMD_BACK_TO_PROFILES_DELETED);
        break;
    case 1498:
        SetControlBlocked(*GetDialog(DLG_OPTIONS), true);
        PostCommand(CMD_SHOW_CREDITS);
        break;
    case 1500:
        closeAndPost(CMD_APPLY_OPTIONS);
        break;
    case 1501:
        closeAndPost(CMD_CANCEL_OPTIONS);
        break;
    case 1506:
        // The mode is stored later, when the command runs, so clearing the progress below at once
        // cannot wipe the new choice.
        closeAndPost(CMD_APPLY_GAME_MODE);
        // A finished story, bonus chapter included, starts over in the chosen mode.
        if (pProfile != nullptr && pProfile->AreChaptersDone(false)) {
            pProfile->ClearProgress();
            m_bFlag = false;
            ApplyProfile(pProfile);
        }
        break;
    case 1507:
        closeAndPost(CMD_CANCEL_GAME_MODE);
        break;
    case 1700:
        // The dialog closes only on an accepted name; after a refusal it stays for another try.
        if (AcceptProfileName(1701))
            closeAndPost(CMD_FIRST_PROFILE_CREATED);
        break;
    case 1710:
        closeAndPost(CMD_AFTER_PROFILE_CORRUPTED);
        break;
    case 1801:
        closeAndPost(CMD_CLOSE_EXTRAS);
        break;
    case 1802:
        OpenExtrasView("screensavers", 1);
        break;
    case 1803:
        PlayBonusChapter();
        break;
    case 1804:
        OpenMusicPlayer();
        break;
    case 1805:
        OpenExtrasView("wallpapers", 0);
        break;
    case 1806:
        // Without the bonus the locked notice opens directly, with no command, and its text is set
        // at each opening.
        if (pProfile != nullptr && pProfile->m_bBonus) {
            PostCommand(CMD_SHOW_CHAPTER_VIEW);
        } else {
            CenterAndOpen(DLG_EXTRAS_CLOSED);
            Child(DLG_EXTRAS_CLOSED, 1808).SetText(pApp->GetLocaleManager().FindString("FREEMODE_LOCK"));
        }
        break;
    case 1807:
        closeAndPost(CMD_CLOSE_EXTRAS_CLOSED);
        break;
    case 1901:
        closeAndPost(CMD_CLOSE_EXTRAS_VIEW);
        break;
    case 1902:
        StepExtrasView(false);
        break;
    case 1903:
        StepExtrasView(true);
        break;
    case 1904:
        InstallExtrasPicture();
        break;
    case 2006:
        closeAndPost(CMD_CLOSE_TROPHY_ROOM);
        break;
    case 2010:
        BuySelectedTrophy();
        break;
    case 2011:
        closeAndPost(CMD_CANCEL_TROPHY_BUY);
        break;
    case 2020:
        closeAndPost(CMD_CLOSE_TROPHY_ERROR);
        break;
    case 2030:
        closeAndPost(CMD_CLOSE_INSTALL_RESULT);
        break;
    case 2120:
        closeAndPost(CMD_CLOSE_NAME_ERROR);
        break;
    case 2220:
        closeAndPost(CMD_CLOSE_ACHIEVEMENTS);
        break;
    case 2401:
        closeAndPost(CMD_POST_ACHIEVEMENT);
        break;
    case 2402:
        closeAndPost(CMD_CLOSE_ACHIEVEMENT_VIEW);
        break;
    case 3001:
        closeAndPost(CMD_CLOSE_MUSIC_PLAYER);
        break;
    default:
        break;
    }
}
