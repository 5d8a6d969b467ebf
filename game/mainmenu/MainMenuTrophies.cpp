// The trophy room's dialog and the achievement view as the menu shows them.

#include "game/mainmenu/MainMenuState.h"

#include "engine/app/GameApplication.h"
#include "engine/app/QuestProfile.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/ValueHelpers.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/mainmenu/MenuResources.h"
#include "game/mainmenu/TrophyRoom.h"
#include "sdk/place/PlaceFile.h"

#include <vector>

// Connects the trophy room, the purchase of a trophy and the achievement dialogs to the profile.
// PrepareTrophyRoom brings the room in line with the profile, and BuySelectedTrophy buys through
// that room and queues the scene it names on the trophy room's place. On the achievement side, the
// icons are built from the profile, and a clicked icon tells FillAchievementView what to show.
// Dialogs and sprites are looked up at each use, and a missing dialog makes the step do nothing.
void CMainMenuState::LayoutTrophyRoom()
{
    if (auto* pRoom = dynamic_cast<CQuestTrophyRoomDlg*>(GetDialog(DLG_TROPHY_ROOM)))
        pRoom->Layout();
}

void CMainMenuState::PrepareTrophyRoom()
{
    if (m_pTrophyRoom)
        m_pTrophyRoom->Sync(GetGameApp()->GetProfileObject());
}

// Only composes the question and returns it; no dialog is opened here. The selection is tested
// against both ends of the list before it is used as an index, so a negative selection leaves the
// title empty.
Engine::CString CMainMenuState::ShowTrophyBuyDialog(Engine::CApplication& app, const CTrophyRoom& room)
{
    const Engine::CLocaleManager& locale = app.GetLocaleManager();
    Engine::CString title;
    // The title is optional in the trophy list: without one the question names no trophy.
    if (room.GetSelected() >= 0 && room.GetSelected() < room.GetTrophyCount() &&
        !room.GetTrophy(room.GetSelected()).GetTitle().IsEmpty())
        title = locale.FindString(room.GetTrophy(room.GetSelected()).GetTitle().CStr());
    return locale.FindString("TROPHY_BUY") + " " + title + "?\n" + room.GetMessage();
}

void CMainMenuState::BuySelectedTrophy()
{
    // Closing the question and posting the command come before the purchase is tried, so both
    // happen whether or not a trophy is bought.
    StartClosing(DLG_TROPHY_BUY);
    PostCommand(CMD_TROPHY_BOUGHT);
    if (!m_pTrophyRoom)
        return;
    const Engine::CString scene = m_pTrophyRoom->BuyTrophy();
    // Nothing was bought (a second click, a trophy owned meanwhile, too few coins): no sound, no reveal.
    if (scene.IsEmpty())
        return;
    // A missing bank or sample costs only the sound; the reveal below is queued either way.
    if (auto* pBank = dynamic_cast<Engine::Sound::CSampleBankFile*>(GetMusicChannel().Get());
        pBank != nullptr && pBank->HasSample("trophy_buy"))
        pBank->PlayFx("trophy_buy");
    CSceneTimeline::AddEntry(*this, scene.CStr(), *GetTrophyRoomPlace());
}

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
    // The selection is stored before the view is looked up, so it changes even when the view can't
    // be filled.
    m_nSelectedAchievement = pIcon->GetAchievementId();
    CMenuDialog* pView = GetDialog(DLG_ACHIEVEMENT_VIEW);
    CQuestProfile* pProfile = GetGameApp()->GetProfileObject();
    Engine::Graphics::CSprFile* pSprites = GetMenuResources()->GetAchievementSprites();
    if (pView != nullptr && pProfile != nullptr && pSprites != nullptr)
        ShowAchievementInfo(*GetGameApp(), pIcon->GetAchievementId(), pIcon->IsEarned(), *pProfile, *pView, *pSprites);
}

void CMainMenuState::EarnAllAchievements()
{
    CQuestProfile* pProfile = GetGameApp()->GetProfileObject();
    if (pProfile == nullptr)
        return;
    std::vector<int32_t> ids;
    FillAchievementIds(ids);
    for (int32_t nId : ids) {
        // Each call moves an achievement one stage on: an id in neither list becomes earned on the
        // first call and announced on the second. A third call adds nothing, so neither list gets
        // duplicates from here.
        if (!pProfile->HasEarnedAchievement(nId))
            pProfile->m_earnedAchievements.push_back(nId);
        else if (Engine::IndexOfInt(pProfile->m_announcedAchievements, nId) < 0)
            pProfile->m_announcedAchievements.push_back(nId);
    }
    BuildAchievementIcons();
}
