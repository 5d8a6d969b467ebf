#pragma once
// The base of the game's menu dialogs (the trophy room, its buy and error boxes, the achievement dialogs): a dialog
// that may darken the whole screen below itself.

#include "engine/controls/Dialog.h"

class CMenuDialog : public Engine::Controls::CDialog {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // Darkens the whole screen below the dialog.
    bool m_bDarken = false;
    // The object the dialog reports to (the game part for the in-game trophy room); not counted.
    Engine::CReferenced* m_pOwner = nullptr;
};
