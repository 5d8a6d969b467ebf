#pragma once
// The chapter intro's dialog (the layer "Intro-dlg" of "place/game.place"): next (1002), back (1003), skip (1004).

#include "game/dialogs/PuzzleDlg.h"

class CIntroMenuDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CIntroMenuDlg, CPuzzleDlg)
public:
    // The fading dialog's update, then the id of the one of the three buttons that holds the desktop's focus (0 when
    // none does).
    void Update(double fNow, double fElapsed) override;
    // It only fades: no show transform.
    bool HasFixedTransform() const override { return true; }
    // The id the last update found holding the focus.
    int32_t GetHoverId() const { return m_nHoverId; }

private:
    int32_t m_nHoverId = 0;
};
