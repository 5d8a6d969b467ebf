#include "game/mainmenu/QuestOptionsDlg.h"

#include "engine/sound/SoundManager.h"

void CQuestOptionsDlg::LoadValues()
{
    const CSoundManager& sound = CSoundManager::GetInstance();
    m_fEffectsVolume = sound.GetGroupVolume(0);
    m_fMusicVolume = sound.GetGroupVolume(1);
}

void CQuestOptionsDlg::ApplyValues()
{
    CSoundManager& sound = CSoundManager::GetInstance();
    sound.SetGroup0Volume(m_fEffectsVolume);
    sound.SetGroup1Volume(m_fMusicVolume);
}
