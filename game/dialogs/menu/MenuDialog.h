#pragma once
// The base of the game's menu dialogs (the trophy room, its buy and error boxes, the achievement dialogs): a dialog
// that may darken the whole screen below itself.

#include "engine/controls/Dialog.h"

class CMenuDialog : public Engine::Controls::CDialog {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // Visible and input blocked, shown from the start time: in transition, direction in, fade 0.
    void Show(double fStartTime);
    // Input blocked, fade 1, in transition, direction out, finished mark.
    void Close();
    // The transition moves the fade toward 1 (in) or 0 (out) by the speed per second; at its end the dialog takes
    // input again, or, going out, loses its visible bit.
    void Update(double fNow, double fElapsed) override;
    // Stores the id of a child that sent its command (the answer the owner reads); others go to the parent.
    bool OnCommand(int32_t nID, int32_t nCode) override;
    // Closed and faded out.
    bool IsClosed() const { return m_bFinished && !m_bInTransition; }

    // Darkens the whole screen below the dialog.
    bool m_bDarken = false;
    // The object the dialog reports to (the game part for the in-game trophy room); not counted.
    Engine::CReferenced* m_pOwner = nullptr;
    // Shown in its whole parent chain.
    bool IsShown() const { return IsShownInChain(true); }
    double m_fStartTime = 0.0;
    float m_fFade = 0.0f;
    // Fade per second of a transition.
    float m_fSpeed = 1.0f;
    bool m_bInTransition = false;
    // True while fading in, false while fading out.
    bool m_bDirectionIn = false;
    bool m_bFinished = false;
    // The id of the control that answered; -1 while none.
    int32_t m_nResult = -1;
    // The room shows the world behind it.
    bool m_bSeeThrough = false;
};
