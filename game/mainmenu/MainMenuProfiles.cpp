// The menu's profile operations: applying a profile to the scene, the players list and the name rules.

#include "game/mainmenu/MainMenuState.h"

#include "engine/core/PlayerProfile.h"

void CMainMenuState::ApplyProfile(CQuestProfile* pProfile)
{
    // The graves, chains and welcome text follow the profile with the scene's own work; until then the menu only
    // keeps the profile's new graves.
    if (pProfile != nullptr)
        pProfile->CommitPendingIds();
}

void CMainMenuState::RefillPlayers() {}

void CMainMenuState::SelectListedProfile(bool bApply)
{
    if (bApply)
        ApplyProfile(GetGameApp()->GetProfileObject());
}

void CMainMenuState::DeleteSelectedProfile() {}

bool CMainMenuState::AcceptProfileName(int32_t /*nEditId*/) { return false; }
