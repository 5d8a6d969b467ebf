// The chapter view of the menu scene and the bonus chapter's start.

#include "game/mainmenu/MainMenuState.h"

void CMainMenuState::PrepareChapterView() { m_nChapterIndex = -1; }

void CMainMenuState::PlayBonusChapter() {}
