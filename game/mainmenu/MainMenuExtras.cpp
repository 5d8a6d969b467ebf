// The extras: wallpapers, screensavers and the music player.

#include "game/mainmenu/MainMenuState.h"

void CMainMenuState::ShowScreensaverView()
{
    m_nInstallKind = 0;
    PostCommand(CMD_SHOW_EXTRAS_VIEW);
}

void CMainMenuState::ShowWallpaperView()
{
    m_nInstallKind = 1;
    PostCommand(CMD_SHOW_EXTRAS_VIEW);
}

void CMainMenuState::OpenMusicPlayer() { PostCommand(CMD_SHOW_MUSIC_PLAYER); }

void CMainMenuState::InstallShownPicture() {}

void CMainMenuState::ShowPreviousPicture() {}

void CMainMenuState::ShowNextPicture() {}

void CMainMenuState::PlayMusicTrack(int32_t /*nTrack*/) {}

void CMainMenuState::StopMusicTrack() {}
