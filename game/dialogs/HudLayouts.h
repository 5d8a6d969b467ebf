#pragma once
// The layouts of the dialogs that stay on screen around the play area: the inventory bar dialog and the character
// dialog and the HUD menu bar. The layers are authored for a 1024 x 768 screen; these
// move their controls for the real screen, the inventory panel, the view transform and the touch device kind.
// Children are looked up with the throwing lookup: a layer without one is a content error, not a null use.

#include "engine/core/Matrix23.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector.h"

#include <cstdint>

namespace Engine {
class CGameApplication;
}
namespace Engine::Controls {
class CBaseControl;
}

class CPuzzleDlg;
class CQuestMenuDlg;

// Each child with an id in [nFirst, nLast] gets its top-left through the transform (rounded half up), its size
// kept; every id of the range must exist.
void TransformControls(const Engine::Geometry::CMatrix23& transform, Engine::Controls::CBaseControl& dialog,
                       int32_t nFirst, int32_t nLast);

// The HUD menu bar over the whole screen: its buttons about the inventory panel's cells and the panel (the cells and
// a menu's width either side), then through the view; the hint area is nHintHeight high.
void LayoutHudBar(CQuestMenuDlg& hud, const Engine::Geometry::CMatrix23& view, int32_t nHintHeight,
                  Engine::CGameApplication* pApp, const Engine::Geometry::CRect& cells,
                  const Engine::Geometry::CRect& panel);

// The inventory bar dialog: with bBarMode it spans the bottom of the screen at its place object's height, otherwise
// it stands at the corner, the inventory panel's top-left on the screen (phones keep the place object's own
// rectangle).
void AlignDialogToInventory(CPuzzleDlg& dialog, bool bBarMode, const Engine::CGameApplication* pApp,
                            const Engine::Geometry::CVector2& corner);

// The character dialog: a 1024-pixel design centred on the screen above the bottom margin, its picture (1006),
// balloon (1005), text (1002), name (1003) and continue button (1004) placed from the height and the insets.
void LayoutCharacterDialog(Engine::Controls::CBaseControl& dialog, int32_t nBottomMargin, int32_t nHeight,
                           int32_t nTopInset, int32_t nBottomInset, int32_t nSideInset);
