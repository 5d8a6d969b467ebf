#pragma once
// The game's fading dialog: it fades in when shown and out when hidden, and its owner destroys and releases it once
// it is hidden. The heads-up display and the dialogs of a chapter are of this class or derive from it.

#include "engine/controls/Dialog.h"
#include "engine/scene/Tween.h"

#include <cstdint>

namespace PlaceSDK {
class CPlaceObject;
}

class CPuzzleDlg : public Engine::Controls::CDialog {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // Alpha 0, input blocked, hidden cleared, showing set, the alpha pushed to the children.
    void Show();
    // Input blocked, shown cleared, hiding set.
    void Hide();
    // The fade of one update step: a fade-in climbs from 0 to 1 over the fade duration, a fade-out falls at the
    // same rate to 0 (so over duration x alpha); at its end shown or hidden is set and input is taken again. Finish
    // now ends a running fade at once.
    void Update(double fNow, double fElapsed) override;
    // Stores the id of a child that sent its command, so that the owner reads the answer; ids of no child are
    // left to the dialog's parent.
    bool OnCommand(int32_t nID, int32_t nCode) override;
    // A fade in or out runs.
    bool IsFading() const { return m_bShowing || m_bHiding; }
    // The seconds a fade takes.
    float GetFadeDuration() const { return m_fFadeDuration < 0.0001f ? 0.75f : m_fFadeDuration; }
    // The child of the id (thrown for when absent) takes the text; its wide text is dropped and it measures again.
    void SetChildText(int32_t nID, const Engine::CString& text);
    // The dialog's window is moved so that its centre lies at the screen point (its size kept).
    void CenterOn(int32_t x, int32_t y);
    int32_t GetWidth() const { return m_rcWindow.right - m_rcWindow.left; }
    int32_t GetHeight() const { return m_rcWindow.bottom - m_rcWindow.top; }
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
    // The kinds of the show and hide animations, and the place object the dialog appears from (none: it fades in
    // place); the object's place is held by the dialog's owner.
    int32_t m_nShowAnimation = 0;
    int32_t m_nHideAnimation = 0;
    PlaceSDK::CPlaceObject* m_pAppearObject = nullptr;
    // The running show or hide tween; null when none.
    Engine::CRefPtr<Engine::CTweenFloatBase> m_pFadeTween;
};

// Sets or clears the style bits of the control; nothing for none.
void SetStyleBits(Engine::Controls::CBaseControl* pControl, uint32_t nBits, bool bOn);
