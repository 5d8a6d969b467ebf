// Steps of the update whose work belongs to the dialogs.
// Each does the least the update needs of it until that work grows it.

#include "game/dialogs/QuestTutorial.h"
#include "game/part/PartGame.h"

#include <algorithm>

void CPartGame::UpdateCombineTip() {}

float CPartGame::UpdateMessageFade(double fGameStep)
{
    if (m_fFloatingMessageTime > 0.0f)
        m_fFloatingMessageTime = std::max(0.0f, m_fFloatingMessageTime - static_cast<float>(fGameStep));
    return 0.0f;
}

void CPartGame::UpdateCharacterDialog(bool /*bClick*/, bool& /*bOverHud*/, double /*fGameTime*/,
                                      double /*fGameStep*/)
{
}

void CPartGame::UpdateDialogSteps(bool& /*bOverHud*/, double /*fGameTime*/, double /*fGameStep*/) {}

void CPartGame::UpdateTailDialogs(bool bInputAllowed, double /*fGameStep*/)
{
    if (!bInputAllowed && m_pMenuButtonDlg)
        if (auto* pDialog = dynamic_cast<CPuzzleDlg*>(m_pMenuButtonDlg.Get()))
            pDialog->m_nResult = 0;
}

void CPartGame::ShowClassicHoHint() {}

void CPartGame::FinishTutorial()
{
    if (Engine::CRefPtr<CQuestTutorial> pTutorial = GetTutorial())
        pTutorial->Finish();
}
