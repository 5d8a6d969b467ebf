/*
 * Finds which direct child within an id range holds the focus, and refreshes the video dialog's
 * hover id from it after the base update.
 */
#include "game/dialogs/screens/PartVideoMenuDlg.h"

int32_t FindFocusedChildId(const Engine::Controls::CBaseControl& dialog, int32_t nFirstId, int32_t nLastId) {
    int32_t nFound = 0;
    for (int32_t i = 0; i < dialog.GetChildCount(); ++i) {
        const Engine::CRefPtr<Engine::Controls::CBaseControl> pChild = dialog.GetChildAt(i);
        if (!pChild || !pChild->IsAlive() || pChild->m_nID < nFirstId || pChild->m_nID > nLastId)
            continue;
        // The first child of an id is the one a lookup by id finds.
        if (dialog.FindChild(pChild->m_nID).Get() != pChild.Get())
            continue;
        // Only a larger id replaces the result, so 1004 beats 1002 in any child order.
        if (pChild->HasFocus() && pChild->m_nID > nFound)
            nFound = pChild->m_nID;
    }
    return nFound;
}

void CPartVideoMenuDlg::Update(double fNow, double fElapsed) {
    CPuzzleDlg::Update(fNow, fElapsed);
    m_nHoverId = FindFocusedChildId(*this, 0, 1001);
}
