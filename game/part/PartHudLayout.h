#pragma once
// The HUD's place on the screen: the HUD matrix over the inventory panel and the panel's rectangles through it, the
// HUD menu bar and the dialogs laid out on the inventory, the hover caption of the menu's buttons, and the heights of
// the HUD sprites. It works on the game part it belongs to.

#include "engine/core/Matrix23.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector.h"

#include <cstdint>

class CPartGame;
class CPuzzleDlg;
class CQuestMenuDlg;

class CPartHudLayout {
public:
    explicit CPartHudLayout(CPartGame& game) : m_game(game) {}
    CPartHudLayout(const CPartHudLayout&) = delete;
    CPartHudLayout& operator=(const CPartHudLayout&) = delete;

    // --- The HUD menu's button caption ---
    // Made with the HUD dialog at chapter load from the common place and sprites; throws when the content lacks its
    // layer or its settings. Its step runs every frame after the HUD dialog's update, with the pointer on screen.
    // The game's HUD buttons carry no caption texts, so the caption stays hidden.
    void CreateHudCaption();
    void UpdateHudCaption(double fNow, double fStep, const Engine::Geometry::CVector2& pointer);

    // --- HUD layouts ---
    // Lays the HUD menu bar out for the screen, the inventory panel, the view transform and the device; the hint
    // height is that of the game sprite "hint_dlg_left". Throws when the dialog lacks one of its children or
    // "back_button_y_offset" is missing.
    void LayoutHud(CQuestMenuDlg& hud, const Engine::Geometry::CMatrix23& view, int32_t nHintHeight);
    // The inventory bar dialog at the inventory panel's top-left as the HUD matrix maps it, or with bBarMode across
    // the bottom of the screen.
    void AlignDialogToInventory(CPuzzleDlg& dialog, bool bBarMode);
    // Binds the HUD and the menu-button dialog to the inventory and lays both out (chapter start and relayout).
    void LayoutHudDialogs();

    // --- The HUD matrix and the inventory on screen ---
    // The HUD matrix (and its inverse) from the inventory rectangle and the back buffer.
    void UpdateHudTransform();
    // The inventory panel's rectangle on screen, through the HUD matrix: left, top, right, bottom.
    void GetInventoryRect(float afRect[4]) const;
    // A rectangle of the inventory panel's space (its cells, its panel) on screen, through the HUD matrix; empty
    // without an inventory.
    Engine::Geometry::CRect GetInventoryInnerOnScreen() const;
    Engine::Geometry::CRect GetInventoryPanelOnScreen() const;
    // On the small touch screens: the panel level (the location's panel visibility, 0 closed .. 1 open) of the
    // location being left when it is not 0, else of the current location when it is not 0; the outputs stay
    // untouched otherwise.
    void GetHoPanelLevel(float& fLevel, bool& bFound) const;
    // The height of the HUD sprite's current frame; throws for a missing sprite.
    int32_t GetHudSpriteHeight(const char* pName) const;

private:
    CPartGame& m_game;
};
