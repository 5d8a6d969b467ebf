/*
 * Makes the menu's dialog classes known to the controls builder and drives the descriptions in the
 * game-mode dialog. Registration runs during static initialisation, through a lambda whose result
 * has no other use. The game-mode dialog sets its starting styles once its children exist, then
 * matches the descriptions to their buttons' highlights there and on each update.
 */
#include "game/mainmenu/MainMenuDialogs.h"

#include "game/dialogs/menu/MenuButton.h"
#include "game/mainmenu/QuestOptionsDlg.h"
#include "game/mainmenu/TrophyRoom.h"

using Engine::Controls::STYLE_CHECKED;
using Engine::Controls::STYLE_VISIBLE;

namespace {

// The menu's places name these classes; the controls builder makes them by these names.
const bool s_bDialogsRegistered = [] {
    RegisterMenuDialogClass<CQuestExtrasDlg>("CQuestExtrasDlg");
    RegisterMenuDialogClass<CQuestExtrasViewDlg>("CQuestExtrasViewDlg");
    RegisterMenuDialogClass<CQuestGameModeDlg>("CQuestGameModeDlg");
    RegisterMenuDialogClass<CQuestOptionsDlg>("CQuestOptionsDlg");
    RegisterMenuDialogClass<CQuestTrophyRoomDlg>("CQuestTrophyRoomDlg");
    return true;
}();

}  // namespace

void CQuestGameModeDlg::OnControlsCreated()
{
    GetChildByID(1508)->m_nStyle |= STYLE_CHECKED;
    GetChildByID(1515)->m_nStyle |= STYLE_VISIBLE;
    GetChildByID(1516)->m_nStyle |= STYLE_VISIBLE;
    ShowHoverTexts();
}

void CQuestGameModeDlg::Update(double fNow, double fElapsed)
{
    CMenuDialog::Update(fNow, fElapsed);
    ShowHoverTexts();
}

void CQuestGameModeDlg::ShowHoverTexts()
{
    for (const auto& [nButton, nText] : {std::pair{1508, 1515}, std::pair{1509, 1516}}) {
        // A child of an unexpected class gives null and leaves its pair unchanged.
        const auto* pButton = Engine::DynamicCast<CMenuButton>(GetChildByID(nButton).Get());
        CMenuControlExt* pText = CMenuControlExt::FromControl(GetChildByID(nText).Get());
        if (pButton != nullptr && pText != nullptr)
            pText->ShowAtOpacity(pButton->GetHoverAlpha());
    }
}
