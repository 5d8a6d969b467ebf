#pragma once
// The skip dialog of the video screen (the layer "Video-dlg" of "place/game.place"; its button 1001 skips).

#include "game/dialogs/PuzzleDlg.h"

class CPartVideoMenuDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CPartVideoMenuDlg, CPuzzleDlg)
public:
    // The fading dialog's update, then the hovered id: the highest id up to 1001 of a direct child that holds the
    // desktop's focus, 0 when none does.
    void Update(double fNow, double fElapsed) override;
    // It only fades: no show transform.
    bool HasFixedTransform() const override { return true; }
    // The id the last update found holding the focus.
    int32_t GetHoverId() const { return m_nHoverId; }

private:
    int32_t m_nHoverId = 0;
};

// The id of the first of the ids (in order; a later one wins) whose direct child of the dialog holds the desktop's
// focus; 0 when none does.
int32_t FindFocusedChildId(const Engine::Controls::CBaseControl& dialog, int32_t nFirstId, int32_t nLastId);
