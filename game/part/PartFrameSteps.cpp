// The frame update's steps, each handed to the game part's work that owns it.

#include "game/part/PartFrameSteps.h"

#include "game/part/PartGame.h"

// Passes the steps that the frame update orders through IPartFrameSteps on to the game part. Each
// call fetches its owner afresh from m_game (HUD controls, dialog steps, hint button or
// navigation) or calls the game part itself, so the class keeps no state but that reference.
// Arguments and results go through unchanged. The game part must outlive this object, since m_game
// is a plain reference.
void CPartFrameSteps::UpdateTrophyRoom(double fTime) { m_game.GetHudControls().UpdateTrophyRoom(fTime); }

void CPartFrameSteps::UpdateCombineTip() { m_game.GetDialogSteps().UpdateCombineTip(); }

float CPartFrameSteps::UpdateMessageFade(double fStep) { return m_game.GetDialogSteps().UpdateMessageFade(fStep); }

void CPartFrameSteps::UpdateHintGlow(bool bClockRuns, double fStep)
{
    m_game.GetHintButton().UpdateHintGlow(bClockRuns, fStep);
}

// More than a flag setter: CPartGame::SetChapterDone may also unlock achievements.
void CPartFrameSteps::SetChapterDone(bool bDone) { m_game.SetChapterDone(bDone); }

void CPartFrameSteps::MoveMouseTo(int32_t x, int32_t y) { m_game.MoveMouseTo(x, y); }

void CPartFrameSteps::UpdateHintCharge(double fGameTime, double fGameStep)
{
    m_game.GetHintButton().UpdateHintCharge(fGameTime, fGameStep);
}

void CPartFrameSteps::UpdateHintOverlay(bool bShown, const std::vector<int32_t>& ids, double fGameTime,
                                        double fGameStep)
{
    m_game.GetHintButton().UpdateHintOverlay(bShown, ids, fGameTime, fGameStep);
}

void CPartFrameSteps::GoBack(bool bExitMode, double fGameTime, double fGameStep)
{
    m_game.GetNavigation().GoBack(bExitMode, fGameTime, fGameStep);
}

void CPartFrameSteps::LeaveHiddenObjectScene(double fGameTime, double fGameStep)
{
    m_game.GetNavigation().LeaveHiddenObjectScene(fGameTime, fGameStep);
}

// Goes to the game part, which tells both the profile and the achievements view.
void CPartFrameSteps::UnlockAchievement(int32_t nId) { m_game.UnlockAchievement(nId); }

void CPartFrameSteps::HandleHudCommand(double fGameTime, double fGameStep, double fNow, double fStep)
{
    m_game.GetHudControls().HandleHudCommand(fGameTime, fGameStep, fNow, fStep);
}

// bBusy is passed on by reference, so what the dialog steps write to it reaches the caller's
// variable.
void CPartFrameSteps::UpdateCharacterDialog(bool bPressed, bool& bBusy, double fTime, double fStep)
{
    m_game.GetDialogSteps().UpdateCharacterDialog(bPressed, bBusy, fTime, fStep);
}

void CPartFrameSteps::UpdateDialogSteps(bool& bOverHud, bool bOverUi, double fGameTime, double fGameStep)
{
    m_game.GetDialogSteps().UpdateDialogSteps(bOverHud, bOverUi, fGameTime, fGameStep);
}

void CPartFrameSteps::UpdateTailDialogs(bool bInputAllowed, double fGameStep)
{
    m_game.GetDialogSteps().UpdateTailDialogs(bInputAllowed, fGameStep);
}

void CPartFrameSteps::ShowClassicHoHint() { m_game.GetDialogSteps().ShowClassicHoHint(); }
