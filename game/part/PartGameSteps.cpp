// Steps of the update whose work belongs to the hints, the heads-up display and the dialogs.
// Each does the least the update needs of it until that work grows it.

#include "game/dialogs/QuestTutorial.h"
#include "game/part/PartGame.h"

#include <algorithm>

float CPartGame::GetHoPanelLevel(bool& bOpen)
{
    // Only the small-device layout has a hidden-object panel to open.
    bOpen = false;
    return 0.0f;
}

void CPartGame::UpdateTrophyRoom(double /*fStep*/) {}

void CPartGame::UpdateCombineTip() {}

float CPartGame::UpdateMessageFade(double fGameStep)
{
    if (m_fFloatingMessageTime > 0.0f)
        m_fFloatingMessageTime = std::max(0.0f, m_fFloatingMessageTime - static_cast<float>(fGameStep));
    return 0.0f;
}

void CPartGame::UpdateHintGlow(bool /*bClockRuns*/, double /*fStep*/) {}

void CPartGame::UpdateHintCharge(double /*fGameTime*/, double /*fGameStep*/) {}

void CPartGame::UpdateHintOverlay(bool /*bShown*/, double /*fGameTime*/, double /*fGameStep*/) {}

void CPartGame::HandleHudCommand(double /*fGameTime*/, double /*fGameStep*/, double /*fNow*/, double /*fStep*/)
{
    if (m_pHudDialog)
        m_pHudDialog->m_nResult = 0;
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

void CPartGame::DumpLogic() {}

void CPartGame::FinishTutorial()
{
    if (Engine::CRefPtr<CQuestTutorial> pTutorial = GetTutorial())
        pTutorial->Finish();
}

void CPartGame::FillHintCharge() { m_fHintCharge = 1.0f; }

bool CPartGame::HitTestCoinPanel(const Engine::Geometry::CVector2& /*point*/) { return false; }

Engine::Geometry::CRect CPartGame::GetInventoryRect() const
{
    return m_pInventory ? m_pInventory->m_rcPanel : Engine::Geometry::CRect{};
}
