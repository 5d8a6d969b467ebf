#pragma once
// The game's fading dialog: it fades in when shown and out when hidden, and its owner destroys and releases it once
// it is hidden. The heads-up display and the dialogs of a chapter are of this class or derive from it.

#include "engine/controls/Dialog.h"
#include "engine/scene/Tween.h"

#include <cstdint>

class CPuzzleDlg : public Engine::Controls::CDialog {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // Alpha 0, input blocked, hidden cleared, showing set, the alpha pushed to the children.
    void Show();
    // Input blocked, shown cleared, hiding set.
    void Hide();
    // The children take the alpha (the override alpha when above 0).
    void ApplyAlphaToChildren();
    // 0 shown, 1 hidden; while the show or hide tween is live, 1 - its value when showing and its value when
    // hiding, clamped to 0..1; else 0 when hiding and 1 otherwise.
    float GetHiddenLevel() const;

    float m_fAlpha = 1.0f;
    // Used for the children instead of the alpha when above 0.
    float m_fChildAlpha = 0.0f;
    bool m_bShowing = false;
    bool m_bHiding = false;
    bool m_bHidden = false;
    bool m_bShown = false;
    // Seconds; 0.75 when below 0.0001.
    float m_fFadeDuration = 0.0f;
    bool m_bFinishNow = false;
    // The id of the control that answered; 0 while none.
    int32_t m_nResult = 0;
    // The running show or hide tween; null when none.
    Engine::CRefPtr<Engine::CTweenFloatBase> m_pFadeTween;
};
