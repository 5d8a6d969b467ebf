// The trophy room's dialog and the achievement view as the menu shows them.

#include "game/mainmenu/MainMenuState.h"

#include "engine/app/QuestProfile.h"
#include "engine/graphics/sprites/SprFile.h"
#include "game/dialogs/achievements/Achievements.h"
#include "sdk/place/PlaceFile.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/screens/ScreenServices.h"

#include <vector>

void CMainMenuState::LayoutTrophyRoom() {}

void CMainMenuState::FillAchievementView(int32_t nId)
{
    // Each icon stands for the achievement group of its place in the row; the group's id is a hundred a place.
    m_nSelectedAchievement = (nId - 2221) * 100;
}

void CMainMenuState::EarnAllAchievements()
{
    CQuestProfile* pProfile = GetGameApp()->GetProfileObject();
    if (pProfile == nullptr)
        return;
    std::vector<int32_t> ids;
    FillAchievementIds(ids);
    for (int32_t nId : ids) {
        if (!pProfile->HasEarnedAchievement(nId))
            pProfile->m_earnedAchievements.push_back(nId);
        else if (IndexOfInt(pProfile->m_announcedAchievements, nId) < 0)
            pProfile->m_announcedAchievements.push_back(nId);
    }
    CMenuDialog* pAchievements = GetDialog(DLG_ACHIEVEMENTS);
    Engine::CRefPtr<Engine::Graphics::CSprFile> pIcons =
        GetSprFile(GetMenuResources()->GetSprFiles(), "spr/achievments.spr");
    if (pAchievements != nullptr)
        BuildAchievementIcons(*pProfile, *pAchievements, *pIcons);
}
