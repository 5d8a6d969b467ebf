/*
 * Keeps the focused button's id up to date after every dialog update.
 */
#include "game/dialogs/screens/IntroMenuDlg.h"

#include "game/dialogs/screens/PartVideoMenuDlg.h"

void CIntroMenuDlg::Update(double fNow, double fElapsed) {
    CPuzzleDlg::Update(fNow, fElapsed);
    m_nHoverId = FindFocusedChildId(*this, 1002, 1004);
}
