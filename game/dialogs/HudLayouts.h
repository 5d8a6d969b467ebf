#pragma once
// The layouts of the dialogs that stay on screen around the play area: the inventory bar dialog and the character
// dialog (the HUD menu bar's is the game part's LayoutHud). The layers are authored for a 1024 x 768 screen; these
// move their controls for the real screen, the inventory panel, the view transform and the touch device kind.
// Children are looked up with the throwing lookup: a layer without one is a content error, not a null use.

#include "engine/core/Matrix23.h"

#include <cstdint>

namespace Engine::Controls {
class CBaseControl;
}

class CPartGame;
class CPuzzleDlg;

// Each child with an id in [nFirst, nLast] gets its top-left through the transform (rounded half up), its size
// kept; every id of the range must exist.
void TransformControls(const Engine::Geometry::CMatrix23& transform, Engine::Controls::CBaseControl& dialog,
                       int32_t nFirst, int32_t nLast);

// The inventory bar dialog: with bBarMode it spans the bottom of the screen at its place object's height, otherwise
// it stands at the inventory panel's top-left as the game part's HUD matrix maps it (phones keep the place
// object's own rectangle).
void AlignDialogToInventory(CPuzzleDlg& dialog, bool bBarMode, CPartGame& game);

// The character dialog: a 1024-pixel design centred on the screen above the bottom margin, its picture (1006),
// balloon (1005), text (1002), name (1003) and continue button (1004) placed from the height and the insets.
void LayoutCharacterDialog(Engine::Controls::CBaseControl& dialog, int32_t nBottomMargin, int32_t nHeight,
                           int32_t nTopInset, int32_t nBottomInset, int32_t nSideInset);
