#pragma once
// The main menu's own dialog classes that its places name: the extras and their viewer (their buttons, pictures and
// lists are children from the place; what they show and do is the menu's) and the game-mode choice. With the
// options and the trophy room dialogs they are registered by name on the menu dialog and the control base, made
// without parameters.

#include "engine/controls/BaseControl.h"
#include "engine/core/String.h"
#include "engine/reflection/Registrar.h"
#include "engine/reflection/TypeNode.h"
#include "game/dialogs/menu/MenuDialog.h"

class CQuestExtrasDlg : public CMenuDialog {
    QV_CLASS_TYPE_NODE(CQuestExtrasDlg, CMenuDialog)
};

class CQuestExtrasViewDlg : public CMenuDialog {
    QV_CLASS_TYPE_NODE(CQuestExtrasViewDlg, CMenuDialog)
};

// The choice of a new game's mode: radio buttons 1508 (normal) and 1509 (expert, whose checked state is the
// choice), and their descriptions 1515 and 1516, each shown with the opacity of its button's hover highlight so
// that a mode's text fades in while the pointer rests on its button. The normal mode starts selected.
class CQuestGameModeDlg : public CMenuDialog {
    QV_CLASS_TYPE_NODE(CQuestGameModeDlg, CMenuDialog)
public:
    // 1508 checked, both texts visible and as transparent as their buttons' highlights; a missing child throws
    // "Controls::CBaseControl::GetChildByID(...) : FAILED : Can't find child by id '%d'".
    void OnControlsCreated() override;
    // The dialog's fade, then the texts follow their buttons' highlights.
    void Update(double fNow, double fElapsed) override;

private:
    void ShowHoverTexts();
};

// Registers a main-menu dialog class under the name: its bases the menu dialog, then the control base, and one
// constructor without parameters.
template <class T>
void RegisterMenuDialogClass(const char* pName)
{
    Engine::Reflection::CClassRegistration<T>(Engine::CString(pName))
        .template Base<CMenuDialog>()
        .template Base<Engine::Controls::CBaseControl>()
        .template Constructor<>();
}
