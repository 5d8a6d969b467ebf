// The trophy room's dialog and the achievement view as the menu shows them.

#include "game/mainmenu/MainMenuState.h"

void CMainMenuState::LayoutTrophyRoom() {}

void CMainMenuState::FillAchievementView(int32_t nId)
{
    // Each icon stands for the achievement group of its place in the row; the group's id is a hundred a place.
    m_nSelectedAchievement = (nId - 2221) * 100;
}
