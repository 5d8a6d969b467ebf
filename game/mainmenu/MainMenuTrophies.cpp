// The trophy room's dialog and the achievement view as the menu shows them.

#include "game/mainmenu/MainMenuState.h"

#include "engine/app/GameApplication.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "sdk/place/PlaceFile.h"
#include "game/mainmenu/MenuResources.h"

void CMainMenuState::LayoutTrophyRoom() {}

void CMainMenuState::BuildAchievementIcons()
{
    CMenuDialog* pIcons = GetDialog(DLG_ACHIEVEMENTS);
    CQuestProfile* pProfile = GetGameApp()->GetProfileObject();
    Engine::Graphics::CSprFile* pSprites = GetMenuResources()->GetAchievementSprites();
    if (pIcons != nullptr && pProfile != nullptr && pSprites != nullptr)
        ::BuildAchievementIcons(*pProfile, *pIcons, *pSprites);
}

void CMainMenuState::FillAchievementView(int32_t nId)
{
    // The icon knows which achievement of its group it shows now.
    CMenuDialog* pIcons = GetDialog(DLG_ACHIEVEMENTS);
    auto* pIcon = pIcons != nullptr ? dynamic_cast<CMenuAchievmentButton*>(pIcons->FindChild(nId).Get()) : nullptr;
    if (pIcon == nullptr)
        return;
    m_nSelectedAchievement = pIcon->m_nAchievementId;
    CMenuDialog* pView = GetDialog(DLG_ACHIEVEMENT_VIEW);
    CQuestProfile* pProfile = GetGameApp()->GetProfileObject();
    Engine::Graphics::CSprFile* pSprites = GetMenuResources()->GetAchievementSprites();
    if (pView != nullptr && pProfile != nullptr && pSprites != nullptr)
        ShowAchievementInfo(*GetGameApp(), pIcon->m_nAchievementId, pIcon->m_bEarned, *pProfile, *pView, *pSprites);
}
