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

    // Visible and blocking input, fading in from the start time.
    void Show(double fStartTime);
    // Blocking input, fading out from full.
    void Close();
    // Shown in its whole parent chain.
    bool IsShown() const { return IsShownInChain(true); }
    float m_fFade = 0.0f;
    bool m_bInTransition = false;
    // 1 fading in, 0 fading out.
    bool m_bDirectionIn = false;
    bool m_bFinished = false;
    double m_fStartTime = 0.0;
    // The id of the control that answered; -1 while none.
    int32_t m_nResult = -1;
    // The room shows the world behind it.
    bool m_bSeeThrough = false;
};
